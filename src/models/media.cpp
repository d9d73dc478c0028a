/*
 * Reads media files, categories and counters from server JSON, and builds the bodies and form
 * fields that go back. The readers bound what they take in: overlong addresses become empty,
 * counters stop at 0 and lists at a cap. The three name methods of MediaFile share one choice of
 * name and differ only in what stands in when there is none. The rest turns sizes, addresses and
 * page kinds into the forms that views and requests use.
 */
#include "models/media.h"

#include "api/public_url.h"
#include "i18n/dash.h"
#include "models/readers.h"

using namespace models;

namespace {

// An address of the server, none past the length a real one has.
QString addressAt(const Json &object, const char *key)
{
    // An overlong address is dropped whole, because a shortened one would point somewhere else.
    const QString text = asString(member(object, key));
    return text.size() > media::kMaxAddress ? QString() : text;
}

qint64 countAt(const Json &object, const char *key) { return qMax<qint64>(0, asInt(member(object, key))); }

// The first of the two names that is there (a null counts as missing).
std::optional<QString> nameOf(const std::optional<QString> &first, const std::optional<QString> &second)
{
    // Presence alone decides: a first name that is there wins even if its text is empty.
    return first ? first : second;
}

} // namespace

// file_size is taken as read, without the floor of 0 that the counters get; fmtSize shows a dash
// for zero or less.
MediaFile MediaFile::fromJson(const Json &o)
{
    return MediaFile{
        .id = asInt(member(o, "id")),
        .mediaType = asString(member(o, "media_type"), media::kOther),
        .fileUrl = addressAt(o, "file_url"),
        .thumbnailUrl = addressAt(o, "thumbnail_url"),
        .originalName = textOrNone(member(o, "original_name")),
        .fileName = textOrNone(member(o, "file_name")),
        .fileType = asString(member(o, "file_type")),
        .mimeType = asStringOrNull(member(o, "mime_type")),
        .fileSize = asInt(member(o, "file_size")),
        .createdAt = asDate(member(o, "created_at")),
        .altText = asString(member(o, "alt_text")),
        .description = asString(member(o, "description")),
        .categoryId = asIntOrNull(member(o, "category_id")),
        .raw = o,
    };
}

QString MediaFile::displayName() const { return nameOf(originalName, fileName).value_or(i18n::kDash); }

QString MediaFile::nameOrEmpty() const { return nameOf(originalName, fileName).value_or(QString()); }

QString MediaFile::proposedFileName() const { return nameOf(originalName, fileName).value_or(QStringLiteral("file")); }

QString MediaFile::typeShown() const
{
    // A MIME type that is present but empty is shown as it is; only the file type is tested for
    // emptiness.
    if (mimeType)
        return *mimeType;
    return fileType.isEmpty() ? i18n::kDash : fileType;
}

MediaCategory MediaCategory::fromJson(const Json &o)
{
    return MediaCategory{
        .id = asInt(member(o, "id")),
        .name = textOrNone(memberElse(o, "category_name", "name")),
        .description = asString(member(o, "description")),
        .color = textOrNone(member(o, "color")),
        .mediaCount = countAt(o, "media_count"),
        .imageCount = countAt(o, "count_image"),
        .videoCount = countAt(o, "count_video"),
        .documentCount = countAt(o, "count_document"),
        .otherCount = countAt(o, "count_other"),
    };
}

qint64 MediaCategory::countFor(const QString &mediaType) const
{
    if (mediaType == media::kImage)
        return imageCount;
    if (mediaType == media::kVideo)
        return videoCount;
    if (mediaType == media::kDocument)
        return documentCount;
    // An unknown kind gives 0 and is not added to the "other" count.
    return mediaType == media::kOther ? otherCount : 0;
}

MediaStats MediaStats::fromJson(const Json &data)
{
    return MediaStats{
        .total = countAt(data, "total"),
        .images = countAt(data, "images"),
        .videos = countAt(data, "videos"),
        .documents = countAt(data, "documents"),
    };
}

namespace media {

QList<MediaCategory> readCategories(const Json &reply)
{
    return objectRows(optionalList(reply, "data"), &MediaCategory::fromJson, kMaxCategories);
}

QList<MediaFile> readFiles(const Json &reply, qsizetype cap)
{
    return objectRows(optionalList(reply, "data"), &MediaFile::fromJson, cap);
}

QString fmtSize(qint64 bytes)
{
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = 1024 * 1024;
    if (bytes <= 0)
        return i18n::kDash;
    if (bytes < kKilo)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMega)
        return QString::number(qRound64(double(bytes) / kKilo)) + QStringLiteral(" KB");
    return QString::number(double(bytes) / kMega, 'f', 1) + QStringLiteral(" MB");
}

QString fullUrl(const QString &address, const QString &origin) { return api::publicUrlOn(origin, address); }

QString downloadPath(const QString &address, const QString &origin)
{
    // Only a whole origin counts: "https://crm.am" is no prefix of "https://crm.am.example".
    if (!origin.isEmpty() && address.startsWith(origin)
        && (address.size() == origin.size() || address.at(origin.size()) == u'/'))
        return address.mid(origin.size());
    return address;
}

std::optional<QString> pageCategory(const std::optional<QString> &mediaType)
{
    if (!mediaType)
        return std::nullopt;
    // The plural is formed by adding "s" to whatever kind is given, with no check against the
    // known ones.
    return *mediaType + u's';
}

// All three keys are written each time, so an emptied text goes out as "" and a cleared category
// still has its key, unlike uploadFields, which leaves unset values out.
Json editBody(const MediaEdit &edit)
{
    Json body = Json::object();
    body["alt_text"] = edit.altText.trimmed();
    body["description"] = edit.description.trimmed();
    body["category_id"] = orNull(edit.categoryId);
    return body;
}

Json categoryBody(const MediaCategoryInput &input)
{
    Json body = Json::object();
    body["name"] = input.name.trimmed();
    body["description"] = input.description.trimmed();
    // The colour goes out exactly as given, while the two texts are trimmed; kDefaultCategoryColor
    // is not filled in here.
    body["color"] = input.color;
    return body;
}

Query uploadFields(const UploadFields &fields)
{
    Query query;
    if (fields.categoryId)
        query.append({QStringLiteral("category_id"), QString::number(*fields.categoryId)});
    const QString alt = fields.altText.trimmed();
    // Tested after trimming, so a field holding only blanks is left out as well.
    if (!alt.isEmpty())
        query.append({QStringLiteral("alt_text"), alt});
    const QString description = fields.description.trimmed();
    if (!description.isEmpty())
        query.append({QStringLiteral("description"), description});
    return query;
}

Json aiImageBody(const QString &style, const QString &prompt)
{
    Json body = Json::object();
    body["style"] = style;
    body["additionalPrompt"] = prompt.trimmed();
    return body;
}

} // namespace media
