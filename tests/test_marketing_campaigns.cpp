// The campaigns page: the list and counter queries, the type filter, the view
// sheet, the create and edit dialog with its body and checks, the rights, and delete.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "marketing_fixtures.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/marketing/campaigns_area.h"
#include "i18n/i18n.h"
#include "screens/marketing/campaign_codes.h"
#include "screens/marketing/campaign_form.h"
#include "screens/marketing/campaigns_screen.h"
#include "utils/detached.h"
#include "widgets/pill.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::marketing;

namespace {

// The path of campaign 5, which is both the first row of rows() and the record in stored(), so
// view, edit and delete in these tests meet the same campaign.
const QString kCampaign = u"/api/v1/marketing-posts/campaigns/5"_s;
const QStringList kAll = {u"campaigns.create"_s, u"campaigns.edit"_s, u"campaigns.delete"_s};

// The second row has no name and no status, and its budget is zero, so the list also has to take a
// sparse row. open() waits for exactly two rows, so a row added here needs that number changed
// too.
Json rows()
{
    return test::j(R"([{"id": 5, "campaign_name": "Spring", "campaign_type": "email", "status": "active", "budget": 1500},
        {"id": 6, "campaign_type": "sms", "budget": 0}])");
}

// The first listed campaign, as the list reads it.
CampaignRow spring() { return CampaignRow::fromJson(rows()[0]); }

// The full record behind the list row. The "custom" goal and the "region" of the audience are keys
// the dialog has no field for in these tests; they show up as extra rows in the sheet and must
// survive an edit.
Json stored()
{
    // The audience comes as JSON text, the goals as an object.
    Json campaign = test::j(R"({"id": 5, "campaign_name": "Spring", "campaign_type": "email", "status": "active",
        "budget": 1500, "goals": {"custom": 7, "roi": 12.5, "reach": 10000, "clicks": 1234.5}})");
    // The audience is dumped first and assigned as a string, so the field holds JSON inside a JSON
    // string and the page has to parse it a second time.
    campaign["target_audience"] = test::dumped(test::j(R"({"region": "north", "age": "25-34", "interests": ["tech", "art"]})")).toStdString();
    return campaign;
}

} // namespace

// A test first calls open(), which signs in, scripts the list answers and places the page, and
// then acts on the page and reads back what the fake server recorded. List loads and counter
// queries share one path and are told apart by their limit: 25 for a list load, 1 for a count.
// Dialog and sheet tests script the answers for kCampaign or a save before they start the action
// that asks for them.
class TestMarketingCampaigns : public QObject, MarketingFixture
{
    Q_OBJECT
    CampaignsScreen *page = nullptr;
    // How many pages the list says it has.
    int pages = 1;

    // The list answers with the rows; a count answers by its status, a failing one with 500.
    void serveList(const QString &failingStatus = QString())
    {
        // Both values are captured by copy, so a test that wants more pages must set the member
        // before open(); a later change does not reach this handler.
        server->respond(GET, kCampaigns, [failingStatus, pages = pages](const test::RecordedRequest &request) -> test::ScriptedReply {
            // Anything but limit=1 is a list load. It echoes the page asked for, and the total
            // goes with the page number: with pages = 3 it is 6.
            if (request.queryValue(u"limit"_s) != u"1")
                return test::ScriptedReply::json(
                    test::pageReply(rows(), request.queryValue(u"page"_s).toInt(), pages, qint64(2) * pages));
            const QString status = request.queryValue(u"status"_s);
            // The total is counted without a status, so the empty default has to be ruled out
            // first; otherwise it would match the total's query and fail it.
            if (!failingStatus.isEmpty() && status == failingStatus)
                return test::ScriptedReply::json(test::failure("boom"), 500);
            // A count answers with the length of its status, which makes the counters tell
            // themselves apart: "active" gives 6, "scheduled" 9 and "draft" 5. The total, with no
            // status, gives 9.
            return test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, status.isEmpty() ? qint64(9) : qint64(status.size())));
        });
    }

    // Signs in and scripts the server before the page exists, so its first requests already find
    // their answers. The wait is on the total counter because failingStatus can't make that one
    // fail. False means a step failed or timed out, so callers wrap it in QVERIFY.
    [[nodiscard]] bool open(const QStringList &permissions = kAll, const QString &failingStatus = QString())
    {
        if (!signIn(u"manager"_s, permissions))
            return false;
        serveList(failingStatus);
        if (!showWindow(QSize(1200, 800)))
            return false;
        page = place(new CampaignsScreen);
        return QTest::qWaitFor([this] { return page->area()->rows().size() == 2 && page->counters()[0].has_value(); });
    }

    // The recorded list loads without the counter queries. The filter relies on the page size of
    // 25; with another size this would return nothing.
    QList<test::RecordedRequest> listLoads() const
    {
        QList<test::RecordedRequest> out;
        for (const test::RecordedRequest &r : requests(GET, kCampaigns))
            if (r.queryValue(u"limit"_s) == u"25")
                out.append(r);
        return out;
    }

    // The statuses of the recorded counts, in the order recorded. The total adds an empty string,
    // so one full round gives four entries.
    QStringList countStatuses() const
    {
        QStringList out;
        for (const test::RecordedRequest &r : requests(GET, kCampaigns))
            if (r.queryValue(u"limit"_s) == u"1")
                out.append(r.queryValue(u"status"_s));
        return out;
    }

    // The label and value texts of the sheet's rows.
    QStringList sheetRows() const
    {
        // Each entry reads "label=value", with the label taken from the row's accessible name. A
        // row that holds something other than a value label ends in "=<widget>".
        QStringList out;
        for (QWidget *row : route()->findChildren<QWidget *>(u"campKv"_s)) {
            const QLabel *value = row->findChild<QLabel *>(u"campKvValue"_s);
            out.append(row->accessibleName() + u'=' + (value ? value->text() : u"<widget>"_s));
        }
        return out;
    }

    // Starts the form without waiting for it to finish, then waits until its name field is there.
    // An edit fetches the campaign first, so its GET answer must be scripted before this call.
    [[nodiscard]] bool openForm(std::optional<CampaignRow> row)
    {
        utils::detached(page->form(std::move(row)), "test form");
        return QTest::qWaitFor([this] { return inRoute<QLineEdit>(u"campName"_s) != nullptr; });
    }

    // Replaces the whole text of a field, so an empty text clears it. A failed QVERIFY returns
    // from this helper alone: the test is marked as failed, but its next lines still run.
    void type(const char *name, const QString &text)
    {
        QLineEdit *edit = inRoute<QLineEdit>(QString::fromLatin1(name));
        QVERIFY(edit);
        edit->setText(text);
    }

    // Needs an open dialog, as the button is used without a null check. The answer to a save
    // arrives later, so callers wait for its effect.
    void save() { inRoute<QPushButton>(u"campSave"_s)->click(); }

private slots:
    void init()
    {
        // One test object serves all the test functions, so a page count set by an earlier one
        // would otherwise carry over.
        pages = 1;
        startClient();
    }
    void cleanup() { endClient(); }

    void listQueryFollowsTheTypeAndCountsAfterEachLoad()
    {
        QVERIFY(open());
        const QList<test::RecordedRequest> first = listLoads();
        QCOMPARE(first.size(), 1);
        QCOMPARE(test::queryItemsOf(first[0]), (QStringList{u"page=1"_s, u"limit=25"_s}));
        QCOMPARE(countStatuses(), (QStringList{QString(), u"active"_s, u"scheduled"_s, u"draft"_s}));
        // The lengths from serveList(): 9 for the total, then active 6, scheduled 9 and draft 5,
        // in the order the counts were asked.
        QCOMPARE(page->counters(), (QList<std::optional<qint64>>{9, 6, 9, 5}));

        auto *typeBox = shown<QComboBox>(u"campTypeFilter"_s);
        QVERIFY(typeBox);
        server->clearRequests();
        // Setting the index from code does not emit activated(), which Qt keeps for a user's
        // choice, so the signal is emitted by hand.
        typeBox->setCurrentIndex(3);
        emit typeBox->activated(3);
        // The counts follow the list load, so once four are recorded the load that listLoads()
        // returns is there as well.
        QVERIFY(QTest::qWaitFor([this] { return countStatuses().size() == 4; }));
        QStringList query = test::queryItemsOf(listLoads().constLast());
        // Sorted so that the place of the type parameter in the query does not matter.
        query.sort();
        QCOMPARE(query, (QStringList{u"campaign_type=sms"_s, u"limit=25"_s, u"page=1"_s}));

        server->clearRequests();
        // The first entry stands for no type: the parameter must be gone from the query, not sent
        // empty.
        typeBox->setCurrentIndex(0);
        emit typeBox->activated(0);
        QVERIFY(QTest::qWaitFor([this] { return countStatuses().size() == 4; }));
        QCOMPARE(test::queryItemsOf(listLoads().constLast()), (QStringList{u"page=1"_s, u"limit=25"_s}));
    }

    // What the user does on the page reads the list again with it.
    void searchChipsAndPagerMakeTheListQuery_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("asked");
        QTest::newRow("search, after the pause") << u"search"_s << u"search=Spring"_s;
        QTest::newRow("a status chip") << u"chip"_s << u"status=active"_s;
        // An empty expectation means the plain query, compared in full, so a status left over from
        // the first chip would fail the row.
        QTest::newRow("all after a status") << u"all"_s << QString();
        QTest::newRow("the next page") << u"next"_s << u"page=2"_s;
    }
    void searchChipsAndPagerMakeTheListQuery()
    {
        QFETCH(QString, act);
        QFETCH(QString, asked);
        // Set before open(), which copies it into the server's handler. With a single page there
        // would be no next page to go to.
        pages = 3;
        QVERIFY(open());
        server->clearRequests();
        if (act == u"search") {
            QLineEdit *search = nullptr;
            // The assignment inside the macro is intended: the lookup is repeated until it finds
            // the field.
            QTRY_VERIFY(search = shown<QLineEdit>(u"listSearch"_s));
            // The spaces around the word must not reach the query, which is expected to hold
            // search=Spring.
            search->setText(u"  Spring "_s);
        } else if (act == u"next") {
            QToolButton *next = nullptr;
            QTRY_VERIFY(next = shown<QToolButton>(u"campaignsPagerNext"_s));
            QTRY_VERIFY(next->isEnabled());
            next->click();
        } else {
            QAbstractButton *chip = nullptr;
            QTRY_VERIFY(chip = shown<QAbstractButton>(u"listChip3"_s));
            chip->click();
            if (act == u"all") {
                // Lets the first chip's round finish before the record is cleared, so that what
                // follows counts just the load made by listChip0.
                QTRY_COMPARE(countStatuses().size(), 4);
                server->clearRequests();
                QTRY_VERIFY(chip = shown<QAbstractButton>(u"listChip0"_s));
                chip->click();
            }
        }
        QTRY_COMPARE(listLoads().size(), 1);
        const QStringList query = test::queryItemsOf(listLoads().constFirst());
        if (asked.isEmpty())
            QCOMPARE(query, (QStringList{u"page=1"_s, u"limit=25"_s}));
        else
            QVERIFY2(query.contains(asked), qPrintable(query.join(u'&')));
        // The counters are asked again after a search, a chip or a page change too, not just after
        // a type change.
        QTRY_COMPARE(countStatuses().size(), 4);
    }

    void aFailedCountShowsAnEllipsis()
    {
        QVERIFY(open(kAll, u"scheduled"_s));
        // The failed count leaves its own slot empty and the other three keep their numbers.
        QCOMPARE(page->counters(), (QList<std::optional<qint64>>{9, 6, std::nullopt, 5}));
        QStringList values;
        QVERIFY(QTest::qWaitFor([&] {
            // The lambda runs again on each poll, so the list is emptied first; otherwise the
            // values would pile up past four.
            values.clear();
            for (QWidget *value : shownAll(u"statValue"_s))
                values.append(value->accessibleName());
            return values.size() == 4;
        }));
        QCOMPARE(values, (QStringList{u"9"_s, u"6"_s, u"…"_s, u"5"_s}));
    }

    // The values are raw JSON, so a row can tell the number 42 from the text "42". Whole numbers
    // show no decimals, fractions show two, and text that is no number shows as 0.
    void goalNumbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << QByteArray("10000") << u"10,000"_s;
        QTest::newRow("millions") << QByteArray("1234567") << u"1,234,567"_s;
        QTest::newRow("decimal") << QByteArray("1234.5") << u"1,234.50"_s;
        QTest::newRow("numeric text") << QByteArray("\"42\"") << u"42"_s;
        QTest::newRow("not a number") << QByteArray("\"abc\"") << u"0"_s;
    }

    void goalNumbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        QCOMPARE(campaigns_screen::fmtNum(test::j(value)), shown);
    }

    void viewSheetShowsTheStoredCampaign()
    {
        QVERIFY(open());
        server->onJson(GET, kCampaign, test::envelope(stored()));
        // The list row carries no goals and no audience, so the values checked below can only come
        // from the fetched record.
        utils::detached(page->view(spring()), "test view");
        QVERIFY(QTest::qWaitFor([this] { return route() && route()->findChild<QWidget *>(u"campSheet"_s); }));
        const QStringList shownRows = sheetRows();
        QVERIFY2(shownRows.contains(i18n::tr("mkt2.roi") + u"=12.5%"_s), qPrintable(shownRows.join(u" | ")));
        QVERIFY(shownRows.contains(i18n::tr("mkt2.reach") + u"=10,000"_s));
        QVERIFY(shownRows.contains(i18n::tr("mkt2.clicks") + u"=1,234.50"_s));
        // Keys without a translated label, such as "custom" and "region", are shown under their
        // own name.
        QVERIFY(shownRows.contains(u"custom=7"_s));
        QVERIFY(shownRows.contains(u"region=north"_s));
        QVERIFY(shownRows.contains(i18n::tr("mkt2.age") + u"=25-34"_s));
        QStringList pills;
        for (Pill *pill : route()->findChild<QWidget *>(u"campInterestPills"_s)->findChildren<Pill *>())
            pills.append(pill->label());
        QCOMPARE(pills, (QStringList{u"tech"_s, u"art"_s}));
        QVERIFY(route()->findChild<QPushButton *>(u"campSheetEdit"_s));
        // The status pill beside the name stays clear of the route's close button.
        QWidget *close = route()->findChild<QWidget *>(u"modalClose"_s);
        // Direct children only, because the interest pills sit deeper, inside campInterestPills,
        // and would be counted as well.
        QList<Pill *> heads = route()->findChild<QWidget *>(u"campSheet"_s)->findChildren<Pill *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(heads.size(), 1);
        // The pill and the close button have different parents, so both are mapped to the route
        // before their edges are compared.
        const auto inRouteRect = [this](const QWidget *w) { return QRect(w->mapTo(route(), QPoint()), w->size()); };
        // Positions mean nothing until the layout has run, so the check waits for a visible button
        // and a pill with a width.
        QTRY_VERIFY(close->isVisible() && heads.first()->width() > 0);
        QVERIFY(inRouteRect(heads.first()).right() < inRouteRect(close).left());
    }

    void formBody_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("typed");   // field=value
        QTest::addColumn<QByteArray>("body");
        // The name is trimmed, a blank budget becomes 0.0 and the other blank fields are sent as
        // null. Type and status keep the dialog's defaults, email and draft.
        QTest::newRow("new with a name only")
            << false << QStringList{u"campName= Fall "_s}
            << QByteArray(R"({"campaign_name":"Fall","description":null,"campaign_type":"email","status":"draft",)"
                          R"("budget":0.0,"start_date":null,"end_date":null,"target_audience":null,"goals":null})");
        // A goal is sent as a number where its text is one: "1000" as 1000, "3.5" as 3.5, while
        // "abc" stays text. Interests are split at commas, trimmed and stripped of blanks, so "a,
        // ,b ,,c" gives a, b and c.
        QTest::newRow("goals typed as numbers and text")
            << false
            << QStringList{u"campName=Fall"_s, u"campReach=1000"_s, u"campClicks=3.5"_s, u"campRoi=abc"_s,
                           u"campInterests=a, ,b ,,c"_s, u"campBudget= 250.5 "_s}
            << QByteArray(R"({"campaign_name":"Fall","description":null,"campaign_type":"email","status":"draft",)"
                          R"("budget":250.5,"start_date":null,"end_date":null,"target_audience":{"interests":["a","b","c"]},)"
                          R"("goals":{"reach":1000,"clicks":3.5,"roi":"abc"}})");
        // Clearing age and interests leaves just region in the audience, and clearing the three
        // goal fields leaves just custom. A cleared key is left out, not sent as null.
        QTest::newRow("edit keeps unknown keys and drops cleared ones")
            << true << QStringList{u"campAge="_s, u"campInterests="_s, u"campRoi="_s, u"campReach="_s, u"campClicks="_s}
            << QByteArray(R"({"campaign_name":"Spring","description":null,"campaign_type":"email","status":"active",)"
                          R"("budget":1500.0,"start_date":null,"end_date":null,"target_audience":{"region":"north"},)"
                          R"("goals":{"custom":7}})");
    }

    void formBody()
    {
        QFETCH(bool, edit);
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, body);
        QVERIFY(open());
        server->onJson(GET, kCampaign, test::envelope(stored()));
        server->onJson(POST, kCampaigns, test::envelope(Json::object()));
        server->onJson(PUT, kCampaign, test::envelope(Json::object()));
        QVERIFY(openForm(edit ? std::optional<CampaignRow>(spring()) : std::nullopt));
        for (const QString &entry : typed) {
            // Cut at the first equals sign, with the spaces kept: "campName= Fall " types " Fall "
            // into campName.
            const qsizetype at = entry.indexOf(u'=');
            type(entry.left(at).toLatin1().constData(), entry.mid(at + 1));
        }
        save();
        const QString method = edit ? PUT : POST;
        const QString path = edit ? kCampaign : kCampaigns;
        // A save that succeeds also closes the dialog, so the wait covers both the request and the
        // route.
        QVERIFY(QTest::qWaitFor([&] { return lastRequest(method, path).has_value() && !route(); }));
        // Compared as text, so the order of the keys and the difference between 0 and 0.0 count
        // too.
        QCOMPARE(test::dumped(lastBody(method, path)), QString::fromUtf8(body));
    }

    void faultsStopTheSaveAtTheirField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("budget");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // Spaces alone count as no name. The budget is left empty, which is allowed, so the name
        // is the one fault.
        QTest::newRow("blank name") << u"  "_s << QString() << u"campName"_s << i18n::tr("common.required");
        QTest::newRow("budget no number") << u"Fall"_s << u"12a"_s << u"campBudget"_s << i18n::tr("validate.number");
    }

    void faultsStopTheSaveAtTheirField()
    {
        QFETCH(QString, name);
        QFETCH(QString, budget);
        QFETCH(QString, field);
        QFETCH(QString, message);
        QVERIFY(open());
        QVERIFY(openForm(std::nullopt));
        type("campName", name);
        type("campBudget", budget);
        save();
        QCOMPARE(faultShown(inRoute<QLineEdit>(field)), message);
        // Without this wait a request still on its way would be missed, and the empty list below
        // would prove nothing.
        QVERIFY(taken->waitForIdle());
        QVERIFY(requests(POST, kCampaigns).isEmpty());
        QVERIFY(route());
    }

    void aRefusedSaveKeepsTheDialogAndItsInput()
    {
        QVERIFY(open());
        server->onJson(POST, kCampaigns, test::failure("Name taken"), 422);
        QVERIFY(openForm(std::nullopt));
        type("campName", u"Fall"_s);
        save();
        QVERIFY(QTest::qWaitFor([this] { return snack() == u"Name taken"; }));
        QVERIFY(route());
        QCOMPARE(inRoute<QLineEdit>(u"campName"_s)->text(), u"Fall"_s);
        // The button has to be usable again after the refusal so that the user can correct the
        // name and retry.
        QVERIFY(inRoute<QPushButton>(u"campSave"_s)->isEnabled());
    }

    void aCampaignThatCannotBeFetchedIsNotEdited()
    {
        QVERIFY(open());
        server->onJson(GET, kCampaign, test::failure("Gone"), 404);
        // Called directly because openForm() waits for the name field, which must not appear here.
        utils::detached(page->form(spring()), "test form");
        QVERIFY(QTest::qWaitFor([this] { return snack() == u"Gone"; }));
        QVERIFY(!route());
    }

    void rightsDecideTheButtons_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("edit");
        QTest::newRow("all") << kAll << true << true;
        QTest::newRow("none") << QStringList{} << false << false;
    }

    // The sheet opens in both rows, so viewing needs none of the three rights; they decide just
    // whether the buttons for creating and editing exist.
    void rightsDecideTheButtons()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, create);
        QFETCH(bool, edit);
        QVERIFY(open(permissions));
        QCOMPARE(shown<QPushButton>(u"campNew"_s) != nullptr, create);
        server->onJson(GET, kCampaign, test::envelope(stored()));
        utils::detached(page->view(spring()), "test view");
        QVERIFY(QTest::qWaitFor([this] { return route() && route()->findChild<QWidget *>(u"campSheet"_s); }));
        QCOMPARE(route()->findChild<QPushButton *>(u"campSheetEdit"_s) != nullptr, edit);
    }

    // The list loads again only once the server has deleted the campaign.
    void deleteAsksThenReloads_data() { addDeleteCases(); }

    void deleteAsksThenReloads()
    {
        QVERIFY(open());
        // The last argument lets the shared case count the reloads. It uses listLoads(), so the
        // counter queries that follow a load don't add to the number.
        runDeleteCase(kCampaign, u"Spring"_s, [this] { return page->remove(spring()); },
                      [this] { return listLoads().size(); });
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
KELO_TEST_MAIN(TestMarketingCampaigns)
#include "test_marketing_campaigns.moc"
