// The supplier module without a window: its readers and formatters (alias
// keys, lists of three shapes, numbers and dates in the module's locale,
// share-link messages), its requests at the API's root, and the price-list
// import's data: the suppliers and price lists it offers (a late list of an
// earlier supplier dropped), the preview upload's fields, what a preview
// reply yields (rows, errors, sheets, counts), the mapping suggestion and its
// checks, the commit's body, a fresh preview when the mapping or options
// changed, the job's queries and how the import ended, and the texts of its
// failures.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "supplier_fixtures.h"
#include "test_main.h"

#include "areas/suppliers/supplier_import_area.h"
#include "areas/suppliers/supplier_requests.h"
#include "i18n/i18n.h"
#include "models/supplier_import.h"
#include "models/suppliers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::suppliers;
using namespace supplier_import;

namespace {

// Expected texts are built from the catalogue rather than written out, so rewording the
// translation leaves these tests valid. What they pin is the key and the text placed in its e
// slot.
QString failed(const QString &text) { return i18n::trv(u"sup.imp_failed_x"_s, {{u"e"_s, text}}); }
// Preview failures have their own sentence, so comparing against this or against failed() also
// pins which action reported the trouble. A fresh upload that goes wrong inside a commit is
// expected under failed(), as aFreshPreviewWithoutBatchKeepsTheOld shows.
QString previewFailed(const QString &text) { return i18n::trv(u"sup.imp_preview_failed_x"_s, {{u"e"_s, text}}); }

// Flattens a mapping to "field=column" texts in the order entries() yields them, and the tests
// compare that order too. It follows the fields, not the reply: a suggestion that names unit_price
// first is still expected as supplier_sku, then unit_price.
QStringList entriesOf(const ImportMapping &mapping)
{
    QStringList out;
    for (const auto &[key, column] : mapping.entries())
        out << key + u'=' + column;
    return out;
}

// A part with a file name becomes "name@filename" and any other part "name=body", kept in upload
// order. A file's bytes are therefore not compared here, only that it was sent, under which name
// and in which position.
QStringList partsOf(const test::RecordedRequest &request)
{
    QStringList out;
    for (const test::MultipartPart &part : request.parts)
        out << (part.fileName ? QString(part.name + u'@' + *part.fileName) : QString(part.name + u'=' + QString::fromUtf8(part.body)));
    return out;
}

// The same minimal reply serves for a commit and for a job query, as both are read for a status.
// It has no stats, so tests that check counts build their replies themselves.
Json job(const char *status) { return test::envelope(Json::object({{"status", status}})); }

} // namespace

// Qt Test runs init() and cleanup() around each data row, so rows share no area and no picked
// file. The wizard tests climb one ladder of helpers: startWizard(), chooseDestination(), then
// previewWith() or inMapping(), and last a commit. Each helper relies on the state the one before
// it left.
class TestSuppliersArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<SupplierImportArea> area_;
    // init() makes a new one for each row. chooseDestination() gives the area only its path, so
    // the file has to exist until the last upload of the test, including the second preview that a
    // commit may send.
    std::unique_ptr<PickedCsv> csv_;
    // 20 ms between job queries and at most 12 queries, so a job that never finishes is given up
    // after about 240 ms. followingTheJob() relies on the 12; theQueriesAreTimed() passes a longer
    // gap of its own.
    static constexpr Timings kFast{std::chrono::milliseconds(20), 12};

    // A started wizard whose suppliers are in.
    void startWizard(const QStringList &permissions = {u"supplier_prices.publish"_s}, Timings timings = kFast)
    {
        QVERIFY(signIn(u"staff"_s, permissions));
        // The routes have to be in place before start(), because start() itself asks for the
        // suppliers.
        serveSuppliers(*server);
        area_ = std::make_unique<SupplierImportArea>(nullptr, timings);
        area_->start();
        QTRY_COMPARE(area_->suppliers().size(), 2);
    }

    // Supplier 3, its price list `choice` and the picked file.
    void chooseDestination(const QString &choice = u"11"_s)
    {
        // The order matters: the price lists are asked for per supplier, and the wait below lets
        // them arrive before one is chosen. The area can only take a currency from a chosen list
        // that it already holds.
        area_->chooseSupplier(u"3"_s);
        QTRY_COMPARE(area_->priceLists().size(), 2);
        area_->choosePriceList(choice);
        if (choice == kNewPriceList)
            area_->setNewPriceListName(u"  Autumn 2026 "_s);
        area_->setFile(csv_->path);
    }

    // A preview answered with `data`, which moves to the mapping.
    void previewWith(const Json &data)
    {
        server->onJson(POST, kPreview, test::envelope(data));
        // The result has two layers. ok() says whether the task itself ended normally, while the
        // value is an optional message for the user, and an empty optional means the preview
        // succeeded. Both are checked, so a refusal shows its own text when a test fails.
        const auto shown = test::await(area_->preview());
        QVERIFY2(shown.ok(), qPrintable(shown.failure()));
        QVERIFY2(!*shown.value, qPrintable(shown.value->value_or(QString())));
        QCOMPARE(area_->step(), 2);
    }

    // In step 2 with SKU, Product_Name and Price mapped; the reply echoes the mapping applied.
    void inMapping(const QString &choice = u"11"_s)
    {
        chooseDestination(choice);
        Json data = previewData({u"SKU"_s, u"Product_Name"_s, u"Price"_s}, 3, 0);
        // Without this echo the area would count the mapping as changed since the preview, and a
        // commit would first upload the file again. Tests that expect a single preview request
        // depend on it.
        data["mapping"] = test::j(R"({"supplier_sku": "SKU", "item_name": "Product_Name", "unit_price": "Price"})");
        previewWith(data);
    }

    // Reduces a commit to the text the user would see. An empty text means no complaint, which is
    // not the same as a finished import: a commit refused because another one runs gives it too,
    // and so does one whose job is still queued. Callers therefore also check the requests or the
    // step.
    QString commitFailure()
    {
        const auto done = test::await(area_->commit());
        return done.ok() ? done.value->value_or(QString()) : done.failure();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishLight(this);
        // Four hours east of UTC, so a late evening in UTC is the next day here.
        qputenv("TZ", "AMT-4");
        // The C library takes up the changed TZ here, before any date is formatted. POSIX counts
        // offsets westward, so "AMT-4" means UTC+4.
        tzset();
    }

    void init()
    {
        startClient();
        csv_ = std::make_unique<PickedCsv>();
    }

    // The area goes first because its job queries run through the client that endClient() takes
    // down. The language lives in a shared instance, so a row that switched to Russian or Spanish
    // would otherwise pass it on to the next test.
    void cleanup()
    {
        area_.reset();
        L10n::instance()->setLanguage(u"en"_s);
        endClient();
    }

    // ---- Readers and formatters --------------------------------------------------------------

    void listsOfThreeShapes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("list under data, other elements dropped")
            << QByteArray(R"({"data": [1, {"name": "a"}, "b", {"name": "c"}]})") << QStringList{u"a"_s, u"c"_s};
        QTest::newRow("items of a data object") << QByteArray(R"({"data": {"items": [{"name": "a"}]}})") << QStringList{u"a"_s};
        // Finding the key is not enough: "items" is a text here, so the reader has to go on to
        // "rows" instead of giving up with an empty list.
        QTest::newRow("rows when items is no list")
            << QByteArray(R"({"data": {"items": "x", "rows": [{"name": "r"}]}})") << QStringList{u"r"_s};
        QTest::newRow("a reply without data is its own data") << QByteArray(R"({"items": [{"name": "t"}]})") << QStringList{u"t"_s};
        // Whether "data" is present decides, not whether it holds anything. A missing key makes
        // the whole reply the data, as in the row above, but a null one is taken as it is, so the
        // "items" beside it are not read.
        QTest::newRow("a null data") << QByteArray(R"({"data": null, "items": [{"name": "t"}]})") << QStringList{};
        QTest::newRow("a number") << QByteArray(R"({"data": 5})") << QStringList{};
    }
    void listsOfThreeShapes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, names);
        QStringList read;
        // One name is added for each element the reader returns, so a 1 or a "b" left in the list
        // would make this longer than the expected names.
        for (const Json &row : supplier_common::supList(test::j(reply)))
            read << supplier_common::recordName(row);
        QCOMPARE(read, names);
    }

    void aliasKeys_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        // The search stops at the first key with a usable value. An id of 0 is one, so supplier_id
        // 7 is not reached, while a null display_name lets the search go on to "name".
        QTest::newRow("0 is a value, null is none")
            << QByteArray(R"({"id": 0, "supplier_id": 7, "display_name": null, "name": "Ani"})") << qint64(0) << u"Ani"_s;
        // Two keys are passed over, one null and one empty, before contact_id gives the text "42",
        // which is read as the number 42. No name key holds anything, so the name becomes the
        // dash.
        QTest::newRow("null and empty texts are passed over")
            << QByteArray(R"({"id": null, "supplier_id": "", "contact_id": "42", "supplier_name": ""})") << qint64(42) << u"—"_s;
        // The whole text has to be a number: "12a" gives 0, not 12.
        QTest::newRow("digits then a letter") << QByteArray(R"({"item_id": "12a", "legal_name": "Ltd"})") << qint64(0) << u"Ltd"_s;
        // Because false is neither null nor an empty text it ends the search at "id", and it reads
        // as 0. The 5 under version_id is not used as a fallback.
        QTest::newRow("false counts, its text is not empty") << QByteArray(R"({"id": false, "version_id": 5})") << qint64(0) << u"—"_s;
    }
    void aliasKeys()
    {
        QFETCH(QByteArray, record);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QCOMPARE(supplier_common::recordId(test::j(record)), id);
        QCOMPARE(supplier_common::recordName(test::j(record)), name);
    }

    void booleans_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("read");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("1.0") << QByteArray("1.0") << true;
        QTest::newRow("\"1\"") << QByteArray(R"("1")") << true;
        QTest::newRow("\"true\"") << QByteArray(R"("true")") << true;
        // This is narrower than truth in C++: among numbers only 1 counts, however it is written,
        // and among texts only "1" and lower-case "true" in these rows. A 2 or a "yes" is false.
        QTest::newRow("2") << QByteArray("2") << false;
        QTest::newRow("\"TRUE\"") << QByteArray(R"("TRUE")") << false;
        QTest::newRow("\"yes\"") << QByteArray(R"("yes")") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void booleans()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, read);
        QCOMPARE(supplier_common::supBool(test::j(value)), read);
    }

    void numbersInTheModuleLocale_data()
    {
        QTest::addColumn<QString>("lang");
        // Selects the formatter in the test body: "num" is supNum with its default digits, "num0"
        // the same with 0 digits, "money" is supMoney, and anything else falls through to
        // supMoney2.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a whole number") << u"en"_s << u"num"_s << QByteArray("12") << u"12"_s;
        // The fifth digit is rounded, not cut: .56789 becomes .5679.
        QTest::newRow("four fraction digits at most") << u"en"_s << u"num"_s << QByteArray("1234.56789") << u"1,234.5679"_s;
        QTest::newRow("max 0") << u"en"_s << u"num0"_s << QByteArray("1234") << u"1,234"_s;
        // Rounding to four digits leaves 0.0000, and trailing zeros are dropped, so only "0"
        // remains. The same dropping turns the text "2.50" into "2.5" in the next row.
        QTest::newRow("a tiny fraction") << u"en"_s << u"num"_s << QByteArray("0.00001") << u"0"_s;
        QTest::newRow("a numeric text") << u"en"_s << u"num"_s << QByteArray(R"("2.50")") << u"2.5"_s;
        // Texts are parsed with a decimal point whatever the language shown, so "1,5" is no number
        // and gives the dash rather than 1.5 or 15.
        QTest::newRow("a decimal comma") << u"en"_s << u"num"_s << QByteArray(R"("1,5")") << u"—"_s;
        QTest::newRow("a word") << u"en"_s << u"num"_s << QByteArray(R"("many")") << u"—"_s;
        QTest::newRow("an empty text") << u"en"_s << u"num"_s << QByteArray(R"("")") << u"—"_s;
        QTest::newRow("null money") << u"en"_s << u"money"_s << QByteArray("null") << u"—"_s;
        QTest::newRow("money") << u"en"_s << u"money"_s << QByteArray("1234.5") << u"1,234.5 USD"_s;
        // The two money formatters differ on null: supMoney gives a bare dash without the
        // currency, while supMoney2 treats it as zero and keeps both decimals and the currency.
        QTest::newRow("null money with two decimals") << u"en"_s << u"money2"_s << QByteArray("null") << u"0.00 USD"_s;
        // The thousands separator is a no-break space, written as an escape because it looks like
        // a plain space in the source. A plain space in the expected text would fail the
        // comparison.
        QTest::newRow("Russian grouping") << u"ru"_s << u"money2"_s << QByteArray("1234.5") << u"1\u00A0234,50 USD"_s;
        QTest::newRow("Spanish reads as Armenian") << u"es"_s << u"money2"_s << QByteArray("1234.5") << u"1\u00A0234,50 USD"_s;
        QTest::newRow("French reads as Armenian") << u"fr"_s << u"num"_s << QByteArray("0.5") << u"0,5"_s;
    }
    void numbersInTheModuleLocale()
    {
        QFETCH(QString, lang);
        QFETCH(QString, kind);
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        // The language has to be set before the formatter runs, since the formatters take no
        // language argument and follow the current one.
        L10n::instance()->setLanguage(lang);
        const Json v = test::j(value);
        const QString text = kind == u"num"    ? supplier_common::supNum(v)
                             : kind == u"num0" ? supplier_common::supNum(v, 0)
                             : kind == u"money" ? supplier_common::supMoney(v, u"USD"_s)
                                               : supplier_common::supMoney2(v, u"USD"_s);
        QCOMPARE(text, shown);
    }

    void datesInTheModuleLocale_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("shown");
        // 22:30 UTC is 02:30 the next day four hours east.
        QTest::newRow("Spanish uses the Armenian format, the local day")
            << u"es"_s << QByteArray(R"("2025-03-14T22:30:00Z")") << u"15 մրտ, 2025 թ."_s;
        QTest::newRow("English") << u"en"_s << QByteArray(R"("2025-03-14T22:30:00Z")") << u"Mar 15, 2025"_s;
        // Without a zone the time is taken as local, so the day stays March 14. Read as UTC it
        // would be 03:50 on March 15 here, which is what this row would catch.
        QTest::newRow("a date with a space and no zone is local")
            << u"en"_s << QByteArray(R"("2025-03-14 23:50:00")") << u"Mar 14, 2025"_s;
        // Text that is no date is shown unchanged, so the user still sees what the server sent.
        // Only an empty text or null gives the dash.
        QTest::newRow("no date") << u"en"_s << QByteArray(R"("next week")") << u"next week"_s;
        QTest::newRow("empty") << u"en"_s << QByteArray(R"("")") << u"—"_s;
        QTest::newRow("null") << u"en"_s << QByteArray("null") << u"—"_s;
    }
    void datesInTheModuleLocale()
    {
        QFETCH(QString, lang);
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        L10n::instance()->setLanguage(lang);
        QCOMPARE(supplier_common::supDate(test::j(value)), shown);
    }

    void shareErrors_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        // This error contains the words of two rules, "Only a submitted" and "not found". The rule
        // about submitted shares has to be tried first, so changing the order of the checks
        // changes the message.
        QTest::newRow("the first match decides")
            << u"Only a submitted share can be accepted: link not found"_s << i18n::tr("sup.share_err_not_submitted");
        QTest::newRow("accepted") << u"The share has already been accepted"_s << i18n::tr("sup.share_err_accepted");
        QTest::newRow("rotated") << u"This link can no longer be rotated"_s << i18n::tr("sup.err_state");
        QTest::newRow("not found") << u"Share link not found"_s << i18n::tr("sup.share_err_not_found");
        QTest::newRow("duplicate") << u"Another row holds the same unique value"_s << i18n::tr("sup.err_duplicate");
        // Matching is by exact case, and a text no rule matches comes back as it was rather than
        // as some general message.
        QTest::newRow("case counts") << u"Share link Not Found"_s << u"Share link Not Found"_s;
    }
    void shareErrors()
    {
        QFETCH(QString, error);
        QFETCH(QString, message);
        QCOMPARE(supplier_common::supShareError(error), message);
    }

    void fileSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        // A negative size is shown as zero instead of being printed with its sign.
        QTest::newRow("none") << qint64(-5) << u"0 B"_s;
        QTest::newRow("bytes") << qint64(1023) << u"1023 B"_s;
        // The units step by 1024, so 1536 / 1024 gives 1.5. Plain bytes have no decimal, and the
        // larger units have one even when it is zero.
        QTest::newRow("kilobytes") << qint64(1536) << u"1.5 KB"_s;
        QTest::newRow("a mebibyte") << qint64(1048576) << u"1.0 MB"_s;
        // 2 x 1024^4 bytes would be two terabytes, but GB is the last unit, so the number grows
        // instead: 2 x 1024 = 2048.0.
        QTest::newRow("beyond the units") << qint64(2) * 1024 * 1024 * 1024 * 1024 << u"2048.0 GB"_s;
    }
    void fileSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(formatBytes(bytes), shown);
    }

    // ---- Requests ------------------------------------------------------------------------------

    void requestsGoToTheApiRoot_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("get") << GET;
        QTest::newRow("post") << POST;
        QTest::newRow("put") << PUT;
        QTest::newRow("delete") << DELETE;
        QTest::newRow("patch") << PATCH;
    }
    void requestsGoToTheApiRoot()
    {
        QFETCH(QString, method);
        QVERIFY(signIn(u"staff"_s));
        const QString path = u"/company/suppliers/9"_s;
        server->onJson(method, u"/api"_s + path, test::j(R"({"success": true, "data": {"id": 9}})"));
        const Json body = Json::object({{"status", "active"}});
        // Only the chosen branch of the conditional is evaluated, so each row sends one request.
        // The path is passed without "/api", and the route above has it, which shows that the
        // helpers add the prefix themselves.
        QCoro::Task<Json> call = method == GET      ? supplier_common::supGet(path, {{u"tab"_s, u"all"_s}})
                                 : method == POST   ? supplier_common::supPost(path, body)
                                 : method == PUT    ? supplier_common::supPut(path, body)
                                 : method == DELETE ? supplier_common::supDelete(path)
                                                    : supplier_common::supPatch(path, body);
        const auto reply = test::await(std::move(call));
        QVERIFY2(reply.ok(), qPrintable(reply.failure()));
        // The whole envelope comes back.
        QCOMPARE(supplier_common::recordId(supplier_common::supData(*reply.value)), 9);
        QCOMPARE(requests(method, u"/api/company/suppliers/9"_s).size(), 1);
        const test::RecordedRequest sent = requests(method, u"/api/company/suppliers/9"_s).first();
        for (const test::RecordedRequest &any : server->requests())
            QVERIFY2(!any.path.startsWith(u"/api/v1/company/suppliers"), qPrintable(any.path));
        // Only GET is given a query and only POST, PUT and PATCH a body. DELETE has neither, so
        // there is nothing further to compare for it.
        if (method == GET)
            QCOMPARE(test::queryItemsOf(sent), QStringList{u"tab=all"_s});
        else if (method != DELETE)
            QCOMPARE(test::dumped(*sent.json), test::dumped(body));
    }

    void catalogImagesStopAtTheFirstFailure()
    {
        QVERIFY(signIn(u"staff"_s));
        QTemporaryDir dir;
        QStringList paths;
        for (const char *name : {"front.jpg", "back.jpg", "side.jpg"}) {
            paths << dir.filePath(QString::fromLatin1(name));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("jpeg bytes");
        }
        const QString target = u"/api/company/suppliers/4/catalog-items/17/images"_s;
        // The two replies are scripted for one route and used in order: the first image succeeds
        // and the second gets the 413.
        server->onJson(POST, target, test::envelope(Json::object()));
        server->on(POST, target, test::ScriptedReply::json(test::failure("Image too large"), 413));
        const auto sent = test::await(supplier_common::supUploadCatalogImages(4, 17, paths));
        QVERIFY(sent.apiError);
        QCOMPARE(sent.apiError->error, u"Image too large"_s);
        const QList<test::RecordedRequest> uploads = requests(POST, target);
        // Each file travels in a request of its own, so two requests for three files mean that
        // side.jpg was not sent after back.jpg failed.
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(partsOf(uploads.at(0)), QStringList{u"images@front.jpg"_s});
        QCOMPARE(partsOf(uploads.at(1)), QStringList{u"images@back.jpg"_s});
        // An upload started late would not be in the first count. Waiting until the client is idle
        // and counting again rules that out.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, target).size(), 2);
    }

    // ---- The mapping ---------------------------------------------------------------------------

    void mappingSuggestion_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("suggested");
        QTest::addColumn<QStringList>("mapping");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("ignored");
        const QString price = i18n::tr("sup.imp_map_price_required");
        QTest::newRow("headers only") << QByteArray(R"(["SKU", "Product_Name", "Price"])") << QByteArray("{}")
                                      << QStringList{u"supplier_sku=SKU"_s, u"item_name=Product_Name"_s, u"unit_price=Price"_s}
                                      << QStringList{} << QStringList{};
        // Both headers could serve as an item name. The closer one takes it, which leaves
        // Description for its own field and avoids the clash of the next row.
        QTest::newRow("name before description") << QByteArray(R"(["Name", "Description"])") << QByteArray("{}")
                                                 << QStringList{u"item_name=Name"_s, u"description=Description"_s}
                                                 << QStringList{price} << QStringList{};
        // With no better column for the name, Description fills both fields. That is suggested all
        // the same, and the check then reports the column as used twice, so the user decides.
        QTest::newRow("one column for two fields")
            << QByteArray(R"(["Description"])") << QByteArray("{}")
            << QStringList{u"item_name=Description"_s, u"description=Description"_s}
            << QStringList{price, i18n::trv(u"sup.imp_column_twice_x"_s, {{u"col"_s, u"Description"_s}})} << QStringList{};
        // The suggestion mixes both directions: "unit_price" is a field that points to a column,
        // "Art." a column that points to a field. Each pair is recognised by which side is a known
        // field. Notes belongs to no field and is listed as ignored.
        QTest::newRow("the server's field to column, and column to field")
            << QByteArray(R"(["Art.", "Cost EUR", "Notes"])") << QByteArray(R"({"unit_price": "Cost EUR", "Art.": "supplier_sku"})")
            << QStringList{u"supplier_sku=Art."_s, u"unit_price=Cost EUR"_s} << QStringList{} << QStringList{u"Notes"_s};
        // The server names "Preis", which is not among the headers, so unit_price stays unmapped.
        // The matching header "Price" is not tried in its place: it ends up among the ignored
        // columns, and the missing price is reported.
        QTest::newRow("a suggestion of a missing column wins over a synonym")
            << QByteArray(R"(["SKU", "Price"])") << QByteArray(R"({"unit_price": "Preis"})")
            << QStringList{u"supplier_sku=SKU"_s} << QStringList{price} << QStringList{u"Price"_s};
        // Case, outer spaces and punctuation are disregarded for matching only. The mapping keeps
        // the header exactly as the file has it, spaces and full stop included. The number 2024
        // becomes the text "2024" on both sides and so matches itself.
        QTest::newRow("headers normalised, numbers as text")
            << QByteArray(R"([" Vendor-SKU. ", "UNIT_price", 2024])") << QByteArray(R"({"item_name": 2024})")
            << QStringList{u"supplier_sku= Vendor-SKU. "_s, u"item_name=2024"_s, u"unit_price=UNIT_price"_s} << QStringList{}
            << QStringList{};
        // The repeated header yields one entry, and neither copy counts as ignored, since columns
        // are compared by their text. The price problem comes before the identity problem.
        QTest::newRow("neither identity nor price")
            << QByteArray(R"(["Brand", "Brand"])") << QByteArray("{}") << QStringList{u"brand=Brand"_s}
            << QStringList{price, i18n::tr("sup.imp_map_identity_required")} << QStringList{};
    }
    void mappingSuggestion()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, suggested);
        QFETCH(QStringList, mapping);
        QFETCH(QStringList, problems);
        QFETCH(QStringList, ignored);
        Json data = Json::object();
        data["batch_id"] = "B";
        data["headers"] = test::j(headers);
        data["suggested_mapping"] = test::j(suggested);
        const std::optional<ImportPreview> preview = ImportPreview::fromReply(test::envelope(data));
        QVERIFY(preview);
        const ImportMapping built = buildMapping(*preview);
        QCOMPARE(entriesOf(built), mapping);
        QCOMPARE(validateMapping(built), problems);
        QCOMPARE(ignoredColumns(preview->headers, built), ignored);
    }

    void threeFieldsOnOneColumnAreOneProblem()
    {
        ImportMapping mapping;
        // supplier_sku, unit_price and brand all get "Code" and only category gets "Group". The
        // expected list has one entry, so a column is reported once, not once per field or pair.
        for (const char *key : {"supplier_sku", "unit_price", "brand", "category"})
            mapping.set(QString::fromLatin1(key), key == std::string_view("category") ? u"Group"_s : u"Code"_s);
        QCOMPARE(validateMapping(mapping), QStringList{i18n::trv(u"sup.imp_column_twice_x"_s, {{u"col"_s, u"Code"_s}})});
        // Leaving the price out puts its message first.
        mapping.set(u"unit_price"_s, QString());
        // Setting an empty column removes the field. Only the first entry is compared, because
        // supplier_sku and brand still share "Code".
        QCOMPARE(validateMapping(mapping).first(), i18n::tr("sup.imp_map_price_required"));
    }

    // ---- What a preview reply yields ---------------------------------------------------------------

    void previewCounts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("stats");
        QTest::addColumn<int>("errors");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("shownRows");
        QTest::addColumn<int>("shownErrors");
        // The display is capped at 20 rows and 10 errors: of 50 sample rows 20 are shown, and of
        // 12 errors 10. The counts themselves stay uncapped, and the total of 1200 comes from the
        // stats, as the sample is only part of the file.
        QTest::newRow("stats give the total") << 50 << QByteArray(R"({"total_rows": 1200})") << 12 << qint64(1200) << 20 << 10;
        // An empty total_rows is passed over like a missing one, and the text "77" under "rows" is
        // read as a number. The total may therefore differ from the 5 sample rows.
        QTest::newRow("rows when total_rows is empty") << 5 << QByteArray(R"({"total_rows": "", "rows": "77"})") << 0 << qint64(77) << 5 << 0;
        QTest::newRow("no stats: the sample") << 7 << QByteArray("null") << 3 << qint64(7) << 7 << 3;
    }
    void previewCounts()
    {
        QFETCH(int, rows);
        QFETCH(QByteArray, stats);
        QFETCH(int, errors);
        QFETCH(qint64, total);
        QFETCH(int, shownRows);
        QFETCH(int, shownErrors);
        Json data = previewData({u"SKU"_s, u"Price"_s}, rows, errors);
        data["stats"] = test::j(stats);
        const std::optional<ImportPreview> preview = ImportPreview::fromReply(test::envelope(data));
        QVERIFY(preview);
        QCOMPARE(preview->sampleRows, rows);
        QCOMPARE(preview->totalRows(), total);
        QCOMPARE(preview->shownRows.size(), shownRows);
        QCOMPARE(preview->errorCount, errors);
        QCOMPARE(preview->shownErrors.size(), shownErrors);
        QCOMPARE(preview->currencyMismatch, errors > 0);
    }

    void cellsAndErrorLines()
    {
        // There are three headers, so every shown row has three cells: "A-2" loses its fourth
        // cell, and shorter rows are filled with dashes. A price of 0 is a value and shows as "0".
        // Where "raw" is present, the "SKU" beside it is not read.
        const Json data = test::j(R"({"batch_id": 9, "headers": ["SKU", "Price", "Note"],
            "sample_rows": [["A-1", 0], ["A-2", "", null, "extra"], {"raw": ["R-1", 5, "x"], "SKU": "ignored"},
                            {"SKU": "O-1", "Price": 2.5}, 7],
            "errors": [{"message": "Price missing", "row_number": 7}, {"error_message": "Bad row"},
                       {"error_code": "CURRENCY_MISMATCH", "row_number": 3}, "Sheet is protected",
                       {"error_code": "currency_mismatch", "message": "lower case"},
                       {"error_code": "INVALID_PRICE", "error_message": "The price is not a number", "row_number": 4}]})");
        const std::optional<ImportPreview> preview = ImportPreview::fromReply(test::envelope(data));
        QVERIFY(preview);
        QCOMPARE(preview->batchId, u"9"_s);
        const QList<QStringList> expected = {
            {u"A-1"_s, u"0"_s, u"—"_s},      // shorter than the headers
            {u"A-2"_s, u"—"_s, u"—"_s},      // empty and null cells
            {u"R-1"_s, u"5"_s, u"x"_s},      // "raw" stands for the row
            {u"O-1"_s, u"2.5"_s, u"—"_s},    // by header text
            {u"—"_s, u"—"_s, u"—"_s},        // neither list nor object
        };
        QCOMPARE(preview->shownRows, expected);
        QStringList lines;
        for (const RowError &error : preview->shownErrors)
            lines << error.text();
        // A code the client knows reads as its catalogue text, in place of the server's English words.
        const auto rowLine = [](const QString &row, const QString &message) {
            return i18n::trv(u"sup.imp_row_error_x"_s, {{u"row"_s, row}, {u"msg"_s, message}});
        };
        // The row prefix appears only when the error has a row number. "currency_mismatch" in
        // lower case is no known code, so its own message is used, while INVALID_PRICE replaces
        // the text the server sent with it.
        QCOMPARE(lines, (QStringList{rowLine(u"7"_s, u"Price missing"_s), u"Bad row"_s,
                                     rowLine(u"3"_s, i18n::tr("sup.imp_err_currency_mismatch")), u"Sheet is protected"_s,
                                     u"lower case"_s, rowLine(u"4"_s, i18n::tr("sup.imp_err_invalid_price"))}));
        QVERIFY(preview->currencyMismatch);
    }

    void sheetsOfAPreview_data()
    {
        QTest::addColumn<QByteArray>("sheets");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("chosen");   // after a choice of "Old"
        // The empty name is dropped first, which leaves one sheet, so there is nothing to choose
        // and it replaces "Old".
        QTest::newRow("one name left chooses itself") << QByteArray(R"({"sheet_names": ["Prices", ""]})")
                                                      << QStringList{u"Prices"_s} << u"Prices"_s;
        // Two sheets remain and the reply does not say which one was read, so the earlier choice
        // is kept, even though "Old" is not among the names.
        QTest::newRow("objects, the choice stays")
            << QByteArray(R"({"sheets": [{"name": "A"}, {"sheet_name": "B"}, {"name": ""}]})") << QStringList{u"A"_s, u"B"_s}
            << u"Old"_s;
        QTest::newRow("the sheet the server read")
            << QByteArray(R"({"sheet_names": ["A", "B"], "sheet_name": "B"})") << QStringList{u"A"_s, u"B"_s} << u"B"_s;
        QTest::newRow("no sheets") << QByteArray("{}") << QStringList{} << u"Old"_s;
    }
    void sheetsOfAPreview()
    {
        QFETCH(QByteArray, sheets);
        QFETCH(QStringList, names);
        QFETCH(QString, chosen);
        startWizard();
        chooseDestination();
        area_->setSheetName(u"Old"_s);
        Json data = previewData({u"SKU"_s}, 1, 0);
        const Json extra = test::j(sheets);
        // The row's keys are laid over a complete preview reply, so each row states only what it
        // says about sheets.
        for (const auto &[key, value] : extra.items())
            data[key] = value;
        previewWith(data);
        QCOMPARE(area_->sheetNames(), names);
        QCOMPARE(area_->sheetName().value_or(QString()), chosen);
    }

    // ---- The wizard's destination ------------------------------------------------------------------

    void startAsksForTheActiveSuppliers()
    {
        startWizard();
        QCOMPARE(test::queryItemsOf(requests(GET, kSuppliers).first()),
                 (QStringList{u"status=active"_s, u"page=1"_s, u"limit=1000"_s}));
        QCOMPARE(area_->suppliers().at(1).name, u"Caucasus Electric CJSC"_s);
        // Choosing no supplier asks for nothing.
        area_->chooseSupplier(QString());
        QVERIFY(taken->waitForIdle());
        // The slash keeps the request for the supplier list itself out of this check. Only paths
        // below it, such as the price lists of one supplier, would fail.
        for (const test::RecordedRequest &any : server->requests())
            QVERIFY2(!any.path.startsWith(kSuppliers + u'/'), qPrintable(any.path));
        QVERIFY(area_->priceLists().isEmpty());
    }

    void currencyFollowsTheDestination_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("sent");
        QTest::newRow("the supplier's own currency, case kept") << u"8"_s << kNewPriceList << false << u"usd"_s;
        QTest::newRow("a list's currency, upper case") << u"3"_s << u"11"_s << true << u"EUR"_s;
        QTest::newRow("a list without one") << u"3"_s << u"12"_s << false << u"GEL"_s;
        QTest::newRow("a list the supplier does not have") << u"3"_s << u"99"_s << false << u"GEL"_s;
    }
    void currencyFollowsTheDestination()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, choice);
        QFETCH(bool, locked);
        QFETCH(QString, sent);
        startWizard();
        area_->chooseSupplier(supplier);
        // The lists have to be in before one is chosen, since the choice takes its currency from
        // the list it finds.
        QTRY_VERIFY(!area_->priceLists().isEmpty());
        // What step 1 showed before is overruled by a list with a currency.
        if (supplier == u"3")
            area_->setCurrency(u"GEL"_s);
        area_->choosePriceList(choice);
        // List 11 replaces GEL with its EUR and locks the field. List 12 has no currency and 99 is
        // unknown, so both leave GEL in place and open to editing. The row for supplier 8 sets
        // nothing by hand, so the supplier's own "usd" remains.
        QCOMPARE(area_->currencyLocked(), locked);
        QCOMPARE(area_->effectiveCurrency(), sent);
    }

    void listsOfAnEarlierSupplierAreDropped_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("thenFails");
        QTest::addColumn<int>("lists");
        QTest::addColumn<QString>("currency");
        QTest::newRow("another supplier") << u"8"_s << false << 1 << u"usd"_s;
        // The currency entered by hand survives when no lists arrive. Compare the row above, where
        // the lists do arrive and supplier 8's own currency takes over.
        QTest::newRow("another supplier whose lists fail") << u"8"_s << true << 0 << u"GEL"_s;
        QTest::newRow("no supplier") << QString() << false << 0 << u"GEL"_s;
    }
    void listsOfAnEarlierSupplierAreDropped()
    {
        QFETCH(QString, then);
        QFETCH(bool, thenFails);
        QFETCH(int, lists);
        QFETCH(QString, currency);
        startWizard();
        // The usual routes go away so that supplier 3's lists have only the held reply below,
        // which lets the test decide when they arrive.
        server->clearRoutes();
        server->on(GET, priceListsOf(3), test::ScriptedReply::json(test::envelope(test::j(kPriceListRows))).held());
        if (thenFails)
            server->onJson(GET, priceListsOf(8), test::failure("Lists unavailable"), 503);
        else
            server->onJson(GET, priceListsOf(8), test::envelope(test::j(R"([{"id": 81, "name": "Cables", "currency": "USD"}])")));
        area_->setCurrency(u"GEL"_s);
        area_->chooseSupplier(u"3"_s);
        // The first request has to be at the server before the supplier changes. Otherwise there
        // would be no late reply to drop, and the test would prove nothing.
        QVERIFY(server->waitForHeld(1));
        area_->chooseSupplier(then);
        // What the area shows at every change from here on.
        QStringList seen;
        // Every change is recorded, not just the final state. Lists of the wrong supplier that
        // showed briefly and were then replaced would pass the checks at the end.
        connect(area_.get(), &SupplierImportArea::changed, this, [this, &seen] {
            QStringList names;
            for (const SupplierPriceList &list : area_->priceLists())
                names << list.name;
            seen << names.join(u'+') + u'/' + area_->currency();
        });
        server->releaseAll();
        QVERIFY(taken->waitFor(GET, priceListsOf(3), 1));
        QVERIFY(taken->waitForIdle());
        // Either sign would mean that supplier 3's reply got through: one of its list names, or
        // AMD, the currency a new list of that supplier is given in commitBodies.
        for (const QString &shown : std::as_const(seen))
            QVERIFY2(!shown.contains(u"Retail") && !shown.endsWith(u"/AMD"), qPrintable(seen.join(u", ")));
        QCOMPARE(area_->priceLists().size(), lists);
        if (lists)
            QCOMPARE(area_->priceLists().first().name, u"Cables"_s);
        QCOMPARE(area_->currency(), currency);
    }

    void destinationProblemsSendNothing_data()
    {
        // The steps add up: 2 means a supplier and a list but no name or file. Everything after
        // the first gap is missing as well, so each row also pins the order in which problems are
        // reported.
        QTest::addColumn<int>("filled");   // how many of supplier, list, name, file
        QTest::addColumn<QString>("problem");
        QTest::newRow("no supplier") << 0 << i18n::tr("sup.imp_supplier_required");
        QTest::newRow("no price list") << 1 << i18n::tr("sup.imp_price_list_required");
        QTest::newRow("a new list without a name") << 2 << i18n::tr("sup.imp_new_price_list_required");
        QTest::newRow("no file") << 3 << i18n::tr("sup.imp_file_required");
    }
    void destinationProblemsSendNothing()
    {
        QFETCH(int, filled);
        QFETCH(QString, problem);
        startWizard();
        if (filled >= 1) {
            area_->chooseSupplier(u"3"_s);
            QTRY_VERIFY(!area_->priceLists().isEmpty());
        }
        if (filled >= 2)
            area_->choosePriceList(kNewPriceList);
        if (filled >= 3)
            area_->setNewPriceListName(u"Autumn"_s);
        const auto shown = test::await(area_->preview());
        QCOMPARE(shown.value->value_or(QString()), problem);
        // These problems come back as the message of a normal result. They are found before
        // anything is uploaded, and the wizard stays in step 1.
        QCOMPARE(requests(POST, kPreview).size(), 0);
        QCOMPARE(area_->step(), 1);
    }

    // ---- The preview upload -----------------------------------------------------------------------

    void previewFieldsInOrder_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("again");   // a second preview, with the sheet and the mapping of the first
        QTest::addColumn<QStringList>("parts");
        // A field without a value is left out instead of being sent empty, so there is no
        // sheet_name or mapping part yet. A new list sends price_list_name and an existing one
        // price_list_id, not both. The currency is the supplier's own, and the name has lost its
        // outer spaces.
        QTest::newRow("a new list, nothing mapped yet")
            << kNewPriceList << false
            << QStringList{u"supplier_id=3"_s, u"header_row=-2"_s, u"currency=AMD"_s, u"duplicate_policy=update"_s,
                           u"import_mode=merge"_s, u"price_list_name=Autumn 2026"_s, u"file@prices.csv"_s};
        QTest::newRow("an existing list, a sheet and a mapping")
            << u"11"_s << true
            << QStringList{u"supplier_id=3"_s, u"header_row=-2"_s, u"currency=EUR"_s, u"duplicate_policy=skip"_s,
                           u"import_mode=replace"_s, u"price_list_id=11"_s, u"sheet_name=Prices"_s,
                           uR"(mapping={"supplier_sku":"SKU","item_name":"Product_Name","unit_price":"Price"})"_s,
                           u"file@prices.csv"_s};
    }
    void previewFieldsInOrder()
    {
        QFETCH(QString, choice);
        QFETCH(bool, again);
        QFETCH(QStringList, parts);
        startWizard();
        chooseDestination(choice);
        // Outer spaces are removed and a negative number is passed on as it is, so the part reads
        // "header_row=-2".
        area_->setHeaderRowText(u" -2 "_s);
        Json data = previewData({u"SKU"_s, u"Product_Name"_s, u"Price"_s}, 2, 0);
        data["sheet_names"] = test::j(R"(["Prices"])");
        previewWith(data);
        // The first reply has a single sheet and recognisable headers, so the area now holds a
        // sheet and a mapping. The second upload has to include both, along with the two options
        // changed in between.
        if (again) {
            area_->back();
            area_->setDuplicatePolicy(u"skip"_s);
            area_->setImportMode(u"replace"_s);
            previewWith(data);
        }
        QCOMPARE(partsOf(requests(POST, kPreview).last()), parts);
    }

    void headerRowThatIsNoNumberIsOne()
    {
        startWizard();
        // A valid 3 goes in first so that the result tells two behaviours apart: an unreadable
        // text resets the row to 1 and does not keep the last good number.
        area_->setHeaderRowText(u"3"_s);
        area_->setHeaderRowText(u"third"_s);
        QCOMPARE(area_->headerRow(), 1);
    }

    void previewFailures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        // Status 200 and success are not enough. Without a batch id nothing could be committed
        // later, so the preview counts as failed.
        QTest::newRow("no batch anywhere") << QByteArray(R"({"success": true, "data": {"headers": ["A"]}})") << 200
                                           << previewFailed(i18n::tr("sup.imp_missing_batch"));
        QTest::newRow("data that is no object") << QByteArray(R"({"success": true, "data": [1]})") << 200
                                                << previewFailed(u"Unexpected server response"_s);
        // For a known code the catalogue text is shown and the server's "x" is not. Without a
        // code, as in the next row, the server's own text is used.
        QTest::newRow("a known code") << QByteArray(R"({"success": false, "error": "x", "code": "NO_VALID_ROWS"})") << 422
                                      << previewFailed(i18n::tr("sup.imp_err_no_valid_rows"));
        QTest::newRow("the server's text") << QByteArray(R"({"success": false, "error": "Unreadable file"})") << 400
                                           << previewFailed(u"Unreadable file"_s);
    }
    void previewFailures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, shown);
        startWizard();
        chooseDestination();
        server->onJson(POST, kPreview, test::j(reply), status);
        const auto done = test::await(area_->preview());
        QCOMPARE(done.value->value_or(QString()), shown);
        // After a failure the area is as it was before the attempt: still in step 1, not busy and
        // without a batch, so the user can simply try again.
        QCOMPARE(area_->step(), 1);
        QVERIFY(!area_->isBusy());
        QVERIFY(!area_->batchId());
    }

    void aBatchAtTheTopLevelIsTaken()
    {
        startWizard();
        chooseDestination();
        // The data object has no batch_id here, and the one beside it in the envelope is used
        // instead of failing the preview.
        server->onJson(POST, kPreview, test::j(R"({"success": true, "batch_id": "TOP-7", "data": {"headers": ["SKU"]}})"));
        const auto done = test::await(area_->preview());
        QVERIFY(!*done.value);
        QCOMPARE(area_->batchId().value_or(QString()), u"TOP-7"_s);
    }

    // ---- The commit --------------------------------------------------------------------------------

    void commitBodies_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QByteArray>("body");
        // The options are sent twice, under "options" and again at the top level, and both copies
        // have to agree. Of price_list_id and price_list_name one is always null in these rows.
        // publish is false because the user lacks the permission. The bodies are compared as text,
        // so the order of the keys counts too.
        QTest::newRow("a new list, without the right to publish")
            << kNewPriceList << QStringList{}
            << QByteArray(R"({"mapping":{"supplier_sku":"SKU","item_name":"Product_Name","unit_price":"Price"},)"
                          R"("options":{"duplicate_policy":"update","import_mode":"merge","currency":"AMD","publish":false,"sheet_name":null,"header_row":1},)"
                          R"("supplier_id":3,"price_list_id":null,"price_list_name":"Autumn 2026",)"
                          R"("duplicate_policy":"update","import_mode":"merge","currency":"AMD","publish":false,"sheet_name":null,"header_row":1})");
        // The chosen "11" goes out as a number, and the currency is the list's EUR instead of the
        // supplier's AMD.
        QTest::newRow("an existing list")
            << u"11"_s << QStringList{u"supplier_prices.publish"_s}
            << QByteArray(R"({"mapping":{"supplier_sku":"SKU","item_name":"Product_Name","unit_price":"Price"},)"
                          R"("options":{"duplicate_policy":"update","import_mode":"merge","currency":"EUR","publish":true,"sheet_name":null,"header_row":1},)"
                          R"("supplier_id":3,"price_list_id":11,"price_list_name":null,)"
                          R"("duplicate_policy":"update","import_mode":"merge","currency":"EUR","publish":true,"sheet_name":null,"header_row":1})");
    }
    void commitBodies()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, permissions);
        QFETCH(QByteArray, body);
        startWizard(permissions);
        inMapping(choice);
        server->onJson(POST, commitOf(u"B-1"_s), job("completed"));
        QCOMPARE(commitFailure(), QString());
        // Nothing changed since the preview, so the commit used its batch and did not upload the
        // file a second time.
        QCOMPARE(requests(POST, kPreview).size(), 1);
        QCOMPARE(test::dumped(lastBody(POST, commitOf(u"B-1"_s))), QString::fromUtf8(body));
        QCOMPARE(area_->step(), 3);
    }

    void aChangeSincePreviewUploadsAgain()
    {
        startWizard();
        inMapping();
        QVERIFY(!area_->mappingChanged());
        // The options are compared with those the preview was made with. Going to "skip" and back
        // to "update" therefore counts as no change and costs no upload.
        area_->setDuplicatePolicy(u"skip"_s);
        QVERIFY(area_->mappingChanged());
        area_->setDuplicatePolicy(u"update"_s);
        QVERIFY(!area_->mappingChanged());

        area_->setDuplicatePolicy(u"skip"_s);
        server->onJson(POST, kPreview, test::envelope(previewData({u"SKU"_s, u"Product_Name"_s, u"Price"_s}, 3, 0, {}, u"B/2 x"_s)));
        server->onJson(POST, commitOf(u"B/2 x"_s), job("completed"));
        QCOMPARE(commitFailure(), QString());
        // One upload came from inMapping() and one from the commit itself, which has to use the
        // batch of the second.
        QCOMPARE(requests(POST, kPreview).size(), 2);
        // The batch id is one segment of the path.
        QCOMPARE(requests(POST, commitOf(u"B/2 x"_s)).first().rawPath, u"/api/company/suppliers/imports/B%2F2%20x/commit"_s);
        QCOMPARE(requests(POST, commitOf(u"B-1"_s)).size(), 0);
        // That reply names no mapping: every mapping now counts as changed.
        QVERIFY(area_->mappingChanged());
    }

    void theFreshPreviewIsTheOneShown()
    {
        startWizard();
        inMapping();
        area_->setImportMode(u"replace"_s);
        // The suggestion deliberately contradicts the user's mapping by putting the price on SKU,
        // so applying it would show in the entries below. The echoed mapping keeps the area from
        // counting the mapping as changed again.
        Json fresh = previewData({u"SKU"_s, u"Product_Name"_s, u"Price"_s}, 5, 2, test::j(R"({"unit_price": "SKU"})"), u"B-2"_s);
        fresh["stats"] = test::j(R"({"total_rows": 40})");
        fresh["mapping"] = area_->mapping().toJson();
        server->onJson(POST, kPreview, test::envelope(fresh));
        // The commit has to fail here: success would move on to step 3, and the test needs to stay
        // at the mapping to see which preview is shown.
        server->onJson(POST, commitOf(u"B-2"_s), test::failure("Price list is locked"), 409);
        QCOMPARE(commitFailure(), failed(u"Price list is locked"_s));
        QCOMPARE(area_->step(), 2);
        QCOMPARE(area_->previewData().sampleRows, 5);
        QCOMPARE(area_->previewData().errorCount, 2);
        QCOMPARE(area_->previewData().totalRows(), 40);
        // The user's mapping stays; the new suggestion is not applied.
        QCOMPARE(entriesOf(area_->mapping()),
                 (QStringList{u"supplier_sku=SKU"_s, u"item_name=Product_Name"_s, u"unit_price=Price"_s}));
        // The next try commits the batch in hand without a third upload.
        server->onJson(POST, commitOf(u"B-2"_s), job("completed"));
        QCOMPARE(commitFailure(), QString());
        // The first upload was made by inMapping() and the second by the failed commit. The retry
        // found its options and mapping unchanged and added none.
        QCOMPARE(requests(POST, kPreview).size(), 2);
        QCOMPARE(area_->step(), 3);
    }

    void commitFailures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("currency") << QByteArray(R"({"success": false, "error": "x", "code": "CURRENCY_MISMATCH"})")
                                  << failed(i18n::tr("sup.imp_err_currency_mismatch"));
        QTest::newRow("no valid rows") << QByteArray(R"({"success": false, "error": "x", "code": "NO_VALID_ROWS"})")
                                       << failed(i18n::tr("sup.imp_err_no_valid_rows"));
        QTest::newRow("no imported rows") << QByteArray(R"({"success": false, "error": "x", "code": "NO_IMPORTED_ROWS"})")
                                          << failed(i18n::tr("sup.imp_err_no_imported_rows"));
        QTest::newRow("batch used") << QByteArray(R"({"success": false, "error": "x", "code": "BATCH_ALREADY_USED"})")
                                    << failed(i18n::tr("sup.imp_err_batch_used"));
        QTest::newRow("list gone") << QByteArray(R"({"success": false, "error": "x", "code": "PRICE_LIST_NOT_FOUND"})")
                                   << failed(i18n::tr("sup.imp_err_price_list_gone"));
        QTest::newRow("codes are exact") << QByteArray(R"({"success": false, "error": "Used", "code": "batch_already_used"})")
                                         << failed(u"Used"_s);
        QTest::newRow("a job that is no object") << QByteArray(R"({"success": true, "data": "queued"})")
                                                 << failed(u"Unexpected server response"_s);
    }
    void commitFailures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        startWizard();
        inMapping();
        // The status follows from the body: replies with "success": false get 422, and the
        // malformed success gets 200, so that case is found by reading the data and not by the
        // status.
        server->onJson(POST, commitOf(u"B-1"_s), test::j(reply), reply.contains("false") ? 422 : 200);
        QCOMPARE(commitFailure(), shown);
        QCOMPARE(area_->step(), 2);
        QVERIFY(!area_->isBusy());
        // The batch is kept after each of these failures, so the user stays at the mapping with
        // the same preview and can commit again.
        QCOMPARE(area_->batchId().value_or(QString()), u"B-1"_s);
    }

    void aMappingWithProblemsSendsNothing()
    {
        startWizard();
        inMapping();
        // This change alone would call for a fresh preview. The mapping is checked first, though,
        // so neither an upload nor a commit goes out.
        area_->mapColumn(u"unit_price"_s, QString());
        QCOMPARE(commitFailure(), i18n::tr("sup.imp_map_price_required"));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, commitOf(u"B-1"_s)).size(), 0);
        QCOMPARE(requests(POST, kPreview).size(), 1);
    }

    void aFreshPreviewWithoutBatchKeepsTheOld()
    {
        startWizard();
        inMapping();
        area_->setImportMode(u"replace"_s);
        server->onJson(POST, kPreview, test::envelope(test::j(R"({"headers": ["SKU"]})")));
        // The changed mode forces an upload whose reply has no batch id. The commit stops there
        // with its own message and does not fall back to B-1, whose preview was made with other
        // options. B-1 and its three rows stay on display.
        QCOMPARE(commitFailure(), failed(i18n::tr("sup.imp_no_batch")));
        QCOMPARE(area_->batchId().value_or(QString()), u"B-1"_s);
        QCOMPARE(area_->previewData().sampleRows, 3);
        QCOMPARE(requests(POST, commitOf(u"B-1"_s)).size(), 0);
    }

    void aSecondCommitWhileOneRunsSendsNothing()
    {
        startWizard();
        inMapping();
        server->on(POST, commitOf(u"B-1"_s), test::ScriptedReply::json(job("completed")).held());
        // The area is passed as an argument and not captured. A coroutine copies its parameters
        // into its frame, but captures stay in the lambda object, which is gone at the end of this
        // statement while the commit is still waiting.
        const std::shared_ptr<const bool> first = test::launch([](SupplierImportArea *a) -> QCoro::Task<> {
            co_await a->commit();
        }(area_.get()));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(area_->isBusy());
        // The first commit is still held, so an answer here shows that the second returned at
        // once, without a message and without waiting for the first.
        QCOMPARE(commitFailure(), QString());
        server->releaseAll();
        QTRY_VERIFY(*first);
        QCOMPARE(requests(POST, commitOf(u"B-1"_s)).size(), 1);
        QCOMPARE(area_->step(), 3);
    }

    // ---- The import job ----------------------------------------------------------------------------

    void followingTheJob_data()
    {
        QTest::addColumn<QString>("commitStatus");
        QTest::addColumn<QStringList>("queries");   // one reply per query: a status, "fail", or "bare" (no status)
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<qint64>("created");
        // The created count tells which reply the result came from: the commit reports 2 and the
        // job queries report 8. Here the last query completes the job, so 8 is expected.
        QTest::newRow("queued, processing twice, done")
            << u"queued"_s << QStringList{u"processing"_s, u"processing"_s, u"completed"_s} << 3 << int(Outcome::complete) << qint64(8);
        // A query that fails neither ends the following nor is left out of the count. "pending" in
        // a query reply means to go on asking, unlike "pending" in the commit's own reply, further
        // down.
        QTest::newRow("failed queries are attempts too")
            << u"processing"_s << QStringList{u"fail"_s, u"pending"_s, u"completed"_s} << 3 << int(Outcome::complete) << qint64(8);
        QTest::newRow("a reply without a status ends it") << u"queued"_s << QStringList{u"bare"_s} << 1 << int(Outcome::complete)
                                                          << qint64(8);
        QTest::newRow("a failed job") << u"queued"_s << QStringList{u"error"_s} << 1 << int(Outcome::failed) << qint64(8);
        QTest::newRow("done at once") << u"done"_s << QStringList{} << 0 << int(Outcome::complete) << qint64(2);
        // The capital letter shows that the case of a status is disregarded.
        QTest::newRow("failed at once") << u"Failed"_s << QStringList{} << 0 << int(Outcome::failed) << qint64(2);
        // Only "queued" and "processing" from the commit start the queries. "pending" goes
        // straight to the last step with the commit's own count and is reported as still running.
        QTest::newRow("pending is not followed, nor called complete") << u"pending"_s << QStringList{} << 0
                                                                      << int(Outcome::stillProcessing) << qint64(2);
        QStringList twelve;
        // Even queries say "processing" and odd ones fail, which makes twelve attempts without a
        // final status. The limit then ends it, and the count stays at the commit's 2.
        for (int i = 0; i < 12; ++i)
            twelve << (i % 2 ? u"fail"_s : u"processing"_s);
        QTest::newRow("unfinished after twelve queries") << u"queued"_s << twelve << 12 << int(Outcome::stillProcessing)
                                                         << qint64(2);
    }
    void followingTheJob()
    {
        QFETCH(QString, commitStatus);
        QFETCH(QStringList, queries);
        QFETCH(int, asked);
        QFETCH(int, outcome);
        QFETCH(qint64, created);
        startWizard();
        inMapping();
        Json committed = Json::object({{"status", commitStatus}, {"stats", {{"created", 2}}}});
        server->onJson(POST, commitOf(u"B-1"_s), test::envelope(committed));
        // Replies to the same route are used in the order they are added, so the list reads as the
        // job's history. The count is named "imported" in one kind of reply and "inserted" in the
        // other, and both have to end up in created.
        for (const QString &reply : queries) {
            if (reply == u"fail")
                server->on(GET, jobOf(u"B-1"_s), test::ScriptedReply::json(test::failure("Busy"), 503));
            else if (reply == u"bare")
                server->onJson(GET, jobOf(u"B-1"_s), test::envelope(test::j(R"({"stats": {"inserted": 8}})")));
            else
                server->onJson(GET, jobOf(u"B-1"_s), test::envelope(Json::object({{"status", reply}, {"stats", {{"imported", 8}}},
                                                                                   {"message", "Rows 3 and 4 are broken"}})));
        }
        // The commit returns without a message while the job may still be running, so the step is
        // waited for on the next line instead of being compared at once.
        QCOMPARE(commitFailure(), QString());
        QTRY_COMPARE(area_->step(), 3);
        QVERIFY(!area_->isBusy());
        QCOMPARE(requests(GET, jobOf(u"B-1"_s)).size(), asked);
        QCOMPARE(int(area_->outcome()), outcome);
        QCOMPARE(area_->result()->created, created);
        // Only the query replies have a message. A commit that failed at once has none to compare,
        // hence the check on asked.
        if (outcome == int(Outcome::failed) && asked)
            QCOMPARE(area_->result()->message, u"Rows 3 and 4 are broken"_s);
        // No query follows the last.
        test::waitPast(kFast.pollGap);
        QCOMPARE(requests(GET, jobOf(u"B-1"_s)).size(), asked);
    }

    void theQueriesAreTimed()
    {
        // A gap of 300 ms is long enough to measure, so leaving out either wait would bring the
        // total well below the expected 600 ms.
        const Timings timings{std::chrono::milliseconds(300), 12};
        startWizard({}, timings);
        inMapping();
        server->onJson(POST, commitOf(u"B-1"_s), job("queued"));
        server->onJson(GET, jobOf(u"B-1"_s), job("processing"));
        server->onJson(GET, jobOf(u"B-1"_s), job("completed"));
        QElapsedTimer clock;
        // The clock starts before the commit, so the time measured includes the commit itself.
        // Only a lower limit is checked, and a slow machine cannot fail the test.
        clock.start();
        QCOMPARE(commitFailure(), QString());
        QTRY_COMPARE(area_->step(), 3);
        // Two waits of the gap: one before each query.
        QVERIFY(clock.elapsed() >= test::earliestFire(2 * int(timings.pollGap.count())));
    }

    void theQueriesStopWithTheWizard()
    {
        startWizard();
        inMapping();
        server->onJson(POST, commitOf(u"B-1"_s), job("queued"));
        server->onJson(GET, jobOf(u"B-1"_s), job("processing"));
        QCOMPARE(commitFailure(), QString());
        QVERIFY(taken->waitFor(GET, jobOf(u"B-1"_s), 1));
        // The area is destroyed while the job still says "processing", when another query would be
        // due after the gap.
        area_.reset();
        QVERIFY(taken->waitForIdle());
        // The count is taken after the reset and compared with itself later, not with a fixed
        // number, because how many queries fit in before the reset is a matter of timing.
        const qsizetype asked = requests(GET, jobOf(u"B-1"_s)).size();
        test::waitPast(kFast.pollGap);
        QCOMPARE(requests(GET, jobOf(u"B-1"_s)).size(), asked);
    }

    void startingOverKeepsTheDestination()
    {
        startWizard();
        inMapping();
        // A value other than the default is needed, or the later check could not tell a kept
        // policy from a reset one. As the change also forces a fresh preview, batch B-2 is served
        // below.
        area_->setDuplicatePolicy(u"skip"_s);
        server->onJson(POST, kPreview, test::envelope(previewData({u"SKU"_s}, 1, 0, {}, u"B-2"_s)));
        server->onJson(POST, commitOf(u"B-2"_s), job("completed"));
        QCOMPARE(commitFailure(), QString());
        // What belongs to one run goes: the file, the batch, the mapping and the result. The
        // supplier, the list and the options stay, so the next file for the same list needs only
        // to be picked.
        area_->reset();
        QCOMPARE(area_->step(), 1);
        QVERIFY(!area_->file());
        QVERIFY(!area_->batchId());
        QVERIFY(!area_->result());
        QVERIFY(area_->mapping().isEmpty());
        QCOMPARE(area_->supplierId().value_or(QString()), u"3"_s);
        QCOMPARE(area_->priceListChoice().value_or(QString()), u"11"_s);
        QCOMPARE(area_->duplicatePolicy(), u"skip"_s);
        QCOMPARE(area_->priceLists().size(), 2);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition it refers to.
KELO_TEST_MAIN(TestSuppliersArea)
#include "test_suppliers_area.moc"
