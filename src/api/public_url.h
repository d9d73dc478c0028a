#pragma once
// Where an address the server gives points: a whole web address as it is, a
// path on the server's origin (outside the API root) otherwise. Pure, so the
// screens' readers and their fuzz entry share the one rule.

#include <QString>

namespace api {

// `path` when it begins with "http"; else `origin`, a "/" when `path` has
// none in front, and `path`.
QString publicUrlOn(const QString &origin, const QString &path);

} // namespace api
