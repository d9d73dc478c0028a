/*
 * Provides the signed-out page with its title bar, backdrop and card, the form parts placed on it,
 * and the sign-in screen with its sign-up and password reset dialogs. Each request follows one
 * pattern: a busy flag refuses a second start, a QPointer tells after the wait whether the widget
 * still exists, and the failure text goes to an error line. The dialogs hand their result back by
 * closing their route, and LoginScreen resumes from there; a verified sign-up goes straight into
 * submit(). Texts and branding are refreshed through signals of L10n and AppState, so widgets must
 * exist before those are connected.
 */
#include "screens/login_screen.h"

#include "api/api_client.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/models.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/close_button.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/network_image.h"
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

Q_LOGGING_CATEGORY(lcLogin, "kelo.login", QtWarningMsg)

namespace {

// The service's web domain: the partner build's title before a partner name is
// known, and the green ending of the wordmark.
const QColor kDomainGreen(0x22C55E);
// The look's fixed error colour (the error roles are made from it).
const QColor kBackdropStart(0x1B2233);
const QColor kBackdropEnd(0x231B33);
// The middle colour for a backdrop that does not follow the theme; a themed one takes T::bg
// instead.
const QColor kBackdropFixedMiddle(0x15171D);
constexpr int kCardMaxWidth = 400;


// Gives a style sheet the point size that theme::font() works out for a pixel size, so text styled
// by a sheet matches text styled with setFont().
QString pt(double px) { return QString::number(theme::font(px).pointSizeF(), 'g', 6) + QStringLiteral("pt"); }

// The plain text format matters because some of these labels show text from the server, such as
// the sign-up hint or a partner's name, which must not be read as markup.
QLabel *plainLabel(const QString &objectName, double px, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme::font(px, weight));
    return label;
}

// Starts hidden, so it takes no room in the layout until a caller sets a text and shows it.
QLabel *errorLine(const QString &objectName, double px, QWidget *parent)
{
    QLabel *label = plainLabel(objectName, px, QFont::Normal, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::red.name()));
    label->hide();
    return label;
}

// The name includes the alpha value, so a translucent colour survives the trip through the style
// sheet. Any sheet the label had before is replaced.
void setColor(QLabel *label, const QColor &color)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

QPushButton *textButton(const QString &objectName, double px, bool bold, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty("variant", QStringLiteral("text"));
    // An auto-default button in a QDialog can be pressed by Enter typed in a field; these links
    // must react only to their own click or key.
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { font-size: %1; font-weight: %2; padding: 6px 8px; }")
                              .arg(pt(px))
                              .arg(bold ? 700 : 500));
    return button;
}

// Blends each channel, alpha included, in a straight line: t = 0 gives from, t = 1 gives to, and a
// channel going from 0.2 to 0.8 is 0.5 at t = 0.5. Keep t within 0 to 1, as QColor takes channels
// in that range.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// The brand mark of the title bar: the application icon, rounded.
class BrandMark final : public QWidget
{
public:
    explicit BrandMark(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(20, 20);
        setAccessibleName(QStringLiteral("KELO"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Loaded at the first paint and then shared by all marks. A QPixmap needs the running GUI
        // application, so it could not be a global.
        static const QPixmap mark(QStringLiteral(":/assets/icon/kelo_icon.png"));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 5, 5);
        // The clip cuts the corners of the square picture with a 5 px radius.
        p.setClipPath(clip);
        p.drawPixmap(rect(), mark);
    }
};

// Paints the signed-out backdrop: a diagonal gradient through three colours.
class GradientBackdrop final : public QWidget
{
public:
    GradientBackdrop(login_screen::SignedOutPage::Backdrop backdrop, QWidget *parent)
        : QWidget(parent), backdrop_(backdrop)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, kBackdropStart);
        // The theme colour is read on each paint, so a repaint after a theme change picks up the
        // new one without any state here.
        gradient.setColorAt(0.5, backdrop_ == login_screen::SignedOutPage::Backdrop::themed ? T::bg
                                                                                             : kBackdropFixedMiddle);
        gradient.setColorAt(1, kBackdropEnd);
        p.fillRect(rect(), gradient);
    }

private:
    login_screen::SignedOutPage::Backdrop backdrop_;
};

// The dial codes of the password reset, in the order offered.
struct DialCode {
    const char *country;
    const char *code;
};
// The first entry is the one preselected in the combo box. Two countries share +1; they differ in
// the label alone, and the request carries just the code.
constexpr DialCode kDialCodes[] = {{"AM", "+374"}, {"US", "+1"}, {"CA", "+1"}, {"RU", "+7"}, {"GE", "+995"}};

// The number the reset sends: the dial code, then the digits without blanks or hyphens.
QString phoneNumber(const QString &dialCode, QString number)
{
    // Static, so the pattern is compiled once. It matches white space and hyphens: "+374" with "99
    // 12-34 56" becomes "+37499123456". Other characters, such as brackets or a second plus sign,
    // pass through unchanged.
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
    Json payload() const;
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
    login_screen::FormField *firstName_;
    login_screen::FormField *lastName_;
    login_screen::FormField *company_;
    login_screen::FormField *email_;
    login_screen::FormField *phone_;
    login_screen::FormField *password_;
    QLabel *hint_;
    QLineEdit *code_;
    QPushButton *resend_;
    QLabel *error_;
    QPushButton *cancel_;
    login_screen::BusyButton *submit_;
    // 0 shows the account details, 1 the code entry. The same submit button serves both, and
    // runMain() reads this to choose the request.
    int step_ = 0;
    bool busy_ = false;
    // Comes from the reply to send-otp and goes back with the code, which ties the two requests
    // together. A resend replaces it.
    std::optional<qint64> verificationId_;
    // The reply's own message about where the code went; while it is empty, refreshHint() shows
    // the translated default.
    QString serverMessage_;
};

// Builds both steps at once and lets setStep() show one of them. The details stay alive while
// hidden, which matters because verify() sends them again together with the code.
SignUpForm::SignUpForm(QWidget *parent) : QWidget(parent)
{
    using login_screen::FormField;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);

    title_ = plainLabel(QStringLiteral("signUpTitle"), 18, QFont::Bold, this);
    column->addWidget(title_);

    details_ = new QWidget(this);
    auto *details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(10);
    auto *names = new QHBoxLayout;
    names->setSpacing(10);
    firstName_ = new FormField(QStringLiteral("signUpFirstName"), QString(), details_);
    lastName_ = new FormField(QStringLiteral("signUpLastName"), QString(), details_);
    names->addWidget(firstName_);
    names->addWidget(lastName_);
    details->addLayout(names);
    company_ = new FormField(QStringLiteral("signUpCompany"), QString(), details_);
    email_ = new FormField(QStringLiteral("signUpEmail"), QString(), details_);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    phone_ = new FormField(QStringLiteral("signUpPhone"), QString(), details_);
    // The placeholder shows the international form: unlike the reset dialog, this one has no dial
    // code field, and the number is sent as typed apart from outer blanks.
    phone_->edit()->setPlaceholderText(QStringLiteral("+374…"));
    phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    password_ = new FormField(QStringLiteral("signUpPassword"), QString(), details_);
    password_->edit()->setEchoMode(QLineEdit::Password);
    auto *passwordMin = plainLabel(QStringLiteral("signUpPasswordMin"), 12, QFont::Normal, details_);
    passwordMin->setProperty("kind", QStringLiteral("muted"));
    passwordMin->setText(i18n::tr("login.passwordMin"));
    for (QWidget *w : std::initializer_list<QWidget *>{company_, email_, phone_, password_, passwordMin})
        details->addWidget(w);
    column->addWidget(details_);

    codeStep_ = new QWidget(this);
    auto *codeColumn = new QVBoxLayout(codeStep_);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(10);
    hint_ = plainLabel(QStringLiteral("signUpHint"), 12.5, QFont::Normal, codeStep_);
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
    // The line edit stays enabled during a request, so Enter must check the busy flag; the button
    // is disabled by then.
    connect(code_, &QLineEdit::returnPressed, this, [this] {
        if (!busy_)
            verify();
    });
    resend_ = textButton(QStringLiteral("signUpResend"), 12, false, codeStep_);
    resend_->setText(i18n::tr("login.otpResendEmail"));
    resend_->setAccessibleName(resend_->text());
    // The first code goes out by SMS through runMain(); this link asks for another by e-mail,
    // using the same request with a different channel.
    connect(resend_, &QPushButton::clicked, this, [this] { sendOtp(QStringLiteral("email")); });
    codeColumn->addWidget(hint_);
    codeColumn->addWidget(code_);
    codeColumn->addWidget(resend_, 0, Qt::AlignLeft);
    column->addWidget(codeStep_);

    error_ = errorLine(QStringLiteral("signUpError"), 12.5, this);
    column->addWidget(error_);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    cancel_ = textButton(QStringLiteral("signUpCancel"), 13.5, false, this);
    cancel_->setText(i18n::tr("common.cancel"));
    cancel_->setAccessibleName(cancel_->text());
    // Closes through the route without a result, so openSignUp() yields no account and the login
    // screen does nothing more.
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    submit_ = new login_screen::BusyButton(QStringLiteral("signUpSubmit"), 16, this);
    submit_->setAutoDefault(false);
    connect(submit_, &QPushButton::clicked, this, &SignUpForm::runMain);
    actions->addWidget(cancel_);
    actions->addWidget(submit_);
    column->addLayout(actions);

    firstName_->setCaption(i18n::tr("login.firstName"));
    lastName_->setCaption(i18n::tr("login.lastName"));
    company_->setCaption(i18n::tr("login.companyName"));
    email_->setCaption(i18n::tr("login.email"));
    phone_->setCaption(i18n::tr("login.phone"));
    password_->setCaption(i18n::tr("login.password"));
    // Must follow the creation of all widgets, since it sets the title, the button label, the hint
    // and the visibility of both steps.
    setStep(0);
}

void SignUpForm::keyPressEvent(QKeyEvent *event)
{
    // Like Cancel, Escape waits for the running request.
    if (event->key() == Qt::Key_Escape && busy_) {
        // Accepting the event stops it here; passed on, it would reach the parent and could close
        // the dialog in mid-request.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Both requests start from this body and add their own keys: send-otp adds the channel, verify the
// id and the code. It is read from the fields at each call.
Json SignUpForm::payload() const
{
    Json body = Json::object();
    body["first_name"] = firstName_->text().trimmed();
    body["last_name"] = lastName_->text().trimmed();
    body["email"] = email_->text().trimmed();
    body["company_name"] = company_->text().trimmed();
    // Left untrimmed, unlike the other fields, because blanks may be part of a password.
    body["password"] = password_->text();
    body["phone"] = phone_->text().trimmed();
    return body;
}

void SignUpForm::runMain()
{
    if (step_ == 0)
        sendOtp(QStringLiteral("sms"));
    else
        verify();
}

// Asks the server for a code and, on success, moves to the code step. A resend from that step runs
// the same way and just renews the id and the hint. On failure the step stays as it was and the
// error line tells why.
QCoro::Task<> SignUpForm::sendOtp(QString channel)
{
    if (busy_)
        co_return;
    // The widget can be destroyed while the request runs. After each wait this pointer is tested
    // before any member is used.
    QPointer self(this);
    setBusy(true);
    setError(QString());
    // The old message may name another channel, so the hint falls back to the default until the
    // new reply arrives.
    serverMessage_.clear();
    refreshHint();
    Json body = payload();
    body["channel"] = channel;
    QString failure;
    try {
        const Json reply = co_await ApiClient::instance().post(QStringLiteral("/register/send-otp"), body);
        if (!self)
            co_return;
        // The id is stored before the step changes, so it is in place by the time a code can be
        // entered.
        verificationId_ = models::asInt(models::member(reply, "verificationId"));
        serverMessage_ = models::asString(models::member(reply, "message"));
        setStep(1);
    } catch (const std::exception &e) {
        failure = login_screen::failureText(e);
    }
    if (!self)
        co_return;
    setBusy(false);
    // An empty failure hides the error line, so success and failure can share this ending.
    setError(failure);
}

// Sends the details again with the id and the code. On success the dialog closes with the account;
// on failure it stays in the code step, where the code can be corrected or a new one asked for.
QCoro::Task<> SignUpForm::verify()
{
    if (busy_)
        co_return;
    QPointer self(this);
    setBusy(true);
    setError(QString());
    Json body = payload();
    // 0 stands in when no id was received, so the key is present in the body either way.
    body["verificationId"] = verificationId_.value_or(0);
    body["otp"] = code_->text().trimmed();
    QString failure;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/register/verify"), body);
        if (!self)
            co_return;
        QStringList account;
        // The order is fixed: e-mail first, then password. registerAccount() reads them by
        // position. The details are hidden in this step, so the fields still hold what payload()
        // sent.
        account << email_->text().trimmed() << password_->text();
        responsive::closeRoute(this, account);
        // Leaves busy on while the dialog closes, so no second request can start from it.
        co_return;
    } catch (const std::exception &e) {
        failure = login_screen::failureText(e);
    }
    if (!self)
        co_return;
    setBusy(false);
    setError(failure);
}

// The one place that changes the step. Title, button label, visible part and hint are set together
// so they cannot disagree.
void SignUpForm::setStep(int step)
{
    step_ = step;
    title_->setText(i18n::tr(step == 0 ? "login.register" : "login.otpTitle"));
    details_->setVisible(step == 0);
    codeStep_->setVisible(step == 1);
    submit_->setLabel(i18n::tr(step == 0 ? "login.register" : "login.otpVerify"));
    refreshHint();
    // Comes after the code step was made visible, so the cursor is in the code field and the user
    // can type right away.
    if (step == 1)
        code_->setFocus(Qt::OtherFocusReason);
}

// Cancel is locked along with the two sending buttons, so the dialog is not closed by it while the
// server may be creating the account. The input fields stay enabled.
void SignUpForm::setBusy(bool busy)
{
    busy_ = busy;
    submit_->setBusy(busy);
    cancel_->setEnabled(!busy);
    resend_->setEnabled(!busy);
}

void SignUpForm::setError(const QString &error)
{
    error_->setText(error);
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
    // Takes over the e-mail typed on the login screen, which saves typing it twice; it can still
    // be changed here.
    ResetForm(const QString &email, QWidget *parent);

private:
    QCoro::Task<> submit();
    void setBusy(bool busy);

    QLineEdit *firstName_;
    QLineEdit *lastName_;
    QLineEdit *email_;
    QComboBox *dialCode_;
    QLineEdit *phone_;
    login_screen::ErrorBox *error_;
    login_screen::BusyButton *submit_;
    bool busy_ = false;
};

ResetForm::ResetForm(const QString &email, QWidget *parent) : QWidget(parent)
{
    using login_screen::FormField;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 16, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel *title = plainLabel(QStringLiteral("resetTitle"), 20, QFont::ExtraBold, this);
    title->setText(i18n::tr("login.forgotTitle"));
    title->setWordWrap(true);
    QLabel *subtitle = plainLabel(QStringLiteral("resetSubtitle"), 12.5, QFont::Normal, this);
    subtitle->setProperty("kind", QStringLiteral("muted"));
    subtitle->setText(i18n::tr("login.forgotSubtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Fields first, so that the first of them takes the focus when the dialog opens.
    auto *names = new QHBoxLayout;
    names->setSpacing(10);
    auto *first = new FormField(QStringLiteral("resetFirstName"), QString(), this);
    auto *last = new FormField(QStringLiteral("resetLastName"), QString(), this);
    first->setCaption(i18n::tr("login.firstName"));
    last->setCaption(i18n::tr("login.lastName"));
    names->addWidget(first);
    names->addWidget(last);
    column->addLayout(names);
    auto *mail = new FormField(QStringLiteral("resetEmail"), QString(), this);
    mail->setCaption(i18n::tr("login.email"));
    mail->edit()->setPlaceholderText(QStringLiteral("name@company.am"));
    mail->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    mail->edit()->setText(email);
    column->addWidget(mail);

    auto *phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(8);
    dialCode_ = new QComboBox(this);
    dialCode_->setObjectName(QStringLiteral("resetDialCode"));
    dialCode_->setAccessibleName(i18n::tr("login.phone"));
    dialCode_->setFixedWidth(120);
    dialCode_->setFont(theme::font(13));
    // The label shows country and code, as in "AM +374", while the item data holds the bare code.
    // submit() reads the data, so the label can change without touching the request.
    for (const DialCode &entry : kDialCodes) {
        dialCode_->addItem(QString::fromLatin1(entry.country) + QLatin1Char(' ') + QString::fromLatin1(entry.code),
                           QString::fromLatin1(entry.code));
    }
    auto *phone = new FormField(QStringLiteral("resetPhone"), QString(), this);
    phone->setCaption(i18n::tr("login.phone"));
    phone->edit()->setPlaceholderText(QStringLiteral("99 123456"));
    phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneRow->addWidget(dialCode_, 0, Qt::AlignBottom);
    phoneRow->addWidget(phone, 1);
    column->addLayout(phoneRow);

    // Only the line edits are kept, since submit() needs their text and does not use the fields'
    // own validation or message line.
    firstName_ = first->edit();
    lastName_ = last->edit();
    email_ = mail->edit();
    phone_ = phone->edit();
    connect(phone_, &QLineEdit::returnPressed, this, [this] { submit(); });

    error_ = new login_screen::ErrorBox(QStringLiteral("resetError"), this);
    column->addWidget(error_);

    submit_ = new login_screen::BusyButton(QStringLiteral("resetSubmit"), 16, this);
    submit_->setLeadingIcon(QStringLiteral("key"));
    submit_->setLabel(i18n::tr("login.resetBtn"));
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(submit_);

    auto *remembered = new QHBoxLayout;
    remembered->setSpacing(2);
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
    column->addLayout(remembered);

    // Added to the header last although it stands at the top: Qt's tab order follows creation, and
    // the fields should come before it.
    header->addWidget(routeCloseButton(QStringLiteral("resetClose"), 20, this), 0, Qt::AlignTop);
}

// Sends the form as it stands; empty fields are not caught here but left for the server to refuse.
// Success closes the dialog with true, a failure shows in the error box and leaves the fields as
// typed.
QCoro::Task<> ResetForm::submit()
{
    if (busy_)
        co_return;
    QPointer self(this);
    setBusy(true);
    error_->setError(QString());
    Json body = Json::object();
    body["email"] = email_->text().trimmed();
    body["first_name"] = firstName_->text().trimmed();
    body["last_name"] = lastName_->text().trimmed();
    // The combo box gives the code and phoneNumber() strips the separators, so "99 123456" under
    // "AM +374" is sent as "+37499123456".
    body["phone"] = phoneNumber(dialCode_->currentData().toString(), phone_->text());
    QString failure;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/auth/forgot-password"), body);
        if (!self)
            co_return;
        responsive::closeRoute(this, true);
        co_return;
    } catch (const std::exception &e) {
        failure = login_screen::failureText(e);
    }
    if (!self)
        co_return;
    setBusy(false);
    error_->setError(failure);
}

// Locks the submit button alone. The dialog can still be closed during the request, which is why
// submit() checks its pointer after the wait.
void ResetForm::setBusy(bool busy)
{
    busy_ = busy;
    submit_->setBusy(busy);
}

// The dialogs are opened from plain functions: GCC 12 destroys a lambda
// temporary twice when it sits in a co_await expression.
QCoro::Task<std::optional<QStringList>> openSignUp(QWidget *context)
{
    responsive::AppModalOptions options;
    // Keeps a stray click beside the dialog from throwing away the typed details or the pending
    // code.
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
    options.showCloseButton = false;
    // The builder copies the e-mail: the argument is a reference to the caller's temporary and may
    // be gone when the builder runs.
    return responsive::showAppModal<bool>(
        context, [email](QWidget *parent) -> QWidget * { return new ResetForm(email, parent); }, options);
}

} // namespace

namespace login_screen {

// An ApiException carries the text to show in its error member; other exceptions give their what()
// text, read as UTF-8. The result is a copy, so it may be used after the catch block has ended.
QString failureText(const std::exception &failure)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&failure))
        return api->error;
    return QString::fromUtf8(failure.what());
}

void toggleMaximize(QWidget *window)
{
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

// Shows a remote logo, or a fallback widget when there is none. It has three states: the logo
// drawn, the fallback visible, or nothing at all while a new address loads. The image cache does
// the loading and is shared, so replies are matched by address.
class PartnerLogo final : public QWidget
{
public:
    // Takes ownership of the fallback by making it a child. It is centred once, here, so it must
    // already have its final size: a 56 px icon in a 240 x 56 box goes to x = (240 - 56) / 2 = 92
    // and y = 0.
    PartnerLogo(QSize box, QSize logo, QWidget *fallback, QWidget *parent)
        : QWidget(parent), logo_(logo), fallback_(fallback)
    {
        setFixedSize(box);
        fallback_->setParent(this);
        fallback_->move((box.width() - fallback_->width()) / 2, (box.height() - fallback_->height()) / 2);
        ImageCache &cache = ImageCache::instance();
        connect(&cache, &ImageCache::loaded, this, [this](const QUrl &url, const QImage &image) {
            // The cache reports images for other widgets too, and late ones for an address this
            // widget has since left; neither may replace the current logo.
            if (url == url_)
                display(image);
        });
        connect(&cache, &ImageCache::failed, this, [this](const QUrl &url) {
            if (url == url_)
                display(QImage());
        });
    }

    void setUrl(const QString &text)
    {
        const QUrl url(text.trimmed());
        // The branding is refreshed on each change of the application state, so an unchanged
        // address must return here instead of blanking and reloading the logo. An empty first
        // address also ends here, with the fallback still in place.
        if (url == url_)
            return;
        url_ = url;
        // Without an address there is nothing to load, and the null image brings the fallback
        // back.
        if (url_.isEmpty())
            return display(QImage());
        ImageCache &cache = ImageCache::instance();
        if (const auto image = cache.cached(url_))
            return display(*image);
        // Nothing while the logo loads; the fallback only when there is none.
        image_ = QImage();
        fallback_->hide();
        update();
        // Called after url_ is set and the old image cleared, so the answer passes the address
        // check even if it comes at once.
        cache.load(url_);
    }

    // False while loading as well as when the fallback is shown.
    bool showsLogo() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (image_.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fits the image into the logo size without distortion and centres it: a 480 x 56 image in
        // 240 x 56 becomes 240 x 28 and is drawn at y = (56 - 28) / 2 = 14. Smaller images are
        // scaled up in the same way.
        const QSize scaled = image_.size().scaled(logo_, Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), image_);
    }

private:
    // A null image shows the fallback.
    void display(const QImage &image)
    {
        image_ = image;
        fallback_->setVisible(image.isNull());
        update();
    }

    QSize logo_;
    QWidget *fallback_;
    QUrl url_;
    QImage image_;
};

// An icon in the accent colour, which is read at each paint so that it follows the theme.
AccentIcon::AccentIcon(QString name, int size, QWidget *parent)
    : QWidget(parent), name_(std::move(name)), size_(size)
{
    setFixedSize(size, size);
}

void AccentIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    icons::paint(p, QRectF(rect()), name_, T::accent);
}

// Replaces the system title bar for the signed-out window: it shows logo and title, moves the
// window when dragged and carries the three window buttons.
TitleBar::TitleBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("signedOutTitleBar"));
    setProperty("kind", QStringLiteral("sidebar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(36);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 6, 0);
    row->setSpacing(8);
    // The logo is kept to 18 px inside a 20 px box, while the fallback mark fills the box.
    leading_ = new PartnerLogo(QSize(20, 20), QSize(18, 18), new BrandMark, this);
    leading_->setObjectName(QStringLiteral("titleBarLogo"));
    title_ = plainLabel(QStringLiteral("titleBarTitle"), 12, QFont::Bold, this);
    // An empty label would still take the row's spacing, so it stays hidden until setTitle() gets
    // a text.
    title_->hide();
    row->addWidget(leading_);
    row->addWidget(title_);
    row->addStretch();

    // One row of the table below; the size is the icon's, since the buttons themselves share one
    // size.
    struct WindowButton {
        const char *name;
        const char *icon;
        int size;
        QString accessibleName;
        std::function<void(QWidget *)> act;
    };
    const WindowButton buttons[] = {
        {"titleBarMinimize", "remove", 15, i18n::tr("window.minimize"), [](QWidget *w) { w->showMinimized(); }},
        {"titleBarMaximize", "crop_square", 13, i18n::tr("window.maximize"), toggleMaximize},
        {"titleBarClose", "close", 15, i18n::tr("common.close"), [](QWidget *w) { w->close(); }},
    };
    for (const WindowButton &entry : buttons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setIcon(icons::icon(QString::fromLatin1(entry.icon), &T::muted));
        button->setIconSize(QSize(entry.size, entry.size));
        button->setFixedSize(30, 28);
        // Keeps Tab within the form and lets a click on a window button leave the cursor in its
        // field.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(entry.accessibleName);
        // The action is copied because the table is a local of this constructor. The window is
        // looked up at the click, as the bar may not yet be inside its final window now.
        connect(button, &QToolButton::clicked, this, [this, act = entry.act] { act(window()); });
        row->addWidget(button);
    }
}

void TitleBar::setLogoUrl(const QString &url) { leading_->setUrl(url); }

void TitleBar::setTitle(const QString &title)
{
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The native handle exists only once the window has been created. The system then does the
        // move itself, so no mouse move handling is needed here.
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
    }
    QFrame::mousePressEvent(event);
}

// A double click on the bar toggles the window size, as on a usual title bar; the button in the
// middle calls the same function.
void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        toggleMaximize(window());
    QFrame::mouseDoubleClickEvent(event);
}

// Connects the two refreshes and runs both once for the first texts. A page must call this after
// its widgets exist, because its own retranslate() and refreshBranding() use them; LoginScreen
// does so at the end of its constructor.
void SignedOutPage::followLanguageAndBranding()
{
    connect(L10n::instance(), &L10n::changed, this, &SignedOutPage::retranslate);
    connect(AppState::instance(), &AppState::changed, this, &SignedOutPage::refreshBranding);
    retranslate();
    refreshBranding();
}

// Focus is set at the first show rather than in the constructor, when the window is not there yet.
// Clearing the pointer keeps a later show from pulling the cursor out of the field it was in.
void SignedOutPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (initialFocus_) {
        initialFocus_->setFocus(Qt::OtherFocusReason);
        initialFocus_ = nullptr;   // only the first time
    }
}

// Stacks the title bar over a scrolling backdrop with a centred card. The card's layout is left
// empty for the derived page to fill. In a low window the card scrolls while the title bar stays
// in place.
SignedOutPage::SignedOutPage(Backdrop backdrop, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleBar_ = new TitleBar(this);
    column->addWidget(titleBar_);

    auto *body = new GradientBackdrop(backdrop, this);
    column->addWidget(body, 1);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    bodyLayout->addWidget(scroll);

    // The card stays centred: the stretches take what its 400 px leave over.
    auto *content = new QWidget;
    auto *centred = new QVBoxLayout(content);
    centred->setContentsMargins(24, 24, 24, 24);
    centred->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *card = new QFrame(content);
    card->setObjectName(QStringLiteral("signedOutCard"));
    card->setProperty("kind", QStringLiteral("card"));
    card->setMaximumWidth(kCardMaxWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The large factor lets the card take nearly all the width until it reaches its maximum. In a
    // 1000 px window the margins leave 952: the card gets 400 and each side about 276. In a narrow
    // window the card shrinks and the sides almost vanish.
    row->addWidget(card, 100);
    row->addStretch(1);
    centred->addLayout(row);
    centred->addStretch(1);
    scroll->setWidget(content);

    cardLayout_ = new QVBoxLayout(card);
    cardLayout_->setContentsMargins(28, 28, 28, 24);
    cardLayout_->setSpacing(14);
}

// Puts a caption, a line edit and a hidden message line into one column. The object names of
// caption and message derive from the given one: "loginEmail" gives "loginEmailCaption" and
// "loginEmailMessage".
FormField::FormField(const QString &objectName, const QString &icon, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    caption_ = plainLabel(objectName + QStringLiteral("Caption"), 12.5, QFont::Medium, this);
    caption_->setProperty("kind", QStringLiteral("muted"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(objectName);
    edit_->setFont(theme::font(14));
    if (!icon.isEmpty())
        edit_->addAction(icons::icon(icon, &T::muted), QLineEdit::LeadingPosition);
    // Ties the caption to the field, so that a shortcut in it, where a label supports one, and
    // assistive tools lead to the input.
    caption_->setBuddy(edit_);
    message_ = errorLine(objectName + QStringLiteral("Message"), 12, this);
    column->addWidget(caption_);
    column->addWidget(edit_);
    column->addWidget(message_);
}

QString FormField::text() const { return edit_->text(); }

// Also names the field for assistive tools, so both change together with the language.
void FormField::setCaption(const QString &caption)
{
    caption_->setText(caption);
    edit_->setAccessibleName(caption);
}

// Keeps the message as a translation key, not as text, so that retranslate() can show a standing
// error in a new language. An empty key means valid, and a field without a validator passes.
bool FormField::validate()
{
    messageKey_ = validator_ ? validator_(edit_->text()) : QString();
    retranslate();
    return messageKey_.isEmpty();
}

// Refreshes the message line only; the caption is set by the owner through setCaption().
void FormField::retranslate()
{
    message_->setText(messageKey_.isEmpty() ? QString() : i18n::tr(messageKey_));
    message_->setVisible(!messageKey_.isEmpty());
}

// A button that shows a spinner and is disabled while a request runs. Each setter stores its value
// and calls refresh(), which derives the look from all of them, so they may come in any order.
BusyButton::BusyButton(const QString &objectName, int spinnerSize, QWidget *parent) : QPushButton(parent)
{
    setObjectName(objectName);
    setAutoDefault(false);
    // A child of the button outside any layout, which is why placeSpinner() must position it by
    // hand.
    spinner_ = new ProgressSpinner(spinnerSize, this);
    spinner_->hide();
}

void BusyButton::setLabel(const QString &label)
{
    label_ = label;
    // The accessible name keeps the label even while the visible text is empty.
    setAccessibleName(label);
    refresh();
}

void BusyButton::setLeadingIcon(const QString &iconName)
{
    iconName_ = iconName;
    setIconSize(QSize(16, 16));
    refresh();
}

void BusyButton::setBusy(bool busy)
{
    busy_ = busy;
    // Disabling blocks mouse and keyboard presses, but not a direct call of the slot behind them;
    // the forms therefore check their own flag as well.
    setEnabled(!busy);
    refresh();
}

void BusyButton::refresh()
{
    if (iconName_.isEmpty()) {
        // Without an icon the spinner takes the place of the text. With one, the text stays and
        // the spinner covers the icon's place.
        setText(busy_ ? QString() : label_);
    } else {
        setText(label_);
        // A blank icon keeps the label where it was while the circle stands in.
        QPixmap blank(iconSize());
        // A new pixmap has undefined content, so it must be cleared before it can serve as an
        // empty icon.
        blank.fill(Qt::transparent);
        setIcon(busy_ ? QIcon(blank) : icons::icon(iconName_, QColor(Qt::white)));
    }
    spinner_->setVisible(busy_);
    // Label and icon both influence the spinner's place, so it is worked out again after each
    // change.
    placeSpinner();
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

// Without an icon the spinner is centred: at a width of 200 and a size of 16, x = 92. With an icon
// it is centred on the icon: for an 80 px label the content is 16 + 4 + 80 = 100 wide and starts
// at 50, and a 16 px spinner gets x = 50 + 0. The 4 is the gap between icon and label.
void BusyButton::placeSpinner()
{
    const QSize s = spinner_->size();
    int x = (width() - s.width()) / 2;
    if (!iconName_.isEmpty()) {
        const int content = iconSize().width() + 4 + fontMetrics().horizontalAdvance(label_);
        x = (width() - content) / 2 + (iconSize().width() - s.width()) / 2;
    }
    spinner_->move(x, (height() - s.height()) / 2);
}

// A coloured box for a request's error. Its text is plain because it may come from the server, and
// it can be selected so that a user can copy it.
ErrorBox::ErrorBox(const QString &objectName, QWidget *parent) : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    hide();
    restyle();
}

// An empty text hides the box, so callers clear an error the same way they set one.
void ErrorBox::setError(const QString &text)
{
    setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
}

void ErrorBox::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A theme change reaches the box as a style change, and its own colours must then be worked
    // out again.
    if (event->type() == QEvent::StyleChange)
        restyle();
}

void ErrorBox::restyle()
{
    // The error container of the look: the error colour, faint, with text that reads on it.
    const QColor background = theme::withOpacity(palette::red, T::isDark ? 0.18 : 0.10);
    const QColor text = T::isDark ? QColor(Qt::white) : palette::red;
    const QString sheet = QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; "
                                         "padding: 10px 12px; font-size: %3; }")
                              .arg(background.name(QColor::HexArgb), text.name(), pt(12.5));
    // Setting a sheet raises another style change, which calls this method again. The comparison
    // ends that loop: the second pass finds the same sheet and does nothing.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

// One language as a rounded button with flag and name. The value shown_ runs from 0, not selected,
// to 1, selected, and the whole look is computed from it, so the animation has just this number to
// move.
LangPill::LangPill(QString code, QString nativeName, QWidget *parent)
    : QAbstractButton(parent), code_(std::move(code)), name_(std::move(nativeName)),
      look_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("langPill-") + code_);
    setCheckable(true);
    setAccessibleName(name_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    look_->setDuration(150);
    connect(look_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        shown_ = value.toReal();
        update();
    });
}

// Animates from the present look, not from the end of the last run: a pill deselected at 0.6 fades
// from 0.6 to 0 without a jump.
void LangPill::setSelected(bool selected)
{
    setChecked(selected);
    const qreal target = selected ? 1 : 0;
    look_->stop();
    // A pill not on screen takes its final look at once, so the page opens with the current
    // language already marked.
    if (!isVisible()) {
        shown_ = target;
        update();
        return;
    }
    look_->setStartValue(shown_);
    look_->setEndValue(target);
    look_->start();
}

// Adds up the parts that paintEvent() places: 10 margin, 16 flag, 6 gap, the name, 12 margin. A
// name 50 px wide gives 94. The height is the larger of flag and text plus 12, so 28 for a 15 px
// font. The name is measured in the heavier weight, so selecting a pill does not change its width.
QSize LangPill::sizeHint() const
{
    const QFontMetrics fm(theme::font(12, QFont::DemiBold));
    return {10 + 16 + 6 + fm.horizontalAdvance(name_) + 12, qMax(16, fm.height()) + 12};
}

void LangPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half of the 1.4 px outline of a selected pill; without it the edge of the
    // widget would cut the stroke.
    const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
    // Half the height gives round ends, with 20 as the limit: a 28 px pill has a box 26.6 high and
    // a radius of 13.3.
    const qreal radius = qMin<qreal>(20, box.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    p.fillPath(shape, theme::withOpacity(T::accent, 0.10 * shown_));
    HoverFeedback::paint(p, shape, T::accent, underMouse(), isDown());
    // Keyboard focus wins over selection: full accent colour and 2 px. Otherwise colour and width
    // move with shown_, from 1 to 1.4 px.
    const QColor border = hasFocus() ? T::accent : mix(theme::withOpacity(T::border, 0.6), T::accent, shown_);
    p.setPen(QPen(border, hasFocus() ? 2 : 1 + 0.4 * shown_));
    p.drawPath(shape);

    const qreal flagTop = (height() - 16) / 2.0;
    p.drawPixmap(QPointF(10, flagTop), LangFlag::pixmap(code_, LangFlag::Shape::round, 16, devicePixelRatioF()));
    // A font weight cannot fade here, so it switches halfway through the animation.
    p.setFont(theme::font(12, shown_ >= 0.5 ? QFont::DemiBold : QFont::Normal));
    p.setPen(mix(T::text, T::accent, shown_));
    // 32 is the text's left edge, 10 + 16 + 6 as in sizeHint(); change both together.
    p.drawText(QRectF(32, 0, width() - 32, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name_);
}

// Builds a pill for each language of L10n. A click just sets the language; the marks follow from
// the changed signal, so a change made elsewhere shows here too.
QWidget *languagePills(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("languagePills"));
    auto *outer = new QHBoxLayout(row);
    outer->setContentsMargins(0, 4, 0, 0);
    auto *box = new QWidget(row);
    auto *flow = new FlowLayout(box, 6, 6);
    outer->addStretch();
    outer->addWidget(box);
    outer->addStretch();
    QList<LangPill *> pills;
    for (const UiLanguage &language : L10n::languages()) {
        auto *pill = new LangPill(language.code, language.nativeName, box);
        flow->addWidget(pill);
        pills.append(pill);
        // Captures the code by value, since the loop's language does not outlive this function.
        QObject::connect(pill, &LangPill::clicked, row, [code = language.code] {
            L10n::instance()->setLanguage(code);
        });
    }
    // Holds its own copy of the pointer list. They stay valid because the pills are descendants of
    // the row, and the connection below ends when the row is destroyed.
    const auto sync = [pills] {
        const QString current = L10n::currentLang();
        for (LangPill *pill : pills)
            pill->setSelected(pill->code() == current);
    };
    Q_ASSERT_X(L10n::instance(), "languagePills", "the pills need the L10n instance");
    QObject::connect(L10n::instance(), &L10n::changed, row, sync);
    // Marks the current language now, as no signal may come before the first change.
    sync();
    return row;
}

} // namespace login_screen

using namespace login_screen;

// Fills the card from top to bottom: brand, subtitle, fields, error box, button, links and
// languages. A partner build shows the partner's logo and name and has no sign-up link; the other
// build shows the web domain in two colours. Most texts are left blank here, as the last call sets
// them.
LoginScreen::LoginScreen(QWidget *parent) : SignedOutPage(Backdrop::themed, parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    Q_ASSERT_X(AppState::instance(), "LoginScreen", "the screen signs in through AppState");
    QVBoxLayout *card = cardLayout();
    const bool partner = FlavorConfig::isPartner();
    if (partner) {
        partnerLogo_ = new PartnerLogo(QSize(240, 56), QSize(240, 56), new AccentIcon(QStringLiteral("hub"), 56), this);
        partnerLogo_->setObjectName(QStringLiteral("loginPartnerLogo"));
        card->addWidget(partnerLogo_, 0, Qt::AlignHCenter);
        headerName_ = plainLabel(QStringLiteral("loginHeaderName"), 26, QFont::ExtraBold, this);
        headerName_->setAlignment(Qt::AlignCenter);
        headerName_->setWordWrap(true);
        card->addWidget(headerName_);
    } else {
        auto *wordmark = new QWidget(this);
        wordmark->setObjectName(QStringLiteral("loginWordmark"));
        wordmark->setAccessibleName(FlavorConfig::webDomain);
        auto *letters = new QHBoxLayout(wordmark);
        letters->setContentsMargins(0, 0, 0, 0);
        letters->setSpacing(0);
        // Splits the domain at its first dot, which stays with the ending: "name.tld" gives "name"
        // and ".tld".
        const qsizetype dot = FlavorConfig::webDomain.indexOf(QLatin1Char('.'));
        headerName_ = plainLabel(QStringLiteral("loginWordmarkWord"), 34, QFont::ExtraBold, wordmark);
        headerName_->setText(FlavorConfig::webDomain.left(dot));
        QLabel *ending = plainLabel(QStringLiteral("loginWordmarkEnding"), 34, QFont::ExtraBold, wordmark);
        ending->setText(FlavorConfig::webDomain.mid(dot));
        setColor(ending, kDomainGreen);
        letters->addStretch();
        letters->addWidget(headerName_);
        letters->addWidget(ending);
        letters->addStretch();
        card->addWidget(wordmark);
    }

    subtitle_ = plainLabel(QStringLiteral("loginSubtitle"), 14, QFont::Normal, this);
    subtitle_->setProperty("kind", QStringLiteral("muted"));
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    card->addWidget(subtitle_);
    card->addSpacing(6);

    email_ = new FormField(QStringLiteral("loginEmail"), QStringLiteral("email"), this);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // A validator returns a translation key, or an empty string if the input is fine. The check
    // asks for an @ and leaves the rest to the server.
    email_->setValidator([](const QString &text) {
        return text.contains(QLatin1Char('@')) ? QString() : QStringLiteral("login.enterEmail");
    });
    card->addWidget(email_);

    password_ = new FormField(QStringLiteral("loginPassword"), QStringLiteral("lock"), this);
    password_->edit()->setEchoMode(QLineEdit::Password);
    password_->setValidator([](const QString &text) {
        return text.isEmpty() ? QStringLiteral("login.enterPassword") : QString();
    });
    // Starts without an icon; retranslate() sets icon and text to match passwordVisible_.
    passwordToggle_ = password_->edit()->addAction(QIcon(), QLineEdit::TrailingPosition);
    passwordToggle_->setObjectName(QStringLiteral("loginPasswordToggle"));
    connect(passwordToggle_, &QAction::triggered, this, [this] {
        passwordVisible_ = !passwordVisible_;
        password_->edit()->setEchoMode(passwordVisible_ ? QLineEdit::Normal : QLineEdit::Password);
        // Called for the toggle's icon and text, which depend on the new state.
        retranslate();
    });
    card->addWidget(password_);
    // Enter in the e-mail field moves on to the password, and Enter there signs in.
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

    auto *links = new QHBoxLayout;
    if (!partner) {
        register_ = textButton(QStringLiteral("loginRegister"), 12.5, false, this);
        connect(register_, &QPushButton::clicked, this, [this] { registerAccount(); });
        links->addWidget(register_);
    }
    links->addStretch();
    forgot_ = textButton(QStringLiteral("loginForgot"), 12.5, false, this);
    connect(forgot_, &QPushButton::clicked, this, [this] { forgotPassword(); });
    links->addWidget(forgot_);
    card->addLayout(links);

    card->addWidget(languagePills(this));

    setInitialFocus(email_->edit());
    // Has to stay last: it runs retranslate() and refreshBranding() at once, and those use the
    // fields, the links and the header made above.
    followLanguageAndBranding();
}

// Sets all translated texts and may be repeated at will. Besides a language change, the password
// toggle calls it. What the user typed is not touched.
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
    for (QPushButton *link : {register_, forgot_}) {
        // The sign-up link does not exist in a partner build.
        if (!link)
            continue;
        link->setText(i18n::tr(link == register_ ? "login.register" : "login.forgot"));
        link->setAccessibleName(link->text());
    }
    refreshBranding();
}

// Applies the accent colour in both builds, then the partner's logo and name in a partner build
// only. It runs on each change of AppState, so the partner data may arrive after the screen is
// shown.
void LoginScreen::refreshBranding()
{
    AppState *state = AppState::instance();
    setColor(headerName_, T::accent);
    if (!FlavorConfig::isPartner() || !state)
        return;
    const QString logo = state->partner().logo.value_or(QString());
    const QString name = state->partnerName().value_or(QString()).trimmed();
    titleBar()->setLogoUrl(logo);
    // Without a name the title bar falls back to the web domain, and the header below to its own
    // fixed text. A name of blanks counts as none, as it was trimmed.
    titleBar()->setTitle(name.isEmpty() ? FlavorConfig::webDomain : name);
    partnerLogo_->setUrl(logo);
    headerName_->setText(name.isEmpty() ? QStringLiteral("KELO") : name);
}

// Also locks the links, so that no dialog opens over a running sign-in.
void LoginScreen::setBusy(bool busy)
{
    busy_ = busy;
    signIn_->setBusy(busy);
    if (register_)
        register_->setEnabled(!busy);
    forgot_->setEnabled(!busy);
}

void LoginScreen::setError(const QString &error) { error_->setError(error); }

// Validates, signs in through AppState and shows a failure in the box. Button, Enter and a
// finished sign-up all lead here. Nothing here opens the next page: a successful sign-in merely
// leaves the error empty.
QCoro::Task<> LoginScreen::submit()
{
    if (busy_)
        co_return;
    // Both fields show their messages, not only the first wrong one.
    const bool emailValid = email_->validate();
    const bool passwordValid = password_->validate();
    // Returns before busy is set, so the form stays usable and the field messages tell what is
    // missing.
    if (!emailValid || !passwordValid)
        co_return;
    QPointer self(this);
    setBusy(true);
    setError(QString());
    QString failure;
    try {
        co_await AppState::instance()->login(email_->text().trimmed(), password_->text());
    } catch (const std::exception &e) {
        failure = failureText(e);
    } catch (...) {
        // Catches what is not a std::exception too; otherwise busy would stay on and the form
        // would remain locked.
        failure = QStringLiteral("Unknown error");
    }
    // A successful sign-in may have replaced this screen by now, so the pointer decides whether
    // the members may still be used.
    if (!self)
        co_return;
    setBusy(false);
    setError(failure);
}

// Opens the sign-up and, when it returns an account, fills both fields and signs in with them. The
// click handler drops the task, so nobody would see an exception from it; it is logged here
// instead.
QCoro::Task<> LoginScreen::registerAccount()
{
    try {
        if (busy_)
            co_return;
        QPointer self(this);
        const std::optional<QStringList> account = co_await openSignUp(this);
        // No value means the dialog was closed without an account. The size check protects the two
        // reads by position below.
        if (!self || !account || account->size() != 2)
            co_return;
        email_->edit()->setText(account->at(0));
        password_->edit()->setText(account->at(1));
        // Goes through the normal sign-in with its validation, so a failure shows in this screen's
        // error box with the fields already filled.
        co_await submit();
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "sign-up dialog failed:" << e.what();
    }
}

// Opens the reset with the e-mail typed so far. A closed dialog gives no value and counts as not
// sent, so the notice appears only after the server accepted the request.
QCoro::Task<> LoginScreen::forgotPassword()
{
    try {
        if (busy_)
            co_return;
        QPointer self(this);
        const std::optional<bool> sent = co_await openReset(this, email_->text().trimmed());
        if (!self || !sent.value_or(false))
            co_return;
        SnackBar::enqueue(this, i18n::tr("login.tempSent"));
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "password reset dialog failed:" << e.what();
    }
}
