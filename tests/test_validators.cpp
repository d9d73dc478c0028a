/*
 * Checks the phone, mobile and email validators and the two typing filters, first as plain
 * functions and then inside a real QLineEdit. A validator gives back nothing for accepted text and
 * the translated message for refused text, so the L10n must exist before the first check. A filter
 * takes the text with its caret and gives back the pair to keep. Both sides hold to ASCII digits.
 */
#include "test_main.h"

#include "i18n/i18n.h"
#include "utils/validators.h"

#include <QLineEdit>

using validators::EditingValue;

class TestValidators : public QObject
{
    Q_OBJECT
    L10n *l10n = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        l10n = new L10n(this);
        l10n->setLanguage(QStringLiteral("en"));
    }

    void validators_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Blank text passes for every kind: these validators judge the form of a value, not
        // whether one was given.
        for (const char *kind : {"phone", "mobile", "email"}) {
            QTest::addRow("%s empty", kind) << kind << "" << true;
            QTest::addRow("%s blanks", kind) << kind << "   " << true;
        }
        // The local form is a zero and eight more digits. The rows below break one part of it at a
        // time: the length, the characters inside, the leading zero.
        QTest::newRow("phone nine chars") << "phone" << "012345678" << true;
        QTest::newRow("phone trimmed") << "phone" << "  012345678 " << true;
        QTest::newRow("phone eight digits") << "phone" << "01234567" << false;
        QTest::newRow("phone ten digits") << "phone" << "0123456789" << false;
        QTest::newRow("phone inner blank") << "phone" << "0123 45678" << false;
        QTest::newRow("phone dash") << "phone" << "0123-45678" << false;
        QTest::newRow("phone no leading zero") << "phone" << "123456789" << false;
        // One ASCII zero and eight Arabic-Indic digits make the right length, and QChar::isDigit()
        // would accept them all. The row keeps the check to 0-9.
        QTest::newRow("phone arabic-indic digits") << "phone" << QStringLiteral("0١٢٣٤٥٦٧٨") << false;
        // The second accepted form is a plus and eleven digits; ten digits, or a zero right after
        // the plus, are refused.
        QTest::newRow("phone with its country code") << "phone" << "+37410123456" << true;
        QTest::newRow("phone plus ten digits") << "phone" << "+3741012345" << false;
        QTest::newRow("phone plus and a zero") << "phone" << "+012345678" << false;
        // A mobile number has only the form with the plus, so the same eleven digits without it
        // fail in the next row.
        QTest::newRow("mobile plus eleven") << "mobile" << "+37499123456" << true;
        QTest::newRow("mobile without plus") << "mobile" << "37499123456" << false;
        QTest::newRow("mobile inner blank") << "mobile" << "+374 99123456" << false;
        QTest::newRow("mobile ten digits") << "mobile" << "+3749912345" << false;
        QTest::newRow("email plain") << "email" << "ann@shop.am" << true;
        QTest::newRow("email dotted domain") << "email" << "ann@mail.shop.am" << true;
        QTest::newRow("email two at") << "email" << "ann@x@shop.am" << false;
        QTest::newRow("email blank inside") << "email" << "an n@shop.am" << false;
        // A dot is needed after the at sign. The next row has one only before it and fails as
        // well.
        QTest::newRow("email no dot after at") << "email" << "ann@shop" << false;
        QTest::newRow("email dot only before at") << "email" << "a.nn@shop" << false;
    }
    void validators()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // All three functions share one signature, so one pointer can hold the chosen one. A kind
        // other than "phone" and "mobile" runs as email.
        const auto check = kind == u"phone"    ? &validators::validatePhone
                           : kind == u"mobile" ? &validators::validateMobile
                                               : &validators::validateEmail;
        const auto result = check(text);
        // An empty result means accepted, hence the negation.
        QCOMPARE(!result.has_value(), valid);
        // Reading *result is sound here, as the compare above has already left the test if there
        // was no message. The kind is the end of the key: "phone" looks up "validate.phone".
        if (!valid)
            QCOMPARE(*result, i18n::tr(QStringLiteral("validate.") + kind));
    }

    // A missing value is a case of its own beside the empty text in the rows above.
    void missingValueIsValid()
    {
        QVERIFY(!validators::validatePhone(std::nullopt));
        QVERIFY(!validators::validateMobile(std::nullopt));
        QVERIFY(!validators::validateEmail(std::nullopt));
    }

    void mobileFormatter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expectedCursor");
        // Ten characters lose the blank and the dash, and the caret lands behind the eighth.
        QTest::newRow("paste with dash and blank") << "+374 99-12" << 10 << "+3749912" << 8;
        // Text that was changed puts the caret at its end: it stood before the 9 and is now behind
        // it, at 5 and not 4.
        QTest::newRow("later plus dropped") << "+374+9" << 5 << "+3749" << 5;
        QTest::newRow("lone plus stays") << "+" << 1 << "+" << 1;
        // Text that needs no change keeps the caret where it was, so editing in the middle is not
        // disturbed.
        QTest::newRow("unchanged keeps caret") << "+37499" << 2 << "+37499" << 2;
        QTest::newRow("arabic-indic digits removed") << QStringLiteral("+3٧4") << 3 << "+34" << 3;
    }
    void mobileFormatter()
    {
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        QFETCH(QString, text);
        QFETCH(int, expectedCursor);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(validators::formatMobileEdit({typed, cursor}), (EditingValue{text, expectedCursor}));
    }

    void digitsFormatterKeepsAsciiDigits()
    {
        // The plus, brackets, blank and Arabic-Indic three go, leaving 0, 9, 1, 2, 4 with the
        // caret at the end, 5. The second check is the unchanged case.
        QCOMPARE(validators::formatDigitsEdit({QStringLiteral("+0(91) 2٣4"), 3}), (EditingValue{QStringLiteral("09124"), 5}));
        QCOMPARE(validators::formatDigitsEdit({QStringLiteral("0912"), 2}), (EditingValue{QStringLiteral("0912"), 2}));
    }

    // The formatters filter what a person types into a real line edit.
    void formattersFilterALineEdit()
    {
        QLineEdit mobile;
        // QLineEdit hands its text and caret to validate() by reference, which is how a validator
        // can change what was typed and not just refuse it.
        mobile.setValidator(validators::mobileFormatter());
        // The keys arrive one by one, so the filter runs on each step and the second plus is
        // dropped as it is typed.
        QTest::keyClicks(&mobile, QStringLiteral("+374 99-1+2"));
        QCOMPARE(mobile.text(), QStringLiteral("+3749912"));
        QCOMPARE(mobile.cursorPosition(), 8);

        QLineEdit phone;
        phone.setValidator(validators::digitsFormatter());
        QTest::keyClicks(&phone, QStringLiteral("09a1-2"));
        QCOMPARE(phone.text(), QStringLiteral("0912"));
    }
};

KELO_TEST_MAIN(TestValidators)
#include "test_validators.moc"
