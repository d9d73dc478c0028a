#pragma once
// The charts of report cards, painted: grouped bars, lines with an optional
// area below them, and pies with or without a hole. Touching a bar or the line
// chart shows the values there.

#include "screens/reports/report_block_data.h"

#include <QWidget>

// Bars or lines over the rows of a block, with their axes and horizontal grid.
class SeriesChartView final : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { bars, lines, areas };
    SeriesChartView(reports_screen::SeriesChart chart, Kind kind, QWidget *parent = nullptr);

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
    // The x range of one bar of a group.
    std::pair<double, double> barSpan(int row, int series) const;
    void paintAxes(QPainter &p) const;
    void paintBars(QPainter &p) const;
    void paintLines(QPainter &p) const;

    reports_screen::SeriesChart chart_;
    Kind kind_;
    QList<double> ticks_;
};

class PieChartView final : public QWidget
{
    Q_OBJECT
public:
    PieChartView(reports_screen::PieChartData pie, bool donut, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    reports_screen::PieChartData pie_;
    bool donut_;
};

// A wrapping row of coloured dots and names under a chart.
QWidget *chartLegend(const QList<std::pair<QString, QColor>> &entries, int lineSpacing, QWidget *parent = nullptr);
