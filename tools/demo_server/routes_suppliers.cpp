// The supplier module, below the API's root ("/api", not "/api/v1"): the
// company's suppliers (active, inactive and blocked) with their price lists,
// one of them in a currency of its own, and the price-list import. The import
// previews an uploaded CSV (read with the client's CSV reader) or answers a
// spreadsheet with a fixed two-sheet sample, suggests a mapping for the
// columns it knows, reports rows whose price is no number or whose currency is
// not the price list's, and commits a batch once; its job is done after two
// queries answered "processing".
#include "demo_collection.h"
#include "demo_seed.h"

#include "imports/contacts_csv_reader.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <memory>

using namespace models;

namespace {

struct ImportBatch {
    qint64 supplierId = 0;
    std::optional<qint64> priceListId;
    QString currency;
    qint64 rows = 0;
    qint64 errorRows = 0;
    bool committed = false;
    int queries = 0;                 // job queries answered so far
    qint64 versionId = 0;
    qint64 resultListId = 0;
    qint64 created = 0;
    qint64 updated = 0;
};

struct ImportState {
    QHash<QString, ImportBatch> batches;
    int nextBatch = 4101;
    qint64 nextVersion = 31;
};

// The queries of a job that still answer "processing".
constexpr int kQueriesBeforeDone = 2;

Json supplierRow(qint64 id, const char *name, const char *code, const char *legal, const char *status,
                 const char *currency, const char *city, const char *country, bool preferred, const char *email)
{
    Json s = Json::object();
    s["id"] = id;
    s["display_name"] = name;
    s["supplier_code"] = code;
    s["legal_name"] = legal;
    s["status"] = status;
    s["default_currency"] = currency;
    s["email"] = email;
    s["phone"] = "+374 10 " + std::to_string(540000 + id * 1111);
    s["website"] = nullptr;
    s["tax_number"] = std::to_string(2000000 + id * 7319);
    s["is_preferred"] = preferred;
    s["notes"] = nullptr;
    Json address = Json::object();
    address["address_line1"] = nullptr;
    address["city"] = city;
    address["country"] = country;
    s["address"] = address;
    s["created_at"] = daysAgo(int(200 - id * 17));
    return s;
}

Json priceListRow(qint64 id, qint64 supplierId, const char *name, const char *currency, const char *status, int items)
{
    Json p = Json::object();
    p["id"] = id;
    p["supplier_id"] = supplierId;
    p["name"] = name;
    p["currency"] = currency;
    p["status"] = status;
    p["notes"] = nullptr;
    p["items_count"] = items;
    p["created_at"] = daysAgo(int(120 - id * 9));
    return p;
}

// The columns whose names the service knows, and the field each feeds.
QString knownField(const QString &header)
{
    const QString h = header.trimmed().toLower();
    if (h == u"code" || h == u"sku" || h == u"article")
        return QStringLiteral("supplier_sku");
    if (h == u"product" || h == u"item" || h == u"product name")
        return QStringLiteral("item_name");
    if (h == u"price" || h == u"unit price")
        return QStringLiteral("unit_price");
    if (h == u"currency")
        return QStringLiteral("currency");
    return QString();
}

struct Sheet {
    QString name;
    QStringList headers;
    QList<QStringList> rows;
};

// What the service reads of a spreadsheet, whatever its cells: two sheets.
QList<Sheet> spreadsheetSample()
{
    const QStringList headers = {QStringLiteral("SKU"), QStringLiteral("Product_Name"), QStringLiteral("Unit"),
                                 QStringLiteral("Price"), QStringLiteral("Currency")};
    Sheet prices{QStringLiteral("Prices"), headers, {}};
    const char *const items[][4] = {
        {"EL-1001", "LED bulb 9 W, E27", "pcs", "850"},   {"EL-1002", "LED bulb 12 W, E27", "pcs", "1100"},
        {"EL-1010", "Cable NYM 3x2.5, 100 m", "roll", "38500"}, {"EL-1020", "Socket, double, white", "pcs", "1900"},
        {"EL-1021", "Switch, single, white", "pcs", "1250"}, {"EL-1030", "Circuit breaker 16 A", "pcs", "2700"},
    };
    for (const auto &item : items)
        prices.rows.append({QString::fromUtf8(item[0]), QString::fromUtf8(item[1]), QString::fromUtf8(item[2]),
                            QString::fromUtf8(item[3]), QStringLiteral("AMD")});
    Sheet old{QStringLiteral("Discontinued"), headers, {}};
    old.rows.append({QStringLiteral("EL-0901"), QStringLiteral("Halogen lamp 50 W"), QStringLiteral("pcs"), QStringLiteral("600"), QStringLiteral("AMD")});
    old.rows.append({QStringLiteral("EL-0902"), QStringLiteral("Fluorescent tube 36 W"), QStringLiteral("pcs"), QStringLiteral("1500"), QStringLiteral("AMD")});
    return {prices, old};
}

// The rows of a CSV file from the header row on: the header, then the non-blank rows.
std::optional<Sheet> csvSheet(const QByteArray &bytes, int headerRow)
{
    const QString text = csv_import::decode(bytes);
    csv_import::CsvRows reader(text);
    QStringList cells;
    Sheet sheet{QString(), {}, {}};
    int line = 0;
    while (reader.next(cells)) {
        ++line;
        if (line < headerRow)
            continue;
        for (QString &cell : cells)
            cell = cell.trimmed();
        if (line == headerRow) {
            sheet.headers = cells;
            continue;
        }
        if (std::all_of(cells.begin(), cells.end(), [](const QString &c) { return c.isEmpty(); }))
            continue;
        sheet.rows.append(cells);
    }
    if (sheet.headers.isEmpty())
        return std::nullopt;
    return sheet;
}

QString cellOf(const Sheet &sheet, const QStringList &row, const QString &column)
{
    const qsizetype at = sheet.headers.indexOf(column);
    return at >= 0 && at < row.size() ? row.at(at) : QString();
}

Json textList(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &t : texts)
        list.push_back(t);
    return list;
}

} // namespace

void registerSuppliersRoutes(DemoServer &server)
{
    auto state = std::make_shared<ImportState>();

    // ---- Suppliers ----------------------------------------------------------------
    DemoCollection &suppliers = server.collection(QStringLiteral("/company/suppliers"), QStringLiteral("suppliers"),
                                                  QStringLiteral("Supplier"), {}, true);
    suppliers.label = QStringLiteral("suppliers");
    suppliers.defaultLimit = 20;
    suppliers.maxLimit = 1000;
    suppliers.add(supplierRow(1, "Ararat Building Supplies", "SUP-001", "Ararat Building Supplies LLC", "active", "AMD",
                              "Yerevan", "Armenia", true, "sales@ararat-build.am"));
    suppliers.add(supplierRow(2, "EuroTools Trading", "SUP-002", "EuroTools Trading GmbH", "active", "EUR", "Hamburg",
                              "Germany", false, "orders@eurotools.de"));
    suppliers.add(supplierRow(3, "Caucasus Electric", "SUP-003", "Caucasus Electric CJSC", "active", "USD", "Yerevan",
                              "Armenia", true, "info@caucasus-electric.am"));
    suppliers.add(supplierRow(4, "Tbilisi Glassworks", "SUP-004", "Tbilisi Glassworks Ltd", "active", "GEL", "Tbilisi",
                              "Georgia", false, "export@tbilisiglass.ge"));
    suppliers.add(supplierRow(5, "Yerevan Office Paper", "SUP-005", "Yerevan Office Paper LLC", "inactive", "AMD",
                              "Yerevan", "Armenia", false, "hello@officepaper.am"));
    suppliers.add(supplierRow(6, "Gyumri Timber", "SUP-006", "Gyumri Timber LLC", "blocked", "AMD", "Gyumri", "Armenia",
                              false, "timber@gyumri.am"));
    suppliers.keep = [](const Json &row, const DemoRequest &r) {
        return matches(row, "status", r.queryText("status"))
               && containsSearch(row, r.queryText("search"), {"display_name", "legal_name", "supplier_code", "email"});
    };

    // ---- Price lists: changed below "/company/suppliers/price-lists", listed and made per supplier
    DemoCollection &priceLists = server.collection(QStringLiteral("/company/suppliers/price-lists"),
                                                   QStringLiteral("supplier_prices"), QStringLiteral("Price list"),
                                                   {DemoVerb::Get, DemoVerb::Update, DemoVerb::Delete}, true);
    priceLists.label = QStringLiteral("price lists");
    priceLists.add(priceListRow(11, 1, "Retail 2026", "AMD", "active", 148));
    priceLists.add(priceListRow(12, 1, "Imported hardware", "EUR", "active", 36));
    priceLists.add(priceListRow(13, 1, "Seasonal offers", "", "inactive", 12));
    priceLists.add(priceListRow(21, 2, "Spring catalogue", "EUR", "active", 210));
    priceLists.add(priceListRow(31, 3, "Cables and lighting", "USD", "active", 95));
    priceLists.add(priceListRow(41, 4, "Glass and mirrors", "GEL", "active", 54));
    priceLists.add(priceListRow(51, 5, "Paper 2025", "AMD", "inactive", 40));
    const auto listsOf = [&priceLists](qint64 supplierId) {
        return priceLists.where([supplierId](const Json &row) { return asInt(member(row, "supplier_id")) == supplierId; });
    };
    server.route(QStringLiteral("GET"), QStringLiteral("/company/suppliers/(\\d+)/price-lists"),
                 [&suppliers, listsOf](const DemoRequest &r) {
                     if (!suppliers.find(r.capturedId()))
                         return DemoReply::fail(404, QStringLiteral("Supplier not found"));
                     Json rows = Json::array();
                     for (const Json &row : listsOf(r.capturedId()))
                         rows.push_back(row);
                     return DemoReply::ok(rows);
                 }, false, true);
    server.route(QStringLiteral("POST"), QStringLiteral("/company/suppliers/(\\d+)/price-lists"),
                 [&suppliers, &priceLists](const DemoRequest &r) {
                     if (!suppliers.find(r.capturedId()))
                         return DemoReply::fail(404, QStringLiteral("Supplier not found"));
                     if (textOf(r.body, "name").trimmed().isEmpty())
                         return DemoReply::fail(422, QStringLiteral("The price list needs a name"));
                     Json row = priceListRow(0, r.capturedId(), "", "AMD", "active", 0);
                     row.erase("id");
                     for (auto it = r.body.begin(); r.body.is_object() && it != r.body.end(); ++it)
                         row[it.key()] = it.value();
                     row["supplier_id"] = r.capturedId();
                     return DemoReply::ok(priceLists.add(row));
                 }, false, true);

    // ---- The import ---------------------------------------------------------------
    server.route(QStringLiteral("POST"), QStringLiteral("/company/suppliers/imports/preview"),
                 [state, &suppliers, &priceLists](const DemoRequest &r) {
                     const DemoFile *file = nullptr;
                     for (const DemoFile &f : r.files) {
                         if (f.field == u"file")
                             file = &f;
                     }
                     if (!file)
                         return DemoReply::fail(422, QStringLiteral("Attach the price list file"), QStringLiteral("FILE_REQUIRED"));
                     const qint64 supplierId = textOf(r.body, "supplier_id").toLongLong();
                     if (!suppliers.find(supplierId))
                         return DemoReply::fail(404, QStringLiteral("Supplier not found"));
                     const QString listText = textOf(r.body, "price_list_id");
                     const Json *list = listText.isEmpty() ? nullptr : priceLists.find(listText.toLongLong());
                     if (!listText.isEmpty() && (!list || asInt(member(*list, "supplier_id")) != supplierId))
                         return DemoReply::fail(404, QStringLiteral("Price list not found"), QStringLiteral("PRICE_LIST_NOT_FOUND"));
                     if (!list && textOf(r.body, "price_list_name").trimmed().isEmpty())
                         return DemoReply::fail(422, QStringLiteral("Choose a price list or name a new one"));
                     const int headerRow = textOf(r.body, "header_row").toInt();
                     if (headerRow < 1)
                         return DemoReply::fail(422, QStringLiteral("The header row must be 1 or more"));

                     const QString suffix = QFileInfo(file->fileName).suffix().toLower();
                     Json data = Json::object();
                     Sheet sheet;
                     if (suffix == u"csv") {
                         std::optional<Sheet> read = csvSheet(file->bytes, headerRow);
                         if (!read)
                             return DemoReply::fail(422, QStringLiteral("The file has no header row"), QStringLiteral("NO_VALID_ROWS"));
                         sheet = *read;
                     } else if (suffix == u"xls" || suffix == u"xlsx") {
                         const QList<Sheet> sheets = spreadsheetSample();
                         const QString wanted = textOf(r.body, "sheet_name");
                         sheet = sheets.first();
                         for (const Sheet &s : sheets) {
                             if (s.name == wanted)
                                 sheet = s;
                         }
                         Json names = Json::array();
                         for (const Sheet &s : sheets)
                             names.push_back(s.name);
                         data["sheet_names"] = names;
                         data["sheet_name"] = sheet.name;
                     } else {
                         return DemoReply::fail(415, QStringLiteral("Only CSV, XLS and XLSX files can be imported"));
                     }

                     Json suggested = Json::object();
                     for (const QString &header : sheet.headers) {
                         const QString field = knownField(header);
                         if (!field.isEmpty() && !suggested.contains(field.toStdString()))
                             suggested[field.toStdString()] = header;
                     }
                     Json mapping = suggested;
                     if (const Json sent = json::parse(textOf(r.body, "mapping").toUtf8()); sent.is_object())
                         mapping = sent;
                     const QString currency = textOf(r.body, "currency").toUpper();
                     const QString priceColumn = textOf(mapping, "unit_price");
                     const QString currencyColumn = textOf(mapping, "currency");
                     Json errors = Json::array();
                     Json rows = Json::array();
                     for (int i = 0; i < sheet.rows.size(); ++i) {
                         const QStringList &row = sheet.rows.at(i);
                         if (rows.size() < 50)
                             rows.push_back(textList(row));
                         const int line = headerRow + i + 1;
                         Json error = Json::object();
                         const QString price = cellOf(sheet, row, priceColumn);
                         const QString rowCurrency = cellOf(sheet, row, currencyColumn).toUpper();
                         bool number = false;
                         price.toDouble(&number);
                         if (!priceColumn.isEmpty() && !number) {
                             error["error_code"] = "INVALID_PRICE";
                             error["error_message"] = QStringLiteral("The price \"%1\" is not a number").arg(price);
                         } else if (!rowCurrency.isEmpty() && rowCurrency != currency) {
                             error["error_code"] = "CURRENCY_MISMATCH";
                             error["error_message"] = QStringLiteral("The row is priced in %1, the price list in %2").arg(rowCurrency, currency);
                         }
                         if (!error.empty()) {
                             error["row_number"] = line;
                             errors.push_back(error);
                         }
                     }
                     const QString batchId = QStringLiteral("PLI-") + QString::number(state->nextBatch++);
                     ImportBatch batch;
                     batch.supplierId = supplierId;
                     batch.priceListId = list ? std::optional<qint64>(asInt(member(*list, "id"))) : std::nullopt;
                     batch.currency = currency;
                     batch.rows = sheet.rows.size();
                     batch.errorRows = qint64(errors.size());
                     state->batches.insert(batchId, batch);

                     data["batch_id"] = batchId;
                     data["headers"] = textList(sheet.headers);
                     data["rows"] = rows;
                     data["suggested_mapping"] = suggested;
                     data["mapping"] = mapping;
                     data["errors"] = errors;
                     Json stats = Json::object();
                     stats["total_rows"] = batch.rows;
                     stats["valid_rows"] = batch.rows - batch.errorRows;
                     stats["error_rows"] = batch.errorRows;
                     data["stats"] = stats;
                     return DemoReply::ok(data);
                 }, false, true);

    server.route(QStringLiteral("POST"), QStringLiteral("/company/suppliers/imports/([^/]+)/commit"),
                 [state, &priceLists](const DemoRequest &r) {
                     const auto found = state->batches.find(r.match.captured(1));
                     if (found == state->batches.end())
                         return DemoReply::fail(404, QStringLiteral("Import batch not found"));
                     ImportBatch &batch = *found;
                     if (batch.committed)
                         return DemoReply::fail(409, QStringLiteral("This batch has already been imported"), QStringLiteral("BATCH_ALREADY_USED"));
                     const Json &listId = member(r.body, "price_list_id");
                     Json *list = listId.is_null() ? nullptr : priceLists.find(asInt(listId));
                     if (!listId.is_null() && !list)
                         return DemoReply::fail(404, QStringLiteral("Price list not found"), QStringLiteral("PRICE_LIST_NOT_FOUND"));
                     const qint64 valid = batch.rows - batch.errorRows;
                     if (valid <= 0)
                         return DemoReply::fail(422, QStringLiteral("No row of the file can be imported"), QStringLiteral("NO_VALID_ROWS"));
                     if (!list) {
                         const QString name = textOf(r.body, "price_list_name").trimmed();
                         Json row = priceListRow(0, batch.supplierId, "", "AMD", "active", 0);
                         row.erase("id");
                         row["name"] = name.isEmpty() ? QStringLiteral("Imported prices") : name;
                         row["currency"] = textOf(r.body, "currency");
                         list = &priceLists.add(row);
                     }
                     batch.committed = true;
                     batch.resultListId = asInt((*list)["id"]);
                     batch.versionId = state->nextVersion++;
                     const bool replace = textOf(r.body, "import_mode") == u"replace";
                     const bool skip = textOf(r.body, "duplicate_policy") == u"skip";
                     const qint64 before = asInt((*list)["items_count"]);
                     // About a third of the rows are already on a list that has items.
                     const qint64 known = replace ? 0 : std::min(valid, before / 3);
                     batch.updated = skip ? 0 : known;
                     batch.created = valid - known;
                     (*list)["items_count"] = (replace ? 0 : before) + batch.created;
                     (*list)["current_version_id"] = batch.versionId;
                     Json job = Json::object();
                     job["batch_id"] = r.match.captured(1);
                     job["status"] = "queued";
                     return DemoReply::ok(job);
                 }, false, true);

    server.route(QStringLiteral("GET"), QStringLiteral("/company/suppliers/imports/([^/]+)"),
                 [state](const DemoRequest &r) {
                     const auto found = state->batches.find(r.match.captured(1));
                     if (found == state->batches.end() || !found->committed)
                         return DemoReply::fail(404, QStringLiteral("Import job not found"));
                     ImportBatch &batch = *found;
                     ++batch.queries;
                     Json job = Json::object();
                     job["batch_id"] = r.match.captured(1);
                     if (batch.queries <= kQueriesBeforeDone) {
                         job["status"] = "processing";
                         job["progress"] = batch.queries * 40;
                         return DemoReply::ok(job);
                     }
                     job["status"] = "completed";
                     Json stats = Json::object();
                     stats["total_rows"] = batch.rows;
                     stats["created"] = batch.created;
                     stats["updated"] = batch.updated;
                     stats["skipped"] = batch.rows - batch.created - batch.updated;
                     job["stats"] = stats;
                     job["version_id"] = batch.versionId;
                     job["price_list_id"] = batch.resultListId;
                     return DemoReply::ok(job);
                 }, false, true);
}
