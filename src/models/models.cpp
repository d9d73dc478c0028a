/*
 * Turns loosely typed JSON into plain value structs and answers display and status questions about
 * them. Data moves in layers: a lookup finds a member or yields a shared null, a lenient reader
 * converts it to a typed value or a default, and a fromJson fills a struct from the results. Text
 * is the common ground of the readers, so string values go through textForm before the integer,
 * double and date parsers see them. Structure is checked apart from values: a wrong shape raises
 * FormatError, while a wrong value falls back. Lookups return references into the given JSON or to
 * function-local statics, so that JSON must outlive them; the finished structs hold their own
 * copies.
 */
#include "models/models.h"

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
    // NaN, the infinities and zero leave early because the digit layout below needs a finite,
    // non-zero number.
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // Negative zero compares equal to zero, so only signbit can tell the two apart and keep the
    // sign.
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buf[64];
    // Without a precision argument to_chars writes the fewest digits that read back exactly. The
    // scientific form puts one digit before the point, so digits and exponent can be split apart:
    // 1234.5 gives "1.2345e+03". The sign is left out here and put back at the end.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::abs(d), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    // Without the point the digits are one run, and exp alone says where the point belongs.
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exp = std::stoi(sci.substr(ePos + 1));

    std::string out;
    // With exp 21 and the single digit 1 this gives "1e+21"; the point is written only when more
    // digits follow.
    if (exp >= 21 || exp < -6) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'e';
        out += exp < 0 ? '-' : '+';
        out += std::to_string(std::abs(exp));
    } else if (exp < 0) {
        // For 0.00015 the digits are "15" and exp is -4, so three zeros follow the point.
        out = "0." + std::string(size_t(-exp - 1), '0') + digits;
    } else if (size_t(exp) + 1 >= digits.size()) {
        // Whole values: 1500 has digits "15" and exp 3, so two zeros fill up the four integer
        // places and ".0" marks the text as a double.
        out = digits + std::string(size_t(exp) + 1 - digits.size(), '0') + ".0";
    } else {
        // The point falls inside the digits: "12345" with exp 3 is cut after four digits into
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
    // Signed and unsigned integers are separate kinds in the JSON library, and reading each in its
    // own type keeps values above the signed range intact.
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
    // Null lands here, and so does any other kind without a case above, such as binary.
    default:
        return QStringLiteral("null");
    }
}

// Lists and objects written with a stack of open containers instead of
// recursion, so a value nested without bound cannot exhaust the call stack.
QString containerText(const Json &value)
{
    // One container still being written: where to go on, where it stops, and whether a separator
    // is due before its next element.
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
        // This reference is valid only until the next push_back or pop_back, which may move or
        // remove the entry. Neither branch touches it after that point.
        Open &top = open.back();
        if (top.next == top.end) {
            out += top.isObject ? u'}' : u']';
            open.pop_back();
            continue;
        }
        // The position advances before a child is pushed, so the parent resumes at the following
        // element once the child has been closed.
        const auto element = top.next++;
        if (!std::exchange(top.first, false))
            out += QStringLiteral(", ");
        // Only object iterators have a key; asking an array iterator for one throws.
        if (top.isObject)
            out += QString::fromStdString(element.key()) + QStringLiteral(": ");
        const Json &child = *element;
        // A nested container is only opened here. The next rounds of the loop write its contents
        // and closing bracket, and then the parent continues.
        if (child.is_structured()) {
            out += opening(child);
            open.push_back({child.cbegin(), child.cend(), child.is_object()});
        } else {
            out += scalarText(child);
        }
    }
    return out;
}

// Reads a date with optional time, fraction and zone, with or without separators, and gives
// nothing when the text does not match as a whole. Blanks around the text are not trimmed, so they
// make it unreadable. In compact text the year gives back digits until month and day fit:
// "20240105" is 2024, 01, 05.
std::optional<QDateTime> parseIsoDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                                 // date
        "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?)?"        // time
        "(?: ?(z|Z|([+-])(\\d\\d)(?::?(\\d\\d))?))?$"));                        // zone
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Groups that took no part in the match are empty and count as 0, so a bare date gets
    // midnight.
    const auto num = [&](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };
    // The fraction is cut or padded to six digits before it becomes a number: "5" turns into
    // 500000 microseconds, which is 500 ms. Digits past the millisecond are dropped below.
    QString fraction = m.captured(7).left(6);
    const int micros = fraction.isEmpty() ? 0 : QString(fraction + QString(6 - fraction.size(), u'0')).toInt();

    // Out-of-range parts carry into the next larger unit. QDate has no year 0:
    // ISO year 0 is 1 BC.
    const qint64 seconds = (qint64(num(4)) * 60 + num(5)) * 60 + num(6);
    const int year = num(1) <= 0 ? num(1) - 1 : num(1);
    // Counting from 1 January keeps addMonths from clipping the day, since day 1 exists in every
    // month. 2024-02-30 becomes 1 February plus 29 days, which is 1 March, and hour 24 adds one
    // day.
    const QDate date = QDate(year, 1, 1).addMonths(num(2) - 1).addDays(num(3) - 1 + seconds / 86400);
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400)).addMSecs(micros / 1000);
    // Text without a zone is taken as local time, so the moment it names depends on the time zone
    // of the machine.
    if (m.captured(8).isEmpty()) {
        const QDateTime local(date, time, Qt::LocalTime);
        // A time inside a daylight-saving gap is read with the offset from before the gap.
        return local.isValid() ? local : date.startOfDay().addMSecs(time.msecsSinceStartOfDay());
    }
    // "Z" leaves the sign group empty, and the offset stays 0.
    int offset = 0;
    if (!m.captured(9).isEmpty())
        offset = (num(10) * 60 + num(11)) * 60 * (m.captured(9) == u"-" ? -1 : 1);
    // The written time is ahead of UTC by the offset, so the offset is subtracted: 12:00+02:30 is
    // 9000 seconds ahead and becomes 09:30 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

} // namespace

namespace models {

// Missing keys and non-objects both yield one shared null, which lets lookups be chained without
// checks. The result is a reference, so do not keep it longer than the object it came from.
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

// Only null takes the fallback; an empty text is a value and stays empty.
QString asString(const Json &value, const QString &fallback)
{
    return value.is_null() ? fallback : textForm(value);
}

// Here an empty text counts as absent too, so a result that is present is never empty.
// Contact::fullName relies on this when it picks the first contact detail that is set.
std::optional<QString> asStringOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    QString text = textForm(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Accepts decimal or 0x digits with an optional sign and blanks around them. A leading zero does
// not mean octal: "012" is 12. Anything else, including "2.5" and values outside the signed 64-bit
// range, gives nothing.
std::optional<qint64> parseIntLiteral(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^([+-]?)(?:0[xX]([0-9a-fA-F]+)|([0-9]+))$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const bool negative = m.captured(1) == u"-";
    const bool hex = !m.captured(2).isEmpty();
    // The magnitude is read unsigned and the sign applied afterwards, because the lowest signed
    // value has a magnitude one above the highest. Digits too large even for 64 unsigned bits
    // clear ok.
    const quint64 magnitude = (hex ? m.captured(2) : m.captured(3)).toULongLong(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    if (negative) {
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        // Negating in unsigned arithmetic avoids signed overflow: for "-9223372036854775808" the
        // magnitude is 2^63, and the conversion gives exactly the lowest qint64.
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

// Numbers are cut toward zero (2.9 gives 2, -2.9 gives -2), and texts must be integer literals, so
// the text "2.9" gives the fallback. Null, booleans and containers give it as well.
qint64 asInt(const Json &value, qint64 fallback)
{
    // Beyond the 64-bit range there is no integer to give: the fallback.
    constexpr double limit = 9223372036854775808.0; // 2^63
    // This test must come before is_number_integer, which is also true for unsigned values; a
    // large one would then wrap to a negative number.
    if (value.is_number_unsigned()) {
        const quint64 n = value.get<quint64>();
        return n > quint64(std::numeric_limits<qint64>::max()) ? fallback : qint64(n);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // The upper bound is exclusive and the lower inclusive, because 2^63 does not fit a qint64
        // while -2^63 does. Converting a double outside the range would be undefined behaviour.
        if (!std::isfinite(d) || d >= limit || d < -limit)
            return fallback;
        return qint64(d);
    }
    if (value.is_string())
        return parseIntLiteral(textForm(value)).value_or(fallback);
    return fallback;
}

// asInt reports an unreadable value only by returning its fallback, so a marker value is passed in
// and turned into "none". A real -2147483648 therefore reads as none too.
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

// Any non-zero number is true. Of the texts only "1" and "true" in any letter case are, without
// trimming; null and containers are false.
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

// Numbers are read through their text form as well, so the integer 20240105 is 5 January 2024.
std::optional<QDateTime> asDate(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return parseIsoDate(textForm(value));
}

} // namespace models

// ---- Structure checks ---------------------------------------------------------

namespace models {

// Only null or a missing key moves on to the second key; an empty text, 0, false or an empty list
// under the first key is kept.
const Json &memberElse(const Json &object, const char *key, const char *otherKey)
{
    const Json &first = member(object, key);
    return first.is_null() ? member(object, otherKey) : first;
}

// Missing, null and wrong kind all fail alike, since member gives null for the first two.
const Json &requiredObject(const Json &object, const char *key)
{
    const Json &value = member(object, key);
    if (!value.is_object())
        throw FormatError(std::string("\"") + key + "\" is missing or not an object");
    return value;
}

// The empty object is static so that a reference to it can be returned; callers can look up
// members in it as in a real one.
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
    // A null QString equals an empty one, so this drops both and no stray blank appears when one
    // name is missing. Parts made only of blanks are kept.
    parts.removeAll(QString());
    return parts.join(u' ');
}

QString personName(const Json &object, const char *firstKey, const char *lastKey)
{
    return personName(asString(member(object, firstKey)), asString(member(object, lastKey)));
}

// Only null or a missing key defaults to true; a value that is present but unreadable is false, as
// asBool has it.
bool asBoolOrTrue(const Json &value)
{
    return value.is_null() || asBool(value);
}

// Elements are never skipped, so the result is as long as the list; a null element becomes the
// text "null".
QStringList textForms(const Json &list)
{
    QStringList result;
    for (const Json &element : list)
        result.append(textForm(element));
    return result;
}

} // namespace models

// ---- Models -------------------------------------------------------------------

using namespace models;

namespace {

// The first user-perceived character, so an emoji or a combined letter stays whole.
QString firstCharacter(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // At the end of the text the finder returns -1, which is also what an empty text gives; the
    // whole text is then taken.
    const qsizetype end = finder.toNextBoundary();
    return text.left(end < 0 ? text.size() : end);
}

// Initials of two names, or `none` when both are empty.
QString initialsOf(const QString &first, const QString &last, const QString &none)
{
    if (first.isEmpty() && last.isEmpty())
        return none;
    return QString(firstCharacter(first) + firstCharacter(last)).toUpper();
}

// Trimming removes the blank left over when one name is empty, and leaves nothing when both are,
// which callers use as the sign to fall back.
QString joinedName(const QString &first, const QString &last)
{
    return QString(first + QLatin1Char(' ') + last).trimmed();
}

} // namespace

User User::fromJson(const Json &o)
{
    return User{
        .id = asInt(member(o, "id")),
        .email = asString(member(o, "email")),
        .firstName = asString(member(o, "first_name")),
        .lastName = asString(member(o, "last_name")),
        .role = asStringOrNull(member(o, "role")),
        .companyRoleName = asStringOrNull(member(o, "company_role_name")),
        .companyRoleKey = asStringOrNull(member(o, "company_role_key")),
    };
}

QString User::fullName() const
{
    const QString name = joinedName(firstName, lastName);
    return name.isEmpty() ? email : name;
}

QString User::initials() const
{
    return initialsOf(firstName, lastName, QStringLiteral("?"));
}

// An "author" value in either field wins over the company's own role name, which in turn wins over
// the plain role. Without any of them the text is empty.
QString User::displayRole() const
{
    if (companyRoleKey == u"author" || role == u"author")
        return QStringLiteral("Author");
    if (companyRoleName && !companyRoleName->isEmpty())
        return *companyRoleName;
    return role.value_or(QString());
}

Company Company::fromJson(const Json &o)
{
    return Company{
        .companyName = asString(member(o, "company_name")),
        .companySlug = asString(member(o, "company_slug")),
        .logoUrl = asStringOrNull(member(o, "logo_url")),
    };
}

ContactStatus ContactStatus::fromJson(const Json &o)
{
    return ContactStatus{
        .id = asInt(member(o, "id")),
        .statusName = asString(member(o, "status_name")),
        .statusType = asString(member(o, "status_type"), QStringLiteral("both")),
    };
}

LeadSource LeadSource::fromJson(const Json &o)
{
    return LeadSource{
        .id = asInt(member(o, "id")),
        .sourceName = asString(member(o, "source_name")),
    };
}

// A missing user or company, or a list entry that is not an object, throws FormatError, so no
// half-filled result gets out. Single fields inside those objects still fall back to defaults.
Bootstrap Bootstrap::fromJson(const Json &o)
{
    Bootstrap b;
    b.user = User::fromJson(requiredObject(o, "user"));
    b.company = Company::fromJson(requiredObject(o, "company"));
    for (const QString &permission : textForms(optionalList(o, "permissions"))) {
        // Keeps the first occurrence of each permission and with it the order received.
        if (!b.permissions.contains(permission))
            b.permissions.append(permission);
    }
    b.contactStatuses = parseObjects(optionalList(o, "contact_statuses"), &ContactStatus::fromJson,
                                     NonObjects::Fail);
    b.users = parseObjects(optionalList(o, "users"), &User::fromJson, NonObjects::Fail);
    b.counters = optionalObject(o, "counters");
    return b;
}

// The author role passes every check, whatever the permission list holds. Only the user's role is
// looked at for this, not companyRoleKey.
bool Bootstrap::can(const QString &permission) const
{
    return user.role == u"author" || permissions.contains(permission);
}

// The defaults given here apply to null or missing members only. The whole source object is also
// copied into raw, so members without a field of their own stay reachable.
Contact Contact::fromJson(const Json &o)
{
    return Contact{
        .id = asInt(member(o, "id")),
        .contactType = asString(member(o, "contact_type"), QStringLiteral("lead")),
        .firstName = asString(member(o, "first_name")),
        .lastName = asString(member(o, "last_name")),
        .email = asStringOrNull(member(o, "email")),
        .phone = asStringOrNull(member(o, "phone")),
        .mobile = asStringOrNull(member(o, "mobile")),
        .contactCompanyName = asStringOrNull(member(o, "contact_company_name")),
        .jobTitle = asStringOrNull(member(o, "job_title")),
        .city = asStringOrNull(member(o, "city")),
        .country = asStringOrNull(member(o, "country")),
        .notes = asStringOrNull(member(o, "notes")),
        .statusId = asIntOrNull(member(o, "status_id")),
        .statusName = asStringOrNull(member(o, "status_name")),
        .statusColor = asStringOrNull(member(o, "status_color")),
        .leadSourceId = asIntOrNull(member(o, "lead_source_id")),
        .sourceName = asStringOrNull(member(o, "source_name")),
        .assignedName = personName(o, "assigned_first_name", "assigned_last_name"),
        .assigneeIds = parseAssigneeIds(o),
        .assigneeNames = asString(member(o, "assignee_names")),
        .leadScore = asIntOrNull(member(o, "lead_score")),
        .createdAt = asDate(member(o, "created_at")),
        .raw = o,
    };
}

// Tries three sources in order: a list, a comma-separated text, then the single assigned_to. A
// list ends the search even when empty, and so does a text that is not blank, so assigned_to
// counts only when neither is there.
QList<qint64> Contact::parseAssigneeIds(const Json &o)
{
    QList<qint64> ids;
    // Entries that cannot be read, zeros and negatives are dropped rather than kept as
    // placeholders: "3, x,0,7" gives 3 and 7.
    const auto keepPositive = [&ids](const std::optional<qint64> &id) {
        if (id.value_or(0) > 0)
            ids.append(*id);
    };
    const Json &source = memberElse(o, "assigned_to_ids", "assignee_ids");
    if (source.is_array()) {
        for (const Json &element : source) {
            // Integers are taken directly and other elements through their text, so "12" counts,
            // while 3.0 becomes the text "3.0" and is dropped.
            keepPositive(element.is_number_integer() ? std::optional(asInt(element))
                                                     : parseIntLiteral(textForm(element)));
        }
        return ids;
    }
    const QString text = source.is_string() ? textForm(source) : QString();
    if (!text.trimmed().isEmpty()) {
        for (const QString &part : text.split(u','))
            keepPositive(parseIntLiteral(part));
        return ids;
    }
    if (const auto single = asIntOrNull(member(o, "assigned_to")))
        ids.append(*single);
    return ids;
}

QString Contact::fullName() const
{
    const QString name = joinedName(firstName, lastName);
    if (!name.isEmpty())
        return name;
    // The order sets the preference: email, then mobile, then phone. Pointers to the members avoid
    // copying the optionals.
    for (const auto *reach : {&email, &mobile, &phone}) {
        if (*reach)
            return **reach;
    }
    return QStringLiteral("Contact #") + QString::number(id);
}

QString Contact::initials() const
{
    return initialsOf(firstName, lastName, QStringLiteral("#"));
}

bool Contact::isLead() const
{
    return contactType == u"lead";
}

// The ready-made text of all assignees comes first; the single assignee's name stands in when that
// is empty.
QString Contact::displayAssignees() const
{
    return assigneeNames.isEmpty() ? assignedName : assigneeNames;
}

Interaction Interaction::fromJson(const Json &o)
{
    return Interaction{
        .typeName = asStringOrNull(member(o, "type_name")),
        .channel = asStringOrNull(member(o, "channel")),
        .direction = asString(member(o, "direction"), QStringLiteral("outbound")),
        .subject = asStringOrNull(member(o, "subject")),
        .content = asStringOrNull(member(o, "content")),
        .summary = asStringOrNull(member(o, "summary")),
        .createdAt = asDate(member(o, "created_at")),
    };
}

TaskItem TaskItem::fromJson(const Json &o)
{
    return TaskItem{
        .id = asInt(member(o, "id")),
        .title = asString(member(o, "title")),
        .description = asStringOrNull(member(o, "description")),
        .priority = asString(member(o, "priority"), QStringLiteral("medium")),
        .status = asString(member(o, "status"), QStringLiteral("pending")),
        .dueDate = asDate(member(o, "due_date")),
        .assignedTo = asIntOrNull(member(o, "assigned_to")),
        .assignedName = personName(o, "assigned_first_name", "assigned_last_name"),
        .creatorName = personName(o, "created_first_name", "created_last_name"),
        .relatedEntityType = asStringOrNull(member(o, "related_entity_type")),
        .reminderAt = asDate(member(o, "reminder_at")),
        .notifyBell = asIntOrNull(member(o, "notify_bell")),
        .notifySms = asIntOrNull(member(o, "notify_sms")),
        .notifyEmail = asIntOrNull(member(o, "notify_email")),
        .createdAt = asDate(member(o, "created_at")),
    };
}

// Only these two statuses are open, so an unknown status counts as closed. ScheduledAction::isDone
// leans the other way and treats an unknown one as not done.
bool TaskItem::isOpen() const
{
    return status == u"pending" || status == u"in_progress";
}

bool TaskItem::isOverdue(const QDateTime &now) const
{
    // A bare due date reads as local midnight, so the whole due day counts.
    return isOpen() && dueDate && *dueDate < now;
}

ScheduledAction ScheduledAction::fromJson(const Json &o)
{
    return ScheduledAction{
        .id = asInt(member(o, "id")),
        .channel = asString(member(o, "channel"), QStringLiteral("other")),
        .messageTitle = asString(member(o, "message_title")),
        .body = asString(memberElse(o, "message_body", "message_content")),
        .status = asString(member(o, "status"), QStringLiteral("pending")),
        .scheduledAt = asDate(member(o, "scheduled_at")),
        .isRead = asBool(member(o, "is_read")),
        .notifyAllWorkers = asBool(member(o, "notify_all_workers")),
        .notifyWorkerIds = parseIds(member(o, "notify_worker_ids")),
        .contactName = personName(o, "contact_first_name", "contact_last_name"),
        .userName = personName(o, "user_first_name", "user_last_name"),
        .createdAt = asDate(member(o, "created_at")),
    };
}

// Takes a list or a text holding JSON, such as "[3,7]"; a blank text is answered before decoding.
// Unlike Contact::parseAssigneeIds, every element keeps its place, and one that is not readable
// becomes 0.
QList<qint64> ScheduledAction::parseIds(const Json &value)
{
    Json decoded = value;
    if (value.is_string()) {
        const QString text = textForm(value);
        if (text.trimmed().isEmpty())
            return {};
        decoded = json::parse(text.toUtf8());
    }
    QList<qint64> ids;
    if (decoded.is_array()) {
        for (const Json &element : decoded)
            ids.append(asInt(element, 0));
    }
    return ids;
}

bool ScheduledAction::isDone() const
{
    return status == u"completed" || status == u"cancelled" || status == u"rejected";
}

bool ScheduledAction::isOverdue(const QDateTime &now) const
{
    // The limit is the start of the current local day, so now is converted before its date is
    // taken. An action set for 09:00 is not overdue at 18:00 that day, but is from the next
    // midnight on.
    return scheduledAt && !isDone() && *scheduledAt < now.toLocalTime().date().startOfDay();
}

Product Product::fromJson(const Json &o)
{
    // Null is tested before conversion because asDouble would turn it into 0.0; this way no sale
    // price and a sale price of 0 stay distinct.
    const Json &salePrice = member(o, "sale_price");
    return Product{
        .id = asInt(member(o, "id")),
        .productName = asString(member(o, "product_name")),
        .sku = asStringOrNull(member(o, "sku")),
        .categoryName = asStringOrNull(member(o, "category_name")),
        .shortDescription = asStringOrNull(member(o, "short_description")),
        .fullDescription = asStringOrNull(member(o, "full_description")),
        .price = asDouble(member(o, "price")),
        .salePrice = salePrice.is_null() ? std::nullopt : std::optional(asDouble(salePrice)),
        .currency = asString(member(o, "currency"), QStringLiteral("USD")),
        .stockQuantity = asInt(member(o, "stock_quantity")),
        .stockStatus = asString(member(o, "stock_status"), QStringLiteral("in_stock")),
        .isFeatured = asBool(member(o, "is_featured")),
        .isActive = asBool(member(o, "is_active")),
        .primaryImage = asStringOrNull(member(o, "primary_image")),
        .createdByName = asStringOrNull(member(o, "created_by_name")),
        .assignedTo = asIntOrNull(member(o, "assigned_to")),
        .assignedToName = asStringOrNull(member(o, "assigned_to_name")),
        .raw = o,
    };
}

ProductCategory ProductCategory::fromJson(const Json &o)
{
    return ProductCategory{
        .id = asInt(member(o, "id")),
        .categoryName = asString(member(o, "category_name")),
        .productsCount = asInt(member(o, "products_count")),
    };
}

CallItem CallItem::fromJson(const Json &o)
{
    return CallItem{
        .id = asInt(member(o, "id")),
        .direction = asString(member(o, "direction"), QStringLiteral("inbound")),
        .phoneFrom = asStringOrNull(member(o, "phone_from")),
        .phoneTo = asStringOrNull(member(o, "phone_to")),
        .callDurationSeconds = asInt(member(o, "call_duration_seconds")),
        .waitSeconds = asInt(member(o, "wait_seconds")),
        .callStatus = asString(member(o, "call_status")),
        .summary = asStringOrNull(member(o, "summary")),
        .aiAnalysisStatus = asStringOrNull(member(o, "ai_analysis_status")),
        .transcriptStatus = asStringOrNull(member(o, "transcript_status")),
        .pbxLabel = asStringOrNull(member(o, "pbx_label")),
        .hasRecording = !asString(member(o, "recording_local_path")).isEmpty()
                        || !asString(member(o, "call_recording_url")).isEmpty(),
        .contactName = personName(o, "first_name", "last_name"),
        .userName = personName(o, "user_first_name", "user_last_name"),
        .createdAt = asDate(member(o, "created_at")),
    };
}

// Minutes are not folded into hours, and seconds are padded to two digits: 125 gives "2:05" and
// 3725 gives "62:05".
QString CallItem::durationLabel() const
{
    // A negative duration is bad data; it shows as no time rather than "0:-5".
    const qint64 seconds = std::max<qint64>(callDurationSeconds, 0);
    return QString::number(seconds / 60) + QLatin1Char(':')
           + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The far end is the caller for an inbound call and the called number for any other direction,
// with "?" when that number is absent.
QString CallItem::otherParty() const
{
    return (direction == u"inbound" ? phoneFrom : phoneTo).value_or(QStringLiteral("?"));
}

bool CallItem::isMissed() const
{
    return callStatus == u"missed" || callStatus == u"no_answer";
}

// Counts that are missing or unreadable become 0, so an empty object gives all zeros.
CallStats CallStats::fromJson(const Json &o)
{
    return CallStats{
        .total = asInt(member(o, "total")),
        .missed = asInt(member(o, "missed")),
        .completed = asInt(member(o, "completed")),
        .avgSeconds = asInt(member(o, "avg_seconds")),
    };
}

AppNotification AppNotification::fromJson(const Json &o)
{
    return AppNotification{
        .id = asInt(member(o, "id")),
        .title = asString(member(o, "title")),
        .message = asStringOrNull(member(o, "message")),
        .isRead = asBool(member(o, "is_read")),
    };
}
