#pragma once
// The assistant's data: the conversation (its history as the server wants it
// back, the stored conversation it continues), a message sent in one or two
// rounds, uploads, the stored conversations, a change batch applied or
// rejected, and a report on an answer.
//
// A conversation is left when a new one starts (a new chat, a stored one
// loaded): what comes back for one that was left is dropped. Of overlapping
// loads of the stored conversations only the latest reply applies.

#include "api/request_types.h"
#include "models/assistant.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class AssistantArea final : public QObject
{
    Q_OBJECT
public:
    explicit AssistantArea(QObject *parent = nullptr);

    const Json &history() const { return history_; }
    void addToHistory(const QString &role, const QString &text);
    std::optional<QString> sessionUuid() const { return sessionUuid_; }

    // The conversation under way; a new one leaves it (and its history) behind.
    int conversation() const { return conversation_; }
    bool isCurrent(int conversation) const { return conversation == conversation_; }
    // A new chat: no history, no stored conversation.
    void startConversation();

    // Sends the message with the history and the ready files; asks a second
    // round with what the first says it needs. None when the conversation was
    // left meanwhile; a failure throws.
    QCoro::Task<std::optional<AssistantReply>> send(QString text, Json files);
    // The upload's `data`, or none when the server gave none or refused.
    QCoro::Task<std::optional<Json>> upload(QString path);

    const QList<ChatSessionRow> &sessions() const { return sessions_; }
    bool sessionsLoading() const { return sessionsLoading_; }
    bool sessionsFailed() const { return sessionsFailed_; }
    void loadSessions();
    // Starts the stored conversation `uuid`: its messages, or none when it
    // was left meanwhile; the refusal or a malformed reply as the failure.
    QCoro::Task<std::optional<Fetched<QList<StoredChatMessage>>>> openSession(QString uuid);

    // The batch's results (each with the description of its item when it
    // names none), or the refusal text ("ai.applyError" for a failure without
    // one, or for a result that is no object).
    QCoro::Task<Fetched<QList<ChangeBatchResult>>> applyBatch(Json batchId, Json selection, Json overrides, Json items);
    // The batch is dropped whatever the server says.
    QCoro::Task<> rejectBatch(Json batchId);
    // The refusal text ("ai.reportError" for one without text), or nothing once sent.
    QCoro::Task<std::optional<QString>> report(QString reason, QString details, QString messageText);

Q_SIGNALS:
    void sessionsChanged();

private:
    QCoro::Task<Json> post(QString path, Json body);
    QCoro::Task<> fetchSessions(utils::LatestLoad::Ticket ticket);
    Json sessionField() const;

    Json history_ = Json::array();
    std::optional<QString> sessionUuid_;
    int conversation_ = 0;
    QList<ChatSessionRow> sessions_;
    bool sessionsLoading_ = false;
    bool sessionsFailed_ = false;
    utils::LatestLoad sessionLoads_;
};
