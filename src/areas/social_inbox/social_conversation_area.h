#pragma once
// The conversation open in the social inbox: its messages and the answers
// sent into it. Opening another conversation (or closing it) drops what the
// previous one still had on its way: only the newest load's reply is taken in.

#include "models/social_inbox.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class SocialConversationArea final : public QObject
{
    Q_OBJECT
public:
    explicit SocialConversationArea(QObject *parent = nullptr);

    // The open conversation ("selected"), none while none is open.
    const std::optional<SocialConversation> &conversation() const { return conversation_; }
    const QList<SocialMessage> &messages() const { return messages_; }
    bool isSending() const { return sending_; }
    // Which opening the conversation shown is: every open() and close() changes it.
    quint64 serial() const { return serial_; }

    // Shows `conversation` with no messages yet (they load with reload()).
    void open(SocialConversation conversation);
    void close();
    // The messages again. A load the user asked for ends with the server's
    // refusal (the messages shown stay); a quiet one (live events, the poll,
    // after a send) keeps its refusal to itself.
    QCoro::Task<std::optional<QString>> reload(bool quiet = false);
    void startQuietReload();
    // Sends `text` (trimmed, not empty) into the open conversation while no
    // other send runs: it shows at once as pending, and turns failed when the
    // server refuses it; once sent the messages load again.
    QCoro::Task<std::optional<QString>> send(QString text);
    // Changes the open conversation when it is that one (what a change the
    // server took means for it).
    void update(const QString &conversationId, const std::function<void(SocialConversation &)> &change);

    // The body of a message sent into `conversation`.
    static Json sendBody(const SocialConversation &conversation, const QString &text);

Q_SIGNALS:
    // The conversation, its messages or the send's state.
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket, bool quiet);

    std::optional<SocialConversation> conversation_;
    QList<SocialMessage> messages_;
    quint64 serial_ = 0;
    bool sending_ = false;
    utils::LatestLoad loads_;
};
