/*
 * Builds canned JSON for a website editor's endpoints and scripts a FakeServer with it. The
 * builders nest: siteConfig() goes into siteRecord(), which serveSite() wraps in the reply
 * envelope, while the theme, image and icon builders return their lists already wrapped.
 * serveSite() registers one reply for each built-in route and lets a test swap replies or add
 * routes. The server queues replies per route, so calling on() for a served route afterwards adds
 * a second reply and leaves the first in place.
 */
#pragma once
// What the ready-made website's tests share: the four start-up routes, a
// site in Armenian and English on a sub-address with a key this client does
// not know, two themes, two stock images and three icons.

#include "fake_server.h"
#include "json_fixtures.h"
#include "session_fixtures.h"
#include "upload_fixtures.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>

namespace test::dynamic_site {

inline const QString kSettings = QStringLiteral("/api/v1/dynamic-website/settings");
inline const QString kThemes = QStringLiteral("/api/v1/dynamic-website/themes");
inline const QString kImages = QStringLiteral("/api/v1/dynamic-website/images");
inline const QString kIcons = QStringLiteral("/api/v1/dynamic-website/icons");
inline const QString kDomain = QStringLiteral("/api/v1/website/domain");
// serveSite() scripts neither this route nor the preview, so a test that reaches them has to name
// them in `instead` or register them itself.
inline const QString kUpload = QStringLiteral("/api/v1/media/upload");
inline const QString kPreviewHome = QStringLiteral("/api/v1/dynamic-website/preview/home");
inline const QString kEdit = QStringLiteral("dynamic_website.edit");

using uploads::pictureFile;

// Filled, empty and partial values are mixed here: the gallery is empty, the second link's address
// is two spaces, and several texts exist only in English although the default language is hy.
inline Json siteConfig()
{
    return quoted("{'languages': ['hy', 'en'], 'default_language': 'hy',"
                  " 'future_section': {'kept': [1, 2]},"
                  " 'layout': {'width': 'boxed', 'content_width': 1320, 'hero_style': 'split'},"
                  " 'features': {'services': true, 'gallery': true, 'faq': false, 'stats': true},"
                  " 'content': {'site_name': {'hy': 'Արարատ', 'en': 'Ararat'}},"
                  " 'custom_labels': {'products_nav': {'en': 'Rooms'}},"
                  " 'products': {'limit': 8, 'show_price': true},"
                  " 'popup': {'enabled': true, 'delay': 5, 'title': {'en': 'Sale'}},"
                  " 'contact': {'phone': '+374 10 555 123', 'whatsapp_note': 'kept'},"
                  " 'social': {'facebook': 'https://facebook.com/ararat'},"
                  " 'services': [{'icon': 'star', 'title': {'en': 'Fast'}, 'text': {'en': 'Same day'}}],"
                  " 'stats': [{'value': 12, 'suffix': '+', 'label': {'en': 'Years'}},"
                  "           {'value': 300, 'suffix': '', 'label': {'en': 'Clients'}},"
                  "           {'value': 5, 'suffix': '', 'label': {'en': 'Offices'}}],"
                  " 'gallery_images': [],"
                  " 'links': [{'label': {'en': 'Blog'}, 'url': 'https://blog.ararat.am'},"
                  "           {'label': {'en': 'Draft'}, 'url': '  '}]}");
}

// The record comes without an envelope, so a test that scripts its own settings reply has to wrap
// it. Each call builds a new value that the test may change freely.
inline Json siteRecord()
{
    Json record = quoted("{'is_enabled': false, 'theme': 'aurora', 'primary_color': '', 'accent_color': '#f59e0b',"
                         " 'logo_url': '/uploads/logo.png', 'classic_pages_count': 3,"
                         " 'domain': {'domain_name': '', 'context_name': 'ararat', 'is_active': true}}");
    record["config"] = siteConfig();
    return record;
}

// The id aurora is the theme siteRecord() names, so the two must change together. The second theme
// has no Armenian name.
inline Json themesReply()
{
    return envelope(quoted("[{'id': 'aurora', 'name_en': 'Aurora', 'name_hy': 'Ավրորա',"
                           "  'colors': {'primary': '#2563eb', 'accent': '#0ea5e9', 'bg': '#ffffff', 'text': '#0f172a'}},"
                           " {'id': 'noir', 'name_en': 'Noir',"
                           "  'colors': {'primary': '#111827', 'accent': '#f97316', 'bg': '#000000', 'text': '#f9fafb'}}]"));
}

// One address is relative to the server and the other absolute.
inline Json imagesReply()
{
    return envelope(quoted("[{'url': '/stock/office.jpg', 'label': 'Office'},"
                           " {'url': 'https://cdn.example.com/team.jpg', 'label': 'Team'}]"));
}

// The id star is also the icon of the service in siteConfig().
inline Json iconsReply() { return envelope(quoted("[{'id': 'rocket'}, {'id': 'shield'}, {'id': 'star'}]")); }

// A route's reply in place of the one serveSite gives it.
struct Route {
    // Compared here exactly, although the server ignores its case: "put" would not displace the
    // "PUT" default but queue up behind it as the second reply.
    QString method;
    QString path;
    ScriptedReply reply;
};

// The four start-up routes and the two saves, each answered as `instead`
// says when it names the route.
inline void serveSite(FakeServer &server, const QList<Route> &instead = {})
{
    const QString get = QStringLiteral("GET");
    const QString put = QStringLiteral("PUT");
    const QList<Route> routes{
        {get, kSettings, ScriptedReply::json(envelope(siteRecord()))},
        {get, kThemes, ScriptedReply::json(themesReply())},
        {get, kImages, ScriptedReply::json(imagesReply())},
        {get, kIcons, ScriptedReply::json(iconsReply())},
        {put, kSettings, ScriptedReply::json(envelope(Json::object()))},
        {put, kDomain, ScriptedReply::json(envelope(Json::object()))},
    };
    for (const Route &route : routes) {
        ScriptedReply reply = route.reply;
        // No early exit, so when `instead` names a built-in route twice, the last entry wins.
        for (const Route &other : instead) {
            if (other.method == route.method && other.path == route.path)
                reply = other.reply;
        }
        server.on(route.method, route.path, reply);
    }
    for (const Route &other : instead) {
        const bool known = std::any_of(routes.begin(), routes.end(), [&other](const Route &route) {
            return route.method == other.method && route.path == other.path;
        });
        // Without this check an override would be queued a second time behind itself. Two entries
        // for the same added route are both registered and answer its first and second request in
        // turn.
        if (!known)
            server.on(other.method, other.path, other.reply);
    }
}

} // namespace test::dynamic_site
