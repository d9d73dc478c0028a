// One text frame of the team-chat socket, any text: what it asks of the client.
#include "services/socket_io_frames.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString frame = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const socket_io::Packet packet = socket_io::decode(frame);
    using Kind = socket_io::Packet::Kind;
    const bool eventShape = packet.kind == Kind::event ? packet.payload.is_object() && !packet.name.isNull()
                                                        : packet.payload.is_null() && packet.name.isEmpty();
    // Each figure in range, so the deadline neither overflows nor truncates in a timer.
    const auto deadline = packet.heartbeat.deadline().count();
    const bool heartbeatShape = packet.heartbeat.interval.count() >= 1 && packet.heartbeat.timeout.count() >= 1
                                && deadline <= 2 * 600000;
    if (!eventShape || !heartbeatShape)
        __builtin_trap();
    return 0;
}
