#pragma once
// What the server answers a bulk message send with: the accounts it may go
// from, the counts of the recipients it would reach, and the outcome of the
// send with the recipients it could not reach.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <optional>

// An e-mail or Viber account a bulk send may go from.
struct SenderAccount {
    QString key;            // the id as text
    QString group;          // "system", "user", else "company"
    QString label;          // account_label
    QString emailAddress;
    QString senderId;       // the Viber sender name
    QString ownerUserName;

    static SenderAccount fromJson(const Json &object);
};

// The counts of a recipient preview.
struct BulkPreview {
    qint64 total = 0;
    qint64 withMobile = 0;
    qint64 uniqueMobiles = 0;
    qint64 withEmail = 0;
    qint64 uniqueEmails = 0;
    qint64 maxRecipients = 500;   // the most messages one send may make: 500 when missing or below 1

    static BulkPreview fromJson(const Json &object);
};

// A recipient a send could not reach.
struct BulkFailure {
    QString address;   // the number or e-mail address
    QString name;
    QString error;

    static BulkFailure fromJson(const Json &object);
};

// A send's reply.
struct BulkSendResult {
    qint64 sent = 0;               // queued, else sent
    qint64 failed = 0;
    qint64 total = 0;
    bool hasCounts = false;        // it told what went or what failed
    qint64 quotaRejected = 0;
    QString quotaMessage;
    std::optional<qint64> jobId;   // an e-mail send that became a job
    qint64 totalRecipients = 0;    // of that job
    QList<BulkFailure> failures;

    static BulkSendResult fromJson(const Json &object);
};
