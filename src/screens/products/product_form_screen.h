#pragma once
// The form that creates a product or edits one: its own fields, its picture
// gallery (uploaded as they are picked, one primary), its category and
// assignee, and its custom fields. A new product may start from a listing's
// prefill. Fields the company hides are left out but sent as they stand.

#include "models/custom_field.h"
#include "areas/products/product_area.h"
#include "models/product.h"
#include "screens/products/product_gallery.h"
#include "services/olzar_import.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QList>
#include <memory>
#include <optional>

class CustomFieldsController;
class ProductGallery;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class ProductFormScreen final : public FormFrame
{
    Q_OBJECT
public:
    ProductFormScreen(std::optional<Product> product, std::optional<ProductPrefill> prefill,
                      QWidget *parent = nullptr);
    ~ProductFormScreen() override;

    // The stored product's details (or their stand-in) have been taken in.
    bool detailLoaded() const { return detailLoaded_; }
    ProductGallery *gallery() const { return gallery_; }
    std::optional<qint64> categoryId() const { return categoryId_; }
    std::optional<qint64> assignedTo() const { return assignedTo_; }
    const std::shared_ptr<CustomFieldsController> &customFields() const { return controller_; }

    // A number as the price input first shows it: 1500 gives "1500.0".
    static QString decimalText(double value);
    // A prefill's number: none gives "", 1500 gives "1500", 12.5 gives "12.5".
    static QString fmtNum(const std::optional<double> &value);

protected:
    bool readyToSave() override;

private:
    QWidget *buildBody();
    QWidget *buildFooter();
    void fillCategories();
    void fillAssignees();
    void applyVisibility();
    QCoro::Task<> loadCategories();
    QCoro::Task<> loadDetail();
    QCoro::Task<> ensureVisibility();
    QCoro::Task<> addImages();
    // The AI edit of these entries themselves; a batch ends select mode.
    QCoro::Task<> openBatchEdit(QList<GalleryEntry> entries);
    void detailTaken(const Product &detail, QList<CustomFieldDef> defs);
    // What a save sends, as the fields stand.
    ProductInput input() const;

    ProductArea *area_ = nullptr;
    bool edit_ = false;
    std::optional<ProductPrefill> prefill_;
    std::optional<qint64> categoryId_;
    std::optional<qint64> assignedTo_;
    std::shared_ptr<CustomFieldsController> controller_;
    CustomFieldValues storedFields_;   // as read, kept for fields the form does not show
    bool detailLoaded_ = false;

    QLineEdit *name_ = nullptr;
    QLineEdit *sku_ = nullptr;
    QLineEdit *price_ = nullptr;
    QLineEdit *salePrice_ = nullptr;
    QLineEdit *currency_ = nullptr;
    QLineEdit *stockQty_ = nullptr;
    QPlainTextEdit *shortDesc_ = nullptr;
    QPlainTextEdit *fullDesc_ = nullptr;
    QComboBox *category_ = nullptr;
    QComboBox *stockStatus_ = nullptr;
    QComboBox *assignee_ = nullptr;
    QCheckBox *active_ = nullptr;
    QCheckBox *featured_ = nullptr;
    QLabel *nameLabel_ = nullptr;
    ProductGallery *gallery_ = nullptr;
    QVBoxLayout *customSlot_ = nullptr;
    QList<std::pair<const char *, QWidget *>> hideable_;   // field key, its labelled cell
    QList<QWidget *> rows_;                                  // rows that vanish when all their cells do
    QList<QPushButton *> saveButtons_;
};
