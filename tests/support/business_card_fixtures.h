#pragma once
// The rows the business-card tests share: three cards of a small team and the
// stored code of one of them.

#include "json_fixtures.h"
#include "session_fixtures.h"

#include <QString>

namespace test::cards {

inline const QString kCards = QStringLiteral("/api/v1/business-cards");
inline const QString kCard5 = QStringLiteral("/api/v1/business-cards/5");
inline const QString kPreview = QStringLiteral("/api/v1/business-cards/preview");
inline const QString kUpload = QStringLiteral("/api/v1/business-cards/upload-image");

inline QString previewOf(int id) { return QStringLiteral("/api/v1/business-cards/%1/preview").arg(id); }

// Anna (active, 1), Team (active, "1") and a draft without title (off).
inline Json cardRows()
{
    return quoted("[{'id': 5, 'title': 'Anna Petrosyan', 'slug': 'anna', 'is_active': 1, 'views': 42},"
                  " {'id': 6, 'title': 'Sales team', 'slug': 'Team-7', 'is_active': '1', 'views': 3},"
                  " {'id': 7, 'title': '', 'slug': 'draft', 'is_active': 0}]");
}

inline Json cardsReply(const char *baseUrl = "/c/")
{
    Json reply = envelope(cardRows());
    reply["base_url"] = baseUrl;
    return reply;
}

// Card 5 as stored: a name, a role, a phone link, a photo and a script value.
inline Json annaCard()
{
    Json card = quoted("{'id': 5, 'title': 'Anna Petrosyan', 'slug': 'anna', 'is_active': true}");
    card["html"] = "<div class=\"vcard\"><img src=\"/uploads/anna.jpg\" alt=\"\"><h1>Anna Petrosyan</h1>"
                   "<p>Sales Manager</p><a href=\"tel:+37410000000\">Call</a></div>";
    card["css"] = ".vcard { color: #222; }";
    card["js"] = "const card = {motto: 'Always on time'};";
    return card;
}

inline Json urlReply(const QString &url)
{
    Json reply = Json::object();
    reply["success"] = true;
    reply["url"] = url;
    return reply;
}

} // namespace test::cards
