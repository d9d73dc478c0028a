#include "ui/modal_route.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/close_button.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFrame>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int kCloseInset = 6;
constexpr int kCloseSize = 26;   // a 16 px icon with 5 px padding

QPainterPath framePath(const QRectF &rect, int radius, bool topOnly)
{
    QPainterPath path;
    if (!topOnly) {
        path.addRoundedRect(rect, radius, radius);
        return path;
    }
    // Round the top corners only: a taller rounded rect cut at the bottom edge.
    QPainterPath rounded;
    rounded.addRoundedRect(rect.adjusted(0, 0, 0, radius), radius, radius);
    QPainterPath clip;
    clip.addRect(rect);
    return rounded.intersected(clip);
}

// Completes once: when the route finishes, or a turn after it was destroyed.
class RouteEnd final : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void ended();
};

} // namespace

ModalRoute::ModalRoute(QWidget *context, RouteGeometry geometry, RouteStyle style)
    : QDialog(context ? context->window() : nullptr), geometry_(geometry), style_(style),
      window_(context ? context->window() : nullptr)
{
    Q_ASSERT_X(window_, "ModalRoute", "a route needs a window to sit in");
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(i18n::tr(QStringLiteral("common.dialog")));

    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("routeFrame"));
    frame_->setProperty("sheet", geometry_.bottomSheet);
    frame_->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    frame_->installEventFilter(this);

    window_->installEventFilter(this);
    setGeometry(window_->rect());
}

int ModalRoute::frameWidth(const RouteGeometry &geometry, int windowWidth)
{
    const int upper = qMax(0, windowWidth - 2 * geometry.horizontalMargin);
    const int wanted = qMax(qRound(geometry.maxWidth), geometry.minWidth);
    return qMin(wanted, upper);
}

QRect ModalRoute::frameRect(const RouteGeometry &geometry, QSize window, int contentHeight)
{
    const int width = frameWidth(geometry, window.width());
    const int margin = geometry.bottomSheet ? 0 : geometry.verticalMargin;
    const int limit = qMax(0, qMin(qRound(window.height() * geometry.heightFraction),
                                   window.height() - 2 * margin));
    const int height = geometry.fullHeight ? limit : qBound(0, contentHeight, limit);
    const int x = (window.width() - width) / 2;
    const int y = geometry.bottomSheet ? window.height() - height : (window.height() - height) / 2;
    return {x, y, width, height};
}

void ModalRoute::setContent(QWidget *content)
{
    Q_ASSERT(!content_);
    content_ = content;
    frame_->layout()->addWidget(content);
    refit();
}

void ModalRoute::addCloseButton()
{
    QToolButton *button = closeButton(QStringLiteral("modalClose"), 16);
    button->setParent(frame_);
    button->setFixedSize(kCloseSize, kCloseSize);
    connect(button, &QToolButton::clicked, this, &QDialog::reject);
    closeButton_ = button;
    refit();
}

void ModalRoute::finish(QVariant value)
{
    value_ = std::move(value);
    accept();
}

std::optional<QVariant> ModalRoute::value() const
{
    return result() == QDialog::Accepted ? value_ : std::nullopt;
}

ModalRoute *ModalRoute::of(const QWidget *inside)
{
    for (const QWidget *w = inside; w; w = w->parentWidget()) {
        if (auto *route = qobject_cast<const ModalRoute *>(w))
            return const_cast<ModalRoute *>(route);
    }
    return nullptr;
}

void ModalRoute::done(int result)
{
    if (result != QDialog::Accepted)
        value_.reset();
    if (returnFocus_)
        returnFocus_->setFocus(Qt::OtherFocusReason);
    QDialog::done(result);
}

int ModalRoute::contentHeight(int width) const
{
    QLayout *layout = frame_->layout();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                       : layout->totalSizeHint().height();
}

void ModalRoute::refit()
{
    if (!window_)
        return;
    const int width = frameWidth(geometry_, window_->width());
    frame_->setGeometry(frameRect(geometry_, window_->size(), contentHeight(width)));
    if (closeButton_) {
        closeButton_->move(frame_->width() - kCloseInset - kCloseSize, kCloseInset);
        closeButton_->raise();
    }
    updateMask();
}

void ModalRoute::updateMask()
{
    const QPainterPath path = framePath(QRectF(frame_->rect()), style_.radius, geometry_.bottomSheet);
    frame_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool ModalRoute::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        setGeometry(window_->rect());
    else if (watched == frame_ && event->type() == QEvent::LayoutRequest)
        refit();
    return QDialog::eventFilter(watched, event);
}

void ModalRoute::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), style_.barrier);
}

void ModalRoute::mousePressEvent(QMouseEvent *event)
{
    pressedOnBarrier_ = !frame_->geometry().contains(event->position().toPoint());
    event->accept();
}

void ModalRoute::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onBarrier = !frame_->geometry().contains(event->position().toPoint());
    if (pressedOnBarrier_ && onBarrier && style_.barrierDismissible)
        reject();
    pressedOnBarrier_ = false;
    event->accept();
}

void ModalRoute::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!window_)
        return;
    returnFocus_ = window_->focusWidget();
    setGeometry(window_->rect());
    raise();
    refit();
    if (!focusNextPrevChild(true))
        setFocus(Qt::OtherFocusReason);
}

void ModalRoute::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    refit();
}

// Keeps Tab and Backtab inside the route: the window behind is not reachable.
bool ModalRoute::focusNextPrevChild(bool next)
{
    QWidget *start = QApplication::focusWidget();
    if (!start || !isAncestorOf(start))
        start = this;
    QWidget *candidate = start;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (isAncestorOf(candidate) && (candidate->focusPolicy() & Qt::TabFocus)
            && candidate->isVisibleTo(this) && candidate->isEnabled()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate != start);
    return false;
}

QCoro::Task<std::optional<QVariant>> presentRoute(ModalRoute *route)
{
    QPointer<ModalRoute> dlg(route);
    RouteEnd end;
    QObject::connect(dlg.data(), &QDialog::finished, &end, &RouteEnd::ended);
    // A route destroyed with its window still ends the wait, once its
    // destruction is over.
    QObject::connect(dlg.data(), &QObject::destroyed, &end, &RouteEnd::ended, Qt::QueuedConnection);
    dlg->open();
    co_await qCoro(&end, &RouteEnd::ended);
    if (!dlg)
        co_return std::nullopt;
    std::optional<QVariant> value = dlg->value();
    dlg->deleteLater();
    co_return value;
}

#include "modal_route.moc"
