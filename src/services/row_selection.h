#pragma once
// The ticked rows of a list. It outlives pages: a row ticked on page 1 stays
// selected on page 3, with the values it had when ticked, so a bulk action
// reaches every selected row wherever it was listed. Rows are keyed by `id`.

#include <QHash>
#include <QList>
#include <QSet>
#include <QtGlobal>
#include <algorithm>

template <typename Row>
class RowSelection
{
public:
    bool contains(qint64 id) const { return byId_.contains(id); }
    bool isEmpty() const { return ids_.isEmpty(); }
    qsizetype count() const { return ids_.size(); }
    // In the order they were ticked.
    const QList<qint64> &ids() const { return ids_; }
    QSet<qint64> idSet() const { return QSet<qint64>(ids_.cbegin(), ids_.cend()); }
    // The stored rows, in the order they were ticked.
    QList<Row> rows() const
    {
        QList<Row> result;
        result.reserve(ids_.size());
        for (const qint64 id : ids_)
            result.append(byId_.value(id));
        return result;
    }

    void select(const Row &row)
    {
        if (contains(row.id))
            return;
        ids_.append(row.id);
        byId_.insert(row.id, row);
    }
    void deselect(qint64 id)
    {
        ids_.removeOne(id);
        byId_.remove(id);
    }
    void setSelected(const Row &row, bool on)
    {
        if (on)
            select(row);
        else
            deselect(row.id);
    }
    void toggle(const Row &row) { setSelected(row, !contains(row.id)); }
    // Every row of the page is selected, unless all of them already were:
    // then they are all deselected. Other pages' ids are left alone.
    void togglePage(const QList<Row> &page)
    {
        const bool allSelected = std::all_of(page.cbegin(), page.cend(), [this](const Row &r) { return contains(r.id); });
        for (const Row &row : page)
            setSelected(row, !allSelected);
    }
    void clear()
    {
        ids_.clear();
        byId_.clear();
    }

private:
    QList<qint64> ids_;
    QHash<qint64, Row> byId_;
};
