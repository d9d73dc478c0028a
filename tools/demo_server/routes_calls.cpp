// Telephony: a call log of every status and direction with recordings (a
// short WAV tone), transcripts and AI analyses, its totals and CSV export,
// the actions of the detail sheet, two PBX accounts with numbers and call-AI
// rules (added, edited and deleted, numbers attached to operators), and the live stream "/sse/calls", which plays a call (ringing,
// answered, completed) a minute after it is first opened (the first sign-in) and whenever "/demo/calls/ring" is posted.
#include "demo_seed.h"
#include "demo_server.h"

#include "utils/csv_writer.h"

#include <QDataStream>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>
#include <QtMath>
#include <memory>

// Named, not anonymous: the routes files share one unity batch.
namespace calls_demo {

// playCall and update publish under this name and the "/sse/calls" stream is registered with it;
// the two sides meet only through this text.
const QString kStream = QStringLiteral("calls");

struct Caller {
    const char *first;   // "" for a number without a contact
    const char *last;
    const char *phone;
    // 0 means the number belongs to no contact. playCall turns that into contact_is_new, and
    // comment() takes it as the sign to assign a contact.
    qint64 contactId;
};

// Callers are picked with i % 8, a modulus written out as a number, so adding or removing a row
// means changing it in seedCall and playCall too.
const Caller kCallers[] = {
    {"Anna", "Petrosyan", "+37491123456", 1}, {"Gevorg", "Sargsyan", "+37477234567", 2},
    {"Lilit", "Hakobyan", "+37493345678", 3}, {"", "", "+37455456789", 0},
    {"Tigran", "Grigoryan", "+37498567890", 4}, {"", "", "+37444678901", 0},
    {"Mariam", "Avetisyan", "+37491789012", 5}, {"Aram", "Mkrtchyan", "+37477890123", 6},
};

// The staff who answer calls and to whom PBX numbers are attached; operatorOf looks them up by id.
struct Operator {
    qint64 id;
    const char *first;
    const char *last;
    const char *extension;
};

// Picked with i % 3, so the table has to keep three rows unless that modulus changes as well. The
// id 7 also decides which PBX numbers get the label "Sales".
const Operator kOperators[] = {{7, "Demo", "User", "101"}, {8, "Narek", "Vardanyan", "102"}, {9, "Sona", "Karapetyan", "103"}};

// Stepped with i % 8 like the callers, so a seeded caller has the same status each time: the third
// one's calls are all missed. Repeating "completed" makes half of the seeded log answered calls.
const char *const kStatuses[] = {"completed", "completed", "missed", "completed", "busy", "no_answer", "completed", "failed"};

const char *const kSummaries[] = {
    "Asked for the price of 12 oak tables for the hotel restaurant; wants a quote by Friday.",
    "Complained that the sofa delivery is two days late; promised a call back from logistics.",
    "Wants to visit the showroom on Saturday with her architect.",
    "Asked whether the wardrobe can be made 20 cm narrower.",
};

// The UTC form has a fixed layout, so its first ten characters are the date and texts compare in
// time order. filtered() depends on both.
QString iso(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// The values follow from i alone, so each start shows the same log. For i = 1 the sentiment is
// negative at 0.25, the intent support, the urgency high and the satisfaction 6, which suits the
// second summary, the late sofa. The remainders are chosen separately, so other indexes mix them
// freely.
Json analysisFor(int i)
{
    Json ai = Json::object();
    ai["sentiment"] = i % 3 == 1 ? "negative" : "positive";
    ai["sentiment_score"] = i % 3 == 1 ? 0.25 : 0.82;
    ai["intent"] = i % 2 == 0 ? "price inquiry" : "support";
    ai["urgency"] = i % 4 == 1 ? "high" : "medium";
    // Runs from 5 to 9.
    ai["customer_satisfaction"] = 5 + i % 5;
    ai["summary"] = kSummaries[i % 4];
    ai["topics"] = Json::array({"oak tables", i % 2 ? "delivery" : "quote"});
    Json task = Json::object();
    task["title"] = i % 2 ? "Call back about the delivery" : "Send the quote";
    task["priority"] = i % 4 == 1 ? "high" : "medium";
    task["description"] = kSummaries[i % 4];
    ai["action_items"] = Json::array({task});
    return ai;
}

// One second of a 440 Hz tone, 8 kHz mono, 16-bit PCM.
QByteArray toneWav()
{
    // 8000 samples of two bytes make 16000 bytes of sound, so the size after RIFF is 16036 and the
    // whole file is 16044 bytes long.
    constexpr int rate = 8000;
    QByteArray pcm;
    QDataStream samples(&pcm, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while WAV stores its numbers little-endian;
    // without this the samples would play as noise.
    samples.setByteOrder(QDataStream::LittleEndian);
    for (int n = 0; n < rate; ++n)
        samples << qint16(8000 * qSin(2 * M_PI * 440 * n / rate));
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData adds nothing of its own, whereas << on a byte array or C string would put a
    // length in front and break the header.
    out.writeRawData("RIFF", 4);
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk: its 16-byte length, plain PCM, one channel, the sample rate, bytes per
    // second, bytes per sample frame and bits per sample. The integer widths are part of the
    // format, so the casts matter. Another sample size would have to change the last three
    // together.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    return wav;
}

// Holds the call log in memory, newest first, and plays live calls into it. Reads go through
// filtered(), which the list, the totals and the export share, so the three agree for the same
// query. It keeps a reference to the server for publishing and does not own it.
class CallStore
{
public:
    explicit CallStore(DemoServer &server) : server_(server)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Calls lie 90 minutes apart, the newest ten minutes old and the oldest about 52 hours and
        // 40 minutes. Appending from new to old gives the newest-first order, and the ids run from
        // 9001 to 9036, so here a higher id is an older call.
        for (int i = 0; i < 36; ++i)
            calls_.append(seedCall(i, now.addSecs(-qint64(i) * 5400 - 600)));
    }

    // The stream's first listener hears a call a minute later; no other comes unasked.
    void streamOpened()
    {
        // The flag, not the timer, remembers the plan, so a reconnect or a second listener does
        // not start another call, even after the first has been played.
        if (!firstCallPlanned_)
            QTimer::singleShot(60000, &timers_, [this] { playCall(); });
        firstCallPlanned_ = true;
    }

    // A live call: ringing, answered 6 s later, completed 20 s after that. Returns the call.
    Json playCall()
    {
        // Live calls have their own counter, so the first is from the first caller whatever the
        // log holds, and the callers come round again after eight.
        const int n = played_++;
        const Caller &who = kCallers[n % 8];
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A full seeded call supplies the id, people and numbers; the lines below then reset what
        // a ringing call cannot have yet, such as its length, recording and analysis. Erasing a
        // key that is not there does nothing, which covers the calls seeded as unanswered.
        Json c = seedCall(n, now);
        c["call_status"] = "ringing";
        c["call_duration_seconds"] = 0;
        c.erase("ai_analysis");
        c.erase("call_recording_url");
        c["transcript_status"] = nullptr;
        c["ai_analysis_status"] = nullptr;
        c["summary"] = "";
        c["contact_name"] = QString(QString::fromLatin1(who.first) + u' ' + QString::fromLatin1(who.last)).trimmed();
        c["contact_is_new"] = who.contactId == 0;
        c["event_type"] = "call_start";
        const qint64 id = c.value("id", 0);
        // Stored before it is published, so a client that asks for the call on hearing the event
        // finds it. Prepending keeps the newest first.
        calls_.prepend(c);
        server_.publish(kStream, {QStringLiteral("call_new"), c});
        // The timers carry the id and not a pointer, because other calls may be added or this one
        // deleted in the meantime. Both count from the ring, so 26000 ms is 20 s after the answer,
        // the same 20 that is stored as the length.
        QTimer::singleShot(6000, &timers_, [this, id] { update(id, "answered", 0); });
        QTimer::singleShot(26000, &timers_, [this, id] { update(id, "completed", 20); });
        return c;
    }

    // Filters that are set must all hold; an empty one is no condition. The order of the log is
    // kept.
    QList<Json> filtered(const DemoRequest &r) const
    {
        QList<Json> out;
        const QString search = r.queryText("search").toLower();
        const QString direction = r.queryText("direction"), status = r.queryText("status");
        const QString user = r.queryText("user_id"), account = r.queryText("pbx_account_id");
        const QString from = r.queryText("date_from"), to = r.queryText("date_to");
        for (const Json &c : calls_) {
            // The day is the UTC date. Dates written year first compare correctly as text, so no
            // parsing is needed, and both bounds are inclusive: equal from and to give that single
            // day.
            const QString day = textOf(c, "created_at").left(10);
            // Spaces between the parts let a search for a full name match and keep the end of one
            // field from running into the next. Both sides are lower-cased.
            const QString haystack = (textOf(c, "first_name") + u' ' + textOf(c, "last_name") + u' ' + textOf(c, "phone_from")
                                      + u' ' + textOf(c, "phone_to") + u' ' + textOf(c, "summary")).toLower();
            if ((!search.isEmpty() && !haystack.contains(search)) || (!direction.isEmpty() && textOf(c, "direction") != direction)
                || (!status.isEmpty() && textOf(c, "call_status") != status)
                || (!user.isEmpty() && QString::number(c.value("user_id", 0)) != user)
                || (!account.isEmpty() && QString::number(c.value("pbx_account_id", 0)) != account)
                || (!from.isEmpty() && day < from) || (!to.isEmpty() && day > to))
                continue;
            out.append(c);
        }
        return out;
    }

    // The totals cover the filtered calls, not the page on show. Busy and failed calls appear in
    // the total but in neither missed nor completed, so those two need not add up to it.
    Json stats(const DemoRequest &r) const
    {
        qint64 total = 0, missed = 0, completed = 0, talk = 0, inbound = 0;
        for (const Json &c : filtered(r)) {
            ++total;
            const QString s = textOf(c, "call_status");
            // A true comparison adds 1. A call nobody picked up counts as missed, whether its
            // status is "missed" or "no_answer".
            missed += s == u"missed" || s == u"no_answer";
            if (s == u"completed") {
                ++completed;
                talk += c.value("call_duration_seconds", 0);
            }
            inbound += textOf(c, "direction") == u"inbound";
        }
        Json data = Json::object();
        data["total"] = total;
        data["missed"] = missed;
        data["completed"] = completed;
        // Whole seconds, rounded down, over completed calls only: 40 and 77 seconds give 117 / 2 =
        // 58. Without a completed call the result is 0 instead of a division by zero.
        data["avg_seconds"] = completed ? talk / completed : 0;
        data["inbound"] = inbound;
        data["outbound"] = total - inbound;
        return data;
    }

    // Exports what the filters keep, without paging. The order of the header's names must match
    // the order of the values in the loop.
    QByteArray exportCsv(const DemoRequest &r) const
    {
        QStringList lines{csv::line({QStringLiteral("id"), QStringLiteral("direction"), QStringLiteral("from"), QStringLiteral("to"),
                                     QStringLiteral("status"), QStringLiteral("duration"), QStringLiteral("started")})};
        for (const Json &c : filtered(r))
            lines << csv::line({QString::number(c.value("id", 0)), textOf(c, "direction"), textOf(c, "phone_from"), textOf(c, "phone_to"),
                                textOf(c, "call_status"), QString::number(c.value("call_duration_seconds", 0)), textOf(c, "created_at")});
        return csv::document(lines).toUtf8();
    }

    // The pointer leads into calls_ and holds until a call is added or removed, so handlers look
    // it up anew for each request. Null means there is no such call.
    Json *find(qint64 id)
    {
        for (Json &c : calls_) {
            if (c.value("id", 0) == id)
                return &c;
        }
        return nullptr;
    }

    bool remove(qint64 id)
    {
        for (qsizetype i = 0; i < calls_.size(); ++i) {
            if (calls_[i].value("id", 0) == id) {
                // Returning straight away matters, as the later rows move up by one. A live call
                // removed while ringing is simply not found when its timers fire.
                calls_.removeAt(i);
                return true;
            }
        }
        return false;
    }

    // Commenting on a call without a contact gives it one: call 9004 gets contact 9104. A call
    // that has a contact keeps it. The call is returned so the route can report the id.
    Json &comment(Json &call, const QString &text)
    {
        call["comment"] = text;
        if (call.value("contact_id", 0) == 0)
            call["contact_id"] = 100 + call.value("id", 0);
        return call;
    }

private:
    // Builds a call from its index; only the id and the time differ between two calls with the
    // same i. For i = 3 it is an inbound, completed call from a nameless number, 40 + 111 = 151
    // seconds long after a wait of 21, on the second PBX account.
    Json seedCall(int i, const QDateTime &at)
    {
        const Caller &who = kCallers[i % 8];
        const Operator &op = kOperators[i % 3];
        // Every third call is outbound, which swaps the caller's number and the company's line in
        // the two fields below.
        const bool inbound = i % 3 != 2;
        const QString status = QString::fromLatin1(kStatuses[i % 8]);
        const bool talked = status == u"completed";
        Json c = Json::object();
        c["id"] = nextId_++;
        c["direction"] = inbound ? "inbound" : "outbound";
        c["phone_from"] = inbound ? who.phone : "+37410555000";
        c["phone_to"] = inbound ? "+37410555000" : who.phone;
        c["call_status"] = status;
        // Answered calls last from 40 to 639 seconds; the others have no length.
        c["call_duration_seconds"] = talked ? 40 + (i * 37) % 600 : 0;
        c["wait_seconds"] = (i * 7) % 25;
        c["first_name"] = who.first;
        c["last_name"] = who.last;
        c["contact_id"] = who.contactId;
        c["user_id"] = op.id;
        c["user_first_name"] = op.first;
        c["user_last_name"] = op.last;
        c["pbx_account_id"] = i % 4 == 3 ? 2 : 1;
        c["pbx_label"] = i % 4 == 3 ? "Ucom Sales" : "VIVA Main Line";
        c["created_at"] = iso(at);
        c["started_at"] = iso(at);
        // Only answered calls get a recording, a transcript and an analysis. For the rest these
        // keys are absent rather than empty, so readers must allow for both.
        if (talked) {
            c["call_recording_url"] = QStringLiteral("https://pbx.example/rec/%1.wav").arg(i);
            c["transcript_status"] = "done";
            c["transcript_text"] = QStringLiteral("Operator: Ararat Home Goods, good afternoon.\nCaller: %1\nOperator: Of course, I will arrange it.")
                                       .arg(QString::fromUtf8(kSummaries[i % 4]));
            // Spreads the analysis states over the answered calls: index 6 is still processing and
            // index 9 has failed, which leaves its summary empty and gives it no analysis.
            const bool analysed = i % 5 != 4;
            c["ai_analysis_status"] = analysed ? (i % 7 == 6 ? "processing" : "done") : "failed";
            c["summary"] = analysed ? kSummaries[i % 4] : "";
            // Some analyses come as a JSON text, as older PBX imports store them.
            if (analysed)
                c["ai_analysis"] = i % 2 ? Json(analysisFor(i).dump()) : analysisFor(i);
        }
        return c;
    }

    // Changes the stored call first and then sends just the changed fields with the id, so a
    // client updates the row it got from call_new. A call deleted in the meantime is passed over
    // without an event.
    void update(qint64 id, const char *status, int seconds)
    {
        Json *c = find(id);
        if (!c)
            return;
        (*c)["call_status"] = status;
        (*c)["call_duration_seconds"] = seconds;
        Json event = Json::object();
        event["id"] = id;
        event["call_status"] = status;
        event["call_duration_seconds"] = seconds;
        // The length tells the two events apart: 0 is the answer and anything else the end, so a
        // call ended with 0 seconds would be announced as answered.
        event["event_type"] = seconds ? "call_end" : "call_answer";
        server_.publish(kStream, {QStringLiteral("call_updated"), event});
    }

    DemoServer &server_;
    QList<Json> calls_;
    // seedCall takes ids from here for seeded and live calls alike, so an id is not used twice,
    // even after a deletion.
    qint64 nextId_ = 9001;
    int played_ = 0;
    bool firstCallPlanned_ = false;
    QObject timers_;   // the planned events go with the store
};

// The attached user as the server adds it to a number; null for none.
Json operatorOf(qint64 id)
{
    for (const Operator &op : kOperators) {
        if (op.id == id)
            return Json{{"first_name", op.first}, {"last_name", op.last}, {"email", ""}};
    }
    // The null pointer converts to a JSON null, so the result can be stored directly as
    // assigned_user.
    return nullptr;
}

// One healthy and one failing account, so both states can be seen. Times are set back from the
// moment of the call, which keeps the last events looking recent.
Json pbxAccounts()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Json viva = Json::object();
    viva["id"] = 1;
    viva["account_label"] = "VIVA Main Line";
    viva["provider"] = "viva";
    viva["webhook_secret"] = "3f9075b2712ed6bdbae8ae5c77d4a307b1848eebb2b282b1";
    viva["connection_status"] = "connected";
    viva["ai_enabled"] = true;
    viva["last_event_at"] = iso(now.addSecs(-420));
    viva["is_active"] = true;
    viva["atc_base_url"] = "https://crm.viva.am/crmapi/v1";
    viva["transcript_language"] = "hy-AM";
    viva["auto_create_lead"] = true;
    Json ucom = Json::object();
    ucom["id"] = 2;
    ucom["account_label"] = "Ucom Sales";
    ucom["provider"] = "ucom";
    ucom["webhook_secret"] = "a16e1b10176e73c7e84650910bfdcb0acee800ba49a03f95";
    ucom["connection_status"] = "error";
    ucom["ai_enabled"] = false;
    ucom["last_event_at"] = iso(now.addDays(-2));
    ucom["is_active"] = true;
    ucom["last_error_message"] = "The PBX rejected the auth key (HTTP 401)";
    ucom["transcript_language"] = "ru-RU";
    Json accounts = Json::array({viva, ucom});
    for (Json &account : accounts) {
        Json numbers = Json::array();
        for (const Operator &op : kOperators) {
            Json number = Json::object();
            // Account 1 gets numbers 17 to 19 and account 2 gets 27 to 29. They differ across
            // accounts and stay below 100, where PbxStore starts its own ids.
            number["id"] = account["id"].get<qint64>() * 10 + op.id;
            number["phone_number"] = account["id"] == 1 ? "+37410555000" : "+37460444000";
            number["extension"] = op.extension;
            number["label"] = op.id == 7 ? "Sales" : "Support";
            number["assigned_user_id"] = op.id;
            number["assigned_user"] = operatorOf(op.id);
            numbers.push_back(number);
        }
        account["numbers"] = numbers;
    }
    return accounts;
}

// One active rule tied to no account and one inactive rule tied to the second account, so the
// forms meet a null account as well as a set one.
Json pbxRules()
{
    return Json::array({
        Json{{"id", 1}, {"pbx_account_id", nullptr}, {"name", "Quote requests become tasks"},
             {"description", ""},
             {"instructions", "When the caller asks for a price or a quote, create a task for the operator to send it within a day."},
             {"is_active", true}},
        Json{{"id", 2}, {"pbx_account_id", 2}, {"name", "Tag complaints"}, {"description", ""},
             {"instructions", "When the caller complains about a delivery, add the tag complaint to the contact."},
             {"is_active", false}},
    });
}

// The PBX accounts and rules as the forms change them.
class PbxStore
{
public:
    PbxStore() : accounts_(pbxAccounts()), rules_(pbxRules()) {}

    const Json &accounts() const { return accounts_; }
    const Json &rules() const { return rules_; }
    // Null when there is no such account. The pointer reaches into the stored array, so it must
    // not be kept across an added or removed account.
    Json *account(qint64 id) { return find(accounts_, id); }

    // Only the form's own fields are copied from the body; the id, status, last event and numbers
    // are set here, so a client cannot supply them. The empty numbers array lets addNumber append
    // without a check. The returned reference is good until the accounts change again.
    const Json &addAccount(const Json &body)
    {
        Json account = editable(body);
        account["id"] = nextId_++;
        account["webhook_secret"] = textOf(body, "webhook_secret");
        account["connection_status"] = "pending";
        account["last_event_at"] = nullptr;
        account["numbers"] = Json::array();
        accounts_.push_back(account);
        return accounts_.back();
    }

    bool updateAccount(qint64 id, const Json &body)
    {
        Json *account = find(accounts_, id);
        if (!account)
            return false;
        // Merges the fields that were sent and leaves the rest. Since editable() lets neither the
        // id, the secret nor the numbers through, an edit cannot disturb them.
        account->update(editable(body));
        return true;
    }

    // Makes 24 random bytes, written as 48 hex digits. The account must exist, because the
    // lookup's result is used directly; the route checks that before calling.
    QString regenerate(qint64 id)
    {
        QByteArray bytes(24, '\0');
        for (char &byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        const QString secret = QString::fromLatin1(bytes.toHex());
        (*find(accounts_, id))["webhook_secret"] = secret;
        return secret;
    }

    void addNumber(Json &account, const Json &body)
    {
        Json number = Json::object();
        number["id"] = nextId_++;
        for (const char *key : {"phone_number", "extension", "label"})
            number[key] = textOf(body, key);
        // The same helper serves new numbers and later edits, so the id and the embedded user are
        // set together in both cases.
        setOperator(number, body);
        account["numbers"].push_back(number);
    }

    static Json *number(Json &account, qint64 id) { return find(account["numbers"], id); }

    static void setOperator(Json &number, const Json &body)
    {
        const qint64 user = body.is_object() ? models::asInt(models::member(body, "assigned_user_id")) : 0;
        // A user of 0 detaches the number and is stored as null, not as 0.
        number["assigned_user_id"] = user ? Json(user) : Json();
        number["assigned_user"] = operatorOf(user);
    }

    // Passing 0 always adds a rule, as no stored rule has that id; an id without a match adds one
    // too, under a new id. Unlike an account edit this replaces the listed fields as a whole: one
    // that was not sent becomes null, or true for is_active.
    const Json &saveRule(qint64 id, const Json &body)
    {
        Json rule = Json::object();
        for (const char *key : {"name", "instructions", "description"})
            rule[key] = body.value(key, Json());
        rule["pbx_account_id"] = body.value("pbx_account_id", Json());
        rule["is_active"] = body.value("is_active", true);
        if (Json *stored = find(rules_, id)) {
            stored->update(rule);
            return *stored;
        }
        // Set after the lookup, so that updating a stored rule does not overwrite its id.
        rule["id"] = nextId_++;
        rules_.push_back(rule);
        return rules_.back();
    }

    bool removeAccount(qint64 id) { return remove(accounts_, id); }
    bool removeRule(qint64 id) { return remove(rules_, id); }
    static bool removeNumber(Json &account, qint64 id) { return remove(account["numbers"], id); }

private:
    static bool remove(Json &list, qint64 id)
    {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->value("id", 0) == id) {
                // Erasing invalidates the iterator, so the loop must end here.
                list.erase(it);
                return true;
            }
        }
        return false;
    }

    static Json *find(Json &list, qint64 id)
    {
        for (Json &row : list) {
            if (row.value("id", 0) == id)
                return &row;
        }
        return nullptr;
    }

    // The keys of the account body the form sends.
    static Json editable(const Json &body)
    {
        Json out = Json::object();
        // The list of what a client may set. A new form field has to be added here, or it is
        // dropped without an error. Fields missing from the body are left out rather than nulled,
        // which is what lets updateAccount merge.
        for (const char *key : {"provider", "account_label", "atc_base_url", "atc_auth_key", "ai_enabled", "ai_system_prompt",
                                "transcript_language", "auto_create_lead", "sync_auto_create_lead", "is_active"}) {
            if (body.is_object() && body.contains(key))
                out[key] = body[key];
        }
        return out;
    }

    Json accounts_;
    Json rules_;
    // Shared by accounts, numbers and rules, and above the seeded ids, so a new row cannot take
    // the id of a seeded one.
    qint64 nextId_ = 100;
};

} // namespace calls_demo

namespace calls_demo {

void registerPbxRoutes(DemoServer &server)
{
    const auto pbx = std::make_shared<PbxStore>();
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), put = QStringLiteral("PUT"),
                  del = QStringLiteral("DELETE");
    // The number pattern extends the account pattern, so the first capture is the account and the
    // second, read with capturedId(2), the number.
    const QString account = QStringLiteral("/pbx-accounts/(\\d+)"), number = account + QStringLiteral("/numbers/(\\d+)");
    // Also the reply when the account exists but the number does not.
    const auto gone = [] { return DemoReply::fail(404, QStringLiteral("PBX account not found")); };
    server.route(get, QStringLiteral("/pbx-accounts"), [pbx](const DemoRequest &) { return DemoReply::ok(pbx->accounts()); });
    server.route(post, QStringLiteral("/pbx-accounts"), [pbx](const DemoRequest &r) {
        if (textOf(r.body, "account_label").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("The account needs a name"));
        return DemoReply::ok(pbx->addAccount(r.body));
    });
    server.route(get, account, [pbx, gone](const DemoRequest &r) {
        const Json *a = pbx->account(r.capturedId());
        return a ? DemoReply::ok(*a) : gone();
    });
    server.route(put, account, [pbx, gone](const DemoRequest &r) {
        return pbx->updateAccount(r.capturedId(), r.body) ? DemoReply::ok() : gone();
    });
    server.route(del, account, [pbx, gone](const DemoRequest &r) {
        return pbx->removeAccount(r.capturedId()) ? DemoReply::ok() : gone();
    });
    server.route(post, account + QStringLiteral("/regenerate-secret"), [pbx, gone](const DemoRequest &r) {
        if (!pbx->account(r.capturedId()))
            return gone();
        // The new secret comes at the top level of the reply.
        return DemoReply::okWith(Json{{"webhook_secret", pbx->regenerate(r.capturedId())}});
    });
    server.route(post, account + QStringLiteral("/numbers"), [pbx, gone](const DemoRequest &r) {
        Json *a = pbx->account(r.capturedId());
        if (!a)
            return gone();
        pbx->addNumber(*a, r.body);
        return DemoReply::ok();
    });
    // Numbers take PATCH and PUT alike.
    for (const QString &method : {QStringLiteral("PATCH"), put}) {
        server.route(method, number, [pbx, gone](const DemoRequest &r) {
            Json *a = pbx->account(r.capturedId());
            // A missing account skips the number lookup, so both misses end in the same 404.
            Json *n = a ? PbxStore::number(*a, r.capturedId(2)) : nullptr;
            if (!n)
                return gone();
            PbxStore::setOperator(*n, r.body);
            return DemoReply::ok(*n);
        });
    }
    server.route(del, number, [pbx, gone](const DemoRequest &r) {
        Json *a = pbx->account(r.capturedId());
        // && binds tighter than ?:, so the removal is tried only when the account was found, and
        // its result picks the reply.
        return a && PbxStore::removeNumber(*a, r.capturedId(2)) ? DemoReply::ok() : gone();
    });

    const QString rule = QStringLiteral("/pbx-accounts/rules/(\\d+)");
    // True when something is missing, so the routes refuse on true. Blanks alone do not count as a
    // name or as instructions.
    const auto needs = [](const DemoRequest &r) {
        return textOf(r.body, "name").trimmed().isEmpty() || textOf(r.body, "instructions").trimmed().isEmpty();
    };
    const auto refused = [] { return DemoReply::fail(422, QStringLiteral("A rule needs a name and instructions")); };
    server.route(get, QStringLiteral("/pbx-accounts/rules"), [pbx](const DemoRequest &) { return DemoReply::ok(pbx->rules()); });
    server.route(post, QStringLiteral("/pbx-accounts/rules"), [pbx, needs, refused](const DemoRequest &r) {
        return needs(r) ? refused() : DemoReply::ok(pbx->saveRule(0, r.body));
    });
    server.route(put, rule, [pbx, needs, refused](const DemoRequest &r) {
        return needs(r) ? refused() : DemoReply::ok(pbx->saveRule(r.capturedId(), r.body));
    });
    server.route(del, rule, [pbx](const DemoRequest &r) {
        return pbx->removeRule(r.capturedId()) ? DemoReply::ok() : DemoReply::fail(404, QStringLiteral("Rule not found"));
    });
}

} // namespace calls_demo

void registerCallsRoutes(DemoServer &server)
{
    using namespace calls_demo;
    // Shared by the routes, so it lives as long as they do.
    const auto store = std::make_shared<CallStore>(server);
    // The tone is made once and shared, so each recording request sends the same bytes without
    // computing them again.
    const auto wav = std::make_shared<QByteArray>(toneWav());
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");

    server.route(get, QStringLiteral("/calls"), [store](const DemoRequest &r) { return DemoReply::page(r, store->filtered(r), 25, 100); });
    // The users a call's task or callback can go to, as the help-desk settings offer them.
    server.route(get, QStringLiteral("/calls/assignees"), [&server](const DemoRequest &) {
        Json people = Json::array();
        for (const DemoUser &user : server.data().users) {
            Json person = Json::object();
            person["id"] = user.id;
            person["label"] = QString(user.firstName + u' ' + user.lastName).trimmed();
            people.push_back(person);
        }
        return DemoReply::ok(people);
    });
    // The named paths under "/calls/" cannot be taken for a call's id, because the id pattern
    // accepts digits only.
    server.route(get, QStringLiteral("/calls/stats"), [store](const DemoRequest &r) { return DemoReply::ok(store->stats(r)); });
    server.route(get, QStringLiteral("/calls/export"), [store](const DemoRequest &r) {
        return DemoReply::raw(store->exportCsv(r), "text/csv", QStringLiteral("calls-export.csv"));
    });
    server.route(get, QStringLiteral("/calls/(\\d+)"), [store](const DemoRequest &r) {
        const Json *c = store->find(r.capturedId());
        return c ? DemoReply::ok(*c) : DemoReply::fail(404, QStringLiteral("Call not found"));
    });
    server.route(get, QStringLiteral("/calls/(\\d+)/recording"), [store, wav](const DemoRequest &r) {
        if (!store->find(r.capturedId()))
            return DemoReply::fail(404, QStringLiteral("Call not found"));
        // With attachment=1 the reply has a file name such as call_9001.wav; otherwise the name is
        // empty. Any existing call gets the tone, answered or not.
        const QString name = r.queryText("attachment") == u"1" ? QStringLiteral("call_%1.wav").arg(r.capturedId()) : QString();
        return DemoReply::raw(*wav, "audio/x-wav", name);
    });
    server.route(QStringLiteral("PUT"), QStringLiteral("/calls/(\\d+)/transcript"), [store](const DemoRequest &r) {
        Json *c = store->find(r.capturedId());
        if (!c)
            return DemoReply::fail(404, QStringLiteral("Call not found"));
        (*c)["transcript_text"] = textOf(r.body, "transcript_text");
        return DemoReply::ok();
    });
    // The three actions share the check that the call exists. Linking stores the contact and
    // reprocessing sets the analysis state; creating a task leaves the call as it is and just
    // confirms.
    server.route(post, QStringLiteral("/calls/(\\d+)/(link-contact|create-task|reprocess)"), [store](const DemoRequest &r) {
        Json *c = store->find(r.capturedId());
        if (!c)
            return DemoReply::fail(404, QStringLiteral("Call not found"));
        if (r.match.captured(2) == u"link-contact")
            (*c)["contact_id"] = r.body.value("contact_id", 0);
        if (r.match.captured(2) == u"reprocess")
            (*c)["ai_analysis_status"] = "processing";
        return DemoReply::ok();
    });
    server.route(post, QStringLiteral("/calls/(\\d+)/comment"), [store](const DemoRequest &r) {
        Json *c = store->find(r.capturedId());
        if (!c)
            return DemoReply::fail(404, QStringLiteral("Call not found"));
        const Json &saved = store->comment(*c, textOf(r.body, "comment"));
        // The contact id goes back because the comment may have just assigned one that the client
        // does not know yet.
        return DemoReply::ok(Json{{"contact_id", saved.value("contact_id", 0)}});
    });
    server.route(QStringLiteral("DELETE"), QStringLiteral("/calls/(\\d+)"), [store](const DemoRequest &r) {
        return store->remove(r.capturedId()) ? DemoReply::ok() : DemoReply::fail(404, QStringLiteral("Call not found"));
    });

    registerPbxRoutes(server);

    // Opening the stream plans the first call. The empty list means no event is handed over at
    // that moment; calls arrive later through publish under the same stream name.
    server.eventStream(kStream, QStringLiteral("/sse/calls"), [store](const DemoRequest &) {
        store->streamOpened();
        return QList<DemoEvent>();
    });
    // Demo only: a call rings now (open to anyone on this machine, as the demo's own pages are).
    server.route(post, QStringLiteral("/demo/calls/ring"), [store](const DemoRequest &) { return DemoReply::ok(store->playCall()); }, true);
}
