#pragma once
// One sales estimate being made or changed: the reference data its lines are
// chosen from, then (for a stored one) the estimate with its lock version;
// its fields and lines as typed; each line's costing and the sums; and the
// save, POST for a new estimate and PUT with the lock version read for a
// stored one. Only a draft is edited. A save is offered only once what it
// would write over has loaded, so a failed load never overwrites the stored
// estimate with an empty form.

#include "models/estimate_lines.h"
#include "models/estimates.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class EstimateEditorArea final : public QObject
{
    Q_OBJECT
public:
    // No id: a new estimate.
    explicit EstimateEditorArea(std::optional<qint64> id, QObject *parent = nullptr);

    std::optional<qint64> id() const { return id_; }
    bool isLoading() const { return loading_; }
    // A new estimate once its load ended; a stored one once it and its lock version are in.
    bool canSave() const { return !loading_ && (!id_ || lockVersion_.has_value()); }
    std::optional<qint64> lockVersion() const { return lockVersion_; }
    const EstimateReference &reference() const { return reference_; }
    const EstimateFields &fields() const { return fields_; }
    const QList<EstimateLine> &lines() const { return lines_; }

    // Loads the reference data, then the estimate (Only a draft: else refusedEditing()).
    void start();
    QCoro::Task<> boot();

    void setText(EstimateField field, const QString &text);
    // An empty id is none.
    void setContact(const QString &id);
    // The currency amounts show in and new lines are costed in; lines made before keep theirs.
    void setCurrency(const QString &currency);

    void addLine();
    // The last line removed leaves a new empty one: there is always a line to fill.
    void removeLine(int index);
    void setLineText(int index, LineField field, const QString &text);
    void chooseSupplier(int index, const QString &id);
    void chooseCatalogItem(int index, const QString &id);
    void choosePrice(int index, const QString &id);

    EstimateTotals lineTotals(int index) const;
    EstimateTotals totals() const;

    // A title, at least one line, and a description and a quantity on each.
    bool readyToSave() const;
    // What a save sends: the estimate's fields, the lock version when one was read, the lines.
    Json body() const;
    // POST or PUT; the refusal's text (the form keeps everything), or nothing once saved.
    QCoro::Task<std::optional<QString>> save();

Q_SIGNALS:
    // The load state, the lines or a choice changed: views show everything again.
    void changed();
    // A number of a line changed: only the amounts change.
    void amountsChanged();
    // A load failed; the text to show.
    void loadFailed(const QString &text);
    // The estimate is no draft: the editor closes.
    void refusedEditing();

private:
    EstimateLine *lineAt(int index);

    std::optional<qint64> id_;
    bool loading_ = true;
    std::optional<qint64> lockVersion_;
    EstimateReference reference_;
    EstimateFields fields_;
    QList<EstimateLine> lines_;
};
