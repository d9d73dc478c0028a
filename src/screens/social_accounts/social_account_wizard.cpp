/*
 * Builds the dialog that adds or edits a social account, and opens it as a modal that reports how
 * it ended. A new account goes through three steps (platform, settings, connect); an edit shows
 * settings and connect part together. Handlers and server replies change member flags and then
 * call refresh(), which works out from them what is visible and enabled. Saving runs through
 * save_, which checks readyToSave() and sends input(). The browser flows instead poll the
 * platform's account ids and close the dialog once a new id turns up.
 */
#include "screens/social_accounts/social_account_wizard.h"

#include "areas/social_accounts/social_accounts_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/field_icons.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "utils/log_redaction.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/form_frame.h"
#include "widgets/form/form_save.h"
#include "widgets/web_preview.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVariantMap>
#include <limits>

namespace {

// The fragment of the dashboard address. It has to stay last when an address is put together,
// after any query such as ?wa_connect=cloud, or the query would become part of the fragment.
const QString kDashboardPage = QStringLiteral("#marketing-social-accounts");
// Marks a closing value as "connected through the browser". checkConnected() writes the platform
// under this key and open() looks for it, so both ends must use the same constant.
const QString kConnectedKey = QStringLiteral("__connected");
const QColor kDoneGreen = QColor::fromRgb(0x10B981);
const QColor kFacebookBlue = QColor::fromRgb(0x1877F2);
const QColor kWhatsAppGreen = QColor::fromRgb(0x25D366);

// Read when the poll timer is started, so a change through setPollInterval() takes effect from the
// next started poll, not on one that is already running.
std::chrono::milliseconds pollInterval{4000};

bool isFacebook(const QString &p) { return p == u"facebook"; }
bool isInstagram(const QString &p) { return p == u"instagram"; }
bool isWhatsApp(const QString &p) { return p == u"whatsapp"; }
bool isViberBusiness(const QString &p) { return p == u"viber_business"; }

bool isWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// The box comes with its column layout already set. The build functions of the offers cast
// box->layout() to QVBoxLayout without a check, so the layout made here must stay a vertical one.
QFrame *offerBox(const char *name)
{
    auto *box = new QFrame;
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("kind", QStringLiteral("card"));
    ui::paddedColumn(box, {14, 12, 14, 12}, 8);
    return box;
}

QPushButton *filledButton(const char *name, const QString &text, const QColor &fill)
{
    return ui::labelButton(QString::fromLatin1(name), text, QString(), {.size = ui::ButtonSize::regular, .tone = fill});
}

// Only the exact variant "text" gives a borderless button; any other value falls back to the
// outlined one.
QPushButton *plainButton(const char *name, const QString &text, const char *variant)
{
    const ui::ButtonFill fill = qstrcmp(variant, "text") == 0 ? ui::ButtonFill::text : ui::ButtonFill::outlined;
    return ui::labelButton(QString::fromLatin1(name), text, QString(), {.fill = fill, .size = ui::ButtonSize::regular});
}

QLabel *boxText(const QString &text)
{
    QLabel *label = wrappedLabel(text, 12.5);
    return label;
}

QLabel *sectionTitle(const QString &text)
{
    QLabel *label = mutedLabel(text, 12, QFont::Bold);
    return label;
}

// A 42 px tile of the platform's icon in its brand colour on a 12 % tint.
QLabel *brandTile(const QString &icon, const QColor &brand)
{
    // The pixmap is made in device pixels and then told its ratio, so the drawing below can use
    // logical sizes. At a ratio of 2 it holds 84 x 84 pixels for a 42 px tile, and the icon takes
    // the inner 22 px (42 - 20).
    const int size = 42;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = brand;
    tint.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(0, 0, size, size), 10, 10);
    icons::paint(painter, QRectF(10, 10, size - 20, size - 20), icon, brand);
    // The painter is finished before the label takes the pixmap, so the label gets the completed
    // drawing and no painter is still active on it.
    painter.end();
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("saTileIcon"));
    label->setProperty("icon", icon);
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    return label;
}

} // namespace

namespace social_account_wizard {

void setPollInterval(std::chrono::milliseconds interval) { pollInterval = interval; }

// Waits until the modal is closed and turns its closing value into a Result. The account is taken
// by value because the coroutine goes on after the caller's statement has ended.
QCoro::Task<Result> open(QWidget *context, std::optional<SocialAccountDetail> account)
{
    // The builder holds its own copy of the account, so it does not depend on when the modal calls
    // it.
    const responsive::ContentBuilder build = [account](QWidget *parent) -> QWidget * {
        return new AccountFormDialog(account, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 460;
    const std::optional<QVariant> value = co_await responsive::showAppModal<QVariant>(context, build, options);
    Result result;
    // Closed without a value, as after a cancel: the Result keeps its default kind.
    if (!value)
        co_return result;
    const QVariantMap map = value->toMap();
    // The dialog closes with one of two values: a map holding kConnectedKey from the connect poll,
    // or a plain true after a save. A bool turns into an empty map, so testing for the key first
    // tells them apart.
    if (map.contains(kConnectedKey)) {
        result.kind = Result::Kind::connected;
        result.platform = map.value(kConnectedKey).toString();
    } else if (value->toBool()) {
        result.kind = Result::Kind::saved;
    }
    co_return result;
}

} // namespace social_account_wizard

// ---- Start-up and end --------------------------------------------------------------

AccountFormDialog::AccountFormDialog(std::optional<SocialAccountDetail> account, QWidget *parent)
    : QWidget(parent), account_(std::move(account)), pollTimer_(new QTimer(this)),
      save_(new FormSave(
          [this] {
              // Runs at submit time, not here, which is why it may call input() although the
              // widgets that input() reads are built further down. No id means that a new account
              // is created.
              const std::optional<qint64> id = account_ ? std::optional<qint64>(account_->id) : std::nullopt;
              return social_accounts::saveAccount(input(), id);
          },
          account_.has_value(), this))
{
    setObjectName(QStringLiteral("saWizard"));
    platform_ = account_ ? account_->platform : QString();
    // A platform must be set from the start: config() and the field building below depend on it,
    // even before a tile is chosen.
    if (platform_.isEmpty())
        platform_ = QStringLiteral("facebook");
    // The instructions start open for a new account and folded for an existing one.
    showInstructions_ = !isEdit();

    auto *column = ui::paddedColumn(this, {20, 18, 20, 16}, 14);
    const QString title = i18n::tr(isEdit() ? "common.edit" : "act.newAccount");
    column->addWidget(plainLabel(title, 17, QFont::DemiBold));
    setRouteTitle(this, title);
    // The step row exists for new accounts only, so stepRow_ has to be tested before the steps are
    // painted.
    if (!isEdit())
        column->addWidget(stepRow_ = buildStepRow());
    column->addWidget(grid_ = buildPlatformGrid());
    column->addWidget(settings_ = buildSettings());

    // The connect part has one parent widget, so refresh() can hide it as a whole while its
    // children keep their own conditions.
    connect_ = new QWidget;
    auto *connectColumn = ui::bareColumn(connect_, 12);
    connectColumn->addWidget(waBox_ = buildWhatsAppBox());
    connectColumn->addWidget(fbBox_ = buildFacebookBox());
    connectColumn->addWidget(igBox_ = buildInstagramBox());
    connectColumn->addWidget(instructions_ = buildInstructions());
    connectColumn->addWidget(identity_ = buildIdentity());
    // Shown in place of the credential fields while the stored values are being fetched.
    credsSpinner_ = new ProgressSpinner(22);
    credsSpinner_->setObjectName(QStringLiteral("saCredsLoading"));
    connectColumn->addWidget(credsSpinner_, 0, Qt::AlignHCenter);
    // credsSlot_ is the layout that rebuildFieldControllers() empties and fills again on a change
    // of platform. Nothing else may be put into it, as it would be removed with the fields.
    credsBox_ = new QWidget;
    credsSlot_ = ui::bareColumn(credsBox_, 10);
    connectColumn->addWidget(credsBox_);
    column->addWidget(connect_);

    error_ = ui::errorLine(QStringLiteral("saWizardError"));
    column->addWidget(error_);
    column->addWidget(buildActions());

    pollTimer_->setObjectName(QStringLiteral("saConnectPoll"));
    connect(pollTimer_, &QTimer::timeout, this, &AccountFormDialog::pollTick);

    form::lockWhileBusy(save_, {saveButton_, cancel_});
    save_->setCheck([this] { return readyToSave(); });
    // Closing with true is what open() reads as "saved".
    connect(save_, &FormSave::saved, this, [this] { responsive::closeRoute(this, true); });
    connect(save_, &FormSave::failed, this, [this](const QString &text) {
        error_->setText(text);
        error_->show();
    });

    // From here on the order matters. The fields need credsSlot_ and platform_, and a QCoro task
    // runs at once up to its first wait, so loadCredentials() already calls refresh() inside this
    // constructor. Each widget that refresh() touches must therefore exist by now.
    rebuildFieldControllers();
    if (isEdit())
        utils::detached(loadCredentials(), "social account credentials");
    // Asked for edits as well, since fbCentralAccount() uses the answer to decide whether an
    // existing account shows its credential fields. The two offers below only affect boxes that
    // are shown for new accounts.
    utils::detached(checkFbCentral(), "facebook app offer");
    if (!isEdit()) {
        utils::detached(checkWaEsConfig(), "whatsapp offer");
        utils::detached(checkIgLoginConfig(), "instagram offer");
    }
    refresh();
}

AccountFormDialog::~AccountFormDialog()
{
    // The inputs are children of the dialog and are deleted after this body by the base class, so
    // they can still be reached and emptied here.
    pollTimer_->stop();
    // Secrets do not outlive the dialog in its inputs.
    for (const Controllers *controllers : {&credCtrls_, &extraCtrls_}) {
        for (const auto &entry : *controllers)
            entry.second->clear();
    }
}

// ---- Server state ---------------------------------------------------------------------

QCoro::Task<> AccountFormDialog::checkFbCentral()
{
    // The dialog can be closed while the request is under way. The guarded pointer is null by
    // then, and no member may be touched after the wait before it has been tested. The other
    // coroutines of this class follow the same pattern.
    QPointer self(this);
    const std::optional<SocialConnectOffer> offer = co_await social_accounts::facebookOffer();
    if (!self || !offer)
        co_return;
    // Reached only with an answer; without one both values stay as they were and the dialog looks
    // as if there were no offer. The flag and the app id are set together because
    // fbCentralAccount() compares against the id once the flag is on.
    fbCentralEnabled_ = offer->enabled;
    fbAppId_ = offer->appId;
    refresh();
}

QCoro::Task<> AccountFormDialog::checkWaEsConfig()
{
    QPointer self(this);
    const std::optional<SocialConnectOffer> offer = co_await social_accounts::whatsAppOffer();
    if (!self || !offer)
        co_return;
    // Decides only about the second half of the WhatsApp box; the cloud button above it does not
    // wait for this answer.
    waCoexistence_ = offer->enabled;
    refresh();
}

QCoro::Task<> AccountFormDialog::checkIgLoginConfig()
{
    QPointer self(this);
    const std::optional<SocialConnectOffer> offer = co_await social_accounts::instagramOffer();
    if (!self || !offer)
        co_return;
    igLoginAvailable_ = offer->enabled;
    refresh();
}

// Fetches the stored credentials of the account being edited and puts them into the fields. It
// reads account_->id, so it may be called only when there is an account.
QCoro::Task<> AccountFormDialog::loadCredentials()
{
    QPointer self(this);
    // While this is set, refresh() shows the spinner, hides the fields and disables saving, so
    // nobody can save the still empty inputs over stored values.
    loadingCreds_ = true;
    refresh();
    std::optional<SocialCredentials> creds = co_await social_accounts::credentials(account_->id);
    if (!self)
        co_return;
    creds_ = creds.value_or(SocialCredentials());
    // Comes after creds_ is set, because the new inputs take their text from it. The flag is
    // cleared only afterwards, so the fields appear already filled.
    rebuildFieldControllers();
    loadingCreds_ = false;
    refresh();
}

// ---- Derived values ------------------------------------------------------------------------

PlatConfig AccountFormDialog::config() const { return social_platforms::platformOrOther(platform_); }

// True when a Facebook account runs on the central app, so that its own credentials are neither
// shown nor required. A new account counts as such once the offer is enabled. An existing one does
// if it has no stored key or the same one: with app id "123", a stored "123" gives true and a
// stored "999" gives false, and its fields stay editable.
bool AccountFormDialog::fbCentralAccount() const
{
    if (!isFacebook(platform_) || !fbCentralEnabled_)
        return false;
    const QString storedKey = creds_.texts.find(QStringLiteral("api_key")).value_or(QString());
    return !isEdit() || storedKey.isEmpty() || storedKey == fbAppId_.value_or(QString());
}

// The name, id, address and follower fields are left out where the connection is expected to
// supply them. An existing account hides them only when it runs on the central Facebook app; the
// other three cases apply to new accounts.
bool AccountFormDialog::hidesIdentity() const
{
    const bool fresh = !isEdit();
    return (fresh && config().autoIdentity) || fbCentralAccount() || (fresh && isWhatsApp(platform_))
           || (fresh && isInstagram(platform_) && !igManual_);
}

// False in a single case: a new Instagram account while the central app is enabled and the manual
// entry is folded. Without the central app the manual toggle is hidden too, so the fields have to
// show by themselves.
bool AccountFormDialog::showsCredentials() const
{
    return !(!isEdit() && isInstagram(platform_)) || igManual_ || !fbCentralEnabled_;
}

// Follows the timer, which starts only after the first count has come back. Right after
// startConnectPolling() this is therefore still false.
bool AccountFormDialog::isPolling() const { return pollTimer_->isActive(); }

// ---- Fields -----------------------------------------------------------------------------------

void AccountFormDialog::rebuildFieldControllers()
{
    // The old inputs are emptied before they are let go, since deleteLater() keeps them alive
    // until control is back in the event loop and they may hold secrets.
    for (Controllers *controllers : {&credCtrls_, &extraCtrls_}) {
        for (const auto &entry : std::as_const(*controllers))
            entry.second->clear();
        controllers->clear();
    }
    // The new inputs start masked, so no key may remain noted as revealed; otherwise the first
    // click on its eye would hide instead of show.
    revealed_.clear();
    // takeAt() hands over the layout item but not the widget in it, so both are disposed of. The
    // widget is hidden at once because its deletion comes later, and it would otherwise stay
    // visible beside the new fields.
    while (QLayoutItem *item = credsSlot_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }

    const PlatConfig platform = config();
    const bool viberBusiness = isViberBusiness(platform_);
    const PresentTexts account = account_ ? account_->texts : PresentTexts();
    const auto makeEdit = [this](const QString &text) {
        auto *edit = new QLineEdit(text);
        return edit;
    };
    // One input for each field, in the platform's order. Everything that pairs fields with inputs
    // relies on equal positions in the two lists. Text typed for the previous platform is not
    // carried over.
    for (const PlatField &field : platform.fields)
        credCtrls_.append({field.key, makeEdit(creds_.texts.find(field.key).value_or(QString()))});
    for (const PlatField &field : platform.extra) {
        // Extra fields have two sources. Viber business looks in the extra configuration first and
        // then among the credential texts; the other platforms look in the credential texts and
        // then in the account's own texts. The second source is asked only when the first has no
        // entry: an entry that is present but empty counts as found.
        std::optional<QString> value = viberBusiness ? creds_.extraConfig.find(field.key) : creds_.texts.find(field.key);
        if (!value)
            value = viberBusiness ? creds_.texts.find(field.key) : account.find(field.key);
        extraCtrls_.append({field.key, makeEdit(value.value_or(QString()))});
    }

    // Done once both lists are filled and before anything can be sent, so the loaded secrets are
    // already known to the log's masking.
    guardSecrets();
    if (!platform.fields.isEmpty()) {
        credsSlot_->addWidget(sectionTitle(i18n::tr("mkt2.sa.credentials")));
        for (int i = 0; i < platform.fields.size(); ++i)
            credsSlot_->addWidget(secretField(platform.fields.at(i), credCtrls_.at(i).second));
    }
    if (!platform.extra.isEmpty()) {
        credsSlot_->addWidget(sectionTitle(i18n::tr("mkt2.sa.extra")));
        for (int i = 0; i < platform.extra.size(); ++i)
            credsSlot_->addWidget(secretField(platform.extra.at(i), extraCtrls_.at(i).second));
    }
}

// Joins the platform's field descriptions with their inputs by position, credentials first and
// extra fields after them. This is also the order in which readyToSave() reports what is missing.
QList<std::pair<PlatField, QLineEdit *>> AccountFormDialog::fieldInputs() const
{
    const PlatConfig platform = config();
    QList<std::pair<PlatField, QLineEdit *>> inputs;
    // Both bounds are needed: platform_ changes before the inputs are rebuilt, and for that moment
    // the two lists can differ in length.
    for (int i = 0; i < platform.fields.size() && i < credCtrls_.size(); ++i)
        inputs.append({platform.fields.at(i), credCtrls_.at(i).second});
    for (int i = 0; i < platform.extra.size() && i < extraCtrls_.size(); ++i)
        inputs.append({platform.extra.at(i), extraCtrls_.at(i).second});
    return inputs;
}

// Registers the present text of the secret fields. It sees only what is in them at the time of the
// call, so it is called after the fields are filled and again before a save, when the user may
// have typed new values.
void AccountFormDialog::guardSecrets() const
{
    // Whatever a message might echo of them, the log masks them.
    for (const auto &[field, edit] : fieldInputs()) {
        if (field.secret)
            log_redaction::registerSecret(edit->text().trimmed());
    }
}

// Dresses an input made by rebuildFieldControllers() and returns it together with its caption.
// Secret fields also get masking and an eye action that switches it off and on.
QWidget *AccountFormDialog::secretField(const PlatField &field, QLineEdit *edit)
{
    const QString label = field.label + (field.required ? QStringLiteral(" *") : QString());
    edit->setObjectName(QStringLiteral("saField_") + field.key);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(field.hint);
    edit->setCompleter(nullptr);
    // Keeps the input method from predicting or capitalising keys and tokens, where a changed
    // letter would make the value useless. Secret fields add hints that mark the text as sensitive
    // and hidden.
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (field.secret) {
        hints |= Qt::ImhSensitiveData | Qt::ImhHiddenText;
        edit->setEchoMode(QLineEdit::Password);
        // Character 8226 is the bullet, set here so that the mask does not depend on the
        // platform's style.
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
        const QString show = i18n::tr("sa.showValue");
        const QString hide = i18n::tr("sa.hideValue");
        QAction *eye = ui::addFieldIcon(edit, QStringLiteral("visibility"), show, QLineEdit::TrailingPosition);
        eye->setObjectName(QStringLiteral("saReveal_") + field.key);
        const QString key = field.key;
        // The input is the context of the connection, so the handler goes away with it when the
        // fields are rebuilt. The revealed state is kept by field key, and icon, text and tooltip
        // are changed together to name what the next click does.
        connect(eye, &QAction::triggered, edit, [this, edit, eye, key, show, hide] {
            const bool reveal = !revealed_.contains(key);
            if (reveal)
                revealed_.append(key);
            else
                revealed_.removeAll(key);
            edit->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
            eye->setIcon(icons::icon(reveal ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), &T::muted));
            eye->setText(reveal ? hide : show);
            eye->setToolTip(reveal ? hide : show);
        });
    }
    edit->setInputMethodHints(hints);
    return ui::labeled(label, edit);
}

// ---- Steps ------------------------------------------------------------------------------------

QWidget *AccountFormDialog::buildStepRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("saSteps"));
    auto *layout = ui::bareRow(row, 6);
    const char *labels[] = {"mkt2.sa.stepPlatform", "mkt2.sa.stepSettings", "mkt2.sa.stepConnect"};
    for (int i = 0; i < 3; ++i) {
        // A divider goes in front of the second and third step only; with its stretch it takes up
        // the free width between them.
        if (i > 0) {
            QFrame *line = makeDivider();
            line->setFixedHeight(1);
            layout->addWidget(line, 1);
        }
        const int number = i + 1;
        auto *dot = new QToolButton;
        dot->setText(QString::number(number));
        dot->setObjectName(QStringLiteral("saStepDot_") + QString::number(number));
        dot->setFixedSize(26, 26);
        const QString label = i18n::tr(labels[i]);
        dot->setAccessibleName(label);
        // The dots lead back only. From step 3, dots 1 and 2 work, while moving forward is left to
        // the tiles and the continue button, so no step is jumped over.
        connect(dot, &QToolButton::clicked, this, [this, number] {
            if (number < step_)
                goToStep(number);
        });
        QLabel *caption = plainLabel(label, 12, QFont::DemiBold);
        caption->setObjectName(QStringLiteral("saStepLabel_") + QString::number(number));
        layout->addWidget(dot);
        layout->addWidget(caption);
        stepDots_.append(dot);
        stepLabels_.append(caption);
    }
    return row;
}

// Each dot gets one of three looks from its place relative to step_. At step 2, dot 1 is green
// with a tick and can be clicked, dot 2 has the accent colour, and dot 3 is transparent with a
// muted number.
void AccountFormDialog::paintSteps()
{
    for (int i = 0; i < stepDots_.size(); ++i) {
        const int number = i + 1;
        QToolButton *dot = stepDots_.at(i);
        const bool done = number < step_;
        const bool current = number == step_;
        dot->setText(done ? QStringLiteral("✓") : QString::number(number));
        dot->setEnabled(done);
        dot->setProperty("state", done ? QStringLiteral("done") : current ? QStringLiteral("current") : QStringLiteral("later"));
        const QString fill = done ? kDoneGreen.name() : current ? T::accent.name() : QStringLiteral("transparent");
        const QString text = done || current ? QStringLiteral("white") : T::muted.name();
        const QString border = done || current ? fill : T::border.name();
        // The disabled state is named in the selector because the current and later dots are
        // disabled and would otherwise lose these colours. A radius of 13 is half of the 26 px
        // size, which makes the dot round.
        dot->setStyleSheet(QStringLiteral("QToolButton, QToolButton:disabled { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 13px; padding: 0; font-size: 12px; font-weight: 600; }")
                               .arg(fill, text, border));
        stepLabels_.at(i)->setStyleSheet(done ? QStringLiteral("color: %1;").arg(kDoneGreen.name()) : QString());
    }
}

QWidget *AccountFormDialog::buildPlatformGrid()
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("saPlatformGrid"));
    auto *flow = ui::paddedFlow(grid, {}, 10, 10);
    for (const PlatConfig &platform : social_platforms::platformConfig()) {
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("saTile_") + platform.key);
        // refresh() compares this property with platform_ to find the chosen tile.
        tile->setProperty("platform", platform.key);
        tile->setFixedSize(100, 104);
        tile->setAccessibleName(platform.label);
        auto *column = ui::paddedColumn(tile, {6, 10, 6, 8}, 6);
        column->addWidget(brandTile(social_platforms::gridIcon(platform.key), platform.brand), 0, Qt::AlignHCenter);
        QLabel *label = wrappedLabel(platform.label, 12);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Room for two lines of text and 2 px more, so a long name cannot push the tile beyond its
        // fixed height. With a line spacing of 15 that is 32 px.
        label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2 + 2);
        column->addWidget(label);
        HoverFeedback *feedback = HoverFeedback::attach(tile, 10, HoverFeedback::Role::radioButton);
        const QString key = platform.key;
        connect(feedback, &HoverFeedback::clicked, this, [this, key] { choosePlatform(key); });
        flow->addWidget(tile);
        tiles_.append(tile);
    }
    return grid;
}

// platform_ has to change first, because rebuildFieldControllers() takes its fields from config(),
// which reads it. The error of an earlier attempt is hidden, and goToStep() refreshes the rest.
void AccountFormDialog::choosePlatform(const QString &key)
{
    platform_ = key;
    showInstructions_ = true;
    error_->hide();
    rebuildFieldControllers();
    goToStep(2);
}

// Takes the step as it is given, without a range check. The callers keep it between 1 and 3.
void AccountFormDialog::goToStep(int step)
{
    step_ = step;
    refresh();
}

QWidget *AccountFormDialog::buildSettings()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("saSettings"));
    auto *column = ui::bareColumn(box, 10);
    // For a new account this is an empty detail, whose flags do not give the wanted defaults. The
    // check boxes below therefore test isEdit() as well.
    const SocialAccountDetail a = account_.value_or(SocialAccountDetail());

    ownerType_ = new QComboBox;
    ownerType_->setObjectName(QStringLiteral("saOwnerType"));
    const QString ownerLabel = i18n::tr("mkt2.sa.ownerType");
    ownerType_->setAccessibleName(ownerLabel);
    ownerType_->addItem(i18n::tr("mkt2.sa.ownerCompany"), QStringLiteral("company"));
    ownerType_->addItem(i18n::tr("mkt2.sa.ownerUser"), QStringLiteral("user"));
    // Chosen for an edit too, although the box is hidden there, because input() still reads the
    // selection and sends the stored owner type back. An owner type other than "user" falls back
    // to company.
    ownerType_->setCurrentIndex(a.ownerType == u"user" ? 1 : 0);
    ownerBox_ = ui::labeled(ownerLabel, ownerType_);
    ownerBox_->setVisible(!isEdit());
    column->addWidget(ownerBox_);

    aiEnabled_ = new QCheckBox(i18n::tr("sa.aiEnabled"));
    aiEnabled_->setObjectName(QStringLiteral("saAiEnabled"));
    // A new account starts with the assistant off, whereas automatic leads and the active flag
    // further down start switched on.
    aiEnabled_->setChecked(isEdit() && a.aiEnabled);
    column->addWidget(aiEnabled_);
    aiPrompt_ = new QPlainTextEdit(a.aiPrompt);
    aiPrompt_->setObjectName(QStringLiteral("saAiPrompt"));
    aiPrompt_->setAccessibleName(i18n::tr("sa.aiPrompt"));
    aiPrompt_->setTabChangesFocus(true);
    aiPrompt_->setFixedHeight(QFontMetrics(aiPrompt_->font()).lineSpacing() * 3 + 22);
    aiPromptBox_ = ui::labeled(i18n::tr("sa.aiPrompt"), aiPrompt_);
    column->addWidget(aiPromptBox_);
    // The prompt box shows only while this is checked. Unchecking hides the prompt but keeps its
    // text, which input() still passes on.
    connect(aiEnabled_, &QCheckBox::toggled, this, [this] { refresh(); });

    autoLead_ = new QCheckBox(i18n::tr("sa.autoLead"));
    autoLead_->setObjectName(QStringLiteral("saAutoLead"));
    autoLead_->setChecked(!isEdit() || a.autoCreateLead);
    column->addWidget(autoLead_);
    isActive_ = new QCheckBox(i18n::tr("prod.active"));
    isActive_->setObjectName(QStringLiteral("saIsActive"));
    isActive_->setChecked(!isEdit() || a.isActive);
    column->addWidget(isActive_);
    return box;
}

// ---- Connect offers ----------------------------------------------------------------------

QWidget *AccountFormDialog::buildWhatsAppBox()
{
    QFrame *box = offerBox("saWhatsAppBox");
    // Relies on offerBox() having set a vertical layout.
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    column->addWidget(plainLabel(i18n::tr("mkt2.sa.waEsTitle"), 14, QFont::Bold));
    column->addWidget(boxText(i18n::tr("mkt2.sa.waEsDesc")));
    QPushButton *cloud = filledButton("saWaConnect", i18n::tr("mkt2.sa.waEsBtn"), kWhatsAppGreen);
    connect(cloud, &QPushButton::clicked, this, [this] { openWaConnect(QStringLiteral("cloud")); });
    column->addWidget(cloud);
    QLabel *hint = mutedLabel(i18n::tr("mkt2.sa.waCloudHint"), 11.5);
    hint->setWordWrap(true);
    column->addWidget(hint);

    // Divider, title, text and button share one widget, so that the whole offer comes and goes
    // with waCoexistence_.
    waCoexPart_ = new QWidget;
    auto *coex = ui::paddedColumn(waCoexPart_, {0, 4, 0, 0}, 8);
    coex->addWidget(makeDivider());
    coex->addWidget(plainLabel(i18n::tr("mkt2.sa.waCoexTitle"), 14, QFont::Bold));
    coex->addWidget(boxText(i18n::tr("mkt2.sa.waCoexDesc")));
    QPushButton *coexButton = plainButton("saWaCoexist", i18n::tr("mkt2.sa.waCoexBtn"), "outlined");
    connect(coexButton, &QPushButton::clicked, this, [this] { openWaConnect(QStringLiteral("coexistence")); });
    coex->addWidget(coexButton);
    column->addWidget(waCoexPart_);
    QLabel *orLine = mutedLabel(i18n::tr("mkt2.sa.waEsOr"), 12);
    orLine->setAlignment(Qt::AlignCenter);
    column->addWidget(orLine);
    return box;
}

QWidget *AccountFormDialog::buildFacebookBox()
{
    QFrame *box = offerBox("saFacebookBox");
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    column->addWidget(plainLabel(i18n::tr("mkt2.sa.fbEsTitle"), 14, QFont::Bold));
    column->addWidget(boxText(i18n::tr("mkt2.sa.fbEsDesc")));
    QPushButton *button = filledButton("saFbConnect", i18n::tr("mkt2.sa.fbConnect"), kFacebookBlue);
    connect(button, &QPushButton::clicked, this,
            [this] { utils::detached(startFacebookOAuthInBrowser(QStringLiteral("facebook")), "facebook connect"); });
    // Buttons in this list are disabled together while a sign-in address is being fetched, so the
    // Facebook and Instagram flows cannot overlap.
    connectButtons_.append(button);
    column->addWidget(button);
    return box;
}

QWidget *AccountFormDialog::buildInstagramBox()
{
    QFrame *box = offerBox("saInstagramBox");
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    auto *head = ui::rowIn(column, 8);
    head->addWidget(iconLabel(QStringLiteral("camera_alt"), QColor::fromRgb(0xE4405F), 18));
    head->addWidget(plainLabel(i18n::tr("mkt2.sa.igTitle"), 14, QFont::Bold), 1);
    column->addWidget(boxText(i18n::tr("mkt2.sa.igViaFbDesc")));
    QPushButton *viaFacebook = filledButton("saIgViaFb", i18n::tr("mkt2.sa.igViaFbBtn"), QColor::fromRgb(0xE4405F));
    connect(viaFacebook, &QPushButton::clicked, this,
            [this] { utils::detached(startFacebookOAuthInBrowser(QStringLiteral("instagram")), "instagram connect"); });
    connectButtons_.append(viaFacebook);
    column->addWidget(viaFacebook);
    QLabel *hint = mutedLabel(i18n::tr("mkt2.sa.igViaFbHint"), 11.5);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addWidget(makeDivider());
    column->addWidget(plainLabel(i18n::tr("mkt2.sa.igLoginTitle"), 14, QFont::Bold));
    column->addWidget(boxText(i18n::tr("mkt2.sa.igLoginDesc")));
    igLogin_ = plainButton("saIgLogin", i18n::tr("mkt2.sa.igLoginBtn"), "outlined");
    // Opens the accounts page and starts no poll, so the dialog stays open whatever happens in the
    // browser. The button is disabled until the offer for it is enabled.
    connect(igLogin_, &QPushButton::clicked, this, [this] { openSocialAccountsInBrowser(); });
    column->addWidget(igLogin_);
    igManualToggle_ = plainButton("saIgManual", i18n::tr("mkt2.sa.igManualToggle"), "text");
    // Unfolds the manual entry: with igManual_ set, hidesIdentity() and showsCredentials() let
    // their fields appear, and the save button comes with them.
    connect(igManualToggle_, &QPushButton::clicked, this, [this] {
        igManual_ = !igManual_;
        refresh();
    });
    column->addWidget(igManualToggle_, 0, Qt::AlignLeft);
    return box;
}

QWidget *AccountFormDialog::buildInstructions()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("saInstructions"));
    auto *column = ui::bareColumn(panel, 6);
    auto *header = new QFrame;
    // refresh() looks the header up by this name to set its expanded state, so the two names must
    // stay the same.
    header->setObjectName(QStringLiteral("saInstructionsToggle"));
    header->setAccessibleName(i18n::tr("mkt2.sa.instructions"));
    auto *row = ui::paddedRow(header, {4, 4, 4, 4}, 8);
    row->addWidget(iconLabel(QStringLiteral("info"), T::accent, 18));
    row->addWidget(plainLabel(i18n::tr("mkt2.sa.instructions"), 13, QFont::DemiBold), 1);
    instructionsArrow_ = iconLabel(QStringLiteral("expand_more"), T::muted, 18);
    row->addWidget(instructionsArrow_);
    HoverFeedback *feedback = HoverFeedback::attach(header, 8, HoverFeedback::Role::expander);
    connect(feedback, &HoverFeedback::clicked, this, [this] {
        showInstructions_ = !showInstructions_;
        refresh();
    });
    column->addWidget(header);
    // Left empty here, since the text depends on the platform; refresh() fills it in after each
    // choice.
    instructionsText_ = wrappedLabel(QString(), 12.5);
    instructionsText_->setObjectName(QStringLiteral("saInstructionsText"));
    instructionsText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(instructionsText_);
    return panel;
}

QWidget *AccountFormDialog::buildIdentity()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("saIdentity"));
    auto *column = ui::bareColumn(box, 10);
    const SocialAccountDetail a = account_.value_or(SocialAccountDetail());
    // Adds one captioned input to the column and returns it, so that it can be kept in a member
    // and read by input().
    const auto field = [&column](const char *name, const char *labelKey, const QString &value) {
        auto *edit = new QLineEdit(value);
        edit->setObjectName(QString::fromLatin1(name));
        const QString label = i18n::tr(labelKey);
        edit->setAccessibleName(label);
        column->addWidget(ui::labeled(label, edit));
        return edit;
    };
    name_ = field("saName", "common.name", a.accountName);
    accountId_ = field("saAccountId", "sa.accountId", a.accountId);
    profileUrl_ = field("saProfileUrl", "sa.profileUrl", a.profileUrl);
    profileUrl_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    followers_ = field("saFollowers", "mkt2.sa.followers", QString::number(a.followers));
    followers_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Limits typing to whole numbers from 0 to the largest int. An emptied field is still
    // possible, and input() then passes on an empty text. The input owns its validator.
    followers_->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), followers_));
    return box;
}

QWidget *AccountFormDialog::buildActions()
{
    auto *box = new QWidget;
    auto *row = ui::paddedRow(box, {0, 4, 0, 0}, 10);
    row->addStretch(1);
    cancel_ = plainButton("saCancel", i18n::tr("common.cancel"), "outlined");
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    row->addWidget(cancel_);
    back_ = plainButton("saBack", i18n::tr("mkt2.sa.stepBack"), "outlined");
    // Never goes below the first step, even if it is called there.
    connect(back_, &QPushButton::clicked, this, [this] { goToStep(qMax(1, step_ - 1)); });
    row->addWidget(back_);
    continue_ = new QPushButton(i18n::tr("mkt2.sa.stepContinue"));
    continue_->setObjectName(QStringLiteral("saContinue"));
    continue_->setAccessibleName(continue_->text());
    connect(continue_, &QPushButton::clicked, this, [this] { goToStep(3); });
    row->addWidget(continue_);
    saveButton_ = new QPushButton(i18n::tr("common.save"));
    saveButton_->setObjectName(QStringLiteral("saSave"));
    saveButton_->setAccessibleName(saveButton_->text());
    // An old error is hidden first so that it is not taken for the result of this attempt. The
    // secrets are registered before the request starts, which covers values typed since the fields
    // were built.
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        error_->hide();
        guardSecrets();
        save_->submit();
    });
    row->addWidget(saveButton_);
    return box;
}

// ---- What shows -------------------------------------------------------------------------------

void AccountFormDialog::refresh()
{
    const bool fresh = !isEdit();
    const PlatConfig platform = config();
    // A new Facebook account with the central app enabled is connected in the browser, so the box
    // replaces the manual route: the fields, the instructions and the save button are then hidden.
    const bool facebookBox = fresh && isFacebook(platform_) && fbCentralEnabled_;
    const bool credentials = showsCredentials();
    const bool connectPart = !fresh || step_ == 3;

    if (stepRow_)
        paintSteps();
    grid_->setVisible(fresh && step_ == 1);
    for (QFrame *tile : std::as_const(tiles_)) {
        const bool chosen = tile->property("platform").toString() == platform_;
        // The rule names the tile itself, so the border does not spread to frames inside it. The
        // chosen tile gets 2 px in the accent colour, the others 1 px.
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { border: %2px solid %3; border-radius: 10px; }")
                                .arg(tile->objectName(), chosen ? QStringLiteral("2") : QStringLiteral("1"),
                                     chosen ? T::accent.name() : T::border.name()));
        if (HoverFeedback *feedback = HoverFeedback::of(tile))
            feedback->setOn(chosen);
    }
    settings_->setVisible(!fresh || step_ == 2);
    aiPromptBox_->setVisible(aiEnabled_->isChecked());

    connect_->setVisible(connectPart);
    waBox_->setVisible(fresh && isWhatsApp(platform_));
    waCoexPart_->setVisible(waCoexistence_);
    fbBox_->setVisible(facebookBox);
    igBox_->setVisible(fresh && isInstagram(platform_));
    igLogin_->setEnabled(igLoginAvailable_);
    // While the offer is not available the disabled button says so in its caption, and the
    // accessible name is taken over from it afterwards.
    igLogin_->setText(igLoginAvailable_ ? i18n::tr("mkt2.sa.igLoginBtn")
                                        : i18n::tr("mkt2.sa.igLoginBtn") + QStringLiteral(" · ") + i18n::tr("mkt2.sa.igSoon"));
    igLogin_->setAccessibleName(igLogin_->text());
    igManualToggle_->setVisible(fbCentralEnabled_);
    for (QPushButton *button : std::as_const(connectButtons_))
        button->setEnabled(!oauthBusy_);

    // Instructions explain how to get the credentials by hand, so they go away together with the
    // credential fields and wherever Facebook uses the central app.
    instructions_->setVisible(platform.instructions && credentials && !(isFacebook(platform_) && fbCentralEnabled_));
    instructionsText_->setText(platform.instructions.value_or(QString()));
    instructionsText_->setVisible(showInstructions_);
    instructionsArrow_->setProperty("icon", showInstructions_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    instructionsArrow_->setPixmap(icons::icon(instructionsArrow_->property("icon").toString(), T::muted).pixmap(18, 18));
    if (HoverFeedback *feedback = HoverFeedback::of(instructions_->findChild<QFrame *>(QStringLiteral("saInstructionsToggle"))))
        feedback->setOn(showInstructions_);

    identity_->setVisible(!hidesIdentity());
    credsSpinner_->setVisible(loadingCreds_);
    // Three conditions must hold: nothing is loading, the account does not run on the central app,
    // and the manual entry is not folded away.
    credsBox_->setVisible(!loadingCreds_ && !fbCentralAccount() && credentials);

    back_->setVisible(fresh && step_ > 1);
    continue_->setVisible(fresh && step_ == 2);
    // Saving is offered for an edit at once and for a new account on the last step, but not where
    // the browser is the only way offered to connect.
    saveButton_->setVisible((!fresh || step_ == 3) && !facebookBox && credentials);
    saveButton_->setEnabled(!loadingCreds_ && !save_->isBusy());
    // isVisible() also requires the dialog itself to be on screen, so while it is still being
    // built the save button is the one that is named.
    setRoutePrimary(continue_->isVisible() ? continue_ : saveButton_);
    // Parts came and went: the route measures the dialog again.
    updateGeometry();
}

// ---- Saving --------------------------------------------------------------------------------

bool AccountFormDialog::readyToSave()
{
    // The fields are hidden for such an account, so asking the user to fill them in would block
    // saving for good.
    if (fbCentralAccount())
        return true;
    // Required extra fields (the Facebook verify token) count as much as credentials.
    for (const auto &[field, edit] : fieldInputs()) {
        // Blanks do not count as a value: "  " is trimmed to an empty text and reported as
        // missing.
        if (!field.required || !edit->text().trimmed().isEmpty())
            continue;
        SnackBar::enqueue(this, i18n::trv(QStringLiteral("mkt2.sa.fieldRequired"), {{QStringLiteral("f"), field.label}}));
        // A hidden input cannot usefully take the focus; the message alone has to do then.
        if (edit->isVisible())
            edit->setFocus();
        return false;
    }
    return true;
}

// Collects the present state of the inputs, hidden ones included, and does not change the texts.
// It is used for saving and as the base of the Facebook sign-in request. Keys and values keep the
// order in which the fields were built.
SocialAccountInput AccountFormDialog::input() const
{
    SocialAccountInput input;
    input.platform = platform_;
    input.name = name_->text();
    input.profileUrl = profileUrl_->text();
    input.accountId = accountId_->text();
    input.followers = followers_->text();
    input.ownerType = ownerType_->currentData().toString();
    input.aiEnabled = aiEnabled_->isChecked();
    input.aiPrompt = aiPrompt_->toPlainText();
    input.autoCreateLead = autoLead_->isChecked();
    input.active = isActive_->isChecked();
    for (const auto &[key, edit] : credCtrls_)
        input.credentials.append({key, edit->text()});
    for (const auto &[key, edit] : extraCtrls_)
        input.settings.append({key, edit->text()});
    return input;
}

// ---- Browser flows -------------------------------------------------------------------------

QCoro::Task<> AccountFormDialog::startFacebookOAuthInBrowser(QString platform)
{
    // The buttons are disabled while a request runs; this test also stops a second start that
    // reaches the function before that.
    if (oauthBusy_)
        co_return;
    QPointer self(this);
    oauthBusy_ = true;
    refresh();
    // The inputs are read before the wait, so the request carries what was entered at the moment
    // of the click.
    Json body = social_accounts::facebookAuthBody(platform, input());
    const QString address = co_await social_accounts::facebookAuthUrl(std::move(body));
    if (!self)
        co_return;
    // Only a web address goes to the browser; anything else could name a local document.
    if (isWebAddress(address)) {
        openInBrowser(address);
        startConnectPolling(platform);
    } else {
        // Without a usable address, an empty one included, the user is sent to the accounts page
        // instead, and no poll is started.
        openSocialAccountsInBrowser();
    }
    // Cleared on both ways through, otherwise the connect buttons would stay disabled.
    oauthBusy_ = false;
    refresh();
}

void AccountFormDialog::openWaConnect(const QString &mode)
{
    // For the mode "cloud" the part after the base address is
    // /dashboard?wa_connect=cloud#marketing-social-accounts.
    openInBrowser(social_accounts::baseUrl() + QStringLiteral("/dashboard?wa_connect=") + mode + kDashboardPage);
    startConnectPolling(QStringLiteral("whatsapp"));
}

void AccountFormDialog::openSocialAccountsInBrowser()
{
    openInBrowser(social_accounts::baseUrl() + QStringLiteral("/dashboard") + kDashboardPage);
}

// When no browser can be opened, the address goes to the clipboard and a message says so, so the
// user can still continue by hand. It replaces what the clipboard held.
void AccountFormDialog::openInBrowser(const QString &address)
{
    if (web_preview::openExternalUrl(address))
        return;
    QGuiApplication::clipboard()->setText(address);
    SnackBar::enqueue(this, i18n::tr("mkt2.sa.waEsLinkCopied"));
}

// ---- Connect poll -----------------------------------------------------------------------------

void AccountFormDialog::startConnectPolling(QString platform)
{
    pollTimer_->stop();
    // A count of the poll before is dropped.
    polls_.cancel();
    pollPlatform_ = platform;
    ticks_ = 0;
    baseline_.reset();
    polls_.start(
        [this, platform](utils::LatestLoad::Ticket ticket) -> QCoro::Task<> {
            QPointer self(this);
            const std::optional<QList<qint64>> ids = co_await social_accounts::platformAccountIds(platform);
            // A reply that belongs to a dropped poll must not set the baseline of the one that
            // replaced it.
            if (!self || !ticket.current())
                co_return;
            // None: taken again on the next tick.
            baseline_ = ids;
            // Started even when the count failed, since checkConnected() can take the baseline
            // later.
            pollTimer_->start(pollInterval);
        },
        "connect poll");
}

void AccountFormDialog::pollTick()
{
    // Ticks are counted even when no request is sent below, so the limit bounds the waiting time
    // and not the number of requests. At the default 4 seconds, 15 ticks would be one minute.
    if (++ticks_ > social_account_wizard::kMaxPollTicks) {
        pollTimer_->stop();
        return;
    }
    // One count at a time: a slow reply does not pile up others behind it.
    if (polls_.isRunning())
        return;
    polls_.start([this](utils::LatestLoad::Ticket ticket) { return checkConnected(std::move(ticket)); }, "connect poll");
}

// Compares the platform's account ids with the baseline and closes the dialog at the first id that
// was not there. With a baseline of 3 and 7, a reply of 3, 7 and 9 reports a connection; a reply
// of 3 alone does not, as removed accounts are ignored.
QCoro::Task<> AccountFormDialog::checkConnected(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const QString platform = pollPlatform_;
    const std::optional<QList<qint64>> ids = co_await social_accounts::platformAccountIds(platform);
    // A failed count changes nothing, and the next tick tries again.
    if (!self || !ticket.current() || !ids)
        co_return;
    // The first count failed, so this one becomes the baseline. Nothing can be called new yet, and
    // the comparison begins with the next tick.
    if (!baseline_) {
        baseline_ = ids;
        co_return;
    }
    for (const qint64 id : std::as_const(*ids)) {
        if (!baseline_->contains(id)) {
            // Stopped before the route closes, so that no further tick starts another count while
            // the dialog is going away.
            pollTimer_->stop();
            QVariantMap result;
            // Carries the platform to open(), which reports it in its Result.
            result.insert(kConnectedKey, platform);
            responsive::closeRoute(this, result);
            co_return;
        }
    }
}
