#include "widgets/bulk_message/bulk_message_rules.h"

#include "i18n/area_texts.h"
#include "models/readers.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

QString accountGroup(const Json &account)
{
    const QString owner = models::textAt(account, "owner_type");
    if (owner == u"system" || owner == u"user")
        return owner;
    return QStringLiteral("company");
}

QString idText(const Json &object) { return models::textAt(object, "id"); }

QString templateName(const Json &tmpl)
{
    return models::asString(models::memberElse(tmpl, "template_name", "name"));
}

// The text of an SMS or Viber template: the first of its text keys present.
QString templateMessage(const Json &tmpl)
{
    for (const char *key : {"content", "body_text", "message", "body"}) {
        const Json &value = models::member(tmpl, key);
        if (!value.is_null())
            return models::textForm(value);
    }
    return QString();
}

qint64 countOf(const Json &data, const char *key) { return models::asInt(models::member(data, key)); }

} // namespace

namespace bulk_message {

// ---- Text -------------------------------------------------------------------------------

QString stripHtml(const QString &html)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression paragraphEnd(QStringLiteral("</p\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString text = html;
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(paragraphEnd, QStringLiteral("\n"));
    text.remove(tag);
    // In this order, so "&amp;lt;" ends as "<".
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return text.trimmed();
}

QString paragraphHtml(const QString &message)
{
    QString inner = message.trimmed();
    inner.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p>") + inner + QStringLiteral("</p>");
}

TextEdit insertText(const QString &text, int start, int end, const QString &token)
{
    if (start < 0 || end < 0)
        start = end = int(text.size());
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
    const int caret = selected.isEmpty() ? from + int(open.size()) : from + int(replacement.size());
    return {text.left(from) + replacement + text.mid(to), caret};
}

EmailBody switchedTo(EmailBody body, bool html)
{
    const bool messageBlank = body.message.trimmed().isEmpty();
    const bool htmlBlank = body.html.trimmed().isEmpty();
    if (html && htmlBlank && !messageBlank)
        body.html = paragraphHtml(body.message);
    else if (!html && messageBlank && !htmlBlank)
        body.message = stripHtml(body.html);
    return body;
}

// ---- Recipients -------------------------------------------------------------------------

QString previewPath(const QString &endpointBase, const QString &channel)
{
    return endpointBase + QStringLiteral("/bulk-") + channel + QStringLiteral("-preview");
}

Query previewQuery(const Json &filters)
{
    Query query;
    if (!filters.is_object())
        return query;
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const Json &value = it.value();
        if (key == u"cf" && value.is_object()) {
            for (auto field = value.begin(); field != value.end(); ++field)
                query.append({QStringLiteral("cf[") + QString::fromStdString(field.key()) + QLatin1Char(']'),
                              models::textForm(field.value())});
            continue;
        }
        // The counts cover the selection that the send covers.
        if (key == u"contact_ids" && value.is_array()) {
            if (!value.empty())
                query.append({key, models::textForms(value).join(QLatin1Char(','))});
            continue;
        }
        if (value.is_null())
            continue;
        const QString text = models::textForm(value);
        if (!text.isEmpty())
            query.append({key, text});
    }
    return query;
}

bool contactsCoverSelection(const Json &filters, const QList<Contact> &contacts)
{
    if (contacts.isEmpty())
        return false;
    QSet<qint64> have;
    for (const Contact &c : contacts)
        have.insert(c.id);
    const Json &ids = models::member(filters, "contact_ids");
    if (!ids.is_array())
        return false;
    return std::all_of(ids.begin(), ids.end(), [&have](const Json &id) { return have.contains(models::asInt(id)); });
}

RecipientCounts localCounts(const QList<Contact> &contacts, const QString &channel)
{
    const bool email = channel == kEmail;
    RecipientCounts counts;
    counts.matched = contacts.size();
    QSet<QString> distinct;
    for (const Contact &c : contacts) {
        QString address = (email ? c.email : c.mobile).value_or(QString()).trimmed();
        if (address.isEmpty() || (email && !address.contains(QLatin1Char('@'))))
            continue;
        if (email)
            address = address.toLower();
        ++counts.reachable;
        distinct.insert(address);
    }
    counts.unique = distinct.size();
    return counts;
}

RecipientCounts previewCounts(const Json &data, const QString &channel)
{
    const bool email = channel == kEmail;
    return {countOf(data, "total"), countOf(data, email ? "with_email" : "with_mobile"),
            countOf(data, email ? "unique_emails" : "unique_mobiles")};
}

qint64 maxRecipientsOf(const Json &data)
{
    constexpr qint64 fallback = 500;
    const qint64 max = models::asInt(models::member(data, "max_recipients"), fallback);
    return max < 1 ? fallback : max;
}

// ---- Pickers ----------------------------------------------------------------------------

QList<Json> objectsIn(const Json &list)
{
    QList<Json> rows;
    if (!list.is_array())
        return rows;
    for (const Json &row : list) {
        if (row.is_object())
            rows.append(row);
    }
    return rows;
}

QList<Json> rowsOf(const Json &reply) { return objectsIn(models::member(reply, "data")); }

QList<Json> activeTemplates(const Json &reply)
{
    QList<Json> rows = rowsOf(reply);
    rows.removeIf([](const Json &row) { return row.contains("is_active") && !models::asBool(row.at("is_active")); });
    return rows;
}

QString senderLabel(const Json &account, const QString &channel)
{
    const bool email = channel == kEmail;
    QString name = models::textAt(account, "account_label");
    if (name.isEmpty())
        name = email ? QStringLiteral("Email") : QStringLiteral("Viber");
    const QString address = models::textAt(account, email ? "email_address" : "sender_id");
    const QString owner = accountGroup(account) == u"user" ? models::textAt(account, "owner_user_name") : QString();
    QString label = name;
    if (!address.isEmpty())
        label += QStringLiteral(" — ") + address;
    if (!owner.isEmpty())
        label += QStringLiteral(" · ") + owner;
    return label;
}

QList<PickerEntry> senderEntries(const QList<Json> &accounts, const QString &channel)
{
    static const QList<std::pair<QString, const char *>> groups{{QStringLiteral("system"), "c2.groupSystem"},
                                                                {QStringLiteral("company"), "c2.groupCompany"},
                                                                {QStringLiteral("user"), "c2.groupPersonal"}};
    QList<PickerEntry> entries;
    for (const auto &[group, title] : groups) {
        QList<PickerEntry> members;
        for (const Json &account : accounts) {
            if (accountGroup(account) == group)
                members.append({idText(account), senderLabel(account, channel), false});
        }
        if (members.isEmpty())
            continue;
        entries.append({QLatin1String(kGroupPrefix) + group, i18n::contactsText(QLatin1String(title)), true});
        entries.append(members);
    }
    return entries;
}

QList<PickerEntry> templateEntries(const QList<Json> &templates)
{
    // std::map orders the keys by QString's operator<, which compares UTF-16 code units.
    std::map<QString, QList<Json>> byCategory;
    for (const Json &tmpl : templates) {
        QString category = models::textAt(tmpl, "category").trimmed();
        if (category.isEmpty())
            category = i18n::contactsText("c2.templateOther");
        byCategory[category].append(tmpl);
    }
    QList<PickerEntry> entries;
    for (auto &[category, members] : byCategory) {
        std::stable_sort(members.begin(), members.end(), [](const Json &a, const Json &b) {
            return models::textAt(a, "template_name") < models::textAt(b, "template_name");
        });
        entries.append({QLatin1String(kCategoryPrefix) + category, category, true});
        for (const Json &tmpl : members)
            entries.append({idText(tmpl), templateName(tmpl), false});
    }
    return entries;
}

ComposeTexts appliedTemplate(const Json &tmpl, const QString &channel, bool htmlMode, ComposeTexts texts)
{
    if (channel != kEmail) {
        texts.body.message = templateMessage(tmpl);
        return texts;
    }
    texts.subject = models::textAt(tmpl, "subject");
    const QString html = models::textAt(tmpl, "body_html");
    const QString plain = models::textAt(tmpl, "body_text");
    if (htmlMode)
        texts.body.html = html.isEmpty() ? plain : html;
    else
        texts.body.message = plain.isEmpty() ? stripHtml(html) : plain;
    return texts;
}

// ---- Sending ----------------------------------------------------------------------------

QString bodyText(const SendInput &input)
{
    if (input.channel == kEmail && input.htmlMode)
        return stripHtml(input.body.html);
    return input.body.message.trimmed();
}

std::optional<QString> sendRefusal(const SendInput &input, qint64 unique)
{
    if (unique == 0)
        return i18n::contactsText("c2.noRecipientsChange");
    if (input.channel != kSms && input.senderId.isEmpty())
        return i18n::contactsText("c2.senderRequired");
    if (input.channel == kEmail && input.subject.trimmed().isEmpty())
        return i18n::contactsText("c2.subjectRequired");
    if (bodyText(input).isEmpty())
        return i18n::contactsText("c2.bodyRequired");
    return std::nullopt;
}

QString sendPath(const QString &endpointBase, const QString &channel)
{
    return endpointBase + QStringLiteral("/send-bulk-") + channel;
}

Json sendBody(const SendInput &input)
{
    Json body = Json::object();
    if (input.channel == kEmail) {
        body["email_account_id"] = input.senderId;
        body["subject"] = input.subject.trimmed();
        body["body_html"] = input.htmlMode ? input.body.html.trimmed() : paragraphHtml(input.body.message);
        body["body_text"] = bodyText(input);
    } else {
        if (input.channel == kViber)
            body["viber_account_id"] = input.senderId;
        body["message"] = input.body.message.trimmed();
    }
    body["filters"] = input.filters;
    for (auto it = input.campaignFields.begin(); it != input.campaignFields.end(); ++it)
        body[it.key()] = it.value();
    return body;
}

QList<Json> jobFailureRows(const Json &reply)
{
    QList<Json> rows;
    for (const Json &recipient : rowsOf(reply)) {
        Json row = Json::object();
        row["mobile"] = models::textAt(recipient, "recipient_email");
        row["name"] = QString(models::textAt(recipient, "recipient_first_name") + QLatin1Char(' ')
                              + models::textAt(recipient, "recipient_last_name"))
                          .trimmed();
        row["error"] = models::asString(models::member(recipient, "last_error"), QStringLiteral("Unknown"));
        rows.append(row);
    }
    return rows;
}

// ---- Result -----------------------------------------------------------------------------

bool isFinalJobStatus(const QString &status)
{
    return status == u"completed" || status == u"partial" || status == u"failed" || status == u"cancelled";
}

ResultLook resultLook(const SendOutcome &outcome)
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
    const Json &result = outcome.result;
    look.jobMode = outcome.channel == kEmail && outcome.jobId.has_value();
    if (look.jobMode) {
        look.sent = outcome.jobSent;
        look.failed = outcome.jobFailed;
        look.total = outcome.jobTotal;
        look.text = i18n::contactsText("c2.queued");
        look.icon = QStringLiteral("schedule_send");
        for (const JobLook &j : kJobLooks) {
            if (outcome.jobStatus == QLatin1String(j.status)) {
                look.text = i18n::contactsText(QLatin1String(j.text));
                look.tone = j.tone;
                look.icon = QLatin1String(j.icon);
            }
        }
        look.running = outcome.jobStatus == u"pending" || outcome.jobStatus == u"processing";
    } else {
        const Json &queued = models::memberElse(result, "queued", "sent");
        look.sent = models::asInt(queued);
        look.failed = countOf(result, "failed");
        look.total = countOf(result, "total");
        const bool hasCounts = !queued.is_null() || !models::member(result, "failed").is_null();
        if (look.failed == 0 && hasCounts && look.sent == 0) {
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
    if (countOf(result, "quota_rejected") > 0) {
        look.tone = Tone::amber;
        look.icon = QStringLiteral("warning");
        const QString quota = models::textAt(result, "quota_message");
        if (!quota.isEmpty())
            look.text = quota;
    }
    return look;
}

} // namespace bulk_message
