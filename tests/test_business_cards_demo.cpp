// The demo server's business cards, for trying the cards page by hand: the
// seeded cards with the base address of their pages, every card's values
// found in its code, a public page that counts its views (an inactive one
// is not served), a preview rendered from typed code, and the refusals of
// a save by their codes.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/business_card.h"
#include "models/card_fields.h"
#include "models/readers.h"

using namespace Qt::StringLiterals;

class TestBusinessCardsDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    CardList cards() { return CardList::fromReply(demo->api(u"GET"_s, u"/business-cards"_s).body); }

private Q_SLOTS:
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void seededCardsAndTheirPages()
    {
        const CardList list = cards();
        QCOMPARE(list.cards.size(), 4);
        QCOMPARE(list.baseUrl, std::optional<QString>(u"/c/"_s));
        QCOMPARE(std::count_if(list.cards.begin(), list.cards.end(), [](const BusinessCard &c) { return !c.isActive; }), 1);
        for (const BusinessCard &card : list.cards) {
            QVERIFY2(business_cards::isValidSlug(card.slug), qPrintable(card.slug));
            const Json stored = demo->api(u"GET"_s, u"/business-cards/"_s + QString::number(card.id)).body["data"];
            const CardPayload code = CardPayload::fromJson(stored);
            const QList<card_fields::Field> fields =
                card_fields::Extractor::extractAll(card_fields::CardCode{code.html, code.css, code.js});
            QVERIFY2(fields.size() >= 5, qPrintable(card.slug));   // photo, name, role and links
            const DemoReply page = demo->call(u"GET"_s, u"/c/"_s + card.slug);
            QCOMPARE(page.status, card.isActive ? 200 : 404);
        }
        QCOMPARE(cards().cards.first().views, list.cards.first().views + 1);
        QCOMPARE(demo->call(u"GET"_s, u"/uploads/cards/anahit.svg"_s).contentType, QByteArray("image/svg+xml"));
    }

    void aPreviewOfTypedCode()
    {
        const CardPayload typed = CardPayload::typed(u"Test"_s, u"test"_s, u"<h1>Hello preview</h1>"_s, u"h1{}"_s,
                                                     QString(), true);
        const DemoReply reply = demo->api(u"POST"_s, u"/business-cards/preview"_s, typed.body());
        const QString url = models::textAt(reply.body, "url");
        QVERIFY(url.startsWith(u"/c/preview/"_s));
        const DemoReply page = demo->call(u"GET"_s, url);
        QVERIFY(page.bytes.contains("<h1>Hello preview</h1>"));
        QVERIFY(models::textAt(demo->api(u"POST"_s, u"/business-cards/1/preview"_s, Json::object()).body, "url")
                    .startsWith(u"/c/preview/"_s));
    }

    void refusalsOfASave_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("code");
        QTest::newRow("taken in another case") << u"ARAM"_s << 10 << u"SLUG_TAKEN"_s;
        QTest::newRow("reserved") << u"preview"_s << 10 << u"SLUG_RESERVED"_s;
        QTest::newRow("malformed") << u"a/b"_s << 10 << u"SLUG_INVALID"_s;
        QTest::newRow("missing") << QString() << 10 << u"SLUG_REQUIRED"_s;
        QTest::newRow("code too large") << u"big"_s << 500001 << u"CODE_TOO_LARGE"_s;
        QTest::newRow("saved") << u"new-card"_s << 10 << QString();
    }

    void refusalsOfASave()
    {
        QFETCH(QString, slug);
        QFETCH(int, size);
        QFETCH(QString, code);
        const CardPayload typed{u"T"_s, slug, QString(size, u'x'), QString(), QString(), true};
        const DemoReply reply = demo->api(u"POST"_s, u"/business-cards"_s, typed.body());
        QCOMPARE(models::textAt(reply.body, "code"), code);
        QCOMPARE(reply.status == 200, code.isEmpty());
        // Its own slug is no refusal for a card saved again.
        QCOMPARE(demo->api(u"PUT"_s, u"/business-cards/2"_s, CardPayload{u"Aram"_s, u"aram"_s, {}, {}, {}, true}.body()).status,
                 200);
    }
};

KELO_TEST_MAIN(TestBusinessCardsDemo)
#include "test_business_cards_demo.moc"
