/*
 * Shows one price list as a column of version cards, each with its items and the actions that the
 * user's rights allow. The PriceListArea owns the data and runs the server calls; its changed
 * signal leads to present(), which updates the header and builds all cards anew. What has to
 * survive such a rebuild is therefore kept outside the cards: the opened versions in expanded_,
 * and the keyboard focus, which is noted before and restored after. User actions are coroutines
 * started detached, so after a wait they must check that the screen still exists before they touch
 * it.
 */
#include "screens/suppliers/price_list_screen.h"

#include "screens/suppliers/price_forms.h"
#include "screens/suppliers/supplier_forms.h"
#include "ui/boxes.h"
#include "widgets/supplier_kit.h"

#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/expansion_tile.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/page_header.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using supplier_common::kNone;

namespace {

// Given to the items table as its breakpoint, the width in pixels that decides between its columns
// and the cards of cardBuilder.
constexpr int kItemsTableFrom = 520;

QString countText(const char *key, qint64 count)
{
    return i18n::trv(QString::fromLatin1(key), {{QStringLiteral("count"), QString::number(count)}});
}

PillInfo availabilityPill(const QString &availability)
{
    // An item without an availability is shown as "unknown", the same word that the item form
    // starts with for it.
    const QString shown = availability.isEmpty() ? QStringLiteral("unknown") : availability;
    return PillInfo{supplier_common::supStatusLabel(shown), supplier_common::supStatusColor(shown), false};
}

// The item's currency, else the list's, else "AMD".
QString currencyOf(const PriceItem &item, const std::optional<PriceList> &list)
{
    if (!item.currency.isEmpty())
        return item.currency;
    // "AMD" is reached only when the item names no currency and the list itself has not been
    // loaded.
    return list ? list->shownCurrency() : QStringLiteral("AMD");
}

// A control of a card just built that the keyboard can be put on: on, and
// neither it nor what holds it hidden on purpose (a closed version's items).
bool offered(const QWidget *control, const QWidget *card)
{
    // isVisible() would not do here: a card just built may not be on screen yet, and then
    // everything in it reports invisible. The walk looks for a hide that was asked for explicitly,
    // on the control or on a parent below the card. The card itself is not tested.
    for (const QWidget *w = control; w && w != card; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden))
            return false;
    }
    // isEnabled() is also false when a parent is disabled, so the walk above need not look at
    // that.
    return control->isEnabled();
}

} // namespace

SupPriceListDetailScreen::SupPriceListDetailScreen(qint64 priceListId, PriceListRights rights, CatalogLoader loadCatalog,
                                                   QWidget *parent)
    : QWidget(parent), area_(new PriceListArea(priceListId, this)), rights_(rights), loadCatalog_(std::move(loadCatalog))
{
    setObjectName(QStringLiteral("supPriceListScreen"));
    // A subclass of QWidget with no painting of its own needs this attribute for the style sheet
    // background to be drawn.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#supPriceListScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = ui::bareColumn(this);
    header_ = new PageHeader(i18n::tr("sup.share_price_list_short"));
    // Without the right the button is not built and manual_ stays unset, which is why present()
    // tests it before each use. The same goes for newVersion_ below.
    if (rights_.itemsEditable()) {
        manual_ = ui::labelButton<BusyButton>(QStringLiteral("supPlManualEntry"), i18n::tr("sup.add_price_item"),
                                              QStringLiteral("add"), {.size = ui::ButtonSize::regular});
        connect(manual_, &QPushButton::clicked, this, [this] { utils::detached(manualEntry(), "manual price entry"); });
        header_->addAction(manual_);
    }
    if (rights_.canEdit) {
        newVersion_ = ui::labelButton<BusyButton>(QStringLiteral("supPlAddVersion"), i18n::tr("sup.add_version"),
                                   QStringLiteral("account_tree"), {.fill = ui::ButtonFill::outlined,
                                                                    .size = ui::ButtonSize::regular, .ink = &T::accent});
        connect(newVersion_, &QPushButton::clicked, this, [this] { utils::detached(addVersion(), "new price version"); });
        header_->addAction(newVersion_);
    }
    column->addWidget(header_);

    auto *page = new QWidget;
    // The page is kept as well as its layout, because the focus methods search the widgets and not
    // the layout.
    cardsBox_ = page;
    cards_ = ui::paddedColumn(page, {16, 16, 16, 16}, 12);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    StatusViewOptions options;
    options.emptyText = i18n::tr("sup.versions_empty");
    status_ = new StatusView(QStringLiteral("supPriceList"), scroll, [this] { area_->reload(); }, options);
    column->addWidget(status_, 1);

    // Connected before start(), so that a change or notice sent during it is not lost. The
    // present() that follows draws the first state without waiting for a signal.
    connect(area_, &PriceListArea::changed, this, &SupPriceListDetailScreen::present);
    connect(area_, &PriceListArea::notice, this, [this](const QString &text) { supplier_common::supSnack(this, text); });
    area_->start();
    present();
}

// Can be called at any time and any number of times, since it derives all it shows from the
// current state of the area and expanded_.
void SupPriceListDetailScreen::present()
{
    const std::optional<PriceList> &list = area_->priceList();
    if (list)
        header_->setTitle(list->shownName());
    const bool busy = area_->isBusy();
    if (manual_) {
        // Only the button whose action is running shows as busy, but any running action disables
        // both of them. They also stay off until the list has loaded.
        manual_->setBusy(area_->running() == PriceListArea::Action::manualDraft);
        manual_->setEnabled(!busy && area_->loaded());
    }
    if (newVersion_) {
        newVersion_->setBusy(area_->running() == PriceListArea::Action::newVersion);
        newVersion_->setEnabled(!busy && area_->loaded());
    }
    // Loading is reported only while there is nothing to show yet, so a reload of a loaded list
    // does not count as loading. The empty text likewise waits for a finished load, as no versions
    // before that means nothing.
    status_->present(area_->isLoading() && !area_->loaded(), area_->error(), area_->loaded() && area_->versions().isEmpty());
    // Has to be noted before the cards are cleared, because the focused control goes with them.
    const std::optional<CardFocus> focus = focusInCards();
    ui::clearLayout(cards_);
    for (const PriceVersion &version : area_->versions())
        cards_->addWidget(versionCard(version));
    cards_->addStretch(1);
    if (focus)
        restoreFocus(*focus);
}

// Climbs from the focused widget to the first parent that carries a version id, which
// versionCard() sets on the card. The result is an id and an object name, not a pointer, since the
// widget itself will not survive the rebuild. Focus outside the cards gives nothing, so a rebuild
// does not pull it away from the header.
std::optional<SupPriceListDetailScreen::CardFocus> SupPriceListDetailScreen::focusInCards() const
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !cardsBox_->isAncestorOf(focused))
        return std::nullopt;
    for (QWidget *w = focused; w && w != cardsBox_; w = w->parentWidget()) {
        if (w->property("versionId").isValid())
            return CardFocus{w->property("versionId").toLongLong(), focused->objectName()};
    }
    return std::nullopt;
}

// If the version is no longer in the list, no card matches and the focus is left alone.
void SupPriceListDetailScreen::restoreFocus(const CardFocus &focus)
{
    for (QWidget *card : cardsBox_->findChildren<QWidget *>(QStringLiteral("supVersionCard"), Qt::FindDirectChildrenOnly)) {
        if (card->property("versionId").toLongLong() != focus.versionId)
            continue;
        // The same control when the card still has it on offer, else the card's first one.
        QWidget *target = focus.name.isEmpty() ? nullptr : card->findChild<QWidget *>(focus.name);
        // The control may be missing, disabled or hidden by now: a publish button, for instance,
        // is off while an action runs and is not built once the version is no draft. The focus
        // then goes to the first control of the card that Tab can reach, and to none if there is
        // no such control.
        if (!target || !offered(target, card)) {
            target = nullptr;
            for (QWidget *w : card->findChildren<QWidget *>()) {
                if ((w->focusPolicy() & Qt::TabFocus) && offered(w, card)) {
                    target = w;
                    break;
                }
            }
        }
        if (target)
            target->setFocus(Qt::OtherFocusReason);
        return;
    }
}

// Builds the head with title, status, validity and buttons, and wraps it in a tile with the items
// below when the user may see items. Otherwise the card holds the head alone.
QWidget *SupPriceListDetailScreen::versionCard(const PriceVersion &version)
{
    auto *head = new QWidget;
    auto *headColumn = ui::bareColumn(head, 10);
    auto *line = new QWidget;
    auto *flow = ui::paddedFlow(line, {}, 10, 6);
    QLabel *title = plainLabel(version.title(), 14, QFont::Bold);
    title->setObjectName(QStringLiteral("supVersionTitle"));
    flow->addWidget(title);
    Pill *pill = supplier_common::supPill(version.status);
    pill->setObjectName(QStringLiteral("supVersionStatus"));
    flow->addWidget(pill);
    const QString validity = supplier_common::supDate(Json(version.from)) + QStringLiteral(" \u2014 ")
                             + supplier_common::supDate(Json(version.to));
    flow->addWidget(mutedLabel(validity, 12));
    headColumn->addWidget(line);

    // The handlers capture the id and not the version, as `version` is a reference into the area's
    // data that a later change can replace.
    const qint64 id = version.id;
    const bool busy = area_->isBusy();
    const bool expanded = expanded_.contains(id);
    auto *buttons = new QWidget;
    auto *buttonFlow = ui::paddedFlow(buttons, {}, 8, 8);
    ExpansionTile *tile = nullptr;
    QPushButton *itemsButton = nullptr;
    if (rights_.itemsShown()) {
        itemsButton = new QPushButton(icons::icon(expanded ? QStringLiteral("expand_less") : QStringLiteral("list"), &T::accent),
                                      countText("sup.items_with_count", version.itemsCount));
        itemsButton->setObjectName(QStringLiteral("supVersionItems"));
        ui::nameForRow(itemsButton, version.title());
        itemsButton->setProperty("variant", QStringLiteral("outlined"));
        itemsButton->setAutoDefault(false);
        buttonFlow->addWidget(itemsButton);
    }
    // Only drafts can be published, and the user needs the right to see costs as well as the right
    // to publish.
    if (rights_.canPublish && rights_.canViewCosts && version.isDraft()) {
        BusyButton *publishButton = ui::labelButton<BusyButton>(QStringLiteral("supVersionPublish"),
                                                                i18n::tr("sup.x_publish"),
                                                 QStringLiteral("upload"), {.size = ui::ButtonSize::regular});
        // The running action alone would mark every draft's button; comparing the version too
        // leaves the busy sign on the one being published, while all of them are disabled.
        publishButton->setBusy(area_->running() == PriceListArea::Action::publish && area_->runningVersion() == id);
        publishButton->setEnabled(!busy);
        connect(publishButton, &QPushButton::clicked, this, [this, id] { utils::detached(publish(id), "publish version"); });
        buttonFlow->addWidget(publishButton);
    }
    // The row of buttons gets a parent only by being added here. A user who may neither see items
    // nor publish has no buttons, and the empty row would leave a gap in the head.
    if (buttonFlow->count() > 0)
        headColumn->addWidget(buttons);
    else
        delete buttons;   // never parented: it would outlive the card

    QWidget *inner = head;
    if (rights_.itemsShown()) {
        tile = new ExpansionTile(head, itemsBlock(version), version.title());
        tile->setObjectName(QStringLiteral("supVersionTile"));
        // Set before the connection below, so that putting a card back into its opened state is
        // not taken for the user opening it.
        tile->setExpanded(expanded);
        connect(tile, &ExpansionTile::expandedChanged, this, [this, id](bool open) { setExpanded(id, open); });
        // The button exists under the same right as the tile, so it is not null here. It only
        // toggles the tile; the tile's signal then calls setExpanded(), so a click on either takes
        // one path.
        connect(itemsButton, &QPushButton::clicked, tile, [tile] { tile->setExpanded(!tile->isExpanded()); });
        inner = tile;
    }
    auto *card = new SupCard(inner);
    card->setObjectName(QStringLiteral("supVersionCard"));
    // focusInCards() and restoreFocus() find the card by this property and by the object name
    // above; both have to stay as they are there.
    card->setProperty("versionId", id);
    return card;
}

// The id is recorded before the items are asked for, so a rebuild caused by their loading already
// finds the version opened. Opening it twice keeps a single entry. Closing only forgets the id;
// nothing is asked of the area.
void SupPriceListDetailScreen::setExpanded(qint64 versionId, bool expanded)
{
    if (expanded && !expanded_.contains(versionId))
        expanded_.append(versionId);
    if (!expanded)
        expanded_.removeOne(versionId);
    if (expanded)
        area_->ensureItems(versionId);
}

// Called for closed tiles too. Items are asked for only once a version is opened, so until then
// the block of a closed card may hold no more than the spinner.
QWidget *SupPriceListDetailScreen::itemsBlock(const PriceVersion &version)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("supVersionItemsBlock"));
    auto *column = ui::paddedColumn(block, {0, 10, 0, 0}, 8);
    const std::optional<QList<PriceItem>> items = area_->itemsOf(version.id);
    // No value means that the items have not arrived, which is different from an empty list: that
    // one has loaded and gets the count and the empty note.
    if (!items) {
        column->addWidget(new ProgressSpinner(24), 0, Qt::AlignHCenter);
        return block;
    }
    QLabel *count = mutedLabel(countText("sup.items_count_x", items->size()), 12);
    count->setObjectName(QStringLiteral("supVersionItemsCount"));
    column->addWidget(count);
    if (items->isEmpty()) {
        column->addWidget(new SupEmpty(QStringLiteral("inventory_2"), i18n::tr("sup.items_empty")));
        return block;
    }
    // Only a draft can be changed. For other versions the action column is not added at all, so
    // the table has three columns and not four.
    const bool editable = rights_.itemsEditable() && version.isDraft();
    const bool busy = area_->isBusy();
    const qint64 versionId = version.id;
    // A copy, because the cell functions below keep it and run after this method has returned.
    const std::optional<PriceList> list = area_->priceList();
    TableSetup<PriceItem> setup;
    setup.breakpoint = kItemsTableFrom;
    setup.fitRows = true;
    setup.rows = *items;
    setup.columns.append({i18n::tr("sup.x_label_name"), [](const PriceItem &item) {
                              TableCell cell = TableCell::of(item.name);
                              cell.bold = true;
                              cell.detail = item.sku;
                              return cell;
                          }});
    setup.columns.append({i18n::tr("sup.shr_f_price"), [list](const PriceItem &item) {
                              TableCell cell = TableCell::of(supplier_common::supMoney(Json(item.price), currencyOf(item, list)));
                              cell.bold = true;
                              return cell;
                          }, true, 170.0});
    setup.columns.append({i18n::tr("sup.x_col_availability"),
                          [](const PriceItem &item) { return TableCell::ofPill(availabilityPill(item.availability)); },
                          false, 150.0});
    if (editable) {
        // The table names each action after its row.
        setup.columns.append({i18n::tr("sup.x_col_action"), [this, versionId, busy](const PriceItem &item) {
                                  CellAction edit{QStringLiteral("edit"), T::muted, i18n::tr("sup.c_edit"), {}};
                                  CellAction remove{QStringLiteral("delete_outline"), palette::red, i18n::tr("sup.c_delete"), {}};
                                  // While the area is busy both icons stay in place without a
                                  // handler, so the columns do not shift. The state is the one
                                  // from when the table was built; present() builds it anew.
                                  if (!busy) {
                                      // The whole item is copied into the handler, as the
                                      // reference belongs to the table's row. The delete handler
                                      // needs no more than the id.
                                      edit.onTap = [this, versionId, item] {
                                          utils::detached(itemForm(versionId, item), "price item edit");
                                      };
                                      const qint64 itemId = item.id;
                                      remove.onTap = [this, versionId, itemId] {
                                          utils::detached(deleteItem(versionId, itemId), "price item delete");
                                      };
                                  }
                                  return TableCell::ofActions({edit, remove});
                              }, true, 96.0});
    }
    // The card shows the same name, SKU, price and availability as the columns, but has no edit or
    // delete.
    setup.cardBuilder = [list](const PriceItem &item) -> QWidget * {
        auto *inner = new QWidget;
        auto *rows = ui::bareColumn(inner, 4);
        rows->addWidget(plainLabel(item.name, 13, QFont::DemiBold));
        rows->addWidget(mutedLabel(item.sku, 12));
        rows->addWidget(plainLabel(supplier_common::supMoney(Json(item.price), currencyOf(item, list)), 13, QFont::Bold));
        rows->addWidget(supplier_common::supPill(item.availability.isEmpty() ? QStringLiteral("unknown") : item.availability),
                        0, Qt::AlignLeft);
        return new SupCard(inner, QMargins(12, 10, 12, 10));
    };
    auto *table = new ResponsiveTable;
    table->setObjectName(QStringLiteral("supVersionItemsTable"));
    table->configure(std::move(setup));
    column->addWidget(table);
    return block;
}

// Adds an item without a version being picked first: the area names the draft that takes it, and
// the item form then opens on that draft.
QCoro::Task<> SupPriceListDetailScreen::manualEntry()
{
    QPointer self(this);
    const Fetched<std::optional<qint64>> draft = co_await area_->draftForEntry();
    // The screen can be closed while the area works on the draft. Nothing of it, `this` included,
    // may be used before this check.
    if (!self)
        co_return;
    if (draft.failure) {
        supplier_common::supSnack(this, *draft.failure);
        co_return;
    }
    // With neither a failure nor a draft there is nothing to open, and the method ends without a
    // message.
    if (draft.value)
        co_await itemForm(*draft.value, std::nullopt);
}

QCoro::Task<> SupPriceListDetailScreen::addVersion()
{
    // The button is disabled while the area is busy, but this also covers a click that was already
    // on its way.
    if (area_->isBusy())
        co_return;
    // Copying is offered only if there is a published version. The result of the form is not used,
    // because new cards come through the area's changed signal.
    co_await supplier_forms::openVersionForm(this, area_, area_->latestPublished().has_value());
}

// Asks first; the confirmation runs the publish itself through the function it is given, so a
// cancelled question sends nothing.
QCoro::Task<> SupPriceListDetailScreen::publish(qint64 versionId)
{
    const app_dialog::Delete publishIt = [area = area_, versionId] { return area->publish(versionId); };
    const app_dialog::ActOptions options{.question = {.title = i18n::tr("sup.x_publish"),
                                                      .cancelText = i18n::tr("sup.c_cancel")}};
    co_await app_dialog::confirmedAct(this, i18n::tr("sup.publish_confirm"), i18n::tr("sup.x_publish"), publishIt,
                                      options);
}

// Serves both new and existing items: no `item` means a new one. A call that comes while a form is
// opening or open, or while the area is busy, is dropped without a message.
QCoro::Task<> SupPriceListDetailScreen::itemForm(qint64 versionId, std::optional<PriceItem> item)
{
    if (formOpening_ || area_->isBusy())
        co_return;
    QPointer self(this);
    // Set before the first wait. Loading the catalog takes time, and a second tap during it would
    // otherwise open a second form.
    formOpening_ = true;
    const QList<CatalogItem> catalog = co_await loadCatalog_();
    if (!self)
        co_return;
    co_await supplier_forms::openPriceItemForm(this, area_, versionId, std::move(item), catalog);
    // Cleared only after the form has closed, so the flag covers the whole time from tap to close.
    // If the screen is gone, so is the flag, and writing it would touch freed memory.
    if (self)
        formOpening_ = false;
}

QCoro::Task<> SupPriceListDetailScreen::deleteItem(qint64 versionId, qint64 itemId)
{
    // The question can still be open when the screen and its area are destroyed. The guarded
    // pointer lets the answer end in the page-gone message and not in a call on a dead object.
    QPointer<PriceListArea> area(area_);
    const app_dialog::Delete remove = [area, versionId, itemId]() -> QCoro::Task<std::optional<QString>> {
        if (!area)
            return supplier_forms::pageGone();
        return area->deleteItem(versionId, itemId);
    };
    co_await app_dialog::confirmedDelete(this, i18n::tr("sup.price_item_delete_confirm"), remove, i18n::tr("sup.c_delete"));
}
