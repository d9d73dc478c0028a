#pragma once
// The dialog that reports an answer of the assistant: one of four reasons and
// optional details.

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class ChipGroup;
class QPlainTextEdit;

namespace ai_chat {

struct ReportChoice {
    QString reason;
    QString details;   // trimmed
};

class ReportDialog final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportDialog(QWidget *parent = nullptr);

    // Shows the dialog over the window of `context`; none when it was closed
    // without submitting.
    static QCoro::Task<std::optional<ReportChoice>> ask(QWidget *context);

private:
    void submit();

    ChipGroup *reasons_;
    QPlainTextEdit *details_;
};

} // namespace ai_chat
