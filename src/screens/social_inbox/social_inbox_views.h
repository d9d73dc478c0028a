#pragma once
// The small pieces the social inbox draws its rows with: avatars, a message's
// bubble under its day, the delivery marks, the comments' stripes and chips.

#include "models/social_inbox.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace social_inbox {

// The eleven platform keys of the platform choice, in its order.
const QStringList &platforms();

// A round picture of the address, or the initials of `name` without one.
QWidget *avatar(const QString &address, bool viaServer, const QString &name, int size);

// The delivery mark of an outbound message: its icon and colour, or none.
struct StatusMark {
    QString icon;
    QColor color;
};
std::optional<StatusMark> statusMark(const QString &status);

// A message as its row shows it: its bubble, under the day it starts.
struct MessageRow {
    SocialMessage message;
    std::optional<QDate> day;   // the separator above it: it has a time and starts a new local calendar day

    bool operator==(const MessageRow &) const = default;
};
QList<MessageRow> messageRows(const QList<SocialMessage> &messages);
// Its media line, its text (or "—"), its time and mark, on its side.
QWidget *messageRow(const MessageRow &row);

// A comment's stripe colour by its status.
QColor stripeColor(const QString &status);

// A small rounded label in the colour on the colour at 12 %, led by an icon when one is given.
QWidget *chip(const QString &objectName, const QString &icon, const QString &text, const QColor &color);

} // namespace social_inbox
