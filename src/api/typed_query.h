#pragma once
// How a list's query takes what the user typed (a search, a code): trimmed,
// and left out when nothing is left.

#include "api/request_types.h"

#include <QString>

namespace api {

inline void appendTyped(Query &query, const char *key, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        query.append({QString::fromLatin1(key), trimmed});
}

} // namespace api
