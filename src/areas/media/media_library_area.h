#pragma once
// One page of the media library: the company's files of one kind (or of all
// kinds), 24 to a page, with a category, a file type and a search that
// combine; on the all-files page the library's counters; the categories to
// filter by; and what is done to one file (its details read again, its
// edits, its deletion, its bytes) or to the library (a picture made by AI).
//
// A filter, a search or a page asked for while a page loads runs once that
// load ends, with the newest query; a reply that a newer query superseded is
// dropped. A save, delete or generation the server took reloads the list
// (and, on the all-files page, the counters) itself.

#include "api/request_types.h"
#include "models/media.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class MediaCategoriesArea;

class MediaLibraryArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 24;

    // `mediaType`: "image", "video", "document" or "other"; none for every file.
    explicit MediaLibraryArea(std::optional<QString> mediaType, QObject *parent = nullptr);

    // The categories, the first page and, on the all-files page, the counters.
    void start();

    const std::optional<QString> &mediaType() const { return mediaType_; }
    bool isAllPage() const { return !mediaType_; }
    bool isImagesPage() const { return mediaType_ == media::kImage; }

    const QList<MediaFile> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    // None until the counters came (never on a page of one kind).
    const std::optional<MediaStats> &stats() const { return stats_; }
    MediaCategoriesArea *categories() const { return categories_; }

    const std::optional<qint64> &categoryFilter() const { return categoryId_; }
    const std::optional<QString> &fileTypeFilter() const { return fileType_; }
    const QString &search() const { return search_; }

    // The query of a list page: page, limit, the kind's category, then each filter that is set.
    Query listQuery(int page) const;

    // Each reloads from the first page.
    void setCategoryFilter(std::optional<qint64> id);
    void setFileTypeFilter(std::optional<QString> fileType);
    void setSearch(const QString &text);
    void loadPage(int page);
    void loadStats();
    // The page on screen and, on the all-files page, the counters.
    void refreshAll();
    // After files were uploaded: the first page and, on the all-files page, the counters.
    void uploaded();

    // The file as the server has it now; the listed one when that cannot be read.
    QCoro::Task<MediaFile> fetchItem(MediaFile listed);
    QCoro::Task<std::optional<QString>> saveItem(qint64 id, MediaEdit edit);
    QCoro::Task<std::optional<QString>> removeItem(qint64 id);
    // Asks for a picture in `style`; the first page is read again once the server took it.
    QCoro::Task<std::optional<QString>> generateAiImage(QString style, QString prompt);

    // The file's address on the server's origin (see media::fullUrl).
    static QString fullUrl(const QString &address);
    // The file, from its path on our origin or from another host as it is
    // (without our credentials), kept on disk for a save of any size; the
    // failure's text in its place.
    static QCoro::Task<Fetched<RawDownload>> fetchFile(QString fileUrl);

Q_SIGNALS:
    // The list (its rows, loading, failure, pages) or a filter.
    void changed();
    void statsChanged();

private:
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket);

    std::optional<QString> mediaType_;
    std::optional<qint64> categoryId_;
    std::optional<QString> fileType_;
    QString search_;
    RowList<MediaFile> list_;
    std::optional<MediaStats> stats_;
    utils::LatestLoad statsLoads_;
    MediaCategoriesArea *categories_;
};

namespace media {

inline const QString kLibraryPath = QStringLiteral("/media");
inline const QString kStatsPath = QStringLiteral("/media/stats");
inline const QString kUploadPath = QStringLiteral("/media/upload");
inline const QString kAiImagePath = QStringLiteral("/media/generate-ai-image");
QString filePath(qint64 id);

} // namespace media
