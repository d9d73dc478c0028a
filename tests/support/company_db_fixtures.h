#pragma once
// What the company database tests share: the served paths, the categories
// reply (one of each access state) and company rows.

#include "json_fixtures.h"
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>

namespace test::company_db {

inline const QString kCategories = QStringLiteral("/api/v1/cdb-companies/categories");
inline const QString kCities = QStringLiteral("/api/v1/cdb-companies/cities");
inline const QString kCompanies = QStringLiteral("/api/v1/cdb-companies");
inline const QString kPurchase = QStringLiteral("/api/v1/billing/limit-purchase-requests");

// Open, open with a pending request, pending, to buy (no Armenian name), and
// to buy with an empty Armenian name and no companies.
inline Json categoriesReply()
{
    return quoted("{'success': true, 'data': ["
                  " {'id': 1, 'name': 'Restaurants', 'name_hy': 'Ռեստորաններ', 'companies_count': 45, 'has_access': true},"
                  " {'id': 2, 'name': 'Pharmacies', 'name_hy': 'Դեղատներ', 'companies_count': 25, 'has_access': true,"
                  "  'pending_request': true},"
                  " {'id': 3, 'name': 'Software companies', 'companies_count': 486, 'pending_request': true},"
                  " {'id': 4, 'name': 'Real Estate Agency', 'name_hy': null, 'companies_count': 1234},"
                  " {'id': 5, 'name': 'Jewellery', 'name_hy': ''}]}");
}

inline Json company(qint64 id, qint64 category, const char *name)
{
    Json c = Json::object();
    c["id"] = id;
    c["name"] = name;
    c["category_id"] = category;
    c["email"] = QString(QString::number(id) + QStringLiteral("@biz.am"));
    Json phones = Json::array();
    phones.push_back("+374 10 545454");
    c["phones"] = phones;
    return c;
}

// 25 companies in category 1 (ids 100 to 124), two in category 2 (201, 202).
inline QHash<qint64, QList<Json>> companiesByCategory()
{
    QHash<qint64, QList<Json>> companies;
    for (qint64 i = 0; i < 25; ++i)
        companies[1].append(company(100 + i, 1, "Lavash"));
    companies[2] = {company(201, 2, "Natali Pharm"), company(202, 2, "Alfa Pharm")};
    return companies;
}

} // namespace test::company_db
