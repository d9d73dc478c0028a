#pragma once

#include <QWidget>

namespace shell {

// Minimise, maximise or restore, close.
class WindowButtons final : public QWidget
{
public:
    explicit WindowButtons(QWidget *parent = nullptr);

    void refresh();

private:
    QWidget *close_;
};

} // namespace shell
