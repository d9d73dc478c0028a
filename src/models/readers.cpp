/*
 * Turns JSON values of whatever kind into texts, numbers, flags, dates and lists. A lookup goes
 * through member(), whose shared null stands for a missing key, so a missing key and a JSON null
 * take the same path through the readers. Texts, and dates and numbers sent as texts, pass through
 * textForm before they are parsed. The structure checks further down throw FormatError where a
 * container of the wrong kind cannot be replaced by a default. A reference returned from here
 * points into the caller's JSON or to a function-local static, so the caller's value must outlive
 * it.
 */
#include "models/readers.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The shortest decimal text that reads back as the same double, laid out with
// fixed digits for exponents from -6 to 20 and as d.ddde±x beyond them.
QString doubleText(double d)
{
    // NaN and the infinities leave first: their to_chars output has no exponent part, which the
    // splitting at 'e' below relies on.
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // Negative zero does not compare below 0, so its sign has to come from signbit.
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buf[64];
    // Without a precision argument to_chars gives the fewest digits that read back exactly. For
    // 1234.5 that is "1.2345e+03", which leaves digits "12345" and exp 3.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::abs(d), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exp = std::stoi(sci.substr(ePos + 1));

    std::string out;
    // One digit stands before the point and the exponent is written without padding: 1.5e-7 gives
    // "1.5e-7" and 1e21 gives "1e+21".
    if (exp >= 21 || exp < -6) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'e';
        out += exp < 0 ? '-' : '+';
        out += std::to_string(std::abs(exp));
    } else if (exp < 0) {
        // For 0.00012 the digits are "12" and exp is -4, so three zeros go between the point and
        // the digits.
        out = "0." + std::string(size_t(-exp - 1), '0') + digits;
    } else if (size_t(exp) + 1 >= digits.size()) {
        // All digits lie before the point, so zeros fill up to the units place: 1500 has digits
        // "15" and exp 3, takes two zeros and becomes "1500.0".
        out = digits + std::string(size_t(exp) + 1 - digits.size(), '0') + ".0";
    } else {
        // The point falls inside the digits, after exp + 1 of them: "12345" with exp 3 becomes
        // "1234.5".
        out = digits.substr(0, size_t(exp) + 1) + '.' + digits.substr(size_t(exp) + 1);
    }
    if (d < 0)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

// The text form of a scalar; containers are written by containerText.
QString scalarText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    // Unsigned values have a case of their own because those above the signed 64-bit maximum would
    // not survive a read as qint64.
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return doubleText(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QStringLiteral("null");
    }
}

// Lists and objects written with a stack of open containers instead of
// recursion, so a value nested without bound cannot exhaust the call stack.
QString containerText(const Json &value)
{
    // One container still being written: the elements left to visit, which bracket closes it, and
    // whether a comma is due before the next element.
    struct Open {
        Json::const_iterator next;
        Json::const_iterator end;
        bool isObject;
        bool first = true;
    };
    const auto opening = [](const Json &container) { return container.is_array() ? u'[' : u'{'; };
    QString out(1, opening(value));
    std::vector<Open> open{{value.cbegin(), value.cend(), value.is_object()}};
    while (!open.empty()) {
        // This reference points into the vector and becomes invalid when push_back reallocates, so
        // nothing may use it after the push below.
        Open &top = open.back();
        if (top.next == top.end) {
            out += top.isObject ? u'}' : u']';
            open.pop_back();
            continue;
        }
        // The iterator moves on before a child is opened, so once the child closes, its parent
        // resumes at the following element. {"a":[1,2],"b":null} comes out as "{a: [1, 2], b:
        // null}".
        const auto element = top.next++;
        if (!std::exchange(top.first, false))
            out += QStringLiteral(", ");
        if (top.isObject)
            out += QString::fromStdString(element.key()) + QStringLiteral(": ");
        const Json &child = *element;
        if (child.is_structured()) {
            out += opening(child);
            open.push_back({child.cbegin(), child.cend(), child.is_object()});
        } else {
            out += scalarText(child);
        }
    }
    return out;
}

std::optional<QDateTime> parseIsoDate(const QString &text)
{
    // The year takes up to six digits but gives some back when the separators are missing:
    // "20240315" still splits into 2024, 03 and 15. The anchors refuse a date followed by other
    // text.
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                                 // date
        "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?)?"        // time
        "(?: ?(z|Z|([+-])(\\d\\d)(?::?(\\d\\d))?))?$"));                        // zone
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // A group that took no part in the match counts as 0, so a date without a time means midnight.
    const auto num = [&](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };
    QString fraction = m.captured(7).left(6);
    // The fraction is padded on the right to six digits, since "5" means half a second: "500000"
    // microseconds, later 500 ms. Digits beyond the sixth are dropped.
    const int micros = fraction.isEmpty() ? 0 : QString(fraction + QString(6 - fraction.size(), u'0')).toInt();

    // Out-of-range parts carry into the next larger unit. QDate has no year 0:
    // ISO year 0 is 1 BC.
    const qint64 seconds = (qint64(num(4)) * 60 + num(5)) * 60 + num(6);
    const int year = num(1) <= 0 ? num(1) - 1 : num(1);
    // Counting from January 1 lets the parts overflow without an invalid date in between:
    // 2024-02-30 becomes February 1 plus 29 days, which is March 1, and 24:00:00 adds one day.
    const QDate date = QDate(year, 1, 1).addMonths(num(2) - 1).addDays(num(3) - 1 + seconds / 86400);
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400)).addMSecs(micros / 1000);
    if (m.captured(8).isEmpty()) {
        const QDateTime local(date, time, Qt::LocalTime);
        // A time inside a daylight-saving gap is read with the offset from before the gap.
        return local.isValid() ? local : date.startOfDay().addMSecs(time.msecsSinceStartOfDay());
    }
    int offset = 0;
    // Group 9 is the sign of a numeric offset and is empty for "Z", which leaves the offset at 0.
    if (!m.captured(9).isEmpty())
        offset = (num(10) * 60 + num(11)) * 60 * (m.captured(9) == u"-" ? -1 : 1);
    // The written time is ahead of UTC by the offset, so the offset is taken away: 12:00+02:00
    // becomes 10:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

} // namespace

namespace models {

// The static null lets a missing key be returned by reference and makes nested lookups possible,
// as looking inside a null gives null again. find is used because operator[] on a const object
// requires the key to exist.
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
    return value.is_structured() ? containerText(value) : scalarText(value);
}

// The fallback replaces null alone; an empty text is returned as it is.
QString asString(const Json &value, const QString &fallback)
{
    return value.is_null() ? fallback : textForm(value);
}

// Null and the empty text both give none, but a text of blanks counts as a value because nothing
// is trimmed.
std::optional<QString> asStringOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    QString text = textForm(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> textOrNone(const Json &value)
{
    return value.is_null() ? std::nullopt : std::optional<QString>(textForm(value));
}

// Sign and magnitude are read apart, so that the lowest 64-bit value, whose magnitude has no
// positive qint64, can still be read. "12.5" and an empty text give none.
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
        // The unsigned subtraction wraps by definition and converts back to the negative value,
        // which also works for a magnitude of 2^63, where negating a qint64 would overflow.
        return qint64(0 - magnitude);
    }
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<double> parseDoubleLiteral(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?|NaN|Infinity)$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    if (t.endsWith(u"NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (t.endsWith(u"Infinity"))
        return t.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity();
    // Locale-independent; gives an infinity on overflow and 0 on underflow.
    return t.toDouble();
}

std::optional<double> finiteNumber(const QString &text)
{
    const std::optional<double> number = parseDoubleLiteral(text);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

qint64 asInt(const Json &value, qint64 fallback)
{
    // Beyond the 64-bit range there is no integer to give: the fallback.
    constexpr double limit = 9223372036854775808.0; // 2^63
    // This test must precede the next one, because is_number_integer is also true for unsigned
    // values.
    if (value.is_number_unsigned()) {
        const quint64 n = value.get<quint64>();
        return n > quint64(std::numeric_limits<qint64>::max()) ? fallback : qint64(n);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // The bounds are uneven because -2^63 fits a qint64 and 2^63 does not. Fractions are cut
        // towards zero before this: 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(d) || d >= limit || d < -limit)
            return fallback;
        return qint64(d);
    }
    // A text must be a whole integer literal: the text "2.9" gives the fallback although the
    // number 2.9 gives 2.
    if (value.is_string())
        return parseIntLiteral(textForm(value)).value_or(fallback);
    return fallback;
}

std::optional<qint64> asIntOrNull(const Json &value)
{
    // asInt returns this value for anything it cannot read, which turns unreadable input into
    // none. A sent -2147483648 therefore reads as none too.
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

// Any non-zero number is true. Of the texts only "1" and "true" in any case are, so "2", "yes" and
// " true" are false, as are null, lists and objects.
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

// parseIsoDate reads a text without a zone as local time, so both forms written here read back as
// the same moment, to the millisecond, outside clock changes.
QString isoText(const QDateTime &value)
{
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    if (value.timeSpec() == Qt::LocalTime)
        return value.toString(format);
    return value.toUTC().toString(format) + u'Z';
}

Json trimmedOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json() : Json(trimmed);
}

} // namespace models

// ---- Structure checks ---------------------------------------------------------

namespace models {

// An empty text under the first key is a value, so the second key is not consulted for it.
const Json &memberElse(const Json &object, const char *key, const char *otherKey)
{
    const Json &first = member(object, key);
    return first.is_null() ? member(object, otherKey) : first;
}

const Json &requiredObject(const Json &object, const char *key)
{
    const Json &value = member(object, key);
    if (!value.is_object())
        throw FormatError(std::string("\"") + key + "\" is missing or not an object");
    return value;
}

const Json &optionalObject(const Json &object, const char *key)
{
    static const Json empty = Json::object();
    const Json &value = member(object, key);
    if (value.is_null())
        return empty;
    if (!value.is_object())
        throw FormatError(std::string("\"") + key + "\" is not an object");
    return value;
}

// Keys are tried in the order given, and one that holds something other than a list is passed over
// without an error.
const Json &listIn(const Json &value, std::initializer_list<const char *> nestedKeys)
{
    if (value.is_array())
        return value;
    for (const char *key : nestedKeys) {
        if (const Json &nested = member(value, key); nested.is_array())
            return nested;
    }
    static const Json none;
    return none;
}

const Json &optionalList(const Json &object, const char *key)
{
    static const Json empty = Json::array();
    const Json &value = member(object, key);
    if (value.is_null())
        return empty;
    if (!value.is_array())
        throw FormatError(std::string("\"") + key + "\" is not a list");
    return value;
}

QString personName(const QString &first, const QString &last)
{
    QStringList parts{first, last};
    // Only empty parts are removed, so a single name gets no stray blank; a part made of blanks
    // stays.
    parts.removeAll(QString());
    return parts.join(u' ');
}

QString personName(const Json &object, const char *firstKey, const char *lastKey)
{
    return personName(asString(member(object, firstKey)), asString(member(object, lastKey)));
}

bool asBoolOrTrue(const Json &value)
{
    return value.is_null() || asBool(value);
}

QStringList textForms(const Json &list)
{
    QStringList result;
    for (const Json &element : list)
        result.append(textForm(element));
    return result;
}

// A text that is valid JSON but no list, such as "5", gives an empty list; "red" is not JSON and
// gives the single element "red".
QStringList asStringList(const Json &value)
{
    if (value.is_string()) {
        const QString text = textForm(value);
        const Json decoded = json::parse(text.toUtf8());
        if (decoded.is_discarded())
            return text.isEmpty() ? QStringList() : QStringList{text};
        return decoded.is_array() ? textForms(decoded) : QStringList();
    }
    return value.is_array() ? textForms(value) : QStringList();
}

bool isSet(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace models

// ---- Names --------------------------------------------------------------------

namespace {

// The first user-perceived character, so an emoji or a combined letter stays whole.
QString firstCharacter(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder returns -1 when there is no further boundary, in which case the whole text is
    // taken.
    const qsizetype end = finder.toNextBoundary();
    return text.left(end < 0 ? text.size() : end);
}

} // namespace

namespace models {

QString initialsOf(const QString &first, const QString &last, const QString &none)
{
    if (first.isEmpty() && last.isEmpty())
        return none;
    // Capitals are made last, and an empty name adds nothing. The replacement text `none` is
    // returned above without being capitalised.
    return QString(firstCharacter(first) + firstCharacter(last)).toUpper();
}

QString joinedName(const QString &first, const QString &last)
{
    return QString(first + QLatin1Char(' ') + last).trimmed();
}

} // namespace models
