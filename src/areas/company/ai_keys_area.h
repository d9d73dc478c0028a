#pragma once
// The company's own AI provider keys ("/company/ai-keys"): the list the
// server gives (each key by its last four characters only), pausing,
// deleting, and adding or replacing a key. Everything needs
// "company.settings.manage": without it nothing is sent.
//
// A typed key is a secret: it goes to the server once, is masked in every
// log line from the moment it is sent, and is kept nowhere.

#include "models/ai_key.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// What the key dialog sends.
struct AiKeyInput {
    QString provider;
    QString apiKey;   // as typed; trimmed before it goes
    QString model;    // as typed; trimmed, null when blank
    bool editing = false;   // a stored key: a blank key keeps it
};

class AiKeysArea final : public QObject
{
    Q_OBJECT
public:
    explicit AiKeysArea(QObject *parent = nullptr);

    static bool mayManage();

    const QList<AiKey> &keys() const { return keys_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }

    // Loads when the user may manage the keys; otherwise sends nothing.
    void start();
    void reload();
    QCoro::Task<> load();

    // Pauses or resumes a provider's key (PATCH), then reloads either way.
    QCoro::Task<std::optional<QString>> setActive(QString provider, bool active);
    // DELETE of a provider's key, then a reload either way.
    QCoro::Task<std::optional<QString>> remove(QString provider);

    // What the dialog refuses before sending: a new key without a key
    // ("aik.keyRequired"), a key of 1 to 7 characters ("aik.keyTooShort").
    static std::optional<QString> refusal(const AiKeyInput &input);
    // A new key, or a typed one for a stored provider, replaces the
    // provider's key (PUT with `provider`, `api_key`, `model`); a stored key
    // with the key field left blank changes only its model (PATCH).
    QCoro::Task<std::optional<QString>> save(AiKeyInput input);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    // The refusal of a change by a user without the right, or none.
    static std::optional<QString> withoutRight();

    QList<AiKey> keys_;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};
