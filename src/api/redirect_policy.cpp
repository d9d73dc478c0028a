/*
 * Decides at each redirect whether a reply may go on to the next address. The request needs
 * askBeforeRedirects before it is sent, so that Qt waits for the verdict guard gives on the reply.
 * A refusal marks the reply and aborts it, and refused reads that mark afterwards.
 */
#include "api/redirect_policy.h"

#include "i18n/i18n.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <memory>

namespace {

constexpr char kRefused[] = "kelo_redirect_refused";

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// A missing port counts as the scheme's default, so https without a port matches https on 443.
int portOf(const QUrl &url) { return url.port(url.scheme().toLower() == u"https" ? 443 : 80); }

} // namespace

namespace redirect_policy {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

bool mayFollow(const QUrl &from, const QUrl &to, Carries next)
{
    if (!isWebAddress(to))
        return false;
    // Holds even for a request that carries nothing: https may not drop to http.
    if (from.scheme().toLower() == u"https" && to.scheme().toLower() != u"https")
        return false;
    return next == Carries::nothing || sameOrigin(from, to);
}

void askBeforeRedirects(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
}

void guard(QNetworkReply *reply)
{
    // Qt hands over the next address with the previous one already replaced.
    auto at = std::make_shared<QUrl>(reply->request().url());
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, at](const QUrl &target) {
        // A relative target resolves against the latest hop, not the first address.
        const QUrl next = at->resolved(target);
        if (mayFollow(*at, next, Carries::credentials)) {
            *at = next;
            Q_EMIT reply->redirectAllowed();
            return;
        }
        // Set before the abort is queued, so whoever handles the aborted reply can already see the
        // reason.
        reply->setProperty(kRefused, true);
        // Aborted from the event loop: aborting inside its own signal upsets Qt.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
}

bool refused(const QNetworkReply *reply) { return reply->property(kRefused).toBool(); }

QString refusalText() { return i18n::tr(QStringLiteral("net.redirectRefused")); }

} // namespace redirect_policy
