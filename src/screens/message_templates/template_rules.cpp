/*
 * Turns template texts into what the pages show: HTML to plain text and back, a kind to its
 * translation keys, a text to its length and part count, a record to a short preview. The
 * functions need no widget and keep no state apart from regular expressions built on first use.
 * The sheet runs an HTML body through stripHtml for its preview, and both the sheet and the cards
 * take their counts from segments.
 */
#include "screens/message_templates/template_rules.h"

#include "widgets/bulk_message/sms_counter.h"

#include <QRegularExpression>

namespace marketing_screens {

QString stripHtml(const QString &html)
{
    using Re = QRegularExpression;
    // Style and script blocks are removed whole before the general tag pattern runs, which would
    // take only the tags and leave the CSS or script as text. The lazy match stops at the first
    // closing tag, so text between two blocks survives.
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
    // Runs after the line breaks were made from tags, and before the entities are decoded, so that
    // an escaped tag survives as visible text.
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
    // The ampersand goes first; later it would escape the entities made for "<" and ">" again.
    html.replace(u'&', QStringLiteral("&amp;"));
    html.replace(u'<', QStringLiteral("&lt;"));
    html.replace(u'>', QStringLiteral("&gt;"));
    return html.split(u'\n').join(QStringLiteral("<br>\n"));
}

} // namespace marketing_screens

namespace message_templates {
namespace {

constexpr int kPreviewLimit = 140;

} // namespace

const char *modeLabelKey(const TemplateKind &kind)
{
    if (kind.kind == u"sms")
        return "nav.templates.sms";
    if (kind.kind == u"viber")
        return "nav.templates.viber";
    return "nav.templates.email";
}

const char *aiTitleKey(const TemplateKind &kind)
{
    if (kind.kind == u"sms")
        return "mkt2.aiSmsTplTitle";
    if (kind.kind == u"viber")
        return "mkt2.aiViberTplTitle";
    return "mkt2.aiEmailTplTitle";
}

std::pair<int, int> segments(const QString &text)
{
    const sms_counter::SmsCount count = sms_counter::count(text);
    return {count.length, count.parts};
}

QString previewText(const MessageTemplate &row, bool isEmail)
{
    const QString subject = isEmail ? row.subject : QString();
    const QString text = subject.isEmpty() ? row.plainBody(isEmail) : subject;
    // A text of 150 characters gives its first 140 and the ellipsis; one of exactly 140 stays
    // whole.
    return text.size() > kPreviewLimit ? text.left(kPreviewLimit) + u'…' : text;
}

bool holdsMarkup(const QString &html)
{
    static const QRegularExpression markup(QStringLiteral("<[^>]+>|&[a-zA-Z0-9#]+;"));
    return markup.match(html).hasMatch();
}

} // namespace message_templates
