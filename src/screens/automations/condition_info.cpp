/*
 * Reads a condition by matching patterns against its text and gathers what they find into an
 * AutConditionInfo. Two forms of the text are used: a lower-case copy for keywords, tables and
 * dates, and the original where a field name or value must keep its spelling. Checks are appended
 * in a fixed order, whatever their order in the SQL, and what no pattern knows is simply not
 * mentioned. An empty text still gets an audience, the general one.
 */
#include "screens/automations/condition_info.h"

#include "i18n/i18n.h"
#include "utils/json_index.h"

#include <QRegularExpression>
#include <optional>

namespace {

const QRegularExpression::PatternOption kAnyCase = QRegularExpression::CaseInsensitiveOption;

// Compiles anew on each call; the callers that keep the result in a static pay for that once.
QRegularExpression pattern(const char *text, QRegularExpression::PatternOptions options = {})
{
    return QRegularExpression(QString::fromLatin1(text), options);
}

// The leftmost match, or none.
std::optional<QRegularExpressionMatch> firstMatch(const QString &text, const QRegularExpression &re)
{
    QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m;
}

// Drops leading zeros but leaves the last digit: "007" becomes "7" and "000" becomes "0". Working
// on text means a very long number cannot overflow, and "01" still compares equal to "1" for the
// tomorrow wording.
QString dayCount(const QString &digits)
{
    // The integer's decimal text without reading it into a fixed width.
    QString trimmed = digits;
    while (trimmed.size() > 1 && trimmed.front() == u'0')
        trimmed.remove(0, 1);
    return trimmed;
}

QString sentence(const char *key, const i18n::TrArgs &values) { return i18n::trv(QString::fromLatin1(key), values); }

QString operatorSymbol(const QString &op)
{
    if (op == u">=")
        return QStringLiteral("≥");
    if (op == u"<=")
        return QStringLiteral("≤");
    return op;
}

struct SourceTable {
    const char *table;
    const char *key;
};
// The order here is the order in which the sources are listed. The keys are translated when used,
// so the table itself holds no text in a language.
const SourceTable kSources[] = {
    {"customers_interactions_transactions", "a2.src.transactions"},
    {"customers_interactions_orders", "a2.src.orders"},
    {"customers_interactions_communications", "a2.src.comms"},
    {"customers_interactions_requests", "a2.src.requests"},
    {"products", "a2.src.products"},
    {"company_users", "a2.src.users"},
};

QString audienceOf(const QString &low)
{
    const bool active = pattern(R"(\bis_active\s*=\s*1\b)").match(low).hasMatch();
    QString word = i18n::tr("a2.aud.contacts");
    if (pattern(R"(contact_type\s*=\s*'customer')").match(low).hasMatch())
        word = i18n::tr("a2.aud.customers");
    else if (pattern(R"(contact_type\s*=\s*'lead')").match(low).hasMatch())
        word = i18n::tr("a2.aud.leads");
    return active ? i18n::tr("a2.aud.active") + u' ' + word : word;
}

QStringList customFieldKeys(const QString &sql)
{
    static const QRegularExpression re = pattern(
        R"((?:json_extract\s*\(\s*[\w.]*custom_fields\s*,\s*'\$\.([a-z0-9_]+)'|custom_fields\s*->>?\s*'\$\.([a-z0-9_]+)'))",
        kAnyCase);
    utils::UniqueTexts keys;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only one of the two groups takes part in a match. The first belongs to the json_extract
        // form, the second to the arrow form, and a group that took no part starts at -1.
        keys.add(m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2));
    }
    return keys.list();
}

// Each pattern adds at most one check, from its leftmost match. "date_add(now(), interval 1 day)"
// reads as tomorrow, while "interval 03 day" gives a count of 3.
void addDateChecks(const QString &low, QStringList &checks)
{
    static const QRegularExpression ahead = pattern(R"(date_add\s*\(\s*now\(\)\s*,\s*interval\s+(\d+)\s+day)");
    static const QRegularExpression back = pattern(R"(date_sub\s*\(\s*now\(\)\s*,\s*interval\s+(\d+)\s+day)");
    static const QRegularExpression minutes = pattern(R"(date_sub\s*\(\s*now\(\)\s*,\s*interval\s+(\d+)\s+minute)");
    if (const auto m = firstMatch(low, ahead)) {
        const QString days = dayCount(m->captured(1));
        checks.append(days == u"1" ? i18n::tr("a2.chk.tomorrow") : sentence("a2.chk.inDays", {{QStringLiteral("n"), days}}));
    }
    if (const auto m = firstMatch(low, back)) {
        // The column may stand anywhere in the condition; its presence turns "within n days" into
        // "no contact for n days".
        const char *key = low.contains(u"last_contacted_at") ? "a2.chk.noContact" : "a2.chk.withinDays";
        checks.append(sentence(key, {{QStringLiteral("n"), m->captured(1)}}));
    }
    // A test on converted_at has its own sentence and suppresses the one about minutes, so the two
    // never appear together.
    if (pattern(R"(converted_at\s*>=)").match(low).hasMatch())
        checks.append(i18n::tr("a2.chk.converted"));
    else if (const auto m = firstMatch(low, minutes))
        checks.append(sentence("a2.chk.recentMin", {{QStringLiteral("n"), m->captured(1)}}));
}

// Runs on the original text so that names and values are shown as written.
// "cast(c.custom_fields->>'$.visits' as decimal) >= 5" gives the field visits, the sign ≥ and the
// value 5. Numeric comparisons come first, then equalities, with all matches of each.
void addFieldChecks(const QString &sql, QStringList &checks)
{
    static const QRegularExpression compare = pattern(
        R"(cast\s*\(\s*[\w.]*custom_fields\s*->>?\s*'\$\.([a-z0-9_]+)'\s*as\s+decimal\s*\)\s*([<>]=?|=)\s*([\d.]+))", kAnyCase);
    static const QRegularExpression equal = pattern(
        R"(json_extract\s*\(\s*[\w.]*custom_fields\s*,\s*'\$\.([a-z0-9_]+)'\s*\)\s*=\s*'([^']+)')", kAnyCase);
    for (auto it = compare.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        checks.append(sentence("a2.chk.fieldCmp", {{QStringLiteral("f"), m.captured(1)},
                                                   {QStringLiteral("op"), operatorSymbol(m.captured(2))},
                                                   {QStringLiteral("v"), m.captured(3)}}));
    }
    for (auto it = equal.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The appointment date is left to the appointment note and the check for today, so it is
        // not repeated as a plain equality.
        if (m.captured(1) != u"appointment_date")
            checks.append(sentence("a2.chk.fieldEq", {{QStringLiteral("f"), m.captured(1)}, {QStringLiteral("v"), m.captured(2)}}));
    }
}

} // namespace

namespace automation_screens {

AutConditionInfo describeAutCondition(const QString &sql)
{
    const QString low = sql.toLower();
    AutConditionInfo info;
    info.audience = audienceOf(low);
    info.customFields = customFieldKeys(sql);
    // Needs customFields filled first. Either the appointment_date field or a scheduled action
    // together with the communications table is enough.
    info.hasAppointment = info.customFields.contains(QStringLiteral("appointment_date"))
                          || (low.contains(u"scheduled_action") && low.contains(u"customers_interactions_communications"));
    addDateChecks(low, info.checks);
    // An interval anywhere shifts the date away from today, so this check is added only without
    // one.
    if (info.hasAppointment && !low.contains(u"interval") && pattern(R"((date\(now\(\)\)|curdate\(\)))").match(low).hasMatch())
        info.checks.append(i18n::tr("a2.chk.today"));
    static const QRegularExpression sum = pattern(R"(having\s+sum\s*\([^)]*\)\s*([<>]=?)\s*([\d.]+))");
    if (const auto m = firstMatch(low, sum)) {
        // Strict and inclusive comparisons share a sentence: "having sum(t.amount) >= 500" and the
        // same with ">" both use the first key with the value 500.
        const char *key = m->captured(1).startsWith(u'>') ? "a2.chk.sumGt" : "a2.chk.sumLt";
        info.checks.append(sentence(key, {{QStringLiteral("v"), m->captured(2)}}));
    }
    addFieldChecks(sql, info.checks);
    static const QRegularExpression orderStatus = pattern(R"(\bo\.status\s*=\s*'(\w+)')");
    if (const auto m = firstMatch(low, orderStatus))
        info.checks.append(sentence("a2.chk.orderStatus", {{QStringLiteral("v"), m->captured(1)}}));
    for (const SourceTable &source : kSources) {
        // A plain substring test, so a table name that appears inside a longer word counts as
        // well.
        if (low.contains(QString::fromLatin1(source.table)))
            info.sources.append(i18n::tr(source.key));
    }
    return info;
}

} // namespace automation_screens
