#pragma once
// The price-list import wizard's data: the destination (an active supplier and
// one of its price lists, or a new one), the picked file and how to read it,
// the server's preview of the file with the mapping of its columns onto the
// import's target fields, the options, the commit of the previewed batch and
// the following of its import job. The server parses the file; the area
// uploads it, reads the answers into typed rows and hands the screens the
// text of every failure.
//
// The latest answer wins: price lists that arrive for a supplier no longer
// chosen are dropped. While a preview or a commit runs (its job polling
// included) the area is busy and starts no other.

#include "api/request_types.h"
#include "models/supplier_import.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <exception>
#include <optional>

namespace supplier_import {

// The wait before each job query and how many queries a commit makes at most.
struct Timings {
    std::chrono::milliseconds pollGap{1200};
    int pollAttempts = 12;
};

struct PickedFile {
    QString name;
    qint64 size = 0;
    QString path;
};

// What the result step says of the job it shows.
enum class Outcome { complete, failed, stillProcessing };

// The price-list choice that makes a new list.
inline const QString kNewPriceList = QStringLiteral("__new__");

} // namespace supplier_import

class SupplierImportArea final : public QObject
{
    Q_OBJECT
public:
    using Timings = supplier_import::Timings;

    explicit SupplierImportArea(QObject *parent = nullptr, Timings timings = Timings());
    ~SupplierImportArea() override;

    // Loads the active suppliers; a user who may not publish prices imports unpublished.
    void start();

    // 1 file and destination, 2 mapping, 3 result.
    int step() const { return step_; }
    bool isBusy() const { return busy_; }

    const QList<supplier_import::SupplierChoice> &suppliers() const { return suppliers_; }
    const QList<supplier_import::SupplierPriceList> &priceLists() const { return priceLists_; }
    const std::optional<QString> &supplierId() const { return supplierId_; }
    // An existing list's id, "" or none for no choice, or kNewPriceList.
    const std::optional<QString> &priceListChoice() const { return priceListChoice_; }
    const QString &newPriceListName() const { return newPriceListName_; }
    const std::optional<supplier_import::PickedFile> &file() const { return file_; }
    int headerRow() const { return headerRow_; }
    const QString &currency() const { return currency_; }
    const QStringList &sheetNames() const { return sheetNames_; }
    const std::optional<QString> &sheetName() const { return sheetName_; }
    const std::optional<QString> &batchId() const { return batchId_; }
    // The last preview: headers, sample rows, row errors and counts.
    const supplier_import::ImportPreview &previewData() const { return preview_; }
    // Grows each time a new preview replaces the one shown.
    int previewRevision() const { return previewRevision_; }
    const supplier_import::ImportMapping &mapping() const { return mapping_; }
    const QString &duplicatePolicy() const { return duplicatePolicy_; }
    const QString &importMode() const { return importMode_; }
    bool publish() const { return publish_; }
    const std::optional<supplier_import::ImportJob> &result() const { return result_; }
    supplier_import::Outcome outcome() const { return outcome_; }

    // The chosen existing price list, when the supplier's loaded lists hold it.
    std::optional<supplier_import::SupplierPriceList> selectedPriceList() const;
    // A chosen list with a currency of its own imposes it.
    bool currencyLocked() const;
    QString effectiveCurrency() const;
    bool hasCurrencyMismatch() const { return preview_.currencyMismatch; }
    // Whether the mapping or options differ from those the batch in hand was previewed with.
    bool mappingChanged() const;
    // The text fields of the preview upload, in the order the server reads them.
    Query multipartFields() const;
    // The body of the commit request.
    Json commitBody() const;
    // What stops a commit, in order (translated); empty when it may go.
    QStringList mappingProblems() const;
    QStringList ignoredColumns() const;
    // The first thing step 1 still lacks (translated), or none.
    std::optional<QString> destinationProblem() const;

    void chooseSupplier(const QString &id);
    void choosePriceList(const QString &choice);
    void setNewPriceListName(const QString &name) { newPriceListName_ = name; }
    // Keeps the file to upload; a new file needs a new preview and has sheets of its own.
    void setFile(const QString &path);
    // The typed header row: the integer it reads as, else 1.
    void setHeaderRowText(const QString &text);
    void setCurrency(const std::optional<QString> &currency);
    void setSheetName(const QString &name);
    // Maps a target field to a column; an empty column leaves the field out.
    void mapColumn(const QString &fieldKey, const QString &column);
    void setDuplicatePolicy(const QString &policy);
    void setImportMode(const QString &mode);
    void setPublish(bool publish);
    // From the mapping back to the file step, keeping everything.
    void back();
    // From the result to a new import of the same destination and options.
    void reset();

    // Uploads the file for a preview and moves to the mapping; the text to
    // show when it cannot, or none.
    QCoro::Task<std::optional<QString>> preview();
    // Commits the previewed batch (previewing again first when the mapping or
    // options changed) and follows its job to the result; the text to show
    // when it cannot, or none.
    QCoro::Task<std::optional<QString>> commit();

    // The text of an import failure: the message of a known server code, else
    // the server's text, else the failure's own.
    static QString failureText(const std::exception &failure);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetchSuppliers(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchPriceLists(QString supplierId, utils::LatestLoad::Ticket ticket);
    QCoro::Task<Json> runPreview();
    // Takes a preview reply in; the failure text when it cannot be used.
    std::optional<QString> takePreview(const Json &reply, const QString &missingBatchKey, bool rebuildMapping);
    void populateSheets(const supplier_import::ImportPreview &preview);
    QString jobPath() const;
    QCoro::Task<> pollOnce();
    void finish(const supplier_import::ImportJob &job, supplier_import::Outcome outcome);
    void setBusy(bool busy);
    // False while another step runs; else the area is busy from now on.
    bool beginWork();
    // The end of a preview or commit: not busy, and its failure (if any) in the text of `textKey`.
    std::optional<QString> endWork(const std::optional<QString> &failure, const QString &textKey);

    Timings timings_;
    int step_ = 1;
    bool busy_ = false;
    QList<supplier_import::SupplierChoice> suppliers_;
    QList<supplier_import::SupplierPriceList> priceLists_;
    std::optional<QString> supplierId_;
    std::optional<QString> priceListChoice_;
    QString newPriceListName_;
    std::optional<supplier_import::PickedFile> file_;
    int headerRow_ = 1;
    QString currency_ = QStringLiteral("AMD");
    QStringList sheetNames_;
    std::optional<QString> sheetName_;
    std::optional<QString> batchId_;
    supplier_import::ImportPreview preview_;
    int previewRevision_ = 0;
    supplier_import::ImportMapping mapping_;
    // What the batch in hand was previewed with.
    QString previewedPolicy_ = QStringLiteral("update");
    QString previewedMode_ = QStringLiteral("merge");
    std::optional<QString> previewedSheet_;
    QString duplicatePolicy_ = QStringLiteral("update");
    QString importMode_ = QStringLiteral("merge");
    bool publish_ = true;
    std::optional<supplier_import::ImportJob> result_;
    supplier_import::Outcome outcome_ = supplier_import::Outcome::complete;

    // The job of the commit reply while its queries run, and how many ran.
    supplier_import::ImportJob pendingJob_;
    int polls_ = 0;
    QTimer pollTimer_;

    utils::LatestLoad supplierLoads_;
    utils::LatestLoad priceListLoads_;
};
