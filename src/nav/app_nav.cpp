/*
 * Holds the application's navigation: a tree of entries with the permissions that open them, and
 * the functions that turn a page id into a title, an access decision or a widget. navFor merges
 * the custom forms of the menu into the static tree, visibleTree cuts the result down to what the
 * user may see, and isPageAllowed looks a page up in that cut tree, so menu and access follow the
 * same rules. Screens come from two registries filled through registerPage and
 * registerCustomFormView. Both must be filled before buildPage or pageKey is called for a page, or
 * the dashboard takes its place.
 */
#include "nav/app_nav.h"

#include "i18n/i18n.h"
#include "state/app_state.h"
#include "ui/snack_bar.h"

#include <QHash>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>

namespace {

// A permission cell: names separated by '|', any one of which suffices.
QStringList anyOf(const char *names)
{
    // The parts are not trimmed, so a cell must have no blanks around the '|'.
    return QString::fromLatin1(names).split(QLatin1Char('|'));
}

// The four permissions on a subject's records: view, create, edit, delete.
QStringList crud(const char *subject)
{
    const QString s = QString::fromLatin1(subject);
    // As a leaf's permission list this means any one of the four: a user who holds only
    // "leads.delete" still sees the leads entry.
    return {s + u".view", s + u".create", s + u".edit", s + u".delete"};
}

NavEntry leaf(const char *titleKey, const char *pageId, QStringList perm)
{
    NavEntry e;
    e.titleKey = QString::fromLatin1(titleKey);
    e.pageId = QString::fromLatin1(pageId);
    e.perm = std::move(perm);
    return e;
}

// Takes the permissions as a '|' cell, while crud lists and joined lists go to the overload above.
NavEntry leaf(const char *titleKey, const char *pageId, const char *perm) { return leaf(titleKey, pageId, anyOf(perm)); }

NavEntry group(const char *titleKey, const char *icon, QStringList perm, QList<NavEntry> children)
{
    NavEntry e;
    e.titleKey = QString::fromLatin1(titleKey);
    // A null icon leaves the field unset; the nested groups of the tree pass nullptr. A group is
    // given no page id, so page lookups reach it only through its children.
    if (icon)
        e.icon = QString::fromLatin1(icon);
    e.perm = std::move(perm);
    e.children = std::move(children);
    return e;
}

NavEntry group(const char *titleKey, const char *icon, const char *perm, QList<NavEntry> children)
{
    return group(titleKey, icon, anyOf(perm), std::move(children));
}

// A group whose permission is any of its entries'.
NavEntry group(const char *titleKey, const char *icon, QList<NavEntry> children)
{
    // Collects the children's permissions without duplicates, in the order first met. For the
    // finance group, whose six leaves repeat two pairs, this gives finance.view, finance.manage,
    // finance.salaries.view and finance.salaries.manage. Nested groups are built before their
    // parent, so their permissions rise into it as well.
    QStringList perm;
    for (const NavEntry &child : children) {
        for (const QString &p : child.perm.value_or(QStringList())) {
            if (!perm.contains(p))
                perm.append(p);
        }
    }
    // The children are moved away only here, after the loop has read them.
    return group(titleKey, icon, perm, std::move(children));
}

NavEntry divider()
{
    // A divider has no title, page or permission; the flag alone makes visibleFor accept it.
    NavEntry e;
    e.divider = true;
    return e;
}

// Shared by each custom form leaf and by the group that collects the standalone forms, so the
// group and its entries open to the same users.
const char *const kCustomFormsPerm = "custom_forms.view|custom_forms.data.manage|custom_forms.manage";

const QList<NavEntry> &staticTree()
{
    // Built once, on the first call, and shared by later callers as a constant. Custom forms
    // differ by menu and therefore never go in here; navFor adds them to a copy. A page must have
    // a leaf in this tree or a line in governingEntries, otherwise isPageAllowed refuses it.
    static const QList<NavEntry> tree = [] {
        NavEntry home = leaf("nav.main", "main", "dashboard.view");
        // leaf takes no icon, so this top-level page gets its own by hand.
        home.icon = QStringLiteral("home");
        return QList<NavEntry>{
            home,
            group("nav.contacts", "contacts", "contacts.view", {
                leaf("nav.contacts.all", "contacts-all", crud("contacts")),
                leaf("nav.contacts.leads", "contacts-leads", crud("leads")),
                leaf("nav.contacts.import_leads", "contacts-import-leads", "companies_directory.view"),
                leaf("nav.contacts.statuses", "contacts-statuses", crud("contact_statuses")),
                leaf("nav.contacts.lead_sources", "contacts-lead-sources", crud("lead_sources")),
            }),
            group("nav.customers", "handshake", "customers.view", {
                leaf("nav.customers.all", "contacts-customers", crud("customers")),
                leaf("nav.customers.requests", "customer-requests", crud("requests")),
                leaf("nav.customers.orders", "customer-orders", crud("orders")),
                leaf("nav.customers.deliveries", "customer-deliveries", crud("deliveries")),
                leaf("nav.customers.transactions", "customer-transactions", "transactions.view"),
            }),
            group("nav.products", "inventory_2", {
                leaf("nav.products.all", "products-all", crud("products")),
                leaf("nav.products.categories", "products-categories", "products.categories.manage"),
                leaf("nav.products.tags", "products-tags", "products.tags.manage"),
            }),
            group("nav.warehouse", "warehouse",
                  "warehouses.view|warehouse_items.view|warehouse_movements.view|warehouse_transfers.view|"
                  "locations.view", {
                group("nav.suppliers", nullptr,
                      "suppliers.view|suppliers.create|suppliers.edit|suppliers.delete|suppliers.import|"
                      "supplier_prices.view|supplier_prices.edit|supplier_prices.publish|supplier_prices.compare|"
                      "supplier_costs.view|estimates.view|estimates.create|estimates.edit|estimates.delete", {
                    leaf("nav.suppliers.list", "suppliers", crud("suppliers")),
                    leaf("nav.suppliers.compare", "supplier-price-compare",
                         "supplier_prices.compare|supplier_prices.view|supplier_costs.view"),
                    leaf("nav.suppliers.import", "supplier-import", "suppliers.import|supplier_prices.edit"),
                    leaf("nav.suppliers.estimates", "sales-estimates", crud("estimates")),
                }),
                leaf("nav.warehouse.list", "warehouse-list", crud("warehouses")),
                leaf("nav.warehouse.items", "warehouse-items", "warehouse_items.view|warehouse_items.manage"),
                leaf("nav.warehouse.movements", "warehouse-movements", "warehouse_movements.view"),
                leaf("nav.warehouse.transfers", "warehouse-transfers",
                     "warehouse_transfers.view|warehouse_transfers.manage"),
                leaf("nav.warehouse.locations", "locations", "locations.view"),
            }),
            group("nav.marketing", "campaign",
                  "marketing_posts.view|campaigns.view|campaigns.create|campaigns.edit|campaigns.delete|"
                  "email_campaigns.view|email_campaigns.manage|viber_campaigns.view|viber_campaigns.manage|"
                  "sms_campaigns.view|sms_campaigns.manage|pages.view|email_templates.view|email_templates.create|"
                  "email_templates.edit|email_templates.delete|sms_templates.view|sms_templates.create|"
                  "sms_templates.edit|sms_templates.delete|viber_templates.view|viber_templates.create|"
                  "viber_templates.edit|viber_templates.delete|business_cards.view|business_cards.manage", {
                leaf("nav.marketing.pages", "website-hub",
                     crud("pages") + anyOf("dynamic_website.view|dynamic_website.edit|business_cards.view|"
                                           "business_cards.manage")),
                leaf("nav.marketing.posts", "marketing-posts", crud("marketing_posts")),
                group("nav.marketing.campaigns_group", nullptr, {
                    leaf("nav.marketing.campaigns", "marketing-campaigns", crud("campaigns")),
                    leaf("nav.marketing.email_campaigns", "marketing-email-campaigns",
                         "email_campaigns.view|email_campaigns.manage"),
                    leaf("nav.marketing.viber_campaigns", "marketing-viber-campaigns",
                         "viber_campaigns.view|viber_campaigns.manage"),
                    leaf("nav.marketing.sms_campaigns", "marketing-sms-campaigns",
                         "sms_campaigns.view|sms_campaigns.manage"),
                }),
                group("nav.marketing.templates", nullptr, {
                    leaf("nav.templates.email", "templates-email", crud("email_templates")),
                    leaf("nav.templates.sms", "templates-sms", crud("sms_templates")),
                    leaf("nav.templates.viber", "templates-viber", crud("viber_templates")),
                }),
            }),
            group("nav.finance", "savings", {
                leaf("nav.finance.overview", "finance", "finance.view|finance.manage"),
                leaf("nav.finance.transactions", "finance-transactions", "finance.view|finance.manage"),
                leaf("nav.finance.recurring", "finance-recurring", "finance.view|finance.manage"),
                leaf("nav.finance.employees", "finance-employees", "finance.salaries.view|finance.salaries.manage"),
                leaf("nav.finance.salaries", "finance-salaries", "finance.salaries.view|finance.salaries.manage"),
                leaf("nav.finance.taxes", "finance-taxes", "finance.view|finance.manage"),
            }),
            group("nav.comms", "forum", {
                leaf("nav.comms.team_chat", "team-chat", "team_chat.view"),
                leaf("nav.comms.email", "email-inbox", "email.view"),
                leaf("nav.comms.social", "social-messages", "social_messages.view"),
                leaf("nav.comms.calls", "calls", "calls.view"),
            }),
            group("nav.automation", "bolt", {
                leaf("nav.automation.tasks", "automations", "automations.view"),
                leaf("nav.automation.runs", "automation-runs", "automations.runs.view"),
                leaf("nav.automation.reports", "reports", "reports.view"),
                leaf("nav.agents.list", "agents", crud("agents") + anyOf("agents.run")),
                leaf("nav.agents.history", "agent-runs", crud("agents") + anyOf("agents.run")),
            }),
            group("nav.tasks", "checklist", {
                leaf("nav.tasks.customer", "tasks-customer", crud("customer_tasks")),
                leaf("nav.tasks.internal", "tasks", crud("tasks")),
            }),
            group("nav.media", "perm_media",
                  "media.view|images.view|videos.view|documents.view|files.view|media_categories.view", {
                leaf("nav.media.all", "media", crud("media")),
                leaf("nav.media.images", "media-images", crud("images")),
                leaf("nav.media.videos", "media-videos", crud("videos")),
                leaf("nav.media.documents", "media-documents", crud("documents")),
                leaf("nav.media.others", "media-others", crud("files")),
                leaf("nav.media.categories", "media-categories", crud("media_categories")),
            }),
            divider(),
            group("nav.company", "business", "company.view", {
                leaf("nav.company.profile", "company-profile", "company.view"),
                leaf("nav.company.settings", "company-settings", "company.settings.manage"),
                leaf("nav.company.translations", "translations", "translations.view|translations.manage"),
                leaf("nav.company.custom_forms", "custom-forms", "custom_forms.manage"),
                group("nav.billing", nullptr, {
                    leaf("nav.billing.subscription", "billing", "company.settings.manage"),
                    leaf("nav.billing.invoices", "billing-invoices", "company.settings.manage"),
                    leaf("nav.billing.support", "billing-support", "company.settings.manage"),
                }),
                leaf("nav.company.integrations", "integrations", "integrations.manage"),
                leaf("nav.company.activity", "customer-activity-log", "customers.activity.view"),
                leaf("nav.company.archive", "contacts-archive", "contacts.archive.view"),
                leaf("nav.company.history", "company-changes", "company.changes.view"),
                leaf("nav.company.roles", "roles-management", "roles.view"),
                leaf("nav.company.users", "users", crud("users") + anyOf("teams.manage")),
                leaf("common.guide", "userguide", "guide.view"),
            }),
        };
    }();
    return tree;
}

// The groups a custom form can be placed under; "forms" stands alone.
bool takesCustomForms(const QString &menuParent)
{
    // navFor uses this test for the forms and, through groupIdOf, for the tree's entries, so both
    // sides agree on which ids can match.
    return menuParent != u"forms" && custom_form::menuGroups().contains(menuParent);
}

// The group id of a top-level entry ("nav.finance" -> "finance"), or empty for
// an entry that takes no forms.
QString groupIdOf(const NavEntry &entry)
{
    static const QString prefix = QStringLiteral("nav.");
    // The first half protects the dereference: a divider has no title key at all.
    if (!entry.titleKey || !entry.titleKey->startsWith(prefix))
        return {};
    const QString id = entry.titleKey->mid(prefix.size());
    return takesCustomForms(id) ? id : QString();
}

NavEntry customFormLeaf(const CustomFormMenuItem &item)
{
    // A form's name is data rather than a translation key, so it goes into literalTitle, which
    // title() shows as it stands.
    NavEntry e;
    e.literalTitle = item.name;
    e.pageId = item.pageId();
    e.perm = anyOf(kCustomFormsPerm);
    return e;
}

bool containsPage(const QList<NavEntry> &tree, const QString &pageId)
{
    // Searches depth first, so a page inside a nested group such as the supplier pages is found
    // too.
    for (const NavEntry &e : tree) {
        if (e.pageId == pageId || containsPage(e.children, pageId))
            return true;
    }
    return false;
}

// The pointer returned points into the tree passed in, so the caller must keep that tree alive and
// unchanged while using it. The first match from the top wins.
const NavEntry *entryOf(const QList<NavEntry> &tree, const QString &pageId)
{
    for (const NavEntry &e : tree) {
        if (e.pageId == pageId)
            return &e;
        if (const NavEntry *below = entryOf(e.children, pageId))
            return below;
    }
    return nullptr;
}

QHash<QString, app_nav::PageFactory> &pageFactories()
{
    // A static inside a function exists from its first use, so a page may be registered even
    // during the start-up of other static objects.
    static QHash<QString, app_nav::PageFactory> factories;
    return factories;
}

app_nav::CustomFormViewFactory &customFormViewFactory()
{
    // Starts out empty, and the empty state has a meaning: no view for custom forms is available.
    static app_nav::CustomFormViewFactory factory;
    return factory;
}

// The page shown in place of one without a screen, and for that reason the one page mayOpen lets
// through without asking for a permission.
const QString kMain = QStringLiteral("main");

// The page whose screen buildPage shows for an id: the id itself when a
// screen serves it, else the dashboard.
QString shownPage(const QString &pageId)
{
    // Custom form ids are tested first because they never stand in pageFactories: registerPage
    // accepts only the fixed ids. One view serves all forms, so its presence decides for every
    // such id.
    if (app_nav::customFormId(pageId))
        return customFormViewFactory() ? pageId : kMain;
    return pageFactories().contains(pageId) ? pageId : kMain;
}

} // namespace

QString NavEntry::title() const
{
    // A literal title wins and is not translated. An entry with neither title asks for the
    // translation of an empty key.
    return literalTitle ? *literalTitle : i18n::tr(titleKey.value_or(QString()));
}

bool NavEntry::visibleFor(const Bootstrap *bootstrap) const
{
    // Dividers are kept whatever the permissions are, even when the entries around them are
    // hidden.
    if (divider)
        return true;
    // A group's own permission list is not read here; one visible child is enough to show it. A
    // user with only "leads.view" thus sees the contacts group, although its list names
    // "contacts.view".
    if (isGroup())
        return std::any_of(children.cbegin(), children.cend(),
                           [bootstrap](const NavEntry &child) { return child.visibleFor(bootstrap); });
    return permOk(bootstrap);
}

bool NavEntry::permOk(const Bootstrap *bootstrap) const
{
    // An unset list means open to everyone, even before a bootstrap is there. An empty list is
    // different: any_of finds nothing in it and refuses.
    if (!perm)
        return true;
    // Without a bootstrap the permissions are unknown, so whatever needs one stays closed.
    if (!bootstrap)
        return false;
    return std::any_of(perm->cbegin(), perm->cend(),
                       [bootstrap](const QString &p) { return bootstrap->can(p); });
}

namespace app_nav {

QList<NavEntry> navFor(const QList<CustomFormMenuItem> &menu)
{
    // Without forms the static tree is returned as it is; the list is implicitly shared, so this
    // copy is cheap.
    if (menu.isEmpty())
        return staticTree();

    QList<CustomFormMenuItem> standalone;
    // Forms by group id, each list in menu order. An id that custom_form::menuGroups() offers
    // needs a top-level group titled "nav." plus that id in the static tree, or the forms placed
    // under it appear nowhere.
    QHash<QString, QList<NavEntry>> placed;
    // A form whose parent is "forms" or an unknown group becomes standalone instead of being
    // dropped.
    for (const CustomFormMenuItem &item : menu) {
        if (takesCustomForms(item.menuParent))
            placed[item.menuParent].append(customFormLeaf(item));
        else
            standalone.append(item);
    }

    QList<NavEntry> result;
    for (const NavEntry &entry : staticTree()) {
        // An entry without forms gets an empty list here and is passed on unchanged below.
        const QList<NavEntry> forms = placed.value(groupIdOf(entry));
        if (entry.isGroup() && !forms.isEmpty()) {
            // The static tree is shared and must not change, so a new entry takes the forms after
            // the group's own children. Only the four fields set here are carried over; a field
            // added to NavEntry needs a line here too. A form placed under "finance" becomes that
            // group's seventh child.
            NavEntry merged;
            merged.titleKey = entry.titleKey;
            merged.icon = entry.icon;
            merged.perm = entry.perm;
            merged.children = entry.children + forms;
            result.append(merged);
        } else {
            result.append(entry);
        }
        // Standalone forms get a group of their own right after the products. The place is found
        // by title key, so renaming "nav.products" in the tree without changing it here would make
        // this group vanish.
        if (entry.titleKey == u"nav.products" && !standalone.isEmpty()) {
            NavEntry forms;
            forms.titleKey = QStringLiteral("nav.custom_forms");
            forms.icon = QStringLiteral("list_alt");
            forms.perm = anyOf(kCustomFormsPerm);
            for (const CustomFormMenuItem &item : standalone)
                forms.children.append(customFormLeaf(item));
            result.append(forms);
        }
    }
    return result;
}

QList<NavEntry> visibleTree(const QList<NavEntry> &tree, const Bootstrap *bootstrap)
{
    QList<NavEntry> result;
    for (const NavEntry &entry : tree) {
        // Drops the entry together with everything below it. A group that passes has at least one
        // visible child, so the filtering below does not leave it empty.
        if (!entry.visibleFor(bootstrap))
            continue;
        // The copy keeps the entry's own fields, and only its children are replaced by the
        // filtered ones.
        NavEntry shown = entry;
        shown.children = visibleTree(entry.children, bootstrap);
        result.append(shown);
    }
    return result;
}

const QStringList &pageIds()
{
    // The closed set of ids registerPage accepts, so a new page has to be added here before its
    // factory can be registered. The ids are split at single blanks: each piece but the last must
    // end with one, or two ids run together, and a blank after the last would add an empty id.
    static const QStringList ids = QString::fromLatin1(
        "main contacts-all contacts-leads contacts-customers contacts-import-leads contacts-statuses "
        "contacts-lead-sources customer-requests customer-orders customer-deliveries customer-transactions "
        "products-all products-categories products-tags warehouse-list warehouse-items warehouse-movements "
        "warehouse-transfers locations suppliers supplier-price-compare supplier-import sales-estimates "
        "website-hub website-pages dynamic-website employee-cards marketing-posts marketing-campaigns "
        "marketing-email-campaigns marketing-viber-campaigns marketing-sms-campaigns social-accounts "
        "templates-email templates-sms templates-viber team-chat email-inbox social-messages calls "
        "automations automation-runs agents agent-runs finance finance-transactions finance-recurring "
        "finance-employees finance-salaries finance-taxes reports tasks-customer tasks tasks-my "
        "tasks-overdue tasks-completed media media-images media-videos media-documents media-others "
        "media-categories company-profile customer-custom-fields product-custom-fields company-settings "
        "translations custom-forms integrations customer-activity-log contacts-archive company-changes "
        "roles-management users billing billing-invoices billing-support notifications userguide settings")
        .split(QLatin1Char(' '));
    return ids;
}

bool registerPage(const QString &pageId, PageFactory factory)
{
    // An empty factory is refused as well: shownPage asks only whether the id is registered, so
    // storing one would lead to a blank widget instead of the dashboard.
    if (!pageIds().contains(pageId) || !factory)
        return false;
    // Registering an id again replaces its earlier factory.
    pageFactories().insert(pageId, std::move(factory));
    return true;
}

QStringList registeredPageIds()
{
    QStringList ids;
    // Walks pageIds rather than the hash, whose order is arbitrary, so the result has a stable
    // order.
    for (const QString &id : pageIds()) {
        if (pageFactories().contains(id))
            ids.append(id);
    }
    return ids;
}

void registerCustomFormView(CustomFormViewFactory factory)
{
    // Replaces any earlier view. Passing an empty factory takes the view away, and form ids then
    // lead to the dashboard again.
    customFormViewFactory() = std::move(factory);
}

bool hasCustomFormView() { return bool(customFormViewFactory()); }

std::optional<qint64> customFormId(const QString &pageId)
{
    // The number is captured as plain digits, so no sign is accepted: "custom-form-42" gives 42.
    // The list page "custom-forms" does not match, for it has no dash and number after "form".
    static const QRegularExpression pattern(QStringLiteral("^custom-form-([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(pageId);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 id = match.captured(1).toLongLong(&ok);
    // Digits beyond the range of an id name no form.
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QWidget *buildPage(const QString &pageId, const std::optional<QString> &argument, QWidget *parent)
{
    const QString shown = shownPage(pageId);
    // shownPage lets a form id through only when the view factory is set, so calling the factory
    // here needs no further test. The argument is not passed to forms.
    if (const auto formId = customFormId(shown))
        return customFormViewFactory()(*formId, parent);
    // When the dashboard stands in for another page, the argument was meant for that page and is
    // withheld.
    if (const auto factory = pageFactories().value(shown))
        return factory(shown == pageId ? argument : std::nullopt, parent);
    // Reached only when not even the dashboard is registered. The caller still gets a widget,
    // owned by parent, rather than null.
    auto *empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("emptyPage"));
    return empty;
}

QString pageKey(const QString &pageId, const std::optional<QString> &argument)
{
    // Uses the same lookup as buildPage, so equal keys stand for the same screen. "tasks" with
    // argument "5" gives "tasks?5"; a page without a screen gives "main", whatever its argument.
    // An empty argument still counts and gives "tasks?". Registering a page later changes the key
    // of its id.
    const QString shown = shownPage(pageId);
    // '?' never occurs in a page id, so distinct pairs give distinct keys.
    return shown == pageId && argument ? QString(shown + QLatin1Char('?') + *argument) : shown;
}

namespace {

// Pages the tree does not list, with the entry that governs them (none:
// always allowed).
const QHash<QString, QString> &governingEntries()
{
    // The lookup goes one step only, so each non-empty value must itself be a page of the tree,
    // not another key of this table.
    static const QHash<QString, QString> governedBy = {
        {QStringLiteral("notifications"), QString()},
        {QStringLiteral("settings"), QString()},
        {QStringLiteral("website-pages"), QStringLiteral("website-hub")},
        {QStringLiteral("dynamic-website"), QStringLiteral("website-hub")},
        {QStringLiteral("employee-cards"), QStringLiteral("website-hub")},
        {QStringLiteral("tasks-my"), QStringLiteral("tasks")},
        {QStringLiteral("tasks-overdue"), QStringLiteral("tasks")},
        {QStringLiteral("tasks-completed"), QStringLiteral("tasks")},
        {QStringLiteral("customer-custom-fields"), QStringLiteral("company-settings")},
        {QStringLiteral("product-custom-fields"), QStringLiteral("company-settings")},
        {QStringLiteral("social-accounts"), QStringLiteral("marketing-posts")},
    };
    return governedBy;
}

} // namespace

QString entryPageOf(const QString &pageId)
{
    // value() gives an empty text both for a page that is not in the table and for one that is
    // always allowed; either way the page stands for itself.
    const QString governing = governingEntries().value(pageId);
    return governing.isEmpty() ? pageId : governing;
}

QString pageTitle(const QString &pageId, const QList<CustomFormMenuItem> &menu)
{
    // The tree is kept in a local variable because entry points into it until the title has been
    // read.
    const QList<NavEntry> tree = navFor(menu);
    // A governed page takes the title of its entry, so "tasks-my" is titled like "tasks".
    // "settings" and "notifications" have no entry in the tree and give an empty title.
    const NavEntry *entry = entryOf(tree, entryPageOf(pageId));
    return entry ? entry->title() : QString();
}

bool isPageAllowed(const QString &pageId, const QList<CustomFormMenuItem> &menu, const Bootstrap *bootstrap)
{
    // constFind is used instead of value() because a missing page and one with an empty governor
    // must be told apart: only the second is open to everyone.
    const auto governing = governingEntries().constFind(pageId);
    if (governing != governingEntries().cend() && governing->isEmpty())
        return true;
    // The designer opens the records of a form that is not (yet) in the menu.
    if (customFormId(pageId) && bootstrap && bootstrap->can(QStringLiteral("custom_forms.manage")))
        return true;
    // Asking the visible tree keeps access in step with the menu. "tasks-my" becomes "tasks", so
    // any one of the four tasks permissions opens it. An id found nowhere is refused, and so is a
    // form missing from the menu unless the case above applied.
    return containsPage(visibleTree(navFor(menu), bootstrap), entryPageOf(pageId));
}

bool isPageAllowed(const QString &pageId, const AppState &state)
{
    const auto &bootstrap = state.bootstrap();
    // The pointer refers into the state and is used only during this call; null stands for a
    // bootstrap that is not there yet.
    return isPageAllowed(pageId, state.customFormsMenu(), bootstrap ? &*bootstrap : nullptr);
}

bool mayOpen(const QString &pageId)
{
    // Comes before the state is looked up, so the dashboard can be opened even without an AppState
    // or the "dashboard.view" permission that its menu entry asks for.
    if (pageId == kMain)
        return true;
    const AppState *state = AppState::instance();
    // With no application state there is nothing to check against, so any other page is refused.
    return state && isPageAllowed(pageId, *state);
}

bool admit(QWidget *context, const QString &pageId)
{
    // The caller must open the page only on true; on false the user has already been told why.
    if (mayOpen(pageId))
        return true;
    SnackBar::enqueue(context, i18n::tr("shell.pageNotAllowed"));
    return false;
}

namespace {

// The pages that list a record: the contacts lists of every view, the catalogue.
const QStringList &listingPages(Record record)
{
    static const QStringList customers{QStringLiteral("contacts-customers"), QStringLiteral("contacts-all")};
    // Built from the customers list, so whoever may open a customer card may open the
    // communications as well.
    static const QStringList contacts = customers + QStringList{QStringLiteral("contacts-leads")};
    static const QStringList products{QStringLiteral("products-all")};
    // The lists are static, so returning a reference is fine. The product case leaves the switch
    // and shares the final return.
    switch (record) {
    case Record::customerCard:
        return customers;
    case Record::contactCommunications:
        return contacts;
    case Record::productDetails:
        break;
    }
    return products;
}

} // namespace

bool mayOpenRecord(Record record)
{
    const QStringList &pages = listingPages(record);
    // Access to one of the listing pages is enough. A user with only "leads.view" may open a
    // contact's communications through "contacts-leads", but not a customer card, whose two pages
    // ask for customers or contacts permissions.
    return std::any_of(pages.cbegin(), pages.cend(), [](const QString &page) { return mayOpen(page); });
}

bool admitRecord(QWidget *context, Record record)
{
    // Works like admit, with a message about the record rather than the page.
    if (mayOpenRecord(record))
        return true;
    SnackBar::enqueue(context, i18n::tr("shell.recordNotAllowed"));
    return false;
}

} // namespace app_nav
