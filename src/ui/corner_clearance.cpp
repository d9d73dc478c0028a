#include "ui/corner_clearance.h"

#include "ui/corner.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

namespace corner {

namespace {

constexpr int kClearance = 8;   // between the bar's last control and the button
const char *const kOwnRight = "cornerOwnRightMargin";
const char *const kScrollKept = "cornerScrollKept";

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

// The height the button (and the gap above it) covers of `measured`'s bottom; 0 when clear of it.
int coveredHeight(QWidget *measured)
{
    QWidget *holder = holderRef();
    if (!holder || !measured->isVisible() || holder->window() != measured->window())
        return 0;
    const QRect button = buttonRect(holder->size()).translated(holder->mapTo(holder->window(), QPoint(0, 0)));
    const QRect zone = button.adjusted(-kClearance, -kClearance, 0, 0);
    const QRect at(measured->mapTo(measured->window(), QPoint(0, 0)), measured->size());
    return at.intersects(zone) ? at.bottom() - zone.top() + 1 : 0;
}

// Keeps the vertical range of a scroll view its own maximum plus the covered height.
class ScrollFollower final : public QObject
{
public:
    ScrollFollower(QAbstractScrollArea *area, QWidget *measured)
        : QObject(area), area_(area), measured_(measured ? measured : area),
          natural_(area->verticalScrollBar()->maximum())
    {
        connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
            if (setting_)
                return;
            natural_ = max;
            refit();
        });
        area->installEventFilter(this);
        if (measured_ != area)
            measured_->installEventFilter(this);
        if (QWidget *holder = holderRef())
            holder->installEventFilter(this);
        refit();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            refit();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void refit()
    {
        if (!area_ || !measured_)
            return;
        // Content that fits scrolls not at all: only a list that scrolls already goes on further.
        const int wanted = natural_ > 0 ? natural_ + coveredHeight(measured_) : natural_;
        QScrollBar *bar = area_->verticalScrollBar();
        if (bar->maximum() == wanted)
            return;
        setting_ = true;
        bar->setMaximum(wanted);
        setting_ = false;
    }

    QPointer<QAbstractScrollArea> area_;
    QPointer<QWidget> measured_;
    int natural_;           // the maximum the view itself set last
    bool setting_ = false;
};

} // namespace

void setHolder(QWidget *holder) { holderRef() = holder; }

void keepScrollClear(QAbstractScrollArea *area, QWidget *measured)
{
    if (area->property(kScrollKept).toBool() || qobject_cast<QTextEdit *>(area) || qobject_cast<QPlainTextEdit *>(area))
        return;
    if (auto *view = qobject_cast<QAbstractItemView *>(area); view && view->verticalScrollMode() != QAbstractItemView::ScrollPerPixel)
        return;
    area->setProperty(kScrollKept, true);
    new ScrollFollower(area, measured);
}

void keepScrollsClear(QWidget *page)
{
    for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>())
        keepScrollClear(area);
}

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
