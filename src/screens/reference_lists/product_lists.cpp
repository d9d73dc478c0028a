/*
 * Builds the product categories page and the product tags page, with a form for each. A
 * constructor turns one permission into a page setup, describes the table columns and the narrow
 * card, and hands them to placeList, which fills the table and loads the list. Add and edit run
 * the page's form coroutine, which opens a CategoryForm or TagForm; on save the form gathers its
 * fields in input() and passes them to the area. The tags page also redraws its count cards
 * whenever its area changes.
 */
#include "screens/reference_lists/product_lists.h"

#include "areas/products/product_area.h"
#include "areas/reference_lists/reference_lists.h"
#include "i18n/i18n.h"
#include "widgets/color_picker_field.h"
#include "screens/reference_lists/list_parts.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/stat_cards.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using catalog_lists::formColumn;
using catalog_lists::openForm;

namespace {

// Colours offered by the tag form's picker. The first is also the colour a tag without one starts
// with.
const QStringList kTagPresets = {QStringLiteral("#3B82F6"), QStringLiteral("#6B7280"), QStringLiteral("#22C55E"),
                                 QStringLiteral("#F59E0B"), QStringLiteral("#EF4444"), QStringLiteral("#8B5CF6"),
                                 QStringLiteral("#EC4899"), QStringLiteral("#06B6D4")};


// The parent of an edited category: its stored parent is kept until another
// choice is made; "common.none" on an edit clears it.
class CategoryForm final : public RefFormOver<ProductCategoriesArea, CategoryInput>
{
public:
    // Without a row this is a new category: the id passed to the base is empty and the fields
    // start from a default ProductCategory.
    CategoryForm(ProductCategoriesArea *area, std::optional<ProductCategory> row, QList<ProductCategory> parents,
                 QWidget *parent)
        : RefFormOver("categoryForm", area, catalog_lists::idOf(row), parent), isNew_(!row),
          parentId_(row ? row->parentId : std::nullopt)
    {
        const ProductCategory r = row.value_or(ProductCategory());
        auto *content = new QWidget;
        QVBoxLayout *column = formColumn(content);
        const QString nameLabel = i18n::tr("common.name") + QStringLiteral(" *");
        name_ = line("categoryName", r.categoryName, nameLabel);
        column->addWidget(ui::labeled(nameLabel, name_));

        parent_ = new QComboBox;
        parent_->setObjectName(QStringLiteral("categoryParent"));
        parent_->setAccessibleName(i18n::tr("cat.parent"));
        // This entry carries no data, which is how the handler below tells it from a real parent.
        parent_->addItem(i18n::tr("common.none"));
        for (const ProductCategory &p : parents)
            parent_->addItem(p.categoryName, p.id);
        // findData gives -1 for a parent that is not among the choices, and the box then falls
        // back to "common.none". parentId_ is left alone: a stored parent 7 missing from the list
        // shows as none, yet is still saved as 7 unless the user picks something.
        const int at = parentId_ ? parent_->findData(*parentId_) : -1;
        parent_->setCurrentIndex(at < 0 ? 0 : at);
        // activated fires only on a user's choice, so setting the index above does not touch
        // parentId_. It also fires when the entry already shown is picked again, so choosing
        // "common.none" clears a parent the box could not show.
        connect(parent_, &QComboBox::activated, this, [this](int index) {
            const QVariant id = parent_->itemData(index);
            parentId_ = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        });
        column->addWidget(ui::labeled(i18n::tr("cat.parent"), parent_));

        desc_ = lines("categoryDescription", r.description, i18n::tr("common.description"), 2);
        column->addWidget(ui::labeled(i18n::tr("common.description"), desc_));
        image_ = line("categoryImage", r.imageUrl, i18n::tr("cat.imageUrl"));
        column->addWidget(ui::labeled(i18n::tr("cat.imageUrl"), image_));
        sort_ = line("categorySort", QString::number(r.sortOrder), i18n::tr("status.sortOrder"));
        // Only a hint for on-screen keyboards; other text can still be typed, and sortValue reads
        // it as 0.
        sort_->setInputMethodHints(Qt::ImhDigitsOnly);
        column->addWidget(ui::labeled(i18n::tr("status.sortOrder"), sort_));
        // A new category starts ticked whatever the default row says; an edited one shows its
        // stored state.
        active_ = check("categoryActive", i18n::tr("prod.active"), isNew_ || r.isActive);
        column->addWidget(active_);
        // Comes last, once the content is complete; the name field is passed as the one to focus.
        frame(i18n::tr(isNew_ ? "cat.addCategory" : "cat.editCategory"), content, name_);
    }

private:
    // A name of blanks alone counts as empty, matching the trimmed name that input() sends.
    bool readyToSave() override { return !name_->text().trimmed().isEmpty(); }

    CategoryInput input() const override
    {
        // The values are matched by position, so their order must follow the fields of
        // CategoryInput. The parent comes from parentId_ and not from the box, which may be unable
        // to show it.
        return CategoryInput{name_->text().trimmed(), parentId_,       trimmed(desc_),
                             image_->text().trimmed(), sortValue(sort_), active_->isChecked()};
    }

    bool isNew_;
    // The parent to save; empty means none. It can differ from the box's current entry until the
    // user makes a choice.
    std::optional<qint64> parentId_;
    QLineEdit *name_ = nullptr;
    QComboBox *parent_ = nullptr;
    QPlainTextEdit *desc_ = nullptr;
    QLineEdit *image_ = nullptr;
    QLineEdit *sort_ = nullptr;
    QCheckBox *active_ = nullptr;
};

// Form for a new or edited tag. It differs from the category form in holding a colour, and in
// offering the active box only on an edit.
class TagForm final : public RefFormOver<ProductTagsArea, TagInput>
{
public:
    TagForm(ProductTagsArea *area, std::optional<ProductTag> row, QWidget *parent)
        : RefFormOver("tagForm", area, catalog_lists::idOf(row), parent), isNew_(!row)
    {
        const ProductTag r = row.value_or(ProductTag());
        auto *content = new QWidget;
        QVBoxLayout *column = formColumn(content);
        const QString nameLabel = i18n::tr("common.name") + QStringLiteral(" *");
        name_ = line("tagName", r.tagName, nameLabel);
        column->addWidget(ui::labeled(nameLabel, name_));
        desc_ = lines("tagDescription", r.description, i18n::tr("common.description"), 2);
        column->addWidget(ui::labeled(i18n::tr("common.description"), desc_));
        // Only a missing colour takes the default; an empty one stays empty.
        color_ = r.color.value_or(QStringLiteral("#3B82F6"));
        // The picker starts from the form's colour. Each change is first stored in color_, which
        // is what a save sends, and then given back to the picker to show.
        auto *picker = new ColorPickerField(color_, kTagPresets);
        connect(picker, &ColorPickerField::changed, this, [this, picker](const QString &color) {
            color_ = color;
            picker->setColor(color);
        });
        column->addWidget(mutedLabel(i18n::tr("tag.color"), 12));
        column->addWidget(picker);
        // A new tag has no active box, so active_ stays null and input() must check it before
        // reading.
        if (!isNew_) {
            active_ = check("tagActive", i18n::tr("prod.active"), r.isActive);
            column->addWidget(active_);
        }
        frame(i18n::tr(isNew_ ? "nav.products.tags" : "common.edit"), content, name_);
    }

private:
    bool readyToSave() override { return !name_->text().trimmed().isEmpty(); }

    TagInput input() const override
    {
        // Without the box the active state goes out as nullopt rather than false, so a new tag's
        // state is left unstated instead of being sent as inactive.
        return TagInput{name_->text().trimmed(), color_, trimmed(desc_),
                        active_ ? std::optional<bool>(active_->isChecked()) : std::nullopt};
    }

    bool isNew_;
    // The colour as text, kept in step with the picker.
    QString color_;
    QLineEdit *name_ = nullptr;
    QPlainTextEdit *desc_ = nullptr;
    // Null on a new tag.
    QCheckBox *active_ = nullptr;
};

// Leading icon of the tag's card, tinted with the same colour as the icon in the table's name
// column.
QLabel *tagIcon(const ProductTag &row)
{
    return iconLabel(QStringLiteral("local_offer"), color_picker::hexColor(row.color), 22);
}

} // namespace

// ---- Categories ----------------------------------------------------------------

ProductCategoriesScreen::ProductCategoriesScreen(QWidget *parent)
    : ReferencePage("productCategoriesScreen", parent), area_(new ProductCategoriesArea(this))
{
    using Row = ProductCategory;
    // One permission decides add, edit and delete together. It is read once, while the page is
    // built, so a later change does not reach a page already open.
    const bool manage = AppState::userCan(QStringLiteral("products.categories.manage"));
    catalog_lists::PageSetup<Row> setup;
    setup.titleKey = "nav.products.categories";
    setup.canAdd = setup.canEdit = setup.canDelete = manage;
    // The button's callback cannot await, so the coroutine is started detached; the same goes for
    // the delete below.
    setup.form = [this](std::optional<Row> row) { utils::detached(form(std::move(row)), "category form"); };
    setup.remove = [this](const Row &row) {
        utils::detached(catalog_lists::confirmDelete(this, deleteMessage(row), area_, row.id), "category delete");
    };
    // setup has to be complete by now: the actions column and the card below each take a copy, and
    // later changes to it would not reach them.
    QList<TableColumnDef<Row>> columns{
        catalog_lists::column<Row>("common.name", [](const Row &row) {
            TableCell cell = TableCell::of(row.categoryName);
            CellPicture picture;
            // A row without an image leaves the url empty, and the fallback icon stands in for the
            // picture.
            if (!row.imageUrl.isEmpty())
                picture.url = QUrl(ProductArea::mediaUrl(row.imageUrl));
            picture.circle = false;
            picture.fallbackIcon = QStringLiteral("category");
            cell.picture = picture;
            return cell;
        }),
        catalog_lists::column<Row>("cat.products", [](const Row &row) { return TableCell::of(QString::number(row.productsCount)); },
                                   true),
        catalog_lists::column<Row>("cat.sortOrder", [](const Row &row) { return TableCell::of(QString::number(row.sortOrder)); },
                                   true),
        catalog_lists::column<Row>("common.description", [](const Row &row) { return catalog_lists::oneLine(row.description); }),
        catalog_lists::column<Row>("common.status", [](const Row &row) { return TableCell::of(catalog_lists::activeText(row.isActive)); }),
        catalog_lists::actionsColumn(this, setup),
    };
    // The narrow card folds the columns into one line. An inactive category with 4 products and
    // the description "Seasonal" gives the product label with ": 4", then "Seasonal", then the
    // inactive text, joined by " · ". An active row does not mention its status.
    const std::function<QWidget *(const Row &)> card = [setup](const Row &row) {
        QStringList parts{i18n::tr("cat.products") + QStringLiteral(": ") + QString::number(row.productsCount)};
        if (!row.description.isEmpty())
            parts.append(row.description);
        if (!row.isActive)
            parts.append(i18n::tr("products.inactive"));
        return catalog_lists::card(cardOf(row), row.categoryName, parts.join(QStringLiteral(" · ")),
                                   catalog_lists::rowActions(setup, row));
    };
    // placeList also starts the first load, so nothing else here has to ask for rows.
    shows(area_, catalog_lists::placeList(this, area_, setup, std::move(columns), card));
}

const QList<ProductCategory> &ProductCategoriesScreen::parents() const { return area_->parents(); }

QString ProductCategoriesScreen::deleteMessage(const ProductCategory &row)
{
    // A category without products is asked about by name alone. With 3 products the question
    // becomes the "m2.catHasProducts" text with n = 3, which warns but does not itself stop the
    // delete.
    if (row.productsCount < 1)
        return row.categoryName;
    return i18n::trv(QStringLiteral("m2.catHasProducts"), {{QStringLiteral("n"), QString::number(row.productsCount)}});
}

QWidget *ProductCategoriesScreen::cardOf(const ProductCategory &row)
{
    // The icon serves two ends: it is the whole result when there is no image, and otherwise the
    // picture's fallback.
    QLabel *icon = iconLabel(QStringLiteral("category"), T::muted, 22);
    if (row.imageUrl.isEmpty())
        return icon;
    NetworkImageOptions options;
    options.radius = 6;
    options.description = row.categoryName;
    auto *picture = new NetworkImage(QUrl(ProductArea::mediaUrl(row.imageUrl)), QSize(32, 32), options);
    picture->setFallback(icon);
    return picture;
}

QCoro::Task<> ProductCategoriesScreen::form(std::optional<ProductCategory> row)
{
    QList<ProductCategory> parents;
    // An edited category is left out of its own choices, so it cannot be picked as its own parent.
    // For a new one nothing is left out.
    for (const ProductCategory &p : area_->parents()) {
        if (!row || p.id != row->id)
            parents.append(p);
    }
    // The builder holds copies of the row and the choices, so a reload while the form is open does
    // not change what it offers.
    const std::function<QWidget *(QWidget *)> build = [area = area_, row, parents](QWidget *parent) -> QWidget * {
        return new CategoryForm(area, row, parents, parent);
    };
    co_await openForm(this, build);
}

// ---- Tags ----------------------------------------------------------------------

ProductTagsScreen::ProductTagsScreen(QWidget *parent)
    : ReferencePage("productTagsScreen", parent), area_(new ProductTagsArea(this))
{
    using Row = ProductTag;
    const bool manage = AppState::userCan(QStringLiteral("products.tags.manage"));
    auto *header = new QWidget;
    // The layout has to exist before placeList runs, because a change of the area calls showCards,
    // which fills it.
    cards_ = new QHBoxLayout(header);
    cards_->setContentsMargins(0, 0, 0, 0);
    catalog_lists::PageSetup<Row> setup;
    setup.titleKey = "nav.products.tags";
    setup.canAdd = setup.canEdit = setup.canDelete = manage;
    setup.form = [this](std::optional<Row> row) { utils::detached(form(std::move(row)), "tag form"); };
    setup.remove = [this](const Row &row) {
        utils::detached(catalog_lists::confirmDelete(this, row.tagName, area_, row.id), "tag delete");
    };
    setup.search = true;
    setup.header = header;
    QList<TableColumnDef<Row>> columns{
        catalog_lists::column<Row>("common.name", [](const Row &row) {
            TableCell cell = TableCell::of(row.tagName);
            // The slug follows the name in the same cell: name "Sale" with slug "sale" reads "Sale
            // · sale". Without a slug no separator is added.
            if (!row.tagSlug.isEmpty())
                cell.text += QStringLiteral(" · ") + row.tagSlug;
            CellPicture picture;
            picture.fallbackIcon = QStringLiteral("local_offer");
            picture.fallbackColor = color_picker::hexColor(row.color);
            cell.picture = picture;
            return cell;
        }),
        catalog_lists::column<Row>("prod.stockQty", [](const Row &row) {
            // A tag used 5 times shows "5 x".
            return TableCell::of(QString::number(row.usageCount) + QStringLiteral(" x"));
        }, true),
        catalog_lists::column<Row>("common.description", [](const Row &row) { return catalog_lists::oneLine(row.description); }),
        catalog_lists::column<Row>("common.status", [](const Row &row) { return TableCell::of(catalog_lists::activeText(row.isActive)); }),
        catalog_lists::actionsColumn(this, setup),
    };
    const std::function<QWidget *(const Row &)> card = [setup](const Row &row) {
        QStringList parts;
        if (!row.tagSlug.isEmpty())
            parts.append(row.tagSlug);
        // The usage count is added for every tag, so the card's line is never empty even when slug
        // and description are.
        parts.append(QString::number(row.usageCount) + QStringLiteral(" x"));
        if (!row.description.isEmpty())
            parts.append(row.description);
        if (!row.isActive)
            parts.append(i18n::tr("products.inactive"));
        return catalog_lists::card(tagIcon(row), row.tagName, parts.join(QStringLiteral(" · ")),
                                   catalog_lists::rowActions(setup, row));
    };
    // The counts follow the rows the list shows.
    connect(area_, &ReferenceList::changed, this, &ProductTagsScreen::showCards);
    // The signal is connected before this call, so changes from the first load already reach the
    // cards.
    shows(area_, catalog_lists::placeList(this, area_, setup, std::move(columns), card));
    // Draws the cards once directly, so the header is filled even if no change has been signalled
    // yet.
    showCards();
}

qint64 ProductTagsScreen::total() const { return area_->total(); }

qint64 ProductTagsScreen::activeCount() const { return area_->activeCount(); }

// Replaces the cards instead of updating them: the old row is removed, then a new one is built
// from the current counts. It can run any number of times and leaves one row in the layout.
void ProductTagsScreen::showCards()
{
    // takeAt hands over the layout item but not its widget, so both are deleted here. Always
    // taking index 0 works because the remaining items move up, and the loop ends when takeAt
    // gives null.
    while (QLayoutItem *item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *row = new StatCardsRow({{i18n::tr("m2.total"), QString::number(total()), QStringLiteral("local_offer"), T::accent},
                                  {i18n::tr("m2.activeCount"), QString::number(activeCount()), QStringLiteral("check_circle"),
                                   QColor::fromRgb(0x22C55E)}});
    row->setObjectName(QStringLiteral("tagStats"));
    cards_->addWidget(row);
}

QCoro::Task<> ProductTagsScreen::form(std::optional<ProductTag> row)
{
    // The row is copied into the builder, so the form edits the tag as it stood when it was
    // opened.
    const std::function<QWidget *(QWidget *)> build = [area = area_, row](QWidget *parent) -> QWidget * {
        return new TagForm(area, row, parent);
    };
    co_await openForm(this, build);
}
