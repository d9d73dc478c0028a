// The contact form: the create and edit bodies, the input checks, the duplicate
// check before a save, failures, the busy guard, stored custom values, closing,
// focus, the assignee picker and the responsive rows.
#include "await.h"
#include "custom_fields/cache.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "screens/contacts/contact_form.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "ui/snack_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

namespace {

// Paths without a query, which is how the fake server's replies are registered. The query of a
// request is read separately from the recorded request.
const QString kBootstrap = test::kBootstrapPath;
const QString kSources = u"/api/v1/contacts/lead-sources"_s;
const QString kDefs = u"/api/v1/custom-fields"_s;
const QString kDuplicate = u"/api/v1/contacts/check-duplicate"_s;
const QString kContacts = u"/api/v1/contacts"_s;
const QString kContact42 = u"/api/v1/contacts/42"_s;

// One active text field. The form builds an input for it named cfInput_ plus the field name, so
// the tests look for cfInput_size.
const QByteArray kSizeDef = R"([{"id": 1, "field_name": "size", "field_label": "Size", "field_type": "text",
                                 "sort_order": 1, "is_active": true}])";
const QByteArray kRequiredSizeDef = R"([{"id": 1, "field_name": "size", "field_label": "Size", "field_type": "text",
                                         "sort_order": 1, "is_active": true, "is_required": true}])";

// Users 7 Ann Bee (signed in), 8 Bob Cho, 9 Cid; statuses for leads, customers and both.
Json companyData(bool extraStatus = false)
{
    // Signing in and later bootstrap replies both use this data, so a form opened in any test sees
    // the same users and statuses unless extraStatus is set.
    Json data = Json::object();
    data["users"] = test::j(R"([{"id": 7, "first_name": "Ann", "last_name": "Bee", "email": "ann@shop.am"},
                                {"id": 8, "first_name": "Bob", "last_name": "Cho", "email": "bob@shop.am"},
                                {"id": 9, "first_name": "Cid", "email": "cid@shop.am"}])");
    // A status of type "both" is offered to either kind of contact: a lead can pick New and Hot, a
    // customer Active and Hot. That gives two entries for each type, the count several tests
    // check.
    data["contact_statuses"] = test::j(R"([{"id": 1, "status_name": "New", "status_type": "lead"},
                                           {"id": 2, "status_name": "Active", "status_type": "customer"},
                                           {"id": 3, "status_name": "Hot", "status_type": "both"}])");
    // Cold is a lead status, so with it a lead has three to choose from.
    if (extraStatus)
        data["contact_statuses"].push_back(test::j(R"({"id": 4, "status_name": "Cold", "status_type": "lead"})"));
    return data;
}

Json bootstrapReply(bool extraStatus = false)
{
    return test::envelope(test::bootstrapData(u"manager"_s, {}, companyData(extraStatus)));
}

// A stored lead whose status (a customer one) and lead source are not offered,
// with an assignee no user has, one consent given and stored custom values as text.
Contact storedLead()
{
    // The consents come in three forms: true, the number 0, and no phone_consent at all. The last
    // two must both be read as not given.
    Json raw = test::j(R"({"id": 42, "contact_type": "lead", "first_name": "Ann", "last_name": "Bee",
        "email": "ann@shop.am", "mobile": null, "phone": "012345678", "contact_company_name": "Shop",
        "job_title": null, "notes": "VIP", "status_id": 2, "lead_source_id": 77, "assigned_to_ids": [8, 99],
        "email_consent": true, "sms_consent": 0})");
    // The custom fields are one string holding JSON, not an object. "size" has a definition in
    // kSizeDef and "legacy" has none, so a save shows whether values without an input are kept.
    raw["custom_fields"] = "{\"size\": \"L\", \"legacy\": \"x\"}";
    return Contact::fromJson(raw);
}

// The arguments count the usable matches. Each list that is not empty starts with an entry that is
// not an object, which the form must skip. At most 3 can be asked for, as there are four entries
// to draw on.
Json duplicateReply(int blocking, int warning)
{
    const Json matches = test::j(R"(["not an object", {"first_name": "Bob", "last_name": "Cho", "contact_type": "customer"},
                                    {"first_name": " ", "contact_type": "lead"}, {"first_name": "Eve"}])");
    Json reply = Json::object();
    reply["success"] = true;
    reply["blocking"] = Json::array();
    reply["warning"] = Json::array();
    // The loop runs one step past the count because of the unusable first entry: for 1 it adds
    // entries 0 and 1, the text and Bob Cho. The second condition keeps the list empty for 0,
    // where entry 0 would otherwise be added.
    for (int i = 0; i <= blocking && blocking > 0; ++i)
        reply["blocking"].push_back(matches.at(i));
    for (int i = 0; i <= warning && warning > 0; ++i)
        reply["warning"].push_back(matches.at(i));
    return reply;
}

using test::dumped;


} // namespace

// The client is started and signed in once for the whole class, while the window, the routes and
// the recorded requests are renewed for each test row. A test usually scripts the routes first,
// then opens the form, acts on it, and awaits the task that open returned: true after a save,
// false after closing without one.
class TestContactForm : public QObject, test::ScreenFixture
{
    Q_OBJECT

    QWidget *form() const { return window->findChild<QWidget *>(u"contactForm"_s); }
    template <typename W = QWidget>
    W *find(const QString &name) const { return test::childOf<W>(form(), name); }
    // The confirm or alert dialog standing over the form.
    QWidget *question() const
    {
        // A route is taken for the question only when it holds a message label, so other modal
        // routes in the window are passed over.
        const auto routes = window->findChildren<ModalRoute *>();
        for (ModalRoute *route : routes) {
            if (route->findChild<QLabel *>(u"appDialogMessage"_s))
                return route;
        }
        return nullptr;
    }
    // Empty when no question is shown, so a comparison fails with a readable difference and no
    // null pointer is followed.
    QString questionText() const
    {
        QWidget *shown = question();
        auto *label = shown ? shown->findChild<QLabel *>(u"appDialogMessage"_s) : nullptr;
        return label ? label->text() : QString();
    }

    // The window has to be active, since focus and key events are tested. A QVERIFY that fails in
    // here leaves this helper only; the test is marked as failed but goes on.
    void openWindow(QSize size) { QVERIFY(showWindow(size, test::Shown::active)); }

    // The form's lead sources and custom field definitions are in: every input it builds is there.
    [[nodiscard]] bool formLoaded() const
    {
        // Runs the event loop until the lead source box exists, the loading mark is gone and the
        // box has its 2 entries, the two sources scripted in init. The box is tested for null
        // before its count is read, so the order of the conditions matters.
        return QTest::qWaitFor([this] { return find(u"contactLeadSource"_s) && !find(u"contactCfLoading"_s)
                                             && find<QComboBox>(u"contactLeadSource"_s)->count() == 2; });
    }

    // The form, once loaded; a test checks formLoaded() before it reads the form.
    QCoro::Task<bool> openLoaded(std::optional<Contact> contact = std::nullopt)
    {
        // A plain function and not a coroutine: it starts the form, waits for it to load, and
        // hands back the task still running. The task ends only when the form closes, so awaiting
        // it here would block the test.
        auto task = contact_form::open(window.get(), std::move(contact));
        // QVERIFY returns without a value and cannot be used in a function that returns a task. So
        // this only warns, and the caller's own formLoaded() check fails the test.
        if (!formLoaded())
            qWarning("the form did not finish loading");
        return task;
    }

    // Replaces what the input holds: typing Bee-Cho over the stored Bee sends Bee-Cho.
    void type(const QString &name, const QString &text) { typeInto(find<QLineEdit>(name), text); }
    void choose(const QString &name, const QString &itemText) { chooseText(find<QComboBox>(name), itemText); }
    // For push buttons only. The dialog's close button is a QToolButton and has to be clicked
    // directly.
    void click(const QString &name) { clickOn(find<QPushButton>(name)); }

    // The last body sent to a route.
    void scriptSave(const QByteArray &defs = "[]", const Json &duplicates = duplicateReply(0, 0))
    {
        // Scripts the requests of a save from start to end: the definitions, the duplicate check,
        // and both the create and the edit route. Because both are there, a test can tell that the
        // wrong one was not used. By default there are no custom fields and no matches.
        server->onJson(GET, kDefs, test::envelope(test::j(defs)));
        server->onJson(GET, kDuplicate, duplicates);
        server->onJson(POST, kContacts, test::envelope(test::j(R"({"id": 50})")));
        server->onJson(PUT, kContact42, test::envelope(test::j(R"({"id": 42})")));
    }


private Q_SLOTS:
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        startClient();
        // The signed-in user is number 7, whom a new contact gets as its assignee by default.
        QVERIFY(signIn(u"manager"_s, {}, companyData()));
    }

    void init()
    {
        // Routes and recorded requests are dropped first, so the counts in each row start from
        // zero and a reply left over from the row before cannot answer.
        server->clearRoutes();
        forgetRequests();
        server->onJson(GET, kBootstrap, bootstrapReply());
        server->onJson(GET, kSources, test::envelope(test::j(R"([{"id": 5, "source_name": "Instagram"},
                                                                  {"id": 6, "source_name": "Referral"}])")));
        // Definitions kept from an earlier test would be used in place of the ones this test
        // scripts, so the cache must be empty before a form opens.
        CustomFieldsCache::clear();
        openWindow(QSize(1000, 800));
    }

    void cleanup()
    {
        // The window goes first and the events are drained after it, so what its destruction
        // leaves in the queue is handled before the next test opens a window.
        window.reset();
        test::drainEvents();
    }

    void createSendsEveryKey_data()
    {
        QTest::addColumn<bool>("fill");
        // The whole body is compared as text, so a key that is missing, added or of another type
        // fails too.
        QTest::addColumn<QString>("expected");
        // Names, e-mail and notes are typed with blanks around them and expected without. The
        // consents start out checked, so the one click on SMS gives false.
        QTest::newRow("everything filled") << true
            << dumped(test::j(R"({"contact_type": "customer", "first_name": "Ann", "last_name": "Bee",
                "email": "ann@shop.am", "phone": "012345678", "mobile": "+37499123456",
                "contact_company_name": "Shop LLC", "job_title": "CEO", "status_id": 2, "lead_source_id": 6,
                "notes": "call after 6", "email_consent": true, "sms_consent": false, "phone_consent": true,
                "custom_fields": {"size": "XL"}, "assigned_to_ids": [7], "assigned_to": 7})"));
        // Inputs left blank go out as null and not as empty strings. The type defaults to lead,
        // all three consents to true, and the assignee to the signed-in user, with assigned_to
        // repeating the first id of the list.
        QTest::newRow("a first name only: the rest as null") << false
            << dumped(test::j(R"({"contact_type": "lead", "first_name": "Ann", "last_name": null, "email": null,
                "phone": null, "mobile": null, "contact_company_name": null, "job_title": null, "status_id": null,
                "lead_source_id": null, "notes": null, "email_consent": true, "sms_consent": true,
                "phone_consent": true, "custom_fields": {}, "assigned_to_ids": [7], "assigned_to": 7})"));
    }

    void createSendsEveryKey()
    {
        QFETCH(bool, fill);
        QFETCH(QString, expected);
        scriptSave(kSizeDef);
        auto task = openLoaded();
        QVERIFY(formLoaded());
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), i18n::tr(u"contacts.new"_s));
        QCOMPARE(find<QPushButton>(u"contactSave"_s)->text(), i18n::tr(u"contacts.create"_s));
        QCOMPARE(find<QComboBox>(u"contactType"_s)->currentText(), i18n::tr(u"contacts.lead"_s));
        if (fill) {
            type(u"contactFirstName"_s, u"  Ann "_s);
            type(u"contactLastName"_s, u"Bee "_s);
            type(u"contactEmail"_s, u" ann@shop.am "_s);
            type(u"contactMobile"_s, u"+37499123456"_s);
            type(u"contactCompany"_s, u"Shop LLC"_s);
            type(u"contactJobTitle"_s, u"CEO"_s);
            // The type has to be chosen before the status, because Active is a customer status and
            // a lead is not offered it.
            choose(u"contactType"_s, i18n::tr(u"contacts.customer"_s));
            choose(u"contactStatus"_s, u"Active"_s);
            choose(u"contactLeadSource"_s, u"Referral"_s);
            type(u"contactPhone"_s, u"012345678"_s);
            QTest::keyClicks(find<QPlainTextEdit>(u"contactNotes"_s), u" call after 6 "_s);
            find<QCheckBox>(u"contactSmsConsent"_s)->click();
            type(u"cfInput_size"_s, u"XL"_s);
        } else {
            type(u"contactFirstName"_s, u"Ann"_s);
        }
        click(u"contactSave"_s);
        // The task gives true once the contact is saved and the form has closed, so the requests
        // can be read without further waiting.
        test::expectValue(test::await(std::move(task)), true);

        QCOMPARE(dumped(lastBody(POST, kContacts)), expected);
        const auto checks = server->requestsTo(GET, kDuplicate);
        QCOMPARE(checks.size(), fill ? 1 : 0);   // nothing to compare without e-mail, phone and mobile
        if (fill) {
            // The list also fixes the order of the parameters and shows that a new contact sends
            // no exclude_id. Full decoding turns escaped characters, such as an encoded plus sign,
            // back into what was typed.
            QList<std::pair<QString, QString>> expectedQuery{{u"first_name"_s, u"Ann"_s}, {u"last_name"_s, u"Bee"_s},
                {u"email"_s, u"ann@shop.am"_s}, {u"phone"_s, u"012345678"_s}, {u"mobile"_s, u"+37499123456"_s}};
            QCOMPARE(checks.first().query.queryItems(QUrl::FullyDecoded), expectedQuery);
        }
    }

    void editSendsThePut_data()
    {
        QTest::addColumn<bool>("changeType");
        QTest::addColumn<QString>("expected");
        // A stored status and source that the form cannot show must not be lost by saving
        // something else: 2 and 77 go back as they came. So does "legacy", which has no
        // definition, and assignee 99, whom no user matches.
        QTest::newRow("type kept: the unoffered status is sent unchanged") << false
            << dumped(test::j(R"({"contact_type": "lead", "first_name": "Ann", "last_name": "Bee-Cho",
                "email": "ann@shop.am", "phone": "012345678", "mobile": null, "contact_company_name": "Shop",
                "job_title": null, "status_id": 2, "lead_source_id": 77, "notes": "VIP", "email_consent": true,
                "sms_consent": false, "phone_consent": false, "custom_fields": {"size": "L", "legacy": "x"},
                "assigned_to_ids": [8, 99], "assigned_to": 8})"));
        // A status belongs to a contact type, so a change of type sends null for it. Lead source
        // 77 does not depend on the type and stays.
        QTest::newRow("type changed: the status is dropped") << true
            << dumped(test::j(R"({"contact_type": "customer", "first_name": "Ann", "last_name": "Bee-Cho",
                "email": "ann@shop.am", "phone": "012345678", "mobile": null, "contact_company_name": "Shop",
                "job_title": null, "status_id": null, "lead_source_id": 77, "notes": "VIP", "email_consent": true,
                "sms_consent": false, "phone_consent": false, "custom_fields": {"size": "L", "legacy": "x"},
                "assigned_to_ids": [8, 99], "assigned_to": 8})"));
    }

    void editSendsThePut()
    {
        QFETCH(bool, changeType);
        QFETCH(QString, expected);
        scriptSave(kSizeDef);
        auto task = openLoaded(storedLead());
        QVERIFY(formLoaded());
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), i18n::tr(u"contacts.editTitle"_s));
        QCOMPARE(find<QPushButton>(u"contactSave"_s)->text(), i18n::tr(u"common.saveChanges"_s));
        QCOMPARE(find<QLineEdit>(u"contactFirstName"_s)->text(), u"Ann"_s);
        // A stored null shows as an empty input and has to go back as null.
        QCOMPARE(find<QLineEdit>(u"contactMobile"_s)->text(), QString());
        QCOMPARE(find<QPlainTextEdit>(u"contactNotes"_s)->toPlainText(), u"VIP"_s);
        QCOMPARE(find<QLineEdit>(u"cfInput_size"_s)->text(), u"L"_s);
        // Neither the customer status nor the unknown source is offered to a lead: no choice shows.
        auto *status = find<QComboBox>(u"contactStatus"_s);
        QCOMPARE(status->count(), 2);
        // An index of -1 means that the box shows no choice. If it fell back to the first entry,
        // saving would replace the stored status with New.
        QCOMPARE(status->currentIndex(), -1);
        QCOMPARE(find<QComboBox>(u"contactLeadSource"_s)->currentIndex(), -1);
        QVERIFY(find<QCheckBox>(u"contactEmailConsent"_s)->isChecked());
        QVERIFY(!find<QCheckBox>(u"contactSmsConsent"_s)->isChecked());
        QVERIFY(!find<QCheckBox>(u"contactPhoneConsent"_s)->isChecked());

        type(u"contactLastName"_s, u"Bee-Cho"_s);
        if (changeType) {
            choose(u"contactType"_s, i18n::tr(u"contacts.customer"_s));
            // The same box is refilled for the new type. The stored status 2 is Active and is now
            // on offer, yet nothing is selected, since the change of type has dropped it.
            QCOMPARE(status->itemText(0), u"Active"_s);
            QCOMPARE(status->itemText(1), u"Hot"_s);
            QCOMPARE(status->currentIndex(), -1);
        }
        click(u"contactSave"_s);
        test::expectValue(test::await(std::move(task)), true);

        QCOMPARE(dumped(lastBody(PUT, kContact42)), expected);
        QVERIFY(server->requestsTo(POST, kContacts).isEmpty());
        const auto checks = server->requestsTo(GET, kDuplicate);
        QCOMPARE(checks.size(), 1);
        // The contact's own id is sent so that it is not reported as a duplicate of itself.
        QCOMPARE(checks.first().queryValue(u"exclude_id"_s), u"42"_s);
        // An input without a value is left out of the query altogether, not sent as an empty
        // parameter.
        QVERIFY(!checks.first().hasQuery(u"mobile"_s));
    }

    void inputsAreCheckedOnSave_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");     // after the input filter
        QTest::addColumn<QString>("error");     // the message key, empty when valid
        QTest::addColumn<QString>("bodyKey");
        QTest::newRow("e-mail without a domain dot") << u"contactEmail"_s << u"ann@shop"_s << u"ann@shop"_s
                                                      << u"validate.email"_s << u"email"_s;
        // The e-mail input keeps the blanks as typed; they are trimmed for the check and for the
        // body.
        QTest::newRow("e-mail with blanks around") << u"contactEmail"_s << u"  ann@shop.am "_s << u"  ann@shop.am "_s
                                                    << QString() << u"email"_s;
        // Seven digits after the plus, where the number that passes in the next row has eleven.
        QTest::newRow("mobile too short") << u"contactMobile"_s << u"+3749912"_s << u"+3749912"_s
                                          << u"validate.mobile"_s << u"mobile"_s;
        // The filter drops the space, the hyphen and the letter while typing and keeps the leading
        // plus, so "+374 99-12a3456" becomes "+37499123456".
        QTest::newRow("mobile typed with separators") << u"contactMobile"_s << u"+374 99-12a3456"_s
                                                       << u"+37499123456"_s << QString() << u"mobile"_s;
        // Nine digits like the valid 012345678, so the first digit alone makes it wrong.
        QTest::newRow("phone not starting with 0") << u"contactPhone"_s << u"123456789"_s << u"123456789"_s
                                                   << u"validate.phone"_s << u"phone"_s;
        QTest::newRow("phone typed with letters") << u"contactPhone"_s << u"01a2-345678"_s << u"012345678"_s
                                                  << QString() << u"phone"_s;
        // The import's sample number, as the import takes it: one rule for both.
        QTest::newRow("phone with its country code") << u"contactPhone"_s << u"+374 10 123456"_s << u"+37410123456"_s
                                                     << QString() << u"phone"_s;
        // The plus is accepted in a phone number, but 7 digits are too few beside the 11 of the
        // row above.
        QTest::newRow("phone with a plus too short") << u"contactPhone"_s << u"+3741012"_s << u"+3741012"_s
                                                     << u"validate.phone"_s << u"phone"_s;
    }

    void inputsAreCheckedOnSave()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        QFETCH(QString, bodyKey);
        scriptSave();
        auto task = openLoaded();
        QVERIFY(formLoaded());
        type(field, typed);
        QCOMPARE(find<QLineEdit>(field)->text(), shown);
        // The error line belongs to its input by name, as in contactEmailError, and exists from
        // the start in a hidden state.
        auto *errorLine = find<QLabel>(field + u"Error"_s);
        QVERIFY(errorLine->isHidden());   // checked only when saving
        click(u"contactSave"_s);
        if (error.isEmpty()) {
            test::expectValue(test::await(std::move(task)), true);
            // The body holds the filtered and trimmed text, not the keys that were typed. No first
            // name was entered, so one contact detail is enough for a save.
            QCOMPARE(lastBody(POST, kContacts).at(bodyKey.toStdString()), Json(shown.trimmed()));
            return;
        }
        // Read straight after the click with no waiting, so the input checks must run before the
        // first request is sent.
        QVERIFY(errorLine->isVisible());
        QCOMPARE(errorLine->text(), i18n::tr(error));
        // Plain text keeps any markup characters in a message from being rendered as formatting.
        QCOMPARE(errorLine->textFormat(), Qt::PlainText);
        QCOMPARE(asked(GET, kDuplicate), 0);
        QCOMPARE(asked(POST, kContacts), 0);
        QVERIFY(server->requestsTo(GET, kDuplicate).isEmpty());
        QVERIFY(server->requestsTo(POST, kContacts).isEmpty());
        // The focus goes to the faulty input, so the user can correct it at once.
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>(field));
        // Fixed, the same form saves.
        type(field, field == u"contactEmail" ? u"ann@shop.am"_s : field == u"contactMobile" ? u"+37499123456"_s
                                                                                           : u"012345678"_s);
        click(u"contactSave"_s);
        test::expectValue(test::await(std::move(task)), true);
    }

    void requiredCustomFieldStopsTheSave()
    {
        scriptSave(kRequiredSizeDef);
        auto task = openLoaded();
        QVERIFY(formLoaded());
        // With a first name given, the empty required field is the one thing left that can stop
        // the save.
        type(u"contactFirstName"_s, u"Ann"_s);
        click(u"contactSave"_s);
        // The message is the general "required" text followed by the field's label, and it stands
        // at the field's own input.
        QTRY_COMPARE(faultShown(find(u"cfInput_size"_s)), i18n::tr(u"validate.required"_s) + u": Size"_s);
        QCOMPARE(asked(POST, kContacts), 0);
        QVERIFY(server->requestsTo(POST, kContacts).isEmpty());
        type(u"cfInput_size"_s, u"M"_s);
        click(u"contactSave"_s);
        test::expectValue(test::await(std::move(task)), true);
        QCOMPARE(dumped(lastBody(POST, kContacts).at("custom_fields")), u"{\"size\":\"M\"}"_s);
    }

    void duplicateGuard_data()
    {
        QTest::addColumn<int>("blocking");
        QTest::addColumn<int>("warning");
        QTest::addColumn<bool>("checkFails");
        QTest::addColumn<QString>("answer");     // how the question is answered; empty: none is asked
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saved");
        // Matches are named as the full name with the contact type in brackets. Bob Cho is the
        // first usable entry in the scripted lists, so he is the one named in each question.
        const QString bob = u"Bob Cho ("_s + i18n::tr(u"contacts.customer"_s) + u")"_s;
        const QString blocked = i18n::contactsText("c2.dupBlockedMsg").replace(u"{name}"_s, bob);
        const QString oneWarning = i18n::contactsText("c2.dupWarnMsg").replace(u"{name}"_s, bob).replace(u"{more}"_s, QString());
        // Of three usable matches the first is named and the other 3 - 1 = 2 are given as a
        // number. The match with a blank name counts among them.
        const QString threeWarnings = i18n::contactsText("c2.dupWarnMsg").replace(u"{name}"_s, bob)
                                          .replace(u"{more}"_s, i18n::contactsText("c2.dupMore").replace(u"{n}"_s, u"2"_s));
        QTest::newRow("no match") << 0 << 0 << false << QString() << QString() << true;
        QTest::newRow("blocking match") << 1 << 0 << false << u"ok"_s << blocked << false;
        // With both kinds present one question is asked, the blocking one, and the warnings are
        // not brought up after it.
        QTest::newRow("blocking wins over warnings") << 1 << 3 << false << u"ok"_s << blocked << false;
        QTest::newRow("one warning, saved anyway") << 0 << 1 << false << u"confirm"_s << oneWarning << true;
        QTest::newRow("three warnings, cancelled") << 0 << 3 << false << u"cancel"_s << threeWarnings << false;
        QTest::newRow("warning dismissed with Escape") << 0 << 1 << false << u"escape"_s << oneWarning << false;
        // The check is an aid and not a condition: when it answers with an error, the contact is
        // saved without a question.
        QTest::newRow("check fails: saved") << 0 << 0 << true << QString() << QString() << true;
    }

    void duplicateGuard()
    {
        QFETCH(int, blocking);
        QFETCH(int, warning);
        QFETCH(bool, checkFails);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        // Here the check answers with status 500, which scriptSave cannot set up, so the routes
        // are scripted one by one.
        if (checkFails) {
            server->onJson(GET, kDefs, test::envelope(Json::array()));
            server->onJson(GET, kDuplicate, test::failure("Internal error"), 500);
            server->onJson(POST, kContacts, test::envelope(Json::object()));
        } else {
            scriptSave("[]", duplicateReply(blocking, warning));
        }
        auto task = contact_form::open(window.get(), std::nullopt);
        QTRY_VERIFY(find(u"contactFirstName"_s));
        type(u"contactFirstName"_s, u"Bob"_s);
        // The check is skipped when there is no e-mail, phone or mobile, so an address is needed
        // for the question to come up.
        type(u"contactEmail"_s, u"bob@cho.am"_s);
        click(u"contactSave"_s);
        if (!answer.isEmpty()) {
            // The question appears only after the reply to the duplicate check, so it has to be
            // waited for.
            QTRY_VERIFY(question());
            QCOMPARE(questionText(), message);
            // The form stays busy while the question is open, so a second save cannot start behind
            // it.
            QVERIFY(!find<QPushButton>(u"contactSave"_s)->isEnabled());
            // Three ways to answer: Escape, the cancel button, and the confirm button, which
            // serves both the "ok" of the blocking alert and the "confirm" of the warning.
            if (answer == u"escape")
                QTest::keyClick(question(), Qt::Key_Escape);
            else
                QTest::mouseClick(question()->findChild<QPushButton *>(answer == u"cancel" ? u"appDialogCancel"_s
                                                                                         : u"appDialogConfirm"_s),
                                  Qt::LeftButton);
            // The dialog must be gone before the form is used again.
            QTRY_VERIFY(!question());
        }
        if (saved) {
            test::expectValue(test::await(std::move(task)), true);
            QCOMPARE(server->requestsTo(POST, kContacts).size(), 1);
            return;
        }
        // Refused: the form stays as typed and can be closed or saved again.
        QTRY_VERIFY(find<QPushButton>(u"contactSave"_s)->isEnabled());
        QVERIFY(find<QPushButton>(u"contactCancel"_s)->isEnabled());
        QCOMPARE(find<QLineEdit>(u"contactFirstName"_s)->text(), u"Bob"_s);
        QVERIFY(server->requestsTo(POST, kContacts).isEmpty());
        // Closing after a refusal gives false, so the caller knows that nothing was saved.
        click(u"contactCancel"_s);
        test::expectValue(test::await(std::move(task)), false);
    }

    void failureKeepsTheInput_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server's text") << QByteArray(R"({"success": false, "error": "Email is taken"})")
                                       << u"Email is taken"_s;
        // The code decides the text here: duplicate_blocked shows the app's translated message and
        // not the server's "dup".
        QTest::newRow("duplicate refused by the server")
            << QByteArray(R"({"success": false, "error": "dup", "code": "duplicate_blocked"})")
            << i18n::tr(u"contacts.duplicate"_s);
    }

    void failureKeepsTheInput()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        server->onJson(GET, kDefs, test::envelope(Json::array()));
        server->onJson(GET, kDuplicate, duplicateReply(0, 0));
        // Two replies are scripted for one route and used in turn: the first save is refused with
        // 422, the second succeeds.
        server->onJson(POST, kContacts, test::j(reply), 422);
        server->onJson(POST, kContacts, test::envelope(Json::object()));
        auto task = contact_form::open(window.get(), std::nullopt);
        QTRY_VERIFY(find(u"contactFirstName"_s));
        type(u"contactFirstName"_s, u"Ann"_s);
        type(u"contactEmail"_s, u"ann@shop.am"_s);
        click(u"contactSave"_s);
        QTRY_VERIFY(SnackBar::current(window.get()));
        QCOMPARE(SnackBar::current(window.get())->message(), shown);
        QVERIFY(form());
        QCOMPARE(find<QLineEdit>(u"contactFirstName"_s)->text(), u"Ann"_s);
        QCOMPARE(find<QLineEdit>(u"contactEmail"_s)->text(), u"ann@shop.am"_s);
        QVERIFY(find<QPushButton>(u"contactSave"_s)->isEnabled());
        // Pressed again without touching an input, so what is sent the second time shows what the
        // form kept.
        click(u"contactSave"_s);
        test::expectValue(test::await(std::move(task)), true);
        const auto posts = server->requestsTo(POST, kContacts);
        QCOMPARE(posts.size(), 2);
        // Equal bodies mean that the failed save changed nothing in the form, including the parts
        // that are not visible.
        QCOMPARE(posts.at(0).body, posts.at(1).body);
    }

    void secondSubmitWhileSavingIsIgnored()
    {
        server->onJson(GET, kDefs, test::envelope(Json::array()));
        // The delays, 200 ms for the check and 300 ms for the save, hold the form busy long enough
        // for the second attempts to fall within the first.
        server->on(GET, kDuplicate, test::ScriptedReply::json(duplicateReply(0, 0)).delayed(200));
        server->on(POST, kContacts, test::ScriptedReply::json(test::envelope(Json::object())).delayed(300));
        auto task = contact_form::open(window.get(), std::nullopt);
        QTRY_VERIFY(find(u"contactFirstName"_s));
        type(u"contactEmail"_s, u"ann@shop.am"_s);
        auto *save = find<QPushButton>(u"contactSave"_s);
        click(u"contactSave"_s);
        // Read without waiting: the buttons must be off before the click handler returns to the
        // event loop, or a quick second click would get through.
        QVERIFY(!save->isEnabled());
        QVERIFY(!find<QPushButton>(u"contactCancel"_s)->isEnabled());
        click(u"contactSave"_s);
        // A disabled button ignores clicks by itself, but Return in an input is another way to
        // submit, so this is what puts the busy guard to the test.
        QTest::keyClick(find<QLineEdit>(u"contactEmail"_s), Qt::Key_Return);
        test::expectValue(test::await(std::move(task)), true);
        // One check and one save, counted after the form has closed, when both delayed replies
        // have been used.
        QCOMPARE(asked(GET, kDuplicate), 1);
        QCOMPARE(asked(POST, kContacts), 1);
        QCOMPARE(server->requestsTo(GET, kDuplicate).size(), 1);
        QCOMPARE(server->requestsTo(POST, kContacts).size(), 1);
    }

    void storedCustomValuesSurvive_data()
    {
        QTest::addColumn<QString>("definitions");   // "slow", "failing" or "loaded"
        QTest::addColumn<QString>("expected");
        // Without definitions there are no custom inputs, so the stored values must go back
        // untouched, not as an empty object.
        QTest::newRow("saved before the definitions arrive") << u"slow"_s << u"{\"size\":\"L\",\"legacy\":\"x\"}"_s;
        QTest::newRow("definitions failed to load") << u"failing"_s << u"{\"size\":\"L\",\"legacy\":\"x\"}"_s;
        // The values are merged: "size" comes from its input, and "legacy" is carried over from
        // the stored contact.
        QTest::newRow("shown field edited, unshown kept") << u"loaded"_s << u"{\"size\":\"M\",\"legacy\":\"x\"}"_s;
    }

    void storedCustomValuesSurvive()
    {
        QFETCH(QString, definitions);
        QFETCH(QString, expected);
        server->onJson(GET, kDuplicate, duplicateReply(0, 0));
        server->onJson(PUT, kContact42, test::envelope(Json::object()));
        // The held reply stays back until it is released at the end of the test, so the form is
        // saved while it still waits for the definitions.
        if (definitions == u"slow")
            server->on(GET, kDefs, test::ScriptedReply::json(test::envelope(test::j(kSizeDef))).held());
        else if (definitions == u"failing")
            server->onJson(GET, kDefs, test::failure("Internal error"), 500);
        else
            server->onJson(GET, kDefs, test::envelope(test::j(kSizeDef)));
        auto task = contact_form::open(window.get(), storedLead());
        // Waits for the first input alone. formLoaded() would wait for the loading mark to go,
        // which does not happen while the definitions are held.
        QTRY_VERIFY(find(u"contactFirstName"_s));
        if (definitions == u"slow") {
            QVERIFY(find(u"contactCfLoading"_s));
        } else {
            QTRY_VERIFY(!find(u"contactCfLoading"_s));
            if (definitions == u"loaded")
                type(u"cfInput_size"_s, u"M"_s);
        }
        click(u"contactSave"_s);
        test::expectValue(test::await(std::move(task)), true);
        QCOMPARE(dumped(lastBody(PUT, kContact42).at("custom_fields")), expected);
        if (definitions == u"slow") {   // the definitions land on a closed form
            // The reply is let go after the form has closed and is then waited for, so the code
            // that receives it runs with no form left to fill.
            QVERIFY(server->release(GET, kDefs));
            QVERIFY(taken->waitFor(GET, kDefs, 1));
        }
    }

    void opensFocusedAndClosesWithoutSaving_data()
    {
        QTest::addColumn<QString>("how");
        // All three ways of closing must end alike: the task gives false, the form goes away and
        // no request is sent, although an input was changed.
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("cancel button") << u"cancel"_s;
        QTest::newRow("close button") << u"close"_s;
    }

    void opensFocusedAndClosesWithoutSaving()
    {
        QFETCH(QString, how);
        scriptSave();
        auto task = openLoaded(storedLead());
        QVERIFY(formLoaded());
        auto *first = find<QLineEdit>(u"contactFirstName"_s);
        // The focus is set some time after the form is shown, so it is waited for and not read
        // once.
        QTRY_COMPARE(QApplication::focusWidget(), first);
        type(u"contactFirstName"_s, u"Changed"_s);
        if (how == u"escape")
            QTest::keyClick(first, Qt::Key_Escape);
        else if (how == u"cancel")
            click(u"contactCancel"_s);
        else
            QTest::mouseClick(find<QToolButton>(u"dialogShellClose"_s), Qt::LeftButton);
        test::expectValue(test::await(std::move(task)), false);
        QTRY_VERIFY(!form());
        QVERIFY(server->requestsTo(PUT, kContact42).isEmpty());
        QVERIFY(server->requestsTo(GET, kDuplicate).isEmpty());
    }

    void assigneesKeepTheirOrder()
    {
        scriptSave();
        Contact contact = storedLead();
        // The order matters, since the first id is the primary assignee. It differs from the
        // users' order, and 99 belongs to no user.
        contact.assigneeIds = {8, 99, 7};
        auto task = openLoaded(contact);
        QVERIFY(formLoaded());
        auto *label = find<ElidedLabel>(u"contactAssigneesLabel"_s);
        // The label names the first two and counts the rest: 3 - 2 = 1. An id without a user is
        // shown as its number.
        QCOMPARE(label->text(), u"Bob Cho, #99 +1"_s);
        QVERIFY(!find(u"assigneeRow_7"_s));   // closed
        click(u"contactAssignees"_s);
        QVERIFY(find(u"contactAssigneeList"_s)->isVisible());

        // Every user in the company's order, then the chosen id no user has.
        QStringList order;
        for (auto *row : find(u"contactAssigneeList"_s)->findChildren<QPushButton *>())
            order.append(row->objectName());
        // The list keeps the company's order and not the order of choice, so 7 comes before 8 here
        // although 8 is primary.
        QCOMPARE(order, (QStringList{u"assigneeRow_7"_s, u"assigneeRow_8"_s, u"assigneeRow_9"_s, u"assigneeRow_99"_s}));
        // Gives a marker text when the row or its label is missing, so the comparison tells that
        // apart from initials that are empty.
        const auto initials = [this](const QString &row) {
            const QWidget *shownRow = find(row);
            const auto *label = shownRow ? shownRow->findChild<QLabel *>(u"assigneeInitials"_s) : nullptr;
            return label ? label->text() : u"(no initials)"_s;
        };
        for (const QString &row : order)
            QVERIFY2(find(row)->findChild<QLabel *>(u"assigneeInitials"_s)
                         && find(row)->findChild<QLabel *>(u"assigneePrimary"_s),
                     qPrintable(row));
        QCOMPARE(initials(u"assigneeRow_8"_s), u"BC"_s);
        // This user has no last name, so a single letter is left. The unknown id in the next line
        // gets "#" in place of letters.
        QCOMPARE(initials(u"assigneeRow_9"_s), u"C"_s);
        QCOMPARE(initials(u"assigneeRow_99"_s), u"#"_s);
        // Each row has the primary mark, and it is hidden where it does not apply. So the hidden
        // state is read, not whether the label exists.
        const auto primary = [this](const QString &row) {
            return !find(row)->findChild<QLabel *>(u"assigneePrimary"_s)->isHidden();
        };
        QVERIFY(primary(u"assigneeRow_8"_s));
        QVERIFY(!primary(u"assigneeRow_7"_s));
        QVERIFY(find<QPushButton>(u"assigneeRow_99"_s)->isChecked());
        QVERIFY(!find<QPushButton>(u"assigneeRow_9"_s)->isChecked());

        // Removing the primary one makes the next one primary.
        click(u"assigneeRow_8"_s);
        // The ids are now 99 and 7. Both fit in the label, so the count at its end disappears.
        QCOMPARE(label->text(), u"#99, Ann Bee"_s);
        QVERIFY(primary(u"assigneeRow_99"_s));
        // A user chosen later goes to the end, giving 99, 7, 9. The primary one stays and the
        // label counts one more again.
        click(u"assigneeRow_9"_s);
        QCOMPARE(label->text(), u"#99, Ann Bee +1"_s);
        click(u"contactSave"_s);
        test::expectValue(test::await(std::move(task)), true);
        const Json body = lastBody(PUT, kContact42);
        QCOMPARE(dumped(body.at("assigned_to_ids")), u"[99,7,9]"_s);
        QCOMPARE(body.at("assigned_to"), Json(99));
    }

    void nobodyAssigned()
    {
        scriptSave();
        auto task = openLoaded();
        QVERIFY(formLoaded());
        auto *label = find<ElidedLabel>(u"contactAssigneesLabel"_s);
        QCOMPARE(label->text(), u"Ann Bee"_s);   // the signed-in user by default
        click(u"contactAssignees"_s);
        // User 7 is already chosen, so a click on the row removes the choice.
        click(u"assigneeRow_7"_s);
        QCOMPARE(label->text(), i18n::tr(u"common.unassigned"_s));
        // A last name alone is enough to let the form be saved.
        type(u"contactLastName"_s, u"Bee"_s);
        click(u"contactSave"_s);
        test::expectValue(test::await(std::move(task)), true);
        const Json body = lastBody(POST, kContacts);
        // With nobody chosen the list is sent empty and assigned_to as null, so the default
        // assignee must not come back on saving.
        QCOMPARE(dumped(body.at("assigned_to_ids")), u"[]"_s);
        QVERIFY(body.at("assigned_to").is_null());
    }

    void followsTheBootstrap()
    {
        scriptSave();
        auto task = openLoaded();
        QVERIFY(formLoaded());
        // The pointer is kept across both refreshes, so the form must refill this same box and not
        // build a new one.
        auto *status = find<QComboBox>(u"contactStatus"_s);
        QCOMPARE(status->count(), 2);   // New, Hot
        // Drops the bootstrap reply from init, so the refresh gets the one with the extra status.
        server->clearRoutes();
        server->onJson(GET, kBootstrap, bootstrapReply(true));
        QVERIFY(test::await(state->refreshBootstrap()).ok());
        QCOMPARE(status->count(), 3);
        QCOMPARE(status->itemText(2), u"Cold"_s);
        server->onJson(GET, kBootstrap, bootstrapReply());
        // Also tests the way back: a status that is gone from the bootstrap must leave the open
        // form, taking it from 3 entries to 2.
        QVERIFY(test::await(state->refreshBootstrap()).ok());
        QCOMPARE(status->count(), 2);
        click(u"contactCancel"_s);
        test::expectValue(test::await(std::move(task)), false);
    }

    void rowsStackWhenNarrow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("wide") << QSize(1000, 800) << true;
        QTest::newRow("narrow") << QSize(420, 800) << false;
    }

    void rowsStackWhenNarrow()
    {
        QFETCH(QSize, window);
        QFETCH(bool, sideBySide);
        // The local size hides the fixture's window of the same name, so the window is reached
        // through the helpers. It is opened again in the row's size before the form, which is laid
        // out within it.
        openWindow(window);
        scriptSave();
        auto task = openLoaded();
        QVERIFY(formLoaded());
        // Positions are taken relative to the form, since inputs in different rows or columns may
        // have different parents.
        const auto pos = [this](const QString &name) { return find(name)->mapTo(form(), QPoint(0, 0)); };
        // Side by side means the same y and a different x; stacked means the same x and a
        // different y. The first check waits for the layout to settle, so the second can read it
        // directly.
        QTRY_COMPARE(pos(u"contactFirstName"_s).y() == pos(u"contactLastName"_s).y(), sideBySide);
        QCOMPARE(pos(u"contactFirstName"_s).x() == pos(u"contactLastName"_s).x(), !sideBySide);
        // Long texts (the consents) stack rather than push the form wider than its dialog.
        for (const QString &name : {u"contactLastName"_s, u"contactPhoneConsent"_s})
            QVERIFY2(pos(name).x() + find(name)->width() <= form()->width(), qPrintable(name));
        click(u"contactCancel"_s);
        test::expectValue(test::await(std::move(task)), false);
    }
};

// The moc include below has to follow the class, which is declared in this .cpp file and not in a
// header.
KELO_TEST_MAIN(TestContactForm)
#include "test_contact_form.moc"
