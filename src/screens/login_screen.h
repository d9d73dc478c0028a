#pragma once
// The sign-in screen with its sign-up and password-reset dialogs, and the widgets
// the access-key screen shares with it: the signed-out window's title bar, the
// backdrop with the centred card, labelled fields, the busy button, the error
// box and the row of language pills.

#include <QAbstractButton>
#include <QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <exception>
#include <functional>

class QLineEdit;
class QVariantAnimation;
class QVBoxLayout;
class ProgressSpinner;

namespace login_screen {

// The text a failed call shows: the server's `error` text, else the failure's own.
QString failureText(const std::exception &failure);

// Maximises the window, or restores it when it is maximised.
void toggleMaximize(QWidget *window);

// A partner logo scaled to fit its box, with a fallback while there is none.
class PartnerLogo;

// A Material icon in the theme's accent colour, following theme changes.
class AccentIcon final : public QWidget
{
    Q_OBJECT
public:
    AccentIcon(QString name, int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString name_;
    int size_;
};

// The title bar of the signed-out screens: the partner logo or the brand mark, an
// optional title, then minimise, maximise and close. The whole bar moves the
// window; a double click maximises it.
class TitleBar final : public QFrame
{
    Q_OBJECT
public:
    explicit TitleBar(QWidget *parent = nullptr);

    // An empty address (or a logo that does not load) shows the brand mark.
    void setLogoUrl(const QString &url);
    // An empty title hides it.
    void setTitle(const QString &title);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    PartnerLogo *leading_;
    QLabel *title_;
};

// The frame of both signed-out screens: the title bar over a diagonal gradient,
// on which the form sits on a card of at most 400 px, centred and scrolling.
class SignedOutPage : public QWidget
{
    Q_OBJECT
public:
    // The gradient's middle colour: the theme's background, or a fixed one.
    enum class Backdrop { themed, fixed };

    explicit SignedOutPage(Backdrop backdrop, QWidget *parent = nullptr);

    TitleBar *titleBar() const { return titleBar_; }
    QVBoxLayout *cardLayout() const { return cardLayout_; }

protected:
    // The texts of the current language, and the partner's branding.
    virtual void retranslate() = 0;
    virtual void refreshBranding() = 0;
    // Called at the end of a screen's constructor: applies both now and again
    // on every change of language or application state.
    void followLanguageAndBranding();
    // The field that takes the keyboard focus when the screen is first shown.
    void setInitialFocus(QWidget *field) { initialFocus_ = field; }
    void showEvent(QShowEvent *event) override;

private:
    TitleBar *titleBar_;
    QVBoxLayout *cardLayout_;
    QPointer<QWidget> initialFocus_;
};

// A text field with a caption, a leading icon and a message line under it. The
// line edit takes the field's object name, the message line that name + "Message".
class FormField final : public QWidget
{
    Q_OBJECT
public:
    // Returns the translation key of the message for an invalid value, else empty.
    using Validator = std::function<QString(const QString &text)>;

    FormField(const QString &objectName, const QString &icon, QWidget *parent = nullptr);

    QLineEdit *edit() const { return edit_; }
    QString text() const;
    void setCaption(const QString &caption);
    void setValidator(Validator validator) { validator_ = std::move(validator); }
    // Runs the validator and shows its message; true when the value is valid.
    bool validate();
    // Shows the current message in the current language.
    void retranslate();

private:
    QLabel *caption_;
    QLineEdit *edit_;
    QLabel *message_;
    Validator validator_;
    QString messageKey_;
};

// A push button that shows a progress circle while its request runs, and is
// disabled meanwhile. With an icon, the circle takes the icon's place and the
// label stays; without one, the circle replaces the label.
class BusyButton final : public QPushButton
{
    Q_OBJECT
public:
    BusyButton(const QString &objectName, int spinnerSize, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setLeadingIcon(const QString &iconName);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeSpinner();

    ProgressSpinner *spinner_;
    QString label_;
    QString iconName_;
    bool busy_ = false;
};

// The box under a form's last field that shows why a request failed, as plain text.
class ErrorBox final : public QLabel
{
    Q_OBJECT
public:
    ErrorBox(const QString &objectName, QWidget *parent = nullptr);
    // An empty text hides the box.
    void setError(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
};

// One language: its round flag and native name; the current language is selected.
class LangPill final : public QAbstractButton
{
    Q_OBJECT
public:
    LangPill(QString code, QString nativeName, QWidget *parent = nullptr);

    QString code() const { return code_; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    QString code_;
    QString name_;
    QVariantAnimation *look_;
    qreal shown_ = 0;   // the look on screen: 0 = not selected, 1 = selected
};

// The language pills of every UI language, centred and wrapping; a click switches
// the language. The row follows language changes by itself.
QWidget *languagePills(QWidget *parent);

} // namespace login_screen

// The sign-in screen. A successful sign-in goes through AppState::login; the root
// view then replaces this screen, which never navigates itself.
class LoginScreen final : public login_screen::SignedOutPage
{
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    bool isBusy() const { return busy_; }

    // Validates the form and signs in; ignored while a sign-in runs.
    QCoro::Task<> submit();
    // The sign-up dialog; completes when it has closed (and its sign-in ended).
    QCoro::Task<> registerAccount();
    // The password-reset dialog; completes when it has closed.
    QCoro::Task<> forgotPassword();

private:
    void retranslate() override;
    void refreshBranding() override;
    void setBusy(bool busy);
    void setError(const QString &error);

    login_screen::PartnerLogo *partnerLogo_ = nullptr;
    QLabel *headerName_ = nullptr;
    QLabel *subtitle_;
    login_screen::FormField *email_;
    login_screen::FormField *password_;
    QAction *passwordToggle_;
    login_screen::ErrorBox *error_;
    login_screen::BusyButton *signIn_;
    QPushButton *register_ = nullptr;
    QPushButton *forgot_;
    bool busy_ = false;
    bool passwordVisible_ = false;
};
