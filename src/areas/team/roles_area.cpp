/*
 * Reads single roles and the role templates, and keeps the list of roles with the removal of one.
 * The free functions turn replies into Fetched values, which carry either the result or a failure
 * text. RolesArea forwards its list's changes as a signal and reloads after a successful removal.
 */
#include "areas/team/roles_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>

namespace roles {

QString rolePath(qint64 id) { return kRoles + u'/' + QString::number(id); }

QCoro::Task<Fetched<RoleRow>> details(qint64 id)
{
    Fetched<RoleRow> role;
    try {
        const Json reply = co_await ApiClient::instance().get(rolePath(id));
        const Json &data = models::member(reply, "data");
        // A reply without an object fails with an empty text, so a caller cannot rely on having a
        // message to show.
        if (data.is_object())
            role.value = RoleRow::fromJson(data);
        else
            role.failure = QString();
    } catch (const std::exception &e) {
        role.failure = api::failureText(e);
    }
    co_return role;
}

QCoro::Task<Fetched<QList<RoleTemplate>>> templates()
{
    return api::fetched<QList<RoleTemplate>>(ApiClient::instance().get(kRoles + QStringLiteral("/templates")),
                                             [](const Json &reply) { return models::dataRows(reply, &RoleTemplate::fromJson); });
}

} // namespace roles

// The query callback ignores the page number and returns no pairs: roles are requested without
// paging or filters.
RolesArea::RolesArea(QObject *parent)
    : QObject(parent), list_(roles::kRoles, [](int) { return Query(); }, &RoleRow::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void RolesArea::reload() { list_.start(1); }

QCoro::Task<std::optional<QString>> RolesArea::remove(qint64 id)
{
    QPointer self(this);
    std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().del(roles::rolePath(id)));
    // Only this known refusal gets a translated text; others reach the caller in the words they
    // came with.
    if (refusal && refusal->toLower().contains(QStringLiteral("assigned to users")))
        refusal = i18n::tr("role.deleteAssigned");
    // A refused removal changed nothing, so the list is left alone.
    if (self && !refusal)
        reload();
    co_return refusal;
}
