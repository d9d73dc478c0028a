/*
 * Sends the requests made before a user is signed in: registration in two steps, and a password
 * reset. Registration first asks for a code and receives a verification id; the second step sends
 * that id with the code the user typed. Failures come back as values in the task's result.
 */
#include "areas/session/sign_in_requests.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "models/readers.h"
#include "utils/log_redaction.h"

namespace {

Json signUpBody(const SignUpInput &input)
{
    // Both registration steps send these same fields, so the second call needs the full input
    // again, not just the code.
    Json body = Json::object();
    body["first_name"] = input.firstName;
    body["last_name"] = input.lastName;
    body["email"] = input.email;
    body["company_name"] = input.companyName;
    body["password"] = input.password;
    // Registered while the body is built, so before either request carrying the password goes out.
    log_redaction::registerSecret(input.password);
    body["phone"] = input.phone;
    return body;
}

} // namespace

namespace session {

QCoro::Task<Fetched<SignUpCode>> sendSignUpCode(SignUpInput input, QString channel)
{
    Json body = signUpBody(input);
    body["channel"] = channel;
    QCoro::Task<Json> send = ApiClient::instance().post(QStringLiteral("/register/send-otp"), body);
    // The fields are read from the top level of the reply, not from a "data" member as in the job
    // replies.
    return api::fetched<SignUpCode>(std::move(send), [](const Json &reply) {
        return SignUpCode{.verificationId = models::asInt(models::member(reply, "verificationId")),
                          .message = models::textAt(reply, "message")};
    });
}

QCoro::Task<std::optional<QString>> verifySignUp(SignUpInput input, qint64 verificationId, QString code)
{
    Json body = signUpBody(input);
    body["verificationId"] = verificationId;
    body["otp"] = code;
    co_return co_await api::refusalOf(ApiClient::instance().post(QStringLiteral("/register/verify"), body));
}

QCoro::Task<std::optional<QString>> requestPasswordReset(PasswordResetInput input)
{
    Json body = Json::object();
    body["email"] = input.email;
    body["first_name"] = input.firstName;
    body["last_name"] = input.lastName;
    body["phone"] = input.phone;
    co_return co_await api::refusalOf(ApiClient::instance().post(QStringLiteral("/auth/forgot-password"), body));
}

QString publicUrl(const QString &path) { return ApiClient::instance().publicUrl(path); }

} // namespace session
