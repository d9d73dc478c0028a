#pragma once
// What the communication screens share: the calls of the team chat's REST
// family (below "/api/company/team-chat", without "/v1"), the name shown for a
// contact, and the lenient reading of ids and lists.

#include "api/api_client.h"
#include "utils/json.h"
#include "utils/json_metatype.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace comms_screens {

QCoro::Task<Json> tcGet(QString path, Query query = {});
QCoro::Task<Json> tcPost(QString path, Json body);
QCoro::Task<Json> tcPut(QString path, Json body);
QCoro::Task<Json> tcDelete(QString path);

// Awaits a call of the family: its reply, or none when the server refused it,
// whose text then shows in a snack bar over `context` (while that is there).
QCoro::Task<std::optional<Json>> orNotice(QWidget *context, QCoro::Task<Json> call);

// The path of the REST family, for uploads that go to it directly.
QString tcPath(const QString &path);

// "first_name" and "last_name", else "snapshot_name", else "phone" (or
// "mobile" when "phone" is missing), else "name", else "—".
QString contactName(const Json &contact);

// A person's "first_name" and "last_name", or "—".
QString userName(const Json &person);

// The pill of a contact's type: "customer" green, any other amber.
QWidget *contactTypePill(const QString &type);

// An id read leniently: an integer as it is, another number truncated, a
// numeric text parsed, anything else 0.
qint64 idOf(const Json &object, const char *key = "id");

// The JSON objects of a reply's "data" list; empty when it is missing or no list.
QList<Json> dataRows(const Json &reply);

// A JSON array of the rows, in order.
Json arrayOf(const QList<Json> &rows);

} // namespace comms_screens
