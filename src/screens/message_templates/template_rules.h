#pragma once
// The rules of the message templates pages that need no widget: the texts of
// a channel's page, the part counter, the card preview, and the text
// conversions the sheet and the editor share.

#include "areas/message_templates/template_data.h"
#include "models/message_template.h"

#include <QString>
#include <utility>

namespace marketing_screens {

// The plain text of an HTML body: style and script blocks gone, line breaks
// for <br> and for the ends of blocks, no tags, six entities decoded, runs of
// blank lines cut to one, trimmed.
QString stripHtml(const QString &html);
// A plain text as HTML: "&", "<" and ">" escaped, lines joined with "<br>\n".
QString plainToHtml(const QString &text);

} // namespace marketing_screens

namespace message_templates {

// The page title's channel key and the AI modal's title key of a kind.
const char *modeLabelKey(const TemplateKind &kind);
const char *aiTitleKey(const TemplateKind &kind);

// (characters in UTF-16 units, SMS parts) of a text, by the GSM 03.38 counter.
std::pair<int, int> segments(const QString &text);

// The card's preview: the subject (e-mail, when set) or the plain body, cut
// after 140 characters with "…"; empty when there is nothing to show.
QString previewText(const MessageTemplate &row, bool isEmail);

// Whether an HTML body holds markup its plain text would lose.
bool holdsMarkup(const QString &html);

} // namespace message_templates
