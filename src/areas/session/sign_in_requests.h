#pragma once
// The requests of the signed-out pages besides signing in: a new company's
// sign-up (a code sent, then verified) and a password reset; and the address
// of a public file (a logo) on the server.

#include "api/request_types.h"

#include <QCoroTask>
#include <QString>
#include <optional>

struct SignUpInput {
    QString firstName;
    QString lastName;
    QString email;
    QString companyName;
    QString password;
    QString phone;
};

struct SignUpCode {
    std::optional<qint64> verificationId;
    QString message;   // the server's word on where the code went
};

struct PasswordResetInput {
    QString email;
    QString firstName;
    QString lastName;
    QString phone;
};

namespace session {

// Asks for a code over `channel` ("sms", "email").
QCoro::Task<Fetched<SignUpCode>> sendSignUpCode(SignUpInput input, QString channel);
// Verifies the code; the refusal text, or nothing once the account exists.
QCoro::Task<std::optional<QString>> verifySignUp(SignUpInput input, qint64 verificationId, QString code);
QCoro::Task<std::optional<QString>> requestPasswordReset(PasswordResetInput input);

// The full address of a file the server serves without a session.
QString publicUrl(const QString &path);

} // namespace session
