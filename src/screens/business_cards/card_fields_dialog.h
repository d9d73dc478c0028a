#pragma once
// A business card changed without touching its code: every value found in its
// code as a plain input, grouped into images, texts, links and data, beside
// the page rendered with the edited values written in. It edits the card
// itself, or saves a copy under a free slug; from either it can go on in the
// code editor with what was edited so far.

#include "models/card_fields.h"
#include "screens/business_cards/card_frame.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

enum class FieldsMode { edit, dup };

// How the dialog ended by one of its own actions.
struct FieldsResult {
    bool reload = false;                  // saved: the list loads again
    std::optional<CardPayload> code;      // to go on with in the code editor
    std::optional<qint64> cardId;         // the card the editor changes (edit mode only)
};

class CardFieldsDialog final : public CardFrame
{
    Q_OBJECT
public:
    // `taken`: the lower-cased slugs of all cards, this one's included.
    CardFieldsDialog(qint64 cardId, FieldsMode mode, std::optional<QString> baseUrl, QSet<QString> taken,
                     QWidget *parent = nullptr);

    const std::optional<FieldsResult> &result() const { return result_; }

protected:
    CardPayload payload() const override;
    std::optional<qint64> saveId() const override;
    bool ready(const CardPayload &typed) override;

private:
    bool isEdit() const { return mode_ == FieldsMode::edit; }
    QCoro::Task<> load();
    void showLoaded();
    QWidget *fieldRow(const card_fields::Field &field);
    void onChange(int index, const QString &text);
    void present(int index);
    QCoro::Task<> replaceImage(int index);
    void toEditor();

    qint64 cardId_;
    FieldsMode mode_;
    QSet<QString> taken_;
    std::optional<FieldsResult> result_;
    bool filled_ = false;   // the loaded card is in the inputs
    QVBoxLayout *rows_;
    QPushButton *toCode_;
    QPushButton *main_;
    QHash<int, QPlainTextEdit *> inputs_;
    QHash<int, QWidget *> marks_;      // the bar and the reset link of each field
};

namespace card_fields_dialog {

// Opens the dialog over `context`; nothing when it was closed otherwise.
QCoro::Task<std::optional<FieldsResult>> open(QWidget *context, qint64 cardId, FieldsMode mode,
                                              std::optional<QString> baseUrl, QSet<QString> taken);

} // namespace card_fields_dialog
