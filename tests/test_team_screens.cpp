// The team and roles pages as a person uses them: the users table's columns
// and row actions by right, the delete of a user, the tabs and their header
// buttons, the teams grid and a team's delete, the user, team and role forms'
// checks and what they send, the roles list's badges and counts, a refused
// role delete and the template gallery leading to the form.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "team_fixtures.h"
#include "test_main.h"

#include "areas/team/role_form_area.h"
#include "areas/team/roles_area.h"
#include "areas/team/team_area.h"
#include "areas/team/team_form_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/team/role_form.h"
#include "screens/team/roles_screen.h"
#include "screens/team/team_form.h"
#include "screens/team/team_screen.h"
#include "screens/team/user_sheets.h"
#include "screens/team/user_teams_tab.h"
#include "ui/initials_avatar.h"
#include "ui/local_picture.h"
#include "ui/modal_route.h"
#include "ui/switch_toggle.h"
#include "ui/width_grid.h"
#include "widgets/responsive_table.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::team;

namespace {

// users.view also brings the Teams tab, as teams.manage does; with neither of them the page shows
// the user list alone.
const QStringList kUserRights{u"users.view"_s, u"users.create"_s, u"users.edit"_s, u"users.delete"_s};

// Builds the accessible name of a row's button from the translated action and the row's name. The
// tests find and press row buttons by it, so it has to use the same translation key and
// placeholders as the table.
QString action(const char *key, const QString &row)
{
    return i18n::trv(u"table.rowAction"_s, {{u"action"_s, i18n::tr(key)}, {u"row"_s, row}});
}

} // namespace

// A slot goes through openTeam() or openRoles(), which sign in, give the fake server its replies,
// show the window and place the screen; it then presses real widgets and compares what is shown
// with the requests the server got. Replies have to be set before the press that asks for them.
// Where forgetRequests() is called just before the action, later counts leave out the screen's
// opening load.
class TestTeamScreens : public QObject, test::ScreenFixture
{
    Q_OBJECT

    TeamScreen *page_ = nullptr;

    // Returns false at the first step that fails, so callers wrap it in QVERIFY. The replies are
    // set before the screen is placed, and success means the traffic has settled and the area
    // holds the fixture's four users. A test may change the teams, the window's width or the
    // signed-in role.
    [[nodiscard]] bool openTeam(const QStringList &rights, const Json &teamList = teams(), int width = 1400,
                                const QString &role = u"user"_s)
    {
        if (!signIn(role, rights))
            return false;
        serveTeam(*server, test::envelope(teamList));
        if (!showWindow(QSize(width, 800), test::Shown::active))
            return false;
        page_ = place(new TeamScreen);
        return taken->waitForIdle() && QTest::qWaitFor([this] { return page_->area()->users().size() == 4; });
    }

    // Usable only after openTeam() has set page_ in the running test. Columns and cell texts are
    // read from the table's middle part, while the row buttons are looked up by accessible name.
    QAbstractItemModel *usersModel() const { return page_->usersTab()->table()->middlePart()->model(); }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    void init() { startClient(); }
    // Open sheets and dialogs are closed while the client is still there, and the client ends
    // last. page_ and roles_ own nothing; resetting them keeps the next test from reaching into
    // this one's screen.
    void cleanup()
    {
        closeWhatIsOpen();
        page_ = nullptr;
        roles_ = nullptr;
        endClient();
    }

    // The rows cover three kinds of user. With full rights, another user can be edited and
    // deleted, the signed-in user can be edited but not deleted, and the owner can only be viewed.
    // With users.view alone, another user can only be viewed.
    void usersTableByRight_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("withTeams");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString owner = u"Olga Hakobyan"_s;
        const QString other = u"Anna B"_s;
        const QString me = u"Ann Bee"_s;
        QTest::newRow("admin, no teams") << u"user"_s << kUserRights << false << 7
                                         << QStringList{action("common.edit", other), action("common.delete", other),
                                                        action("common.edit", me), action("common.view", owner)}
                                         << QStringList{action("common.edit", owner), action("common.delete", owner),
                                                        action("common.delete", me)};
        QTest::newRow("admin, teams") << u"user"_s << kUserRights << true << 8 << QStringList{action("common.edit", other)}
                                      << QStringList{action("common.delete", me)};
        QTest::newRow("viewer") << u"user"_s << QStringList{u"users.view"_s} << true << 8
                                << QStringList{action("common.view", other)}
                                << QStringList{action("common.edit", other), action("common.delete", other)};
    }
    void usersTableByRight()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, rights);
        QFETCH(bool, withTeams);
        QFETCH(int, columns);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // An empty teams reply leaves the table at seven columns; the fixture's teams bring the
        // eighth, for a viewer as well.
        QVERIFY(openTeam(rights, withTeams ? teams() : Json::array()));
        QCOMPARE(lastRequest(GET, kUsers)->rawQuery, QString());
        QCOMPARE(shownLabelText(u"listTitle"_s), u"Users  ·  4"_s);
        QTRY_COMPARE(usersModel()->columnCount(), columns);
        // The cells are joined so that the name is found as part of a longer cell; contains() on
        // the list would need a cell with exactly this text.
        QVERIFY(test::rowTexts(usersModel(), 2).join(u'|').contains(u"Ann Bee"_s));
        // The buttons that must exist are checked first. This shows that the row actions are
        // built, without which the checks for missing buttons would pass on an empty table.
        for (const QString &name : present)
            QVERIFY2(accessibleNamed(window.get(), name), qPrintable(name));
        for (const QString &name : absent)
            QVERIFY2(!accessibleNamed(window.get(), name), qPrintable(name));
        if (withTeams)   // Anna manages Sales: one amber chip.
            QVERIFY(test::rowTexts(usersModel(), 1).contains(u"Sales"_s));
    }

    void withoutReadingTeamsOnlyTheList()
    {
        // The server still offers four teams here, so zero requests and seven columns show that
        // the page did not ask for them, not that there were none.
        QVERIFY(openTeam({u"users.create"_s, u"users.delete"_s}));
        QCOMPARE(asked(GET, kUserTeams), 0);
        QVERIFY(!page_->tabs());
        QVERIFY(!shown(u"teamTitle"_s));
        QCOMPARE(shownLabelText(u"listTitle"_s), u"Team  ·  4"_s);
        QCOMPARE(usersModel()->columnCount(), 7);
        QVERIFY(shown(u"usersNew"_s));
    }

    void deletingAUserReloadsTheList()
    {
        QVERIFY(openTeam(kUserRights));
        server->onJson(DELETE, userPath(4), test::envelope(Json()));
        // Clears the opening load, so the GET awaited below can only be the reload that follows
        // the delete.
        forgetRequests();
        // The press only opens the question; the DELETE goes out after the dialog is answered with
        // yes.
        QVERIFY(pressAccessible(window.get(), action("common.delete", u"Anna B"_s)));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, u"Delete user?"_s);
        QCOMPARE(dialog()->message, u"Delete \"Anna B\"?"_s);
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(GET, kUsers, 1));
        QCOMPARE(asked(DELETE, userPath(4)), 1);
        QCOMPARE(requests(DELETE, userPath(4)).size(), 1);
    }

    void theTeamsTabOwnsTheHeaderButtons_data()
    {
        // Both rights open the tab, but only teams.manage gives the add button in the header and
        // the edit buttons on the cards.
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("add");
        QTest::newRow("manager") << QStringList{u"teams.manage"_s} << true;
        QTest::newRow("viewer") << QStringList{u"users.view"_s} << false;
    }
    void theTeamsTabOwnsTheHeaderButtons()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, add);
        QVERIFY(openTeam(rights));
        // The page opens on the users tab, where the teams' buttons must not show even to a
        // manager.
        QVERIFY(!shown(u"teamRefresh"_s));
        QVERIFY(!shown(u"teamAddTeam"_s));
        page_->tabs()->setCurrentIndex(1);
        QTRY_VERIFY(shown(u"teamRefresh"_s));
        // Refresh is awaited first, so a missing add button means it is withheld and not that the
        // header is still changing.
        QCOMPARE(shown(u"teamAddTeam"_s) != nullptr, add);
        QCOMPARE(page_->tabs()->tabText(1), u"Teams  4"_s);
        // One edit button a card: four teams give four for a manager and none for a viewer.
        QCOMPARE(shownAll(u"teamEdit"_s).size(), add ? 4 : 0);
        // Going back has to take the buttons away again, not just leave them out at the start.
        page_->tabs()->setCurrentIndex(0);
        QTRY_VERIFY(!shown(u"teamRefresh"_s));
    }

    void teamCardsPerRow_data()
    {
        // The widths sit on both sides of a step. The results fit width / 340 held between 1 and
        // 4: 339 gives 0, raised to 1; 1359 gives 3; 1360 gives 4; 2000 gives 5, cut to 4.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("339") << 339 << 1;
        QTest::newRow("340") << 340 << 1;
        QTest::newRow("1359") << 1359 << 3;
        QTest::newRow("1360") << 1360 << 4;
        QTest::newRow("2000") << 2000 << 4;
    }
    void teamCardsPerRow()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(user_teams_tab::columnsAt(width), columns);
    }

    void deletingATeamReloadsTheTeams()
    {
        QVERIFY(openTeam({u"teams.manage"_s}));
        page_->tabs()->setCurrentIndex(1);
        // The reply is set for team 1, so the first delete button found has to belong to that
        // team; the «Sales» in the question confirms it.
        server->onJson(DELETE, teamPath(1), test::envelope(Json()));
        forgetRequests();
        // The cards may appear a little after the tab changes, so the button is awaited before it
        // is clicked.
        QTRY_VERIFY(shown<QToolButton>(u"teamDelete"_s));
        shown<QToolButton>(u"teamDelete"_s)->click();
        QTRY_VERIFY(dialog());
        QVERIFY(dialog()->message.contains(u"«Sales»"_s));
        QVERIFY(answerDialogAndWait(true));
        // The request log was cleared before the click, so this GET is the reload after the
        // delete.
        QVERIFY(taken->waitFor(GET, kUserTeams, 1));
        QTRY_COMPARE(snack(), u"Team deleted"_s);
    }

    void theTeamFormSends_data()
    {
        QTest::addColumn<int>("team");   // -1: new
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");   // empty: nothing sent, the name's fault shown
        // Spaces alone count as no name: the form trims before it checks.
        QTest::newRow("name required") << -1 << u"   "_s << QString();
        // The name goes out without its outer spaces. A new team sends null for no manager and no
        // parent, and has no is_active at all; only an edit sends that.
        QTest::newRow("new") << -1 << u" Couriers "_s
                             << uR"({"name":"Couriers","description":"","manager_user_id":null,"parent_team_id":null,"member_ids":[]})"_s;
        // The manager, user 4, goes out as manager_user_id and is missing from member_ids, which
        // holds only user 7.
        QTest::newRow("edit keeps the manager out") << 0 << u"Sales"_s
                                                    << uR"({"name":"Sales","description":"","manager_user_id":4,"parent_team_id":null,"member_ids":[7],"is_active":true})"_s;
    }
    void theTeamFormSends()
    {
        QFETCH(int, team);
        QFETCH(QString, name);
        QFETCH(QString, body);
        QVERIFY(openTeam({u"teams.manage"_s}));
        page_->tabs()->setCurrentIndex(1);
        server->onJson(POST, kUserTeams, test::envelope(Json()));
        server->onJson(PUT, teamPath(1), test::envelope(Json()));
        // Left empty for a new team, which makes the form POST; with a team in it the form PUTs to
        // that team's path. Index 0 is the team with id 1, the one whose PUT has a reply.
        std::optional<UserTeam> edited;
        if (team >= 0)
            edited = page_->area()->teams().at(team);
        auto opened = test::launch(page_->teamsTab()->openForm(edited));
        QTRY_VERIFY(inRoute<QLineEdit>(u"teamName"_s));
        QVERIFY(taken->waitForIdle());
        // Sales' own children are not offered as its parent.
        if (team == 0)
            QCOMPARE(inRoute<QComboBox>(u"teamParent"_s)->count(), 2);
        inRoute<QLineEdit>(u"teamName"_s)->setText(name);
        // Cleared after the form has loaded and just before the click, so the save and the reload
        // below are counted from the click on.
        forgetRequests();
        inRoute<QPushButton>(u"teamSave"_s)->click();
        // A refused form sends nothing, so the test has to stop here; the waits below would never
        // be met.
        if (body.isEmpty()) {
            QCOMPARE(faultShown(inRoute<QLineEdit>(u"teamName"_s)), u"Team name (required)"_s);
            QCOMPARE(asked(POST, kUserTeams), 0);
            return;
        }
        const QString verb = team >= 0 ? PUT : POST;
        const QString path = team >= 0 ? teamPath(1) : kUserTeams;
        QVERIFY(taken->waitFor(verb, path, 1));
        // Compared as text, so a field too many, one left out or a changed order of keys fails as
        // well as a wrong value.
        QCOMPARE(dumped(lastBody(verb, path)), body);
        QVERIFY(taken->waitFor(GET, kUserTeams, 1));
        QTRY_COMPARE(snack(), u"Team saved"_s);
    }

    void theUserFormChecksAndSends_data()
    {
        // The two passwords sit on the limit: 12345 has five characters and is refused, 123456 has
        // six and is sent. A fault has to show at the field it concerns, so the row names that
        // field.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("fault");   // shown at the field named by `faultAt`; empty: sent
        QTest::addColumn<QString>("faultAt");
        QTest::newRow("no @") << u"lilit.shop.am"_s << u"secret1"_s << u"Email / Password"_s << u"userEmail"_s;
        QTest::newRow("short password") << u"lilit@shop.am"_s << u"12345"_s << u"At least 6 characters"_s << u"userPassword"_s;
        QTest::newRow("sent") << u"lilit@shop.am"_s << u"123456"_s << QString() << QString();
    }
    void theUserFormChecksAndSends()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, fault);
        QFETCH(QString, faultAt);
        QVERIFY(openTeam(kUserRights));
        server->onJson(GET, kRoles, test::envelope(test::team::roles()));
        server->onJson(POST, kUsers, test::envelope(quoted("{'id': 30}")));
        QVERIFY(press(u"usersNew"_s));
        QTRY_VERIFY(inRoute<QLineEdit>(u"userEmail"_s));
        QVERIFY(taken->waitFor(GET, kRoles, 1));
        // The role box fills only once the roles have arrived; choosing before that would find no
        // entry to choose.
        QTRY_COMPARE(inRoute<QComboBox>(u"userRole"_s)->count(), 3);
        inRoute<QLineEdit>(u"userEmail"_s)->setText(email);
        inRoute<QLineEdit>(u"userPassword"_s)->setText(password);
        inRoute<QLineEdit>(u"userFirstName"_s)->setText(u"lilit"_s);
        choose(inRoute<QComboBox>(u"userRole"_s), 1);
        forgetRequests();
        inRoute<QPushButton>(u"userSave"_s)->click();
        // The fault is shown by the form itself, and no POST may leave it.
        if (!fault.isEmpty()) {
            QCOMPARE(faultShown(inRoute<QLineEdit>(faultAt)), fault);
            QCOMPARE(asked(POST, kUsers), 0);
            return;
        }
        QVERIFY(taken->waitFor(POST, kUsers, 1));
        // Entry 1 of the box was chosen, yet 3 is sent: the body carries the chosen role's id and
        // not its position.
        QCOMPARE(models::asInt(models::member(lastBody(POST, kUsers), "company_role_id")), 3);
        // The sheet closes only after a successful save, and the user list is then loaded again.
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitFor(GET, kUsers, 1));
    }


    void theEmptyTeamsTabSaysWhy_data()
    {
        // Both rows have the right to manage teams, so only the server's migration_pending flag
        // decides which hint shows and whether adding is offered.
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("add");
        QTest::newRow("no teams yet") << false << i18n::tr("pages.users.no_teams_hint") << true;
        QTest::newRow("migration pending") << true << i18n::tr("pages.users.team_migration_pending") << false;
    }
    void theEmptyTeamsTabSaysWhy()
    {
        QFETCH(bool, pending);
        QFETCH(QString, hint);
        QFETCH(bool, add);
        if (!signIn(u"user"_s, {u"teams.manage"_s}))
            QFAIL("not signed in");
        // openTeam() wraps a bare list, but the flag stands beside data in the reply, so this test
        // builds the reply and opens the screen by itself.
        Json reply = test::envelope(Json::array());
        reply["migration_pending"] = pending;
        serveTeam(*server, reply);
        QVERIFY(showWindow(QSize(1200, 800)));
        page_ = place(new TeamScreen);
        QVERIFY(taken->waitForIdle());
        page_->tabs()->setCurrentIndex(1);
        QTRY_COMPARE(shownLabelText(u"teamsEmptyHint"_s), hint);
        QCOMPARE(shown(u"teamsEmptyAdd"_s) != nullptr, add);
        // With no teams the tab shows its bare title, not a count of 0; with four it reads "Teams
        // 4".
        QCOMPARE(page_->tabs()->tabText(1), u"Teams"_s);
    }

    void theViewSheetLeadsToTheForm_data()
    {
        // Both rows sign in with the same rights; only the viewed user differs, and the owner's
        // sheet has no edit button even for someone holding users.edit.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("edit");
        QTest::newRow("admin on a user") << u"user"_s << u"Anna B"_s << true;
        QTest::newRow("admin on the owner") << u"user"_s << u"Olga Hakobyan"_s << false;
    }
    void theViewSheetLeadsToTheForm()
    {
        QFETCH(QString, role);
        QFETCH(QString, row);
        QFETCH(bool, edit);
        QVERIFY(openTeam(kUserRights, teams(), 1400, role));
        // Set before the sheet opens, since the form reached from it asks for the roles to fill
        // its role box.
        server->onJson(GET, kRoles, test::envelope(test::team::roles()));
        QVERIFY(pressAccessible(window.get(), action("common.view", row)));
        QTRY_VERIFY(inRoute(u"userView"_s));
        QCOMPARE(inRoute(u"userViewEdit"_s) != nullptr, edit);
        if (!edit)
            return;
        inRoute<QPushButton>(u"userViewEdit"_s)->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"userFirstName"_s));
        QCOMPARE(inRoute<QLineEdit>(u"userFirstName"_s)->text(), u"Anna"_s);
        // An existing user's e-mail cannot be edited, while the first name comes filled in and
        // open to change.
        QVERIFY(!inRoute<QLineEdit>(u"userEmail"_s)->isEnabled());
        // Retried because the roles come from the server after the form is open; the entry's data
        // is the role's id, here 2.
        QTRY_COMPARE(inRoute<QComboBox>(u"userRole"_s)->currentData().toLongLong(), 2);
    }


    // The picked picture shows at the preview's size; typing a name leaves it as it is.
    void typingANameKeepsThePickedPicture()
    {
        QVERIFY(openTeam(kUserRights));
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"face.png"_s);
        // A single colour at a shape unlike a square: however the preview scales or crops it, the
        // centre pixel stays dark green, and PNG keeps the colour exact.
        QImage face(300, 200, QImage::Format_RGB32);
        face.fill(Qt::darkGreen);
        QVERIFY(face.save(picture));
        server->onJson(GET, kRoles, test::envelope(Json::array()));
        QVERIFY(press(u"usersNew"_s));
        QTRY_VERIFY(inRoute<UserFormSheet>(u"userForm"_s));
        QTRY_VERIFY(inRoute<InitialsAvatar>(u"userPreviewInitials"_s));
        auto *initials = inRoute<InitialsAvatar>(u"userPreviewInitials"_s);
        QTest::keyClicks(inRoute<QLineEdit>(u"userFirstName"_s), u"Nare"_s);
        // The same pointer means that typing changed the letters in place and did not build a new
        // preview.
        QCOMPARE(inRoute<InitialsAvatar>(u"userPreviewInitials"_s), initials);
        QCOMPARE(initials->shownInitials(), models::initialsOf(u"Nare"_s, QString(), u"??"_s));
        inRoute<UserFormSheet>(u"userForm"_s)->pickAvatarAt(picture);
        auto *local = inRoute<LocalPicture>(u"userPreviewLocal"_s);
        QVERIFY(local);
        QTRY_VERIFY(local->isReady());
        // The picture is fitted to the widget, so its size must be the widget's and not 300 by
        // 200.
        QCOMPARE(local->image().size(), local->size());
        QCOMPARE(local->image().pixelColor(local->width() / 2, local->height() / 2), QColor(Qt::darkGreen));
        QTest::keyClicks(inRoute<QLineEdit>(u"userLastName"_s), u"Hakobyan"_s);
        // Typing the last name updates the initials; it must neither rebuild the picture's preview
        // nor bring the initials back over it.
        QCOMPARE(inRoute<LocalPicture>(u"userPreviewLocal"_s), local);
        QVERIFY(!inRoute(u"userPreviewInitials"_s) || !inRoute(u"userPreviewInitials"_s)->isVisible());
    }

    // Once the user exists, the retry cannot change its e-mail: the field
    // turns read-only with a word on why.
    void aRefusedUploadStaysInTheFormUntilARetryTakesIt()
    {
        QVERIFY(openTeam(kUserRights));
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"face.png"_s);
        QImage(8, 8, QImage::Format_RGB32).save(picture);
        server->onJson(GET, kRoles, test::envelope(Json::array()));
        server->onJson(POST, kUsers, test::envelope(quoted("{'id': 30}")));
        // Creating the user works and gives id 30, but the picture is refused with 413: the save
        // is left half done, with a user that exists and a form still open.
        server->onJson(POST, userPath(30) + u"/avatar"_s, test::failure("Picture too large"), 413);
        server->onJson(PUT, userPath(30), test::envelope(Json()));
        QVERIFY(press(u"usersNew"_s));
        QTRY_VERIFY(inRoute<UserFormSheet>(u"userForm"_s));
        UserFormSheet *form = inRoute<UserFormSheet>(u"userForm"_s);
        auto *email = inRoute<QLineEdit>(u"userEmail"_s);
        QLabel *note = form->findChild<QLabel *>(u"userEmailLocked"_s);
        // isVisibleTo(form) asks whether the note itself is hidden, whether or not the form is on
        // screen. It starts hidden because a new user's e-mail is still open.
        QVERIFY(note && !note->isVisibleTo(form));
        email->setText(u"nare@shop.am"_s);
        inRoute<QLineEdit>(u"userPassword"_s)->setText(u"secret1"_s);
        form->pickAvatarAt(picture);
        QVERIFY(inRoute(u"userPreviewLocal"_s));
        inRoute<QPushButton>(u"userSave"_s)->click();
        QLabel *error = form->findChild<QLabel *>(u"userError"_s);
        QTRY_VERIFY(error->isVisible());
        // The server's own words are shown, and the sheet stays open so that the save can be tried
        // again.
        QCOMPARE(error->text(), u"Picture too large"_s);
        QVERIFY(route());
        QVERIFY(!email->isEnabled());
        QVERIFY(note->isVisibleTo(form));
        QCOMPARE(note->text(), i18n::tr("team.emailCreated"));
        QCOMPARE(email->text(), u"nare@shop.am"_s);
        // Replaces the refusal, so the second save can get through with the same picture.
        server->onJson(POST, userPath(30) + u"/avatar"_s, test::envelope(Json()));
        // A change made between the two saves; the PUT checked below must carry it, since the user
        // was created without this phone number.
        inRoute<QLineEdit>(u"userPhone"_s)->setText(u"+374 55"_s);
        inRoute<QPushButton>(u"userSave"_s)->click();
        QTRY_VERIFY(!route());
        // The log is not cleared in this test. One POST of a user over both saves shows that the
        // retry did not create a second one, and the two uploads are the refused one and the
        // retry.
        QCOMPARE(asked(POST, kUsers), 1);
        QCOMPARE(asked(POST, userPath(30) + u"/avatar"_s), 2);
        QCOMPARE(models::textAt(lastBody(PUT, userPath(30)), "phone"), u"+374 55"_s);
        // The first GET is the screen's opening load, the second the reload once the form has
        // closed.
        QVERIFY(taken->waitFor(GET, kUsers, 2));
    }

    // ---- Roles ----

private:
    // Kept out of the slots section together with openRoles(), since Qt Test looks for its tests
    // among the private slots.
    RolesScreen *roles_ = nullptr;

    // Works like openTeam() for the roles page, and waits only until the fixture's three roles are
    // in the area. By default all four role rights are held; a test that needs buttons missing
    // passes fewer.
    [[nodiscard]] bool openRoles(const QStringList &rights = {u"roles.view"_s, u"roles.create"_s, u"roles.edit"_s,
                                                             u"roles.delete"_s})
    {
        if (!signIn(u"user"_s, rights))
            return false;
        server->onJson(GET, kRoles, test::envelope(test::team::roles()));
        if (!showWindow(QSize(1300, 800), test::Shown::active))
            return false;
        roles_ = place(new RolesScreen);
        return QTest::qWaitFor([this] { return roles_->area()->roles().size() == 3; });
    }

private Q_SLOTS:
    void rolesShowBadgesAndCountFallbacks()
    {
        QVERIFY(openRoles());
        QCOMPARE(lastRequest(GET, kRoles)->rawQuery, QString());
        QAbstractItemModel *model = roles_->table()->middlePart()->model();
        const QStringList sales = test::rowTexts(model, 0);
        // A role made from a template shows the template's translated name as its badge, while the
        // next row's role shows "Custom". On failure the whole row is printed.
        QVERIFY2(sales.contains(i18n::tr("permissions.template.sales_manager")) && sales.contains(u"3"_s)
                     && sales.contains(u"12"_s), qPrintable(sales.join(u'|')));
        const QStringList manager = test::rowTexts(model, 1);
        QVERIFY2(manager.contains(u"Custom"_s) && manager.contains(u"2"_s) && manager.contains(u"5"_s),
                 qPrintable(manager.join(u'|')));
        // The details read users_count alone, and count the listed permissions, else permissions_count.
        server->onJson(GET, rolePath(3), test::envelope(quoted("{'id': 3, 'name': 'Manager', 'user_count': 2, "
                                                               "'permissions_count': 12, 'permissions': []}")));
        QVERIFY(pressAccessible(window.get(), action("common.view", u"Manager"_s)));
        QTRY_VERIFY(inRoute<QLabel>(u"roleDetailsHeading"_s));
        // The reply's permission list is empty, so the heading falls back to permissions_count,
        // 12. It has user_count 2 but no users_count, so the users line reads 0.
        QCOMPARE(inRoute<QLabel>(u"roleDetailsHeading"_s)->text(), u"Permissions (12)"_s);
        QCOMPARE(inRoute<QLabel>(u"roleDetailsUsers"_s)->text(), u"0"_s);
        QVERIFY(inRoute<QPushButton>(u"roleDetailsEdit"_s));
    }

    void rolesActionsByRight()
    {
        QVERIFY(openRoles({u"roles.view"_s}));
        QCOMPARE(shownLabelText(u"listSubtitle"_s), i18n::tr("role.pageSubtitle"));
        QVERIFY(!shown(u"rolesAdd"_s));
        QVERIFY(!shown(u"rolesTemplates"_s));
        // Finding the view button first proves that the row has been drawn, so the missing edit
        // and delete buttons are a matter of rights.
        QVERIFY(accessibleNamed(window.get(), action("common.view", u"Sales"_s)));
        QVERIFY(!accessibleNamed(window.get(), action("common.edit", u"Sales"_s)));
        QVERIFY(!accessibleNamed(window.get(), action("common.delete", u"Sales"_s)));
    }

    void aRefusedRoleDeleteKeepsTheList()
    {
        QVERIFY(openRoles());
        // The 409 is turned into the page's own translated text; the server's sentence is not what
        // the snack shows.
        server->onJson(DELETE, rolePath(3), test::failure("Role is assigned to users"), 409);
        forgetRequests();
        QVERIFY(pressAccessible(window.get(), action("common.delete", u"Manager"_s)));
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
        // Waiting for the message makes sure the refusal has been handled before the requests are
        // counted. No GET of the roles may follow, as nothing was deleted.
        QTRY_COMPARE(snack(), i18n::tr("role.deleteAssigned"));
        QCOMPARE(asked(DELETE, rolePath(3)), 1);
        QCOMPARE(asked(GET, kRoles), 0);
    }

    void theGalleryOpensTheFormWithTheTemplate()
    {
        QVERIFY(openRoles());
        server->onJson(GET, kTemplates, test::envelope(templates()));
        server->onJson(GET, kCatalogue, test::envelope(catalogue()));
        // The template's permission ids come from a request of their own, made once the form opens
        // for template 31.
        server->onJson(GET, templatePermissions(31), test::envelope(idList({11, 21})));
        QVERIFY(press(u"rolesTemplates"_s));
        QTRY_VERIFY(inRoute(u"roleTemplateCard"_s));
        QWidget *card = inRoute(u"roleTemplateCard"_s);
        // The card is held as a plain QWidget, which has no click(), so a real mouse press at its
        // centre stands for the user's choice.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        QTRY_VERIFY(window->findChild<RoleFormScreen *>());
        RoleFormScreen *form = window->findChild<RoleFormScreen *>();
        QVERIFY(taken->waitFor(GET, templatePermissions(31), 1));
        // The request having been made does not mean that its answer is in place, so the selection
        // is retried.
        QTRY_COMPARE(form->area()->selectedIds(), (QList<qint64>{11, 21}));
        QLineEdit *key = form->findChild<QLineEdit *>(u"roleKey"_s);
        // The key is the template's key and four digits that may differ from run to run, such as
        // sales_manager_0427, so only its shape is checked.
        QTRY_VERIFY(QRegularExpression(u"^sales_manager_\\d{4}$"_s).match(key->text()).hasMatch());
        QCOMPARE(form->findChild<QComboBox *>(u"roleTemplate"_s)->currentData().toLongLong(), 31);
        // The form shows a tile for each of the catalogue's four permissions, the two not selected
        // by the template included.
        QCOMPARE(form->findChildren<QCheckBox *>(u"permTile"_s).size(), 4);
    }

    // A permission the catalogue has no text for is named by the server: its
    // tile's tooltip shows that name as written.
    void aPermissionNamedWithMarkupStaysText()
    {
        QVERIFY(openRoles());
        const QString named = u"<b>Edit</b> users <img src=\"/dev/zero\">"_s;
        Json permissions = catalogue();
        // A key without a translation makes the form fall back to the server's name; a known key
        // would hide that name behind its own text.
        permissions[0]["permissions"][0]["key"] = "users.unheard_of";
        permissions[0]["permissions"][0]["name"] = named;
        server->onJson(GET, kTemplates, test::envelope(Json::array()));
        server->onJson(GET, kCatalogue, test::envelope(permissions));
        QVERIFY(press(u"rolesAdd"_s));
        QTRY_VERIFY(window->findChild<RoleFormScreen *>());
        RoleFormScreen *form = window->findChild<RoleFormScreen *>();
        // Finds the tile by its exact text, so the name has to be on the tile as written too.
        // Returns null while the tiles are not there yet.
        const auto namedTile = [form, &named]() -> QCheckBox * {
            for (QCheckBox *box : form->findChildren<QCheckBox *>(u"permTile"_s)) {
                if (box->text() == named)
                    return box;
            }
            return nullptr;
        };
        QCheckBox *tile = nullptr;
        // QTRY_VERIFY evaluates its expression again on each try, so the assignment inside leaves
        // the found tile in the variable once the check passes.
        QTRY_VERIFY((tile = namedTile()));
        const QString tip = tile->toolTip();
        QTextDocument shown;
        shown.setHtml(tip);
        // Qt draws a tooltip as rich text when it looks like markup, so such a tip is rendered
        // first and its visible text compared. An escaped name comes back with its tags as
        // letters; a raw one would lose them and fail.
        QCOMPARE(Qt::mightBeRichText(tip) ? shown.toPlainText() : tip, named);
    }

    void theRoleFormRefusesAuthor()
    {
        QVERIFY(openRoles());
        server->onJson(GET, kTemplates, test::envelope(Json::array()));
        server->onJson(GET, kCatalogue, test::envelope(catalogue()));
        QVERIFY(press(u"rolesAdd"_s));
        QTRY_VERIFY(window->findChild<RoleFormScreen *>());
        RoleFormScreen *form = window->findChild<RoleFormScreen *>();
        QPushButton *save = form->findChild<QPushButton *>(u"roleSave"_s);
        // Clicking a disabled button does nothing, so the test waits until the form is ready to
        // save.
        QTRY_VERIFY(save->isEnabled());
        QLineEdit *name = form->findChild<QLineEdit *>(u"roleName"_s);
        // Typed key by key, because setText() would not emit textEdited as a person's typing does;
        // the key field must follow the name.
        QTest::keyClicks(name, u"Author"_s);
        QCOMPARE(form->findChild<QLineEdit *>(u"roleKey"_s)->text(), u"author"_s);
        forgetRequests();
        save->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, i18n::tr("role.reservedTitle"));
        // The dialog takes the place of the request: it is already open here, and nothing has been
        // posted.
        QCOMPARE(asked(POST, kRoles), 0);
    }

    void permissionTilesPerRow_data()
    {
        // 619 and 620 are the two sides of the indent's step: it goes from 0 to 44 there, while
        // the tiles stay at two a row. 3000 checks the upper limit of six columns, 300 the single
        // column without an indent.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("indent");
        QTest::newRow("narrow") << 300 << 1 << 0;
        QTest::newRow("just below the indent") << 619 << 2 << 0;
        QTest::newRow("indented") << 620 << 2 << 44;
        QTest::newRow("wide") << 1200 << 4 << 44;
        QTest::newRow("at most six") << 3000 << 6 << 44;
    }
    void permissionTilesPerRow()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, indent);
        QCOMPARE(role_form::tileColumns(width), columns);
        QCOMPARE(role_form::tileIndent(width), indent);
    }
};

KELO_TEST_MAIN(TestTeamScreens)
#include "test_team_screens.moc"
