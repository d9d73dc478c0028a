/*
 * Turns chat messages into bubbles in two steps. `viewOf` first reduces a message to a BubbleView,
 * settling what may be shown for own, foreign and deleted messages, and MessageBubble then builds
 * its widgets from that view with few decisions of its own. Clicks leave through the callbacks in
 * BubbleActions, each of which may be empty; the widgets here change no message themselves. The
 * day functions tell a message list where a date heading belongs, for typed messages and raw JSON
 * alike.
 */
#include "screens/team_chat/chat_bubbles.h"

#include "areas/team_chat/team_chat_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/team_chat.h"
#include "screens/team_chat/comms_screens.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/glyph.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace models;

namespace {

// The widest a bubble gets, its padding of 12 px on each side included, which leaves 396 px for
// the text.
constexpr int kBubbleWidth = 420;
constexpr int kImageWidth = 220;
constexpr int kImageHeight = 160;
constexpr int kShareWidth = 300;
constexpr int kLongPressMs = 500;

// The day of `at` when it differs from the day of `before` (or there is nothing before).
std::optional<QDate> newDay(const std::optional<QDateTime> &at, const std::optional<QDateTime> *before)
{
    // An undated message yields no day and so no heading. A null `before` means there is no
    // earlier message, while a pointer to an empty optional means the earlier one has no date; in
    // both cases a dated message gets its heading.
    const std::optional<QDate> day = chat_bubbles::localDay(at);
    if (!day || !before)
        return day;
    // Only the dates are compared: 09:00 after 08:00 on the same day gives nothing, 00:10 after
    // 23:50 gives the new day although just 20 minutes passed.
    return chat_bubbles::localDay(*before) == day ? std::nullopt : day;
}

// A style sheet set on the label itself takes precedence over the one of the bubble around it, so
// a sender or quote name keeps its colour even inside an own bubble, whose rule turns labels
// white.
QLabel *styled(QLabel *label, const QString &objectName, const QColor &color)
{
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
    return label;
}

QWidget *shareLine(const QString &icon, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = ui::bareRow(row, 5);
    layout->addWidget(new Glyph(icon, 12, &T::muted));
    QLabel *label = mutedLabel(text, 11.5);
    label->setObjectName(QStringLiteral("teamChatShareLine"));
    layout->addWidget(label, 1);
    return row;
}

// Shows the contact as it was stored with the message, from its snapshot fields. Empty fields get
// no line, so a contact with only a name is a card with just the letter and the title.
QWidget *shareCard(const ChatContact &share)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("teamChatShareCard"));
    card->setMaximumWidth(kShareWidth);
    card->setStyleSheet(QStringLiteral("QFrame#teamChatShareCard { background: %1; border-radius: 10px; }")
                            .arg(theme::css(theme::withOpacity(T::card, 0.6))));
    auto *row = ui::paddedRow(card, {8, 8, 8, 8}, 8);
    const QString name = share.shownName();
    // Guards the empty name, which would otherwise leave the circle blank.
    const QString letter = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    QLabel *circle = plainLabel(letter, 16, QFont::Bold);
    circle->setObjectName(QStringLiteral("teamChatShareLetter"));
    // The style's radius of 20 is half of this size, which makes the square a circle.
    circle->setFixedSize(40, 40);
    circle->setAlignment(Qt::AlignCenter);
    circle->setStyleSheet(QStringLiteral("color: white; border-radius: 20px; background: qlineargradient(x1:0, "
                                         "y1:0, x2:1, y2:1, stop:0 #06B6D4, stop:1 #2563EB);"));
    row->addWidget(circle, 0, Qt::AlignTop);
    auto *column = ui::columnIn(row, 2, 1);
    auto *head = ui::rowIn(column, 6);
    auto *title = new ElidedLabel(name);
    title->setObjectName(QStringLiteral("teamChatShareName"));
    title->setFont(theme::font(13, QFont::DemiBold));
    head->addWidget(title, 1);
    const QString type = share.snapshotType;
    if (!type.isEmpty())
        head->addWidget(comms_screens::contactTypePill(type));
    // The pairs refer to the strings inside `share` instead of copying them, so they are good only
    // within this function. Their order is the order of the lines on the card.
    const std::pair<const QString &, const char *> lines[] = {
        {share.snapshotCompany, "business"}, {share.snapshotPhone, "phone"}, {share.snapshotEmail, "mail"}};
    for (const auto &[text, icon] : lines) {
        if (!text.isEmpty())
            column->addWidget(shareLine(QString::fromLatin1(icon), text));
    }
    return card;
}

QWidget *fileChip(const ChatAttachment &attachment, const BubbleActions &actions)
{
    const QString &kind = attachment.kind;
    // Video and audio have their own icons; any other kind, an empty one included, falls to the
    // plain file icon.
    const QString icon = kind == u"video"   ? QStringLiteral("videocam")
                         : kind == u"audio" ? QStringLiteral("audiotrack")
                                            : QStringLiteral("insert_drive_file");
    const QString name = attachment.shownName();
    auto *chip = new QPushButton(name);
    chip->setObjectName(QStringLiteral("teamChatAttachment"));
    chip->setAccessibleName(name);
    chip->setProperty("variant", QStringLiteral("outlined"));
    chip->setStyleSheet(QStringLiteral("padding: 6px 10px; font-size: 12px;"));
    chip->setIcon(icons::icon(icon, &T::text));
    // The attachment and the callback are copied into the handler, since the references passed in
    // may be gone when the click comes. Without a download callback the click does nothing.
    QObject::connect(chip, &QPushButton::clicked, chip, [attachment, download = actions.download] {
        if (download)
            download(attachment);
    });
    return chip;
}

QWidget *attachmentView(const ChatAttachment &attachment, const BubbleActions &actions)
{
    // Only pictures are shown inline; everything else becomes a chip to click.
    if (!attachment.isPicture())
        return fileChip(attachment, actions);
    NetworkImageOptions options;
    options.radius = 8;
    options.description = attachment.shownName();
    auto *image = new NetworkImage(TeamChatArea::publicUrl(attachment.url), QSize(kImageWidth, kImageHeight),
                                   options);
    image->setObjectName(QStringLiteral("teamChatImage"));
    // The size is fixed whatever the picture's proportions, so the bubble does not change height
    // when the picture arrives or is replaced by the fallback.
    image->setFixedSize(kImageWidth, kImageHeight);
    // A picture that cannot be had shows the broken-image mark and its name.
    auto *fallback = new QWidget;
    auto *row = new QHBoxLayout(fallback);
    row->setContentsMargins(6, 6, 6, 6);
    row->addWidget(new Glyph(QStringLiteral("broken_image"), 20, &T::muted));
    row->addWidget(mutedLabel(attachment.shownName(), 12), 1);
    image->setFallback(fallback);
    return image;
}

QWidget *reactionChips(const ChatMessage &message, const QList<chat_bubbles::ReactionChip> &chips,
                       const BubbleActions &actions)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("teamChatReactions"));
    auto *flow = ui::paddedFlow(box, {}, 4, 4);
    for (const chat_bubbles::ReactionChip &chip : chips) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("teamChatReaction"));
        button->setText(chip.emoji + u' ' + QString::number(chip.count));
        button->setAccessibleName(button->text());
        button->setProperty("mine", chip.mine);
        const QColor fill = chip.mine ? theme::withOpacity(T::accent, 0.25) : theme::withOpacity(T::card, 0.5);
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 10px; padding: 2px 8px; }")
                                  .arg(theme::css(fill)));
        const QString emoji = chip.emoji;
        // Hands the whole message and the emoji to the callback. The count and the highlight on
        // the chip stay as built here; a changed reaction shows once the bubble is built again
        // from a new view.
        QObject::connect(button, &QToolButton::clicked, button, [message, emoji, toggle = actions.toggleReaction] {
            if (toggle)
                toggle(message, emoji);
        });
        flow->addWidget(button);
    }
    return box;
}

} // namespace

namespace chat_bubbles {

std::optional<QDate> localDay(const std::optional<QDateTime> &time)
{
    // The date is read after the conversion by `localTime`, not from the time as stored, because
    // near midnight the two can fall on different days.
    const std::optional<QDateTime> at = models::localTime(time);
    return at ? std::optional<QDate>(at->date()) : std::nullopt;
}

// Groups the reactions by emoji in the order each first appears. For user 5, the reactions A by 7,
// B by 3 and A by 5 become A with count 2, marked as mine, and B with count 1, not mine. Reactions
// without an emoji are skipped.
QList<ReactionChip> aggregateReactions(const ChatMessage &message, qint64 myUserId)
{
    QList<ReactionChip> chips;
    for (const ChatReaction &reaction : message.reactions) {
        if (reaction.emoji.isEmpty())
            continue;
        auto it = std::find_if(chips.begin(), chips.end(),
                               [&reaction](const ReactionChip &c) { return c.emoji == reaction.emoji; });
        // A new chip starts at 0 and not mine, so the two lines below serve first and later
        // reactions alike. The iterator is taken from `insert` because the insertion may move the
        // list's storage.
        if (it == chips.end())
            it = chips.insert(chips.end(), ReactionChip{reaction.emoji, 0, false});
        ++it->count;
        it->mine = it->mine || reaction.userId == myUserId;
    }
    return chips;
}

// `index` must be a valid position in the list. The first message has nothing before it and gets a
// heading whenever it has a date.
std::optional<QDate> dayAbove(const QList<ChatMessage> &messages, qsizetype index)
{
    return newDay(messages.at(index).createdAt, index > 0 ? &messages.at(index - 1).createdAt : nullptr);
}

std::optional<QDate> dayAbove(const QList<Json> &messages, int index)
{
    const auto at = [&messages](int i) { return asDate(member(messages.at(i), "created_at")); };
    const std::optional<QDateTime> before = index > 0 ? at(index - 1) : std::nullopt;
    // Passes a pointer to the local `before` only when there is an earlier message, matching what
    // the typed overload does. The result is a value, so nothing refers to the local afterwards.
    return newDay(at(index), index > 0 ? &before : nullptr);
}

// The caller looks up the quoted message and passes null if it has none at hand, in which case the
// reply is shown without a quote. For a deleted message the sender, quote, attachments, shares and
// reactions stay empty, so the bubble can draw what it finds in the view without checking again.
BubbleView viewOf(const ChatMessage &message, const ChatMessage *quoted, qint64 myUserId)
{
    BubbleView view;
    view.own = message.senderId == myUserId;
    view.deleted = message.isDeleted;
    if (!view.own && !view.deleted)
        view.senderName = message.senderName();
    // A quoted message without a body, such as one that may hold only files, is shown as an
    // ellipsis so that the quote is not blank.
    if (message.replyToId >= 1 && !view.deleted && quoted)
        view.quote = Quote{quoted->senderName(), quoted->body.value_or(QStringLiteral("…"))};
    view.body = view.deleted ? i18n::tr("chat.deletedMessage") : message.text();
    QStringList meta;
    if (message.createdAt)
        meta << i18n::fmtShortDateTime(*message.createdAt);
    if (!view.deleted) {
        view.attachments = message.attachments;
        view.shares = message.shares;
        view.reactions = aggregateReactions(message, myUserId);
        if (message.isEdited)
            meta << i18n::tr("chat.edited");
    }
    // The separator appears only between two parts: a dated, edited message gets both, while one
    // with neither leaves this empty and the bubble then has no line for it.
    view.meta = meta.join(QStringLiteral(" · "));
    return view;
}

} // namespace chat_bubbles

// `view` must have been made from this same message, since the texts come from the view while the
// callbacks receive `message_`. The parameter is moved from in the initialiser list, so the body
// has to use `message_`. The view is needed only during construction.
MessageBubble::MessageBubble(ChatMessage message, const chat_bubbles::BubbleView &view, const BubbleActions &actions,
                             QWidget *parent)
    : QFrame(parent), message_(std::move(message)), deleted_(view.deleted), menu_(actions.menu)
{
    setObjectName(QStringLiteral("teamChatBubble"));
    setProperty("own", view.own);
    setMaximumWidth(kBubbleWidth);
    // Own messages sit on the dark accent: their texts in white.
    setStyleSheet(view.own ? QStringLiteral("QFrame#teamChatBubble { background: %1; border-radius: 12px; }"
                                            "QFrame#teamChatBubble QLabel { color: white; }")
                                 .arg(theme::css(T::accentDark))
                           : QStringLiteral("QFrame#teamChatBubble { background: %1; border-radius: 12px; }")
                                 .arg(theme::css(T::cardHover)));
    auto *column = ui::paddedColumn(this, {12, 8, 12, 8}, 4);
    if (!view.senderName.isEmpty())
        column->addWidget(styled(plainLabel(view.senderName, 12, QFont::Bold), QStringLiteral("teamChatSender"),
                                 QColor::fromRgb(0x7DD3FC)));
    if (view.quote) {
        auto *quote = new QFrame;
        quote->setObjectName(QStringLiteral("teamChatQuote"));
        quote->setStyleSheet(QStringLiteral("QFrame#teamChatQuote { border-left: 2px solid %1; padding-left: 6px; }")
                                 .arg(theme::css(T::accent)));
        auto *quoted = ui::paddedColumn(quote, {6, 2, 2, 2}, 1);
        quoted->addWidget(styled(plainLabel(view.quote->name, 10.5, QFont::Bold), QStringLiteral("teamChatQuoteName"),
                                 T::accent));
        QLabel *text = wrappedLabel(view.quote->body, 12);
        text->setObjectName(QStringLiteral("teamChatQuoteBody"));
        // Cuts a long quote after about two lines, so it cannot push the reply itself out of
        // sight.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
        quoted->addWidget(text);
        column->addWidget(quote);
    }
    if (!view.body.isEmpty()) {
        QLabel *body = wrappedLabel(view.body, 13.5);
        body->setObjectName(QStringLiteral("teamChatBody"));
        // A short text keeps one line; a long one wraps at the bubble's width.
        int widest = 0;
        // Each line is measured alone, as the longest one sets the width, not the sum of them all.
        for (const QString &line : view.body.split(u'\n'))
            widest = std::max(widest, body->fontMetrics().horizontalAdvance(line));
        // A widest line of 150 px asks for 152 px, one of 700 px for 396 px, which is the bubble's
        // width less its padding of 12 px on each side. Without the minimum, a wrapping label
        // could break a short text early.
        body->setMinimumWidth(std::min(widest + 2, kBubbleWidth - 24));
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (view.deleted) {
            QFont italic = body->font();
            italic.setItalic(true);
            body->setFont(italic);
        }
        column->addWidget(body);
    }
    for (const ChatAttachment &attachment : view.attachments)
        column->addWidget(attachmentView(attachment, actions), 0, Qt::AlignLeft);
    for (const ChatContact &share : view.shares)
        column->addWidget(shareCard(share));
    if (!view.meta.isEmpty()) {
        QLabel *meta = mutedLabel(view.meta, 10.5);
        meta->setObjectName(QStringLiteral("teamChatMeta"));
        column->addWidget(meta, 0, view.own ? Qt::AlignRight : Qt::AlignLeft);
    }
    if (!view.reactions.isEmpty())
        column->addWidget(reactionChips(message_, view.reactions, actions));
    // A deleted message gets no focus, no button role and no timer, which is why the mouse
    // handlers test `longPress_` before using it.
    if (!deleted_) {
        // From the keyboard and to screen readers the bubble is a button that opens its menu.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(view.own ? view.body : view.senderName + QStringLiteral(": ") + view.body);
        AccessibleControl::attach(this, AccessibleControl::Role::button, [this] { openMenu(); });
        longPress_ = new QTimer(this);
        longPress_->setSingleShot(true);
        longPress_->setInterval(kLongPressMs);
        connect(longPress_, &QTimer::timeout, this, &MessageBubble::openMenu);
    }
}

// The one gate for every way of opening the menu: keyboard, right click and long press. It does
// nothing for a deleted message or when no menu callback was given.
void MessageBubble::openMenu()
{
    if (!deleted_ && menu_)
        menu_(message_);
}

void MessageBubble::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted even when no menu opens, so that the event does not travel on to a parent widget.
    event->accept();
    openMenu();
}

void MessageBubble::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts the wait. Holding it for 500 ms opens the menu through the
    // timer, with no need to let go first.
    if (longPress_ && event->button() == Qt::LeftButton)
        longPress_->start();
    QFrame::mousePressEvent(event);
}

void MessageBubble::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go early, say after 200 ms, cancels the pending menu. After a long press the timer
    // has already fired and stopping it has no effect.
    if (longPress_)
        longPress_->stop();
    QFrame::mouseReleaseEvent(event);
}
