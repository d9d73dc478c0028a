/*
 * GET loaders that each pair a path with a reader and hand both to one template, so replies and
 * failures are handled in a single place. The logo alone needs work after its load, and the flag
 * address is built without any request.
 */
#include "areas/company/setting_card_loads.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "models/readers.h"

namespace setting_card_loads {

namespace {

// One GET read by `read`; any failure is its text.
template<typename T, typename Read>
QCoro::Task<Fetched<T>> fetched(const QString &path, Read read)
{
    return api::fetched<T>(ApiClient::instance().get(path), std::move(read));
}

} // namespace

QCoro::Task<Fetched<QList<helpdesk::Form>>> helpdeskForms()
{
    return fetched<QList<helpdesk::Form>>(QStringLiteral("/custom-forms"), helpdesk::activeForms);
}

QCoro::Task<Fetched<QList<task_settings::Person>>> callAssignees()
{
    return fetched<QList<task_settings::Person>>(QStringLiteral("/calls/assignees"), helpdesk::assignees);
}

QCoro::Task<Fetched<QList<task_settings::Person>>> approvers()
{
    return fetched<QList<task_settings::Person>>(QStringLiteral("/tasks/meta"), task_approval::approvers);
}

QCoro::Task<Fetched<QString>> companyLogoUrl()
{
    Fetched<QString> logo = co_await fetched<QString>(QStringLiteral("/company/profile"), [](const Json &reply) {
        const Json &data = models::member(reply, "data");
        return data.is_object() ? models::textAt(data, "logo_url").trimmed() : QString();
    });
    // An empty logo skips publicUrl and stays "", so the caller can still tell that there is none.
    // A failed load passes through unchanged.
    if (logo.ok() && !logo.value.isEmpty())
        logo.value = ApiClient::instance().publicUrl(logo.value);
    co_return logo;
}

QUrl flagUrl(const QString &code)
{
    const QString base = ApiClient::instance().baseUrl();
    // Without an origin the join would give a bare path, so the result is an empty QUrl instead.
    // The code is upper-cased: "de" ends in "/images/flags/DE.svg".
    if (base.isEmpty())
        return {};
    return QUrl(base + QStringLiteral("/images/flags/") + code.toUpper() + QStringLiteral(".svg"));
}

} // namespace setting_card_loads
