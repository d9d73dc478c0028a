// The company's shared e-mail inbox over the mailboxes of the e-mail
// accounts area (the sales one sends, the old info one is switched off): threads of inbound and outbound mail with AI summaries and
// attachments, counters, sending (the message joins its thread), AI
// re-processing, linking a thread to a contact, and a live stream that
// announces new mail now and then.
#include "demo_collection.h"
#include "demo_seed.h"
#include "demo_server.h"

#include "models/email.h"

#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

// Named, not anonymous: the routes files share one unity batch.
namespace email_demo {

// Keeps all mail in one flat array inside EmailStore and works out the threads anew on each
// request, by grouping messages with the same thread_id. Seeds, timed arrivals and sent mail all
// go through append(), which hands out the ids. Arrivals, sending and AI processing then publish
// an event on the stream, after the data has changed. Opening a thread is not a plain read: it
// marks the messages read and so lowers the unread counters. The accounts collection must be
// registered before these routes, because the store looks up mailboxes in it.
const QString kDomain = QStringLiteral("ararat-home.am");
// Used both to register the stream and to publish on it; with two different names the events would
// not reach the stream's listeners.
const QString kStream = QStringLiteral("email");

// Holds only pointers to string literals, so a copy is cheap and owns nothing; arrive() relies on
// that. Addresses and attachment names are read as Latin-1 and should stay plain ASCII. The
// account id must match a row of the accounts collection, or the thread shows no mailbox.
struct MessageSeed {
    const char *threadId;
    qint64 accountId;
    const char *direction;
    const char *fromName;   // "" for none
    const char *fromAddress;
    const char *to;         // addresses joined by ","
    const char *subject;
    const char *text;       // "" for an HTML-only body
    const char *html;       // "" for none
    const char *summary;    // "" for none
    const char *attachment; // "" for none
    int hoursAgo;
    bool read;
};

// Messages of one thread stand oldest first, as with 74, 50 and 3 hours for the oak tables,
// because openThread() returns them in stored order without sorting.
const MessageSeed kMessages[] = {
    {"<quote-oak-tables@hotelani.am>", 1, "inbound", "Narine Avetisyan", "n.avetisyan@hotelani.am",
     "sales@ararat-home.am", "Quote for 12 oak tables",
     "Hello,\n\nwe are refurnishing the restaurant hall of Hotel Ani and need 12 oak tables (180 x 90 cm) "
     "with 48 chairs. Could you send a quote with delivery to Dilijan before the 20th?\n\nKind regards,\nNarine",
     "", "Hotel Ani asks for a quote for 12 oak tables and 48 chairs, delivered to Dilijan before the 20th.", "",
     74, true},
    {"<quote-oak-tables@hotelani.am>", 1, "outbound", "Ararat Home Goods sales", "sales@ararat-home.am",
     "n.avetisyan@hotelani.am", "Re: Quote for 12 oak tables",
     "Dear Narine,\n\nplease find our quote attached: 12 tables and 48 chairs, 3,860,000 AMD with delivery to "
     "Dilijan. We can deliver on the 18th.\n\nBest regards,\nAni Grigoryan",
     "", "", "quote-1043.pdf", 50, true},
    {"<quote-oak-tables@hotelani.am>", 1, "inbound", "Narine Avetisyan", "n.avetisyan@hotelani.am",
     "sales@ararat-home.am", "Re: Quote for 12 oak tables",
     "Thank you for the quick answer. Could you lower the price by 5% if we pay in advance? "
     "Details: https://hotelani.am/tenders/2026-14",
     "", "", "", 3, false},
    {"<spring-catalogue@textile-supply.am>", 2, "inbound", "Textile Supply", "news@textile-supply.am",
     "info@ararat-home.am", "Spring fabric catalogue is out", "",
     "<html><head><style>p { color: #333; }</style></head><body><p>Dear partner,</p>"
     "<p>our <b>spring catalogue</b> with 140 new upholstery fabrics is out.<br>See it at "
     "[https://textile-supply.am/catalogue] or order samples &amp; swatches by reply.</p>"
     "<p>Textile Supply LLC</p></body></html>",
     "", "", 30, false},
    {"<delivery-gyumri@gmail.com>", 1, "inbound", "Tigran Harutyunyan", "tigran.harut@gmail.com",
     "sales@ararat-home.am", "Delivery to Gyumri",
     "Good morning, my order #1039 was due yesterday. When will it reach Gyumri, Tigran Mets St 12?",
     "", "Customer asks when order #1039 will be delivered to Gyumri; it is one day late.", "", 20, false},
    {"<delivery-gyumri@gmail.com>", 1, "inbound", "Tigran Harutyunyan", "tigran.harut@gmail.com",
     "sales@ararat-home.am", "Re: Delivery to Gyumri",
     "Also, please call me before the driver comes: +374 91 234567.", "", "", "", 6, false},
    {"<invoice-1043@ararat-home.am>", 1, "outbound", "Ararat Home Goods sales", "sales@ararat-home.am",
     "accounting@hotelani.am,n.avetisyan@hotelani.am", "Invoice #1043",
     "Hello,\n\nthe invoice for the tables is attached. Payment is due within 10 days.\n\nAni Grigoryan", "", "",
     "invoice-1043.pdf", 46, true},
    {"<sofa-fabric@mail.ru>", 2, "inbound", "Ani Petrosyan", "ani.petrosyan@mail.ru", "info@ararat-home.am",
     "Question about the sofa fabric",
     "Hello! Can the cover of the Sevan corner sofa be washed at 40 degrees, or only dry-cleaned? "
     "I attach the list of colours I like.",
     "", "Asks whether the corner sofa cover is machine-washable; sent a list of preferred colours.",
     "colours.csv", 96, true},
};

// Mail that arrives while the demo runs, one piece now and then.
const MessageSeed kArrivals[] = {
    {"<delivery-gyumri@gmail.com>", 1, "inbound", "Tigran Harutyunyan", "tigran.harut@gmail.com",
     "sales@ararat-home.am", "Re: Delivery to Gyumri", "Sorry to insist: is there any news about the delivery?",
     "", "Customer asks again about the late delivery of order #1039.", "", 0, false},
    {"<wardrobe-price@yandex.ru>", 1, "inbound", "Hasmik Sargsyan", "hasmik.sargsyan@yandex.ru",
     "sales@ararat-home.am", "Price of the three-door wardrobe",
     "Hello, how much is the three-door wardrobe in white oak, and can you assemble it in Abovyan?", "",
     "Asks the price of the white oak three-door wardrobe with assembly in Abovyan.", "", 0, false},
};

// An empty list gives an empty JSON array, not null, so readers of to_addresses and cc_addresses
// can loop over it at once.
Json textArray(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text);
    return list;
}

// The content is made from the name each time and stored nowhere. The size shown in a message and
// the later download both come from here, which keeps them equal. Any name that does not end in
// .csv yields the PDF.
QByteArray attachmentBytes(const QString &name)
{
    if (name.endsWith(u".csv"))
        return "colour,fabric\nsand,velour\nolive,boucle\ngraphite,linen\n";
    // A one-page PDF that says what it is.
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 144]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>"
           "endobj\n4 0 obj<</Length 44>>stream\nBT /F1 18 Tf 24 70 Td (" + name.toLatin1() + ") Tj ET\nendstream\n"
           "endobj\n5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
}

// Pointers from message() and messagesOf() point into messages_, and appending can move its
// elements, so use them before the next append() and do not keep them. The timer callbacks capture
// this, so the store has to stay at one address; the routes hold it through a shared pointer.
class EmailStore
{
public:
    EmailStore(DemoServer &server, DemoCollection &accounts) : server_(server), accounts_(accounts)
    {
        // Ages count back from the start of the server, so the inbox looks recent on any day: 74
        // hours become 266400 seconds before now.
        for (const MessageSeed &seed : kMessages)
            add(seed, QDateTime::currentDateTimeUtc().addSecs(-3600 * qint64(seed.hoursAgo)));
        // New mail now and then while someone watches; AI reads it a little later.
        arrivals_.setInterval(90000);
        // The connection ends with its sender, and the timer is a member, so the callback cannot
        // outlive the store it captures.
        QObject::connect(&arrivals_, &QTimer::timeout, [this] { arrive(); });
        arrivals_.start();
    }

    const Json *account(qint64 id) const { return accounts_.find(id); }

    // Filters whole threads, not single messages: one matching message brings in the complete
    // thread, with its full counts.
    Json threads(const QString &search, const QString &accountId) const
    {
        QList<Json> rows;
        for (const QString &threadId : threadIds()) {
            const QList<const Json *> messages = messagesOf(threadId);
            // There is at least one message, since the thread ids are collected from the messages
            // themselves. The first one also decides the mailbox, as it does in threadRow(), so
            // the filter and the shown account agree.
            const Json &first = *messages.first();
            if (!matches(first, "email_account_id", accountId) || !threadMatches(messages, search))
                continue;
            rows.append(threadRow(threadId, messages));
        }
        // Newest thread first. The times are compared as text, which orders correctly only while
        // all of them share one fixed-width UTC form, so nowText() has to write the same form as
        // add().
        std::sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
            return textOf(a, "last_message_at") > textOf(b, "last_message_at");
        });
        Json list = Json::array();
        for (const Json &row : rows)
            list.push_back(row);
        return list;
    }

    Json stats() const
    {
        qint64 unread = 0;
        qint64 inbound = 0;
        for (const Json &m : messages_) {
            const bool in = textOf(m, "direction") == u"inbound";
            // A bool adds 0 or 1. With just the seeds loaded, the result is 8 in total, 6 inbound,
            // 2 outbound and 4 unread.
            inbound += in;
            unread += in && !m.value("is_read", false);
        }
        Json s = Json::object();
        s["total"] = qint64(messages_.size());
        s["unread"] = unread;
        s["inbound"] = inbound;
        // Whatever is not inbound counts as outbound, so the two always add up to the total.
        s["outbound"] = qint64(messages_.size()) - inbound;
        return s;
    }

    // The thread's messages, oldest first; reading it marks them read.
    std::optional<Json> openThread(const QString &threadId)
    {
        Json list = Json::array();
        for (Json &m : messages_) {
            if (textOf(m, "thread_id") != threadId)
                continue;
            // Set before the copy is taken, so the answer already shows the messages as read.
            // Outbound ones are marked too, which changes no counter because only inbound mail
            // counts as unread.
            m["is_read"] = true;
            list.push_back(m);
        }
        // Threads have no record of their own, so finding no message means that the thread does
        // not exist.
        if (list.empty())
            return std::nullopt;
        return list;
    }

    Json *message(qint64 id) { return rowById(messages_, id); }

    DemoReply send(const Json &body)
    {
        const Json *from = account(models::asInt(models::member(body, "email_account_id")));
        // The mailbox is checked before the recipients, and nothing is stored or announced until
        // both checks have passed.
        if (!from || !EmailAccount::fromJson(*from).canSend())
            return DemoReply::fail(422, QStringLiteral("This mailbox cannot send e-mail"));
        QStringList to = models::asStringList(models::member(body, "to"));
        // A single address may come as a plain string instead of a list; it becomes a list of one.
        if (to.isEmpty() && models::member(body, "to").is_string())
            to = {textOf(body, "to")};
        to.removeAll(QString());
        if (to.isEmpty())
            return DemoReply::fail(422, QStringLiteral("Recipient is required"));
        // Built before append() raises nextId_, so the text carries the id that the row will get:
        // the first mail sent right after the start is number 509, as the seeds took 501 to 508.
        const QString messageId = QStringLiteral("<sent-%1@%2>").arg(nextId_).arg(kDomain);
        QString threadId = textOf(body, "thread_id");
        // A thread id that is missing or matches no message starts a new thread, named after this
        // message. A reply to a known thread joins it.
        if (threadId.isEmpty() || messagesOf(threadId).isEmpty())
            threadId = messageId;
        Json m = Json::object();
        m["thread_id"] = threadId;
        // The account row is const here, so reading it with [] adds nothing: id, account_label and
        // email_address have to be present in it.
        m["email_account_id"] = (*from)["id"];
        m["message_id"] = messageId;
        m["in_reply_to"] = models::member(body, "in_reply_to");
        m["direction"] = "outbound";
        m["from_name"] = (*from)["account_label"];
        m["from_address"] = (*from)["email_address"];
        m["to_addresses"] = textArray(to);
        m["cc_addresses"] = textArray(models::asStringList(models::member(body, "cc")));
        m["subject"] = textOf(body, "subject");
        m["body_text"] = textOf(body, "body_text");
        m["body_html"] = nullptr;
        m["ai_summary"] = nullptr;
        // The key is set even without files, because the attachment route asks for the array's
        // size.
        m["attachments"] = Json::array();
        m["sent_at"] = nowText();
        m["is_read"] = true;
        const qint64 id = append(m);
        // Announced only after the message is stored, so a client that reloads on the event finds
        // it.
        announce(QStringLiteral("new_message"), threadId, id);
        Json data = Json::object();
        data["id"] = id;
        data["thread_id"] = threadId;
        return DemoReply::ok(data);
    }

    // A fresh summary of an inbound message, as the AI would write it.
    bool reprocess(qint64 id)
    {
        Json *m = message(id);
        // Outbound mail and an unknown id are refused alike, and the route answers both with 404.
        if (!m || textOf(*m, "direction") != u"inbound")
            return false;
        // simplified() turns line breaks and runs of spaces into single spaces, which keeps the
        // summary on one line; cutting to 120 characters comes after that.
        const QString body = EmailMessage::fromJson(*m).displayBody().simplified();
        // One arg() call with three texts fills the places in a single pass, so a "%3" in
        // someone's subject stays as typed.
        const QString summary = QStringLiteral("%1 writes about \"%2\": %3")
                                    .arg(EmailMessage::fromJson(*m).senderLabel(), textOf(*m, "subject"), body.left(120));
        (*m)["ai_summary"] = summary;
        announce(QStringLiteral("email_processed"), textOf(*m, "thread_id"), id);
        return true;
    }

    bool link(const QString &threadId, qint64 contactId)
    {
        // An id of zero or below is never a contact, and both checks run before the first message
        // is changed.
        if (messagesOf(threadId).isEmpty() || contactId <= 0)
            return false;
        // The contact is written on each message of the thread, since messages are the only thing
        // stored.
        for (Json &m : messages_) {
            if (textOf(m, "thread_id") == threadId)
                m["contact_id"] = contactId;
        }
        return true;
    }

private:
    // The one place where ids are given out, so they stay unique and rise in stored order. The
    // parameter is a copy, which leaves the caller's object without id and created_at.
    qint64 append(Json m)
    {
        const qint64 id = nextId_++;
        m["id"] = id;
        // Callers must have set sent_at by now; otherwise created_at would be null.
        m["created_at"] = m["sent_at"];
        messages_.push_back(m);
        return id;
    }

    qint64 add(const MessageSeed &seed, const QDateTime &at)
    {
        Json m = Json::object();
        m["thread_id"] = seed.threadId;
        m["email_account_id"] = seed.accountId;
        m["message_id"] = QStringLiteral("<m%1.%2>").arg(nextId_).arg(QString::fromLatin1(seed.fromAddress));
        m["direction"] = seed.direction;
        m["from_name"] = textOrNull(seed.fromName);
        m["from_address"] = seed.fromAddress;
        // The addresses are split at the bare comma, so a space after it in the table would become
        // part of the next address. The invoice seed gives two recipients.
        m["to_addresses"] = textArray(QString::fromLatin1(seed.to).split(u','));
        m["subject"] = seed.subject;
        m["body_text"] = textOrNull(seed.text);
        m["body_html"] = textOrNull(seed.html);
        m["ai_summary"] = textOrNull(seed.summary);
        Json attachments = Json::array();
        if (*seed.attachment) {
            Json file = Json::object();
            file["filename"] = seed.attachment;
            // The bytes are built just to measure them, so the stated size equals what the
            // download route sends.
            file["size"] = attachmentBytes(QString::fromLatin1(seed.attachment)).size();
            attachments.push_back(file);
        }
        m["attachments"] = attachments;
        // Callers pass UTC, so the text ends in Z and can be sorted as text.
        m["sent_at"] = at.toString(Qt::ISODate);
        m["is_read"] = seed.read;
        return append(m);
    }

    void arrive()
    {
        // With two arrivals and a 90-second interval, mail comes after 90 and 180 seconds; the
        // third tick, at 270 seconds, finds nothing left and stops the timer.
        if (arrived_ >= int(std::size(kArrivals)))
            return arrivals_.stop();
        // A copy, because the table is const and the summary has to be blanked. The message first
        // appears without a summary, and the text kept aside is filled in when the short timer
        // below fires.
        MessageSeed seed = kArrivals[arrived_++];
        const QString summary = QString::fromUtf8(seed.summary);
        seed.summary = "";
        const qint64 id = add(seed, QDateTime::currentDateTimeUtc());
        announce(QStringLiteral("new_message"), QString::fromLatin1(seed.threadId), id);
        // With the timer member as context, the pending call is dropped if the store goes away
        // within the 4 seconds. The message is looked up again by id because a pointer taken now
        // could be stale once other mail has been appended.
        QTimer::singleShot(4000, &arrivals_, [this, id, summary] {
            if (Json *m = message(id)) {
                (*m)["ai_summary"] = summary;
                announce(QStringLiteral("email_processed"), textOf(*m, "thread_id"), id);
            }
        });
    }

    // The message_id in the event is the numeric row id that the routes accept, not the text in
    // angle brackets stored under the same name in the message.
    void announce(const QString &name, const QString &threadId, qint64 messageId)
    {
        Json data = Json::object();
        data["thread_id"] = threadId;
        data["message_id"] = messageId;
        server_.publish(kStream, {name, data});
    }

    // Each id appears once, in the order in which its thread first turned up; threads() sorts the
    // finished rows by time afterwards.
    QStringList threadIds() const
    {
        QStringList ids;
        for (const Json &m : messages_) {
            const QString id = textOf(m, "thread_id");
            if (!ids.contains(id))
                ids.append(id);
        }
        return ids;
    }

    QList<const Json *> messagesOf(const QString &threadId) const
    {
        QList<const Json *> out;
        for (const Json &m : messages_) {
            if (textOf(m, "thread_id") == threadId)
                out.append(&m);
        }
        // Times have whole seconds, so two messages can share one. The stable sort then keeps
        // their stored order, and the last message stays the one added last.
        std::stable_sort(out.begin(), out.end(),
                         [](const Json *a, const Json *b) { return textOf(*a, "sent_at") < textOf(*b, "sent_at"); });
        return out;
    }

    static bool threadMatches(const QList<const Json *> &messages, const QString &search)
    {
        // Bodies are searched in both forms because a mail may have only HTML. Its markup is
        // searched as stored, tags included.
        return std::any_of(messages.begin(), messages.end(), [&search](const Json *m) {
            return containsSearch(*m, search, {"subject", "from_name", "from_address", "body_text", "body_html"});
        });
    }

    // Needs a non-empty list sorted by time, as messagesOf() returns it. The first message gives
    // subject and mailbox, the last one sender, time and preview, so the oak tables thread keeps
    // its title without "Re:" and shows the newest request.
    Json threadRow(const QString &threadId, const QList<const Json *> &messages) const
    {
        const Json &first = *messages.first();
        const Json &last = *messages.last();
        // The account may be gone from the collection while its mail is still here; label and
        // address are then null and the thread is still listed.
        const Json *mailbox = account(models::asInt(models::member(first, "email_account_id")));
        Json t = Json::object();
        t["thread_id"] = threadId;
        t["email_account_id"] = first["email_account_id"];
        t["account_label"] = mailbox ? (*mailbox)["account_label"] : Json();
        t["account_email"] = mailbox ? (*mailbox)["email_address"] : Json();
        t["subject"] = first["subject"];
        t["last_from_address"] = last["from_address"];
        t["last_from_name"] = last["from_name"];
        t["last_message_at"] = last["sent_at"];
        t["unread_count"] = qint64(std::count_if(messages.begin(), messages.end(), [](const Json *m) {
            return textOf(*m, "direction") == u"inbound" && !m->value("is_read", false);
        }));
        t["message_count"] = qint64(messages.size());
        // The HTML is turned into text only if there is no plain body. The spring catalogue is
        // such a case: its empty text was stored as null by add().
        const Json &html = last["body_html"];
        const QString text = last["body_text"].is_string() ? textOf(last, "body_text")
                                                            : models::htmlToText(models::asString(html));
        t["preview"] = text.left(160);
        return t;
    }

    // Both references are only borrowed, so the server and its accounts collection must outlive
    // the store.
    DemoServer &server_;
    DemoCollection &accounts_;
    Json messages_ = Json::array();
    // The next free id. It is raised only in append(); others read it beforehand to build matching
    // message ids.
    qint64 nextId_ = 501;
    // Index of the next entry of kArrivals to deliver.
    int arrived_ = 0;
    // Declared last and therefore destroyed first, which drops its pending callbacks while
    // messages_ still exists.
    QTimer arrivals_;
};

QString capturedThreadId(const DemoRequest &r)
{
    return QUrl::fromPercentEncoding(r.match.captured(1).toUtf8());
}

} // namespace email_demo

void registerEmailRoutes(DemoServer &server)
{
    using namespace email_demo;
    // Shared by the routes, so it lives as long as they do.
    DemoCollection *accounts = server.findCollection(QStringLiteral("/email-accounts"));
    // Checked in debug builds only, while the next line dereferences the pointer in every build,
    // so the order of registration matters.
    Q_ASSERT(accounts);
    const auto store = std::make_shared<EmailStore>(server, *accounts);

    server.route(QStringLiteral("GET"), QStringLiteral("/email/threads"), [store](const DemoRequest &r) {
        return DemoReply::ok(store->threads(r.queryText("search"), r.queryText("account_id")));
    });

    server.route(QStringLiteral("GET"), QStringLiteral("/email/stats"),
                 [store](const DemoRequest &) { return DemoReply::ok(store->stats()); });

    server.route(QStringLiteral("GET"), QStringLiteral("/email/thread/([^/]+)"), [store](const DemoRequest &r) {
        // Although this is a GET, it changes the store: after the first call, the thread's unread
        // count is 0 until new mail comes in.
        const std::optional<Json> messages = store->openThread(capturedThreadId(r));
        return messages ? DemoReply::ok(*messages) : DemoReply::fail(404, QStringLiteral("Thread not found"));
    });

    server.route(QStringLiteral("POST"), QStringLiteral("/email/thread/([^/]+)/link-contact"),
                 [store](const DemoRequest &r) {
                     if (!store->link(capturedThreadId(r), models::asInt(models::member(r.body, "contact_id"))))
                         return DemoReply::fail(404, QStringLiteral("Thread or contact not found"));
                     return DemoReply::ok();
                 });

    server.route(QStringLiteral("GET"), QStringLiteral("/email/message/(\\d+)/attachment/(\\d+)"),
                 [store](const DemoRequest &r) {
                     const Json *m = store->message(r.capturedId());
                     const qint64 position = r.capturedId(2);
                     // The second number in the path is a position counted from 0, not an id: with
                     // one file, 0 is found and 1 gives 404. This check must come before the
                     // element is read, since [] on a const array does not check the range.
                     if (!m || position >= qint64((*m)["attachments"].size()))
                         return DemoReply::fail(404, QStringLiteral("Attachment not found"));
                     const QString name = textOf((*m)["attachments"][size_t(position)], "filename");
                     // Follows the same rule on the name as attachmentBytes(), so type and content
                     // have to be changed together.
                     const QByteArray type = name.endsWith(u".csv") ? "text/csv" : "application/pdf";
                     return DemoReply::raw(attachmentBytes(name), type, name);
                 });

    server.route(QStringLiteral("POST"), QStringLiteral("/email/message/(\\d+)/reprocess-ai"),
                 [store](const DemoRequest &r) {
                     return store->reprocess(r.capturedId())
                                ? DemoReply::ok()
                                : DemoReply::fail(404, QStringLiteral("Inbound message not found"));
                 });

    server.route(QStringLiteral("POST"), QStringLiteral("/email/send"),
                 [store](const DemoRequest &r) { return store->send(r.body); });

    // The handler itself contributes no events; those that listeners get are published by
    // announce() under the same stream name.
    server.eventStream(kStream, QStringLiteral("/email/stream"), [](const DemoRequest &) { return QList<DemoEvent>(); });
}
