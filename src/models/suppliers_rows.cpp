/*
 * Turns supplier JSON into the plain structs and texts the supplier pages show. Each reader takes
 * one JSON object and copies its values out by key, through models::member and the supplier_common
 * helpers, and keeps nothing between calls. Where a value can come under several keys, the
 * candidates stand in order of preference, and some fields get a fixed default when nothing is
 * found. listPage works on a whole reply instead and brings it into one shape, while the text
 * helpers at the end format values that were already read.
 */
#include "models/suppliers_rows.h"

#include "models/readers.h"
#include "models/suppliers.h"

#include <QRegularExpression>

using namespace supplier_common;

namespace {

// The order of the keys matters: the preferred name of a value comes first, the substitutes after
// it.
QString rowText(const Json &record, std::initializer_list<const char *> keys)
{
    return supStr(supPick(record, keys));
}

// The text of a key that may hold an empty text; none when missing or null.
std::optional<QString> plainText(const Json &record, const char *key)
{
    const Json &value = models::member(record, key);
    if (value.is_null())
        return std::nullopt;
    return supStr(value);
}

// A row the server sends without "is_active" counts as active.
bool activeUnlessOff(const Json &record)
{
    const Json &active = models::member(record, "is_active");
    return active.is_null() || supBool(active);
}

// A null or missing value in the data object falls through to the reply's "pagination": data
// {"total": null} with pagination {"total": 42} gives 42. A 0 is not null, so it ends the search
// as a real count.
std::optional<qint64> counterOf(const Json &data, const Json &reply, const char *key)
{
    // The data may also be a bare list of rows, which has no keys to ask; then only "pagination"
    // can supply the counter.
    if (data.is_object()) {
        const Json &value = models::member(data, key);
        if (!value.is_null())
            return supInt(value);
    }
    const Json &pagination = models::member(reply, "pagination");
    if (pagination.is_object()) {
        const Json &value = models::member(pagination, key);
        if (!value.is_null())
            return supInt(value);
    }
    return std::nullopt;
}

} // namespace

namespace suppliers {

QString statusOf(const Json &record)
{
    const Json &status = models::member(record, "status");
    // Only null or missing falls back to "is_active"; an empty status text is taken as it is.
    if (!status.is_null())
        return supStr(status);
    // A record with neither key reads as "inactive", the opposite of contacts and catalog items,
    // where activeUnlessOff takes a missing "is_active" as active.
    return supBool(models::member(record, "is_active")) ? QStringLiteral("active") : QStringLiteral("inactive");
}

SupplierRow readRow(const Json &record)
{
    SupplierRow row;
    row.id = recordId(record);
    row.name = recordName(record);
    row.secondLine = rowText(record, {"supplier_code", "code", "legal_name"});
    if (row.secondLine.isEmpty())
        row.secondLine = kNone;
    row.email = rowText(record, {"email", "primary_email"});
    row.phone = rowText(record, {"phone", "primary_phone"});
    row.currency = rowText(record, {"default_currency", "currency"});
    if (row.currency.isEmpty())
        row.currency = QStringLiteral("AMD");
    row.status = statusOf(record);
    row.preferred = supBool(models::member(record, "is_preferred"));
    row.priceLists = supInt(supPick(record, {"price_lists_count", "price_list_count"}));
    return row;
}

SupplierRecord readRecord(const Json &record)
{
    SupplierRecord s;
    s.id = recordId(record);
    // The name stays empty when no key supplies it, with no dash put in, because the form works on
    // this record too. With "legal_name" as the last candidate, a record holding only that key
    // gets the same text in both name and legalName.
    s.name = rowText(record, {"display_name", "supplier_name", "name", "legal_name"});
    // Read with plainText so that an empty stored text stays distinct from none; the same goes for
    // the website and the tax number.
    s.legalName = plainText(record, "legal_name");
    s.code = rowText(record, {"supplier_code", "code"});
    s.status = statusOf(record);
    s.email = rowText(record, {"email", "primary_email"});
    s.phone = rowText(record, {"phone", "primary_phone"});
    s.website = plainText(record, "website");
    s.currency = rowText(record, {"default_currency", "currency"});
    if (s.currency.isEmpty())
        s.currency = QStringLiteral("AMD");
    s.preferred = supBool(models::member(record, "is_preferred"));
    s.taxNumber = plainText(record, "tax_number");
    s.notes = supStr(models::member(record, "notes"));
    const Json &addresses = models::member(record, "addresses");
    // The order of the tests matters: front() may only be called on an array that has an element.
    // Only the first address is looked at, so when it is not an object the address stays unset
    // even if later entries are objects.
    if (addresses.is_array() && !addresses.empty() && addresses.front().is_object()) {
        const Json &first = addresses.front();
        s.address = SupplierAddress{supStr(models::member(first, "address_line1")), supStr(models::member(first, "city")),
                                    supStr(models::member(first, "country"))};
    }
    return s;
}

SupplierContact readContact(const Json &record)
{
    SupplierContact c;
    c.id = recordId(record);
    c.firstName = supStr(models::member(record, "first_name"));
    c.lastName = supStr(models::member(record, "last_name"));
    c.role = rowText(record, {"job_title", "role", "department"});
    c.email = supStr(models::member(record, "email"));
    c.phone = supStr(models::member(record, "phone"));
    c.mobile = supStr(models::member(record, "mobile"));
    c.notes = supStr(models::member(record, "notes"));
    c.primary = supBool(models::member(record, "is_primary"));
    c.active = activeUnlessOff(record);
    return c;
}

CatalogItem readCatalogItem(const Json &record)
{
    CatalogItem item;
    item.id = recordId(record);
    item.name = rowText(record, {"item_name", "name"});
    item.sku = supStr(models::member(record, "supplier_sku"));
    item.manufacturerSku = supStr(models::member(record, "manufacturer_sku"));
    item.barcode = supStr(models::member(record, "barcode"));
    item.brand = supStr(models::member(record, "brand"));
    item.category = supStr(models::member(record, "category"));
    item.description = supStr(models::member(record, "description"));
    item.active = activeUnlessOff(record);
    return item;
}

CatalogImage readImage(const Json &record)
{
    return CatalogImage{supInt(models::member(record, "id")), supStr(models::member(record, "file_url"))};
}

// Builds a new object and leaves the reply untouched. Both "data" and "pagination" are present in
// the result even when empty, so callers can look them up without a check.
Json listPage(const Json &reply)
{
    Json shaped = Json::object();
    // The rows are filled in before the next key is added to the parent, so this reference is not
    // used after the parent changes.
    Json &rows = shaped["data"] = Json::array();
    for (const Json &record : supList(reply))
        rows.push_back(record);
    Json &pagination = shaped["pagination"] = Json::object();
    const Json &data = supData(reply);
    for (const char *key : {"total", "page", "limit"}) {
        // Each counter is looked up by itself, so "total" may come from the data object while
        // "page" and "limit" come from "pagination". An unknown counter is left out, which keeps
        // it distinct from 0.
        if (const std::optional<qint64> counter = counterOf(data, reply, key))
            pagination[key] = *counter;
    }
    return shaped;
}

// Runs of white space count as one break and outer blanks give no word: " anna  maria smith "
// becomes "AM", "acme" becomes "A" and a blank name gives an empty text.
QString initials(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList parts = name.split(blanks, Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i)
        letters += parts.at(i).left(1);
    return letters.toUpper().trimmed();
}

// An address whose three parts are all empty shows the same dash as no address. Skipping empty
// parts avoids stray separators: an empty first line with city "Yerevan" and country "Armenia"
// gives "Yerevan, Armenia".
QString addressText(const std::optional<SupplierAddress> &address)
{
    if (!address)
        return kNone;
    QStringList parts;
    for (const QString &part : {address->line1, address->city, address->country}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.isEmpty() ? kNone : parts.join(QStringLiteral(", "));
}

QString contactName(const SupplierContact &contact)
{
    QStringList parts;
    for (const QString &part : {contact.firstName, contact.lastName}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.isEmpty() ? kNone : parts.join(u' ');
}

} // namespace suppliers
