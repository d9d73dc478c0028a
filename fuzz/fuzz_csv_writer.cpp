// A CSV cell of any text: quoted, inner quotes doubled, and led by "'" when a
// spreadsheet would run it (always after "=", "@", a tab or a carriage
// return; after "+" or "-" unless a number) and never otherwise.
#include "utils/csv_writer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString doubled = QString(text).replace(u'"', QStringLiteral("\"\""));
    const QString plain = u'"' + doubled + u'"';
    const QString guarded = QStringLiteral("\"'") + doubled + u'"';
    const QString cell = csv::cell(text);
    const QChar first = text.isEmpty() ? QChar() : text.front();
    const bool runs = first == u'=' || first == u'@' || first == u'\t' || first == u'\r';
    const bool maybe = first == u'+' || first == u'-';
    if (runs ? cell != guarded : (maybe ? cell != guarded && cell != plain : cell != plain))
        __builtin_trap();
    if (csv::line({text, text}) != cell + u',' + cell)
        __builtin_trap();
    return 0;
}
