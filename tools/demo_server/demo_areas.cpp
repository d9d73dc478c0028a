// The one list of the areas the demo server serves: a new area is its routes
// file, its line in CMakeLists.txt and its row here.
#include "demo_areas.h"

class DemoServer;

void registerSessionRoutes(DemoServer &server);
void registerSettingsRoutes(DemoServer &server);
void registerCustomFieldsRoutes(DemoServer &server);
void registerTasksRoutes(DemoServer &server);
void registerCommunicationsRoutes(DemoServer &server);
void registerContactsRoutes(DemoServer &server);
void registerCatalogRoutes(DemoServer &server);
void registerNotificationsRoutes(DemoServer &server);
void registerCompanyDatabaseRoutes(DemoServer &server);
void registerRecordsRoutes(DemoServer &server);
void registerRecordFormsRoutes(DemoServer &server);
void registerBulkMessageRoutes(DemoServer &server);
void registerReportsRoutes(DemoServer &server);
void registerEmailRoutes(DemoServer &server);
void registerTeamChatRoutes(DemoServer &server);
void registerSocialAccountsRoutes(DemoServer &server);
void registerAiChatRoutes(DemoServer &server);
void registerAgentsRoutes(DemoServer &server);
void registerAutomationsRoutes(DemoServer &server);
void registerMarketingRoutes(DemoServer &server);

namespace {

using AreaRoutes = void (*)(DemoServer &);

const AreaRoutes kAreas[] = {
    registerSessionRoutes,       registerSettingsRoutes, registerCustomFieldsRoutes,    registerTasksRoutes,
    registerCommunicationsRoutes, registerContactsRoutes, registerCatalogRoutes,         registerNotificationsRoutes,
    registerCompanyDatabaseRoutes, registerRecordsRoutes, registerRecordFormsRoutes,
    // After the contacts and the company database, whose records it counts.
    registerBulkMessageRoutes,
    registerReportsRoutes,
    registerEmailRoutes,
    registerTeamChatRoutes,
    registerSocialAccountsRoutes,
    registerAiChatRoutes,
    registerAgentsRoutes,
    registerAutomationsRoutes,
    registerMarketingRoutes,
};

} // namespace

void registerDemoAreas(DemoServer &server)
{
    for (const AreaRoutes area : kAreas)
        area(server);
}
