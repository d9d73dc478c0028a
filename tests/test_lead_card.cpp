// The lead card: what it loads and shows, which actions it offers to whom,
// converting behind the same question as the list, deleting with a reason,
// logging an interaction, and load failures.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "custom_fields/cache.h"
#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "screens/contacts/lead_card.h"
#include "theme.h"
#include "ui/initials_avatar.h"
#include "ui/modal_route.h"
#include "ui/network_image.h"
#include "widgets/app_dialog.h"
#include "widgets/comm_log_sheet.h"
#include "widgets/dialog_shell.h"
#include "widgets/pill.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

namespace {

// These paths carry the contact id 42 that lead() puts in its reply and open() asks for. The
// routes and the request counts both go by path, so the id has to change in all these places
// together.
const QString kContact = u"/api/v1/contacts/42"_s;
const QString kConvert = u"/api/v1/contacts/42/convert"_s;
const QString kComms = u"/api/v1/customer-interactions/communications"_s;

// The gaps are deliberate: `phone` is empty, `job_title` is null and the assignee has no last
// name, which lets showsTheContact check that blank details are left out and that the assignee
// shows as plain "Bob". There is no `recent_interactions` key either, and storedValues relies on
// that.
Json lead(const char *type = "lead")
{
    Json c = test::j(R"({"id": 42, "first_name": "Ani", "last_name": "Martirosyan", "email": "ani@mail.am",
        "mobile": "+37494889900", "phone": "", "contact_company_name": "Ani Flowers", "job_title": null,
        "city": "Yerevan", "country": "Armenia", "source_name": "Instagram", "assigned_first_name": "Bob",
        "assigned_last_name": "", "notes": "Call after 18:00", "status_name": "Hot"})");
    c["status_color"] = "#EF4444";
    c["contact_type"] = type;
    return c;
}

// Wraps the contact in the reply envelope, where it sits under `data`, and adds an empty
// interaction list beside its other fields. Tests that need two states of one contact script this
// twice with different types.
Json withType(const char *type)
{
    Json reply = test::envelope(lead(type));
    reply["data"]["recent_interactions"] = Json::array();
    return reply;
}


} // namespace

// A test scripts the server's replies, calls open(), checks the card's widgets by object name and
// hands the task to closeCard(). Widgets inside the card are reached with find(), those in a
// dialog above it with over(). QObject has to stay the first base, as moc requires.
class TestLeadCard : public QObject, test::ScreenFixture
{
    Q_OBJECT

    LeadCard *card() const { return window->findChild<LeadCard *>(u"leadCard"_s); }
    // Gives null when there is no card yet as well as when the name is not found, so it can be
    // retried inside QTRY_VERIFY while the card is still being built. An empty name matches a
    // widget of type W whatever it is called; the tests look up the DialogShell that way.
    template <typename W = QWidget>
    W *find(const QString &name) const
    {
        LeadCard *c = card();
        return c ? c->findChild<W *>(name) : nullptr;
    }
    // A widget in a route over the card (a question, a form, the log sheet).
    template <typename W>
    W *over(const QString &name) const
    {
        // Routes are searched from the window because a dialog over the card is not among the
        // card's children, so find() would miss it.
        const auto routes = window->findChildren<ModalRoute *>();
        for (ModalRoute *route : routes) {
            // The route that holds the card itself is skipped, so a name used in both places is
            // not taken from the card. Hidden routes are skipped too: a test can wait for
            // `!over(...)` to learn that a dialog has closed, even if its widgets are not deleted
            // yet.
            if (auto *w = route->findChild<W *>(name); w && route->isVisible() && !route->findChild<LeadCard *>())
                return w;
        }
        return nullptr;
    }
    int loads() const { return int(server->requestsTo(GET, kContact).size()); }

    // Not a coroutine itself: it starts the card's task, runs the event loop until the load has
    // ended and returns the task still pending, since that ends when the card closes. The caller
    // keeps it and passes it to closeCard(), or awaits it where the card closes by itself.
    QCoro::Task<> open()
    {
        auto task = lead_card::open(window.get(), 42);
        // The card may not exist on the first turns, hence the null check before isLoading().
        // Running out of time gives a warning and not a failure; the checks in the calling test
        // then have to fail.
        if (!QTest::qWaitFor([this] { return card() && !card()->isLoading(); }))
            qWarning("the card did not load");
        test::drainEvents();   // what the load built is shown a turn later
        return task;
    }
    // Rejecting the route ends the dialog, and awaiting the task afterwards lets the coroutine
    // finish while the window and the server still exist. A QVERIFY that fails in here returns
    // from this helper alone, so the calling test runs on to its next line.
    void closeCard(QCoro::Task<> task)
    {
        if (ModalRoute *route = ModalRoute::of(card()))
            route->reject();
        QVERIFY(test::await(std::move(task)).ok());
    }
    // Names come back in menu order, so a comparison checks the order as well as the choice of
    // actions. Visibility is not looked at: an action that is in the menu but hidden would be
    // listed.
    QStringList menuItems() const
    {
        const auto *menu = find<QMenu>(u"leadCardMenu"_s);
        // The marker keeps a missing menu apart from one without actions. A user without rights is
        // expected to have the second, an empty list.
        if (!menu)
            return {u"(no menu)"_s};
        QStringList names;
        for (QAction *action : menu->actions())
            names.append(action->objectName());
        return names;
    }
    // Fires the action directly, without popping up the menu, which would bring in an event loop
    // of its own. A name that is not in the menu ends in QFAIL, so a test cannot pass by
    // triggering nothing.
    void trigger(const QString &item)
    {
        const auto *menu = find<QMenu>(u"leadCardMenu"_s);
        QVERIFY(menu);
        for (QAction *action : menu->actions()) {
            if (action->objectName() == item)
                return action->trigger();
        }
        QFAIL(qPrintable(item));
    }
    // The text of a detail row's value; a marker when the row has none.
    static QString valueOf(const QWidget *row)
    {
        const auto *value = row->findChild<QLabel *>(u"value"_s);
        return value ? value->text() : u"(no value)"_s;
    }
    // Needs a loaded card, as card() is used without a null check. The texts come in the order of
    // the child widgets, which the tests compare with the order of the reply.
    QStringList texts(const QString &name) const
    {
        QStringList out;
        for (QLabel *label : card()->findChildren<QLabel *>(name))
            out.append(label->text());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        startClient();
    }

    // Runs before each test function and each of its data rows. The server is shared by the whole
    // class, so routes and recorded requests are cleared; otherwise a leftover reply could be
    // served and counts such as `loads() == 1` would be off. The two caches also outlive a test:
    // without the reset, one row's delete-reason setting or field labels could carry over to the
    // next.
    void init()
    {
        server->clearRoutes();
        server->clearRequests();
        app_dialog::resetDeleteReasonCache();
        CustomFieldsCache::clear();
        QVERIFY(signIn(u"author"_s));
        QVERIFY(showWindow(QSize(1000, 900)));
    }

    void cleanup()
    {
        // The window goes before the next init() clears the routes, and the events it leaves
        // behind are run now and not in the middle of the next test.
        window.reset();
        test::drainEvents();
    }

    // The state and the server go while the event loop can still deliver what
    // they leave behind, not in the test object's destructor.
    void cleanupTestCase()
    {
        state.reset();
        QVERIFY(QTest::qWaitFor([this] { return idle(); }));   // nothing left on its way to the server
        server.reset();
        test::drainEvents();
    }

    void showsTheContact()
    {
        Json reply = test::envelope(lead());
        // Four items for four cases: a full one, one that is no object, one with just a channel
        // and content, and an empty one. The title is the subject, else the channel's name, else a
        // dash. The subtitle takes the summary before the content, so "long text" must not show
        // up.
        reply["data"]["recent_interactions"] = test::j(R"([
            {"type_name": "Call", "direction": "inbound", "subject": "Asked for prices", "summary": "Wants the spring list",
             "content": "long text", "created_at": "2026-03-05T09:07:00Z"},
            "not an object",
            {"channel": "email", "content": "Sent the offer"},
            {}])");
        server->onJson(GET, kContact, reply);
        auto task = open();
        // Opening costs a single request, and it carries no query string.
        QCOMPARE(server->requestsTo(GET, kContact).size(), 1);
        QVERIFY(server->requestsTo(GET, kContact).first().rawQuery.isEmpty());

        // The load builds the card's body in one go: once the name shows, the rest is there.
        QLabel *name = nullptr;
        // The assignment is tried again until it gives a widget, so `name` is set once the macro
        // passes. The lookups below can then use plain QVERIFY.
        QTRY_VERIFY(name = find<QLabel>(u"leadCardName"_s));
        DialogShell *shell = nullptr;
        Pill *type = nullptr;
        Pill *status = nullptr;
        InitialsAvatar *initials = nullptr;
        QVERIFY(shell = find<DialogShell>(QString()));
        QVERIFY(type = find<Pill>(u"leadCardType"_s));
        QVERIFY(status = find<Pill>(u"leadCardStatus"_s));
        QVERIFY(initials = find<InitialsAvatar>(u"leadCardInitials"_s));
        QCOMPARE(shell->title(), u"Ani Martirosyan"_s);
        QCOMPARE(name->text(), u"Ani Martirosyan"_s);
        QCOMPARE(type->label(), i18n::tr(u"contacts.lead"_s));
        QCOMPARE(status->label(), u"Hot"_s);
        QCOMPARE(initials->shownInitials(), u"AM"_s);
        QVERIFY(!find(u"leadCardAvatar"_s));
        // Only the details that have a value, in their order; the empty phone and null job title are left out.
        QStringList rows;
        QWidget *info = nullptr;
        QVERIFY(info = find(u"leadCardInfo"_s));
        // Direct children alone are the detail rows; a deeper search would also bring up the
        // labels inside them. `mid(5)` cuts the "info_" prefix, so a row named
        // "info_contacts.city" with the value "Yerevan" is noted as "contacts.city=Yerevan".
        for (QWidget *row : info->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (row->objectName().startsWith(u"info_"))
                rows.append(row->objectName().mid(5) + u'=' + valueOf(row));
        QCOMPARE(rows, QStringList({u"contacts.mobile=+37494889900"_s, u"contacts.email=ani@mail.am"_s,
                                    u"contacts.company=Ani Flowers"_s, u"contacts.city=Yerevan"_s,
                                    u"contacts.country=Armenia"_s, u"contacts.leadSource=Instagram"_s,
                                    u"contacts.assignedTo=Bob"_s, u"contacts.notes=Call after 18:00"_s}));

        // Interactions in reply order; the item that is no object is skipped; a
        // channel shows by its name.
        QCOMPARE(texts(u"interactionTitle"_s),
                 QStringList({u"Asked for prices"_s, i18n::tr(u"comm.ch.email"_s), u"—"_s}));
        // The reply gives 09:07 in UTC while the card shows local time. Converting the expected
        // value the same way makes the check hold in whatever time zone the test runs.
        const QString at = i18n::fmtDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::UTC).toLocalTime());
        QCOMPARE(texts(u"interactionSubtitle"_s),
                 QStringList({u"Wants the spring list\n"_s + at, u"Sent the offer"_s, QString()}));
        // One pattern for both names gives a single list in row order; two searches by name would
        // lose which icon belongs to which interaction. The size is checked first because `at()`
        // needs a valid index.
        const auto icons = card()->findChildren<QLabel *>(QRegularExpression(u"^(inbound|outbound)$"_s));
        QCOMPARE(icons.size(), 3);
        QCOMPARE(icons.at(0)->objectName(), u"inbound"_s);
        QCOMPARE(icons.at(1)->objectName(), u"outbound"_s);   // no direction counts as outbound
        QVERIFY(!find(u"leadCardNoInteractions"_s));
        closeCard(std::move(task));
    }

    void storedValues_data()
    {
        QTest::addColumn<QByteArray>("extra");         // merged into the contact
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("customFields"); // "key=value"
        QTest::addColumn<bool>("noDetails");
        // The escapes stand for a JSON string whose text is itself a list, `["vip", 7]`. The card
        // has to parse it a second time, and the number in it becomes the tag "7".
        QTest::newRow("tags as the text of a list") << QByteArray("{\"tags\": \"[\\\"vip\\\", 7]\"}")
                                                    << QStringList({u"vip"_s, u"7"_s}) << QStringList() << false;
        QTest::newRow("tags as a list") << QByteArray(R"({"tags": ["wholesale"]})") << QStringList({u"wholesale"_s})
                                        << QStringList() << false;
        // Text that does not parse gives no tags at all; it is not shown as one tag "vip, new" and
        // not split at the comma.
        QTest::newRow("tags text that is no JSON") << QByteArray(R"({"tags": "vip, new"})") << QStringList()
                                                   << QStringList() << false;
        QTest::newRow("empty tag list") << QByteArray(R"({"tags": "[]"})") << QStringList() << QStringList() << false;
        // A null value keeps its row and shows a dash, unlike the contact's own details, which are
        // left out when null. The rows follow the order in the text: sorted by key, "birthday"
        // would come before "size".
        QTest::newRow("custom values as text, a null among them")
            << QByteArray("{\"custom_fields\": \"{\\\"size\\\": \\\"XL\\\", \\\"birthday\\\": null, \\\"visits\\\": 3}\"}")
            << QStringList() << QStringList({u"size=XL"_s, u"birthday=—"_s, u"visits=3"_s}) << false;
        QTest::newRow("custom values as an object") << QByteArray(R"({"custom_fields": {"vat": true}})")
                                                    << QStringList() << QStringList({u"vat=true"_s}) << false;
        // The text parses, but to a list and not to an object, so there are no names to show and
        // no rows are expected.
        QTest::newRow("custom values a list") << QByteArray(R"({"custom_fields": "[1]"})") << QStringList()
                                              << QStringList() << false;
        // Blanks the details that lead() fills in. The phone, the job title and the assignee's
        // last name are blank there already, so nothing is left and the note about missing details
        // has to appear.
        QTest::newRow("no details at all")
            << QByteArray(R"({"email": null, "mobile": null, "contact_company_name": null, "city": null,
                             "country": null, "source_name": null, "assigned_first_name": null, "notes": ""})")
            << QStringList() << QStringList() << true;
    }

    void storedValues()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, customFields);
        QFETCH(bool, noDetails);
        Json contact = lead();
        // `update` replaces the keys named in `extra` and keeps the rest of the contact. A null in
        // `extra` is stored as null; it does not remove the key.
        contact.update(test::j(extra));
        server->onJson(GET, kContact, test::envelope(contact));
        auto task = open();
        QStringList shownTags;
        for (Pill *pill : card()->findChildren<Pill *>(u"leadCardTag"_s))
            shownTags.append(pill->label());
        QCOMPARE(shownTags, tags);
        QStringList shownFields;
        // The box may be missing when there are no custom values. Both a missing box and one
        // without rows count as an empty list here.
        if (QWidget *box = find(u"leadCardCustomFields"_s)) {
            for (QWidget *row : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (row->objectName().startsWith(u"cf_"))
                    shownFields.append(row->objectName().mid(3) + u'=' + valueOf(row));
        }
        QCOMPARE(shownFields, customFields);
        QCOMPARE(find(u"leadCardNoDetails"_s) != nullptr, noDetails);
        QVERIFY(find(u"leadCardNoInteractions"_s));   // no recent_interactions: none
        closeCard(std::move(task));
    }

    // A stored value is named by its field's label in the company's definitions;
    // a value without one (no definition, or one with no label) by its name made readable.
    void customFieldsTakeTheirLabels_data()
    {
        QTest::addColumn<QByteArray>("defs");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("defined") << QByteArray(R"([{"id": 1, "field_name": "preferred_language", "field_label": "Նախընտրած լեզու"},
                                                   {"id": 2, "field_name": "visits", "field_label": "Այցեր"}])")
                                 << QStringList{u"Նախընտրած լեզու"_s, u"Այցեր"_s};
        // Covers both ways to the fallback in one row: `preferred_language` has a definition whose
        // label is just a space, and `visits` has no definition. The readable name turns the
        // underscore into a space and starts with a capital.
        QTest::newRow("a label missing or blank")
            << QByteArray(R"([{"id": 1, "field_name": "preferred_language", "field_label": " "}])")
            << QStringList{u"Preferred language"_s, u"Visits"_s};
        QTest::newRow("no definitions") << QByteArray("[]") << QStringList{u"Preferred language"_s, u"Visits"_s};
    }

    void customFieldsTakeTheirLabels()
    {
        QFETCH(QByteArray, defs);
        QFETCH(QStringList, captions);
        Json contact = lead();
        contact["custom_fields"] = test::j(R"({"preferred_language": "Armenian", "visits": 3})");
        server->onJson(GET, kContact, test::envelope(contact));
        server->onJson(GET, u"/api/v1/custom-fields"_s, test::envelope(test::j(defs)));
        auto task = open();
        QWidget *box = nullptr;
        QTRY_VERIFY((box = find(u"leadCardCustomFields"_s)));
        QStringList shown;
        for (QWidget *row : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (auto *caption = row->findChild<QLabel *>(u"caption"_s))
                shown.append(caption->text());
        }
        QCOMPARE(shown, captions);
        // The definitions are asked for under "customer" although the contact opened here is a
        // lead: both kinds of contact share one set of fields.
        QCOMPARE(server->requestsTo(GET, u"/api/v1/custom-fields"_s).first().queryValue(u"entity_type"_s), u"customer"_s);
        closeCard(std::move(task));
    }

    void avatarFallsBackToInitials()
    {
        Json contact = lead("customer");
        contact["avatar_url"] = QString(server->origin() + u"/uploads/ani.png"_s);
        // The picture's address is valid but answers 404, so the image widget exists, goes to its
        // failed state and the initials take its place. That differs from a contact without
        // `avatar_url`, which gets no image widget at all.
        server->on(GET, u"/uploads/ani.png"_s, test::ScriptedReply::raw("missing", 404));
        server->onJson(GET, kContact, test::envelope(contact));
        auto task = open();
        auto *picture = find<NetworkImage>(u"leadCardAvatar"_s);
        QVERIFY(picture);
        QTRY_COMPARE(picture->state(), NetworkImage::State::failed);
        QTRY_VERIFY(find(u"leadCardInitials"_s) && find(u"leadCardInitials"_s)->isVisible());
        QVERIFY(find<Pill>(u"leadCardType"_s));
        QCOMPARE(find<Pill>(u"leadCardType"_s)->label(), i18n::tr(u"contacts.customer"_s));
        closeCard(std::move(task));
    }

    // "author" needs no listed permissions, while "manager" has just those given. Editing takes
    // `contacts.edit`; converting takes that or `leads.edit`, and the contact must still be a
    // lead; deleting takes `contacts.delete`. Convert stands before delete in the menu.
    void actionsFollowTheRights_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("items");
        const QString convert = u"leadCardConvert"_s;
        const QString remove = u"leadCardDelete"_s;
        QTest::newRow("lead, every right") << u"lead"_s << u"author"_s << QStringList() << true
                                           << QStringList({convert, remove});
        QTest::newRow("lead, contacts.edit") << u"lead"_s << u"manager"_s << QStringList({u"contacts.edit"_s}) << true
                                             << QStringList({convert});
        QTest::newRow("lead, leads.edit converts but does not edit")
            << u"lead"_s << u"manager"_s << QStringList({u"leads.edit"_s}) << false << QStringList({convert});
        QTest::newRow("lead, no rights: nothing to convert") << u"lead"_s << u"manager"_s << QStringList() << false
                                                             << QStringList();
        QTest::newRow("customer, every right: no convert") << u"customer"_s << u"author"_s << QStringList() << true
                                                           << QStringList({remove});
        QTest::newRow("customer, contacts.delete") << u"customer"_s << u"manager"_s
                                                   << QStringList({u"contacts.delete"_s}) << false
                                                   << QStringList({remove});
        QTest::newRow("customer, no rights") << u"customer"_s << u"manager"_s << QStringList() << false
                                             << QStringList();
    }

    void actionsFollowTheRights()
    {
        QFETCH(QString, type);
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(bool, edit);
        QFETCH(QStringList, items);
        // Replaces the author that init() signed in. It has to come before open(), so that the
        // card is built under the role and permissions of this row.
        QVERIFY(signIn(role, permissions));
        server->onJson(GET, kContact, withType(type.toLatin1().constData()));
        auto task = open();
        QCOMPARE(find(u"leadCardEdit"_s)->isVisible(), edit);
        QCOMPARE(menuItems(), items);
        // Without items the menu button is hidden, though the menu itself still exists;
        // menuItems() would otherwise have given its marker.
        QCOMPARE(find(u"leadCardMore"_s)->isVisible(), !items.isEmpty());
        // Logging is offered to whoever may open the card.
        QVERIFY(find(u"leadCardLog"_s)->isVisible());
        closeCard(std::move(task));
    }

    void convertAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("refused");
        QTest::newRow("cancelled: nothing sent") << false << false;
        QTest::newRow("confirmed") << true << false;
        QTest::newRow("confirmed, refused by the server") << true << true;
    }

    void convertAsksFirst()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, refused);
        // Replies to the same path are served in the order they are scripted: the first load sees
        // a lead, the reload after converting sees a customer. In the rows that are cancelled or
        // refused the second one must stay unused, which the load count shows.
        server->onJson(GET, kContact, withType("lead"));
        server->onJson(GET, kContact, withType("customer"));
        if (refused)
            server->on(POST, kConvert, test::ScriptedReply::json(test::failure("Lead has open deals"), 409));
        else
            server->onJson(POST, kConvert, test::envelope(nullptr));
        auto task = open();
        trigger(u"leadCardConvert"_s);
        QTRY_VERIFY(over<QLabel>(u"appDialogMessage"_s));
        QCOMPARE(over<QLabel>(u"appDialogMessage"_s)->text(), i18n::contactsText("c2.convertConfirmMsg"));
        QCOMPARE(over<QLabel>(u"appDialogTitle"_s)->text(), i18n::contactsText("c2.convertConfirmTitle"));
        over<QPushButton>(confirm ? u"appDialogConfirm"_s : u"appDialogCancel"_s)->click();
        if (!confirm) {
            // Waiting for the question to close gives a wrongly sent request the time to go out
            // before the counts are read. Checked right after the click, zero would prove little.
            QTRY_VERIFY(!over<QLabel>(u"appDialogMessage"_s));
            QCOMPARE(asked(POST, kConvert), 0);
            QVERIFY(server->requestsTo(POST, kConvert).isEmpty());
            QCOMPARE(asked(GET, kContact), 1);
            QCOMPARE(loads(), 1);
            closeCard(std::move(task));
            return;
        }
        // Success and refusal both end in a message, so its arrival marks the end of the request
        // for either row.
        QTRY_VERIFY(!snack().isEmpty());
        QCOMPARE(server->requestsTo(POST, kConvert).size(), 1);
        QVERIFY(server->requestsTo(POST, kConvert).first().body.isEmpty());
        // A refusal shows the server's own words, does not reload, and leaves the convert action
        // in the menu for another try.
        if (refused) {
            QCOMPARE(snack(), u"Lead has open deals"_s);
            QCOMPARE(asked(GET, kContact), 1);
            QCOMPARE(loads(), 1);
            QCOMPARE(menuItems(), QStringList({u"leadCardConvert"_s, u"leadCardDelete"_s}));
        } else {
            QCOMPARE(snack(), i18n::tr(u"contacts.converted"_s));
            QTRY_COMPARE(loads(), 2);
            QTRY_VERIFY(!card()->isLoading());
            // The reload rebuilds the body on a later turn.
            QTRY_VERIFY(find<Pill>(u"leadCardType"_s));
            // The pill is looked up again on each try, because the old one, still labelled as a
            // lead, can be found until the body is rebuilt. A pointer kept from before the reload
            // could be left dangling.
            QTRY_COMPARE(find<Pill>(u"leadCardType"_s)->label(), i18n::tr(u"contacts.customer"_s));
            QCOMPARE(menuItems(), QStringList({u"leadCardDelete"_s}));
        }
        closeCard(std::move(task));
    }

    void deleteSendsTheReason_data()
    {
        QTest::addColumn<bool>("reasonRequired");
        QTest::addColumn<QString>("reason");      // typed; null: the question is cancelled
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QByteArray>("body");     // "none": nothing sent
        QTest::newRow("no reason asked") << false << QString() << false << QByteArray();
        // The reason is typed with spaces around it and has to arrive trimmed.
        QTest::newRow("reason given") << true << u" duplicate entry "_s << false
                                      << QByteArray(R"({"reason":"duplicate entry"})");
        QTest::newRow("reason asked, cancelled") << true << QString() << false << QByteArray("none");
        QTest::newRow("refused: the card stays") << false << QString() << true << QByteArray();
    }

    void deleteSendsTheReason()
    {
        QFETCH(bool, reasonRequired);
        QFETCH(QString, reason);
        QFETCH(bool, refused);
        QFETCH(QByteArray, body);
        Json settings = Json::object();
        settings["contact_delete_reason_required"] = reasonRequired;
        server->onJson(GET, u"/api/v1/company/settings"_s, test::envelope(settings));
        server->onJson(GET, kContact, withType("lead"));
        if (refused)
            server->on(DELETE, kContact, test::ScriptedReply::json(test::failure("Has open orders"), 409));
        else
            server->onJson(DELETE, kContact, test::envelope(nullptr));
        auto task = open();
        trigger(u"leadCardDelete"_s);
        QTRY_VERIFY(over<QLabel>(u"appDialogMessage"_s));
        QCOMPARE(over<QLabel>(u"appDialogMessage"_s)->text(),
                 i18n::trv(u"contacts.deleteConfirm"_s, {{u"name"_s, u"Ani Martirosyan"_s}}));
        QCOMPARE(over<QLabel>(u"appDialogTitle"_s)->text(), i18n::tr(u"contacts.deleteTitle"_s));
        // The expected body picks this branch, not the null reason: the rows where no reason is
        // asked have a null reason too, yet they go on to confirm.
        if (body == "none") {
            over<QPushButton>(u"appDialogCancel"_s)->click();
            QTRY_VERIFY(!over<QLabel>(u"appDialogMessage"_s));
            QCOMPARE(asked(DELETE, kContact), 0);
            QVERIFY(server->requestsTo(DELETE, kContact).isEmpty());
            QVERIFY(card());
            closeCard(std::move(task));
            return;
        }
        if (reasonRequired)
            QTest::keyClicks(over<QPlainTextEdit>(u"reasonField"_s), reason);
        over<QPushButton>(u"appDialogConfirm"_s)->click();
        // After a refusal the card is still open and the test has to close it. After a deletion
        // the task is awaited without closeCard(), so the wait succeeds only if the card ended the
        // task by itself.
        if (refused) {
            QTRY_COMPARE(snack(), u"Has open orders"_s);
            QVERIFY(card() && card()->isVisible());
            closeCard(std::move(task));
        } else {
            // A deleted contact's card closes by itself.
            QVERIFY(test::await(std::move(task)).ok());
        }
        const auto sent = server->requestsTo(DELETE, kContact);
        QCOMPARE(sent.size(), 1);
        // Where no reason is asked the expected body is empty: the request then carries no JSON at
        // all, not an object with a blank reason.
        QCOMPARE(sent.first().body, body);
    }

    void editOpensTheFormForTheLoadedContact()
    {
        server->onJson(GET, kContact, withType("lead"));
        // The contact form is given empty lists of lead sources and custom fields, so its fields
        // come from the loaded contact alone.
        server->onJson(GET, u"/api/v1/contacts/lead-sources"_s, test::envelope(Json::array()));
        server->onJson(GET, u"/api/v1/custom-fields"_s, test::envelope(Json::array()));
        auto task = open();
        QToolButton *edit = nullptr;
        QTRY_VERIFY(edit = find<QToolButton>(u"leadCardEdit"_s));
        edit->click();
        QTRY_VERIFY(over<QLineEdit>(u"contactFirstName"_s));
        QCOMPARE(over<QLineEdit>(u"contactFirstName"_s)->text(), u"Ani"_s);
        QCOMPARE(over<QLineEdit>(u"contactMobile"_s)->text(), u"+37494889900"_s);
        over<QPushButton>(u"contactCancel"_s)->click();
        QTRY_VERIFY(!over<QLineEdit>(u"contactFirstName"_s));
        QCOMPARE(asked(GET, kContact), 1);
        QCOMPARE(loads(), 1);   // closed without saving: nothing to reload
        closeCard(std::move(task));
    }

    void loggingReloadsAfterASave()
    {
        server->onJson(GET, kContact, withType("lead"));
        server->onJson(POST, kComms, test::envelope(test::j(R"({"id": 9})")));
        auto task = open();
        QPushButton *log = nullptr;
        QTRY_VERIFY(log = find<QPushButton>(u"leadCardLog"_s));
        QCOMPARE(log->text(), i18n::tr(u"contacts.logInteraction"_s));
        // Cancelling comes first, on the same card as saving. The count is still 1 after the first
        // round, so the second load can be put down to the save.
        for (const bool save : {false, true}) {
            QTRY_VERIFY(log = find<QPushButton>(u"leadCardLog"_s));   // a reload rebuilds it
            log->click();
            CommLogSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = over<CommLogSheet>(u"commLogSheet"_s)));
            QCOMPARE(sheet->contactId(), 42);
            if (!save) {
                sheet->findChild<QPushButton *>(u"commCancel"_s)->click();
                QTRY_VERIFY(!over<CommLogSheet>(u"commLogSheet"_s));
                QCOMPARE(asked(GET, kContact), 1);
                QCOMPARE(loads(), 1);
                continue;
            }
            QTest::keyClicks(sheet->findChild<QLineEdit *>(u"commTitle"_s), u"Visit"_s);
            QTest::keyClicks(sheet->findChild<QPlainTextEdit *>(u"commContent"_s), u"Came to the shop"_s);
            sheet->findChild<QPushButton *>(u"commSave"_s)->click();
            QTRY_COMPARE(loads(), 2);
        }
        QCOMPARE(server->requestsTo(POST, kComms).size(), 1);
        closeCard(std::move(task));
    }

    void loadFailureOffersRetry_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << QByteArray(R"({"success": false, "error": "Contact not found"})") << 404
                                 << u"Contact not found"_s;
        // The reply reports success, but its `data` is a list and not a contact. The server sent
        // no error text here, so the general load message is expected.
        QTest::newRow("no contact in the reply") << QByteArray(R"({"success": true, "data": [1]})") << 200
                                                 << i18n::tr(u"common.loadFailed"_s);
    }

    void loadFailureOffersRetry()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        // The first load gets the failure and the retry gets the contact, in the order scripted.
        server->on(GET, kContact, test::ScriptedReply::json(test::j(reply), status));
        server->onJson(GET, kContact, withType("lead"));
        auto task = open();
        QLabel *error = nullptr;
        QPushButton *retry = nullptr;
        DialogShell *shell = nullptr;
        QTRY_VERIFY(error = find<QLabel>(u"leadCardErrorText"_s));
        QVERIFY(retry = find<QPushButton>(u"leadCardRetry"_s));
        QVERIFY(shell = find<DialogShell>(QString()));
        // The buttons exist even when the load fails and are merely hidden. They are checked for
        // null here because the lines below call isVisible() on them directly.
        QVERIFY(find(u"leadCardLog"_s) && find(u"leadCardEdit"_s));
        QCOMPARE(error->text(), message);
        QCOMPARE(shell->title(), QString());
        QVERIFY(!find(u"leadCardLog"_s)->isVisible());
        QVERIFY(!find(u"leadCardEdit"_s)->isVisible());
        retry->click();
        QTRY_VERIFY(find<QLabel>(u"leadCardName"_s));
        // The error view may be removed or just hidden after a good retry; both pass. The shell is
        // then looked up again, so the title check does not depend on the old one having survived
        // the reload.
        QTRY_VERIFY(!find(u"leadCardError"_s) || !find(u"leadCardError"_s)->isVisible());
        QVERIFY(shell = find<DialogShell>(QString()));
        QCOMPARE(shell->title(), u"Ani Martirosyan"_s);
        QCOMPARE(loads(), 2);
        closeCard(std::move(task));
    }
};

KELO_TEST_MAIN(TestLeadCard)
#include "test_lead_card.moc"
