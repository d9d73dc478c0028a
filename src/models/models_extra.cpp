/*
 * Turns the server's JSON objects into the structs for the inbox, marketing, locations and teams,
 * and supplies the small derived values shown with them. The fromJson functions read keys through
 * the shared readers, so a missing key usually ends as an empty optional or a fallback; nested
 * lists go through the helpers here or through parseObjects. The derived methods then work on the
 * filled fields alone. An HTML mail body takes its own path: EmailMessage::displayBody hands it to
 * htmlToText, which first cuts out style and script blocks.
 */
#include "models/models_extra.h"

#include "models/readers.h"

#include <QRegularExpression>

using namespace models;

namespace {

// A list the server sends as JSON or as a text holding JSON; a text that is
// not JSON is the one element.
QStringList asStringList(const Json &value)
{
    if (value.is_string()) {
        const QString text = textForm(value);
        const Json decoded = json::parse(text.toUtf8());
        if (decoded.is_discarded())
            return text.isEmpty() ? QStringList() : QStringList{text};
        return decoded.is_array() ? textForms(decoded) : QStringList();
    }
    return value.is_array() ? textForms(value) : QStringList();
}

// The objects of a list sent as JSON or as a text holding JSON.
QList<Json> asMapList(const Json &value)
{
    Json list = value;
    if (value.is_string()) {
        const QString text = textForm(value);
        list = text.trimmed().isEmpty() ? Json() : json::parse(text.toUtf8());
    }
    if (!list.is_array())
        return {};
    return parseObjects(list, [](const Json &o) { return o; }, NonObjects::Skip);
}

bool isSet(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The first place of a text at or after `from`, for a run of calls whose
// `from` never decreases: the text is scanned once over the whole run.
class ForwardFinder
{
public:
    // The text is held by reference, so it must outlive the finder and stay unchanged while it is
    // used; only the needle is owned.
    ForwardFinder(const QString &haystack, QString needle) : haystack_(haystack), needle_(std::move(needle)) {}

    qsizetype at(qsizetype from)
    {
        // A hit still answers while it lies at or after `from`, and a search that found nothing
        // settles every later start. With a hit at 15 from a search at 10, a call with 12 returns
        // 15 unscanned and one with 16 searches again. A call going back to 3 would also get 15
        // and could miss an earlier hit.
        if (found_ >= from || (found_ < 0 && searchedFrom_ >= 0 && searchedFrom_ <= from))
            return found_;
        searchedFrom_ = from;
        found_ = haystack_.indexOf(needle_, from);
        return found_;
    }
    qsizetype length() const { return needle_.size(); }

private:
    const QString &haystack_;
    QString needle_;
    qsizetype searchedFrom_ = -1;
    qsizetype found_ = -1;
};

// Each <style ...>...</style> and <script ...>...</script> block replaced by
// one blank: a block runs from its opening tag to the first closing tag of its
// name, and an opening tag without one stays. Searching afresh from every
// opening tag made a body of unclosed ones quadratic.
QString withoutStyleAndScript(const QString &html)
{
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
        // 6 and 7 are the lengths of "<style" and "<script", so the search for ">" starts right
        // behind the name.
        const qsizetype gt = tagEnd.at(open + (style ? 6 : 7));
        if (gt < 0)
            break;   // no opening tag from here on can end
        ForwardFinder &closing = style ? styleEnd : scriptEnd;
        const qsizetype close = closing.at(gt + 1);
        // The opening tag stays; htmlToText later drops the tag itself but keeps what follows it,
        // so "<style>abc" comes out as "abc".
        if (close < 0)
            continue;
        out += QStringView(html).sliced(copied, open - copied);
        out += QLatin1Char(' ');
        copied = close + closing.length();
        // The loop header searches from open + 1, so this resumes exactly behind the removed
        // block. In "a<style>x</style>b" the closing tag is at 9 and 8 long: copied becomes 17,
        // open 16, and the result is "a b".
        open = copied - 1;
    }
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

    QString html = withoutStyleAndScript(source);
    // Breaks and paragraph ends become newlines before the general tag pattern runs, which would
    // otherwise swallow them. Entities are decoded only after the tags are gone: "&lt;b&gt;" is
    // text and must end as a visible "<b>", not be removed as a tag.
    html.replace(lineBreak, QStringLiteral("\n"))
        .replace(paragraphEnd, QStringLiteral("\n\n"))
        .replace(tag, QString());
    // &amp; goes before &lt; and &gt;, so "&amp;lt;" ends as "<".
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // A paragraph end adds two newlines to those already in the source: "<p>a</p>\n<p>b</p>" has
    // three between a and b here, cut down to one blank line.
    html.replace(blankLines, QStringLiteral("\n\n"));
    return html.trimmed();
}

EmailThread EmailThread::fromJson(const Json &o)
{
    // Designated initializers must follow the order in which the struct declares its fields, so a
    // field added there goes at the matching place here. The other readers written this way need
    // the same.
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
    return lastFromAddress.value_or(QStringLiteral("?"));
}

EmailMessage EmailMessage::fromJson(const Json &o)
{
    // The sending time is read once and tested, because a message without one is dated by its
    // creation time instead.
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
        .attachments = asMapList(member(o, "attachments")),
        .date = sent ? sent : asDate(member(o, "created_at")),
    };
}

QString EmailMessage::senderLabel() const
{
    return isSet(fromName) ? *fromName : fromAddress;
}

QString EmailMessage::displayBody() const
{
    // A text part of nothing but blanks counts as missing, so the HTML part is used. With neither
    // part the result is an empty string.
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

MarketingPost MarketingPost::fromJson(const Json &o)
{
    return MarketingPost{
        .id = asInt(member(o, "id")),
        .title = asString(member(o, "title")),
        .content = asStringOrNull(member(o, "content")),
        .postType = asString(member(o, "post_type"), QStringLiteral("text")),
        .status = asString(member(o, "status"), QStringLiteral("draft")),
        .scheduledAt = asDate(member(o, "scheduled_at")),
        .publishedAt = asDate(member(o, "published_at")),
        .totalReach = asInt(member(o, "total_reach")),
        .totalEngagement = asInt(member(o, "total_engagement")),
        .totalClicks = asInt(member(o, "total_clicks")),
        .publicationsCount = asInt(member(o, "publications_count")),
        .hashtags = asStringList(member(o, "hashtags")),
        .creatorName = personName(o, "creator_first_name", "creator_last_name"),
        .createdAt = asDate(member(o, "created_at")),
    };
}

LocationPhone LocationPhone::fromJson(const Json &o)
{
    return LocationPhone{
        .id = asIntOrNull(member(o, "id")),
        .phoneNumber = asString(member(o, "phone_number")),
        .phoneType = asString(member(o, "phone_type"), QStringLiteral("main")),
        .extension = asStringOrNull(member(o, "extension")),
        .isPrimary = asBool(member(o, "is_primary")),
    };
}

Json LocationPhone::toJson() const
{
    Json o = Json::object();
    o["phone_number"] = phoneNumber;
    o["phone_type"] = phoneType;
    // A null or empty extension leaves the key out rather than sending an empty text.
    if (isSet(extension))
        o["extension"] = *extension;
    o["is_primary"] = isPrimary;
    return o;
}

LocationItem LocationItem::fromJson(const Json &o)
{
    // A phone entry that is not an object is treated as an error (NonObjects::Fail), while
    // UserTeam skips such members.
    return LocationItem{
        .id = asInt(member(o, "id")),
        .locationName = asString(member(o, "location_name")),
        .locationType = asString(member(o, "location_type"), QStringLiteral("branch")),
        .addressLine1 = asStringOrNull(member(o, "address_line1")),
        .addressLine2 = asStringOrNull(member(o, "address_line2")),
        .city = asStringOrNull(member(o, "city")),
        .stateProvince = asStringOrNull(member(o, "state_province")),
        .postalCode = asStringOrNull(member(o, "postal_code")),
        .country = asStringOrNull(member(o, "country")),
        .latitude = asStringOrNull(member(o, "latitude")),
        .longitude = asStringOrNull(member(o, "longitude")),
        .description = asStringOrNull(member(o, "description")),
        .isPrimary = asBool(member(o, "is_primary")),
        .isActive = asBoolOrTrue(member(o, "is_active")),
        .phones = parseObjects(optionalList(o, "phones"), &LocationPhone::fromJson, NonObjects::Fail),
    };
}

QString LocationItem::address() const
{
    QStringList parts;
    for (const auto *part : {&addressLine1, &addressLine2, &city, &country}) {
        if (isSet(*part))
            parts.append(**part);
    }
    return parts.join(QStringLiteral(", "));
}

bool LocationItem::hasCoords() const
{
    return isSet(latitude) && isSet(longitude);
}

TeamUser TeamUser::fromJson(const Json &o)
{
    return TeamUser{
        .id = asInt(member(o, "id")),
        .email = asString(member(o, "email")),
        .firstName = asString(member(o, "first_name")),
        .lastName = asString(member(o, "last_name")),
        .phone = asStringOrNull(member(o, "phone")),
        .avatarUrl = asStringOrNull(member(o, "avatar_url")),
        .role = asStringOrNull(member(o, "role")),
        .companyRoleName = asStringOrNull(member(o, "company_role_name")),
        .companyRoleId = asIntOrNull(member(o, "company_role_id")),
        .pbxExtension = asStringOrNull(member(o, "pbx_extension")),
        .isActive = asBool(member(o, "is_active")),
        .lastLogin = asDate(member(o, "last_login")),
    };
}

QString TeamUser::fullName() const
{
    // The joining blank is trimmed away when either name is empty: "Ann" and "" give "Ann", and
    // two empty names give "", which falls back to the e-mail address.
    const QString name = QString(firstName + QLatin1Char(' ') + lastName).trimmed();
    return name.isEmpty() ? email : name;
}

bool TeamUser::isOwner() const
{
    // A missing role compares unequal, so the answer is then false.
    return role == u"author";
}

namespace {

// The manager as a user of its own, from the team's manager_* keys; always active.
std::optional<TeamUser> managerOf(const Json &team)
{
    // The id decides: without one there is no manager, even if the name or e-mail keys are filled.
    if (!asIntOrNull(member(team, "manager_user_id")))
        return std::nullopt;
    Json user = Json::object();
    user["id"] = member(team, "manager_user_id");
    user["first_name"] = member(team, "manager_first_name");
    user["last_name"] = member(team, "manager_last_name");
    user["email"] = member(team, "manager_email");
    user["avatar_url"] = member(team, "manager_avatar_url");
    // TeamUser::fromJson reads is_active without a fallback to true, so the flag has to be set
    // here for the manager to count as active.
    user["is_active"] = 1;
    return TeamUser::fromJson(user);
}

QList<qint64> positiveIds(const Json &list)
{
    QList<qint64> ids;
    for (const Json &element : list) {
        // An element that cannot be read as a number falls back to 0 and is dropped below: [3, 0,
        // -1, 7] gives [3, 7]. Order and duplicates are kept.
        const qint64 id = asInt(element, 0);
        if (id > 0)
            ids.append(id);
    }
    return ids;
}

} // namespace

UserTeam UserTeam::fromJson(const Json &o)
{
    // managerUserId and manager depend on the same key, so they are either both set or both
    // absent.
    return UserTeam{
        .id = asInt(member(o, "id")),
        .name = asString(member(o, "name")),
        .description = asStringOrNull(member(o, "description")),
        .managerUserId = asIntOrNull(member(o, "manager_user_id")),
        .parentTeamId = asIntOrNull(member(o, "parent_team_id")),
        .parentTeamName = asStringOrNull(member(o, "parent_team_name")),
        .isActive = asBoolOrTrue(member(o, "is_active")),
        .manager = managerOf(o),
        .members = parseObjects(optionalList(o, "members"), &TeamUser::fromJson, NonObjects::Skip),
        .memberIds = positiveIds(optionalList(o, "member_ids")),
    };
}

bool UserTeam::isMember(qint64 userId) const
{
    // Membership goes by memberIds, not by the members list, which is read from a separate key.
    return memberIds.contains(userId);
}
