/*
 * Ties page ids to factories that build the customer record, contact archive and customer task
 * screens. Each factory creates its screen under the parent it is given and ignores the optional
 * string passed along with it.
 */
#include "screens/customers/customers_pages.h"

#include "nav/app_nav.h"
#include "screens/customers/contacts_archive_screen.h"
#include "screens/customers/customer_records_screen.h"
#include "screens/customers/customer_tasks.h"

void registerCustomerRecordsScreens()
{
    const std::pair<const char *, RecordKind> pages[] = {
        {"customer-requests", RecordKind::requests},         {"customer-orders", RecordKind::orders},
        {"customer-deliveries", RecordKind::deliveries},     {"customer-transactions", RecordKind::transactions},
        {"customer-activity-log", RecordKind::activityLog}};
    for (const auto &[id, kind] : pages) {
        // The kind is captured by value, so the factory doesn't depend on the local table once
        // this function has returned. Five ids thus share one screen class.
        app_nav::registerPage(QString::fromLatin1(id), [kind](const std::optional<QString> &, QWidget *parent) {
            return new CustomerRecordsScreen(kind, parent);
        });
    }
    app_nav::registerPage(QStringLiteral("contacts-archive"), [](const std::optional<QString> &, QWidget *parent) {
        return new ContactsArchiveScreen(parent);
    });
}

void registerCustomerTasksScreens()
{
    app_nav::registerPage(QStringLiteral("tasks-customer"), [](const std::optional<QString> &, QWidget *parent) {
        return new CustomerTasksScreen(parent);
    });
}
