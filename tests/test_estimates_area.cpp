// Sales estimates without a window: a line's costing and the sums, a line
// read from the server and written back, the reference data's choices and
// what choosing on a line changes, the statuses and the rows; the list's
// query, its counters and the latest reply winning, the statistics, the
// delete; the editor's loads, its save (POST, PUT with the lock version) and
// why it offers no save over an estimate that did not load; the view's load
// and its status changes.
#include "await.h"
#include "estimate_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/estimates/estimate_editor_area.h"
#include "areas/estimates/estimate_view_area.h"
#include "areas/estimates/estimates_area.h"
#include "i18n/i18n.h"
#include "models/estimate_lines.h"
#include "models/estimates.h"
#include "models/suppliers.h"

#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::estimates;
using supplier_common::StatusTone;

namespace {

// Builds the expected message from the same translation key the area uses, with the server's text
// put in for the placeholder e. A test thus checks which key was chosen and what filled it,
// without repeating the English wording.
QString withE(const char *key, const QString &e) { return i18n::trv(QString::fromLatin1(key), {{u"e"_s, e}}); }

// The seven numbers stay texts, because costing has to parse what a user typed. They share one
// type, so swapped arguments would compile without a word; the order is the one of the "typed"
// column in costing_data. Description and unit keep what EstimateLine::empty gives them.
EstimateLine lineOf(const QString &quantity, const QString &cost, const QString &rate, const QString &waste,
                    const QString &overhead, const QString &markup, const QString &tax)
{
    EstimateLine line = EstimateLine::empty(u"AMD"_s);
    line.quantity = quantity;
    line.costPrice = cost;
    line.exchangeRate = rate;
    line.wastePct = waste;
    line.overheadPct = overhead;
    line.markupPct = markup;
    line.taxPct = tax;
    return line;
}

// The order is a contract with the "amounts" columns and the literal lists below: material,
// overhead, markup, tax, total.
QList<double> amountsOf(const EstimateTotals &t) { return {t.material, t.overhead, t.markup, t.tax, t.total}; }

// Compares within an absolute 1e-9, since shares such as 20% of 121 need not come out as exactly
// 24.2 in binary. The sizes are compared first, as at() must not be called past the end of a
// shorter list.
bool near(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a.at(i) - b.at(i)) > 1e-9)
            return false;
    }
    return true;
}

// Twelve significant digits are enough to show a difference that near() rejects: for 174.24 the
// twelfth digit is the ninth decimal, the size of the tolerance. The default of six digits would
// print such a pair as equal.
QString amountsText(const QList<double> &amounts)
{
    QStringList parts;
    for (double a : amounts)
        parts << QString::number(a, 'g', 12);
    return parts.join(u", ");
}

// Keeps the order of the list, so a comparison with the result checks the order the choices are
// offered in as well as which ones are there.
QStringList idsOf(const QList<EstimateCatalogChoice> &items)
{
    QStringList ids;
    for (const EstimateCatalogChoice &item : items)
        ids << item.id;
    return ids;
}

QStringList idsOf(const QList<EstimatePriceChoice> &prices)
{
    QStringList ids;
    for (const EstimatePriceChoice &price : prices)
        ids << price.id;
    return ids;
}

// Keeps an unset id apart from one that is set but empty. Joined into a line of texts, both would
// otherwise leave nothing between two bars, and a test could not tell them apart.
QString orNone(const std::optional<QString> &text) { return text ? *text : u"(none)"_s; }

// A line's choices and its texts, in one readable line.
QString stateOf(const EstimateLine &l)
{
    // The order matches the "state" column of choosingOnALine_data. Quantity, exchange rate,
    // waste, overhead and markup are not part of the text, so a comparison with it says nothing
    // about those.
    return QStringList{orNone(l.supplierId), orNone(l.catalogItemId), orNone(l.priceItemId), l.description, l.unit,
                       l.costPrice, l.costCurrency, l.taxPct}
        .join(u'|');
}

// For replies whose top level matters, such as a list with "pagination" beside "data": the whole
// object is given and just the success mark is added. test::envelope is handed the data part
// alone, so it has no room for a sibling key.
Json okReply(const QByteArray &json)
{
    Json reply = test::j(json);
    reply["success"] = true;
    return reply;
}

} // namespace

class TestEstimatesArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    void serveEditor(const Json &estimate = test::estimates::draft())
    {
        // Scripts the two replies that opening estimate 5 needs. A test that saves has to script
        // the reply to its POST or PUT itself.
        server->onJson(GET, kReference, test::envelope(test::j(kReferenceData)));
        server->onJson(GET, estimateAt(5), test::envelope(estimate));
    }

    // An editor of estimate 5 (or a new one) whose loads are in.
    std::unique_ptr<EstimateEditorArea> bootedEditor(std::optional<qint64> id)
    {
        // A load the server refuses does not show up here: boot() still completes and the area
        // reports the failure through loadFailed. The warning covers a boot that did not complete
        // at all, and the area is returned even then, so the caller's own checks are what fail.
        auto area = std::make_unique<EstimateEditorArea>(id);
        const auto booted = test::await(area->boot());
        if (!booted.ok())
            qWarning("boot: %s", qPrintable(booted.failure()));
        return area;
    }

private Q_SLOTS:
    // Labels such as "Draft" and "No customer" are compared as English literals further down, so
    // the language has to be set before the first test runs.
    void initTestCase() { useEnglishLight(this); }
    void init()
    {
        // Qt Test calls init and cleanup around each data row, not just each test function, so
        // replies scripted by one row and requests it made do not count for the next. The client
        // has to be started before it can sign in.
        startClient();
        QVERIFY(signIn(u"staff"_s, {u"estimates.edit"_s}));
    }
    // Qt Test also runs this after a failed check, so a test that returned early still has its
    // client ended.
    void cleanup() { endClient(); }

    // ---- A line's costing ------------------------------------------------------------------

    void costing_data()
    {
        QTest::addColumn<QStringList>("typed");   // quantity, cost, rate, waste, overhead, markup, tax
        QTest::addColumn<QList<double>>("amounts");   // material, overhead, markup, tax, total
        // Each percentage applies to the sum reached so far. Material is 10 × 5 × 2 = 100 plus 10%
        // waste, 110; overhead is 10% of 110, 11; markup is 20% of 121, 24.2; tax is 20% of 145.2,
        // 29.04; the total is 174.24.
        QTest::newRow("every share") << QStringList{u"10"_s, u"5"_s, u"2"_s, u"10"_s, u"10"_s, u"20"_s, u"20"_s}
                                     << QList<double>{110, 11, 24.2, 29.04, 174.24};
        // Tax is 20% of 110, which is 22. Taxing the material alone would give 20 and a total of
        // 130.
        QTest::newRow("tax on material and markup together")
            << QStringList{u"1"_s, u"100"_s, u"1"_s, u"0"_s, u"0"_s, u"10"_s, u"20"_s} << QList<double>{100, 0, 10, 22, 132};
        // Blanks and tabs are ignored and an exponent is accepted: 2 × 2.5 × 10 = 50.
        QTest::newRow("texts with blanks around them")
            << QStringList{u" 2 "_s, u"\t2.5"_s, u"1e1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << QList<double>{50, 0, 0, 0, 50};
        QTest::newRow("a negative quantity counts 0")
            << QStringList{u"-3"_s, u"5"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << QList<double>{0, 0, 0, 0, 0};
        // The text is rejected as a whole. Reading it up to the comma would give a cost of 1 and
        // an amount of 2, which looks plausible and is wrong.
        QTest::newRow("a decimal comma counts 0")
            << QStringList{u"2"_s, u"1,5"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << QList<double>{0, 0, 0, 0, 0};
        // 1e400 is beyond the range of a double. Counting it as 0 keeps infinity, and the NaN that
        // can follow from it, out of the sums.
        QTest::newRow("an infinite cost counts 0")
            << QStringList{u"2"_s, u"1e400"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << QList<double>{0, 0, 0, 0, 0};
        QTest::newRow("a word as markup counts 0")
            << QStringList{u"1"_s, u"10"_s, u"1"_s, u"0"_s, u"0"_s, u"some"_s, u"0"_s} << QList<double>{10, 0, 0, 0, 10};
        // The rate is the one factor that falls back to 1 instead of 0: a missing or unusable rate
        // must not wipe out the line, so 3 × 4 stays 12. The word NaN has its own row because
        // number parsers may accept it, and a NaN compares false with everything.
        for (const QString &rate : {u""_s, u"0"_s, u"-1"_s, u"x"_s, u"NaN"_s}) {
            QTest::addRow("a rate \"%s\" counts 1", qPrintable(rate))
                << QStringList{u"3"_s, u"4"_s, rate, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << QList<double>{12, 0, 0, 0, 12};
        }
    }
    void costing()
    {
        QFETCH(QStringList, typed);
        QFETCH(QList<double>, amounts);
        const EstimateLine line = lineOf(typed[0], typed[1], typed[2], typed[3], typed[4], typed[5], typed[6]);
        const QList<double> computed = amountsOf(line.compute());
        QVERIFY2(near(computed, amounts), qPrintable(amountsText(computed)));
        // One line: the sums are its amounts.
        QVERIFY(near(amountsOf(estimate_lines::totalsOf({line})), amounts));
    }

    void aLineTotalShowsWithTwoDecimals()
    {
        // The computed total is handed over unrounded, so the rounding is the formatter's work. If
        // it cut the digits off instead, this line would show 174.23.
        const EstimateLine line = lineOf(u"10"_s, u"5"_s, u"2"_s, u"10"_s, u"10"_s, u"20"_s, u"20"_s);
        // A hair below 174.24 in double precision; shown as the amount it is.
        QCOMPARE(supplier_common::supMoney2(Json(line.compute().total), u"AMD"_s), u"174.24 AMD"_s);
    }

    void theSumsAddEveryLine()
    {
        // The first two lines are rows of the costing table, and the third has an unreadable
        // quantity. It adds zeros and does not spoil the rest: material is 110 + 100 + 0 = 210 and
        // the total is 174.24 + 132 + 0 = 306.24.
        const QList<EstimateLine> lines{lineOf(u"10"_s, u"5"_s, u"2"_s, u"10"_s, u"10"_s, u"20"_s, u"20"_s),
                                        lineOf(u"1"_s, u"100"_s, u"1"_s, u"0"_s, u"0"_s, u"10"_s, u"20"_s),
                                        lineOf(u"x"_s, u"100"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s)};
        QVERIFY(near(amountsOf(estimate_lines::totalsOf(lines)), {210, 11, 34.2, 51.04, 306.24}));
        // Without lines the sums are zeros, so a caller can show them without asking first whether
        // there are any lines.
        QVERIFY(near(amountsOf(estimate_lines::totalsOf({})), {0, 0, 0, 0, 0}));
    }

    // ---- A line read and written -------------------------------------------------------------

    void aStoredLine_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("read");   // the ids, then the ten texts, "|" apart
        // Where a value is stored twice, the "_snapshot" key is read and the plain one ignored:
        // the unit is m, not pcs, and the tax 18, not 20. Numbers and texts both end up as text.
        // The currency keeps its small letters here; they are raised when the line is written.
        QTest::newRow("the snapshots win")
            << QByteArray(R"({"supplier_id": 3, "supplier_catalog_item_id": "41", "supplier_price_list_item_id": 71,
                "description": "Cable", "quantity": 12.5, "unit_snapshot": "m", "unit": "pcs", "cost_price_snapshot": "1.25",
                "cost_price": 1, "cost_currency_snapshot": "usd", "cost_currency": "EUR", "exchange_rate_snapshot": 400,
                "exchange_rate": 1, "waste_pct_snapshot": 10, "waste_pct": 2, "overhead_pct_snapshot": 5,
                "markup_pct_snapshot": 20, "tax_pct_snapshot": 18, "tax_pct": 20})")
            << u"3|41|71|Cable|12.5|m|1.25|usd|400|10|5|20|18"_s;
        // A snapshot that is null or an empty string counts as absent, and the plain key is read:
        // the cost becomes 11800 and the tax 20. Keys missing altogether take the defaults, such
        // as a quantity of 1.
        QTest::newRow("an empty snapshot gives way")
            << QByteArray(R"({"description": "Paint", "unit_snapshot": "", "unit": "bucket", "cost_price_snapshot": null,
                "cost_price": "11800", "tax_pct_snapshot": "", "tax_pct": 20})")
            << u"(none)|(none)|(none)|Paint|1|bucket|11800|GEL|1|0|0|0|20"_s;
        // These texts land in input fields, so a trailing ".0" must go: 3450.0 reads 3450 and
        // 12.50 reads 12.5. A negative zero reads 0 without its sign.
        QTest::newRow("float numbers read as typed")
            << QByteArray(R"({"description": "Board", "quantity": 2.0, "cost_price": 3450.0, "exchange_rate": 0.0025,
                "markup_pct": 12.50, "tax_pct": -0.0})")
            << u"(none)|(none)|(none)|Board|2|pcs|3450|GEL|0.0025|0|0|12.5|0"_s;
        // An empty id and a null id both mean that nothing was chosen. The description is the one
        // text whose default is empty, hence the two bars side by side.
        QTest::newRow("nothing stored: the defaults, in the estimate's currency")
            << QByteArray(R"({"supplier_id": "", "supplier_catalog_item_id": null})")
            << u"(none)|(none)|(none)||1|pcs|0|GEL|1|0|0|0|0"_s;
    }
    void aStoredLine()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, read);
        // GEL stands in none of the stored records, so where it shows up it came from this
        // argument and not from a default built into the line.
        const EstimateLine l = EstimateLine::fromJson(test::j(stored), u"GEL"_s);
        const QStringList got{orNone(l.supplierId), orNone(l.catalogItemId), orNone(l.priceItemId), l.description,
                              l.quantity, l.unit, l.costPrice, l.costCurrency, l.exchangeRate, l.wastePct,
                              l.overheadPct, l.markupPct, l.taxPct};
        QCOMPARE(got.join(u'|'), read);
    }

    void theSavedLine_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QByteArray>("saved");
        // The three ids are sent as null when nothing is chosen; the keys are not left out.
        QTest::newRow("typed by hand")
            << false
            << QByteArray(R"({"supplier_id": null, "supplier_catalog_item_id": null, "supplier_price_list_item_id": null,
                "description": "Wiring", "quantity": "2", "unit": "m", "cost_price": "1,5", "cost_currency": "USD",
                "exchange_rate": "", "waste_pct": "0", "overhead_pct": "0", "markup_pct": "12.5", "tax_pct": "0"})");
        QTest::newRow("chosen from a catalog")
            << true
            << QByteArray(R"({"supplier_id": "3", "supplier_catalog_item_id": "41", "supplier_price_list_item_id": "71",
                "description": "Wiring", "quantity": "2", "unit": "m", "cost_price": "1,5", "cost_currency": "USD",
                "exchange_rate": "", "waste_pct": "0", "overhead_pct": "0", "markup_pct": "12.5", "tax_pct": "0"})");
    }
    void theSavedLine()
    {
        QFETCH(bool, chosen);
        QFETCH(QByteArray, saved);
        EstimateLine line = EstimateLine::empty(u"AMD"_s);
        if (chosen) {
            line.supplierId = u"3"_s;
            line.catalogItemId = u"41"_s;
            line.priceItemId = u"71"_s;
        }
        line.description = u"  Wiring "_s;
        line.quantity = u" 2"_s;
        line.unit = u"m "_s;
        line.costPrice = u" 1,5 "_s;   // sent as typed: the server decides
        // Writing trims the currency and puts it in capitals, so " usd" is sent as "USD".
        line.costCurrency = u" usd"_s;
        // A blank rate is sent as an empty text, while the blank waste, overhead and tax below are
        // sent as "0". The two kinds of field must not share one fallback.
        line.exchangeRate = u"  "_s;
        line.wastePct = QString();
        line.overheadPct = u" "_s;
        line.markupPct = u" 12.5"_s;
        line.taxPct = QString();
        QCOMPARE(test::dumped(line.toJson()), test::dumped(test::j(saved)));
        // Three ids and ten texts. A key added to the written line has to be added here and to
        // both expected records.
        QCOMPARE(line.toJson().size(), std::size_t(13));
    }

    // ---- The reference data and a line's choices -------------------------------------------

    void theChoicesRead()
    {
        const EstimateReference ref = EstimateReference::fromData(test::j(kReferenceData));
        QStringList contacts;
        for (const EstimateContactChoice &c : ref.contacts)
            contacts << c.id + u'=' + c.label;
        // What a label shows depends on what is known of the contact: a person with a company, a
        // single name, an e-mail address, and a dash when there is nothing. None of the four
        // entries would look empty in a drop-down.
        QCOMPARE(contacts, (QStringList{u"11=Anna Petrosyan · Ararat Homes"_s, u"12=Sevan Hotels"_s,
                                        u"13=solo@mail.am"_s, u"14=—"_s}));
        QStringList suppliers;
        for (const EstimateSupplierChoice &s : ref.suppliers)
            suppliers << s.id + u'=' + s.name;
        QCOMPARE(suppliers, (QStringList{u"3=Caucasus Electric"_s, u"8=Vanadzor Paints CJSC"_s, u"9=—"_s}));
        QStringList items;
        for (const EstimateCatalogChoice &c : ref.catalogItems)
            items << c.id + u'=' + c.label;
        // The code joins a name that does not hold it already.
        QCOMPARE(items, (QStringList{u"41=Cable NYM 3x2.5 · NYM-3X2.5"_s, u"42=Socket NYM"_s, u"51=—"_s}));
        QStringList prices;
        // The argument is the estimate's currency and is used where a price has none of its own.
        // Price 72 reads in EUR for that reason, while 71 and 73 keep USD and AMD.
        for (const EstimatePriceChoice &p : ref.priceItems)
            prices << p.id + u'=' + p.label(u"EUR"_s);
        // The day a price holds from reads as the module's other dates do.
        QCOMPARE(prices, (QStringList{u"71=1.25 USD · "_s + supplier_common::supDate(Json("2026-03-01")), u"72=1.10 EUR"_s,
                                      u"73=11,800.00 AMD"_s}));
    }

    void whatEachChoiceOffers_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("prices");
        // The two lists treat "nothing chosen" in opposite ways: no supplier means the whole
        // catalog, but no item means no prices.
        QTest::newRow("nothing chosen: every item, no price") << QString() << QString()
                                                              << QStringList{u"41"_s, u"42"_s, u"51"_s} << QStringList{};
        QTest::newRow("a supplier's items") << u"8"_s << QString() << QStringList{u"51"_s} << QStringList{};
        QTest::newRow("an item's prices, by either key") << u"3"_s << u"41"_s << QStringList{u"41"_s, u"42"_s}
                                                         << QStringList{u"71"_s, u"72"_s};
        // A known supplier without items gives an empty list. Falling back to the whole catalog
        // would offer items of other suppliers under this one.
        QTest::newRow("a supplier with no items") << u"9"_s << QString() << QStringList{} << QStringList{};
    }
    void whatEachChoiceOffers()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, item);
        QFETCH(QStringList, items);
        QFETCH(QStringList, prices);
        const EstimateReference ref = EstimateReference::fromData(test::j(kReferenceData));
        // The table holds plain strings, and an empty one stands for "nothing chosen". It has to
        // become nullopt, because an empty id inside the optional would be looked up as an id.
        const auto some = [](const QString &id) { return id.isEmpty() ? std::nullopt : std::optional<QString>(id); };
        QCOMPARE(idsOf(ref.catalogFor(some(supplier))), items);
        QCOMPARE(idsOf(ref.pricesFor(some(item))), prices);
    }

    void choosingOnALine_data()
    {
        QTest::addColumn<QString>("steps");   // kind=id, "," apart
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("state");   // supplier|item|price|description|unit|cost|currency|tax
        // Item 41 belongs to supplier 3, so the supplier is filled in as well. The description
        // takes the name without the code, the unit goes from pcs to m, and the cost stays 0
        // because a cost comes with a price, not with an item.
        QTest::newRow("an item without a supplier sets it, the blank description and the unit")
            << u"item=41"_s << QString() << u"3|41|(none)|Cable NYM 3x2.5|m|0|EUR|0"_s;
        QTest::newRow("a typed description stays") << u"item=41"_s << u"Main line"_s << u"3|41|(none)|Main line|m|0|EUR|0"_s;
        QTest::newRow("an item without a unit keeps the line's") << u"item=42"_s << QString() << u"3|42|(none)|Socket NYM|pcs|0|EUR|0"_s;
        QTest::newRow("a name falls back to the description") << u"item=51"_s << QString() << u"8|51|(none)|Interior paint, white|bucket|0|EUR|0"_s;
        // The id is recorded as given, but nothing is copied from an item outside the supplier's
        // list: the description stays blank, the unit stays pcs and the supplier stays 3.
        QTest::newRow("an item of another supplier is not offered")
            << u"supplier=3,item=51"_s << QString() << u"3|51|(none)||pcs|0|EUR|0"_s;
        // The ids of the item and the price go, since they belong to the other supplier. The texts
        // copied earlier stay on the line: they are the user's to edit from then on, so the cost
        // is still 1.25 USD with 18% tax.
        QTest::newRow("a supplier clears the item and the price")
            << u"item=41,price=71,supplier=8"_s << QString() << u"8|(none)|(none)|Cable NYM 3x2.5|m|1.25|USD|18"_s;
        QTest::newRow("a price copies the cost, its currency and the tax")
            << u"item=41,price=71"_s << QString() << u"3|41|71|Cable NYM 3x2.5|m|1.25|USD|18"_s;
        // The cost is stored as the plain number 1.1, although the drop-down shows this price as
        // 1.10 EUR. The tax stays at the line's 0 because this price brings none.
        QTest::newRow("a price without a currency takes the estimate's, keeps the tax")
            << u"item=41,price=72"_s << QString() << u"3|41|72|Cable NYM 3x2.5|m|1.1|EUR|0"_s;
        // The empty "description=" step wipes the text that item 51 had filled in. Without it the
        // description would not be blank when the price is chosen, and the price would leave it
        // alone.
        QTest::newRow("a price names a blank description")
            << u"item=51,description=,price=73"_s << QString() << u"8|51|73|PNT-W10|bucket|11800|AMD|0"_s;
        // Price 73 belongs to item 51. As with a foreign item, the id is taken but the cost,
        // currency and tax are not.
        QTest::newRow("a price of another item is not offered")
            << u"item=41,price=73"_s << QString() << u"3|41|73|Cable NYM 3x2.5|m|0|EUR|0"_s;
        QTest::newRow("the empty entries clear")
            << u"item=41,price=71,price=,item=,supplier="_s << QString() << u"(none)|(none)|(none)|Cable NYM 3x2.5|m|1.25|USD|18"_s;
        // The description filled in by item 41 counts as text already there, so item 42 does not
        // replace it. The unit stays m because item 42 has none.
        QTest::newRow("a new item clears the price") << u"item=41,price=71,item=42"_s << QString()
                                                     << u"3|42|(none)|Cable NYM 3x2.5|m|1.25|USD|18"_s;
    }
    void choosingOnALine()
    {
        QFETCH(QString, steps);
        QFETCH(QString, description);
        QFETCH(QString, state);
        const EstimateReference ref = EstimateReference::fromData(test::j(kReferenceData));
        EstimateLine line = EstimateLine::empty(u"EUR"_s);
        line.description = description;
        // Steps run from left to right on one line, so later ones see what earlier ones wrote. A
        // comma inside a value would be read as the start of another step, which is why a typed
        // description has a column of its own.
        for (const QString &step : steps.split(u',')) {
            const QString kind = step.section(u'=', 0, 0);
            const QString id = step.section(u'=', 1);
            if (kind == u"supplier")
                ref.chooseSupplier(line, id);
            else if (kind == u"item")
                ref.chooseCatalogItem(line, id);
            else if (kind == u"price")
                ref.choosePrice(line, id, u"EUR"_s);
            else
                line.description = id;
        }
        QCOMPARE(stateOf(line), state);
    }

    // ---- Statuses, rows and statistics -------------------------------------------------------

    void statuses_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        // The tone travels as an int, so the enum needs no registration with Qt's meta types to be
        // a column, and a mismatch prints as a number.
        QTest::addColumn<int>("tone");
        QTest::addColumn<QStringList>("next");
        // The next statuses are compared with their order. A draft can become sent or expired;
        // accepted, rejected and expired lead nowhere.
        QTest::newRow("draft") << u"draft"_s << u"Draft"_s << int(StatusTone::muted) << QStringList{u"sent"_s, u"expired"_s};
        QTest::newRow("sent") << u"sent"_s << u"Sent"_s << int(StatusTone::amber)
                              << QStringList{u"rejected"_s, u"accepted"_s, u"expired"_s};
        QTest::newRow("accepted") << u"accepted"_s << u"Accepted"_s << int(StatusTone::green) << QStringList{};
        QTest::newRow("rejected") << u"rejected"_s << u"Rejected"_s << int(StatusTone::red) << QStringList{};
        QTest::newRow("expired") << u"expired"_s << u"Expired"_s << int(StatusTone::violet) << QStringList{};
        // A status this client does not know is shown as the server wrote it, in the muted tone,
        // and offers no next step.
        QTest::newRow("another text is its own label") << u"on_hold"_s << u"on_hold"_s << int(StatusTone::muted) << QStringList{};
        // The label looks right by coincidence, as an unknown text is its own label. The muted
        // tone and the empty list of next steps show that "Sent" was not taken for "sent".
        QTest::newRow("case counts") << u"Sent"_s << u"Sent"_s << int(StatusTone::muted) << QStringList{};
    }
    void statuses()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(int, tone);
        QFETCH(QStringList, next);
        QCOMPARE(estimates::statusLabel(status), label);
        QCOMPARE(int(estimates::statusTone(status)), tone);
        QCOMPARE(estimates::nextStatuses(status), next);
    }

    void rows_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("read");   // status|number|customer|project|items|total|currency
        // The count and the total come as texts and still read as numbers. With both a project
        // name and a title present, the project name is shown.
        QTest::newRow("a whole row")
            << QByteArray(R"({"id": 4, "status": "sent", "estimate_number": "EST-4", "customer_first_name": "Anna",
                "customer_last_name": "Petrosyan", "customer_company_name": "Ararat Homes", "project_name": "Flat 12",
                "title": "Wiring", "items_count": "3", "total_amount": "1500.5", "base_currency": "USD"})")
            << u"sent|EST-4|Anna Petrosyan|Flat 12|3|1,500.50 USD"_s;
        QTest::newRow("nothing but an id")
            << QByteArray(R"({"id": 5})") << u"draft|—|No customer|—|0|0.00 AMD"_s;
        // A missing number shows a dash, as in the row before, but an empty one is kept as it is.
        // A first name of blanks counts as no name, so the company takes its place.
        QTest::newRow("an empty number stays empty, the company names, the title stands in")
            << QByteArray(R"({"estimate_number": "", "customer_first_name": " ", "customer_company_name": "Sevan Hotels",
                "project_name": "", "title": "Lobby"})")
            << u"draft||Sevan Hotels|Lobby|0|0.00 AMD"_s;
    }
    void rows()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, read);
        const EstimateRow row = EstimateRow::fromJson(test::j(record));
        const QStringList got{row.status, row.number, row.customer, row.project, QString::number(row.itemsCount),
                              estimates::money(row.total, row.currency)};
        QCOMPARE(got.join(u'|'), read);
    }

    void theAcceptedValue_data()
    {
        QTest::addColumn<QByteArray>("stats");
        QTest::addColumn<QString>("value");
        // Sums of different currencies are listed side by side and not added up. The space before
        // each currency is a no-break one, so an ordinary space typed here would fail the
        // comparison.
        QTest::newRow("two currencies")
            << QByteArray(R"({"accepted_totals": [{"total_amount": 1000, "currency": "AMD"}, {"total_amount": "50", "currency": "USD"}]})")
            << u"1,000.00\u00A0AMD · 50.00\u00A0USD"_s;   // a sum stays whole on a line
        // The bare 7 is skipped, the missing currency becomes AMD, and 12.345 is rounded to 12.35.
        QTest::newRow("no currency is AMD, other elements dropped")
            << QByteArray(R"({"accepted_totals": [7, {"total_amount": 12.345}]})") << u"12.35 AMD"_s;
        // With nothing to list the value is a bare 0 without a currency; an absent list, a value
        // of another kind and an empty list all end up here.
        QTest::newRow("missing") << QByteArray("{}") << u"0"_s;
        QTest::newRow("not a list") << QByteArray(R"({"accepted_totals": {"total_amount": 5}})") << u"0"_s;
        QTest::newRow("empty") << QByteArray(R"({"accepted_totals": []})") << u"0"_s;
    }
    void theAcceptedValue()
    {
        QFETCH(QByteArray, stats);
        QFETCH(QString, value);
        QCOMPARE(EstimateStats::fromData(test::j(stats)).acceptedValue(), value);
    }

    // ---- The list ------------------------------------------------------------------------------

    void theListAsks_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("query");
        // The raw query text is compared, so the order of the keys counts: search comes after the
        // paging and sorting keys, and status after search.
        const QString base = u"page=1&limit=20&sort=created_at&order=desc"_s;
        QTest::newRow("nothing chosen") << QString() << QString() << base;
        QTest::newRow("a blank search sends no key") << u"  "_s << QString() << base;
        QTest::newRow("a search, trimmed") << u" EST-4 "_s << QString() << base + u"&search=EST-4"_s;
        QTest::newRow("a status") << QString() << u"sent"_s << base + u"&status=sent"_s;
        QTest::newRow("both") << u"kitchen"_s << u"draft"_s << base + u"&search=kitchen&status=draft"_s;
    }
    void theListAsks()
    {
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(QString, query);
        server->onJson(GET, kList, test::envelope(Json::array()));
        EstimatesArea area;
        if (!status.isEmpty())
            area.setStatus(status);
        if (!search.isEmpty())
            area.setSearch(search);
        // The setters start a load of their own, so an explicit one is needed just for the row
        // that sets nothing. In the row that sets both, the second setter's request is the one
        // that carries both values, and that last request is what gets checked.
        if (search.isEmpty() && status.isEmpty())
            area.load(1);
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(lastRequest(GET, kList)->rawQuery, query);
    }

    void theCounters_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<qint64>("total");
        QTest::newRow("with pagination") << QByteArray(R"({"data": [{"id": 1}], "pagination": {"page": 2, "pages": 10, "total": 181}})")
                                         << 2 << 2 << 10 << qint64(181);
        // Page 3 was asked for, so page 3 is reported, with one page in all. The total counts the
        // rows that were read, and since "x" is no object it is dropped: 2, not 3.
        QTest::newRow("without pagination: the page asked, one page, the rows")
            << QByteArray(R"({"data": [{"id": 1}, {"id": 2}, "x"]})") << 3 << 3 << 1 << qint64(2);
        QTest::newRow("a null pagination") << QByteArray(R"({"data": [{"id": 1}], "pagination": null})") << 1 << 1 << 1 << qint64(1);
        // The rows may also sit under "items" inside the data object. A page count of 0 is raised
        // to 1, and the missing page and total are filled in as if there were no pagination.
        QTest::newRow("rows inside a data object") << QByteArray(R"({"data": {"items": [{"id": 1}]}, "pagination": {"pages": 0}})")
                                                   << 1 << 1 << 1 << qint64(1);
    }
    void theCounters()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, asked);
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(qint64, total);
        server->onJson(GET, kList, okReply(reply));
        EstimatesArea area;
        // ok() says that the task ran to its end, not that the server agreed. A refused load
        // completes as well and is told apart by error(), so both are checked.
        QVERIFY(test::await(area.loadNow(asked)).ok());
        QCOMPARE(area.error(), std::nullopt);
        QCOMPARE(area.page(), page);
        QCOMPARE(area.pages(), pages);
        QCOMPARE(area.total(), total);
    }

    void aPaginationOfAnotherKindFailsTheLoad()
    {
        // A missing or null pagination has a fallback, but a list in its place is an answer of the
        // wrong shape and fails the load. The refusal scripted next then shows that a new failure
        // replaces the earlier text with the server's own.
        server->onJson(GET, kList, okReply(R"({"data": [{"id": 1}], "pagination": [1, 2]})"));
        EstimatesArea area;
        QVERIFY(test::await(area.loadNow(1)).ok());
        QVERIFY(area.error());
        server->onJson(GET, kList, test::failure("Estimates are off"), 500);
        QVERIFY(test::await(area.loadNow(1)).ok());
        QCOMPARE(area.error(), u"Estimates are off"_s);
    }

    void aSupersededListReplyIsDropped()
    {
        // Both replies are held on the server, so the test decides when they go out. Without that
        // the first could arrive before the second was asked for, and nothing would be superseded.
        server->on(GET, kList, test::ScriptedReply::json(test::envelope(test::j(R"([{"id": 1, "estimate_number": "OLD"}])"))).held());
        server->on(GET, kList, test::ScriptedReply::json(test::envelope(test::j(R"([{"id": 2, "estimate_number": "NEW"}])"))).held());
        EstimatesArea area;
        QStringList seen;
        // Collects the row numbers at every change, because looking at the rows at the end would
        // miss an old reply that was shown for a moment and then replaced.
        connect(&area, &EstimatesArea::changed, this, [&] {
            for (const EstimateRow &row : area.rows())
                seen << row.number;
        });
        area.load(1);
        // The second request may start once the first has reached the server; otherwise the two
        // could take each other's scripted replies.
        QTRY_COMPARE(server->heldCount(), 1);
        area.setStatus(u"sent"_s);
        QVERIFY(server->release(GET, kList));
        // Checking the rows right after the release would prove nothing, as the reply might still
        // be on its way. The wait comes first, and then the rows must still be empty.
        QVERIFY(taken->waitFor(GET, kList, 1));
        QTRY_COMPARE(server->heldCount(), 1);
        QVERIFY(area.rows().isEmpty());
        QVERIFY(server->release(GET, kList));
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(area.rows().size(), 1);
        QCOMPARE(area.rows().first().number, u"NEW"_s);
        QVERIFY(!seen.contains(u"OLD"_s));
    }

    void theStatistics()
    {
        // Four replies are scripted for one address and used in this order, one for each
        // loadStatsNow below. Adding a load in between would shift the ones after it.
        server->onJson(GET, kStats, test::envelope(test::j(R"({"total": 9, "draft": 3, "sent": "2", "accepted": 2,
            "accepted_totals": [{"total_amount": 1000, "currency": "AMD"}]})")));
        server->onJson(GET, kStats, test::failure("Stats are off"), 500);
        server->onJson(GET, kStats, test::envelope(test::j(R"([1, 2])")));
        server->onJson(GET, kStats, test::envelope(nullptr));
        EstimatesArea area;
        QVERIFY(test::await(area.loadStatsNow()).ok());
        const auto figures = [&] {
            const EstimateStats &s = area.stats();
            return QStringList{QString::number(s.total), QString::number(s.draft), QString::number(s.sent),
                               QString::number(s.accepted), s.acceptedValue()}
                .join(u'|');
        };
        QCOMPARE(figures(), u"9|3|2|2|1,000.00 AMD"_s);
        // A failure and a data part of another kind leave what was shown.
        QVERIFY(test::await(area.loadStatsNow()).ok());
        QCOMPARE(figures(), u"9|3|2|2|1,000.00 AMD"_s);
        QVERIFY(test::await(area.loadStatsNow()).ok());
        QCOMPARE(figures(), u"9|3|2|2|1,000.00 AMD"_s);
        // A null data part is an empty object.
        QVERIFY(test::await(area.loadStatsNow()).ok());
        QCOMPARE(figures(), u"0|0|0|0|0"_s);
    }

    void aDeleteReloadsThePageAndTheStatistics()
    {
        // The server reports page 3 of 3, so the area stands on page 3 when the delete runs.
        server->onJson(GET, kList, okReply(R"({"data": [{"id": 7}], "pagination": {"page": 3, "pages": 3, "total": 41}})"));
        server->onJson(GET, kStats, test::envelope(Json::object()));
        server->onJson(DELETE, estimateAt(7), test::envelope(nullptr));
        EstimatesArea area;
        QVERIFY(test::await(area.loadNow(3)).ok());
        // Forgets the first load, so that the waits below can be met just by requests made after
        // the delete.
        forgetRequests();
        const auto done = test::await(area.remove(7));
        QVERIFY(done.ok());
        QCOMPARE(*done.value, std::nullopt);
        QVERIFY(taken->waitFor(GET, kList, 1));
        QVERIFY(taken->waitFor(GET, kStats, 1));
        // The reload asks for the page the user was on; starting again at page 1 would lose their
        // place in the list.
        QCOMPARE(lastRequest(GET, kList)->queryValue(u"page"_s), u"3"_s);
    }

    void aRefusedDeleteSaysSoAndReloadsNothing()
    {
        server->onJson(DELETE, estimateAt(7), test::failure("Only a draft can be deleted"), 409);
        EstimatesArea area;
        const auto done = test::await(area.remove(7));
        QVERIFY(done.ok());
        // The result is a text to show when the delete failed and nullopt when it went through, so
        // the refusal comes back to the caller instead of landing in the list's error().
        QCOMPARE(*done.value, withE("est.deleteFailedX", u"Only a draft can be deleted"_s));
        // Requests that must not happen can be counted once the client has settled. Counting at
        // once would miss a reload that was about to start.
        QVERIFY(idle());
        QCOMPARE(asked(GET, kList), 0);
        QCOMPARE(asked(GET, kStats), 0);
    }

    // ---- The editor ----------------------------------------------------------------------------

    void theEditorLoadsTheReferenceDataFirst()
    {
        serveEditor();
        const auto area = bootedEditor(5);
        const QList<test::RecordedRequest> all = server->requests();
        // The number is exact: the two loads are all the traffic that opening a stored estimate
        // makes, and the reference data is asked for first.
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).path, kReference);
        QCOMPARE(all.at(1).path, estimateAt(5));
        const EstimateFields &f = area->fields();
        QCOMPARE((QStringList{f.title, f.projectName, f.projectAddress, f.notes, f.customerNotes, f.validUntil,
                              f.baseCurrency, orNone(f.contactId)}),
                 (QStringList{u"Kitchen wiring"_s, u"Flat 12"_s, u"1 Main St"_s, u"Call first"_s,
                              u"Valid with the survey"_s, u"2026-06-30"_s, u"USD"_s, u"11"_s}));
        QCOMPARE(area->lockVersion(), 4);
        QCOMPARE(area->lines().size(), 1);
        // The stored line has 20% tax although price 71 carries 18. Loading therefore does not
        // apply the chosen price again, which would overwrite what was agreed when the line was
        // saved.
        QCOMPARE(stateOf(area->lines().first()), u"3|41|71|Cable|m|1.25|USD|20"_s);
        QCOMPARE(area->reference().priceItems.size(), 3);
        QVERIFY(area->canSave());
    }

    void aNewEstimateStartsWithOneEmptyLine()
    {
        server->onJson(GET, kReference, test::envelope(test::j(kReferenceData)));
        const auto area = bootedEditor(std::nullopt);
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(area->lines().size(), 1);
        const EstimateLine &line = area->lines().first();
        QCOMPARE((QStringList{line.description, line.quantity, line.unit, line.costPrice, line.costCurrency,
                              line.exchangeRate, line.taxPct}),
                 (QStringList{QString(), u"1"_s, u"pcs"_s, u"0"_s, u"AMD"_s, u"1"_s, u"0"_s}));
        // The two answers differ on purpose. canSave says that nothing stands in the way of saving
        // this estimate, while readyToSave looks at what is filled in, and here the title and the
        // line's description are still blank.
        QVERIFY(area->canSave());
        QVERIFY(!area->readyToSave());
    }

    void onlyADraftIsEdited_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("edited");
        QTest::newRow("sent") << u"sent"_s << false;
        QTest::newRow("accepted") << u"accepted"_s << false;
        // The status is compared with its case, so "Draft" is not editable, whereas a missing
        // status counts as a draft.
        QTest::newRow("a status in capitals") << u"Draft"_s << false;
        QTest::newRow("no status is a draft") << QString() << true;
    }
    void onlyADraftIsEdited()
    {
        QFETCH(QString, status);
        QFETCH(bool, edited);
        Json estimate = test::estimates::draft();
        if (status.isEmpty())
            estimate.erase("status");
        else
            estimate["status"] = status;
        serveEditor(estimate);
        EstimateEditorArea area(5);
        // The spies are attached before boot(), because a signal sent while loading would be gone
        // by the time it returns.
        QSignalSpy refused(&area, &EstimateEditorArea::refusedEditing);
        QSignalSpy failed(&area, &EstimateEditorArea::loadFailed);
        QVERIFY(test::await(area.boot()).ok());
        // Not being a draft is reported by its own signal and not as a failed load, so the two can
        // be handled differently. In both cases no save is offered.
        QCOMPARE(refused.size(), edited ? 0 : 1);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(area.canSave(), edited);
    }

    void aFailedLoadOffersNoSave_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QByteArray>("estimate");
        QTest::addColumn<QString>("text");
        QTest::newRow("the estimate refused") << u"estimate"_s << QByteArray() << u"Estimate not found"_s;
        QTest::newRow("the reference data refused") << u"reference"_s << QByteArray() << u"Estimate not found"_s;
        // One unreadable element fails the whole load. Opening the estimate with the readable
        // lines alone would let a later save send it without the others.
        QTest::newRow("a line that is no object")
            << QString() << QByteArray(R"({"status": "draft", "title": "T", "lock_version": 3, "items": [{"description": "a"}, 5]})")
            << u"a line of the estimate is no object"_s;
        QTest::newRow("an estimate that is no object") << QString() << QByteArray(R"([1])") << u"the estimate is no object"_s;
    }
    void aFailedLoadOffersNoSave()
    {
        QFETCH(QString, failing);
        QFETCH(QByteArray, estimate);
        QFETCH(QString, text);
        if (failing == u"reference")
            server->onJson(GET, kReference, test::failure("Estimate not found"), 404);
        else
            server->onJson(GET, kReference, test::envelope(test::j(kReferenceData)));
        if (failing == u"estimate")
            server->onJson(GET, estimateAt(5), test::failure("Estimate not found"), 404);
        else
            server->onJson(GET, estimateAt(5), test::envelope(estimate.isEmpty() ? test::estimates::draft() : test::j(estimate)));
        EstimateEditorArea area(5);
        QSignalSpy failed(&area, &EstimateEditorArea::loadFailed);
        QVERIFY(test::await(area.boot()).ok());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), withE("est.loadDataFailedX", text));
        QVERIFY(!area.isLoading());
        QVERIFY(!area.canSave());
        // The record with the bad line does carry lock version 3, but none of it is kept. A failed
        // load must not leave a version that a PUT could be sent with.
        QCOMPARE(area.lockVersion(), std::nullopt);
        // Even asked to, it writes nothing over the stored estimate.
        area.setText(EstimateField::title, u"Typed"_s);
        area.addLine();
        // Title, line and description are filled in so that blank fields cannot be the reason for
        // the refusal below. save() then answers with a text, and no PUT leaves the client.
        area.setLineText(0, LineField::description, u"x"_s);
        const auto saved = test::await(area.save());
        QVERIFY(saved.ok());
        QVERIFY(*saved.value);
        QVERIFY(idle());
        QCOMPARE(asked(PUT, estimateAt(5)), 0);
    }

    void aNewEstimateWhoseReferenceFailedHasNoLine()
    {
        server->onJson(GET, kReference, test::failure("Service unavailable"), 503);
        const auto area = bootedEditor(std::nullopt);
        QVERIFY(area->lines().isEmpty());
        // A new estimate has nothing on the server that a save could overwrite, so saving stays on
        // offer even without the reference data. That is the difference from a stored estimate in
        // the same situation.
        QVERIFY(area->canSave());
        area->setText(EstimateField::title, u"Roof"_s);
        // A title is not enough: with no line at all there is nothing to save. Adding one and
        // typing its description makes the form ready, with the quantity coming from the new
        // line's default of 1.
        QVERIFY(!area->readyToSave());
        area->addLine();
        area->setLineText(0, LineField::description, u"Tiles"_s);
        QVERIFY(area->readyToSave());
    }

    void readyToSave_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("ready");
        // A quantity of "x" is ready because the check asks whether the field is blank and not
        // whether it is a number. Costing counts such a text as 0, and it is sent as typed for the
        // server to judge.
        QTest::newRow("all there") << u"Roof"_s << u"Tiles"_s << u"x"_s << true;
        QTest::newRow("a blank title") << u"  "_s << u"Tiles"_s << u"2"_s << false;
        QTest::newRow("a blank description") << u"Roof"_s << u" "_s << u"2"_s << false;
        QTest::newRow("a blank quantity") << u"Roof"_s << u"Tiles"_s << u"  "_s << false;
    }
    void readyToSave()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, quantity);
        QFETCH(bool, ready);
        server->onJson(GET, kReference, test::envelope(test::j(kReferenceData)));
        const auto area = bootedEditor(std::nullopt);
        area->setText(EstimateField::title, title);
        // Relies on the empty line that boot() gives a new estimate once the reference data is in;
        // index 0 would not exist if that load had failed.
        area->setLineText(0, LineField::description, description);
        area->setLineText(0, LineField::quantity, quantity);
        QCOMPARE(area->readyToSave(), ready);
    }

    void theSaveSends_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("lockVersion");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("body");
        // The body has no lock_version key at all, since there is no stored state to compare with.
        // Texts left blank are sent as null, while the numbers of the line go out as texts.
        QTest::newRow("a new estimate: POST without a lock version")
            << false << false << POST
            << QByteArray(R"({"contact_id": "12", "title": "Roof", "project_name": null, "project_address": "2 Hill Rd",
                "base_currency": "EUR", "valid_until": "2026-09-01", "notes": null, "customer_notes": null,
                "items": [{"supplier_id": "3", "supplier_catalog_item_id": "41", "supplier_price_list_item_id": "71",
                "description": "Cable NYM 3x2.5", "quantity": "1", "unit": "m", "cost_price": "1.25", "cost_currency": "USD",
                "exchange_rate": "0.92", "waste_pct": "0", "overhead_pct": "0", "markup_pct": "0", "tax_pct": "18"}]})");
        QTest::newRow("a stored one: PUT with the lock version read")
            << true << true << PUT
            << QByteArray(R"({"contact_id": "12", "title": "Roof", "project_name": "Flat 12", "project_address": "2 Hill Rd",
                "base_currency": "EUR", "valid_until": "2026-09-01", "notes": "Call first", "customer_notes": "Valid with the survey",
                "lock_version": 4, "items": [{"supplier_id": "3", "supplier_catalog_item_id": "41",
                "supplier_price_list_item_id": "71", "description": "Cable", "quantity": "100", "unit": "m", "cost_price": "1.25",
                "cost_currency": "USD", "exchange_rate": "0.92", "waste_pct": "10", "overhead_pct": "5", "markup_pct": "20",
                "tax_pct": "18"}]})");
        // A stored estimate without a version still sends the key, with 0. A missing version must
        // not turn the save into a POST, because that would create a second estimate.
        QTest::newRow("a stored one read without a lock version: PUT with 0")
            << true << false << PUT
            << QByteArray(R"({"contact_id": "12", "title": "Roof", "project_name": "Flat 12", "project_address": "2 Hill Rd",
                "base_currency": "EUR", "valid_until": "2026-09-01", "notes": "Call first", "customer_notes": "Valid with the survey",
                "lock_version": 0, "items": [{"supplier_id": "3", "supplier_catalog_item_id": "41",
                "supplier_price_list_item_id": "71", "description": "Cable", "quantity": "100", "unit": "m", "cost_price": "1.25",
                "cost_currency": "USD", "exchange_rate": "0.92", "waste_pct": "10", "overhead_pct": "5", "markup_pct": "20",
                "tax_pct": "18"}]})");
    }
    void theSaveSends()
    {
        QFETCH(bool, stored);
        QFETCH(bool, lockVersion);
        QFETCH(QString, method);
        QFETCH(QByteArray, body);
        Json estimate = test::estimates::draft();
        if (!lockVersion)
            estimate.erase("lock_version");
        serveEditor(estimate);
        server->onJson(method, stored ? estimateAt(5) : kList, test::envelope(Json::object()));
        const auto area = bootedEditor(stored ? std::optional<qint64>(5) : std::nullopt);
        area->setText(EstimateField::title, u" Roof "_s);
        area->setText(EstimateField::projectAddress, u"2 Hill Rd"_s);
        area->setText(EstimateField::validUntil, u"2026-09-01"_s);
        area->setContact(u"12"_s);
        // Changes the estimate's currency alone. The line's USD in the expected bodies comes from
        // price 71, which is chosen afterwards.
        area->setCurrency(u"EUR"_s);
        if (!stored) {
            // The new line has no item yet, and a price is copied just when it belongs to the
            // chosen item. Without this step choosePrice would set the id and leave the cost at 0.
            // The stored line already has item 41.
            area->chooseCatalogItem(0, u"41"_s);
        }
        area->choosePrice(0, u"71"_s);
        area->setLineText(0, LineField::exchangeRate, u"0.92"_s);
        const auto saved = test::await(area->save());
        QVERIFY(saved.ok());
        QCOMPARE(*saved.value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(method, stored ? estimateAt(5) : kList)), test::dumped(test::j(body)));
    }

    void aRefusedSaveKeepsEverything()
    {
        serveEditor();
        server->onJson(PUT, estimateAt(5), test::failure("This estimate was changed meanwhile"), 409);
        const auto area = bootedEditor(5);
        area->setText(EstimateField::title, u"Roof"_s);
        area->addLine();
        area->setLineText(1, LineField::description, u"Tiles"_s);
        // The body is taken before the save and compared with the one after it, so a field, line
        // or edit lost through the refusal would show up.
        const Json before = area->body();
        const auto saved = test::await(area->save());
        QVERIFY(saved.ok());
        QCOMPARE(*saved.value, withE("est.saveFailedX", u"This estimate was changed meanwhile"_s));
        QCOMPARE(test::dumped(area->body()), test::dumped(before));
        // The version stays the one that was loaded. Another try sends 4 again, and the form does
        // not pass itself off as based on the newer state.
        QCOMPARE(area->lockVersion(), 4);
        QVERIFY(area->canSave());
    }

    void theLinesOfTheForm()
    {
        server->onJson(GET, kReference, test::envelope(test::j(kReferenceData)));
        const auto area = bootedEditor(std::nullopt);
        // The spies are attached after boot(), so signals sent while loading are not counted in
        // the exact numbers below.
        QSignalSpy amounts(area.get(), &EstimateEditorArea::amountsChanged);
        QSignalSpy changed(area.get(), &EstimateEditorArea::changed);
        area->setLineText(0, LineField::quantity, u"10"_s);
        area->setLineText(0, LineField::costPrice, u"5"_s);
        // A keystroke changes amounts only.
        QCOMPARE(amounts.size(), 2);
        QCOMPARE(changed.size(), 0);
        area->setCurrency(u"USD"_s);
        area->addLine();
        // A change of currency does not touch lines already there, as their costs were typed in
        // the old one. It becomes the starting currency of lines added later.
        QCOMPARE(area->lines().at(0).costCurrency, u"AMD"_s);
        QCOMPARE(area->lines().at(1).costCurrency, u"USD"_s);
        area->setLineText(1, LineField::quantity, u"2"_s);
        area->setLineText(1, LineField::costPrice, u"3"_s);
        // 10 × 5 = 50, and the second line adds 2 × 3 = 6. The lines have different currencies,
        // but both rates are 1, so the amounts add up unconverted to 56.
        QCOMPARE(area->lineTotals(0).total, 50.0);
        QCOMPARE(area->totals().total, 56.0);
        area->removeLine(0);
        QCOMPARE(area->lines().size(), 1);
        QCOMPARE(area->totals().total, 6.0);
        // The last line removed: an empty one takes its place.
        area->removeLine(0);
        QCOMPARE(area->lines().size(), 1);
        QCOMPARE(area->lines().first().costCurrency, u"USD"_s);
        QCOMPARE(area->totals().total, 0.0);
        // An index past the end is ignored, so a late click on a line that is already gone changes
        // nothing.
        area->removeLine(5);
        QCOMPARE(area->lines().size(), 1);
    }

    // ---- The view ------------------------------------------------------------------------------

    void theViewReadsTheServersFigures()
    {
        // The totals do not add up from the lines, so a view that recomputed them would be
        // noticed. The second element of the list is no object, and the third has a quantity that
        // is no number.
        server->onJson(GET, estimateAt(5), test::envelope(test::j(R"({"estimate_number": "EST-5", "base_currency": "USD",
            "customer_first_name": "Anna", "project_name": "", "valid_until": "2026-06-30",
            "items": [{"description": "Cable", "supplier_name_snapshot": "Caucasus Electric", "supplier_sku_snapshot": "NYM",
                       "quantity": "12.5", "unit_snapshot": "m", "sale_total": 150}, "x", {"quantity": "many"}],
            "material_cost_total": 100, "tax_total": "20", "total_amount": 150})")));
        EstimateViewArea area(5);
        QVERIFY(test::await(area.loadNow()).ok());
        QVERIFY(area.estimate());
        const EstimateDetail &d = *area.estimate();
        QCOMPARE((QStringList{d.number, d.status, d.currency, d.title, d.customer, d.projectName}),
                 (QStringList{u"EST-5"_s, u"draft"_s, u"USD"_s, u"—"_s, u"Anna"_s, QString()}));
        // The view leaves out the element that is no object and shows the others. The editor fails
        // its load over the same thing, because it writes the lines back and the view does not.
        QCOMPARE(d.lines.size(), 2);
        QCOMPARE(d.lines.at(0).quantity, 12.5);
        QCOMPARE(d.lines.at(1).description, u"—"_s);
        // An unreadable quantity is unset and not 0, so it can be shown as unknown. Missing totals
        // are different: the overhead absent from the reply reads 0.00.
        QCOMPARE(d.lines.at(1).quantity, std::nullopt);
        QCOMPARE(estimates::money(d.overheadTotal, d.currency), u"0.00 USD"_s);
        QCOMPARE(estimates::money(d.taxTotal, d.currency), u"20.00 USD"_s);
    }

    void aFailedViewLoadSaysSo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << 404 << QByteArray(R"({"success": false, "error": "Estimate not found"})") << u"Estimate not found"_s;
        // A success mark is not enough. Data of another kind is reported in the same way as a
        // refusal, under the same message key, and no estimate is set.
        QTest::newRow("no object") << 200 << QByteArray(R"({"success": true, "data": "EST-5"})") << u"the estimate is no object"_s;
    }
    void aFailedViewLoadSaysSo()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        server->onJson(GET, estimateAt(5), test::j(reply), status);
        EstimateViewArea area(5);
        QSignalSpy failed(&area, &EstimateViewArea::loadFailed);
        QVERIFY(test::await(area.loadNow()).ok());
        QCOMPARE(area.estimate(), std::nullopt);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), withE("est.loadOneFailedX", text));
    }

    void aStatusChange_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown");
        // The status shown afterwards is taken from the estimate in the reply.
        QTest::newRow("taken: the estimate answered") << 200 << QByteArray(R"({"success": true, "data": {"status": "sent"}})")
                                                       << QString() << u"sent"_s;
        QTest::newRow("refused") << 409 << QByteArray(R"({"success": false, "error": "Only a draft can be sent"})")
                                 << withE("est.statusFailedX", u"Only a draft can be sent"_s) << u"draft"_s;
        // The server reported success, but without an estimate there is nothing new to show. It
        // counts as a failure, and the view keeps the draft it had.
        QTest::newRow("an answer that is no estimate") << 200 << QByteArray(R"({"success": true, "data": true})")
                                                       << withE("est.statusFailedX", u"the estimate is no object"_s) << u"draft"_s;
    }
    void aStatusChange()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        server->onJson(GET, estimateAt(5), test::envelope(test::j(R"({"status": "draft"})")));
        server->onJson(PATCH, statusOf(5), test::j(reply), status);
        EstimateViewArea area(5);
        QVERIFY(test::await(area.loadNow()).ok());
        const auto done = test::await(area.changeStatus(u"sent"_s));
        QVERIFY(done.ok());
        // An unset result becomes an empty text here, so the success row can use an empty
        // "refusal" column.
        QCOMPARE(done.value->value_or(QString()), refusal);
        QCOMPARE(test::dumped(lastBody(PATCH, statusOf(5))), u"{\"status\":\"sent\"}"_s);
        QCOMPARE(area.estimate()->status, shown);
        // hasChanged follows the outcome and not the attempt: a refused change leaves it false.
        QCOMPARE(area.hasChanged(), refusal.isEmpty());
        QVERIFY(!area.isChanging());
    }

    void oneStatusChangeAtATime()
    {
        server->onJson(GET, estimateAt(5), test::envelope(test::j(R"({"status": "sent"})")));
        server->on(PATCH, statusOf(5), test::ScriptedReply::json(test::envelope(test::j(R"({"status": "accepted"})"))).held());
        EstimateViewArea area(5);
        QVERIFY(test::await(area.loadNow()).ok());
        // The task is kept instead of awaited, because the reply is held and waiting for it here
        // would not end. A QCoro task starts running when it is called, so the request goes out
        // all the same.
        QCoro::Task<std::optional<QString>> first = area.changeStatus(u"accepted"_s);
        QTRY_COMPARE(server->heldCount(), 1);
        QVERIFY(area.isChanging());
        const auto second = test::await(area.changeStatus(u"rejected"_s));
        // The second call answers at once with an empty text, which is neither a success nor a
        // message. The fallback "nothing" tells it apart from nullopt, which would mean that the
        // change went through.
        QCOMPARE(second.value->value_or(u"nothing"_s), QString());
        server->releaseAll();
        // A QCoro task can be moved but not copied, so it is handed over to the wait.
        const auto done = test::await(std::move(first));
        QCOMPARE(*done.value, std::nullopt);
        // One PATCH in all: the second change was turned away in the client and was not queued to
        // run after the first.
        QCOMPARE(requests(PATCH, statusOf(5)).size(), 1);
        QCOMPARE(area.estimate()->status, u"accepted"_s);
    }
};

// The moc output is included after the class because a class with Q_OBJECT that is defined in a
// source file needs its generated code in the same translation unit.
KELO_TEST_MAIN(TestEstimatesArea)
#include "test_estimates_area.moc"
