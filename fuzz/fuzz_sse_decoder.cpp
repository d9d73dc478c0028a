// The bytes of an event stream, cut anywhere: the decoder gives the same events
// and the same verdict however the bytes are split, within small limits.
#include "services/sse_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr qsizetype kLine = 96;
constexpr qsizetype kEvent = 256;

struct Outcome {
    QList<QByteArray> events;
    SseDecoder::Error error = SseDecoder::Error::none;
};

Outcome decodeIn(QByteArrayView bytes, qsizetype pieceSize)
{
    SseDecoder decoder(kLine, kEvent);
    QList<SseEvent> events;
    Outcome outcome;
    for (qsizetype at = 0; at < bytes.size() && outcome.error == SseDecoder::Error::none; at += pieceSize)
        outcome.error = decoder.feed(bytes.sliced(at, std::min(pieceSize, bytes.size() - at)), events);
    // An error sticks.
    if (outcome.error != SseDecoder::Error::none && decoder.feed("\n\n", events) != outcome.error)
        __builtin_trap();
    for (const SseEvent &event : events) {
        if (!event.data.is_object())
            __builtin_trap();
        outcome.events.append(event.event.toUtf8() + ' ' + json::dump(event.data));
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the cut; the rest is the stream.
    const qsizetype pieceSize = 1 + data[0] % 16;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const Outcome whole = decodeIn(bytes, bytes.size() + 1);
    const Outcome cut = decodeIn(bytes, pieceSize);
    if (whole.error != cut.error || whole.events != cut.events)
        __builtin_trap();
    return 0;
}
