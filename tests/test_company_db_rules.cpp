// The company database's rules without any screen: reading categories and
// companies leniently, category icons, digit grouping, the landline rule, the
// list query, the purchase request and the bulk-send hand-over.
#include "json_fixtures.h"
#include "test_main.h"

#include "models/company_db.h"

using namespace Qt::StringLiterals;

namespace {

// Turns the query into key=value texts in their order, so one comparison catches a wrong value, a
// wrong position and an item that should have been left out.
QStringList itemsOf(const Query &query)
{
    QStringList items;
    for (const auto &[key, value] : query)
        items.append(key + u'=' + value);
    return items;
}

using test::quoted;

} // namespace

// Each slot with a matching _data slot runs once per row of that table. The functions tested here
// take plain values, so no set-up is needed between rows.
class TestCompanyDbRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoryIcon_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::newRow("rule 1 in any letter case") << u"Real Estate Agency"_s << u"home_work"_s;
        QTest::newRow("Armenian keyword") << u"Դեղատներ"_s << u"medication"_s;
        // Ignoring letter case has to work beyond ASCII, since category names also come in
        // Cyrillic and Armenian.
        QTest::newRow("Cyrillic upper case") << u"РЕСТОРАНЫ"_s << u"restaurant"_s;
        // Keywords match anywhere in the text, not just as whole words: "Cargo" contains "car". A
        // short new keyword can therefore catch unrelated names.
        QTest::newRow("a keyword inside a longer word") << u"Cargo"_s << u"directions_car"_s;
        // The text fits both the hotel and the restaurant keywords, and the earlier rule decides.
        // Reordering the rules can change icons.
        QTest::newRow("the first of several rules wins") << u"Hotel restaurant"_s << u"hotel"_s;
        QTest::newRow("alternation group of rule 33") << u"գինու գործարան"_s << u"wine_bar"_s;
        QTest::newRow("last rule") << u"Phone repair"_s << u"build"_s;
        // Text that fits no rule, including empty text, gets the general icon, so callers need no
        // check of their own.
        QTest::newRow("no rule") << u"Miscellaneous"_s << u"apartment"_s;
        QTest::newRow("empty text") << QString() << u"apartment"_s;
    }

    void categoryIcon()
    {
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QCOMPARE(cdb::categoryIcon(text), icon);
    }

    void groupDigits_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << u"0"_s;
        QTest::newRow("40") << qint64(40) << u"40"_s;
        // The largest value without a separator. The next row, 1000, is the first to need one.
        QTest::newRow("999") << qint64(999) << u"999"_s;
        QTest::newRow("1000") << qint64(1000) << u"1 000"_s;
        QTest::newRow("49360") << qint64(49360) << u"49 360"_s;
        QTest::newRow("1234567") << qint64(1234567) << u"1 234 567"_s;
        // The sign is not counted as a digit. Six digits make two full groups, and no space may
        // appear between the minus and the first group.
        QTest::newRow("negative keeps its sign apart") << qint64(-123456) << u"-123 456"_s;
    }

    void groupDigits()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(cdb::groupDigits(value), text);
    }

    // Spaces, brackets and dashes don't matter. A leading 374 or 0 is taken off before the area
    // prefix is looked at, so the same number is recognised in its national and international
    // forms.
    void landline_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("landline");
        QTest::newRow("country code, prefix 10") << u"+374 10 545454"_s << true;
        QTest::newRow("country code without plus") << u"37410545454"_s << true;
        QTest::newRow("trunk 0, prefix 312") << u"0312 5 44 33"_s << true;
        QTest::newRow("trunk 0, prefix 60") << u"060 274411"_s << true;
        QTest::newRow("prefix 2") << u"(0222) 2-11-22"_s << true;
        // A first digit of 3 is not enough to decide: 312 above is a landline prefix, while 33 is
        // not.
        QTest::newRow("prefix 33 is mobile") << u"+374 33 123456"_s << false;
        QTest::newRow("prefix 93") << u"093 123456"_s << false;
        QTest::newRow("prefix 77") << u"+37477345678"_s << false;
        QTest::newRow("foreign with plus") << u"+1 212 555 0100"_s << false;
        // The digits after the plus belong to another country's code and must not be read as a
        // local prefix.
        QTest::newRow("foreign 3 prefix") << u"+33 1 23 45 67 89"_s << false;
        QTest::newRow("no digits") << u"call us"_s << false;
        // Taking off 374 and then the 0 leaves the single digit 1, which is too short to be
        // matched to a prefix.
        QTest::newRow("one digit left") << u"+374 0 1"_s << false;
        QTest::newRow("blank") << u"   "_s << false;
    }

    void landline()
    {
        QFETCH(QString, phone);
        QFETCH(bool, landline);
        QCOMPARE(cdb::isLandline(phone), landline);
    }

    void readsCategories()
    {
        // The entries mix types on purpose: numbers as strings, 1 for true, null, and an entry
        // that is not an object.
        const CdbCategories list = CdbCategories::fromReply(test::j(R"({"success": true, "data": [
            {"id": 4, "name": "Pharmacies", "name_hy": "Դեղատներ", "companies_count": "1234", "has_access": 1},
            "not an object",
            {"id": 5, "name": "Hotels", "name_hy": null, "pending_request": true},
            {"id": "6", "name": "Misc", "name_hy": "", "has_access": true, "pending_request": true},
            {}]})"));
        QCOMPARE(list.unitPrice, 40);   // missing
        // Of the five entries only the plain string is dropped. The empty object stays as a
        // category with default values.
        QCOMPARE(list.categories.size(), 4);
        const CdbCategory &pharmacies = list.categories.at(0);
        QCOMPARE(pharmacies.companiesCount, 1234);
        QCOMPARE(pharmacies.nameHy, u"Դեղատներ"_s);
        QCOMPARE(pharmacies.access(), CategoryAccess::open);
        const CdbCategory &hotels = list.categories.at(1);
        // Null and empty are treated differently: null or missing takes the name, while an empty
        // string is kept as it is, as the third category shows.
        QCOMPARE(hotels.nameHy, u"Hotels"_s);            // null: the name
        QCOMPARE(hotels.companiesCount, 0);
        QCOMPARE(hotels.access(), CategoryAccess::pending);
        const CdbCategory &misc = list.categories.at(2);
        QCOMPARE(misc.id, 6);
        QCOMPARE(misc.nameHy, QString());                 // empty stays empty
        QCOMPARE(cdb::categoryIcon(misc.nameHy), u"apartment"_s);
        QCOMPARE(misc.access(), CategoryAccess::open);    // access wins over pending
        // With neither access nor a pending request, as in the empty object, the category is one
        // to buy.
        QCOMPARE(list.categories.at(3).access(), CategoryAccess::toBuy);

        // The price is read even when data is not a list. In that case there are no categories,
        // and an object in its place is not taken as a single row.
        QCOMPARE(CdbCategories::fromReply(test::j(R"({"unit_price": 55, "data": {"id": 1}})")).unitPrice, 55);
        QVERIFY(CdbCategories::fromReply(test::j(R"({"unit_price": "x", "data": {"id": 1}})")).categories.isEmpty());
        // A price that can't be read as a number gets the same default as a missing one.
        QCOMPARE(CdbCategories::fromReply(test::j(R"({"unit_price": "x"})")).unitPrice, 40);
    }

    void readsCompanies()
    {
        // Single quotes stand for double ones (raw strings with addresses confuse moc).
        const CdbCompany c = CdbCompany::fromJson(quoted(
            "{'id': 7, 'phones': [{'phone': '+374 10 111111'}, '', 93123456, {'number': 'x'}, ' 060 274411 '],"
            " 'social_media': [{'platform': 'facebook', 'url': 'https://fb.com/a'}, {'url': 'https://x.am'},"
            "                  {'platform': 'instagram'}, 'https://site.am', ''],"
            " 'images': [{'url': 'https://img/1.jpg'}, {'url': null, 'image_url': '/up/2.jpg'}, {'image_url': ''},"
            "            'https://img/3.jpg'],"
            " 'email': null}"));
        // The reply has no name, and a dash stands in for it so that there is something to show.
        QCOMPARE(c.name, u"—"_s);
        // Five entries give three phones. The number becomes text, the empty string and the object
        // without a phone key are dropped, and the spaces around the last one are kept.
        QCOMPARE(c.phones, (QStringList{u"+374 10 111111"_s, u"93123456"_s, u" 060 274411 "_s}));
        // A link needs a url, so the entry with only a platform and the empty string are dropped.
        // A plain string counts as the url, and a missing platform becomes "link".
        QCOMPARE(c.socialLinks.size(), 3);
        QCOMPARE(c.socialLinks.at(0).platform, u"facebook"_s);
        QCOMPARE(c.socialLinks.at(1).platform, u"link"_s);
        QCOMPARE(c.socialLinks.at(2).url, u"https://site.am"_s);
        // image_url is used where url is null, and an entry with neither is dropped.
        QCOMPARE(c.images, (QStringList{u"https://img/1.jpg"_s, u"/up/2.jpg"_s, u"https://img/3.jpg"_s}));
        QCOMPARE(c.email, QString());

        // Entries without a usable city are dropped, but repeats are kept: Gyumri is listed twice,
        // in the order of the reply.
        QCOMPARE(cdb::citiesFromReply(test::j(R"({"data": [{"city": "Gyumri"}, "Yerevan", {"city": ""}, {"name": "x"}, "Gyumri"]})")),
                 (QStringList{u"Gyumri"_s, u"Yerevan"_s, u"Gyumri"_s}));
    }

    void companiesQuery_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("city");   // "-" for none
        QTest::addColumn<QStringList>("items");
        QTest::newRow("category always") << QString() << u"-"_s
                                         << QStringList{u"page=3"_s, u"limit=20"_s, u"category_id=9"_s};
        // The city here is present but empty, unlike the "-" of the row above, and both must leave
        // the city out of the query.
        QTest::newRow("blank search, empty city") << u"   "_s << QString()
                                                  << QStringList{u"page=3"_s, u"limit=20"_s, u"category_id=9"_s};
        QTest::newRow("trimmed search and city") << u"  Lavash "_s << u"Gyumri"_s
                                                 << QStringList{u"page=3"_s, u"limit=20"_s, u"search=Lavash"_s,
                                                                u"category_id=9"_s, u"city=Gyumri"_s};
    }

    void companiesQuery()
    {
        QFETCH(QString, search);
        QFETCH(QString, city);
        QFETCH(QStringList, items);
        // The dash is turned into no value at all, which lets a table of plain strings tell a
        // missing city from an empty one.
        const CdbCompanyFilter filter{search, 9, city == u"-" ? std::nullopt : std::optional<QString>(city)};
        QCOMPARE(itemsOf(cdb::companiesQuery(3, filter)), items);
    }

    void purchase_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<qint64>("unitPrice");
        QTest::addColumn<bool>("canBuy");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("body");
        // The total is the company count times the unit price: 1234 * 40 = 49360. The limit key is
        // built from the id, 12.
        QTest::newRow("Armenian name in the note")
            << uR"({"id": 12, "name": "Pharmacies", "name_hy": "Դեղատներ", "companies_count": 1234})"_s << qint64(40) << true
            << qint64(49360) << uR"({"limit_key":"cdb_category_12","quantity":1234,"note":"Ընկերությունների ցանկ — Դեղատներ"})"_s;
        QTest::newRow("no Armenian name: the name")
            << uR"({"id": 3, "name": "Hotels", "companies_count": 2})"_s << qint64(55) << true << qint64(110)
            << uR"({"limit_key":"cdb_category_3","quantity":2,"note":"Ընկերությունների ցանկ — Hotels"})"_s;
        // An empty Armenian name is not replaced by the name, so the note ends right after the
        // dash and its space.
        QTest::newRow("empty Armenian name")
            << uR"({"id": 3, "name": "Hotels", "name_hy": "", "companies_count": 1})"_s << qint64(40) << true << qint64(40)
            << uR"({"limit_key":"cdb_category_3","quantity":1,"note":"Ընկերությունների ցանկ — "})"_s;
        QTest::newRow("no companies: nothing to buy") << uR"({"id": 5, "name": "Empty"})"_s << qint64(40) << false
                                                     << qint64(0) << QString();
        // A count below zero is handled like zero: the total is 0, not -3 * 40 = -120, and nothing
        // can be bought.
        QTest::newRow("negative count") << uR"({"id": 5, "companies_count": -3})"_s << qint64(40) << false
                                        << qint64(0) << QString();
    }

    void purchase()
    {
        QFETCH(QString, category);
        QFETCH(qint64, unitPrice);
        QFETCH(bool, canBuy);
        QFETCH(qint64, total);
        QFETCH(QString, body);
        const CdbCategory c = CdbCategory::fromJson(Json::parse(category.toStdString()));
        QCOMPARE(cdb::canBuy(c), canBuy);
        QCOMPARE(cdb::purchaseTotal(c, unitPrice), total);
        // A request body only has meaning for a category that can be bought, so the last two rows
        // leave it blank and it is not compared.
        if (canBuy)
            QCOMPARE(QString::fromStdString(cdb::purchaseRequestBody(c).dump()), body);
    }

    void bulkHandOver_data()
    {
        QTest::addColumn<QList<qint64>>("selected");
        QTest::addColumn<QString>("filters");
        QTest::addColumn<int>("count");
        // The ids are sorted neither up nor down, so any sorting on the way would show. The
        // search, category and city of the filter are left out.
        QTest::newRow("ticked ids alone, in ticking order")
            << QList<qint64>{31, 4, 107} << uR"({"company_ids":"31,4,107"})"_s << 3;
        // The filter goes along without page or limit, because a send covers all matching
        // companies and not one page. The search is trimmed here too, from " Lavash " to "Lavash".
        QTest::newRow("nothing ticked: the filter") << QList<qint64>{}
                                                    << uR"({"search":"Lavash","category_id":"9","city":"Gyumri"})"_s << 0;
    }

    void bulkHandOver()
    {
        QFETCH(QList<qint64>, selected);
        QFETCH(QString, filters);
        QFETCH(int, count);
        const CdbCompanyFilter filter{u" Lavash "_s, 9, u"Gyumri"_s};
        const CdbBulkHandOver handOver = cdb::bulkHandOver(selected, filter, u"viber"_s);
        QCOMPARE(QString::fromStdString(handOver.filters.dump()), filters);
        QCOMPARE(handOver.selectedCount, count);
        QCOMPARE(handOver.basePath, u"/cdb-companies"_s);
        QCOMPARE(handOver.channel, u"viber"_s);
        // The hand-over carries placeholders for all three channels whichever one was chosen. The
        // two messaging channels share a set, while email offers the address in place of the city
        // and category.
        const QStringList messaging{u"{company}"_s, u"{city}"_s, u"{category}"_s};
        QCOMPARE(handOver.placeholders.value(u"sms"_s), messaging);
        QCOMPARE(handOver.placeholders.value(u"viber"_s), messaging);
        QCOMPARE(handOver.placeholders.value(u"email"_s), (QStringList{u"{company}"_s, u"{email}"_s}));
    }
};

// As moc generates code for the class above, its output is included at the end, once the class is
// fully declared.
KELO_TEST_MAIN(TestCompanyDbRules)
#include "test_company_db_rules.moc"
