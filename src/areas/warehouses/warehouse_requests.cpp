/*
 * Fetches the option lists of the warehouse forms with one GET each. The named functions only
 * choose a path, a query and a reader and hand back pickList's task, so waiting, reading the rows
 * and swallowing failures happen in pickList alone.
 */
#include "areas/warehouses/warehouse_requests.h"

#include "api/api_client.h"
#include "models/readers.h"

namespace warehouse_requests {

// Arguments are taken by value because the coroutine may outlive the caller's temporaries: read is
// still called after the wait for the reply.
QCoro::Task<QList<PickOption>> pickList(QString path, Query query, std::function<PickOption(const Json &)> read)
{
    QList<PickOption> options;
    try {
        const Json reply = co_await ApiClient::instance().get(path, query);
        options = models::dataRows(reply, read);
    } catch (...) {
        options.clear();
    }
    co_return options;
}

QCoro::Task<QList<PickOption>> warehouses()
{
    return pickList(QStringLiteral("/warehouse/warehouses"), {}, &PickOption::warehouse);
}

QCoro::Task<QList<PickOption>> products()
{
    const Query query{{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("limit"), QStringLiteral("200")}};
    return pickList(QStringLiteral("/products"), query, &PickOption::product);
}

QCoro::Task<QList<PickOption>> locations() { return pickList(QStringLiteral("/locations"), {}, &PickOption::location); }

QCoro::Task<QList<PickOption>> users() { return pickList(QStringLiteral("/users"), {}, &PickOption::user); }

} // namespace warehouse_requests
