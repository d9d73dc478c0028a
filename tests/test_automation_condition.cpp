// The plain-words description of an automation's condition and the view that
// shows it: the audience, the checks, the custom fields, the tables read and
// the appointment note, found by patterns alone.
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/automations/condition.h"
#include "theme.h"
#include "ui/expansion_tile.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

QString t(const char *key) { return i18n::tr(key); }
QString tv(const char *key, const i18n::TrArgs &args) { return i18n::trv(QString::fromLatin1(key), args); }

} // namespace

// The data rows hand raw SQL text to describeAutCondition and compare one part of its answer:
// audience, checks, fields, sources or the appointment flag. view() then builds the widget from
// the same kind of text. Expected sentences are built from the translation keys, so a changed
// wording breaks no test, but a changed key or argument does.
class TestAutomationCondition : public QObject, test::ScreenFixture
{
    Q_OBJECT

    QStringList shownTexts(const char *name) const { return textsOf(shownAll<QLabel>(QString::fromLatin1(name))); }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    void init() { startClient(); }
    void cleanup() { endClient(); }

    void audience_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("audience");
        const QString active = t("a2.aud.active") + u' ';
        QTest::newRow("active flag alone") << u"c.is_active = 1"_s << active + t("a2.aud.contacts");
        QTest::newRow("leads without the flag") << u"c.contact_type = 'lead'"_s << t("a2.aud.leads");
        // Lead stands first in the text, yet the customers' noun is expected, so customers win
        // over leads. The flag counts in capitals and without blanks around the equals sign.
        QTest::newRow("customers and leads") << u"c.contact_type = 'lead' OR c.contact_type='customer' AND c.IS_ACTIVE=1"_s
                                              << active + t("a2.aud.customers");
        // The number has to be read to its end: a pattern that stopped after the 1 of 10 would put
        // the active word in front.
        QTest::newRow("flag of another number") << u"c.is_active = 10"_s << t("a2.aud.contacts");
    }

    void audience()
    {
        QFETCH(QString, sql);
        QFETCH(QString, audience);
        QCOMPARE(automation_screens::describeAutCondition(sql).audience, audience);
    }

    void checks_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("checks");
        // The number goes in as text, so a case can tell "7" from "007".
        const auto nArg = [](const char *key, const char *n) { return tv(key, {{u"n"_s, QString::fromLatin1(n)}}); };
        QTest::newRow("none") << u"c.is_active = 1"_s << QStringList();
        // One day ahead has a sentence of its own and is not worded as a number of days.
        QTest::newRow("tomorrow in capitals") << u"c.birthday = DATE(DATE_ADD(NOW(), INTERVAL 1 DAY))"_s
                                              << QStringList{t("a2.chk.tomorrow")};
        // The same 007 comes out in two ways: the sentence for days ahead shows 7, the one for
        // days back keeps the digits as written.
        QTest::newRow("007 ahead and back")
            << u"d = date_add(now(), interval 007 day) and e > date_sub(now(), interval 007 day)"_s
            << QStringList{nArg("a2.chk.inDays", "7"), nArg("a2.chk.withinDays", "007")};
        // The 30 days stand beside created_at and the null test belongs to the other clause. They
        // still make one sentence, because the whole text is searched and not clause by clause.
        QTest::newRow("no contact from another clause")
            << u"c.created_at > DATE_SUB(NOW(), INTERVAL 30 DAY) OR c.last_contacted_at IS NULL"_s
            << QStringList{nArg("a2.chk.noContact", "30")};
        // The next row shows that a span of 15 minutes has a sentence of its own. Beside
        // converted_at that sentence is dropped and the converted one stands alone.
        QTest::newRow("converted silences minutes")
            << u"c.converted_at >= date_sub(now(), interval 15 minute)"_s << QStringList{t("a2.chk.converted")};
        QTest::newRow("recent minutes") << u"c.created_at >= date_sub(now(), interval 15 minute)"_s
                                        << QStringList{nArg("a2.chk.recentMin", "15")};
        QTest::newRow("sum above") << u"HAVING SUM(amount) >= 1000"_s << QStringList{tv("a2.chk.sumGt", {{u"v"_s, u"1000"_s}})};
        QTest::newRow("sum below") << u"having sum(t.amount) <= 5.5"_s << QStringList{tv("a2.chk.sumLt", {{u"v"_s, u"5.5"_s}})};
        // The cast around the reference does not hide it, the key keeps its capital B, and >= is
        // shown as ≥.
        QTest::newRow("field compare keeps case")
            << u"cast(c.custom_fields->>'$.Budget' as decimal) >= 10"_s
            << QStringList{tv("a2.chk.fieldCmp", {{u"f"_s, u"Budget"_s}, {u"op"_s, u"≥"_s}, {u"v"_s, u"10"_s}})};
        QTest::newRow("field equality")
            << u"JSON_EXTRACT(c.custom_fields, '$.tier') = 'gold'"_s
            << QStringList{tv("a2.chk.fieldEq", {{u"f"_s, u"tier"_s}, {u"v"_s, u"gold"_s}})};
        QTest::newRow("appointment today")
            << u"json_extract(c.custom_fields, '$.appointment_date') = curdate()"_s << QStringList{t("a2.chk.today")};
        // The tier row has the same shape and gives an equality sentence. For appointment_date a
        // fixed date gives none; the row above gets one because it compares with today.
        QTest::newRow("appointment equality, no sentence")
            << u"json_extract(c.custom_fields, '$.appointment_date') = '2024-03-05'"_s << QStringList();
        // Today is written here as date(now()), but the text also holds an interval, so the today
        // sentence is left out. The two hours give no sentence either.
        QTest::newRow("today needs no interval")
            << u"json_extract(custom_fields, '$.appointment_date') = date(now()) and x > date_sub(now(), interval 2 hour)"_s
            << QStringList();
        // The value is shown in small letters. The alias must be o itself, so xo.status adds no
        // second sentence.
        QTest::newRow("order status") << u"o.status = 'Shipped' and xo.status = 'x'"_s
                                      << QStringList{tv("a2.chk.orderStatus", {{u"v"_s, u"shipped"_s}})};
    }

    void checks()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, checks);
        QCOMPARE(automation_screens::describeAutCondition(sql).checks, checks);
    }

    void fieldsSourcesAndAppointment()
    {
        const AutConditionInfo info = automation_screens::describeAutCondition(
            u"json_extract(c.custom_fields, '$.Budget') > 1 and c.custom_fields->>'$.Budget' and "
            "custom_fields -> '$.Budget' and custom_fields->'$.budget' and p.id in (select id from company_products) "
            "and exists (select 1 from customers_interactions_orders)"_s);
        // Three spellings of the reference to Budget give one entry, while budget in small letters
        // is a key of its own: keys are compared by exact case.
        QCOMPARE(info.customFields, (QStringList{u"Budget"_s, u"budget"_s}));
        // The text names the products table before the orders table, but orders come first in the
        // answer, so the order does not follow the text.
        QCOMPARE(info.sources, (QStringList{t("a2.src.orders"), t("a2.src.products")}));
        QVERIFY(!info.hasAppointment);
        QVERIFY(automation_screens::describeAutCondition(
                    u"SCHEDULED_ACTION in (select * from customers_interactions_communications)"_s).hasAppointment);
    }

    void view_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("head");
        QTest::addColumn<bool>("rawSql");
        QTest::addColumn<bool>("appointment");
        QTest::addColumn<QStringList>("fields");
        const QString activeContacts = t("a2.aud.active") + u' ' + t("a2.aud.contacts");
        // Blanks and a line break count as no condition: the head speaks of all contacts and there
        // is no SQL tile to open.
        QTest::newRow("blank") << u"  \n "_s << t("a2.condAll") << false << false << QStringList();
        QTest::newRow("no checks") << u"c.is_active = 1"_s
                                   << tv("a2.condHeadNoChecks", {{u"aud"_s, activeContacts}}) << true << false << QStringList();
        // The appointment date brings up the note but is not listed as a chip, and its comparison
        // gives no check, hence the head without checks.
        QTest::newRow("appointment, no chips")
            << u"json_extract(c.custom_fields, '$.appointment_date') = '1'"_s
            << tv("a2.condHeadNoChecks", {{u"aud"_s, t("a2.aud.contacts")}}) << true << true << QStringList();
        QTest::newRow("chips") << u"c.custom_fields->>'$.city' = 'x' and date_sub(now(), interval 3 day)"_s
                               << tv("a2.condHead", {{u"aud"_s, t("a2.aud.contacts")}}) << true << false
                               << QStringList{u"city"_s};
    }

    void view()
    {
        QFETCH(QString, sql);
        QFETCH(QString, head);
        QFETCH(bool, rawSql);
        QFETCH(bool, appointment);
        QFETCH(QStringList, fields);
        // The window has to be up before the lookups below, since Qt counts a widget as visible
        // only when its window is shown.
        QVERIFY(showWindow(QSize(700, 600)));
        place(new AutConditionView(sql, false));
        addStretch();
        QCOMPARE(shownTexts("autConditionHead"), QStringList{head});
        QCOMPARE(bool(shown(u"autApptNote"_s)), appointment);
        QStringList chips;
        if (QWidget *box = shown(u"autConditionFields"_s)) {
            for (QLabel *chip : test::shownChildren<QLabel>(box, u"autTag"_s))
                chips.append(chip->text());
        }
        QCOMPARE(chips, fields);
        auto *tile = shown<ExpansionTile>(u"autConditionSqlTile"_s);
        QCOMPARE(bool(tile), rawSql);
        // The blank condition ends here, as it has no tile.
        if (!tile)
            return;
        // Collapsed at first; opened, the condition as stored, selectable.
        QVERIFY(!shown(u"autConditionSql"_s));
        tile->setExpanded(true);
        auto *text = shown<QLabel>(u"autConditionSql"_s);
        QVERIFY(text);
        QCOMPARE(text->text(), sql);
        // A condition may hold < and >, which a label left to guess the format could take for
        // markup.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    }
};

KELO_TEST_MAIN(TestAutomationCondition)
#include "test_automation_condition.moc"
