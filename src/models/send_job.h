#pragma once
// The bulk-send jobs of e-mail, SMS and Viber as the server lists them, one
// job's detail with its counts by recipient status, and its recipients.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// A bulk-send job of any channel; each channel fills its own fields.
struct SendJob {
    qint64 id = 0;
    std::optional<QString> status;    // as sent; none when missing
    std::optional<QString> subject;   // e-mail
    std::optional<QString> message;   // SMS and Viber
    QString senderName;
    QString senderEmail;
    QString accountLabel;
    QString sender;                   // the Viber sender name
    QString campaignName;
    bool useSystemEmail = false;
    QString userName;                 // who made an e-mail job
    QString createdByName;            // who made an SMS or Viber job
    std::optional<QDateTime> createdAt;
    qint64 sentCount = 0;
    qint64 failedCount = 0;
    std::optional<qint64> totalRecipients;
    QString errorMessage;
    // What a resend starts from: the stored templates, else the sent texts.
    QString subjectTemplate;
    QString bodyTemplate;

    static SendJob fromJson(const Json &object);

    // The status as shown: "pending" when missing.
    QString shownStatus() const { return status.value_or(QStringLiteral("pending")); }
    // Still at work: its status (as sent) is "pending" or "processing".
    bool isRunning() const;
    // "completed", "failed", "partial" or "cancelled" (as shown).
    bool hasEnded() const;
    qint64 total() const { return totalRecipients.value_or(0); }
    // Sent and failed over the total, within 0 and 1 (0 without recipients), and as a rounded percentage.
    double progress() const;
    int percent() const;
};

// The counts of a job's recipients by status, as the server gave them.
struct SendJobBreakdown {
    QList<std::pair<QString, qint64>> counts;   // in the order of `statuses()`, those given

    static SendJobBreakdown fromJson(const Json &object);
    // The recipient statuses, in the order of the queue and the filter.
    static const QStringList &statuses();
    // None when the server gave no count of that status.
    std::optional<qint64> count(const QString &status) const;
};

// A detail reply's `data`: the job under `job` (counts under `breakdown`), or
// the job itself with its own `breakdown`.
struct SendJobDetail {
    SendJob job;
    SendJobBreakdown breakdown;

    static SendJobDetail fromJson(const Json &data);
};

struct SendJobRecipient {
    QString name;            // first and last name
    QString companyName;
    std::optional<QString> status;
    QString email;
    QString mobile;
    qint64 attempts = 0;
    std::optional<QDateTime> sentAt;
    QString lastError;

    static SendJobRecipient fromJson(const Json &object);
    QString shownStatus() const { return status.value_or(QStringLiteral("pending")); }
};
