/*
 * Turns loaded template rows into what the page shows, and the editor's fields into the JSON that
 * a save sends. The functions share no state: rows, filter and current time all come in as
 * arguments. The e-mail flag decides which text is searched and measured, and kindOf supplies the
 * path and permission prefix that belong to a channel.
 */
#include "areas/message_templates/template_data.h"

#include <algorithm>

namespace message_templates {
namespace {

constexpr qint64 kRecentSeconds = 7 * 24 * 3600;

} // namespace

TemplateKind kindOf(const QString &kind)
{
    if (kind == u"sms")
        return {kind, QStringLiteral("/sms-templates"), QStringLiteral("sms_templates")};
    if (kind == u"viber")
        return {kind, QStringLiteral("/viber-templates"), QStringLiteral("viber_templates")};
    return {QStringLiteral("email"), QStringLiteral("/email-templates"), QStringLiteral("email_templates")};
}

TemplateStats computeStats(const QList<MessageTemplate> &rows, bool isEmail, const QDateTime &now)
{
    TemplateStats stats;
    stats.total = int(rows.size());
    QStringList seen;
    qint64 length = 0;
    const QDateTime since = now.addSecs(-kRecentSeconds);
    for (const MessageTemplate &row : rows) {
        if (row.isActive())
            ++stats.active;
        // Case is folded for the counter only. Rows marked "Sale" and "sale" count as one category
        // here but give two entries in categories().
        const QString category = row.category.trimmed().toLower();
        if (!category.isEmpty() && !seen.contains(category))
            seen.append(category);
        // A row without a creation time is not counted as recent.
        if (row.createdAt && *row.createdAt > since)
            ++stats.recent;
        length += row.plainBody(isEmail).size();
    }
    stats.categories = int(seen.size());
    // Rounds in whole numbers by adding half the divisor first: bodies of 3 and 4 characters give
    // (2 * 7 + 2) / (2 * 2) = 4 for a mean of 3.5. Without rows the division would be by zero, so
    // the average stays 0.
    if (!rows.isEmpty())
        stats.averageLength = int((2 * length + rows.size()) / (2 * rows.size()));
    return stats;
}

QStringList categories(const QList<MessageTemplate> &rows)
{
    QStringList entries;
    for (const MessageTemplate &row : rows) {
        const QString category = row.category.trimmed();
        if (!category.isEmpty() && !entries.contains(category))
            entries.append(category);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

QList<MessageTemplate> visibleRows(const QList<MessageTemplate> &rows, const TemplateFilter &filter, bool isEmail)
{
    const QString search = filter.search.toLower();
    QList<MessageTemplate> out;
    for (const MessageTemplate &row : rows) {
        if (!search.isEmpty()) {
            // The line breaks keep a one-line search from matching across the end of one field and
            // the start of the next. E-mail is searched by subject, not by body.
            const QString haystack = row.name + u'\n' + (isEmail ? row.subject : row.content) + u'\n' + row.category;
            if (!haystack.toLower().contains(search))
                continue;
        }
        // Trimmed but case-sensitive, to match the entries that categories() builds.
        if (filter.category && row.category.trimmed() != *filter.category)
            continue;
        if (filter.active && row.isActive() != *filter.active)
            continue;
        out.append(row);
    }
    return out;
}

std::optional<Json> parseVariables(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Json();
    const Json parsed = json::parse(trimmed.toUtf8());
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

Json requestBody(const TemplateKind &kind, const TemplateFields &fields)
{
    Json body = Json::object();
    body["template_name"] = fields.name.trimmed();
    if (kind.isEmail()) {
        body["subject"] = fields.subject.trimmed();
        body["body_text"] = fields.body;
        body["body_html"] = fields.html;
    } else {
        body["content"] = fields.body;
    }
    // SMS sends the category before the variables, the others after them.
    if (kind.kind == u"sms")
        body["category"] = fields.category.trimmed();
    // Blank text and text that is not JSON both go out as null; parseVariables on its own tells
    // the two apart.
    body["variables"] = parseVariables(fields.variables).value_or(Json());
    if (kind.kind != u"sms")
        body["category"] = fields.category.trimmed();
    body["is_active"] = fields.active;
    return body;
}

} // namespace message_templates
