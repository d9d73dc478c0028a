// Company administration readers, any bytes: the settings map and its values
// as the cards and the general form read them, the free keys and what an
// edited one is sent as, the attachable forms, the knowledge base's counter
// and limits, the AI keys' rows, the sections and reply of the interface
// texts, AI translation's languages, status, run and terms, and the change
// history's batches and items.
#include "models/ai_key.h"
#include "models/autotranslate.h"
#include "models/change_history.h"
#include "models/company_profile.h"
#include "models/company_settings.h"
#include "models/readers.h"
#include "models/text_overrides.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    // The counter counts what goes out: the UTF-8 form of the text.
    const KbCount count = KbCount::of(text, KbLimits());
    if (count.chars != text.size() || count.bytes != text.toUtf8().size() || count.line().isEmpty())
        __builtin_trap();
    if (company_settings::settingList(Json(text)).size() > company_settings::kMaxListItems)
        __builtin_trap();
    if (!text.startsWith(text_overrides::sectionOf(text)))
        __builtin_trap();
    const QString key = company_settings::settingKeyFrom(text);
    if (key != key.trimmed() || key != key.toLower())
        __builtin_trap();

    const Json reply = json::parse(bytes);
    if (reply.is_discarded())
        return 0;
    const KbLimits limits = KbLimits::read(reply, KbLimits());
    if (limits.maxBytes < 0 || limits.recommendedChars < 0)
        __builtin_trap();
    if (company_settings::attachableForms(reply).size() > company_settings::kMaxListItems)
        __builtin_trap();

    const Json &map = models::member(reply, "data").is_object() ? models::member(reply, "data") : reply;
    const auto general = company_settings::GeneralSettings::fromMap(map);
    if (!company_settings::itemsPerPageChoices().contains(general.itemsPerPage)
        || !company_settings::currencyChoices(general.currency).contains(general.currency))
        __builtin_trap();
    const QStringList free = company_settings::freeKeys(map);
    if (!std::is_sorted(free.cbegin(), free.cend()))
        __builtin_trap();
    for (const QString &name : free) {
        if (company_settings::reservedKeys().contains(name))
            __builtin_trap();
        const Json &value = models::member(map, name.toUtf8().constData());
        (void)company_settings::freeValueShown(value);
        (void)company_settings::settingList(value);
        (void)company_settings::settingBool(value);
        if (company_settings::isEditableFree(value)) {
            const Json sent = company_settings::freeValueToSend(value, company_settings::freeValueText(value));
            if (sent.is_structured())
                __builtin_trap();
        }
    }
    const text_overrides::OverridesReply overrides = text_overrides::OverridesReply::read(reply);
    if (overrides.overrides.size() > text_overrides::kMaxEntries || text_overrides::savedCount(reply) < 0)
        __builtin_trap();
    if (autotranslate::chosenLanguages(map).size() > autotranslate::targetLanguages().size())
        __builtin_trap();
    const autotranslate::TermsStatus status = autotranslate::TermsStatus::fromJson(map);
    (void)status.counts();
    (void)autotranslate::RunOutcome::fromReply(reply).tail();
    const autotranslate::TermsList terms = autotranslate::TermsList::fromReply(reply);
    const QList<int> shown = autotranslate::visibleTerms(terms, QStringLiteral("all"), QString(),
                                                         [&terms](const autotranslate::Cell &cell) {
                                                             return terms.terms.at(cell.term).loaded(cell.lang);
                                                         });
    if (shown.size() != terms.terms.size())
        __builtin_trap();
    const change_history::BatchDetail detail =
        change_history::BatchDetail::fromReply(reply, change_history::ChangeBatch::fromJson(map));
    (void)detail.batch.summary();
    for (const change_history::BatchItem &item : detail.items) {
        (void)item.paramRows();
        (void)item.resultRows();
        (void)item.sqlText();
    }
    for (const AiKey &aiKey : models::dataRows(reply, &AiKey::fromJson)) {
        if (!aiKey.summary().startsWith(QStringLiteral("••••")))
            __builtin_trap();
    }
    return 0;
}
