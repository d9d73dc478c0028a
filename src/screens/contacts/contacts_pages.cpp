/*
 * Maps three page ids to the one ContactsScreen class, with factories that differ only in the view
 * and the initial search they pass.
 */
#include "screens/contacts/contacts_pages.h"

#include "nav/app_nav.h"
#include "screens/contacts/contacts_screen.h"

void registerContactsScreens()
{
    app_nav::registerPage(QStringLiteral("contacts-all"), [](const std::optional<QString> &argument, QWidget *parent) {
        return new ContactsScreen(ContactsView::all, argument, parent);
    });
    // The argument is ignored here and below, so these two pages open with an empty search.
    app_nav::registerPage(QStringLiteral("contacts-leads"), [](const std::optional<QString> &, QWidget *parent) {
        return new ContactsScreen(ContactsView::leads, std::nullopt, parent);
    });
    app_nav::registerPage(QStringLiteral("contacts-customers"), [](const std::optional<QString> &, QWidget *parent) {
        return new ContactsScreen(ContactsView::customers, std::nullopt, parent);
    });
}
