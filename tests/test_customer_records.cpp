// The customer records pages against the fake server: each kind's list query,
// chips, filters, sort and statistics, the cells, the row menu and its
// actions with their confirmations and requests, and the refund dialog.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/records.h"
#include "screens/customers/customer_records_screen.h"
#include "screens/customers/record_cells.h"
#include "screens/customers/record_forms.h"
#include "screens/customers/record_row_actions.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/modal_route.h"
#include "widgets/dialog_shell.h"
#include "widgets/responsive_table.h"
#include "widgets/filter_bar.h"
#include "widgets/stat_cards.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTableView>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

// Lets RecordKind travel inside a QVariant, which is how QTest stores the "kind" columns that the
// data functions add and QFETCH reads back. It specialises a Qt template, so it stands at global
// scope, ahead of the anonymous namespace and the class.
Q_DECLARE_METATYPE(RecordKind)

namespace {


// Expected texts are looked up by key instead of being spelled out, so the comparisons follow
// whichever language i18n::tr answers in. Keys are plain ASCII literals here, so Latin-1 is
// enough.
QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// The tests append to this path to reach one record or an action: "/5" for a record, "/3/convert"
// for an action, "/stats" for the figures.
QString pathOf(RecordKind kind) { return u"/api/v1"_s + record_kind::endpoint(kind); }

// The three numbers stay 1 whatever the rows are, also for the two rows of menuOpensBesideItsRow.
// A test about paging would need a reply of its own.
Json listReply(const Json &rows) { return test::pageReply(rows, 1, 1, 1); }

// A row as the list of `kind` reads it.
RecordRow recordRow(RecordKind kind, const Json &row) { return RecordRow::fromJson(row, record_kind::numberKey(kind)); }

// Looks through the top-level widgets because an open popup menu is a window of its own. The
// visibility test passes over menus that exist but aren't on screen. Returns null when there is no
// match, so a caller can poll it until the menu appears.
QMenu *shownMenu(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(top); menu && menu->isVisible() && menu->objectName() == name)
            return menu;
    }
    return nullptr;
}

// The default rights of open(): create, edit and delete for the four kinds that have rights here.
// The activity log has no entry. A test about a missing right passes its own shorter list to
// open() instead.
const QStringList kAllRights = {u"requests.create"_s,     u"requests.edit"_s,     u"requests.delete"_s,
                                u"orders.create"_s,       u"orders.edit"_s,       u"orders.delete"_s,
                                u"deliveries.create"_s,   u"deliveries.edit"_s,   u"deliveries.delete"_s,
                                u"transactions.create"_s, u"transactions.edit"_s, u"transactions.delete"_s};

} // namespace

// Each test scripts the fake server first, then calls open(), which signs in, shows the window and
// waits for the first list reply. From there a count of 1 in listRequests() means "no reload" and
// 2 means "one reload", which is how most tests tell whether an action refreshed the page. Row
// actions go through choose(), which builds the menu from a JSON row the test supplies, so that
// row needn't be in the list. Helpers that use QVERIFY return void, because the macro leaves with
// a plain return.
class TestCustomerRecords : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<CustomerRecordsScreen> screen;
    // The list handlers set up in open() read this when a request comes in. To appear in the first
    // load it has to be filled before open(); init() empties it so that no test sees the rows of
    // the one before.
    Json rows = Json::array();

    // Calls the fixture's signIn of the same name as a manager with the given rights, adding the
    // user list that the delivery assignee filter offers.
    void signIn(const QStringList &permissions)
    {
        Json extra = Json::object();
        // User 9 has both names empty on purpose: userOptionsNameOrEmail expects the e-mail as
        // that user's label, while user 7 shows as "Ann Bee".
        extra["users"] = test::j(R"([{"id": 7, "email": "ann@shop.am", "first_name": "Ann", "last_name": "Bee"},
            {"id": 9, "email": "gor@shop.am", "first_name": "", "last_name": ""}])");
        QVERIFY(ScreenFixture::signIn(u"manager"_s, permissions, extra));
    }

    // Opens the page of `kind` and waits for its first list reply.
    void open(RecordKind kind, const QStringList &permissions = kAllRights)
    {
        signIn(permissions);
        // Scripts the list path of the five kinds, not just the one being opened. This has to come
        // before the screen is made, since the screen asks for its list without further prompting.
        for (RecordKind k : {RecordKind::requests, RecordKind::orders, RecordKind::deliveries, RecordKind::transactions,
                             RecordKind::activityLog}) {
            // The reply is built inside the handler, from rows as they stand at that moment, and
            // not once at registration. A reload therefore gets whatever the test has put there
            // since.
            server->respond(GET, pathOf(k), [this](const test::RecordedRequest &) {
                return test::ScriptedReply::json(listReply(rows));
            });
        }
        QVERIFY(showWindow(QSize(1300, 860)));
        screen = place(new CustomerRecordsScreen(kind));
        // Pins the starting point of the later counts: exactly one list request has reached the
        // server. Waiting for isLoading() to clear as well means the reply has been taken in, not
        // merely asked for.
        QTRY_COMPARE(server->requestsTo(GET, pathOf(kind)).size(), 1);
        QTRY_VERIFY(!screen->isLoading());
        test::drainEvents();   // the rows made with the reply are shown a turn later
    }

    // Counts what has reached the server, so a request still on its way is missing from it. Tests
    // that expect no reload therefore check listsAsked() too, since this count alone could pass
    // too early.
    QList<test::RecordedRequest> listRequests() const { return server->requestsTo(GET, pathOf(screen->kind())); }
    // The list loads the client has made, on their way ones included.
    int listsAsked() const { return asked(GET, pathOf(screen->kind())); }

    // Reads the model and not painted cells, so the expected lists in cells_data follow that
    // model's column order, with an empty string for a cell without text.
    QStringList shownRow(int row) const { return test::rowTexts(screen->table()->middlePart()->model(), row); }

    // Triggers the entry `value` of the menu built for `row`.
    void choose(const QString &value, const Json &row)
    {
        // The menu is built but not shown. Entries are found by object name ("edit", "refund"),
        // which doesn't change with the language as the visible text does.
        QMenu *menu = screen->rowMenu(recordRow(screen->kind(), row));
        auto *action = menu->findChild<QAction *>(value);
        QVERIFY2(action, qPrintable(value));
        // Triggering a disabled QAction does nothing, so without this check a greyed-out entry
        // would show up later as a puzzling timeout on a request or dialog.
        QVERIFY(action->isEnabled());
        action->trigger();
        // rowMenu() hands the menu to its caller; other tests hold it in a unique_ptr. It goes
        // away right after the trigger, so whatever the action started has to carry on without it.
        delete menu;
    }

    // Waits for a dialog to be up, then clicks the button with this object name. The button itself
    // is looked up once, so it has to be there as soon as the route is.
    void clickDialog(const char *button)
    {
        QTRY_VERIFY(route());
        auto *b = route()->findChild<QPushButton *>(QString::fromLatin1(button));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // The refund dialog's controls, as its route shows them.
    struct RefundDialog {
        // The six pointers are null when the control isn't found. They point into the open dialog
        // and don't own anything, so they are used only while the route is up.
        QLineEdit *amount = nullptr;
        QLabel *amountLabel = nullptr;
        QLineEdit *reason = nullptr;
        QLineEdit *notes = nullptr;
        QPushButton *submit = nullptr;
        QLabel *error = nullptr;
        // True once the six controls have been found. Tests poll this, so none of them works on a
        // dialog that is only partly built.
        bool whole() const { return amount && amountLabel && reason && notes && submit && error; }
    };
    // Looks the controls up afresh on each call. Used as QTRY_VERIFY((refund =
    // refundDialog()).whole()), each retry replaces the whole set, so pointers from an earlier try
    // aren't mixed with new ones.
    RefundDialog refundDialog() const
    {
        return {inRoute<QLineEdit>(u"refundAmount"_s),   inRoute<QLabel>(u"refundAmountLabel"_s),
                inRoute<QLineEdit>(u"refundReason"_s),   inRoute<QLineEdit>(u"refundNotes"_s),
                inRoute<QPushButton>(u"refundSubmit"_s), inRoute<QLabel>(u"refundError"_s)};
    }

private Q_SLOTS:
    // Runs once, before any data function, so the colours that transactionColours_data and
    // priorityPill_data read are taken with the light theme already applied.
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    // QTest calls this before each data row, not just each test function, so a row starts with a
    // new client and an empty list.
    void init()
    {
        startClient();
        rows = Json::array();
    }

    // QTest runs this after a failed test as well, so the client is ended even when a QVERIFY has
    // left the test halfway.
    void cleanup() { endClient(); }

    // ---- the list of each kind -----------------------------------------------------

    void listQuery_data()
    {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("stats");
        // Shared by requests, orders and the activity log. The test compares whole lists, so the
        // order of the items counts and an extra parameter fails it.
        const QStringList sortCreated = {u"page=1"_s, u"limit=25"_s, u"sort=created_at"_s, u"order=desc"_s};
        QTest::newRow("requests") << RecordKind::requests << sortCreated
                                  << QStringList{u"pending"_s, u"approved"_s, u"rejected"_s, u"completed"_s, u"canceled"_s}
                                  << u"/api/v1/customer-interactions/requests/stats"_s;
        QTest::newRow("orders") << RecordKind::orders << sortCreated
                                << QStringList{u"pending"_s, u"completed"_s, u"canceled"_s}
                                << u"/api/v1/customer-interactions/orders/stats"_s;
        // Deliveries send neither sort nor order until a header is clicked; sortClickSwitchesKey
        // starts from this state.
        QTest::newRow("deliveries without a sort") << RecordKind::deliveries << QStringList{u"page=1"_s, u"limit=25"_s}
                                                   << QStringList{u"pending"_s, u"delivered"_s, u"canceled"_s}
                                                   << u"/api/v1/customer-interactions/deliveries/stats"_s;
        QTest::newRow("transactions by date")
            << RecordKind::transactions
            << QStringList{u"page=1"_s, u"limit=25"_s, u"sort=transaction_date"_s, u"order=desc"_s}
            << QStringList{u"pending"_s, u"completed"_s, u"canceled"_s}
            << u"/api/v1/customer-interactions/transactions/stats"_s;
        // The empty chip list and empty path mark what this page lacks: listQuery then expects no
        // status chips and no StatCardsBar, and stops before the chip click.
        QTest::newRow("activity log") << RecordKind::activityLog << sortCreated << QStringList{} << QString();
    }

    void listQuery()
    {
        QFETCH(RecordKind, kind);
        QFETCH(QStringList, query);
        QFETCH(QStringList, chips);
        QFETCH(QString, stats);
        open(kind);
        QCOMPARE(test::queryItemsOf(listRequests().first()), query);
        // An empty path asks for the absence of the whole bar. Otherwise one request for the
        // figures is expected as part of opening the page.
        if (stats.isEmpty())
            QVERIFY(!screen->findChild<StatCardsBar *>());
        else
            QTRY_COMPARE(server->requestsTo(GET, stats).size(), 1);

        // The chips after "all", each sending its status word.
        QStringList labels;
        // Chips are named by position, with listChip0 left out as the "all" chip. The loop ends at
        // the first number that has no widget: for orders it reads listChip1 to listChip3 and
        // stops at listChip4. One chip too many or too few therefore changes the labels compared
        // below.
        for (int i = 1; auto *chip = screen->findChild<Chip *>(u"listChip%1"_s.arg(i)); ++i)
            labels.append(chip->text());
        QStringList expectedLabels;
        for (const QString &status : chips)
            expectedLabels.append(i18n::tr(u"rec."_s + status));
        QCOMPARE(labels, expectedLabels);
        if (chips.isEmpty())
            return;
        // Numbering from 1 makes the last chip's number equal to the list's size. For orders that
        // is listChip3, and the second request has to carry status=canceled.
        QTest::mouseClick(screen->findChild<Chip *>(u"listChip%1"_s.arg(chips.size())), Qt::LeftButton);
        QTRY_COMPARE(listRequests().size(), 2);
        QVERIFY(test::queryItemsOf(listRequests().last()).contains(u"status="_s + chips.last()));
    }

    // Starts from an unsorted list, so the first click has to set both the key and the direction,
    // and the second has to turn the direction round.
    void sortClickSwitchesKey()
    {
        open(RecordKind::deliveries);
        QTableView *table = screen->table()->middlePart();
        // The "common.date" column sorts by scheduled_date: asc first, then desc.
        int column = -1;
        // Finds the column by its heading, so the test survives a change of column order. The
        // value stays -1 if no heading matches, which the check below catches.
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            if (table->model()->headerData(c, Qt::Horizontal).toString() == text("common.date"))
                column = c;
        }
        QVERIFY(column >= 0);
        const auto clickHeader = [&] {
            QHeaderView *header = table->horizontalHeader();
            // Header clicks land on the viewport, not on the QHeaderView itself.
            // sectionViewportPosition() allows for horizontal scrolling, and 10 pixels in from the
            // left edge keeps clear of the section border, where a press could count as a resize.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
        };
        clickHeader();
        // Waits for the reload before the next click, so the asc and desc requests can be told
        // apart as the second and the third.
        QTRY_COMPARE(listRequests().size(), 2);
        QVERIFY(test::queryItemsOf(listRequests().last()).contains(u"sort=scheduled_date"_s));
        QVERIFY(test::queryItemsOf(listRequests().last()).contains(u"order=asc"_s));
        clickHeader();
        QTRY_COMPARE(listRequests().size(), 3);
        QVERIFY(test::queryItemsOf(listRequests().last()).contains(u"order=desc"_s));
    }

    void filters_data()
    {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("pick");
        // The number at the end is an index into the values: 3 picks "urgent", so the request must
        // contain priority=urgent.
        QTest::newRow("request priority") << RecordKind::requests << u"priority"_s
                                          << QStringList{u"low"_s, u"normal"_s, u"high"_s, u"urgent"_s} << 3;
        // The payment status is spelled "cancelled", while the order's own status chip in
        // listQuery_data sends "canceled". Both are expected exactly so; making them alike would
        // break one of the two tests.
        QTest::newRow("order payment status, two l")
            << RecordKind::orders << u"payment_status"_s
            << QStringList{u"pending"_s, u"partial"_s, u"paid"_s, u"refunded"_s, u"cancelled"_s} << 4;
        // The values are the ids of the users set in signIn(), in the same order, so changing that
        // list changes this row too.
        QTest::newRow("delivery assignee by user id") << RecordKind::deliveries << u"assigned_to"_s
                                                      << QStringList{u"7"_s, u"9"_s} << 1;
        QTest::newRow("transaction method")
            << RecordKind::transactions << u"payment_method"_s
            << QStringList{u"cash"_s, u"credit_card"_s, u"bank_transfer"_s, u"idram"_s, u"telcell"_s, u"other"_s} << 3;
        QTest::newRow("activity category")
            << RecordKind::activityLog << u"category"_s
            << QStringList{u"requests"_s, u"orders"_s, u"deliveries"_s, u"transactions"_s, u"status_changes"_s} << 4;
    }

    // Opens the panel, compares the offered values with the expected ones, applies one of them and
    // checks the resulting reload.
    void filters()
    {
        QFETCH(RecordKind, kind);
        QFETCH(QString, key);
        QFETCH(QStringList, values);
        QFETCH(int, pick);
        open(kind);
        auto *bar = screen->findChild<FilterBar *>(u"recordFilters"_s);
        QVERIFY(bar);
        // The call returns while the panel is still open. Its result is kept here and awaited
        // after Apply, because awaiting it now would wait for a click that hasn't been made yet.
        auto panel = bar->openPanel();
        auto *choice = window->findChild<QComboBox *>(u"filterSelect_"_s + key);
        QVERIFY(choice);
        QStringList offered;
        // Compares the data behind the entries, which is what gets sent, not their translated
        // texts. An added blank entry would fail the comparison as well.
        for (int i = 0; i < choice->count(); ++i)
            offered.append(choice->itemData(i).toString());
        QCOMPARE(offered, values);
        choice->setCurrentIndex(pick);
        // QComboBox emits activated() for a choice made by the user and not for setCurrentIndex(),
        // so the signal is sent by hand to stand in for the user's pick.
        Q_EMIT choice->activated(pick);
        auto *apply = window->findChild<QPushButton *>(u"filterApply"_s);
        QVERIFY(apply);
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(test::await(std::move(panel)).ok());
        QTRY_COMPARE(listRequests().size(), 2);
        const QStringList sent = test::queryItemsOf(listRequests().last());
        QVERIFY2(sent.contains(key + u'=' + values.at(pick)), qPrintable(sent.join(u'&')));
        // A changed filter asks for the first page.
        QVERIFY(sent.contains(u"page=1"_s));
    }

    // The label is the joined first and last name when there is one and the e-mail otherwise. Both
    // users come from signIn().
    void userOptionsNameOrEmail()
    {
        open(RecordKind::deliveries);
        auto *bar = screen->findChild<FilterBar *>(u"recordFilters"_s);
        QVERIFY(bar);
        auto panel = bar->openPanel();
        auto *choice = window->findChild<QComboBox *>(u"filterSelect_assigned_to"_s);
        QVERIFY(choice);
        QCOMPARE(choice->itemText(0), u"Ann Bee"_s);
        QCOMPARE(choice->itemText(1), u"gor@shop.am"_s);
        QVERIFY(route());
        // Closing the panel without applying still lets the pending call finish, and it has to
        // finish with ok(), as a dismissal is no error.
        route()->reject();
        QVERIFY(test::await(std::move(panel)).ok());
    }

    // Follows the date through its three states: unset with the chip showing its caption, set with
    // the chip showing the date, and cleared again. Both changes reload the list.
    void scheduledDateJoinsFilters()
    {
        open(RecordKind::deliveries);
        auto *chip = screen->findChild<QPushButton *>(u"scheduledDateChip"_s);
        auto *clear = screen->findChild<QToolButton *>(u"scheduledDateClear"_s);
        QCOMPARE(chip->text(), text("deliv.scheduledDate"));
        QVERIFY(!clear->isVisible());
        // Searches the joined query for the bare word, which would also match sort=scheduled_date.
        // That works because deliveries start without a sort and this test clicks no header.
        QVERIFY(!test::queryItemsOf(listRequests().first()).join(u'&').contains(u"scheduled_date"_s));

        // Sets the date through the screen's own method, so no date picker has to be opened.
        screen->setScheduledDate(u"2026-12-20"_s);
        QTRY_COMPARE(listRequests().size(), 2);
        QVERIFY(test::queryItemsOf(listRequests().last()).contains(u"scheduled_date=2026-12-20"_s));
        QCOMPARE(chip->text(), u"2026-12-20"_s);
        QVERIFY(clear->isVisible());

        QTest::mouseClick(clear, Qt::LeftButton);
        QTRY_COMPARE(listRequests().size(), 3);
        QVERIFY(!test::queryItemsOf(listRequests().last()).join(u'&').contains(u"scheduled_date"_s));
        QCOMPARE(chip->text(), text("deliv.scheduledDate"));
    }

    void stats_data()
    {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        // Three points in one reply: 12 and 4 are shown as they come, "3" arrives as a string and
        // still counts as a number, and the fourth figure has no key in the reply and shows 0.
        QTest::newRow("requests: counts, a missing key is 0")
            << RecordKind::requests << QByteArray(R"({"total": 12, "pending": 4, "approved": "3"})")
            << QStringList{u"12"_s, u"4"_s, u"3"_s, u"0"_s};
        // Only the two sums are written as money, with grouping and two decimals: 1250000.5
        // becomes "1,250,000.50 AMD". The two counts stay plain numbers.
        QTest::newRow("transactions: money in AMD")
            << RecordKind::transactions
            << QByteArray(R"({"total_received": 1250000.5, "total_refunded": 390000, "pending_count": 2, "today_count": 1})")
            << QStringList{u"1,250,000.50 AMD"_s, u"390,000.00 AMD"_s, u"2"_s, u"1"_s};
    }

    void stats()
    {
        QFETCH(RecordKind, kind);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        // Has to be registered before open(), because opening the page already asks for the
        // figures.
        server->onJson(GET, pathOf(kind) + u"/stats"_s, test::envelope(test::j(reply)));
        open(kind);
        auto *bar = screen->findChild<StatCardsBar *>();
        // Opening waits for the list only, so the figures may still be on their way and need a
        // wait of their own.
        QTRY_VERIFY(bar->isLoaded());
        QCOMPARE(bar->valueTexts(), shown);
    }

    // ---- cells ---------------------------------------------------------------------

    void cells_data()
    {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QStringList>("shown");
        // With no number the first cell keeps a bare "#" before the subject. The unlisted type
        // "odd_kind" is made readable as "Odd kind", and the empty priority gives a dash.
        QTest::newRow("request without priority or number")
            << RecordKind::requests
            << QByteArray(R"({"id": 1, "subject": "Sofa", "customer_first_name": "Mariam", "request_type": "odd_kind",
                             "priority": "", "status": "pending"})")
            << QStringList{u"# · Sofa"_s, u"Mariam"_s, u"Odd kind"_s, u"—"_s, QString(), QString(), text("rec.pending")};
        // No customer is given, hence the dash in the second cell. The third joins count and sum:
        // 3 items and 1850.5 in USD give "3 × · 1,850.50 USD".
        QTest::newRow("order in its own currency")
            << RecordKind::orders
            << QByteArray(R"({"id": 2, "order_number": "ORD-7", "items_count": 3, "total_amount": 1850.5,
                             "currency": "USD", "payment_status": "paid", "status": "completed"})")
            << QStringList{u"ORD-7"_s, u"—"_s, u"3 × · 1,850.50 USD"_s, text("recf.ps.paid"), QString(),
                           text("rec.completed")};
        // The start and end times share one cell as "10:00 – 12:00". The missing customer leaves a
        // dash after the number.
        QTest::newRow("delivery time slot and dashes")
            << RecordKind::deliveries
            << QByteArray(R"({"id": 3, "delivery_number": "DLV-1", "scheduled_time_start": "10:00",
                             "scheduled_time_end": "12:00", "status": "delivered"})")
            << QStringList{u"DLV-1 · —"_s, QString(), QString(), QString(), u"10:00 – 12:00"_s, u"—"_s, u"—"_s,
                           text("rec.delivered")};
        // The reply holds a positive 5000; the minus sign comes from the type being a refund, and
        // AMD from the missing currency.
        QTest::newRow("refund with a sign, in AMD when no currency")
            << RecordKind::transactions
            << QByteArray(R"({"id": 4, "transaction_number": "TXN-4", "customer_first_name": "Anna",
                             "customer_last_name": "Smith", "transaction_type": "refund", "amount": 5000,
                             "payment_method": "cash", "status": "completed"})")
            << QStringList{u"TXN-4 · Anna Smith"_s, u"—"_s, text("recf.tt.refund"), u"-5,000.00 AMD"_s, text("recf.pm.cash"),
                           QString(), text("rec.completed")};
    }

    void cells()
    {
        QFETCH(RecordKind, kind);
        QFETCH(QByteArray, row);
        QFETCH(QStringList, shown);
        // Put in place before open(), so that the first list reply already carries the row.
        rows = Json::array({test::j(row)});
        open(kind);
        QCOMPARE(shownRow(0), shown);
    }

    void transactionColours_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QColor>("typeColour");
        QTest::addColumn<QColor>("amountColour");
        QTest::addColumn<QString>("amount");
        QTest::newRow("payment") << u"payment"_s << palette::green << palette::green << u"10.00 AMD"_s;
        // The two colours follow different rules. A debit's type is red like a refund's, yet its
        // amount stays green and unsigned; the red amount and the minus sign belong to the refund.
        QTest::newRow("debit: green amount, red type") << u"debit"_s << palette::red << palette::green << u"10.00 AMD"_s;
        QTest::newRow("refund") << u"refund"_s << palette::red << palette::red << u"-10.00 AMD"_s;
    }

    // Asks the column definitions for their cells directly, with no page opened and no list
    // loaded.
    void transactionColours()
    {
        QFETCH(QString, type);
        QFETCH(QColor, typeColour);
        QFETCH(QColor, amountColour);
        QFETCH(QString, amount);
        Json json = Json::object();
        json["transaction_type"] = type;
        json["amount"] = 10;
        const RecordRow row = recordRow(RecordKind::transactions, json);
        const QList<TableColumnDef<RecordRow>> columns = record_cells::columns(RecordKind::transactions, {});
        // Index 2 is the type and index 3 the amount, the same places as in the refund row of
        // cells_data, so a moved column has to be followed here. The expected colour is wrapped in
        // an optional because the cell's colour may be unset, which would also fail the
        // comparison.
        QCOMPARE(columns.at(2).cell(row).color, std::optional<QColor>(typeColour));
        const TableCell cell = columns.at(3).cell(row);
        QCOMPARE(cell.text, amount);
        QCOMPARE(cell.color, std::optional<QColor>(amountColour));
        QVERIFY(cell.bold);
    }

    void priorityPill_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QColor>("colour");
        // QColor::fromRgb() ignores the alpha byte, so the six digits give an opaque colour.
        QTest::newRow("low") << u"low"_s << QColor::fromRgb(0x6B7280);
        QTest::newRow("high") << u"high"_s << palette::amber;
        QTest::newRow("urgent") << u"urgent"_s << palette::red;
        // A word outside the known ones still gets a pill, in the accent colour. Having no pill is
        // kept for an empty priority, checked at the end of the test.
        QTest::newRow("unknown takes the accent") << u"someday"_s << T::accent;
    }

    void priorityPill()
    {
        QFETCH(QString, priority);
        QFETCH(QColor, colour);
        const std::optional<PillInfo> pill = record_cells::priorityPill(priority);
        QVERIFY(pill);
        QCOMPARE(pill->color, colour);
        QVERIFY(!record_cells::priorityPill(QString()));
    }

    // ---- the row menu --------------------------------------------------------------

    void menuEntries_data()
    {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QStringList>("entries");
        const QByteArray payment = R"({"id": 1, "transaction_type": "payment", "status": "completed"})";
        // Delete doesn't depend on edit: with orders.delete alone the menu has view and delete,
        // and no edit or status.
        QTest::newRow("delete without edit") << RecordKind::orders << QStringList{u"orders.delete"_s} << QByteArray("{}")
                                             << QStringList{u"view"_s, u"delete"_s};
        QTest::newRow("request not converted") << RecordKind::requests << kAllRights << QByteArray(R"({"id": 1})")
                                               << QStringList{u"view"_s, u"edit"_s, u"status"_s, u"convert"_s, u"delete"_s};
        QTest::newRow("request converted") << RecordKind::requests << kAllRights
                                           << QByteArray(R"({"id": 1, "is_converted_to_order": true})")
                                           << QStringList{u"view"_s, u"edit"_s, u"status"_s, u"delete"_s};
        QTest::newRow("refundable payment") << RecordKind::transactions << kAllRights << payment
                                            << QStringList{u"view"_s, u"edit"_s, u"status"_s, u"refund"_s, u"delete"_s};
        // View needs none of the listed rights, while refund goes away together with edit even
        // though the payment itself could be refunded.
        QTest::newRow("refundable needs edit") << RecordKind::transactions << QStringList{} << payment
                                               << QStringList{u"view"_s};
        // Starting from the refundable payment, each row breaks one condition: it points to an
        // original transaction, it has been refunded, it isn't completed, or it isn't a payment. A
        // rule dropped from the menu therefore fails exactly one row.
        const QList<std::pair<const char *, QByteArray>> notRefundable = {
            {"a refund itself", R"({"transaction_type": "payment", "status": "completed", "original_transaction_id": 4})"},
            {"already refunded", R"({"transaction_type": "payment", "status": "completed", "is_refunded": true})"},
            {"pending", R"({"transaction_type": "payment", "status": "pending"})"},
            {"a debit", R"({"transaction_type": "debit", "status": "completed"})"}};
        for (const auto &[name, row] : notRefundable)
            QTest::newRow(name) << RecordKind::transactions << kAllRights << row
                                << QStringList{u"view"_s, u"edit"_s, u"status"_s, u"delete"_s};
    }

    void menuEntries()
    {
        QFETCH(RecordKind, kind);
        QFETCH(QStringList, rights);
        QFETCH(QByteArray, row);
        QFETCH(QStringList, entries);
        open(kind, rights);
        std::unique_ptr<QMenu> menu(screen->rowMenu(recordRow(kind, test::j(row))));
        QStringList shown;
        // The names are compared as a list, so the order of the entries in the menu is checked
        // along with their presence.
        for (QAction *action : menu->actions())
            shown.append(action->objectName());
        QCOMPARE(shown, entries);
    }

    void createButtonNeedsTheRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("shown");
        QTest::newRow("with orders.create") << QStringList{u"orders.create"_s} << true;
        QTest::newRow("without") << QStringList{u"orders.edit"_s} << false;
    }

    void createButtonNeedsTheRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, shown);
        open(RecordKind::orders, rights);
        auto *create = screen->findChild<QPushButton *>(u"recordCreate"_s);
        // The button exists in both cases and is merely hidden without the right, so the test
        // looks at isVisible() and not for a missing widget. The text can be compared either way.
        QVERIFY(create);
        QCOMPARE(create->isVisible(), shown);
        QCOMPARE(create->text(), text("common.add"));
    }

    // ---- row actions ---------------------------------------------------------------

    void deleteAsksFirst_data()
    {
        // The answer is the object name of the dialog button to click. The number is both the
        // DELETE requests expected and the extra reloads that follow.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("deletes");
        QTest::newRow("confirmed") << u"appDialogConfirm"_s << 1;
        QTest::newRow("cancelled") << u"appDialogCancel"_s << 0;
    }

    void deleteAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(int, deletes);
        const QString recordPath = pathOf(RecordKind::orders) + u"/5"_s;
        server->onJson(DELETE, recordPath, test::envelope(nullptr));
        open(RecordKind::orders);
        choose(u"delete"_s, test::j(R"({"id": 5, "order_number": "ORD-5"})"));
        QTRY_VERIFY(route());
        QStringList labels;
        // The record's number and the question are expected as separate labels, so the user can
        // see which record is about to go.
        for (QLabel *label : route()->findChildren<QLabel *>())
            labels.append(label->text());
        QVERIFY2(labels.contains(u"ORD-5"_s), qPrintable(labels.join(u'|')));
        QVERIFY(labels.contains(text("common.delete") + u'?'));
        // The temporary byte array lives until the whole call has ended, so the pointer stays
        // valid while clickDialog() waits and searches.
        clickDialog(answer.toLatin1().constData());
        QTRY_VERIFY(!route());
        QTRY_COMPARE(server->requestsTo(DELETE, recordPath).size(), deletes);
        // Cancelled gives 1 + 0, the opening load alone; confirmed gives 1 + 1, the opening load
        // and one reload.
        QTRY_COMPARE(listRequests().size(), 1 + deletes);
        // The figures over the list count the records again with it.
        QTRY_COMPARE(server->requestsTo(GET, pathOf(RecordKind::orders) + u"/stats"_s).size(), 1 + deletes);
    }

    void menuOpensBesideItsRow_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("from the keyboard") << false;
        QTest::newRow("by the mouse") << true;
    }

    // The row's menu holds the record's own actions (no entry opening a second
    // menu); from the keyboard it stands under the current row, not at a far pointer.
    void menuOpensBesideItsRow()
    {
        QFETCH(bool, byMouse);
        rows = test::j(R"([{"id": 1, "status": "pending"}, {"id": 2, "status": "pending"}])");
        open(RecordKind::requests);
        QTableView *view = screen->table()->middlePart();
        // Parks the pointer near the top of the window, away from the rows. A keyboard menu that
        // opened at the pointer would then miss the expected place.
        QCursor::setPos(window->mapToGlobal(QPoint(500, 30)));
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        // The keyboard case counts on the second row being current after this key, since the
        // expected point is that row's lower edge.
        QTest::keyClick(view, Qt::Key_Down);
        // The middle of the second row in viewport coordinates. With rows 40 pixels high, y is 40
        // + 20 = 60.
        const QPoint onSecondRow(40, view->rowHeight(0) + view->rowHeight(1) / 2);
        if (byMouse) {
            // Built by hand with the local and the global position of the same point. The menu is
            // expected at the global one, even though the real pointer is parked elsewhere.
            QContextMenuEvent click(QContextMenuEvent::Mouse, onSecondRow, view->viewport()->mapToGlobal(onSecondRow));
            QApplication::sendEvent(view->viewport(), &click);
        } else {
            QTest::keyClick(view, Qt::Key_Menu);
        }
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = shownMenu(u"tableRowMenu"_s)));
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts.append(action->text());
        QVERIFY2(!texts.contains(text("common.actions")), qPrintable(texts.join(u", ")));
        QAction *viewAction = menu->findChild<QAction *>(u"view"_s);
        // findChild() also searches nested menus, so finding "view" isn't enough. It has to be
        // among the menu's own actions, which rules out a submenu.
        QVERIFY(viewAction && menu->actions().contains(viewAction));
        // By mouse the menu belongs at the click. From the keyboard it belongs at the left end of
        // the second row's lower edge, taken as twice the first row's height because both rows are
        // equally high: 80 for rows of 40 pixels.
        const QPoint expected = byMouse ? view->viewport()->mapToGlobal(onSecondRow)
                                        : view->viewport()->mapToGlobal(QPoint(0, 2 * view->rowHeight(0)));
        // Allows 4 pixels in total, across and down added together, for small shifts in placing
        // the popup.
        QVERIFY2((menu->pos() - expected).manhattanLength() <= 4,
                 qPrintable(u"%1,%2 not %3,%4"_s.arg(menu->x()).arg(menu->y()).arg(expected.x()).arg(expected.y())));
        menu->close();
    }

    void viewOpensTheDetail_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("title");
        QTest::newRow("numbered") << QByteArray(R"({"id": 4, "transaction_number": "TXN-4"})") << u"TXN-4"_s;
        // A record without a number still gets a title, the bare "#", as in the first cell of the
        // list.
        QTest::newRow("no number") << QByteArray(R"({"id": 4})") << u"#"_s;
    }

    void viewOpensTheDetail()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, title);
        const QString recordPath = pathOf(RecordKind::transactions) + u"/4"_s;
        server->onJson(GET, recordPath, test::envelope(test::j(row)));
        open(RecordKind::transactions);
        choose(u"view"_s, test::j(row));
        QTRY_VERIFY(route());
        DialogShell *shell = nullptr;
        QTRY_VERIFY(shell = inRoute<DialogShell>(QString()));
        QCOMPARE(shell->title(), title);
        // The detail fetches the record itself and doesn't rely on the row the menu was built
        // from.
        QTRY_COMPARE(server->requestsTo(GET, recordPath).size(), 1);
        route()->reject();
        QTRY_VERIFY(!route());
        // Looking at a record changes nothing, so closing the detail must not reload the list.
        QCOMPARE(listsAsked(), 1);
        QCOMPARE(listRequests().size(), 1);
    }

    void editLoadsTheRecordFirst_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("opens");
        QTest::newRow("loaded") << 200 << true;
        QTest::newRow("refused") << 404 << false;
    }

    void editLoadsTheRecordFirst()
    {
        QFETCH(int, status);
        QFETCH(bool, opens);
        const QString recordPath = pathOf(RecordKind::orders) + u"/5"_s;
        // The same path answers either with the record or with a 404 and a message, so the two
        // rows differ in the server's reply alone.
        server->onJson(GET, recordPath,
                       status == 200 ? test::envelope(test::j(R"({"id": 5, "order_number": "ORD-5", "status": "pending"})"))
                                     : test::failure("Order not found"),
                       status);
        open(RecordKind::orders);
        choose(u"edit"_s, test::j(R"({"id": 5})"));
        QTRY_COMPARE(server->requestsTo(GET, recordPath).size(), 1);
        if (!opens) {
            // When the record can't be loaded, the server's own message is shown in the snack and
            // no form opens.
            QTRY_COMPARE(snack(), u"Order not found"_s);
            QVERIFY(!route());
            return;
        }
        QTRY_VERIFY(route());
        route()->reject();
        QTRY_VERIFY(!route());
        QCOMPARE(listsAsked(), 1);
        QCOMPARE(listRequests().size(), 1);   // closed without a save: no reload
    }

    // Converting runs straight from the menu, with no dialog in between; success brings one reload
    // and the general "done" message.
    void convertPostsAndReloads()
    {
        const QString path = pathOf(RecordKind::requests) + u"/3/convert"_s;
        server->onJson(POST, path, test::envelope(nullptr));
        open(RecordKind::requests);
        choose(u"convert"_s, test::j(R"({"id": 3})"));
        QTRY_COMPARE(server->requestsTo(POST, path).size(), 1);
        QTRY_COMPARE(listRequests().size(), 2);
        QTRY_COMPARE(snack(), text("act.done"));
    }

    // A refused action shows the server's message and leaves the list alone; the counts stay at
    // the opening load.
    void failedActionShowsErrorAndKeepsList()
    {
        const QString path = pathOf(RecordKind::requests) + u"/3/convert"_s;
        server->onJson(POST, path, test::failure("Already converted"), 400);
        open(RecordKind::requests);
        choose(u"convert"_s, test::j(R"({"id": 3})"));
        QTRY_COMPARE(snack(), u"Already converted"_s);
        QCOMPARE(listsAsked(), 1);
        QCOMPARE(listRequests().size(), 1);
    }

    void actionRunsOncePerRow()
    {
        const QString path = pathOf(RecordKind::requests) + u"/3/convert"_s;
        // The 300 ms delay keeps the first convert under way while the second menu is built and
        // the action is run again. With an instant reply there would be nothing left to block.
        server->on(POST, path, test::ScriptedReply::json(test::envelope(nullptr)).delayed(300));
        open(RecordKind::requests);
        const Json json = test::j(R"({"id": 3})");
        choose(u"convert"_s, json);
        const RecordRow row = recordRow(RecordKind::requests, json);
        // A second menu for the same record, built during the request: convert is there but
        // disabled, while view can still be used.
        std::unique_ptr<QMenu> menu(screen->rowMenu(row));
        QVERIFY(menu->findChild<QAction *>(u"convert"_s) && menu->findChild<QAction *>(u"view"_s));
        QVERIFY(!menu->findChild<QAction *>(u"convert"_s)->isEnabled());
        QVERIFY(menu->findChild<QAction *>(u"view"_s)->isEnabled());
        // Calls the actions object directly, past the disabled menu entry, to show that the
        // refusal of a second run doesn't rest on the menu alone.
        screen->actions()->run(u"convert"_s, row);
        // The reload marks the end of the first convert, so the POST count is taken after it and
        // not while the request is still pending.
        QTRY_COMPARE(listRequests().size(), 2);
        QCOMPARE(server->requestsTo(POST, path).size(), 1);
    }

    void statusChange_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("sent");
        // With statuses from the server the picker sends the chosen one's id; without them it
        // offers the built-in words and sends the word.
        QTest::newRow("company status: its id") << true << u"12"_s;
        QTest::newRow("built-in word") << false << u"delivered"_s;
    }

    void statusChange()
    {
        QFETCH(bool, configured);
        QFETCH(QString, sent);
        const QString recordPath = pathOf(RecordKind::deliveries) + u"/8"_s;
        // The unconfigured case is a failed request with status 500, so it also shows that the
        // picker falls back to the built-in words instead of stopping at the error.
        server->onJson(GET, u"/api/v1/customer-interactions/statuses"_s,
                       configured ? test::envelope(test::j("[{\"id\": 11, \"status_name\": \"Ready\", \"color\": \"\\u00233B82F6\"},"
                                                           "{\"id\": 12, \"status_name\": \"On the way\"}]"))
                                  : test::failure("no statuses"),
                       configured ? 200 : 500);
        server->onJson(GET, recordPath, test::envelope(test::j(R"({"id": 8, "status": "pending",
            "created_at": "2026-03-07T10:00:00.123Z", "scheduled_date": "2026-03-09",
            "updated_at": "2026-03-08T09:30:00+04:00", "local_at": "2026-03-08T09:30:00",
            "items": [{"at": "2026-03-07T10:00:00Z"}], "amount": 12.5, "note": "T-shirt"})")));
        server->onJson(PUT, recordPath, test::envelope(nullptr));
        open(RecordKind::deliveries);
        choose(u"status"_s, test::j(R"({"id": 8})"));
        QTRY_VERIFY(route());
        QTRY_COMPARE(server->requestsTo(GET, u"/api/v1/customer-interactions/statuses"_s).size(), 1);
        // The statuses are asked for by the singular "delivery", not by the plural word used in
        // the record's path.
        QCOMPARE(server->requestsTo(GET, u"/api/v1/customer-interactions/statuses"_s).first().queryValue(u"entity_type"_s),
                 u"delivery"_s);
        // The options are built once the statuses' reply is in.
        QTRY_COMPARE(route()->findChildren<QWidget *>(u"statusOption"_s).size(), configured ? 2 : 3);
        const QList<QWidget *> options = route()->findChildren<QWidget *>(u"statusOption"_s);
        // The second option in both cases. From the server that is "On the way" with id 12; of the
        // three built-in ones it is "delivered".
        QTest::mouseClick(options.at(1), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo(PUT, recordPath).size(), 1);
        const Json body = server->requestsTo(PUT, recordPath).first().json.value_or(Json());
        // What else the record sends back is the area's (test_records_area).
        QCOMPARE(models::asString(body["status"]), sent);
        // The menu row held nothing but the id, so the note can only come from the record fetched
        // beforehand: the PUT sends the loaded fields back along with the new status.
        QCOMPARE(models::asString(body["note"]), u"T-shirt"_s);
        QTRY_COMPARE(listRequests().size(), 2);
    }

    // Closing the picker without a choice has to stop the action before the record is even
    // fetched.
    void dismissedStatusPickerSendsNothing()
    {
        server->onJson(GET, u"/api/v1/customer-interactions/statuses"_s, test::envelope(Json::array()));
        open(RecordKind::orders);
        choose(u"status"_s, test::j(R"({"id": 8})"));
        QTRY_VERIFY(route());
        route()->reject();
        QTRY_VERIFY(!route());
        // Checks the client's count as well as the server's, so a fetch that has started but not
        // yet arrived is caught too.
        QCOMPARE(asked(GET, pathOf(RecordKind::orders) + u"/8"_s), 0);
        QVERIFY(server->requestsTo(GET, pathOf(RecordKind::orders) + u"/8"_s).isEmpty());
        QCOMPARE(listsAsked(), 1);
        QCOMPARE(listRequests().size(), 1);
    }

    // ---- refund --------------------------------------------------------------------

    void trimNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // Whole values lose their decimals and others keep just the digits they need: 5000.0 gives
        // "5000" and 0.1 gives "0.1". The refund dialog's amount and its limit text are expected
        // in this form.
        QTest::newRow("whole") << 5000.0 << u"5000"_s;
        QTest::newRow("cents") << 150000.5 << u"150000.5"_s;
        QTest::newRow("shortest") << 0.1 << u"0.1"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
    }

    void trimNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(record_forms::trimNumber(value), shown);
    }

    void refundLimits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // The payment in the test is 100.1, so "100.10" is exactly the limit and is accepted,
        // while "100.11" is over it.
        QTest::newRow("the whole payment") << u"100.10"_s << true;
        QTest::newRow("part of it") << u"40"_s << true;
        QTest::newRow("one cent more") << u"100.11"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("zero") << u"0"_s << false;
        QTest::newRow("not a number") << u"1.2.3"_s << false;
        // Greater than zero and under the limit, yet refused because it doesn't amount to a cent.
        QTest::newRow("below a cent") << u"0.004"_s << false;
    }

    void refundLimits()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const QString path = pathOf(RecordKind::transactions) + u"/6/refund"_s;
        server->onJson(POST, path, test::envelope(nullptr));
        open(RecordKind::transactions);
        // The limit comes from the amount in the menu's row; this test scripts no separate fetch
        // of the transaction.
        choose(u"refund"_s, test::j(R"({"id": 6, "transaction_type": "payment", "status": "completed", "amount": 100.1})"));
        RefundDialog refund;
        QTRY_VERIFY((refund = refundDialog()).whole());
        // The field starts with the full amount, so submitting it unchanged would refund the whole
        // payment.
        QCOMPARE(refund.amount->text(), u"100.1"_s);
        QCOMPARE(refund.amountLabel->text(), text("rec.amount") + u" (max 100.1)"_s);
        refund.amount->setText(typed);
        // The spaces around the word are deliberate: they must be gone from the reason in the
        // request, but still be in the field if the dialog refuses the amount.
        QTest::keyClicks(refund.reason, u"  Damaged  "_s);
        QTest::mouseClick(refund.submit, Qt::LeftButton);
        if (!accepted) {
            // Refused at the field: the dialog stays with the input in place.
            QTRY_VERIFY(refund.error->isVisible());
            QCOMPARE(refund.error->text(), text("rec.invalidAmount"));
            QCOMPARE(refund.reason->text(), u"  Damaged  "_s);
            QVERIFY(server->requestsTo(POST, path).isEmpty());
            route()->reject();
            QTRY_VERIFY(!route());
            QCOMPARE(listsAsked(), 1);
            QCOMPARE(listRequests().size(), 1);
            return;
        }
        QTRY_COMPARE(server->requestsTo(POST, path).size(), 1);
        const Json body = server->requestsTo(POST, path).first().json.value_or(Json());
        // The amount travels as a JSON number and not as the typed text, so "100.10" is compared
        // as 100.1.
        QCOMPARE(body["amount"].get<double>(), typed.toDouble());
        QCOMPARE(models::asString(body["reason"]), u"Damaged"_s);
        QCOMPARE(models::asString(body["notes"]), QString());
        QTRY_VERIFY(!route());
        QTRY_COMPARE(listRequests().size(), 2);
    }

    // When the server refuses, the dialog stays open with its message in the error label. The
    // submit button works again and the notes are kept, so the user can retry without typing them
    // anew.
    void refundFailureStaysInDialog()
    {
        const QString path = pathOf(RecordKind::transactions) + u"/6/refund"_s;
        server->onJson(POST, path, test::failure("Refund window closed"), 400);
        open(RecordKind::transactions);
        choose(u"refund"_s, test::j(R"({"id": 6, "transaction_type": "payment", "status": "completed", "amount": 50})"));
        RefundDialog refund;
        QTRY_VERIFY((refund = refundDialog()).whole());
        QTest::keyClicks(refund.notes, u"call back"_s);
        QTest::mouseClick(refund.submit, Qt::LeftButton);
        QTRY_COMPARE(refund.error->text(), u"Refund window closed"_s);
        QVERIFY(refund.submit->isEnabled());
        QCOMPARE(refund.notes->text(), u"call back"_s);
        route()->reject();
        QTRY_VERIFY(!route());
        QCOMPARE(listRequests().size(), 1);
    }
};

// The class has Q_OBJECT but is defined in a .cpp, so its moc output has to be included here,
// after the class definition; without it the meta-object code would be missing when linking.
KELO_TEST_MAIN(TestCustomerRecords)
#include "test_customer_records.moc"
