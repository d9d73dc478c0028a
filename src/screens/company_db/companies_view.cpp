/*
 * Lists the companies of one category with a search, a city filter, a selection bar and a pager.
 * The view stores neither rows nor ticks: filter, tick and page actions call area_, and its
 * signals bring the result back through present(), updateBulkBar() and showCities(). The one thing
 * waiting in the view is a search held by debounce_, which open() and a city choice stop so that
 * it cannot run late. Widgets are built before the area's signals are connected, because the
 * handlers write to them.
 */
#include "screens/company_db/companies_view.h"

#include "areas/company_db/companies_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/company_db/card_frame.h"
#include "screens/company_db/company_details_dialog.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/icons.h"
#include "ui/menu_position.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "utils/detached.h"
#include "widgets/action_icon_btn.h"
#include "widgets/paging_bar.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>


namespace {

// Compared with the width of the whole view in resizeEvent(), while kTableFrom is handed to the
// table as its own breakpoint.
constexpr int kStackedFiltersBelow = 640;
constexpr double kTableFrom = 720;

// The first two phones.
QStringList firstPhones(const CdbCompany &company) { return company.phones.mid(0, 2); }

// A frame that reports a click on itself (its buttons keep their own clicks).
class TapFrame final : public QFrame
{
public:
    // onTap is called without a test, so it must not be empty.
    explicit TapFrame(std::function<void()> onTap) : onTap_(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a left release inside the frame counts, so pressing and then dragging off the card
        // cancels the click. The base class still runs after onTap_, so onTap_ must not delete
        // this frame directly.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onTap_;
};

// value is passed to area_->handOver() and ends the action's object name; label is the menu text
// and is not translated.
struct Channel {
    const char *value;
    const char *icon;
    QColor color;
    const char *label;
};

// The menu shows the channels in this order, and a further row here becomes a further menu item.
const Channel kChannels[] = {
    {"sms", "sms", QColor::fromRgb(0x3B82F6), "SMS"},
    {"viber", "chat_bubble_outline", QColor::fromRgb(0x7360F2), "Viber"},
    {"email", "mail_outline", palette::red, "Email"},
};

} // namespace

CdbCompaniesView::CdbCompaniesView(CdbCompaniesArea *area, std::function<void()> onBack, bool maySend,
                                   CdbBulkSendOpener openBulkSend, QWidget *parent)
    : QWidget(parent), area_(area), onBack_(std::move(onBack)), maySend_(maySend),
      openBulkSend_(std::move(openBulkSend))
{
    setObjectName(QStringLiteral("cdbCompanies"));
    debounce_.setSingleShot(true);
    debounce_.setInterval(kSearchDebounceMs);
    // The timer is single-shot, so searchPaused() runs once per pause, not repeatedly.
    connect(&debounce_, &QTimer::timeout, this, &CdbCompaniesView::searchPaused);

    auto *column = ui::bareColumn(this, 12);
    column->addWidget(buildFilters());
    bulkBar_ = buildBulkBar();
    column->addWidget(bulkBar_);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("companiesList"));
    auto *listColumn = ui::bareColumn(list, 8);
    listColumn->addWidget(buildListHeader());
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("companiesTable"));
    StatusViewOptions options;
    options.emptyText = i18n::tr("cdb2.noCompanies");
    body_ = new StatusView(QStringLiteral("companies"), table_, [this] { area_->reload(); }, options);
    listColumn->addWidget(body_, 1);
    pager_ = new PagingBar(QStringLiteral("companiesPager"));
    connect(pager_, &PagingBar::pageWanted, area_, &CdbCompaniesArea::loadPage);
    listColumn->addWidget(pager_);
    column->addWidget(list, 1);

    connect(area_, &CdbCompaniesArea::changed, this, &CdbCompaniesView::present);
    // The table holds a copy of the selected ids, so a changed selection needs present() as well
    // as the bar; otherwise the ticks would stay as they were.
    connect(area_, &CdbCompaniesArea::selectionChanged, this, [this] {
        present();
        updateBulkBar();
    });
    connect(area_, &CdbCompaniesArea::citiesChanged, this, &CdbCompaniesView::showCities);
    // The area may already hold cities, rows or ticks from before these connections, and their
    // signals would have been missed, so the first state is read directly.
    showCities();
    present();
    updateBulkBar();
}

CdbCompaniesView::~CdbCompaniesView() { debounce_.stop(); }

// ---- Building -------------------------------------------------------------------------

QWidget *CdbCompaniesView::buildFilters()
{
    // Kept as a member because resizeEvent() turns its direction.
    filtersLayout_ = new QBoxLayout(QBoxLayout::LeftToRight);
    filtersLayout_->setSpacing(12);
    back_ = new QPushButton(i18n::tr("cdb2.backToCategories"));
    back_->setObjectName(QStringLiteral("backToCategories"));
    back_->setProperty("variant", QStringLiteral("outlined"));
    back_->setAccessibleName(back_->text());
    back_->setIcon(icons::icon(QStringLiteral("arrow_back"), &T::text));
    back_->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; }"));
    // Unlike openBulkSend_, onBack_ is called without a test, so the opener has to supply it.
    connect(back_, &QPushButton::clicked, this, [this] { onBack_(); });
    filtersLayout_->addWidget(back_, 0, Qt::AlignLeft);

    search_ = ui::searchField(QStringLiteral("companySearch"), i18n::tr("cdb2.searchCompany"));
    // Typing only restarts the timer: one request once the typing pauses.
    connect(search_, &QLineEdit::textEdited, this, [this] { debounce_.start(); });
    filtersLayout_->addWidget(search_, 3);

    cities_ = new QComboBox;
    cities_->setObjectName(QStringLiteral("cityFilter"));
    cities_->setAccessibleName(i18n::tr("cdb2.allCities"));
    cities_->addItem(i18n::tr("cdb2.allCities"));
    // activated comes only from a choice by the user, so filling the box or setting its index in
    // code starts no request.
    connect(cities_, &QComboBox::activated, this, [this](int index) {
        // The call below sends the current search text along with the city, so a search still
        // waiting would only repeat it.
        debounce_.stop();
        // Entry 0 means all cities and gives nullopt. Any later entry gives the city stored as its
        // data, so index 2 filters by the second city.
        area_->setFilters(search_->text(),
                          index <= 0 ? std::nullopt : std::optional<QString>(cities_->itemData(index).toString()));
    });
    filtersLayout_->addWidget(cities_, 2);
    return company_db_ui::card(filtersLayout_);
}

QWidget *CdbCompaniesView::buildBulkBar()
{
    QFrame *bar = ui::roundedBox(QStringLiteral("bulkBar"), theme::withOpacity(T::accent, 0.08),
                                 theme::withOpacity(T::accent, 0.3), 12);
    auto *row = ui::paddedRow(bar, {14, 6, 8, 6}, 10);
    // Left empty here; updateBulkBar() fills in the number and decides whether the bar shows at
    // all.
    bulkCount_ = plainLabel(QString(), 13, QFont::Bold);
    bulkCount_->setObjectName(QStringLiteral("bulkCount"));
    bulkCount_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 2px 9px;")
                                  .arg(theme::css(T::accent)));
    row->addWidget(bulkCount_);
    row->addWidget(plainLabel(i18n::tr("cdb2.companiesSelected"), 13.5), 1);
    auto *clear = new QPushButton(i18n::tr("c2.clearSelection"));
    clear->setObjectName(QStringLiteral("clearSelection"));
    clear->setProperty("variant", QStringLiteral("text"));
    clear->setAccessibleName(clear->text());
    clear->setIcon(icons::icon(QStringLiteral("close"), &T::accent));
    // The button only tells the area. The bar hides when selectionChanged reaches updateBulkBar().
    connect(clear, &QPushButton::clicked, area_, &CdbCompaniesArea::clearSelection);
    row->addWidget(clear);
    return bar;
}

QWidget *CdbCompaniesView::buildListHeader()
{
    auto *header = new QWidget;
    auto *row = ui::paddedRow(header, {4, 0, 0, 0}, 10);
    row->addWidget(iconLabel(QStringLiteral("layers"), T::accent, 22));
    // Empty until open() sets the name of a category.
    listName_ = new ElidedLabel(QString());
    listName_->setObjectName(QStringLiteral("listCategory"));
    listName_->setFont(theme::font(16, QFont::Bold));
    row->addWidget(listName_, 1);
    listTotal_ = plainLabel(QString(), 12.5, QFont::DemiBold);
    listTotal_->setObjectName(QStringLiteral("listTotal"));
    listTotal_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px;")
                                  .arg(theme::css(T::field), theme::css(T::accent)));
    row->addWidget(listTotal_);
    send_ = nullptr;
    // Without the permission or an opener, send_ stays null, and showSendMenu() checks for that.
    if (maySend_ && openBulkSend_) {
        send_ = new QPushButton(i18n::tr("cdb2.sendMessage"));
        send_->setObjectName(QStringLiteral("sendMessage"));
        send_->setProperty("variant", QStringLiteral("outlined"));
        send_->setAccessibleName(send_->text());
        send_->setIcon(icons::icon(QStringLiteral("send"), &T::accent));
        send_->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; }"));
        connect(send_, &QPushButton::clicked, this, &CdbCompaniesView::showSendMenu);
        row->addWidget(send_);
    }
    return header;
}

// Called on each present(), so the headings and cell functions are made anew with each refresh.
QList<TableColumnDef<CdbCompany>> CdbCompaniesView::columns()
{
    QList<TableColumnDef<CdbCompany>> list;
    list.append(TableColumnDef<CdbCompany>{i18n::tr("cdb2.colCompany").toUpper(),
                 [](const CdbCompany &company) {
                     TableCell cell = TableCell::of(company.name);
                     cell.bold = true;
                     return cell;
                 },
                 false, 300.0, std::nullopt});
    list.append(TableColumnDef<CdbCompany>{i18n::tr("cdb2.colPhones").toUpper(),
                 [](const CdbCompany &company) {
                     // At most two phones show: a company with a, b and c gives "a, b". One with
                     // none gives a muted dash.
                     const QStringList phones = firstPhones(company);
                     TableCell cell = TableCell::of(phones.isEmpty() ? i18n::kDash : phones.join(QStringLiteral(", ")));
                     if (phones.isEmpty())
                         cell.color = T::muted;
                     return cell;
                 },
                 false, 220.0, std::nullopt});
    list.append(TableColumnDef<CdbCompany>{i18n::tr("contacts.email").toUpper(),
                 [](const CdbCompany &company) {
                     return TableCell::of(company.email.isEmpty() ? i18n::kDash : company.email);
                 },
                 false, std::nullopt, std::nullopt});
    list.append(TableColumnDef<CdbCompany>{i18n::tr("cdb2.colAction").toUpper(),
                 [this](const CdbCompany &company) {
                     // The action keeps its own copy of the company, since it runs long after the
                     // reference passed in here has gone.
                     return TableCell::ofActions({{QStringLiteral("visibility"), T::accent, i18n::tr("cdb2.viewDetails"),
                                                   [this, company] { showDetails(company); }}});
                 },
                 false, 90.0, std::nullopt});
    return list;
}

// Builds the card for one company. A click on the card itself opens the details, while the tick
// box and the eye button handle their own clicks.
QWidget *CdbCompaniesView::tile(const CdbCompany &company)
{
    auto *frame = new TapFrame([this, company] { showDetails(company); });
    frame->setObjectName(QStringLiteral("companyTile_%1").arg(company.id));
    auto *line = ui::paddedRow(frame, {12, 10, 12, 10}, 12);
    auto *tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("companyTick"));
    tick->setAccessibleName(company.name);
    // Set before the signal is connected, so showing an existing tick is not reported back to the
    // area as a new one.
    tick->setChecked(area_->selection().contains(company.id));
    // Queued: ticking rebuilds the cards, this box among them.
    connect(tick, &QCheckBox::toggled, this, [this, company](bool on) { area_->setSelected(company, on); },
            Qt::QueuedConnection);
    line->addWidget(tick);
    auto *texts = ui::columnIn(line, 2, 1);
    QLabel *name = plainLabel(company.name, 14, QFont::DemiBold);
    name->setWordWrap(true);
    texts->addWidget(name);
    // Phones and email share one separator, so two phones and an email read "a · b · email". With
    // neither, the label is left out instead of taking up an empty line.
    QStringList parts;
    if (const QString phones = firstPhones(company).join(QStringLiteral(" · ")); !phones.isEmpty())
        parts.append(phones);
    if (!company.email.isEmpty())
        parts.append(company.email);
    if (!parts.isEmpty()) {
        QLabel *subtitle = mutedLabel(parts.join(QStringLiteral(" · ")), 12.5);
        subtitle->setObjectName(QStringLiteral("tileSubtitle"));
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    line->addWidget(new ActionIconBtn(QStringLiteral("visibility"), T::accent, [this, company] { showDetails(company); },
                                      i18n::tr("cdb2.viewDetails"), company.name));
    return frame;
}

// ---- Behaviour --------------------------------------------------------------------------

void CdbCompaniesView::open(const CdbCategory &category)
{
    // A search still waiting belongs to the previous category and would otherwise run against the
    // new one.
    debounce_.stop();
    // clear() does not emit textEdited, so it does not start the timer again.
    search_->clear();
    // Entry 0 exists from the start, as buildFilters() and showCities() both add the all-cities
    // entry first.
    cities_->setCurrentIndex(0);
    listName_->setText(category.name);
    // Last, so that any signal the area sends from here finds the search, city and name already
    // reset.
    area_->open(category);
}

// The city comes from the area's current filter, so a pause in typing changes only the text.
void CdbCompaniesView::searchPaused() { area_->setFilters(search_->text(), area_->city()); }

void CdbCompaniesView::showCities()
{
    // The list is rebuilt from nothing, so the choice is lost here and restored from the area's
    // filter at the end.
    cities_->clear();
    cities_->addItem(i18n::tr("cdb2.allCities"));
    for (const QString &city : area_->cities())
        cities_->addItem(city, city);
    const std::optional<QString> &city = area_->city();
    // findData() gives -1 for a city missing from the new list; qMax turns that into 0, so the box
    // shows the all-cities entry instead of going blank.
    cities_->setCurrentIndex(city ? qMax(0, cities_->findData(*city)) : 0);
}

// Refreshes the status, pager, total and table together from the area. The table gets a complete
// new setup each time, so no rows or ticks carry over from the last one.
void CdbCompaniesView::present()
{
    const ListLoader &list = area_->list();
    body_->follow(list);
    pager_->follow(list);
    listTotal_->setText(QString::number(list.total()) + QLatin1Char(' ') + i18n::tr("cdb2.companiesSuffix"));

    TableSetup<CdbCompany> setup;
    setup.rows = area_->companies();
    setup.columns = columns();
    setup.cardBuilder = [this](const CdbCompany &company) { return tile(company); };
    setup.onRowTap = [this](const CdbCompany &company) { showDetails(company); };
    // selectedIds and onToggle speak in these ids, so they must identify a company uniquely.
    setup.rowId = [](const CdbCompany &company) { return company.id; };
    setup.selectedIds = area_->selection().idSet();
    // The table reports only an id, but the area wants the whole company, so it is looked up among
    // the rows of this page. An unknown id does nothing.
    setup.onToggle = [this](qint64 id, bool on) {
        for (const CdbCompany &company : area_->companies()) {
            if (company.id == id) {
                area_->setSelected(company, on);
                // Leaving at once matters: setSelected() can lead back into present(), and the
                // loop must not go on over a list that may have changed.
                return;
            }
        }
    };
    setup.onToggleAll = [this] { area_->togglePage(); };
    setup.breakpoint = kTableFrom;
    table_->configure(std::move(setup));
}

void CdbCompaniesView::showDetails(const CdbCompany &company)
{
    // Row taps, cards and both eye buttons end here. The dialog is started without waiting, so the
    // handler returns at once.
    utils::detached(CompanyDetailsDialog::present(this, company), "company details");
}

void CdbCompaniesView::showSendMenu()
{
    if (!send_ || !openBulkSend_)
        return;
    // Each click makes a new menu, which deletes itself on closing; the parent covers the case
    // where the view goes first.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sendMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(send_->width());
    for (const Channel &channel : kChannels) {
        QAction *action = menu->addAction(icons::icon(QLatin1String(channel.icon), channel.color),
                                          QLatin1String(channel.label));
        action->setObjectName(QStringLiteral("send_") + QLatin1String(channel.value));
        const QString value = QLatin1String(channel.value);
        // The hand-over is asked for when a channel is chosen, not when the menu opens, so it
        // reflects the selection at that moment.
        connect(action, &QAction::triggered, this, [this, value] { openBulkSend_(this, area_->handOver(value)); });
    }
    ui::popUpUnder(menu, send_);
}

void CdbCompaniesView::updateBulkBar()
{
    // Counts the area's whole selection, so the number can be higher than the ticks visible on
    // this page.
    const qsizetype count = area_->selectedIds().size();
    bulkBar_->setVisible(count > 0);
    bulkCount_->setText(QString::number(count));
}

void CdbCompaniesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 639 the filters stand in a column, at 640 in a row.
    const bool stacked = width() < kStackedFiltersBelow;
    filtersLayout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}
