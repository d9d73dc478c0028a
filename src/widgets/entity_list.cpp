/*
 * Turns raw record fields into what list cells display: a coloured status pill, an amount of
 * money, a person's name. Status words are looked up in one constant table, and a word it lacks
 * gets the theme's accent. A record's own status name and colour go before the word, with the
 * colour text parsed strictly and replaced by the accent when it is unreadable.
 */
#include "widgets/entity_list.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "utils/money.h"
#include "widgets/pill.h"

#include <algorithm>
#include <array>

namespace {

constexpr QRgb kAmber = 0xFFF59E0B;
constexpr QRgb kGreen = 0xFF22C55E;
constexpr QRgb kRed = 0xFFEF4444;
constexpr QRgb kGrey = 0xFF6B7280;
constexpr QRgb kViolet = 0xFF8B5CF6;
// Cannot be mistaken for a real entry, because the other colours here have an alpha of FF.
constexpr QRgb kAccent = 0;   // stands for the accent of the theme in force

struct StatusRow {
    const char16_t *status;
    QRgb color;
};

// The size must equal the number of entries: a larger one would leave rows with a null status,
// which the loops below read as text.
constexpr std::array<StatusRow, 24> kStatusColors{{
    {u"pending", kAmber},     {u"approved", kGreen},   {u"rejected", kRed},
    {u"completed", kGreen},   {u"canceled", kGrey},    {u"cancelled", kGrey},
    {u"delivered", kGreen},   {u"paid", kGreen},       {u"partial", kAmber},
    {u"refunded", kViolet},   {u"active", kGreen},     {u"draft", kGrey},
    {u"scheduled", kAmber},   {u"published", kGreen},  {u"failed", kRed},
    {u"processing", kAccent}, {u"sent", kGreen},       {u"open", kAccent},
    {u"closed", kGrey},       {u"trial", kAmber},      {u"paused", kGrey},
    {u"in_transit", kAccent}, {u"unpaid", kGrey},      {u"in_progress", kAccent},
}};

// T::accent is read at each call, so the constant table can follow a theme change.
QColor resolve(QRgb color) { return color == kAccent ? T::accent : QColor::fromRgba(color); }

} // namespace

namespace entity_list {

QList<std::pair<QString, QColor>> recordStatusColors()
{
    QList<std::pair<QString, QColor>> table;
    table.reserve(qsizetype(kStatusColors.size()));
    for (const StatusRow &row : kStatusColors)
        table.append({QString::fromUtf16(row.status), resolve(row.color)});
    return table;
}

QColor statusColor(const QString &status)
{
    // The match is exact and case-sensitive: "paid" is green, while "Paid" falls through to the
    // accent.
    for (const StatusRow &row : kStatusColors) {
        if (status == QStringView(row.status))
            return resolve(row.color);
    }
    return T::accent;
}

PillInfo statusPill(const QString &status)
{
    return {i18n::codeLabel(QStringLiteral("rec."), status), statusColor(status), true};
}

PillInfo recordStatusPill(const QString &statusName, const QString &statusColor, const QString &status)
{
    // The parameter statusColor hides the function of that name here; the colour of a plain status
    // word therefore comes by way of statusPill.
    if (!statusName.isEmpty())
        return {statusName, parseHexColor(statusColor).value_or(T::accent), true};
    return statusPill(status.isEmpty() ? QStringLiteral("pending") : status);
}

Pill *makePill(const PillInfo &pill, QWidget *parent)
{
    return new Pill(pill.label, pill.color, pill.dot, parent);
}

std::optional<QColor> parseHexColor(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString hex = text->trimmed();
    if (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    // The short form doubles each digit: "0af" becomes "00aaff".
    if (hex.size() == 3)
        hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
    if (hex.size() != 6)
        return std::nullopt;
    // Checked digit by digit: toUInt would also take a sign, blanks or "0x".
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (!std::all_of(hex.cbegin(), hex.cend(), isHexDigit))
        return std::nullopt;
    // The checks above leave exactly six hex digits, so the conversion cannot fail; the FF on top
    // makes the colour opaque.
    return QColor::fromRgb(QRgb(0xFF000000u | hex.toUInt(nullptr, 16)));
}

QString money(const Json &value, const Json &currency)
{
    // The leading :: is needed, since inside this namespace money names this very function.
    return ::money::shown(::money::fromJson(value), models::asString(currency, QStringLiteral("AMD")));
}

QString fullName(const Json &object, const char *firstKey, const char *lastKey, const QString &fallback)
{
    const QString name = models::personName(object, firstKey, lastKey);
    return name.isEmpty() ? fallback : name;
}

} // namespace entity_list
