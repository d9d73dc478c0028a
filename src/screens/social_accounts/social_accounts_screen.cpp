#include "screens/social_accounts/social_accounts_screen.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/social_accounts/social_account_wizard.h"
#include "screens/social_accounts/social_platforms.h"
#include "screens/social_accounts/social_rules.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"
#include "widgets/stat_cards.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace {

using social_accounts_screen::kAccountsPath;
const QString kManage = QStringLiteral("integrations.manage");
const QColor kConnectedGreen = QColor::fromRgb(0x22C55E);

QString accountPath(qint64 id) { return kAccountsPath + QLatin1Char('/') + QString::number(id); }
qint64 idOf(const Json &account) { return models::asInt(models::member(account, "id")); }
QString platformOf(const Json &account) { return models::textAt(account, "platform"); }

// The name of an account where the card title falls back to the platform's label
// and the questions to its key.
QString nameOrKey(const Json &account)
{
    const QString name = models::textAt(account, "account_name");
    return name.isEmpty() ? platformOf(account) : name;
}

QString joinedErrors(const Json &errors)
{
    if (!errors.is_array() || errors.empty())
        return QString();
    return QStringLiteral("⚠ ") + models::textForms(errors).join(QStringLiteral(", "));
}

struct PostOutcome {
    Json reply;
    std::optional<QString> failure;   // the server's refusal
};

// Posts with the pressed button off until the reply has come, so a press
// cannot send the request a second time.
QCoro::Task<PostOutcome> postWithButtonOff(QPointer<QPushButton> button, QString path, std::optional<Json> body)
{
    if (button)
        button->setEnabled(false);
    PostOutcome outcome;
    try {
        outcome.reply = co_await ApiClient::instance().post(path, body);
    } catch (const ApiException &e) {
        outcome.failure = e.error;
    }
    if (button)
        button->setEnabled(true);
    co_return outcome;
}

// An alert of the sync actions.
QCoro::Task<> alert(QWidget *context, QString message, QString title, ConfirmType type)
{
    app_dialog::AlertOptions options;
    options.title = title;
    options.type = type;
    co_await app_dialog::showAppAlert(context, message, options);
}

QString commentSyncText(const Json &data)
{
    const auto count = [&data](const char *key) { return QString::number(models::asInt(models::member(data, key))); };
    QString text = i18n::trv(QStringLiteral("social.comments.syncResult"),
                             {{QStringLiteral("posts"), count("posts_scanned")},
                              {QStringLiteral("created"), count("comments_created")},
                              {QStringLiteral("updated"), count("comments_updated")},
                              {QStringLiteral("replied"), count("replies_matched")}});
    const QString errors = joinedErrors(models::member(data, "errors"));
    if (!errors.isEmpty())
        text += QLatin1Char('\n') + errors;
    return text;
}

QString fullSyncText(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    QStringList lines = {models::textAt(reply, "message")};
    const Json &page = models::member(data, "page");
    if (page.is_object()) {
        lines << models::textAt(page, "name") + QStringLiteral(" — ") + i18n::tr("mkt2.sa.followers") + QStringLiteral(": ")
                     + models::textAt(page, "followers");
    }
    lines << i18n::tr("mkt2.sa.posts") + QStringLiteral(": ") + models::textAt(data, "posts_count");
    lines << i18n::tr("mkt2.sa.conversations") + QStringLiteral(": ") + models::textAt(data, "conversations_count");
    lines << i18n::tr("mkt2.sa.webhookSubscribed") + QStringLiteral(": ")
                 + i18n::tr(models::asBool(models::member(data, "webhook_subscribed")) ? "common.yes" : "common.no");
    lines << joinedErrors(models::member(data, "errors"));
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

// One labelled value of the webhook dialog: selectable, with a copy button
// that is off while there is nothing to copy.
QWidget *copyRow(QWidget *dialog, const char *name, const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(mutedLabel(label, 12, QFont::DemiBold));
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    auto *box = new QLabel(value.isEmpty() ? QStringLiteral("—") : value);
    box->setObjectName(QString::fromLatin1(name));
    box->setTextFormat(Qt::PlainText);
    box->setWordWrap(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setAccessibleName(label);
    box->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px; }")
                           .arg(T::field.name(), T::border.name()));
    line->addWidget(box, 1);
    auto *copy = new QToolButton;
    copy->setObjectName(QString::fromLatin1(name) + QStringLiteral("Copy"));
    copy->setIcon(icons::icon(QStringLiteral("content_copy"), &T::text));
    const QString copyText = i18n::tr("common.copy");
    copy->setToolTip(ui::plainToolTip(copyText));
    copy->setAccessibleName(copyText + QStringLiteral(": ") + label);
    copy->setEnabled(!value.isEmpty());
    QObject::connect(copy, &QToolButton::clicked, dialog, [dialog, value] {
        QGuiApplication::clipboard()->setText(value);
        utils::detached(app_dialog::showAppAlert(dialog, i18n::tr("mkt2.sa.copied")), "copied note");
    });
    line->addWidget(copy, 0, Qt::AlignTop);
    column->addLayout(line);
    return row;
}

} // namespace

// The cards in one column, or two from 900 px on, 14 px apart both ways.
class AccountCardGrid final : public QWidget
{
public:
    explicit AccountCardGrid(QWidget *parent = nullptr) : QWidget(parent), layout_(new QGridLayout(this))
    {
        setObjectName(QStringLiteral("saCardGrid"));
        layout_->setContentsMargins(16, 16, 16, 16);
        layout_->setSpacing(14);
        layout_->setAlignment(Qt::AlignTop);
    }

    void setCards(const QList<QWidget *> &cards)
    {
        for (QWidget *card : std::as_const(cards_)) {
            card->hide();
            card->deleteLater();
        }
        cards_ = cards;
        columns_ = 0;
        arrange(width());
    }
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange(event->size().width());
    }

private:
    void arrange(int width)
    {
        const int columns = width >= 900 ? 2 : 1;
        // A card is as tall as its wrapped buttons need at its width; the grid
        // rows follow the cards' minimum heights.
        const int cardWidth = (width - 32 - (columns - 1) * 14) / columns;
        for (QWidget *card : std::as_const(cards_))
            card->setMinimumHeight(qMax(0, card->heightForWidth(cardWidth)));
        if (columns == columns_)
            return;
        columns_ = columns;
        for (QWidget *card : std::as_const(cards_))
            layout_->removeWidget(card);
        for (int c = 0; c < 2; ++c)
            layout_->setColumnStretch(c, c < columns ? 1 : 0);
        for (int i = 0; i < cards_.size(); ++i)
            layout_->addWidget(cards_.at(i), i / columns, i % columns);
    }

    QGridLayout *layout_;
    QList<QWidget *> cards_;
    int columns_ = 0;
};

SocialAccountsScreen::SocialAccountsScreen(QWidget *parent)
    : QWidget(parent), loader_(kAccountsPath, [](int) { return Query(); })
{
    setObjectName(QStringLiteral("socialAccountsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(12);
    statsSlot_ = new QVBoxLayout;
    statsSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(statsSlot_);
    presentStats();

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("saTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setProperty("kind", QStringLiteral("appBarTitle"));
    titleRow->addWidget(title_, 1);
    if (AppState::userCan(kManage)) {
        auto *add = new QPushButton(i18n::tr("act.newAccount"));
        add->setObjectName(QStringLiteral("saNew"));
        add->setAccessibleName(add->text());
        add->setIcon(icons::icon(QStringLiteral("add"), Qt::white));
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(form(std::nullopt), "social account form"); });
        titleRow->addWidget(add);
    }
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("saRefresh"));
    refresh->setIcon(icons::icon(QStringLiteral("refresh"), &T::text));
    refresh->setIconSize(QSize(20, 20));
    const QString refreshText = i18n::tr("common.refresh");
    refresh->setToolTip(ui::plainToolTip(refreshText));
    refresh->setAccessibleName(refreshText);
    connect(refresh, &QToolButton::clicked, this, &SocialAccountsScreen::load);
    titleRow->addWidget(refresh);
    column->addLayout(titleRow);

    stack_ = new QStackedWidget;
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    spinnerColumn->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    stack_->addWidget(spinnerBox);

    auto *errorBox = new QWidget;
    errorBox->setObjectName(QStringLiteral("saError"));
    auto *errorColumn = new QVBoxLayout(errorBox);
    errorColumn->addStretch(1);
    errorText_ = wrappedLabel(QString(), 14);
    errorText_->setObjectName(QStringLiteral("saErrorText"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorText_);
    auto *retry = new QPushButton(i18n::tr("common.retry"));
    retry->setObjectName(QStringLiteral("saRetry"));
    retry->setAccessibleName(retry->text());
    connect(retry, &QPushButton::clicked, this, &SocialAccountsScreen::load);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    stack_->addWidget(errorBox);

    grid_ = new AccountCardGrid;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("saCards"));
    scroll->setWidget(grid_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stack_->addWidget(scroll);

    QLabel *empty = mutedLabel(i18n::tr("common.noData"), 14);
    empty->setObjectName(QStringLiteral("saEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    stack_->addWidget(empty);
    column->addWidget(stack_, 1);
    loader_.changed = [this] { takeLoad(); };
    load();
}

// ---- Loading --------------------------------------------------------------------------------

void SocialAccountsScreen::load() { loader_.start(1); }

void SocialAccountsScreen::takeLoad()
{
    // Cards and totals follow a load that worked, once every load asked for has ended.
    if (!loader_.isLoading() && !loader_.error()) {
        const bool canManage = AppState::userCan(kManage);
        QList<QWidget *> cards;
        for (const Json &account : loader_.rows())
            cards.append(accountCard(account, canManage));
        grid_->setCards(cards);
        totals_ = computeStats(loader_.rows());
        presentStats();
    }
    present();
}

SocialAccountTotals SocialAccountsScreen::computeStats(const QList<Json> &accounts)
{
    SocialAccountTotals totals;
    totals.total = int(accounts.size());
    for (const Json &account : accounts) {
        if (models::textAt(account, "connection_status") == u"connected")
            ++totals.connected;
        totals.followers += models::asInt(models::member(account, "followers_count"));
        totals.posts += models::asInt(models::member(account, "posts_count"));
    }
    return totals;
}

void SocialAccountsScreen::present()
{
    const QList<Json> &accounts = loader_.rows();
    title_->setText(i18n::tr("nav.marketing.social") + QStringLiteral(" · ") + QString::number(accounts.size()));
    if (loader_.isLoading() && accounts.isEmpty())
        stack_->setCurrentIndex(0);
    else if (const std::optional<QString> error = loader_.error()) {
        errorText_->setText(*error);
        stack_->setCurrentIndex(1);
    } else
        stack_->setCurrentIndex(accounts.isEmpty() ? 3 : 2);
}

void SocialAccountsScreen::presentStats()
{
    const QList<StatCard> cards = {
        {i18n::tr("soc.total"), QString::number(totals_.total), QStringLiteral("hub"), T::accent},
        {i18n::tr("soc.connected"), QString::number(totals_.connected), QStringLiteral("link"), palette::green},
        {i18n::tr("soc.followers"), QString::number(totals_.followers), QStringLiteral("groups"), palette::violet},
        {i18n::tr("soc.posts"), QString::number(totals_.posts), QStringLiteral("article"), palette::amber}};
    if (statsRow_) {
        statsRow_->hide();
        statsRow_->deleteLater();
    }
    statsRow_ = new StatCardsRow(cards);
    statsRow_->setObjectName(QStringLiteral("saStats"));
    statsSlot_->addWidget(statsRow_);
}

// ---- Cards ----------------------------------------------------------------------------------

QPushButton *SocialAccountsScreen::cardBtn(const char *name, const QString &icon, const QString &label,
                                           std::function<void(QPushButton *)> onPressed, bool danger)
{
    auto *button = new QPushButton(label);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(label);
    button->setAutoDefault(false);
    const QColor color = danger ? palette::red : T::text;
    button->setIcon(icons::icon(icon, color));
    button->setIconSize(QSize(15, 15));
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 8px; padding: 5px 10px; min-height: 0; font-size: 12px; }"
                                         " QPushButton:hover { background: %3; }")
                              .arg(color.name(), danger ? palette::red.name() : T::border.name(),
                                   QColor(color.red(), color.green(), color.blue(), 20).name(QColor::HexArgb)));
    connect(button, &QPushButton::clicked, this, [button, onPressed] { onPressed(button); });
    return button;
}

QWidget *SocialAccountsScreen::statCol(const QString &value, const QString &label)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *number = plainLabel(value, 16, QFont::Bold);
    number->setObjectName(QStringLiteral("saCounter"));
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    QLabel *caption = mutedLabel(label, 11.5);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return box;
}

QWidget *SocialAccountsScreen::accountCard(const Json &account, bool canManage)
{
    const QString platform = platformOf(account);
    const QString platformLabel = social_accounts_screen::platformLabel(platform);
    const QString name = models::textAt(account, "account_name");
    const QString title = name.isEmpty() ? platformLabel : name;

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("saCard"));
    card->setProperty("kind", QStringLiteral("card"));
    card->setAccessibleName(title);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 12);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    const bool active = models::asBool(models::member(account, "is_active"));
    QLabel *icon = iconLabel(social_accounts_screen::cardIcon(platform), active ? T::accent : T::muted, 26);
    icon->setObjectName(QStringLiteral("saCardIcon"));
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }").arg(T::field.name()));
    head->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(QStringLiteral("saCardTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    titleLabel->setFont(bold);
    names->addWidget(titleLabel);
    const QString owner = i18n::tr(models::textAt(account, "owner_type") == u"user" ? "mkt2.sa.ownerUser" : "mkt2.sa.ownerCompany");
    QLabel *subtitle = mutedLabel(platformLabel + QStringLiteral(" · ") + owner, 12);
    subtitle->setObjectName(QStringLiteral("saCardSubtitle"));
    names->addWidget(subtitle);
    head->addLayout(names, 1);
    QString status = models::textAt(account, "connection_status");
    if (status.isEmpty())
        status = QStringLiteral("pending");
    Pill *pill = status == u"connected" ? new Pill(i18n::tr("soc.connected"), kConnectedGreen, true)
                                        : entity_list::makePill(entity_list::statusPill(status));
    pill->setObjectName(QStringLiteral("saCardStatus"));
    head->addWidget(pill, 0, Qt::AlignTop);
    column->addLayout(head);

    const QString lastError = models::textAt(account, "last_error_message");
    if (!lastError.isEmpty()) {
        QLabel *line = wrappedLabel(QStringLiteral("⚠ ") + lastError, 12);
        line->setObjectName(QStringLiteral("saCardError"));
        line->setStyleSheet(QStringLiteral("color: %1;").arg(palette::red.name()));
        column->addWidget(line);
    }
    column->addWidget(makeDivider());
    auto *counters = new QHBoxLayout;
    const auto counter = [&account](const char *key) { return QString::number(models::asInt(models::member(account, key))); };
    counters->addWidget(statCol(counter("followers_count"), i18n::tr("mkt2.sa.followers")), 1);
    counters->addWidget(statCol(counter("following_count"), i18n::tr("mkt2.sa.following")), 1);
    counters->addWidget(statCol(counter("posts_count"), i18n::tr("mkt2.sa.posts")), 1);
    column->addLayout(counters);

    if (const auto synced = models::asDate(models::memberElse(account, "last_sync_at", "last_synced_at"))) {
        QLabel *line = mutedLabel(i18n::tr("mkt2.sa.lastSync") + QStringLiteral(": ")
                                      + i18n::fmtShortDateTime(synced->toLocalTime()), 11.5);
        line->setObjectName(QStringLiteral("saCardLastSync"));
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
    }
    if (!canManage)
        return card;

    column->addStretch(1);
    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("saCardButtons"));
    auto *flow = new FlowLayout(buttons, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    const qint64 id = idOf(account);
    flow->addWidget(cardBtn("saCardTest", QStringLiteral("wifi_tethering"), i18n::tr("sa.test"), [this, id](QPushButton *b) {
        utils::detached(action(id, QStringLiteral("test"), b), "social account test");
    }));
    flow->addWidget(cardBtn("saCardSync", QStringLiteral("sync"), i18n::tr("sa.sync"), [this, id](QPushButton *b) {
        utils::detached(action(id, QStringLiteral("sync"), b), "social account sync");
    }));
    if (platform == u"facebook") {
        flow->addWidget(cardBtn("saCardFullSync", QStringLiteral("cloud_sync"), i18n::tr("mkt2.sa.fullSync"),
                                [this, id](QPushButton *b) { utils::detached(fullSyncFacebook(id, b), "facebook full sync"); }));
        flow->addWidget(cardBtn("saCardSyncComments", QStringLiteral("forum"), i18n::tr("mkt2.sa.syncComments"),
                                [this, id](QPushButton *b) { utils::detached(syncFacebookComments(id, b), "facebook comments"); }));
    }
    if (platform == u"facebook" || platform == u"whatsapp") {
        flow->addWidget(cardBtn("saCardWebhook", QStringLiteral("webhook"), i18n::tr("mkt2.sa.webhookInfo"),
                                [this, account](QPushButton *) { utils::detached(showWebhookInfo(account), "webhook info"); }));
    }
    flow->addWidget(cardBtn("saCardRules", QStringLiteral("smart_toy"), i18n::tr("mkt2.sa.rules"),
                            [this, account](QPushButton *) { utils::detached(openRules(account), "social rules"); }));
    flow->addWidget(cardBtn("saCardEdit", QStringLiteral("edit"), i18n::tr("common.edit"),
                            [this, account](QPushButton *) { utils::detached(form(account), "social account form"); }));
    flow->addWidget(cardBtn("saCardDelete", QStringLiteral("delete"), i18n::tr("common.delete"),
                            [this, account](QPushButton *) { utils::detached(remove(account), "social account delete"); },
                            true));
    column->addWidget(buttons);
    return card;
}

// ---- Actions --------------------------------------------------------------------------------

void SocialAccountsScreen::toast(const QString &message, ConfirmType type)
{
    app_dialog::AlertOptions options;
    options.type = type;
    if (type == ConfirmType::error || type == ConfirmType::danger)
        options.title = i18n::tr("common.error");
    else if (type == ConfirmType::success)
        options.title = i18n::tr("common.done");
    utils::detached(app_dialog::showAppAlert(this, message, options), "social accounts note");
}

QCoro::Task<> SocialAccountsScreen::form(std::optional<Json> account)
{
    QPointer self(this);
    std::optional<Json> shown = account;
    if (account) {
        try {
            const Json reply = co_await ApiClient::instance().get(accountPath(idOf(*account)));
            const Json &data = models::member(reply, "data");
            if (data.is_object())
                shown = data;
        } catch (...) {
            // The list's values are edited instead.
        }
        if (!self)
            co_return;
    }
    const social_account_wizard::Result result = co_await social_account_wizard::open(this, shown);
    if (!self)
        co_return;
    using Kind = social_account_wizard::Result::Kind;
    if (result.kind == Kind::none)
        co_return;
    load();
    if (result.kind == Kind::connected) {
        const char *key = result.platform == u"whatsapp"    ? "mkt2.sa.waConnected"
                          : result.platform == u"instagram" ? "mkt2.sa.igConnected"
                                                            : "mkt2.sa.fbConnected";
        toast(i18n::tr(key), ConfirmType::success);
    }
}

QCoro::Task<> SocialAccountsScreen::remove(Json account)
{
    QPointer self(this);
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr("common.delete") + QLatin1Char('?');
    options.cancelText = i18n::tr("common.cancel");
    options.type = ConfirmType::danger;
    const QString message = nameOrKey(account);
    const bool confirmed = co_await app_dialog::showAppConfirm(this, message, i18n::tr("common.delete"), options);
    if (!self || !confirmed)
        co_return;
    std::optional<QString> failure;
    try {
        co_await ApiClient::instance().del(accountPath(idOf(account)));
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return;
    if (failure)
        toast(*failure, ConfirmType::error);
    else
        load();
}

QCoro::Task<> SocialAccountsScreen::action(qint64 id, QString verb, QPointer<QPushButton> button)
{
    QPointer self(this);
    const PostOutcome outcome = co_await postWithButtonOff(button, accountPath(id) + QLatin1Char('/') + verb, std::nullopt);
    if (!self)
        co_return;
    if (outcome.failure) {
        toast(*outcome.failure, ConfirmType::error);
        co_return;
    }
    load();
    const QString message = models::textAt(outcome.reply, "message");
    toast(message.isEmpty() ? i18n::tr("common.done") : message, ConfirmType::success);
}

QCoro::Task<> SocialAccountsScreen::syncFacebookComments(qint64 id, QPointer<QPushButton> button)
{
    QPointer self(this);
    Json body = Json::object();
    body["posts_limit"] = 25;
    body["comments_limit"] = 50;
    const PostOutcome outcome = co_await postWithButtonOff(button, accountPath(id) + QStringLiteral("/facebook/sync-comments"), body);
    if (!self)
        co_return;
    const QString title = i18n::tr("mkt2.sa.syncComments");
    if (outcome.failure) {
        co_await alert(this, *outcome.failure, title, ConfirmType::error);
        co_return;
    }
    const QString text = commentSyncText(models::member(outcome.reply, "data"));
    co_await alert(this, text, title, ConfirmType::success);
    if (self)
        load();
}

QCoro::Task<> SocialAccountsScreen::fullSyncFacebook(qint64 id, QPointer<QPushButton> button)
{
    QPointer self(this);
    const PostOutcome outcome = co_await postWithButtonOff(button, accountPath(id) + QStringLiteral("/facebook/sync-full"), std::nullopt);
    if (!self)
        co_return;
    if (outcome.failure) {
        const QString title = i18n::tr("mkt2.sa.fullSyncFail");
        co_await alert(this, *outcome.failure, title, ConfirmType::error);
        co_return;
    }
    const QString text = fullSyncText(outcome.reply);
    const QString title = i18n::tr("mkt2.sa.fullSyncDone");
    co_await alert(this, text, title, ConfirmType::success);
    if (self)
        load();
}

QCoro::Task<> SocialAccountsScreen::showWebhookInfo(Json account)
{
    QPointer self(this);
    const qint64 id = idOf(account);
    QString platform = platformOf(account);
    if (platform.isEmpty())
        platform = QStringLiteral("facebook");
    Json creds = Json::object();
    try {
        const Json reply = co_await ApiClient::instance().get(accountPath(id) + QStringLiteral("/credentials"));
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            creds = data;
    } catch (...) {
        creds = Json::object();
    }
    if (!self)
        co_return;
    QString address = ApiClient::instance().baseUrl() + QStringLiteral("/api/webhooks/") + platform + QLatin1Char('/')
                      + QString::number(id);
    const Json &stored = models::member(creds, "webhook_url");
    // WhatsApp's address is always ours; another platform's stored one wins, even empty.
    if (platform != u"whatsapp" && !stored.is_null())
        address = models::asString(stored);
    const QString token = models::textAt(creds, "webhook_secret");
    const responsive::ContentBuilder build = [address, token](QWidget *parent) -> QWidget * {
        auto *dialog = new QWidget(parent);
        dialog->setObjectName(QStringLiteral("saWebhookDialog"));
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(20, 18, 20, 16);
        column->setSpacing(12);
        const QString title = i18n::tr("mkt2.sa.webhookInfo");
        column->addWidget(plainLabel(title, 17, QFont::DemiBold));
        setRouteTitle(dialog, title);
        QLabel *note = mutedLabel(i18n::tr("mkt2.sa.webhookFbNote"), 12);
        note->setWordWrap(true);
        column->addWidget(note);
        column->addWidget(copyRow(dialog, "saWebhookUrl", i18n::tr("mkt2.sa.callbackUrl"), address));
        column->addWidget(copyRow(dialog, "saWebhookToken", i18n::tr("mkt2.sa.verifyToken"), token));
        auto *close = new QPushButton(i18n::tr("common.close"));
        close->setObjectName(QStringLiteral("saWebhookClose"));
        close->setAccessibleName(close->text());
        QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { responsive::maybePop(dialog); });
        column->addWidget(close, 0, Qt::AlignRight);
        return dialog;
    };
    responsive::AppModalOptions options;
    options.maxWidth = 460;
    co_await responsive::showAppModal<bool>(this, build, options);
}

QCoro::Task<> SocialAccountsScreen::openRules(Json account)
{
    co_await social_accounts_screen::openRules(this, idOf(account), nameOrKey(account));
}
