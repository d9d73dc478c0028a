#include "models/models.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <charconv>
#include <cmath>

namespace {

// The shortest decimal text that reads back as the same double, laid out with
// fixed digits for exponents from -7 to 20 and as d.ddde±x beyond them.
QString doubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::abs(d), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exp = std::stoi(sci.substr(ePos + 1));

    std::string out;
    if (exp >= 21 || exp < -6) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'e';
        out += exp < 0 ? '-' : '+';
        out += std::to_string(std::abs(exp));
    } else if (exp < 0) {
        out = "0." + std::string(size_t(-exp - 1), '0') + digits;
    } else if (size_t(exp) + 1 >= digits.size()) {
        out = digits + std::string(size_t(exp) + 1 - digits.size(), '0') + ".0";
    } else {
        out = digits.substr(0, size_t(exp) + 1) + '.' + digits.substr(size_t(exp) + 1);
    }
    if (d < 0)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

QString containerText(const Json &value)
{
    QStringList parts;
    if (value.is_array()) {
        for (const auto &element : value)
            parts.append(models::textForm(element));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    for (const auto &[key, element] : value.items())
        parts.append(QString::fromStdString(key) + QStringLiteral(": ") + models::textForm(element));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

std::optional<double> parseDoubleLiteral(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?|NaN|Infinity)$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    if (t.endsWith(u"NaN"))
        return std::nan("");
    if (t.endsWith(u"Infinity"))
        return t.startsWith(u'-') ? -INFINITY : INFINITY;
    const std::string s = t.toStdString();
    double value = 0;
    const char *begin = s.data() + (s.front() == '+' ? 1 : 0);
    const auto res = std::from_chars(begin, s.data() + s.size(), value);
    if (res.ec == std::errc::result_out_of_range)
        return (s.front() == '-') ? -INFINITY : INFINITY;
    return value;
}

std::optional<QDateTime> parseIsoDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                                 // date
        "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?)?"        // time
        "(?: ?(z|Z|([+-])(\\d\\d)(?::?(\\d\\d))?))?$"));                        // zone
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto num = [&](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };
    QString fraction = m.captured(7).left(6);
    const int micros = fraction.isEmpty() ? 0 : QString(fraction + QString(6 - fraction.size(), u'0')).toInt();

    // Out-of-range parts carry into the next larger unit.
    const qint64 seconds = (qint64(num(4)) * 60 + num(5)) * 60 + num(6);
    const QDate date = QDate(num(1), 1, 1).addMonths(num(2) - 1).addDays(num(3) - 1 + seconds / 86400);
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400)).addMSecs(micros / 1000);
    if (m.captured(8).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    int offset = 0;
    if (!m.captured(9).isEmpty())
        offset = (num(10) * 60 + num(11)) * 60 * (m.captured(9) == u"-" ? -1 : 1);
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

} // namespace

namespace models {

const Json &member(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return doubleText(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::array:
    case Json::value_t::object:
        return containerText(value);
    default:
        return QStringLiteral("null");
    }
}

QString asString(const Json &value, const QString &fallback)
{
    return value.is_null() ? fallback : textForm(value);
}

std::optional<QString> asStringOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    QString text = textForm(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> parseIntLiteral(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^([+-]?)(?:0[xX]([0-9a-fA-F]+)|([0-9]+))$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const bool negative = m.captured(1) == u"-";
    const bool hex = !m.captured(2).isEmpty();
    const quint64 magnitude = (hex ? m.captured(2) : m.captured(3)).toULongLong(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    if (negative) {
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        return qint64(0 - magnitude);
    }
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(magnitude);
}

qint64 asInt(const Json &value, qint64 fallback)
{
    if (value.is_number_integer())
        return value.is_number_unsigned() ? qint64(value.get<quint64>()) : value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18)
            return fallback;
        return qint64(std::trunc(d));
    }
    if (value.is_string())
        return parseIntLiteral(textForm(value)).value_or(fallback);
    return fallback;
}

std::optional<qint64> asIntOrNull(const Json &value)
{
    constexpr qint64 sentinel = std::numeric_limits<qint32>::min();
    if (value.is_null())
        return std::nullopt;
    const qint64 n = asInt(value, sentinel);
    if (n == sentinel)
        return std::nullopt;
    return n;
}

double asDouble(const Json &value, double fallback)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return parseDoubleLiteral(textForm(value)).value_or(fallback);
    return fallback;
}

bool asBool(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string()) {
        const QString text = textForm(value);
        return text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0;
    }
    return false;
}

std::optional<QDateTime> asDate(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return parseIsoDate(textForm(value));
}

} // namespace models
