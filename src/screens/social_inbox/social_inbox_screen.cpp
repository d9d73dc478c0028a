#include "screens/comms/social_inbox_screen.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/comms/chat_bubbles.h"
#include "screens/comms/chat_lists.h"
#include "screens/comms/comms_screens.h"
#include "screens/comms/contact_search_sheet.h"
#include "screens/comms/emoji_palette.h"
#include "screens/comms/social_inbox_views.h"
#include "services/realtime.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/flow_layout.h"
#include "ui/glyph.h"
#include "ui/growing_text_edit.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/segmented_control.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/pill.h"
#include "widgets/stat_cards.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace models;
using comms_screens::dataRows;

namespace {

constexpr int kListCard = 360;
constexpr int kBubbleText = 396;   // 420 less the bubble's margins
const QString kFacebook = QStringLiteral("Facebook");

// One of the screen's icon buttons: its tooltip is its name.
QPushButton *socialTextButton(const QString &objectName, const QString &text, const QString &icon,
                              const char *variant)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("variant", QString::fromLatin1(variant));
    if (!icon.isEmpty())
        button->setIcon(icons::icon(icon, &T::accent));
    return button;
}

QWidget *socialCard(const QString &objectName, QWidget *content)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setProperty("kind", QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(content);
    return card;
}

QWidget *centred(QWidget *inner)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(inner, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// The error text of a failed load over the retry button.
QWidget *socialFailure(const QString &prefix, const QString &error, std::function<void()> retry)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    QLabel *text = wrappedLabel(error, 13);
    text->setObjectName(prefix + QStringLiteral("Error"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto *again = new QPushButton(i18n::tr("common.retry"));
    again->setObjectName(prefix + QStringLiteral("Retry"));
    again->setAccessibleName(i18n::tr("common.retry"));
    QObject::connect(again, &QPushButton::clicked, box, [retry] { retry(); });
    column->addWidget(again, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget *socialSpinner(const QString &objectName)
{
    auto *spinner = new ProgressSpinner(32);
    spinner->setObjectName(objectName);
    return centred(spinner);
}

QList<StatCard> messageCards(const Json &stats)
{
    const auto value = [&stats](const char *key) { return QString::number(asInt(member(stats, key))); };
    return {{i18n::tr("calls.total"), value("total_messages"), QStringLiteral("forum"), T::accent},
            {i18n::tr("email.unread"), value("unread"), QStringLiteral("mark_chat_unread"), palette::amber},
            {i18n::tr("contacts.inbound"), value("inbound"), QStringLiteral("arrow_downward"), palette::green},
            {i18n::tr("contacts.outbound"), value("outbound"), QStringLiteral("arrow_upward"), palette::violet}};
}

QList<StatCard> commentCards(const Json &stats)
{
    const auto value = [&stats](const char *key) { return QString::number(asInt(member(stats, key))); };
    return {{i18n::tr("social.comments.statTotal"), value("total_comments"), QStringLiteral("comment"), T::accent},
            {i18n::tr("social.comments.statAwaiting"), value("new_comments"), QStringLiteral("error_outline"),
             palette::amber},
            {i18n::tr("social.comments.statReplied"), value("replied_comments"), QStringLiteral("reply"),
             palette::green},
            {i18n::tr("social.comments.statPosts"), value("posts_with_comments"), QStringLiteral("article"),
             palette::violet}};
}

// A drop-down of values: the first entry "all" has none.
QComboBox *socialChoice(const QString &objectName, const QString &label,
                        const QList<std::pair<QString, QString>> &entries, const std::optional<QString> &current,
                        std::function<void(std::optional<QString>)> chosen)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->setAccessibleName(label);
    box->setToolTip(ui::plainToolTip(label));
    box->addItem(i18n::tr("common.all"));
    for (const auto &[value, text] : entries) {
        box->addItem(text, value);
        if (current == value)
            box->setCurrentIndex(box->count() - 1);
    }
    QObject::connect(box, &QComboBox::activated, box, [box, chosen](int index) {
        const QVariant value = box->itemData(index);
        chosen(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });
    return box;
}

QWidget *socialDaySeparator(const QDate &day)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("socialDay"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 6, 0, 6);
    const auto line = [] {
        auto *rule = new QFrame;
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: %1;").arg(theme::css(T::cardHover)));
        return rule;
    };
    row->addWidget(line(), 1);
    QLabel *label = mutedLabel(i18n::fmtShortDate(QDateTime(day, QTime(12, 0))), 11);
    label->setObjectName(QStringLiteral("socialDayLabel"));
    row->addWidget(label);
    row->addWidget(line(), 1);
    return box;
}

// What a message's bubble holds: its media line, its text (or "—"), its time and mark.
QWidget *socialBubble(const Json &message)
{
    const bool outbound = social_inbox::isOutbound(message);
    const QColor secondary = outbound ? theme::withOpacity(Qt::white, 0.7) : T::muted;
    auto *bubble = new QFrame;
    bubble->setObjectName(QStringLiteral("socialBubble"));
    bubble->setProperty("outbound", outbound);
    bubble->setMaximumWidth(420);
    bubble->setStyleSheet(QStringLiteral("QFrame#socialBubble { background: %1; border-radius: 12px; }")
                              .arg(theme::css(outbound ? T::accentDark : T::cardHover)));
    auto *column = new QVBoxLayout(bubble);
    column->setContentsMargins(12, 8, 12, 6);
    column->setSpacing(4);
    const QString kind = social_inbox::messageKind(message);
    const QString media = textAt(message, "media_url");
    const QString text = social_inbox::messageText(message);
    const auto attachmentLine = [&secondary](const QString &icon) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("socialAttachment"));
        line->setProperty("icon", icon);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new Glyph(icon, 16, secondary));
        QLabel *label = plainLabel(i18n::tr("social.attachment"), 12.5);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(secondary)));
        row->addWidget(label);
        row->addStretch(1);
        return line;
    };
    if (!media.isEmpty() && (kind == u"image" || kind == u"photo")) {
        const std::optional<QUrl> url = social_inbox::pictureUrl(media, true);
        if (url) {
            NetworkImageOptions options;
            options.radius = 8;
            options.description = i18n::tr("social.attachment");
            auto *picture = new NetworkImage(*url, QSize(220, 160), options);
            picture->setObjectName(QStringLiteral("socialPicture"));
            picture->setFixedSize(220, 160);
            picture->setFallback(attachmentLine(QStringLiteral("broken_image")));
            column->addWidget(picture);
        } else {
            column->addWidget(attachmentLine(QStringLiteral("broken_image")));
        }
    } else if (!media.isEmpty()) {
        column->addWidget(attachmentLine(kind == u"video" ? QStringLiteral("videocam") : QStringLiteral("attach_file")));
    }
    if (!text.isEmpty()) {
        QLabel *body = wrappedLabel(text, 13.5);
        body->setObjectName(QStringLiteral("socialBubbleText"));
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(outbound ? QColor(Qt::white) : T::text)));
        // A wrapping label asks for little width; the bubble fits its longest line up to its limit.
        int longest = 0;
        for (const QString &line : text.split(u'\n'))
            longest = qMax(longest, body->fontMetrics().horizontalAdvance(line));
        body->setMinimumWidth(qMin(longest + 4, kBubbleText));
        column->addWidget(body);
    } else if (media.isEmpty()) {
        QLabel *none = plainLabel(QStringLiteral("—"), 13.5);
        none->setObjectName(QStringLiteral("socialBubbleText"));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(secondary)));
        column->addWidget(none);
    }
    auto *foot = new QHBoxLayout;
    foot->setSpacing(4);
    foot->addStretch(1);
    if (const std::optional<QDateTime> at = asDate(member(message, "created_at"))) {
        QLabel *time = plainLabel(i18n::fmtShortDateTime(*at), 10);
        time->setObjectName(QStringLiteral("socialBubbleTime"));
        time->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(secondary)));
        foot->addWidget(time);
    }
    if (outbound) {
        const QString status = textAt(message, "status");
        if (const std::optional<social_inbox::StatusMark> mark = social_inbox::statusMark(status)) {
            auto *glyph = new Glyph(mark->icon, 12, mark->color);
            glyph->setObjectName(QStringLiteral("socialStatusMark"));
            glyph->setProperty("status", status);
            glyph->setAccessibleName(status);
            foot->addWidget(glyph);
        }
    }
    column->addLayout(foot);
    return bubble;
}

// The scrolling list of the comments tab and of the messages, a column of rows.
QScrollArea *socialScroll(const QString &objectName, QWidget *body)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// A list's rows, or the text of the server's refusal (other failures are thrown).
struct SocialRows {
    std::optional<QList<Json>> rows;
    std::optional<QString> error;
};

QCoro::Task<SocialRows> socialRows(QString path, Query query)
{
    SocialRows out;
    try {
        const Json reply = co_await ApiClient::instance().get(path, query);
        out.rows = dataRows(reply);
    } catch (const ApiException &e) {
        out.error = e.error;
    }
    co_return out;
}

// Takes a list's reply: its rows, or its failure while a load the user sees
// wanted them (a silent one keeps the list shown); the load is over either way.
void takeRows(const SocialRows &loaded, QList<Json> &rows, std::optional<QString> &error, bool &loading)
{
    if (loaded.rows) {
        rows = *loaded.rows;
        error.reset();
    } else if (loading) {
        error = loaded.error;
    }
    loading = false;
}

// The "data" object of a GET (empty when it is none), or none on any failure.
QCoro::Task<std::optional<Json>> socialObject(QString path)
{
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    const Json &data = member(reply, "data");
    co_return data.is_object() ? data : Json::object();
}

// The conversation list: the rows given, or "no conversations".
class SocialConversationList final : public ChatRowList
{
public:
    explicit SocialConversationList(const QList<QWidget *> &rows)
        : ChatRowList(QStringLiteral("socialConversations"))
    {
        setRows(rows);
    }
};

// Puts an emoji at a reply box's caret; a box never given a caret takes it at the end.
void insertEmoji(GrowingTextEdit *box, const QString &emoji)
{
    QTextCursor cursor = box->textCursor();
    const bool placed = box->property("caretPlaced").toBool();
    const int start = placed ? cursor.selectionStart() : -1;
    const int length = placed ? cursor.selectionEnd() - cursor.selectionStart() : 0;
    const emoji_palette::Insertion done = emoji_palette::insert(box->toPlainText(), start, length, emoji);
    box->setPlainText(done.text);
    cursor = box->textCursor();
    cursor.setPosition(done.caret);
    box->setTextCursor(cursor);
    box->setProperty("caretPlaced", true);
}

} // namespace

SocialMessagesScreen::SocialMessagesScreen(QWidget *parent, SocialInboxTimings timings)
    : QWidget(parent), timings_(timings),
      sse_(new SseConnection(QStringLiteral("/social-accounts/messages/stream"), this)), composer_(new QLineEdit(this)),
      search_(new QLineEdit(this)), commentSearch_(new QLineEdit(this)), column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("socialMessagesScreen"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    composer_->setObjectName(QStringLiteral("socialComposer"));
    composer_->setPlaceholderText(i18n::tr("chat.typeMessage"));
    composer_->setAccessibleName(i18n::tr("chat.typeMessage"));
    connect(composer_, &QLineEdit::returnPressed, this, [this] { run(send(), "social send"); });
    search_->setObjectName(QStringLiteral("socialSearch"));
    search_->setPlaceholderText(i18n::tr("chat.searchHint"));
    search_->setAccessibleName(i18n::tr("chat.searchHint"));
    ui::addLeadingIcon(search_, QStringLiteral("search"), i18n::tr("chat.searchHint"));
    connect(search_, &QLineEdit::textChanged, this, &SocialMessagesScreen::rebuild);
    commentSearch_->setObjectName(QStringLiteral("socialCommentSearch"));
    commentSearch_->setPlaceholderText(i18n::tr("social.comments.searchHint"));
    commentSearch_->setAccessibleName(i18n::tr("social.comments.searchHint"));
    ui::addLeadingIcon(commentSearch_, QStringLiteral("search"), i18n::tr("social.comments.searchHint"));
    connect(commentSearch_, &QLineEdit::returnPressed, this, [this] { run(loadComments(), "social comments"); });
    for (QWidget *input : {static_cast<QWidget *>(composer_), static_cast<QWidget *>(search_),
                           static_cast<QWidget *>(commentSearch_)})
        input->hide();

    liveDebounce_.setSingleShot(true);
    liveDebounce_.setInterval(timings_.live);
    connect(&liveDebounce_, &QTimer::timeout, this, &SocialMessagesScreen::liveReload);
    pollTimer_.setInterval(timings_.poll);
    connect(&pollTimer_, &QTimer::timeout, this, &SocialMessagesScreen::pollTick);

    rebuild();
    run(loadAll(), "social inbox");
    connect(sse_, &SseConnection::eventReceived, this, &SocialMessagesScreen::onLiveEvent);
    connect(sse_, &SseConnection::connectionState, this, [this](bool connected) {
        live_ = connected;
        rebuild();
    });
    sse_->connectToServer();
    pollTimer_.start();
}

SocialMessagesScreen::~SocialMessagesScreen()
{
    pollTimer_.stop();
    sse_->dispose();
    liveDebounce_.stop();
}

void SocialMessagesScreen::run(QCoro::Task<> task, const char *what) { utils::detached(std::move(task), what); }

QList<Json> SocialMessagesScreen::filtered() const
{
    const QString text = search_->text().trimmed().toLower();
    QList<Json> out;
    for (const Json &conversation : conversations_) {
        if (social_inbox::passes(conversation, platform_, text))
            out.append(conversation);
    }
    return out;
}

// ---- Loading ----------------------------------------------------------------------------

QCoro::Task<> SocialMessagesScreen::loadAll()
{
    QCoro::Task<> conversations = loadConversations();
    QCoro::Task<> stats = loadStats();
    QCoro::Task<> accounts = loadAccounts();
    QCoro::Task<> commentStats = loadCommentStats();
    co_await conversations;
    co_await stats;
    co_await accounts;
    co_await commentStats;
}

QCoro::Task<> SocialMessagesScreen::loadConversations(bool silent)
{
    if (!silent) {
        loading_ = true;
        rebuild();
    }
    return conversationLoads_.run(
        [this](utils::LatestLoad::Ticket ticket) { return fetchConversations(std::move(ticket)); });
}

// A failure shows only while a load the user sees is wanted; a silent one keeps the list shown.
QCoro::Task<> SocialMessagesScreen::fetchConversations(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Query query;
    if (accountId_)
        query.append({QStringLiteral("account_id"), *accountId_});
    const SocialRows loaded = co_await socialRows(QStringLiteral("/social-accounts/messages/conversations"), query);
    // Only the newest request's reply belongs to the filters shown.
    if (!self || !ticket.current())
        co_return;
    takeRows(loaded, conversations_, error_, loading_);
    rebuild();
}

QCoro::Task<> SocialMessagesScreen::loadStats()
{
    QPointer self(this);
    const std::optional<Json> stats = co_await socialObject(QStringLiteral("/social-accounts/messages/stats"));
    // After a failure the counters shown stay.
    if (!self || !stats)
        co_return;
    stats_ = *stats;
    rebuild();
}

QCoro::Task<> SocialMessagesScreen::loadAccounts()
{
    QPointer self(this);
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/social-accounts"));
    } catch (const std::exception &) {
        co_return;   // the accounts known stay
    }
    if (!self)
        co_return;
    accounts_ = dataRows(reply);
    rebuild();
}

QCoro::Task<> SocialMessagesScreen::loadComments(bool silent)
{
    if (!silent) {
        commentsLoading_ = true;
        rebuild();
    }
    return commentLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchComments(std::move(ticket)); });
}

QCoro::Task<> SocialMessagesScreen::fetchComments(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Query query;
    query.append({QStringLiteral("limit"), QStringLiteral("50")});
    if (accountId_)
        query.append({QStringLiteral("account_id"), *accountId_});
    if (commentStatus_)
        query.append({QStringLiteral("status"), *commentStatus_});
    const QString search = commentSearch_->text().trimmed();
    if (!search.isEmpty())
        query.append({QStringLiteral("search"), search});
    const SocialRows loaded = co_await socialRows(QStringLiteral("/social-accounts/comments"), query);
    if (!self || !ticket.current())
        co_return;
    takeRows(loaded, comments_, commentsError_, commentsLoading_);
    rebuild();
}

QCoro::Task<> SocialMessagesScreen::loadCommentStats()
{
    QPointer self(this);
    const std::optional<Json> stats = co_await socialObject(QStringLiteral("/social-accounts/comments/stats"));
    if (!self || !stats)
        co_return;
    commentStats_ = *stats;
    rebuild();
}

QCoro::Task<> SocialMessagesScreen::reloadOpenConversation(bool silent)
{
    return messageLoads_.run(
        [this, silent](utils::LatestLoad::Ticket ticket) { return fetchMessages(std::move(ticket), silent); });
}

QCoro::Task<> SocialMessagesScreen::fetchMessages(utils::LatestLoad::Ticket ticket, bool silent)
{
    if (!selected_)
        co_return;
    QPointer self(this);
    const QString path = QStringLiteral("/social-accounts/messages/conversation/")
                         + QString::fromLatin1(QUrl::toPercentEncoding(textAt(*selected_, "conversation_id")));
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path);
    } catch (const ApiException &e) {
        if (self && !silent)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    // A reply for a conversation no longer open is dropped.
    if (!self || !ticket.current())
        co_return;
    messages_ = dataRows(reply);
    rebuild();
}

void SocialMessagesScreen::onLiveEvent(const SseEvent &event)
{
    if (event.event == u"new_message")
        liveDebounce_.start();
}

void SocialMessagesScreen::liveReload()
{
    run(loadStats(), "social stats");
    run(loadConversations(true), "social conversations");
    if (selected_)
        run(reloadOpenConversation(true), "social conversation");
    run(loadCommentStats(), "social comment stats");
    if (tab_ == 1)
        run(loadComments(true), "social comments");
}

void SocialMessagesScreen::pollTick()
{
    if (sse_->isConnected())
        return;
    run(loadStats(), "social stats");
    run(loadConversations(true), "social conversations");
    if (selected_)
        run(reloadOpenConversation(true), "social conversation");
}

void SocialMessagesScreen::refresh()
{
    if (tab_ == 1) {
        run(loadComments(), "social comments");
        run(loadCommentStats(), "social comment stats");
        return;
    }
    run(loadConversations(), "social conversations");
    run(loadStats(), "social stats");
}

// ---- Actions ------------------------------------------------------------------------------

void SocialMessagesScreen::setTab(int tab)
{
    tab_ = tab;
    if (tab_ == 1 && comments_.isEmpty() && !commentsError_)
        run(loadComments(), "social comments");
    rebuild();
}

void SocialMessagesScreen::setAccount(std::optional<QString> accountId)
{
    accountId_ = std::move(accountId);
    if (tab_ == 1) {
        run(loadComments(), "social comments");
        run(loadCommentStats(), "social comment stats");
    } else {
        run(loadConversations(), "social conversations");
    }
    rebuild();
}

void SocialMessagesScreen::setPlatform(std::optional<QString> platform)
{
    platform_ = std::move(platform);
    rebuild();
}

void SocialMessagesScreen::setCommentStatus(std::optional<QString> status)
{
    commentStatus_ = std::move(status);
    run(loadComments(), "social comments");
}

void SocialMessagesScreen::openConversation(const Json &conversation) { run(open(conversation), "social open"); }

QCoro::Task<> SocialMessagesScreen::open(Json conversation)
{
    QPointer self(this);
    selected_ = conversation;
    const quint64 serial = ++selectedSerial_;
    messages_.clear();
    rebuild();
    co_await reloadOpenConversation();
    if (!self)
        co_return;
    // The badge goes once the messages are read.
    if (selected_ && serial == selectedSerial_)
        (*selected_)["unread_count"] = 0;
    const QString id = textAt(conversation, "conversation_id");
    for (Json &row : conversations_) {
        if (textAt(row, "conversation_id") == id)
            row["unread_count"] = 0;
    }
    rebuild();
    co_await loadStats();
}

QCoro::Task<> SocialMessagesScreen::send()
{
    const QString text = composer_->text().trimmed();
    if (!selected_ || text.isEmpty() || sending_)
        co_return;
    QPointer self(this);
    sending_ = true;
    const Json conversation = *selected_;
    const quint64 serial = selectedSerial_;
    Json pending = Json::object();
    pending["id"] = "temp";
    pending["direction"] = "outbound";
    pending["content"] = text;
    pending["status"] = "pending";
    pending["created_at"] = QDateTime::currentDateTime().toString(Qt::ISODate);
    messages_.append(pending);
    composer_->clear();
    rebuild();

    Json body = Json::object();
    body["social_account_id"] = asInt(member(conversation, "social_account_id"));
    body["conversation_id"] = textAt(conversation, "conversation_id");
    body["recipient_id"] = textAt(conversation, "sender_id");
    body["platform"] = textAt(conversation, "platform");
    body["content"] = text;
    body["message_type"] = "text";
    std::optional<QString> failure;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/social-accounts/messages/send"), body);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return;
    if (failure) {
        for (qsizetype i = messages_.size() - 1; i >= 0; --i) {
            Json &message = messages_[i];
            if (textAt(message, "id") == u"temp" && textAt(message, "status") == u"pending") {
                message["status"] = "failed";
                break;
            }
        }
        SnackBar::enqueue(this, *failure);
        // The text is not lost: it comes back unless something new was typed meanwhile.
        if (serial == selectedSerial_ && composer_->text().isEmpty())
            composer_->setText(text);
    } else {
        co_await reloadOpenConversation(true);
        if (!self)
            co_return;
    }
    sending_ = false;
    rebuild();
}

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
    connect(box, &QPlainTextEdit::cursorPositionChanged, box, [box] {
        if (box->hasFocus())
            box->setProperty("caretPlaced", true);
    });
    connect(box, &GrowingTextEdit::submitted, this, [this, commentId] {
        for (const Json &comment : std::as_const(comments_)) {
            if (comms_screens::idOf(comment) == commentId) {
                run(replyToComment(comment), "social reply");
                return;
            }
        }
    });
    replyBoxes_.insert(commentId, box);
    return box;
}

QCoro::Task<> SocialMessagesScreen::replyToComment(Json comment)
{
    const qint64 id = comms_screens::idOf(comment);
    GrowingTextEdit *box = replyBox(id);
    const QString text = box->toPlainText().trimmed();
    if (text.isEmpty() || replyingId_)
        co_return;
    QPointer self(this);
    replyingId_ = id;
    rebuild();
    Json body = Json::object();
    body["message"] = text;
    std::optional<QString> failure;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/social-accounts/comments/%1/reply").arg(id), body);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return;
    if (failure) {
        app_dialog::AlertOptions options;
        options.title = kFacebook;
        options.type = ConfirmType::danger;
        co_await app_dialog::showAppAlert(this, *failure, options);
    } else {
        box->clear();
        co_await loadComments(true);
        if (!self)
            co_return;
        run(loadCommentStats(), "social comment stats");
    }
    if (!self)
        co_return;
    replyingId_.reset();
    rebuild();
}

QCoro::Task<> SocialMessagesScreen::setCommentRead(Json comment)
{
    const qint64 id = comms_screens::idOf(comment);
    QPointer self(this);
    Json body = Json::object();
    body["status"] = "read";
    try {
        co_await ApiClient::instance().post(QStringLiteral("/social-accounts/comments/%1/status").arg(id), body);
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (!self)
        co_return;
    for (Json &row : comments_) {
        if (comms_screens::idOf(row) == id)
            row["status"] = "read";
    }
    rebuild();
    co_await loadCommentStats();
}

QCoro::Task<> SocialMessagesScreen::syncComments()
{
    QPointer self(this);
    const std::optional<Json> target = social_inbox::syncTarget(accounts_, accountId_);
    app_dialog::AlertOptions options;
    options.title = kFacebook;
    if (!target) {
        co_await app_dialog::showAppAlert(this, i18n::tr("social.comments.pickAccount"), options);
        co_return;
    }
    syncing_ = true;
    rebuild();
    Json body = Json::object();
    body["posts_limit"] = 25;
    body["comments_limit"] = 50;
    const QString path = QStringLiteral("/social-accounts/%1/facebook/sync-comments").arg(comms_screens::idOf(*target));
    std::optional<QString> failure;
    Json result = Json::object();
    try {
        const Json reply = co_await ApiClient::instance().post(path, body);
        const Json &data = member(reply, "data");
        if (data.is_object())
            result = data;
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return;
    if (failure) {
        options.type = ConfirmType::danger;
        co_await app_dialog::showAppAlert(this, *failure, options);
    } else {
        co_await loadComments(true);
        run(loadCommentStats(), "social comment stats");
        if (!self)
            co_return;
        const auto count = [&result](const char *key) { return QVariant(asInt(member(result, key))); };
        const QString text = i18n::trv(QStringLiteral("social.comments.syncResult"),
                                       {{QStringLiteral("posts"), count("posts_scanned")},
                                        {QStringLiteral("created"), count("comments_created")},
                                        {QStringLiteral("updated"), count("comments_updated")},
                                        {QStringLiteral("replied"), count("replies_matched")}});
        options.type = ConfirmType::success;
        co_await app_dialog::showAppAlert(this, text, options);
    }
    if (!self)
        co_return;
    syncing_ = false;
    rebuild();
}

QCoro::Task<> SocialMessagesScreen::linkContact()
{
    if (!selected_)
        co_return;
    QPointer self(this);
    const QString conversationId = textAt(*selected_, "conversation_id");
    const std::optional<Json> contact =
        co_await ContactSearchSheet::pick(this, textAt(*selected_, "sender_name"), timings_.contactSearch);
    if (!contact || !self)
        co_return;
    Json body = Json::object();
    body["conversation_id"] = conversationId;
    body["contact_id"] = comms_screens::idOf(*contact);
    try {
        co_await ApiClient::instance().post(QStringLiteral("/social-accounts/messages/link-contact"), body);
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (!self)
        co_return;
    const auto link = [&contact](Json &conversation) {
        conversation["contact_id"] = member(*contact, "id");
        conversation["contact_first_name"] = member(*contact, "first_name");
        conversation["contact_last_name"] = member(*contact, "last_name");
        conversation["contact_email"] = member(*contact, "email");
        conversation["contact_mobile"] = member(*contact, "mobile");
    };
    if (selected_ && textAt(*selected_, "conversation_id") == conversationId)
        link(*selected_);
    for (Json &row : conversations_) {
        if (textAt(row, "conversation_id") == conversationId)
            link(row);
    }
    rebuild();
    run(loadConversations(true), "social conversations");
}

QCoro::Task<> SocialMessagesScreen::unlinkContact()
{
    if (!selected_)
        co_return;
    QPointer self(this);
    const QString conversationId = textAt(*selected_, "conversation_id");
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr("social.unlinkContact");
    options.cancelText = i18n::tr("common.cancel");
    const bool yes =
        co_await app_dialog::showAppConfirm(this, i18n::tr("social.unlinkConfirm"), i18n::tr("common.confirm"), options);
    if (!yes || !self)
        co_return;
    Json body = Json::object();
    body["conversation_id"] = conversationId;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/social-accounts/messages/unlink-contact"), body);
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (!self)
        co_return;
    const auto unlink = [](Json &conversation) {
        conversation["contact_id"] = nullptr;
        conversation["contact_first_name"] = nullptr;
        conversation["contact_last_name"] = nullptr;
    };
    if (selected_ && textAt(*selected_, "conversation_id") == conversationId)
        unlink(*selected_);
    for (Json &row : conversations_) {
        if (textAt(row, "conversation_id") == conversationId)
            unlink(row);
    }
    rebuild();
    run(loadConversations(true), "social conversations");
}

QCoro::Task<> SocialMessagesScreen::linkCommentContact(Json comment)
{
    QPointer self(this);
    const std::optional<Json> contact =
        co_await ContactSearchSheet::pick(this, textAt(comment, "author_name"), timings_.contactSearch);
    if (!contact || !self)
        co_return;
    Json body = Json::object();
    body["contact_id"] = comms_screens::idOf(*contact);
    const QString path = QStringLiteral("/social-accounts/comments/%1/link-contact").arg(comms_screens::idOf(comment));
    try {
        co_await ApiClient::instance().post(path, body);
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (self)
        co_await loadComments(true);
}

QCoro::Task<> SocialMessagesScreen::pullComments()
{
    QPointer self(this);
    co_await loadComments(true);
    if (self)
        co_await loadCommentStats();
}

// ---- Building -------------------------------------------------------------------------------

void SocialMessagesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (wide_ != isWide())
        rebuild();
}

void SocialMessagesScreen::rebuild()
{
    wide_ = isWide();
    // The inputs outlive the page they sit in; the focus and caret stay with them.
    QWidget *focused = QApplication::focusWidget();
    QList<QWidget *> inputs = {composer_, search_, commentSearch_};
    for (GrowingTextEdit *box : std::as_const(replyBoxes_))
        inputs.append(box);
    for (QWidget *input : inputs) {
        input->hide();
        input->setParent(this);
    }
    QPointer<QWidget> old = content_;
    content_ = tab_ == 1 ? buildCommentsTab() : buildMessagesTab();
    column_->addWidget(content_);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // Shown at once, not a moment later, so the page never stands half built.
    if (isVisible()) {
        content_->show();
        for (QWidget *input : inputs) {
            if (input->parentWidget() != this)
                input->show();
        }
    }
    if (focused && inputs.contains(focused) && focused->isVisible())
        focused->setFocus();
}

QWidget *SocialMessagesScreen::buildMessagesTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("socialMessagesTab"));
    auto *column = new QVBoxLayout(page);
    const bool wide = isWide();
    if (!wide && selected_) {
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(buildChat(true), 1);
        return page;
    }
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    column->addWidget(buildTabs());
    if (QWidget *stats = buildStats())
        column->addWidget(stats);
    if (!wide) {
        column->addWidget(buildFilters(false));
        column->addWidget(socialCard(QStringLiteral("socialListCard"), buildConversationBody(true)), 1);
        return page;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *listCard = new QFrame;
    listCard->setObjectName(QStringLiteral("socialListCard"));
    listCard->setProperty("kind", QStringLiteral("card"));
    listCard->setFixedWidth(kListCard);
    auto *listColumn = new QVBoxLayout(listCard);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    QWidget *filters = buildFilters(true);
    filters->setContentsMargins(10, 10, 10, 10);
    listColumn->addWidget(filters);
    listColumn->addWidget(makeDivider());
    listColumn->addWidget(buildConversationBody(false), 1);
    row->addWidget(listCard);
    QWidget *chat = nullptr;
    if (selected_) {
        chat = buildChat(false);
    } else {
        QLabel *none = mutedLabel(i18n::tr("chat.selectConversation"), 14);
        none->setObjectName(QStringLiteral("socialSelectConversation"));
        chat = centred(none);
    }
    row->addWidget(socialCard(QStringLiteral("socialChatCard"), chat), 1);
    column->addLayout(row, 1);
    return page;
}

QWidget *SocialMessagesScreen::buildCommentsTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("socialCommentsTab"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    column->addWidget(buildTabs());
    if (QWidget *stats = buildCommentStats())
        column->addWidget(stats);
    column->addWidget(buildCommentFilters(!isWide()));
    column->addWidget(buildCommentsBody(), 1);
    return page;
}

QWidget *SocialMessagesScreen::buildHeader()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *title = new QLabel(i18n::tr("nav.comms.social"));
    title->setObjectName(QStringLiteral("socialTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    row->addWidget(title);

    const QColor color = live_ ? palette::green : T::muted;
    auto *indicator = new QWidget;
    indicator->setObjectName(QStringLiteral("socialLive"));
    indicator->setProperty("live", live_);
    indicator->setAttribute(Qt::WA_StyledBackground);
    indicator->setStyleSheet(QStringLiteral("#socialLive { background: %1; border-radius: 10px; }")
                                 .arg(theme::css(theme::withOpacity(color, 0.12))));
    auto *liveRow = new QHBoxLayout(indicator);
    liveRow->setContentsMargins(8, 3, 10, 3);
    liveRow->setSpacing(5);
    auto *dot = new QFrame;
    dot->setFixedSize(7, 7);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(theme::css(color)));
    liveRow->addWidget(dot);
    QLabel *text = plainLabel(i18n::tr(live_ ? "rt.live" : "rt.offline"), 11.5, QFont::DemiBold);
    text->setObjectName(QStringLiteral("socialLiveText"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
    liveRow->addWidget(text);
    row->addWidget(indicator);
    row->addStretch(1);
    QToolButton *again = ui::iconButton(QStringLiteral("socialRefresh"), QStringLiteral("refresh"),
                                        i18n::tr("common.refresh"), ui::IconTone::muted);
    connect(again, &QToolButton::clicked, this, &SocialMessagesScreen::refresh);
    row->addWidget(again);
    return bar;
}

QWidget *SocialMessagesScreen::buildTabs()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *tabs = new SegmentedControl({{QStringLiteral("0"), i18n::tr("social.tab.messages"), QStringLiteral("forum")},
                                       {QStringLiteral("1"), i18n::tr("social.tab.comments"), QStringLiteral("comment")}},
                                      QString::number(tab_));
    tabs->setObjectName(QStringLiteral("socialTabs"));
    connect(tabs, &SegmentedControl::currentChanged, this, [this](const QString &value) { setTab(value.toInt()); });
    row->addWidget(tabs);
    const qint64 fresh = asInt(member(commentStats_, "new_comments"));
    if (fresh >= 1) {
        QLabel *badge = plainLabel(QString::number(fresh), 10, QFont::Bold);
        badge->setObjectName(QStringLiteral("socialCommentsBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setMinimumWidth(18);
        badge->setFixedHeight(18);
        badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 9px; padding: 1px 5px;")
                                 .arg(theme::css(palette::red)));
        row->addWidget(badge, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return box;
}

QWidget *SocialMessagesScreen::buildStats()
{
    if (stats_.empty())
        return nullptr;
    auto *row = new StatCardsRow(messageCards(stats_));
    row->setObjectName(QStringLiteral("socialStats"));
    return row;
}

QWidget *SocialMessagesScreen::buildAccountChoice()
{
    if (accounts_.isEmpty())
        return nullptr;
    QList<std::pair<QString, QString>> entries;
    for (const Json &account : accounts_) {
        const QString label = asString(memberElse(account, "account_name", "name"), QStringLiteral("—"));
        entries.append({QString::number(asInt(member(account, "id"))), label});
    }
    return socialChoice(QStringLiteral("socialAccount"), i18n::tr("social.account"), entries, accountId_,
                        [this](std::optional<QString> value) { setAccount(std::move(value)); });
}

QWidget *SocialMessagesScreen::buildPlatformChoice()
{
    QList<std::pair<QString, QString>> entries;
    for (const QString &key : social_inbox::platforms())
        entries.append({key, key});
    return socialChoice(QStringLiteral("socialPlatform"), i18n::tr("nav.comms.social"), entries, platform_,
                        [this](std::optional<QString> value) { setPlatform(std::move(value)); });
}

QWidget *SocialMessagesScreen::buildFilters(bool stacked)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("socialFilters"));
    box->setProperty("stacked", stacked);
    QWidget *account = buildAccountChoice();
    QWidget *platform = buildPlatformChoice();
    search_->show();
    if (stacked) {
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(search_);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        if (account)
            row->addWidget(account, 1);
        row->addWidget(platform, 1);
        column->addLayout(row);
        return box;
    }
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(search_, 1);
    if (account) {
        account->setFixedWidth(170);
        row->addWidget(account);
    }
    platform->setFixedWidth(150);
    row->addWidget(platform);
    return box;
}

QWidget *SocialMessagesScreen::buildConversationBody(bool framed)
{
    Q_UNUSED(framed)   // the caller frames the narrow list in its card
    if (loading_)
        return socialSpinner(QStringLiteral("socialListSpinner"));
    if (error_)
        return socialFailure(QStringLiteral("socialList"), *error_, [this] { run(loadConversations(), "social conversations"); });
    QList<QWidget *> rows;
    for (const Json &conversation : filtered())
        rows.append(buildConversationRow(conversation));
    return new SocialConversationList(rows);
}

QWidget *SocialMessagesScreen::buildConversationRow(const Json &conversation)
{
    const QString name = social_inbox::displayName(conversation);
    QWidget *avatar = chat_rows::withBadge(social_inbox::avatar(social_inbox::avatarAddress(conversation), true, name, 40),
                                           asInt(member(conversation, "unread_count")),
                                           QStringLiteral("socialUnreadBadge"));
    auto *titleBox = new QWidget;
    auto *titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(4);
    titleRow->addWidget(chat_rows::rowLine(QStringLiteral("socialConversationName"), name, 13.5, QFont::DemiBold, false), 1);
    if (social_inbox::isLinked(conversation)) {
        auto *linked = new Glyph(QStringLiteral("link"), 14, palette::green);
        linked->setObjectName(QStringLiteral("socialLinkedMark"));
        titleRow->addWidget(linked);
    }
    QStringList parts;
    for (const char *key : {"platform", "last_message"}) {
        const QString value = textAt(conversation, key);
        if (!value.isEmpty())
            parts << value;
    }
    QWidget *subtitle = chat_rows::rowLine(QStringLiteral("socialConversationLine"), parts.join(QStringLiteral(" · ")),
                                           12, QFont::Normal, true);
    QLabel *when = nullptr;
    if (const std::optional<QDateTime> at = asDate(member(conversation, "last_message_at")))
        when = mutedLabel(i18n::fmtShortDate(*at), 11);
    const QString id = textAt(conversation, "conversation_id");
    QWidget *row = chat_rows::listRow(QStringLiteral("socialConversation"), avatar, titleBox, subtitle, when, name,
                                      [this, conversation] { openConversation(conversation); });
    row->setProperty("conversationId", id);
    const bool chosen = selected_ && textAt(*selected_, "conversation_id") == id;
    row->setProperty("selected", chosen);
    if (chosen)
        row->setStyleSheet(QStringLiteral("QFrame#socialConversation { background: %1; border-radius: 8px; }")
                               .arg(theme::css(theme::withOpacity(T::accent, 0.08))));
    return row;
}

QWidget *SocialMessagesScreen::buildChat(bool narrow)
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("socialChat"));
    pane->setProperty("narrow", narrow);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildChatHeader(narrow));
    column->addWidget(buildContactStrip());
    column->addWidget(makeDivider());
    column->addWidget(buildMessages(), 1);
    column->addWidget(makeDivider());
    column->addWidget(buildComposer());
    return pane;
}

QWidget *SocialMessagesScreen::buildChatHeader(bool narrow)
{
    const Json &conversation = *selected_;
    const QString name = social_inbox::displayName(conversation);
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 8, 6);
    row->setSpacing(10);
    if (narrow) {
        QToolButton *back = ui::iconButton(QStringLiteral("socialChatBack"), QStringLiteral("arrow_back"),
                                           i18n::tr("common.back"), ui::IconTone::muted);
        connect(back, &QToolButton::clicked, this, [this] {
            selected_.reset();
            ++selectedSerial_;
            messageLoads_.cancel();
            rebuild();
            run(loadConversations(true), "social conversations");
            run(loadStats(), "social stats");
        });
        row->addWidget(back);
    } else {
        row->addWidget(social_inbox::avatar(social_inbox::avatarAddress(conversation), true, name, 36));
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *title = new ElidedLabel(name);
    title->setObjectName(QStringLiteral("socialChatTitle"));
    title->setFont(theme::font(14.5, QFont::Bold));
    texts->addWidget(title);
    QLabel *subtitle = mutedLabel(textAt(conversation, "platform") + QStringLiteral(" · ")
                                      + textAt(conversation, "account_name"),
                                  11.5);
    subtitle->setObjectName(QStringLiteral("socialChatSubtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    QToolButton *again = ui::iconButton(QStringLiteral("socialChatRefresh"), QStringLiteral("refresh"),
                                        i18n::tr("common.retry"), ui::IconTone::muted);
    connect(again, &QToolButton::clicked, this, [this] { run(reloadOpenConversation(), "social conversation"); });
    row->addWidget(again);
    return bar;
}

QWidget *SocialMessagesScreen::buildContactStrip()
{
    const Json &conversation = *selected_;
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("socialContactStrip"));
    auto *flow = new FlowLayout(strip, 10, 6);
    flow->setContentsMargins(12, 0, 12, 8);
    if (!social_inbox::isLinked(conversation)) {
        QLabel *hint = mutedLabel(i18n::tr("social.linkHint"), 12);
        hint->setObjectName(QStringLiteral("socialLinkHint"));
        flow->addWidget(hint);
        QPushButton *link = socialTextButton(QStringLiteral("socialLinkContact"), i18n::tr("act.linkContact"),
                                             QStringLiteral("person_add"), "outlined");
        connect(link, &QPushButton::clicked, this, [this] { run(linkContact(), "social link"); });
        flow->addWidget(link);
        return strip;
    }
    QString name = social_inbox::contactName(conversation);
    if (name.isEmpty())
        name = QStringLiteral("#") + QString::number(asInt(member(conversation, "contact_id")));
    auto *pill = new Pill(i18n::tr("social.linkedContact") + QStringLiteral(": ") + name, palette::green, true);
    pill->setObjectName(QStringLiteral("socialLinkedPill"));
    pill->setAccessibleName(pill->label());
    flow->addWidget(pill);
    for (const char *key : {"contact_email", "contact_mobile"}) {
        const QString value = textAt(conversation, key);
        if (value.isEmpty())
            continue;
        QLabel *line = mutedLabel(value, 11.5);
        line->setObjectName(QStringLiteral("socialContactDetail"));
        flow->addWidget(line);
    }
    QPushButton *change = socialTextButton(QStringLiteral("socialChangeContact"), i18n::tr("social.changeContact"),
                                           QString(), "text");
    connect(change, &QPushButton::clicked, this, [this] { run(linkContact(), "social link"); });
    flow->addWidget(change);
    QPushButton *unlink = socialTextButton(QStringLiteral("socialUnlinkContact"), i18n::tr("social.unlinkContact"),
                                           QString(), "text");
    unlink->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
    connect(unlink, &QPushButton::clicked, this, [this] { run(unlinkContact(), "social unlink"); });
    flow->addWidget(unlink);
    return strip;
}

QWidget *SocialMessagesScreen::buildMessages()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(0);
    for (int i = 0; i < messages_.size(); ++i) {
        if (const std::optional<QDate> day = chat_bubbles::dayAbove(messages_, i))
            column->addWidget(socialDaySeparator(*day));
        const Json &message = messages_.at(i);
        column->addWidget(socialBubble(message), 0, social_inbox::isOutbound(message) ? Qt::AlignRight : Qt::AlignLeft);
        column->addSpacing(8);
    }
    column->addStretch(1);
    return socialScroll(QStringLiteral("socialMessages"), body);
}

QWidget *SocialMessagesScreen::buildComposer()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(0);
    row->addWidget(emoji_palette::makeButton(QStringLiteral("socialEmoji"), i18n::tr("chat.emoji"), [this](QString e) {
        emoji_palette::insertInto(composer_, e);
    }));
    composer_->show();
    row->addWidget(composer_, 1);
    row->addSpacing(8);
    auto *sendButton = new BusyButton(QStringLiteral("socialSend"), 16);
    sendButton->setLeadingIcon(QStringLiteral("send"));
    sendButton->setAccessibleName(i18n::tr("common.send"));
    sendButton->setToolTip(ui::plainToolTip(i18n::tr("common.send")));
    sendButton->setBusy(sending_);
    connect(sendButton, &QPushButton::clicked, this, [this] { run(send(), "social send"); });
    row->addWidget(sendButton);
    return bar;
}

QWidget *SocialMessagesScreen::buildCommentStats()
{
    if (commentStats_.empty())
        return nullptr;
    auto *row = new StatCardsRow(commentCards(commentStats_));
    row->setObjectName(QStringLiteral("socialCommentStats"));
    return row;
}

QWidget *SocialMessagesScreen::buildCommentFilters(bool stacked)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("socialCommentFilters"));
    box->setProperty("stacked", stacked);
    QWidget *account = buildAccountChoice();
    QComboBox *status = socialChoice(
        QStringLiteral("socialCommentStatus"), i18n::tr("social.comments.status"),
        {{QStringLiteral("new"), i18n::tr("social.comments.statusNew")},
         {QStringLiteral("replied"), i18n::tr("social.comments.statusReplied")},
         {QStringLiteral("read"), i18n::tr("social.comments.statusRead")},
         {QStringLiteral("hidden"), i18n::tr("social.comments.statusHidden")}},
        commentStatus_, [this](std::optional<QString> value) { setCommentStatus(std::move(value)); });
    auto *sync = new BusyButton(QStringLiteral("socialSync"), 14);
    sync->setLabel(i18n::tr("social.comments.sync"));
    sync->setLeadingIcon(QStringLiteral("sync"));
    sync->setAccessibleName(i18n::tr("social.comments.sync"));
    sync->setProperty("variant", QStringLiteral("outlined"));
    sync->setBusy(syncing_);
    connect(sync, &QPushButton::clicked, this, [this] { run(syncComments(), "social sync"); });
    commentSearch_->show();
    if (stacked) {
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(commentSearch_);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        if (account)
            row->addWidget(account, 1);
        row->addWidget(status, 1);
        column->addLayout(row);
        column->addWidget(sync);
        return box;
    }
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(commentSearch_, 1);
    if (account) {
        account->setFixedWidth(170);
        row->addWidget(account);
    }
    status->setFixedWidth(170);
    row->addWidget(status);
    row->addWidget(sync);
    return box;
}

QWidget *SocialMessagesScreen::buildCommentsBody()
{
    if (commentsLoading_)
        return socialSpinner(QStringLiteral("socialCommentsSpinner"));
    if (commentsError_)
        return socialFailure(QStringLiteral("socialComments"), *commentsError_,
                             [this] { run(loadComments(), "social comments"); });
    if (comments_.isEmpty()) {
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
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(10);
    // The refresh control atop the list stands in for pulling it down.
    QPushButton *pull = socialTextButton(QStringLiteral("socialCommentsPull"), i18n::tr("common.refresh"),
                                         QStringLiteral("refresh"), "text");
    connect(pull, &QPushButton::clicked, this, [this] { run(pullComments(), "social comments"); });
    column->addWidget(pull, 0, Qt::AlignHCenter);
    for (const Json &comment : std::as_const(comments_))
        column->addWidget(buildCommentCard(comment));
    column->addStretch(1);
    return socialScroll(QStringLiteral("socialComments"), body);
}

QWidget *SocialMessagesScreen::buildCommentCard(const Json &comment)
{
    const QString status = social_inbox::commentStatus(comment);
    const QString author = social_inbox::authorName(comment);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("socialComment"));
    card->setProperty("commentId", comms_screens::idOf(comment));
    card->setProperty("status", status);
    card->setStyleSheet(QStringLiteral("QFrame#socialComment { background: %1; border-radius: 10px; }")
                            .arg(theme::css(T::card)));
    auto *outer = new QHBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *stripe = new QFrame;
    stripe->setObjectName(QStringLiteral("socialCommentStripe"));
    stripe->setFixedWidth(3);
    stripe->setProperty("color", social_inbox::stripeColor(status).name());
    stripe->setStyleSheet(QStringLiteral("background: %1; border-top-left-radius: 10px; border-bottom-left-radius: 10px;")
                              .arg(theme::css(social_inbox::stripeColor(status))));
    outer->addWidget(stripe);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(12, 10, 12, 10);
    inner->setSpacing(0);
    outer->addLayout(inner, 1);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    QWidget *picture = nullptr;
    if (const std::optional<QUrl> url = social_inbox::pictureUrl(textAt(comment, "author_avatar_url"), false)) {
        NetworkImageOptions options;
        options.circle = true;
        options.placeholderIcon = QString();
        options.fallbackIcon = QString();
        options.description = author;
        picture = new NetworkImage(*url, QSize(36, 36), options);
        picture->setObjectName(QStringLiteral("socialCommentPicture"));
    } else {
        QLabel *initial = plainLabel(social_inbox::authorInitial(comment), 14, QFont::DemiBold);
        initial->setObjectName(QStringLiteral("socialCommentInitial"));
        initial->setAlignment(Qt::AlignCenter);
        initial->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 18px;")
                                   .arg(theme::css(T::muted), theme::css(T::cardHover)));
        picture = initial;
    }
    picture->setFixedSize(36, 36);
    top->addWidget(picture, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    auto *heading = new QWidget;
    auto *flow = new FlowLayout(heading, 8, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    QLabel *name = plainLabel(author, 13.5, QFont::DemiBold);
    name->setObjectName(QStringLiteral("socialCommentAuthor"));
    flow->addWidget(name);
    std::optional<QDateTime> at = asDate(member(comment, "platform_timestamp"));
    if (!at)
        at = asDate(member(comment, "created_at"));
    if (at) {
        QLabel *time = mutedLabel(i18n::fmtShortDateTime(*at), 11);
        time->setObjectName(QStringLiteral("socialCommentTime"));
        flow->addWidget(time);
    }
    const QString contact = personName(comment, "contact_first_name", "contact_last_name").trimmed();
    if (!contact.isEmpty())
        flow->addWidget(social_inbox::chip(QStringLiteral("socialCommentContact"), QStringLiteral("person"), contact,
                                           T::accent));
    if (status == u"new")
        flow->addWidget(social_inbox::chip(QStringLiteral("socialCommentNew"), QString(),
                                           i18n::tr("social.comments.statusNew"), palette::amber));
    texts->addWidget(heading);
    QLabel *text = wrappedLabel(asString(member(comment, "content")), 13.5);
    text->setObjectName(QStringLiteral("socialCommentText"));
    texts->addWidget(text);
    top->addLayout(texts, 1);
    inner->addLayout(top);

    inner->addSpacing(8);
    auto *actions = new QWidget;
    auto *actionFlow = new FlowLayout(actions, 14, 4);
    actionFlow->setContentsMargins(0, 0, 0, 0);
    QLabel *post = mutedLabel(i18n::tr("social.comments.post") + QStringLiteral(": ")
                                  + asString(member(comment, "post_id"), QStringLiteral("—")),
                              11.5);
    post->setObjectName(QStringLiteral("socialCommentPost"));
    actionFlow->addWidget(post);
    QPushButton *link = socialTextButton(QStringLiteral("socialCommentLink"), i18n::tr("social.linkHint"),
                                         QStringLiteral("person"), "text");
    connect(link, &QPushButton::clicked, this, [this, comment] { run(linkCommentContact(comment), "social link"); });
    actionFlow->addWidget(link);
    if (social_inbox::offersMarkRead(status)) {
        QPushButton *read = socialTextButton(QStringLiteral("socialCommentMarkRead"), i18n::tr("social.comments.markRead"),
                                             QStringLiteral("check"), "text");
        connect(read, &QPushButton::clicked, this, [this, comment] { run(setCommentRead(comment), "social read"); });
        actionFlow->addWidget(read);
    }
    inner->addWidget(actions);
    inner->addSpacing(4);

    const QString ours = textAt(comment, "our_reply");
    if (!ours.isEmpty()) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("socialOurReply"));
        box->setStyleSheet(QStringLiteral("QFrame#socialOurReply { background: %1; border-radius: 8px; }")
                               .arg(theme::css(T::cardHover)));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(4);
        auto *label = new QHBoxLayout;
        label->setSpacing(4);
        label->addWidget(new Glyph(QStringLiteral("reply"), 14, palette::green));
        QLabel *yours = plainLabel(i18n::tr("social.comments.yourReply"), 11.5, QFont::Bold);
        yours->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::green)));
        label->addWidget(yours);
        label->addStretch(1);
        column->addLayout(label);
        QLabel *replyText = wrappedLabel(ours, 13);
        replyText->setObjectName(QStringLiteral("socialOurReplyText"));
        column->addWidget(replyText);
        inner->addWidget(box);
    } else {
        inner->addWidget(buildReplyComposer(comment));
    }
    return card;
}

QWidget *SocialMessagesScreen::buildReplyComposer(const Json &comment)
{
    const qint64 id = comms_screens::idOf(comment);
    GrowingTextEdit *box = replyBox(id);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("socialReplyComposer"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(emoji_palette::makeButton(QStringLiteral("socialReplyEmoji"), i18n::tr("chat.emoji"),
                                             [box](QString e) { insertEmoji(box, e); }),
                   0, Qt::AlignBottom);
    box->show();
    row->addWidget(box, 1);
    row->addSpacing(8);
    auto *sendButton = new BusyButton(QStringLiteral("socialReplySend"), 16);
    sendButton->setLeadingIcon(QStringLiteral("send"));
    sendButton->setAccessibleName(i18n::tr("common.send"));
    sendButton->setToolTip(ui::plainToolTip(i18n::tr("common.send")));
    sendButton->setBusy(replyingId_ == id);
    connect(sendButton, &QPushButton::clicked, this, [this, comment] { run(replyToComment(comment), "social reply"); });
    row->addWidget(sendButton, 0, Qt::AlignBottom);
    return bar;
}
