// The agent form: filled from no template, the first template or a stored
// agent; the body a save sends and its key order; POST for a new agent and PUT
// for a stored one; the channel from the rows; weekdays, periods and minute
// intervals; the checks before a save; company users in recipient rows; a
// refused save; the template picker's title, search, marks and taps.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/agents/agents_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/agents/agent_form.h"
#include "screens/agents/recipient_row.h"
#include "screens/agents/template_picker.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/hover_feedback.h"
#include "ui/snack_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

namespace {

// A new agent is posted to this path itself, while a stored one is put to the same path followed
// by its id.
const QString kAgents = u"/api/v1/agents"_s;
const QString kUsers = u"/api/v1/users"_s;

// The first source has no labels and the second has them in two languages, so the form must cope
// with both kinds.
const Json kSources = test::j(R"([{"key": "orders_summary", "icon": "fa-cart-shopping"},
                                   {"key": "showroom_visits", "label_en": "Visits", "label_hy": "Այցեր"}])");

// Only the templates vary between tests. An empty array gives a form without a template to apply,
// where the picker has nothing to show.
Json catalogue(const Json &templates)
{
    Json c = Json::object();
    c["templates"] = templates;
    c["data_sources"] = kSources;
    c["template_categories"] = test::j(R"([{"key": "digests", "icon": "fa-newspaper"}, {"key": "other"}])");
    c["colors"] = test::j(R"(["#6D5DF6", "#0EA5E9"])");
    return c;
}

// The first template sets a channel, a period and a weekly schedule, the second only a role and a
// source. Switching from one to the other thus shows which fields fall back to their defaults.
// "Loose" also has no category and a key with a capital, which the search test uses.
const Json kTemplates = test::j(R"([
  {"key": "daily_digest", "category": "digests", "name_en": "Daily digest", "desc_en": "Orders of YESTERDAY",
   "instructions_en": "Numbers first", "explanation_en": "Every morning at nine.",
   "defaults": {"role_title": "Analyst", "data_sources": ["orders_summary"], "channel": "sms", "period_hours": 168,
                "schedule_frequency": "weekly", "schedule_days_of_week": "2,4", "schedule_hour": 7}},
  {"key": "Loose", "name_en": "Loose one", "desc_en": "No category", "explanation_en": "Loose explanation",
   "defaults": {"role_title": "Helper", "data_sources": ["showroom_visits"]}}])");

// Two of the four can be offered as recipients: Ann, and Bob, whose is_active is the string "1".
// Gone is inactive, and Mute has neither e-mail nor phone. Bob's empty phone serves the test of an
// SMS row.
const Json kUsersReply = test::j(R"({"success": true, "data": [
  {"id": 1, "first_name": "Ann", "last_name": "Bee", "email": "ann@shop.am", "phone": "+37491000001", "is_active": true},
  {"id": 2, "first_name": "Bob", "email": "bob@shop.am", "phone": "", "is_active": "1"},
  {"id": 3, "first_name": "Gone", "email": "gone@shop.am", "is_active": false},
  {"id": 4, "first_name": "Mute", "email": "", "phone": "", "is_active": true}]})");

using test::keysOf;

// The order counts, because the keys of a sent body are compared with this list as a sequence. A
// field added to the body needs its entry here at the same position.
const QStringList kBodyKeys = {u"name"_s, u"role_title"_s, u"avatar_color"_s, u"description"_s, u"template_key"_s,
                               u"instructions"_s, u"explanation"_s, u"data_sources"_s, u"period_hours"_s,
                               u"channel"_s, u"recipients"_s, u"report_language"_s, u"tone"_s, u"send_mode"_s,
                               u"schedule_frequency"_s, u"schedule_interval_hours"_s, u"schedule_interval_minutes"_s,
                               u"schedule_hour"_s, u"schedule_minute"_s, u"schedule_days_of_week"_s,
                               u"schedule_day_of_month"_s, u"status"_s};

// Takes the list by value, so the shared constant stays as it is, and the remaining keys keep
// their order.
QStringList without(QStringList keys, const QStringList &gone)
{
    for (const QString &k : gone)
        keys.removeAll(k);
    return keys;
}

} // namespace

// Each test opens the form through open, works on its controls by object name, and then checks
// either the body recorded by the fake server or the one agentBody builds without sending. The
// task in opening stays unfinished while the form is open, so its state tells whether the form has
// closed.
class TestAgentForm : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::optional<QCoro::Task<bool>> opening;
    // Points at the sheet inside the route and does not own it. It is set by open and cleared in
    // cleanup, so the helpers below work only after open has returned true.
    AgentFormSheet *form = nullptr;
    // The form's task gets a plain pointer to this area, so the area must outlive the task.
    std::unique_ptr<AgentsArea> area;

    // Returns true once the form is in a route. Tests wrap the call in QVERIFY, as going on after
    // a false would use a null form. Without an agent the form is for a new one and saves with
    // POST; with one it saves with PUT.
    [[nodiscard]] bool open(const Json &catalog, std::optional<Json> agent = std::nullopt)
    {
        if (!ScreenFixture::signIn(u"manager"_s, {u"agents.create"_s, u"agents.edit"_s}))
            return false;
        // Drops what the sign-in asked for, so the counts in the tests start with the form.
        server->clearRequests();
        if (!showWindow(QSize(1300, 950)))
            return false;
        area = std::make_unique<AgentsArea>();
        std::optional<Agent> stored;
        if (agent)
            stored = Agent::fromJson(*agent);
        // The task runs until the form closes, so it is kept in a member and not awaited here;
        // waiting for it would block the test before it could click anything.
        opening.emplace(agent_form::open(window.get(), area.get(), AgentCatalog::fromJson(catalog), stored));
        if (!QTest::qWaitFor([this] { return inRoute(u"agentForm"_s) != nullptr; }))
            return false;
        form = inRoute<AgentFormSheet>(u"agentForm"_s);
        return true;
    }

    // A control of the form by name; replaced ones linger hidden until deleted.
    template <typename W = QWidget>
    W *in(const QString &name) const
    {
        // isVisibleTo looks only at the widgets up to the form, so a control scrolled out of sight
        // still counts, while one inside a hidden section does not.
        for (W *w : form->findChildren<W *>(name))
            if (w->isVisibleTo(form))
                return w;
        return nullptr;
    }

    QList<RecipientRow *> rows() const
    {
        QList<RecipientRow *> shownRows;
        // isHidden asks only for the row's own flag, which leaves out removed rows that still wait
        // for their deletion.
        for (RecipientRow *row : form->findChildren<RecipientRow *>())
            if (!row->isHidden())
                shownRows << row;
        return shownRows;
    }

    // Finds the entry by its data and not by its text, so the tests do not depend on the language.
    // A failing check returns only from this helper.
    void choose(QComboBox *box, const QVariant &value)
    {
        QVERIFY(box);
        const int index = box->findData(value);
        QVERIFY2(index >= 0, qPrintable(value.toString()));
        box->setCurrentIndex(index);
    }

    // Presses the real button and returns before any reply, so callers have to wait for the
    // request or the message.
    void save() { QTest::mouseClick(in<QPushButton>(u"agentFormSave"_s), Qt::LeftButton); }

    // The message of the alert over the form, once one shows.
    QString alertText() const
    {
        QString text;
        // Gives up after 3 seconds. An empty result then makes the caller's comparison fail and
        // print the text it expected.
        const bool shownInTime = QTest::qWaitFor([&text, this] {
            for (QLabel *label : window->findChildren<QLabel *>(u"appDialogMessage"_s))
                if (label->isVisible())
                    text = label->text();
            return !text.isEmpty();
        }, 3000);
        return shownInTime ? text : QString();
    }

    // After the click the message may linger for a while before it is deleted, so a hidden label
    // counts as closed just like a missing one.
    void closeAlert()
    {
        for (QPushButton *b : window->findChildren<QPushButton *>(u"appDialogConfirm"_s))
            if (b->isVisible())
                QTest::mouseClick(b, Qt::LeftButton);
        QTRY_VERIFY(window->findChildren<QLabel *>(u"appDialogMessage"_s).isEmpty() ||
                    !window->findChildren<QLabel *>(u"appDialogMessage"_s).first()->isVisible());
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    // Scripts the replies that most saves need. A test that wants a save refused has to clear
    // these routes first, as refusedSaveKeepsTheInput does.
    void init()
    {
        startClient();
        server->onJson(GET, kUsers, kUsersReply);
        server->onJson(POST, kAgents, test::envelope(Json::object()));
        server->onJson(PUT, u"/api/v1/agents/5"_s, test::envelope(Json::object()));
    }

    // The order matters: the client ends first, then the task is dropped, and the area goes last
    // because the task was given a pointer to it.
    void cleanup()
    {
        endClient();
        opening.reset();
        form = nullptr;
        area.reset();
    }

    void withoutTemplatesANewAgentStartsBlank()
    {
        // With an empty catalogue nothing fills the form, so the defaults show: the name KELO, one
        // e-mail row and the template key custom.
        QVERIFY(open(catalogue(Json::array())));
        QCOMPARE(in<QLineEdit>(u"agentFormName"_s)->text(), u"KELO"_s);
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().first()->type(), u"email"_s);
        QCOMPARE(form->templateKey(), u"custom"_s);
        QVERIFY(!in(u"agentExplanation"_s));
        QCOMPARE(in<QLabel>(u"templatePickerTitle"_s)->text(), i18n::tr("ag.pickTemplate") + u"  (0/0)"_s);
        QVERIFY(in(u"templatesNone"_s));

        Chip *orders = in<Chip>(u"agentSource_orders_summary"_s);
        // The width is taken before the click, since the chip is expected to grow when it is
        // checked.
        const int narrow = orders->width();
        orders->click();
        QTRY_VERIFY(orders->width() > narrow);   // room for the check mark
        // The spaces around the address must not reach the body, which is compared below with the
        // trimmed address.
        rows().first()->address()->setText(u" ann@shop.am "_s);
        save();
        QTRY_COMPARE(server->requestsTo(POST, kAgents).size(), 1);
        const Json body = *server->requestsTo(POST, kAgents).first().json;
        // The catalogue offers two colours, yet none was chosen, so avatar_color is left out and
        // not sent empty. The name of the recipient, in contrast, is sent as an empty string.
        QCOMPARE(keysOf(body), without(kBodyKeys, {u"avatar_color"_s}));
        QCOMPARE(models::textAt(body, "template_key"), u"custom"_s);
        QCOMPARE(test::dumped(body["recipients"]), u"[{\"type\":\"email\",\"value\":\"ann@shop.am\",\"name\":\"\"}]"_s);
        QCOMPARE(test::dumped(body["data_sources"]), u"[\"orders_summary\"]"_s);
        QCOMPARE(models::textAt(body, "status"), u"active"_s);
        // A successful save closes the route, and only then is the task that open started
        // finished.
        QTRY_VERIFY(!route());
        QVERIFY(opening->isReady());
    }

    void theFirstTemplateIsAppliedBeforeTheFormShows()
    {
        QVERIFY(open(catalogue(kTemplates)));
        QCOMPARE(form->templateKey(), u"daily_digest"_s);
        // The template changes the role but not the name, which stays at the default and does not
        // become "Daily digest".
        QCOMPARE(in<QLineEdit>(u"agentFormName"_s)->text(), u"KELO"_s);
        QCOMPARE(in<QLineEdit>(u"agentFormRole"_s)->text(), u"Analyst"_s);
        QCOMPARE(in<QLabel>(u"agentExplanationText"_s)->text(), u"Every morning at nine."_s);
        QVERIFY(in<Chip>(u"agentSource_orders_summary"_s)->isChecked());
        QVERIFY(!in<Chip>(u"agentSource_showroom_visits"_s)->isChecked());
        QCOMPARE(rows().size(), 1);
        // The template lists no recipients, only the channel sms, and that channel decides the
        // type of the single empty row.
        QCOMPARE(rows().first()->type(), u"sms"_s);
        // Both days of the string "2,4" are checked, and day 1 shows that the default day does not
        // remain beside them.
        QVERIFY(in<Chip>(u"agentDay_2"_s)->isChecked());
        QVERIFY(in<Chip>(u"agentDay_4"_s)->isChecked());
        QVERIFY(!in<Chip>(u"agentDay_1"_s)->isChecked());
        QCOMPARE(in<QLabel>(u"templatePickerTitle"_s)->text(), i18n::tr("ag.pickTemplate") + u"  (2/2)"_s);
        // The picker marks the applied card.
        QStringList marked;
        // The mark is read from properties of the card, so the check does not depend on how it is
        // painted.
        for (QWidget *card : form->findChildren<QWidget *>(u"templateCard"_s))
            if (card->property("marked").toBool())
                marked << card->property("templateKey").toString();
        QCOMPARE(marked, QStringList{u"daily_digest"_s});
    }

    void pickerSearchCountsAndFindsNothing()
    {
        QVERIFY(open(catalogue(kTemplates)));
        auto *search = in<QLineEdit>(u"templateSearch"_s);
        // Only the description of the first template has this word, so the title counts one of
        // two.
        search->setText(u"YESTERDAY"_s);
        QCOMPARE(in<QLabel>(u"templatePickerTitle"_s)->text(), i18n::tr("ag.pickTemplate") + u"  (1/2)"_s);
        search->setText(u"loose"_s);   // a key only as written: "Loose" is found by its name
        QCOMPARE(in<QLabel>(u"templatePickerTitle"_s)->text(), i18n::tr("ag.pickTemplate") + u"  (1/2)"_s);
        search->setText(u"zebra"_s);
        QCOMPARE(in<QLabel>(u"templatePickerTitle"_s)->text(), i18n::tr("ag.pickTemplate") + u"  (0/2)"_s);
        QTRY_VERIFY(in(u"templatesNone"_s) && in(u"templatesNone"_s)->isVisibleTo(form));
        search->clear();
        // Replaced cards stay among the children until they are deleted, so the count is awaited,
        // whereas the title above is right at once.
        QTRY_COMPARE(form->findChildren<QWidget *>(u"templateCard"_s).size(), 2);
    }

    // A tap keeps a typed name and replaces the rest, rows included.
    void aTapKeepsTheTypedNameAndReplacesTheRest()
    {
        QVERIFY(open(catalogue(kTemplates)));
        // Each field gets a value that differs from the default and from both templates, so what
        // survives the tap can be told from what was filled in.
        in<QLineEdit>(u"agentFormName"_s)->setText(u"My agent"_s);
        in<QLineEdit>(u"agentFormRole"_s)->setText(u"Typed role"_s);
        rows().first()->address()->setText(u"+37499"_s);
        QWidget *loose = nullptr;
        for (QWidget *card : form->findChildren<QWidget *>(u"templateCard"_s))
            if (card->property("templateKey").toString() == u"Loose"_s)
                loose = card;
        QVERIFY(loose);
        QScrollBar *bar = nullptr;
        QVERIFY(bar = in<QScrollArea>(u"agentFormScroll"_s)->verticalScrollBar());
        QList<int> slid;   // every place the bar passes
        // Connected before the tap, so the list holds the whole way of the bar and not just its
        // end.
        connect(bar, &QScrollBar::valueChanged, this, [&slid](int value) { slid << value; });
        // The card is found as a plain QWidget, which has no click of its own, so the click goes
        // through the feedback object attached to it.
        HoverFeedback::of(loose)->click();
        QCOMPARE(form->templateKey(), u"Loose"_s);
        // The new parts show in the next turn of the event loop.
        QLabel *explanationText = nullptr;
        QTRY_VERIFY(explanationText = in<QLabel>(u"agentExplanationText"_s));
        Chip *orders = nullptr;
        Chip *visits = nullptr;
        // The chips are looked up again because the tap replaces them; a pointer taken before
        // could still refer to a hidden old one.
        QTRY_VERIFY((orders = in<Chip>(u"agentSource_orders_summary"_s)) && (visits = in<Chip>(u"agentSource_showroom_visits"_s)));
        QCOMPARE(in<QLineEdit>(u"agentFormName"_s)->text(), u"My agent"_s);
        QCOMPARE(in<QLineEdit>(u"agentFormRole"_s)->text(), u"Helper"_s);
        QCOMPARE(explanationText->text(), u"Loose explanation"_s);
        QVERIFY(!orders->isChecked());
        QVERIFY(visits->isChecked());
        QTRY_COMPARE(rows().size(), 1);
        // The tapped template names no channel, so the new row is an e-mail row, and the number
        // typed into the old one is gone.
        QCOMPARE(rows().first()->type(), u"email"_s);
        QVERIFY(rows().first()->address()->text().isEmpty());

        // The form slides the explanation to 5 % of the visible height.
        auto *scroll = in<QScrollArea>(u"agentFormScroll"_s);
        QWidget *explanation = nullptr;
        QVERIFY(explanation = in(u"agentExplanationSection"_s));
        const int top = explanation->mapTo(scroll->widget(), QPoint(0, 0)).y();
        // The target is kept within the range of the bar. With the section at 600 and a viewport
        // 800 high it would be 600 - 40 = 560, or the maximum if the content ends earlier.
        const int target = qBound(bar->minimum(), top - int(scroll->viewport()->height() * 0.05), bar->maximum());
        // With a target of 0 no position could lie between start and end, so the check on sliding
        // below needs this one.
        QVERIFY(target > 0);
        QTRY_COMPARE(bar->value(), target);
        // Slid there, not jumped: the bar passed places short of the target.
        QVERIFY2(std::any_of(slid.cbegin(), slid.cend(), [target](int value) { return value > 0 && value < target; }),
                 qPrintable(QString::number(target)));
    }

    void storedAgentIsPutBackWithoutTemplateKey_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("status");
        // The days "5,0,3" are sent in ascending order. The period 5 and the interval 45 are not
        // among the values the form offers, so they fall back to 24 and 30.
        QTest::newRow("weekdays sorted, odd period and interval")
            << test::j(R"({"schedule_days_of_week": "5,0,3", "period_hours": 5, "schedule_interval_minutes": 45,
                           "status": "active"})")
            << u"0,3,5"_s << 24 << 30 << u"active"_s;
        // Neither "x" nor the empty piece after the comma is a day, so day 1 is sent. The period
        // 48 and the interval 15 are valid and stay.
        QTest::newRow("no day parses, paused")
            << test::j(R"({"schedule_days_of_week": "x,", "period_hours": 48, "schedule_interval_minutes": 15,
                           "status": "paused"})")
            << u"1"_s << 48 << 15 << u"paused"_s;
        // This row sets nothing but the status, so the other values are the defaults, and the
        // draft is sent as paused.
        QTest::newRow("draft is saved paused") << test::j(R"({"status": "draft"})") << u"1"_s << 24 << 30 << u"paused"_s;
    }
    void storedAgentIsPutBackWithoutTemplateKey()
    {
        QFETCH(Json, stored);
        QFETCH(QString, days);
        QFETCH(int, period);
        QFETCH(int, minutes);
        QFETCH(QString, status);
        // The id is a string here and still has to lead to the path ending in 5. The empty
        // avatar_color must not be sent.
        Json agent = test::j(R"({"id": "5", "name": "Stored", "template_key": "daily_digest", "avatar_color": "",
                                 "data_sources": ["orders_summary"], "schedule_frequency": "weekly",
                                 "recipients": [{"type": "sms", "value": "+37491", "name": "Ann"},
                                                {"type": "email", "value": "a@b.am"}]})");
        // Lays the fields of the data row over the common agent, so a field named in both takes
        // the value of the row.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            agent[it.key()] = it.value();
        QVERIFY(open(catalogue(kTemplates), agent));
        QVERIFY(!in(u"templatePicker"_s));
        QCOMPARE(rows().size(), 2);
        save();
        QTRY_COMPARE(server->requestsTo(PUT, u"/api/v1/agents/5"_s).size(), 1);
        const Json body = *server->requestsTo(PUT, u"/api/v1/agents/5"_s).first().json;
        // The agent was stored with a template key, yet the body of the PUT leaves it out, and the
        // picker is not shown for such an agent.
        QCOMPARE(keysOf(body), without(kBodyKeys, {u"avatar_color"_s, u"template_key"_s}));
        QCOMPARE(models::textAt(body, "schedule_days_of_week"), days);
        QCOMPARE(models::asInt(body["period_hours"]), period);
        QCOMPARE(models::asInt(body["schedule_interval_minutes"]), minutes);
        QCOMPARE(models::textAt(body, "status"), status);
        // The stored agent has no channel; it comes from its rows, one of type sms and one of type
        // email.
        QCOMPARE(models::textAt(body, "channel"), u"both"_s);
        QVERIFY(server->requestsTo(POST, kAgents).isEmpty());
    }

    void channelFollowsTheRowsSent_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("channel");
        QTest::newRow("both") << QStringList{u"email"_s, u"sms"_s} << u"both"_s;
        QTest::newRow("sms only") << QStringList{u"sms"_s, u"sms"_s} << u"sms"_s;
        QTest::newRow("email only") << QStringList{u"email"_s} << u"email"_s;
        // The suffix is read by the test alone: the row becomes an SMS row that gets a name but no
        // address.
        QTest::newRow("an sms row without address") << QStringList{u"email"_s, u"sms-empty"_s} << u"email"_s;
    }
    void channelFollowsTheRowsSent()
    {
        QFETCH(QStringList, types);
        QFETCH(QString, channel);
        QVERIFY(open(catalogue(Json::array())));
        // Starts at 1 because a blank form already has one row.
        for (int i = 1; i < types.size(); ++i)
            QTest::mouseClick(in<QPushButton>(u"agentFormAddRecipient"_s), Qt::LeftButton);
        QTRY_COMPARE(rows().size(), types.size());
        for (int i = 0; i < types.size(); ++i) {
            // Cuts the type at the dash, so "sms-empty" chooses "sms", and a type without a dash
            // is used whole.
            choose(rows()[i]->findChild<QComboBox *>(u"recipientType"_s), types[i].left(types[i].indexOf(u'-') < 0
                                                                                            ? types[i].size()
                                                                                            : types[i].indexOf(u'-')));
            if (!types[i].endsWith(u"-empty"_s))
                rows()[i]->address()->setText(u"x"_s + QString::number(i));
            else
                rows()[i]->name()->setText(u"Named, no address"_s);
        }
        const Json body = form->agentBody();
        QCOMPARE(models::textAt(body, "channel"), channel);
        // Rows without an address are not sent, so in the last case one of two recipients remains,
        // and the channel follows that one.
        QCOMPARE(int(body["recipients"].size()), int(types.size() - types.filter(u"-empty"_s).size()));
    }

    void theLastWeekdayStaysChosen()
    {
        QVERIFY(open(catalogue(kTemplates)));   // weekly on days 2 and 4
        // Removing day 4 leaves day 2 alone, and the click on it that follows must change nothing,
        // because a weekly schedule needs at least one day.
        in<Chip>(u"agentDay_4"_s)->click();
        in<Chip>(u"agentDay_2"_s)->click();
        QVERIFY(in<Chip>(u"agentDay_2"_s)->isChecked());
        QCOMPARE(models::textAt(form->agentBody(), "schedule_days_of_week"), u"2"_s);
        in<Chip>(u"agentDay_0"_s)->click();
        in<Chip>(u"agentDay_5"_s)->click();
        // Day 0 was added after day 2 but comes first, so the days are sent sorted and not in the
        // order of the clicks.
        QCOMPARE(models::textAt(form->agentBody(), "schedule_days_of_week"), u"0,2,5"_s);
    }

    void checksShowAtTheirFieldsAndSendNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("source");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("firstFault");   // what takes the focus: a field, or the first data source
        QTest::addColumn<QString>("message");
        // All three pieces are missing here, and a name of spaces counts as empty; the name comes
        // first and takes the focus.
        QTest::newRow("no name first") << u"  "_s << false << QString() << u"agentFormName"_s << u"ag.errName"_s;
        QTest::newRow("then no source") << u"Agent"_s << false << QString() << u"source"_s << u"ag.errSources"_s;
        // An address of spaces counts as none, even though the test also types a name into the
        // row.
        QTest::newRow("then no recipient") << u"Agent"_s << true << u"   "_s << u"recipientValue"_s
                                           << u"ag.errRecipients"_s;
    }
    // Every missing piece shows at its place, the first one focused; no
    // alert stands in the way and nothing is sent.
    void checksShowAtTheirFieldsAndSendNothing()
    {
        QFETCH(QString, name);
        QFETCH(bool, source);
        QFETCH(QString, address);
        QFETCH(QString, firstFault);
        QFETCH(QString, message);
        QVERIFY(open(catalogue(Json::array())));
        in<QLineEdit>(u"agentFormName"_s)->setText(name);
        if (source)
            in<Chip>(u"agentSource_showroom_visits"_s)->click();
        rows().first()->address()->setText(address);
        rows().first()->name()->setText(u"A name alone"_s);
        save();
        QWidget *first = nullptr;
        // "source" is not an object name but stands for the first visible source chip, since the
        // fault of the whole group is shown there.
        if (firstFault == u"source") {
            for (Chip *chip : route()->findChildren<Chip *>()) {
                if (!first && chip->objectName().startsWith(u"agentSource_") && chip->isVisibleTo(route()))
                    first = chip;
            }
        } else {
            first = in<QWidget>(firstFault);
        }
        QTRY_COMPARE(faultShown(first), i18n::tr(message));
        QVERIFY(!dialog());
        // Waits until the client has nothing left to do; otherwise a request still on its way
        // would escape the check that follows.
        QVERIFY(taken->waitForIdle());
        QVERIFY(server->requestsTo(POST, kAgents).isEmpty());
        QCOMPARE(in<QLineEdit>(u"agentFormName"_s)->text(), name);
        QVERIFY(inRoute(u"agentForm"_s));
    }

    void refusedSaveKeepsTheInput()
    {
        // Removes the successful answer from init, which would otherwise accept the first save.
        // The two answers below are then given in order: the refusal to the first save, the
        // success to the second.
        server->clearRoutes();
        server->onJson(GET, kUsers, kUsersReply);
        server->onJson(POST, kAgents, test::j(R"({"success": false, "error": "Agent limit reached"})"), 422);
        server->onJson(POST, kAgents, test::envelope(Json::object()));
        QVERIFY(open(catalogue(Json::array())));
        in<QLineEdit>(u"agentFormName"_s)->setText(u"Keeper"_s);
        in<Chip>(u"agentSource_orders_summary"_s)->click();
        rows().first()->address()->setText(u"k@shop.am"_s);
        save();
        QCOMPARE(alertText(), u"Agent limit reached"_s);
        // While the alert is open the form stays locked, so it can be neither sent again nor
        // cancelled behind the alert.
        QVERIFY(!in<QPushButton>(u"agentFormSave"_s)->isEnabled());
        QVERIFY(!in<QPushButton>(u"agentFormCancel"_s)->isEnabled());
        closeAlert();
        QTRY_VERIFY(in<QPushButton>(u"agentFormSave"_s)->isEnabled());
        QCOMPARE(in<QLineEdit>(u"agentFormName"_s)->text(), u"Keeper"_s);
        QCOMPARE(rows().first()->address()->text(), u"k@shop.am"_s);
        // The task is still running, which shows that the refusal did not close the form.
        QVERIFY(!opening->isReady());
        save();
        QTRY_COMPARE(server->requestsTo(POST, kAgents).size(), 2);
    }

    void onlyActiveReachableUsersAreOffered()
    {
        QVERIFY(open(catalogue(Json::array())));
        auto *users = rows().first()->findChild<QComboBox *>(u"recipientUser"_s);
        // The users arrive after the form shows, so the count is awaited: the entry for typing by
        // hand and the two users who can be reached.
        QTRY_COMPARE(users->count(), 3);
        QCOMPARE(users->itemText(0), i18n::tr("ag.recipientManual"));
        QCOMPARE(users->itemText(1), u"Ann Bee"_s);
        QCOMPARE(users->itemText(2), u"Bob"_s);
    }

    // An SMS row takes the phone, an e-mail row the address; typing makes the row hand-typed.
    void aUserFillsTheRowByItsType()
    {
        QVERIFY(open(catalogue(kTemplates)));   // the template's row is an SMS row
        RecipientRow *row = rows().first();
        auto *users = row->findChild<QComboBox *>(u"recipientUser"_s);
        QTRY_COMPARE(users->count(), 3);
        // The 1 is the user's id, held as data of the entry, and not a position in the list.
        choose(users, 1);
        QCOMPARE(row->address()->text(), u"+37491000001"_s);
        QCOMPARE(row->name()->text(), u"Ann Bee"_s);
        row->name()->setText(u"Typed name"_s);
        // Changing the type fills the row from the chosen user again, so the phone gives way to
        // the e-mail and the name typed just before is overwritten.
        choose(row->findChild<QComboBox *>(u"recipientType"_s), u"email"_s);
        QCOMPARE(row->address()->text(), u"ann@shop.am"_s);
        QCOMPARE(row->name()->text(), u"Ann Bee"_s);
        // A real key press is needed: QLineEdit reports textEdited for keys but not for setText.
        // The edit unlinks the user, while the address and the name filled in before stay.
        QTest::keyClick(row->address(), Qt::Key_X);
        QCOMPARE(row->userId(), std::nullopt);
        QCOMPARE(users->currentIndex(), 0);
        QCOMPARE(row->address()->text(), u"ann@shop.amx"_s);
        QCOMPARE(row->name()->text(), u"Ann Bee"_s);

        // A user without a phone in an SMS row: the address empties and the snack bar says why.
        choose(row->findChild<QComboBox *>(u"recipientType"_s), u"sms"_s);
        // Bob has an empty phone. He stays the chosen user although the address is emptied, so the
        // row does not turn into a hand-typed one.
        choose(users, 2);
        QCOMPARE(row->address()->text(), QString());
        QCOMPARE(row->userId(), std::optional<qint64>(2));
        QTRY_COMPARE(snack(), i18n::tr("ag.userNoPhone"));
    }

    void recipientRowsTakeOneLineFrom560Pixels()
    {
        QVERIFY(open(catalogue(Json::array())));
        RecipientRow *row = rows().first();
        QTRY_VERIFY(row->width() >= RecipientRow::kOneLineWidth);
        QVERIFY(row->isOneLine());
        // Maps to the row's coordinates, so controls with different parents can be compared; equal
        // tops mean one line.
        const auto top = [row](const QWidget *w) { return w->mapTo(row, QPoint(0, 0)).y(); };
        QTRY_COMPARE(top(row->address()), top(row->findChild<QComboBox *>(u"recipientUser"_s)));
        // The row is narrower than the window around it, so a window of 560 brings it below the
        // limit. The new width and the new layout are awaited one after the other.
        window->resize(560, 900);
        QTRY_VERIFY(row->width() < RecipientRow::kOneLineWidth);
        QTRY_VERIFY(!row->isOneLine());
        QTRY_VERIFY(top(row->address()) > top(row->findChild<QComboBox *>(u"recipientUser"_s)));
    }

    void theTimeButtonPicksTheRunTime_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("sent");
        QTest::newRow("picked") << true << u"16:45"_s;
        QTest::newRow("dismissed") << false << u"07:00"_s;
    }
    void theTimeButtonPicksTheRunTime()
    {
        QFETCH(bool, pick);
        QFETCH(QString, sent);
        QVERIFY(open(catalogue(kTemplates)));   // 07:00
        QTest::mouseClick(in<QPushButton>(u"agentFormTime"_s), Qt::LeftButton);
        QTimeEdit *edit = nullptr;
        QTRY_VERIFY((edit = window->findChild<QTimeEdit *>(u"timePickerEdit"_s)) && edit->isVisible());
        // The picker opens at the time of the form: hour 7 comes from the template, and the minute
        // it does not name is 0.
        QCOMPARE(edit->time(), QTime(7, 0));
        // The time is also set in the dismissed case, so that case shows that a changed value is
        // discarded and not merely that nothing was changed.
        edit->setTime(QTime(16, 45));
        QTest::mouseClick(window->findChild<QPushButton *>(pick ? u"pickerOk"_s : u"pickerCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<QTimeEdit *>(u"timePickerEdit"_s));
        const Json body = form->agentBody();
        QCOMPARE(QTime(int(models::asInt(body["schedule_hour"])), int(models::asInt(body["schedule_minute"])))
                     .toString(u"HH:mm"_s),
                 sent);
        // The button is looked up again, as it may have been replaced when the new time was taken
        // over.
        QTRY_VERIFY(in<QPushButton>(u"agentFormTime"_s));
        QVERIFY(in<QPushButton>(u"agentFormTime"_s)->text().endsWith(sent));
    }

    void minutesShowTheAutomaticPeriodYetSendIt()
    {
        QVERIFY(open(catalogue(kTemplates)));   // period 168
        choose(in<QComboBox>(u"agentFormFrequency"_s), u"minutes"_s);
        // For minute intervals another, disabled box takes the place of the period. It is only a
        // display: the 168 of the template stays in the form and is sent.
        QTRY_VERIFY(in<QComboBox>(u"agentFormPeriodAuto"_s));
        QVERIFY(!in<QComboBox>(u"agentFormPeriodAuto"_s)->isEnabled());
        QCOMPARE(models::asInt(form->agentBody()["period_hours"]), 168);
        QCOMPARE(models::textAt(form->agentBody(), "schedule_frequency"), u"minutes"_s);
    }
};

KELO_TEST_MAIN(TestAgentForm)
#include "test_agent_form.moc"
