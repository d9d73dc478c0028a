#pragma once
// Sales estimates as their pages show them, read once per reply with the
// supplier module's lenient readers: a row of the list, a page of rows with
// its counters, the statistics, one estimate as the view shows it (the
// server's figures) and as the editor loads it (its fields, lock version and
// lines). Also the statuses: their labels, their tones and the changes each
// one offers.

#include "models/estimate_lines.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace supplier_common {
enum class StatusTone;
}

namespace estimates {

// Past this a page's or a view's list is cut.
inline constexpr int kMaxRows = 5000;

// The status a record shows: its "status" text, "draft" when it has none.
QString statusOf(const Json &record);
// The label of one of the five statuses, else the status text itself.
QString statusLabel(const QString &status);
supplier_common::StatusTone statusTone(const QString &status);
// The statuses a change may lead to, in the order the view offers them:
// a draft may be sent or expire, a sent one accepted, rejected or expire.
QStringList nextStatuses(const QString &status);
// Only a draft may be edited or deleted.
inline bool isDraft(const QString &status) { return status == u"draft"; }

// First and last name joined, else the company, else "est.noCustomer".
QString customerName(const Json &estimate);
// A sum with two decimals in `currency`; a missing one counts 0.
QString money(const std::optional<double> &amount, const QString &currency);
// A page of the list in the shape of every list page: at most kMaxRows rows
// (under "data" or its "items") under "data", the counters the pagination has
// in "pagination". A pagination of another kind than an object is no page (a
// format error).
Json listPage(const Json &reply);

} // namespace estimates

struct EstimateRow {
    qint64 id = 0;
    QString status;
    QString number;     // "—" when the record has none; an empty one stays empty
    QString customer;
    QString project;    // the project name, else the title, else "—"
    qint64 itemsCount = 0;
    std::optional<double> total;
    QString currency;   // "AMD" when none
    std::optional<QString> validUntil;

    static EstimateRow fromJson(const Json &record);
};

struct AcceptedTotal {
    std::optional<double> amount;
    QString currency;   // "AMD" when none
};

struct EstimateStats {
    qint64 total = 0;
    qint64 draft = 0;
    qint64 sent = 0;
    qint64 accepted = 0;
    QList<AcceptedTotal> acceptedTotals;

    static EstimateStats fromData(const Json &data);
    // Every currency's sum of the accepted estimates, joined with " · " (two or more with
    // their spaces unbreakable: a narrow card wraps only between sums); "0" when none.
    QString acceptedValue() const;
};

// A line of an estimate as the server priced it.
struct EstimateViewLine {
    QString description;   // "—" when none
    QString supplierName;
    QString supplierSku;
    std::optional<double> quantity;
    QString unit;
    std::optional<double> saleTotal;
};

// One estimate as the view shows it.
struct EstimateDetail {
    QString number;
    QString status;
    QString currency;      // "AMD" when none
    QString title;         // "—" when none
    QString customer;
    QString projectName;
    std::optional<QString> validUntil;
    QList<EstimateViewLine> lines;
    std::optional<double> materialTotal;
    std::optional<double> overheadTotal;
    std::optional<double> markupTotal;
    std::optional<double> taxTotal;
    std::optional<double> totalAmount;
    QString customerNotes;

    static EstimateDetail fromJson(const Json &estimate);
};

// The estimate's own texts, as typed.
enum class EstimateField { title, projectName, projectAddress, notes, customerNotes, validUntil };

// The estimate's own values, as the editor loads and edits them.
struct EstimateFields {
    QString title;
    QString projectName;
    QString projectAddress;
    QString notes;
    QString customerNotes;
    QString validUntil;   // "yyyy-MM-dd" or ""
    QString baseCurrency = QStringLiteral("AMD");
    std::optional<QString> contactId;

    QString &text(EstimateField field);
};

// One estimate as the editor loads it.
struct EstimateRecord {
    QString status;
    EstimateFields fields;   // the base currency "AMD" when none
    qint64 lockVersion = 0;
    QList<EstimateLine> lines;

    // An element of its "items" that is no object makes it no record (a
    // format error): a save would drop that line.
    static EstimateRecord fromJson(const Json &estimate);
};
