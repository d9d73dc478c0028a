#include "areas/customers/contacts_archive_area.h"

#include "api/api_client.h"

namespace contacts_archive_area {

QString listPath() { return QStringLiteral("/contacts/archive"); }

QCoro::Task<std::optional<QString>> restore(qint64 id)
{
    try {
        co_await ApiClient::instance().post(QStringLiteral("/contacts/") + QString::number(id) + QStringLiteral("/restore"));
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    co_return std::nullopt;
}

} // namespace contacts_archive_area
