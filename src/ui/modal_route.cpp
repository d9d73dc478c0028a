#include "ui/modal_route.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/close_button.h"
#include "ui/tab_order.h"
#include "ui/window_frame.h"
#include "utils/detached.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFrame>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

constexpr int kCloseInset = 6;
constexpr int kCloseSize = 26;   // a 16 px icon with 5 px padding
static_assert(ModalRoute::kCloseCorner == kCloseInset + kCloseSize);
constexpr int kCloseGap = 14;    // between a top row's last item and the button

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

const char *const kTitleProperty = "routeTitle";
const char *const kPrimaryProperty = "routePrimary";
const char *const kFirstFocusProperty = "routeFirstFocus";
const char *const kCloserProperty = "routeCloser";

bool isInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QTextEdit *>(w);
}

// Shows a control that took the focus inside scrolling bodies.
void scrollTo(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
            area->ensureWidgetVisible(w, 8, 8);
    }
}

// The route whose close is being handled: one opened meanwhile continues it.
QPointer<ModalRoute> &closingRoute()
{
    static QPointer<ModalRoute> route;
    return route;
}

DiscardQuestion &discardQuestion()
{
    static DiscardQuestion ask;
    return ask;
}

const char *const kQueryProperty = "routeQuery";

// What a field holds, to tell whether typing changed it; none for what is no text field.
std::optional<QString> fieldText(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return line->isReadOnly() ? std::nullopt : std::optional<QString>(line->text());
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->isReadOnly() ? std::nullopt : std::optional<QString>(spin->text());
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return plain->isReadOnly() ? std::nullopt : std::optional<QString>(plain->toPlainText());
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return rich->isReadOnly() ? std::nullopt : std::optional<QString>(rich->toPlainText());
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    return std::nullopt;
}

// A key, click or turn of the wheel that may change what a field holds.
bool mayChange(const QEvent *event, const QWidget *field)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // A text box changes only by the keyboard; a choice also by the mouse.
        return qobject_cast<const QComboBox *>(field);
    default:
        return false;
    }
}

// Tells a route which of its fields the keyboard typed into, before the key lands.
class TypingWatch final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *field = static_cast<QWidget *>(watched);
        if (!mayChange(event, field) || field->property(kQueryProperty).toBool() || !fieldText(field))
            return false;
        if (ModalRoute *route = ModalRoute::of(field))
            route->noteTyping(field);
        return false;
    }
};

void watchTyping()
{
    static TypingWatch *watch = [] {
        auto *w = new TypingWatch(qApp);
        qApp->installEventFilter(w);
        return w;
    }();
    Q_UNUSED(watch);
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
    opener_ = ModalRoute::of(context);
    watchTyping();
    // The control that opened the route gets the focus back when it closes;
    // opened as another closed, the one that opened that.
    if (ModalRoute *closing = closingRoute(); closing && closing != this) {
        returnFocus_ = closing->returnFocus_;
        returnPlace_ = closing->returnPlace_;
        closing->handedOn_ = true;
    } else if (QWidget *focus = QApplication::focusWidget(); focus && window_->isAncestorOf(focus)) {
        returnFocus_ = focus;
        returnPlace_.note(window_);
    }
}

ModalRoute::~ModalRoute() { showCovered(); }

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

void ModalRoute::clearCloseCorner(QLayout *row, int padding)
{
    QMargins margins = row->contentsMargins();
    margins.setRight(std::max(0, kCloseCorner + kCloseGap - padding));
    row->setContentsMargins(margins);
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
    if (held_ && result != QDialog::Accepted)
        return;
    // A value chosen in a route opened from a form (a date, a contact) is input the form would lose.
    if (result == QDialog::Accepted && opener_ && !opener_->asking_)
        opener_->picked_ = true;
    if (result != QDialog::Accepted && dismissValue_) {
        value_ = *dismissValue_;
        result = QDialog::Accepted;
    }
    if (result != QDialog::Accepted) {
        if (asking_)
            return;
        if (!discardAllowed_ && discardQuestion() && (hasTypedInput() || (unsaved_ && unsaved_()))) {
            utils::detached(askBeforeDiscarding(result), "discard question");
            return;
        }
        value_.reset();
    }
    QPointer<QWidget> back = returnFocus_;
    QPointer<ModalRoute> outer = std::exchange(closingRoute(), this);
    QDialog::done(result);
    closingRoute() = outer;
    closeOpened();
    showCovered();
    if (handedOn_)
        return;
    if (back && back->isVisible() && back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
    else if (!back)
        returnPlace_.restore(window_);
}

QCoro::Task<> ModalRoute::askBeforeDiscarding(int result)
{
    QPointer self(this);
    asking_ = true;
    const DiscardQuestion ask = discardQuestion();
    const bool discard = co_await ask(this);
    if (!self)
        co_return;
    asking_ = false;
    if (!discard)
        co_return;
    discardAllowed_ = true;
    done(result);
}

void ModalRoute::closeOpened()
{
    if (!window_)
        return;
    for (ModalRoute *route : window_->findChildren<ModalRoute *>(Qt::FindDirectChildrenOnly)) {
        if (route != this && route->opener_ == this && route->isVisible()) {
            route->held_ = false;
            route->discardAllowed_ = true;
            route->reject();
        }
    }
}

bool ModalRoute::hasTypedInput() const
{
    return picked_ || std::any_of(typedFrom_.begin(), typedFrom_.end(), [](const auto &typed) {
        const std::optional<QString> now = typed.first ? fieldText(typed.first) : std::nullopt;
        return now && *now != typed.second && !now->trimmed().isEmpty();
    });
}

void ModalRoute::noteTyping(QWidget *field)
{
    const bool known = std::any_of(typedFrom_.begin(), typedFrom_.end(),
                                   [field](const auto &typed) { return typed.first == field; });
    if (const std::optional<QString> text = fieldText(field); text && !known)
        typedFrom_.append({field, *text});
}

void ModalRoute::hideCovered()
{
    if (!coversWindow_ || !window_)
        return;
    // What the window lays out (the root view) and the routes open beneath;
    // not what floats over them (a snack bar, the focus ring).
    QList<QWidget *> beneath;
    for (ModalRoute *route : window_->findChildren<ModalRoute *>(Qt::FindDirectChildrenOnly))
        beneath.append(route);
    if (QLayout *layout = window_->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget *view = layout->itemAt(i)->widget())
                beneath.append(view);
        }
    }
    for (QWidget *view : std::as_const(beneath)) {
        if (view != this && view->isVisible()) {
            view->hide();
            covered_.append(view);
        }
    }
}

void ModalRoute::showCovered()
{
    for (const QPointer<QWidget> &view : std::exchange(covered_, {})) {
        if (view && view->isHidden())
            view->show();
    }
}

void setRoutePrimary(QPushButton *button)
{
    button->setProperty(kPrimaryProperty, true);
    // Not auto-default: a button that had the focus would otherwise take the
    // default away from it when it loses the focus.
    button->setAutoDefault(false);
    button->setDefault(true);
}

void ModalRoute::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!enter || modifiers != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    QWidget *focus = QApplication::focusWidget();
    if (auto *button = qobject_cast<QAbstractButton *>(focus);
        button && isAncestorOf(button) && !qobject_cast<QCheckBox *>(button) && !qobject_cast<QRadioButton *>(button)) {
        if (button->isEnabled())
            button->click();
        return;
    }
    for (QPushButton *button : findChildren<QPushButton *>()) {
        if (button->property(kPrimaryProperty).toBool() && button->isVisibleTo(this)) {
            if (button->isEnabled())
                button->click();
            return;
        }
    }
}

void markAsQuery(QWidget *field) { field->setProperty(kQueryProperty, true); }

void markAsRouteCloser(QWidget *button) { button->setProperty(kCloserProperty, true); }

bool holdsRouteCloser(const QWidget *inside, const QWidget *besides)
{
    const QList<QWidget *> all = inside->findChildren<QWidget *>();
    return std::any_of(all.begin(), all.end(), [inside, besides](const QWidget *w) {
        return w != besides && w->property(kCloserProperty).toBool() && w->isVisibleTo(inside);
    });
}

void setRouteFirstFocus(QWidget *control) { control->setProperty(kFirstFocusProperty, true); }

void setDiscardQuestion(DiscardQuestion ask) { discardQuestion() = std::move(ask); }

void holdRoute(QWidget *inside, bool held)
{
    if (ModalRoute *route = ModalRoute::of(inside))
        route->setHeld(held);
}

void setDismissValue(QWidget *inside, QVariant value)
{
    if (ModalRoute *route = ModalRoute::of(inside))
        route->setDismissValue(std::move(value));
}

void setUnsavedCheck(QWidget *inside, std::function<bool()> unsaved)
{
    if (ModalRoute *route = ModalRoute::of(inside))
        route->setUnsavedCheck(std::move(unsaved));
}

void setRouteTitle(QWidget *inside, const QString &title)
{
    inside->setProperty(kTitleProperty, title);
    if (ModalRoute *route = ModalRoute::of(inside); route && route->isVisible())
        route->setAccessibleName(title);
}

void ModalRoute::takeTitle()
{
    for (const QWidget *w : findChildren<QWidget *>()) {
        const QVariant title = w->property(kTitleProperty);
        if (title.isValid() && !title.toString().isEmpty()) {
            setAccessibleName(title.toString());
            return;
        }
    }
    // Untitled content is named by its heading: the first text it shows.
    for (const QLabel *label : findChildren<QLabel *>()) {
        const QString text = label->text().trimmed();
        if (!text.isEmpty() && label->textFormat() != Qt::RichText && label->isVisibleTo(this)) {
            setAccessibleName(text);
            return;
        }
    }
}

QList<QWidget *> ModalRoute::tabOrder() const
{
    return tab_order::stopsOnScreen(this);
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
        // A content with its own title bar's close button would read two Close.
        closeButton_->setVisible(!contentCloses());
        closeButton_->move(frame_->width() - kCloseInset - kCloseSize, kCloseInset);
        closeButton_->raise();
    }
    updateMask();
}

bool ModalRoute::contentCloses() const { return content_ && holdsRouteCloser(content_); }

void ModalRoute::updateMask()
{
    const QPainterPath path = framePath(QRectF(frame_->rect()), style_.radius, geometry_.bottomSheet);
    frame_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool ModalRoute::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        setGeometry(window_->rect());
    else if (watched == frame_ && event->type() == QEvent::LayoutRequest) {
        refit();
        // Fields that came with a load take the keyboard from where the route first put it.
        if (isVisible() && placedFocus_ && QApplication::focusWidget() == placedFocus_ && !isInput(placedFocus_)
            && (focusFirstField() || (isCloser(placedFocus_) && focusFirstControl())))
            placedFocus_ = QApplication::focusWidget();
        // A rebuild took the focused control away: the keyboard starts again in the route, not nowhere.
        else if (isVisible() && !QApplication::focusWidget() && window_ && window_->isActiveWindow()
                 && (focusFirstField() || focusFirstControl()))
            placedFocus_ = QApplication::focusWidget();
    }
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
    if (!returnFocus_) {
        returnFocus_ = window_->focusWidget();
        returnPlace_.note(window_);
    }
    takeTitle();
    setGeometry(window_->rect());
    // Over everything once, as it opens. Shown again when the route over it
    // closes, it keeps its place: a snack bar that route left stays on top.
    if (!raised_) {
        raise();
        raised_ = true;
    }
    refit();
    hideCovered();
    // The keyboard leaves the window behind at once, for the first field (or
    // the first control); once laid out, again, unless the focus is in a field
    // already or the content has put it where it wants it (a form's first
    // control need not be a field).
    if (!focusFirstField() && !focusFirstControl())
        setFocus(Qt::OtherFocusReason);
    placedFocus_ = QApplication::focusWidget();
    QTimer::singleShot(0, this, [this] {
        QWidget *focus = QApplication::focusWidget();
        if (isVisible() && focus && focus == placedFocus_ && !isInput(focus) && !focusFirstField() && isCloser(focus))
            focusFirstControl();
    });
}

bool ModalRoute::focusFirstField()
{
    const QList<QWidget *> order = tabOrder();
    const auto field = std::find_if(order.begin(), order.end(), [](const QWidget *w) { return isInput(w); });
    if (field == order.end())
        return false;
    (*field)->setFocus(Qt::OtherFocusReason);
    scrollTo(*field);
    return true;
}

bool ModalRoute::isCloser(const QWidget *w) const
{
    return w && (w == closeButton_ || w->property(kCloserProperty).toBool());
}

bool ModalRoute::focusFirstControl()
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->property(kFirstFocusProperty).toBool() && tab_order::takesTab(w, this)) {
            w->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // The window's own buttons over a full-window page come last: the keyboard starts on the page,
    // and on a close button only when there is nothing else to start on.
    const QList<QWidget *> order = tabOrder();
    const auto onPage = [](const QWidget *w) {
        for (const QWidget *up = w; up; up = up->parentWidget()) {
            if (dynamic_cast<const window_frame::WindowButtons *>(up))
                return false;
        }
        return true;
    };
    auto start = std::find_if(order.begin(), order.end(), [&](const QWidget *w) { return onPage(w) && !isCloser(w); });
    if (start == order.end())
        start = std::find_if(order.begin(), order.end(), onPage);
    if (start == order.end())
        return focusNextPrevChild(true);
    (*start)->setFocus(Qt::OtherFocusReason);
    scrollTo(*start);
    return true;
}

void ModalRoute::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    refit();
}

// Keeps Tab and Backtab inside the route (the window behind is not
// reachable) and in the order on screen, whatever order the controls were
// made in (custom fields arrive after the buttons).
bool ModalRoute::focusNextPrevChild(bool next)
{
    placedFocus_ = nullptr;   // the user moves the keyboard now
    const QList<QWidget *> order = tabOrder();
    if (order.isEmpty() || !isVisible())
        return false;
    QWidget *focus = QApplication::focusWidget();
    // The focused control turned itself off (a form going busy): the focus
    // waits on the route, so Enter means the form's default, not whatever
    // control comes next.
    if (focus && !focus->isEnabled() && isAncestorOf(focus)) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    // From a control inside a compound one (a calendar's grid), go on from
    // the compound; from outside any, start at an end.
    if (!tab_order::step(order, focus, next)) {
        QWidget *end = next ? order.first() : order.last();
        end->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    if (QWidget *now = focusWidget())
        scrollTo(now);
    return true;
}

QCoro::Task<std::optional<QVariant>> presentRoute(ModalRoute *route)
{
    QPointer<ModalRoute> dlg(route);
    RouteEnd end;
    QObject::connect(dlg.data(), &QDialog::finished, &end, &RouteEnd::ended);
    // A route destroyed with its window still ends the wait, once its
    // destruction is over.
    QObject::connect(dlg.data(), &QObject::destroyed, &end, &RouteEnd::ended, Qt::QueuedConnection);
    // Shown, not open()ed: open() makes the dialog window-modal, and a route is
    // a child of the window it covers. Once such a child has a native window
    // of its own (after a platform file dialog it gets one), a window-modal
    // child blocks its own window: no click or key reaches the route.
    dlg->setResult(0);
    dlg->show();
    co_await qCoro(&end, &RouteEnd::ended);
    if (!dlg)
        co_return std::nullopt;
    std::optional<QVariant> value = dlg->value();
    dlg->deleteLater();
    co_return value;
}

#include "modal_route.moc"
