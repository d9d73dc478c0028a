/*
 * Holds the field tables of the three record kinds and reads from the settings map which of those
 * fields are hidden. The kind text drives everything: it picks the table and the label prefix, and
 * forms the setting's key. Both readers look up the value by that key, turn it into keys with
 * settingList and drop repeats. They differ when nothing is stored, since only the table reader
 * falls back to a default set. withKey then gives the changed list for one field, and storing it
 * is left to the caller.
 */
#include "models/builtin_fields.h"

#include "models/company_settings.h"
#include "models/readers.h"
#include "services/product_field_visibility.h"

#include <QSet>

namespace builtin_fields {

namespace {

// The set answers whether a key was seen, and the list keeps the order of first appearance, which
// a QSet alone would lose.
QStringList fieldKeysOnce(const QStringList &keys)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &key : keys) {
        if (!seen.contains(key)) {
            seen.insert(key);
            kept.append(key);
        }
    }
    return kept;
}

// The UTF-8 copy of the key lives only for this call. The result is a reference, not a copy, so
// use it while the map is alive and unchanged.
const Json &storedFieldList(const Json &map, const QString &key) { return models::member(map, key.toUtf8().constData()); }

} // namespace

const QList<FieldDef> &defs(const QString &kind)
{
    // The tables are static, so each is built once and the returned reference stays valid after
    // the call. An unknown kind needs the static empty list for the same reason.
    static const QList<FieldDef> customer{
        {"email", "mail"},           {"phone", "call"},        {"mobile", "smartphone"},
        {"company", "business"},     {"source", "center_focus_strong"}, {"date_of_birth", "cake"},
        {"address", "location_on"},  {"notes", "sticky_note_2"}, {"assigned_to", "how_to_reg"},
        {"debit", "payments"},       {"credit", "account_balance_wallet"}, {"balance", "balance"},
        {"last_contact", "history"},
    };
    static const QList<FieldDef> lead{
        {"email", "mail"},       {"phone", "call"},           {"mobile", "smartphone"}, {"company", "business"},
        {"job_title", "work"},   {"source", "center_focus_strong"}, {"status", "toggle_on"}, {"lead_score", "speed"},
        {"notes", "sticky_note_2"}, {"assigned_to", "how_to_reg"},
    };
    static const QList<FieldDef> product{
        {"sku", "qr_code"},           {"category", "layers"},       {"stock_status", "inventory"},
        {"price", "payments"},        {"sale_price", "percent"},    {"currency", "toll"},
        {"stock_quantity", "sell"},   {"images", "image"},          {"short_description", "notes"},
        {"full_description", "subject"}, {"featured", "star_outline"}, {"status", "toggle_on"},
        {"assigned_to", "how_to_reg"}, {"created_by", "edit_note"},
    };
    static const QList<FieldDef> none;
    if (kind == u"customer")
        return customer;
    if (kind == u"lead")
        return lead;
    if (kind == u"product")
        return product;
    return none;
}

QString labelKey(const QString &kind, const char *key)
{
    // Every kind other than customer and lead gets the product prefix, unknown ones included. For
    // example, "lead" with "email" gives "cset.lf.email".
    const QString prefix = kind == u"customer" ? QStringLiteral("cset.cf.")
                           : kind == u"lead"   ? QStringLiteral("cset.lf.")
                                               : QStringLiteral("cset.pf.");
    return prefix + QString::fromLatin1(key);
}

QString hiddenKey(const QString &kind) { return kind + QStringLiteral("_hidden_fields"); }

QString listHiddenKey(const QString &kind) { return kind + QStringLiteral("_list_hidden_fields"); }

QStringList defaultListHidden(const QString &kind)
{
    if (kind == u"customer")
        return {QStringLiteral("phone"), QStringLiteral("source"), QStringLiteral("date_of_birth"),
                QStringLiteral("address"), QStringLiteral("notes"), QStringLiteral("assigned_to")};
    if (kind == u"lead")
        return {QStringLiteral("phone"), QStringLiteral("job_title"), QStringLiteral("notes"), QStringLiteral("assigned_to")};
    if (kind == u"product")
        return ProductFieldVisibility::defaultListHidden();
    return {};
}

QStringList hiddenOf(const Json &map, const QString &kind)
{
    return fieldKeysOnce(company_settings::settingList(storedFieldList(map, hiddenKey(kind))));
}

QStringList listHiddenOf(const Json &map, const QString &kind)
{
    const Json &value = storedFieldList(map, listHiddenKey(kind));
    // An empty stored array means that the company hides no column, so it must not be replaced by
    // the defaults. Testing for an array, not for emptiness, keeps the two cases apart. Comma
    // text, which hiddenOf() accepts, counts as no list here.
    return value.is_array() ? fieldKeysOnce(company_settings::settingList(value)) : defaultListHidden(kind);
}

QStringList withKey(QStringList keys, const QString &key, bool hidden)
{
    // Works on its own copy, so the caller's list stays as it was. Showing removes every
    // occurrence of the key; hiding a key already in the list changes nothing, not even its place.
    if (!hidden)
        keys.removeAll(key);
    else if (!keys.contains(key))
        keys.append(key);
    return keys;
}

} // namespace builtin_fields
