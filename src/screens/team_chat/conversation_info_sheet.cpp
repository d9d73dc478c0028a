/*
 * Builds the sheet once from a copy of the selected conversation, then runs its actions as
 * coroutines started by the switches and buttons. An action asks the area for the change and waits
 * for an optional text: a value is a refusal, none means the change was accepted. Accepted member
 * changes are made in the copy, and presentMembers rebuilds the rows from it, so changes made
 * elsewhere don't appear while the sheet is open. Sheet and area may both be gone after a wait, so
 * the actions test guarded pointers before they go on.
 */
#include "screens/team_chat/conversation_info_sheet.h"

#include "i18n/i18n.h"
#include "screens/team_chat/chat_dialogs.h"
#include "ui/boxes.h"
#include "widgets/chat_lists.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/initials_avatar.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

// The member list grows up to this height in pixels and scrolls beyond it.
constexpr int kMembersHeight = 260;
constexpr int kPadding = 16;

// The box gets its state before it is returned, so a caller that connects to toggled afterwards
// isn't called for the initial value. The caption takes all spare width, which puts the box at the
// far edge of the row.
QCheckBox *switchRow(QVBoxLayout *column, const QString &objectName, const QString &label, bool on)
{
    auto *row = ui::rowIn(column);
    QLabel *caption = plainLabel(label, 13.5);
    row->addWidget(caption, 1);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(objectName);
    toggle->setAccessibleName(label);
    toggle->setChecked(on);
    caption->setBuddy(toggle);
    row->addWidget(toggle);
    return toggle;
}

} // namespace

// The area is dereferenced here, so it must not be null at this point, although later uses allow
// for its being gone. With no conversation selected the sheet works on a default-constructed one.
ConversationInfoSheet::ConversationInfoSheet(TeamChatArea *area, QWidget *parent)
    : QWidget(parent), area_(area), conversation_(area->selected().value_or(ChatConversation()))
{
    setObjectName(QStringLiteral("conversationInfoSheet"));

    auto *column = ui::paddedColumn(this, {kPadding, kPadding, kPadding, kPadding}, 8);
    const QString name = conversation_.shownName();
    setRouteTitle(this, name);
    auto *head = ui::rowIn(column, 10);
    head->addWidget(new InitialsAvatar(name, 44));
    auto *titles = ui::columnIn(head, ui::kOwnersSpacing, 1);
    QLabel *title = plainLabel(name, 16, QFont::Bold);
    title->setObjectName(QStringLiteral("conversationInfoName"));
    titles->addWidget(title);
    // Left empty here; presentMembers writes the text at the end of the constructor and after each
    // member change.
    count_ = mutedLabel(QString(), 12.5);
    count_->setObjectName(QStringLiteral("conversationInfoCount"));
    titles->addWidget(count_);
    ModalRoute::clearCloseCorner(head, kPadding);
    column->addSpacing(10);

    QCheckBox *mute = switchRow(column, QStringLiteral("conversationInfoMute"), i18n::tr("chat.mute"),
                                conversation_.isMuted);
    // The handler passes the box along so that update can flip it back when the change is refused.
    connect(mute, &QCheckBox::toggled, this, [this, mute](bool on) {
        utils::detached(update(TeamChatArea::Switch::muted, on, mute), "conversation mute");
    });
    QCheckBox *pin = switchRow(column, QStringLiteral("conversationInfoPin"), i18n::tr("chat.pin"),
                               conversation_.isPinned);
    connect(pin, &QCheckBox::toggled, this, [this, pin](bool on) {
        utils::detached(update(TeamChatArea::Switch::pinned, on, pin), "conversation pin");
    });

    // For a direct conversation this block is skipped and memberRows_ stays null, which
    // presentMembers takes as having no list to fill.
    if (isGroup()) {
        column->addWidget(makeDivider());
        auto *membersHead = ui::rowIn(column);
        membersHead->addWidget(plainLabel(i18n::tr("chat.members"), 13, QFont::DemiBold), 1);
        if (isManager()) {
            auto *add = new QPushButton(i18n::tr("chat.addMember"));
            add->setObjectName(QStringLiteral("conversationInfoAdd"));
            add->setAccessibleName(add->text());
            add->setProperty("variant", QStringLiteral("text"));
            add->setIcon(icons::icon(QStringLiteral("person_add"), &T::accent));
            connect(add, &QPushButton::clicked, this, [this] { utils::detached(addMember(), "add member"); });
            membersHead->addWidget(add);
        }
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("conversationInfoMembers"));
        scroll->setWidgetResizable(true);
        scroll->setMaximumHeight(kMembersHeight);
        auto *list = new QWidget;
        memberRows_ = ui::bareColumn(list, 2);
        scroll->setWidget(list);
        column->addWidget(scroll);
        column->addSpacing(8);
        auto *leaveButton = new QPushButton(i18n::tr("chat.leave"));
        leaveButton->setObjectName(QStringLiteral("conversationInfoLeave"));
        leaveButton->setAccessibleName(leaveButton->text());
        leaveButton->setProperty("variant", QStringLiteral("outlined"));
        leaveButton->setIcon(icons::icon(QStringLiteral("logout"), palette::red));
        leaveButton->setStyleSheet(QStringLiteral("color: %1; border-color: %1;").arg(theme::css(palette::red)));
        connect(leaveButton, &QPushButton::clicked, this, [this] { utils::detached(leave(), "leave group"); });
        column->addWidget(leaveButton);
    }
    // Has to come last: it writes to count_ and, for a group, fills memberRows_.
    presentMembers();
}

// The result of the modal is dropped, so the bool is only there to give the template a type.
// Changes reach the area while the sheet is open, not through its closing.
QCoro::Task<> ConversationInfoSheet::open(QWidget *context, TeamChatArea *area)
{
    const auto build = [area](QWidget *parent) -> QWidget * { return new ConversationInfoSheet(area, parent); };
    co_await responsive::showAppModal<bool>(context, build);
}

// Writes the member count and rebuilds all rows from conversation_.members, so callers change that
// list first and then call this. Without a row layout only the count is updated.
void ConversationInfoSheet::presentMembers()
{
    const QList<ChatMember> &all = conversation_.members;
    count_->setText(QString::number(all.size()) + u' ' + i18n::tr("chat.members"));
    if (!memberRows_)
        return;
    // takeAt gives up the layout item but leaves its widget a child of the list. Hiding the widget
    // keeps the old row from showing until the event loop deletes it. The stretch added at the end
    // of the previous run has no widget, so only its item is deleted.
    while (QLayoutItem *item = memberRows_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const qint64 myId = TeamChatArea::myId();
    for (const ChatMember &m : all) {
        // The id and name are copied because the remove button's handler keeps them, while m
        // refers to an element of a list that later changes.
        const qint64 userId = m.userId;
        const QString name = m.fullName();
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("conversationInfoMember_") + QString::number(userId));
        auto *line = ui::paddedRow(row, {0, 4, 0, 4}, 10);
        line->addWidget(new InitialsAvatar(name, 32));
        auto *texts = ui::columnIn(line, 1, 1);
        texts->addWidget(plainLabel(name, 13.5));
        if (!m.role.isEmpty())
            texts->addWidget(mutedLabel(m.role, 11.5));
        // Managers get a remove button on each row but their own; they go through the leave button
        // instead.
        if (isManager() && userId != myId) {
            auto *remove = new QToolButton;
            remove->setObjectName(QStringLiteral("conversationInfoRemove"));
            remove->setIcon(icons::icon(QStringLiteral("person_remove"), palette::red));
            remove->setIconSize(QSize(20, 20));
            const QString tip = i18n::tr("chat.removeMember");
            remove->setToolTip(ui::plainToolTip(tip));
            remove->setAccessibleName(tip + QStringLiteral(": ") + name);
            connect(remove, &QToolButton::clicked, this,
                    [this, userId, name] { utils::detached(removeMember(userId, name), "remove member"); });
            line->addWidget(remove);
        }
        memberRows_->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    memberRows_->addStretch(1);
}

// Runs after the box has already flipped, with value as its new state. On a refusal the text is
// shown and the box goes back to the opposite: muting sends true, and if that is refused the box
// ends up unchecked. An accepted change needs nothing more.
QCoro::Task<> ConversationInfoSheet::update(TeamChatArea::Switch which, bool value, QCheckBox *toggle)
{
    if (!area_)
        co_return;
    QPointer self(this);
    // The box has a guard of its own because it is a separate object from the sheet and is used
    // after the wait.
    QPointer<QCheckBox> sw(toggle);
    const std::optional<QString> refusal = co_await area_->setSwitch(which, value);
    if (!self || !refusal)
        co_return;
    SnackBar::enqueue(this, *refusal);
    // The switch says what the server keeps.
    if (sw) {
        // Without the blocker, setting the box back would emit toggled, and its handler would call
        // update again with the opposite value and send a second request.
        const QSignalBlocker quiet(sw.data());
        sw->setChecked(!value);
    }
}

// Offers the users who aren't members yet, asks the area to add the picked one and then adds a row
// for them. It ends without a message when nobody is left to add or nobody is picked.
QCoro::Task<> ConversationInfoSheet::addMember()
{
    if (!area_)
        co_return;
    QPointer self(this);
    QList<qint64> present;
    for (const ChatMember &m : std::as_const(conversation_.members))
        present.append(m.userId);
    // Holds copies of the users, so the entry looked up after both waits is still valid even if
    // the area's own list has changed meanwhile.
    QList<ChatUser> candidates;
    for (const ChatUser &user : area_->users()) {
        if (!present.contains(user.id))
            candidates.append(user);
    }
    if (candidates.isEmpty())
        co_return;
    const QString title = i18n::tr("chat.addMember");
    const std::optional<qint64> picked = co_await chat_dialogs::pickUser(this, title, candidates, false);
    // The order of the tests matters: area_ is a member of the sheet, so it may be read only once
    // self has shown that the sheet still exists.
    if (!self || !picked || !area_)
        co_return;
    const std::optional<QString> refusal = co_await area_->addMember(*picked);
    if (!self)
        co_return;
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    // Shown at once when the row carried its members.
    const auto user = std::find_if(candidates.cbegin(), candidates.cend(),
                                   [&picked](const ChatUser &u) { return u.id == *picked; });
    // The new entry has an empty role, so its row shows the name alone. If the conversation came
    // without its members, the copy is left as it is, since one added entry would look like the
    // whole list.
    if (conversation_.hasMembers && user != candidates.cend()) {
        conversation_.members.append(ChatMember{user->id, user->firstName, user->lastName, QString()});
        presentMembers();
    }
}

// The name is taken by value so that the coroutine keeps its own copy through the confirmation;
// the button whose handler passed it may be deleted in that time.
QCoro::Task<> ConversationInfoSheet::removeMember(qint64 userId, QString name)
{
    QPointer self(this);
    const app_dialog::ConfirmOptions options{.title = i18n::tr("chat.removeMember"), .type = ConfirmType::danger};
    const QString question = i18n::trv(QStringLiteral("chat.removeMemberConfirm"), {{QStringLiteral("name"), name}});
    const bool confirmed = co_await app_dialog::showAppConfirm(this, question, i18n::tr("chat.removeMember"), options);
    // A closed sheet, a declined question and a vanished area all end here, before any request is
    // sent.
    if (!self || !confirmed || !area_)
        co_return;
    const std::optional<QString> refusal = co_await area_->removeMember(userId);
    if (!self)
        co_return;
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    // Removes by id rather than by position, because the list may have changed during the waits.
    // If the id is no longer there, nothing is removed.
    conversation_.members.removeIf([userId](const ChatMember &m) { return m.userId == userId; });
    presentMembers();
}

// Asks for confirmation first, then requests the leave. Unlike the other actions it doesn't show
// the refusal itself but passes it to popUnlessRefused together with the sheet.
QCoro::Task<> ConversationInfoSheet::leave()
{
    QPointer self(this);
    const app_dialog::ConfirmOptions options{.title = i18n::tr("chat.leave"), .type = ConfirmType::danger};
    const bool confirmed =
        co_await app_dialog::showAppConfirm(this, i18n::tr("chat.leaveConfirm"), i18n::tr("common.confirm"), options);
    if (!self || !confirmed || !area_)
        co_return;
    const std::optional<QString> refusal = co_await area_->leave();
    if (self)
        responsive::popUnlessRefused(this, refusal);
}
