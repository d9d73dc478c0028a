// A call's analysis, any bytes: as the text the detail carries and as the
// detail itself; always an object, and never deeper than the parse allows.
#include "models/call.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Json detail = Json::object();
    detail["ai_analysis"] = QString::fromUtf8(bytes);
    if (!models::callAnalysis(detail).is_object())
        __builtin_trap();
    const Json parsed = json::parse(bytes);
    if (!parsed.is_discarded() && !models::callAnalysis(parsed).is_object())
        __builtin_trap();
    // A copy recurses once per level: the analysis has a bounded depth.
    const Json copy = models::callAnalysis(detail);
    (void)copy.dump();
    return 0;
}
