// The team's data without a window: the users list and the user teams by
// right, who may do what to a row, the chips of a user's teams, avatar
// addresses, the deletes, the user form's checks, bodies and retries, the
// team form's choices and body, the roles' readers and delete, and the role
// form's key, templates, selection and save.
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
#include "areas/team/user_form_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/roles.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::team;

namespace {

// Records in this file are written with single quotes, so the C++ literals need no escaping;
// quoted() is what makes them readable as JSON.
TeamUser userOf(const char *json) { return TeamUser::fromJson(quoted(json)); }

// Keeps the fixture's order. The team form's rows pick a team by its index in teams(), and the
// chips depend on which team is listed first.
QList<UserTeam> teamRows()
{
    QList<UserTeam> out;
    for (const Json &t : teams())
        out.append(UserTeam::fromJson(t));
    return out;
}

// The order is kept too, so a comparison with a list of ids checks the sorting as well as the
// contents.
QList<qint64> idsOf(const QList<UserTeam> &list)
{
    QList<qint64> ids;
    for (const UserTeam &t : list)
        ids.append(t.id);
    return ids;
}

// The stray spaces are deliberate. The expected bodies further down show the e-mail and first name
// trimmed, while the password goes out as " secret " with its spaces. Fields left unset here keep
// their defaults, which is why those bodies carry "is_active":true.
UserInput filled()
{
    UserInput input;
    input.email = u"  new@shop.am "_s;
    input.password = u" secret "_s;
    input.firstName = u" Lilit "_s;
    input.lastName = u"Sargsyan"_s;
    input.phone = u"+374 10"_s;
    input.pbxExtension = u"101"_s;
    input.roleId = 2;
    return input;
}

} // namespace

// Each test has the same shape: sign in with a role and rights, register the server's replies,
// drive an area object without any window, then compare its state and the requests the server was
// asked. Replies have to be registered before the call that needs them. A slot ending in _data
// supplies the rows for the slot of the same name, and the QFETCH names must match its column
// names.
class TestTeamArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    QTemporaryDir dir_;

    // Writes just the eight bytes of the PNG signature, not a whole image. Each call overwrites
    // the same file, and the temporary directory removes it when the test object goes.
    QString picture()
    {
        const QString path = dir_.filePath(u"face.png"_s);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("\x89PNG\r\n\x1a\n");
        // The QFile is closed as the function returns, so the bytes are on disk before a form
        // opens the path for its upload.
        return path;
    }

private Q_SLOTS:
    // Runs once, before any test or _data slot. The expected texts, both the English literals and
    // the i18n::tr() values taken in _data slots, rely on the language set here.
    void initTestCase() { useEnglishLight(this); }
    // Qt Test calls init and cleanup around each data row, not just each test, so a row has its
    // own start and end of the client.
    void init() { startClient(); }
    void cleanup() { endClient(); }

    void usersListAsksNoQueryAndTeamsOnlyByRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("teams");
        // Rights to create or delete users do not open the teams; any one of the three rights in
        // the rows below is enough.
        QTest::newRow("nothing") << QStringList{u"users.create"_s, u"users.delete"_s} << false;
        QTest::newRow("users.view") << QStringList{u"users.view"_s} << true;
        QTest::newRow("users.edit") << QStringList{u"users.edit"_s} << true;
        QTest::newRow("teams.manage") << QStringList{u"teams.manage"_s} << true;
    }
    void usersListAsksNoQueryAndTeamsOnlyByRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, teams);
        QVERIFY(signIn(u"user"_s, rights));
        // The local flag teams hides the fixture function of the same name, hence the full name
        // here.
        Json teamsReply = test::envelope(test::team::teams());
        // The flag arrives as the text "1" and must still be read as true.
        teamsReply["migration_pending"] = "1";
        serveTeam(*server, teamsReply);
        TeamArea area;
        area.reloadUsers();
        // Without a fitting right the load still ends well; it just sends no request. That is why
        // ok() is expected in the first row too.
        QVERIFY(test::await(area.loadTeams()).ok());
        // reloadUsers() is not awaited, so its request may still be under way. The counts and the
        // list below hold only once the traffic has settled.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(area.users().size(), 4);
        QCOMPARE(lastRequest(GET, kUsers)->rawQuery, QString());
        // A count of 0 proves the area decided for itself, without asking the server and being
        // refused. The two checks below then expect an empty list and a pending flag that stays
        // false.
        QCOMPARE(asked(GET, kUserTeams), teams ? 1 : 0);
        QCOMPARE(area.teams().size(), teams ? 4 : 0);
        QCOMPARE(area.migrationPending(), teams);
    }

    void aFailedTeamLoadKeepsTheTeams()
    {
        QVERIFY(signIn(u"user"_s, {u"users.view"_s}));
        server->onJson(GET, kUserTeams, test::envelope(teams()));
        TeamArea area;
        QVERIFY(test::await(area.loadTeams()).ok());
        // Replaces the good reply registered for the same path, so the second load meets a failure
        // after a successful one.
        server->onJson(GET, kUserTeams, test::failure("Teams are resting"), 500);
        // The outcome is ok() even though the server answered 500: a refusal is kept in
        // teamsError(), not in the awaited result.
        QVERIFY(test::await(area.loadTeams()).ok());
        QCOMPARE(area.teams().size(), 4);
        QCOMPARE(area.teamsError().value_or(QString()), u"Teams are resting"_s);
        // The loading mark has to be cleared on the failing path as well, or the list would look
        // busy for good.
        QVERIFY(!area.teamsLoading());
    }

    void rowRights_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        const QStringList all{u"users.edit"_s, u"users.delete"_s};
        // The signed-in user has id 7, so a row is "own" by its id and the owner's by its role
        // 'author'. The last two data rows sign in as the owner without any rights.
        const QString owner = u"{'id': 1, 'role': 'author'}"_s;
        const QString mine = u"{'id': 7, 'role': 'user'}"_s;
        const QString other = u"{'id': 4, 'role': 'user'}"_s;
        QTest::newRow("other row, both rights") << u"user"_s << all << other << false << true << true;
        QTest::newRow("other row, no rights") << u"user"_s << QStringList{} << other << false << false << false;
        // The two rights count separately: deleting without editing is a valid combination.
        QTest::newRow("other row, delete only") << u"user"_s << QStringList{u"users.delete"_s} << other << false << false << true;
        // Even both rights together do not let another user touch the owner's row.
        QTest::newRow("owner's row for an admin") << u"user"_s << all << owner << false << false << false;
        // Nobody in these rows may delete their own record, whatever rights they hold; the owner's
        // own row below says the same.
        QTest::newRow("own row") << u"user"_s << all << mine << true << true << false;
        QTest::newRow("the owner's own row") << u"author"_s << QStringList{} << u"{'id': 7, 'role': 'author'}"_s << true
                                             << true << false;
        QTest::newRow("owner viewing another") << u"author"_s << QStringList{} << other << false << true << true;
    }
    void rowRights()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, rights);
        QFETCH(QString, row);
        QFETCH(bool, own);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        QVERIFY(signIn(role, rights));
        const TeamUser user = userOf(qPrintable(row));
        // The inner parentheses keep the commas in the braces from being taken as separators
        // between macro arguments.
        QCOMPARE(team::rightsFor(user), (UserRowRights{own, edit, remove}));
        // The user's view has its own check for the edit button, and it must agree with the row's
        // edit flag.
        QCOMPARE(team::mayEditFromView(user), edit);
    }

    void chipsManagedFirstThenMember_data()
    {
        QTest::addColumn<qint64>("user");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("crowns");
        // Manages Sales and is in it: one amber chip, then nothing twice.
        QTest::newRow("manager and member") << qint64(4) << QStringList{u"Sales"_s} << QList<bool>{true};
        // Manages Support (listed later) and is in it: the crown comes first.
        QTest::newRow("managed team first") << qint64(1) << QStringList{u"Support"_s} << QList<bool>{true};
        // Without a managed team the chips keep the order of the list, and none has a crown.
        QTest::newRow("member of two") << qint64(7) << QStringList{u"Sales"_s, u"Support"_s} << QList<bool>{false, false};
        QTest::newRow("in none") << qint64(42) << QStringList{} << QList<bool>{};
    }
    void chipsManagedFirstThenMember()
    {
        QFETCH(qint64, user);
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, crowns);
        QList<UserTeam> list = teamRows();
        // A manager who is also in a team listed before their own.
        list.prepend(UserTeam::fromJson(quoted("{'id': 8, 'name': 'Board', 'member_ids': [1]}")));
        // For user 1 the expected names go from Support to Board, Support, and the rotation by one
        // makes them Support, Board. The crowns turn from false, true into true, false in step. So
        // the managed team must lead although Board comes first in the list.
        if (user == 1) {
            names.prepend(u"Board"_s);
            crowns.prepend(false);
            std::rotate(names.begin(), names.begin() + 1, names.end());
            std::rotate(crowns.begin(), crowns.begin() + 1, crowns.end());
        }
        const QList<TeamChip> chips = team::chipsOf(list, user);
        QStringList shownNames;
        QList<bool> shownCrowns;
        for (const TeamChip &chip : chips) {
            shownNames << chip.name;
            shownCrowns << chip.crown;
            // The colour has to follow the crown: amber for a managed team, blue for plain
            // membership.
            QCOMPARE(chip.color, chip.crown ? QColor(0xD97706) : QColor(0x3B82F6));
        }
        QCOMPARE(shownNames, names);
        QCOMPARE(shownCrowns, crowns);
    }

    void avatarAddressesAndInitials_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("address");   // after the server's origin, or whole when it starts with "http"
        QTest::addColumn<QString>("initials");
        // A bare file name gets the missing slash, so 'a.png' becomes the origin followed by
        // "/a.png". Initials are upper-cased, so anna lee gives AL.
        QTest::newRow("relative without slash")
            << u"{'first_name': 'anna', 'last_name': 'lee', 'avatar_url': 'a.png'}"_s << u"/a.png"_s << u"AL"_s;
        QTest::newRow("relative path") << u"{'first_name': 'Anna', 'avatar_url': '/uploads/a.png'}"_s
                                       << u"/uploads/a.png"_s << u"A"_s;
        // An address with its own host is left alone. With a last name only, the initials are its
        // single letter.
        QTest::newRow("absolute") << u"{'last_name': 'Bee', 'avatar_url': 'https://cdn.am/b.png'}"_s
                                  << u"https://cdn.am/b.png"_s << u"B"_s;
        // An empty avatar must stay an empty address; joined to the origin it would point at the
        // server itself. Without names the initials are "?", and the e-mail is not used for them.
        QTest::newRow("none, no names") << u"{'email': 'x@y.am', 'avatar_url': ''}"_s << QString() << u"?"_s;
    }
    void avatarAddressesAndInitials()
    {
        QFETCH(QString, user);
        QFETCH(QString, address);
        QFETCH(QString, initials);
        const TeamUser u = userOf(qPrintable(user));
        const QString expected = address.isEmpty() || address.startsWith(u"http"_s) ? address : server->origin() + address;
        QCOMPARE(team::avatarAddress(u.avatarUrl).toString(), expected);
        QCOMPARE(team::initialsOf(u), initials);
    }

    void deletesReloadOnlyWhenDone_data()
    {
        QTest::addColumn<bool>("userRow");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("user deleted") << true << 200 << QString();
        QTest::newRow("user refused") << true << 403 << u"Not allowed"_s;
        QTest::newRow("team deleted") << false << 200 << QString();
        QTest::newRow("team refused") << false << 409 << u"Team has children"_s;
        // Here the server sends no text, so the expected message is the client's own fallback.
        QTest::newRow("team refused blank") << false << 500 << u"Could not delete the team"_s;
    }
    void deletesReloadOnlyWhenDone()
    {
        QFETCH(bool, userRow);
        QFETCH(int, status);
        QFETCH(QString, refusal);
        QVERIFY(signIn(u"author"_s));
        const QString path = userRow ? userPath(4) : teamPath(2);
        const QString list = userRow ? kUsers : kUserTeams;
        // The fallback text must not come from the server, or the row would prove nothing. For
        // that row the error stays empty; constData() of an empty QByteArray is still a valid
        // empty string.
        const QByteArray error = refusal == u"Could not delete the team"_s ? QByteArray() : refusal.toUtf8();
        server->onJson(DELETE, path, status == 200 ? test::envelope(Json()) : test::failure(error.constData()), status);
        server->onJson(GET, list, test::envelope(userRow ? users() : teams()));
        TeamArea area;
        const auto outcome = test::await(userRow ? area.removeUser(4) : area.removeTeam(2));
        // A refusal by the server is not a failed call: ok() holds in each row, and the refusal is
        // the optional text inside the value, absent when the delete went through.
        QVERIFY(outcome.ok());
        // The reload that follows a delete is not part of the awaited outcome, so the list request
        // can be counted only after the traffic has settled.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(outcome.value->value_or(QString()), refusal);
        QCOMPARE(asked(DELETE, path), 1);
        // A refused delete changed nothing, so the list is not asked for again.
        QCOMPARE(asked(GET, list), refusal.isEmpty() ? 1 : 0);
    }

    void userFormChecks_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailFault");
        QTest::addColumn<QString>("passwordFault");
        const QString both = u"Email / Password"_s;
        // Only the e-mail is marked here, since the password is long enough.
        QTest::newRow("new, no @") << false << u"new.shop.am"_s << u"secret"_s << both << QString();
        // A missing password marks both fields with the shared text, although the e-mail itself is
        // fine.
        QTest::newRow("new, no password") << false << u"new@shop.am"_s << QString() << both << both;
        // A password that is present but short has its own message and leaves the e-mail unmarked.
        // Six characters is the first length to pass, as the next row shows.
        QTest::newRow("new, five characters") << false << u"new@shop.am"_s << u"12345"_s << QString() << u"At least 6 characters"_s;
        QTest::newRow("new, six characters") << false << u"new@shop.am"_s << u"123456"_s << QString() << QString();
        // When editing, the empty e-mail is no fault and neither is an empty password, but a
        // password that is typed must still reach six characters.
        QTest::newRow("edit, five characters") << true << QString() << u"12345"_s << QString() << u"At least 6 characters"_s;
        QTest::newRow("edit, no password") << true << QString() << QString() << QString() << QString();
    }
    void userFormChecks()
    {
        QFETCH(bool, edit);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailFault);
        QFETCH(QString, passwordFault);
        UserInput input;
        input.email = email;
        input.password = password;
        // Both checks are static and take the edit flag, so they run without a form, a session or
        // a server.
        QCOMPARE(UserFormArea::emailFault(input, edit).value_or(QString()), emailFault);
        QCOMPARE(UserFormArea::passwordFault(input, edit).value_or(QString()), passwordFault);
    }

    void userFormBodies_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("user");   // empty: a new user
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("body");
        // Bodies are compared as text, so the order of the keys counts along with the values. A
        // create carries neither author_visible nor any picture field.
        QTest::newRow("create, keys in order")
            << u"user"_s << QString() << false << false
            << uR"({"email":"new@shop.am","password":" secret ","first_name":"Lilit","last_name":"Sargsyan","phone":"+374 10","pbx_extension":"101","company_role_id":2,"is_active":true})"_s;
        // Removing the picture is sent as an empty avatar_url. The e-mail is not part of an edit's
        // body.
        QTest::newRow("edit, picture removed")
            << u"user"_s << u"{'id': 4, 'role': 'user'}"_s << true << false
            << uR"({"first_name":"Lilit","last_name":"Sargsyan","phone":"+374 10","pbx_extension":"101","company_role_id":2,"is_active":true,"password":" secret ","avatar_url":""})"_s;
        // A newly picked picture overrides the removal: an empty avatar_url is not sent.
        QTest::newRow("edit, removed then a new one")
            << u"user"_s << u"{'id': 4, 'role': 'user'}"_s << true << true
            << uR"({"first_name":"Lilit","last_name":"Sargsyan","phone":"+374 10","pbx_extension":"101","company_role_id":2,"is_active":true,"password":" secret "})"_s;
        // author_visible goes out only when the owner edits their own record. The next row has the
        // same kind of record edited by someone else, and the field is missing.
        QTest::newRow("the owner's own record")
            << u"author"_s << u"{'id': 7, 'role': 'author'}"_s << false << false
            << uR"({"first_name":"Lilit","last_name":"Sargsyan","phone":"+374 10","pbx_extension":"101","company_role_id":2,"is_active":true,"password":" secret ","author_visible":false})"_s;
        QTest::newRow("the owner by an admin")
            << u"user"_s << u"{'id': 1, 'role': 'author'}"_s << false << false
            << uR"({"first_name":"Lilit","last_name":"Sargsyan","phone":"+374 10","pbx_extension":"101","company_role_id":2,"is_active":true,"password":" secret "})"_s;
    }
    void userFormBodies()
    {
        QFETCH(QString, role);
        QFETCH(QString, user);
        QFETCH(bool, removed);
        QFETCH(bool, picked);
        QFETCH(QString, body);
        QVERIFY(signIn(role));
        UserInput input = filled();
        input.avatarRemoved = removed;
        if (picked)
            input.avatarPath = picture();
        // Set for each row, so the rows without author_visible in their body show that the field
        // was left out on purpose and not for want of a value.
        input.authorVisible = false;
        if (user.isEmpty()) {
            // createBody() is static and needs no form, whereas updateBody() below depends on the
            // record being edited.
            QCOMPARE(dumped(UserFormArea::createBody(input)), body);
            return;
        }
        UserFormArea area(userOf(qPrintable(user)), Json::object());
        QCOMPARE(dumped(area.updateBody(input)), body);
        // isOwner() speaks of the record, not of who is signed in: it is true for the admin's row
        // as well, where author_visible is still withheld.
        QCOMPARE(area.isOwner(), user.contains(u"author"_s));
    }

    void aRetryAfterAFailedUploadLosesNothing()
    {
        QVERIFY(signIn(u"author"_s));
        // The save runs in two steps: the user is created and gets id 15, then the picture goes to
        // that id's own address. The second step is made to fail.
        server->onJson(POST, kUsers, test::envelope(quoted("{'id': 15}")));
        server->onJson(POST, userPath(15) + u"/avatar"_s, test::failure("Picture too large"), 413);
        server->onJson(PUT, userPath(15), test::envelope(Json()));
        UserFormArea area(std::nullopt, Json());
        UserInput input = filled();
        input.avatarPath = picture();
        auto first = test::await(area.save(input));
        QCOMPARE(first.value->value_or(QString()), u"Picture too large"_s);
        // The form has to remember that the user exists, though save() reported a refusal. This is
        // what turns the next save into an update.
        QVERIFY(area.hasCreated());
        server->onJson(POST, userPath(15) + u"/avatar"_s, test::envelope(Json()));
        // A change made between the two attempts must not be lost, so the second save has to send
        // the fields again and not just the picture.
        input.firstName = u"Lilith"_s;
        auto second = test::await(area.save(input));
        QVERIFY2(!second.value->has_value(), qPrintable(second.value->value_or(QString())));
        // Over both attempts there is one create, two uploads and one update. A second POST to the
        // users would have made a duplicate.
        QCOMPARE(asked(POST, kUsers), 1);
        QCOMPARE(asked(POST, userPath(15) + u"/avatar"_s), 2);
        QCOMPARE(asked(PUT, userPath(15)), 1);
        QCOMPARE(models::textAt(lastBody(PUT, userPath(15)), "first_name"), u"Lilith"_s);
        // The picture travels as a multipart part named "avatar".
        QVERIFY(lastRequest(POST, userPath(15) + u"/avatar"_s)->part(u"avatar"_s).has_value());
    }

    // The e-mail can be changed only until the user exists: after a create,
    // whatever followed, and when editing.
    void theEmailIsFixedOnceTheUserExists()
    {
        QVERIFY(signIn(u"author"_s));
        server->onJson(POST, kUsers, test::envelope(quoted("{'id': 15}")));
        server->onJson(POST, userPath(15) + u"/avatar"_s, test::failure("Picture too large"), 413);
        UserFormArea area(std::nullopt, Json());
        QVERIFY(!area.emailFixed());
        // Attached after the form is built, so it records only signals raised from here on, by the
        // save.
        QSignalSpy changed(&area, &UserFormArea::changed);
        UserInput input = filled();
        input.avatarPath = picture();
        // The value holds the refused upload's text, so this save counts as failed even though the
        // user was created.
        QVERIFY(test::await(area.save(input)).value->has_value());
        QVERIFY(area.emailFixed());
        // Listeners must hear of the change, or a view could go on offering an e-mail field that
        // is already fixed.
        QVERIFY(!changed.isEmpty());
        // For an existing user the e-mail is fixed from the start, before any request.
        QVERIFY(UserFormArea(userOf("{'id': 3, 'email': 'ani@shop.am'}"), Json::object()).emailFixed());
    }

    void aCreateWithoutAnIdCannotTakeThePicture_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::newRow("with a picture: said so") << true;
        QTest::newRow("without: saved") << false;
    }
    void aCreateWithoutAnIdCannotTakeThePicture()
    {
        QFETCH(bool, picked);
        QVERIFY(signIn(u"author"_s));
        // The create succeeds, but its reply has no id, so there is no address to upload a picture
        // to.
        server->onJson(POST, kUsers, test::envelope(Json::object()));
        UserFormArea area(std::nullopt, Json());
        UserInput input = filled();
        if (picked)
            input.avatarPath = picture();
        auto outcome = test::await(area.save(input));
        // The missing id matters to the user only if a picture was chosen; without one the save
        // counts as done.
        QCOMPARE(outcome.value->value_or(QString()), picked ? i18n::tr("team.avatarNoId") : QString());
        // A second press creates nobody twice.
        outcome = test::await(area.save(input));
        QCOMPARE(asked(POST, kUsers), 1);
        // An unknown id must not slip through as 0 and turn into an update of user 0.
        QCOMPARE(asked(PUT, userPath(0)), 0);
    }

    void aRoleIsChosenByNameWhenTheRowHasNoId_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<qint64>("chosen");
        // Two roles in the fixture share the name Sales; the later one, id 6, is expected.
        QTest::newRow("by name, the last of equal names") << u"{'id': 4, 'company_role_name': 'Sales'}"_s << qint64(6);
        // The row's own id wins over the name, even when the list does not contain it, so opening
        // the form does not silently change the role.
        QTest::newRow("an id not listed stays") << u"{'id': 4, 'company_role_id': 77, 'company_role_name': 'Sales'}"_s
                                                << qint64(77);
        // Here -1 stands for no role chosen; the test puts it in place of an empty roleId().
        QTest::newRow("no name") << u"{'id': 4}"_s << qint64(-1);
    }
    void aRoleIsChosenByNameWhenTheRowHasNoId()
    {
        QFETCH(QString, user);
        QFETCH(qint64, chosen);
        QVERIFY(signIn(u"author"_s));
        // roles is also the name of a namespace used in this file, hence the full name for the
        // fixture function.
        server->onJson(GET, kRoles, test::envelope(test::team::roles()));
        UserFormArea area(userOf(qPrintable(user)), Json());
        // The name can be matched to an id only after the list has arrived, so roleId() is read
        // after this load.
        QVERIFY(test::await(area.loadRoles()).ok());
        QCOMPARE(area.roles().size(), 3);
        QCOMPARE(area.roleId().value_or(-1), chosen);
    }

    void teamFormParentsManagerAndBody_data()
    {
        QTest::addColumn<int>("team");   // index in teams(), -1: a new team
        QTest::addColumn<QList<qint64>>("parents");
        QTest::addColumn<QString>("body");
        // A new team may go under any of the four teams, and its body has no is_active although
        // the test passes false for it.
        QTest::newRow("new") << -1 << QList<qint64>{1, 2, 3, 5}
                             << uR"({"name":"Field","description":"","manager_user_id":9,"parent_team_id":null,"member_ids":[4]})"_s;
        // Sales has Retail below it, and Kiosk below that: none may be its parent.
        QTest::newRow("edit Sales") << 0 << QList<qint64>{5}
                                    << uR"({"name":"Field","description":"","manager_user_id":9,"parent_team_id":null,"member_ids":[7,4],"is_active":false})"_s;
        // Nothing lies below Kiosk, so only Kiosk itself (id 3) is left out. Its stored parent, 2,
        // must come through to the body untouched.
        QTest::newRow("edit Kiosk") << 2 << QList<qint64>{1, 2, 5}
                                    << uR"({"name":"Field","description":"","manager_user_id":9,"parent_team_id":2,"member_ids":[4],"is_active":false})"_s;
    }
    void teamFormParentsManagerAndBody()
    {
        QFETCH(int, team);
        QFETCH(QList<qint64>, parents);
        QFETCH(QString, body);
        const QList<UserTeam> all = teamRows();
        std::optional<UserTeam> edited;
        if (team >= 0)
            edited = all.at(team);
        TeamFormArea area(edited, all);
        QCOMPARE(idsOf(area.parentChoices()), parents);
        // A member made manager is no member; a manager gone adds nobody back.
        area.setMember(4, true);
        area.setMember(9, true);
        // Naming 9 as manager takes them out of the members again. For Sales the stored member 7
        // and the added 4 remain, giving [7,4].
        area.setManager(9);
        QVERIFY(!area.isMember(9));
        // The name is trimmed to "Field" and a description of blanks becomes an empty string.
        QCOMPARE(dumped(area.body(u" Field "_s, u"  "_s, false)), body);
    }

    void teamFormUsersSortedAndFiltered()
    {
        QVERIFY(signIn(u"author"_s));
        server->onJson(GET, kUsers, test::envelope(users()));
        TeamFormArea area(UserTeam::fromJson(teams()[0]), teamRows());
        QVERIFY(test::await(area.loadUsers()).ok());
        QStringList names;
        for (const TeamUser &u : area.users())
            names << u.fullName();
        QCOMPARE(names, (QStringList{u"Ann Bee"_s, u"Anna B"_s, u"Olga Hakobyan"_s, u"zz@shop.am"_s}));
        QStringList found;
        // The manager (Anna B) is no candidate; the e-mail matches too.
        for (const TeamUser &u : area.candidates(u"  SHOP.AM "_s))
            found << u.fullName();
        // The search text is trimmed and matched without regard to case. Olga Hakobyan is found by
        // her e-mail, since her name does not contain the text.
        QCOMPARE(found, (QStringList{u"Ann Bee"_s, u"Olga Hakobyan"_s, u"zz@shop.am"_s}));
        QCOMPARE(area.memberIds(), (QList<qint64>{7}));
    }

    void roleReaders()
    {
        QList<RoleRow> rows;
        for (const Json &r : test::team::roles())
            rows.append(RoleRow::fromJson(r));
        QCOMPARE(rows[0].usersCount, 3);
        QCOMPARE(rows[0].templateLabel(), i18n::tr("permissions.template.sales_manager"));
        QCOMPARE(rows[1].name, u"Manager"_s);
        // The second role has a count of users but none in the detail field, so the two counts
        // have to be read separately.
        QCOMPARE(rows[1].usersCount, 2);
        QCOMPARE(rows[1].detailUsersCount, 0);
        QCOMPARE(rows[1].permissionsCount, 5);
        // A role with no template to name gives an empty label, not a raw translation key.
        QCOMPARE(rows[1].templateLabel(), QString());
        // catalogueOf() takes the whole reply envelope, not just the list inside it.
        const QList<PermissionCategory> categories = roles::catalogueOf(test::envelope(catalogue()));
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories[0].permissions[0].id, 11);
        QCOMPARE(categories[0].materialIcon(), u"group"_s);
        QCOMPARE(categories[1].materialIcon(), u"shield"_s);
        QCOMPARE(categories[1].permissions.size(), 2);
        QCOMPARE(categories[1].permissions[0].key, u"roles.view"_s);
        // A list text that does not decode gives no permissions.
        Json broken = catalogue();
        // The text breaks off inside its first object, so it cannot be parsed. The category itself
        // must survive with an empty list.
        broken[1]["permissions"] = "[{\"id\": 1";
        QVERIFY(roles::catalogueOf(test::envelope(broken))[1].permissions.isEmpty());
        // Past the cap the catalogue is cut.
        Json wide = Json::array();
        Json many = Json::array();
        for (int i = 0; i < 3000; ++i)
            many.push_back(quoted("{'id': 1}"));
        // Three categories of 3000 make 9000 permissions. The limit applies to their sum, so the
        // later categories are cut rather than each one separately.
        for (int i = 0; i < 3; ++i) {
            Json c = Json::object();
            c["permissions"] = many;
            wide.push_back(c);
        }
        qsizetype total = 0;
        for (const PermissionCategory &c : roles::catalogueOf(test::envelope(wide)))
            total += c.permissions.size();
        QCOMPARE(total, roles::kMaxCatalogue);
    }

    void roleDeleteRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("deleted") << 200 << QByteArray() << QString();
        // The server's text is recognised by a word in it, whatever its case, and replaced by the
        // client's own message. Other refusals, as in the next row, are shown as they came.
        QTest::newRow("assigned") << 409 << QByteArray("Role is ASSIGNED to users") << i18n::tr("role.deleteAssigned");
        QTest::newRow("other") << 403 << QByteArray("No right") << u"No right"_s;
    }
    void roleDeleteRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, error);
        QFETCH(QString, refusal);
        QVERIFY(signIn(u"author"_s));
        server->onJson(DELETE, rolePath(2), status == 200 ? test::envelope(Json()) : test::failure(error.constData()), status);
        server->onJson(GET, kRoles, test::envelope(test::team::roles()));
        RolesArea area;
        const auto outcome = test::await(area.remove(2));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(outcome.value->value_or(QString()), refusal);
        // As with users and teams, the list is loaded again only after a delete that went through.
        QCOMPARE(asked(GET, kRoles), refusal.isEmpty() ? 1 : 0);
    }

    void slugs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        QTest::newRow("two words") << u"Sales Rep"_s << u"sales_rep"_s;
        // Letters are lowered and each run of other characters becomes one underscore, so " #"
        // before the 2 gives a single one. The spaces at the ends leave nothing behind.
        QTest::newRow("punctuation") << u"  Chef-de-Partie #2  "_s << u"chef_de_partie_2"_s;
        // Letters outside the Latin alphabet are not transliterated, so the slug is empty and
        // callers need a fallback for it.
        QTest::newRow("Armenian only") << u"Վաճառող"_s << QString();
        // Underscores in the text count as separators too: doubled ones shrink to one and those at
        // the ends are dropped.
        QTest::newRow("runs at the ends") << u"__a__b__"_s << u"a_b"_s;
    }
    void slugs()
    {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(RoleFormArea::slug(text), slug);
    }

    void theKeyFollowsTheNameUntilTyped()
    {
        RoleFormArea area(std::nullopt, std::nullopt);
        area.setName(u"Sales Rep"_s);
        QCOMPARE(area.key(), u"sales_rep"_s);
        // Clearing the key counts as typing it. From here on a new name no longer fills key(), as
        // the next check shows.
        area.setKey(QString());
        area.setName(u"Support Agent"_s);
        QCOMPARE(area.key(), QString());
        // With the field left empty the fallback is made from the current name, so a usable key
        // exists without changing what the field shows.
        QCOMPARE(area.keyOrFallback(), u"support_agent"_s);
        area.setName(u"Վաճառող"_s);
        // If the name gives no slug either, the fallback is "role_" and at least twelve digits.
        // The digits differ between runs, so only the pattern is checked.
        QVERIFY(QRegularExpression(u"^role_\\d{12,}$"_s).match(area.keyOrFallback()).hasMatch());
        area.setKey(u"Sales Rep"_s);
        // The field keeps the typed text as it is, and only keyOrFallback() turns it into a slug.
        // Rewriting it at once would disturb the typing.
        QCOMPARE(area.key(), u"Sales Rep"_s);
        QCOMPARE(area.keyOrFallback(), u"sales_rep"_s);
    }

    void templatesFillBlanksAndOnlyAdd_data()
    {
        QTest::addColumn<bool>("fromGallery");
        QTest::addColumn<QString>("keyPattern");
        // From the gallery the template's key gets four digits added, while the drop-down takes it
        // unchanged.
        QTest::newRow("gallery") << true << u"^sales_manager_\\d{4}$"_s;
        QTest::newRow("drop-down") << false << u"^sales_manager$"_s;
    }
    void templatesFillBlanksAndOnlyAdd()
    {
        QFETCH(bool, fromGallery);
        QFETCH(QString, keyPattern);
        QVERIFY(signIn(u"author"_s));
        server->onJson(GET, kCatalogue, test::envelope(catalogue()));
        server->onJson(GET, kTemplates, test::envelope(templates()));
        server->onJson(GET, templatePermissions(31), test::envelope(idList({11, 12})));
        server->onJson(GET, templatePermissions(32), test::envelope(idList({12, 21})));
        // A form opened from the gallery is given the template's id and applies it within load().
        // The drop-down row starts blank and applies the same template by hand below.
        RoleFormArea area(std::nullopt, fromGallery ? std::optional<qint64>(31) : std::nullopt);
        QVERIFY(test::await(area.load()).ok());
        QVERIFY(!area.isLoading());
        QCOMPARE(area.categories().size(), 2);
        QCOMPARE(area.templates().size(), 2);
        if (!fromGallery)
            QVERIFY(test::await(area.applyTemplate(31)).ok());
        QVERIFY2(QRegularExpression(keyPattern).match(area.key()).hasMatch(), qPrintable(area.key()));
        QCOMPARE(area.description(), u"Sells"_s);
        // The first template has filled the name. It is kept here to show that the second one does
        // not overwrite a field that already has text.
        const QString name = area.name();
        QVERIFY(!name.isEmpty());
        area.toggle(22);
        QVERIFY(test::await(area.applyTemplate(32)).ok());
        // The first template gave 11 and 12, and the toggle added 22. Template 32 brings 12, which
        // is already there, and 21, which goes to the end. Nothing is dropped or doubled.
        QCOMPARE(area.selectedIds(), (QList<qint64>{11, 12, 22, 21}));
        QCOMPARE(area.name(), name);
        // Choosing no template clears the template's key but leaves the four selected permissions
        // alone.
        QVERIFY(test::await(area.applyTemplate(std::nullopt)).ok());
        QCOMPARE(area.selectedIds().size(), 4);
        QVERIFY(!area.selectedTemplateKey());
        // The filter ignores case and matches 11 and 21 among the chosen ones, so clearing what is
        // visible leaves the hidden 12 and 22 selected.
        area.select(area.allVisibleIds(u"VIEW"_s), false);
        QCOMPARE(area.selectedIds(), (QList<qint64>{12, 22}));
    }

    void roleSaves_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("serverError");   // empty: the save goes through
        QTest::addColumn<QString>("refusal");        // empty: saved
        QTest::addColumn<QString>("body");           // empty: nothing sent
        QTest::newRow("new") << false << u"Sales Rep"_s << QString() << QString() << QString()
                             << uR"({"role_name":"Sales Rep","role_key":"sales_rep","description":"Sells","permission_ids":[11]})"_s;
        // The reserved word is refused in any case, and in the next row with spaces around it as
        // well. Both are stopped on the client: no body is expected.
        QTest::newRow("author as name") << false << u"AUTHOR"_s << u"boss"_s << QString()
                                        << i18n::tr("role.reservedAuthor") << QString();
        QTest::newRow("author as key") << false << u"Boss"_s << u" Author "_s << QString()
                                       << i18n::tr("role.reservedAuthor") << QString();
        QTest::newRow("no name") << false << u"  "_s << u"boss"_s << QString() << i18n::tr("role.fillRequired") << QString();
        // The server's text decides which field is blamed, again without regard to case. The body
        // column holds "sent" here, a mark that a request went out whose content is not compared.
        QTest::newRow("duplicate name") << false << u"Boss"_s << QString() << u"Role NAME already exists"_s
                                        << i18n::tr("role.dupName") << u"sent"_s;
        QTest::newRow("duplicate key") << false << u"Boss"_s << QString() << u"Key Already Exists"_s
                                       << i18n::tr("role.dupKey") << u"sent"_s;
        // A stored role without a key: the name is all it needs, and no key goes.
        QTest::newRow("edit without key") << true << u"Cashier"_s << QString() << QString() << QString()
                                          << uR"({"role_name":"Cashier","description":"Sells","permission_ids":[11]})"_s;
        // The reserved name is refused when editing too, not just for new roles.
        QTest::newRow("edit named author") << true << u"author"_s << QString() << QString()
                                           << i18n::tr("role.reservedAuthor") << QString();
    }
    void roleSaves()
    {
        QFETCH(bool, edit);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QString, serverError);
        QFETCH(QString, refusal);
        QFETCH(QString, body);
        QVERIFY(signIn(u"author"_s));
        server->onJson(GET, kCatalogue, test::envelope(catalogue()));
        server->onJson(GET, kTemplates, test::envelope(Json::array()));
        // The bare 5 in the list is not an object with an id, so the reader skips it and only 11
        // is selected.
        server->onJson(GET, rolePath(6), test::envelope(quoted("{'role_name': 'Till', 'permissions': [{'id': 11}, 5]}")));
        const QString path = edit ? rolePath(6) : kRoles;
        const QString verb = edit ? PUT : POST;
        const QByteArray error = serverError.toUtf8();
        // Registered even for rows that should send nothing, so a wrongly sent request would be
        // answered and show up in the count below.
        server->onJson(verb, path, serverError.isEmpty() ? test::envelope(Json()) : test::failure(error.constData()),
                       serverError.isEmpty() ? 200 : 409);
        RoleFormArea area(edit ? std::optional<qint64>(6) : std::nullopt, std::nullopt);
        QVERIFY(test::await(area.load()).ok());
        if (edit)
            QCOMPARE(area.selectedIds(), (QList<qint64>{11}));
        else
            area.toggle(11);
        area.setName(name);
        // An empty key is not set, because setKey() with an empty text would count as typed and
        // stop the key from following the name.
        if (!key.isEmpty())
            area.setKey(key);
        area.setDescription(u" Sells "_s);
        const auto outcome = test::await(area.save());
        // As with the deletes, a refusal is a text inside a successful outcome, whether the client
        // or the server raised it.
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->value_or(QString()), refusal);
        QCOMPARE(asked(verb, path), body.isEmpty() ? 0 : 1);
        // Rows marked "sent" end with the request count above; only the others are compared key by
        // key.
        if (!body.isEmpty() && body != u"sent"_s)
            QCOMPARE(dumped(lastBody(verb, path)), body);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so moc's output for it has to be included after
// the class.
KELO_TEST_MAIN(TestTeamArea)
#include "test_team_area.moc"
