#pragma once
// The company's roles: the list ("/roles", one reply, no query), one role's
// details, the template gallery and the delete. A delete refused because
// users still hold the role says so in the catalogue's words.

#include "api/request_types.h"
#include "models/roles.h"
#include "services/row_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace roles {
inline const QString kRoles = QStringLiteral("/roles");
QString rolePath(qint64 id);
// The role's details; the caller shows the row itself when they fail.
QCoro::Task<Fetched<RoleRow>> details(qint64 id);
QCoro::Task<Fetched<QList<RoleTemplate>>> templates();
} // namespace roles

class RolesArea final : public QObject
{
    Q_OBJECT
public:
    explicit RolesArea(QObject *parent = nullptr);

    const QList<RoleRow> &roles() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }

    void reload();
    // DELETE; the list again once it went. "assigned to users" in the
    // refusal gives "role.deleteAssigned".
    QCoro::Task<std::optional<QString>> remove(qint64 id);

Q_SIGNALS:
    void changed();

private:
    RowList<RoleRow> list_;
};
