#pragma once
// One team-chat conversation and the signed-in user's settings on it: its name
// and member count, the mute and pin switches and, for a group, its members
// with adding, removing (both for an admin or owner) and leaving.

#include "areas/team_chat/team_chat_area.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;

class ConversationInfoSheet final : public QWidget
{
    Q_OBJECT
public:
    // Over the area's open conversation, as it is when the sheet opens.
    explicit ConversationInfoSheet(TeamChatArea *area, QWidget *parent = nullptr);

    // Opens the sheet over `context`; completes when it closes, in whatever way.
    static QCoro::Task<> open(QWidget *context, TeamChatArea *area);

    bool isGroup() const { return conversation_.type != u"dm"; }
    bool isManager() const { return conversation_.isManaged(); }

private:
    QCoro::Task<> update(TeamChatArea::Switch which, bool value, QCheckBox *toggle);
    QCoro::Task<> addMember();
    QCoro::Task<> removeMember(qint64 userId, QString name);
    QCoro::Task<> leave();
    void presentMembers();

    QPointer<TeamChatArea> area_;
    ChatConversation conversation_;   // as it was when the sheet opened, with the members changed here
    QLabel *count_ = nullptr;
    QVBoxLayout *memberRows_ = nullptr;
};
