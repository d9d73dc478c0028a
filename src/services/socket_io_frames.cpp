#include "services/socket_io_frames.h"

#include "models/readers.h"

#include <QLoggingCategory>
#include <limits>

namespace socket_io {

Q_LOGGING_CATEGORY(lcSocketFrames, "kelo.socket", QtWarningMsg)

namespace {

// Engine.IO packet types (the first character of a frame) and Socket.IO packet
// types (the character after an Engine.IO "message").
namespace engine {
constexpr char16_t open = u'0';
constexpr char16_t close = u'1';
constexpr char16_t ping = u'2';
constexpr char16_t message = u'4';
} // namespace engine

namespace sio {
constexpr char16_t connect = u'0';
constexpr char16_t disconnect = u'1';
constexpr char16_t event = u'2';
constexpr char16_t connectError = u'4';
} // namespace sio

constexpr std::chrono::milliseconds kLongestPingFigure = std::chrono::minutes(10);

std::chrono::milliseconds pingFigure(const Json &open, const char *key, std::chrono::milliseconds fallback)
{
    // The sentinel is out of range, so an unreadable value takes the fallback too.
    const qint64 value = models::asInt(models::member(open, key), std::numeric_limits<qint64>::min());
    if (value < 1 || value > kLongestPingFigure.count())
        return fallback;
    return std::chrono::milliseconds(value);
}

Packet eventPacket(QStringView body)
{
    bool tooDeep = false;
    const Json packet = json::parse(body.toUtf8(), &tooDeep);
    if (tooDeep)
        qCWarning(lcSocketFrames) << "dropped an event nested too deeply";
    if (!packet.is_array() || packet.empty() || !packet[0].is_string())
        return {};
    Packet result;
    result.kind = Packet::Kind::event;
    result.name = models::asString(packet[0]);
    result.payload = packet.size() > 1 && packet[1].is_object() ? packet[1] : Json::object();
    return result;
}

Packet socketPacket(QStringView packet)
{
    if (packet.isEmpty())
        return {};
    const char16_t type = packet.front().unicode();
    QStringView rest = packet.sliced(1);
    if (rest.startsWith(u'/')) {
        // A packet of another namespace: not ours.
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0 || rest.first(comma) != u"/")
            return {};
        rest = rest.sliced(comma + 1);
    }
    while (!rest.isEmpty() && rest.front().isDigit())
        rest = rest.sliced(1);   // an acknowledgement id: the client acknowledges nothing

    Packet result;
    switch (type) {
    case sio::connect: result.kind = Packet::Kind::connected; break;
    case sio::event: return eventPacket(rest);
    case sio::connectError: result.kind = Packet::Kind::refused; break;
    case sio::disconnect: result.kind = Packet::Kind::ended; break;
    default: break;   // acknowledgements and binary packets are not used
    }
    return result;
}

} // namespace

Heartbeat readHeartbeat(QStringView openBody)
{
    const Json open = json::parse(openBody.toUtf8());
    const Heartbeat defaults;
    Heartbeat heartbeat;
    heartbeat.interval = pingFigure(open, "pingInterval", defaults.interval);
    heartbeat.timeout = pingFigure(open, "pingTimeout", defaults.timeout);
    return heartbeat;
}

Packet decode(QStringView frame)
{
    Packet result;
    if (frame.isEmpty())
        return result;
    const QStringView body = frame.sliced(1);
    switch (frame.front().unicode()) {
    case engine::open:
        result.kind = Packet::Kind::open;
        result.heartbeat = readHeartbeat(body);
        break;
    case engine::ping: result.kind = Packet::Kind::ping; break;
    case engine::message: return socketPacket(body);
    case engine::close: result.kind = Packet::Kind::close; break;
    default: break;   // noop, or a packet of a transport we do not use
    }
    return result;
}

} // namespace socket_io
