#pragma once
// What the social inbox reads from the server's conversations, messages,
// comments and accounts, and the small pieces it draws them with.

#include "utils/json.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QWidget;

namespace social_inbox {

// The eleven platform keys of the platform choice, in its order.
const QStringList &platforms();

// "contact_first_name" and "contact_last_name", the non-empty ones joined.
QString contactName(const Json &conversation);
// The contact's name while linked and not blank, else "sender_name", else
// (no sender name at all) the contact's name, else "—".
QString displayName(const Json &conversation);
// "sender_avatar_url" when present (even empty), else "contact_avatar_url".
QString avatarAddress(const Json &conversation);
bool isLinked(const Json &conversation);
// Whether a conversation passes the platform and the (trimmed, lower-cased) search text.
bool passes(const Json &conversation, const std::optional<QString> &platform, const QString &search);

// A picture address of the server (through the public address) or as it is;
// none unless it is http(s).
std::optional<QUrl> pictureUrl(const QString &address, bool viaServer);
// A round picture of the address, or the initials of `name` without one.
QWidget *avatar(const QString &address, bool viaServer, const QString &name, int size);

// A message's text ("content", else "message_text"), kind ("message_type",
// else "media_type") and media address.
QString messageText(const Json &message);
QString messageKind(const Json &message);
bool isOutbound(const Json &message);

// The delivery mark of an outbound message: its icon and colour, or none.
struct StatusMark {
    QString icon;
    QColor color;
};
std::optional<StatusMark> statusMark(const QString &status);

// A comment's status, "new" when missing, its stripe colour and whether it
// still offers "mark as read".
QString commentStatus(const Json &comment);
QColor stripeColor(const QString &status);
inline bool offersMarkRead(const QString &status) { return status != u"read"; }
// "author_name", "—" when missing; its initial ("?" for an empty name).
QString authorName(const Json &comment);
QString authorInitial(const Json &comment);

// The Facebook account the comments are fetched from: with no account chosen
// the only Facebook one, else the chosen one when it is a Facebook account.
std::optional<Json> syncTarget(const QList<Json> &accounts, const std::optional<QString> &accountId);

// A small rounded label in the colour on the colour at 12 %, led by an icon when one is given.
QWidget *chip(const QString &objectName, const QString &icon, const QString &text, const QColor &color);

} // namespace social_inbox
