// A change batch the assistant proposes, any bytes: its items numbered, each
// edited inline with text of the same bytes, the execute body's parameters
// (each item number once) and the counts of a run over the items as results.
#include "models/readers.h"
#include "widgets/ai_chat/change_batch.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Json batch = json::parse(bytes);
    if (batch.is_discarded())
        return 0;
    const Json *found = ai_chat::batchItems(batch);
    if (!found)
        return 0;
    Json items = *found;
    const QString typed = QString::fromUtf8(bytes.left(256));
    for (Json &item : items) {
        (void)ai_chat::itemIndex(item);
        const auto [prefix, rest] = ai_chat::splitPrefix(models::textAt(item, "description"));
        (void)ai_chat::editStartText(item, rest);
        if (ai_chat::storeEdit(item, prefix, typed) != (!typed.trimmed().isEmpty() && item.is_object()))
            __builtin_trap();
    }
    const Json overrides = ai_chat::paramsOverrides(items);
    std::set<std::string> keys;
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (!keys.insert(it.key()).second || !it.value().is_object() || it.value().empty())
            __builtin_trap();
    }
    QList<ChangeBatchResult> results;
    for (const Json &item : items)
        results.append(ChangeBatchResult::fromJson(item));
    const ai_chat::RunCounts counts = ai_chat::countResults(results);
    if (counts.success + counts.failed + counts.skipped > int(items.size()))
        __builtin_trap();
    if (ai_chat::outcomeLine(counts).isEmpty() || ai_chat::summaryLine(int(items.size()), counts).isEmpty())
        __builtin_trap();
    return 0;
}
