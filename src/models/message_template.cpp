/*
 * Reads a message template from the server's JSON into the several forms its users need. The
 * variables are decoded once and then written twice, indented for viewing and compact for editing,
 * so both texts show the same data. The text for sending is chosen separately, from the first body
 * field that is not null.
 */
#include "models/message_template.h"

#include "models/readers.h"

using namespace models;

namespace {

// A string that holds JSON as that JSON; anything else as it is.
Json decodedVariables(const Json &variables)
{
    if (!variables.is_string())
        return variables;
    const QString text = asString(variables);
    if (text.trimmed().isEmpty())
        return variables;
    const Json parsed = json::parse(text.toUtf8());
    // Text that is not valid JSON is kept as the plain string, so nothing the server sent is lost.
    return parsed.is_discarded() ? variables : parsed;
}

QString viewText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return asString(value);
    // The replace handler puts a substitute character for invalid UTF-8, where the default handler
    // would throw.
    return QString::fromStdString(value.dump(2, ' ', false, Json::error_handler_t::replace));
}

QString templateMessage(const Json &o)
{
    for (const char *key : {"content", "body_text", "message", "body"}) {
        const Json &value = member(o, key);
        // Only null moves on to the next key: an empty "content" ends the search and gives an
        // empty message even if "body_text" is filled.
        if (!value.is_null())
            return textForm(value);
    }
    return QString();
}

} // namespace

MessageTemplate MessageTemplate::fromJson(const Json &o)
{
    const Json variables = decodedVariables(member(o, "variables"));
    // Keeps a missing flag apart from a false one, as isOffered() accepts the former and refuses
    // the latter. A key that is present with null counts as sent.
    const bool flagged = o.is_object() && o.contains("is_active");
    return MessageTemplate{
        .id = asInt(member(o, "id")),
        .key = textAt(o, "id"),
        .name = textAt(o, "template_name"),
        .pickerName = asString(memberElse(o, "template_name", "name")),
        .category = textAt(o, "category"),
        .subject = textAt(o, "subject"),
        .bodyText = textAt(o, "body_text"),
        .bodyHtml = textAt(o, "body_html"),
        .content = textAt(o, "content"),
        .message = templateMessage(o),
        .activeFlag = flagged ? std::optional<bool>(asBool(member(o, "is_active"))) : std::nullopt,
        .createdAt = asDate(member(o, "created_at")),
        .variablesView = viewText(variables),
        .variablesEdit = variables.is_null() ? QString() : QString::fromUtf8(json::dump(variables)),
    };
}
