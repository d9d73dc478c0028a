#pragma once
// Keeps secrets out of the log: every registered secret is masked in every
// message, and URLs are logged with their token query masked.

#include <QString>
#include <QUrl>
#include <optional>

namespace log_redaction {

// Installs the message handler that masks registered secrets.
void install();
// Masks `secret` from now on; called where the client first holds a secret
// (typed, read from the store or from a reply). Any thread may call these.
void registerSecret(const std::optional<QString> &secret);
QString redact(QString message);
QString maskUrl(const QUrl &url);

} // namespace log_redaction
