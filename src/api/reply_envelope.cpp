#include "api/reply_envelope.h"

#include "models/readers.h"

namespace {

QString withStatus(const QString &text, std::optional<int> status)
{
    return status ? text + QStringLiteral(" (HTTP %1)").arg(*status) : text;
}

} // namespace

namespace reply_envelope {

QString tooLargeError(std::optional<int> status)
{
    return withStatus(QStringLiteral("Server response too large"), status);
}

ObjectOrError readObject(const QByteArray &body, std::optional<int> status)
{
    if (body.size() > kMaxJsonBytes)
        return {std::nullopt, tooLargeError(status)};
    Json decoded = json::parse(body);
    if (!decoded.is_object())
        return {std::nullopt, withStatus(QStringLiteral("Unexpected server response"), status)};
    return {std::move(decoded), QString()};
}

bool isSuccess(const Json &reply)
{
    const Json &success = models::member(reply, "success");
    return success.is_boolean() && success.get<bool>();
}

QString errorText(const Json &reply, const QString &fallback)
{
    return models::asString(models::member(reply, "error"), fallback);
}

std::optional<QString> codeText(const Json &reply)
{
    const Json &code = models::member(reply, "code");
    if (code.is_null())
        return std::nullopt;
    return models::textForm(code);
}

} // namespace reply_envelope
