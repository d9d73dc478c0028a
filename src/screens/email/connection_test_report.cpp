/*
 * Turns the legs of a connection test into text, one line per leg, and shows it in an alert. The
 * text is made first, and only its absence makes the alert a success, so the message and the
 * alert's type come from one decision.
 */
#include "screens/email/connection_test_report.h"

#include "i18n/i18n.h"
#include "widgets/app_dialog.h"

#include <QStringList>

namespace {

const QString kAllPassed = QStringLiteral("✓ IMAP OK\n✓ SMTP OK");

// An absent leg fails.
QString failedLine(const QString &name, const EmailTestLeg &leg)
{
    // A failed leg that brings no message gets the general failure text after the colon.
    return QStringLiteral("✗ ") + name + QStringLiteral(": ")
           + (leg.message.isEmpty() ? i18n::tr("emailAcc.testFailed") : leg.message);
}

QString legLine(const QString &name, const EmailTestLeg &leg)
{
    return leg.passed ? QStringLiteral("✓ ") + name + QStringLiteral(" OK") : failedLine(name, leg);
}

} // namespace

namespace email_accounts_screen {

std::optional<QString> emailTestFailureText(const EmailConnectionTest &test)
{
    const EmailTestLeg &imap = test.imap;
    const EmailTestLeg &smtp = test.smtp;
    const EmailTestLeg &sender = test.sender;
    // A sender check that was not made counts as passed and gets no line: IMAP passed, SMTP failed
    // with "timeout" and no sender check give two lines, "✓ IMAP OK" and "✗ SMTP: timeout".
    const bool senderPassed = !sender.present || sender.passed;
    if (imap.passed && smtp.passed && senderPassed)
        return std::nullopt;
    QStringList lines{legLine(QStringLiteral("IMAP"), imap), legLine(QStringLiteral("SMTP"), smtp)};
    if (!senderPassed)
        lines.append(failedLine(i18n::tr("emailAcc.senderLeg"), sender));
    return lines.join(u'\n');
}

QCoro::Task<> showTestReport(QWidget *context, EmailConnectionTest test)
{
    const std::optional<QString> report = emailTestFailureText(test);
    const ConfirmType type = report ? ConfirmType::warning : ConfirmType::success;
    const QString message = report.value_or(kAllPassed);
    app_dialog::AlertOptions options{std::nullopt, i18n::tr("emailAcc.testTitle"), type};
    co_await app_dialog::showAppAlert(context, message, options);
}

} // namespace email_accounts_screen
