#pragma once
// The settings of an autonumber custom field: its series (prefix, label,
// digits, first number), the yearly counter and the product fills, read from
// and written to the field's "options" object. For a saved field the editor
// also shows the server's counters and can re-synchronise them.

#include "models/autonumber.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class AutonumberArea;
class QBoxLayout;
class QPushButton;
class ProgressSpinner;

struct AutonumberSeries {
    QString prefix;
    QString label;
    int pad = 4;
    int start = 1;
};

class AutonumberEditorController
{
public:
    // The field's stored options, or none for a new field.
    explicit AutonumberEditorController(const std::optional<Json> &options = std::nullopt);

    // The options object, or none with `error` set (no usable series, or two
    // series with the same key).
    std::optional<Json> toJson();
    // The key a pending record value names: the trimmed prefix with everything
    // but A-Z, a-z, 0-9, "_" and "-" removed.
    static QString keyFor(const QString &prefix);

    QList<AutonumberSeries> series;   // never empty
    bool yearly = false;
    bool fillName = false;
    bool fillSku = false;
    std::optional<QString> error;
};

class AutonumberEditor final : public QWidget
{
    Q_OBJECT
public:
    // `fieldId` is set for a saved field: only then are counters and sync offered.
    AutonumberEditor(std::shared_ptr<AutonumberEditorController> controller, bool isProduct,
                     std::optional<qint64> fieldId = std::nullopt, QWidget *parent = nullptr);

    // The server's counters of a saved field (none for a new one).
    const QList<AutonumberCounter> &counters() const;

private:
    QWidget *seriesRow(int index);
    void rebuildRows();
    void rebuildCounters();
    void showSyncing(bool syncing);
    QCoro::Task<> sync();

    std::shared_ptr<AutonumberEditorController> controller_;
    bool isProduct_;
    std::optional<qint64> fieldId_;
    AutonumberArea *autonumber_ = nullptr;
    QBoxLayout *rows_ = nullptr;
    QWidget *countersBox_ = nullptr;
    QPushButton *syncButton_ = nullptr;
    ProgressSpinner *syncSpinner_ = nullptr;
};
