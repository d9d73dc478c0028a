// The demo server's billing and support, read the way the client reads them:
// the account on trial with usage and cards, the payment page that adds a
// card or marks a credits payment paid, the limit purchase requests with the
// company database's category check, and tickets with their threads.
#include "demo_fixture.h"
#include "json_fixtures.h"
#include "test_main.h"

#include "models/billing.h"
#include "models/readers.h"

#include <QUrl>

using namespace Qt::StringLiterals;
using test::quoted;

// Replies are parsed with the client's own readers, such as BillingAccount::fromJson, so a key the
// server names differently from what a reader expects fails here. A check after a write comes from
// a new GET or from the status, not from what was sent.
class TestBillingDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    Json get(const QString &path) { return demo->api(u"GET"_s, path).body; }

    // The page the address names, then its button's page.
    void payOnPage(const QString &address)
    {
        // The scheme, host and query are dropped: the path alone is asked of the fixture, so the
        // address need not be reachable.
        const QString path = QUrl(address).path();
        const DemoReply page = demo->call(u"GET"_s, path);
        // A failed check returns from this helper alone. The failure is recorded, but the calling
        // test goes on to its next line.
        QCOMPARE(page.status, 200);
        QVERIFY(page.bytes.contains("/done"));
        QVERIFY(page.contentType.startsWith("text/html"));
        // Loading the page changes nothing the tests rely on; this second request completes the
        // binding or the payment, so callers read the account after it.
        QCOMPARE(demo->call(u"GET"_s, path + u"/done"_s).status, 200);
    }

private Q_SLOTS:
    // A new fixture for each test lets the checks below count on fixed ids and totals, such as two
    // cards at the start.
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void theAccountIsOnTrialWithUsageAndCards()
    {
        const billing::BillingAccount account = billing::BillingAccount::fromJson(get(u"/billing/me"_s));
        QCOMPARE(account.subscription.status, u"trialing"_s);
        QVERIFY(account.subscription.trialEnds && account.subscription.nextBilling);
        QVERIFY(account.usage && account.usage->storage);
        QCOMPARE(account.cards.size(), 2);
        QVERIFY(account.hasActiveDefaultCard());
        QCOMPARE(billing::readPlans(get(u"/billing/plans"_s)).size(), 3);
        const Json credits = get(u"/billing/credits"_s);
        QVERIFY(credits["wallet"].is_object());
        QCOMPARE(billing::objectsAt(credits, "packages").size(), 3);
        const auto history = billing::readTransactions(get(u"/billing/credits/transactions?page=2&limit=10"_s));
        QCOMPARE(history.rows.size(), 5);
        // The total covers the whole history and not the page: 15 entries at 10 a page leave 5
        // rows on page 2.
        QCOMPARE(history.total, qint64(15));
        QVERIFY(billing::readAiUsage(get(u"/billing/credits/usage?page=1&limit=10"_s)).total > 10);
        QVERIFY(!billing::objectsAt(get(u"/billing/invoices"_s), "invoices").isEmpty());
        QVERIFY(!billing::objectsAt(get(u"/billing/payments"_s), "payments").isEmpty());
    }

    void theBindingPageAddsACard()
    {
        const Json started = demo->api(u"POST"_s, u"/billing/payment-methods/start-binding"_s).body;
        const QString address = models::textAt(started, "redirect_url");
        // The demo's address has to pass the same check the client makes before it opens a
        // browser.
        QVERIFY2(billing::isPaymentAddress(address), qPrintable(address));
        payOnPage(address);
        QCOMPARE(billing::BillingAccount::fromJson(get(u"/billing/me"_s)).cards.size(), 3);
        // Card 1 is refused with a conflict while card 2 can go, which leaves cards 1 and 3.
        QCOMPARE(demo->api(u"DELETE"_s, u"/billing/payment-methods/1"_s).status, 409);
        QCOMPARE(demo->api(u"DELETE"_s, u"/billing/payment-methods/2"_s).status, 200);
        // A card bound after a removal takes an id of its own.
        payOnPage(models::textAt(demo->api(u"POST"_s, u"/billing/payment-methods/start-binding"_s).body, "redirect_url"));
        QList<qint64> ids;
        for (const billing::SavedCard &card : billing::BillingAccount::fromJson(get(u"/billing/me"_s)).cards)
            ids.append(card.id);
        // Two cards are left when the last one is bound, so an id made from the count would be 3
        // again. The new card must get 4.
        QCOMPARE(ids, (QList<qint64>{1, 3, 4}));
    }

    // Without the saved card the page pays; the confirmation tells before and after.
    void aCreditsPaymentIsConfirmedOncePaid()
    {
        const double before = billing::Wallet::fromJson(get(u"/billing/credits"_s)["wallet"]).totalAvailable;
        const Json bought = demo->api(u"POST"_s, u"/billing/credits/purchase"_s, quoted("{'package_id': 2, 'use_saved_card': false}")).body;
        const QString id = models::textAt(bought, "payment_id");
        QVERIFY(!id.isEmpty());
        // paymentConfirmPath percent-encodes the id for the wire; it is decoded here because the
        // fixture is given a plain path.
        const QString confirm = QUrl::fromPercentEncoding(billing::paymentConfirmPath(id).toUtf8());
        QVERIFY(!models::asBool(get(confirm)["paid"]));
        payOnPage(models::textAt(bought, "redirect_url"));
        QVERIFY(models::asBool(get(confirm)["paid"]));
        // Package 2 is worth 2200 credits. Comparing with the balance read before the purchase
        // keeps the check free of the seeded amount.
        QCOMPARE(billing::Wallet::fromJson(get(u"/billing/credits"_s)["wallet"]).totalAvailable, before + 2200);
        const Json saved = demo->api(u"POST"_s, u"/billing/credits/purchase"_s, quoted("{'package_id': 1, 'use_saved_card': true}")).body;
        // With the saved card there is no page to visit: the purchase reply itself says paid.
        QVERIFY(models::asBool(saved["paid"]));
    }

    void categoryPurchasesAreChecked()
    {
        const QString path = u"/billing/limit-purchase-requests"_s;
        // Counted before any request is made, so that the later check holds whatever number the
        // demo starts with.
        const qsizetype seeded = billing::objectsAt(get(path), "requests").size();
        QCOMPARE(demo->api(u"POST"_s, path, quoted("{'limit_key': 'cdb_category_4', 'quantity': 1234}")).status, 200);
        // The same request again is a conflict while the first is open, and an unknown category is
        // a bad request. Neither may leave a row, hence seeded + 1 below.
        QCOMPARE(demo->api(u"POST"_s, path, quoted("{'limit_key': 'cdb_category_4', 'quantity': 1234}")).status, 409);
        QCOMPARE(demo->api(u"POST"_s, path, quoted("{'limit_key': 'cdb_category_999', 'quantity': 1}")).status, 400);
        const QList<Json> requests = billing::objectsAt(get(path), "requests");
        QCOMPARE(requests.size(), seeded + 1);
        QCOMPARE(billing::LimitRequest::fromJson(requests.first()).limitKey, u"cdb_category_4"_s);
        bool pending = false;
        const Json categories = get(u"/cdb-companies/categories"_s);
        for (const Json &category : categories["data"])
            pending = pending || (models::asInt(category["id"]) == 4 && models::asBool(category["pending_request"]));
        QVERIFY(pending);
    }

    void ticketsKeepTheirThreads()
    {
        const QString path = u"/billing/support/tickets"_s;
        // A subject of one space counts as empty.
        QCOMPARE(demo->api(u"POST"_s, path, quoted("{'subject': ' ', 'body': 'x'}")).status, 400);
        QCOMPARE(demo->api(u"POST"_s, path,
                           quoted("{'subject': 'VAT on invoices', 'body': 'Please add our VAT number.', 'category': 'billing', 'priority': 'normal'}"))
                     .status,
                 200);
        const billing::Ticket newest = billing::Ticket::fromJson(billing::objectsAt(get(path), "tickets").first());
        QCOMPARE(newest.subject, std::optional<QString>(u"VAT on invoices"_s));
        const QString one = path + u'/' + QString::number(newest.id);
        QCOMPARE(demo->api(u"POST"_s, one + u"/messages"_s, quoted("{'body': 'It is 01234567.'}")).status, 200);
        const billing::TicketThread thread = billing::TicketThread::fromJson(get(one));
        // The ticket's opening body is the first message of the thread, so one reply makes two.
        QCOMPARE(thread.messages.size(), 2);
        QCOMPARE(thread.messages.last().body, u"It is 01234567."_s);
        // After a message from the company the ticket waits for the other side.
        QCOMPARE(thread.ticket.status, u"pending_admin"_s);
    }
};

KELO_TEST_MAIN(TestBillingDemo)
#include "test_billing_demo.moc"
