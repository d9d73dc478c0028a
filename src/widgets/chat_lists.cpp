/*
 * Builds the scrolling rows of two chat lists from plain data and reports taps through callbacks
 * given at construction. A call to present turns each conversation or user into a row widget with
 * the chat_rows functions, then hands the whole batch to setRows, which throws out the former rows
 * and lays in the new ones with dividers between them. No row is updated in place, so a change of
 * unread count, presence or selection shows only after another present. Apart from the widgets,
 * the lists keep only what a row's tap handler captures.
 */
#include "widgets/chat_lists.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/glyph.h"
#include "ui/hover_feedback.h"
#include "ui/initials_avatar.h"
#include "ui/plain_label.h"
#include "widgets/dialog_shell.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

const QColor kOnline = QColor::fromRgb(0x22C55E);
const QColor kAway = QColor::fromRgb(0xF59E0B);

} // namespace

namespace chat_rows {

// A row of a list: the avatar, a title line and a subtitle, something at the end.
QWidget *listRow(const QString &objectName, QWidget *avatar, QWidget *title, QWidget *subtitle, QWidget *trailing,
                 const QString &accessibleName, std::function<void()> tap)
{
    auto *row = new QFrame;
    row->setObjectName(objectName);
    row->setAccessibleName(accessibleName);
    auto *layout = ui::paddedRow(row, {10, 8, 10, 8}, 10);
    layout->addWidget(avatar);
    auto *texts = ui::columnIn(layout, 2, 1);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // Null is allowed here: people rows have nothing at their end, nor do conversations without a
    // last message time.
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignTop);
    HoverFeedback *feedback = HoverFeedback::attach(row, 8);
    // The row is the context object, so the connection ends with the row when setRows discards it.
    QObject::connect(feedback, &HoverFeedback::clicked, row, [tap] { tap(); });
    return row;
}

// One line of a row, cut with an ellipsis when the panel is narrow.
ElidedLabel *rowLine(const QString &objectName, const QString &text, double pixels, QFont::Weight weight, bool muted)
{
    auto *line = new ElidedLabel(text);
    line->setObjectName(objectName);
    line->setFont(theme::font(pixels, weight));
    if (muted)
        line->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    return line;
}

QString nameWithUnread(const QString &name, qint64 unread)
{
    if (unread <= 0)
        return name;
    return name + QStringLiteral(", ") + i18n::trv(QStringLiteral("chat.unreadCount"), {{QStringLiteral("n"), unread}});
}

// Returns the avatar itself when nothing is unread, otherwise a new fixed-size box that has taken
// the avatar as its child. Callers must therefore place the returned widget, not the one they
// passed in.
QWidget *withBadge(QWidget *avatar, qint64 unread, const QString &badgeName)
{
    if (unread <= 0)
        return avatar;
    auto *box = new QWidget;
    // A fixed size shows up as the minimum size, so that is preferred; the size hint serves
    // avatars that set no minimum. A 36 px avatar gives a 42 by 40 box with the avatar at (0, 4),
    // which leaves 4 px above and 6 px to the right for the badge.
    const QSize size = avatar->minimumSize().isEmpty() ? avatar->sizeHint() : avatar->minimumSize();
    box->setFixedSize(size + QSize(6, 4));
    avatar->setParent(box);
    avatar->move(0, 4);
    QLabel *badge = plainLabel(QString::number(unread), 10, QFont::Bold);
    badge->setParent(box);
    badge->setObjectName(badgeName);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 0 4px;")
                             .arg(theme::css(palette::red)));
    // No layout manages the badge, so it must be sized by hand before its width is used to place
    // it. The minimum of 16 widens a single digit; a longer number keeps its own width and grows
    // to the left, as the right edge is pinned to the box.
    badge->adjustSize();
    badge->setMinimumWidth(16);
    badge->move(box->width() - badge->width(), 0);
    return box;
}

} // namespace chat_rows

using namespace chat_rows;

PresenceAvatar::PresenceAvatar(const QString &name, const QString &status, int size, QWidget *parent)
    : QWidget(parent), status_(status), size_(size)
{
    setObjectName(QStringLiteral("teamChatPresence"));
    setProperty("presence", status_);
    setFixedSize(size, size);
    auto *avatar = new InitialsAvatar(name, size, std::nullopt, this);
    avatar->move(0, 0);
}

// The comparison is exact and case-sensitive, so an empty or unknown status gets the muted colour.
QColor PresenceAvatar::dotColor(const QString &status)
{
    if (status == u"online")
        return kOnline;
    if (status == u"away")
        return kAway;
    return T::muted;
}

void PresenceAvatar::paintEvent(QPaintEvent *)
{
    // Over the avatar child, which paints first: the dot edged in the card colour.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dot(size_ - 10.5, size_ - 10.5, 10.5, 10.5);
    p.setPen(QPen(T::card, 1.5));
    p.setBrush(dotColor(status_));
    // Half the pen width is taken off each side so that the edge stays inside the widget. At size
    // 36 the square runs from 25.5 to 36 and the ellipse from 26.25 to 35.25, which is 9 px
    // across.
    p.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
}

ChatRowList::ChatRowList(const QString &objectName, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(objectName);
    // The body follows the viewport's width, so long lines have to shorten instead of scrolling
    // sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    column_ = ui::paddedColumn(body, {0, 4, 0, 4}, 0);
    setWidget(body);
}

// Takes over the given widgets: adding them to the column makes them children of the scrolled
// body.
void ChatRowList::setRows(const QList<QWidget *> &rows)
{
    while (QLayoutItem *item = column_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // A tap callback may lead back here through present while the tapped row is still
            // delivering its signal, so the row is deleted later, from the event loop. Hiding it
            // first keeps it from showing until then.
            w->deleteLater();
        }
        // takeAt hands over the layout item, which is separate from its widget; stretches have an
        // item but no widget.
        delete item;
    }
    if (rows.isEmpty()) {
        QLabel *empty = mutedLabel(i18n::tr("chat.noConversations"), 13);
        empty->setObjectName(QStringLiteral("teamChatListEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column_->addStretch(1);
        column_->addWidget(empty);
        column_->addStretch(1);
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            column_->addWidget(makeDivider());
        column_->addWidget(rows.at(i));
    }
    // The stretch takes the spare height, so a few rows stay at the top instead of spreading out.
    column_->addStretch(1);
}

ConversationList::ConversationList(std::function<void(const ChatConversation &)> onSelect, QWidget *parent)
    : ChatRowList(QStringLiteral("teamChatConversations"), parent), onSelect_(std::move(onSelect))
{
}

void ConversationList::present(const QList<ChatConversation> &conversations, std::optional<qint64> selectedId)
{
    QList<QWidget *> rows;
    for (const ChatConversation &conversation : conversations) {
        const QString name = conversation.shownName();
        // The two avatar types differ, so one branch is cast to their common base for the
        // conditional to compile.
        QWidget *avatar = conversation.isDirect()
                              ? static_cast<QWidget *>(new PresenceAvatar(name, conversation.peerPresence))
                              : new InitialsAvatar(name, 36);
        auto *titleBox = new QWidget;
        auto *titleRow = ui::bareRow(titleBox, 4);
        // The name alone has a stretch factor, so it takes the spare width and the icons stay at
        // the end of the line.
        titleRow->addWidget(rowLine(QStringLiteral("teamChatConversationName"), name, 13.5, QFont::DemiBold, false), 1);
        if (conversation.isPinned)
            titleRow->addWidget(new Glyph(QStringLiteral("push_pin"), 12, &T::muted));
        if (conversation.isMuted)
            titleRow->addWidget(new Glyph(QStringLiteral("notifications_off"), 12, &T::muted));
        QWidget *preview = rowLine(QStringLiteral("teamChatPreview"), conversation.lastMessagePreview, 12,
                                   QFont::Normal, true);
        QLabel *when = nullptr;
        if (conversation.lastMessageAt)
            when = mutedLabel(i18n::fmtShortDate(*conversation.lastMessageAt), 11);
        const qint64 id = conversation.id;
        // The handler holds its own copy of the conversation, because the list passed to present
        // may be gone by the time of a tap.
        QWidget *row = listRow(QStringLiteral("teamChatConversation_") + QString::number(id),
                               withBadge(avatar, conversation.unreadCount, QStringLiteral("teamChatUnreadBadge")),
                               titleBox, preview, when, nameWithUnread(name, conversation.unreadCount),
                               [this, conversation] { onSelect_(conversation); });
        // An empty selectedId equals no id, so then no row is marked.
        const bool selected = selectedId == id;
        row->setProperty("selected", selected);
        // The selector names this one row, id included, so the background does not spread to the
        // frames and labels inside it.
        if (selected)
            row->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                                   .arg(row->objectName(), theme::css(theme::withOpacity(T::accent, 0.12))));
        rows.append(row);
    }
    setRows(rows);
}

PeopleList::PeopleList(std::function<void(qint64)> onStartDm, QWidget *parent)
    : ChatRowList(QStringLiteral("teamChatPeople"), parent), onStartDm_(std::move(onStartDm))
{
}

void PeopleList::present(const QList<ChatUser> &users)
{
    QList<QWidget *> rows;
    for (const ChatUser &user : users) {
        const QString name = user.fullName();
        // The presence value completes the translation key: "away" looks up "chat.presence.away".
        QString subtitle = i18n::tr(QStringLiteral("chat.presence.") + user.presence);
        if (!user.userRole.isEmpty())
            subtitle += QStringLiteral(" · ") + user.userRole;
        QWidget *title = rowLine(QStringLiteral("teamChatPersonName"), name, 13.5, QFont::DemiBold, false);
        QWidget *sub = rowLine(QStringLiteral("teamChatPersonPresence"), subtitle, 12, QFont::Normal, true);
        const qint64 id = user.id;
        rows.append(listRow(QStringLiteral("teamChatPerson_") + QString::number(id),
                            new PresenceAvatar(name, user.presence), title, sub, nullptr, name,
                            [this, id] { onStartDm_(id); }));
    }
    setRows(rows);
}
