#pragma once
// The rules of the bulk message sheet's widgets that need no widget: the
// edits of the message fields, the entries of the sender and template
// pickers, what a template fills in, and the look of a send's outcome.

#include "areas/bulk_message/bulk_message_area.h"
#include "models/bulk_message.h"
#include "models/message_template.h"

#include <QList>
#include <QString>

namespace bulk_message {

// ---- Text -------------------------------------------------------------------------------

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

// A switch of the e-mail body's mode fills the empty text from the other, and
// converts nothing once both hold something.
EmailBody switchedTo(EmailBody body, bool html);

// ---- Pickers ----------------------------------------------------------------------------

// One entry of a picker: a disabled header or an indented choice.
struct PickerEntry {
    QString value;
    QString text;
    bool header = false;
};
inline constexpr const char *kGroupPrefix = "__group_";
inline constexpr const char *kCategoryPrefix = "__cat_";

// "Name — address · owner" of a sender account.
QString senderLabel(const SenderAccount &account, const QString &channel);
// The accounts under the headers system, company, personal (each when it has any).
QList<PickerEntry> senderEntries(const QList<SenderAccount> &accounts, const QString &channel);
// The templates under their categories, categories and names in text order.
QList<PickerEntry> templateEntries(const QList<MessageTemplate> &templates);
// What a template fills in: the subject and body of an e-mail (its HTML or its
// text, by mode), the message of an SMS or Viber text.
struct ComposeTexts {
    QString subject;
    EmailBody body;
};
ComposeTexts appliedTemplate(const MessageTemplate &tmpl, const QString &channel, bool htmlMode, ComposeTexts texts);

// ---- Result -----------------------------------------------------------------------------

enum class Tone { accent, green, amber, red, muted };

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
ResultLook resultLook(const QString &channel, const BulkOutcome &outcome);

} // namespace bulk_message
