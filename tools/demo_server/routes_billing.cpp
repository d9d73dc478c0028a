// Billing and support: a Business subscription on trial with a month's usage,
// two saved cards (the Visa the active default), three plans, an AI credits
// wallet with packages and a history of transactions and AI use, invoices,
// card payments, limit purchase requests and support tickets with threads.
// Binding a card and paying for credits go through a payment page of the
// demo's own, outside "/api": its button adds the card or marks the payment
// paid, and the client then asks for the result.
#include "demo_collection.h"
#include "demo_seed.h"
#include "demo_server.h"

#include <QDateTime>
#include <QUrl>
#include <memory>

// Named, not anonymous: the routes files share one unity batch.
namespace billing_demo {

using models::asBool;
using models::asDouble;
using models::asInt;
using models::asString;
using models::member;

// The same path serves the collection's create route and the hand-written GET below, so one
// constant keeps the two in step.
const QString kRequestsPath = QStringLiteral("/billing/limit-purchase-requests");
// Also the prefix of the patterns for a single ticket and its messages, so a change here moves all
// the ticket routes together.
const QString kTicketsPath = QStringLiteral("/billing/support/tickets");

// Meant for the literals in the code: the QByteArray is built from a zero-terminated string, so
// the text ends at its first NUL.
Json parsed(const char *text) { return json::parse(QByteArray(text)); }

// One instance is made per registration and shared by the handlers, so a purchase made through one
// route shows in the next reply of another. Nothing here locks it, so the handlers must run one at
// a time. Lists that are sent in pages are QList, while those sent whole are Json arrays that go
// straight into a reply.
struct BillingState {
    Json subscription;
    Json usage;
    Json cards;
    Json wallet;
    Json packages;
    // The order comes from prepending in addTransaction, not from sorting by date, so seeding has
    // to add the oldest row first.
    QList<Json> transactions;   // newest first
    QList<Json> aiUsage;        // newest first
    Json invoices;
    Json payments;
    // What a payment page completes, by its token: a card binding or a credits payment.
    QHash<QString, Json> pages;
    // Kept apart from the ticket rows, so the ticket list goes out without messages. The key is
    // the id that the tickets collection gave the row.
    QHash<qint64, QList<Json>> threads;   // a ticket's messages, oldest first
    // Goes into each page token and only grows, for card bindings as well as for payments.
    qint64 nextPayment = 1;
    // Starts after the two seeded cards, ids 1 and 2. Ids are not reused when a card is removed,
    // so a seeded card added by hand must raise this number too.
    qint64 nextCard = 3;
};

// Built anew for each request, since no route changes a plan. The Business price, 9900, is
// repeated in the seeded subscription and in the seeded invoice's total; change all three
// together.
Json plans()
{
    return parsed(R"([
        {"plan_key": "starter", "display_name": "Starter", "price_amount": 4900, "currency": "AMD", "billing_cycle": "month",
         "description": "For a small team: 3 users, 1,000 contacts and the basic channels."},
        {"plan_key": "business", "display_name": "Business", "price_amount": 9900, "currency": "AMD", "billing_cycle": "month",
         "description": "Most companies: 10 users, automations, reports and 10 GB of files."},
        {"plan_key": "enterprise", "display_name": "Enterprise", "price_amount": 29900, "currency": "AMD", "billing_cycle": "month",
         "description": "Unlimited users and contacts, priority support and custom limits."}])");
}

// Reads the balance from the wallet and does not change it, so a caller that moves credits must
// update the wallet first. Charges come in as negative amounts, grants, purchases and refunds as
// positive ones.
void addTransaction(BillingState &s, const QString &type, const QString &description, double amount, const QString &at,
                    const QString &source = QString())
{
    const double balance = asDouble(member(s.wallet, "balance"));
    Json row = Json::object();
    // Rows are never removed, so the count plus one is a free id: the first row gets 1, and the
    // newest row has the highest.
    row["id"] = qint64(s.transactions.size() + 1);
    row["created_at"] = at;
    row["type"] = type;
    row["description"] = description;
    // The key is left out altogether when there is no source, as with grants, purchases and
    // refunds; only the seeded usage rows carry one.
    if (!source.isEmpty())
        row["source"] = source;
    row["amount"] = amount;
    row["balance_after"] = balance;
    s.transactions.prepend(row);
}

// The seeded history ends at the wallet's balance: each row's balance after it, back
// from the newest.
void settleHistory(BillingState &s)
{
    // The wallet starts at 250 and the newest row is the refund of 4.5, so that row shows 250 and
    // the one before it 245.5. That one is a charge of -2.5, and subtracting it gives 248 for the
    // next older row.
    double balance = asDouble(member(s.wallet, "balance"));
    for (Json &row : s.transactions) {
        row["balance_after"] = balance;
        balance -= asDouble(member(row, "amount"));
    }
}

// Dates are counted from today, so the account looks the same on whatever day the server starts.
// The result is a shared pointer because the route handlers each keep a copy of it, and the state
// lives as long as any of them does.
std::shared_ptr<BillingState> seed()
{
    auto s = std::make_shared<BillingState>();
    s->subscription = parsed(R"({"status": "trialing", "display_name": "Business", "plan_key": "business",
        "price_amount": 9900, "currency": "AMD", "billing_cycle": "month", "cancel_at_period_end": false})");
    s->subscription["trial_ends_at"] = daysFromNow(9, 23, 59);
    s->subscription["next_billing_at"] = daysFromNow(10, 9);
    s->usage = parsed(R"({"tier_label": "Business", "plan_key": "business",
        "limits": {"sms": 1000, "viber": 2000, "whatsapp": 1000, "email": null},
        "usage": {"sms": 712, "viber": 1830, "whatsapp": 145, "email": 3940},
        "storage": {"used_bytes": 1610612736, "limit_gb": 10}})");
    // Goes back to the first of the current month: on the 17th it adds 1 - 17 = -16 days.
    s->usage["period_start"] = QDate::currentDate().addDays(1 - QDate::currentDate().day()).toString(Qt::ISODate);
    // Only the first card is both active and default, so it is the one that defaultCardOf finds
    // and that the DELETE route refuses to remove.
    s->cards = parsed(R"([
        {"id": 1, "card_brand": "visa", "card_last4": "4242", "cardholder_name": "ANNA PETROSYAN",
         "card_exp_month": 3, "card_exp_year": "2028", "status": "active", "is_default": true},
        {"id": 2, "card_brand": "mastercard", "card_last4": "5100", "cardholder_name": "ARAM SARGSYAN",
         "card_exp_month": 11, "card_exp_year": "2026", "status": "expired", "is_default": false}])");
    // The numbers hang together: 1000 allowed less 640.5 used leaves 359.5, and with the balance
    // of 250 that makes 609.5 available. A later purchase raises the balance and the total by the
    // same amount, which keeps the sum true.
    s->wallet = parsed(R"({"unlimited": false, "lowBalance": false, "balance": 250,
        "monthlyAllowance": 1000, "monthlyUsed": 640.5, "monthlyRemaining": 359.5, "totalAvailable": 609.5})");
    s->packages = parsed(R"([
        {"id": 1, "name": "Starter pack", "name_hy": "Սկզբնական փաթեթ", "credits": 500, "price_amount": 5000, "currency": "AMD"},
        {"id": 2, "name": "Team pack", "name_hy": "Թիմային փաթեթ", "credits": 2000, "bonus_credits": 200, "price_amount": 18000, "currency": "AMD"},
        {"id": 3, "name": "Business pack", "name_hy": "Բիզնես փաթեթ", "credits": 10000, "bonus_credits": 1500, "price_amount": 80000, "currency": "AMD"}])");
    const char *features[] = {"chat", "agent", "report", "call_analysis", "email_ai", "transcription", "marketing"};
    // Two rows a day going back from today, so 24 rows cover days 0 to 11 and are appended with
    // the latest day first. The features repeat every seven rows and the charges every five: row 7
    // is "chat" again and costs 2.5 + 2 * 3.25 = 9 credits.
    for (int i = 0; i < 24; ++i) {
        const QString feature = QString::fromLatin1(features[i % 7]);
        const double charged = 2.5 + (i % 5) * 3.25;
        Json use = Json::object();
        use["created_at"] = daysAgo(i / 2, 9 + i % 8);
        use["feature"] = feature;
        use["input_tokens"] = 900 + i * 431;
        use["output_tokens"] = 120 + i * 37;
        use["credits_charged"] = charged;
        s->aiUsage.append(use);
    }
    // From here on the rows are added from the start of the history, because each one is put in
    // front of those before it.
    addTransaction(*s, QStringLiteral("grant"), QStringLiteral("Monthly allowance"), 1000, daysAgo(20));
    addTransaction(*s, QStringLiteral("purchase"), QStringLiteral("Starter pack"), 500, daysAgo(14));
    // Counts down so that today's charge is added after the older ones and ends up in front of
    // them. The charge uses the same formula as the AI usage rows, with the sign turned.
    for (int i = 11; i >= 0; --i)
        addTransaction(*s, QStringLiteral("usage"), QStringLiteral("openai/gpt-4o-mini: Summary of a call"), -(2.5 + (i % 5) * 3.25),
                       daysAgo(i, 10 + i % 6), QString::fromLatin1(features[i % 7]));
    addTransaction(*s, QStringLiteral("refund"), QStringLiteral("Failed transcription"), 4.5, daysAgo(1));
    // Needed because addTransaction gave each seeded row the same final balance of 250. It has to
    // run after the last seeded row and before any real purchase, whose row already holds the
    // right balance.
    settleHistory(*s);
    // On trial since three weeks: nothing billed yet, the first invoice waits for the trial's end.
    s->invoices = Json::array();
    Json first = parsed(R"({"invoice_number": "INV-2026-114", "total_amount": 9900, "currency": "AMD", "status": "open"})");
    first["period_start"] = daysFromNow(10, 0);
    // The period is one month with its last day included: if it starts on 15 April, a month later
    // is 15 May, and one day back gives 14 May.
    first["period_end"] = QString(QDate::currentDate().addDays(10).addMonths(1).addDays(-1).toString(Qt::ISODate) + QStringLiteral("T23:59:59Z"));
    first["created_at"] = daysAgo(0);
    s->invoices.push_back(first);
    // Newest first: the verification of the saved card when the trial began, then two
    // tries at the Team pack with the other card and the Starter pack with the Visa.
    s->payments = parsed(R"([
        {"kind": "credits", "amount": 18000, "currency": "AMD", "status": "failed", "vpos_order_id": "ORD-89002",
         "vpos_response_message": "Declined by the issuing bank: insufficient funds on the card ending 5100"},
        {"kind": "credits", "amount": 5000, "currency": "AMD", "status": "captured", "vpos_order_id": "ORD-88977",
         "vpos_payment_id": "PAY-5603-C", "vpos_response_message": "Approved"},
        {"kind": "card", "amount": 10, "currency": "AMD", "status": "refunded", "vpos_order_id": "ORD-87100",
         "vpos_payment_id": "PAY-5390-B", "vpos_response_message": "Verification amount returned"}])");
    // Days for the payments above, matched by position, so a payment added there needs its number
    // here and a higher loop bound.
    const int ago[] = {13, 14, 21};
    for (int i = 0; i < 3; ++i)
        s->payments[i]["requested_at"] = daysAgo(ago[i]);
    return s;
}

// A card must be both the default and active to be charged without the payment page. When none is,
// the result is a null Json, which the purchase route takes as a sign to send the client to the
// page.
Json defaultCardOf(const BillingState &s)
{
    for (const Json &card : s.cards) {
        if (asBool(member(card, "is_default")) && asString(member(card, "status")) == QStringLiteral("active"))
            return card;
    }
    return Json();
}

// Takes the package's credits into the wallet and the history.
void credit(BillingState &s, const Json &package)
{
    // The bonus is part of what is bought: the Team pack brings 2000 + 200 = 2200 credits, which
    // takes the seeded balance from 250 to 2450.
    const double credits = asDouble(member(package, "credits")) + asDouble(member(package, "bonus_credits"));
    s.wallet["balance"] = asDouble(member(s.wallet, "balance")) + credits;
    s.wallet["totalAvailable"] = asDouble(member(s.wallet, "totalAvailable")) + credits;
    // Comes after the wallet is raised, since the row takes its balance after the purchase from
    // there.
    addTransaction(s, QStringLiteral("purchase"), asString(member(package, "name")), credits, nowText());
    Json payment = Json::object();
    payment["kind"] = "credits";
    payment["amount"] = member(package, "price_amount");
    payment["currency"] = member(package, "currency");
    payment["status"] = "captured";
    // Both numbers come from the count of payments before this one is inserted. With the three
    // seeded payments the first purchase becomes ORD-89103 and PAY-5703-C, and as payments are
    // never removed the numbers do not repeat.
    payment["vpos_order_id"] = QStringLiteral("ORD-%1").arg(89100 + s.payments.size());
    payment["vpos_payment_id"] = QStringLiteral("PAY-%1-C").arg(5700 + s.payments.size());
    payment["vpos_response_message"] = "Approved";
    payment["requested_at"] = nowText();
    // Put in front because the payments are sent as they are stored, newest first.
    s.payments.insert(s.payments.begin(), payment);
}

// Gives a pointer into the state's own packages, or nullptr for an unknown id. It stays valid
// because the packages are not changed after seeding; code that adds or removes packages must not
// hold on to it.
const Json *packageById(const BillingState &s, qint64 id)
{
    for (const Json &package : s.packages) {
        if (asInt(member(package, "id")) == id)
            return &package;
    }
    return nullptr;
}

// Stores what the page is to complete and returns the key to it. The entry is not removed
// afterwards, so the confirm route can still find it once the page is done.
QString pageToken(BillingState &s, Json what)
{
    // The counter alone makes the token unique, and the last digits of the clock make it differ
    // between runs. A token looks like p1x48213: only letters and digits, as the page routes'
    // pattern requires.
    const QString token = QStringLiteral("p%1x%2").arg(s.nextPayment++).arg(QDateTime::currentMSecsSinceEpoch() % 100000);
    s.pages.insert(token, std::move(what));
    return token;
}

// The provider's page: what is being paid, and one button that completes it.
DemoReply paymentPage(const BillingState &s, const QString &token)
{
    // An unknown token gives a default Json, which is null, and so ends in the message about an
    // expired page.
    const Json what = s.pages.value(token);
    if (what.is_null())
        return DemoReply::raw(QByteArrayLiteral("<!doctype html><p>This payment page has expired.</p>"), "text/html");
    const bool binding = asString(member(what, "kind")) == QStringLiteral("binding");
    const QString title = binding ? QStringLiteral("Add a card") : QStringLiteral("Pay for AI credits");
    // The label goes into HTML, so it is escaped here; the other texts are fixed, and the token is
    // one that was found among the pages.
    const QString detail = binding ? QStringLiteral("A verification amount of 10 AMD is held and returned.")
                                   : asString(member(what, "label")).toHtmlEscaped();
    // The four values are filled in by one arg call, in a single pass, so a percent sign with a
    // digit inside a label is not taken for a placeholder.
    const QString html = QStringLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title>"
        "<style>body{font-family:sans-serif;background:#f1f5f9;display:flex;justify-content:center;padding-top:80px}"
        "main{background:#fff;border-radius:12px;padding:32px;width:360px;box-shadow:0 4px 20px #0002}"
        "a{display:block;text-align:center;background:#2563eb;color:#fff;padding:12px;border-radius:8px;text-decoration:none}</style>"
        "</head><body><main><h2>%1</h2><p>Demo payment provider &middot; no card data is asked here.</p><p>%2</p>"
        "<a id=\"pay\" href=\"/pay/%3/done\">%4</a></main></body></html>")
                             .arg(title, detail, token, binding ? QStringLiteral("Add the card") : QStringLiteral("Pay"));
    return DemoReply::raw(html.toUtf8(), "text/html; charset=utf-8");
}

// The page's button: the card is added or the payment marked paid.
DemoReply completePage(BillingState &s, const QString &token)
{
    Json what = s.pages.value(token);
    // A page that was already completed is shown again instead of being carried out twice, so
    // reloading the "done" address adds neither a second card nor more credits.
    if (what.is_null() || asBool(member(what, "done")))
        return paymentPage(s, token);
    // The value is a copy, so it must be put back under its token for the mark to be seen by the
    // confirm route and by the check above.
    what["done"] = true;
    s.pages.insert(token, what);
    if (asString(member(what, "kind")) == QStringLiteral("binding")) {
        // The new card is active but not the default, so saved-card purchases still depend on the
        // old default card, and this one can be removed again.
        Json card = parsed(R"({"card_brand": "visa", "card_last4": "1881", "cardholder_name": "ANNA PETROSYAN",
            "card_exp_month": 9, "card_exp_year": "2030", "status": "active", "is_default": false})");
        card["id"] = s.nextCard++;
        s.cards.push_back(card);
    } else if (const Json *package = packageById(s, asInt(member(what, "package_id")))) {
        credit(s, *package);
    }
    return DemoReply::raw(QByteArrayLiteral("<!doctype html><meta charset=\"utf-8\"><body style=\"font-family:sans-serif;"
                                            "text-align:center;padding-top:80px\"><h2>Done</h2><p>You can go back to the app "
                                            "and press Refresh.</p></body>"),
                          "text/html; charset=utf-8");
}

// Shared by the transactions and the AI usage, which are both stored in the order they are shown.
// The total counts all rows, not those of the page, and a page past the end gives an empty list.
DemoReply historyPage(const DemoRequest &r, const QList<Json> &rows)
{
    // Text that is not a number converts to 0, which is then raised to a limit of 1, and likewise
    // to page 1 below.
    const int limit = std::clamp(int(r.queryText("limit").toInt()), 1, 100);
    const int page = std::max(1, r.queryText("page").toInt());
    Json list = Json::array();
    // Pages count from 1: page 2 with a limit of 10 covers the indexes 10 to 19. The product is
    // computed in qsizetype because a large page number times the limit could overflow an int.
    for (qsizetype i = qsizetype(page - 1) * limit; i < rows.size() && i < qsizetype(page) * limit; ++i)
        list.push_back(rows.at(i));
    Json reply = Json::object();
    reply["rows"] = list;
    reply["total"] = qint64(rows.size());
    return DemoReply::okWith(reply);
}

// Turns the collection's order around and does not look at dates, so the row stored last comes
// first.
Json listed(const DemoCollection &collection)
{
    Json rows = Json::array();
    for (auto it = collection.rows().rbegin(); it != collection.rows().rend(); ++it)
        rows.push_back(*it);
    return rows;
}

// One request for each outcome: approved, rejected and still pending. The pending one also takes
// part in the duplicate check, so a new request for products_max is refused from the start.
void seedRequests(DemoCollection &requests)
{
    const struct {
        const char *key;
        int quantity;
        int unit;
        const char *status;
        const char *note;
        int ago;
    } seeds[] = {
        {"max_users", 3, 2500, "approved", "Added to your plan from the next billing date.", 18},
        {"sms_monthly", 2000, 12, "rejected", "The SMS gateway limit for trial accounts is 1,000 a month; ask again after the trial.", 12},
        {"products_max", 500, 15, "pending", nullptr, 2},
    };
    for (const auto &seed : seeds) {
        Json row = Json::object();
        row["created_at"] = daysAgo(seed.ago);
        row["limit_key"] = seed.key;
        row["quantity"] = seed.quantity;
        row["unit_price"] = seed.unit;
        // Worked out from the two numbers, so they cannot disagree: 3 users at 2500 make 7500.
        row["total_price"] = seed.unit * seed.quantity;
        row["currency"] = "AMD";
        row["status"] = seed.status;
        row["admin_note"] = textOrNull(seed.note);
        requests.add(row);
    }
}

// The ticket rows go into the collection and their messages into the state, joined by the ticket's
// id.
void seedTickets(BillingState &s, DemoCollection &tickets)
{
    const struct {
        const char *subject;
        const char *category;
        const char *status;
        const char *priority;
        int ago;
        QList<std::pair<const char *, const char *>> messages;   // author kind, body
    } seeds[] = {
        {"The first invoice after the trial", "billing", "pending_company", "normal", 6,
         {{"company", "Will INV-2026-114 be charged to our Visa by itself when the trial ends?"},
          {"superadmin", "Yes, the default card is charged on the first day after the trial. Shall we send the invoice by e-mail too?"}}},
        {"Card declined when buying credits", "payment", "open", "high", 1,
         {{"company", "The Team pack payment failed twice with the Mastercard ending 5100."}}},
        {"Export of call transcriptions", "technical", "resolved", "low", 20,
         {{"company", "Can we export all transcriptions of last month?"},
          {"superadmin", "Yes: Reports > Calls > Export, with the transcription column switched on."},
          {"company", "Found it, thank you!"}}},
    };
    for (const auto &seed : seeds) {
        Json row = Json::object();
        row["subject"] = seed.subject;
        row["category"] = seed.category;
        row["status"] = seed.status;
        row["priority"] = seed.priority;
        row["created_at"] = daysAgo(seed.ago);
        // The day after the ticket was opened, but not later than today: a ticket from 6 days ago
        // gets 5, one from yesterday gets 0.
        row["last_message_at"] = daysAgo(std::max(0, seed.ago - 1), 15);
        // The id exists only once the row has been added, so the thread can be filled only after
        // this.
        const qint64 id = asInt(member(tickets.add(row), "id"));
        // The index operator creates the empty thread. The reference holds because nothing else is
        // inserted into the hash while the messages are appended.
        QList<Json> &thread = s.threads[id];
        int step = 0;
        for (const auto &[kind, body] : seed.messages) {
            Json message = Json::object();
            message["author_kind"] = kind;
            message["author_name"] = QString::fromLatin1(kind) == QStringLiteral("superadmin") ? Json("KELO Support") : Json("Anna Petrosyan");
            // Each message is a day and an hour later than the one before: a ticket from 20 days
            // ago has messages 20, 19 and 18 days ago at 10, 11 and 12. Where the day stops at
            // today, the hour still keeps them in order.
            message["created_at"] = daysAgo(std::max(0, seed.ago - step), 10 + step);
            ++step;
            message["body"] = body;
            thread.append(message);
        }
    }
}

// Used for a new ticket's first message and for later replies. The message is stored whether or
// not the ticket is found, so the reply route checks the id before it calls this. Without a user
// in the request the author is plain "Company".
void addMessage(BillingState &s, DemoCollection &tickets, qint64 id, const QString &body, const DemoRequest &r)
{
    Json message = Json::object();
    message["author_kind"] = "company";
    message["author_name"] = r.user ? QString(r.user->firstName + u' ' + r.user->lastName) : QStringLiteral("Company");
    message["created_at"] = nowText();
    message["body"] = body;
    s.threads[id].append(message);
    if (Json *ticket = tickets.find(id)) {
        (*ticket)["last_message_at"] = nowText();
        (*ticket)["status"] = "pending_admin";
    }
}

} // namespace billing_demo

// Each call seeds a new state, so purchases, cards and tickets last only as long as the server.
// The handlers hold the state by shared pointer but the server and its collections by plain
// pointer or reference, so those must stay in place as long as the routes are in use.
void registerBillingRoutes(DemoServer &server)
{
    using namespace billing_demo;
    using namespace demo_method;
    auto state = seed();
    // The handlers ask for the server's address when a request comes in, not now, while the routes
    // are being registered.
    DemoServer *origin = &server;

    server.route(GET, QStringLiteral("/billing/me"), [state](const DemoRequest &) {
        Json reply = Json::object();
        reply["subscription"] = state->subscription;
        reply["usage"] = state->usage;
        reply["payment_methods"] = state->cards;
        Json company = Json::object();
        // Copied from the subscription for each reply, so both places show the new status after a
        // cancellation.
        company["subscription_status"] = member(state->subscription, "status");
        reply["company"] = company;
        return DemoReply::okWith(reply);
    });
    server.route(GET, QStringLiteral("/billing/plans"), [](const DemoRequest &) { return DemoReply::ok(plans()); });
    server.route(POST, QStringLiteral("/billing/payment-methods/start-binding"), [state, origin](const DemoRequest &) {
        Json what = Json::object();
        what["kind"] = "binding";
        Json reply = Json::object();
        reply["redirect_url"] = QString(origin->origin() + QStringLiteral("/pay/") + pageToken(*state, what));
        return DemoReply::okWith(reply);
    });
    // With the seeded data, card 2 can be removed, card 1 gives 409 as the default, and an unknown
    // id gives 404.
    server.route(QStringLiteral("DELETE"), QStringLiteral("/billing/payment-methods/(\\d+)"), [state](const DemoRequest &r) {
        for (auto it = state->cards.begin(); it != state->cards.end(); ++it) {
            if (asInt(member(*it, "id")) != r.capturedId())
                continue;
            if (asBool(member(*it, "is_default")))
                return DemoReply::fail(409, QStringLiteral("The default card cannot be removed"));
            // Erasing makes the iterator invalid, so the handler returns at once and does not go
            // on with the loop.
            state->cards.erase(it);
            return DemoReply::ok();
        }
        return DemoReply::fail(404, QStringLiteral("Card not found"));
    });
    server.route(POST, QStringLiteral("/billing/subscription/cancel"), [state](const DemoRequest &r) {
        if (asString(member(state->subscription, "status")) == QStringLiteral("canceled"))
            return DemoReply::fail(409, QStringLiteral("The subscription is already cancelled"));
        // An immediate cancellation changes the status, and a second call is then refused. The
        // other kind only sets the flag: the status stays "trialing", so it can be repeated or
        // followed by an immediate one.
        if (asBool(member(r.body, "immediate")))
            state->subscription["status"] = "canceled";
        else
            state->subscription["cancel_at_period_end"] = true;
        return DemoReply::ok();
    });

    server.route(GET, QStringLiteral("/billing/credits"), [state](const DemoRequest &) {
        Json reply = Json::object();
        reply["wallet"] = state->wallet;
        reply["packages"] = state->packages;
        return DemoReply::okWith(reply);
    });
    server.route(POST, QStringLiteral("/billing/credits/purchase"), [state, origin](const DemoRequest &r) {
        const Json *package = packageById(*state, asInt(member(r.body, "package_id")));
        if (!package)
            return DemoReply::fail(404, QStringLiteral("No such package"));
        Json reply = Json::object();
        // The saved card is used only if the client asks for it and an active default card exists.
        // Otherwise the request is not refused but goes on to the payment page, so the client must
        // look at which keys the reply has.
        if (asBool(member(r.body, "use_saved_card")) && !defaultCardOf(*state).is_null()) {
            credit(*state, *package);
            reply["paid"] = true;
            // Read after the credit, so the client gets the new balance without another request.
            reply["wallet"] = state->wallet;
            return DemoReply::okWith(reply);
        }
        Json what = Json::object();
        what["kind"] = "credits";
        // Only the id is kept, and completePage looks the package up again when the button is
        // pressed. No credits are given before that.
        what["package_id"] = member(*package, "id");
        what["label"] = QString(asString(member(*package, "name")) + QStringLiteral(" · ")
                                + asString(member(*package, "price_amount")) + QStringLiteral(" AMD"));
        const QString token = pageToken(*state, what);
        reply["redirect_url"] = QString(origin->origin() + QStringLiteral("/pay/") + token);
        // The page token doubles as the payment id, which is how the confirm route finds the page
        // again.
        reply["payment_id"] = token;
        return DemoReply::okWith(reply);
    });
    // Only reports whether the page was completed. The credits were already added by completePage,
    // so asking again changes nothing.
    server.route(GET, QStringLiteral("/billing/payments/([^/]+)/confirm"), [state](const DemoRequest &r) {
        const QString token = QUrl::fromPercentEncoding(r.match.captured(1).toUtf8());
        const Json what = state->pages.value(token);
        Json reply = Json::object();
        reply["paid"] = asBool(member(what, "done"));
        reply["response_message"] = asBool(member(what, "done")) ? QString() : QStringLiteral("The payment was not completed.");
        return DemoReply::okWith(reply);
    });
    server.route(GET, QStringLiteral("/billing/credits/transactions"),
                 [state](const DemoRequest &r) { return historyPage(r, state->transactions); });
    server.route(GET, QStringLiteral("/billing/credits/usage"), [state](const DemoRequest &r) { return historyPage(r, state->aiUsage); });
    server.file(QStringLiteral("/pay/(\\w+)"), [state](const DemoRequest &r) { return paymentPage(*state, r.match.captured(1)); });
    // The token pattern does not match a slash, so it cannot swallow the "/done" part of the
    // address.
    server.file(QStringLiteral("/pay/(\\w+)/done"), [state](const DemoRequest &r) { return completePage(*state, r.match.captured(1)); });

    server.route(GET, QStringLiteral("/billing/invoices"), [state](const DemoRequest &) {
        Json reply = Json::object();
        reply["invoices"] = state->invoices;
        return DemoReply::okWith(reply);
    });
    server.route(GET, QStringLiteral("/billing/payments"), [state](const DemoRequest &) {
        Json reply = Json::object();
        reply["payments"] = state->payments;
        return DemoReply::okWith(reply);
    });

    // Limit purchase requests: the company database's purchase dialog sends them
    // (routes_company_db.cpp adds its check of category keys).
    DemoCollection &requests = server.collection(kRequestsPath, QString(), QStringLiteral("Request"), {DemoVerb::Create});
    seedRequests(requests);
    // Runs through the checks in order, and the first that fails decides the reply; an empty
    // optional lets the request through. Only a pending row blocks its key: with the seeds,
    // max_users can be asked for again, while products_max gives 409.
    requests.refuse = [&requests](const DemoRequest &r, DemoVerb, const Json *) -> std::optional<DemoReply> {
        const QString key = asString(member(r.body, "limit_key"));
        if (key.isEmpty())
            return DemoReply::fail(400, QStringLiteral("Unknown limit"));
        if (asInt(member(r.body, "quantity")) < 1)
            return DemoReply::fail(400, QStringLiteral("Quantity must be at least 1"));
        const auto waiting = requests.where([&key](const Json &row) {
            return asString(member(row, "limit_key")) == key && asString(member(row, "status")) == QStringLiteral("pending");
        });
        if (!waiting.isEmpty())
            return DemoReply::fail(409, QStringLiteral("A request for this category is already waiting for approval"));
        return std::nullopt;
    };
    // Relies on the check above for a quantity of at least 1. New requests cost a flat 40 a unit,
    // so 3 units come to 120, unlike the seeded rows with their own prices.
    requests.write = [](Json &row, const DemoRequest &r, bool) {
        row["created_at"] = nowText();
        row["limit_key"] = member(r.body, "limit_key");
        row["quantity"] = asInt(member(r.body, "quantity"));
        row["unit_price"] = 40;
        row["total_price"] = 40 * asInt(member(r.body, "quantity"));
        row["currency"] = "AMD";
        row["status"] = "pending";
        row["note"] = member(r.body, "note");
        row["admin_note"] = nullptr;
    };
    // Written by hand because the client expects the rows under "requests"; the collection itself
    // is asked only for creation.
    server.route(GET, kRequestsPath, [&requests](const DemoRequest &) {
        Json reply = Json::object();
        reply["requests"] = listed(requests);
        return DemoReply::okWith(reply);
    });

    // Support tickets, newest first; a reply waits for the help desk.
    DemoCollection &tickets = server.collection(kTicketsPath, QString(), QStringLiteral("Ticket"), {DemoVerb::Create});
    seedTickets(*state, tickets);
    // Both texts are trimmed before the test, so a subject or message of spaces alone counts as
    // missing.
    tickets.refuse = [](const DemoRequest &r, DemoVerb, const Json *) -> std::optional<DemoReply> {
        if (asString(member(r.body, "subject")).trimmed().isEmpty() || asString(member(r.body, "body")).trimmed().isEmpty())
            return DemoReply::fail(400, QStringLiteral("Subject and message are required"));
        return std::nullopt;
    };
    tickets.write = [state, &tickets](Json &row, const DemoRequest &r, bool) {
        row["subject"] = asString(member(r.body, "subject")).trimmed();
        row["category"] = asString(member(r.body, "category"), QStringLiteral("billing"));
        row["priority"] = asString(member(r.body, "priority"), QStringLiteral("normal"));
        row["status"] = "open";
        row["created_at"] = nowText();
        // The row must already have its id here, because the first message is filed under it. The
        // body goes into the thread and is not kept in the ticket row.
        addMessage(*state, tickets, asInt(member(row, "id")), asString(member(r.body, "body")).trimmed(), r);
        // Set on the row itself, so it does not depend on addMessage finding the ticket in the
        // collection.
        row["last_message_at"] = nowText();
    };
    server.route(GET, kTicketsPath, [&tickets](const DemoRequest &) {
        Json reply = Json::object();
        reply["tickets"] = listed(tickets);
        return DemoReply::okWith(reply);
    });
    server.route(GET, kTicketsPath + QStringLiteral("/(\\d+)"), [state, &tickets](const DemoRequest &r) {
        const Json *ticket = tickets.find(r.capturedId());
        if (!ticket)
            return DemoReply::fail(404, QStringLiteral("Ticket not found"));
        Json messages = Json::array();
        // Reading with value gives an empty list for a ticket without a thread and does not create
        // one, as the index operator would.
        for (const Json &message : state->threads.value(r.capturedId()))
            messages.push_back(message);
        Json reply = Json::object();
        reply["ticket"] = *ticket;
        reply["messages"] = messages;
        return DemoReply::okWith(reply);
    });
    server.route(POST, kTicketsPath + QStringLiteral("/(\\d+)/messages"), [state, &tickets](const DemoRequest &r) {
        const QString body = asString(member(r.body, "body")).trimmed();
        // The ticket is checked before the text, so an empty message to an unknown ticket gives
        // 404, not 400.
        if (!tickets.find(r.capturedId()))
            return DemoReply::fail(404, QStringLiteral("Ticket not found"));
        if (body.isEmpty())
            return DemoReply::fail(400, QStringLiteral("The message is empty"));
        // A reply also moves the ticket to "pending_admin" whatever its status was, so writing to
        // a resolved ticket opens it again.
        addMessage(*state, tickets, r.capturedId(), body, r);
        return DemoReply::ok();
    });
}
