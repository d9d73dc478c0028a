#pragma once
// Readers of the envelope every JSON reply comes in ({"success": ..., "error":
// ..., "code": ...}): pure functions of the reply bytes or value.

#include "utils/json.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace reply_envelope {

// A JSON reply past this size is refused: the largest real one (a page of
// thousands of contacts) is a few megabytes. Downloads are not JSON replies.
inline constexpr qint64 kMaxJsonBytes = qint64(32) << 20;

// The body as a JSON object, or the failure the call reports: a body past the
// size cap, one that is not JSON (or nests too deep), or a value of another kind.
struct ObjectOrError {
    std::optional<Json> object;
    QString error;
};
ObjectOrError readObject(const QByteArray &body, std::optional<int> status);

// The failure of a JSON reply past kMaxJsonBytes.
QString tooLargeError(std::optional<int> status);

// True only for `"success": true`.
bool isSuccess(const Json &reply);
// The server's message ("error"), else the fallback.
QString errorText(const Json &reply, const QString &fallback);
// The machine-readable "code" in its text form, when the reply carries one.
std::optional<QString> codeText(const Json &reply);

} // namespace reply_envelope
