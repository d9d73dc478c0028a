#pragma once
// Helpers every routes file uses to seed and read its rows.

#include "models/models.h"
#include "utils/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// A moment `days` before today at `hour` (a few minutes apart by day), UTC in ISO form.
inline QString daysAgo(int days, int hour = 11)
{
    const QDateTime at = QDate::currentDate().addDays(-days).startOfDay().addSecs(hour * 3600 + (days % 6) * 600);
    return at.toUTC().toString(Qt::ISODate);
}

inline QString nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

inline QString textOf(const Json &object, const char *key) { return models::asString(models::member(object, key)); }

// A row passes a filter that is not given, or whose value is the text form of its member.
inline bool matches(const Json &row, const char *key, const QString &wanted)
{
    const Json &value = models::member(row, key);
    return wanted.isEmpty() || (!value.is_null() && models::textForm(value) == wanted);
}
