// Bulk sends to contacts and to the companies of the database: the accounts
// that may send (the templates are the templates area's), the recipient counts
// of a selection or a filter, and the sends themselves (an e-mail send starts a
// job of routes_send_jobs.cpp).
#include "demo_collection.h"
#include "demo_seed.h"
#include "demo_send_jobs.h"

#include "models/readers.h"

#include <QSet>

using namespace models;

namespace {

// The cap counts distinct addresses, because sendRefusal gets the list that reachable has already
// thinned: 500 addresses pass and 501 are refused. preview reports the same constant, so the
// counts and the refusal agree.
constexpr qint64 kMaxRecipients = 500;

// Any kind other than "email" gets the Viber list, so a new channel needs its own branch here.
Json sendersOf(const char *kind)
{
    Json accounts = Json::array();
    // The key is a parameter because the channels keep the address under different names:
    // email_address for a mailbox, sender_id for Viber.
    const auto add = [&accounts](qint64 id, const char *owner, const char *label, const char *key, const char *address,
                                 const char *ownerName) {
        Json a = Json::object();
        a["id"] = id;
        a["owner_type"] = owner;
        a["account_label"] = label;
        a[key] = address;
        a["owner_user_name"] = ownerName;
        accounts.push_back(a);
    };
    // Wrapping the argument in QByteArray compares the characters; == on two char pointers would
    // compare where they are stored.
    if (QByteArray(kind) == "email") {
        add(5, "company", "Sales", "email_address", "sales@kelo-shop.am", "");
        add(7, "user", "My mailbox", "email_address", "ann.bee@kelo-shop.am", "Ann Bee");
    } else {
        add(3, "company", "Kelo Shop", "sender_id", "KeloShop", "");
    }
    return accounts;
}

// Empty parts are skipped, blanks trimmed and repeats merged, so "4, 9,,4" gives {4, 9}. A part
// that is not a number becomes 0, which is what toLongLong returns on failure.
QSet<qint64> idsOf(const QString &text)
{
    QSet<qint64> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.insert(part.trimmed().toLongLong());
    return ids;
}

// The records a send or a count covers: the listed ids, else what the list's filters keep.
QList<Json> audience(DemoServer &server, const QString &base, const DemoRequest &query)
{
    DemoCollection *records = server.findCollection(base);
    if (!records)
        return {};
    // A non-empty id list wins: the filters are then not looked at. The parameter's name depends
    // on which collection the path names.
    const QString idsText = query.queryText(base == u"/contacts" ? "contact_ids" : "company_ids");
    if (!idsText.isEmpty()) {
        // The set is built once, outside the predicate, so a row costs one lookup. An id without a
        // record adds nothing to the result.
        const QSet<qint64> ids = idsOf(idsText);
        return records->where([&ids](const Json &row) { return ids.contains(asInt(member(row, "id"))); });
    }
    // The keep predicate is optional; a collection without one yields its whole list.
    return records->where([records, &query](const Json &row) { return !records->keep || records->keep(row, query); });
}

// The record's own mobile wins, else the first entry of phones, which may be an object with a
// phone key or a plain value. Later phones are not tried. The text is not trimmed here, so callers
// that compare or test it trim it first.
QString mobileOf(const Json &record)
{
    const QString mobile = textOf(record, "mobile");
    if (!mobile.isEmpty())
        return mobile;
    const Json &phones = member(record, "phones");
    if (phones.is_array() && !phones.empty())
        return phones.front().is_object() ? textOf(phones.front(), "phone") : asString(phones.front());
    return QString();
}

// Lower-casing makes two spellings of one mailbox equal, which reachable relies on to drop
// duplicates. Text without an @ counts as no address at all.
QString emailOf(const Json &record)
{
    const QString email = textOf(record, "email").trimmed().toLower();
    return email.contains(QLatin1Char('@')) ? email : QString();
}

// A filled name wins; otherwise the name is put together from the first and last name.
QString nameOf(const Json &record)
{
    const QString name = textOf(record, "name");
    return name.isEmpty() ? personName(record, "first_name", "last_name") : name;
}

// The distinct addresses of the records on a channel.
QList<Json> reachable(const QList<Json> &records, bool email)
{
    // The order of the records is kept and the first holder of an address wins, so two contacts
    // sharing one number get one message, under the first one's name.
    QList<Json> out;
    QSet<QString> seen;
    for (const Json &r : records) {
        const QString address = email ? emailOf(r) : mobileOf(r).trimmed();
        if (address.isEmpty() || seen.contains(address))
            continue;
        seen.insert(address);
        out.append(r);
    }
    return out;
}

// The with_ figures count records and the unique_ figures count addresses. For three records, two
// sharing a number and one without, total is 3, with_mobile 2 and unique_mobiles 1.
Json preview(const QList<Json> &records)
{
    int withMobile = 0;
    int withEmail = 0;
    for (const Json &r : records) {
        withMobile += mobileOf(r).trimmed().isEmpty() ? 0 : 1;
        withEmail += emailOf(r).isEmpty() ? 0 : 1;
    }
    Json data = Json::object();
    data["total"] = records.size();
    data["with_mobile"] = withMobile;
    data["unique_mobiles"] = reachable(records, false).size();
    data["with_email"] = withEmail;
    data["unique_emails"] = reachable(records, true).size();
    data["max_recipients"] = kMaxRecipients;
    return data;
}

// The filters of a send body as a request's query, so the list's own filters apply.
DemoRequest asQuery(const DemoRequest &send)
{
    // The copy keeps the caller and the matched path, but its query is emptied so that parameters
    // on the send's own address cannot change the audience. Without a filters object the query
    // stays empty.
    DemoRequest query = send;
    query.query.clear();
    const Json &filters = member(send.body, "filters");
    if (!filters.is_object())
        return query;
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // An array becomes one comma-separated value, the form idsOf splits again: contact_ids [4,
        // 9] turns into contact_ids=4,9.
        if (it.value().is_array())
            query.query.addQueryItem(key, textForms(it.value()).join(QLatin1Char(',')));
        else if (it.value().is_object())
            for (auto f = it.value().begin(); f != it.value().end(); ++f)
                query.query.addQueryItem(key + QLatin1Char('[') + QString::fromStdString(f.key()) + QLatin1Char(']'),
                                         textForm(f.value()));
        else if (!it.value().is_null())
            query.query.addQueryItem(key, textForm(it.value()));
    }
    return query;
}

// The first failing check decides the reply, with permission ahead of the content checks.
// Returning nullopt means the send may go on; an empty audience is not refused here.
std::optional<DemoReply> sendRefusal(const DemoRequest &r, const QString &channel, qint64 recipients)
{
    if (!r.allows(QStringLiteral("contacts.send_message")))
        return DemoReply::fail(403, QStringLiteral("You do not have permission to send messages"));
    const bool email = channel == u"email";
    // E-mail and Viber need a chosen account; an SMS has none to choose and passes both account
    // checks.
    if (email && textOf(r.body, "email_account_id").isEmpty())
        return DemoReply::fail(400, QStringLiteral("Choose the account to send from"));
    if (channel == u"viber" && textOf(r.body, "viber_account_id").isEmpty())
        return DemoReply::fail(400, QStringLiteral("Choose the Viber account to send from"));
    // An e-mail is judged by its plain text, so a body_html alone is refused as empty.
    if (textOf(r.body, email ? "body_text" : "message").trimmed().isEmpty())
        return DemoReply::fail(400, QStringLiteral("The message is empty"));
    if (recipients > kMaxRecipients)
        return DemoReply::fail(400, QStringLiteral("Too many recipients for one send"));
    return std::nullopt;
}

// An SMS or Viber send; in the demo one SMS number in seven is unreachable.
Json textSendReply(const QList<Json> &recipients, bool sms)
{
    Json failures = Json::array();
    // The failing positions are 3, 10, 17 and so on. Ten SMS recipients give one failure and nine
    // queued, while three give none; Viber sends skip the loop body throughout.
    for (int i = 0; i < recipients.size(); ++i) {
        if (!sms || i % 7 != 3)
            continue;
        Json f = Json::object();
        f["mobile"] = mobileOf(recipients.at(i));
        f["name"] = nameOf(recipients.at(i));
        f["error"] = "Number is not reachable";
        failures.push_back(f);
    }
    Json data = Json::object();
    // The JSON size is unsigned, so it is converted to the signed type of the list's size before
    // the subtraction.
    data["queued"] = recipients.size() - qsizetype(failures.size());
    data["failed"] = failures.size();
    data["total"] = recipients.size();
    data["failures"] = failures;
    return data;
}

// A contact or company as a recipient of an e-mail job.
Json emailRecipient(const Json &record)
{
    Json row = Json::object();
    row["recipient_email"] = emailOf(record);
    // A record without a first name, such as a company, uses its whole name instead, so the field
    // is filled wherever either is known.
    row["recipient_first_name"] = textOf(record, "first_name").isEmpty() ? textOf(record, "name") : textOf(record, "first_name");
    row["recipient_last_name"] = textOf(record, "last_name");
    return row;
}

} // namespace

void registerBulkMessageRoutes(DemoServer &server)
{
    using namespace demo_method;

    server.route(GET, QStringLiteral("/contacts/sendable-email-accounts"),
                 [](const DemoRequest &) { return DemoReply::ok(sendersOf("email")); });
    server.route(GET, QStringLiteral("/contacts/sendable-viber-accounts"),
                 [](const DemoRequest &) { return DemoReply::ok(sendersOf("viber")); });
    // The channel in the path only has to match: the reply carries the mobile and the e-mail
    // counts together whichever is asked for.
    server.route(GET, QStringLiteral("(/contacts|/cdb-companies)/bulk-(sms|viber|email)-preview"),
                 [&server](const DemoRequest &r) {
                     return DemoReply::ok(preview(audience(server, r.match.captured(1), r)));
                 });

    server.route(POST, QStringLiteral("(/contacts|/cdb-companies)/send-bulk-(sms|viber|email)"),
                 [&server](const DemoRequest &r) {
                     const QString channel = r.match.captured(2);
                     const bool email = channel == u"email";
                     // The audience is worked out before the refusal because the recipient limit
                     // needs its size. The path's first capture picks the collection and the
                     // second the channel.
                     const QList<Json> recipients = reachable(audience(server, r.match.captured(1), asQuery(r)), email);
                     if (const std::optional<DemoReply> refusal = sendRefusal(r, channel, recipients.size()))
                         return *refusal;
                     // SMS and Viber are answered at once with their final counts; an e-mail send
                     // goes on to start a job and answers with its id.
                     if (!email)
                         return DemoReply::ok(textSendReply(recipients, channel == u"sms"));
                     QList<Json> jobRecipients;
                     for (const Json &record : recipients)
                         jobRecipients.append(emailRecipient(record));
                     Json data = Json::object();
                     data["job_id"] = startDemoEmailJob(server, jobRecipients, textOf(r.body, "subject"),
                                                        textOf(r.body, "body_html"));
                     data["total_recipients"] = recipients.size();
                     return DemoReply::ok(data);
                 });
}
