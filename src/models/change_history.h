#pragma once
// The batches of changes the AI assistant executed on the company's data
// ("/change-batches"): a batch as the list and the detail give it, its items
// with their parameters, results and SQL, and the counters of the page.
// Parameters, results and SQL parameters may come as JSON or as a text
// holding JSON (decode). Pure and bounded.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace change_history {

// The most items a detail reply is read into.
inline constexpr int kMaxItems = 10000;

// A text holding JSON as the value it holds; any other value, and a text
// that is no JSON, unchanged.
Json decode(const Json &value);
// A value as a row shows it: null as "null", an object or a list as JSON
// indented by two spaces, anything else its text form.
QString shownValue(const Json &value);

struct ChangeBatch {
    std::optional<qint64> id;   // none: the batch cannot be opened
    QString aiMessage;          // "" when missing
    QString status;             // "pending" when missing
    qint64 totalItems = 0;
    qint64 successItems = 0;
    qint64 failedItems = 0;
    qint64 skippedItems = 0;
    QString firstName;
    QString lastName;
    QString email;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> executedAt;
    QString uuid;               // "" when missing

    static ChangeBatch fromJson(const Json &object);
    // "3/4 ✓ · 1 ✗ · Name": the successes of all, the failures when any, the user's name when any.
    QString summary() const;
    // The user's name, else the e-mail, else "—".
    QString owner() const;
};

struct BatchItem {
    qint64 index = 0;
    QString action;        // "" when missing
    QString status;        // "pending" when missing
    QString description;
    QString entityType;
    std::optional<qint64> entityId;
    Json params;           // decoded
    QString resultMessage;
    Json resultData;       // decoded
    QString sql;
    Json sqlParams;        // decoded
    std::optional<QDateTime> executedAt;

    static BatchItem fromJson(const Json &object);
    // The description and "product #12" (or the type alone), the non-empty ones joined by " · ".
    QString subtitle() const;
    // One (key, shown value) per parameter of an object; else, when there is
    // something to show, the one row ("params", its text form).
    QList<std::pair<QString, QString>> paramRows() const;
    // One row per entry of an object result whose value is not null.
    QList<std::pair<QString, QString>> resultRows() const;
    // The statement, and "\n-- Params: " with the compact JSON of its parameters when it has any.
    QString sqlText() const;
};

struct BatchStats {
    qint64 total = 0;
    qint64 completed = 0;
    qint64 partial = 0;
    qint64 failed = 0;

    static BatchStats fromJson(const Json &data);
};

// The detail reply: its top-level `batch` (else the row it was opened from) and the object `items`.
struct BatchDetail {
    ChangeBatch batch;
    QList<BatchItem> items;

    static BatchDetail fromReply(const Json &reply, const ChangeBatch &row);
};

} // namespace change_history
