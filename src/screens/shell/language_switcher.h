#pragma once

#include <QAbstractButton>

class LangFlag;

namespace shell {

// The language button: the current flag and an expand arrow.
class LanguageSwitcher final : public QAbstractButton
{
public:
    explicit LanguageSwitcher(QWidget *parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void openMenu();

    LangFlag *flag_;
};

} // namespace shell
