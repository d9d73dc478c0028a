#include "app/screen_registry.h"

#include "nav/app_nav.h"
#include "screens/agents/agents_screen.h"
#include "screens/automations/automations_screen.h"
#include "screens/billing/billing_screens.h"
#include "screens/business_cards/business_cards_screens.h"
#include "screens/reference_lists/catalog_lists.h"
#include "screens/calls/active_call_popup.h"
#include "screens/calls/calls_screen.h"
#include "screens/calls/pbx_accounts_screen.h"
#include "screens/company/company_screens.h"
#include "screens/team/team_screen.h"
#include "screens/team_chat/team_chat_screen.h"
#include "screens/company_db/directory_screen.h"
#include "screens/contacts/contact_form.h"
#include "screens/contacts/contacts_screen.h"
#include "screens/custom_forms/custom_forms_screen.h"
#include "screens/customers/communications_tab.h"
#include "screens/customers/customer_card.h"
#include "screens/customers/customer_records_screen.h"
#include "screens/customers/customer_tasks.h"
#include "screens/customers/scheduled_action_form.h"
#include "screens/dashboard/dashboard.h"
#include "screens/email/email_accounts_screen.h"
#include "screens/email/email_screen.h"
#include "screens/estimates/estimates_screens.h"
#include "screens/finance/finance_overview_screen.h"
#include "screens/marketing/marketing_pages.h"
#include "screens/media/media_screens.h"
#include "screens/message_templates/message_templates_pages.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/products/products_screen.h"
#include "screens/reports/reports_screen.h"
#include "screens/send_jobs/campaign_jobs_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/sign_in/sign_out.h"
#include "screens/social_accounts/social_accounts_pages.h"
#include "screens/social_inbox/social_inbox_screen.h"
#include "screens/suppliers/suppliers_screens.h"
#include "screens/tasks/tasks_screen.h"
#include "screens/help/user_guide.h"
#include "screens/warehouses/warehouse_screens.h"
#include "screens/website/website_screens.h"
#include "ui/modal_route.h"
#include "widgets/app_dialog.h"
#include "widgets/contact_links.h"
#include "widgets/integration_pages.h"
#include "widgets/product_detail_link.h"
#include "widgets/shell_hooks.h"

namespace app {

void registerScreens()
{
    // Each screen family adds its page ids here.
    app_nav::registerPage(QStringLiteral("main"), [](const auto &, QWidget *parent) -> QWidget * { return new DashboardScreen(parent); });
    app_nav::registerPage(QStringLiteral("userguide"), [](const auto &, QWidget *parent) -> QWidget * { return new GuideScreen(parent); });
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
    shell_hooks::setSignOut(&sign_out::confirmSignOut);
    // A form closed without saving asks before what was typed into it goes.
    setDiscardQuestion(&app_dialog::confirmDiscard);
    // The screen sets open one another's pages for a contact through these.
    contact_links::setCustomerCard(&customer_card::open);
    contact_links::setContactForm(&contact_form::open);
    contact_links::setCommunications(&contact_communications::open);
    contact_links::setNewTask([](QWidget *context, PickedContact contact) {
        return scheduled_action_form::open(context, std::nullopt, std::move(contact));
    });
    // The integrations hub opens the pages of the outside connections through these.
    integration_pages::setPage(integration_pages::Family::email,
                               [](QWidget *parent) -> QWidget * { return new EmailAccountsScreen(parent); });
    integration_pages::setPage(integration_pages::Family::social, [](QWidget *parent) {
        return app_nav::buildPage(QStringLiteral("social-accounts"), std::nullopt, parent);
    });
    integration_pages::setPage(integration_pages::Family::telephony,
                               [](QWidget *parent) -> QWidget * { return new PbxAccountsScreen(parent); });
}

} // namespace app
