#pragma once
// The calls of the team chat's REST family: below "/company/team-chat" on the
// API root (without "/v1"), each answering with the reply or, for a change,
// the server's refusal text in its place.

#include "api/request_types.h"
#include "utils/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace team_chat {

// The path of the family for a path below it.
QString familyPath(const QString &path);

QCoro::Task<Json> get(QString path, Query query = {});
// A change (POST, PUT or DELETE): its reply, or the refusal text in its place.
QCoro::Task<Fetched<Json>> change(QString method, QString path, std::optional<Json> body = std::nullopt);
// One file from its path, or one picture's bytes, to "/upload" (file field "files").
QCoro::Task<Fetched<Json>> uploadFile(QString filePath);
QCoro::Task<Fetched<Json>> uploadBytes(QByteArray bytes, QString fileName, QString contentType);

} // namespace team_chat
