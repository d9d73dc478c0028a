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
#include "demo_suppliers.h"

#include "imports/contacts_csv_reader.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <QHash>
#include <algorithm>
#include <memory>

using namespace models;

namespace {

// One previewed upload, kept between three requests. The preview fills supplierId to valid, the
// commit sets committed and the result fields, and each job query raises queries. The number of
// items in valid equals rows minus errorRows, because a row ends up either as an item or as an
// error.
struct ImportBatch {
    qint64 supplierId = 0;
    std::optional<qint64> priceListId;
    QString currency;
    qint64 rows = 0;
    qint64 errorRows = 0;
    QList<Json> valid;               // the rows without an error, as price items
    bool committed = false;
    int queries = 0;                 // job queries answered so far
    // This field and the three after it stay 0 until the commit has published the rows. The job
    // query then reports them as they were stored.
    qint64 versionId = 0;
    qint64 resultListId = 0;
    qint64 created = 0;
    qint64 updated = 0;
};

// Shared by the three import handlers through one shared_ptr, so a batch made by the preview can
// be found by the commit and by the job query. It lives in memory for as long as those handlers
// do.
struct ImportState {
    QHash<QString, ImportBatch> batches;
    // Raised by one for each successful preview: the first batch is PLI-4101, the next PLI-4102. A
    // refused preview uses no number.
    int nextBatch = 4101;
};

// The queries of a job that still answer "processing".
constexpr int kQueriesBeforeDone = 2;

// Builds a complete supplier row, with null for the members that have no sample value, so that a
// client finds the same keys on each seeded supplier. Callers overwrite single members afterwards
// where a supplier needs more.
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
    // Phone and tax number are computed from the id, which makes them differ between suppliers yet
    // stay the same on each start. For id 1 they end in 541111 and 2007319.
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
    // Higher ids count as more recent: id 1 gives 183 days, id 6 gives 98. From id 12 on the
    // result is negative (200 - 204 = -4), so the loop over kMoreSuppliers replaces this date with
    // a formula of its own.
    s["created_at"] = daysAgo(int(200 - id * 17));
    return s;
}

// Serves both the seed and the two routes that make a list. Those routes pass id 0, then erase the
// id before the row goes to the collection, so what they take from here is the set of default
// members.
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
    // Surrounding spaces and letter case don't matter, but inner characters do: " Unit Price "
    // matches, while "Product_Name" doesn't, since only the spelling with a space is listed.
    const QString h = header.trimmed().toLower();
    if (h == u"code" || h == u"sku" || h == u"article")
        return QStringLiteral("supplier_sku");
    if (h == u"product" || h == u"item" || h == u"product name")
        return QStringLiteral("item_name");
    if (h == u"price" || h == u"unit price")
        return QStringLiteral("unit_price");
    if (h == u"currency")
        return QStringLiteral("currency");
    // An empty result means that the column is unknown; the preview then makes no suggestion for
    // it.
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
    // With these headers knownField recognises SKU, Price and Currency. "Product_Name" and "Unit"
    // stay without a suggestion, which leaves two columns for the client's user to map by hand.
    const QStringList headers = {QStringLiteral("SKU"), QStringLiteral("Product_Name"), QStringLiteral("Unit"),
                                 QStringLiteral("Price"), QStringLiteral("Currency")};
    Sheet prices{QStringLiteral("Prices"), headers, {}};
    const char *const items[][4] = {
        {"EL-1001", "LED bulb 9 W, E27", "pcs", "850"},   {"EL-1002", "LED bulb 12 W, E27", "pcs", "1100"},
        {"EL-1010", "Cable NYM 3x2.5, 100 m", "roll", "38500"}, {"EL-1020", "Socket, double, white", "pcs", "1900"},
        {"EL-1021", "Switch, single, white", "pcs", "1250"}, {"EL-1030", "Circuit breaker 16 A", "pcs", "2700"},
    };
    // The rows are all priced in AMD. Imported for a list in EUR with the suggested mapping, each
    // of the six therefore comes back as CURRENCY_MISMATCH.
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
    // Counts the reader's rows from 1, including those above the header, because headerRow is
    // given in the same count. With headerRow 3, rows 1 and 2 are passed over and row 3 becomes
    // the header.
    int line = 0;
    while (reader.next(cells)) {
        ++line;
        if (line < headerRow)
            continue;
        // Trimming covers the header too. Columns are later found by their exact text, so a stray
        // space in a header would otherwise keep a mapping from matching it.
        for (QString &cell : cells)
            cell = cell.trimmed();
        if (line == headerRow) {
            sheet.headers = cells;
            continue;
        }
        // A row of empty cells, such as one holding only separators, is dropped here. It would
        // otherwise be counted in the totals and reported as having an invalid price.
        if (std::all_of(cells.begin(), cells.end(), [](const QString &c) { return c.isEmpty(); }))
            continue;
        sheet.rows.append(cells);
    }
    // The headers are still empty when the file ends before headerRow, for example with headerRow
    // 5 in a file of three rows. The preview turns the missing value into a 422.
    if (sheet.headers.isEmpty())
        return std::nullopt;
    return sheet;
}

// Finds the column by the exact text of its header; of two columns with the same header the first
// is read. An unknown column gives an empty string, and so does a row that is too short, so
// callers can treat both like an empty cell.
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


// The supplier books of each server, for the estimates that are priced from them.
QHash<const DemoServer *, SupplierBooks> &booksByServer()
{
    static QHash<const DemoServer *, SupplierBooks> books;
    return books;
}

// The rest of the 25 suppliers: name, code, legal name, status, currency, city, country, preferred, e-mail.
struct SupplierSeed {
    const char *name, *legal, *status, *currency, *city, *country;
    bool preferred;
    const char *email;
};
// The position decides the id and the code: the first entry becomes supplier 7 with SUP-007, the
// last one supplier 25. Add new entries at the end. One put in the middle would shift the ids that
// kContacts, kItems and the seeded price lists refer to, such as 14, 18 and 22.
const SupplierSeed kMoreSuppliers[] = {
    {"Sevan Plumbing", "Sevan Plumbing LLC", "active", "AMD", "Sevan", "Armenia", true, "office@sevanplumbing.am"},
    {"Vanadzor Paints", "Vanadzor Paints CJSC", "active", "AMD", "Vanadzor", "Armenia", false, "sales@vanpaint.am"},
    {"Anatolia Ceramics", "Anatolia Seramik A.S.", "active", "USD", "Izmir", "Turkey", true, "export@anatolia-ceramics.com.tr"},
    {"Kotayk Concrete", "Kotayk Concrete LLC", "active", "AMD", "Abovyan", "Armenia", false, "orders@kotaykbeton.am"},
    {"Dilijan Woodcraft", "Dilijan Woodcraft LLC", "inactive", "AMD", "Dilijan", "Armenia", false, "wood@dilijancraft.am"},
    {"Kavkaz Steel", "Kavkaz Steel OOO", "active", "RUB", "Rostov-on-Don", "Russia", false, "zakaz@kavkazsteel.ru"},
    {"Batumi Port Logistics", "Batumi Port Logistics Ltd", "active", "GEL", "Batumi", "Georgia", false, "cargo@batumiport.ge"},
    {"Armenian Insulation", "Armenian Insulation CJSC", "active", "AMD", "Yerevan", "Armenia", true, "info@arminsul.am"},
    {"Lori Hardware", "Lori Hardware LLC", "blocked", "AMD", "Alaverdi", "Armenia", false, "lori.hw@mail.am"},
    {"Milano Fixtures", "Milano Fixtures S.r.l.", "active", "EUR", "Milan", "Italy", false, "orders@milanofixtures.it"},
    {"Echmiadzin Stone", "Echmiadzin Stone LLC", "active", "AMD", "Vagharshapat", "Armenia", false, "tuf@echmiadzinstone.am"},
    {"Yerevan Lighting House", "Yerevan Lighting House LLC", "active", "AMD", "Yerevan", "Armenia", true, "shop@lightinghouse.am"},
    {"Goris Roofing", "Goris Roofing LLC", "inactive", "AMD", "Goris", "Armenia", false, "roof@goris.am"},
    {"Persian Tiles Co", "Persian Tiles Trading Co", "active", "USD", "Tabriz", "Iran", false, "sales@persiantiles.ir"},
    {"Ijevan Glass", "Ijevan Glass CJSC", "active", "AMD", "Ijevan", "Armenia", false, "glass@ijevan.am"},
    {"Kapan Cables", "Kapan Cables LLC", "active", "AMD", "Kapan", "Armenia", false, "cable@kapan.am"},
    {"Minsk Tools", "Minsk Tools OAO", "blocked", "RUB", "Minsk", "Belarus", false, "tools@minsk.by"},
    {"Artashat Fasteners", "Artashat Fasteners LLC", "active", "AMD", "Artashat", "Armenia", false, "bolts@artashat.am"},
    {"Nor Nork Electro", "Nor Nork Electro LLC", "active", "AMD", "Yerevan", "Armenia", false, "info@nornorkelectro.am"},
};

// An empty email or phone stands for "none" and becomes null in the row. The supplierId must be
// that of a seeded supplier, or the contact can't be reached through the routes.
struct ContactSeed {
    qint64 supplierId;
    const char *first, *last, *role, *email, *phone;
    bool primary;
};
const ContactSeed kContacts[] = {
    {1, "Aram", "Petrosyan", "Sales manager", "aram@ararat-build.am", "+374 91 204 118", true},
    {1, "Lusine", "Hakobyan", "Accountant", "accounts@ararat-build.am", "+374 10 540 221", false},
    {1, "Davit", "Sargsyan", "Warehouse", "", "+374 93 771 045", false},
    {2, "Jonas", "Becker", "Export desk", "j.becker@eurotools.de", "+49 40 3344 120", true},
    {3, "Narek", "Avetisyan", "Key account manager", "narek@caucasus-electric.am", "+374 99 118 407", true},
    {3, "Ani", "Grigoryan", "Logistics", "logistics@caucasus-electric.am", "", false},
    {4, "Nino", "Beridze", "Sales", "nino@tbilisiglass.ge", "+995 32 255 0198", true},
    {7, "Hayk", "Manukyan", "Owner", "hayk@sevanplumbing.am", "+374 94 310 552", true},
    {18, "Gor", "Ghazaryan", "Showroom", "gor@lightinghouse.am", "+374 98 402 616", true},
};

// A catalog item: its supplier, the manufacturer's code it is quoted under,
// name, brand, category, unit, and price in the supplier's currency.
struct ItemSeed {
    qint64 supplierId;
    const char *sku, *name, *brand, *category, *unit;
    double price;
    const char *availability;
    double shipping;
};
// The same code appears under several suppliers on purpose of comparison: NYM-3X2.5 costs 520 AMD
// at supplier 1, 1.25 USD at supplier 3 and 495 AMD at supplier 22. Ids are handed out in this
// order, so inserting an item changes the ids of those after it, and with them which items have a
// picture.
const ItemSeed kItems[] = {
    {1, "NYM-3X2.5", "Cable NYM 3x2.5 mm\u00B2", "Kapan Kabel", "Cables", "m", 520, "available", 0},
    {1, "LED-E27-9", "LED bulb 9 W, E27", "Philux", "Lighting", "pcs", 850, "available", 0},
    {1, "CEM-M400", "Cement M400, 50 kg", "Ararat Cement", "Building materials", "bag", 3400, "available", 150},
    {1, "GYP-12", "Gypsum board 12.5 mm", "Knauf", "Building materials", "sheet", 3900, "preorder", 120},
    {1, "BRK-16A", "Circuit breaker 16 A", "Schnell", "Electrical", "pcs", 2700, "available", 0},
    {3, "NYM-3X2.5", "Cable NYM 3x2.5 mm\u00B2", "Kapan Kabel", "Cables", "m", 1.25, "available", 0.05},
    {3, "LED-E27-9", "LED bulb 9 W, E27", "Philux", "Lighting", "pcs", 2.1, "available", 0},
    {3, "BRK-16A", "Circuit breaker 16 A", "Schnell", "Electrical", "pcs", 6.5, "backorder", 0.2},
    {3, "SOC-2W", "Socket, double, white", "Legrano", "Electrical", "pcs", 4.6, "available", 0},
    {7, "PPR-20", "PPR pipe 20 mm, 4 m", "Aquatherm", "Plumbing", "pcs", 1450, "available", 0},
    {7, "VAL-12", "Ball valve 1/2\"", "Itap", "Plumbing", "pcs", 2900, "out_of_stock", 0},
    {8, "PNT-W10", "Interior paint, white, 10 l", "Vanadzor", "Paints", "pcs", 11800, "available", 300},
    {14, "INS-50", "Mineral wool 50 mm", "Rockwool", "Insulation", "m2", 1650, "available", 90},
    {14, "GYP-12", "Gypsum board 12.5 mm", "Knauf", "Building materials", "sheet", 3650, "available", 200},
    {14, "CEM-M400", "Cement M400, 50 kg", "Ararat Cement", "Building materials", "bag", 3550, "available", 0},
    {18, "LED-E27-9", "LED bulb 9 W, E27", "Philux", "Lighting", "pcs", 790, "available", 0},
    {18, "LED-E27-12", "LED bulb 12 W, E27", "Philux", "Lighting", "pcs", 1100, "preorder", 0},
    {22, "NYM-3X2.5", "Cable NYM 3x2.5 mm\u00B2", "Kapan Kabel", "Cables", "m", 495, "available", 10},
    {22, "SOC-2W", "Socket, double, white", "Legrano", "Electrical", "pcs", 1900, "available", 0},
    {25, "BRK-16A", "Circuit breaker 16 A", "Schnell", "Electrical", "pcs", 2600, "available", 0},
    {25, "SOC-2W", "Socket, double, white", "Legrano", "Electrical", "pcs", 1750, "unavailable", 0},
};


// A catalog picture: the item's colour with a lighter box on it.
QByteArray itemPicture(qint64 id)
{
    QImage image(240, 240, QImage::Format_RGB32);
    // The hue follows the id, so an item keeps its colour from start to start. Id 10 gives 470 %
    // 360 = 110 for the background and 620 % 360 = 260 for the box; the offset of 150 keeps the
    // two apart.
    image.fill(QColor::fromHsv(int((id * 47) % 360), 80, 205));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(int((id * 47 + 150) % 360), 40, 250));
    painter.drawRoundedRect(QRectF(60, 50, 120, 140), 18, 18);
    // The painter has to finish before the image is encoded, since it is still active on the image
    // until then.
    painter.end();
    return pngBytes(image);
}

// Copies the body's members into the row, but never its id.
void writeInto(Json &row, const Json &body)
{
    // The object test comes first in the condition, so a body that is an array, a plain value or
    // null copies nothing and key() isn't called on it. Members that the body leaves out keep
    // their value in the row, which makes an update a partial one.
    for (auto it = body.begin(); body.is_object() && it != body.end(); ++it) {
        if (it.key() != "id")
            row[it.key()] = it.value();
    }
}

// Returns a pointer into the caller's list, so that a change through it changes the stored row. It
// must not be used after the list has grown or shrunk. Null means that no row has the id.
Json *findIn(QList<Json> &rows, qint64 id)
{
    for (Json &row : rows) {
        if (asInt(member(row, "id")) == id)
            return &row;
    }
    return nullptr;
}

// Starts from an empty array, so that a supplier or item without entries is answered with [] and
// not with null.
Json listOf(const QList<Json> &rows)
{
    Json list = Json::array();
    for (const Json &row : rows)
        list.push_back(row);
    return list;
}

} // namespace

// Gives a default-constructed SupplierBooks for a server that registerSuppliersRoutes hasn't been
// called for, so the routes have to be registered before the books are asked for.
SupplierBooks supplierBooksOf(const DemoServer &server) { return booksByServer().value(&server); }

// How many drams one unit of the currency is worth. AMD gives 1, and so does a code that isn't
// listed, an empty one included. Dividing two of these values gives the rate between any two
// listed currencies: USD to EUR is 390 / 420, about 0.93.
double dramsPer(const QString &currency)
{
    if (currency == u"USD")
        return 390;
    if (currency == u"EUR")
        return 420;
    if (currency == u"RUB")
        return 4.3;
    if (currency == u"GEL")
        return 145;
    return 1;
}

// Seeds the data and registers the handlers in order of need: the price-list count on a supplier
// needs the lists, the price routes take the filled book, and the import publishes through what
// those routes return. Handlers share the book and the import state by shared_ptr but hold the two
// collections by reference, so these must keep their address for as long as the server answers.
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
    for (qsizetype i = 0; i < qsizetype(std::size(kMoreSuppliers)); ++i) {
        const SupplierSeed &seed = kMoreSuppliers[i];
        const qint64 id = 7 + i;
        // Pads the number to three digits with zeros, the form that next-code and the creation of
        // a supplier use too: 7 becomes SUP-007.
        const std::string code = "SUP-" + QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0')).toStdString();
        Json row = supplierRow(id, seed.name, code.c_str(), seed.legal, seed.status, seed.currency, seed.city,
                               seed.country, seed.preferred, seed.email);
        // Replaces the date from supplierRow, which would be negative for the higher ids. Here id
        // 7 gives 309 days and id 25 still gives 75.
        row["created_at"] = daysAgo(int(400 - id * 13));
        // Notes go to ids 8, 12, 16, 20 and 24, a website to 9, 12, 15, 18, 21 and 24. Supplier 12
        // and supplier 24 have both, others neither, so a client meets filled and null members in
        // every combination.
        if (id % 4 == 0)
            row["notes"] = "Delivers on Tuesdays and Fridays; orders before noon ship the same week.";
        // The website is made from the part of the e-mail address after the "@", which relies on
        // each seeded supplier having an address with one.
        if (id % 3 == 0)
            row["website"] = "https://" + std::string(seed.email).substr(std::string(seed.email).find('@') + 1);
        suppliers.add(row);
    }
    // The result of find is used without a test because row 1 was added above. The last of the
    // three lines writes into the address object that supplierRow made.
    suppliers.find(1)->operator[]("notes") = "Main supplier of building materials. Prices are reviewed every quarter.";
    suppliers.find(1)->operator[]("website") = "https://ararat-build.am";
    suppliers.find(1)->operator[]("address")["address_line1"] = "12 Tigran Mets Ave";
    // Both conditions must hold: the status asked for, and the search text in at least one of the
    // four named members as containsSearch judges it.
    suppliers.keep = [](const Json &row, const DemoRequest &r) {
        return matches(row, "status", r.queryText("status"))
               && containsSearch(row, r.queryText("search"), {"display_name", "legal_name", "supplier_code", "email"});
    };

    // The stored address comes back as the first of "addresses", the way the service lists them.
    const auto withAddresses = [](const Json &row, const DemoRequest &) {
        Json shown = row;
        const Json &address = member(row, "address");
        shown["addresses"] = address.is_object() ? Json::array({address}) : Json::array();
        return shown;
    };
    suppliers.present = withAddresses;
    // Holds only until the price lists exist; further down it is replaced by a version that adds
    // their count.
    suppliers.presentListed = withAddresses;
    // Owns the contacts, items, image rows, picture bytes and id counters. The handlers capture
    // the shared_ptr by value, which keeps the book alive after this function returns.
    auto book = std::make_shared<SupplierBook>();
    // Shows the next code without using it up: asking twice gives the same answer. The counter
    // moves only when a supplier is created.
    server.route(QStringLiteral("GET"), QStringLiteral("/company/suppliers/next-code"), [book](const DemoRequest &) {
        Json data = Json::object();
        data["code"] = QStringLiteral("SUP-%1").arg(book->nextCode, 3, 10, QLatin1Char('0')).toStdString();
        return DemoReply::ok(data);
    }, false, true);
    // The body is copied before the code is looked at, so a code sent by the client is kept and
    // only an empty one is filled in. With nextCode at 26 such a supplier gets SUP-026.
    suppliers.write = [book](Json &row, const DemoRequest &r, bool creating) {
        writeInto(row, r.body);
        if (creating && textOf(row, "supplier_code").isEmpty())
            row["supplier_code"] = QStringLiteral("SUP-%1").arg(book->nextCode, 3, 10, QLatin1Char('0')).toStdString();
        // Counts up on creation even if the body brought its own code. A client that fetched
        // next-code and sent it back would otherwise be offered the same code again.
        if (creating)
            ++book->nextCode;
    };

    // ---- Price lists: changed below "/company/suppliers/price-lists", listed and made per supplier
    DemoCollection &priceLists = server.collection(QStringLiteral("/company/suppliers/price-lists"),
                                                   QStringLiteral("supplier_prices"), QStringLiteral("Price list"),
                                                   {DemoVerb::Get, DemoVerb::Update, DemoVerb::Delete}, true);
    priceLists.label = QStringLiteral("price lists");
    // A list's id is ten times its supplier's id plus a running number, such as 141 for supplier
    // 14. From list 71 on, items_count equals the number of rows that kItems holds for that
    // supplier, so the two have to be changed together.
    priceLists.add(priceListRow(11, 1, "Retail 2026", "AMD", "active", 148));
    priceLists.add(priceListRow(12, 1, "Imported hardware", "EUR", "active", 36));
    priceLists.add(priceListRow(13, 1, "Seasonal offers", "", "inactive", 12));
    priceLists.add(priceListRow(21, 2, "Spring catalogue", "EUR", "active", 210));
    priceLists.add(priceListRow(31, 3, "Cables and lighting", "USD", "active", 95));
    priceLists.add(priceListRow(41, 4, "Glass and mirrors", "GEL", "active", 54));
    priceLists.add(priceListRow(51, 5, "Paper 2025", "AMD", "inactive", 40));
    priceLists.add(priceListRow(71, 7, "Plumbing 2026", "AMD", "active", 2));
    priceLists.add(priceListRow(81, 8, "Paints", "AMD", "active", 1));
    priceLists.add(priceListRow(141, 14, "Insulation and boards", "AMD", "active", 3));
    priceLists.add(priceListRow(181, 18, "Lighting", "AMD", "active", 2));
    priceLists.add(priceListRow(221, 22, "Cables and sockets", "AMD", "active", 2));
    priceLists.add(priceListRow(251, 25, "Electrical", "AMD", "active", 2));
    // Queries the collection on each call instead of keeping a result, so lists that were added,
    // moved or deleted since are taken into account. The copies of this lambda in the handlers
    // still refer to the one collection.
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
                     // The name is tested before a row is built, so a refused request leaves
                     // nothing behind. A name of spaces alone counts as missing.
                     if (textOf(r.body, "name").trimmed().isEmpty())
                         return DemoReply::fail(422, QStringLiteral("The price list needs a name"));
                     // The defaults come first and the body is laid over them, so a request with
                     // only a name makes an active, empty list in AMD.
                     Json row = priceListRow(0, r.capturedId(), "", "AMD", "active", 0);
                     row.erase("id");
                     for (auto it = r.body.begin(); r.body.is_object() && it != r.body.end(); ++it)
                         row[it.key()] = it.value();
                     // Set after the body was copied, so the supplier in the path wins over a
                     // supplier_id in the body.
                     row["supplier_id"] = r.capturedId();
                     return DemoReply::ok(priceLists.add(row));
                 }, false, true);

    // Each supplier's number of price lists rides on its row.
    suppliers.presentListed = [withAddresses, listsOf](const Json &row, const DemoRequest &r) {
        Json shown = withAddresses(row, r);
        shown["price_lists_count"] = listsOf(asInt(member(row, "id"))).size();
        return shown;
    };

    // ---- Contacts, catalog items and their pictures, per supplier -----------------------
    for (const ContactSeed &c : kContacts) {
        Json row = Json::object();
        row["id"] = book->nextContact++;
        row["supplier_id"] = c.supplierId;
        row["first_name"] = c.first;
        row["last_name"] = c.last;
        row["job_title"] = c.role;
        // An empty seed text becomes null, so that a missing address or phone is told apart from a
        // value.
        row["email"] = *c.email ? Json(c.email) : Json();
        row["phone"] = *c.phone ? Json(c.phone) : Json();
        row["mobile"] = nullptr;
        row["notes"] = nullptr;
        row["is_primary"] = c.primary ? 1 : 0;
        row["is_active"] = 1;
        book->contacts[c.supplierId].append(row);
    }
    for (const ItemSeed &item : kItems) {
        Json row = Json::object();
        const qint64 id = book->nextItem++;
        row["id"] = id;
        row["supplier_id"] = item.supplierId;
        row["item_name"] = item.name;
        row["supplier_sku"] = item.sku;
        row["manufacturer_sku"] = item.sku;
        row["barcode"] = nullptr;
        row["brand"] = item.brand;
        row["category"] = item.category;
        row["description"] = nullptr;
        row["unit"] = item.unit;
        row["unit_price"] = item.price;
        row["availability"] = item.availability;
        row["shipping_cost_per_unit"] = item.shipping;
        row["is_active"] = 1;
        book->items[item.supplierId].append(row);
        // Every other item has a picture of its own.
        if (id % 2 == 1) {
            // A picture is stored in two places: the row with its URL under the item's id, the
            // bytes under the picture's own id. The number in the URL is that picture id, and the
            // file route at the end of this section looks the bytes up by it.
            Json image = Json::object();
            const qint64 imageId = book->nextImage++;
            image["id"] = imageId;
            image["file_url"] = "/uploads/supplier-items/" + std::to_string(imageId) + ".png";
            book->images[id].append(image);
            book->uploads.insert(imageId, itemPicture(id));
        }
    }
    // Looks the supplier up on each request, so one that has been deleted also closes the routes
    // to its contacts and items.
    const auto known = [&suppliers](const DemoRequest &r) { return suppliers.find(r.capturedId()) != nullptr; };
    const auto notFound = [] { return DemoReply::fail(404, QStringLiteral("Supplier not found")); };
    // The nested lists: GET and POST on the list, PUT and DELETE on one row.
    const auto nested = [&server, book, known, notFound](const QString &tail, QHash<qint64, QList<Json>> SupplierBook::*store,
                                                          qint64 SupplierBook::*nextId, const char *required,
                                                          const QString &refusal) {
        const QString list = QStringLiteral("/company/suppliers/(\\d+)/") + tail;
        // Reads with value(), which doesn't add an entry to the map for a supplier that has no
        // rows yet.
        server.route(QStringLiteral("GET"), list, [book, store, known, notFound](const DemoRequest &r) {
            return known(r) ? DemoReply::ok(listOf(((*book).*store).value(r.capturedId()))) : notFound();
        }, false, true);
        server.route(QStringLiteral("POST"), list, [book, store, nextId, known, notFound, required, refusal](const DemoRequest &r) {
            if (!known(r))
                return notFound();
            if (textOf(r.body, required).trimmed().isEmpty())
                return DemoReply::fail(422, refusal);
            Json row = Json::object();
            // The id is taken from the counter before the body is copied in. As writeInto skips
            // "id", a client can't choose or overwrite it.
            row["id"] = ((*book).*nextId)++;
            row["supplier_id"] = r.capturedId();
            writeInto(row, r.body);
            ((*book).*store)[r.capturedId()].append(row);
            return DemoReply::ok(row);
        }, false, true);
        server.route(QStringLiteral("PUT"), list + QStringLiteral("/(\\d+)"), [book, store, known, notFound](const DemoRequest &r) {
            // The supplier is checked first, so an unknown one adds no empty list to the map. The
            // second captured number is the row's id, searched only among this supplier's rows:
            // another supplier's contact is answered with 404.
            Json *row = known(r) ? findIn(((*book).*store)[r.capturedId()], r.capturedId(2)) : nullptr;
            if (!row)
                return notFound();
            writeInto(*row, r.body);
            return DemoReply::ok(*row);
        }, false, true);
        server.route(QStringLiteral("DELETE"), list + QStringLiteral("/(\\d+)"), [book, store, known, notFound](const DemoRequest &r) {
            QList<Json> &rows = ((*book).*store)[r.capturedId()];
            const qint64 id = r.capturedId(2);
            // Looks for the row before removing it, so deleting the same row a second time gives a
            // 404 and not a success.
            if (!known(r) || !findIn(rows, id))
                return notFound();
            rows.removeIf([id](const Json &row) { return asInt(member(row, "id")) == id; });
            return DemoReply::ok();
        }, false, true);
    };
    nested(QStringLiteral("contacts"), &SupplierBook::contacts, &SupplierBook::nextContact, "first_name",
           QStringLiteral("The contact needs a first name"));
    nested(QStringLiteral("catalog-items"), &SupplierBook::items, &SupplierBook::nextItem, "item_name",
           QStringLiteral("The item needs a name"));

    const QString images = QStringLiteral("/company/suppliers/(\\d+)/catalog-items/(\\d+)/images");
    // The item must belong to the supplier in the path, not merely exist. Item 1 of supplier 1,
    // for instance, can't be reached below supplier 3.
    const auto itemKnown = [book, known](const DemoRequest &r) {
        return known(r) && findIn(book->items[r.capturedId()], r.capturedId(2)) != nullptr;
    };
    server.route(QStringLiteral("GET"), images, [book, itemKnown, notFound](const DemoRequest &r) {
        return itemKnown(r) ? DemoReply::ok(listOf(book->images.value(r.capturedId(2)))) : notFound();
    }, false, true);
    server.route(QStringLiteral("POST"), images, [book, itemKnown, notFound](const DemoRequest &r) {
        if (!itemKnown(r))
            return notFound();
        Json added = Json::array();
        for (const DemoFile &file : r.files) {
            // Files sent under another field name are passed over. If no file is left, the reply
            // is a 422, as the list of added pictures stays empty.
            if (file.field != u"images")
                continue;
            // Judges the content by decoding it, whatever the file is called; fromData gives a
            // null image for bytes it can't read as a picture.
            if (QImage::fromData(file.bytes).isNull())
                return DemoReply::fail(422, QStringLiteral("Only pictures can be added"));
            Json image = Json::object();
            const qint64 imageId = book->nextImage++;
            image["id"] = imageId;
            image["file_url"] = "uploads/supplier-items/" + std::to_string(imageId) + ".png";
            book->uploads.insert(imageId, file.bytes);
            book->images[r.capturedId(2)].append(image);
            added.push_back(image);
        }
        return added.empty() ? DemoReply::fail(422, QStringLiteral("Attach a picture")) : DemoReply::ok(added);
    }, false, true);
    server.route(QStringLiteral("DELETE"), images + QStringLiteral("/(\\d+)"), [book, itemKnown, notFound](const DemoRequest &r) {
        QList<Json> &rows = book->images[r.capturedId(2)];
        const qint64 id = r.capturedId(3);
        // The picture has to be listed under the item in the path, so a picture id of another item
        // is answered with 404.
        if (!itemKnown(r) || !findIn(rows, id))
            return notFound();
        rows.removeIf([id](const Json &row) { return asInt(member(row, "id")) == id; });
        return DemoReply::ok();
    }, false, true);
    server.file(QStringLiteral("/uploads/supplier-items/([0-9]+)\\.png"), [book](const DemoRequest &r) {
        // The captured number is the picture's id, the key under which the seed and the upload
        // store the bytes. constFind tells a missing picture from an entry without adding one.
        const auto it = book->uploads.constFind(r.capturedId());
        if (it == book->uploads.constEnd())
            return DemoReply::fail(404, QStringLiteral("No such picture"));
        return DemoReply::raw(*it, "image/png");
    });

    // ---- Versions, price items and share links of the lists, priced from the catalog
    const std::shared_ptr<PriceBook> prices = registerSupplierPriceRoutes(server, suppliers, priceLists, book);
    booksByServer().insert(&server, SupplierBooks{book, prices});
    // The version an offer comes from: the first published one of the supplier's first list.
    const auto currentVersion = [prices](const QList<Json> &lists) -> const Json * {
        if (lists.isEmpty())
            return nullptr;
        const qint64 listId = asInt(member(lists.first(), "id"));
        for (const Json &v : prices->versions) {
            if (asInt(member(v, "price_list_id")) == listId && textOf(v, "status") == u"published")
                return &v;
        }
        return nullptr;
    };

    // ---- Current prices: every active supplier's catalog items, converted to the currency asked
    server.route(QStringLiteral("GET"), QStringLiteral("/company/suppliers/prices/current"),
                 [book, &suppliers, listsOf, currentVersion](const DemoRequest &r) {
                     // The currency is compared in capitals, so "usd" works as well. Without one,
                     // offers are compared in drams.
                     const QString target = r.queryText("currency").isEmpty() ? QStringLiteral("AMD") : r.queryText("currency").toUpper();
                     const QString search = r.queryText("search");
                     Json offers = Json::array();
                     for (const Json &supplier : suppliers.rows()) {
                         if (textOf(supplier, "status") != u"active")
                             continue;
                         const qint64 supplierId = asInt(member(supplier, "id"));
                         const QString currency = textOf(supplier, "default_currency");
                         // Lists and version are looked up once per supplier, since they are the
                         // same for each of its items.
                         const QList<Json> lists = listsOf(supplierId);
                         const Json *version = currentVersion(lists);
                         for (const Json &item : book->items.value(supplierId)) {
                             // A hit in either place is enough. When the search matches the
                             // supplier's name, all of its items are offered, not only those whose
                             // own name or code contains the text.
                             if (!containsSearch(item, search, {"item_name", "supplier_sku"})
                                 && !containsSearch(supplier, search, {"display_name"}))
                                 continue;
                             // Catalog items can be written by clients with members of any type. A
                             // price or shipping cost that isn't a number counts as 0, because
                             // reading it as a double would throw.
                             const double price = member(item, "unit_price").is_number() ? member(item, "unit_price").get<double>() : 0;
                             const double shipping = member(item, "shipping_cost_per_unit").is_number()
                                                         ? member(item, "shipping_cost_per_unit").get<double>() : 0;
                             const double rate = dramsPer(currency) / dramsPer(target);
                             Json offer = Json::object();
                             offer["supplier_id"] = supplierId;
                             offer["supplier_name"] = member(supplier, "display_name");
                             offer["is_preferred"] = member(supplier, "is_preferred");
                             offer["catalog_item_id"] = member(item, "id");
                             offer["product_name"] = member(item, "item_name");
                             offer["supplier_sku"] = member(item, "supplier_sku");
                             offer["unit"] = member(item, "unit");
                             // Stays in the supplier's own currency, as does the shipping cost;
                             // only comparison_landed_cost is converted.
                             offer["unit_price"] = price;
                             offer["currency"] = currency.toStdString();
                             offer["target_currency"] = target.toStdString();
                             offer["shipping_cost_per_unit"] = shipping;
                             // Price and shipping are added before the conversion, and the result
                             // is rounded to two decimals only at the end. For 1.25 USD plus 0.05
                             // shipping in drams that is 1.30 * 390 = 507. For 520 AMD in euros it
                             // is 520 / 420 = 1.238, shown as 1.24.
                             offer["comparison_landed_cost"] = std::round((price + shipping) * rate * 100) / 100;
                             offer["availability"] = member(item, "availability");
                             offer["price_list_name"] = lists.isEmpty() ? Json() : member(lists.first(), "name");
                             // A supplier may have items but no list or no published version. The
                             // offer is still listed, with null in these members.
                             offer["version_number"] = version ? member(*version, "version_number") : Json();
                             offer["effective_from"] = version ? member(*version, "effective_from") : Json();
                             offer["effective_to"] = nullptr;
                             offers.push_back(offer);
                         }
                     }
                     return DemoReply::ok(offers);
                 }, false, true);

    // ---- The import ---------------------------------------------------------------
    server.route(QStringLiteral("POST"), QStringLiteral("/company/suppliers/imports/preview"),
                 [state, &suppliers, &priceLists](const DemoRequest &r) {
                     // If several files are sent in the field "file", the last one is used.
                     const DemoFile *file = nullptr;
                     for (const DemoFile &f : r.files) {
                         if (f.field == u"file")
                             file = &f;
                     }
                     if (!file)
                         return DemoReply::fail(422, QStringLiteral("Attach the price list file"), QStringLiteral("FILE_REQUIRED"));
                     // The form's values are read as text and converted. Text that is no number
                     // gives 0, and since the seeded ids start at 1, it normally ends in the 404
                     // below.
                     const qint64 supplierId = textOf(r.body, "supplier_id").toLongLong();
                     if (!suppliers.find(supplierId))
                         return DemoReply::fail(404, QStringLiteral("Supplier not found"));
                     const QString listText = textOf(r.body, "price_list_id");
                     // A list that was asked for must exist and belong to the supplier, otherwise
                     // the request is refused. An empty price_list_id isn't an error in itself: it
                     // means a new list, which then needs a name.
                     const Json *list = listText.isEmpty() ? nullptr : priceLists.find(listText.toLongLong());
                     if (!listText.isEmpty() && (!list || asInt(member(*list, "supplier_id")) != supplierId))
                         return DemoReply::fail(404, QStringLiteral("Price list not found"), QStringLiteral("PRICE_LIST_NOT_FOUND"));
                     if (!list && textOf(r.body, "price_list_name").trimmed().isEmpty())
                         return DemoReply::fail(422, QStringLiteral("Choose a price list or name a new one"));
                     // toInt gives 0 for a missing or unreadable value, so such a request is
                     // refused here together with 0 and negative numbers.
                     const int headerRow = textOf(r.body, "header_row").toInt();
                     if (headerRow < 1)
                         return DemoReply::fail(422, QStringLiteral("The header row must be 1 or more"));

                     // The name's last suffix alone decides how the file is handled, without
                     // regard to case: "PRICES.CSV" is read as CSV. A spreadsheet's bytes aren't
                     // opened at all, as the sample stands in for them.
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
                         // The first sheet is the choice unless the name asked for matches another
                         // one exactly, so an empty or unknown sheet_name shows "Prices". The
                         // reply names the sheet that was really used.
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

                     // Maps each field to a header, not the other way round. The first matching
                     // column wins: with the headers "Code" and "SKU", supplier_sku is fed by
                     // "Code". The header is kept in its own spelling, because cellOf looks for
                     // that exact text.
                     Json suggested = Json::object();
                     for (const QString &header : sheet.headers) {
                         const QString field = knownField(header);
                         if (!field.isEmpty() && !suggested.contains(field.toStdString()))
                             suggested[field.toStdString()] = header;
                     }
                     // A mapping sent by the client replaces the suggestion as a whole. The two
                     // aren't merged, so a column the user has unmapped doesn't return through the
                     // suggestion. The reply contains both.
                     Json mapping = suggested;
                     if (const Json sent = json::parse(textOf(r.body, "mapping").toUtf8()); sent.is_object())
                         mapping = sent;
                     const QString currency = textOf(r.body, "currency").toUpper();
                     const QString priceColumn = textOf(mapping, "unit_price");
                     const QString currencyColumn = textOf(mapping, "currency");
                     QList<Json> valid;
                     Json errors = Json::array();
                     Json rows = Json::array();
                     for (int i = 0; i < sheet.rows.size(); ++i) {
                         const QStringList &row = sheet.rows.at(i);
                         // The reply shows at most 50 rows, faulty ones among them, but the loop
                         // goes on: the checks, the totals and the commit cover the whole file.
                         if (rows.size() < 50)
                             rows.push_back(textList(row));
                         const int line = headerRow + i + 1;
                         Json error = Json::object();
                         const QString price = cellOf(sheet, row, priceColumn);
                         const QString rowCurrency = cellOf(sheet, row, currencyColumn).toUpper();
                         bool number = false;
                         price.toDouble(&number);
                         // At most one error is reported per row, the price before the currency.
                         // With no price column mapped the price isn't tested, so that a preview
                         // can be shown before the mapping is complete. An empty currency cell is
                         // taken to mean the currency of the list.
                         if (!priceColumn.isEmpty() && !number) {
                             error["error_code"] = "INVALID_PRICE";
                             error["error_message"] = QStringLiteral("The price \"%1\" is not a number").arg(price);
                         } else if (!rowCurrency.isEmpty() && rowCurrency != currency) {
                             error["error_code"] = "CURRENCY_MISMATCH";
                             error["error_message"] = QStringLiteral("The row is priced in %1, the price list in %2").arg(rowCurrency, currency);
                         }
                         // A row with an error is reported and left out of valid. The rest can
                         // still be committed: of six rows with one bad price, five are imported.
                         if (!error.empty()) {
                             error["row_number"] = line;
                             errors.push_back(error);
                             continue;
                         }
                         Json item = Json::object();
                         item["supplier_sku"] = cellOf(sheet, row, textOf(mapping, "supplier_sku"));
                         item["item_name"] = cellOf(sheet, row, textOf(mapping, "item_name"));
                         const QString unit = cellOf(sheet, row, textOf(mapping, "unit"));
                         // Rows without a unit are counted in pieces, so each price item has one.
                         item["unit"] = unit.isEmpty() ? QStringLiteral("pcs") : unit;
                         item["unit_price"] = price.toDouble();
                         valid.append(item);
                     }
                     const QString batchId = QStringLiteral("PLI-") + QString::number(state->nextBatch++);
                     ImportBatch batch;
                     batch.supplierId = supplierId;
                     batch.priceListId = list ? std::optional<qint64>(asInt(member(*list, "id"))) : std::nullopt;
                     batch.currency = currency;
                     batch.rows = sheet.rows.size();
                     batch.errorRows = qint64(errors.size());
                     batch.valid = valid;
                     // The checked items are kept under the batch id, so the commit needs neither
                     // the file nor the mapping again. A new preview with another mapping makes a
                     // batch of its own. The batch is stored even when no row is valid; the commit
                     // then refuses it.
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
                 [state, &priceLists, prices](const DemoRequest &r) {
                     const auto found = state->batches.find(r.match.captured(1));
                     if (found == state->batches.end())
                         return DemoReply::fail(404, QStringLiteral("Import batch not found"));
                     // A reference into the stored batch, not a copy, so that the marks and
                     // results set below last beyond this request.
                     ImportBatch &batch = *found;
                     if (batch.committed)
                         return DemoReply::fail(409, QStringLiteral("This batch has already been imported"), QStringLiteral("BATCH_ALREADY_USED"));
                     const Json &listId = member(r.body, "price_list_id");
                     // A null price_list_id means that a new list is to be made. The choice comes
                     // from the commit's own body, and an id that isn't found is refused instead
                     // of falling back to a new list.
                     Json *list = listId.is_null() ? nullptr : priceLists.find(asInt(listId));
                     if (!listId.is_null() && !list)
                         return DemoReply::fail(404, QStringLiteral("Price list not found"), QStringLiteral("PRICE_LIST_NOT_FOUND"));
                     // The last of the refusals. Up to here nothing has been changed, so a commit
                     // refused for a wrong list can be sent again with the same batch.
                     const qint64 valid = batch.rows - batch.errorRows;
                     if (valid <= 0)
                         return DemoReply::fail(422, QStringLiteral("No row of the file can be imported"), QStringLiteral("NO_VALID_ROWS"));
                     if (!list) {
                         const QString name = textOf(r.body, "price_list_name").trimmed();
                         Json row = priceListRow(0, batch.supplierId, "", "AMD", "active", 0);
                         row.erase("id");
                         // A name of spaces alone is treated like none and replaced by the default
                         // name.
                         row["name"] = name.isEmpty() ? QStringLiteral("Imported prices") : name;
                         row["currency"] = textOf(r.body, "currency");
                         // Points at the row inside the collection, with its id, so the lines
                         // below treat a new list and an existing one alike.
                         list = &priceLists.add(row);
                     }
                     // Set before the rows are published, so that a repeated commit gets the 409
                     // above and the same rows aren't published twice.
                     batch.committed = true;
                     batch.resultListId = asInt((*list)["id"]);
                     // Does the whole import at once. Each option is compared with a single word,
                     // so import_mode counts as "replace" and duplicate_policy as "skip" only when
                     // spelled exactly so; anything else, a missing value included, takes the
                     // other path.
                     const ImportCounts counts = prices->publishImport(batch.resultListId, batch.valid,
                                                                       textOf(r.body, "import_mode") == u"replace",
                                                                       textOf(r.body, "duplicate_policy") == u"skip");
                     batch.versionId = counts.versionId;
                     batch.created = counts.created;
                     batch.updated = counts.updated;
                     (*list)["current_version_id"] = batch.versionId;
                     Json job = Json::object();
                     job["batch_id"] = r.match.captured(1);
                     // The rows are already published at this point. "queued" starts the course of
                     // a background job, which the job queries then play through.
                     job["status"] = "queued";
                     return DemoReply::ok(job);
                 }, false, true);

    server.route(QStringLiteral("GET"), QStringLiteral("/company/suppliers/imports/([^/]+)"),
                 [state](const DemoRequest &r) {
                     const auto found = state->batches.find(r.match.captured(1));
                     // A batch that was only previewed isn't a job yet, so it gets the same answer
                     // as an unknown one.
                     if (found == state->batches.end() || !found->committed)
                         return DemoReply::fail(404, QStringLiteral("Import job not found"));
                     ImportBatch &batch = *found;
                     // Progress depends on the number of queries, not on time: the first answers
                     // 40, the second 80, and the third and later ones "completed". A client that
                     // polls more often therefore finishes sooner.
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
                     // What was neither created nor updated, rows with errors included. Of six
                     // rows with one error, three created and one updated, two are reported as
                     // skipped.
                     stats["skipped"] = batch.rows - batch.created - batch.updated;
                     job["stats"] = stats;
                     job["version_id"] = batch.versionId;
                     job["price_list_id"] = batch.resultListId;
                     return DemoReply::ok(job);
                 }, false, true);
}
