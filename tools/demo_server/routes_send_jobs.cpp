// The bulk-send jobs of e-mail, SMS and Viber: jobs of every status on each
// channel with their recipients, a running job per channel that moves on at
// each poll, and resend, retry, cancel and delete. The e-mail jobs that the
// bulk message sheet starts live here too.
#include "demo_send_jobs.h"
#include "demo_server.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QHash>
#include <memory>

using namespace models;

namespace {

// One send to a list of recipients on one channel. The status kept in row counts only while it is
// "cancelled", or "pending" on a job that does not move; otherwise statusOf derives it from the
// recipients.
struct SendJob {
    Json row;                 // the job's own fields; counts and status are worked out
    QList<Json> recipients;
    // False on the seeded "pending" jobs, so they stay queued however often they are polled.
    bool moves = false;       // advances by a step at each poll while running
    // Counts the calls to advance while the job runs. The first call sends nothing; retry sets
    // this to 1 to skip that idle step.
    int polls = 0;
};

struct ChannelJobs {
    // New jobs are prepended, which invalidates pointers that findJob handed out earlier.
    QList<SendJob> jobs;      // newest first
};

struct SendJobsState {
    QHash<QString, ChannelJobs> channels;   // "email", "sms", "viber"
    // Shared by the three channels, so an id is never used twice within one server's state.
    qint64 nextId = 100;
};

// The state of each server, for the bulk message sheet's accessor.
QHash<DemoServer *, std::shared_ptr<SendJobsState>> &statesByServer()
{
    // Holds one reference to each state; the route handlers hold the others. Looking up an
    // unregistered server with value() gives a null pointer.
    static QHash<DemoServer *, std::shared_ptr<SendJobsState>> states;
    return states;
}

struct Person {
    const char *first;
    const char *last;
    const char *company;
};

// The entry without a first or last name is a company-only recipient. Jobs with more than ten
// recipients go round the table again.
const Person kPeople[] = {
    {"Anna", "Petrosyan", "Ararat Foods"}, {"Davit", "Hakobyan", ""},          {"Mariam", "Grigoryan", "Sevan Tech"},
    {"Levon", "Sargsyan", ""},             {"Nune", "Karapetyan", "Gyumri Textile"}, {"Aram", "Vardanyan", ""},
    {"Lilit", "Mkrtchyan", "Dilijan Resort"}, {"", "", "Yerevan Mall"},    {"Gor", "Avetisyan", ""},
    {"Sona", "Harutyunyan", "Kelo Partners"},
};

Json recipientOf(const QString &channel, int index)
{
    // Index 12 wraps to entry 2. The index must not be negative, because std::size makes the
    // remainder unsigned.
    const Person &p = kPeople[index % std::size(kPeople)];
    Json r = Json::object();
    r["id"] = index + 1;
    r["recipient_first_name"] = p.first;
    r["recipient_last_name"] = p.last;
    r["recipient_company_name"] = p.company;
    // The index goes into the address to keep it unique when names repeat: index 0 gives "anna1"
    // before the domain, and index 7, which has no first name, gives "info8". For a mobile number,
    // index 2 gives the last seven digits 1015838.
    if (channel == u"email")
        r["recipient_email"] = QString(QString::fromLatin1(*p.first ? p.first : "info").toLower()
                                       + QString::number(index + 1) + QStringLiteral("@example.am"));
    else
        r["recipient_mobile"] = QString(QStringLiteral("+3749") + QString::number(1000000 + index * 7919).right(7));
    r["status"] = "pending";
    r["attempt_count"] = 0;
    r["sent_at"] = nullptr;
    r["last_error"] = nullptr;
    return r;
}

// Every fifth recipient fails its first attempt; a retry gets through.
void deliver(Json &recipient, int index, const QString &channel)
{
    // Counted before the outcome is decided, so a failed attempt counts too.
    const qint64 attempt = asInt(member(recipient, "attempt_count")) + 1;
    recipient["attempt_count"] = attempt;
    // The index is the position in the job's list, not the recipient's id: positions 4, 9, 14 and
    // so on fail. Any attempt after the first succeeds.
    if (index % 5 == 4 && attempt == 1) {
        recipient["status"] = "failed";
        recipient["last_error"] = channel == u"email" ? "550 Mailbox unavailable" : "Number is not reachable";
        return;
    }
    recipient["status"] = "sent";
    recipient["sent_at"] = nowText();
    recipient["last_error"] = nullptr;
}

qint64 countOf(const SendJob &job, const char *status)
{
    return std::count_if(job.recipients.cbegin(), job.recipients.cend(),
                         [status](const Json &r) { return textOf(r, "status") == QLatin1String(status); });
}

// The status the recipients give a job that is not cancelled.
QString statusOf(const SendJob &job)
{
    // These two stored statuses win over the recipients. A cancelled job would otherwise look
    // completed or partial, and a queued seed would read the same as a job about to move.
    const QString stored = textOf(job.row, "status");
    if (stored == u"cancelled" || (stored == u"pending" && !job.moves))
        return stored;
    const qint64 open = countOf(job, "pending") + countOf(job, "sending");
    // A retried job whose recipients had all failed reads "pending" here until its first delivery,
    // although retry stored "processing".
    if (open > 0)
        return countOf(job, "sent") + countOf(job, "failed") > 0 ? QStringLiteral("processing") : QStringLiteral("pending");
    const qint64 failed = countOf(job, "failed");
    // A moving job with no recipients at all also lands here and counts as completed.
    if (failed == 0)
        return QStringLiteral("completed");
    return countOf(job, "sent") > 0 ? QStringLiteral("partial") : QStringLiteral("failed");
}

// The job as the server answers it: its fields with the counts and status of its recipients.
Json shownJob(const SendJob &job)
{
    // Works on a copy, so the derived status never overwrites the stored one that statusOf relies
    // on.
    Json row = job.row;
    row["status"] = statusOf(job);
    row["total_recipients"] = job.recipients.size();
    row["sent_count"] = countOf(job, "sent");
    row["failed_count"] = countOf(job, "failed");
    return row;
}

Json breakdownOf(const SendJob &job)
{
    Json counts = Json::object();
    // Each status gets a key, even when its count is 0.
    for (const char *status : {"pending", "sending", "sent", "failed", "cancelled"})
        counts[status] = countOf(job, status);
    return counts;
}

// One poll of a moving job: the first finds it pending, then a third of the
// recipients goes out each time.
void advance(SendJob &job, const QString &channel)
{
    // Finished, cancelled and queued jobs are left alone, so callers may call this on any job.
    const QString status = statusOf(job);
    if (!job.moves || (status != u"pending" && status != u"processing"))
        return;
    if (job.polls++ == 0)
        return;
    // A third rounded up: 24 recipients give 8, 4 give 2. The minimum of 1 keeps the step positive
    // for an empty list.
    const int step = std::max<int>(1, int((job.recipients.size() + 2) / 3));
    int moved = 0;
    // Goes in list order, so the recipients marked "sending" by the previous poll are the ones
    // delivered now.
    for (int i = 0; i < job.recipients.size() && moved < step; ++i) {
        Json &r = job.recipients[i];
        if (textOf(r, "status") != u"pending" && textOf(r, "status") != u"sending")
            continue;
        deliver(r, i, channel);
        ++moved;
    }
    // Continues the same counter, so up to another step of recipients is marked "sending" for the
    // next poll. A new job of 24 delivers 0-7 and marks 8-15 on its second poll, then delivers
    // 8-15 and marks 16-23, and ends on the fourth as "partial", since positions 4, 9, 14 and 19
    // failed.
    for (int i = 0; i < job.recipients.size() && moved < step * 2; ++i) {
        if (textOf(job.recipients[i], "status") == u"pending") {
            job.recipients[i]["status"] = "sending";
            ++moved;
        }
    }
}

// A template for one seeded job. It only borrows its strings, so they must outlive the call to
// seededJob.
struct JobSeed {
    const char *status;
    const char *text;        // the subject or the message
    const char *campaign;
    int recipients;
    int days;                // created so many days ago
    const char *error;
};

// One job for each status, ordered from newest to oldest because seed appends them as they stand
// and the list is kept newest first. The SMS and Viber tables follow the same order.
const JobSeed kEmailSeeds[] = {
    {"processing", "Spring sofa sale: 20% off this week", "Spring sofa sale", 24, 0, ""},
    {"pending", "Kitchen week: recipes and new sets", "Kitchen week newsletter", 40, 0, ""},
    {"completed", "Thank you for shopping with us", "", 12, 2, ""},
    {"failed", "Wholesale prices for partners", "", 8, 3, "SMTP authentication failed (535)"},
    {"partial", "Black Friday starts tonight", "Black Friday 2025", 30, 5, "Some mailboxes refused the message (550)"},
    {"cancelled", "Holiday opening hours", "", 15, 6, ""},
};

const JobSeed kSmsSeeds[] = {
    {"processing", "Hello! 15% off everything until Sunday. Kelo Shop", "Spring sofa sale", 18, 0, ""},
    {"pending", "Your loyalty points expire on the 31st.", "Loyalty points reminder", 25, 0, ""},
    {"completed", "Your order is ready for pickup at our Yerevan store.", "", 6, 1, ""},
    {"failed", "Prices change on the 1st.", "", 5, 4, "The SMS provider rejected the sender name"},
    {"partial", "Շնորհավոր տոներ։ Kelo Shop-ի թիմ", "", 20, 8, ""},
    {"cancelled", "We tried to reach you. Call us on 010 545454.", "", 10, 9, ""},
};

const JobSeed kViberSeeds[] = {
    {"processing", "The autumn collection is in! Come and see it.", "Instagram reels: new lamps", 15, 0, ""},
    {"pending", "Your delivery is on its way today between 14:00 and 18:00.", "", 9, 0, ""},
    {"completed", "New lamps in the showroom this weekend.", "", 11, 3, ""},
    {"failed", "Weekend sale.", "", 4, 5, "The Viber account is not active"},
    {"partial", "Thank you for your order!", "", 16, 7, ""},
    {"cancelled", "Sale extended until Monday.", "", 7, 10, ""},
};

// Builds a job whose recipients agree with the seed's status. They must agree, because statusOf
// later ignores most stored statuses and reads the recipients instead.
SendJob seededJob(const QString &channel, qint64 id, const JobSeed &seed)
{
    SendJob job;
    job.moves = QByteArray(seed.status) == "processing";
    Json &row = job.row;
    row["id"] = id;
    row["status"] = seed.status;
    row["campaign_name"] = textOrNull(seed.campaign);
    // Spreads the creation hour over 9 to 16 by id: id 100 gives 9 + 4 = 13.
    row["created_at"] = daysAgo(seed.days, 9 + int(id % 8));
    row["error_message"] = textOrNull(seed.error);
    if (channel == u"email") {
        row["subject"] = seed.text;
        row["sender_name"] = id % 2 ? "Kelo Shop" : "Ann Bee";
        row["sender_email"] = id % 2 ? "sales@kelo-shop.am" : "ann.bee@kelo-shop.am";
        // Null for the same ids that set use_system_email below, such as 102. Otherwise odd ids
        // get "Sales" and even ones "My mailbox".
        row["account_label"] = id % 3 == 0 ? Json() : Json(id % 2 ? "Sales" : "My mailbox");
        row["use_system_email"] = id % 3 == 0;
        row["user_name"] = "Ann Bee";
        row["subject_template"] = QString(QString::fromUtf8(seed.text) + QStringLiteral(", {first_name}"));
        row["body_html_template"] = "<p>Dear {first_name},</p><p>" + std::string(seed.text) + "</p><p>Kelo Shop</p>";
        row["body_text_template"] = "Dear {first_name},\n" + std::string(seed.text);
    } else {
        row["message"] = seed.text;
        row["created_by_name"] = id % 2 ? "Ann Bee" : "Karen Sahakyan";
        if (channel == u"viber") {
            row["account_label"] = "Kelo Shop";
            row["sender"] = "KeloShop";
        }
    }
    for (int i = 0; i < seed.recipients; ++i)
        job.recipients.append(recipientOf(channel, i));
    const QByteArray status(seed.status);
    // Recipients start as "pending", and a queued job matches no branch here, so its recipients
    // stay that way.
    for (int i = 0; i < job.recipients.size(); ++i) {
        Json &r = job.recipients[i];
        if (status == "completed") {
            r["status"] = "sent";
            r["attempt_count"] = 1;
            r["sent_at"] = daysAgo(seed.days, 12);
        } else if (status == "failed") {
            r["status"] = "failed";
            // With three attempts already counted, a retry makes the fourth, which deliver lets
            // through for every recipient, so a retried job of this kind ends as completed.
            r["attempt_count"] = 3;
            r["last_error"] = seed.error;
        } else if (status == "partial" || (status == "processing" && i < seed.recipients / 3)
                   || (status == "cancelled" && i < seed.recipients / 2)) {
            // Delivery uses the every-fifth rule, so a partial seed needs at least five recipients
            // to contain a failure. A processing job of 24 starts with 8 handled: 7 sent and 1
            // failed.
            deliver(r, i, channel);
        } else if (status == "cancelled") {
            // Reached only by the second half of a cancelled job: of 15 recipients, the first 7
            // were delivered above and the other 8 end up here.
            r["status"] = "cancelled";
        }
    }
    return job;
}

// Ids are handed out in order: 100 to 123 for e-mail, 124 to 129 for SMS and 130 to 135 for Viber.
// Among seeded jobs a higher id therefore does not mean a newer job.
void seed(SendJobsState &state)
{
    const auto add = [&state](const QString &channel, const JobSeed *seeds, std::size_t count) {
        ChannelJobs &jobs = state.channels[channel];
        for (std::size_t i = 0; i < count; ++i)
            jobs.jobs.append(seededJob(channel, state.nextId++, seeds[i]));
    };
    add(QStringLiteral("email"), kEmailSeeds, std::size(kEmailSeeds));
    // Older newsletters, so the e-mail list runs over more than one page.
    ChannelJobs &email = state.channels[QStringLiteral("email")];
    // Adds 18 jobs to the six above. Week 1 is number 39 with 11 recipients, 17 days old, which is
    // older than any seed above and so keeps the list newest first. Weeks 6, 12 and 18 are
    // partial.
    for (int week = 1; week <= 18; ++week) {
        const std::string subject = "Weekly newsletter #" + std::to_string(40 - week);
        // Points into subject, which lives until the end of this pass and so outlasts the
        // seededJob call.
        const JobSeed old{week % 6 == 0 ? "partial" : "completed", subject.c_str(), "Kitchen week newsletter", 10 + week,
                          7 * week + 10, ""};
        email.jobs.append(seededJob(QStringLiteral("email"), state.nextId++, old));
    }
    // Stays after the loop: adding a channel to the hash may move its entries and invalidate the
    // email reference.
    add(QStringLiteral("sms"), kSmsSeeds, std::size(kSmsSeeds));
    add(QStringLiteral("viber"), kViberSeeds, std::size(kViberSeeds));
}

QString managePermOf(const QString &channel) { return channel + QStringLiteral("_campaigns.manage"); }

// Returns a pointer into the channel's list, or null for an unknown id. Use it before anything is
// added to or removed from that list.
SendJob *findJob(SendJobsState &state, const QString &channel, qint64 id)
{
    for (SendJob &job : state.channels[channel].jobs) {
        if (asInt(member(job.row, "id")) == id)
            return &job;
    }
    return nullptr;
}

DemoReply notFound() { return DemoReply::fail(404, QStringLiteral("Job not found")); }

DemoReply listJobs(SendJobsState &state, const QString &channel, const DemoRequest &r)
{
    // A request with a limit of 1 is treated as a mere count and does not move the jobs on.
    const bool counting = r.queryText("limit") == u"1";
    QList<Json> rows;
    for (SendJob &job : state.channels[channel].jobs) {
        // Runs before the filter and for jobs on other pages too, so a job can leave the requested
        // status within this very request.
        if (!counting)
            advance(job, channel);
        const Json shown = shownJob(job);
        if (matches(shown, "status", r.queryText("status")))
            rows.append(shown);
    }
    DemoReply reply = DemoReply::page(r, rows, 20, 100);
    if (channel == u"sms") {
        // The SMS jobs come as an object with the rows and their pagination.
        Json data = Json::object();
        data["jobs"] = reply.body["data"];
        data["pagination"] = reply.body["pagination"];
        reply.body.erase("pagination");
        // Replaces the rows last, after they were copied into the new object.
        reply.body["data"] = data;
    }
    return reply;
}

DemoReply jobDetail(SendJob &job, const QString &channel)
{
    // Must precede both shownJob and breakdownOf, so that the status and the counts describe the
    // same step.
    advance(job, channel);
    // E-mail jobs come as the job with its counts; the others hold the job under "job".
    if (channel == u"email") {
        Json data = shownJob(job);
        data["breakdown"] = breakdownOf(job);
        return DemoReply::ok(data);
    }
    Json data = Json::object();
    data["job"] = shownJob(job);
    data["breakdown"] = breakdownOf(job);
    return DemoReply::ok(data);
}

// Does not advance the job: reading the recipients shows them as the last list or detail poll left
// them.
DemoReply recipientsOf(const SendJob &job, const QString &channel, const DemoRequest &r)
{
    QList<Json> rows;
    for (const Json &recipient : job.recipients) {
        if (matches(recipient, "status", r.queryText("status")))
            rows.append(recipient);
    }
    DemoReply reply = DemoReply::page(r, rows, 50, 100);
    // Only Viber nests its rows and pagination in one object here; e-mail and SMS keep the plain
    // page.
    if (channel == u"viber") {
        Json data = Json::object();
        data["recipients"] = reply.body["data"];
        data["pagination"] = reply.body["pagination"];
        reply.body.erase("pagination");
        reply.body["data"] = data;
    }
    return reply;
}

// A resend is a new job to the same recipients (or to those that failed), with the edited text.
DemoReply resend(SendJobsState &state, const QString &channel, const SendJob &from, const DemoRequest &r, bool onlyFailed)
{
    const bool email = channel == u"email";
    // The edited e-mail text arrives as "body_html" but is stored as "body_html_template".
    const QString text = textOf(r.body, email ? "body_html" : "message");
    if (text.trimmed().isEmpty() || (email && textOf(r.body, "subject").trimmed().isEmpty()))
        return DemoReply::fail(400, QStringLiteral("The message is empty"));
    SendJob job;
    job.moves = true;
    // Copying the whole row carries over the campaign, sender and account; the fields that belong
    // to the new send are replaced below.
    job.row = from.row;
    job.row["id"] = state.nextId++;
    job.row["status"] = "pending";
    job.row["created_at"] = nowText();
    job.row["error_message"] = nullptr;
    if (email) {
        job.row["subject"] = textOf(r.body, "subject");
        job.row["subject_template"] = textOf(r.body, "subject");
        job.row["body_html_template"] = text;
    } else {
        job.row["message"] = text;
    }
    for (const Json &recipient : from.recipients) {
        if (onlyFailed && textOf(recipient, "status") != u"failed")
            continue;
        // Keeps the recipient's id and contact fields. With attempts back at 0, the every-fifth
        // rule applies afresh to the new positions: six failed recipients move to positions 0 to
        // 5, and the one at 4 fails again.
        Json fresh = recipient;
        fresh["status"] = "pending";
        fresh["attempt_count"] = 0;
        fresh["sent_at"] = nullptr;
        fresh["last_error"] = nullptr;
        job.recipients.append(fresh);
    }
    // Checked before the job joins the list, so a refused resend leaves no job behind, only an
    // unused id.
    if (job.recipients.isEmpty())
        return DemoReply::fail(400, QStringLiteral("No recipients to send to"));
    Json data = Json::object();
    data["job_id"] = job.row["id"];
    data["quota_message"] = "This month: " + std::to_string(1200 + job.recipients.size()) + " of 5000 messages used";
    state.channels[channel].jobs.prepend(job);
    return DemoReply::ok(data);
}

// Reopens the same job under its own id, unlike resend. Sent and cancelled recipients keep their
// status.
DemoReply retry(SendJob &job, const DemoRequest &r)
{
    const QString status = statusOf(job);
    if (status == u"pending" || status == u"processing")
        return DemoReply::fail(400, QStringLiteral("The job is still running"));
    qint64 retried = 0;
    for (Json &recipient : job.recipients) {
        if (textOf(recipient, "status") == u"failed") {
            // The attempt count is kept, so the next delivery is at least the second attempt and
            // succeeds.
            recipient["status"] = "pending";
            ++retried;
        }
    }
    if (retried == 0)
        return DemoReply::fail(400, QStringLiteral("The job has no failed recipients"));
    // Overwrites a stored "cancelled", which statusOf would otherwise keep returning.
    job.row["status"] = "processing";
    job.row["error_message"] = nullptr;
    job.moves = true;
    // Skips the idle first poll, so the next one already delivers. A failed job of 8 then goes out
    // as 3, 3 and 2.
    job.polls = 1;
    Json envelope = Json::object();
    envelope["message"] = r.worded(QStringLiteral("Կրկին ուղարկվում է %1 չստացած հասցեատիրոջ"),
                                   QStringLiteral("Retrying %1 failed recipients"))
                              .arg(retried);
    return DemoReply::okWith(envelope);
}

// Also accepts a queued job that never moves. Recipients already sent or failed keep their result,
// so a later retry can still pick up the failed ones.
DemoReply cancel(SendJob &job)
{
    const QString status = statusOf(job);
    if (status != u"pending" && status != u"processing")
        return DemoReply::fail(400, QStringLiteral("Only a running job can be cancelled"));
    for (Json &recipient : job.recipients) {
        if (textOf(recipient, "status") == u"pending" || textOf(recipient, "status") == u"sending")
            recipient["status"] = "cancelled";
    }
    // Storing the status makes it stick, since statusOf cannot derive "cancelled" from the
    // recipients.
    job.row["status"] = "cancelled";
    job.moves = false;
    return DemoReply::ok();
}

} // namespace

// Puts a new moving job at the top of the e-mail list and returns its id, or 0 if
// registerSendJobsRoutes has not run for this server. Real ids start at 100, so 0 is unambiguous.
// An empty recipient list gives a job that reads as completed at once.
qint64 startDemoEmailJob(DemoServer &server, const QList<Json> &recipients, const QString &subject, const QString &html)
{
    const std::shared_ptr<SendJobsState> state = statesByServer().value(&server);
    if (!state)
        return 0;
    SendJob job;
    job.moves = true;
    const qint64 id = state->nextId++;
    job.row["id"] = id;
    job.row["status"] = "pending";
    job.row["subject"] = subject;
    job.row["subject_template"] = subject;
    job.row["body_html_template"] = html;
    job.row["sender_name"] = "Kelo Shop";
    job.row["sender_email"] = "sales@kelo-shop.am";
    job.row["account_label"] = "Sales";
    job.row["user_name"] = "Ann Bee";
    job.row["campaign_name"] = nullptr;
    job.row["created_at"] = nowText();
    for (int i = 0; i < recipients.size(); ++i) {
        Json r = recipients.at(i);
        // Renumbers the recipients from 1 within this job; their other incoming fields are kept.
        r["id"] = i + 1;
        r["status"] = "pending";
        r["attempt_count"] = 0;
        job.recipients.append(r);
    }
    state->channels[QStringLiteral("email")].jobs.prepend(job);
    return id;
}

void registerSendJobsRoutes(DemoServer &server)
{
    using namespace demo_method;
    // Each handler captures this pointer by value, so they all work on one state and keep it
    // alive.
    auto state = std::make_shared<SendJobsState>();
    seed(*state);
    // Registering the same server again replaces its entry with freshly seeded state.
    statesByServer().insert(&server, state);
    // The channel is capture group 1, so the id is group 2 and the action group 3 in the routes
    // below. The pattern also limits the channels to the three that are seeded.
    const QString channels = QStringLiteral("/(email|sms|viber)-jobs");

    server.route(GET, channels, [state](const DemoRequest &r) { return listJobs(*state, r.match.captured(1), r); });
    server.route(GET, channels + QStringLiteral("/(\\d+)"), [state](const DemoRequest &r) {
        SendJob *job = findJob(*state, r.match.captured(1), r.capturedId(2));
        return job ? jobDetail(*job, r.match.captured(1)) : notFound();
    });
    server.route(GET, channels + QStringLiteral("/(\\d+)/recipients"), [state](const DemoRequest &r) {
        const SendJob *job = findJob(*state, r.match.captured(1), r.capturedId(2));
        return job ? recipientsOf(*job, r.match.captured(1), r) : notFound();
    });
    server.route(POST, channels + QStringLiteral("/(\\d+)/(resend|resend-failed|retry|cancel)"), [state](const DemoRequest &r) {
        const QString channel = r.match.captured(1);
        // Comes before the lookup, so a caller without the permission gets 403 even for an id that
        // does not exist.
        if (!r.allows(managePermOf(channel)))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to manage these jobs"));
        SendJob *job = findJob(*state, channel, r.capturedId(2));
        if (!job)
            return notFound();
        const QString action = r.match.captured(3);
        if (action == u"retry")
            return retry(*job, r);
        if (action == u"cancel")
            return cancel(*job);
        // A copy, because resend prepends to the very list that job points into.
        const SendJob from = *job;
        return resend(*state, channel, from, r, action == u"resend-failed");
    });
    server.route(QStringLiteral("DELETE"), channels + QStringLiteral("/(\\d+)"), [state](const DemoRequest &r) {
        const QString channel = r.match.captured(1);
        if (!r.allows(managePermOf(channel)))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to manage these jobs"));
        QList<SendJob> &jobs = state->channels[channel].jobs;
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            if (asInt(member(jobs[i].row, "id")) != r.capturedId(2))
                continue;
            // Uses the derived status: a finished job may still have "pending" or "processing"
            // stored and can be deleted, while a queued one must be cancelled first.
            const QString status = statusOf(jobs[i]);
            if (status == u"pending" || status == u"processing")
                return DemoReply::fail(400, QStringLiteral("A running job cannot be deleted"));
            // The loop returns right after the removal, so the shifted indexes are never used.
            jobs.removeAt(i);
            return DemoReply::ok();
        }
        return notFound();
    });
}
