/*
 * Builds plain value structs from the JSON replies about e-mail and reduces HTML bodies to
 * readable text. Each fromJson picks its members through the shared readers and fills the struct
 * in one expression, and the label and canSend methods derive their answers from those fields on
 * every call. EmailMessage::fromJson passes its attachments through attachmentsOf, but leaves the
 * HTML body as received. The conversion waits until displayBody finds no usable plain text and
 * calls htmlToText, which strips style and script blocks before it touches any other markup.
 */
#include "models/email.h"

#include "models/html_scan.h"
#include "models/readers.h"

#include <QRegularExpression>

using namespace models;

namespace {

// The attachments of a list sent as JSON or as a text holding JSON; only objects count.
QList<EmailAttachment> attachmentsOf(const Json &value)
{
    Json list = value;
    if (value.is_string()) {
        // A blank text becomes a null value instead of going to the parser, and the array check
        // below then turns it into an empty list.
        const QString text = textForm(value);
        list = text.trimmed().isEmpty() ? Json() : json::parse(text.toUtf8());
    }
    if (!list.is_array())
        return {};
    return parseObjects(list, &EmailAttachment::fromJson, NonObjects::Skip);
}

// Each <style ...>...</style> and <script ...>...</script> block replaced by
// one blank: a block runs from its opening tag to the first closing tag of its
// name, and an opening tag without one stays. Searching afresh from every
// opening tag made a body of unclosed ones quadratic.
QString withoutStyleAndScript(const QString &html)
{
    // Each finder searches for one closing text. The positions asked of each never move backwards,
    // because open grows with every round; keep it that way when changing the loop.
    ForwardFinder tagEnd(html, QStringLiteral(">"));
    ForwardFinder styleEnd(html, QStringLiteral("</style>"));
    ForwardFinder scriptEnd(html, QStringLiteral("</script>"));
    QString out;
    qsizetype copied = 0;
    for (qsizetype open = html.indexOf(u'<'); open >= 0; open = html.indexOf(u'<', open + 1)) {
        const QStringView rest = QStringView(html).sliced(open + 1);
        const bool style = rest.startsWith(u"style");
        if (!style && !rest.startsWith(u"script"))
            continue;
        // The offset skips "<" plus the tag name: 1 + 5 for style, 1 + 6 for script.
        const qsizetype gt = tagEnd.at(open + (style ? 6 : 7));
        if (gt < 0)
            break;   // no opening tag from here on can end
        ForwardFinder &closing = style ? styleEnd : scriptEnd;
        const qsizetype close = closing.at(gt + 1);
        // An opening tag without its closing tag is left in place, but the loop goes on, since a
        // later block of the other name may still be complete.
        if (close < 0)
            continue;
        out += QStringView(html).sliced(copied, open - copied);
        out += QLatin1Char(' ');
        // In "a<style>x</style>b" the block opens at 1 and its closing tag starts at 9, so copied
        // becomes 9 + 8 = 17, the index of "b". The result is "a b".
        copied = close + closing.length();
        // The loop searches from open + 1, so one less than copied makes it resume right after the
        // removed block.
        open = copied - 1;
    }
    // Removing a block always moves copied past 0, so 0 means nothing was cut and the input can be
    // returned as it is.
    if (copied == 0)
        return html;
    out += QStringView(html).sliced(copied);
    return out;
}

} // namespace

// Readable text: no style or script blocks, line breaks for <br> and
// paragraphs, no tags, the four common entities decoded. Every step is linear.
QString models::htmlToText(const QString &source)
{
    using RE = QRegularExpression;
    static const RE lineBreak(QStringLiteral("<br\\s*/?>"), RE::CaseInsensitiveOption);
    static const RE paragraphEnd(QStringLiteral("</p>"), RE::CaseInsensitiveOption);
    static const RE tag(QStringLiteral("<[^>]+>"));
    static const RE blankLines(QStringLiteral("\n{3,}"));

    // The blocks must go before the tags do: the tag pattern removes just the tags and would leave
    // style rules and script code standing as text.
    QString html = withoutStyleAndScript(source);
    // Line breaks and paragraph ends are turned into newlines before the general tag pattern would
    // delete them. Entities are decoded after it, so "&lt;b&gt;" survives as the visible text
    // "<b>".
    html.replace(lineBreak, QStringLiteral("\n"))
        .replace(paragraphEnd, QStringLiteral("\n\n"))
        .replace(tag, QString());
    // &amp; goes before &lt; and &gt;, so "&amp;lt;" ends as "<".
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // Runs this late because the replacements above create newlines: "</p><br><br>" gives four,
    // which shrink to two here.
    html.replace(blankLines, QStringLiteral("\n\n"));
    return html.trimmed();
}

EmailThread EmailThread::fromJson(const Json &o)
{
    return EmailThread{
        .threadId = asString(member(o, "thread_id")),
        .emailAccountId = asInt(member(o, "email_account_id")),
        .accountLabel = asStringOrNull(member(o, "account_label")),
        .accountEmail = asStringOrNull(member(o, "account_email")),
        .subject = asString(member(o, "subject")),
        .lastFromAddress = asStringOrNull(member(o, "last_from_address")),
        .lastFromName = asStringOrNull(member(o, "last_from_name")),
        .lastMessageAt = asDate(member(o, "last_message_at")),
        .unreadCount = asInt(member(o, "unread_count")),
        .preview = asStringOrNull(member(o, "preview")),
    };
}

QString EmailThread::senderLabel() const
{
    if (isSet(lastFromName))
        return *lastFromName;
    // The "?" stands in for an absent address alone; an address that is present but empty is
    // returned empty.
    return lastFromAddress.value_or(QStringLiteral("?"));
}

EmailAttachment EmailAttachment::fromJson(const Json &o) { return {textOrNone(member(o, "filename"))}; }

EmailMessage EmailMessage::fromJson(const Json &o)
{
    // Read ahead of the initializer because it is used twice: the sending time wins, and the
    // creation time serves when no sending time could be read.
    const auto sent = asDate(member(o, "sent_at"));
    return EmailMessage{
        .id = asInt(member(o, "id")),
        .messageId = asStringOrNull(member(o, "message_id")),
        .direction = asString(member(o, "direction"), QStringLiteral("inbound")),
        .fromAddress = asString(member(o, "from_address")),
        .fromName = asStringOrNull(member(o, "from_name")),
        .toAddresses = asStringList(member(o, "to_addresses")),
        .subject = asString(member(o, "subject")),
        .bodyText = asStringOrNull(member(o, "body_text")),
        .bodyHtml = asStringOrNull(member(o, "body_html")),
        .aiSummary = asStringOrNull(member(o, "ai_summary")),
        .attachments = attachmentsOf(member(o, "attachments")),
        .date = sent ? sent : asDate(member(o, "created_at")),
    };
}

QString EmailMessage::senderLabel() const
{
    return isSet(fromName) ? *fromName : fromAddress;
}

QString EmailMessage::displayBody() const
{
    // A text part of nothing but whitespace counts as missing, so the HTML part gets its turn.
    // With neither part the result is an empty text.
    if (bodyText && !bodyText->trimmed().isEmpty())
        return bodyText->trimmed();
    return htmlToText(bodyHtml.value_or(QString()));
}

EmailAccount EmailAccount::fromJson(const Json &o)
{
    // Unlike elsewhere, only an absent key means active; a null one does not.
    return EmailAccount{
        .id = asInt(member(o, "id")),
        .label = asStringOrNull(memberElse(o, "account_label", "label")),
        .email = asString(memberElse(o, "email_address", "email")),
        .smtpHost = asStringOrNull(member(o, "smtp_host")),
        .isActive = !o.contains("is_active") || asBool(member(o, "is_active")),
    };
}

bool EmailAccount::canSend() const
{
    return isActive && isSet(smtpHost);
}

EmailStats EmailStats::fromJson(const Json &o)
{
    return EmailStats{
        .total = asInt(member(o, "total")),
        .unread = asInt(member(o, "unread")),
        .inbound = asInt(member(o, "inbound")),
        .outbound = asInt(member(o, "outbound")),
    };
}

// The two ports fall back to the constants of the struct. The label and the mailbox use textOrNone
// to keep null apart from an empty text, a difference the fields read with textAt cannot express.
EmailAccountRecord EmailAccountRecord::fromJson(const Json &o)
{
    return EmailAccountRecord{
        .id = asInt(member(o, "id")),
        .accountLabel = textOrNone(member(o, "account_label")),
        .emailAddress = textAt(o, "email_address"),
        .fromName = textAt(o, "from_name"),
        .ownerType = textAt(o, "owner_type"),
        .ownerUserName = textAt(o, "owner_user_name"),
        .imapHost = textAt(o, "imap_host"),
        .imapPort = asInt(member(o, "imap_port"), kImapPort),
        .imapUser = textAt(o, "imap_user"),
        .imapMailbox = textOrNone(member(o, "imap_mailbox")),
        .imapSecure = asBool(member(o, "imap_secure")),
        .smtpHost = textAt(o, "smtp_host"),
        .smtpPort = asInt(member(o, "smtp_port"), kSmtpPort),
        .smtpUser = textAt(o, "smtp_user"),
        .smtpSecure = asBool(member(o, "smtp_secure")),
        .aiEnabled = asBool(member(o, "ai_enabled")),
        .aiSystemPrompt = textAt(o, "ai_system_prompt"),
        .autoCreateLead = asBool(member(o, "auto_create_lead")),
        .isActive = asBool(member(o, "is_active")),
        .connectionStatus = textAt(o, "connection_status"),
        .lastErrorMessage = textAt(o, "last_error_message"),
    };
}

EmailTestLeg EmailTestLeg::fromJson(const Json &leg)
{
    // The default leg has present false, so callers should look at present before passed: a leg
    // not reported and a leg that failed both have passed false.
    if (!leg.is_object())
        return {};
    return {true, asBool(member(leg, "success")), textAt(leg, "message")};
}

EmailConnectionTest EmailConnectionTest::fromJson(const Json &o)
{
    return EmailConnectionTest{
        .imap = EmailTestLeg::fromJson(member(o, "imap")),
        .smtp = EmailTestLeg::fromJson(member(o, "smtp")),
        .sender = EmailTestLeg::fromJson(member(o, "sender")),
    };
}

EmailRule EmailRule::fromJson(const Json &o)
{
    // Read once for two uses: description is for display, while storedDescription stays unset for
    // null or any other non-text value, so that an edit does not send back a text the server never
    // had.
    const Json &description = member(o, "description");
    return EmailRule{
        .id = asInt(member(o, "id")),
        .name = textAt(o, "name"),
        .description = asString(description),
        .storedDescription = description.is_string() ? std::optional<QString>(asString(description)) : std::nullopt,
        .instructions = textAt(o, "instructions"),
        .isActive = asBool(member(o, "is_active")),
    };
}
