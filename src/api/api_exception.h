#pragma once
// The one error type of server calls, and the text any failure shows. Its own
// header, so a screen can name the refusal it is handed without the client.

#include "utils/json.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// `error` is the text shown to users.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString error, std::optional<int> statusCode = std::nullopt,
                          std::optional<QString> code = std::nullopt,
                          std::optional<Json> body = std::nullopt);

    QString error;
    std::optional<int> statusCode;
    std::optional<QString> code;
    std::optional<Json> body;

    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QByteArray utf8_;
};

namespace api {

// The text a failure shows: the server's text of an ApiException, the message of any other.
QString failureText(const std::exception &failure);

} // namespace api
