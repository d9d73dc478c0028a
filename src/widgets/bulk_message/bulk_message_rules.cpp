/*
 * Turns plain values into plain values and keeps no state, so a result depends on the arguments
 * and on the texts that i18n::contactsText returns. The picker builders return flat lists where a
 * header row comes before its members and carries a prefixed value; the sheet's choose methods
 * test for that prefix before they take a value as a key. Functions that alter a body or the
 * composed texts take them by value and hand back the copy, with the parts they don't set as they
 * came. An outcome is judged by its status or counts first, and a quota rejection then overrides
 * that look.
 */
#include "widgets/bulk_message/bulk_message_rules.h"

#include "i18n/area_texts.h"

#include <algorithm>
#include <map>

namespace bulk_message {

// ---- Text -------------------------------------------------------------------------------

TextEdit insertText(const QString &text, int start, int end, const QString &token)
{
    if (start < 0 || end < 0)
        start = end = int(text.size());
    // The ends may come in either order or lie past the text. For "hello" with start 9 and end 2,
    // from is 2 and to is 5, so "llo" is replaced and a token of 6 characters leaves the caret at
    // 8.
    const int from = std::min({start, end, int(text.size())});
    const int to = std::min(std::max(start, end), int(text.size()));
    return {text.left(from) + token + text.mid(to), from + int(token.size())};
}

TextEdit wrapSelection(const QString &text, int start, int end, const QString &open, const QString &close)
{
    if (start < 0 || end < 0)
        start = end = int(text.size());
    const int from = std::min({start, end, int(text.size())});
    const int to = std::min(std::max(start, end), int(text.size()));
    const QString selected = text.mid(from, to - from);
    const QString replacement = open + selected + close;
    // With "ab" selected at 0 to 2 and the tags <b> and </b>, the replacement has 9 characters and
    // the caret lands at 9. With nothing selected at 0 it lands at 3, so typing goes on inside the
    // tags.
    const int caret = selected.isEmpty() ? from + int(open.size()) : from + int(replacement.size());
    return {text.left(from) + replacement + text.mid(to), caret};
}

EmailBody switchedTo(EmailBody body, bool html)
{
    // Text of white space alone counts as blank, so a conversion may overwrite it. When both texts
    // are blank, the body comes back unchanged.
    const bool messageBlank = body.message.trimmed().isEmpty();
    const bool htmlBlank = body.html.trimmed().isEmpty();
    if (html && htmlBlank && !messageBlank)
        body.html = paragraphHtml(body.message);
    else if (!html && messageBlank && !htmlBlank)
        body.message = stripHtml(body.html);
    return body;
}

// ---- Pickers ----------------------------------------------------------------------------

QString senderLabel(const SenderAccount &account, const QString &channel)
{
    const bool email = channel == kEmail;
    QString name = account.label;
    if (name.isEmpty())
        name = email ? QStringLiteral("Email") : QStringLiteral("Viber");
    const QString &address = email ? account.emailAddress : account.senderId;
    const QString owner = account.group == u"user" ? account.ownerUserName : QString();
    QString label = name;
    if (!address.isEmpty())
        label += QStringLiteral(" — ") + address;
    if (!owner.isEmpty())
        label += QStringLiteral(" · ") + owner;
    return label;
}

QList<PickerEntry> senderEntries(const QList<SenderAccount> &accounts, const QString &channel)
{
    // The order here is the order of the headers, and an account whose group is not listed gets no
    // entry. The titles stay keys and are translated on each call, so the static list is not tied
    // to one language.
    static const QList<std::pair<QString, const char *>> groups{{QStringLiteral("system"), "c2.groupSystem"},
                                                                {QStringLiteral("company"), "c2.groupCompany"},
                                                                {QStringLiteral("user"), "c2.groupPersonal"}};
    QList<PickerEntry> entries;
    for (const auto &[group, title] : groups) {
        QList<PickerEntry> members;
        for (const SenderAccount &account : accounts) {
            if (account.group == group)
                members.append({account.key, senderLabel(account, channel), false});
        }
        if (members.isEmpty())
            continue;
        entries.append({QLatin1String(kGroupPrefix) + group, i18n::contactsText(QLatin1String(title)), true});
        entries.append(members);
    }
    return entries;
}

QList<PickerEntry> templateEntries(const QList<MessageTemplate> &templates)
{
    // std::map orders the keys by QString's operator<, which compares UTF-16 code units.
    std::map<QString, QList<MessageTemplate>> byCategory;
    for (const MessageTemplate &tmpl : templates) {
        // Trimming puts " News" and "News" under one header.
        QString category = tmpl.category.trimmed();
        if (category.isEmpty())
            category = i18n::contactsText("c2.templateOther");
        byCategory[category].append(tmpl);
    }
    QList<PickerEntry> entries;
    for (auto &[category, members] : byCategory) {
        // Names compare by code units, so "Zeta" comes before "alpha"; templates with equal names
        // keep their incoming order. The sort uses name, while the entry shows pickerName.
        std::stable_sort(members.begin(), members.end(),
                         [](const MessageTemplate &a, const MessageTemplate &b) { return a.name < b.name; });
        entries.append({QLatin1String(kCategoryPrefix) + category, category, true});
        for (const MessageTemplate &tmpl : members)
            entries.append({tmpl.key, tmpl.pickerName, false});
    }
    return entries;
}

// Off e-mail the subject stays as passed in. On e-mail the subject is replaced even by an empty
// one, but only the body of the current mode changes. An absent body falls back to the other: the
// plain text as it stands in HTML mode, the stripped HTML in text mode.
ComposeTexts appliedTemplate(const MessageTemplate &tmpl, const QString &channel, bool htmlMode, ComposeTexts texts)
{
    if (channel != kEmail) {
        texts.body.message = tmpl.message;
        return texts;
    }
    texts.subject = tmpl.subject;
    const QString &html = tmpl.bodyHtml;
    const QString &plain = tmpl.bodyText;
    if (htmlMode)
        texts.body.html = html.isEmpty() ? plain : html;
    else
        texts.body.message = plain.isEmpty() ? stripHtml(html) : plain;
    return texts;
}

// ---- Result -----------------------------------------------------------------------------

ResultLook resultLook(const QString &channel, const BulkOutcome &outcome)
{
    struct JobLook {
        const char *status;
        const char *text;
        Tone tone;
        const char *icon;
    };
    static const JobLook kJobLooks[] = {
        {"pending", "c2.jobPending", Tone::accent, "hourglass_empty"},
        {"processing", "c2.jobProcessing", Tone::accent, "send"},
        {"completed", "c2.jobCompleted", Tone::green, "check_circle"},
        {"partial", "c2.jobPartial", Tone::amber, "warning"},
        {"failed", "c2.jobFailed", Tone::red, "cancel"},
        {"cancelled", "c2.jobCancelled", Tone::muted, "block"},
        {"timeout", "c2.jobStillRunning", Tone::accent, "schedule"},
    };
    ResultLook look;
    const BulkSendResult &result = outcome.result;
    look.jobMode = channel == kEmail && outcome.jobId.has_value();
    if (look.jobMode) {
        look.sent = outcome.jobSent;
        look.failed = outcome.jobFailed;
        look.total = outcome.jobTotal;
        // These values stay when the status matches no row of the table.
        look.text = i18n::contactsText("c2.queued");
        look.icon = QStringLiteral("schedule_send");
        for (const JobLook &j : kJobLooks) {
            if (outcome.jobStatus == QLatin1String(j.status)) {
                look.text = i18n::contactsText(QLatin1String(j.text));
                look.tone = j.tone;
                look.icon = QLatin1String(j.icon);
            }
        }
        // A "timeout" status has the accent tone too, yet does not count as running.
        look.running = outcome.jobStatus == u"pending" || outcome.jobStatus == u"processing";
    } else {
        look.sent = result.sent;
        look.failed = result.failed;
        look.total = result.total;
        // hasCounts tells a reported zero from no report: 0 sent and 0 failed is "no recipients"
        // with counts and "started" without. Further down, 0 sent and 3 failed is red, 2 sent and
        // 1 failed is amber.
        if (look.failed == 0 && result.hasCounts && look.sent == 0) {
            // Nothing went and nothing failed: no recipient was left to send to.
            look.text = i18n::contactsText("c2.noRecipientsChange");
            look.tone = Tone::muted;
            look.icon = QStringLiteral("info_outline");
        } else if (look.failed == 0) {
            look.text = i18n::contactsText("c2.sendStarted");
            look.tone = Tone::green;
            look.icon = QStringLiteral("check_circle");
        } else if (look.sent < 1) {
            look.text = i18n::contactsText("c2.jobFailed");
            look.tone = Tone::red;
            look.icon = QStringLiteral("cancel");
        } else {
            look.text = i18n::contactsText("c2.jobPartial");
            look.tone = Tone::amber;
            look.icon = QStringLiteral("warning");
        }
    }
    // This comes last so that it wins in both modes: even a red failure turns amber. Without a
    // quota message the text chosen above stays.
    if (result.quotaRejected > 0) {
        look.tone = Tone::amber;
        look.icon = QStringLiteral("warning");
        if (!result.quotaMessage.isEmpty())
            look.text = result.quotaMessage;
    }
    return look;
}

} // namespace bulk_message
