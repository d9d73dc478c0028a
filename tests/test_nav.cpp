/*
 * Exercises the navigation tree, its permission rules, the page map, the icon overrides and the
 * language flags, mostly with Qt Test tables in which a _data slot feeds rows to the slot of the
 * same name. Tree tests flatten the nested entries into string lists and compare those. Icon tests
 * script a local HTTP server, run a refresh against it, then read both the overrides in memory and
 * the copy in the key-value store. Flag tests paint into an image and probe single pixels. The
 * server and the icons are reset around each run, but page registrations stay, so the order of the
 * page tests matters.
 */
#include "await.h"
#include "fake_server.h"
#include "test_main.h"

#include "api/api_client.h"
#include "nav/app_nav.h"
#include "nav/nav_icons.h"
#include "state/app_state.h"
#include "ui/icons.h"
#include "utils/key_value_store.h"
#include "widgets/lang_flag.h"

#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The path NavIcons::refresh() asks for; a reply scripted under another path would never reach it.
const QString kSettings = u"/api/v1/company/settings"_s;

// The default role is an ordinary one that depends on the permission list, while "author" passes
// without any. Returning an optional lets callers write `signedIn ? userWith(...) : std::nullopt`,
// since both branches then share one type.
std::optional<Bootstrap> userWith(const QStringList &permissions, const QString &role = u"manager"_s)
{
    Bootstrap b;
    b.user.id = 7;
    b.user.role = role;
    b.permissions = permissions;
    return b;
}

// Goes through fromJson, so the tests use menu items built the way a server reply builds them. The
// parent decides which group the form lands in.
CustomFormMenuItem form(qint64 id, const QString &name, const QString &parent, qint64 sortOrder = 0)
{
    Json o = Json::object();
    o["id"] = id;
    o["name"] = name;
    o["icon"] = "fa-box";
    o["menu_parent"] = parent;
    o["sort_order"] = sortOrder;
    return CustomFormMenuItem::fromJson(o);
}

// The visible tree as lines "group>subgroup>leaf" (title keys, or the literal
// title of custom-form leaves), dividers as "-", in display order.
QStringList paths(const QList<NavEntry> &tree, const QString &prefix = QString())
{
    QStringList out;
    for (const NavEntry &e : tree) {
        if (e.divider) {
            out << u"-"_s;
            continue;
        }
        // The title key wins over the literal title. The prefix grows by one "name>" per level, so
        // a leaf two groups deep reads "nav.warehouse>nav.suppliers>nav.suppliers.compare". A
        // group prints no line of its own, only those of its descendants.
        const QString name = prefix + e.titleKey.value_or(e.literalTitle.value_or(QString()));
        if (e.isGroup())
            out << paths(e.children, name + u'>');
        else
            out << name;
    }
    return out;
}

// Looks at the top level only. An entry without a title key still adds an empty string, so
// positions in the result match positions in the tree.
QStringList topKeys(const QList<NavEntry> &tree)
{
    QStringList keys;
    for (const NavEntry &e : tree)
        keys << (e.divider ? u"-"_s : e.titleKey.value_or(QString()));
    return keys;
}

// Walks depth first and appends to out without clearing it, which is what lets the recursion share
// one list. Repeated pages are kept so that the caller can detect them.
void collectPages(const QList<NavEntry> &tree, QStringList &out)
{
    for (const NavEntry &e : tree) {
        if (e.pageId)
            out << *e.pageId;
        collectPages(e.children, out);
    }
}

// Returns a pointer into the caller's list, valid only while that list lives unchanged. It doesn't
// descend into groups, and gives null when no top-level entry has the key.
const NavEntry *findTop(const QList<NavEntry> &tree, const QString &titleKey)
{
    for (const NavEntry &e : tree) {
        if (e.titleKey == titleKey)
            return &e;
    }
    return nullptr;
}

// Wraps the data in the success envelope that the refresh unpacks; only the "data" part differs
// between tests.
Json settingsReply(const Json &data)
{
    Json reply = Json::object();
    reply["success"] = true;
    reply["data"] = data;
    return reply;
}

// Takes JSON text of other kinds too: iconChangeDetection passes the array "[]" through it.
Json parseObject(const char *text) { return json::parse(QByteArray(text)); }

// The object name marks which factory built the page, so a test can tell the pages apart without
// real screens. The parent, when given, owns the widget.
QWidget *named(const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets the event go on, so the watched widget still paints normally while
        // being counted.
        return false;
    }
};

// Passing DrawChildren alone leaves out the window background, so pixels the widget doesn't paint
// keep alpha 0. The checks for transparent corners and centres depend on that. The image has the
// size of the hint, so its pixel coordinates are those of the widget.
QImage rendered(QWidget &widget)
{
    QImage image(widget.sizeHint(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// Test tables store their cells through Qt's meta-type system, and these two types are used as
// columns.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(LangFlag::Shape)

class TestNav final : public QObject
{
    Q_OBJECT

    test::FakeServer *server = nullptr;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The API client
    // and NavIcons are process-wide, so the client must be pointed at the new server, and icons
    // left by the row before must be cleared or refresh() could report "unchanged" where a change
    // is expected.
    void init()
    {
        server = new test::FakeServer(this);
        ApiClient::instance().setBaseUrl(server->origin());
        NavIcons::clear();
    }

    // Deletes the server right away; left to its parent, each run's server would live until the
    // whole test object is destroyed.
    void cleanup()
    {
        delete server;
        server = nullptr;
    }

    // --- the tree and its permissions ----------------------------------------

    void staticTreeMatchesPageMap()
    {
        // With no custom forms the tree has 13 top-level rows, the divider included, and no
        // nav.custom_forms group. customFormsMerge builds on that count.
        const QList<NavEntry> tree = app_nav::navFor({});
        QCOMPARE(topKeys(tree),
                 QStringList({u"nav.main"_s, u"nav.contacts"_s, u"nav.customers"_s, u"nav.products"_s,
                              u"nav.warehouse"_s, u"nav.marketing"_s, u"nav.finance"_s, u"nav.comms"_s,
                              u"nav.automation"_s, u"nav.tasks"_s, u"nav.media"_s, u"-"_s, u"nav.company"_s}));
        // The divider is the one top-level row that must have no icon.
        for (const NavEntry &e : tree)
            QCOMPARE(e.icon.has_value(), !e.divider);

        // Every leaf opens a page of the map, each page at most once; the map's
        // other pages are the ones opened only by page requests.
        QStringList treePages;
        collectPages(tree, treePages);
        // removeDuplicates() returns how many strings it removed, so 0 proves that no page is
        // reachable from two entries.
        QCOMPARE(treePages.removeDuplicates(), 0);
        QStringList rest = app_nav::pageIds();
        for (const QString &page : treePages)
            QVERIFY2(rest.removeOne(page), qPrintable(page));
        // Sorted so that the comparison doesn't depend on the order in which pageIds() lists the
        // map.
        rest.sort();
        QCOMPARE(rest, QStringList({u"customer-custom-fields"_s, u"dynamic-website"_s, u"employee-cards"_s,
                                    u"notifications"_s, u"product-custom-fields"_s, u"settings"_s,
                                    u"social-accounts"_s, u"tasks-completed"_s, u"tasks-my"_s,
                                    u"tasks-overdue"_s, u"website-pages"_s}));
    }

    // Each expected list ends with or contains "-", because the divider stays even when everything
    // around it is pruned.
    void visibilityFollowsPermissions_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("visible");

        QTest::newRow("leads only: the leads leaf, despite the group's own rule")
            << true << u"manager"_s << QStringList{u"leads.view"_s}
            << QStringList{u"nav.contacts>nav.contacts.leads"_s, u"-"_s};
        QTest::newRow("contacts only")
            << true << u"manager"_s << QStringList{u"contacts.view"_s}
            << QStringList{u"nav.contacts>nav.contacts.all"_s, u"-"_s};
        // One permission on a leaf two levels down is enough to bring up both groups above it,
        // with none of their other leaves.
        QTest::newRow("a nested leaf shows its subgroup and group")
            << true << u"manager"_s << QStringList{u"supplier_costs.view"_s}
            << QStringList{u"nav.warehouse>nav.suppliers>nav.suppliers.compare"_s, u"-"_s};
        // finance.view opens four of the finance group's six static children; the other two stay
        // hidden although their group is shown. Likewise company.view brings up only the profile
        // leaf.
        QTest::newRow("a group's own rule shows nothing by itself")
            << true << u"manager"_s << QStringList{u"company.view"_s, u"finance.view"_s}
            << QStringList{u"nav.finance>nav.finance.overview"_s, u"nav.finance>nav.finance.transactions"_s,
                           u"nav.finance>nav.finance.recurring"_s, u"nav.finance>nav.finance.taxes"_s, u"-"_s,
                           u"nav.company>nav.company.profile"_s};
        QTest::newRow("no permissions") << true << u"manager"_s << QStringList{} << QStringList{u"-"_s};
        // The role is not used in this row: signedIn is false, so the tree is pruned with a null
        // bootstrap, which leaves the divider alone.
        QTest::newRow("no bootstrap") << false << u"author"_s << QStringList{} << QStringList{u"-"_s};
    }

    void visibilityFollowsPermissions()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, visible);
        const auto bootstrap = signedIn ? userWith(permissions, role) : std::nullopt;
        // Points into the local optional, which has to outlive the calls below. Null stands for
        // nobody signed in.
        const Bootstrap *b = bootstrap ? &*bootstrap : nullptr;
        const QList<NavEntry> shown = app_nav::visibleTree(app_nav::navFor({}), b);
        QCOMPARE(paths(shown), visible);
        // The pruned tree holds exactly the rows visibleFor lets through.
        QList<NavEntry> passing;
        for (const NavEntry &e : app_nav::navFor({})) {
            if (e.visibleFor(b))
                passing << e;
        }
        // paths prints no line for a group itself, so the top-level rows are compared here
        // directly.
        QCOMPARE(topKeys(shown), topKeys(passing));
    }

    void authorSeesEverything()
    {
        // The permission list is empty on purpose: the role alone must open the whole tree.
        const auto author = userWith({}, u"author"_s);
        const QList<NavEntry> tree = app_nav::navFor({form(3, u"Visits"_s, u"forms"_s)});
        QCOMPARE(paths(app_nav::visibleTree(tree, &*author)), paths(tree));
        // The 71 lines are 69 static leaves, the divider and the one custom form "Visits". The
        // fixed number also keeps the comparison above from passing on two trees that are both
        // empty. It has to change whenever a static leaf is added or removed.
        QCOMPARE(paths(tree).size(), 71);
    }

    void customFormsMerge()
    {
        // Menu order counts, not sort order: the server sends the menu sorted.
        const QList<CustomFormMenuItem> menu = {
            form(1, u"Visits"_s, u"forms"_s, 9), form(2, u"Budget"_s, u"finance"_s, 5),
            form(3, u"Cars"_s, u"elsewhere"_s, 1), form(4, u"Audit"_s, u"finance"_s, 0),
            form(5, u"Assets"_s, u"company"_s, 2),
        };
        const QList<NavEntry> tree = app_nav::navFor(menu);
        // The 13 static rows plus one new group. "forms" and the unknown parent "elsewhere" share
        // that group, while forms for finance and company join groups that already exist and add
        // no row.
        QCOMPARE(tree.size(), 14);
        // Index 4 is just after nav.products; nav.warehouse, which held it in the static tree,
        // moves to 5.
        QCOMPARE(tree.at(4).titleKey, u"nav.custom_forms"_s);
        QCOMPARE(tree.at(4).icon, u"list_alt"_s);
        // Visits has sort order 9 and Cars has 1, yet Visits comes first because it stands first
        // in the menu.
        QCOMPARE(paths({tree.at(4)}), QStringList({u"nav.custom_forms>Visits"_s, u"nav.custom_forms>Cars"_s}));

        const NavEntry *finance = findTop(tree, u"nav.finance"_s);
        // Ends the test here if the group is missing, before the pointer is used.
        QVERIFY(finance);
        // Six static children plus two forms, appended at 6 and 7. Budget with sort order 5 stays
        // ahead of Audit with 0, again following the menu.
        QCOMPARE(finance->children.size(), 8);
        QCOMPARE(finance->children.at(6).title(), u"Budget"_s);
        // The page id is "custom-form-" plus the form's id, the same pattern that buildPage and
        // isPageAllowed take apart.
        QCOMPARE(finance->children.at(6).pageId, u"custom-form-2"_s);
        QCOMPARE(finance->children.at(7).title(), u"Audit"_s);
        QCOMPARE(finance->icon, u"savings"_s);
        // Finance is at index 6 in the tree without forms, where no custom-forms group shifts it
        // to 7. Appending forms must leave the group's own rule as it was.
        QCOMPARE(finance->perm, app_nav::navFor({}).at(6).perm);
        QCOMPARE(findTop(tree, u"nav.company"_s)->children.last().pageId, u"custom-form-5"_s);
        QCOMPARE(findTop(tree, u"nav.contacts"_s)->children.size(), 5);

        // The form leaves need a custom-form permission; the static leaves keep theirs.
        const auto viewer = userWith({u"custom_forms.data.manage"_s});
        // Finance and company show up here through their form leaves alone; none of their static
        // leaves passes with this permission.
        QCOMPARE(paths(app_nav::visibleTree(tree, &*viewer)),
                 QStringList({u"nav.custom_forms>Visits"_s, u"nav.custom_forms>Cars"_s, u"nav.finance>Budget"_s,
                              u"nav.finance>Audit"_s, u"-"_s, u"nav.company>Assets"_s}));
    }

    // --- the page map --------------------------------------------------------

    void emptyPageWhileNoDashboard()
    {
        // Must run before buildPageFallsBackToDashboard, which registers a "main" page that
        // remains registered. Qt Test runs the slots in declaration order, so moving this one
        // below would make it find a dashboard. No parent is passed, hence the scoped pointer owns
        // the page.
        QScopedPointer<QWidget> page(app_nav::buildPage(u"contacts-leads"_s, std::nullopt));
        QCOMPARE(page->objectName(), u"emptyPage"_s);
        QCOMPARE(page->findChildren<QWidget *>().size(), 0);
    }

    void buildPageFallsBackToDashboard_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<std::optional<QString>>("argument");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("key");

        const std::optional<QString> none;
        QTest::newRow("main") << u"main"_s << none << u"dashboard"_s << u"main"_s;
        // The argument must reach both the factory and the key, where it follows a "?". Two
        // searches thus have different keys.
        QTest::newRow("search argument") << u"contacts-all"_s << std::optional(u"acme"_s) << u"contacts:acme"_s
                                         << u"contacts-all?acme"_s;
        QTest::newRow("no search argument") << u"contacts-all"_s << none << u"contacts:"_s << u"contacts-all"_s;
        // The id is in the page map but no factory is registered for it, so both the page and the
        // key become the dashboard's.
        QTest::newRow("known id, no screen yet") << u"contacts-leads"_s << none << u"dashboard"_s << u"main"_s;
        QTest::newRow("trailing character") << u"contacts-all-"_s << std::optional(u"x"_s) << u"dashboard"_s
                                            << u"main"_s;
        QTest::newRow("empty id") << QString() << none << u"dashboard"_s << u"main"_s;
        QTest::newRow("refused registration") << u"bogus"_s << none << u"dashboard"_s << u"main"_s;
        QTest::newRow("custom form") << u"custom-form-12"_s << none << u"form:12"_s << u"custom-form-12"_s;
        // The text "012" is parsed to the number 12 for the factory, but the key keeps the id as
        // it was written.
        QTest::newRow("custom form, leading zero") << u"custom-form-012"_s << none << u"form:12"_s
                                                   << u"custom-form-012"_s;
        QTest::newRow("custom form without id") << u"custom-form-"_s << none << u"dashboard"_s << u"main"_s;
        QTest::newRow("custom form, letter after digits") << u"custom-form-12a"_s << none << u"dashboard"_s
                                                          << u"main"_s;
        QTest::newRow("custom form, other case") << u"Custom-form-12"_s << none << u"dashboard"_s << u"main"_s;
        // Twenty digits exceed the largest qint64, 9223372036854775807, so the id counts as
        // unreadable and the dashboard is shown.
        QTest::newRow("custom form id out of range") << u"custom-form-99999999999999999999"_s << none
                                                     << u"dashboard"_s << u"main"_s;
    }

    void buildPageFallsBackToDashboard()
    {
        QFETCH(QString, pageId);
        QFETCH(std::optional<QString>, argument);
        QFETCH(QString, shown);
        QFETCH(QString, key);
        // This body runs once per row, so registering an id that already has a factory must
        // succeed again.
        QVERIFY(app_nav::registerPage(u"main"_s, [](const std::optional<QString> &, QWidget *parent) {
            return named(u"dashboard"_s, parent);
        }));
        QVERIFY(app_nav::registerPage(u"contacts-all"_s, [](const std::optional<QString> &arg, QWidget *parent) {
            return named(u"contacts:"_s + arg.value_or(QString()), parent);
        }));
        // registerPage accepts only ids of the page map. The refusal has to leave nothing behind,
        // which the "refused registration" row checks by asking for this id.
        QVERIFY(!app_nav::registerPage(u"bogus"_s, [](const std::optional<QString> &, QWidget *parent) {
            return named(u"bogus"_s, parent);
        }));
        app_nav::registerCustomFormView(
            [](qint64 id, QWidget *parent) { return named(u"form:"_s + QString::number(id), parent); });

        // Owns the built page and destroys it when the row ends.
        QWidget host;
        QWidget *page = app_nav::buildPage(pageId, argument, &host);
        QCOMPARE(page->parent(), &host);
        QCOMPARE(page->objectName(), shown);
        // The key must name the page really shown: a fallback has the key "main", not the id that
        // was asked for.
        QCOMPARE(app_nav::pageKey(pageId, argument), key);
    }

    void outsideRequestsNeedTheEntry_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<bool>("allowed");

        const QStringList leads{u"leads.view"_s};
        QTest::newRow("own leaf") << true << leads << u"contacts-leads"_s << true;
        // Access is decided per leaf: the contacts group is visible with leads.view, but that
        // doesn't open its other pages.
        QTest::newRow("leaf of the same group") << true << leads << u"contacts-all"_s << false;
        QTest::newRow("settings") << true << leads << u"settings"_s << true;
        // Settings and notifications have no entry in the tree and need no permission; this one
        // opens even with no bootstrap.
        QTest::newRow("notifications, signed out") << false << QStringList{} << u"notifications"_s << true;
        QTest::newRow("dashboard needs its rule") << true << leads << u"main"_s << false;
        QTest::newRow("unknown id") << true << leads << u"nowhere"_s << false;
        // Pages outside the tree can still carry a rule. The tasks pages refuse leads.view here
        // and accept tasks.edit in the next row.
        QTest::newRow("not in the tree, without the rule") << true << leads << u"tasks-my"_s << false;
        QTest::newRow("not in the tree, with the rule") << true << QStringList{u"tasks.edit"_s} << u"tasks-overdue"_s
                                                        << true;
        QTest::newRow("website hub pages") << true << QStringList{u"business_cards.view"_s} << u"employee-cards"_s
                                           << true;
        QTest::newRow("custom form in the menu") << true << QStringList{u"custom_forms.view"_s}
                                                 << u"custom-form-5"_s << true;
        // The menu holds form 5 only. A viewer may open just the forms listed there, so form 6 is
        // refused despite the permission.
        QTest::newRow("custom form not in the menu") << true << QStringList{u"custom_forms.view"_s}
                                                     << u"custom-form-6"_s << false;
        QTest::newRow("custom form without permission") << true << leads << u"custom-form-5"_s << false;
        // custom_forms.manage lifts the menu condition, but the id must still parse as a number,
        // as the next row shows with "x".
        QTest::newRow("custom form not in the menu, its designer") << true << QStringList{u"custom_forms.manage"_s}
                                                                   << u"custom-form-6"_s << true;
        QTest::newRow("not a form id, its designer") << true << QStringList{u"custom_forms.manage"_s}
                                                     << u"custom-form-x"_s << false;
    }

    void outsideRequestsNeedTheEntry()
    {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, permissions);
        QFETCH(QString, pageId);
        QFETCH(bool, allowed);
        const auto bootstrap = signedIn ? userWith(permissions) : std::nullopt;
        const QList<CustomFormMenuItem> menu{form(5, u"Visits"_s, u"tasks"_s)};
        QCOMPARE(app_nav::isPageAllowed(pageId, menu, bootstrap ? &*bootstrap : nullptr), allowed);
    }

    void outsideRequestsOfAppState()
    {
        // Checks the overload that takes its menu and bootstrap from the application state; signed
        // out, settings stays open and finance doesn't.
        AppState state;   // signed out: no bootstrap
        QVERIFY(app_nav::isPageAllowed(u"settings"_s, state));
        QVERIFY(!app_nav::isPageAllowed(u"finance"_s, state));
    }

    // --- navigation icons ----------------------------------------------------

    void iconOverrides_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("overrides");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("icon");

        QTest::newRow("one group") << QByteArray(R"({"nav_icons": {"finance": "fa-truck"}})")
                                   << QByteArray(R"({"finance":"fa-truck"})") << u"nav.finance"_s
                                   << u"local_shipping"_s;
        QTest::newRow("others keep their default") << QByteArray(R"({"nav_icons": {"finance": "fa-truck"}})")
                                                   << QByteArray(R"({"finance":"fa-truck"})")
                                                   << u"nav.contacts"_s << u"default"_s;
        // Both settings name an icon for products; the entry in nav_icons is kept and the
        // single-purpose one is ignored.
        QTest::newRow("nav_icons wins over products_nav_icon")
            << QByteArray(R"({"products_nav_icon": "fa-box", "nav_icons": {"products": "fa-gem"}})")
            << QByteArray(R"({"products":"fa-gem"})") << u"nav.products"_s << u"diamond"_s;
        // Without a products entry in nav_icons, products_nav_icon fills in and is appended after
        // the others. The expected text fixes that order.
        QTest::newRow("products_nav_icon alone, added last")
            << QByteArray(R"({"products_nav_icon": "fa-box", "nav_icons": {"tasks": "fa-bolt"}})")
            << QByteArray(R"({"tasks":"fa-bolt","products":"fa-box"})") << u"nav.products"_s << u"inventory_2"_s;
        // Three entries go in and one comes out: "dashboard" is no known group and 5 is not a
        // string, so only "main" remains.
        QTest::newRow("unknown groups and names that are no text dropped")
            << QByteArray(R"({"nav_icons": {"dashboard": "fa-gem", "finance": 5, "main": "fa-key"}})")
            << QByteArray(R"({"main":"fa-key"})") << u"nav.main"_s << u"key"_s;
        // Keeping the name and drawing it are separate steps: the override is stored as received,
        // and forEntry falls back only when no material icon matches it.
        QTest::newRow("unknown icon name kept, drawn as the default")
            << QByteArray(R"({"nav_icons": {"media": "fa-nothing"}})") << QByteArray(R"({"media":"fa-nothing"})")
            << u"nav.media"_s << u"default"_s;
        // An override for a group doesn't pass down to its children.
        QTest::newRow("entry outside the group table") << QByteArray(R"({"nav_icons": {"finance": "fa-truck"}})")
                                                       << QByteArray(R"({"finance":"fa-truck"})")
                                                       << u"nav.finance.taxes"_s << u"default"_s;
        // The request itself succeeds, so a string in place of an object means "no overrides"
        // rather than an error.
        QTest::newRow("data not an object") << QByteArray(R"("none")") << QByteArray("{}") << u"nav.finance"_s
                                            << u"default"_s;
    }

    void iconOverrides()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, overrides);
        QFETCH(QString, titleKey);
        QFETCH(QString, icon);
        server->onJson(u"GET"_s, kSettings, settingsReply(json::parse(settings)));
        const auto outcome = test::await(NavIcons::refresh());
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        // Compared as compact JSON text, so the order of the keys is part of the check.
        QCOMPARE(json::dump(NavIcons::overrides()), overrides);
        QCOMPARE(NavIcons::forEntry(titleKey, u"default"_s), icon);
        // A refresh also saves the overrides, in exactly the text form compared above, for
        // loadCached to read.
        QCOMPARE(KeyValueStore::instance().getString(NavIcons::storeKey()), QString::fromUtf8(overrides));
    }

    void iconTable()
    {
        QCOMPARE(NavIcons::palette().size(), 40);
        QCOMPARE(NavIcons::palette().first(), u"fa-house"_s);
        QCOMPARE(NavIcons::palette().last(), u"fa-users"_s);
        // Each palette name has to lead to a material icon name, and that name to a glyph in the
        // icon table; a gap in either step fails with the name printed.
        for (const QString &name : NavIcons::palette())
            QVERIFY2(icons::codepoint(*NavIcons::material(name)), qPrintable(name));
        QCOMPARE(NavIcons::material(u"fa-nothing"_s), std::nullopt);
        // An entry without a title key has nothing to look up and gets the fallback.
        QCOMPARE(NavIcons::forEntry(std::nullopt, u"default"_s), u"default"_s);
    }

    void iconChangeDetection()
    {
        // Clears the routes first so that the new reply is the one served. The result is
        // refresh()'s own value: true when the overrides changed, false when they stayed the same.
        const auto refreshWith = [this](const char *data) {
            server->clearRoutes();
            server->onJson(u"GET"_s, kSettings, settingsReply(parseObject(data)));
            const auto outcome = test::await(NavIcons::refresh());
            return outcome.value.value_or(false);
        };
        QVERIFY(refreshWith(R"({"nav_icons": {"finance": "fa-truck", "tasks": "fa-bolt"}})"));
        QVERIFY(!refreshWith(R"({"nav_icons": {"finance": "fa-truck", "tasks": "fa-bolt"}})"));
        QVERIFY2(refreshWith(R"({"nav_icons": {"tasks": "fa-bolt", "finance": "fa-truck"}})"), "order counts");
        // An array is no object, so it empties the overrides. That counts as a change once;
        // repeating it below doesn't.
        QVERIFY(refreshWith("[]"));
        QCOMPARE(json::dump(NavIcons::overrides()), QByteArray("{}"));
        QVERIFY(!refreshWith("[]"));

        // A failed request changes nothing.
        QVERIFY(refreshWith(R"({"nav_icons": {"finance": "fa-truck"}})"));
        server->clearRoutes();
        server->onJson(u"GET"_s, kSettings, parseObject(R"({"success": false, "error": "down"})"), 500);
        // The failure still yields a value, namely false, so a caller that only asks "changed?"
        // needs no separate error path.
        QCOMPARE(test::await(NavIcons::refresh()).value, false);
        // The fallback differs from the override on purpose: "savings" here would mean the failed
        // request had wiped the icons.
        QCOMPARE(NavIcons::forEntry(u"nav.finance"_s, u"savings"_s), u"local_shipping"_s);
    }

    void supersededIconRepliesAreDropped()
    {
        // Two replies are scripted for one path and are used in order: the first request gets the
        // held fa-coins reply, the second gets fa-truck at once.
        server->on(u"GET"_s, kSettings,
                   test::ScriptedReply::json(settingsReply(parseObject(R"({"nav_icons": {"finance": "fa-coins"}})")))
                       .held());
        server->onJson(u"GET"_s, kSettings, settingsReply(parseObject(R"({"nav_icons": {"finance": "fa-truck"}})")));
        auto older = NavIcons::refresh();
        // Wait until the first request has taken the held reply. Starting the second one earlier
        // could let it take that reply instead and swap the two roles.
        QVERIFY(server->waitForHeld(1));
        auto newer = NavIcons::refresh();
        QCOMPARE(test::await(std::move(newer)).value, true);
        QVERIFY(server->release(u"GET"_s, kSettings));   // the older reply lands last
        // The late reply reports no change, and the line below shows that fa-coins didn't
        // overwrite the newer fa-truck.
        QCOMPARE(test::await(std::move(older)).value, false);
        QCOMPARE(json::dump(NavIcons::overrides()), QByteArray(R"({"finance":"fa-truck"})"));

        // A sign-out while a refresh runs keeps the old company's icons away.
        server->clearRoutes();
        // The delay keeps the reply out until clear() has run, so it arrives for a state that no
        // longer exists.
        server->on(u"GET"_s, kSettings,
                   test::ScriptedReply::json(settingsReply(parseObject(R"({"nav_icons": {"tasks": "fa-bolt"}})")))
                       .delayed(200));
        auto pending = NavIcons::refresh();
        NavIcons::clear();
        QCOMPARE(test::await(std::move(pending)).value, false);
        QCOMPARE(json::dump(NavIcons::overrides()), QByteArray("{}"));
        // The store is checked as well: icons written there would come back through loadCached
        // even with the overrides in memory empty.
        QVERIFY(!KeyValueStore::instance().contains(NavIcons::storeKey()));
    }

    void storedIcons_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QByteArray>("overrides");

        // The same overrides that storedIcons first loads from the server. Rows expecting this
        // value check that an unusable store leaves the current icons alone.
        const QByteArray previous(R"({"tasks":"fa-bolt"})");
        // Loading from the store turns the number 3 into the text "3", unlike a refresh, which
        // drops values that are not strings.
        QTest::newRow("object, values as text") << std::optional(uR"({"finance":"fa-truck","media":3})"_s)
                                                << QByteArray(R"({"finance":"fa-truck","media":"3"})");
        QTest::newRow("nothing stored") << std::optional<QString>() << previous;
        QTest::newRow("not JSON") << std::optional(u"{finance"_s) << previous;
        QTest::newRow("not an object") << std::optional(uR"(["fa-truck"])"_s) << previous;
    }

    void storedIcons()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QByteArray, overrides);
        server->onJson(u"GET"_s, kSettings, settingsReply(parseObject(R"({"nav_icons": {"tasks": "fa-bolt"}})")));
        QVERIFY(test::await(NavIcons::refresh()).value.value_or(false));
        // The refresh has just saved its own overrides, so the stored text must be replaced or
        // removed after it; otherwise loadCached would simply read the same icons back.
        if (stored)
            KeyValueStore::instance().setString(NavIcons::storeKey(), *stored);
        else
            KeyValueStore::instance().remove(NavIcons::storeKey());
        NavIcons::loadCached();
        QCOMPARE(json::dump(NavIcons::overrides()), overrides);
    }

    // --- language flags ------------------------------------------------------

    void flagDrawings_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<LangFlag::Shape>("shape");
        QTest::addColumn<QPointF>("at");   // as parts of width and height
        QTest::addColumn<QColor>("color");

        const auto rect = LangFlag::Shape::rectangle;
        const auto round = LangFlag::Shape::round;
        const QColor white(Qt::white);
        const QColor red = QColor::fromRgb(0xC8102E);
        const QColor blue = QColor::fromRgb(0x012169);
        QTest::newRow("hy top") << u"hy"_s << rect << QPointF(0.5, 0.15) << QColor::fromRgb(0xD90012);
        QTest::newRow("hy middle") << u"hy"_s << round << QPointF(0.5, 0.5) << QColor::fromRgb(0x0033A0);
        QTest::newRow("hy bottom") << u"hy"_s << rect << QPointF(0.5, 0.85) << QColor::fromRgb(0xF2A800);
        QTest::newRow("ru top") << u"ru"_s << round << QPointF(0.5, 0.15) << white;
        QTest::newRow("ru middle") << u"ru"_s << rect << QPointF(0.5, 0.5) << QColor::fromRgb(0x0039A6);
        QTest::newRow("ru bottom") << u"ru"_s << rect << QPointF(0.5, 0.85) << QColor::fromRgb(0xD52B1E);
        // The four es rows bracket the stripe edges: red at 0.2 and yellow at 0.3, yellow at 0.7
        // and red at 0.8, which fits a middle band twice as high as the outer ones.
        QTest::newRow("es top quarter") << u"es"_s << rect << QPointF(0.5, 0.2) << QColor::fromRgb(0xAA151B);
        QTest::newRow("es wide middle") << u"es"_s << round << QPointF(0.5, 0.3) << QColor::fromRgb(0xF1BF00);
        QTest::newRow("es middle, low") << u"es"_s << rect << QPointF(0.5, 0.7) << QColor::fromRgb(0xF1BF00);
        QTest::newRow("es bottom quarter") << u"es"_s << rect << QPointF(0.5, 0.8) << QColor::fromRgb(0xAA151B);
        QTest::newRow("fr left") << u"fr"_s << rect << QPointF(0.15, 0.5) << QColor::fromRgb(0x0055A4);
        QTest::newRow("fr middle") << u"fr"_s << round << QPointF(0.5, 0.5) << white;
        QTest::newRow("fr right") << u"fr"_s << rect << QPointF(0.85, 0.5) << QColor::fromRgb(0xEF4135);
        QTest::newRow("en field, rectangle") << u"en"_s << rect << QPointF(0.09, 0.27) << blue;
        QTest::newRow("en centre, rectangle") << u"en"_s << rect << QPointF(0.5, 0.5) << red;
        QTest::newRow("en white edge of the cross") << u"en"_s << rect << QPointF(0.595, 0.13) << white;
        QTest::newRow("en red diagonal, rectangle") << u"en"_s << rect << QPointF(0.2, 0.2) << red;
        QTest::newRow("en field, round") << u"en"_s << round << QPointF(0.3, 0.05) << blue;
        QTest::newRow("en centre, round") << u"en"_s << round << QPointF(0.5, 0.5) << red;
        QTest::newRow("en white band, round") << u"en"_s << round << QPointF(0.37, 0.1) << white;
        QTest::newRow("en red diagonal, round") << u"en"_s << round << QPointF(0.2, 0.2) << red;
        // An unknown code is drawn differently by shape: a grey disc when round, nothing at all
        // when rectangular.
        QTest::newRow("other code, round: grey") << u"de"_s << round << QPointF(0.5, 0.5) << QColor::fromRgb(0x9E9E9E);
        QTest::newRow("other code, rectangle: nothing") << u"de"_s << rect << QPointF(0.5, 0.5)
                                                        << QColor(Qt::transparent);
    }

    void flagDrawings()
    {
        QFETCH(QString, code);
        QFETCH(LangFlag::Shape, shape);
        QFETCH(QPointF, at);
        QFETCH(QColor, color);
        // Ten times the 22 by 15 size of the rectangular widget, so thin parts such as the white
        // edges are several pixels wide and a probe doesn't hit a blended edge. The transparent
        // fill is what the "nothing" row expects to find.
        QImage image(220, 150, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is read.
            QPainter p(&image);
            LangFlag::paintFlag(p, QRectF(0, 0, 220, 150), code, shape);
        }
        // Fractions become pixels by truncation: (0.595, 0.13) gives 130.9 and 19.5, hence pixel
        // (130, 19).
        const QColor got = image.pixelColor(int(at.x() * 220), int(at.y() * 150));
        // HexArgb includes alpha; without it, transparent and opaque black would both read as
        // "#000000".
        QCOMPARE(got.name(QColor::HexArgb), color.name(QColor::HexArgb));
    }

    void roundFlagIsClippedAndOutlined()
    {
        LangFlag flag(u"fr"_s, 24);
        QCOMPARE(flag.sizeHint(), QSize(24, 24));
        QCOMPARE(flag.accessibleName(), u"Français"_s);
        const QImage image = rendered(flag);
        // Columns 4, 12 and 19 of 24 lie in the left, middle and right third, away from the stripe
        // edges at 8 and 16.
        QCOMPARE(image.pixelColor(4, 12).rgb(), QColor::fromRgb(0x0055A4).rgb());
        QCOMPARE(image.pixelColor(12, 12).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(image.pixelColor(19, 12).rgb(), QColor::fromRgb(0xEF4135).rgb());
        // The centre of this pixel is about 14.8 from the middle of the flag, beyond the radius of
        // 12.
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);          // outside the circle
        // Plain white would have red 255; anything below 240 shows that the outline was drawn over
        // the stripe.
        QVERIFY(image.pixelColor(12, 0).red() < 0xF0);        // the dark outline on white

        LangFlag other(u"xx"_s, 24);
        QCOMPARE(rendered(other).pixelColor(12, 12).rgb(), QColor::fromRgb(0x9E9E9E).rgb());
    }

    void rectangularFlagOfOtherCodeIsOnlyItsBorder()
    {
        // The factory hands over a widget without a parent, so the scoped pointer has to delete
        // it.
        QScopedPointer<LangFlag> flag(LangFlag::rectangular(u"xx"_s));
        QCOMPARE(flag->sizeHint(), QSize(22, 15));
        const QImage image = rendered(*flag);
        QCOMPARE(image.pixelColor(11, 7).alpha(), 0);
        // Column 11 of the top row is on the border: some opacity with no red, while the centre
        // checked above stays fully transparent.
        QVERIFY(image.pixelColor(11, 0).alpha() > 0);
        QCOMPARE(image.pixelColor(11, 0).red(), 0);
        // Column 22 would be outside an image 22 pixels wide, so this also shows that the pixmap
        // is made larger than the widget's size hint. Row 3 is still in the top stripe.
        QCOMPARE(LangFlag::pixmap(u"hy"_s, LangFlag::Shape::rectangle).toImage().pixelColor(22, 3).rgb(),
                 QColor::fromRgb(0xD90012).rgb());
    }

    void flagRepaintsOnlyOnNewCode()
    {
        LangFlag flag(u"hy"_s, 24);
        PaintCounter counter;
        flag.installEventFilter(&counter);
        flag.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flag));
        // The first paint has to be over before the counter is reset, or it would be taken for a
        // repaint caused by setCode.
        QTRY_VERIFY(counter.count > 0);
        counter.count = 0;
        flag.setCode(u"hy"_s);
        test::drainEvents();   // a repaint asked for would have run
        QCOMPARE(counter.count, 0);
        // A new code must do both: ask for a repaint and update the accessible name to the
        // language's own name.
        flag.setCode(u"ru"_s);
        QTRY_VERIFY(counter.count > 0);
        QCOMPARE(flag.accessibleName(), u"Русский"_s);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file, so
// its generated code must be compiled here, after the class.
KELO_TEST_MAIN(TestNav)
#include "test_nav.moc"
