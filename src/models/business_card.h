#pragma once
// The company's employee business cards: small public pages written as HTML,
// CSS and JS and served under a short address of their own (the slug), the
// payload that previews and saves one, and the rules and texts of its address.
// Every reader here is pure, so the fuzz entry feeds them anything.

#include "utils/json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// One card as the list shows it.
struct BusinessCard {
    qint64 id = 0;
    QString title;          // may be empty
    QString slug;           // "" when missing
    bool isActive = false;  // 1 or true; anything else is off
    qint64 views = 0;

    static BusinessCard fromJson(const Json &object);
    // The title, or the slug for a card without one.
    QString shownTitle() const { return title.isEmpty() ? slug : title; }
};

// What previews and saves a card, the same for both.
struct CardPayload {
    QString title;
    QString slug;
    QString html;
    QString css;
    QString js;
    bool isActive = true;

    // The inputs as typed: title trimmed, slug trimmed and without its outer "/".
    static CardPayload typed(const QString &title, const QString &slug, QString html, QString css, QString js,
                             bool isActive);
    // A stored card: on when `is_active` is 1 (as a number or text) or true.
    static CardPayload fromJson(const Json &object);
    Json body() const;
};

// The card list: the cards in the order of the reply and the base address of card pages.
struct CardList {
    QList<BusinessCard> cards;
    std::optional<QString> baseUrl;

    // A `data` item that is no object fails the whole read (models::FormatError).
    static CardList fromReply(const Json &reply);
};

namespace business_cards {

inline constexpr int kMaxSlug = 120;

// From 1 to 120 Latin letters, digits, "-" and "_".
bool isValidSlug(const QString &slug);
// The trimmed slug without the runs of "/" at its ends.
QString cleanSlug(const QString &slug);
// The public address of a card: a base that is a whole address is followed by
// the slug; one that is a path goes between the server's origin and the slug;
// without one, the origin, "/" and the slug.
QString cardUrl(const std::optional<QString> &baseUrl, const QString &slug, const QString &origin);
// The fixed text before the slug input (the address without its scheme).
QString slugBaseText(const std::optional<QString> &baseUrl, const QString &origin);
// The line under the slug input: nothing for an empty slug, the card's address
// for a valid one, else the rule.
QString slugPreviewText(const std::optional<QString> &baseUrl, const QString &slugText, const QString &origin);
// The message of the server's refusal code of a save, or none for another code.
std::optional<QString> slugMessage(const std::optional<QString> &code);
// A slug for a copy that none of `taken` (lower case) holds in any case.
QString freeSlug(const QString &slug, const QSet<QString> &taken, qint64 nowMs);
// The lower-cased slugs of the cards.
QSet<QString> takenSlugs(const QList<BusinessCard> &cards);
// Whether a card's HTML is a whole document (an uploaded picture is then not put into it).
bool isWholeDocument(const QString &html);
// The HTML with an image tag of `url` put in at `at` (clamped to the text).
QString withImage(const QString &html, qsizetype at, const QString &url, qsizetype *cursorAfter = nullptr);

// The code of a new card.
QString defaultHtml();
QString defaultCss();

} // namespace business_cards
