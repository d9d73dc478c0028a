#pragma once
// The painted charts every screen shows (no chart library): grouped bars,
// lines with an optional area below them, and pies with or without a hole,
// with their axes, a horizontal grid and the values at the pointer. Given new
// data, a chart can move to it over a short linear animation, repainting only
// itself and only while it runs.

#include "widgets/charts/chart_data.h"

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QVariantAnimation;

namespace charts {

struct ChartOptions {
    std::function<QString(double)> axisText{};    // the left axis; none: compactNum
    ValueText valueText{};                        // a value in the tooltips; none: the shortest number
    std::optional<double> barWidth{};             // none: 14 for one series, 8 for several
    std::chrono::milliseconds animation{0};       // new data is reached in this time
};

} // namespace charts

// Bars or lines over the categories of a chart, with their axes and horizontal grid.
class SeriesChartView final : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { bars, lines, areas };
    SeriesChartView(charts::SeriesChart chart, Kind kind, charts::ChartOptions options = {}, QWidget *parent = nullptr);

    // New data; shown at once, or reached over the options' animation while the chart is on screen.
    void setChart(charts::SeriesChart chart);
    const charts::SeriesChart &chart() const { return chart_; }
    bool isAnimating() const;

    // The tooltip at a point of the widget; empty where nothing is touched.
    QString tipAt(QPoint pos) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF plot() const;
    double xOf(double position) const;
    double positionOf(double x) const;
    double yOf(double value) const;
    // A value as drawn now: on its way from the former data while animating.
    double shownValue(int series, int row) const;
    // The x range of one bar of a group.
    std::pair<double, double> barSpan(int row, int series) const;
    QString valueText(double value) const;
    void paintAxes(QPainter &p) const;
    void paintBars(QPainter &p) const;
    void paintLines(QPainter &p) const;

    charts::SeriesChart chart_;
    charts::SeriesChart former_;
    Kind kind_;
    charts::ChartOptions options_;
    QList<double> ticks_;
    QVariantAnimation *animation_ = nullptr;
    double progress_ = 1.0;
};

class PieChartView final : public QWidget
{
    Q_OBJECT
public:
    PieChartView(charts::PieChartData pie, bool donut, std::chrono::milliseconds animation = {}, QWidget *parent = nullptr);

    void setPie(charts::PieChartData pie);
    const charts::PieChartData &pie() const { return pie_; }
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The share of a slice as drawn now.
    double shownShare(int slice) const;

    charts::PieChartData pie_;
    QList<double> formerShares_;
    bool donut_;
    std::chrono::milliseconds animationTime_;
    QVariantAnimation *animation_ = nullptr;
    double progress_ = 1.0;
};

// A wrapping row of coloured dots and names under a chart.
QWidget *chartLegend(const QList<std::pair<QString, QColor>> &entries, int lineSpacing, QWidget *parent = nullptr);
