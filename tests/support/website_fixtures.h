#pragma once
// The rows the website tests share: the pages and address of a small site
// and a template library of two categories.

#include "json_fixtures.h"
#include "session_fixtures.h"

#include <QString>

namespace test::website {

inline const QString kPages = QStringLiteral("/api/v1/website/pages");
inline const QString kPage7 = QStringLiteral("/api/v1/website/pages/7");
inline const QString kDomain = QStringLiteral("/api/v1/website/domain");
inline const QString kCategories = QStringLiteral("/api/v1/website/templates/categories");
inline const QString kTemplates = QStringLiteral("/api/v1/website/templates");
inline const QString kShopDetail = QStringLiteral("/api/v1/website/templates/shop/store");
inline const QString kShopImport = QStringLiteral("/api/v1/website/templates/shop/store/import");

// The home page (published), "About" (published) and draft 7 "Sale".
inline Json sitePages()
{
    return quoted("[{'id': 1, 'title': 'Home', 'slug': 'home', 'is_home': true, 'is_published': true,"
                  " 'updated_at': '2025-03-02T10:00:00Z'},"
                  " {'id': 2, 'title': 'About', 'slug': 'about', 'is_published': 1, 'created_at': '2025-01-05T08:00:00Z'},"
                  " {'id': 7, 'title': 'Sale', 'slug': 'sale', 'is_published': false}]");
}

inline Json pagesReply() { return envelope(sitePages()); }

// The site on a path name of the service's origin.
inline Json contextAddress() { return envelope(quoted("{'domain_name': '', 'context_name': 'shop', 'is_active': true}")); }

inline Json categoriesReply()
{
    return envelope(quoted("[{'id': 'biz', 'name_en': 'Business', 'name_hy': 'Biznes', 'color': '#2563EB'},"
                           " {'id': 'shop', 'name_en': 'Shop', 'color': '10B981'}]"));
}

// "Consultancy" of "biz" with its own picture, "Store" of "shop" without one.
inline Json templatesReply()
{
    return envelope(quoted("[{'id': 'consult', 'category': 'biz', 'name_en': 'Consultancy', 'page_count': 3,"
                           " 'preview_image': '/pictures/consult.jpg', 'preview_color': '#2563EB'},"
                           " {'id': 'store', 'category': 'shop', 'name_en': 'Store', 'page_count': 2,"
                           " 'preview_color': '#10B981'}]"));
}

inline Json storeDetail()
{
    return envelope(quoted("{'name_en': 'Store', 'pages': [{'slug': 'catalog', 'title_en': 'Catalog'},"
                           " {'slug': 'home', 'is_home': true, 'title_en': 'Home'}, 'not a page']}"));
}

} // namespace test::website
