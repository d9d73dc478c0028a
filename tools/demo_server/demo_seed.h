#pragma once
// Helpers every routes file uses to seed and read its rows.

#include "demo_data.h"
#include "models/readers.h"
#include "utils/json.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <initializer_list>

// A picture as the bytes of a file in `format` ("PNG", "JPG"), at QImage's `quality`.
inline QByteArray imageBytes(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A picture as the bytes of a PNG file.
inline QByteArray pngBytes(const QImage &image) { return imageBytes(image, "PNG"); }

// A moment `days` before today at `hour` (a few minutes apart by day), UTC in ISO form.
// An hour of today still to come moves into the last two hours, later hours nearer now,
// so that nothing seeded as past is dated later than now whenever the demo starts.
inline QString daysAgo(int days, int hour = 11)
{
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime at = QDate::currentDate().addDays(-days).startOfDay().addSecs(hour * 3600 + (days % 6) * 600);
    if (at > now)
        at = now.addSecs(-(25 - hour) * 300);
    return at.toUTC().toString(Qt::ISODate);
}

// A local time `days` from today, as the service writes it (UTC, milliseconds). Hours
// beyond the day (a reminder a day before) carry into the next or previous day.
inline QString daysFromNow(int days, int hour, int minute = 0)
{
    const QDateTime local =
        QDateTime(QDate::currentDate().addDays(days), QTime(0, 0)).addSecs(hour * 3600 + minute * 60);
    return local.toUTC().toString(Qt::ISODateWithMs);
}

inline QString nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

inline QString textOf(const Json &object, const char *key) { return models::asString(models::member(object, key)); }

inline Json textOrNull(const char *text) { return text && *text ? Json(text) : Json(); }

// The row's members under `keys` only (a missing one null), as a short list or a summary shows it.
inline Json picked(const Json &row, std::initializer_list<const char *> keys)
{
    Json out = Json::object();
    for (const char *key : keys)
        out[key] = models::member(row, key);
    return out;
}

// A row passes a filter that is not given, or whose value is the text form of its member.
inline bool matches(const Json &row, const char *key, const QString &wanted)
{
    const Json &value = models::member(row, key);
    return wanted.isEmpty() || (!value.is_null() && models::textForm(value) == wanted);
}

// A row passes a search that is not given, or one of whose `keys` holds it, case aside.
inline bool containsSearch(const Json &row, const QString &search, std::initializer_list<const char *> keys)
{
    if (search.isEmpty())
        return true;
    for (const char *key : keys) {
        if (textOf(row, key).contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// As containsSearch, over every text member of the row.
inline bool anyTextContains(const Json &row, const QString &search)
{
    if (search.isEmpty())
        return true;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.value().is_string() && models::asString(it.value()).contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

inline const DemoUser *userById(const DemoData &data, qint64 id)
{
    for (const DemoUser &u : data.users) {
        if (u.id == id)
            return &u;
    }
    return nullptr;
}

// "<prefix>_first_name" and "<prefix>_last_name" of the user, or nulls.
inline void setPerson(Json &object, const char *prefix, const DemoUser *user)
{
    const std::string p(prefix);
    object[p + "_first_name"] = user ? Json(user->firstName) : Json();
    object[p + "_last_name"] = user ? Json(user->lastName) : Json();
}
