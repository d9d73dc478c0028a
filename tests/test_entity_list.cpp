// The pager of the lists shown a page at a time, the ticked rows of a list
// and the list-cell formatters.
#include "await.h"
#include "fake_server.h"
#include "i18n/dash.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "services/list_loader.h"
#include "services/row_selection.h"
#include "widgets/entity_list.h"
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

// The full path as the server sees it. The loaders below are given "/items", and the client puts
// "/api/v1" in front.
const QString kItems = QStringLiteral("/api/v1/items");

// A list of `count` rows that pages by the request's "page" and "limit".
void servePages(test::FakeServer &server, std::shared_ptr<QList<Json>> rows)
{
    // The handler keeps its own share of the rows, so they live as long as it does, well after the
    // function that made them has returned.
    server.respond(GET, kItems, [rows](const test::RecordedRequest &r) {
        return test::ScriptedReply::json(test::pageOf(*rows, r));
    });
}

// Ids run from 1 and names follow them, "row1", "row2" and so on. A count of 0 skips the loop and
// gives an empty list, which the "no rows" cases rely on.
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

// Two themes whose accents differ.
QStringList twoAccentThemes()
{
    QStringList names;
    // The first theme is taken as it comes, and later ones are compared with that first accent
    // alone. Later entries may therefore share an accent with each other, which does no harm as
    // the list is cut to two.
    for (const AppThemeDef &def : theme::themes()) {
        if (names.isEmpty() || theme::themeByName(names.front()).palette.accent != def.palette.accent)
            names.append(def.name);
    }
    // Gives fewer than two names when no theme differs from the first, so the caller checks the
    // size before relying on it.
    return names.mid(0, 2);
}

} // namespace

// Each test gets a new client and server from init(), but language and theme are set once for the
// whole run. A test that changes either has to put it back, or those after it compare against the
// wrong words or colours.
class TestEntityList : public QObject, test::ScreenFixture
{
    Q_OBJECT
    L10n *l10n = nullptr;

    // A list of `count` rows, `pageSize` to a page, and a rich pager following it.
    struct Paged {
        // The list is owned here and ends with the test. The pager is a plain pointer, because it
        // is placed in the window and goes with that in cleanup().
        std::unique_ptr<ListLoader> list;
        PagingBar *bar = nullptr;
    };
    // Needs a window to place the pager in, so callers run showWindow() first. Nothing is loaded
    // yet; the caller starts the first page.
    Paged pagedList(int count, int pageSize, PagingBarOptions options)
    {
        servePages(*server, numberedRows(count));
        Paged made;
        // The page size travels as "limit" with each request, and the server cuts its pages by it:
        // 40 rows with a limit of 10 make 4 pages.
        made.list = std::make_unique<ListLoader>(u"/items"_s, [pageSize](int page) {
            return Query{{u"page"_s, QString::number(page)}, {u"limit"_s, QString::number(pageSize)}};
        });
        made.bar = place(new PagingBar(u"page"_s, std::move(options)));
        // The plain list pointer stays good when the struct is returned, since moving a unique_ptr
        // does not move the object it points to.
        made.list->changed = [bar = made.bar, list = made.list.get(), pageSize] {
            bar->follow(*list);
            bar->showPageSize(pageSize);
        };
        // Closes the circle: the pager merely asks for a page, the list loads it, and the list's
        // changed callback brings the pager up to date.
        QObject::connect(made.bar, &PagingBar::pageWanted, made.bar, [list = made.list.get()](int page) { list->start(page); });
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        l10n = new L10n(this);
        // Several tests compare with literal English, such as "No such status" and "First page",
        // so the language must be fixed before they run.
        l10n->setLanguage(QStringLiteral("en"));
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
    }

    void init()
    {
        startClient();
    }

    void cleanup()
    {
        // The window closes while the client is still there; ending the client first would take it
        // from under widgets that may be waiting for an answer.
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
            // A missing or unreadable page turns into 0, which is raised to 1, so the answer
            // always names a real page.
            const int page = qMax(1, r.queryValue(u"page"_s).toInt());
            Json rows = Json::array();
            rows.push_back(Json::object());
            const test::ScriptedReply reply = test::ScriptedReply::json(test::pageReply(rows, page, 3, 3));
            // The second answer is held back, which keeps page 2 loading for as long as the test
            // needs to look at the buttons.
            return ++served == 2 ? reply.held() : reply;
        });
        ListLoader list(u"/items"_s, [](int page) { return Query{{u"page"_s, QString::number(page)}}; });
        PagingBar bar(u"itemsPager"_s);
        list.changed = [&bar, &list] { bar.follow(list); };
        QSignalSpy wanted(&bar, &PagingBar::pageWanted);
        auto *previous = bar.findChild<QToolButton *>(u"itemsPagerPrevious"_s);
        auto *next = bar.findChild<QToolButton *>(u"itemsPagerNext"_s);
        QVERIFY(previous && next);
        // The pager starts hidden, as it knows of no pages until the first load has come in.
        QVERIFY(bar.isHidden());
        QVERIFY(test::await(list.load(1)).ok());
        QVERIFY(!bar.isHidden());
        QCOMPARE(bar.findChild<QLabel *>(u"itemsPagerText"_s)->text(), i18n::trv(u"mkt2.pageOf"_s, {{u"a"_s, 1}, {u"b"_s, 3}}));
        QVERIFY(!previous->isEnabled());
        // In this test pageWanted is watched by the spy and not connected to the list, so the
        // click asks for page 2 without loading it.
        next->click();
        QCOMPARE(wanted.size(), 1);
        QCOMPARE(wanted.first().first().toInt(), 2);
        // No second ask while a page loads.
        list.start(2);
        QVERIFY(server->waitForHeld(1));
        // Both steps are off while a page loads, so an impatient second click cannot ask for
        // another page.
        QVERIFY(!next->isEnabled());
        QVERIFY(!previous->isEnabled());
        server->releaseAll();
        QTRY_VERIFY(!list.isLoading());
        // Page 2 of 3 has a neighbour on either side, so both steps come back on.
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
        // The last amount without a separator; the next row, 1000, is the first to get one.
        QTest::newRow("three digits") << QByteArray("999") << QByteArray() << QStringLiteral("999.00 AMD");
        QTest::newRow("thousand, USD") << QByteArray("1000") << QByteArray("\"USD\"") << QStringLiteral("1,000.00 USD");
        QTest::newRow("missing value") << QByteArray("null") << QByteArray() << QStringLiteral("0.00 AMD");
        QTest::newRow("null currency") << QByteArray("5") << QByteArray("null") << QStringLiteral("5.00 AMD");
        // An empty currency counts as given and is printed as it is, leaving the blank after the
        // amount. A null currency, in the row above, falls back to AMD.
        QTest::newRow("empty currency") << QByteArray("5") << QByteArray("\"\"") << QStringLiteral("5.00 ");
        // Text holding a number is read as one, and the half cent goes up: 2500.125 becomes
        // 2,500.13.
        QTest::newRow("numeric text") << QByteArray("\"2500.125\"") << QByteArray() << QStringLiteral("2,500.13 AMD");
        QTest::newRow("text not a number") << QByteArray("\"abc\"") << QByteArray() << QStringLiteral("0.00 AMD");
        // -0.001 rounds to zero and must then lose its sign; "-0.00" would be wrong on screen.
        QTest::newRow("tiny negative") << QByteArray("-0.001") << QByteArray() << QStringLiteral("0.00 AMD");
        // Infinity has no amount to print, so it is treated like text that is no number and shown
        // as zero.
        QTest::newRow("infinity") << QByteArray("\"Infinity\"") << QByteArray() << QStringLiteral("0.00 AMD");
        // Six digits fill two groups exactly, which must not leave a separator in front of the
        // first.
        QTest::newRow("six digits") << QByteArray("100000") << QByteArray() << QStringLiteral("100,000.00 AMD");
    }

    void money()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, currency);
        QFETCH(QString, expected);
        const Json v = json::parse(value);
        // An empty byte array means the argument is left out, which tests the default. The row
        // with null does pass a second argument, a JSON null.
        const QString text = currency.isEmpty() ? entity_list::money(v) : entity_list::money(v, json::parse(currency));
        QCOMPARE(text, expected);
    }

    void fullName_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        const QString dash = i18n::kDash;
        QTest::newRow("both") << QByteArray(R"({"first_name":"Ann","last_name":"Lee"})") << dash << QStringLiteral("Ann Lee");
        // One missing name leaves no stray blank at the front.
        QTest::newRow("last only") << QByteArray(R"({"last_name":"Lee"})") << dash << QStringLiteral("Lee");
        QTest::newRow("empty object") << QByteArray("{}") << dash << dash;
        // The fallback is returned as given, so an empty one yields an empty text and not a dash.
        QTest::newRow("empty fallback") << QByteArray("{}") << QString() << QString();
        // A number is turned into text, and a null name counts as missing: 7 and null give "7".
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
        // Blanks around the text are dropped, and the colour is fully opaque, hence the leading FF
        // in the expected value.
        QTest::newRow("six digits, blanks") << QStringLiteral("  #22C55E ") << QColor::fromRgba(0xFF22C55E);
        // Each of three digits is doubled: "#abc" means AA, BB, CC.
        QTest::newRow("three digits") << QStringLiteral("#abc") << QColor::fromRgba(0xFFAABBCC);
        QTest::newRow("without hash") << QStringLiteral("ef4444") << QColor::fromRgba(0xFFEF4444);
        QTest::newRow("five digits") << QStringLiteral("#12345") << QColor();
        QTest::newRow("not hex") << QStringLiteral("#12345g") << QColor();
        // Six characters long, and number parsers commonly accept a leading sign, so checking the
        // length and converting would not be enough to refuse it.
        QTest::newRow("sign") << QStringLiteral("+12345") << QColor();
        // Eight digits are refused and not read as a colour with transparency.
        QTest::newRow("eight digits") << QStringLiteral("#FF22C55E") << QColor();
        QTest::newRow("empty") << QString() << QColor();
    }

    void parseHexColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const auto color = entity_list::parseHexColor(text);
        // An invalid QColor in the data means that no colour is expected, so both sides must agree
        // on whether there is one before the values are compared.
        QCOMPARE(color.has_value(), expected.isValid());
        if (color)
            QCOMPARE(color->rgba(), expected.rgba());
        // Absent text is refused like malformed text. It does not depend on the data row and is
        // simply repeated with each.
        QVERIFY(!entity_list::parseHexColor(std::nullopt));
    }

    // The accent entries follow the theme in force, also after a switch.
    void statusPills()
    {
        const QStringList accents = twoAccentThemes();
        QCOMPARE(accents.size(), 2);
        for (const QString &name : accents) {
            // The expected accent is read after the switch. A colour remembered from the first
            // theme would pass the first round and fail the second, which is why two differing
            // accents are needed.
            T::applyNamed(name);
            QCOMPARE(entity_list::statusPill(QStringLiteral("in_progress")).color, T::accent);
            QCOMPARE(entity_list::statusPill(QStringLiteral("no_such_status")).color, T::accent);
        }
        // Back to the theme set in initTestCase(), as the theme is shared with the tests that
        // follow.
        T::applyNamed(QStringLiteral("light"));

        const PillInfo paid = entity_list::statusPill(QStringLiteral("paid"));
        // A fixed colour that does not come from the accent, unlike that of "in_progress".
        QCOMPARE(paid.color.rgba(), 0xFF22C55Eu);
        QCOMPARE(paid.label, i18n::tr(QStringLiteral("rec.paid")));
        QVERIFY(paid.dot);
        // A status without a translation is made readable from its code: underscores become blanks
        // and the first letter a capital.
        QCOMPARE(entity_list::statusPill(QStringLiteral("no_such_status")).label, QStringLiteral("No such status"));
        // Both spellings are in use for a status and must look alike.
        QCOMPARE(entity_list::statusPill(QStringLiteral("canceled")).color,
                 entity_list::statusPill(QStringLiteral("cancelled")).color);
        const auto table = entity_list::recordStatusColors();
        // Size, first and last entry pin the table down, so adding a status or reordering the ends
        // means changing these lines too.
        QCOMPARE(table.size(), 24);
        QCOMPARE(table.front().first, QStringLiteral("pending"));
        QCOMPARE(table.back().first, QStringLiteral("in_progress"));

        // The company's own statuses.
        const PillInfo own = entity_list::recordStatusPill(QStringLiteral("VIP"), QStringLiteral("#abc"), QString());
        QCOMPARE(own.label, QStringLiteral("VIP"));
        QCOMPARE(own.color.rgba(), 0xFFAABBCCu);
        // "red" is a colour name and not hex digits, so it is refused and the accent is used in
        // its place.
        QCOMPARE(entity_list::recordStatusPill(QStringLiteral("VIP"), QStringLiteral("red"), QString()).color,
                 T::accent);
        // With nothing given the result is the complete pending pill, label and colour alike.
        QCOMPARE(entity_list::recordStatusPill(QString(), QString(), QString()),
                 entity_list::statusPill(QStringLiteral("pending")));
        // The pill is made without a parent here, so the test has to own it.
        std::unique_ptr<Pill> pill(entity_list::makePill(paid));
        QCOMPARE(pill->label(), paid.label);
        QCOMPARE(pill->color(), paid.color);
    }

    // Every status word the pills know, and those of connected accounts, reads
    // in the UI language, never as the English word made from the code.
    void statusPillsSpeakTheLanguage_data()
    {
        // The rows are taken from the table itself, so a status added there is tested without a
        // change here. The two written out below are added by hand.
        QTest::addColumn<QString>("status");
        for (const auto &entry : entity_list::recordStatusColors())
            QTest::newRow(qPrintable(entry.first)) << entry.first;
        for (const char *status : {"error", "disconnected"})
            QTest::newRow(status) << QString::fromLatin1(status);
    }

    void statusPillsSpeakTheLanguage()
    {
        QFETCH(QString, status);
        l10n->setLanguage(QStringLiteral("hy"));
        const QString label = entity_list::statusPill(status).label;
        // English is restored before the check, because a failing QVERIFY2 returns at once and
        // would leave the later tests in the other language.
        l10n->setLanguage(QStringLiteral("en"));
        // A label equal to the readable form of its code means the translation is missing and the
        // fallback was used.
        QVERIFY2(label != i18n::readableCode(status), qPrintable(label));
    }

    // ---- the list's query ------------------------------------------------------

    // ---- the rich pager: page numbers, go-to-page, rows per page ---------------

    void pagerShowsTheListsPlace_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        // 40 rows at 10 to a page give the 4 pages the checks expect; 3 rows fit on one page, so
        // there is nothing to step through.
        QTest::newRow("several pages") << 40 << true;
        QTest::newRow("one page") << 3 << false;
        QTest::newRow("no rows") << 0 << false;
    }

    void pagerShowsTheListsPlace()
    {
        QFETCH(int, count);
        QFETCH(bool, shown);
        // isVisible() is true only for a widget whose parents are shown too, so the window has to
        // be up before the pager is checked.
        QVERIFY(showWindow(QSize(1200, 800)));
        Paged paged = pagedList(count, 10, {.pageNumbers = true});
        QVERIFY(test::await(paged.list->load(1)).ok());
        QCOMPARE(paged.bar->isVisible(), shown);
        if (!shown)
            return;
        QCOMPARE(paged.bar->findChild<QLabel *>(u"pageText"_s)->text(),
                 i18n::trv(u"mkt2.pageOf"_s, {{u"a"_s, 1}, {u"b"_s, 4}}));
        QVERIFY(!paged.bar->findChild<QToolButton *>(u"pagePrevious"_s)->isEnabled());
        QVERIFY(!paged.bar->findChild<QToolButton *>(u"pageFirst"_s)->isEnabled());
        QVERIFY(paged.bar->findChild<QToolButton *>(u"pageLast"_s)->isEnabled());
        // The buttons say what they do, whatever page they lead to.
        QStringList names;
        for (const char *name : {"pageFirst", "pagePrevious", "pageNext", "pageLast"})
            names.append(paged.bar->findChild<QToolButton *>(QLatin1String(name))->accessibleName());
        QCOMPARE(names, (QStringList{u"First page"_s, u"Previous page"_s, u"Next page"_s, u"Last page"_s}));
        QTest::mouseClick(paged.bar->findChild<QToolButton *>(u"pageLast"_s), Qt::LeftButton);
        // Waits for the load to end as well, since the steps are off during a load and would say
        // nothing about the last page.
        QTRY_VERIFY(paged.list->page() == 4 && !paged.list->isLoading());
        QVERIFY(!paged.bar->findChild<QToolButton *>(u"pageNext"_s)->isEnabled());
        QVERIFY(paged.bar->findChild<QToolButton *>(u"pageFirst"_s)->isEnabled());
    }

    void pageWindow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("window");
        // A 0 marks a gap. The window holds the first page, the last page and up to two on each
        // side of the current one.
        QTest::newRow("1 of 10") << 1 << QList<int>{1, 2, 3, 0, 10};
        // Around page 4 the run starts at 2, right after page 1, so no gap is needed there.
        QTest::newRow("4 of 10") << 4 << QList<int>{1, 2, 3, 4, 5, 6, 0, 10};
        // Around page 5 the run starts at 3, and a gap appears although page 2 is the only one
        // left out.
        QTest::newRow("5 of 10") << 5 << QList<int>{1, 0, 3, 4, 5, 6, 7, 0, 10};
        QTest::newRow("8 of 10") << 8 << QList<int>{1, 0, 6, 7, 8, 9, 10};
        QTest::newRow("10 of 10") << 10 << QList<int>{1, 0, 8, 9, 10};
    }

    void pageWindow()
    {
        QFETCH(int, page);
        QFETCH(QList<int>, window);
        QCOMPARE(PagingBar::pageWindow(page, 10), window);
    }

    void jumpToPage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");   // 0: no load
        // 120 rows at 10 to a page make 12 pages, so 999 is brought down to 12, and the 0 in the
        // next row is raised to 1.
        QTest::newRow("past the end") << QStringLiteral("999") << 12;
        QTest::newRow("zero") << QStringLiteral("0") << 1;
        QTest::newRow("blanks around") << QStringLiteral(" 7 ") << 7;
        // Text that is no number is left in the field for correction and loads nothing.
        QTest::newRow("letters") << QStringLiteral("x2") << 0;
    }

    void jumpToPage()
    {
        QFETCH(QString, typed);
        QFETCH(int, page);
        QVERIFY(showWindow(QSize(1200, 800)));
        Paged paged = pagedList(120, 10, {.pageNumbers = true});
        // Starting on page 2 makes each expected target, 12, 1 and 7, a real change of page that
        // has to send a request.
        QVERIFY(test::await(paged.list->load(2)).ok());
        auto *jump = paged.bar->findChild<QLineEdit *>(QStringLiteral("pageGoTo"));
        // The field shows its whole hint.
        QStyleOptionFrame frame;
        // The style tells how much room the field leaves for text once its frame is taken off; the
        // field's own text margins come off as well before the hint's width is compared with it.
        frame.initFrom(jump);
        const QRect textArea = jump->style()->subElementRect(QStyle::SE_LineEditContents, &frame, jump)
                                   .marginsRemoved(jump->textMargins());
        QVERIFY(textArea.width() >= jump->fontMetrics().horizontalAdvance(jump->placeholderText()));
        const qsizetype before = server->requests().size();
        jump->setText(typed);
        QTest::keyClick(jump, Qt::Key_Return);
        if (page == 0) {
            // Waiting until nothing is under way gives a wrongly sent request the time to show up
            // in the count.
            QVERIFY(taken->waitForIdle());
            QCOMPARE(server->requests().size(), before);
            QCOMPARE(jump->text(), typed);
            return;
        }
        // The new request is awaited first, as isLoading() alone could still be false from before
        // the jump.
        QTRY_VERIFY(server->requests().size() > before && !paged.list->isLoading());
        QCOMPARE(paged.list->page(), page);
        QVERIFY(jump->text().isEmpty());
        // The window of numbers follows the page; the current one loads nothing.
        QVERIFY(paged.bar->findChild<QPushButton *>(QStringLiteral("pageNumber_%1").arg(page)));
        QVERIFY(paged.bar->findChild<QPushButton *>(QStringLiteral("pageNumber_12")));
    }

    void pageNumbersLoadTheirPage()
    {
        QVERIFY(showWindow(QSize(1200, 800)));
        Paged paged = pagedList(100, 10, {.pageNumbers = true});
        QVERIFY(test::await(paged.list->load(1)).ok());
        QStringList shown;
        // Collects the number buttons by the start of their object name. A gap is not among them,
        // so page 1 of 10 gives 1, 2, 3 and 10.
        for (QPushButton *b : paged.bar->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^pageNumber_"))))
            shown.append(b->text());
        QCOMPARE(shown, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("10")}));
        QTest::mouseClick(paged.bar->findChild<QPushButton *>(QStringLiteral("pageNumber_3")), Qt::LeftButton);
        QTRY_COMPARE(paged.list->page(), 3);
        QTRY_VERIFY(!paged.list->isLoading());
        QCOMPARE(server->requests().constLast().queryValue(QStringLiteral("page")), QStringLiteral("3"));
        const qsizetype before = server->requests().size();
        // Page 3 is already shown, so a click on its number must not send another request.
        QTest::mouseClick(paged.bar->findChild<QPushButton *>(QStringLiteral("pageNumber_3")), Qt::LeftButton);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requests().size(), before);
    }

    // The short run of numbers: two pages each side of the one shown, that
    // one the choice made; on one page it shows only where asked, its steps off.
    void theShortRunOfNumbers_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("shownOnOnePage");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("one page, shown") << 3 << 1 << true << true << QStringList{u"1"_s} << false << false;
        QTest::newRow("one page, hidden") << 3 << 1 << false << false << QStringList() << false << false;
        // Asking for the pager on one page does not help a list without rows: it stays hidden all
        // the same.
        QTest::newRow("no rows, hidden") << 0 << 1 << true << false << QStringList() << false << false;
        // This run has neither gaps nor the last page, unlike the window of page numbers: on page
        // 1 of 10 it ends at 3.
        QTest::newRow("page 1 of 10") << 100 << 1 << false << true << QStringList{u"1"_s, u"2"_s, u"3"_s} << false << true;
        QTest::newRow("page 5 of 10") << 100 << 5 << false << true
                                      << QStringList{u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s} << true << true;
        QTest::newRow("page 10 of 10") << 100 << 10 << true << true << QStringList{u"8"_s, u"9"_s, u"10"_s} << true << false;
    }
    void theShortRunOfNumbers()
    {
        QFETCH(int, rows);
        QFETCH(int, page);
        QFETCH(bool, shownOnOnePage);
        QFETCH(bool, shown);
        QFETCH(QStringList, numbers);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        QVERIFY(showWindow(QSize(1200, 800)));
        PagingBarOptions options{.nearNumbers = true, .shownOnOnePage = shownOnOnePage};
        // The caption replaces the usual wording. On page 5 of 100 rows it reads "5/10 of 100".
        options.caption = [](int page, int pages, qint64 total) -> QString {
            return u"%1/%2 of %3"_s.arg(page).arg(pages).arg(total);
        };
        // The number buttons share one object name, so the test tells them apart by their text.
        options.names = {.previous = u"runBack"_s, .text = u"runWhere"_s, .next = u"runOn"_s, .number = u"runPage"_s};
        Paged paged = pagedList(rows, 10, std::move(options));
        QVERIFY(test::await(paged.list->load(page)).ok());
        QCOMPARE(paged.bar->isVisible(), shown);
        if (!shown)
            return;
        QStringList texts;
        QStringList checked;
        for (QToolButton *number : paged.bar->findChildren<QToolButton *>(u"runPage"_s)) {
            // Buttons may exist without being shown, and those are no part of the run the user
            // sees.
            if (!number->isVisible())
                continue;
            texts.append(number->text());
            if (number->isChecked())
                checked.append(number->text());
        }
        QCOMPARE(texts, numbers);
        // Exactly one number is checked, that of the page shown.
        QCOMPARE(checked, QStringList{QString::number(page)});
        auto *back = paged.bar->findChild<QToolButton *>(u"runBack"_s);
        auto *on = paged.bar->findChild<QToolButton *>(u"runOn"_s);
        QVERIFY(back && on && back->isVisible() && on->isVisible());
        QCOMPARE(back->isEnabled(), previous);
        QCOMPARE(on->isEnabled(), next);
        QCOMPARE(paged.bar->findChild<QLabel *>(u"runWhere"_s)->text(),
                 u"%1/%2 of %3"_s.arg(page).arg(paged.list->pages()).arg(rows));
        // With a single number there is no other page to click, so the one-page row ends here.
        if (numbers.size() < 2)
            return;
        // Picks a number other than the current one: on page 5 the last, 7; on page 10 the last is
        // the current one, so the first, 8.
        const QString target = numbers.last() == QString::number(page) ? numbers.first() : numbers.last();
        for (QToolButton *number : paged.bar->findChildren<QToolButton *>(u"runPage"_s)) {
            if (number->isVisible() && number->text() == target)
                QTest::mouseClick(number, Qt::LeftButton);
        }
        QTRY_COMPARE(paged.list->page(), target.toInt());
        QTRY_VERIFY(!paged.list->isLoading());
    }

    // Steps that say their word are push buttons, and step as the arrows do.
    void wordedStepsStepThePage()
    {
        QVERIFY(showWindow(QSize(1200, 800)));
        Paged paged = pagedList(30, 10, {.wordButtons = true});
        QVERIFY(test::await(paged.list->load(1)).ok());
        // Worded steps keep the object names of the arrows but are of another class, so looking
        // for a QPushButton also proves which kind was made.
        auto *previous = paged.bar->findChild<QPushButton *>(u"pagePrevious"_s);
        auto *next = paged.bar->findChild<QPushButton *>(u"pageNext"_s);
        QVERIFY(previous && next);
        QCOMPARE(next->text(), i18n::tr("list.next"));
        QCOMPARE(previous->accessibleName(), i18n::tr("list.previous"));
        QVERIFY(!previous->isEnabled());
        next->click();
        QTRY_COMPARE(paged.list->page(), 2);
        // The button comes on when page 2 has finished loading. Clicking it earlier would do
        // nothing, as click() has no effect on a disabled button.
        QTRY_VERIFY(previous->isEnabled());
        previous->click();
        QTRY_COMPARE(paged.list->page(), 1);
    }

    // The sizes are offered as given with the size in force chosen; a choice
    // is handed to the owner; the bar stays while there are rows.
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
        QVERIFY(showWindow(QSize(1200, 800)));
        // 20 is both the size the list loads with and one of the sizes offered; the changed
        // callback passes it to the pager, which must then show it as chosen.
        Paged paged = pagedList(rows, 20, {.pageSizes = {10, 20, 25, 50}});
        QVERIFY(test::await(paged.list->load(1)).ok());
        QCOMPARE(paged.bar->isVisible(), bar);
        if (!bar)
            return;
        // A single page needs no steps, so they are hidden while the choice of size remains.
        QVERIFY(!paged.bar->findChild<QToolButton *>(QStringLiteral("pageNext"))->isVisible());
        auto *sizes = paged.bar->findChild<QComboBox *>(QStringLiteral("pageSize"));
        QStringList offered;
        for (int i = 0; i < sizes->count(); ++i)
            offered.append(sizes->itemText(i));
        QCOMPARE(offered, (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("50")}));
        QCOMPARE(sizes->currentText(), QStringLiteral("20"));
        QSignalSpy wanted(paged.bar, &PagingBar::pageSizeWanted);
        sizes->setCurrentIndex(3);
        // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the
        // test emits it itself. Index 3 is the size 50.
        Q_EMIT sizes->activated(3);
        // One signal and not two: setting the index from code must not count as a choice.
        QCOMPARE(wanted.size(), 1);
        QCOMPARE(wanted.first().first().toInt(), 50);
    }

    // ---- the ticked rows of a list --------------------------------------------------

    // Ticks survive paging; each ticked row keeps its values of that moment;
    // toggling a page changes that page alone.
    void selectionOutlivesItsPage()
    {
        struct Row {
            qint64 id = 0;
            QString name;
        };
        // Builds ten rows with consecutive ids, so page(21, ...) holds ids 21 to 30, none of which
        // are on page 1.
        const auto page = [](qint64 first, const QString &name) {
            QList<Row> rows;
            for (qint64 id = first; id < first + 10; ++id)
                rows.append({id, name});
            return rows;
        };
        RowSelection<Row> selection;
        const QList<Row> one = page(1, u"row"_s);
        // Row 2 is ticked before row 1, and the ids come back in the order of ticking, not sorted.
        selection.setSelected(one.at(1), true);
        selection.setSelected(one.at(0), true);
        QCOMPARE(selection.ids(), (QList<qint64>{2, 1}));
        const QList<Row> three = page(21, u"row"_s);
        // One row of the page, id 25, is ticked in advance, so the toggle meets a partly ticked
        // page and adds the other nine: 2 and 10 make 12.
        selection.setSelected(three.at(4), true);
        selection.togglePage(three);   // not all of the page: all of it
        QCOMPARE(selection.count(), 2 + 10);
        selection.togglePage(three);   // all of it: none of it; page 1's stay
        QCOMPARE(selection.ids(), (QList<qint64>{2, 1}));
        // Id 2 is offered again under a new name. The values kept from the first tick win, so the
        // name stays "row".
        selection.select(page(1, u"renamed"_s).at(1));   // already ticked: kept as it was ticked
        QCOMPARE(selection.rows().first().name, u"row"_s);
        selection.deselect(1);
        // Unticking an id that was never ticked changes nothing.
        selection.deselect(99);
        QCOMPARE(selection.ids(), QList<qint64>{2});
        selection.clear();
        QVERIFY(selection.isEmpty());
    }
};

KELO_TEST_MAIN(TestEntityList)
#include "test_entity_list.moc"
