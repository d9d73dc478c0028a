#pragma once
// The rules of the message templates pages that need no widget: what each
// channel's page talks to, the counters, the category entries and filters of
// the loaded rows, the card preview, the text forms of the variables, the
// request body of a save, and the text conversions the editor shares.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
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

// What a channel's page derives from its kind ("email", "sms" or "viber").
struct TemplateKind {
    QString kind;
    QString endpoint;      // "/email-templates", ...
    QString permPrefix;    // "email_templates", ...
    const char *modeLabel; // the page title's channel key
    const char *aiTitle;   // the AI modal's title key
    bool isEmail() const { return kind == u"email"; }
    QString permission(const char *action) const { return permPrefix + u'.' + QString::fromLatin1(action); }
};
// Any kind but "sms" and "viber" is e-mail.
TemplateKind kindOf(const QString &kind);

// (characters in UTF-16 units, SMS parts) of a text, by the GSM 03.38 counter.
std::pair<int, int> segments(const QString &text);

// The plain body of a row: `body_text` for e-mail, `content` for the others.
QString plainBody(const Json &row, bool isEmail);

struct TemplateStats {
    int total = 0;
    int active = 0;
    int categories = 0;     // distinct trimmed categories, case aside
    int recent = 0;         // created strictly within the 7 days before `now`
    int averageLength = 0;  // of the plain bodies, halves rounded up
};
TemplateStats computeStats(const QList<Json> &rows, bool isEmail, const QDateTime &now);

// The filter entries: every trimmed category once (case kept), in code-unit order.
QStringList categories(const QList<Json> &rows);

struct TemplateFilter {
    QString search;                  // applied and trimmed
    std::optional<QString> category; // none: every category
    std::optional<bool> active;      // none: both
};
QList<Json> visibleRows(const QList<Json> &rows, const TemplateFilter &filter, bool isEmail);

// The card's preview: the subject (e-mail, when set) or the plain body, cut
// after 140 characters with "…"; empty when there is nothing to show.
QString previewText(const Json &row, bool isEmail);

// `variables` as the view sheet shows it (JSON indented by two), and as the
// editor's field starts (compact JSON); a string that holds JSON is read first.
QString variablesViewText(const Json &variables);
QString variablesEditText(const Json &variables);
// The value the variables field stands for: null when blank, none when the
// text is not JSON.
std::optional<Json> parseVariables(const QString &text);

// Whether an HTML body holds markup its plain text would lose.
bool holdsMarkup(const QString &html);

struct TemplateFields {
    QString name;
    QString category;
    QString subject;
    QString body;   // `content`, or `body_text` for e-mail
    QString html;
    Json variables;
    bool active = true;
};
// The body of a create or an update, its keys in the channel's order.
Json requestBody(const TemplateKind &kind, const TemplateFields &fields);

} // namespace message_templates
