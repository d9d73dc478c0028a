/*
 * Supplies a picker with the media categories and with the files of one chosen type and category.
 * start() asks for the categories; choose() records the selection and loads its files, and
 * loadFiles() loads them again as a task to await. Both file loads share one load object and read
 * the selection from the members. Changes to categories or files reach listeners through the same
 * signal.
 */
#include "areas/media/media_picker_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "areas/media/media_categories_area.h"

MediaPickerArea::MediaPickerArea(QObject *parent)
    : QObject(parent), categories_(new MediaCategoriesArea(this)), fileLoads_([this] { Q_EMIT changed(); })
{
    connect(categories_, &MediaCategoriesArea::changed, this, &MediaPickerArea::changed);
}

void MediaPickerArea::start()
{
    started_ = true;
    categories_->reload();
}

const QList<MediaCategory> &MediaPickerArea::categories() const { return categories_->rows(); }

// Counts as loading before start() as well, so an unread list is not taken for an empty one.
bool MediaPickerArea::isLoadingCategories() const { return !started_ || categories_->isLoading(); }

// "image" with category 5 gives "image_5"; without a category, "image_0".
QString MediaPickerArea::promptKey(const QString &mediaType, const std::optional<qint64> &categoryId)
{
    return mediaType + u'_' + QString::number(categoryId.value_or(0));
}

void MediaPickerArea::choose(const QString &mediaType, std::optional<qint64> categoryId)
{
    // The selection must be stored before the load starts, because fetchFiles takes it from these
    // members and not as arguments.
    mediaType_ = mediaType;
    categoryId_ = categoryId;
    chosen_ = true;
    fileLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchFiles(std::move(ticket)); }, "picker files");
}

QCoro::Task<> MediaPickerArea::loadFiles()
{
    return fileLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchFiles(std::move(ticket)); });
}

// Without a category the key is left out, so the query names only the type and the limit.
Query MediaPickerArea::filesQuery(const QString &mediaType, const std::optional<qint64> &categoryId)
{
    Query query{{QStringLiteral("media_type"), mediaType}};
    if (categoryId)
        query.append({QStringLiteral("category_id"), QString::number(*categoryId)});
    query.append({QStringLiteral("limit"), QString::number(kMaxFiles)});
    return query;
}

QString MediaPickerArea::pictureUrl(const MediaFile &file) { return ApiClient::instance().publicUrl(file.pictureAddress()); }

QCoro::Task<> MediaPickerArea::fetchFiles(utils::LatestLoad::Ticket ticket)
{
    // The former selection's files go at once, so they are not shown under the new one while it
    // loads.
    files_.clear();
    Q_EMIT changed();
    const std::function<QList<MediaFile>(const Json &)> read = [](const Json &reply) {
        return media::readFiles(reply, kMaxFiles);
    };
    const std::function<void(Fetched<QList<MediaFile>>)> apply = [this](Fetched<QList<MediaFile>> outcome) {
        files_ = std::move(outcome.value);   // a failure shows no files
    };
    const Query query = filesQuery(mediaType_, categoryId_);
    QCoro::Task<Json> request = ApiClient::instance().get(media::kPickerFilesPath, query);
    // Awaited here and not returned, so that `read` and `apply`, locals of this coroutine, live
    // until the load is done.
    co_await api::latestFetch(std::move(ticket), std::move(request), read, apply);
}
