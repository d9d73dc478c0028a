#pragma once
// The supplier module's records as its pages show them, read once per reply
// with the module's lenient readers: a supplier of the list, the whole
// supplier of the detail and its form, a contact, a catalog item and its
// images, and one page of the supplier list with its counters.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <optional>

struct SupplierRow {
    qint64 id = 0;
    QString name;         // "—" when the record names none
    QString secondLine;   // code, else legal name, else "—"
    QString email;
    QString phone;
    QString currency;     // "AMD" when none
    QString status;       // "status", else "active"/"inactive" by "is_active"
    bool preferred = false;
    qint64 priceLists = 0;
};

struct SupplierAddress {
    QString line1;
    QString city;
    QString country;
};

struct SupplierRecord {
    qint64 id = 0;
    QString name;                       // "" when the record names none
    std::optional<QString> legalName;   // none when missing or null; an empty text stays empty
    QString code;
    QString status;
    QString email;
    QString phone;
    std::optional<QString> website;
    QString currency;
    bool preferred = false;
    std::optional<QString> taxNumber;
    QString notes;
    std::optional<SupplierAddress> address;   // the first of "addresses" when it is an object
};

struct SupplierContact {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString role;   // "job_title", "role" or "department"
    QString email;
    QString phone;
    QString mobile;
    QString notes;
    bool primary = false;
    bool active = true;   // the stored "is_active"; true when missing
};

struct CatalogItem {
    qint64 id = 0;
    QString name;   // "item_name" or "name"
    QString sku;
    QString manufacturerSku;
    QString barcode;
    QString brand;
    QString category;
    QString description;
    bool active = true;   // true when "is_active" is missing or null
};

struct CatalogImage {
    qint64 id = 0;
    QString fileUrl;
};

namespace suppliers {

// The status a record shows: its "status" text; when that is missing or null,
// "active" for a true "is_active", else "inactive".
QString statusOf(const Json &record);

SupplierRow readRow(const Json &record);
SupplierRecord readRecord(const Json &record);
SupplierContact readContact(const Json &record);
CatalogItem readCatalogItem(const Json &record);
CatalogImage readImage(const Json &record);
// A page of the supplier list in the shape of every list page: its rows
// under "data", its counters in "pagination", each the data object's value,
// else the reply's "pagination" value, else left out.
Json listPage(const Json &reply);

// The initials of a name: the first character of its first two words, upper-cased.
QString initials(const QString &name);
// The non-empty parts of the address joined with ", ", "—" when none.
QString addressText(const std::optional<SupplierAddress> &address);
// First and last name joined with one space, "—" when both are empty.
QString contactName(const SupplierContact &contact);

} // namespace suppliers
