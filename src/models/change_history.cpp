/*
 * Turns JSON replies about batches of changes into plain structs, and those structs into texts and
 * key/value rows for display. The fromJson readers run first and pass payloads that may be JSON
 * packed in text through decode, so the row and SQL builders need only test the type of the value
 * they hold. BatchDetail::fromReply joins the readers, with a caller's row to fall back on. No
 * state is kept between calls.
 */
#include "models/change_history.h"

#include "i18n/dash.h"
#include "models/readers.h"

namespace change_history {

namespace {

// Needs an object: asking an iterator over a list for its key throws, so both callers test
// is_object first. Entries holding null are dropped with skipNull and shown as "null" without it.
QList<std::pair<QString, QString>> rowsOf(const Json &object, bool skipNull)
{
    QList<std::pair<QString, QString>> rows;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!(skipNull && it.value().is_null()))
            rows.append({QString::fromStdString(it.key()), shownValue(it.value())});
    }
    return rows;
}

} // namespace

// Unpacks one level only: the text [1,2] becomes a list, the text 12 a number and the text null a
// real null, which later counts as no parameters.
Json decode(const Json &value)
{
    if (!value.is_string())
        return value;
    const Json parsed = json::parse(QByteArray::fromStdString(value.get<std::string>()));
    return parsed.is_discarded() ? value : parsed;
}

QString shownValue(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("null");
    // By default dump throws on invalid UTF-8; the replace handler puts replacement characters
    // there instead. Non-ASCII letters are written as they are, not as escapes.
    if (value.is_structured())
        return QString::fromStdString(value.dump(2, ' ', false, Json::error_handler_t::replace));
    return models::textForm(value);
}

ChangeBatch ChangeBatch::fromJson(const Json &object)
{
    ChangeBatch batch;
    batch.id = models::asIntOrNull(models::member(object, "id"));
    batch.aiMessage = models::textAt(object, "ai_message");
    batch.status = models::asString(models::member(object, "status"), QStringLiteral("pending"));
    batch.totalItems = models::asInt(models::member(object, "total_items"));
    batch.successItems = models::asInt(models::member(object, "success_items"));
    batch.failedItems = models::asInt(models::member(object, "failed_items"));
    batch.skippedItems = models::asInt(models::member(object, "skipped_items"));
    batch.firstName = models::textAt(object, "first_name");
    batch.lastName = models::textAt(object, "last_name");
    batch.email = models::textAt(object, "email");
    batch.createdAt = models::asDate(models::member(object, "created_at"));
    batch.executedAt = models::asDate(models::member(object, "executed_at"));
    batch.uuid = models::textAt(object, "batch_uuid");
    return batch;
}

QString ChangeBatch::summary() const
{
    // This part is present even at 0/0, so the summary is never empty. Skipped items are not
    // mentioned.
    QStringList parts{QString::number(successItems) + QLatin1Char('/') + QString::number(totalItems) + QStringLiteral(" ✓")};
    if (failedItems > 0)
        parts.append(QString::number(failedItems) + QStringLiteral(" ✗"));
    const QString name = models::personName(firstName, lastName);
    if (!name.isEmpty())
        parts.append(name);
    return parts.join(QStringLiteral(" · "));
}

QString ChangeBatch::owner() const
{
    const QString name = models::personName(firstName, lastName);
    if (!name.isEmpty())
        return name;
    return email.isEmpty() ? i18n::kDash : email;
}

BatchItem BatchItem::fromJson(const Json &object)
{
    BatchItem item;
    item.index = models::asInt(models::member(object, "item_index"));
    item.action = models::textAt(object, "action");
    item.status = models::asString(models::member(object, "status"), QStringLiteral("pending"));
    item.description = models::textAt(object, "description");
    item.entityType = models::textAt(object, "entity_type");
    item.entityId = models::asIntOrNull(models::member(object, "entity_id"));
    item.params = decode(models::member(object, "params"));
    item.resultMessage = models::textAt(object, "result_message");
    item.resultData = decode(models::member(object, "result_data"));
    item.sql = models::textAt(object, "sql_executed");
    item.sqlParams = decode(models::member(object, "sql_params"));
    item.executedAt = models::asDate(models::member(object, "executed_at"));
    return item;
}

QString BatchItem::subtitle() const
{
    QStringList parts;
    if (!description.isEmpty())
        parts.append(description);
    // The id is tested for presence, not for zero, so id 0 still shows as "#0"; an id without a
    // type is left out.
    if (!entityType.isEmpty())
        parts.append(entityId ? entityType + QStringLiteral(" #") + QString::number(*entityId) : entityType);
    return parts.join(QStringLiteral(" · "));
}

QList<std::pair<QString, QString>> BatchItem::paramRows() const
{
    if (params.is_object())
        return rowsOf(params, false);
    if (params.is_null())
        return {};
    const QString text = models::textForm(params);
    if (text.isEmpty())
        return {};
    return {{QStringLiteral("params"), text}};
}

QList<std::pair<QString, QString>> BatchItem::resultRows() const
{
    // A list or a plain value gives no rows here, whereas paramRows falls back to a single row for
    // those.
    return resultData.is_object() ? rowsOf(resultData, true) : QList<std::pair<QString, QString>>();
}

QString BatchItem::sqlText() const
{
    // An empty list is not null and still adds its line. The leading dashes make that line an SQL
    // comment.
    if (sqlParams.is_null())
        return sql;
    return sql + QStringLiteral("\n-- Params: ") + QString::fromUtf8(json::dump(sqlParams));
}

BatchStats BatchStats::fromJson(const Json &data)
{
    BatchStats stats;
    stats.total = models::asInt(models::member(data, "total_batches"));
    stats.completed = models::asInt(models::member(data, "completed_batches"));
    stats.partial = models::asInt(models::member(data, "partial_batches"));
    stats.failed = models::asInt(models::member(data, "failed_batches"));
    return stats;
}

BatchDetail BatchDetail::fromReply(const Json &reply, const ChangeBatch &row)
{
    BatchDetail detail;
    const Json &batch = models::member(reply, "batch");
    // The fallback is all or nothing: any object, even an empty one, replaces the row, and no
    // missing field is filled in from it.
    detail.batch = batch.is_object() ? ChangeBatch::fromJson(batch) : row;
    detail.items = models::objectRows(models::member(reply, "items"), &BatchItem::fromJson, kMaxItems);
    return detail;
}

} // namespace change_history
