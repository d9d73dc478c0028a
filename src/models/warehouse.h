#pragma once
// The stock side of the company: its warehouses and their figures, what each
// warehouse holds, the journal of stock movements, the transfers between
// warehouses, the products a warehouse can be seeded with, and the short
// pick lists of the warehouse forms.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A warehouse of the list and the form.
struct Warehouse {
    qint64 id = 0;
    QString name;
    QString code;
    std::optional<qint64> locationId;
    std::optional<QString> locationName;
    std::optional<qint64> managerUserId;
    QString managerName;    // "first last", empty when none
    QString description;
    bool isDefault = false;
    bool isActive = false;
    qint64 itemsCount = 0;
    qint64 totalQuantity = 0;

    static Warehouse fromJson(const Json &object);
    // The name, then " (code)" when it has one.
    QString title() const;
};

// The four figures over the company's stock.
struct WarehouseFigures {
    qint64 warehouses = 0;
    qint64 distinctProducts = 0;
    qint64 totalQuantity = 0;
    qint64 lowStock = 0;   // the rows of "low_stock"

    static WarehouseFigures fromJson(const Json &data);
};

// The product a stock row, a movement or a transfer line is about.
struct StockProduct {
    std::optional<QString> name;
    QString variant;

    static StockProduct fromJson(const Json &object);
    // The name ("—" when missing), then " / variant" when there is one.
    QString text() const;
};

// What one warehouse holds of one product.
struct StockItem {
    qint64 id = 0;
    StockProduct product;
    std::optional<QString> sku;
    std::optional<QString> warehouseName;
    std::optional<QString> binLocation;
    qint64 quantity = 0;
    qint64 reserved = 0;
    qint64 available = 0;
    std::optional<qint64> reorderLevel;
    QString stockStatus;
    // The numbers the reorder form starts with, as the server wrote them ("" when missing).
    QString reorderLevelText;
    QString reorderQuantityText;
    QString costPriceText;
    QString notes;

    static StockItem fromJson(const Json &object);
    // At most the reorder level available; without a level, as the server says ("low_stock").
    bool isLow() const;
};

// What the reorder form sends; a blank number goes as null.
struct ReorderInput {
    std::optional<double> level;
    std::optional<double> quantity;
    QString binLocation;
    std::optional<double> costPrice;
    QString notes;

    Json toJson() const;
};

// One stock movement as the adjustment form records it.
struct MovementInput {
    qint64 warehouseId = 0;
    qint64 productId = 0;
    QString kind;
    double quantity = 1;
    std::optional<double> costPrice;   // left out when none
    QString notes;                     // left out when empty

    Json toJson() const;
};

// A row of the movements journal.
struct StockMovement {
    StockProduct product;
    QString kind;
    QString warehouseName;
    QString reference;
    std::optional<QDateTime> performedAt;
    QString performerName;
    qint64 delta = 0;
    qint64 before = 0;
    qint64 after = 0;

    static StockMovement fromJson(const Json &object);
};

// A line of a transfer.
struct TransferLine {
    std::optional<QString> productName;
    qint64 quantity = 0;
};

// A transfer of stock between two warehouses; its lines and notes come with its detail.
struct StockTransfer {
    qint64 id = 0;
    std::optional<QString> fromName;
    std::optional<QString> toName;
    std::optional<QString> number;
    QString status;   // "draft" when missing
    qint64 itemsCount = 0;
    std::optional<QDateTime> createdAt;
    QList<TransferLine> lines;
    QString notes;

    static StockTransfer fromJson(const Json &object);
};

// A new transfer as its form sends it.
struct TransferInput {
    struct Line {
        qint64 productId = 0;
        double quantity = 0;
    };
    qint64 fromId = 0;
    qint64 toId = 0;
    QString notes;
    QList<Line> lines;

    Json toJson() const;
};

// A warehouse as its form sends it. An edit that cleared a choice sends it as
// null; otherwise only a chosen one goes.
struct WarehouseInput {
    QString name;
    QString code;
    std::optional<qint64> locationId;
    std::optional<qint64> managerUserId;
    bool locationCleared = false;
    bool managerCleared = false;
    QString description;
    bool isDefault = false;
    bool isActive = true;

    Json toJson() const;
};

// A catalogue product offered for seeding a warehouse.
struct SeedableProduct {
    qint64 id = 0;
    std::optional<QString> name;
    QString sku;
    QString categoryName;
    bool isActive = false;
    bool inWarehouse = false;
    QString stockQuantity;       // as the server wrote it ("" when missing)
    QString warehouseQuantity;

    static SeedableProduct fromJson(const Json &object);
};

// What a seeding did.
struct SeedResult {
    qint64 seeded = 0;
    qint64 skipped = 0;

    static SeedResult fromJson(const Json &data);
};

// A row of a pick list: its id and the text it shows.
struct PickOption {
    qint64 id = 0;
    QString label;

    static PickOption warehouse(const Json &object);
    static PickOption product(const Json &object);
    static PickOption location(const Json &object);
    // The name, else the e-mail address.
    static PickOption user(const Json &object);
};
