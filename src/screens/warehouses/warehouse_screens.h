#pragma once
// What the warehouse pages share: the loader of their pick lists, the reading
// of typed numbers, the drop-downs over server rows, the row menu button and
// the frame of their small forms.

#include "api/api_client.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QColor;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QWidget;
class QMenu;
class QToolButton;

namespace warehouse_screens {

// The JSON objects of a list's "data"; an empty list on any failure.
QCoro::Task<QList<Json>> loadList(QString path, Query query = {});
// The first 200 products, the pick list of the stock and transfer forms.
QCoro::Task<QList<Json>> loadProducts();

// A typed decimal number: none when the trimmed text is empty or no number.
std::optional<double> parseDecimal(const QString &text);
// A JSON value as the text a number field starts with ("" when missing).
QString fieldText(const Json &value);

// A drop-down of rows by their integer "id", each shown as `label(row)`; with
// `noneLabel` a first item without a value. Selects `current` when a row has it.
QComboBox *idChoice(const char *name, const QString &caption, const QList<Json> &rows,
                    const std::function<QString(const Json &)> &label,
                    const std::optional<QString> &noneLabel, std::optional<qint64> current);
// The chosen id of an idChoice; none for its first, valueless item.
std::optional<qint64> chosenId(const QComboBox *box);
// A drop-down of codes shown as they are, `current` selected.
QComboBox *codeChoice(const char *name, const QString &caption, const QStringList &codes, const QString &current);

// The card of a row in the narrow layout: an icon, a title over a muted
// subtitle (one line each), and what stands at its end.
QWidget *rowCard(const QString &icon, const QColor &iconColor, const QString &title, const QString &subtitle,
                 QWidget *trailing = nullptr);
// "product_name" ("—" when missing), then " / " + "variant_name" when there is one.
QString productText(const Json &row);
// The non-empty parts joined by " · ".
QString joinParts(const QStringList &parts);

// The text of the ApiException the request ends in, or none when it succeeds.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<Json> request);

// A row of Cancel (named `cancelName`, closing the route around `owner`) and
// then `primary`, at the end.
QHBoxLayout *dialogButtons(QWidget *owner, const char *cancelName, QPushButton *primary);

// The "more" button that pops `menu` up under itself.
QToolButton *menuButton(const QString &objectName, const std::function<QMenu *()> &menu);

} // namespace warehouse_screens

// The warehouse filter of the stock, movement and transfer lists: "all
// warehouses", then the company's warehouses once they have loaded.
class WarehouseFilter final : public QWidget
{
    Q_OBJECT
public:
    explicit WarehouseFilter(const char *name, QWidget *parent = nullptr);

    // The warehouses it offers (empty until loaded, and when they cannot be).
    QList<Json> warehouses() const { return warehouses_; }
    std::optional<qint64> chosen() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();

    QComboBox *box_;
    QList<Json> warehouses_;
};

// A small form of the warehouse pages: its fields over Cancel and Save. The
// save runs through FormFrame: the form stays open, busy, until the server
// said yes, and a refusal shows its text with the input kept.
class WarehouseForm : public FormFrame
{
    Q_OBJECT
protected:
    WarehouseForm(const char *objectName, FormSave::Target target, QWidget *parent);
    // Puts the title, the fields and the two buttons in place.
    void setForm(const QString &title, QWidget *fields, QWidget *first);
};

// Registers the pages of the warehouse area with the navigation.
void registerWarehouseScreens();
