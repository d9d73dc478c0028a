// The company's users, user teams and roles: the users list every screen's
// pickers read, the team page's users and teams, the roles with their
// permission catalogue and templates, and the avatar upload.
#include "demo_collection.h"
#include "demo_seed.h"
#include "demo_server.h"

#include "models/readers.h"


namespace {

// Handed out by position in the users loop below, which wraps with a literal 5; changing the
// length here means changing that number too.
const char *const kPhones[] = {"+37491234567", "+37477112233", "", "+37455998877", "+37493404040"};

// The catalogue: category, its name, its icon, then its permission keys and names.
struct CatalogueCategory {
    // Links a permission to its category: catalogueEntries copies it into each entry and
    // permissionCatalogueReply compares by it, so it must be unique.
    const char *key;
    const char *name;
    const char *icon;
    // The order of these pairs matters, since the permission ids are counted from it.
    QList<std::pair<const char *, const char *>> permissions;
};

// The one source of permissions. Ids come from position, so inserting an entry renumbers all that
// follow: a sixth contacts permission would move leads.view from 6 to 7. Seeded roles and
// templates name keys and follow along, but an id a client has kept would then mean another
// permission.
const QList<CatalogueCategory> &permissionCatalogue()
{
    static const QList<CatalogueCategory> categories = {
        {"contacts", "Contacts", "fa-solid fa-address-book",
         {{"contacts.view", "View contacts"}, {"contacts.create", "Create contacts"}, {"contacts.edit", "Edit contacts"},
          {"contacts.delete", "Delete contacts"}, {"contacts.import", "Import contacts"}}},
        {"leads", "Leads", "fa-solid fa-handshake",
         {{"leads.view", "View leads"}, {"leads.create", "Create leads"}, {"leads.edit", "Edit leads"}}},
        {"customers", "Customers", "fa-solid fa-users", {{"customers.view", "View customers"}, {"customers.edit", "Edit customers"}}},
        {"tasks", "Tasks", "fa-solid fa-list-check",
         {{"tasks.view", "View tasks"}, {"tasks.create", "Create tasks"}, {"tasks.edit", "Edit tasks"}}},
        {"products", "Products", "fa-solid fa-box", {{"products.view", "View products"}, {"products.edit", "Edit products"}}},
        {"warehouses", "Warehouses", "fa-solid fa-warehouse", {{"warehouses.view", "View warehouses"}}},
        {"users", "Users", "fa-solid fa-user-group",
         {{"users.view", "View users"}, {"users.create", "Create users"}, {"users.edit", "Edit users"},
          {"users.delete", "Delete users"}, {"teams.manage", "Manage teams"}}},
        {"roles", "Roles", "fa-solid fa-shield-halved",
         {{"roles.view", "View roles"}, {"roles.create", "Create roles"}, {"roles.edit", "Edit roles"},
          {"roles.delete", "Delete roles"}}},
        {"company", "Company", "fa-solid fa-building",
         {{"company.view", "View company"}, {"company.settings.manage", "Manage company settings"}}},
    };
    return categories;
}

// Every permission of the catalogue by key, with its id (1 on, in catalogue order).
struct CatalogueEntry {
    qint64 id;
    QString key;
    QString name;
    QString category;
};

// Flattens the categories into one numbered list. It is rebuilt on each call, yet gives the same
// ids because the catalogue is constant.
QList<CatalogueEntry> catalogueEntries()
{
    QList<CatalogueEntry> all;
    qint64 id = 1;
    for (const CatalogueCategory &c : permissionCatalogue()) {
        // The counter runs on across categories: contacts takes 1 to 5, leads 6 to 8, customers 9
        // and 10.
        for (const auto &[key, name] : c.permissions)
            all.append({id++, QString::fromLatin1(key), QString::fromLatin1(name), QString::fromLatin1(c.key)});
    }
    return all;
}

using Keys = QList<const char *>;

// Turns permission keys into ids, in catalogue order and not in the order of the keys. A key the
// catalogue lacks is dropped silently, so a typo in a role or template shows up only as a missing
// permission. For example contacts.view, tasks.view and tasks.create give 1, 11 and 12.
QList<qint64> permissionIdsOf(const Keys &keys)
{
    QList<qint64> ids;
    for (const CatalogueEntry &p : catalogueEntries()) {
        for (const char *key : keys) {
            if (p.key == QLatin1String(key))
                ids.append(p.id);
        }
    }
    return ids;
}

Json permissionCatalogueReply()
{
    Json list = Json::array();
    const QList<CatalogueEntry> all = catalogueEntries();
    // Not reset for each category, so the sort order runs through the whole catalogue and equals
    // the permission's id: leads.view has 6 for both.
    int order = 0;
    for (const CatalogueCategory &c : permissionCatalogue()) {
        Json category = Json::object();
        category["category"] = c.key;
        category["category_name"] = c.name;
        category["icon"] = c.icon;
        Json perms = Json::array();
        for (const CatalogueEntry &p : all) {
            if (p.category != QString::fromLatin1(c.key))
                continue;
            Json o = Json::object();
            o["id"] = p.id;
            o["key"] = p.key;
            o["name"] = p.name;
            o["sort_order"] = ++order;
            perms.push_back(o);
        }
        category["permissions"] = perms;
        list.push_back(category);
    }
    return list;
}

// Permissions are held as keys and resolved by permissionIdsOf when needed, so a template does not
// depend on the catalogue's numbering.
struct RoleTemplateSeed {
    qint64 id;
    const char *key;
    const char *name;
    const char *description;
    Keys permissions;
};

// The order counts: registerTeamRoutes takes the first and third templates by index for its seeded
// roles, so a new template belongs at the end.
const QList<RoleTemplateSeed> &roleTemplates()
{
    static const QList<RoleTemplateSeed> list = {
        {1, "sales_manager", "Sales manager", "Works with contacts, leads and tasks.",
         {"contacts.view", "contacts.create", "contacts.edit", "leads.view", "leads.create", "leads.edit", "tasks.view",
          "tasks.create"}},
        {2, "staff", "Staff", "Sees contacts and their own tasks.", {"contacts.view", "tasks.view"}},
        {3, "marketing_manager", "Marketing manager", "Reaches customers and keeps the product texts.",
         {"contacts.view", "customers.view", "products.view", "products.edit"}},
        {4, "admin", "Administrator", "Runs the company's users, roles and settings.",
         {"users.view", "users.create", "users.edit", "users.delete", "teams.manage", "roles.view", "roles.create",
          "roles.edit", "roles.delete", "company.view", "company.settings.manage"}},
    };
    return list;
}

// The pointer leads into the static list and stays valid while the program runs; null means no
// template has that id.
const RoleTemplateSeed *roleTemplateById(qint64 id)
{
    for (const RoleTemplateSeed &t : roleTemplates()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

// Builds a role row with the same fields the roles' write hook fills in. A role made without a
// template passes nullptr for both the template key and its name.
Json roleSeed(qint64 id, const char *name, const char *key, const char *templateKey, const char *templateName, const Keys &perms,
          int daysOld)
{
    Json r = Json::object();
    r["id"] = id;
    r["role_name"] = name;
    r["role_key"] = key;
    r["template_key"] = textOrNull(templateKey);
    r["template_name"] = textOrNull(templateName);
    r["description"] = "";
    Json ids = Json::array();
    // The row stores ids, the form clients send in permission_ids, so seeded and edited roles read
    // alike.
    for (qint64 p : permissionIdsOf(perms))
        ids.push_back(p);
    r["permission_ids"] = ids;
    r["created_at"] = daysAgo(daysOld);
    r["created_by_name"] = "Anahit Sargsyan";
    return r;
}

} // namespace

// The order of the sections matters: users look up their role's id among the seeded roles, and
// teams refer to users by id. The hooks and routes hold references to these collections, which
// must therefore outlive this function.
void registerTeamRoutes(DemoServer &server)
{
    DemoData &data = server.data();
    using namespace demo_method;

    // ---- Roles ----
    DemoCollection &roles = server.collection(QStringLiteral("/roles"), QStringLiteral("roles"), QStringLiteral("Role"));
    roles.paged = false;
    roles.add(roleSeed(1, "Sales manager", "sales_manager", "sales_manager", "Sales manager", roleTemplates()[0].permissions, 90));
    roles.add(roleSeed(2, "Support", "support", nullptr, nullptr, {"contacts.view", "tasks.view", "tasks.create"}, 80));
    // Names the staff template but has permissions of its own: the template is only a record of
    // where a role came from and does not bind it.
    roles.add(roleSeed(3, "Warehouse", "warehouse", "staff", "Staff", {"products.view", "warehouses.view"}, 60));
    roles.add(roleSeed(4, "Accountant", "accountant", nullptr, nullptr, {"company.view", "customers.view"}, 30));
    roles.add(roleSeed(5, "Marketing", "marketing", "marketing_manager", "Marketing manager", roleTemplates()[2].permissions, 12));

    // ---- Users ----
    DemoCollection &users = server.collection(QStringLiteral("/users"), QStringLiteral("users"), QStringLiteral("User"));
    users.paged = false;
    // Every screen's pickers list the company's people.
    users.rights[DemoVerb::List] = QString();
    users.rights[DemoVerb::Get] = QString();
    // Position in the list, from which the phone, the extension and the last login are varied.
    int i = 0;
    for (const DemoUser &user : data.users) {
        Json u = user.toJson();
        u["phone"] = kPhones[i % 5];
        u["is_active"] = true;
        // The first user has no extension, to show that case; the next ones get 101, 102 and so
        // on.
        u["pbx_extension"] = i == 0 ? Json() : Json(QString::number(100 + i));
        u["last_login"] = daysAgo(i * 3, 9 + i);
        u["avatar_url"] = "";
        u["author_visible"] = true;
        // Linked by exact role name, so renaming a seeded role above without changing the demo
        // users would leave them with no role id from this loop.
        for (const Json &r : roles.rows()) {
            if (textOf(r, "role_name") == user.roleName)
                u["company_role_id"] = r["id"];
        }
        users.add(u);
        ++i;
    }
    // An inactive user who has never logged in. Role id 2 has to stay the Support role seeded
    // above, and the first two teams list user 5 as a member.
    users.add(json::parse(R"({"id": 5, "email": "mariam@kelo.am", "first_name": "Mariam", "last_name": "Avetisyan",
        "role": "user", "company_role_name": "Support", "company_role_id": 2, "phone": "+37498121314",
        "is_active": false, "pbx_extension": "105", "last_login": null, "avatar_url": ""})"));

    users.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *row) -> std::optional<DemoReply> {
        // Tested before the check on deleting oneself, so an owner who tries that gets the message
        // about the owner.
        if (verb == DemoVerb::Delete && row && textOf(*row, "role") == u"author")
            return DemoReply::fail(403, QStringLiteral("The company owner cannot be deleted"));
        // The user is tested first, because a request may come without one.
        if (verb == DemoVerb::Delete && row && r.user && models::asInt(row->at("id")) == r.user->id)
            return DemoReply::fail(403, QStringLiteral("You cannot delete yourself"));
        // Asked only on creation: an update may leave the e-mail out, as the write hook keeps the
        // fields the body does not mention.
        if (verb == DemoVerb::Create && !textOf(r.body, "email").contains(u'@'))
            return DemoReply::fail(422, QStringLiteral("A valid e-mail is required"));
        return std::nullopt;
    };
    // Merges the body into the row, so a partial update changes just the fields it sends.
    users.write = [&roles](Json &row, const DemoRequest &r, bool creating) {
        for (auto it = r.body.begin(); it != r.body.end(); ++it) {
            // The id stays the one the row already has, and the password is not stored, so it
            // cannot come back when the row is sent in a reply.
            if (it.key() != "id" && it.key() != "password")
                row[it.key()] = it.value();
        }
        // Set after the copy, so values the body sent for these three fields do not survive on a
        // new user.
        if (creating) {
            row["role"] = "user";
            row["last_login"] = nullptr;
            row["avatar_url"] = "";
        }
        // Looked up from the merged row and not from the body, so an update without a role id
        // still finds the user's current role. The name is rewritten each time to agree with the
        // id, and is null when no such role exists.
        const Json *chosen = roles.find(models::asInt(models::member(row, "company_role_id")));
        row["company_role_name"] = chosen ? (*chosen)["role_name"] : Json();
    };
    server.route(POST, QStringLiteral("/users/(\\d+)/avatar"), [&users](const DemoRequest &r) {
        Json *user = users.find(r.capturedId());
        if (!user)
            return DemoReply::fail(404, QStringLiteral("User not found"));
        // Either permission is enough, so someone who may create users but not edit them can still
        // give a new user a picture.
        if (!r.allows(QStringLiteral("users.edit")) && !r.allows(QStringLiteral("users.create")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit users"));
        // Only the presence of a file matters: its content is not read here, and the address is
        // made from the user's id, such as /uploads/avatars/3.png for user 3.
        if (r.files.isEmpty())
            return DemoReply::fail(400, QStringLiteral("No picture was sent"));
        (*user)["avatar_url"] = QString(QStringLiteral("/uploads/avatars/") + QString::number(r.capturedId()) + QStringLiteral(".png"));
        return DemoReply::ok(*user);
    });

    // Counts at the moment of asking, so the number follows every change of a user's role.
    // Inactive users count too. The hooks below copy this lambda, but the users collection inside
    // it is held by reference.
    const auto usersWithRole = [&users](qint64 roleId) {
        return users.where([roleId](const Json &u) { return models::asInt(models::member(u, "company_role_id")) == roleId; }).size();
    };
    // The list shows counts only. They are added to a copy, so they never get into the stored
    // role, where they would go stale.
    roles.presentListed = [usersWithRole](const Json &row, const DemoRequest &) {
        Json shown = row;
        shown["users_count"] = usersWithRole(models::asInt(row["id"]));
        shown["permissions_count"] = models::member(row, "permission_ids").size();
        return shown;
    };
    roles.present = [usersWithRole](const Json &row, const DemoRequest &) {
        Json shown = row;
        shown["users_count"] = usersWithRole(models::asInt(row["id"]));
        Json granted = Json::array();
        // Going through the catalogue on the outside gives the permissions in catalogue order,
        // whatever order the ids are stored in. An id the catalogue does not have is left out, and
        // the count below covers only those found.
        for (const CatalogueEntry &p : catalogueEntries()) {
            for (const Json &id : models::member(row, "permission_ids")) {
                if (models::asInt(id) == p.id) {
                    Json o = Json::object();
                    o["id"] = p.id;
                    o["permission_key"] = p.key;
                    o["permission_name"] = p.name;
                    granted.push_back(o);
                }
            }
        }
        shown["permissions"] = granted;
        shown["permissions_count"] = granted.size();
        return shown;
    };
    roles.refuse = [&roles, usersWithRole](const DemoRequest &r, DemoVerb verb, const Json *row) -> std::optional<DemoReply> {
        // Deleting a role in use would leave users pointing at a role that no longer exists, so
        // they have to be moved to another role first.
        if (verb == DemoVerb::Delete && row && usersWithRole(models::asInt(row->at("id"))) > 0)
            return DemoReply::fail(409, QStringLiteral("Role is assigned to users"));
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        const QString name = textOf(r.body, "role_name").trimmed();
        const QString key = textOf(r.body, "role_key");
        if (name.isEmpty())
            return DemoReply::fail(422, QStringLiteral("Role name is required"));
        // 0 when there is no row yet; the seeded ids start at 1, so a new role is compared with
        // all of them.
        const qint64 self = row ? models::asInt(row->at("id")) : 0;
        for (const Json &other : roles.rows()) {
            // Without this skip, saving a role under its unchanged name would clash with itself.
            if (models::asInt(other["id"]) == self)
                continue;
            // The name is trimmed and case is ignored, so " support " clashes with "Support".
            if (textOf(other, "role_name").compare(name, Qt::CaseInsensitive) == 0)
                return DemoReply::fail(409, QStringLiteral("A role with this name already exists"));
            // Checked only on creation, because the write hook does not change the key afterwards.
            if (verb == DemoVerb::Create && textOf(other, "role_key") == key)
                return DemoReply::fail(409, QStringLiteral("A role with this key already exists"));
        }
        return std::nullopt;
    };
    roles.write = [](Json &row, const DemoRequest &r, bool creating) {
        row["role_name"] = textOf(r.body, "role_name").trimmed();
        row["description"] = textOf(r.body, "description");
        // Anything but a list becomes an empty one, so an update that does not send the full list
        // of ids takes all permissions from the role.
        row["permission_ids"] = models::member(r.body, "permission_ids").is_array() ? r.body["permission_ids"] : Json::array();
        // The key, the template and the creator are fixed when the role is made; an update stops
        // here.
        if (!creating)
            return;
        row["role_key"] = textOf(r.body, "role_key");
        // The template's permissions are not copied: the role gets just the ids sent in
        // permission_ids. An unknown template key is kept, with a null name.
        const QString key = textOf(r.body, "template_key");
        row["template_key"] = key.isEmpty() ? Json() : Json(key);
        row["template_name"] = Json();
        for (const RoleTemplateSeed &t : roleTemplates()) {
            if (key == QString::fromLatin1(t.key))
                row["template_name"] = t.name;
        }
        row["created_at"] = nowText();
        // A request without a user leaves the creator's name empty.
        row["created_by_name"] = r.user ? QString(r.user->firstName + u' ' + r.user->lastName) : QString();
    };
    server.route(GET, QStringLiteral("/roles/permissions"), [](const DemoRequest &) { return DemoReply::ok(permissionCatalogueReply()); });
    server.route(GET, QStringLiteral("/roles/templates"), [](const DemoRequest &) {
        Json list = Json::array();
        for (const RoleTemplateSeed &t : roleTemplates()) {
            Json o = Json::object();
            o["id"] = t.id;
            o["template_key"] = t.key;
            o["role_name"] = t.name;
            o["description"] = t.description;
            // Only the number is given here; the ids come from the route below, one template at a
            // time.
            o["permissions_count"] = t.permissions.size();
            list.push_back(o);
        }
        return DemoReply::ok(list);
    });
    server.route(GET, QStringLiteral("/roles/templates/(\\d+)/permissions"), [](const DemoRequest &r) {
        const RoleTemplateSeed *t = roleTemplateById(r.capturedId());
        if (!t)
            return DemoReply::fail(404, QStringLiteral("RoleTemplateSeed not found"));
        Json list = Json::array();
        // Sends bare ids, to be matched with the permission catalogue for their names: the staff
        // template gives 1 and 11.
        for (qint64 id : permissionIdsOf(t->permissions)) {
            Json o = Json::object();
            o["id"] = id;
            list.push_back(o);
        }
        return DemoReply::ok(list);
    });

    // ---- User teams ----
    DemoCollection &teams = server.collection(QStringLiteral("/user-teams"), QStringLiteral("teams"), QStringLiteral("Team"));
    teams.paged = false;
    // Seeing teams goes with seeing users, while any change to a team needs teams.manage.
    teams.rights[DemoVerb::List] = QStringLiteral("users.view");
    teams.rights[DemoVerb::Get] = QStringLiteral("users.view");
    teams.rights[DemoVerb::Create] = QStringLiteral("teams.manage");
    teams.rights[DemoVerb::Update] = QStringLiteral("teams.manage");
    teams.rights[DemoVerb::Delete] = QStringLiteral("teams.manage");
    // The three teams form a chain through parent_team_id: Sales, then the shop, then the night
    // shift. Their manager and member ids must exist among the users above to be shown.
    teams.add(json::parse(R"({"id": 1, "name": "Sales", "description": "Everyone who sells, in the shop and by phone.",
        "manager_user_id": 2, "parent_team_id": null, "member_ids": [3, 5], "is_active": true})"));
    teams.add(json::parse(R"({"id": 2, "name": "Yerevan shop", "description": "The shop on Abovyan street.",
        "manager_user_id": 3, "parent_team_id": 1, "member_ids": [4, 5], "is_active": true})"));
    // Covers the sparse case: no manager, no description and not active.
    teams.add(json::parse(R"({"id": 3, "name": "Night shift", "description": "",
        "manager_user_id": null, "parent_team_id": 2, "member_ids": [4], "is_active": false})"));
    // Joins manager, parent and members into a copy at each read, so a changed user or a renamed
    // parent team shows at once without touching the team's row.
    teams.presentListed = [&users, &teams](const Json &row, const DemoRequest &) {
        Json shown = row;
        // With no manager found, the four manager fields are not added at all, while
        // parent_team_name is always set and is null without a parent.
        if (const Json *manager = users.find(models::asInt(models::member(row, "manager_user_id")))) {
            shown["manager_first_name"] = (*manager)["first_name"];
            shown["manager_last_name"] = (*manager)["last_name"];
            shown["manager_email"] = (*manager)["email"];
            shown["manager_avatar_url"] = (*manager)["avatar_url"];
        }
        const Json *parent = teams.find(models::asInt(models::member(row, "parent_team_id")));
        shown["parent_team_name"] = parent ? (*parent)["name"] : Json();
        Json members = Json::array();
        // An id with no matching user is skipped, so members can be shorter than member_ids, which
        // is passed on as stored.
        for (const Json &id : models::member(row, "member_ids")) {
            if (const Json *member = users.find(models::asInt(id)))
                members.push_back(*member);
        }
        shown["members"] = members;
        return shown;
    };
    // A copy of the hook as it is now, so this line must come after the assignment above, and a
    // later change to one does not reach the other.
    teams.present = teams.presentListed;
    teams.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        // Applies to updates as well, so even a change of members has to send the name; one made
        // only of spaces counts as empty.
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update) && textOf(r.body, "name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("Team name is required"));
        return std::nullopt;
    };
}
