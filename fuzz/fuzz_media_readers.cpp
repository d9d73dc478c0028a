// Media library readers, any bytes: a size as text, a file's address against
// the origin (whole, and what a download fetches), the file, category and
// counter records of a reply, and the categories and files of a list reply.
#include "models/media.h"
#include "models/readers.h"

#include <cstddef>
#include <cstdint>

namespace {

const QString kOrigin = QStringLiteral("https://crm.example.com");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    // Every size is a short text: "—", or a number and its unit.
    const QString shown = media::fmtSize(text.toLongLong());
    if (shown.isEmpty() || shown.size() > 32)
        __builtin_trap();

    const QString full = media::fullUrl(text, kOrigin);
    if (text.startsWith(QStringLiteral("http")) ? full != text : !full.startsWith(kOrigin + u'/'))
        __builtin_trap();
    const QString fetched = media::downloadPath(text, kOrigin);
    if (fetched.startsWith(kOrigin + u'/') || fetched.size() > text.size())
        __builtin_trap();

    const Json reply = json::parse(bytes);
    if (reply.is_discarded())
        return 0;
    const Json &record = models::member(reply, "data").is_object() ? models::member(reply, "data") : reply;
    const MediaFile file = MediaFile::fromJson(record);
    if (file.fileUrl.size() > media::kMaxAddress || file.thumbnailUrl.size() > media::kMaxAddress
        || file.displayName().isEmpty() || file.typeShown().isEmpty())
        __builtin_trap();
    (void)media::fmtSize(file.fileSize);
    const MediaStats stats = MediaStats::fromJson(record);
    if (stats.total < 0 || stats.images < 0 || stats.videos < 0 || stats.documents < 0)
        __builtin_trap();
    // A "data" that is there but no list is refused as a format error.
    try {
        const QList<MediaCategory> categories = media::readCategories(reply);
        if (categories.size() > media::kMaxCategories)
            __builtin_trap();
        for (const MediaCategory &category : categories) {
            if (category.mediaCount < 0 || category.countFor(media::kImage) < 0)
                __builtin_trap();
        }
        constexpr qsizetype kFileCap = 100;
        const QList<MediaFile> files = media::readFiles(reply, kFileCap);
        if (files.size() > kFileCap)
            __builtin_trap();
        for (const MediaFile &shown : files) {
            if (shown.pictureAddress().size() > media::kMaxAddress || shown.displayName().isEmpty())
                __builtin_trap();
        }
    } catch (const models::FormatError &) {
    }
    return 0;
}
