/*
 * Puts a masking step in front of the message handler already in place. Secrets gather in one list
 * for the life of the process, and redact() replaces each of them in a text before it is passed
 * on. The list sits behind a read-write lock, so threads can log side by side.
 */
#include "utils/log_redaction.h"

#include <QList>
#include <QReadWriteLock>
#include <QUrlQuery>

namespace {

const QString kMask = QStringLiteral("***");

// Registered from any thread and read by the message handler of every thread.
struct Secrets {
    QReadWriteLock lock;
    QList<QString> list;
};

Secrets &secrets()
{
    static Secrets held;
    return held;
}

QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void redactingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The read lock is released again when redact() returns, before the next handler runs.
    if (QtMessageHandler next = previousHandler())
        next(type, context, log_redaction::redact(message));
}

} // namespace

namespace log_redaction {

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousHandler() = qInstallMessageHandler(redactingHandler);
}

void registerSecret(const std::optional<QString> &secret)
{
    // Short values would mask ordinary words; real tokens are long.
    if (!secret || secret->size() < 6)
        return;
    Secrets &held = secrets();
    // Nothing may log while this is held: the handler would ask for the same lock on the same
    // thread and hang.
    const QWriteLocker locker(&held.lock);
    if (!held.list.contains(*secret))
        held.list.append(*secret);
}

QString redact(QString message)
{
    Secrets &held = secrets();
    const QReadLocker locker(&held.lock);
    for (const QString &secret : std::as_const(held.list))
        message.replace(secret, kMask);
    return message;
}

QString maskUrl(const QUrl &url)
{
    QUrl masked = url;
    QUrlQuery query(masked);
    if (query.hasQueryItem(QStringLiteral("token"))) {
        // Repeated token items collapse into one at the end: "?token=a&page=2" becomes
        // "?page=2&token=***".
        query.removeAllQueryItems(QStringLiteral("token"));
        query.addQueryItem(QStringLiteral("token"), kMask);
        masked.setQuery(query);
    }
    return redact(masked.toString());
}

} // namespace log_redaction
