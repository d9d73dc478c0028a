/*
 * Shows the company settings as a row of tabs with cards below, and rebuilds that content whenever
 * a new settings map has been loaded. The area owns loading and saving and reports through its
 * changed signal, to which present() answers by showing the status, removing the content or
 * building it. The general values live in edits_ and not only in the cards, so the header's save
 * works whichever tab is open. Content must be built after edits_ is filled, and the card slot
 * must exist before showCards() fills it.
 */
#include "screens/company/company_settings_screen.h"

#include "areas/company/company_settings_area.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "screens/company/ai_keys_section.h"
#include "screens/company/allowed_codes_cards.h"
#include "screens/company/autotranslate_card.h"
#include "screens/company/builtin_fields_card.h"
#include "screens/company/company_settings_cards.h"
#include "screens/company/free_settings_card.h"
#include "screens/company/general_settings_card.h"
#include "screens/company/helpdesk_card.h"
#include "screens/company/image_logo_card.h"
#include "screens/company/nav_icons_card.h"
#include "screens/company/section_tab.h"
#include "screens/company/settings_card.h"
#include "screens/company/tasks_approval_card.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "utils/key_value_store.h"
#include "widgets/custom_fields_inline.h"
#include "widgets/page_head.h"
#include "widgets/status_view.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kGeneral = QStringLiteral("general");

struct TabInfo {
    const char *id;
    const char *icon;
    const char *labelKey;
};

// The order here is the order of the tab row and of tabIds(). Apart from "general", an id needs
// its own branch in cardsOf(), or its tab shows the general cards.
constexpr TabInfo kTabs[] = {
    {"general", "tune", "cset.tab_general"},          {"customers", "people", "cset.tab_customers"},
    {"products", "inventory_2", "cset.tab_products"}, {"tasks", "checklist", "cset.tab_tasks"},
    {"marketing", "campaign", "cset.tab_marketing"},  {"other", "more_horiz", "cset.tab_other"},
};

bool can(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

} // namespace

const QStringList &CompanySettingsScreen::tabIds()
{
    // Built on the first call and kept for the run, so the returned reference stays valid.
    static const QStringList ids = [] {
        QStringList out;
        for (const TabInfo &tab : kTabs)
            out.append(QString::fromLatin1(tab.id));
        return out;
    }();
    return ids;
}

QString CompanySettingsScreen::tabStoreKey() { return FlavorConfig::storageKey(QStringLiteral("company_settings_tab")); }

CompanySettingsScreen::CompanySettingsScreen(QWidget *parent) : QWidget(parent), area_(new CompanySettingsArea(this))
{
    setObjectName(QStringLiteral("companySettingsScreen"));
    setProperty("kind", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget;
    contentSlot_ = new QVBoxLayout(holder);
    contentSlot_->setContentsMargins(0, 0, 0, 0);
    status_ = new StatusView(QStringLiteral("cset"), holder, [this] { area_->reload(); });
    column->addWidget(status_, 1);
    connect(area_, &CompanySettingsArea::changed, this, &CompanySettingsScreen::present);
    // The signal is connected before the load starts, so no change is missed. The direct call to
    // present() then shows the state at once, without relying on a signal.
    area_->reload();
    present();
}

void CompanySettingsScreen::present()
{
    // There is no button without "company.edit" or while the content is gone. This comes before
    // the early returns below because a save can start or end without a new map.
    if (save_)
        save_->setBusy(area_->isSaving());
    status_->present(area_->isLoading(), area_->error());
    // Every load takes every card away; the new map makes them afresh.
    if (area_->isLoading() || area_->error()) {
        if (content_) {
            // deleteLater() acts only when control is back in the event loop, so the content is
            // hidden to vanish now. Deleting it directly could destroy the refresh button inside
            // it while its own click is still being handled. The save button and the card holder
            // go with it, so their pointers are cleared.
            content_->hide();
            content_->deleteLater();
            content_ = nullptr;
            save_ = nullptr;
            cards_ = nullptr;
        }
        // Forgetting the map makes the next successful load build the content even if the area
        // then returns the same map object. Without this, the comparison below would leave the
        // page empty.
        shownMap_.reset();
        return;
    }
    // Compares the pointers, not the settings inside. A change reported on the same map object
    // leaves the cards standing, along with anything half typed in them. It also returns when
    // there is no map yet, so content is built only over a real one.
    if (shownMap_ == area_->settings())
        return;
    shownMap_ = area_->settings();
    // Must precede buildContent(), because cardsOf() hands these values to the cards. General
    // edits not yet saved are replaced by what was loaded.
    edits_ = area_->general();
    content_ = buildContent();
    contentSlot_->addWidget(content_);
    content_->show();
}

QWidget *CompanySettingsScreen::buildContent()
{
    const auto [scroll, column] = company_settings_cards::pageColumn(QStringLiteral("csetScroll"), 12);
    column->addWidget(buildHeader());
    column->addWidget(buildTabBar());
    // showCards() swaps the card holder inside this slot, so a change of tab leaves the header and
    // the tab row in place. The stretch after it takes up spare height and keeps short tabs at the
    // top.
    cardsSlot_ = ui::addSlot(column);
    column->addStretch(1);
    showCards();
    return scroll;
}

QWidget *CompanySettingsScreen::buildHeader()
{
    auto *bar = new PageHead(QStringLiteral("cset"), i18n::tr("nav.company.settings"));
    if (can("company.edit")) {
        save_ = new BusyButton(QStringLiteral("csetSave"), 16);
        save_->setLabel(i18n::tr("cset.save_settings"));
        save_->setLeadingIcon(QStringLiteral("save"));
        // The button is new with each build, so it has to be told about a save that is already
        // running.
        save_->setBusy(area_->isSaving());
        connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "company settings save"); });
        bar->addButton(save_);
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("csetRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, area_, &CompanySettingsArea::reload);
    bar->addButton(refresh);
    return bar;
}

QWidget *CompanySettingsScreen::buildTabBar()
{
    QFrame *box = ui::roundedBox(QStringLiteral("csetTabBar"), T::card, T::border, 12);
    auto *outer = new QHBoxLayout(box);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("csetTabScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *strip = new QWidget;
    auto *row = ui::bareRow(strip, 4);
    tabs_ = new QButtonGroup(strip);
    tabs_->setExclusive(true);
    const QString shown = tabIds().contains(tab_) ? tab_ : kGeneral;
    for (const TabInfo &info : kTabs) {
        const QString id = QString::fromLatin1(info.id);
        auto *tab = new SectionTab(QStringLiteral("csetTab-") + id, QString::fromLatin1(info.icon), i18n::tr(info.labelKey));
        tabs_->addButton(tab);
        tab->setChecked(id == shown);
        // clicked comes from a user's click and not from setChecked(), so checking a tab here or
        // in selectTab() does not call selectTab() again.
        connect(tab, &QAbstractButton::clicked, this, [this, id] { selectTab(id); });
        row->addWidget(tab);
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    // The strip's height is known only once the tabs are in it, so this must follow the loop.
    // Vertical scrolling is off, and a lower area would cut the tabs.
    scroll->setFixedHeight(strip->sizeHint().height() + 2);
    outer->addWidget(scroll);
    return box;
}

void CompanySettingsScreen::selectTab(const QString &id)
{
    tab_ = id;
    KeyValueStore::instance().setString(tabStoreKey(), id);
    if (!tabs_)
        return;
    const QString shown = tabIds().contains(tab_) ? tab_ : kGeneral;
    // Tabs are found by object name, so the prefix must match the one in buildTabBar(): "tasks"
    // checks "csetTab-tasks". The group is exclusive, so the old tab gives up its check when the
    // new one takes it.
    for (QAbstractButton *tab : tabs_->buttons())
        tab->setChecked(tab->objectName() == QStringLiteral("csetTab-") + shown);
    showCards();
}

void CompanySettingsScreen::showCards()
{
    if (!cardsSlot_)
        return;
    if (cards_) {
        // Hidden first, because the old holder lives on until the event loop deletes it and would
        // otherwise show together with the new one.
        cards_->hide();
        cards_->deleteLater();
    }
    cards_ = new QWidget;
    cards_->setObjectName(QStringLiteral("csetCards"));
    auto *column = ui::bareColumn(cards_, 12);
    for (QWidget *card : cardsOf(tabIds().contains(tab_) ? tab_ : kGeneral))
        column->addWidget(card);
    cardsSlot_->addWidget(cards_);
    cards_->show();
}

// Makes new cards on each call and gives them no parent. The caller must put them in a layout,
// which takes them over, as showCards() does.
QList<QWidget *> CompanySettingsScreen::cardsOf(const QString &tab)
{
    // The rights are read each time a tab's cards are made.
    const bool manage = can("company.settings.manage");
    // The two rights are separate: the custom field sections go by "company.edit" and the setting
    // cards by "company.settings.manage". A user with only the first gets editing in the former
    // and not in the latter.
    const bool edit = can("company.edit");
    if (tab == u"customers")
        return {new BuiltinFieldsCard(area_, manage, QStringLiteral("customer")),
                new CustomFieldsInlineSection(CustomFieldsInlineConfig::customers(edit)),
                new CustomerTabsCard(area_, manage), new ContactToProductCard(area_, manage),
                new ContactDeleteReasonCard(area_, manage), new BuiltinFieldsCard(area_, manage, QStringLiteral("lead"))};
    if (tab == u"products")
        return {new BuiltinFieldsCard(area_, manage, QStringLiteral("product")),
                new CustomFieldsInlineSection(CustomFieldsInlineConfig::products(edit)), new AutotranslateCard(area_, manage),
                new ImageLogoCard(area_, manage)};
    if (tab == u"tasks")
        return {new HelpdeskCard(area_, manage), new TasksApprovalCard(area_, manage)};
    if (tab == u"marketing")
        return {new MarketingSettingsCard(area_, manage)};
    if (tab == u"other")
        return {new FreeSettingsCard(area_)};
    // Reached for "general" and for any id without a branch above.
    return {new GeneralSettingsCard(area_, edits_), new PhoneCountriesCard(area_, manage),
            new CurrenciesCard(area_, manage), new NavIconsCard(edits_.navIcons), new AiKeysSection(manage)};
}

QCoro::Task<> CompanySettingsScreen::save()
{
    QPointer self(this);
    // The values are copied before the wait, so edits made while the request runs do not alter
    // what is sent.
    GeneralSettingsInput input;
    input.emailNotifications = edits_.emailNotifications;
    input.taskReminders = edits_.taskReminders;
    input.marketingAlerts = edits_.marketingAlerts;
    input.itemsPerPage = edits_.itemsPerPage;
    input.compactMode = edits_.compactMode;
    // Dereferences the map, so one must be loaded. The button that starts a save exists only in
    // content built over a map.
    input.navIcons = nav_icon_sections::cleaned(edits_.navIcons, *area_->settings());
    const std::optional<QString> refusal = co_await area_->saveGeneral(std::move(input));
    // The page may have been closed during the request, and the message below needs it as its
    // anchor.
    if (!self)
        co_return;
    // An empty result means the save succeeded; otherwise it holds the text to show.
    SnackBar::enqueue(this, refusal.value_or(i18n::tr("cmp.settingsSaved")));
}
