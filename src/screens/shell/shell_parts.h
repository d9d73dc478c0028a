#pragma once
// What the parts of the shell share: its measures, the signed-in user and
// theme, and the icon button and avatar of the title bar and the sidebar.

#include "ui/window_frame.h"

#include <QAbstractButton>
#include <QString>

struct Bootstrap;

namespace shell {

inline constexpr int kTitleBarHeight = window_frame::kBarHeight;
// Window widths: the sidebar stands beside the page from kWideWindow on; the
// title bar shows its search field, its tools and the account items from the
// other three on.
inline constexpr int kWideWindow = 840;
inline constexpr int kSearchFieldWidth = 700;
inline constexpr int kToolsWidth = 620;
inline constexpr int kAccountWidth = 500;
// The title bar's search field: its full width, the least it shrinks to before
// giving way to the search icon, and the room it keeps on either side.
inline constexpr int kSearchFullWidth = 320;
inline constexpr int kSearchMinWidth = 100;
inline constexpr int kSearchGap = 8;
inline constexpr int kSidebarWidth = 232;
inline constexpr int kSidebarCollapsedWidth = 62;
inline constexpr int kDrawerWidth = 250;
inline constexpr int kSidebarAnimationMs = 150;
inline constexpr int kActiveRowAnimationMs = 200;

const Bootstrap *signedInBootstrap();
QString themeName();
QString currentInitials();

// Takes a replaced widget off the screen at once and deletes it later: it may
// be the one whose click handler is running.
void retire(QWidget *widget);

void setTip(QWidget *widget, const QString &text);

// A round-cornered icon button of the title bar and the sidebar, with an
// optional count badge (readable as the "badge" property).
class IconButton : public QAbstractButton
{
public:
    IconButton(QString icon, int iconSize, const QString &objectName, QWidget *parent = nullptr);

    void setIconName(const QString &icon);
    void setBadge(int count);
    QSize sizeHint() const override { return {iconSize_ + 17, 36}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString icon_;
    int iconSize_;
};

// The signed-in user's initials in a circle on the dark accent.
class Avatar final : public QAbstractButton
{
public:
    Avatar(int diameter, double fontPixels, const QString &objectName, QWidget *parent = nullptr);

    void setInitials(const QString &initials);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double fontPixels_;
};

} // namespace shell
