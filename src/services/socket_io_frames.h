#pragma once
// The reader of the team chat's socket frames (Engine.IO 4 carrying Socket.IO
// 5, default namespace): one text frame in, what it asks of the client out.

#include "utils/json.h"

#include <QString>
#include <QStringView>
#include <chrono>

namespace socket_io {

// The largest message (and frame) the client takes; far above any chat event.
inline constexpr quint64 kMaxMessageBytes = 4 << 20;

// The server's ping schedule from the open packet. A value that is missing,
// not a whole number, or out of [1 ms, 10 min] takes its default.
struct Heartbeat {
    std::chrono::milliseconds interval{25000};
    std::chrono::milliseconds timeout{20000};

    // How long the server may stay silent before the connection counts as lost.
    std::chrono::milliseconds deadline() const { return interval + timeout; }
};

Heartbeat readHeartbeat(QStringView openBody);

struct Packet {
    enum class Kind {
        ignored,        // noop, acknowledgement, binary, another namespace, unreadable
        open,           // Engine.IO open: heartbeat set
        close,          // Engine.IO close
        ping,           // Engine.IO ping, to be answered with a pong
        connected,      // Socket.IO connect accepted
        event,          // Socket.IO event: name and payload set
        refused,        // Socket.IO connect error
        ended,          // Socket.IO disconnect from the server
    };
    Kind kind = Kind::ignored;
    Heartbeat heartbeat;
    QString name;
    // The event's first argument when it is an object, else an empty object.
    Json payload;
};

Packet decode(QStringView frame);

} // namespace socket_io
