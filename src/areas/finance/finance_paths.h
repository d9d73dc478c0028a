#pragma once
// The REST paths of the finance area.

#include <QString>

namespace finance::paths {

inline const QString overview = QStringLiteral("/finance/overview");
inline const QString accounts = QStringLiteral("/finance/accounts");
inline const QString categories = QStringLiteral("/finance/categories");
inline const QString recurring = QStringLiteral("/finance/recurring");
inline const QString transactions = QStringLiteral("/finance/transactions");
inline const QString transactionsExport = QStringLiteral("/finance/transactions/export");
inline const QString transactionsImport = QStringLiteral("/finance/transactions/import");
inline const QString taxes = QStringLiteral("/finance/taxes");
inline const QString taxesExport = QStringLiteral("/finance/taxes/export");
inline const QString salaries = QStringLiteral("/finance/salaries");
inline const QString salariesExport = QStringLiteral("/finance/salaries/export");
inline const QString employees = QStringLiteral("/finance/employees");
inline const QString generateSalaries = QStringLiteral("/finance/employees/generate-salaries");
inline const QString workTypes = QStringLiteral("/finance/work-types");
inline const QString workEntries = QStringLiteral("/finance/work-entries");

// A record of a collection: path + "/" + id.
inline QString of(const QString &collection, qint64 id) { return collection + u'/' + QString::number(id); }
// What an action on a record posts to: the record's path + "/" + action ("pay", "post-now").
inline QString action(const QString &collection, qint64 id, const char *name)
{
    return of(collection, id) + u'/' + QLatin1String(name);
}
// An employee's period report, and the generation of its salary.
inline QString employeeReport(qint64 id) { return of(employees, id) + QStringLiteral("/report"); }
inline QString generateSalary(qint64 id) { return of(employees, id) + QStringLiteral("/generate-salary"); }

} // namespace finance::paths
