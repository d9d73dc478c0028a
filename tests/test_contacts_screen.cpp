// The contacts list against the fake server: the list query its controls
// make, the export file, table and tiles, row actions, the selection across
// pages and the bulk delete.
#include "await.h"
#include "contact_fixtures.h"
#include "custom_fields/cache.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/contacts/contacts_filters.h"
#include "areas/contacts/contacts_area.h"
#include "screens/contacts/contacts_screen.h"
#include "screens/contacts/csv_export.h"
#include "screens/contacts/lead_card.h"
#include "screens/customers/communications_tab.h"
#include "screens/customers/customer_card.h"
#include "screens/contacts/contacts_pages.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "ui/modal_route.h"
#include "ui/snack_bar.h"
#include "utils/csv_writer.h"
#include "widgets/action_icon_btn.h"
#include "widgets/app_dialog.h"
#include "widgets/bulk_message/bulk_message_sheet.h"
#include "widgets/contact_links.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

// ContactsView is a column type in the tables of statCards and columnsPerView. QTest keeps table
// cells by meta type and QFETCH reads them back by it, so the enum is registered here, outside the
// anonymous namespace.
Q_DECLARE_METATYPE(ContactsView)

namespace {

using namespace test::contacts;

// Expected texts go through the same lookup as the screen, so the comparisons hold for whichever
// language is active. Some tests have a local variable named text, which hides this helper for the
// rest of that function.
QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// The query of a request as "key=value" items, in the order sent.
QStringList itemsOf(const test::RecordedRequest &r) { return test::queryItemsOf(r); }

// The position is in viewport coordinates, which is what visualRect returns. The event goes to the
// viewport because an item view takes its mouse input there, not on the outer widget with its
// headers.
void click(QTableView *view, QPoint pos) { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pos); }

} // namespace

// Drives a real ContactsScreen with simulated clicks and keys, then checks both the requests that
// reached the fake server and what the widgets show. For each test init starts a client, scripts
// the replies and shows a window; the test fills rows, calls open and wraps its steps in
// reloadsAfter, which waits for the list to settle. The list reply is built from rows at each
// request, so a test changes the server's data by assigning rows and reloading. The page size and
// some caches outlive a test: init clears the caches, and tests that change the page size put 25
// back.
class TestContactsScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<ContactsScreen> screen;
    // Read when a list request arrives, not when the route is scripted, so assigning it affects
    // the next load. Scripted deletes and conversions do not touch it: after a successful DELETE
    // the list still returns the contact, and row positions stay as they were.
    QList<Json> rows;          // every contact the fake list pages through
    // Counted down by the list handler, one for each reply it holds. Set it before the step that
    // sends the request; each held reply then needs a server->release, or the screen stays
    // loading.
    int listHolds = 0;         // that many list replies wait for the test's release
    // Answers the company settings request. deleteOne has a local of the same name and so writes
    // this one through this->.
    bool reasonRequired = false;

    // Signs in with the company's statuses and users in the bootstrap.
    void signIn(const QString &role, const QStringList &permissions = {})
    {
        // Each status type occurs once, so a filter by type has something to leave out and
        // something to keep. The test of the whole query relies on that: for customers it expects
        // two entries, Qualified and Regular.
        Json extra = Json::object();
        extra["contact_statuses"] = test::j(R"([{"id": 1, "status_name": "New", "status_type": "lead"},
            {"id": 3, "status_name": "Qualified", "status_type": "both"},
            {"id": 4, "status_name": "Regular", "status_type": "customer"}])");
        // The second user has no names, which makes the assignee box fall back to the email
        // address as the label.
        extra["users"] = test::j(R"([{"id": 7, "email": "ann@shop.am", "first_name": "Ann", "last_name": "Bee"},
            {"id": 9, "email": "gor@shop.am", "first_name": "", "last_name": ""}])");
        // The base class's signIn is hidden by this one, hence the qualified call. QVERIFY leaves
        // just this helper on a failure; the failure is recorded, but the calling function goes
        // on.
        QVERIFY(ScreenFixture::signIn(role, permissions, extra));
    }

    // Called by init before the window exists, so the routes are ready when a screen sends its
    // first requests. Tests add their own routes for row actions and bulk calls on top of these.
    void scriptServer()
    {
        server->onJson(GET, u"/api/v1/contacts/lead-sources"_s,
                       test::envelope(test::j(R"([{"id": 2, "source_name": "Instagram"}, {"id": 5, "source_name": "Expo"}])")));
        // The first id is a number written as text and the second is not a number at all. The
        // query test expects the first to be sent as campaign_id=7.
        server->onJson(GET, u"/api/v1/contacts/campaigns"_s,
                       test::envelope(test::j(R"([{"id": "7", "campaign_name": "Spring sale"}, {"id": "x"}])")));
        // The two fields play different parts: size is searchable and serves the cf[size] filter,
        // while birth is shown in the list and adds the "Birth date" column that columnsPerView
        // expects after the mobile number.
        server->onJson(GET, u"/api/v1/custom-fields"_s, test::envelope(test::j(R"([
            {"id": 1, "field_name": "size", "field_label": "Size", "field_type": "text", "is_searchable": true, "sort_order": 1},
            {"id": 2, "field_name": "birth", "field_label": "Birth date", "field_type": "date", "show_in_list": true, "sort_order": 2}])")));
        // A handler instead of a fixed reply, because init registers it before deleteOne has set
        // the flag for its data row.
        server->respond(GET, u"/api/v1/company/settings"_s, [this](const test::RecordedRequest &) {
            Json settings = Json::object();
            settings["contact_delete_reason_required"] = reasonRequired;
            return test::ScriptedReply::json(test::envelope(settings));
        });
        // The reply is built before the hold is looked at. A held reply therefore carries the rows
        // of the moment the request came in, even if the test assigns others before releasing it;
        // debounceAndLatestQueryWins depends on this to produce a stale answer.
        server->respond(GET, kContacts, [this](const test::RecordedRequest &r) {
            const auto reply = test::ScriptedReply::json(test::pageOf(rows, r));
            if (listHolds == 0)
                return reply;
            // One hold is used up per request. With listHolds at 2 the next two replies wait and
            // the third goes out at once.
            --listHolds;
            return reply.held();
        });
    }

    // Returns once the first list load has ended, so a test can read items, cells and buttons
    // right away. Set rows, any extra routes and a narrow window size before calling it.
    ContactsScreen *open(ContactsView view, std::optional<QString> search = std::nullopt)
    {
        // A test may open a second screen after deleting the first, and the earlier requests stay
        // in the record. Comparing with this count keeps an old request from passing for the new
        // screen's load.
        const int before = int(listRequests().size());
        screen = place(new ContactsScreen(view, search, window.get()));
        // QTRY_VERIFY leaves its function with a bare return, which does not fit a function that
        // returns a pointer. Inside a void lambda it works: on a time-out the failure is recorded
        // and open still returns the screen.
        [&] { QTRY_VERIFY(listRequests().size() > before && !screen->isLoading()); }();
        test::drainEvents();   // the rows and controls made with the reply are shown a turn later
        return screen;
    }

    QList<test::RecordedRequest> listRequests() const { return requests(GET, kContacts); }

    // Runs a user step and waits for the reload it causes.
    template <typename Step>
    bool reloadsAfter(Step step)
    {
        // Counted before the step runs, so a load that starts, or even ends, during the step is
        // still seen.
        const qsizetype before = listRequests().size();
        step();
        // Both conditions are needed. After typing, the screen is idle until the pause is over, so
        // "not loading" alone would be true too early; a new request alone would return before its
        // reply is shown. True means at least one reload, so tests that need an exact number
        // compare listRequests().size() themselves.
        const bool reloaded = QTest::qWaitFor([&] { return listRequests().size() > before && !screen->isLoading(); }, 5000);
        test::drainEvents();
        return reloaded;
    }


    ResponsiveTable *table() const { return screen->table(); }
    // The ids come in the order of selection and the tests compare that order: ticking contact 3
    // and then 1 gives {3, 1}.
    QList<qint64> selected() const { return screen->selection().ids(); }

    // Centre of the i-th button of the actions cell of a row, of `count` buttons.
    QPoint actionPoint(int row, int index, int count) const
    {
        // Works out where the buttons are painted, as the point to click has to be computed from
        // the cell. The actions are the last column, and the right part is the one that shows it.
        QTableView *right = table()->rightPart();
        const QRect cell = right->visualRect(right->model()->index(row, right->model()->columnCount() - 1));
        const QRect box = cell.adjusted(9, 0, -14, 0);
        // Each button takes a slot of 36 pixels and the group is centred in the box. For a cell
        // 244 wide with 6 buttons, the box is 221, the group 216, and the rest of 5 gives an
        // offset of 2. Button 4 is then clicked at 9 + 2 + 4 * 36 + 15 = 170 from the cell's left
        // edge. A cell too narrow for the group starts it at the box's edge. A wrong count shifts
        // the group and can hit a neighbour.
        const int x = box.left() + qMax(0, (box.width() - count * 36) / 2);
        return QPoint(x + index * 36 + 15, cell.center().y());
    }
    void tickRow(int row)
    {
        // Column 0 holds the tick boxes. The row counts within the page on screen, so a contact's
        // row depends on the page size.
        QTableView *left = table()->leftPart();
        click(left, left->visualRect(left->model()->index(row, 0)).center());
    }
    void confirmDialog()
    {
        // The dialog appears some turns after the click that asks for it, hence the wait before
        // pressing.
        QTRY_VERIFY(inRoute<QPushButton>(u"appDialogConfirm"_s));
        QTest::mouseClick(inRoute<QPushButton>(u"appDialogConfirm"_s), Qt::LeftButton);
        // Waits for the dialog to close, which also happens when the server refuses the action. It
        // does not suit a dialog that stays open on confirm, such as the one with a blank reason
        // in deleteOne.
        QTRY_VERIFY(!route());
    }
    QString cellText(int row, int column) const
    {
        // The middle part's model has every column, including those the left and right parts show,
        // so any cell can be read through it. Column 0 is the tick box and 1 the name; the data
        // columns start at 2.
        QAbstractItemModel *model = table()->middlePart()->model();
        return model->data(model->index(row, column)).toString();
    }
    QStringList headers() const
    {
        QAbstractItemModel *model = table()->middlePart()->model();
        QStringList labels;
        for (int c = 1; c < model->columnCount(); ++c)   // after the check boxes
            labels.append(model->headerData(c, Qt::Horizontal).toString());
        return labels;
    }

    void pickDate(const QString &field, QDate day)
    {
        QWidget *picker = nullptr;
        // The whole expression runs again at each retry, so the picker is looked up afresh and a
        // widget replaced in the meantime is not used.
        QTRY_VERIFY((picker = shown<QWidget>(field)) && picker->findChild<QPushButton *>());
        QTest::mouseClick(picker->findChild<QPushButton *>(), Qt::LeftButton);
        QTRY_VERIFY(inRoute<QCalendarWidget>(u"datePickerCalendar"_s));
        auto *calendar = inRoute<QCalendarWidget>(u"datePickerCalendar"_s);
        // The range goes from the start of 2015 to the last day of next year: during 2024 the
        // latest day would be 2025-12-31. A day passed to this helper has to lie inside it.
        QCOMPARE(calendar->minimumDate(), QDate(2015, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(QDate::currentDate().year() + 1, 12, 31));
        calendar->setSelectedDate(day);
        QTest::mouseClick(inRoute<QPushButton>(u"pickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Checked before any test runs, because the expected limit=25 and the row arithmetic of
        // many tests rest on this shared value.
        QCOMPARE(ContactsArea::pageSize(), 25);
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        // Makes the page names known that globalSearchOpensAFreshAllContactsPage hands to
        // app_nav::buildPage.
        registerContactsScreens();
        // The start-up sets what the row actions open of the customers screens.
        contact_links::setCustomerCard(&customer_card::open);
        contact_links::setCommunications(&contact_communications::open);
    }

    // The client comes first, since scripting the server and signing in need it. Signing in comes
    // last, after the routes and the window. A test whose name lacks the exact ending
    // FollowsRights is already signed in as author when its body starts.
    void init()
    {
        startClient();
        rows.clear();
        listHolds = 0;
        reasonRequired = false;
        // Both of these caches outlive a screen. Left filled, the reason setting of one data row
        // of deleteOne would decide the dialog of the next.
        app_dialog::resetDeleteReasonCache();
        CustomFieldsCache::clear();
        scriptServer();
        // At this width the list is a table with frozen sides, which actionPoint and tickRow need.
        // tilesBelowTheBreakpoint narrows the window itself.
        QVERIFY(showWindow(QSize(1400, 900)));
        // The rights tests sign in with their own permissions.
        if (!QByteArray(QTest::currentTestFunction()).endsWith("FollowsRights"))
            signIn(u"author"_s);
    }

    void cleanup()
    {
        // The handlers set by the export tests capture local variables by reference. Those are
        // gone once the test returns, so the handler has to go too.
        file_dialogs::setSaveDialog({});
        endClient();
    }

    // ---- The query ---------------------------------------------------------------

    // Every control of the panel reaches the request, in the request's order.
    void fullListQueryFromTheScreen()
    {
        rows = {contactRow(1, "lead", u"Ani"_s)};
        open(ContactsView::all);
        // A control left at its default adds nothing to the query; no empty items are sent.
        QCOMPARE(itemsOf(listRequests().constLast()), (QStringList{u"page=1"_s, u"limit=25"_s}));

        QVERIFY(reloadsAfter([&] { QTest::keyClicks(shown<QLineEdit>(u"contactsSearch"_s), u"Ani"_s); }));
        QVERIFY(reloadsAfter([&] { QVERIFY(press(u"typeChip_customer"_s)); }));
        QVERIFY(press(u"contactsFilters"_s));
        QTRY_VERIFY(shown<QWidget>(u"contactsFilterPanel"_s));
        // The statuses follow the type: lead-only statuses are left out.
        QTRY_VERIFY(shown<QComboBox>(u"filterStatus"_s));
        // Qualified, which fits both types, and Regular. Index 1 below is Regular for this reason.
        QCOMPARE(shown<QComboBox>(u"filterStatus"_s)->count(), 2);

        // All four fields are typed in one step. The wait is for a reload after it, not for one
        // per field; the full query at the end shows that each text arrived.
        QVERIFY(reloadsAfter([&] {
            QTest::keyClicks(shown<QLineEdit>(u"filterName"_s), u"An"_s);
            QTest::keyClicks(shown<QLineEdit>(u"filterMobile"_s), u"+374"_s);
            QTest::keyClicks(shown<QLineEdit>(u"filterEmail"_s), u"@mail"_s);
            QTest::keyClicks(shown<QLineEdit>(u"filterCompany"_s), u"Ani & Co"_s);
        }));
        // Taken before the first choice, so the wait below asks for a load caused by the choices
        // and not for the one the typing caused.
        const qsizetype typed = listRequests().size();
        choose(shown<QComboBox>(u"filterStatus"_s), 1);     // Regular (4)
        choose(shown<QComboBox>(u"filterAssignee"_s), 0);   // unassigned
        choose(shown<QComboBox>(u"filterLeadSource"_s), 1); // Expo (5)
        choose(shown<QComboBox>(u"filterCampaign"_s), 1);   // "7" read as 7
        choose(shown<QComboBox>(u"filterCampaignMode"_s), 1);
        choose(shown<QComboBox>(u"filterCampaignChannel"_s), 2);
        // Choices reload at once, one request each at most (loads in a row queue up).
        QTRY_VERIFY(listRequests().size() > typed && !screen->isLoading());
        QTRY_VERIFY(shown<QComboBox>(u"filterAssignee"_s));
        QCOMPARE(shown<QComboBox>(u"filterAssignee"_s)->itemText(2), u"gor@shop.am"_s);
        pickDate(u"filterCreatedFrom"_s, QDate(2024, 3, 7));
        pickDate(u"filterCreatedTo"_s, QDate(2024, 12, 31));
        QVERIFY(reloadsAfter([&] { QTest::keyClicks(shown<QLineEdit>(u"filterCampaignDays"_s), u"30"_s); }));

        // Adds an empty custom field condition, whose widgets carry its index 0. The field has to
        // be chosen before its value means anything.
        QVERIFY(press(u"cfAddFilter"_s));
        QTRY_VERIFY(shown<QComboBox>(u"cfField_0"_s));
        QVERIFY(reloadsAfter([&] {
            choose(shown<QComboBox>(u"cfField_0"_s), 0);
            QTest::keyClicks(shown<QLineEdit>(u"cfValue_0"_s), u"XL"_s);
        }));
        QVERIFY(reloadsAfter([&] { choose(shown<QComboBox>(u"pageSize"_s), 2); }));   // 50

        // The comparison is exact and includes the order. "Unassigned" is sent as assigned_to=0,
        // so zero counts as a chosen value here and must not be dropped as if the filter were
        // empty. Dates go out as year-month-day, and a custom field is named by field_name, not by
        // its label.
        QCOMPARE(itemsOf(listRequests().constLast()),
                 (QStringList{u"page=1"_s, u"limit=50"_s, u"search=Ani"_s, u"contact_type=customer"_s, u"name=An"_s,
                              u"mobile=+374"_s, u"email=@mail"_s, u"company=Ani & Co"_s, u"status_id=4"_s,
                              u"lead_source_id=5"_s, u"assigned_to=0"_s, u"created_from=2024-03-07"_s,
                              u"created_to=2024-12-31"_s, u"campaign_id=7"_s, u"campaign_mode=not_received"_s,
                              u"campaign_channel=viber"_s, u"campaign_days=30"_s, u"cf[size]=XL"_s}));
        // The badge is not the number of query items: the request has 14 items besides page,
        // limit, search and type, while the button says 12. Search and type are not counted, as
        // the plain label after clearing shows.
        QCOMPARE(shown<QPushButton>(u"contactsFilters"_s)->accessibleName(), text("common.filters") + u" (12)"_s);

        // Clearing keeps the search text and the type.
        QVERIFY(reloadsAfter([&] { QVERIFY(press(u"filterClear"_s)); }));
        QCOMPARE(itemsOf(listRequests().constLast()),
                 (QStringList{u"page=1"_s, u"limit=50"_s, u"search=Ani"_s, u"contact_type=customer"_s}));
        // With nothing filtered the number disappears; it does not become "(0)".
        QCOMPARE(shown<QPushButton>(u"contactsFilters"_s)->accessibleName(), text("common.filters"));
        QTRY_VERIFY(shown<QLineEdit>(u"filterName"_s) && shown<QLineEdit>(u"filterName"_s)->text().isEmpty());
        choose(shown<QComboBox>(u"pageSize"_s), 1);   // back to 25 for the other tests
        QTRY_COMPARE(ContactsArea::pageSize(), 25);
    }

    // Typing waits for a pause; a load asked for during another runs after it
    // with the newest query, and only its reply is shown.
    void debounceAndLatestQueryWins()
    {
        rows = {contactRow(1, "lead", u"Ani"_s), contactRow(2, "customer", u"Aram"_s)};
        open(ContactsView::all);
        const qsizetype before = listRequests().size();
        // Two keys must end in one request. Right after typing none may have gone out, and then
        // the count rises by exactly one.
        QTest::keyClicks(shown<QLineEdit>(u"contactsSearch"_s), u"Ar"_s);
        QCOMPARE(asked(GET, kContacts), before);
        QCOMPARE(listRequests().size(), before);
        QTRY_COMPARE(listRequests().size(), before + 1);
        QTRY_VERIFY(!screen->isLoading());

        // The refresh's reply is held until the chips were pressed; it carries a
        // contact that must never show. The chips' load is held too, so the
        // check runs between the two replies.
        listHolds = 2;
        // The request of the refresh picks up this list and keeps it while held. Waiting for the
        // hold below, before rows is assigned again, is what makes sure of that.
        rows = {contactRow(3, "lead", u"Stale"_s)};
        QVERIFY(press(u"contactsRefresh"_s));
        QVERIFY(server->waitForHeld(1));
        QTRY_COMPARE(listRequests().size(), before + 2);
        rows = {contactRow(2, "customer", u"Aram"_s)};
        // Both presses come while the refresh is still loading. They must not send anything yet,
        // and the first one's query is replaced by the second's.
        QVERIFY(press(u"typeChip_customer"_s));
        QVERIFY(press(u"typeChip_lead"_s));
        QVERIFY(server->release(GET, kContacts));
        // Makes sure the stale reply has been taken by the client before the items are checked.
        // Without this wait the check could pass merely because the reply had not arrived.
        QVERIFY(taken->waitFor(GET, kContacts, int(before) + 2));
        QVERIFY(server->waitForHeld(1));   // the chips' load, started once the stale one ended
        test::drainEvents();
        for (const Contact &shownContact : screen->items())
            QVERIFY(shownContact.id != 3);
        QVERIFY(server->release(GET, kContacts));
        // Three loads in all since the start of the test's count: the search, the refresh and one
        // for the two chips.
        QTRY_VERIFY(!screen->isLoading());
        // The two chip loads asked for during the refresh ran as one, with the last query.
        QCOMPARE(listRequests().size(), before + 3);
        QVERIFY(itemsOf(listRequests().constLast()).contains(u"contact_type=lead"_s));
        // The fake list returns its rows without regard to the type asked for, so one item is
        // expected although the query says lead and the row is a customer.
        QCOMPARE(screen->items().size(), 1);

        // Emptying the search box reloads at once.
        QVERIFY(reloadsAfter([&] { shown<QLineEdit>(u"contactsSearch"_s)->clear(); }));
        QVERIFY(!itemsOf(listRequests().constLast()).join(u',').contains(u"search="_s));
    }

    void globalSearchOpensAFreshAllContactsPage()
    {
        rows = {contactRow(1, "lead", u"Ani"_s)};
        // Builds the page by its name, as the navigation does, with the global search text. open
        // is not used here, so the test puts the page into the window's layout and sets screen
        // itself.
        QWidget *page = app_nav::buildPage(u"contacts-all"_s, u"Ani S"_s, window.get());
        window->layout()->addWidget(page);
        screen = qobject_cast<ContactsScreen *>(page);
        QVERIFY(screen);
        QTRY_VERIFY(!listRequests().isEmpty() && !screen->isLoading());
        QCOMPARE(itemsOf(listRequests().constLast()), (QStringList{u"page=1"_s, u"limit=25"_s, u"search=Ani S"_s}));
        // Removes the first page, so the requests that follow come from the leads page. The
        // QPointer screen becomes null with it.
        delete page;
        QWidget *leads = app_nav::buildPage(u"contacts-leads"_s, u"ignored"_s, window.get());
        window->layout()->addWidget(leads);
        // The last request is the first page's until the new one arrives, and that one has no
        // contact type. The wait therefore cannot be met by the old request.
        QTRY_VERIFY(itemsOf(listRequests().constLast()).contains(u"contact_type=lead"_s));
        QVERIFY(!itemsOf(listRequests().constLast()).join(u',').contains(u"search"_s));
    }

    // ---- Toolbar, stat cards, paging ------------------------------------------------

    void statCards_data()
    {
        QTest::addColumn<ContactsView>("view");
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("values");
        // The first card shows the list's total and the others have no number, shown as "--". A
        // total of zero also reads "--", as the next row expects.
        QTest::newRow("leads") << ContactsView::leads << 3 << QStringList{u"3"_s, u"--"_s, u"--"_s, u"--"_s};
        QTest::newRow("no leads") << ContactsView::leads << 0 << QStringList{u"--"_s, u"--"_s, u"--"_s, u"--"_s};
        // No "Active" card: the server gives no such count.
        QTest::newRow("customers") << ContactsView::customers << 2 << QStringList{u"2"_s, u"--"_s};
        // This view has no row of cards, which the test sees as an empty list of values.
        QTest::newRow("all contacts") << ContactsView::all << 2 << QStringList();
    }

    void statCards()
    {
        QFETCH(ContactsView, view);
        QFETCH(int, total);
        QFETCH(QStringList, values);
        // The fake list's length is the total that both the cards and the title must show.
        for (int i = 0; i < total; ++i)
            rows.append(contactRow(10 + i, view == ContactsView::leads ? "lead" : "customer", u"N%1"_s.arg(i)));
        open(view);
        // This local hides the fixture's shown function, so the lookups in this test are written
        // with this->.
        QStringList shown;
        if (auto *stats = this->shown<StatCardsRow>(u"contactsStats"_s)) {
            for (QFrame *card : stats->cards()) {
                const QWidget *value = card->findChild<QWidget *>(u"statValue"_s);
                shown.append(value ? value->accessibleName() : u"<no value>"_s);
            }
        }
        QCOMPARE(shown, values);
        const auto *head = this->shown<ElidedLabel>(u"contactsTitle"_s);
        QVERIFY(head);
        const QString title = head->text();
        // With three contacts the title ends in " (3)". With none it must not end in " (0)", and
        // the pager below is missing as well.
        QCOMPARE(title.endsWith(u" (%1)"_s.arg(total)), total > 0);
        QCOMPARE(this->shown<QWidget>(u"page"_s) != nullptr, total > 0);
    }

    void pagingJumpsAndSharedPageSize()
    {
        // 300 contacts at 25 a page make the 12 pages expected below.
        for (int i = 0; i < 300; ++i)
            rows.append(contactRow(1000 + i, "lead", u"L%1"_s.arg(i)));
        open(ContactsView::leads);
        QCOMPARE(screen->pages(), 12);
        auto *jump = shown<QLineEdit>(u"pageGoTo"_s);
        // A page number beyond the end goes to the last page: 999 becomes 12. The box is emptied
        // after a jump that was carried out.
        QVERIFY(reloadsAfter([&] { QTest::keyClicks(jump, u"999"_s);
            QTest::keyClick(jump, Qt::Key_Return); }));
        QCOMPARE(screen->page(), 12);
        QVERIFY(jump->text().isEmpty());
        // The lower end is held in the same way, so 0 becomes page 1.
        QVERIFY(reloadsAfter([&] { QTest::keyClicks(jump, u"0"_s);
            QTest::keyClick(jump, Qt::Key_Return); }));
        QCOMPARE(screen->page(), 1);
        // Input that is no number must neither jump nor send anything, and stays in the box to be
        // corrected. The count taken here proves it later: after one click on page 3 it has risen
        // by exactly one.
        const qsizetype before = listRequests().size();
        QTest::keyClicks(jump, u"x2"_s);
        QTest::keyClick(jump, Qt::Key_Return);
        QCOMPARE(jump->text(), u"x2"_s);
        QVERIFY(shown<QToolButton>(u"pagePrevious"_s));
        // On page 1 there is no earlier page to go to.
        QVERIFY(!shown<QToolButton>(u"pagePrevious"_s)->isEnabled());
        QTRY_VERIFY(shown<QPushButton>(u"pageNumber_3"_s));
        QVERIFY(reloadsAfter([&] { QVERIFY(press(u"pageNumber_3"_s)); }));
        QCOMPARE(listRequests().size(), before + 1);
        QCOMPARE(screen->page(), 3);
        QCOMPARE(shownLabelText(u"pageText"_s),
                 i18n::trv(u"mkt2.pageOf"_s, {{u"a"_s, 3}, {u"b"_s, 12}}) + u"  ·  300"_s);

        // A page size chosen here holds for the next contacts list too.
        QVERIFY(reloadsAfter([&] { choose(shown<QComboBox>(u"pageSize"_s), 3); }));   // 100
        // The old screen has to go before another is opened, or lookups by object name could find
        // its widgets. The chosen size stays, as it belongs to ContactsArea and not to the screen.
        delete screen;
        open(ContactsView::customers);
        QVERIFY(itemsOf(listRequests().constLast()).contains(u"limit=100"_s));
        // The size is shared by the whole run, so it is put back to 25 here.
        choose(shown<QComboBox>(u"pageSize"_s), 1);
        QTRY_COMPARE(ContactsArea::pageSize(), 25);
    }

    // ---- Export ------------------------------------------------------------------------

    // Every CSV cell the client writes: quoted, and led by "'" only where a
    // spreadsheet would run it as a formula.
    void csvCell_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << u"Ani"_s << u"\"Ani\""_s;
        QTest::newRow("quotes doubled") << u"He said \"hi\""_s << u"\"He said \"\"hi\"\"\""_s;
        QTest::newRow("newline kept inside") << u"Komitas 12\nYerevan"_s << u"\"Komitas 12\nYerevan\""_s;
        QTest::newRow("empty") << QString() << u"\"\""_s;
        // The apostrophe goes inside the quotes, in front of the value, so that a spreadsheet
        // takes the cell as text.
        QTest::newRow("formula =") << u"=SUM(A1)"_s << u"\"'=SUM(A1)\""_s;
        QTest::newRow("formula @") << u"@cmd"_s << u"\"'@cmd\""_s;
        // Both rules at once: the value gets its apostrophe and its own quotes are doubled, which
        // turns =\"x\" into '=\"\"x\"\" between the outer quotes.
        QTest::newRow("formula and quote") << u"=\"x\""_s << u"\"'=\"\"x\"\"\""_s;
        QTest::newRow("= even before digits") << u"=1"_s << u"\"'=1\""_s;
        // Leading white space does not hide a formula. The tab stays in the value and the
        // apostrophe goes before it.
        QTest::newRow("formula after a tab") << u"\t=SUM(A1)"_s << u"\"'\t=SUM(A1)\""_s;
        QTest::newRow("formula after a carriage return") << u"\r=1+1"_s << u"\"'\r=1+1\""_s;
        // A leading plus or minus is ambiguous. It is left alone when digits follow with nothing
        // but blanks, dashes, dots and parentheses, so phone numbers and negative amounts keep
        // their form.
        QTest::newRow("mobile number") << u"+37499123456"_s << u"\"+37499123456\""_s;
        QTest::newRow("phone with blanks, dashes and parentheses")
            << u"+374 (10) 54-54.54"_s << u"\"+374 (10) 54-54.54\""_s;
        QTest::newRow("negative amount") << u"-5"_s << u"\"-5\""_s;
        QTest::newRow("negative decimal") << u"-1240000.50"_s << u"\"-1240000.50\""_s;
        // The second sign makes this a sum, not an amount, so it is treated as a formula.
        QTest::newRow("sum after a minus") << u"-2+3"_s << u"\"'-2+3\""_s;
        QTest::newRow("call after a plus") << u"+cmd|' /C calc'!A0"_s << u"\"'+cmd|' /C calc'!A0\""_s;
        QTest::newRow("letters after a minus") << u"-A1"_s << u"\"'-A1\""_s;
        // Without a digit there is no number to preserve, so a sign on its own, or with blanks and
        // parentheses, gets the apostrophe.
        QTest::newRow("a sign alone") << u"-"_s << u"\"'-\""_s;
        QTest::newRow("a sign and blanks") << u"+ ( )"_s << u"\"'+ ( )\""_s;
        QTest::newRow("a plus inside is plain") << u"1+1"_s << u"\"1+1\""_s;
    }

    void csvCell()
    {
        QFETCH(QString, value);
        QFETCH(QString, cell);
        QCOMPARE(csv::cell(value), cell);
    }

    void exportWritesTheRowsOnScreen()
    {
        // One row gathers the awkward values: quotes, a formula, a line break inside the company
        // and a null status, which must come out as an empty quoted cell.
        Json tricky = contactRow(1, "lead", u"Ani \"A\""_s, u"=HYPERLINK(1)"_s);
        tricky["contact_company_name"] = "Ani & Co\nYerevan";
        tricky["status_name"] = nullptr;
        Json customer = contactRow(2, "customer", u"Արամ"_s, u"Պետրոսյան"_s);
        customer["phone"] = "010545454";
        customer["email"] = "@home";
        rows = {tricky, customer};
        open(ContactsView::all);

        QTemporaryDir dir;
        QStringList asked;
        // Stands in for the native file dialog, which a test could not operate. It records what it
        // was asked and returns a path without an extension; the file is then looked for as
        // mine.csv.
        file_dialogs::setSaveDialog([&](QWidget *, const QString &title, const QString &name, const QString &filter) {
            asked = {title, name, filter};
            return dir.filePath(u"mine"_s);   // the extension is added
        });
        QVERIFY(press(u"contactsExport"_s));
        // Checked without waiting, so the dialog has to be asked for during the click itself. The
        // writing may end later, which is why the message below is waited for.
        QCOMPARE(asked, (QStringList{text("common.export"), u"contacts_export.csv"_s, u"CSV (*.csv)"_s}));
        QTRY_COMPARE(snack(), text("contacts.exported"));

        QFile file(dir.filePath(u"mine.csv"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The UTF-8 byte order mark, by which spreadsheets recognise the encoding; without it the
        // Armenian names could be read as another character set.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Line breaks stand between rows, with none after the last.
        QVERIFY(!bytes.endsWith('\n'));
        const QStringList header{text("contacts.firstName"), text("contacts.lastName"), text("contacts.mobile"),
                                 text("contacts.phone"), text("contacts.email"), text("contacts.company"),
                                 text("contacts.type"), text("contacts.status")};
        QStringList quoted;
        for (const QString &h : header)
            quoted.append(csv::cell(h));
        // Built by hand and compared byte for byte, so the column order, the quoting of empty
        // cells and the separators are all fixed. The line break in the company stays inside its
        // quotes and does not start a new row.
        const QString expected = QChar(0xFEFF) + quoted.join(u',') + u'\n'
            + u"\"Ani \"\"A\"\"\",\"'=HYPERLINK(1)\",\"+37499110001\",\"\",\"ani \"\"a\"\"@mail.am\","
              u"\"Ani & Co\nYerevan\",\""_s + text("contacts.lead") + u"\",\"\""_s + u'\n'
            + u"\"Արամ\",\"Պետրոսյան\",\"+37499110002\",\"010545454\",\"'@home\",\"\",\""_s
            + text("contacts.customer") + u"\",\"New\""_s;
        QCOMPARE(bytes, expected.toUtf8());
    }

    void exportWithNothingOrCancelled()
    {
        open(ContactsView::all);
        int asked = 0;
        // An empty path is how the dialog reports that it was cancelled.
        file_dialogs::setSaveDialog([&](QWidget *, const QString &, const QString &, const QString &) {
            ++asked;
            return QString();
        });
        QVERIFY(press(u"contactsExport"_s));
        QTRY_COMPARE(snack(), text("contacts.nothingToExport"));
        // With no rows the user is told so before being asked for a file name.
        QCOMPARE(asked, 0);
        // Takes the first message away, so the check at the end is not reading an old one.
        SnackBar::current(window.get())->dismiss();

        rows = {contactRow(1, "lead", u"Ani"_s)};
        QVERIFY(reloadsAfter([&] { QVERIFY(press(u"contactsRefresh"_s)); }));
        QVERIFY(press(u"contactsExport"_s));
        QCOMPARE(asked, 1);
        test::drainEvents();   // the cancelled export has run its course
        // Cancelling is neither a success nor an error, so neither message may appear.
        QVERIFY(snack() != text("contacts.exported") && snack() != text("common.error"));
    }

    void toolbarFollowsRights()
    {
        // The right to create leads counts in the leads view alone: the button to add is missing
        // from the list of all contacts and present there. Exporting is not covered by it.
        signIn(u"manager"_s, {u"leads.create"_s});
        open(ContactsView::all);
        QVERIFY(!shown<QPushButton>(u"contactsExport"_s));
        QVERIFY(!shown<QPushButton>(u"contactsAdd"_s));
        delete screen;
        open(ContactsView::leads);
        QVERIFY(shown<QPushButton>(u"contactsAdd"_s));
        QVERIFY(shown<QPushButton>(u"contactsFilters"_s));
    }

    // ---- Table and tiles ------------------------------------------------------------------

    void columnsPerView_data()
    {
        QTest::addColumn<ContactsView>("view");
        QTest::addColumn<QStringList>("labels");
        // The columns that all three views begin with. "Birth date" is the label from the server's
        // custom field and so is not looked up as a translation.
        const QStringList lead{text("common.name"), text("contacts.mobile"), u"Birth date"_s, text("contacts.email"),
                               text("contacts.company")};
        QTest::newRow("all") << ContactsView::all
                             << lead + QStringList{text("contacts.type"), text("contacts.status"),
                                                   text("contacts.assignedTo"), i18n::contactsText("c2.created"),
                                                   text("common.actions")};
        QTest::newRow("leads") << ContactsView::leads
                               << lead + QStringList{text("contacts.leadSource"), text("contacts.status"),
                                                     text("leads.score"), i18n::contactsText("c2.created"), text("common.actions")};
        QTest::newRow("customers") << ContactsView::customers
                                   << lead + QStringList{text("customers.debit"), text("customers.credit"),
                                                         text("customers.balance"), text("customers.lastPurchase"),
                                                         text("common.actions")};
    }

    void columnsPerView()
    {
        QFETCH(ContactsView, view);
        QFETCH(QStringList, labels);
        rows = {contactRow(1, "lead", u"Ani"_s)};
        open(view);
        // Waits, because one of the columns depends on the custom fields reply and not on the list
        // reply.
        QTRY_COMPARE(headers(), labels);
        ResponsiveTable *t = table();
        QVERIFY(!t->isNarrow());
        QVERIFY(t->isFrozen());
        // The three parts have the same columns and each hides those that belong to the others.
        // Every column is checked against the left and right parts, so one shown on the wrong side
        // is caught.
        const int columns = t->middlePart()->model()->columnCount();
        // The check boxes and the name on the left, the actions on the right.
        for (int c = 0; c < columns; ++c) {
            QCOMPARE(t->leftPart()->isColumnHidden(c), c > 1);
            QCOMPARE(t->rightPart()->isColumnHidden(c), c != columns - 1);
        }
    }

    void cellsOfTheCustomersView()
    {
        Json a = contactRow(1, "customer", u"Ani"_s);
        // The custom fields arrive as JSON text inside a string, not as an object, and still have
        // to be read.
        a["custom_fields"] = R"({"birth": "1990-05-04"})";
        a["last_contacted_at"] = "2024-03-07T10:00:00Z";
        Json b = contactRow(2, "customer", u"A company name of forty characters"_s, u"x"_s);
        // Without a mobile number the mobile column shows the phone number instead.
        b["mobile"] = nullptr;
        b["phone"] = "010545454";
        rows = {a, b};
        // The totals mix text and numbers on purpose. Text \"12.5\" must be shown as 12.50 AMD,
        // just as the number 0 gives 0.00 AMD.
        server->onJson(GET, u"/api/v1/customer-interactions/transactions/customer-summary/1"_s,
                       test::envelope(test::j(R"({"total_debit": "12.5", "total_payment": 0, "balance": -20})")));
        server->on(GET, u"/api/v1/customer-interactions/transactions/customer-summary/2"_s,
                   test::ScriptedReply::json(test::failure("no summary"), 500));
        open(ContactsView::customers);
        // The summaries are asked for per contact and one fails. The failed one gets no entry, and
        // its cells show a dash while the other row has its amounts.
        QTRY_COMPARE(screen->finance().size(), 1);
        // For this view the columns are 2 mobile, 3 birth date, 4 email, 5 company, 6 debit, 7
        // credit, 8 balance and 9 the last date, which comes from last_contacted_at.
        QCOMPARE(cellText(0, 2), u"+37499110001"_s);
        QCOMPARE(cellText(1, 2), u"010545454"_s);
        QCOMPARE(cellText(0, 3), u"04/05/1990"_s);
        QCOMPARE(cellText(1, 3), u"-"_s);
        QCOMPARE(cellText(0, 6), u"12.50 AMD"_s);
        QCOMPARE(cellText(0, 7), u"0.00 AMD"_s);
        QCOMPARE(cellText(0, 8), u"-20.00 AMD"_s);
        QCOMPARE(cellText(1, 6), u"—"_s);
        QCOMPARE(cellText(0, 9), i18n::fmtShortDate(QDateTime(QDate(2024, 3, 7), QTime(10, 0), Qt::UTC)));
        QCOMPARE(cellText(1, 9), text("customers.never"));
        QCOMPARE(cellText(1, 1), u"A company name of forty…"_s);
    }

    void clamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("shown");
        // Nothing but blanks counts as no value and is shown as a dash.
        QTest::newRow("blank") << u"  "_s << 10 << u"—"_s;
        // Blanks at the ends are removed before measuring, so 5 characters fit a limit of 3.
        QTest::newRow("fits") << u" Ani "_s << 3 << u"Ani"_s;
        // 40 characters, the last blank before 34 at index 28, then at index 20.
        QTest::newRow("cut at the blank") << u"aaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbb"_s << 34
                                          << u"aaaaaaaaaaaaaaaaaaaaaaaaaaaa…"_s;
        // Cutting at index 20 would throw away too much, so the word is cut at the limit: 20
        // letters, the blank and 13 more letters make 34, and the ellipsis comes on top of that.
        QTest::newRow("blank too far back") << u"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbb"_s << 34
                                            << u"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbb…"_s;
    }

    void clamp()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, shown);
        QCOMPARE(contact_cells::clamp(text, max), shown);
    }

    // A cut company name opens in full from its cell, without opening the row.
    void clampedCellOpensTheWholeText()
    {
        // 47 characters, over the limit of 34. The last blank before the limit is at index 31, so
        // the cell should read \"Ararat Furniture and Home Goods…\".
        const QString company = u"Ararat Furniture and Home Goods Trading Company"_s;
        Json a = contactRow(1, "customer", u"Ani"_s);
        a["contact_company_name"] = company;
        rows = {a};
        open(ContactsView::all);
        QTableView *middle = table()->middlePart();
        // Found by its heading, since the position depends on the view and on the custom fields
        // shown. It stays -1 if the heading is missing, which the check after the loop reports.
        int column = -1;
        for (int c = 0; c < middle->model()->columnCount(); ++c) {
            if (middle->model()->headerData(c, Qt::Horizontal).toString() == text("contacts.company"))
                column = c;
        }
        QVERIFY(column >= 0);
        QCOMPARE(cellText(0, column), contact_cells::clamp(company, 34));
        QVERIFY(cellText(0, column).endsWith(u'…'));
        // A cell outside the viewport has a rectangle that a click cannot reach.
        middle->scrollTo(middle->model()->index(0, column));
        const QRect cell = middle->visualRect(middle->model()->index(0, column));
        // Clicks a little inside the left edge, where the text is. The text takes the click, not
        // the row.
        QTest::mouseClick(middle->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 20, cell.center().y()));
        QTRY_VERIFY(inRoute<QLabel>(u"clampFullText"_s));
        QCOMPARE(inRoute<QLabel>(u"clampFullText"_s)->accessibleName(), company);
        // The card of the row did not open underneath.
        for (QWidget *w : route()->findChildren<QWidget *>())
            QVERIFY(!qobject_cast<CustomerDetailScreen *>(w));
        // The dialog is closed by the test itself, so that cleanup does not meet an open route.
        route()->reject();
        QTRY_VERIFY(!route());

        // A name that fits has no such click: the row opens as before.
        QCOMPARE(contact_cells::clampedCell(u"Short Ltd"_s, 34).onTextTap, nullptr);
    }

    // The communications button counts logged communications and social messages.
    void communicationsBadge_data()
    {
        // QVariant lets a row pass a number, a text or nothing at all; the last leaves the key out
        // of the contact.
        QTest::addColumn<QVariant>("communications");
        QTest::addColumn<QVariant>("social");
        QTest::addColumn<int>("count");
        QTest::newRow("both") << QVariant(2) << QVariant(3) << 5;
        // A count sent as text is read as a number, and a missing one adds nothing: 0 + 4 = 4.
        QTest::newRow("only social, as text") << QVariant() << QVariant(u"4"_s) << 4;
        QTest::newRow("both zero") << QVariant(0) << QVariant(0) << 0;
        QTest::newRow("neither") << QVariant() << QVariant() << 0;
    }

    void communicationsBadge()
    {
        QFETCH(QVariant, communications);
        QFETCH(QVariant, social);
        QFETCH(int, count);
        Json row = contactRow(1, "lead", u"Ani"_s);
        for (const auto &[key, value] : {std::pair{"communications_count", communications}, std::pair{"social_messages_count", social}}) {
            if (value.typeId() == QMetaType::Int)
                row[key] = value.toInt();
            else if (value.isValid())
                row[key] = value.toString();
        }
        // The columns are built directly, without a screen. Actions that are not set get no
        // button, so just two remain: communications first and view last.
        ContactsColumnsInput input;
        input.actions.communications = [](const Contact &) {};
        input.actions.view = [](const Contact &) {};
        const QList<TableColumnDef<Contact>> columns = contacts_table::columns(input);
        const TableCell actions = columns.last().cell(Contact::fromJson(row));
        QCOMPARE(actions.actions.size(), 2);
        QCOMPARE(actions.actions.first().count, count);
        // The count belongs to the communications button and must not spill over to its neighbour.
        QCOMPARE(actions.actions.last().count, 0);

        // The button draws the badge, and says the count to a screen reader.
        ActionIconBtn plain(u"forum"_s, T::accent, [] {}, i18n::contactsText("c2.communications"), QString());
        ActionIconBtn counted(u"forum"_s, T::accent, [] {}, i18n::contactsText("c2.communications"), QString());
        counted.setCount(count);
        // Neither button is ever shown, so no layout sizes them. Both get their own preferred size
        // before being drawn.
        plain.resize(plain.sizeHint());
        counted.resize(counted.sizeHint());
        // Compares the pixels with a button that has no count. With a count of 0 the pictures must
        // be equal, so an empty badge would be noticed too.
        QCOMPARE(counted.grab().toImage() != plain.grab().toImage(), count > 0);
        QCOMPARE(counted.accessibleName(), count > 0 ? i18n::contactsText("c2.communications") + u" ("_s + QString::number(count) + u')'
                                                     : i18n::contactsText("c2.communications"));
    }

    void badges_data()
    {
        QTest::addColumn<QVariant>("color");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("six digits") << QVariant(u"#10b981"_s) << QColor(0x10b981);
        // An invalid colour in this column means that the value is refused and the accent colour
        // is used.
        QTest::newRow("four digits") << QVariant(u"#12ab"_s) << QColor();
        // QColor itself knows this name, so the refusal shows that a colour is accepted by its
        // form and not by whether QColor can read it.
        QTest::newRow("a name") << QVariant(u"red"_s) << QColor();
        QTest::newRow("not hex") << QVariant(u"#12345G"_s) << QColor();
        QTest::newRow("none") << QVariant() << QColor();
    }

    void badges()
    {
        QFETCH(QVariant, color);
        QFETCH(QColor, shown);
        // From here on text is the status colour, not the helper; an absent value becomes nullopt,
        // a different case from an unreadable text.
        const std::optional<QString> text = color.isValid() ? std::optional(color.toString()) : std::nullopt;
        QCOMPARE(contact_cells::statusColor(text), shown.isValid() ? shown : T::accent);
        // A contact without a score is treated as having 0 and gets the red of the lowest band. 40
        // gets amber and 70 green.
        QCOMPARE(contact_cells::score(std::nullopt).pill->label, u"0"_s);
        QCOMPARE(contact_cells::score(std::nullopt).pill->color, QColor(0xEF4444));
        QCOMPARE(contact_cells::score(40).pill->color, QColor(0xF59E0B));
        QCOMPARE(contact_cells::score(70).pill->color, QColor(0x22C55E));
    }

    void tilesBelowTheBreakpoint()
    {
        // A contact with neither mobile number nor email, for which the tile's second line has
        // nothing to show.
        Json bare = contactRow(2, "customer", u"Aram"_s);
        bare["mobile"] = nullptr;
        bare["email"] = nullptr;
        rows = {contactRow(1, "lead", u"Ani"_s), bare};
        // Resized before opening, so the list has the narrow width from its first layout on.
        window->resize(700, 900);
        open(ContactsView::all);
        QTRY_VERIFY(table()->isNarrow());
        QTRY_COMPARE(table()->cardList()->findChildren<QWidget *>(u"contactTile"_s).size(), 2);
        const QList<QWidget *> tiles = table()->cardList()->findChildren<QWidget *>(u"contactTile"_s);
        ElidedLabel *firstSubtitle = nullptr;
        ElidedLabel *secondSubtitle = nullptr;
        QCheckBox *secondCheck = nullptr;
        QVERIFY(firstSubtitle = tiles.at(0)->findChild<ElidedLabel *>(u"tileSubtitle"_s));
        QVERIFY(secondSubtitle = tiles.at(1)->findChild<ElidedLabel *>(u"tileSubtitle"_s));
        QVERIFY(secondCheck = tiles.at(1)->findChild<QCheckBox *>(u"tileCheck"_s));
        // The mobile number and the score are joined by a dot. The customer without contact data
        // has an empty line, with no separator left over.
        QCOMPARE(firstSubtitle->text(), u"+37499110001 · ★ 55"_s);
        QCOMPARE(secondSubtitle->text(), QString());
        // A tick on a tile goes into the same selection as one in the table, and brings up the
        // same bar.
        QTest::mouseClick(secondCheck, Qt::LeftButton);
        QTRY_COMPARE(selected(), (QList<qint64>{2}));
        QTRY_VERIFY(shown<QWidget>(u"selectionBar"_s));

        // The layout has to change back while the screen is open, without being built anew by the
        // test.
        window->resize(1400, 900);
        QTRY_VERIFY(!table()->isNarrow());
    }

    // ---- Row actions ----------------------------------------------------------------------------

    void typeChanges_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("done");
        QTest::newRow("convert a lead") << QByteArray("lead") << u"/api/v1/contacts/5/convert"_s
                                        << i18n::contactsText("c2.convertConfirmTitle") << text("contacts.converted");
        QTest::newRow("revert a customer") << QByteArray("customer") << u"/api/v1/contacts/5/revert"_s
                                           << i18n::contactsText("c2.revertConfirmTitle") << i18n::contactsText("c2.reverted");
    }

    void typeChanges()
    {
        QFETCH(QByteArray, type);
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, done);
        // 30 contacts give a second page. Index 26 is its second row, since 25 are on the first
        // page, and that is why row 1 is clicked below.
        for (int i = 0; i < 30; ++i)
            rows.append(contactRow(100 + i, "lead", u"P%1"_s.arg(i)));
        rows[26] = contactRow(5, type.constData(), u"Ani"_s);
        open(ContactsView::all);
        QTRY_VERIFY(shown<QPushButton>(u"pageNumber_2"_s));
        QVERIFY(reloadsAfter([&] { QVERIFY(press(u"pageNumber_2"_s)); }));
        server->onJson(POST, path, test::envelope(nullptr));

        // communications, view, add task, edit, convert or revert, delete; the fifth changes the type.
        QTest::mouseClick(table()->rightPart()->viewport(), Qt::LeftButton, {}, actionPoint(1, 4, 6));
        QTRY_VERIFY(inRoute<QLabel>(u"appDialogTitle"_s));
        QCOMPARE(inRoute<QLabel>(u"appDialogTitle"_s)->text(), title);
        // Cancels first: the question alone must not send anything. The same button is then
        // pressed again and confirmed.
        QTest::mouseClick(inRoute<QPushButton>(u"appDialogCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());
        QCOMPARE(asked(POST, path), 0);
        QVERIFY(server->requestsTo(POST, path).isEmpty());

        QVERIFY(reloadsAfter([&] {
            QTest::mouseClick(table()->rightPart()->viewport(), Qt::LeftButton, {}, actionPoint(1, 4, 6));
            confirmDialog();
        }));
        // One request for the two openings of the dialog, and with no body, as the path says
        // everything.
        const auto sent = server->requestsTo(POST, path);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().body.isEmpty());
        QTRY_COMPARE(snack(), done);
        QVERIFY(itemsOf(listRequests().constLast()).contains(u"page=2"_s));   // the page on screen
    }

    void deleteOne_data()
    {
        QTest::addColumn<bool>("reasonRequired");
        QTest::addColumn<QString>("typed");
        // Here "none" is a marker of this test meaning that no request is sent. An empty value
        // means something else: a request is sent and its body is empty.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no reason asked") << false << QString() << QByteArray();
        // The blanks around the reason are removed before it is sent.
        QTest::newRow("reason given") << true << u"  duplicate  "_s << QByteArray(R"({"reason":"duplicate"})");
        QTest::newRow("blank reason sends nothing") << true << u"   "_s << QByteArray("none");
    }

    void deleteOne()
    {
        QFETCH(bool, reasonRequired);
        QFETCH(QString, typed);
        QFETCH(QByteArray, body);
        // The server's setting has to be in place before the delete button asks for it.
        this->reasonRequired = reasonRequired;
        rows = {contactRow(5, "lead", u"Ani"_s)};
        server->onJson(DELETE, u"/api/v1/contacts/5"_s, test::envelope(nullptr));
        open(ContactsView::all);
        // Button 5 of the 6 that an author sees for a lead is delete.
        QTest::mouseClick(table()->rightPart()->viewport(), Qt::LeftButton, {}, actionPoint(0, 5, 6));
        if (reasonRequired) {
            QTRY_VERIFY(inRoute<QPlainTextEdit>(u"reasonField"_s));
            QTest::keyClicks(inRoute<QPlainTextEdit>(u"reasonField"_s), typed);
        }
        if (body == "none") {
            QTRY_VERIFY(inRoute<QPushButton>(u"appDialogConfirm"_s));
            // Confirming with a blank reason must leave the dialog open. The next click depends on
            // it, as the cancel button is looked up in the open route.
            QTest::mouseClick(inRoute<QPushButton>(u"appDialogConfirm"_s), Qt::LeftButton);
            QTest::mouseClick(inRoute<QPushButton>(u"appDialogCancel"_s), Qt::LeftButton);
            QTRY_VERIFY(!route());
            QCOMPARE(asked(DELETE, u"/api/v1/contacts/5"_s), 0);
            QVERIFY(server->requestsTo(DELETE, u"/api/v1/contacts/5"_s).isEmpty());
            return;
        }
        QVERIFY(reloadsAfter([&] { confirmDialog(); }));
        const auto sent = server->requestsTo(DELETE, u"/api/v1/contacts/5"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
    }

    // Without a mouse: every row action is in the accessible tree under its
    // row's name, and the context-menu key reaches it from the keyboard.
    void rowActionsWithoutAMouse()
    {
        rows = {contactRow(5, "lead", u"Ani"_s), contactRow(6, "lead", u"Bob"_s)};
        server->onJson(DELETE, u"/api/v1/contacts/6"_s, test::envelope(nullptr));
        open(ContactsView::all);
        QTRY_COMPARE(table()->middlePart()->model()->rowCount(), 2);

        QMap<QString, QStringList> actionsOf;   // row name: its actions
        QStringList checks;
        // The parts and their cells lie at different depths, so the whole tree below the table is
        // walked. A lambda cannot name itself when declared with auto, hence std::function.
        const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface *child = node->child(i);
                const QString name = child->text(QAccessible::Name);
                if (child->role() == QAccessible::Button) {
                    // A button's name is the action followed by the row's name. Cutting off the
                    // row's name and the blank leaves the action: 13 characters for "Ani
                    // Sargsyan", which has 12.
                    for (const QString &row : {u"Ani Sargsyan"_s, u"Bob Sargsyan"_s}) {
                        if (name.endsWith(u' ' + row))
                            actionsOf[row].append(name.chopped(row.size() + 1));
                    }
                } else if (child->role() == QAccessible::CheckBox) {
                    checks.append(name);
                }
                walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(table()));
        // Both rows must be found, and with the same actions. QMap sorts its keys, so the order
        // here does not depend on the walk.
        QCOMPARE(actionsOf.keys(), (QStringList{u"Ani Sargsyan"_s, u"Bob Sargsyan"_s}));
        QVERIFY(actionsOf.value(u"Ani Sargsyan"_s).contains(text("common.edit")));
        QCOMPARE(actionsOf.value(u"Ani Sargsyan"_s), actionsOf.value(u"Bob Sargsyan"_s));
        // The first check box found is the one in the header, which selects the page, so it is
        // left out.
        QCOMPARE(checks.mid(1), (QStringList{u"Select Ani Sargsyan"_s, u"Select Bob Sargsyan"_s}));

        QTableView *middle = table()->middlePart();
        // The first key press makes the first row current and the second one moves to Bob, as the
        // menu's name confirms.
        QTest::keyClick(middle, Qt::Key_Down);
        QTest::keyClick(middle, Qt::Key_Down);
        QTest::keyClick(middle, Qt::Key_Menu);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(menu->accessibleName(), u"Bob Sargsyan"_s);
        QAction *remove = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == text("common.delete"))
                remove = action;
        }
        QVERIFY(remove);
        // Triggering an action from code does not close its menu, so that is done separately
        // before the dialog is answered.
        remove->trigger();
        menu->close();
        QVERIFY(reloadsAfter([&] { confirmDialog(); }));
        QCOMPARE(server->requestsTo(DELETE, u"/api/v1/contacts/6"_s).size(), 1);
    }

    void refusedActionShowsTheServerText()
    {
        rows = {contactRow(5, "lead", u"Ani"_s)};
        // The text of the failure is what the user must see, not a general error message.
        server->on(DELETE, u"/api/v1/contacts/5"_s, test::ScriptedReply::json(test::failure("Has open orders"), 409));
        open(ContactsView::all);
        const qsizetype before = listRequests().size();
        QTest::mouseClick(table()->rightPart()->viewport(), Qt::LeftButton, {}, actionPoint(0, 5, 6));
        confirmDialog();
        QTRY_COMPARE(snack(), u"Has open orders"_s);
        // A refused delete changes nothing, so the list is not read again and the row remains.
        QCOMPARE(asked(GET, kContacts), before);
        QCOMPARE(listRequests().size(), before);
        QCOMPARE(screen->items().size(), 1);
    }

    void viewSheetFallsBackToTheRow()
    {
        Json row = contactRow(5, "customer", u"Ani"_s);
        row["notes"] = "Call after 18:00";
        // A number stands for yes here, and the email consent, which the row lacks, reads as no.
        row["sms_consent"] = 1;
        rows = {row};
        // The full contact cannot be read, so the sheet has to be filled from the row already in
        // the list.
        server->on(GET, u"/api/v1/contacts/5"_s, test::ScriptedReply::json(test::failure("gone"), 500));
        open(ContactsView::all);
        QTest::mouseClick(table()->rightPart()->viewport(), Qt::LeftButton, {}, actionPoint(0, 1, 6));
        QTRY_VERIFY(inRoute<QLabel>(u"viewTitle"_s));
        QCOMPARE(inRoute<QLabel>(u"viewTitle"_s)->text(), u"Ani Sargsyan"_s);
        // Each value label is named after its text key, so a line can be read without knowing its
        // position.
        const auto value = [&](const char *key) {
            return inRoute<QLabel>(u"viewValue_"_s + QString::fromLatin1(key))->text();
        };
        QCOMPARE(value("contacts.email"), u"ani@mail.am"_s);
        QCOMPARE(value("contacts.phone"), u"—"_s);
        QCOMPARE(value("contacts.type"), text("contacts.customer"));
        QCOMPARE(value("c2.lastContacted"), text("customers.never"));
        QCOMPARE(value("contacts.smsConsent"), text("common.yes"));
        QCOMPARE(value("contacts.emailConsent"), text("common.no"));
        QCOMPARE(value("contacts.notes"), u"Call after 18:00"_s);
        // One attempt was made; the failure is not tried again.
        QCOMPARE(server->requestsTo(GET, u"/api/v1/contacts/5"_s).size(), 1);
    }

    void rowOpensTheRightPage_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("button");   // -1: a tap on the row
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("lead taps open the lead card") << int(ContactsView::all) << QByteArray("lead") << -1 << 0 << QByteArray("LeadCard");
        QTest::newRow("customer taps open the customer card") << int(ContactsView::all) << QByteArray("customer") << -1 << 0 << QByteArray("CustomerDetailScreen");
        // The customers view puts a profile button in front, which makes 7 buttons. The count is
        // passed on because it moves the whole group.
        QTest::newRow("profile button of the customers view") << int(ContactsView::customers) << QByteArray("customer") << 0 << 7 << QByteArray("CustomerDetailScreen");
        QTest::newRow("communications button") << int(ContactsView::all) << QByteArray("lead") << 0 << 6 << QByteArray("ContactCommunicationsScreen");
    }

    void rowOpensTheRightPage()
    {
        QFETCH(int, view);
        QFETCH(QByteArray, type);
        QFETCH(int, button);
        QFETCH(int, buttons);
        QFETCH(QByteArray, page);
        rows = {contactRow(5, type.constData(), u"Ani"_s)};
        open(ContactsView(view));
        if (button < 0) {
            // The name cell, away from the tick box.
            QTableView *left = table()->leftPart();
            // The left part has all columns with most of them hidden. Going back from the end to
            // the first visible one finds the name.
            int column = left->model()->columnCount() - 1;
            while (column > 0 && left->isColumnHidden(column))
                --column;
            const QRect name = left->visualRect(left->model()->index(0, column));
            QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, QPoint(name.right() - 10, name.center().y()));
        } else {
            QTest::mouseClick(table()->rightPart()->viewport(), Qt::LeftButton, {}, actionPoint(0, button, buttons));
        }
        QTRY_VERIFY(route());
        bool found = false;
        // Compares class names, so the table can give the expected page as plain text. The name
        // must match exactly; a subclass would not count.
        for (QWidget *w : route()->findChildren<QWidget *>())
            found = found || QByteArray(w->metaObject()->className()) == page;
        QVERIFY2(found, page.constData());
        // Closing the page reads the current page again.
        QVERIFY(reloadsAfter([&] { route()->reject(); }));
    }

    void rowActionsFollowRights()
    {
        // Of the actions that change a contact, this user may only delete.
        signIn(u"manager"_s, {u"contacts.delete"_s});
        rows = {contactRow(5, "lead", u"Ani"_s)};
        open(ContactsView::all);
        QTableView *right = table()->rightPart();
        // Communications, view, add task and delete: no edit, convert or revert.
        QCOMPARE(right->columnWidth(right->model()->columnCount() - 1), 4 * 36 + 28);
        server->onJson(DELETE, u"/api/v1/contacts/5"_s, test::envelope(nullptr));
        // With four buttons delete is the last, at index 3. The group is centred for that number,
        // so the 4 has to be passed too.
        QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, actionPoint(0, 3, 4));
        QTRY_VERIFY(inRoute<QLabel>(u"appDialogTitle"_s));
        QCOMPARE(inRoute<QLabel>(u"appDialogTitle"_s)->text(), text("common.delete") + u'?');
    }

    // ---- Selection and bulk actions ---------------------------------------------------------------

    void selectionAcrossPagesAndBulkDelete()
    {
        // The ids are 101 to 160. Page 3 starts at index 50, so its rows 0, 1 and 2 are 151, 152
        // and 153.
        for (int i = 0; i < 60; ++i)
            rows.append(contactRow(101 + i, "lead", u"P%1"_s.arg(i)));
        server->onJson(DELETE, u"/api/v1/contacts/152"_s, test::envelope(nullptr));
        server->on(POST, u"/api/v1/contacts/bulk-delete"_s,
                   test::ScriptedReply::json(test::failure("Try later"), 503));
        open(ContactsView::all);
        tickRow(0);
        tickRow(1);
        QTRY_VERIFY(shown<QPushButton>(u"pageNumber_3"_s));
        QVERIFY(reloadsAfter([&] { QVERIFY(press(u"pageNumber_3"_s)); }));
        tickRow(1);   // 152
        tickRow(2);   // 153
        QCOMPARE(selected(), (QList<qint64>{101, 102, 152, 153}));
        QTRY_COMPARE(shownLabelText(u"selectionCount"_s), u"4"_s);

        // The header box selects the page's rows, then deselects them, leaving the others.
        QHeaderView *header = table()->leftPart()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(0) + 10, header->height() / 2));
        // Page 3 has 10 rows, two of them already ticked. The header adds the other 8 to the 4
        // selected, and the 2 from page 1 remain: 12.
        QCOMPARE(selected().size(), 2 + 10);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(0) + 10, header->height() / 2));
        // The second click takes out the whole page, including 152 and 153, which had been ticked
        // by hand. They are ticked again for the steps below.
        QCOMPARE(selected(), (QList<qint64>{101, 102}));
        tickRow(1);
        tickRow(2);

        // A contact deleted on its own leaves the selection.
        QVERIFY(reloadsAfter([&] {
            QTest::mouseClick(table()->rightPart()->viewport(), Qt::LeftButton, {}, actionPoint(1, 5, 6));
            confirmDialog();
        }));
        // 152 has been deleted, and sending its id again in the bulk delete would be wrong.
        QCOMPARE(selected(), (QList<qint64>{101, 102, 153}));

        // A refused bulk delete keeps the selection; an accepted one sends every page's ids.
        QVERIFY(press(u"bulkDelete"_s));
        QTRY_VERIFY(inRoute<QLabel>(u"appDialogMessage"_s));
        // The question counts the ids of all pages, not the two rows ticked on this one.
        QCOMPARE(inRoute<QLabel>(u"appDialogMessage"_s)->text(), u"3 "_s + text("common.selected"));
        confirmDialog();
        QTRY_COMPARE(snack(), u"Try later"_s);
        // The selection is kept so that the user can try again without ticking everything anew.
        QCOMPARE(selected().size(), 3);

        // Replaces the refusing reply for the same path.
        server->onJson(POST, u"/api/v1/contacts/bulk-delete"_s, test::envelope(nullptr));
        QVERIFY(reloadsAfter([&] {
            QVERIFY(press(u"bulkDelete"_s));
            confirmDialog();
        }));
        const auto sent = server->requestsTo(POST, u"/api/v1/contacts/bulk-delete"_s);
        // The refused attempt is counted as well; the body of the second one is checked.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().body, QByteArray(R"({"ids":[101,102,153]})"));
        QVERIFY(selected().isEmpty());
        QVERIFY(!shown<QWidget>(u"selectionBar"_s));
        // The delete was started on page 3 and the list returns to page 1. The fake list still has
        // all 60 contacts, so this is not due to the page having vanished.
        QCOMPARE(screen->page(), 1);
    }

    void bulkMessageFollowsRights_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("send");
        QTest::addColumn<bool>("remove");
        QTest::newRow("send only") << QStringList{u"contacts.send_message"_s} << true << false;
        QTest::newRow("delete only") << QStringList{u"contacts.delete"_s} << false << true;
        // Viewing grants neither action.
        QTest::newRow("neither") << QStringList{u"contacts.view"_s} << false << false;
    }

    void bulkMessageFollowsRights()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, send);
        QFETCH(bool, remove);
        signIn(u"manager"_s, permissions);
        rows = {contactRow(1, "lead", u"Ani"_s)};
        open(ContactsView::all);
        // This button is in the toolbar and must depend on the right to send alone, as nothing is
        // ticked yet.
        QCOMPARE(shown<QPushButton>(u"contactsBulkMessage"_s) != nullptr, send);
        tickRow(0);
        // The bar appears just when it has something to offer. With neither right a ticked row
        // brings up no bar.
        QCOMPARE(shown<QWidget>(u"selectionBar"_s) != nullptr, send || remove);
        QCOMPARE(shown<QPushButton>(u"selectionSend"_s) != nullptr, send);
        QCOMPARE(shown<QPushButton>(u"bulkDelete"_s) != nullptr, remove);
    }

    void bulkMessageHandOver()
    {
        rows = {contactRow(1, "lead", u"Ani"_s), contactRow(2, "customer", u"Aram"_s), contactRow(3, "lead", u"Anna"_s)};
        // Answers the count of recipients. The test later uses the number of these requests to see
        // whether the count was asked for.
        server->onJson(GET, u"/api/v1/contacts/bulk-sms-preview"_s,
                       test::envelope(test::j(R"({"total": 3, "with_mobile": 3, "unique_mobiles": 3})")));
        open(ContactsView::all);
        // Nothing ticked: the sheet counts what the filters match.
        QVERIFY(reloadsAfter([&] { QTest::keyClicks(shown<QLineEdit>(u"contactsSearch"_s), u"An"_s); }));
        QVERIFY(press(u"contactsBulkMessage"_s));
        BulkMessageSheet *bulk = nullptr;
        QTRY_VERIFY(bulk = inRoute<BulkMessageSheet>(QString()));
        QCOMPARE(bulk->channel(), u"sms"_s);
        QTRY_VERIFY(lastRequest(GET, u"/api/v1/contacts/bulk-sms-preview"_s));
        // The preview has to use the filter that is on screen, here the search text.
        QVERIFY(itemsOf(*lastRequest(GET, u"/api/v1/contacts/bulk-sms-preview"_s)).contains(u"search=An"_s));
        route()->reject();
        QTRY_VERIFY(!route());

        // Ticked rows go in tick order, with their contacts: counted without asking.
        tickRow(2);
        tickRow(0);
        // Taken after the first sheet has closed, so a further preview by the second sheet would
        // show as a difference.
        const qsizetype previews = requests(GET, u"/api/v1/contacts/bulk-sms-preview"_s).size();
        QVERIFY(press(u"selectionSend"_s));
        QTRY_VERIFY(inRoute<QPlainTextEdit>(u"bulkMessage"_s));
        QTRY_VERIFY(inRoute<QPushButton>(u"bulkSend"_s)->isEnabled());
        QCOMPARE(requests(GET, u"/api/v1/contacts/bulk-sms-preview"_s).size(), previews);
        inRoute<QPlainTextEdit>(u"bulkMessage"_s)->setPlainText(u"Hi"_s);
        QTest::mouseClick(inRoute<QPushButton>(u"bulkSend"_s), Qt::LeftButton);
        QTRY_VERIFY(lastRequest(POST, u"/api/v1/contacts/send-bulk-sms"_s));
        // The third row was ticked before the first, so the ids are 3 and then 1. Only the
        // beginning of the body is compared; what follows the filters is left open.
        QVERIFY(test::dumped(lastBody(POST, u"/api/v1/contacts/send-bulk-sms"_s))
                    .startsWith(uR"({"message":"Hi","filters":{"contact_ids":[3,1]},)"_s));
        route()->reject();
        QTRY_VERIFY(!route());
        QCOMPARE(selected(), (QList<qint64>{3, 1}));   // the selection stays
    }

    void clearingTheSelection()
    {
        rows = {contactRow(1, "lead", u"Ani"_s), contactRow(2, "lead", u"Aram"_s)};
        open(ContactsView::leads);
        // Ticked before the search, so the selection has to outlast a reload under another query.
        tickRow(0);
        QTRY_VERIFY(shown<QWidget>(u"selectionBar"_s));
        // The selection survives a search and a reload.
        QVERIFY(reloadsAfter([&] { QTest::keyClicks(shown<QLineEdit>(u"contactsSearch"_s), u"zz"_s); }));
        QCOMPARE(selected(), (QList<qint64>{1}));
        QVERIFY(press(u"clearSelection"_s));
        // Clearing works at once and needs no reload, so nothing is waited for.
        QVERIFY(selected().isEmpty());
        QVERIFY(!shown<QWidget>(u"selectionBar"_s));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below, after the class.
KELO_TEST_MAIN(TestContactsScreen)
#include "test_contacts_screen.moc"
