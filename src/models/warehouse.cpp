/*
 * Reads the server's stock rows into structs and builds the request bodies of the stock forms. The
 * fromJson side keeps a missing value apart from a zero or empty one where a screen or a rule
 * depends on it. The toJson side trims free text and follows one of two conventions for an unset
 * value, an explicit null or no key at all, which differ from form to form. Each conversion works
 * on its own input, with no shared state or order of calls.
 */
#include "models/warehouse.h"

#include "i18n/dash.h"
#include "models/readers.h"

using namespace models;

namespace {

// A number as the text a form field starts with ("" when missing).
QString numberText(const Json &value) { return asString(value); }

} // namespace

Warehouse Warehouse::fromJson(const Json &o)
{
    // Designated initialisers must follow the order in which the struct declares its fields, here
    // and in the other readers, so moving a field in the header means moving it here as well.
    return Warehouse{
        .id = asInt(member(o, "id")),
        .name = textAt(o, "warehouse_name"),
        .code = textAt(o, "warehouse_code"),
        .locationId = asIntOrNull(member(o, "location_id")),
        .locationName = textOrNone(member(o, "location_name")),
        .managerUserId = asIntOrNull(member(o, "manager_user_id")),
        .managerName = personName(o, "manager_first_name", "manager_last_name"),
        .description = textAt(o, "description"),
        .isDefault = asBool(member(o, "is_default")),
        .isActive = asBool(member(o, "is_active")),
        .itemsCount = asInt(member(o, "items_count")),
        .totalQuantity = asInt(member(o, "total_quantity")),
    };
}

QString Warehouse::title() const { return name + (code.isEmpty() ? QString() : QStringLiteral(" (") + code + u')'); }

WarehouseFigures WarehouseFigures::fromJson(const Json &data)
{
    // The reply carries the low rows themselves rather than a number, so they are counted;
    // anything but a list counts as 0.
    const Json &low = member(data, "low_stock");
    return WarehouseFigures{
        .warehouses = asInt(member(data, "warehouses_count")),
        .distinctProducts = asInt(member(data, "distinct_products")),
        .totalQuantity = asInt(member(data, "total_quantity")),
        .lowStock = low.is_array() ? qint64(low.size()) : 0,
    };
}

// Reads the flat row of its owner: StockItem and StockMovement pass their whole object, as the
// product's fields sit beside their own.
StockProduct StockProduct::fromJson(const Json &o)
{
    return StockProduct{.name = textOrNone(member(o, "product_name")), .variant = textAt(o, "variant_name")};
}

QString StockProduct::text() const
{
    // A missing name with the variant "Red" gives "— / Red".
    return name.value_or(i18n::kDash) + (variant.isEmpty() ? QString() : QStringLiteral(" / ") + variant);
}

// The reorder level is read twice: as an optional number for isLow, and as text for the form,
// where a missing level must start as a blank field and not as 0.
StockItem StockItem::fromJson(const Json &o)
{
    return StockItem{
        .id = asInt(member(o, "id")),
        .product = StockProduct::fromJson(o),
        .sku = textOrNone(member(o, "product_sku")),
        .warehouseName = textOrNone(member(o, "warehouse_name")),
        .binLocation = textOrNone(member(o, "bin_location")),
        .quantity = asInt(member(o, "quantity")),
        .reserved = asInt(member(o, "reserved_quantity")),
        .available = asInt(member(o, "available_quantity")),
        .reorderLevel = asIntOrNull(member(o, "reorder_level")),
        .stockStatus = textAt(o, "stock_status"),
        .reorderLevelText = numberText(member(o, "reorder_level")),
        .reorderQuantityText = numberText(member(o, "reorder_quantity")),
        .costPriceText = numberText(member(o, "cost_price")),
        .notes = textAt(o, "notes"),
    };
}

bool StockItem::isLow() const
{
    // Tests that a level is present, not that it is above zero, so a level of 0 still applies.
    // With a level of 5, 5 available is low and 6 is not, whatever stockStatus says.
    if (reorderLevel)
        return available <= *reorderLevel;
    return stockStatus == u"low_stock";
}

// Every key is written on each call, so a field emptied in the form reaches the server as null or
// "" instead of going unmentioned.
Json ReorderInput::toJson() const
{
    Json body = Json::object();
    body["reorder_level"] = orNull(level);
    body["reorder_quantity"] = orNull(quantity);
    body["bin_location"] = binLocation.trimmed();
    body["cost_price"] = orNull(costPrice);
    body["notes"] = notes.trimmed();
    return body;
}

Json MovementInput::toJson() const
{
    Json body = Json::object();
    body["warehouse_id"] = warehouseId;
    body["product_id"] = productId;
    body["movement_type"] = kind;
    body["quantity"] = quantity;
    if (costPrice)
        body["cost_price"] = *costPrice;
    // Tested after trimming, so notes made only of blanks are left out too.
    if (const QString trimmed = notes.trimmed(); !trimmed.isEmpty())
        body["notes"] = trimmed;
    return body;
}

StockMovement StockMovement::fromJson(const Json &o)
{
    // The delta and the quantities before and after are taken as sent; none is worked out from the
    // others.
    return StockMovement{
        .product = StockProduct::fromJson(o),
        .kind = textAt(o, "movement_type"),
        .warehouseName = textAt(o, "warehouse_name"),
        .reference = textAt(o, "reference_number"),
        .performedAt = asDate(member(o, "performed_at")),
        .performerName = personName(o, "performer_first_name", "performer_last_name"),
        .delta = asInt(member(o, "quantity_delta")),
        .before = asInt(member(o, "quantity_before")),
        .after = asInt(member(o, "quantity_after")),
    };
}

StockTransfer StockTransfer::fromJson(const Json &o)
{
    StockTransfer transfer{
        .id = asInt(member(o, "id")),
        .fromName = textOrNone(member(o, "from_warehouse_name")),
        .toName = textOrNone(member(o, "to_warehouse_name")),
        .number = textOrNone(member(o, "transfer_number")),
        .status = asString(member(o, "status"), QStringLiteral("draft")),
        .itemsCount = asInt(member(o, "items_count")),
        .createdAt = asDate(member(o, "created_at")),
        .lines = {},
        .notes = textAt(o, "notes"),
    };
    // itemsCount comes from its own key and not from these lines, so a row without "items" can
    // show a count while its lines stay empty.
    transfer.lines = objectRows(member(o, "items"), [](const Json &item) {
        return TransferLine{textOrNone(member(item, "product_name")), asInt(member(item, "quantity"))};
    });
    return transfer;
}

Json TransferInput::toJson() const
{
    Json body = Json::object();
    body["from_warehouse_id"] = fromId;
    body["to_warehouse_id"] = toId;
    body["notes"] = notes.trimmed();
    // Starts as an array so that a transfer without lines sends [] and not null.
    Json items = Json::array();
    for (const Line &line : lines) {
        Json item = Json::object();
        item["product_id"] = line.productId;
        item["quantity"] = line.quantity;
        items.push_back(item);
    }
    body["items"] = items;
    return body;
}

// The location and the manager each have three outcomes. A chosen id is sent, even if the cleared
// flag is also set; no id with the flag set sends null; no id without the flag leaves the key out,
// so the body says nothing about that choice.
Json WarehouseInput::toJson() const
{
    Json body = Json::object();
    body["warehouse_name"] = name.trimmed();
    body["warehouse_code"] = code.trimmed();
    if (locationId || locationCleared)
        body["location_id"] = orNull(locationId);
    if (managerUserId || managerCleared)
        body["manager_user_id"] = orNull(managerUserId);
    body["description"] = description.trimmed();
    body["is_default"] = isDefault;
    body["is_active"] = isActive;
    return body;
}

// Both quantities stay text, which lets a missing one show as blank and a real zero as "0".
SeedableProduct SeedableProduct::fromJson(const Json &o)
{
    return SeedableProduct{
        .id = asInt(member(o, "id")),
        .name = textOrNone(member(o, "product_name")),
        .sku = textAt(o, "sku"),
        .categoryName = textAt(o, "category_name"),
        .isActive = asBool(member(o, "is_active")),
        .inWarehouse = asBool(member(o, "already_in_warehouse")),
        .stockQuantity = numberText(member(o, "stock_quantity")),
        .warehouseQuantity = numberText(member(o, "warehouse_quantity")),
    };
}

SeedResult SeedResult::fromJson(const Json &data)
{
    return SeedResult{.seeded = asInt(member(data, "seeded")), .skipped = asInt(member(data, "skipped"))};
}

// The braces fill id and label by position, so the order of PickOption's fields matters to all
// four makers.
PickOption PickOption::warehouse(const Json &o) { return {asInt(member(o, "id")), textAt(o, "warehouse_name")}; }

PickOption PickOption::product(const Json &o) { return {asInt(member(o, "id")), textAt(o, "product_name")}; }

PickOption PickOption::location(const Json &o) { return {asInt(member(o, "id")), textAt(o, "location_name")}; }

PickOption PickOption::user(const Json &o)
{
    // Someone without a first or last name would give an empty row in the list, so the e-mail
    // address takes its place.
    const QString name = personName(o, "first_name", "last_name");
    return {asInt(member(o, "id")), name.isEmpty() ? textAt(o, "email") : name};
}
