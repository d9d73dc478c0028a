// The company's mailboxes and their AI reply rules: a connected sales
// mailbox, a support mailbox whose SMTP login fails, a switched-off old one
// and a staff member's own, the connection test (answered per mailbox from
// its settings), and rules with descriptions. Passwords are taken but never
// stored or answered.
#include "demo_collection.h"
#include "demo_seed.h"
#include "demo_server.h"

#include <QSet>
#include <memory>

// Named, not anonymous: the routes files share one unity batch.
namespace email_accounts_demo {

// Only addressOf() appends this. The seeds spell their mail host names out in full, so changing
// the domain here alone would leave the hosts on the old one.
const QString kDomain = QStringLiteral("ararat-home.am");

// Every text must be a real string, "" rather than a null pointer, because the code reads the
// first character of error and smtpHost to tell whether they are set.
struct AccountSeed {
    const char *label;
    const char *local;        // before "@" + kDomain, or a whole address
    const char *fromName;
    const char *ownerType;
    const char *ownerName;    // "" for company mailboxes
    const char *imapHost;
    const char *smtpHost;     // "" for none
    const char *status;
    // A text here does two things: it is shown as the last error, and it puts the mailbox among
    // those whose SMTP login fails.
    const char *error;        // "" for none
    bool active;
    bool ai;
};

// kRules names mailboxes by the ids 1 and 3, which fit Sales and Support only while ids are given
// out from 1 in this order. Add new seeds at the end.
const AccountSeed kAccounts[] = {
    {"Sales", "sales", "Ararat Home Goods sales", "company", "", "mail.ararat-home.am", "mail.ararat-home.am",
     "connected", "", true, true},
    {"Info (old mailbox)", "info", "", "company", "", "mail.ararat-home.am", "", "connected", "", false, false},
    {"Support", "support", "Ararat Home Goods support", "company", "", "mail.ararat-home.am",
     "mail.ararat-home.am", "error", "SMTP: 535 5.7.8 Authentication failed: invalid login or password", true,
     true},
    {"Ani's mailbox", "ani.grigoryan@gmail.com", "Ani Grigoryan", "user", "Ani Grigoryan", "imap.gmail.com",
     "smtp.gmail.com", "pending", "", true, false},
};

struct RuleSeed {
    qint64 accountId;
    const char *name;
    const char *description;
    const char *instructions;
    bool active;
};

const RuleSeed kRules[] = {
    {1, "Price inquiries", "Answers questions about prices and delivery times",
     "When a customer asks about the price of a product, reply politely with the price from the catalogue and the "
     "usual delivery time of 5 to 7 days. Offer a call with a manager for orders above 1,000,000 AMD.",
     true},
    {1, "Lead from new sender", "New senders become leads",
     "If the sender is not a contact yet, create a new lead with their name, e-mail address and the subject of the "
     "message. Source: E-mail",
     true},
    {1, "Quote follow-up", "",
     "If the customer asks for a price offer, create a task for Ani Grigoryan to send the offer and follow up in 2 days.",
     false},
    {3, "Complaints", "Urgent issues go to the head of service",
     "If the e-mail contains a complaint or an urgent request, create a high-priority task for Aram Petrosyan to deal "
     "with it today.",
     true},
};

// "sales" has no "@", so kDomain is appended; the Gmail entry has one and is returned unchanged.
QString addressOf(const AccountSeed &seed)
{
    const QString local = QString::fromLatin1(seed.local);
    return local.contains(u'@') ? local : local + u'@' + kDomain;
}

// The row carries no id yet; registration reads the id from the row that accounts.add() returns.
Json accountRow(const AccountSeed &seed)
{
    const QString address = addressOf(seed);
    Json a = Json::object();
    a["account_label"] = seed.label;
    a["email_address"] = address;
    a["from_name"] = textOrNull(seed.fromName);
    a["owner_type"] = seed.ownerType;
    a["owner_user_name"] = textOrNull(seed.ownerName);
    a["imap_host"] = seed.imapHost;
    a["imap_port"] = 993;
    a["imap_user"] = address;
    a["imap_mailbox"] = "INBOX";
    a["imap_secure"] = true;
    a["smtp_host"] = textOrNull(seed.smtpHost);
    a["smtp_port"] = 465;
    // Without an SMTP host the user is null, as for the old info mailbox, although the port and
    // the secure flag are filled in all the same. Both branches are wrapped in Json so that the
    // conditional has one type.
    a["smtp_user"] = *seed.smtpHost ? Json(address) : Json();
    a["smtp_secure"] = true;
    a["ai_enabled"] = seed.ai;
    a["ai_system_prompt"] = seed.ai ? Json("Reply politely and briefly on behalf of Ararat Home Goods.") : Json();
    a["auto_create_lead"] = seed.ai;
    a["is_active"] = seed.active;
    // The seeded status is only a starting value; the first connection test replaces it with what
    // testResult() finds.
    a["connection_status"] = seed.status;
    a["last_error_message"] = textOrNull(seed.error);
    a["created_at"] = daysAgo(40);
    return a;
}

// Takes what follows the last "@" in lower case, so "Gmail.COM" and "gmail.com" compare as equal.
// Text without an "@" gives an empty string, which testResult() treats as no SMTP domain to
// compare.
QString domainOf(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    return at < 0 ? QString() : address.mid(at + 1).toLower();
}

Json leg(bool success, const QString &message)
{
    Json l = Json::object();
    l["success"] = success;
    l["message"] = message;
    return l;
}

// What the server's check of a mailbox finds: the hosts must be set, the
// SMTP login of a failing mailbox is refused until a new password comes, and
// the sender must lie in the SMTP user's domain.
Json testResult(const Json &row, bool smtpLoginFails)
{
    Json data = Json::object();
    // Only the stored host decides this leg; no connection is made and the message count is fixed
    // text.
    const bool imapOk = !textOf(row, "imap_host").isEmpty();
    data["imap"] = leg(imapOk, imapOk ? QStringLiteral("Connected, 128 messages in INBOX")
                                      : QStringLiteral("IMAP host is not set"));
    const bool smtpSet = !textOf(row, "smtp_host").isEmpty();
    // The missing host is tested first, so a mailbox without one reports that even when its login
    // is also marked as failing.
    if (!smtpSet)
        data["smtp"] = leg(false, QStringLiteral("SMTP host is not set"));
    else if (smtpLoginFails)
        data["smtp"] = leg(false, QStringLiteral("535 5.7.8 Authentication failed: invalid login or password"));
    else
        data["smtp"] = leg(true, QStringLiteral("Login accepted"));
    const QString userDomain = domainOf(textOf(row, "smtp_user"));
    // This entry exists only when the domains differ, so a result has two or three parts. An SMTP
    // user at ararat-home.am with a gmail.com address fails here even if the login itself was
    // accepted.
    if (smtpSet && !userDomain.isEmpty() && userDomain != domainOf(textOf(row, "email_address")))
        data["sender"] = leg(false, QStringLiteral("The SMTP user may not send as ") + textOf(row, "email_address"));
    return data;
}

// A part without "success" counts as failed. An empty object would pass, but testResult() always
// fills in "imap" and "smtp".
bool passed(const Json &data)
{
    for (const auto &[key, value] : data.items()) {
        if (!value.value("success", false))
            return false;
    }
    return true;
}

// Goes through the parts in the object's own order and puts the key in capitals before the
// message. A refused login gives "SMTP: 535 5.7.8 Authentication failed: invalid login or
// password", the same text the Support seed starts with.
QString firstFailure(const Json &data)
{
    for (const auto &[key, value] : data.items()) {
        if (!value.value("success", false))
            return QString::fromStdString(key).toUpper() + QStringLiteral(": ") + textOf(value, "message");
    }
    return QString();
}

} // namespace email_accounts_demo

void registerEmailAccountsRoutes(DemoServer &server)
{
    using namespace email_accounts_demo;
    const QString manage = QStringLiteral("integrations.manage");
    // Mailboxes whose SMTP login the demo refuses until a new password is saved.
    const auto failingLogins = std::make_shared<QSet<qint64>>();

    DemoCollection &accounts =
        server.collection(QStringLiteral("/email-accounts"), QStringLiteral("integrations"), QStringLiteral("Email account"));
    accounts.paged = false;
    accounts.label = QStringLiteral("email accounts");
    accounts.rights = {{DemoVerb::List, QString()}, {DemoVerb::Get, manage}, {DemoVerb::Create, manage},
                       {DemoVerb::Update, manage}, {DemoVerb::Delete, manage}};
    // Seeding fills the set of failing logins too: of the four seeds only Support has an error
    // text, so only its id goes in.
    for (const AccountSeed &seed : kAccounts) {
        const Json &row = accounts.add(accountRow(seed));
        if (*seed.error)
            failingLogins->insert(models::asInt(models::member(row, "id")));
    }
    // The check reads the request body, not the stored row, so an update must send the name and
    // address again even if neither changes. A name of spaces counts as empty.
    accounts.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update)
            && (textOf(r.body, "account_label").trimmed().isEmpty() || !textOf(r.body, "email_address").contains(u'@')))
            return DemoReply::fail(422, QStringLiteral("Name and a valid e-mail address are required"));
        return std::nullopt;
    };
    // The captured pointer shares one set with the test route, so a password saved here changes
    // the next test's result even though the registering function has long returned.
    accounts.write = [failingLogins](Json &row, const DemoRequest &r, bool creating) {
        for (const auto &[key, value] : r.body.items()) {
            // The id must stay as it was given, because the failing logins and the rules refer to
            // mailboxes by it.
            if (key == "id" || key == "imap_password" || key == "smtp_password")
                continue;
            row[key] = value;
        }
        // This runs after the body was copied so that the server's values win over any the client
        // sent. A "user" mailbox gets the signed-in user's full name as its owner, any other gets
        // null.
        if (creating) {
            row["owner_user_name"] = textOf(row, "owner_type") == u"user" && r.user
                                         ? Json(QString(r.user->firstName + u' ' + r.user->lastName))
                                         : Json();
            row["connection_status"] = "pending";
            row["last_error_message"] = nullptr;
            row["created_at"] = nowText();
        }
        // An empty or absent password leaves the login failing. A new one only clears the mark;
        // the shown status stays "error" until the next test.
        if (!textOf(r.body, "smtp_password").isEmpty())
            failingLogins->remove(models::asInt(models::member(row, "id")));
    };

    // The handler keeps a reference to the collection, so the server must hold it at the same
    // address for as long as the route exists.
    server.route(QStringLiteral("POST"), QStringLiteral("/email-accounts/(\\d+)/test"),
                 [&accounts, failingLogins, manage](const DemoRequest &r) {
                     // The right is checked before the lookup, so a caller without it gets 403 for
                     // an unknown id too.
                     if (!r.allows(manage))
                         return DemoReply::fail(403, QStringLiteral("You do not have permission to test email accounts"));
                     Json *row = accounts.find(r.capturedId());
                     if (!row)
                         return DemoReply::fail(404, QStringLiteral("Email account not found"));
                     const Json data = testResult(*row, failingLogins->contains(r.capturedId()));
                     // The outcome is saved in the row, so later reads show it. Support stays
                     // "error" until a new SMTP password is saved; the next test then gives
                     // "connected" and a null error. The request itself answers ok either way,
                     // with the failure inside the data.
                     const bool ok = passed(data);
                     (*row)["connection_status"] = ok ? "connected" : "error";
                     (*row)["last_error_message"] = ok ? Json() : Json(firstFailure(data));
                     return DemoReply::ok(data);
                 });

    DemoCollection &rules =
        server.collection(QStringLiteral("/email/rules"), QStringLiteral("integrations"), QStringLiteral("Rule"));
    rules.paged = false;
    rules.label = QStringLiteral("AI rules");
    rules.rights = {{DemoVerb::List, QString()}, {DemoVerb::Get, QString()}, {DemoVerb::Create, manage},
                    {DemoVerb::Update, manage}, {DemoVerb::Delete, manage}};
    for (const RuleSeed &seed : kRules) {
        Json rule = Json::object();
        rule["email_account_id"] = seed.accountId;
        rule["name"] = seed.name;
        // An empty description is stored as "", as in "Quote follow-up", and not turned into null
        // as the mailbox texts are.
        rule["description"] = seed.description;
        rule["instructions"] = seed.instructions;
        rule["is_active"] = seed.active;
        rules.add(rule);
    }
    // The query calls the mailbox "account_id" while the row calls it "email_account_id"; both
    // names must be kept.
    rules.keep = [](const Json &row, const DemoRequest &r) {
        return matches(row, "email_account_id", r.queryText("account_id"));
    };
    // As with the mailboxes, an update must carry both texts again. The description is optional,
    // and the mailbox id is not compared with the existing mailboxes.
    rules.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update)
            && (textOf(r.body, "name").trimmed().isEmpty() || textOf(r.body, "instructions").trimmed().isEmpty()))
            return DemoReply::fail(422, QStringLiteral("Name and instructions are required"));
        return std::nullopt;
    };
}
