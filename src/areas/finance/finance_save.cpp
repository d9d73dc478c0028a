/*
 * Turns refusals into return values: saveRecord and deleteRecord catch ApiException and give back
 * its text, or nullopt on success, so callers test a result. Exceptions of other types pass
 * through these two.
 */
#include "areas/finance/finance_save.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"

namespace finance {

// The parameters are taken by value because the coroutine can outlive the caller's arguments once
// it suspends.
QCoro::Task<std::optional<QString>> saveRecord(QString collection, std::optional<qint64> id, Json body)
{
    // With id 7, "/finance/accounts" becomes "/finance/accounts/7"; without an id the collection
    // itself is the target.
    const QString path = id ? paths::of(collection, *id) : collection;
    try {
        co_await api::putOrPost(id.has_value(), path, std::move(body));
    } catch (const ApiException &e) {
        co_return finErrorMessage(e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> deleteRecord(QString collection, qint64 id, RefusalText text)
{
    const QString path = paths::of(collection, id);
    try {
        co_await ApiClient::instance().del(path);
    } catch (const ApiException &e) {
        co_return text == RefusalText::translated ? finErrorMessage(e) : e.error;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> postAction(QString path)
{
    co_return co_await api::refusalOf(ApiClient::instance().post(path, Json::object()));
}

QCoro::Task<Fetched<RawDownload>> exportCsv(QString path, Query query, QString stem)
{
    Fetched<RawDownload> file = co_await api::downloaded(std::move(path), std::move(query));
    if (!file.ok())
        co_return file;
    // Reached only for a successful download; a failed one is returned unchanged.
    file.value.filename = exportFileName(file.value.filename, stem);
    co_return file;
}

} // namespace finance
