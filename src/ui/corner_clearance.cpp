#include "ui/corner_clearance.h"

#include "ui/corner.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLayout>
#include <QList>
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

QRect &cardPlaceRef()
{
    static QRect place;
    return place;
}

// What floats over the corner, in the window's coordinates, each with the
// clearance kept above and left of it: the button, and a card over the page.
QList<QRect> coveredZones(const QWidget *of)
{
    QWidget *holder = holderRef();
    if (!holder || holder->window() != of->window())
        return {};
    const QPoint origin = holder->mapTo(holder->window(), QPoint(0, 0));
    QList<QRect> zones{buttonRect(holder->size()).translated(origin).adjusted(-kClearance, -kClearance, 0, 0)};
    if (!cardPlaceRef().isEmpty())
        zones.append(cardPlaceRef().translated(origin).adjusted(-kClearance, -kClearance, 0, 0));
    return zones;
}

QRect onWindow(const QWidget *widget) { return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()}; }

// What follows the corner: it refits when the window, the widget or the card place changes.
class Refitter : public QObject
{
public:
    explicit Refitter(QObject *parent) : QObject(parent)
    {
        all().append(this);
        if (QWidget *holder = holderRef())
            holder->installEventFilter(this);
    }
    ~Refitter() override { all().removeAll(this); }

    static QList<Refitter *> &all()
    {
        static QList<Refitter *> refitters;
        return refitters;
    }

    virtual void refit() = 0;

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
};

// Keeps a bar's right margin its own, or enough to end left of what covers it.
class Follower final : public Refitter
{
public:
    explicit Follower(QWidget *bar) : Refitter(bar), bar_(bar) { bar->installEventFilter(this); }

    void refit() override
    {
        QLayout *layout = bar_ ? bar_->layout() : nullptr;
        if (!layout || !bar_->isVisible())
            return;
        const int own = bar_->property(kOwnRight).toInt();
        const QRect at = onWindow(bar_);
        int right = own;
        for (const QRect &zone : coveredZones(bar_)) {
            if (at.intersects(zone))
                right = qMax(right, at.right() - zone.left() + 1);
        }
        QMargins margins = layout->contentsMargins();
        if (margins.right() != right) {
            margins.setRight(right);
            layout->setContentsMargins(margins);
        }
    }

private:
    QPointer<QWidget> bar_;
};

// Keeps the vertical range of a scroll view its own maximum plus the height covered of its bottom.
class ScrollFollower final : public Refitter
{
public:
    ScrollFollower(QAbstractScrollArea *area, QWidget *measured)
        : Refitter(area), area_(area), measured_(measured ? measured : area),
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
        refit();
    }

    void refit() override
    {
        if (!area_ || !measured_)
            return;
        // Content that fits scrolls not at all: only a list that scrolls already goes on further.
        const int wanted = natural_ > 0 ? natural_ + coveredHeight() : natural_;
        QScrollBar *bar = area_->verticalScrollBar();
        if (bar->maximum() == wanted)
            return;
        setting_ = true;
        bar->setMaximum(wanted);
        setting_ = false;
    }

private:
    // The height of the measured widget's bottom under what covers the corner; 0 when clear.
    int coveredHeight() const
    {
        if (!measured_->isVisible())
            return 0;
        const QRect at = onWindow(measured_);
        int covered = 0;
        for (const QRect &zone : coveredZones(measured_)) {
            if (at.intersects(zone))
                covered = qMax(covered, at.bottom() - zone.top() + 1);
        }
        return covered;
    }

    QPointer<QAbstractScrollArea> area_;
    QPointer<QWidget> measured_;
    int natural_;           // the maximum the view itself set last
    bool setting_ = false;
};

} // namespace

void setHolder(QWidget *holder) { holderRef() = holder; }

void setCardPlace(const QRect &place)
{
    if (cardPlaceRef() == place)
        return;
    cardPlaceRef() = place;
    for (Refitter *refitter : QList<Refitter *>(Refitter::all()))
        refitter->refit();
}

void keepClear(QWidget *bar)
{
    if (!bar->layout())
        return;
    bar->setProperty(kOwnRight, bar->layout()->contentsMargins().right());
    new Follower(bar);
}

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

} // namespace corner
