#pragma once
// The reports the AI builds: a row of the list, what one run returns, a
// delivery schedule, a user a schedule may go to, and one turn of an AI
// conversation (shared with the other objects the AI edits).

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct ReportRow {
    qint64 id = 0;
    QString name;
    QString description;
    QString status;        // "draft" when the server names none
    QString creator;       // first and last name, empty when unknown
    QString accessHash;
    qint64 blockCount = 0;
    qint64 scheduleCount = 0;

    static ReportRow fromJson(const Json &object);
};

// One block of a run. Its rows stay objects: their columns are whatever the
// block's query chose, and the cards read them by the first row's keys.
struct ReportBlock {
    QString label;
    QString error;        // empty when it ran
    QString objectType;   // "list" when the server names none
    QList<Json> rows;     // the object elements of "data"

    static ReportBlock fromJson(const Json &object);
};

// One run: its blocks, object elements only.
struct ReportRun {
    QList<ReportBlock> blocks;
    qint64 durationMs = 0;

    static ReportRun fromJson(const Json &data);
};

struct ReportSchedule {
    qint64 id = 0;
    QString frequency;     // "daily" when the server names none
    qint64 hourOfDay = 0;
    qint64 dayOfWeek = 0;
    qint64 dayOfMonth = 1;
    bool active = false;
    std::optional<QDateTime> nextRunAt;
    // A JSON list, or a text holding one; each element an integer (0 when it is none).
    QList<qint64> recipients;

    static ReportSchedule fromJson(const Json &object);
};

struct ReportUser {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString email;

    static ReportUser fromJson(const Json &object);
};

struct AiTurn {
    QString role;          // "user" when the server names none
    QString content;

    static AiTurn fromJson(const Json &object);
};

