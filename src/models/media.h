#pragma once
// The company's media library: its files (pictures, videos, documents and
// others), the categories that sort them and the library's counters, with
// the request bodies of their edits and the small texts every media view
// shows. Every reader here is pure and bounded (an address is read up to a
// length, a category list up to a count, a counter is never below 0), so the
// fuzz entry feeds them anything.

#include "api/request_types.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace media {

// The four kinds of files, as the server names them.
inline const QString kImage = QStringLiteral("image");
inline const QString kVideo = QStringLiteral("video");
inline const QString kDocument = QStringLiteral("document");
inline const QString kOther = QStringLiteral("other");

// An address longer than this is read as none (nothing is shown or fetched).
inline constexpr int kMaxAddress = 16384;
// The most categories a reply is read for; the rest is left out.
inline constexpr int kMaxCategories = 1000;
// The colour a category takes when it has none.
inline const QString kDefaultCategoryColor = QStringLiteral("#6366f1");

} // namespace media

// One file of the library, as lists and the single-file reply give it.
struct MediaFile {
    qint64 id = 0;
    QString mediaType;                      // as the server sent it, "other" when missing
    QString fileUrl;                        // a whole address or a path on the origin, "" when none
    QString thumbnailUrl;                   // "" when none
    std::optional<QString> originalName;    // a null counts as missing
    std::optional<QString> fileName;
    QString fileType;                       // the extension, "" when missing
    std::optional<QString> mimeType;
    qint64 fileSize = 0;
    std::optional<QDateTime> createdAt;
    QString altText;
    QString description;
    std::optional<qint64> categoryId;
    // The object as the server sent it: the page editor's picker hands it on whole.
    Json raw = Json::object();

    static MediaFile fromJson(const Json &object);

    // The name shown: `original_name`, else `file_name`, else "—".
    QString displayName() const;
    // The name the delete question names: as displayName, "" in place of "—".
    QString nameOrEmpty() const;
    // The name a save dialog proposes: as displayName, "file" in place of "—".
    QString proposedFileName() const;
    // The picture a tile or row shows: the thumbnail, else the file itself.
    QString pictureAddress() const { return thumbnailUrl.isEmpty() ? fileUrl : thumbnailUrl; }
    // The type line of the details: `mime_type`, else `file_type`, else "—".
    QString typeShown() const;
    bool isImage() const { return mediaType == media::kImage; }
    bool isVideo() const { return mediaType == media::kVideo; }
};

// A category of the library.
struct MediaCategory {
    qint64 id = 0;
    std::optional<QString> name;            // `category_name`, else `name`; none when both are missing
    QString description;
    std::optional<QString> color;           // "#RRGGBB" as stored, none when missing
    qint64 mediaCount = 0;
    qint64 imageCount = 0;                  // "count_image" and the other kinds, for the page editor's picker
    qint64 videoCount = 0;
    qint64 documentCount = 0;
    qint64 otherCount = 0;

    static MediaCategory fromJson(const Json &object);

    // The label of chips and drop-downs: the name, "" when it has none.
    QString label() const { return name.value_or(QString()); }
    // The files of one kind ("image", "video", ...) in it; 0 for another kind.
    qint64 countFor(const QString &mediaType) const;
};

// The library's counters ("/media/stats").
struct MediaStats {
    qint64 total = 0;
    qint64 images = 0;
    qint64 videos = 0;
    qint64 documents = 0;

    static MediaStats fromJson(const Json &data);
};

// What the detail dialog sends.
struct MediaEdit {
    QString altText;
    QString description;
    std::optional<qint64> categoryId;
};

// What the category form sends.
struct MediaCategoryInput {
    QString name;
    QString description;
    QString color;
};

// What every file of an upload batch is sent with.
struct UploadFields {
    std::optional<qint64> categoryId;
    QString altText;
    QString description;
};

namespace media {

// The categories of a reply's `data`, the objects of it in order (at most kMaxCategories).
QList<MediaCategory> readCategories(const Json &reply);
// The files of a reply's `data`, the objects of it in order (at most `cap`).
QList<MediaFile> readFiles(const Json &reply, qsizetype cap);

// A size in bytes as a short text: "—" for none, then B, whole KB, and MB
// with one decimal (a point, no grouping).
QString fmtSize(qint64 bytes);
// The address of a file on `origin`: a whole address as it is, a path after
// the origin (with a "/" between when it has none).
QString fullUrl(const QString &address, const QString &origin);
// What a download fetches: an address on `origin` by its path, any other as it is.
QString downloadPath(const QString &address, const QString &origin);

// The list's "category" of a page's kind ("images" for "image", ...), none for the all-files page.
std::optional<QString> pageCategory(const std::optional<QString> &mediaType);

Json editBody(const MediaEdit &edit);
Json categoryBody(const MediaCategoryInput &input);
// "category_id", "alt_text" and "description", each only when set.
Query uploadFields(const UploadFields &fields);
// {"style", "additionalPrompt"}, the prompt trimmed.
Json aiImageBody(const QString &style, const QString &prompt);

} // namespace media
