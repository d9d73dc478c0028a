// The customer tasks page: its load, the day buckets, counters and calendar,
// the filters, table and tiles, and the complete, read, edit and delete actions.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/customers/customer_tasks.h"
#include "screens/customers/scheduled_action_form.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "widgets/action_icon_btn.h"
#include "widgets/pill.h"
#include "widgets/stat_cards.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString DEL = u"DELETE"_s;
// Path of the list request; the requests on a single action append to it, so action 3 is deleted
// at this path plus /3 and completed at this path plus /3/status.
const QString kActions = u"/api/v1/customer-interactions/communications"_s;
const QStringList kAll = {u"customer_tasks.view"_s, u"customer_tasks.create"_s, u"customer_tasks.edit"_s,
                          u"customer_tasks.delete"_s};

// "Now" on every page of these tests: Wednesday 5 March 2025, 09:00 local time.
const QDate kToday(2025, 3, 5);
// Given to the page through setClock and straight to bucketOf. The expected buckets and counts
// hold only for this moment, so moving it or kToday must keep at() and this value on the same day.
const QDateTime kNow(kToday, QTime(9, 0));

// A moment counted in days from kToday, not from kNow: at(-1, 16) is 4 March 16:00 and at(-30, 11)
// is 3 February 11:00. at(0, 8) is already past at 09:00 but still belongs to today.
QDateTime at(int days, int hh, int mm = 0, int ss = 0) { return QDateTime(kToday.addDays(days), QTime(hh, mm, ss)); }
// Local time without a zone or offset, so at(-1, 16) goes out as 2025-03-04T16:00:00.
QString wire(const QDateTime &t) { return t.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s); }

// One action as the server sends it. Without a date scheduled_at is present but null, and is_read
// is the number 1 or 0 rather than a JSON boolean.
Json action(int id, const QString &title, const QString &status, std::optional<QDateTime> when,
            const QString &channel = u"phone"_s, bool read = true)
{
    Json a = Json::object();
    a["id"] = id;
    a["channel"] = channel;
    a["message_title"] = title;
    a["message_content"] = "Ask about the sofa";
    a["status"] = status;
    a["scheduled_at"] = when ? Json(wire(*when)) : Json();
    a["is_read"] = read ? 1 : 0;
    a["contact_first_name"] = "Narek";
    a["contact_last_name"] = "Avagyan";
    return a;
}

Json list(const QList<Json> &items) { return test::envelope(test::arrayOf(items)); }

// One of each bucket, a done one from yesterday, a far one and an undated one.
Json mixed()
{
    // The tests lean on both the ids and the order. Ids go into the request paths, and positions
    // index the calendar events, so "Today visit" is id 3 but event 2. Only "Late call" is unread,
    // and the empty title of the last one shows as "Action". Adding or moving an entry changes the
    // expected counts: 6 in total, one each for today, overdue and upcoming, and 5 with a date.
    return list({action(1, u"Late call"_s, u"pending"_s, at(-1, 16), u"phone"_s, false),
                 action(2, u"Done yesterday"_s, u"completed"_s, at(-1, 11)),
                 action(3, u"Today visit"_s, u"pending"_s, at(0, 15), u"whatsapp"_s),
                 action(4, u"Next week"_s, u"pending"_s, at(3, 10), u"email"_s),
                 action(5, u"Far away"_s, u"in_progress"_s, at(9, 10)),
                 action(6, u""_s, u"pending"_s, std::nullopt, u"sms"_s)});
}

} // namespace

// Qt Test runs init and cleanup around every data row, so each row gets a fresh client. A test of
// the page signs in first, sets up the replies it needs, opens the page and only then acts on it.
// The page pointer is set anew by each test that shows the page and must not be used before that.
class TestCustomerTasks : public QObject, test::ScreenFixture
{
    Q_OBJECT
    CustomerTasksScreen *page = nullptr;

    // Fixes the role so that tests differ only in permissions. It hides the fixture's function of
    // the same name, which is why the call inside has to be qualified.
    [[nodiscard]] bool signIn(const QStringList &permissions) { return ScreenFixture::signIn(u"manager"_s, permissions); }

    // The stack's index tells the state of the page: 0 while loading, 1 after a failed load, 2
    // with the content.
    bool loading() const { return page->findChild<QStackedWidget *>(u"ctStack"_s)->currentIndex() == 0; }

    // The page `width` px wide, after its first load.
    [[nodiscard]] bool open(const Json &reply, int width = 1300)
    {
        // The reply has to be in place before the page exists, since the page sends its request
        // without being told to.
        server->onJson(GET, kActions, reply);
        if (!showWindow(QSize(width, 1600)))
            return false;
        // Without margins the page is as wide as the window, so `width` alone settles whether it
        // shows the table or the tiles.
        window->layout()->setContentsMargins(0, 0, 0, 0);
        page = new CustomerTasksScreen(window.get());
        // Set before the page is placed and its reply handled, so that buckets, counters and
        // badges are worked out against kNow and not the machine's clock.
        page->setClock([] { return kNow; });
        place(page);
        // Leaving the loading state is not enough: a failed load leaves it too, and the counters
        // may come later. Waiting for both lets callers read the counters straight away.
        const bool loaded = QTest::qWaitFor([this] { return !loading(); })
                            && QTest::qWaitFor([this] { return bool(page->findChild<StatCardsRow *>(u"ctStats"_s)); });
        test::drainEvents();   // the rows made with the reply are shown a turn later
        return loaded;
    }

    // The four numbers in card order: total, today, overdue, upcoming. They are read from the
    // accessible names. When there is not exactly one visible row of cards, or a card has no
    // value, a marker text comes back instead, so the comparison fails and shows the cause.
    QStringList counters() const
    {
        QStringList values;
        const QList<StatCardsRow *> rows = shown<StatCardsRow>(u"ctStats"_s);
        if (rows.size() != 1)
            return {u"<%1 rows>"_s.arg(rows.size())};
        for (QFrame *card : rows.front()->cards())
        {
            const QWidget *value = card->findChild<QWidget *>(u"statValue"_s);
            values.append(value ? value->accessibleName() : u"<no value>"_s);
        }
        return values;
    }

    // Finds the children of that name which are visible within the window, in `in` or else in the
    // whole page. A null QString matches children of any name, which listed() and rowOf() use to
    // gather rows and tiles in one pass.
    template <typename W = QWidget>
    QList<W *> shown(const QString &name, QWidget *in = nullptr) const
    {
        QList<W *> result;
        for (W *w : (in ? in : page)->findChildren<W *>(name)) {
            if (w->isVisibleTo(window.get()))
                result.append(w);
        }
        return result;
    }

    // The title line of a table row or tile (its name holds the contact too).
    static QString titleOf(const QWidget *row)
    {
        // The title's name is built from that of its row, so this finds ctRowTitle in a ctRow and
        // ctTileTitle in a ctTile.
        const auto *title = row->findChild<ElidedLabel *>(row->objectName() + u"Title"_s);
        return title ? title->text() : QString();
    }

    // The titles of the table rows or tiles on screen, in order.
    QStringList listed() const
    {
        QStringList titles;
        for (QWidget *w : shown(QString())) {
            if (w->objectName() == u"ctRow" || w->objectName() == u"ctTile")
                titles.append(titleOf(w));
        }
        return titles;
    }

    // The calendar's events; none while there is no calendar.
    QList<CalEvent> calendarEvents() const
    {
        const auto *calendar = page->findChild<ScheduleCalendar *>();
        return calendar ? calendar->events() : QList<CalEvent>{};
    }

    // The first visible row or tile with that title, or null. It searches afresh on each call;
    // after an action that rebuilds the rows, ask again instead of keeping the pointer.
    QWidget *rowOf(const QString &title) const
    {
        for (QWidget *w : shown(QString())) {
            if ((w->objectName() == u"ctRow" || w->objectName() == u"ctTile") && titleOf(w) == title)
                return w;
        }
        return nullptr;
    }


    // Clicks the control of that name on the row titled `title`; false when there is none.
    [[nodiscard]] bool clickOnRow(const QString &title, const QString &control) const
    {
        QWidget *row = rowOf(title);
        auto *button = row ? row->findChild<ActionIconBtn *>(control) : nullptr;
        if (!button)
            return false;
        button->click();
        return true;
    }

    // Clicks once, then waits until the open route holds the detail sheet. A missing row or button
    // gives false at once, without the wait.
    [[nodiscard]] bool openDetail(const QString &title)
    {
        return clickOnRow(title, u"ctRowView"_s)
               && QTest::qWaitFor([this] { return route() && route()->findChild<QWidget *>(u"ctDetail"_s); });
    }

    void chooseChannel(const QString &value)
    {
        auto *button = page->findChild<QToolButton *>(u"ctChannelFilter"_s);
        QVERIFY(button && button->menu());
        // Menu entries are matched by their data, not by their translated text; the entry for
        // every channel carries an empty value.
        for (QAction *a : button->menu()->actions()) {
            if (a->data().toString() == value)
                a->trigger();
        }
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init() { startClient(); }

    void cleanup() { endClient(); }

    void buckets_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("bucket");
        using customer_tasks::Bucket;
        // Buckets go by calendar day, not by the hour. At 09:00 today's midnight is nine hours
        // past and still counts as today, while one second earlier is overdue.
        QTest::newRow("today's midnight") << at(0, 0) << u"pending"_s << int(Bucket::today);
        QTest::newRow("a second before it") << at(-1, 23, 59, 59) << u"pending"_s << int(Bucket::overdue);
        QTest::newRow("late today") << at(0, 23, 59, 59) << u"pending"_s << int(Bucket::today);
        // Status matters only for past days: a completed action of today stays in today's bucket,
        // while one of yesterday falls out of all of them.
        QTest::newRow("done today") << at(0, 8) << u"completed"_s << int(Bucket::today);
        QTest::newRow("tomorrow's midnight") << at(1, 0) << u"pending"_s << int(Bucket::upcoming);
        // Upcoming covers the six days after today, 6 to 11 March. The next row, 12 March at
        // midnight, is the first moment beyond it.
        QTest::newRow("end of the sixth day") << at(6, 23, 59) << u"pending"_s << int(Bucket::upcoming);
        QTest::newRow("the seventh day") << at(7, 0) << u"pending"_s << int(Bucket::none);
        QTest::newRow("completed yesterday") << at(-1, 11) << u"completed"_s << int(Bucket::none);
        QTest::newRow("cancelled last month") << at(-30, 11) << u"cancelled"_s << int(Bucket::none);
        QTest::newRow("rejected yesterday") << at(-1, 11) << u"rejected"_s << int(Bucket::none);
        // An action in progress is still open, so a past date makes it overdue just like a pending
        // one; completed, cancelled and rejected ones are not.
        QTest::newRow("in progress yesterday") << at(-1, 11) << u"in_progress"_s << int(Bucket::overdue);
        QTest::newRow("no date") << QDateTime() << u"pending"_s << int(Bucket::none);
    }

    void buckets()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, status);
        QFETCH(int, bucket);
        ScheduledAction a;
        a.status = status;
        // An invalid QDateTime in the data stands for an action without a date, so the field is
        // left unset instead of holding an invalid value.
        if (when.isValid())
            a.scheduledAt = when;
        QCOMPARE(int(customer_tasks::bucketOf(a, kNow)), bucket);
        // The overdue bucket agrees with the model's own test.
        QCOMPARE(bucket == int(customer_tasks::Bucket::overdue), a.isOverdue(kNow));
    }

    void loadCountersAndCalendar()
    {
        QVERIFY(signIn(kAll));
        QVERIFY(open(mixed()));
        // The page loads once, and the query restricts the shared communications path to scheduled
        // actions.
        const QList<test::RecordedRequest> gets = server->requestsTo(GET, kActions);
        QCOMPARE(gets.size(), 1);
        QCOMPARE(gets.front().rawQuery, u"type=scheduled_action"_s);
        QCOMPARE(counters(), (QStringList{u"6"_s, u"1"_s, u"1"_s, u"1"_s}));   // total, today, overdue, upcoming

        // The calendar can appear later than the counters, so its events are waited for. The size
        // check also guards the at() calls below, which need a filled list.
        QTRY_COMPARE(calendarEvents().size(), 5);   // the undated one has none
        const QList<CalEvent> events = calendarEvents();
        QCOMPARE(events.at(0).title, u"Late call"_s);
        QVERIFY(events.at(0).overdue && events.at(0).unread && !events.at(0).done);
        QVERIFY(events.at(1).done && !events.at(1).overdue);
        QVERIFY(events.at(2).isCustomer);
        QCOMPARE(events.at(2).icon, schedule_calendar::channelIcon(u"whatsapp"_s));
        QCOMPARE(listed(), (QStringList{u"Late call"_s, u"Done yesterday"_s, u"Today visit"_s, u"Next week"_s,
                                        u"Far away"_s, u"Action"_s}));
    }

    void replyWithoutData()
    {
        QVERIFY(signIn(kAll));
        // A success reply with no data counts as an empty list, not as a failed load: zeros in the
        // counters and the empty text in place of rows.
        QVERIFY(open(test::j(R"({"success": true})")));
        QCOMPARE(counters(), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        QTRY_COMPARE(shown<QLabel>(u"ctNone"_s).size(), 1);
        QCOMPARE(shown<QLabel>(u"ctNone"_s).front()->text(), u"No customer actions"_s);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("channels");   // chosen in turn; "" is every channel
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("today") << u"today"_s << QStringList{} << QStringList{u"Today visit"_s};
        QTest::newRow("overdue leaves the done one out") << u"overdue"_s << QStringList{} << QStringList{u"Late call"_s};
        QTest::newRow("upcoming") << u"upcoming"_s << QStringList{} << QStringList{u"Next week"_s};
        // Late call, Done yesterday and Far away use the default channel of action(), which is
        // phone. The date chip and the channel narrow the list together, as the "both" row shows.
        QTest::newRow("a channel") << u"all"_s << QStringList{u"phone"_s}
                                   << QStringList{u"Late call"_s, u"Done yesterday"_s, u"Far away"_s};
        QTest::newRow("both") << u"overdue"_s << QStringList{u"phone"_s} << QStringList{u"Late call"_s};
        QTest::newRow("nothing matches") << u"today"_s << QStringList{u"sms"_s} << QStringList{};
        QTest::newRow("channel back to all") << u"all"_s << QStringList{u"sms"_s, QString()}
                                             << QStringList{u"Late call"_s, u"Done yesterday"_s, u"Today visit"_s,
                                                            u"Next week"_s, u"Far away"_s, u"Action"_s};
    }

    void filters()
    {
        QFETCH(QString, date);
        QFETCH(QStringList, channels);
        QFETCH(QStringList, expected);
        QVERIFY(signIn(kAll));
        QVERIFY(open(mixed()));
        // Forgets the request of the first load, so that the empty check further down sees only
        // what filtering sends.
        server->clearRequests();
        for (const QString &channel : channels)
            chooseChannel(channel);
        page->findChild<Chip *>(u"ctDate_"_s + date)->click();
        QVERIFY(idle());   // filtered on the client: the rows are rebuilt and shown, nothing is asked
        QCOMPARE(listed(), expected);
        QCOMPARE(shown<QLabel>(u"ctNone"_s).size(), expected.isEmpty() ? 1 : 0);
        // Counters and calendar keep counting everything; nothing is fetched.
        QCOMPARE(counters().front(), u"6"_s);
        QCOMPARE(calendarEvents().size(), 5);
        QVERIFY(server->requests().isEmpty());
        // The button shows the label of the channel chosen last, and the plain word again once
        // every channel is chosen.
        const QString last = channels.isEmpty() ? QString() : channels.last();
        QCOMPARE(page->findChild<QToolButton *>(u"ctChannelFilter"_s)->text(),
                 last.isEmpty() ? u"Channel"_s : schedule_calendar::channelLabel(last));
    }

    void tableOrTiles_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("table");
        QTest::newRow("wide: table") << 1300 << true;
        QTest::newRow("narrow: tiles") << 700 << false;
    }

    void tableOrTiles()
    {
        QFETCH(int, width);
        QFETCH(bool, table);
        QVERIFY(signIn(kAll));
        QVERIFY(open(mixed(), width));
        QCOMPARE(shown(u"ctTable"_s).size(), table ? 1 : 0);
        QCOMPARE(shown(u"ctTiles"_s).size(), table ? 0 : 1);
        // Crosses the layout's breakpoint on the living page, to check that the layout follows a
        // resize and is not settled once at opening.
        window->resize(table ? 700 : 1300, 1600);
        QTRY_COMPARE(shown(u"ctTable"_s).size(), table ? 0 : 1);
    }

    void tableCells()
    {
        QVERIFY(signIn(kAll));
        QVERIFY(open(mixed()));
        // Checked first because the row of "Action" is used below without a null check, and
        // because a missing row would let the check that a cell is not red pass for nothing.
        for (const QString &title : {u"Late call"_s, u"Done yesterday"_s, u"Today visit"_s, u"Next week"_s, u"Action"_s})
            QVERIFY2(rowOf(title), qPrintable(title));
        const auto scheduled = [this](const QString &title) {
            const QWidget *row = rowOf(title);
            const QWidget *cell = row ? row->findChild<QWidget *>(u"ctRowScheduled"_s) : nullptr;
            return cell ? cell->styleSheet() : u"<no cell>"_s;
        };
        const auto badge = [this](const QString &title) {
            const QWidget *row = rowOf(title);
            const QWidget *cell = row ? row->findChild<QWidget *>(u"dateBadge"_s) : nullptr;
            return cell ? cell->accessibleName() : u"<no badge>"_s;
        };
        // Red marks only the open action of the past. The completed one is also from yesterday but
        // keeps another colour.
        QVERIFY(scheduled(u"Late call"_s).contains(palette::red.name(QColor::HexArgb)));
        QVERIFY(!scheduled(u"Done yesterday"_s).contains(palette::red.name(QColor::HexArgb)));
        QCOMPARE(badge(u"Late call"_s), u"Overdue"_s);
        QCOMPARE(badge(u"Today visit"_s), u"Today"_s);
        QCOMPARE(badge(u"Next week"_s), u"Upcoming"_s);
        // The badge is not the bucket: bucketOf gives none for an undated action and the upcoming
        // counter leaves it out, yet its badge reads Upcoming.
        QCOMPARE(badge(u"Action"_s), u"Upcoming"_s);   // undated
        ElidedLabel *undated = nullptr;
        QVERIFY(undated = rowOf(u"Action"_s)->findChild<ElidedLabel *>(u"ctRowScheduled"_s));
        QCOMPARE(undated->text(), u"—"_s);
        for (const QString &name : {u"ctRowView"_s, u"ctRowEdit"_s, u"ctRowDelete"_s})
            QVERIFY2(rowOf(u"Late call"_s)->findChild<ActionIconBtn *>(name), qPrintable(name));
    }

    void permissionsOnRowsAndTiles_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("editDelete");
        QTest::addColumn<bool>("doneTileMenu");
        QTest::newRow("all rights, table") << kAll << 1300 << true << true << true;
        QTest::newRow("view only, table") << QStringList{u"customer_tasks.view"_s} << 1300 << false << false << false;
        QTest::newRow("view only, tiles") << QStringList{u"customer_tasks.view"_s} << 700 << false << false << false;
        QTest::newRow("all rights, tiles") << kAll << 700 << true << true << true;
    }

    void permissionsOnRowsAndTiles()
    {
        QFETCH(QStringList, permissions);
        QFETCH(int, width);
        QFETCH(bool, add);
        QFETCH(bool, editDelete);
        QFETCH(bool, doneTileMenu);
        QVERIFY(signIn(permissions));
        QVERIFY(open(mixed(), width));
        QCOMPARE(page->findChild<QPushButton *>(u"ctAdd"_s)->isVisibleTo(window.get()), add);
        // Separates the two widths in the data, 1300 for the table and 700 for the tiles; it is
        // not the page's own breakpoint.
        if (width > 1000) {
            QWidget *row = rowOf(u"Done yesterday"_s);
            QVERIFY(row);
            QVERIFY(row->findChild<ActionIconBtn *>(u"ctRowView"_s));   // always there
            QCOMPARE(bool(row->findChild<ActionIconBtn *>(u"ctRowEdit"_s)), editDelete);
            QCOMPARE(bool(row->findChild<ActionIconBtn *>(u"ctRowDelete"_s)), editDelete);
            return;
        }
        for (const QString &title : {u"Late call"_s, u"Done yesterday"_s, u"Today visit"_s})
            QVERIFY2(rowOf(title), qPrintable(title));
        // A completed action has nothing left to complete, so with view rights alone its menu
        // would have no entries and the tile has no menu button.
        QCOMPARE(bool(rowOf(u"Done yesterday"_s)->findChild<QToolButton *>(u"ctTileMenu"_s)), doneTileMenu);
        // An open action's menu offers completing it whatever the rights.
        auto *menu = rowOf(u"Late call"_s)->findChild<QToolButton *>(u"ctTileMenu"_s);
        QVERIFY(menu);
        QStringList entries;
        for (QAction *a : menu->menu()->actions())
            entries.append(a->text());
        QCOMPARE(entries, editDelete ? (QStringList{u"Mark as completed"_s, u"Edit"_s, u"Delete"_s})
                                     : QStringList{u"Mark as completed"_s});
        QWidget *lateSubtitle = nullptr;
        QWidget *doneSubtitle = nullptr;
        QVERIFY(lateSubtitle = rowOf(u"Late call"_s)->findChild<QWidget *>(u"ctTileSubtitle"_s));
        QVERIFY(doneSubtitle = rowOf(u"Done yesterday"_s)->findChild<QWidget *>(u"ctTileSubtitle"_s));
        QVERIFY(lateSubtitle->styleSheet().contains(palette::red.name(QColor::HexArgb)));
        QVERIFY(!doneSubtitle->styleSheet().contains(palette::red.name(QColor::HexArgb)));
        // The dot follows is_read: of these two only "Late call" was sent as unread.
        QCOMPARE(shown(u"unreadDot"_s, rowOf(u"Late call"_s)).size(), 1);
        QCOMPARE(shown(u"unreadDot"_s, rowOf(u"Today visit"_s)).size(), 0);
    }

    void detailMarksReadOnce()
    {
        QVERIFY(signIn(kAll));
        server->onJson(PUT, kActions + u"/1/read"_s, test::envelope(Json()));
        QVERIFY(open(mixed()));
        QVERIFY(openDetail(u"Late call"_s));
        route()->reject();
        QTRY_VERIFY(!route());
        // The first opening of an unread action sends one request, and the calendar's event then
        // loses its unread mark. The second opening must leave the count at one.
        QTRY_COMPARE(server->requestsTo(PUT, kActions + u"/1/read"_s).size(), 1);
        QTRY_COMPARE(calendarEvents().size(), 5);
        QVERIFY(!calendarEvents().at(0).unread);
        QVERIFY(openDetail(u"Late call"_s));
        route()->reject();
        QTRY_VERIFY(!route());
        QCOMPARE(asked(PUT, kActions + u"/1/read"_s), 1);
        QCOMPARE(server->requestsTo(PUT, kActions + u"/1/read"_s).size(), 1);
        // Already read: opening sends nothing.
        QVERIFY(openDetail(u"Today visit"_s));
        route()->reject();
        QCOMPARE(asked(PUT, kActions + u"/3/read"_s), 0);
        QVERIFY(server->requestsTo(PUT, kActions + u"/3/read"_s).isEmpty());
    }

    void refusedMarkReadReverts()
    {
        QVERIFY(signIn(kAll));
        server->onJson(PUT, kActions + u"/1/read"_s, test::failure("Action is locked"), 409);
        QVERIFY(open(mixed()));
        QVERIFY(openDetail(u"Late call"_s));
        // The message appears once the refusal has been handled, so waiting for it first keeps the
        // unread check from looking at the state before the reply.
        QTRY_COMPARE(snack(), u"Action is locked"_s);
        QTRY_COMPARE(calendarEvents().size(), 5);
        QVERIFY(calendarEvents().at(0).unread);
    }

    void completeFromTheSheet_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("done") << true;
        QTest::newRow("refused") << false;
    }

    void completeFromTheSheet()
    {
        QFETCH(bool, accepted);
        QVERIFY(signIn(kAll));
        server->onJson(PUT, kActions + u"/3/status"_s,
                       accepted ? test::envelope(Json()) : test::failure("Not allowed"), accepted ? 200 : 403);
        QVERIFY(open(mixed()));
        QVERIFY(openDetail(u"Today visit"_s));
        QVERIFY(route()->findChild<QPushButton *>(u"ctDetailEdit"_s));
        QPushButton *complete = nullptr;
        QTRY_VERIFY(complete = route()->findChild<QPushButton *>(u"ctDetailComplete"_s));
        complete->click();
        QTRY_COMPARE(server->requestsTo(PUT, kActions + u"/3/status"_s).size(), 1);
        // The exact body is compared, so an additional field in the request would fail the test.
        QCOMPARE(server->requestsTo(PUT, kActions + u"/3/status"_s).front().json->dump(), std::string(R"({"status":"completed"})"));
        QVERIFY(taken->waitFor(PUT, kActions + u"/3/status"_s, 1));
        test::drainEvents();   // what the reply left for the next turns has run
        if (!accepted)
            QTRY_COMPARE(snack(), u"Not allowed"_s);
        QTRY_COMPARE(calendarEvents().size(), 5);
        // Event 2 is "Today visit", as the events keep the order of the reply. It becomes done
        // only when the server accepts; a refusal leaves it open.
        QCOMPARE(calendarEvents().at(2).done, accepted);
        QCOMPARE(listed().size(), 6);   // the row stays
        // The page updates its own copy after the reply; the single GET is the one from opening.
        QCOMPARE(asked(GET, kActions), 1);
        QCOMPARE(server->requestsTo(GET, kActions).size(), 1);

        // A done action's sheet offers no completing.
        if (accepted) {
            QVERIFY(openDetail(u"Today visit"_s));
            QVERIFY(!route()->findChild<QPushButton *>(u"ctDetailComplete"_s));
        }
    }

    void deleteAfterConfirming_data() { test::confirmAnswerRows(); }

    void deleteAfterConfirming()
    {
        QFETCH(bool, confirm);
        QVERIFY(signIn(kAll));
        server->onJson(DEL, kActions + u"/3"_s, test::envelope(Json()));
        QVERIFY(open(mixed()));
        QVERIFY(clickOnRow(u"Today visit"_s, u"ctRowDelete"_s));
        QPushButton *answer = nullptr;
        // The dialog is looked for in the window, not in the page.
        QTRY_VERIFY(answer = window->findChild<QPushButton *>(confirm ? u"appDialogConfirm"_s : u"appDialogCancel"_s));
        QLabel *message = nullptr;
        QLabel *title = nullptr;
        QTRY_VERIFY(message = window->findChild<QLabel *>(u"appDialogMessage"_s));
        QTRY_VERIFY(title = window->findChild<QLabel *>(u"appDialogTitle"_s));
        QCOMPARE(message->text(), u"Today visit"_s);
        QCOMPARE(title->text(), u"Delete action"_s);
        answer->click();
        if (confirm) {
            QTRY_COMPARE(listed().size(), 5);
            // Only today's counter and the total drop, because "Today visit" was the one action of
            // that day. The calendar goes from 5 events to 4.
            QCOMPARE(counters(), (QStringList{u"5"_s, u"0"_s, u"1"_s, u"1"_s}));
            QTRY_COMPARE(calendarEvents().size(), 4);
        } else {
            QCOMPARE(asked(DEL, kActions + u"/3"_s), 0);
            QCOMPARE(listed().size(), 6);
        }
        QCOMPARE(server->requestsTo(DEL, kActions + u"/3"_s).size(), confirm ? 1 : 0);
        QCOMPARE(asked(GET, kActions), 1);
        QCOMPARE(server->requestsTo(GET, kActions).size(), 1);   // no reload
    }

    // Unlike completing and deleting, a saved form fetches the list again, so a second GET is
    // expected.
    void savedFormReloads()
    {
        QVERIFY(signIn(kAll));
        server->onJson(PUT, kActions + u"/4"_s, test::envelope(Json()));
        QVERIFY(open(mixed()));
        QVERIFY(clickOnRow(u"Next week"_s, u"ctRowEdit"_s));
        ScheduledActionFormSheet *form = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (form = window->findChild<ScheduledActionFormSheet *>()) != nullptr; }));
        QLineEdit *title = nullptr;
        QPushButton *save = nullptr;
        QTRY_VERIFY(title = form->findChild<QLineEdit *>(u"actionTitle"_s));
        QTRY_VERIFY(save = form->findChild<QPushButton *>(u"actionSave"_s));
        // Waits until the form is filled with the action before saving it unchanged.
        QTRY_COMPARE(title->text(), u"Next week"_s);
        save->click();
        QTRY_COMPARE(server->requestsTo(GET, kActions).size(), 2);

        // A form closed without saving reloads nothing.
        page->findChild<QPushButton *>(u"ctAdd"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return (form = window->findChild<ScheduledActionFormSheet *>()) != nullptr; }));
        ModalRoute::of(form)->reject();
        QTRY_VERIFY(!window->findChild<ScheduledActionFormSheet *>());
        QCOMPARE(asked(GET, kActions), 2);
        QCOMPARE(server->requestsTo(GET, kActions).size(), 2);
    }

    void failedLoadAndRetry()
    {
        QVERIFY(signIn(kAll));
        server->onJson(GET, kActions, test::failure("Server is busy"), 503);
        QVERIFY(showWindow(QSize(1300, 1600)));
        // Built here and not by open(), which also waits for the counters. No clock is set, so the
        // page runs on the real date, and the end of the test compares only the total, the one
        // counter that no date affects.
        page = place(new CustomerTasksScreen(window.get()));
        QTRY_COMPARE(page->findChild<QStackedWidget *>(u"ctStack"_s)->currentIndex(), 1);
        QCOMPARE(page->findChild<QLabel *>(u"ctErrorText"_s)->text(), u"Server is busy"_s);
        // Replaces the failing reply before the click, so that the retry is answered with the
        // list.
        server->onJson(GET, kActions, mixed());
        page->findChild<QPushButton *>(u"ctRetry"_s)->click();
        QTRY_COMPARE(page->findChild<QStackedWidget *>(u"ctStack"_s)->currentIndex(), 2);
        QCOMPARE(counters().front(), u"6"_s);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included here, after
// the full definition; without it the meta-object code would be missing at link time.
KELO_TEST_MAIN(TestCustomerTasks)
#include "test_customer_tasks.moc"
