/*
 * Builds the contact models from decoded JSON: leads and customers, their sources, campaigns,
 * finance figures, duplicate matches and interactions. The readers look each value up by key, and
 * a designated initializer fills the struct, so its entries must stay in the header's order of
 * declaration. Contact's remaining methods only derive text or a flag from the fields already
 * read.
 */
#include "models/contact.h"

#include "models/readers.h"

using namespace models;

LeadSource LeadSource::fromJson(const Json &o)
{
    return LeadSource{
        .id = asInt(member(o, "id")),
        .sourceName = asString(member(o, "source_name")),
    };
}

ContactCampaign ContactCampaign::fromJson(const Json &o)
{
    return ContactCampaign{
        .id = asInt(member(o, "id")),
        .name = asString(member(o, "campaign_name")),
    };
}

FinanceSummary FinanceSummary::fromJson(const Json &o)
{
    // Two keys differ from their fields: credit comes from total_payment and debit from
    // total_debit.
    return FinanceSummary{
        .balance = models::asDouble(member(o, "balance")),
        .credit = models::asDouble(member(o, "total_payment")),
        .debit = models::asDouble(member(o, "total_debit")),
    };
}

DuplicateCheck DuplicateCheck::fromReply(const Json &reply)
{
    // The object entries of each list; anything else counts as no entries.
    const auto matches = [&reply](const char *key) {
        const Json &list = member(reply, key);
        return objectRows(list, &Contact::fromJson);
    };
    // The braces fill the fields by position, so this order must follow the struct: swapped, a
    // match that stops the save would become a mere warning.
    return DuplicateCheck{matches("blocking"), matches("warning")};
}

Contact Contact::fromJson(const Json &o)
{
    // raw holds a copy of the whole object, so keys without a typed field stay readable.
    return Contact{
        .id = asInt(member(o, "id")),
        .contactType = asString(member(o, "contact_type"), QStringLiteral("lead")),
        .firstName = asString(member(o, "first_name")),
        .lastName = asString(member(o, "last_name")),
        .email = asStringOrNull(member(o, "email")),
        .phone = asStringOrNull(member(o, "phone")),
        .mobile = asStringOrNull(member(o, "mobile")),
        .contactCompanyName = asStringOrNull(member(o, "contact_company_name")),
        .jobTitle = asStringOrNull(member(o, "job_title")),
        .city = asStringOrNull(member(o, "city")),
        .country = asStringOrNull(member(o, "country")),
        .notes = asStringOrNull(member(o, "notes")),
        .statusId = asIntOrNull(member(o, "status_id")),
        .statusName = asStringOrNull(member(o, "status_name")),
        .statusColor = asStringOrNull(member(o, "status_color")),
        .leadSourceId = asIntOrNull(member(o, "lead_source_id")),
        .sourceName = asStringOrNull(member(o, "source_name")),
        .assignedName = personName(o, "assigned_first_name", "assigned_last_name"),
        .assigneeIds = parseAssigneeIds(o),
        .assigneeNames = asString(member(o, "assignee_names")),
        .leadScore = asIntOrNull(member(o, "lead_score")),
        .createdAt = asDate(member(o, "created_at")),
        .avatarUrl = asString(member(o, "avatar_url")),
        .communicationsCount = asInt(member(o, "communications_count")),
        .socialMessagesCount = asInt(member(o, "social_messages_count")),
        .lastContactedAt = asDate(member(o, "last_contacted_at")),
        .raw = o,
    };
}

QList<qint64> Contact::parseAssigneeIds(const Json &o)
{
    // Three sources are tried in turn: a JSON list, a comma-separated text, then the single
    // assigned_to. Order and repeats are kept.
    QList<qint64> ids;
    const auto keepPositive = [&ids](const std::optional<qint64> &id) {
        // A missing id counts as 0 here and fails the test, so the dereference below always has a
        // value.
        if (id.value_or(0) > 0)
            ids.append(*id);
    };
    const Json &source = memberElse(o, "assigned_to_ids", "assignee_ids");
    // A list settles the matter even when it is empty: [] gives no assignees and assigned_to is
    // not consulted.
    if (source.is_array()) {
        for (const Json &element : source) {
            keepPositive(element.is_number_integer() ? std::optional(asInt(element))
                                                     : parseIntLiteral(textForm(element)));
        }
        return ids;
    }
    const QString text = source.is_string() ? textForm(source) : QString();
    if (!text.trimmed().isEmpty()) {
        // "4,0,9" gives 4 and 9. A text of just "0" gives an empty list and still returns here;
        // only a blank text falls through to assigned_to.
        for (const QString &part : text.split(u','))
            keepPositive(parseIntLiteral(part));
        return ids;
    }
    if (const auto single = asIntOrNull(member(o, "assigned_to")))
        ids.append(*single);
    return ids;
}

QString Contact::fullName() const
{
    const QString name = joinedName(firstName, lastName);
    if (!name.isEmpty())
        return name;
    // The order is the preference: with no name and no email, a contact that has both numbers
    // shows the mobile. The first star reaches the optional, the second its text.
    for (const auto *reach : {&email, &mobile, &phone}) {
        if (*reach)
            return **reach;
    }
    // Reached only without a name, email or number; id 17 gives "Contact #17".
    return QStringLiteral("Contact #") + QString::number(id);
}

QString Contact::initials() const
{
    return initialsOf(firstName, lastName, QStringLiteral("#"));
}

bool Contact::isLead() const
{
    // The comparison is exact and case-sensitive. A default-constructed Contact has an empty type
    // and is no lead, whereas fromJson passes "lead" as the fallback.
    return contactType == u"lead";
}

QString Contact::displayAssignees() const
{
    return assigneeNames.isEmpty() ? assignedName : assigneeNames;
}

Interaction Interaction::fromJson(const Json &o)
{
    return Interaction{
        .typeName = asStringOrNull(member(o, "type_name")),
        .channel = asStringOrNull(member(o, "channel")),
        .direction = asString(member(o, "direction"), QStringLiteral("outbound")),
        .subject = asStringOrNull(member(o, "subject")),
        .content = asStringOrNull(member(o, "content")),
        .summary = asStringOrNull(member(o, "summary")),
        .createdAt = asDate(member(o, "created_at")),
    };
}
