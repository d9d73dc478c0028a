#pragma once
// One team-chat conversation and the signed-in user's settings on it: its name
// and member count, the mute and pin switches and, for a group, its members
// with adding, removing (both for an admin or owner) and leaving.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

class ConversationInfoSheet final : public QWidget
{
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> changed;   // after every successful change
        std::function<void()> left;      // after leaving the group
    };

    ConversationInfoSheet(Json conversation, QList<Json> users, Callbacks callbacks, QWidget *parent = nullptr);

    // Opens the sheet over `context`; completes when it closes, in whatever way.
    static QCoro::Task<> open(QWidget *context, Json conversation, QList<Json> users, Callbacks callbacks);

    const Json &conversation() const { return conversation_; }
    bool isGroup() const;
    bool isManager() const;

private:
    QList<Json> members() const;
    QCoro::Task<> update(const char *key, bool value, QCheckBox *toggle);
    QCoro::Task<> addMember();
    QCoro::Task<> removeMember(qint64 userId, QString name);
    QCoro::Task<> leave();
    void presentMembers();

    Json conversation_;
    QList<Json> users_;
    Callbacks callbacks_;
    qint64 myId_;
    QLabel *count_ = nullptr;
    QVBoxLayout *memberRows_ = nullptr;
};
