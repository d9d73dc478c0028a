#pragma once
// A paged server list of typed rows: a ListLoader whose rows are read into
// structs once, as each page comes in (the rows of earlier pages are not read
// again). What the list holds besides its rows (loading, error, pages, total)
// is the loader's, read through loader().

#include "services/list_loader.h"

#include <QList>
#include <functional>
#include <utility>

template <typename Row>
class RowList final
{
public:
    using Read = std::function<Row(const Json &)>;

    RowList(QString path, ListLoader::QueryOf queryOf, Read read, ListLoader::Paging paging = ListLoader::Paging::replace,
            QString dataKey = QStringLiteral("data"))
        : loader_(std::move(path), std::move(queryOf), std::move(dataKey), paging), read_(std::move(read))
    {
        loader_.rowsTaken = [this](qsizetype first) {
            const QList<Json> &raw = loader_.rows();
            rows_.resize(qMin(first, rows_.size()));
            for (qsizetype i = rows_.size(); i < raw.size(); ++i)
                rows_.append(read_(raw.at(i)));
        };
        loader_.changed = [this] {
            if (changed)
                changed();
        };
    }
    Q_DISABLE_COPY_MOVE(RowList)

    // Runs after every change of the rows or of the loader's state.
    std::function<void()> changed;

    const QList<Row> &rows() const { return rows_; }
    const ListLoader &loader() const { return loader_; }
    // For the loader's settings (its request, page size, reply shape); its
    // rowsTaken and changed are the list's own.
    ListLoader &loader() { return loader_; }

    // Awaited after a page was taken in, as the end of its load (ListLoader::afterLoad).
    void setAfterLoad(std::function<QCoro::Task<>()> afterLoad) { loader_.afterLoad = std::move(afterLoad); }
    // See ListLoader::pageShape.
    void setPageShape(std::function<Json(const Json &reply)> shape) { loader_.pageShape = std::move(shape); }

    QCoro::Task<> load(int page) { return loader_.load(page); }
    void start(int page) { loader_.start(page); }
    void startNext() { loader_.startNext(); }
    QCoro::Task<> loadQuietly(int page) { return loader_.loadQuietly(page); }
    void startQuietly(int page) { loader_.startQuietly(page); }

    // Changes the rows read so far in place (what a change the server took
    // means for them, shown before the list is read again), then runs `changed`.
    void editRows(const std::function<void(Row &)> &edit)
    {
        for (Row &row : rows_)
            edit(row);
        if (changed)
            changed();
    }

private:
    ListLoader loader_;
    Read read_;
    QList<Row> rows_;
};
