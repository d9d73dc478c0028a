#pragma once

#include "screens/shell/shell.h"

#include <QPointer>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QScrollArea;
class QVBoxLayout;
struct Bootstrap;
struct NavEntry;

namespace shell {

class CompanyLogo;
class NavRow;

// What the sidebar asks the shell to do.
struct SidebarActions {
    std::function<void(const QString &)> open, toggle;
    std::function<void()> settings, signOut;
};

struct SidebarView {
    QString page;
    QStringList expanded;
    bool collapsed = false;
};

} // namespace shell

class AppShell::Sidebar final : public QWidget
{
public:
    Sidebar(shell::SidebarActions actions, QWidget *parent);

    void present(const shell::SidebarView &view);
    void setTargetWidth(int width, bool animate);
    // The one row Tab stops on: the arrows move from it to the others.
    shell::NavRow *tabStop() const;

protected:
    void paintEvent(QPaintEvent *) override;
    // The rows' arrows, and each row scrolled into view as it takes the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addRows(QVBoxLayout *rows, const QList<NavEntry> &entries, int depth, const shell::SidebarView &view,
                 const Bootstrap *bootstrap);
    QWidget *userRow(const Bootstrap *bootstrap, bool collapsed);
    QList<shell::NavRow *> navRows() const;
    // The row that had the focus, else the current page's, else the group holding it, else the first.
    shell::NavRow *tabStopAfterRebuild(const QString &focusedRow) const;
    void makeTabStop(shell::NavRow *stop);

    shell::SidebarActions actions_;
    shell::CompanyLogo *logo_;
    QScrollArea *scroll_;
    QVBoxLayout *rows_;
    QVBoxLayout *userSlot_;
    QPointer<QWidget> userRow_;
    QString shownPage_;
    QVariantAnimation widthAnimation_;
};
