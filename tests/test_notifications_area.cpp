// The notifications area without a window: both lists asked for together,
// what one or two failed loads leave, the counts, the latest load winning,
// and the marks: shown at once, put back on a refusal unless a reload
// replaced the rows, each followed by the desktop poll where the page had it.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "notification_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/notifications/notifications_area.h"
#include "i18n/i18n.h"
#include "services/desktop_events.h"
#include "utils/json_metatype.h"

#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

Q_DECLARE_METATYPE(test::ScriptedReply)
Q_DECLARE_METATYPE(NotificationRow::Key)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using namespace test::notifications;
using Key = NotificationRow::Key;

// The rows in order, as "sched-9" or "system-5", with "*" after an unread one.
QStringList shownRows(const NotificationsArea &area)
{
    QStringList rows;
    for (const NotificationRow &row : area.rows())
        rows.append((row.isSystem() ? u"system-"_s : u"sched-"_s) + QString::number(row.id) + (row.isRead ? u""_s : u"*"_s));
    return rows;
}

// A change under way: its refusal text (or nothing) once it has ended.
class Change
{
public:
    explicit Change(QCoro::Task<std::optional<QString>> task) : ended_(std::make_shared<Ended>()) { run(std::move(task), ended_); }
    [[nodiscard]] bool waitForDone() const { return QTest::qWaitFor([this] { return ended_->has_value(); }); }
    std::optional<QString> value() const { return ended_->value_or(u"(not ended)"_s); }

private:
    using Ended = std::optional<std::optional<QString>>;
    static QCoro::Task<> run(QCoro::Task<std::optional<QString>> task, std::shared_ptr<Ended> ended)
    {
        *ended = co_await std::move(task);
    }
    std::shared_ptr<Ended> ended_;
};

bool pageLoad(const test::RecordedRequest &r) { return r.path == kNotifications && r.queryValue(u"limit"_s) == u"100"; }

} // namespace

class TestNotificationsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<NotificationsArea> area_;

    // A started area whose first load is in.
    void start()
    {
        area_ = std::make_unique<NotificationsArea>();
        area_->reload();
        QTRY_VERIFY(!area_->isLoading());
        QVERIFY(taken->waitForIdle());
    }

    int loads() const
    {
        const auto &all = server->requests();
        return int(std::count_if(all.begin(), all.end(), pageLoad));
    }

    void twoRows()
    {
        script(*server, test::arrayOf({scheduledRow(9, "Call Anna", today(12), false, "in_progress")}),
               test::arrayOf({systemRow(5, "New order", today(11), false)}));
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(signIn(u"admin"_s));
    }

    void cleanup()
    {
        area_.reset();
        endClient();
    }

    void loadsNothingUntilStarted()
    {
        twoRows();
        area_ = std::make_unique<NotificationsArea>();
        QVERIFY(area_->isLoading());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requestsTo(GET, kNotifications).size(), 0);
        QCOMPARE(server->requestsTo(GET, kActions).size(), 0);
    }

    void loadsBothListsAtOnce()
    {
        server->on(GET, kActions, test::ScriptedReply::json(test::envelope(test::arrayOf({
            scheduledRow(9, "Call Anna", today(23, 30), false), scheduledRow(8, "Send the offer", today(23, 0), false),
            test::j("7")}))).held());
        server->on(GET, kNotifications, test::ScriptedReply::json(test::envelope(test::arrayOf({
            systemRow(5, "New order", today(0, 1), false), systemRow(4, "Payment received", today(0, 2), true)}))).held());
        area_ = std::make_unique<NotificationsArea>();
        area_->reload();
        // Each reply waits for its release: both were asked for before either came back.
        QVERIFY(server->waitForHeld(2));
        QVERIFY(area_->isLoading());
        QCOMPARE(server->requestsTo(GET, kActions).first().queryValue(u"type"_s), u"scheduled_action"_s);
        QCOMPARE(server->requestsTo(GET, kNotifications).first().queryValue(u"limit"_s), u"100"_s);

        server->releaseAll();
        QTRY_VERIFY(!area_->isLoading());
        // Scheduled actions first, then notifications, each in server order; only objects are rows.
        QCOMPARE(shownRows(*area_), QStringList({u"sched-9*"_s, u"sched-8*"_s, u"system-5*"_s, u"system-4"_s}));
        const NotificationRow *action = area_->find(Key{false, 9});
        QVERIFY(action);
        QCOMPARE(action->message, u"Call about the delivery"_s);   // the content stands in for a missing body
        QCOMPARE(action->contactName, u"Anna"_s);
        QCOMPARE(action->status, std::optional<QString>(u"pending"_s));
        QCOMPARE(action->channel, u"phone"_s);
        QCOMPARE(area_->find(Key{true, 5})->channel, u"system"_s);
        QVERIFY(!area_->find(Key{true, 9}));
    }

    void oneOrBothLoadsFail_data() { addFirstLoadFailures(u"*"_s); }
    void oneOrBothLoadsFail()
    {
        const FirstLoadFailure loadCase = scriptFirstLoadCase(*server);
        start();
        QCOMPARE(area_->error(), loadCase.bothFail ? std::optional<QString>(i18n::tr(u"common.loadFailed"_s)) : std::nullopt);
        QCOMPARE(shownRows(*area_), loadCase.rows);

        // A reload clears the failure and takes both lists.
        area_->reload();
        QTRY_VERIFY(!area_->isLoading());
        QVERIFY(!area_->error());
        QCOMPARE(shownRows(*area_), QStringList({u"sched-9*"_s, u"system-5*"_s}));
    }

    void countsUnreadAndTheBadge()
    {
        script(*server,
               test::arrayOf({scheduledRow(10, "Due tomorrow night", daysFromToday(1, 23), false),
                              scheduledRow(11, "Due in two days", daysFromToday(2, 0), false),
                              scheduledRow(12, "Last week", daysFromToday(-6), true, "completed"),
                              scheduledRow(13, "Yesterday", daysFromToday(-1), false)}),
               test::arrayOf({systemRow(1, "No time", std::nullopt, false), systemRow(2, "Earlier today", today(0, 0), true),
                              systemRow(3, "Yesterday", daysFromToday(-1), false)}));
        start();
        // Unread: 1, 3, 10, 11, 13; the badge takes every unread notification and
        // the follow-ups due today or tomorrow (not 11, after; not 13, before).
        QCOMPARE(area_->unreadCount(), 5);
        QCOMPARE(area_->badgeCount(), 3);
        QVERIFY(area_->find(Key{false, 12})->isDone());
        QVERIFY(!area_->find(Key{false, 10})->isDone());
    }

    // A load asked for while one runs follows it; of several, only the newest
    // runs, and the reply of one superseded meanwhile is never shown.
    void theLatestLoadWins()
    {
        server->onJson(GET, kActions, test::envelope(Json::array()));
        int asked = 0;
        server->respond(GET, kNotifications, [&asked](const test::RecordedRequest &) {
            ++asked;
            const test::ScriptedReply reply =
                test::ScriptedReply::json(test::envelope(test::arrayOf({systemRow(asked, "New order", today(11), false)})));
            return asked == 2 ? reply.held() : reply;
        });
        start();
        QCOMPARE(shownRows(*area_), QStringList{u"system-1*"_s});
        // What the views were shown, at every change.
        QList<QStringList> shown;
        connect(area_.get(), &NotificationsArea::changed, this, [this, &shown] { shown.append(shownRows(*area_)); });
        area_->reload();
        QVERIFY(server->waitForHeld(1));
        area_->reload();
        area_->reload();
        QVERIFY(server->release(GET, kNotifications));
        QTRY_COMPARE(shownRows(*area_), QStringList{u"system-3*"_s});
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requestsTo(GET, kNotifications).size(), 3);
        for (const QStringList &rows : std::as_const(shown))
            QVERIFY2(!rows.contains(u"system-2*"_s), qPrintable(rows.join(u',')));
        QVERIFY(!area_->isLoading());
    }

    void marksRead_data()
    {
        QTest::addColumn<Key>("key");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("unread notification") << Key{true, 5} << POST << kNotifications + u"/5/read"_s;
        QTest::newRow("unread scheduled action") << Key{false, 9} << PUT << kActions + u"/9/read"_s;
        QTest::newRow("read notification") << Key{true, 6} << QString() << QString();
        QTest::newRow("no such row") << Key{true, 9} << QString() << QString();
    }
    void marksRead()
    {
        QFETCH(Key, key);
        QFETCH(QString, method);
        QFETCH(QString, path);
        script(*server, test::arrayOf({scheduledRow(9, "Call Anna", today(12), false)}),
               test::arrayOf({systemRow(5, "New order", today(11), false), systemRow(6, "Seen", today(10), true)}));
        server->on(POST, kNotifications + u"/5/read"_s, ok().held());
        server->on(PUT, kActions + u"/9/read"_s, ok().held());
        start();
        server->clearRequests();
        QSignalSpy polls(&DesktopEvents::instance(), &DesktopEvents::refreshAsked);

        Change marked(area_->markRead(key));
        if (method.isEmpty()) {
            QVERIFY(taken->waitForIdle());   // a call sent would be answered by now
            QCOMPARE(server->requests().size(), 0);
            QCOMPARE(polls.count(), 0);
            return;
        }
        // Read at once, before the server answers.
        QVERIFY(area_->find(key)->isRead);
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(polls.count(), 0);
        QVERIFY(server->requestsTo(method, path).first().body.isEmpty());
        QVERIFY(server->releaseOldest());
        QVERIFY(marked.waitForDone());
        QCOMPARE(marked.value(), std::nullopt);
        // The desktop poll runs once, after the call, so the title bar's badge follows.
        QCOMPARE(polls.count(), 1);
        QVERIFY(area_->find(key)->isRead);
    }

    // A refused mark is put back, unless a load replaced the rows meanwhile:
    // they then show what the server holds.
    void refusedMarkRead_data()
    {
        QTest::addColumn<Key>("key");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("notification") << Key{true, 5} << false;
        QTest::newRow("scheduled action") << Key{false, 9} << false;
        QTest::newRow("notification, reloaded meanwhile") << Key{true, 5} << true;
    }
    void refusedMarkRead()
    {
        QFETCH(Key, key);
        QFETCH(bool, reloaded);
        twoRows();
        server->on(POST, kNotifications + u"/5/read"_s, failed("Could not save").held());
        server->on(PUT, kActions + u"/9/read"_s, failed("Could not save").held());
        start();
        QSignalSpy polls(&DesktopEvents::instance(), &DesktopEvents::refreshAsked);
        Change marked(area_->markRead(key));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(area_->find(key)->isRead);
        if (reloaded) {
            // The server's rows now say read.
            script(*server, Json::array(), test::arrayOf({systemRow(5, "New order", today(11), true)}));
            area_->reload();
            QTRY_VERIFY(!area_->isLoading());
        }
        QVERIFY(server->releaseOldest());
        QVERIFY(marked.waitForDone());
        QCOMPARE(marked.value(), std::optional<QString>(u"Could not save"_s));
        QCOMPARE(area_->find(key)->isRead, reloaded);
        QCOMPARE(polls.count(), 0);
    }

    void statusChange_data()
    {
        QTest::addColumn<test::ScriptedReply>("reply");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<QString>("after");
        QTest::newRow("saved") << ok() << std::optional<QString>() << u"completed"_s;
        QTest::newRow("refused") << failed("Not allowed") << std::optional<QString>(u"Not allowed"_s) << u"in_progress"_s;
    }
    void statusChange()
    {
        QFETCH(test::ScriptedReply, reply);
        QFETCH(std::optional<QString>, failure);
        QFETCH(QString, after);
        twoRows();
        server->on(PUT, kActions + u"/9/status"_s, reply.held());
        start();
        Change changed(area_->setStatus(Key{false, 9}, u"completed"_s));
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(area_->find(Key{false, 9})->status, std::optional<QString>(u"completed"_s));
        QCOMPARE(*server->requestsTo(PUT, kActions + u"/9/status"_s).first().json, test::j(R"({"status":"completed"})"));
        QVERIFY(server->releaseOldest());
        QVERIFY(changed.waitForDone());
        QCOMPARE(changed.value(), failure);
        QCOMPARE(area_->find(Key{false, 9})->status, std::optional<QString>(after));
    }

    void dismiss_data() { addChangeOutcomes("deleted"); }
    void dismiss()
    {
        QFETCH(bool, succeeds);
        twoRows();
        server->on(DELETE, kNotifications + u"/5"_s, (succeeds ? ok() : failed("Cannot delete")).held());
        start();
        server->clearRequests();
        Change removed(area_->dismiss(5));
        // Gone at once, before the server answers.
        QCOMPARE(shownRows(*area_), QStringList{u"sched-9*"_s});
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->releaseOldest());
        QVERIFY(removed.waitForDone());
        QCOMPARE(removed.value(), succeeds ? std::nullopt : std::optional<QString>(u"Cannot delete"_s));
        QVERIFY(taken->waitForIdle());   // the reply is in, and what it started
        // A refused delete loads again, which brings the row back.
        QCOMPARE(loads(), succeeds ? 0 : 1);
        QCOMPARE(shownRows(*area_), succeeds ? QStringList{u"sched-9*"_s} : QStringList({u"sched-9*"_s, u"system-5*"_s}));
    }

    void markAllRead_data() { addChangeOutcomes("saved"); }
    void markAllRead()
    {
        QFETCH(bool, succeeds);
        twoRows();
        server->on(POST, kNotifications + u"/read-all"_s, (succeeds ? ok() : failed("Try later")).held());
        start();
        server->clearRequests();
        QSignalSpy polls(&DesktopEvents::instance(), &DesktopEvents::refreshAsked);
        Change marked(area_->markAllRead());
        QVERIFY(server->waitForHeld(1));
        QVERIFY(area_->isMarkingAll());
        // A second press while the first runs sends nothing.
        Change again(area_->markAllRead());
        QVERIFY(again.waitForDone());
        QCOMPARE(again.value(), std::nullopt);

        // The rows load again once the server answered, and only then the desktop polls.
        server->on(GET, kNotifications, test::ScriptedReply::json(test::envelope(Json::array())).held());
        QVERIFY(server->releaseOldest());
        QVERIFY(marked.waitForDone());
        QCOMPARE(marked.value(), succeeds ? std::nullopt : std::optional<QString>(u"Try later"_s));
        QVERIFY(!area_->isMarkingAll());
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(polls.count(), 0);
        QVERIFY(server->releaseOldest());
        QTRY_COMPARE(polls.count(), 1);
        QCOMPARE(server->requestsTo(POST, kNotifications + u"/read-all"_s).size(), 1);
        QVERIFY(server->requestsTo(POST, kNotifications + u"/read-all"_s).first().body.isEmpty());
        QCOMPARE(server->requestsTo(PUT, kActions + u"/9/read"_s).size(), 0);
        QCOMPARE(loads(), 1);
    }
};

KELO_TEST_MAIN(TestNotificationsArea)
#include "test_notifications_area.moc"
