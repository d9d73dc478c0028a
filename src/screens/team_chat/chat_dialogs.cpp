/*
 * Builds the three modal choices of the team chat and returns what was picked. Each function hands
 * responsive::showAppModal a lambda that makes the box, then awaits the typed result. A click
 * inside the box ends the dialog through responsive::closeRoute with a QVariant, which carries the
 * type showAppModal was asked for: qint64 for a user, NewGroup for a group, QString for a menu
 * entry. The lambdas capture their data by value, so a box does not rely on lists the caller
 * holds.
 */
#include "screens/team_chat/chat_dialogs.h"

#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "widgets/chat_lists.h"
#include "widgets/emoji_palette.h"
#include "theme.h"
#include "ui/hover_feedback.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/dialog_shell.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr int kGroupWidth = 420;
constexpr int kGroupListHeight = 300;

// An option of a simple dialog: an optional leading widget, the text; a click
// closes the dialog with `value`.
QWidget *option(QWidget *box, const QString &objectName, QWidget *leading, const QString &text, QVariant value,
                const QColor &textColor = QColor())
{
    auto *row = new QFrame;
    row->setObjectName(objectName);
    row->setAccessibleName(text);
    auto *line = ui::paddedRow(row, {16, 8, 16, 8}, 10);
    if (leading)
        line->addWidget(leading);
    QLabel *label = plainLabel(text, 14);
    if (textColor.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(textColor)));
    line->addWidget(label, 1);
    // The row is a plain frame, so HoverFeedback supplies its click. The handler holds its own
    // copy of `value`, and with the row as context object the connection ends when the row does.
    HoverFeedback *feedback = HoverFeedback::attach(row, 6);
    QObject::connect(feedback, &HoverFeedback::clicked, row, [box, value] { responsive::closeRoute(box, value); });
    return row;
}

QWidget *dialogBox(QWidget *parent, const QString &objectName, const QString &title)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    auto *column = ui::paddedColumn(box, {8, 14, 8, 10}, 2);
    // An empty title adds no heading and sets no route title, so such a caller has to name the
    // route itself, as messageMenu does.
    if (!title.isEmpty()) {
        QLabel *heading = plainLabel(title, 16, QFont::Bold);
        heading->setContentsMargins(16, 0, 40, 6);
        column->addWidget(heading);
        setRouteTitle(box, title);
    }
    return box;
}

} // namespace

namespace chat_dialogs {

// The title and the users come by value because the coroutine is suspended while the dialog is
// open; a reference could outlive the argument it was bound to.
QCoro::Task<std::optional<qint64>> pickUser(QWidget *context, QString title, QList<ChatUser> users, bool withPresence)
{
    const auto build = [title, users, withPresence](QWidget *parent) -> QWidget * {
        QWidget *box = dialogBox(parent, QStringLiteral("teamChatPickUser"), title);
        for (const ChatUser &user : users) {
            const qint64 id = user.id;
            // Without presence the avatar stays null, and option() then starts the row with the
            // text.
            QWidget *avatar = withPresence ? new PresenceAvatar(user.fullName(), user.presence, 32) : nullptr;
            // User 42 gets the object name teamChatPickUser_42 and closes the dialog with 42 as a
            // qint64, the type awaited below.
            box->layout()->addWidget(option(box, QStringLiteral("teamChatPickUser_") + QString::number(id), avatar,
                                            user.fullName(), QVariant::fromValue(id)));
        }
        return box;
    };
    co_return co_await responsive::showAppModal<qint64>(context, build);
}

QCoro::Task<std::optional<NewGroup>> askNewGroup(QWidget *context, QList<ChatUser> users)
{
    const auto build = [users](QWidget *parent) -> QWidget * {
        auto *box = new QWidget(parent);
        box->setObjectName(QStringLiteral("teamChatNewGroup"));
        auto *column = ui::paddedColumn(box, {20, 18, 20, 14}, 10);
        const QString title = i18n::tr("chat.newGroup");
        setRouteTitle(box, title);
        QLabel *heading = plainLabel(title, 16, QFont::Bold);
        heading->setContentsMargins(0, 0, 30, 0);
        column->addWidget(heading);
        auto *name = new QLineEdit;
        name->setObjectName(QStringLiteral("teamChatGroupName"));
        column->addWidget(ui::labeled(i18n::tr("chat.groupName"), name));
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("teamChatGroupUsers"));
        scroll->setWidgetResizable(true);
        // The box grows with the list only up to this height; a longer list scrolls, so the
        // buttons below it stay in reach.
        scroll->setMaximumHeight(kGroupListHeight);
        auto *list = new QWidget;
        auto *rows = ui::bareColumn(list);
        scroll->setWidget(list);
        column->addWidget(scroll);

        // On the heap because the checkbox handlers and Create share it after this lambda has
        // returned, for as long as the box is open.
        auto *ticked = new QList<qint64>;   // in the order ticked; goes with the box
        QObject::connect(box, &QObject::destroyed, [ticked] { delete ticked; });
        auto *create = new QPushButton(i18n::tr("common.create"));
        create->setObjectName(QStringLiteral("teamChatGroupCreate"));
        create->setAccessibleName(create->text());
        // Nothing is ticked at first, and toggled only fires on a change, so the disabled state
        // has to be set here.
        create->setEnabled(false);
        for (const ChatUser &user : users) {
            const qint64 id = user.id;
            auto *check = new QCheckBox(user.fullName());
            check->setObjectName(QStringLiteral("teamChatGroupUser_") + QString::number(id));
            check->setAccessibleName(check->text());
            QObject::connect(check, &QCheckBox::toggled, create, [ticked, create, id](bool on) {
                // Removing first keeps each id in the list at most once and makes a new tick count
                // as the latest: ticking 5 and 8, then unticking and ticking 5 again, gives 8, 5.
                ticked->removeAll(id);
                if (on)
                    ticked->append(id);
                // A group needs a member besides its creator.
                create->setEnabled(!ticked->isEmpty());
            });
            rows->addWidget(check);
        }
        // Takes the spare height, so that a few checkboxes stay together at the top.
        rows->addStretch(1);

        auto *foot = ui::rowIn(column);
        foot->addStretch(1);
        auto *cancel = new QPushButton(i18n::tr("common.cancel"));
        cancel->setObjectName(QStringLiteral("teamChatGroupCancel"));
        cancel->setAccessibleName(cancel->text());
        cancel->setProperty("variant", QStringLiteral("text"));
        QObject::connect(cancel, &QPushButton::clicked, box, [box] { responsive::maybePop(box); });
        foot->addWidget(cancel);
        // Name and ticks are read at the click, not when the box is built. The result gets a copy
        // of the list, since the original is deleted with the box.
        QObject::connect(create, &QPushButton::clicked, box, [box, name, ticked] {
            responsive::closeRoute(box, QVariant::fromValue(NewGroup{name->text().trimmed(), *ticked}));
        });
        foot->addWidget(create);
        setRoutePrimary(create);
        return box;
    };
    responsive::AppModalOptions options;
    options.maxWidth = kGroupWidth;
    const std::optional<NewGroup> chosen = co_await responsive::showAppModal<NewGroup>(context, build, options);
    // Keeps the promise that userIds is never empty, whatever way the dialog was closed. An empty
    // name passes through, so the caller has to allow for it.
    if (!chosen || chosen->userIds.isEmpty())
        co_return std::nullopt;
    co_return chosen;
}

QCoro::Task<std::optional<QString>> messageMenu(QWidget *context, bool own)
{
    const auto build = [own](QWidget *parent) -> QWidget * {
        QWidget *box = dialogBox(parent, QStringLiteral("teamChatMessageMenu"), QString());
        setRouteTitle(box, i18n::tr("common.actions"));   // named for screen readers; it shows no title
        auto *palette = new EmojiPalette;
        // The explicit QString turns the concatenation into a real string before it goes into the
        // QVariant. The caller tells a reaction from the fixed entries by the prefix: picking 👍
        // returns "react:👍".
        QObject::connect(palette, &EmojiPalette::picked, box,
                         [box](const QString &e) { responsive::closeRoute(box, QString(QStringLiteral("react:") + e)); });
        box->layout()->addWidget(palette);
        box->layout()->addWidget(makeDivider());
        box->layout()->addWidget(option(box, QStringLiteral("teamChatMenuReply"),
                                        iconLabel(QStringLiteral("reply"), T::text, 20), i18n::tr("chat.reply"),
                                        QStringLiteral("reply")));
        // Edit and delete are left out entirely for someone else's message, so the caller gets
        // neither string when `own` is false.
        if (own) {
            box->layout()->addWidget(option(box, QStringLiteral("teamChatMenuEdit"),
                                            iconLabel(QStringLiteral("edit"), T::text, 20), i18n::tr("common.edit"),
                                            QStringLiteral("edit")));
            box->layout()->addWidget(option(box, QStringLiteral("teamChatMenuDelete"),
                                            iconLabel(QStringLiteral("delete"), palette::red, 20),
                                            i18n::tr("common.delete"), QStringLiteral("delete"), palette::red));
        }
        return box;
    };
    responsive::AppModalOptions options;
    options.maxWidth = 360;
    co_return co_await responsive::showAppModal<QString>(context, build, options);
}

} // namespace chat_dialogs
