#pragma once
// The question before a subscription is cancelled: a reason and whether it
// ends at once. Nothing is sent here; the page sends what was chosen.

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QPlainTextEdit;

namespace cancel_dialog {

struct Choice {
    QString reason;
    bool immediate = false;
};

// What the user confirmed, or none when cancelled or dismissed.
QCoro::Task<std::optional<Choice>> ask(QWidget *context);

} // namespace cancel_dialog

class CancelDialog final : public QWidget
{
    Q_OBJECT
public:
    // `chosen` receives the reason and the flag when confirmed.
    CancelDialog(std::shared_ptr<cancel_dialog::Choice> chosen, QWidget *parent = nullptr);

private:
    std::shared_ptr<cancel_dialog::Choice> chosen_;
    QPlainTextEdit *reason_;
    QCheckBox *immediate_;
};
