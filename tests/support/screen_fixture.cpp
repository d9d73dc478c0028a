/*
 * Sets up a client, an application state and a window for a test, then acts on the widgets and
 * reads back what was sent and shown. startClient() comes first, signIn() and showWindow() build
 * on it, and endClient() takes it all down. Requests are seen from two sides, the server's records
 * and the client's reply counts, and forgetRequests() clears both together. The dialog helpers
 * find their frames by object name and treat the last shown one as the newest.
 */
#include "screen_fixture.h"

#include "await.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/network_image.h"
#include "ui/snack_bar.h"
#include "widgets/form/field_problems.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace test {

void confirmAnswerRows()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

Json pageReply(const Json &rows, int page, int pages, qint64 total)
{
    Json reply = envelope(rows);
    Json pagination = Json::object();
    pagination["page"] = page;
    pagination["pages"] = pages;
    pagination["total"] = total;
    reply["pagination"] = pagination;
    return reply;
}

Json pageOf(const QList<Json> &rows, const RecordedRequest &request)
{
    const int page = qMax(1, request.queryValue(QStringLiteral("page")).toInt());
    // An absent or non-numeric value converts to 0 and is raised to 1, so a request without
    // "limit" gets pages of one row.
    const int limit = qMax(1, request.queryValue(QStringLiteral("limit")).toInt());
    Json data = Json::array();
    // With 45 rows, page 3 and limit 20, this runs from 40 to 44 and gives five rows; a page past
    // the end gives an empty array. Widening before the multiplication keeps a large page number
    // from overflowing int.
    for (qsizetype i = qsizetype(page - 1) * limit; i < rows.size() && i < qsizetype(page) * limit; ++i)
        data.push_back(rows.at(i));
    // The page count rounds up: (45 + 19) / 20 is 3. An empty list still reports one page.
    return pageReply(data, page, int(qMax<qsizetype>(1, (rows.size() + limit - 1) / limit)), rows.size());
}

QStringList queryItemsOf(const RecordedRequest &request)
{
    QStringList items;
    // Decoded, so "a%20b" reads as "a b"; a key sent twice gives two items.
    for (const auto &[key, value] : request.query.queryItems(QUrl::FullyDecoded))
        items.append(key + u'=' + value);
    return items;
}

QStringList rowTexts(const QAbstractItemModel *model, int row)
{
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
        cells.append(model->data(model->index(row, c)).toString());
    return cells;
}

bool showAt(QWidget *widget, QSize size, Shown wait)
{
    widget->resize(size);
    widget->show();
    if (wait == Shown::exposed)
        return QTest::qWaitForWindowExposed(widget);
    widget->activateWindow();
    return QTest::qWaitForWindowActive(widget);
}

void ScreenFixture::useEnglishLight(QObject *owner)
{
    new L10n(owner);
    L10n::instance()->setLanguage(QStringLiteral("en"));
    theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
}

void ScreenFixture::startClient()
{
    server = freshClient();
    // The counter is in place before the state is built, so a request the state makes while being
    // constructed is counted too.
    taken = std::make_unique<RepliesTaken>();
    state = std::make_unique<AppState>(&services);
}

void ScreenFixture::endClient()
{
    // No picture download outlives its test: one still under way at exit leaves
    // Qt's network thread holding its side of the request.
    ImageCache::instance().abortAll();
    // Taken down in the reverse of the order of setting up, so the window's widgets are gone
    // before the state, and the state before the counter and the server.
    window.reset();
    state.reset();
    taken.reset();
    server.reset();
}

bool ScreenFixture::signIn(const QString &role, const QStringList &permissions, const Json &extra)
{
    // Assigning alone would build the new state before destroying the old one, and for a moment
    // two would exist.
    state.reset();
    state = std::make_unique<AppState>(&services);
    const bool signedIn = test::signIn(*server, *state, role, permissions, extra);
    // What the sign-in set going comes in first: a request still on its way
    // when the counts start again would land uncounted in the test.
    const bool settled = taken->waitForIdle();
    // The counts are cleared even when the sign-in failed or the wait ran out; the false result
    // tells the caller.
    forgetRequests();
    return signedIn && settled;
}

bool ScreenFixture::showWindow(QSize size, Shown wait)
{
    window = std::make_unique<QWidget>();
    // Given its parent, the layout installs itself on the window, which then owns it. place() and
    // addStretch() rely on it.
    new QVBoxLayout(window.get());
    return showAt(window.get(), size, wait);
}

void ScreenFixture::addStretch()
{
    // The cast holds because showWindow() installs a QVBoxLayout; the window must exist by now.
    static_cast<QBoxLayout *>(window->layout())->addStretch(1);
}

int ScreenFixture::asked(const QString &method, const QString &path) const
{
    drainEvents();
    return taken->sent(method, path);
}

void ScreenFixture::forgetRequests()
{
    server->clearRequests();
    taken->forget();
}

bool ScreenFixture::idle() const
{
    drainEvents();
    return taken->pending() == 0;
}

QList<RecordedRequest> ScreenFixture::requests(const QString &method, const QString &path) const
{
    return server->requestsTo(method, path);
}

std::optional<RecordedRequest> ScreenFixture::lastRequest(const QString &method, const QString &path) const
{
    const QList<RecordedRequest> sent = requests(method, path);
    return sent.isEmpty() ? std::nullopt : std::optional(sent.last());
}

Json ScreenFixture::lastBody(const QString &method, const QString &path) const
{
    const std::optional<RecordedRequest> sent = lastRequest(method, path);
    // A request that carries no parsed JSON gives the same empty object as no request;
    // lastRequest() tells the two apart.
    return sent ? sent->json.value_or(Json::object()) : Json::object();
}

ModalRoute *ScreenFixture::route() const
{
    return window ? window->findChild<ModalRoute *>() : nullptr;
}

// The checks run in order and the first that fails is returned as text in place of the message, so
// a test comparing with the expected message shows the reason when it fails.
QString ScreenFixture::faultShown(const QWidget *input)
{
    if (!input)
        return QStringLiteral("no such input");
    if (!form::hasProblem(input))
        return QStringLiteral("no fault marked");
    if (!input->styleSheet().contains(theme::css(palette::red)))
        return QStringLiteral("not outlined");
    // Qt reports a focus widget only while a window of the application is active, so the screen
    // must have been shown with Shown::active.
    if (QApplication::focusWidget() != input)
        return QStringLiteral("not focused");
    const QLabel *line = form::problemLine(input);
    if (!line || !line->isVisible())
        return QStringLiteral("no message line");
    const QWidget *window = input->window();
    const QPoint below = input->mapTo(window, QPoint(0, input->height()));
    const QPoint at = line->mapTo(window, QPoint(0, 0));
    // Both points are in window coordinates, so the two widgets may have different parents. For an
    // input at y 100 that is 36 high, the line's top may lie from 136 to 176.
    if (at.y() < below.y() || at.y() > below.y() + 40)
        return QStringLiteral("message not under the input");
    if (line->textFormat() != Qt::PlainText)
        return QStringLiteral("message not plain text");
    return line->text();
}

std::optional<ScreenFixture::DialogShown> ScreenFixture::dialog() const
{
    const QList<QWidget *> frames = shownChildren<QWidget>(window.get(), QStringLiteral("appDialog"));
    if (frames.isEmpty())
        return std::nullopt;
    const QWidget *frame = frames.last();
    const auto textOf = [frame](const char *name) {
        const auto *label = frame->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    };
    const auto buttonText = [frame](const char *name) {
        const auto *button = frame->findChild<QPushButton *>(QString::fromLatin1(name));
        // isHidden() looks at the button's own state, not at whether its parents are on screen.
        return button && !button->isHidden() ? button->text() : QString();
    };
    const QWidget *badge = frame->findChild<QWidget *>(QStringLiteral("appDialogBadge"));
    // All five fields are strings, so a swapped pair would still compile: the order must follow
    // DialogShown.
    return DialogShown{textOf("appDialogTitle"), textOf("appDialogMessage"),
                       badge ? badge->property("icon").toString() : QString(), buttonText("appDialogConfirm"),
                       buttonText("appDialogCancel")};
}

void ScreenFixture::answerDialog(bool confirm) const
{
    const QList<QWidget *> frames = shownChildren<QWidget>(window.get(), QStringLiteral("appDialog"));
    if (frames.isEmpty())
        return;
    const QString name = confirm ? QStringLiteral("appDialogConfirm") : QStringLiteral("appDialogCancel");
    // click() does nothing on a disabled button, and nothing is reported back;
    // answerDialogAndWait() shows whether the dialog went.
    if (auto *button = frames.last()->findChild<QPushButton *>(name))
        button->click();
}

bool ScreenFixture::answerDialogAndWait(bool confirm) const
{
    const QList<QWidget *> frames = shownChildren<QWidget>(window.get(), QStringLiteral("appDialog"));
    if (frames.isEmpty())
        return false;
    // The route is deleted only after its awaiter has resumed.
    const QPointer<ModalRoute> open = ModalRoute::of(frames.last());
    if (!open)
        return false;
    // The route is held before the press, since the answer may open another dialog that would then
    // be the last one.
    answerDialog(confirm);
    return QTest::qWaitFor([&] { return !open; });
}

void ScreenFixture::closeWhatIsOpen() const
{
    // The limit of eight rounds ends the loop when a route stays open after reject(). Draining
    // lets queued work run before the route is looked up again.
    for (int i = 0; i < 8 && window && route(); ++i) {
        route()->reject();
        drainEvents();
    }
    // A failed QVERIFY leaves the function, so a dialog that does not go ends this loop instead of
    // repeating it.
    while (window && dialog())
        QVERIFY(answerDialogAndWait(false));
}

void ScreenFixture::choose(QComboBox *box, int index)
{
    QVERIFY(box);
    box->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so it is emitted by hand, also when the index was already current.
    Q_EMIT box->activated(index);
}

void ScreenFixture::chooseData(QComboBox *box, const QVariant &value)
{
    QVERIFY(box);
    const int index = box->findData(value);
    // findData() gives -1 when nothing matches, and passing that on would clear the selection.
    QVERIFY2(index >= 0, qPrintable(value.toString()));
    choose(box, index);
}

void ScreenFixture::chooseText(QComboBox *box, const QString &text)
{
    QVERIFY(box);
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    choose(box, index);
}

void ScreenFixture::typeInto(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    edit->clear();
    // Typed keys emit textEdited() for each change, which setText() would not.
    QTest::keyClicks(edit, text);
}

void ScreenFixture::clickOn(QAbstractButton *button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList ScreenFixture::textsOf(const QList<QLabel *> &labels)
{
    QStringList texts;
    for (const QLabel *label : labels)
        texts.append(label->text());
    return texts;
}

QString ScreenFixture::dialogMessage() const
{
    const std::optional<DialogShown> shown = dialog();
    return shown ? shown->message : QString();
}

void ScreenFixture::confirmDialog() const
{
    QTRY_VERIFY(!shownChildren<QWidget>(window.get(), QStringLiteral("appDialog")).isEmpty());
    const QPointer<QWidget> frame = shownChildren<QWidget>(window.get(), QStringLiteral("appDialog")).last();
    answerDialog(true);
    // The frame may be hidden first or deleted outright; the QPointer covers both. This does not
    // wait for the code awaiting the answer, as answerDialogAndWait() does.
    QTRY_VERIFY(!frame || !frame->isVisible());
}

QString ScreenFixture::shownLabelText(const QString &name) const
{
    const auto *label = shown<QLabel>(name);
    return label ? label->text() : QStringLiteral("(not shown)");
}

bool ScreenFixture::press(const QString &name) const
{
    QAbstractButton *button = nullptr;
    // The condition stores the button it finds, so the click goes to the one seen by the last
    // check.
    if (!QTest::qWaitFor([&] { return (button = shown<QAbstractButton>(name)) != nullptr; }))
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

namespace {

// Searches depth first and returns the first match, testing a child before its descendants. The
// starting node's own name is not compared, and the depth limit bounds the recursion.
QAccessibleInterface *findNamed(QAccessibleInterface *node, const QString &name, int depth)
{
    if (!node || depth > 64)
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child)
            continue;
        if (child->text(QAccessible::Name) == name)
            return child;
        if (QAccessibleInterface *found = findNamed(child, name, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

QAccessibleInterface *ScreenFixture::accessibleNamed(QWidget *root, const QString &name)
{
    return root ? findNamed(QAccessible::queryAccessibleInterface(root), name, 0) : nullptr;
}

bool ScreenFixture::pressAccessible(QWidget *root, const QString &name)
{
    QAccessibleInterface *node = nullptr;
    const bool found = QTest::qWaitFor([&] {
        // Looked up anew at each check, as the tree may change while waiting; the node kept is the
        // one that last passed.
        node = accessibleNamed(root, name);
        return node && node->actionInterface()
               && node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
    });
    if (!found)
        return false;
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

QString ScreenFixture::snack() const
{
    // Looks once, without waiting, so a message that appears later needs a check that retries.
    SnackBar *bar = SnackBar::current(window.get());
    return bar ? bar->message() : QString();
}

} // namespace test
