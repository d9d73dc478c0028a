// The demo server's supplier module, for trying the price-list import by
// hand: suppliers of every status with their price lists, the preview of the
// sample CSV the README names (suggestions, a row in another currency, a row
// without a price), a spreadsheet's two sheets, and a committed batch whose
// job is done after two queries; the versions and price items of the lists,
// publishing a draft, and share links in every state, one submitted whose
// acceptance makes a new draft.
#include "demo_fixture.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/suppliers.h"
#include "models/supplier_import.h"
#include "models/supplier_prices.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace models;

namespace {

// The rows stay in the order the server sent them, so comparing the result with a literal list
// checks the sort order as well as which rows came back.
QList<qint64> ids(const DemoReply &reply)
{
    QList<qint64> list;
    for (const Json &row : optionalList(reply.body, "data"))
        list.append(asInt(member(row, "id")));
    return list;
}

// KELO_SAMPLES_DIR has to be a string literal, because it is joined to the file name at compile
// time. A file that cannot be opened gives an empty array, not a failure here.
QByteArray sample()
{
    QFile file(QStringLiteral(KELO_SAMPLES_DIR "/ararat-price-list.csv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs each private slot as a test of its own. The tests share just the fixture pointer,
// and init() refills it before each one, so contacts added, versions published or batches
// committed in one test are not seen by the next.
class TestSuppliersDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // Targets are given without the "/api" prefix, which is added here. The default body of
    // nullptr becomes a JSON null.
    DemoReply root(const QString &method, const QString &target, Json body = nullptr)
    {
        return demo->call(method, u"/api"_s + target, std::move(body));
    }

    // The preview upload, as the client sends it: text fields and the file part.
    DemoReply preview(const QString &fileName, const QByteArray &bytes, Json fields)
    {
        // The request is built field by field because it carries a file next to its text fields.
        // That also means the token has to be set by hand before the server is asked directly.
        DemoRequest request;
        request.method = u"POST"_s;
        request.path = u"/api/company/suppliers/imports/preview"_s;
        request.body = std::move(fields);
        // Every upload is declared as "text/csv", the spreadsheets and the PDF included, so
        // differing answers to them cannot come from the declared type.
        request.files.append({u"file"_s, fileName, "text/csv", bytes});
        request.token = demo->token();
        return demo->server().answer(request);
    }

    // The values are all strings, even the ids and the header row, since they stand for the text
    // fields of an upload form. The commit in aBatchIsImportedOnce sends a JSON body of its own
    // instead.
    static Json fields(const char *priceList = "11", const char *sheet = nullptr)
    {
        Json f = Json::object({{"supplier_id", "1"}, {"header_row", "1"}, {"currency", "AMD"},
                               {"duplicate_policy", "update"}, {"import_mode", "merge"}});
        // A preview names either an existing list or a new one, never both. fields() sends
        // price_list_id "11"; fields(nullptr) sends the name "Spring 2027" and no id.
        if (priceList)
            f["price_list_id"] = priceList;
        else
            f["price_list_name"] = "Spring 2027";
        // Without a sheet name the key is left out altogether, which leaves the choice of sheet to
        // the server.
        if (sheet)
            f["sheet_name"] = sheet;
        return f;
    }

private Q_SLOTS:
    // Qt Test calls init() before every test slot. The new fixture is fully built before the
    // assignment destroys the old one, so for a moment both exist.
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void suppliersAndTheirPriceLists()
    {
        // Nineteen of the 25 suppliers are active; ids 5, 6, 11, 15, 19 and 23 are missing from
        // the filtered answer. The large limit fetches them all in one page.
        QCOMPARE(ids(root(u"GET"_s, u"/company/suppliers?status=active&page=1&limit=1000"_s)),
                 (QList<qint64>{1, 2, 3, 4, 7, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25}));
        const DemoReply all = root(u"GET"_s, u"/company/suppliers?page=1&limit=20"_s);
        // The total counts all matching suppliers, not the rows of this page: 25 against the 20
        // that the limit lets through.
        QCOMPARE(asInt(member(member(all.body, "pagination"), "total")), 25);
        QCOMPARE(optionalList(all.body, "data").size(), 20);
        QStringList statuses;
        for (const Json &row : optionalList(all.body, "data"))
            statuses << textAt(row, "status");
        // The statuses come from the first page alone, so a supplier of each of these two kinds
        // has to be among its 20 rows.
        QVERIFY(statuses.contains(u"inactive"_s) && statuses.contains(u"blocked"_s));
        // The first supplier prices in drams, and has a list of its own in euros.
        QStringList currencies;
        const DemoReply lists = root(u"GET"_s, u"/company/suppliers/1/price-lists"_s);
        for (const Json &list : optionalList(lists.body, "data"))
            currencies << textAt(list, "currency");
        // The third list gives no currency text. An empty QString and a null one compare equal, so
        // either satisfies the last entry.
        QCOMPARE(currencies, (QStringList{u"AMD"_s, u"EUR"_s, QString()}));
        QCOMPARE(root(u"GET"_s, u"/company/suppliers/99/price-lists"_s).status, 404);
        // Nothing of the module lies below "/api/v1".
        QCOMPARE(demo->api(u"GET"_s, u"/company/suppliers"_s).status, 404);
    }

    void aSuppliersPageHasWhatItShows()
    {
        const DemoReply one = root(u"GET"_s, u"/company/suppliers/1"_s);
        const Json &supplier = member(one.body, "data");
        QCOMPARE(textAt(supplier, "display_name"), u"Ararat Building Supplies"_s);
        QCOMPARE(textAt(member(supplier, "addresses").at(0), "city"), u"Yerevan"_s);
        const QList<Json> listed = optionalList(root(u"GET"_s, u"/company/suppliers?page=1&limit=20"_s).body, "data");
        // The count in the supplier row has to agree with the lists themselves: AMD, EUR and the
        // one without a currency make 3.
        QCOMPARE(asInt(member(listed.first(), "price_lists_count")), 3);
        // "next-code" stands where a supplier id would, so the server must not read it as one. The
        // code itself is left open and need only be non-empty.
        QVERIFY(!textAt(member(root(u"GET"_s, u"/company/suppliers/next-code"_s).body, "data"), "code").isEmpty());
        QCOMPARE(optionalList(root(u"GET"_s, u"/company/suppliers/1/contacts"_s).body, "data").size(), 3);
        const QList<Json> items = optionalList(root(u"GET"_s, u"/company/suppliers/1/catalog-items"_s).body, "data");
        QCOMPARE(items.size(), 5);
        // A new contact, changed and deleted.
        const DemoReply made = root(u"POST"_s, u"/company/suppliers/1/contacts"_s, Json::object({{"first_name", "Mari"}}));
        const qint64 contact = asInt(member(member(made.body, "data"), "id"));
        // The id goes into the paths of the next two requests, so the test stops here if none was
        // given.
        QVERIFY(contact > 0);
        // A change may carry a single field. Creating is stricter: the same last name without a
        // first name is refused with 422 below.
        QCOMPARE(root(u"PUT"_s, u"/company/suppliers/1/contacts/"_s + QString::number(contact), Json::object({{"last_name", "K"}})).status, 200);
        QCOMPARE(root(u"DELETE"_s, u"/company/suppliers/1/contacts/"_s + QString::number(contact)).status, 200);
        QCOMPARE(root(u"POST"_s, u"/company/suppliers/1/contacts"_s, Json::object({{"last_name", "K"}})).status, 422);
        // The first item's picture is served where its file_url says.
        const qint64 item = asInt(member(items.first(), "id"));
        const QList<Json> images = optionalList(
            root(u"GET"_s, u"/company/suppliers/1/catalog-items/"_s + QString::number(item) + u"/images"_s).body, "data");
        QCOMPARE(images.size(), 1);
        // The address is passed to call() as it stands, without root()'s "/api" prefix, so
        // file_url has to be a complete server path.
        const DemoReply picture = demo->call(u"GET"_s, textAt(images.first(), "file_url"));
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.contentType, QByteArray("image/png"));
    }

    void theCurrentOffersInTwoCurrencies()
    {
        const QList<Json> drams = optionalList(root(u"GET"_s, u"/company/suppliers/prices/current?currency=AMD"_s).body, "data");
        const QList<Json> dollars = optionalList(root(u"GET"_s, u"/company/suppliers/prices/current?currency=USD"_s).body, "data");
        QVERIFY(drams.size() > 10);
        // The currency parameter does not filter the offers: both queries return the same number
        // of rows, and the AMD answer still holds offers marked USD.
        QCOMPARE(dollars.size(), drams.size());
        QSet<QString> suppliers, currencies;
        for (const Json &offer : drams) {
            suppliers << textAt(offer, "supplier_name");
            currencies << textAt(offer, "currency");
        }
        QVERIFY(suppliers.size() >= 4);
        QVERIFY(currencies.contains(u"AMD"_s) && currencies.contains(u"USD"_s));
        const QList<Json> cables = optionalList(root(u"GET"_s, u"/company/suppliers/prices/current?currency=AMD&search=NYM"_s).body, "data");
        QCOMPARE(cables.size(), 3);
    }

    void theSampleCsvPreviews()
    {
        const QByteArray csv = sample();
        QVERIFY(!csv.isEmpty());
        const DemoReply reply = preview(u"ararat-price-list.csv"_s, csv, fields());
        QCOMPARE(reply.status, 200);
        const std::optional<supplier_import::ImportPreview> read = supplier_import::ImportPreview::fromReply(reply.body);
        // fromReply() gives an optional, so this check has to come before the first use of read.
        QVERIFY(read);
        QVERIFY(read->batchId.startsWith(u"PLI-"));
        QCOMPARE(read->headers.size(), 9);
        QCOMPARE(read->sampleRows, 25);
        QCOMPARE(read->totalRows(), 25);
        QVERIFY(read->currencyMismatch);
        // Code and row number are joined into one string, as in "INVALID_PRICE@25", so a single
        // comparison covers the kind of error, its row and the order of the errors.
        QStringList codes;
        for (const Json &error : optionalList(member(reply.body, "data"), "errors"))
            codes << textAt(error, "error_code") + u'@' + textAt(error, "row_number");
        QCOMPARE(codes, (QStringList{u"CURRENCY_MISMATCH@22"_s, u"INVALID_PRICE@25"_s}));
        // The server proposes four columns; the client's synonyms find four more.
        QCOMPARE(read->suggestions.size(), 4);
        const supplier_import::ImportMapping mapping = supplier_import::buildMapping(*read);
        // Four suggested columns and four found by synonym map 8 of the 9 headers, which leaves
        // "Notes" as the one ignored column below.
        QCOMPARE(mapping.entries().size(), 8);
        // The mapping is keyed by the field, and its value is the header of the column in the
        // file.
        QCOMPARE(mapping.value(u"availability"_s), u"Stock"_s);
        QCOMPARE(supplier_import::validateMapping(mapping), QStringList());
        QCOMPARE(supplier_import::ignoredColumns(read->headers, mapping), QStringList{u"Notes"_s});
    }

    void aSpreadsheetHasTwoSheets()
    {
        // The upload is two bytes long and no real workbook, so the sheet names in the answer
        // cannot have been read from it.
        const DemoReply first = preview(u"prices.xlsx"_s, "PK", fields());
        QCOMPARE(textAt(member(first.body, "data"), "sheet_name"), u"Prices"_s);
        const std::optional<supplier_import::ImportPreview> read = supplier_import::ImportPreview::fromReply(first.body);
        QCOMPARE(read->sheetNames, (QStringList{u"Prices"_s, u"Discontinued"_s}));
        // Naming the second sheet switches the sample to that sheet's 2 rows.
        const DemoReply second = preview(u"prices.xls"_s, "D0CF", fields("11", "Discontinued"));
        QCOMPARE(supplier_import::ImportPreview::fromReply(second.body)->sampleRows, 2);
        QCOMPARE(preview(u"prices.pdf"_s, "%PDF", fields()).status, 415);
    }

    void versionsPricedFromTheCatalog()
    {
        const QList<Json> versions = optionalList(root(u"GET"_s, u"/company/suppliers/price-lists/11/versions"_s).body, "data");
        QStringList seen;
        for (const Json &v : versions)
            seen << textAt(v, "status") + u'/' + textAt(v, "items_count");
        // The versions come newest first. The first() and at(1) below depend on this order to pick
        // the draft and the published version, so it is pinned before they are used.
        QCOMPARE(seen, (QStringList{u"draft/5"_s, u"published/5"_s, u"archived/5"_s}));
        QCOMPARE(asInt(member(optionalList(root(u"GET"_s, u"/company/suppliers/1/price-lists"_s).body, "data").front(),
                              "versions_count")),
                 3);
        const QString draft = u"/company/suppliers/price-list-versions/"_s + textAt(versions.first(), "id");
        const QString published = u"/company/suppliers/price-list-versions/"_s + textAt(versions.at(1), "id");
        const QList<Json> items = optionalList(root(u"GET"_s, draft + u"/items"_s).body, "data");
        const QList<Json> catalog = optionalList(root(u"GET"_s, u"/company/suppliers/1/catalog-items"_s).body, "data");
        // The draft already prices the first catalog item. That makes the post to the draft
        // further down a duplicate.
        QCOMPARE(textAt(items.first(), "catalog_item_id"), textAt(catalog.first(), "id"));
        QCOMPARE(textAt(items.first(), "currency"), u"AMD"_s);
        // A published version is frozen; a catalog item is priced once a version.
        const Json item = Json::object({{"catalog_item_id", textAt(catalog.first(), "id")}, {"unit_price", 600.0}});
        // Both posts send the same item and both get 409, but for different reasons: here the
        // version is frozen, in the draft the item is already priced. The status alone cannot tell
        // them apart, so the second case also checks the error text.
        QCOMPARE(root(u"POST"_s, published + u"/items"_s, item).status, 409);
        const DemoReply twice = root(u"POST"_s, draft + u"/items"_s, item);
        QCOMPARE(twice.status, 409);
        QVERIFY(supplier_common::supShareError(textAt(twice.body, "error")) == i18n::tr("sup.err_duplicate"));
        // Publishing archives the version before it and makes its prices current.
        QCOMPARE(root(u"POST"_s, draft + u"/publish"_s, Json::object()).status, 200);
        const QList<Json> after = optionalList(root(u"GET"_s, u"/company/suppliers/price-lists/11/versions"_s).body, "data");
        // Index 1 held the published version before the draft was published, so "archived" there
        // shows that it has been replaced.
        QCOMPARE(textAt(after.at(1), "status"), u"archived"_s);
        const QList<Json> cables = optionalList(
            root(u"GET"_s, u"/company/suppliers/prices/current?currency=AMD&search=NYM"_s).body, "data");
        // The price checks sit inside a condition in the loop and would be skipped silently if
        // supplier 1 had no offer. The flag turns that case into a failure.
        bool ararat = false;
        for (const Json &offer : cables) {
            if (asInt(member(offer, "supplier_id")) == 1) {
                ararat = true;
                QCOMPARE(member(offer, "unit_price").get<double>(), 560.0);
                // The list has three versions, and number 3 is the draft published above.
                QCOMPARE(asInt(member(offer, "version_number")), 3);
            }
        }
        QVERIFY(ararat);
    }

    void shareLinksInEveryState()
    {
        const QList<Json> links = optionalList(root(u"GET"_s, u"/company/suppliers/1/share-links"_s).body, "data");
        QSet<QString> effective;
        qint64 submitted = 0;
        for (const Json &row : links) {
            const ShareLink link = ShareLink::fromJson(row);
            // The effective status is worked out from the link and the current time, so it may
            // differ from the stored status compared in the next line.
            effective << supplier_prices::effectiveStatus(link, QDateTime::currentDateTime());
            if (link.status == u"submitted")
                submitted = link.id;
        }
        // Comparing sets ignores order and repeats, yet still fails on a missing or an unexpected
        // state. It also ensures that a submitted link was met before its id is used.
        QCOMPARE(effective, (QSet<QString>{u"active"_s, u"submitted"_s, u"changes_requested"_s, u"accepted"_s, u"revoked"_s,
                                           u"expired"_s}));
        const QString share = u"/company/suppliers/1/share-links/"_s + QString::number(submitted);
        QSet<QString> states;
        const DemoReply sent = root(u"GET"_s, share + u"/items"_s);
        for (const Json &row : optionalList(sent.body, "data"))
            states << textAt(row, "row_state");
        QCOMPARE(states, (QSet<QString>{u"added"_s, u"updated"_s, u"deleted"_s, u"unchanged"_s}));
        QVERIFY(optionalList(root(u"GET"_s, share + u"/events"_s).body, "data").size() >= 5);
        // Accepting makes a new draft of the list from the rows sent.
        const DemoReply accepted = root(u"POST"_s, share + u"/accept"_s, Json::object());
        // This is the number the acceptance itself reports. It is a different figure from the
        // items_count of the resulting version, which is 5.
        QCOMPARE(asInt(member(member(accepted.body, "data"), "item_count")), 4);
        const Json newest = optionalList(root(u"GET"_s, u"/company/suppliers/price-lists/11/versions"_s).body, "data").front();
        QCOMPARE(textAt(newest, "status"), u"draft"_s);
        QCOMPARE(asInt(member(newest, "items_count")), 5);
        const DemoReply again = root(u"POST"_s, share + u"/accept"_s, Json::object());
        // An accepted link is final: a second acceptance gets its own message, and rotating the
        // link is refused as well.
        QCOMPARE(supplier_common::supShareError(textAt(again.body, "error")), i18n::tr("sup.share_err_accepted"));
        QCOMPARE(root(u"POST"_s, share + u"/rotate"_s, Json::object()).status, 409);
        // A new link of the supplier's list comes with its key; another supplier's list is refused.
        const Json body = Json::object({{"price_list_id", 11}, {"expires_at", "2030-01-01"}, {"language", "hy"}});
        const DemoReply made = root(u"POST"_s, u"/company/suppliers/1/share-links"_s, body);
        QVERIFY(supplier_prices::shareAddress(member(made.body, "data"), u"https://crm.example"_s).has_value());
        // The body is the one supplier 1 was just allowed to send. Only the supplier in the path
        // differs, and list 11 is not supplier 3's.
        QCOMPARE(root(u"POST"_s, u"/company/suppliers/3/share-links"_s, body).status, 422);
    }

    void aBatchIsImportedOnce()
    {
        // Passing nullptr asks for a new list by name. The batch_id in the answer links this
        // preview to the commit and to the status queries.
        const DemoReply previewed = preview(u"ararat-price-list.csv"_s, sample(), fields(nullptr));
        const QString batch = textAt(member(previewed.body, "data"), "batch_id");
        const QString commit = u"/company/suppliers/imports/"_s + batch + u"/commit"_s;
        const Json body = Json::object({{"price_list_id", nullptr}, {"price_list_name", "Spring 2027"}, {"currency", "AMD"},
                                        {"duplicate_policy", "update"}, {"import_mode", "merge"}});
        // The commit only queues the job; its outcome has to be fetched with the queries that
        // follow.
        QCOMPARE(textAt(member(root(u"POST"_s, commit, body).body, "data"), "status"), u"queued"_s);
        QStringList statuses;
        // The job moves on with each status query, so the count matters: the first two answer
        // "processing" and the third "completed". Another query before this loop would shift the
        // sequence.
        for (int query = 0; query < 3; ++query)
            statuses << textAt(member(root(u"GET"_s, u"/company/suppliers/imports/"_s + batch).body, "data"), "status");
        QCOMPARE(statuses, (QStringList{u"processing"_s, u"processing"_s, u"completed"_s}));
        const Json done = member(root(u"GET"_s, u"/company/suppliers/imports/"_s + batch).body, "data");
        const supplier_import::ImportJob job = supplier_import::ImportJob::fromJson(done);
        QCOMPARE(job.totalRows, 25);
        // Every row ends up in exactly one of the three counts. With 2 skipped, 23 of the 25 were
        // created or updated.
        QCOMPARE(job.created + job.updated + job.skipped, 25);
        QCOMPARE(job.skipped, 2);
        // The new list is the supplier's now.
        const DemoReply lists = root(u"GET"_s, u"/company/suppliers/1/price-lists"_s);
        const Json &made = optionalList(lists.body, "data").back();
        QCOMPARE(textAt(made, "name"), u"Spring 2027"_s);
        // The commit sent a null price_list_id, so the id in the finished job is the server's own
        // and has to be that of the list just made.
        QCOMPARE(asInt(member(done, "price_list_id")), asInt(member(made, "id")));
        // The same commit is repeated unchanged. A batch can be used once, and the
        // machine-readable code tells this refusal from other 409 answers.
        const DemoReply again = root(u"POST"_s, commit, body);
        QCOMPARE(again.status, 409);
        QCOMPARE(textAt(again.body, "code"), u"BATCH_ALREADY_USED"_s);
    }
};

// A Q_OBJECT class declared in a .cpp file needs moc's output included after it, which is why the
// .moc include closes the file.
KELO_TEST_MAIN(TestSuppliersDemo)
#include "test_suppliers_demo.moc"
