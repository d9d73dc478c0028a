// The product services without widgets: the cached company setting of hidden
// product fields, and the listing import (address, script result, listing,
// attribute mapping, prefill) with its image transfer from loopback hosts.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "services/olzar_import.h"
#include "services/product_field_visibility.h"
#include "utils/key_value_store.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// Both paths are written as the fake server sees them, with the API prefix. The services under
// test build them themselves, so a changed path shows up here as a request that finds no reply.
const QString kSettings = u"/api/v1/company/settings"_s;
const QString kUpload = u"/api/v1/products/upload-media"_s;

// The field name is made from the id, so field(2, ...) is stored under "f2". The expected JSON of
// the mapping rows relies on this. The label is read as UTF-8, which lets rows use labels outside
// ASCII.
CustomFieldDef field(qint64 id, const char *label, CfType type, bool readonly = false, QStringList options = {})
{
    CustomFieldDef def;
    def.id = id;
    def.fieldName = u"f%1"_s.arg(id);
    def.fieldLabel = QString::fromUtf8(label);
    def.fieldType = type;
    def.isReadonly = readonly;
    def.options = std::move(options);
    return def;
}

// The order is key, label, value. The label and value may be empty, and the mapping rows use that
// to see how a half-filled tile is written out.
ListingAttr tile(const char *key, const char *label, const char *value)
{
    return {QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(value)};
}

// A picture that does not compress: at least a few kilobytes in any format.
QByteArray noisyPicture(const char *format)
{
    // Format_RGB32 ignores the alpha byte, so a full 32-bit random number can be used as a pixel.
    QImage image(48, 48, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run, so the encoded size does not vary from
    // run to run.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result of save is not looked at: with no plugin for the format the array stays empty,
    // and the size check in the transfer test reports that.
    image.save(&buffer, format, 100);
    return bytes;
}

} // namespace

// Drives the services through their static functions while a fake server answers their requests.
// The visibility tests share the service's cached sets and a clock that the tests move by hand.
// The listing tests follow the import in its order: typed address, script result, listing,
// converted and mapped attributes, prefill. Those steps need no network, so they are mostly tables
// of input and expected output. The last tests fetch and upload pictures, with two more fake
// servers playing the picture hosts.
class TestProductsServices : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;
    // The time the visibility service sees. It moves only when a test adds to it, so cache expiry
    // is tested without waiting.
    std::chrono::steady_clock::time_point now;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The visibility service is
    // used through static functions and keeps its sets between calls, so without the reset one row
    // would see the settings loaded by the row before.
    void init()
    {
        server = test::freshClient();
        now = std::chrono::steady_clock::now();
        ProductFieldVisibility::reset();
        // The lambda reads the member at each call instead of copying it, so a later change of now
        // takes effect at once.
        ProductFieldVisibility::setClock([this] { return now; });
    }
    void cleanup() { server.reset(); }

    // ---- Field visibility ------------------------------------------------------------

    void visibilityReadsTheSettings_data()
    {
        // The hidden column is checked in both directions over four fixed keys. The listed and
        // unlisted columns name only the keys that matter to the row, and the other keys are not
        // checked.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("unlisted");
        // Taken from the service, so the rows that expect the default need no copy of it. They do
        // rely on sku not being part of it.
        const QStringList defaults = ProductFieldVisibility::defaultListHidden();
        // The text is split at the comma and the blank after it is dropped. A hidden field also
        // leaves the list. sale_price is not named in the setting at all: it is missing from the
        // list because the default for the list still applies.
        QTest::newRow("comma text") << QByteArray(R"({"product_hidden_fields": "sku, price"})")
                                    << QStringList{u"sku"_s, u"price"_s} << QStringList{u"category"_s}
                                    << QStringList{u"sku"_s, u"sale_price"_s};
        // Text of blanks only hides nothing, and the list falls back to its default.
        QTest::newRow("blank text") << QByteArray(R"({"product_hidden_fields": "   "})") << QStringList()
                                    << QStringList{u"sku"_s} << defaults;
        // A number among the names is taken as its text, so 5 hides the field called "5" instead
        // of spoiling the whole setting.
        QTest::newRow("number in a list") << QByteArray(R"({"product_hidden_fields": ["sku", 5]})")
                                          << QStringList{u"sku"_s, u"5"_s} << QStringList{u"price"_s}
                                          << QStringList{u"5"_s};
        // Unlike product_hidden_fields, the list setting is not accepted as comma text. It is
        // ignored, so sku and price stay in the list and the default applies.
        QTest::newRow("list setting as text keeps the default")
            << QByteArray(R"({"product_list_hidden_fields": "sku,price"})") << QStringList()
            << QStringList{u"sku"_s, u"price"_s} << defaults;
        // An empty array is a choice and replaces the default, while a missing setting keeps it.
        // That is why sale_price and featured appear in the list here. sku stays out of the list
        // because it is hidden altogether.
        QTest::newRow("empty list hides nothing from the list")
            << QByteArray(R"({"product_hidden_fields": ["sku"], "product_list_hidden_fields": []})")
            << QStringList{u"sku"_s} << QStringList{u"sale_price"_s, u"featured"_s} << QStringList{u"sku"_s};
        // Data of the wrong shape still counts as a finished load and leaves the defaults in
        // force.
        QTest::newRow("data not an object") << QByteArray(R"("nothing")") << QStringList()
                                            << QStringList{u"sku"_s} << defaults;
    }
    void visibilityReadsTheSettings()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, unlisted);
        server->onJson(GET, kSettings, test::envelope(test::j(data)));
        QVERIFY(test::await(ProductFieldVisibility::ensureLoaded()).ok());
        // Comparing with contains also proves that a key the row does not name is reported as
        // visible.
        for (const QString &key : {u"sku"_s, u"price"_s, u"category"_s, u"5"_s})
            QCOMPARE(ProductFieldVisibility::isHidden(key), hidden.contains(key));
        for (const QString &key : listed)
            QVERIFY2(ProductFieldVisibility::inList(key), qPrintable(key));
        for (const QString &key : unlisted)
            QVERIFY2(!ProductFieldVisibility::inList(key), qPrintable(key));
    }

    void visibilityLoadsOnceIn300Seconds()
    {
        // The first reply is held back so that the second caller arrives while the read is still
        // running. The reply queued after it is not held, so the read after expiry can finish on
        // its own.
        server->on(GET, kSettings,
                   test::ScriptedReply::json(test::envelope(test::j(R"({"product_hidden_fields": ["sku"]})"))).held());
        server->on(GET, kSettings, test::ScriptedReply::json(test::envelope(test::j(R"({"product_hidden_fields": ["sku"]})"))));
        // Two callers during one read share it.
        auto first = ProductFieldVisibility::ensureLoaded();
        auto second = ProductFieldVisibility::ensureLoaded();
        // The release has to come after the request has arrived, otherwise there would be nothing
        // to let go.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kSettings));
        // The second caller is awaited first: it must finish through the shared read and not
        // depend on the first caller being awaited before it.
        QVERIFY(test::await(std::move(second)).ok());
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(server->requestsTo(GET, kSettings).size(), 1);
        QVERIFY(ProductFieldVisibility::isHidden(u"sku"_s));
        // The sets were loaded at the unmoved clock time, so they are 299 seconds old here and
        // still valid. No new request may go out.
        now += std::chrono::seconds(299);
        QVERIFY(test::await(ProductFieldVisibility::ensureLoaded()).ok());
        QCOMPARE(server->requestsTo(GET, kSettings).size(), 1);
        // 299 + 2 = 301 seconds, just past the limit, so the next call reads again.
        now += std::chrono::seconds(2);
        QVERIFY(test::await(ProductFieldVisibility::ensureLoaded()).ok());
        QCOMPARE(server->requestsTo(GET, kSettings).size(), 2);
        // The clock has not moved since the last read, so only the invalidation can cause the
        // third request.
        ProductFieldVisibility::invalidate();
        QVERIFY(test::await(ProductFieldVisibility::ensureLoaded()).ok());
        QCOMPARE(server->requestsTo(GET, kSettings).size(), 3);
    }

    // One good load fills the sets, then the server starts failing. The test proves two rules: a
    // failed load keeps the old sets, and it is not remembered as a load.
    void failedVisibilityLoadRetries()
    {
        server->onJson(GET, kSettings, test::envelope(test::j(R"({"product_hidden_fields": ["price"]})")));
        QVERIFY(test::await(ProductFieldVisibility::ensureLoaded()).ok());
        ProductFieldVisibility::invalidate();
        // Removes the good reply, so that the next request meets the 500. The requests recorded so
        // far are still counted at the end.
        server->clearRoutes();
        server->onJson(GET, kSettings, test::failure("down"), 500);
        // The call reports success although the server failed, so a caller can go on with the sets
        // it already has.
        QVERIFY(test::await(ProductFieldVisibility::ensureLoaded()).ok());
        // The sets stay; the next call reads again.
        QVERIFY(ProductFieldVisibility::isHidden(u"price"_s));
        QVERIFY(test::await(ProductFieldVisibility::ensureLoaded()).ok());
        // One good read and two failed ones. The clock stood still, so if the failure had started
        // a new 300 seconds the count would be 2.
        QCOMPARE(server->requestsTo(GET, kSettings).size(), 3);
    }

    // ---- The listing -------------------------------------------------------------------

    void normalizeUrl_data()
    {
        // An empty expected text means that the input is refused, since the test turns a missing
        // result into an empty string.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Accepted input comes out in this one form, with the scheme and www but without language
        // or query.
        const QString item = u"https://www.olzar.am/item/"_s;
        QTest::newRow("number") << u"12345678"_s << item + u"12345678"_s;
        QTest::newRow("number in blanks") << u"  12345678 "_s << item + u"12345678"_s;
        // A bare number of three digits is too short and one of thirteen is too long. The limits
        // concern bare numbers only: the address ending in 55 below is accepted.
        QTest::newRow("three digits") << u"123"_s << QString();
        QTest::newRow("thirteen digits") << u"1234567890123"_s << QString();
        QTest::newRow("language and query") << u"https://www.olzar.am/ru/item/987654?utm=x"_s << item + u"987654"_s;
        // A missing scheme and a missing www are both added.
        QTest::newRow("bare host") << u"olzar.am/item/55"_s << item + u"55"_s;
        // Matching is case-sensitive, so an address in capitals is refused even though host names
        // ignore case.
        QTest::newRow("upper case") << u"HTTPS://WWW.OLZAR.AM/ITEM/987654"_s << QString();
        QTest::newRow("other host") << u"https://www.other.am/item/987654"_s << QString();
        QTest::newRow("empty") << u"  "_s << QString();
    }
    void normalizeUrl()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(OlzarImport::normalizeUrl(typed).value_or(QString()), expected);
    }

    void decodeScriptResult_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("decoded");
        const Json object = test::j(R"({"ready": true})");
        // A Json made from a string is a JSON text value, so each step wraps the object in one
        // more layer of quoting. The test parses the raw bytes once itself, which leaves no decode
        // for the object, one for "once", two for "twice", three for "thrice" and four for
        // "fourTimes". Three is the most the service will do.
        Json once = json::dump(object).toStdString();
        Json twice = json::dump(once).toStdString();
        Json thrice = json::dump(twice).toStdString();
        Json fourTimes = json::dump(thrice).toStdString();
        QTest::newRow("object") << json::dump(object) << true;
        QTest::newRow("json text") << json::dump(once) << true;
        QTest::newRow("text of json text") << json::dump(twice) << true;
        QTest::newRow("three decodes") << json::dump(thrice) << true;
        QTest::newRow("four would be needed") << json::dump(fourTimes) << false;
        // A list is valid JSON, but the result has to be an object.
        QTest::newRow("list") << QByteArray("[1]") << false;
        // A text value whose content does not parse gives no result instead of an exception.
        QTest::newRow("not json") << json::dump(Json("{nope")) << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void decodeScriptResult()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, decoded);
        const std::optional<Json> result = OlzarImport::decodeScriptResult(test::j(raw));
        QCOMPARE(result.has_value(), decoded);
        if (decoded)
            QCOMPARE(test::dumped(*result), u"{\"ready\":true}"_s);
    }

    void listingFromMap_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<bool>("listing");
        // An invalid QVariant means a listing without a price, which is different from a price of
        // zero.
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QString>("currency");
        QTest::newRow("not ready") << QByteArray(R"({"ready": false, "title": "Flat"})") << false << QVariant() << QString();
        // ready must be a real boolean; the text "true" is not enough.
        QTest::newRow("ready as text") << QByteArray(R"({"ready": "true", "title": "Flat"})") << false << QVariant()
                                       << QString();
        QTest::newRow("blank title") << QByteArray(R"({"ready": true, "title": "  "})") << false << QVariant() << QString();
        // The empty price makes the reader turn to priceRaw. The blank between the digits is
        // dropped, giving 1250, and the sign supplies the currency that the map does not have.
        QTest::newRow("dram sign") << QByteArray(R"({"ready": true, "title": "Flat", "price": "", "priceRaw": "1 250 ֏"})")
                                   << true << QVariant(1250.0) << u"AMD"_s;
        // An empty currency is treated like a missing one, so the dollar sign decides.
        QTest::newRow("dollar sign") << QByteArray(R"({"ready": true, "title": "Flat", "priceRaw": "$ 500", "currency": ""})")
                                     << true << QVariant(500.0) << u"USD"_s;
        // Here the price is text with digits only, and the currency code is put into capitals.
        QTest::newRow("lower-case code") << QByteArray(R"({"ready": true, "title": "Flat", "price": "70", "currency": "usd"})")
                                         << true << QVariant(70.0) << u"USD"_s;
        // With neither a price nor a currency the listing is still accepted: the title is enough,
        // and the currency falls back to AMD.
        QTest::newRow("no price") << QByteArray(R"({"ready": true, "title": "Flat"})") << true << QVariant() << u"AMD"_s;
    }
    void listingFromMap()
    {
        QFETCH(QByteArray, map);
        QFETCH(bool, listing);
        QFETCH(QVariant, price);
        QFETCH(QString, currency);
        const std::optional<OnlineListing> read = OlzarImport::listingFromMap(test::j(map));
        QCOMPARE(read.has_value(), listing);
        // A refused map has no price or currency to compare, and reading the empty optional would
        // be undefined behaviour.
        if (!read)
            return;
        QCOMPARE(test::orNull(read->price), price);
        QCOMPARE(read->currency, currency);
    }

    void listingTilesAndImages()
    {
        // Single quotes stand for double ones (raw strings with addresses confuse moc).
        const std::optional<OnlineListing> read = OlzarImport::listingFromMap(test::j(QByteArray(
            "{'ready': true, 'title': ' Flat on Abovyan ', 'code': ' 77 ', 'location': ' Yerevan ',"
            " 'images': ['https://s.olzar.am/a.jpg', '/relative.jpg', 5, 'https://s.olzar.am/a.jpg', 'http://s.olzar.am/b.png'],"
            " 'attrs': [{'key': 'lease_type_0', 'label': 'Monthly', 'value': 'Lease type'},"
            "           {'key': 'floor', 'label': ' Floor ', 'value': ' 3/9 '},"
            "           {'key': 'x', 'label': '', 'value': ''}, 'junk']}").replace('\'', '"')));
        QVERIFY(read);
        QCOMPARE(read->title, u"Flat on Abovyan"_s);
        QCOMPARE(read->code, u"77"_s);
        QCOMPARE(read->location, u"Yerevan"_s);
        // Of the five entries two remain, in their original order. The relative address, the
        // number and the repeated address are dropped, and plain http is accepted as well as
        // https.
        QCOMPARE(read->images, (QStringList{u"https://s.olzar.am/a.jpg"_s, u"http://s.olzar.am/b.png"_s}));
        // The tile with neither label nor value is dropped, and so is the entry that is not an
        // object.
        QCOMPARE(read->attrs.size(), 2);
        QCOMPARE(read->attrs.at(0).key, u"lease_type_0"_s);
        // This tile arrives the wrong way round, with "Monthly" as its label and "Lease type" as
        // its value. The reader swaps the two. The floor tile after it keeps its order and is only
        // trimmed.
        QCOMPARE(read->attrs.at(0).label, u"Lease type"_s);
        QCOMPARE(read->attrs.at(0).value, u"Monthly"_s);
        QCOMPARE(read->attrs.at(1).label, u"Floor"_s);
        QCOMPARE(read->attrs.at(1).value, u"3/9"_s);
        // A list member of another shape is a malformed result.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 OlzarImport::listingFromMap(test::j(R"({"ready": true, "title": "T", "images": "x"})")));
    }

    void convertFor_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");   // the JSON text, empty for none
        QTest::newRow("text") << int(CfType::text) << u"  Stone "_s << u"\"Stone\""_s;
        // A comma followed by three digits separates thousands, so "1,250" is 1250. In "12,5" and
        // "3,75" fewer digits follow and the comma is a decimal point. The text after the number
        // is ignored.
        QTest::newRow("thousands") << int(CfType::number) << u"1,250 ֏"_s << u"1250"_s;
        QTest::newRow("decimal comma") << int(CfType::number) << u"12,5"_s << u"12.5"_s;
        QTest::newRow("two decimals") << int(CfType::decimal) << u"3,75 m"_s << u"3.75"_s;
        QTest::newRow("millions") << int(CfType::number) << u"1,250,000"_s << u"1250000"_s;
        // Only the first run of digits counts, so floor 3 of 9 becomes 3.
        QTest::newRow("first run") << int(CfType::number) << u"3/9"_s << u"3"_s;
        // A decimal field gets a real number even for a whole value, while a number field gives
        // 1250 without a fraction.
        QTest::newRow("decimal stays real") << int(CfType::decimal) << u"85 sq.m."_s << u"85.0"_s;
        // A number with two points is refused as a whole and not cut down to 1.2.
        QTest::newRow("two points") << int(CfType::number) << u"1.2.3"_s << QString();
        QTest::newRow("no digits") << int(CfType::number) << u"many"_s << QString();
        QTest::newRow("yes") << int(CfType::checkbox) << u"առկա է"_s << u"true"_s;
        // Both answers begin with the same word, so that word alone must not be taken for a yes.
        QTest::newRow("no") << int(CfType::checkbox) << u"առկա չէ"_s << u"false"_s;
        QTest::newRow("neither") << int(CfType::checkbox) << u"maybe"_s << QString();
        // The value is not one of the options, but it contains "Stone" when case is ignored. The
        // result is the option in its own spelling, not the text of the listing.
        QTest::newRow("select") << int(CfType::select) << u"stone building"_s << u"\"Stone\""_s;
        QTest::newRow("select none") << int(CfType::select) << u"Panel"_s << QString();
        // Date fields take nothing from a listing, not even a well-formed date.
        QTest::newRow("date") << int(CfType::date) << u"2024-01-01"_s << QString();
        QTest::newRow("empty") << int(CfType::text) << u"  "_s << QString();
    }
    void convertFor()
    {
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // All rows get the same two options; they decide the result only in the select rows.
        const CustomFieldDef def = field(1, "F", CfType(type), false, {u"Brick"_s, u"Stone"_s});
        const std::optional<Json> converted = OlzarImport::convertFor(def, value);
        QCOMPARE(converted ? test::dumped(*converted) : QString(), expected);
    }

    void mapAttributes_data()
    {
        QTest::addColumn<QList<CustomFieldDef>>("defs");
        QTest::addColumn<QList<ListingAttr>>("attrs");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QStringList>("leftover");
        // "Area" is contained in "Total area" and takes 85.0. The key of that tile also contains
        // "floor", yet the tile must not take the Floor field, which belongs to the tile with the
        // equal label.
        QTest::newRow("contained and equal labels")
            << QList<CustomFieldDef>{field(1, "Area", CfType::decimal), field(2, "Floor", CfType::number)}
            << QList<ListingAttr>{tile("floor_area", "Total area", "85 sq.m."), tile("floor", "Floor", "3/9")}
            << u"{\"f1\":85.0,\"f2\":3}"_s << QStringList();
        // The label suits both fields. The tile fills the one defined first and the other stays
        // empty, so the order of the definitions matters.
        QTest::newRow("first of equal scores")
            << QList<CustomFieldDef>{field(1, "Rooms", CfType::number), field(2, "Rooms count", CfType::number)}
            << QList<ListingAttr>{tile("x", "Rooms", "4")} << u"{\"f1\":4}"_s << QStringList();
        // The label is in another script than the field's, so comparing the two texts alone would
        // find no match.
        QTest::newRow("synonym")
            << QList<CustomFieldDef>{field(1, "Rooms", CfType::number)}
            << QList<ListingAttr>{tile("number_of_rooms_0", "Սենյակներ", "3")} << u"{\"f1\":3}"_s << QStringList();
        // The Built tile finds its field, but a date field accepts no value. The tile then goes to
        // the leftover lines and is not offered to the text field. A tile without a label leaves
        // only its value, with no colon.
        QTest::newRow("refused by a date field")
            << QList<CustomFieldDef>{field(1, "Built", CfType::date), field(2, "Notes", CfType::text)}
            << QList<ListingAttr>{tile("x", "Built", "1975"), tile("y", "", "Sea view")} << u"{}"_s
            << QStringList{u"Built: 1975"_s, u"Sea view"_s};
        // The label is equal and the value would convert, but a read-only field must not be
        // filled, so the tile is left over.
        QTest::newRow("read-only field")
            << QList<CustomFieldDef>{field(1, "Floor", CfType::number, true)}
            << QList<ListingAttr>{tile("floor", "Floor", "3")} << u"{}"_s << QStringList{u"Floor: 3"_s};
        // A blank label becomes empty when trimmed, and an empty text is contained in every other
        // one. Such a field must be passed over, or it would take tiles that belong elsewhere. A
        // tile without a value leaves just its label.
        QTest::newRow("field without a label")
            << QList<CustomFieldDef>{field(1, " ", CfType::text), field(2, "Heating", CfType::text)}
            << QList<ListingAttr>{tile("x", "Heating", "Gas"), tile("y", "Balcony", "")} << u"{\"f2\":\"Gas\"}"_s
            << QStringList{u"Balcony"_s};
    }
    void mapAttributes()
    {
        QFETCH(QList<CustomFieldDef>, defs);
        QFETCH(QList<ListingAttr>, attrs);
        QFETCH(QString, values);
        QFETCH(QStringList, leftover);
        const OlzarImport::AttrMapping mapped = OlzarImport::mapAttributes(attrs, defs);
        QCOMPARE(test::dumped(mapped.values), values);
        QCOMPARE(mapped.leftover, leftover);
    }

    void buildPrefill_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("leftover");
        QTest::addColumn<QString>("expected");
        // An empty line separates the description from the leftover lines, and the lines
        // themselves follow one another directly.
        QTest::newRow("lines after the text") << u"Sunny"_s << QStringList{u"A: 1"_s, u"B"_s} << u"Sunny\n\nA: 1\nB"_s;
        // Without a description the separator is left out too, so the text does not begin with
        // empty lines.
        QTest::newRow("lines alone") << QString() << QStringList{u"A: 1"_s} << u"A: 1"_s;
        QTest::newRow("text alone") << u"Sunny"_s << QStringList() << u"Sunny"_s;
    }
    void buildPrefill()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, leftover);
        QFETCH(QString, expected);
        // The members are filled by position. A change of their order in OnlineListing would shift
        // these values, in places without a compile error, because several neighbours are strings.
        OnlineListing listing{u"Flat"_s, 100.0, u"USD"_s, description, u"Yerevan"_s, u"77"_s, {}, {}};
        const ProductPrefill prefill = OlzarImport::buildPrefill(listing, {}, test::j(R"({"f1": 3})"), leftover);
        QCOMPARE(prefill.description, expected);
        QCOMPARE(prefill.name, u"Flat"_s);
        QCOMPARE(prefill.code, u"77"_s);
        QCOMPARE(prefill.location, u"Yerevan"_s);
        QCOMPARE(test::dumped(prefill.customFields), u"{\"f1\":3}"_s);
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("expected");
        // The JPEG address is tried before the given one, and each form is tried on the given host
        // first and then on the image host.
        QTest::newRow("webp on the static host")
            << u"https://s.olzar.am/p/a.webp"_s
            << QStringList{u"https://s.olzar.am/p/a.jpg"_s, u"https://i.olzar.am/p/a.jpg"_s, u"https://s.olzar.am/p/a.webp"_s,
                           u"https://i.olzar.am/p/a.webp"_s};
        // An address already on the image host gets no second host. The extension is recognised in
        // any case, and the given spelling is kept as a candidate of its own.
        QTest::newRow("upper-case extension")
            << u"https://i.olzar.am/a.JPEG"_s
            << QStringList{u"https://i.olzar.am/a.jpg"_s, u"https://i.olzar.am/a.JPEG"_s, u"https://i.olzar.am/a.webp"_s};
        // With no extension to replace only the host varies, and the query is kept.
        QTest::newRow("no extension")
            << u"https://s.olzar.am/img?id=5"_s << QStringList{u"https://s.olzar.am/img?id=5"_s, u"https://i.olzar.am/img?id=5"_s};
    }
    void candidates()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, expected);
        QCOMPARE(OlzarImport::candidates(url), expected);
    }

    // ---- Images from loopback hosts --------------------------------------------------------

    void transferFetchesConvertsAndUploads()
    {
        test::FakeServer staticHost;
        test::FakeServer imageHost;
        auto &settings = KeyValueStore::instance();
        settings.setString(u"olzar.staticHost"_s, staticHost.origin().mid(7));
        settings.setString(u"olzar.imageHost"_s, imageHost.origin().mid(7));
        const QByteArray webp = noisyPicture("WEBP");
        // Bodies that are too small are refused, as the 900 bytes below show. Without this check a
        // missing plugin would look like a fault in the transfer.
        QVERIFY2(webp.size() >= 1024, "the WebP plugin is missing or the picture is too small");
        const QByteArray jpeg = noisyPicture("JPEG");
        // First image: only the WebP address answers.
        staticHost.on(GET, u"/p/a.webp"_s, test::ScriptedReply::raw(webp, 200, "image/webp"));
        // Second image: nowhere.
        // Third image: 900 bytes on the static host are refused, the image host has it.
        staticHost.on(GET, u"/p/c.jpg"_s, test::ScriptedReply::raw(QByteArray(900, 'x'), 200, "image/jpeg"));
        imageHost.on(GET, u"/p/c.jpg"_s, test::ScriptedReply::raw(jpeg, 200, "image/jpeg"));
        int uploads = 0;
        // The first entry of the reply has an empty address, so the upload has to go on to the
        // next. The counter makes the addresses tell which upload they came from.
        server->respond(POST, kUpload, [&uploads](const test::RecordedRequest &) {
            ++uploads;
            return test::ScriptedReply::json(test::j(QByteArray(R"({"success": true, "data": [{"url": ""}, {"url": "/uploads/)")
                                                     + QByteArray::number(uploads) + ".png\"}]}"));
        });
        OnlineListing listing;
        listing.title = u"Flat"_s;
        const QString base = staticHost.origin() + u"/p/"_s;
        // No server has a reply for b.png under any name, so that image fails in the middle of the
        // run.
        listing.images = {base + u"a.webp"_s, base + u"b.png"_s, base + u"c.jpg"_s};
        QList<std::pair<int, int>> progress;
        const auto outcome = test::await(OlzarImport::transferImages(
            listing, [&progress](int done, int total) { progress.append({done, total}); }), 60000);
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));

        const QList<Json> &media = *outcome.value;
        // Three images were asked for and one could not be fetched. The transfer still succeeds
        // and returns the other two.
        QCOMPARE(media.size(), 2);
        QCOMPARE(test::dumped(media.at(0)), u"{\"media_type\":\"image\",\"media_url\":\"/uploads/1.png\",\"is_primary\":true,\"sort_order\":0}"_s);
        // The sort order counts the images that got through, so the third image has 1 and there is
        // no gap for the failed one. The first success is the primary image.
        QCOMPARE(test::dumped(media.at(1)), u"{\"media_type\":\"image\",\"media_url\":\"/uploads/2.png\",\"is_primary\":false,\"sort_order\":1}"_s);
        // The report starts at 0 before any work and goes up by one for each image, including the
        // one that failed, so it does reach the total.
        QCOMPARE(progress, (QList<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

        const QList<test::RecordedRequest> sent = server->requestsTo(POST, kUpload);
        QCOMPARE(sent.size(), 2);
        const std::optional<test::MultipartPart> png = sent.at(0).part(u"files"_s);
        QVERIFY(png);
        // The last number of the name is the place of the image in the listing, counted from 1. It
        // is 1 here and 3 for the other upload, because the failed image keeps its number.
        QVERIFY2(QRegularExpression(u"^olzar_\\d+_1\\.png$"_s).match(png->fileName.value_or(QString())).hasMatch(),
                 qPrintable(png->fileName.value_or(QString())));
        QCOMPARE(png->contentType.value_or(QString()), u"image/png"_s);
        // Checks the signature of the bytes, so that WebP data under a PNG name and type would not
        // pass.
        QVERIFY(png->body.startsWith("\x89PNG"));
        const std::optional<test::MultipartPart> jpg = sent.at(1).part(u"files"_s);
        QVERIFY(jpg && jpg->fileName.value_or(QString()).endsWith(u"_3.jpg"_s));
        QCOMPARE(jpg->contentType.value_or(QString()), u"image/jpeg"_s);
        // A JPEG is passed on byte for byte; encoding it again would lose quality and fail here.
        QCOMPARE(jpg->body, jpeg);

        // Each picture request went out as a browser's, without our credentials.
        const QList<test::RecordedRequest> fetched = staticHost.requests();
        // The loop below would pass without checking anything if the list were empty.
        QVERIFY(!fetched.isEmpty());
        for (const test::RecordedRequest &r : fetched) {
            QVERIFY(r.header(u"user-agent"_s).startsWith(u"Mozilla/5.0 (Windows NT 10.0; Win64; x64)"_s));
            QCOMPARE(r.header(u"referer"_s), u"https://www.olzar.am/"_s);
            QCOMPARE(r.header(u"accept"_s), u"image/avif,image/webp,image/apng,image/*,*/*;q=0.8"_s);
            QVERIFY(!r.hasHeader(u"authorization"_s));
        }
        // The refused 900 bytes sent the third image on to the image host.
        QCOMPARE(imageHost.requestsTo(GET, u"/p/c.jpg"_s).size(), 1);
    }

    // An upload that yields no address is an empty value in a successful outcome, both for an
    // empty list and for a 413. The caller can therefore skip one image without ending the whole
    // transfer.
    void uploadWithoutAddressGivesNone()
    {
        server->onJson(POST, kUpload, test::envelope(Json::array()));
        const auto outcome = test::await(OlzarImport::uploadImage(QByteArray(2000, 'x'), u"jpg"_s, 0));
        QVERIFY(outcome.ok());
        QVERIFY(!outcome.value->has_value());
        server->onJson(POST, kUpload, test::failure("Too big"), 413);
        const auto refused = test::await(OlzarImport::uploadImage(QByteArray(2000, 'x'), u"jpg"_s, 0));
        QVERIFY(refused.ok());
        QVERIFY(!refused.value->has_value());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the class.
KELO_TEST_MAIN(TestProductsServices)
#include "test_products_services.moc"
