#pragma once
// The page editor's media picker: the library's categories (a failure leaves
// none, without a word), and the files of one kind in the category chosen, a
// hundred at most, the reply for the latest choice winning (a failure shows
// none). Each file keeps the object the server sent beside its typed fields:
// the editor hands the chosen ones to the assistant whole.

#include "api/request_types.h"
#include "models/media.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class MediaCategoriesArea;

class MediaPickerArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 100;

    explicit MediaPickerArea(QObject *parent = nullptr);

    // Loads the categories.
    void start();
    const QList<MediaCategory> &categories() const;
    bool isLoadingCategories() const;

    // The kind and category on screen; "image" and none until one is chosen.
    const QString &mediaType() const { return mediaType_; }
    const std::optional<qint64> &categoryId() const { return categoryId_; }
    bool hasChoice() const { return chosen_; }
    // The key of the instruction for what is on screen: the kind, "_" and the category (0 for none).
    QString promptKey() const { return promptKey(mediaType_, categoryId_); }
    static QString promptKey(const QString &mediaType, const std::optional<qint64> &categoryId);

    const QList<MediaFile> &files() const { return files_; }
    bool isLoadingFiles() const { return fileLoads_.isRunning(); }
    // Shows the files of a kind in a category.
    void choose(const QString &mediaType, std::optional<qint64> categoryId);
    QCoro::Task<> loadFiles();
    static Query filesQuery(const QString &mediaType, const std::optional<qint64> &categoryId);
    // The picture of a file's tile on the server's origin: its thumbnail, else the file itself.
    static QString pictureUrl(const MediaFile &file);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetchFiles(utils::LatestLoad::Ticket ticket);

    MediaCategoriesArea *categories_;
    bool started_ = false;
    QString mediaType_ = media::kImage;
    std::optional<qint64> categoryId_;
    bool chosen_ = false;
    QList<MediaFile> files_;
    utils::LatestLoad fileLoads_;
};

namespace media {

inline const QString kPickerFilesPath = QStringLiteral("/media/files");

} // namespace media
