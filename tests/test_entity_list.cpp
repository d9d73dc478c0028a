// The paged server list and the list-cell formatters.
#include "await.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "widgets/entity_list.h"
#include "widgets/entity_list_view.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"

#include <QComboBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QSignalSpy>
#include <QToolButton>
#include <QTableView>
#include <QToolButton>

using namespace test::verbs;
using namespace Qt::StringLiterals;

namespace {

const QString kItems = QStringLiteral("/api/v1/items");

Json rowsReply(const QList<int> &ids, const Json &pagination = Json())
{
    Json rows = Json::array();
    for (int id : ids) {
        Json row = Json::object();
        row["id"] = id;
        row["name"] = QStringLiteral("row%1").arg(id);
        rows.push_back(row);
    }
    Json reply = Json::object();
    reply["success"] = true;
    reply["data"] = rows;
    if (!pagination.is_null())
        reply["pagination"] = pagination;
    return reply;
}

Json paging(int page, int pages, int total)
{
    Json p = Json::object();
    p["page"] = page;
    p["pages"] = pages;
    p["total"] = total;
    return p;
}

QList<qint64> idsOf(const QList<Json> &rows)
{
    QList<qint64> ids;
    for (const Json &row : rows)
        ids.append(row["id"].get<qint64>());
    return ids;
}

TableColumnDef<Json> column(const char *label, const char *key, std::optional<QString> sortKey = std::nullopt)
{
    return {.label = QString::fromLatin1(label),
            .cell = [key](const Json &row) { return TableCell::of(models::asString(models::member(row, key))); },
            .sortKey = std::move(sortKey)};
}

// A list of `count` rows that pages by the request's "page" and "limit".
void servePages(test::FakeServer &server, std::shared_ptr<QList<Json>> rows)
{
    server.respond(GET, kItems, [rows](const test::RecordedRequest &r) {
        return test::ScriptedReply::json(test::pageOf(*rows, r));
    });
}

std::shared_ptr<QList<Json>> numberedRows(int count)
{
    auto rows = std::make_shared<QList<Json>>();
    for (int id = 1; id <= count; ++id) {
        Json row = Json::object();
        row["id"] = id;
        row["name"] = QStringLiteral("row%1").arg(id);
        rows->append(row);
    }
    return rows;
}

QCoro::Task<> nothing() { co_return; }

// Two themes whose accents differ.
QStringList twoAccentThemes()
{
    QStringList names;
    for (const AppThemeDef &def : theme::themes()) {
        if (names.isEmpty() || theme::themeByName(names.front()).palette.accent != def.palette.accent)
            names.append(def.name);
    }
    return names.mid(0, 2);
}

// A header section's centre in the middle part of the table.
QPoint headerPoint(QTableView *view, int section)
{
    QHeaderView *header = view->horizontalHeader();
    return {header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2};
}

} // namespace

class TestEntityList : public QObject, test::ScreenFixture
{
    Q_OBJECT
    L10n *l10n = nullptr;

    EntityListOptions baseOptions()
    {
        EntityListOptions o;
        o.title = QStringLiteral("Items");
        o.path = QStringLiteral("/items");
        o.rowBuilder = [](const Json &row) {
            auto *label = new QLabel(models::asString(models::member(row, "name")));
            label->setObjectName(QStringLiteral("row"));
            return label;
        };
        return o;
    }

    // Shows the list in a window and waits for its first load to end.
    EntityListView *show(EntityListOptions options, bool waitForLoad = true)
    {
        if (!showWindow(QSize(1200, 800)))
            qWarning("the window was not shown");
        auto *view = place(new EntityListView(std::move(options)));
        if (waitForLoad) {
            if (!server->waitForRequests(1))
                qWarning("the list sent no request");
            if (!QTest::qWaitFor([view] { return !view->isLoading(); }, 5000))
                qWarning("the first load did not end");
        }
        return view;
    }

    QWidget *bodyPage(EntityListView *view)
    {
        return view->findChild<QStackedWidget *>()->currentWidget();
    }

private Q_SLOTS:
    void initTestCase()
    {
        l10n = new L10n(this);
        l10n->setLanguage(QStringLiteral("en"));
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
    }

    void init()
    {
        startClient();
    }

    void cleanup()
    {
        window.reset();
        QVERIFY(taken->waitForIdle());   // replies of the closed list arrive and are dropped
        endClient();
    }

    // ---- the pager of a list shown a page at a time ----------------------------

    void thePagingBarFollowsItsList()
    {
        const QString path = u"/api/v1/items"_s;
        int served = 0;
        server->respond(u"GET"_s, path, [&served](const test::RecordedRequest &r) {
            const int page = qMax(1, r.queryValue(u"page"_s).toInt());
            Json rows = Json::array();
            rows.push_back(Json::object());
            const test::ScriptedReply reply = test::ScriptedReply::json(test::pageReply(rows, page, 3, 3));
            return ++served == 2 ? reply.held() : reply;
        });
        ListLoader list(u"/items"_s, [](int page) { return Query{{u"page"_s, QString::number(page)}}; });
        PagingBar bar(u"itemsPager"_s);
        list.changed = [&bar, &list] { bar.follow(list); };
        QSignalSpy wanted(&bar, &PagingBar::pageWanted);
        auto *previous = bar.findChild<QToolButton *>(u"itemsPagerPrevious"_s);
        auto *next = bar.findChild<QToolButton *>(u"itemsPagerNext"_s);
        QVERIFY(previous && next);
        QVERIFY(bar.isHidden());
        QVERIFY(test::await(list.load(1)).ok());
        QVERIFY(!bar.isHidden());
        QCOMPARE(bar.findChild<QLabel *>(u"itemsPagerText"_s)->text(), i18n::trv(u"mkt2.pageOf"_s, {{u"a"_s, 1}, {u"b"_s, 3}}));
        QVERIFY(!previous->isEnabled());
        next->click();
        QCOMPARE(wanted.size(), 1);
        QCOMPARE(wanted.first().first().toInt(), 2);
        // No second ask while a page loads.
        list.start(2);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(!next->isEnabled());
        QVERIFY(!previous->isEnabled());
        server->releaseAll();
        QTRY_VERIFY(!list.isLoading());
        QVERIFY(previous->isEnabled());
        QVERIFY(next->isEnabled());
    }

    // ---- formatters ----------------------------------------------------------

    void money_data()
    {
        QTest::addColumn<QByteArray>("value");      // as JSON
        QTest::addColumn<QByteArray>("currency");   // as JSON; empty: not given
        QTest::addColumn<QString>("expected");
        QTest::newRow("fraction, thousands") << QByteArray("1234.5") << QByteArray() << QStringLiteral("1,234.50 AMD");
        QTest::newRow("negative millions") << QByteArray("-1234567") << QByteArray() << QStringLiteral("-1,234,567.00 AMD");
        QTest::newRow("three digits") << QByteArray("999") << QByteArray() << QStringLiteral("999.00 AMD");
        QTest::newRow("thousand, USD") << QByteArray("1000") << QByteArray("\"USD\"") << QStringLiteral("1,000.00 USD");
        QTest::newRow("missing value") << QByteArray("null") << QByteArray() << QStringLiteral("0.00 AMD");
        QTest::newRow("null currency") << QByteArray("5") << QByteArray("null") << QStringLiteral("5.00 AMD");
        QTest::newRow("empty currency") << QByteArray("5") << QByteArray("\"\"") << QStringLiteral("5.00 ");
        QTest::newRow("numeric text") << QByteArray("\"2500.125\"") << QByteArray() << QStringLiteral("2,500.13 AMD");
        QTest::newRow("text not a number") << QByteArray("\"abc\"") << QByteArray() << QStringLiteral("0.00 AMD");
        QTest::newRow("tiny negative") << QByteArray("-0.001") << QByteArray() << QStringLiteral("0.00 AMD");
        QTest::newRow("infinity") << QByteArray("\"Infinity\"") << QByteArray() << QStringLiteral("0.00 AMD");
        QTest::newRow("six digits") << QByteArray("100000") << QByteArray() << QStringLiteral("100,000.00 AMD");
    }

    void money()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, currency);
        QFETCH(QString, expected);
        const Json v = json::parse(value);
        const QString text = currency.isEmpty() ? entity_list::money(v) : entity_list::money(v, json::parse(currency));
        QCOMPARE(text, expected);
    }

    void fullName_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        const QString dash = QStringLiteral("—");
        QTest::newRow("both") << QByteArray(R"({"first_name":"Ann","last_name":"Lee"})") << dash << QStringLiteral("Ann Lee");
        QTest::newRow("last only") << QByteArray(R"({"last_name":"Lee"})") << dash << QStringLiteral("Lee");
        QTest::newRow("empty object") << QByteArray("{}") << dash << dash;
        QTest::newRow("empty fallback") << QByteArray("{}") << QString() << QString();
        QTest::newRow("number as text") << QByteArray(R"({"first_name":7,"last_name":null})") << dash << QStringLiteral("7");
    }

    void fullName()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        QCOMPARE(entity_list::fullName(json::parse(object), "first_name", "last_name", fallback), expected);
    }

    void parseHexColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");   // invalid: none
        QTest::newRow("six digits, blanks") << QStringLiteral("  #22C55E ") << QColor::fromRgba(0xFF22C55E);
        QTest::newRow("three digits") << QStringLiteral("#abc") << QColor::fromRgba(0xFFAABBCC);
        QTest::newRow("without hash") << QStringLiteral("ef4444") << QColor::fromRgba(0xFFEF4444);
        QTest::newRow("five digits") << QStringLiteral("#12345") << QColor();
        QTest::newRow("not hex") << QStringLiteral("#12345g") << QColor();
        QTest::newRow("sign") << QStringLiteral("+12345") << QColor();
        QTest::newRow("eight digits") << QStringLiteral("#FF22C55E") << QColor();
        QTest::newRow("empty") << QString() << QColor();
    }

    void parseHexColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const auto color = entity_list::parseHexColor(text);
        QCOMPARE(color.has_value(), expected.isValid());
        if (color)
            QCOMPARE(color->rgba(), expected.rgba());
        QVERIFY(!entity_list::parseHexColor(std::nullopt));
    }

    // The accent entries follow the theme in force, also after a switch.
    void statusPills()
    {
        const QStringList accents = twoAccentThemes();
        QCOMPARE(accents.size(), 2);
        for (const QString &name : accents) {
            T::applyNamed(name);
            QCOMPARE(entity_list::statusPill(QStringLiteral("in_progress")).color, T::accent);
            QCOMPARE(entity_list::statusPill(QStringLiteral("no_such_status")).color, T::accent);
        }
        T::applyNamed(QStringLiteral("light"));

        const PillInfo paid = entity_list::statusPill(QStringLiteral("paid"));
        QCOMPARE(paid.color.rgba(), 0xFF22C55Eu);
        QCOMPARE(paid.label, i18n::tr(QStringLiteral("rec.paid")));
        QVERIFY(paid.dot);
        QCOMPARE(entity_list::statusPill(QStringLiteral("no_such_status")).label, QStringLiteral("No such status"));
        QCOMPARE(entity_list::statusPill(QStringLiteral("canceled")).color,
                 entity_list::statusPill(QStringLiteral("cancelled")).color);
        const auto table = entity_list::recordStatusColors();
        QCOMPARE(table.size(), 24);
        QCOMPARE(table.front().first, QStringLiteral("pending"));
        QCOMPARE(table.back().first, QStringLiteral("in_progress"));

        // The company's own statuses.
        const PillInfo own = entity_list::recordStatusPill(json::parse("{\"status_name\":\"VIP\",\"status_color\":\"#abc\"}"));
        QCOMPARE(own.label, QStringLiteral("VIP"));
        QCOMPARE(own.color.rgba(), 0xFFAABBCCu);
        QCOMPARE(entity_list::recordStatusPill(json::parse(R"({"status_name":"VIP","status_color":"red"})")).color,
                 T::accent);
        QCOMPARE(entity_list::recordStatusPill(json::parse(R"({"status_name":""})")),
                 entity_list::statusPill(QStringLiteral("pending")));
        std::unique_ptr<Pill> pill(entity_list::makePill(paid));
        QCOMPARE(pill->label(), paid.label);
        QCOMPARE(pill->color(), paid.color);
    }

    // ---- the list's query ------------------------------------------------------

    void query_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");   // the query keys and values
        QTest::addColumn<QStringList>("absent");
        const QString fixed = QStringLiteral("type=lead&page=1&limit=25&extra=1&sort=created_at&order=desc");
        QTest::newRow("first load") << QString() << fixed << QStringList{QStringLiteral("search"), QStringLiteral("status")};
        QTest::newRow("word with blanks") << QStringLiteral("search:  ann  ")
                                          << QString(fixed + QStringLiteral("&search=ann")) << QStringList{};
        QTest::newRow("blanks only") << QStringLiteral("search:   ") << fixed << QStringList{QStringLiteral("search")};
        QTest::newRow("chip") << QStringLiteral("chip:2")
                              << QString(fixed + QStringLiteral("&status=won")) << QStringList{};
        QTest::newRow("chip, then all") << QStringLiteral("chip:2,chip:0") << fixed << QStringList{QStringLiteral("status")};
    }

    void query()
    {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        QFETCH(QStringList, absent);
        server->onJson(GET, kItems, rowsReply({1}));
        EntityListOptions o = baseOptions();
        // A fixed "page" loses to the paging value.
        o.query = {{QStringLiteral("type"), QStringLiteral("lead")}, {QStringLiteral("page"), QStringLiteral("9")}};
        o.queryBuilder = [] { return Query{{QStringLiteral("extra"), QStringLiteral("1")}}; };
        o.filters = {{QStringLiteral("Open"), QStringLiteral("open")}, {QStringLiteral("Won"), QStringLiteral("won")}};
        o.initialSort = QStringLiteral("created_at");
        EntityListView *view = show(o);
        for (const QString &step : action.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype before = server->requests().size();
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(u"search"))
                view->findChild<QLineEdit *>(QStringLiteral("listSearch"))->setText(arg);
            else
                QTest::mouseClick(view->findChild<QAbstractButton *>(QStringLiteral("listChip") + arg), Qt::LeftButton);
            QTRY_VERIFY(server->requests().size() > before && !view->isLoading());
        }
        const test::RecordedRequest &last = server->requests().last();
        QUrlQuery wanted(expected);
        for (const auto &[key, value] : wanted.queryItems())
            QCOMPARE(last.queryValue(key), value);
        for (const QString &key : absent)
            QVERIFY2(!last.hasQuery(key), qPrintable(key));
        QCOMPARE(last.query.queryItems().size(), wanted.queryItems().size());
    }

    // A chip wins over the screen's own filter of the same key.
    void chipWinsOverQueryBuilder()
    {
        server->onJson(GET, kItems, rowsReply({1}));
        EntityListOptions o = baseOptions();
        o.queryBuilder = [] { return Query{{QStringLiteral("status"), QStringLiteral("mine")}}; };
        o.filters = {{QStringLiteral("Won"), QStringLiteral("won")}};
        EntityListView *view = show(o);
        QCOMPARE(server->requests().last().queryValue(QStringLiteral("status")), QStringLiteral("mine"));
        QTest::mouseClick(view->findChild<QAbstractButton *>(QStringLiteral("listChip1")), Qt::LeftButton);
        QTRY_COMPARE(server->requests().size(), 2);
        QCOMPARE(server->requests().last().queryValue(QStringLiteral("status")), QStringLiteral("won"));
    }

    void oneRequestPerDebounce()
    {
        server->onJson(GET, kItems, rowsReply({1}));
        EntityListView *view = show(baseOptions());
        auto *search = view->findChild<QLineEdit *>(QStringLiteral("listSearch"));
        QVERIFY(search);
        QElapsedTimer sinceLastKey;
        qint64 searchSentAfter = -1;
        QObject watching;
        connect(server.get(), &test::FakeServer::requestRecorded, &watching, [&] {
            if (searchSentAfter < 0)
                searchSentAfter = sinceLastKey.elapsed();
        });
        QList<std::function<void()>> keys;
        for (const QChar key : QStringLiteral("anna"))
            keys.append([search, key, &sinceLastKey] {
                QTest::keyClicks(search, QString(key));
                sinceLastKey.start();
            });
        // An eighth of the debounce apart: each key comes while the search still waits.
        QVERIFY(test::atIntervals(EntityListView::kSearchDebounceMs / 8, keys));
        QCOMPARE(server->requests().size(), 1);   // still typing: nothing sent yet
        QTRY_COMPARE(server->requests().size(), 2);
        QVERIFY2(searchSentAfter >= test::earliestFire(EntityListView::kSearchDebounceMs),
                 qPrintable(QString::number(searchSentAfter)));   // only once the typing paused
        test::waitPast(EntityListView::kSearchDebounceMs);   // no second search after the pause
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(server->requests().last().queryValue(QStringLiteral("search")), QStringLiteral("anna"));
    }

    void sortHeadersToggleAndKeepThePage()
    {
        server->onJson(GET, kItems, rowsReply({1, 2}, paging(1, 3, 6)));
        EntityListOptions o = baseOptions();
        o.columns = {column("Name", "name", QStringLiteral("name")), column("Id", "id", QStringLiteral("id")),
                     column("Plain", "id")};
        EntityListView *view = show(o);
        server->clearRoutes();
        server->onJson(GET, kItems, rowsReply({3, 4}, paging(2, 3, 6)));
        QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("pageNext")), Qt::LeftButton);
        QTRY_VERIFY(view->page() == 2 && !view->isLoading());

        QTableView *table = view->table()->middlePart();
        QStringList sent;
        for (int section : {0, 0, 0, 1}) {
            const qsizetype before = server->requests().size();
            QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(table, section));
            QTRY_VERIFY(server->requests().size() > before && !view->isLoading());
            const test::RecordedRequest &r = server->requests().last();
            sent.append(r.queryValue(QStringLiteral("sort")) + u' ' + r.queryValue(QStringLiteral("order")) + u' '
                        + r.queryValue(QStringLiteral("page")));
        }
        QCOMPARE(sent, (QStringList{QStringLiteral("name asc 2"), QStringLiteral("name desc 2"),
                                    QStringLiteral("name asc 2"), QStringLiteral("id asc 2")}));
        QCOMPARE(view->sortKey(), std::optional<QString>(QStringLiteral("id")));
        // A column without a sort key sends nothing.
        const qsizetype before = server->requests().size();
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(table, 2));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requests().size(), before);
    }

    void pagination_data()
    {
        QTest::addColumn<QByteArray>("paginationJson");   // empty: none in the reply
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("bar");
        QTest::newRow("without pagination") << QByteArray() << 1 << 1 << 3 << false;
        QTest::newRow("several pages") << QByteArray(R"({"page":1,"pages":4,"total":80})") << 1 << 4 << 80 << true;
        QTest::newRow("page missing keeps the asked page") << QByteArray(R"({"pages":2,"total":30})") << 1 << 2 << 30 << true;
        QTest::newRow("one page") << QByteArray(R"({"page":1,"pages":1,"total":3})") << 1 << 1 << 3 << false;
    }

    void pagination()
    {
        QFETCH(QByteArray, paginationJson);
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(int, total);
        QFETCH(bool, bar);
        // Members that are no objects are skipped.
        Json reply = rowsReply({1, 2, 3}, paginationJson.isEmpty() ? Json() : json::parse(paginationJson));
        reply["data"].push_back(5);
        reply["data"].push_back("text");
        server->onJson(GET, kItems, reply);
        QList<qint64> told;
        EntityListOptions o = baseOptions();
        o.onLoaded = [&told](const QList<Json> &rows, qint64 t) { told = idsOf(rows) << t; };
        EntityListView *view = show(o);
        QCOMPARE(idsOf(view->rows()), (QList<qint64>{1, 2, 3}));
        QCOMPARE(told, (QList<qint64>{1, 2, 3, total}));
        QCOMPARE(view->page(), page);
        QCOMPARE(view->pages(), pages);
        QCOMPARE(view->total(), total);
        QCOMPARE(view->findChild<QWidget *>(QStringLiteral("listPaging"))->isVisible(), bar);
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("listTitle"))->text(),
                 QStringLiteral("Items  ·  %1").arg(total));
        if (bar) {
            QCOMPARE(view->findChild<QLabel *>(QStringLiteral("listPagingText"))->text(),
                     QStringLiteral("Page 1 / %1  ·  %2").arg(pages).arg(total));
            QVERIFY(!view->findChild<QToolButton *>(QStringLiteral("pagePrevious"))->isEnabled());
            QVERIFY(view->findChild<QToolButton *>(QStringLiteral("pageLast"))->isEnabled());
            // The buttons say what they do, whatever page they lead to.
            QStringList names;
            for (const char *name : {"pageFirst", "pagePrevious", "pageNext", "pageLast"})
                names.append(view->findChild<QToolButton *>(QLatin1String(name))->accessibleName());
            QCOMPARE(names, (QStringList{QStringLiteral("First page"), QStringLiteral("Previous page"),
                                         QStringLiteral("Next page"), QStringLiteral("Last page")}));
        }
    }

    void emptyListShowsNoDataAndTheTitleAlone()
    {
        server->onJson(GET, kItems, rowsReply({}, paging(1, 1, 0)));
        EntityListView *view = show(baseOptions());
        QCOMPARE(bodyPage(view)->objectName(), QStringLiteral("listEmpty"));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("listTitle"))->text(), QStringLiteral("Items"));
    }

    void firstLoadErrorOffersRetry()
    {
        server->onJson(GET, kItems, test::failure("Server is down"), 500);
        server->onJson(GET, kItems, rowsReply({7}));
        EntityListView *view = show(baseOptions());
        QCOMPARE(bodyPage(view)->findChild<QLabel *>(QStringLiteral("listError"))->text(), QStringLiteral("Server is down"));
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("listRetry")), Qt::LeftButton);
        QTRY_COMPARE(idsOf(view->rows()), QList<qint64>{7});
        QVERIFY(!view->error());
        QCOMPARE(bodyPage(view)->objectName(), QString());   // the rows
        QCOMPARE(view->findChildren<QLabel *>(QStringLiteral("row")).size(), 1);
    }

    void failedReloadKeepsTheRows()
    {
        server->onJson(GET, kItems, rowsReply({1, 2}, paging(1, 2, 4)));
        server->onJson(GET, kItems, rowsReply({3, 4}, paging(2, 2, 4)));
        server->onJson(GET, kItems, test::failure("Timeout"), 500);
        EntityListView *view = show(baseOptions());
        QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("pageNext")), Qt::LeftButton);
        QTRY_VERIFY(view->page() == 2 && !view->isLoading());
        QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("listRefresh")), Qt::LeftButton);
        QTRY_VERIFY(server->requests().size() == 3 && !view->isLoading());
        QCOMPARE(server->requests().last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(view->error(), std::optional<QString>(QStringLiteral("Timeout")));
        QCOMPARE(idsOf(view->rows()), (QList<qint64>{3, 4}));
        QCOMPARE(view->page(), 2);
        QVERIFY(bodyPage(view)->objectName() != QStringLiteral("listError"));
    }

    // One request at a time: a refresh and a search asked for during a slow load
    // run after it, with the newest query, and the stale reply is never shown.
    void supersededReplyIsDropped()
    {
        server->on(GET, kItems, test::ScriptedReply::json(rowsReply({1})).held());
        server->onJson(GET, kItems, rowsReply({2}));
        QList<QList<qint64>> loaded;
        int afterLoads = 0;
        EntityListOptions o = baseOptions();
        o.onLoaded = [&loaded](const QList<Json> &rows, qint64) { loaded.append(idsOf(rows)); };
        o.afterLoad = [&afterLoads] {
            ++afterLoads;
            return nothing();
        };
        EntityListView *view = show(o, false);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(view->isLoading());
        auto refresh = view->refresh();
        view->findChild<QLineEdit *>(QStringLiteral("listSearch"))->setText(QStringLiteral("bo"));
        QTRY_VERIFY(!view->isSearchPending());   // the debounce fires while the first load still runs
        QCOMPARE(taken->pending(), 1);
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(server->release(GET, kItems));
        const auto outcome = test::await(std::move(refresh));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(server->requests().last().queryValue(QStringLiteral("search")), QStringLiteral("bo"));
        QCOMPARE(loaded, QList<QList<qint64>>{QList<qint64>{2}});
        QCOMPARE(afterLoads, 1);
        QCOMPARE(idsOf(view->rows()), QList<qint64>{2});
        QVERIFY(!view->isLoading());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requests().size(), 2);
    }

    // A stale error is dropped too, and the list closed during a load ignores its reply.
    void staleErrorIsDroppedAndClosedListIgnoresReplies()
    {
        server->on(GET, kItems, test::ScriptedReply::json(test::failure("stale"), 500).delayed(200));
        server->onJson(GET, kItems, rowsReply({5}));
        EntityListView *view = show(baseOptions(), false);
        QVERIFY(server->waitForRequests(1));
        const auto outcome = test::await(view->refresh());
        QVERIFY(outcome.ok());
        QVERIFY(!view->error());
        QCOMPARE(idsOf(view->rows()), QList<qint64>{5});

        server->on(GET, kItems, test::ScriptedReply::json(rowsReply({6})).delayed(200));
        auto pending = view->refresh();
        window.reset();
        const auto closed = test::await(std::move(pending));
        QVERIFY2(closed.ok(), qPrintable(closed.failure()));
    }

    void replyOfTheWrongShapeReachesTheCaller()
    {
        server->onJson(GET, kItems, rowsReply({1}));
        Json bad = Json::object();
        bad["success"] = true;
        bad["data"] = "not a list";
        server->onJson(GET, kItems, bad);
        EntityListView *view = show(baseOptions());
        const auto outcome = test::await(view->refresh());
        QVERIFY(outcome.otherError.has_value());
        QCOMPARE(idsOf(view->rows()), QList<qint64>{1});
        QVERIFY(!view->isLoading());
        QVERIFY(!view->error());
    }

    // ---- selection, page sizes, page numbers ------------------------------------------

    // Ticks survive paging and reloads; each ticked row keeps its values of
    // that moment; the header box toggles the page alone.
    void selectionSurvivesPagingAndReloads()
    {
        auto rows = numberedRows(30);
        servePages(*server, rows);
        EntityListOptions o = baseOptions();
        o.pageSize = 10;
        o.columns = {column("Name", "name")};
        o.rowId = [](const Json &row) { return models::asInt(models::member(row, "id")); };
        EntityListView *view = show(o);
        int signals_ = 0;
        connect(view, &EntityListView::selectionChanged, this, [&signals_] { ++signals_; });
        QTableView *table = view->table()->middlePart();
        const auto tick = [table](int row) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
        };
        tick(1);
        tick(0);
        QCOMPARE(view->selectedIds(), (QList<qint64>{2, 1}));
        QCOMPARE(table->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        (*rows)[1]["name"] = "renamed";
        QVERIFY(test::await(view->loadPage(3)).ok());
        QCOMPARE(view->page(), 3);
        tick(4);   // 25
        QHeaderView *header = table->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, headerPoint(table, 0));
        QCOMPARE(view->selectedIds().size(), 2 + 10);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, headerPoint(table, 0));
        QCOMPARE(view->selectedIds(), (QList<qint64>{2, 1}));
        QVERIFY(test::await(view->refresh()).ok());
        QCOMPARE(view->selectedIds(), (QList<qint64>{2, 1}));
        QCOMPARE(models::asString(view->selectedRows().first()["name"]), QStringLiteral("row2"));
        QCOMPARE(table->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        view->deselect({1, 99});
        QCOMPARE(view->selectedIds(), QList<qint64>{2});
        view->clearSelection();
        QVERIFY(view->selectedIds().isEmpty());
        QCOMPARE(signals_, 7);
        view->clearSelection();   // nothing to clear: no signal
        QCOMPARE(signals_, 7);
    }

    void pageWindow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("window");
        QTest::newRow("1 of 10") << 1 << QList<int>{1, 2, 3, 0, 10};
        QTest::newRow("4 of 10") << 4 << QList<int>{1, 2, 3, 4, 5, 6, 0, 10};
        QTest::newRow("5 of 10") << 5 << QList<int>{1, 0, 3, 4, 5, 6, 7, 0, 10};
        QTest::newRow("8 of 10") << 8 << QList<int>{1, 0, 6, 7, 8, 9, 10};
        QTest::newRow("10 of 10") << 10 << QList<int>{1, 0, 8, 9, 10};
    }

    void pageWindow()
    {
        QFETCH(int, page);
        QFETCH(QList<int>, window);
        QCOMPARE(EntityListView::pageWindow(page, 10), window);
    }

    void jumpToPage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");   // 0: no load
        QTest::newRow("past the end") << QStringLiteral("999") << 12;
        QTest::newRow("zero") << QStringLiteral("0") << 1;
        QTest::newRow("blanks around") << QStringLiteral(" 7 ") << 7;
        QTest::newRow("letters") << QStringLiteral("x2") << 0;
    }

    void jumpToPage()
    {
        QFETCH(QString, typed);
        QFETCH(int, page);
        servePages(*server, numberedRows(120));
        EntityListOptions o = baseOptions();
        o.pageSize = 10;
        o.pageNumbers = true;
        EntityListView *view = show(o);
        QVERIFY(test::await(view->loadPage(2)).ok());
        auto *jump = view->findChild<QLineEdit *>(QStringLiteral("goToPage"));
        // The field shows its whole hint.
        QStyleOptionFrame frame;
        frame.initFrom(jump);
        const QRect textArea = jump->style()->subElementRect(QStyle::SE_LineEditContents, &frame, jump)
                                   .marginsRemoved(jump->textMargins());
        QVERIFY(textArea.width() >= jump->fontMetrics().horizontalAdvance(jump->placeholderText()));
        const qsizetype before = server->requests().size();
        jump->setText(typed);
        QTest::keyClick(jump, Qt::Key_Return);
        if (page == 0) {
            QVERIFY(taken->waitForIdle());
            QCOMPARE(server->requests().size(), before);
            QCOMPARE(jump->text(), typed);
            return;
        }
        QTRY_VERIFY(server->requests().size() > before && !view->isLoading());
        QCOMPARE(view->page(), page);
        QVERIFY(jump->text().isEmpty());
        // The window of numbers follows the page; the current one loads nothing.
        QVERIFY(view->findChild<QPushButton *>(QStringLiteral("pageNumber_%1").arg(page)));
        QVERIFY(view->findChild<QPushButton *>(QStringLiteral("pageNumber_12")));
    }

    void pageNumbersLoadTheirPage()
    {
        servePages(*server, numberedRows(100));
        EntityListOptions o = baseOptions();
        o.pageSize = 10;
        o.pageNumbers = true;
        EntityListView *view = show(o);
        QStringList shown;
        for (QPushButton *b : view->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^pageNumber_"))))
            shown.append(b->text());
        QCOMPARE(shown, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("10")}));
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("pageNumber_3")), Qt::LeftButton);
        QTRY_COMPARE(view->page(), 3);
        QTRY_VERIFY(!view->isLoading());
        QCOMPARE(server->requests().constLast().queryValue(QStringLiteral("page")), QStringLiteral("3"));
        const qsizetype before = server->requests().size();
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("pageNumber_3")), Qt::LeftButton);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requests().size(), before);
    }

    // The sizes are offered in order with the size in force among them; a new
    // size loads page 1 and is told; the bar stays while there are rows.
    void pageSizeChoice_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("bar");
        QTest::newRow("one page") << 3 << true;
        QTest::newRow("no rows") << 0 << false;
    }

    void pageSizeChoice()
    {
        QFETCH(int, rows);
        QFETCH(bool, bar);
        servePages(*server, numberedRows(rows));
        EntityListOptions o = baseOptions();
        o.pageSize = 20;
        o.pageSizes = {50, 10, 25};
        EntityListView *view = show(o);
        QCOMPARE(view->findChild<QWidget *>(QStringLiteral("listPaging"))->isVisible(), bar);
        if (!bar)
            return;
        QVERIFY(!view->findChild<QToolButton *>(QStringLiteral("pageNext"))->isVisible());
        auto *sizes = view->findChild<QComboBox *>(QStringLiteral("pageSize"));
        QStringList offered;
        for (int i = 0; i < sizes->count(); ++i)
            offered.append(sizes->itemText(i));
        QCOMPARE(offered, (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("50")}));
        QCOMPARE(sizes->currentText(), QStringLiteral("20"));
        QList<int> told;
        connect(view, &EntityListView::pageSizeChanged, this, [&told](int size) { told.append(size); });
        QVERIFY(test::await(view->loadPage(1)).ok());
        const qsizetype before = server->requests().size();
        sizes->setCurrentIndex(3);
        Q_EMIT sizes->activated(3);
        QTRY_VERIFY(server->requests().size() > before && !view->isLoading());
        QCOMPARE(told, QList<int>{50});
        QCOMPARE(view->pageSize(), 50);
        QCOMPARE(server->requests().constLast().queryValue(QStringLiteral("limit")), QStringLiteral("50"));
        QCOMPARE(server->requests().constLast().queryValue(QStringLiteral("page")), QStringLiteral("1"));
    }

    // A screen with its own heading; the table takes the frozen layout and
    // new columns show on the rows already loaded.
    void ownHeadingFrozenTableAndNewColumns()
    {
        server->onJson(GET, kItems, rowsReply({}));
        server->onJson(GET, kItems, rowsReply({4, 5}));
        EntityListOptions o = baseOptions();
        o.showHeading = false;
        o.emptyText = QStringLiteral("Nothing here");
        o.columns = {column("Name", "name"), column("Id", "id"), column("Again", "name")};
        o.table.frozenLeft = 1;
        o.table.frozenRight = true;
        EntityListView *view = show(o);
        QVERIFY(!view->findChild<QLabel *>(QStringLiteral("listTitle")));
        QVERIFY(!view->findChild<QToolButton *>(QStringLiteral("listRefresh")));
        QCOMPARE(bodyPage(view)->objectName(), QStringLiteral("listEmpty"));
        QCOMPARE(qobject_cast<QLabel *>(bodyPage(view))->text(), QStringLiteral("Nothing here"));
        QVERIFY(test::await(view->refresh()).ok());
        QVERIFY(view->table()->isFrozen());
        const qsizetype before = server->requests().size();
        view->setColumns({column("Id", "id"), column("Name", "name")});
        QCOMPARE(server->requests().size(), before);
        QAbstractItemModel *model = view->table()->middlePart()->model();
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("5"));
    }

    void groupHeadingsWhereTheGroupChanges()
    {
        Json reply = rowsReply({1, 2, 3});
        reply["data"][0]["day"] = "Mon";
        reply["data"][1]["day"] = "Mon";
        reply["data"][2]["day"] = "Tue";
        server->onJson(GET, kItems, reply);
        EntityListOptions o = baseOptions();
        o.groupOf = [](const Json &row) { return models::asString(models::member(row, "day")); };
        EntityListView *view = show(o);
        QStringList headings;
        for (QLabel *label : view->findChildren<QLabel *>(QStringLiteral("listGroup")))
            headings.append(label->text());
        QCOMPARE(headings, (QStringList{QStringLiteral("Mon"), QStringLiteral("Tue")}));
    }
};

KELO_TEST_MAIN(TestEntityList)
#include "test_entity_list.moc"
