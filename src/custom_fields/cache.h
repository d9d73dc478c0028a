#pragma once
// The custom field definitions of each entity type, loaded once per session.

#include "models/custom_field.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

// The active definitions of each entity type ("customer", "product"), loaded
// once and shared by every caller until invalidated, the UI language changes
// or the session ends.
class CustomFieldsCache
{
public:
    // Sorted by sort order. Never fails: after a failed load the list cached by
    // then, else an empty one (and nothing is stored).
    static QCoro::Task<QList<CustomFieldDef>> load(QString entityType);
    static void invalidate(const QString &entityType);
    // Forgets every entity type; runs when the signed-in company's session ends.
    static void clear();

private:
    static void watchSession();
    static void followLanguage();
    static QHash<QString, QList<CustomFieldDef>> &entries();
    static quint64 &epoch();
};
