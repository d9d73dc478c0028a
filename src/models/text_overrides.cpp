/*
 * Holds the rules behind editing the interface texts, as functions that keep no state of their
 * own. A load reply becomes maps of stored texts and counts; the keys are then grouped by section,
 * filtered and paged. On the way back, keptEdit decides whether typed text is an edit at all, and
 * valueToSend decides what that edit becomes in the save.
 */
#include "models/text_overrides.h"

#include "models/readers.h"

#include <algorithm>

namespace text_overrides {

namespace {

const QString kPagesHead = QStringLiteral("pages");

// Limits the size before the cast, so a huge list cannot overflow the int. Anything but a list
// counts as 0.
int listLength(const Json &data, const char *key)
{
    const Json &list = models::member(data, key);
    return list.is_array() ? int(std::min<size_t>(list.size(), size_t(kMaxEntries))) : 0;
}

} // namespace

QString sectionOf(const QString &key)
{
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return key;
    const QString head = key.left(dot);
    if (head != kPagesHead)
        return head;
    const qsizetype second = key.indexOf(QLatin1Char('.'), dot + 1);
    // For "pages.users.add_team" the dots are at 5 and 11, so the first 11 characters,
    // "pages.users", are kept.
    return second < 0 ? key : key.left(second);
}

OverridesReply OverridesReply::read(const Json &reply)
{
    OverridesReply out;
    const Json &data = models::member(reply, "data");
    if (!data.is_object())
        return out;
    // Indexing a const object by a key it lacks is undefined, hence the contains test. A lang that
    // is present but null still sets the field.
    if (data.contains("lang"))
        out.lang = models::asString(data["lang"]);
    const Json &overrides = models::member(data, "overrides");
    if (overrides.is_object()) {
        for (auto it = overrides.begin(); it != overrides.end() && out.overrides.size() < kMaxEntries; ++it)
            out.overrides.insert(QString::fromStdString(it.key()), models::asString(it.value()));
    }
    const Json &counts = models::member(data, "override_counts");
    if (counts.is_object()) {
        // The value is clamped as a double before the cast, since casting one outside the range of
        // int is undefined: -3 gives 0, 2.7 gives 2 and 5e12 gives 1000000000.
        for (auto it = counts.begin(); it != counts.end() && out.counts.size() < kMaxEntries; ++it)
            out.counts.insert(QString::fromStdString(it.key()),
                              it.value().is_number() ? int(std::clamp<double>(it.value().get<double>(), 0, 1e9)) : 0);
    }
    return out;
}

bool passes(const QString &key, const KeyTexts &texts, const Filter &filter)
{
    // The prefix test lets the section "pages" take in "pages.users.add_team", whose own section
    // is "pages.users". The added dot keeps "nav" from matching "navigation.x".
    if (!filter.section.isEmpty() && sectionOf(key) != filter.section
        && !key.startsWith(filter.section + QLatin1Char('.')))
        return false;
    if (filter.onlyModified && !texts.stored && !texts.unsaved)
        return false;
    if (filter.search.isEmpty())
        return true;
    // An unsaved edit hides the stored text from the search, even when the edit is empty.
    const QString value = texts.unsaved.value_or(texts.stored.value_or(QString()));
    const QString haystack = key + QLatin1Char(' ') + texts.defaultText + QLatin1Char(' ') + value;
    return haystack.toLower().contains(filter.search.toLower());
}

// Rounds up: 50 keys give 99 / 50 = 1 page, 51 give 100 / 50 = 2, and 0 is raised to 1.
int pageCount(qsizetype count) { return int(std::max<qsizetype>(1, (count + kPageSize - 1) / kPageSize)); }

QList<std::pair<QString, int>> sectionCounts(const QStringList &keys)
{
    QMap<QString, int> plain;
    QMap<QString, int> pages;
    for (const QString &key : keys) {
        const QString section = sectionOf(key);
        // A bare "pages" key has no dot after it and so is counted among the plain sections.
        ++(section.startsWith(kPagesHead + QLatin1Char('.')) ? pages : plain)[section];
    }
    QList<std::pair<QString, int>> out;
    for (const QMap<QString, int> *group : {&plain, &pages}) {
        for (auto it = group->cbegin(); it != group->cend(); ++it)
            out.append({it.key(), it.value()});
    }
    return out;
}

// With the default "Team" and the stored text "Crew", typing "Team " is kept as an edit, and
// valueToSend then turns it into "". Without a stored text the same typing leaves no edit.
std::optional<QString> keptEdit(const QString &typed, const QString &defaultText, const std::optional<QString> &stored)
{
    const QString trimmed = typed.trimmed();
    if (stored)
        return trimmed != *stored ? std::optional<QString>(typed) : std::nullopt;
    if (!trimmed.isEmpty() && trimmed != defaultText)
        return typed;
    return std::nullopt;
}

QString valueToSend(const QString &edit, const QString &defaultText)
{
    return edit.trimmed() == defaultText ? QString() : edit;
}

int savedCount(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    return listLength(data, "saved") + listLength(data, "reset");
}

} // namespace text_overrides
