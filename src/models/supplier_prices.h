#pragma once
// A supplier's prices as its pages show them, read once per reply with the
// module's lenient readers: the supplier's price lists, a list's versions
// (drafts that get published) and their price items, and the share links
// through which a supplier enters its own prices, with the rows and the
// history of what it sent. No reader fails, and each keeps at most a capped
// number of rows, so a huge reply costs no more than its size.

#include "models/suppliers.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace supplier_prices {

// Past this a reply's list is cut: no page lays out more rows than that.
inline constexpr int kMaxRows = 5000;
// The review page lists the first events of a share's history.
inline constexpr int kShownEvents = 50;
// The first and last days a price or version date can be picked on.
inline const QDate kFirstDay = QDate(2015, 1, 1);
inline const QDate kLastDay = QDate(2100, 1, 1);

} // namespace supplier_prices

// One of a supplier's price lists.
struct PriceList {
    qint64 id = 0;
    QString name;        // "price_list_name", else "name"; "" when it names none
    QString currency;    // as the server wrote it; "" when none
    QString notes;       // "notes", else "description"
    QString status;
    qint64 versionsCount = 0;

    static PriceList fromJson(const Json &record);
    QString shownName() const { return name.isEmpty() ? supplier_common::kNone : name; }
    QString shownCurrency() const { return currency.isEmpty() ? QStringLiteral("AMD") : currency; }
    // The choice of a share's price list: name · currency.
    QString choiceText() const;
};

// A dated set of a list's price items: a draft while it is edited, then published.
struct PriceVersion {
    qint64 id = 0;
    QString status;      // "draft" when the record has none; case kept
    QString number;      // "version_number", else the id
    QString label;
    QString from;        // "effective_from", else "valid_from"
    QString to;          // "effective_to", else "valid_to"
    qint64 itemsCount = 0;

    static PriceVersion fromJson(const Json &record);
    // Exactly "draft": a status written otherwise, or an empty one, is none.
    bool isDraft() const { return status == u"draft"; }
    bool isPublished() const { return status.toLower() == u"published"; }
    // "v" + number, and " · " + the label when it has one.
    QString title() const;
};

// One price of a version, and what its form starts from.
struct PriceItem {
    qint64 id = 0;
    QString name;            // "item_name", else "catalog_item_name"; "—" when none
    QString sku;
    QString price;           // "unit_price", else "price", as text ("" when none)
    QString currency;        // the item's own; "" when none
    QString availability;    // "" when none
    QString catalogItemId;   // the text of "catalog_item_id"
    QString unit;            // trimmed and lower-cased; "pcs" when none
    QString discount;
    QString tax;
    QString shipping;
    QString from;            // the date part of "effective_from"
    QString to;

    static PriceItem fromJson(const Json &record);
};

// A share link: the web address a supplier enters prices for one list through.
struct ShareLink {
    qint64 id = 0;
    QString status;                // "status", else "workflow_status", lower-cased; "active" when none
    QString expiresAt;             // "" when it never expires
    std::optional<QString> label;  // none when missing or null; an empty text stays empty
    QString keyHint;               // "token_hint", else "token_prefix"; "••••" when none
    QString priceListName;
    QString priceListId;           // "—" when none
    QString baseVersion;           // "" for a link of a new list
    qint64 visits = 0;

    static ShareLink fromJson(const Json &record);
    // Neither revoked nor accepted: it can still be rotated and revoked.
    bool isOpen() const { return status != u"revoked" && status != u"accepted"; }
};

// A row of what a supplier sent through a link.
struct ShareItem {
    QString rowState;        // "added", "updated", "deleted", "unchanged" (when none) or the server's text
    QString name;            // "—" when none
    QString sku;             // "—" when none
    QString price;
    QString currency;        // "AMD" when none
    QString availability;    // "unknown" when none
    QString sourcePriceItemId;

    static ShareItem fromJson(const Json &record);
    bool isDeleted() const { return rowState == u"deleted"; }
};

// One entry of a link's history.
struct ShareEvent {
    QString type;
    QString createdAt;

    static ShareEvent fromJson(const Json &record);
};

namespace supplier_prices {

// The rows of a reply's list (supList), capped at kMaxRows.
QList<PriceList> readPriceLists(const Json &reply);
QList<PriceVersion> readVersions(const Json &reply);
QList<PriceItem> readPriceItems(const Json &reply);
QList<ShareLink> readShareLinks(const Json &reply);
QList<ShareItem> readShareItems(const Json &reply);
// The first kShownEvents of the history.
QList<ShareEvent> readShareEvents(const Json &reply);

// The first moment a link no longer opens: none for no expiry or a text that
// is no date; a bare date is valid through the end of that local day.
std::optional<QDateTime> shareExpiry(const QString &expiresAt);
// The stored status, or "expired" for an open or sent-back link past its expiry.
QString effectiveStatus(const ShareLink &link, const QDateTime &now);
// The label key (or the status itself, untranslated) and tone of an effective status.
supplier_common::StatusLook shareStatusLook(const QString &status);
QString shareStatusLabel(const QString &status);
// A sent row's state and an event kind as the review page names them.
supplier_common::StatusLook rowStateLook(const QString &rowState);
QString rowStateLabel(const QString &rowState);
QString eventLabel(const QString &eventType);
// A submitted share can be accepted once a row is kept or comes from a stored price.
bool acceptable(const QList<ShareItem> &items);

// The address of a link from a create or rotate reply: its "share_url", else
// the server's form with the key; none when the reply has neither (it is no
// address to send).
std::optional<QString> shareAddress(const Json &data, const QString &origin);

// The text a number field starts from: a whole number without ".0".
QString editableNumber(const Json &value);
// A number a price field may hold: a finite decimal with a point ("12,5" is none).
std::optional<double> typedNumber(const QString &text);

// A unit a price is quoted in, and an availability a price item offers.
struct Choice {
    QString value;
    QString labelKey;
};
const QList<Choice> &units();
const QList<Choice> &availabilities();

} // namespace supplier_prices
