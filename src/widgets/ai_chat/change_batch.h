#pragma once
// What the chat does with a change batch the assistant proposes, apart from
// its views: the items' numbers, the inline edit of an item (label prefix,
// customer text), the execute request's body and the outcome of a run. No
// widget or theme here: the batch comes from the server as it is.

#include "models/assistant.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <utility>

namespace ai_chat {

// An item's `index`, read leniently.
qint64 itemIndex(const Json &item);
// The batch's `items` when it is a non-empty list of objects holding them; else none.
const Json *batchItems(const Json &batch);

// The label kept out of the editor ("Product: ", up to the first colon or
// Armenian comma and the blanks after it) and the rest.
std::pair<QString, QString> splitPrefix(const QString &description);
// The editor text of a customer's parameters: name, mobile (else phone), e-mail.
QString customerEditValue(const Json &params);
// Whether the item is a customer whose name is edited through its parameters.
bool editsCustomer(const Json &item);
// What the inline editor starts with for an item.
QString editStartText(const Json &item, const QString &rest);
// Stores an edit: the description becomes the prefix and the trimmed text, and
// the parameters of customer, product and transaction items follow it. A blank
// edit changes nothing and gives false.
bool storeEdit(Json &item, const QString &prefix, const QString &text);
// Reads a typed customer line into `params`: e-mail, phone or mobile, names.
void parseCustomer(Json &params, const QString &text);

// The current parameters of every item that has any, by decimal index.
Json paramsOverrides(const Json &items);

struct RunCounts {
    int success = 0;
    int failed = 0;
    int skipped = 0;
};
RunCounts countResults(const QList<ChangeBatchResult> &results);
// "Execution finished (2 succeeded, 1 failed)": the line the chat shows and the
// history keeps.
QString outcomeLine(const RunCounts &counts);
// "3 — 2 ✓  1 ✗" under the progress lines.
QString summaryLine(int total, const RunCounts &counts);

} // namespace ai_chat
