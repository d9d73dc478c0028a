#pragma once
// The rules of a bulk message send that need no server: the HTML to text
// conversion its body takes, the recipient preview's query and counts, and
// the send's refusal, path and body.

#include "api/request_types.h"
#include "models/bulk_message.h"
#include "models/contact.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace bulk_message {

inline const QString kEmail = QStringLiteral("email");
inline const QString kSms = QStringLiteral("sms");
inline const QString kViber = QStringLiteral("viber");

// Line breaks for <br> and </p>, no tags, the four common entities decoded, trimmed.
QString stripHtml(const QString &html);
// The message as one paragraph: "<p>", its trimmed lines joined by "<br>", "</p>".
QString paragraphHtml(const QString &message);

// The two texts of the e-mail body.
struct EmailBody {
    QString message;
    QString html;
};

// ---- Recipients -------------------------------------------------------------------------

struct RecipientCounts {
    qint64 matched = 0;
    qint64 reachable = 0;
    qint64 unique = 0;
};

QString previewPath(const QString &endpointBase, const QString &channel);
// The filters as text parameters: "cf" spread out as "cf[key]", a list of
// contact ids joined with ",", empty and null values left out.
Query previewQuery(const Json &filters);
// Whether the selected contacts stand for every id of the filters, so the
// counts can be made from them without asking.
bool contactsCoverSelection(const Json &filters, const QList<Contact> &contacts);
// The counts of the selected contacts' addresses on a channel.
RecipientCounts localCounts(const QList<Contact> &contacts, const QString &channel);
RecipientCounts previewCounts(const BulkPreview &preview, const QString &channel);

// ---- Sending ----------------------------------------------------------------------------

// The campaign a send belongs to, and whom it leaves out.
struct BulkCampaign {
    QString name;                 // none when empty
    bool excludeReceived = false;
    QString excludeScope;         // "same_channel" or "any_channel"
    QString freqCapDays;          // as typed
};

struct SendInput {
    QString channel;
    QString endpointBase;
    Json filters = Json::object();
    QString senderId;     // the e-mail or Viber account; empty when none is chosen
    QString subject;
    EmailBody body;
    bool htmlMode = false;
    BulkCampaign campaign;
};
// The plain text of the body that a send carries.
QString bodyText(const SendInput &input);
// The warning that stops a send, or none when it may go.
std::optional<QString> sendRefusal(const SendInput &input, qint64 unique);
QString sendPath(const QString &endpointBase, const QString &channel);
Json sendBody(const SendInput &input);

// The statuses after which a job changes no more.
bool isFinalJobStatus(const QString &status);

} // namespace bulk_message
