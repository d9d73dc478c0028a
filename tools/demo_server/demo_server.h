#pragma once

#include "demo_data.h"
#include "utils/json.h"

#include <QHttpServer>
#include <QRegularExpression>
#include <functional>

// One request as the routes see it.
struct DemoRequest {
    QString method;
    QString path;                  // below the origin, e.g. "/api/v1/contacts/3"
    QUrlQuery query;
    Json body;                     // the JSON body, or null
    QString token;                 // the bearer token, or empty
    QRegularExpressionMatch match; // captures of the route's path pattern
    const DemoUser *user = nullptr;

    // A query value, decoded and trimmed; empty when absent.
    QString queryText(const char *key) const;
    // Whether the signed-in user holds `permission` ("author" holds every one).
    bool allows(const QString &permission) const;
};

struct DemoReply {
    int status = 200;
    Json body;

    static DemoReply ok(Json data = nullptr);      // {"success": true, "data": data}
    static DemoReply okWith(Json envelope);        // envelope gets "success": true
    static DemoReply fail(int status, const QString &error, const QString &code = QString());
    // The page of `rows` the query's "page" and "limit" ask for, with its pagination.
    static DemoReply page(const DemoRequest &request, const QList<Json> &rows, int defaultLimit, int maxLimit);
};

// The demo server: routes by method and path pattern, with the bearer token
// checked for every route that is not public.
class DemoServer final
{
public:
    using Handler = std::function<DemoReply(const DemoRequest &)>;

    explicit DemoServer(DemoData &data);

    // A path pattern is matched whole against the path below "/api/v1" (or
    // below "/api" with `apiRoot`).
    void route(const QString &method, const QString &pathPattern, Handler handler,
               bool isPublic = false, bool apiRoot = false);
    quint16 listen(quint16 port);

    DemoData &data() { return data_; }

private:
    struct Route {
        QString method;
        QRegularExpression pattern;
        Handler handler;
        bool isPublic;
    };
    DemoReply dispatch(const QHttpServerRequest &request);

    DemoData &data_;
    QHttpServer http_;
    QList<Route> routes_;
};

// Each area of the client registers its routes here.
// The row of `list` whose "id" is `id`, or null.
Json *rowById(Json &list, qint64 id);

void registerSessionRoutes(DemoServer &server);
void registerCustomFieldsRoutes(DemoServer &server);
void registerTasksRoutes(DemoServer &server);
void registerCatalogRoutes(DemoServer &server);
void registerContactsRoutes(DemoServer &server);
void registerNotificationsRoutes(DemoServer &server);
void registerSettingsRoutes(DemoServer &server);
void registerCompanyDatabaseRoutes(DemoServer &server);
void registerCommLogRoutes(DemoServer &server);
void registerCustomerTasksRoutes(DemoServer &server);
void registerRecordsRoutes(DemoServer &server);
void registerRecordFormsRoutes(DemoServer &server);
