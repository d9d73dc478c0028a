// The dialog frame worked from the keyboard: the focus starts in the first
// field, Enter in a one-line field submits, Escape closes (asking first when
// text typed into the form would go), Tab follows the order on screen and
// never stops on the frame, the dialog is named by its title, the focus goes
// back to the control that opened it, and the date and time pickers follow
// their form.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/contacts/contact_form.h"
#include "screens/tasks/task_form.h"
#include "widgets/form/field_problems.h"
#include "theme.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "widgets/app_dialog.h"
#include "widgets/form/date_time_field.h"
#include "widgets/pickers.h"
#include "custom_fields/cache.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

namespace {

const QString kContacts = u"/api/v1/contacts"_s;
const QString kTasks = u"/api/v1/tasks"_s;

QString trk(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// The dialogs under test, opened by name.
QCoro::Task<bool> openDialog(const QString &dialog, QWidget *context)
{
    if (dialog == u"contact")
        return contact_form::open(context);
    if (dialog == u"task")
        return task_form::open(context);
    if (dialog == u"stored task")
        return task_form::open(context, TaskItem::fromServer(test::j(R"({"id": 42, "title": "Fix the sofa"})")));
    if (dialog == u"contact picker")
        return [](QWidget *c) -> QCoro::Task<bool> { co_return (co_await pickers::pickContact(c)).has_value(); }(context);
    app_dialog::ConfirmOptions options;
    options.title = u"Remove the line?"_s;
    return app_dialog::showAppConfirm(context, u"It goes for good."_s, u"Remove"_s, options);
}

// Where a widget sits in the window: rows from the top, then left to right.
// Controls side by side differ a little in height: two share a row when each
// starts above the other's middle.
bool before(QWidget *a, QWidget *b, QWidget *window)
{
    const QRect ra(a->mapTo(window, QPoint(0, 0)), a->size());
    const QRect rb(b->mapTo(window, QPoint(0, 0)), b->size());
    const bool oneRow = ra.top() < rb.center().y() && rb.top() < ra.center().y();
    return oneRow ? ra.left() < rb.left() : ra.top() < rb.top();
}

QString describe(QWidget *w)
{
    if (!w)
        return u"(none)"_s;
    return QString::fromLatin1(w->metaObject()->className()) + u" "_s + w->objectName() + u" '"_s
           + w->accessibleName() + u"'"_s;
}

} // namespace

class TestDialogKeys : public QObject, test::ScreenFixture
{
    Q_OBJECT

    QPushButton *opener_ = nullptr;

    QWidget *focused() const { return QApplication::focusWidget(); }

    // Opens the dialog from a focused button of the window.
    QCoro::Task<bool> open(const QString &dialog)
    {
        opener_->setFocus(Qt::OtherFocusReason);
        auto task = openDialog(dialog, opener_);
        if (!QTest::qWaitFor([this] { return route() && route()->isVisible(); }))
            qWarning("the dialog did not open");
        return task;
    }

    // The routes shown over the window, the topmost last.
    QList<ModalRoute *> shownRoutes() const
    {
        QList<ModalRoute *> shown;
        for (ModalRoute *r : window->findChildren<ModalRoute *>(Qt::FindDirectChildrenOnly)) {
            if (r->isVisible())
                shown.append(r);
        }
        return shown;
    }

    // A dialog holding a date-time field, open over the window: its route.
    ModalRoute *openDateTimeForm(QCoro::Task<std::optional<QVariant>> &task)
    {
        const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * {
            auto *form = new QWidget(parent);
            auto *column = new QVBoxLayout(form);
            column->addWidget(new DateTimeField(u"due"_s, u"Due"_s, u"Pick a day"_s, std::nullopt, {}, {}));
            return form;
        };
        opener_->setFocus(Qt::OtherFocusReason);
        task = responsive::showAppModal<QVariant>(opener_, build);
        return QTest::qWaitFor([this] { return shownRoutes().size() == 1; }) ? shownRoutes().first() : nullptr;
    }

    // From the form's date box: the day picked with Enter; true once the time picker is up.
    bool pickTheDay(ModalRoute *form)
    {
        auto *box = form->findChild<QPushButton *>(u"dueBox"_s);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Return);
        if (!QTest::qWaitFor([this] { return shownRoutes().size() == 2 && shownRoutes().last()->findChild<QCalendarWidget *>(); }))
            return false;
        QTest::keyClick(focused(), Qt::Key_Return);
        return QTest::qWaitFor([this] { return shownRoutes().size() == 2 && shownRoutes().last()->findChild<QTimeEdit *>(); });
    }

    static void expectEnded(test::Outcome<bool> outcome, bool value)
    {
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, value);
    }

private Q_SLOTS:
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        setDiscardQuestion(&app_dialog::confirmDiscard);
        startClient();
        QVERIFY(signIn(u"manager"_s));
    }

    void init()
    {
        server->clearRoutes();
        server->clearRequests();
        server->onJson(GET, kContacts + u"/lead-sources"_s, test::envelope(Json::array()));
        // A custom field arrives after the form is built, so its input is made after the buttons.
        server->onJson(GET, u"/api/v1/custom-fields"_s, test::envelope(test::j(R"([{"id": 1, "field_name": "size",
            "field_label": "Size", "field_type": "text", "sort_order": 1, "is_active": true}])")));
        server->onJson(POST, kContacts, test::envelope(test::j(R"({"id": 50})")));
        server->onJson(POST, kTasks, test::envelope(test::j(R"({"id": 51})")));
        server->onJson(PUT, kTasks + u"/42"_s, test::envelope(test::j(R"({"id": 42})")));
        CustomFieldsCache::clear();
        QVERIFY(showWindow(QSize(1000, 800), test::Shown::active));
        opener_ = new QPushButton(u"Open"_s);
        opener_->setObjectName(u"opener"_s);
        window->layout()->addWidget(new QPushButton(u"Elsewhere"_s));
        place(opener_);
    }

    void cleanup()
    {
        window.reset();
        // The loads of the closed dialog end here, not in the next case.
        QVERIFY(taken->waitForIdle());
    }

    void forms_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("firstField");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("savedTo");
        QTest::newRow("contact form") << u"contact"_s << u"contactFirstName"_s << trk("contacts.new") << kContacts;
        QTest::newRow("task form") << u"task"_s << u"taskTitle"_s << trk("tasks.new") << kTasks;
    }

    // Focus in the first field, a name from the title, Enter saves, and the
    // focus is back on the opener once the dialog has gone.
    void forms()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, firstField);
        QFETCH(QString, title);
        QFETCH(QString, savedTo);
        auto task = open(dialog);
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), firstField);
        QVERIFY(route());
        QCOMPARE(route()->accessibleName(), title);
        QTest::keyClicks(focused(), u"Ann"_s);
        QTest::keyClick(focused(), Qt::Key_Return);
        expectEnded(test::await(std::move(task)), true);
        QCOMPARE(requests(POST, savedTo).size(), 1);
        QTRY_COMPARE(focused(), opener_);
    }

    void escapeCloses_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("contact form") << u"contact"_s;
        QTest::newRow("task form") << u"task"_s;
        QTest::newRow("confirm") << u"confirm"_s;
    }

    void escapeCloses()
    {
        QFETCH(QString, dialog);
        auto task = open(dialog);
        QTRY_VERIFY(focused() && route() && route()->isAncestorOf(focused()));
        QTest::keyClick(focused(), Qt::Key_Escape);
        expectEnded(test::await(std::move(task)), false);
        QVERIFY(requests(POST, kContacts).isEmpty() && requests(POST, kTasks).isEmpty());
        QTRY_COMPARE(focused(), opener_);
    }

    void typedInputAsksFirst_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("closer");   // the button that closes it; none: Escape
        QTest::newRow("contact form, Escape") << u"contact"_s << QString();
        QTest::newRow("contact form, Cancel") << u"contact"_s << u"contactCancel"_s;
        QTest::newRow("task form, Escape") << u"task"_s << QString();
        QTest::newRow("task form, Cancel") << u"task"_s << u"taskCancel"_s;
    }

    // Closing a form that holds typed text asks first: kept, the text stays;
    // discarded, the form goes without a request and the focus is back.
    void typedInputAsksFirst()
    {
        QFETCH(QString, form);
        QFETCH(QString, closer);
        auto task = open(form);
        QTRY_VERIFY(focused() && route() && route()->isAncestorOf(focused()));
        QPointer<QWidget> field = focused();
        QTest::keyClicks(field, u"Ann"_s);
        const auto close = [this, &closer, field] {
            if (closer.isEmpty())
                QTest::keyClick(field ? field.data() : focused(), Qt::Key_Escape);
            else
                route()->findChild<QAbstractButton *>(closer)->click();
        };
        close();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, trk("common.discardTitle"));
        QVERIFY(answerDialogAndWait(false));
        QVERIFY(route() && field);
        QCOMPARE(qobject_cast<QLineEdit *>(field.data())->text(), u"Ann"_s);
        close();
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
        expectEnded(test::await(std::move(task)), false);
        QVERIFY(requests(POST, kContacts).isEmpty() && requests(POST, kTasks).isEmpty());
        QTRY_COMPARE(focused(), opener_);
    }

    // The discard question starts on its safe answer, which a reader hears as
    // the default and Enter gives: the form stays, with what was typed.
    void theDiscardQuestionStartsOnKeeping()
    {
        auto task = open(u"contact"_s);
        QTRY_VERIFY(focused() && route() && route()->isAncestorOf(focused()));
        QPointer<QWidget> field = focused();
        QTest::keyClicks(field, u"Ann"_s);
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(dialog());
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), u"appDialogCancel"_s);
        QCOMPARE(focused()->accessibleName(), trk("common.keepEditing"));
        QVERIFY(QAccessible::queryAccessibleInterface(focused())->state().defaultButton);
        auto *discard = shownRoutes().last()->findChild<QPushButton *>(u"appDialogConfirm"_s);
        QVERIFY(discard && !QAccessible::queryAccessibleInterface(discard)->state().defaultButton);
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_COMPARE(shownRoutes().size(), 1);
        QTRY_VERIFY(!dialog());
        QVERIFY(field);
        QCOMPARE(qobject_cast<QLineEdit *>(field.data())->text(), u"Ann"_s);
        // Asked again on the next close, once the first answer has been taken in.
        QTRY_VERIFY((shownRoutes().first()->reject(), dialog()));
        QVERIFY(answerDialogAndWait(true));
        expectEnded(test::await(std::move(task)), false);
    }

    void everyChangeAsksFirst_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("control");
        QTest::newRow("contact type chosen by keyboard") << u"contact"_s << u"contactType"_s;
        QTest::newRow("task reminder picked") << u"task"_s << u"taskReminderBox"_s;
    }

    // A form changed only by a choice or a picker asks before it goes, as one
    // with typed text does.
    void everyChangeAsksFirst()
    {
        QFETCH(QString, form);
        QFETCH(QString, control);
        auto task = open(form);
        QTRY_VERIFY(focused() && route() && route()->isAncestorOf(focused()));
        ModalRoute *formRoute = route();
        auto *target = formRoute->findChild<QWidget *>(control);
        QVERIFY(target && target->isVisible());
        target->setFocus(Qt::TabFocusReason);
        if (auto *box = qobject_cast<QComboBox *>(target)) {
            const int before = box->currentIndex();
            QTest::keyClick(box, Qt::Key_Down);
            QCOMPARE_NE(box->currentIndex(), before);
        } else {
            // The day by Enter, then the time by Enter.
            QTest::keyClick(target, Qt::Key_Return);
            QTRY_VERIFY(shownRoutes().size() == 2 && shownRoutes().last()->findChild<QCalendarWidget *>());
            QTest::keyClick(focused(), Qt::Key_Return);
            QTRY_VERIFY(shownRoutes().size() == 2 && shownRoutes().last()->findChild<QTimeEdit *>());
            QTest::keyClick(focused(), Qt::Key_Return);
            QTRY_COMPARE(shownRoutes(), QList<ModalRoute *>{formRoute});
        }
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, trk("common.discardTitle"));
        QVERIFY(answerDialogAndWait(true));
        expectEnded(test::await(std::move(task)), false);
        QTRY_COMPARE(focused(), opener_);
    }

    void nothingToLoseClosesAtOnce_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("typed");
        // Typed, then taken back.
        QTest::newRow("contact form, text deleted") << u"contact"_s << u"An\b\b"_s;
        // A search is no input to keep.
        QTest::newRow("contact picker, a search") << u"contact picker"_s << u"Ann"_s;
    }

    void nothingToLoseClosesAtOnce()
    {
        QFETCH(QString, form);
        QFETCH(QString, typed);
        auto task = open(form);
        QTRY_VERIFY(focused() && route() && route()->isAncestorOf(focused()));
        for (const QString &part : typed.split(u"\b"_s)) {
            QTest::keyClicks(focused(), part);
            if (part.isEmpty())
                QTest::keyClick(focused(), Qt::Key_Backspace);
        }
        QTest::keyClick(focused(), Qt::Key_Escape);
        QVERIFY(!dialog());
        expectEnded(test::await(std::move(task)), false);
    }

    // The day, then the time by keyboard alone: the time box has the keyboard
    // (not the form behind it) and Enter in it accepts the time.
    void theTimeStepTakesEnter()
    {
        QCoro::Task<std::optional<QVariant>> task;
        ModalRoute *form = openDateTimeForm(task);
        QVERIFY(form);
        QVERIFY(pickTheDay(form));
        auto *time = shownRoutes().last()->findChild<QTimeEdit *>();
        QTRY_COMPARE(focused(), time);
        time->setTime(QTime(14, 45));
        QTest::keyClick(time, Qt::Key_Return);
        QTRY_COMPARE(shownRoutes().size(), 1);
        auto *field = form->findChild<DateTimeField *>();
        QTRY_VERIFY(field->value());
        QCOMPARE(field->value()->time(), QTime(14, 45));
        QTRY_COMPARE(focused(), form->findChild<QPushButton *>(u"dueBox"_s));
        // A picked value is input the close would lose: it asks first.
        form->reject();
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(test::await(std::move(task)).ok());
    }

    // A form that closes takes the time box it opened with it.
    void theTimeBoxGoesWithItsForm()
    {
        QCoro::Task<std::optional<QVariant>> task;
        ModalRoute *form = openDateTimeForm(task);
        QVERIFY(form);
        QVERIFY(pickTheDay(form));
        form->reject();
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(test::await(std::move(task)).ok());
        QTRY_VERIFY(shownRoutes().isEmpty());
        QTRY_COMPARE(focused(), opener_);
    }

    // Tab walks every control once, in the order they stand on screen, each
    // with a name; it never stops on the frame or on a container.
    void tabFollowsTheScreen()
    {
        QFETCH(QString, dialog);
        window->resize(1000, 1400);   // room for the whole form: nothing scrolls
        auto task = open(dialog);
        QTRY_VERIFY(focused() && route() && route()->isAncestorOf(focused()));
        if (dialog == u"contact")
            QTRY_VERIFY(route() && route()->findChild<QWidget *>(u"cfInput_size"_s));
        QVERIFY(taken->waitForIdle());   // the form has what it loads, laid out
        QList<QWidget *> cycle{focused()};
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            if (focused() == cycle.first())
                break;
            QVERIFY2(!cycle.contains(focused()), qPrintable(u"twice: "_s + describe(focused())));
            cycle.append(focused());
        }
        QCOMPARE(focused(), cycle.first());
        QVERIFY(cycle.size() > 1);
        // The walk goes round once: start it at the control highest on screen.
        const auto top = std::min_element(cycle.begin(), cycle.end(),
                                          [this](QWidget *a, QWidget *b) { return before(a, b, window.get()); });
        std::rotate(cycle.begin(), top, cycle.end());
        for (qsizetype i = 0; i < cycle.size(); ++i) {
            QWidget *w = cycle.at(i);
            QVERIFY2(route()->isAncestorOf(w), qPrintable(describe(w)));
            QVERIFY2(!w->accessibleName().trimmed().isEmpty(), qPrintable(u"unnamed: "_s + describe(w)));
            if (i > 0)
                QVERIFY2(before(cycle.at(i - 1), w, window.get()),
                         qPrintable(describe(cycle.at(i - 1)) + u" then "_s + describe(w)));
        }
        QTest::keyClick(focused(), Qt::Key_Escape);
        expectEnded(test::await(std::move(task)), false);
    }

    void tabFollowsTheScreen_data() { escapeCloses_data(); }

    void faultsShowTheOneWay_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("typed");   // input name, text, ...
        QTest::addColumn<QString>("fault");       // the input at fault
        QTest::addColumn<QString>("message");
        QTest::newRow("contact with nothing to know it by") << u"contact"_s << QStringList{u"contactCompany"_s, u"Shop"_s}
                                                            << u"contactFirstName"_s << trk("contacts.nameOrReach");
        QTest::newRow("contact with a bad e-mail") << u"contact"_s
                                                   << QStringList{u"contactLastName"_s, u"Bee"_s, u"contactEmail"_s, u"ann@"_s}
                                                   << u"contactEmail"_s << trk("validate.email");
        QTest::newRow("task with a blank title") << u"task"_s << QStringList{u"taskTitle"_s, u"   "_s} << u"taskTitle"_s
                                                 << trk("tasks.titleRequired");
    }

    // Enter on a form with a fault sends nothing: the first input at fault is
    // outlined and focused with its message under it, until it is edited.
    void faultsShowTheOneWay()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, typed);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        auto task = open(form);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(focused()) && route() && route()->isAncestorOf(focused()));
        for (qsizetype i = 0; i + 1 < typed.size(); i += 2)
            QTest::keyClicks(route()->findChild<QLineEdit *>(typed.at(i)), typed.at(i + 1));
        QPointer<QLineEdit> input = route()->findChild<QLineEdit *>(fault);
        QTest::keyClick(route()->findChild<QLineEdit *>(typed.first()), Qt::Key_Return);
        QTRY_COMPARE(faultShown(input), message);
        QVERIFY(taken->waitForIdle());   // a save sent would be answered by now
        QVERIFY(requests(POST, kContacts).isEmpty() && requests(POST, kTasks).isEmpty());
        QTest::keyClicks(input, u"x"_s);
        QVERIFY(!form::hasProblem(input));
        QVERIFY(!form::problemLine(input)->isVisible());
        // What was typed goes only once the question has been answered.
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
        expectEnded(test::await(std::move(task)), false);
    }

    void savedSaysSo_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("said");
        QTest::newRow("a new contact") << u"contact"_s << trk("form.created");
        QTest::newRow("a stored task") << u"stored task"_s << trk("form.saved");
    }

    void savedSaysSo()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, said);
        auto task = open(dialog);
        QTRY_VERIFY(focused() && qobject_cast<QLineEdit *>(focused()));
        QTest::keyClicks(focused(), u"Ann"_s);
        QCOMPARE(snack(), QString());
        QTest::keyClick(focused(), Qt::Key_Enter, Qt::KeypadModifier);
        expectEnded(test::await(std::move(task)), true);
        QTRY_COMPARE(snack(), said);
    }

    // A question is named by its title and starts on a button; Enter presses
    // that button, never the confirm one: a destructive answer is deliberate.
    void confirmIsNamedAndNotConfirmedByEnter()
    {
        auto task = open(u"confirm"_s);
        QCOMPARE(route()->accessibleName(), u"Remove the line?"_s);
        QTRY_VERIFY(qobject_cast<QAbstractButton *>(focused()));
        QVERIFY(focused()->objectName() != u"appDialogConfirm"_s);
        QTest::keyClick(focused(), Qt::Key_Return);
        expectEnded(test::await(std::move(task)), false);
        QTRY_COMPARE(focused(), opener_);
    }

    void enterAfterTheFieldTurnedItselfOff_data()
    {
        QTest::addColumn<bool>("defaultStaysOn");
        QTest::addColumn<int>("saves");   // presses of the default button in all
        QTest::newRow("busy: the default is off too") << false << 1;
        QTest::newRow("the default still on") << true << 2;
    }

    // A field that turns itself off (a form going busy) hands the focus on;
    // Enter then still means the form's default, never the button the focus
    // fell to, and nothing at all while the default is off.
    void enterAfterTheFieldTurnedItselfOff()
    {
        QFETCH(bool, defaultStaysOn);
        QFETCH(int, saves);
        auto *route = new ModalRoute(opener_, RouteGeometry{}, RouteStyle{});
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *field = new QLineEdit;
        field->setAccessibleName(u"Name"_s);
        auto *cancel = new QPushButton(u"Cancel"_s);
        cancel->setObjectName(u"cancel"_s);
        auto *save = new QPushButton(u"Save"_s);
        column->addWidget(field);
        column->addWidget(cancel);
        column->addWidget(save);
        setRoutePrimary(save);
        int saved = 0;
        connect(cancel, &QPushButton::clicked, route, &QDialog::reject);
        connect(save, &QPushButton::clicked, route, [&saved, field, save, defaultStaysOn] {
            ++saved;
            field->setEnabled(false);
            save->setEnabled(defaultStaysOn);
        });
        route->setContent(content);
        QPointer<ModalRoute> open = route;
        auto task = presentRoute(route);
        QTRY_COMPARE(focused(), static_cast<QWidget *>(field));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(saved, 1);
        QVERIFY(!field->isEnabled());
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(saved, saves);
        test::drainEvents();   // what the keys left for later has run
        QVERIFY(open && open->isVisible());
        QTest::keyClick(focused(), Qt::Key_Escape);
        const auto outcome = test::await(std::move(task));
        QVERIFY(outcome.ok());
        QVERIFY(!*outcome.value);
    }
};

KELO_TEST_MAIN(TestDialogKeys)
#include "test_dialog_keys.moc"
