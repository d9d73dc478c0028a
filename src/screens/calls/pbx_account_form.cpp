#include "screens/calls/pbx_account_form.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/calls/pbx_accounts_screen.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Language {
    const char *value;
    const char *label;
};
const Language kLanguages[] = {{"hy-AM", "pbx.langHy"}, {"ru-RU", "pbx.langRu"}, {"en-US", "pbx.langEn"}};

QString textOf(const std::optional<Json> &account, const char *key, const QString &fallback = QString())
{
    return account ? models::asString(models::member(*account, key), fallback) : fallback;
}

bool flagOf(const std::optional<Json> &account, const char *key, bool whenNew)
{
    return account ? models::asBool(models::member(*account, key)) : whenNew;
}

QString userEntry(const User &user)
{
    const QString name = models::joinedName(user.firstName, user.lastName);
    return name.isEmpty() ? user.email : name;
}

QLineEdit *lineField(const QString &objectName, const QString &text, const QString &hint = QString())
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    return edit;
}

QCheckBox *switchBox(const QString &objectName, const QString &label, bool on)
{
    auto *box = new QCheckBox(label);
    box->setObjectName(objectName);
    box->setChecked(on);
    return box;
}

// A muted 16-pixel icon and a bold title, with room above and below.
QWidget *sectionTitle(const QString &icon, const QString &title)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 14, 0, 6);
    row->setSpacing(8);
    row->addWidget(iconLabel(icon, T::muted, 16));
    row->addWidget(plainLabel(title, 13, QFont::Bold), 1);
    return box;
}

} // namespace

namespace pbx {

QString newSecret()
{
    QByteArray bytes(24, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

QString assignedName(const Json &number, const QList<User> &users)
{
    const Json &user = models::member(number, "assigned_user");
    if (user.is_object()) {
        const QString name = models::joinedName(models::textAt(user, "first_name"), models::textAt(user, "last_name"));
        if (!name.isEmpty())
            return name;
        if (const QString email = models::textAt(user, "email"); !email.isEmpty())
            return email;
    }
    const std::optional<qint64> id = models::asIntOrNull(models::member(number, "assigned_user_id"));
    if (!id || *id == 0)
        return QString();
    for (const User &u : users) {
        if (u.id == *id)
            return u.fullName();
    }
    return QStringLiteral("User #") + QString::number(*id);
}

QCoro::Task<> openAccountForm(QWidget *context, std::optional<Json> account, QList<User> users)
{
    const responsive::ContentBuilder build = [account, users](QWidget *parent) -> QWidget * {
        return new PbxAccountForm(account, users, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 720;
    co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace pbx

PbxAccountForm::PbxAccountForm(std::optional<Json> account, QList<User> users, QWidget *parent)
    : QWidget(parent), account_(std::move(account)), users_(std::move(users))
{
    setObjectName(QStringLiteral("pbxAccountForm"));
    secret_ = isEdit() ? textOf(account_, "webhook_secret") : pbx::newSecret();
    if (account_)
        numbers_ = pbx::objectsIn(*account_, "numbers");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    const QString heading = i18n::tr(isEdit() ? "pbx.editAccount" : "pbx.addPbxAccount");
    column->addWidget(plainLabel(heading, 17, QFont::DemiBold));
    setRouteTitle(this, heading);

    label_ = lineField(QStringLiteral("pbxFormLabel"), textOf(account_, "account_label"), QStringLiteral("VIVA Main Line"));
    column->addWidget(ui::labeled(i18n::tr("common.name") + QStringLiteral(" *"), label_));
    provider_ = new QComboBox;
    provider_->setObjectName(QStringLiteral("pbxFormProvider"));
    for (const QString &key : pbx::providerKeys())
        provider_->addItem(pbx::providerLabel(key), key);
    // A key the table does not know stays what is shown and saved.
    const QString provider = textOf(account_, "provider", QStringLiteral("viva"));
    if (provider_->findData(provider) < 0)
        provider_->addItem(provider, provider);
    provider_->setCurrentIndex(provider_->findData(provider));
    column->addWidget(ui::labeled(i18n::tr("pbx.provider"), provider_));
    buildConnection(column);
    buildAi(column);
    buildSwitches(column);
    if (isEdit())
        buildNumbers(column);

    save_ = new BusyButton(QStringLiteral("pbxFormSave"), 15);
    save_->setLabel(i18n::tr("common.save"));
    save_->setAccessibleName(i18n::tr("common.save"));
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "PBX account save"); });
    setRoutePrimary(save_);
    column->addSpacing(8);
    column->addWidget(save_, 0, Qt::AlignRight);
}

void PbxAccountForm::buildSwitches(QVBoxLayout *column)
{
    autoLead_ = switchBox(QStringLiteral("pbxFormAutoLead"), i18n::tr("pbx.autoCreateLead"), flagOf(account_, "auto_create_lead", true));
    column->addWidget(autoLead_);
    syncAutoLead_ = switchBox(QStringLiteral("pbxFormSyncAutoLead"), i18n::tr("pbx.syncAutoCreateLead"),
                              flagOf(account_, "sync_auto_create_lead", false));
    column->addWidget(syncAutoLead_);
    QLabel *syncHint = mutedLabel(i18n::tr("pbx.syncAutoCreateLeadHint"), 12);
    syncHint->setWordWrap(true);
    column->addWidget(syncHint);
    isActive_ = switchBox(QStringLiteral("pbxFormActive"), i18n::tr("pbx.active"), flagOf(account_, "is_active", true));
    column->addWidget(isActive_);
}

void PbxAccountForm::buildConnection(QVBoxLayout *column)
{
    crmToPbx_ = new QWidget;
    auto *crm = new QVBoxLayout(crmToPbx_);
    crm->setContentsMargins(0, 0, 0, 0);
    crm->addWidget(sectionTitle(QStringLiteral("call_made"), i18n::tr("pbx.crmToPbx")));
    baseUrl_ = lineField(QStringLiteral("pbxFormBaseUrl"), textOf(account_, "atc_base_url"),
                         QStringLiteral("https://pbx.example.am/crmapi/v1"));
    crm->addWidget(ui::labeled(i18n::tr("pbx.baseUrl"), baseUrl_));
    authKey_ = lineField(QStringLiteral("pbxFormAuthKey"), textOf(account_, "atc_auth_key"));
    authKey_->setEchoMode(QLineEdit::Password);
    authKey_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    crm->addWidget(ui::labeled(i18n::tr("pbx.authKey"), authKey_));
    column->addWidget(crmToPbx_);
    // The exchange's own interface is not called for "ucom"; what was typed stays and is saved.
    const auto follow = [this] { crmToPbx_->setVisible(provider_->currentData().toString() != u"ucom"); };
    connect(provider_, &QComboBox::currentIndexChanged, this, follow);
    follow();

    column->addWidget(sectionTitle(QStringLiteral("call_received"), i18n::tr("pbx.pbxToCrm")));
    webhookField_ = copyableField(column, QStringLiteral("pbxFormWebhook"), i18n::tr("pbx.webhookUrlGive"), pbx::webhookUrl(secret_));
    QToolButton *regenerate = pbx::smallButton(QStringLiteral("pbxFormRegenerate"), QStringLiteral("refresh"), T::muted, i18n::tr("pbx.regenerate"));
    connect(regenerate, &QToolButton::clicked, this, [this] { utils::detached(regenerateSecret(), "PBX secret"); });
    secretField_ = copyableField(column, QStringLiteral("pbxFormSecret"), i18n::tr("pbx.secret"), secret_, regenerate);
}

QLineEdit *PbxAccountForm::copyableField(QVBoxLayout *column, const QString &objectName, const QString &label,
                                         const QString &value, QWidget *extra)
{
    auto *edit = lineField(objectName, value);
    edit->setReadOnly(true);
    edit->setCursorPosition(0);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(ui::labeled(label, edit), 1);
    QToolButton *copyButton = pbx::smallButton(objectName + QStringLiteral("Copy"), QStringLiteral("content_copy"), T::muted, i18n::tr("common.copy"));
    // The field's text at the click: it follows a regenerated secret.
    connect(copyButton, &QToolButton::clicked, this, [this, edit] { copy(edit->text()); });
    row->addWidget(copyButton, 0, Qt::AlignBottom);
    if (extra)
        row->addWidget(extra, 0, Qt::AlignBottom);
    column->addLayout(row);
    return edit;
}

void PbxAccountForm::buildAi(QVBoxLayout *column)
{
    column->addWidget(sectionTitle(QStringLiteral("forum"), i18n::tr("pbx.aiSection")));
    aiEnabled_ = switchBox(QStringLiteral("pbxFormAi"), i18n::tr("pbx.aiEnabled"), flagOf(account_, "ai_enabled", true));
    column->addWidget(aiEnabled_);
    language_ = new QComboBox;
    language_->setObjectName(QStringLiteral("pbxFormLanguage"));
    for (const Language &l : kLanguages)
        language_->addItem(i18n::tr(l.label), QString::fromLatin1(l.value));
    language_->setCurrentIndex(qMax(0, language_->findData(textOf(account_, "transcript_language", QStringLiteral("hy-AM")))));
    column->addWidget(ui::labeled(i18n::tr("pbx.transcriptLang"), language_));
    aiPrompt_ = new QPlainTextEdit(textOf(account_, "ai_system_prompt"));
    aiPrompt_->setObjectName(QStringLiteral("pbxFormAiPrompt"));
    aiPrompt_->setPlaceholderText(i18n::tr("pbx.aiPromptHint"));
    aiPrompt_->setTabChangesFocus(true);
    aiPrompt_->setFixedHeight(aiPrompt_->fontMetrics().lineSpacing() * 4 + 16);
    aiPromptBox_ = ui::labeled(QStringLiteral("AI System Prompt"), aiPrompt_);
    aiPromptBox_->setVisible(aiEnabled_->isChecked());
    connect(aiEnabled_, &QCheckBox::toggled, aiPromptBox_, &QWidget::setVisible);
    column->addWidget(aiPromptBox_);
}

QComboBox *PbxAccountForm::operatorChoice(const QString &objectName, bool withNobody)
{
    auto *choice = new QComboBox;
    choice->setObjectName(objectName);
    if (withNobody)
        choice->addItem(i18n::tr("pbx.nobody"), QVariant());
    for (const User &user : users_)
        choice->addItem(userEntry(user), user.id);
    return choice;
}

void PbxAccountForm::buildNumbers(QVBoxLayout *column)
{
    column->addWidget(sectionTitle(QStringLiteral("phone"), i18n::tr("pbx.numbers")));
    QLabel *hint = mutedLabel(i18n::tr("pbx.numbersHint"), 12);
    hint->setWordWrap(true);
    column->addWidget(hint);
    numberRows_ = new QVBoxLayout;
    numberRows_->setSpacing(6);
    column->addLayout(numberRows_);
    showNumbers();

    newNumber_ = lineField(QStringLiteral("pbxNewNumber"), QString(), QStringLiteral("+374 XX XXXXXX"));
    newNumber_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    newExtension_ = lineField(QStringLiteral("pbxNewExtension"), QString(), i18n::tr("pbx.extPlaceholder"));
    auto *pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(ui::labeled(i18n::tr("pbx.phoneNumber"), newNumber_), 3, Qt::AlignTop);
    pair->addWidget(ui::labeled(i18n::tr("pbx.extension"), newExtension_), 2, Qt::AlignTop);
    column->addLayout(pair);
    newLabel_ = lineField(QStringLiteral("pbxNewLabel"), QString(), i18n::tr("pbx.rolePlaceholder"));
    column->addWidget(ui::labeled(i18n::tr("pbx.role"), newLabel_));
    newUser_ = operatorChoice(QStringLiteral("pbxNewOperator"), false);
    newUser_->setCurrentIndex(-1);
    add_ = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), QString());
    add_->setObjectName(QStringLiteral("pbxAddNumber"));
    add_->setAccessibleName(i18n::tr("common.add"));
    add_->setToolTip(i18n::tr("common.add"));
    connect(add_, &QPushButton::clicked, this, [this] { utils::detached(addNumber(), "PBX number add"); });
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(ui::labeled(i18n::tr("pbx.attachOperator"), newUser_), 1);
    line->addWidget(add_, 0, Qt::AlignBottom);
    column->addLayout(line);
    for (QLineEdit *edit : {newNumber_, newExtension_, newLabel_})
        connect(edit, &QLineEdit::textChanged, this, &PbxAccountForm::updateAddButton);
    connect(newUser_, &QComboBox::currentIndexChanged, this, &PbxAccountForm::updateAddButton);
    updateAddButton();
}

void PbxAccountForm::showNumbers()
{
    ui::clearLayout(numberRows_);
    if (numbers_.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("pbx.noNumbers"), 12.5);
        none->setObjectName(QStringLiteral("pbxNoNumbers"));
        numberRows_->addWidget(none);
    }
    for (const Json &number : numbers_)
        numberRows_->addWidget(numberRow(number));
}

QWidget *PbxAccountForm::numberRow(const Json &number)
{
    const qint64 id = models::asInt(models::member(number, "id"));
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("pbxNumberRow"));
    box->setStyleSheet(QStringLiteral("#pbxNumberRow { border: 1px solid %1; border-radius: 8px; }").arg(theme::css(T::border)));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->addWidget(plainLabel(models::textAt(number, "phone_number"), 13, QFont::Bold));
    QString details;
    if (const QString extension = models::textAt(number, "extension"); !extension.isEmpty())
        details += QStringLiteral("  ext ") + extension;
    if (const QString label = models::textAt(number, "label"); !label.isEmpty())
        details += QStringLiteral(" · ") + label;
    QLabel *detailLabel = mutedLabel(details, 12.5);
    detailLabel->setObjectName(QStringLiteral("pbxNumberDetails"));
    head->addWidget(detailLabel, 1);
    QToolButton *remove = pbx::smallButton(QStringLiteral("pbxDeleteNumber"), QStringLiteral("delete_outline"), palette::red, i18n::tr("common.delete"));
    connect(remove, &QToolButton::clicked, this, [this, id] { utils::detached(deleteNumber(id), "PBX number delete"); });
    head->addWidget(remove);
    column->addLayout(head);

    const QString name = pbx::assignedName(number, users_);
    auto *operatorLine = new QHBoxLayout;
    operatorLine->setSpacing(6);
    operatorLine->addWidget(iconLabel(name.isEmpty() ? QStringLiteral("person_off") : QStringLiteral("person"),
                                      name.isEmpty() ? T::muted : T::accent, 16));
    QLabel *operatorName = plainLabel(name.isEmpty() ? i18n::tr("pbx.noOperator") : name, 12.5);
    operatorName->setObjectName(QStringLiteral("pbxNumberOperator"));
    operatorName->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(name.isEmpty() ? T::muted : T::accent)));
    operatorLine->addWidget(operatorName, 1);
    column->addLayout(operatorLine);

    QComboBox *choice = operatorChoice(QStringLiteral("pbxNumberChoice"), true);
    const std::optional<qint64> assigned = models::asIntOrNull(models::member(number, "assigned_user_id"));
    choice->setCurrentIndex(assigned ? qMax(0, choice->findData(*assigned)) : 0);
    connect(choice, &QComboBox::activated, this, [this, id, choice](int index) {
        const QVariant user = choice->itemData(index);
        const std::optional<qint64> userId = user.isValid() ? std::optional<qint64>(user.toLongLong()) : std::nullopt;
        utils::detached(reassignNumber(id, userId), "PBX number operator");
    });
    column->addWidget(ui::labeled(i18n::tr("pbx.attachOperator"), choice));
    return box;
}

void PbxAccountForm::updateAddButton()
{
    const bool filled = !newNumber_->text().trimmed().isEmpty() && !newExtension_->text().trimmed().isEmpty()
                        && !newLabel_->text().trimmed().isEmpty() && newUser_->currentIndex() >= 0;
    add_->setEnabled(filled);
}

qint64 PbxAccountForm::accountId() const
{
    return account_ ? models::asInt(models::member(*account_, "id")) : 0;
}

QString PbxAccountForm::numbersPath() const
{
    return QStringLiteral("/pbx-accounts/") + QString::number(accountId()) + QStringLiteral("/numbers");
}

Json PbxAccountForm::body() const
{
    Json body = Json::object();
    body["provider"] = provider_->currentData().toString();
    body["account_label"] = label_->text().trimmed();
    body["atc_base_url"] = baseUrl_->text().trimmed();
    body["atc_auth_key"] = authKey_->text().trimmed();
    body["ai_enabled"] = aiEnabled_->isChecked();
    body["ai_system_prompt"] = aiPrompt_->toPlainText().trimmed();
    body["transcript_language"] = language_->currentData().toString();
    body["auto_create_lead"] = autoLead_->isChecked();
    body["sync_auto_create_lead"] = syncAutoLead_->isChecked();
    body["is_active"] = isActive_->isChecked();
    if (!isEdit())
        body["webhook_secret"] = secret_;
    return body;
}

QCoro::Task<> PbxAccountForm::save()
{
    if (saving_)
        co_return;
    if (label_->text().trimmed().isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("pbx.nameRequired"));
        co_return;
    }
    QPointer self(this);
    saving_ = true;
    save_->setBusy(true);
    const QString path = isEdit() ? QStringLiteral("/pbx-accounts/") + QString::number(accountId()) : QStringLiteral("/pbx-accounts");
    const bool editing = isEdit();
    Json payload = body();
    const std::optional<QString> refusal = co_await pbx::store(editing, path, std::move(payload));
    if (!self)
        co_return;
    saving_ = false;
    save_->setBusy(false);
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    SnackBar::enqueue(this, i18n::tr(editing ? "pbx.accountUpdated" : "pbx.accountCreated"));
    responsive::closeRoute(this, true);
}

QCoro::Task<> PbxAccountForm::regenerateSecret()
{
    if (!isEdit()) {
        applySecret(pbx::newSecret());
        co_return;
    }
    QPointer self(this);
    app_dialog::ConfirmOptions options;
    options.cancelText = i18n::tr("common.cancel");
    options.type = ConfirmType::warning;
    const bool yes = co_await app_dialog::showAppConfirm(this, i18n::tr("pbx.regenConfirm"), i18n::tr("pbx.regenerate"), options);
    if (!self || !yes)
        co_return;
    const QString path = QStringLiteral("/pbx-accounts/") + QString::number(accountId()) + QStringLiteral("/regenerate-secret");
    try {
        const Json reply = co_await ApiClient::instance().post(path);
        if (self)
            applySecret(models::asString(models::member(reply, "webhook_secret"), secret_));
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
    }
}

void PbxAccountForm::applySecret(const QString &secret)
{
    secret_ = secret;
    secretField_->setText(secret_);
    webhookField_->setText(pbx::webhookUrl(secret_));
    // The origin stays in view; the secret follows it.
    webhookField_->setCursorPosition(0);
}

void PbxAccountForm::copy(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    SnackBar::enqueue(this, i18n::tr("pbx.copied"));
}

QCoro::Task<> PbxAccountForm::addNumber()
{
    if (!add_->isEnabled())
        co_return;
    QPointer self(this);
    Json body = Json::object();
    body["phone_number"] = newNumber_->text().trimmed();
    body["extension"] = newExtension_->text().trimmed();
    body["label"] = newLabel_->text().trimmed();
    body["assigned_user_id"] = newUser_->currentData().toLongLong();
    // One add at a time: a second click would store the number twice.
    add_->setEnabled(false);
    std::optional<QString> refusal;
    try {
        co_await ApiClient::instance().post(numbersPath(), std::move(body));
    } catch (const ApiException &e) {
        refusal = e.error;
    }
    if (!self)
        co_return;
    if (refusal) {
        updateAddButton();
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    for (QLineEdit *edit : {newNumber_, newExtension_, newLabel_})
        edit->clear();
    newUser_->setCurrentIndex(-1);
    co_await reloadNumbers();
}

QCoro::Task<> PbxAccountForm::reassignNumber(qint64 numberId, std::optional<qint64> userId)
{
    QPointer self(this);
    const QString path = numbersPath() + u'/' + QString::number(numberId);
    Json body = Json::object();
    body["assigned_user_id"] = models::orNull(userId);
    bool patched = true;
    try {
        co_await ApiClient::instance().patch(path, body);
    } catch (const ApiException &) {
        patched = false;
    }
    if (!self)
        co_return;
    std::optional<QString> refusal;
    if (!patched) {
        // Servers without PATCH on numbers take the same body as PUT.
        try {
            co_await ApiClient::instance().put(path, body);
        } catch (const ApiException &e) {
            refusal = e.error;
        }
    }
    if (!self)
        co_return;
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        // The drop-down goes back to what is stored.
        showNumbers();
        co_return;
    }
    co_await reloadNumbers();
}

QCoro::Task<> PbxAccountForm::deleteNumber(qint64 numberId)
{
    QPointer self(this);
    const bool yes = co_await pbx::confirmDelete(this, i18n::tr("pbx.deleteNumberConfirm"));
    if (!self || !yes)
        co_return;
    try {
        co_await ApiClient::instance().del(numbersPath() + u'/' + QString::number(numberId));
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (self)
        co_await reloadNumbers();
}

QCoro::Task<> PbxAccountForm::reloadNumbers()
{
    QPointer self(this);
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/pbx-accounts/") + QString::number(accountId()));
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (!self)
        co_return;
    const Json &data = models::member(reply, "data");
    numbers_ = data.is_object() ? pbx::objectsIn(data, "numbers") : QList<Json>();
    showNumbers();
}
