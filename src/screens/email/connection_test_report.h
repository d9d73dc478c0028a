#pragma once
// What an account's connection test reports, as text and as an alert.

#include "models/email.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace email_accounts_screen {

// The report of a connection test: none when IMAP, SMTP and the sender check
// (when the server made it) all passed; else one line per leg.
std::optional<QString> emailTestFailureText(const EmailConnectionTest &test);
// The report of a test in an alert: a warning, or a success when all passed.
QCoro::Task<> showTestReport(QWidget *context, EmailConnectionTest test);

} // namespace email_accounts_screen
