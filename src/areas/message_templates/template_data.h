#pragma once
// What a channel's message templates are on the server (its collection and
// rights), and what the templates page reads from the loaded rows: the
// counters, the categories, the filters, and the body of a save.

#include "models/message_template.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace message_templates {

// What a channel's page derives from its kind ("email", "sms" or "viber").
struct TemplateKind {
    QString kind;
    QString endpoint;      // "/email-templates", ...
    QString permPrefix;    // "email_templates", ...
    bool isEmail() const { return kind == u"email"; }
    QString permission(const char *action) const { return permPrefix + u'.' + QString::fromLatin1(action); }
};
// Any kind but "sms" and "viber" is e-mail.
TemplateKind kindOf(const QString &kind);

struct TemplateStats {
    int total = 0;
    int active = 0;
    int categories = 0;     // distinct trimmed categories, case aside
    int recent = 0;         // created strictly within the 7 days before `now`
    int averageLength = 0;  // of the plain bodies, halves rounded up
};
TemplateStats computeStats(const QList<MessageTemplate> &rows, bool isEmail, const QDateTime &now);

// The filter entries: every trimmed category once (case kept), in code-unit order.
QStringList categories(const QList<MessageTemplate> &rows);

struct TemplateFilter {
    QString search;                  // applied and trimmed
    std::optional<QString> category; // none: every category
    std::optional<bool> active;      // none: both
};
QList<MessageTemplate> visibleRows(const QList<MessageTemplate> &rows, const TemplateFilter &filter, bool isEmail);

// The value the variables field stands for: null when blank, none when the
// text is not JSON.
std::optional<Json> parseVariables(const QString &text);

// What the editor saves.
struct TemplateFields {
    QString name;
    QString category;
    QString subject;
    QString body;   // `content`, or `body_text` for e-mail
    QString html;
    QString variables;   // as typed: JSON, or blank
    bool active = true;
};
// The body of a create or an update, its keys in the channel's order.
Json requestBody(const TemplateKind &kind, const TemplateFields &fields);

} // namespace message_templates
