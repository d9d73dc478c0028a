#pragma once
// What the social inbox's area objects share: the paths below
// "/social-accounts", a change sent to one of them, and the addresses of the
// pictures the inbox shows.

#include "models/readers.h"
#include "models/social_inbox.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace social_inbox {

inline const QString kConversationsPath = QStringLiteral("/social-accounts/messages/conversations");
inline const QString kCommentsPath = QStringLiteral("/social-accounts/comments");

using models::dataRows;

// POSTs `body` to `path`: the server's refusal text, or nothing once it took it.
QCoro::Task<std::optional<QString>> post(QString path, Json body);

// The "data" object of a GET, or none on any failure (an answer without one is an empty object).
QCoro::Task<std::optional<Json>> dataObject(QString path);

// Reads the counters of `path` into `*counters` while the reply is the newest
// one asked for and `owner` is there, then runs `taken`; after a failure the
// counters shown stay.
template <typename Counters>
QCoro::Task<> fetchCounters(QString path, utils::LatestLoad::Ticket ticket, QPointer<QObject> owner, Counters *counters,
                            std::function<void()> taken)
{
    const std::optional<Json> data = co_await dataObject(path);
    if (!owner || !data || !ticket.current())
        co_return;
    *counters = Counters::fromJson(*data);
    taken();
}

// The company's contacts matching `query`; none after a failure.
QCoro::Task<QList<SocialContact>> searchContacts(QString query);

// A picture address of the server (through its public address) or as it is;
// none unless it is http(s).
std::optional<QUrl> pictureUrl(const QString &address, bool viaServer);

} // namespace social_inbox
