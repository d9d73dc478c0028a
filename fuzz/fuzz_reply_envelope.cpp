// The envelope of a JSON reply on any body and status.
#include "api/reply_envelope.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const int status = size > 0 ? 100 + data[0] * 2 : 200;
    const reply_envelope::ObjectOrError read = reply_envelope::readObject(body, status);
    if (read.object.has_value() != read.error.isEmpty())
        __builtin_trap();   // an object and an error together, or neither
    if (read.object) {
        (void)reply_envelope::isSuccess(*read.object);
        (void)reply_envelope::errorText(*read.object, QStringLiteral("Request failed"));
        (void)reply_envelope::codeText(*read.object);
    }
    return 0;
}
