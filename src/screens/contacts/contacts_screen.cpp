/*
 * Shows the contacts of one view (all, leads or customers) with search, filters, selection and
 * bulk actions. Search box, type chips, filter panel and pager pass their input to area_, which
 * loads the rows; its signals then bring the result back through present() or presentTable().
 * Ticks are kept in selection_, and a change to it has to be followed by selectionEdited(), which
 * redraws the bar and the table. The constructor builds the widgets before the first updateView()
 * and the start of loading, because the update methods use them without null checks.
 */
#include "screens/contacts/contacts_screen.h"

#include "areas/contacts/contacts_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/contacts/contact_actions.h"
#include "screens/contacts/contacts_import_csv_screen.h"
#include "screens/contacts/contacts_table.h"
#include "screens/contacts/csv_export.h"
#include "screens/contacts/lead_card.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/clear_layout.h"
#include "ui/field_icons.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "utils/detached.h"
#include "widgets/bulk_message/bulk_message_sheet.h"
#include "widgets/list_frame.h"
#include "widgets/page_head.h"
#include "widgets/paging_bar.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace {

const QString kContactsPath = QStringLiteral("/contacts");
// Milliseconds without a further edit before the list is searched.
constexpr int kSearchDebounceMs = 400;
const QColor kBlue = QColor::fromRgb(0x3B82F6);
const QColor kGreen = QColor::fromRgb(0x16A34A);
using contacts_table::kIndigo;
const QString kSendRight = QStringLiteral("contacts.send_message");
const QColor kStatGreen = QColor::fromRgb(0x22C55E);
const QString kNoValue = QStringLiteral("--");

// An outlined tool button in one colour: text, icon, border and a light tint.
QPushButton *toolButton(const char *name, const QString &label, const QString &icon, const QColor &color)
{
    auto *button = new QPushButton(label);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(label);
    button->setIcon(icons::icon(icon, color));
    button->setIconSize(QSize(18, 18));
    // %2 fills both the text and the border colour; hovering raises the tint from 0.08 to 0.16.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2; "
                                         "padding: 8px 14px; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(theme::css(theme::withOpacity(color, 0.08)), theme::css(color),
                                   theme::css(theme::withOpacity(color, 0.16))));
    return button;
}

} // namespace

// The order of the calls here sets the order of the rows in the column. The initial search goes
// both to the area and to the search box, so the first load and the text shown agree.
ContactsScreen::ContactsScreen(ContactsView view, std::optional<QString> initialSearch, QWidget *parent)
    : QWidget(parent), view_(view), area_(new ContactsArea(view, initialSearch.value_or(QString()), this))
{
    setObjectName(QStringLiteral("contactsScreen"));
    debounce_.setSingleShot(true);
    debounce_.setInterval(kSearchDebounceMs);
    // The text is read when the timer fires, so the search uses what the box holds then. Edits in
    // the filter panel run on the same timer and therefore pass the current text along too.
    connect(&debounce_, &QTimer::timeout, this, [this] { area_->setSearch(search_->text()); });

    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 12);
    buildTitleBar(column);
    buildToolbar(column);
    // A slot keeps this place in the column, so the cards can be built and replaced later without
    // shifting their neighbours. The filter panel gets one below for the same reason.
    statsSlot_ = ui::addSlot(column);
    buildSearch(column, initialSearch.value_or(QString()));
    buildTypeChips(column);
    panelSlot_ = ui::addSlot(column);

    // The list's own first load follows the lookups.
    connect(area_, &ContactsArea::lookupsChanged, this, [this] {
        // An open panel was built from the choices known at that time, so it is rebuilt to offer
        // the new ones.
        if (showFilters_)
            showPanel();
    });
    // Custom field definitions feed two places: the searchable ones go to the filter panel, the
    // ones shown in lists become table columns.
    connect(area_, &ContactsArea::customFieldsChanged, this, [this] {
        if (showFilters_)
            showPanel();
        presentTable();
    });
    // The finance figures reach only the table's columns, so title, cards and pager are left
    // alone.
    connect(area_, &ContactsArea::financeChanged, this, &ContactsScreen::presentTable);
    connect(area_, &ContactsArea::changed, this, &ContactsScreen::present);
    buildList(column);
    // Called after the connections above, so that no signal it causes can go unheard.
    area_->loadLookups();

    // A change of state can change the user's rights, which decide the visible tools, the
    // selection bar and the actions offered on a row.
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, [this] {
            updateToolbar();
            updateSelectionBar();
            presentTable();
        });
    // Gives the widgets their texts and visibility before the first load begins.
    updateView();
    area_->start();
}

// A search still waiting for its pause is dropped with the page.
ContactsScreen::~ContactsScreen() { debounce_.stop(); }

// These accessors read through to the area at each call, so they follow its latest load.
bool ContactsScreen::isLoading() const { return area_->list().isLoading(); }
const QList<Contact> &ContactsScreen::items() const { return area_->rows(); }
int ContactsScreen::page() const { return area_->list().page(); }
int ContactsScreen::pages() const { return area_->list().pages(); }
qint64 ContactsScreen::total() const { return area_->list().total(); }

// ---- Rights and texts --------------------------------------------------------------

QString ContactsScreen::area() const
{
    // The word is the prefix of permission names: the leads view asks for "leads.create" where the
    // all-contacts view asks for "contacts.create".
    switch (view_) {
    case ContactsView::leads: return QStringLiteral("leads");
    case ContactsView::customers: return QStringLiteral("customers");
    case ContactsView::all: break;
    }
    return QStringLiteral("contacts");
}

// Without an application state nothing is permitted, so the tools that need a right stay hidden.
bool ContactsScreen::can(const QString &permission) const
{
    const AppState *state = AppState::instance();
    return state && state->can(permission);
}

// Leads are imported from the all-contacts view, never from the leads view.
bool ContactsScreen::canImport() const
{
    switch (view_) {
    case ContactsView::leads: return false;
    case ContactsView::customers: return can(QStringLiteral("customers.import"));
    case ContactsView::all: break;
    }
    return can(QStringLiteral("contacts.import"));
}

QString ContactsScreen::title() const
{
    switch (view_) {
    case ContactsView::leads: return i18n::tr("nav.contacts.leads");
    case ContactsView::customers: return i18n::tr("nav.customers.all");
    case ContactsView::all: break;
    }
    return i18n::tr("nav.contacts.all");
}

// ---- Building ----------------------------------------------------------------------

void ContactsScreen::buildTitleBar(QVBoxLayout *column)
{
    head_ = new PageHead(QStringLiteral("contacts"), title());
    QToolButton *refresh = ui::iconButton(QStringLiteral("contactsRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, area_, &ContactsArea::reload);
    head_->addButton(refresh);
    column->addWidget(head_);
}

void ContactsScreen::buildToolbar(QVBoxLayout *column)
{
    // The tools wrap onto a second row on a narrow window, aligned to the right end.
    auto *tools = new QWidget;
    tools->setObjectName(QStringLiteral("contactsTools"));
    auto *row = ui::paddedFlow(tools, {}, 8, 8);
    row->setAlignment(Qt::AlignRight);
    filtersButton_ = toolButton("contactsFilters", i18n::tr("common.filters"), QStringLiteral("filter_list"), kBlue);
    // Wider than the 18 by 18 of the other tools, because updateToolbar() replaces this icon with
    // one made from the number of active filters.
    filtersButton_->setIconSize(QSize(26, 20));
    connect(filtersButton_, &QPushButton::clicked, this, &ContactsScreen::toggleFilters);
    // Activation through accessibility goes through click(), so it takes the same path as the
    // mouse and ends in toggleFilters().
    AccessibleControl::attach(filtersButton_, AccessibleControl::Role::expander, [this] { filtersButton_->click(); });
    row->addWidget(filtersButton_);
    exportButton_ = toolButton("contactsExport", i18n::tr("common.export"), QStringLiteral("download"), kGreen);
    // Hands over the rows the area holds at the moment of the click; the ticked selection plays no
    // part.
    connect(exportButton_, &QPushButton::clicked, this, [this] { utils::detached(csv_export::exportContacts(this, items()), "export contacts"); });
    row->addWidget(exportButton_);
    importButton_ = toolButton("contactsImport", i18n::tr("contacts.importCsv"), QStringLiteral("upload_file"), palette::amber);
    connect(importButton_, &QPushButton::clicked, this, [this] { utils::detached(importCsv(), "import contacts"); });
    row->addWidget(importButton_);
    bulkButton_ = toolButton("contactsBulkMessage", i18n::tr("bulk.title"), QStringLiteral("send"), kIndigo);
    connect(bulkButton_, &QPushButton::clicked, this, &ContactsScreen::openBulkMessage);
    row->addWidget(bulkButton_);
    addButton_ = new QPushButton(i18n::tr("contacts.addContact"));
    addButton_->setObjectName(QStringLiteral("contactsAdd"));
    addButton_->setAccessibleName(addButton_->text());
    addButton_->setIcon(icons::icon(QStringLiteral("person_add"), Qt::white));
    addButton_->setStyleSheet(QStringLiteral("QPushButton { padding: 9px 16px; }"));
    // actions_ is created only later, in buildList(), so the lambda reads the member at the click
    // instead of capturing its value here.
    connect(addButton_, &QPushButton::clicked, this,
            [this] { utils::detached(actions_->createContact(), "create contact"); });
    row->addWidget(addButton_);
    column->addWidget(tools);
}

void ContactsScreen::buildSearch(QVBoxLayout *column, const QString &initial)
{
    search_ = ui::searchField(QStringLiteral("contactsSearch"), i18n::tr("contacts.searchHint"));
    // Set before textChanged is connected, so the initial text does not start a second search; the
    // area already has it from the constructor.
    search_->setText(initial);
    ui::enableClearButton(search_);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Emptied (also by the clear button): at once; typing: after a pause.
        if (text.isEmpty()) {
            // Stops the pause begun by earlier typing, which would otherwise send another search
            // after this one.
            debounce_.stop();
            area_->setSearch(text);
        } else {
            onSearchChanged();
        }
    });
    column->addWidget(search_);
}

void ContactsScreen::buildTypeChips(QVBoxLayout *column)
{
    // The other two views are tied to one type, so they get no chips and chips_ is not filled in.
    if (view_ != ContactsView::all)
        return;
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    chips_ = new QButtonGroup(this);
    chips_->setExclusive(true);
    const QList<std::pair<const char *, QString>> types{
        {"common.all", QString()}, {"contacts.leads", QStringLiteral("lead")},
        {"contacts.customers", QStringLiteral("customer")}};
    for (qsizetype i = 0; i < types.size(); ++i) {
        auto *chip = new Chip(i18n::tr(types.at(i).first), false);
        chip->setObjectName(QStringLiteral("typeChip_") + (types.at(i).second.isEmpty() ? QStringLiteral("all")
                                                                                         : types.at(i).second));
        chip->setCheckable(true);
        chip->setAccessibleName(chip->text());
        // The id is the position in `types`, which the click handler uses to find the type again.
        chips_->addButton(chip, int(i));
        row->addWidget(chip);
    }
    row->addStretch(1);
    chips_->button(0)->setChecked(true);
    // `types` is captured by value because the local list ends with this function. Id 2 gives
    // "customer", while id 0 has an empty value and is passed as no type at all.
    connect(chips_, &QButtonGroup::idClicked, this, [this, types](int id) {
        const QString value = types.at(id).second;
        area_->setType(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        if (panel_)
            showPanel();   // the status choices follow the type
    });
    column->addLayout(row);
}

// Connects its delete button straight to actions_, which must therefore exist already. The count
// and the visibility of the bar and its buttons are left to updateSelectionBar().
QWidget *ContactsScreen::buildSelectionBar()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("selectionBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#selectionBar { background: %1; border-radius: 10px; }")
                           .arg(theme::css(theme::withOpacity(T::accent, 0.10))));
    auto *row = ui::paddedRow(bar, {12, 6, 12, 6}, 10);
    selectionCount_ = new QLabel;
    selectionCount_->setObjectName(QStringLiteral("selectionCount"));
    selectionCount_->setTextFormat(Qt::PlainText);
    selectionCount_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; "
                                                  "padding: 2px 9px; font-weight: 700;")
                                       .arg(theme::css(T::accent)));
    row->addWidget(selectionCount_);
    auto *caption = new QLabel(i18n::tr("c2.contactsSelected"));
    caption->setTextFormat(Qt::PlainText);
    row->addWidget(caption, 1);
    bulkSend_ = new QPushButton(i18n::tr("common.send"));
    bulkSend_->setObjectName(QStringLiteral("selectionSend"));
    bulkSend_->setProperty("variant", QStringLiteral("text"));
    bulkSend_->setIcon(icons::icon(QStringLiteral("send"), &T::accent));
    bulkSend_->setAccessibleName(bulkSend_->text());
    connect(bulkSend_, &QPushButton::clicked, this, &ContactsScreen::openBulkMessage);
    row->addWidget(bulkSend_);
    auto *clear = new QPushButton(i18n::tr("c2.clearSelection"));
    clear->setObjectName(QStringLiteral("clearSelection"));
    clear->setProperty("variant", QStringLiteral("outlined"));
    clear->setIcon(icons::icon(QStringLiteral("close"), &T::text));
    clear->setAccessibleName(clear->text());
    clear->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 12px; }"));
    connect(clear, &QPushButton::clicked, this, [this] {
        // Clearing alone would leave the old ticks and count on screen, hence the redraw after it.
        selection_.clear();
        selectionEdited();
    });
    row->addWidget(clear);
    bulkDelete_ = new QPushButton(i18n::tr("c2.deleteSelected"));
    bulkDelete_->setObjectName(QStringLiteral("bulkDelete"));
    bulkDelete_->setIcon(icons::icon(QStringLiteral("delete"), Qt::white));
    bulkDelete_->setAccessibleName(bulkDelete_->text());
    bulkDelete_->setStyleSheet(QStringLiteral("QPushButton { background: %1; padding: 6px 12px; }").arg(theme::css(palette::red)));
    connect(bulkDelete_, &QPushButton::clicked, actions_, &ContactActions::startBulkDelete);
    row->addWidget(bulkDelete_);
    return bar;
}

// The list area: the selection bar over the table of the page shown, and
// the pager with its page numbers and rows-per-page box.
void ContactsScreen::buildList(QVBoxLayout *column)
{
    // Comes before the selection bar, which needs it. The callbacks let the actions reload the
    // current page, go back to page 1 and redraw after a change of the selection.
    actions_ = new ContactActions(this, selection_, {[this] { area_->reload(); }, [this] { area_->loadPage(1); },
                                                     [this] { selectionEdited(); }, &lead_card::open});
    selectionBar_ = buildSelectionBar();
    column->addWidget(selectionBar_);
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("listTable"));
    table_->setAccessibleName(title());
    const list_frame::Card card = list_frame::card(QStringLiteral("contacts"), table_, [this] { area_->reload(); },
                                                   i18n::tr("contacts.notFound"));
    body_ = card.status;
    column->addWidget(card.frame, 1);
    PagingBarOptions paging;
    // The choices come from the area, which also receives the chosen size, so both sides work from
    // one list.
    paging.pageSizes = ContactsArea::kPageSizes;
    paging.pageNumbers = true;
    pager_ = new PagingBar(QStringLiteral("page"), paging);
    // Page and size requests go directly to the area. The pager shows the outcome when the area's
    // changed signal leads to present().
    connect(pager_, &PagingBar::pageWanted, area_, &ContactsArea::loadPage);
    connect(pager_, &PagingBar::pageSizeWanted, area_, &ContactsArea::setPageSize);
    column->addWidget(pager_);
}

// ---- Loading -------------------------------------------------------------------------

Json ContactsScreen::filterMap() const { return area_->filterMap(); }

const QHash<qint64, FinanceSummary> &ContactsScreen::finance() const { return area_->finance(); }

QCoro::Task<> ContactsScreen::importCsv()
{
    // The import page may stay open for long, and this screen can be destroyed while the coroutine
    // waits. The guarded pointer is tested before area_ is touched again.
    QPointer self(this);
    // The all-contacts view imports leads; only the customers view imports customers.
    const QString type = view_ == ContactsView::customers ? QStringLiteral("customer") : QStringLiteral("lead");
    const bool imported = co_await contacts_import_csv::open(this, type);
    // Nothing is reloaded when the import page was left without importing.
    if (self && imported)
        area_->loadPage(1);
}

// ---- Reacting ---------------------------------------------------------------------------

// Typed text, or a filter of the panel edited: the list follows after a pause.
void ContactsScreen::onSearchChanged()
{
    // start() restarts a running timer, so the pause counts from the latest edit: changes at 0 and
    // 300 ms lead to one search at 700 ms. The toolbar is updated at once, since an edit in the
    // panel can change the number of active filters.
    debounce_.start();
    updateToolbar();
}

void ContactsScreen::onFiltersChosen()
{
    // A choice made in the panel is applied at once instead of waiting for the pause that typed
    // text gets.
    debounce_.stop();
    updateToolbar();
    area_->applyFilters();
}

void ContactsScreen::toggleFilters()
{
    showFilters_ = !showFilters_;
    // Reports the expanded or collapsed state to accessibility, which the button's look alone does
    // not carry.
    AccessibleControl::of(filtersButton_)->setOn(showFilters_);
    if (showFilters_) {
        showPanel();
    } else if (panel_) {
        panel_->hide();
        panel_->deleteLater();
        // A null panel_ means that the panel is closed; the type chips test it before rebuilding.
        // Only the widget goes, while the filters stay in the area for the next opening.
        panel_ = nullptr;
    }
}

// (Re)builds the open panel from the filters in force and the choices loaded so far.
void ContactsScreen::showPanel()
{
    // The old panel disappears at once but is destroyed from the event loop, so a handler of it
    // that may still be running keeps a valid object.
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
    }
    FilterChoices choices;
    const AppState *state = AppState::instance();
    // Without a state or its bootstrap data the panel still opens, with no statuses or users to
    // choose from.
    if (const auto *bootstrap = state && state->bootstrap() ? &*state->bootstrap() : nullptr) {
        for (const ContactStatus &s : bootstrap->contactStatuses) {
            const std::optional<QString> &type = area_->type();
            // With the type "lead", statuses for "lead" and "both" are kept and those for
            // "customer" are dropped. With no type chosen, all of them are offered.
            if (!type || s.statusType == u"both" || s.statusType == *type)
                choices.statuses.append(s);
        }
        choices.users = bootstrap->users;
    }
    choices.leadSources = area_->leadSources();
    choices.campaigns = area_->campaigns();
    const QList<CustomFieldDef> &defs = area_->customFields();
    std::copy_if(defs.cbegin(), defs.cend(), std::back_inserter(choices.searchableDefs),
                 [](const CustomFieldDef &d) { return d.isSearchable; });
    panel_ = new ContactsFilterPanel(area_->filters(), choices, this);
    connect(panel_, &ContactsFilterPanel::edited, this, &ContactsScreen::onSearchChanged);
    connect(panel_, &ContactsFilterPanel::chosen, this, &ContactsScreen::onFiltersChosen);
    panelSlot_->addWidget(panel_);
}

// ---- Showing ------------------------------------------------------------------------------

void ContactsScreen::updateView()
{
    updateToolbar();
    updateSelectionBar();
    present();
}

// Runs on each change the area reports, and so also while a load is under way. Status body and
// pager both follow the same list object, which keeps them in step with each other.
void ContactsScreen::present()
{
    const ListLoader &list = area_->list();
    body_->follow(list);
    pager_->follow(list, QStringLiteral("  ·  ") + QString::number(list.total()));
    // The size comes from a static function of ContactsArea, so it is not a setting of this one
    // screen.
    pager_->showPageSize(ContactsArea::pageSize());
    updateTitle();
    updateStats();
    presentTable();
}

void ContactsScreen::updateTitle()
{
    const qint64 count = total();
    // The count is left out at zero, so an empty or not yet loaded list shows the plain title.
    head_->setTitle(count >= 1 ? QString(title() + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'))
                               : title());
}

void ContactsScreen::updateToolbar()
{
    // The number of active filters goes into the accessible name as well as the icon, since the
    // icon cannot be read aloud.
    const int count = area_->filters().activeCount();
    filtersButton_->setIcon(icons::filterIcon(count, kBlue, palette::red));
    filtersButton_->setAccessibleName(count > 0 ? QString(i18n::tr("common.filters") + QStringLiteral(" (")
                                                          + QString::number(count) + QLatin1Char(')'))
                                                : i18n::tr("common.filters"));
    exportButton_->setVisible(can(QStringLiteral("contacts.export")));
    importButton_->setVisible(canImport());
    bulkButton_->setVisible(can(kSendRight));
    // Uses the right of the view's own area, whereas export and bulk message have one right for
    // all three views.
    addButton_->setVisible(can(area() + QStringLiteral(".create")));
}

void ContactsScreen::updateStats()
{
    const qint64 count = total();
    // present() calls this often, so the cards are rebuilt only when the total has changed. The
    // all-contacts view has none.
    if (view_ == ContactsView::all || statsTotal_ == count)
        return;
    statsTotal_ = count;
    // A total of zero is shown as "--", like the cards that have no figure.
    const QString totalText = count >= 1 ? QString::number(count) : kNoValue;
    // The server gives no counts for the other cards. "Active" is left out
    // rather than showing the total under its name.
    QList<StatCard> cards;
    if (view_ == ContactsView::leads) {
        cards = {{i18n::tr("leads.total"), totalText, QStringLiteral("groups"), T::accent},
                 {i18n::tr("leads.newThisMonth"), kNoValue, QStringLiteral("event_available"), palette::violet},
                 {i18n::tr("leads.converted"), kNoValue, QStringLiteral("how_to_reg"), kStatGreen},
                 {i18n::tr("leads.conversionRate"), kNoValue, QStringLiteral("trending_up"), palette::amber}};
    } else {
        cards = {{i18n::tr("customers.total"), totalText, QStringLiteral("groups"), T::accent},
                 {i18n::tr("leads.newThisMonth"), kNoValue, QStringLiteral("event_available"), palette::violet}};
    }
    // The returned row is kept, because the next change of the total has to pass it in as the one
    // to replace.
    stats_ = StatCardsRow::replace(stats_, statsSlot_, cards, QStringLiteral("contactsStats"));
}

void ContactsScreen::updateSelectionBar()
{
    const bool canSend = can(kSendRight);
    const bool canDelete = can(area() + QStringLiteral(".delete"));
    const qsizetype count = selection_.count();
    // The bar needs a selection and at least one right to use it: with three contacts ticked but
    // neither right, it stays hidden.
    selectionBar_->setVisible(count > 0 && (canSend || canDelete));
    selectionCount_->setText(QString::number(count));
    bulkSend_->setVisible(canSend);
    bulkDelete_->setVisible(canDelete);
}

// The selected contacts in tick order, else everything the filters match.
BulkMessageArgs ContactsScreen::bulkMessageArgs() const
{
    BulkMessageArgs args;
    args.endpointBase = kContactsPath;
    args.initialChannel = QStringLiteral("sms");
    const QList<qint64> &ids = selection_.ids();
    // With nothing ticked, the filter map alone describes the recipients and selectedContacts
    // keeps its default.
    if (ids.isEmpty()) {
        args.filters = filterMap();
        return args;
    }
    Json contactIds = Json::array();
    for (const qint64 id : ids)
        contactIds.push_back(id);
    // The ids take the place of the filter map instead of narrowing it. Ticking 7 and then 3 gives
    // {"contact_ids": [7, 3]}, and the filters in force are not sent.
    args.filters = Json::object();
    args.filters["contact_ids"] = contactIds;
    // Taken from the selection itself rather than looked up among the rows the area has loaded
    // now.
    args.selectedContacts = selection_.rows();
    return args;
}

void ContactsScreen::openBulkMessage()
{
    // Both the toolbar button and the selection bar's send button arrive here, and the right is
    // asked for again at the click.
    if (can(kSendRight))
        utils::detached(bulk_message::open(this, bulkMessageArgs()), "bulk message");
}

void ContactsScreen::openContact(const Contact &contact)
{
    // Leads open their card over the list, except in the customers view.
    const bool leadCard = contact.isLead() && view_ != ContactsView::customers;
    // A lead in the all-contacts view opens the lead card, while the same lead in the customers
    // view opens the customer card. A contact that is not a lead gets the customer card in any
    // view.
    actions_->start(leadCard ? &ContactActions::openLeadCard : &ContactActions::openCustomerCard, contact);
}

ContactRowActions ContactsScreen::rowActions()
{
    // Opening, communications, viewing and adding a task are set for everyone. The callbacks that
    // change or delete a contact stay unset without the matching right of the view's area.
    // presentTable() asks for a new set each time, so changed rights reach the rows with the next
    // redraw.
    ContactRowActions actions;
    actions.open = [this](const Contact &c) { openContact(c); };
    actions.communications = [this](const Contact &c) { actions_->start(&ContactActions::openCommunications, c); };
    actions.view = [this](const Contact &c) { actions_->start(&ContactActions::viewContact, c); };
    actions.addTask = [this](const Contact &c) { actions_->start(&ContactActions::addTask, c); };
    if (can(area() + QStringLiteral(".edit"))) {
        actions.edit = [this](const Contact &c) { actions_->start(&ContactActions::editContact, c); };
        actions.convert = [this](const Contact &c) { actions_->start(&ContactActions::convertContact, c); };
        actions.revert = [this](const Contact &c) { actions_->start(&ContactActions::revertContact, c); };
    }
    if (can(area() + QStringLiteral(".delete")))
        actions.remove = [this](const Contact &c) { actions_->start(&ContactActions::deleteContact, c); };
    return actions;
}

void ContactsScreen::presentTable()
{
    // Puts the whole table setup together again from the area, the selection and the rights, so a
    // caller need not say which of them changed.
    ContactsColumnsInput input;
    input.view = view_;
    const QList<CustomFieldDef> &defs = area_->customFields();
    std::copy_if(defs.cbegin(), defs.cend(), std::back_inserter(input.listDefs),
                 [](const CustomFieldDef &d) { return d.showInList; });
    input.finance = area_->finance();
    input.actions = rowActions();
    TableSetup<Contact> setup;
    setup.rows = area_->rows();
    setup.columns = contacts_table::columns(input);
    setup.cardBuilder = [this](const Contact &c) { return tile(c); };
    setup.onRowTap = [this](const Contact &c) { openContact(c); };
    setup.rowId = [](const Contact &c) { return c.id; };
    setup.selectedIds = selection_.idSet();
    // The table reports only an id, so the contact is looked up among the loaded rows; an id that
    // is no longer there is ignored.
    setup.onToggle = [this](qint64 id, bool selected) {
        for (const Contact &c : area_->rows()) {
            if (c.id == id)
                setSelected(c, selected);
        }
    };
    setup.onToggleAll = [this] {
        // Works on the rows loaded now, not on everything the filters match.
        selection_.togglePage(area_->rows());
        selectionEdited();
    };
    setup.breakpoint = contacts_table::kBreakpoint;
    setup.frozenLeft = contacts_table::kFrozenLeft;
    setup.frozenRight = true;
    table_->configure(std::move(setup));
}

QWidget *ContactsScreen::tile(const Contact &contact)
{
    // The tile keeps this callback, so it holds a guarded pointer and its own copy of the contact
    // instead of relying on the screen and the row still being there.
    const QPointer<ContactsScreen> self(this);
    return contacts_table::tile(contact, selection_.contains(contact.id), [self, contact](bool selected) {
        if (self)
            self->setSelected(contact, selected);
    });
}

void ContactsScreen::setSelected(const Contact &contact, bool selected)
{
    // A tick that repeats the present state ends here, which spares a rebuild of the table.
    if (selection_.contains(contact.id) == selected)
        return;
    selection_.setSelected(contact, selected);
    selectionEdited();
}

// The count in the bar and the ticks in the table are both drawn from selection_, so this has to
// follow each change to it or they go stale.
void ContactsScreen::selectionEdited()
{
    updateSelectionBar();
    presentTable();
}
