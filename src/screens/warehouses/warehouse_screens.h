#pragma once
// What the warehouse pages share: the frame of their lists, the reading of
// typed numbers, the drop-downs over pick lists, the row menu button and the
// frame of their small forms.

#include "models/warehouse.h"
#include "widgets/form/form_frame.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ListLoader;
class PagingBar;
class QColor;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QMenu;
class QToolButton;
class ResponsiveTable;
class StatusView;

namespace warehouse_screens {

// A typed decimal number: none when the trimmed text is empty or no number.
std::optional<double> parseDecimal(const QString &text);

// A drop-down of options by their id; with `noneLabel` a first item without
// a value. Selects `current` when an option has it.
QComboBox *idChoice(const char *name, const QString &caption, const QList<PickOption> &options,
                    const std::optional<QString> &noneLabel, std::optional<qint64> current);
// The chosen id of an idChoice; none for its first, valueless item.
std::optional<qint64> chosenId(const QComboBox *box);

// The card of a row in the narrow layout: an icon, a title over a muted
// subtitle (one line each), and what stands at its end.
QWidget *rowCard(const QString &icon, const QColor &iconColor, const QString &title, const QString &subtitle,
                 QWidget *trailing = nullptr);
// The non-empty parts joined by " · ".
QString joinParts(const QStringList &parts);
// The text, or "—" when it is none.
QString orDash(const std::optional<QString> &text);

// A row of Cancel (named `cancelName`, closing the route around `owner`) and
// then `primary`, at the end.
QHBoxLayout *dialogButtons(QWidget *owner, const char *cancelName, QPushButton *primary);

// The page's filled button of that name, text and white icon.
QPushButton *pageButton(const char *name, const QString &text, const QString &icon);

// The "more" button of the card of `row` that pops `menu` up under itself.
QToolButton *menuButton(const QString &objectName, const QString &row, const std::function<QMenu *()> &menu);

// The body of a list page: the title with the page's buttons and a refresh
// ("listRefresh"), what stands between it and the rows, the rows in a card
// (a table, or cards when narrow) over the pager.
struct ListPage {
    ResponsiveTable *table = nullptr;
    StatusView *body = nullptr;
    PagingBar *pager = nullptr;

    // Fills `page` (its layout a column); `refresh` reloads the page shown.
    static ListPage build(QWidget *page, const QString &prefix, const QString &title, const QList<QWidget *> &actions,
                          QWidget *header, std::function<void()> refresh);
    // What the list's state says: spinner, failure, nothing, the rows; the pager.
    void follow(const ListLoader &list) const;
};

} // namespace warehouse_screens

// The warehouse filter of the stock, movement and transfer lists: "all
// warehouses", then the company's warehouses once they have loaded.
class WarehouseFilter final : public QWidget
{
    Q_OBJECT
public:
    explicit WarehouseFilter(const char *name, QWidget *parent = nullptr);

    // The warehouses it offers (empty until loaded, and when they cannot be).
    QList<PickOption> warehouses() const { return warehouses_; }
    std::optional<qint64> chosen() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();

    QComboBox *box_;
    QList<PickOption> warehouses_;
};

// A small form of the warehouse pages: its fields over Cancel and Save. The
// save is its area's, through FormFrame: the form stays open, busy, until the
// server said yes, and a refusal shows its text with the input kept.
class WarehouseForm : public FormFrame
{
    Q_OBJECT
protected:
    WarehouseForm(const char *objectName, FormSave::AreaSave save, bool edit, QWidget *parent);
    // Puts the title, the fields and the two buttons in place.
    void setForm(const QString &title, QWidget *fields, QWidget *first);
};
