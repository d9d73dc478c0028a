#pragma once
// The company's suppliers a page at a time (search, status filter, the page
// size the server answers with), the latest load winning; a supplier read
// for its form, the next code proposed for a new one, and the saves and the
// archive, each ending with the text to show or nothing. Changes reload the
// page shown.

#include "api/request_types.h"
#include "models/readers.h"
#include "models/suppliers_rows.h"
#include "services/row_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// What the supplier form holds when it saves.
struct SupplierInput {
    QString name;
    QString code;
    QString legalName;
    QString status;
    QString taxNumber;
    QString email;
    QString phone;
    QString website;
    QString currency;
    bool preferred = false;
    QString notes;
    SupplierAddress address;
};

namespace suppliers {

inline const QString kRoot = QStringLiteral("/company/suppliers");
inline constexpr int kPageSize = 20;

QString supplierPath(qint64 id);
// The trimmed text, or null when nothing is left: the shared writer, under the module's name.
using models::trimmedOrNull;
// The translation of `key` with {e} the failure's text.
QString withError(const char *key, const QString &error);
// The body of a save: twelve keys in order, blank texts as null, the address an object of three.
Json supplierBody(const SupplierInput &input);
// Pages of `size` rows for `total`, at least 1.
int pagesOf(qint64 total, int size);
// Adds the module's list filters: the trimmed search and the status, each when set.
void appendFilters(Query &query, const QString &search, const QString &status);

} // namespace suppliers

class SuppliersArea final : public QObject
{
    Q_OBJECT
public:
    explicit SuppliersArea(QObject *parent = nullptr);

    const QList<SupplierRow> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    qint64 total() const { return list().total(); }
    int page() const { return list().page(); }
    int pageSize() const { return list().pageSize(); }
    int pages() const { return list().pages(); }
    bool isLoading() const { return list().isLoading(); }
    std::optional<QString> error() const { return list().error(); }
    QString search() const { return search_; }
    QString status() const { return status_; }

    // Both change the query and load page 1.
    void setSearch(const QString &search);
    void setStatus(const QString &status);

    void start() { load(1); }
    void load(int page);
    QCoro::Task<> loadNow(int page);
    // The page a failure kept from being shown, again.
    void retry() { list_.loader().retry(); }

    // The stored supplier for its form; the failure's text when it cannot be read.
    QCoro::Task<Fetched<Json>> fetchOne(qint64 id);
    // The server's proposal of the next supplier code, "" when it has none or fails.
    QCoro::Task<QString> nextCode();
    // POST for a new supplier, PUT for a stored one; the page then reloads.
    QCoro::Task<std::optional<QString>> save(SupplierInput input, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> archive(qint64 id);

Q_SIGNALS:
    void changed();

private:
    Query queryOf(int page) const;

    QString search_;
    QString status_;
    RowList<SupplierRow> list_;
};
