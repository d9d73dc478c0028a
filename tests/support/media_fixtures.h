/*
 * Canned JSON replies and request paths for the media library, built afresh on each call so that a
 * test may alter its copy. Bare row builders supply the arrays, and the reply builders wrap them
 * with envelope(). Ids and counts are tied together by hand: file 9 points at category 3, and the
 * statistics count the same four files.
 */
#pragma once
// The rows the media library tests share: a small library of a picture (with
// its thumbnail), a video, a PDF and an archive, and three categories.

#include "json_fixtures.h"
#include "session_fixtures.h"

#include <QString>

namespace test::media {

inline const QString kLibrary = QStringLiteral("/api/v1/media");
inline const QString kStats = QStringLiteral("/api/v1/media/stats");
inline const QString kCategories = QStringLiteral("/api/v1/media/categories");
inline const QString kUpload = QStringLiteral("/api/v1/media/upload");
inline const QString kAiImage = QStringLiteral("/api/v1/media/generate-ai-image");
inline QString fileAt(qint64 id) { return kLibrary + u'/' + QString::number(id); }
inline QString categoryAt(qint64 id) { return kCategories + u'/' + QString::number(id); }

// Picture 9 "shoe.png" in category 3, video 10, document 11 (no mime type), other 12 (no names).
inline Json libraryRows()
{
    // Row 11 has a null original_name but a file_name, while row 12 leaves both keys out. The
    // sizes sit around unit steps: 2048 is 2 * 1024, 5242880 is 5 * 1024 * 1024, and 1023 is one
    // byte short of 1024.
    return quoted("[{'id': 9, 'media_type': 'image', 'file_url': '/uploads/media/shoe.png',"
                  " 'thumbnail_url': '/uploads/media/shoe-thumb.png', 'original_name': 'shoe.png', 'file_name': 'f9.png',"
                  " 'file_type': 'png', 'mime_type': 'image/png', 'file_size': 2048, 'created_at': '2026-03-02T10:00:00Z',"
                  " 'alt_text': 'A red shoe', 'description': 'Spring', 'category_id': 3},"
                  " {'id': 10, 'media_type': 'video', 'file_url': '/uploads/media/tour.mp4', 'original_name': 'tour.mp4',"
                  " 'file_type': 'mp4', 'mime_type': 'video/mp4', 'file_size': 5242880},"
                  " {'id': 11, 'media_type': 'document', 'file_url': '/uploads/media/prices.pdf', 'original_name': null,"
                  " 'file_name': 'prices.pdf', 'file_type': 'pdf', 'file_size': 1023},"
                  " {'id': 12, 'media_type': 'other', 'file_url': '/uploads/media/raw.zip'}]");
}

inline Json libraryPage(int page = 1, int pages = 1, qint64 total = 4)
{
    // The rows don't follow the arguments: libraryPage(2, 3, 60) still carries the same four
    // files, with ids 9 to 12.
    Json reply = envelope(libraryRows());
    reply["pagination"] = quoted("{}");
    reply["pagination"]["page"] = page;
    reply["pagination"]["pages"] = pages;
    reply["pagination"]["total"] = total;
    return reply;
}

// The three kinds add up to 3, and the fourth file is row 12, of type 'other'.
inline Json statsReply() { return envelope(quoted("{'total': 4, 'images': 1, 'videos': 1, 'documents': 1}")); }

// "Products" (both names), "Store" (no colour, no count), "Docs".
inline Json categoryRows()
{
    // Where given, media_count equals the sum of its kinds, 4 + 1 = 5 for category 3. It is not
    // derived from libraryRows(), where one file names that category.
    return quoted("[{'id': 3, 'category_name': 'Products', 'name': 'products-old', 'description': 'Goods',"
                  " 'color': '#F59E0B', 'media_count': 5, 'count_image': 4, 'count_video': 1},"
                  " {'id': 4, 'name': 'Store', 'color': null},"
                  " {'id': 7, 'name': 'Docs', 'color': '#6B7280', 'media_count': 2, 'count_document': 2}]");
}

inline Json categoriesReply() { return envelope(categoryRows()); }

} // namespace test::media
