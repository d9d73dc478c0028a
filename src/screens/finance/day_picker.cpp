/*
 * Draws a checkable button as a rounded box that blends between an idle and an accent look, and
 * lays out thirty of them in a modal that yields a day number. The checked state is the record of
 * what is selected: a toggle starts the fade, and painting reads the fade only while it runs. A
 * press leaves the checked state alone, so the owner has to call setSelected. In the modal a press
 * closes the route with its day, which becomes the coroutine's result.
 */
#include "screens/finance/day_picker.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kModeHeight = 40;
constexpr int kIconSize = 15;
constexpr int kIconGap = 7;

// Blends each channel linearly: t = 0 gives `from`, t = 1 gives `to`, and red 0.2 to 0.6 at t =
// 0.5 gives 0.4. Alpha is not carried over; the result is opaque.
QColor mixed(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

} // namespace

DayChoiceBox::DayChoiceBox(const QString &objectName, const QString &label, Kind kind, const QString &icon, QWidget *parent)
    : QPushButton(label, parent), kind_(kind), icon_(icon)
{
    setObjectName(objectName);
    setAccessibleName(label);
    setCheckable(true);
    // The boxes beside it are one choice: a reader meets radio buttons, one Tab stop.
    setAutoExclusive(true);
    AccessibleControl::attachChoice(this);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(kind == Kind::mode ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    setFont(f);
    fade_.setDuration(200);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // One animation serves both ways: backward it runs from 1 to 0, and a toggle in mid-fade
        // turns it round from the value reached.
        fade_.setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        // A box selected while still hidden, as when a form is being built, skips the fade and
        // first appears in its final colour.
        if (isVisible())
            fade_.start();
        update();
    });
    // Drawn by itself: the buttons' padding and least height do not apply.
    setStyleSheet(QStringLiteral("QPushButton { padding: 0; min-height: 0; border: none; background: transparent; }"));
    // The size hint reads kind_, which the initialiser list has already set.
    if (kind == Kind::cell)
        setFixedSize(sizeHint());
    else
        setFixedHeight(kModeHeight);
}

void DayChoiceBox::setSelected(bool selected) { setChecked(selected); }

QSize DayChoiceBox::sizeHint() const
{
    // 49 / 1.4 is 35; rounding instead of truncating keeps a floating-point result just under 35
    // from becoming 34.
    if (kind_ == Kind::cell)
        return {kCellWidth, int(std::lround(kCellWidth / kCellRatio))};
    const int iconRoom = icon_.isEmpty() ? 0 : kIconSize + kIconGap;
    return {fontMetrics().horizontalAdvance(text()) + iconRoom + 28, kModeHeight};
}

QSize DayChoiceBox::minimumSizeHint() const
{
    // A mode box may shrink below its text, down to 60 px; painting then elides the label.
    return kind_ == Kind::cell ? sizeHint() : QSize(60, kModeHeight);
}

void DayChoiceBox::paintEvent(QPaintEvent *)
{
    // Outside a running fade its value may be stale, because hidden boxes toggle without starting
    // it, so the checked state decides.
    const double t = fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : (isChecked() ? 1.0 : 0.0);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = kind_ == Kind::mode ? 10 : 8;
    // The half-pixel inset keeps the 1 px outline inside the widget and on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(mixed(T::border, T::accent, t), 1));
    p.setBrush(mixed(T::field, T::accent, t));
    p.drawRoundedRect(box, radius, radius);
    if (hasFocus()) {
        p.setPen(QPen(T::accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    const QColor textColor = mixed(T::text, Qt::white, t);
    const int iconRoom = icon_.isEmpty() ? 0 : kIconSize + kIconGap;
    // Text gets the width less 16 px and the icon's room: a 100 px box with an icon leaves 100 -
    // 16 - 22 = 62 px.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, width() - 16 - iconRoom));
    const int contentWidth = iconRoom + fontMetrics().horizontalAdvance(shown);
    const int left = (width() - contentWidth) / 2;
    if (!icon_.isEmpty())
        icons::paint(p, QRectF(left, (height() - kIconSize) / 2.0, kIconSize, kIconSize), icon_, mixed(T::muted, Qt::white, t));
    p.setPen(textColor);
    p.drawText(QRect(left + iconRoom, 0, width() - left - iconRoom, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

namespace finance_ui {

QCoro::Task<std::optional<int>> showDayPickerDialog(QWidget *context, int current)
{
    const responsive::ContentBuilder build = [current](QWidget *parent) -> QWidget * {
        auto *content = new QWidget(parent);
        content->setObjectName(QStringLiteral("dayPicker"));
        auto *column = ui::paddedColumn(content, {18, 16, 18, 18}, 14);
        QLabel *title = plainLabel(i18n::tr("fin.rec.dayPick"), 15, QFont::DemiBold);
        title->setObjectName(QStringLiteral("dayPickerTitle"));
        column->addWidget(title);
        auto *grid = new QGridLayout;
        grid->setSpacing(5);
        for (int day = 1; day <= 30; ++day) {
            auto *cell = new DayChoiceBox(QStringLiteral("dayCell%1").arg(day), QString::number(day), DayChoiceBox::Kind::cell);
            cell->setAccessibleName(i18n::trv(QStringLiteral("fin.rec.daySelected"), {{QStringLiteral("n"), day}}));
            cell->setSelected(day == current);
            QObject::connect(cell, &QPushButton::clicked, content, [content, day] { responsive::closeRoute(content, day); });
            // Days count from 1 and grid places from 0: day 8 opens row 1, and day 30 lands in row
            // 4, column 1.
            grid->addWidget(cell, (day - 1) / 7, (day - 1) % 7);
        }
        column->addLayout(grid);
        return content;
    };
    responsive::AppModalOptions options;
    // Seven cells, six gaps of 5 px, the 18 px padding on both sides and 2 px more: 343 + 30 + 36
    // + 2 = 411. Keep it in step with the grid's spacing and the column's padding.
    options.maxWidth = 7 * DayChoiceBox::kCellWidth + 6 * 5 + 36 + 2;
    co_return co_await responsive::showAppModal<int>(context, build, options);
}

} // namespace finance_ui
