#pragma once
// A modal route over the main window: a barrier over the whole window and a
// rounded frame holding the content, sized from the window at every resize.
// It is a QDialog living inside the window (no window of its own), opened with
// open() and awaited through presentRoute().

#include "ui/tab_order.h"

#include <QCoroTask>
#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

class QFrame;
class QLayout;
class QPushButton;

// Where a route's frame sits in the window.
struct RouteGeometry {
    double maxWidth = 640;
    int minWidth = 320;
    int horizontalMargin = 40;       // to the window's left and right edges
    int verticalMargin = 40;         // to its top and bottom edges
    double heightFraction = 0.9;     // the most of the window height the frame takes
    bool fullHeight = false;         // take the whole height limit, not the content's height
    bool bottomSheet = false;        // on the bottom edge, only the top corners rounded
};

// Names the dialog around `inside` after its title: the route takes it as its
// accessible name when shown (now, when it is already showing).
void setRouteTitle(QWidget *inside, const QString &title);

// Makes `button` the primary one of the dialog it is in: Enter in a field of
// the dialog presses it while it is on (a multi-line field keeps Enter for its
// line breaks; a focused button is pressed itself). A focused control that
// turns itself off leaves the focus on the route, so Enter still means this one.
void setRoutePrimary(QPushButton *button);

// While held, the route around `inside` closes only with a value: its barrier,
// Escape and close buttons do nothing (the content runs work that must end first).
void holdRoute(QWidget *inside, bool held);

// The route around `inside` closes with `value` also when Escape, its barrier
// or a close button closes it: a view that reports what changed while it was
// open says so however it is left.
void setDismissValue(QWidget *inside, QVariant value);

// A field whose text is a query (a search box), not input a close would lose.
void markAsQuery(QWidget *field);

// Marks `button` as a close button of a route's content (its own title bar's):
// the route then shows no close button of its own beside it.
void markAsRouteCloser(QWidget *button);
// `inside` holds a button so marked, other than `besides`, that shows with it.
bool holdsRouteCloser(const QWidget *inside, const QWidget *besides = nullptr);

// The control the keyboard starts on in a route without fields (a question's
// safe answer), in place of the first one on screen.
void setRouteFirstFocus(QWidget *control);

// Asked over a route before it closes without a value (Escape, Cancel, its
// close button or barrier) while input would go with it (text typed, a
// choice changed in a combo box, a value picked in a route opened from it):
// true lets it close. The start-up sets it; without one nothing is asked.
using DiscardQuestion = std::function<QCoro::Task<bool>(QWidget *over)>;
void setDiscardQuestion(DiscardQuestion ask);
// The route around `inside` asks that question also while `unsaved` is true:
// for changes no typing made (a text an assistant wrote into the fields).
void setUnsavedCheck(QWidget *inside, std::function<bool()> unsaved);

// Builds a route's content under the given parent (so it can find its route).
using RouteContentBuilder = std::function<QWidget *(QWidget *parent)>;

struct RouteStyle {
    QColor barrier;
    bool barrierDismissible = true;
    int radius = 14;
};

class ModalRoute final : public QDialog
{
    Q_OBJECT
public:
    ModalRoute(QWidget *context, RouteGeometry geometry, RouteStyle style);
    ~ModalRoute() override;

    // The frame's width for a window width (also when the window is too narrow
    // for the lower bound: the frame then keeps the margins and gets narrower).
    static int frameWidth(const RouteGeometry &geometry, int windowWidth);
    // The frame's rectangle in a window of `window` size for a content height.
    static QRect frameRect(const RouteGeometry &geometry, QSize window, int contentHeight);

    // The content fills the frame; the route takes ownership.
    void setContent(QWidget *content);
    QWidget *content() const { return content_; }
    QFrame *frame() const { return frame_; }
    // Adds the small round close button over the frame's top right corner,
    // shown while the content has no close button of its own.
    void addCloseButton();
    // How far that button reaches in from the frame's right (and top) edge:
    // what a content's top row keeps free beside it.
    static constexpr int kCloseCorner = 6 + 26;
    // Keeps a content's top row clear of that button: `row` ends `padding` px
    // in from the frame's right edge (the content's own margin) and takes the
    // rest of the corner, with a small gap, as its right margin.
    static void clearCloseCorner(QLayout *row, int padding);

    // Closes with a value; reject() closes without one.
    void finish(QVariant value);
    // The value the route closed with: none when rejected.
    std::optional<QVariant> value() const;

    // The route that holds `inside`, or none.
    static ModalRoute *of(const QWidget *inside);

    void done(int result) override;
    void setHeld(bool held) { held_ = held; }
    void setDismissValue(QVariant value) { dismissValue_ = std::move(value); }
    void setUnsavedCheck(std::function<bool()> unsaved) { unsaved_ = std::move(unsaved); }
    // A route over the whole window (a pushed page) hides what it covers
    // while it is up: the window's views and the routes beneath leave the
    // reader's tree and the keyboard's reach, and come back when it closes.
    void setCoversWindow(bool covers) { coversWindow_ = covers; }

    // The controls Tab walks, in the order they stand on screen: rows from the
    // top, then left to right.
    QList<QWidget *> tabOrder() const;

    // Text was typed into one of its fields since it opened (and is still
    // there), a choice changed, or a value picked; a search box's query does not count.
    bool hasTypedInput() const;
    // Remembers what `field` held before the first key typed into it.
    void noteTyping(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refit();
    // The content has a close button of its own, shown with it.
    bool contentCloses() const;
    void takeTitle();
    // Focuses the first field in screen order; false when there is none.
    bool focusFirstField();
    // The first control in screen order, past the close buttons while there is another.
    bool focusFirstControl();
    bool isCloser(const QWidget *w) const;
    int contentHeight(int width) const;
    void updateMask();
    void hideCovered();
    void showCovered();
    // Closes the routes opened from inside this one (a picker of its form).
    void closeOpened();
    QCoro::Task<> askBeforeDiscarding(int result);

    RouteGeometry geometry_;
    RouteStyle style_;
    QPointer<QWidget> window_;
    QFrame *frame_;
    QWidget *content_ = nullptr;
    QWidget *closeButton_ = nullptr;
    QPointer<QWidget> returnFocus_;
    // Where returnFocus_ stood: a view that rebuilt it meanwhile (a refresh
    // of a list) has a new control there.
    tab_order::KeptFocus returnPlace_;
    QPointer<QWidget> placedFocus_;   // where the route put the focus when shown
    QPointer<ModalRoute> opener_;     // the route this one was opened from
    // A route opened while this one closed (the time after the date) took
    // over giving the focus back.
    bool handedOn_ = false;
    bool asking_ = false;             // the discard question is up
    bool discardAllowed_ = false;
    bool picked_ = false;             // a route opened from this one closed with a value
    QList<std::pair<QPointer<QWidget>, QString>> typedFrom_;   // a field, what it held before typing
    std::optional<QVariant> value_;
    std::optional<QVariant> dismissValue_;
    std::function<bool()> unsaved_;
    bool pressedOnBarrier_ = false;
    bool held_ = false;
    bool coversWindow_ = false;
    bool raised_ = false;             // raised over the window's children as it first showed
    QList<QPointer<QWidget>> covered_;   // what this route hid while it is up
};

// Opens the route and completes when it closes: with its value, or none when it
// was dismissed or destroyed. The route is deleted afterwards.
QCoro::Task<std::optional<QVariant>> presentRoute(ModalRoute *route);

// A route's value as the caller's type: none when there is no value of that type.
template <typename R>
std::optional<R> routeValueAs(const std::optional<QVariant> &value)
{
    if constexpr (std::is_same_v<R, QVariant>) {
        return value;
    } else {
        if (!value || !value->isValid() || !value->canConvert<R>())
            return std::nullopt;
        return value->value<R>();
    }
}
