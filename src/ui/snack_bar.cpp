#include "ui/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kMaxWidth = 560;
constexpr int kEdge = 24;
} // namespace

// The queue of one window: shows its messages one after the other and keeps
// the visible bar at the bottom centre as the window resizes.
class SnackQueue final : public QObject
{
    Q_OBJECT
public:
    struct Entry {
        QString message;
        std::optional<SnackAction> action;
        std::chrono::milliseconds duration;
    };

    static SnackQueue *of(QWidget *window)
    {
        if (auto *queue = window->findChild<SnackQueue *>(QString(), Qt::FindDirectChildrenOnly))
            return queue;
        return new SnackQueue(window);
    }

    void push(Entry entry)
    {
        pending_.append(std::move(entry));
        if (!bar_)
            showNext();
    }

    SnackBar *bar() const { return bar_; }

    void place()
    {
        if (!bar_)
            return;
        const int width = qMin(kMaxWidth, window_->width() - 2 * kEdge);
        bar_->setFixedWidth(qMax(0, width));
        const int height = bar_->heightForWidth(bar_->width()) > 0 ? bar_->heightForWidth(bar_->width())
                                                                   : bar_->sizeHint().height();
        bar_->setGeometry((window_->width() - width) / 2, window_->height() - kEdge - height, width, height);
        bar_->raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    explicit SnackQueue(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

    void showNext()
    {
        if (pending_.isEmpty())
            return;
        const Entry entry = pending_.takeFirst();
        bar_ = new SnackBar(window_, entry.message, entry.action, entry.duration);
        connect(bar_, &SnackBar::dismissed, this, [this] {
            bar_->deleteLater();
            bar_ = nullptr;
            showNext();
        });
        place();
        bar_->show();
    }

    QWidget *window_;
    QList<Entry> pending_;
    QPointer<SnackBar> bar_;
};

void SnackBar::enqueue(QWidget *context, QString message, std::optional<SnackAction> action,
                       std::chrono::milliseconds duration)
{
    SnackQueue::of(context->window())->push({std::move(message), std::move(action), duration});
}

SnackBar *SnackBar::current(const QWidget *context)
{
    QWidget *window = context->window();
    auto *queue = window->findChild<SnackQueue *>(QString(), Qt::FindDirectChildrenOnly);
    return queue ? queue->bar() : nullptr;
}

SnackBar::SnackBar(QWidget *window, const QString &message, const std::optional<SnackAction> &action,
                   std::chrono::milliseconds duration)
    : QFrame(window)
{
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(message);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, action ? 6 : 16, 6);
    row->setSpacing(8);
    label_ = new QLabel(message);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setMinimumHeight(36);
    row->addWidget(label_, 1);
    if (action) {
        actionButton_ = new QPushButton(action->label);
        actionButton_->setProperty("variant", QStringLiteral("text"));
        actionButton_->setAccessibleName(action->label);
        const auto onPressed = action->onPressed;
        connect(actionButton_, &QPushButton::clicked, this, [this, onPressed] {
            if (onPressed)
                onPressed();
            dismiss();
        });
        row->addWidget(actionButton_);
    }
    QTimer::singleShot(duration, this, &SnackBar::dismiss);
}

QString SnackBar::message() const { return label_->text(); }

void SnackBar::dismiss()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    hide();
    Q_EMIT dismissed();
}

#include "snack_bar.moc"
