// The contacts' area objects without a window: the filters and the query
// they make, the page size every list shares, the filter choices, the
// customers' finance summaries (a newer pass winning), one lead's record (the
// latest reply winning, a failure keeping the last good one), and the
// requests that change contacts with their bodies and refusals.
#include "await.h"
#include "contact_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/contacts/contact_filters.h"
#include "areas/contacts/contact_requests.h"
#include "areas/contacts/contacts_area.h"
#include "areas/contacts/lead_area.h"
#include "custom_fields/cache.h"
#include "i18n/i18n.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace test::verbs;

// Each test scripts replies on a fake server, drives an area object or a request function, and
// compares both the recorded requests and the state that results. A slot ending in _data fills the
// table for the slot of the same name, and filter sets travel through such tables as a column
// type. Work is asynchronous, so tests first wait for a request to arrive, then for loading to end
// or for a coroutine to finish. Held replies fix the order in which overlapping loads are
// answered. The page size and the custom-field cache outlive a single area, so they have to be put
// back between tests.
Q_DECLARE_METATYPE(ContactFilters)

namespace {

using namespace test::contacts;

// Ends in a slash because the tests append a customer's id to it.
const QString kSummary = u"/api/v1/customer-interactions/transactions/customer-summary/"_s;

// Flattens a query into key=value strings in their sent order, so a comparison fails on a
// misplaced parameter as well as on a wrong or missing one.
QStringList itemsOf(const Query &query)
{
    QStringList items;
    for (const auto &[key, value] : query)
        items.append(key + u'=' + value);
    return items;
}

// Goes through Contact::fromJson, so finance passes get rows read the same way as rows from a
// reply.
Contact contact(qint64 id) { return Contact::fromJson(contactRow(id, "customer", u"Ani"_s)); }

} // namespace

// QObject has to be the first base for moc. Qt Test finds the private slots by itself and runs
// init and cleanup around each of them, once per table row.
class TestContactsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check in here makes Qt Test skip the test body, so no test runs without a signed-in
    // user.
    void init()
    {
        startClient();
        // The cache is static. Fields kept from an earlier test could answer instead of the
        // server, while lookupFailuresOfferNothing waits for a real request.
        CustomFieldsCache::clear();
        QVERIFY(signIn(u"author"_s));
    }

    void cleanup() { endClient(); }

    // ---- The filters -------------------------------------------------------------

    void filterSet_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<ContactFilters>("filters");
        QTest::addColumn<QStringList>("expected");
        ContactFilters none;
        // Three spaces trim to nothing, and an empty search leaves its key out rather than sending
        // search= with no value.
        QTest::newRow("blank search sends nothing") << u"   "_s << none << QStringList();
        ContactFilters unassigned;
        // 0 is a real choice and differs from an unset assignee, which the row above shows is not
        // sent. A plain truth test on the value would lose it.
        unassigned.assignedTo = 0;
        QTest::newRow("unassigned is 0") << u" ann "_s << unassigned << QStringList{u"search=ann"_s, u"assigned_to=0"_s};
        ContactFilters noCampaign;
        // Days, channel and mode are all set but campaignId is not, so none of the three reaches
        // the query.
        noCampaign.campaignDays = u"14"_s;
        noCampaign.campaignChannel = u"sms"_s;
        noCampaign.campaignMode = u"not_received"_s;
        QTest::newRow("campaign parameters need a campaign") << QString() << noCampaign << QStringList();
        ContactFilters campaign = noCampaign;
        campaign.campaignId = 7;
        // The copy keeps the mode not_received. The emptied channel drops out, and the padded days
        // are sent as 14.
        campaign.campaignChannel.clear();
        campaign.campaignDays = u" 14 "_s;
        QTest::newRow("campaign") << QString() << campaign
                                  << QStringList{u"campaign_id=7"_s, u"campaign_mode=not_received"_s, u"campaign_days=14"_s};
        ContactFilters cf;
        // Of four rows one survives: the second has no field, the third has a blank value, and the
        // last size replaces the first, so L gives way to XL.
        cf.cfRows = {{u"size"_s, u" L "_s}, {std::nullopt, u"x"_s}, {u"color"_s, u"  "_s}, {u"size"_s, u"XL"_s}};
        QTest::newRow("custom fields: complete rows, later wins") << QString() << cf << QStringList{u"cf[size]=XL"_s};
        ContactFilters dates;
        // Dates go out as year-month-day with leading zeros, so 7 March becomes 2024-03-07. The
        // name is sent ahead of them, whatever order the fields were set in.
        dates.createdFrom = QDate(2024, 3, 7);
        dates.createdTo = QDate(2024, 12, 31);
        dates.name = u" Ann "_s;
        QTest::newRow("dates and texts") << QString() << dates
                                         << QStringList{u"name=Ann"_s, u"created_from=2024-03-07"_s, u"created_to=2024-12-31"_s};
    }

    void filterSet()
    {
        QFETCH(QString, search);
        QFETCH(ContactFilters, filters);
        QFETCH(QStringList, expected);
        QCOMPARE(itemsOf(contacts_filters::toQuery(contacts_filters::filterMap(search, std::nullopt, filters))), expected);
    }

    void activeCount_data()
    {
        QTest::addColumn<ContactFilters>("filters");
        QTest::addColumn<int>("count");
        ContactFilters days;
        // The count and the query follow different rules: days without a campaign count as 1 here,
        // yet filterSet expects nothing sent for them. The count can't be taken from the size of
        // the query.
        days.campaignDays = u"7"_s;
        QTest::newRow("days alone count, though not sent") << days << 1;
        ContactFilters rowsOnly;
        // A row needs both a field and a value that isn't blank to be counted, the same condition
        // that lets it into the query.
        rowsOnly.cfRows = {{u"size"_s, u" "_s}, {std::nullopt, u"L"_s}};
        QTest::newRow("incomplete custom-field rows") << rowsOnly << 0;
        ContactFilters all;
        all.name = u"a"_s;
        all.mobile = u"1"_s;
        all.email = u"e"_s;
        all.company = u"c"_s;
        all.statusId = 1;
        all.leadSourceId = 2;
        // An assignee of 0 counts as a set filter here too.
        all.assignedTo = 0;
        all.createdFrom = QDate(2024, 1, 1);
        all.createdTo = QDate(2024, 2, 1);
        all.campaignId = 7;
        all.campaignDays = u"3"_s;
        // Eleven single filters are set above, and these three rows name two different fields,
        // size and birth. With the repeated size counted once, 11 + 2 makes 13.
        all.cfRows = {{u"size"_s, u"L"_s}, {u"size"_s, u"M"_s}, {u"birth"_s, u"1990"_s}};
        QTest::newRow("everything") << all << 13;
    }

    void activeCount()
    {
        QFETCH(ContactFilters, filters);
        QFETCH(int, count);
        QCOMPARE(filters.activeCount(), count);
        // A cleared set still holds a campaign mode, received, and that mode adds nothing to the
        // count.
        filters.clear();
        QCOMPARE(filters.activeCount(), 0);
        QCOMPARE(filters.campaignMode, u"received"_s);
    }

    // ---- The list's state -----------------------------------------------------------

    void typeByView_data()
    {
        // The view travels as an int and is cast back in the test, so the enum needs no column
        // type of its own.
        QTest::addColumn<int>("view");
        QTest::addColumn<QStringList>("expected");
        // The view of all contacts names no contact_type; the other two fix one, placed after the
        // search.
        QTest::newRow("all") << int(ContactsView::all) << QStringList{u"search=ann"_s};
        QTest::newRow("leads") << int(ContactsView::leads) << QStringList{u"search=ann"_s, u"contact_type=lead"_s};
        QTest::newRow("customers") << int(ContactsView::customers)
                                   << QStringList{u"search=ann"_s, u"contact_type=customer"_s};
    }
    void typeByView()
    {
        QFETCH(int, view);
        QFETCH(QStringList, expected);
        ContactsArea area{ContactsView(view)};
        // Setting the search also asks for page 1, but no reply is needed, as only the filter map
        // is read here.
        area.setSearch(u" ann "_s);
        QCOMPARE(itemsOf(contacts_filters::toQuery(area.filterMap())), expected);
        // The panel edits the filters in place; the next query has them.
        area.filters().assignedTo = 0;
        QVERIFY(itemsOf(contacts_filters::toQuery(area.filterMap())).contains(u"assigned_to=0"_s));
    }

    // One page size for every contacts list of the process: a new one loads
    // page 1 with it and holds for the next list; nonsense is ignored.
    void pageSizeIsShared()
    {
        // The reply is built per request, so the page and limit asked for decide what comes back.
        server->respond(GET, kContacts, [](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf({contactRow(1, "lead", u"Ani"_s)}, r));
        });
        // Holds only if every earlier test left the shared size at its default.
        QCOMPARE(ContactsArea::pageSize(), ContactsArea::kDefaultPageSize);
        ContactsArea area(ContactsView::all);
        // Changing the size loads by itself; start() was never called on this area.
        area.setPageSize(50);
        QCOMPARE(ContactsArea::pageSize(), 50);
        QVERIFY(taken->waitFor(GET, kContacts, 1));
        QCOMPARE(test::queryItemsOf(server->requestsTo(GET, kContacts).constLast()), (QStringList{u"page=1"_s, u"limit=50"_s}));
        // Zero is dropped without touching the shared 50 and without a request, which the total at
        // the end confirms.
        area.setPageSize(0);
        QCOMPARE(ContactsArea::pageSize(), 50);
        ContactsArea leads(ContactsView::leads);
        leads.start();
        QVERIFY(taken->waitFor(GET, kContacts, 2));
        QCOMPARE(test::queryItemsOf(server->requestsTo(GET, kContacts).constLast()),
                 (QStringList{u"page=1"_s, u"limit=50"_s, u"contact_type=lead"_s}));
        // Puts the shared size back for the tests that follow. theListsQuery expects limit=25 and
        // would see 50 otherwise.
        leads.setPageSize(ContactsArea::kDefaultPageSize);
        QVERIFY(taken->waitFor(GET, kContacts, 3));
        // One request for the change to 50, one for the leads' start and one for the reset. The 0
        // sent nothing, and the first area did not reload when the second changed the size.
        QCOMPARE(server->requestsTo(GET, kContacts).size(), 3);
    }

    // The page and its size lead the query, the filter set follows; each
    // setter loads page 1; the rows are read into contacts.
    void theListsQuery()
    {
        server->respond(GET, kContacts, [](const test::RecordedRequest &r) {
            QList<Json> rows;
            // 30 rows at 25 a page make two pages, one of 25 and one of 5.
            for (qint64 id = 1; id <= 30; ++id)
                rows.append(contactRow(id, "lead", u"N%1"_s.arg(id)));
            return test::ScriptedReply::json(test::pageOf(rows, r));
        });
        // The second argument is the search the list starts with; it shows up as search=Ani in the
        // first request.
        ContactsArea area(ContactsView::all, u"Ani"_s);
        QCOMPARE(server->requests().size(), 0);   // construction loads nothing
        area.start();
        QVERIFY(taken->waitFor(GET, kContacts, 1));
        // Seeing the request does not mean the reply has been read, so this keeps the event loop
        // turning until the load ends.
        QTRY_VERIFY(!area.list().isLoading());
        QCOMPARE(test::queryItemsOf(server->requestsTo(GET, kContacts).constLast()),
                 (QStringList{u"page=1"_s, u"limit=25"_s, u"search=Ani"_s}));
        QCOMPARE(area.rows().size(), 25);
        QCOMPARE(area.rows().first().firstName, u"N1"_s);
        QCOMPARE(area.list().pages(), 2);
        area.loadPage(2);
        QVERIFY(taken->waitFor(GET, kContacts, 2));
        QTRY_VERIFY(!area.list().isLoading());
        QCOMPARE(area.rows().size(), 5);
        // The list stands on page 2 here, and the request checked below asks for page=1 again
        // while keeping the search.
        area.setType(u"customer"_s);
        QVERIFY(taken->waitFor(GET, kContacts, 3));
        QCOMPARE(test::queryItemsOf(server->requestsTo(GET, kContacts).constLast()),
                 (QStringList{u"page=1"_s, u"limit=25"_s, u"search=Ani"_s, u"contact_type=customer"_s}));
        area.filters().name = u"An"_s;
        // Editing a filter through the reference is a plain assignment; this call is what asks the
        // server for the narrowed list.
        area.applyFilters();
        QVERIFY(taken->waitFor(GET, kContacts, 4));
        QVERIFY(test::queryItemsOf(server->requestsTo(GET, kContacts).constLast()).contains(u"name=An"_s));
        area.setSearch(QString());
        QVERIFY(taken->waitFor(GET, kContacts, 5));
        // Looks through the whole joined query, so a search key with an empty value would fail as
        // well.
        QVERIFY(!test::queryItemsOf(server->requestsTo(GET, kContacts).constLast()).join(u',').contains(u"search"_s));
    }

    // A page asked for while another loads is the one shown: the older reply,
    // held until the newer was asked for, never reaches the rows.
    void theLatestPageWins()
    {
        // Two replies are queued for the same path and handed out in order: the first request gets
        // id 3, the second id 2. Both stay held until released.
        server->on(GET, kContacts, test::ScriptedReply::json(test::pageReply(test::j(R"([{"id": 3, "first_name": "Stale"}])"), 1, 1, 1)).held());
        server->on(GET, kContacts, test::ScriptedReply::json(test::pageReply(test::j(R"([{"id": 2, "first_name": "Aram"}])"), 1, 1, 1)).held());
        ContactsArea area(ContactsView::all);
        // Notes the ids at every change signal, so a stale row that showed only for a moment is
        // caught, not just one left at the end.
        QList<QList<qint64>> shown;
        connect(&area, &ContactsArea::changed, this, [&] {
            QList<qint64> ids;
            for (const Contact &c : area.rows())
                ids.append(c.id);
            shown.append(ids);
        });
        area.start();
        QVERIFY(server->waitForHeld(1));
        // Only one list request is out at a time. The new type's load waits for the held one to
        // end, so the release has to come before the second wait.
        area.setType(u"lead"_s);
        QVERIFY(server->release(GET, kContacts));
        QVERIFY(server->waitForHeld(1));   // the newer load, started once the stale one ended
        // At this point the stale reply has been handled and the newer one is still held, so a
        // shown id 3 would already be in the notes.
        for (const QList<qint64> &ids : std::as_const(shown))
            QVERIFY(!ids.contains(3));
        QVERIFY(server->release(GET, kContacts));
        QTRY_VERIFY(!area.list().isLoading());
        QCOMPARE(area.rows().size(), 1);
        QCOMPARE(area.rows().first().id, 2);
        QVERIFY(test::queryItemsOf(server->requestsTo(GET, kContacts).constLast()).contains(u"contact_type=lead"_s));
    }

    // A page of customers asks each row's summary once it is in; other views ask none.
    void customersPagesAskTheirSummaries()
    {
        server->onJson(GET, kContacts, test::pageReply(test::j(R"([{"id": 4, "contact_type": "customer"}])"), 1, 1, 1));
        server->onJson(GET, kSummary + u"4"_s, test::envelope(test::j(R"({"balance": 7})")));
        ContactsArea customers(ContactsView::customers);
        customers.start();
        // The summary is asked for only after the page arrives, so this has to wait past two
        // replies. A missing entry would read as a default, not as 7.
        QTRY_COMPARE(customers.finance().value(4).balance, 7.0);
        ContactsArea leads(ContactsView::leads);
        leads.start();
        // The leads view is given the very same row, marked as a customer. The view decides
        // whether summaries are asked for, not the type of the row.
        QVERIFY(taken->waitFor(GET, kContacts, 2));
        // Gives an unwanted summary request time to turn up; counting at once could pass before it
        // was sent. The one counted below belongs to the customers view.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requestsTo(GET, kSummary + u"4"_s).size(), 1);
    }

    void lookups()
    {
        server->onJson(GET, u"/api/v1/contacts/lead-sources"_s,
                       test::envelope(test::j(R"([{"id": 2, "source_name": "Instagram"}, 5])")));
        // An id sent as text is read as a number, so "7" gives 7. The id "x" can't be read and
        // becomes 0, but its campaign stays in the list, hence two entries.
        server->onJson(GET, u"/api/v1/contacts/campaigns"_s,
                       test::envelope(test::j(R"([{"id": "7", "campaign_name": "Spring sale"}, {"id": "x"}])")));
        server->onJson(GET, u"/api/v1/custom-fields"_s, test::envelope(test::j(R"([
            {"id": 1, "field_name": "size", "field_label": "Size", "field_type": "text", "sort_order": 1}])")));
        ContactsArea area(ContactsView::all);
        QCOMPARE(server->requests().size(), 0);   // construction loads nothing
        area.loadLookups();
        // The lookups answer separately, so each list is waited for on its own before its contents
        // are read.
        QTRY_COMPARE(area.campaigns().size(), 2);
        QCOMPARE(area.campaigns().at(0).id, 7);
        QCOMPARE(area.campaigns().at(0).name, u"Spring sale"_s);
        QCOMPARE(area.campaigns().at(1).id, 0);
        QTRY_COMPARE(area.leadSources().size(), 1);   // objects only
        QCOMPARE(area.leadSources().first().sourceName, u"Instagram"_s);
        QTRY_COMPARE(area.customFields().size(), 1);
    }

    void lookupFailuresOfferNothing()
    {
        server->on(GET, u"/api/v1/contacts/lead-sources"_s, test::ScriptedReply::json(test::failure("down"), 500));
        server->on(GET, u"/api/v1/contacts/campaigns"_s, test::ScriptedReply::json(test::failure("down"), 500));
        server->on(GET, u"/api/v1/custom-fields"_s, test::ScriptedReply::json(test::failure("down"), 500));
        ContactsArea area(ContactsView::all);
        area.loadLookups();
        // All three are expected although each one fails, so a failing lookup must not stop the
        // others from being asked.
        QVERIFY(taken->waitFor(GET, u"/api/v1/contacts/lead-sources"_s, 1));
        QVERIFY(taken->waitFor(GET, u"/api/v1/contacts/campaigns"_s, 1));
        QVERIFY(taken->waitFor(GET, u"/api/v1/custom-fields"_s, 1));
        QVERIFY(area.leadSources().isEmpty());
        QVERIFY(area.campaigns().isEmpty());
        QVERIFY(area.customFields().isEmpty());
    }

    // A row whose summary fails shows none; the others still load.
    void financeSummaries()
    {
        // Amounts may come as text or as numbers: "12.5" and -20 both end up as plain numbers.
        server->onJson(GET, kSummary + u"1"_s, test::envelope(test::j(R"({"total_debit": "12.5", "total_payment": 0, "balance": -20})")));
        server->on(GET, kSummary + u"2"_s, test::ScriptedReply::json(test::failure("no summary"), 500));
        server->onJson(GET, kSummary + u"3"_s, test::envelope(Json()));
        ContactsArea area(ContactsView::customers);
        // The pass as a whole finishes normally although customer 2's request fails.
        QVERIFY(test::await(area.loadFinance({contact(1), contact(2), contact(3)})).ok());
        QCOMPARE(area.finance().size(), 2);
        QCOMPARE(area.finance().value(1).debit, 12.5);
        QCOMPARE(area.finance().value(1).balance, -20.0);
        // Asks contains() because value(2) would return a default summary and hide the difference
        // between a failed one, which is absent, and a null one, which is present with zeros.
        QVERIFY(!area.finance().contains(2));
        QCOMPARE(area.finance().value(3).balance, 0.0);   // a null summary reads as zeros
    }

    // A newer page's pass supersedes the one that runs: the older rows'
    // summaries are never shown once it was asked for.
    void aNewerFinancePassWins()
    {
        // Only the older pass's reply is held; customer 5's is answered as soon as it is asked
        // for.
        server->on(GET, kSummary + u"1"_s, test::ScriptedReply::json(test::envelope(test::j(R"({"balance": 1})"))).held());
        server->onJson(GET, kSummary + u"5"_s, test::envelope(test::j(R"({"balance": 5})")));
        ContactsArea area(ContactsView::customers);
        // The summaries the views were shown, at every change.
        QList<QList<qint64>> shown;
        connect(&area, &ContactsArea::financeChanged, this, [&] {
            QList<qint64> ids = area.finance().keys();
            std::sort(ids.begin(), ids.end());
            shown.append(ids);
        });
        QCoro::Task<> older = area.loadFinance({contact(1)});
        // The older pass must have its request out before the newer one begins, or there would be
        // no running pass to supersede.
        QVERIFY(server->waitForHeld(1));
        QCoro::Task<> newer = area.loadFinance({contact(5)});
        QVERIFY(server->release(GET, kSummary + u"1"_s));
        QVERIFY(test::await(std::move(newer)).ok());
        // The superseded pass must also end normally. Awaiting it before the checks means that
        // nothing it does can come too late to be noticed.
        QVERIFY(test::await(std::move(older)).ok());
        QCOMPARE(area.finance().keys(), QList<qint64>{5});
        for (const QList<qint64> &ids : shown)
            QVERIFY2(!ids.contains(1), "a superseded summary was shown");
    }

    // ---- One lead ----------------------------------------------------------------------

    void leadLoads()
    {
        Json record = contactRow(4, "lead", u"Ani"_s);
        // The bare 3 is not an object and is left out, so one interaction remains.
        record["recent_interactions"] = test::j(R"([{"direction": "outbound", "subject": "Hi"}, 3])");
        server->onJson(GET, kContacts + u"/4"_s, test::envelope(record));
        LeadArea area(4);
        // A new area counts as loading before load() is called, so it never looks like a finished
        // load without a contact.
        QVERIFY(area.isLoading());
        QVERIFY(test::await(area.load()).ok());
        QVERIFY(!area.isLoading());
        QVERIFY(area.contact() && area.contact()->firstName == u"Ani"_s);
        QCOMPARE(area.interactions().size(), 1);
        QCOMPARE(area.interactions().first().subject, std::optional<QString>(u"Hi"_s));
    }

    // A failed reload shows its text and keeps the contact of the last good load.
    void leadFailureKeepsTheLastRecord_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // A refusal shows the server's own text. A 200 whose data is no record has no such text,
        // so the area uses its translated message.
        QTest::newRow("refused") << 404 << u"Not found"_s;
        QTest::newRow("no record") << 200 << i18n::tr(u"common.loadFailed"_s);
    }
    void leadFailureKeepsTheLastRecord()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        int asked = 0;
        // The counter lets one path answer well the first time and badly from then on.
        server->respond(GET, kContacts + u"/4"_s, [&asked, status](const test::RecordedRequest &) {
            if (++asked == 1)
                return test::ScriptedReply::json(test::envelope(contactRow(4, "lead", u"Ani"_s)));
            // An empty array inside a successful envelope stands for a reply without a record.
            return status == 200 ? test::ScriptedReply::json(test::envelope(Json::array()))
                                 : test::ScriptedReply::json(test::failure("Not found"), status);
        });
        LeadArea area(4);
        QVERIFY(test::await(area.load()).ok());
        // A failed load still completes its task normally; the failure is found in error(), while
        // contact() keeps the earlier record.
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(area.error(), std::optional<QString>(error));
        QVERIFY(area.contact() && area.contact()->firstName == u"Ani"_s);
    }

    // Both loads ask for the same path, so the names Old and New tell which reply was applied.
    void onlyTheLatestLeadReplyApplies()
    {
        int asked = 0;
        server->respond(GET, kContacts + u"/4"_s, [&asked](const test::RecordedRequest &) {
            ++asked;
            const test::ScriptedReply reply =
                test::ScriptedReply::json(test::envelope(contactRow(4, "lead", asked == 1 ? u"Old"_s : u"New"_s)));
            return asked == 1 ? reply.held() : reply;
        });
        LeadArea area(4);
        // The names the card was shown, at every change.
        QStringList shown;
        connect(&area, &LeadArea::changed, this, [&] {
            // Changes signalled while a load is running are left out; only what the area holds
            // once it is done counts as shown.
            if (!area.isLoading() && area.contact())
                shown.append(area.contact()->firstName);
        });
        QCoro::Task<> older = area.load();
        QVERIFY(server->waitForHeld(1));
        QCoro::Task<> newer = area.load();
        // The older reply is let go only after the newer load was asked for, so it arrives already
        // out of date.
        QVERIFY(server->release(GET, kContacts + u"/4"_s));
        QVERIFY(test::await(std::move(newer)).ok());
        QVERIFY(test::await(std::move(older)).ok());
        QCOMPARE(asked, 2);
        // Exactly one entry: the older reply neither showed its name nor caused a second finished
        // change.
        QCOMPARE(shown, QStringList{u"New"_s});
    }

    // ---- Requests ----------------------------------------------------------------------

    void typeChange_data()
    {
        QTest::addColumn<bool>("toCustomer");
        QTest::addColumn<QString>("path");
        QTest::newRow("convert") << true << u"/api/v1/contacts/8/convert"_s;
        QTest::newRow("revert") << false << u"/api/v1/contacts/8/revert"_s;
    }
    void typeChange()
    {
        QFETCH(bool, toCustomer);
        QFETCH(QString, path);
        server->onJson(POST, path, test::envelope(Json::object()));
        // The result has two layers: ok() says that the task finished, and the value inside is
        // empty on success or holds the text of a refusal.
        const auto done = test::await(contact_requests::changeType(8, toCustomer));
        QVERIFY(done.ok());
        QCOMPARE(*done.value, std::nullopt);
        QCOMPARE(requests(POST, path).size(), 1);
        // Scripts a new answer for the same path, so the second call meets a refusal. Its text
        // comes back unchanged as the value, not as a failed task.
        server->on(POST, path, test::ScriptedReply::json(test::failure("Already a customer"), 422));
        const auto refused = test::await(contact_requests::changeType(8, toCustomer));
        QCOMPARE(*refused.value, std::optional<QString>(u"Already a customer"_s));
    }

    void deletesSendTheReason_data()
    {
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<bool>("reason");
        QTest::addColumn<QString>("body");
        // An empty expected text means that the request carries no JSON body at all, rather than
        // an empty object.
        QTest::newRow("one, no reason") << false << false << QString();
        QTest::newRow("one, a reason") << false << true << uR"({"reason":"duplicate"})"_s;
        // The ids keep the order they were given in, 3 before 1, and a reason that was not given
        // leaves no key behind.
        QTest::newRow("bulk, no reason") << true << false << uR"({"ids":[3,1]})"_s;
        QTest::newRow("bulk, a reason") << true << true << uR"({"ids":[3,1],"reason":"duplicate"})"_s;
    }
    void deletesSendTheReason()
    {
        QFETCH(bool, bulk);
        QFETCH(bool, reason);
        QFETCH(QString, body);
        const QString path = bulk ? kContacts + u"/bulk-delete"_s : kContacts + u"/3"_s;
        const QString method = bulk ? POST : DELETE;
        server->onJson(method, path, test::envelope(Json::object()));
        const std::optional<QString> given = reason ? std::optional<QString>(u"duplicate"_s) : std::nullopt;
        const auto done = bulk ? test::await(contact_requests::bulkDelete({3, 1}, given))
                               : test::await(contact_requests::remove(3, given));
        QVERIFY(done.ok());
        QCOMPARE(*done.value, std::nullopt);
        QCOMPARE(requests(method, path).size(), 1);
        const test::RecordedRequest sent = requests(method, path).first();
        // A request without JSON is compared as an empty string, which keeps it apart from one
        // that sent {}.
        QCOMPARE(sent.json ? QString::fromStdString(sent.json->dump()) : QString(), body);

        server->on(method, path, test::ScriptedReply::json(test::failure("In use"), 409));
        const auto refused = bulk ? test::await(contact_requests::bulkDelete({3, 1}, given))
                                  : test::await(contact_requests::remove(3, given));
        QCOMPARE(*refused.value, std::optional<QString>(u"In use"_s));
    }

    void recordFallsBackToTheRow()
    {
        // The server's copy and the row differ only in the name, so Fresh or Stale tells which of
        // them was used.
        Json server_ = contactRow(6, "lead", u"Fresh"_s);
        server->onJson(GET, kContacts + u"/6"_s, test::envelope(server_));
        Contact row = Contact::fromJson(contactRow(6, "lead", u"Stale"_s));
        QCOMPARE(test::await(contact_requests::record(row)).value->value("first_name", ""), "Fresh");
        server->on(GET, kContacts + u"/6"_s, test::ScriptedReply::json(test::failure("down"), 500));
        // A failed request falls back to the caller's row, so the caller gets a record either way,
        // but it may be an old one.
        QCOMPARE(test::await(contact_requests::record(row)).value->value("first_name", ""), "Stale");
    }

    void duplicateCheck()
    {
        // The bare 2 among the blocking matches is skipped, leaving one. The warning holds a
        // single object where a list is expected.
        server->onJson(GET, kContacts + u"/check-duplicate"_s, test::j(R"({"success": true,
            "blocking": [{"id": 1, "first_name": "Ann", "contact_type": "customer"}, 2],
            "warning": {"id": 3}})"));
        const auto check = test::await(contact_requests::checkDuplicate({{u"email"_s, u"a@b.am"_s}}));
        QVERIFY(check.ok() && check.value->has_value());
        const DuplicateCheck &found = **check.value;
        QCOMPARE(found.blocking.size(), 1);
        QCOMPARE(found.blocking.first().contactType, u"customer"_s);
        QVERIFY(found.warning.isEmpty());   // not a list: no matches
        QCOMPARE(test::queryItemsOf(requests(GET, kContacts + u"/check-duplicate"_s).first()), QStringList{u"email=a@b.am"_s});
        server->on(GET, kContacts + u"/check-duplicate"_s, test::ScriptedReply::json(test::failure("down"), 500));
        // A failed check gives no value at all, so callers can tell "not checked" from "checked,
        // nothing found".
        QVERIFY(!test::await(contact_requests::checkDuplicate({})).value->has_value());
    }

    // What a save sends: trimmed texts, empty ones null, the assignees as a
    // list and the first as the main one; what the duplicate check asks.
    void contactBodyAndDuplicateQuery()
    {
        ContactDetailsInput input;
        input.contactType = u"customer"_s;
        input.firstName = u" Ani "_s;
        // Blank but not empty: trimming has to come before the test for emptiness for this to be
        // sent as null.
        input.email = u"  "_s;
        input.mobile = u" +37499 "_s;
        input.statusId = 3;
        input.assigneeIds = {7, 9};
        const Json body = contact_requests::contactBody(input);
        // Unset fields are sent as null and unticked consents as false, not left out. The
        // comparison is on the whole text, so a new, missing or moved key fails it.
        QCOMPARE(test::dumped(body), uR"({"contact_type":"customer","first_name":"Ani","last_name":null,"email":null,)"
                                     uR"("phone":null,"mobile":"+37499","contact_company_name":null,"job_title":null,)"
                                     uR"("status_id":3,"lead_source_id":null,"notes":null,"email_consent":false,)"
                                     uR"("sms_consent":false,"phone_consent":false,"custom_fields":{},)"
                                     uR"("assigned_to_ids":[7,9],"assigned_to":7})"_s);
        input.assigneeIds.clear();
        // Without assignees the main one is sent as null.
        QVERIFY(contact_requests::contactBody(input)["assigned_to"].is_null());
        // The number is still set at this point, and it alone makes a check worthwhile.
        QVERIFY(contact_requests::duplicateCheckWanted(input));
        // The query, unlike the body, leaves blank fields out: the blank email and the unset last
        // name are absent. The second argument goes last, as exclude_id.
        QCOMPARE(itemsOf(contact_requests::duplicateQuery(input, 42)),
                 (QStringList{u"first_name=Ani"_s, u"mobile=+37499"_s, u"exclude_id=42"_s}));
        input.mobile.clear();
        QVERIFY(!contact_requests::duplicateCheckWanted(input));   // names alone ask nothing
    }

    void saveGoesToItsPathAndSaysARefusal_data()
    {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("refusal");   // empty: saved
        QTest::newRow("new: POST") << std::optional<qint64>() << QByteArray(R"({"success": true, "data": {}})") << QString();
        // A success without data still counts as saved.
        QTest::newRow("edit: PUT to its path") << std::optional<qint64>(42) << QByteArray(R"({"success": true})") << QString();
        QTest::newRow("the server's text") << std::optional<qint64>() << QByteArray(R"({"success": false, "error": "Bad phone"})")
                                           << u"Bad phone"_s;
        // The code outranks the text: duplicate_blocked brings the translated message and the
        // server's "dup" is not shown.
        QTest::newRow("a duplicate in our words")
            << std::optional<qint64>(42) << QByteArray(R"({"success": false, "error": "dup", "code": "duplicate_blocked"})")
            << i18n::tr(u"contacts.duplicate"_s);
    }

    void saveGoesToItsPathAndSaysARefusal()
    {
        QFETCH(std::optional<qint64>, id);
        QFETCH(QByteArray, reply);
        QFETCH(QString, refusal);
        const QString method = id ? PUT : POST;
        const QString path = id ? kContacts + u"/42"_s : kContacts;
        // A refusal comes with status 409 and still has to arrive as a value, not as a failed
        // task.
        server->onJson(method, path, test::j(reply), refusal.isEmpty() ? 200 : 409);
        ContactDetailsInput input;
        input.firstName = u"Ani"_s;
        const auto saved = test::await(contact_requests::save(input, id));
        QVERIFY(saved.ok());
        // A save that went through returns no text, which is folded to an empty string to match
        // the table.
        QCOMPARE(saved.value->value_or(QString()), refusal);
        QCOMPARE(requests(method, path).size(), 1);
        QCOMPARE(requests(method, path).first().json.value_or(Json())["first_name"], Json("Ani"));
    }

    void importOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the server's text") << 200 << QByteArray(R"({"success": true, "message": "3 imported"})")
                                           << u"3 imported"_s << QString();
        // A message that is not text is ignored, and the import still counts as accepted: neither
        // a message nor a refusal.
        QTest::newRow("no text") << 200 << QByteArray(R"({"success": true, "message": 3})") << QString() << QString();
        QTest::newRow("refused") << 422 << QByteArray(R"({"success": false, "error": "Bad rows"})") << QString()
                                 << u"Bad rows"_s;
    }
    void importOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(QString, refusal);
        server->on(POST, kContacts + u"/bulk"_s, test::ScriptedReply::json(test::j(reply.constData()), status));
        const auto outcome = test::await(contact_requests::importRows(Json::object()));
        QVERIFY(outcome.ok());
        // Message and refusal are separate optional texts. Folding absent ones to empty strings
        // lets one table check both, so a refused import must also carry no message.
        QCOMPARE(outcome.value->message.value_or(QString()), message);
        QCOMPARE(outcome.value->refusal.value_or(QString()), refusal);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp; without
// it the class's meta-object code would not be linked in.
KELO_TEST_MAIN(TestContactsArea)
#include "test_contacts_area.moc"
