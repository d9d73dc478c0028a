/*
 * Declares the shell's title bar and the callbacks through which it reports clicks and searches.
 * The owner supplies the callbacks once, calls refresh() to fill in texts and permissions, and
 * pushes the two badge counts separately.
 */
#pragma once

#include "screens/shell/shell.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace window_frame {
class WindowButtons;
}

namespace shell {

class Avatar;
class Brand;
class IconButton;
class LanguageSwitcher;
class ThemePicker;

// What the title bar asks the shell to do.
struct TitleBarActions {
    // Clicks call these without testing them, so all must be set before the bar is built: calling
    // an empty std::function throws.
    std::function<void()> menu, brand, searchIcon, guide, teamChat, notifications, avatar;
    std::function<void(const QString &)> search;
};

} // namespace shell

class AppShell::TitleBar final : public QWidget
{
public:
    TitleBar(shell::TitleBarActions actions, QWidget *parent);

    // The constructor sets no tips or placeholder, so this has to run once after it and again when
    // the language or user changes.
    void refresh();
    void setTeamChatUnread(int count);
    void setNotificationsCount(int count);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    shell::IconButton *addButton(QHBoxLayout *row, const QString &icon, const QString &name,
                                 const std::function<void()> &action);
    void applyWidth();
    // What the items other than the search field take, with the field shown.
    int widthBesideSearch() const;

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
    window_frame::WindowButtons *windowButtons_;
    // Stays false until refresh() has asked AppState, so the guide button is not offered before
    // then.
    bool canGuide_ = false;
};
