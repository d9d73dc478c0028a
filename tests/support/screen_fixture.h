#pragma once
// What the tests of screens share: a client against the fake server, a
// signed-in application state, a window to show the screen in, and finders for
// the requests it sent and the widgets it shows.

#include "fake_server.h"
#include "replies_taken.h"
#include "session_fixtures.h"

#include "state/app_state.h"
#include "ui/modal_route.h"
#include "utils/json.h"

#include <QAbstractItemModel>
#include <QLayout>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QAccessibleInterface;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QVariant;

namespace test {

// The request methods, for the routes a test scripts and reads back.
namespace verbs {
inline const QString GET = QStringLiteral("GET");
inline const QString POST = QStringLiteral("POST");
inline const QString PUT = QStringLiteral("PUT");
inline const QString PATCH = QStringLiteral("PATCH");
inline const QString DELETE = QStringLiteral("DELETE");
} // namespace verbs

// One page of a list: {"success": true, "data": rows, "pagination": {...}}.
Json pageReply(const Json &rows, int page, int pages, qint64 total);

// The page of `rows` a list request asks for with its "page" and "limit"
// (page 1 when absent), with the pagination that fits.
Json pageOf(const QList<Json> &rows, const RecordedRequest &request);

// The query of a request as "key=value" items, in the order sent.
QStringList queryItemsOf(const RecordedRequest &request);

// The display texts of one row of a model, column by column.
QStringList rowTexts(const QAbstractItemModel *model, int row);

// Whether a window has been shown and exposed, or also activated (needed to
// type into it).
enum class Shown { exposed, active };

// Resizes and shows a top-level widget; true once it is exposed (or active).
[[nodiscard]] bool showAt(QWidget *widget, QSize size, Shown wait = Shown::exposed);

// The first of `root`'s children of that name and type that is shown. Replaced
// widgets linger hidden until deleted, so the hidden ones do not count. None
// while there is no root: a check waiting for a widget keeps waiting.
template <typename W = QWidget>
W *shownChild(const QWidget *root, const QString &name = QString())
{
    if (!root)
        return nullptr;
    for (W *w : root->findChildren<W *>(name)) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

// The child of `root` of that name and type; none while there is no root.
template <typename W = QWidget>
W *childOf(const QWidget *root, const QString &name)
{
    return root ? root->findChild<W *>(name) : nullptr;
}

// The rows of a case that a confirm dialog answers: "confirmed" and
// "cancelled", in a bool column "confirm".
void confirmAnswerRows();

// Every shown child of that name and type, in tree order; none while there
// is no root (a row of cards rebuilt shows on the next turn).
template <typename W = QWidget>
QList<W *> shownChildren(const QWidget *root, const QString &name = QString())
{
    QList<W *> out;
    if (!root)
        return out;
    for (W *w : root->findChildren<W *>(name)) {
        if (w->isVisibleTo(root))
            out << w;
    }
    return out;
}

class ScreenFixture
{
protected:
    std::unique_ptr<FakeServer> server;
    // The replies the client has taken in (a stale reply has landed once counted).
    std::unique_ptr<RepliesTaken> taken;
    ThemeServices services;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> window;

    // Once, before the cases: the texts in English (owned by `owner`) and the light theme.
    static void useEnglishLight(QObject *owner);
    // Before each case: a fresh client and application state, not signed in.
    void startClient();
    // After each case: the window, the state and the server go, in that order.
    void endClient();

    // Signs a fresh application state in as user 7 with that role and those
    // rights; `extra` joins the bootstrap data (users, statuses, ...). The
    // requests of the sign-in are forgotten (forgetRequests): a test reads what
    // its screen sent.
    [[nodiscard]] bool signIn(const QString &role, const QStringList &permissions = {},
                              const Json &extra = Json::object());

    // A new window of that size with a vertical layout, shown.
    [[nodiscard]] bool showWindow(QSize size, Shown wait = Shown::exposed);
    // Adds `widget` to the window's layout and shows it at once, unless it
    // hid itself.
    template <typename W>
    W *place(W *widget)
    {
        window->layout()->addWidget(widget);
        if (!(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            widget->show();
        return widget;
    }
    // Empty room below what is placed, so it keeps its own height.
    void addStretch();

    // The requests recorded by the server and the replies taken count from none again.
    void forgetRequests();
    // The requests to that route the client has made so far, taken in or on
    // their way, once what the last handlers queued for the next turn has run.
    // Read right after an action, it tells what the action did not ask for.
    int asked(const QString &method, const QString &path) const;
    // No request of the client is on its way, once the queued turns have run.
    bool idle() const;

    // The requests to that route, oldest first, and the last of them.
    QList<RecordedRequest> requests(const QString &method, const QString &path) const;
    std::optional<RecordedRequest> lastRequest(const QString &method, const QString &path) const;
    // The body of the last request to that route; an empty object when none came.
    Json lastBody(const QString &method, const QString &path) const;

    // The modal route open over the window (the first one), and a child of it.
    ModalRoute *route() const;
    template <typename W = QWidget>
    W *inRoute(const QString &name) const
    {
        ModalRoute *open = route();
        return open ? open->findChild<W *>(name) : nullptr;
    }
    // A shown widget of the window by name and type.
    template <typename W = QWidget>
    W *shown(const QString &name = QString()) const
    {
        return shownChild<W>(window.get(), name);
    }
    template <typename W = QWidget>
    QList<W *> shownAll(const QString &name = QString()) const
    {
        return shownChildren<W>(window.get(), name);
    }
    // The text of the shown label of that name; "(not shown)" when none is.
    QString shownLabelText(const QString &name) const;
    // Clicks the shown button of that name once it shows; false when none does.
    [[nodiscard]] bool press(const QString &name) const;
    // The message of the snack bar over the window; empty when none is shown.
    QString snack() const;
    // The newest confirm or alert dialog shown over the window: its title,
    // message, badge icon (which tells its type) and the texts of its confirm
    // and cancel buttons (empty for none); none when none is shown.
    struct DialogShown {
        QString title;
        QString message;
        QString icon;
        QString confirmText;
        QString cancelText;
    };
    std::optional<DialogShown> dialog() const;
    // Presses that dialog's confirm (or OK) button, or its cancel button.
    void answerDialog(bool confirm) const;
    // Presses that dialog's button and waits until the dialog is deleted: by
    // then the code that awaited the answer has acted on it (up to its next
    // wait). False when no dialog is shown or it does not go.
    [[nodiscard]] bool answerDialogAndWait(bool confirm) const;
    // Every route left open over the window rejected and every dialog
    // declined, each gone before the next (none when no window is shown); a
    // route that will not close does not hold the case up.
    void closeWhatIsOpen() const;
    // The message of that dialog; empty when none is shown.
    QString dialogMessage() const;
    // Waits for a dialog, presses its confirm (or OK) button and waits for it to go.
    void confirmDialog() const;
    // Picks an item of a drop-down as a person does: it becomes current and
    // `activated` fires. By its index, or by its data (which must be there).
    static void choose(QComboBox *box, int index);
    static void chooseData(QComboBox *box, const QVariant &value);
    // ... or by its text (which must be there).
    static void chooseText(QComboBox *box, const QString &text);
    // Types `text` into an input as a person does, over what it held.
    static void typeInto(QLineEdit *edit, const QString &text);
    // Clicks a button with the mouse; it must be there.
    static void clickOn(QAbstractButton *button);
    // The labels' texts, in order.
    static QStringList textsOf(const QList<QLabel *> &labels);
    // The node of an accessible tree under `root` (a table's row action, "Edit
    // Anna") by its name; none when no node has it.
    static QAccessibleInterface *accessibleNamed(QWidget *root, const QString &name);
    // Presses that node once it shows and has a press action; false otherwise.
    [[nodiscard]] static bool pressAccessible(QWidget *root, const QString &name);
    // The fault a form shows at `input` the one way every form does: the
    // input outlined and focused, the message in a line just under it. Else
    // what is missing ("not focused", ...).
    static QString faultShown(const QWidget *input);
};

} // namespace test
