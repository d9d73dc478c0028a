#pragma once
// A custom field as the settings manager lists it, every flag as sent.

#include "utils/json.h"

#include <QString>

// A field as the manager lists it; the edit form sends back what it does not
// show, so the object read stays beside the typed fields.
struct CustomFieldRow {
    qint64 id = 0;
    QString label;
    QString name;
    QString type;   // as the server named it, also one the client does not know
    qint64 sortOrder = 0;
    bool showInList = false;
    bool isRequired = false;
    bool isReadonly = false;
    bool isActive = false;
    Json raw;

    static CustomFieldRow fromJson(const Json &object);
};

// A field as its edit form fills it; a new field also names its key and entity type.
struct CustomFieldInput {
    QString label;
    QString name;          // new fields only
    QString type;
    QString placeholder;   // empty: none
    QString defaultValue;  // empty: none
    Json options;          // a select's choices, an autonumber's settings; else null
    bool required = false;
    bool showInList = false;
    bool searchable = false;
    bool readonly = false;
    qint64 sortOrder = 0;
    QString entityType;    // new fields only
};
