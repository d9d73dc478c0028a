/*
 * Signs the user in and runs the two dialogs around it, sign-up and password reset. The dialogs
 * are forms of their own that close with a result: sign-up hands back the new account's e-mail and
 * password, which the screen fills in and submits like typed ones, and reset hands back whether a
 * temporary password went out. The requests are coroutines that share one pattern: refuse while
 * busy, lock the controls, await, then stop if the widget has been deleted meanwhile. The partner
 * build swaps the wordmark for the partner's logo and name and has no sign-up link.
 */
#include "screens/sign_in/login_screen.h"

#include "areas/session/sign_in_requests.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/glyph.h"
#include "ui/busy_button.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/focus_ring.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "ui/responsive.h"
#include "widgets/lang_flag.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

// Warnings and worse are logged by default; debug and info messages have to be switched on for
// this category.
Q_LOGGING_CATEGORY(lcLogin, "kelo.login", QtWarningMsg)

namespace {

// The service's web domain: the partner build's title before a partner name is
// known, and the green ending of the wordmark.
const QColor kDomainGreen(0x22C55E);





// A step of the sign-up form: its fields stacked without margins, shown one step at a time.
QVBoxLayout *stepColumn(QWidget *step)
{
    auto *column = ui::bareColumn(step, 10);
    return column;
}

void setColor(QLabel *label, const QColor &color)
{
    // HexArgb writes the alpha too, which the plain name() would drop: 0x22C55E becomes #ff22c55e,
    // a form stylesheets accept.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

QPushButton *textButton(const QString &objectName, double px, bool bold, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty("variant", QStringLiteral("text"));
    focus_ring::drawsOwnFocus(button);   // its stylesheet outlines it when focused
    // Without this, Enter in a dialog could press the link, as Qt makes push buttons there
    // auto-default.
    button->setAutoDefault(false);
    // The focus ring takes two pixels of the padding, so the link keeps its size.
    button->setStyleSheet(QStringLiteral("QPushButton { font-size: %1; font-weight: %2; padding: 6px 8px; }"
                                         "QPushButton:focus { border: 2px solid palette(highlight); padding: 4px 6px; }")
                              .arg(signed_out::pointSize(px))
                              .arg(bold ? 700 : 500));
    return button;
}



// The dial codes of the password reset, in the order offered.
struct DialCode {
    // Serves as the visible label only. Two entries share +1, so the code alone does not tell
    // which country was picked.
    const char *country;
    const char *code;
};
constexpr DialCode kDialCodes[] = {{"AM", "+374"}, {"US", "+1"}, {"CA", "+1"}, {"RU", "+7"}, {"GE", "+995"}};

// The number the reset sends: the dial code, then the digits without blanks or hyphens.
QString phoneNumber(const QString &dialCode, QString number)
{
    // Static, so the pattern is compiled once. For "+374" and "99 12-34-56" the result is
    // "+37499123456"; `number` is a copy, so removing characters leaves the caller's text alone.
    static const QRegularExpression separators(QStringLiteral("[\\s-]"));
    return dialCode + number.remove(separators);
}

// The sign-up dialog: the account details, then the code sent by SMS (or
// e-mail). It closes with the e-mail and password of the verified account.
class SignUpForm final : public QWidget
{
public:
    explicit SignUpForm(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Read afresh for each request. The details step is merely hidden during the code step, so its
    // fields still hold what was typed.
    SignUpInput input() const;
    QCoro::Task<> sendOtp(QString channel);
    QCoro::Task<> verify();
    void runMain();
    void setStep(int step);
    void setBusy(bool busy);
    void setError(const QString &error);
    void refreshHint();

    QLabel *title_;
    QWidget *details_;
    QWidget *codeStep_;
    signed_out::FormField *firstName_;
    signed_out::FormField *lastName_;
    signed_out::FormField *company_;
    signed_out::FormField *email_;
    signed_out::FormField *phone_;
    signed_out::FormField *password_;
    QLabel *hint_;
    QLineEdit *code_;
    QPushButton *resend_;
    QLabel *error_;
    QPushButton *cancel_;
    BusyButton *submit_;
    // 0 shows the account details, 1 the code. runMain() picks the request by it.
    int step_ = 0;
    bool busy_ = false;
    // Empty until a code has been sent; each code sent after that replaces it, so verify() refers
    // to the latest one.
    std::optional<qint64> verificationId_;
    // The server's own words about the code just sent. While empty, refreshHint() falls back to
    // the general hint.
    QString serverMessage_;
};

SignUpForm::SignUpForm(QWidget *parent) : QWidget(parent)
{
    using signed_out::FormField;
    auto *column = ui::paddedColumn(this, {24, 22, 24, 18}, 12);

    title_ = namedLabel(QStringLiteral("signUpTitle"), 18, QFont::Bold, this);
    column->addWidget(title_);

    details_ = new QWidget(this);
    auto *details = stepColumn(details_);
    auto *names = ui::rowIn(details, 10);
    firstName_ = new FormField(QStringLiteral("signUpFirstName"), QString(), details_);
    lastName_ = new FormField(QStringLiteral("signUpLastName"), QString(), details_);
    names->addWidget(firstName_);
    names->addWidget(lastName_);
    company_ = new FormField(QStringLiteral("signUpCompany"), QString(), details_);
    email_ = new FormField(QStringLiteral("signUpEmail"), QString(), details_);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    phone_ = new FormField(QStringLiteral("signUpPhone"), QString(), details_);
    phone_->edit()->setPlaceholderText(QStringLiteral("+374…"));
    phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    password_ = new FormField(QStringLiteral("signUpPassword"), QString(), details_);
    password_->edit()->setEchoMode(QLineEdit::Password);
    auto *passwordMin = namedLabel(QStringLiteral("signUpPasswordMin"), 12, QFont::Normal, details_);
    passwordMin->setProperty("kind", QStringLiteral("muted"));
    // The dialog's texts are set once, here and below. A new form is built for each opening, so it
    // starts in the language then current.
    passwordMin->setText(i18n::tr("login.passwordMin"));
    for (QWidget *w : std::initializer_list<QWidget *>{company_, email_, phone_, password_, passwordMin})
        details->addWidget(w);
    column->addWidget(details_);

    codeStep_ = new QWidget(this);
    auto *codeColumn = stepColumn(codeStep_);
    hint_ = namedLabel(QStringLiteral("signUpHint"), 12.5, QFont::Normal, codeStep_);
    hint_->setWordWrap(true);
    code_ = new QLineEdit(codeStep_);
    code_->setObjectName(QStringLiteral("signUpCode"));
    code_->setAccessibleName(i18n::tr("login.otpTitle"));
    code_->setAlignment(Qt::AlignCenter);
    code_->setMaxLength(6);
    code_->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont codeFont = theme::font(22, QFont::DemiBold);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    code_->setFont(codeFont);
    // The code field is the one input of this form whose Enter key sends a request; the details
    // are sent with the button.
    connect(code_, &QLineEdit::returnPressed, this, [this] {
        if (!busy_)
            verify();
    });
    resend_ = textButton(QStringLiteral("signUpResend"), 12, false, codeStep_);
    resend_->setText(i18n::tr("login.otpResendEmail"));
    resend_->setAccessibleName(resend_->text());
    // The first code goes by SMS from runMain(), a repeated one by e-mail. Both pass through
    // sendOtp(), so the resend also takes a new verification id.
    connect(resend_, &QPushButton::clicked, this, [this] { sendOtp(QStringLiteral("email")); });
    codeColumn->addWidget(hint_);
    codeColumn->addWidget(code_);
    codeColumn->addWidget(resend_, 0, Qt::AlignLeft);
    column->addWidget(codeStep_);

    error_ = signed_out::errorLine(QStringLiteral("signUpError"), 12.5, this);
    column->addWidget(error_);

    auto *actions = ui::rowIn(column);
    actions->addStretch();
    cancel_ = textButton(QStringLiteral("signUpCancel"), 13.5, false, this);
    cancel_->setText(i18n::tr("common.cancel"));
    cancel_->setAccessibleName(cancel_->text());
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    submit_ = new BusyButton(QStringLiteral("signUpSubmit"), 16, this);
    submit_->setAutoDefault(false);
    connect(submit_, &QPushButton::clicked, this, &SignUpForm::runMain);
    actions->addWidget(cancel_);
    actions->addWidget(submit_);

    firstName_->setCaption(i18n::tr("login.firstName"));
    lastName_->setCaption(i18n::tr("login.lastName"));
    company_->setCaption(i18n::tr("login.companyName"));
    email_->setCaption(i18n::tr("login.email"));
    phone_->setCaption(i18n::tr("login.phone"));
    password_->setCaption(i18n::tr("login.password"));
    // Needed last: it hides the code step, which would otherwise show under the details, and sets
    // the title and the button's label.
    setStep(0);
}

void SignUpForm::keyPressEvent(QKeyEvent *event)
{
    // Like Cancel, Escape waits for the running request.
    if (event->key() == Qt::Key_Escape && busy_) {
        // Accepting ends the event here. Left unaccepted, it would travel on to the parent
        // widgets, where Escape could close the dialog during the request.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

SignUpInput SignUpForm::input() const
{
    SignUpInput input;
    input.firstName = firstName_->text().trimmed();
    input.lastName = lastName_->text().trimmed();
    input.email = email_->text().trimmed();
    input.companyName = company_->text().trimmed();
    // The password is taken as typed, since blanks at its ends may belong to it; the other fields
    // are trimmed.
    input.password = password_->text();
    input.phone = phone_->text().trimmed();
    return input;
}

void SignUpForm::runMain()
{
    if (step_ == 0)
        sendOtp(QStringLiteral("sms"));
    else
        verify();
}

// The channel is taken by value because a coroutine can outlive its caller's temporaries: a
// reference could dangle after the first suspension.
QCoro::Task<> SignUpForm::sendOtp(QString channel)
{
    if (busy_)
        co_return;
    // Becomes null if the form is deleted during the await. Everything after the await uses
    // members, so the test has to come directly behind it.
    QPointer self(this);
    setBusy(true);
    setError(QString());
    // Drops the message about the previous code, so the hint does not describe it while the new
    // one is on its way.
    serverMessage_.clear();
    refreshHint();
    const Fetched<SignUpCode> sent = co_await session::sendSignUpCode(input(), channel);
    if (!self)
        co_return;
    if (sent.ok()) {
        // The id is stored before the form moves on, so the code step is reached only after a
        // successful send. A failure leaves the form on the step it was on: details for the first
        // code, code entry for a resend.
        verificationId_ = sent.value.verificationId;
        serverMessage_ = sent.value.message;
        setStep(1);
    }
    setBusy(false);
    // On success there is no failure text, and the empty string hides the error line.
    setError(sent.failure.value_or(QString()));
}

QCoro::Task<> SignUpForm::verify()
{
    if (busy_)
        co_return;
    QPointer self(this);
    setBusy(true);
    setError(QString());
    // Sends the details again along with the code, as input() rebuilds them from the hidden
    // fields. With no id held, 0 goes out in its place.
    const std::optional<QString> failure =
        co_await session::verifySignUp(input(), verificationId_.value_or(0), code_->text().trimmed());
    if (!self)
        co_return;
    if (!failure) {
        QStringList account;
        // The order matters: registerAccount() reads the e-mail at 0 and the password at 1. Both
        // still match what was sent, because the details step is hidden and cannot be edited
        // during verification.
        account << email_->text().trimmed() << password_->text();
        // The form stays busy on this path, so no button can start another request while the
        // dialog closes.
        responsive::closeRoute(this, account);
        co_return;
    }
    setBusy(false);
    setError(*failure);
}

void SignUpForm::setStep(int step)
{
    step_ = step;
    title_->setText(i18n::tr(step == 0 ? "login.register" : "login.otpTitle"));
    details_->setVisible(step == 0);
    codeStep_->setVisible(step == 1);
    submit_->setLabel(i18n::tr(step == 0 ? "login.register" : "login.otpVerify"));
    refreshHint();
    // The focus moves after the code step has been made visible, as a hidden field cannot take it.
    // After a resend this also brings the caret back to the code.
    if (step == 1)
        code_->setFocus(Qt::OtherFocusReason);
}

void SignUpForm::setBusy(bool busy)
{
    busy_ = busy;
    submit_->setBusy(busy);
    // Together with the Escape handling this keeps the dialog open until the answer is in. The
    // resend link is locked as well, so one request runs at a time.
    cancel_->setEnabled(!busy);
    resend_->setEnabled(!busy);
}

void SignUpForm::setError(const QString &error)
{
    error_->setText(error);
    // Hidden when empty, so the line takes no room in the column.
    error_->setVisible(!error.isEmpty());
}

void SignUpForm::refreshHint()
{
    hint_->setText(serverMessage_.isEmpty() ? i18n::tr("login.otpHint") : serverMessage_);
}

// The password-reset dialog. It closes with true once the server has sent a
// temporary password.
class ResetForm final : public QWidget
{
public:
    ResetForm(const QString &email, QWidget *parent);

private:
    QCoro::Task<> submit();
    void setBusy(bool busy);

    QLineEdit *firstName_;
    QLineEdit *lastName_;
    QLineEdit *email_;
    QComboBox *dialCode_;
    QLineEdit *phone_;
    signed_out::ErrorBox *error_;
    BusyButton *submit_;
    bool busy_ = false;
};

ResetForm::ResetForm(const QString &email, QWidget *parent) : QWidget(parent)
{
    using signed_out::FormField;
    auto *column = ui::paddedColumn(this, {24, 20, 16, 20}, 12);

    auto *header = ui::rowIn(column);
    auto *titles = ui::columnIn(header, 4, 1);
    QLabel *title = namedLabel(QStringLiteral("resetTitle"), 20, QFont::ExtraBold, this);
    title->setText(i18n::tr("login.forgotTitle"));
    title->setWordWrap(true);
    QLabel *subtitle = namedLabel(QStringLiteral("resetSubtitle"), 12.5, QFont::Normal, this);
    subtitle->setProperty("kind", QStringLiteral("muted"));
    subtitle->setText(i18n::tr("login.forgotSubtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);

    // Fields first, so that the first of them takes the focus when the dialog opens.
    auto *names = ui::rowIn(column, 10);
    auto *first = new FormField(QStringLiteral("resetFirstName"), QString(), this);
    auto *last = new FormField(QStringLiteral("resetLastName"), QString(), this);
    first->setCaption(i18n::tr("login.firstName"));
    last->setCaption(i18n::tr("login.lastName"));
    names->addWidget(first);
    names->addWidget(last);
    auto *mail = new FormField(QStringLiteral("resetEmail"), QString(), this);
    mail->setCaption(i18n::tr("login.email"));
    mail->edit()->setPlaceholderText(QStringLiteral("name@company.am"));
    mail->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Carries over what was typed on the sign-in screen, so the address need not be entered twice.
    mail->edit()->setText(email);
    column->addWidget(mail);

    auto *phoneRow = ui::rowIn(column, 8);
    dialCode_ = new QComboBox(this);
    dialCode_->setObjectName(QStringLiteral("resetDialCode"));
    dialCode_->setAccessibleName(i18n::tr("login.phone"));
    dialCode_->setFixedWidth(120);
    dialCode_->setFont(theme::font(13));
    for (const DialCode &entry : kDialCodes) {
        // The list shows "AM +374" while the item's data is just "+374", the part submit() puts
        // before the number. The first entry is selected at the start, as Qt picks the first item
        // added to an empty combo box.
        dialCode_->addItem(QString::fromLatin1(entry.country) + QLatin1Char(' ') + QString::fromLatin1(entry.code),
                           QString::fromLatin1(entry.code));
    }
    auto *phone = new FormField(QStringLiteral("resetPhone"), QString(), this);
    phone->setCaption(i18n::tr("login.phone"));
    phone->edit()->setPlaceholderText(QStringLiteral("99 123456"));
    phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneRow->addWidget(dialCode_, 0, Qt::AlignBottom);
    phoneRow->addWidget(phone, 1);

    // The rest of the form needs just the line edits, so these are kept instead of the captioned
    // fields around them.
    firstName_ = first->edit();
    lastName_ = last->edit();
    email_ = mail->edit();
    phone_ = phone->edit();
    connect(phone_, &QLineEdit::returnPressed, this, [this] { submit(); });

    error_ = new signed_out::ErrorBox(QStringLiteral("resetError"), this);
    column->addWidget(error_);

    submit_ = new BusyButton(QStringLiteral("resetSubmit"), 16, this);
    submit_->setLeadingIcon(QStringLiteral("key"));
    submit_->setLabel(i18n::tr("login.resetBtn"));
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(submit_);

    auto *remembered = ui::rowIn(column, 2);
    auto *question = new ElidedLabel(i18n::tr("login.remembered"), this);
    question->setObjectName(QStringLiteral("resetRemembered"));
    question->setFont(theme::font(12.5));
    QPushButton *signIn = textButton(QStringLiteral("resetSignIn"), 12.5, true, this);
    signIn->setText(i18n::tr("login.signInLink"));
    signIn->setAccessibleName(signIn->text());
    connect(signIn, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    remembered->addStretch();
    remembered->addWidget(question, 1);
    remembered->addWidget(signIn);
    remembered->addStretch();

    // Placed at the top but created last: Qt's Tab order follows creation, so the close button
    // comes after the fields.
    header->addWidget(responsive::routeCloseButton(QStringLiteral("resetClose"), 20, this), 0, Qt::AlignTop);
}

QCoro::Task<> ResetForm::submit()
{
    // Enter in the phone field and the button both end up here, so this test covers a second press
    // of either.
    if (busy_)
        co_return;
    QPointer self(this);
    setBusy(true);
    error_->setError(QString());
    PasswordResetInput input;
    input.email = email_->text().trimmed();
    input.firstName = firstName_->text().trimmed();
    input.lastName = lastName_->text().trimmed();
    // The item's data gives the bare dial code, without the country letters of its label.
    input.phone = phoneNumber(dialCode_->currentData().toString(), phone_->text());
    const std::optional<QString> failure = co_await session::requestPasswordReset(input);
    // This dialog can be dismissed during the request. If the form is gone by the time the answer
    // comes, the result is dropped.
    if (!self)
        co_return;
    if (!failure) {
        // The true tells forgotPassword() to show its notice; closing the dialog in another way
        // does not deliver it.
        responsive::closeRoute(this, true);
        co_return;
    }
    setBusy(false);
    error_->setError(*failure);
}

void ResetForm::setBusy(bool busy)
{
    // Just the submit button is locked. The sign-in link and the close button stay usable, unlike
    // Cancel in the sign-up form.
    busy_ = busy;
    submit_->setBusy(busy);
}

// The dialogs are opened from plain functions: GCC 12 destroys a lambda
// temporary twice when it sits in a co_await expression.
QCoro::Task<std::optional<QStringList>> openSignUp(QWidget *context)
{
    responsive::AppModalOptions options;
    // Not dismissible, so the form's own Cancel is the way out, and that is disabled while a
    // request runs.
    options.dismissible = false;
    options.maxWidth = 400;
    options.showCloseButton = false;
    return responsive::showAppModal<QStringList>(
        context, [](QWidget *parent) -> QWidget * { return new SignUpForm(parent); }, options);
}

QCoro::Task<std::optional<bool>> openReset(QWidget *context, const QString &email)
{
    responsive::AppModalOptions options;
    options.dismissible = true;
    options.maxWidth = 440;
    // ResetForm places its own close button in its header, so the dialog is told not to add one.
    options.showCloseButton = false;
    return responsive::showAppModal<bool>(
        context, [email](QWidget *parent) -> QWidget * { return new ResetForm(email, parent); }, options);
}

} // namespace


using namespace signed_out;

LoginScreen::LoginScreen(QWidget *parent) : SignedOutPage(Backdrop::themed, parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    Q_ASSERT_X(AppState::instance(), "LoginScreen", "the screen signs in through AppState");
    QVBoxLayout *card = cardLayout();
    const bool partner = FlavorConfig::isPartner();
    if (partner) {
        partnerLogo_ = new PartnerLogo(QSize(240, 56), QSize(240, 56), new Glyph(QStringLiteral("hub"), 56, &T::accent), this);
        partnerLogo_->setObjectName(QStringLiteral("loginPartnerLogo"));
        card->addWidget(partnerLogo_, 0, Qt::AlignHCenter);
        headerName_ = namedLabel(QStringLiteral("loginHeaderName"), 26, QFont::ExtraBold, this);
        headerName_->setAlignment(Qt::AlignCenter);
        headerName_->setWordWrap(true);
        card->addWidget(headerName_);
    } else {
        auto *wordmark = new QWidget(this);
        wordmark->setObjectName(QStringLiteral("loginWordmark"));
        wordmark->setAccessibleName(FlavorConfig::webDomain);
        auto *letters = ui::bareRow(wordmark);
        // The name is split at its first dot, and the dot goes with the ending: "name.com" becomes
        // "name" and ".com", each with its own colour.
        const qsizetype dot = FlavorConfig::webDomain.indexOf(QLatin1Char('.'));
        headerName_ = namedLabel(QStringLiteral("loginWordmarkWord"), 34, QFont::ExtraBold, wordmark);
        headerName_->setText(FlavorConfig::webDomain.left(dot));
        QLabel *ending = namedLabel(QStringLiteral("loginWordmarkEnding"), 34, QFont::ExtraBold, wordmark);
        ending->setText(FlavorConfig::webDomain.mid(dot));
        setColor(ending, kDomainGreen);
        letters->addStretch();
        letters->addWidget(headerName_);
        letters->addWidget(ending);
        letters->addStretch();
        card->addWidget(wordmark);
    }

    subtitle_ = namedLabel(QStringLiteral("loginSubtitle"), 14, QFont::Normal, this);
    subtitle_->setProperty("kind", QStringLiteral("muted"));
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    card->addWidget(subtitle_);
    card->addSpacing(6);

    email_ = new FormField(QStringLiteral("loginEmail"), QStringLiteral("email"), this);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    email_->setValidator([](const QString &text) {
        // An @ anywhere is enough to pass; whether the address exists is for the sign-in itself to
        // tell. The result is a message key, empty when valid.
        return text.contains(QLatin1Char('@')) ? QString() : QStringLiteral("login.enterEmail");
    });
    card->addWidget(email_);

    password_ = new FormField(QStringLiteral("loginPassword"), QStringLiteral("lock"), this);
    password_->edit()->setEchoMode(QLineEdit::Password);
    password_->setValidator([](const QString &text) {
        return text.isEmpty() ? QStringLiteral("login.enterPassword") : QString();
    });
    passwordToggle_ = password_->edit()->addAction(QIcon(), QLineEdit::TrailingPosition);
    passwordToggle_->setObjectName(QStringLiteral("loginPasswordToggle"));
    connect(passwordToggle_, &QAction::triggered, this, [this] {
        passwordVisible_ = !passwordVisible_;
        password_->edit()->setEchoMode(passwordVisible_ ? QLineEdit::Normal : QLineEdit::Password);
        // Run for the toggle alone here: retranslate() is where the eye icon and its text are
        // chosen from passwordVisible_.
        retranslate();
    });
    card->addWidget(password_);
    // Enter moves on instead of submitting. With the Tab reason, a line edit selects its text on
    // focus, so typing replaces an old password.
    connect(email_->edit(), &QLineEdit::returnPressed, this,
            [this] { password_->edit()->setFocus(Qt::TabFocusReason); });
    connect(password_->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!busy_)
            submit();
    });

    error_ = new ErrorBox(QStringLiteral("loginError"), this);
    card->addWidget(error_);

    signIn_ = new BusyButton(QStringLiteral("loginSubmit"), 20, this);
    connect(signIn_, &QPushButton::clicked, this, [this] { submit(); });
    card->addWidget(signIn_);

    auto *links = ui::rowIn(card);
    // The partner build offers no sign-up, so register_ stays null there, and later uses have to
    // test it.
    if (!partner) {
        register_ = textButton(QStringLiteral("loginRegister"), 12.5, false, this);
        connect(register_, &QPushButton::clicked, this, [this] { registerAccount(); });
        links->addWidget(register_);
    }
    links->addStretch();
    forgot_ = textButton(QStringLiteral("loginForgot"), 12.5, false, this);
    connect(forgot_, &QPushButton::clicked, this, [this] { forgotPassword(); });
    links->addWidget(forgot_);

    card->addWidget(languagePills(this));

    setInitialFocus(email_->edit());
    followLanguageAndBranding();
}

void LoginScreen::retranslate()
{
    subtitle_->setText(i18n::tr("login.subtitle"));
    email_->setCaption(i18n::tr("login.email"));
    password_->setCaption(i18n::tr("login.password"));
    email_->retranslate();
    password_->retranslate();
    passwordToggle_->setIcon(icons::icon(passwordVisible_ ? QStringLiteral("visibility_off")
                                                          : QStringLiteral("visibility"),
                                         &T::muted));
    passwordToggle_->setText(i18n::tr(passwordVisible_ ? "login.hidePassword" : "login.showPassword"));
    signIn_->setLabel(i18n::tr("login.signIn"));
    // The list may hold a null register_, which the loop skips. The accessible name is copied from
    // the link's text, so both change together.
    for (QPushButton *link : {register_, forgot_}) {
        if (!link)
            continue;
        link->setText(i18n::tr(link == register_ ? "login.register" : "login.forgot"));
        link->setAccessibleName(link->text());
    }
    refreshBranding();
}

void LoginScreen::refreshBranding()
{
    AppState *state = AppState::instance();
    // The accent is applied in both builds; everything after the test below concerns the partner's
    // own logo and name.
    setColor(headerName_, T::accent);
    if (!FlavorConfig::isPartner() || !state)
        return;
    const QString logo = state->partner().logo.value_or(QString());
    // Trimmed, so a name of blanks counts as none and the fallbacks for the title and the header
    // apply.
    const QString name = state->partnerName().value_or(QString()).trimmed();
    titleBar()->setLogoUrl(logo);
    titleBar()->setTitle(name.isEmpty() ? FlavorConfig::webDomain : name);
    partnerLogo_->setUrl(logo);
    headerName_->setText(name.isEmpty() ? QStringLiteral("KELO") : name);
}

void LoginScreen::setBusy(bool busy)
{
    busy_ = busy;
    signIn_->setBusy(busy);
    // Both links are locked along with the button, so no dialog opens while a sign-in runs.
    if (register_)
        register_->setEnabled(!busy);
    forgot_->setEnabled(!busy);
}

void LoginScreen::setError(const QString &error) { error_->setError(error); }

QCoro::Task<> LoginScreen::submit()
{
    if (busy_)
        co_return;
    // Both fields show their messages, not only the first wrong one.
    const bool emailValid = email_->validate();
    const bool passwordValid = password_->validate();
    // Nothing has been locked yet, so returning here needs no cleanup.
    if (!emailValid || !passwordValid)
        co_return;
    QPointer self(this);
    setBusy(true);
    setError(QString());
    QString failure;
    try {
        // login() gives no result to test: a failure arrives as an exception, and returning
        // normally means success. The e-mail is trimmed, the password is not.
        co_await AppState::instance()->login(email_->text().trimmed(), password_->text());
    } catch (...) {
        // The text is stored and shown after the handler, because the widget has to be checked
        // first: it may have been deleted during the await.
        failure = caughtFailureText();
    }
    if (!self)
        co_return;
    // Also runs after a successful sign-in if the screen still exists. The failure is then empty,
    // which clears the error box.
    setBusy(false);
    setError(failure);
}

QCoro::Task<> LoginScreen::registerAccount()
{
    // The click handler drops the returned task, so nobody awaits it and an exception would go
    // unnoticed. It is caught and logged here.
    try {
        if (busy_)
            co_return;
        QPointer self(this);
        const std::optional<QStringList> account = co_await openSignUp(this);
        // No value means the dialog was closed without a verified account. The size test protects
        // the two reads below.
        if (!self || !account || account->size() != 2)
            co_return;
        email_->edit()->setText(account->at(0));
        password_->edit()->setText(account->at(1));
        // Takes the same path as a typed sign-in, with validation, busy state and error box. If it
        // fails, the fields stay filled for another try.
        co_await submit();
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "sign-up dialog failed:" << e.what();
    }
}

QCoro::Task<> LoginScreen::forgotPassword()
{
    try {
        if (busy_)
            co_return;
        QPointer self(this);
        const std::optional<bool> sent = co_await openReset(this, email_->text().trimmed());
        // A dialog closed without a result counts as false, so the notice appears only after a
        // password was sent.
        if (!self || !sent.value_or(false))
            co_return;
        // The dialog has closed by now, so the notice is attached to the sign-in screen.
        SnackBar::enqueue(this, i18n::tr("login.tempSent"));
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "password reset dialog failed:" << e.what();
    }
}
