/*
 * Request paths and canned replies for editing one website page, along with the style, categories
 * and files around it. page5() gives the bare record, for tests that change it first, and
 * page5Reply() wraps the unchanged record with envelope(). The rows mix value forms on
 * purpose-built edges: ids as numbers or text, flags as booleans or 0, and keys that are null or
 * absent. Ids also link the replies, so a change to one may need a change in another.
 */
#pragma once
// The rows the page editor's tests share: the company's global style, two
// product categories, page 5 "About us" (a draft with a products display
// stored as a JSON text), its last saved version, and the media picker's
// categories and files.

#include "json_fixtures.h"
#include "session_fixtures.h"

#include <QString>

namespace test::page_editor {

inline const QString kStyle = QStringLiteral("/api/v1/website/style");
inline const QString kProductCategories = QStringLiteral("/api/v1/products/categories");
inline const QString kDomain = QStringLiteral("/api/v1/website/domain");
inline const QString kPages = QStringLiteral("/api/v1/website/pages");
// The 5 in this path and the ones below is written out, so it has to stay equal to the id in
// page5().
inline const QString kPage5 = QStringLiteral("/api/v1/website/pages/5");
inline const QString kHistory5 = QStringLiteral("/api/v1/website/pages/5/history");
inline const QString kRestore5 = QStringLiteral("/api/v1/website/pages/5/history/restore");
inline const QString kGenerate5 = QStringLiteral("/api/v1/website/pages/5/ai-generate");
inline const QString kJob5 = QStringLiteral("/api/v1/website/pages/5/ai-generate/job-1");
inline const QString kMediaCategories = QStringLiteral("/api/v1/media/categories");
inline const QString kMediaFiles = QStringLiteral("/api/v1/media/files");

inline Json styleReply()
{
    return envelope(quoted("{'fonts_import': '@import url(/fonts/inter.css);', 'variables': ':root{--brand:#2563EB}',"
                           " 'css_code': 'body{margin:0}'}"));
}

// "Drinks" by its category name, "Sweets" by its name only.
inline Json productCategoriesReply()
{
    // Id 4 arrives as text, and the last element is a plain string, so code walking this array
    // meets an entry with no fields to read.
    return envelope(quoted("[{'id': 3, 'category_name': 'Drinks'}, {'id': '4', 'name': 'Sweets'}, 'none']"));
}

inline Json domainReply() { return envelope(quoted("{'domain_name': '', 'context_name': 'shop', 'is_active': true}")); }

inline Json page5()
{
    Json page = quoted("{'id': 5, 'title': 'About us', 'slug': 'about-us', 'meta_description': 'Who we are',"
                       " 'meta_keywords': 'shop, yerevan', 'css_code': 'h1{color:red}', 'is_home': false,"
                       " 'is_published': 0}");
    // Set apart from the quoted() text because the markup holds double quotes and the script below
    // holds single ones, which there delimit strings.
    page["html_code"] = "<h1>About</h1><p>A &amp; B</p><div id=\"products-section\"></div>";
    page["js_code"] = "document.getElementById('products-grid').innerHTML = 'x';";
    // Stays a JSON string, not an object, so its members can't be set by key; a test wanting
    // another limit replaces the whole text. Its category_id 3 is "Drinks" in
    // productCategoriesReply().
    page["product_settings"] = R"({"enabled": true, "layout": "list", "category_id": 3, "limit": 6, "sort": "name",
                                   "featured_only": true, "show_price": false})";
    return page;
}

inline Json page5Reply() { return envelope(page5()); }

inline Json historyReply()
{
    // Late evening in UTC, so the local day depends on the time zone: at UTC+4 this is 01:30 on 2
    // March.
    return envelope(quoted("{'saved_at': '2025-03-01T21:30:00Z', 'saved_by_first_name': 'Ann', 'saved_by_last_name': 'Bee'}"));
}

// Category 12 holds three images, category 7 two documents and one image, category 9 four videos.
inline Json mediaCategoriesReply()
{
    // One count is text, '1', and category 9 has no name. An absent count and an explicit 0 both
    // occur.
    return envelope(quoted("[{'id': 12, 'name': 'Store', 'count_image': 3},"
                           " {'id': 7, 'name': 'Papers', 'count_document': 2, 'count_image': '1'},"
                           " {'id': 9, 'count_video': 4, 'count_image': 0}]"));
}

inline Json imageFilesReply()
{
    // Three files, matching count_image of category 12. The thumbnail is given, null, then absent,
    // and the last file has an absolute URL where the others are server paths.
    return envelope(quoted("[{'id': 21, 'file_url': '/uploads/media/front.png', 'thumbnail_url': '/uploads/media/front-t.png',"
                           " 'original_name': 'front.png'},"
                           " {'id': '22', 'file_url': '/uploads/media/hall.png', 'thumbnail_url': null, 'original_name': 'hall.png'},"
                           " {'id': 23, 'file_url': 'https://cdn.example.com/sign.png', 'original_name': 'sign.png'}]"));
}

inline Json documentFilesReply()
{
    // Two files, matching count_document of category 7, with ids that don't overlap those of the
    // images.
    return envelope(quoted("[{'id': 31, 'file_url': '/uploads/media/prices.pdf', 'original_name': 'prices.pdf'},"
                           " {'id': 32, 'file_url': '/uploads/media/terms.pdf', 'original_name': 'terms.pdf'}]"));
}

} // namespace test::page_editor
