/*
 * Gives each reference list its addresses and the request body its form is saved with; loading,
 * saving and deleting come from the shared base classes. The base's save calls body() and sends
 * what it returns, so a field's name and its presence are decided here. Product categories also
 * fetch their parent choices once their list has loaded.
 */
#include "areas/reference_lists/reference_lists.h"

#include "areas/products/product_area.h"

#include <QPointer>
#include <algorithm>

namespace {

const QString kCategoryPath = QStringLiteral("/products/categories");
// Statuses and lead sources are listed from this address plus "/all", but created, changed and
// deleted at the address itself.
const QString kStatusPath = QStringLiteral("/contacts/statuses");
const QString kSourcePath = QStringLiteral("/contacts/lead-sources");

} // namespace

// ---- Product categories ---------------------------------------------------------------

ProductCategoriesArea::ProductCategoriesArea(QObject *parent)
    : ReferenceRows<ProductCategory, CategoryInput>(kCategoryPath, kCategoryPath, parent)
{
    // Hooked to the list's load, so a save or delete that reloads the list also refreshes the
    // parent choices.
    list_.setAfterLoad([this] { return loadParents(); });
}

QCoro::Task<> ProductCategoriesArea::loadParents()
{
    QPointer self(this);
    std::optional<QList<ProductCategory>> rows = co_await ProductArea::fetchCategories();
    // The area may have been destroyed during the wait, so no member is touched before this check.
    if (!self)
        co_return;
    // A failed read empties the choices instead of keeping the earlier ones.
    parents_ = rows.value_or(QList<ProductCategory>());
    Q_EMIT parentsChanged();
}

Json ProductCategoriesArea::body(const CategoryInput &input, bool edit) const
{
    Json b = Json::object();
    b["category_name"] = input.name;
    // With parent 4 the body holds 4; without one, an edit sends null while a new category has no
    // "parent_id" at all.
    if (input.parentId)
        b["parent_id"] = *input.parentId;
    else if (edit)
        b["parent_id"] = nullptr;
    b["description"] = input.description;
    b["image_url"] = input.imageUrl;
    b["sort_order"] = input.sortOrder;
    b["is_active"] = input.active;
    return b;
}

// ---- Product tags ---------------------------------------------------------------------

ProductTagsArea::ProductTagsArea(QObject *parent)
    : ReferenceRows<ProductTag, TagInput>(QStringLiteral("/tags"), QStringLiteral("/tags"), parent)
{
}

qint64 ProductTagsArea::activeCount() const
{
    // Counts the rows now loaded, so under a search it covers only the tags found.
    return std::count_if(rows().cbegin(), rows().cend(), [](const ProductTag &tag) { return tag.isActive; });
}

Json ProductTagsArea::body(const TagInput &input, bool) const
{
    Json b = Json::object();
    b["tag_name"] = input.name;
    b["color"] = input.color;
    b["description"] = input.description;
    // Tests whether a value is set, not the value itself: an active of false is still sent as
    // false.
    if (input.active)
        b["is_active"] = *input.active;
    return b;
}

// ---- Contact statuses -----------------------------------------------------------------

ContactStatusesArea::ContactStatusesArea(QObject *parent)
    : ReferenceRows<ContactStatusEntry, StatusInput>(kStatusPath, kStatusPath + QStringLiteral("/all"), parent)
{
}

Json ContactStatusesArea::body(const StatusInput &input, bool) const
{
    Json b = Json::object();
    b["status_name"] = input.name;
    b["status_type"] = input.type;
    b["color"] = input.color;
    b["sort_order"] = input.sortOrder;
    b["is_default"] = input.isDefault;
    return b;
}

// ---- Lead sources ---------------------------------------------------------------------

LeadSourcesArea::LeadSourcesArea(QObject *parent)
    : ReferenceRows<LeadSourceEntry, LeadSourceInput>(kSourcePath, kSourcePath + QStringLiteral("/all"), parent)
{
}

Json LeadSourcesArea::body(const LeadSourceInput &input, bool) const
{
    Json b = Json::object();
    b["source_name"] = input.name;
    b["description"] = input.description;
    return b;
}
