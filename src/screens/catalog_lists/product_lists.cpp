/*
 * Shows product categories and product tags as two list pages with edit forms and confirmed
 * deletes. Each constructor checks one permission, fills a PageSetup whose callbacks start the
 * page's form and remove coroutines, and describes a row twice: as table columns and as a narrow
 * card. A saved form or a completed delete refreshes the list, and the list's hooks then bring the
 * page's own state up to date: the parent choices for categories, the two counters for tags. Row
 * data stays Json throughout, read by key where it is needed.
 */
#include "screens/catalog_lists/product_lists.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/catalog_lists/catalog_screens.h"
#include "screens/catalog_lists/list_parts.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/entity_list_view.h"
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

using namespace models;
using catalog_lists::formColumn;
using catalog_lists::idPath;
using catalog_lists::openForm;

namespace {

// Both paths serve twice: as the address the list and its form work on, and as the base to which
// idPath adds an id for a delete.
const QString kCategories = QStringLiteral("/products/categories");
const QString kTags = QStringLiteral("/tags");
// Choices offered by the tag form's colour picker. The first equals the colour TagForm uses when
// none is stored, so a change of that default concerns both places.
const QStringList kTagPresets = {QStringLiteral("#3B82F6"), QStringLiteral("#6B7280"), QStringLiteral("#22C55E"),
                                 QStringLiteral("#F59E0B"), QStringLiteral("#EF4444"), QStringLiteral("#8B5CF6"),
                                 QStringLiteral("#EC4899"), QStringLiteral("#06B6D4")};

qint64 idOf(const Json &row) { return asInt(member(row, "id")); }


// The parent of an edited category: its stored parent is kept until another
// choice is made; "common.none" on an edit clears it.
class CategoryForm final : public RefForm
{
public:
    // isNew_ is taken from the `row` parameter, since the stored row() is an empty object for a
    // new entry and cannot tell the two cases apart. The parameter also hides the method of that
    // name, hence `this->row()`.
    CategoryForm(std::optional<Json> row, QList<Json> parents, QWidget *parent)
        : RefForm("categoryForm", kCategories, row, parent), isNew_(!row), parentId_(asIntOrNull(member(this->row(), "parent_id")))
    {
        const Json &r = this->row();
        auto *content = new QWidget;
        QVBoxLayout *column = formColumn(content);
        const QString nameLabel = i18n::tr("common.name") + QStringLiteral(" *");
        name_ = line("categoryName", textAt(r, "category_name"), nameLabel);
        column->addWidget(ui::labeled(nameLabel, name_));

        parent_ = new QComboBox;
        parent_->setObjectName(QStringLiteral("categoryParent"));
        parent_->setAccessibleName(i18n::tr("cat.parent"));
        // This entry carries no data, which is how the handler below recognises the choice of no
        // parent.
        parent_->addItem(i18n::tr("common.none"));
        for (const Json &p : parents)
            parent_->addItem(textAt(p, "category_name"), idOf(p));
        // A stored parent that is not among the choices gives -1 and shows as "common.none", but
        // parentId_ still holds it. With a stored parent of 7 and no such entry, saving untouched
        // sends 7 again.
        const int at = parentId_ ? parent_->findData(*parentId_) : -1;
        parent_->setCurrentIndex(at < 0 ? 0 : at);
        // `activated` fires only when the user picks an entry, not on setCurrentIndex, so
        // preselecting above cannot overwrite parentId_. With currentIndexChanged, a later change
        // of the index in code would count as a choice.
        connect(parent_, &QComboBox::activated, this, [this](int index) {
            const QVariant id = parent_->itemData(index);
            parentId_ = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        });
        column->addWidget(ui::labeled(i18n::tr("cat.parent"), parent_));

        desc_ = lines("categoryDescription", textAt(r, "description"), i18n::tr("common.description"), 2);
        column->addWidget(ui::labeled(i18n::tr("common.description"), desc_));
        image_ = line("categoryImage", textAt(r, "image_url"), i18n::tr("cat.imageUrl"));
        column->addWidget(ui::labeled(i18n::tr("cat.imageUrl"), image_));
        sort_ = line("categorySort", QString::number(asInt(member(r, "sort_order"))), i18n::tr("status.sortOrder"));
        sort_->setInputMethodHints(Qt::ImhDigitsOnly);
        column->addWidget(ui::labeled(i18n::tr("status.sortOrder"), sort_));
        // A new category starts as active; an edited one shows its stored state.
        active_ = check("categoryActive", i18n::tr("prod.active"), isNew_ || asBool(member(r, "is_active")));
        column->addWidget(active_);
        frame(i18n::tr(isNew_ ? "cat.addCategory" : "cat.editCategory"), content, name_);
    }

private:
    // A name of blanks alone counts as empty, in line with the trimmed name that body() sends.
    bool readyToSave() override { return !name_->text().trimmed().isEmpty(); }

    Json body() const override
    {
        Json b = Json::object();
        b["category_name"] = name_->text().trimmed();
        // Three cases: a chosen or kept parent goes out as its id, an edit without a parent sends
        // null to clear the stored one, and a new category without a parent leaves the key out.
        // The value comes from parentId_ and not from the combo box, which may not list the stored
        // parent.
        if (parentId_)
            b["parent_id"] = *parentId_;
        else if (!isNew_)
            b["parent_id"] = nullptr;
        b["description"] = trimmed(desc_);
        b["image_url"] = image_->text().trimmed();
        b["sort_order"] = sortValue(sort_);
        b["is_active"] = active_->isChecked();
        return b;
    }

    bool isNew_;
    // The parent to be saved, first read from the row and then changed only by the user's pick in
    // parent_.
    std::optional<qint64> parentId_;
    QLineEdit *name_ = nullptr;
    QComboBox *parent_ = nullptr;
    QPlainTextEdit *desc_ = nullptr;
    QLineEdit *image_ = nullptr;
    QLineEdit *sort_ = nullptr;
    QCheckBox *active_ = nullptr;
};

// The form of a tag. A new tag has no active switch, so active_ stays null and body() leaves
// "is_active" out; an edit shows the switch and sends its state.
class TagForm final : public RefForm
{
public:
    TagForm(std::optional<Json> row, QWidget *parent) : RefForm("tagForm", kTags, row, parent), isNew_(!row)
    {
        const Json &r = this->row();
        auto *content = new QWidget;
        QVBoxLayout *column = formColumn(content);
        const QString nameLabel = i18n::tr("common.name") + QStringLiteral(" *");
        name_ = line("tagName", textAt(r, "tag_name"), nameLabel);
        column->addWidget(ui::labeled(nameLabel, name_));
        desc_ = lines("tagDescription", textAt(r, "description"), i18n::tr("common.description"), 2);
        column->addWidget(ui::labeled(i18n::tr("common.description"), desc_));
        // Only a missing colour takes the default; an empty one stays empty.
        const Json &stored = member(r, "color");
        color_ = stored.is_null() ? QStringLiteral("#3B82F6") : asString(stored);
        auto *picker = new ColorPickerField(color_, kTagPresets);
        // body() reads color_ and not the picker, so each change has to be stored here as well as
        // shown.
        connect(picker, &ColorPickerField::changed, this, [this, picker](const QString &color) {
            color_ = color;
            picker->setColor(color);
        });
        column->addWidget(mutedLabel(i18n::tr("tag.color"), 12));
        column->addWidget(picker);
        if (!isNew_) {
            active_ = check("tagActive", i18n::tr("prod.active"), asBool(member(r, "is_active")));
            column->addWidget(active_);
        }
        frame(i18n::tr(isNew_ ? "nav.products.tags" : "common.edit"), content, name_);
    }

private:
    bool readyToSave() override { return !name_->text().trimmed().isEmpty(); }

    Json body() const override
    {
        Json b = Json::object();
        b["tag_name"] = name_->text().trimmed();
        b["color"] = color_;
        b["description"] = trimmed(desc_);
        // Null on a new tag, where the box is not built.
        if (active_)
            b["is_active"] = active_->isChecked();
        return b;
    }

    bool isNew_;
    QString color_;
    QLineEdit *name_ = nullptr;
    QPlainTextEdit *desc_ = nullptr;
    // Set only when editing; check for null before use.
    QCheckBox *active_ = nullptr;
};

// The leading icon of a tag's card, tinted with the tag's own colour.
QLabel *tagIcon(const Json &row)
{
    return iconLabel(QStringLiteral("local_offer"), catalog_screens::hexColor(member(row, "color")), 22);
}

} // namespace

// ---- Categories ----------------------------------------------------------------

ProductCategoriesScreen::ProductCategoriesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productCategoriesScreen"));
    const bool manage = AppState::userCan(QStringLiteral("products.categories.manage"));
    // The callbacks return nothing while form() and remove() are coroutines, so they are started
    // detached, each with a label of its own.
    catalog_lists::PageSetup setup{"nav.products.categories", kCategories, manage, manage, manage,
                                   [this](std::optional<Json> row) { utils::detached(form(row), "category form"); },
                                   [this](QWidget *context, Json row) { utils::detached(remove(context, row), "category delete"); }};
    EntityListOptions options = catalog_lists::listOptions(this, setup);
    // Ties the parent choices to the list's loading, so that a category just added or renamed can
    // turn up in the next form.
    options.afterLoad = [this] { return loadParents(); };
    options.columns = {
        catalog_lists::column("common.name", [](const Json &row) {
            TableCell cell = TableCell::of(textAt(row, "category_name"));
            CellPicture picture;
            const QString image = textAt(row, "image_url");
            // Without an image the URL stays unset and only the fallback icon is given.
            if (!image.isEmpty())
                picture.url = QUrl(ApiClient::instance().publicUrl(image));
            picture.circle = false;
            picture.fallbackIcon = QStringLiteral("category");
            cell.picture = picture;
            return cell;
        }),
        catalog_lists::column("cat.products", [](const Json &row) {
            return TableCell::of(QString::number(asInt(member(row, "products_count"))));
        }, true),
        catalog_lists::column("cat.sortOrder", [](const Json &row) {
            return TableCell::of(QString::number(asInt(member(row, "sort_order"))));
        }, true),
        catalog_lists::column("common.description", [](const Json &row) { return catalog_lists::oneLine(textAt(row, "description")); }),
        catalog_lists::column("common.status", [](const Json &row) {
            return TableCell::of(catalog_lists::activeText(asBool(member(row, "is_active"))));
        }),
        catalog_lists::actionsColumn(this, setup),
    };
    // The card's subtitle leads with the product count and adds only what is worth saying: 3
    // products, no description and an inactive row give "cat.products: 3 · products.inactive",
    // both keys translated. An active row gets no status text.
    options.rowBuilder = [this, setup](const Json &row) {
        QStringList parts{i18n::tr("cat.products") + QStringLiteral(": ") + QString::number(asInt(member(row, "products_count")))};
        if (!textAt(row, "description").isEmpty())
            parts.append(textAt(row, "description"));
        if (!asBool(member(row, "is_active")))
            parts.append(i18n::tr("products.inactive"));
        return catalog_lists::card(cardOf(row), textAt(row, "category_name"), parts.join(QStringLiteral(" · ")),
                                   catalog_lists::rowActions(setup, row));
    };
    list_ = catalog_lists::placeList(this, std::move(options));
}

// The text for the delete confirmation: the category's name when it has no products, otherwise a
// message with their number. A count of 0 or below takes the first way, a count of 4 puts "4" in
// place of n.
QString ProductCategoriesScreen::deleteMessage(const Json &row)
{
    const qint64 count = asInt(member(row, "products_count"));
    if (count < 1)
        return textAt(row, "category_name");
    return i18n::trv(QStringLiteral("m2.catHasProducts"), {{QStringLiteral("n"), QString::number(count)}});
}

// The icon is made first because it serves both ways: alone when the row has no image, or as the
// fallback of the 32 by 32 picture.
QWidget *ProductCategoriesScreen::cardOf(const Json &row)
{
    const QString image = textAt(row, "image_url");
    QLabel *icon = iconLabel(QStringLiteral("category"), T::muted, 22);
    if (image.isEmpty())
        return icon;
    NetworkImageOptions options;
    options.radius = 6;
    options.description = textAt(row, "category_name");
    auto *picture = new NetworkImage(QUrl(ApiClient::instance().publicUrl(image)), QSize(32, 32), options);
    picture->setFallback(icon);
    return picture;
}

// Fills parents_, from which form() takes its choices.
QCoro::Task<> ProductCategoriesScreen::loadParents()
{
    // The page can be destroyed during the wait, so the member is written only if it still exists.
    QPointer self(this);
    const QList<Json> rows = co_await catalog_screens::loadRows();
    if (self)
        parents_ = rows;
}

// Opens the form for a new category, or for `row` when one is given.
QCoro::Task<> ProductCategoriesScreen::form(std::optional<Json> row)
{
    QList<Json> parents;
    for (const Json &p : std::as_const(parents_)) {
        // An edited category is left out of its own parent choices. Editing id 5 among 4, 5 and 6
        // offers 4 and 6; a new one is offered all three.
        if (!row || idOf(p) != idOf(*row))
            parents.append(p);
    }
    // Row and choices are copied into the builder, so a reload that replaces parents_ does not
    // disturb a form being opened.
    const std::function<QWidget *(QWidget *)> build = [row, parents](QWidget *parent) -> QWidget * { return new CategoryForm(row, parents, parent); };
    co_await openForm(this, list_, build);
}

// Asks, deletes and then refreshes the list; when confirmAndDelete yields false, the list is left
// alone.
QCoro::Task<> ProductCategoriesScreen::remove(QWidget *context, Json row)
{
    // Taken before the wait, so that nothing after it goes through `this`, which may be gone by
    // then.
    const QPointer<EntityListView> view(list_);
    if (co_await catalog_screens::confirmAndDelete(context, deleteMessage(row), idPath(kCategories, row)) && view)
        co_await view->refresh();
}

// ---- Tags ----------------------------------------------------------------------

ProductTagsScreen::ProductTagsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productTagsScreen"));
    const bool manage = AppState::userCan(QStringLiteral("products.tags.manage"));
    auto *header = new QWidget;
    cards_ = new QHBoxLayout(header);
    cards_->setContentsMargins(0, 0, 0, 0);
    catalog_lists::PageSetup setup{"nav.products.tags", kTags, manage, manage, manage,
                                   [this](std::optional<Json> row) { utils::detached(form(row), "tag form"); },
                                   [this](QWidget *context, Json row) { utils::detached(remove(context, row), "tag delete"); }};
    EntityListOptions options = catalog_lists::listOptions(this, setup);
    // Overrides the shared default, which hides the search.
    options.showSearch = true;
    options.header = header;
    options.onLoaded = [this](const QList<Json> &rows, qint64 total) { loaded(rows, total); };
    options.columns = {
        catalog_lists::column("common.name", [](const Json &row) {
            TableCell cell = TableCell::of(textAt(row, "tag_name"));
            const QString slug = textAt(row, "tag_slug");
            // The slug follows the name in the same cell: "Sale" with slug "sale" reads "Sale ·
            // sale". The card shows it in the subtitle instead.
            if (!slug.isEmpty())
                cell.text += QStringLiteral(" · ") + slug;
            CellPicture picture;
            picture.fallbackIcon = QStringLiteral("local_offer");
            picture.fallbackColor = catalog_screens::hexColor(member(row, "color"));
            cell.picture = picture;
            return cell;
        }),
        catalog_lists::column("prod.stockQty", [](const Json &row) {
            return TableCell::of(QString::number(asInt(member(row, "usage_count"))) + QStringLiteral(" x"));
        }, true),
        catalog_lists::column("common.description", [](const Json &row) { return catalog_lists::oneLine(textAt(row, "description")); }),
        catalog_lists::column("common.status", [](const Json &row) {
            return TableCell::of(catalog_lists::activeText(asBool(member(row, "is_active"))));
        }),
        catalog_lists::actionsColumn(this, setup),
    };
    // The subtitle joins slug, usage count, description and inactive mark, leaving out what is
    // empty: slug "sale", 4 uses and an active row give "sale · 4 x".
    options.rowBuilder = [setup](const Json &row) {
        QStringList parts;
        if (!textAt(row, "tag_slug").isEmpty())
            parts.append(textAt(row, "tag_slug"));
        parts.append(QString::number(asInt(member(row, "usage_count"))) + QStringLiteral(" x"));
        if (!textAt(row, "description").isEmpty())
            parts.append(textAt(row, "description"));
        if (!asBool(member(row, "is_active")))
            parts.append(i18n::tr("products.inactive"));
        return catalog_lists::card(tagIcon(row), textAt(row, "tag_name"), parts.join(QStringLiteral(" · ")),
                                   catalog_lists::rowActions(setup, row));
    };
    list_ = catalog_lists::placeList(this, std::move(options));
    // Fills the header at once, so that the cards do not have to wait for the first reply.
    showCards();
}

// The total is taken as reported with the load, while active tags are counted from the rows handed
// over. The count restarts at 0 on each load, or it would add up over refreshes: 12 in total with
// 9 active rows shows 12 and 9.
void ProductTagsScreen::loaded(const QList<Json> &rows, qint64 total)
{
    total_ = total;
    active_ = 0;
    for (const Json &row : rows) {
        if (asBool(member(row, "is_active")))
            ++active_;
    }
    showCards();
}

void ProductTagsScreen::showCards()
{
    // Rebuilds the cards from total_ and active_. takeAt returns null once the layout is empty,
    // which ends the loop. A layout item does not own its widget, so both are deleted; otherwise
    // the old cards would stay in the header beside the new ones.
    while (QLayoutItem *item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *row = new StatCardsRow({{i18n::tr("m2.total"), QString::number(total_), QStringLiteral("local_offer"), T::accent},
                                  {i18n::tr("m2.activeCount"), QString::number(active_), QStringLiteral("check_circle"),
                                   QColor::fromRgb(0x22C55E)}});
    row->setObjectName(QStringLiteral("tagStats"));
    cards_->addWidget(row);
}

// Opens the tag form, empty without a row; openForm refreshes the list after a save, and loaded()
// then recounts the cards.
QCoro::Task<> ProductTagsScreen::form(std::optional<Json> row)
{
    const std::function<QWidget *(QWidget *)> build = [row](QWidget *parent) -> QWidget * { return new TagForm(row, parent); };
    co_await openForm(this, list_, build);
}

// Works like the category delete, but the confirmation gets the tag's name whatever its usage
// count.
QCoro::Task<> ProductTagsScreen::remove(QWidget *context, Json row)
{
    const QPointer<EntityListView> view(list_);
    if (co_await catalog_screens::confirmAndDelete(context, textAt(row, "tag_name"), idPath(kTags, row)) && view)
        co_await view->refresh();
}
