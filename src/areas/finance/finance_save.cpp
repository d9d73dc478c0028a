#include "areas/finance/finance_save.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"
#include "i18n/i18n.h"

namespace finance {

QCoro::Task<std::optional<QString>> saveRecord(QString collection, std::optional<qint64> id, Json body)
{
    const QString path = id ? paths::of(collection, *id) : collection;
    try {
        if (id)
            co_await ApiClient::instance().put(path, std::move(body));
        else
            co_await ApiClient::instance().post(path, std::move(body));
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
    try {
        co_await ApiClient::instance().post(path, Json::object());
    } catch (const ApiException &e) {
        co_return e.error;
    }
    co_return std::nullopt;
}

QCoro::Task<Fetched<RawDownload>> exportCsv(QString path, Query query, QString stem)
{
    Fetched<RawDownload> file;
    try {
        file.value = co_await ApiClient::instance().getBytes(path, query);
    } catch (const ApiException &e) {
        file.failure = e.error;
        co_return file;
    } catch (const std::exception &) {
        file.failure = i18n::tr("fin.tx.exportFailed");
        co_return file;
    }
    file.value.filename = exportFileName(file.value.filename, stem);
    co_return file;
}

} // namespace finance
