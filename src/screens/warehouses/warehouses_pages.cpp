/*
 * Fills the navigation with the five pages of the warehouse area, pairing each page id with a
 * function that builds the screen on request. Nothing is built here.
 */
#include "screens/warehouses/warehouses_pages.h"

#include "nav/app_nav.h"
#include "screens/warehouses/locations_screen.h"
#include "screens/warehouses/warehouse_items_screen.h"
#include "screens/warehouses/warehouse_movements_screen.h"
#include "screens/warehouses/warehouse_screens.h"
#include "screens/warehouses/warehouse_transfers_screen.h"
#include "screens/warehouses/warehouses_screen.h"

void registerWarehouseScreens()
{
    // Adapts a maker that needs just a parent to the page signature, whose optional string
    // argument these screens ignore. The maker is copied into the registered function because that
    // outlives this call.
    const auto page = [](const char *id, auto make) {
        app_nav::registerPage(QString::fromLatin1(id),
                              [make](const std::optional<QString> &, QWidget *parent) -> QWidget * { return make(parent); });
    };
    page("warehouse-list", [](QWidget *parent) -> QWidget * { return new WarehousesScreen(parent); });
    page("warehouse-items", [](QWidget *parent) -> QWidget * { return new WarehouseItemsScreen(parent); });
    page("warehouse-movements", [](QWidget *parent) -> QWidget * { return new WarehouseMovementsScreen(parent); });
    page("warehouse-transfers", [](QWidget *parent) -> QWidget * { return new WarehouseTransfersScreen(parent); });
    page("locations", [](QWidget *parent) -> QWidget * { return new LocationsScreen(parent); });
}
