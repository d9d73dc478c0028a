/*
 * Draws the social inbox as two tabs, messages with a conversation list and a chat, and comments
 * with their reply boxes, from the state SocialInboxArea holds. User actions go to the area as
 * coroutines started by run(), and the area's signals come back into the present functions, which
 * refill the widgets. follow() compares the current shape (wide, tab, open chat) with the one last
 * built and calls rebuild() when they differ. The inputs and lists made by buildLasting() outlive
 * each page and move to the next, while the page around them is remade.
 */
#include "screens/social_inbox/social_inbox_screen.h"

#include "areas/social_inbox/social_requests.h"
#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/corner_clearance.h"
#include "widgets/chat_lists.h"
#include "widgets/emoji_palette.h"
#include "screens/social_inbox/contact_search_sheet.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/flow_layout.h"
#include "ui/glyph.h"
#include "ui/growing_text_edit.h"
#include "ui/icons.h"
#include "ui/icon_button.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/segmented_control.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/keyed_rows.h"
#include "widgets/pill.h"
#include "widgets/social_platforms.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using Tab = SocialInboxArea::Tab;

namespace {

constexpr int kListCard = 360;
const QString kFacebook = QStringLiteral("Facebook");

// A text button of the screen, led by an icon when one is given.
QPushButton *socialTextButton(const QString &objectName, const QString &text, const QString &icon,
                              const char *variant)
{
    const ui::ButtonFill fill = qstrcmp(variant, "text") == 0 ? ui::ButtonFill::text : ui::ButtonFill::outlined;
    return ui::labelButton(objectName, text, icon, {.fill = fill, .size = ui::ButtonSize::regular, .ink = &T::accent});
}

// Wraps the content in a frame whose "kind" property marks it as a card. Adding the content to the
// layout makes the card its parent, so a lasting part such as listBody_ has to be taken out again
// before the card is deleted; rebuild() does that.
QWidget *socialCard(const QString &objectName, QWidget *content)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setProperty("kind", QStringLiteral("card"));
    auto *column = ui::bareColumn(card);
    column->addWidget(content);
    return card;
}

QList<StatCard> messageCards(const SocialMessageStats &stats)
{
    return {{i18n::tr("calls.total"), QString::number(stats.totalMessages), QStringLiteral("forum"), T::accent},
            {i18n::tr("email.unread"), QString::number(stats.unread), QStringLiteral("mark_chat_unread"), palette::amber},
            {i18n::tr("contacts.inbound"), QString::number(stats.inbound), QStringLiteral("arrow_downward"), palette::green},
            {i18n::tr("contacts.outbound"), QString::number(stats.outbound), QStringLiteral("arrow_upward"), palette::violet}};
}

QList<StatCard> commentCards(const SocialCommentStats &stats)
{
    return {{i18n::tr("social.comments.statTotal"), QString::number(stats.totalComments), QStringLiteral("comment"), T::accent},
            {i18n::tr("social.comments.statAwaiting"), QString::number(stats.newComments), QStringLiteral("error_outline"),
             palette::amber},
            {i18n::tr("social.comments.statReplied"), QString::number(stats.repliedComments), QStringLiteral("reply"),
             palette::green},
            {i18n::tr("social.comments.statPosts"), QString::number(stats.postsWithComments), QStringLiteral("article"),
             palette::violet}};
}

using ChoiceEntries = QList<std::pair<QString, QString>>;

// The entries of a drop-down of values after its first entry "all", which has none.
void fillChoice(QComboBox *box, const ChoiceEntries &entries, const std::optional<QString> &current)
{
    // The first entry is added without data, and a combo box selects the first entry it gets, so
    // "all" stays selected until a match is found. With the values "3" and "7" and "7" current,
    // the box holds three entries once the match is added, and count() - 1 selects index 2. A
    // current value that is not among the entries leaves the first one selected.
    box->clear();
    box->addItem(i18n::tr("common.all"));
    for (const auto &[value, text] : entries) {
        box->addItem(text, value);
        if (current == value)
            box->setCurrentIndex(box->count() - 1);
    }
}

QComboBox *socialChoice(const QString &objectName, const QString &label, const ChoiceEntries &entries,
                        const std::optional<QString> &current, std::function<void(std::optional<QString>)> chosen)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->setAccessibleName(label);
    box->setToolTip(ui::plainToolTip(label));
    fillChoice(box, entries, current);
    // activated reports a choice made by the user, not a change from code, so refilling the box in
    // presentAccounts() does not set the filter again. The entry without data gives an invalid
    // QVariant, which becomes nullopt.
    QObject::connect(box, &QComboBox::activated, box, [box, chosen](int index) {
        const QVariant value = box->itemData(index);
        chosen(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });
    return box;
}

// The filters of a tab. Stacked: the search over the choices side by side,
// `action` under them; else all in one row, each choice of its width.
QWidget *filterBox(const QString &objectName, bool stacked, QLineEdit *search,
                   const QList<std::pair<QComboBox *, int>> &choices, QWidget *action = nullptr)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    box->setProperty("stacked", stacked);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    if (!stacked)
        row->addWidget(search, 1);
    for (const auto &[choice, width] : choices) {
        if (!stacked)
            choice->setFixedWidth(width);
        row->addWidget(choice, stacked ? 1 : 0);
    }
    if (action && !stacked)
        row->addWidget(action);
    if (!stacked) {
        // As the box's own layout the row would get the style's default margins; nested in the
        // column it has none.
        row->setContentsMargins(0, 0, 0, 0);
        box->setLayout(row);
        return box;
    }
    auto *column = ui::bareColumn(box, 8);
    column->addWidget(search);
    column->addLayout(row);
    if (action)
        column->addWidget(action);
    return box;
}

QWidget *conversationsEmpty()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    QLabel *empty = mutedLabel(i18n::tr("chat.noConversations"), 13);
    empty->setObjectName(QStringLiteral("teamChatListEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    column->addStretch(1);
    column->addWidget(empty);
    column->addStretch(1);
    return box;
}

QWidget *commentsEmpty()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("socialCommentsEmpty"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(iconLabel(QStringLiteral("comment"), T::muted, 48), 0, Qt::AlignHCenter);
    QLabel *title = plainLabel(i18n::tr("social.comments.empty"), 15, QFont::DemiBold);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *hint = mutedLabel(i18n::tr("social.comments.emptyHint"), 12.5);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
    return box;
}

// Puts an emoji at a reply box's caret; a box never given a caret takes it at the end.
void insertEmoji(GrowingTextEdit *box, const QString &emoji)
{
    // Until the caret has been placed, start is -1 and length 0, which stands for the end of the
    // text. Afterwards the selection is handed over: one from 2 to 5 gives start 2 and length 3, a
    // bare caret at 4 gives start 4 and length 0.
    QTextCursor cursor = box->textCursor();
    const bool placed = box->property("caretPlaced").toBool();
    const int start = placed ? cursor.selectionStart() : -1;
    const int length = placed ? cursor.selectionEnd() - cursor.selectionStart() : 0;
    const emoji_palette::Insertion done = emoji_palette::insert(box->toPlainText(), start, length, emoji);
    box->setPlainText(done.text);
    // setPlainText() puts the caret back at the start and drops the undo history, so the cursor is
    // fetched again and set to the position insert() worked out.
    cursor = box->textCursor();
    cursor.setPosition(done.caret);
    box->setTextCursor(cursor);
    // The box may be without focus here, and then the cursor signal set up in replyBox() does not
    // mark the caret. Marking it by hand lets a second emoji go in at the caret left by the first.
    box->setProperty("caretPlaced", true);
}

BusyButton *sendButton(const QString &objectName)
{
    auto *button = ui::labelButton<BusyButton>(objectName, QString(), QStringLiteral("send"),
                                               {.size = ui::ButtonSize::regular, .spinnerSize = 16});
    button->setAccessibleName(i18n::tr("common.send"));
    button->setToolTip(ui::plainToolTip(i18n::tr("common.send")));
    return button;
}

} // namespace

// Builds the lasting parts first, since rebuild() moves them into the page, then connects the
// area, draws the page once from its initial state and only then starts it, so that a signal
// raised by start() finds the widgets in place.
SocialMessagesScreen::SocialMessagesScreen(QWidget *parent, SocialInboxTimings timings)
    : QWidget(parent), area_(new SocialInboxArea(this, timings)), timings_(timings), column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("socialMessagesScreen"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    buildLasting();

    // follow() comes first here and in the conversation's handler: when the tab or the open
    // conversation has changed, the page must be swapped before its parts are filled.
    connect(area_, &SocialInboxArea::changed, this, [this] {
        follow();
        presentList();
        presentLive();
    });
    connect(area_, &SocialInboxArea::statsChanged, this, &SocialMessagesScreen::presentStats);
    connect(area_, &SocialInboxArea::accountsChanged, this, &SocialMessagesScreen::presentAccounts);
    connect(area_->conversation(), &SocialConversationArea::changed, this, [this] {
        follow();
        presentChat();
        presentList();
    });
    connect(area_->comments(), &SocialCommentsArea::changed, this, &SocialMessagesScreen::presentComments);
    connect(area_->comments(), &SocialCommentsArea::statsChanged, this, &SocialMessagesScreen::presentStats);

    rebuild();
    area_->start();
}

SocialMessagesScreen::~SocialMessagesScreen()
{
    // The area goes after the page's widgets: nothing it says reaches them any more.
    disconnect(area_, nullptr, this, nullptr);
    disconnect(area_->conversation(), nullptr, this, nullptr);
    disconnect(area_->comments(), nullptr, this, nullptr);
}

// Slots cannot await, so the actions are started here and left to run by themselves. A task may
// outlive the screen; for that reason the coroutines that still use the screen after a wait test a
// QPointer to it first.
void SocialMessagesScreen::run(QCoro::Task<> task, const char *what) { utils::detached(std::move(task), what); }

// The three facts that decide the page's layout. Opening a conversation in a narrow window turns
// the last one from false to true, and the page becomes the chat alone; a new message changes none
// of them and leaves the page standing.
SocialMessagesScreen::Shape SocialMessagesScreen::shape() const
{
    return Shape{isWide(), area_->tab(), area_->conversation()->conversation().has_value()};
}

// Takes the number behind the segmented control: 1 is the comments tab, and anything else,
// including the 0 that toInt() gives for unreadable text, is the messages tab.
void SocialMessagesScreen::setTab(int tab) { area_->setTab(tab == 1 ? Tab::comments : Tab::messages); }

void SocialMessagesScreen::openConversation(const SocialConversation &conversation)
{
    // open() takes the conversation by value, so its copy lives in the coroutine even if the row
    // that was clicked is replaced while the area loads.
    run(open(conversation), "social open");
}

// ---- Actions ------------------------------------------------------------------------------

QCoro::Task<> SocialMessagesScreen::open(SocialConversation conversation)
{
    QPointer self(this);
    const std::optional<QString> refusal = co_await area_->openConversation(std::move(conversation));
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

QCoro::Task<> SocialMessagesScreen::reloadOpenConversation()
{
    QPointer self(this);
    const std::optional<QString> refusal = co_await area_->conversation()->reload();
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

// Sends what the composer holds, from the button or the Enter key. Blank text, no open
// conversation or a message still on its way end it without a word, so the check does not depend
// on the button looking busy.
QCoro::Task<> SocialMessagesScreen::send()
{
    SocialConversationArea *open = area_->conversation();
    const QString text = composer_->text().trimmed();
    if (!open->conversation() || text.isEmpty() || open->isSending())
        co_return;
    QPointer self(this);
    // The serial is noted before the wait. If it has moved on by the time a failure comes back,
    // the failure is still shown but the text is not put back into the composer.
    const quint64 serial = open->serial();
    // Cleared before the wait, so the next message can be typed while this one is being sent.
    composer_->clear();
    const std::optional<QString> failure = co_await open->send(text);
    if (!self || !failure)
        co_return;
    SnackBar::enqueue(this, *failure);
    // The text is not lost: it comes back unless something new was typed meanwhile.
    if (serial == open->serial() && composer_->text().isEmpty())
        composer_->setText(text);
}

// Gives the one reply box of a comment, making it at the first call and keeping it in replyBoxes_.
// A new box belongs to the screen and is hidden; buildReplyComposer() moves it into a card and
// shows it, and the retiring hook in buildLasting() brings it back, which is how a half-written
// reply survives a rebuilt card.
GrowingTextEdit *SocialMessagesScreen::replyBox(qint64 commentId)
{
    if (GrowingTextEdit *box = replyBoxes_.value(commentId))
        return box;
    auto *box = new GrowingTextEdit(1, 4, GrowingTextEdit::Enter::submits, this);
    box->setObjectName(QStringLiteral("socialReplyBox"));
    box->setProperty("commentId", commentId);
    box->setPlaceholderText(i18n::tr("social.comments.writeReply"));
    box->setAccessibleName(i18n::tr("social.comments.writeReply"));
    box->hide();
    // Setting text from code moves the cursor too, so only a move made while the box has the focus
    // counts as the user placing the caret. insertEmoji() reads this mark.
    connect(box, &QPlainTextEdit::cursorPositionChanged, box, [box] {
        if (box->hasFocus())
            box->setProperty("caretPlaced", true);
    });
    connect(box, &GrowingTextEdit::submitted, this, [this, commentId] { run(replyToComment(commentId), "social reply"); });
    replyBoxes_.insert(commentId, box);
    return box;
}

// Answers a comment from the button or from Enter. replyingId() is shared by all comments, so
// while one reply is under way no second one is started, whichever comment it is for.
QCoro::Task<> SocialMessagesScreen::replyToComment(qint64 commentId)
{
    SocialCommentsArea *comments = area_->comments();
    GrowingTextEdit *box = replyBox(commentId);
    const QString text = box->toPlainText().trimmed();
    if (text.isEmpty() || comments->replyingId())
        co_return;
    QPointer self(this);
    const std::optional<QString> failure = co_await comments->reply(commentId, text);
    if (!self)
        co_return;
    // Unlike send(), this empties the box only after success, so a failed reply is still there to
    // be sent again. The box pointer stays valid across the wait along with the screen, as the
    // boxes are the screen's and not the card's.
    if (!failure) {
        box->clear();
        co_return;
    }
    app_dialog::AlertOptions options;
    options.title = kFacebook;
    options.type = ConfirmType::danger;
    co_await app_dialog::showAppAlert(this, *failure, options);
}

QCoro::Task<> SocialMessagesScreen::setCommentRead(qint64 commentId)
{
    QPointer self(this);
    const std::optional<QString> failure = co_await area_->comments()->markRead(commentId);
    if (self && failure)
        SnackBar::enqueue(this, *failure);
}

QCoro::Task<> SocialMessagesScreen::syncComments()
{
    QPointer self(this);
    const std::optional<SocialAccount> target = area_->syncTarget();
    app_dialog::AlertOptions options;
    options.title = kFacebook;
    // Comments are synced for one account at a time. Without a target the user is asked to pick an
    // account and nothing is requested.
    if (!target) {
        co_await app_dialog::showAppAlert(this, i18n::tr("social.comments.pickAccount"), options);
        co_return;
    }
    const Fetched<SocialSyncResult> result = co_await area_->comments()->sync(*target);
    if (!self)
        co_return;
    if (result.failure) {
        options.type = ConfirmType::danger;
        co_await app_dialog::showAppAlert(this, *result.failure, options);
        co_return;
    }
    const SocialSyncResult &done = result.value;
    const QString text = i18n::trv(QStringLiteral("social.comments.syncResult"),
                                   {{QStringLiteral("posts"), QVariant(done.postsScanned)},
                                    {QStringLiteral("created"), QVariant(done.commentsCreated)},
                                    {QStringLiteral("updated"), QVariant(done.commentsUpdated)},
                                    {QStringLiteral("replied"), QVariant(done.repliesMatched)}});
    options.type = ConfirmType::success;
    co_await app_dialog::showAppAlert(this, text, options);
}

QCoro::Task<> SocialMessagesScreen::linkContact()
{
    const std::optional<SocialConversation> &open = area_->conversation()->conversation();
    if (!open)
        co_return;
    QPointer self(this);
    // open refers to the area's own state, which can change while the sheet is up. The id and the
    // name are copied first, so the contact goes to the conversation the sheet was opened for,
    // even if another is open by then.
    const QString conversationId = open->conversationId;
    const QString sender = open->senderName.value_or(QString());
    const std::optional<SocialContact> picked = co_await ContactSearchSheet::pick(this, sender, timings_.contactSearch);
    if (!picked || !self)
        co_return;
    const std::optional<QString> failure = co_await area_->linkContact(conversationId, *picked);
    if (self && failure)
        SnackBar::enqueue(this, *failure);
}

QCoro::Task<> SocialMessagesScreen::unlinkContact()
{
    const std::optional<SocialConversation> &open = area_->conversation()->conversation();
    if (!open)
        co_return;
    // The id is copied for the same reason as in linkContact(), and the act holds the area and the
    // id, not the screen. confirmedAct() gets the question and the act together, so nothing is
    // unlinked in this function itself.
    const QString conversationId = open->conversationId;
    const app_dialog::Delete unlink = [area = area_, conversationId] { return area->unlinkContact(conversationId); };
    const app_dialog::ActOptions options{.question = {.title = i18n::tr("social.unlinkContact")}};
    co_await app_dialog::confirmedAct(this, i18n::tr("social.unlinkConfirm"), i18n::tr("common.confirm"), unlink,
                                      options);
}

// The comment comes by value because its card, whose click handler holds another copy, can be
// rebuilt while the sheet is open. The area is given only the contact's id here, whereas a
// conversation link is given the whole contact.
QCoro::Task<> SocialMessagesScreen::linkCommentContact(SocialComment comment)
{
    QPointer self(this);
    const QString author = comment.authorName.value_or(QString());
    const std::optional<SocialContact> picked = co_await ContactSearchSheet::pick(this, author, timings_.contactSearch);
    if (!picked || !self)
        co_return;
    const std::optional<QString> failure = co_await area_->comments()->linkContact(comment.id, picked->id);
    if (self && failure)
        SnackBar::enqueue(this, *failure);
}

// ---- The lasting parts ------------------------------------------------------------------------

void SocialMessagesScreen::buildLasting()
{
    // What is made here as a member lives as long as the screen: rebuild() moves it between pages,
    // so typed text and rows already built stay. None of it may be deleted with a page.
    composer_ = new QLineEdit(this);
    composer_->setObjectName(QStringLiteral("socialComposer"));
    composer_->setPlaceholderText(i18n::tr("chat.typeMessage"));
    composer_->setAccessibleName(i18n::tr("chat.typeMessage"));
    connect(composer_, &QLineEdit::returnPressed, this, [this] { run(send(), "social send"); });
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("socialSearch"));
    search_->setPlaceholderText(i18n::tr("chat.searchHint"));
    search_->setAccessibleName(i18n::tr("chat.searchHint"));
    ui::addLeadingIcon(search_, QStringLiteral("search"), i18n::tr("chat.searchHint"));
    // The conversation search follows each change of the text, while the comment search below
    // waits for Enter.
    connect(search_, &QLineEdit::textChanged, area_, &SocialInboxArea::setSearch);
    commentSearch_ = new QLineEdit(this);
    commentSearch_->setObjectName(QStringLiteral("socialCommentSearch"));
    commentSearch_->setPlaceholderText(i18n::tr("social.comments.searchHint"));
    commentSearch_->setAccessibleName(i18n::tr("social.comments.searchHint"));
    ui::addLeadingIcon(commentSearch_, QStringLiteral("search"), i18n::tr("social.comments.searchHint"));
    connect(commentSearch_, &QLineEdit::returnPressed, this,
            [this] { area_->comments()->setSearch(commentSearch_->text()); });

    StatusViewOptions spinner;
    spinner.spinnerSize = 32;

    // The key names a row from one present() to the next, so it has to be unique and stable: the
    // conversation id here, the comment id for the cards.
    conversationRows_ = new KeyedRows<SocialConversationRow>(
        QStringLiteral("socialConversations"), [](const SocialConversationRow &row) { return row.conversation.conversationId; },
        [this](const SocialConversationRow &row) { return buildConversationRow(row); });
    conversationRows_->column()->setContentsMargins(0, 4, 0, 4);
    conversationRows_->separator = [] { return makeDivider(); };
    conversationRows_->setEmpty(conversationsEmpty());
    listBody_ = new StatusView(QStringLiteral("socialList"), conversationRows_, [this] { area_->loadConversations(); },
                               spinner, this);

    // A message that is still local goes by the fixed key "local", whatever its id, so the rows
    // have room for one such message at a time; send() starts no second one while the first is
    // under way.
    messageRows_ = new KeyedRows<social_inbox::MessageRow>(
        QStringLiteral("socialMessages"),
        [](const social_inbox::MessageRow &row) { return row.message.local ? QStringLiteral("local") : row.message.id; },
        &social_inbox::messageRow, this);
    messageRows_->column()->setContentsMargins(12, 8, 12, 8);

    // presentComments() looks cards up by this same text form of the id, so the two must stay
    // alike.
    commentRows_ = new KeyedRows<SocialComment>(
        QStringLiteral("socialComments"), [](const SocialComment &comment) { return QString::number(comment.id); },
        [this](const SocialComment &comment) { return buildCommentCard(comment); });
    commentRows_->column()->setContentsMargins(0, 0, 4, 0);
    commentRows_->column()->setSpacing(10);
    // The refresh control atop the list stands in for pulling it down.
    auto *pullBox = new QWidget;
    auto *pullRow = new QHBoxLayout(pullBox);
    pullRow->setContentsMargins(0, 0, 0, 0);
    QPushButton *pull = socialTextButton(QStringLiteral("socialCommentsPull"), i18n::tr("common.refresh"),
                                         QStringLiteral("refresh"), "text");
    connect(pull, &QPushButton::clicked, this, [this] {
        run(area_->comments()->reloadQuietly(), "social comments");
        area_->comments()->loadStats();
    });
    pullRow->addWidget(pull, 0, Qt::AlignHCenter);
    commentRows_->setLeading(pullBox);
    commentRows_->setEmpty(commentsEmpty());
    // A card's reply box outlives the card: a card built again takes it in, with its text.
    commentRows_->retiring = [this](QWidget *card) {
        // The boxes go back to the screen before the card is deleted, as a child is deleted with
        // its parent. A box that a newer card has already taken is no longer found under the old
        // one and stays where it is.
        for (GrowingTextEdit *box : card->findChildren<GrowingTextEdit *>()) {
            box->hide();
            box->setParent(this);
        }
    };
    commentsBody_ = new StatusView(QStringLiteral("socialComments"), commentRows_,
                                   [this] { area_->comments()->loadComments(); }, spinner, this);

    // Until rebuild() places them, these are children of the screen outside any layout, and a
    // visible one would lie over the page's top left corner. The casts give the list one element
    // type.
    for (QWidget *lasting : {static_cast<QWidget *>(composer_), static_cast<QWidget *>(search_),
                             static_cast<QWidget *>(commentSearch_), static_cast<QWidget *>(listBody_),
                             static_cast<QWidget *>(messageRows_), static_cast<QWidget *>(commentsBody_)})
        lasting->hide();
}

QWidget *SocialMessagesScreen::buildConversationRow(const SocialConversationRow &row)
{
    const SocialConversation &conversation = row.conversation;
    const QString name = conversation.displayName();
    QWidget *avatar = chat_rows::withBadge(social_inbox::avatar(conversation.avatarAddress, true, name, 40),
                                           conversation.unreadCount, QStringLiteral("socialUnreadBadge"));
    auto *titleBox = new QWidget;
    auto *titleRow = ui::bareRow(titleBox, 4);
    titleRow->addWidget(chat_rows::rowLine(QStringLiteral("socialConversationName"), name, 13.5, QFont::DemiBold, false), 1);
    if (conversation.isLinked()) {
        auto *linked = new Glyph(QStringLiteral("link"), 14, palette::green);
        linked->setObjectName(QStringLiteral("socialLinkedMark"));
        titleRow->addWidget(linked);
    }
    QStringList parts;
    // Empty parts are dropped before joining, so no separator is left hanging: a platform label
    // without a last message stands alone.
    for (const QString &part : {social_platforms::platformLabel(conversation.platform), conversation.lastMessage}) {
        if (!part.isEmpty())
            parts << part;
    }
    QWidget *subtitle = chat_rows::rowLine(QStringLiteral("socialConversationLine"), parts.join(QStringLiteral(" · ")),
                                           12, QFont::Normal, true);
    QLabel *when = conversation.lastMessageAt ? mutedLabel(i18n::fmtShortDate(*conversation.lastMessageAt), 11) : nullptr;
    QWidget *widget = chat_rows::listRow(QStringLiteral("socialConversation"), avatar, titleBox, subtitle, when,
                                         chat_rows::nameWithUnread(name, conversation.unreadCount),
                                         [this, conversation] { openConversation(conversation); });
    widget->setProperty("conversationId", conversation.conversationId);
    widget->setProperty("selected", row.open);
    // Selecting by object name keeps the tint to the row itself; a bare background rule would
    // reach its child widgets as well.
    if (row.open)
        widget->setStyleSheet(QStringLiteral("QFrame#socialConversation { background: %1; border-radius: 8px; }")
                                  .arg(theme::css(theme::withOpacity(T::accent, 0.08))));
    return widget;
}

// A stripe coloured by status runs down the left side of the card; the rest sits in a column that
// ends with our reply or, when there is none, with the composer. Apart from the reply box and its
// busy state the card is drawn from the comment alone, so it shows the comment as it was when
// built.
QWidget *SocialMessagesScreen::buildCommentCard(const SocialComment &comment)
{
    const QString author = comment.shownAuthor();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("socialComment"));
    card->setProperty("commentId", comment.id);
    card->setProperty("status", comment.status);
    card->setStyleSheet(QStringLiteral("QFrame#socialComment { background: %1; border-radius: 10px; }")
                            .arg(theme::css(T::card)));
    auto *outer = ui::bareRow(card);
    auto *stripe = new QFrame;
    stripe->setObjectName(QStringLiteral("socialCommentStripe"));
    stripe->setFixedWidth(3);
    const QColor stripeColor = social_inbox::stripeColor(comment.status);
    stripe->setProperty("color", stripeColor.name());
    stripe->setStyleSheet(QStringLiteral("background: %1; border-top-left-radius: 10px; border-bottom-left-radius: 10px;")
                              .arg(theme::css(stripeColor)));
    outer->addWidget(stripe);
    auto *inner = ui::paddedColumn(nullptr, {12, 10, 12, 10}, 0);
    outer->addLayout(inner, 1);

    auto *top = ui::rowIn(inner, 10);
    QWidget *picture = nullptr;
    // Without a usable picture address the author's initial stands in. Both are fixed at 36 by 36,
    // and the radius of 18, half of that, makes the label a circle.
    if (const std::optional<QUrl> url = social_inbox::pictureUrl(comment.authorAvatarUrl, false)) {
        NetworkImageOptions options;
        options.circle = true;
        options.placeholderIcon = QString();
        options.fallbackIcon = QString();
        options.description = author;
        picture = new NetworkImage(*url, QSize(36, 36), options);
        picture->setObjectName(QStringLiteral("socialCommentPicture"));
    } else {
        QLabel *initial = plainLabel(comment.authorInitial(), 14, QFont::DemiBold);
        initial->setObjectName(QStringLiteral("socialCommentInitial"));
        initial->setAlignment(Qt::AlignCenter);
        initial->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 18px;")
                                   .arg(theme::css(T::muted), theme::css(T::cardHover)));
        picture = initial;
    }
    picture->setFixedSize(36, 36);
    top->addWidget(picture, 0, Qt::AlignTop);
    auto *texts = ui::columnIn(top, 5, 1);
    auto *heading = new QWidget;
    FlowLayout *flow = ui::paddedFlow(heading, {}, 8, 4);
    QLabel *name = plainLabel(author, 13.5, QFont::DemiBold);
    name->setObjectName(QStringLiteral("socialCommentAuthor"));
    flow->addWidget(name);
    if (comment.at) {
        QLabel *time = mutedLabel(i18n::fmtShortDateTime(*comment.at), 11);
        time->setObjectName(QStringLiteral("socialCommentTime"));
        flow->addWidget(time);
    }
    if (!comment.contactName.isEmpty())
        flow->addWidget(social_inbox::chip(QStringLiteral("socialCommentContact"), QStringLiteral("person"),
                                           comment.contactName, T::accent));
    if (comment.status == u"new")
        flow->addWidget(social_inbox::chip(QStringLiteral("socialCommentNew"), QString(),
                                           i18n::tr("social.comments.statusNew"), palette::amber));
    texts->addWidget(heading);
    QLabel *text = wrappedLabel(comment.content, 13.5);
    text->setObjectName(QStringLiteral("socialCommentText"));
    texts->addWidget(text);

    inner->addSpacing(8);
    auto *actions = new QWidget;
    FlowLayout *actionFlow = ui::paddedFlow(actions, {}, 14, 4);
    QLabel *post = mutedLabel(i18n::tr("social.comments.post") + QStringLiteral(": ") + comment.postId, 11.5);
    post->setObjectName(QStringLiteral("socialCommentPost"));
    actionFlow->addWidget(post);
    QPushButton *link = socialTextButton(QStringLiteral("socialCommentLink"), i18n::tr("social.linkHint"),
                                         QStringLiteral("person"), "text");
    connect(link, &QPushButton::clicked, this, [this, comment] { run(linkCommentContact(comment), "social link"); });
    actionFlow->addWidget(link);
    if (comment.offersMarkRead()) {
        QPushButton *read = socialTextButton(QStringLiteral("socialCommentMarkRead"), i18n::tr("social.comments.markRead"),
                                             QStringLiteral("check"), "text");
        connect(read, &QPushButton::clicked, this, [this, id = comment.id] { run(setCommentRead(id), "social read"); });
        actionFlow->addWidget(read);
    }
    inner->addWidget(actions);
    inner->addSpacing(4);

    // An answered comment shows the reply and no composer, so just the unanswered cards have a
    // send button for presentComments() to find.
    if (!comment.ourReply.isEmpty()) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("socialOurReply"));
        box->setStyleSheet(QStringLiteral("QFrame#socialOurReply { background: %1; border-radius: 8px; }")
                               .arg(theme::css(T::cardHover)));
        auto *column = ui::paddedColumn(box, {10, 8, 10, 8}, 4);
        auto *label = ui::rowIn(column, 4);
        label->addWidget(new Glyph(QStringLiteral("reply"), 14, palette::green));
        QLabel *yours = plainLabel(i18n::tr("social.comments.yourReply"), 11.5, QFont::Bold);
        yours->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::green)));
        label->addWidget(yours);
        label->addStretch(1);
        QLabel *replyText = wrappedLabel(comment.ourReply, 13);
        replyText->setObjectName(QStringLiteral("socialOurReplyText"));
        column->addWidget(replyText);
        inner->addWidget(box);
    } else {
        inner->addWidget(buildReplyComposer(comment.id));
    }
    return card;
}

QWidget *SocialMessagesScreen::buildReplyComposer(qint64 commentId)
{
    // The same box comes back for the same comment, with its text. Adding it to the row below
    // moves it out of the screen or out of a former card.
    GrowingTextEdit *box = replyBox(commentId);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("socialReplyComposer"));
    auto *row = ui::bareRow(bar);
    row->addWidget(emoji_palette::makeButton(QStringLiteral("socialReplyEmoji"), i18n::tr("chat.emoji"),
                                             [box](QString e) { insertEmoji(box, e); }),
                   0, Qt::AlignBottom);
    row->addWidget(box, 1);
    // replyBox() and the retiring hook hide the box explicitly, and such a widget does not appear
    // with its parent, so it has to be shown here.
    box->show();
    row->addSpacing(8);
    BusyButton *send = sendButton(QStringLiteral("socialReplySend"));
    // A card built while its reply is being sent starts out busy. With no reply under way the
    // optional is empty and equals no id.
    send->setBusy(area_->comments()->replyingId() == commentId);
    connect(send, &QPushButton::clicked, this, [this, commentId] { run(replyToComment(commentId), "social reply"); });
    row->addWidget(send, 0, Qt::AlignBottom);
    return bar;
}

// ---- The page ---------------------------------------------------------------------------------

void SocialMessagesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Crossing the width where isWide() changes rebuilds the page; a resize that leaves the shape
    // alone stops at the comparison in follow().
    follow();
}

// Rebuilds the page if its shape is out of date and tells whether it did. As rebuild() stores the
// new shape first, a second call straight after it does nothing.
bool SocialMessagesScreen::follow()
{
    if (shape() == shape_)
        return false;
    rebuild();
    return true;
}

void SocialMessagesScreen::rebuild()
{
    // Stored first, because the build functions and presentStats() read shape_, not shape().
    shape_ = shape();
    // The lasting parts outlive the page they sit in; the focus and caret stay with them.
    QWidget *focused = QApplication::focusWidget();
    // These leave the old page before it is deleted, or they would go with it. The focused widget
    // is noted beforehand, since hiding a widget takes the focus from it.
    const QList<QWidget *> lasting = {composer_, search_, commentSearch_, listBody_, messageRows_, commentsBody_};
    for (QWidget *part : lasting) {
        part->hide();
        part->setParent(this);
    }
    // These point into the old page. A page need not create all of them: the chat alone in a
    // narrow window has no header bar, tabs or stats, and the present functions skip what is null.
    // Clearing chatHeader_ also makes presentChat() build the header anew for an unchanged
    // conversation.
    live_ = nullptr;
    liveText_ = nullptr;
    badge_ = nullptr;
    statsSlot_ = nullptr;
    statsRow_ = nullptr;
    accountChoice_ = nullptr;
    sync_ = nullptr;
    chatHeaderSlot_ = nullptr;
    chatHeader_ = nullptr;
    send_ = nullptr;
    QPointer<QWidget> old = content_;
    content_ = shape_.tab == Tab::comments ? buildCommentsTab() : buildMessagesTab();
    column_->addWidget(content_);
    // The rebuild can start from a click on a widget of the old page, such as a tab or the back
    // button, so the page is hidden now and deleted once control is back in the event loop.
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // Shown at once, not a moment later, so the page never stands half built.
    if (isVisible())
        content_->show();
    // A part that found a place has the page or one of its boxes as parent. The others still
    // belong to the screen and stay hidden: on the comments tab these are the composer, the
    // conversation search, the conversation list and the messages.
    for (QWidget *part : lasting) {
        if (part->parentWidget() != this)
            part->show();
    }
    // Only the screen's own inputs get the focus back, a lasting part or a reply box. key()
    // returns -1 for a widget that is no known reply box, including the null the cast gives for
    // another type.
    const bool ownInput = lasting.contains(focused) || (focused && replyBoxes_.key(qobject_cast<GrowingTextEdit *>(focused), -1) != -1);
    if (focused && ownInput && focused->isVisible())
        focused->setFocus();
    presentLive();
    presentStats();
    presentAccounts();
    presentList();
    presentChat();
    presentComments();
}

// Three layouts come from here: a narrow window with an open conversation shows the chat alone, a
// narrow one without shows the list under the header, and a wide one shows list and chat side by
// side. The narrow chat has no tabs; its back button closes the conversation and so leads to the
// list.
QWidget *SocialMessagesScreen::buildMessagesTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("socialMessagesTab"));
    auto *column = new QVBoxLayout(page);
    if (!shape_.wide && shape_.chat) {
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(buildChat(true), 1);
        return page;
    }
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    column->addWidget(buildTabs());
    column->addWidget(buildStatsSlot());
    if (!shape_.wide) {
        column->addWidget(buildFilters(false));
        column->addWidget(socialCard(QStringLiteral("socialListCard"), listBody_), 1);
        return page;
    }
    auto *row = ui::rowIn(column, 12, 1);
    auto *listCard = new QFrame;
    listCard->setObjectName(QStringLiteral("socialListCard"));
    listCard->setProperty("kind", QStringLiteral("card"));
    listCard->setFixedWidth(kListCard);
    auto *listColumn = ui::bareColumn(listCard);
    // Side by side the fields would not fit: 360 less the two margins of 10 leaves 340, and the
    // choices take 170 + 150 with two gaps of 8, 336 in all, leaving 4 for the search.
    QWidget *filters = buildFilters(true);
    filters->setContentsMargins(10, 10, 10, 10);
    listColumn->addWidget(filters);
    listColumn->addWidget(makeDivider());
    listColumn->addWidget(listBody_, 1);
    row->addWidget(listCard);
    QWidget *chat = nullptr;
    if (shape_.chat) {
        chat = buildChat(false);
    } else {
        QLabel *none = mutedLabel(i18n::tr("chat.selectConversation"), 14);
        none->setObjectName(QStringLiteral("socialSelectConversation"));
        chat = ui::centred(none, Qt::AlignHCenter);
    }
    row->addWidget(socialCard(QStringLiteral("socialChatCard"), chat), 1);
    return page;
}

QWidget *SocialMessagesScreen::buildCommentsTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("socialCommentsTab"));
    auto *column = ui::paddedColumn(page, {16, 12, 16, 12}, 10);
    column->addWidget(buildHeader());
    column->addWidget(buildTabs());
    column->addWidget(buildStatsSlot());
    // The other way round from the messages tab: here the filters have the full page width, so
    // they are stacked in a narrow window and stand in one row in a wide one.
    column->addWidget(buildCommentFilters(!shape_.wide));
    column->addWidget(commentsBody_, 1);
    return page;
}

QWidget *SocialMessagesScreen::buildHeader()
{
    auto *bar = new QWidget;
    auto *row = ui::bareRow(bar, 10);
    auto *title = new QLabel(i18n::tr("nav.comms.social"));
    title->setObjectName(QStringLiteral("socialTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    row->addWidget(title);

    // The pill and its dot get their colours and text from presentLive(). WA_StyledBackground
    // makes the plain QWidget paint the background that comes with the style sheet.
    live_ = new QWidget;
    live_->setObjectName(QStringLiteral("socialLive"));
    live_->setAttribute(Qt::WA_StyledBackground);
    auto *liveRow = ui::paddedRow(live_, {8, 3, 10, 3}, 5);
    auto *dot = new QFrame;
    dot->setObjectName(QStringLiteral("socialLiveDot"));
    dot->setFixedSize(7, 7);
    liveRow->addWidget(dot);
    liveText_ = plainLabel(QString(), 11.5, QFont::DemiBold);
    liveText_->setObjectName(QStringLiteral("socialLiveText"));
    liveRow->addWidget(liveText_);
    row->addWidget(live_);
    row->addStretch(1);
    QToolButton *again = ui::iconButton(QStringLiteral("socialRefresh"), QStringLiteral("refresh"),
                                        i18n::tr("common.refresh"), ui::IconTone::muted);
    connect(again, &QToolButton::clicked, area_, &SocialInboxArea::refresh);
    row->addWidget(again);
    return bar;
}

QWidget *SocialMessagesScreen::buildTabs()
{
    auto *box = new QWidget;
    auto *row = ui::bareRow(box, 6);
    // The segments' values are the numbers setTab() takes, as text. The control is made new on
    // each rebuild, so its selection is set from shape_.
    auto *tabs = new SegmentedControl({{QStringLiteral("0"), i18n::tr("social.tab.messages"), QStringLiteral("forum")},
                                       {QStringLiteral("1"), i18n::tr("social.tab.comments"), QStringLiteral("comment")}},
                                      shape_.tab == Tab::comments ? QStringLiteral("1") : QStringLiteral("0"));
    tabs->setObjectName(QStringLiteral("socialTabs"));
    connect(tabs, &SegmentedControl::currentChanged, this, [this](const QString &value) { setTab(value.toInt()); });
    row->addWidget(tabs);
    // Made empty; presentStats() writes the count and hides the badge at zero. The minimum width
    // equals the height, so the smallest badge is a circle and longer counts widen it into a pill.
    badge_ = plainLabel(QString(), 10, QFont::Bold);
    badge_->setObjectName(QStringLiteral("socialCommentsBadge"));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setMinimumWidth(18);
    badge_->setFixedHeight(18);
    badge_->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 9px; padding: 1px 5px;")
                              .arg(theme::css(palette::red)));
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return box;
}

QWidget *SocialMessagesScreen::buildStatsSlot()
{
    auto *box = new QWidget;
    statsSlot_ = new QVBoxLayout(box);
    statsSlot_->setContentsMargins(0, 0, 0, 0);
    return box;
}

QComboBox *SocialMessagesScreen::buildAccountChoice()
{
    // Starts with the "all" entry alone; presentAccounts() adds the accounts and hides the box
    // while there are none. Both tabs have this filter, but a page holds just one of them, so one
    // pointer is enough.
    accountChoice_ = socialChoice(QStringLiteral("socialAccount"), i18n::tr("social.account"), {}, std::nullopt,
                                  [this](std::optional<QString> value) { area_->setAccount(std::move(value)); });
    // Its entries come after it is shown: it takes the width they need.
    accountChoice_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return accountChoice_;
}

QWidget *SocialMessagesScreen::buildFilters(bool stacked)
{
    ChoiceEntries entries;
    for (const QString &key : social_inbox::platforms())
        entries.append({key, social_platforms::platformLabel(key)});
    QComboBox *platform = socialChoice(QStringLiteral("socialPlatform"), i18n::tr("nav.comms.social"), entries,
                                       area_->platform(),
                                       [this](std::optional<QString> value) { area_->setPlatform(std::move(value)); });
    return filterBox(QStringLiteral("socialFilters"), stacked, search_, {{buildAccountChoice(), 170}, {platform, 150}});
}

QWidget *SocialMessagesScreen::buildCommentFilters(bool stacked)
{
    QComboBox *status = socialChoice(
        QStringLiteral("socialCommentStatus"), i18n::tr("social.comments.status"),
        {{QStringLiteral("new"), i18n::tr("social.comments.statusNew")},
         {QStringLiteral("replied"), i18n::tr("social.comments.statusReplied")},
         {QStringLiteral("read"), i18n::tr("social.comments.statusRead")},
         {QStringLiteral("hidden"), i18n::tr("social.comments.statusHidden")}},
        area_->comments()->status(), [this](std::optional<QString> value) { area_->comments()->setStatus(std::move(value)); });
    // Kept in sync_ so that presentComments() can show a sync under way, also after a rebuild in
    // the middle of one.
    sync_ = new BusyButton(QStringLiteral("socialSync"), 14);
    sync_->setLabel(i18n::tr("social.comments.sync"));
    sync_->setLeadingIcon(QStringLiteral("sync"));
    sync_->setAccessibleName(i18n::tr("social.comments.sync"));
    sync_->setProperty("variant", QStringLiteral("outlined"));
    connect(sync_, &QPushButton::clicked, this, [this] { run(syncComments(), "social sync"); });
    return filterBox(QStringLiteral("socialCommentFilters"), stacked, commentSearch_,
                     {{buildAccountChoice(), 170}, {status, 170}}, sync_);
}

QWidget *SocialMessagesScreen::buildChat(bool narrow)
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("socialChat"));
    pane->setProperty("narrow", narrow);
    auto *column = ui::bareColumn(pane);
    // The header slot stays empty here; presentChat() fills it, and fills it again when the
    // conversation's details change, without touching the composer below.
    chatHeaderSlot_ = new QVBoxLayout;
    chatHeaderSlot_->setSpacing(0);
    column->addLayout(chatHeaderSlot_);
    column->addWidget(makeDivider());
    column->addWidget(messageRows_, 1);
    column->addWidget(makeDivider());
    column->addWidget(buildComposer());
    return pane;
}

QWidget *SocialMessagesScreen::buildComposer()
{
    auto *bar = new QWidget;
    auto *row = ui::paddedRow(bar, {10, 8, 10, 8}, 0);
    row->addWidget(emoji_palette::makeButton(QStringLiteral("socialEmoji"), i18n::tr("chat.emoji"), [this](QString e) {
        emoji_palette::insertInto(composer_, e);
    }));
    row->addWidget(composer_, 1);
    row->addSpacing(8);
    send_ = sendButton(QStringLiteral("socialSend"));
    connect(send_, &QPushButton::clicked, this, [this] { run(send(), "social send"); });
    row->addWidget(send_);
    corner::keepClear(bar);
    return bar;
}

// ---- Following the area -------------------------------------------------------------------------

void SocialMessagesScreen::presentLive()
{
    if (!live_)
        return;
    const bool live = area_->isLive();
    const QColor color = live ? palette::green : T::muted;
    live_->setProperty("live", live);
    // One colour does for all: at 12 percent for the pill, in full for the dot and the text, green
    // when live and muted otherwise.
    live_->setStyleSheet(QStringLiteral("#socialLive { background: %1; border-radius: 10px; }"
                                        " #socialLiveDot { background: %2; border-radius: 3px; }")
                             .arg(theme::css(theme::withOpacity(color, 0.12)), theme::css(color)));
    liveText_->setText(i18n::tr(live ? "rt.live" : "rt.offline"));
    liveText_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
}

void SocialMessagesScreen::presentStats()
{
    // The count comes from the comments area whichever tab is open, so new comments are seen from
    // the messages tab as well. At 0 the badge is hidden, from 1 up it shows.
    if (badge_) {
        const qint64 fresh = area_->comments()->stats().newComments;
        badge_->setText(QString::number(fresh));
        badge_->setVisible(fresh >= 1);
    }
    if (!statsSlot_)
        return;
    // The cards are replaced, not updated. The old row is hidden first because deleteLater()
    // leaves it in the slot until the event loop runs, and both would show.
    if (statsRow_) {
        statsRow_->hide();
        statsRow_->deleteLater();
        statsRow_ = nullptr;
    }
    if (shape_.tab == Tab::comments) {
        const SocialCommentStats &stats = area_->comments()->stats();
        if (!stats.empty) {
            statsRow_ = new StatCardsRow(commentCards(stats));
            statsRow_->setObjectName(QStringLiteral("socialCommentStats"));
        }
    } else if (!area_->stats().empty) {
        statsRow_ = new StatCardsRow(messageCards(area_->stats()));
        statsRow_->setObjectName(QStringLiteral("socialStats"));
    }
    if (statsRow_) {
        statsSlot_->addWidget(statsRow_);
        statsRow_->show();
    }
    // With no cards the whole box is hidden, as an empty but visible one would still take the
    // column's spacing and leave a wider gap under the tabs.
    statsSlot_->parentWidget()->setVisible(statsRow_ != nullptr);
}

void SocialMessagesScreen::presentAccounts()
{
    if (!accountChoice_)
        return;
    ChoiceEntries entries;
    for (const SocialAccount &account : area_->accounts())
        entries.append({QString::number(account.id), account.name});
    // The selection comes from the area, not from the box, so a refill keeps the filter. With no
    // accounts there is nothing to choose from and the box goes away.
    fillChoice(accountChoice_, entries, area_->accountId());
    accountChoice_->setVisible(!entries.isEmpty());
}

void SocialMessagesScreen::presentList()
{
    const ListLoader &list = area_->list();
    // No null test is needed: the list is a lasting part, filled even while the chat or the
    // comments tab is in front, so it is up to date when it returns.
    listBody_->present(list.isLoadingShown(), list.error());
    const std::optional<SocialConversation> &open = area_->conversation()->conversation();
    QList<SocialConversationRow> rows;
    for (const SocialConversation &conversation : area_->filtered())
        rows.append({conversation, open && open->conversationId == conversation.conversationId});
    conversationRows_->present(rows);
}

void SocialMessagesScreen::presentChat()
{
    const SocialConversationArea *chat = area_->conversation();
    // Runs on each change of the conversation area, so the header is built again only when this
    // page has none or when the conversation differs from the copy in headerShown_. The order of
    // the tests matters: headerShown_ is read only once it is known to hold a value.
    if (chatHeaderSlot_ && chat->conversation() && (!chatHeader_ || !headerShown_ || *headerShown_ != *chat->conversation())) {
        if (chatHeader_) {
            chatHeader_->hide();
            chatHeader_->deleteLater();
        }
        chatHeader_ = buildChatHeader(*chat->conversation(), !shape_.wide);
        chatHeaderSlot_->addWidget(chatHeader_);
        chatHeader_->show();
        headerShown_ = chat->conversation();
    }
    messageRows_->present(social_inbox::messageRows(chat->messages()));
    if (send_)
        send_->setBusy(chat->isSending());
}

void SocialMessagesScreen::presentComments()
{
    const SocialCommentsArea *comments = area_->comments();
    commentsBody_->present(comments->list().isLoadingShown(), comments->list().error());
    commentRows_->present(comments->comments());
    // Which comment is being answered is not part of the comments given to present(), so the send
    // buttons are updated in place. A card without a composer has no such button and is passed
    // over.
    const std::optional<qint64> replying = comments->replyingId();
    for (const SocialComment &comment : comments->comments()) {
        if (QWidget *card = commentRows_->rowWidget(QString::number(comment.id))) {
            if (auto *send = card->findChild<BusyButton *>(QStringLiteral("socialReplySend")))
                send->setBusy(replying == comment.id);
        }
    }
    if (sync_)
        sync_->setBusy(comments->isSyncing());
}

QWidget *SocialMessagesScreen::buildChatHeader(const SocialConversation &conversation, bool narrow)
{
    auto *header = new QWidget;
    auto *column = ui::bareColumn(header);

    const QString name = conversation.displayName();
    auto *bar = new QWidget;
    auto *row = ui::paddedRow(bar, {12, 10, 8, 6}, 10);
    // The narrow chat stands alone, so it gets a way back in place of the avatar. Closing the
    // conversation changes the shape, and follow() brings the list.
    if (narrow) {
        QToolButton *back = ui::iconButton(QStringLiteral("socialChatBack"), QStringLiteral("arrow_back"),
                                           i18n::tr("common.back"), ui::IconTone::muted);
        connect(back, &QToolButton::clicked, area_, &SocialInboxArea::closeConversation);
        row->addWidget(back);
    } else {
        row->addWidget(social_inbox::avatar(conversation.avatarAddress, true, name, 36));
    }
    auto *texts = ui::columnIn(row, 1, 1);
    auto *title = new ElidedLabel(name);
    title->setObjectName(QStringLiteral("socialChatTitle"));
    title->setFont(theme::font(14.5, QFont::Bold));
    texts->addWidget(title);
    QLabel *subtitle =
        mutedLabel(social_platforms::platformLabel(conversation.platform) + QStringLiteral(" · ") + conversation.accountName, 11.5);
    subtitle->setObjectName(QStringLiteral("socialChatSubtitle"));
    texts->addWidget(subtitle);
    QToolButton *again = ui::iconButton(QStringLiteral("socialChatRefresh"), QStringLiteral("refresh"),
                                        i18n::tr("common.retry"), ui::IconTone::muted);
    connect(again, &QToolButton::clicked, this, [this] { run(reloadOpenConversation(), "social conversation"); });
    row->addWidget(again);
    column->addWidget(bar);
    column->addWidget(buildContactStrip(conversation));
    return header;
}

QWidget *SocialMessagesScreen::buildContactStrip(const SocialConversation &conversation)
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("socialContactStrip"));
    FlowLayout *flow = ui::paddedFlow(strip, {12, 0, 12, 8}, 10, 6);
    if (!conversation.isLinked()) {
        // The state, so it does not repeat the button's words beside it.
        QLabel *hint = mutedLabel(i18n::tr("social.noContactLinked"), 12);
        hint->setObjectName(QStringLiteral("socialLinkHint"));
        flow->addWidget(hint);
        QPushButton *link = socialTextButton(QStringLiteral("socialLinkContact"), i18n::tr("act.linkContact"),
                                             QStringLiteral("person_add"), "outlined");
        connect(link, &QPushButton::clicked, this, [this] { run(linkContact(), "social link"); });
        flow->addWidget(link);
        return strip;
    }
    QString name = conversation.contactName();
    // A linked contact can lack a name; its id is shown then, as "#42" for contact 42.
    if (name.isEmpty())
        name = QStringLiteral("#") + QString::number(conversation.contactId);
    auto *pill = new Pill(i18n::tr("social.linkedContact") + QStringLiteral(": ") + name, palette::green, true);
    pill->setObjectName(QStringLiteral("socialLinkedPill"));
    pill->setAccessibleName(pill->label());
    flow->addWidget(pill);
    for (const QString &value : {conversation.contactEmail, conversation.contactMobile}) {
        if (value.isEmpty())
            continue;
        QLabel *line = mutedLabel(value, 11.5);
        line->setObjectName(QStringLiteral("socialContactDetail"));
        flow->addWidget(line);
    }
    QPushButton *change = socialTextButton(QStringLiteral("socialChangeContact"), i18n::tr("social.changeContact"),
                                           QString(), "text");
    // The same action as for a first link: the new contact is set without unlinking the old one
    // first.
    connect(change, &QPushButton::clicked, this, [this] { run(linkContact(), "social link"); });
    flow->addWidget(change);
    QPushButton *unlink = socialTextButton(QStringLiteral("socialUnlinkContact"), i18n::tr("social.unlinkContact"),
                                           QString(), "text");
    unlink->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
    connect(unlink, &QPushButton::clicked, this, [this] { run(unlinkContact(), "social unlink"); });
    flow->addWidget(unlink);
    return strip;
}
