/*
 * Paints bar, line, area and pie charts, with tooltips on the series charts, and builds a matching
 * legend. New data goes through setChart or setPie, which store what is drawn at that moment as
 * the starting point, swap the data and run progress_ from 0 to 1; painting then mixes old and new
 * by that progress. In the series view, plot() and the axis ticks are the basis for both drawing
 * and hit testing, so a change to the geometry moves the tooltips along with the picture.
 */
#include "widgets/charts/chart_views.h"

#include "theme.h"
#include "ui/boxes.h"
#include "ui/color_dot.h"
#include "ui/flow_layout.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

using namespace charts;

namespace {

constexpr int kSeriesHeight = 220;
constexpr int kPieHeight = 190;
// Margins left of and below the plot, where the axis texts are drawn.
constexpr int kLeftAxis = 44;
constexpr int kBottomAxis = 26;
constexpr int kBarRadius = 4;
constexpr int kBarGap = 2;

// Runs `progress` from 0 to 1 in `time`, linearly, repainting `chart` at each step.
QVariantAnimation *startMove(QWidget *chart, QVariantAnimation *animation, std::chrono::milliseconds time, double &progress)
{
    // One animation per chart is created and then reused. Its handler holds a reference to the
    // progress passed on the first call, so that variable must live as long as the chart and be
    // the same one each time.
    if (!animation) {
        animation = new QVariantAnimation(chart);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(QEasingCurve::Linear);
        QObject::connect(animation, &QVariantAnimation::valueChanged, chart, [chart, &progress](const QVariant &value) {
            progress = value.toDouble();
            chart->update();
        });
    }
    // Stops a move under way before the new one begins; progress is reset first so that painting
    // starts from the former values.
    animation->stop();
    animation->setDuration(int(time.count()));
    progress = 0;
    animation->start();
    return animation;
}

// A hidden chart skips the move and takes its new data at once.
bool animates(const QWidget *chart, std::chrono::milliseconds time) { return time.count() > 0 && chart->isVisible(); }

QList<double> ticksOf(const SeriesChart &chart)
{
    // Starting both ends at 0 keeps zero on the axis, even when the values are all positive or all
    // negative.
    double lo = 0;
    double hi = 0;
    for (const ChartSeries &s : chart.series) {
        for (const double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return axisTicks(lo, hi);
}

} // namespace

SeriesChartView::SeriesChartView(SeriesChart chart, Kind kind, ChartOptions options, QWidget *parent)
    : QWidget(parent), chart_(std::move(chart)), kind_(kind), options_(std::move(options))
{
    // Without tracking, Qt sends move events only while a button is held, and tooltips would not
    // follow the pointer.
    setMouseTracking(true);
    setMinimumHeight(kSeriesHeight);
    setMaximumHeight(kSeriesHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ticks_ = ticksOf(chart_);
}

void SeriesChartView::setChart(SeriesChart chart)
{
    const bool animate = animates(this, options_.animation);
    if (animate) {
        // From what is drawn now, also when a move is under way.
        SeriesChart now = chart_;
        // Must run before chart_ is replaced, since shownValue reads it. The values go into a copy
        // because shownValue still needs former_ during the loop. Halfway from 10 to 20, the next
        // move starts at 15.
        for (int s = 0; s < now.series.size(); ++s) {
            for (int row = 0; row < now.series[s].values.size(); ++row)
                now.series[s].values[row] = shownValue(s, row);
        }
        former_ = std::move(now);
    }
    chart_ = std::move(chart);
    // The axis takes its new range immediately; only the values move.
    ticks_ = ticksOf(chart_);
    if (animate) {
        animation_ = startMove(this, animation_, options_.animation, progress_);
    } else {
        // A move still running would keep overwriting progress_.
        if (animation_)
            animation_->stop();
        progress_ = 1.0;
    }
    update();
}

bool SeriesChartView::isAnimating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

double SeriesChartView::shownValue(int series, int row) const
{
    const double to = chart_.series[series].values[row];
    if (progress_ >= 1.0)
        return to;
    // Series and rows are matched by index, not by name. One that did not exist before starts at 0
    // and grows from the baseline.
    const double from = former_.series.value(series).values.value(row, 0.0);
    return from + (to - from) * progress_;
}

QSize SeriesChartView::sizeHint() const { return {480, kSeriesHeight}; }

QRectF SeriesChartView::plot() const
{
    // Width and height are kept at 1 or more, so that a very narrow widget does not make
    // positionOf divide by zero.
    return QRectF(kLeftAxis, 8, std::max(1, width() - kLeftAxis - 8), std::max(1, height() - 8 - kBottomAxis));
}

double SeriesChartView::xOf(double position) const
{
    const QRectF area = plot();
    const auto n = chart_.labels.size();
    // Bars get a slot per category and stand at its centre: with 4 categories over 400 pixels, row
    // 0 is at 50 and row 3 at 350. Lines run from edge to edge instead, with a single point in the
    // middle.
    if (kind_ == Kind::bars)
        return area.left() + (position + 0.5) * area.width() / double(std::max<qsizetype>(n, 1));
    if (n <= 1)
        return area.center().x();
    return area.left() + position * area.width() / double(n - 1);
}

// The inverse of xOf; both must change together. The result is fractional and can lie outside the
// categories, so callers round and check or clamp it.
double SeriesChartView::positionOf(double x) const
{
    const QRectF area = plot();
    const auto n = chart_.labels.size();
    if (kind_ == Kind::bars)
        return (x - area.left()) * double(std::max<qsizetype>(n, 1)) / area.width() - 0.5;
    if (n <= 1)
        return 0;
    return (x - area.left()) * double(n - 1) / area.width();
}

double SeriesChartView::yOf(double value) const
{
    const QRectF area = plot();
    const double lo = ticks_.front();
    const double hi = ticks_.back();
    // Widget y grows downwards, hence the subtraction from the bottom. The first and last tick
    // differ, so the divisor is not zero.
    return area.bottom() - (value - lo) / (hi - lo) * area.height();
}

std::pair<double, double> SeriesChartView::barSpan(int row, int series) const
{
    const int count = int(chart_.series.size());
    const double width = options_.barWidth.value_or(count == 1 ? 14 : 8);
    // The group is centred on its category. Two series at the default width take 2 * 8 + 2 = 18
    // pixels, so the first bar starts 9 left of the centre and the second 1 right of it.
    const double total = count * width + (count - 1) * kBarGap;
    const double left = xOf(row) - total / 2 + series * (width + kBarGap);
    return {left, left + width};
}

QString SeriesChartView::valueText(double value) const
{
    // Without a formatter, the number is written with the fewest digits that still read back as
    // the same value.
    return options_.valueText ? options_.valueText(value) : QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString SeriesChartView::tipAt(QPoint pos) const
{
    if (!plot().adjusted(0, 0, 0, 1).contains(pos) || chart_.labels.isEmpty())
        return QString();
    const ValueText text = [this](double value) { return valueText(value); };
    if (kind_ != Kind::bars)
        return lineTip(chart_, positionOf(pos.x()), text);
    // llround rounds halves away from zero, so the exact left edge gives -1 and the exact right
    // edge gives the number of categories; the check below drops both.
    const long long row = std::llround(positionOf(pos.x()));
    if (row < 0 || row >= chart_.labels.size())
        return QString();
    for (int s = 0; s < chart_.series.size(); ++s) {
        const auto [left, right] = barSpan(int(row), s);
        // Only x counts, so pointing above a short bar finds it too. The extra pixel on each side
        // makes neighbours meet across the gap, where the earlier series wins.
        if (pos.x() >= left - 1 && pos.x() <= right + 1)
            return pointTip(chart_, int(row), s, text);
    }
    return QString();
}

void SeriesChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The axes come first so that the data covers the grid lines.
    paintAxes(p);
    // A move from larger values stays inside the chart.
    p.setClipRect(rect());
    if (kind_ == Kind::bars)
        paintBars(p);
    else
        paintLines(p);
}

void SeriesChartView::paintAxes(QPainter &p) const
{
    const QRectF area = plot();
    p.setFont(theme::font(10));
    for (const double tick : ticks_) {
        // The half pixel puts a line of width 1 on one pixel row; on a whole coordinate,
        // antialiasing would blur it over two.
        const double y = std::round(yOf(tick)) + 0.5;
        p.setPen(QPen(T::border, 1));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(T::muted);
        const QString text = options_.axisText ? options_.axisText(tick) : compactNum(tick);
        p.drawText(QRectF(0, y - 8, kLeftAxis - 6, 16), Qt::AlignRight | Qt::AlignVCenter, text);
    }
    p.setPen(T::muted);
    // The room one label has: the width of the categories up to the next label.
    const double slot = area.width() / double(std::max<qsizetype>(chart_.labels.size(), 1)) * chart_.labelInterval;
    // The loop steps by the interval, which has to be at least 1, as labelInterval() returns it.
    for (int i = 0; i < chart_.labels.size(); i += chart_.labelInterval) {
        const std::optional<QString> text = axisLabel(chart_.labels, i, chart_.labelInterval);
        if (!text)
            continue;
        // Labels in narrow slots still get 60 pixels, centred under their category.
        const double width = std::max(slot, 60.0);
        p.drawText(QRectF(xOf(i) - width / 2, area.bottom() + 4, width, kBottomAxis - 4),
                   Qt::AlignHCenter | Qt::AlignTop, *text);
    }
}

void SeriesChartView::paintBars(QPainter &p) const
{
    p.setPen(Qt::NoPen);
    const double zero = yOf(0);
    for (int s = 0; s < chart_.series.size(); ++s) {
        const ChartSeries &series = chart_.series[s];
        p.setBrush(series.color);
        for (int row = 0; row < series.values.size(); ++row) {
            const auto [left, right] = barSpan(row, s);
            const double y = yOf(shownValue(s, row));
            // Ordering the two ends gives a valid rectangle for negative values as well, which
            // hang below the zero line.
            const QRectF bar(QPointF(left, std::min(y, zero)), QPointF(right, std::max(y, zero)));
            // A value of zero, or one too small to see, draws nothing.
            if (bar.height() < 0.5)
                continue;
            // Rounded at the far end only: the end at zero stays square.
            QPainterPath path;
            path.addRoundedRect(bar, kBarRadius, kBarRadius);
            // A bar lower than the corner radius is covered by the square part completely, which
            // keeps it inside its own height.
            const double squareHeight = std::min(bar.height(), double(kBarRadius));
            const QRectF base = y <= zero ? QRectF(bar.left(), bar.bottom() - squareHeight, bar.width(), squareHeight)
                                          : QRectF(bar.left(), bar.top(), bar.width(), squareHeight);
            path.addRect(base);
            // The two shapes overlap; the default odd-even rule would leave the overlap unfilled.
            path.setFillRule(Qt::WindingFill);
            p.drawPath(path);
        }
    }
}

void SeriesChartView::paintLines(QPainter &p) const
{
    const double zero = std::clamp(yOf(0), plot().top(), plot().bottom());
    for (int s = 0; s < chart_.series.size(); ++s) {
        const ChartSeries &series = chart_.series[s];
        QPolygonF line;
        for (int row = 0; row < series.values.size(); ++row)
            line.append(QPointF(xOf(row), yOf(shownValue(s, row))));
        if (kind_ == Kind::areas && !line.isEmpty()) {
            QPolygonF area = line;
            // Closes the shape back along the zero line, from the last point to the first.
            area.append(QPointF(line.back().x(), zero));
            area.append(QPointF(line.front().x(), zero));
            p.setPen(Qt::NoPen);
            // The fill is faint, so grid lines and earlier series stay visible through it.
            p.setBrush(theme::withOpacity(series.color, 0.14));
            p.drawPolygon(area);
        }
        p.setBrush(Qt::NoBrush);
        // Set anew for each series, because the area fill above switches the pen off to avoid an
        // outline along the baseline.
        p.setPen(QPen(series.color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(line);
    }
}

void SeriesChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QString tip = tipAt(pos);
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        // A bar's values stand over the bar's group; a line's at the pointer.
        QPoint at = event->globalPosition().toPoint();
        if (kind_ == Kind::bars)
            at = mapToGlobal(QPoint(int(xOf(double(std::llround(positionOf(pos.x()))))), int(plot().top())));
        QToolTip::showText(at, ui::plainToolTip(tip), this);
    }
    QWidget::mouseMoveEvent(event);
}

void SeriesChartView::leaveEvent(QEvent *event)
{
    // Once the pointer is outside, no move event arrives to hide the text.
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

PieChartView::PieChartView(PieChartData pie, bool donut, std::chrono::milliseconds animation, QWidget *parent)
    : QWidget(parent), pie_(std::move(pie)), donut_(donut), animationTime_(animation)
{
    setFixedHeight(kPieHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PieChartView::setPie(PieChartData pie)
{
    const bool animate = animates(this, animationTime_);
    if (animate) {
        // As in setChart, the shares on screen are taken before the slices are replaced, so an
        // interrupted move continues from where it stands.
        QList<double> now;
        for (int i = 0; i < pie_.slices.size(); ++i)
            now.append(shownShare(i));
        formerShares_ = now;
    }
    pie_ = std::move(pie);
    if (animate) {
        animation_ = startMove(this, animation_, animationTime_, progress_);
    } else {
        if (animation_)
            animation_->stop();
        progress_ = 1.0;
    }
    update();
}

bool PieChartView::isAnimating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

double PieChartView::shownShare(int slice) const
{
    const double to = pie_.slices[slice].drawnShare();
    if (progress_ >= 1.0)
        return to;
    // A slice with no predecessor at its index opens up from 0.
    const double from = formerShares_.value(slice, 0.0);
    return from + (to - from) * progress_;
}

QSize PieChartView::sizeHint() const { return {240, kPieHeight}; }

void PieChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double hole = donut_ ? 42 : 4;
    // Both are radii. At a height of 190 the limit is 93, so the donut gets 84 and the pie 82; the
    // limit matters only if the height shrinks.
    const double outer = std::min(hole + (donut_ ? 42 : 78), height() / 2.0 - 2);
    const QPointF centre = rect().center();
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF holeBox(centre.x() - hole, centre.y() - hole, 2 * hole, 2 * hole);
    double sum = 0;
    // Shares are raw values, not fractions, so each repaint divides by their current sum and the
    // slices fill the circle throughout a move.
    for (int i = 0; i < pie_.slices.size(); ++i)
        sum += shownShare(i);
    // True for a pie without slices, and for the first step of a move from an empty one.
    if (sum <= 0)
        return;
    double start = 90;   // from the top, clockwise
    // An outline in the card's colour separates neighbouring slices.
    p.setPen(QPen(T::card, 2));
    for (int i = 0; i < pie_.slices.size(); ++i) {
        // Qt counts positive angles anticlockwise, hence the minus. Shares 3 and 1 sweep -270 and
        // -90 degrees.
        const double sweep = -360.0 * shownShare(i) / sum;
        QPainterPath path;
        path.arcMoveTo(outerBox, start);
        path.arcTo(outerBox, start, sweep);
        // arcTo joins the end of the outer arc to the inner one by a straight line; running the
        // inner arc backwards and closing the path gives a ring segment.
        path.arcTo(holeBox, start + sweep, -sweep);
        path.closeSubpath();
        p.setBrush(pie_.slices[i].color);
        p.drawPath(path);
        start += sweep;
    }
}

// Each entry is a dot and its name in one widget, so a line break in the flow cannot separate the
// two.
QWidget *chartLegend(const QList<std::pair<QString, QColor>> &entries, int lineSpacing, QWidget *parent)
{
    auto *legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("chartLegend"));
    auto *flow = ui::paddedFlow(legend, {}, 14, lineSpacing);
    for (const auto &[name, color] : entries) {
        auto *item = new QWidget;
        auto *row = ui::bareRow(item, 5);
        row->addWidget(new ColorDot(color, 9));
        QLabel *text = mutedLabel(name, 11.5);
        text->setObjectName(QStringLiteral("chartLegendText"));
        row->addWidget(text);
        flow->addWidget(item);
    }
    return legend;
}
