#pragma once
// The navigation of the signed-in window: the sidebar tree with one permission
// rule per entry, the company's custom forms merged into it, and the page map
// that turns a page id into the screen to show.

#include "models/bootstrap.h"
#include "models/custom_form.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppState;
class QWidget;

// One row of the sidebar: a divider, a group (with children) or a leaf.
struct NavEntry {
    bool divider = false;
    std::optional<QString> titleKey;
    // The literal label of a custom-form leaf (the form's name, untranslated);
    // title() gives the label to show.
    std::optional<QString> literalTitle;
    std::optional<QString> icon;              // Material icon name; top-level rows only
    std::optional<QString> pageId;            // null on groups and dividers
    // Null: no rule; otherwise any one of the permissions suffices (an empty
    // list lets nobody through).
    std::optional<QStringList> perm;
    QList<NavEntry> children;

    bool isGroup() const { return !children.isEmpty(); }
    QString title() const;
    // A group shows when any child shows (its own rule is not consulted); a
    // leaf when its rule passes for the signed-in user (none: null).
    bool visibleFor(const Bootstrap *bootstrap) const;

private:
    bool permOk(const Bootstrap *bootstrap) const;
};

namespace app_nav {

// The tree for a custom-form menu, before visibility is applied.
QList<NavEntry> navFor(const QList<CustomFormMenuItem> &menu);
// The tree with the entries the user may not see left out, at every depth.
QList<NavEntry> visibleTree(const QList<NavEntry> &tree, const Bootstrap *bootstrap);

// ---- The page map ---------------------------------------------------------

// Builds the screen of one page; only "contacts-all" reads the argument.
using PageFactory = std::function<QWidget *(const std::optional<QString> &argument, QWidget *parent)>;
using CustomFormViewFactory = std::function<QWidget *(qint64 formId, QWidget *parent)>;

// Every page id of the page map, in table order.
const QStringList &pageIds();
// Each screen family registers the page ids it serves once at start-up; a
// later call for the same id replaces the factory. Ids outside the page map
// are refused (false), so an unknown id keeps showing the dashboard.
bool registerPage(const QString &pageId, PageFactory factory);
// The page ids that have a screen of their own, in table order.
QStringList registeredPageIds();
void registerCustomFormView(CustomFormViewFactory factory);
// Whether a screen shows the records of a custom form ("custom-form-<id>").
bool hasCustomFormView();

// The form id of a "custom-form-<digits>" page id.
std::optional<qint64> customFormId(const QString &pageId);
// The screen for a page. Ids without a registered screen, and unknown ids,
// show what "main" shows; with nothing registered for "main", an empty page.
QWidget *buildPage(const QString &pageId, const std::optional<QString> &argument,
                   QWidget *parent = nullptr);
// The identity of the page state buildPage makes: the host builds the page
// anew only when this (or the theme or language) changes.
QString pageKey(const QString &pageId, const std::optional<QString> &argument);

// Whether a page requested from outside the sidebar (tray, notification) may
// open: the user's permissions must allow its navigation entry. Pages that
// the tree does not list follow the entry they belong with; "notifications"
// and "settings" are always allowed. The shell opens "main" otherwise.
// The page of the navigation entry that stands for `pageId`: itself, or for a
// page the tree does not list the entry it belongs with (the site builder's
// pages, the website hub).
QString entryPageOf(const QString &pageId);
// The title of that entry; empty for a page none stands for.
QString pageTitle(const QString &pageId, const QList<CustomFormMenuItem> &menu);
bool isPageAllowed(const QString &pageId, const QList<CustomFormMenuItem> &menu,
                   const Bootstrap *bootstrap);
bool isPageAllowed(const QString &pageId, const AppState &state);

// The one gate of every way to a page (sidebar, title bar, search,
// notifications, links between pages, pushed pages): the home page, which the
// shell starts on and returns to, or a page isPageAllowed lets through for the
// signed-in user.
bool mayOpen(const QString &pageId);
// The gate with its reason: false, and the reason shown over `context`, for a
// page the user may not see. A screen that pushes a page of the page map asks
// it first.
bool admit(QWidget *context, const QString &pageId);

// The records one screen set opens over another's page (the caller's customer
// card from the live-call card, a product's details from the assistant's
// reply): each opens for a user who may open a page that lists it.
enum class Record { customerCard, contactCommunications, productDetails };
bool mayOpenRecord(Record record);
// The same gate with its reason: false, and why shown over `context`, for a
// record the user may not see. Every opener of such a record asks it first.
bool admitRecord(QWidget *context, Record record);

} // namespace app_nav
