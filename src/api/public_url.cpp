/*
 * Turns a path into a full address by looking only at how it begins.
 */
#include "api/public_url.h"

namespace api {

QString publicUrlOn(const QString &origin, const QString &path)
{
    if (path.startsWith(QStringLiteral("http")))
        return path;
    if (path.startsWith(QLatin1Char('/')))
        return origin + path;
    // An empty path ends here too, giving the origin plus "/".
    return origin + QLatin1Char('/') + path;
}

} // namespace api
