#pragma once
// The product catalogue: the company's products in pages of 25 appended one
// after the other, searched and filtered, four headline numbers, a selection
// deleted in one request, a CSV export of the filtered list, and the ways to
// the detail sheet and the product form.

#include "api/api_client.h"
#include "models/custom_field.h"
#include "models/product.h"
#include "services/list_loader.h"
#include "widgets/responsive_table.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class BusyButton;
class ProgressSpinner;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ResponsiveTable;
struct ProductPrefill;

// The search and filters of the catalogue.
struct ProductFilters {
    QString search;                       // as typed; sent trimmed when not blank
    std::optional<qint64> categoryId;
    std::optional<QString> active;        // "true" or "false"
    bool featured = false;
    std::optional<qint64> assignedTo;     // a user id, or 0 for nobody

    // The query of a page load.
    Query pageQuery(int page) const;
    // The query of the CSV export: the filters without the assignee and paging.
    Query exportQuery() const;
};

namespace products_screen {

constexpr int kPageSize = 25;
// The name an export is saved under when the server gives none.
QString exportFileName(const std::optional<QString> &serverName);
// Opens the detail sheet of a product by id; nothing (and no message) when it cannot be read.
QCoro::Task<> showProductDetailById(QWidget *context, qint64 id);

} // namespace products_screen

class ProductsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductsScreen(QWidget *parent = nullptr);
    ~ProductsScreen() override;

    const ProductFilters &filters() const { return filters_; }
    const QList<Product> &products() const { return products_; }
    const QSet<qint64> &selectedIds() const { return selected_; }
    bool isLoading() const { return loader_->isLoading(); }
    bool hasMore() const { return loader_->hasMore(); }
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

    void reload();
    void reloadAll();
    void listChanged();
    void present();
    void presentTable();
    void updateStats();
    void updateSelectionBar();
    void updateFooter();
    bool narrow() const;

    QCoro::Task<> loadStats();
    QCoro::Task<> loadCategories();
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
    QString imageUrl(const std::optional<QString> &path) const;

    ProductFilters filters_;
    std::unique_ptr<ListLoader> loader_;
    QList<Product> products_;
    QList<ProductCategory> categories_;
    QList<CustomFieldDef> listDefs_;
    QSet<qint64> selected_;
    std::array<std::optional<qint64>, 3> counts_{};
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
    QStackedWidget *content_ = nullptr;
    QLabel *errorText_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    BusyButton *loadMore_ = nullptr;
    ProgressSpinner *moreSpinner_ = nullptr;
};

// Registers "products-all" with the page map.
void registerProductsScreens();
