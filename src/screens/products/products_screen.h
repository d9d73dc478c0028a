#pragma once
// The product catalogue: the company's products in pages of 25 appended one
// after the other, searched and filtered, four headline numbers, a selection
// deleted in one request, a CSV export of the filtered list, and the ways to
// the detail sheet and the product form.

#include "areas/products/products_area.h"
#include "models/custom_field.h"
#include "models/product.h"
#include "widgets/responsive_table.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class BusyButton;
class ProgressSpinner;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ResponsiveTable;
class StatusView;
struct ProductPrefill;

namespace products_screen {

// The name an export is saved under when the server gives none.
QString exportFileName(const std::optional<QString> &serverName);
// Opens the detail sheet of a product by id for a user who may see the catalogue (else says
// why); nothing (and no message) when it cannot be read.
QCoro::Task<> showProductDetailById(QWidget *context, qint64 id);

} // namespace products_screen

class ProductsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductsScreen(QWidget *parent = nullptr);
    ~ProductsScreen() override;

    const ProductsArea *area() const { return area_; }
    const QList<Product> &products() const { return area_->products(); }
    const QSet<qint64> &selectedIds() const { return selected_; }
    bool isLoading() const { return area_->isLoading(); }
    bool hasMore() const { return area_->hasMore(); }
    ResponsiveTable *table() const { return table_; }
    // The value texts of the four headline cards.
    QStringList statTexts() const;
    // The table's column headings as they stand.
    QStringList columnLabels();

    // Opens the product form with a listing's prefill; reloads after a save.
    QCoro::Task<> openFormWithPrefill(ProductPrefill prefill);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool can(const char *permission) const;
    void buildTitleBar(QVBoxLayout *column);
    void buildFilters(QVBoxLayout *column);
    QWidget *buildSelectionBar();
    QWidget *buildContent();
    void rebuildChips();
    void fillAssignees();

    // From page 1 with the filters changed by `edit` and the search as typed.
    void filter(const std::function<void(ProductFilters &)> &edit);
    void reload();
    void present();
    void presentTable();
    void updateStats();
    void updateSelectionBar();
    void updateFooter();
    bool narrow() const;

    QCoro::Task<> loadListFields();
    QCoro::Task<> openForm(std::optional<Product> product);
    QCoro::Task<> openImport();
    QCoro::Task<> afterForm(std::optional<bool> saved);
    QCoro::Task<> deleteOne(Product product);
    QCoro::Task<> bulkDelete();
    QCoro::Task<> exportCsv();
    QCoro::Task<> showDetail(Product product);

    void toggleOne(qint64 id, bool selected);
    void toggleAll();
    void clearSelection();
    QList<TableColumnDef<Product>> columns();
    QWidget *tile(const Product &product);

    ProductsArea *area_ = nullptr;
    QList<CustomFieldDef> listDefs_;
    QSet<qint64> selected_;
    QTimer debounce_;

    BusyButton *exportButton_ = nullptr;
    QPushButton *importButton_ = nullptr;
    QPushButton *newButton_ = nullptr;
    QToolButton *fab_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *stats_ = nullptr;
    QLineEdit *search_ = nullptr;
    QScrollArea *chipStrip_ = nullptr;
    QHBoxLayout *chipRow_ = nullptr;
    QComboBox *assignee_ = nullptr;
    QWidget *selectionBar_ = nullptr;
    QLabel *selectionCount_ = nullptr;
    QPushButton *bulkDelete_ = nullptr;
    StatusView *content_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    BusyButton *loadMore_ = nullptr;
    ProgressSpinner *moreSpinner_ = nullptr;
};
