#pragma once
// The AI change history as the tests meet it: its routes, batch rows and a
// detail reply with items of every shape.

#include "json_fixtures.h"
#include "session_fixtures.h"

#include <QString>

namespace test::batches {

inline const QString kBatches = QStringLiteral("/api/v1/change-batches");
inline const QString kStats = QStringLiteral("/api/v1/change-batches/stats");

inline QString itemsPath(int id) { return kBatches + QLatin1Char('/') + QString::number(id) + QStringLiteral("/items"); }

inline Json statsReply(int total, int completed, int partial, int failed)
{
    Json data = Json::object();
    data["total_batches"] = total;
    data["completed_batches"] = completed;
    data["partial_batches"] = partial;
    data["failed_batches"] = failed;
    return envelope(data);
}

// A batch of `total` items; a name when `first` is given.
inline Json batchRow(int id, const char *status, int total, int success, int failed, const char *first = nullptr)
{
    Json row = Json::object();
    row["id"] = id;
    row["ai_message"] = "Raise the prices of chairs by 5%";
    if (status)
        row["status"] = status;
    row["total_items"] = total;
    row["success_items"] = success;
    row["failed_items"] = failed;
    row["skipped_items"] = total - success - failed;
    if (first) {
        row["first_name"] = first;
        row["last_name"] = "Petrosyan";
    }
    row["email"] = "anna@ararat-home.am";
    row["created_at"] = "2026-03-02T09:15:00Z";
    row["batch_uuid"] = "b1f0c2d4-0001";
    return row;
}

// The detail reply of batch 5: the batch beside `items`, one item of each shape.
inline Json detailReply()
{
    Json reply = quoted(R"({'success': true,
        'batch': {'id': 5, 'status': 'partial', 'ai_message': '  Move the chairs  ', 'total_items': 3, 'success_items': 1,
                  'failed_items': 1, 'skipped_items': 1, 'email': 'bot@ararat-home.am', 'batch_uuid': 'uuid-5',
                  'created_at': '2026-03-02T09:15:00Z', 'executed_at': '2026-03-02T09:16:00Z'},
        'items': [
            {'item_index': 0, 'action': 'update_product', 'status': 'success', 'description': 'Price up',
             'entity_type': 'product', 'entity_id': 12,
             'result_message': 'Updated', 'result_data': {'old': null, 'row': {'id': 12}},
             'sql_executed': 'UPDATE products SET price = $1 WHERE id = $2', 'sql_params': [1, 'x'],
             'executed_at': '2026-03-02T09:16:00Z'},
            {'action': 'delete_order', 'status': 'skipped', 'entity_type': 'order', 'params': 'abc',
             'result_message': 'Nothing to delete', 'result_data': 'not json'},
            'not an item',
            {'item_index': 2, 'status': 'failed', 'params': null, 'sql_executed': 'SELECT 1'}
        ]})");
    // Parameters as a text that holds JSON.
    reply["items"][0]["params"] = "{\"price\": 1050, \"tags\": [\"a\"]}";
    return reply;
}

} // namespace test::batches
