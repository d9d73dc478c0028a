/*
 * Shows social-network accounts as cards under a row of totals and lets a user with the manage
 * permission add, edit, test, sync and delete them. The area object holds the data: load() asks it
 * for a new list, its changed signal leads to takeLoad(), which rebuilds cards and totals after a
 * good load, and present() then tells the status view what to show. Buttons start detached
 * coroutines that wait for the server or a dialog. The screen or the pressed button can be
 * destroyed during such a wait, so code that needs them afterwards holds them by QPointer and
 * checks first.
 */
#include "screens/social_accounts/social_accounts_screen.h"

#include "areas/social_accounts/social_accounts_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/social_accounts/social_account_wizard.h"
#include "ui/clear_layout.h"
#include "widgets/social_platforms.h"
#include "screens/social_accounts/social_rules.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

namespace {

// Decides whether the button for a new account and the button row on each card are built at all.
const QString kManage = QStringLiteral("integrations.manage");
const QColor kConnectedGreen = QColor::fromRgb(0x22C55E);

// Runs a request with the pressed button off until its reply has come, so a
// press cannot send it a second time.
QCoro::Task<Fetched<QString>> withButtonOff(QPointer<QPushButton> button, QCoro::Task<Fetched<QString>> request)
{
    // The button goes off before the co_await because the event loop, and with it further clicks,
    // runs on while this coroutine is suspended. A reload in that time replaces the cards and
    // deletes their buttons, hence the second null check below.
    if (button)
        button->setEnabled(false);
    // A QCoro task is move-only. A failure arrives inside the outcome, so the button comes back on
    // after a refusal as well.
    Fetched<QString> outcome = co_await std::move(request);
    if (button)
        button->setEnabled(true);
    co_return outcome;
}

// An alert of the sync actions.
QCoro::Task<> alert(QWidget *context, QString message, QString title, ConfirmType type)
{
    // Waits for the alert, where toast() lets it run detached, so a caller can order a step after
    // it.
    app_dialog::AlertOptions options;
    options.title = title;
    options.type = type;
    co_await app_dialog::showAppAlert(context, message, options);
}

// One labelled value of the webhook dialog: selectable, with a copy button
// that is off while there is nothing to copy.
QWidget *copyRow(QWidget *dialog, const char *name, const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *column = ui::bareColumn(row, 4);
    column->addWidget(mutedLabel(label, 12, QFont::DemiBold));
    auto *line = ui::rowIn(column, 6);
    // An empty value shows as a dash, but the copy button works with the value itself, so the dash
    // never reaches the clipboard.
    auto *box = new QLabel(value.isEmpty() ? i18n::kDash : value);
    box->setObjectName(QString::fromLatin1(name));
    // Without this QLabel guesses the format, and a value that looks like rich text would be
    // rendered as such.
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
    // The dialog as context object ends the connection with it. The value is captured by copy
    // because this function's arguments are gone by the time of a click.
    QObject::connect(copy, &QToolButton::clicked, dialog, [dialog, value] {
        QGuiApplication::clipboard()->setText(value);
        utils::detached(app_dialog::showAppAlert(dialog, i18n::tr("mkt2.sa.copied")), "copied note");
    });
    line->addWidget(copy, 0, Qt::AlignTop);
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
        // deleteLater() keeps the old cards alive until the event loop runs again, so a button
        // whose click is still being handled isn't destroyed under its handler; hiding takes them
        // off the screen meanwhile.
        for (QWidget *card : std::as_const(cards_)) {
            card->hide();
            card->deleteLater();
        }
        cards_ = cards;
        // Zero matches neither possible column count, so arrange() can't return early and places
        // the new cards even at an unchanged width.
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
        // At 899 px there is one column of 899 - 32 = 867 px; at 900 px there are two of (900 - 32
        // - 14) / 2 = 427 px. The 32 is both side margins and the 14 the gap, so a change to
        // either in the constructor must be repeated here.
        const int columns = width >= 900 ? 2 : 1;
        // A card is as tall as its wrapped buttons need at its width; the grid
        // rows follow the cards' minimum heights.
        const int cardWidth = (width - 32 - (columns - 1) * 14) / columns;
        // Comes before the early return, since a new width can wrap the buttons differently while
        // the column count stays. heightForWidth() gives -1 where height doesn't depend on width,
        // and qMax turns that into no minimum.
        for (QWidget *card : std::as_const(cards_))
            card->setMinimumHeight(qMax(0, card->heightForWidth(cardWidth)));
        if (columns == columns_)
            return;
        columns_ = columns;
        // Gives up the old cells first; for cards not yet in the layout, as after setCards(), this
        // does nothing.
        for (QWidget *card : std::as_const(cards_))
            layout_->removeWidget(card);
        // Both columns are set each time, because on the way from two to one the empty second
        // column must lose its stretch or it would go on taking width.
        for (int c = 0; c < 2; ++c)
            layout_->setColumnStretch(c, c < columns ? 1 : 0);
        // Fills row by row: with two columns the card at index 3 goes to row 3 / 2 = 1, column 3 %
        // 2 = 1. Adding a card also makes the grid its parent and so its owner.
        for (int i = 0; i < cards_.size(); ++i)
            layout_->addWidget(cards_.at(i), i / columns, i % columns);
    }

    QGridLayout *layout_;
    QList<QWidget *> cards_;
    // Column count of the last placement; 0 means the present cards have no cells yet.
    int columns_ = 0;
};

// The order at the end matters: load() comes after the grid and status view exist and changed is
// connected, because takeLoad() uses both and a signal sent before the connection would be lost.
// The totals are drawn once before that, so their row already stands while the first load runs.
SocialAccountsScreen::SocialAccountsScreen(QWidget *parent) : QWidget(parent), area_(new SocialAccountsArea(this))
{
    setObjectName(QStringLiteral("socialAccountsScreen"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 12);
    statsSlot_ = ui::addSlot(column);
    presentStats();

    auto *titleRow = ui::rowIn(column, 8);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("saTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setProperty("kind", QStringLiteral("appBarTitle"));
    titleRow->addWidget(title_, 1);
    // Read once at construction, while takeLoad() reads the permission again for the cards at each
    // good load.
    if (AppState::userCan(kManage)) {
        auto *add = new QPushButton(i18n::tr("act.newAccount"));
        add->setObjectName(QStringLiteral("saNew"));
        add->setAccessibleName(add->text());
        add->setIcon(icons::icon(QStringLiteral("add"), Qt::white));
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(form(std::nullopt), "social account form"); });
        titleRow->addWidget(add);
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("saRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, this, &SocialAccountsScreen::load);
    titleRow->addWidget(refresh);

    grid_ = new AccountCardGrid;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("saCards"));
    scroll->setWidget(grid_);
    // Lets the grid follow the viewport's width, which brings arrange() its resize events;
    // otherwise the column count would not adapt.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that came and went would change the viewport's width, near 900 px also the column
    // count, and so the height that decides about the bar. Keeping it on avoids that loop.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StatusViewOptions statusOptions;
    statusOptions.emptyText = i18n::tr("common.noData");
    status_ = new StatusView(QStringLiteral("sa"), scroll, [this] { load(); }, statusOptions);
    column->addWidget(status_, 1);
    connect(area_, &SocialAccountsArea::changed, this, &SocialAccountsScreen::takeLoad);
    load();
}

// ---- Loading --------------------------------------------------------------------------------

bool SocialAccountsScreen::isLoading() const { return area_->isLoading(); }
// Like its neighbours it passes on the area's state; the screen keeps no second copy that could
// fall out of step.
const QList<SocialAccountRow> &SocialAccountsScreen::accounts() const { return area_->accounts(); }
std::optional<QString> SocialAccountsScreen::error() const { return area_->error(); }
const SocialAccountTotals &SocialAccountsScreen::totals() const { return area_->totals(); }

// Returns without a result; that comes through the area's changed signal to takeLoad().
void SocialAccountsScreen::load() { area_->load(); }

void SocialAccountsScreen::takeLoad()
{
    // Cards and totals follow a load that worked, once every load asked for has ended.
    if (!area_->isLoading() && !area_->error()) {
        const bool canManage = AppState::userCan(kManage);
        QList<QWidget *> cards;
        // Cards are built anew rather than updated, so the account copies their buttons capture
        // match the list just loaded.
        for (const SocialAccountRow &account : area_->accounts())
            cards.append(accountCard(account, canManage));
        grid_->setCards(cards);
        presentStats();
    }
    // Runs also during a load or after a failed one, when the cards were left as they are and just
    // the title and status change.
    present();
}

void SocialAccountsScreen::present()
{
    // Loading is reported just when there is nothing to show: with 3 accounts on screen a reload
    // passes false for loading and for empty, so the cards stay in view, while a first load passes
    // true.
    const QList<SocialAccountRow> &accounts = area_->accounts();
    title_->setText(i18n::tr("nav.marketing.social") + QStringLiteral(" · ") + QString::number(accounts.size()));
    // A failed reload shows its error, not the cards of the load before.
    status_->present(area_->isLoading() && accounts.isEmpty(), area_->error(), accounts.isEmpty());
}

void SocialAccountsScreen::presentStats()
{
    const SocialAccountTotals &totals = area_->totals();
    const QList<StatCard> cards = {
        {i18n::tr("soc.total"), QString::number(totals.total), QStringLiteral("hub"), T::accent},
        {i18n::tr("soc.connected"), QString::number(totals.connected), QStringLiteral("link"), palette::green},
        {i18n::tr("soc.followers"), QString::number(totals.followers), QStringLiteral("groups"), palette::violet},
        {i18n::tr("soc.posts"), QString::number(totals.posts), QStringLiteral("article"), palette::amber}};
    // The returned row is kept because the next call hands it back to be replaced.
    statsRow_ = StatCardsRow::replace(statsRow_, statsSlot_, cards, QStringLiteral("saStats"));
}

// ---- Cards ----------------------------------------------------------------------------------

QPushButton *SocialAccountsScreen::cardBtn(const char *name, const QString &icon, const QString &label,
                                           std::function<void(QPushButton *)> onPressed, bool danger)
{
    ui::ButtonLook look{.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::small, .iconSize = 15};
    if (danger) {
        look.tone = palette::red;
        look.border = palette::red;
    }
    QPushButton *button = ui::labelButton(QString::fromLatin1(name), label, icon, look);
    // The handler gets the button itself, so that it can be passed on to withButtonOff().
    connect(button, &QPushButton::clicked, this, [button, onPressed] { onPressed(button); });
    return button;
}

QWidget *SocialAccountsScreen::statCol(const QString &value, const QString &label)
{
    auto *box = new QWidget;
    QVBoxLayout *column = ui::bareColumn(box, 2);
    QLabel *number = plainLabel(value, 16, QFont::Bold);
    number->setObjectName(QStringLiteral("saCounter"));
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    QLabel *caption = mutedLabel(label, 11.5);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return box;
}

QWidget *SocialAccountsScreen::accountCard(const SocialAccountRow &account, bool canManage)
{
    const QString platform = account.platform;
    const QString platformLabel = social_platforms::platformLabel(platform);
    const QString name = account.accountName;
    const QString title = name.isEmpty() ? platformLabel : name;

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("saCard"));
    card->setProperty("kind", QStringLiteral("card"));
    card->setAccessibleName(title);
    auto *column = ui::paddedColumn(card, {14, 14, 14, 12}, 10);

    auto *head = ui::rowIn(column, 10);
    const bool active = account.isActive;
    // The muted colour is the one sign of an inactive account; its buttons stay the same.
    QLabel *icon = iconLabel(social_platforms::cardIcon(platform), active ? T::accent : T::muted, 26);
    icon->setObjectName(QStringLiteral("saCardIcon"));
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }").arg(T::field.name()));
    head->addWidget(icon);
    auto *names = ui::columnIn(head, 2, 1);
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(QStringLiteral("saCardTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    titleLabel->setFont(bold);
    names->addWidget(titleLabel);
    // Anything but "user", an empty value included, reads as company.
    const QString owner = i18n::tr(account.ownerType == u"user" ? "mkt2.sa.ownerUser" : "mkt2.sa.ownerCompany");
    QLabel *subtitle = mutedLabel(platformLabel + QStringLiteral(" · ") + owner, 12);
    subtitle->setObjectName(QStringLiteral("saCardSubtitle"));
    names->addWidget(subtitle);
    QString status = account.connectionStatus;
    if (status.isEmpty())
        status = QStringLiteral("pending");
    // Connected has a pill of its own, with the label the totals row uses; other statuses, and an
    // empty one as "pending", go through statusPill().
    Pill *pill = status == u"connected" ? new Pill(i18n::tr("soc.connected"), kConnectedGreen, true)
                                        : entity_list::makePill(entity_list::statusPill(status));
    pill->setObjectName(QStringLiteral("saCardStatus"));
    head->addWidget(pill, 0, Qt::AlignTop);

    const QString &lastError = account.lastErrorMessage;
    // Shown whatever the status says, so a connected account can still carry an error line.
    if (!lastError.isEmpty()) {
        QLabel *line = wrappedLabel(QStringLiteral("⚠ ") + lastError, 12);
        line->setObjectName(QStringLiteral("saCardError"));
        line->setStyleSheet(QStringLiteral("color: %1;").arg(palette::red.name()));
        column->addWidget(line);
    }
    column->addWidget(makeDivider());
    auto *counters = ui::rowIn(column);
    counters->addWidget(statCol(QString::number(account.followers), i18n::tr("mkt2.sa.followers")), 1);
    counters->addWidget(statCol(QString::number(account.following), i18n::tr("mkt2.sa.following")), 1);
    counters->addWidget(statCol(QString::number(account.posts), i18n::tr("mkt2.sa.posts")), 1);

    // Without a sync time the line is left out.
    if (const std::optional<QDateTime> &synced = account.lastSyncAt) {
        QLabel *line = mutedLabel(i18n::tr("mkt2.sa.lastSync") + QStringLiteral(": ")
                                      + i18n::fmtShortDateTime(synced->toLocalTime()), 11.5);
        line->setObjectName(QStringLiteral("saCardLastSync"));
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
    }
    if (!canManage)
        return card;

    // Takes up spare height, so two cards of unequal content in one row both have their buttons at
    // the bottom.
    column->addStretch(1);
    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("saCardButtons"));
    // The wrapping buttons make the card's height depend on its width, which is why arrange() asks
    // for heightForWidth().
    auto *flow = ui::paddedFlow(buttons, {}, 6, 6);
    // The handlers below capture the id or a copy of the account, not the reference, which points
    // into the area's list and may not outlast a reload.
    const qint64 id = account.id;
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
    // Comes after the last addWidget(), since findChildren() sees just the buttons already placed
    // here. The account's name goes along because the same labels repeat from card to card.
    for (QPushButton *button : buttons->findChildren<QPushButton *>())
        ui::nameForRow(button, account.nameOrKey());
    column->addWidget(buttons);
    return card;
}

// ---- Actions --------------------------------------------------------------------------------

void SocialAccountsScreen::toast(const QString &message, ConfirmType type)
{
    // Doesn't wait for the alert, so the caller carries on at once. Types other than error, danger
    // and success leave the title at its default.
    app_dialog::AlertOptions options;
    options.type = type;
    if (type == ConfirmType::error || type == ConfirmType::danger)
        options.title = i18n::tr("common.error");
    else if (type == ConfirmType::success)
        options.title = i18n::tr("common.done");
    utils::detached(app_dialog::showAppAlert(this, message, options), "social accounts note");
}

QCoro::Task<> SocialAccountsScreen::form(std::optional<SocialAccountRow> account)
{
    // The coroutine can outlive the screen. After a co_await this pointer is null if the screen is
    // gone, and then no member may be touched.
    QPointer self(this);
    std::optional<SocialAccountDetail> shown;
    // An edit first turns the list row into the detail the wizard takes; for a new account shown
    // stays empty.
    if (account) {
        shown = co_await SocialAccountsArea::formObject(*account);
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
        // Facebook's text is also the fallback for other platforms. A result of kind saved reloads
        // the list without a note.
        const char *key = result.platform == u"whatsapp"    ? "mkt2.sa.waConnected"
                          : result.platform == u"instagram" ? "mkt2.sa.igConnected"
                                                            : "mkt2.sa.fbConnected";
        toast(i18n::tr(key), ConfirmType::success);
    }
}

QCoro::Task<> SocialAccountsScreen::remove(SocialAccountRow account)
{
    const qint64 id = account.id;
    // Binds area and id into the deletion that confirmedDelete() receives, so nothing is sent from
    // here directly. A refusal appears as an error alert.
    const app_dialog::Delete remove = app_dialog::areaDelete(area_, &SocialAccountsArea::remove, id);
    co_await app_dialog::confirmedDelete(this, account.nameOrKey(), remove, i18n::tr("common.delete") + QLatin1Char('?'),
                                         app_dialog::RefusalShown::errorAlert);
}

QCoro::Task<> SocialAccountsScreen::action(qint64 id, QString verb, QPointer<QPushButton> button)
{
    QPointer self(this);
    // The verb is "test" or "sync". Unlike the two Facebook syncs, this method asks for no load()
    // afterwards.
    const Fetched<QString> outcome = co_await withButtonOff(button, area_->runAction(id, verb));
    if (!self)
        co_return;
    if (outcome.failure) {
        toast(*outcome.failure, ConfirmType::error);
        co_return;
    }
    // The message that came back wins; an empty one gives way to the general done text.
    toast(outcome.value.isEmpty() ? i18n::tr("common.done") : outcome.value, ConfirmType::success);
}

QCoro::Task<> SocialAccountsScreen::syncFacebookComments(qint64 id, QPointer<QPushButton> button)
{
    QPointer self(this);
    // Called on the class, not on area_, so it works without this screen's area, and the reload is
    // asked for separately at the end.
    const Fetched<QString> outcome = co_await withButtonOff(button, SocialAccountsArea::syncFacebookComments(id));
    if (!self)
        co_return;
    const QString title = i18n::tr("mkt2.sa.syncComments");
    if (outcome.failure) {
        co_await alert(this, *outcome.failure, title, ConfirmType::error);
        co_return;
    }
    // The reload waits for this alert. The screen can go away during that wait too, hence the
    // second check.
    co_await alert(this, outcome.value, title, ConfirmType::success);
    if (self)
        load();
}

QCoro::Task<> SocialAccountsScreen::fullSyncFacebook(qint64 id, QPointer<QPushButton> button)
{
    QPointer self(this);
    const Fetched<QString> outcome = co_await withButtonOff(button, SocialAccountsArea::fullSyncFacebook(id));
    if (!self)
        co_return;
    // Failure and success have different titles here, where the comments sync uses one for both. A
    // failure ends without a reload.
    if (outcome.failure) {
        const QString title = i18n::tr("mkt2.sa.fullSyncFail");
        co_await alert(this, *outcome.failure, title, ConfirmType::error);
        co_return;
    }
    const QString title = i18n::tr("mkt2.sa.fullSyncDone");
    co_await alert(this, outcome.value, title, ConfirmType::success);
    if (self)
        load();
}

QCoro::Task<> SocialAccountsScreen::showWebhookInfo(SocialAccountRow account)
{
    QPointer self(this);
    // The account isn't used after this call, so it can be moved into it.
    const SocialWebhookInfo info = co_await SocialAccountsArea::webhookInfo(std::move(account));
    if (!self)
        co_return;
    const QString address = info.address;
    const QString token = info.token;
    // The builder holds its own copies of both strings and so depends neither on info nor on the
    // screen.
    const responsive::ContentBuilder build = [address, token](QWidget *parent) -> QWidget * {
        auto *dialog = new QWidget(parent);
        dialog->setObjectName(QStringLiteral("saWebhookDialog"));
        auto *column = ui::paddedColumn(dialog, {20, 18, 20, 16}, 12);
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
    // The result is ignored, as the dialog just displays values.
    co_await responsive::showAppModal<bool>(this, build, options);
}

QCoro::Task<> SocialAccountsScreen::openRules(SocialAccountRow account)
{
    // Calls the free function of the same name in the namespace, not this method. Nothing follows
    // the wait, so no QPointer check is needed.
    co_await social_accounts_screen::openRules(this, account.id, account.nameOrKey());
}
