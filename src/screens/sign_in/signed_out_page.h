#pragma once
// What both signed-out screens (sign-in and access key) are made of: the
// window's title bar, the backdrop with the centred card, labelled fields,
// the error box and the row of language pills.

#include <QAbstractButton>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;
class QLineEdit;
class QVariantAnimation;
class QVBoxLayout;

namespace signed_out {

// The same for the failure being handled; called only inside a catch block.
QString caughtFailureText();

// Maximises the window, or restores it when it is maximised.
void toggleMaximize(QWidget *window);

// A wrapped line in the error colour, hidden until it has a message.
QLabel *errorLine(const QString &objectName, double px, QWidget *parent);
// A pixel size as a style-sheet point size.
QString pointSize(double px);

// A partner logo scaled to fit its box, with a fallback while there is none.
class PartnerLogo final : public QWidget
{
public:
    PartnerLogo(QSize box, QSize logo, QWidget *fallback, QWidget *parent);

    void setUrl(const QString &text);
    bool showsLogo() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A null image shows the fallback.
    void display(const QImage &image);

    QSize logo_;
    QWidget *fallback_;
    QUrl url_;
    QImage image_;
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
    QAction *icon_ = nullptr;
    QLabel *message_;
    Validator validator_;
    QString messageKey_;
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

} // namespace signed_out
