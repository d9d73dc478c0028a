#include "screens/calls/pbx_accounts_screen.h"

#include "screens/calls/pbx_account_form.h"
#include "screens/calls/pbx_rule_form.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/page_header.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum PbxPage { pbxLoading, pbxError, pbxContent };
const QString kNone = QStringLiteral("—");

bool canManage() { return AppState::userCan(QStringLiteral("integrations.manage")); }
QString valueOf(const Json &row, const char *key) { return models::asString(models::member(row, key)); }

QColor providerColor(const QString &provider)
{
    if (provider == u"viva")
        return T::accent;
    if (provider == u"ucom")
        return palette::violet;
    return T::muted;
}

PillInfo statusInfo(const QString &status)
{
    if (status == u"connected")
        return {QStringLiteral("Connected"), palette::green};
    if (status == u"error")
        return {QStringLiteral("Error"), palette::red};
    if (status == u"pending")
        return {QStringLiteral("Pending"), palette::amber};
    if (status == u"disconnected")
        return {QStringLiteral("Disconnected"), T::muted};
    return {kNone, T::muted};
}

Pill *statusPill(const QString &status)
{
    const PillInfo info = statusInfo(status);
    return new Pill(info.label, info.color, true);
}

QString lastEvent(const Json &account)
{
    const std::optional<QDateTime> at = models::asDate(models::member(account, "last_event_at"));
    return at ? i18n::fmtShortDateTime(*at) : kNone;
}

// What a reader without the right sees of an address: its secret masked.
QString shownAddress(const Json &account)
{
    const QString secret = valueOf(account, "webhook_secret");
    return canManage() || secret.isEmpty() ? pbx::webhookUrl(secret) : pbx::webhookUrl(QString(8, QChar(0x2022)));
}

QString accountPath(const Json &account)
{
    return QStringLiteral("/pbx-accounts/") + QString::number(models::asInt(models::member(account, "id")));
}

// A wrapped muted text of at most `lines` lines.
QLabel *clampedLines(const QString &text, double pixels, int lines)
{
    QLabel *label = wrappedLabel(text, pixels);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    return label;
}

QPushButton *addButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), text);
    button->setObjectName(name);
    button->setProperty("kind", QStringLiteral("primary"));
    return button;
}

} // namespace

namespace pbx {

QList<Json> objectsIn(const Json &object, const char *key)
{
    QList<Json> out;
    const Json &list = models::member(object, key);
    if (!list.is_array())
        return out;
    for (const Json &item : list) {
        if (item.is_object())
            out.append(item);
    }
    return out;
}

QToolButton *smallButton(const QString &objectName, const QString &icon, const QColor &color, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icons::icon(icon, color));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

QCoro::Task<bool> confirmDelete(QWidget *context, QString message)
{
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr("common.delete") + u'?';
    options.cancelText = i18n::tr("common.cancel");
    options.type = ConfirmType::danger;
    co_return co_await app_dialog::showAppConfirm(context, std::move(message), i18n::tr("common.delete"), options);
}

QCoro::Task<std::optional<QString>> store(bool editing, QString path, Json body)
{
    try {
        if (editing)
            co_await ApiClient::instance().put(std::move(path), std::move(body));
        else
            co_await ApiClient::instance().post(std::move(path), std::move(body));
    } catch (const ApiException &e) {
        co_return e.error;
    }
    co_return std::nullopt;
}

QString webhookUrl(const QString &secret) { return ApiClient::instance().baseUrl() + QStringLiteral("/api/pbx-webhook/") + secret; }

QStringList providerKeys() { return {QStringLiteral("viva"), QStringLiteral("ucom"), QStringLiteral("generic")}; }

QString providerLabel(const QString &provider)
{
    if (provider == u"viva")
        return QStringLiteral("VIVA Armenia");
    if (provider == u"ucom")
        return QStringLiteral("Ucom");
    if (provider == u"generic")
        return QStringLiteral("Generic / Asterisk webhook");
    return provider;
}

} // namespace pbx

PbxAccountsScreen::PbxAccountsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pbxAccountsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#pbxAccountsScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new PageHeader(i18n::tr("pbx.title"));
    QToolButton *refresh = header->addIconButton(QStringLiteral("refresh"), i18n::tr("common.refresh"));
    refresh->setObjectName(QStringLiteral("pbxRefresh"));
    connect(refresh, &QToolButton::clicked, this, &PbxAccountsScreen::reload);
    column->addWidget(header);

    stack_ = new QStackedWidget;
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    spinnerColumn->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    stack_->insertWidget(pbxLoading, spinnerBox);
    auto *errorBox = new QWidget;
    auto *errorColumn = new QVBoxLayout(errorBox);
    errorColumn->addStretch();
    errorText_ = wrappedLabel(QString(), 14);
    errorText_->setObjectName(QStringLiteral("pbxErrorText"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorText_);
    auto *retry = new QPushButton(i18n::tr("common.retry"));
    retry->setObjectName(QStringLiteral("pbxRetry"));
    retry->setProperty("kind", QStringLiteral("primary"));
    connect(retry, &QPushButton::clicked, this, &PbxAccountsScreen::reload);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    stack_->insertWidget(pbxError, errorBox);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    contentSlot_ = new QVBoxLayout(holder);
    contentSlot_->setContentsMargins(20, 12, 20, 20);
    scroll->setWidget(holder);
    stack_->insertWidget(pbxContent, scroll);
    column->addWidget(stack_, 1);
    // A change of rights shows or hides the managing buttons at once.
    if (AppState *state = AppState::instance()) {
        connect(state, &AppState::changed, this, [this] {
            if (!loading_ && !error_ && canManage() != shownManage_)
                present();
        });
    }
    reload();
}

void PbxAccountsScreen::reload() { utils::detached(load(), "PBX accounts"); }

QCoro::Task<> PbxAccountsScreen::load()
{
    QPointer self(this);
    loading_ = true;
    error_.reset();
    present();
    // Both requests run together.
    QCoro::Task<Json> accountsReply = ApiClient::instance().get(QStringLiteral("/pbx-accounts"));
    QCoro::Task<Json> rulesReply = ApiClient::instance().get(QStringLiteral("/pbx-accounts/rules"));
    std::optional<QString> failure;
    Json accounts, rules;
    try {
        accounts = co_await std::move(accountsReply);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    try {
        rules = co_await std::move(rulesReply);
    } catch (const ApiException &e) {
        if (!failure)
            failure = e.error;
    }
    if (!self)
        co_return;
    loading_ = false;
    if (failure) {
        error_ = failure;
    } else {
        accounts_ = pbx::objectsIn(accounts, "data");
        rules_ = pbx::objectsIn(rules, "data");
    }
    present();
}

QCoro::Task<> PbxAccountsScreen::deleteRow(QString path, QString message)
{
    QPointer self(this);
    const bool yes = co_await pbx::confirmDelete(this, std::move(message));
    if (!self || !yes)
        co_return;
    try {
        co_await ApiClient::instance().del(path);
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (self)
        reload();
}

void PbxAccountsScreen::copy(const QString &value)
{
    QGuiApplication::clipboard()->setText(value);
    SnackBar::enqueue(this, i18n::tr("pbx.copied"));
}

void PbxAccountsScreen::present()
{
    if (loading_) {
        stack_->setCurrentIndex(pbxLoading);
        return;
    }
    if (error_) {
        errorText_->setText(*error_);
        stack_->setCurrentIndex(pbxError);
        return;
    }
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    shownManage_ = canManage();
    content_ = buildContent();
    contentSlot_->addWidget(content_);
    stack_->setCurrentIndex(pbxContent);
}

QWidget *PbxAccountsScreen::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(buildHead());
    column->addWidget(buildAccounts());
    column->addWidget(buildRules());
    column->addStretch();
    return content;
}

QWidget *PbxAccountsScreen::buildHead()
{
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *subtitle = mutedLabel(i18n::tr("pbx.subtitle"), 13);
    subtitle->setWordWrap(true);
    row->addWidget(subtitle, 1);
    if (canManage()) {
        QPushButton *add = addButton(QStringLiteral("pbxAddAccount"), i18n::tr("pbx.addAccount"));
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(openAccountForm(std::nullopt), "PBX account form"); });
        row->addWidget(add);
    }
    return head;
}

QCoro::Task<> PbxAccountsScreen::openAccountForm(std::optional<Json> account)
{
    QPointer self(this);
    if (account) {
        try {
            const Json reply = co_await ApiClient::instance().get(accountPath(*account));
            if (const Json &full = models::member(reply, "data"); full.is_object())
                account = full;
        } catch (const ApiException &e) {
            if (self)
                SnackBar::enqueue(this, e.error);
            co_return;
        }
        if (!self)
            co_return;
    }
    co_await pbx::openAccountForm(this, std::move(account), AppState::companyUsers());
    if (self)
        reload();
}

QCoro::Task<> PbxAccountsScreen::openRuleForm(std::optional<Json> rule)
{
    QPointer self(this);
    co_await pbx::openRuleForm(this, std::move(rule), accounts_);
    if (self)
        reload();
}

QWidget *PbxAccountsScreen::webhookCell(const Json &account)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("pbxWebhookBox"));
    box->setStyleSheet(QStringLiteral("#pbxWebhookBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(theme::css(T::field), theme::css(T::border)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 4, 4, 4);
    ElidedLabel *address = elidedLine(shownAddress(account), 12, T::muted);
    address->setObjectName(QStringLiteral("pbxWebhook"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    address->setFont(mono);
    row->addWidget(address, 1);
    if (canManage()) {
        QToolButton *copyButton = pbx::smallButton(QStringLiteral("pbxCopyWebhook"), QStringLiteral("content_copy"), T::muted, i18n::tr("common.copy"));
        const QString url = pbx::webhookUrl(valueOf(account, "webhook_secret"));
        connect(copyButton, &QToolButton::clicked, this, [this, url] { copy(url); });
        row->addWidget(copyButton);
    }
    return box;
}

QWidget *PbxAccountsScreen::accountCard(const Json &account)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("pbxAccountCard"));
    card->setProperty("kind", QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    QLabel *phone = iconLabel(QStringLiteral("phone"), models::asBool(models::member(account, "is_active")) ? T::accent : T::muted, 18);
    head->addWidget(phone);
    head->addWidget(elidedLine(models::asString(models::member(account, "account_label"), kNone), 15, T::text, QFont::DemiBold), 1);
    const QString provider = models::asString(models::member(account, "provider"), QStringLiteral("generic"));
    head->addWidget(new Pill(pbx::providerLabel(provider), providerColor(provider), true));
    if (canManage()) {
        auto *menu = new QMenu(card);
        menu->setObjectName(QStringLiteral("pbxAccountMenu"));
        QAction *edit = menu->addAction(i18n::tr("common.edit"));
        edit->setObjectName(QStringLiteral("pbxEditAccount"));
        connect(edit, &QAction::triggered, this, [this, account] { utils::detached(openAccountForm(account), "PBX account form"); });
        QAction *remove = menu->addAction(i18n::tr("common.delete"));
        remove->setObjectName(QStringLiteral("pbxDeleteAccount"));
        const QString path = accountPath(account);
        connect(remove, &QAction::triggered, this, [this, path] { utils::detached(deleteRow(path, i18n::tr("pbx.deleteAccountConfirm")), "PBX account delete"); });
        QToolButton *more = pbx::smallButton(QStringLiteral("pbxAccountMore"), QStringLiteral("more_vert"), T::muted, i18n::tr("common.actions"));
        more->setPopupMode(QToolButton::InstantPopup);
        more->setMenu(menu);
        head->addWidget(more);
    }
    column->addLayout(head);
    auto *line = new QHBoxLayout;
    line->addWidget(statusPill(valueOf(account, "connection_status")));
    if (models::asBool(models::member(account, "ai_enabled")))
        line->addWidget(new Pill(QStringLiteral("AI"), palette::violet, true));
    line->addWidget(mutedLabel(i18n::tr("pbx.lastEvent") + QStringLiteral(": ") + lastEvent(account), 12));
    line->addStretch();
    column->addLayout(line);
    column->addWidget(webhookCell(account));
    if (const QString problem = valueOf(account, "last_error_message"); !problem.isEmpty()) {
        QLabel *warning = clampedLines(QStringLiteral("⚠ ") + problem, 12, 2);
        warning->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
        column->addWidget(warning);
    }
    return card;
}

QWidget *PbxAccountsScreen::buildAccounts()
{
    if (accounts_.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("pbx.noAccounts"), 13);
        none->setObjectName(QStringLiteral("pbxNoAccounts"));
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    auto *table = new ResponsiveTable;
    table->setObjectName(QStringLiteral("pbxAccounts"));
    TableSetup<Json> setup;
    setup.fitRows = true;
    setup.rows = accounts_;
    const bool manage = canManage();
    setup.columns = {
        {i18n::tr("common.name"), [](const Json &a) {
             TableCell cell = TableCell::of(models::asString(models::member(a, "account_label"), kNone));
             cell.bold = true;
             return cell;
         }},
        {i18n::tr("pbx.provider"), [](const Json &a) {
             const QString provider = models::asString(models::member(a, "provider"), QStringLiteral("generic"));
             return TableCell::ofPill(PillInfo{pbx::providerLabel(provider), providerColor(provider)});
         }},
        {i18n::tr("pbx.colWebhookUrl"), [this, manage](const Json &a) {
             TableCell cell = TableCell::of(shownAddress(a));
             cell.color = T::muted;
             if (manage) {
                 const QString url = pbx::webhookUrl(valueOf(a, "webhook_secret"));
                 cell.actions = {CellAction{QStringLiteral("content_copy"), T::muted, i18n::tr("common.copy"), [this, url] { copy(url); }}};
             }
             return cell;
         }, false, 300.0},
        {i18n::tr("contacts.status"), [](const Json &a) { return TableCell::ofPill(statusInfo(valueOf(a, "connection_status"))); }},
        {QStringLiteral("AI"), [](const Json &a) {
             const bool on = models::asBool(models::member(a, "ai_enabled"));
             TableCell cell = TableCell::of(on ? QStringLiteral("✓") : kNone);
             cell.color = on ? palette::green : T::muted;
             return cell;
         }},
        {i18n::tr("pbx.lastEvent"), [](const Json &a) {
             TableCell cell = TableCell::of(lastEvent(a));
             cell.color = T::muted;
             return cell;
         }},
        {i18n::tr("common.actions"), [this, manage](const Json &a) {
             if (!manage)
                 return TableCell::of(QString());
             const QString path = accountPath(a);
             return TableCell::ofActions({
                 CellAction{QStringLiteral("edit"), T::accent, i18n::tr("common.edit"), [this, a] {
                     utils::detached(openAccountForm(a), "PBX account form");
                 }},
                 CellAction{QStringLiteral("delete_outline"), palette::red, i18n::tr("common.delete"), [this, path] {
                     utils::detached(deleteRow(path, i18n::tr("pbx.deleteAccountConfirm")), "PBX account delete");
                 }},
             });
         }, false, 110.0},
    };
    setup.cardBuilder = [this](const Json &a) { return accountCard(a); };
    table->configure(std::move(setup));
    return table;
}

QWidget *PbxAccountsScreen::ruleCard(const Json &rule)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("pbxRuleCard"));
    auto *column = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    head->addWidget(plainLabel(models::asString(models::member(rule, "name"), kNone), 14, QFont::Bold), 1);
    if (!models::asBool(models::member(rule, "is_active")))
        head->addWidget(new Pill(i18n::tr("pbx.inactive"), T::muted, true));
    if (canManage()) {
        QToolButton *edit = pbx::smallButton(QStringLiteral("pbxEditRule"), QStringLiteral("edit"), T::accent, i18n::tr("common.edit"));
        connect(edit, &QToolButton::clicked, this, [this, rule] { utils::detached(openRuleForm(rule), "PBX rule form"); });
        head->addWidget(edit);
        QToolButton *remove = pbx::smallButton(QStringLiteral("pbxDeleteRule"), QStringLiteral("delete_outline"), palette::red, i18n::tr("common.delete"));
        const QString path = QStringLiteral("/pbx-accounts/rules/") + QString::number(models::asInt(models::member(rule, "id")));
        connect(remove, &QToolButton::clicked, this, [this, path] { utils::detached(deleteRow(path, i18n::tr("pbx.deleteRuleConfirm")), "PBX rule delete"); });
        head->addWidget(remove);
    }
    column->addLayout(head);
    QString scope = i18n::tr("pbx.allAccounts");
    if (const std::optional<qint64> account = models::asIntOrNull(models::member(rule, "pbx_account_id"))) {
        scope = u'#' + QString::number(*account);
        for (const Json &a : accounts_) {
            if (models::asInt(models::member(a, "id")) == *account && !valueOf(a, "account_label").isEmpty())
                scope = valueOf(a, "account_label");
        }
    }
    QLabel *scopeLabel = mutedLabel(scope, 12);
    scopeLabel->setObjectName(QStringLiteral("pbxRuleScope"));
    column->addWidget(scopeLabel);
    if (const QString description = valueOf(rule, "description"); !description.isEmpty()) {
        column->addWidget(clampedLines(description, 12.5, 2));
    }
    QLabel *instructions = clampedLines(valueOf(rule, "instructions"), 12.5, 4);
    instructions->setObjectName(QStringLiteral("pbxRuleInstructions"));
    instructions->setMaximumHeight(instructions->maximumHeight() + 16);
    instructions->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 8px; }")
                                    .arg(theme::css(T::muted), theme::css(T::field)));
    column->addWidget(instructions);
    return card;
}

QWidget *PbxAccountsScreen::buildRules()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("pbxRules"));
    card->setProperty("kind", QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    head->addWidget(iconLabel(QStringLiteral("smart_toy"), T::accent, 18));
    head->addWidget(plainLabel(i18n::tr("pbx.systemRules"), 15, QFont::Bold), 1);
    if (canManage()) {
        QPushButton *add = addButton(QStringLiteral("pbxNewRule"), i18n::tr("pbx.newRule"));
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(openRuleForm(std::nullopt), "PBX rule form"); });
        head->addWidget(add);
    }
    column->addLayout(head);
    auto *line = new QFrame;
    line->setProperty("kind", QStringLiteral("divider"));
    line->setFixedHeight(1);
    column->addWidget(line);
    if (rules_.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("pbx.noRules"), 13);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    for (const Json &rule : rules_)
        column->addWidget(ruleCard(rule));
    return card;
}
