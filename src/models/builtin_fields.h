#pragma once
// The built-in fields a company hides, per record kind ("customer", "lead",
// "product"): in forms (the kind + "_hidden_fields") and as columns of the
// kind's tables (the kind + "_list_hidden_fields"), each a list of field keys
// in the settings map. The fields each kind offers and pure readers of the
// two lists, which keep keys that no field names.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace builtin_fields {

struct FieldDef {
    const char *key;
    const char *icon;   // a Material icon name
};

// The fields of a kind, in the order they are shown; none for an unknown kind.
const QList<FieldDef> &defs(const QString &kind);
// "cset.cf." / "cset.lf." / "cset.pf." + the key.
QString labelKey(const QString &kind, const char *key);
QString hiddenKey(const QString &kind);
QString listHiddenKey(const QString &kind);
// What the tables hide while the setting holds no list.
QStringList defaultListHidden(const QString &kind);

// The keys hidden in forms: the stored list or comma text, once each, in order.
QStringList hiddenOf(const Json &map, const QString &kind);
// The keys hidden in tables: the stored list once each (an empty list stays
// empty); anything that is no list gives the kind's default set.
QStringList listHiddenOf(const Json &map, const QString &kind);
// The list with `key` added at the end (hide) or taken out (show).
QStringList withKey(QStringList keys, const QString &key, bool hidden);

} // namespace builtin_fields
