// The internal task board: the query of each view, the counters, the priority
// and assignee filters, the status chips, paging, the overdue view over every
// page, a filter chosen during a load, the table and
// tiles, the moves each control sends, delete, the view sheet and the form.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "task_fixtures.h"
#include "test_main.h"

#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/tasks/task_list.h"
#include "screens/tasks/tasks_screen.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "ui/snack_bar.h"
#include "widgets/responsive_table.h"
#include "widgets/responsive_table_data.h"
#include "widgets/stat_cards.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;
using namespace test::tasks;

namespace {

// Spelled out here for this suite; the same constant scripts the reply and counts the requests, so
// the two cannot drift apart.
const QString DEL = u"DELETE"_s;

// Sorted, so a comparison does not depend on the order in which the client added its parameters.
// Expected lists must be in sorted order too, as in assigned_to=7, limit=50, page=1,
// status=pending. A key sent twice stays twice and fails the comparison.
QStringList queryItems(const test::RecordedRequest &r)
{
    QStringList items;
    for (const auto &[key, value] : r.query.queryItems(QUrl::FullyDecoded))
        items.append(key + u'=' + value);
    items.sort();
    return items;
}

using test::dumped;

// The whole body of a move. Tests compare it in dumped form with what was sent, so an extra field
// in the request fails as surely as a wrong status.
Json statusBody(const QString &status)
{
    Json body = Json::object();
    body["status"] = status;
    return body;
}

} // namespace

// QTest keeps data columns as QVariant, and this lets TaskView travel through addColumn and
// QFETCH. It has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(TaskView)

class TestTasksScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::shared_ptr<TaskStore> store;
    // Built against the window and dropped with it. After a window.reset() it must not be read
    // until open() has placed the next board; cleanup() sets it back to null for the same reason.
    TasksScreen *screen = nullptr;

    // The default rights cover viewing, creating, editing and deleting, so a test that passes
    // nothing sees the full set of controls. Tests about missing rights pass their own list. The
    // signed-in user is the one the "my" view asks for as assigned_to=7.
    [[nodiscard]] bool signIn(const QStringList &permissions = {u"tasks.view"_s, u"tasks.create"_s, u"tasks.edit"_s,
                                                                u"tasks.delete"_s})
    {
        // The qualified name is needed: this method hides the fixture's signIn. The company users
        // passed along supply the names offered by the assignee filter.
        return ScreenFixture::signIn(u"manager"_s, permissions, companyUsers());
    }

    // The board of a view, `width` px wide, after its first load and counters.
    [[nodiscard]] bool open(TaskView view, int width = 1200)
    {
        // Requests made before this point, by signing in or by an earlier board, must not count:
        // tests compare absolute numbers, such as one list request right after open().
        forgetRequests();
        if (!showWindow(QSize(width, 1000)))
            return false;
        // Without margins the board gets the full window width, so the width a test passes decides
        // the layout: 1200 gives the table, 700 the tiles.
        window->layout()->setContentsMargins(0, 0, 0, 0);
        // The clock is handed in, so what counts as overdue is measured from kNow() and not from
        // the day the test runs.
        screen = place(new TasksScreen(view, window.get(), [] { return kNow(); }));
        return settled();
    }

    // The board once its loads are over: the list and the counters in, none of
    // their requests on its way, and what the rows queued for the next turn
    // (their showing, the scroll put back, the loader row's check) has run.
    // Hundreds of rows are built on a loaded machine, so the bound is wide.
    [[nodiscard]] bool settled()
    {
        // quiet() comes first because it drains the event queue on each poll; the loading flag and
        // the counters are then read after the queued handlers have run. Failed counters count as
        // zero, so this also becomes true when the server refuses everything.
        return QTest::qWaitFor([this] { return quiet() && !screen->isLoading() && !screen->stats().isEmpty(); },
                               20000);
    }

    // No request of the board is on its way once what the handlers queued has
    // run: read right after an action, the loads it did not start never will.
    bool quiet() const
    {
        // Draining has to come before the comparison: a reload still waiting in the event queue
        // has sent nothing yet, and the two numbers would agree just before it starts.
        test::drainEvents();
        return taken->sent(GET, kTasks) == taken->count(GET, kTasks);
    }

    // The list and the counters ask the same path and are told apart by their limit: counters ask
    // for one row, the list for 50, or 100 in the overdue view. The order of the requests is kept,
    // so last() is the latest load.
    QList<test::RecordedRequest> listRequests() const
    {
        QList<test::RecordedRequest> found;
        for (const auto &r : server->requestsTo(GET, kTasks)) {
            if (r.queryValue(u"limit"_s) != u"1")
                found.append(r);
        }
        return found;
    }

    // Counters come in runs of four: the total, then pending, in_progress and completed. The total
    // of the latest run is therefore the fourth entry from the end.
    QList<QStringList> counterQueries() const
    {
        QList<QStringList> found;
        for (const auto &r : server->requestsTo(GET, kTasks)) {
            if (r.queryValue(u"limit"_s) == u"1")
                found.append(queryItems(r));
        }
        return found;
    }

    // The figures of the stat cards as strings, read from their accessible names, with the total
    // first and then pending, in progress and completed. Four tasks of which two are pending, one
    // is in progress and one is cancelled read 4, 2, 1, 0.
    QStringList counters() const
    {
        QStringList values;
        for (StatCardsRow *row : screen->findChildren<StatCardsRow *>(u"tasksStats"_s)) {
            if (!row->isVisibleTo(window.get()))
                continue;   // a replaced row, not deleted yet
            for (QWidget *w : row->findChildren<QWidget *>(u"statValue"_s))
                values.append(w->accessibleName());
        }
        return values;
    }

    // Null when no such child exists, which tests use to check that a control is absent. Hidden
    // children are found as well, so a check of what the user sees goes through shownAll()
    // instead.
    template <typename W = QWidget>
    W *find(const QString &name) const { return screen->findChild<W *>(name); }

    // The row or tile of a task, by its title.
    QWidget *rowOf(const QString &title) const
    {
        // Searches shown widgets by accessible name and takes the first match, so the tasks of one
        // test need different titles. Null means no shown row or tile widget has that title; the
        // painted table is searched by tableRow() instead.
        for (const QString &kind : {u"taskRow"_s, u"taskTile"_s}) {
            for (QWidget *w : shownAll(kind)) {
                if (w->accessibleName() == title)
                    return w;
            }
        }
        return nullptr;
    }

    // The wide layout: painted rows of a table, a task's row found by its title.
    static constexpr int kTitleColumn = 1;
    // Needs an open board with its task list in place: the result of find() is used unchecked.
    QTableView *tableView() const { return find<TaskList>(u"taskList"_s)->table()->middlePart(); }
    // Searches the model, not the picture, so a row scrolled out of view is found too. Gives -1
    // when the title is absent, which callers check before clicking or reading cells.
    int tableRow(const QString &title) const
    {
        const QAbstractItemModel *model = tableView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->data(model->index(row, kTitleColumn)).toString() == title)
                return row;
        }
        return -1;
    }
    // Columns count from the tick at 0: title 1, priority 2, status 3, due date 4, creation date
    // 5, assignee 6, creator 7, actions 8. tableColumns() pins this order through the headings.
    QString cell(int row, int column) const
    {
        return tableView()->model()->data(tableView()->model()->index(row, column)).toString();
    }
    // Holds in either layout. The isTable() test comes before tableRow(), so the model is searched
    // only while the table is the layout in use.
    bool listed(const QString &title) const
    {
        return rowOf(title) || (find<TaskList>(u"taskList"_s)->isTable() && tableRow(title) >= 0);
    }
    // The controls a table row offers, in order (the tick first), as screen readers name them.
    QStringList tableActions(const QString &title) const
    {
        // The controls are painted, not widgets, so they are read from the accessibility tree. A
        // button counts when its name ends with a space and the title; both are cut off, 13
        // characters for "Order veneer". No title in a test may be the tail of another, or the
        // buttons of both rows would match.
        QStringList names;
        // A std::function held by name, because the lambda has to call itself to go down the tree.
        const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface *child = node->child(i);
                const QString name = child->text(QAccessible::Name);
                if (child->role() == QAccessible::Button && name.endsWith(u' ' + title))
                    names.append(name.chopped(title.size() + 1));
                // A node is looked at before its children, so names keep the order of the tree.
                // tableButtons() counts on that order, both to leave out the tick and to give each
                // button its position.
                walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(find<TaskList>(u"taskList"_s)->table()));
        return names;
    }
    // Maps a control's name to the text it is read out with. Only three names are tested; whatever
    // else is passed gets the text of the complete action.
    static QString actionText(const QString &control)
    {
        if (control == u"taskActionView")
            return i18n::tr(u"a2.viewTask"_s);
        if (control == u"taskActionEdit")
            return i18n::tr(u"common.edit"_s);
        if (control == u"taskActionDelete")
            return i18n::tr(u"common.delete"_s);
        // The action reads apart from the tick of an open task ("Completed"): a reader meets both per row.
        return i18n::tr(u"tasks.markCompleted"_s);
    }
    // The names of the action buttons a table row shows (the tick left out).
    QStringList tableButtons(const QString &title) const
    {
        QStringList names;
        // The first entry is the tick, present even when the user may not use it, so dropping one
        // name leaves exactly the action buttons.
        const QStringList shown = tableActions(title).mid(1);
        // Turns the read-out texts back into control names while keeping the order on screen.
        // clickTableControl() uses the index in this list as the button's place in the cell.
        for (const QString &text : shown) {
            for (const QString &control : {u"taskActionView"_s, u"taskActionComplete"_s, u"taskActionEdit"_s,
                                           u"taskActionDelete"_s}) {
                if (actionText(control) == text)
                    names.append(control);
            }
        }
        return names;
    }
    // Clicks the middle of the cell, or x pixels from its left edge when x is not negative.
    // visualRect() gives viewport coordinates, hence the click on the viewport; the row has to be
    // scrolled into view for the point to land on it.
    void clickCell(int row, int column, int x = -1)
    {
        QTableView *view = tableView();
        const QRect rect = view->visualRect(view->model()->index(row, column));
        const QPoint at = x < 0 ? rect.center() : QPoint(rect.left() + x, rect.center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // Clicks the tick ("check") or an action button of a table row.
    void clickTableControl(const QString &title, const QString &control)
    {
        const int row = tableRow(title);
        // A failed check in a helper marks the test as failed but returns from the helper alone;
        // the calling test goes on with its next line.
        QVERIFY2(row >= 0, qPrintable(title));
        if (control == u"check") {
            // The centre of the tick: the padding at the table's edge plus half the side of a
            // control.
            clickCell(row, 0, rtable::kEdgePad + rtable::kActionSide / 2);
            return;
        }
        const int n = int(tableButtons(title).indexOf(control));
        QVERIFY2(n >= 0, qPrintable(control));
        // Buttons start after the cell's padding and follow each other at kActionWidth; half a
        // side more hits the centre. For the third button n is 2, so the offset is kPad + 2 *
        // kActionWidth + kActionSide / 2. It uses the table's own constants, so a change of
        // spacing there is followed here.
        clickCell(row, tableView()->model()->columnCount() - 1, rtable::kPad + n * rtable::kActionWidth + rtable::kActionSide / 2);
    }

    // A missing row gives a marker text, not an empty string. Otherwise a test that expects an
    // empty subtitle would pass when the tile was not there at all.
    QString text(QWidget *row, const QString &name) const
    {
        if (!row)
            return u"(no row)"_s;
        auto *label = row->findChild<ElidedLabel *>(name);
        return label ? label->text() : QString();
    }

    void choose(const QString &name, const QString &itemText) { chooseText(find<QComboBox>(name), itemText); }

    // Visibility decides, not existence, so a route that has been hidden but not yet deleted no
    // longer counts. Tests wait for null here to know that a dialog or sheet has closed.
    ModalRoute *route() const
    {
        for (ModalRoute *r : window->findChildren<ModalRoute *>()) {
            if (r->isVisible())
                return r;
        }
        return nullptr;
    }

    // Triggers an entry of a tile's menu after opening it.
    void menuEntry(const QString &title, const QString &entry)
    {
        QWidget *tile = rowOf(title);
        QVERIFY(tile);
        auto *button = tile->findChild<QToolButton *>(u"taskMenu"_s);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu *menu = nullptr;
        // The pointer is assigned inside the condition, so each poll looks the popup up again and
        // the last one leaves it ready for the lines below.
        QTRY_VERIFY((menu = button->findChild<QMenu *>(u"taskMenuPopup"_s)) && menu->isVisible());
        QAction *action = menu->findChild<QAction *>(entry);
        QVERIFY2(action, qPrintable(entry));
        // The action is triggered from code, which does not close the popup; left open, it would
        // catch the mouse clicks that follow. Hiding it first also means that whatever the action
        // opens appears without a menu over it.
        menu->hide();
        action->trigger();
    }

    // Reads the entries without opening the menu, by object name, so the result does not depend on
    // the language. The order of the menu is kept and is part of what tests compare.
    QStringList menuEntries(const QString &title) const
    {
        QWidget *row = rowOf(title);
        const QMenu *menu = row ? row->findChild<QMenu *>(u"taskMenuPopup"_s) : nullptr;
        // A readable marker instead of an empty list: the failed comparison then names the title
        // whose menu was not found.
        if (!menu)
            return {u"(no menu for "_s + title + u')'};
        QStringList names;
        for (QAction *a : menu->actions())
            names.append(a->objectName());
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Four hours east of UTC, so a time read with a zone differs from its local form.
        qputenv("TZ", "AMT-4");
        // In a POSIX TZ value the sign counts westwards, so -4 lies four hours east of UTC. If the
        // platform did not take the setting, this check fails, and QTest then runs none of the
        // test functions, whose local times would be off.
        QCOMPARE(kNow().offsetFromUtc(), 4 * 3600);
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
    }

    // Runs before each data row as well as each plain test, so every case starts with a new
    // client, an empty store and the default rights.
    void init()
    {
        startClient();
        store = std::make_shared<TaskStore>();
        // The handler holds the same store as the test, not a copy of its rows. Rows assigned
        // later, or holdLists switched on, take effect on the next request without a new route.
        server->respond(GET, kTasks, [s = store](const test::RecordedRequest &r) { return s->reply(r); });
        QVERIFY(signIn());
    }

    // The window goes first and takes the board with it while the state it was opened against
    // still exists. The drain at the end lets what the teardown queued run here and not in the
    // next test.
    void cleanup()
    {
        window.reset();
        screen = nullptr;
        state.reset();
        test::drainEvents();
    }

    // ---- Views, counters and filters ----------------------------------------------------

    void viewQueries_data()
    {
        // Each row pairs a view with the exact query of its first page and with the scope its
        // counters share. The two differ on purpose: a view can narrow its list without narrowing
        // its counters.
        QTest::addColumn<TaskView>("view");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("scope");   // what every counter carries besides its own keys
        QTest::addColumn<bool>("chips");
        QTest::newRow("all") << TaskView::all << true << QStringList{u"limit=50"_s, u"page=1"_s} << QStringList()
                             << true;
        // The scope of the signed-in user applies to the list and to each counter alike.
        QTest::newRow("my") << TaskView::my << true
                            << QStringList{u"assigned_to=7"_s, u"limit=50"_s, u"page=1"_s}
                            << QStringList{u"assigned_to=7"_s} << true;
        // Without a signed-in state there is no user id to ask for, so the same view sends no
        // assigned_to at all.
        QTest::newRow("my, no bootstrap") << TaskView::my << false << QStringList{u"limit=50"_s, u"page=1"_s}
                                          << QStringList() << true;
        // Asks without a status and with larger pages, since the overdue tasks are picked out of
        // what the pages bring. The status chips are left out here.
        QTest::newRow("overdue") << TaskView::overdue << true << QStringList{u"limit=100"_s, u"page=1"_s}
                                 << QStringList() << false;
        // The fixed status belongs to the list alone; the counters still cover the whole board, so
        // their scope stays empty.
        QTest::newRow("completed") << TaskView::completed << true
                                   << QStringList{u"limit=50"_s, u"page=1"_s, u"status=completed"_s}
                                   << QStringList() << false;
    }

    void viewQueries()
    {
        QFETCH(TaskView, view);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, list);
        QFETCH(QStringList, scope);
        QFETCH(bool, chips);
        store->rows = {task(1, u"Order veneer"_s, u"pending"_s, u"high"_s, 7),
                       task(2, u"Count stock"_s, u"in_progress"_s, u"low"_s, 8),
                       task(3, u"Send report"_s, u"completed"_s, u"medium"_s, 7)};
        // Has to happen before open(), because the first load already carries the user's scope.
        if (!signedIn)
            state.reset();
        QVERIFY(open(view));

        const auto requests = listRequests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(queryItems(requests.first()), list);
        QList<QStringList> expected;
        // The empty string stands for the total, which carries no status key. The order of this
        // list is checked too, and filtersNarrowListAndCounters() relies on the total being first.
        for (const QString &status : {QString(), u"pending"_s, u"in_progress"_s, u"completed"_s}) {
            QStringList q = scope;
            q.append(u"limit=1"_s);
            if (!status.isEmpty())
                q.append(u"status="_s + status);
            q.sort();
            expected.append(q);
        }
        QCOMPARE(counterQueries(), expected);
        QCOMPARE(find<QWidget>(u"tasksStatus_all"_s) != nullptr, chips);
        // The "my" view is already bound to one assignee, so it offers no filter for another.
        QCOMPARE(find<QWidget>(u"tasksAssigneeFilter"_s) != nullptr, view != TaskView::my);
    }

    void countersShowTotals()
    {
        // The cancelled task has no counter of its own and shows in the total alone: 4 is 2
        // pending, 1 in progress, 0 completed and this one.
        store->rows = {task(1, u"A"_s, u"pending"_s), task(2, u"B"_s, u"pending"_s),
                       task(3, u"C"_s, u"in_progress"_s), task(4, u"D"_s, u"cancelled"_s)};
        QVERIFY(open(TaskView::all));
        QTRY_COMPARE(counters(), (QStringList{u"4"_s, u"2"_s, u"1"_s, u"0"_s}));

        // A reply without pagination counts 0; so does a failure.
        server->clearRoutes();
        // The old route is cleared first, so this reply answers the list and the counters alike.
        // An empty list without pagination must bring the figures back to 0 and show the empty
        // notice, not leave the old numbers standing.
        server->onJson(GET, kTasks, test::envelope(Json::array()));
        QTest::mouseClick(find<QToolButton>(u"tasksRefresh"_s), Qt::LeftButton);
        QTRY_COMPARE(counters(), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        QTRY_VERIFY(shownAll(u"tasksNone"_s).size() == 1);
    }

    void filtersNarrowListAndCounters_data()
    {
        QTest::addColumn<TaskView>("view");
        QTest::addColumn<QString>("ownStatus");   // the view's own status key, if any
        QTest::newRow("all") << TaskView::all << QString();
        QTest::newRow("overdue") << TaskView::overdue << QString();
        QTest::newRow("completed") << TaskView::completed << u"status=completed"_s;
    }

    // The store stays empty here, so the overdue view needs just one page per load. That keeps the
    // ratio of four counters to one list request true for each view; rows filling more than one
    // overdue page would break it.
    void filtersNarrowListAndCounters()
    {
        QFETCH(TaskView, view);
        QFETCH(QString, ownStatus);
        QVERIFY(open(view));
        // Checks the latest list request and the total of the latest counter run against one
        // scope. The view's own status is added to the list's query only, as the counters do not
        // carry it.
        const auto expectLast = [&](const QStringList &scope) {
            // Four counters follow each list load; on a loaded machine they may come after it.
            QTRY_COMPARE(counterQueries().size(), 4 * listRequests().size());
            QStringList list = scope;
            list << u"limit="_s + (view == TaskView::overdue ? u"100"_s : u"50"_s) << u"page=1"_s;
            if (!ownStatus.isEmpty())
                list << ownStatus;
            list.sort();
            QCOMPARE(queryItems(listRequests().last()), list);
            QStringList total = scope;
            total << u"limit=1"_s;
            total.sort();
            // The total opens each run of four: after the second load there are 8 queries and the
            // one at index 4 is read.
            QCOMPARE(counterQueries().at(counterQueries().size() - 4), total);
        };

        // The filters are set and cleared one at a time, so each step shows that the other one
        // keeps its value: clearing the assignee leaves priority=high in the query.
        choose(u"tasksPriorityFilter"_s, i18n::tr(u"priority.high"_s));
        QVERIFY(settled());
        expectLast({u"priority=high"_s});
        choose(u"tasksAssigneeFilter"_s, u"Bob Cho"_s);
        QVERIFY(settled());
        expectLast({u"assigned_to=8"_s, u"priority=high"_s});
        choose(u"tasksAssigneeFilter"_s, i18n::tr(u"tasks.allAssignees"_s));
        QVERIFY(settled());
        expectLast({u"priority=high"_s});
        choose(u"tasksPriorityFilter"_s, i18n::tr(u"tasks.allPriorities"_s));
        QVERIFY(settled());
        expectLast({});
        // The first load plus four choices make five loads, so no choice loaded twice or not at
        // all; the counters follow with 20 requests.
        QCOMPARE(listRequests().size(), 5);
        QCOMPARE(counterQueries().size(), 5 * 4);
    }

    // The entry that lifts the filter comes first in both boxes. Priorities run from urgent down
    // to low, and the last user is listed by e-mail where the others show a name.
    void filterRowOrder()
    {
        QVERIFY(open(TaskView::all));
        QStringList priorities;
        auto *priority = find<QComboBox>(u"tasksPriorityFilter"_s);
        QVERIFY(priority);
        for (int i = 0; i < priority->count(); ++i)
            priorities.append(priority->itemText(i));
        QCOMPARE(priorities, (QStringList{i18n::tr(u"tasks.allPriorities"_s), i18n::tr(u"priority.urgent"_s),
                                          i18n::tr(u"priority.high"_s), i18n::tr(u"priority.medium"_s),
                                          i18n::tr(u"priority.low"_s)}));
        QStringList users;
        auto *assignee = find<QComboBox>(u"tasksAssigneeFilter"_s);
        QVERIFY(assignee);
        for (int i = 0; i < assignee->count(); ++i)
            users.append(assignee->itemText(i));
        QCOMPARE(users, (QStringList{i18n::tr(u"tasks.allAssignees"_s), u"Ann Bee"_s, u"Bob Cho"_s, u"cid@shop.am"_s}));
    }

    // A chip starts the list over with its status; the counters stay as they are.
    void statusChipsResetTheListOnly()
    {
        store->rows = {task(1, u"A"_s, u"pending"_s), task(2, u"B"_s, u"completed"_s)};
        QVERIFY(open(TaskView::my));
        QTest::mouseClick(find<QWidget>(u"tasksStatus_pending"_s), Qt::LeftButton);
        QVERIFY(settled());
        QCOMPARE(queryItems(listRequests().last()),
                 (QStringList{u"assigned_to=7"_s, u"limit=50"_s, u"page=1"_s, u"status=pending"_s}));
        QTest::mouseClick(find<QWidget>(u"tasksStatus_all"_s), Qt::LeftButton);
        QVERIFY(settled());
        QCOMPARE(queryItems(listRequests().last()), (QStringList{u"assigned_to=7"_s, u"limit=50"_s, u"page=1"_s}));
        // Three loads: the first one, the pending chip and the return to all. The counters stay at
        // the single run of four from the first load.
        QCOMPARE(listRequests().size(), 3);
        QCOMPARE(counterQueries().size(), 4);
    }

    // A filter chosen while the first page is on its way: the list ends with
    // the filtered reply, as the counters do; the stale reply never shows.
    void filterDuringALoadIsFollowed()
    {
        // Odd numbers get high and even ones low, so the filter must leave tasks 1, 3 and 5, and
        // any even title gives away the unfiltered page.
        for (int i = 1; i <= 6; ++i)
            store->rows.append(task(i, u"Task "_s + QString::number(i), u"pending"_s, i % 2 ? u"high"_s : u"low"_s));
        // Set before the board exists, so its very first list request is held. open() cannot be
        // used in this test: it waits for a settled board, which a held reply prevents.
        store->holdLists = true;
        QVERIFY(showWindow(QSize(1200, 1000)));
        screen = place(new TasksScreen(TaskView::all, window.get(), [] { return kNow(); }));
        QVERIFY(screen->isLoading());
        QVERIFY(server->waitForHeld(1));
        // Every title the table shows from here on; the next load empties it
        // at its start, so a stale page would show only in between.
        QVERIFY(find<TaskList>(u"taskList"_s) && find<TaskList>(u"taskList"_s)->isTable());
        QStringList everShown;
        const QAbstractItemModel *model = tableView()->model();
        // Context object for the connection. Declared after everShown, it is destroyed before it,
        // so the lambda is disconnected before the list it writes to goes away, also when a failed
        // check leaves the test early.
        QObject watch;
        connect(model, &QAbstractItemModel::modelReset, &watch, [&] {
            for (int row = 0; row < model->rowCount(); ++row)
                everShown.append(model->data(model->index(row, kTitleColumn)).toString());
        });
        choose(u"tasksPriorityFilter"_s, i18n::tr(u"priority.high"_s));
        // The unfiltered page lands after the filter was chosen; the filtered one
        // is asked for only once it has been taken in.
        QVERIFY(server->release(GET, kTasks));
        QVERIFY(server->waitForHeld(1));
        // The unfiltered page has arrived by now and the filtered one is held, so any task here
        // would have come from the stale reply.
        QVERIFY(screen->tasks().isEmpty());
        QVERIFY(server->release(GET, kTasks));
        QVERIFY(settled());
        // One request from the start and one with the filter: the choice made during the load led
        // to a single further request.
        QCOMPARE(listRequests().size(), 2);
        QCOMPARE(listRequests().last().queryValue(u"priority"_s), u"high"_s);
        QCOMPARE(screen->tasks().size(), 3);
        for (const TaskItem &t : screen->tasks())
            QCOMPARE(t.priority, u"high"_s);
        QTRY_COMPARE(counters().value(0), u"3"_s);
        everShown.removeDuplicates();   // a page is shown again as the counters come in
        QCOMPARE(everShown, (QStringList{u"Task 1"_s, u"Task 3"_s, u"Task 5"_s}));
    }

    // ---- Paging, overdue, errors, times -----------------------------------------------------

    void pagesLoadOnceEach()
    {
        // At 50 rows a page, 120 tasks make pages of 50, 50 and 20, so the last page is a partly
        // filled one.
        for (int i = 1; i <= 120; ++i)
            store->rows.append(task(i, u"Task "_s + QString::number(i), u"pending"_s));
        QVERIFY(open(TaskView::all));
        QCOMPARE(screen->tasks().size(), 50);
        QCOMPARE(shownAll(u"taskLoader"_s).size(), 1);
        // Scrolled to the end, the loader row asks for the next page, page by page.
        auto *list = find<TaskList>(u"taskList"_s);
        QVERIFY(list);
        // Two rounds are enough, from 50 to 100 to 120 tasks. The bound of five lets a board that
        // stops loading fail at the check below instead of looping for good.
        for (int round = 0; round < 5 && screen->tasks().size() < 120; ++round) {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            QVERIFY(settled());
        }
        QCOMPARE(screen->tasks().size(), 120);
        QCOMPARE(screen->page(), 3);
        QTRY_VERIFY(shownAll(u"taskLoader"_s).isEmpty());
        QStringList pages;
        for (const auto &r : listRequests())
            pages.append(r.queryValue(u"page"_s));
        // Each page number appears once and in order, so reaching the end of the list did not ask
        // twice for the same page.
        QCOMPARE(pages, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    }

    // Every page of the scope is read, 100 at a time; only open tasks past due stay.
    void overdueCoversEveryPage()
    {
        // Five cases repeat: remainder 1 is due in a minute, 2 is completed, 3 is in progress, 4
        // and 0 are pending. The last three are open and a minute late, so 3 of every 5 count and
        // 250 tasks give 150.
        int expected = 0;
        for (int i = 1; i <= 250; ++i) {
            QString status = u"pending"_s;
            QDateTime due = kNow().addSecs(-60);          // a minute ago
            if (i % 5 == 1)
                due = kNow().addSecs(60);                 // in a minute
            else if (i % 5 == 2)
                status = u"completed"_s;
            else if (i % 5 == 3)
                status = u"in_progress"_s;
            if (i % 5 != 1 && i % 5 != 2)
                ++expected;
            store->rows.append(task(i, u"Task "_s + QString::number(i), status, u"medium"_s, std::nullopt, local(due)));
        }
        // A task without a due date cannot be late and is not counted. It is also row 251, which
        // makes the third page hold 51 rows.
        store->rows.append(task(300, u"No due date"_s, u"pending"_s));
        QVERIFY(open(TaskView::overdue));
        QCOMPARE(screen->tasks().size(), expected);
        // Task 250 is pending and late, and it lies on the third page; an id above 200 proves that
        // page was read and kept.
        QVERIFY(screen->tasks().last().id > 200);   // from the last page
        QStringList pages;
        for (const auto &r : listRequests()) {
            QCOMPARE(r.queryValue(u"limit"_s), u"100"_s);
            QVERIFY(!r.hasQuery(u"status"_s));
            pages.append(r.queryValue(u"page"_s));
        }
        QCOMPARE(pages, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(screen->page(), screen->pages());
        QVERIFY(quiet());   // the last page asks for no more
        QCOMPARE(listRequests().size(), 3);
        QVERIFY(shownAll(u"taskLoader"_s).isEmpty());
    }

    // open() succeeds although each request fails: failed counters become zeros, which is enough
    // for the board to count as settled. The error is then checked both in the screen's state and
    // in the label shown.
    void failedFirstLoadOffersRetry()
    {
        server->clearRoutes();
        server->onJson(GET, kTasks, test::failure("Server is resting"), 500);
        QVERIFY(open(TaskView::all));
        QCOMPARE(screen->error(), std::optional<QString>(u"Server is resting"_s));
        QTRY_COMPARE(shownAll(u"tasksErrorText"_s).size(), 1);
        QVERIFY(find<QLabel>(u"tasksErrorText"_s));
        QCOMPARE(find<QLabel>(u"tasksErrorText"_s)->text(), u"Server is resting"_s);
        // The failing route goes before the store's handler is set again, so the retry meets a
        // working server. The error must then leave both the state and the screen.
        server->clearRoutes();
        store->rows = {task(1, u"Order veneer"_s, u"pending"_s)};
        server->respond(GET, kTasks, [s = store](const test::RecordedRequest &r) { return s->reply(r); });
        QTest::mouseClick(find<QPushButton>(u"tasksRetry"_s), Qt::LeftButton);
        QVERIFY(settled());
        QVERIFY(!screen->error());
        QVERIFY(shownAll(u"tasksErrorText"_s).isEmpty());
        QVERIFY(listed(u"Order veneer"_s));
    }

    // ---- Table and tiles --------------------------------------------------------------------

    void tableColumns()
    {
        Json overdue = task(1, u"Order veneer"_s, u"pending"_s, u"urgent"_s, 8, u"2025-03-01 10:00:00"_s);
        overdue["assigned_first_name"] = "Bob";
        overdue["assigned_last_name"] = "Cho";
        // A list row names the creator under created_ keys, while the single task in
        // viewSheetRows() uses creator_ keys; both have to end up as the creator shown.
        overdue["created_first_name"] = "Ann";
        overdue["created_last_name"] = "Bee";
        overdue["created_at"] = "2025-02-20 09:00:00";
        overdue["description"] = "14 sheets";
        store->rows = {overdue, task(2, u"Send report"_s, u"completed"_s, u"low"_s)};
        QVERIFY(open(TaskView::all, 1200));
        QVERIFY(find<TaskList>(u"taskList"_s)->isTable());
        QStringList heads;
        const QAbstractItemModel *model = tableView()->model();
        // Starts at the title, because the column before it holds the tick and is not part of the
        // headings compared.
        for (int column = kTitleColumn; column < model->columnCount(); ++column)
            heads.append(model->headerData(column, Qt::Horizontal).toString());
        QStringList keys;
        // The headings come from two text sources: keys that start with a2. are looked up by
        // automationsText(), the others by tr(). Both are compared in capitals.
        for (const QString &key : {u"tasks.title"_s, u"tasks.priority"_s, u"common.status"_s, u"tasks.dueDate"_s,
                                   u"a2.createdAt"_s, u"tasks.assignedTo"_s, u"tasks.creator"_s, u"common.actions"_s})
            keys.append((key.startsWith(u"a2.") ? i18n::automationsText(key) : i18n::tr(key)).toUpper());
        QCOMPARE(heads, keys);

        const int row = tableRow(u"Order veneer"_s);
        QVERIFY(row >= 0);
        QCOMPARE(model->data(model->index(row, kTitleColumn), Qt::ToolTipRole).toString(), u"14 sheets"_s);
        QCOMPARE(cell(row, 2), i18n::tr(u"priority.urgent"_s));
        QCOMPARE(cell(row, 3), i18n::tr(u"status.pending"_s));
        QCOMPARE(cell(row, 4), i18n::fmtDate(QDateTime(QDate(2025, 3, 1), QTime(10, 0))));
        QCOMPARE(cell(row, 5), i18n::fmtDate(QDateTime(QDate(2025, 2, 20), QTime(9, 0))));
        QCOMPARE(cell(row, 6), u"Bob Cho"_s);
        QCOMPARE(cell(row, 7), u"Ann Bee"_s);
        QVERIFY(tableButtons(u"Order veneer"_s).contains(u"taskActionComplete"_s));
        // An open task offers no separate view button to a user who may edit, as opening it leads
        // to the form. The finished task below does offer one.
        QVERIFY(!tableButtons(u"Order veneer"_s).contains(u"taskActionView"_s));
        QVERIFY(!model->data(model->index(row, kTitleColumn), Qt::FontRole).value<QFont>().strikeOut());
        const int done = tableRow(u"Send report"_s);
        // Without a due date the cell shows a dash, not an empty text.
        QCOMPARE(cell(done, 4), u"—"_s);
        QVERIFY(tableButtons(u"Send report"_s).contains(u"taskActionView"_s));
        // The tick of a finished task opens it again.
        QCOMPARE(tableActions(u"Send report"_s).value(0), i18n::tr(u"tasks.reopen"_s));
        QCOMPARE(tableActions(u"Order veneer"_s).value(0), i18n::tr(u"status.completed"_s));
        QVERIFY(model->data(model->index(done, kTitleColumn), Qt::FontRole).value<QFont>().strikeOut());
    }

    // Only whole days are counted. On the tests' clock, 2 March 08:00 is three days back and adds
    // the count, while 4 March 12:00 is less than one day back and shows the date without a count.
    void tileSubtitles_data()
    {
        QTest::addColumn<TaskView>("view");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("expected");
        const QString bob = u"Bob Cho · "_s + i18n::tr(u"tasks.due"_s) + u' ';
        const QString days = u" · 3 "_s + i18n::tr(u"tasks.daysOverdue"_s);
        const QString pending = u" · "_s + i18n::tr(u"status.pending"_s);
        const QDateTime threeDays(QDate(2025, 3, 2), QTime(8, 0));
        const QDateTime hoursAgo(QDate(2025, 3, 4), QTime(12, 0));
        QTest::newRow("three days overdue") << TaskView::all << local(threeDays)
                                            << bob + i18n::fmtDate(threeDays) + days + pending;
        QTest::newRow("under a day overdue: no count") << TaskView::all << local(hoursAgo)
                                                       << bob + i18n::fmtDate(hoursAgo) + pending;
        QTest::newRow("overdue view") << TaskView::overdue << local(threeDays)
                                      << bob + i18n::fmtDate(threeDays) + days + pending;
    }

    void tileSubtitles()
    {
        QFETCH(TaskView, view);
        QFETCH(QString, due);
        QFETCH(QString, expected);
        Json t = task(42, u"Fix the sofa"_s, u"pending"_s, u"high"_s, 8, due);
        t["assigned_first_name"] = "Bob";
        t["assigned_last_name"] = "Cho";
        store->rows = {t};
        // At 700 px the board shows tiles, which the next line confirms before the tile is looked
        // up.
        QVERIFY(open(view, 700));
        QVERIFY(!find<TaskList>(u"taskList"_s)->isTable());
        QCOMPARE(text(rowOf(u"Fix the sofa"_s), u"taskSubtitle"_s), expected);
    }

    // The task has neither assignee nor due date, and this view leaves the status out because it
    // is the same for each tile. Nothing remains, so the subtitle must be empty, without a stray
    // separator.
    void completedTilesNameNoStatus()
    {
        store->rows = {task(42, u"Fix the sofa"_s, u"completed"_s)};
        QVERIFY(open(TaskView::completed, 700));
        QCOMPARE(text(rowOf(u"Fix the sofa"_s), u"taskSubtitle"_s), QString());
    }

    // A reminder is needed for any icon at all. With one, a channel is off only at 0: a missing
    // flag, null and 2 all count as on, so in the third row the null for e-mail still gives its
    // icon.
    void channelIcons_data()
    {
        QTest::addColumn<QString>("reminder");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("icons");
        QTest::newRow("no reminder") << QString() << uR"({"notify_bell": 1, "notify_sms": 1})"_s << QStringList();
        QTest::newRow("reminder, flags missing") << u"2025-03-06 09:00:00"_s << u"{}"_s
                                                 << QStringList{u"bell"_s, u"sms"_s, u"email"_s};
        QTest::newRow("reminder, SMS off") << u"2025-03-06 09:00:00"_s
                                           << uR"({"notify_bell": 2, "notify_sms": 0, "notify_email": null})"_s
                                           << QStringList{u"bell"_s, u"email"_s};
        QTest::newRow("reminder, all off") << u"2025-03-06 09:00:00"_s
                                           << uR"({"notify_bell": 0, "notify_sms": 0, "notify_email": 0})"_s
                                           << QStringList();
    }

    void channelIcons()
    {
        QFETCH(QString, reminder);
        QFETCH(QString, flags);
        QFETCH(QStringList, icons);
        Json t = task(42, u"Fix the sofa"_s, u"pending"_s);
        // The flags are merged over the fixture's task, so a case replaces just the keys it names;
        // an empty object leaves the task as it was.
        t.update(test::j(flags.toUtf8().constData()));
        t["reminder_at"] = reminder.isEmpty() ? Json() : Json(reminder);
        store->rows = {t};
        QVERIFY(open(TaskView::all, 700));
        QWidget *row = rowOf(u"Fix the sofa"_s);
        QVERIFY(row);
        QStringList found;
        for (QLabel *l : row->findChildren<QLabel *>()) {
            if (l->objectName().startsWith(u"channelIcon_"))
                found.append(l->objectName().mid(12));
        }
        QCOMPARE(found, icons);
    }

    // ---- Moves ------------------------------------------------------------------------------

    void menuEntriesFollowTheStatus_data()
    {
        // Progress is offered for a pending task and not for one already in progress. The finished
        // states gain a view entry, but only a completed task can be reopened; a rejected one
        // cannot. The order of the entries is checked as well.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("pending") << u"pending"_s << QStringList{u"edit"_s, u"progress"_s, u"delete"_s};
        QTest::newRow("in progress") << u"in_progress"_s << QStringList{u"edit"_s, u"delete"_s};
        QTest::newRow("completed") << u"completed"_s
                                   << QStringList{u"view"_s, u"edit"_s, u"reopen"_s, u"delete"_s};
        QTest::newRow("rejected") << u"rejected"_s << QStringList{u"view"_s, u"edit"_s, u"delete"_s};
    }

    void menuEntriesFollowTheStatus()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, entries);
        store->rows = {task(42, u"Fix the sofa"_s, status)};
        QVERIFY(open(TaskView::all, 700));
        QCOMPARE(menuEntries(u"Fix the sofa"_s), entries);
    }

    // The tick works both ways: it completes an open task and sends a completed one back to
    // pending. A cancelled task counts as not done, so its tick sends completed.
    void movesSendTheirStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("control");   // a menu entry, "check" or a table button
        QTest::addColumn<QString>("sent");
        QTest::newRow("tick a pending task") << u"pending"_s << 700 << u"check"_s << u"completed"_s;
        QTest::newRow("clear a completed task") << u"completed"_s << 700 << u"check"_s << u"pending"_s;
        QTest::newRow("tick a cancelled task") << u"cancelled"_s << 1200 << u"check"_s << u"completed"_s;
        QTest::newRow("menu: in progress") << u"pending"_s << 700 << u"progress"_s << u"in_progress"_s;
        QTest::newRow("menu: reopen") << u"completed"_s << 700 << u"reopen"_s << u"pending"_s;
        QTest::newRow("table: complete") << u"in_progress"_s << 1200 << u"taskActionComplete"_s << u"completed"_s;
    }

    // Each move is one PUT of the status alone, then the list and counters reload.
    void movesSendTheirStatus()
    {
        QFETCH(QString, status);
        QFETCH(int, width);
        QFETCH(QString, control);
        QFETCH(QString, sent);
        store->rows = {task(42, u"Fix the sofa"_s, status)};
        server->onJson(PUT, kTask42, test::envelope(Json::object()));
        QVERIFY(open(TaskView::all, width));
        // The layout follows from the width: painted controls are clicked by position in the
        // table, while tiles hold real widgets and a menu.
        if (find<TaskList>(u"taskList"_s)->isTable()) {
            clickTableControl(u"Fix the sofa"_s, control);
        } else {
            QWidget *row = rowOf(u"Fix the sofa"_s);
            QVERIFY(row);
            if (control == u"check")
                QTest::mouseClick(row->findChild<QCheckBox *>(u"taskDone"_s), Qt::LeftButton);
            else
                menuEntry(u"Fix the sofa"_s, control);
        }
        // Waiting for the PUT first keeps the order clear: the reload may only follow it, and its
        // list request is awaited next, before settled() is asked.
        QTRY_COMPARE(server->requestsTo(PUT, kTask42).size(), 1);
        QCOMPARE(dumped(*server->requestsTo(PUT, kTask42).first().json), dumped(statusBody(sent)));
        QTRY_COMPARE(listRequests().size(), 2);
        QVERIFY(settled());
        // Two runs of four: one from opening the board and one from the reload after the move.
        QCOMPARE(counterQueries().size(), 8);
        QVERIFY(!route());   // a move opens nothing
    }

    // The server's own message has to reach the user, and the board must not reload, since nothing
    // has changed on the server.
    void refusedMoveShowsWhy()
    {
        store->rows = {task(42, u"Fix the sofa"_s, u"pending"_s)};
        server->onJson(PUT, kTask42, test::failure("Not your task"), 403);
        QVERIFY(open(TaskView::all, 700));
        QWidget *row = rowOf(u"Fix the sofa"_s);
        QVERIFY(row);
        QTest::mouseClick(row->findChild<QCheckBox *>(u"taskDone"_s), Qt::LeftButton);
        QTRY_VERIFY(SnackBar::current(window.get()));
        QCOMPARE(SnackBar::current(window.get())->message(), u"Not your task"_s);
        QVERIFY(quiet());   // the refusal was taken in with the snack: no reload started
        QCOMPARE(listRequests().size(), 1);
    }

    void deleteAsksFirst_data() { test::confirmAnswerRows(); }

    // Both answers run through the same steps up to the click, so the cancelled case shows that
    // the dialog alone sends nothing. Its text must name the task about to be deleted.
    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        store->rows = {task(42, u"Fix the sofa"_s, u"pending"_s)};
        server->onJson(DEL, kTask42, test::envelope(Json()));
        QVERIFY(open(TaskView::all, 1200));
        clickTableControl(u"Fix the sofa"_s, u"taskActionDelete"_s);
        QLabel *message = nullptr;
        QPushButton *answer = nullptr;
        QTRY_VERIFY(message = inRoute<QLabel>(u"appDialogMessage"_s));
        QVERIFY(answer = inRoute<QPushButton>(confirm ? u"appDialogConfirm"_s : u"appDialogCancel"_s));
        QCOMPARE(message->text(), i18n::trv(u"tasks.deleteConfirm"_s, {{u"name"_s, u"Fix the sofa"_s}}));
        QTest::mouseClick(answer, Qt::LeftButton);
        QTRY_VERIFY(!route());
        if (confirm) {
            QTRY_COMPARE(server->requestsTo(DEL, kTask42).size(), 1);
        } else {
            QCOMPARE(asked(DEL, kTask42), 0);   // cancelled: nothing asked for
            QVERIFY(quiet());
        }
        QCOMPARE(server->requestsTo(DEL, kTask42).size(), confirm ? 1 : 0);
        // A confirmed delete reloads the list once; a cancelled one leaves the single request from
        // opening the board.
        QTRY_COMPARE(listRequests().size(), confirm ? 2 : 1);
    }

    // ---- Opening a task ---------------------------------------------------------------------

    void openTaskGoesToFormOrView_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("view");
        QTest::newRow("open task: the form") << u"in_progress"_s << false;
        QTest::newRow("completed task: the view") << u"completed"_s << true;
    }

    void openTaskGoesToFormOrView()
    {
        QFETCH(QString, status);
        QFETCH(bool, view);
        store->rows = {task(42, u"Fix the sofa"_s, status)};
        server->onJson(GET, kTask42, test::envelope(task(42, u"Fix the sofa"_s, status)));
        QVERIFY(open(TaskView::all, 700));
        QWidget *row = rowOf(u"Fix the sofa"_s);
        QVERIFY(row);
        // The click lands on the subtitle, away from the tick and the menu button, so it stands
        // for opening the tile itself.
        QTest::mouseClick(row->findChild<ElidedLabel *>(u"taskSubtitle"_s), Qt::LeftButton);
        QTRY_VERIFY(route());
        QCOMPARE(route()->findChild<QWidget *>(u"taskViewSheet"_s) != nullptr, view);
        QCOMPARE(route()->findChild<QWidget *>(u"taskForm"_s) != nullptr, !view);
        // The view fetches its own copy of the task, one GET. The form opens without one.
        QCOMPARE(server->requestsTo(GET, kTask42).size(), view ? 1 : 0);
    }

    // A saved form reloads the board; a cancelled one does not.
    void savedFormReloads()
    {
        // The form is saved without a change, which still sends a PUT with the title and reloads
        // the list. The second half opens an empty form and cancels it, so the count must stay at
        // two.
        store->rows = {task(42, u"Fix the sofa"_s, u"pending"_s)};
        server->onJson(PUT, kTask42, test::envelope(Json::object()));
        QVERIFY(open(TaskView::all, 700));
        menuEntry(u"Fix the sofa"_s, u"edit"_s);
        QTRY_VERIFY(route() && route()->findChild<QWidget *>(u"taskForm"_s));
        QTest::mouseClick(route()->findChild<QPushButton *>(u"taskSave"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());
        QTRY_COMPARE(listRequests().size(), 2);
        QVERIFY(settled());
        QCOMPARE(models::asString(server->requestsTo(PUT, kTask42).first().json->at("title")), u"Fix the sofa"_s);

        QTest::mouseClick(find<QPushButton>(u"tasksNew"_s), Qt::LeftButton);
        QTRY_VERIFY(route() && route()->findChild<QWidget *>(u"taskForm"_s));
        QTest::mouseClick(route()->findChild<QPushButton *>(u"taskCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());
        QVERIFY(quiet());   // closed with the click, no reload started
        QCOMPARE(listRequests().size(), 2);
    }

    // Each control is offered only with its right; without "tasks.edit" a task opens read-only.
    void actionsFollowPermissions_data()
    {
        // None of these rows holds tasks.create, which is why the test expects no button for a new
        // task in each of them.
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("canTick");
        QTest::newRow("view only") << QStringList{u"tasks.view"_s} << QStringList{u"view"_s}
                                   << QStringList{u"taskActionView"_s} << false;
        QTest::newRow("edit, no delete") << QStringList{u"tasks.view"_s, u"tasks.edit"_s}
                                         << QStringList{u"edit"_s, u"progress"_s}
                                         << QStringList{u"taskActionComplete"_s, u"taskActionEdit"_s} << true;
        QTest::newRow("delete, no edit") << QStringList{u"tasks.view"_s, u"tasks.delete"_s}
                                         << QStringList{u"view"_s, u"delete"_s}
                                         << QStringList{u"taskActionView"_s, u"taskActionDelete"_s} << false;
    }

    void actionsFollowPermissions()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, menu);
        QFETCH(QStringList, buttons);
        QFETCH(bool, canTick);
        store->rows = {task(42, u"Fix the sofa"_s, u"pending"_s)};
        server->onJson(GET, kTask42, test::envelope(task(42, u"Fix the sofa"_s, u"pending"_s)));
        // Signs in again over the full rights that init() gave, and before open(), so the board is
        // built with the narrower set.
        QVERIFY(signIn(permissions));
        QVERIFY(open(TaskView::all, 700));
        QVERIFY(!find<QWidget>(u"tasksNew"_s));
        QCOMPARE(menuEntries(u"Fix the sofa"_s), menu);
        QWidget *tile = rowOf(u"Fix the sofa"_s);
        QVERIFY(tile);
        QVERIFY(tile->findChild<QCheckBox *>(u"taskDone"_s));
        // Without the edit right the tick stays in place, showing the state, but is disabled.
        QCOMPARE(tile->findChild<QCheckBox *>(u"taskDone"_s)->isEnabled(), canTick);
        // The second board needs a window of its own at the other width. From here to the next
        // open() the screen pointer is stale.
        window.reset();
        QVERIFY(open(TaskView::all, 1200));
        QCOMPARE(tableButtons(u"Fix the sofa"_s), buttons);
        // A click on the title opens the task: the form with the edit right, otherwise the view.
        // The GET route set above serves that view.
        clickCell(tableRow(u"Fix the sofa"_s), kTitleColumn);
        QTRY_VERIFY(route());
        QCOMPARE(route()->findChild<QWidget *>(u"taskViewSheet"_s) != nullptr, !canTick);
    }

    void viewSheetRows_data()
    {
        QTest::addColumn<bool>("served");
        QTest::addColumn<QStringList>("values");
        const QDateTime due(QDate(2025, 3, 1), QTime(10, 0));
        const QDateTime reminder(QDate(2025, 3, 1), QTime(9, 0));
        // The values come in the sheet's order. The description and the time of completion appear
        // only when there is one, hence ten values here and eight in the other case, while an
        // empty due date or assignee keeps its row with a dash.
        QTest::newRow("the server's copy") << true
            << QStringList{u"Veneer from Lori Wood"_s, i18n::tr(u"priority.high"_s), i18n::tr(u"status.completed"_s),
                           i18n::fmtDateTime(due), u"Bob Cho"_s, u"Ann Bee"_s, u"—"_s, i18n::fmtDateTime(reminder),
                           i18n::automationsText(u"a2.notifyBell"_s) + u", "_s + i18n::automationsText(u"a2.notifyEmail"_s),
                           i18n::fmtDateTime(QDateTime(QDate(2025, 3, 2), QTime(12, 0)))};
        // With no copy from the server, the sheet is expected to name all three channels, although
        // the list row has notify_sms at 0.
        QTest::newRow("copy unreadable: the list's values") << false
            << QStringList{i18n::tr(u"priority.low"_s), i18n::tr(u"status.completed"_s), u"—"_s, u"—"_s, u"—"_s,
                           u"—"_s, i18n::fmtDateTime(reminder),
                           i18n::automationsText(u"a2.notifyBell"_s) + u", "_s + i18n::automationsText(u"a2.notifySms"_s)
                               + u", "_s + i18n::automationsText(u"a2.notifyEmail"_s)};
    }

    void viewSheetRows()
    {
        QFETCH(bool, served);
        QFETCH(QStringList, values);
        Json row = task(42, u"Order veneer"_s, u"completed"_s, u"low"_s);
        row["reminder_at"] = "2025-03-01 09:00:00";
        row["notify_sms"] = 0;
        store->rows = {row};
        // Title and priority differ from the list row on purpose, so the sheet's text shows which
        // of the two sources it was filled from.
        Json detail = task(42, u"Order walnut veneer"_s, u"completed"_s, u"high"_s, 8, u"2025-03-01 10:00:00"_s);
        // The completion time carries a zone: 08:00 UTC must be shown as 12:00 local time. The due
        // date has no zone and stays at 10:00.
        detail.update(test::j(R"({"description": "Veneer from Lori Wood", "assigned_first_name": "Bob",
            "assigned_last_name": "Cho", "creator_first_name": "Ann", "creator_last_name": "Bee",
            "notify_sms": 0, "completed_at": "2025-03-02T08:00:00Z"})"));
        if (served)
            server->onJson(GET, kTask42, test::envelope(detail));
        else
            server->onJson(GET, kTask42, test::failure("gone"), 404);
        QVERIFY(open(TaskView::all, 700));
        menuEntry(u"Order veneer"_s, u"view"_s);
        QTRY_VERIFY(route() && route()->findChild<QWidget *>(u"taskViewSheet"_s));
        QLabel *title = nullptr;
        QPushButton *close = nullptr;
        // The sheet may be open before its title is there, so the label is polled for; once it is
        // found, the close button is expected at once.
        QTRY_VERIFY(title = inRoute<QLabel>(u"taskViewTitle"_s));
        QVERIFY(close = inRoute<QPushButton>(u"taskViewClose"_s));
        QCOMPARE(title->text(), served ? u"Order walnut veneer"_s : u"Order veneer"_s);
        QStringList shownValues;
        for (QLabel *l : route()->findChildren<QLabel *>(u"taskViewValue"_s))
            shownValues.append(l->text());
        QCOMPARE(shownValues, values);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!route());
        QVERIFY(quiet());
        QCOMPARE(listRequests().size(), 1);   // the view changes nothing
    }
};

// The include below brings in the moc output for the Q_OBJECT class defined in this source;
// without it the class would lack its meta-object and QTest could not find the slots.
KELO_TEST_MAIN(TestTasksScreen)
#include "test_tasks_screen.moc"
