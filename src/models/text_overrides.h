#pragma once
// The company's own wording of the interface, per language ("/company/
// translations", scope "app"): how a key is grouped into its section, what a
// load reply holds, which keys pass the page's filters, what a typed text
// leaves as an unsaved edit and what a save sends for it. Pure and bounded.

#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace text_overrides {

inline constexpr int kPageSize = 50;
// The most overrides or counts a reply is read into; the rest is dropped.
inline constexpr int kMaxEntries = 100000;

// The text before the first "." (the whole key without one); for a key under
// "pages" with a third segment, "pages." and its second segment, else the
// whole key: "nav.team" -> "nav", "pages.users.add_team" -> "pages.users",
// "pages.home" -> "pages.home", "title" -> "title".
QString sectionOf(const QString &key);

// The `data` of a load reply.
struct OverridesReply {
    std::optional<QString> lang;          // `lang` as text, when the reply has it
    QHash<QString, QString> overrides;    // key -> stored text (null as "")
    QMap<QString, int> counts;            // language -> how many overrides (a non-number as 0)

    static OverridesReply read(const Json &reply);
};

// The filters of the page.
struct Filter {
    QString search;        // as typed; matched in lower case, blanks kept
    QString section;       // "" for every section
    bool onlyModified = false;
};

// What one key has: its default text and, when there are, its stored text and its unsaved edit.
struct KeyTexts {
    QString defaultText;
    std::optional<QString> stored;
    std::optional<QString> unsaved;
};

bool passes(const QString &key, const KeyTexts &texts, const Filter &filter);

// Pages of kPageSize keys for `count` visible ones, at least 1.
int pageCount(qsizetype count);

// The sections of the drop-down with their number of keys: the others first,
// then those under "pages.", each group in code-unit order.
QList<std::pair<QString, int>> sectionCounts(const QStringList &keys);

// The typing rule: what a typed text leaves as the key's unsaved edit (the
// text as typed), or none when it leaves none. Without a stored text an edit
// is kept when the trimmed text is not empty and differs from the default;
// with one, when the trimmed text differs from it (an emptied field asks to
// drop the override).
std::optional<QString> keptEdit(const QString &typed, const QString &defaultText, const std::optional<QString> &stored);

// What a save sends for an edit: "" when its trimmed text is the default, else the text as typed.
QString valueToSend(const QString &edit, const QString &defaultText);

// How many keys a save reply says it stored or reset (`data.saved` and `data.reset`).
int savedCount(const Json &reply);

} // namespace text_overrides
