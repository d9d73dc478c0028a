// The customer records area without a window: the company's statuses, a
// stored record read whole, the save of a form, a status change (the record
// sent back with its times as wall-clock text), conversion, refund and
// delete, each ending with the server's refusal or nothing, and changed()
// only once a change took. And one customer's card data: the figures by
// permission, and the latest of overlapping loads winning. And the customer
// tasks: the latest load winning, a refused read marked unread again, a
// completed or deleted action shown so at once. And a contact's
// communication history: the latest of overlapping loads winning. And the
// archive of deleted contacts: what its list asks, the latest reply winning,
// and a restore reading the list again only once it took. And the journal of
// the records: its query by filters, search and sort, the latest reply winning.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "local_zone.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "areas/customers/activity_log_area.h"
#include "areas/customers/communications_area.h"
#include "areas/customers/contacts_archive_area.h"
#include "areas/customers/customer_area.h"
#include "areas/customers/record_list_area.h"
#include "areas/customers/records_area.h"
#include "areas/customers/scheduled_actions_area.h"
#include "models/readers.h"

#include <QSignalSpy>
#include <ctime>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

// Drives the customer areas through their public calls against a scripted local server, and checks
// both the requests sent and the state each area then shows. A slot scripts the replies, builds an
// area, calls it, waits for the task or polls until loading ends, then reads the recorded
// requests. The tests of overlapping loads share one order: hold two replies, start two loads, let
// the older reply in, wait until the client took it, then release the newer. Reader tests need no
// server and turn a row into one text joined with bars. Helpers above the class build replies and
// flatten results into string lists for comparison.
Q_DECLARE_METATYPE(RecordKind)

namespace {

const QString kStatuses = u"/api/v1/customer-interactions/statuses"_s;
// The 42 here, in kSummary and in customerNamed() is the same customer that CustomerArea area(42)
// asks for, so the three change together.
const QString kContact = u"/api/v1/contacts/42"_s;
const QString kSummary = u"/api/v1/customer-interactions/transactions/customer-summary/42"_s;

// The last name is fixed and the first is the caller's, so a test can tell two replies for the
// same customer apart by fullName(): "Older" gives "Older Sargsyan", "Newer" gives "Newer
// Sargsyan".
Json customerNamed(const char *firstName)
{
    Json contact = test::j(R"({"id": 42, "contact_type": "customer", "last_name": "Sargsyan"})");
    contact["first_name"] = firstName;
    return test::envelope(contact);
}

// Gives the collection path of a kind. Tests append "/7" for one record or "/3/convert" for an
// action on it, so the endpoint is expected to start with a slash and end without one.
QString pathOf(RecordKind kind) { return u"/api/v1"_s + record_kind::endpoint(kind); }

// The communication history test reads the same path. What marks a request as one for customer
// tasks is its query, type=scheduled_action, which tasksLatestLoadWins() checks.
const QString kActions = u"/api/v1/customer-interactions/communications"_s;

// Customer tasks by id and title, unread unless said.
Json actionsReply(const QList<std::pair<int, const char *>> &actions, bool read = false)
{
    Json rows = Json::array();
    for (const auto &[id, title] : actions) {
        Json row = test::j(R"({"channel": "phone", "status": "pending", "scheduled_at": "2026-03-08T10:00:00Z"})");
        row["id"] = id;
        row["message_title"] = title;
        // Sent as the number 1 or 0 and not as a JSON boolean, so these tests also rely on the
        // reader taking a number as the flag.
        row["is_read"] = read ? 1 : 0;
        rows.push_back(row);
    }
    return test::envelope(rows);
}

// Keeps the area's own order, so comparing with a list checks both which actions are held and how
// they are ordered.
QStringList titlesOf(const ScheduledActionsArea &area)
{
    QStringList titles;
    for (const ScheduledActionsArea::ActionPtr &action : area.actions())
        titles.append(action->messageTitle);
    return titles;
}

// A change of the area, run to its end: the refusal or nothing.
using Change = std::function<QCoro::Task<std::optional<QString>>(RecordsArea &)>;

const QString kArchive = u"/api/v1/contacts/archive"_s;

// Deleted contacts by id and first name.
Json archiveReply(const QList<std::pair<int, const char *>> &contacts)
{
    Json rows = Json::array();
    for (const auto &[id, name] : contacts) {
        // The shared last name means a row made with "Ani" is expected from namesOf() as "Ani
        // Hakobyan": the area joins the two parts itself.
        Json row = test::j(R"({"contact_type": "lead", "last_name": "Hakobyan"})");
        row["id"] = id;
        row["first_name"] = name;
        rows.push_back(row);
    }
    return test::envelope(rows);
}

QStringList namesOf(const ContactsArchiveArea &area)
{
    QStringList names;
    for (const ArchivedContact &contact : area.rows())
        names.append(contact.name);
    return names;
}

} // namespace

// QObject has to stay the first base, because moc expects it there under multiple inheritance. Qt
// Test finds the private slots by name and pairs each one with the slot of the same name plus
// _data, so renaming one without the other leaves the test without its rows.
class TestRecordsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row, not once per slot, and cleanup() after each row even
    // when a check failed. The exact request counts in the tests depend on every row starting
    // anew.
    void init() { startClient(); }
    void cleanup() { endClient(); }

    void statuses_data()
    {
        QTest::addColumn<QByteArray>("reply");   // the data, or the refusal's text
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("shown");   // "id name colour" of each status
        QTest::newRow("in server order, colour under either key")
            << QByteArray(R"([{"id": 12, "status_name": "Ready", "color": "\u00233B82F6"}, 7,
                             {"id": "4", "status_name": "Late", "status_color": "\u0023EF4444"}])")
            << 200 << true << QStringList{u"12 Ready #3B82F6"_s, u"4 Late #EF4444"_s};
        QTest::newRow("none configured") << QByteArray("[]") << 200 << true << QStringList{};
        // A 200 whose data is an object counts as a failed fetch, unlike the empty list above,
        // which is a good answer with no statuses. The two must stay apart, or a malformed reply
        // would look like a company that has none configured.
        QTest::newRow("a reply without a list") << QByteArray(R"({"id": 1})") << 200 << false << QStringList{};
        QTest::newRow("refused") << QByteArray("No access") << 403 << false << QStringList{};
    }

    void statuses()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, code);
        QFETCH(bool, ok);
        QFETCH(QStringList, shown);
        // The reply column has two meanings: with code 200 it is parsed as JSON and wrapped as
        // data, otherwise it is the plain text of the refusal. A new row with another code must
        // therefore give text, not JSON.
        server->onJson(GET, kStatuses, code == 200 ? test::envelope(test::j(reply)) : test::failure(reply.constData()),
                       code);
        const Fetched<QList<RecordStatus>> statuses = test::await(RecordsArea::loadStatuses(u"delivery"_s)).value.value();
        QCOMPARE(requests(GET, kStatuses).size(), 1);
        QCOMPARE(requests(GET, kStatuses).first().queryValue(u"entity_type"_s), u"delivery"_s);
        QCOMPARE(statuses.ok(), ok);
        QStringList read;
        // A status without a colour would end in a bare space here, since the missing value is
        // written as an empty string.
        for (const RecordStatus &status : statuses.value)
            read.append(status.id + u' ' + status.name + u' ' + status.color.value_or(QString()));
        QCOMPARE(read, shown);
    }

    void saveGoesToTheKindsPath_data()
    {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<bool>("edit");
        QTest::newRow("new order: POST") << RecordKind::orders << false;
        QTest::newRow("edited request: PUT to its path") << RecordKind::requests << true;
        QTest::newRow("edited delivery: PUT to its path") << RecordKind::deliveries << true;
        QTest::newRow("new payment: POST") << RecordKind::transactions << false;
    }

    void saveGoesToTheKindsPath()
    {
        QFETCH(RecordKind, kind);
        QFETCH(bool, edit);
        // An edit goes by PUT to the record's own path, for example the requests path plus "/7",
        // and a new record by POST to the collection. The server is scripted for that one pair
        // alone, and the request count below is taken on it.
        const QString path = edit ? pathOf(kind) + u"/7"_s : pathOf(kind);
        const QString method = edit ? PUT : POST;
        server->onJson(method, path, test::envelope(test::j(R"({"id": 7})")));
        RecordsArea area(kind);
        QSignalSpy changed(&area, &RecordsArea::changed);
        // The id alone tells save() whether it edits: a value means PUT to that record, nullopt
        // means a new one. The input carries no id of its own.
        const std::optional<qint64> id = edit ? std::optional<qint64>(7) : std::nullopt;
        const QString notes = u" call first "_s;
        // Each kind has its own input type and its own overload of save(), but all return the same
        // task type. The lambda is called at once so that the switch can yield that one task;
        // default stands for transactions, the remaining kind in the rows.
        QCoro::Task<std::optional<QString>> save = [&] {
            switch (kind) {
            case RecordKind::requests: return area.save(RequestInput{.notes = notes}, id);
            case RecordKind::orders: return area.save(OrderInput{.notes = notes}, id);
            case RecordKind::deliveries: return area.save(DeliveryInput{.notes = notes}, id);
            default: return area.save(CustomerTransactionInput{.notes = notes}, id);
            }
        }();
        const std::optional<QString> refusal = test::await(std::move(save)).value.value();
        QCOMPARE(refusal, std::nullopt);
        QCOMPARE(requests(method, path).size(), 1);
        // The notes were given as " call first ", so this also shows that the trimmed text is what
        // reaches the server, not just what bodyOf() builds.
        QCOMPARE(requests(method, path).first().json.value_or(Json())["notes"], Json("call first"));
        // One save gives one signal. Lists that reload on changed() would otherwise read the
        // server twice for a single save.
        QCOMPARE(changed.count(), 1);
    }

    // What each form's input sends: texts trimmed, blank optional ones null,
    // every key in the server's order; a new delivery names its order and
    // lines, a new payment is completed.
    void recordBodies_data()
    {
        QTest::addColumn<QString>("which");
        // The expected body is text and is compared with the dumped JSON as text, so the order of
        // keys and the form of numbers count: 1500.0 and 1500 would differ. A new field has to be
        // put into these strings at the exact place where bodyOf() writes it.
        QTest::addColumn<QString>("body");
        // Not every blank text becomes null: description and notes stay as empty strings, while
        // the missing estimated_value is null. The status id goes as the string "12" and the
        // assignee as the number 7.
        QTest::newRow("request")
            << u"request"_s
            << uR"({"contact_id":4,"request_type":"quote_request","priority":"high","desired_date":"2026-03-09",)"
               uR"("subject":"Sofa","description":"","source_channel":"phone","estimated_value":null,)"
               uR"("assigned_to":7,"status":"12","notes":"","items":[]})"_s;
        // Shipping is given in whole currency units, so 1500 goes out as 1500.0 without division,
        // unlike a refund's amount, which is held in minor units. delivery_type reads
        // physical_delivery although the input sets only requiresDelivery, and " Yerevan" loses
        // its leading space.
        QTest::newRow("order")
            << u"order"_s
            << uR"({"contact_id":4,"source_request_id":null,"order_type":"product_sale","requires_delivery":true,)"
               uR"("delivery_type":"physical_delivery","requested_delivery_date":null,"promised_delivery_date":null,)"
               uR"("delivery_address_line1":"Komitas 12","delivery_address_line2":null,"delivery_city":"Yerevan",)"
               uR"("delivery_state_province":null,"delivery_postal_code":null,"delivery_country":null,)"
               uR"("delivery_instructions":null,"payment_due_date":null,"assigned_to":null,"status":null,)"
               uR"("discount_amount":0.0,"shipping_amount":1500.0,"notes":"","customer_notes":null,"currency":"AMD",)"
               uR"("amount_paid":0.0,"items":[]})"_s;
        // The start time " 10:00 " is trimmed, and the line {9, 1.5} becomes order_item_id 9 with
        // quantity 1.5, so quantities may be fractional.
        QTest::newRow("new delivery")
            << u"new delivery"_s
            << uR"({"order_id":3,"delivery_type":"courier","service_type":null,"scheduled_date":null,)"
               uR"("scheduled_time_start":"10:00","scheduled_time_end":null,"carrier":null,"tracking_number":null,)"
               uR"("shipping_method":null,"number_of_packages":2,"delivery_address_line1":null,"delivery_address_line2":null,)"
               uR"("delivery_city":null,"delivery_state_province":null,"delivery_postal_code":null,"delivery_country":null,)"
               uR"("recipient_name":"Ani","recipient_phone":null,"delivery_instructions":null,"assigned_to":null,)"
               uR"("status":"pending","signature_required":true,"notes":"","items":[{"order_item_id":9,"quantity":1.5}]})"_s;
        // order_id and items are left out altogether, not sent as null or as an empty list. All
        // other keys match the new delivery's, so a field added to one row belongs in the other as
        // well.
        QTest::newRow("edited delivery: no order or lines")
            << u"edited delivery"_s
            << uR"({"delivery_type":"courier","service_type":null,"scheduled_date":null,)"
               uR"("scheduled_time_start":"10:00","scheduled_time_end":null,"carrier":null,"tracking_number":null,)"
               uR"("shipping_method":null,"number_of_packages":2,"delivery_address_line1":null,"delivery_address_line2":null,)"
               uR"("delivery_city":null,"delivery_state_province":null,"delivery_postal_code":null,"delivery_country":null,)"
               uR"("recipient_name":"Ani","recipient_phone":null,"delivery_instructions":null,"assigned_to":null,)"
               uR"("status":"pending","signature_required":true,"notes":""})"_s;
        // The reference of two spaces counts as blank and goes as null, while " paid " is trimmed
        // to "paid". The status is not part of the input: it is added because the payment is new.
        QTest::newRow("new payment")
            << u"new payment"_s
            << uR"({"contact_id":4,"order_id":null,"transaction_type":"payment","payment_method":"cash","amount":12.5,)"
               uR"("currency":"USD","transaction_date":"2026-03-09","payment_reference":null,"status":"completed","notes":"paid"})"_s;
        // The same input as the row above, but without a status key, so an edit sends nothing that
        // could replace the status the server holds.
        QTest::newRow("edited payment keeps its status")
            << u"edited payment"_s
            << uR"({"contact_id":4,"order_id":null,"transaction_type":"payment","payment_method":"cash","amount":12.5,)"
               uR"("currency":"USD","transaction_date":"2026-03-09","payment_reference":null,"notes":"paid"})"_s;
    }

    void recordBodies()
    {
        QFETCH(QString, which);
        QFETCH(QString, body);
        DeliveryInput delivery{.deliveryType = u"courier"_s, .timeStart = u" 10:00 "_s, .packages = 2,
                               .recipient = u"Ani"_s, .status = u"pending"_s, .signatureRequired = true};
        // Only a new delivery gets an order and lines here. The edited one is built from the input
        // without them, and its expected body has no such keys at all.
        if (which == u"new delivery") {
            delivery.orderId = 3;
            delivery.lines = QList<DeliveredLine>{{9, 1.5}};
        }
        const CustomerTransactionInput payment{.contactId = 4, .type = u"payment"_s, .method = u"cash"_s, .amount = 12.5,
                                       .currency = u"USD"_s, .date = u"2026-03-09"_s, .reference = u"  "_s,
                                       .notes = u" paid "_s};
        Json made;
        // The names in the which column choose the overload: the ending "delivery" catches both
        // the new and the edited one, and whatever is left is a payment. The second argument of
        // bodyOf() says whether the record is new, so the row names must match these comparisons
        // exactly.
        if (which == u"request")
            made = RecordsArea::bodyOf(RequestInput{.contactId = 4, .requestType = u"quote_request"_s, .priority = u"high"_s,
                                             .desiredDate = u"2026-03-09"_s, .subject = u" Sofa "_s,
                                             .sourceChannel = u"phone"_s, .assignee = 7, .status = u"12"_s}, false);
        else if (which == u"order")
            made = RecordsArea::bodyOf(OrderInput{.contactId = 4, .orderType = u"product_sale"_s, .requiresDelivery = true,
                                           .deliveryAddress = {.line1 = u"Komitas 12"_s, .city = u" Yerevan"_s},
                                           .shipping = 1500, .currency = u"AMD"_s}, false);
        else if (which.endsWith(u"delivery"))
            made = RecordsArea::bodyOf(delivery, which == u"new delivery");
        else
            made = RecordsArea::bodyOf(payment, which == u"new payment");
        QCOMPARE(test::dumped(made), body);
    }

    // Every change hands back the server's text of a refusal and tells no list to reload.
    void refusals_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // Each row carries the call itself, so one test body covers five methods with different
        // arguments. The method and path columns name the request that is to be refused, which
        // need not be the change's last one.
        QTest::addColumn<Change>("change");
        QTest::newRow("save") << POST << pathOf(RecordKind::orders)
                              << Change([](RecordsArea &a) { return a.save(OrderInput{}, std::nullopt); });
        QTest::newRow("convert") << POST << pathOf(RecordKind::orders) + u"/3/convert"_s
                                 << Change([](RecordsArea &a) { return a.convert(3); });
        QTest::newRow("delete") << DELETE << pathOf(RecordKind::orders) + u"/3"_s
                                << Change([](RecordsArea &a) { return a.remove(3); });
        QTest::newRow("refund") << POST << pathOf(RecordKind::orders) + u"/3/refund"_s
                                << Change([](RecordsArea &a) { return a.refund(3, RefundInput{500, {}, {}}); });
        // A status change first reads the record and then sends it back. Here the read is what the
        // server refuses, so the change must stop there and hand over that refusal.
        QTest::newRow("status: the record's read") << GET << pathOf(RecordKind::orders) + u"/3"_s
                                                   << Change([](RecordsArea &a) { return a.changeStatus(3, u"done"_s); });
    }

    void refusals()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(Change, change);
        server->onJson(method, path, test::failure("Locked by finance"), 409);
        RecordsArea area(RecordKind::orders);
        QSignalSpy changed(&area, &RecordsArea::changed);
        const std::optional<QString> refusal = test::await(change(area)).value.value();
        QCOMPARE(refusal, std::optional<QString>(u"Locked by finance"_s));
        QCOMPARE(requests(method, path).size(), 1);
        QCOMPARE(changed.count(), 0);
        // Matters for the status row: after a refused read there is no record to send, and a PUT
        // here could overwrite the stored order with an empty one. The other rows do not use PUT
        // on this path.
        QVERIFY(requests(PUT, pathOf(RecordKind::orders) + u"/3"_s).isEmpty());
    }

    void statusChangeSendsTheRecordBack()
    {
        const test::LocalZone zone("BRT3");   // UTC-3, no daylight saving
        const QString recordPath = pathOf(RecordKind::deliveries) + u"/8"_s;
        // The record mixes the shapes that conversion has to tell apart: UTC with milliseconds, an
        // offset, no zone, a date alone, a time nested in a list, a number, and a text that merely
        // contains a T.
        server->onJson(GET, recordPath, test::envelope(test::j(R"({"id": 8, "status": "pending",
            "created_at": "2026-03-07T10:00:00.123Z", "scheduled_date": "2026-03-09",
            "updated_at": "2026-03-08T09:30:00+04:00", "local_at": "2026-03-08T09:30:00",
            "items": [{"at": "2026-03-07T10:00:00Z"}], "amount": 12.5, "note": "T-shirt"})")));
        // The server's data is null on success, so the change must take its success from the reply
        // itself and not expect the record back.
        server->onJson(PUT, recordPath, test::envelope(nullptr));
        RecordsArea area(RecordKind::deliveries);
        QSignalSpy changed(&area, &RecordsArea::changed);
        QCOMPARE(test::await(area.changeStatus(8, u"12"_s)).value.value(), std::nullopt);
        QCOMPARE(requests(PUT, recordPath).size(), 1);
        const Json body = requests(PUT, recordPath).first().json.value_or(Json());
        // Only the status is replaced, with the id passed to changeStatus(); the remaining fields
        // come from the record just read. Sending the status alone would not satisfy the checks
        // below.
        QCOMPARE(models::asString(body["status"]), u"12"_s);
        // Times go back as local wall-clock time; other values as they came.
        QCOMPARE(models::asString(body["created_at"]), u"2026-03-07 07:00:00"_s);
        // 09:30 at +04:00 is 05:30 UTC, and three hours less gives 02:30 local. created_at goes
        // the same way, 10:00 UTC to 07:00, and loses its .123.
        QCOMPARE(models::asString(body["updated_at"]), u"2026-03-08 02:30:00"_s);
        // A time without a zone is taken as local already, so only the T becomes a space and the
        // hour stays 09:30.
        QCOMPARE(models::asString(body["local_at"]), u"2026-03-08 09:30:00"_s);
        QCOMPARE(models::asString(body["scheduled_date"]), u"2026-03-09"_s);
        // Conversion covers the record's top-level fields only: a time inside a nested list goes
        // back exactly as it came.
        QCOMPARE(body["items"], test::j(R"([{"at": "2026-03-07T10:00:00Z"}])"));
        QCOMPARE(body["amount"], Json(12.5));
        QCOMPARE(models::asString(body["note"]), u"T-shirt"_s);
        QCOMPARE(changed.count(), 1);
    }

    void refundBody()
    {
        // The amount is held in minor units and sent in whole ones: 150050 / 100 = 1500.5. Both
        // texts are trimmed on the way out.
        const Json body = RecordsArea::refundBody(RefundInput{150050, u"  damaged "_s, u" boxed "_s});
        QCOMPARE(body["amount"], Json(1500.5));
        QCOMPARE(models::asString(body["reason"]), u"damaged"_s);
        QCOMPARE(models::asString(body["notes"]), u"boxed"_s);
    }

    void storedRecord_data()
    {
        QTest::addColumn<QByteArray>("reply");     // the data, or the refusal's text
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("read");      // the value handed over
        QTest::addColumn<QString>("failure");      // empty: none
        QTest::newRow("its data object") << QByteArray(R"({"id": 4, "items": []})") << 200
                                         << QByteArray(R"({"id": 4, "items": []})") << QString();
        // Data that is no object gives a null value and no failure, so a caller must check the
        // value too and cannot rely on the absence of a failure text.
        QTest::newRow("no object: null") << QByteArray("[1]") << 200 << QByteArray("null") << QString();
        QTest::newRow("refused") << QByteArray("Order not found") << 404 << QByteArray("null") << u"Order not found"_s;
    }

    void storedRecord()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, code);
        QFETCH(QByteArray, read);
        QFETCH(QString, failure);
        server->onJson(GET, pathOf(RecordKind::orders) + u"/4"_s,
                       code == 200 ? test::envelope(test::j(reply)) : test::failure(reply.constData()), code);
        // The temporary area lives until the end of this full expression, which includes the
        // await, so the task does not outlive the object it was called on.
        const Fetched<Json> stored = test::await(RecordsArea(RecordKind::orders).loadRecord(4)).value.value();
        QCOMPARE(stored.value, test::j(read));
        QCOMPARE(stored.failure.value_or(QString()), failure);
    }

    void lookupsAsk_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");   // "key=value" in order
        // The lookups return different types, so each is reduced to a count of what it handed
        // over. That lets one column type hold them all.
        QTest::addColumn<std::function<QCoro::Task<int>()>>("lookup");   // the objects it handed over
        using Lookup = std::function<QCoro::Task<int>()>;
        // This lambda is a coroutine, so it captures nothing and takes the task by value: its
        // parameter is moved into the coroutine frame and stays alive across the co_await. A
        // capture would live in the lambda object instead and could be gone when the coroutine
        // resumes.
        const auto count = [](QCoro::Task<Fetched<QList<RecordChoice>>> task) -> QCoro::Task<int> {
            co_return int((co_await std::move(task)).value.size());
        };
        // is_converted=0 leaves the choice of open requests to the server; nothing in the counted
        // reply says whether a request was converted.
        QTest::newRow("open requests") << pathOf(RecordKind::requests) << QStringList{u"limit=1000"_s, u"is_converted=0"_s}
                                       << Lookup([count] { return count(RecordsArea::openRequests()); });
        QTest::newRow("orders to deliver") << pathOf(RecordKind::orders) << QStringList{u"limit=100"_s}
                                           << Lookup([count] { return count(RecordsArea::offeredOrders()); });
        QTest::newRow("a customer's orders") << pathOf(RecordKind::orders) << QStringList{u"contact_id=5"_s, u"limit=50"_s}
                                             << Lookup([count] { return count(RecordsArea::customerOrders(5)); });
        // The last payment is found by the query, not by searching the reply: newest transaction
        // date first, payments only, at most one row. All five items are needed for the first row
        // to be the right one.
        QTest::newRow("the last payment")
            << pathOf(RecordKind::transactions)
            << QStringList{u"contact_id=5"_s, u"limit=1"_s, u"sort=transaction_date"_s, u"order=desc"_s,
                           u"transaction_type=payment"_s}
            << Lookup([]() -> QCoro::Task<int> {
                   const Fetched<std::optional<PaymentLine>> payment = co_await RecordsArea::lastPayment(5);
                   co_return payment.value ? 1 : 0;
               });
    }

    void lookupsAsk()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QFETCH(std::function<QCoro::Task<int>()>, lookup);
        server->onJson(GET, path, test::envelope(test::j(R"([{"id": 1}, "x", {"id": 2}])")));
        // The reply holds two objects and one string, so a list lookup hands over 2 and the last
        // payment 1. The check at the end tells the payment row by its five query items, so a list
        // lookup that grows to five would be expected to give 1.
        const int handed = test::await(lookup()).value.value();
        QCOMPARE(requests(GET, path).size(), 1);
        QStringList asked;
        // queryItems() keeps the order of the URL, so the comparison covers the order of the
        // parameters as well as their values.
        for (const auto &[key, value] : requests(GET, path).first().query.queryItems())
            asked.append(key + u'=' + value);
        QCOMPARE(asked, query);
        // Non-objects are skipped; the last payment is the first row.
        QCOMPARE(handed, query.size() == 5 ? 1 : 2);
    }

    void customerFiguresByPermission_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<int>("summaryCode");
        QTest::addColumn<bool>("asked");
        // The balance is in minor units, so 149999.5 from the server is expected as 14999950. The
        // -1 is only the test's mark for a summary that is absent.
        QTest::addColumn<qint64>("balance");   // -1: no figures
        QTest::newRow("without the right: not asked") << QStringList{u"orders.view"_s} << 200 << false << qint64(-1);
        QTest::newRow("with it: read in minor units") << QStringList{u"transactions.view"_s} << 200 << true
                                                      << qint64(14999950);
        // The summary is an extra: when its read fails with 500, the load still ends without an
        // error and the contact is shown. Only the figures are left out.
        QTest::newRow("a failed read: the card without them") << QStringList{u"transactions.view"_s} << 500 << true
                                                              << qint64(-1);
    }

    void customerFiguresByPermission()
    {
        QFETCH(QStringList, permissions);
        QFETCH(int, summaryCode);
        QFETCH(bool, asked);
        QFETCH(qint64, balance);
        // Signing in has to come before the load, because the signed-in user's permissions decide
        // whether the summary is requested at all.
        QVERIFY(signIn(u"staff"_s, permissions));
        server->onJson(GET, kContact, customerNamed("Gayane"));
        server->onJson(GET, kSummary,
                       summaryCode == 200 ? test::envelope(test::j(R"({"total_debit": 500000, "balance": 149999.5})"))
                                          : test::failure("Summary unavailable"),
                       summaryCode);
        server->onJson(GET, u"/api/v1/custom-fields"_s, test::envelope(Json::array()));
        CustomerArea area(42);
        QVERIFY(test::await(area.load()).ok());
        QVERIFY(!area.isLoading());
        QCOMPARE(area.error(), std::nullopt);
        QVERIFY(area.contact());
        QCOMPARE(area.contact()->fullName(), u"Gayane Sargsyan"_s);
        // Without the right the request itself must be missing. Hiding figures after reading them
        // would still show the same card but fail here.
        QCOMPARE(requests(GET, kSummary).size(), asked ? 1 : 0);
        QCOMPARE(area.summary() ? area.summary()->balance : qint64(-1), balance);
        if (area.summary())
            QCOMPARE(area.summary()->totalDebit, qint64(50000000));
    }

    // A reload asked for while one runs supersedes it: the older reply, let in
    // first, never shows, at any changed().
    void customerLatestLoadWins()
    {
        // Replies queued with on() are used up in order, one per request, so the first load is
        // answered with "Older" and the second with "Newer". held() keeps each at the server until
        // release() lets it go.
        server->on(GET, kContact, test::ScriptedReply::json(customerNamed("Older")).held());
        server->on(GET, kContact, test::ScriptedReply::json(customerNamed("Newer")).held());
        server->onJson(GET, u"/api/v1/custom-fields"_s, test::envelope(Json::array()));
        CustomerArea area(42);
        QStringList shown;
        // Records the name at every changed(), so an older reply that shows for a moment and is
        // then replaced is caught too. Checking only the end state would miss it.
        connect(&area, &CustomerArea::changed, &area, [&] {
            shown.append(area.contact() ? area.contact()->fullName() : u"none"_s);
        });
        QCoro::Task<> first = area.load();
        // The task starts running when load() is called, without being awaited. Waiting here until
        // its request is held makes sure that the second load really overlaps the first and that
        // the older reply belongs to the first.
        QVERIFY(server->waitForHeld(1));
        QCoro::Task<> second = area.load();
        QVERIFY(server->release(GET, kContact));
        // Waits until the client has taken the older reply before the newer is released. Without
        // this step both could arrive together, and the test would not show that the older one was
        // ignored while it stood alone.
        QVERIFY(taken->waitFor(GET, kContact, 1));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kContact));
        QVERIFY(test::await(std::move(second)).ok());
        // The superseded load must end as well, not hang: its caller may be waiting for it even
        // though its reply was dropped.
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(requests(GET, kContact).size(), 2);
        QVERIFY(area.contact());
        QCOMPARE(area.contact()->fullName(), u"Newer Sargsyan"_s);
        QVERIFY2(!shown.contains(u"Older Sargsyan"_s), qPrintable(shown.join(u", ")));
        QCOMPARE(shown.last(), u"Newer Sargsyan"_s);
    }

    // A refresh asked for while the first load runs supersedes it: the older
    // reply, let in first, fills nothing at any changed().
    void tasksLatestLoadWins()
    {
        // The older reply has two rows and the newer one has a single row with another id, so any
        // leftover or merging of the two would show in the titles.
        server->on(GET, kActions, test::ScriptedReply::json(actionsReply({{1, "Older"}, {2, "Older too"}})).held());
        server->on(GET, kActions, test::ScriptedReply::json(actionsReply({{9, "Fresh"}})).held());
        ScheduledActionsArea area;
        QList<QStringList> shown;
        connect(&area, &ScheduledActionsArea::changed, &area, [&] { shown.append(titlesOf(area)); });
        QCoro::Task<> first = area.load();
        QVERIFY(server->waitForHeld(1));
        QCoro::Task<> second = area.load();
        QVERIFY(server->release(GET, kActions));
        QVERIFY(taken->waitFor(GET, kActions, 1));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kActions));
        QVERIFY(test::await(std::move(second)).ok());
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(requests(GET, kActions).size(), 2);
        QCOMPARE(requests(GET, kActions).first().queryValue(u"type"_s), u"scheduled_action"_s);
        // as_const keeps the range loop from detaching the list, which would copy it.
        for (const QStringList &titles : std::as_const(shown))
            QVERIFY2(!titles.contains(u"Older"_s), qPrintable(titles.join(u", ")));
        QCOMPARE(titlesOf(area), QStringList{u"Fresh"_s});
        QVERIFY(!area.isLoading());
    }

    void tasksFailedLoadKeepsWhatWasRead()
    {
        server->on(GET, kActions, test::ScriptedReply::json(actionsReply({{1, "Call back"}})));
        server->on(GET, kActions, test::ScriptedReply::json(test::failure("Server is busy"), 503));
        ScheduledActionsArea area;
        QVERIFY(test::await(area.load()).ok());
        // ok() says that the task ran to its end, not that the read succeeded. The refusal is
        // found in area.error(), while the rows of the first load stay in place.
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(area.error(), std::optional<QString>(u"Server is busy"_s));
        QCOMPARE(titlesOf(area), QStringList{u"Call back"_s});
    }

    void tasksChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");   // the first action's state after the change
        // Gives six rows: three changes, each taken and refused. A refused one expects the state
        // from before, so "read" ends as unread and both "complete" and "delete" as pending.
        for (const bool accepted : {true, false}) {
            const char *how = accepted ? ": taken" : ": refused";
            QTest::addRow("read%s", how) << u"read"_s << accepted << (accepted ? u"read"_s : u"unread"_s);
            QTest::addRow("complete%s", how) << u"complete"_s << accepted
                                             << (accepted ? u"completed"_s : u"pending"_s);
            QTest::addRow("delete%s", how) << u"delete"_s << accepted << (accepted ? u"gone"_s : u"pending"_s);
        }
    }

    void tasksChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        server->onJson(GET, kActions, actionsReply({{1, "Call back"}, {2, "Visit"}}));
        const QString path = change == u"read"     ? kActions + u"/1/read"_s
                             : change == u"complete" ? kActions + u"/1/status"_s
                                                     : kActions + u"/1"_s;
        // Reading and completing are PUTs to a path below the action, deleting is a DELETE on the
        // action itself. The scripted pair of method and path is also the one counted later.
        const QString method = change == u"delete" ? DELETE : PUT;
        server->onJson(method, path, accepted ? test::envelope(nullptr) : test::failure("Action is locked"),
                       accepted ? 200 : 409);
        ScheduledActionsArea area;
        QVERIFY(test::await(area.load()).ok());
        // Keeps a pointer to the action the area holds. Reading the result through it later shows
        // that the area changes the action in place, so a view holding the same pointer sees the
        // new state.
        const ScheduledActionsArea::ActionPtr first = area.actions().first();
        QCoro::Task<std::optional<QString>> task = change == u"read"       ? area.markRead(first)
                                                   : change == u"complete" ? area.complete(first)
                                                                           : area.remove(1);
        // The call has returned at its first wait and no event loop has run since, so the reply
        // cannot have been handled yet. The flag is therefore set ahead of the answer, and a
        // refusal has to put it back.
        if (change == u"read")
            QVERIFY(first->isRead);   // shown read while the server is asked
        const std::optional<QString> refusal = test::await(std::move(task)).value.value();
        QCOMPARE(refusal, accepted ? std::nullopt : std::optional<QString>(u"Action is locked"_s));
        QCOMPARE(requests(method, path).size(), 1);
        if (change == u"complete" && accepted)
            QCOMPARE(requests(method, path).first().json.value_or(Json()), test::j(R"({"status": "completed"})"));
        // A deleted action is gone from the list without another read, so the remaining title is
        // compared and the checks on the first action are skipped.
        if (shown == u"gone") {
            QCOMPARE(titlesOf(area), QStringList{u"Visit"_s});
            return;
        }
        QCOMPARE(titlesOf(area), (QStringList{u"Call back"_s, u"Visit"_s}));
        if (change == u"read")
            QCOMPARE(first->isRead ? u"read"_s : u"unread"_s, shown);
        else
            QCOMPARE(first->status, shown);
    }

    // A filter change while a load runs: the reply for the older filters, let
    // in first, never shows; the newer asks with the new filters.
    void historyLatestLoadWins()
    {
        const QString logged = u"/api/v1/customer-interactions/communications"_s;
        server->on(GET, logged, test::ScriptedReply::json(test::envelope(test::j(R"([{"id": 1}, {"id": 2}])"))).held());
        server->on(GET, logged, test::ScriptedReply::json(test::envelope(test::j(R"([{"id": 7}])"))).held());
        // The area also reads the customer's social messages. An empty list from there leaves the
        // logged communications as the only entries, so the expected keys are just their ids.
        server->onJson(GET, u"/api/v1/social-accounts/messages/by-contact/42"_s, test::envelope(Json::array()));
        CommunicationsArea area(42);
        const auto keys = [&area] {
            QStringList out;
            for (const CommunicationEntry &entry : area.entries())
                out << entry.key();
            return out;
        };
        QList<QStringList> shown;
        connect(&area, &CommunicationsArea::changed, &area, [&] { shown.append(keys()); });
        QCoro::Task<> first = area.load();
        QVERIFY(server->waitForHeld(1));
        // Set while the first request is still held, so that reply answers filters that are no
        // longer in force. The test starts the second load itself, and just two requests are
        // expected in all.
        area.setFilters({.search = u"  sofa "_s, .channel = u"phone"_s});
        QCoro::Task<> second = area.load();
        QVERIFY(server->release(GET, logged));
        QVERIFY(taken->waitFor(GET, logged, 1));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, logged));
        QVERIFY(test::await(std::move(second)).ok());
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(requests(GET, logged).size(), 2);
        // at(1) is the second request, the one sent after the filters changed. The search given as
        // "  sofa " goes out trimmed.
        QCOMPARE(requests(GET, logged).at(1).queryValue(u"search"_s), u"sofa"_s);
        QCOMPARE(requests(GET, logged).at(1).queryValue(u"channel"_s), u"phone"_s);
        for (const QStringList &entries : std::as_const(shown))
            QVERIFY(!entries.contains(u"1"_s));
        QCOMPARE(keys(), QStringList{u"7"_s});
        QVERIFY(!area.isLoading());
    }

    void archiveAsks_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sentSearch");
        // Whether contact_type is in the query is checked apart from its value: with no type
        // chosen the parameter must be left out, not sent empty.
        QTest::addColumn<bool>("typeSent");
        QTest::newRow("nothing") << QString() << QString() << QString() << false;
        QTest::newRow("search trimmed") << u"  Ani "_s << QString() << u"Ani"_s << false;
        QTest::newRow("blank search") << u"   "_s << QString() << QString() << false;
        QTest::newRow("leads") << QString() << u"lead"_s << QString() << true;
        QTest::newRow("customers searched") << u"Aram"_s << u"customer"_s << u"Aram"_s << true;
    }

    void archiveAsks()
    {
        QFETCH(QString, search);
        QFETCH(QString, type);
        QFETCH(QString, sentSearch);
        QFETCH(bool, typeSent);
        // Unlike replies queued with on(), this one answers each request for the path, so the
        // number of loads the setters bring about does not matter.
        server->onJson(GET, kArchive, archiveReply({{1, "Ani"}}));
        ContactsArchiveArea area;
        area.setSearch(search);
        area.setType(type.isEmpty() ? std::nullopt : std::optional<QString>(type));
        QTRY_COMPARE(namesOf(area), QStringList{u"Ani Hakobyan"_s});
        QTRY_VERIFY(!area.list().isLoading());
        // Setting the search and the type can lead to more than one request. Only the last is sure
        // to carry both, so it is read after loading has ended.
        const auto last = requests(GET, kArchive).last();
        QCOMPARE(last.queryValue(u"page"_s), u"1"_s);
        QCOMPARE(last.queryValue(u"limit"_s), QString::number(ContactsArchiveArea::kPageSize));
        QCOMPARE(last.queryValue(u"search"_s), sentSearch);
        QCOMPARE(last.query.hasQueryItem(u"contact_type"_s), typeSent);
        QCOMPARE(last.queryValue(u"contact_type"_s), type);
    }

    // A search typed while the first page loads: the reply for the older
    // query, let in first, fills nothing at any changed().
    void archiveLatestReplyWins()
    {
        server->on(GET, kArchive, test::ScriptedReply::json(archiveReply({{1, "Older"}})).held());
        server->on(GET, kArchive, test::ScriptedReply::json(archiveReply({{2, "Fresh"}})).held());
        ContactsArchiveArea area;
        QList<QStringList> shown;
        connect(&area, &ContactsArchiveArea::changed, &area, [&] { shown.append(namesOf(area)); });
        area.start();
        QVERIFY(server->waitForHeld(1));
        // setSearch() asks for the list itself, so no load call follows, and the area hands back
        // no task to await. That is why the end is polled with QTRY below.
        area.setSearch(u"Fresh"_s);
        QVERIFY(server->release(GET, kArchive));
        QVERIFY(taken->waitFor(GET, kArchive, 1));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kArchive));
        QTRY_COMPARE(namesOf(area), QStringList{u"Fresh Hakobyan"_s});
        QTRY_VERIFY(!area.list().isLoading());
        QCOMPARE(requests(GET, kArchive).size(), 2);
        QCOMPARE(requests(GET, kArchive).at(1).queryValue(u"search"_s), u"Fresh"_s);
        for (const QStringList &names : std::as_const(shown))
            QVERIFY2(!names.contains(u"Older Hakobyan"_s), qPrintable(names.join(u", ")));
    }

    void archiveRestore_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("refusal");
        // The loads column counts requests from page 3 on: a taken restore adds one to it and a
        // refused one does not. With the first page before it, the totals are 1 + 2 = 3 and 1 + 1
        // = 2.
        QTest::addColumn<int>("loads");
        QTest::newRow("taken") << 200 << std::optional<QString>() << 2;
        QTest::newRow("refused") << 422 << std::optional<QString>(u"Contact is not archived"_s) << 1;
    }

    // A restore reads the list again from page 1, and only once the server took it.
    void archiveRestore()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, refusal);
        QFETCH(int, loads);
        server->onJson(GET, kArchive, archiveReply({{42, "Ani"}}));
        const QString restore = u"/api/v1/contacts/42/restore"_s;
        server->onJson(POST, restore, status == 200 ? test::envelope(Json::object()) : test::failure("Contact is not archived"),
                       status);
        ContactsArchiveArea area;
        area.start();
        QTRY_VERIFY(!area.rows().isEmpty());
        // Leaves page 1 on purpose. If the area stayed there, the check that the reload asks for
        // page 1 could not be told from a reload of the current page.
        area.loadPage(3);
        QTRY_COMPARE(requests(GET, kArchive).size(), 2);
        // The load of page 3 must be over before the restore. Otherwise the reload could coincide
        // with a running load, and the request count would no longer show what the restore did.
        QTRY_VERIFY(!area.list().isLoading());
        const test::Outcome<std::optional<QString>> done = test::await(area.restore(42));
        QVERIFY(done.ok());
        QCOMPARE(*done.value, refusal);
        QCOMPARE(requests(POST, restore).size(), 1);
        // Polled, since the reload's request may reach the server after the restore's task has
        // ended.
        QTRY_COMPARE(requests(GET, kArchive).size(), 1 + loads);
        QTRY_VERIFY(!area.list().isLoading());
        if (status == 200)
            QCOMPARE(requests(GET, kArchive).last().queryValue(u"page"_s), u"1"_s);
    }

    void journalAsks_data()
    {
        QTest::addColumn<QStringList>("sorts");   // the columns clicked, in order
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("query");
        // These items stand first in every row. The search, when there is one, comes after limit
        // and before sort, as the last row shows.
        const QStringList paged{u"category=orders"_s, u"page=1"_s, u"limit=25"_s};
        QTest::newRow("newest first") << QStringList{} << QString() << paged + QStringList{u"sort=created_at"_s, u"order=desc"_s};
        // The list starts with created_at descending, so one click on that column turns it to
        // ascending and a second turns it back. A click on another column starts ascending,
        // whatever the direction was.
        QTest::newRow("same column turns round")
            << QStringList{u"created_at"_s} << QString() << paged + QStringList{u"sort=created_at"_s, u"order=asc"_s};
        QTest::newRow("twice back") << QStringList{u"created_at"_s, u"created_at"_s} << QString()
                                    << paged + QStringList{u"sort=created_at"_s, u"order=desc"_s};
        QTest::newRow("new column ascending") << QStringList{u"user"_s} << u" sofa "_s
                                              << paged + QStringList{u"search=sofa"_s, u"sort=user"_s, u"order=asc"_s};
    }

    void journalAsks()
    {
        QFETCH(QStringList, sorts);
        QFETCH(QString, search);
        QFETCH(QStringList, query);
        const QString log = u"/api/v1/customer-interactions/activity-log"_s;
        // A handler and not a single reply, since each filter, search and sort call may ask for
        // the list again and every request needs an answer.
        server->respond(GET, log, [](const test::RecordedRequest &) {
            return test::ScriptedReply::json(test::envelope(Json::array()));
        });
        ActivityLogArea area;
        area.setFilters({{u"category"_s, u"orders"_s}});
        area.setSearch(search);
        for (const QString &key : sorts)
            area.sortBy(key);
        // Loads asked for while one runs fold into one with the query of its start.
        QTRY_VERIFY(!area.list().isLoading());
        // Checked first because last() on an empty list is not allowed and would end the run
        // instead of failing this row.
        QVERIFY(!requests(GET, log).isEmpty());
        QCOMPARE(test::queryItemsOf(requests(GET, log).last()), query);
    }

    // A search typed while the journal loads: the older reply, let in first,
    // fills nothing at any changed().
    void journalLatestReplyWins()
    {
        const QString log = u"/api/v1/customer-interactions/activity-log"_s;
        server->on(GET, log, test::ScriptedReply::json(test::envelope(test::j(R"([{"activity_type": "old"}])"))).held());
        server->on(GET, log, test::ScriptedReply::json(test::envelope(test::j(R"([{"activity_type": "fresh"}])"))).held());
        ActivityLogArea area;
        QList<QStringList> shown;
        // Reads the area by reference and is itself captured by reference in the slot below. Both
        // are locals of this test, so the slot is only valid while the test runs.
        const auto types = [&area] {
            QStringList names;
            for (const ActivityEntry &entry : area.rows())
                names.append(entry.activityType);
            return names;
        };
        connect(&area, &ActivityLogArea::changed, &area, [&] { shown.append(types()); });
        area.start();
        QVERIFY(server->waitForHeld(1));
        // Typed while the first request is held, so its "old" entry answers a query that no longer
        // applies. The signal's snapshots then show whether it appeared even for a moment.
        area.setSearch(u"fresh"_s);
        QVERIFY(server->release(GET, log));
        QVERIFY(taken->waitFor(GET, log, 1));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, log));
        QTRY_COMPARE(types(), QStringList{u"fresh"_s});
        QTRY_VERIFY(!area.list().isLoading());
        QCOMPARE(requests(GET, log).size(), 2);
        for (const QStringList &names : std::as_const(shown))
            QVERIFY2(!names.contains(u"old"_s), qPrintable(names.join(u", ")));
    }

    // What a kind's list asks: everybody's sorted newest first where the kind
    // has a date, one customer's in the server's order; the filters, the day,
    // the search and the status in the query's order; a new sort keeps the page.
    void recordListAsks_data()
    {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<bool>("oneCustomer");
        QTest::addColumn<QStringList>("sorts");
        QTest::addColumn<QStringList>("query");
        QTest::newRow("requests") << RecordKind::requests << false << QStringList{}
                                  << QStringList{u"priority=high"_s, u"page=1"_s, u"limit=25"_s, u"search=sofa"_s,
                                                 u"status=pending"_s, u"sort=created_at"_s, u"order=desc"_s};
        QTest::newRow("transactions by date") << RecordKind::transactions << false << QStringList{}
                                              << QStringList{u"priority=high"_s, u"page=1"_s, u"limit=25"_s,
                                                             u"search=sofa"_s, u"status=pending"_s,
                                                             u"sort=transaction_date"_s, u"order=desc"_s};
        // The day is a filter of its own and comes after the other filters but before page.
        // Sorting by scheduled_date adds a separate sort item, so the name appears twice in the
        // query with different roles.
        QTest::newRow("deliveries on a day, sorted by a click")
            << RecordKind::deliveries << false << QStringList{u"scheduled_date"_s}
            << QStringList{u"priority=high"_s, u"scheduled_date=2026-03-09"_s, u"page=1"_s, u"limit=25"_s,
                           u"search=sofa"_s, u"status=pending"_s, u"sort=scheduled_date"_s, u"order=asc"_s};
        // The customer comes first in the query, and sort and order are missing altogether: the
        // server's own order applies until a column is clicked.
        QTest::newRow("one customer's orders") << RecordKind::orders << true << QStringList{}
                                               << QStringList{u"contact_id=42"_s, u"priority=high"_s, u"page=1"_s,
                                                              u"limit=25"_s, u"search=sofa"_s, u"status=pending"_s};
    }

    void recordListAsks()
    {
        QFETCH(RecordKind, kind);
        QFETCH(bool, oneCustomer);
        QFETCH(QStringList, sorts);
        QFETCH(QStringList, query);
        server->respond(GET, pathOf(kind), [](const test::RecordedRequest &) {
            return test::ScriptedReply::json(test::envelope(Json::array()));
        });
        RecordListArea area(kind, oneCustomer ? std::optional<qint64>(42) : std::nullopt);
        // A list may be built before it is shown, so its first request has to wait for start() or
        // for a setter.
        QCOMPARE(server->requests().size(), 0);   // construction loads nothing
        area.setFilters({{u"priority"_s, u"high"_s}});
        // Only the deliveries row expects scheduled_date, so the day is set for that kind alone.
        if (kind == RecordKind::deliveries)
            area.setScheduledDate(u"2026-03-09"_s);
        area.setSearch(u" sofa "_s);
        area.setStatus(u"pending"_s);
        for (const QString &key : sorts)
            area.sortBy(key);
        QTRY_VERIFY(!area.list().isLoading());
        // Each setter may have asked on its own, so the last request is the one that carries all
        // of them. The comparison covers the order of the items too.
        QCOMPARE(test::queryItemsOf(requests(GET, pathOf(kind)).last()), query);
    }

    // A status chip pressed while a page loads: the older reply, let in
    // first, fills nothing at any changed(); the rows are read by the kind.
    void recordListLatestReplyWins()
    {
        // The two replies differ in id and order number. The newer one also has a request_number,
        // which must not be taken for the row's number: a list of orders reads order_number.
        const QString orders = pathOf(RecordKind::orders);
        server->on(GET, orders, test::ScriptedReply::json(test::envelope(test::j(R"([{"id": 1, "order_number": "OLD"}])"))).held());
        server->on(GET, orders, test::ScriptedReply::json(test::envelope(test::j(R"([{"id": 2, "order_number": "ORD-2",
            "request_number": "REQ-9", "total_amount": "12.5", "currency": "USD"}])"))).held());
        RecordListArea area(RecordKind::orders);
        QList<QStringList> shown;
        const auto numbers = [&area] {
            QStringList names;
            for (const RecordRow &row : area.rows())
                names.append(row.number);
            return names;
        };
        connect(&area, &RecordListArea::changed, &area, [&] { shown.append(numbers()); });
        area.start();
        QVERIFY(server->waitForHeld(1));
        area.setStatus(u"completed"_s);
        QVERIFY(server->release(GET, orders));
        QVERIFY(taken->waitFor(GET, orders, 1));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, orders));
        QTRY_COMPARE(numbers(), QStringList{u"ORD-2"_s});
        QTRY_VERIFY(!area.list().isLoading());
        for (const QStringList &names : std::as_const(shown))
            QVERIFY2(!names.contains(u"OLD"_s), qPrintable(names.join(u", ")));
        // The amount came as the string "12.5" and is held in minor units: 12.5 x 100 = 1250.
        QCOMPARE(area.rows().first().totalMinor, std::optional<qint64>(1250));
        QCOMPARE(area.rows().first().currency, u"USD"_s);
    }

    // A list row as its cells and menu read it.
    void recordRowReader_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("read");   // "number|currency|type|total|amount|refundable|converted"
        // Without any data the currency reads AMD and the type payment, while the amounts stay
        // unset. With no status given, the row is not refundable.
        QTest::newRow("nothing given") << QByteArray("{}") << u"|AMD|payment|none|none|no|no"_s;
        // An amount given as text is read too: "1500.5" becomes 150050. Completed, of type
        // payment, not refunded and without an original transaction, this is the one row that may
        // be refunded.
        QTest::newRow("a completed payment")
            << QByteArray(R"({"transaction_number": "TXN-1", "transaction_type": "payment", "status": "completed",
                             "amount": "1500.5", "currency": "EUR"})")
            << u"TXN-1|EUR|payment|none|150050|yes|no"_s;
        QTest::newRow("a refund of another")
            << QByteArray(R"({"transaction_number": "TXN-2", "transaction_type": "payment", "status": "completed",
                             "original_transaction_id": 1})")
            << u"TXN-2|AMD|payment|none|none|no|no"_s;
        // is_refunded comes as the number 1 and rules out a second refund although the status is
        // still completed. The amount 10 reads as 1000.
        QTest::newRow("refunded already")
            << QByteArray(R"({"status": "completed", "is_refunded": 1, "amount": 10})") << u"|AMD|payment|none|1000|no|no"_s;
        // A null total reads as none, while the 0 in the next row reads as 0. The two must stay
        // distinct, or a list could show a zero for a total that was not given.
        QTest::newRow("pending") << QByteArray(R"({"status": "pending", "total_amount": null})")
                                 << u"|AMD|payment|none|none|no|no"_s;
        QTest::newRow("a converted request's number is not the kind's")
            << QByteArray(R"({"request_number": "REQ-1", "is_converted_to_order": true, "total_amount": 0})")
            << u"|AMD|payment|0|none|no|yes"_s;
    }

    void recordRowReader()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, read);
        // The second argument names the key that holds the number for this kind. A request_number
        // in the object is therefore ignored here, and the number stays empty.
        const RecordRow row = RecordRow::fromJson(test::j(object), "transaction_number");
        const auto minor = [](const std::optional<qint64> &value) { return value ? QString::number(*value) : u"none"_s; };
        QCOMPARE(QStringList({row.number, row.currency, row.transactionType, minor(row.totalMinor), minor(row.amountMinor),
                              row.isRefundable() ? u"yes"_s : u"no"_s, row.convertedToOrder ? u"yes"_s : u"no"_s})
                     .join(u'|'),
                 read);
    }

    void choiceReader_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("read");   // "id|number|customer|total in minor units"
        // customer_name wins over the separate name parts when both are given, as "Anna" over
        // "Other" in the first row. Without it, the first and last names are joined with a space.
        QTest::newRow("an order") << QByteArray(R"({"id": 5, "order_number": "ORD-5", "customer_name": "Anna",
            "customer_first_name": "Other", "total_amount": "1500.50"})") << u"5|ORD-5|Anna|150050"_s;
        QTest::newRow("a request, its customer in parts")
            << QByteArray(R"({"id": "8", "request_number": "REQ-8", "customer_first_name": "Armen",
                            "customer_last_name": "Vardanyan"})") << u"8|REQ-8|Armen Vardanyan|0"_s;
        // Null is the same as no number. The customer is then an empty text and the total 0, not
        // unset: a choice, unlike a list row, has no separate state for a missing total.
        QTest::newRow("no number, no customer") << QByteArray(R"({"id": 3, "order_number": null})") << u"3|none||0"_s;
    }

    void choiceReader()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, read);
        const RecordChoice choice = RecordChoice::fromJson(test::j(object));
        QCOMPARE(QStringList({QString::number(choice.id), choice.number.value_or(u"none"_s), choice.customerName,
                              QString::number(choice.totalMinor)})
                     .join(u'|'),
                 read);
    }

    void paymentReader()
    {
        const PaymentLine payment = PaymentLine::fromJson(
            test::j(R"({"transaction_date": "2026-03-05T10:00:00Z", "amount": 1500, "payment_method": "cash"})"));
        QVERIFY(payment.date);
        // Compared in UTC, so the result does not depend on the time zone of the machine that runs
        // the test.
        QCOMPARE(payment.date->toUTC().date(), QDate(2026, 3, 5));
        QCOMPARE(payment.amountMinor, qint64(150000));
        QCOMPARE(payment.currency, u"AMD"_s);   // none given
        QCOMPARE(payment.method, u"cash"_s);
    }

    void sqlSafe_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("sent");
        // No zone means local already: the hour stays, the T becomes a space and the half second
        // is dropped, not rounded.
        QTest::newRow("zone-less date-time") << QByteArray(R"("2026-03-08T09:30:00.500")")
                                             << QByteArray(R"("2026-03-08 09:30:00")");
        // 09:30 at +05:30 is 04:00 UTC, which is 01:00 at UTC-3. The row below goes the other way:
        // 09:30 at -02 is 11:30 UTC, so 08:30 local.
        QTest::newRow("offset without a colon") << QByteArray(R"("2026-03-08T09:30:00+0530")")
                                                << QByteArray(R"("2026-03-08 01:00:00")");
        QTest::newRow("offset in hours only") << QByteArray(R"("2026-03-08T09:30:00-02")")
                                              << QByteArray(R"("2026-03-08 08:30:00")");
        // 01:15 UTC less three hours falls on the day before, so the date has to be converted
        // together with the hour.
        QTest::newRow("across midnight") << QByteArray(R"("2026-03-08T01:15:00Z")")
                                         << QByteArray(R"("2026-03-07 22:15:00")");
        QTest::newRow("date only") << QByteArray(R"("2026-03-08")") << QByteArray(R"("2026-03-08")");
        // A T after a date is not enough: what follows must read as a time, otherwise the text
        // goes back unchanged. The same holds for free text such as a note.
        QTest::newRow("no time after T") << QByteArray(R"("2026-03-08Tlater")") << QByteArray(R"("2026-03-08Tlater")");
        QTest::newRow("number") << QByteArray("42") << QByteArray("42");
        // Only a text value is converted. An object is handed back as it is, with the times inside
        // it untouched.
        QTest::newRow("object") << QByteArray(R"({"at": "2026-03-08T09:30:00Z"})")
                                << QByteArray(R"({"at": "2026-03-08T09:30:00Z"})");
    }

    void sqlSafe()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, sent);
        // Has to be in force before sqlSafe() runs, since the expected hours are worked out for
        // UTC-3. With the machine's own zone, the rows with an offset or a Z would differ from
        // place to place.
        const test::LocalZone zone("BRT3");
        QCOMPARE(RecordsArea::sqlSafe(test::j(value)), test::j(sent));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc must be included below it.
// Without that the meta-object code is missing and the test does not link.
KELO_TEST_MAIN(TestRecordsArea)
#include "test_records_area.moc"
