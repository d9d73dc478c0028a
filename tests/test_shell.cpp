/*
 * Runs the whole application shell against a fake server and checks what a user would see of it:
 * title bar, sidebar, page host, call card, notices, pushed pages and sign-out. A test signs in
 * with a role and permissions, builds the shell at a chosen width, then clicks and types at child
 * widgets found by object name. That order matters, because what the shell offers follows from the
 * signed-in user. Plain pages registered once for the run record the id and argument they were
 * built with, so a test can read back what the shell opened. Functions ending in _data supply the
 * rows that the test of the same name reads by column name.
 */
#include "await.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/calls/active_call_popup.h"
#include "screens/shell/nav_row.h"
#include "screens/shell/shell.h"
#include "screens/sign_in/sign_out.h"
#include "services/sse_decoder.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/corner.h"
#include "ui/enter_key.h"
#include "ui/frameless_resize.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"
#include "widgets/shell_hooks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kBootstrap = test::kBootstrapPath;
// Built from the shell's own path plus the /api prefix, so scripted replies and request counts
// keep matching if the shell's path changes.
const QString kUnread = u"/api"_s + AppShell::teamChatUnreadPath();
const QString kLogout = u"/api/v1/auth/logout"_s;

// unreadReply(4) gives {"success": true, "total": 4}; the total is the number the team-chat badge
// is then expected to show.
Json unreadReply(int total)
{
    Json reply = Json::object();
    reply["success"] = true;
    reply["total"] = total;
    return reply;
}

// A page that tells which id and argument it was built for.
app_nav::PageFactory pageNamed(const QString &pageId)
{
    // The id is captured by value because the factory is registered and called long after
    // pageNamed() has returned.
    return [pageId](const std::optional<QString> &argument, QWidget *parent) -> QWidget * {
        auto *page = new QWidget(parent);
        page->setObjectName(u"page-"_s + pageId);
        // No argument is stored as an invalid QVariant, so property("argument").isValid() tells a
        // page opened without an argument from one opened with a text.
        page->setProperty("argument", argument ? QVariant(*argument) : QVariant());
        auto *column = new QVBoxLayout(page);
        column->addWidget(new QLabel(pageId));
        // Two controls for the keyboard to walk.
        for (const QString &name : {u"first"_s, u"second"_s})
            column->addWidget(new QPushButton(pageId + u' ' + name));
        return page;
    };
}

Json object(const QByteArray &text) { return json::parse(text); }

} // namespace

// One object runs all the tests, so whatever a test leaves behind is reset in init() and
// cleanup(). The shell belongs to the running test: it is built after sign-in, by open() or by
// hand where the window must be active. The helpers stand outside the private slots because Qt
// Test would run a private slot as a test of its own.
class TestShell : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::unique_ptr<AppShell> shell;
    // Tells signIn() to leave out its usual reply of 4. init() clears it, or one test's scripted
    // replies would rob the following tests of their default.
    bool unreadScripted = false;

    // Call this before signIn(), which otherwise scripts its own reply. The replies are handed
    // over in list order: a list of 4 and 6 answers the first read with 4 and the second with 6.
    void scriptUnread(const QList<test::ScriptedReply> &replies)
    {
        for (const auto &reply : replies)
            server->on(GET, kUnread, reply);
        unreadScripted = true;
    }

    // Signs in with a fake bootstrap; the unread count is 4 unless a test
    // scripted its replies before.
    void signIn(const QString &role, const QStringList &permissions)
    {
        if (!unreadScripted)
            server->onJson(GET, kUnread, unreadReply(4));
        // The qualifier is needed: this class's signIn() hides the fixture's, so a plain call
        // would call itself without end.
        QVERIFY(ScreenFixture::signIn(role, permissions));
        QVERIFY(taken->waitForIdle());   // the refreshes the sign-in started are in
    }

    // A shown shell of `width` px; waits for the first unread-count reply.
    void open(int width = 1200)
    {
        // Replaces a shell left from an earlier call. The height is 800 px whatever the width, as
        // the layout breakpoints under test depend on width alone.
        shell = std::make_unique<AppShell>();
        QVERIFY(test::showAt(shell.get(), QSize(width, 800)));
        // The count must be exactly one, so nothing before open() may have read the counter. Tests
        // that expect a second read, such as after a team-chat event, build on this starting
        // point.
        QTRY_COMPARE(server->requestsTo(GET, kUnread).size(), 1);
        QVERIFY(taken->waitForIdle());   // its reply is in, and the rest the shell loads
    }

    // The widget of that name; replaced rows linger hidden until deleted, so a
    // shown one wins.
    template <typename W = QWidget>
    W *child(const QString &name) const
    {
        // A hidden match is still returned when no shown one exists, so a non-null result says
        // only that the widget exists. Tests use this to read the width of a closed drawer;
        // whether a widget can be seen is asked with shown().
        const QList<W *> found = shell->findChildren<W *>(name);
        for (W *w : found) {
            // isVisibleTo() asks about the widgets between this one and the shell, not about the
            // window itself, so the answer stays the same while the shell is minimised or closed.
            if (w->isVisibleTo(shell.get()))
                return w;
        }
        return found.isEmpty() ? nullptr : found.first();
    }

    // False both for a widget that does not exist and for one that is hidden. Where a test must
    // prove that a row was never built, it checks child() for null instead.
    bool shown(const QString &name) const
    {
        const QWidget *w = child(name);
        return w && w->isVisibleTo(shell.get());
    }

    // The click goes straight to the middle of the named widget, even if something else lies over
    // it there. Whether a widget is covered has to be asked with childAt(), as atCallCard() does.
    void click(const QString &name)
    {
        QWidget *w = child(name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // Opens a picker from its title-bar button and clicks one option.
    void choose(const QString &button, const QString &menuName, const QString &option)
    {
        click(button);
        QMenu *menu = nullptr;
        // The assignment sits inside the condition so that each poll looks the menu up again: it
        // may not exist yet right after the click on the button.
        QTRY_VERIFY((menu = child<QMenu>(menuName)) && menu->isVisible());
        QWidget *row = menu->findChild<QWidget *>(option);
        QVERIFY2(row, qPrintable(option));
        QTest::mouseClick(row, Qt::LeftButton);
        // A menu counts as closed when it is hidden as well as when it is deleted, so the test
        // does not depend on which of the two the picker does.
        QTRY_VERIFY(!child<QMenu>(menuName) || !child<QMenu>(menuName)->isVisible());
    }

    // A call event in the shell's call card.
    ActiveCallOverlay *callEvent(const QString &name, const QByteArray &data)
    {
        // Feeds the event directly to the overlay, without a server stream, so its effect can be
        // checked on the next line. Returns null when the shell holds no overlay, which callers
        // check before they use the card.
        auto *calls = shell->findChild<ActiveCallOverlay *>();
        if (calls)
            calls->onEvent(SseEvent{name, object(data)});
        return calls;
    }

    // What a click at the middle of the call card lands on.
    QWidget *atCallCard(const ActiveCallOverlay *calls) const
    {
        // childAt() returns the topmost visible child at a point in the shell's own coordinates,
        // hence the mapping. The card is on top when the result is the card or one of its
        // descendants. calls->card() must not be null here.
        return shell->childAt(calls->card()->mapTo(shell.get(), calls->card()->rect().center()));
    }

    // Counts every read of the counter so far in the test, including the one open() waits for:
    // after one further read it returns 2.
    int unreadRequests() const { return int(server->requestsTo(GET, kUnread).size()); }
    int badge(const QString &button) const { return child(button)->property("badge").toInt(); }
    // Gives -1, which no widget has as its width, when the name is not found. QTRY_COMPARE can
    // then keep polling while the sidebar is being rebuilt, where a plain child()->width() would
    // crash.
    int widthOf(const QString &name) const
    {
        const QWidget *w = child(name);
        return w ? w->width() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As the start-up does: the shell and settings ask through this, and
        // Enter works a focused button as Space does.
        shell_hooks::setSignOut(&sign_out::confirmSignOut);
        // Each call hands out a new overlay without a parent; callEvent() later looks for it among
        // the shell's children.
        shell_hooks::setCallOverlay([]() -> QWidget * { return new ActiveCallOverlay; });
        enter_key::install();
        // Owned by the test object and so alive for the whole run. init() reaches it through
        // L10n::instance(), which is why it has to be built here first.
        new L10n(this);
        // Only these ids get the plain page. A test that checks for a "page-" object name or reads
        // the "argument" property must open one of them.
        for (const QString &id : {u"main"_s, u"contacts-all"_s, u"contacts-leads"_s, u"team-chat"_s,
                                  u"notifications"_s, u"settings"_s, u"products-all"_s})
            QVERIFY(app_nav::registerPage(id, pageNamed(id)));
    }

    // Runs before every data row, not only once per test function. The language is put back to
    // English because some rows switch it, and the L10n object outlives them.
    void init()
    {
        startClient();
        unreadScripted = false;
        L10n::instance()->setLanguage(u"en"_s);
    }

    void cleanup()
    {
        // The shell goes before the client ends, so no widget is left that could still ask the
        // client for something. Qt Test calls cleanup() after a failed test too.
        shell.reset();
        endClient();
    }

    // The rows stand in pairs on either side of a limit: the search field goes below 700 px, the
    // tool buttons below 620, the account buttons below 500. The pair 840 and 839 shows that the
    // limit at which the sidebar becomes a drawer changes nothing in the title bar.
    void titleBarFollowsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("guideAllowed");
        QTest::addColumn<bool>("searchField");
        QTest::addColumn<bool>("tools");
        QTest::addColumn<bool>("account");
        QTest::newRow("840") << 840 << true << true << true << true;
        QTest::newRow("839") << 839 << true << true << true << true;
        QTest::newRow("700") << 700 << true << true << true << true;
        QTest::newRow("699") << 699 << true << false << true << true;
        QTest::newRow("620") << 620 << true << false << true << true;
        QTest::newRow("619") << 619 << true << false << false << true;
        QTest::newRow("500") << 500 << true << false << false << true;
        QTest::newRow("499") << 499 << true << false << false << false;
        QTest::newRow("840 without the guide permission") << 840 << false << true << true << true;
    }
    void titleBarFollowsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, guideAllowed);
        QFETCH(bool, searchField);
        QFETCH(bool, tools);
        QFETCH(bool, account);
        QStringList permissions{u"contacts.view"_s};   // the search icon opens the contacts
        if (guideAllowed)
            permissions.append(u"guide.view"_s);
        signIn(u"manager"_s, permissions);
        open(width);

        QCOMPARE(shown(u"shellSearchField"_s), searchField);
        QCOMPARE(shown(u"shellDesktopLabel"_s), searchField);
        QCOMPARE(shown(u"shellSearchButton"_s), !searchField);
        QCOMPARE(shown(u"shellThemePicker"_s), tools);
        // The guide button needs both the room and the permission: in the last row the tools show
        // at 840 px, yet this button stays hidden. The team-chat button follows the width only, so
        // it shows even for a user who may not open team chat.
        QCOMPARE(shown(u"shellGuideButton"_s), tools && guideAllowed);
        QCOMPARE(shown(u"shellTeamChatButton"_s), tools);
        QCOMPARE(shown(u"shellLanguageSwitcher"_s), account);
        QCOMPARE(shown(u"shellNotificationsButton"_s), account);
        QCOMPARE(shown(u"shellAvatar"_s), account);
        // These five are never given up: the window can still be moved through the menu and closed
        // at 499 px, where all the optional items are gone.
        for (const QString &always : {u"shellMenuButton"_s, u"shellBrand"_s, u"shellMinimize"_s,
                                      u"shellMaximize"_s, u"shellClose"_s})
            QVERIFY2(shown(always), qPrintable(always));

        // The icon has no text to search for, so the contacts page must open without an argument.
        // The search field, in contrast, passes on what was typed.
        if (!searchField) {
            click(u"shellSearchButton"_s);
            QCOMPARE(shell->currentPage(), u"contacts-all"_s);
            QVERIFY(!shell->pageArgument());
        }
    }

    // The items of the title bar never overlap: the search field shrinks
    // first, and gives way to the search icon when it no longer fits.
    void titleBarItemsNeverOverlap_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        // Six widths in two languages make twelve rows, named like "700 en". The language matters
        // because the width of a text label changes with its translation.
        for (const int width : {700, 740, 800, 860, 1000, 1440}) {
            for (const QString &language : {u"en"_s, u"hy"_s})
                QTest::addRow("%d %s", width, qPrintable(language)) << width << language;
        }
    }
    void titleBarItemsNeverOverlap()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        // Set before the shell is built, so the bar is laid out in this language from the start
        // and no rebuild takes part in the result.
        L10n::instance()->setLanguage(language);
        signIn(u"manager"_s, {u"guide.view"_s});
        open(width);
        const QWidget *bar = child(u"shellTitleBar"_s);
        QList<const QWidget *> items;
        // Direct children only: what lies inside a button always overlaps the button, and would
        // fail the check below without anything being wrong.
        for (const QWidget *w : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w->isVisibleTo(bar))
                items << w;
        }
        // Guards the loops below, which would pass without checking anything if few or no items
        // were found.
        QVERIFY(items.size() > 8);
        for (const QWidget *item : items) {
            QVERIFY2(bar->rect().contains(item->geometry()), qPrintable(item->objectName()));
            // Items that are squeezed below their smallest useful size would not overlap either,
            // so this is checked separately from the geometry.
            QVERIFY2(item->width() >= item->minimumSizeHint().width(), qPrintable(item->objectName()));
            for (const QWidget *other : items) {
                if (other != item)
                    QVERIFY2(!item->geometry().intersects(other->geometry()),
                             qPrintable(item->objectName() + u" over "_s + other->objectName()));
            }
        }
        // For two bools, != means exactly one of them: never both the field and the icon, and
        // never neither. From 800 px on it must be the field; below that the language decides
        // which of them fits.
        QVERIFY(shown(u"shellSearchField"_s) != shown(u"shellSearchButton"_s));
        if (width >= 800)
            QVERIFY(shown(u"shellSearchField"_s));

    }

    void menuButtonCollapsesOrOpensDrawer_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide, 840") << 840;
        QTest::newRow("narrow, 839") << 839;
    }
    void menuButtonCollapsesOrOpensDrawer()
    {
        QFETCH(int, width);
        signIn(u"manager"_s, {u"leads.view"_s});
        open(width);
        const bool wide = width >= 840;
        QCOMPARE(shell->isWide(), wide);
        QCOMPARE(shown(u"shellSidebar"_s), wide);
        // 232 px is the sidebar beside the page, 250 px the same sidebar as a drawer. On the
        // narrow window it is still hidden here, and child() finds it all the same.
        QCOMPARE(child(u"shellSidebar"_s)->width(), wide ? 232 : 250);

        click(u"shellMenuButton"_s);
        if (wide) {
            QVERIFY(shell->isSidebarCollapsed());
            QVERIFY(!shell->isDrawerOpen());
            // Polled, because the new width need not be there as soon as the click returns.
            QTRY_COMPARE(widthOf(u"shellSidebar"_s), 62);
            QVERIFY(!child(u"sidebarUserName"_s));   // only the circle is left
            click(u"shellMenuButton"_s);
            QTRY_COMPARE(widthOf(u"shellSidebar"_s), 232);
            return;
        }
        QVERIFY(shell->isDrawerOpen());
        QVERIFY(!shell->isSidebarCollapsed());
        QVERIFY(shown(u"shellSidebar"_s));
        // Opening a page from the drawer closes it.
        click(u"navRow-nav.contacts"_s);
        // The leaf exists only once its group has been opened, so the order of these two clicks is
        // fixed. Opening the group must leave the drawer open, opening the page must close it.
        click(u"navRow-contacts-leads"_s);
        QCOMPARE(shell->currentPage(), u"contacts-leads"_s);
        QVERIFY(!shell->isDrawerOpen());
        // Widening the window puts the sidebar back beside the page.
        shell->resize(1000, 800);
        // 1000 px is above the limit of 840, so the sidebar must show without a click on the menu
        // button and go from the drawer's 250 px back to 232.
        QTRY_VERIFY(shown(u"shellSidebar"_s));
        QCOMPARE(child(u"shellSidebar"_s)->width(), 232);
    }

    // The sidebar from the keyboard: Space and Enter open a row's page or
    // open and close a group, the focus stays on the row, and assistive
    // technology hears the current page and the open groups.
    void sidebarByKeyboard_data()
    {
        // An empty "opened" leaves all groups closed. For the rows that work a group, the expected
        // page stays "main": a group opens no page, it only changes the list of expanded groups,
        // from none to nav.contacts or back.
        QTest::addColumn<QString>("opened");   // a group opened by mouse first
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("expanded");
        const QString contacts = u"nav.contacts"_s;
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
            const QString name = QKeySequence(key).toString();
            QTest::addRow("%s on a page", qPrintable(name))
                << contacts << u"navRow-contacts-all"_s << key << u"contacts-all"_s << QStringList{contacts};
            QTest::addRow("%s on a closed group", qPrintable(name))
                << QString() << u"navRow-nav.contacts"_s << key << u"main"_s << QStringList{contacts};
            QTest::addRow("%s on an open group", qPrintable(name))
                << contacts << u"navRow-nav.contacts"_s << key << u"main"_s << QStringList{};
        }
        QTest::newRow("Escape does nothing")
            << contacts << u"navRow-contacts-all"_s << int(Qt::Key_Escape) << u"main"_s << QStringList{contacts};
    }
    void sidebarByKeyboard()
    {
        QFETCH(QString, opened);
        QFETCH(QString, row);
        QFETCH(int, key);
        QFETCH(QString, page);
        QFETCH(QStringList, expanded);
        signIn(u"author"_s, {});
        shell = std::make_unique<AppShell>();
        // The window has to be active, not just shown: QApplication::focusWidget() is null as long
        // as no window of the application has the keyboard. This is why the test does not use
        // open().
        QVERIFY(test::showAt(shell.get(), QSize(1200, 800), test::Shown::active));
        if (!opened.isEmpty())
            click(u"navRow-"_s + opened);
        // Looked up only after the group was opened, since that rebuilds the rows and a pointer
        // taken earlier could be to a replaced one.
        QWidget *target = child(row);
        QVERIFY2(target, qPrintable(row));
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key(key));

        QCOMPARE(shell->currentPage(), page);
        QCOMPARE(shell->expandedGroups(), expanded);
        // Compared by name and not with target: the key press may have rebuilt the rows, and then
        // the focus must sit on the new row of the same name.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && focused->isVisible());
        QCOMPARE(focused->objectName(), row);

        // The row of the current page reports itself as checked and selected, and carries a
        // description. A row that is not current has neither the check nor the description, as the
        // leaf further down shows.
        QAccessibleInterface *current = QAccessible::queryAccessibleInterface(child(u"navRow-"_s + page));
        QVERIFY(current);
        QVERIFY(current->state().checked && current->state().selected);
        QVERIFY(!current->text(QAccessible::Description).isEmpty());
        QCOMPARE(current->role(), QAccessible::Button);
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(child(u"navRow-nav.contacts"_s));
        QVERIFY(group->state().expandable);
        QCOMPARE(bool(group->state().expanded), !expanded.isEmpty());
        QCOMPARE(bool(group->state().collapsed), expanded.isEmpty());
        QVERIFY(!group->state().checked);
        // Picks a leaf that is not the current page. With the group closed the contacts row may
        // not exist at all, in which case there is nothing to compare.
        if (QWidget *leaf = child(page == u"main" ? u"navRow-contacts-all"_s : u"navRow-main"_s)) {
            QAccessibleInterface *other = QAccessible::queryAccessibleInterface(leaf);
            QVERIFY(other->state().checkable && !other->state().checked);
            QVERIFY(other->text(QAccessible::Description).isEmpty());
        }
        QVERIFY(group->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    // Tab goes from the title bar to the sidebar, then into the page and on
    // to the overlays, however recently either was rebuilt (opening a group
    // rebuilds the sidebar's rows after the page).
    void tabGoesFromTheBarToTheSidebarToThePage()
    {
        signIn(u"author"_s, {});
        shell = std::make_unique<AppShell>();
        QVERIFY(test::showAt(shell.get(), QSize(1200, 800), test::Shown::active));
        click(u"navRow-nav.contacts"_s);
        // Names the part of the window a widget belongs to. Whatever is in neither the bar, the
        // sidebar nor the page counts as "overlay", so the call card and the assistant's button
        // fall together.
        const auto partOf = [this](const QWidget *w) {
            for (const char *part : {"shellTitleBar", "shellSidebar"}) {
                if (const QWidget *holder = child(QString::fromLatin1(part)); holder && holder->isAncestorOf(w))
                    return QString::fromLatin1(part);
            }
            return shell->page()->isAncestorOf(w) ? u"page"_s : u"overlay"_s;
        };
        // Starting in the title bar makes the first entry of parts equal to the first entry of
        // round, on which the comparison by index below depends.
        child(u"shellMenuButton"_s)->setFocus(Qt::TabFocusReason);
        QStringList parts{partOf(QApplication::focusWidget())};
        // 80 steps are meant to go round more than once. Neighbouring stops in the same part are
        // merged: bar, bar, sidebar, page gives three entries.
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QString part = partOf(QApplication::focusWidget());
            if (part != parts.last())
                parts.append(part);
        }
        // Round and round in one order.
        const QStringList round{u"shellTitleBar"_s, u"shellSidebar"_s, u"page"_s, u"overlay"_s};
        // The index wraps at four, so parts.at(4) must be the title bar again and parts.at(5) the
        // sidebar. Jumping back or skipping a part fails at the first wrong entry.
        for (qsizetype i = 0; i < parts.size(); ++i)
            QCOMPARE(parts.at(i), round.at(i % round.size()));
        // More than four entries prove that Tab came back to the title bar; without this, a focus
        // stuck on the page would pass the loop above.
        QVERIFY(parts.size() > round.size());
    }

    // A call coming in leaves the keyboard where it is, and Tab from the page
    // passes the card by. Once the user clicks into the card Tab walks it,
    // and the call's updates leave the typing in its comment box.
    void theCallCardTakesTheKeyboardOnlyWhenClickedInto()
    {
        signIn(u"author"_s, {u"calls.comment"_s});
        shell = std::make_unique<AppShell>();
        QVERIFY(test::showAt(shell.get(), QSize(1200, 800), test::Shown::active));
        // Any button of the plain page will do; it only has to hold the focus when the call
        // arrives.
        auto *onPage = shell->page()->findChild<QPushButton *>();
        onPage->setFocus(Qt::TabFocusReason);
        ActiveCallOverlay *calls = callEvent(u"call_new"_s, R"({"id": 5, "phone_from": "+1", "call_status": "ringing"})");
        QVERIFY(calls && calls->card());
        // Carries the same id but only the field that changed, so it updates the card on show and
        // does not bring up a second call.
        callEvent(u"call_updated"_s, R"({"id": 5, "call_status": "answered"})");
        QCOMPARE(QApplication::focusWidget(), onPage);
        QStringList walked;
        // Each stop is checked on its own. The names are collected so that a failure prints the
        // path the focus took into the card.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            walked.append(focus->objectName());
            QVERIFY2(!calls->isAncestorOf(focus), qPrintable(walked.join(u' ')));
        }
        QVERIFY(walked.contains(u"aiChatToggle"_s));   // the other overlay is on the way round

        auto *comment = calls->card()->findChild<QPlainTextEdit *>(u"callComment"_s);
        QVERIFY(comment);
        // The click goes to the viewport because that is the child of a QPlainTextEdit that
        // receives mouse events; the focus then belongs to the edit itself.
        QTest::mouseClick(comment->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), comment);
        QTest::keyClicks(comment, u"Wants a quote"_s);
        // Arrives in the middle of typing. If the update rebuilt the comment box, the focus or the
        // first half of the text would be lost, and the joined text below would not match.
        callEvent(u"call_updated"_s, R"({"id": 5, "call_status": "completed", "call_duration_seconds": 20})");
        QCOMPARE(QApplication::focusWidget(), comment);
        QTest::keyClicks(comment, u" by Friday"_s);
        QCOMPARE(comment->toPlainText(), u"Wants a quote by Friday"_s);
        // Tab has to leave the comment box instead of adding a tab character to it. The way
        // through the card is comment, contact button, save button.
        QTest::keyClick(comment, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"activeCallOpenContact"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"activeCallSave"_s);
        // Another call shown over it: what is typed next goes to no call's comment.
        comment->setFocus(Qt::MouseFocusReason);
        callEvent(u"call_new"_s, R"({"id": 6, "phone_from": "+2"})");
        // The card now stands for call 6. Had the focus stayed inside it, words meant for call 5
        // would end up in the comment of call 6.
        QCOMPARE(calls->shownId(), 6);
        QVERIFY(!calls->isAncestorOf(QApplication::focusWidget()));
    }

    // The call card stays under what is modal, also when a call comes in or
    // changes while it is up: a dialog's barrier, the open drawer's scrim.
    void theCallCardStaysUnderModals_data()
    {
        // "shellDrawer" is used as an object name further down, while "dialog" is only a mark that
        // selects the other branch.
        QTest::addColumn<QString>("modal");
        QTest::newRow("dialog") << u"dialog"_s;
        QTest::newRow("drawer") << u"shellDrawer"_s;
    }
    void theCallCardStaysUnderModals()
    {
        QFETCH(QString, modal);
        signIn(u"manager"_s, {});
        // The drawer exists only below 840 px, so its row needs the narrow window.
        open(modal == u"dialog" ? 1200 : 800);
        ActiveCallOverlay *calls = callEvent(u"call_new"_s, R"({"id": 5, "phone_from": "+1"})");
        QVERIFY(calls && calls->card());
        // Shows that the card is on top before anything modal opens. Without this check, the later
        // ones could pass for a card that was never visible at its own place.
        QVERIFY(calls->card()->isAncestorOf(atCallCard(calls)));
        QWidget *above = nullptr;
        if (modal == u"dialog") {
            // The sign-out question serves as the dialog here; it is cancelled at the end, so
            // nobody is signed out.
            click(u"sidebarSignOut"_s);
            QTRY_VERIFY(shown(u"appDialogCancel"_s));
            // A null name matches every ModalRoute, so the visible one is found without knowing
            // its object name.
            above = child<ModalRoute>(QString());
        } else {
            click(u"shellMenuButton"_s);
            QTRY_VERIFY(shell->isDrawerOpen());
            above = child(modal);
        }
        QVERIFY(above);
        // A point is covered when its topmost widget is the modal layer or lies inside it. A null
        // hit counts as not covered.
        const auto covered = [&](QPoint at) {
            QWidget *hit = shell->childAt(at);
            return hit && (hit == above || above->isAncestorOf(hit));
        };
        const QWidget *toggle = child(u"aiChatToggle"_s);
        // The check runs before each event, and once more after the loop for the last one. The
        // first event changes the call on show, the second brings a new call: the two moments at
        // which the card could raise itself over the modal.
        for (const QByteArray &event : {QByteArray(R"({"id": 5, "call_status": "answered"})"), QByteArray(R"({"id": 6, "phone_from": "+2"})")}) {
            QVERIFY(covered(calls->card()->mapTo(shell.get(), calls->card()->rect().center())));
            QVERIFY(covered(toggle->mapTo(shell.get(), toggle->rect().center())));
            callEvent(event.contains("answered") ? u"call_updated"_s : u"call_new"_s, event);
        }
        QVERIFY(covered(calls->card()->mapTo(shell.get(), calls->card()->rect().center())));
        QCOMPARE(calls->shownId(), 6);
        if (modal == u"dialog")
            click(u"appDialogCancel"_s);
    }

    // The call card and the assistant's button share the corner: the card
    // stands above the button, right edges in line, clear of it and of the
    // strip along the bottom edge, and inside the window.
    void theCallCardStandsAboveTheAssistant_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1440;
        QTest::newRow("narrow") << 800;
    }
    void theCallCardStandsAboveTheAssistant()
    {
        QFETCH(int, width);
        signIn(u"author"_s, {u"calls.comment"_s});
        open(width);
        ActiveCallOverlay *calls = callEvent(u"call_new"_s, R"({"id": 5, "phone_from": "+1", "contact_id": 0})");
        QVERIFY(calls && calls->card());
        QWidget *toggle = child(u"aiChatToggle"_s);
        // Button and card have different parents, so both are brought into the shell's coordinates
        // before they are compared.
        const QRect button(toggle->mapTo(shell.get(), QPoint()), toggle->size());
        const QRect card(calls->card()->mapTo(shell.get(), QPoint()), calls->card()->size());
        // QRect::bottom() is the last row of pixels inside the rectangle, so "less than" means
        // that the two do not share a single row.
        QVERIFY2(card.bottom() < button.top(), qPrintable(u"%1 over %2"_s.arg(card.bottom()).arg(button.top())));
        QCOMPARE(card.right(), button.right());
        QVERIFY(shell->rect().contains(card));
        // The button itself must be hit: an overlay area that reached down over it would take its
        // clicks even where it draws nothing.
        QCOMPARE(shell->childAt(button.center()), toggle);
        QVERIFY(calls->card()->isAncestorOf(atCallCard(calls)));
    }

    // While a call card shows on a wide window, the page stands beside it, so
    // none of its controls is under the card; once the card has gone, the page
    // takes its whole place back. On a narrow window the page keeps its place
    // (its bars and lists keep clear of the card, as ui's tests show).
    void thePageMakesRoomForTheCallCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        QTest::newRow("wide: a column at the right") << 1440 << true;
        QTest::newRow("narrow: the card over the page") << 800 << false;
    }
    void thePageMakesRoomForTheCallCard()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        signIn(u"author"_s, {u"calls.comment"_s});
        open(width);
        QWidget *page = shell->page();
        // Taken before the call arrives, as the size to which the page has to return once the card
        // is gone.
        const QSize whole = page->size();
        ActiveCallOverlay *calls = callEvent(u"call_new"_s, R"({"id": 5, "phone_from": "+1", "contact_id": 0})");
        QVERIFY(calls && calls->card());
        const auto onShell = [this](const QWidget *w) { return QRect(w->mapTo(shell.get(), QPoint()), w->size()); };
        if (beside) {
            // Polled, since the page gets its new width through a layout pass that may come after
            // the event.
            QTRY_VERIFY2(!onShell(page).intersects(onShell(calls->card())), qPrintable(u"page %1 px wide"_s.arg(page->width())));
            // Nor is anything of it under the assistant's button, which stands below the card.
            QVERIFY(!onShell(page).intersects(onShell(child(u"aiChatToggle"_s))));
            // Only the width gives way, and not without limit: the page must keep at least
            // corner::kLeastPageWidth.
            QCOMPARE(page->height(), whole.height());
            QVERIFY(page->width() >= corner::kLeastPageWidth);
        } else {
            QVERIFY(calls->card()->isVisible());
            // Any late layout pass has to run before the comparison; otherwise the size would look
            // unchanged merely because nothing had been laid out yet.
            test::drainEvents();
            QCOMPARE(page->size(), whole);
        }
        // Dismisses the call by its id, the 5 from the event above. The page must then have its
        // old size in both rows, whether it had moved aside or not.
        calls->area()->dismiss(5);
        QTRY_COMPARE(page->size(), whole);
    }

    // Row titles are drawn whole: the descenders of "Settings" or "Company"
    // are not cut at the line's box.
    void sidebarTitlesKeepDescenders()
    {
        signIn(u"author"_s, {});
        open(1200);
        // Counts the rows really measured. The loop skips many buttons, and the check for at least
        // three at the end keeps the test from passing when it skipped them all.
        int checked = 0;
        for (QAbstractButton *button : shell->findChildren<QAbstractButton *>()) {
            // Titles with a space are left out because they may be drawn on two lines, whose ink
            // would be taller than one line and could hide a cut descender.
            const auto *row = dynamic_cast<const shell::NavRow *>(button);
            const QString title = button->accessibleName();
            if (!row || !row->isVisible() || title.isEmpty() || title.contains(u' '))
                continue;
            const QImage image = button->grab().toImage();
            // Sampled 3 px from the right edge at half height, where no title is drawn, so the
            // comparison works in any theme and for a highlighted row.
            const QColor background = image.pixelColor(image.width() - 3, image.height() / 2);
            // Start values for an empty range. A row without any ink keeps them and ends with a
            // negative height: for an image 40 px high, -1 - 40 + 1 = -40, which fails the check.
            int top = image.height();
            int bottom = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 36; x < image.width() - 24; ++x) {   // between the icon and a group's arrow
                    const QColor c = image.pixelColor(x, y);
                    // Lightness runs from 0 to 255. A difference of up to 24 is taken for
                    // background, so faint smoothing at the edges of letters does not count as
                    // ink.
                    if (qAbs(c.lightness() - background.lightness()) > 24) {
                        top = qMin(top, y);
                        bottom = qMax(bottom, y);
                    }
                }
            }
            // Both ends belong to the ink, hence the + 1: rows 12 to 23 are 12 px. The font's
            // tight box around the same title is the least this may be.
            const int ink = bottom - top + 1;
            const int tight = QFontMetrics(row->titleFont()).tightBoundingRect(title).height();
            QVERIFY2(ink >= tight, qPrintable(title + u": "_s + QString::number(ink) + u" < "_s + QString::number(tight)));
            ++checked;
        }
        QVERIFY(checked >= 3);
    }

    // Each row must list the group first and a leaf of it second, as the test opens the second
    // entry as a page. A group shows as soon as one of its pages is allowed; a group without an
    // allowed page is not built at all.
    void sidebarFollowsPermissions_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("shownRows");
        QTest::addColumn<QStringList>("hiddenRows");
        QTest::newRow("leads only") << u"manager"_s << QStringList{u"leads.view"_s}
                                    << QStringList{u"navRow-nav.contacts"_s, u"navRow-contacts-leads"_s}
                                    << QStringList{u"navRow-main"_s, u"navRow-contacts-all"_s, u"navRow-nav.customers"_s,
                                                   u"navRow-nav.company"_s};
        QTest::newRow("contacts only") << u"manager"_s << QStringList{u"contacts.view"_s}
                                       << QStringList{u"navRow-nav.contacts"_s, u"navRow-contacts-all"_s}
                                       << QStringList{u"navRow-contacts-leads"_s, u"navRow-main"_s};
        QTest::newRow("author sees everything")
            << u"author"_s << QStringList{}
            << QStringList{u"navRow-nav.contacts"_s, u"navRow-contacts-all"_s, u"navRow-main"_s,
                           u"navRow-contacts-leads"_s, u"navRow-nav.company"_s, u"navRow-nav.media"_s}
            << QStringList{};
    }
    void sidebarFollowsPermissions()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, shownRows);
        QFETCH(QStringList, hiddenRows);
        signIn(role, permissions);
        open();
        // Null, not merely hidden: the rows of a closed group have not been created.
        QVERIFY(!child(u"navRow-contacts-leads"_s) && !child(u"navRow-contacts-all"_s));   // closed at first

        click(u"navRow-nav.contacts"_s);
        QCOMPARE(shell->expandedGroups(), QStringList{u"nav.contacts"_s});
        for (const QString &row : shownRows)
            QVERIFY2(shown(row), qPrintable(row));
        for (const QString &row : hiddenRows)
            QVERIFY2(!child(row), qPrintable(row));

        // A leaf opens its page in the page host.
        const QString leaf = shownRows.at(1);
        // Cuts off the 7 characters of the prefix: "navRow-contacts-leads" gives the page id
        // "contacts-leads".
        const QString pageId = leaf.mid(int(qstrlen("navRow-")));
        click(leaf);
        QCOMPARE(shell->currentPage(), pageId);
        QCOMPARE(shell->page()->objectName(), u"page-"_s + pageId);

        // The group holding the page stays open even when the user closes it.
        click(u"navRow-nav.contacts"_s);
        // expandedGroups() holds only what the user has opened, so it is empty here, while the
        // leaf still shows because its page is the current one. The two must not be taken for the
        // same thing.
        QVERIFY(shell->expandedGroups().isEmpty());
        QVERIFY(shown(leaf));
    }

    void sidebarKeepsScrollPosition()
    {
        signIn(u"author"_s, {});
        open();
        // Made shorter so that the four opened groups no longer fit and the list has something to
        // scroll.
        shell->resize(1200, 600);
        for (const QString &group : {u"nav.contacts"_s, u"nav.customers"_s, u"nav.media"_s, u"nav.company"_s})
            click(u"navRow-"_s + group);
        QScrollBar *bar = child<QScrollArea>(u"sidebarList"_s)->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        test::drainEvents();   // the opened groups laid out
        // Reads the value back after setting it, to have the position the bar really took. The
        // click then rebuilds the rows, after which a list that starts again from the top would
        // show a smaller value.
        bar->setValue(bar->maximum());
        const int bottom = bar->value();
        // The row clicked is in view: the list has no reason to move.
        click(u"navRow-users"_s);
        QVERIFY(taken->waitForIdle());   // the page has what it loads, laid out
        QCOMPARE(shell->currentPage(), u"users"_s);
        QCOMPARE(bar->value(), bottom);
    }

    // A long list in a short window: every title, down to the third level,
    // stays left of the scroll bar (cut with an ellipsis, in full on hover),
    // and the last row shows whole once the list is scrolled to its end.
    void sidebarTitlesClearScrollBar_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("Armenian") << u"hy"_s;
        QTest::newRow("English") << u"en"_s;
    }
    void sidebarTitlesClearScrollBar()
    {
        QFETCH(QString, lang);
        L10n::instance()->setLanguage(lang);
        signIn(u"author"_s, {});
        open();
        shell->resize(1200, 520);
        // The order matters for the nested group: the row of nav.marketing.campaigns_group is
        // there to be clicked only after nav.marketing has been opened.
        for (const QString &group : {u"nav.warehouse"_s, u"nav.suppliers"_s, u"nav.marketing"_s,
                                     u"nav.marketing.campaigns_group"_s, u"nav.company"_s})
            click(u"navRow-"_s + group);
        auto *list = child<QScrollArea>(u"sidebarList"_s);
        QScrollBar *bar = list->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        const int barLeft = bar->mapTo(list, QPoint(0, 0)).x();
        QList<shell::NavRow *> rows = list->widget()->findChildren<shell::NavRow *>();
        // Rows replaced while the groups were opened can linger hidden until they are deleted;
        // their stale positions must not be measured.
        rows.removeIf([list](const shell::NavRow *row) { return !row->isVisibleTo(list); });
        QVERIFY(rows.size() > 30);
        QVERIFY(shown(u"navRow-suppliers"_s) && shown(u"navRow-marketing-sms-campaigns"_s));   // third-level rows
        for (const shell::NavRow *row : std::as_const(rows)) {
            const QRect title = row->titleRect();
            const QString name = row->objectName();
            QVERIFY2(row->rect().contains(title), qPrintable(name));
            // topRight() is the last pixel inside the title, mapped to the list like barLeft. It
            // has to lie strictly left of the bar, so no letter runs under it.
            QVERIFY2(row->mapTo(list, title.topRight()).x() < barLeft, qPrintable(name));
            const QStringList lines = row->titleLines();
            const bool cut = std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) { return l.endsWith(u'…'); });
            // True in exactly two cases: a cut title with a tooltip, and a whole title without
            // one. A cut title without a tooltip fails, and so does a tooltip that only repeats
            // what can be read already.
            QVERIFY2(row->toolTip().isEmpty() != cut, qPrintable(name));
            // A word cut short is never followed by a line that reads as its rest.
            QVERIFY2(lines.size() < 2 || !lines.first().endsWith(u'…'), qPrintable(name));
        }

        bar->setValue(bar->maximum());
        // Finds the lowest row by its position, because findChildren() promises nothing about the
        // order on screen.
        const shell::NavRow *last = *std::max_element(rows.cbegin(), rows.cend(), [list](auto *a, auto *b) {
            return a->mapTo(list, QPoint(0, 0)).y() < b->mapTo(list, QPoint(0, 0)).y();
        });
        const QRect viewport = list->viewport()->rect();
        // The whole rectangle of the row must lie within the viewport, so a row cut at the bottom
        // edge fails even if its title can be read.
        QTRY_VERIFY2(viewport.contains(QRect(last->mapTo(list->viewport(), QPoint(0, 0)), last->size())),
                     qPrintable(last->objectName()));
    }

    void searchOpensContacts_data()
    {
        // An invalid QVariant in the last column means that no argument is expected. For "  acme
        // " the blanks are cut from the argument only; the field keeps them.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariant>("argument");
        QTest::newRow("trimmed word") << u"  acme  "_s << u"contacts-all"_s << QVariant(u"acme"_s);
        QTest::newRow("blanks only change nothing") << u"   "_s << u"main"_s << QVariant();
    }
    void searchOpensContacts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, page);
        QFETCH(QVariant, argument);
        signIn(u"manager"_s, {u"contacts.view"_s});
        open();
        auto *field = child<QLineEdit>(u"shellSearchField"_s);
        QTest::keyClicks(field, typed);
        test::drainEvents();   // typing alone searches nothing, and leaves nothing for later: Enter does
        QCOMPARE(shell->currentPage(), u"main"_s);

        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(shell->currentPage(), page);
        // Turns the optional into a QVariant the same way the registered pages do, so the shell's
        // own value and the one given to the page can both be compared with the same column.
        QCOMPARE(shell->pageArgument() ? QVariant(*shell->pageArgument()) : QVariant(), argument);
        QCOMPARE(shell->page()->property("argument"), argument);
        QCOMPARE(field->text(), typed);   // the field keeps its text

        // The same page from the sidebar comes without the search text.
        click(u"navRow-nav.contacts"_s);
        // The page is already open with the argument "acme". Choosing it in the sidebar must build
        // it again without one, or the old search would stick to it.
        click(u"navRow-contacts-all"_s);
        QCOMPARE(shell->currentPage(), u"contacts-all"_s);
        QVERIFY(!shell->pageArgument());
        QVERIFY(!shell->page()->property("argument").isValid());
    }

    void requestedPageNeedsPermission_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("opened");
        QTest::newRow("notifications are always allowed") << u"notifications"_s << u"notifications"_s;
        QTest::newRow("an allowed entry") << u"contacts-leads"_s << u"contacts-leads"_s;
        QTest::newRow("a forbidden entry stays shut") << u"finance-taxes"_s << u"settings"_s;
        QTest::newRow("an unknown form stays shut") << u"custom-form-12"_s << u"settings"_s;
    }
    void requestedPageNeedsPermission()
    {
        QFETCH(QString, requested);
        QFETCH(QString, opened);
        signIn(u"manager"_s, {u"leads.view"_s});
        open();
        // Starts from settings so that a refusal can be recognised: "settings" in the data means
        // that the page did not change.
        shell->openPage(u"settings"_s);
        shell->openRequestedPage(requested);
        QCOMPARE(shell->currentPage(), opened);
        QCOMPARE(shell->page()->objectName(), u"page-"_s + opened);
        // No bar at all is read as an empty message, which is what an allowed page expects. A
        // refusal has to leave the page and also say why.
        const SnackBar *bar = SnackBar::current(shell.get());
        QCOMPARE(bar ? bar->message() : QString(),
                 opened == requested ? QString() : i18n::tr(u"shell.pageNotAllowed"_s));
    }

    // Every way into a page passes the one gate: with only products.view the
    // title bar, search, a page request and the team-chat notice open nothing
    // and say why; with the page's permission they open it.
    void everyWayToAPagePassesTheGate_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("permission");
        // Every way gives two rows, one without and one with the permission its page needs. An
        // empty permission is what marks a row as refused.
        const QList<std::tuple<const char *, QString, QString>> ways{
            {"search box", u"contacts-all"_s, u"contacts.view"_s},
            {"search icon", u"contacts-all"_s, u"contacts.view"_s},
            {"team-chat button", u"team-chat"_s, u"team_chat.view"_s},
            {"team-chat notice", u"team-chat"_s, u"team_chat.view"_s},
            {"page request", u"contacts-all"_s, u"contacts.view"_s},
            {"sidebar call", u"team-chat"_s, u"team_chat.view"_s},
        };
        for (const auto &[way, page, permission] : ways) {
            QTest::newRow(qPrintable(QString::fromLatin1(way) + u", refused"_s))
                << QString::fromLatin1(way) << page << QString();
            QTest::newRow(qPrintable(QString::fromLatin1(way) + u", allowed"_s))
                << QString::fromLatin1(way) << page << permission;
        }
    }
    void everyWayToAPagePassesTheGate()
    {
        QFETCH(QString, way);
        QFETCH(QString, page);
        QFETCH(QString, permission);
        // products.view is there in every row because the test starts on products-all, which has
        // to be an allowed page itself.
        QStringList permissions{u"products.view"_s};
        if (!permission.isEmpty())
            permissions.append(permission);
        signIn(u"manager"_s, permissions);
        open(way == u"search icon" ? 650 : 1200);   // the icon stands for the field where it does not fit
        shell->openPage(u"products-all"_s);
        QCOMPARE(shell->currentPage(), u"products-all"_s);
        if (way == u"search box") {
            auto *field = child<QLineEdit>(u"shellSearchField"_s);
            QTest::keyClicks(field, u"acme"_s);
            QTest::keyClick(field, Qt::Key_Return);
        } else if (way == u"search icon") {
            click(u"shellSearchButton"_s);
        } else if (way == u"team-chat button") {
            click(u"shellTeamChatButton"_s);
        } else if (way == u"team-chat notice") {
            // Sender 9 is not the signed-in user, so the notice appears even when team chat may
            // not be opened. Its button is what leads to the gate.
            shell->onTeamChatEvent(u"message:new"_s, object(QByteArray(R"({"message": {"sender_id": 9, "body": "x"}})")));
            SnackBar *notice = SnackBar::current(shell.get());
            QVERIFY(notice && notice->actionButton());
            QTest::mouseClick(notice->actionButton(), Qt::LeftButton);
        } else if (way == u"page request") {
            shell->openRequestedPage(page);
        } else {
            shell->openPage(page);
        }
        const bool allowed = !permission.isEmpty();
        QCOMPARE(shell->currentPage(), allowed ? page : u"products-all"_s);
        QCOMPARE(shell->page()->objectName(), u"page-"_s + shell->currentPage());
        // The text is compared, not just the presence of a bar: in the team-chat case the notice
        // itself was up just before. The refused case is polled because the refusal may follow
        // that notice with a delay.
        const auto refusalShown = [this] {
            const SnackBar *bar = SnackBar::current(shell.get());
            return bar && bar->message() == i18n::tr(u"shell.pageNotAllowed"_s);
        };
        if (allowed)
            QVERIFY(!refusalShown());
        else
            QTRY_VERIFY(refusalShown());
    }

    void brandReturnsHome()
    {
        signIn(u"manager"_s, {u"leads.view"_s, u"dashboard.view"_s});
        open();
        click(u"navRow-nav.contacts"_s);
        click(u"navRow-contacts-leads"_s);
        // Counted right before the click, so the reads made during sign-in stay out of it and
        // exactly one more is expected from the brand.
        const auto before = server->requestsTo(GET, kBootstrap).size();
        click(u"shellBrand"_s);
        QCOMPARE(shell->currentPage(), u"main"_s);
        QVERIFY(shell->expandedGroups().isEmpty());
        QVERIFY(!child(u"navRow-contacts-leads"_s) || !shown(u"navRow-contacts-leads"_s));
        QTRY_COMPARE(server->requestsTo(GET, kBootstrap).size(), before + 1);
    }

    // Only a real change of theme or language may rebuild the page. Reloading the bootstrap or
    // choosing the current theme again must keep the same widget, and with it whatever the user
    // has entered there.
    void themeAndLanguageRebuildPage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("theme picker") << u"theme"_s << true;
        QTest::newRow("language switcher") << u"language"_s << true;
        QTest::newRow("bootstrap reload keeps the page") << u"bootstrap"_s << false;
        QTest::newRow("same theme again keeps the page") << u"same theme"_s << false;
    }
    void themeAndLanguageRebuildPage()
    {
        QFETCH(QString, change);
        QFETCH(bool, rebuilt);
        signIn(u"manager"_s, {u"leads.view"_s});
        open();
        shell->openPage(u"contacts-leads"_s);
        // A QPointer turns null when its widget is deleted, which lets the last line tell a page
        // that was deleted from one that was merely hidden.
        QPointer<QWidget> before = shell->page();
        QVERIFY(before);

        if (change == u"theme") {
            choose(u"shellThemePicker"_s, u"shellThemeMenu"_s, u"themeOption-rose-gold"_s);
            QCOMPARE(state->themeName(), u"rose-gold"_s);
        } else if (change == u"language") {
            choose(u"shellLanguageSwitcher"_s, u"shellLanguageMenu"_s, u"languageOption-ru"_s);
            QCOMPARE(L10n::currentLang(), u"ru"_s);
            // The row is looked up again after the switch, and its title must match the
            // translation in the new language.
            QCOMPARE(child(u"navRow-nav.contacts"_s)->accessibleName(), i18n::tr(u"nav.contacts"_s));
        } else if (change == u"bootstrap") {
            QVERIFY(test::await(state->refreshBootstrap()).ok());
        } else {
            choose(u"shellThemePicker"_s, u"shellThemeMenu"_s, u"themeOption-"_s + state->themeName());
        }
        QCOMPARE(shell->currentPage(), u"contacts-leads"_s);
        QCOMPARE(shell->page() != before.data(), rebuilt);
        QCOMPARE(shell->page()->objectName(), u"page-contacts-leads"_s);
        // Carries out pending deleteLater() calls now. Without it, a replaced page could still
        // exist and before would not be null yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(before.isNull(), rebuilt);
    }

    // When the counter is read and which reply counts is the session area's;
    // the shell shows what it holds.
    void unreadBadgeFollowsTheCounter()
    {
        // The first reply answers the read in open(), the second the read that the event below
        // causes.
        scriptUnread({test::ScriptedReply::json(unreadReply(4)), test::ScriptedReply::json(unreadReply(6))});
        signIn(u"manager"_s, {});
        open();
        QTRY_COMPARE(badge(u"shellTeamChatButton"_s), 4);
        QCOMPARE(shell->teamChatUnread(), 4);
        shell->onTeamChatEvent(u"message:read"_s, Json::object());
        // The event only schedules a read, so the badge has to be polled. The count of two at the
        // end shows that one event led to one read.
        QVERIFY(shell->isTeamChatRefreshPending());
        QTRY_COMPARE(badge(u"shellTeamChatButton"_s), 6);
        QCOMPARE(shell->teamChatUnread(), 6);
        QCOMPARE(unreadRequests(), 2);
    }

    // The payloads vary in shape as well: the message may be nested or flat, and sender_id a
    // number or a string. Missing names become a dash, and a missing body becomes the general text
    // for a new message. Id 7 is the signed-in user, whose own messages raise no notice.
    void newMessageShowsSnackBar_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("text");   // empty: no snack bar
        QTest::newRow("another user") << QByteArray(R"({"message": {"sender_id": 9, "first_name": "Lena",
                                                     "last_name": "Orr", "body": "hi there"}})")
                                      << u"main"_s << u"Lena Orr: hi there"_s;
        QTest::newRow("flat payload without body")
            << QByteArray(R"({"sender_id": "9", "last_name": "Orr"})") << u"main"_s
            << u"Orr: "_s + i18n::tr(u"tcg.newMessage"_s);
        QTest::newRow("no names") << QByteArray(R"({"message": {"sender_id": 9, "body": "x"}})") << u"main"_s
                                  << u"—: x"_s;
        QTest::newRow("own message") << QByteArray(R"({"message": {"sender_id": 7, "body": "x"}})") << u"main"_s
                                     << QString();
        QTest::newRow("while team chat is open")
            << QByteArray(R"({"message": {"sender_id": 9, "body": "x"}})") << u"team-chat"_s << QString();
    }
    void newMessageShowsSnackBar()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, page);
        QFETCH(QString, text);
        signIn(u"manager"_s, {u"team_chat.view"_s});
        open();
        shell->openPage(page);
        shell->onTeamChatEvent(u"message:new"_s, object(payload));
        SnackBar *bar = SnackBar::current(shell.get());
        QCOMPARE(bar ? bar->message() : QString(), text);
        QTRY_COMPARE(unreadRequests(), 2);   // the count is read either way
        if (!bar)
            return;
        // A floating bar of 380 px that waits for the user.
        QCOMPARE(bar->width(), 380);
        QVERIFY(bar->closeButton());
        // The bar must be the very same object afterwards; a new bar with the same text would not
        // prove that the first one had stayed.
        test::waitPast(SnackBar::defaultDuration);   // a bar of the usual time would be gone
        QCOMPARE(SnackBar::current(shell.get()), bar);
        QCOMPARE(bar->actionButton()->text(), i18n::tr(u"tcg.open"_s));
        QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
        QCOMPARE(shell->currentPage(), u"team-chat"_s);
    }

    void notificationsBadgeFallsBackToCounter()
    {
        signIn(u"manager"_s, {});
        open();
        QCOMPARE(badge(u"shellNotificationsButton"_s), 3);   // the bootstrap counter
        // A value set here takes precedence over the bootstrap counter of 3. Zero is a count like
        // any other and must not fall back to 3; only std::nullopt gives the counter back its
        // place.
        shell->setNotificationsBadge(5);
        QCOMPARE(badge(u"shellNotificationsButton"_s), 5);
        shell->setNotificationsBadge(0);
        QCOMPARE(badge(u"shellNotificationsButton"_s), 0);
        shell->setNotificationsBadge(std::nullopt);
        QCOMPARE(badge(u"shellNotificationsButton"_s), 3);
    }

    void titleBarButtonsOpenPages()
    {
        signIn(u"manager"_s, {u"guide.view"_s, u"team_chat.view"_s});
        open();
        const QList<std::pair<QString, QString>> buttons = {
            {u"shellTeamChatButton"_s, u"team-chat"_s},
            {u"shellNotificationsButton"_s, u"notifications"_s},
            {u"shellAvatar"_s, u"settings"_s},
            {u"shellGuideButton"_s, u"userguide"_s},
            {u"sidebarUserRow"_s, u"settings"_s},
        };
        for (const auto &[button, page] : buttons) {
            // Returning to main each time makes every click prove itself: two of the buttons lead
            // to settings, and without the reset the second could do nothing and still pass.
            shell->openPage(u"main"_s);
            click(button);
            QCOMPARE(shell->currentPage(), page);
        }
    }

    void titleBarMaximisesAndRestores()
    {
        signIn(u"manager"_s, {});
        open(1000);
        QWidget *bar = child(u"shellTitleBar"_s);
        const QWidget *label = child(u"shellDesktopLabel"_s);
        // A spot 6 px to the right of the label at half the bar's height. The next line makes sure
        // that no child lies there, so the double click reaches the bar and not a button.
        const QPoint empty(label->geometry().right() + 6, bar->height() / 2);
        QCOMPARE(bar->childAt(empty), nullptr);
        QTest::mouseDClick(bar, Qt::LeftButton, {}, empty);
        QTRY_VERIFY(shell->isMaximized());
        click(u"shellMaximize"_s);
        QTRY_VERIFY(!shell->isMaximized());
    }

    // A page pushed over the whole window keeps the window's drag area and
    // buttons above it.
    void pushedPageKeepsFrameControls_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("maximise button") << u"pageMaximize"_s;
        QTest::newRow("double click on the bar") << u"pageFrameBar"_s;
        QTest::newRow("minimise button") << u"pageMinimize"_s;
        QTest::newRow("close button") << u"pageClose"_s;
    }
    void pushedPageKeepsFrameControls()
    {
        QFETCH(QString, action);
        signIn(u"manager"_s, {});
        open(1000);
        // The task is held and not awaited, because awaiting it would block until the pushed page
        // is closed, and the test needs the page open. The reject() at the end closes it.
        const QCoro::Task<> pushed = responsive::pushPage(shell->page(), [](QWidget *parent) {
            auto *page = new QWidget(parent);
            page->setObjectName(u"pushedPage"_s);
            auto *column = new QVBoxLayout(page);
            column->addWidget(new QLabel(u"pushed"_s, page));
            auto *back = new QPushButton(u"Back"_s, page);
            back->setObjectName(u"pushedBack"_s);
            column->addWidget(back);
            return page;
        });
        ModalRoute *route = nullptr;
        // Polled because the route comes up asynchronously. It must then cover the whole shell,
        // title bar included, which is why the page needs a frame bar of its own.
        QTRY_VERIFY((route = child<ModalRoute>(QString())) && route->isVisible());
        QCOMPARE(route->geometry(), shell->rect());
        // The keyboard starts on the page, not on the window's buttons above it.
        QCOMPARE(shell->focusWidget(), child(u"pushedBack"_s));

        QWidget *bar = child(u"pageFrameBar"_s);
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->mapTo(shell.get(), QPoint(0, 0)), QPoint(0, 0));
        // The bar runs across the full width and is 44 px high, and the pushed page starts right
        // below it, at y = 44. The middle of the bar holds no child, so there is a place to drag
        // the window by.
        QCOMPARE(bar->size(), QSize(shell->width(), 44));
        QCOMPARE(bar->childAt(QPoint(bar->width() / 2, bar->height() / 2)), nullptr);   // room to drag by
        const QWidget *page = child(u"pushedPage"_s);
        QCOMPARE(page->mapTo(shell.get(), QPoint(0, 0)).y(), bar->height());
        for (const QString &button : {u"pageMinimize"_s, u"pageMaximize"_s, u"pageClose"_s}) {
            const QWidget *w = child(button);
            QVERIFY2(w && w->isVisible() && !w->accessibleName().isEmpty(), qPrintable(button));
            QVERIFY(bar->rect().contains(w->geometry()));
        }

        if (action == u"pageFrameBar")
            QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
        else
            click(action);
        // Closing hides the window but does not delete the object, which shell still owns, so it
        // can be asked afterwards. The maximise button and the double click share the last branch,
        // as both must end in the same state.
        if (action == u"pageClose") {
            QTRY_VERIFY(!shell->isVisible());
        } else if (action == u"pageMinimize") {
            QTRY_VERIFY(shell->isMinimized());
        } else {
            QTRY_VERIFY(shell->isMaximized());
            click(u"pageMaximize"_s);
            QTRY_VERIFY(!shell->isMaximized());
        }
        route->reject();
    }

    void signOutAsksFirst()
    {
        // Scripted before anything is clicked, so that a sign-out request would be answered at
        // once, including one sent by mistake after Cancel.
        server->onJson(u"POST"_s, kLogout, test::envelope(Json::object()));
        signIn(u"manager"_s, {});
        open();
        // Cancel has to come first, since confirming ends the session and leaves nothing to
        // cancel. The single request counted at the end covers both answers.
        for (const QString &answer : {u"appDialogCancel"_s, u"appDialogConfirm"_s}) {
            click(u"sidebarSignOut"_s);
            QTRY_VERIFY(shown(answer));
            click(answer);
            QTRY_VERIFY(!shown(answer));
            if (answer == u"appDialogCancel") {
                QVERIFY(taken->waitForIdle());   // a sign-out sent would be answered by now
                QCOMPARE(state->status(), AuthStatus::signedIn);
                QVERIFY(server->requestsTo(u"POST"_s, kLogout).isEmpty());
            }
        }
        QTRY_COMPARE(state->status(), AuthStatus::signedOut);
        QCOMPARE(server->requestsTo(u"POST"_s, kLogout).size(), 1);
    }

    // All positions refer to a window of 400 x 300 px with a border of 6. 397 is 3 px from the
    // right edge and 295 is 5 px from the bottom, so both count as edges. The border takes in 0 to
    // 5, which makes (6, 6) the first point inside. A point outside the window belongs to no edge.
    void edgesOfFramelessWindow_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("edges");
        QTest::newRow("inside") << QPoint(100, 100) << 0;
        QTest::newRow("left") << QPoint(2, 100) << int(Qt::LeftEdge);
        QTest::newRow("right") << QPoint(397, 100) << int(Qt::RightEdge);
        QTest::newRow("top") << QPoint(100, 0) << int(Qt::TopEdge);
        QTest::newRow("bottom") << QPoint(100, 295) << int(Qt::BottomEdge);
        QTest::newRow("top left") << QPoint(1, 1) << int(Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("bottom right") << QPoint(399, 299) << int(Qt::BottomEdge | Qt::RightEdge);
        QTest::newRow("just inside the border") << QPoint(6, 6) << 0;
        QTest::newRow("outside") << QPoint(-1, 100) << 0;
    }
    void edgesOfFramelessWindow()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, edges);
        // Compared as numbers because a corner is two edges combined, such as top and left, and
        // the data column holds that combination as an int.
        QCOMPARE(int(FramelessResize::edgesAt(QSize(400, 300), pos, 6)), edges);
    }
};

KELO_TEST_MAIN(TestShell)
#include "test_shell.moc"
