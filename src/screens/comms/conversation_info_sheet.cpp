/*
 * Shows one conversation in a modal sheet: its name and member count, switches for mute and pin,
 * and for a group the members with the means to add, remove or leave. The sheet works on its own
 * copy of the conversation. Each action is a coroutine that asks the server first; a member change
 * goes into the copy, and to the owner through the callbacks, only after the server accepted it.
 * The sheet can be closed during any wait, so each coroutine checks a QPointer to itself before it
 * touches a member again.
 */
#include "screens/comms/conversation_info_sheet.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/bootstrap.h"
#include "models/readers.h"
#include "screens/comms/chat_dialogs.h"
#include "screens/comms/chat_lists.h"
#include "screens/comms/comms_screens.h"
#include "state/app_state.h"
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

using namespace models;

namespace {

// The tallest the member list may get, in pixels; a longer list scrolls inside it.
constexpr int kMembersHeight = 260;

// Conversation 7 gives "/conversations/7", which the tc calls put below the team chat's path. An
// id that cannot be read becomes 0.
QString conversationPath(const Json &conversation)
{
    return QStringLiteral("/conversations/") + QString::number(comms_screens::idOf(conversation));
}

QCheckBox *switchRow(QVBoxLayout *column, const QString &objectName, const QString &label, bool on)
{
    auto *row = new QHBoxLayout;
    QLabel *caption = plainLabel(label, 13.5);
    row->addWidget(caption, 1);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(objectName);
    toggle->setAccessibleName(label);
    // The state is set before the caller connects to toggled, so showing the stored value does not
    // send a request.
    toggle->setChecked(on);
    caption->setBuddy(toggle);
    row->addWidget(toggle);
    column->addLayout(row);
    return toggle;
}

} // namespace

ConversationInfoSheet::ConversationInfoSheet(Json conversation, QList<Json> users, Callbacks callbacks,
                                             QWidget *parent)
    : QWidget(parent), conversation_(std::move(conversation)), users_(std::move(users)),
      callbacks_(std::move(callbacks))
{
    setObjectName(QStringLiteral("conversationInfoSheet"));
    const AppState *state = AppState::instance();
    // -1 stands for an unknown user. It cannot be mistaken for a member whose id is unreadable,
    // because idOf() gives 0 for that.
    myId_ = state && state->bootstrap() ? state->bootstrap()->user.id : -1;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    const QString name = ConversationList::shownName(conversation_);
    setRouteTitle(this, name);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new InitialsAvatar(name, 44));
    auto *titles = new QVBoxLayout;
    QLabel *title = plainLabel(name, 16, QFont::Bold);
    title->setObjectName(QStringLiteral("conversationInfoName"));
    titles->addWidget(title);
    count_ = mutedLabel(QString(), 12.5);
    count_->setObjectName(QStringLiteral("conversationInfoCount"));
    titles->addWidget(count_);
    head->addLayout(titles, 1);
    head->addSpacing(24);   // clear of the modal's close button
    column->addLayout(head);
    column->addSpacing(10);

    QCheckBox *mute = switchRow(column, QStringLiteral("conversationInfoMute"), i18n::tr("chat.mute"),
                                asBool(member(conversation_, "is_muted")));
    // The switch is passed along so that update() can turn it back when the server refuses.
    connect(mute, &QCheckBox::toggled, this,
            [this, mute](bool on) { utils::detached(update("is_muted", on, mute), "conversation mute"); });
    QCheckBox *pin = switchRow(column, QStringLiteral("conversationInfoPin"), i18n::tr("chat.pin"),
                               asBool(member(conversation_, "is_pinned")));
    connect(pin, &QCheckBox::toggled, this,
            [this, pin](bool on) { utils::detached(update("is_pinned", on, pin), "conversation pin"); });

    // In a direct message this block is skipped and there is no member list: presentMembers() then
    // sets the count and stops.
    if (isGroup()) {
        column->addWidget(makeDivider());
        auto *membersHead = new QHBoxLayout;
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
        column->addLayout(membersHead);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("conversationInfoMembers"));
        scroll->setWidgetResizable(true);
        scroll->setMaximumHeight(kMembersHeight);
        auto *list = new QWidget;
        memberRows_ = new QVBoxLayout(list);
        memberRows_->setContentsMargins(0, 0, 0, 0);
        memberRows_->setSpacing(2);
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
    // Has to come last, because it fills the count label and the row layout made above.
    presentMembers();
}

// Opens the sheet in a modal and finishes when that modal is done. Its result is not used: what
// happened in the sheet is reported through the callbacks.
QCoro::Task<> ConversationInfoSheet::open(QWidget *context, Json conversation, QList<Json> users,
                                          Callbacks callbacks)
{
    // The lambda copies its data instead of referring to the parameters, and the sheet it creates
    // gets copies again, so changes in the sheet do not reach the caller's objects.
    const auto build = [conversation, users, callbacks](QWidget *parent) -> QWidget * {
        return new ConversationInfoSheet(conversation, users, callbacks, parent);
    };
    co_await responsive::showAppModal<bool>(context, build);
}

// Every type other than "dm" is treated as a group.
bool ConversationInfoSheet::isGroup() const { return textAt(conversation_, "type") != u"dm"; }

// Goes by the user's own role in this conversation, and decides whether the add and remove buttons
// are created.
bool ConversationInfoSheet::isManager() const
{
    const QString role = textAt(conversation_, "my_role");
    return role == u"admin" || role == u"owner";
}

// Entries that are not objects are left out, and since presentMembers() counts this list, they do
// not add to the number shown either.
QList<Json> ConversationInfoSheet::members() const
{
    QList<Json> out;
    const Json &list = member(conversation_, "members");
    if (!list.is_array())
        return out;
    for (const Json &m : list) {
        if (m.is_object())
            out.append(m);
    }
    return out;
}

// Rebuilds the count and all rows from conversation_, so a caller changes the "members" array
// first and then calls this.
void ConversationInfoSheet::presentMembers()
{
    const QList<Json> all = members();
    count_->setText(QString::number(all.size()) + u' ' + i18n::tr("chat.members"));
    if (!memberRows_)
        return;
    while (QLayoutItem *item = memberRows_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater() waits for the event loop, so the old row is hidden at once to keep it
            // from showing among the new ones. The stretch at the end is taken out here too; its
            // item has no widget.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const Json &m : all) {
        const qint64 userId = comms_screens::idOf(m, "user_id");
        const QString name = comms_screens::userName(m);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("conversationInfoMember_") + QString::number(userId));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        line->addWidget(new InitialsAvatar(name, 32));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(plainLabel(name, 13.5));
        const QString role = textAt(m, "role");
        // A member just added by addMember() has no "role" in the local copy and so gets no second
        // line.
        if (!role.isEmpty())
            texts->addWidget(mutedLabel(role, 11.5));
        line->addLayout(texts, 1);
        // Managers get no remove button on their own row; they go through the leave button
        // instead.
        if (isManager() && userId != myId_) {
            auto *remove = new QToolButton;
            remove->setObjectName(QStringLiteral("conversationInfoRemove"));
            remove->setIcon(icons::icon(QStringLiteral("person_remove"), palette::red));
            remove->setIconSize(QSize(20, 20));
            const QString tip = i18n::tr("chat.removeMember");
            remove->setToolTip(ui::plainToolTip(tip));
            remove->setAccessibleName(tip + QStringLiteral(": ") + name);
            // The lambda keeps the id and the name, not the row or its JSON, as both are replaced
            // whenever the list is rebuilt.
            connect(remove, &QToolButton::clicked, this,
                    [this, userId, name] { utils::detached(removeMember(userId, name), "remove member"); });
            line->addWidget(remove);
        }
        memberRows_->addWidget(row);
    }
    // Put back after each rebuild, since the loop above removed it with the rows; it keeps a few
    // members together at the top.
    memberRows_->addStretch(1);
}

// Sends a single setting. Switching mute on in conversation 7 sends a PUT to "/conversations/7"
// with {"is_muted": true}. The switch has already moved by then, so success needs no change to it,
// only the call to changed().
QCoro::Task<> ConversationInfoSheet::update(const char *key, bool value, QCheckBox *toggle)
{
    QPointer self(this);
    QPointer<QCheckBox> sw(toggle);
    Json body = Json::object();
    body[key] = value;
    try {
        co_await comms_screens::tcPut(conversationPath(conversation_), body);
    } catch (const ApiException &e) {
        // The sheet may have gone during the request, so this check comes before the snack bar,
        // which needs it as its context.
        if (!self)
            co_return;
        SnackBar::enqueue(this, e.error);
        // The switch says what the server keeps.
        if (sw) {
            // Without the blocker, setChecked() would emit toggled and so send a second request
            // with the old value. As the switch has two states, !value is what it showed before
            // the click.
            const QSignalBlocker quiet(sw.data());
            sw->setChecked(!value);
        }
        co_return;
    }
    if (self && callbacks_.changed)
        callbacks_.changed();
}

// Offers the known users who are not members yet, adds the chosen one on the server and then in
// the local copy. When everybody is already in, it ends without opening a dialog.
QCoro::Task<> ConversationInfoSheet::addMember()
{
    QPointer self(this);
    QList<qint64> present;
    for (const Json &m : members())
        present.append(comms_screens::idOf(m, "user_id"));
    QList<Json> candidates;
    for (const Json &user : std::as_const(users_)) {
        // The two lists name the id differently: "id" in a user, "user_id" in a member.
        if (!present.contains(comms_screens::idOf(user)))
            candidates.append(user);
    }
    if (candidates.isEmpty())
        co_return;
    const std::optional<qint64> picked = co_await chat_dialogs::pickUser(this, i18n::tr("chat.addMember"),
                                                                         candidates, false);
    // The sheet is checked after every wait, here for the dialog and below for the request. No
    // choice ends the action without a request.
    if (!self || !picked)
        co_return;
    Json ids = Json::array();
    // The server is sent a list even for one person: choosing user 5 gives {"user_ids": [5]}.
    ids.push_back(*picked);
    Json body = Json::object();
    body["user_ids"] = ids;
    auto call = comms_screens::tcPost(conversationPath(conversation_) + QStringLiteral("/members"), body);
    const std::optional<Json> done = co_await comms_screens::orNotice(this, std::move(call));
    // An empty result means that orNotice() has already shown the server's text, so nothing more
    // is said here.
    if (!self || !done)
        co_return;
    Json &list = conversation_["members"];
    const auto user = std::find_if(users_.cbegin(), users_.cend(),
                                   [&picked](const Json &u) { return comms_screens::idOf(u) == *picked; });
    // The local entry is put together from the known user, so the new row appears without loading
    // the conversation again. If the copy has no "members" array, it is left as it is, but
    // changed() still runs.
    if (list.is_array() && user != users_.cend()) {
        Json added = Json::object();
        added["user_id"] = *picked;
        added["first_name"] = member(*user, "first_name");
        added["last_name"] = member(*user, "last_name");
        list.push_back(added);
        presentMembers();
    }
    if (callbacks_.changed)
        callbacks_.changed();
}

// Asks for confirmation, deletes the member on the server and then takes them out of the local
// copy. The name is only used in the question; the id decides who is removed.
QCoro::Task<> ConversationInfoSheet::removeMember(qint64 userId, QString name)
{
    QPointer self(this);
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr("chat.removeMember");
    options.type = ConfirmType::danger;
    const QString question = i18n::trv(QStringLiteral("chat.removeMemberConfirm"), {{QStringLiteral("name"), name}});
    const bool confirmed = co_await app_dialog::showAppConfirm(this, question, i18n::tr("chat.removeMember"), options);
    if (!self || !confirmed)
        co_return;
    auto call = comms_screens::tcDelete(conversationPath(conversation_) + QStringLiteral("/members/")
                                        + QString::number(userId));
    const std::optional<Json> done = co_await comms_screens::orNotice(this, std::move(call));
    if (!self || !done)
        co_return;
    Json &list = conversation_["members"];
    if (list.is_array()) {
        // Copies the entries to keep into a new array, which avoids erasing from the list while
        // walking through it. Entries that are not objects stay, as they carry no id to compare.
        Json kept = Json::array();
        for (const Json &m : list) {
            if (!m.is_object() || comms_screens::idOf(m, "user_id") != userId)
                kept.push_back(m);
        }
        list = kept;
    }
    // Draws the rows and the count again from the shortened list.
    presentMembers();
    if (callbacks_.changed)
        callbacks_.changed();
}

// Leaving is a DELETE on the conversation's own path, without a user id, where removeMember()
// names the member in the path.
QCoro::Task<> ConversationInfoSheet::leave()
{
    QPointer self(this);
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr("chat.leave");
    options.type = ConfirmType::danger;
    const bool confirmed =
        co_await app_dialog::showAppConfirm(this, i18n::tr("chat.leaveConfirm"), i18n::tr("common.confirm"), options);
    if (!self || !confirmed)
        co_return;
    auto call = comms_screens::tcDelete(conversationPath(conversation_));
    const std::optional<Json> done = co_await comms_screens::orNotice(this, std::move(call));
    if (!self || !done)
        co_return;
    // Closing the sheet may destroy it along with callbacks_. The copy lives in the coroutine, so
    // left() can still be called afterwards; nothing after maybePop() may use a member of the
    // sheet.
    const Callbacks callbacks = callbacks_;
    responsive::maybePop(this);
    if (callbacks.left)
        callbacks.left();
}
