// The company profile page: the knowledge base's counter against the limits
// and the limits the server gives, what a load fills in, the save's two
// requests and the shell's data after them, the refusals before anything is
// sent, the story texts that could not be loaded (never blanked by a save),
// the logo preview and the page without the right to edit.
#include "await.h"
#include "company_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/company/company_profile_area.h"
#include "i18n/i18n.h"
#include "models/company_profile.h"
#include "screens/company/company_profile_screen.h"
#include "ui/busy_button.h"
#include "ui/growing_text_edit.h"
#include "ui/network_image.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::company;

namespace {

// U+0531 takes one UTF-16 unit but two bytes in UTF-8, so these texts tell a count of characters
// from a count of bytes: 5,000 letters are 10,000 bytes.
QString armenian(int letters) { return QString(letters, QChar(0x0531)); }

// What the fake server answers, by route.
struct Replies {
    // The defaults describe a server that accepts everything; a test changes just the fields it is
    // about and hands the result to routes().
    Json profile = test::envelope(profileRecord());
    int profileStatus = 200;
    bool aboutFails = false;
    // An empty object names no knowledge-base limits, so the page stays with its built-in ones.
    Json limits = Json::object();
    Json profileSaved = test::envelope(Json::object());
    int profileSavedStatus = 200;
    Json aboutSaved = test::envelope(Json::object());
    int aboutSavedStatus = 200;
};

} // namespace

// Drives the real profile page against a fake server. A page test signs in, sets the server's
// answers with routes() and then calls open(), in that order, because the page starts to load once
// it is placed. It then types into fields found by object name, presses save and checks the alert,
// the recorded requests and what the form shows. The counter, limit and number tests need no page
// and call the model directly.
class TestCompanyProfile : public QObject, test::company::PageFixture
{
    Q_OBJECT

    CompanyProfileScreen *screen_ = nullptr;

    // Sets the answers for loading and saving together. Tests of a retry call it a second time,
    // after clearRoutes(), to turn a failing server into a working one.
    void routes(const Replies &replies = Replies())
    {
        server->onJson(GET, kProfile, replies.profile, replies.profileStatus);
        if (replies.aboutFails)
            server->onJson(GET, kAbout, test::failure("Story texts are offline"), 503);
        else
            server->onJson(GET, kAbout, test::envelope(aboutRecord()));
        server->onJson(GET, kLimits, test::envelope(replies.limits));
        server->onJson(PUT, kProfile, replies.profileSaved, replies.profileSavedStatus);
        server->onJson(PUT, kAbout, replies.aboutSaved, replies.aboutSavedStatus);
    }

    // Takes the limits in the single-quoted JSON that quoted() reads and leaves the other answers
    // at their defaults.
    Replies withLimits(const char *limits)
    {
        Replies replies;
        replies.limits = quoted(limits);
        return replies;
    }

    void open()
    {
        screen_ = place(new CompanyProfileScreen(window.get()));
        // Tests that depend on the server's limits wait for them separately after this, through
        // area()->limits().
        waitLoaded(screen_);
    }

    template <typename W = QWidget>
    W *field(const char *name) const
    {
        // The lookup goes by object name and type together: a name that is missing or belongs to
        // another kind of widget gives null.
        return screen_->findChild<W *>(QString::fromLatin1(name));
    }

    void type(const char *name, const QString &text)
    {
        auto *edit = field<QLineEdit>(name);
        // A missing field fails with its name before the pointer is used.
        QVERIFY2(edit, name);
        edit->setText(text);
    }

    // Presses the header's save and waits for the alert it ends with.
    void pressSave()
    {
        QVERIFY(press(u"cmpSave"_s));
        // The alert appears after the requests have been answered, so it has to be waited for.
        // Refusals before sending end in an alert as well, which lets those tests use this helper
        // too.
        QTRY_VERIFY(dialog());
    }

    // The API requests of a save, in the order they were sent (pictures aside).
    QStringList sentInOrder() const
    {
        QStringList order;
        for (const test::RecordedRequest &r : server->requests()) {
            // Method and path are joined by one blank, as in "PUT " + kProfile, so that a test can
            // compare the whole sequence with one list.
            if (r.path.startsWith(u"/api/"))
                order << r.method + u' ' + r.path;
        }
        return order;
    }

private Q_SLOTS:
    // The expected texts below, such as "chars" and "Free", are the English ones.
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(900, 1400)));
    }

    void cleanup()
    {
        // Dialogs are closed while the page and the client still exist. An alert left open could
        // satisfy the wait in the next pressSave() before its own alert is there.
        closeDialogs();
        screen_ = nullptr;
        endClient();
    }

    void closeDialogs()
    {
        // Goes on until dialog() finds none. A dialog that cannot be answered fails the check,
        // which also leaves the loop.
        while (dialog())
            QVERIFY(answerDialogAndWait(true));
    }

    // ---- The counter and the limits ---------------------------------------------------

    void counter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("overHard");
        QTest::addColumn<bool>("overRecommended");
        // The built-in limit is 16,777,215 bytes, far above these texts, so rows that use it can
        // exceed the recommendation alone.
        const qint64 standard = KbLimits().maxBytes;
        // Exactly the recommended 8,000 characters is still within it. 8,000 bytes / 1,024 = 7.81,
        // shown as 7.8.
        QTest::newRow("8,000 letters: within") << QString(8000, u'a') << standard << u"8,000 chars · 7.8 KB"_s << false << false;
        QTest::newRow("8,001 letters: over the recommendation") << QString(8001, u'a') << standard
                                                                << u"8,001 chars · 7.8 KB"_s << false << true;
        // 5,000 characters but 10,000 bytes: 10,000 / 1,024 = 9.77, shown as 9.8.
        QTest::newRow("5,000 Armenian letters: two bytes each") << armenian(5000) << standard
                                                                << u"5,000 chars · 9.8 KB"_s << false << false;
        // Characters are counted in UTF-16 units, so one emoji counts as 2. Its 4 bytes equal the
        // limit, which is allowed.
        QTest::newRow("an emoji outside the BMP: 2 units, 4 bytes") << u"😀"_s << qint64(4) << u"2 chars · 0.0 KB"_s << false << false;
        // 4 + 1 = 5 bytes against a limit of 4. The 3 units are far below the recommendation, so
        // the hard flag stands alone.
        QTest::newRow("one byte over the limit") << u"😀a"_s << qint64(4) << u"3 chars · 0.0 KB"_s << true << false;
        QTest::newRow("a lone surrogate goes as one byte") << QString(QChar(0xD800)) << qint64(1) << u"1 chars · 0.0 KB"_s
                                                         << false << false;
        QTest::newRow("empty") << QString() << standard << u"0 chars · 0.0 KB"_s << false << false;
    }
    void counter()
    {
        QFETCH(QString, text);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, line);
        QFETCH(bool, overHard);
        QFETCH(bool, overRecommended);
        KbLimits limits;
        // The recommendation stays at its default of 8,000 characters.
        limits.maxBytes = maxBytes;
        const KbCount count = KbCount::of(text, limits);
        QCOMPARE(count.line(), line);
        QCOMPARE(count.overHard, overHard);
        QCOMPARE(count.overRecommended, overRecommended);
        // The count has to match the UTF-8 form of the text, lone surrogates included, or the page
        // and the limit would measure different sizes.
        QCOMPARE(count.bytes, qint64(text.toUtf8().size()));
        // A note is there exactly when one of the two flags is set.
        QCOMPARE(count.note().isEmpty(), !overHard && !overRecommended);
    }

    void counterNotes_data()
    {
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("note");
        // 16,777,215 / 1,024 is just under 16,384, so the limit is rounded and not cut off, which
        // would give 16,383.
        QTest::newRow("the standard limit names 16,384 KB") << KbLimits().maxBytes
            << u"The text exceeds the allowed 16,384 KB and will not be saved."_s;
        // 1,536 / 1,024 = 1.5 becomes 2. This is rounding to the nearest whole number: limits of
        // 12 and 100 bytes are named as 0 KB further down.
        QTest::newRow("1,536 bytes round up to 2 KB") << qint64(1536) << u"The text exceeds the allowed 2 KB and will not be saved."_s;
    }
    void counterNotes()
    {
        QFETCH(qint64, maxBytes);
        QFETCH(QString, note);
        KbLimits limits;
        limits.maxBytes = maxBytes;
        // With 3 recommended characters the first text breaks both limits, and the note about the
        // hard limit must win.
        limits.recommendedChars = 3;
        QCOMPARE(KbCount::of(QString(int(maxBytes) + 1, u'a'), limits).note(), note);
        // With the byte limit out of reach, the 4 characters of "abcd" exceed just the recommended
        // 3.
        limits.maxBytes = 1000000;
        QVERIFY(KbCount::of(u"abcd"_s, limits).note().contains(u"Up to 3 characters is recommended"_s));
    }

    void limits_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<qint64>("recommended");
        QTest::newRow("no knowledge-base limits") << u"{'success': true, 'data': {}}"_s << qint64(16777215) << qint64(8000);
        // A fraction is cut off, not rounded: 3000.7 gives 3000.
        QTest::newRow("numbers, truncated") << u"{'data': {'ai_knowledge_base': {'max_bytes': 65536, 'recommended_chars': 3000.7}}}"_s
                                            << qint64(65536) << qint64(3000);
        // A byte limit of the wrong kind discards the whole reply: the usable length of 10 is
        // ignored too.
        QTest::newRow("a byte limit as text keeps both")
            << u"{'data': {'ai_knowledge_base': {'max_bytes': '65536', 'recommended_chars': 10}}}"_s << qint64(16777215)
            << qint64(8000);
        // The other way round the values are independent: a bad length falls back to 8,000 while
        // the byte limit of 100 is taken.
        QTest::newRow("a length as text keeps only the length")
            << u"{'data': {'ai_knowledge_base': {'max_bytes': 100, 'recommended_chars': 'ten'}}}"_s << qint64(100) << qint64(8000);
        // A missing byte limit is not a bad one, so the length beside it is still used.
        QTest::newRow("only the length") << u"{'data': {'ai_knowledge_base': {'recommended_chars': 50}}}"_s << qint64(16777215)
                                         << qint64(50);
        QTest::newRow("a negative limit keeps both") << u"{'data': {'ai_knowledge_base': {'max_bytes': -1, 'recommended_chars': 5}}}"_s
                                                     << qint64(16777215) << qint64(8000);
        QTest::newRow("limits that are no object") << u"{'data': {'ai_knowledge_base': [1, 2]}}"_s << qint64(16777215) << qint64(8000);
        QTest::newRow("data that is no object") << u"{'data': 'x'}"_s << qint64(16777215) << qint64(8000);
    }
    void limits()
    {
        QFETCH(QString, reply);
        QFETCH(qint64, maxBytes);
        QFETCH(qint64, recommended);
        // The second argument is what remains when the reply has nothing usable.
        const KbLimits read = KbLimits::read(quoted(qPrintable(reply)), KbLimits());
        QCOMPARE(read.maxBytes, maxBytes);
        QCOMPARE(read.recommendedChars, recommended);
    }

    void formatInt_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << qint64(0) << u"0"_s;
        QTest::newRow("999") << qint64(999) << u"999"_s;
        QTest::newRow("8000") << qint64(8000) << u"8,000"_s;
        QTest::newRow("16384") << qint64(16384) << u"16,384"_s;
        // Two separators, to show that the grouping goes on past the first thousand.
        QTest::newRow("1234567") << qint64(1234567) << u"1,234,567"_s;
    }
    void formatInt()
    {
        QFETCH(qint64, value);
        QFETCH(QString, shown);
        QCOMPARE(company_profile::formatInt(value), shown);
    }

    // The server's limits drive the counter on the page once they are in.
    void theCounterFollowsTheServersLimits()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.edit"_s}));
        routes(withLimits("{'ai_knowledge_base': {'max_bytes': 12, 'recommended_chars': 5}}"));
        open();
        // The limits may arrive after the form is shown. Typing before that would be measured
        // against the built-in ones.
        QTRY_COMPARE(screen_->area()->limits().maxBytes, qint64(12));
        auto *knowledge = field<GrowingTextEdit>("cmpKnowledge");
        // 6 characters are over the recommended 5, but 6 bytes are within 12, so the note is the
        // recommendation.
        knowledge->setPlainText(u"abcdef"_s);
        QCOMPARE(shownLabelText(u"cmpKbCounter"_s), u"6 chars · 0.0 KB"_s);
        QVERIFY(shownLabelText(u"cmpKbNote"_s).contains(u"Up to 5 characters"_s));
        // 13 bytes are over 12, and the note changes to the hard limit, whose 12 bytes round to 0
        // KB.
        knowledge->setPlainText(QString(13, u'a'));
        QCOMPARE(shownLabelText(u"cmpKbNote"_s), u"The text exceeds the allowed 0 KB and will not be saved."_s);
        knowledge->setPlainText(u"abc"_s);
        QVERIFY(!shown(u"cmpKbNote"_s));
    }

    // ---- Load ---------------------------------------------------------------------------

    void aLoadFillsTheForm()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.edit"_s}));
        routes();
        open();
        QCOMPARE(field<QLineEdit>("cmpName")->text(), u"Ararat Home Goods"_s);
        QCOMPARE(field<QLineEdit>("cmpWebsite")->text(), u"ararat-home.am"_s);
        QCOMPARE(field<GrowingTextEdit>("cmpKnowledge")->toPlainText(), u"We sell chairs."_s);
        // Stored values outside the lists are one more item each, labelled by themselves.
        auto *zone = field<QComboBox>("cmpTimezone");
        // 12 listed zones and the stored one, which is added at the end and therefore selected at
        // index 12.
        QCOMPARE(zone->count(), 13);
        QCOMPARE(zone->currentIndex(), 12);
        QCOMPARE(zone->currentText(), u"Asia/Yerevan"_s);
        auto *language = field<QComboBox>("cmpLanguage");
        // 5 listed languages and the stored "de". The code is compared through the item's data,
        // not its label.
        QCOMPARE(language->count(), 6);
        QCOMPARE(language->currentData().toString(), u"de"_s);
        QCOMPARE(field<QLineEdit>("cmpFoundingYear")->text(), u"2011"_s);
        QCOMPARE(field<GrowingTextEdit>("cmpValues")->toPlainText(), u"Honesty"_s);
        QCOMPARE(shownLabelText(u"cmpSlug"_s), u"ararat-home"_s);
        QCOMPARE(screen_->findChild<QWidget *>(u"cmpStatus"_s)->findChild<Pill *>()->label(), entity_list::statusPill(u"active"_s).label);
    }

    void subscriptionFallbacks_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("created");
        QTest::newRow("nothing stored") << u"{}"_s << u"Free"_s << u"trial"_s << u"—"_s;
        // An empty plan is a stored value, so it does not become "Free"; that text is for a plan
        // that is missing.
        QTest::newRow("an empty plan stays empty") << u"{'subscription_plan': ''}"_s << u""_s << u"trial"_s << u"—"_s;
        // The plan's first letter is raised for display, and a date that cannot be read shows the
        // same dash as no date.
        QTest::newRow("a plan in capitals, a date that is none")
            << u"{'subscription_plan': 'business', 'subscription_status': 'active', 'created_at': 'soon'}"_s << u"Business"_s
            << u"active"_s << u"—"_s;
    }
    void subscriptionFallbacks()
    {
        QFETCH(QString, extra);
        QFETCH(QString, plan);
        QFETCH(QString, status);
        QFETCH(QString, created);
        QVERIFY(signIn(u"owner"_s, {u"company.edit"_s}));
        Json profile = quoted("{'company_name': 'Shop'}");
        // The row's keys are merged into a profile that has just a name, so the slug is missing in
        // each row and shows a dash.
        profile.update(quoted(qPrintable(extra)));
        Replies replies;
        replies.profile = test::envelope(profile);
        routes(replies);
        open();
        QCOMPARE(shownLabelText(u"cmpPlan"_s), plan);
        QCOMPARE(screen_->findChild<QWidget *>(u"cmpStatus"_s)->findChild<Pill *>()->label(),
                 entity_list::statusPill(status).label);
        QCOMPARE(shownLabelText(u"cmpCreated"_s), created);
        QCOMPARE(shownLabelText(u"cmpSlug"_s), u"—"_s);
    }

    void aRefusedProfileShowsItsTextWithARetry()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.edit"_s}));
        Replies refused;
        refused.profile = test::failure("Profile is offline");
        refused.profileStatus = 503;
        routes(refused);
        open();
        QCOMPARE(shownLabelText(u"cmpErrorText"_s), u"Profile is offline"_s);
        QVERIFY(!shown(u"cmpName"_s));
        // The failing answer has to be removed first, or the 503 would still be registered beside
        // the new routes.
        server->clearRoutes();
        routes();
        QVERIFY(press(u"cmpRetry"_s));
        // The retry loads asynchronously, so both the filled field and its becoming visible are
        // waited for.
        QTRY_COMPARE(field<QLineEdit>("cmpName")->text(), u"Ararat Home Goods"_s);
        QTRY_VERIFY(shown(u"cmpName"_s));
    }

    // ---- Save ---------------------------------------------------------------------------

    void saveSendsProfileThenStoryThenReadsTheShell_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("yearSent");
        // The year is trimmed, sent as text and not as a number. The second column is dumped JSON,
        // which is why the quotes belong to it.
        QTest::newRow("a year with blanks around") << u" 2012 "_s << u"\"2012\""_s;
        // A blank year goes as null, which clears the stored one, instead of as an empty text.
        QTest::newRow("a blank year") << u"   "_s << u"null"_s;
        QTest::newRow("no number, sent as it is") << u"long ago"_s << u"\"long ago\""_s;
    }
    void saveSendsProfileThenStoryThenReadsTheShell()
    {
        QFETCH(QString, year);
        QFETCH(QString, yearSent);
        QVERIFY(signIn(u"owner"_s, {u"company.edit"_s}));
        routes();
        open();
        // Drops the requests of the load, so the order checked below holds just those of the save.
        forgetRequests();
        type("cmpName", u"  Ararat Home  "_s);
        type("cmpLogoUrl", u" /logo.png "_s);
        // The knowledge base goes exactly as typed, blanks and line break included, while the name
        // and the logo address are trimmed.
        field<GrowingTextEdit>("cmpKnowledge")->setPlainText(u"  Open daily.\n"_s);
        type("cmpFoundingYear", year);
        pressSave();
        QCOMPARE(dialog()->title, i18n::tr("common.success"));
        QCOMPARE(dialog()->message, i18n::tr("settings.profileUpdated"));
        QCOMPARE(dialog()->icon, app_dialog::styleFor(ConfirmType::success).icon);
        // The shell's data is requested after the two PUTs and may come later than the alert, so
        // it is waited for before the order is compared.
        QTRY_COMPARE(requests(GET, test::kBootstrapPath).size(), 1);
        QCOMPARE(sentInOrder(), (QStringList{u"PUT "_s + kProfile, u"PUT "_s + kAbout, u"GET "_s + test::kBootstrapPath}));
        // The body is compared whole: fields that were not touched are sent again with the values
        // the load brought.
        QCOMPARE(dumped(lastBody(PUT, kProfile)),
                 dumped(quoted("{'company_name': 'Ararat Home', 'website': 'ararat-home.am', 'industry': 'Retail', "
                               "'logo_url': '/logo.png', 'timezone': 'Asia/Yerevan', 'default_language': 'de', "
                               "'ai_knowledge_base': '  Open daily.\\n'}")));
        const Json about = lastBody(PUT, kAbout);
        QCOMPARE(dumped(about["founding_year"]), yearSent);
        QCOMPARE(dumped(about["about_text"]), u"\"A family shop.\""_s);
        // The form keeps what was typed.
        QCOMPARE(field<QLineEdit>("cmpName")->text(), u"  Ararat Home  "_s);
    }

    void aSaveRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("knowledgeBytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("a blank name") << u""_s << 1 << i18n::tr("common.required");
        QTest::newRow("a name of spaces") << u"   "_s << 1 << i18n::tr("common.required");
        // Both rules are broken here, and the name's message must be the one shown.
        QTest::newRow("the name first, also over the limit") << u" "_s << 200 << i18n::tr("common.required");
        QTest::newRow("a knowledge base one byte over")
            << u"Shop"_s << 101 << u"The text exceeds the allowed 0 KB and will not be saved."_s;
    }
    void aSaveRefusedBeforeSending()
    {
        QFETCH(QString, name);
        QFETCH(int, knowledgeBytes);
        QFETCH(QString, message);
        QVERIFY(signIn(u"owner"_s, {u"company.edit"_s}));
        routes(withLimits("{'ai_knowledge_base': {'max_bytes': 100}}"));
        open();
        // Until the server's 100 bytes are in, the built-in limit applies and would let 101 bytes
        // through.
        QTRY_COMPARE(screen_->area()->limits().maxBytes, qint64(100));
        forgetRequests();
        type("cmpName", name);
        field<GrowingTextEdit>("cmpKnowledge")->setPlainText(QString(knowledgeBytes, u'k'));
        pressSave();
        QCOMPARE(dialog()->title, i18n::tr("common.error"));
        QCOMPARE(dialog()->message, message);
        // A refusal by the page is a warning; one by the server, tested below, has the error icon.
        QCOMPARE(dialog()->icon, app_dialog::styleFor(ConfirmType::warning).icon);
        QCOMPARE(asked(PUT, kProfile), 0);
        QCOMPARE(asked(PUT, kAbout), 0);
    }

    void aKnowledgeBaseOfExactlyTheLimitIsSaved()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.edit"_s}));
        routes(withLimits("{'ai_knowledge_base': {'max_bytes': 100}}"));
        open();
        QTRY_COMPARE(screen_->area()->limits().maxBytes, qint64(100));
        // 50 letters of two bytes make exactly 100 bytes, so the limit itself is still allowed.
        field<GrowingTextEdit>("cmpKnowledge")->setPlainText(QString(50, QChar(0x0531)));
        pressSave();
        QCOMPARE(dialog()->title, i18n::tr("common.success"));
        QCOMPARE(requests(PUT, kProfile).size(), 1);
    }

    void aServerRefusalKeepsTheForm_data()
    {
        QTest::addColumn<bool>("profileRefused");
        QTest::addColumn<int>("aboutSent");
        QTest::newRow("the profile refused: no story request") << true << 0;
        QTest::newRow("the story refused after the profile") << false << 1;
    }
    void aServerRefusalKeepsTheForm()
    {
        QFETCH(bool, profileRefused);
        QFETCH(int, aboutSent);
        QVERIFY(signIn(u"owner"_s, {u"company.edit"_s}));
        Replies replies;
        if (profileRefused) {
            replies.profileSaved = test::failure("Name taken");
            replies.profileSavedStatus = 422;
        }
        // The story is set to fail in both rows with the same text. The message therefore cannot
        // tell which request stopped the save; the number of story PUTs does.
        replies.aboutSaved = test::failure("Name taken");
        replies.aboutSavedStatus = 422;
        routes(replies);
        open();
        forgetRequests();
        type("cmpName", u"Other name"_s);
        pressSave();
        QCOMPARE(dialog()->message, u"Name taken"_s);
        QCOMPARE(dialog()->icon, app_dialog::styleFor(ConfirmType::error).icon);
        QCOMPARE(requests(PUT, kAbout).size(), aboutSent);
        // After a refusal the shell's data is not read again, even when the profile itself was
        // already stored.
        QCOMPARE(asked(GET, test::kBootstrapPath), 0);
        QCOMPARE(field<QLineEdit>("cmpName")->text(), u"Other name"_s);
    }

    // Story texts the page never had are not blanked by a save; a retry brings them.
    void storyTextsThatFailedAreLeftOutOfTheSave()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.edit"_s}));
        Replies replies;
        replies.aboutFails = true;
        routes(replies);
        open();
        QVERIFY(shown(u"cmpStoryProblem"_s));
        QCOMPARE(shownLabelText(u"cmpStoryErrorText"_s), u"Story texts are offline"_s);
        // The story fields are locked while their texts are unknown; the profile fields stay
        // usable.
        QVERIFY(!field("cmpAboutText")->isEnabled());
        QVERIFY(field("cmpName")->isEnabled());
        forgetRequests();
        pressSave();
        QCOMPARE(dialog()->title, i18n::tr("common.success"));
        QTRY_COMPARE(requests(GET, test::kBootstrapPath).size(), 1);
        QCOMPARE(requests(PUT, kProfile).size(), 1);
        // The save succeeds with the profile alone. Sending the empty story fields would overwrite
        // texts the server still has.
        QCOMPARE(requests(PUT, kAbout).size(), 0);
        // The success alert is answered first, so that the page can be used again and the next
        // pressSave() waits for a new one.
        QVERIFY(answerDialogAndWait(true));

        server->clearRoutes();
        routes();
        QVERIFY(press(u"cmpStoryRetry"_s));
        QTRY_COMPARE(field<GrowingTextEdit>("cmpAboutText")->toPlainText(), u"A family shop."_s);
        QTRY_VERIFY(!shown(u"cmpStoryProblem"_s));
        QVERIFY(field("cmpAboutText")->isEnabled());
        forgetRequests();
        pressSave();
        // Once the story texts are loaded, the same save sends them again.
        QTRY_COMPARE(requests(PUT, kAbout).size(), 1);
    }

    // ---- The logo and the right to edit ---------------------------------------------------

    void logoPreviewFollowsTheAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("shownCard");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("none") << u""_s << false << u""_s;
        QTest::newRow("spaces only") << u"   "_s << false << u""_s;
        QTest::newRow("a whole address") << u" https://cdn.example.com/logo.png "_s << true << u"https://cdn.example.com/logo.png"_s;
        // {origin} stands for the client's base address, which is filled in when the test runs.
        QTest::newRow("a path on the server") << u"/uploads/logo.png"_s << true << u"{origin}/uploads/logo.png"_s;
    }
    void logoPreviewFollowsTheAddress()
    {
        QFETCH(QString, typed);
        QFETCH(bool, shownCard);
        QFETCH(QString, loaded);
        QVERIFY(signIn(u"owner"_s, {u"company.edit"_s}));
        routes();
        open();
        type("cmpLogoUrl", typed);
        QCOMPARE(bool(shown(u"cmpLogoCard"_s)), shownCard);
        if (shownCard)
            QCOMPARE(field<NetworkImage>("cmpLogoImage")->url().toString(),
                     QString(loaded).replace(u"{origin}"_s, ApiClient::instance().baseUrl()));
    }

    void withoutTheRightEverythingIsReadOnly()
    {
        // This user may view the company but lacks company.edit, on which the save buttons and the
        // fields depend.
        QVERIFY(signIn(u"staff"_s, {u"company.view"_s}));
        routes();
        open();
        QVERIFY(!shown(u"cmpSave"_s));
        QVERIFY(!shown(u"cmpSaveBottom"_s));
        for (const char *name : {"cmpName", "cmpWebsite", "cmpTimezone", "cmpLanguage", "cmpKnowledge", "cmpAboutText", "cmpFoundingYear"})
            QVERIFY2(!field(name)->isEnabled(), name);
        // A disabled field can still be filled by code, which shows that the counter works without
        // the right to edit.
        field<GrowingTextEdit>("cmpKnowledge")->setPlainText(u"abc"_s);
        QCOMPARE(shownLabelText(u"cmpKbCounter"_s), u"3 chars · 0.0 KB"_s);
        QVERIFY(shown(u"cmpSubscriptionCard"_s));
        QCOMPARE(asked(PUT, kProfile), 0);
    }
};

KELO_TEST_MAIN(TestCompanyProfile)
#include "test_company_profile.moc"
