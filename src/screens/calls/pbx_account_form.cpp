/*
 * Creates or edits one PBX account. The constructor fills the widgets from the stored account, or
 * with starting values for a new one, and on saving input() reads them all back for the area.
 * Phone numbers go another way: adding, reassigning and deleting one is sent to the server at
 * once, and an accepted change reloads the numbers and rebuilds their rows. They need the id of a
 * stored account, so a new one has no such section. The webhook secret lives in secret_, from
 * which both read-only fields and the saved input are taken.
 */
#include "screens/calls/pbx_account_form.h"

#include "areas/calls/pbx_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/pbx.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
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
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The language code that is stored, and the translation key of its name.
struct Language {
    const char *value;
    const char *label;
};
// The first entry is also the one buildAi() falls back to, so the order matters.
const Language kLanguages[] = {{"hy-AM", "pbx.langHy"}, {"ru-RU", "pbx.langRu"}, {"en-US", "pbx.langEn"}};

// A stored account's flag, or the one a new account starts with.
bool flagOf(const std::optional<PbxAccount> &account, bool PbxAccount::*flag, bool whenNew)
{
    // The member pointer picks which flag to read. A stored false stays false, since the starting
    // value counts only when there is no account.
    return account ? (*account).*flag : whenNew;
}

// A user without a name is listed by e-mail address, so that no entry is blank.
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
    auto *row = ui::paddedRow(box, {0, 14, 0, 6}, 8);
    row->addWidget(iconLabel(icon, T::muted, 16));
    row->addWidget(plainLabel(title, 13, QFont::Bold), 1);
    return box;
}

} // namespace

namespace pbx {

QCoro::Task<> openAccountForm(QWidget *context, PbxArea *area, std::optional<PbxAccount> account, QList<User> users)
{
    // The form does not own the area, so the pointer is guarded and turns null if the area goes
    // first.
    const QPointer<PbxArea> lent(area);
    // Captures copies, so the builder does not depend on the arguments of this call whenever the
    // route runs it.
    const responsive::ContentBuilder build = [lent, account, users](QWidget *parent) -> QWidget * {
        return new PbxAccountForm(lent, account, users, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 720;
    // The result of the route is dropped: the caller learns that the form has closed, not whether
    // it was saved.
    co_await responsive::openFormRoute<bool>(context, build, options);
}

} // namespace pbx

// The base class is set up before the members, which matters twice. The save function given to it
// reads account_ and area_ only when it runs, by which time they exist. And account.has_value() is
// asked before the account is moved into its member.
PbxAccountForm::PbxAccountForm(PbxArea *area, std::optional<PbxAccount> account, QList<User> users, QWidget *parent)
    : FormFrame(
          "pbxAccountForm",
          [this] {
              // The stored account's id goes along with the input; a new account has none, which
              // tells the two cases apart.
              const std::optional<qint64> id = account_ ? std::optional<qint64>(account_->id) : std::nullopt;
              return area_->saveAccount(input(), id);
          },
          account.has_value(), parent, HeaderSave::none),
      area_(area), account_(std::move(account)), users_(std::move(users))
{
    // A new account gets its secret here, before anything is saved, so the webhook address can be
    // shown and copied right away.
    secret_ = account_ ? account_->webhookSecret : pbx::newSecret();
    if (account_)
        numbers_ = account_->numbers;
    saveStep()->setSavedText(i18n::tr(account_ ? "pbx.accountUpdated" : "pbx.accountCreated"));
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 8);

    label_ = lineField(QStringLiteral("pbxFormLabel"), account_ ? account_->accountLabel.value_or(QString()) : QString(),
                       QStringLiteral("VIVA Main Line"));
    column->addWidget(ui::labeled(i18n::tr("common.name") + QStringLiteral(" *"), label_));
    provider_ = new QComboBox;
    provider_->setObjectName(QStringLiteral("pbxFormProvider"));
    for (const QString &key : pbx::providerKeys())
        provider_->addItem(pbx::providerLabel(key), key);
    // A key the table does not know stays what is shown and saved.
    const QString provider = account_ ? account_->provider.value_or(QStringLiteral("viva")) : QStringLiteral("viva");
    if (provider_->findData(provider) < 0)
        provider_->addItem(provider, provider);
    // The key is in the box by now, either from the table or added just above, so the index found
    // is valid.
    provider_->setCurrentIndex(provider_->findData(provider));
    column->addWidget(ui::labeled(i18n::tr("pbx.provider"), provider_));
    // The builders run in the order the sections appear. This one must come after the provider is
    // chosen, as it reads that choice to show or hide a section.
    buildConnection(column);
    buildAi(column);
    buildSwitches(column);
    // Numbers are stored under an account id, which a new account does not have yet.
    if (account_)
        buildNumbers(column);
    column->addStretch(1);

    save_ = new BusyButton(QStringLiteral("pbxFormSave"), 15);
    save_->setLabel(i18n::tr("common.save"));
    save_->setAccessibleName(i18n::tr("common.save"));
    setFrame(i18n::tr(account_ ? "pbx.editAccount" : "pbx.addPbxAccount"), body, label_, saveFooter(save_));
}

bool PbxAccountForm::readyToSave()
{
    // A name made of spaces counts as empty. It is the one field checked before saving.
    if (label_->text().trimmed().isEmpty()) {
        toast(i18n::tr("pbx.nameRequired"));
        return false;
    }
    return true;
}

// A new account starts with lead creation and the account itself switched on, and lead creation
// during a sync switched off.
void PbxAccountForm::buildSwitches(QVBoxLayout *column)
{
    autoLead_ = switchBox(QStringLiteral("pbxFormAutoLead"), i18n::tr("pbx.autoCreateLead"), flagOf(account_, &PbxAccount::autoCreateLead, true));
    column->addWidget(autoLead_);
    syncAutoLead_ = switchBox(QStringLiteral("pbxFormSyncAutoLead"), i18n::tr("pbx.syncAutoCreateLead"),
                              flagOf(account_, &PbxAccount::syncAutoCreateLead, false));
    column->addWidget(syncAutoLead_);
    QLabel *syncHint = mutedLabel(i18n::tr("pbx.syncAutoCreateLeadHint"), 12);
    syncHint->setWordWrap(true);
    column->addWidget(syncHint);
    isActive_ = switchBox(QStringLiteral("pbxFormActive"), i18n::tr("pbx.active"), flagOf(account_, &PbxAccount::isActive, true));
    column->addWidget(isActive_);
}

void PbxAccountForm::buildConnection(QVBoxLayout *column)
{
    // These fields share one widget so that they can be hidden and shown together.
    crmToPbx_ = new QWidget;
    auto *crm = new QVBoxLayout(crmToPbx_);
    crm->setContentsMargins(0, 0, 0, 0);
    crm->addWidget(sectionTitle(QStringLiteral("call_made"), i18n::tr("pbx.crmToPbx")));
    baseUrl_ = lineField(QStringLiteral("pbxFormBaseUrl"), account_ ? account_->atcBaseUrl : QString(),
                         QStringLiteral("https://pbx.example.am/crmapi/v1"));
    crm->addWidget(ui::labeled(i18n::tr("pbx.baseUrl"), baseUrl_));
    authKey_ = lineField(QStringLiteral("pbxFormAuthKey"), account_ ? account_->atcAuthKey : QString());
    authKey_->setEchoMode(QLineEdit::Password);
    // Asks the input method not to predict or remember the key, which the password mode by itself
    // only masks on screen.
    authKey_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    crm->addWidget(ui::labeled(i18n::tr("pbx.authKey"), authKey_));
    column->addWidget(crmToPbx_);
    // The exchange's own interface is not called for "ucom"; what was typed stays and is saved.
    const auto follow = [this] { crmToPbx_->setVisible(provider_->currentData().toString() != u"ucom"); };
    connect(provider_, &QComboBox::currentIndexChanged, this, follow);
    // The provider was chosen before the connection was made, so the first state has to be applied
    // by hand.
    follow();

    column->addWidget(sectionTitle(QStringLiteral("call_received"), i18n::tr("pbx.pbxToCrm")));
    webhookField_ = copyableField(column, QStringLiteral("pbxFormWebhook"), i18n::tr("pbx.webhookUrlGive"), pbx::webhookUrl(secret_));
    QToolButton *regenerate = ui::iconButton(QStringLiteral("pbxFormRegenerate"), QStringLiteral("refresh"), i18n::tr("pbx.regenerate"), &T::muted, 16);
    connect(regenerate, &QToolButton::clicked, this, [this] { utils::detached(regenerateSecret(), "PBX secret"); });
    // The button for a new secret is passed in to stand next to the copy button of this field.
    secretField_ = copyableField(column, QStringLiteral("pbxFormSecret"), i18n::tr("pbx.secret"), secret_, regenerate);
}

QLineEdit *PbxAccountForm::copyableField(QVBoxLayout *column, const QString &objectName, const QString &label,
                                         const QString &value, QWidget *extra)
{
    auto *edit = lineField(objectName, value);
    edit->setReadOnly(true);
    // A long address would otherwise show its end; this keeps its beginning in view.
    edit->setCursorPosition(0);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *row = ui::rowIn(column, 4);
    row->addWidget(ui::labeled(label, edit), 1);
    QToolButton *copyButton = ui::iconButton(objectName + QStringLiteral("Copy"), QStringLiteral("content_copy"), i18n::tr("common.copy"), &T::muted, 16);
    // The field's text at the click: it follows a regenerated secret.
    connect(copyButton, &QToolButton::clicked, this, [this, edit] { copy(edit->text()); });
    row->addWidget(copyButton, 0, Qt::AlignBottom);
    if (extra)
        row->addWidget(extra, 0, Qt::AlignBottom);
    return edit;
}

void PbxAccountForm::buildAi(QVBoxLayout *column)
{
    column->addWidget(sectionTitle(QStringLiteral("forum"), i18n::tr("pbx.aiSection")));
    aiEnabled_ = switchBox(QStringLiteral("pbxFormAi"), i18n::tr("pbx.aiEnabled"), flagOf(account_, &PbxAccount::aiEnabled, true));
    column->addWidget(aiEnabled_);
    language_ = new QComboBox;
    language_->setObjectName(QStringLiteral("pbxFormLanguage"));
    for (const Language &l : kLanguages)
        language_->addItem(i18n::tr(l.label), QString::fromLatin1(l.value));
    const QString language = account_ ? account_->transcriptLanguage.value_or(QStringLiteral("hy-AM")) : QStringLiteral("hy-AM");
    // findData() gives -1 for a language that is not offered, and qMax turns that into 0, the
    // first entry. An unknown provider is treated differently: it is added to its box.
    language_->setCurrentIndex(qMax(0, language_->findData(language)));
    column->addWidget(ui::labeled(i18n::tr("pbx.transcriptLang"), language_));
    aiPrompt_ = new QPlainTextEdit(account_ ? account_->aiSystemPrompt : QString());
    aiPrompt_->setObjectName(QStringLiteral("pbxFormAiPrompt"));
    aiPrompt_->setPlaceholderText(i18n::tr("pbx.aiPromptHint"));
    // Tab moves on to the next field, as in the rest of the form, where it would otherwise be
    // typed into the prompt.
    aiPrompt_->setTabChangesFocus(true);
    // Four lines of text and 16 pixels for the edges: a line spacing of 17 gives 84.
    aiPrompt_->setFixedHeight(aiPrompt_->fontMetrics().lineSpacing() * 4 + 16);
    aiPromptBox_ = ui::labeled(QStringLiteral("AI System Prompt"), aiPrompt_);
    // Set by hand because toggled is sent only on a change. Hiding the prompt keeps its text,
    // which input() still reads.
    aiPromptBox_->setVisible(aiEnabled_->isChecked());
    connect(aiEnabled_, &QCheckBox::toggled, aiPromptBox_, &QWidget::setVisible);
    column->addWidget(aiPromptBox_);
}

// Each entry carries the user's id. The "nobody" entry, when wanted, comes first and carries an
// invalid value, by which numberRow() recognises it.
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
    // The rows have a layout of their own, so they can be rebuilt without touching the input
    // fields below or what was typed there.
    numberRows_ = new QVBoxLayout;
    numberRows_->setSpacing(6);
    column->addLayout(numberRows_);
    showNumbers();

    newNumber_ = lineField(QStringLiteral("pbxNewNumber"), QString(), QStringLiteral("+374 XX XXXXXX"));
    newNumber_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    newExtension_ = lineField(QStringLiteral("pbxNewExtension"), QString(), i18n::tr("pbx.extPlaceholder"));
    auto *pair = ui::rowIn(column, 10);
    pair->addWidget(ui::labeled(i18n::tr("pbx.phoneNumber"), newNumber_), 3, Qt::AlignTop);
    pair->addWidget(ui::labeled(i18n::tr("pbx.extension"), newExtension_), 2, Qt::AlignTop);
    newLabel_ = lineField(QStringLiteral("pbxNewLabel"), QString(), i18n::tr("pbx.rolePlaceholder"));
    column->addWidget(ui::labeled(i18n::tr("pbx.role"), newLabel_));
    newUser_ = operatorChoice(QStringLiteral("pbxNewOperator"), false);
    // A combo box selects its first entry by itself once it is filled; clearing that makes the
    // user choose an operator on purpose.
    newUser_->setCurrentIndex(-1);
    add_ = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), QString());
    add_->setObjectName(QStringLiteral("pbxAddNumber"));
    add_->setAccessibleName(i18n::tr("common.add"));
    add_->setToolTip(i18n::tr("common.add"));
    connect(add_, &QPushButton::clicked, this, [this] { utils::detached(addNumber(), "PBX number add"); });
    auto *line = ui::rowIn(column, 10);
    line->addWidget(ui::labeled(i18n::tr("pbx.attachOperator"), newUser_), 1);
    line->addWidget(add_, 0, Qt::AlignBottom);
    for (QLineEdit *edit : {newNumber_, newExtension_, newLabel_})
        connect(edit, &QLineEdit::textChanged, this, &PbxAccountForm::updateAddButton);
    connect(newUser_, &QComboBox::currentIndexChanged, this, &PbxAccountForm::updateAddButton);
    // Puts the button into its first state, disabled, as the fields start empty.
    updateAddButton();
}

// Rebuilds all rows from numbers_, which also puts back a drop-down whose change was refused.
void PbxAccountForm::showNumbers()
{
    ui::clearLayout(numberRows_);
    if (numbers_.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("pbx.noNumbers"), 12.5);
        none->setObjectName(QStringLiteral("pbxNoNumbers"));
        numberRows_->addWidget(none);
    }
    for (const PbxNumber &number : numbers_)
        numberRows_->addWidget(numberRow(number));
}

QWidget *PbxAccountForm::numberRow(const PbxNumber &number)
{
    // The handlers below keep this copy. The number itself is an element of numbers_, which a
    // reload replaces.
    const qint64 id = number.id;
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("pbxNumberRow"));
    box->setStyleSheet(QStringLiteral("#pbxNumberRow { border: 1px solid %1; border-radius: 8px; }").arg(theme::css(T::border)));
    auto *column = ui::paddedColumn(box, {10, 8, 10, 8}, 4);
    auto *head = ui::rowIn(column);
    head->addWidget(plainLabel(number.phoneNumber, 13, QFont::Bold));
    // The extension and label are added only when present: 101 and "Sales" give "  ext 101 ·
    // Sales", where the leading spaces set it off from the bold number.
    QString details;
    if (!number.extension.isEmpty())
        details += QStringLiteral("  ext ") + number.extension;
    if (!number.label.isEmpty())
        details += QStringLiteral(" · ") + number.label;
    QLabel *detailLabel = mutedLabel(details, 12.5);
    detailLabel->setObjectName(QStringLiteral("pbxNumberDetails"));
    head->addWidget(detailLabel, 1);
    QToolButton *remove = ui::iconButton(QStringLiteral("pbxDeleteNumber"), QStringLiteral("delete_outline"), i18n::tr("common.delete"), palette::red, 16);
    connect(remove, &QToolButton::clicked, this, [this, id] { utils::detached(deleteNumber(id), "PBX number delete"); });
    head->addWidget(remove);

    // An empty name makes the row show "no operator" with a muted icon and text.
    const QString name = number.assignedName(users_);
    auto *operatorLine = ui::rowIn(column, 6);
    operatorLine->addWidget(iconLabel(name.isEmpty() ? QStringLiteral("person_off") : QStringLiteral("person"),
                                      name.isEmpty() ? T::muted : T::accent, 16));
    QLabel *operatorName = plainLabel(name.isEmpty() ? i18n::tr("pbx.noOperator") : name, 12.5);
    operatorName->setObjectName(QStringLiteral("pbxNumberOperator"));
    operatorName->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(name.isEmpty() ? T::muted : T::accent)));
    operatorLine->addWidget(operatorName, 1);

    QComboBox *choice = operatorChoice(QStringLiteral("pbxNumberChoice"), true);
    const std::optional<qint64> &assigned = number.assignedUserId;
    // Entry 0 is "nobody". It is chosen when no one is assigned and also when the assigned user is
    // not in the list, where findData() gives -1.
    choice->setCurrentIndex(assigned ? qMax(0, choice->findData(*assigned)) : 0);
    // activated is sent for a choice by the user and not for setCurrentIndex(), so building a row
    // does not send a change to the server.
    connect(choice, &QComboBox::activated, this, [this, id, choice](int index) {
        const QVariant user = choice->itemData(index);
        // The invalid value of the "nobody" entry becomes no user at all, which takes the operator
        // off the number.
        const std::optional<qint64> userId = user.isValid() ? std::optional<qint64>(user.toLongLong()) : std::nullopt;
        utils::detached(reassignNumber(id, userId), "PBX number operator");
    });
    column->addWidget(ui::labeled(i18n::tr("pbx.attachOperator"), choice));
    return box;
}

// All four inputs are required, and spaces alone do not count as filled. addNumber() relies on
// this state as its own check.
void PbxAccountForm::updateAddButton()
{
    const bool filled = !newNumber_->text().trimmed().isEmpty() && !newExtension_->text().trimmed().isEmpty()
                        && !newLabel_->text().trimmed().isEmpty() && newUser_->currentIndex() >= 0;
    add_->setEnabled(filled);
}

// Reads every field, including hidden ones, so switching the AI off or choosing "ucom" does not
// lose their text. The numbers are not part of it, as they are stored separately.
PbxAccountInput PbxAccountForm::input() const
{
    return PbxAccountInput{
        .provider = provider_->currentData().toString(),
        .accountLabel = label_->text(),
        .atcBaseUrl = baseUrl_->text(),
        .atcAuthKey = authKey_->text(),
        .aiEnabled = aiEnabled_->isChecked(),
        .aiSystemPrompt = aiPrompt_->toPlainText(),
        .transcriptLanguage = language_->currentData().toString(),
        .autoCreateLead = autoLead_->isChecked(),
        .syncAutoCreateLead = syncAutoLead_->isChecked(),
        .isActive = isActive_->isChecked(),
        .webhookSecret = secret_,
    };
}

QCoro::Task<> PbxAccountForm::regenerateSecret()
{
    // The secret of a new account is not stored anywhere yet, so it can be replaced without a
    // question or a request.
    if (!account_) {
        applySecret(pbx::newSecret());
        co_return;
    }
    QPointer self(this);
    const bool yes = co_await app_dialog::showAppConfirm(this, i18n::tr("pbx.regenConfirm"), i18n::tr("pbx.regenerate"));
    // The dialog can stay open for long, so the form, the answer and the area are all checked
    // before the request.
    if (!self || !yes || !area_)
        co_return;
    const Fetched<QString> secret = co_await area_->regenerateSecret(accountId(), secret_);
    if (!self)
        co_return;
    // After a refusal secret_ and both fields keep the old value, which is still the one in force.
    if (secret.failure)
        SnackBar::enqueue(this, *secret.failure);
    else
        applySecret(secret.value);
}

// The three places that carry the secret change together here. Setting one of them alone would
// show or save a secret that does not match the webhook address.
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
    // An enabled button means that the four inputs are filled, so the operator's id below is a
    // real one.
    if (!add_->isEnabled() || !area_)
        co_return;
    QPointer self(this);
    PbxNumberInput number{newNumber_->text(), newExtension_->text(), newLabel_->text(), newUser_->currentData().toLongLong()};
    // One add at a time: a second click would store the number twice.
    add_->setEnabled(false);
    const std::optional<QString> refusal = co_await area_->addNumber(accountId(), std::move(number));
    if (!self)
        co_return;
    // What was typed is kept after a refusal, and the button is enabled again so the user can
    // correct it and retry.
    if (refusal) {
        updateAddButton();
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    // Clearing the fields calls updateAddButton() through their signals, so the button stays
    // disabled until they are filled again.
    for (QLineEdit *edit : {newNumber_, newExtension_, newLabel_})
        edit->clear();
    newUser_->setCurrentIndex(-1);
    co_await reloadNumbers();
}

QCoro::Task<> PbxAccountForm::reassignNumber(qint64 numberId, std::optional<qint64> userId)
{
    if (!area_)
        co_return;
    QPointer self(this);
    const std::optional<QString> refusal = co_await area_->reassignNumber(accountId(), numberId, userId);
    if (!self)
        co_return;
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        // The drop-down goes back to what is stored.
        showNumbers();
        co_return;
    }
    // Loads the stored state, so the operator line above the drop-down shows the new name as well.
    co_await reloadNumbers();
}

QCoro::Task<> PbxAccountForm::deleteNumber(qint64 numberId)
{
    if (!area_)
        co_return;
    QPointer self(this);
    // Captures the guarded area and the two ids, not the form, so the request itself does not
    // reach into the form's members.
    const app_dialog::Delete remove = [area = area_, account = accountId(), numberId]() -> QCoro::Task<std::optional<QString>> {
        return area->deleteNumber(account, numberId);
    };
    const bool deleted = co_await app_dialog::confirmedDelete(this, i18n::tr("pbx.deleteNumberConfirm"), remove);
    // Nothing is reloaded when the deletion was cancelled or did not succeed, as the rows are then
    // still right.
    if (self && deleted)
        co_await reloadNumbers();
}

QCoro::Task<> PbxAccountForm::reloadNumbers()
{
    if (!area_)
        co_return;
    QPointer self(this);
    const Fetched<QList<PbxNumber>> numbers = co_await area_->loadNumbers(accountId());
    if (!self)
        co_return;
    // A failed load leaves the earlier numbers and their rows in place and only shows the message;
    // numbers_ is replaced after a success alone.
    if (numbers.failure) {
        SnackBar::enqueue(this, *numbers.failure);
        co_return;
    }
    numbers_ = numbers.value;
    showNumbers();
}
