#pragma once
// Short messages at the bottom of the window, one at a time in the order they
// were asked for, each with an optional action.

#include <QColor>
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

// How a bar is laid out: a fixed width (0: the window's, up to 560 px), at
// most so many lines of text, the last cut with an ellipsis (0: any number),
// and a Material icon before the text in its colour (none when empty).
struct SnackStyle {
    int width = 0;
    int maxLines = 0;
    QString icon{};
    QColor iconColor{};
};

class SnackBar final : public QFrame
{
    Q_OBJECT
public:
    // A duration for bars that stay until the user closes them or uses the action.
    static constexpr std::chrono::milliseconds untilDismissed{0};
    // How long a bar stays unless told otherwise.
    static constexpr std::chrono::milliseconds defaultDuration{4000};

    // Queues a message on the window of `context`.
    static void enqueue(QWidget *context, QString message, std::optional<SnackAction> action = std::nullopt,
                        std::chrono::milliseconds duration = defaultDuration, SnackStyle style = {});
    // The bar on screen in the window of `context`, or none.
    static SnackBar *current(const QWidget *context);

    QString message() const { return message_; }
    // The text as shown, cut to the style's lines.
    QString shownText() const;
    QPushButton *actionButton() const { return actionButton_; }
    // The close button of a bar that stays until dismissed, else none.
    QPushButton *closeButton() const { return closeButton_; }
    // Hides the bar; the next queued message follows.
    void dismiss();

Q_SIGNALS:
    void dismissed();

private:
    SnackBar(QWidget *window, const QString &message, const std::optional<SnackAction> &action,
             std::chrono::milliseconds duration, SnackStyle style);
    friend class SnackQueue;

    void fitText();

    QString message_;
    SnackStyle style_;
    QLabel *label_;
    QPushButton *actionButton_ = nullptr;
    QPushButton *closeButton_ = nullptr;
    bool dismissed_ = false;
};
