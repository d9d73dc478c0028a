#pragma once
// What the custom fields hold for the other areas' records: the codes of
// autonumber fields, issued when a record is saved.

#include "utils/json.h"

#include <QString>

class DemoServer;

// What a save asked of the record's name and SKU once its codes were issued.
struct IssuedCodes {
    QString fillName;   // the code to fill an empty name with, or empty
    QString fillSku;    // likewise the SKU
};

// Replaces each pending "series:<key>" value in `values` (a record's
// "custom_fields") of an autonumber field of `entityType` by a code: the one
// `stored` (the record's values before the save) already holds for the field,
// else the next of that series (the first series when the key is unknown),
// whose counter moves on.
IssuedCodes issueAutonumberCodes(DemoServer &server, const QString &entityType, Json &values,
                                 const Json &stored = nullptr);
