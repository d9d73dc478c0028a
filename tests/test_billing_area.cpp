// Billing and support without a window: the readers (credits numbers, usage
// and storage lines, the plan's status, card terms, payment addresses), the
// subscription page's loads (two requests started together, the last load
// started shown, a history reply for a tab left meanwhile dropped), its
// purchase and binding replies, the billing records failing one by one, and
// the support tickets' sends.
#include "await.h"
#include "billing_fixtures.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/billing/billing_area.h"
#include "areas/billing/billing_records_area.h"
#include "areas/billing/support_area.h"
#include "i18n/i18n.h"
#include "models/billing.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::billing;

// Lets UsageTone be a column of the data tables, since addColumn and QFETCH pass values by
// metatype. The macro specialises a template, so it stays at global scope, ahead of the first
// table that uses the type.
Q_DECLARE_METATYPE(billing::UsageTone)

class TestBillingArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<BillingArea> loadedArea()
    {
        // The replies have to be scripted before load() sends its requests.
        serveAccount(*server);
        auto area = std::make_unique<BillingArea>();
        const auto loaded = test::await(area->load());
        // A load that does not end well only warns here and the area is returned all the same, so
        // a test that relies on the loaded data has to check it itself.
        if (!loaded.ok())
            qWarning() << loaded.failure();
        return area;
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    // QTest runs init and cleanup around each data row too, not just each test, so the exact
    // request counts below start anew for each row.
    void init() { startClient(); }
    void cleanup() { endClient(); }

    // ---- Readers ----------------------------------------------------------------------------

    void fmtCredits_data()
    {
        // The value is raw JSON text: an escaped pair of quotes makes it a JSON string, null a
        // JSON null, and bare digits a number.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << "0"_ba << u"0"_s;
        QTest::newRow("a trailing zero") << "7.10"_ba << u"7.1"_s;
        QTest::newRow("two decimals") << "99.994"_ba << u"99.99"_s;
        // Rounding comes before the trailing zeros are dropped: 99.999 becomes 100.00 and is shown
        // as 100, not as 100.00 or 99.99.
        QTest::newRow("rounds up to 100") << "99.999"_ba << u"100"_s;
        QTest::newRow("a hundred") << "100"_ba << u"100"_s;
        // An amount this large loses its decimals and gains group commas: 12345.6 rounds to 12346
        // and is shown as 12,346.
        QTest::newRow("grouped and rounded") << "12345.6"_ba << u"12,346"_s;
        QTest::newRow("negative grouped") << "-1500"_ba << u"-1,500"_s;
        // The half tells the rounding modes apart: rounding to even or towards plus infinity would
        // give -2,500, away from zero gives -2,501.
        QTest::newRow("half away from zero") << "-2500.5"_ba << u"-2,501"_s;
        QTest::newRow("a negative fraction") << "-0.5"_ba << u"-0.5"_s;
        QTest::newRow("a text of a number") << "\"1000000\""_ba << u"1,000,000"_s;
        QTest::newRow("missing") << "null"_ba << u"0"_s;
        QTest::newRow("not a number") << "\"lots\""_ba << u"0"_s;
        // A number parser may accept this text, so the result has to be checked for being finite
        // as well as for being a number.
        QTest::newRow("an infinite text") << "\"Infinity\""_ba << u"0"_s;
        // 1e20 is past the range of a 64-bit integer (about 9.2e18), so a formatter that went
        // through one would break on it, and a default double format would show an exponent.
        QTest::newRow("huge stays digits") << "1e20"_ba << u"100,000,000,000,000,000,000"_s;
    }
    void fmtCredits()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QCOMPARE(billing::fmtCredits(test::j(value)), expected);
    }

    void usageLines_data()
    {
        QTest::addColumn<QByteArray>("usage");
        QTest::addColumn<QString>("smsText");
        QTest::addColumn<billing::UsageTone>("smsTone");
        QTest::addColumn<int>("smsPercent");
        // 700 of 1000 is exactly 70 %, so the amber range includes its lower bound.
        QTest::newRow("70 % amber") << R"({"limits": {"sms": 1000}, "usage": {"sms": 700}})"_ba
                                    << u"700 / 1000  ·  70%"_s << billing::UsageTone::warn << 70;
        // The tone follows the rounded percent, not the raw share: 899 / 1000 is 89.9 %, which
        // rounds to 90 and is therefore red, in step with the number shown beside it.
        QTest::newRow("899 rounds to 90 % red") << R"({"limits": {"sms": 1000}, "usage": {"sms": 899}})"_ba
                                                << u"899 / 1000  ·  90%"_s << billing::UsageTone::high << 90;
        // Only the percent is capped: 1500 / 1000 would be 150 % and is held at 100, while the
        // text still shows the real count of 1500.
        QTest::newRow("over the limit held at 100") << R"({"limits": {"sms": 1000}, "usage": {"sms": 1500}})"_ba
                                                    << u"1500 / 1000  ·  100%"_s << billing::UsageTone::high << 100;
        // A limit of 0 must not reach the division. It counts as used up, red at 100 %, even with
        // nothing used.
        QTest::newRow("limit 0 is full") << R"({"limits": {"sms": 0}, "usage": {"sms": 0}})"_ba
                                         << u"0 / 0  ·  100%"_s << billing::UsageTone::high << 100;
        QTest::newRow("below 70 green") << R"({"limits": {"sms": 1000}, "usage": {"sms": 450}})"_ba
                                        << u"450 / 1000  ·  45%"_s << billing::UsageTone::low << 45;
        // An absent limit is not the same as a limit of 0: it gives the unlimited tone and the ∞
        // sign. Its percent is 100 as well, so the percent alone cannot tell the two cases apart.
        QTest::newRow("no limit is unlimited") << R"({"limits": {}, "usage": {"sms": 12}})"_ba << u"12 / ∞"_s
                                               << billing::UsageTone::unlimited << 100;
        QTest::newRow("a text of digits counts") << R"({"limits": {"sms": "100"}, "usage": {"sms": "50"}})"_ba
                                                 << u"50 / 100  ·  50%"_s << billing::UsageTone::low << 50;
        // Text and number are read differently. The text 12.5 is not a whole number and counts as
        // 0, while the JSON number 12.9 in the next row is cut to 12, not rounded to 13.
        QTest::newRow("a decimal text counts 0") << R"({"limits": {"sms": 100}, "usage": {"sms": "12.5"}})"_ba
                                                 << u"0 / 100  ·  0%"_s << billing::UsageTone::low << 0;
        QTest::newRow("a number is cut") << R"({"limits": {"sms": 100}, "usage": {"sms": 12.9}})"_ba
                                         << u"12 / 100  ·  12%"_s << billing::UsageTone::low << 12;
    }
    void usageLines()
    {
        QFETCH(QByteArray, usage);
        QFETCH(QString, smsText);
        QFETCH(billing::UsageTone, smsTone);
        QFETCH(int, smsPercent);
        const std::optional<billing::UsageInfo> info = billing::UsageInfo::fromJson(test::j(usage));
        QVERIFY(info);
        // Four channels come back although the rows name only sms, so callers can index them
        // without looking at the JSON. The order is fixed too, with SMS first.
        QCOMPARE(info->channels.size(), 4);
        QCOMPARE(info->channels.at(0).label, u"SMS"_s);
        QCOMPARE(info->channels.at(0).text, smsText);
        QCOMPARE(info->channels.at(0).tone, smsTone);
        QCOMPARE(info->channels.at(0).percent, smsPercent);
        // The last channel appears in none of the rows, so it shows what an unnamed channel gets:
        // nothing used and no limit.
        QCOMPARE(info->channels.at(3).text, u"0 / ∞"_s);
        // Without a storage entry there is no storage line at all, rather than one showing zero.
        QVERIFY(!info->storage);
    }

    void usageWithoutLimitsHasNoData()
    {
        // The limits have to be a JSON object for there to be any usage data: absent, an array, or
        // a null document all give none. An empty object is enough, as the unlimited row of the
        // table above shows.
        QVERIFY(!billing::UsageInfo::fromJson(quoted("{'usage': {'sms': 1}}")));
        QVERIFY(!billing::UsageInfo::fromJson(quoted("{'limits': [1, 2]}")));
        QVERIFY(!billing::UsageInfo::fromJson(Json()));
    }

    void storageLine_data()
    {
        QTest::addColumn<QByteArray>("storage");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<billing::UsageTone>("tone");
        // 1536 / 1024 is 1.5 KB, shown as 2 KB. With no limit_gb key the storage is unlimited.
        QTest::newRow("KB rounded") << R"({"used_bytes": 1536})"_ba << u"2 KB / ∞"_s << billing::UsageTone::unlimited;
        // The unit is picked from the byte count before rounding. 1048575 is one byte short of a
        // MB, so it stays in KB and rounds up to 1024 KB instead of turning into 1.0 MB.
        QTest::newRow("just under a MB") << R"({"used_bytes": 1048575})"_ba << u"1024 KB / ∞"_s << billing::UsageTone::unlimited;
        // 1073741824 bytes are exactly 1 GB, a tenth of the limit. GB amounts carry two decimals,
        // and the limit of 10.0 loses its empty decimal.
        QTest::newRow("one GB of 10") << R"({"used_bytes": 1073741824, "limit_gb": 10.0})"_ba << u"1.00 GB / 10 GB  ·  10%"_s
                                      << billing::UsageTone::low;
        // 471859200 / 1048576 is 450 MB and half a GB is 512 MB. 450 / 512 is 87.9 %, which rounds
        // to 88 and stays amber, just under the red range.
        QTest::newRow("MB of half a GB") << R"({"used_bytes": 471859200, "limit_gb": 0.5})"_ba
                                         << u"450.0 MB / 0.5 GB  ·  88%"_s << billing::UsageTone::warn;
        QTest::newRow("bytes") << R"({"used_bytes": 512, "limit_gb": 0})"_ba << u"512 B / 0 GB  ·  100%"_s
                               << billing::UsageTone::high;
        // A limit that is present but unreadable counts as 0 and so as full, not as unlimited.
        // Only a missing limit lifts the bound. The missing used_bytes counts as 0.
        QTest::newRow("nothing used") << R"({"limit_gb": "abc"})"_ba << u"0 B / 0 GB  ·  100%"_s << billing::UsageTone::high;
    }
    void storageLine()
    {
        QFETCH(QByteArray, storage);
        QFETCH(QString, expected);
        QFETCH(billing::UsageTone, tone);
        const billing::UsageLine line = billing::storageLine(test::j(storage));
        QCOMPARE(line.text, expected);
        QCOMPARE(line.tone, tone);
    }

    void subscription_data()
    {
        QTest::addColumn<QByteArray>("subscription");
        QTest::addColumn<QByteArray>("company");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("trialKnown");
        // With nothing known, the plan counts as a trial and its name is a dash.
        QTest::newRow("no status anywhere") << "{}"_ba << "{}"_ba << u"trialing"_s << u"—"_s << false;
        QTest::newRow("the company's status") << "{}"_ba << R"({"subscription_status": "past_due"})"_ba << u"past_due"_s
                                              << u"—"_s << false;
        // The subscription's own status wins over the company's. Without a display_name the
        // plan_key serves as the name.
        QTest::newRow("its own status first") << R"({"status": "active", "plan_key": "pro"})"_ba
                                              << R"({"subscription_status": "past_due"})"_ba << u"active"_s << u"pro"_s << false;
        // A status that is present but empty counts as given, so neither the company's status nor
        // the trialing default replaces it.
        QTest::newRow("an empty status stays") << R"({"status": "", "display_name": "Pro"})"_ba << "{}"_ba << QString()
                                               << u"Pro"_s << false;
        QTest::newRow("trial end on the company") << "{}"_ba << R"({"trial_ends_at": "2027-01-10T10:00:00Z"})"_ba
                                                  << u"trialing"_s << u"—"_s << true;
    }
    void subscription()
    {
        QFETCH(QByteArray, subscription);
        QFETCH(QByteArray, company);
        QFETCH(QString, status);
        QFETCH(QString, name);
        QFETCH(bool, trialKnown);
        const billing::Subscription s = billing::Subscription::fromJson(test::j(subscription), test::j(company));
        QCOMPARE(s.status, status);
        QCOMPARE(s.planName, name);
        QCOMPARE(s.trialEnds.has_value(), trialKnown);
        // No row gives a currency or a cycle, so these two are the defaults.
        QCOMPARE(s.currency, u"AMD"_s);
        QCOMPARE(s.cycle, u"month"_s);
    }

    void cardTerm_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("term");
        // The month is padded to two digits and the year cut to its last two, whether they come as
        // numbers or as text: 3 and "2027" give 03/27.
        QTest::newRow("03/27") << R"({"card_brand": "visa", "card_last4": "4242", "card_exp_month": 3, "card_exp_year": "2027"})"_ba
                               << u"visa •••• 4242"_s << u"03/27"_s;
        QTest::newRow("a short year") << R"({"card_exp_month": 11, "card_exp_year": 27})"_ba << u"card •••• ????"_s
                                      << u"11/27"_s;
        // Only the month is padded. A year shorter than two digits is shown as it came, hence
        // 05/7.
        QTest::newRow("one digit year") << R"({"card_exp_month": "5", "card_exp_year": "7"})"_ba << u"card •••• ????"_s
                                        << u"05/7"_s;
        // A month of 0 makes the whole term a dash, although the year is readable. The label does
        // not depend on the term: a missing brand and missing digits get their own fillers.
        QTest::newRow("no month") << R"({"card_exp_month": 0, "card_exp_year": "2030"})"_ba << u"card •••• ????"_s << u"—"_s;
    }
    void cardTerm()
    {
        QFETCH(QByteArray, card);
        QFETCH(QString, label);
        QFETCH(QString, term);
        const billing::SavedCard c = billing::SavedCard::fromJson(test::j(card));
        QCOMPARE(c.label(), label);
        QCOMPARE(c.term(), term);
    }

    // Only these go to the system: it would open a local document or a program's scheme too.
    void paymentAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << u"https://pay.example.am/bind?id=7"_s << true;
        // Schemes compare without regard to case, here and in the HTTP loopback row below.
        QTest::newRow("https in capitals") << u"HTTPS://pay.example.am/x"_s << true;
        QTest::newRow("plain http elsewhere") << u"http://pay.example.am/x"_s << false;
        // The host only starts like a loopback address and is really a name under another domain,
        // so the check has to look at the whole host, not at a prefix.
        QTest::newRow("plain http to a look-alike") << u"http://127.0.0.1.pay.example.am/x"_s << false;
        QTest::newRow("plain http to a private address") << u"http://192.168.1.10/x"_s << false;
        QTest::newRow("http on loopback") << u"HTTP://127.0.0.1:8080/pay/x"_s << true;
        QTest::newRow("http on localhost") << u"http://localhost:8080/pay/x"_s << true;
        QTest::newRow("http on another loopback address") << u"http://127.8.9.10/pay/x"_s << true;
        QTest::newRow("http on IPv6 loopback") << u"http://[::1]:8080/pay/x"_s << true;
        QTest::newRow("a local file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("a bare path") << u"/home/user/doc.pdf"_s << false;
        QTest::newRow("relative") << u"pay/bind"_s << false;
        QTest::newRow("mailto") << u"mailto:a@b.am"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        // The scheme is right but the part between the slashes that names the host is empty, so
        // the scheme alone is not enough.
        QTest::newRow("no host") << u"https:///x"_s << false;
        QTest::newRow("blanks inside") << u"https://pay example.am/"_s << false;
        // The prefix plus kMaxAddress letters is over the limit whatever its value. The address is
        // well formed otherwise, so its length is the only reason to refuse it.
        QTest::newRow("too long") << u"https://pay.example.am/"_s + QString(billing::kMaxAddress, u'a') << false;
    }
    void paymentAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        QCOMPARE(billing::isPaymentAddress(address), opened);
    }

    void transactionDescription_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("expected");
        // In a usage row the part up to the colon is a model tag and is dropped, and the
        // translated name of the source goes in front: call_analysis gives its label, a dash and
        // "Summary of calls".
        QTest::newRow("usage with a source") << R"({"type": "usage", "description": "prov/model-x: Summary of calls", "source": "call_analysis"})"_ba
                                             << text("billing.cr_feature_call_analysis") + u" — Summary of calls"_s;
        QTest::newRow("usage without a source") << R"({"type": "usage", "description": "prov/model-x:   Summary"})"_ba
                                                << u"Summary"_s;
        // Only usage rows lose the tag. The same text in a purchase is shown whole.
        QTest::newRow("a purchase keeps its tag") << R"({"type": "purchase", "description": "prov/model-x: Pack"})"_ba
                                                  << u"prov/model-x: Pack"_s;
        // A slash before the colon is what marks a tag. Without it "note:" is part of the sentence
        // and stays.
        QTest::newRow("no slash, no tag") << R"({"type": "usage", "description": "note: kept"})"_ba << u"note: kept"_s;
        QTest::newRow("the package name") << R"({"type": "purchase", "package_name": "Large"})"_ba << u"Large"_s;
        QTest::newRow("nothing") << R"({"type": "grant"})"_ba << u"—"_s;
        // A source without a translation shows its raw key rather than vanishing.
        QTest::newRow("an unknown source as it is") << R"({"type": "usage", "description": "x", "source": "vision"})"_ba
                                                    << u"vision — x"_s;
    }
    void transactionDescription()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, expected);
        QCOMPARE(billing::CreditTransaction::fromJson(test::j(row)).shownDescription(), expected);
    }

    void signedAmounts()
    {
        // The sign is the typographic minus U+2212, not the hyphen that fmtCredits puts before
        // negative amounts, so comparing the two outputs directly would fail.
        QCOMPARE(billing::signedCredits(-12.5), u"\u221212.5"_s);
        QCOMPARE(billing::signedCredits(1500), u"+1,500"_s);
        // Zero takes the plus sign: only amounts below zero get the minus.
        QCOMPARE(billing::signedCredits(0), u"+0"_s);
        QCOMPARE(billing::fmtInt(test::j("\"1234567\"")), u"1,234,567"_s);
        QCOMPARE(billing::fmtInt(Json()), u"0"_s);
    }

    void limitRequestQuantity_data()
    {
        QTest::addColumn<QByteArray>("quantity");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("a text") << "\"3\""_ba << qint64(3);
        // Quantities follow the same rule as the usage counts: the number 2.9 is cut to 2, while
        // the text 2.5 is not a whole number and gives 0.
        QTest::newRow("a fraction is cut") << "2.9"_ba << qint64(2);
        QTest::newRow("a decimal text") << "\"2.5\""_ba << qint64(0);
        QTest::newRow("missing") << "null"_ba << qint64(0);
    }
    void limitRequestQuantity()
    {
        QFETCH(QByteArray, quantity);
        QFETCH(qint64, expected);
        Json row = Json::object();
        row["quantity"] = test::j(quantity);
        QCOMPARE(billing::LimitRequest::fromJson(row).quantity, expected);
    }

    // The last activity is the last message's time, else the ticket's creation; one that does not parse is none.
    void ticketLastActivity_data()
    {
        QTest::addColumn<QByteArray>("ticket");
        QTest::addColumn<QString>("expected");   // ISO, empty for none
        QTest::newRow("the last message") << R"({"last_message_at": "2026-12-12T08:00:00Z", "created_at": "2026-12-11T08:00:00Z"})"_ba
                                          << u"2026-12-12T08:00:00Z"_s;
        QTest::newRow("created only") << R"({"created_at": "2026-12-11T08:00:00Z"})"_ba << u"2026-12-11T08:00:00Z"_s;
        QTest::newRow("no fallback past a bad time") << R"({"last_message_at": "soon", "created_at": "2026-12-11T08:00:00Z"})"_ba
                                                     << QString();
        QTest::newRow("neither") << "{}"_ba << QString();
    }
    void ticketLastActivity()
    {
        QFETCH(QByteArray, ticket);
        QFETCH(QString, expected);
        const billing::Ticket t = billing::Ticket::fromJson(test::j(ticket));
        // The time is turned to UTC before it is written out, so the result does not depend on the
        // time zone of the machine running the test.
        QCOMPARE(t.lastActivity ? t.lastActivity->toUTC().toString(Qt::ISODate) : QString(), expected);
        // No row has a status, so this is the default.
        QCOMPARE(t.status, u"open"_s);
    }

    // ---- The subscription page's loads ------------------------------------------------------

    // Both requests are out before either answers; the plans failing fails the page.
    void mainLoadAsksTogether()
    {
        // A held reply stays unanswered until it is released. If the area waited for the account
        // before asking for the plans, the plans request would never arrive and the wait below
        // would time out.
        server->on(GET, kMe, ScriptedReply::json(meReply()).held());
        server->on(GET, kPlans, ScriptedReply::json(test::failure("Plans are down"), 500));
        BillingArea area;
        area.reload();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(taken->waitFor(GET, kPlans, 1));
        // The account request is still open while the plans have been asked for, which proves that
        // the two overlap.
        QCOMPARE(taken->pending(GET, kMe), 1);
        QVERIFY(area.isLoading());
        server->releaseAll();
        QTRY_VERIFY(!area.isLoading());
        // The account answered well, yet the page reports the plans' failure, in the server's own
        // words.
        QCOMPARE(area.error(), std::optional<QString>(u"Plans are down"_s));
    }

    void mainLoadReadsAccount()
    {
        const std::unique_ptr<BillingArea> area = loadedArea();
        // loadedArea() only warns when the load goes wrong, so this check comes before the account
        // is read.
        QVERIFY(!area->error());
        QCOMPARE(area->account().subscription.planName, u"Business"_s);
        QCOMPARE(area->account().cards.size(), 2);
        QVERIFY(area->account().hasActiveDefaultCard());
        QCOMPARE(area->plans().size(), 3);
        QCOMPARE(area->plans().at(2).name, u"Enterprise"_s);
        QVERIFY(area->account().usage);
    }

    // A reload after a change is never overwritten by the load that ran before it.
    void lastStartedLoadIsShown()
    {
        Json before = meReply();
        before["subscription"]["display_name"] = "Old";
        Json after = meReply();
        after["subscription"]["display_name"] = "New";
        // The two replies to the same path are used up in order: the first load gets Old, the
        // second gets New.
        server->on(GET, kMe, ScriptedReply::json(before).held());
        server->on(GET, kMe, ScriptedReply::json(after).held());
        server->onJson(GET, kPlans, plansReply());
        BillingArea area;
        QStringList seen;
        // Notes the plan name at each change signalled while no load is running, so an old name
        // shown only for a moment is caught too.
        connect(&area, &BillingArea::changed, &area, [&] {
            if (!area.isLoading())
                seen << area.account().subscription.planName;
        });
        area.reload();
        // The first request has to be at the server before the second reload starts. Otherwise it
        // would not be certain which load receives which reply.
        QVERIFY(server->waitForHeld(1));
        area.reload();
        // The older load is answered first, while the newer one is still out. This is the moment
        // at which Old could wrongly be shown.
        QVERIFY(server->release(GET, kMe));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kMe));
        QTRY_VERIFY(!area.isLoading());
        // Lets late traffic settle first, so an overwrite that comes after loading ends would
        // still be seen.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(area.account().subscription.planName, u"New"_s);
        QVERIFY2(!seen.contains(u"Old"_s), qPrintable(seen.join(u',')));
    }

    // ---- Credits and history ----------------------------------------------------------------

    void historyAsksPageAndLimit()
    {
        server->onJson(GET, kCredits, creditsReply());
        server->onJson(GET, kTransactions, historyReply(10, 11));
        BillingArea area;
        QVERIFY(test::await(area.loadCredits()).ok());
        const auto request = lastRequest(GET, kTransactions);
        QVERIFY(request);
        // The list comparison fixes the order of the query items as well as their values.
        QCOMPARE(test::queryItemsOf(*request), (QStringList{u"page=1"_s, u"limit=10"_s}));
        // 11 entries at 10 a page need 2 pages: the count is rounded up so that the last entry has
        // a page.
        QCOMPARE(area.pages(), 2);
        QCOMPARE(area.transactions().size(), 10);
        QVERIFY(area.wallet());
        QCOMPARE(area.packages().size(), 2);
        server->onJson(GET, kTransactions, historyReply(1, 11));
        area.showPage(2);
        // The test watches the flag instead of awaiting a task. This works only if
        // historyLoading() is already true when showPage returns, since otherwise the wait would
        // end at once.
        QTRY_VERIFY(!area.historyLoading());
        QCOMPARE(lastRequest(GET, kTransactions)->queryValue(u"page"_s), u"2"_s);
        QCOMPARE(area.page(), 2);
    }

    // The reply for a tab left while it loaded does not fill the other tab.
    void historyReplyOfLeftTabDropped()
    {
        server->on(GET, kTransactions, ScriptedReply::json(historyReply(3, 3)).held());
        server->onJson(GET, kAiUsage, historyReply(1, 1));
        BillingArea area;
        bool staleShown = false;
        // The flag latches: once transactions appear under the usage tab it stays true, even if
        // the next change clears them.
        connect(&area, &BillingArea::changed, &area, [&] {
            staleShown = staleShown || (area.tab() == BillingArea::HistoryTab::usage && !area.transactions().isEmpty());
        });
        // The task runs as far as its first wait when it is called, so the request is out before
        // anything awaits it. It is kept to be awaited after the tab has changed.
        QCoro::Task<> first = area.loadHistory();
        QVERIFY(server->waitForHeld(1));
        area.selectTab(BillingArea::HistoryTab::usage);
        QVERIFY(area.historyLoading());
        server->releaseAll();
        // The load of the left tab still ends normally. Its reply is dropped without counting as a
        // failure.
        QVERIFY(test::await(std::move(first)).ok());
        QTRY_VERIFY(!area.historyLoading());
        QVERIFY(taken->waitForIdle());
        QVERIFY(!staleShown);
        QCOMPARE(area.aiUsage().size(), 1);
        QVERIFY(area.transactions().isEmpty());
        // The total is shared by the tabs, so it also has to come from the usage reply (1) and not
        // from the dropped one (3).
        QCOMPARE(area.historyTotal(), qint64(1));
        QCOMPARE(area.aiUsage().at(0).tokens, u"1,200 / 340"_s);
    }

    void purchaseReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("refusal");
        const QString failed = text("billing.cr_purchase_failed");
        QTest::newRow("to the provider") << R"({"success": true, "redirect_url": "https://pay.example.am/p/1", "payment_id": "a/b c"})"_ba
                                         << u"https://pay.example.am/p/1"_s << false << QString();
        // The success flag does not make an address acceptable. One that isPaymentAddress refuses
        // is left out, and the general failure text takes its place.
        QTest::newRow("a local file is refused") << R"({"success": true, "redirect_url": "file:///tmp/x.html"})"_ba
                                                 << QString() << false << failed;
        QTest::newRow("paid at once") << R"({"success": true, "paid": true, "wallet": {"totalAvailable": 9}})"_ba << QString()
                                      << true << QString();
        // The flag says success, but there is neither an address nor a payment, so the reply is a
        // refusal and the error text gives the reason.
        QTest::newRow("the server's reason") << R"({"success": true, "error": "Card expired"})"_ba << QString() << false
                                             << u"Card expired"_s;
        QTest::newRow("no reason") << R"({"success": true})"_ba << QString() << false << failed;
    }
    void purchaseReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, address);
        QFETCH(bool, paid);
        QFETCH(QString, refusal);
        server->onJson(POST, kPurchase, test::j(reply));
        BillingArea area;
        const auto outcome = test::await(area.purchase(2));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        const BillingArea::PaymentStart &start = *outcome.value;
        // value_or makes an absent address and an empty one look the same, which lets the table
        // write "none" as an empty string.
        QCOMPARE(start.address.value_or(QString()), address);
        QCOMPARE(start.paid, paid);
        QCOMPARE(start.refusal.value_or(QString()), refusal);
        // No wallet was loaded in this test, so the 9 can only come from the purchase reply
        // itself.
        if (paid)
            QCOMPARE(area.wallet()->totalText(), u"9"_s);
    }

    // The saved card is used only when the default one is active.
    void purchaseUsesSavedCard_data()
    {
        QTest::addColumn<QByteArray>("cards");
        QTest::addColumn<bool>("useSaved");
        QTest::newRow("active default") << R"([{"is_default": true, "status": "active"}])"_ba << true;
        QTest::newRow("default expired") << R"([{"is_default": true, "status": "expired"}])"_ba << false;
        QTest::newRow("active, not default") << R"([{"is_default": false, "status": "active"}])"_ba << false;
        QTest::newRow("no cards") << "[]"_ba << false;
    }
    void purchaseUsesSavedCard()
    {
        QFETCH(QByteArray, cards);
        QFETCH(bool, useSaved);
        Json me = meReply();
        me["payment_methods"] = test::j(cards);
        serveAccount(*server, me);
        server->onJson(POST, kPurchase, quoted("{'success': true, 'paid': true}"));
        BillingArea area;
        // The purchase decides about the saved card from the loaded account, so the load has to
        // finish first.
        QVERIFY(test::await(area.load()).ok());
        QVERIFY(test::await(area.purchase(1)).ok());
        QCOMPARE(test::dumped(lastBody(POST, kPurchase)),
                 useSaved ? u"{\"package_id\":1,\"use_saved_card\":true}"_s : u"{\"package_id\":1,\"use_saved_card\":false}"_s);
    }

    void onePurchaseAtATime()
    {
        BillingArea area;
        // 0 is not a package id and must not take the single purchase slot, or the next line would
        // fail.
        QVERIFY(!area.beginPurchase(0));
        QVERIFY(area.beginPurchase(1));
        QVERIFY(!area.beginPurchase(2));
        // The refused attempt leaves the running purchase's id in place: 1, not 2.
        QCOMPARE(area.buyingPackageId(), std::optional<qint64>(1));
        area.endPurchase();
        QVERIFY(area.beginPurchase(2));
    }

    // The id is one path segment, its slash and blank encoded.
    void confirmEncodesPaymentId()
    {
        // The fallback answers whatever path arrives, so a wrongly encoded path still gets a reply
        // and is then caught by the comparison of rawPath.
        server->setFallback([](const test::RecordedRequest &) {
            return ScriptedReply::json(quoted("{'success': true, 'paid': false, 'response_message': 'Declined'}"));
        });
        const auto outcome = test::await(BillingArea::confirmPayment(u"a/b c"_s));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->message, u"Declined"_s);
        QCOMPARE(server->requests().size(), 1);
        // The raw path is compared because a decoded one would hide the difference: a plain slash
        // in the id would split it into two segments and reach another route.
        QCOMPARE(server->requests().constLast().rawPath, u"/api/v1/billing/payments/a%2Fb%20c/confirm"_s);
        // An empty id gives an unpaid result without asking the server, so the request count stays
        // at 1.
        QVERIFY(!test::await(BillingArea::confirmPayment(QString())).value->paid);
        QCOMPARE(server->requests().size(), 1);
    }

    void bindingReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("an address") << R"({"success": true, "redirect_url": "https://pay.example.am/bind"})"_ba
                                    << u"https://pay.example.am/bind"_s << QString();
        // Read as an address, the drive letter takes the place of the scheme, and it is not one of
        // those allowed.
        QTest::newRow("a document is not opened") << R"({"success": true, "redirect_url": "C:/Users/x/run.bat"})"_ba << QString()
                                                  << text("billing.addCardError");
        QTest::newRow("the server's reason") << R"({"success": true, "error": "Gateway off"})"_ba << QString() << u"Gateway off"_s;
        // An empty address counts as none, so the reply ends in the general refusal.
        QTest::newRow("nothing") << R"({"success": true, "redirect_url": ""})"_ba << QString() << text("billing.addCardError");
    }
    void bindingReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, address);
        QFETCH(QString, refusal);
        server->onJson(POST, kStartBinding, test::j(reply));
        BillingArea area;
        const auto outcome = test::await(area.startCardBinding());
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->address.value_or(QString()), address);
        QCOMPARE(outcome.value->refusal.value_or(QString()), refusal);
    }

    void cancelSendsTrimmedReasonAndReloads()
    {
        const std::unique_ptr<BillingArea> area = loadedArea();
        // The first load has already asked for the account. Unless that request is forgotten, the
        // wait at the end would be met by it and prove nothing about a reload.
        forgetRequests();
        server->onJson(POST, kCancel, ok());
        const auto outcome = test::await(area->cancelSubscription(u"   "_s, false));
        QVERIFY(outcome.ok());
        // The inner value is an optional message: empty means that the cancellation went through.
        QVERIFY(!*outcome.value);
        // A reason of blanks is trimmed to an empty string, and the key is still sent.
        QCOMPARE(test::dumped(lastBody(POST, kCancel)), u"{\"reason\":\"\",\"immediate\":false}"_s);
        QVERIFY(taken->waitFor(GET, kMe, 1));
    }

    // ---- Billing records --------------------------------------------------------------------

    void recordsFailAlone()
    {
        // Entries that are not objects, here 5 and 'x', are skipped, so one of the three remains
        // and the good one is not lost with them.
        server->onJson(GET, kInvoices, quoted("{'success': true, 'invoices': [{'invoice_number': 'INV-1'}, 5, 'x']}"));
        server->on(GET, kPayments, ScriptedReply::json(test::failure("Down"), 500));
        // The third list fails in another way: a reply arrives, but its body cannot be parsed.
        server->on(GET, kLimitRequests, ScriptedReply::raw("not json"));
        BillingRecordsArea area;
        // The load as a whole succeeds although two of its three lists fail. Each failed list just
        // stays empty.
        QVERIFY(test::await(area.load()).ok());
        QVERIFY(!area.isLoading());
        QCOMPARE(area.invoices().size(), 1);
        QCOMPARE(area.invoices().at(0).number, u"INV-1"_s);
        QVERIFY(area.payments().isEmpty());
        QVERIFY(area.requests().isEmpty());
    }

    // ---- Support ----------------------------------------------------------------------------

    void newTicketChecksAndBody_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("sent");
        QTest::newRow("blank subject") << u"   "_s << u"Help"_s << false;
        QTest::newRow("blank message") << u"Invoice"_s << u"\n"_s << false;
        QTest::newRow("both") << u" Invoice "_s << u" Help "_s << true;
    }
    void newTicketChecksAndBody()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(bool, sent);
        // The reply is scripted for the refused rows too, so a ticket sent by mistake would show
        // up in the request count.
        server->onJson(POST, kTickets, ok());
        SupportArea area;
        TicketInput input;
        input.subject = subject;
        input.body = body;
        const auto outcome = test::await(area.createTicket(input));
        QVERIFY(outcome.ok());
        // An empty inner value means the ticket was sent and a text is the refusal, hence the
        // negation.
        QCOMPARE(!outcome.value->has_value(), sent);
        QCOMPARE(asked(POST, kTickets), sent ? 1 : 0);
        if (sent)
            QCOMPARE(test::dumped(lastBody(POST, kTickets)),
                     u"{\"subject\":\"Invoice\",\"body\":\"Help\",\"category\":\"billing\",\"priority\":\"normal\"}"_s);
        else
            QCOMPARE(outcome.value->value_or(QString()), text("support.subjectBodyRequired"));
    }

    // A second send while one runs is refused: one reply reaches the server.
    void oneReplyAtATime()
    {
        server->on(POST, ticketPath(5) + u"/messages"_s, ScriptedReply::json(ok()).held());
        SupportArea area;
        // The sending flag is set before the first wait inside sendReply, so it is already true on
        // return, with no turn of the event loop in between.
        QCoro::Task<std::optional<QString>> first = area.sendReply(5, u"Thanks"_s);
        QVERIFY(area.isSending());
        // The second call must finish while the first is still held, which shows that it is turned
        // away at once and not queued behind it.
        const auto second = test::await(area.sendReply(5, u"Thanks"_s));
        QVERIFY(second.ok() && second.value->has_value());
        QVERIFY(server->waitForHeld(1));
        server->releaseAll();
        const auto done = test::await(std::move(first));
        QVERIFY(done.ok() && !done.value->has_value());
        QCOMPARE(int(requests(POST, ticketPath(5) + u"/messages"_s).size()), 1);
        QCOMPARE(test::dumped(lastBody(POST, ticketPath(5) + u"/messages"_s)), u"{\"body\":\"Thanks\"}"_s);
        // The flag is cleared when the first send ends, so another reply can follow.
        QVERIFY(!area.isSending());
    }

    void threadReadsTicketAndMessages()
    {
        server->onJson(GET, ticketPath(5), threadReply());
        server->on(GET, ticketPath(6), ScriptedReply::json(test::failure("Gone"), 404));
        SupportArea area;
        QVERIFY(test::await(area.loadThread(5)).ok());
        QVERIFY(!area.threadError());
        QCOMPARE(area.threadId(), qint64(5));
        const billing::TicketThread &thread = area.thread();
        QCOMPARE(thread.ticket.status, u"pending_admin"_s);
        QCOMPARE(thread.messages.size(), 2);
        QCOMPARE(thread.messages.at(1).authorName, u"superadmin"_s);
        QVERIFY(thread.messages.at(1).fromStaff());
        // A thread that cannot be loaded does not fail the task. The reason is left in
        // threadError() for the page to show.
        QVERIFY(test::await(area.loadThread(6)).ok());
        QCOMPARE(area.threadError(), std::optional<QString>(u"Gone"_s));
        // The id changes only with a successful load, so the failed one for ticket 6 leaves ticket
        // 5 in place.
        QCOMPARE(area.threadId(), qint64(5));
    }

    // Of two thread loads the newest applies, whichever lands last.
    void newestThreadLoadApplies()
    {
        Json older = threadReply();
        older["ticket"]["subject"] = "Older";
        server->on(GET, ticketPath(5), ScriptedReply::json(older).held());
        // The status differs from that of the other reply, so the last check can tell whose
        // content is shown.
        server->onJson(GET, ticketPath(6), threadReply("resolved"));
        SupportArea area;
        QCoro::Task<> first = area.loadThread(5);
        // Ticket 5 has to be asked for and held before the second load starts, so that the older
        // load is certain to be still open.
        QVERIFY(server->waitForHeld(1));
        QCoro::Task<> second = area.loadThread(6);
        // From here the two replies may land in either order. The result must not depend on it, so
        // both tasks are awaited before the checks.
        server->releaseAll();
        QVERIFY(test::await(std::move(first)).ok());
        QVERIFY(test::await(std::move(second)).ok());
        QCOMPARE(area.threadId(), qint64(6));
        QCOMPARE(area.thread().ticket.status, u"resolved"_s);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a source
// file and not in a header.
KELO_TEST_MAIN(TestBillingArea)
#include "test_billing_area.moc"
