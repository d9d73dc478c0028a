/*
 * Keeps the list of active categories and fetches it whole after a change instead of editing it in
 * place, so the list shown comes from a server reply. Adding sends the trimmed name and then
 * starts a reload without waiting for it. A fetch applies its result only while the object lives
 * and its ticket is still the current one.
 */
#include "areas/finance/categories_area.h"

#include "api/api_client.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_paths.h"
#include "areas/finance/finance_save.h"
#include "models/readers.h"

#include <QPointer>

using namespace finance;

CategoriesArea::CategoriesArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "finance categories");
}

void CategoriesArea::reload() { loads_.start(); }

QCoro::Task<> CategoriesArea::load() { return loads_.run(); }

QCoro::Task<> CategoriesArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const std::optional<QList<FinanceCategory>> active = co_await fetchActive(paths::categories, &FinanceCategory::fromJson);
    // The object is checked first, as the members below are gone with it. An outdated load also
    // leaves loading_ alone, so the flag falls when the current load ends.
    if (!self || !ticket.current())
        co_return;
    loading_ = false;
    // A failed load keeps the list's last content.
    if (active)
        categories_ = *active;
}

QCoro::Task<std::optional<QString>> CategoriesArea::add(QString name, QString kind)
{
    const QString trimmed = name.trimmed();
    // A blank name gives the same empty answer as a successful add, so no error is shown.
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
    return api::reloadWhenTaken(deleteRecord(paths::categories, id, RefusalText::translated), this, [this] { reload(); });
}
