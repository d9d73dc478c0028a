#pragma once
// The full page on which a sales estimate is made or changed: its details
// (customer, title, project, currency, validity), a card per line with its
// costing, the notes and the sums, which follow every keystroke. Save is
// offered once what it would write over has loaded; the page closes with
// true once the server took the save. An estimate that is no draft is not
// edited: the page says so and closes.

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class BusyButton;
class DateInput;
class EstimateChoices;
class EstimateEditorArea;
class EstimateLineCard;
class FormSave;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SupDropdown;
class SupTextField;

class EstimateEditorScreen final : public QWidget
{
    Q_OBJECT
public:
    // No id: a new estimate.
    explicit EstimateEditorScreen(std::optional<qint64> estimateId, QWidget *parent = nullptr);

    EstimateEditorArea *area() const { return area_; }
    // One card per line; only those that came into view (or took the keyboard) are built.
    const QList<EstimateLineCard *> &cards() const { return cards_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present();
    void presentAmounts();
    void presentSave();
    QWidget *detailsSection();
    QWidget *itemsSection();
    QWidget *bottomSection();
    QPlainTextEdit *notesBlock(QVBoxLayout *into, const QString &objectName, const QString &label, int field);
    // Builds the cards in view and a screen's height above and below it.
    void buildShown();
    // The same once the layout placed what changed.
    void buildShownLater();

    EstimateEditorArea *area_;
    FormSave *save_;
    BusyButton *saveButton_;
    QStackedWidget *pages_;
    QScrollArea *scroll_;
    SupDropdown *contact_ = nullptr;
    SupTextField *title_ = nullptr;
    SupTextField *projectAddress_ = nullptr;
    SupTextField *projectName_ = nullptr;
    SupDropdown *currency_ = nullptr;
    DateInput *validUntil_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
    QPlainTextEdit *customerNotes_ = nullptr;
    QWidget *cardsHost_ = nullptr;   // the section the cards stand in
    QVBoxLayout *cardsColumn_ = nullptr;
    bool buildAsked_ = false;
    EstimateChoices *choices_ = nullptr;   // made once the reference is in
    QList<EstimateLineCard *> cards_;
    QList<QLabel *> sums_;
};

namespace estimate_editor {

// Pushes the editor as a page; true once it saved.
QCoro::Task<bool> open(QWidget *context, std::optional<qint64> estimateId);

} // namespace estimate_editor
