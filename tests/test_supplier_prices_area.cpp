// A supplier's prices without a window: the readers of price lists,
// versions, price items and share links (the effective status, a bare date
// valid through its day, the address of a reply that names none), the
// request bodies, what the supplier's tabs ask by right, the price list's
// page (its reads, the items read once, stale replies dropped, one action
// at a time, the manual entry's draft) and a share link's review.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "supplier_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/suppliers/price_list_area.h"
#include "areas/suppliers/share_review_area.h"
#include "areas/suppliers/supplier_area.h"
#include "i18n/i18n.h"
#include "models/supplier_prices.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::suppliers;
using namespace supplier_prices;

namespace {

// Checks the supplier price code in two ways: readers and body builders are called directly on
// JSON, while SupplierArea, PriceListArea and ShareReviewArea run against a scripted server. A
// test with an area scripts its replies, builds the area, awaits or starts an action, then
// compares both the result and the requests recorded. The same ids return throughout: supplier 7,
// price list 4, draft version 9, latest published version 8 and share link 3. Tests of overlapping
// actions hold a reply back, act again meanwhile, then release it.
const QStringList kAllRights{u"supplier_prices.view"_s, u"supplier_prices.edit"_s, u"supplier_costs.view"_s,
                             u"supplier_prices.publish"_s, u"supplier_shares.manage"_s};

// Builds the expected message from the same translation key as the area, with the server's text in
// the "e" slot, so the tests don't depend on the wording of the translation.
QString withE(const char *key, const QString &e) { return i18n::trv(QString::fromLatin1(key), {{u"e"_s, e}}); }

// Bodies are compared as text, which makes the order of members count as well as their values, and
// tells 5.0 from 5.
QString dumpOf(const Json &value) { return QString::fromStdString(value.dump()); }

// The moment the status tests look from: late in the evening of 10 May 2026.
QDateTime evening() { return QDateTime(QDate(2026, 5, 10), QTime(23, 30)); }

// Items not read yet and items read as empty both give an empty list here, so a test that needs
// the difference checks has_value() itself.
QStringList itemNames(const std::optional<QList<PriceItem>> &items)
{
    QStringList names;
    for (const PriceItem &item : items.value_or(QList<PriceItem>()))
        names << item.name;
    return names;
}

// Carries no expiry date, so whether it can be answered rests on its status alone, whatever moment
// the test passes in.
ShareLink submittedLink()
{
    return ShareLink::fromJson(test::j(R"({"id": 3, "status": "submitted"})"));
}

} // namespace

// Qt Test runs each slot once per row of its _data partner, with init() and cleanup() around every
// row, so rows share no client and no recorded requests. The _data slots run before init() and
// can't use the client or the server.
class TestSupplierPricesArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    void servePage()
    {
        // Scripts only the two reads that open a price list's page; a test that touches a
        // version's items adds those replies itself.
        server->onJson(GET, priceListAt(4), test::envelope(test::j(kPriceList)));
        server->onJson(GET, versionsOf(4), test::envelope(test::j(kVersions)));
    }

private Q_SLOTS:
    // Runs once before any test and any _data slot, so the expected texts built in the tables and
    // those built by the areas come from one language.
    void initTestCase() { useEnglishLight(this); }
    void init()
    {
        startClient();
        // When this check fails, Qt Test skips the test itself. Tests about rights sign in again
        // with fewer of them.
        QVERIFY(signIn(u"staff"_s, kAllRights));
    }
    void cleanup() { endClient(); }

    // ---- Readers ------------------------------------------------------------------------------

    void theEffectiveStatus_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QString>("status");
        // Seen from 23:30 on 10 May, noon on 11 May is still ahead.
        QTest::newRow("open until tomorrow") << QByteArray(R"({"status": "active", "expires_at": "2026-05-11T12:00:00"})") << u"active"_s;
        QTest::newRow("capitals count") << QByteArray(R"({"status": "ACTIVE"})") << u"active"_s;
        QTest::newRow("no status at all") << QByteArray(R"({"status": ""})") << u"active"_s;
        QTest::newRow("the alias key") << QByteArray(R"({"workflow_status": "submitted"})") << u"submitted"_s;
        // The Z makes this a UTC moment while evening() is local time; the gap of well over a day
        // keeps the row true in every time zone.
        QTest::newRow("open, past its moment") << QByteArray(R"({"status": "active", "expires_at": "2026-05-09T00:00:00Z"})") << u"expired"_s;
        // A link sent back for changes is still open to the supplier, so it expires like an active
        // one. The three rows after it have a past date too and keep their status.
        QTest::newRow("sent back, past") << QByteArray(R"({"status": "changes_requested", "expires_at": "2026-05-01"})") << u"expired"_s;
        QTest::newRow("submitted never expires") << QByteArray(R"({"status": "submitted", "expires_at": "2026-05-01"})") << u"submitted"_s;
        QTest::newRow("accepted, past") << QByteArray(R"({"status": "accepted", "expires_at": "2026-05-01"})") << u"accepted"_s;
        QTest::newRow("revoked, past") << QByteArray(R"({"status": "revoked", "expires_at": "2026-05-01"})") << u"revoked"_s;
        // Text that isn't a date counts as no expiry at all, not as one already past.
        QTest::newRow("no date keeps its status") << QByteArray(R"({"status": "active", "expires_at": "soon"})") << u"active"_s;
        // The date alone means until the following midnight, so at 23:30 on that same day the link
        // has half an hour left.
        QTest::newRow("a bare date is valid through its day") << QByteArray(R"({"status": "active", "expires_at": "2026-05-10"})") << u"active"_s;
        QTest::newRow("a bare date of yesterday") << QByteArray(R"({"status": "active", "expires_at": "2026-05-09"})") << u"expired"_s;
        // Were 30 February rolled over into early March, the link would read as expired by May;
        // the expected status shows that the date is dropped instead.
        QTest::newRow("a date that does not exist") << QByteArray(R"({"status": "active", "expires_at": "2026-02-30"})") << u"active"_s;
    }
    void theEffectiveStatus()
    {
        QFETCH(QByteArray, link);
        QFETCH(QString, status);
        // The present moment is passed in, so the result doesn't depend on the clock of the
        // machine running the test.
        QCOMPARE(effectiveStatus(ShareLink::fromJson(test::j(link)), evening()), status);
    }

    void aBareDateEndsAtTheNextMidnight()
    {
        QCOMPARE(shareExpiry(u"2026-05-10"_s), std::optional<QDateTime>(QDate(2026, 5, 11).startOfDay()));
        QCOMPARE(shareExpiry(QString()), std::nullopt);
        // Two rules meet here: a link without a status counts as active, and the expiry moment
        // itself is already too late. At exactly 00:00 on 11 May the link is expired.
        QCOMPARE(effectiveStatus(ShareLink::fromJson(test::j(R"({"expires_at": "2026-05-10"})")),
                                 QDate(2026, 5, 11).startOfDay()),
                 u"expired"_s);
    }

    void aLinksCard_data()
    {
        QTest::addColumn<QByteArray>("link");
        // A QVariant column can hold "no label" as an invalid value, which a QString column
        // couldn't keep apart from an empty label.
        QTest::addColumn<QVariant>("label");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("listId");
        // Without any hint the key shows as four bullets, and without a price list the id shows as
        // a dash, so neither field is left blank.
        QTest::newRow("nothing but an id") << QByteArray(R"({"id": 3})") << QVariant() << u"\u2022\u2022\u2022\u2022"_s << u"—"_s;
        QTest::newRow("an empty label stays empty") << QByteArray(R"({"label": "", "token_prefix": "ab12", "price_list_id": 4})")
                                                    << QVariant(QString()) << u"ab12"_s << u"4"_s;
        // Both members are present, and token_hint wins over token_prefix.
        QTest::newRow("the hint first") << QByteArray(R"({"label": "Q2", "token_hint": "zz", "token_prefix": "ab"})")
                                        << QVariant(u"Q2"_s) << u"zz"_s << u"—"_s;
    }
    void aLinksCard()
    {
        QFETCH(QByteArray, link);
        QFETCH(QVariant, label);
        QFETCH(QString, hint);
        QFETCH(QString, listId);
        const ShareLink read = ShareLink::fromJson(test::j(link));
        // The label is optional in the link; it is turned into the invalid or filled QVariant that
        // the table uses.
        QCOMPARE(read.label ? QVariant(*read.label) : QVariant(), label);
        QCOMPARE(read.keyHint, hint);
        QCOMPARE(read.priceListId, listId);
    }

    void theAddressOfAReply_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("address");
        // The token is there as well, which proves that an address from the server goes before one
        // built from the key.
        QTest::newRow("the server's address") << QByteArray("{\"share_url\": \"https://f.example/s/1\", \"token\": \"k\"}")
                                              << u"https://f.example/s/1"_s;
        // An empty share_url counts as missing, so the address is built from the token. ORIGIN is
        // plain text given as the origin, which keeps this reader free of the client.
        QTest::newRow("a key: the form on the origin") << QByteArray(R"({"share_url": "", "token": "k1"})")
                                                       << u"ORIGIN/supplier-form.html#key=k1"_s;
        QTest::newRow("the public token") << QByteArray(R"({"public_token": "p2"})") << u"ORIGIN/supplier-form.html#key=p2"_s;
        QTest::newRow("neither is no address") << QByteArray(R"({"id": 3})") << QString();
        // A list in place of the object must give no address rather than fail on a member lookup.
        QTest::newRow("no object is no address") << QByteArray(R"(["k"])") << QString();
    }
    void theAddressOfAReply()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, address);
        const std::optional<QString> made = shareAddress(test::j(data), u"ORIGIN"_s);
        QCOMPARE(made.value_or(QString()), address);
        // The line before treats no address and an empty one alike; this one demands that a reply
        // without an address gives nullopt, not an empty string.
        QCOMPARE(made.has_value(), !address.isEmpty());
    }

    void versionsAndItemsAsRead()
    {
        // The last element is a bare number, which the reader skips: four elements give three
        // versions.
        const QList<PriceVersion> versions = readVersions(test::envelope(test::j(R"([
            {"id": 5}, {"id": 6, "status": "", "version_number": 4, "label": "Q2"}, {"id": 7, "status": "Published"}, 1])")));
        QCOMPARE(versions.size(), 3);
        // A missing status makes a draft, while an empty one, on the next version, makes neither a
        // draft nor a published version. The title uses the version number when there is one and
        // otherwise the id, so id 5 alone gives v5.
        QVERIFY(versions.at(0).isDraft());
        QCOMPARE(versions.at(0).title(), u"v5"_s);
        QVERIFY(!versions.at(1).isDraft() && !versions.at(1).isPublished());
        QCOMPARE(versions.at(1).title(), u"v4 · Q2"_s);
        QVERIFY(versions.at(2).isPublished() && !versions.at(2).isDraft());

        // Each member is given in an awkward form: the id as a number, the unit with spaces and
        // capitals, the price with a needless fraction. A full timestamp is cut to its day, but
        // 2026-3-1 is not in that shape and stays as it was.
        const PriceItem item = PriceItem::fromJson(test::j(R"({"id": 51, "catalog_item_id": 15, "unit": " KG ",
            "price": 3900.0, "tax_rate": 20, "effective_from": "2026-03-14T09:30:00Z", "effective_to": "2026-3-1"})"));
        QCOMPARE(item.catalogItemId, u"15"_s);
        QCOMPARE(item.unit, u"kg"_s);
        QCOMPARE(item.price, u"3900"_s);
        QCOMPARE(item.tax, u"20"_s);
        QCOMPARE(item.from, u"2026-03-14"_s);
        QCOMPARE(item.to, u"2026-3-1"_s);
        // A null unit becomes pieces, and a missing name becomes a dash.
        QCOMPARE(PriceItem::fromJson(test::j(R"({"unit": null})")).unit, u"pcs"_s);
        QCOMPARE(PriceItem::fromJson(Json::object()).name, u"—"_s);
    }

    void aListCapsItsRows()
    {
        // The same rows go through both readers. Price items stop at kMaxRows, so ten of these are
        // left out, and share events stop at their own limit, kShownEvents.
        Json rows = Json::array();
        for (int i = 0; i < kMaxRows + 10; ++i)
            rows.push_back(Json::object({{"id", i}}));
        QCOMPARE(readPriceItems(test::envelope(rows)).size(), kMaxRows);
        QCOMPARE(readShareEvents(test::envelope(rows)).size(), kShownEvents);
    }

    // ---- Bodies -------------------------------------------------------------------------------

    void thePriceItemBody_data()
    {
        QTest::addColumn<QStringList>("typed");   // price, discount, tax, shipping, unit
        QTest::addColumn<QByteArray>("body");
        // Any tax above zero sets tax_included to 1. The typed 5 is expected back as 5.0, since
        // these numbers are sent as floating point.
        QTest::newRow("a tax of 20 is included")
            << QStringList{u"12.5"_s, u"5"_s, u"20"_s, u"150"_s, u"kg"_s}
            << QByteArray(R"({"catalog_item_id": "15", "unit": "kg", "unit_price": 12.5, "discount_percent": 5.0,
                "tax_rate": 20.0, "tax_included": 1, "availability": "in_stock", "shipping_cost_per_unit": 150.0,
                "effective_from": "2026-06-01", "effective_to": null})");
        // A shipping cost of a single space is blank, just like an empty one, and becomes null
        // rather than 0.
        QTest::newRow("blank numbers are null, no tax")
            << QStringList{u"900"_s, QString(), QString(), u" "_s, u"pallet"_s}
            << QByteArray(R"({"catalog_item_id": "15", "unit": "pallet", "unit_price": 900.0, "discount_percent": null,
                "tax_rate": null, "tax_included": 0, "availability": "in_stock", "shipping_cost_per_unit": null,
                "effective_from": "2026-06-01", "effective_to": null})");
        // A typed tax of 0 is sent as 0.0, unlike a blank one, which is null; both leave
        // tax_included at 0. The price 1e3 shows that an exponent is accepted and means 1000.
        QTest::newRow("a tax of 0 is not included, a blank unit is pieces")
            << QStringList{u"1e3"_s, QString(), u"0"_s, QString(), u" "_s}
            << QByteArray(R"({"catalog_item_id": "15", "unit": "pcs", "unit_price": 1000.0, "discount_percent": null,
                "tax_rate": 0.0, "tax_included": 0, "availability": "in_stock", "shipping_cost_per_unit": null,
                "effective_from": "2026-06-01", "effective_to": null})");
    }
    void thePriceItemBody()
    {
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, body);
        PriceItemInput in;
        in.catalogItemId = u"15"_s;
        in.price = typed.at(0);
        in.discount = typed.at(1);
        in.tax = typed.at(2);
        in.shipping = typed.at(3);
        in.unit = typed.at(4);
        in.availability = u"in_stock"_s;
        // The spaces must not reach the body. The end date is left unset and is expected as null.
        in.from = u" 2026-06-01 "_s;
        QCOMPARE(dumpOf(priceItemBody(in)), dumpOf(test::j(body)));
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("a point") << u" 12.5 "_s << true;
        // A decimal comma is refused, not read as a point and not cut off to 12.
        QTest::newRow("a comma") << u"12,5"_s << false;
        QTest::newRow("a word") << u"abc"_s << false;
        QTest::newRow("empty") << QString() << false;
        // JSON has no way to write NaN or an infinity, so these words must be refused even where a
        // number parser might take them.
        QTest::newRow("not a number") << u"NaN"_s << false;
        QTest::newRow("an infinity") << u"Infinity"_s << false;
    }
    void typedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(typedNumber(text).has_value(), number);
    }

    void theOtherBodies()
    {
        // The name is trimmed, notes of spaces only become null, and the false flag is written out
        // as the status "inactive".
        QCOMPARE(dumpOf(suppliers::priceListBody({u" Retail "_s, u"USD"_s, u"  "_s, false})),
                 u"{\"name\":\"Retail\",\"currency\":\"USD\",\"notes\":null,\"status\":\"inactive\"}"_s);
        // The last member asks for a copy, yet the first body has no clone_from_version_id:
        // versionBody writes it only when its second argument holds an id, so finding the version
        // to copy is up to the caller.
        const VersionInput version{u" Q3 "_s, u"2026-07-01"_s, QString(), u"n"_s, true};
        QCOMPARE(dumpOf(versionBody(version, std::nullopt)),
                 u"{\"label\":\"Q3\",\"effective_from\":\"2026-07-01\",\"effective_to\":null,\"notes\":\"n\"}"_s);
        QCOMPARE(versionBody(version, 8).at("clone_from_version_id").get<int>(), 8);
        // Only two members are set, so the language and the four permissions in the expected body
        // are the defaults of ShareInput. A changed default shows up here.
        ShareInput share;
        share.priceListId = u"11"_s;
        share.expiresAt = u"2026-06-09"_s;
        QCOMPARE(dumpOf(suppliers::shareBody(share)),
                 u"{\"price_list_id\":11,\"expires_at\":\"2026-06-09\",\"language\":\"hy\",\"allow_add\":true,"
                 "\"allow_edit\":true,\"allow_delete\":false,\"allow_import\":true}"_s);
        // An id that is no number becomes null instead of 0, which could be taken for a real id.
        share.priceListId = u"x"_s;
        share.expiresAt = u" "_s;
        const Json odd = suppliers::shareBody(share);
        QVERIFY(odd.at("price_list_id").is_null() && odd.at("expires_at").is_null());
    }

    // ---- The supplier's tabs ------------------------------------------------------------------

    void thePriceListsAskOnlyWithTheRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<int>("asked");
        QTest::newRow("who may view prices") << QStringList{u"supplier_prices.view"_s} << 1;
        QTest::newRow("who may not") << QStringList{u"supplier_prices.edit"_s} << 0;
    }
    void thePriceListsAskOnlyWithTheRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(int, asked);
        // Replaces the full rights that init() signed in with.
        QVERIFY(signIn(u"staff"_s, rights));
        server->onJson(GET, priceListsOf(7), test::envelope(test::j(R"([{"id": 4, "name": "Retail", "versions_count": 2}])")));
        SupplierArea area(7);
        area.ensure(SupplierArea::Tab::priceLists);
        // A count of zero means something only once requests under way have had time to arrive, so
        // the test waits for quiet before it counts.
        QVERIFY(taken->waitForIdle());
        // The fetched column hides the fixture's counter of the same name, hence this->.
        QCOMPARE(this->asked(GET, priceListsOf(7)), asked);
        QCOMPARE(area.priceLists().has_value(), asked == 1);
        // The share sheet reads them for its choice whatever the rights, once.
        const auto choices = test::await(area.shareChoices());
        QVERIFY(choices.ok());
        QCOMPARE(choices.value->size(), 1);
        QCOMPARE(choices.value->first().versionsCount, qint64(2));
        // One request in both rows: with the right, the sheet takes the lists the tab has already
        // read; without it, the sheet sends the first request itself.
        QCOMPARE(this->asked(GET, priceListsOf(7)), 1);
    }

    void theShareLinksAskOnlyWithTheRight_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::newRow("who manages links") << true;
        QTest::newRow("who does not") << false;
    }
    void theShareLinksAskOnlyWithTheRight()
    {
        QFETCH(bool, manage);
        // The second row signs in with no rights at all.
        QVERIFY(signIn(u"staff"_s, manage ? QStringList{u"supplier_shares.manage"_s} : QStringList{}));
        server->onJson(GET, sharesOf(7), test::envelope(test::j(R"([{"id": 3}, {"id": 5}])")));
        SupplierArea area(7);
        area.ensure(SupplierArea::Tab::shares);
        // Holds in both rows: without the right the links become an empty list rather than staying
        // unread, so the tab doesn't wait for something that never comes.
        QTRY_VERIFY(area.shares().has_value());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(GET, sharesOf(7)), manage ? 1 : 0);
        QCOMPARE(area.shares()->size(), manage ? 2 : 0);
    }

    void aPriceListIsChangedAndDeletedWithoutTheSupplier()
    {
        server->onJson(POST, priceListsOf(7), test::envelope(Json::object({{"id", 5}})));
        server->onJson(PUT, priceListAt(4), test::envelope(nullptr));
        server->onJson(DELETE, priceListAt(4), test::envelope(nullptr));
        server->onJson(GET, priceListsOf(7), test::envelope(Json::array()));
        SupplierArea area(7);
        const PriceListInput in{u"Retail"_s, u"AMD"_s, QString(), true};
        // The outer value belongs to the awaited task; the inner optional is the failure text, so
        // nullopt means success. Without an id the save is a POST to the supplier's lists, with
        // one a PUT to the list's own path.
        QCOMPARE(*test::await(area.savePriceList(in, std::nullopt)).value, std::nullopt);
        QCOMPARE(*test::await(area.savePriceList(in, 4)).value, std::nullopt);
        QCOMPARE(*test::await(area.deletePriceList(4)).value, std::nullopt);
        // The create, the change and the delete each read the lists again, which makes three.
        QVERIFY(taken->waitFor(GET, priceListsOf(7), 3));
        QCOMPARE(dumpOf(lastBody(PUT, priceListAt(4))), u"{\"name\":\"Retail\",\"currency\":\"AMD\",\"notes\":null,\"status\":\"active\"}"_s);
        // Scripted only now, after the first delete has had its good reply, so the next delete is
        // the one refused.
        server->onJson(DELETE, priceListAt(4), test::failure("Price list is in use"), 409);
        QCOMPARE(*test::await(area.deletePriceList(4)).value, withE("sup.price_list_delete_failed_x", u"Price list is in use"_s));
    }

    void aRotationGivesTheNewAddress_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("reloads");
        // The last column tells whether the links are read again afterwards.
        QTest::newRow("a new key") << 200 << QByteArray(R"({"data": {"token": "k"}})") << u"ORIGIN/supplier-form.html#key=k"_s
                                   << QString() << true;
        QTest::newRow("the server's address") << 200 << QByteArray("{\"data\": {\"share_url\": \"https://f.example/x\"}}")
                                              << u"https://f.example/x"_s << QString() << true;
        // The server has rotated the key even though its reply gives no address, so the user is
        // told of a failure and the links are still read again.
        QTest::newRow("neither: a failure, the old key gone all the same")
            << 200 << QByteArray(R"({"data": {}})") << QString() << withE("sup.rotate_failed_x", i18n::tr("sup.share_no_address"))
            << true;
        // A refused rotation changed nothing on the server, hence no reload.
        QTest::newRow("refused") << 409 << QByteArray(R"({"success": false, "error": "This link can no longer be rotated"})")
                                 << QString() << withE("sup.rotate_failed_x", u"This link can no longer be rotated"_s) << false;
    }
    void aRotationGivesTheNewAddress()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, address);
        QFETCH(QString, failure);
        QFETCH(bool, reloads);
        Json sent = test::j(reply);
        // The table leaves the success flag out of good replies and it is added here; the refused
        // row brings its own.
        if (status == 200)
            sent["success"] = true;
        server->onJson(POST, shareOf(7, 3, u"/rotate"_s), sent, status);
        server->onJson(GET, sharesOf(7), test::envelope(Json::array()));
        SupplierArea area(7);
        const auto rotated = test::await(area.rotateShare(3));
        QVERIFY(rotated.ok());
        QCOMPARE(rotated.value->failure.value_or(QString()), failure);
        // The base URL is known only while the client runs, after the table was built, so ORIGIN
        // is replaced here.
        QCOMPARE(rotated.value->value, QString(address).replace(u"ORIGIN"_s, ApiClient::instance().baseUrl()));
        QCOMPARE(dumpOf(lastBody(POST, shareOf(7, 3, u"/rotate"_s))), u"{}"_s);
        // The busy mark is kept per link and must be gone after a failure too, or the link's
        // actions would stay blocked.
        QVERIFY(!area.isShareBusy(3));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(GET, sharesOf(7)), reloads ? 1 : 0);
    }

    void aLinkIsRevokedAndDeletedForGood()
    {
        // Both are DELETE requests and differ only in the path: the link itself is revoked, the
        // path ending in /permanent removes it for good.
        server->onJson(DELETE, shareOf(7, 3), test::envelope(nullptr));
        server->onJson(DELETE, shareOf(7, 3, u"/permanent"_s), test::failure("Share not found"), 404);
        server->onJson(GET, sharesOf(7), test::envelope(Json::array()));
        SupplierArea area(7);
        QCOMPARE(*test::await(area.revokeShare(3)).value, std::nullopt);
        QCOMPARE(*test::await(area.deleteShare(3)).value,
                 i18n::tr("sup.share.delete_failed") + u": Share not found"_s);
        QVERIFY(taken->waitForIdle());
        // Only the revoke that worked reloads the links.
        QCOMPARE(asked(GET, sharesOf(7)), 1);
    }

    void aNewLinkGivesItsAddressOrItsRefusal()
    {
        // Two creations, two replies: the first brings a key, the second only an id.
        server->onJson(POST, sharesOf(7), test::envelope(test::j(R"({"id": 9, "token": "new"})")));
        server->onJson(POST, sharesOf(7), test::envelope(test::j(R"({"id": 9})")));
        SupplierArea area(7);
        ShareInput in;
        in.priceListId = u"4"_s;
        in.expiresAt = u"2026-06-09"_s;
        const auto made = test::await(area.createShare(in));
        QCOMPARE(made.value->value, ApiClient::instance().baseUrl() + u"/supplier-form.html#key=new"_s);
        QCOMPARE(lastBody(POST, sharesOf(7)).at("price_list_id").get<int>(), 4);
        // The link now exists on the server, but nobody could open it without an address, so it is
        // reported as a failure.
        const auto nameless = test::await(area.createShare(in));
        QCOMPARE(nameless.value->failure.value_or(QString()), withE("sup.share_create_failed_x", i18n::tr("sup.share_no_address")));
    }

    // ---- The price list's page ----------------------------------------------------------------

    void thePageReadsTheListThenItsVersions()
    {
        servePage();
        PriceListArea area(4);
        QVERIFY(test::await(area.loadNow()).ok());
        QStringList order;
        for (const test::RecordedRequest &r : server->requests())
            order << r.path;
        // Comparing the whole list of paths proves three things at once: the order, that each is
        // read once, and that opening the page reads no items.
        QCOMPARE(order, (QStringList{priceListAt(4), versionsOf(4)}));
        QCOMPARE(area.priceList()->shownName(), u"Retail"_s);
        QCOMPARE(area.versions().size(), 3);
        QCOMPARE(area.firstDraft()->id, qint64(9));
        // A capital P still counts as published, and the first in the server's order is the latest.
        QCOMPARE(area.latestPublished()->id, qint64(8));
    }

    void aFailedReadShowsUntilThereIsAPage()
    {
        server->onJson(GET, priceListAt(4), test::failure("Price list not found"), 404);
        PriceListArea area(4);
        // The task finishes normally although the read was refused; the refusal is found in
        // error().
        QVERIFY(test::await(area.loadNow()).ok());
        QCOMPARE(area.error().value_or(QString()), withE("sup.price_list_load_failed_x", u"Price list not found"_s));
        // With the price list refused, its versions are not asked for.
        QCOMPARE(asked(GET, versionsOf(4)), 0);
        servePage();
        QVERIFY(test::await(area.loadNow()).ok());
        QVERIFY(!area.error());
        // A reload that fails now keeps the page and says why.
        server->onJson(GET, versionsOf(4), test::failure("Busy"), 503);
        // Created after the earlier loads, so it counts only what the failing reload sends. With a
        // page already shown, the reason goes out as this signal and error() stays empty.
        QSignalSpy notice(&area, &PriceListArea::notice);
        QVERIFY(test::await(area.loadNow()).ok());
        QCOMPARE(notice.size(), 1);
        QCOMPARE(notice.first().first().toString(), withE("sup.price_list_load_failed_x", u"Busy"_s));
        QVERIFY(!area.error());
        // The price list itself was read well this time and only its versions failed, yet the
        // earlier versions are still there.
        QCOMPARE(area.versions().size(), 3);
    }

    void itemsAreReadOnceThenAfterEachChange()
    {
        servePage();
        server->onJson(GET, versionAt(9, u"/items"_s), test::envelope(test::j(kPriceItems)));
        server->onJson(POST, versionAt(9, u"/items"_s), test::envelope(nullptr));
        PriceListArea area(4);
        QVERIFY(test::await(area.loadNow()).ok());
        // The second call comes while the first read is under way, the third further down after it
        // has ended; neither may send a request, so the count stays at 1.
        area.ensureItems(9);
        area.ensureItems(9);
        QTRY_VERIFY(area.itemsOf(9).has_value());
        area.ensureItems(9);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(GET, versionAt(9, u"/items"_s)), 1);
        QCOMPARE(itemNames(area.itemsOf(9)), (QStringList{u"Cable"_s, u"Bulb"_s}));
        // The count shown is the one read, not the server's 12.
        QCOMPARE(area.versions().first().itemsCount, qint64(2));
        PriceItemInput in;
        in.catalogItemId = u"15"_s;
        in.price = u"10"_s;
        QCOMPARE(*test::await(area.saveItem(9, in, std::nullopt)).value, std::nullopt);
        // The first read came from ensureItems, the second follows the save.
        QVERIFY(taken->waitFor(GET, versionAt(9, u"/items"_s), 2));
        // An edited item is PUT to its own path; a failed read shows none and keeps the count.
        server->onJson(PUT, versionAt(9, u"/items/51"_s), test::failure("Published versions cannot be changed"), 409);
        QCOMPARE(*test::await(area.saveItem(9, in, 51)).value,
                 withE("sup.price_item_save_failed_x", u"Published versions cannot be changed"_s));
        server->onJson(GET, versionAt(8, u"/items"_s), test::failure("Down"), 500);
        QVERIFY(test::await(area.loadItemsNow(8)).ok());
        // A failed read counts as an empty list that was read, not as one still to come, so
        // has_value() is true.
        QVERIFY(area.itemsOf(8).has_value() && area.itemsOf(8)->isEmpty());
        QCOMPARE(area.versions().at(1).itemsCount, qint64(2));
    }

    void aStaleItemsReplyIsDropped()
    {
        servePage();
        // Both replies are held, so the test decides when each arrives. Their names, Old and New,
        // tell which one the area took.
        server->on(GET, versionAt(9, u"/items"_s),
                   test::ScriptedReply::json(test::envelope(test::j(R"([{"id": 1, "item_name": "Old"}])"))).held());
        server->on(GET, versionAt(9, u"/items"_s),
                   test::ScriptedReply::json(test::envelope(test::j(R"([{"id": 2, "item_name": "New"}])"))).held());
        PriceListArea area(4);
        QVERIFY(test::await(area.loadNow()).ok());
        QStringList seen;
        // Records the items at every change, because the final list alone wouldn't show that the
        // old reply had been visible for a moment.
        connect(&area, &PriceListArea::changed, this, [&] { seen << itemNames(area.itemsOf(9)).join(u','); });
        area.reloadItems(9);
        QVERIFY(server->waitForHeld(1));
        // Comes while the first request is held at the server, which makes that first reply stale
        // before it arrives.
        area.reloadItems(9);
        QVERIFY(server->release(GET, versionAt(9, u"/items"_s)));
        // Waits for the second request to be held before letting it go; releasing too early would
        // find nothing to release.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, versionAt(9, u"/items"_s)));
        QTRY_COMPARE(itemNames(area.itemsOf(9)), QStringList{u"New"_s});
        QVERIFY(!seen.contains(u"Old"_s));
    }

    void onePublishAtATime()
    {
        servePage();
        server->on(POST, versionAt(9, u"/publish"_s), test::ScriptedReply::json(test::envelope(nullptr)).held());
        PriceListArea area(4);
        QVERIFY(test::await(area.loadNow()).ok());
        // Clears what loadNow() sent, so the counts below belong to the publish alone.
        forgetRequests();
        // The task starts running when it is called, not when it is awaited. Keeping it in a
        // variable leaves the action open while the others are tried.
        QCoro::Task<std::optional<QString>> first = area.publish(9);
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(area.running(), PriceListArea::Action::publish);
        QCOMPARE(area.runningVersion(), std::optional<qint64>(9));
        // A second action while it runs sends nothing.
        QCOMPARE(*test::await(area.publish(9)).value, std::nullopt);
        // A draft asked for while the publish runs gives neither a failure nor an id: the caller
        // has nothing to show and nothing to open.
        const auto noDraft = test::await(area.draftForEntry());
        QVERIFY(!noDraft.value->failure && !noDraft.value->value);
        QCOMPARE(asked(POST, versionAt(9, u"/publish"_s)), 1);
        QCOMPARE(asked(POST, versionsOf(4)), 0);
        QVERIFY(server->release(POST, versionAt(9, u"/publish"_s)));
        QCOMPARE(*test::await(std::move(first)).value, std::nullopt);
        QCOMPARE(dumpOf(lastBody(POST, versionAt(9, u"/publish"_s))), u"{}"_s);
        // The page read again before the action ended.
        QCOMPARE(asked(GET, versionsOf(4)), 1);
        QVERIFY(!area.isBusy());
    }

    // While any action runs, the forms' changes are refused with a word on
    // it and send nothing; the form keeps its input.
    void theFormsChangesWaitForTheActionRunning_data()
    {
        // The action travels as an int, which needs no registration as a column type, and is cast
        // back in the test.
        QTest::addColumn<int>("running");
        QTest::newRow("a publish") << int(PriceListArea::Action::publish);
        QTest::newRow("a new version") << int(PriceListArea::Action::newVersion);
        QTest::newRow("an item's save") << int(PriceListArea::Action::saveItem);
        QTest::newRow("an item's delete") << int(PriceListArea::Action::deleteItem);
    }
    void theFormsChangesWaitForTheActionRunning()
    {
        QFETCH(int, running);
        servePage();
        // Gives a fresh held reply for each use. All four addresses get one, though a row starts
        // only one of the actions; the replies keep it running while the others are tried.
        const auto held = [] { return test::ScriptedReply::json(test::envelope(nullptr)).held(); };
        server->on(POST, versionAt(9, u"/publish"_s), held());
        server->on(POST, versionsOf(4), held());
        server->on(POST, versionAt(9, u"/items"_s), held());
        server->on(DELETE, versionAt(9, u"/items/51"_s), held());
        server->onJson(GET, versionAt(9, u"/items"_s), test::envelope(test::j(kPriceItems)));
        PriceListArea area(4);
        QVERIFY(test::await(area.loadNow()).ok());
        PriceItemInput in;
        in.catalogItemId = u"15"_s;
        in.price = u"10"_s;
        const VersionInput version{u"Q3"_s, QString(), QString(), QString(), false};
        // The lambda is called on the spot to pick the row's action and returns its task already
        // started. The default branch is the delete, the only value of the table not named above
        // it.
        QCoro::Task<std::optional<QString>> first = [&] {
            switch (PriceListArea::Action(running)) {
            case PriceListArea::Action::publish: return area.publish(9);
            case PriceListArea::Action::newVersion: return area.addVersion(version);
            case PriceListArea::Action::saveItem: return area.saveItem(9, in, std::nullopt);
            default: return area.deleteItem(9, 51);
            }
        }();
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(int(area.running()), running);
        // Taken once the action's own request has arrived, so any growth after this comes from a
        // call that should have been refused.
        const int sent = int(server->requests().size());
        const std::optional<QString> wait(i18n::tr("sup.action_running"));
        // Unlike a second publish, which ends without a word, a form's change returns this text,
        // since the form must know that its input was not saved.
        QCOMPARE(*test::await(area.addVersion(version)).value, wait);
        QCOMPARE(*test::await(area.saveItem(9, in, std::nullopt)).value, wait);
        QCOMPARE(*test::await(area.saveItem(9, in, 51)).value, wait);
        // Lets pending events run first, so a request sent late by a refused call would still be
        // counted.
        test::drainEvents();
        QCOMPARE(int(server->requests().size()), sent);
        // The refused calls must not clear or replace the mark of the action that is really
        // running.
        QCOMPARE(int(area.running()), running);
        server->releaseAll();
        QCOMPARE(*test::await(std::move(first)).value, std::nullopt);
        QVERIFY(!area.isBusy());
    }

    // An item's delete goes to its own path and reads the version's items
    // again; a refusal is the server's text alone.
    void anItemIsDeletedThenReadAgain()
    {
        servePage();
        server->onJson(GET, versionAt(9, u"/items"_s), test::envelope(test::j(kPriceItems)));
        server->onJson(DELETE, versionAt(9, u"/items/51"_s), test::envelope(nullptr));
        PriceListArea area(4);
        QVERIFY(test::await(area.loadNow()).ok());
        // Reads the items once before the delete; this is the first of the two reads counted at
        // the end.
        QVERIFY(test::await(area.loadItemsNow(9)).ok());
        // The reply for the read after the delete, with item 51 gone.
        server->onJson(GET, versionAt(9, u"/items"_s), test::envelope(test::j(R"([{"id": 52, "item_name": "Bulb"}])")));
        QCOMPARE(*test::await(area.deleteItem(9, 51)).value, std::nullopt);
        QVERIFY(lastRequest(DELETE, versionAt(9, u"/items/51"_s))->body.isEmpty());
        QTRY_COMPARE(itemNames(area.itemsOf(9)), QStringList{u"Bulb"_s});
        // The version's count follows the items read again, from the two in the first reply down
        // to one.
        QCOMPARE(area.versions().first().itemsCount, qint64(1));
        server->onJson(DELETE, versionAt(9, u"/items/52"_s), test::failure("Published versions cannot be changed"), 409);
        // The server's text comes back bare, without the sentence that a refused save wraps around
        // it.
        QCOMPARE(*test::await(area.deleteItem(9, 52)).value, std::optional<QString>(u"Published versions cannot be changed"_s));
        QVERIFY(idle());
        // One read from the start and one after the delete that worked; the refused delete adds
        // none and leaves Bulb in place.
        QCOMPARE(asked(GET, versionAt(9, u"/items"_s)), 2);
        QCOMPARE(itemNames(area.itemsOf(9)), QStringList{u"Bulb"_s});
        QVERIFY(!area.isBusy());
    }

    void aNewVersionCopiesOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("published");
        QTest::addColumn<bool>("clone");
        QTest::addColumn<int>("from");
        // The last column is the version expected as the source of the copy, and 0 stands for
        // none. Version 8 is the latest published one in kVersions.
        QTest::newRow("asked, with a published version") << true << true << 8;
        QTest::newRow("not asked") << true << false << 0;
        QTest::newRow("asked, nothing published") << false << true << 0;
    }
    void aNewVersionCopiesOnlyWhenAsked()
    {
        QFETCH(bool, published);
        QFETCH(bool, clone);
        QFETCH(int, from);
        server->onJson(GET, priceListAt(4), test::envelope(test::j(kPriceList)));
        // A version with only an id reads as a draft, so the other case has a version but nothing
        // published to copy.
        server->onJson(GET, versionsOf(4), test::envelope(published ? test::j(kVersions) : test::j(R"([{"id": 9}])")));
        server->onJson(POST, versionsOf(4), test::envelope(nullptr));
        PriceListArea area(4);
        QVERIFY(test::await(area.loadNow()).ok());
        QCOMPARE(*test::await(area.addVersion({u"Q3"_s, QString(), QString(), QString(), clone})).value, std::nullopt);
        const Json body = lastBody(POST, versionsOf(4));
        // When nothing is copied the member must be absent, not sent as null or 0.
        QCOMPARE(body.contains("clone_from_version_id"), from != 0);
        if (from)
            QCOMPARE(body.at("clone_from_version_id").get<int>(), from);
        // Loading the page was the first read of the versions; adding one causes the second.
        QVERIFY(taken->waitFor(GET, versionsOf(4), 2));
    }

    void theManualEntrysDraft_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("posts");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("draft");
        // LABEL stands for the translated label, which the test puts in before comparing.
        QTest::newRow("no versions: a new draft, labelled") << QByteArray("[]") << 1
                                                            << QByteArray(R"({"label": "LABEL"})") << qint64(21);
        // Two published versions, and the first in the server's order, 8, is the one to copy.
        QTest::newRow("only published: a copy of the latest")
            << QByteArray(R"([{"id": 8, "status": "published"}, {"id": 7, "status": "published"}])") << 1
            << QByteArray(R"({"label": "LABEL", "clone_from_version_id": 8})") << qint64(21);
        // A draft is already there, so its id is returned as it is and no version is created.
        QTest::newRow("a draft: nothing sent") << QByteArray(kVersions) << 0 << QByteArray() << qint64(9);
    }
    void theManualEntrysDraft()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, posts);
        QFETCH(QByteArray, body);
        QFETCH(qint64, draft);
        server->onJson(GET, priceListAt(4), test::envelope(test::j(kPriceList)));
        // The first reply is the page as it opens, the second is for the read that follows the
        // creation and lists the new draft 21. In the row with a draft the second is not needed.
        server->onJson(GET, versionsOf(4), test::envelope(test::j(before)));
        server->onJson(GET, versionsOf(4), test::envelope(test::j(R"([{"id": 21, "status": "draft"}, {"id": 8, "status": "published"}])")));
        server->onJson(POST, versionsOf(4), test::envelope(Json::object({{"id", 21}})));
        PriceListArea area(4);
        QVERIFY(test::await(area.loadNow()).ok());
        const auto found = test::await(area.draftForEntry());
        QVERIFY(found.ok());
        QVERIFY(!found.value->failure);
        QCOMPARE(found.value->value, std::optional<qint64>(draft));
        QCOMPARE(asked(POST, versionsOf(4)), posts);
        if (posts) {
            const QString label = i18n::tr("sup.manual_update_label");
            // The placeholder is replaced in the JSON text before parsing, and both sides are
            // dumped again so that spacing doesn't matter.
            QCOMPARE(dumpOf(lastBody(POST, versionsOf(4))), dumpOf(test::j(QByteArray(body).replace("LABEL", label.toUtf8()))));
            QCOMPARE(asked(GET, versionsOf(4)), 2);
        }
    }

    void aDraftThatCannotBeMadeSaysWhy()
    {
        server->onJson(GET, priceListAt(4), test::envelope(test::j(kPriceList)));
        server->onJson(GET, versionsOf(4), test::envelope(Json::array()));
        server->onJson(POST, versionsOf(4), test::failure("Price list is inactive"), 422);
        PriceListArea area(4);
        QVERIFY(test::await(area.loadNow()).ok());
        const auto found = test::await(area.draftForEntry());
        QCOMPARE(found.value->failure.value_or(QString()), withE("sup.draft_failed_x", u"Price list is inactive"_s));
        QCOMPARE(found.value->value, std::nullopt);
        QVERIFY(!area.isBusy());
        // Only the read from loadNow(): a refused creation changes nothing, so the versions are
        // not read again.
        QCOMPARE(asked(GET, versionsOf(4)), 1);
    }

    // ---- A link's review ----------------------------------------------------------------------

    void theReviewReadsItsRowsThenItsHistory()
    {
        // Enough events to go past or just reach the limit, so that the size checked below is that
        // of kShownEvents.
        Json events = Json::array();
        for (int i = 0; i < 60; ++i)
            events.push_back(Json::object({{"event_type", "item_updated"}, {"created_at", "2026-05-01"}}));
        server->onJson(GET, shareOf(7, 3, u"/items"_s), test::envelope(test::j(R"([{"row_state": "deleted"}, {"item_name": "Cable"}])")));
        server->onJson(GET, shareOf(7, 3, u"/events"_s), test::envelope(events));
        ShareReviewArea area(7, submittedLink());
        area.start();
        QTRY_VERIFY(!area.isLoading());
        QStringList order;
        for (const test::RecordedRequest &r : server->requests())
            order << r.path;
        QCOMPARE(order, (QStringList{shareOf(7, 3, u"/items"_s), shareOf(7, 3, u"/events"_s)}));
        QCOMPARE(area.items().size(), 2);
        // A row that doesn't name its state is one the supplier left alone.
        QCOMPARE(area.items().at(1).rowState, u"unchanged"_s);
        QCOMPARE(area.events().size(), kShownEvents);
        // The link must be submitted to be answered. Accepting also looks at the rows, and here
        // the second one, unchanged, is enough to allow it.
        QVERIFY(area.answerable(evening()));
        QVERIFY(area.mayAccept());
    }

    void aReviewThatCannotBeReadSaysWhat()
    {
        server->onJson(GET, shareOf(7, 3, u"/items"_s), test::failure("Share not found"), 404);
        ShareReviewArea area(7, submittedLink());
        area.start();
        QTRY_VERIFY(area.error());
        QCOMPARE(*area.error(), i18n::tr("sup.share_review_failed") + u": Share not found"_s);
        // Nothing is shown in part: with the rows refused, the history stays empty as well.
        QVERIFY(area.items().isEmpty() && area.events().isEmpty());
        // The answers still follow the link.
        QVERIFY(area.answerable(evening()));
    }

    void whatMayBeAccepted_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<bool>("accept");
        QTest::newRow("no rows") << QByteArray("[]") << false;
        // These rows were added by the supplier and removed again, so no stored price stands
        // behind them and accepting would change nothing. An empty source id counts the same as
        // none.
        QTest::newRow("only new rows deleted again") << QByteArray(R"([{"row_state": "deleted"}, {"row_state": "deleted", "source_price_item_id": ""}])") << false;
        // Here the deletion concerns stored price 51, so accepting it has an effect even though no
        // row is left.
        QTest::newRow("a stored price deleted") << QByteArray(R"([{"row_state": "deleted", "source_price_item_id": 51}])") << true;
        QTest::newRow("a row kept") << QByteArray(R"([{"row_state": "deleted"}, {"row_state": "updated"}])") << true;
    }
    void whatMayBeAccepted()
    {
        QFETCH(QByteArray, rows);
        QFETCH(bool, accept);
        QCOMPARE(acceptable(readShareItems(test::envelope(test::j(rows)))), accept);
    }

    void anAcceptGivesItsCount_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("failure");
        QTest::newRow("three rows") << 200 << QByteArray(R"({"data": {"item_count": 3}})") << qint64(3) << QString();
        QTest::newRow("none") << 200 << QByteArray(R"({"data": {"item_count": 0}})") << qint64(0) << QString();
        // A good reply without a usable count is still a success and gives 0, so only the failure
        // text tells it apart from a refusal.
        QTest::newRow("no count") << 200 << QByteArray(R"({"data": {}})") << qint64(0) << QString();
        QTest::newRow("data that is no object") << 200 << QByteArray(R"({"data": [1]})") << qint64(0) << QString();
        // The server's sentence is recognised and replaced by the translated wording for a link
        // that isn't submitted, then put into the usual failure message.
        QTest::newRow("a refusal in the share's words")
            << 409 << QByteArray(R"({"success": false, "error": "Only a submitted share can be accepted"})") << qint64(0)
            << withE("sup.share_accept_failed_x", i18n::tr("sup.share_err_not_submitted"));
    }
    void anAcceptGivesItsCount()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(qint64, count);
        QFETCH(QString, failure);
        Json sent = test::j(reply);
        if (status == 200)
            sent["success"] = true;
        server->onJson(POST, shareOf(7, 3, u"/accept"_s), sent, status);
        ShareReviewArea area(7, submittedLink());
        const auto accepted = test::await(area.accept());
        QCOMPARE(accepted.value->failure.value_or(QString()), failure);
        QCOMPARE(accepted.value->value, count);
        // The accept sends an empty object rather than no body.
        QCOMPARE(dumpOf(lastBody(POST, shareOf(7, 3, u"/accept"_s))), u"{}"_s);
    }

    void aChangeRequestsMessage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body");
        // A message of spaces and line breaks is no message, and null says so where an empty
        // string would look like an answer.
        QTest::newRow("blank is null") << u"  \n "_s << u"{\"message\":null}"_s;
        QTest::newRow("trimmed") << u" Add the delivery terms "_s << u"{\"message\":\"Add the delivery terms\"}"_s;
    }
    void aChangeRequestsMessage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, body);
        server->onJson(POST, shareOf(7, 3, u"/request-changes"_s), test::envelope(nullptr));
        ShareReviewArea area(7, submittedLink());
        QCOMPARE(*test::await(area.requestChanges(typed)).value, std::nullopt);
        QCOMPARE(dumpOf(lastBody(POST, shareOf(7, 3, u"/request-changes"_s))), body);
    }

    void oneAnswerAtATime()
    {
        server->on(POST, shareOf(7, 3, u"/accept"_s), test::ScriptedReply::json(test::envelope(Json::object({{"item_count", 1}}))).held());
        ShareReviewArea area(7, submittedLink());
        // Started but not awaited, so the accept is still open when the other answers are tried.
        QCoro::Task<Fetched<qint64>> accepting = area.accept();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(area.isBusy());
        // A filled value is a failure text here, so this checks that the request was refused; the
        // second accept is refused likewise through its failure member.
        QVERIFY(test::await(area.requestChanges(u"x"_s)).value->has_value());
        QVERIFY(test::await(area.accept()).value->failure.has_value());
        QCOMPARE(asked(POST, shareOf(7, 3, u"/request-changes"_s)), 0);
        QCOMPARE(asked(POST, shareOf(7, 3, u"/accept"_s)), 1);
        server->releaseAll();
        // The first accept still ends with its own count, untouched by the two answers refused in
        // between.
        QCOMPARE(test::await(std::move(accepting)).value->value, qint64(1));
        QVERIFY(!area.isBusy());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it, or the slots couldn't be found and linked.
KELO_TEST_MAIN(TestSupplierPricesArea)
#include "test_supplier_prices_area.moc"
