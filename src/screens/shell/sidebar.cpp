/*
 * Shows the navigation as a logo, a scrolling list of rows and a user row. The opened groups and
 * the current page belong to the caller: present() receives them as a view, discards the old rows
 * and builds new ones from the entry tree, and clicks go back through the actions given to the
 * constructor. Because widgets are replaced on every present(), it has to carry over the focus and
 * pick anew the one row where Tab stops. Inside the list, eventFilter moves the focus with the
 * arrow keys, Home and End.
 */
#include "screens/shell/sidebar.h"

#include "areas/session/sign_in_requests.h"
#include "i18n/i18n.h"
#include "models/bootstrap.h"
#include "nav/app_nav.h"
#include "screens/shell/company_logo.h"
#include "screens/shell/nav_row.h"
#include "screens/shell/shell_parts.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/hover_feedback.h"
#include "widgets/dialog_shell.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace shell {

namespace {

// Kept above and below a row scrolled into view.
constexpr int kRowMargin = 8;

// One line of plain text in a live theme colour, cut with an ellipsis.
class TextLine final : public QWidget
{
public:
    // The colour is kept as a pointer and read at paint time, so a repaint after a theme change
    // uses the new colour. What it points to must outlive the widget, as the theme's static
    // colours do.
    TextLine(QString text, const QFont &font, const QColor *color, QWidget *parent = nullptr)
        : QWidget(parent), text_(std::move(text)), color_(color)
    {
        setFont(font);
        setAccessibleName(text_);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The text's length does not count towards the layout, so a long name is cut and cannot
        // widen the sidebar.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(fontMetrics().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(*color_);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    const QColor *color_;
};

} // namespace

} // namespace shell

AppShell::Sidebar::Sidebar(shell::SidebarActions actions, QWidget *parent)
    : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("shellSidebar"));
    setFixedWidth(shell::kSidebarWidth);
    auto *column = ui::bareColumn(this);
    logo_ = new shell::CompanyLogo;
    column->addWidget(logo_);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("sidebarList"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    rows_ = ui::paddedColumn(list, {8, 10, 8, 10}, 3);
    scroll_->setWidget(list);
    column->addWidget(scroll_, 1);
    column->addWidget(makeDivider());
    userSlot_ = new QVBoxLayout;
    userSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(userSlot_);
    widthAnimation_.setDuration(shell::kSidebarAnimationMs);
    // Every animation step fixes the width anew, and the layout around the sidebar gives the page
    // the rest.
    connect(&widthAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFixedWidth(value.toInt()); });
}

void AppShell::Sidebar::present(const shell::SidebarView &view)
{
    const Bootstrap *bootstrap = shell::signedInBootstrap();
    const AppState *state = AppState::instance();
    const QString logo = bootstrap ? bootstrap->company.logoUrl.value_or(QString()) : QString();
    // An empty URL stands for no logo, either because the sidebar is collapsed or because the
    // company has none.
    logo_->setUrl(view.collapsed || logo.isEmpty() ? QUrl() : QUrl(session::publicUrl(logo)));

    // The row that has the focus keeps it across the rebuild (a group opened
    // from the keyboard); once the page changed, the new page's row has it.
    const QWidget *focused = QApplication::focusWidget();
    // Read before the old rows are retired, since hiding a focused widget takes the focus from it.
    // Focus in the user row does not count, as that row lies outside the list.
    const bool hadFocus = focused && rows_->parentWidget()->isAncestorOf(focused);
    const bool pageChanged = view.page != shownPage_;
    // The rows are new objects after the rebuild, so the focused one is remembered by its object
    // name.
    const QString focusedRow = hadFocus && !pageChanged ? focused->objectName() : QString();
    // The old rows may be inside their own click handler: they go later.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *widget = item->widget())
            shell::retire(widget);
        // takeAt hands over the layout item, which can be deleted at once; the widget it held goes
        // later. Spacers have no widget.
        delete item;
    }
    const QList<NavEntry> tree = app_nav::navFor(state ? state->customFormsMenu() : QList<CustomFormMenuItem>());
    addRows(rows_, tree, 0, view, bootstrap);
    rows_->addStretch(1);
    if (userRow_)
        shell::retire(userRow_);
    userRow_ = userRow(bootstrap, view.collapsed);
    userSlot_->addWidget(userRow_);
    // Shown at once, not from the event loop: meanwhile the list would be
    // shorter and lose its scroll position.
    if (isVisible()) {
        for (int i = 0; i < rows_->count(); ++i) {
            if (QWidget *widget = rows_->itemAt(i)->widget())
                widget->show();
        }
        userRow_->show();
    }
    // Set only after addRows, which compares the new page with the old one to choose the row that
    // animates in.
    shownPage_ = view.page;
    shell::NavRow *stop = tabStopAfterRebuild(focusedRow);
    if (!stop)
        return;
    makeTabStop(stop);
    // The focus is given only if the list had it before, so a rebuild caused by a state change
    // does not pull the keyboard out of the page.
    if (hadFocus)
        stop->setFocus(Qt::OtherFocusReason);
    // The open group and its page's row come into view once laid out.
    if (pageChanged || hadFocus) {
        // With stop as the context, the call is dropped if another rebuild deletes that row first;
        // the scroll area has its own guard.
        QTimer::singleShot(0, stop, [scroll = QPointer<QScrollArea>(scroll_), stop] {
            if (scroll)
                scroll->ensureWidgetVisible(stop, 0, 0);
        });
    }
}

QList<shell::NavRow *> AppShell::Sidebar::navRows() const
{
    QList<shell::NavRow *> rows;
    for (int i = 0; i < rows_->count(); ++i) {
        // The layout also holds dividers and spacers. A spacer's widget is null, and casting null
        // gives null, so both are passed over.
        if (auto *row = dynamic_cast<shell::NavRow *>(rows_->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

shell::NavRow *AppShell::Sidebar::tabStopAfterRebuild(const QString &focusedRow) const
{
    const QList<shell::NavRow *> rows = navRows();
    if (rows.isEmpty())
        return nullptr;
    const auto first = [&rows](auto pick) -> shell::NavRow * {
        const auto found = std::find_if(rows.cbegin(), rows.cend(), pick);
        return found == rows.cend() ? nullptr : *found;
    };
    // The choice falls from the row that had the focus, to the current page's row, to a group
    // holding that page, to the first row. The group matters when the sidebar is collapsed: a page
    // inside a group then has no row of its own.
    if (shell::NavRow *row = first([&focusedRow](const shell::NavRow *r) {
            return !focusedRow.isEmpty() && r->objectName() == focusedRow;
        }))
        return row;
    if (shell::NavRow *row = first([](const shell::NavRow *r) { return r->isCurrent(); }))
        return row;
    if (shell::NavRow *row = first([](const shell::NavRow *r) { return r->holdsCurrent(); }))
        return row;
    return rows.first();
}

void AppShell::Sidebar::makeTabStop(shell::NavRow *stop)
{
    // One row accepts Tab, so Tab enters and leaves the list in a single step. The others can
    // still be focused from code with setFocus, which is how the arrow keys reach them.
    for (shell::NavRow *row : navRows())
        row->setFocusPolicy(row == stop ? Qt::TabFocus : Qt::NoFocus);
}

shell::NavRow *AppShell::Sidebar::tabStop() const
{
    for (shell::NavRow *row : navRows()) {
        if (row->focusPolicy() & Qt::TabFocus)
            return row;
    }
    return nullptr;
}

bool AppShell::Sidebar::eventFilter(QObject *watched, QEvent *event)
{
    auto *row = dynamic_cast<shell::NavRow *>(watched);
    if (!row)
        return QWidget::eventFilter(watched, event);
    // However a row got the focus, the tab stop follows it, so that Shift+Tab and Tab come back to
    // the row last used.
    if (event->type() == QEvent::FocusIn) {
        makeTabStop(row);
        scroll_->ensureWidgetVisible(row, 0, shell::kRowMargin);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Arrow keys may carry the keypad modifier, so it is ignored; combinations with other
    // modifiers are left to the row.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const QList<shell::NavRow *> rows = navRows();
    const qsizetype at = rows.indexOf(row);
    // A retired row lives on until the event loop deletes it, but it is no longer in the layout.
    if (at < 0)
        return false;
    qsizetype to = at;
    switch (key->key()) {
    case Qt::Key_Up: to = qMax<qsizetype>(0, at - 1); break;
    case Qt::Key_Down: to = qMin(rows.size() - 1, at + 1); break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = rows.size() - 1; break;
    // Right on a closed group compares false with false and Left on an open one true with true, so
    // both click. In the other cases, a leaf included, the key is consumed without effect.
    case Qt::Key_Right:
    case Qt::Key_Left:
        // A closed group opens to the right, an open one closes to the left.
        if (row->isGroup() && row->isExpanded() == (key->key() == Qt::Key_Left))
            row->click();
        return true;
    default:
        return false;
    }
    if (to != at)
        rows.at(to)->setFocus(Qt::TabFocusReason);
    // Also consumed at either end of the list, where the focus has nowhere to go, so the key does
    // not travel on to the scroll area.
    return true;
}

void AppShell::Sidebar::setTargetWidth(int width, bool animate)
{
    // A running animation would overwrite the width set below. The next one starts from the width
    // reached so far: a fold reversed at 150 grows from 150 and does not jump.
    widthAnimation_.stop();
    if (!animate || !isVisible()) {
        setFixedWidth(width);
        return;
    }
    widthAnimation_.setStartValue(this->width());
    widthAnimation_.setEndValue(width);
    widthAnimation_.start();
}

void AppShell::Sidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), T::sidebar);
}

void AppShell::Sidebar::addRows(QVBoxLayout *rows, const QList<NavEntry> &entries, int depth,
                                const shell::SidebarView &view, const Bootstrap *bootstrap)
{
    // A page the tree does not list lights the entry it belongs with.
    const QString shownEntry = app_nav::entryPageOf(view.page);
    for (const NavEntry &entry : entries) {
        // Skipping an entry skips its children too, because they are reached only through it.
        if (!entry.visibleFor(bootstrap))
            continue;
        if (entry.divider) {
            rows->addSpacing(8);
            rows->addWidget(makeDivider());
            rows->addSpacing(8);
            continue;
        }
        shell::RowState state;
        state.depth = depth;
        // An entry without a page holds an empty optional, which never equals a string, so it
        // cannot be active.
        state.active = entry.pageId == shownEntry;
        state.holdsActive = entry.isGroup() && shell::containsPage(entry, shownEntry);
        // The group leading to the shown page is open even if its id is not among the opened ones.
        state.expanded = entry.isGroup() && (view.expanded.contains(shell::groupIdOf(entry)) || state.holdsActive);
        state.collapsed = view.collapsed;
        state.animateIn = state.active && view.page != shownPage_;
        auto *row = new shell::NavRow(entry, state);
        row->installEventFilter(this);
        const bool group = entry.isGroup();
        // The click handler captures copies, since the entry tree is a local of present() and is
        // gone by the time of a click. A leaf without a page gets an empty target, and its click
        // does nothing.
        const QString target = group ? shell::groupIdOf(entry) : entry.pageId.value_or(QString());
        connect(row, &QAbstractButton::clicked, this, [this, group, target] {
            if (group)
                actions_.toggle(target);
            else if (!target.isEmpty())
                actions_.open(target);
        });
        rows->addWidget(row);
        // Children go into the same flat layout right below their group, so navRows() returns the
        // rows in screen order and the arrow keys walk through open groups. Collapsed, the list
        // keeps to the top level.
        if (state.expanded && !view.collapsed)
            addRows(rows, entry.children, depth + 1, view, bootstrap);
    }
}

QWidget *AppShell::Sidebar::userRow(const Bootstrap *bootstrap, bool collapsed)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("sidebarUserRow"));
    row->setAccessibleName(i18n::tr("common.settings"));
    connect(HoverFeedback::attach(row, 8), &HoverFeedback::clicked, this, [this] { actions_.settings(); });
    auto *line = ui::paddedRow(row, {10, 10, 10, 10}, 9);
    auto *avatar = new shell::Avatar(30, 11, QStringLiteral("sidebarAvatar"));
    avatar->setInitials(bootstrap ? bootstrap->user.initials() : QStringLiteral("?"));
    // The mouse passes through to the row, so a click on the avatar opens the settings like a
    // click beside it.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatar->setFocusPolicy(Qt::NoFocus);
    // The narrow form has room for the centred avatar alone, without the name, the role or the
    // sign-out button.
    if (collapsed) {
        line->addStretch(1);
        line->addWidget(avatar);
        line->addStretch(1);
        return row;
    }
    line->addWidget(avatar);
    auto *texts = ui::columnIn(line, 1, 1);
    auto *name = new shell::TextLine(bootstrap ? bootstrap->user.fullName() : QString(),
                                     theme::font(12.5, QFont::DemiBold), &T::text);
    name->setObjectName(QStringLiteral("sidebarUserName"));
    texts->addWidget(name);
    texts->addWidget(
        new shell::TextLine(bootstrap ? bootstrap->user.displayRole() : QString(), theme::font(10.5), &T::muted));
    auto *signOut = new shell::IconButton(QStringLiteral("logout"), 16, QStringLiteral("sidebarSignOut"));
    shell::setTip(signOut, i18n::tr("settings.signOut"));
    connect(signOut, &QAbstractButton::clicked, this, [this] { actions_.signOut(); });
    line->addWidget(signOut);
    return row;
}
