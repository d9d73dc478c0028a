#pragma once
// The rules of the bulk message sheet that need no widget: the HTML to text
// conversion, the recipient preview query and counts, the entries of the
// sender and template pickers, the edits of the message fields, the send
// request and the look of its result.

#include "api/api_client.h"
#include "models/contact.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace bulk_message {

inline const QString kEmail = QStringLiteral("email");
inline const QString kSms = QStringLiteral("sms");
inline const QString kViber = QStringLiteral("viber");

// ---- Text -------------------------------------------------------------------------------

// Line breaks for <br> and </p>, no tags, the four common entities decoded, trimmed.
QString stripHtml(const QString &html);
// The message as one paragraph: "<p>", its trimmed lines joined by "<br>", "</p>".
QString paragraphHtml(const QString &message);

// A text with a collapsed caret.
struct TextEdit {
    QString text;
    int caret = 0;
};
// `token` in place of the selection; a selection that is not valid (negative,
// as in a field that never had a caret) stands at the end of the text.
TextEdit insertText(const QString &text, int start, int end, const QString &token);
// The selection between `open` and `close`, the caret after the whole when
// something was selected, else between the two.
TextEdit wrapSelection(const QString &text, int start, int end, const QString &open, const QString &close);

// The two texts of the e-mail body. A switch of mode fills the empty one from
// the other, and converts nothing once both hold something.
struct EmailBody {
    QString message;
    QString html;
};
EmailBody switchedTo(EmailBody body, bool html);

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
RecipientCounts previewCounts(const Json &data, const QString &channel);
// The most messages one send may make: 500 when missing or below 1.
qint64 maxRecipientsOf(const Json &data);

// ---- Pickers ----------------------------------------------------------------------------

// The JSON objects of a list (none when it is not a list), and of a reply's "data" list.
QList<Json> objectsIn(const Json &list);
QList<Json> rowsOf(const Json &reply);
// Those rows without "is_active" or with it true.
QList<Json> activeTemplates(const Json &reply);

// One entry of a picker: a disabled header or an indented choice.
struct PickerEntry {
    QString value;
    QString text;
    bool header = false;
};
inline constexpr const char *kGroupPrefix = "__group_";
inline constexpr const char *kCategoryPrefix = "__cat_";

// "Name — address · owner" of a sender account.
QString senderLabel(const Json &account, const QString &channel);
// The accounts under the headers system, company, personal (each when it has any).
QList<PickerEntry> senderEntries(const QList<Json> &accounts, const QString &channel);
// The templates under their categories, categories and names in text order.
QList<PickerEntry> templateEntries(const QList<Json> &templates);
// What a template fills in: the subject and body of an e-mail (its HTML or its
// text, by mode), the message of an SMS or Viber text.
struct ComposeTexts {
    QString subject;
    EmailBody body;
};
ComposeTexts appliedTemplate(const Json &tmpl, const QString &channel, bool htmlMode, ComposeTexts texts);

// ---- Sending ----------------------------------------------------------------------------

struct SendInput {
    QString channel;
    QString endpointBase;
    Json filters = Json::object();
    QString senderId;     // the e-mail or Viber account; empty when none is chosen
    QString subject;
    EmailBody body;
    bool htmlMode = false;
    Json campaignFields = Json::object();
};
// The plain text of the body that a send carries.
QString bodyText(const SendInput &input);
// The warning that stops a send, or none when it may go.
std::optional<QString> sendRefusal(const SendInput &input, qint64 unique);
QString sendPath(const QString &endpointBase, const QString &channel);
Json sendBody(const SendInput &input);

// The failed recipients of an e-mail job as rows of the result view.
QList<Json> jobFailureRows(const Json &reply);

// ---- Result -----------------------------------------------------------------------------

enum class Tone { accent, green, amber, red, muted };

struct SendOutcome {
    QString channel;
    Json result = Json::object();   // the send reply's data
    std::optional<qint64> jobId;
    QString jobStatus;
    qint64 jobSent = 0;
    qint64 jobFailed = 0;
    qint64 jobTotal = 0;
};

struct ResultLook {
    QString text;
    Tone tone = Tone::accent;
    QString icon;
    bool jobMode = false;
    qint64 sent = 0;
    qint64 failed = 0;
    qint64 total = 0;
    bool running = false;   // a job still pending or processing
};
ResultLook resultLook(const SendOutcome &outcome);
// The statuses after which a job changes no more.
bool isFinalJobStatus(const QString &status);

} // namespace bulk_message
