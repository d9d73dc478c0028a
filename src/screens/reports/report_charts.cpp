#include "screens/reports/report_charts.h"

#include "theme.h"
#include "ui/flow_layout.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

using namespace reports_screen;

namespace {

constexpr int kSeriesHeight = 220;
constexpr int kPieHeight = 190;
constexpr int kLeftAxis = 44;
constexpr int kBottomAxis = 26;
constexpr int kBarRadius = 4;
constexpr int kBarGap = 2;

QColor tinted(const QColor &color, double opacity) { return theme::withOpacity(color, opacity); }

// A dot of the legend.
class Dot final : public QWidget
{
public:
    explicit Dot(QColor color, QWidget *parent = nullptr) : QWidget(parent), color_(color) { setFixedSize(9, 9); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(rect());
    }

private:
    QColor color_;
};

} // namespace

SeriesChartView::SeriesChartView(SeriesChart chart, Kind kind, QWidget *parent)
    : QWidget(parent), chart_(std::move(chart)), kind_(kind)
{
    setMouseTracking(true);
    setMinimumHeight(kSeriesHeight);
    setMaximumHeight(kSeriesHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    double lo = 0;
    double hi = 0;
    for (const ChartSeries &s : chart_.series) {
        for (const double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    ticks_ = axisTicks(lo, hi);
}

QSize SeriesChartView::sizeHint() const { return {480, kSeriesHeight}; }

QRectF SeriesChartView::plot() const
{
    return QRectF(kLeftAxis, 8, std::max(1, width() - kLeftAxis - 8), std::max(1, height() - 8 - kBottomAxis));
}

double SeriesChartView::xOf(double position) const
{
    const QRectF area = plot();
    const auto n = chart_.labels.size();
    if (kind_ == Kind::bars)
        return area.left() + (position + 0.5) * area.width() / double(std::max<qsizetype>(n, 1));
    if (n <= 1)
        return area.center().x();
    return area.left() + position * area.width() / double(n - 1);
}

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
    return area.bottom() - (value - lo) / (hi - lo) * area.height();
}

std::pair<double, double> SeriesChartView::barSpan(int row, int series) const
{
    const int count = int(chart_.series.size());
    const double width = count == 1 ? 14 : 8;
    const double total = count * width + (count - 1) * kBarGap;
    const double left = xOf(row) - total / 2 + series * (width + kBarGap);
    return {left, left + width};
}

QString SeriesChartView::tipAt(QPoint pos) const
{
    if (!plot().adjusted(0, 0, 0, 1).contains(pos) || chart_.labels.isEmpty())
        return QString();
    if (kind_ != Kind::bars)
        return lineTip(chart_, positionOf(pos.x()));
    const long long row = std::llround(positionOf(pos.x()));
    if (row < 0 || row >= chart_.labels.size())
        return QString();
    for (int s = 0; s < chart_.series.size(); ++s) {
        const auto [left, right] = barSpan(int(row), s);
        if (pos.x() >= left - 1 && pos.x() <= right + 1)
            return pointTip(chart_, int(row), s);
    }
    return QString();
}

void SeriesChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintAxes(p);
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
        const double y = std::round(yOf(tick)) + 0.5;
        p.setPen(QPen(T::border, 1));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(T::muted);
        p.drawText(QRectF(0, y - 8, kLeftAxis - 6, 16), Qt::AlignRight | Qt::AlignVCenter, compactNum(tick));
    }
    p.setPen(T::muted);
    const double slot = area.width() / double(std::max<qsizetype>(chart_.labels.size(), 1)) * chart_.labelInterval;
    for (int i = 0; i < chart_.labels.size(); i += chart_.labelInterval) {
        const std::optional<QString> text = axisLabel(chart_.labels, i, chart_.labelInterval);
        if (!text)
            continue;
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
            const double y = yOf(series.values[row]);
            const QRectF bar(QPointF(left, std::min(y, zero)), QPointF(right, std::max(y, zero)));
            if (bar.height() < 0.5)
                continue;
            // Rounded at the far end only: the end at zero stays square.
            QPainterPath path;
            path.addRoundedRect(bar, kBarRadius, kBarRadius);
            const double squareHeight = std::min(bar.height(), double(kBarRadius));
            const QRectF base = y <= zero ? QRectF(bar.left(), bar.bottom() - squareHeight, bar.width(), squareHeight)
                                          : QRectF(bar.left(), bar.top(), bar.width(), squareHeight);
            path.addRect(base);
            path.setFillRule(Qt::WindingFill);
            p.drawPath(path);
        }
    }
}

void SeriesChartView::paintLines(QPainter &p) const
{
    const double zero = std::clamp(yOf(0), plot().top(), plot().bottom());
    for (const ChartSeries &series : chart_.series) {
        QPolygonF line;
        for (int row = 0; row < series.values.size(); ++row)
            line.append(QPointF(xOf(row), yOf(series.values[row])));
        if (kind_ == Kind::areas && !line.isEmpty()) {
            QPolygonF area = line;
            area.append(QPointF(line.back().x(), zero));
            area.append(QPointF(line.front().x(), zero));
            p.setPen(Qt::NoPen);
            p.setBrush(tinted(series.color, 0.14));
            p.drawPolygon(area);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(series.color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(line);
    }
}

void SeriesChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QString tip = tipAt(event->position().toPoint());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), ui::plainToolTip(tip), this);
    QWidget::mouseMoveEvent(event);
}

void SeriesChartView::leaveEvent(QEvent *event)
{
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

PieChartView::PieChartView(PieChartData pie, bool donut, QWidget *parent)
    : QWidget(parent), pie_(std::move(pie)), donut_(donut)
{
    setFixedHeight(kPieHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PieChartView::sizeHint() const { return {240, kPieHeight}; }

void PieChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double hole = donut_ ? 42 : 4;
    const double outer = std::min(hole + (donut_ ? 42 : 78), height() / 2.0 - 2);
    const QPointF centre = rect().center();
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF holeBox(centre.x() - hole, centre.y() - hole, 2 * hole, 2 * hole);
    double sum = 0;
    for (const PieSlice &slice : pie_.slices)
        sum += slice.drawnShare();
    double start = 90;   // from the top, clockwise
    p.setPen(QPen(T::card, 2));
    for (const PieSlice &slice : pie_.slices) {
        const double sweep = -360.0 * slice.drawnShare() / sum;
        QPainterPath path;
        path.arcMoveTo(outerBox, start);
        path.arcTo(outerBox, start, sweep);
        path.arcTo(holeBox, start + sweep, -sweep);
        path.closeSubpath();
        p.setBrush(slice.color);
        p.drawPath(path);
        start += sweep;
    }
}

QWidget *chartLegend(const QList<std::pair<QString, QColor>> &entries, int lineSpacing, QWidget *parent)
{
    auto *legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("chartLegend"));
    auto *flow = new FlowLayout(legend, 14, lineSpacing);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto &[name, color] : entries) {
        auto *item = new QWidget;
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        row->addWidget(new Dot(color));
        QLabel *text = mutedLabel(name, 11.5);
        text->setObjectName(QStringLiteral("chartLegendText"));
        row->addWidget(text);
        flow->addWidget(item);
    }
    return legend;
}

// ---- The chart data in the colours of the theme in force ---------------------

namespace reports_screen {

QList<QColor> chartPalette() { return chartPalette(T::isDark); }

std::optional<SeriesChart> seriesChart(const QList<Json> &rows) { return seriesChart(rows, chartPalette()); }

std::optional<PieChartData> pieChart(const QList<Json> &rows) { return pieChart(rows, chartPalette()); }

} // namespace reports_screen
