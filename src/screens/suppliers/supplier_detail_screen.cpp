/*
 * Builds one supplier's page, with a header, a row of five tabs and a matching stack of pages, and
 * keeps it in step with a single SupplierArea that the screen owns. The constructor lays
 * everything out once and starts the area; from then on each change signal runs present(), which
 * redraws the tabs from the area's current data. Selecting a tab other than the first asks the
 * area for that tab's list. Buttons start detached coroutines that open a form or a question and
 * leave the work to the area. Tabs and pages must be added in the same order, as one index serves
 * both.
 */
#include "screens/suppliers/supplier_detail_screen.h"

#include "screens/suppliers/supplier_forms.h"
#include "ui/boxes.h"
#include "widgets/supplier_kit.h"

#include "areas/suppliers/supplier_area.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/clear_layout.h"
#include "ui/detail_rows.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/rounded_box.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/page_header.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

using supplier_common::kNone;

namespace {

// Measured against the width the grid is given: at 760 it has two columns, at 759 one.
constexpr int kTwoColumnsFrom = 760;
// Shared by the detail rows of all the overview's cards, so that their values start at the same
// distance from the edge.
constexpr int kLabelWidth = 150;

// Shortens the many lookups by literal key. setCount has a local of the same name, which hides
// this function there.
QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// Covers the supplier, its contacts and its catalog; price lists and share links have rights of
// their own. It is asked anew at each use, so the answer is not cached in the screen.
bool mayEdit() { return supplier_common::supCan("suppliers.edit"); }

// What a tab the user may not see shows.
QWidget *lockedTab(const char *name)
{
    auto *locked = new SupEmpty(QStringLiteral("lock"), i18n::tr("sup.section_locked"));
    locked->setObjectName(QString::fromLatin1(name));
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(locked);
    column->addStretch(1);
    return page;
}

// For fields where an empty string means no value. Optional fields go through value_or(kNone)
// instead, which replaces only an absent value.
QString orDash(const QString &value) { return value.isEmpty() ? kNone : value; }

// The scroll area takes ownership of the content and, being resizable, gives it the width of the
// view. Wrapped labels and the overview's column count both depend on that width.
QScrollArea *scrolling(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// A card of the overview: the accent icon and bold title over its rows.
QWidget *infoCard(const QString &icon, const QString &title, QVBoxLayout *&rows)
{
    auto *inner = new QWidget;
    // The caller's pointer is set to the column inside the card, with the head already in it, so
    // rows added afterwards land below the title. One pointer can serve several cards in turn,
    // provided each card's rows are added before the next card is made.
    rows = ui::bareColumn(inner, 6);
    auto *head = ui::rowIn(rows, 8);
    head->addWidget(iconLabel(icon, T::accent, 15));
    head->addWidget(plainLabel(title, 13, QFont::Bold), 1);
    rows->addSpacing(4);
    return new SupCard(inner);
}

} // namespace

// The area is a child of the screen and is destroyed with it. The steps follow an order: widgets
// first, then the signals, then the start of the area, because present() uses nearly all the
// widgets made here.
SupplierDetailScreen::SupplierDetailScreen(qint64 supplierId, QWidget *parent)
    : QWidget(parent), area_(new SupplierArea(supplierId, this))
{
    setObjectName(QStringLiteral("supplierDetailScreen"));
    // A subclass of QWidget paints a style sheet background only with this attribute. The selector
    // names this one widget, so the colour rule does not apply to its children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#supplierDetailScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = ui::bareColumn(this);
    // The loading text stands as the title until present() has a record with the name.
    header_ = new PageHeader(text("sup.c_loading"));
    header_->setSubtitle(text("sup.supplier_card"));
    edit_ = header_->addIconButton(QStringLiteral("edit"), text("sup.c_edit"));
    edit_->setObjectName(QStringLiteral("supDetailEdit"));
    // Hidden until present() finds both a record to edit and the right to edit it.
    edit_->hide();
    connect(edit_, &QToolButton::clicked, this, [this] { utils::detached(editSupplier(), "supplier edit"); });
    column->addWidget(header_);

    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("supDetailTabs"));
    tabs_->setAccessibleName(text("sup.supplier_card"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    // The position of each tab is its number in onTab and setCount, so a new tab needs its number,
    // its page and its place here changed together.
    tabs_->addTab(icons::icon(QStringLiteral("info_outline"), &T::muted), text("sup.x_stat_total"));
    tabs_->addTab(icons::icon(QStringLiteral("contacts"), &T::muted), text("sup.nav_contacts"));
    tabs_->addTab(icons::icon(QStringLiteral("inventory_2"), &T::muted), text("sup.nav_products"));
    tabs_->addTab(icons::icon(QStringLiteral("sell"), &T::muted), text("sup.tab_price_lists"));
    tabs_->addTab(icons::icon(QStringLiteral("link"), &T::muted), text("sup.tab_shares"));
    // A tab the user may not see stays selectable, dimmed, and shows a lock.
    for (const auto &[tab, right] : {std::pair{int(prices), "supplier_prices.view"}, std::pair{int(shares), "supplier_shares.manage"}}) {
        // With the right in hand the tab keeps its normal look; the rest of the loop is for locked
        // ones.
        if (supplier_common::supCan(right))
            continue;
        tabs_->setTabTextColor(tab, theme::withOpacity(T::muted, 0.4));
        tabs_->setTabIcon(tab, icons::icon(tab == prices ? QStringLiteral("sell") : QStringLiteral("link"),
                                           theme::withOpacity(T::muted, 0.4)));
        tabs_->setTabToolTip(tab, text("sup.section_locked"));
    }
    ui::addLeading(column, tabs_, 16);

    // One page is added for each tab, in the tabs' order. A locked tab gets a page too, since
    // leaving it out would move the pages after it to the wrong index.
    pages_ = new QStackedWidget;
    overviewBox_ = new QWidget;
    overviewBox_->setObjectName(QStringLiteral("supOverview"));
    overviewGrid_ = new WidthGridLayout([](int width) { return width >= kTwoColumnsFrom ? 2 : 1; }, 14, overviewBox_);
    // Index 4 is the fifth card that showOverview adds, the notes. With two columns the first four
    // fill two rows and the notes take a whole row below them.
    overviewGrid_->setFullWidth({4});
    auto *overviewPage = new QWidget;
    auto *overviewColumn = new QVBoxLayout(overviewPage);
    overviewColumn->setContentsMargins(16, 16, 16, 16);
    overviewColumn->addWidget(overviewBox_);
    // Takes up the spare height, so the cards stay at the top at their own height.
    overviewColumn->addStretch(1);
    pages_->addWidget(scrolling(overviewPage));
    // No contact means a new one; the edit button on a card passes the contact instead.
    const std::function<void()> addContact = [this] { utils::detached(contactForm(std::nullopt), "new contact"); };
    // Without the edit right an empty function is passed, and tabPage then leaves out the add
    // button. The last two arguments are filled by the call, and showContacts relies on them.
    pages_->addWidget(tabPage("supContacts", text("sup.contacts_title"), text("sup.contacts_hint"), text("sup.add_contact"),
                              mayEdit() ? addContact : nullptr, text("sup.contacts_empty"), contactsStatus_,
                              contactsContent_));
    const std::function<void()> addItem = [this] { utils::detached(catalogForm(std::nullopt), "new catalog item"); };
    pages_->addWidget(tabPage("supCatalog", text("sup.catalog_title"), text("sup.catalog_hint"),
                              text("sup.add_catalog_item"), mayEdit() ? addItem : nullptr, text("sup.catalog_empty"),
                              catalogStatus_, catalogContent_));
    // Seeing and editing are separate rights: the first decides between the list and the lock, the
    // second only whether there is an add button. On the locked path the status and content
    // pointers are left unset, which showPriceLists checks for.
    if (supplier_common::supCan("supplier_prices.view")) {
        const std::function<void()> addList = [this] { utils::detached(priceListForm(std::nullopt), "new price list"); };
        pages_->addWidget(tabPage("supPrices", text("sup.price_lists_title"), text("sup.price_lists_hint"),
                                  text("sup.add_price_list"), supplier_common::supCan("supplier_prices.edit") ? addList : nullptr,
                                  text("sup.price_lists_empty"), pricesStatus_, pricesContent_));
    } else {
        pages_->addWidget(lockedTab("supPricesLocked"));
    }
    // A single right covers the whole tab here, so the add button needs no check of its own.
    if (supplier_common::supCan("supplier_shares.manage")) {
        auto *banner = new SupNote(QStringLiteral("shield"), text("sup.share_safety_note"));
        banner->setObjectName(QStringLiteral("supShareBanner"));
        pages_->addWidget(tabPage("supShares", text("sup.shares_title"), text("sup.shares_hint2"), text("sup.create_share"),
                                  [this] { utils::detached(createShare(), "new share link"); }, text("sup.shares_empty"),
                                  sharesStatus_, sharesContent_, banner));
    } else {
        pages_->addWidget(lockedTab("supSharesLocked"));
    }
    // This view wraps the whole stack, so while the record loads or has failed it stands in for
    // every page, though the tab bar stays in sight. Its callback reads the record again.
    recordStatus_ = new StatusView(QStringLiteral("supDetail"), pages_, [this] { area_->reloadRecord(); });
    column->addWidget(recordStatus_, 1);

    // Connected after the tabs are in: a tab bar announces a change as soon as its first tab is
    // added, and onTab would then run before the pages exist.
    connect(tabs_, &QTabBar::currentChanged, this, &SupplierDetailScreen::onTab);
    connect(area_, &SupplierArea::changed, this, &SupplierDetailScreen::present);
    connect(area_, &SupplierArea::notice, this, [this](const QString &message) { supplier_common::supSnack(this, message); });
    // Started after the connections, so that a change signalled right away is not missed. The
    // direct present() that follows sets the first state even if no signal has come yet.
    area_->start();
    present();
}

// Makes the common frame of the four list tabs: title, hint, optional add button, optional banner,
// then a status view around an empty column. The status view and the column go back through the
// reference parameters, for the show methods to fill later.
QWidget *SupplierDetailScreen::tabPage(const char *name, const QString &title, const QString &hint,
                                       const QString &addLabel, std::function<void()> add, const QString &emptyText,
                                       StatusView *&status, QVBoxLayout *&content, QWidget *banner)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto *column = ui::paddedColumn(page, {16, 16, 16, 16}, 14);
    auto *head = ui::rowIn(column);
    auto *texts = ui::columnIn(head, 2, 1);
    texts->addWidget(plainLabel(title, 15, QFont::Bold));
    QLabel *hintLabel = mutedLabel(hint, 12);
    hintLabel->setWordWrap(true);
    texts->addWidget(hintLabel);
    // An empty function stands for a user who may not add, and the head then holds the texts
    // alone.
    if (add) {
        auto *button = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), addLabel);
        // The button's name follows from the page's: "supContacts" gives "supContactsAdd".
        button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Add"));
        connect(button, &QPushButton::clicked, this, std::move(add));
        head->addWidget(button, 0, Qt::AlignTop);
    }
    if (banner)
        column->addWidget(banner);
    auto *box = new QWidget;
    // The list has a box of its own inside the status view. Clearing or covering it leaves the
    // title, hint, add button and banner above it untouched.
    content = ui::bareColumn(box, 10);
    StatusViewOptions options;
    options.emptyText = emptyText;
    // The empty braces stand where the record's view has its reload callback; these tabs pass
    // none.
    status = new StatusView(QString::fromLatin1(name), box, {}, options);
    column->addWidget(status);
    column->addStretch(1);
    return scrolling(page);
}

// The page is switched first, so its loading state is what the user sees while the area reads the
// list. The overview has no branch because its data is the record, which is not tied to choosing a
// tab.
void SupplierDetailScreen::onTab(int index)
{
    pages_->setCurrentIndex(index);
    if (index == contacts)
        area_->ensure(SupplierArea::Tab::contacts);
    else if (index == catalog)
        area_->ensure(SupplierArea::Tab::catalog);
    else if (index == prices)
        area_->ensure(SupplierArea::Tab::priceLists);
    else if (index == shares)
        area_->ensure(SupplierArea::Tab::shares);
}

// Brings the whole screen in line with the area, at the end of the constructor and on each change
// signal. It redraws all tabs and not just the open one, which lets the area signal a change
// without saying what changed.
void SupplierDetailScreen::present()
{
    const std::optional<SupplierRecord> &record = area_->record();
    // A reload keeps the name shown while the body spins.
    if (record)
        header_->setTitle(orDash(record->name));
    // Both conditions are tested each time, so the button also disappears if a record is no longer
    // there.
    edit_->setVisible(record.has_value() && mayEdit());
    recordStatus_->present(area_->isLoading(), area_->error());
    // During a reload the cards are left as they are, since the status view covers them; they are
    // rebuilt once loading ends. The record must be tested here because showOverview reads it
    // unchecked.
    if (record && !area_->isLoading())
        showOverview();
    showContacts();
    showCatalog();
    showPriceLists();
    showShares();
    // A list not read yet passes no count and gets no bubble, while a list that was read and is
    // empty passes 0 and shows it.
    setCount(contacts, area_->contacts() ? std::optional<qsizetype>(area_->contacts()->size()) : std::nullopt);
    setCount(catalog, area_->catalog() ? std::optional<qsizetype>(area_->catalog()->size()) : std::nullopt);
    // A locked tab counts nothing, even once the share sheet has read the lists.
    const bool pricesShown = supplier_common::supCan("supplier_prices.view") && area_->priceLists();
    setCount(prices, pricesShown ? std::optional<qsizetype>(area_->priceLists()->size()) : std::nullopt);
    const bool sharesShown = supplier_common::supCan("supplier_shares.manage") && area_->shares();
    setCount(shares, sharesShown ? std::optional<qsizetype>(area_->shares()->size()) : std::nullopt);
}

// Shows, changes or removes the number beside a tab's label. It runs for four tabs on each change
// of the area, so it first finds out whether anything is different.
void SupplierDetailScreen::setCount(int tab, std::optional<qsizetype> count)
{
    // The bubble in the bar is the only record of what is shown. The cast gives null when the tab
    // has no button, which counts as no bubble.
    auto *shownBubble = qobject_cast<QLabel *>(tabs_->tabButton(tab, QTabBar::RightSide));
    const QString text = count ? QString::number(*count) : QString();
    // With "3" shown, a count of 3 returns here and a count of 4 goes on. With no bubble, a
    // missing count returns and 0 goes on, because its text is "0" and not empty.
    if (shownBubble ? shownBubble->text() == text : text.isEmpty())
        return;
    if (!count) {
        tabs_->setTabButton(tab, QTabBar::RightSide, nullptr);
        return;
    }
    // A new bubble each time: the bar sizes a tab by its button's hint when it is set.
    QLabel *bubble = plainLabel(text, 11);
    bubble->setObjectName(QStringLiteral("supTabCount"));
    bubble->setAlignment(Qt::AlignCenter);
    bubble->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 1px 7px;")
                              .arg(theme::css(T::field), theme::css(T::muted)));
    // Sized after the style sheet is set, so that the padding is part of the size.
    bubble->adjustSize();
    tabs_->setTabButton(tab, QTabBar::RightSide, bubble);
    // Spells the number out with the tab's label, such as the label followed by ": 3", as the
    // bubble alone does not say what it counts.
    tabs_->setTabToolTip(tab, tabs_->tabText(tab) + QStringLiteral(": ") + text);
}

// Rebuilds the five cards from the record. It must be called only with a record present, which
// present() makes sure of.
void SupplierDetailScreen::showOverview()
{
    const SupplierRecord &s = *area_->record();
    // The order in which the cards are added below is their index in the grid, so the notes have
    // to stay fifth to get the full width.
    ui::clearLayout(overviewGrid_);
    QVBoxLayout *rows = nullptr;

    QWidget *identity = infoCard(QStringLiteral("business"), text("sup.section_identity"), rows);
    ui::addDetailRow(rows, text("sup.display_name_plain"), orDash(s.name), kLabelWidth)->setObjectName(QStringLiteral("supOvName"));
    // The legal name is optional, so only an absent one becomes the dash, unlike the name above,
    // where an empty text does.
    ui::addDetailRow(rows, text("sup.legal_name"), s.legalName.value_or(kNone), kLabelWidth)->setObjectName(QStringLiteral("supOvLegal"));
    ui::addDetailRow(rows, text("sup.code_plain"), orDash(s.code), kLabelWidth);
    Pill *pill = supplier_common::supPill(s.status);
    pill->setObjectName(QStringLiteral("supOvStatus"));
    // The pill shares its box with a stretch, which keeps it at its own width on the left instead
    // of letting it fill the value's column.
    auto *pillBox = new QWidget;
    auto *pillRow = new QHBoxLayout(pillBox);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->addWidget(pill);
    pillRow->addStretch(1);
    QWidget *statusRow = ui::detailRow(text("sup.x_filter_status"), pillBox, kLabelWidth);
    // The box and its row are both told to expand, so the pill's row spans the card's width and
    // the stretch has room to take.
    pillBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    statusRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rows->addWidget(statusRow);
    overviewGrid_->addWidget(identity);

    QWidget *contact = infoCard(QStringLiteral("contact_mail"), text("sup.x_module_locations_f3"), rows);
    ui::addDetailRow(rows, text("sup.x_signin_email"), orDash(s.email), kLabelWidth);
    ui::addDetailRow(rows, text("sup.x_field_phone"), orDash(s.phone), kLabelWidth);
    ui::addDetailRow(rows, text("sup.x_channel_website"), s.website.value_or(kNone), kLabelWidth);
    overviewGrid_->addWidget(contact);

    QWidget *commercial = infoCard(QStringLiteral("handshake"), text("sup.section_commercial"), rows);
    ui::addDetailRow(rows, text("sup.x_currency"), s.currency, kLabelWidth);
    ui::addDetailRow(rows, text("sup.preferred_supplier"), text(s.preferred ? "sup.c_yes" : "sup.c_no"), kLabelWidth);
    overviewGrid_->addWidget(commercial);

    QWidget *legal = infoCard(QStringLiteral("badge"), text("sup.legal_data"), rows);
    ui::addDetailRow(rows, text("sup.tax_number"), s.taxNumber.value_or(kNone), kLabelWidth);
    ui::addDetailRow(rows, text("sup.x_field_address"), suppliers::addressText(s.address), kLabelWidth)
        ->setObjectName(QStringLiteral("supOvAddress"));
    overviewGrid_->addWidget(legal);

    QWidget *notes = infoCard(QStringLiteral("sticky_note_2"), text("sup.x_field_notes"), rows);
    // Missing notes get a muted text in place of the dash used in the rows, and the label is set
    // up the same way in either case.
    QLabel *notesText = s.notes.isEmpty() ? mutedLabel(text("sup.x_no_notes"), 13) : plainLabel(s.notes, 13);
    notesText->setObjectName(QStringLiteral("supOvNotes"));
    notesText->setWordWrap(true);
    // Lets the user mark and copy parts of the notes.
    notesText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(notesText);
    overviewGrid_->addWidget(notes);
}

// Redraws the contacts from the area's list, with the same meaning of absent and empty as in the
// other tabs.
void SupplierDetailScreen::showContacts()
{
    const std::optional<QList<SupplierContact>> &list = area_->contacts();
    contactsStatus_->present(!list.has_value(), std::nullopt, list && list->isEmpty());
    if (!list)
        return;
    ui::clearLayout(contactsContent_);
    auto *cards = new QWidget;
    // The cards sit in one flow inside a widget of its own, so the next pass clears the whole
    // group by removing that single widget.
    auto *flow = ui::paddedFlow(cards, {}, 12, 12);
    for (const SupplierContact &c : *list)
        flow->addWidget(contactCard(c));
    contactsContent_->addWidget(cards);
}

// Builds one contact's card. The primary contact is marked twice, by an accent border and by a
// badge at the bottom.
QWidget *SupplierDetailScreen::contactCard(const SupplierContact &c)
{
    QFrame *card = ui::roundedBox(QStringLiteral("supContactCard"), T::card,
                                  c.primary ? theme::withOpacity(T::accent, 0.6) : T::border, 12);
    // A fixed width lets the flow break between cards instead of squeezing them: with its gap of
    // 12, two cards need 612 and three need 924.
    card->setFixedWidth(300);
    auto *column = ui::paddedColumn(card, {14, 14, 14, 14}, 4);
    auto *head = ui::rowIn(column);
    // Worked out once, since the label and both buttons use it, and the buttons need it to be told
    // apart between cards.
    const QString name = suppliers::contactName(c);
    QLabel *nameLabel = plainLabel(name, 14, QFont::Bold);
    nameLabel->setObjectName(QStringLiteral("supContactName"));
    nameLabel->setWordWrap(true);
    head->addWidget(nameLabel, 1);
    if (mayEdit()) {
        QToolButton *edit = ui::iconButton(QStringLiteral("supContactEdit"), QStringLiteral("edit"),
                                           text("sup.c_edit") + QStringLiteral(": ") + name, ui::IconTone::muted, 17);
        // The form needs the whole contact to start from, so it is copied into the lambda; the
        // delete button below copies just the id.
        connect(edit, &QToolButton::clicked, this, [this, c] { utils::detached(contactForm(c), "contact edit"); });
        head->addWidget(edit);
        QToolButton *remove = ui::iconButton(QStringLiteral("supContactDelete"), QStringLiteral("delete_outline"),
                                             text("sup.c_delete") + QStringLiteral(": ") + name, palette::red, 17);
        const qint64 id = c.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { utils::detached(deleteContact(id), "contact delete"); });
        head->addWidget(remove);
    }
    // The role keeps its line with a dash when empty, whereas the lines further down are dropped,
    // so each card has the same head.
    column->addWidget(mutedLabel(orDash(c.role), 12));
    column->addSpacing(4);
    // The order here is the order on the card. A contact with only a phone gets one line, and one
    // with all four values gets four.
    const std::pair<const char *, QString> lines[] = {
        {"mail_outline", c.email}, {"phone", c.phone}, {"smartphone", c.mobile}, {"notes", c.notes}};
    for (const auto &[icon, value] : lines) {
        if (value.isEmpty())
            continue;
        auto *row = ui::rowIn(column, 6);
        row->addWidget(iconLabel(QString::fromLatin1(icon), T::muted, 13), 0, Qt::AlignTop);
        QLabel *valueLabel = plainLabel(value, 12.5);
        valueLabel->setWordWrap(true);
        row->addWidget(valueLabel, 1);
    }
    if (c.primary) {
        column->addSpacing(4);
        Pill *badge = supplier_common::supBadge(text("sup.primary_contact"), T::accent);
        badge->setObjectName(QStringLiteral("supContactPrimaryBadge"));
        column->addWidget(badge, 0, Qt::AlignLeft);
    }
    return card;
}

// Redraws the catalog as rows in a single card, unlike the contacts, which get a card each.
void SupplierDetailScreen::showCatalog()
{
    const std::optional<QList<CatalogItem>> &list = area_->catalog();
    catalogStatus_->present(!list.has_value(), std::nullopt, list && list->isEmpty());
    if (!list)
        return;
    ui::clearLayout(catalogContent_);
    auto *inner = new QWidget;
    auto *rows = ui::bareColumn(inner);
    for (const CatalogItem &item : *list)
        rows->addWidget(catalogRow(item));
    // The card has no margins so that the line under each row reaches its edges; the rows bring
    // their own padding.
    catalogContent_->addWidget(new SupCard(inner, QMargins(0, 0, 0, 0)));
}

QWidget *SupplierDetailScreen::catalogRow(const CatalogItem &item)
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("supCatalogRow"));
    // The rule names this row because a QLabel is a QFrame as well: a rule for any QFrame would
    // draw the line under the labels inside too.
    line->setStyleSheet(QStringLiteral("QFrame#supCatalogRow { border-bottom: 1px solid %1; }").arg(theme::css(T::border)));
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(14, 10, 14, 10);
    auto *texts = ui::columnIn(h, 2, 3);
    const QString name = orDash(item.name);
    QLabel *nameLabel = plainLabel(name, 13, QFont::DemiBold);
    nameLabel->setObjectName(QStringLiteral("supCatalogName"));
    // The tooltip repeats the name in full. It goes through plainToolTip because Qt can take text
    // that looks like markup for rich text.
    nameLabel->setToolTip(ui::plainToolTip(name));
    texts->addWidget(nameLabel);
    QStringList sub;
    // Empty parts are left out before joining, so an item with a category but no brand shows the
    // category without a stray dot. With neither, the line is empty.
    for (const QString &part : {item.brand, item.category}) {
        if (!part.isEmpty())
            sub << part;
    }
    texts->addWidget(mutedLabel(sub.join(QStringLiteral(" \u00B7 ")), 11));
    h->addWidget(plainLabel(orDash(item.sku), 12.5), 2);
    if (mayEdit()) {
        QToolButton *edit = ui::iconButton(QStringLiteral("supCatalogEdit"), QStringLiteral("edit"),
                                           text("sup.c_edit") + QStringLiteral(": ") + name, ui::IconTone::muted, 17);
        // A copy of the item goes to the form, since the reference belongs to the area's list and
        // need not last until the click.
        connect(edit, &QToolButton::clicked, this, [this, item] { utils::detached(catalogForm(item), "catalog edit"); });
        h->addWidget(edit);
        QToolButton *remove = ui::iconButton(QStringLiteral("supCatalogDelete"), QStringLiteral("delete_outline"),
                                             text("sup.c_delete") + QStringLiteral(": ") + name, palette::red, 17);
        const qint64 id = item.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { utils::detached(deleteItem(id), "catalog delete"); });
        h->addWidget(remove);
    }
    return line;
}

QCoro::Task<> SupplierDetailScreen::editSupplier()
{
    // There is nothing to fill the form with before the record has been read. The button is hidden
    // then, but the method does not rely on that.
    if (!area_->record())
        co_return;
    QPointer<SupplierArea> area(area_);
    // The form calls this when the user saves, which may be after the area is gone, so the area is
    // checked at that moment. The lambda is not a coroutine itself: each branch returns a task
    // made elsewhere, so its captures are not needed once it has returned.
    const SupplierFormSheet::Save save = [area](SupplierInput input) -> QCoro::Task<std::optional<QString>> {
        if (!area)
            return supplier_forms::pageGone();
        return area->saveSupplier(std::move(input));
    };
    // The form starts from the record as raw(), not from the parsed one that the overview shows.
    co_await supplier_forms::openSupplierForm(this, area_->raw(), save, {});
}

// With a contact the form edits it, without one it makes a new one. No reload is asked for here;
// the tab is redrawn when the area signals a change.
QCoro::Task<> SupplierDetailScreen::contactForm(std::optional<SupplierContact> contact)
{
    co_await supplier_forms::openContactForm(this, area_, std::move(contact));
}

// Works as contactForm does. The item is taken by value and moved on, so the form does not depend
// on the row it was opened from.
QCoro::Task<> SupplierDetailScreen::catalogForm(std::optional<CatalogItem> item)
{
    co_await supplier_forms::openCatalogForm(this, area_, std::move(item));
}

// The id is copied into the callback, which confirmedDelete receives along with the question, so
// the delete waits for the user's answer.
QCoro::Task<> SupplierDetailScreen::deleteContact(qint64 id)
{
    QPointer<SupplierArea> area(area_);
    const app_dialog::Delete remove = [area, id]() { return area->deleteContact(id); };
    co_await app_dialog::confirmedDelete(this, text("sup.contact_delete_confirm"), remove, text("sup.c_delete"));
}

// The same steps as for a contact, on the catalog item with this id.
QCoro::Task<> SupplierDetailScreen::deleteItem(qint64 id)
{
    QPointer<SupplierArea> area(area_);
    const app_dialog::Delete remove = [area, id]() { return area->deleteCatalogItem(id); };
    co_await app_dialog::confirmedDelete(this, text("sup.catalog_delete_confirm"), remove, text("sup.c_delete"));
}
