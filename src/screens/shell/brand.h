#pragma once

#include <QAbstractButton>

class QHBoxLayout;

namespace shell {

// The brand of the title bar: the wordmark, or in the partner flavor the
// partner's logo and name. Clicking it returns home.
class Brand final : public QAbstractButton
{
public:
    explicit Brand(QWidget *parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *logoBox(const QString &url, const QString &title);

    QHBoxLayout *row_;
};

} // namespace shell
