/*
 * Builds the demo company in memory and answers who a user or a token is. The constructor fills
 * the company, its users, contact statuses and partner once; the lookups then read those lists. A
 * sign-in token leads to a user in two steps, from token to user id in a hash and from id to the
 * entry in the users list. Tokens live only in those hashes, so they last as long as the DemoData
 * object.
 */
#include "demo_data.h"

#include <QUuid>

namespace {

Json status(int id, const char *name, const char *type, const char *color)
{
    // The four keys are set the same way for each status, so rows differ only in their values.
    Json s = Json::object();
    s["id"] = id;
    s["status_name"] = name;
    s["status_type"] = type;
    s["color"] = color;
    return s;
}

QString newToken() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace

// The password and the permission list stay out, as bootstrapFor() sends this form of every user
// to whoever signs in. The role goes out twice, as "role" and as "company_role_key", while
// roleName is the wording to show.
Json DemoUser::toJson() const
{
    Json u = Json::object();
    u["id"] = id;
    u["email"] = email;
    u["first_name"] = firstName;
    u["last_name"] = lastName;
    u["role"] = role;
    u["company_role_name"] = roleName;
    u["company_role_key"] = role;
    return u;
}

DemoData::DemoData()
{
    company = Json::object();
    company["company_name"] = "Ararat Home Goods";
    company["company_slug"] = "ararat-home";
    company["logo_url"] = nullptr;

    const QStringList sales = {QStringLiteral("contacts.view"), QStringLiteral("contacts.create"),
                               QStringLiteral("contacts.edit"), QStringLiteral("leads.view"),
                               QStringLiteral("customers.view"), QStringLiteral("tasks.view"),
                               QStringLiteral("tasks.create"), QStringLiteral("custom_forms.view")};
    // The first user's permission list is empty on purpose of the role: DemoRequest::allows() lets
    // "author" through without reading the list. For the other roles the list is all they may do.
    users = {
        {1, QStringLiteral("demo@kelo.am"), QStringLiteral("demo1234"), QStringLiteral("Anahit"),
         QStringLiteral("Sargsyan"), QStringLiteral("author"), QStringLiteral("Owner"), {}},
        {2, QStringLiteral("aram@kelo.am"), QStringLiteral("demo1234"), QStringLiteral("Aram"),
         QStringLiteral("Petrosyan"), QStringLiteral("sales_manager"), QStringLiteral("Sales manager"), sales},
        {3, QStringLiteral("lilit@kelo.am"), QStringLiteral("demo1234"), QStringLiteral("Lilit"),
         QStringLiteral("Hakobyan"), QStringLiteral("support"), QStringLiteral("Support"),
         {QStringLiteral("contacts.view"), QStringLiteral("tasks.view")}},
        {4, QStringLiteral("davit@kelo.am"), QStringLiteral("demo1234"), QStringLiteral("Davit"),
         QStringLiteral("Grigoryan"), QStringLiteral("warehouse"), QStringLiteral("Warehouse"),
         {QStringLiteral("products.view"), QStringLiteral("warehouse.view")}},
    };

    // The company names its statuses in its own language, as an Armenian shop would.
    contactStatuses.push_back(status(1, "Նոր", "lead", "#2196F3"));
    contactStatuses.push_back(status(2, "Կապ է հաստատվել", "lead", "#FF9800"));
    contactStatuses.push_back(status(3, "Որակավորված", "both", "#4CAF50"));
    contactStatuses.push_back(status(4, "Մշտական հաճախորդ", "customer", "#9C27B0"));
    contactStatuses.push_back(status(5, "Կորսված", "both", "#9E9E9E"));

    partnerAccessKey = QStringLiteral("DEMO-PARTNER");
    partner["id"] = 501;
    partner["partner_name"] = "Sevan CRM";
    partner["logo_url"] = nullptr;
    partner["brand_primary_color"] = "#1565C0";
    partner["support_email"] = "support@sevan-crm.am";
    partner["support_phone"] = "+37410555010";
}

const DemoUser *DemoData::userByEmail(const QString &email) const
{
    // The pointer leads into the users list, so it holds only while that list is left unchanged.
    for (const auto &u : users)
        if (u.email.compare(email, Qt::CaseInsensitive) == 0)
            return &u;
    return nullptr;
}

const DemoUser *DemoData::userForToken(const QString &token) const
{
    // An unknown token, an empty one included, ends here with null; so does a known token whose
    // user id is no longer in the list.
    const auto it = accessTokens_.constFind(token);
    if (it == accessTokens_.constEnd())
        return nullptr;
    for (const auto &u : users)
        if (u.id == *it)
            return &u;
    return nullptr;
}

std::pair<QString, QString> DemoData::issueTokens(qint64 userId)
{
    const QString access = newToken();
    const QString refresh = newToken();
    accessTokens_.insert(access, userId);
    refreshTokens_.insert(refresh, userId);
    return {access, refresh};
}

std::pair<QString, QString> DemoData::renew(const QString &refreshToken)
{
    const auto it = refreshTokens_.constFind(refreshToken);
    if (it == refreshTokens_.constEnd())
        return {};
    // The id is copied before the removal, since removing the entry ends the iterator's validity.
    const qint64 userId = *it;
    // A refresh token works once: a second renew() with it finds nothing and returns two empty
    // strings.
    refreshTokens_.remove(refreshToken);
    return issueTokens(userId);
}

void DemoData::revoke(const QString &token) { accessTokens_.remove(token); }

Json DemoData::bootstrapFor(const DemoUser &user) const
{
    Json b = Json::object();
    b["user"] = user.toJson();
    b["company"] = company;
    // Starts as an array so that a user without permissions gets [] rather than null.
    Json perms = Json::array();
    for (const auto &p : user.permissions)
        perms.push_back(p);
    b["permissions"] = perms;
    b["contact_statuses"] = contactStatuses;
    Json all = Json::array();
    for (const auto &u : users)
        all.push_back(u.toJson());
    b["users"] = all;
    Json counters = Json::object();
    counters["unread_notifications"] = 3;
    b["counters"] = counters;
    return b;
}
