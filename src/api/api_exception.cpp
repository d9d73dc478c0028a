/*
 * Carries a failed server call as an exception and picks the text to show for any caught
 * exception.
 */
#include "api/api_exception.h"

// Converted from the member, as the parameter is already moved from; what() points into these
// bytes.
ApiException::ApiException(QString error, std::optional<int> statusCode, std::optional<QString> code,
                           std::optional<Json> body)
    : error(std::move(error)), statusCode(statusCode), code(std::move(code)), body(std::move(body)),
      utf8_(this->error.toUtf8())
{
}

namespace api {

QString failureText(const std::exception &failure)
{
    if (const auto *refusal = dynamic_cast<const ApiException *>(&failure))
        return refusal->error;
    return QString::fromUtf8(failure.what());
}

} // namespace api
