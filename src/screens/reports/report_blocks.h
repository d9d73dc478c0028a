#pragma once
// The cards of a report run: one per block, showing its error, its table,
// metric or chart, or that it has no data.

#include "models/report.h"
#include "utils/json.h"

#include <QFrame>
#include <QList>

namespace reports_screen {

// A column of one card per block, or the muted "no blocks" text for none.
QWidget *buildReportBlocks(const QList<ReportBlock> &blocks, QWidget *parent = nullptr);

} // namespace reports_screen

class ReportBlockView final : public QFrame
{
    Q_OBJECT
public:
    explicit ReportBlockView(ReportBlock block, QWidget *parent = nullptr);

private:
    QWidget *content(const QList<Json> &rows) const;
    QWidget *table(const QList<Json> &rows) const;
    QWidget *metric(const QList<Json> &rows) const;
    QWidget *seriesChart(const QList<Json> &rows, const QString &kind) const;
    QWidget *pieChart(const QList<Json> &rows, bool donut) const;

    ReportBlock block_;
};
