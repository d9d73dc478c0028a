// The schedule calendar: where events land in the week and month views, moving
// between weeks and months, the day sheet, taps, and the channel helpers.
#include "await.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/segmented_control.h"
#include "widgets/schedule_calendar.h"

#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QToolButton>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// No time spec is given, so the result is local time and means the zone that the test class
// constructor puts into TZ.
QDateTime local(QDate day, int h, int m = 0) { return QDateTime(day, QTime(h, m)); }

// The title doubles as the event's source, so a tap can be recognised by its text. The done and
// overdue flags keep the defaults of CalEvent.
CalEvent calEvent(const QString &title, const QDateTime &when, bool customer = false)
{
    CalEvent e;
    e.when = when;
    e.title = title;
    e.isCustomer = customer;
    e.icon = u"task_alt"_s;
    // This stores a QString, the exact type the callback in open() casts back to; std::any_cast
    // throws on any other type.
    e.source = title;
    return e;
}

// The day box a widget sits in.
QDate dayOf(const QWidget *w)
{
    // The walk starts at the widget itself and climbs the parents until a day box of the week view
    // or a cell of the month view is found.
    for (; w; w = w->parentWidget()) {
        if (w->objectName() == u"calWeekDay" || w->objectName() == u"calMonthCell")
            return w->property("date").toDate();
    }
    // A widget outside a day box gives a null date, which equals no expected day, so the
    // comparison in the test fails instead of hiding the stray chip.
    return {};
}

} // namespace

// Tests that need a screen build their events, call open() with a fixed day, press controls found
// by object name and read the result back through shown(), chipDays() and the offsets. Text,
// colour and channel tests call the schedule_calendar functions directly and open nothing. The
// calendar pointer belongs to the window of the current test, so use it only after open(). QObject
// has to stay the first base, as moc requires.
class TestScheduleCalendar : public QObject, test::ScreenFixture
{
    Q_OBJECT
    ScheduleCalendar *calendar = nullptr;
    // Sources reported by the tap callback, in the order they arrive. The same test object runs
    // all the tests, so cleanup() has to empty the list.
    QStringList tapped;

    // A shown calendar `width` px wide whose today is `today` (10:00).
    void open(QDate today, QList<CalEvent> events, bool monthToggle = true, int width = 1000)
    {
        // A failed QVERIFY returns from this helper alone and marks the test as failed; the
        // calling test goes on with its next line.
        QVERIFY(showWindow(QSize(width, 900)));
        // Without margins the calendar gets the full width asked for. weekColumnsOrRows() depends
        // on this, since its two boundary cases, 728 and 727 px, are one pixel apart.
        window->layout()->setContentsMargins(0, 0, 0, 0);
        // The callback captures this and appends to tapped, so the order of taps and any double
        // report can be checked later.
        calendar = new ScheduleCalendar(
            std::move(events), [this](const CalEvent &e) { tapped.append(std::any_cast<QString>(e.source)); },
            monthToggle);
        // The clock is frozen, so headers and the today mark do not depend on the day the test
        // runs. The day is captured by value because the calendar keeps asking the clock after
        // open() has returned.
        calendar->setClock([today] { return local(today, 10); });
        place(calendar);
        addStretch();
        test::drainEvents();   // laid out
    }

    // Finds widgets by object name and leaves out those in a hidden part of the window. The order
    // is that of findChildren(), and tests index into it: days.at(0) is expected to be Monday, so
    // the day boxes must be created in day order.
    template <typename W = QWidget>
    QList<W *> shown(const QString &name) const
    {
        QList<W *> result;
        for (W *w : calendar->findChildren<W *>(name)) {
            if (w->isVisibleTo(window.get()))
                result.append(w);
        }
        return result;
    }

    // The button is looked up anew on each call, so repeated presses work even if the header was
    // rebuilt in between.
    void click(const QString &name)
    {
        QWidget *w = calendar->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton);
        test::drainEvents();   // the new view laid out, the old one deleted
    }

    QString shownHeader() const { return calendar->findChild<ElidedLabel *>(u"calHeaderLabel"_s)->text(); }

    // Title -> day of every chip on screen.
    QMap<QString, QDate> chipDays() const
    {
        // Titles are the keys, so the events of one test need distinct titles; with a repeated
        // title the last chip found would replace the earlier one.
        QMap<QString, QDate> days;
        for (QWidget *chip : shown(u"calEventChip"_s))
            days.insert(chip->accessibleName(), dayOf(chip));
        return days;
    }


public:
    TestScheduleCalendar()
    {
        // A zone east of UTC that changes to summer time on Sunday 2025-03-30.
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read the new TZ value. The constructor runs ahead of the test
        // functions and their data functions, so no event time is made in the old zone.
        tzset();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The headers, sheet texts and channel labels are compared with English strings, so the
        // language is set before the first test. The test object owns the L10n, which therefore
        // lives through the whole run.
        auto *l10n = new L10n(this);
        l10n->setLanguage(u"en"_s);
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
    }

    // Runs after each data row as well as after each plain test, so every row of a table starts
    // without a window and with no recorded taps.
    void cleanup()
    {
        window.reset();
        tapped.clear();
    }

    void chipsShowWhatFitsOfTheirTitle_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("tiny");
        QTest::addColumn<int>("letters");   // at least this many letters of the title before any "…"
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("time");
        // The title has 41 characters and must come back whole here, so the bound of 28 is met
        // anyway.
        QTest::newRow("wide week chip: title and time") << 400 << false << 28 << true << true;
        QTest::newRow("week chip of an 800 px window: letters, no time") << 70 << false << 3 << false << false;
        QTest::newRow("middling chip: letters and time") << 150 << false << 5 << false << true;
        QTest::newRow("tiny month chip: letters") << 60 << true << 3 << false << false;
    }

    // Checks the text fitting alone: chipText() gets a pixel width and the tiny flag, and returns
    // the title, cut or whole, and whether the time is shown.
    void chipsShowWhatFitsOfTheirTitle()
    {
        QFETCH(int, width);
        QFETCH(bool, tiny);
        QFETCH(int, letters);
        QFETCH(bool, whole);
        QFETCH(bool, time);
        const QString title = u"Call the customer about the kitchen quote"_s;
        const CalEvent event = calEvent(title, local(QDate(2026, 3, 4), 9));
        const schedule_calendar::ChipText text = schedule_calendar::chipText(event, width, tiny);
        QCOMPARE(text.title == title, whole);
        QCOMPARE(text.time, time);
        // A cut title carries one extra character, the ellipsis. With 3 letters asked for, the
        // text needs at least 4 characters, such as "Cal…".
        QVERIFY2(text.title.size() >= letters + (whole ? 0 : 1), qPrintable(text.title));
        // With the ellipsis chopped off, what is left has to be the beginning of the title: "Cal…"
        // becomes "Cal". A whole title is compared as it is.
        QVERIFY(title.startsWith(text.title.chopped(whole ? 0 : 1)));
        if (!whole)
            QVERIFY(text.title.endsWith(u'…'));
    }

    void aChipTellsItsWholeTitle()
    {
        const QDate today(2026, 3, 4);
        const QString title = u"Call the customer about the kitchen quote"_s;
        // At 600 px the week is laid out in rows, since columns need 728 px.
        open(today, {calEvent(title, local(today, 9))}, true, 600);
        const QList<QWidget *> chips = shown(u"calEventChip"_s);
        QVERIFY(!chips.isEmpty());
        // The tooltip may hold more than the title, but the accessible name has to equal it,
        // because chipDays() uses that name as its key.
        QVERIFY(chips.first()->toolTip().contains(title));
        QCOMPARE(chips.first()->accessibleName(), title);
    }

    // Which column each event lands in, for weeks around today.
    void weekPlacesEventsOnTheirLocalDay_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("forward");   // presses of the forward button
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<QString>("header");
        // Weeks start on Monday, so a Sunday closes its week: 9 March minus six days gives 3
        // March, not the Monday that follows.
        QTest::newRow("today is Sunday") << QDate(2025, 3, 9) << 0 << QDate(2025, 3, 3)
                                         << u"Mar 3 – Mar 9, 2025"_s;
        // 19 March is a Wednesday in the week of the 17th, and one step forward gives the 24th.
        // Sunday the 30th has 23 hours, so week limits must be counted in days: 7 × 24 hours after
        // Monday 00:00 is already 01:00 on the 31st, and the event at 00:00 that day would slip
        // into this week.
        QTest::newRow("a week ahead, into summer time") << QDate(2025, 3, 19) << 1 << QDate(2025, 3, 24)
                                                        << u"Mar 24 – Mar 30, 2025"_s;
        // The header gives the year once, after the last day, even where the week begins in the
        // year before.
        QTest::newRow("across the new year") << QDate(2024, 12, 25) << 1 << QDate(2024, 12, 30)
                                             << u"Dec 30 – Jan 5, 2025"_s;
    }

    void weekPlacesEventsOnTheirLocalDay()
    {
        QFETCH(QDate, today);
        QFETCH(int, forward);
        QFETCH(QDate, monday);
        QFETCH(QString, header);
        QList<CalEvent> events;
        // One event at noon on each day, far enough from midnight that the hour of summer time
        // cannot move it to a neighbouring day.
        for (int i = 0; i < 7; ++i)
            events.append(calEvent(u"day %1"_s.arg(i), local(monday.addDays(i), 12)));
        // 23:30 UTC on Tuesday is 00:30 (or 01:30) on Wednesday here.
        events.append(calEvent(u"late utc"_s, QDateTime(monday.addDays(1), QTime(23, 30), Qt::UTC)));
        // Midnight of the following Monday is the first moment outside the week. It is left out of
        // the expected map below, so the end of the week must be exclusive.
        events.append(calEvent(u"next week"_s, local(monday.addDays(7), 0)));
        open(today, events);
        for (int i = 0; i < forward; ++i)
            click(u"calForward"_s);
        QCOMPARE(calendar->weekOffset(), forward);
        QCOMPARE(shownHeader(), header);

        const QList<QWidget *> days = shown(u"calWeekDay"_s);
        QCOMPARE(days.size(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(days.at(i)->property("date").toDate(), monday.addDays(i));
            // Exactly the box of the frozen day carries the mark. In the two rows that step
            // forward, today lies outside the week shown and no box may have it.
            QCOMPARE(days.at(i)->property("today").toBool(), monday.addDays(i) == today);
        }
        QMap<QString, QDate> expected;
        for (int i = 0; i < 7; ++i)
            expected.insert(u"day %1"_s.arg(i), monday.addDays(i));
        // Wednesday is the Monday plus two days, so that box holds two chips, "day 2" and "late
        // utc".
        expected.insert(u"late utc"_s, monday.addDays(2));
        // Comparing whole maps catches a missing chip, a chip on the wrong day and an extra one
        // such as "next week".
        QCOMPARE(chipDays(), expected);
    }

    // Seven equal columns side by side from 700 px of room, full-width rows below.
    void weekColumnsOrRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("columns");
        QTest::newRow("wide") << 1000 << true;
        // The columns need 700 px of room and 14 px are taken on each side, which makes 728 px the
        // smallest width with columns and 727 px, in the next row, the largest with rows.
        QTest::newRow("just wide enough") << 700 + 2 * 14 << true;
        QTest::newRow("narrow") << 700 + 2 * 14 - 1 << false;
    }

    void weekColumnsOrRows()
    {
        QFETCH(int, width);
        QFETCH(bool, columns);
        const QDate today(2025, 3, 5);
        // Four events on Wednesday make its box the tallest, so the equal heights checked below
        // show that the empty days are stretched to match.
        QList<CalEvent> events;
        for (int i = 0; i < 4; ++i)
            events.append(calEvent(u"busy %1"_s.arg(i), local(today, 8 + i)));
        open(today, events, false, width);
        const QList<QWidget *> days = shown(u"calWeekDay"_s);
        QCOMPARE(days.size(), 7);
        // Comparing neighbours is enough: if each box lies past the one before it, all seven are
        // in order and none overlap.
        for (int i = 1; i < 7; ++i) {
            const QRect a = days.at(i - 1)->geometry();
            const QRect b = days.at(i)->geometry();
            if (columns) {
                QVERIFY(b.left() > a.right());
                QCOMPARE(b.height(), a.height());   // as tall as the tallest
                // Widths are whole pixels, and a width that does not divide by seven leaves some
                // boxes one pixel wider.
                QVERIFY(qAbs(b.width() - a.width()) <= 1);
                QVERIFY(b.height() >= 120);
            } else {
                QVERIFY(b.top() > a.bottom());
                QCOMPARE(b.width(), a.width());
            }
        }
        // Empty days show a dash only in the column layout.
        const int dashes = int(std::count_if(days.begin(), days.end(), [](QWidget *d) {
            // findChildren() returns hidden labels too, so in the row layout the dash must not
            // exist at all; hiding it would still be counted.
            const QList<QLabel *> labels = d->findChildren<QLabel *>();
            return std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return l->text() == u"—"; });
        }));
        // Wednesday has events, which leaves six empty days.
        QCOMPARE(dashes, columns ? 6 : 0);
        // A narrow window growing wide switches to columns.
        if (!columns) {
            window->resize(1100, 900);
            // The boxes are fetched again on each poll, because the switch of layout may replace
            // them and leave the pointers in days stale.
            const auto topOf = [this](int day) {
                const QList<QWidget *> wide = shown(u"calWeekDay"_s);
                return day < wide.size() ? wide.at(day)->geometry().top() : -1;
            };
            // Equal tops for the first two days mean they stand side by side. The layout follows
            // the resize through the event loop, hence the polling.
            QTRY_COMPARE(topOf(1), topOf(0));
        }
    }

    // The month grid: rows, where day 1 sits, empty cells, and rolling over years.
    void monthGrid_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("back");       // presses of the back button
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<QString>("header");
        // The 1st falls in the last column, so 6 empty cells and 31 days make 37 places, which
        // need 6 rows.
        QTest::newRow("31 days from a Sunday") << QDate(2024, 12, 10) << 0 << QDate(2024, 12, 1) << 6 << 6
                                               << u"December 2024"_s;
        // The 28 days start in column 0 and fill 4 rows exactly, so there must be no empty cell.
        QTest::newRow("February from a Monday") << QDate(2027, 2, 14) << 0 << QDate(2027, 2, 1) << 4 << 0
                                                << u"February 2027"_s;
        // Two steps back from January 2025 cross the year. The 1st is a Friday, column 4, and 4 +
        // 30 = 34 places need 5 rows.
        QTest::newRow("back into last year") << QDate(2025, 1, 20) << 2 << QDate(2024, 11, 1) << 5 << 4
                                             << u"November 2024"_s;
    }

    void monthGrid()
    {
        QFETCH(QDate, today);
        QFETCH(int, back);
        QFETCH(QDate, month);
        QFETCH(int, rows);
        QFETCH(int, firstColumn);
        QFETCH(QString, header);
        open(today, {calEvent(u"mid"_s, local(month.addDays(14), 9))});
        calendar->findChild<SegmentedControl *>(u"calViewSwitch"_s)->button(u"month"_s)->click();
        test::drainEvents();
        QVERIFY(calendar->monthView());
        for (int i = 0; i < back; ++i)
            click(u"calBack"_s);
        QCOMPARE(calendar->monthOffset(), -back);
        // Moving through the months must leave the position of the week view alone.
        QCOMPARE(calendar->weekOffset(), 0);
        QCOMPARE(shownHeader(), header);

        auto *grid = calendar->findChild<QGridLayout *>(u"calMonthGridLayout"_s);
        QVERIFY(grid);
        const QList<QWidget *> cells = shown(u"calMonthCell"_s);
        QCOMPARE(cells.size(), month.daysInMonth());
        // Empty cells fill both ends of the grid. For November 2024 that is 5 × 7 − 30 = 5: four
        // before the 1st and one after the 30th.
        QCOMPARE(shown(u"calMonthEmpty"_s).size(), rows * 7 - month.daysInMonth());
        for (QWidget *cell : cells) {
            int row = 0, column = 0, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(cell), &row, &column, &rs, &cs);
            // Counts places from the top left corner. 15 November 2024 gives 4 + 15 − 1 = 18, so
            // week row 2 and column 4, a Friday.
            const int index = firstColumn + cell->property("date").toDate().day() - 1;
            QCOMPARE(row - 1, index / 7);   // row 0 holds the weekday names
            QCOMPARE(column, index % 7);
            QCOMPARE(cell->height(), 86);
            QCOMPARE(cell->property("today").toBool(), cell->property("date").toDate() == today);
        }
        // value() returns a null date for a title that is not on screen, so a missing chip fails
        // here too.
        QCOMPARE(chipDays().value(u"mid"_s), month.addDays(14));
    }

    void busyDayShowsTwoChipsAndOpensTheDaySheet()
    {
        const QDate today(2025, 3, 5);
        const QDate busy(2025, 3, 12);
        // Given out of order; the sheet lists them by time.
        QList<CalEvent> events;
        // Odd hours become customer events, so 18:00 is the one internal task. The subtitles
        // checked in the sheet rely on this.
        for (int h : {15, 9, 18, 11, 7})
            events.append(calEvent(u"at %1"_s.arg(h), local(busy, h), h % 2 == 1));
        // An event on another day of the same month, which must not turn up in the sheet of the
        // busy day.
        events.append(calEvent(u"other day"_s, local(today, 9)));
        open(today, events);
        calendar->findChild<SegmentedControl *>(u"calViewSwitch"_s)->button(u"month"_s)->click();
        test::drainEvents();

        QWidget *cell = nullptr;
        for (QWidget *c : shown(u"calMonthCell"_s)) {
            if (c->property("date").toDate() == busy)
                cell = c;
        }
        QVERIFY(cell);
        // Five events less the two chips shown leave three.
        QCOMPARE(cell->findChild<QLabel *>(u"calMore"_s)->text(), u"+3"_s);
        QList<QString> tiny;
        for (QWidget *chip : cell->findChildren<QWidget *>(u"calEventChip"_s))
            tiny.append(chip->accessibleName());
        // The two chips are the earliest events of the day, not the first two given, which were 15
        // and 9.
        QCOMPARE(tiny, (QList<QString>{u"at 7"_s, u"at 9"_s}));

        // A tiny chip reports its event at once, without a sheet.
        QTest::mouseClick(cell->findChildren<QWidget *>(u"calEventChip"_s).at(1), Qt::LeftButton);
        // No waiting here: the callback has to run within the click itself. The missing route
        // below shows that the click did not also count as one on the cell.
        QCOMPARE(tapped, QStringList{u"at 9"_s});
        QVERIFY(!route());

        // Elsewhere on the cell: the day sheet with all five, in time order.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(cell->width() / 2, 10));
        QTRY_VERIFY(route() && route()->isVisible());
        QCOMPARE(route()->findChild<QLabel *>(u"calDaySheetTitle"_s)->text(), u"Mar 12, 2025"_s);
        QStringList lines;
        for (QWidget *line : route()->findChildren<QWidget *>(u"calSheetLine"_s))
            lines.append(line->accessibleName());
        QCOMPARE(lines, (QStringList{u"at 7"_s, u"at 9"_s, u"at 11"_s, u"at 15"_s, u"at 18"_s}));
        const QList<QLabel *> subs = route()->findChildren<QLabel *>();
        QVERIFY(std::any_of(subs.begin(), subs.end(),
                            [](QLabel *l) { return l->text() == u"11:00 · Customer actions"; }));
        QVERIFY(std::any_of(subs.begin(), subs.end(),
                            [](QLabel *l) { return l->text() == u"18:00 · Internal tasks"; }));

        // A line closes the sheet, then reports its event.
        QTest::mouseClick(route()->findChildren<QWidget *>(u"calSheetLine"_s).at(3), Qt::LeftButton);
        // Index 3 in time order is the 15:00 event. The whole list is compared next, so the
        // earlier tap must still be there and the new one must come exactly once.
        QTRY_VERIFY(!route());
        QTRY_COMPARE(tapped, (QStringList{u"at 9"_s, u"at 15"_s}));

        // A day without events does not react.
        for (QWidget *c : shown(u"calMonthCell"_s)) {
            if (c->property("date").toDate() == busy.addDays(1))
                QTest::mouseClick(c, Qt::LeftButton);
        }
        test::drainEvents();   // a sheet asked for would be open by now
        // That nothing happens cannot be polled for, so the events are drained first and the check
        // is made once.
        QVERIFY(!route());
    }

    void weekChipTapHandsBackTheSource()
    {
        const QDate today(2025, 3, 5);
        open(today, {calEvent(u"call Ani"_s, local(today, 14), true)}, false);
        const QList<QWidget *> chips = shown(u"calEventChip"_s);
        QCOMPARE(chips.size(), 1);
        QTest::mouseClick(chips.front(), Qt::LeftButton);
        QCOMPARE(tapped, QStringList{u"call Ani"_s});
    }

    // Each view keeps its own position; "Today" resets both and keeps the view.
    void offsetsTodayAndToggle()
    {
        const QDate today(2025, 3, 5);
        open(today, {});
        // This pointer is used across several view changes, so the switch itself has to survive
        // them; only the view below it may be rebuilt.
        auto *viewSwitch = calendar->findChild<SegmentedControl *>(u"calViewSwitch"_s);
        click(u"calForward"_s);
        click(u"calForward"_s);
        viewSwitch->button(u"month"_s)->click();
        for (int i = 0; i < 3; ++i)
            click(u"calBack"_s);
        QCOMPARE(calendar->weekOffset(), 2);
        QCOMPARE(calendar->monthOffset(), -3);
        QCOMPARE(shownHeader(), u"December 2024"_s);

        viewSwitch->button(u"week"_s)->click();
        QVERIFY(!calendar->monthView());
        // Two weeks on from Monday 3 March is the 17th. The three month steps made in between have
        // not moved it.
        QCOMPARE(shownHeader(), u"Mar 17 – Mar 23, 2025"_s);

        // New events keep the position.
        calendar->setEvents({calEvent(u"new"_s, local(QDate(2025, 3, 18), 9))});
        test::drainEvents();
        QCOMPARE(calendar->weekOffset(), 2);
        // 18 March lies in the week on screen, so the chip appears without any navigation.
        QCOMPARE(chipDays().value(u"new"_s), QDate(2025, 3, 18));

        viewSwitch->button(u"month"_s)->click();
        click(u"calToday"_s);
        QVERIFY(calendar->monthView());
        QCOMPARE(shownHeader(), u"March 2025"_s);
        // Today was pressed in the month view, yet the hidden week position of 2 must be back at 0
        // as well.
        QCOMPARE(calendar->weekOffset(), 0);
        QCOMPARE(calendar->monthOffset(), 0);
    }

    void withoutToggleAlwaysWeeks()
    {
        open(QDate(2025, 3, 5), {}, false);
        // Searched by type without a name, so a view switch under another name would fail too.
        QVERIFY(!calendar->findChild<SegmentedControl *>());
        QVERIFY(shown(u"calMonthCell"_s).isEmpty());
        QCOMPARE(shown(u"calWeekDay"_s).size(), 7);
    }

    void chipColours_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<QColor>("color");
        // All three flags are set, so done has to outrank both of the others.
        QTest::newRow("done wins over overdue") << true << true << true << T::muted;
        // Colours are written as 0xAARRGGBB, but QColor ignores the alpha byte of such a number
        // and makes an opaque colour.
        QTest::newRow("overdue") << false << false << true << QColor(0xFFEF4444);
        QTest::newRow("customer") << true << false << false << QColor(0xFFF59E0B);
        QTest::newRow("internal") << false << false << false << QColor(0xFF8B5CF6);
    }

    void chipColours()
    {
        QFETCH(bool, customer);
        QFETCH(bool, done);
        QFETCH(bool, overdue);
        QFETCH(QColor, color);
        CalEvent e;
        e.isCustomer = customer;
        e.done = done;
        e.overdue = overdue;
        QCOMPARE(schedule_calendar::chipColor(e), color);
    }

    void channels_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("fixed name") << u"whatsapp"_s << u"WhatsApp"_s << u"chat"_s;
        QTest::newRow("translated") << u"email"_s << u"Email"_s << u"mail_outline"_s;
        QTest::newRow("translated, no fixed name") << u"meeting"_s << u"Meeting"_s << u"groups"_s;
        QTest::newRow("fixed name with odd case") << u"linkedin"_s << u"LinkedIn"_s << u"work_outline"_s;
        // An unknown channel is shown under its own key with the fallback icon, so a new value
        // from the server still gets a readable label.
        QTest::newRow("unknown: the key") << u"fax"_s << u"fax"_s << u"event_available"_s;
        QTest::newRow("none") << QString() << QString() << u"event_available"_s;
    }

    void channels()
    {
        QFETCH(QString, channel);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QCOMPARE(schedule_calendar::channelLabel(channel), label);
        QCOMPARE(schedule_calendar::channelIcon(channel), icon);
        // Matching names do not prove that an icon can be drawn, so the name is also resolved to a
        // code point, which must not be zero.
        QVERIFY2(icons::codepoint(icon), "the icon font has the glyph");
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it in the same file.
KELO_TEST_MAIN(TestScheduleCalendar)
#include "test_schedule_calendar.moc"
