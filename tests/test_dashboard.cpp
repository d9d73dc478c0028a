// The dashboard: which calls go out for which permissions, the counters, the
// overdue and upcoming lists, the detail sheets and their status changes.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "screens/dashboard/dashboard.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "ui/snack_bar.h"
#include "utils/credential_store.h"
#include "widgets/priority_chip.h"
#include "widgets/schedule_calendar.h"
#include "widgets/stat_cards.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// Compared with the path the fake server records, which leaves out the query. Query values such as
// the limit are read separately with queryValue().
const QString kTasks = u"/api/v1/tasks"_s;
const QString kActions = u"/api/v1/customer-interactions/communications"_s;
const QString kBootstrap = test::kBootstrapPath;
// The permissions under which a manager's dashboard asks for both lists, tasks and customer
// actions.
const QStringList kBoth = {u"tasks.view"_s, u"customer_tasks.view"_s};

// "Now" on every dashboard of these tests: Wednesday 5 March 2025, 09:00 local time.
const QDate kToday(2025, 3, 5);
// The hour matters as much as the date: on this day 00:30 and 08:00 are already past, while 10:00
// and 15:00 are still to come. Several rows below rest on that difference.
const QDateTime kNow(kToday, QTime(9, 0));

// A local time `days` from today at hh:mm, as the server writes it.
QString at(int days, int hh, int mm = 0)
{
    // The date is moved first and the time set afterwards, so the hour comes out as given whatever
    // the clock changes in between. No offset is written: at(-1, 15) gives 2025-03-04T15:00:00 and
    // at(6, 23, 59) gives 2025-03-11T23:59:00.
    return QDateTime(kToday.addDays(days), QTime(hh, mm)).toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
}

// A task as the list reply carries it. Only the fields the lists and counters need are set; a test
// that checks the sheet adds the description and the assignee itself.
Json task(int id, const QString &title, const QString &status, const QString &due,
          const QString &priority = u"medium"_s)
{
    Json t = Json::object();
    t["id"] = id;
    t["title"] = title;
    t["status"] = status;
    t["priority"] = priority;
    // An empty `due` becomes a JSON null under a key that is still present, not an empty string.
    // countersAndLists() relies on this when it asks is_null().
    t["due_date"] = due.isEmpty() ? Json() : Json(due);
    return t;
}

// A customer action as the list reply carries it. Channel, body and contact are fixed, and the
// sheet test expects them back as "WhatsApp", "Ask about the sofa delivery" and "Narek Avagyan".
Json action(int id, const QString &title, const QString &status, const QString &when, bool read = false)
{
    Json a = Json::object();
    a["id"] = id;
    a["channel"] = "whatsapp";
    a["message_title"] = title;
    a["message_body"] = "Ask about the sofa delivery";
    a["status"] = status;
    a["scheduled_at"] = when.isEmpty() ? Json() : Json(when);
    // Sent as the number 0 or 1, not as a JSON boolean, so the tests also cover reading the flag
    // from a number.
    a["is_read"] = read ? 1 : 0;
    a["contact_first_name"] = "Narek";
    a["contact_last_name"] = "Avagyan";
    return a;
}

// With no items this is a successful reply holding an empty array, which is different from a
// failed load.
Json list(const QList<Json> &items) { return test::envelope(test::arrayOf(items)); }

// A success without data. The reply to a status change therefore doesn't carry the changed item,
// and the dashboard has to get the new status from elsewhere: from the button pressed for an
// action, from a reload for a task.
Json ok() { return test::envelope(Json()); }

} // namespace

// Each screen test keeps the same order: script the replies, sign in, open the dashboard. The
// replies must come first because open() waits for the first load, which starts with the screen.
// The window, server and state come from the fixture and are rebuilt for every test and every data
// row.
class TestDashboard : public QObject, test::ScreenFixture
{
    Q_OBJECT
    DashboardScreen *dash = nullptr;

    // Puts the permissions first, since they vary most and the role is usually "manager". The call
    // inside is qualified because this method hides the one it forwards to.
    [[nodiscard]] bool signIn(const QStringList &permissions, const QString &role = u"manager"_s)
    {
        return ScreenFixture::signIn(role, permissions);
    }

    // The signed-in user's dashboard, shown `width` px wide, after its first load.
    [[nodiscard]] bool open(int width = 1200)
    {
        if (!showWindow(QSize(width, 1400)))
            return false;
        // Without this the layout's margins would take part of the width, and the dashboard would
        // be narrower than the `width` asked for.
        window->layout()->setContentsMargins(0, 0, 0, 0);
        // The clock is passed in as a function that returns a fixed moment, so what counts as
        // late, today or within the week doesn't depend on the day the tests run.
        dash = place(new DashboardScreen(window.get(), [] { return kNow; }));
        // Gives up after qWaitFor's default five seconds. The false result goes back to the
        // caller's QVERIFY, so a load that hangs fails the test there.
        if (!QTest::qWaitFor([this] { return !dash->isLoading(); }))
            return false;
        test::drainEvents();   // the tiles made with the replies are shown a turn later
        return true;
    }

    // Widgets with this object name that are not hidden, either themselves or through a parent
    // below the window. A null `in` searches the whole dashboard, which is why tiles() checks its
    // card before calling this.
    template <typename W = QWidget>
    QList<W *> shown(const QString &name, QWidget *in = nullptr) const
    {
        QList<W *> result;
        for (W *w : (in ? in : dash)->findChildren<W *>(name)) {
            if (w->isVisibleTo(window.get()))
                result.append(w);
        }
        return result;
    }

    // Null when there is none and also when there are several, so a check on the result catches a
    // duplicated widget as well as a missing one.
    QWidget *one(const QString &name) const
    {
        const QList<QWidget *> found = shown(name);
        return found.size() == 1 ? found.front() : nullptr;
    }

    // The values in row order: internal, customer, overdue, today. Without the stats row the list
    // is empty, so a comparison fails instead of reading through a null pointer.
    QStringList counters() const
    {
        QStringList values;
        auto *row = dash->findChild<StatCardsRow *>(u"dashStats"_s);
        for (auto *w : row ? shown(u"statValue"_s, row) : QList<QWidget *>())
            values.append(w->accessibleName());
        return values;
    }

    // A tile's title line (its name holds the detail line too).
    static QString titleOf(const QWidget *tile)
    {
        const auto *title = tile->findChild<ElidedLabel *>(u"tileTitle"_s);
        return title ? title->text() : QString();
    }

    // Titles in the order of the child objects, which the tests take as the order of the list. A
    // missing card gives an empty list just like a card without tiles; a test that must tell them
    // apart looks at the card itself.
    QStringList tiles(const QString &card, const QString &kind) const
    {
        QStringList titles;
        if (QWidget *c = one(card)) {
            for (QWidget *t : shown(kind, c))
                titles.append(titleOf(t));
        }
        return titles;
    }

    QStringList taskTiles() const { return tiles(u"dashUpcomingInternal"_s, u"taskTile"_s); }
    QStringList actionTiles() const { return tiles(u"dashUpcomingCustomer"_s, u"actionTile"_s); }

    // The first visible tile of that kind with this title, or null. Tests that use it give their
    // items distinct titles.
    QWidget *tileNamed(const QString &kind, const QString &title) const
    {
        for (QWidget *t : shown(kind)) {
            if (titleOf(t) == title)
                return t;
        }
        return nullptr;
    }


    // Opens a tile's sheet and waits for it.
    [[nodiscard]] bool openSheet(const QString &kind, const QString &title)
    {
        // A closed or completed item has no tile, so this returns false for it; its sheet is
        // opened from the calendar chip instead.
        QWidget *t = tileNamed(kind, title);
        if (!t)
            return false;
        QTest::mouseClick(t, Qt::LeftButton);
        return QTest::qWaitFor([this] { return route() && route()->isVisible(); });
    }

    // The status keys on offer, in button order. The sheet must be open, since route() is used
    // without a check.
    QStringList sheetButtons() const
    {
        QStringList keys;
        for (QPushButton *b : route()->findChildren<QPushButton *>()) {
            if (b->objectName().startsWith(u"sheetStatus-"))
                keys.append(b->objectName().mid(12));
        }
        return keys;
    }

    // The value column of the open sheet from top to bottom. For a task that is status, due date
    // and assignee; for an action it is contact, channel and time.
    QStringList sheetValues() const
    {
        QStringList values;
        for (QLabel *l : route()->findChildren<QLabel *>(u"sheetValue"_s))
            values.append(l->text());
        return values;
    }

    // Waits for the sheet to close before returning. It closes whether the server accepts the
    // status or refuses it, so the outcome has to be read from the dashboard afterwards.
    void pressStatus(const QString &key)
    {
        auto *button = route()->findChild<QPushButton *>(u"sheetStatus-"_s + key);
        QVERIFY2(button, qPrintable(key));
        button->click();
        QTRY_VERIFY(!route());
    }

    // Look the event up again after a step that may change the calendar, as
    // openingAnActionMarksItRead() does, and don't keep the pointer across it.
    const CalEvent *calendarEvent(const QString &title) const
    {
        const auto *calendar = dash->findChild<ScheduleCalendar *>();
        if (!calendar)
            return nullptr;
        for (const CalEvent &e : calendar->events()) {
            if (e.title == title)
                return &e;
        }
        return nullptr;
    }

    // How many events the calendar holds; -1 while there is no calendar.
    qsizetype calendarSize() const
    {
        const auto *calendar = dash->findChild<ScheduleCalendar *>();
        // The -1 keeps a wait for an empty calendar from succeeding when there is no calendar at
        // all.
        return calendar ? calendar->events().size() : -1;
    }

private Q_SLOTS:
    // The expected texts, such as "In progress" and "Mar 4, 2025 17:00", are the English ones.
    void initTestCase() { useEnglishLight(this); }

    // Qt Test runs this before each data row too, so scripted replies and recorded requests never
    // carry over from one row to the next.
    void init() { startClient(); }

    void cleanup()
    {
        // The dashboard goes first, while the state and the server it works with still exist. The
        // events it leaves behind are run next, and only then are those two taken down.
        window.reset();
        test::drainEvents();
        state.reset();
        server.reset();
    }

    void callsFollowPermissions_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("tasks");
        QTest::addColumn<bool>("actions");
        // Holds an unrelated permission and not an empty list, so it shows that having some
        // permission isn't enough to trigger a call.
        QTest::newRow("neither") << u"manager"_s << QStringList{u"contacts.view"_s} << false << false;
        QTest::newRow("tasks only") << u"manager"_s << QStringList{u"tasks.view"_s} << true << false;
        QTest::newRow("customer tasks only") << u"manager"_s << QStringList{u"customer_tasks.view"_s} << false << true;
        QTest::newRow("both") << u"manager"_s << kBoth << true << true;
        // This role needs no permissions listed: both calls go out although the list is empty.
        QTest::newRow("the author") << u"author"_s << QStringList{} << true << true;
    }

    void callsFollowPermissions()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(bool, tasks);
        QFETCH(bool, actions);
        // Both lists are scripted in every row, even where no call is expected. An unwanted call
        // would then be answered normally and show up in the recorded paths and the counters.
        server->onJson(GET, kTasks, list({task(1, u"Order fabric"_s, u"pending"_s, at(1, 10))}));
        server->onJson(GET, kActions, list({action(2, u"Call Narek"_s, u"pending"_s, at(2, 11))}));
        QVERIFY(signIn(permissions, role));
        QVERIFY(open());

        // Only the two list paths are collected, because signing in and starting up may send
        // requests of their own.
        QStringList paths;
        for (const auto &r : server->requests()) {
            if (r.path == kTasks || r.path == kActions)
                paths.append(r.method + u' ' + r.path);
        }
        QStringList expected;
        if (tasks)
            expected.append(GET + u' ' + kTasks);
        if (actions)
            expected.append(GET + u' ' + kActions);
        QCOMPARE(paths, expected);   // one after the other, tasks first
        if (tasks)
            QCOMPARE(server->requestsTo(GET, kTasks).front().queryValue(u"limit"_s), u"200"_s);
        if (actions) {
            QCOMPARE(server->requestsTo(GET, kActions).front().queryValue(u"type"_s), u"scheduled_action"_s);
        }

        // The items are due tomorrow and the day after, so overdue and today stay 0. With both
        // permissions the row reads 1, 1, 0, 0.
        QCOMPARE(counters(), (QStringList{tasks ? u"1"_s : u"0"_s, actions ? u"1"_s : u"0"_s, u"0"_s, u"0"_s}));
        const bool planner = tasks || actions;
        // The calendar object exists in every row and is merely hidden without permissions, so it
        // is found by type first and its visibility is checked separately.
        QVERIFY(dash->findChild<ScheduleCalendar *>());
        QCOMPARE(bool(dash->findChild<ScheduleCalendar *>()->isVisibleTo(window.get())), planner);
        // One of the two permissions is enough to show the internal card. With customer tasks only
        // it is there without tiles and holds the "upcomingNone" note, as the last check confirms.
        QCOMPARE(bool(one(u"dashUpcomingInternal"_s)), planner);
        if (!planner)
            return;
        // The calendar may receive its events later than the counters are filled, so its size is
        // waited for.
        QTRY_COMPARE(calendarSize(), qsizetype(tasks) + qsizetype(actions));
        QCOMPARE(taskTiles(), tasks ? QStringList{u"Order fabric"_s} : QStringList{});
        QCOMPARE(actionTiles(), actions ? QStringList{u"Call Narek"_s} : QStringList{});
        QCOMPARE(shown(u"upcomingNone"_s, one(u"dashUpcomingInternal"_s)).size(), tasks ? 0 : 1);
    }

    // One item each: the four counters (internal, customer, overdue, today)
    // and whether it is listed as upcoming, and shown as late.
    void countersAndLists_data()
    {
        QTest::addColumn<bool>("isTask");
        // The item travels through the data table as JSON text, which the test parses back with
        // test::j().
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("late");
        const auto t = [](const QString &status, const QString &due) {
            return QByteArray::fromStdString(task(1, u"T"_s, status, due).dump());
        };
        const auto a = [](const QString &status, const QString &when) {
            return QByteArray::fromStdString(action(1, u"A"_s, status, when).dump());
        };
        // Due 4 March 15:00, a day before now: it adds one to internal and one to overdue, and is
        // listed as late.
        QTest::newRow("open task due yesterday") << true << t(u"pending"_s, at(-1, 15))
                                                 << QStringList{u"1"_s, u"0"_s, u"1"_s, u"0"_s} << true << true;
        // The overdue counter goes by the day, the late mark on a task by the time. 00:30 has
        // passed at 09:00, so the tile is marked late, yet the task counts under today and not
        // under overdue.
        QTest::newRow("in progress at 00:30 today, seen at 09:00")
            << true << t(u"in_progress"_s, at(0, 0, 30)) << QStringList{u"1"_s, u"0"_s, u"0"_s, u"1"_s} << true << true;
        // A date without a time behaves as if due at 00:00: past by 09:00, so marked late, but
        // still counted under today.
        QTest::newRow("task due as a bare date today") << true << t(u"pending"_s, kToday.toString(Qt::ISODate))
                                                       << QStringList{u"1"_s, u"0"_s, u"0"_s, u"1"_s} << true << true;
        // A cancelled task drops out of the internal counter but still counts under today. A
        // completed one due today, three rows down, counts nowhere.
        QTest::newRow("cancelled task due today") << true << t(u"cancelled"_s, at(0, 12))
                                                  << QStringList{u"0"_s, u"0"_s, u"0"_s, u"1"_s} << false << false;
        QTest::newRow("cancelled task due yesterday") << true << t(u"cancelled"_s, at(-1, 12))
                                                      << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s} << false << false;
        QTest::newRow("rejected task due yesterday") << true << t(u"rejected"_s, at(-1, 12))
                                                     << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s} << false << false;
        QTest::newRow("completed task due today") << true << t(u"completed"_s, at(0, 12))
                                                  << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s} << false << false;
        QTest::newRow("task without a due date") << true << t(u"pending"_s, QString())
                                                 << QStringList{u"1"_s, u"0"_s, u"0"_s, u"0"_s} << false << false;
        // The week includes today, so its seventh day is 11 March: 23:59 that evening is still
        // listed, and 00:00 on 12 March, in the next row, is not.
        QTest::newRow("task on the seventh day") << true << t(u"pending"_s, at(6, 23, 59))
                                                 << QStringList{u"1"_s, u"0"_s, u"0"_s, u"0"_s} << true << false;
        QTest::newRow("task beyond seven days") << true << t(u"pending"_s, at(7, 0))
                                                << QStringList{u"1"_s, u"0"_s, u"0"_s, u"0"_s} << false << false;
        // The counters treat actions differently from tasks: this completed action still adds to
        // customer and to overdue, though it isn't listed. The rejected action below also counts
        // under customer.
        QTest::newRow("completed action yesterday") << false << a(u"completed"_s, at(-1, 10))
                                                    << QStringList{u"0"_s, u"1"_s, u"1"_s, u"0"_s} << false << false;
        QTest::newRow("pending action yesterday 23:59") << false << a(u"pending"_s, at(-1, 23, 59))
                                                        << QStringList{u"0"_s, u"1"_s, u"1"_s, u"0"_s} << true << true;
        // For an action the late mark goes by the day: 08:00 has passed at 09:00, but the tile
        // isn't marked. A task at the same hour would be, as the 00:30 row shows.
        QTest::newRow("pending action earlier today") << false << a(u"pending"_s, at(0, 8))
                                                      << QStringList{u"0"_s, u"1"_s, u"0"_s, u"1"_s} << true << false;
        QTest::newRow("rejected action tomorrow") << false << a(u"rejected"_s, at(1, 8))
                                                  << QStringList{u"0"_s, u"1"_s, u"0"_s, u"0"_s} << false << false;
        QTest::newRow("action without a time") << false << a(u"pending"_s, QString())
                                               << QStringList{u"0"_s, u"1"_s, u"0"_s, u"0"_s} << false << false;
    }

    void countersAndLists()
    {
        QFETCH(bool, isTask);
        QFETCH(QByteArray, item);
        QFETCH(QStringList, counts);
        QFETCH(bool, listed);
        QFETCH(bool, late);
        server->onJson(GET, isTask ? kTasks : kActions, list({test::j(item)}));
        // The other list is empty, so every counter value comes from the one item under test.
        server->onJson(GET, isTask ? kActions : kTasks, list({}));
        QVERIFY(signIn(kBoth));
        QVERIFY(open());
        QCOMPARE(counters(), counts);
        const QStringList listedTiles = isTask ? taskTiles() : actionTiles();
        QCOMPARE(listedTiles.size(), listed ? 1 : 0);
        if (listed) {
            QWidget *t = tileNamed(isTask ? u"taskTile"_s : u"actionTile"_s, isTask ? u"T"_s : u"A"_s);
            QVERIFY(t);
            QWidget *detail = nullptr;
            QVERIFY(detail = t->findChild<QWidget *>(u"tileDetail"_s));
            const QString detailStyle = detail->styleSheet();
            // Late is recognised by the red in the detail line's style sheet. name(HexArgb) writes
            // it in lower case with the alpha first, "#ffef4444", and the style must contain that
            // exact text.
            QCOMPARE(detailStyle.contains(QColor(0xFFEF4444).name(QColor::HexArgb)), late);
        }
        // The calendar takes any item that has a date, including completed, cancelled and far-off
        // ones that the upcoming list leaves out. Only a null date keeps an item off it.
        const bool dated = !test::j(item)[isTask ? "due_date" : "scheduled_at"].is_null();
        QTRY_COMPARE(calendarSize(), qsizetype(dated ? 1 : 0));
    }

    // Late items first, then those due within the week, in date order whatever the
    // server's order; ten at most.
    void upcomingOrderAndLimit_data()
    {
        QTest::addColumn<QList<int>>("dueDays");   // server order
        QTest::addColumn<QList<int>>("shown");     // indexes into it
        // Sorted by day, -3, -1, 0 and 2 sit at indexes 3, 1, 2 and 0. The item for today is at
        // 10:00, an hour from now, so it isn't late yet and comes after the late ones.
        QTest::newRow("late before soon") << QList<int>{2, -1, 0, -3} << QList<int>{3, 1, 2, 0};
        // Day -12 is at index 12 and day -3 at index 3. The oldest ten fill the list, so days -2
        // and -1 are cut, and so is tomorrow's item at index 0.
        QTest::newRow("twelve late, one soon")
            << QList<int>{1, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12}
            << QList<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3};
        // Days 1, 3 and 5 are at indexes 1, 2 and 0. Day 8 lies beyond the week and is left out.
        QTest::newRow("week ahead out of order") << QList<int>{5, 1, 3, 8} << QList<int>{1, 2, 0};
    }

    void upcomingOrderAndLimit()
    {
        QFETCH(QList<int>, dueDays);
        // This local hides the member shown() for the rest of the function, so the tiles are read
        // through taskTiles() and actionTiles().
        QFETCH(QList<int>, shown);
        QList<Json> tasks;
        QList<Json> actions;
        for (int i = 0; i < dueDays.size(); ++i) {
            // The title carries the item's index in the server's order, which lets the expected
            // titles be built straight from the indexes in `shown`. The actions use in_progress,
            // so that status is covered as well as pending.
            tasks.append(task(i + 1, u"task %1"_s.arg(i), u"pending"_s, at(dueDays.at(i), 10)));
            actions.append(action(i + 1, u"action %1"_s.arg(i), u"in_progress"_s, at(dueDays.at(i), 10)));
        }
        server->onJson(GET, kTasks, list(tasks));
        server->onJson(GET, kActions, list(actions));
        QVERIFY(signIn(kBoth));
        QVERIFY(open());
        QStringList expectedTasks;
        QStringList expectedActions;
        for (int i : shown) {
            expectedTasks.append(u"task %1"_s.arg(i));
            expectedActions.append(u"action %1"_s.arg(i));
        }
        QCOMPARE(taskTiles(), expectedTasks);
        QCOMPARE(actionTiles(), expectedActions);
    }

    void taskSheetChangesStatusAndReloads()
    {
        Json t = task(5, u"Deliver the oak table"_s, u"in_progress"_s, at(-1, 17), u"urgent"_s);
        t["description"] = "Second floor, no lift";
        t["assigned_first_name"] = "Aram";
        t["assigned_last_name"] = "Petrosyan";
        server->onJson(GET, kTasks, list({t}));
        server->onJson(GET, kActions, list({}));
        server->onJson(PUT, u"/api/v1/tasks/5"_s, ok());
        QVERIFY(signIn(kBoth));
        QVERIFY(open());
        QVERIFY(openSheet(u"taskTile"_s, u"Deliver the oak table"_s));

        QLabel *title = nullptr;
        PriorityChip *priority = nullptr;
        QLabel *text = nullptr;
        // Only the title is waited for. Once it is there the sheet has been built, and the other
        // parts are expected without a wait.
        QTRY_VERIFY(title = inRoute<QLabel>(u"sheetTitle"_s));
        QVERIFY(priority = inRoute<PriorityChip>(QString()));
        QVERIFY(text = inRoute<QLabel>(u"sheetText"_s));
        QCOMPARE(title->text(), u"Deliver the oak table"_s);
        QCOMPARE(priority->text(), u"Urgent"_s);
        QCOMPARE(sheetValues(), (QStringList{u"In progress"_s, u"Mar 4, 2025 17:00"_s, u"Aram Petrosyan"_s}));
        // Index 1 is the due date, 4 March 17:00, which is past and so must be drawn in the same
        // red as a late tile.
        QVERIFY(route()->findChildren<QLabel *>(u"sheetValue"_s).at(1)->styleSheet().contains(
            QColor(0xFFEF4444).name(QColor::HexArgb)));   // overdue
        QCOMPARE(text->text(), u"Second floor, no lift"_s);
        // A task already in progress isn't offered that status again. A pending one, in the next
        // test, is offered all four.
        QCOMPARE(sheetButtons(), (QStringList{u"completed"_s, u"cancelled"_s, u"rejected"_s}));

        // Drops the requests of the first load, so the GET awaited below can only be the reload.
        server->clearRequests();
        pressStatus(u"completed"_s);
        QTRY_COMPARE(server->requestsTo(GET, kTasks).size(), 1);   // the whole page loads again
        const auto puts = server->requestsTo(PUT, u"/api/v1/tasks/5"_s);
        QCOMPARE(puts.size(), 1);
        // Compares the whole body: the status is the only field sent, so the change can't
        // overwrite the title or the due date.
        QCOMPARE(*puts.front().json, test::j(R"({"status":"completed"})"));
        // Lets the reload finish, so cleanup() doesn't take the dashboard down in the middle of
        // it.
        QTRY_VERIFY(!dash->isLoading());
    }

    void failedTaskStatusShowsTheErrorAndKeepsTheTask()
    {
        server->onJson(GET, kTasks, list({task(5, u"Deliver the oak table"_s, u"pending"_s, at(1, 17))}));
        server->onJson(GET, kActions, list({}));
        server->onJson(PUT, u"/api/v1/tasks/5"_s, test::failure("This task is locked"), 409);
        QVERIFY(signIn(kBoth));
        QVERIFY(open());
        QVERIFY(openSheet(u"taskTile"_s, u"Deliver the oak table"_s));
        QCOMPARE(sheetButtons(), (QStringList{u"in_progress"_s, u"completed"_s, u"cancelled"_s, u"rejected"_s}));
        // The first load has already asked for the task list. Both counts checked below must start
        // from zero to prove that a refusal causes no reload.
        forgetRequests();
        pressStatus(u"cancelled"_s);
        QTRY_VERIFY(SnackBar::current(dash));
        QCOMPARE(SnackBar::current(dash)->message(), u"This task is locked"_s);
        QCOMPARE(asked(GET, kTasks), 0);
        QCOMPARE(server->requestsTo(GET, kTasks).size(), 0);
        // The refused status must not have been written into the dashboard's own copy either.
        QCOMPARE(dash->tasks().front()->status, u"pending"_s);
        QCOMPARE(taskTiles(), QStringList{u"Deliver the oak table"_s});
    }

    void closedTaskSheetOffersNoStatus()
    {
        // Due tomorrow but completed, so it has no tile in the upcoming list. The calendar still
        // holds it, and its chip is the way to the sheet.
        server->onJson(GET, kTasks, list({task(6, u"Measure the kitchen"_s, u"completed"_s, at(1, 9))}));
        server->onJson(GET, kActions, list({}));
        QVERIFY(signIn(kBoth));
        QVERIFY(open());
        const CalEvent *e = calendarEvent(u"Measure the kitchen"_s);
        QVERIFY(e && e->done && !e->overdue);
        QWidget *chip = nullptr;
        for (QWidget *c : shown(u"calEventChip"_s)) {
            if (c->accessibleName() == u"Measure the kitchen")
                chip = c;
        }
        QVERIFY(chip);
        QTest::mouseClick(chip, Qt::LeftButton);
        QTRY_VERIFY(route() && route()->isVisible());
        QVERIFY(route()->findChild<QWidget *>(u"taskSheet"_s));
        QVERIFY(sheetButtons().isEmpty());
    }

    // Opening an unread action clears its dot at once, whatever the server says.
    void openingAnActionMarksItRead_data()
    {
        QTest::addColumn<bool>("readFails");
        QTest::newRow("read call succeeds") << false;
        QTest::newRow("read call fails") << true;
    }

    void openingAnActionMarksItRead()
    {
        QFETCH(bool, readFails);
        server->onJson(GET, kTasks, list({}));
        // Action 8 is unread, action 9 already read. The first must send one read call, the second
        // none.
        server->onJson(GET, kActions, list({action(8, u"Call Narek"_s, u"pending"_s, at(0, 15)),
                                            action(9, u"Send the invoice"_s, u"pending"_s, at(1, 12), true)}));
        const QString readPath = u"/api/v1/customer-interactions/communications/8/read"_s;
        if (readFails)
            server->onJson(PUT, readPath, test::failure("Server error"), 500);
        else
            server->onJson(PUT, readPath, ok());
        QVERIFY(signIn(kBoth));
        QVERIFY(open());
        QCOMPARE(shown(u"unreadDot"_s, tileNamed(u"actionTile"_s, u"Call Narek"_s)).size(), 1);
        QTRY_VERIFY(calendarEvent(u"Call Narek"_s));
        QVERIFY(calendarEvent(u"Call Narek"_s)->unread);

        QVERIFY(openSheet(u"actionTile"_s, u"Call Narek"_s));
        // Checked without a wait: the dot has to be gone by the time the sheet is visible, so
        // clearing it can't depend on the server's answer.
        QVERIFY(shown(u"unreadDot"_s).isEmpty());
        QVERIFY(calendarEvent(u"Call Narek"_s));
        QVERIFY(!calendarEvent(u"Call Narek"_s)->unread);
        QTRY_COMPARE(server->requestsTo(PUT, readPath).size(), 1);
        // The read call carries no body; the id in the path says it all.
        QVERIFY(server->requestsTo(PUT, readPath).front().body.isEmpty());
        QCOMPARE(sheetValues(), (QStringList{u"Narek Avagyan"_s, u"WhatsApp"_s, u"Mar 5, 2025 15:00"_s}));
        QLabel *text = nullptr;
        QTRY_VERIFY(text = inRoute<QLabel>(u"sheetText"_s));
        QCOMPARE(text->text(), u"Ask about the sofa delivery"_s);
        route()->reject();
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitFor(PUT, readPath, 1));   // its answer, whatever it was, changes nothing
        test::drainEvents();   // what the reply left for the next turns has run
        QVERIFY(shown(u"unreadDot"_s).isEmpty());
        // Also holds in the row where the call fails with 500: the action stays read, and no
        // message is shown.
        QVERIFY(dash->actions().front()->isRead);
        QVERIFY(!SnackBar::current(dash));

        // An action already read sends nothing.
        QVERIFY(openSheet(u"actionTile"_s, u"Send the invoice"_s));
        route()->reject();
        QTRY_VERIFY(!route());
        // Both the client's side and the server's are checked, so a call that was sent but hasn't
        // arrived yet would be noticed too.
        QCOMPARE(asked(PUT, u"/api/v1/customer-interactions/communications/9/read"_s), 0);
        QCOMPARE(server->requestsTo(PUT, u"/api/v1/customer-interactions/communications/9/read"_s).size(), 0);
    }

    void actionStatusChangesInPlace_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }

    void actionStatusChangesInPlace()
    {
        QFETCH(bool, fails);
        server->onJson(GET, kTasks, list({}));
        // Already read, so opening its sheet sends no read call and the status change is the only
        // write.
        server->onJson(GET, kActions, list({action(8, u"Call Narek"_s, u"in_progress"_s, at(0, 15), true)}));
        const QString statusPath = u"/api/v1/customer-interactions/communications/8/status"_s;
        if (fails)
            server->onJson(PUT, statusPath, test::failure("Not allowed"), 403);
        else
            server->onJson(PUT, statusPath, ok());
        QVERIFY(signIn(kBoth));
        QVERIFY(open());
        QVERIFY(openSheet(u"actionTile"_s, u"Call Narek"_s));
        QCOMPARE(sheetButtons(), (QStringList{u"completed"_s, u"cancelled"_s, u"rejected"_s}));
        forgetRequests();
        pressStatus(u"completed"_s);
        QTRY_COMPARE(server->requestsTo(PUT, statusPath).size(), 1);
        QCOMPARE(*server->requestsTo(PUT, statusPath).front().json, test::j(R"({"status":"completed"})"));
        // Each branch waits for the visible effect of its own outcome. The common checks after the
        // reply then make sure that nothing later undoes it.
        if (fails) {
            QTRY_VERIFY(SnackBar::current(dash));
            QCOMPARE(SnackBar::current(dash)->message(), u"Not allowed"_s);
        } else {
            QTRY_COMPARE(dash->actions().front()->status, u"completed"_s);
        }
        QVERIFY(taken->waitFor(PUT, statusPath, 1));
        test::drainEvents();   // what the reply left for the next turns has run
        QCOMPARE(dash->actions().front()->status, fails ? u"in_progress"_s : u"completed"_s);
        // A completed action leaves the upcoming list but stays in the calendar, where it is
        // marked as done. A refused change leaves both as they were.
        QCOMPARE(actionTiles(), fails ? QStringList{u"Call Narek"_s} : QStringList{});
        QVERIFY(calendarEvent(u"Call Narek"_s));
        QCOMPARE(calendarEvent(u"Call Narek"_s)->done, !fails);
        QCOMPARE(asked(GET, kActions), 0);
        QCOMPARE(server->requestsTo(GET, kActions).size(), 0);   // no reload
        if (!fails) {   // a done action offers no status buttons
            // The tile is gone, so the sheet is opened from the calendar; with a single event the
            // first chip is the right one. value(0) gives null on an empty list, which the next
            // check reports.
            QWidget *chip = shown(u"calEventChip"_s).value(0);
            QVERIFY(chip);
            QTest::mouseClick(chip, Qt::LeftButton);
            QTRY_VERIFY(route() && route()->isVisible());
            QVERIFY(sheetButtons().isEmpty());
        }
    }

    void failedLoadLeavesItsPartEmpty()
    {
        // The task list is asked for first and fails. The action list must still be requested and
        // shown, and the user gets no error message for the lost part.
        server->onJson(GET, kTasks, test::failure("Boom"), 500);
        server->onJson(GET, kActions, list({action(8, u"Call Narek"_s, u"pending"_s, at(1, 15))}));
        QVERIFY(signIn(kBoth));
        QVERIFY(open());
        QCOMPARE(counters(), (QStringList{u"0"_s, u"1"_s, u"0"_s, u"0"_s}));
        QCOMPARE(actionTiles(), QStringList{u"Call Narek"_s});
        QVERIFY(!SnackBar::current(dash));
    }

    // Loads that overlap: the one started last sets the lists, even when an
    // older one answers after it.
    void newestLoadWins()
    {
        // Replies are used in the order they are scripted: "old" answers the load in open(), while
        // "stale" and "new" are held until released. With only tasks.view, each load is a single
        // GET.
        server->on(GET, kTasks, test::ScriptedReply::json(list({task(1, u"old"_s, u"pending"_s, at(1, 9))})));
        server->on(GET, kTasks, test::ScriptedReply::json(list({task(1, u"stale"_s, u"pending"_s, at(1, 9))})).held());
        server->on(GET, kTasks, test::ScriptedReply::json(list({task(1, u"new"_s, u"pending"_s, at(1, 9))})).held());
        QVERIFY(signIn({u"tasks.view"_s}));
        QVERIFY(open());
        auto slow = dash->load();
        // Makes sure the older load's request has reached the server before the newer load starts;
        // otherwise which load gets "stale" would be left to chance.
        QVERIFY(server->waitForHeld(1));
        auto later = dash->load();
        // The first load's reply lands after the second was asked for: it is dropped.
        // Read while the second load's reply is held.
        QVERIFY(server->release(GET, kTasks));
        // Two replies have now come in, the one from open() and "stale". Waiting for the second
        // makes the next check mean that "stale" was dropped and not that it is still on its way.
        QVERIFY(taken->waitFor(GET, kTasks, 2));
        // What is still held at this point is the "new" reply.
        QVERIFY(server->waitForHeld(1));
        test::drainEvents();
        QCOMPARE(dash->tasks().front()->title, u"old"_s);
        QVERIFY(server->release(GET, kTasks));
        auto fast = test::await(std::move(later));
        QVERIFY(fast.ok());
        QCOMPARE(dash->tasks().front()->title, u"new"_s);
        // The overtaken load still finishes, and reports success although its result was
        // discarded. Finishing must not bring its old data back.
        QVERIFY(test::await(std::move(slow)).ok());
        QCOMPARE(dash->tasks().front()->title, u"new"_s);
        QVERIFY(!dash->isLoading());
        // The tiles are rebuilt a turn after the data, so the list is read only once the pending
        // events have run.
        test::drainEvents();
        QCOMPARE(taskTiles(), QStringList{u"new"_s});
    }

    void refreshReloadsThenRefreshesTheBootstrap()
    {
        server->onJson(GET, kTasks, list({}));
        server->onJson(GET, kActions, list({}));
        QVERIFY(signIn(kBoth));
        QVERIFY(open());
        // Removes the requests of sign-in and the first load, so the order compared below holds
        // only what the refresh button caused.
        server->clearRequests();
        QTest::mouseClick(dash->findChild<QToolButton *>(u"dashRefresh"_s), Qt::LeftButton);
        // The bootstrap request is the last of the three, so once it has arrived both list
        // requests are already in the log.
        QTRY_COMPARE(server->requestsTo(GET, kBootstrap).size(), 1);
        QStringList order;
        for (const auto &r : server->requests()) {
            if (r.path == kTasks || r.path == kActions || r.path == kBootstrap)
                order.append(r.path);
        }
        QCOMPARE(order, (QStringList{kTasks, kActions, kBootstrap}));
    }

    // The two upcoming cards stand side by side from 860 px of room.
    void upcomingCardsFollowTheWidth_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("sideBySide");
        // One pixel below and exactly at the limit, so an off-by-one in the comparison would show.
        QTest::newRow("859") << 859 << false;
        QTest::newRow("860") << 860 << true;
    }

    void upcomingCardsFollowTheWidth()
    {
        QFETCH(int, room);
        QFETCH(bool, sideBySide);
        server->onJson(GET, kTasks, list({}));
        server->onJson(GET, kActions, list({}));
        QVERIFY(signIn(kBoth));
        // The 60 px are only a first estimate of what surrounds the columns. The loop below
        // corrects it by the measured difference: columns 20 px too narrow make the window 20 px
        // wider.
        QVERIFY(open(room + 60));
        QWidget *columns = one(u"dashUpcoming"_s);
        QVERIFY(columns);
        // Repeats because a resize can change the surroundings as well, and stops after five
        // rounds. If the width still isn't reached, the comparison after the loop fails.
        for (int i = 0; i < 5 && columns->width() != room; ++i) {
            window->resize(window->width() + room - columns->width(), window->height());
            test::drainEvents();   // the layout follows the new width
        }
        QCOMPARE(columns->width(), room);
        QVERIFY(one(u"dashUpcomingInternal"_s) && one(u"dashUpcomingCustomer"_s));
        // geometry() is relative to the parent widget, so comparing the two rectangles only works
        // while both cards have the same parent.
        const QRect a = one(u"dashUpcomingInternal"_s)->geometry();
        const QRect b = one(u"dashUpcomingCustomer"_s)->geometry();
        if (sideBySide) {
            QCOMPARE(a.top(), b.top());
            // QRect::right() is the last column inside the card, left + width - 1, so cards that
            // touch pass and cards that overlap don't.
            QVERIFY(b.left() > a.right());
            // One pixel of difference is allowed, since an odd number of pixels can't be split
            // evenly.
            QVERIFY(qAbs(a.width() - b.width()) <= 1);
        } else {
            QVERIFY(b.top() > a.bottom());
            QCOMPARE(a.width(), room);
        }
    }

    void priorityColours_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("label");
        QTest::newRow("urgent") << u"urgent"_s << QColor(0xFFF44336) << u"Urgent"_s;
        QTest::newRow("high") << u"high"_s << QColor(0xFFFF9800) << u"High"_s;
        QTest::newRow("medium") << u"medium"_s << QColor(0xFF2196F3) << u"Medium"_s;
        QTest::newRow("low") << u"low"_s << QColor(0xFF9E9E9E) << u"Low"_s;
        // An unknown priority takes the colour of medium, and its label is the key itself with a
        // capital first letter.
        QTest::newRow("unknown") << u"someday"_s << QColor(0xFF2196F3) << u"Someday"_s;
    }

    // Needs neither sign-in nor an open dashboard: the chip gets its colour and label from the
    // priority key alone.
    void priorityColours()
    {
        QFETCH(QString, priority);
        QFETCH(QColor, color);
        QFETCH(QString, label);
        const PriorityChip chip(priority);
        QCOMPARE(PriorityChip::colorOf(priority), color);
        QCOMPARE(chip.text(), label);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the .moc include must stay below it. Without
// that include the class has no meta-object, and Qt Test finds its slots through the meta-object.
KELO_TEST_MAIN(TestDashboard)
#include "test_dashboard.moc"
