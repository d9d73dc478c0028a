#pragma once
// The AI agents: an agent with its schedule and recipients, the catalogue its
// form starts from (templates, data sources, categories, colours), the users a
// recipient can be picked from, and the record of a run.

#include "utils/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct AgentRecipient {
    QString type;    // "email" or "sms"; "email" when the server sent none
    QString value;
    QString name;

    static AgentRecipient fromJson(const Json &object);
};

// When an agent runs and how it sends: an agent's own values, or a template's
// defaults. A value the server did not send is none, so that each reader
// keeps its own fallback.
struct AgentSchedule {
    std::optional<qint64> periodHours;
    std::optional<QString> channel;
    std::optional<QString> tone;
    std::optional<QString> frequency;
    std::optional<qint64> intervalHours;
    std::optional<qint64> intervalMinutes;
    std::optional<QString> sendMode;
    std::optional<qint64> hour;
    std::optional<qint64> minute;
    std::optional<QString> daysOfWeek;
    std::optional<qint64> dayOfMonth;

    static AgentSchedule fromJson(const Json &object);
};

struct Agent {
    qint64 id = 0;
    QString name;
    std::optional<QString> roleTitle;   // none when the server sent null
    QString description;
    QString status;
    std::optional<QString> avatarColor;   // none for null or empty
    QString templateKey;                  // "custom" when the server sent none
    QString instructions;
    QString explanation;
    std::optional<QString> reportLanguage;
    QStringList dataSources;
    QList<AgentRecipient> recipients;
    AgentSchedule schedule;
    qint64 runsCount = 0;
    std::optional<QDateTime> lastRunAt;
    QString lastRunStatus;
    std::optional<QDateTime> nextRunAt;

    static Agent fromJson(const Json &object);
    bool isActive() const { return status == u"active"; }
};

// A text of the catalogue in both languages.
struct TwoLanguageText {
    QString hy;
    QString en;
};

struct AgentTemplate {
    QString key;
    QString icon;
    QString category;   // "other" when the server sent none
    // The two-language fields by name ("name", "desc", "instructions", "explanation").
    QHash<QString, TwoLanguageText> texts;
    QString roleTitle;
    QStringList dataSources;
    AgentSchedule defaults;

    static AgentTemplate fromJson(const Json &object);
};

// A data source or a template category (whose key is "other" when it has none).
struct AgentLabelled {
    QString key;
    QString icon;
    std::optional<QString> labelHy;
    std::optional<QString> labelEn;

    static AgentLabelled fromJson(const Json &object);
};

struct AgentCatalog {
    QList<AgentTemplate> templates;
    QList<AgentLabelled> sources;
    QList<AgentLabelled> categories;
    QStringList colors;

    static AgentCatalog fromJson(const Json &object);
};

// A company user a recipient can be taken from.
struct AgentUser {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    bool isActive = false;

    static AgentUser fromJson(const Json &object);
};

// One line of a run's delivery results: "EMAIL: …", and whether it reports a failure.
struct DeliveryLine {
    QString text;
    bool failed = false;
};

struct AgentRun {
    qint64 id = 0;
    std::optional<QString> agentName;
    QString status;
    QString triggeredBy;
    QString channel;
    qint64 creditsUsed = 0;
    qint64 durationMs = 0;
    QString aiProvider;
    std::optional<QDateTime> runAt;
    QString errorMessage;
    QString emailSubject;
    QString emailHtml;
    QString smsText;
    // The collected data: the source key and its value in words, in the server's order.
    QList<std::pair<QString, QString>> summary;
    QList<DeliveryLine> deliveries;
    QString conditionNote;
    QList<AgentRecipient> recipients;

    static AgentRun fromJson(const Json &object);
};

namespace models {

QList<DeliveryLine> agentDeliveryLines(const Json &sendResults);
// The note of a skipped run, else of a condition not met; empty when neither.
QString agentConditionNote(const Json &sendResults);

} // namespace models
