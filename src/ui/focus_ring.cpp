#include "ui/focus_ring.h"

#include "theme.h"
#include "ui/hover_feedback.h"
#include "ui/last_input.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTextEdit>

namespace {

constexpr int kGap = 1;     // between the control and the ring
constexpr int kWidth = 2;   // of the ring's line
constexpr int kOutset = kGap + kWidth;
constexpr char kOwnFocus[] = "drawsOwnFocus";

// Controls that show their focus themselves.
bool showsOwnFocus(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || w->property(kOwnFocus).toBool()
           || w->findChild<HoverFeedback *>(QString(), Qt::FindDirectChildrenOnly);
}

// The line around one control, drawn in the margin just outside it, in its parent.
class Ring final : public QWidget
{
public:
    explicit Ring(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void setRadius(qreal radius) { radius_ = radius; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(T::accent, kWidth));
        const qreal half = kWidth / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius_, radius_);
    }

private:
    qreal radius_ = 0;
};

class Tracker final : public QObject
{
public:
    using QObject::QObject;
    QWidget *target() const { return ring_ && ring_->isVisible() ? target_.data() : nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Compared, not asked: Qt Quick (inside the web view) sends focus events to
        // items it is still building or already taking apart.
        if (type == QEvent::FocusIn && watched == QApplication::focusWidget())
            focusIn(QApplication::focusWidget(), static_cast<QFocusEvent *>(event)->reason());
        else if (watched == target_.data())
            targetEvent(type);
        else if ((type == QEvent::Move || type == QEvent::Resize) && ring_ && ring_->isVisible() && target_
                 && watched->isWidgetType() && static_cast<QWidget *>(watched)->isAncestorOf(target_))
            place();   // a container between the control and the ring moved
        return false;
    }

private:
    void focusIn(QWidget *widget, Qt::FocusReason reason)
    {
        // Coming back from a popup or another window keeps what the focus showed before; a
        // focus the program moved shows the ring when the user was working the keyboard.
        bool byKeyboard = ui::lastInputByKeyboard();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            byKeyboard = true;
        else if (reason == Qt::MouseFocusReason)
            byKeyboard = false;
        else if ((reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) && widget == target_)
            byKeyboard = byKeyboard_;
        if (widget != target_) {
            disconnect(destroyed_);
            destroyed_ = connect(widget, &QObject::destroyed, this, &Tracker::hide);
        }
        target_ = widget;
        byKeyboard_ = byKeyboard;
        place();
    }

    void targetEvent(QEvent::Type type)
    {
        switch (type) {
        case QEvent::FocusOut:
        case QEvent::Hide:
            hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ParentChange:
        case QEvent::EnabledChange:
            place();
            break;
        default:
            break;
        }
    }

    bool wanted() const
    {
        QWidget *w = target_.data();
        return w && byKeyboard_ && w->hasFocus() && w->isVisible() && w->isEnabled() && !w->isWindow()
               && w->parentWidget() && !showsOwnFocus(w);
    }

    static QRect ringRect(const QWidget *w, const QWidget *holder)
    {
        const QRect box(w->mapTo(holder, QPoint(0, 0)), w->size());
        return box.adjusted(-kOutset, -kOutset, kOutset, kOutset);
    }

    // The closest container the whole ring fits in, so that no edge of it is cut; never
    // above the content of a scrolling view, which clips it where the view does.
    static QWidget *holderFor(QWidget *w)
    {
        QWidget *holder = w->parentWidget();
        while (!holder->isWindow() && holder->parentWidget() && needsOuterHolder(w, holder))
            holder = holder->parentWidget();
        return holder;
    }

    // A splitter would take the ring for one of its panes.
    static bool needsOuterHolder(const QWidget *w, const QWidget *holder)
    {
        return qobject_cast<const QSplitter *>(holder)
               || (!isScrolledContent(holder) && !holder->rect().contains(ringRect(w, holder)));
    }

    static bool isScrolledContent(const QWidget *w)
    {
        const QWidget *viewport = w->parentWidget();
        const auto *area = viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
        return area && area->viewport() == viewport;
    }

    void hide()
    {
        if (ring_)
            ring_->hide();
    }

    void place()
    {
        if (!wanted()) {
            hide();
            return;
        }
        QWidget *w = target_.data();
        QWidget *holder = holderFor(w);
        if (!ring_)
            ring_ = new Ring(holder);
        else if (ring_->parentWidget() != holder)
            ring_->setParent(holder);
        const QVariant radius = w->property("focusRadius");
        const qreal inner = radius.isValid() ? radius.toReal() : qMin<qreal>(9, w->height() / 2.0);
        ring_->setRadius(inner + kOutset);
        ring_->setGeometry(ringRect(w, holder));
        ring_->raise();
        ring_->show();
        ring_->update();
    }

    QPointer<QWidget> target_;
    QMetaObject::Connection destroyed_;
    QPointer<Ring> ring_;
    bool byKeyboard_ = false;
};

QPointer<Tracker> &tracker()
{
    static QPointer<Tracker> instance;
    return instance;
}

} // namespace

namespace focus_ring {

void install()
{
    if (tracker() || !qApp)
        return;
    tracker() = new Tracker(qApp);
    qApp->installEventFilter(tracker());
}

QWidget *ringedWidget() { return tracker() ? tracker()->target() : nullptr; }

void drawsOwnFocus(QWidget *control)
{
    control->setProperty(kOwnFocus, true);
}

} // namespace focus_ring
