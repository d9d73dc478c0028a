// Company administration readers, any bytes: the settings map and its values
// as the cards and the general form read them, the free keys and what an
// edited one is sent as, the attachable forms, the knowledge base's counter
// and limits, the AI keys' rows, the stored forms of the logo stamp, the
// phone countries and currencies, the help desk and the task approval, the
// sections and reply of the interface texts, AI translation's languages,
// status, run and terms, and the change history's batches and items.
#include "models/ai_key.h"
#include "models/autotranslate.h"
#include "models/change_history.h"
#include "models/company_profile.h"
#include "models/company_settings.h"
#include "models/country_choices.h"
#include "models/logo_stamp.h"
#include "models/readers.h"
#include "models/task_settings.h"
#include "models/text_overrides.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

bool stampInRange(const logo_stamp::Stamp &stamp)
{
    // Both ends of the size and opacity ranges are allowed, and the two names must come from the
    // model's own lists.
    return logo_stamp::positions().contains(stamp.position) && logo_stamp::backdrops().contains(stamp.backdrop)
           && stamp.size >= logo_stamp::kMinSize && stamp.size <= logo_stamp::kMaxSize
           && stamp.opacity >= logo_stamp::kMinOpacity && stamp.opacity <= logo_stamp::kMaxOpacity;
}

bool extrasInRange(const QList<logo_stamp::Stamp> &extras)
{
    // An empty list passes; a longer one must respect the cap and have each stamp in range.
    return extras.size() <= logo_stamp::kMaxExtras && std::all_of(extras.cbegin(), extras.cend(), stampInRange);
}

bool positive(const QList<qint64> &ids)
{
    // Zero and negative ids fail, while an empty list passes, so a reader may drop every id it
    // cannot use.
    return std::all_of(ids.cbegin(), ids.cend(), [](qint64 id) { return id > 0; });
}

// The readers of the stamp, countries, currencies, help desk and approval
// cards over one stored value and over the whole map.
void cardReaders(const Json &value, const Json &map)
{
    // The fallback of -1 lies apart from the clamped range, so the check accepts either that exact
    // value or a size within the limits.
    const int size = logo_stamp::clampInt(value, logo_stamp::kMinSize, logo_stamp::kMaxSize, -1);
    if (size != -1 && (size < logo_stamp::kMinSize || size > logo_stamp::kMaxSize))
        __builtin_trap();
    if (!extrasInRange(logo_stamp::parseExtras(value)))
        __builtin_trap();
    // The settings must come out in range whatever the map holds, including the empty map passed
    // for input that is not JSON.
    const logo_stamp::Settings stamps = logo_stamp::Settings::fromMap(map);
    if (!stampInRange(stamps.main) || !extrasInRange(stamps.extras))
        __builtin_trap();
    const QStringList countries = country_choices::allowedCountries(map);
    const QStringList currencies = country_choices::allowedCurrencies(map);
    // The default has to be one of the allowed entries, so neither list may be empty, even when
    // the map names nothing usable. The upper bounds catch a reader that lets a long stored list
    // through uncut.
    if (countries.isEmpty() || !countries.contains(country_choices::defaultCountry(map)) || currencies.isEmpty()
        || !currencies.contains(country_choices::defaultCurrency(map)) || countries.size() > 69
        || currencies.size() > country_choices::currencies().size())
        __builtin_trap();
    // The value may be a string, number, array or null here, and the first reader must still give
    // an object.
    if (!helpdesk::objectOf(value).is_object() || !positive(task_settings::positiveIds(value)))
        __builtin_trap();
    // Both assignee lists may be empty, but the minutes shown may not be zero and the priority
    // must be one of the offered ones.
    const helpdesk::Settings desk = helpdesk::Settings::fromMap(map);
    if (!positive(desk.autoAssignees()) || !positive(desk.missedAssignees()) || desk.shownMinutes() == 0
        || !helpdesk::priorities().contains(desk.autoPriority()))
        __builtin_trap();
    if (!positive(task_approval::chainOf(models::member(map, "tasks_default_approvers"))))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A broken rule traps, which stops the fuzzer on that input; returning 0 only means that the
    // input was handled.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    // The counter counts what goes out: the UTF-8 form of the text.
    const KbCount count = KbCount::of(text, KbLimits());
    // Characters are UTF-16 units and bytes are UTF-8, so "é" counts as 1 and 2, and an emoji
    // outside the basic plane as 2 and 4. Invalid input was already replaced while decoding: a
    // lone 0xFF becomes U+FFFD, three bytes, so the comparison uses the text and not the raw
    // input.
    if (count.chars != text.size() || count.bytes != text.toUtf8().size() || count.line().isEmpty())
        __builtin_trap();
    // The text is wrapped as a JSON string rather than parsed, so the string form of a list is
    // tried on every input.
    if (company_settings::settingList(Json(text)).size() > company_settings::kMaxListItems)
        __builtin_trap();
    // The section must be a leading part of the key; an empty section passes too.
    if (!text.startsWith(text_overrides::sectionOf(text)))
        __builtin_trap();
    const QString key = company_settings::settingKeyFrom(text);
    // Trimming or lowering the key a second time must change nothing.
    if (key != key.trimmed() || key != key.toLower())
        __builtin_trap();

    const Json reply = json::parse(bytes);
    if (reply.is_discarded()) {
        // Input that is not JSON still reaches the card readers as a stored string, with an empty
        // map that makes them fall back to their defaults.
        cardReaders(Json(text), Json::object());
        return 0;
    }
    const KbLimits limits = KbLimits::read(reply, KbLimits());
    // Zero is an accepted limit; only negative ones trap.
    if (limits.maxBytes < 0 || limits.recommendedChars < 0)
        __builtin_trap();
    if (company_settings::attachableForms(reply).size() > company_settings::kMaxListItems)
        __builtin_trap();

    // An object under "data" is taken as the map, otherwise the whole reply is: {"data":{"a":1}}
    // gives {"a":1}, while {"data":5} is used as it stands. The map may therefore be an array or a
    // scalar, and the readers below must cope with that.
    const Json &map = models::member(reply, "data").is_object() ? models::member(reply, "data") : reply;
    const auto general = company_settings::GeneralSettings::fromMap(map);
    // The choices are built from the currency just read, so even an unusual stored one must appear
    // among them for the form to show it.
    if (!company_settings::itemsPerPageChoices().contains(general.itemsPerPage)
        || !company_settings::currencyChoices(general.currency).contains(general.currency))
        __builtin_trap();
    const QStringList free = company_settings::freeKeys(map);
    if (!std::is_sorted(free.cbegin(), free.cend()))
        __builtin_trap();
    for (const QString &name : free) {
        if (company_settings::reservedKeys().contains(name))
            __builtin_trap();
        // The temporary UTF-8 copy lives until the end of this declaration, long enough for the
        // lookup by C string.
        const Json &value = models::member(map, name.toUtf8().constData());
        (void)company_settings::freeValueShown(value);
        (void)company_settings::settingList(value);
        (void)company_settings::settingBool(value);
        // An editable value goes through an edit that changes nothing: its text is turned back
        // into what would be sent, which must be a scalar and never an array or object.
        if (company_settings::isEditableFree(value)) {
            const Json sent = company_settings::freeValueToSend(value, company_settings::freeValueText(value));
            if (sent.is_structured())
                __builtin_trap();
        }
    }
    // For a reply without an object under "data", the value and the map are the same JSON.
    cardReaders(reply, map);
    for (const helpdesk::Form &form : helpdesk::activeForms(reply))
        (void)form;
    if (helpdesk::assignees(reply).size() > company_settings::kMaxListItems
        || task_approval::approvers(reply).size() > company_settings::kMaxListItems)
        __builtin_trap();
    const text_overrides::OverridesReply overrides = text_overrides::OverridesReply::read(reply);
    if (overrides.overrides.size() > text_overrides::kMaxEntries || text_overrides::savedCount(reply) < 0)
        __builtin_trap();
    // A stored list cannot yield more languages than can be targeted, however long it is.
    if (autotranslate::chosenLanguages(map).size() > autotranslate::targetLanguages().size())
        __builtin_trap();
    const autotranslate::TermsStatus status = autotranslate::TermsStatus::fromJson(map);
    (void)status.counts();
    (void)autotranslate::RunOutcome::fromReply(reply).tail();
    const autotranslate::TermsList terms = autotranslate::TermsList::fromReply(reply);
    // With the "all" filter and no search text, no term may be dropped, so the counts must match.
    // The callback uses the cell's term as an index into the same list, which it holds by
    // reference for this call only.
    const QList<int> shown = autotranslate::visibleTerms(terms, QStringLiteral("all"), QString(),
                                                         [&terms](const autotranslate::Cell &cell) {
                                                             return terms.terms.at(cell.term).loaded(cell.lang);
                                                         });
    if (shown.size() != terms.terms.size())
        __builtin_trap();
    // The batch passed in is read from the map and the detail from the whole reply, so the two may
    // disagree. The rows and SQL text built from them below are only run, not compared.
    const change_history::BatchDetail detail =
        change_history::BatchDetail::fromReply(reply, change_history::ChangeBatch::fromJson(map));
    (void)detail.batch.summary();
    for (const change_history::BatchItem &item : detail.items) {
        (void)item.paramRows();
        (void)item.resultRows();
        (void)item.sqlText();
    }
    for (const AiKey &aiKey : models::dataRows(reply, &AiKey::fromJson)) {
        // Each row's summary must open with the four mask bullets, whatever the row held.
        if (!aiKey.summary().startsWith(QStringLiteral("••••")))
            __builtin_trap();
    }
    return 0;
}
