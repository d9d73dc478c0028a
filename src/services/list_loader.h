#pragma once
// A paged server list without widgets: the rows of a REST path page by page,
// the latest reply winning (utils::LatestLoad), and every page of a scope read
// at once.

#include "api/request_types.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class ListLoader final
{
public:
    // The whole query of a page, asked when its load runs (the filters of that moment).
    using QueryOf = std::function<Query(int page)>;

    // What a load does with the rows already there.
    enum class Paging {
        replace,   // its page takes their place
        append,    // page 1 starts over, every later page is added to them
        every,     // it starts over and reads every page (at most kMaxPages) as one
    };
    // A guard against a server that never reports its last page.
    static constexpr int kMaxPages = 200;

    ListLoader(QString path, QueryOf queryOf, QString dataKey = QStringLiteral("data"),
               Paging paging = Paging::replace);

    // Runs after every change of what the getters return.
    std::function<void()> changed;
    // Runs whenever the rows change, before `changed`: the rows from `first` on
    // are new, those before it are as they were (0: all of them are new).
    std::function<void(qsizetype first)> rowsTaken;
    // Awaited after a page was taken in, as the end of its load.
    std::function<QCoro::Task<>()> afterLoad;
    // For a server that answers a list in a shape of its own: gives each reply
    // in the shape read here (the rows a list under the data key, the
    // pagination an object or none) before it is taken in.
    std::function<Json(const Json &reply)> pageShape;
    // Reads what a reply holds beside its rows (a form's header and fields),
    // before they are taken in; a throw there is a reply of the wrong shape.
    std::function<void(const Json &reply)> readBeside;
    // The request of a page, for a list served elsewhere than the API's
    // versioned root; none: ApiClient::get.
    std::function<QCoro::Task<Json>(QString path, Query query)> request;
    // A reply of the wrong shape fails its load as a refusal does (error()
    // says why, the rows stay) instead of reaching the caller.
    bool wrongShapeIsError = false;
    // A positive "limit" in a reply's pagination becomes the page size: the
    // server may serve another size than the one asked.
    bool pageSizeFromReply = false;

    // Loads that page in place of the rows; completes when it and every load
    // asked for meanwhile have ended. A refused request keeps the rows and sets
    // error(); a reply of the wrong shape keeps everything and reaches the caller.
    QCoro::Task<> load(int page);
    // As load(), awaited by nobody: a failure is logged.
    void start(int page);
    // Starts the page after the last one loaded, once: nothing while a load
    // runs (it brings rows anyway) or when no page remains.
    void startNext();
    // As load() and start(), for a reload the user did not ask for (a live
    // event, a poll, the list read again after a change): the rows stay as
    // they are until its reply takes their place, and a refusal keeps them
    // and the error they had. Asked for while a load the user asked for runs
    // or waits, it is that load (the newest query), seen as such.
    QCoro::Task<> loadQuietly(int page);
    void startQuietly(int page);
    // Starts again the page the user last asked for (the one a failure kept
    // from being shown), not the page still shown.
    void retry() { start(asked_); }
    // The page of the last load the user asked for, shown or on its way.
    int pageAsked() const { return asked_; }

    // The rows of every page of `query`, `limit` to a page, at most `maxPages`
    // pages; a row that is not an object fails the read. Stops early once `owner` is gone.
    static QCoro::Task<QList<Json>> everyPage(QString path, Query query, int limit, int maxPages,
                                              QPointer<QObject> owner);

    // How many rows `query` selects on `path`: the "pagination" total of a
    // one-row page (the rows received when it has none). A refusal throws.
    static QCoro::Task<qint64> countOf(QString path, Query query = {});

    // Where the next load asks (a list read from one of several paths, as the
    // tabs of a history); a load already running keeps its own.
    void setPath(QString path) { path_ = std::move(path); }

    // The rows a page holds, which queryOf reads for its "limit" (0: the
    // server's choice). With one, a pagination that names no "pages" has as
    // many as its total fills.
    int pageSize() const { return pageSize_; }
    void setPageSize(int size) { pageSize_ = qMax(0, size); }

    const QList<Json> &rows() const { return rows_; }
    int page() const { return page_; }
    int pages() const { return pages_; }
    qint64 total() const { return total_; }
    // A page after the last one loaded remains (as for a list started over, waiting for its first page).
    bool hasMore() const { return page_ < pages_; }
    bool isLoading() const { return loads_.isRunning(); }
    // A load runs that the user asked for (or a quiet one took its place): not only quiet ones.
    bool isLoadingShown() const { return isLoading() && !quiet_; }
    std::optional<QString> error() const { return error_; }
    // The HTTP status of the refusal error() tells, if the server sent one.
    std::optional<int> errorStatus() const { return errorStatus_; }

private:
    utils::LatestLoad::Load loadOf(int page, bool quiet);
    QCoro::Task<> fetch(int page, utils::LatestLoad::Ticket ticket);
    void startOver();
    void takeIn(const Json &reply, int page);
    void notify() const;
    void taken(qsizetype first) const;
    // Stops early, with the rows read so far, once `alive` turns false.
    static QCoro::Task<QList<Json>> readEvery(QString path, QueryOf queryOf, int maxPages,
                                              std::function<bool()> alive);

    QString path_;
    QueryOf queryOf_;
    QString dataKey_;
    Paging paging_;
    QList<Json> rows_;
    int page_ = 1;
    int pages_ = 1;
    qint64 total_ = 0;
    int pageSize_ = 0;
    int asked_ = 1;   // the page of the last load the user asked for
    std::optional<QString> error_;
    std::optional<int> errorStatus_;
    bool quiet_ = false;   // only quiet loads were asked for since the last load ended
    utils::LatestLoad loads_;
};
