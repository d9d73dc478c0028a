// An assistant's reply, any bytes: read into blocks, every table rectangular
// and no run empty.
#include "widgets/ai_chat/reply_markup.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const ai_chat::ReplyBlock &block : ai_chat::parseReply(reply)) {
        for (const ai_chat::TextRun &run : block.runs) {
            if (run.text.isEmpty())
                __builtin_trap();
        }
        for (const auto &row : block.table.rows) {
            if (row.size() != block.table.rows.first().size())
                __builtin_trap();
        }
    }
    return 0;
}
