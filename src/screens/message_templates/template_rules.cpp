#include "screens/message_templates/template_rules.h"

#include "models/readers.h"
#include "widgets/bulk_message/sms_counter.h"

#include <QRegularExpression>
#include <algorithm>

namespace marketing_screens {

QString stripHtml(const QString &html)
{
    using Re = QRegularExpression;
    static const Re styles(QStringLiteral("<style[\\s\\S]*?</style>"), Re::CaseInsensitiveOption);
    static const Re scripts(QStringLiteral("<script[\\s\\S]*?</script>"), Re::CaseInsensitiveOption);
    static const Re lineBreak(QStringLiteral("<br\\s*/?>"), Re::CaseInsensitiveOption);
    static const Re blockEnd(QStringLiteral("</(p|div|h[1-6]|li|tr)>"), Re::CaseInsensitiveOption);
    static const Re tag(QStringLiteral("<[^>]+>"));
    static const Re blankLines(QStringLiteral("\n{3,}"));
    QString text = html;
    text.remove(styles);
    text.remove(scripts);
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.remove(tag);
    // In this order, so "&amp;lt;" ends as "<".
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#039;"), QStringLiteral("'"));
    text.replace(blankLines, QStringLiteral("\n\n"));
    return text.trimmed();
}

QString plainToHtml(const QString &text)
{
    QString html = text;
    html.replace(u'&', QStringLiteral("&amp;"));
    html.replace(u'<', QStringLiteral("&lt;"));
    html.replace(u'>', QStringLiteral("&gt;"));
    return html.split(u'\n').join(QStringLiteral("<br>\n"));
}

} // namespace marketing_screens

namespace message_templates {
namespace {

constexpr int kPreviewLimit = 140;
constexpr qint64 kRecentSeconds = 7 * 24 * 3600;

QString categoryOf(const Json &row) { return models::textAt(row, "category").trimmed(); }

// A string that holds JSON as that JSON; anything else as it is.
Json decodedVariables(const Json &variables)
{
    if (!variables.is_string())
        return variables;
    const QString text = models::asString(variables);
    if (text.trimmed().isEmpty())
        return variables;
    const Json parsed = json::parse(text.toUtf8());
    return parsed.is_discarded() ? variables : parsed;
}

} // namespace

TemplateKind kindOf(const QString &kind)
{
    if (kind == u"sms")
        return {kind, QStringLiteral("/sms-templates"), QStringLiteral("sms_templates"), "nav.templates.sms",
                "mkt2.aiSmsTplTitle"};
    if (kind == u"viber")
        return {kind, QStringLiteral("/viber-templates"), QStringLiteral("viber_templates"), "nav.templates.viber",
                "mkt2.aiViberTplTitle"};
    return {QStringLiteral("email"), QStringLiteral("/email-templates"), QStringLiteral("email_templates"),
            "nav.templates.email", "mkt2.aiEmailTplTitle"};
}

std::pair<int, int> segments(const QString &text)
{
    const sms_counter::SmsCount count = sms_counter::count(text);
    return {count.length, count.parts};
}

QString plainBody(const Json &row, bool isEmail) { return models::textAt(row, isEmail ? "body_text" : "content"); }

TemplateStats computeStats(const QList<Json> &rows, bool isEmail, const QDateTime &now)
{
    TemplateStats stats;
    stats.total = int(rows.size());
    QStringList seen;
    qint64 length = 0;
    const QDateTime since = now.addSecs(-kRecentSeconds);
    for (const Json &row : rows) {
        if (models::asBool(models::member(row, "is_active")))
            ++stats.active;
        const QString category = categoryOf(row).toLower();
        if (!category.isEmpty() && !seen.contains(category))
            seen.append(category);
        const std::optional<QDateTime> created = models::asDate(models::member(row, "created_at"));
        if (created && *created > since)
            ++stats.recent;
        length += plainBody(row, isEmail).size();
    }
    stats.categories = int(seen.size());
    if (!rows.isEmpty())
        stats.averageLength = int((2 * length + rows.size()) / (2 * rows.size()));
    return stats;
}

QStringList categories(const QList<Json> &rows)
{
    QStringList entries;
    for (const Json &row : rows) {
        const QString category = categoryOf(row);
        if (!category.isEmpty() && !entries.contains(category))
            entries.append(category);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

QList<Json> visibleRows(const QList<Json> &rows, const TemplateFilter &filter, bool isEmail)
{
    const QString search = filter.search.toLower();
    QList<Json> out;
    for (const Json &row : rows) {
        if (!search.isEmpty()) {
            const QString haystack = models::textAt(row, "template_name") + u'\n'
                                     + models::textAt(row, isEmail ? "subject" : "content") + u'\n'
                                     + models::textAt(row, "category");
            if (!haystack.toLower().contains(search))
                continue;
        }
        if (filter.category && categoryOf(row) != *filter.category)
            continue;
        if (filter.active && models::asBool(models::member(row, "is_active")) != *filter.active)
            continue;
        out.append(row);
    }
    return out;
}

QString previewText(const Json &row, bool isEmail)
{
    const QString subject = isEmail ? models::textAt(row, "subject") : QString();
    const QString text = subject.isEmpty() ? plainBody(row, isEmail) : subject;
    return text.size() > kPreviewLimit ? text.left(kPreviewLimit) + u'…' : text;
}

QString variablesViewText(const Json &variables)
{
    const Json value = decodedVariables(variables);
    if (value.is_null())
        return QString();
    if (value.is_string())
        return models::asString(value);
    return QString::fromStdString(value.dump(2, ' ', false, Json::error_handler_t::replace));
}

QString variablesEditText(const Json &variables)
{
    const Json value = decodedVariables(variables);
    return value.is_null() ? QString() : QString::fromUtf8(json::dump(value));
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

bool holdsMarkup(const QString &html)
{
    static const QRegularExpression markup(QStringLiteral("<[^>]+>|&[a-zA-Z0-9#]+;"));
    return markup.match(html).hasMatch();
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
    body["variables"] = fields.variables;
    if (kind.kind != u"sms")
        body["category"] = fields.category.trimmed();
    body["is_active"] = fields.active;
    return body;
}

} // namespace message_templates
