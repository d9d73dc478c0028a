#pragma once
// The create and edit dialog of a marketing post: title, type, status,
// content, hashtags, the scheduled time and a link. It stays open, with its
// input, until the server has saved the post.

#include "utils/json.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class QWidget;

namespace post_form {

// The hashtags as typed: split at ",", every "#" taken out, each trimmed,
// empty ones dropped.
QStringList hashtags(const QString &typed);

// Opens the dialog on a new post (none) or on a stored post's detail object;
// true once the server saved it.
QCoro::Task<bool> open(QWidget *context, std::optional<Json> detail);

} // namespace post_form
