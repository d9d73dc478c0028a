// The one list of the areas the demo server serves: a new area is its routes
// file, its line in CMakeLists.txt and its row here.
#include "demo_areas.h"

class DemoServer;

void registerSessionRoutes(DemoServer &server);
void registerCompanyRoutes(DemoServer &server);
void registerTeamRoutes(DemoServer &server);
void registerCompanyTextsRoutes(DemoServer &server);
void registerChangeBatchesRoutes(DemoServer &server);
void registerCustomFieldsRoutes(DemoServer &server);
void registerCustomFormsRoutes(DemoServer &server);
void registerCustomFormRecordsRoutes(DemoServer &server);
void registerTasksRoutes(DemoServer &server);
void registerCommunicationsRoutes(DemoServer &server);
void registerContactsRoutes(DemoServer &server);
void registerProductListsRoutes(DemoServer &server);
void registerCatalogRoutes(DemoServer &server);
void registerNotificationsRoutes(DemoServer &server);
void registerCompanyDatabaseRoutes(DemoServer &server);
void registerBillingRoutes(DemoServer &server);
void registerRecordsRoutes(DemoServer &server);
void registerRecordFormsRoutes(DemoServer &server);
void registerBulkMessageRoutes(DemoServer &server);
void registerReportsRoutes(DemoServer &server);
void registerEmailAccountsRoutes(DemoServer &server);
void registerEmailRoutes(DemoServer &server);
void registerTeamChatRoutes(DemoServer &server);
void registerSocialAccountsRoutes(DemoServer &server);
void registerAiChatRoutes(DemoServer &server);
void registerAgentsRoutes(DemoServer &server);
void registerAutomationsRoutes(DemoServer &server);
void registerWarehouseRoutes(DemoServer &server);
void registerSocialInboxRoutes(DemoServer &server);
void registerCallsRoutes(DemoServer &server);
void registerMarketingRoutes(DemoServer &server);
void registerSendJobsRoutes(DemoServer &server);
void registerTemplatesRoutes(DemoServer &server);
void registerFinanceRoutes(DemoServer &server);
void registerPayrollRoutes(DemoServer &server);
void registerTaxesRoutes(DemoServer &server);
void registerSuppliersRoutes(DemoServer &server);
void registerEstimatesRoutes(DemoServer &server);
void registerMediaRoutes(DemoServer &server);
void registerDynamicWebsiteRoutes(DemoServer &server);
void registerWebsiteRoutes(DemoServer &server);
void registerBusinessCardsRoutes(DemoServer &server);

namespace {

using AreaRoutes = void (*)(DemoServer &);

const AreaRoutes kAreas[] = {
    registerSessionRoutes,       registerCompanyRoutes, registerCustomFieldsRoutes,    registerTasksRoutes,
    registerTeamRoutes,
    registerCommunicationsRoutes, registerContactsRoutes,
    // Before the catalogue, whose products name their category from it.
    registerProductListsRoutes, registerCatalogRoutes,         registerNotificationsRoutes,
    // Before the company database, which checks the purchase requests of its categories.
    registerBillingRoutes,
    registerCompanyDatabaseRoutes, registerRecordsRoutes, registerRecordFormsRoutes,
    // After the contacts and the company database, whose records it counts.
    registerBulkMessageRoutes,
    // After the records, whose payments its payments report sums.
    registerReportsRoutes,
    // Before the inbox, which reads its mailboxes.
    registerEmailAccountsRoutes,
    registerEmailRoutes,
    registerTeamChatRoutes,
    registerSocialAccountsRoutes,
    registerAiChatRoutes,
    registerAgentsRoutes,
    registerAutomationsRoutes,
    // After the catalogue, whose products it stocks.
    registerWarehouseRoutes,
    // After the contacts, which its contact search reads.
    registerSocialInboxRoutes,
    registerCallsRoutes,
    registerMarketingRoutes,
    registerSendJobsRoutes,
    registerTemplatesRoutes,
    registerFinanceRoutes,
    registerPayrollRoutes,
    registerTaxesRoutes,
    registerSuppliersRoutes,
    // After the suppliers and the contacts, whose prices and customers its estimates use.
    registerEstimatesRoutes,
    registerMediaRoutes,
    registerCustomFormsRoutes,
    // After the company's settings, whose auto-translation keys it seeds.
    registerCompanyTextsRoutes,
    registerChangeBatchesRoutes,
    registerCustomFormRecordsRoutes,
    // Before the hand-built site: its free images are paths of their own.
    registerDynamicWebsiteRoutes,
    registerBusinessCardsRoutes,
    // Last: the site it serves at "/<context name>" takes only paths no other file route answers.
    registerWebsiteRoutes,
};

} // namespace

void registerDemoAreas(DemoServer &server)
{
    for (const AreaRoutes area : kAreas)
        area(server);
}
