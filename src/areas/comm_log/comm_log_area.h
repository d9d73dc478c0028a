#pragma once
// One communication logged with a contact: an exchange, an internal comment or
// a scheduled action (with its time and the colleagues to notify). It goes as
// one POST; with files the request is multipart, the same values as text fields.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct CommLogInput {
    qint64 contactId = 0;
    QString actionType;
    QString channel;
    QString title;     // trimmed by the form
    QString content;   // trimmed by the form
    std::optional<QString> scheduledAt;   // "2026-03-05 09:07"; sent only for a scheduled action
    bool notifyAll = true;
    QList<qint64> notifyIds;              // in the order they were ticked
};

namespace comm_log {

inline const QString kScheduled = QStringLiteral("scheduled_action");

// The values sent, in order; contact_id as a number.
Json body(const CommLogInput &input);

// Sends the entry with the files at `paths`: the refusal text (or the reason
// a file could not be read), or nothing once stored.
QCoro::Task<std::optional<QString>> save(CommLogInput input, QStringList paths);

} // namespace comm_log
