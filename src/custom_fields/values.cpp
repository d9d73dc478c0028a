/*
 * Turns custom field values into cell texts and answers the checks made on them. cfListCellValue()
 * first sorts out fields without a value, then picks a format by field type, with formatCfDate()
 * doing both date kinds. The functions keep no state between calls beyond their compiled patterns.
 */
#include "custom_fields/values.h"

#include "models/readers.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace models;

namespace custom_fields {

bool hasNoValue(const Json &value)
{
    // The text is not trimmed here, so a single space counts as a value.
    return value.is_null() || (value.is_string() && textForm(value).isEmpty());
}

bool hasNoValue(const CustomFieldDef &def, const Json &value)
{
    return hasNoValue(value) || (def.fieldType == CfType::autonumber && !CustomFieldDef::isAutoCode(value));
}

QString cfListCellValue(const CustomFieldDef &def, const Json &value)
{
    // Tested before the switch, so a pending autonumber choice shows as "-" and not as its raw
    // text.
    if (hasNoValue(def, value))
        return QStringLiteral("-");
    switch (def.fieldType) {
    case CfType::date:
        return formatCfDate(value, false);
    case CfType::datetime:
        return formatCfDate(value, true);
    case CfType::multiselect:
        // A list ["a", "b"] shows as "a, b"; a value that is not a list goes through the
        // definition.
        return value.is_array() ? textForms(value).join(QStringLiteral(", ")) : def.displayValue(value);
    case CfType::checkbox:
        return asBool(value) ? QStringLiteral("\u2713") : QStringLiteral("\u2717");
    case CfType::gps:
        return def.displayValue(value);
    default:
        return textForm(value);
    }
}

QString formatCfDate(const Json &value, bool withTime)
{
    const QString text = asString(value).trimmed();
    if (text.isEmpty())
        return QString();
    // Not anchored, so text around the date is ignored: "2024-03-05T14:30:00Z" gives "05/03/2024
    // 14:30", with the digits as written and no time zone shift.
    static const QRegularExpression pattern(
        QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[ T]([0-9]{2}):([0-9]{2}))?"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (m.hasMatch()) {
        QString result = m.captured(3) + u'/' + m.captured(2) + u'/' + m.captured(1);
        if (withTime && m.hasCaptured(4))
            result += u' ' + m.captured(4) + u':' + m.captured(5);
        return result;
    }
    // Only texts without a YYYY-MM-DD part get here; one that cannot be parsed is returned trimmed
    // rather than hidden.
    const std::optional<QDateTime> parsed = asDate(Json(text));
    if (!parsed)
        return text;
    const QDate day = parsed->date();
    QString result = QStringLiteral("%1/%2/%3")
                         .arg(day.day(), 2, 10, QLatin1Char('0'))
                         .arg(day.month(), 2, 10, QLatin1Char('0'))
                         .arg(day.year());
    // A parsed date always has a time here, so midnight shows as "00:00".
    if (withTime)
        result += u' ' + parsed->time().toString(QStringLiteral("HH:mm"));
    return result;
}

bool isTicked(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.get<qint64>() == 1;
    if (value.is_number_float())
        return value.get<double>() == 1.0;
    // Exact match: "TRUE" and " 1" are not ticked.
    return value.is_string() && (textForm(value) == u"1" || textForm(value) == u"true");
}

bool readsAsNumber(CfType type, const Json &value)
{
    if (type != CfType::number && type != CfType::decimal)
        return true;
    if (value.is_null() || value.is_number())
        return true;
    if (!value.is_string())
        return false;
    const QString text = textForm(value).trimmed();
    // Blank text passes, since a missing value is a matter for the required check.
    if (text.isEmpty())
        return true;
    // "12" fits both patterns; "12.5", "5." and ".5" fit only the decimal one; "1,5", "+5" and "."
    // fit neither.
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return (type == CfType::number ? integer : decimal).match(text).hasMatch();
}

QList<Json> seriesOf(const CustomFieldDef &def)
{
    try {
        return def.autoSeries();
    } catch (const FormatError &) {
        return {};
    }
}

} // namespace custom_fields
