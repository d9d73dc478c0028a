// The demo server's users, user teams and roles, for trying the team and
// roles pages by hand: every user in one unpaged list that any signed-in
// user may read, teams with a parent, a manager and an inactive member, five
// roles of which those in use cannot be deleted, the permission catalogue,
// templates with their permissions, and a role's or a user's save.
#include "demo_fixture.h"
#include "json_fixtures.h"
#include "test_main.h"

#include "models/readers.h"
#include "models/roles.h"
#include "models/team.h"

using namespace Qt::StringLiterals;
using namespace models;
using test::quoted;

// Qt Test calls init() before each test slot, so a slot that deletes a role or adds a user works
// on a DemoFixture of its own, not on the one the slot before it used.
class TestTeamDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // Drops the reply's status, so a test that has to tell a refusal from an answer calls api() or
    // as() itself.
    Json data(const QString &path) { return demo->api(u"GET"_s, path).body["data"]; }


private Q_SLOTS:
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void usersAreOneListForEveryone()
    {
        // Read as user 3, whose delete below gets 403: seeing the list does not depend on the
        // right to change it.
        const Json users = demo->as(3, u"GET"_s, u"/users"_s).body["data"];
        QCOMPARE(users.size(), 5u);
        bool inactive = false;
        // One inactive user anywhere is enough, while the owner checked below has to be the first
        // row.
        for (const Json &u : users)
            inactive = inactive || !TeamUser::fromJson(u).isActive;
        QVERIFY(inactive);
        QVERIFY(TeamUser::fromJson(users[0]).isOwner());
        QCOMPARE(demo->as(3, u"DELETE"_s, u"/users/4"_s).status, 403);
        // This caller may delete (role 4 goes with 200 in rolesInUseStay), yet user 1 is still
        // refused.
        QCOMPARE(demo->api(u"DELETE"_s, u"/users/1"_s).status, 403);
    }

    void teamsHaveAParentAManagerAndAnInactiveMember()
    {
        // The rows are read by position: the second is the child of Sales, the third the inactive
        // team.
        const Json teams = data(u"/user-teams"_s);
        QCOMPARE(teams.size(), 3u);
        const UserTeam shop = UserTeam::fromJson(teams[1]);
        QCOMPARE(shop.parentTeamName.value_or(QString()), u"Sales"_s);
        QVERIFY(shop.manager);
        bool inactiveMember = false;
        for (const TeamUser &m : shop.members)
            inactiveMember = inactiveMember || !m.isActive;
        QVERIFY(inactiveMember);
        QVERIFY(!UserTeam::fromJson(teams[2]).isActive);
    }

    void rolesInUseStay()
    {
        const Json roles = data(u"/roles"_s);
        QCOMPARE(roles.size(), 5u);
        QCOMPARE(RoleRow::fromJson(roles[0]).usersCount, 1);
        // The refusal is 409, a conflict with the role's use, and not the 403 of a missing right;
        // role 4 then goes with 200.
        const DemoReply refused = demo->api(u"DELETE"_s, u"/roles/1"_s);
        QCOMPARE(refused.status, 409);
        QVERIFY(textAt(refused.body, "error").contains(u"assigned to users"_s));
        QCOMPARE(demo->api(u"DELETE"_s, u"/roles/4"_s).status, 200);
        const RoleRow details = RoleRow::fromJson(data(u"/roles/1"_s));
        // The equality alone would also hold for an empty list with a count of 0, hence the check
        // after it.
        QCOMPARE(details.permissions.size(), qsizetype(details.permissionsCount));
        QVERIFY(!details.permissions.isEmpty());
    }

    void catalogueAndTemplates()
    {
        const QList<PermissionCategory> categories = roles::catalogueOf(demo->api(u"GET"_s, u"/roles/permissions"_s).body);
        QVERIFY(categories.size() >= 5);
        const QList<RoleTemplate> templates = dataRows(demo->api(u"GET"_s, u"/roles/templates"_s).body, &RoleTemplate::fromJson);
        QVERIFY(templates.size() >= 2);
        const QList<qint64> ids = roles::idsOf(demo->api(u"GET"_s, u"/roles/templates/1/permissions"_s).body);
        // Pairs the first listed template with the ids asked for template 1, so template 1 has to
        // stay first.
        QCOMPARE(ids.size(), qsizetype(templates[0].permissionsCount));
    }

    void savesOfRolesAndUsers()
    {
        const Json role = quoted("{'role_name': 'Courier', 'role_key': 'courier', 'description': '', 'permission_ids': [1, 2]}");
        QCOMPARE(demo->api(u"POST"_s, u"/roles"_s, role).status, 200);
        // The same body a second time conflicts with the role just created.
        QCOMPARE(demo->api(u"POST"_s, u"/roles"_s, role).status, 409);
        const DemoReply created = demo->api(u"POST"_s, u"/users"_s,
                                            quoted("{'email': 'new@kelo.am', 'password': 'secret1', 'first_name': 'Nare', "
                                                   "'last_name': '', 'phone': '', 'pbx_extension': '', 'company_role_id': 2, "
                                                   "'is_active': true}"));
        QCOMPARE(created.status, 200);
        const TeamUser user = TeamUser::fromJson(created.body["data"]);
        // The demo starts with five users, so a new id has to lie above 5.
        QVERIFY(user.id > 5);
        // The request carried only company_role_id 2; the server looks up the role's name for its
        // reply.
        QCOMPARE(user.companyRoleName.value_or(QString()), u"Support"_s);
        // The password was in the request and must not come back: the key itself has to be
        // missing, not just empty.
        QVERIFY(created.body["data"].find("password") == created.body["data"].end());
    }
};

KELO_TEST_MAIN(TestTeamDemo)
#include "test_team_demo.moc"
