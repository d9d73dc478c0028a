#pragma once
// What a picker's search finds: one row to show and the value choosing it
// gives, and the reader of a contact into one.

#include "utils/json.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

struct LookupRow {
    QString title{};
    QString subtitle{};                  // empty: no second line
    QVariant value{};                    // what the picker closes with when the row is chosen
    std::optional<QString> avatarName{}; // a leading initials avatar of this name
};

struct PickedContact {
    qint64 contactId = 0;
    QString name;   // the contact's full name
};
Q_DECLARE_METATYPE(PickedContact)

namespace lookup {

// A contact as a row: its full name over its mobile, else its e-mail.
LookupRow contactRow(const Json &object);

} // namespace lookup
