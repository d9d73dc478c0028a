// The notifications page against the fake server: what it shows of its loads, opening,
// marking read, status changes, deleting, mark-all-read and action links.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "notification_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "app/desktop_integration.h"
#include "i18n/i18n.h"
#include "screens/notifications/notifications_screen.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "widgets/pill.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::notifications;

// Looks the text up through the app's own translation, so the expectations follow the language in
// use and don't repeat wording that may change.
QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// The desktop poll and the page's own load ask the same path; the limit of 15 is what tells the
// poll apart.
bool desktopPoll(const test::RecordedRequest &r) { return r.path == kNotifications && r.queryValue(u"limit"_s) == u"15"; }

} // namespace

// Drives the real page and a real DesktopIntegration over the fixture's fake server, so a test can
// check both what the page shows and what it makes the desktop do. A test scripts its replies
// first and opens the page after that, because the page loads as soon as it is placed.
class TestNotificationsScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::unique_ptr<DesktopIntegration> desktop;
    // Not an owner: the page is created with the window as its parent and goes when the window is
    // reset, at which point this turns null by itself.
    QPointer<NotificationsScreen> page;

    // This member hides the fixture function of the same name inside the class, so the call has to
    // be fully qualified to be found.
    void script(const Json &actions, const Json &notifications) { test::notifications::script(*server, actions, notifications); }

    // Builds the page and waits until its load is done.
    void openPage()
    {
        // Replies must be scripted before this call. A test that holds the first replies back
        // can't use this helper, since the spinner would stay and the wait would time out.
        page = place(new NotificationsScreen(window.get()));
        QTRY_VERIFY(!visible(u"notificationsSpinner"_s));
        // The spinner going is not enough: what the load set off must settle too, or a late
        // request could land after a test has called clearRequests() and spoil its counts.
        QVERIFY(taken->waitForIdle());
    }

    // A shown widget of that name; replaced rows linger hidden until deleted.
    // Widgets added to a shown page appear a turn later, hence the events first.
    template <typename W = QWidget>
    W *child(const QString &name, const QWidget *root = nullptr) const
    {
        QCoreApplication::processEvents();
        // A null root means the whole window, not an empty result.
        const QWidget *in = root ? root : window.get();
        const QList<W *> found = in->findChildren<W *>(name);
        for (W *w : found) {
            // Asks whether the widget would show if the window did, so a hidden parent anywhere
            // between the two rules it out, while the state of the window itself does not matter.
            // The test is against the window even when the search began at a narrower root.
            if (w->isVisibleTo(window.get()))
                return w;
        }
        return nullptr;
    }
    bool visible(const QString &name) const { return child(name) != nullptr; }


    // Clicks the middle of the widget. A missing name fails with that name in the message and
    // returns before the null pointer is used; the return leaves this helper only, so the calling
    // test runs on to its next check.
    void click(const QString &name)
    {
        QWidget *w = child(name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // The visible rows (or group headers) whose names start with `prefix`, top to bottom.
    QStringList shownInOrder(const QString &prefix) const
    {
        QList<QWidget *> shown;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            // The dash in a prefix such as "notifRow-" matters: without it the pills named
            // "notifRowWhen" and "notifRowStatus" would be taken for rows.
            if (w->objectName().startsWith(prefix) && w->isVisibleTo(window.get()))
                shown.append(w);
        }
        // Creation order says nothing about place, and y() is relative to each widget's own
        // parent, so positions are mapped to the window before they are compared.
        std::sort(shown.begin(), shown.end(), [this](QWidget *a, QWidget *b) {
            return a->mapTo(window.get(), QPoint()).y() < b->mapTo(window.get(), QPoint()).y();
        });
        QStringList names;
        // Only the part after the prefix is kept: "notifRow-sched-9" becomes "sched-9".
        for (QWidget *w : shown)
            names.append(w->objectName().mid(prefix.size()));
        return names;
    }

    // "unread" or "read", or "missing" when the row is not shown.
    QString readState(const QString &row) const
    {
        const QWidget *w = child(row);
        // The row widget carries its state in a dynamic property. If the property were not set,
        // the invalid variant would convert to false and the row would count as read.
        return !w ? u"missing"_s : w->property("unread").toBool() ? u"unread"_s : u"read"_s;
    }
    // Empty both when there is no such pill and when its label is empty, so comparing with
    // QString() checks that nothing is shown there.
    QString pillOn(const QString &row, const QString &pill) const
    {
        const Pill *p = child<Pill>(pill, child(row));
        return p ? p->label() : QString();
    }

    // Counts over what the server recorded since the last clearRequests(), hence the clearing
    // before the action under test.
    int count(bool (*match)(const test::RecordedRequest &)) const
    {
        const auto &all = server->requests();
        return int(std::count_if(all.begin(), all.end(), match));
    }

    // Drags leftwards from 20 pixels inside the right edge, by a fraction of the card's width.
    // With a width of 800 and a fraction of 0.6 it goes from x = 780 to 300 in steps of 20.
    void drag(const QString &row, double fraction)
    {
        QWidget *card = child(row);
        QVERIFY2(card, qPrintable(row));
        const int y = card->height() / 2;
        const int from = card->width() - 20;
        const int to = from - int(card->width() * fraction);
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(from, y));
        // Many small moves, as a hand would make, instead of one jump. The last one may stop short
        // of `to` when the distance is no multiple of 20; the release is still made exactly there.
        for (int x = from; x >= to; x -= 20)
            QTest::mouseMove(card, QPoint(x, y));
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(to, y));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Made once for the whole run and owned by the test object, so it outlasts the init() and
        // cleanup() around each test.
        new L10n(this);
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
    }

    // The order counts: the desktop is given the application state, so sign-in and bootstrap come
    // first, and the window opens only once the desktop's first poll is over.
    void init()
    {
        startClient();
        QVERIFY(signIn(u"admin"_s));
        QVERIFY(state->bootstrap());
        desktop = std::make_unique<DesktopIntegration>();
        desktop->setTrayAvailable([] { return false; });
        // The spy has to exist before init() starts the desktop, or a quick first poll could be
        // missed and the wait below would fail.
        QSignalSpy firstPoll(desktop.get(), &DesktopIntegration::polled);
        desktop->init(*state, *L10n::instance());
        QTRY_COMPARE(firstPoll.count(), 1);
        // The first poll asks the same path as the page. Left in the record, it would break checks
        // such as the single GET expected in loadsBothListsAtOnce().
        server->clearRequests();

        QVERIFY(showWindow(QSize(1000, 800)));
    }

    // Takes things down against the order they were built: the window with the page first, then
    // the desktop, which was handed a reference to the state, then the state, and the server last.
    void cleanup()
    {
        window.reset();
        desktop.reset();
        state.reset();
        server.reset();
    }

    void loadsBothListsAtOnce()
    {
        server->on(GET, kActions, test::ScriptedReply::json(test::envelope(test::arrayOf({
            scheduledRow(9, "Call Anna", today(23, 30), false),
            scheduledRow(8, "Send the offer", today(23, 0), false)}))).held());
        // The row of 0:01 stands before the one of 0:02, while the actions run from late to early.
        // Sorting by time in either direction would turn one of the pairs round and fail the order
        // check below.
        server->on(GET, kNotifications, test::ScriptedReply::json(test::envelope(test::arrayOf({
            systemRow(5, "New order", today(0, 1), false),
            systemRow(4, "Payment received", today(0, 2), true)}))).held());
        // Placed directly, since openPage() waits for the spinner to go and that can't happen
        // while the replies are held.
        page = place(new NotificationsScreen(window.get()));
        // Each reply waits for its release: both were asked for before either came back.
        QVERIFY(server->waitForHeld(2));
        QCOMPARE(server->requestsTo(GET, kActions).size(), 1);
        QCOMPARE(server->requestsTo(GET, kNotifications).size(), 1);
        QVERIFY(visible(u"notificationsSpinner"_s));

        server->releaseAll();
        QTRY_VERIFY(!visible(u"notificationsSpinner"_s));
        // Scheduled actions first, then notifications, each in server order.
        QCOMPARE(shownInOrder(u"notifRow-"_s),
                 QStringList({u"sched-9"_s, u"sched-8"_s, u"system-5"_s, u"system-4"_s}));
    }

    void oneOrBothLoadsFail_data() { addFirstLoadFailures(); }

    void oneOrBothLoadsFail()
    {
        const FirstLoadFailure loadCase = scriptFirstLoadCase(*server);
        openPage();

        const bool both = loadCase.bothFail;
        // The error and its retry button belong to a double failure only. When one list fails, the
        // rows of the other are shown without an error, and refresh stays available in every case.
        QCOMPARE(visible(u"notificationsErrorText"_s), both);
        QCOMPARE(visible(u"notificationsRetry"_s), both);
        QVERIFY(visible(u"notificationsRefresh"_s));
        QCOMPARE(shownInOrder(u"notifRow-"_s), loadCase.rows);
        if (!both)
            return;
        QCOMPARE(child<QLabel>(u"notificationsErrorText"_s)->text(), text("common.loadFailed"));
        // Retrying has to ask for both lists again: one row of each kind must appear, and the
        // error must go with them.
        click(u"notificationsRetry"_s);
        QTRY_COMPARE(shownInOrder(u"notifRow-"_s), QStringList({u"sched-9"_s, u"system-5"_s}));
        QVERIFY(!visible(u"notificationsErrorText"_s));
    }

    void countsGroupsAndDayPills()
    {
        // The days run from six back to two ahead, with one row lacking a time, so each edge of
        // the counting, grouping and pill rules has a row of its own.
        script(test::arrayOf({scheduledRow(10, "Due tomorrow night", daysFromToday(1, 23), false),
                     scheduledRow(11, "Due in two days", daysFromToday(2, 0), false),
                     scheduledRow(12, "Last week", daysFromToday(-6), true, "completed")}),
               test::arrayOf({systemRow(1, "No time", std::nullopt, false),
                     systemRow(2, "Earlier today", today(0, 0), true),
                     systemRow(3, "Yesterday", daysFromToday(-1), false)}));
        openPage();

        // Unread: 1, 3, 10, 11; the badge leaves out 11, due after tomorrow.
        QCOMPARE(child<ElidedLabel>(u"notificationsTitle"_s)->text(), text("nav.notifications") + u" (3)"_s);
        QCOMPARE(child<QLabel>(u"notificationsBannerText"_s)->text(), u"4 "_s + text("notifp.unreadBanner"));
        QVERIFY(visible(u"notificationsMarkAllRead"_s));

        const auto key = [](const QDateTime &t) { return t.date().toString(u"yyyy-MM-dd"_s); };
        // Today's group leads even though later days exist; the others follow from the latest date
        // to the earliest: +2, +1, -1, -6.
        QCOMPARE(shownInOrder(u"notifGroup-"_s),
                 QStringList({key(today(0)), key(daysFromToday(2)), key(daysFromToday(1)), key(daysFromToday(-1)),
                              key(daysFromToday(-6))}));
        // The row without a time is counted but not listed.
        QCOMPARE(shownInOrder(u"notifRow-"_s),
                 QStringList({u"system-2"_s, u"sched-11"_s, u"sched-10"_s, u"system-3"_s, u"sched-12"_s}));
        QCOMPARE(pillOn(u"notifRow-system-2"_s, u"notifRowWhen"_s), text("notifp.today"));
        QCOMPARE(pillOn(u"notifRow-system-3"_s, u"notifRowWhen"_s), text("notifp.past"));
        // Tomorrow's row is neither today nor past, so it gets no day pill.
        QCOMPARE(pillOn(u"notifRow-sched-10"_s, u"notifRowWhen"_s), QString());
        QCOMPARE(pillOn(u"notifRow-sched-12"_s, u"notifRowStatus"_s), text("notifp.status.completed"));
        QCOMPARE(readState(u"notifRow-sched-10"_s), u"unread"_s);
        QCOMPARE(readState(u"notifRow-system-2"_s), u"read"_s);
    }

    void nothingToShow()
    {
        script(Json::array(), Json::array());
        openPage();
        QVERIFY(visible(u"notificationsEmpty"_s));
        QCOMPARE(child<QLabel>(u"notificationsEmpty"_s)->text(), text("notif.none"));
        // With nothing unread the title drops its bracketed number instead of showing "(0)".
        QCOMPARE(child<ElidedLabel>(u"notificationsTitle"_s)->text(), text("nav.notifications"));
        QVERIFY(!visible(u"notificationsMarkAllRead"_s));
        QVERIFY(!visible(u"notificationsErrorText"_s));
    }

    void openingMarksRead_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("unread notification") << u"notifRow-system-5"_s << POST << kNotifications + u"/5/read"_s;
        QTest::newRow("unread scheduled action") << u"notifRow-sched-9"_s << PUT << kActions + u"/9/read"_s;
        // An empty method stands for "no call expected" and sends the test down its short branch.
        QTest::newRow("read notification") << u"notifRow-system-6"_s << QString() << QString();
    }

    void openingMarksRead()
    {
        QFETCH(QString, row);
        QFETCH(QString, method);
        QFETCH(QString, path);
        script(test::arrayOf({scheduledRow(9, "Call Anna", today(12), false)}),
               test::arrayOf({systemRow(5, "New order", today(11), false), systemRow(6, "Seen", today(10), true)}));
        server->on(POST, kNotifications + u"/5/read"_s, ok());
        server->on(PUT, kActions + u"/9/read"_s, ok());
        openPage();
        // Drops the page's own two loads from the record, so that zero requests after opening a
        // read row really means nothing was sent.
        server->clearRequests();
        QSignalSpy polls(desktop.get(), &DesktopIntegration::polled);

        click(row);
        QTRY_VERIFY(route());
        QVERIFY(inRoute(u"notifDetailTitle"_s));
        QCOMPARE(readState(row), u"read"_s);
        if (method.isEmpty()) {
            QVERIFY(taken->waitForIdle());   // a call sent would be answered by now
            QCOMPARE(server->requests().size(), 0);
            QCOMPARE(polls.count(), 0);
            return;
        }
        QTRY_COMPARE(server->requestsTo(method, path).size(), 1);
        // The desktop poll runs once, after the call, so the title bar's badge follows.
        QTRY_COMPARE(polls.count(), 1);
        // Ties the signal to the traffic: one polled signal and one request with the poll's limit,
        // so neither a doubled poll nor a signal without a request would pass.
        QCOMPARE(count(desktopPoll), 1);
        QCOMPARE(readState(row), u"read"_s);
    }

    void failedMarkReadRevertsAndSays_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("notification") << u"notifRow-system-5"_s;
        QTest::newRow("scheduled action") << u"notifRow-sched-9"_s;
    }

    void failedMarkReadRevertsAndSays()
    {
        QFETCH(QString, row);
        script(test::arrayOf({scheduledRow(9, "Call Anna", today(12), false)}), test::arrayOf({systemRow(5, "New order", today(11), false)}));
        // Held so that the row can be seen as read while the refusal is still on its way. Only the
        // clicked row's route is called, so the oldest held reply is the right one whichever row
        // is tested.
        server->on(POST, kNotifications + u"/5/read"_s, failed("Could not save").held());
        server->on(PUT, kActions + u"/9/read"_s, failed("Could not save").held());
        openPage();

        click(row);
        QTRY_VERIFY(route());
        QCOMPARE(readState(row), u"read"_s);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->releaseOldest());
        QTRY_COMPARE(snack(), u"Could not save"_s);
        QCOMPARE(readState(row), u"unread"_s);
        // Two again, the reverted row and the untouched one: the banner has to follow the put-back
        // as well as the row.
        QCOMPARE(child<QLabel>(u"notificationsBannerText"_s)->text(), u"2 "_s + text("notifp.unreadBanner"));
    }

    // Opening a row far down a long list leaves the list where it was.
    void openingARowKeepsTheListInPlace()
    {
        Json rows = Json::array();
        // One minute apart, from 8:59 down to 8:30, so all thirty rows share today's group and
        // have distinct times.
        for (int i = 1; i <= 30; ++i)
            rows.push_back(systemRow(i, "New order", today(9).addSecs(-60 * i), false));
        script(Json::array(), rows);
        openPage();
        auto *list = child<QScrollArea>(u"notificationsList"_s);
        QVERIFY(list);
        // The scroll range stays at zero until the rows are laid out, and a third of zero would
        // leave the list at the top, where the test proves nothing.
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 3);
        const int place = list->verticalScrollBar()->value();
        QWidget *row = nullptr;
        for (int i = 1; i <= 30 && !row; ++i) {
            QWidget *candidate = child(u"notifRow-system-%1"_s.arg(i));
            // child() also finds rows scrolled out of sight, since they are not hidden. A
            // non-empty visible region picks one that is really on screen.
            if (candidate && !candidate->visibleRegion().isEmpty())
                row = candidate;
        }
        QVERIFY(row);
        // Kept by name because marking the row read may replace its widget, after which the
        // pointer must not be used.
        const QString name = row->objectName();
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(route());
        QVERIFY(taken->waitForIdle());   // what opening it loads is in and laid out
        QCOMPARE(list->verticalScrollBar()->value(), place);
        route()->reject();
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(list->verticalScrollBar()->value(), place);
        QTRY_VERIFY(child(name));
    }

    void detailShowsTheRow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("detailStatus");
        QTest::addColumn<QString>("listStatus");
        QTest::addColumn<QStringList>("buttons");
        const QStringList all{u"in_progress"_s, u"completed"_s, u"cancelled"_s, u"rejected"_s};
        // A pending action has no status pill in the list but does have one in the detail, hence
        // the empty listStatus. It offers all four changes.
        QTest::newRow("pending") << u"notifRow-sched-1"_s << text("comm.ch.whatsapp") << text("notifp.status.pending") << QString()
                                 << all;
        // Its own status is not offered again, so mid(1) leaves completed, cancelled and rejected.
        QTest::newRow("in progress") << u"notifRow-sched-2"_s << text("channel.email") << text("notifp.status.in_progress")
                                     << text("notifp.status.in_progress") << all.mid(1);
        QTest::newRow("completed") << u"notifRow-sched-3"_s << text("channel.phone") << text("notifp.status.completed")
                                   << text("notifp.status.completed") << QStringList{};
        QTest::newRow("notification") << u"notifRow-system-5"_s << text("channel.system") << QString() << QString()
                                      << QStringList{};
    }

    void detailShowsTheRow()
    {
        QFETCH(QString, row);
        QFETCH(QString, channel);
        QFETCH(QString, detailStatus);
        QFETCH(QString, listStatus);
        QFETCH(QStringList, buttons);
        // Two titles are chosen for their edge: the empty one must fall back to a general text,
        // and the one with tags must appear as typed, not as bold text.
        script(test::arrayOf({scheduledRow(1, "Follow up", today(12), true, "pending", "whatsapp"),
                     scheduledRow(2, "", today(12), true, "in_progress", "email"),
                     scheduledRow(3, "<b>Done</b>", today(12), true, "completed", "phone")}),
               test::arrayOf({systemRow(5, "New order", today(11), true)}));
        openPage();
        QCOMPARE(pillOn(row, u"notifRowStatus"_s), listStatus);

        click(row);
        QTRY_VERIFY(route());
        QCOMPARE(inRoute<QLabel>(u"notifFieldValue-channel"_s)->text(), channel);
        const Pill *status = inRoute<Pill>(u"notifFieldValue-status"_s);
        QCOMPARE(status ? status->label() : QString(), detailStatus);
        QStringList shown;
        // Walks the statuses in the same order as the expected lists, so the comparison checks
        // which buttons exist and not how they are laid out.
        for (const QString &s : {u"in_progress"_s, u"completed"_s, u"cancelled"_s, u"rejected"_s}) {
            if (inRoute(u"notifStatus-"_s + s))
                shown.append(s);
        }
        QCOMPARE(shown, buttons);
        QCOMPARE(inRoute(u"notifField-contact"_s) != nullptr, row.contains(u"sched"));
        const QLabel *title = inRoute<QLabel>(u"notifDetailTitle"_s);
        QCOMPARE(title->textFormat(), Qt::PlainText);
        if (row == u"notifRow-sched-2")
            QCOMPARE(title->text(), text("notifp.action"));
        QTest::mouseClick(inRoute<QToolButton>(u"notifDetailClose"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());
    }

    void statusChange_data() { addChangeOutcomes("saved"); }

    void statusChange()
    {
        QFETCH(bool, succeeds);
        script(test::arrayOf({scheduledRow(9, "Call Anna", today(12), true, "in_progress")}), Json::array());
        // held() binds to the refusal alone; a success is answered at once. Holding the refusal
        // gives the list time to show the new status before it is taken back.
        server->on(PUT, kActions + u"/9/status"_s, succeeds ? ok() : failed("Not allowed").held());
        openPage();

        click(u"notifRow-sched-9"_s);
        QTRY_VERIFY(inRoute(u"notifStatus-completed"_s));
        QTest::mouseClick(inRoute<QPushButton>(u"notifStatus-completed"_s), Qt::LeftButton);
        QTRY_COMPARE(pillOn(u"notifRow-sched-9"_s, u"notifRowStatus"_s), text("notifp.status.completed"));
        // Choosing a status closes the detail without waiting for the answer: in the refused case
        // the reply is still held here.
        QTRY_VERIFY(!route());
        QTRY_COMPARE(server->requestsTo(PUT, kActions + u"/9/status"_s).size(), 1);
        if (succeeds) {
            QVERIFY(taken->waitForIdle());   // the reply is in, and what it started
            QCOMPARE(pillOn(u"notifRow-sched-9"_s, u"notifRowStatus"_s), text("notifp.status.completed"));
            QCOMPARE(snack(), QString());
            return;
        }
        QVERIFY(server->release(PUT, kActions + u"/9/status"_s));
        QTRY_COMPARE(snack(), u"Not allowed"_s);
        // The pill returns to the status the row had before the change, not to an empty or pending
        // one.
        QCOMPARE(pillOn(u"notifRow-sched-9"_s, u"notifRowStatus"_s), text("notifp.status.in_progress"));
    }

    void deletingANotification_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("swiped") << u"swipe"_s << true;
        QTest::newRow("Delete key") << u"key"_s << true;
        QTest::newRow("swiped, refused") << u"swipe"_s << false;
    }

    void deletingANotification()
    {
        QFETCH(QString, how);
        QFETCH(bool, succeeds);
        script(test::arrayOf({scheduledRow(9, "Call Anna", today(12), false)}), test::arrayOf({systemRow(5, "New order", today(11), false)}));
        server->on(DELETE, kNotifications + u"/5"_s, succeeds ? ok() : failed("Cannot delete").held());
        openPage();
        server->clearRequests();

        if (how == u"swipe") {
            // The same fraction as in scheduledActionsDoNotSwipe(), where it must have no effect;
            // here it is far enough to delete.
            drag(u"notifRow-system-5"_s, 0.6);
        } else {
            // The Delete key acts on the row that has the focus, so the row is focused first,
            // without a click that would open it.
            child(u"notifRow-system-5"_s)->setFocus();
            QTest::keyClick(child(u"notifRow-system-5"_s), Qt::Key_Delete);
        }
        QTRY_VERIFY(!visible(u"notifRow-system-5"_s));
        QTRY_COMPARE(server->requestsTo(DELETE, kNotifications + u"/5"_s).size(), 1);
        // Neither way of deleting may also count as opening the row.
        QVERIFY(!route());
        if (succeeds) {
            QVERIFY(taken->waitForIdle());   // the reply is in, and what it started
            QVERIFY(!visible(u"notifRow-system-5"_s));
            return;
        }
        // A refused delete says why and loads again, which brings the row back.
        QVERIFY(server->release(DELETE, kNotifications + u"/5"_s));
        QTRY_COMPARE(snack(), u"Cannot delete"_s);
        QTRY_VERIFY(visible(u"notifRow-system-5"_s));
    }

    void scheduledActionsDoNotSwipe()
    {
        script(test::arrayOf({scheduledRow(9, "Call Anna", today(12), false)}), Json::array());
        openPage();
        // Guarded, because the card may be replaced while the test waits; the wait below accepts a
        // card that is gone as well as one with no animation left.
        const QPointer<QWidget> card = child(u"notifRow-sched-9"_s);
        QVERIFY(card);
        drag(u"notifRow-sched-9"_s, 0.6);
        // A swipe would slide the row out first, then ask to delete it.
        QTRY_VERIFY(!card || !card->findChild<QAbstractAnimation *>());
        QVERIFY(taken->waitForIdle());
        QVERIFY(visible(u"notifRow-sched-9"_s));
        // A drag is no click either.
        QVERIFY(!route());
        // The path a delete would take if the action's id were treated as a notification's.
        QCOMPARE(server->requestsTo(DELETE, kNotifications + u"/9"_s).size(), 0);
    }

    void markAllRead_data() { addChangeOutcomes("saved"); }

    void markAllRead()
    {
        QFETCH(bool, succeeds);
        script(test::arrayOf({scheduledRow(9, "Call Anna", today(12), false)}), test::arrayOf({systemRow(5, "New order", today(11), false)}));
        server->on(POST, kNotifications + u"/read-all"_s, succeeds ? ok() : failed("Try later"));
        openPage();
        server->clearRequests();
        QSignalSpy polls(desktop.get(), &DesktopIntegration::polled);

        click(u"notificationsMarkAllRead"_s);
        // Holds for both outcomes: a refusal is followed by a poll too, and the snack then carries
        // the server's reason.
        QTRY_COMPARE(polls.count(), 1);
        // One call covers everything, however many rows are unread.
        QCOMPARE(server->requestsTo(POST, kNotifications + u"/read-all"_s).size(), 1);
        QCOMPARE(snack(), succeeds ? QString() : u"Try later"_s);
    }

    void actionLinkRequestsAPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("page");
        // Slash, hash and query all fall away: "/#customer-orders?id=5" asks for
        // "customer-orders".
        QTest::newRow("hash route with query") << u"/#customer-orders?id=5"_s << true << u"customer-orders"_s;
        QTest::newRow("leading slash") << u"/tasks"_s << true << u"tasks"_s;
        QTest::newRow("bare id") << u"finance-taxes"_s << true << u"finance-taxes"_s;
        QTest::newRow("only one slash dropped") << u"//team-chat"_s << true << u"/team-chat"_s;
        // Nothing is left before the question mark, so the button is there but pressing it
        // requests no page.
        QTest::newRow("query only") << u"?x=1"_s << true << QString();
        QTest::newRow("hash only") << u"/#"_s << true << QString();
        QTest::newRow("no link") << QString() << false << QString();
    }

    void actionLinkRequestsAPage()
    {
        QFETCH(QString, url);
        QFETCH(bool, link);
        QFETCH(QString, page);
        // The link is the row's last argument; an empty one gives a detail without the view
        // button.
        script(Json::array(), test::arrayOf({systemRow(5, "New order", today(11), true, url)}));
        openPage();

        click(u"notifRow-system-5"_s);
        QTRY_VERIFY(route());
        QCOMPARE(inRoute(u"notifView"_s) != nullptr, link);
        if (!link)
            return;
        QTest::mouseClick(inRoute<QPushButton>(u"notifView"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());
        // The desktop is new for each test, so an empty value means this click requested nothing,
        // even though the detail closed.
        QCOMPARE(desktop->requestedPage(), page.isEmpty() ? std::nullopt : std::optional<QString>(page));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated code has to be included
// at the end, after the class is complete.
KELO_TEST_MAIN(TestNotificationsScreen)
#include "test_notifications_screen.moc"
