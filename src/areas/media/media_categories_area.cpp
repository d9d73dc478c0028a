/*
 * Keeps the media categories in step with the server, reading them again after each accepted save
 * or delete. The constructor gives the load object its fetch once; reload() then starts it without
 * waiting, while load() returns a task to await. Each fetch clears the last error first, and its
 * outcome sets the error and, on success, the rows.
 */
#include "areas/media/media_categories_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "models/readers.h"


namespace media {

QString categoryPath(qint64 id) { return kCategoriesPath + u'/' + QString::number(id); }

} // namespace media

MediaCategoriesArea::MediaCategoriesArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "media categories");
}

void MediaCategoriesArea::reload() { loads_.start(); }

QCoro::Task<> MediaCategoriesArea::load() { return loads_.run(); }

QCoro::Task<> MediaCategoriesArea::fetch(utils::LatestLoad::Ticket ticket)
{
    // Cleared and announced before the reply comes, so an old failure does not stand beside a new
    // load.
    error_.reset();
    Q_EMIT changed();
    // A failure leaves the former categories in place.
    return api::latestFetch<QList<MediaCategory>>(std::move(ticket), ApiClient::instance().get(media::kCategoriesPath),
                                                  &media::readCategories, [this](Fetched<QList<MediaCategory>> categories) {
                                                      error_ = categories.failure;
                                                      // Leaving here also keeps loaded_: false after a
                                                      // failed first load, still true when a later one
                                                      // fails.
                                                      if (!categories.ok())
                                                          return;
                                                      rows_ = std::move(categories.value);
                                                      // Set for an empty list too, which tells "no
                                                      // categories" from "not read yet".
                                                      loaded_ = true;
                                                  });
}

QCoro::Task<std::optional<QString>> MediaCategoriesArea::save(MediaCategoryInput input, std::optional<qint64> id)
{
    // Id 5 is a PUT to /media/categories/5; no id is a POST to /media/categories.
    const QString path = id ? media::categoryPath(*id) : media::kCategoriesPath;
    return api::reloadWhenTaken(api::refusalOf(api::putOrPost(id.has_value(), path, media::categoryBody(input))), this,
                                [this] { reload(); });
}

QCoro::Task<std::optional<QString>> MediaCategoriesArea::remove(qint64 id)
{
    const QString path = media::categoryPath(id);
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(path)), this, [this] { reload(); });
}
