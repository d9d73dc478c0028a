#pragma once
// Short messages at the bottom of the window, one at a time in the order they
// were asked for, each with an optional action.

#include <QFrame>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

struct SnackAction {
    QString label;
    std::function<void()> onPressed;
};

class SnackBar final : public QFrame
{
    Q_OBJECT
public:
    // Queues a message on the window of `context`.
    static void enqueue(QWidget *context, QString message, std::optional<SnackAction> action = std::nullopt,
                        std::chrono::milliseconds duration = std::chrono::milliseconds(4000));
    // The bar on screen in the window of `context`, or none.
    static SnackBar *current(const QWidget *context);

    QString message() const;
    QPushButton *actionButton() const { return actionButton_; }
    // Hides the bar; the next queued message follows.
    void dismiss();

Q_SIGNALS:
    void dismissed();

private:
    SnackBar(QWidget *window, const QString &message, const std::optional<SnackAction> &action,
             std::chrono::milliseconds duration);
    friend class SnackQueue;

    QLabel *label_;
    QPushButton *actionButton_ = nullptr;
    bool dismissed_ = false;
};
