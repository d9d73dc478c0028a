#pragma once
// What the code editor and the fields dialog of a business card share: the
// frame with the form at the left and the live preview at the right, the title
// and slug inputs with the card's address under them, the footer with the
// active box, the 450 ms pause after typing before a preview is asked for,
// the slug rule checked before a save, the server's refusal in an alert, and
// a picture picked and uploaded.

#include "models/business_card.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class CardEditorArea;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTimer;
class WebPreview;

namespace card_frame {

// The pause after the last change before a preview is asked for.
inline constexpr int kPreviewPauseMs = 450;
// The widest the dialogs open.
inline constexpr double kMaxWidth = 1200;

// A caption over a field.
QLabel *caption(const QString &text);

} // namespace card_frame

// The preview column: its header with open-in-browser and refresh, a spinner
// until there is an address, then the page the server rendered.
class CardPreviewPane final : public QWidget
{
    Q_OBJECT
public:
    explicit CardPreviewPane(CardEditorArea *area, QWidget *parent = nullptr);

private:
    void present();

    CardEditorArea *area_;
    QToolButton *openButton_;
    QStackedWidget *stack_;
    WebPreview *preview_ = nullptr;
};

class CardFrame : public FormFrame
{
    Q_OBJECT
public:
    ~CardFrame() override;

    CardEditorArea *area() const { return area_; }

protected:
    // `edit`: it changes a stored card (the footer and snack bar say so).
    CardFrame(const char *objectName, bool edit, std::optional<QString> baseUrl, QWidget *parent);

    // What is typed now, as a preview or save sends it.
    virtual CardPayload payload() const = 0;
    // The card a save changes, none to create one.
    virtual std::optional<qint64> saveId() const = 0;
    // The checks of a save, on what is typed now.
    virtual bool ready(const CardPayload &typed) = 0;
    bool readyToSave() final;

    // The frame: the form at the left over the footer's active box and buttons.
    void buildFrame(const QString &title, QWidget *form, QWidget *first, const QList<QPushButton *> &buttons);
    void setSubtitle(const QString &subtitle);
    // The title input, the slug input and the line under it.
    QWidget *titleSlugRow();
    // Asks for a preview once typing pauses.
    void schedulePreview();
    // The slug of the payload breaks the rule: a warning, and no save.
    bool slugBreaksRule(const CardPayload &typed);
    void warn(const QString &text);
    // A picture chosen and uploaded: its address as the server gives it, or
    // none (cancelled, or refused with the server's text in an alert).
    QCoro::Task<std::optional<QString>> uploadPicked();
    void refused(const QString &text) override;
    // An outlined button of the footer.
    static QPushButton *outlinedButton(const QString &name, const QString &icon, const QString &text);

    QLineEdit *title_;
    QLineEdit *slug_;
    QCheckBox *active_;

private:
    void showSlugLine();

    CardEditorArea *area_;
    std::optional<CardPayload> checked_;   // read by the checks of the save under way
    std::optional<QString> baseUrl_;
    QTimer *previewPause_;
    QLabel *slugLine_ = nullptr;
    QString subtitle_;
};
