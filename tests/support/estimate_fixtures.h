#pragma once
// The routes and replies the estimate tests share: the paths below the API's
// root, the reference data a line is chosen from, and a stored draft.

#include "json_fixtures.h"

#include <QString>

namespace test::estimates {

inline const QString kList = QStringLiteral("/api/company/estimates");
inline const QString kStats = QStringLiteral("/api/company/estimates/stats");
inline const QString kReference = QStringLiteral("/api/company/estimates/reference-data");
inline QString estimateAt(int id) { return kList + u'/' + QString::number(id); }
inline QString statusOf(int id) { return estimateAt(id) + QStringLiteral("/status"); }

// Contacts named in every way; suppliers 3 and 8; catalog items 41 and 42 of
// supplier 3 and 51 of supplier 8; prices 71 and 72 of item 41 and 73 of item 51.
inline constexpr char kReferenceData[] = R"({
    "contacts": [
        {"id": 11, "first_name": "Anna", "last_name": "Petrosyan", "contact_company_name": "Ararat Homes", "email": "anna@ararat.am"},
        {"id": 12, "first_name": "", "last_name": null, "contact_company_name": "Sevan Hotels", "email": "desk@sevan.am"},
        {"id": "13", "email": "solo@mail.am"},
        {"id": 14},
        "not a contact"],
    "suppliers": [
        {"id": 3, "display_name": "Caucasus Electric"},
        {"id": 8, "supplier_name": "", "legal_name": "Vanadzor Paints CJSC"},
        {"id": 9}],
    "catalog_items": [
        {"id": 41, "supplier_id": 3, "item_name": "Cable NYM 3x2.5", "supplier_sku": "NYM-3X2.5", "unit": "m"},
        {"id": 42, "supplier_id": 3, "product_name": "Socket NYM", "sku": "NYM", "unit": ""},
        {"id": 51, "supplier_id": "8", "name": "", "description": "Interior paint, white", "unit": "bucket"}],
    "price_items": [
        {"id": 71, "catalog_item_id": 41, "landed_cost": "", "unit_price": 1.25, "currency": "USD",
         "effective_from": "2026-03-01T00:00:00Z", "tax_rate": 18, "item_name": "Cable NYM"},
        {"id": 72, "supplier_catalog_item_id": 41, "unit_price": "1.1"},
        {"id": 73, "catalog_item_id": 51, "price": 11800, "currency": "AMD", "tax_rate": "", "supplier_sku": "PNT-W10"}]
})";

// Draft 5 in USD for contact 11 with one line, at lock version 4.
inline constexpr char kDraft[] = R"({
    "id": 5, "status": "draft", "estimate_number": "EST-0005", "title": "Kitchen wiring", "project_name": "Flat 12",
    "project_address": "1 Main St", "notes": "Call first", "customer_notes": "Valid with the survey",
    "valid_until": "2026-06-30T00:00:00Z", "base_currency": "USD", "contact_id": 11, "lock_version": 4,
    "items": [{"supplier_id": 3, "supplier_catalog_item_id": 41, "supplier_price_list_item_id": 71,
               "description": "Cable", "quantity": 100, "unit_snapshot": "m", "unit": "pcs",
               "cost_price_snapshot": "1.25", "cost_price": 1, "cost_currency_snapshot": "USD",
               "exchange_rate_snapshot": 1, "waste_pct_snapshot": 10, "overhead_pct": 5, "markup_pct": 20, "tax_pct": 20}]
})";

inline Json draft() { return j(kDraft); }

} // namespace test::estimates
