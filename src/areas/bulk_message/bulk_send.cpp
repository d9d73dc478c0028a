/*
 * Turns what the user composed and the filters of a selection into the pieces of a bulk send, with
 * no request and no state of its own. On the recipients' side, the counts come either from the
 * contacts at hand, once they are found to cover the filters' ids, or from the server's reply to
 * the flattened filters. On the sending side, the refusal is meant to be asked before the body is
 * built, since the body is built without checks. Refusal and body read the text through the same
 * function, so what was checked is what goes out.
 */
#include "areas/bulk_message/bulk_send.h"

#include "i18n/area_texts.h"
#include "models/readers.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace bulk_message {

// ---- Text -------------------------------------------------------------------------------

QString stripHtml(const QString &html)
{
    // Built on the first call and kept for later ones, as compiling a pattern costs more than
    // using it.
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression paragraphEnd(QStringLiteral("</p\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString text = html;
    // Breaks must become newlines before the tags go, or the general tag pattern would swallow
    // them and join the lines. Entities are decoded after the tags, so "&lt;b&gt;" survives as the
    // text "<b>".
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
    // Trimmed first, so newlines at the ends leave no empty breaks: "a\nb\n" becomes
    // "<p>a<br>b</p>".
    QString inner = message.trimmed();
    inner.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p>") + inner + QStringLiteral("</p>");
}

// ---- Recipients -------------------------------------------------------------------------

QString previewPath(const QString &endpointBase, const QString &channel)
{
    // For example "/contacts" and "email" give "/contacts/bulk-email-preview".
    return endpointBase + QStringLiteral("/bulk-") + channel + QStringLiteral("-preview");
}

Query previewQuery(const Json &filters)
{
    // Filters {"cf": {"city": "Rome"}, "contact_ids": [3, 5], "tag": null} give cf[city]=Rome and
    // contact_ids=3,5. Anything but an object gives an empty query, because the loop needs keys.
    Query query;
    if (!filters.is_object())
        return query;
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const Json &value = it.value();
        // A "cf" that is no object falls through and is treated like any other value.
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
    // Without contacts or without an id list, the filters may match records not held here, so the
    // server has to count.
    if (contacts.isEmpty())
        return false;
    QSet<qint64> have;
    for (const Contact &c : contacts)
        have.insert(c.id);
    const Json &ids = models::member(filters, "contact_ids");
    if (!ids.is_array())
        return false;
    // One missing id is enough to say no: contacts 1 and 2 do not cover the ids 1 and 4.
    return std::all_of(ids.begin(), ids.end(), [&have](const Json &id) { return have.contains(models::asInt(id)); });
}

RecipientCounts localCounts(const QList<Contact> &contacts, const QString &channel)
{
    // SMS and Viber both count by the mobile number.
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

RecipientCounts previewCounts(const BulkPreview &preview, const QString &channel)
{
    if (channel == kEmail)
        return {preview.total, preview.withEmail, preview.uniqueEmails};
    return {preview.total, preview.withMobile, preview.uniqueMobiles};
}

// ---- Sending ----------------------------------------------------------------------------

QString bodyText(const SendInput &input)
{
    // The HTML text counts for e-mail alone; on the other channels htmlMode is ignored and the
    // message is taken.
    if (input.channel == kEmail && input.htmlMode)
        return stripHtml(input.body.html);
    return input.body.message.trimmed();
}

std::optional<QString> sendRefusal(const SendInput &input, qint64 unique)
{
    // The checks run in this order and the first that fails gives the one warning shown.
    if (unique == 0)
        return i18n::contactsText("c2.noRecipientsChange");
    if (input.channel != kSms && input.senderId.isEmpty())
        return i18n::contactsText("c2.senderRequired");
    if (input.channel == kEmail && input.subject.trimmed().isEmpty())
        return i18n::contactsText("c2.subjectRequired");
    // Tests the text without its tags, so an HTML body such as "<p><br></p>" counts as empty.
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
        // Both forms come from the same source: the typed HTML with its stripped text, or the
        // message with its paragraph.
        body["body_html"] = input.htmlMode ? input.body.html.trimmed() : paragraphHtml(input.body.message);
        body["body_text"] = bodyText(input);
    } else {
        if (input.channel == kViber)
            body["viber_account_id"] = input.senderId;
        body["message"] = input.body.message.trimmed();
    }
    // The filters go nested as they are, unlike in previewQuery(). The campaign fields go on every
    // channel, even when empty, with the days as typed text.
    body["filters"] = input.filters;
    body["campaign_name"] = input.campaign.name;
    body["exclude_received"] = input.campaign.excludeReceived;
    body["exclude_scope"] = input.campaign.excludeScope;
    body["freq_cap_days"] = input.campaign.freqCapDays;
    return body;
}

bool isFinalJobStatus(const QString &status)
{
    // The match is exact, so an empty or unknown status counts as a job still running.
    return status == u"completed" || status == u"partial" || status == u"failed" || status == u"cancelled";
}

} // namespace bulk_message
