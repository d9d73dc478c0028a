/*
 * Turns loosely shaped JSON into the text, numbers, dates and status looks that the supplier
 * screens show. supData unwraps a reply and supList takes its rows; supPick then chooses among
 * alias keys, and the formatters work on the single value it gives. supToNum is the one numeric
 * gate under supNum, supMoney and supMoney2, which differ in how they treat a missing number.
 * supData and supPick return references into the caller's JSON or to one shared null, so that JSON
 * must outlive the result.
 */
#include "models/suppliers.h"

#include "i18n/i18n.h"
#include "models/readers.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace supplier_common {

namespace {

// One static null lets supPick return a reference even when no key matches; a local value would
// dangle.
const Json &nullJson()
{
    static const Json null;
    return null;
}

// Callers must rule out NaN first: it fails the comparison and would come out as minus infinity.
QString nonFinite(double value)
{
    return value > 0 ? QStringLiteral("\u221E") : QStringLiteral("-\u221E");
}

// The fraction of a formatted number without its trailing zeros (and without
// the decimal mark when nothing is left after it).
QString withoutTrailingZeros(QString text, const QString &decimalMark)
{
    const qsizetype mark = text.lastIndexOf(decimalMark);
    // Without a decimal mark the text is left alone, so the zeros of a whole "1200" survive.
    if (mark < 0)
        return text;
    qsizetype end = text.size();
    // "12.5000" stops after the 5; "12.0000" stops at the mark, and the next test then drops the
    // mark too, leaving "12".
    while (end > mark + decimalMark.size() && text.at(end - 1) == u'0')
        --end;
    if (end == mark + decimalMark.size())
        end = mark;
    text.truncate(end);
    return text;
}

} // namespace

const Json &supData(const Json &reply)
{
    if (reply.is_object()) {
        const auto it = reply.find("data");
        if (it != reply.end())
            return *it;
    }
    return reply;
}

QList<Json> supList(const Json &reply) { return models::objectRows(models::listIn(supData(reply), {"items", "rows"})); }

const Json &supPick(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const Json &value = models::member(object, key);
        // An empty text counts as missing, so a blank "display_name" does not hide a filled "name"
        // further down the list.
        if (!value.is_null() && !models::textForm(value).isEmpty())
            return value;
    }
    return nullJson();
}

bool supBool(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1.0;
    if (value.is_string()) {
        const QString text = models::asString(value);
        return text == u"1" || text == u"true";
    }
    return false;
}

QString supStr(const Json &value, const QString &fallback) { return models::asString(value, fallback); }

qint64 supInt(const Json &value, qint64 fallback) { return models::asInt(value, fallback); }

std::optional<double> supToNum(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return value.get<double>();
    // A price sent as the text "12.5" counts as a number too; the empty text is turned away first,
    // so it gives none and not 0.
    const QString text = models::textForm(value);
    if (text.isEmpty())
        return std::nullopt;
    return models::parseDoubleLiteral(text);
}

QString numLocale()
{
    const QString lang = L10n::currentLang();
    if (lang == u"ru" || lang == u"en")
        return lang;
    return QStringLiteral("hy");
}

QString supNum(const Json &value, int max)
{
    const std::optional<double> number = supToNum(value);
    if (!number || std::isnan(*number))
        return kNone;
    if (std::isinf(*number))
        return nonFinite(*number);
    const QLocale locale = i18n::localeOf(numLocale());
    const int digits = std::clamp(max, 0, 20);
    // Formatting with fixed digits and then trimming makes `max` an upper limit: 12.5 is written
    // with four digits and cut back to one. The mark must come from the same locale as the text,
    // or the trim would miss it.
    return withoutTrailingZeros(locale.toString(*number, 'f', digits), locale.decimalPoint());
}

QString supMoney(const Json &value, const QString &currency)
{
    const QString number = supNum(value, 4);
    // supNum gives kNone just for a missing number or NaN, so no currency follows a dash, while an
    // infinity keeps its currency.
    return number == kNone ? number : number + u' ' + currency;
}

QString supMoney2(const Json &value, const QString &currency)
{
    double number = supToNum(value).value_or(0.0);
    if (std::isnan(number))
        number = 0.0;
    const QString shown = std::isinf(number) ? nonFinite(number) : i18n::localeOf(numLocale()).toString(number, 'f', 2);
    return shown + u' ' + currency;
}

QString supIso(const Json &value)
{
    if (value.is_null())
        return QString();
    const QString text = models::textForm(value);
    // "2024-05-01T10:00:00" becomes "2024-05-01". Nothing checks that the text is a date, and a
    // shorter one passes whole.
    return text.size() >= 10 ? text.left(10) : text;
}

QString supDate(const Json &value)
{
    if (value.is_null())
        return kNone;
    const QString text = models::textForm(value);
    if (text.isEmpty())
        return kNone;
    const std::optional<QDateTime> moment = models::asDate(value);
    if (!moment || !moment->isValid())
        return text;
    return i18n::fmtDateIn(*moment, numLocale());
}

// One table serves record statuses, version states and stock availability. Case is not folded
// here, so "Active" gets the unknown look unless the caller lower-cases it first.
StatusLook supStatus(const QString &status)
{
    const QString &s = status;
    if (s == u"active")
        return {QStringLiteral("sup.c_active"), StatusTone::green};
    if (s == u"inactive")
        return {QStringLiteral("sup.c_inactive"), StatusTone::muted};
    if (s == u"blocked")
        return {QStringLiteral("sup.status_blocked"), StatusTone::red};
    if (s == u"draft")
        return {QStringLiteral("sup.x_status_draft"), StatusTone::muted};
    if (s == u"published")
        return {QStringLiteral("sup.x_stat_published"), StatusTone::green};
    if (s == u"archived")
        return {QStringLiteral("sup.status_archived"), StatusTone::muted};
    if (s == u"available" || s == u"in_stock")
        return {QStringLiteral("sup.available"), StatusTone::green};
    if (s == u"backorder" || s == u"preorder")
        return {QStringLiteral("sup.backorder"), StatusTone::amber};
    if (s == u"unavailable" || s == u"out_of_stock")
        return {QStringLiteral("sup.x_stock_out"), StatusTone::red};
    return {QStringLiteral("sup.c_unknown"), StatusTone::muted};
}

QString supStatusLabel(const QString &status) { return i18n::tr(supStatus(status).labelKey); }

// Matches case-sensitive fragments of the text, and the first match wins, so the order of the
// tests matters. A text that matches none is returned untranslated.
QString supShareError(const QString &errorText)
{
    if (errorText.contains(u"submitted share"))
        return i18n::tr("sup.share_err_not_submitted");
    if (errorText.contains(u"already been accepted") || errorText.contains(u"accepted share"))
        return i18n::tr("sup.share_err_accepted");
    if (errorText.contains(u"no longer be rotated"))
        return i18n::tr("sup.err_state");
    if (errorText.contains(u"not found"))
        return i18n::tr("sup.share_err_not_found");
    if (errorText.contains(u"same unique value"))
        return i18n::tr("sup.err_duplicate");
    return errorText;
}

qint64 recordId(const Json &record)
{
    // A record with id 7 and supplier_id 3 reads as 7; the aliases count only when "id" is
    // missing, null or empty.
    return supInt(supPick(record, {"id", "supplier_id", "contact_id", "catalog_item_id", "price_list_id",
                                   "version_id", "item_id"}));
}

QString recordName(const Json &record)
{
    return supStr(supPick(record, {"display_name", "supplier_name", "name", "legal_name"}), kNone);
}

} // namespace supplier_common
