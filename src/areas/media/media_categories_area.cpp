#include "areas/media/media_categories_area.h"

#include "api/api_client.h"
#include "models/readers.h"

#include <QPointer>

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
    QPointer self(this);
    error_.reset();
    Q_EMIT changed();
    Json reply;
    std::optional<QString> failure;
    try {
        reply = co_await ApiClient::instance().get(media::kCategoriesPath);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        error_ = failure;
        co_return;
    }
    try {
        rows_ = media::readCategories(reply);
        loaded_ = true;
    } catch (const models::FormatError &e) {
        error_ = api::failureText(e);
    }
}

QCoro::Task<std::optional<QString>> MediaCategoriesArea::save(MediaCategoryInput input, std::optional<qint64> id)
{
    QPointer self(this);
    const Json body = media::categoryBody(input);
    QCoro::Task<Json> request = id ? ApiClient::instance().put(media::categoryPath(*id), body)
                                   : ApiClient::instance().post(media::kCategoriesPath, body);
    const std::optional<QString> refusal = co_await api::refusalOf(std::move(request));
    if (self && !refusal)
        reload();
    co_return refusal;
}

QCoro::Task<std::optional<QString>> MediaCategoriesArea::remove(qint64 id)
{
    QPointer self(this);
    const QString path = media::categoryPath(id);
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().del(path));
    if (self && !refusal)
        reload();
    co_return refusal;
}
