// The filter bar and its panel: each filter type, clearing, applying and dismissing.
#include "await.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/modal_route.h"
#include "widgets/filter_bar.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// These three definitions serve nearly every test, and their order matters: two tests change the
// choice as index 1. A bar built from them can hold the value keys q, status, from and to.
QList<FilterFieldDef> fields()
{
    FilterFieldDef text{FilterType::text, u"q"_s, std::nullopt, u"Name"_s, {}};
    FilterFieldDef choice{FilterType::select, u"status"_s, std::nullopt, u"Status"_s,
                          {{u"Open"_s, u"open"_s}, {u"Closed"_s, u"closed"_s}}};
    // A range writes two separate keys, "from" and "to", yet counts as one filter in activeCount.
    // The label "From" is also what the start button shows while no day is set.
    FilterFieldDef range{FilterType::dateRange, u"from"_s, u"to"_s, u"From"_s, {}};
    return {text, choice, range};
}

} // namespace

// Drives a FilterBar through widgets found by object name and records what its callback reports.
// In modal mode openPanel() returns a task that stays open while the test edits, and apply()
// clicks and then awaits it. In inline mode there is no task: edits reach the callback directly,
// and the recorded times show when they did.
class TestFilterBar : public QObject, test::ScreenFixture
{
    Q_OBJECT
    FilterBar *bar = nullptr;
    // One entry per callback call, so a test can check both how often values were applied and what
    // each apply held.
    QList<FilterValues> changes;
    QElapsedTimer clock;
    // Filled together with changes by the callback from makeBar, so the last entries of both lists
    // belong to the same apply.
    QList<qint64> changedAt;   // on the clock, one per change

    // Qt Test runs the test functions on one object, so the records of the previous test are
    // cleared and the clock restarted before the new bar can report anything.
    void makeBar(FilterValues initial = {}, bool inlineMode = false)
    {
        if (!showWindow(QSize(1000, 800)))
            qWarning("the window was not shown");
        changes.clear();
        changedAt.clear();
        clock.start();
        bar = place(new FilterBar(fields(), [this](const FilterValues &v) {
            changes.append(v);
            changedAt.append(clock.elapsed());
        }, std::move(initial)));
        if (inlineMode) {
            // An inline bar shows its panel in a slot of its own, which the page has to place;
            // here it goes in right after the bar.
            bar->setInline(true);
            place(bar->panelSlot());
        }
        addStretch();
    }

    // Returns null when nothing matches, so the same call serves to wait for a widget and to check
    // its absence. Look widgets up again after an edit that rebuilds the panel instead of keeping
    // the pointer.
    template <typename W>
    W *find(const QString &name) const
    {
        return window->findChild<W *>(name);
    }

    // Takes over the panel's task and ends it by clicking Apply. The click comes before the await
    // because the task stays open until the panel closes. A failed check returns from this helper,
    // not from the test that called it.
    void apply(QCoro::Task<> panel)
    {
        QTest::mouseClick(find<QPushButton>(u"filterApply"_s), Qt::LeftButton);
        const auto outcome = test::await(std::move(panel));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QTRY_VERIFY(!window->findChild<ModalRoute *>());
    }

    // Picks a day in the date picker that a date button opens.
    void pickDate(const QString &key, QDate day)
    {
        // The object name ends in the value key, so "to" presses filterDate_to.
        QTest::mouseClick(find<QPushButton>(u"filterDate_"_s + key), Qt::LeftButton);
        QTRY_VERIFY(find<QCalendarWidget>(u"datePickerCalendar"_s));
        auto *calendar = find<QCalendarWidget>(u"datePickerCalendar"_s);
        // QCalendarWidget keeps its selection within these bounds, so the days the tests pass in
        // have to lie between them.
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2035, 1, 1));
        calendar->setSelectedDate(day);
        QTest::mouseClick(find<QPushButton>(u"pickerOk"_s), Qt::LeftButton);
        // Waits for the old calendar to go; otherwise a second pick could find it under the same
        // name.
        QTRY_VERIFY(!find<QCalendarWidget>(u"datePickerCalendar"_s));
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }
    // Runs after each data row as well as after each plain test. bar keeps its old value here, so
    // a test has to assign it before using it.
    void cleanup() { window.reset(); }

    void textIsTrimmedAndBlanksAreNotStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<FilterValues>("expected");
        QTest::newRow("word with blanks") << u"  ann "_s << FilterValues{{u"q"_s, u"ann"_s}};
        QTest::newRow("blanks only") << u"   "_s << FilterValues{};
    }

    // "  ann " is stored as "ann" and counts as one filter. "   " leaves no q key at all rather
    // than an empty string, so the count is 0, yet Apply still reports once, with an empty map.
    void textIsTrimmedAndBlanksAreNotStored()
    {
        QFETCH(QString, typed);
        QFETCH(FilterValues, expected);
        makeBar();
        auto panel = bar->openPanel();
        QTest::keyClicks(find<QLineEdit>(u"filterText_q"_s), typed);
        QVERIFY(changes.isEmpty());   // nothing is told while editing
        apply(std::move(panel));
        QCOMPARE(changes, QList<FilterValues>{expected});
        QCOMPARE(bar->activeCount(), expected.isEmpty() ? 0 : 1);
    }

    void choiceAndDateRange()
    {
        makeBar();
        auto panel = bar->openPanel();
        auto *clearAll = find<QPushButton>(u"filterClearAll"_s);
        // With no values there is nothing to clear, so the button starts disabled.
        QVERIFY(!clearAll->isEnabled());
        auto *choice = find<QComboBox>(u"filterSelect_status"_s);
        QCOMPARE(choice->currentIndex(), -1);   // no entry while unset
        choice->setFocus();
        // The first Down moves the index from -1 to 0 (Open), the second to 1 (Closed), which is
        // why "closed" is applied below. Key presses count as a choice by the user, unlike
        // setCurrentIndex.
        QTest::keyClick(choice, Qt::Key_Down);
        QTest::keyClick(choice, Qt::Key_Down);
        QVERIFY(clearAll->isEnabled());   // choosing rebuilds the panel
        // Only the end of the range.
        pickDate(u"to"_s, QDate(2024, 5, 31));
        QCOMPARE(find<QPushButton>(u"filterDate_to"_s)->text(), u"2024-05-31"_s);
        QCOMPARE(find<QPushButton>(u"filterDate_from"_s)->text(), u"From"_s);
        apply(std::move(panel));
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas. The unset start of the range has no key in the result.
        QCOMPARE(changes, (QList<FilterValues>{{{u"status"_s, u"closed"_s}, {u"to"_s, u"2024-05-31"_s}}}));
        QCOMPARE(bar->activeCount(), 2);
        QCOMPARE(bar->button()->accessibleName(), i18n::tr(u"filter.title"_s) + u" (2)"_s);

        // The next panel starts from the applied values; the date picker from the stored day.
        auto again = bar->openPanel();
        QCOMPARE(find<QComboBox>(u"filterSelect_status"_s)->currentText(), u"Closed"_s);
        pickDate(u"from"_s, QDate(2024, 5, 1));
        apply(std::move(again));
        QCOMPARE(changes.last().value(u"from"_s), u"2024-05-01"_s);
        QCOMPARE(bar->activeCount(), 2);   // both ends count once
    }

    void clearAllEmptiesEverythingAndHidesTheBadge()
    {
        // "team" belongs to no field, so the count is 1 although two values are set. Clear all
        // removes it too: the one apply below reports an empty map.
        makeBar({{u"q"_s, u"ann"_s}, {u"team"_s, u"7"_s}});
        QCOMPARE(bar->activeCount(), 1);
        auto panel = bar->openPanel();
        QCOMPARE(find<QLineEdit>(u"filterText_q"_s)->text(), u"ann"_s);
        QTest::mouseClick(find<QPushButton>(u"filterClearAll"_s), Qt::LeftButton);
        QCOMPARE(find<QLineEdit>(u"filterText_q"_s)->text(), QString());
        QVERIFY(!find<QPushButton>(u"filterClearAll"_s)->isEnabled());
        apply(std::move(panel));
        QCOMPARE(changes, QList<FilterValues>{FilterValues{}});
        QCOMPARE(bar->activeCount(), 0);
        QCOMPARE(bar->button()->accessibleName(), i18n::tr(u"filter.title"_s));
    }

    // Values no field edits travel with every apply; an untouched panel applies the same values.
    void untouchedApplyKeepsEveryValue()
    {
        const FilterValues initial{{u"status"_s, u"open"_s}, {u"team"_s, u"7"_s}};
        makeBar(initial);
        // Apply reports even when nothing was edited, so the callback runs once with the initial
        // values.
        apply(bar->openPanel());
        QCOMPARE(changes, QList<FilterValues>{initial});
    }

    void dismissingDiscardsTheEdits_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("escape") << true;
        QTest::newRow("close button") << false;
    }

    void dismissingDiscardsTheEdits()
    {
        QFETCH(bool, escape);
        makeBar({{u"q"_s, u"ann"_s}});
        auto panel = bar->openPanel();
        // The letters go into the panel's draft; the bar's own values still hold "ann".
        QTest::keyClicks(find<QLineEdit>(u"filterText_q"_s), u"ie"_s);
        if (escape)
            QTest::keyClick(find<QLineEdit>(u"filterText_q"_s), Qt::Key_Escape);
        else
            QTest::mouseClick(find<QWidget>(u"modalClose"_s), Qt::LeftButton);
        // Dismissing also ends the task without a failure, so the task does not tell a dismissal
        // from an apply. The empty changes list does.
        QVERIFY(test::await(std::move(panel)).ok());
        QTRY_VERIFY(!window->findChild<ModalRoute *>());
        QVERIFY(changes.isEmpty());
        QCOMPARE(bar->values(), (FilterValues{{u"q"_s, u"ann"_s}}));
        auto again = bar->openPanel();
        QCOMPARE(find<QLineEdit>(u"filterText_q"_s)->text(), u"ann"_s);
        // Closes the second panel, so its task has ended before cleanup drops the window.
        apply(std::move(again));
    }

    // ---- inline mode ------------------------------------------------------------------

    // Choices, dates and clearing apply at once; typing applies once after a
    // pause; no modal and no apply button.
    void inlineEditsApplyAsTheyHappen()
    {
        makeBar({{u"keep"_s, u"1"_s}}, true);
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        QVERIFY(bar->isPanelOpen());
        QVERIFY(find<QWidget>(u"filterPanel"_s)->isVisible());
        QVERIFY(!window->findChild<ModalRoute *>());
        QVERIFY(!find<QPushButton>(u"filterApply"_s));

        auto *choice = find<QComboBox>(u"filterSelect_status"_s);
        choice->setCurrentIndex(1);
        // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so the
        // test emits it itself.
        Q_EMIT choice->activated(1);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.last(), (FilterValues{{u"keep"_s, u"1"_s}, {u"status"_s, u"closed"_s}}));

        QTest::keyClicks(find<QLineEdit>(u"filterText_q"_s), u" Ann "_s);
        // Read after the last key, so it marks the latest moment at which the pause can have
        // begun.
        const qint64 typedAt = clock.elapsed();
        // Still one change: the typed text waits for its pause, while the choice above was
        // reported at once.
        QCOMPARE(changes.size(), 1);
        QTRY_COMPARE(changes.size(), 2);
        // Applied only once the typing paused.
        QVERIFY2(changedAt.last() - typedAt >= test::earliestFire(FilterBar::kTypingPauseMs),
                 qPrintable(QString::number(changedAt.last() - typedAt)));
        QCOMPARE(changes.last().value(u"q"_s), u"Ann"_s);
        // The choice and the text count; "keep" has no field and does not.
        QCOMPARE(bar->activeCount(), 2);

        pickDate(u"to"_s, QDate(2024, 5, 31));
        QCOMPARE(changes.size(), 3);
        QCOMPARE(changes.last().value(u"to"_s), u"2024-05-31"_s);
        QCOMPARE(bar->activeCount(), 3);

        // A typed value still pending is applied with the clearing, not after it.
        QTest::keyClicks(find<QLineEdit>(u"filterText_q"_s), u"x"_s);
        QTest::mouseClick(find<QPushButton>(u"filterClearAll"_s), Qt::LeftButton);
        QCOMPARE(changes.size(), 4);
        QVERIFY(changes.last().isEmpty());
        test::waitPast(FilterBar::kTypingPauseMs);   // the pause of the typed value passes without an apply
        QCOMPARE(changes.size(), 4);
        QCOMPARE(bar->activeCount(), 0);
    }

    // Closing keeps the values in force; reopening shows them; new fields
    // rebuild an open panel without touching the values.
    void inlinePanelClosesAndReopens()
    {
        // The two clicks on the same button open and then close the panel; no edit lies between
        // them, so nothing is reported.
        makeBar({{u"q"_s, u"Ann"_s}}, true);
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        QVERIFY(!bar->isPanelOpen());
        QTRY_VERIFY(!find<QWidget>(u"filterPanel"_s));
        QVERIFY(!bar->panelSlot()->isVisible());
        QVERIFY(changes.isEmpty());
        QCOMPARE(bar->values().value(u"q"_s), u"Ann"_s);

        bar->setPanelOpen(true);
        QCOMPARE(find<QLineEdit>(u"filterText_q"_s)->text(), u"Ann"_s);
        QList<FilterFieldDef> more = fields();
        more[1].options.append({u"Won"_s, u"won"_s});
        bar->setFields(more);
        // The replaced box may linger for a moment after the rebuild. Waiting until one is left
        // ensures the next lookup reads the new box, with 2 + 1 = 3 options.
        QTRY_COMPARE(window->findChildren<QComboBox *>(u"filterSelect_status"_s).size(), 1);
        QCOMPARE(find<QComboBox>(u"filterSelect_status"_s)->count(), 3);
        QCOMPARE(find<QLineEdit>(u"filterText_q"_s)->text(), u"Ann"_s);
        QVERIFY(changes.isEmpty());
    }

    // A choice whose option sends nothing ("All", "No") shows that option while unset, and after Clear all.
    void theOptionWithoutAValueShowsWhileUnset()
    {
        if (!showWindow(QSize(1000, 800)))
            QFAIL("the window was not shown");
        QList<FilterFieldDef> withAll = fields();
        // Putting the empty option first shifts the others, so index 2 chosen below is Closed.
        withAll[1].options.prepend({u"All"_s, QString()});
        bar = place(new FilterBar(withAll, [this](const FilterValues &v) { changes.append(v); }));
        auto panel = bar->openPanel();
        auto *choice = find<QComboBox>(u"filterSelect_status"_s);
        QCOMPARE(choice->currentText(), u"All"_s);
        choose(choice, 2);
        QTRY_COMPARE(find<QComboBox>(u"filterSelect_status"_s)->currentText(), u"Closed"_s);
        find<QPushButton>(u"filterClearAll"_s)->click();
        QTRY_COMPARE(find<QComboBox>(u"filterSelect_status"_s)->currentText(), u"All"_s);
        apply(std::move(panel));
        // Clear all took the chosen status away again, so the single apply reports an empty map.
        QCOMPARE(changes, QList<FilterValues>{FilterValues()});
    }
};

KELO_TEST_MAIN(TestFilterBar)
#include "test_filter_bar.moc"
