#pragma once
// The ways finance records are read and stored: the active rows of a list,
// POST to the collection for a new record and PUT to the record for a stored
// one, DELETE of a record, an action on a record (POST of an empty object),
// and the CSV export of a list.

#include "api/api_client.h"
#include "models/readers.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace finance {

// The translated refusal, or nothing once the server took it.
QCoro::Task<std::optional<QString>> saveRecord(QString collection, std::optional<qint64> id, Json body);

// How a refused delete reads: the server's own text, or the translation of its codes.
enum class RefusalText { server, translated };
// The refusal, or nothing once the server deleted it.
QCoro::Task<std::optional<QString>> deleteRecord(QString collection, qint64 id, RefusalText text);

// POST of an empty object to `path` (a record's pay or post-now): the server's
// refusal text, or nothing once it took it.
QCoro::Task<std::optional<QString>> postAction(QString path);

// The bytes of GET `path` with `query`, named by the server or `stem` + "-<today>.csv";
// a refusal's text, or "fin.tx.exportFailed" for any other failure.
QCoro::Task<Fetched<RawDownload>> exportCsv(QString path, Query query, QString stem);

// The active rows of a list reply's `data` (each `isActive`), in reply order; none when it is no list.
template <typename Row>
QList<Row> activeRows(const Json &reply, Row (*read)(const Json &))
{
    QList<Row> rows;
    for (const Row &row : models::dataRows(reply, read)) {
        if (row.isActive)
            rows.append(row);
    }
    return rows;
}

// GET `path`: its active rows, or none when it was refused.
template <typename Row>
QCoro::Task<std::optional<QList<Row>>> fetchActive(QString path, Row (*read)(const Json &))
{
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path);
    } catch (const ApiException &) {
        co_return std::nullopt;
    }
    co_return activeRows(reply, read);
}

} // namespace finance
