/*
 * Builds canned JSON for tests of the billing and support screens and the paths that serve it.
 * Each reply function parses its literal anew, so a test may change the returned value without
 * touching what another test gets. Most payloads sit directly beside "success", while the plans
 * come under "data". Some entries are irregular on purpose of the data itself: numbers sent as
 * strings, absent fields and list elements that are not objects. serveAccount() registers the two
 * account replies on a FakeServer; a test registers the other routes itself.
 */
#pragma once
// The routes and replies of billing and support the tests share: an account
// on trial with usage and two saved cards (one the active default), three
// plans, a wallet with packages, a page of credit history, billing records
// and a ticket with its thread.

#include "fake_server.h"
#include "json_fixtures.h"

#include "i18n/i18n.h"

#include <QString>

namespace test::billing {

using test::ScriptedReply;
using test::quoted;

// The interface text of a catalogue key.
inline QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

inline const QString kMe = QStringLiteral("/api/v1/billing/me");
inline const QString kPlans = QStringLiteral("/api/v1/billing/plans");
inline const QString kCredits = QStringLiteral("/api/v1/billing/credits");
inline const QString kTransactions = QStringLiteral("/api/v1/billing/credits/transactions");
inline const QString kAiUsage = QStringLiteral("/api/v1/billing/credits/usage");
inline const QString kPurchase = QStringLiteral("/api/v1/billing/credits/purchase");
inline const QString kStartBinding = QStringLiteral("/api/v1/billing/payment-methods/start-binding");
inline const QString kCancel = QStringLiteral("/api/v1/billing/subscription/cancel");
inline const QString kInvoices = QStringLiteral("/api/v1/billing/invoices");
inline const QString kPayments = QStringLiteral("/api/v1/billing/payments");
inline const QString kLimitRequests = QStringLiteral("/api/v1/billing/limit-purchase-requests");
inline const QString kTickets = QStringLiteral("/api/v1/billing/support/tickets");

// The ids are those of the replies: cardPath(11) is the path of the default card in meReply(),
// cardPath(12) that of the other one.
inline QString cardPath(qint64 id) { return QStringLiteral("/api/v1/billing/payment-methods/") + QString::number(id); }
// Built on kTickets, so both change together; ticketPath(5) names the ticket that ticketsReply()
// lists first and threadReply() describes.
inline QString ticketPath(qint64 id) { return kTickets + u'/' + QString::number(id); }

inline Json meReply()
{
    // The usage covers different cases: sms at 700 of 1000 (70 %), viber at 899 of 1000 (89.9 %),
    // whatsapp with 3 used against a limit of 0, and email with no limit at all. The expiry years
    // are strings while the months are numbers, and the last payment method is a bare string, so a
    // reader has to cope with both. The dates are fixed: whatever is counted from today, such as
    // the days left of the trial, shifts with the clock.
    return quoted(R"({"success": true,
        "subscription": {"status": "trialing", "display_name": "Business", "plan_key": "business",
                         "price_amount": 9900, "currency": "AMD", "billing_cycle": "month",
                         "trial_ends_at": "2027-01-10T10:00:00Z", "cancel_at_period_end": false},
        "company": {"subscription_status": "trialing"},
        "usage": {"tier_label": "Business", "period_start": "2026-12-01",
                  "limits": {"sms": 1000, "viber": 1000, "whatsapp": 0},
                  "usage": {"sms": 700, "viber": 899, "whatsapp": 3, "email": 42},
                  "storage": {"used_bytes": 1536, "limit_gb": 10}},
        "payment_methods": [
            {"id": 11, "card_brand": "visa", "card_last4": "4242", "cardholder_name": "ANNA PETROSYAN",
             "card_exp_month": 3, "card_exp_year": "2027", "status": "active", "is_default": true},
            {"id": 12, "card_brand": "mastercard", "card_last4": "5100", "cardholder_name": "ARAM SARGSYAN",
             "card_exp_month": 11, "card_exp_year": "2028", "status": "active", "is_default": false},
            "not a card"]})");
}

inline Json plansReply()
{
    // The third plan has "plan_name" in place of "display_name", no description and a yearly
    // cycle; the first two name no cycle. The trailing 5 is not an object, so three plans come
    // from four elements.
    return quoted(R"({"success": true, "data": [
        {"plan_key": "starter", "display_name": "Starter", "price_amount": 4900, "description": "For a small team"},
        {"plan_key": "business", "display_name": "Business", "price_amount": 9900, "description": "Most companies"},
        {"plan_key": "enterprise", "plan_name": "Enterprise", "price_amount": 29900, "billing_cycle": "year"}, 5]})");
}

inline Json creditsReply()
{
    // Only the first package has a "name_hy" and only the second has "bonus_credits", so each
    // covers the other's missing field. The monthly figures agree: 1000 allowed less 700 used
    // leaves 300.
    return quoted(R"({"success": true,
        "wallet": {"unlimited": false, "totalAvailable": 1250, "lowBalance": false, "balance": 250,
                   "monthlyAllowance": 1000, "monthlyUsed": 700, "monthlyRemaining": 300},
        "packages": [
            {"id": 1, "name": "Small", "name_hy": "Փոքր", "credits": 500, "price_amount": 5000, "currency": "AMD"},
            {"id": 2, "name": "Large", "credits": 2000, "bonus_credits": 200, "price_amount": 18000, "currency": "AMD"}]})");
}

inline Json historyReply(int rows, qint64 total)
{
    // Starting from an array keeps "rows" a list even when `rows` is 0.
    Json list = Json::array();
    // All rows are identical, so a test can count them but not tell them apart or check their
    // order. "output_tokens" is a string beside the numeric "input_tokens".
    for (int i = 0; i < rows; ++i)
        list.push_back(quoted(R"({"created_at": "2026-12-10T09:30:00Z", "type": "usage", "description": "openai/gpt-4o: Summary",
                                  "source": "chat", "amount": -12.5, "balance_after": 1234.5,
                                  "feature": "chat", "input_tokens": 1200, "output_tokens": "340", "credits_charged": 2.5})"));
    Json reply = quoted(R"({"success": true})");
    reply["rows"] = list;
    // `total` is independent of the rows sent: historyReply(20, 45) gives 20 rows of a history
    // said to hold 45, which is how a test gets further pages.
    reply["total"] = total;
    return reply;
}

inline Json ticketsReply()
{
    // The second ticket has neither "status" nor "last_message_at", only its creation time.
    return quoted(R"({"success": true, "tickets": [
        {"id": 5, "subject": "Invoice question", "category": "billing", "status": "pending_admin", "priority": "normal",
         "last_message_at": "2026-12-12T08:00:00Z", "created_at": "2026-12-11T08:00:00Z"},
        {"id": 6, "subject": "Card declined", "category": "payment", "priority": "high", "created_at": "2026-12-13T08:00:00Z"}]})");
}

inline Json threadReply(const char *status = "pending_admin")
{
    Json reply = quoted(R"({"success": true,
        "ticket": {"id": 5, "subject": "Invoice question"},
        "messages": [
            {"author_kind": "company", "author_name": "Anna", "created_at": "2026-12-11T08:00:00Z", "body": "Why two invoices?"},
            {"author_kind": "superadmin", "created_at": "2026-12-12T08:00:00Z", "body": "One is a credit note."}]})");
    // The literal's ticket has no status; it is added here, and the messages stay the same
    // whichever one is given. The default matches ticket 5 in ticketsReply().
    reply["ticket"]["status"] = status;
    return reply;
}

inline Json ok() { return quoted(R"({"success": true})"); }

// The server's replies to the subscription page's first two requests: the
// account `me` and the plans.
inline void serveAccount(FakeServer &server, const Json &me = meReply())
{
    // Pass a changed meReply() to serve an account in another state; the plans stay the same.
    server.onJson(QStringLiteral("GET"), kMe, me);
    server.onJson(QStringLiteral("GET"), kPlans, plansReply());
}

} // namespace test::billing
