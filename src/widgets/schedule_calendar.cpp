/*
 * Draws events on a calendar, either as a strip of one week or as a grid of one month. The state
 * is the event list, an offset in weeks, one in months and the view in force; each change to it
 * ends in rebuild(), which makes the header text and the whole body anew from that state and
 * today's date. Days are filled through eventsOn(), and their events become chips that measure and
 * paint themselves. A click on a chip reaches the owner's handler through tap(); a click on a
 * month cell opens a modal list of that day, and the event picked there takes the same way out.
 */
#include "widgets/schedule_calendar.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/segmented_control.h"
#include "utils/detached.h"
#include "ui/responsive.h"

#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kPadding = 14;
// Compared with the width inside the padding, so the seven days stand side by side once the widget
// is 700 + 2 * 14 = 728 px wide.
constexpr int kWideWeek = 700;
constexpr int kWeekColumnMinHeight = 120;
// Fixed for filled and empty cells alike, so that all weeks of the grid are equally high.
constexpr int kMonthCellHeight = 86;
constexpr int kDayRadius = 10;
constexpr int kChipRadius = 6;
// Events beyond this many are summed up as "+n" in the cell's top row.
constexpr int kTinyChips = 2;

const QColor kWhite(0xFFFFFFFF);


QString colorRule(const QColor &c) { return QStringLiteral("color: %1;").arg(theme::css(c)); }

// The i18n date formatters used here are given a QDateTime, so a plain day is wrapped at its local
// start.
QDateTime midnight(QDate day) { return QDateTime(day, QTime(0, 0)); }

// A day of the week strip or of the month grid: today tinted with the accent,
// other days on the field colour.
class DayBox final : public QWidget
{
public:
    DayBox(QDate day, bool today) : today_(today)
    {
        setProperty("date", day);
        setProperty("today", today);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset centres the 1 px outline on whole pixels; on the bare rectangle
        // half of the line would fall outside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDayRadius, kDayRadius);
        p.fillPath(shape, today_ ? theme::withOpacity(T::accent, 0.07) : T::field);
        p.setPen(QPen(today_ ? theme::withOpacity(T::accent, 0.45) : T::border, 1));
        p.drawPath(shape);
    }

private:
    bool today_;
};

// Taken off both in chipText(), which decides whether the time fits, and in the painting, so the
// two agree on the title's room.
constexpr int kChipTimeGap = 6;

int chipPad(bool tiny) { return tiny ? 4 : 6; }
// Where the title starts: after the padding, the icon and the unread dot.
int chipTitleStart(const CalEvent &event, bool tiny)
{
    // Has to add up to what paintEvent() advances x by. A normal unread chip gives 6 + 13 + 4 + 9
    // = 32, a tiny read one 4 + 10 + 4 = 18.
    return chipPad(tiny) + (tiny ? 10 : 13) + 4 + (event.unread ? 5 + 4 : 0);
}
QFont chipTimeFont() { return theme::font(11, QFont::DemiBold); }
// Used for measuring and for drawing alike: with two different fonts the elided title would no
// longer match its room.
QFont chipTitleFont(const CalEvent &event, bool tiny)
{
    QFont font = theme::font(tiny ? 10 : 12, QFont::Medium);
    font.setStrikeOut(event.done);
    return font;
}

// One event as a one-line pill: icon, unread dot, title and (unless tiny) the time.
class EventChip final : public QWidget
{
public:
    EventChip(CalEvent event, bool tiny) : event_(std::move(event)), tiny_(tiny)
    {
        setObjectName(QStringLiteral("calEventChip"));
        setAccessibleName(event_.title);
        ui::setPlainToolTip(this, tiny_ ? event_.title : event_.title + u'\n' + i18n::fmtTime(event_.when));
        // With Ignored the layout disregards the width hints, so a long title cannot widen its
        // day; the chip takes the width it gets and elides.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(tiny_ ? 18 : 24);
    }

    const CalEvent &event() const { return event_; }
    // height() already holds the fixed height here, because setFixedHeight() resizes the widget at
    // once.
    QSize sizeHint() const override { return {120, height()}; }
    QSize minimumSizeHint() const override { return {24, height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = schedule_calendar::chipColor(event_);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kChipRadius, kChipRadius);
        p.fillPath(shape, theme::withOpacity(color, 0.12));

        const int pad = chipPad(tiny_);
        const int iconSize = tiny_ ? 10 : 13;
        // Moves past the icon and the dot in the same steps as chipTitleStart(); change one and
        // the other has to follow, or the title is elided for a room it does not have.
        qreal x = pad;
        const qreal mid = height() / 2.0;
        icons::paint(p, QRectF(x, mid - iconSize / 2.0, iconSize, iconSize), event_.icon, color);
        x += iconSize + 4;
        if (event_.unread) {
            p.setPen(Qt::NoPen);
            p.setBrush(T::accent);
            p.drawEllipse(QRectF(x, mid - 2.5, 5, 5));
            x += 5 + 4;
        }
        // Asked again at each paint, since the room for title and time depends on the current
        // width.
        const schedule_calendar::ChipText text = schedule_calendar::chipText(event_, width(), tiny_);
        qreal right = width() - pad;
        if (text.time) {
            const QFont font = chipTimeFont();
            const QString time = i18n::fmtTime(event_.when);
            const int timeWidth = QFontMetrics(font).horizontalAdvance(time);
            p.setFont(font);
            p.setPen(color);
            p.drawText(QRectF(right - timeWidth, 0, timeWidth, height()), Qt::AlignVCenter | Qt::AlignRight, time);
            // Leaves the title the room chipText() elided it for.
            right -= timeWidth + kChipTimeGap;
        }
        p.setFont(chipTitleFont(event_, tiny_));
        p.setPen(event_.done ? T::muted : T::text);
        // The text is already cut to fit, so clipping is off to spare glyphs that reach slightly
        // over the rectangle.
        p.drawText(QRectF(x, 0, qMax<qreal>(0, right - x), height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip, text.title);
    }

private:
    CalEvent event_;
    bool tiny_;
};

// The weekday, the day of the month (a filled badge on today) and the count of events.
QWidget *dayHeader(QDate day, bool today, qsizetype count)
{
    auto *header = new QWidget;
    auto *row = ui::bareRow(header, 6);
    QLabel *weekday = plainLabel(i18n::fmtWeekdayShort(day.dayOfWeek()), 11.5);
    weekday->setStyleSheet(colorRule(T::muted));
    row->addWidget(weekday);
    QLabel *number = plainLabel(QString::number(day.day()), 12.5, QFont::Bold);
    number->setObjectName(QStringLiteral("calDayNumber"));
    number->setAlignment(Qt::AlignCenter);
    // A 22 px square with the 11 px radius below makes today's badge a circle; a number that needs
    // more width stretches it into a pill.
    number->setMinimumSize(22, 22);
    if (today) {
        number->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 11px; padding: 0 4px;")
                                  .arg(theme::css(T::accent), theme::css(kWhite)));
    }
    row->addWidget(number);
    row->addStretch(1);
    if (count > 0) {
        QLabel *total = plainLabel(QString::number(count), 11, QFont::DemiBold);
        total->setObjectName(QStringLiteral("calDayCount"));
        total->setStyleSheet(colorRule(T::muted));
        row->addWidget(total);
    }
    return header;
}

// The modal of one day: every event in time order; a tap closes it with the event's index.
QWidget *daySheet(QWidget *parent, QDate day, const QList<CalEvent> &events)
{
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("calDaySheet"));
    auto *column = ui::paddedColumn(sheet, {20, 18, 20, 14}, 2);
    QLabel *title = plainLabel(i18n::fmtDate(midnight(day)), 16, QFont::Bold);
    title->setObjectName(QStringLiteral("calDaySheetTitle"));
    column->addWidget(title);
    column->addSpacing(8);
    // The position in `events` is the modal's result, so the caller must look it up in the same
    // list, in the same order.
    for (qsizetype i = 0; i < events.size(); ++i) {
        const CalEvent &event = events.at(i);
        auto *line = new QWidget(sheet);
        line->setObjectName(QStringLiteral("calSheetLine"));
        line->setAccessibleName(event.title);
        auto *row = ui::paddedRow(line, {8, 6, 8, 6}, 12);
        auto *icon = new QLabel;
        // The colour tells customer from internal events here; unlike chipColor() it does not
        // reflect done or overdue.
        icon->setPixmap(icons::icon(event.icon, event.isCustomer ? palette::amber : palette::violet).pixmap(20, 20));
        row->addWidget(icon);
        auto *texts = ui::columnIn(row, 1, 1);
        auto *name = new ElidedLabel(event.title);
        name->setFont(theme::font(14));
        texts->addWidget(name);
        const QString kind = i18n::tr(event.isCustomer ? QStringLiteral("cal.customer") : QStringLiteral("cal.internal"));
        QLabel *sub = plainLabel(i18n::fmtTime(event.when) + QStringLiteral(" · ") + kind, 12);
        sub->setStyleSheet(colorRule(T::muted));
        texts->addWidget(sub);
        // The line is both context and captured widget, so the connection ends with it. The index
        // is cast to int to match the result type showDaySheet() waits for.
        QObject::connect(HoverFeedback::attach(line, 8), &HoverFeedback::clicked, line,
                         [line, i] { responsive::closeRoute(line, int(i)); });
        column->addWidget(line);
    }
    return sheet;
}

} // namespace

namespace schedule_calendar {

QString channelIcon(const QString &channel)
{
    // The icon font carries one style only; the outlined names map to its glyphs.
    static const QHash<QString, QString> icons = {
        {QStringLiteral("email"), QStringLiteral("mail_outline")},
        {QStringLiteral("sms"), QStringLiteral("sms")},
        {QStringLiteral("phone"), QStringLiteral("phone")},
        {QStringLiteral("whatsapp"), QStringLiteral("chat")},
        {QStringLiteral("telegram"), QStringLiteral("send")},
        {QStringLiteral("messenger"), QStringLiteral("chat_bubble_outline")},
        {QStringLiteral("instagram"), QStringLiteral("photo_camera")},
        {QStringLiteral("twitter"), QStringLiteral("alternate_email")},
        {QStringLiteral("linkedin"), QStringLiteral("work_outline")},
        {QStringLiteral("website_chat"), QStringLiteral("forum")},
        {QStringLiteral("meeting"), QStringLiteral("groups")},
    };
    // An empty or unknown channel gets the general event icon.
    return icons.value(channel, QStringLiteral("event_available"));
}

// Tries three sources in turn: the translation, the built-in brand name, then the id as it came.
// Without translations "viber" gives "Viber", while an id in neither place is shown unchanged.
QString channelLabel(const QString &channel)
{
    if (channel.isEmpty())
        return QString();
    const QString key = QStringLiteral("channel.") + channel;
    const QString translated = i18n::tr(key);
    // Getting the key itself back is taken to mean that there is no translation.
    if (translated != key)
        return translated;
    static const QHash<QString, QString> names = {
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
        {QStringLiteral("telegram"), QStringLiteral("Telegram")},
        {QStringLiteral("messenger"), QStringLiteral("Messenger")},
        {QStringLiteral("instagram"), QStringLiteral("Instagram")},
        {QStringLiteral("twitter"), QStringLiteral("Twitter")},
        {QStringLiteral("linkedin"), QStringLiteral("LinkedIn")},
        {QStringLiteral("viber"), QStringLiteral("Viber")},
    };
    return names.value(channel, channel);
}

// Works out what a chip of `width` px shows. Say a normal read chip has a time 40 px wide and a
// title that wants 60: at 200 px the room is 194 - 23 = 171, and 171 - 60 = 111 covers the 46 for
// time and gap, so the time shows and the title may take 125. At 120 px only 91 - 60 = 31 is left,
// so the time goes and the title may take all 91.
ChipText chipText(const CalEvent &event, int width, bool tiny)
{
    const QFontMetrics title(chipTitleFont(event, tiny));
    const int start = chipTitleStart(event, tiny);
    int right = width - chipPad(tiny);
    bool time = false;
    if (!tiny) {
        // The title comes first: the time (also in the tooltip) only where a few
        // letters of the title still fit beside it.
        const int timeWidth = QFontMetrics(chipTimeFont()).horizontalAdvance(i18n::fmtTime(event.when));
        // A short title asks for no more than its own width, so it does not push the time out for
        // letters it does not have.
        const int titleWanted = qMin(title.horizontalAdvance(event.title), title.horizontalAdvance(QStringLiteral("Mmmmm…")));
        time = right - start - titleWanted >= timeWidth + kChipTimeGap;
        if (time)
            right -= timeWidth + kChipTimeGap;
    }
    // On a very narrow chip the room can turn negative; it is held at 0.
    return {title.elidedText(event.title, Qt::ElideRight, qMax(0, right - start)), time};
}

// The order of the tests matters: a done event is muted even if it is also overdue, and overdue
// outranks the customer and internal colours.
QColor chipColor(const CalEvent &event)
{
    if (event.done)
        return T::muted;
    if (event.overdue)
        return palette::red;
    return event.isCustomer ? palette::amber : palette::violet;
}

// dayOfWeek() counts from Monday = 1 to Sunday = 7. On a Wednesday with offset 0 this adds 1 - 3 =
// -2 days, which is that week's Monday; with offset 1 it adds 5, the Monday after. The product is
// made in 64 bits, so a large offset does not overflow int.
QDate weekStart(QDate today, int weekOffset)
{
    return today.addDays(1 - today.dayOfWeek() + 7 * qint64(weekOffset));
}

// Goes to the first of the month before adding, and addMonths() carries over year ends. The result
// has to be a first day, as monthRows() and monthGrid() take the grid's start from its weekday.
QDate displayedMonth(QDate today, int monthOffset)
{
    return QDate(today.year(), today.month(), 1).addMonths(monthOffset);
}

// Counts the blank days before the first plus the days of the month, and rounds up to whole weeks.
// A 31-day month that starts on a Saturday needs (6 + 31 - 1 + 6) / 7 = 6 rows, a 28-day one that
// starts on a Monday (1 + 28 - 1 + 6) / 7 = 4.
int monthRows(QDate firstOfMonth)
{
    return (firstOfMonth.dayOfWeek() + firstOfMonth.daysInMonth() - 1 + 6) / 7;
}

} // namespace schedule_calendar

ScheduleCalendar::ScheduleCalendar(QList<CalEvent> events, TapHandler onTap, bool monthToggle, QWidget *parent)
    : QFrame(parent), events_(std::move(events)), onTap_(std::move(onTap)), monthToggle_(monthToggle)
{
    setObjectName(QStringLiteral("scheduleCalendar"));
    setProperty("kind", QStringLiteral("card"));
    setAccessibleName(i18n::tr(QStringLiteral("cal.title")));
    auto *column = ui::paddedColumn(this, {kPadding, kPadding, kPadding, kPadding}, 10);
    // The header and the slot must exist before rebuild(), which writes the header label and puts
    // the body into the slot.
    buildHeader(column);
    bodySlot_ = ui::addSlot(column);
    rebuild();
}

// The offsets and the view are left alone, so fresh data does not move the user away from the week
// or month in sight.
void ScheduleCalendar::setEvents(QList<CalEvent> events)
{
    events_ = std::move(events);
    rebuild();
}

void ScheduleCalendar::setClock(schedule_calendar::Clock clock)
{
    clock_ = std::move(clock);
    rebuild();
}

// An empty clock means the system's date. A set one is converted to local time first, because its
// instant may fall on another day in its own zone.
QDate ScheduleCalendar::today() const
{
    return clock_ ? clock_().toLocalTime().date() : QDate::currentDate();
}

// Events are matched by their local date, and those without a valid time appear on no day. The
// result is in time order, which the chips, the month cell's first two and the day sheet all rely
// on.
QList<CalEvent> ScheduleCalendar::eventsOn(QDate day) const
{
    QList<CalEvent> result;
    for (const CalEvent &event : events_) {
        if (event.when.isValid() && event.when.toLocalTime().date() == day)
            result.append(event);
    }
    // Stable, so events at the same time keep the order the owner gave them.
    std::stable_sort(result.begin(), result.end(),
                     [](const CalEvent &a, const CalEvent &b) { return a.when < b.when; });
    return result;
}

void ScheduleCalendar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The month grid has one form for all widths, so it needs no rebuild. For the week, wide_
    // holds the form last built, which limits rebuilds to resizes that cross the threshold.
    if (!monthView_ && isWide() != wide_)
        rebuild();
}

bool ScheduleCalendar::isWide() const { return width() - 2 * kPadding >= kWideWeek; }

// ---- Header -----------------------------------------------------------------------

void ScheduleCalendar::buildHeader(QVBoxLayout *column)
{
    auto *row = ui::rowIn(column, 4);
    QToolButton *back = ui::iconButton(QStringLiteral("calBack"), QStringLiteral("chevron_left"),
                                       i18n::tr(QStringLiteral("common.previous")));
    connect(back, &QToolButton::clicked, this, [this] { step(-1); });
    row->addWidget(back);
    auto *todayButton = new QPushButton(i18n::tr(QStringLiteral("cal.todayBtn")));
    todayButton->setObjectName(QStringLiteral("calToday"));
    todayButton->setProperty("variant", QStringLiteral("text"));
    todayButton->setAccessibleName(todayButton->text());
    connect(todayButton, &QPushButton::clicked, this, [this] { goToday(); });
    row->addWidget(todayButton);
    QToolButton *forward = ui::iconButton(QStringLiteral("calForward"), QStringLiteral("chevron_right"),
                                          i18n::tr(QStringLiteral("common.next")));
    connect(forward, &QToolButton::clicked, this, [this] { step(1); });
    row->addWidget(forward);
    row->addSpacing(6);
    headerLabel_ = new ElidedLabel;
    headerLabel_->setObjectName(QStringLiteral("calHeaderLabel"));
    headerLabel_->setFont(theme::font(15, QFont::Bold));
    // The label takes what the buttons leave and elides, so a long date range does not force the
    // calendar wider.
    headerLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(headerLabel_, 1);
    // Without the toggle there is no switch, which is why rebuild() tests the pointer.
    if (monthToggle_) {
        viewSwitch_ = new SegmentedControl({{QStringLiteral("week"), i18n::tr(QStringLiteral("cal.week")), {}},
                                            {QStringLiteral("month"), i18n::tr(QStringLiteral("cal.month")), {}}},
                                           QStringLiteral("week"));
        viewSwitch_->setObjectName(QStringLiteral("calViewSwitch"));
        // rebuild() sets the switch in turn; should that signal again, setMonthView() finds its
        // value unchanged and returns, so the two do not loop.
        connect(viewSwitch_, &SegmentedControl::currentChanged, this,
                [this](const QString &value) { setMonthView(value == u"month"); });
        row->addWidget(viewSwitch_);
    }
}

// Moves the offset of the view in sight alone; the other view keeps its place for when the user
// switches back.
void ScheduleCalendar::step(int delta)
{
    (monthView_ ? monthOffset_ : weekOffset_) += delta;
    rebuild();
}

// Clears both offsets, so the view not in sight is back at today as well.
void ScheduleCalendar::goToday()
{
    weekOffset_ = 0;
    monthOffset_ = 0;
    rebuild();
}

void ScheduleCalendar::setMonthView(bool month)
{
    // Refuses the month view when the calendar was made without the toggle, as the user would have
    // no switch to leave it with.
    if (month == monthView_ || (month && !monthToggle_))
        return;
    monthView_ = month;
    rebuild();
}

QString ScheduleCalendar::headerText() const
{
    const QDate now = today();
    if (monthView_)
        return i18n::fmtMonthYear(schedule_calendar::displayedMonth(now, monthOffset_));
    const QDate monday = schedule_calendar::weekStart(now, weekOffset_);
    const QDate sunday = monday.addDays(6);
    // The year is Sunday's, so a week that runs from December into January shows the new year.
    return i18n::fmtShortDate(midnight(monday)) + QStringLiteral(" – ") + i18n::fmtShortDate(midnight(sunday))
           + QStringLiteral(", ") + QString::number(sunday.year());
}

// Views are replaced whole; the old one is deleted later because a tap inside
// it may be what asked for the change.
void ScheduleCalendar::rebuild()
{
    headerLabel_->setText(headerText());
    // Keeps the switch in step when the view was changed by a call to setMonthView() and not by
    // the user.
    if (viewSwitch_)
        viewSwitch_->setCurrent(monthView_ ? QStringLiteral("month") : QStringLiteral("week"));
    // There is no body yet on the first call. Later the old one is hidden at once, since
    // deleteLater() waits for the event loop and it would stay visible until then.
    if (body_) {
        bodySlot_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = monthView_ ? monthGrid() : weekStrip();
    bodySlot_->addWidget(body_);
}

// ---- Week view ----------------------------------------------------------------------

QWidget *ScheduleCalendar::weekStrip()
{
    // Recorded for resizeEvent(), which compares it with the current width to see whether this
    // strip still has the right form.
    wide_ = isWide();
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("calWeekStrip"));
    QBoxLayout *layout = wide_ ? static_cast<QBoxLayout *>(new QHBoxLayout(strip))
                               : static_cast<QBoxLayout *>(new QVBoxLayout(strip));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QDate monday = schedule_calendar::weekStart(today(), weekOffset_);
    // Side by side, the equal stretch shares the width among the days; stacked, each day keeps the
    // height its events need.
    for (int i = 0; i < 7; ++i)
        layout->addWidget(weekDay(monday.addDays(i), wide_), wide_ ? 1 : 0);
    return strip;
}

QWidget *ScheduleCalendar::weekDay(QDate day, bool wide)
{
    const QList<CalEvent> events = eventsOn(day);
    auto *box = new DayBox(day, day == today());
    box->setObjectName(QStringLiteral("calWeekDay"));
    auto *column = ui::paddedColumn(box, {8, 8, 8, 8}, 4);
    column->addWidget(dayHeader(day, day == today(), events.size()));
    for (const CalEvent &event : events)
        column->addWidget(eventChip(event, false));
    if (wide) {
        box->setMinimumHeight(kWeekColumnMinHeight);
        // Drops the content's width from the layout's sum, so a day with long titles is no wider
        // than an empty one.
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The stretch here and the one after the block centre the dash; on a day with events the
        // latter alone holds the chips at the top.
        if (events.isEmpty()) {
            column->addStretch(1);
            QLabel *none = plainLabel(i18n::kDash, 14);
            none->setAlignment(Qt::AlignCenter);
            none->setStyleSheet(colorRule(T::border));
            column->addWidget(none);
        }
        column->addStretch(1);
    }
    return box;
}

// ---- Month view ---------------------------------------------------------------------

QWidget *ScheduleCalendar::monthGrid()
{
    auto *grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("calMonthGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setObjectName(QStringLiteral("calMonthGridLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (int c = 0; c < 7; ++c) {
        QLabel *name = plainLabel(i18n::fmtWeekdayShort(c + 1), 11.5, QFont::DemiBold);
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(colorRule(T::muted));
        // Row 0 holds the weekday names, which is why the weeks below go to row r + 1.
        layout->addWidget(name, 0, c);
        layout->setColumnStretch(c, 1);
    }
    const QDate first = schedule_calendar::displayedMonth(today(), monthOffset_);
    const int f = first.dayOfWeek();
    const int n = first.daysInMonth();
    const int rows = schedule_calendar::monthRows(first);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 7; ++c) {
            // Turns a grid position into a day of the month. For a first on a Wednesday (f = 3),
            // column 2 of row 0 gives 0 + 2 - 3 + 2 = 1, and column 0 gives -1. Results outside 1
            // to n become an invalid date, which monthCell() takes as a blank.
            const int dayNumber = r * 7 + c - f + 2;
            const QDate day = dayNumber >= 1 && dayNumber <= n ? first.addDays(dayNumber - 1) : QDate();
            layout->addWidget(monthCell(day), r + 1, c);
        }
    }
    return grid;
}

QWidget *ScheduleCalendar::monthCell(QDate day)
{
    // Blanks before the first and after the last day still take a cell of full height, without a
    // box, events or clicks.
    if (!day.isValid()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("calMonthEmpty"));
        empty->setFixedHeight(kMonthCellHeight);
        empty->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        return empty;
    }
    const bool isToday = day == today();
    const QList<CalEvent> events = eventsOn(day);
    auto *cell = new DayBox(day, isToday);
    cell->setObjectName(QStringLiteral("calMonthCell"));
    cell->setAccessibleName(i18n::fmtDate(midnight(day)));
    cell->setFixedHeight(kMonthCellHeight);
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *column = ui::paddedColumn(cell, {6, 5, 6, 5}, 3);
    auto *top = ui::rowIn(column, 4);
    QLabel *number = plainLabel(QString::number(day.day()), 12.5, QFont::Bold);
    number->setObjectName(QStringLiteral("calDayNumber"));
    if (isToday)
        number->setStyleSheet(colorRule(T::accent));
    top->addWidget(number);
    top->addStretch(1);
    // With five events the cell shows two chips and "+3"; the day sheet lists all five.
    if (events.size() > kTinyChips) {
        QLabel *more = plainLabel(QStringLiteral("+") + QString::number(events.size() - kTinyChips), 10.5,
                                  QFont::DemiBold);
        more->setObjectName(QStringLiteral("calMore"));
        more->setStyleSheet(colorRule(T::muted));
        top->addWidget(more);
    }
    for (qsizetype i = 0; i < qMin<qsizetype>(kTinyChips, events.size()); ++i)
        column->addWidget(eventChip(events.at(i), true));
    column->addStretch(1);
    // A day without events gets no click, so the sheet is not opened empty from here.
    if (!events.isEmpty()) {
        connect(HoverFeedback::attach(cell, kDayRadius), &HoverFeedback::clicked, this,
                [this, day] { utils::detached(showDaySheet(day), "calendar day sheet"); });
    }
    return cell;
}

// ---- Events -------------------------------------------------------------------------

QWidget *ScheduleCalendar::eventChip(const CalEvent &event, bool tiny)
{
    auto *chip = new EventChip(event, tiny);
    // Reads the event back from the chip, which owns a copy: the list eventsOn() returned is gone
    // by the time of a click.
    connect(HoverFeedback::attach(chip, kChipRadius), &HoverFeedback::clicked, this,
            [this, chip] {
                const CalEvent event = chip->event();   // the chip may be replaced by the tap
                tap(event);
            });
    return chip;
}

void ScheduleCalendar::tap(const CalEvent &event) const
{
    // The handler is optional; calling an empty std::function would throw.
    if (onTap_)
        onTap_(event);
}

QCoro::Task<> ScheduleCalendar::showDaySheet(QDate day)
{
    // The calendar can be destroyed while the sheet is open, so it is watched through a guarded
    // pointer.
    QPointer self(this);
    // A snapshot for the whole wait: setEvents() may replace events_ meanwhile, and the index that
    // comes back counts in this list.
    const QList<CalEvent> events = eventsOn(day);
    // A named builder: GCC 12 mishandles lambda temporaries inside co_await.
    const responsive::ContentBuilder build = [day, events](QWidget *parent) {
        return daySheet(parent, day, events);
    };
    const std::optional<int> picked = co_await responsive::showAppModal<int>(this, build);
    // `self` comes first, as tap() uses a member. A sheet left without a pick gives no index and
    // ends here too.
    if (!self || !picked || *picked < 0 || *picked >= events.size())
        co_return;
    tap(events.at(*picked));
}
