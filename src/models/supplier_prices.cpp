/*
 * Reads price lists, their versions and items, and share links with their items and events from
 * server replies, and holds the rules for showing them. Each list reader goes through readCapped,
 * which unwraps the reply, finds the list and passes its records to the row type's fromJson; those
 * fill gaps with defaults and refuse no record. Status and event codes are then matched against
 * fixed tables that give catalogue keys, and the label functions translate them, showing an
 * unknown code as it came. Apart from constant tables no state is kept, and the current time is
 * passed in by the caller.
 */
#include "models/supplier_prices.h"

#include "i18n/i18n.h"
#include "models/readers.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace supplier_common;
using models::member;

namespace {

QString firstText(const Json &record, std::initializer_list<const char *> keys)
{
    return supStr(supPick(record, keys));
}

// Works for a row type with a static fromJson taking one record, so a further kind needs only that
// method and a one-line reader below. The list may stand under "items" or "rows".
template <typename Row>
QList<Row> readCapped(const Json &reply, qsizetype cap)
{
    return models::objectRows(models::listIn(supData(reply), {"items", "rows"}), &Row::fromJson, cap);
}

// Checks the shape only: a month of 13 passes here, and shareExpiry rejects it when it builds the
// date.
bool isBareDate(const QString &text)
{
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return day.match(text).hasMatch();
}

} // namespace

PriceList PriceList::fromJson(const Json &record)
{
    PriceList p;
    p.id = recordId(record);
    p.name = firstText(record, {"price_list_name", "name"});
    p.currency = models::textAt(record, "currency");
    p.notes = firstText(record, {"notes", "description"});
    p.status = models::textAt(record, "status");
    p.versionsCount = supInt(member(record, "versions_count"));
    return p;
}

QString PriceList::choiceText() const { return shownName() + QStringLiteral(" \u00B7 ") + shownCurrency(); }

PriceVersion PriceVersion::fromJson(const Json &record)
{
    PriceVersion v;
    v.id = recordId(record);
    v.status = supStr(member(record, "status"), QStringLiteral("draft"));
    v.number = firstText(record, {"version_number"});
    // Without a version number the record's id stands in, so title() still has something after the
    // "v": id 42 gives "v42".
    if (v.number.isEmpty())
        v.number = QString::number(v.id);
    v.label = models::textAt(record, "label");
    v.from = firstText(record, {"effective_from", "valid_from"});
    v.to = firstText(record, {"effective_to", "valid_to"});
    v.itemsCount = supInt(member(record, "items_count"));
    return v;
}

// Number 3 with the label "Spring" gives "v3 · Spring"; without a label it is just "v3".
QString PriceVersion::title() const
{
    QString text = u'v' + number;
    if (!label.isEmpty())
        text += QStringLiteral(" \u00B7 ") + label;
    return text;
}

PriceItem PriceItem::fromJson(const Json &record)
{
    using supplier_prices::editableNumber;
    PriceItem item;
    item.id = recordId(record);
    item.name = firstText(record, {"item_name", "catalog_item_name"});
    if (item.name.isEmpty())
        item.name = kNone;
    item.sku = models::textAt(record, "supplier_sku");
    // Prices, rates and costs are kept as text, in the form an input field can show and
    // typedNumber can read back.
    item.price = editableNumber(supPick(record, {"unit_price", "price"}));
    item.currency = models::textAt(record, "currency");
    item.availability = models::textAt(record, "availability");
    item.catalogItemId = firstText(record, {"catalog_item_id"});
    // Brought to the form of the codes in units(), so " KG " becomes "kg". Trimming comes before
    // the test for empty, so a unit of blanks also becomes "pcs".
    item.unit = models::textAt(record, "unit").trimmed().toLower();
    if (item.unit.isEmpty())
        item.unit = QStringLiteral("pcs");
    item.discount = editableNumber(member(record, "discount_percent"));
    item.tax = editableNumber(member(record, "tax_rate"));
    item.shipping = editableNumber(member(record, "shipping_cost_per_unit"));
    item.from = supIso(member(record, "effective_from"));
    item.to = supIso(member(record, "effective_to"));
    return item;
}

ShareLink ShareLink::fromJson(const Json &record)
{
    ShareLink link;
    link.id = recordId(record);
    // Lowered because effectiveStatus and shareStatusLook compare with lower-case codes exactly. A
    // link without a status counts as active.
    link.status = firstText(record, {"status", "workflow_status"}).toLower();
    if (link.status.isEmpty())
        link.status = QStringLiteral("active");
    link.expiresAt = models::textAt(record, "expires_at");
    const Json &label = member(record, "label");
    // A null label leaves the struct's member at its initial value.
    if (!label.is_null())
        link.label = supStr(label);
    link.keyHint = firstText(record, {"token_hint", "token_prefix"});
    if (link.keyHint.isEmpty())
        link.keyHint = QStringLiteral("\u2022\u2022\u2022\u2022");
    link.priceListName = models::textAt(record, "price_list_name");
    link.priceListId = models::textAt(record, "price_list_id");
    if (link.priceListId.isEmpty())
        link.priceListId = kNone;
    link.baseVersion = models::textAt(record, "base_version_number");
    link.visits = supInt(member(record, "access_count"));
    return link;
}

ShareItem ShareItem::fromJson(const Json &record)
{
    ShareItem item;
    // The defaults here are codes the rest of the file knows: "unchanged" has its look in
    // rowStateLook and "unknown" is one of the availabilities().
    item.rowState = supStr(member(record, "row_state"), QStringLiteral("unchanged"));
    item.name = supStr(member(record, "item_name"), kNone);
    item.sku = supStr(member(record, "supplier_sku"), kNone);
    item.price = supplier_prices::editableNumber(member(record, "unit_price"));
    item.currency = supStr(member(record, "currency"), QStringLiteral("AMD"));
    item.availability = supStr(member(record, "availability"), QStringLiteral("unknown"));
    // Stays empty when the row has no source item; acceptable() decides on that.
    item.sourcePriceItemId = models::textAt(record, "source_price_item_id");
    return item;
}

ShareEvent ShareEvent::fromJson(const Json &record)
{
    // Filled by position, so the order of the struct's members matters here.
    return ShareEvent{models::textAt(record, "event_type"), models::textAt(record, "created_at")};
}

namespace supplier_prices {

QList<PriceList> readPriceLists(const Json &reply) { return readCapped<PriceList>(reply, kMaxRows); }
QList<PriceVersion> readVersions(const Json &reply) { return readCapped<PriceVersion>(reply, kMaxRows); }
QList<PriceItem> readPriceItems(const Json &reply) { return readCapped<PriceItem>(reply, kMaxRows); }
QList<ShareLink> readShareLinks(const Json &reply) { return readCapped<ShareLink>(reply, kMaxRows); }
QList<ShareItem> readShareItems(const Json &reply) { return readCapped<ShareItem>(reply, kMaxRows); }
// Events have a cap of their own; the other readers share kMaxRows.
QList<ShareEvent> readShareEvents(const Json &reply) { return readCapped<ShareEvent>(reply, kShownEvents); }

// An empty result means no usable expiry, whether the text is empty, an impossible date or
// unreadable; effectiveStatus then leaves the link's status alone.
std::optional<QDateTime> shareExpiry(const QString &expiresAt)
{
    const QString text = expiresAt.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (isBareDate(text)) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return std::nullopt;
        // A bare date includes its whole day: a link dated the 31st runs until the first moment of
        // the 1st, in local time. startOfDay also copes with zones where a clock change skips
        // midnight.
        return day.addDays(1).startOfDay();
    }
    const std::optional<QDateTime> moment = models::asDate(Json(text));
    if (!moment || !moment->isValid())
        return std::nullopt;
    return moment;
}

// A submitted, accepted or revoked link keeps its status however old it is; any other turns to
// "expired" once its time has come. The exact moment counts: with expiry and `now` both at 10:00
// the link is expired.
QString effectiveStatus(const ShareLink &link, const QDateTime &now)
{
    const QString &s = link.status;
    if (s == u"submitted" || s == u"accepted" || s == u"revoked")
        return s;
    const std::optional<QDateTime> expiry = shareExpiry(link.expiresAt);
    return expiry && *expiry <= now ? QStringLiteral("expired") : s;
}

// An empty key marks an unknown status, which shareStatusLabel then shows as it is. The status
// stored in a link does not change as time passes, so pass the result of effectiveStatus where
// expiry should show.
StatusLook shareStatusLook(const QString &status)
{
    if (status == u"active")
        return {QStringLiteral("sup.share_st_active"), StatusTone::accent};
    if (status == u"submitted")
        return {QStringLiteral("sup.share_st_submitted"), StatusTone::amber};
    if (status == u"changes_requested")
        return {QStringLiteral("sup.share_st_changes"), StatusTone::amber};
    if (status == u"accepted")
        return {QStringLiteral("sup.share_st_accepted"), StatusTone::green};
    if (status == u"revoked")
        return {QStringLiteral("sup.share_st_revoked"), StatusTone::red};
    if (status == u"expired")
        return {QStringLiteral("sup.share_st_expired"), StatusTone::muted};
    return {QString(), StatusTone::accent};
}

QString shareStatusLabel(const QString &status)
{
    const StatusLook look = shareStatusLook(status);
    return look.labelKey.isEmpty() ? status : i18n::tr(look.labelKey);
}

// Follows the same convention as shareStatusLook, with an empty key for an unknown state, but the
// fallback tone is muted and not accent.
StatusLook rowStateLook(const QString &rowState)
{
    if (rowState == u"added")
        return {QStringLiteral("sup.x_sort_newest"), StatusTone::green};
    if (rowState == u"updated")
        return {QStringLiteral("sup.share_row_updated"), StatusTone::amber};
    if (rowState == u"deleted")
        return {QStringLiteral("sup.share_row_deleted"), StatusTone::red};
    if (rowState == u"unchanged")
        return {QStringLiteral("sup.share_row_unchanged"), StatusTone::muted};
    return {QString(), StatusTone::muted};
}

QString rowStateLabel(const QString &rowState)
{
    const StatusLook look = rowStateLook(rowState);
    return look.labelKey.isEmpty() ? rowState : i18n::tr(look.labelKey);
}

// An event without a type gets a general label, and a type outside the table is shown as the
// server sent it, so a new kind of event still has a readable line.
QString eventLabel(const QString &eventType)
{
    static const std::pair<const char *, const char *> kinds[] = {
        {"share_created", "sup.share_ev_created"},       {"token_rotated", "sup.share_ev_rotated"},
        {"item_created", "sup.share_ev_item_created"},   {"item_updated", "sup.share_ev_item_updated"},
        {"item_deleted", "sup.share_ev_item_deleted"},   {"item_restored", "sup.share_ev_item_restored"},
        {"items_imported", "sup.share_ev_imported"},     {"share_submitted", "sup.share_ev_submitted"},
        {"changes_requested", "sup.share_st_changes"},   {"share_accepted", "sup.share_ev_accepted"},
        {"share_revoked", "sup.share_ev_revoked"},
    };
    if (eventType.isEmpty())
        return i18n::tr("sup.x_col_action");
    for (const auto &[type, key] : kinds) {
        if (eventType == QLatin1String(type))
            return i18n::tr(QString::fromLatin1(key));
    }
    return eventType;
}

// A deleted row counts only if it comes from an existing price item. An empty list, or one holding
// only deleted rows without a source, gives false.
bool acceptable(const QList<ShareItem> &items)
{
    return std::any_of(items.begin(), items.end(),
                       [](const ShareItem &item) { return !item.isDeleted() || !item.sourcePriceItemId.isEmpty(); });
}

std::optional<QString> shareAddress(const Json &data, const QString &origin)
{
    if (!data.is_object())
        return std::nullopt;
    const QString url = models::textAt(data, "share_url");
    if (!url.isEmpty())
        return url;
    const QString key = firstText(data, {"token", "public_token"});
    if (key.isEmpty())
        return std::nullopt;
    // The key follows "#", and browsers do not send that part of an address in the request.
    // `origin` is expected without a trailing slash, since the path brings its own.
    return origin + QStringLiteral("/supplier-form.html#key=") + key;
}

QString editableNumber(const Json &value)
{
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Whole floats lose their fraction, so 1200.0 is shown as "1200", while 12.5 and non-float
        // values go on to supStr. The limit of 1e15 lies below 2^53, so the conversion to qint64
        // is exact and cannot overflow.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
    }
    return supStr(value);
}

std::optional<double> typedNumber(const QString &text) { return models::finiteNumber(text); }

// Label keys are formed from the codes, so a new code also needs a catalogue entry "sup.unit."
// plus that code. Codes must be lower case, because PriceItem::fromJson lowers the unit it reads.
const QList<Choice> &units()
{
    static const QList<Choice> list = [] {
        QList<Choice> out;
        for (const char *code : {"pcs", "kg", "t", "m", "m2", "m3", "l", "bag", "box", "pallet", "roll", "sheet", "set",
                                 "hour", "day", "trip"}) {
            const QString c = QString::fromLatin1(code);
            out.append({c, QStringLiteral("sup.unit.") + c});
        }
        return out;
    }();
    return list;
}

// Holds label keys and not translated texts, so one static list serves every language.
const QList<Choice> &availabilities()
{
    static const QList<Choice> list{{QStringLiteral("in_stock"), QStringLiteral("sup.available")},
                                    {QStringLiteral("preorder"), QStringLiteral("sup.backorder")},
                                    {QStringLiteral("out_of_stock"), QStringLiteral("sup.x_stock_out")},
                                    {QStringLiteral("unknown"), QStringLiteral("sup.c_unknown")}};
    return list;
}

} // namespace supplier_prices
