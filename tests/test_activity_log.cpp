// The activity log (its table, its timeline by calendar day, opening the
// record of an entry, the export) and the archive of deleted contacts with
// their restore, against the fake server.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "ui/file_dialogs.h"

#include "api/api_client.h"
#include "areas/customers/contacts_archive_area.h"
#include "i18n/i18n.h"
#include "models/activity_entry.h"
#include "models/archived_contact.h"
#include "models/readers.h"
#include "screens/customers/activity_log.h"
#include "screens/customers/contacts_archive_screen.h"
#include "screens/customers/customer_records_screen.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/modal_route.h"
#include "ui/segmented_control.h"
#include "widgets/filter_bar.h"
#include "widgets/responsive_table.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// The same constants script the answers and count the requests. Should a screen ask for another
// path, openLog and openArchive run out of time and warn, and the later counts fail.
const QString kLog = u"/api/v1/customer-interactions/activity-log"_s;
const QString kExport = u"/api/v1/customer-interactions/activity-log/export"_s;
const QString kArchive = u"/api/v1/contacts/archive"_s;

QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// The three numbers stay the same whatever rows holds, so a reply with five entries and one with
// none carry the same figures.
Json listReply(const Json &rows) { return test::pageReply(rows, 1, 1, 3); }

// The description contains the timestamp, so entries of different times can be told apart by their
// text.
Json entry(const QString &createdAt, const char *type = "order_created")
{
    Json e = Json::object();
    e["activity_type"] = type;
    e["activity_description"] = QString(u"At "_s + createdAt);
    // An empty time leaves created_at out of the object instead of sending an empty string; the
    // cases without a date rely on this.
    if (!createdAt.isEmpty())
        e["created_at"] = createdAt;
    return e;
}

QString isoDaysAgo(int days)
{
    // Noon local time is far from either midnight, so the entry falls on the wanted local day once
    // it is read back from UTC. At UTC+4, for example, noon is sent as 08:00Z of the same date.
    return QDateTime(QDate::currentDate().addDays(-days), QTime(12, 0)).toUTC().toString(Qt::ISODate);
}

// What the save dialog was asked and answers.
QString proposedName;
// An empty path is a cancelled dialog. init clears it, so a test that wants the file written has
// to set a path before it clicks export.
QString chosenPath;
int dialogsShown = 0;

// Returns at once and opens no window, so an export runs on without a nested event loop. What it
// was asked is kept in the variables above, because tests have no other view of the call.
QString fakeSaveDialog(QWidget *, const QString &, const QString &fileName, const QString &)
{
    ++dialogsShown;
    proposedName = fileName;
    return chosenPath;
}

} // namespace

// Tests of texts, colours, days, targets and file names call the functions directly on parsed
// JSON. The others set rows first, open a screen through openLog or openArchive, act on its
// widgets, and then compare what is shown with the requests the fake server recorded. One object
// runs all tests, so init has to reset what a test leaves behind.
class TestActivityLog : public QObject, test::ScreenFixture
{
    Q_OBJECT
    Json rows = Json::array();

    // Hides the fixture's signIn and adds a user list to the scripted data. A failing QVERIFY
    // leaves only this method: the test is marked as failed, but the caller still runs on.
    void signIn(const QStringList &permissions)
    {
        Json extra = Json::object();
        extra["users"] = test::j(R"([{"id": 7, "email": "ann@shop.am", "first_name": "Ann", "last_name": "Bee"}])");
        QVERIFY(ScreenFixture::signIn(u"manager"_s, permissions, extra));
    }

    // Scripts the answer and shows the window before the screen is handed to place, so the first
    // request of the screen already finds its route.
    template <typename Screen>
    Screen *show(Screen *screen, const QString &path, int width = 1300)
    {
        // The handler reads rows when a request arrives, not when it is registered. A test must
        // therefore fill rows before it opens the screen, and a later reload gets whatever rows
        // holds by then.
        server->respond(GET, path, [this](const test::RecordedRequest &) {
            return test::ScriptedReply::json(listReply(rows));
        });
        if (!showWindow(QSize(width, 860)))
            qWarning("the window was not shown");
        return place(screen);
    }

    // Signs in without any permission, so the log tests also show that reading and exporting work
    // without one. The helper returns a value, which QVERIFY cannot do, so a failed load gives a
    // warning and the checks of the caller fail after it.
    CustomerRecordsScreen *openLog()
    {
        signIn({});
        auto *screen = show(new CustomerRecordsScreen(RecordKind::activityLog), kLog);
        // Both conditions are needed: the request is recorded before its reply has been taken in,
        // and a screen that has not asked yet may not be loading either. Exactly one request is
        // expected, so a second load on opening would make the wait run out.
        if (!QTest::qWaitFor([&] { return server->requestsTo(GET, kLog).size() == 1 && !screen->isLoading(); }))
            qWarning("the activity log did not load");
        return screen;
    }

    // The width decides the layout under test: at 1300 the tests read the table, at 600 they look
    // for tiles.
    ContactsArchiveScreen *openArchive(const QStringList &permissions, int width = 1300)
    {
        signIn(permissions);
        auto *screen = show(new ContactsArchiveScreen, kArchive, width);
        if (!QTest::qWaitFor([&] { return server->requestsTo(GET, kArchive).size() == 1 && !screen->area()->list().isLoading(); }))
            qWarning("the archive did not load");
        return screen;
    }


    // Reads the texts from the model of the middle part, so the result does not depend on
    // scrolling or on elided cells.
    static QStringList shownRow(ResponsiveTable *table, int row)
    {
        return test::rowTexts(table->middlePart()->model(), row);
    }

private Q_SLOTS:
    // Qt Test calls this once before the first test, while init and cleanup surround every test
    // and every data row.
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    // The namespace variables and rows outlive a test. Without the reset a dialog counted in one
    // export test would break the comparison with 0 or 1 in the next.
    void init()
    {
        startClient();
        rows = Json::array();
        proposedName.clear();
        chosenPath.clear();
        dialogsShown = 0;
        file_dialogs::setSaveDialog(fakeSaveDialog);
    }

    // Runs after a failed test as well, so the fake dialog never stays installed beyond the test
    // that used it.
    void cleanup()
    {
        endClient();
        file_dialogs::setSaveDialog({});
    }

    // ---- entry texts ---------------------------------------------------------------

    void entryReading_data()
    {
        // In the first row the double underscore of order__status_renamed becomes one space and
        // the first letter a capital, the leading "order" gives the category orders, and the text
        // comes from description because activity_description is absent.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("shownText");
        // A type with a label shows it; one without shows its words.
        QTest::newRow("words of the type") << QByteArray(R"({"activity_type": "order__status_renamed", "description": "x"})")
                                           << u"Order status renamed"_s << u"orders"_s << u"x"_s;
        // The type begins with "delivery", yet the category sent with the entry is the one
        // returned.
        QTest::newRow("own category wins") << QByteArray(R"({"activity_type": "delivery_done", "category": "status_changes",
                                                            "activity_description": "Done"})")
                                           << u"Delivery done"_s << u"status_changes"_s << u"Done"_s;
        // Without either description the label doubles as the text. No category belongs to a type
        // starting with "payment", so it falls to other.
        QTest::newRow("no texts: the label") << QByteArray(R"({"activity_type": "payment_refunded"})")
                                             << text("actl.type.payment_refunded") << u"other"_s << text("actl.type.payment_refunded");
        // A null description counts as missing, and an empty type has no words to show, so label
        // and text both end at the dash.
        QTest::newRow("empty type") << QByteArray(R"({"activity_type": "", "activity_description": null})") << u"—"_s
                                    << u"other"_s << u"—"_s;
        QTest::newRow("transaction prefix") << QByteArray(R"({"activity_type": "transaction_created"})")
                                            << text("actl.type.transaction_created") << u"transactions"_s << text("actl.type.transaction_created");
    }

    // One parsed entry goes through all three functions, so the expected values cover the reading
    // of the JSON together with the choice of texts.
    void entryReading()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, label);
        QFETCH(QString, category);
        QFETCH(QString, shownText);
        const ActivityEntry e = ActivityEntry::fromJson(test::j(entry));
        QCOMPARE(activity_log::typeLabel(e), label);
        QCOMPARE(activity_log::category(e), category);
        QCOMPARE(activity_log::entryText(e), shownText);
    }

    void categoryColours_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("requests") << u"requests"_s << T::accent;
        QTest::newRow("orders") << u"orders"_s << palette::green;
        QTest::newRow("deliveries") << u"deliveries"_s << palette::amber;
        // fromRgb ignores the alpha bits and yields an opaque colour, so 0x06B6D4 compares equal
        // to red 6, green 182, blue 212 at full opacity.
        QTest::newRow("transactions") << u"transactions"_s << QColor::fromRgb(0x06B6D4);
        QTest::newRow("status changes grey") << u"status_changes"_s << QColor::fromRgb(0x6B7280);
    }

    void categoryColours()
    {
        QFETCH(QString, category);
        QFETCH(QColor, colour);
        QCOMPARE(activity_log::color(category), colour);
    }

    void dayGroups_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("group");
        // Where clocks go forward on 29 March, that day has 23 hours: from its 00:30 to the
        // midnight after it only 22.5 hours pass. Grouping must compare calendar dates, since
        // dividing elapsed hours by 24 would give the wrong day.
        const QDate today(2026, 3, 30);   // the day after a change to summer time in Europe
        // Builds a local time and sends it as UTC. At UTC+4, 00:30 on 30 March becomes 20:30Z on
        // 29 March, so taking the day from the UTC text would turn today into yesterday.
        const auto at = [](QDate day, int hour) { return QDateTime(day, QTime(hour, 30)).toUTC().toString(Qt::ISODate); };
        QTest::newRow("today, early") << at(today, 0) << text("actl.today");
        QTest::newRow("yesterday, early") << at(today.addDays(-1), 0) << text("actl.yesterday");
        QTest::newRow("yesterday, late") << at(today.addDays(-1), 23) << text("actl.yesterday");
        // From two days back the heading is the formatted date itself.
        QTest::newRow("older") << at(today.addDays(-2), 12)
                               << i18n::fmtDate(QDateTime(today.addDays(-2), QTime(12, 30)));
        QTest::newRow("no date") << QString() << u"—"_s;
    }

    // The current day is passed in, so the result does not depend on when the test runs.
    void dayGroups()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, group);
        QCOMPARE(activity_log::dayGroup(ActivityEntry::fromJson(entry(createdAt)), QDate(2026, 3, 30)), group);
    }

    void targets_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("segment");   // empty: nothing opens
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("order with number") << QByteArray(R"({"entity_type": "order", "entity_id": 5, "entity_number": "ORD-5"})")
                                           << u"orders"_s << 5 << u"ORD-5"_s;
        // The id arrives as the string "9" and is still read as the number 9; without a number the
        // title is built from the id.
        QTest::newRow("delivery without number") << QByteArray(R"({"entity_type": "delivery", "entity_id": "9"})")
                                                 << u"deliveries"_s << 9 << u"#9"_s;
        QTest::newRow("unknown type") << QByteArray(R"({"entity_type": "invoice", "entity_id": 5})") << QString() << 0 << QString();
        QTest::newRow("no id") << QByteArray(R"({"entity_type": "order"})") << QString() << 0 << QString();
        // An id of 0 is treated like a missing one.
        QTest::newRow("id 0") << QByteArray(R"({"entity_type": "order", "entity_id": 0})") << QString() << 0 << QString();
    }

    void targets()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, segment);
        QFETCH(int, id);
        QFETCH(QString, title);
        const std::optional<activity_log::EntityTarget> target = activity_log::target(ActivityEntry::fromJson(test::j(entry)));
        // This comparison comes first, because the fields below may only be read when a target
        // exists; rows with an empty segment end at the return.
        QCOMPARE(target.has_value(), !segment.isEmpty());
        if (!target)
            return;
        QCOMPARE(target->segment, segment);
        QCOMPARE(target->id, id);
        QCOMPARE(target->title, title);
    }

    // ---- the page ------------------------------------------------------------------

    void tableThenTimelineWithoutReload()
    {
        // Five entries fall into four day groups: two today, one yesterday, one five days back and
        // one undated. Only the first has a customer, a user and its own category.
        Json today = entry(isoDaysAgo(0));
        today["user_first_name"] = "Ann";
        today["customer_first_name"] = "Mariam";
        today["customer_last_name"] = "Harutyunyan";
        today["category"] = "status_changes";
        rows = Json::array({today, entry(isoDaysAgo(0)), entry(isoDaysAgo(1)), entry(isoDaysAgo(5)), entry(QString())});
        CustomerRecordsScreen *screen = openLog();
        ActivityLogView *log = screen->findChild<ActivityLogView *>();
        QVERIFY(log && !log->isTimeline());
        const QStringList first = shownRow(log->table(), 0);
        // The first column is skipped. The label still follows the activity type although the
        // category says status_changes, and a user with only a first name shows as "Ann" with
        // nothing appended.
        QCOMPARE(first.mid(1), (QStringList{text("actl.type.order_created"), today["activity_description"].get<QString>(),
                                            u"Mariam Harutyunyan"_s, u"Ann"_s}));
        // The second entry names neither customer nor user: the customer column shows a dash and
        // the user column the system.
        QCOMPARE(shownRow(log->table(), 1).mid(3), (QStringList{u"—"_s, u"System"_s}));

        auto *viewSwitch = log->findChild<SegmentedControl *>(u"activityViewSwitch"_s);
        QVERIFY(viewSwitch);
        QTest::mouseClick(viewSwitch->button(u"timeline"_s), Qt::LeftButton);
        QVERIFY(log->isTimeline());
        QVERIFY(log->timelineView()->isVisible());
        QVERIFY(!log->table()->isVisible());
        QStringList groups;
        // The labels come in the order of the object tree, so the comparison also fixes the order
        // of the groups, with the undated one last.
        for (QLabel *heading : log->timelineView()->findChildren<QLabel *>(u"activityGroup"_s))
            groups.append(heading->text());
        QCOMPARE(groups, (QStringList{text("actl.today"), text("actl.yesterday"),
                                      i18n::fmtDate(*models::asDate(Json(isoDaysAgo(5)))), u"—"_s}));
        QCOMPARE(log->timelineView()->findChildren<QWidget *>(u"activityRow"_s).size(), 5);
        QCOMPARE(asked(GET, kLog), 1);   // the switch asked for nothing
        QCOMPARE(server->requestsTo(GET, kLog).size(), 1);

        QTest::mouseClick(viewSwitch->button(u"table"_s), Qt::LeftButton);
        QVERIFY(!log->isTimeline());
        QVERIFY(log->table()->isVisible());
    }

    void openingAnEntry_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("loads");   // empty: nothing opens
        QTest::newRow("order") << QByteArray(R"({"activity_type": "order_created", "entity_type": "order", "entity_id": 5,
                                               "entity_number": "ORD-5"})")
                               << u"/api/v1/customer-interactions/orders/5"_s;
        QTest::newRow("unknown kind") << QByteArray(R"({"activity_type": "x", "entity_type": "invoice", "entity_id": 5})")
                                      << QString();
    }

    // The loads column decides the branch: with a path the click must open a route and fetch the
    // record once, without one it must do neither.
    void openingAnEntry()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, loads);
        rows = Json::array({test::j(entry)});
        CustomerRecordsScreen *screen = openLog();
        // The record's answer has to be scripted before the click, since the click is what sends
        // the request.
        if (!loads.isEmpty())
            server->onJson(GET, loads, test::envelope(test::j(R"({"id": 5, "order_number": "ORD-5"})")));
        QTableView *table = screen->activityLog()->table()->middlePart();
        // Item views take mouse events on their viewport, and visualRect is given in viewport
        // coordinates, so the click has to go there and not to the table itself.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
        if (loads.isEmpty()) {
            // There is no event to wait for when nothing should happen, so queued work is run
            // first; otherwise the checks could pass merely because the click had not been handled
            // yet.
            test::drainEvents();
            QCOMPARE(taken->pending(), 0);   // the click asked for nothing
            QVERIFY(!route());
            return;
        }
        QTRY_VERIFY(route());
        QTRY_COMPARE(server->requestsTo(GET, loads).size(), 1);
        route()->reject();
        QTRY_VERIFY(!route());
        QCOMPARE(asked(GET, kLog), 1);   // closed, the record reloads nothing
        QCOMPARE(server->requestsTo(GET, kLog).size(), 1);
    }

    void timelineChevronOnlyWithAnId()
    {
        // The invoice has an id but a kind that opens nothing, and it still gets a chevron. The
        // mark therefore follows the id and does not promise that a click opens a record.
        rows = Json::array({test::j(R"({"activity_type": "a", "entity_type": "invoice", "entity_id": 5})"),
                            test::j(R"({"activity_type": "b"})")});
        CustomerRecordsScreen *screen = openLog();
        ActivityLogView *log = screen->findChild<ActivityLogView *>();
        QVERIFY(log);
        log->setTimeline(true);
        // Neither entry has a date, so both tiles stand in one group, and index 0 and 1 below
        // follow the order of rows.
        QTRY_COMPARE(log->timelineView()->findChildren<QWidget *>(u"activityRow"_s).size(), 2);
        const QList<QWidget *> tiles = log->timelineView()->findChildren<QWidget *>(u"activityRow"_s);
        QVERIFY(tiles.at(0)->findChild<QLabel *>(u"activityChevron"_s));
        QVERIFY(!tiles.at(1)->findChild<QLabel *>(u"activityChevron"_s));
    }

    void exportFileNames_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("server's name") << u"journal.csv"_s << u"journal.csv"_s;
        // Only the part after the last slash is kept, so a name from the server cannot move the
        // proposal to another folder.
        QTest::newRow("path reduced") << u"../../etc/journal.csv"_s << u"journal.csv"_s;
        // The backslash separates folders here too, also on platforms where it is an ordinary
        // character in file names.
        QTest::newRow("windows path") << u"C:\\temp\\journal.csv"_s << u"journal.csv"_s;
        QTest::newRow("none") << QString() << u"activity-log-2026-03-05.csv"_s;
        // Two dots would name a folder and not a file, so the dated default is used as if no name
        // had come.
        QTest::newRow("only dots") << u".."_s << u"activity-log-2026-03-05.csv"_s;
    }

    void exportFileNames()
    {
        QFETCH(QString, server);
        QFETCH(QString, proposed);
        // An empty cell stands for a reply without a name and is passed as nullopt, not as an
        // empty string.
        const std::optional<QString> name = server.isEmpty() ? std::nullopt : std::optional<QString>(server);
        QCOMPARE(activity_log::exportFileName(name, QDate(2026, 3, 5)), proposed);
    }

    void exportSendsFiltersOnly()
    {
        CustomerRecordsScreen *screen = openLog();
        QTemporaryDir dir;
        // A path makes the fake dialog answer as confirmed. The folder is deleted together with
        // dir, so dir has to live until the file has been read back.
        chosenPath = dir.filePath(u"saved.csv"_s);
        const QByteArray csv = "date,type\n2026-03-05,order_created\n";
        server->on(GET, kExport,
                   test::ScriptedReply::raw(csv, 200, "text/csv")
                       .withHeader("Content-Disposition", "attachment; filename=\"../journal.csv\""));
        // A search and a category filter: only the filter reaches the export.
        QTest::keyClicks(screen->findChild<QLineEdit *>(u"listSearch"_s), u"sofa"_s);
        auto *bar = screen->findChild<FilterBar *>(u"recordFilters"_s);
        QVERIFY(bar);
        // The task finishes when the panel closes, so it is kept here and awaited only after the
        // click on apply; awaiting it at once would wait for a panel that nobody closes.
        auto panel = bar->openPanel();
        QComboBox *choice = nullptr;
        QTRY_VERIFY((choice = window->findChild<QComboBox *>(u"filterSelect_category"_s)));
        choice->setCurrentIndex(1);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand.
        Q_EMIT choice->activated(1);
        QPushButton *apply = window->findChild<QPushButton *>(u"filterApply"_s);
        QVERIFY(apply);
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(test::await(std::move(panel)).ok());

        QTest::mouseClick(screen->findChild<QPushButton *>(u"activityExport"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(), text("act.done"));
        // The full list is compared, so the typed search or a page number in the query would fail
        // the test as well.
        QCOMPARE(test::queryItemsOf(server->requestsTo(GET, kExport).first()), (QStringList{u"category=orders"_s, u"token=tok-123456"_s}));
        QCOMPARE(proposedName, u"journal.csv"_s);
        QFile saved(chosenPath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), csv);
    }

    void exportWithoutFiltersOrChoice()
    {
        // chosenPath stays empty after init, so the dialog answers as cancelled. The reply also
        // has no Content-Disposition header, which leads to the default file name.
        CustomerRecordsScreen *screen = openLog();
        server->on(GET, kExport, test::ScriptedReply::raw("a\n", 200, "text/csv"));
        QTest::mouseClick(screen->findChild<QPushButton *>(u"activityExport"_s), Qt::LeftButton);
        QTRY_COMPARE(dialogsShown, 1);
        QCOMPARE(test::queryItemsOf(server->requestsTo(GET, kExport).first()), QStringList{u"token=tok-123456"_s});
        // Only the beginning is compared, because the date that follows differs from day to day.
        QVERIFY(proposedName.startsWith(u"activity-log-"_s));
        // The dialog answered in the handler that took the file in: the export is over.
        QCOMPARE(snack(), QString());   // cancelled: nothing said
        QVERIFY(screen->findChild<QPushButton *>(u"activityExport"_s)->isEnabled());
    }

    void failedExportOpensNoDialog()
    {
        CustomerRecordsScreen *screen = openLog();
        server->onJson(GET, kExport, test::failure("Export is not available"), 403);
        QTest::mouseClick(screen->findChild<QPushButton *>(u"activityExport"_s), Qt::LeftButton);
        // Waits for any message and compares afterwards, so a wrong text fails at once with both
        // texts printed.
        QTRY_VERIFY(!snack().isEmpty());
        QCOMPARE(snack(), u"Export is not available"_s);
        // The dialog opens only once the file has arrived, so a refused export never asks for a
        // place to save.
        QCOMPARE(dialogsShown, 0);
    }

    // ---- archive -------------------------------------------------------------------

    void archiveQueryAndCells()
    {
        // Empty names make the e-mail stand in for the name, the deleter has a first name only,
        // and deleted_at cannot be read as a date.
        rows = test::j(R"([{"id": 5, "first_name": "", "last_name": "", "email": "info@bakery.am",
            "contact_type": "customer", "creator_first_name": "Ann", "creator_last_name": "Bee",
            "deleter_first_name": "Gor", "deleted_at": "not a date"}])");
        ContactsArchiveScreen *screen = openArchive({});
        QCOMPARE(test::queryItemsOf(server->requestsTo(GET, kArchive).first()), (QStringList{u"page=1"_s, u"limit=25"_s}));
        const QStringList cells = shownRow(screen->table(), 0);
        // The e-mail appears twice, as the name and in its own column. The seventh cell is a dash
        // because "not a date" does not parse.
        QCOMPARE(cells.mid(0, 7), (QStringList{u"info@bakery.am"_s, u"info@bakery.am"_s, text("contacts.customer"),
                                               u"Ann Bee"_s, u"—"_s, u"Gor"_s, u"—"_s}));
        QTest::mouseClick(screen->findChild<QAbstractButton *>(u"listChip1"_s), Qt::LeftButton);
        // The list is asked again after the chip; waiting for the second request makes last()
        // below the filtered one.
        QTRY_COMPARE(server->requestsTo(GET, kArchive).size(), 2);
        QVERIFY(test::queryItemsOf(server->requestsTo(GET, kArchive).last()).contains(u"contact_type=lead"_s));
    }

    void archiveNames_data()
    {
        // The rows follow the order of fallbacks: the names, then the mobile number when there is
        // no e-mail either, then a dash.
        QTest::addColumn<QByteArray>("contact");
        QTest::addColumn<QString>("name");
        QTest::newRow("names") << QByteArray(R"({"first_name": "Ani", "last_name": "Sahakyan", "email": "a@b.am"})")
                               << u"Ani Sahakyan"_s;
        QTest::newRow("mobile when no e-mail") << QByteArray(R"({"mobile": "+37455009988"})") << u"+37455009988"_s;
        QTest::newRow("nothing") << QByteArray("{}") << u"—"_s;
    }

    void archiveNames()
    {
        QFETCH(QByteArray, contact);
        QFETCH(QString, name);
        QCOMPARE(contacts_archive::nameOf(ArchivedContact::fromJson(test::j(contact))), name);
    }

    void restoreButtonNeedsAnEditRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("shown");
        // One of the edit rights is enough, and its kind need not match the contact:
        // customers.edit also shows the button for the lead used here.
        QTest::newRow("leads.edit") << QStringList{u"leads.edit"_s} << true;
        QTest::newRow("customers.edit") << QStringList{u"customers.edit"_s} << true;
        QTest::newRow("view only") << QStringList{u"contacts.view"_s} << false;
    }

    void restoreButtonNeedsAnEditRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, shown);
        rows = test::j(R"([{"id": 5, "first_name": "Ani", "contact_type": "lead"}])");
        ContactsArchiveScreen *screen = openArchive(rights, 600);
        // The tile is awaited first; without that, a missing button could just mean that the tile
        // was not built yet.
        QTRY_VERIFY(screen->findChild<QWidget *>(u"archiveTile"_s));
        QCOMPARE(screen->findChild<QToolButton *>(u"archiveRestore"_s) != nullptr, shown);
    }

    void restore_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("restores");
        QTest::addColumn<int>("reloads");
        QTest::addColumn<QString>("message");
        QTest::newRow("confirmed") << u"appDialogConfirm"_s << 200 << 1 << 1 << text("common.success");
        // The 200 is scripted but not used, since cancelling sends no request.
        QTest::newRow("cancelled") << u"appDialogCancel"_s << 200 << 0 << 0 << QString();
        // A 409 costs one request, reloads nothing and shows the error text of the reply.
        QTest::newRow("refused") << u"appDialogConfirm"_s << 409 << 1 << 0 << u"Email already in use"_s;
    }

    // Walks from the button on the tile through the confirmation to the request, the message and
    // the reload. The route has to close for either answer before the requests are counted.
    void restore()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(int, restores);
        QFETCH(int, reloads);
        QFETCH(QString, message);
        rows = test::j(R"([{"id": 5, "first_name": "Ani", "last_name": "Sahakyan", "contact_type": "lead"}])");
        const QString path = u"/api/v1/contacts/5/restore"_s;
        server->onJson(POST, path, status == 200 ? test::envelope(nullptr) : test::failure("Email already in use"), status);
        ContactsArchiveScreen *screen = openArchive({u"contacts.edit"_s}, 600);
        QToolButton *restore = nullptr;
        QTRY_VERIFY(restore = screen->findChild<QToolButton *>(u"archiveRestore"_s));
        QTest::mouseClick(restore, Qt::LeftButton);
        QLabel *title = nullptr;
        QPushButton *button = nullptr;
        // The assignment inside the macro is repeated until the dialog exists, so title is set
        // once the line passes.
        QTRY_VERIFY(title = inRoute<QLabel>(u"appDialogTitle"_s));
        QVERIFY(button = inRoute<QPushButton>(answer));
        QCOMPARE(title->text(), text("common.restore"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!route());
        QTRY_COMPARE(server->requestsTo(POST, path).size(), restores);
        if (!message.isEmpty())
            QTRY_COMPARE(snack(), message);
        else
            QCOMPARE(asked(POST, path), 0);   // cancelled with the click
        // The 1 is the load made by openArchive; only a successful restore adds another, to drop
        // the contact from the list.
        QTRY_COMPARE(server->requestsTo(GET, kArchive).size(), 1 + reloads);
        QCOMPARE(asked(GET, kArchive), 1 + reloads);
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc output has
// to be included below it.
KELO_TEST_MAIN(TestActivityLog)
#include "test_activity_log.moc"
