#pragma once
// Calls of the call log and their totals.

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// A call of the call log.
struct CallItem {
    qint64 id = 0;
    QString direction;
    std::optional<QString> phoneFrom;
    std::optional<QString> phoneTo;
    qint64 callDurationSeconds = 0;
    qint64 waitSeconds = 0;
    QString callStatus;
    std::optional<QString> summary;
    std::optional<QString> aiAnalysisStatus;
    std::optional<QString> transcriptStatus;
    std::optional<QString> pbxLabel;
    bool hasRecording = false;
    QString contactName;
    QString userName;
    std::optional<QDateTime> createdAt;

    static CallItem fromJson(const Json &object);
    QString durationLabel() const;
    QString otherParty() const;
    bool isMissed() const;
};

struct CallStats {
    qint64 total = 0;
    qint64 missed = 0;
    qint64 completed = 0;
    qint64 avgSeconds = 0;

    static CallStats fromJson(const Json &object);
};

namespace models {

// The analysis object of a call's detail: `ai_analysis` as an object, or a
// text holding one, read through the bounded parse; every other form (a text
// that is no object, or nests past the parse's depth limit) gives an empty
// object.
Json callAnalysis(const Json &detail);

} // namespace models
