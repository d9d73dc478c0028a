/*
 * Shows short messages at the bottom of a window, one at a time. enqueue() finds or creates the
 * window's SnackQueue and pushes an entry; the queue builds a SnackBar for it once no other is
 * showing, sizes and places it, and moves on to the next when the bar emits dismissed(). A bar
 * ends by its timer, its action or its close button, and these all go through dismiss(). The queue
 * and its bar are children of the window and go with it.
 */
#include "ui/snack_bar.h"

#include "i18n/i18n.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "theme.h"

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
        SnackStyle style;
    };

    // The queue is kept as a direct child of its window, so the window itself is the registry and
    // a second call finds the first one's queue.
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
        const int available = window_->width() - 2 * kEdge;
        // A 1000 pixel window leaves 952, so the default bar is 560 wide at x 220; a 400 pixel
        // window gives 352 at x 24. Below 48 pixels the width stops at 0.
        const int width = qMax(0, qMin(bar_->style_.width > 0 ? bar_->style_.width : kMaxWidth, available));
        bar_->setFixedWidth(width);
        // Reads the width set above, and must run before the height is measured, as eliding
        // changes the number of lines.
        bar_->fitText();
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
        bar_ = new SnackBar(window_, entry.message, entry.action, entry.duration, entry.style);
        connect(bar_, &SnackBar::dismissed, this, [this] {
            // dismissed() is emitted from inside the bar, so the bar must outlive this call; its
            // deletion waits for the event loop.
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
                       std::chrono::milliseconds duration, SnackStyle style)
{
    SnackQueue::of(context->window())->push({std::move(message), std::move(action), duration, style});
}

SnackBar *SnackBar::current(const QWidget *context)
{
    QWidget *window = context->window();
    // Looks without creating: a window that has had no message has no queue and gives null.
    auto *queue = window->findChild<SnackQueue *>(QString(), Qt::FindDirectChildrenOnly);
    return queue ? queue->bar() : nullptr;
}

SnackBar::SnackBar(QWidget *window, const QString &message, const std::optional<SnackAction> &action,
                   std::chrono::milliseconds duration, SnackStyle style)
    : QFrame(window), message_(message), style_(style)
{
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(message);
    auto *row = new QHBoxLayout(this);
    const bool stays = duration <= untilDismissed;
    // The right margin shrinks from 16 to 6 when a button ends the row.
    row->setContentsMargins(16, 6, action || stays ? 6 : 16, 6);
    row->setSpacing(8);
    if (!style.icon.isEmpty()) {
        auto *glyph = new QLabel;
        glyph->setObjectName(QStringLiteral("snackIcon"));
        glyph->setProperty("icon", style.icon);
        glyph->setPixmap(icons::icon(style.icon, style.iconColor).pixmap(18, 18));
        row->addWidget(glyph);
        row->addSpacing(2);
    }
    label_ = new QLabel(message);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setMinimumHeight(36);
    row->addWidget(label_, 1);
    if (action) {
        actionButton_ = new QPushButton(action->label);
        actionButton_->setProperty("variant", QStringLiteral("text"));
        actionButton_->setAccessibleName(action->label);
        // Copied, as the action is a reference into the queue's entry, which is gone before the
        // click.
        const auto onPressed = action->onPressed;
        connect(actionButton_, &QPushButton::clicked, this, [this, onPressed] {
            if (onPressed)
                onPressed();
            dismiss();
        });
        row->addWidget(actionButton_);
    }
    if (stays) {
        closeButton_ = new QPushButton;
        closeButton_->setProperty("variant", QStringLiteral("text"));
        closeButton_->setIcon(icons::icon(QStringLiteral("close"), &T::muted));
        closeButton_->setAccessibleName(i18n::tr(QStringLiteral("common.close")));
        connect(closeButton_, &QPushButton::clicked, this, &SnackBar::dismiss);
        row->addWidget(closeButton_);
    } else {
        // The time runs from when the bar is built, not from enqueue(), so waiting in the queue
        // costs a message nothing. The timer does not fire if the bar is destroyed first.
        QTimer::singleShot(duration, this, &SnackBar::dismiss);
    }
}

QString SnackBar::shownText() const { return label_->text(); }

void SnackBar::fitText()
{
    if (style_.maxLines <= 0)
        return;
    const QMargins margins = layout()->contentsMargins();
    int textWidth = width() - margins.left() - margins.right();
    for (QWidget *button : {static_cast<QWidget *>(actionButton_), static_cast<QWidget *>(closeButton_)})
        if (button)
            textWidth -= button->sizeHint().width() + layout()->spacing();
    // Starts from the full message, not the label's text, so a wider window brings back what was
    // cut.
    label_->setText(elideToLines(message_, label_->font(), qMax(1, textWidth), style_.maxLines));
}

void SnackBar::dismiss()
{
    // A click and the timer can both arrive; a second dismissed() would make the queue delete the
    // bar it has just shown next.
    if (dismissed_)
        return;
    dismissed_ = true;
    hide();
    Q_EMIT dismissed();
}

#include "snack_bar.moc"
