#pragma once

#include "screens/shell/shell.h"

#include <QPoint>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace shell {

class Avatar;
class Brand;
class IconButton;
class LanguageSwitcher;
class ThemePicker;
class WindowButtons;

// What the title bar asks the shell to do.
struct TitleBarActions {
    std::function<void()> menu, brand, searchIcon, guide, teamChat, notifications, avatar;
    std::function<void(const QString &)> search;
};

} // namespace shell

class AppShell::TitleBar final : public QWidget
{
public:
    TitleBar(shell::TitleBarActions actions, QWidget *parent);

    void refresh();
    void setTeamChatUnread(int count);
    void setNotificationsCount(int count);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;
    // The bar is the window's drag area: a press-drag moves the window, a
    // double-click maximises or restores it.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *) override { dragArmed_ = false; }
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    shell::IconButton *addButton(QHBoxLayout *row, const QString &icon, const QString &name,
                                 const std::function<void()> &action);
    void applyWidth();

    shell::TitleBarActions actions_;
    shell::IconButton *menu_;
    shell::Brand *brand_;
    QLabel *desktopLabel_;
    QLineEdit *search_;
    shell::IconButton *searchButton_;
    shell::ThemePicker *themePicker_;
    shell::IconButton *guide_;
    shell::IconButton *teamChat_;
    shell::LanguageSwitcher *language_;
    shell::IconButton *notifications_;
    shell::Avatar *avatar_;
    shell::WindowButtons *windowButtons_;
    bool canGuide_ = false;
    QPoint pressPos_;
    bool dragArmed_ = false;
};
