#pragma once
// The cards of a report run: one per block, showing its error, its table,
// metric or chart, or that it has no data.

#include "utils/json.h"

#include <QFrame>
#include <QList>

namespace reports_screen {

// A column of one card per block, or the muted "no blocks" text for none.
QWidget *buildReportBlocks(const QList<Json> &blocks, QWidget *parent = nullptr);

} // namespace reports_screen

class ReportBlockView final : public QFrame
{
    Q_OBJECT
public:
    explicit ReportBlockView(Json block, QWidget *parent = nullptr);

    const Json &block() const { return block_; }

private:
    QWidget *content(const QList<Json> &rows) const;
    QWidget *table(const QList<Json> &rows) const;
    QWidget *metric(const QList<Json> &rows) const;
    QWidget *seriesChart(const QList<Json> &rows, const QString &kind) const;
    QWidget *pieChart(const QList<Json> &rows, bool donut) const;

    Json block_;
};
