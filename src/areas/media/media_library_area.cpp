/*
 * Runs one page of the media library: its list, its filters, its counters, and the work done on
 * single files. The constructor only wires the parts together; start() asks for the first data. A
 * filter setter stores its value and restarts the list at page 1, and the list calls listQuery for
 * what to send. List, categories and counters load independently of each other, the counters only
 * when the page was made without a media type.
 */
#include "areas/media/media_library_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "api/typed_query.h"
#include "areas/media/media_categories_area.h"
#include "models/readers.h"

#include <QPointer>

namespace media {

QString filePath(qint64 id) { return kLibraryPath + u'/' + QString::number(id); }

} // namespace media

// The categories object has this one as its Qt parent, which deletes it, so the raw pointer needs
// no delete.
MediaLibraryArea::MediaLibraryArea(std::optional<QString> mediaType, QObject *parent)
    : QObject(parent),
      mediaType_(std::move(mediaType)),
      list_(media::kLibraryPath, [this](int page) { return listQuery(page); }, &MediaFile::fromJson),
      categories_(new MediaCategoriesArea(this))
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void MediaLibraryArea::start()
{
    categories_->reload();
    list_.start(1);
    if (isAllPage())
        loadStats();
}

// On page 2, category 5 and file type "PDF" add category_id=5 and file_type=pdf to page=2 and
// limit=24.
Query MediaLibraryArea::listQuery(int page) const
{
    Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(kPageSize)}};
    // Not the user's filter: "category" follows from the page's media type, which stays as
    // constructed, while "category_id" below is the one chosen.
    if (const std::optional<QString> category = media::pageCategory(mediaType_))
        query.append({QStringLiteral("category"), *category});
    if (categoryId_)
        query.append({QStringLiteral("category_id"), QString::number(*categoryId_)});
    if (fileType_)
        query.append({QStringLiteral("file_type"), fileType_->toLower()});
    api::appendTyped(query, "search", search_);
    return query;
}

void MediaLibraryArea::setCategoryFilter(std::optional<qint64> id)
{
    categoryId_ = id;
    list_.start(1);
    // The filter itself has changed, so listeners are told here too, whatever the load reports.
    Q_EMIT changed();
}

void MediaLibraryArea::setFileTypeFilter(std::optional<QString> fileType)
{
    fileType_ = std::move(fileType);
    list_.start(1);
    Q_EMIT changed();
}

void MediaLibraryArea::setSearch(const QString &text)
{
    search_ = text;
    list_.start(1);
}

// Pages count from 1; 0 or -3 asks for page 1.
void MediaLibraryArea::loadPage(int page) { list_.start(qMax(1, page)); }

void MediaLibraryArea::loadStats()
{
    // Lets refreshAll() and uploaded() call this on any page without a test of their own.
    if (!isAllPage())
        return;
    statsLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchStats(std::move(ticket)); }, "media stats");
}

QCoro::Task<> MediaLibraryArea::fetchStats(utils::LatestLoad::Ticket ticket)
{
    // Taken before the wait, as the page may be destroyed before the reply arrives.
    QPointer self(this);
    const std::optional<Json> reply = co_await api::quietReply(ApiClient::instance().get(media::kStatsPath));
    if (!reply)
        co_return;   // the cards keep what they showed
    // Both must hold before a member is written: the object still exists, and no newer run has
    // taken over.
    if (!self || !ticket.current())
        co_return;
    const Json &data = models::member(*reply, "data");
    // A reply without a data object empties the counters, whereas a failed request above keeps
    // them.
    stats_ = data.is_object() ? std::optional<MediaStats>(MediaStats::fromJson(data)) : std::nullopt;
    Q_EMIT statsChanged();
}

// Stays where the user is: after an edit on page 3, page 3 is read again.
void MediaLibraryArea::refreshAll()
{
    loadPage(list_.loader().page());
    loadStats();
}

// Goes to page 1 instead of the page on screen, unlike refreshAll().
void MediaLibraryArea::uploaded()
{
    list_.start(1);
    loadStats();
}

// `listed` is taken by value, so it is still there to fall back on after the wait. A reply without
// a data object ends the same way as a failed request.
QCoro::Task<MediaFile> MediaLibraryArea::fetchItem(MediaFile listed)
{
    const QString path = media::filePath(listed.id);
    try {
        const Json reply = co_await ApiClient::instance().get(path);
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            co_return MediaFile::fromJson(data);
    } catch (const std::exception &) {
        // Any failure shows the file as the list has it.
    }
    co_return listed;
}

QCoro::Task<std::optional<QString>> MediaLibraryArea::saveItem(qint64 id, MediaEdit edit)
{
    const QString path = media::filePath(id);
    const Json body = media::editBody(edit);
    // A refused edit leaves the list and counters alone and only hands back the text.
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().put(path, body)), this, [this] { refreshAll(); });
}

QCoro::Task<std::optional<QString>> MediaLibraryArea::removeItem(qint64 id)
{
    const QString path = media::filePath(id);
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(path)), this, [this] { refreshAll(); });
}

QCoro::Task<std::optional<QString>> MediaLibraryArea::generateAiImage(QString style, QString prompt)
{
    const Json body = media::aiImageBody(style, prompt);
    // Returns to page 1, where an edit or a deletion stays on the page shown.
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().post(media::kAiImagePath, body)), this,
                                [this] { list_.start(1); });
}

QString MediaLibraryArea::fullUrl(const QString &address) { return media::fullUrl(address, ApiClient::instance().baseUrl()); }

QCoro::Task<Fetched<RawDownload>> MediaLibraryArea::fetchFile(QString fileUrl)
{
    // Worked out against the server's base address before the request is made, since the file may
    // lie on our origin or elsewhere.
    const QString path = media::downloadPath(fileUrl, ApiClient::instance().baseUrl());
    return api::fetched(ApiClient::instance().getPublicBytes(path, KeepIn::file));
}
