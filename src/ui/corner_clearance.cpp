#include "ui/corner_clearance.h"

#include "ui/corner.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace corner {

namespace {

constexpr int kClearance = 8;   // between the bar's last control and the button
const char *const kOwnRight = "cornerOwnRightMargin";

QPointer<QWidget> &holderRef()
{
    static QPointer<QWidget> holder;
    return holder;
}

// The right margin `bar` needs now: its own, or enough to end left of the button.
void refit(QWidget *bar)
{
    QLayout *layout = bar->layout();
    QWidget *holder = holderRef();
    if (!layout || !holder || !bar->isVisible() || holder->window() != bar->window())
        return;
    const int own = bar->property(kOwnRight).toInt();
    const QRect button = buttonRect(holder->size()).translated(holder->mapTo(holder->window(), QPoint(0, 0)));
    const QRect at(bar->mapTo(bar->window(), QPoint(0, 0)), bar->size());
    int right = own;
    if (at.intersects(button.adjusted(-kClearance, -kClearance, 0, 0)))
        right = qMax(own, at.right() - button.left() + 1 + kClearance);
    QMargins margins = layout->contentsMargins();
    if (margins.right() != right) {
        margins.setRight(right);
        layout->setContentsMargins(margins);
    }
}

class Follower final : public QObject
{
public:
    explicit Follower(QWidget *bar) : QObject(bar), bar_(bar) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (bar_)
                refit(bar_);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> bar_;
};

} // namespace

void setHolder(QWidget *holder) { holderRef() = holder; }

void keepClear(QWidget *bar)
{
    if (!bar->layout())
        return;
    bar->setProperty(kOwnRight, bar->layout()->contentsMargins().right());
    auto *follower = new Follower(bar);
    bar->installEventFilter(follower);
    // The window's resize moves the button even where the bar keeps its size.
    if (QWidget *holder = holderRef())
        holder->installEventFilter(follower);
}

} // namespace corner
