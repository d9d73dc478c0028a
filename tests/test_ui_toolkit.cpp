// The modal frames, the shared small views and the toolkit pieces of src/ui.
#include "await.h"
#include "i18n/dash.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/corner.h"
#include "ui/corner_clearance.h"
#include "i18n/i18n.h"
#include "ui/date_time_pickers.h"
#include "ui/dialog_hosted.h"
#include "ui/detail_rows.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/initials_avatar.h"
#include "ui/menu_position.h"
#include "ui/scroll_body.h"
#include "ui/segmented_control.h"
#include "ui/snack_bar.h"
#include "ui/wheel_guard.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "widgets/action_icon_btn.h"
#include "widgets/clamp_text.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/date_time_field.h"
#include "widgets/pill.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <cmath>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A widget of a fixed height, for content of a known size.
QWidget *block(int height, QWidget *parent = nullptr)
{
    // Only the height is fixed; the width stays free, so the frame or layout around it decides
    // that. Without a parent the block belongs to no one until a layout or an owning widget takes
    // it.
    auto *w = new QWidget(parent);
    w->setFixedHeight(height);
    return w;
}

// Finds a route at any depth below the window and gives null when there is none, so the cases use
// it both to reach the open modal and to see that it is gone. A route whose deletion is still
// pending is found too, which is why its absence is polled with QTRY_VERIFY.
ModalRoute *openRoute(QWidget *window)
{
    return window->findChild<ModalRoute *>();
}

} // namespace

// Runs the toolkit's widgets in real windows: a case asks window() for a host, builds widgets or
// routes in it, sends input and compares geometry, text or signals. Qt Test calls a slot named
// x_data before x and runs x once per row, with cleanup() after each run, so no window is carried
// from one row to the next. Cases that await a result queue their clicks on a timer first, since
// the wait itself runs the event loop that delivers them. Process-wide state (theme, language, the
// corner's holder and card) outlives a window, so cleanup() or the case itself puts back what it
// changed.
class TestUiToolkit : public QObject
{
    Q_OBJECT
private:
    // Owns the case's host window, and through Qt's parent chain the widgets and routes built
    // inside it.
    std::unique_ptr<QWidget> window_;

    // A second call within one case deletes the former window with everything in it, so a pointer
    // got earlier must not be used after that. Failing to become active only warns: cases about
    // pure geometry can still pass, and those that depend on focus wait for activation themselves.
    QWidget *window(QSize size = QSize(1280, 800))
    {
        window_ = std::make_unique<QWidget>();
        if (!test::showAt(window_.get(), size, test::Shown::active))
            qWarning("the test window did not become active");
        return window_.get();
    }

    // A see-through layer over the whole of `w` that holds the corner's round
    // button, as the shell's does; the case's cleanup takes it away.
    static QWidget *holdCorner(QWidget *w)
    {
        auto *holder = new QWidget(w);
        // Taken from the window's size once. Nothing here makes the holder follow a later resize,
        // so a case that resizes the window sets the holder's geometry again.
        holder->setGeometry(w->rect());
        holder->setAttribute(Qt::WA_TransparentForMouseEvents);
        holder->show();
        corner::setHolder(holder);
        return holder;
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light"))); }
    void cleanup()
    {
        // The holder is a child of the window, so it is unregistered first; the other way round
        // the corner would for a moment be left with a holder that is already deleted.
        corner::setHolder(nullptr);
        window_.reset();
    }

    // A bar along the bottom keeps its last control left of the corner's round
    // button, at any window size; a bar elsewhere keeps its own margins.
    void barsKeepClearOfTheCornerButton()
    {
        QWidget *w = window(QSize(900, 600));
        auto *column = new QVBoxLayout(w);
        column->setContentsMargins(0, 0, 0, 0);
        // Builds a bar whose stretch pushes the button to the right end, so the button's right
        // edge shows the margin in force: 6 px in from the window's edge when nothing is in the
        // way. The bar is already in the column when it is handed to keepClear().
        const auto bar = [column](const QString &name) {
            auto *made = new QWidget;
            auto *row = new QHBoxLayout(made);
            row->setContentsMargins(0, 4, 6, 4);
            row->addStretch(1);
            auto *go = new QPushButton(u"Go"_s, made);
            go->setObjectName(name);
            row->addWidget(go);
            column->addWidget(made);
            corner::keepClear(made);
            return go;
        };
        QWidget *holder = holdCorner(w);
        QPushButton *top = bar(u"top"_s);
        column->addStretch(1);
        QPushButton *middle = bar(u"middle"_s);
        column->addStretch(1);
        QPushButton *bottom = bar(u"bottom"_s);
        // The order goes wider, then narrower, with the same widgets throughout, so a margin
        // worked out for one size and not renewed for the next would show up here.
        for (const QSize size : {QSize(900, 600), QSize(1440, 880), QSize(640, 700)}) {
            w->resize(size);
            holder->setGeometry(QRect(QPoint(0, 0), size));
            const QRect button = corner::buttonRect(size);
            // Laid out at this size: the top bar's button at its own margin.
            QTRY_COMPARE(top->mapTo(w, QPoint(top->width(), 0)).x(), size.width() - 6);
            // Makes sure the bottom button really reaches down to the round button's height.
            // Without this the next check could pass just because the two are not side by side.
            QTRY_VERIFY(bottom->isVisible() && bottom->mapTo(w, QPoint(0, bottom->height())).y() > button.top());
            QTRY_VERIFY2(bottom->mapTo(w, QPoint(bottom->width(), 0)).x() <= button.left(),
                         qPrintable(u"%1 px wide"_s.arg(size.width())));
        }
        // A card over the page's corner: the bar beside it ends left of it too, and takes its own margin back after.
        const QSize size = w->size();
        // At the last size, 640 x 700, this is x = 640 - 24 - 300 = 316 and y = 350 - 100 = 250,
        // 300 wide and 200 high. The middle bar sits halfway down between two equal stretches, so
        // it crosses the card's height range.
        const QRect card(size.width() - 24 - 300, size.height() / 2 - 100, 300, 200);
        corner::setCardPlace(card);
        // The card's place is process-wide and a failed check returns from the case at once, so
        // the guard clears it on that path too. On the normal path it only clears it a second
        // time.
        const auto unsetCard = qScopeGuard([] { corner::setCardPlace(QRect()); });
        QTRY_VERIFY(middle->mapTo(w, QPoint(middle->width(), 0)).x() <= card.left());
        // An empty rectangle means no card. The bar then has to give the borrowed room back and
        // return to its own 6 px.
        corner::setCardPlace(QRect());
        QTRY_COMPARE(middle->mapTo(w, QPoint(middle->width(), 0)).x(), size.width() - 6);
    }

    // A list under the corner's button scrolls on past its end by what the
    // button covers, so its last row comes up clear of it; a list away from
    // the corner, or one whose rows all fit, scrolls as before.
    void listsScrollTheirLastRowClearOfTheCornerButton()
    {
        QWidget *w = window(QSize(900, 600));
        auto *row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        // Makes a scroll area over content of a fixed height with one button at the very bottom.
        // The content's width follows the viewport, so only the vertical range matters: with
        // nothing in the way its maximum is the content height less the viewport height.
        const auto list = [row](int height, const QString &name) {
            auto *content = new QWidget;
            content->setFixedHeight(height);
            auto *rows = new QVBoxLayout(content);
            rows->addStretch(1);
            auto *last = new QPushButton(u"Last"_s);
            last->setObjectName(name);
            rows->addWidget(last, 0, Qt::AlignRight);
            auto *area = new QScrollArea;
            area->setWidgetResizable(true);
            area->setWidget(content);
            row->addWidget(area);
            corner::keepScrollClear(area);
            return area;
        };
        QWidget *holder = holdCorner(w);
        QScrollArea *left = list(2000, u"leftLast"_s);
        QScrollArea *right = list(2000, u"rightLast"_s);
        QScrollArea *shortOne = list(200, u"shortLast"_s);
        row->setStretch(2, 0);
        // The fixed width puts the short list in the right-hand 260 px of the window, under the
        // corner's button, and leaves the two long lists to share the rest away from it.
        shortOne->setFixedWidth(260);
        // The holder was made before the lists, so they were stacked above it; raising it puts it
        // over the page.
        holder->raise();
        // A positive range on a long list shows that the layout has run. The comparisons after
        // this do not wait, so they rely on it.
        QTRY_VERIFY(right->viewport()->height() > 0 && right->verticalScrollBar()->maximum() > 0);
        // The short list stands in the corner: its rows fit, nothing scrolls.
        QCOMPARE(shortOne->verticalScrollBar()->maximum(), 0);
        // The plain range, with no extra at the end: this list is away from the corner.
        QCOMPARE(left->verticalScrollBar()->maximum(), 2000 - left->viewport()->height());
        // Swap the short list out of the corner: the long one on the right reaches under the button.
        shortOne->hide();
        const QRect button = corner::buttonRect(w->size());
        // More than 2000 less the viewport height means that room was added past the content's
        // end. The scroll range is only recalculated after the hidden list has left the layout,
        // hence the wait.
        QTRY_VERIFY(right->verticalScrollBar()->maximum() > 2000 - right->viewport()->height());
        right->verticalScrollBar()->setValue(right->verticalScrollBar()->maximum());
        auto *last = right->findChild<QPushButton *>(u"rightLast"_s);
        // Compared in window coordinates, because the list and the corner's button have different
        // parents. With the list scrolled to its end, the bottom of the last row may touch the
        // button's top but not go below it.
        QTRY_VERIFY2(last->mapTo(w, QPoint(0, last->height())).y() <= button.top(),
                     qPrintable(u"the last row ends at %1, the button starts at %2"_s
                                    .arg(last->mapTo(w, QPoint(0, last->height())).y()).arg(button.top())));
        // The left list became wider when the short one went, but it still does not reach the
        // corner, so its range is the plain one as before.
        QCOMPARE(left->verticalScrollBar()->maximum(), 2000 - left->viewport()->height());

        // A card over the page (a call on a narrow window): the list goes on past its end up to the
        // card's top, and the bar keeps its controls left of it; without the card, as before.
        const QRect card(w->width() - 24 - 300, 200, 300, 240);
        corner::setCardPlace(card);
        const auto unsetCard = qScopeGuard([] { corner::setCardPlace(QRect()); });
        // The extra has to cover the stretch from the card's top to the viewport's bottom. For a
        // viewport of 600 px that is 600 - 200 = 400, so the maximum has to be at least 2000 - 600
        // + 400 = 1800.
        QTRY_VERIFY(right->verticalScrollBar()->maximum() >= 2000 - right->viewport()->height() + (right->viewport()->height() - card.top()));
        right->verticalScrollBar()->setValue(right->verticalScrollBar()->maximum());
        // The range may have grown again since the scroll position was set one line above, but the
        // last row only has to end at or above the card's top once things have settled.
        QTRY_VERIFY(last->mapTo(w, QPoint(0, last->height())).y() <= card.top());
        corner::setCardPlace(QRect());
        // Back to what the round button alone takes: some extra may remain, but less than 200 px,
        // well short of the 400 or so the card asked for.
        QTRY_VERIFY(right->verticalScrollBar()->maximum() < 2000 - right->viewport()->height() + 200);
    }

    // The page beneath a card in the corner gives up the card's column while
    // it keeps enough width beside it, else nothing (its lists keep clear instead).
    void roomForACornerCard_data()
    {
        // The columns are the window's area, the page's rectangle in it, the card's size and the
        // margins the page is expected to give up.
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("page");
        QTest::addColumn<QSize>("card");
        QTest::addColumn<QMargins>("room");
        // The card's left edge at 1440 - 24 - 380 = 1036; 16 px between it and the page.
        QTest::newRow("wide: beside") << QSize(1440, 880) << QRect(240, 56, 1200, 824) << QSize(380, 300)
                                      << QMargins(0, 0, 420, 0);
        // 800 - 420 leaves less than the least page width: no column.
        QTest::newRow("narrow: over the page") << QSize(800, 880) << QRect(0, 56, 800, 824) << QSize(380, 300)
                                               << QMargins();
        // A default QSize is invalid and stands for no card; the page then gives up nothing,
        // however wide it is.
        QTest::newRow("no card") << QSize(1440, 880) << QRect(240, 56, 1200, 824) << QSize() << QMargins();
    }
    void roomForACornerCard()
    {
        QFETCH(QSize, area);
        QFETCH(QRect, page);
        QFETCH(QSize, card);
        QFETCH(QMargins, room);
        QCOMPARE(corner::roomFor(area, page, card), room);
        // A second look at the same answer from the geometry's side. In the wide row the page ends
        // at 1440 - 420 = 1020 and the card starts at 1036, so they stay apart. Rows without room
        // are left out, since there the card does lie over the page or is not there at all.
        if (!room.isNull())
            QVERIFY(!page.marginsRemoved(room).intersects(corner::cardRect(area, card)));
    }

    // A menu opens under and right of where it was asked for when it fits in
    // the window, else above it or leftwards to its right edge, never outside.
    void menuPlacedInsideTheWindow_data()
    {
        // The rectangle is what the menu opens from: of zero size for a point, of a button's size
        // for a button. The menu in these rows is 200 x 300.
        QTest::addColumn<QRect>("from");
        QTest::addColumn<QPoint>("topLeft");
        const QRect area(100, 50, 800, 600);   // right edge 900, bottom 650
        QTest::newRow("room under the point") << QRect(200, 100, 0, 0) << QPoint(200, 100);
        // To the right it would end at 850 + 200 = 1050, past the window's 900, so it opens
        // leftwards and its right edge lands on the point.
        QTest::newRow("by the right edge") << QRect(850, 100, 0, 0) << QPoint(850 - 200, 100);
        // Downwards it would end at 600 + 300 = 900, past 650, so its bottom edge lands on the
        // point instead.
        QTest::newRow("by the bottom edge") << QRect(200, 600, 0, 0) << QPoint(200, 600 - 300);
        // The button spans x 860 to 890. The menu starts under it at 100 + 20 = 120 and lines up
        // with its right edge, not its left: 890 - 200 = 690.
        QTest::newRow("under a button by the right edge") << QRect(860, 100, 30, 20) << QPoint(890 - 200, 120);
        // Opening upwards starts from the button's top, 620, and not from its bottom, 640, so the
        // menu does not cover the button.
        QTest::newRow("under a button by the bottom") << QRect(200, 620, 30, 20) << QPoint(200, 620 - 300);
        // Nothing to flip here: the point is left of the window, so the menu is moved in to the
        // left edge at 100.
        QTest::newRow("a point left of the window") << QRect(20, 100, 0, 0) << QPoint(100, 100);
        // Flipping alone gives 1800 and 1700, still outside, so the result is held to the last
        // place that fits: 700 and 350.
        QTest::newRow("a point past the corner") << QRect(2000, 2000, 0, 0) << QPoint(900 - 200, 650 - 300);
    }
    void menuPlacedInsideTheWindow()
    {
        QFETCH(QRect, from);
        QFETCH(QPoint, topLeft);
        QCOMPARE(ui::placedInside(QSize(200, 300), from, QRect(100, 50, 800, 600)), topLeft);
        // A menu wider than the window keeps the asked place on that axis.
        QCOMPARE(ui::placedInside(QSize(900, 300), QRect(200, 100, 0, 0), QRect(100, 50, 800, 600)).x(), 200);
    }

    // A date box reads in every state: its text stands out from its fill
    // when empty (the hint) or set, at rest, under the pointer and pressed.
    void wrappedLines_data()
    {
        // The rows are split by their own line breaks first, and maxLines then limits the result.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("short") << u"Digest"_s << 2 << QStringList{u"Digest"_s};
        QTest::newRow("line breaks stay") << u"a\nb"_s << 2 << QStringList{u"a"_s, u"b"_s};
        // Three pieces for two lines: the second line takes "b" and "c" joined by a blank, so no
        // text is dropped just because it stood on a line of its own.
        QTest::newRow("the last line takes the rest") << u"a\nb\nc"_s << 2 << QStringList{u"a"_s, u"b c"_s};
        // No text gives no lines at all, not one empty line.
        QTest::newRow("empty") << QString() << 2 << QStringList();
    }
    // The label is never shown; linesAt() works out the lines for a given width. At 300 px each
    // piece fits on one line, so only the breaks and the limit decide the outcome.
    void wrappedLines()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(QStringList, lines);
        ElidedLabel label(text);
        label.setMaxLines(maxLines);
        QCOMPARE(label.linesAt(300), lines);
    }

    // Sixty words at 200 px need far more than three lines, so the text must be cut, and only the
    // last line may carry the ellipsis.
    void wrappedLongTextEndsInAnEllipsis()
    {
        ElidedLabel label(u"word "_s.repeated(60).trimmed());
        label.setMaxLines(3);
        const QStringList lines = label.linesAt(200);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.last().endsWith(u'…'));
        QVERIFY(!lines.first().endsWith(u'…'));
        // Three lines are two steps from line to line plus one font height: the last line is
        // counted without the spacing below it.
        QCOMPARE(label.heightForWidth(200), 2 * label.fontMetrics().lineSpacing() + label.fontMetrics().height());
        label.setLineHeight(1.5);
        // The factor stretches the steps between the lines, not the last line, and each step is
        // rounded by itself. With a spacing of 17 px a step is 25.5, rounded to 26, so two steps
        // give 52 and not the 51 that rounding the sum would give.
        QCOMPARE(label.heightForWidth(200), 2 * qRound(label.fontMetrics().lineSpacing() * 1.5) + label.fontMetrics().height());
    }

    void dateFieldReadable_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("state");
        // Six rows: each of the three looks for an empty field and for one that holds a date.
        for (const bool set : {false, true}) {
            for (const char *state : {"rest", "hover", "pressed"}) {
                QTest::addRow("%s, %s", set ? "set" : "empty", state) << set << QString::fromLatin1(state);
            }
        }
    }

    // Judges the drawn pixels, not the style's settings: it takes the box's picture, finds the
    // fill as the most frequent colour and then looks for the strongest contrast against it in the
    // text area.
    void dateFieldReadable()
    {
        QFETCH(bool, set);
        QFETCH(QString, state);
        QWidget *w = window(QSize(400, 200));
        auto *layout = new QVBoxLayout(w);
        const std::optional<QDateTime> value = set ? std::optional(QDateTime(QDate(2026, 3, 5), QTime(9, 30))) : std::nullopt;
        auto *field = new DateTimeField(QStringLiteral("due"), QStringLiteral("Due"), QStringLiteral("Pick a day"), value,
                                        QDate(2020, 1, 1), QDate(2035, 1, 1));
        layout->addWidget(field);
        layout->addStretch();
        // The field derives its parts' object names from its own key, here "due" followed by
        // "Box".
        auto *box = field->findChild<QPushButton *>(QStringLiteral("dueBox"));
        // The picture is only worth reading once the layout has given the box its real width.
        QTRY_VERIFY(box->isVisible() && box->width() > 100);
        // The hover and pressed looks are set directly on the button, so the case does not depend
        // on where the real pointer is.
        if (state == u"hover")
            box->setAttribute(Qt::WA_UnderMouse, true);
        if (state == u"pressed")
            box->setDown(true);
        const QImage image = box->grab().toImage();
        // The fill is the colour of most pixels; the text is the one farthest from it.
        QHash<QRgb, int> counts;
        // Counts how often each colour occurs. The loops run over the image's own size, so a
        // screen with a pixel ratio above 1 only adds pixels and does not shift the result.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        QRgb fill = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most)
                most = it.value(), fill = it.key();
        // Relative luminance as WCAG defines it: each channel is scaled to 0..1 and made linear,
        // then the three are weighted by how bright the eye sees them. Black gives 0 and white
        // gives 1.
        const auto luminance = [](QRgb c) {
            const auto lin = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
        };
        // 1 is the lowest possible ratio, that of a colour against itself, so the search can only
        // raise it.
        double best = 1;
        // Only the text area: left of the icon or clear button.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width() * 2 / 3; ++x) {
                // The lighter of the two goes on top, so the ratio works the same for dark text on
                // light and light on dark. White against black gives 1.05 / 0.05 = 21.
                const double a = luminance(image.pixel(x, y)), b = luminance(fill);
                best = qMax(best, (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05));
            }
        }
        // The best pixel counts, not the average: the soft edges of letters are blends of text and
        // fill and would pull an average down.
        QVERIFY2(best >= 3.0, qPrintable(QStringLiteral("contrast %1 on %2").arg(best).arg(QColor(fill).name())));
        QVERIFY2(QColor(fill).lightness() > 150, qPrintable(QColor(fill).name()));   // the field's light fill, not the accent
    }

    // The weekday row tells every day apart, in every language, and the day
    // in the grid is named in full.
    void weekdayNamesApart_data()
    {
        QTest::addColumn<QString>("lang");
        for (const char *lang : {"hy", "ru", "en", "es", "fr"})
            QTest::newRow(lang) << QString::fromLatin1(lang);
    }

    void weekdayNamesApart()
    {
        QFETCH(QString, lang);
        // Remembered because setLanguage() changes the language for the whole process and later
        // cases expect the one they started with.
        const QString before = L10n::currentLang();
        L10n l10n;   // the state is process-wide
        l10n.setLanguage(lang);
        QWidget *w = window(QSize(800, 700));
        // The picker is opened without waiting for its result, so the case can look at it while it
        // stands open; the task is kept and awaited at the end.
        auto task = pickers::showDatePicker(w, QDate(2026, 3, 5));
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY((calendar = w->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"))));
        // Qt's own object name for the grid inside a QCalendarWidget. The calendar offers no
        // public accessor for that view, so the case depends on this name.
        auto *grid = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        // Equal names collapse in a set, so seven entries mean that all seven differ. Row 0 of the
        // grid's model holds the weekday names; reading columns 0 to 6 assumes that no week-number
        // column stands before them.
        QSet<QString> names;
        for (int column = 0; column < 7; ++column)
            names.insert(grid->model()->index(0, column).data().toString());
        QCOMPARE(names.size(), 7);
        // Qt counts weekdays from Monday = 1, so 4 is Thursday, the weekday of 5 March 2026. The
        // expected name comes from Qt's locale data and not from the app's own strings.
        const QLocale locale(lang);
        QVERIFY2(grid->accessibleName().contains(locale.dayName(4)), qPrintable(grid->accessibleName()));
        QVERIFY2(grid->accessibleName().contains(QStringLiteral("2026")), qPrintable(grid->accessibleName()));
        // Escape closes the picker so that its task can finish. Awaiting it also checks that
        // closing in this way counts as a normal end and not as a failure.
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(test::await(std::move(task)).ok());
        l10n.setLanguage(before);
    }

    // A label column keeps its width but never cuts a word: a word longer
    // than the column widens it, and a long label wraps to more lines.
    void detailLabelsWhole_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("one long word") << QStringLiteral("Առաքմանհասցեատիրոջհեռախոսահամար");
        QTest::newRow("many short words") << QStringLiteral("Date of the last payment made by the customer");
    }

    void detailLabelsWhole()
    {
        QFETCH(QString, label);
        QWidget *w = window(QSize(600, 300));
        auto *layout = new QVBoxLayout(w);
        auto *column = new QVBoxLayout;
        layout->addLayout(column);
        layout->addStretch();
        // 120 is the column's least width; the two kinds of label have to cope with it
        // differently.
        ui::addDetailRow(column, label, QStringLiteral("value"), 120);
        // Relies on the label standing before the value among the row's children, since the first
        // QLabel found is taken to be the caption.
        auto *caption = w->findChild<QLabel *>();
        QTRY_VERIFY(caption && caption->isVisible());
        // Settles the layout now, so the sizes read below are final and not those from before the
        // text was wrapped.
        w->layout()->activate();
        const QFontMetrics metrics(caption->font());
        // Wrapping breaks a label at its blanks, so the longest single word decides how narrow the
        // column may be. The contents rectangle is used since a label's margins leave no room for
        // text.
        for (const QString &word : label.split(QLatin1Char(' ')))
            QVERIFY2(caption->contentsRect().width() >= metrics.horizontalAdvance(word), qPrintable(word));
        QVERIFY(caption->width() >= 120);
        // A wrapped label needs more height the narrower it is. A row lower than that would cut
        // off the last lines even though each word fits the width.
        QVERIFY2(caption->height() >= caption->heightForWidth(caption->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(caption->height()).arg(caption->heightForWidth(caption->width()))));
    }

    // The rows of one block share their label column: as wide as the widest
    // label on one line when the row has room, at most 40 % of the row when
    // it has not (the longer labels then wrap); the values line up either way.
    void detailRowsShareOneColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("room for every label") << 900 << true;
        QTest::newRow("a narrow block") << 420 << false;
    }

    void detailRowsShareOneColumn()
    {
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        // Labels of clearly different lengths: a column measured for each row by itself would put
        // the three values at three different places.
        const QStringList labels{QStringLiteral("Կարգավիճակ"), QStringLiteral("Վճարման ենթակա գումար"),
                                 QStringLiteral("Պահանջվում է առաքում, վերջնաժամկետ")};
        QWidget *w = window(QSize(width, 400));
        auto *column = new QVBoxLayout(w);
        QList<QLabel *> values;
        // 140 is the least column width. addDetailRow() returns the value's label, from which the
        // case reaches the row and its caption.
        for (const QString &label : labels)
            values.append(ui::addDetailRow(column, label, QStringLiteral("530,000.00 AMD"), 140));
        column->addStretch(1);
        for (QLabel *value : std::as_const(values))
            value->parentWidget()->show();
        QTRY_VERIFY(values.first()->isVisible() && values.first()->x() > 0);
        // Each value's x is relative to its own row, and the rows start at the same left edge, so
        // equal numbers mean that the values line up. The shared width may only settle after the
        // first layout, hence the wait.
        QTRY_VERIFY(values.at(1)->x() == values.first()->x() && values.last()->x() == values.first()->x());
        const QWidget *row = values.first()->parentWidget();
        for (QLabel *value : std::as_const(values)) {
            auto *caption = value->parentWidget()->findChild<QLabel *>();
            // Guards the search above: the first label in a row must be the caption and not the
            // value itself.
            QVERIFY(caption != value && caption->width() >= 140);
            const bool whole = caption->contentsRect().width() >= caption->fontMetrics().horizontalAdvance(caption->text());
            if (oneLine)
                QVERIFY2(whole, qPrintable(caption->text()));
            else
                QVERIFY(caption->width() <= row->width() * 2 / 5);
        }
    }

    void frameWidths_data()
    {
        QTest::addColumn<bool>("form");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("expected");
        QTest::newRow("modal default") << false << 640.0 << 1280 << 640;
        QTest::newRow("form default") << true << 640.0 << 1280 << 640;
        // A window takes 80 px off a modal's width and 64 off a form's: 1000 - 80 = 920 here and
        // 1000 - 64 = 936 in the next row.
        QTest::newRow("modal capped by window") << false << 1200.0 << 1000 << 920;
        QTest::newRow("form capped by window") << true << 1200.0 << 1000 << 936;
        // A width asked for below 320 is raised to 320 as long as the window has room for it.
        QTest::newRow("modal lower bound") << false << 200.0 << 1280 << 320;
        QTest::newRow("form lower bound") << true << 200.0 << 1280 << 320;
        // Narrower than bound and margins: keep the margins.
        QTest::newRow("modal narrow window") << false << 640.0 << 360 << 280;
        // The lower bound gives way to the margins: 360 - 64 = 296, although that is less than
        // 320.
        QTest::newRow("form narrow window") << true << 640.0 << 360 << 296;
    }

    void frameWidths()
    {
        QFETCH(bool, form);
        QFETCH(double, maxWidth);
        QFETCH(int, windowWidth);
        QFETCH(int, expected);
        const RouteGeometry g = form ? responsive::formRouteGeometry({.maxWidth = maxWidth})
                                     : responsive::appModalGeometry({.maxWidth = maxWidth});
        // The bare calculation first, without any widget, so that a failure here can be told from
        // one in how the route applies it.
        QCOMPARE(ModalRoute::frameWidth(g, windowWidth), expected);

        // The same on screen, and again after the window is resized.
        QWidget *host = window(QSize(1400, 800));
        ModalRoute *route =
            form ? responsive::makeFormRoute(host, [](QWidget *p) { return block(100, p); }, {.maxWidth = maxWidth})
                 : responsive::makeAppModal(host, [](QWidget *p) { return block(100, p); }, {.maxWidth = maxWidth});
        route->open();
        // The window opens at 1400 and changes size while the route is open, so the route has to
        // follow its parent and not just measure it once. The checks do not wait, so it has to
        // have followed by the time resize() returns.
        host->resize(windowWidth, 800);
        QCOMPARE(route->frame()->width(), expected);
        // The route itself covers the whole window, as the barrier around its frame; only the
        // frame has the calculated width.
        QCOMPARE(route->geometry(), host->rect());
        route->reject();
    }

    void modalHeights_data()
    {
        QTest::addColumn<bool>("fillHeight");
        QTest::addColumn<int>("contentHeight");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("scrolls");
        // In an 800 px window 720 is the most a modal takes. With fillHeight it takes that even
        // for 100 px of content; without it the frame shrinks to the content, and taller content
        // scrolls inside.
        QTest::newRow("fill, short content") << true << 100 << 720 << false;
        QTest::newRow("short content") << false << 100 << 100 << false;
        QTest::newRow("long content") << false << 2000 << 720 << true;
    }

    void modalHeights()
    {
        QFETCH(bool, fillHeight);
        QFETCH(int, contentHeight);
        QFETCH(int, expected);
        QFETCH(bool, scrolls);
        QWidget *host = window(QSize(1280, 800));
        ModalRoute *route = responsive::makeAppModal(
            host, [contentHeight](QWidget *p) { return block(contentHeight, p); }, {.fillHeight = fillHeight});
        route->open();
        QCOMPARE(route->frame()->height(), expected);
        QCOMPARE(route->frame()->geometry().center().y(), host->rect().center().y());
        // A modal that fills its height may come without a scroll body, since its content gets the
        // full height itself. Without fillHeight the body has to be there, and its range shows
        // whether the content really overflows.
        if (auto *body = route->findChild<ScrollBody *>()) {
            QTRY_COMPARE(body->verticalScrollBar()->maximum() > 0, scrolls);
        } else {
            QVERIFY(fillHeight);
        }
        route->reject();
    }

    // A form takes its full share of the window even around 100 px of content, unless fitHeight
    // asks it to follow the content, which gives exactly 100.
    void formRouteHeights()
    {
        QWidget *host = window(QSize(1280, 800));
        ModalRoute *full = responsive::makeFormRoute(host, [](QWidget *p) { return block(100, p); }, {});
        full->open();
        QCOMPARE(full->frame()->height(), 736);   // 92 % of 800
        full->reject();
        ModalRoute *fit = responsive::makeFormRoute(host, [](QWidget *p) { return block(100, p); }, {.fitHeight = true});
        fit->open();
        QCOMPARE(fit->frame()->height(), 100);
        fit->reject();
    }

    void modalCompletesWithTheContentsValue()
    {
        QWidget *host = window();
        // Queued before the modal opens and run by the event loop inside await(), when the route
        // already exists. Clicking directly is not possible here, since the call below does not
        // return until the modal has closed.
        QTimer::singleShot(0, host, [host] {
            auto *pick = openRoute(host)->findChild<QPushButton *>(QStringLiteral("pick"));
            QTest::mouseClick(pick, Qt::LeftButton);
        });
        // The result has two layers: outcome.value tells that the task finished, and the optional
        // inside it whether the modal was closed with a value. The type passed to closeRoute() has
        // to match the QString asked for here.
        const auto outcome = test::await(responsive::showAppModal<QString>(host, [](QWidget *parent) {
            auto *button = new QPushButton(QStringLiteral("Pick"), parent);
            button->setObjectName(QStringLiteral("pick"));
            QObject::connect(button, &QPushButton::clicked, button,
                             [button] { responsive::closeRoute(button, QStringLiteral("picked")); });
            return button;
        }));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(outcome.value->value_or(QString()), QStringLiteral("picked"));
        QTRY_VERIFY(!openRoute(host));   // deleted afterwards
    }

    void closeButtonAndEscapeGiveNoValue_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("escape") << true;
    }

    void closeButtonAndEscapeGiveNoValue()
    {
        QFETCH(bool, escape);
        QWidget *host = window();
        QTimer::singleShot(0, host, [host, escape] {
            ModalRoute *route = openRoute(host);
            // right() is the last pixel inside a rectangle, so in a frame of width w a gap of 6 px
            // puts it at w - 1 - 6 = w - 7.
            auto *close = route->findChild<QToolButton *>(QStringLiteral("modalClose"));
            // Over the top right corner, 6 px in.
            QCOMPARE(close->geometry().topRight(), QPoint(route->frame()->width() - 7, 6));
            // The key goes to the line edit that holds the focus and not to the route, so this
            // also shows that a focused field lets Escape through to the modal.
            if (escape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(close, Qt::LeftButton);
        });
        const auto outcome = test::await(responsive::showAppModal<QString>(
            host, [](QWidget *parent) { return new QLineEdit(parent); }));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        // Finished without failure, yet holding no value: that is how a caller tells a dismissed
        // modal from one that was answered.
        QVERIFY(!outcome.value->has_value());
    }

    void aTopRowStaysClearOfTheCloseButton_data()
    {
        QTest::addColumn<int>("padding");   // the content's own margin
        QTest::addColumn<int>("reach");     // from the frame's right edge to the row's end
        // The expected reach is the larger of the content's margin and 46: margins of 16 and 22
        // are both brought up to 46, while one of 60 is already past the corner and gets nothing
        // added.
        QTest::newRow("a narrow margin") << 16 << 46;
        QTest::newRow("a sheet's usual margin") << 22 << 46;
        QTest::newRow("a margin wider than the corner") << 60 << 60;
    }

    void aTopRowStaysClearOfTheCloseButton()
    {
        QFETCH(int, padding);
        QFETCH(int, reach);
        // Filled in by the builder and read after the route is open. A QPointer turns null when
        // the button is deleted, so the wait below can test it without touching a dead widget.
        QPointer<QWidget> end;
        const responsive::ContentBuilder build = [padding, &end](QWidget *parent) {
            auto *content = new QWidget(parent);
            QVBoxLayout *column = ui::paddedColumn(content, {padding, padding, padding, padding}, 0);
            auto *row = new QHBoxLayout;
            row->addWidget(new QLabel(QStringLiteral("Title")), 1);
            end = new QPushButton(QStringLiteral("End"));
            row->addWidget(end);
            // The padding is passed along so that only the missing part is added: 46 - 16 = 30 px
            // for the narrowest row and nothing for the widest.
            ModalRoute::clearCloseCorner(row, padding);
            column->addLayout(row);
            return content;
        };
        QPointer<ModalRoute> route = responsive::makeAppModal(window(), build, {});
        route->open();
        auto *close = route->findChild<QToolButton *>(QStringLiteral("modalClose"));
        QTRY_VERIFY(end && end->isVisible() && close->isVisible());
        // The last pixel of the row's end in the frame's coordinates. The button is nested deeper
        // than the close button, so their own x values could not be compared.
        const auto endRight = [&] { return end->mapTo(route->frame(), QPoint(end->width() - 1, 0)).x(); };
        QTRY_COMPARE(route->frame()->width() - 1 - endRight(), reach);
        QVERIFY(endRight() < close->geometry().left());
        route->reject();
        // The QPointer is null if closing has already deleted the route, and deleting null does
        // nothing; otherwise the route goes now, before the variables its builder refers to.
        delete route;
    }

    void barrierClicks_data()
    {
        QTest::addColumn<bool>("form");
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("modal, dismissible") << false << true;
        QTest::newRow("modal, not dismissible") << false << false;
        QTest::newRow("form, by default not") << true << false;
        QTest::newRow("form, barrier dismissible") << true << true;
    }

    void barrierClicks()
    {
        QFETCH(bool, form);
        QFETCH(bool, dismissible);
        QWidget *host = window();
        const auto build = [](QWidget *p) { return block(100, p); };
        // The two kinds name the switch differently, barrierDismissible for a form and dismissible
        // for a modal; the case maps its one column onto both.
        ModalRoute *route = form ? responsive::makeFormRoute(host, build, {.barrierDismissible = dismissible})
                                 : responsive::makeAppModal(host, build, {.dismissible = dismissible});
        QSignalSpy finished(route, &QDialog::finished);
        route->open();
        // The route covers the window while its frame sits centred, so 5 px from the corner is on
        // the barrier.
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(finished.count(), dismissible ? 1 : 0);
        // A click inside the frame never closes.
        if (!dismissible) {
            // This click too is sent to the route and not to a child, so the route has to judge by
            // the position whether it hit the barrier.
            QTest::mouseClick(route, Qt::LeftButton, {}, route->frame()->geometry().center());
            QCOMPARE(finished.count(), 0);
            // Only the route that survived the clicks still has to be closed; the other one has
            // finished already.
            route->reject();
        }
    }

    void tabStaysInsideTheModal()
    {
        QWidget *host = window();
        // A field outside the modal that could take the focus: without one, Tab would have nowhere
        // to escape to. It also shows at the end whether the focus comes back to where it was.
        auto *behind = new QLineEdit(host);
        behind->show();
        behind->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(host));
        ModalRoute *route = responsive::makeAppModal(host, [](QWidget *p) {
            auto *panel = new QWidget(p);
            auto *column = new QVBoxLayout(panel);
            column->addWidget(new QLineEdit);
            column->addWidget(new QLineEdit);
            return panel;
        }, {});
        route->open();
        QVERIFY(route->isAncestorOf(QApplication::focusWidget()));
        // Even rounds step forward twice, odd rounds go back and forward again. That makes six net
        // steps, more than the two fields and a close button offer, so the focus has to wrap
        // round. The odd rounds check the same in the other direction.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(route->isAncestorOf(QApplication::focusWidget()));
        }
        route->reject();
        // Closing the modal gives the focus back to the field that had it before, so typing can go
        // on where it stopped.
        QCOMPARE(QApplication::focusWidget(), behind);
    }

    void modalEndsWhenItsWindowGoes()
    {
        // Not taken from window(): this window is deleted in the middle of the wait, and window_
        // would then own a dead pointer.
        auto *host = new QWidget;
        host->resize(800, 600);
        host->show();
        // Fires while await() is running, after the modal has opened on the window it deletes.
        QTimer::singleShot(20, [host] { delete host; });
        const auto outcome = test::await(responsive::showAppModal<QString>(
            host, [](QWidget *p) { return block(50, p); }), 3000);
        // The waiting caller has to be released when the window takes the route with it. Hanging
        // until the 3000 ms limit or ending in a failure would both be wrong; the result is the
        // same as for a dismissed modal.
        QVERIFY(!outcome.timedOut);
        QVERIFY(outcome.ok());
        QVERIFY(!outcome.value->has_value());
    }

    void formsKnowWhetherTheyAreHosted()
    {
        QWidget *host = window();
        std::optional<bool> hosted;
        const auto build = [&hosted](QWidget *parent) {
            auto *form = new QPushButton(QStringLiteral("Save"), parent);
            // Asked while the form is still being built, so the answer has to follow from the
            // parent it was given and not from anything set up later.
            hosted = DialogHosted::of(form);
            QObject::connect(form, &QPushButton::clicked, form, [form] { responsive::closeRoute(form, true); });
            return form;
        };
        // First directly in the window, with no route around it. The same builder then runs inside
        // a form route, so the two answers differ only by where the form stands.
        build(host);
        QCOMPARE(hosted, std::optional<bool>(false));

        QTimer::singleShot(0, host, [host] {
            // The first QPushButton in the route is the form's own: the route's close button is a
            // QToolButton and does not match.
            QTest::mouseClick(openRoute(host)->findChild<QPushButton *>(), Qt::LeftButton);
        });
        const auto outcome = test::await(responsive::openFormRoute<bool>(host, build));
        QCOMPARE(hosted, std::optional<bool>(true));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, std::optional<bool>(true));
    }

    void dialogShellLayout_data()
    {
        QTest::addColumn<bool>("withFooter");
        QTest::addColumn<bool>("withAction");
        QTest::newRow("bare") << false << false;
        QTest::newRow("footer and action") << true << true;
    }

    void dialogShellLayout()
    {
        QFETCH(bool, withFooter);
        QFETCH(bool, withAction);
        QWidget *host = window(QSize(600, 400));
        auto *column = new QVBoxLayout(host);
        QList<QWidget *> actions;
        if (withAction)
            actions.append(new QPushButton(QStringLiteral("Act")));
        QWidget *body = block(40);
        // Tags in the title test that it is shown as typed. The body and the buttons are made
        // without a parent and handed over to the shell.
        auto *shell = new DialogShell(QStringLiteral("<b>Edit</b> contact"), body, actions,
                                      withFooter ? new QPushButton(QStringLiteral("Save")) : nullptr);
        column->addWidget(shell);
        QVERIFY(QTest::qWaitForWindowExposed(host));

        const auto frames = shell->findChildren<QFrame *>();
        // Dividers are ordinary frames marked by a "kind" property, so they are counted by that
        // and not by a class of their own.
        const auto dividers = std::count_if(frames.cbegin(), frames.cend(), [](const QFrame *f) {
            return f->property("kind") == QStringLiteral("divider");
        });
        // One divider belongs to the header and is there in each case; the second comes only with
        // a footer.
        QCOMPARE(dividers, withFooter ? 2 : 1);
        auto *title = shell->findChild<ElidedLabel *>(QStringLiteral("dialogShellTitle"));
        QCOMPARE(title->text(), QStringLiteral("<b>Edit</b> contact"));   // shown as it is
        auto *close = shell->findChild<QToolButton *>(QStringLiteral("dialogShellClose"));
        QVERIFY(!close->accessibleName().isEmpty());
        QTRY_VERIFY(close->geometry().left() > title->geometry().left());   // laid out
        // right() is the last pixel inside, hence the - 1: a title ending at pixel 99 and a button
        // starting at 104 have 104 - 99 - 1 = 4 px between them.
        const int gap = close->geometry().left() - title->geometry().right() - 1;
        // Actions stand between the title and the close button, so with one of them the gap has to
        // be larger than the bare 4 px.
        if (withAction)
            QVERIFY(gap > 4);
        else
            QCOMPARE(gap, 4);
        // The body starts well under the title, past the header's divider.
        QVERIFY(body->mapTo(shell, QPoint()).y() - title->geometry().bottom() >= 16);
    }

    void pillStartsWithItsDotOrLabel()
    {
        const Pill plain(QStringLiteral("Active"), QColor(0x10B981));
        // 9 px of padding before the text. A dot adds its 6 px and a 5 px gap, so the label moves
        // to 20 and the pill grows by the same 11.
        QCOMPARE(plain.labelOffset(), 9);
        const Pill dotted(QStringLiteral("Active"), QColor(0x10B981), true);
        QCOMPARE(dotted.labelOffset(), 9 + 6 + 5);
        QCOMPARE(dotted.sizeHint().width() - plain.sizeHint().width(), 11);
        QCOMPARE(plain.accessibleName(), QStringLiteral("Active"));
    }

    // A pill or a line squeezed by its row below its text's width ends in an
    // ellipsis, never clipped, and shows the whole text on hover; given its
    // room, it shows the text whole and has no tooltip to show.
    void squeezedTextEllipsisAndHover_data()
    {
        QTest::addColumn<bool>("pill");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("cut");
        QTest::newRow("pill, room to spare") << true << 400 << false;
        QTest::newRow("pill, squeezed") << true << 70 << true;
        QTest::newRow("line, room to spare") << false << 400 << false;
        QTest::newRow("line, squeezed") << false << 70 << true;
    }

    void squeezedTextEllipsisAndHover()
    {
        QFETCH(bool, pill);
        QFETCH(int, room);
        QFETCH(bool, cut);
        const QString text = QStringLiteral("Spring sofa sale, the whole week");
        // A row of that width inside the window (a window would widen to its content).
        auto *host = new QWidget(window(QSize(500, 100)));
        host->setGeometry(0, 0, room, 40);
        auto *row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        // The two branches have different pointer types, so one is cast to give the conditional a
        // common type. The case keeps the plain QWidget and casts back where it needs the real
        // one.
        QWidget *shown = pill ? static_cast<QWidget *>(new Pill(text, QColor(0x3B82F6)))
                              : elidedLine(text, 13, T::text);
        // A line takes what its row leaves; a pill keeps to its text.
        row->addWidget(shown, pill ? 0 : 1);
        row->addStretch(pill ? 1 : 0);
        host->show();
        // What is really drawn, through each class's own accessor. value(0) gives an empty string
        // when there is no line, where an index would be out of range.
        const auto drawn = [pill, shown] {
            return pill ? static_cast<Pill *>(shown)->shownLabel() : static_cast<ElidedLabel *>(shown)->linesAt(shown->width()).value(0);
        };
        QTRY_VERIFY(shown->width() > 0 && shown->width() <= room);   // laid out
        QCOMPARE(drawn().endsWith(u'…'), cut);
        QCOMPARE(drawn() == text, !cut);

        // The tooltip is shared by the whole process, so one left from an earlier row must be gone
        // before its visibility can mean anything.
        QToolTip::hideText();
        // A tooltip event sent by hand stands in for resting the pointer on the widget and spares
        // the wake-up delay. It is handled before sendEvent() returns, so the result can be read
        // straight away.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), shown->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(shown, &help);
        QCOMPARE(QToolTip::isVisible(), cut);
        if (cut)
            QVERIFY2(QToolTip::text().contains(text), qPrintable(QToolTip::text()));
        QToolTip::hideText();
    }

    void clampRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<bool>("clamped");
        const QString word30 = QString(30, u'a');
        // Text of blanks alone counts as nothing to show and becomes a dash. It is not marked as
        // clamped, so there is no longer text to open.
        QTest::newRow("blanks") << QStringLiteral("   \t ") << 40 << i18n::kDash << false;
        QTest::newRow("exactly the limit") << QString(40, u'x') << 40 << QString(40, u'x') << false;
        QTest::newRow("trimmed first") << QStringLiteral("  short  ") << 12 << QStringLiteral("short") << false;
        // The next two rows hold the rule from both sides: a blank at 30 of 40 is near enough to
        // the limit to cut there, while one at 20 would throw away half the room, so the word is
        // cut instead: 20 + 1 + 19 = 40.
        QTest::newRow("blank at 30 of 40")
            << (word30 + u' ' + QString(29, u'b')) << 40 << word30 << true;
        QTest::newRow("blank at 20 of 40, cut inside a word")
            << (QString(20, u'a') + u' ' + QString(39, u'b')) << 40
            << (QString(20, u'a') + u' ' + QString(19, u'b')) << true;
        QTest::newRow("no blank") << QString(60, u'z') << 40 << QString(40, u'z') << true;
        // The first 40 characters are 38 letters and two blanks; the blanks go, so an ellipsis set
        // after the piece would follow the last letter directly.
        QTest::newRow("trailing blanks removed")
            << (QString(38, u'a') + QStringLiteral("  bcd")) << 40 << QString(38, u'a') << true;
        // The 13th code unit is the first half of an emoji: never split the pair.
        QTest::newRow("no half emoji")
            << (QString(12, u'a') + QStringLiteral("😀😀😀")) << 13 << QString(12, u'a') << true;
    }

    // clamp() is static and free of widgets, so the rules are checked on strings alone. The limit
    // counts UTF-16 code units, which is why the emoji row matters: each of its emoji takes two.
    void clampRules()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, piece);
        QFETCH(bool, clamped);
        const ClampText::Piece result = ClampText::clamp(text, maxChars);
        QCOMPARE(result.text, piece);
        QCOMPARE(result.clamped, clamped);
    }

    void clampTextOpensTheWholeText()
    {
        QWidget *host = window();
        auto *column = new QVBoxLayout(host);
        auto *blank = new ClampText(QStringLiteral("   "), 20);
        const QString full = QStringLiteral("  First line of a long <i>note</i>\nsecond line of it  ");
        auto *longText = new ClampText(full, 20);
        column->addWidget(blank);
        column->addWidget(longText);
        QVERIFY(QTest::qWaitForWindowExposed(host));

        // With nothing but blanks there is no full text to open, so the widget must neither offer
        // a click nor react to one.
        QVERIFY(!blank->isClickable());
        QTest::mouseClick(blank, Qt::LeftButton);
        QVERIFY(!openRoute(host));

        QVERIFY(longText->isClickable());
        QCOMPARE(longText->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(longText, Qt::LeftButton);
        QTRY_VERIFY(openRoute(host));
        auto *label = openRoute(host)->findChild<QLabel *>(QStringLiteral("clampFullText"));
        QVERIFY(label);
        // Assistive technology gets the plain text, trimmed but with its tags as typed. The
        // label's own text is the escaped form, so that the tags show as characters and the line
        // break stays.
        QCOMPARE(label->accessibleName(), full.trimmed());
        QVERIFY(label->text().contains(QStringLiteral("&lt;i&gt;note&lt;/i&gt;\nsecond")));
        // The first push button in the route closes it; the wait is for the route's deletion,
        // which comes after the click.
        QTest::mouseClick(openRoute(host)->findChild<QPushButton *>(), Qt::LeftButton);
        QTRY_VERIFY(!openRoute(host));
    }

    void actionIconButton()
    {
        int taps = 0;
        // The row's name has a double blank inside and one at its end, and both are gone from the
        // accessible name. The action's text contains something that looks like a tag.
        ActionIconBtn button(QStringLiteral("edit"), QColor(0x3B82F6), [&taps] { ++taps; },
                             QStringLiteral("Edit <post>"), QStringLiteral("Spring  sale "));
        button.resize(button.sizeHint());
        button.show();
        // The button proper is 30 x 30 and the other 6 px are a gap to its right. The clicks below
        // use this: x = 15 is on the button and x = 33 is in the gap, which must not trigger the
        // action.
        QCOMPARE(button.sizeHint(), QSize(36, 30));
        // Named by the action and the row it acts on, as a table names its row actions.
        QCOMPARE(button.accessibleName(), QStringLiteral("Edit <post> Spring sale"));
        button.setCount(3);
        QCOMPARE(button.accessibleName(), QStringLiteral("Edit <post> Spring sale (3)"));
        // Shown and described as the text it is, never as markup.
        const QString tip = button.toolTip();
        // A tooltip that Qt would read as rich text is turned back into the text the user sees;
        // any other is compared as it stands. Either way the tag must appear as characters.
        QTextDocument shown;
        shown.setHtml(tip);
        QCOMPARE(Qt::mightBeRichText(tip) ? shown.toPlainText() : tip, QStringLiteral("Edit <post>"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Description),
                 QStringLiteral("Edit <post>"));
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(15, 15));
        QCOMPARE(taps, 1);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(33, 15));   // the gap beside it
        QCOMPARE(taps, 1);

        // An empty callback means there is nothing to do, so the button is disabled.
        ActionIconBtn inert(QStringLiteral("delete"), QColor(0xEF4444), {}, QStringLiteral("Delete"), QString());
        QVERIFY(!inert.isEnabled());
        QCOMPARE(inert.accessibleName(), QStringLiteral("Delete"));   // no row: the action alone
    }

    void hoverFeedbackMakesAWidgetAControl()
    {
        QWidget *host = window(QSize(300, 200));
        auto *card = new QFrame(host);
        card->setGeometry(10, 10, 200, 80);
        auto *inside = new QLabel(QStringLiteral("Title"), card);
        inside->move(8, 8);
        card->show();
        // attach() turns a plain frame into a control from outside: the frame stays a QFrame, and
        // the clicks come as a signal of the feedback object.
        HoverFeedback *feedback = HoverFeedback::attach(card, 12);
        QSignalSpy clicked(feedback, &HoverFeedback::clicked);
        QCOMPARE(card->cursor().shape(), Qt::PointingHandCursor);

        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(100, 40));
        QVERIFY(feedback->isPressed());
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(100, 40));
        QCOMPARE(clicked.count(), 1);
        // Released outside: no click.
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(100, 40));
        // 250, 150 lies outside the 200 x 80 card. A press that is dragged off and released there
        // is called off, as with an ordinary button.
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(250, 150));
        QCOMPARE(clicked.count(), 1);
        // The keyboard counts as a click too, so the card works without a mouse.
        card->setFocus();
        QTest::keyClick(card, Qt::Key_Return);
        QCOMPARE(clicked.count(), 2);

        // Disabling the widget must be enough: the feedback follows the card's own state, drops
        // the hand cursor and ignores clicks without being told separately.
        card->setEnabled(false);
        QCOMPARE(card->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(100, 40));
        QCOMPARE(clicked.count(), 2);
    }

    void hoverFeedbackToAssistiveTechnology_data()
    {
        QTest::addColumn<HoverFeedback::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("announced");
        QTest::addColumn<QString>("action");
        // With no name of its own, the control is named by the texts inside it, joined by a comma.
        // In the other rows the given name wins and the texts become the description.
        QTest::newRow("button named by its texts") << HoverFeedback::Role::button << QString()
                                                   << QAccessible::Button << QAccessibleActionInterface::pressAction();
        QTest::newRow("radio button") << HoverFeedback::Role::radioButton << u"English"_s << QAccessible::RadioButton
                                      << QAccessibleActionInterface::pressAction();
        QTest::newRow("check box") << HoverFeedback::Role::checkBox << u"Start with the system"_s
                                   << QAccessible::CheckBox << QAccessibleActionInterface::toggleAction();
        // Announced as a button, since the accessibility role stays the common one; what sets it
        // apart is the expandable state checked below.
        QTest::newRow("expander") << HoverFeedback::Role::expander << u"Contacts"_s << QAccessible::Button
                                  << QAccessibleActionInterface::pressAction();
    }

    void hoverFeedbackToAssistiveTechnology()
    {
        QFETCH(HoverFeedback::Role, role);
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, announced);
        QFETCH(QString, action);
        QWidget *host = window(QSize(300, 200));
        auto *row = new QWidget(host);
        row->setAccessibleName(name);
        // The labels have no variable of their own: the row owns them as its children, and their
        // order gives the order of the texts in the name.
        new QLabel(u"Title"_s, row);
        new QLabel(u"Subtitle"_s, row);
        row->show();
        HoverFeedback *feedback = HoverFeedback::attach(row, 8, role);
        QSignalSpy clicked(feedback, &HoverFeedback::clicked);
        // The row is a bare QWidget that takes no focus by itself, so being reachable by Tab must
        // come from attach().
        QVERIFY(row->focusPolicy() & Qt::TabFocus);

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(row);
        QCOMPARE(iface->role(), announced);
        QCOMPARE(iface->text(QAccessible::Name), name.isEmpty() ? u"Title, Subtitle"_s : name);
        QCOMPARE(iface->text(QAccessible::Description), name.isEmpty() ? QString() : u"Title, Subtitle"_s);
        const bool checkable = role == HoverFeedback::Role::radioButton || role == HoverFeedback::Role::checkBox;
        const bool expandable = role == HoverFeedback::Role::expander;
        QCOMPARE(bool(iface->state().checkable), checkable);
        QCOMPARE(bool(iface->state().expandable), expandable);
        // One flag with a meaning that depends on the role: checked for a radio button or a check
        // box, expanded for an expander. A plain button reports neither, even while it is on.
        feedback->setOn(true);
        QCOMPARE(bool(iface->state().checked), checkable);
        QCOMPARE(bool(iface->state().expanded), expandable);

        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(action));
        // The action runs the same way as a click and raises the same signal, so a screen reader
        // triggers what the mouse does. Once the row is disabled it has to do nothing, just like
        // the mouse.
        actions->doAction(action);
        QCOMPARE(clicked.count(), 1);
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Space);
        QCOMPARE(clicked.count(), 2);
        row->setEnabled(false);
        actions->doAction(action);
        QCOMPARE(clicked.count(), 2);
    }

    void fieldIconsAreNamed_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("clears");
        // The expected names are looked up in the language in force when the rows are made, the
        // same one the fields are built in.
        QTest::newRow("search") << u"search"_s << i18n::tr("common.search") << false;
        QTest::newRow("field icon") << u"email"_s << u"Email"_s << false;
        QTest::newRow("clear") << u"clear"_s << i18n::tr("common.clearText") << true;
    }

    // Each icon inside a line edit is a button named by what it does.
    void fieldIconsAreNamed()
    {
        QFETCH(QString, icon);
        QFETCH(QString, name);
        QFETCH(bool, clears);
        QWidget *host = window(QSize(300, 100));
        auto *edit = new QLineEdit(host);
        edit->setGeometry(10, 10, 260, 36);
        // A second field holds the focus, so that a click on the first one's icon has a visible
        // effect on it.
        auto *elsewhere = new QLineEdit(host);
        elsewhere->setGeometry(10, 50, 260, 36);
        elsewhere->show();
        if (icon == u"search")
            ui::addSearchIcon(edit);
        else if (icon == u"clear")
            ui::enableClearButton(edit);
        else
            ui::addLeadingIcon(edit, icon, name);
        edit->setText(u"text"_s);   // the clear button shows only over text
        edit->show();
        elsewhere->setFocus();
        QList<QToolButton *> shown;
        for (QToolButton *button : edit->findChildren<QToolButton *>()) {
            // Only visible buttons count, since a line edit can carry a clear button that stays
            // hidden.
            if (button->isVisible())
                shown.append(button);
        }
        QCOMPARE(shown.size(), 1);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(shown.first());
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), name);
        // The expected name came from tr() itself. Were it no more than the key, the comparison
        // above could still agree, so the key's prefix is ruled out here.
        QVERIFY(!name.startsWith(u"common."_s));
        // A click on a field's own icon puts the focus in it; the clear button empties it.
        QTest::mouseClick(shown.first(), Qt::LeftButton);
        QCOMPARE(edit->text().isEmpty(), clears);
        if (!clears)
            QTRY_VERIFY(edit->hasFocus());
    }

    void flowLayoutWraps_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("lastX");   // the left edge of the last item
        // Items are 100 px wide with 8 px gaps: two take 208 and fit into 250, a third would need
        // 316. Five items thus make rows of 2, 2 and 1, which is 3 x 30 + 2 x 8 = 106 px high.
        QTest::newRow("two per row") << 250 << false << 3 * 30 + 2 * 8 << 0;
        QTest::newRow("two per row, to the right end") << 250 << true << 3 * 30 + 2 * 8 << 150;
        // All five in a row take 4 x 108 + 100 = 532 px, so the last starts at 432; aligned to the
        // right it ends at 1000 and starts at 900.
        QTest::newRow("one row") << 1000 << false << 30 << 4 * 108;
        QTest::newRow("one row, to the right end") << 1000 << true << 30 << 900;
        // An item wider than the row still gets a row of its own and is neither dropped nor
        // narrowed: 5 x 30 + 4 x 8 = 182.
        QTest::newRow("narrower than an item") << 60 << false << 5 * 30 + 4 * 8 << 0;
    }

    void flowLayoutWraps()
    {
        QFETCH(int, width);
        QFETCH(bool, right);
        QFETCH(int, height);
        QFETCH(int, lastX);
        QWidget box;
        auto *flow = new FlowLayout(&box, 8, 8);
        if (right)
            flow->setAlignment(Qt::AlignRight);
        QList<QWidget *> items;
        for (int i = 0; i < 5; ++i) {
            auto *item = new QWidget;
            item->setFixedSize(100, 30);
            flow->addWidget(item);
            items.append(item);
        }
        // The height is asked for first and then used for the real layout, so the two have to
        // agree: the last item must end exactly at the promised height. The box is never shown;
        // the layout is placed by hand.
        QCOMPARE(flow->heightForWidth(width), height);
        flow->setGeometry(QRect(0, 0, width, height));
        QCOMPARE(items.last()->geometry().bottom() + 1, height);
        QCOMPARE(items.last()->geometry().x(), lastX);
        // The second item of a full row. From the left it starts after the first and the gap, at
        // 108; with the row pushed to the right it ends at 250 and starts at 150.
        if (width == 250)
            QCOMPARE(items.at(1)->geometry().topLeft(), QPoint(right ? 150 : 108, 0));
    }

    void chipGroups()
    {
        const QList<ChipOption> options{{QStringLiteral("a"), QStringLiteral("Alpha")},
                                        {QStringLiteral("b"), QStringLiteral("Beta")},
                                        {QStringLiteral("c"), QStringLiteral("Gamma")}};
        ChipGroup filter(options, ChipGroup::Mode::filter);
        QSignalSpy filterChanged(&filter, &ChipGroup::selectionChanged);
        filter.show();
        QTest::mouseClick(filter.chip(QStringLiteral("c")), Qt::LeftButton);
        QTest::mouseClick(filter.chip(QStringLiteral("a")), Qt::LeftButton);
        // Clicked as c, then a, but reported as a, c: the selection comes in the order of the
        // options, so equal selections compare equal however they were made.
        QCOMPARE(filter.selected(), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
        QTest::mouseClick(filter.chip(QStringLiteral("a")), Qt::LeftButton);
        QCOMPARE(filter.selected(), QStringList({QStringLiteral("c")}));
        // One signal per click, whether the click switched a chip on or off.
        QCOMPARE(filterChanged.count(), 3);
        QCOMPARE(filter.chip(QStringLiteral("b"))->accessibleName(), QStringLiteral("Beta"));

        ChipGroup choice(options, ChipGroup::Mode::choice);
        QSignalSpy choiceChanged(&choice, &ChipGroup::selectionChanged);
        choice.show();
        QTest::mouseClick(choice.chip(QStringLiteral("a")), Qt::LeftButton);
        QTest::mouseClick(choice.chip(QStringLiteral("b")), Qt::LeftButton);
        // A second click on the chosen chip leaves it chosen and raises no signal, which is why
        // three clicks give only two changes.
        QTest::mouseClick(choice.chip(QStringLiteral("b")), Qt::LeftButton);
        QCOMPARE(choice.selected(), QStringList({QStringLiteral("b")}));
        QCOMPARE(choiceChanged.count(), 2);
        // Of two ids given to a single-choice group the first in the order of the options is kept,
        // here a, not the first in the list passed in.
        choice.setSelected({QStringLiteral("c"), QStringLiteral("a")});
        QCOMPARE(choice.selected(), QStringList({QStringLiteral("a")}));   // at most one
    }

    void segmentedControl()
    {
        SegmentedControl control({{QStringLiteral("week"), QStringLiteral("Week"), QStringLiteral("view_week")},
                                  {QStringLiteral("month"), QStringLiteral("Month"), QString()}},
                                 QStringLiteral("week"));
        QSignalSpy changed(&control, &SegmentedControl::currentChanged);
        control.show();
        QCOMPARE(control.current(), QStringLiteral("week"));
        // Clicking the segment that is already current changes nothing and must not be reported as
        // a change.
        QTest::mouseClick(control.button(QStringLiteral("week")), Qt::LeftButton);
        QCOMPARE(changed.count(), 0);
        QTest::mouseClick(control.button(QStringLiteral("month")), Qt::LeftButton);
        QCOMPARE(control.current(), QStringLiteral("month"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("month"));
        // Setting the value from code raises no signal; only the user's click did. A listener that
        // writes the value back therefore does not set off another round.
        control.setCurrent(QStringLiteral("week"));
        QCOMPARE(changed.count(), 1);
    }

    void snackBarsQueueAndAct()
    {
        QWidget *host = window(QSize(900, 600));
        int undone = 0;
        // Short enough to expire during the case. The second bar lasts 10 s, so it cannot run out
        // by itself before its button is clicked.
        SnackBar::enqueue(host, QStringLiteral("<b>Saved</b>"), std::nullopt, 150ms);
        SnackBar::enqueue(host, QStringLiteral("Deleted"), SnackAction{QStringLiteral("Undo"), [&undone] { ++undone; }}, 10s);
        SnackBar *first = SnackBar::current(host);
        QVERIFY(first);
        QCOMPARE(first->message(), QStringLiteral("<b>Saved</b>"));
        QCOMPARE(first->findChild<QLabel *>()->textFormat(), Qt::PlainText);
        // The bar ends 24 px above the window's bottom edge; + 1 turns the last pixel inside into
        // the edge itself.
        QCOMPARE(first->geometry().bottom() + 1, 600 - 24);

        // The second message waits its turn: it appears only when the first has run out, and the
        // two never share the window.
        QTRY_VERIFY(SnackBar::current(host) && SnackBar::current(host)->message() == QStringLiteral("Deleted"));
        SnackBar *second = SnackBar::current(host);
        QCOMPARE(second->actionButton()->accessibleName(), QStringLiteral("Undo"));
        QTest::mouseClick(second->actionButton(), Qt::LeftButton);
        QCOMPARE(undone, 1);
        // Using the action closes the bar as well, long before its 10 s are over.
        QTRY_VERIFY(!SnackBar::current(host));
    }

    void persistentSnackBarKeepsToItsLines()
    {
        QWidget *host = window(QSize(900, 600));
        const QString longText = QString(u"word "_s).repeated(80).trimmed();
        // The style holds the width, 300 px, and the number of lines, 2. Eighty words do not fit
        // into that, so the bar has to cut the text.
        SnackBar::enqueue(host, longText, std::nullopt, SnackBar::untilDismissed, SnackStyle{300, 2});
        SnackBar *bar = SnackBar::current(host);
        QVERIFY(bar);
        QCOMPARE(bar->width(), 300);
        // The message stays whole; only the shown text is cut. A caller comparing messages does
        // not see the ellipsis.
        QCOMPARE(bar->message(), longText);
        const QStringList lines = bar->shownText().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(!bar->actionButton());
        test::waitPast(SnackBar::defaultDuration);   // a bar of the usual time would be gone
        QCOMPARE(SnackBar::current(host), bar);   // no timer
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!SnackBar::current(host));

        // A short text stays whole.
        SnackBar::enqueue(host, u"Saved"_s, std::nullopt, SnackBar::untilDismissed, SnackStyle{300, 2});
        QCOMPARE(SnackBar::current(host)->shownText(), u"Saved"_s);
        // Closed by hand, since a bar shown until dismissed has no timer to take it away.
        SnackBar::current(host)->dismiss();
    }

    void bottomSheetSitsOnTheBottomEdge()
    {
        QWidget *host = window(QSize(1000, 800));
        ModalRoute *sheet = bottom_sheet::makeRoute(host, [](QWidget *p) { return block(120, p); }, {});
        sheet->open();
        // 640 px wide and centred in 1000, so it starts at (1000 - 640) / 2 = 180. The content's
        // 120 px stand on the bottom edge, so the top is at 680.
        QCOMPARE(sheet->frame()->geometry(), QRect(180, 800 - 120, 640, 120));
        sheet->reject();
        ModalRoute *tall = bottom_sheet::makeRoute(host, [](QWidget *p) { return block(2000, p); }, {});
        tall->open();
        QCOMPARE(tall->frame()->height(), 450);   // 9/16 of 800
        tall->reject();
    }

    void datePickerKeepsToItsRange()
    {
        QWidget *host = window();
        const QDate first(2024, 3, 1);
        const QDate last(2024, 3, 31);
        // Noted while the picker is open and compared after it has closed: a failed QCOMPARE
        // inside the callback would only leave the callback, not the case. They can be captured by
        // reference because await() returns before they go out of scope.
        QDate shownFirst, shownLast, startedOn;
        QTimer::singleShot(0, host, [&, host] {
            auto *calendar = host->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
            shownFirst = calendar->minimumDate();
            shownLast = calendar->maximumDate();
            startedOn = calendar->selectedDate();
            calendar->setSelectedDate(QDate(2024, 3, 20));
            QTest::mouseClick(host->findChild<QPushButton *>(QStringLiteral("pickerOk")), Qt::LeftButton);
        });
        // The start date, 1 June, lies after the allowed range, so the picker has to begin at the
        // nearest allowed day, 31 March, and not refuse or widen the range.
        const auto picked = test::await(pickers::showDatePicker(host, QDate(2024, 6, 1), first, last));
        QCOMPARE(shownFirst, first);
        QCOMPARE(shownLast, last);
        QCOMPARE(startedOn, last);
        QVERIFY2(picked.ok(), qPrintable(picked.failure()));
        QCOMPARE(*picked.value, std::optional<QDate>(QDate(2024, 3, 20)));

        QTimer::singleShot(0, host, [host] {
            QTest::mouseClick(host->findChild<QPushButton *>(QStringLiteral("pickerCancel")), Qt::LeftButton);
        });
        const auto cancelled = test::await(pickers::showDatePicker(host, QDate(2024, 3, 5), first, last));
        // Cancelling is a normal end without a date, not a failure.
        QVERIFY(cancelled.ok());
        QVERIFY(!cancelled.value->has_value());
    }

    void timePickerKeepsToItsRange()
    {
        QWidget *host = window();
        QTimer::singleShot(0, host, [host] {
            auto *edit = host->findChild<QTimeEdit *>(QStringLiteral("timePickerEdit"));
            // Both ends of the range reach the edit field itself, so a time outside it cannot be
            // typed in. The start time lies inside the range and is kept as it is.
            QCOMPARE(edit->minimumTime(), QTime(9, 0));
            QCOMPARE(edit->maximumTime(), QTime(18, 0));
            QCOMPARE(edit->time(), QTime(9, 30));
            edit->setTime(QTime(10, 15));
            QTest::mouseClick(host->findChild<QPushButton *>(QStringLiteral("pickerOk")), Qt::LeftButton);
        });
        const auto picked = test::await(pickers::showTimePicker(host, QTime(9, 30), QTime(9, 0), QTime(18, 0)));
        QVERIFY2(picked.ok(), qPrintable(picked.failure()));
        QCOMPARE(*picked.value, std::optional<QTime>(QTime(10, 15)));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The first letters of the first and the last word, in capitals; a middle word is skipped
        // and a single word gives one letter.
        QTest::newRow("two words") << QStringLiteral("ada lovelace") << QStringLiteral("AL");
        QTest::newRow("first and last word") << QStringLiteral("Anna Maria Petrova") << QStringLiteral("AP");
        QTest::newRow("one word") << QStringLiteral("madonna") << QStringLiteral("M");
        QTest::newRow("Cyrillic") << QStringLiteral("Ана Петрова") << QStringLiteral("АП");
        QTest::newRow("Armenian") << QStringLiteral("Արամ Խաչատրյան") << QStringLiteral("ԱԽ");
        // One letter here means one visible character, not one code unit. The accent stays on its
        // e; the skin tone and the two halves of the flag in the next rows stay together in the
        // same way.
        QTest::newRow("combining accent") << QStringLiteral("e\u0301mile zola") << QStringLiteral("E\u0301Z");
        QTest::newRow("emoji with skin tone") << QStringLiteral("👍🏽 Bob") << QStringLiteral("👍🏽B");
        QTest::newRow("flag") << QStringLiteral("🇦🇲 Sargsyan") << QStringLiteral("🇦🇲S");
        QTest::newRow("extra blanks") << QStringLiteral("  ada   lovelace ") << QStringLiteral("AL");
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(InitialsAvatar::initials(name), expected);
        // The colour must depend on the name alone, so that a person looks the same wherever the
        // avatar appears.
        QCOMPARE(InitialsAvatar::colorFor(name), InitialsAvatar::colorFor(name));
    }

    void iconsByName()
    {
        QCOMPARE(icons::codepoint(QStringLiteral("close")), std::optional<char32_t>(0xe5cd));
        // An unknown name gives no value at all, so a caller can tell it from a real glyph.
        QCOMPARE(icons::codepoint(QStringLiteral("no_such_icon")), std::nullopt);
        QCOMPARE(icons::font(24).familyName(), QStringLiteral("Material Icons"));
        // The glyph draws, in the colour asked for.
        const QPixmap pm = icons::icon(QStringLiteral("close"), &T::accent).pixmap(24, 24);
        const QImage img = pm.toImage();
        // Counts only pixels that are nearly opaque and exactly the colour asked for. The soft
        // edges of the glyph are left out, so a blank picture or one in another colour stays at 0.
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                inked += img.pixelColor(x, y).alpha() > 200 && img.pixelColor(x, y).rgb() == T::accent.rgb();
        QVERIFY(inked > 20);
    }

    // A rounded box draws its fill, alpha included, its border on the edge and
    // nothing beyond its corners, while a frame inside it stays unbordered; a
    // restyled box shows its new colours.
    void roundedBoxLook_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<int>("radius");
        QTest::newRow("opaque") << QColor(0x33, 0x66, 0x99) << QColor(0xCC, 0x22, 0x11) << 8;
        QTest::newRow("tinted") << theme::withOpacity(palette::amber, 0.12) << theme::withOpacity(palette::amber, 0.5) << 14;
    }

    void roundedBoxLook()
    {
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(int, radius);
        QWidget *w = window(QSize(300, 200));
        // Made with other colours and a radius of 4, then restyled below, so the checks also show
        // that nothing of the first look remains.
        QFrame *box = ui::roundedBox(u"sampleBox"_s, T::card, T::border, 4, w);
        QCOMPARE(box->objectName(), u"sampleBox"_s);
        box->setGeometry(20, 20, 160, 100);
        // A plain frame inside the box. If the box's style reached its children, this one would
        // get a border too, and the sample at (70, 40), on its top edge, would not show the box's
        // fill.
        auto *inner = new QFrame(box);
        inner->setGeometry(40, 40, 60, 30);
        ui::styleRoundedBox(box, fill, border, radius);
        // Drawn as over its parent: a grab would fill the whole rectangle with the window colour first.
        QImage image(box->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground: what the box does not paint stays
        // transparent, so the alpha values below are its own.
        box->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // A difference of 3 per channel allows for rounding: the image stores colours
        // premultiplied by their alpha, and a faint tint loses precision there.
        const auto sameRgb = [](const QColor &got, const QColor &want) {
            return qAbs(got.red() - want.red()) <= 3 && qAbs(got.green() - want.green()) <= 3
                && qAbs(got.blue() - want.blue()) <= 3;
        };
        const auto near = [&](QPoint at, const QColor &want) {
            const QColor got = image.pixelColor(at);
            return sameRgb(got, want) && qAbs(got.alpha() - want.alpha()) <= 3;
        };
        // The border lies over the fill's soft edge: its colour, at least as opaque as asked.
        const auto onEdge = [&](QPoint at) {
            const QColor got = image.pixelColor(at);
            // The alpha of the border laid over the fill, which is the upper limit. For alphas of
            // 128 and 31 it is 128 + 31 x 127 / 255 = 143, so between 125 and 146 is accepted.
            const int most = border.alpha() + fill.alpha() * (255 - border.alpha()) / 255;
            return sameRgb(got, border) && got.alpha() >= border.alpha() - 3 && got.alpha() <= most + 3;
        };
        const auto describe = [&image](QPoint at) { return image.pixelColor(at).name(QColor::HexArgb); };
        // One sample clear of the inner frame, one on its top edge and one inside it; each has to
        // show the box's fill.
        for (const QPoint at : {QPoint(20, 80), QPoint(70, 40), QPoint(70, 55)})
            QVERIFY2(near(at, fill), qPrintable(describe(at)));
        // The middle of each side on the outermost pixels: the box is 160 x 100, so its last
        // column is 159 and its last row 99.
        for (const QPoint at : {QPoint(80, 0), QPoint(0, 50), QPoint(159, 50), QPoint(80, 99)})
            QVERIFY2(onEdge(at), qPrintable(describe(at)));
        // On the diagonal a rounded corner starts at about 0.29 of the radius. One sample lies
        // before it and one behind it: pixels 1 and 4 for a radius of 8, and 2 and 6 for a radius
        // of 14. The first must be empty and the second must show the fill.
        const int outside = int(radius * 0.2), inside = int(std::ceil(radius * 0.4));
        QCOMPARE(image.pixelColor(outside, outside).alpha(), 0);
        QVERIFY2(near(QPoint(inside, inside), fill), qPrintable(describe(QPoint(inside, inside))));
    }

    // A label button's look: what it is filled with (a pixel of its padding,
    // where no text falls), whether it is outlined or a link, and how much
    // room it takes; a busy one spins in its icon's place and is off meanwhile.
    void labelButtonLooks_data()
    {
        // The fill travels as an int and is turned back into the enum in the case, so the enum
        // need not be known to Qt's type system.
        QTest::addColumn<int>("fill");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<QColor>("tone");       // invalid: none
        QTest::addColumn<QColor>("background"); // invalid: not filled
        QTest::addColumn<QString>("variant");
        const QColor none;
        QTest::newRow("filled") << int(ui::ButtonFill::filled) << false << none << T::accent << QString();
        QTest::newRow("filled, regular") << int(ui::ButtonFill::filled) << true << none << T::accent << QString();
        QTest::newRow("danger") << int(ui::ButtonFill::danger) << false << none << palette::red << QString();
        // A tone takes the place of the accent colour as the fill of a filled button.
        QTest::newRow("in a tone") << int(ui::ButtonFill::filled) << false << palette::green << palette::green << QString();
        QTest::newRow("outlined") << int(ui::ButtonFill::outlined) << false << none << none << u"outlined"_s;
        QTest::newRow("link") << int(ui::ButtonFill::text) << true << none << none << u"text"_s;
    }

    void labelButtonLooks()
    {
        QFETCH(int, fill);
        QFETCH(bool, regular);
        QFETCH(QColor, tone);
        QFETCH(QColor, background);
        QFETCH(QString, variant);
        QWidget *w = window(QSize(400, 200));
        ui::ButtonLook look{.fill = ui::ButtonFill(fill), .size = regular ? ui::ButtonSize::regular : ui::ButtonSize::compact};
        if (tone.isValid())
            look.tone = tone;
        QPushButton *plain = ui::labelButton(u"sample"_s, u"Save & go"_s, u"save"_s, look);
        // The same maker and the same look for another button class, so both must pass the same
        // checks while neither is busy.
        auto *busy = ui::labelButton<BusyButton>(u"sampleBusy"_s, u"Save & go"_s, u"save"_s, look);
        auto *row = new QHBoxLayout(w);
        row->addWidget(plain);
        row->addWidget(busy);
        row->addStretch(1);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (QPushButton *button : QList<QPushButton *>{plain, busy}) {
            QCOMPARE(button->accessibleName(), u"Save & go"_s);
            QCOMPARE(button->property("variant").toString(), variant);
            // In a dialog an auto-default button can be pressed by Enter typed in a field, so
            // these buttons have that switched off.
            QVERIFY(!button->autoDefault());
            const QImage image = button->grab().toImage();
            // Three pixels in from the left at half height: past the outline and still before the
            // icon or the text.
            const QColor got = image.pixelColor(3, image.height() / 2);
            if (background.isValid())
                QVERIFY2(qAbs(got.red() - background.red()) <= 3 && qAbs(got.green() - background.green()) <= 3
                             && qAbs(got.blue() - background.blue()) <= 3,
                         qPrintable(got.name()));
        }
        // In a button's text a single & marks the shortcut letter and is not drawn, so it is
        // doubled there. The accessible name is read as it stands and keeps the single one.
        QCOMPARE(plain->text(), u"Save && go"_s);
        QVERIFY(!plain->icon().isNull());
        // The compact look is the stylesheet's look less its padding.
        QPushButton *other = ui::labelButton(u"other"_s, u"Save & go"_s, u"save"_s,
                                             {.fill = look.fill, .size = regular ? ui::ButtonSize::compact : ui::ButtonSize::regular});
        row->addWidget(other);
        // The second button has the other size, so which of the two is taller turns round with the
        // row: a regular one must be taller than a compact one.
        QCOMPARE(plain->sizeHint().height() > other->sizeHint().height(), regular);
        busy->setBusy(true);
        QVERIFY(!busy->isEnabled());
        // isVisibleTo() asks whether the spinner would show within its button, so the answer does
        // not depend on the state of the window around it.
        QVERIFY(busy->findChild<QWidget *>(u"sampleBusySpinner"_s)->isVisibleTo(busy));
        busy->setBusy(false);
        QVERIFY(busy->isEnabled());
        QVERIFY(!busy->findChild<QWidget *>(u"sampleBusySpinner"_s)->isVisibleTo(busy));
        // This button goes into no layout and has no parent, so the case owns it. An empty icon
        // name gives a button without an icon.
        const std::unique_ptr<QPushButton> bare(ui::labelButton(u"bare"_s, u"Go"_s, QString(), look));
        QVERIFY(bare->icon().isNull());
    }

    void wheelOverAnUnfocusedDropDownScrollsThePage_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("not focused: the page scrolls") << false;
        QTest::newRow("focused: the value changes") << true;
    }

    void wheelOverAnUnfocusedDropDownScrollsThePage()
    {
        QFETCH(bool, focused);
        wheel_guard::install();
        QScrollArea area;
        area.resize(300, 200);
        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        auto *combo = new QComboBox;
        combo->addItems({u"one"_s, u"two"_s, u"three"_s});
        // Starts on the middle entry, so a turn in either direction could change it and an
        // unwanted change cannot hide at the end of the list.
        combo->setCurrentIndex(1);
        auto *spin = new QSpinBox;
        spin->setValue(5);
        layout->addWidget(combo);
        layout->addWidget(spin);
        // Makes the page much taller than the 200 px area, so there is something to scroll.
        layout->addSpacing(1000);
        area.setWidget(body);
        area.setWidgetResizable(true);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        for (QWidget *control : {static_cast<QWidget *>(combo), static_cast<QWidget *>(spin)}) {
            // A real turn focuses a control of wheel focus before any filter sees it.
            QVERIFY(control->focusPolicy() != Qt::WheelFocus);
            if (focused)
                control->setFocus();
            else
                area.setFocus();
            // Back to the top for each control, so that the second one is not judged by what the
            // first one scrolled.
            area.verticalScrollBar()->setValue(0);
            const QPoint at = control->rect().center();
            // An angle of -120 is one notch of an ordinary wheel, turned towards the user: down
            // the page, or on to a next entry.
            QWheelEvent turn(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(control, &turn);
            // The turn must have exactly one effect: either the page moves or, with the focus on
            // the control, it stays where it is and the value changes.
            QCOMPARE(area.verticalScrollBar()->value() > 0, !focused);
        }
        // Checked after both turns: the values may differ from their start, 1 and 5, only if their
        // controls had the focus.
        QCOMPARE(combo->currentIndex() != 1, focused);
        QCOMPARE(spin->value() != 5, focused);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the code that moc generates for it has to be
// included at the end, where the class is already complete.
KELO_TEST_MAIN(TestUiToolkit)
#include "test_ui_toolkit.moc"
