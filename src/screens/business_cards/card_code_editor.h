#pragma once
// A business card edited as its three code texts (HTML, CSS, JS) with its
// title, slug and active flag, beside the page the server renders from what is
// typed. A new card starts from a small template; a picture uploaded for the
// card goes into the HTML at the cursor.

#include "screens/business_cards/card_frame.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class SegmentedControl;

class CardCodeEditor final : public CardFrame
{
    Q_OBJECT
public:
    // Without `code` a new card from the template; without `id` it is created when saved.
    CardCodeEditor(std::optional<QString> baseUrl, std::optional<qint64> id, std::optional<CardPayload> code,
                   QWidget *parent = nullptr);

    // 0 HTML, 1 CSS, 2 JS.
    void selectTab(int tab);

protected:
    CardPayload payload() const override;
    std::optional<qint64> saveId() const override { return id_; }
    bool ready(const CardPayload &typed) override { return !slugBreaksRule(typed); }

private:
    QCoro::Task<> upload();
    QPlainTextEdit *codeField(const char *name, const QString &hint);

    std::optional<qint64> id_;
    QList<QPlainTextEdit *> code_;
    SegmentedControl *tabs_;
    QStackedWidget *fields_;
    QFrame *uploaded_;
    QLabel *uploadedAddress_;
};

namespace card_code_editor {

// Opens the editor over `context`; true once the card was saved.
QCoro::Task<bool> open(QWidget *context, std::optional<QString> baseUrl, std::optional<qint64> id,
                       std::optional<CardPayload> code);

} // namespace card_code_editor
