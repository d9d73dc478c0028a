/*
 * Joins the screen folders to the rest of the program. One function lets the folders add their
 * pages, then hands functions to small hook namespaces for product links, the shell, the discard
 * question, contact links and the integrations hub. The hooks let shared widgets and screens reach
 * a concrete screen without including its header, so the two sides meet here. The functions are
 * only passed on at this point; a widget is built or opened when a hook uses them.
 */
#include "app/screen_registry.h"

#include "nav/app_nav.h"
#include "screens/agents/agents_pages.h"
#include "screens/automations/automations_pages.h"
#include "screens/billing/billing_pages.h"
#include "screens/business_cards/business_cards_pages.h"
#include "screens/calls/active_call_popup.h"
#include "screens/calls/calls_pages.h"
#include "screens/calls/pbx_accounts_screen.h"
#include "screens/company/company_pages.h"
#include "screens/company_db/company_db_pages.h"
#include "screens/contacts/contact_form.h"
#include "screens/contacts/contacts_pages.h"
#include "screens/custom_forms/custom_forms_pages.h"
#include "screens/customers/communications_tab.h"
#include "screens/customers/customer_card.h"
#include "screens/customers/customers_pages.h"
#include "screens/customers/scheduled_action_form.h"
#include "screens/dashboard/dashboard_pages.h"
#include "screens/email/email_accounts_screen.h"
#include "screens/email/email_pages.h"
#include "screens/estimates/estimates_pages.h"
#include "screens/finance/finance_pages.h"
#include "screens/help/help_pages.h"
#include "screens/marketing/marketing_pages.h"
#include "screens/media/media_pages.h"
#include "screens/message_templates/message_templates_pages.h"
#include "screens/notifications/notifications_pages.h"
#include "screens/products/products_pages.h"
#include "screens/products/products_screen.h"
#include "screens/reference_lists/reference_lists_pages.h"
#include "screens/reports/reports_pages.h"
#include "screens/send_jobs/send_jobs_pages.h"
#include "screens/settings/settings_pages.h"
#include "screens/sign_in/sign_out.h"
#include "screens/social_accounts/social_accounts_pages.h"
#include "screens/social_inbox/social_inbox_pages.h"
#include "screens/suppliers/suppliers_pages.h"
#include "screens/tasks/tasks_pages.h"
#include "screens/team/team_pages.h"
#include "screens/team_chat/team_chat_pages.h"
#include "screens/warehouses/warehouses_pages.h"
#include "screens/website/website_pages.h"
#include "ui/modal_route.h"
#include "widgets/app_dialog.h"
#include "widgets/contact_links.h"
#include "widgets/integration_pages.h"
#include "widgets/product_detail_link.h"
#include "widgets/shell_hooks.h"

namespace app {

// A folder's pages reach the page map through its call in this list, so a new folder needs a line
// of its own here.
void registerScreens()
{
    // Each screen folder adds its page ids in its pages file.
    registerDashboardScreens();
    registerHelpScreens();
    registerContactsScreens();
    registerCustomerRecordsScreens();
    registerCompanyDatabaseScreens();
    registerCustomerTasksScreens();
    registerTasksScreens();
    registerReportsScreens();
    registerProductsScreens();
    registerEmailScreens();
    registerCommsScreens();
    registerSocialInboxScreens();
    registerMarketingScreens();
    registerSocialAccountsScreens();
    registerMessageTemplatesScreens();
    registerAgentScreens();
    registerAutomationScreens();
    registerWarehouseScreens();
    registerCatalogListScreens();
    registerCallsScreens();
    registerSendJobsScreens();
    registerFinanceScreens();
    registerSuppliersScreens();
    registerEstimatesScreens();
    registerNotificationsScreens();
    registerSettingsScreens();
    registerWebsiteScreens();
    registerBusinessCardsScreens();
    registerMediaScreens();
    registerCustomFormsScreens();
    registerCompanyScreens();
    registerTeamScreens();
    registerBillingScreens();
    // Shared components may not call screens: the product links they show open through this.
    product_detail_link::setOpener(&products_screen::showProductDetailById);
    // The shell and settings meet the call overlay and the sign-out question through these.
    shell_hooks::setCallOverlay([]() -> QWidget * { return new ActiveCallOverlay; });
    // A plain function address is enough here; the overlay above needs a lambda because a
    // constructor has no address to pass.
    shell_hooks::setSignOut(&sign_out::confirmSignOut);
    // A form closed without saving asks before what was typed into it goes.
    setDiscardQuestion(&app_dialog::confirmDiscard);
    // The screen sets open one another's pages for a contact through these.
    contact_links::setCustomerCard(&customer_card::open);
    // The form's open function is passed as it is, so its parameters have to stay in step with
    // what contact_links expects; a mismatch stops the build here.
    contact_links::setContactForm(&contact_form::open);
    contact_links::setCommunications(&contact_communications::open);
    // The task form's open takes one argument more than the hook supplies, so the lambda fills the
    // middle one with nullopt.
    contact_links::setNewTask([](QWidget *context, PickedContact contact) {
        return scheduled_action_form::open(context, std::nullopt, std::move(contact));
    });
    // The integrations hub opens the pages of the outside connections through these.
    integration_pages::setPage(integration_pages::Family::email,
                               [](QWidget *parent) -> QWidget * { return new EmailAccountsScreen(parent); });
    // This page comes from the page map by its id, not from a constructor. The id is looked up
    // when the lambda runs, so social-accounts has to be registered by then, and a renamed id has
    // to change here too.
    integration_pages::setPage(integration_pages::Family::social, [](QWidget *parent) {
        return app_nav::buildPage(QStringLiteral("social-accounts"), std::nullopt, parent);
    });
    // The written-out return type makes the lambda give a QWidget * instead of the
    // PbxAccountsScreen * it would deduce. Each call makes a new screen with the caller's parent.
    integration_pages::setPage(integration_pages::Family::telephony,
                               [](QWidget *parent) -> QWidget * { return new PbxAccountsScreen(parent); });
}

} // namespace app
