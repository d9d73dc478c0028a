#include "areas/finance/categories_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"
#include "models/readers.h"

#include <QPointer>

using namespace finance;

CategoriesArea::CategoriesArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); }) {}

void CategoriesArea::reload()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "finance categories");
}

QCoro::Task<> CategoriesArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> CategoriesArea::fetch(utils::LatestLoad::Ticket ticket)
{
    const auto read = [](const Json &reply) {
        QList<FinanceCategory> active;
        for (const FinanceCategory &category : models::dataRows(reply, &FinanceCategory::fromJson)) {
            if (category.isActive)
                active.append(category);
        }
        return active;
    };
    // A failed load keeps the list's last content.
    return api::latestFetch<QList<FinanceCategory>>(std::move(ticket), ApiClient::instance().get(paths::categories), read,
                                                    [this](Fetched<QList<FinanceCategory>> active) {
                                                        loading_ = false;
                                                        if (active.ok())
                                                            categories_ = std::move(active.value);
                                                    });
}

QCoro::Task<std::optional<QString>> CategoriesArea::add(QString name, QString kind)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    QPointer self(this);
    Json body = Json::object();
    body["name"] = trimmed;
    body["kind"] = kind;
    try {
        co_await ApiClient::instance().post(paths::categories, std::move(body));
    } catch (const ApiException &e) {
        co_return finErrorMessage(e);
    }
    if (self)
        reload();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CategoriesArea::remove(qint64 id)
{
    QPointer self(this);
    const QString path = paths::of(paths::categories, id);
    try {
        co_await ApiClient::instance().del(path);
    } catch (const ApiException &e) {
        co_return finErrorMessage(e);
    }
    if (self)
        reload();
    co_return std::nullopt;
}
