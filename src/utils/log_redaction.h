#pragma once
// Keeps secrets out of the log: every registered secret is masked in every
// message, and URLs are logged with their token query masked.

#include <QString>
#include <QUrl>
#include <optional>

namespace log_redaction {

// Installs the message handler that masks registered secrets.
void install();
void registerSecret(const std::optional<QString> &secret);
QString redact(QString message);
QString maskUrl(const QUrl &url);

} // namespace log_redaction
