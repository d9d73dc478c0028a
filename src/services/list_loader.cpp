/*
 * Loads JSON lists from the API and keeps the rows with their paging state. The load and start
 * methods go through loadOf() into loads_, which hands fetch() a ticket; fetch() waits for the
 * reply, drops it when the ticket is no longer current and otherwise takes the rows in. Owners
 * follow along by callbacks: changed for the state, rowsTaken for the rows, afterLoad at the end.
 * The static functions read counts or whole lists without a loader's state.
 */
#include "services/list_loader.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "models/readers.h"

#include <utility>

ListLoader::ListLoader(QString path, QueryOf queryOf, QString dataKey, Paging paging)
    : path_(std::move(path)), queryOf_(std::move(queryOf)), dataKey_(std::move(dataKey)), paging_(paging),
      loads_([this] { notify(); })
{
}

QCoro::Task<> ListLoader::load(int page) { return loads_.run(loadOf(page, false)); }

void ListLoader::start(int page) { loads_.start(loadOf(page, false), "list load"); }

QCoro::Task<> ListLoader::loadQuietly(int page) { return loads_.run(loadOf(page, true)); }

void ListLoader::startQuietly(int page) { loads_.start(loadOf(page, true), "list reload"); }

// Does nothing during a load, so repeated calls cannot ask for the same page twice.
void ListLoader::startNext()
{
    if (!isLoading() && hasMore())
        start(page_ + 1);
}

// Settles quiet_ now, for fetch() to read when it starts. A quiet load asked for during a loud one
// becomes loud, so that the loud one's failure is still reported; a loud one is loud in any case.
utils::LatestLoad::Load ListLoader::loadOf(int page, bool quiet)
{
    // A quiet load asked for while another runs or waits takes on what that one is.
    quiet_ = quiet && (quiet_ || !isLoading());
    if (!quiet)
        asked_ = page;
    return [this, page](utils::LatestLoad::Ticket ticket) { return fetch(page, std::move(ticket)); };
}

QCoro::Task<> ListLoader::fetch(int page, utils::LatestLoad::Ticket ticket)
{
    // Copied, because a later loadOf() may change quiet_ while this load waits.
    const bool quiet = quiet_;
    if (!quiet) {
        error_.reset();
        errorStatus_.reset();
        // A list read whole or begun anew is emptied at once; with Paging::replace the old rows
        // stay until the reply is here.
        if (paging_ == Paging::every || (paging_ == Paging::append && page == 1))
            startOver();
    }
    notify();
    const QString path = path_;
    Json reply;
    QList<Json> every;
    try {
        if (paging_ == Paging::every) {
            const std::function<bool()> alive = [ticket] { return ticket.current(); };
            every = co_await readEvery(path, queryOf_, kMaxPages, alive);
        } else {
            const Query query = queryOf_(page);
            if (request)
                reply = co_await request(path, query);
            else
                reply = co_await ApiClient::instance().get(path, query);
        }
    } catch (const ApiException &e) {
        // A failed quiet load leaves rows and error untouched, and a stale one must not overwrite
        // the state of the newer load.
        if (ticket.current() && !quiet) {
            error_ = e.error;
            errorStatus_ = e.statusCode;
            notify();
        }
        co_return;
    }
    // A newer load was asked for meanwhile (or the list is gone): this reply is stale.
    if (!ticket.current())
        co_return;
    if (paging_ == Paging::every) {
        rows_ = std::move(every);
        total_ = rows_.size();
        page_ = 1;
        taken(0);
    } else if (wrongShapeIsError) {
        // A reply that cannot be read becomes the list's error here; without wrongShapeIsError the
        // exception leaves fetch().
        try {
            if (readBeside)
                readBeside(reply);
            const Json shaped = pageShape ? pageShape(reply) : reply;
            takeIn(shaped, page);
        } catch (const std::exception &e) {
            if (!quiet) {
                error_ = api::failureText(e);
                notify();
            }
            co_return;
        }
    } else {
        if (readBeside)
            readBeside(reply);
        if (pageShape) {
            const Json shaped = pageShape(reply);
            takeIn(shaped, page);
        } else {
            takeIn(reply, page);
        }
    }
    // Also clears the error of an earlier loud load after a quiet one succeeded.
    error_.reset();
    errorStatus_.reset();
    notify();
    // Reached only when the reply was taken in, after the owner has heard of the new rows.
    if (afterLoad)
        co_await afterLoad();
}

void ListLoader::startOver()
{
    rows_.clear();
    page_ = 0;
    pages_ = 1;
    total_ = 0;
    taken(0);
}

void ListLoader::takeIn(const Json &reply, int page)
{
    // Both members are checked before anything changes: a reply of the wrong
    // shape leaves the rows as they were.
    const QByteArray dataKey = dataKey_.toUtf8();
    const Json &list = models::optionalList(reply, dataKey.constData());
    const Json &pagination = models::member(reply, "pagination");
    if (!pagination.is_null() && !pagination.is_object())
        throw models::FormatError("pagination is not an object");

    // A quiet first page of a growing list has kept the rows until now.
    if (paging_ == Paging::replace || page == 1)
        rows_.clear();
    // Index of the first new row: 20 when a second page joins 20 rows, 0 after a clear.
    const qsizetype first = rows_.size();
    rows_.append(models::objectRows(list));
    if (pagination.is_object()) {
        page_ = int(models::asInt(models::member(pagination, "page"), page));
        total_ = models::asInt(models::member(pagination, "total"), rows_.size());
        const qint64 limit = models::asInt(models::member(pagination, "limit"), 0);
        if (pageSizeFromReply && limit > 0)
            pageSize_ = int(limit);
        const Json &pages = models::member(pagination, "pages");
        // Rounds up when the reply gives no page count: 41 rows at 20 a page make (41 + 19) / 20 =
        // 3 pages. An empty list still counts as 1.
        if (pages.is_null() && pageSize_ > 0)
            pages_ = int(qMax<qint64>(1, (total_ + pageSize_ - 1) / pageSize_));
        else
            pages_ = int(qMax<qint64>(1, models::asInt(pages, 1)));
    } else {
        // Without pagination the rows held count as the whole list.
        page_ = 1;
        pages_ = 1;
        total_ = rows_.size();
    }
    taken(first);
}

void ListLoader::notify() const
{
    if (changed)
        changed();
}

void ListLoader::taken(qsizetype first) const
{
    if (rowsTaken)
        rowsTaken(first);
}

// Asks for a single row, replacing any limit in the query, and reads the total from the
// pagination. Without a total it returns the number of rows received, so 0 or 1 if the server
// keeps to the limit.
QCoro::Task<qint64> ListLoader::countOf(QString path, Query query)
{
    query.removeIf([](const std::pair<QString, QString> &item) { return item.first == u"limit"; });
    query.append({QStringLiteral("limit"), QStringLiteral("1")});
    const Json reply = co_await ApiClient::instance().get(path, query);
    const Json &rows = models::member(reply, "data");
    const qint64 received = rows.is_array() ? qint64(rows.size()) : 0;
    co_return models::asInt(models::member(models::member(reply, "pagination"), "total"), received);
}

QCoro::Task<QList<Json>> ListLoader::everyPage(QString path, Query query, int limit, int maxPages,
                                              QPointer<QObject> owner)
{
    QueryOf queryOf = [query = std::move(query), limit](int page) {
        Query pageQuery = query;
        pageQuery.append({QStringLiteral("page"), QString::number(page)});
        pageQuery.append({QStringLiteral("limit"), QString::number(limit)});
        return pageQuery;
    };
    // Reading ends once the owner is gone; a null owner ends it after the first reply, with no
    // rows.
    return readEvery(std::move(path), std::move(queryOf), maxPages, [owner] { return !owner.isNull(); });
}

QCoro::Task<QList<Json>> ListLoader::readEvery(QString path, QueryOf queryOf, int maxPages,
                                              std::function<bool()> alive)
{
    QList<Json> rows;
    for (int page = 1; page <= maxPages; ++page) {
        const Json reply = co_await ApiClient::instance().get(path, queryOf(page));
        // Returns what was read so far, which may be incomplete, so fetch() checks its ticket
        // again.
        if (!alive())
            co_return rows;
        const Json &list = models::optionalList(reply, "data");
        for (const Json &row : list) {
            if (!row.is_object())
                throw models::FormatError("list element is not an object");
            rows.append(row);
        }
        // A missing page count means one page. An empty page also ends the loop, even when the
        // count promises more.
        const qint64 pages = models::asInt(models::member(models::optionalObject(reply, "pagination"), "pages"), 1);
        if (list.empty() || page >= pages)
            break;
    }
    co_return rows;
}
