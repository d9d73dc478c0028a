/*
 * Checks how JSON replies become typed values: first the lenient readers that turn one JSON value
 * into a text, number, boolean or date, then the models built on them and the values those models
 * derive. Tables keep their JSON as raw bytes, and j parses it inside the test slot that runs once
 * per row. A single unreadable value mostly ends as a fallback or null, while a container of the
 * wrong shape raises FormatError. Overdue checks get a fixed local time instead of the clock, so
 * their results do not depend on the day of the run. One test changes the time zone of the whole
 * process and has to restore it before the next slot runs.
 */
#include "json_fixtures.h"
#include "test_main.h"

#include "models/bootstrap.h"
#include "models/call.h"
#include "models/contact.h"
#include "models/paged.h"
#include "models/product.h"
#include "models/readers.h"
#include "models/task.h"

#include <cmath>
#include <limits>

using namespace models;
using namespace Qt::StringLiterals;

namespace {

using test::j;

// Expected value in the zone of the machine, for inputs that name no offset. It is not
// interchangeable with utc, because asDate also compares the time spec.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Expected value for inputs with Z or an offset, which have to come back as UTC with the offset
// already applied.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

} // namespace

// Qt Test finds the tests through the slots declared here, so a new test must be listed in this
// section to run. Slots ending in _data are not tests of their own; they only fill the table for
// the slot they are named after.
class TestModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textForm_data();
    void textForm();
    void asString_data();
    void asString();
    void asStringOrNull_data();
    void asStringOrNull();
    void asInt_data();
    void asInt();
    void asIntOrNull_data();
    void asIntOrNull();
    void asDouble_data();
    void asDouble();
    void asBool_data();
    void asBool();
    void asDate_data();
    void asDate();
    void asDateInDaylightSavingGap();

    void paged();
    void pagedFormatErrors_data();
    void pagedFormatErrors();

    void bootstrap();
    void bootstrapFormatErrors_data();
    void bootstrapFormatErrors();
    void bootstrapCan_data();
    void bootstrapCan();

    void userDerived_data();
    void userDerived();
    void contactReadsItsKeys();
    void contactDerived_data();
    void contactDerived();
    void contactAssigneeIds_data();
    void contactAssigneeIds();

    void scheduledActionIds_data();
    void scheduledActionIds();
    void scheduledActionOverdue_data();
    void scheduledActionOverdue();
    void taskItemOverdue_data();
    void taskItemOverdue();

    void callItemDerived_data();
    void callItemDerived();
    void product_data();
    void product();
    void fallbacks();
};

// ---- Readers ------------------------------------------------------------------

void TestModels::textForm_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text unchanged") << QByteArray(R"("  a b ")") << u"  a b "_s;
    QTest::newRow("negative integer") << QByteArray("-42") << u"-42"_s;
    // The lowest int64 has no positive counterpart, so a conversion that negates first and then
    // adds a minus sign would overflow here.
    QTest::newRow("int64 minimum") << QByteArray("-9223372036854775808") << u"-9223372036854775808"_s;
    // A double keeps its point even when whole, so 12 and 12.0 give different texts.
    QTest::newRow("whole double") << QByteArray("12.0") << u"12.0"_s;
    QTest::newRow("fraction") << QByteArray("0.1") << u"0.1"_s;
    // The text comes from the value and not from the digits in the reply: -2.50 loses its last
    // zero.
    QTest::newRow("negative fraction") << QByteArray("-2.50") << u"-2.5"_s;
    QTest::newRow("exponent written, fixed shown") << QByteArray("1.5e3") << u"1500.0"_s;
    // Large numbers are written out in full up to here; the next row, 1e21, is the first power of
    // ten shown with an exponent. On the small side the switch lies between 1e-6 and 1e-7.
    QTest::newRow("1e20 fixed") << QByteArray("1e20") << u"100000000000000000000.0"_s;
    QTest::newRow("1e21 exponent") << QByteArray("1e21") << u"1e+21"_s;
    QTest::newRow("large with digits") << QByteArray("1.5e300") << u"1.5e+300"_s;
    QTest::newRow("1e-6 fixed") << QByteArray("0.000001") << u"0.000001"_s;
    QTest::newRow("1e-7 exponent") << QByteArray("1e-7") << u"1e-7"_s;
    QTest::newRow("small with digits") << QByteArray("1.25e-8") << u"1.25e-8"_s;
    // The text has as many digits as are needed to read back the same double. Shortening it to 0.3
    // would name a different value.
    QTest::newRow("shortest round trip") << QByteArray("0.30000000000000004") << u"0.30000000000000004"_s;
    QTest::newRow("negative zero") << QByteArray("-0.0") << u"-0.0"_s;
    QTest::newRow("false") << QByteArray("false") << u"false"_s;
    // Nested texts lose their quotes and null is spelled out, so the result is for display and
    // cannot be parsed back as JSON. The numbers inside follow the same rules as outside: 2.0
    // keeps its point.
    QTest::newRow("list") << QByteArray(R"([1, "a", null, 2.0])") << u"[1, a, null, 2.0]"_s;
    // Keys keep the order of the reply, b before a. A JSON type that sorts its keys would give {a:
    // x, b: [true]}.
    QTest::newRow("object") << QByteArray(R"({"b": [true], "a": "x"})") << u"{b: [true], a: x}"_s;
}

void TestModels::textForm()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QCOMPARE(models::textForm(j(value)), expected);
}

void TestModels::asString_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QByteArray("null") << QString() << QString();
    QTest::newRow("null takes fallback") << QByteArray("null") << u"x"_s << u"x"_s;
    // An empty text is a value, not a gap: the fallback x is used for null only.
    QTest::newRow("empty keeps empty") << QByteArray(R"("")") << u"x"_s << QString();
    QTest::newRow("integer") << QByteArray("12") << u"x"_s << u"12"_s;
    QTest::newRow("whole double") << QByteArray("12.0") << QString() << u"12.0"_s;
    QTest::newRow("false") << QByteArray("false") << QString() << u"false"_s;
    QTest::newRow("unicode") << QByteArray(R"("Երևան")") << QString() << u"Երևան"_s;
}

void TestModels::asString()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    QCOMPARE(models::asString(j(value), fallback), expected);
}

void TestModels::asStringOrNull_data()
{
    QTest::addColumn<QByteArray>("value");
    // An invalid QVariant stands for nullopt here. orNull brings the optional result into the same
    // form, so one column can hold both cases.
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null") << QByteArray("null") << QVariant();
    // This is where the reader differs from asString: an empty text becomes null. The check is for
    // length only, so the single blank in the next row survives.
    QTest::newRow("empty is null") << QByteArray(R"("")") << QVariant();
    QTest::newRow("blank kept") << QByteArray(R"(" ")") << QVariant(u" "_s);
    QTest::newRow("zero") << QByteArray("0") << QVariant(u"0"_s);
    // A list goes through its text form first, and "[]" is two characters long, so an empty list
    // does not count as empty.
    QTest::newRow("empty list is text") << QByteArray("[]") << QVariant(u"[]"_s);
}

void TestModels::asStringOrNull()
{
    QFETCH(QByteArray, value);
    QFETCH(QVariant, expected);
    QCOMPARE(test::orNull(models::asStringOrNull(j(value))), expected);
}

void TestModels::asInt_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("fallback");
    QTest::addColumn<qint64>("expected");
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("integer") << QByteArray("-5") << qint64(0) << qint64(-5);
    QTest::newRow("double truncates") << QByteArray("12.9") << qint64(0) << qint64(12);
    // Truncation goes toward zero: -12.9 gives -12, where rounding down would give -13.
    QTest::newRow("negative truncates to zero") << QByteArray("-12.9") << qint64(0) << qint64(-12);
    QTest::newRow("padded text") << QByteArray(R"(" 42 ")") << qint64(0) << qint64(42);
    QTest::newRow("plus sign") << QByteArray(R"("+7")") << qint64(0) << qint64(7);
    // Hex text is accepted with either case of x and digits: 0x1F is 1 * 16 + 15 = 31. A sign may
    // stand before the prefix.
    QTest::newRow("hex") << QByteArray(R"("0x1F")") << qint64(0) << qint64(31);
    QTest::newRow("negative hex") << QByteArray(R"("-0X1f")") << qint64(0) << qint64(-31);
    // A number with a fraction is truncated, but a text with one is refused: the result is the
    // fallback 0, not 12.
    QTest::newRow("text with fraction") << QByteArray(R"("12.5")") << qint64(0) << qint64(0);
    // Exponents are refused in text as well, although asDouble reads the same text as 1000.
    QTest::newRow("text with exponent") << QByteArray(R"("1e3")") << qint64(-1) << qint64(-1);
    QTest::newRow("empty text") << QByteArray(R"("")") << qint64(-1) << qint64(-1);
    // The whole text has to be a number; leading digits are not picked out of "12 kg".
    QTest::newRow("unit after digits") << QByteArray(R"("12 kg")") << qint64(-1) << qint64(-1);
    QTest::newRow("bare 0x") << QByteArray(R"("0x")") << qint64(-1) << qint64(-1);
    // Booleans are not numbers to this reader: true gives the fallback 3 and not 1.
    QTest::newRow("true") << QByteArray("true") << qint64(3) << qint64(3);
    QTest::newRow("null") << QByteArray("null") << qint64(7) << qint64(7);
    QTest::newRow("list") << QByteArray("[1]") << qint64(7) << qint64(7);
    QTest::newRow("object") << QByteArray(R"({"a": 1})") << qint64(7) << qint64(7);
    QTest::newRow("text int64 max") << QByteArray(R"("9223372036854775807")") << qint64(0) << max;
    QTest::newRow("text int64 min") << QByteArray(R"("-9223372036854775808")") << qint64(0) << min;
    // One above the int64 maximum. The result is the fallback, neither the nearest limit nor a
    // wrapped negative number.
    QTest::newRow("text beyond int64") << QByteArray(R"("9223372036854775808")") << qint64(7) << qint64(7);
    // This is 2^64 - 1, which fits only an unsigned 64-bit integer. A plain cast to qint64 would
    // turn it into -1, so the range has to be checked first.
    QTest::newRow("number beyond int64") << QByteArray("18446744073709551615") << qint64(7) << qint64(7);
    // 1e19 lies above the int64 maximum of about 9.22e18. Casting such a double to an integer is
    // undefined in C++, so the range check must come before the cast.
    QTest::newRow("double beyond int64") << QByteArray("1e19") << qint64(7) << qint64(7);
}

void TestModels::asInt()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, fallback);
    QFETCH(qint64, expected);
    QCOMPARE(models::asInt(j(value), fallback), expected);
}

void TestModels::asIntOrNull_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null") << QByteArray("null") << QVariant();
    QTest::newRow("not a number") << QByteArray(R"("abc")") << QVariant();
    QTest::newRow("zero text") << QByteArray(R"("0")") << QVariant(qint64(0));
    QTest::newRow("double") << QByteArray("5.5") << QVariant(qint64(5));
    // This one number serves as the internal mark for "no value", so a reply that really contains
    // it reads as null. Its neighbour in the next row is an ordinary number.
    QTest::newRow("sentinel itself") << QByteArray("-2147483648") << QVariant();
    QTest::newRow("one above sentinel") << QByteArray("-2147483647") << QVariant(qint64(-2147483647));
    // A boolean takes the same path as unreadable text and ends as null, not as 1 or 0.
    QTest::newRow("boolean") << QByteArray("true") << QVariant();
}

void TestModels::asIntOrNull()
{
    QFETCH(QByteArray, value);
    QFETCH(QVariant, expected);
    QCOMPARE(test::orNull(models::asIntOrNull(j(value))), expected);
}

void TestModels::asDouble_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("fallback");
    QTest::addColumn<double>("expected");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("double") << QByteArray("2.25") << 0.0 << 2.25;
    QTest::newRow("integer") << QByteArray("7") << 0.0 << 7.0;
    QTest::newRow("exponent text") << QByteArray(R"("1e3")") << 0.0 << 1000.0;
    QTest::newRow("padded text") << QByteArray(R"(" 2.5 ")") << 0.0 << 2.5;
    // Digits on one side of the point are enough, before it here and after it in the next row. A
    // point with no digits at all gives the fallback.
    QTest::newRow("trailing point") << QByteArray(R"("5.")") << 0.0 << 5.0;
    QTest::newRow("leading point") << QByteArray(R"("-.5")") << 0.0 << -0.5;
    QTest::newRow("signed exponent") << QByteArray(R"("+2.5E-1")") << 0.0 << 0.25;
    // Only a point separates decimals. "12,5" is refused as a whole and gives 9, not 12 or 12.5.
    QTest::newRow("comma") << QByteArray(R"("12,5")") << 9.0 << 9.0;
    QTest::newRow("point only") << QByteArray(R"(".")") << 9.0 << 9.0;
    QTest::newRow("empty") << QByteArray(R"("")") << 9.0 << 9.0;
    QTest::newRow("word") << QByteArray(R"("abc")") << 9.0 << 9.0;
    // Hex is for asInt only: the same kind of text that is a number there gives the fallback here.
    QTest::newRow("hex text") << QByteArray(R"("0x10")") << 9.0 << 9.0;
    // The word is accepted in this spelling, with an optional sign. The shorter inf, which the C
    // library's strtod would take, is refused.
    QTest::newRow("Infinity") << QByteArray(R"("-Infinity")") << 0.0 << -inf;
    QTest::newRow("lower-case inf") << QByteArray(R"("inf")") << 9.0 << 9.0;
    // Text too large for a double is still a number, so it becomes infinity and not the fallback.
    // In the same way 1e-400 becomes 0 and not 9.
    QTest::newRow("overflow") << QByteArray(R"("1e400")") << 0.0 << inf;
    QTest::newRow("underflow") << QByteArray(R"("1e-400")") << 9.0 << 0.0;
    QTest::newRow("boolean") << QByteArray("true") << 9.0 << 9.0;
    QTest::newRow("null") << QByteArray("null") << 3.0 << 3.0;
}

void TestModels::asDouble()
{
    QFETCH(QByteArray, value);
    QFETCH(double, fallback);
    QFETCH(double, expected);
    // For doubles QCOMPARE allows a tiny relative difference, so the table checks values and not
    // exact bits.
    QCOMPARE(models::asDouble(j(value), fallback), expected);
    // NaN is not equal to itself, so it is checked with isnan instead of a table row. The check
    // does not use the row and simply repeats with each one. The blanks around the word show that
    // padding is removed here too.
    QVERIFY(std::isnan(models::asDouble(j(R"(" NaN ")"))));
}

void TestModels::asBool_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    // Text is true when it is "1" or the word true in any of the cases shown here; "yes" is not
    // among the accepted words.
    QTest::newRow("TRUE text") << QByteArray(R"("TRUE")") << true;
    QTest::newRow("True text") << QByteArray(R"("True")") << true;
    QTest::newRow("one text") << QByteArray(R"("1")") << true;
    // Unlike the number readers, this one does not trim: a single leading blank makes the text
    // false.
    QTest::newRow("padded true") << QByteArray(R"(" true")") << false;
    QTest::newRow("yes") << QByteArray(R"("yes")") << false;
    QTest::newRow("zero text") << QByteArray(R"("0")") << false;
    // Any number other than zero counts as true, negative ones and fractions included. Truncating
    // to an integer first would lose 0.5.
    QTest::newRow("two") << QByteArray("2") << true;
    QTest::newRow("minus one") << QByteArray("-1") << true;
    QTest::newRow("fraction") << QByteArray("0.5") << true;
    QTest::newRow("zero") << QByteArray("0") << false;
    QTest::newRow("zero double") << QByteArray("0.0") << false;
    QTest::newRow("null") << QByteArray("null") << false;
    // A list is false even when it has elements; there is no test for emptiness.
    QTest::newRow("list") << QByteArray("[1]") << false;
}

void TestModels::asBool()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);
    QCOMPARE(models::asBool(j(value)), expected);
}

void TestModels::asDate_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QDateTime>("expected"); // invalid: null

    // A date without a time means midnight in the local zone, not in UTC. Overdue checks on plain
    // dates build on this.
    QTest::newRow("date is local midnight") << QByteArray(R"("2024-05-01")") << local(2024, 5, 1);
    QTest::newRow("blank separator, local") << QByteArray(R"("2024-05-01 14:30:00")") << local(2024, 5, 1, 14, 30);
    QTest::newRow("Z is UTC") << QByteArray(R"("2024-05-01T14:30:00Z")") << utc(2024, 5, 1, 14, 30);
    // The offset is subtracted to reach UTC: 14:30 at +02:00 is 12:30.
    QTest::newRow("offset") << QByteArray(R"("2024-05-01T14:30:00+02:00")") << utc(2024, 5, 1, 12, 30);
    // A negative offset is added: 14:30 at -0130 gives 16:00. The blank before it and the missing
    // colon are both accepted.
    QTest::newRow("blank before compact offset") << QByteArray(R"("2024-05-01T14:30 -0130")") << utc(2024, 5, 1, 16, 0);
    // The time consists of the hour alone, so the minutes count as 0, and a lower-case z means UTC
    // just as Z does.
    QTest::newRow("hour-only offset") << QByteArray(R"("2024-05-01T14z")") << utc(2024, 5, 1, 14, 0);
    // A JSON number works too, since its digits form the compact date 2024 05 01.
    QTest::newRow("compact integer") << QByteArray("20240501") << local(2024, 5, 1);
    QTest::newRow("compact date-time") << QByteArray(R"("20240501T143005")") << local(2024, 5, 1, 14, 30, 5);
    // A comma may stand before the fraction. The result holds milliseconds, so of 123456789 only
    // 123 remains.
    QTest::newRow("fraction, extra digits ignored")
        << QByteArray(R"("2024-05-01T14:30:00,123456789")") << local(2024, 5, 1, 14, 30, 0, 123);
    // Values beyond the end of a field move on to the next one instead of failing: the 32nd of
    // January is the 1st of February, month 13 is January of the next year, and hour 25 is 01:00
    // on the next day.
    QTest::newRow("day carries over") << QByteArray(R"("2024-01-32")") << local(2024, 2, 1);
    QTest::newRow("month carries over") << QByteArray(R"("2024-13-01")") << local(2025, 1, 1);
    QTest::newRow("hour carries over") << QByteArray(R"("2024-05-01T25:00")") << local(2024, 5, 2, 1, 0);
    QTest::newRow("six-digit signed year") << QByteArray(R"("+002024-05-01")") << local(2024, 5, 1);
    // QDate has no year 0, and a date built with it would be invalid. The year 0000 of the input
    // therefore has to become -1, which is how Qt counts 1 BC.
    QTest::newRow("year zero is 1 BC") << QByteArray(R"("0000-01-01")")
                                       << QDateTime(QDate(-1, 1, 1), QTime(0, 0), Qt::LocalTime);
    // Carrying over applies to the values, not to the layout: a different field order, a month of
    // one digit or extra characters at the end give null.
    QTest::newRow("dotted day first") << QByteArray(R"("01.05.2024")") << QDateTime();
    QTest::newRow("single-digit month") << QByteArray(R"("2024-5-1")") << QDateTime();
    QTest::newRow("trailing junk") << QByteArray(R"("2024-05-01x")") << QDateTime();
    QTest::newRow("empty") << QByteArray(R"("")") << QDateTime();
    QTest::newRow("null") << QByteArray("null") << QDateTime();
    QTest::newRow("boolean") << QByteArray("true") << QDateTime();
}

void TestModels::asDate()
{
    QFETCH(QByteArray, value);
    QFETCH(QDateTime, expected);
    const auto result = models::asDate(j(value));
    // Compared before the value is read: a null result is right only where the table holds an
    // invalid date, and only a present result may be dereferenced.
    QCOMPARE(result.has_value(), expected.isValid());
    if (result) {
        QCOMPARE(*result, expected);
        // Equality of QDateTime is about the instant. On a machine set to UTC a local result would
        // equal a UTC one, so the spec is compared as well.
        QCOMPARE(result->timeSpec(), expected.timeSpec());
    }
}

// Checks a local time that does not exist because the clocks skip it. The zone is set here, since
// the outcome must not depend on where the test runs.
void TestModels::asDateInDaylightSavingGap()
{
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    // The C library caches the zone, so it has to be told to read TZ again after each change.
    tzset();
    // Local times convert lazily: take the instants while the zone is in force.
    const auto inGap = models::asDate(j(R"("2024-03-10T02:30:00")"));
    const QDateTime inGapUtc = inGap ? inGap->toUTC() : QDateTime();
    // A failed parse gives an invalid date here and fails the comparison below, instead of
    // throwing before TZ is restored.
    const QDateTime afterUtc = models::asDate(j(R"("2024-03-10T14:30:00")")).value_or(QDateTime()).toUTC();
    // A null array means that TZ was not set at all. Writing it back as an empty value would not
    // be the same state, so the variable is removed instead.
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();
    // The comparisons wait until the zone is restored, because a failing QCOMPARE leaves the
    // function at once. On this day clocks jump from 02:00 to 03:00, and 02:30 is read with the
    // offset from before the jump: 02:30 + 5 h = 07:30 UTC, which is 03:30 on the new clock.
    QCOMPARE(inGapUtc, utc(2024, 3, 10, 7, 30));
    // After the jump the offset is four hours: 14:30 + 4 h = 18:30 UTC.
    QCOMPARE(afterUtc, utc(2024, 3, 10, 18, 30));
}

// ---- Paged --------------------------------------------------------------------

void TestModels::paged()
{
    // An empty object is a valid reply: it gives one page without items, so the page numbers start
    // at 1 and only the total is 0.
    const auto bare = Paged<Contact>::fromJson(Json::object(), &Contact::fromJson);
    QVERIFY(bare.items.isEmpty());
    QCOMPARE(bare.page, 1);
    QCOMPARE(bare.pages, 1);
    QCOMPARE(bare.total, 0);

    // The pagination fields go through lenient reading: "x" falls back to page 1 and "5" is read
    // as 5. The item parser is passed in, so Paged needs no knowledge of the item type.
    const auto page = Paged<Contact>::fromJson(
        j(R"({"data": [{"id": 3}, {"id": "4"}], "pagination": {"page": "x", "pages": "5", "total": 42}})"),
        &Contact::fromJson);
    QCOMPARE(page.items.size(), 2);
    QCOMPARE(page.items[0].id, 3);
    QCOMPARE(page.items[1].id, 4);
    QCOMPARE(page.page, 1);
    QCOMPARE(page.pages, 5);
    QCOMPARE(page.total, 42);

    // A null pagination counts as a missing one. The items can also stay plain JSON, with a parser
    // that returns its argument.
    const auto raw = Paged<Json>::fromJson(j(R"({"data": [{"k": 1}], "pagination": null})"),
                                           [](const Json &o) { return o; });
    QCOMPARE(raw.items, QList<Json>{j(R"({"k": 1})")});
}

void TestModels::pagedFormatErrors_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Missing or null parts are tolerated, as the paged test shows, but a part that is present
    // with the wrong type is an error.
    QTest::newRow("pagination not an object") << QByteArray(R"({"pagination": [1]})");
    QTest::newRow("data not a list") << QByteArray(R"({"data": {"id": 1}})");
    // One bad element fails the whole page, even after a good one; it is not skipped.
    QTest::newRow("element not an object") << QByteArray(R"({"data": [{"id": 1}, 2]})");
    // The element is an object, so the page itself accepts it. The error comes from the item
    // parser and has to pass through unchanged.
    QTest::newRow("item parser fails") << QByteArray(R"({"data": [{"user": 1}]})");
}

void TestModels::pagedFormatErrors()
{
    QFETCH(QByteArray, reply);
    // Bootstrap serves as the item type because its parser can fail on an object. Contact would
    // not do, since it accepts even an empty one.
    QVERIFY_THROWS_EXCEPTION(FormatError, Paged<Bootstrap>::fromJson(j(reply), &Bootstrap::fromJson));
}

// ---- Bootstrap ----------------------------------------------------------------

void TestModels::bootstrap()
{
    const auto b = Bootstrap::fromJson(j(R"({
        "user": {"id": "9", "email": "a@b.c", "role": "manager"},
        "company": {"company_name": "Acme", "company_slug": "acme", "logo_url": ""},
        "permissions": ["contacts.view", 5, "contacts.view", "tasks.edit"],
        "contact_statuses": [{"id": 1, "status_name": "New"}, {"id": 2, "status_type": "lead"}],
        "users": [{"id": 9, "first_name": "Ann"}],
        "counters": {"unread_notifications": "3"}})"));
    QCOMPARE(b.user.id, 9);
    QCOMPARE(b.user.role, u"manager"_s);
    QCOMPARE(b.company.companyName, u"Acme"_s);
    QCOMPARE(b.company.logoUrl, std::nullopt);
    // The number 5 becomes text and the second contacts.view is dropped, while the order of first
    // appearance stays.
    QCOMPARE(b.permissions, (QStringList{u"contacts.view"_s, u"5"_s, u"tasks.edit"_s}));
    QCOMPARE(b.contactStatuses.size(), 2);
    // The first status has no status_type and gets the fallback, the second keeps its own.
    QCOMPARE(b.contactStatuses[0].statusType, u"both"_s);
    QCOMPARE(b.contactStatuses[1].statusType, u"lead"_s);
    QCOMPARE(b.users.size(), 1);
    QCOMPARE(b.users[0].firstName, u"Ann"_s);
    // Counters stay JSON and are converted where they are read, so the text "3" is still a number
    // to the caller.
    QCOMPARE(models::asInt(models::member(b.counters, "unread_notifications")), 3);

    // User and company must be there but may be empty. Lists may be null or, like contact_statuses
    // here, missing. Null counters become an empty object, so code that looks up a member does not
    // have to handle null first.
    const auto minimal = Bootstrap::fromJson(
        j(R"({"user": {}, "company": {}, "permissions": null, "users": null, "counters": null})"));
    QVERIFY(minimal.permissions.isEmpty());
    QVERIFY(minimal.users.isEmpty());
    QVERIFY(minimal.counters.is_object() && minimal.counters.empty());
}

void TestModels::bootstrapFormatErrors_data()
{
    QTest::addColumn<QByteArray>("reply");
    // User and company are the two required objects: missing, null and list all fail. The rows
    // further down hold both and break one optional part each.
    QTest::newRow("no user") << QByteArray(R"({"company": {}})");
    QTest::newRow("user null") << QByteArray(R"({"user": null, "company": {}})");
    QTest::newRow("user a list") << QByteArray(R"({"user": [], "company": {}})");
    QTest::newRow("no company") << QByteArray(R"({"user": {}})");
    QTest::newRow("permissions a text") << QByteArray(R"({"user": {}, "company": {}, "permissions": "a.b"})");
    // As in a page, one element of the wrong type is enough to reject the reply.
    QTest::newRow("status not an object") << QByteArray(R"({"user": {}, "company": {}, "contact_statuses": [1]})");
    QTest::newRow("users an object") << QByteArray(R"({"user": {}, "company": {}, "users": {}})");
    QTest::newRow("counters a list") << QByteArray(R"({"user": {}, "company": {}, "counters": []})");
}

void TestModels::bootstrapFormatErrors()
{
    QFETCH(QByteArray, reply);
    QVERIFY_THROWS_EXCEPTION(FormatError, Bootstrap::fromJson(j(reply)));
}

void TestModels::bootstrapCan_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("permission");
    QTest::addColumn<bool>("expected");
    // This reply has no permissions list at all, so a yes can come from the role alone.
    const QByteArray author = R"({"user": {"role": "author"}, "company": {}})";
    const QByteArray upperAuthor = R"({"user": {"role": "Author"}, "company": {}})";
    const QByteArray member = R"({"user": {"role": "member"}, "company": {}, "permissions": ["contacts.create"]})";
    QTest::newRow("author may do anything") << author << u"finance.delete"_s << true;
    // The role is compared exactly. With a capital A it is an ordinary role, and without a
    // permissions list it allows nothing.
    QTest::newRow("Author is no author") << upperAuthor << u"finance.delete"_s << false;
    QTest::newRow("held permission") << member << u"contacts.create"_s << true;
    QTest::newRow("other permission") << member << u"contacts.delete"_s << false;
    // A permission has to match in full, letter case included: neither the part before the point
    // nor another spelling grants it.
    QTest::newRow("no prefix match") << member << u"contacts"_s << false;
    QTest::newRow("no case folding") << member << u"Contacts.create"_s << false;
}

void TestModels::bootstrapCan()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, permission);
    QFETCH(bool, expected);
    QCOMPARE(Bootstrap::fromJson(j(reply)).can(permission), expected);
}

// ---- User and Contact ---------------------------------------------------------

void TestModels::userDerived_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<QString>("displayRole");
    // The company's own role name goes before the general role, so the display shows Sales and not
    // member. Initials are put in upper case, while the full name keeps its spelling.
    QTest::newRow("names and role name")
        << QByteArray(R"({"first_name": "lena", "last_name": "orr", "role": "member", "company_role_name": "Sales"})")
        << u"lena orr"_s << u"LO"_s << u"Sales"_s;
    // The e-mail replaces a missing name, but initials are not taken from it: they become a
    // question mark.
    QTest::newRow("no names: email, ?")
        << QByteArray(R"({"email": "a@b.c", "role": "member"})") << u"a@b.c"_s << u"?"_s << u"member"_s;
    // The author key beats the role name: Boss is ignored and the fixed label is shown. With only
    // a first name there is no trailing blank in the full name and a single initial.
    QTest::newRow("author by key") << QByteArray(R"({"first_name": "Ann", "company_role_key": "author", "company_role_name": "Boss"})")
                                   << u"Ann"_s << u"A"_s << u"Author"_s;
    QTest::newRow("author by role") << QByteArray(R"({"last_name": "Orr", "role": "author"})")
                                    << u"Orr"_s << u"O"_s << u"Author"_s;
    // Upper case has to work beyond ASCII, á to Á. Without any role field the label is empty.
    QTest::newRow("no role") << QByteArray(R"({"first_name": "ádám"})") << u"ádám"_s << u"Á"_s << QString();
}

void TestModels::userDerived()
{
    QFETCH(QByteArray, user);
    QFETCH(QString, fullName);
    QFETCH(QString, initials);
    QFETCH(QString, displayRole);
    const User u = User::fromJson(j(user));
    QCOMPARE(u.fullName(), fullName);
    QCOMPARE(u.initials(), initials);
    QCOMPARE(u.displayRole(), displayRole);
}

void TestModels::contactReadsItsKeys()
{
    // One reply with the usual irregularities: a number where text is expected (phone), text where
    // numbers are expected (status_id), an empty text, a null and a key that has no field of its
    // own.
    const Json object = j(R"({
        "id": 17, "contact_type": "customer", "first_name": "Ani", "last_name": "Sar",
        "email": "ani@x.am", "phone": 123, "mobile": "", "contact_company_name": "Acme",
        "job_title": "CTO", "city": "Yerevan", "country": "AM", "notes": "n",
        "status_id": "4", "status_name": "Hot", "status_color": "#f00", "lead_source_id": 2,
        "source_name": "Web", "assigned_first_name": "Bob", "assigned_last_name": null,
        "assignee_ids": [5], "assignee_names": "", "lead_score": 80,
        "created_at": "2024-05-01T10:00:00Z", "extra": true})");
    const Contact c = Contact::fromJson(object);
    QCOMPARE(c.id, 17);
    QCOMPARE(c.contactType, u"customer"_s);
    QVERIFY(!c.isLead());
    QCOMPARE(c.phone, u"123"_s);
    // Optional texts treat an empty value as absent, so code that shows the contact needs to check
    // for one case only.
    QCOMPARE(c.mobile, std::nullopt);
    QCOMPARE(c.contactCompanyName, u"Acme"_s);
    QCOMPARE(c.jobTitle, u"CTO"_s);
    QCOMPARE(c.city, u"Yerevan"_s);
    QCOMPARE(c.country, u"AM"_s);
    QCOMPARE(c.notes, u"n"_s);
    QCOMPARE(c.statusId, 4);
    QCOMPARE(c.statusName, u"Hot"_s);
    QCOMPARE(c.statusColor, u"#f00"_s);
    QCOMPARE(c.leadSourceId, 2);
    QCOMPARE(c.sourceName, u"Web"_s);
    // The last name is null, and the joined name must not end in a blank.
    QCOMPARE(c.assignedName, u"Bob"_s);
    QCOMPARE(c.assigneeIds, QList<qint64>{5});
    // assignee_names is empty, so the display falls back to the single assigned name.
    QCOMPARE(c.displayAssignees(), u"Bob"_s);
    QCOMPARE(c.leadScore, 80);
    QCOMPARE(c.createdAt, utc(2024, 5, 1, 10, 0));
    // The whole reply is kept, including keys such as extra that are not read into a field.
    QCOMPARE(c.raw, object);
    // Without a contact_type the contact counts as a lead.
    QVERIFY(Contact::fromJson(Json::object()).isLead());
}

void TestModels::contactDerived_data()
{
    QTest::addColumn<QByteArray>("contact");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("initials");
    // The blank after orr does not reach the full name.
    QTest::newRow("names") << QByteArray(R"({"first_name": "lena", "last_name": "orr "})")
                           << u"lena orr"_s << u"LO"_s;
    // Without a name the first of e-mail, mobile and phone that is not empty takes its place; here
    // the empty e-mail is passed over and mobile goes before phone. The initials do not follow and
    // show #.
    QTest::newRow("empty email, mobile set")
        << QByteArray(R"({"email": "", "mobile": "+37491000000", "phone": "010"})") << u"+37491000000"_s << u"#"_s;
    QTest::newRow("email first") << QByteArray(R"({"email": "a@b.c", "mobile": "1"})") << u"a@b.c"_s << u"#"_s;
    QTest::newRow("phone last") << QByteArray(R"({"phone": "010"})") << u"010"_s << u"#"_s;
    // With nothing else to show the id keeps the contact recognisable.
    QTest::newRow("nothing set") << QByteArray(R"({"id": 17})") << u"Contact #17"_s << u"#"_s;
    // The emoji takes two UTF-16 units. An initial cut after the first QChar would be half a
    // surrogate pair, so whole code points are taken.
    QTest::newRow("emoji stays whole") << QByteArray(R"({"first_name": "😀x", "last_name": "é"})")
                                       << u"😀x é"_s << u"😀É"_s;
}

void TestModels::contactDerived()
{
    QFETCH(QByteArray, contact);
    QFETCH(QString, fullName);
    QFETCH(QString, initials);
    const Contact c = Contact::fromJson(j(contact));
    QCOMPARE(c.fullName(), fullName);
    QCOMPARE(c.initials(), initials);
}

void TestModels::contactAssigneeIds_data()
{
    QTest::addColumn<QByteArray>("contact");
    QTest::addColumn<QList<qint64>>("expected");
    // Only positive ids remain: x cannot be read and 0 is no id, so both drop out without an
    // error.
    QTest::newRow("comma text") << QByteArray(R"({"assigned_to_ids": "3, 5,x,0"})") << QList<qint64>{3, 5};
    QTest::newRow("mixed list") << QByteArray(R"({"assigned_to_ids": ["7", 8, "a", -2]})") << QList<qint64>{7, 8};
    // asInt reads the number 3.0 as 3, but inside this list it counts as 0 and is dropped like the
    // other values that are not positive.
    QTest::newRow("double in list is 0") << QByteArray(R"({"assigned_to_ids": [3.0, 4]})") << QList<qint64>{4};
    // The text is split at the comma and not parsed as JSON. The pieces "[1" and "2]" are not
    // numbers, so nothing is left.
    QTest::newRow("JSON text not decoded") << QByteArray(R"({"assigned_to_ids": "[1,2]"})") << QList<qint64>{};
    QTest::newRow("hex in text") << QByteArray(R"({"assigned_to_ids": "0x10"})") << QList<qint64>{16};
    // Null in the first key passes the choice on to the second, which follows the same rules for
    // text.
    QTest::newRow("second key when first null")
        << QByteArray(R"({"assigned_to_ids": null, "assignee_ids": "6"})") << QList<qint64>{6};
    // An empty list is an answer: nobody is assigned. Neither of the other two keys is looked at,
    // although both hold ids.
    QTest::newRow("empty first list wins")
        << QByteArray(R"({"assigned_to_ids": [], "assignee_ids": [4], "assigned_to": 2})") << QList<qint64>{};
    // Blank text is not null, so assignee_ids is no longer considered, but it is no list either,
    // and assigned_to decides: the result is 2 and not 4.
    QTest::newRow("blank text falls to assigned_to")
        << QByteArray(R"({"assigned_to_ids": " ", "assignee_ids": [4], "assigned_to": 2})") << QList<qint64>{2};
    // A bare number in the list key is not taken as an id; 5 is ignored and assigned_to supplies
    // 6.
    QTest::newRow("number falls to assigned_to")
        << QByteArray(R"({"assigned_to_ids": 5, "assigned_to": 6})") << QList<qint64>{6};
    QTest::newRow("only assigned_to") << QByteArray(R"({"assigned_to": "12"})") << QList<qint64>{12};
    QTest::newRow("nothing") << QByteArray(R"({"assigned_to": "x"})") << QList<qint64>{};
}

void TestModels::contactAssigneeIds()
{
    QFETCH(QByteArray, contact);
    QFETCH(QList<qint64>, expected);
    QCOMPARE(Contact::fromJson(j(contact)).assigneeIds, expected);
}

// ---- Customer tasks and internal tasks ----------------------------------------

void TestModels::scheduledActionIds_data()
{
    QTest::addColumn<QByteArray>("ids");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("list") << QByteArray("[1, 2]") << QList<qint64>{1, 2};
    // Unlike the assignee ids of a contact, nothing is filtered here: the unreadable x becomes 0
    // and stays beside the real 0, so positions match the input.
    QTest::newRow("zeros remain") << QByteArray(R"(["3", "x", 0])") << QList<qint64>{3, 0, 0};
    // A list packed into a text is decoded, which the contact reader does not do. Comma text, in
    // turn, works there and gives an empty list here.
    QTest::newRow("JSON text") << QByteArray(R"("[4, \"5\"]")") << QList<qint64>{4, 5};
    QTest::newRow("comma text") << QByteArray(R"("1,2")") << QList<qint64>{};
    QTest::newRow("blank text") << QByteArray(R"("  ")") << QList<qint64>{};
    // The text is valid JSON but not a list. Like every other unusable value it gives an empty
    // list and no FormatError.
    QTest::newRow("text of an object") << QByteArray(R"("{\"a\": 1}")") << QList<qint64>{};
    QTest::newRow("number") << QByteArray("7") << QList<qint64>{};
    QTest::newRow("null") << QByteArray("null") << QList<qint64>{};
}

void TestModels::scheduledActionIds()
{
    QFETCH(QByteArray, ids);
    QFETCH(QList<qint64>, expected);
    // The table holds the value only, so the object around it is built here; a null value is then
    // present as a key with null.
    Json object = Json::object();
    object["notify_worker_ids"] = j(ids);
    QCOMPARE(ScheduledAction::fromJson(object).notifyWorkerIds, expected);
}

void TestModels::scheduledActionOverdue_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("overdue");
    // Scheduled actions are judged by day. Now is noon on 10 May, and an action from a minute
    // earlier is still due today, so it is not overdue.
    QTest::newRow("a minute ago today") << QByteArray(R"({"scheduled_at": "2024-05-10 11:59:00"})") << false;
    QTest::newRow("today at midnight") << QByteArray(R"({"scheduled_at": "2024-05-10"})") << false;
    // Any time on an earlier day counts, even one minute before midnight.
    QTest::newRow("yesterday 23:59") << QByteArray(R"({"scheduled_at": "2024-05-09 23:59:00"})") << true;
    // Completed and rejected actions are closed and cannot be overdue; in_progress is still open.
    QTest::newRow("yesterday, completed")
        << QByteArray(R"({"scheduled_at": "2024-05-09", "status": "completed"})") << false;
    QTest::newRow("yesterday, rejected")
        << QByteArray(R"({"scheduled_at": "2024-05-09", "status": "rejected"})") << false;
    QTest::newRow("yesterday, in progress")
        << QByteArray(R"({"scheduled_at": "2024-05-09", "status": "in_progress"})") << true;
    // Text that is no date reads as null, and an action without a time cannot be late.
    QTest::newRow("not scheduled") << QByteArray(R"({"scheduled_at": "soon"})") << false;
}

void TestModels::scheduledActionOverdue()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, overdue);
    // The current time is an argument, which keeps the borders in the table stable. It is local,
    // like the dates in the table that carry no offset.
    QCOMPARE(ScheduledAction::fromJson(j(action)).isOverdue(local(2024, 5, 10, 12, 0)), overdue);
}

void TestModels::taskItemOverdue_data()
{
    QTest::addColumn<QByteArray>("task");
    QTest::addColumn<bool>("overdue");
    // Tasks are judged by the exact time, unlike scheduled actions. A due date without a time
    // means midnight, so at noon on the same day the task is already late. The missing status
    // counts as pending.
    QTest::newRow("due today, pending") << QByteArray(R"({"due_date": "2024-05-10"})") << true;
    QTest::newRow("due later today") << QByteArray(R"({"due_date": "2024-05-10T13:00:00"})") << false;
    QTest::newRow("due an hour ago, in progress")
        << QByteArray(R"({"due_date": "2024-05-10T11:00:00", "status": "in_progress"})") << true;
    QTest::newRow("past, completed") << QByteArray(R"({"due_date": "2024-05-01", "status": "completed"})") << false;
    // For tasks the closing states are completed and cancelled.
    QTest::newRow("past, cancelled") << QByteArray(R"({"due_date": "2024-05-01", "status": "cancelled"})") << false;
    QTest::newRow("no due date") << QByteArray(R"({"status": "pending"})") << false;
}

void TestModels::taskItemOverdue()
{
    QFETCH(QByteArray, task);
    QFETCH(bool, overdue);
    QCOMPARE(TaskItem::fromJson(j(task)).isOverdue(local(2024, 5, 10, 12, 0)), overdue);
}

// ---- Calls and products -------------------------------------------------------

void TestModels::callItemDerived_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("otherParty");
    QTest::addColumn<bool>("missed");
    QTest::addColumn<bool>("recording");
    // A missing direction counts as inbound, and then the other party is the caller, phone_from.
    QTest::newRow("inbound, no duration")
        << QByteArray(R"({"phone_from": "100", "phone_to": "200"})") << u"0:00"_s << u"100"_s << false << false;
    // For an outbound call the other party is the number that was called. Seconds are padded only
    // from the left of two digits: 59 gives 0:59.
    QTest::newRow("59 s, outbound")
        << QByteArray(R"({"direction": "outbound", "phone_from": "100", "phone_to": "200", "call_duration_seconds": 59})")
        << u"0:59"_s << u"200"_s << false << false;
    // With neither number present the other party is a question mark. A recording address that is
    // not empty is enough to report a recording.
    QTest::newRow("60 s, missed, url")
        << QByteArray(R"({"call_duration_seconds": 60, "call_status": "missed", "call_recording_url": "http://r"})")
        << u"1:00"_s << u"?"_s << true << true;
    // 125 s is 2 * 60 + 5, shown as 2:05, and the duration may come as text. no_answer counts as
    // missed too. The local path alone makes a recording, although the address is empty.
    QTest::newRow("125 s text, no answer, local path")
        << QByteArray(R"({"call_duration_seconds": "125", "call_status": "no_answer", "recording_local_path": "/r", "call_recording_url": ""})")
        << u"2:05"_s << u"?"_s << true << true;
    // Minutes run on past the hour: 3600 s is 60:00 and not 1:00:00. The direction is compared
    // with its letter case, so this call is not inbound; phone_to is wanted, and it is missing
    // although phone_from is there.
    QTest::newRow("an hour, Inbound is not inbound")
        << QByteArray(R"({"direction": "Inbound", "phone_from": "100", "call_duration_seconds": 3600, "call_recording_url": ""})")
        << u"60:00"_s << u"?"_s << false << false;
    // Negative durations are shown as zero, so no minus sign can appear in the label.
    QTest::newRow("negative duration")
        << QByteArray(R"({"call_duration_seconds": -5, "call_status": "completed"})") << u"0:00"_s << u"?"_s << false << false;
}

void TestModels::callItemDerived()
{
    QFETCH(QByteArray, call);
    QFETCH(QString, duration);
    QFETCH(QString, otherParty);
    QFETCH(bool, missed);
    QFETCH(bool, recording);
    const CallItem item = CallItem::fromJson(j(call));
    QCOMPARE(item.durationLabel(), duration);
    QCOMPARE(item.otherParty(), otherParty);
    QCOMPARE(item.isMissed(), missed);
    QCOMPARE(item.hasRecording, recording);
}

void TestModels::product_data()
{
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QVariant>("salePrice");
    QTest::addColumn<bool>("active");
    QTest::newRow("nothing") << QByteArray("{}") << QVariant() << false;
    QTest::newRow("nulls") << QByteArray(R"({"sale_price": null, "is_active": null})") << QVariant() << false;
    // Null is kept for a missing or null price. A price that is present but unreadable becomes
    // 0.0, so it still counts as set.
    QTest::newRow("unreadable sale price") << QByteArray(R"({"sale_price": "abc", "is_active": 1})") << QVariant(0.0) << true;
    QTest::newRow("sale price text") << QByteArray(R"({"sale_price": "12.5", "is_active": "true"})") << QVariant(12.5) << true;
    // Zero is a price of its own and must stay distinct from no sale price.
    QTest::newRow("sale price zero") << QByteArray(R"({"sale_price": 0, "is_active": false})") << QVariant(0.0) << false;
}

void TestModels::product()
{
    QFETCH(QByteArray, product);
    QFETCH(QVariant, salePrice);
    QFETCH(bool, active);
    const Product p = Product::fromJson(j(product));
    QCOMPARE(test::orNull(p.salePrice), salePrice);
    QCOMPARE(p.isActive, active);
}

// Texts with a fallback replace only a missing or null key.
void TestModels::fallbacks()
{
    // One object holds the keys of several models, all null, so each parser below picks its own
    // keys and ignores the rest.
    const Json nulls = j(R"({"currency": null, "stock_status": null, "direction": null, "priority": null,
                              "status": null, "channel": null, "status_type": null, "contact_type": null})");
    const Product p = Product::fromJson(nulls);
    QCOMPARE(p.currency, u"USD"_s);
    QCOMPARE(p.stockStatus, u"in_stock"_s);
    // The same key has different fallbacks: a missing direction means outbound for an interaction
    // and inbound for a call.
    QCOMPARE(Interaction::fromJson(nulls).direction, u"outbound"_s);
    QCOMPARE(CallItem::fromJson(nulls).direction, u"inbound"_s);
    QCOMPARE(TaskItem::fromJson(nulls).priority, u"medium"_s);
    QCOMPARE(TaskItem::fromJson(nulls).status, u"pending"_s);
    QCOMPARE(ScheduledAction::fromJson(nulls).channel, u"other"_s);
    QCOMPARE(ScheduledAction::fromJson(nulls).status, u"pending"_s);
    QCOMPARE(ContactStatus::fromJson(nulls).statusType, u"both"_s);
    QCOMPARE(Contact::fromJson(nulls).contactType, u"lead"_s);

    // An empty text is present and stays empty, so code that reads these fields must be ready for
    // it.
    const Json empties = j(R"({"currency": "", "direction": "", "priority": ""})");
    QCOMPARE(Product::fromJson(empties).currency, QString());
    QCOMPARE(Interaction::fromJson(empties).direction, QString());
    QCOMPARE(TaskItem::fromJson(empties).priority, QString());

    // message_body, else message_content: only a missing or null body falls through.
    QCOMPARE(ScheduledAction::fromJson(j(R"({"message_body": null, "message_content": "c"})")).body, u"c"_s);
    // The empty body wins over the content c, because the choice depends on null and not on
    // length.
    QCOMPARE(ScheduledAction::fromJson(j(R"({"message_body": "", "message_content": "c"})")).body, QString());
    // The empty first name must not leave a blank in front of the last name.
    QCOMPARE(ScheduledAction::fromJson(j(R"({"contact_first_name": "", "contact_last_name": "Orr"})")).contactName,
             u"Orr"_s);
}

// The class with Q_OBJECT is defined in a .cpp and not in a header, so the generated .moc has to
// be included after it for the test to link.
KELO_TEST_MAIN(TestModels)
#include "test_models.moc"
