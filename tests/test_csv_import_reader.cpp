// Reading contacts from CSV files: decoding, splitting, the column match, the
// cleaning and conversion of cells, the sample file read back, and a run of
// random input that must never crash or break the row rules.
#include "json_fixtures.h"
#include "test_main.h"

#include "screens/contacts/csv_import_reader.h"
#include "utils/json.h"
#include "utils/validators.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;
using csv_import::ImportRow;

namespace {

using Rows = QList<QStringList>;

// Definitions from "name:label:type" parts joined by ";" (showInList off).
QList<CustomFieldDef> defsOf(const QString &fields)
{
    // Takes the parts by position, so "m:M:multiselect:A,B,C" gives name m, label M and the
    // options A, B and C. A part without a type becomes text. Names and labels cannot hold ":" or
    // ";" themselves.
    QList<CustomFieldDef> defs;
    for (const QString &part : fields.split(u';', Qt::SkipEmptyParts)) {
        const QStringList bits = part.split(u':');
        CustomFieldDef def;
        def.fieldName = bits.value(0);
        def.fieldLabel = bits.value(1);
        def.fieldType = custom_field::parseType(bits.value(2, u"text"_s));
        if (bits.size() > 3)
            def.options = bits.value(3).split(u',', Qt::SkipEmptyParts);
        defs.append(def);
    }
    return defs;
}

// "first_name=0 phone=3" for the standard columns that have one, then the custom ones.
QString describe(const csv_import::ColumnMap &map)
{
    // The index k serves both this list and map.standard, so the names must stand in the order of
    // the reader's field indexes.
    static const char *const kNames[] = {"first_name", "last_name", "email", "phone",
                                         "mobile", "contact_company_name", "job_title", "notes"};
    QStringList parts;
    for (int k = 0; k < csv_import::kFieldCount; ++k) {
        if (map.standard[std::size_t(k)] >= 0)
            parts.append(QString::fromLatin1(kNames[k]) + u'=' + QString::number(map.standard[std::size_t(k)]));
    }
    // The order of custom columns is that of the map's own iteration, not that of the definitions.
    for (auto it = map.custom.cbegin(); it != map.custom.cend(); ++it)
        parts.append(u"cf:"_s + it.key() + u'=' + QString::number(it.value()));
    return parts.join(u' ');
}

using test::dumped;

QByteArray utf16(const QString &text, bool littleEndian)
{
    // The byte order mark comes first, as decode() has nothing else to tell the two byte orders
    // apart.
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    // Walks over 16-bit units, not characters, so a letter outside the basic plane is written as
    // its two surrogates, four bytes in all.
    for (QChar c : text) {
        // Բ is U+0532: lo is 0x32 and hi is 0x05, written as 32 05 in little-endian order and 05
        // 32 in big-endian order.
        const char lo = char(c.unicode() & 0xFF);
        const char hi = char(c.unicode() >> 8);
        bytes.append(littleEndian ? lo : hi);
        bytes.append(littleEndian ? hi : lo);
    }
    return bytes;
}

} // namespace

// Each slot with a _data partner runs once per row of that partner's table, and the row's name
// tells which case failed. The first slots test the steps of a read one at a time (decode, split,
// phone repair, column match, conversion); the later ones send whole files through read() and
// check the rows, the editor, the selection, the request body and the sample file. The slots share
// no state, so each can run alone.
class TestCsvImportReader : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << QByteArray("Անուն,x") << u"Անուն,x"_s;
        // The literal is split after the mark because a hex escape takes in every hex digit that
        // follows, and "a" is one.
        QTest::newRow("utf-8 mark skipped") << QByteArray("\xEF\xBB\xBF" "a") << u"a"_s;
        // The second mark is ordinary text by then and stays as U+FEFF.
        QTest::newRow("only the first mark skipped") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a") << u"\uFEFFa"_s;
        QTest::newRow("utf-16 le, pairs kept") << utf16(u"a\tԲ😀"_s, true) << u"a\tԲ😀"_s;
        QTest::newRow("utf-16 be") << utf16(u"a;Բ"_s, false) << u"a;Բ"_s;
        // The length is given because the bytes contain a zero. After the mark come 61 00, which
        // is "a", and 62, half a unit that is dropped.
        QTest::newRow("utf-16 odd last byte ignored") << QByteArray("\xFF\xFE" "a\0" "b", 5) << u"a"_s;
        // 3D D8 is the high surrogate D83D without its partner; it passes through unchanged
        // instead of becoming U+FFFD.
        QTest::newRow("utf-16 lone surrogate kept") << QByteArray("\xFF\xFE\x3D\xD8", 4) << QString(QChar(0xD83D));
        QTest::newRow("malformed utf-8") << QByteArray("a\xFF" "b") << u"a\uFFFDb"_s;
        // D5 opens a two-byte sequence that the end of the input cuts off, which gives one U+FFFD.
        QTest::newRow("cut sequence at the end") << QByteArray("a\xD5") << u"a\uFFFD"_s;
        // None of the four bytes is followed by a continuation byte, so each becomes its own
        // U+FFFD. No other code page is tried.
        QTest::newRow("legacy code page") << QByteArray("\xC8\xE2\xE0\xED") << u"\uFFFD\uFFFD\uFFFD\uFFFD"_s;
        QTest::newRow("one byte") << QByteArray("\xFF") << u"\uFFFD"_s;
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(csv_import::decode(bytes), text);
    }

    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        // Two semicolons against one comma on the first line, so the comma stays inside the middle
        // cell.
        QTest::newRow("semicolon outvotes comma") << u"a;b,c;d"_s << Rows{{u"a"_s, u"b,c"_s, u"d"_s}};
        QTest::newRow("tie goes to semicolon") << u"a;b,c"_s << Rows{{u"a"_s, u"b,c"_s}};
        // Together with the row above this fixes the order on a tie: tab, then semicolon, then
        // comma.
        QTest::newRow("three-way tie goes to tab") << u"a\tb;c,d"_s << Rows{{u"a"_s, u"b;c,d"_s}};
        QTest::newRow("no separator: comma") << u"ab\nc,d"_s << Rows{{u"ab"_s}, {u"c"_s, u"d"_s}};
        // The first line has one comma and no semicolon. The second line's two semicolons come too
        // late to count, and it stays a single cell.
        QTest::newRow("only the first line votes") << u"a,b\nc;d;e"_s << Rows{{u"a"_s, u"b"_s}, {u"c;d;e"_s}};
        QTest::newRow("vote ignores quotes") << u"\"a,b\";c\nx,y;z"_s << Rows{{u"a,b"_s, u"c"_s}, {u"x,y"_s, u"z"_s}};
        QTest::newRow("quoted separator") << u"\"red; green\";x"_s << Rows{{u"red; green"_s, u"x"_s}};
        QTest::newRow("doubled quote") << u"\"say \"\"hi\"\"\",b"_s << Rows{{u"say \"hi\""_s, u"b"_s}};
        // A quote opens a quoted stretch even in the middle of a cell. The semicolon between the
        // quotes is text, and the quotes themselves are dropped: a"b;c"d becomes ab;cd.
        QTest::newRow("quote inside a cell") << u"a\"b;c\"d;e"_s << Rows{{u"ab;cd"_s, u"e"_s}};
        QTest::newRow("line break in quotes") << u"\"1\r\n2\",x\ny"_s << Rows{{u"1\r\n2"_s, u"x"_s}, {u"y"_s}};
        // Without a closing quote the line break and the comma after it are text too, so the rest
        // of the input lands in the second cell.
        QTest::newRow("unclosed quote runs to the end") << u"a,\"b\nc,d"_s << Rows{{u"a"_s, u"b\nc,d"_s}};
        QTest::newRow("crlf, lf and lone cr") << u"a\r\nb\nc\rd"_s << Rows{{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}};
        QTest::newRow("no row after the last line end") << u"a,b\r\n"_s << Rows{{u"a"_s, u"b"_s}};
        // At the end of the text an empty last cell is not added, so "a,b," has two cells. A line
        // end does close such a cell, which is why ",,\n" in the next row has three.
        QTest::newRow("no cell after a last separator") << u"a,b,"_s << Rows{{u"a"_s, u"b"_s}};
        QTest::newRow("separators, then a line end") << u",,\n"_s << Rows{{QString(), QString(), QString()}};
        // The splitter keeps an empty line as a row with one empty cell; dropping blank lines is
        // left to read().
        QTest::newRow("empty line inside") << u"a\n\nb"_s << Rows{{u"a"_s}, {QString()}, {u"b"_s}};
        QTest::newRow("ragged rows, cells untrimmed")
            << u"h1,h2,h3\n x ,y\n1,2,3,4"_s << Rows{{u"h1"_s, u"h2"_s, u"h3"_s}, {u" x "_s, u"y"_s}, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}};
        QTest::newRow("empty text") << QString() << Rows{};
    }
    void parses()
    {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QCOMPARE(csv_import::parseCsv(text), rows);
    }

    void fixesPhones_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("fixed");
        // Spreadsheets write long numbers this way: 3.7491123456 times ten to the tenth is
        // 37491123456.
        QTest::newRow("spreadsheet exponent") << u"3.7491123456E+10"_s << u"37491123456"_s;
        QTest::newRow("lower-case e") << u"3.7491123456e10"_s << u"37491123456"_s;
        QTest::newRow("half rounds up") << u"2.5e0"_s << u"3"_s;
        QTest::newRow("below half rounds down") << u"1.49e0"_s << u"1"_s;
        // The value is 0.4, which rounds down to zero and is written as "0", not as an empty cell.
        QTest::newRow("small number") << u"4e-1"_s << u"0"_s;
        // The exponent itself is too long for a 64-bit integer, but as it is negative the result
        // is still zero. The same length with a positive exponent stays text, as a later row
        // shows.
        QTest::newRow("tiny number") << u"1e-999999999999999999999"_s << u"0"_s;
        // A double holds about 16 significant digits and would change the last ones of these 19,
        // so the conversion must not pass through it.
        QTest::newRow("digits beyond double precision") << u"1.234567890123456789e18"_s << u"1234567890123456789"_s;
        QTest::newRow("largest 64-bit integer") << u"9.223372036854775807E18"_s << u"9223372036854775807"_s;
        QTest::newRow("one past it stays text") << u"9.223372036854775808E18"_s << u"9.223372036854775808E18"_s;
        // The value is 9223372036854775807.5. Its whole part still fits, but rounding the half up
        // gives ...808, one more than 64 bits can hold, so the limit must apply after rounding.
        QTest::newRow("rounding past it stays text") << u"9.2233720368547758075E18"_s << u"9.2233720368547758075E18"_s;
        QTest::newRow("huge exponent stays text") << u"9e99"_s << u"9e99"_s;
        QTest::newRow("overlong exponent stays text") << u"1e99999999999999999999"_s << u"1e99999999999999999999"_s;
        QTest::newRow("two points stay text") << u"1.2.3e4"_s << u"1.2.3e4"_s;
        QTest::newRow("no exponent digits") << u"12e"_s << u"12e"_s;
        QTest::newRow("no mantissa digits") << u".e5"_s << u".e5"_s;
        // Only an unsigned mantissa is taken as a number written by a spreadsheet; a leading plus
        // leaves the cell alone.
        QTest::newRow("signed mantissa") << u"+3e2"_s << u"+3e2"_s;
        QTest::newRow("plain number") << u"091123456"_s << u"091123456"_s;
        QTest::newRow("words") << u"ext 5e3"_s << u"ext 5e3"_s;
    }
    void fixesPhones()
    {
        QFETCH(QString, cell);
        QFETCH(QString, fixed);
        QCOMPARE(csv_import::fixPhone(cell), fixed);
    }

    void normalizesPhonesAndCleans_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("cleaned");
        // The two functions differ here: clean() only trims the ends, while normalizePhone() keeps
        // the digits and a leading plus.
        QTest::newRow("formatted") << u" +374 (91) 12-34-56 "_s << u"+37491123456"_s << u"+374 (91) 12-34-56"_s;
        QTest::newRow("spaces") << u"091 12 34 56"_s << u"091123456"_s << u"091 12 34 56"_s;
        QTest::newRow("plus after a digit") << u"12+34"_s << u"1234"_s << u"12+34"_s;
        // A plus with no digits is no phone, so the result is empty rather than "+".
        QTest::newRow("plus alone") << u"+"_s << QString() << u"+"_s;
        // A cell made up only of question marks and U+FFFD held letters that an earlier conversion
        // lost. clean() empties it, while the next row shows that a question mark beside real text
        // stays.
        QTest::newRow("lost letters") << u" ?\uFFFD? "_s << QString() << QString();
        QTest::newRow("question inside text") << u"x?"_s << QString() << u"x?"_s;
    }
    void normalizesPhonesAndCleans()
    {
        QFETCH(QString, input);
        QFETCH(QString, phone);
        QFETCH(QString, cleaned);
        QCOMPARE(csv_import::normalizePhone(input), phone);
        QCOMPARE(csv_import::clean(input), cleaned);
    }

    void mapsColumns_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("defs");
        QTest::addColumn<QString>("columns");
        // The dot in the e-mail header is U+2024, not a full stop, and must be matched as such.
        // The blanks around "Size" do not hinder its match with the label.
        QTest::newRow("armenian sample header")
            << QStringList{u"Անուն"_s, u"Ազգանուն"_s, u"Էլ\u2024 փոստ"_s, u"Հեռախոս"_s, u"Բջջային"_s,
                           u"Կազմակերպություն"_s, u"Պաշտոն"_s, u"Նշումներ"_s, u" Size "_s}
            << u"size:Size"_s
            << u"first_name=0 last_name=1 email=2 phone=3 mobile=4 contact_company_name=5 job_title=6 notes=7 cf:size=8"_s;
        // "Title" ends up with no field, as job_title already has column 1. FIRST_NAME matches in
        // spite of its capitals and its place at the end.
        QTest::newRow("english words")
            << QStringList{u"E-mail"_s, u"Job title"_s, u"Comments"_s, u"Title"_s, u"FIRST_NAME"_s}
            << QString() << u"first_name=4 email=0 job_title=1 notes=2"_s;
        // The Armenian word for surname contains the word for name, so column 0 goes to
        // first_name. The real name column and last_name are then left unmatched.
        QTest::newRow("surname before name takes the first name")
            << QStringList{u"Ազգանուն"_s, u"Անուն"_s} << QString() << u"first_name=0"_s;
        // "Mobile phone" contains "phone" and goes to the phone field. The plain "Phone" column is
        // left over, and "Cell" becomes the mobile.
        QTest::newRow("mobile phone is the phone")
            << QStringList{u"Mobile phone"_s, u"Phone"_s, u"Cell"_s} << QString() << u"phone=0 mobile=2"_s;
        // With no standard header recognised, the eight standard fields take columns 0 to 7 and
        // the custom ones follow from 8, even though this header has just three columns.
        QTest::newRow("no alias: fixed positions, custom from 8")
            << QStringList{u"Surname"_s, u"Name"_s, u"Full name"_s} << u"size:Size;tone:Tone"_s
            << u"first_name=0 last_name=1 email=2 phone=3 mobile=4 contact_company_name=5 job_title=6 notes=7 cf:size=8 cf:tone=9"_s;
        // Both definitions carry the label "Size". The first takes column 1, where the label is
        // part of a longer header; that column is then used up and size2 gets column 2.
        QTest::newRow("label inside a header, one column each")
            << QStringList{u"Email"_s, u"Shoe size (EU)"_s, u"size"_s} << u"size:Size;size2:Size"_s
            << u"email=0 cf:size=1 cf:size2=2"_s;
        // One custom label was found, so size is left out instead of falling back to a position.
        // In the next row no custom label is found, and size does fall back to column 8.
        QTest::newRow("one custom found: the others get no column")
            << QStringList{u"Phone"_s, u"Tone"_s} << u"size:Size;tone:Tone"_s << u"phone=0 cf:tone=1"_s;
        QTest::newRow("standard found, custom by position")
            << QStringList{u"Name"_s, u"Phone"_s} << u"size:Size"_s << u"phone=1 cf:size=8"_s;
    }
    void mapsColumns()
    {
        QFETCH(QStringList, header);
        QFETCH(QString, defs);
        QFETCH(QString, columns);
        QCOMPARE(describe(csv_import::mapColumns(header, defsOf(defs))), columns);
    }

    void convertsCells_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("value");   // the JSON text, or "unreadable"
        QTest::newRow("number") << u"number"_s << u"-42"_s << u"-42"_s;
        // The number type accepts whole numbers only; fractions need the decimal type.
        QTest::newRow("number with a fraction") << u"number"_s << u"3.5"_s << u"unreadable"_s;
        QTest::newRow("number with a comma") << u"number"_s << u"1,5"_s << u"unreadable"_s;
        QTest::newRow("number beyond 64 bits") << u"number"_s << u"99999999999999999999"_s << u"unreadable"_s;
        QTest::newRow("decimal") << u"decimal"_s << u"3.25"_s << u"3.25"_s;
        QTest::newRow("decimal word") << u"decimal"_s << u"abc"_s << u"unreadable"_s;
        // A number parser may well accept "inf", but JSON has no way to write it, so it must count
        // as unreadable.
        QTest::newRow("decimal infinity") << u"decimal"_s << u"inf"_s << u"unreadable"_s;
        // The parts are trimmed and empty ones dropped, so "A | B ||" gives two options and not
        // four.
        QTest::newRow("multiselect") << u"multiselect"_s << u"A | B ||"_s << u"[\"A\",\"B\"]"_s;
        QTest::newRow("checkbox TRUE") << u"checkbox"_s << u"TRUE"_s << u"true"_s;
        QTest::newRow("checkbox 1") << u"checkbox"_s << u"1"_s << u"true"_s;
        // An unknown word in a checkbox is false, not unreadable, so it does not make the row
        // invalid.
        QTest::newRow("checkbox yes") << u"checkbox"_s << u"yes"_s << u"false"_s;
        QTest::newRow("gps") << u"gps"_s << u"40.1811, 44.5136"_s << u"{\"lat\":40.1811,\"lng\":44.5136}"_s;
        // A missing longitude becomes 0.0 and the cell still counts as read.
        QTest::newRow("gps latitude only") << u"gps"_s << u"40.18"_s << u"{\"lat\":40.18,\"lng\":0.0}"_s;
        QTest::newRow("date kept as text") << u"date"_s << u"next week"_s << u"\"next week\""_s;
    }
    void convertsCells()
    {
        QFETCH(QString, type);
        QFETCH(QString, cell);
        QFETCH(QString, value);
        // Name and label do not matter to the conversion, so a fixed "f:F:" goes before the type.
        const std::optional<Json> converted = csv_import::convertCell(defsOf(u"f:F:"_s + type).first(), cell);
        QCOMPARE(converted ? dumped(*converted) : u"unreadable"_s, value);
    }

    // Whole files: the header is never imported, blank lines drop out, and the
    // validity rule decides what is marked.
    void readsFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");   // "first|email|phone|mobile|custom fields|valid"
        // The phone passes through two steps: the exponent is written out as 37491123456, then the
        // plus is added. A quoted "7" would show that size was kept as text, not as a number.
        const QByteArray armenian = QString(u"\uFEFFԱնուն,Էլ\u2024 փոստ,Հեռախոս,Բջջային,Size\n"
                                            u"Անի,ani@example.am,3.7491123456E+10,,7\n"_s).toUtf8();
        QTest::newRow("utf-8 with mark") << armenian << QStringList{u"Անի|ani@example.am|+37491123456||{\"size\":7}|1"_s};
        QTest::newRow("utf-16 tab separated")
            << utf16(u"First\tPhone\r\nAram\t+374 91 000000\r\n"_s, true) << QStringList{u"Aram||+37491000000||{}|1"_s};
        // No header matches, so positions apply: Ann is the first name, x the last name (not shown
        // in the result) and 099 the phone in column 3. The row is kept, but 099 fails the phone
        // rule.
        QTest::newRow("header matching nothing")
            << QByteArray("Who,Where\nAnn,x,,099\n") << QStringList{u"Ann||099||{}|0"_s};
        // "Name" alone is no known header, and since "Phone" was recognised there is no fallback
        // to positions. Bob is therefore not imported, and the phone alone makes the row valid.
        QTest::newRow("blank lines dropped")
            << QByteArray("Name;Phone\n\n;\n ; \nBob;010123456\n") << QStringList{u"||010123456||{}|1"_s};
        // A mobile does not identify a contact by itself, so the row is listed but not importable.
        QTest::newRow("only a mobile is invalid")
            << QByteArray("Mobile\n091000000\n") << QStringList{u"|||091000000|{}|0"_s};
        // The row has text in the file, so it is not dropped as blank, though cleaning leaves
        // nothing in its fields. It stays visible as an invalid row.
        QTest::newRow("lost letters")
            << QByteArray("Name,Phone,Size\n???,???,??\n") << QStringList{u"||||{}|0"_s};
        // The quotes keep the comma inside the cell. As "1,5" is no whole number, size is missing
        // from the custom fields and the row is invalid in spite of its name.
        QTest::newRow("number that is not one")
            << QByteArray("First,Size\nAnn,\"1,5\"\n") << QStringList{u"Ann||||{}|0"_s};
        // Lines after the header make this a file with data, so the result is an empty list. A
        // file with only its header line gives no list at all; see rejectsFilesWithoutData().
        QTest::newRow("header and blank lines") << QByteArray("Name,Phone\r\n\r\n\r\n") << QStringList{};
    }
    void readsFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        const csv_import::ReadResult result = csv_import::read(bytes, defsOf(u"size:Size:number"_s));
        QVERIFY(result.rows.has_value());
        QStringList seen;
        for (const ImportRow &row : *result.rows) {
            seen.append(QStringList{row.firstName, row.email, row.phone, row.mobile, dumped(row.customFields),
                                    row.isValid() ? u"1"_s : u"0"_s}
                            .join(u'|'));
        }
        QCOMPARE(seen, rows);
    }

    void keepsUnreadableTextForTheEditor()
    {
        const QList<CustomFieldDef> defs = defsOf(u"size:Size:number;weight:Weight:decimal"_s);
        const csv_import::ReadResult result = csv_import::read("First,Size,Weight\nAnn,ten,2.5\n", defs);
        ImportRow row = result.rows->first();
        // The text that could not be converted is kept under the field's name, so the editor can
        // show "ten" for correction instead of an empty box.
        QCOMPARE(row.unreadable.value(u"size"_s), u"ten"_s);
        csv_import::RowEdit edit = csv_import::editOf(row, defs);
        QCOMPARE(edit.custom.value(u"size"_s), u"ten"_s);
        QCOMPARE(edit.custom.value(u"weight"_s), u"2.5"_s);
        edit.custom[u"size"_s] = u" 10 "_s;
        edit.phone = u" +374 10 123456 "_s;
        // Cells typed in the editor get the same treatment as those from a file: " 10 " is trimmed
        // and converted, and the blanks leave the phone. The old unreadable entry must go as well,
        // or the row would stay invalid.
        csv_import::applyEdit(row, edit, defs);
        QVERIFY(row.isValid());
        QCOMPARE(row.phone, u"+37410123456"_s);
        // The JSON keeps the order of insertion. weight was there from the read, and size came in
        // only with the edit, so it stands last.
        QCOMPARE(dumped(row.customFields), u"{\"weight\":2.5,\"size\":10}"_s);
    }

    void rejectsFilesWithoutData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("one line") << QByteArray("Name,Phone\r\n");
    }
    void rejectsFilesWithoutData()
    {
        QFETCH(QByteArray, bytes);
        // No value means that nothing follows the header, which a caller can tell apart from a
        // list that is merely empty.
        QVERIFY(!csv_import::read(bytes, {}).rows.has_value());
    }

    // Files made of blank rows once took a list per row and cell: they read to
    // no rows at all, whatever their size.
    void readsBlankRowsToNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        constexpr qsizetype kSize = 4 << 20;
        QTest::newRow("newlines") << QByteArray(kSize, '\n');
        // The repeated line is six bytes long, so dividing by six keeps the file near 4 MiB, with
        // almost 700,000 rows. The blank between the commas makes sure that white space counts as
        // empty.
        QTest::newRow("separators and line ends") << QByteArray("Name,Phone\r\n") + QByteArray(",, ,\r\n").repeated(kSize / 6);
        QTest::newRow("white space and lone CRs") << QByteArray("Name,Phone\r") + QByteArray(" \t, \r").repeated(kSize / 5);
    }
    void readsBlankRowsToNothing()
    {
        QFETCH(QByteArray, bytes);
        const csv_import::ReadResult result = csv_import::read(bytes, {});
        QVERIFY(result.rows.has_value());
        QVERIFY(result.rows->isEmpty());
    }

    void readReportsProgressAndStops()
    {
        QByteArray bytes = "First,Phone\n";
        for (int i = 0; i < 50000; ++i)
            bytes += "Ann" + QByteArray::number(i) + ",091000000\n";
        // Progress is counted in decoded characters, not in bytes, so the expected total comes
        // from decode().
        const qsizetype characters = csv_import::decode(bytes).size();
        QList<qsizetype> seen;
        const csv_import::ReadResult whole = csv_import::read(bytes, {}, [&](qsizetype done, qsizetype total) {
            seen.append(done);
            // A wrong total returns false, which stops the read and makes the check of whole.rows
            // below fail.
            return total == characters;
        });
        QVERIFY(whole.rows.has_value());
        QCOMPARE(whole.rows->size(), 50000);
        QCOMPARE(whole.rows->constLast().firstName, u"Ann49999"_s);
        // For 50,000 rows the callback may run 101 times at most, so it is called in steps and not
        // for each row. The lower bound makes sure that it is called along the way.
        QVERIFY(seen.size() >= 5 && seen.size() <= 101);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(seen.constFirst() > 0 && seen.constLast() <= characters);

        int asked = 0;
        const csv_import::ReadResult stopped = csv_import::read(bytes, {}, [&asked](qsizetype, qsizetype) {
            ++asked;
            return false;
        });
        // The first refusal ends the read at once, and the rows read so far are not handed out as
        // if they were the whole file.
        QCOMPARE(asked, 1);
        QVERIFY(!stopped.rows.has_value());
    }

    void warnsAboutLostLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warn");
        // Three question marks in a row are the sign of lost letters; the pairs in a later row are
        // not enough.
        QTest::newRow("three question marks") << u"Name\n???? ???\n"_s << true;
        QTest::newRow("an armenian letter anywhere") << u"???\nԱ"_s << false;
        // U+058F lies in the Armenian block, so its presence shows that Armenian text survived and
        // no warning is due.
        QTest::newRow("the dram sign counts as armenian") << u"??? \u058F"_s << false;
        QTest::newRow("two in a row") << u"?? ??"_s << false;
        QTest::newRow("replacement characters") << u"\uFFFD\uFFFD\uFFFD"_s << false;
    }
    void warnsAboutLostLetters()
    {
        QFETCH(QString, text);
        QFETCH(bool, warn);
        QCOMPARE(csv_import::needsEncodingWarning(text), warn);
    }

    void selectsRows()
    {
        // Row 1 stays empty and therefore invalid, which is why toggleAll() never selects index 1.
        QList<ImportRow> rows(4);
        rows[0].firstName = u"A"_s;
        rows[2].email = u"c@x.am"_s;
        rows[3].phone = u"010123456"_s;
        QList<int> selected{3};
        csv_import::toggleAll(selected, rows);
        // The existing choice keeps its place and the missing valid rows are added behind it. Once
        // every valid row is selected, the next call clears the list.
        QCOMPARE(selected, (QList<int>{3, 0, 2}));
        csv_import::toggleAll(selected, rows);
        QCOMPARE(selected, QList<int>{});
        csv_import::toggle(selected, 2);
        csv_import::toggle(selected, 0);
        csv_import::toggle(selected, 2);
        csv_import::toggle(selected, 2);
        // The list goes through {2}, {2, 0}, {0} and {0, 2}: a row selected again goes to the end,
        // so the order is that of selection.
        QCOMPARE(selected, (QList<int>{0, 2}));
    }

    void buildsTheBulkBody()
    {
        QList<ImportRow> rows(2);
        rows[0].firstName = u"Ann"_s;
        rows[1].phone = u"+37410"_s;
        rows[1].jobTitle = u"Chef"_s;
        rows[1].customFields["tags"] = test::j(R"(["A","B"])");
        // The contacts follow the order of the index list, so row 1 comes before row 0.
        const Json body = csv_import::bulkBody(rows, {1, 0}, u"customer"_s);
        // Parsing and dumping the expected text removes its layout, but the order of the keys
        // still counts in the comparison. Empty fields must be sent as empty strings, not left
        // out.
        QCOMPARE(dumped(body), QString::fromUtf8(json::dump(test::j(R"({"contacts": [
            {"first_name": "", "last_name": "", "email": "", "phone": "+37410", "mobile": "",
             "contact_company_name": "", "job_title": "Chef", "notes": "", "custom_fields": {"tags": ["A", "B"]},
             "contact_type": "customer"},
            {"first_name": "Ann", "last_name": "", "email": "", "phone": "", "mobile": "",
             "contact_company_name": "", "job_title": "", "notes": "", "custom_fields": {},
             "contact_type": "customer"}]})"))));
    }

    void givesExamples_data()
    {
        QTest::addColumn<QString>("def");
        QTest::addColumn<QString>("example");
        // The example takes the first two options and joins them with the separator that
        // convertCell() splits on. With no options to draw from, the general example word is used.
        QTest::newRow("multiselect of three") << u"m:M:multiselect:A,B,C"_s << u"A|B"_s;
        QTest::newRow("multiselect of one") << u"m:M:multiselect:A"_s << u"A"_s;
        QTest::newRow("multiselect without options") << u"m:M:multiselect"_s << u"Orinakner"_s;
        QTest::newRow("select") << u"s:S:select:Red,Blue"_s << u"Red"_s;
        QTest::newRow("number") << u"n:N:number"_s << u"42"_s;
        QTest::newRow("gps") << u"g:G:gps"_s << u"40.1811,44.5136"_s;
        QTest::newRow("color") << u"c:C:color"_s << u"Orinakner"_s;
    }
    void givesExamples()
    {
        QFETCH(QString, def);
        QFETCH(QString, example);
        QCOMPARE(csv_import::cfExample(defsOf(def).first()), example);
    }

    void writesTheSampleFile()
    {
        const QString plain = csv_import::sampleCsv({});
        // The file starts with the UTF-8 mark, and every cell is quoted. E2 80 A4 is the U+2024
        // dot of the e-mail header that mapColumns() expects.
        QVERIFY(plain.toUtf8().startsWith("\xEF\xBB\xBF\"Անուն\",\"Ազգանուն\",\"Էլ\xE2\x80\xA4 փոստ\""));
        const QStringList lines = plain.split(u'\n');
        // One header and two contacts, with no line break after the last; a trailing one would
        // give a fourth, empty line here.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.last().endsWith(u",\"Manager\",\"\""_s));
        // The last line ends in a quoted empty cell, which still counts as the eighth. Without the
        // quotes the splitter would drop it at the end of the text.
        for (const QString &line : lines)
            QCOMPARE(csv_import::parseCsv(line).first().size(), 8);

        // Read back, every column finds its field again; labels from the
        // company's settings get the formula guard of exports.
        const QList<CustomFieldDef> defs = defsOf(u"size:Size:number;tags:=Tags:multiselect:A,B,C;spot:Spot:gps;spare:Spare:phone"_s);
        const QString sample = csv_import::sampleCsv(defs);
        // The apostrophe before "=Tags" makes a spreadsheet show the label as text instead of
        // running it as a formula. The label is still contained in the header, so the match on
        // reading back works.
        QVERIFY(sample.section(u'\n', 0, 0).endsWith(u",\"Size\",\"'=Tags\",\"Spot\",\"Spare\""_s));
        const csv_import::ReadResult back = csv_import::read(sample.toUtf8(), defs);
        QCOMPARE(back.rows->size(), 2);
        const ImportRow &first = back.rows->first();
        QCOMPARE(QStringList({first.phone, first.mobile, first.jobTitle, first.notes}),
                 QStringList({u"+37410123456"_s, u"+37491123456"_s, u"Director"_s, u"VIP"_s}));
        // The examples must come back as typed values: "42" as a number, "A|B" as a list and the
        // coordinates as an object.
        QCOMPARE(dumped(first.customFields),
                 u"{\"size\":42,\"tags\":[\"A\",\"B\"],\"spot\":{\"lat\":40.1811,\"lng\":44.5136},\"spare\":\"+37491000000\"}"_s);
        QVERIFY(back.rows->at(1).isValid());
    }

    // One phone rule: a row the import marks importable holds a phone and
    // mobile the contact form takes, and a row it refuses for its numbers is
    // one the form would refuse; the sample file's rows are all importable.
    void theImportAndTheFormShareThePhoneRule_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("importable");
        QTest::newRow("the sample's numbers") << u"+37410123456"_s << u"+37491123456"_s << true;
        QTest::newRow("a local phone, written with blanks") << u"010 12 34 56"_s << QString() << true;
        // Written without its plus, the number must come out of the read in a form that the form's
        // validator accepts too.
        QTest::newRow("a bare number lost its plus") << u"37410123456"_s << QString() << true;
        QTest::newRow("a bare number lost its zero") << u"10123456"_s << QString() << true;
        QTest::newRow("too short") << u"+3741011"_s << QString() << false;
        // The local form is accepted for a phone but not for a mobile, so the mobile alone makes
        // this row invalid.
        QTest::newRow("a local mobile") << u"010123456"_s << u"091123456"_s << false;
        // Normalizing leaves an empty phone, which breaks no rule, and the name Ann is enough for
        // a valid row.
        QTest::newRow("letters only") << u"call us"_s << QString() << true;   // no digits: no phone
    }
    void theImportAndTheFormShareThePhoneRule()
    {
        QFETCH(QString, phone);
        QFETCH(QString, mobile);
        QFETCH(bool, importable);
        const QByteArray file = (u"First,Phone,Mobile\nAnn,\""_s + phone + u"\",\""_s + mobile + u"\"\n"_s).toUtf8();
        const csv_import::ReadResult result = csv_import::read(file, {});
        QVERIFY(result.rows && result.rows->size() == 1);
        const ImportRow &row = result.rows->first();
        QCOMPARE(row.isValid(), importable);
        // The validators return an error or nothing, hence the negation. They get the row's
        // normalized numbers, not the raw cells, since those are what would be stored.
        QCOMPARE(!validators::validatePhone(row.phone) && !validators::validateMobile(row.mobile), importable);
    }
    void theSampleFileImportsWhole()
    {
        const csv_import::ReadResult sample = csv_import::read(csv_import::sampleCsv({}).toUtf8(), {});
        QVERIFY(sample.rows && !sample.rows->isEmpty());
        for (const ImportRow &each : *sample.rows) {
            QVERIFY(each.isValid());
            QVERIFY(!validators::validatePhone(each.phone) && !validators::validateMobile(each.mobile));
        }
    }

    // A few thousand random files drawn from the characters that matter to the
    // reader: nothing crashes, and every row keeps the reader's own rules.
    void survivesRandomInput()
    {
        // Characters listed twice are drawn twice as often, so quotes, separators and line ends
        // meet frequently. The bytes at the end include both kinds of UTF-16 mark, the UTF-8 mark
        // and broken sequences.
        static const char kAlphabet[] = "\"\",,;;\t\r\n\r\n??eE+-.0123456789 aZ|\xEF\xBB\xBF\xFF\xFE\xD5\xA1\xC0\x80\0";
        // One definition for each of six types, so that random cells reach the different
        // conversions.
        const QList<CustomFieldDef> defs =
            defsOf(u"n:N:number;d:D:decimal;g:G:gps;m:M:multiselect;c:C:checkbox;t:T:text"_s);
        const QRegularExpression phoneShape(u"^\\+?[0-9]*$"_s);
        // The fixed seed gives the same files on each run, so a failure can be repeated.
        QRandomGenerator random(20261215);
        for (int round = 0; round < 4000; ++round) {
            QByteArray bytes;
            const int length = int(random.bounded(160));
            // Every fourth round draws from all 256 byte values, the others from the alphabet
            // above.
            const bool anyBytes = round % 4 == 0;
            for (int i = 0; i < length; ++i) {
                // The subtraction leaves out the terminating zero that the compiler adds; the zero
                // written at the end of the alphabet stays in the draw.
                bytes.append(anyBytes ? char(random.bounded(256))
                                      : kAlphabet[random.bounded(int(sizeof(kAlphabet)) - 1)]);
            }
            const csv_import::ReadResult result = csv_import::read(bytes, defs);
            if (!result.rows)
                continue;
            for (const ImportRow &row : *result.rows) {
                // The input is shown in hex because it may hold zeros and bytes that cannot be
                // printed.
                QVERIFY2(phoneShape.match(row.phone).hasMatch(), bytes.toHex().constData());
                QVERIFY2(phoneShape.match(row.mobile).hasMatch(), bytes.toHex().constData());
                QVERIFY(row.customFields.is_object());
            }
        }
        // Exponent cells: either written out as a 64-bit integer or left alone.
        static const char kNumberChars[] = "0123456789.eE+-";
        // Allows up to 19 digits without leading zeros. Some 19-digit numbers are still above the
        // 64-bit limit, so the check below also asks toLongLong().
        const QRegularExpression integerShape(u"^(0|[1-9][0-9]{0,18})$"_s);
        for (int round = 0; round < 4000; ++round) {
            QString cell;
            const int length = 1 + int(random.bounded(30));
            for (int i = 0; i < length; ++i)
                cell.append(QLatin1Char(kNumberChars[random.bounded(int(sizeof(kNumberChars)) - 1)]));
            const QString fixed = csv_import::fixPhone(cell);
            bool fits = false;
            fixed.toLongLong(&fits);
            // A cell of plain digits, even with leading zeros or too long for 64 bits, passes
            // through the first half, as it must come back unchanged.
            QVERIFY2(fixed == cell || (integerShape.match(fixed).hasMatch() && fits), qPrintable(cell));
        }
    }
};

KELO_TEST_MAIN(TestCsvImportReader)
#include "test_csv_import_reader.moc"
