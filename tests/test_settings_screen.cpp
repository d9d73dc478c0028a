/*
 * Drives the settings screen as a user would: widgets are found by object name, clicked with the
 * mouse, and checked against what they show, what the app state holds and which requests reached a
 * fake server. A slot usually signs in, scripts the replies, opens the screen and then acts,
 * because a reply has to be in place before the click that asks for it. Outcomes that arrive later
 * are polled, while a request that must not happen is checked after waiting for the client to go
 * idle. The language, the flavor and the desktop switches outlive a slot, so they are put back
 * between slots.
 */
#include "await.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "settings_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "app/desktop_integration.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "screens/settings/settings_screen.h"
#include "screens/sign_in/sign_out.h"
#include "state/app_state.h"
#include "ui/initials_avatar.h"
#include "ui/snack_bar.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"
#include "widgets/shell_hooks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::settings;

namespace {

const QString kBootstrap = test::kBootstrapPath;
const QString kLogout = u"/api/v1/auth/logout"_s;

} // namespace

class TestSettingsScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::unique_ptr<SettingsScreen> screen;

    // Hides the fixture's sign-in to add one condition: the state must already hold a bootstrap,
    // which the screen's user and company texts depend on.
    void signIn(const QString &role, const QStringList &permissions)
    {
        QVERIFY(ScreenFixture::signIn(role, permissions));
        QVERIFY(state->bootstrap());
    }

    // May be called again within a slot. The new screen is built before the old one is destroyed,
    // and child() then searches the new one.
    void open()
    {
        screen = std::make_unique<SettingsScreen>();
        QVERIFY(test::showAt(screen.get(), QSize(900, 1400)));
    }

    template <typename W = QWidget>
    W *child(const QString &name) const
    {
        // The search covers the whole tree under the screen and gives null when nothing matches,
        // so slots also use it to check that a widget does not exist.
        return screen->findChild<W *>(name);
    }

    // The click lands in the middle of the widget. A missing widget fails with its name rather
    // than being dereferenced.
    void click(const QString &name)
    {
        QWidget *w = child(name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // The label must exist, as its text is read straight from the pointer.
    QString labelText(const QString &name) const { return child<QLabel>(name)->text(); }

    // Gives an empty string while no bar is up, so it can be polled from before the message
    // appears.
    QString snack() const
    {
        const SnackBar *bar = SnackBar::current(screen.get());
        return bar ? bar->message() : QString();
    }

    // Looked up anew on each call and null once the sheet is gone, which is how the slots tell a
    // closed sheet from an open one.
    QWidget *sheet() const { return child(u"companyFormSheet"_s); }

    // Opens the company sheet on a profile reply and waits for it.
    void openSheet()
    {
        // The click starts the profile read, so the reply has to be scripted first.
        server->onJson(GET, kProfile, test::envelope(profileData()));
        click(u"settingsCompanyRow"_s);
        QTRY_VERIFY(sheet() && sheet()->isVisible());
    }

    // Call only while the sheet is up, since the search starts from it.
    QLineEdit *field(const QString &name) const { return sheet()->findChild<QLineEdit *>(name); }

    void answerDialog(const QString &button)
    {
        QAbstractButton *answer = nullptr;
        // The pointer is assigned inside the polled condition, so each try searches again until
        // the dialog's button exists and is visible.
        QTRY_VERIFY((answer = screen->findChild<QAbstractButton *>(button)) && answer->isVisible());
        QTest::mouseClick(answer, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As the start-up does: the shell and settings ask through this.
        shell_hooks::setSignOut(&sign_out::confirmSignOut);
        // Both objects are children of the test object and live for the whole run, so a language
        // or a desktop switch changed in one slot is still changed in the next.
        new L10n(this);
        new DesktopIntegration(this);
    }

    void init()
    {
        startClient();
        // Repeated for each slot because some of them leave another language behind, such as
        // Russian after the language rows.
        L10n::instance()->setLanguage(u"en"_s);
    }

    void cleanup()
    {
        // The screen is destroyed while the client is still running. The flavor and the brand are
        // global, so they are reset here to keep a partner's name out of the slots that expect the
        // KELO texts.
        screen.reset();
        endClient();
        FlavorConfig::flavor = AppFlavor::global;
        i18n::setBrandOverride(std::nullopt);
    }

    void showsTheUserAndTheSections_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("companySection");
        QTest::newRow("allowed to edit the company") << u"manager"_s << QStringList{u"company.edit"_s} << true;
        QTest::newRow("not allowed") << u"manager"_s << QStringList{u"contacts.view"_s} << false;
        // The author has no permissions in this row and still gets the company section, so the
        // role alone is enough.
        QTest::newRow("the author always") << u"author"_s << QStringList() << true;
    }
    void showsTheUserAndTheSections()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(bool, companySection);
        signIn(role, permissions);
        open();

        QCOMPARE(labelText(u"settingsTitle"_s), u"Settings"_s);
        QCOMPARE(labelText(u"settingsUserName"_s), u"Ann Bee"_s);
        QCOMPARE(labelText(u"settingsUserEmail"_s), u"ann@shop.am"_s);
        QCOMPARE(labelText(u"settingsUserCompany"_s), u"Shop"_s);
        QCOMPARE(child<InitialsAvatar>(u"settingsAvatar"_s)->shownInitials(), u"AB"_s);
        // The row is built in every case and only its visibility follows the permission, so its
        // title can be read on the next line even when it is hidden. The access key row differs:
        // in the global flavor it does not exist at all.
        QCOMPARE(child(u"settingsCompanyRow"_s)->isVisible(), companySection);
        QCOMPARE(labelText(u"settingsCompanyRowTitle"_s), u"Shop"_s);
        QVERIFY(!child(u"settingsAccessKeyRow"_s));   // global flavor
        QCOMPARE(labelText(u"settingsServerRowTitle"_s), server->origin());
        QCOMPARE(labelText(u"settingsVersion"_s), u"KELO App 1.1.0"_s);
        QVERIFY(!child(u"settingsTestMessage"_s)->isVisible());
    }

    void connectionTestShowsTheOutcome_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("connected");
        QTest::newRow("reachable") << QByteArray(R"({"success": true, "api_version": "2.3"})") << 200
                                   << u"Connected ✓  (API v2.3)"_s << true;
        QTest::newRow("refused") << QByteArray(R"({"success": false, "error": "Maintenance until 14:00"})") << 503
                                 << u"Failed: Maintenance until 14:00"_s << false;
    }
    void connectionTestShowsTheOutcome()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, connected);
        signIn(u"manager"_s, {});
        open();
        // The 300 ms delay keeps the test running while the spinner, the disabled button and the
        // second press are checked.
        server->on(GET, kPing, test::ScriptedReply::json(json::parse(reply), status).delayed(300));

        click(u"settingsTestButton"_s);
        QVERIFY(screen->isTesting());
        QVERIFY(child(u"settingsTestSpinner"_s)->isVisible());
        QVERIFY(!child(u"settingsTestButton"_s)->isEnabled());
        click(u"settingsTestButton"_s);   // a second press during the test does nothing

        QTRY_VERIFY(!screen->isTesting());
        // Counted only after the test has ended, so a request from the second press would be
        // included.
        QCOMPARE(server->requestsTo(GET, kPing).size(), 1);
        QCOMPARE(screen->testMessage(), std::optional<QString>(message));
        QLabel *shown = child<QLabel>(u"settingsTestMessage"_s);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), message);
        // The label carries the outcome as a property besides its text, so success and failure can
        // be told apart without parsing the message.
        QCOMPARE(shown->property("connected").toBool(), connected);
        QVERIFY(child(u"settingsTestButton"_s)->isVisible());
        QVERIFY(!child(u"settingsTestSpinner"_s)->isVisible());
    }

    void profileSaveSendsTheTrimmedFields()
    {
        signIn(u"manager"_s, {u"company.edit"_s});
        open();
        openSheet();
        QCOMPARE(field(u"companyName"_s)->text(), u"Shop"_s);
        QCOMPARE(field(u"companyWebsite"_s)->text(), u"https://shop.am"_s);
        QCOMPARE(field(u"companyIndustry"_s)->text(), u"Retail"_s);
        // Polled, because the focus may settle a little after the sheet becomes visible.
        QTRY_COMPARE(QApplication::focusWidget(), field(u"companyName"_s));

        // Only the name and the industry are edited. The website must go out as it was loaded, or
        // the body would differ from kSavedProfile.
        field(u"companyName"_s)->setText(u"  Ararat Coffee  "_s);
        field(u"companyIndustry"_s)->setText(u" Coffee shop "_s);
        server->onJson(PUT, kProfile, test::envelope(Json::object()));
        // A successful save leads straight to a new bootstrap read, so both replies are scripted
        // before the click. This one keeps the same role and permission and changes just the
        // company name, from "Shop" to "Ararat Coffee".
        Json renamed = test::bootstrapData(u"manager"_s, {u"company.edit"_s});
        renamed["company"]["company_name"] = "Ararat Coffee";
        server->onJson(GET, kBootstrap, test::envelope(renamed));
        QTest::mouseClick(sheet()->findChild<QPushButton *>(u"companySave"_s), Qt::LeftButton);

        QTRY_VERIFY(!sheet());
        QCOMPARE(onlyBody(*server, PUT, kProfile), kSavedProfile);
        QTRY_COMPARE(snack(), u"Profile updated"_s);
        // The bootstrap is read again, so the company name follows.
        QTRY_COMPARE(labelText(u"settingsCompanyRowTitle"_s), u"Ararat Coffee"_s);
        QCOMPARE(labelText(u"settingsUserCompany"_s), u"Ararat Coffee"_s);
    }

    void failedSaveKeepsTheSheet()
    {
        signIn(u"manager"_s, {u"company.edit"_s});
        open();
        openSheet();
        field(u"companyWebsite"_s)->setText(u"shop dot am"_s);
        // The 200 ms delay holds the save open long enough to see the button disabled and to press
        // it again.
        server->on(PUT, kProfile,
                   test::ScriptedReply::json(test::failure("Website must be a valid address"), 422).delayed(200));
        QPushButton *save = sheet()->findChild<QPushButton *>(u"companySave"_s);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);   // no second request while the first runs

        QTRY_COMPARE(snack(), u"Website must be a valid address"_s);
        QCOMPARE(server->requestsTo(PUT, kProfile).size(), 1);
        // The sheet and the typed website survive the refusal and the button works again, so the
        // user can correct the text and retry.
        QVERIFY(sheet() && sheet()->isVisible());
        QCOMPARE(field(u"companyWebsite"_s)->text(), u"shop dot am"_s);
        QVERIFY(save->isEnabled());
    }

    // The page (here the window) may go while its sheet is up.
    void pageClosedWithTheSheetOpen()
    {
        signIn(u"manager"_s, {u"company.edit"_s});
        open();
        openSheet();
        // The sheet is found under the screen, so it is destroyed along with it. Closing this way
        // must not count as saving.
        screen.reset();
        QVERIFY(taken->waitForIdle());   // a save sent would be answered by now
        QVERIFY(server->requestsTo(PUT, kProfile).isEmpty());
    }

    void blankCompanyNameIsRefused()
    {
        signIn(u"manager"_s, {u"company.edit"_s});
        open();
        openSheet();
        // Three spaces are not an empty string, so this passes only if the name is trimmed before
        // it is checked.
        field(u"companyName"_s)->setText(u"   "_s);
        QTest::mouseClick(sheet()->findChild<QPushButton *>(u"companySave"_s), Qt::LeftButton);
        QTRY_COMPARE(faultShown(field(u"companyName"_s)), u"Required"_s);
        QVERIFY(taken->waitForIdle());   // a save sent would be answered by now
        QVERIFY(server->requestsTo(PUT, kProfile).isEmpty());
        QVERIFY(sheet() && sheet()->isVisible());
    }

    // Saving a sheet opened empty would wipe the website and the industry: a
    // profile that cannot be read opens no sheet and says why.
    void unreadableProfileOpensNoSheet_data()
    {
        QTest::addColumn<test::ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << test::ScriptedReply::json(test::failure("Database unavailable"), 500)
                                      << u"Database unavailable"_s;
        // Here too only the start of the message is fixed, which is why the slot compares with
        // startsWith().
        QTest::newRow("offline") << test::ScriptedReply::dropConnection() << u"Cannot reach server: "_s;
    }
    void unreadableProfileOpensNoSheet()
    {
        QFETCH(test::ScriptedReply, reply);
        QFETCH(QString, message);
        signIn(u"manager"_s, {u"company.edit"_s});
        open();
        server->on(GET, kProfile, reply);
        click(u"settingsCompanyRow"_s);
        // The message shows that the read has failed. A sheet that stays away cannot be polled
        // for, so the idle wait comes before the check that there is none.
        QTRY_VERIFY(snack().startsWith(message));
        QVERIFY(taken->waitForIdle());   // what the failed read started has run
        QVERIFY(!sheet());
        QVERIFY(server->requestsTo(PUT, kProfile).isEmpty());

        // Once the server answers, the row opens the sheet as usual.
        openSheet();
    }

    void themeRowsFollowTheTheme_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("darkMarked");
        QTest::addColumn<QString>("tap");
        QTest::addColumn<QString>("after");
        QTest::newRow("light, tap dark") << u"light"_s << false << u"settingsThemeDark"_s << u"dark"_s;
        QTest::newRow("dark, tap light") << u"dark"_s << true << u"settingsThemeLight"_s << u"light"_s;
        // There are more themes than rows, so each theme marks the row of its kind. From ocean the
        // dark row is already marked, yet tapping it still changes the theme name from "ocean" to
        // "dark".
        QTest::newRow("ocean counts as dark") << u"ocean"_s << true << u"settingsThemeDark"_s << u"dark"_s;
        QTest::newRow("mint counts as light") << u"mint"_s << false << u"settingsThemeDark"_s << u"dark"_s;
    }
    void themeRowsFollowTheTheme()
    {
        QFETCH(QString, start);
        QFETCH(bool, darkMarked);
        QFETCH(QString, tap);
        QFETCH(QString, after);
        signIn(u"manager"_s, {});
        // Set before the screen opens, so the first pair of checks covers the marks a new page
        // starts with and the second pair covers the change after a tap.
        state->setTheme(start);
        open();
        QCOMPARE(child(u"settingsThemeDarkMark"_s)->property("marked").toBool(), darkMarked);
        QCOMPARE(child(u"settingsThemeLightMark"_s)->property("marked").toBool(), !darkMarked);

        click(tap);
        QCOMPARE(state->themeName(), after);
        // Exactly one of the two marks may be set, so the light mark is compared with the opposite
        // of the dark one.
        const bool nowDark = after == u"dark";
        QCOMPARE(child(u"settingsThemeDarkMark"_s)->property("marked").toBool(), nowDark);
        QCOMPARE(child(u"settingsThemeLightMark"_s)->property("marked").toBool(), !nowDark);
    }

    void languageRowsSwitchTheLanguage()
    {
        signIn(u"manager"_s, {});
        open();
        // Collects the codes of all languages whose check mark is visible. Comparing with a list
        // of one entry proves both that the right row is marked and that no other is.
        const auto checked = [this] {
            QStringList codes;
            for (const UiLanguage &language : L10n::languages()) {
                const QWidget *row = child(u"settingsLang-"_s + language.code);
                if (row && row->findChild<QLabel *>(u"settingsLangCheck"_s)->isVisible())
                    codes.append(language.code);
            }
            return codes;
        };
        // The Armenian row carries its own name even while the interface is English, so users can
        // find their language.
        QCOMPARE(labelText(u"settingsLang-hyTitle"_s), u"Հայերեն"_s);
        QCOMPARE(checked(), QStringList{u"en"_s});

        click(u"settingsLang-ru"_s);
        QCOMPARE(L10n::currentLang(), u"ru"_s);
        QCOMPARE(checked(), QStringList{u"ru"_s});
        // The same screen is read again without being reopened, so the texts must be replaced in
        // place.
        QCOMPARE(labelText(u"settingsTitle"_s), u"Настройки"_s);
        QCOMPARE(child<QPushButton>(u"settingsSignOut"_s)->text(), u"Выйти"_s);
    }

    void desktopSwitchesReachTheDesktop()
    {
        signIn(u"manager"_s, {});
        DesktopIntegration *desktop = DesktopIntegration::instance();
        // The desktop object keeps its values between slots, so both switches get a known start
        // before the page reads them. They start opposite to each other, and each is then flipped.
        desktop->setNotificationsEnabled(true);
        desktop->setLaunchAtStartup(false);
        open();
        QCheckBox *notifications = child<QCheckBox>(u"settingsNotifications"_s);
        QCheckBox *launch = child<QCheckBox>(u"settingsLaunchAtStartup"_s);
        QVERIFY(notifications->isChecked());
        QVERIFY(!launch->isChecked());

        QTest::mouseClick(notifications, Qt::LeftButton);
        QVERIFY(!notifications->isChecked());
        QVERIFY(!desktop->notificationsEnabled());
        click(u"settingsLaunchAtStartupRow"_s);   // the whole row works the switch
        QVERIFY(launch->isChecked());
        QVERIFY(desktop->isLaunchAtStartupEnabled());

        // A new page shows what the desktop holds now.
        open();
        QVERIFY(!child<QCheckBox>(u"settingsNotifications"_s)->isChecked());
        QVERIFY(child<QCheckBox>(u"settingsLaunchAtStartup"_s)->isChecked());
        // Puts back the values from the start of the slot, as the desktop object outlives it.
        desktop->setLaunchAtStartup(false);
        desktop->setNotificationsEnabled(true);
    }

    // The desktop texts name the system the client runs on, in every language.
    void desktopTextsNameThisSystem_data()
    {
        QTest::addColumn<QString>("lang");
        // One row per language offered by L10n, so a newly added language is covered without
        // touching this test.
        for (const UiLanguage &language : L10n::languages())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }

    void desktopTextsNameThisSystem()
    {
        QFETCH(QString, lang);
        // The kernel type decides which name is expected. On other systems the slot is skipped
        // rather than failed.
        if (QSysInfo::kernelType() != u"linux")
            QSKIP("the expected name is known on Linux");
        L10n::instance()->setLanguage(lang);
        signIn(u"manager"_s, {});
        open();
        for (const QString &name : {u"settingsNotificationsRowSubtitle"_s, u"settingsLaunchAtStartupRowTitle"_s}) {
            const QString text = labelText(name);
            // Looking for "Linux" alone would accept a text that names both systems, so "Windows"
            // must be absent as well. The failure output gives the label's name and its text.
            QVERIFY2(text.contains(u"Linux"_s) && !text.contains(u"Windows"_s), qPrintable(name + u": "_s + text));
        }
        // The accessible name is what a screen reader speaks for the check box, so it has to
        // follow the row title in each language.
        QCOMPARE(child<QCheckBox>(u"settingsLaunchAtStartup"_s)->accessibleName(),
                 labelText(u"settingsLaunchAtStartupRowTitle"_s));
    }

    void signOutAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("cancel") << u"appDialogCancel"_s << false;
        QTest::newRow("confirm") << u"appDialogConfirm"_s << true;
    }
    void signOutAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signedOut);
        signIn(u"manager"_s, {});
        open();
        // Scripted for the cancel row too, so a request sent by mistake would get a normal answer
        // and show up in the count.
        server->onJson(POST, kLogout, test::envelope(nullptr));
        click(u"settingsSignOut"_s);
        QTRY_COMPARE(labelText(u"appDialogMessage"_s), u"Sign out of your account?"_s);
        answerDialog(answer);
        if (signedOut)
            QTRY_COMPARE(state->status(), AuthStatus::signedOut);
        else
            QVERIFY(taken->waitForIdle());   // a sign-out sent would be answered by now
        QCOMPARE(state->status(), signedOut ? AuthStatus::signedOut : AuthStatus::signedIn);
        QCOMPARE(server->requestsTo(POST, kLogout).size(), signedOut ? 1 : 0);
    }

    void partnerAccessKeyRow_data()
    {
        QTest::addColumn<std::optional<QString>>("partnerName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("version");
        QTest::newRow("named partner") << std::optional<QString>(u"Ani CRM"_s) << u"Ani CRM"_s << u"Ani CRM App 1.1.0"_s;
        // Without a partner name the row falls back to the name of its action, and the version
        // line keeps the KELO brand.
        QTest::newRow("no name") << std::optional<QString>() << u"Reset access key"_s << u"KELO App 1.1.0"_s;
    }
    void partnerAccessKeyRow()
    {
        QFETCH(std::optional<QString>, partnerName);
        QFETCH(QString, title);
        QFETCH(QString, version);
        signIn(u"manager"_s, {});
        // The flavor and the binding must be in place before open(), so that the page is built
        // with the access key row and the partner's name.
        FlavorConfig::flavor = AppFlavor::partner;
        PartnerBinding binding;
        binding.id = u"p-12"_s;
        binding.name = partnerName;
        // Awaited, so the binding is stored before the page reads it.
        QVERIFY(test::await(state->savePartner(binding, u"KEY-1"_s)).ok());
        open();
        QCOMPARE(labelText(u"settingsAccessKeyRowTitle"_s), title);
        QCOMPARE(labelText(u"settingsVersion"_s), version);

        server->onJson(POST, kLogout, test::envelope(nullptr));
        click(u"settingsAccessKeyRow"_s);
        // Waits for the label to exist, because its text is read straight away on the next line.
        QTRY_VERIFY(child(u"appDialogMessage"_s));
        QCOMPARE(labelText(u"appDialogMessage"_s),
                 u"Reset the access key? You will be signed out and must enter a key again."_s);
        answerDialog(u"appDialogConfirm"_s);
        // The reset ends with the partner's id gone. By then the user must also be signed out,
        // with one logout request sent, so those checks need no polling.
        QTRY_VERIFY(!state->partner().id);
        QCOMPARE(state->status(), AuthStatus::signedOut);
        QCOMPARE(server->requestsTo(POST, kLogout).size(), 1);
        // In the partner flavor a client without a binding has to ask for a key again, so clearing
        // the id must bring that state back.
        QVERIFY(state->needsAccessKey());
    }
};

KELO_TEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
