// The AI assistant of the service: a demo that answers by keywords with the
// kinds of reply the real one writes (lists, tables, product markers), asks for
// a second round when files are attached, reports actions it has taken,
// proposes a batch of changes whose execution fails one item, keeps the
// conversations, and takes uploads and reports.
#include "demo_server.h"
#include "demo_seed.h"

#include <QDateTime>
#include <QStringList>
#include <memory>

namespace {

// One chat thread. The message route appends to it in the order spoken, and sessionRow reduces it
// to a line for the list.
struct Conversation {
    QString uuid;
    Json messages = Json::array();   // {role, message, created_at}
    QString lastAt;
};

// The state shared by the chat routes. The counters only grow, so an id is not given out twice
// while the server runs; nextSession starts at 1004 because the seeded threads end in 1001 to
// 1003.
struct Assistant {
    QList<Conversation> conversations;   // newest first
    int nextSession = 1004;
    int nextBatch = 71;
    int nextFile = 301;
};

Json stored(const char *role, const QString &message)
{
    Json entry = Json::object();
    entry["role"] = role;
    entry["message"] = message;
    return entry;
}

// Assigns the threads latest first, because conversationFor prepends new ones and the session list
// is sent in stored order.
void seedConversations(Assistant &assistant)
{
    Conversation stock{QStringLiteral("c7a1e0f2-1001"), Json::array(), daysAgo(0, 9)};
    stock.messages.push_back(stored("user", QStringLiteral("Which products are running low on stock?")));
    stock.messages.push_back(stored(
        "model", QStringLiteral("<p>Three products are below 10 units:</p><ul><li><b>Copper jazve, 250 ml</b> — 9 left "
                                "{{product:111}}</li><li><b>Handwoven cushion cover</b> — 4 left</li><li><b>Lori "
                                "cheese, 1 kg</b> — out of stock</li></ul><p>Shall I draft a purchase order?</p>")));
    Conversation orders{QStringLiteral("c7a1e0f2-1002"), Json::array(), daysAgo(1, 15)};
    orders.messages.push_back(stored("user", QStringLiteral("Mark order <b>ORD-2026-0107</b> as paid")));
    orders.messages.push_back(stored("model", QStringLiteral("<p>Order ORD-2026-0107 is now marked as paid (45,000 AMD by Idram)."
                                                             "</p> [Executed actions: update_order ORD-2026-0107]")));
    orders.messages.push_back(stored("model", QStringLiteral("[Executed actions: notify_customer]")));
    Conversation welcome{QStringLiteral("c7a1e0f2-1003"), Json::array(), daysAgo(6, 11)};
    welcome.messages.push_back(stored("user", QStringLiteral("Բարև, ինչպե՞ս ավելացնել նոր աշխատակից")));
    welcome.messages.push_back(stored(
        "model", QStringLiteral("<p>Նոր աշխատակից ավելացնելու համար՝</p><ol><li>Բացեք <b>Օգտատերեր</b> էջը</li>"
                                "<li>Սեղմեք <i>Ավելացնել</i></li><li>Լրացրեք էլ. փոստը և դերը</li></ol>")));
    assistant.conversations = {stock, orders, welcome};
}

// Takes the first message with the user role. The text stays empty if there is none, as when a
// thread begins with a round 2 request, which stores only the reply. The count takes in both
// roles: the seeded order thread gives 3, one request and two replies.
Json sessionRow(const Conversation &c)
{
    Json row = Json::object();
    row["session_uuid"] = c.uuid;
    QString first;
    for (const Json &m : c.messages) {
        if (textOf(m, "role") == u"user") {
            first = textOf(m, "message");
            break;
        }
    }
    row["first_user_message"] = first;
    row["last_message_at"] = c.lastAt;
    row["message_count"] = c.messages.size();
    return row;
}

// The fixed figures agree with each other: the jazve sets make 759,000 of 1,113,700 AMD, about 68
// percent, which bears out the closing sentence. A changed row must still fit it.
QString productsTable()
{
    return QStringLiteral(
        "<p>Here are your <b>best sellers</b> this month:</p>"
        "<table><tr><th>Product</th><th>Sold</th><th>Revenue, AMD</th></tr>"
        "<tr><td>Copper jazve set, 3 pieces {{product:101}}</td><td>46</td><td>759,000</td></tr>"
        "<tr><td>Tufa stone candle holder {{product:106}}</td><td>38</td><td>159,600</td></tr>"
        "<tr><td>Ceramic vase, small</td><td>31</td><td>120,900</td></tr>"
        "<tr><td>Cotton napkin, 40×40</td><td>212</td><td>74,200</td></tr></table>"
        "<p>The jazve sets alone bring <i>more than half</i> of the revenue &amp; their stock lasts about 2 weeks.</p>");
}

// Builds one line of a proposed batch. The index is what selected_indices refers to later, and the
// action name decides the outcome in executionResults.
Json changeItem(int index, const char *action, const QString &description, Json params, const char *entity)
{
    Json item = Json::object();
    item["index"] = index;
    item["action"] = action;
    item["description"] = description;
    item["params"] = std::move(params);
    item["entity_type"] = entity;
    return item;
}

// Builds the batch but does not keep it; the message route files it under batch_id for the later
// execute call. Each call uses up a number, so two proposals in a row are b-71 and b-72.
Json proposedBatch(Assistant &assistant)
{
    Json customer = Json::object();
    customer["first_name"] = "Anna";
    customer["last_name"] = "Petrosyan";
    customer["mobile"] = "+37491123456";
    Json product = Json::object();
    product["product_id"] = 108;
    product["product_name"] = "Ceramic vase, small";
    product["price"] = 4200;
    Json transaction = Json::object();
    transaction["transaction_id"] = 5521;
    Json batch = Json::object();
    batch["batch_id"] = QString(QStringLiteral("b-") + QString::number(assistant.nextBatch++));
    batch["items"] = Json::array({
        changeItem(0, "create_customer", QStringLiteral("Customer: Anna Petrosyan +37491123456"), customer, "customer"),
        changeItem(1, "update_product", QStringLiteral("Product: Ceramic vase, small — price 3,900 → 4,200 AMD"),
                   product, "product"),
        changeItem(2, "delete_transaction", QStringLiteral("Delete the duplicate payment #5521 of 18,000 AMD"),
                   transaction, "transaction"),
    });
    return batch;
}

Json actionResult(int index, const char *action, const char *status, const QString &description, const QString &message)
{
    Json result = Json::object();
    result["index"] = index;
    result["action"] = action;
    result["status"] = status;
    result["description"] = description;
    result["message"] = message;
    return result;
}

// File names come from the request and go into markup, so they are escaped and a bracket in a name
// can't open a tag. The contents are not read: the numbers are fixed, 124 rows less 9 known ones
// leaving 115.
QString filesSummary(const Json &files)
{
    QString items;
    for (const Json &file : files)
        items += QStringLiteral("<li>") + textOf(file, "file_name").toHtmlEscaped() + QStringLiteral("</li>");
    return QStringLiteral("<p>I read the attached files:</p><ul>") + items
           + QStringLiteral("</ul><p>They hold <b>124 rows</b> of customers; 9 of them are already in your contacts."
                            " Shall I import the other 115?</p>");
}

// The reply to one message: the envelope without its session id.
Json answer(Assistant &assistant, const Json &body)
{
    Json envelope = Json::object();
    const QString message = textOf(body, "message").toLower();
    const Json &files = models::member(body, "files");
    const bool attached = files.is_array() && !files.empty();
    const bool second = models::asInt(models::member(body, "round")) == 2;
    // Finds a word anywhere, also inside a longer one, so "unpaid" matches "paid". The chain below
    // takes the first branch that fits: "mark the customer as paid" holds "customer" and gets a
    // batch, not the order reply.
    const auto has = [&message](std::initializer_list<const char *> words) {
        for (const char *word : words) {
            if (message.contains(QString::fromUtf8(word)))
                return true;
        }
        return false;
    };
    // Attached files go before keywords. The first round returns a null reply and asks for
    // file_text; the same request sent with round 2 reaches the next branch. A round 2 request
    // without files falls through to the keywords.
    if (attached && !second) {
        envelope["reply"] = nullptr;
        envelope["needs"] = Json::array({"file_text"});
    } else if (attached) {
        envelope["reply"] = filesSummary(files);
    } else if (has({"customer", "batch", "change", "հաճախորդ", "price"})) {
        envelope["reply"] = QStringLiteral("<p>I prepared <b>3 changes</b>. Review them, edit a line if needed, and "
                                           "press Apply (or just answer <i>yes</i>).</p>");
        envelope["pending_changes"] = proposedBatch(assistant);
    } else if (has({"paid", "done", "mark", "remind"})) {
        envelope["reply"] = QStringLiteral("<p>Done. I updated the order and set a reminder for tomorrow.</p>");
        // These actions are reported as finished in the same reply, so no batch is stored for
        // them. The order and the person are fixed, whatever the message named.
        envelope["action_results"] = Json::array({
            actionResult(0, "update_order", "success", QStringLiteral("Order ORD-2026-0112 marked as paid"), QString()),
            actionResult(1, "create_task", "success", QStringLiteral("Reminder: call Gayane Sahakyan"),
                         QStringLiteral("due tomorrow at 10:00")),
        });
    } else if (has({"sell", "table", "product", "stock", "ապրանք"})) {
        envelope["reply"] = productsTable();
    } else if (has({"modules", "մոդուլ"})) {
        envelope["reply"] = QStringLiteral(
            "<p>KELO brings together:</p><ul><li><b>Contacts and leads</b> with imports</li><li><b>Orders</b>, "
            "deliveries and finance</li><li>Team chat, social inbox and e-mail</li><li>Products and warehouses</li>"
            "<li>AI agents, automations and reports</li></ul>");
    } else if (has({"cost", "pricing", "արժե"})) {
        envelope["reply"] = QStringLiteral(
            "<table><tr><th>Plan</th><th>Users</th><th>Per month</th></tr><tr><td>Start</td><td>3</td><td>9,900 AMD</td>"
            "</tr><tr><td>Business</td><td>15</td><td>29,000 AMD</td></tr><tr><td>Pro</td><td>unlimited</td>"
            "<td>59,000 AMD</td></tr></table><p>Every plan starts with a <b>14-day free trial</b>.</p>");
    } else if (has({"start", "սկսել"})) {
        envelope["reply"] = QStringLiteral(
            "<ol><li>Fill in your <b>company profile</b></li><li>Import your contacts from a CSV file</li><li>Add "
            "your products</li><li>Invite your team</li></ol><p>Ask me about any step.</p>");
    } else {
        // The hints in this text lead to other branches: "best-selling products" reaches the table
        // through "sell", "add a customer" the batch, and "mark an order as paid" the finished
        // actions.
        envelope["reply"] = QStringLiteral(
            "<p><b>KELO</b> is the CRM of your business: customers, orders, finance and your team in one window."
            "</p><p>Try asking me about your <i>best-selling products</i>, to add a customer, or to mark an order "
            "as paid. Tags such as &lt;script&gt; are shown as text.</p>");
    }
    return envelope;
}

// Returns a reference into the list, good only until the list next changes. An unknown or empty
// session_uuid starts a new thread under a fresh id, and the one that was sent is not kept, so the
// caller has to report the new one back.
Conversation &conversationFor(Assistant &assistant, const Json &body)
{
    const QString uuid = textOf(body, "session_uuid");
    for (Conversation &c : assistant.conversations) {
        if (!uuid.isEmpty() && c.uuid == uuid)
            return c;
    }
    Conversation fresh{QStringLiteral("c7a1e0f2-") + QString::number(assistant.nextSession++), Json::array(), nowText()};
    // The reference is taken after the insert, from the list itself, because fresh is a local that
    // ends with this function.
    assistant.conversations.prepend(fresh);
    return assistant.conversations.first();
}

// Gives one result for each item of the batch, in batch order. With 0 and 2 selected from the
// proposed batch, item 0 succeeds, 1 is skipped and 2 fails. Selected numbers that fit no item are
// ignored, and repeated ones make no difference.
Json executionResults(const Json &body, const Json &batch)
{
    QList<qint64> chosen;
    for (const Json &index : models::member(body, "selected_indices"))
        chosen << models::asInt(index);
    Json results = Json::array();
    for (const Json &item : models::member(batch, "items")) {
        const qint64 index = models::asInt(models::member(item, "index"));
        Json result = Json::object();
        result["index"] = index;
        result["action"] = models::member(item, "action");
        // The selection is tested first, so a deletion the user left out counts as skipped and not
        // as failed.
        if (!chosen.contains(index)) {
            result["status"] = "skipped";
        } else if (textOf(item, "action").startsWith(QStringLiteral("delete_"))) {
            result["status"] = "failed";
            result["message"] = "The payment belongs to a closed month and cannot be deleted";
        } else {
            // A done action needs no words beside its tick; only a failure explains itself.
            result["status"] = "success";
        }
        results.push_back(result);
    }
    return results;
}

} // namespace

// The handlers outlive this function, so those that need state hold it by shared pointer. It lives
// in memory only: a restart brings back the seeded threads and drops the open batches.
void registerAiChatRoutes(DemoServer &server)
{
    using namespace demo_method;
    auto assistant = std::make_shared<Assistant>();
    seedConversations(*assistant);
    auto batches = std::make_shared<QHash<QString, Json>>();

    server.route(POST, QStringLiteral("/chat/message"), [assistant, batches](const DemoRequest &r) {
        Json envelope = answer(*assistant, r.body);
        // c refers into the conversation list, so nothing in the rest of this handler may add to
        // the list.
        Conversation &c = conversationFor(*assistant, r.body);
        // The second round repeats a message that the first has already stored. Round one stores
        // only the user's line, as its reply is null, and round two only the reply, which makes
        // one question and one answer if the second request carries the session_uuid from the
        // first.
        if (models::asInt(models::member(r.body, "round")) != 2)
            c.messages.push_back(stored("user", textOf(r.body, "message")));
        if (!envelope["reply"].is_null())
            c.messages.push_back(stored("model", textOf(envelope, "reply")));
        c.lastAt = nowText();
        // insert copies the proposal, so the stored batch does not depend on the envelope that is
        // sent.
        if (const Json &batch = models::member(envelope, "pending_changes"); batch.is_object())
            batches->insert(textOf(batch, "batch_id"), batch);
        envelope["session_uuid"] = c.uuid;
        return DemoReply::okWith(envelope);
    }, false, true);

    // Echoes the first attachment with a new file_id, from 301 up; further ones are ignored and
    // none is kept.
    server.route(POST, QStringLiteral("/chat/upload"), [assistant](const DemoRequest &r) {
        const Json &files = models::member(r.body, "attachments");
        if (!files.is_array() || files.empty())
            return DemoReply::fail(422, QStringLiteral("No file was sent"));
        Json data = files[0];
        data["file_id"] = assistant->nextFile++;
        return DemoReply::ok(data);
    }, false, true);

    server.route(GET, QStringLiteral("/chat/sessions"), [assistant](const DemoRequest &) {
        Json rows = Json::array();
        for (const Conversation &c : std::as_const(assistant->conversations))
            rows.push_back(sessionRow(c));
        Json envelope = Json::object();
        envelope["sessions"] = rows;
        return DemoReply::okWith(envelope);
    }, false, true);

    server.route(GET, QStringLiteral("/chat/sessions/([^/]+)/messages"), [assistant](const DemoRequest &r) {
        const QString uuid = r.match.captured(1);
        for (const Conversation &c : std::as_const(assistant->conversations)) {
            if (c.uuid == uuid) {
                Json envelope = Json::object();
                envelope["messages"] = c.messages;
                return DemoReply::okWith(envelope);
            }
        }
        return DemoReply::fail(404, QStringLiteral("Conversation not found"));
    }, false, true);

    server.route(POST, QStringLiteral("/chat/execute-batch"), [batches](const DemoRequest &r) {
        const QString id = textOf(r.body, "batch_id");
        // The check must come before take, which returns a default value for a missing key and
        // would hide an unknown id.
        if (!batches->contains(id))
            return DemoReply::fail(404, QStringLiteral("This batch has expired; ask again"));
        Json envelope = Json::object();
        // take removes the batch, so it runs once: repeating the call gives the 404 above, even
        // when only some items were selected the first time.
        envelope["results"] = executionResults(r.body, batches->take(id));
        return DemoReply::okWith(envelope);
    }, false, true);

    // Removing an id that is not there does nothing, so a repeated rejection also succeeds. An
    // execute call afterwards gets the 404.
    server.route(POST, QStringLiteral("/chat/reject-batch"), [batches](const DemoRequest &r) {
        batches->remove(textOf(r.body, "batch_id"));
        return DemoReply::ok();
    }, false, true);

    server.route(POST, QStringLiteral("/chat/report"), [](const DemoRequest &) { return DemoReply::ok(); }, false,
                 true);
}
