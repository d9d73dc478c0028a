#pragma once
// Where a request may follow a redirect: a credential or a body stays on the
// origin it was meant for, and nothing goes from https to plain http. One rule
// for the REST client, the picture loader and the event stream.

class QNetworkReply;
class QNetworkRequest;
class QString;
class QUrl;

namespace redirect_policy {

// Scheme, host and port (a missing port is the scheme's own).
bool sameOrigin(const QUrl &a, const QUrl &b);

// What the request that follows a redirect would carry.
enum class Carries { credentials, nothing };

// Whether a redirect from `from` to `to` may be followed: to a web address
// only, never from https to http, and to another origin only by a request
// that carries no credential and no body.
bool mayFollow(const QUrl &from, const QUrl &to, Carries next);

// Makes Qt ask before it follows a redirect of `request` (Qt's own rule
// keeps every header, and on 307 and 308 the body, whatever the new host).
void askBeforeRedirects(QNetworkRequest &request);
// Follows the redirects of `reply` (sent after askBeforeRedirects) that stay
// on its origin; at any other the reply is aborted before a byte goes out and
// refused() says so.
void guard(QNetworkReply *reply);
bool refused(const QNetworkReply *reply);

// What a call that ended at a redirect to another origin shows.
QString refusalText();

} // namespace redirect_policy
