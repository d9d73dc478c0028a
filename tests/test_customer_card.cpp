// The customer card: its loads, the tabs each user sees, the overview's cards,
// the record and activity rows, reloads that fail, and the edit that hands
// the loaded contact to the contact form.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/activity_entry.h"
#include "models/records.h"
#include "screens/customers/customer_card.h"
#include "state/app_state.h"
#include "widgets/contact_links.h"
#include "widgets/page_header.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

// Runs the customer card against a scripted server and compares the widgets and requests that
// result with expected values. Tests that open the screen sign in with a permission list, script
// the replies, then call openCard, which waits for loading to end so that checks read a settled
// screen. The others call the customer_card functions directly on parsed JSON, so they need no
// replies. The contact id 42 ties the scripted paths, the JSON and the screen together. The data
// functions feed one row at a time to the test of the same name.
Q_DECLARE_METATYPE(RecordKind)

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// The 42 here must match the id in customer() and the one openCard passes, or the card asks for a
// path that scriptCard never set up.
const QString kContact = u"/api/v1/contacts/42"_s;
const QString kSummary = u"/api/v1/customer-interactions/transactions/customer-summary/42"_s;

// Expected labels go through the same translation lookup as the screen, so the checks do not
// depend on the wording of a language.
QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// The values are chosen for their edge cases: phone is present but empty, and lifetime_value is a
// number sent as a string, which must still come out as 1,250,000.00 AMD.
Json customer()
{
    return test::j(R"({"id": 42, "contact_type": "customer", "first_name": "Gayane", "last_name": "Sargsyan",
        "email": "gayane@bakery.am", "phone": "", "mobile": "+37499112233", "city": "Gyumri",
        "status_name": "Regular", "created_at": "2026-03-02T10:00:00Z", "lifetime_value": "1250000"})");
}

// The refund "x" is not a number on purpose; the overview must show it as 0.00 AMD instead of
// dropping the row.
Json summary()
{
    return test::j(R"({"total_debit": 500000, "total_payment": 350000.5, "total_refund": "x", "balance": 149999.5})");
}

// Two steps are needed because value labels share the object name "value": the row is found by its
// own name first, then the label inside it. Returns null when the row is absent.
QLabel *labelIn(QWidget *root, const QString &row)
{
    QWidget *w = root->findChild<QWidget *>(row);
    return w ? w->findChild<QLabel *>(u"value"_s) : nullptr;
}

} // namespace

// Qt Test runs the private slots, so the helpers above them stay outside that section and are not
// taken for tests. For each test or data row the order is init, the test, then cleanup, so nothing
// scripted or signed in should be carried from one to the next.
class TestCustomerCard : public QObject, test::ScreenFixture
{
    Q_OBJECT

    void signIn(const QStringList &permissions) { QVERIFY(ScreenFixture::signIn(u"staff"_s, permissions)); }

    // Sets up the contact, the summary and an empty list of custom fields. The summary is scripted
    // whatever the permissions are, so a test can tell from the request count whether the card
    // asked for it.
    void scriptCard()
    {
        server->onJson(GET, kContact, test::envelope(customer()));
        server->onJson(GET, kSummary, test::envelope(summary()));
        server->onJson(GET, u"/api/v1/custom-fields"_s, test::envelope(Json::array()));
    }

    // Call it after signIn and the scripted replies, since the card loads with what is in place by
    // then.
    CustomerDetailScreen *openCard()
    {
        auto *card = place(new CustomerDetailScreen(42, window.get()));
        // QTRY_VERIFY leaves the enclosing function with a plain return, which would not compile
        // in a function that returns a pointer, hence the void lambda. On a timeout the failure is
        // recorded but openCard still returns the card.
        [&] { QTRY_VERIFY(!card->isLoading()); }();
        return card;
    }

    // Labels are collected from left to right, so comparing the lists checks the order of the tabs
    // as well as their presence.
    static QStringList tabLabels(const CustomerDetailScreen *card)
    {
        QStringList labels;
        for (int i = 0; i < card->tabs()->count(); ++i)
            labels << card->tabs()->tabText(i);
        return labels;
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(1100, 800)));
    }

    void cleanup() { endClient(); }

    void tabsFollowViewPermissions_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<bool>("summary");
        // Overview, communications and activity appear in each row below, whatever the
        // permissions; record tabs go between the first and the second.
        const QString o = text("cust.overview"), c = text("cust.communications"), a = text("nav.company.activity");
        QTest::newRow("no record permission") << QStringList{} << QStringList{o, c, a} << false;
        // A create permission alone opens no tab; it takes the matching view permission.
        QTest::newRow("create without view") << QStringList{u"requests.create"_s, u"transactions.create"_s}
                                             << QStringList{o, c, a} << false;
        QTest::newRow("view") << QStringList{u"orders.view"_s, u"deliveries.view"_s}
                              << QStringList{o, text("nav.customers.orders"), text("nav.customers.deliveries"), c, a}
                              << false;
        // The one row that expects figures: "transactions.view" brings both the tab and the
        // summary request.
        QTest::newRow("transactions") << QStringList{u"transactions.view"_s}
                                      << QStringList{o, text("nav.customers.transactions"), c, a} << true;
    }

    void tabsFollowViewPermissions()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, tabs);
        // This local hides the free function summary() inside the test; scriptCard still calls the
        // function, as it has its own scope.
        QFETCH(bool, summary);
        signIn(permissions);
        scriptCard();
        CustomerDetailScreen *card = openCard();
        QCOMPARE(tabLabels(card), tabs);
        // The figures are neither asked for nor shown without "transactions.view".
        QCOMPARE(server->requestsTo(GET, kSummary).size(), summary ? 1 : 0);
        QCOMPARE(card->findChild<QWidget *>(u"financialCard"_s) != nullptr, summary);
        QCOMPARE(card->findChild<PageHeader *>()->title(), u"Gayane Sargsyan"_s);
    }

    void overviewShowsFiguresAndDetails()
    {
        signIn({u"transactions.view"_s, u"customers.edit"_s});
        scriptCard();
        CustomerDetailScreen *card = openCard();
        QWidget *overview = card->findChild<QWidget *>(u"overviewTab"_s);
        QVERIFY(overview);
        // Amounts get thousands separators, two decimals and a currency: 500000 becomes 500,000.00
        // AMD.
        QCOMPARE(labelIn(overview, u"total_debit"_s)->text(), u"500,000.00 AMD"_s);
        QCOMPARE(labelIn(overview, u"total_refund"_s)->text(), u"0.00 AMD"_s);
        QCOMPARE(labelIn(overview, u"contacts.mobile"_s)->text(), u"+37499112233"_s);
        QCOMPARE(labelIn(overview, u"cust.ltv"_s)->text(), u"1,250,000.00 AMD"_s);
        // An empty phone leaves its row out; nothing engages: no engagement card.
        QVERIFY(!overview->findChild<QWidget *>(u"contacts.phone"_s));
        QVERIFY(!overview->findChild<QWidget *>(u"engagementCard"_s));
        // isVisibleTo asks whether the button would show if the card did, so the result does not
        // depend on the window being on screen. Here "customers.edit" is granted;
        // failedReloadKeepsTheCustomer checks the hidden case.
        QVERIFY(card->findChild<QToolButton *>(u"cardEdit"_s)->isVisibleTo(card));
    }

    void overviewCardRules_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("ltvRow");
        QTest::addColumn<QStringList>("engagement");   // the rows of the card, empty: no card
        // Zero, a negative and a non-number all leave the lifetime value row out. The positive
        // case is checked in overviewShowsFiguresAndDetails.
        QTest::newRow("ltv zero") << QByteArray(R"("lifetime_value": 0)") << false << QStringList{};
        QTest::newRow("ltv negative") << QByteArray(R"("lifetime_value": -5)") << false << QStringList{};
        QTest::newRow("ltv not a number") << QByteArray(R"("lifetime_value": "lots")") << false << QStringList{};
        // A score of 0 counts as a value, unlike a lifetime value of 0, so the engagement card
        // appears with the single row "0".
        QTest::newRow("lead score zero") << QByteArray(R"("lead_score": 0)") << false << QStringList{u"0"_s};
        // The expected order is email, SMS, phone: sms_consent 1 reads as yes, and the two missing
        // keys read as no.
        QTest::newRow("one consent key shows all three")
            << QByteArray(R"("sms_consent": 1)") << false
            << QStringList{text("common.no"), text("common.yes"), text("common.no")};
    }

    void overviewCardRules()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, ltvRow);
        QFETCH(QStringList, engagement);
        signIn({});
        // The row's fragment is spliced into a minimal contact, for example {"id": 1,
        // "first_name": "Armen", "lead_score": 0}, so a fragment must be a bare key and value
        // without braces.
        const Contact contact = Contact::fromJson(test::j("{\"id\": 1, \"first_name\": \"Armen\", " + extra + "}"));
        // Built without the screen and with no summary; the test owns the widget and frees it
        // through the unique_ptr.
        std::unique_ptr<QWidget> overview(customer_card::overviewTab(contact, std::nullopt, {}));
        QCOMPARE(overview->findChild<QWidget *>(u"cust.ltv"_s) != nullptr, ltvRow);
        // None of the nine details: no information card.
        QVERIFY(!overview->findChild<QWidget *>(u"infoCard"_s));
        QWidget *card = overview->findChild<QWidget *>(u"engagementCard"_s);
        QCOMPARE(card != nullptr, !engagement.isEmpty());
        // Reached without a card only when none was expected, because the comparison above has
        // already ended the test otherwise.
        if (!card)
            return;
        QStringList values;
        // The keys are read in a fixed order and absent labels are skipped, so the list holds just
        // the rows present: a lone lead score gives one entry, a consent key gives three.
        for (const char *key : {"cust.leadScore", "cust.lastContacted", "cust.consentEmail", "cust.consentSms", "cust.consentPhone"})
            if (auto *label = card->findChild<QLabel *>(QString::fromLatin1(key)))
                values << label->text();
        QCOMPARE(values, engagement);
    }

    void recordAndActivityRows_data()
    {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("order") << RecordKind::orders
                               << QByteArray(R"({"id": 3, "order_number": "ORD-0003", "total_amount": 45000})")
                               << u"ORD-0003"_s << u"45,000.00 AMD"_s;
        // Without a number the title falls back to the id, as #8, and a null amount gives an empty
        // subtitle rather than a zero amount.
        QTest::newRow("no number, null amount") << RecordKind::orders << QByteArray(R"({"id": 8, "total_amount": null})")
                                                << u"#8"_s << QString();
        // With no transaction_type the row reads as a payment, and the string "1500.5" is
        // formatted as 1,500.50 AMD.
        QTest::newRow("transaction") << RecordKind::transactions
                                     << QByteArray(R"({"id": 2, "transaction_number": "TR-2", "amount": "1500.5"})")
                                     << u"TR-2"_s << i18n::tr("recf.tt.payment") + u" · 1,500.50 AMD"_s;
        // A completed refund does not read as a payment.
        QTest::newRow("refund") << RecordKind::transactions
                                << QByteArray(R"({"id": 7, "transaction_number": "TR-7", "amount": 390000,
                                                  "transaction_type": "refund", "status": "completed"})")
                                << u"TR-7"_s << i18n::tr("recf.tt.refund") + u" · -390,000.00 AMD"_s;
        // Its own number, not its order's; its total in its own currency.
        QTest::newRow("delivery of an order") << RecordKind::deliveries
                                              << QByteArray(R"({"id": 4, "order_number": "ORD-3", "delivery_number": "DLV-4"})")
                                              << u"DLV-4"_s << QString();
        QTest::newRow("order in dollars") << RecordKind::orders
                                          << QByteArray(R"({"id": 5, "order_number": "ORD-5", "total_amount": 12.5, "currency": "USD"})")
                                          << u"ORD-5"_s << u"12.50 USD"_s;
    }

    void recordAndActivityRows()
    {
        QFETCH(RecordKind, kind);
        QFETCH(QByteArray, row);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // The kind decides which JSON key supplies the number, which is how a delivery that also
        // carries order_number still gets DLV-4 as its title.
        const RecordRow record = RecordRow::fromJson(test::j(row), record_kind::numberKey(kind));
        QCOMPARE(customer_card::recordTitle(record), title);
        QCOMPARE(customer_card::recordSubtitle(record), subtitle);
    }

    void activityTitleTakesTheFirstPresentKey()
    {
        const auto entry = [](const char *json) { return ActivityEntry::fromJson(test::j(json)); };
        // Present but empty still wins: activity_description is "" here, so the title is empty and
        // description "x" is not used.
        QCOMPARE(customer_card::activityTitle(entry(R"({"activity_description": "", "description": "x"})")), QString());
        QCOMPARE(customer_card::activityTitle(entry(R"({"description": "Order paid"})")), u"Order paid"_s);
        // With no description the type is used: this one is turned into words, status_changed to
        // "Status changed", while order_created below must match its translation.
        QCOMPARE(customer_card::activityTitle(entry(R"({"activity_type": "status_changed"})")), u"Status changed"_s);
        QCOMPARE(customer_card::activityTitle(entry(R"({"activity_type": "order_created"})")),
                 i18n::tr(u"actl.type.order_created"_s));
        QCOMPARE(customer_card::activitySubtitle(entry(R"({"entity_number": "ORD-7", "user_first_name": "Aram"})")),
                 u"ORD-7 · Aram"_s);
    }

    void recordTabsListTheCustomersRecords()
    {
        signIn({u"requests.view"_s});
        scriptCard();
        server->onJson(GET, u"/api/v1/customer-interactions/requests"_s,
                       test::envelope(test::j(R"([{"id": 1, "request_number": "REQ-1", "status": "new"}])")));
        server->onJson(GET, u"/api/v1/customer-interactions/activity-log"_s, test::envelope(Json::array()));
        openCard();
        // Waiting for the card does not cover the lists in its tabs, so their requests are awaited
        // separately. No tab is selected here, so the requests must go out without the user
        // opening one.
        QTRY_COMPARE(server->requestsTo(GET, u"/api/v1/customer-interactions/requests"_s).size(), 1);
        const auto request = server->requestsTo(GET, u"/api/v1/customer-interactions/requests"_s).constFirst();
        QCOMPARE(request.queryValue(u"contact_id"_s), u"42"_s);
        QCOMPARE(request.queryValue(u"limit"_s), u"25"_s);
        QTRY_COMPARE(server->requestsTo(GET, u"/api/v1/customer-interactions/activity-log"_s).size(), 1);
        QCOMPARE(server->requestsTo(GET, u"/api/v1/customer-interactions/activity-log"_s)
                     .constFirst()
                     .queryValue(u"contact_id"_s),
                 u"42"_s);
    }

    void failedReloadKeepsTheCustomer()
    {
        signIn({u"orders.view"_s});
        scriptCard();
        CustomerDetailScreen *card = openCard();
        // With "orders.view" index 1 is the orders tab. Leaving index 0 matters, since a rebuilt
        // tab widget would start there and the last check could not tell a kept choice from a
        // reset one.
        card->tabs()->setCurrentIndex(1);
        server->onJson(GET, kContact, test::failure("Contact is locked"), 423);
        QTest::mouseClick(card->findChild<QToolButton *>(u"cardRefresh"_s), Qt::LeftButton);
        QTRY_COMPARE(card->error().value_or(QString()), u"Contact is locked"_s);
        QTRY_VERIFY(!card->isLoading());
        QLabel *error = nullptr;
        // The single = is intended: each retry repeats the lookup, and the label found is kept for
        // the next check.
        QTRY_VERIFY(error = card->findChild<QLabel *>(u"cardErrorText"_s));
        QCOMPARE(error->text(), u"Contact is locked"_s);
        QVERIFY(card->findChild<QPushButton *>(u"cardRetry"_s) && card->findChild<QToolButton *>(u"cardEdit"_s));
        QCOMPARE(card->findChild<PageHeader *>()->title(), u"Gayane Sargsyan"_s);
        QVERIFY(card->findChild<QPushButton *>(u"cardRetry"_s)->isVisibleTo(card));
        // The edit button exists even without the permission and is merely hidden, so both the
        // lookup above and this check hold.
        QVERIFY(!card->findChild<QToolButton *>(u"cardEdit"_s)->isVisibleTo(card));   // no "customers.edit"

        // A successful retry makes the tabs anew and keeps the chosen one.
        server->onJson(GET, kContact, test::envelope(customer()));
        QTest::mouseClick(card->findChild<QPushButton *>(u"cardRetry"_s), Qt::LeftButton);
        QTRY_VERIFY(!card->error());
        // Both waits are needed, as the error going away does not by itself show that the new tabs
        // are in place.
        QTRY_VERIFY(!card->isLoading());
        QCOMPARE(card->tabs()->currentIndex(), 1);
    }

    void editHandsTheLoadedContactToTheForm_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved: the card reads the contact again") << true;
        QTest::newRow("closed: the card stays as it is") << false;
    }

    void editHandsTheLoadedContactToTheForm()
    {
        QFETCH(bool, saved);
        signIn({u"customers.edit"_s});
        scriptCard();
        CustomerDetailScreen *card = openCard();
        // Fixes the starting count at one reply, so the final count of 2 or 1 shows whether the
        // edit caused another read.
        QTRY_COMPARE(server->repliesSentTo(GET, kContact), 1);
        QList<qint64> edited;
        // Stands in for the real form and answers without suspending, so it has finished by the
        // time the click returns. It records the id it was given, or 0 for no contact, and returns
        // true for a saved form.
        contact_links::setContactForm(
            [&edited, saved](QWidget *, std::optional<Contact> existing) -> QCoro::Task<bool> {
                edited << (existing ? existing->id : 0);
                co_return saved;
            });
        QToolButton *edit = nullptr;
        QTRY_VERIFY(edit = card->findChild<QToolButton *>(u"cardEdit"_s));
        QTest::mouseClick(edit, Qt::LeftButton);
        // The form hook is shared beyond this test and its lambda refers to the local list, so it
        // is cleared before any check can end the test early.
        contact_links::setContactForm({});
        QCOMPARE(edited, QList<qint64>{42});
        // The form's answer came at once, so the card has started its reload or never will.
        QCOMPARE(card->isLoading(), saved);
        QTRY_VERIFY(!card->isLoading());
        QCOMPARE(server->repliesSentTo(GET, kContact), saved ? 2 : 1);
    }

    // A failed summary costs just the financial card; it is not reported as an error of the whole
    // screen.
    void failingSummaryStillShowsTheCard()
    {
        signIn({u"transactions.view"_s});
        server->onJson(GET, kSummary, test::failure("Summary unavailable"), 500);
        scriptCard();
        CustomerDetailScreen *card = openCard();
        QVERIFY(!card->error());
        QVERIFY(!card->summary());
        // Overview, transactions, communications and activity: the transactions tab depends on the
        // permission, not on the summary having loaded.
        QCOMPARE(card->tabs()->count(), 4);
        QVERIFY(!card->findChild<QWidget *>(u"financialCard"_s));
    }
};

// The moc include that follows must stay in this source file, because the class with Q_OBJECT is
// defined here and not in a header.
KELO_TEST_MAIN(TestCustomerCard)
#include "test_customer_card.moc"
