#pragma once
// The in-place manager of one entity type's custom fields, a card of a settings
// page: the table of every field (active or not) with their flags, and adding,
// editing, reordering, (de)activating and deleting them on the server.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class CustomFieldsArea;
struct CustomFieldRow;
class QFrame;
class QVBoxLayout;

// What the placer gives the section; the keys are translation keys.
struct CustomFieldsInlineConfig {
    QString entityType;
    QString titleKey;
    QString descriptionKey;
    QString icon;                 // a Material icon name
    QString showInListKey;
    QString labelPlaceholderKey;
    QString keyPlaceholderKey;
    QString deleteConfirmKey;
    bool canManage = false;

    static CustomFieldsInlineConfig customers(bool canManage);
    static CustomFieldsInlineConfig products(bool canManage);
};

class CustomFieldsInlineSection final : public QWidget
{
    Q_OBJECT
public:
    explicit CustomFieldsInlineSection(CustomFieldsInlineConfig config, QWidget *parent = nullptr);

    // The rows of the last successful load.
    const QList<CustomFieldRow> &fields() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildBody();
    QWidget *table();
    void addDataRow(class QGridLayout *grid, int gridRow, int index);
    void snack(const QString &message);

    QCoro::Task<> openForm(std::optional<Json> row);
    QCoro::Task<> remove(qint64 id);
    QCoro::Task<> toggleActive(qint64 id, bool active);
    QCoro::Task<> move(qint64 id, int step);

    CustomFieldsInlineConfig config_;
    CustomFieldsArea *area_;
    bool loadStarted_ = false;
    QVBoxLayout *bodySlot_ = nullptr;
    QWidget *body_ = nullptr;
};

namespace custom_fields_inline {

// The fourteen types the field dialog offers, in its order.
const QStringList &offeredTypes();
// The short text of a type's badge; a type outside the offered ones shows as it is.
QString typeBadge(const QString &type);

} // namespace custom_fields_inline
