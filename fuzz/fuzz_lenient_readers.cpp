// The lenient number and date readers and the field validators on any text.
#include "models/readers.h"
#include "utils/validators.h"

#include <cstddef>
#include <cstdint>

// Passes one text through each reader and validator and ignores the answers, so only a crash, a
// sanitizer report or an escaping exception counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The value is a JSON string even for digits: 42 arrives as "42", which takes the readers'
    // text route.
    const Json value = text.toStdString();
    (void)models::parseIntLiteral(text);
    (void)models::parseDoubleLiteral(text);
    (void)models::asInt(value);
    (void)models::asDouble(value);
    (void)models::asBool(value);
    (void)models::asDate(value);
    (void)validators::validatePhone(text);
    (void)validators::validateMobile(text);
    (void)validators::validateEmail(text);
    // Cursor at the start, middle and end: 0, 2 and 5 for "12345", three times 0 for empty text.
    for (int cursor : {0, int(text.size() / 2), int(text.size())}) {
        (void)validators::formatMobileEdit({text, cursor});
        (void)validators::formatDigitsEdit({text, cursor});
    }
    return 0;
}
