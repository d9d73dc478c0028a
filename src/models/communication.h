#pragma once
// One contact's communication history: the entries staff logged or scheduled
// on the server and the messages the contact exchanged through the company's
// social accounts, each read once into the same entry, the filters both are
// asked with, and the merge that orders them. Every reader here is pure and
// lenient, so the fuzz entry feeds them anything.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace communications {

// The day filter's form.
inline const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

struct Filters {
    QString search{};
    std::optional<QString> channel{};
    std::optional<QString> type{};
    std::optional<QString> day{};     // kDayFormat
};

// The channel of the history a social platform's messages go under ("other" for one it does not know).
QString platformChannel(const QString &platform);
// The colleagues a scheduled action notifies: a list, or JSON text of one.
QList<qint64> notifiedIds(const Json &value);

} // namespace communications

// A file an entry links to.
struct CommunicationAttachment {
    QString name;   // "file" when missing
    QString path;   // "" when none: nothing is shown or fetched
    QString type;   // its MIME type, "" when missing

    static CommunicationAttachment fromJson(const Json &object);

    bool isImage() const { return type.startsWith(QStringLiteral("image/")); }
};

// One entry of the history: a logged one, or a social message read the same way.
struct CommunicationEntry {
    bool social = false;
    qint64 id = 0;
    QString actionType{};               // "outbound" when missing; a message's direction, "inbound" when none
    QString channel{};                  // "other" when missing; a message's platform's channel
    std::optional<QString> title{};     // a logged one's title, none when missing or null
    QString content{};
    std::optional<QDateTime> createdAt{};
    QString userName{};                 // the colleague who logged it, "" when unnamed

    // Scheduled actions: when, and whom it notifies.
    std::optional<QDateTime> scheduledAt{};
    bool notifyAllWorkers = false;
    QList<qint64> notifiedIds{};

    // A call's recording: ready at its address, or still being made.
    bool hasRecording = false;
    QString recordingUrl{};
    bool recordingPending = false;

    QList<CommunicationAttachment> attachments{};

    // Social messages only, as sent ("" when missing).
    QString direction{};
    QString senderName{};
    QString platform{};
    QString accountName{};

    // A logged entry of the communications reply.
    static CommunicationEntry fromJson(const Json &object);
    // A message of the contact's social conversations; its picture or file, if any, the one attachment.
    static CommunicationEntry fromSocialMessage(const Json &message);

    // Tells the entries apart: the logged one's id, "sm_" and the id for a message.
    QString key() const;
    // The sender an incoming message names; none for any other entry.
    std::optional<QString> sender() const;
};

namespace communications {

// Whether a social message passes the filters (the server filters the logged ones).
bool socialPasses(const CommunicationEntry &message, const Filters &filters);
// The logged rows of `loggedData` and the social messages of `socialData`
// that pass, newest first; undated last.
QList<CommunicationEntry> merge(const Json &loggedData, const Json &socialData, const Filters &filters);

} // namespace communications
