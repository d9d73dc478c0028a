#pragma once
// Calls of the call log and their totals, the detail of one call with its AI
// analysis, and the live calls the call stream tells of.

#include "utils/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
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
    // The operator's share, sent when the totals are asked for one operator.
    qint64 inbound = 0;
    qint64 outbound = 0;
    bool empty = true;   // the server sent no totals at all

    static CallStats fromJson(const Json &object);
};

namespace models {

// The analysis object of a call's detail: `ai_analysis` as an object, or a
// text holding one, read through the bounded parse; every other form (a text
// that is no object, or nests past the parse's depth limit) gives an empty
// object.
Json callAnalysis(const Json &detail);

} // namespace models

// A task the AI analysis proposes.
struct CallActionItem {
    std::optional<QString> title;   // none when the server sent none
    QString priority;
    QString description;
};

// The AI analysis of a call.
struct CallAnalysis {
    QString sentiment;
    std::optional<QString> sentimentScore;   // as the server wrote it
    QString intent;
    QString urgency;
    std::optional<QString> satisfaction;     // out of 10, as the server wrote it
    QString summary;
    QStringList topics;
    QList<CallActionItem> actionItems;

    // `ai_analysis` as an object, or a text holding one (read through the
    // bounded parser); none for every other form and for an empty object.
    static std::optional<CallAnalysis> fromDetail(const Json &detail);
};

// What the detail of a call adds to its row.
struct CallDetail {
    QString transcriptText;
    QString summary;
    bool hasRecording = false;
    std::optional<CallAnalysis> analysis;
    // `ai_analysis` as text, shown as it stands when it holds no analysis.
    QString analysisText;

    static CallDetail fromJson(const Json &object);
};

// The task a call proposes, as the create-task dialog edits it.
struct CallTaskDraft {
    QString title;
    QString description;
    QString priority;
    std::optional<QDate> dueDate;
};

// A call the live stream tells of, with what its events have said so far.
struct LiveCall {
    qint64 id = 0;
    QString direction;
    QString callStatus;
    QString number;           // the other party's, "—" when unknown
    std::optional<QDateTime> startedAt;
    qint64 callDurationSeconds = 0;
    qint64 contactId = 0;
    QString contactName;      // trimmed; empty while no contact is linked
    bool contactIsNew = false;

    static LiveCall fromJson(const Json &object);
    bool outgoing() const { return direction == u"outbound"; }
    // One of the seven statuses of a call that has ended.
    bool ended() const;
    bool missed() const { return callStatus == u"missed" || callStatus == u"no_answer"; }
    // The running (or, once ended, the final) duration as "mm:ss"; empty without a start.
    QString elapsed(const QDateTime &now) const;
};

namespace live_calls {
// The seven statuses of a call that has ended.
bool isFinal(const QString &status);
// Whether an update for a call nobody shows looks like a real call.
bool looksLikeRealCallEvent(const Json &data);
} // namespace live_calls
