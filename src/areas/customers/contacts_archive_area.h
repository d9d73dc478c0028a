#pragma once
// The archive of deleted contacts: where its list lives and the restore of one.

#include <QCoroTask>
#include <QString>
#include <optional>

namespace contacts_archive_area {

// The list of deleted contacts (paged by the list over it).
QString listPath();
// Brings the contact back: the server's refusal text, or nothing.
QCoro::Task<std::optional<QString>> restore(qint64 id);

} // namespace contacts_archive_area
