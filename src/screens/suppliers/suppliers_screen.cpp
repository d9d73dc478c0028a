/*
 * Shows suppliers as a searchable, filtered list whose data lives in a SuppliersArea made as a
 * child of the screen. The search field and the status box only tell the area what to look for;
 * the display comes back through the three callbacks given to supStartList, which rebuild the
 * header, the rows or the whole view from the area's current state. Buttons on the header and on
 * the lines start detached coroutines that open a page, a form or a confirmation. The screen can
 * be destroyed while one of them is suspended, so those that use the screen or its area after a
 * wait hold guarded pointers.
 */
#include "screens/suppliers/suppliers_screen.h"

#include "screens/suppliers/supplier_price_compare_screen.h"
#include "screens/suppliers/supplier_detail_screen.h"
#include "screens/suppliers/supplier_forms.h"
#include "screens/suppliers/supplier_import_screen.h"
#include "ui/boxes.h"
#include "widgets/sup_paged_list.h"
#include "widgets/supplier_kit.h"

#include "areas/suppliers/suppliers_area.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "nav/app_nav.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/tab_order.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/search_pause.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QString say(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

} // namespace

SuppliersScreen::SuppliersScreen(QWidget *parent) : QWidget(parent), area_(new SuppliersArea(this))
{
    setObjectName(QStringLiteral("suppliersScreen"));
    QVBoxLayout *column = supplier_common::supPageColumn(this);

    // Empty layouts keep the places of the header and the statistics above the search card, so
    // both can be rebuilt later without disturbing the order of the column.
    headerSlot_ = new QVBoxLayout;
    column->addLayout(headerSlot_);
    statsSlot_ = new QVBoxLayout;
    column->addLayout(statsSlot_);

    search_ = supplier_common::supSearchField(QStringLiteral("supListSearch"), say("sup.search_placeholder"));
    auto *searchBlock = ui::labeled(say("sup.x_search"), search_);
    // The first entry carries an empty value, and a choice without a value is turned into the same
    // empty string, so the area gets a single form of "no filter".
    status_ = new SupDropdown(say("sup.x_filter_status"), QString(),
                              {{QString(), say("sup.x_all_statuses")},
                               {QStringLiteral("active"), say("sup.c_active")},
                               {QStringLiteral("inactive"), say("sup.c_inactive")},
                               {QStringLiteral("blocked"), say("sup.status_blocked")}},
                              [this](const std::optional<QString> &value) { area_->setStatus(value.value_or(QString())); });
    status_->setObjectName(QStringLiteral("supListStatus"));
    status_->combo()->setObjectName(QStringLiteral("supListStatusBox"));
    column->addWidget(new SupCard(new SupSideBySide(searchBlock, {{status_, 220}}, 640, Qt::AlignBottom)));

    // A word typed quickly reaches the area once, after 320 ms without a change, instead of once
    // for each letter.
    ui::searchAfterPause(search_, suppliers_screen::kSearchPause, [this](const QString &text) { area_->setSearch(text); });

    // Gives list_ the status view, the rows layout and the pager that present() and buildRows()
    // write to.
    list_ = supplier_common::supPagedList(column, area_, {
        .prefix = QStringLiteral("supList"),
        .emptyText = say("sup.empty"),
        .caption =
            [](int page, int pages, qint64 total) -> QString {
                return i18n::trv(QStringLiteral("sup.pagination_x"),
                                 {{QStringLiteral("page"), page}, {QStringLiteral("pages"), pages}, {QStringLiteral("total"), total}});
            },
        .shownOnOnePage = true,
    });

    // Comes last because the callbacks use headerSlot_, statsSlot_ and list_, which the lines
    // above have to set first; the slot pointers have no initial value of their own.
    supplier_common::supStartList(this, area_,
                                  {.header = [this] { buildHeader(); }, .rows = [this] { buildRows(); }, .present = [this] { present(); }});
}

// Empties its slot before filling it, so it can run again and reflect the rights the user has at
// that moment. An action the user may not perform is left out rather than shown disabled.
void SuppliersScreen::buildHeader()
{
    ui::clearLayout(headerSlot_);
    QList<QWidget *> actions;
    // The comparison needs the right to see prices and the right to see costs; having one of them
    // is not enough.
    if (supplier_common::supCan("supplier_prices.view") && supplier_common::supCan("supplier_costs.view")) {
        auto *compare = new QPushButton(icons::icon(QStringLiteral("balance"), &T::accent), say("sup.compare_prices"));
        compare->setObjectName(QStringLiteral("supListCompare"));
        compare->setProperty("variant", QStringLiteral("outlined"));
        connect(compare, &QPushButton::clicked, this, [this] { utils::detached(pushCompare(), "price comparison"); });
        actions << compare;
    }
    // The import needs the right to edit prices besides the right to import.
    if (supplier_common::supCan("suppliers.import") && supplier_common::supCan("supplier_prices.edit")) {
        auto *import = new QPushButton(icons::icon(QStringLiteral("upload"), &T::accent), say("sup.import_prices"));
        import->setObjectName(QStringLiteral("supListImport"));
        import->setProperty("variant", QStringLiteral("outlined"));
        connect(import, &QPushButton::clicked, this, [this] { utils::detached(pushImport(), "price import"); });
        actions << import;
    }
    if (supplier_common::supCan("suppliers.create")) {
        auto *add = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), say("sup.add_supplier"));
        add->setObjectName(QStringLiteral("supListAdd"));
        // Id 0 stands for a new supplier: openForm() fetches a record only for ids above 0.
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(openForm(0), "new supplier"); });
        actions << add;
    }
    headerSlot_->addWidget(new SupPageHeader(say("sup.nav_suppliers"), say("sup.subtitle2"), actions));
}

// The first card shows the area's total, while the other three add up only the rows now loaded.
// With a total of 45 and a page of 20 rows, 12 of them active, the first card reads 45 and the
// second 12.
void SuppliersScreen::buildStats()
{
    ui::clearLayout(statsSlot_);
    int active = 0, preferred = 0;
    qint64 lists = 0;
    for (const SupplierRow &row : area_->rows()) {
        // A bool adds 1 or 0, so the first two sums count rows, while the third adds up the number
        // of price lists each row carries.
        active += row.status == u"active";
        preferred += row.preferred;
        lists += row.priceLists;
    }
    const QList<QWidget *> cards{
        new SupStatCard(QStringLiteral("local_shipping"), T::accent, supplier_common::supNum(Json(area_->total()), 0),
                        say("sup.stat_total")),
        new SupStatCard(QStringLiteral("check_circle_outline"), palette::green, QString::number(active),
                        say("sup.stat_active_page")),
        new SupStatCard(QStringLiteral("star_outline"), palette::amber, QString::number(preferred),
                        say("sup.stat_preferred_page")),
        new SupStatCard(QStringLiteral("receipt_long"), palette::violet, QString::number(lists),
                        say("sup.stat_price_lists_page")),
    };
    // The names run from supListStat0 to supListStat3 in the order of the cards, so moving a card
    // in the list also changes its object name.
    for (int i = 0; i < cards.size(); ++i)
        cards.at(i)->setObjectName(QStringLiteral("supListStat%1").arg(i));
    statsSlot_->addWidget(new SupStatGrid(cards));
}

// Brings the view in line with the area's state. Statistics and page bar follow on each call, but
// the rows are made again only when nothing is loading and there is no error; otherwise the row
// widgets stay as they are.
void SuppliersScreen::present()
{
    buildStats();
    // No rows counts as an empty list only once loading is over, so a first load still under way
    // is not announced as "no suppliers".
    list_.status->present(area_->isLoading(), area_->error(), !area_->isLoading() && area_->rows().isEmpty());
    if (!area_->isLoading() && !area_->error())
        buildRows();
    list_.pager->follow(area_->list());
}

void SuppliersScreen::buildRows()
{
    // The keyboard stays on its row while the rows are made again (a card just closed).
    tab_order::KeptFocus kept;
    // The focus has to be noted before the layout is cleared, since the focused button goes with
    // its old row, and restored only when the new rows stand in the layout.
    kept.note(list_.rows->parentWidget());
    ui::clearLayout(list_.rows);
    for (const SupplierRow &row : area_->rows())
        list_.rows->addWidget(rowLine(row));
    kept.restore(list_.rows->parentWidget());
}

// Builds one line from left to right: avatar, name, contact, currency, status pill and the actions
// the user may perform. The line is returned without a parent; adding it to the rows layout gives
// it one.
QWidget *SuppliersScreen::rowLine(const SupplierRow &row)
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("supListRow"));
    line->setProperty("supplierId", row.id);
    // The selector limits the border to the line itself. A bare border rule would also reach the
    // widgets inside it, because a Qt style sheet applies to children too.
    line->setStyleSheet(QStringLiteral("QFrame#supListRow { border-bottom: 1px solid %1; }").arg(theme::css(T::border)));
    line->setAccessibleName(row.name);
    auto *h = ui::paddedRow(line, {16, 10, 12, 10}, 12);

    // When the name yields no initials, the avatar repeats kNone if the name itself is that
    // placeholder, and otherwise shows a translated letter.
    QString letters = suppliers::initials(row.name);
    if (letters.isEmpty())
        letters = row.name == supplier_common::kNone ? supplier_common::kNone : say("sup.avatar_initial");
    QLabel *avatar = plainLabel(letters, 13, QFont::DemiBold);
    avatar->setObjectName(QStringLiteral("supListAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(38, 38);
    QColor tint = T::accent;
    tint.setAlphaF(0.14);
    // The HexArgb form keeps the alpha set above; the default colour name leaves it out, and the
    // accent-coloured letters would then stand on a solid accent background.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px;")
                              .arg(tint.name(QColor::HexArgb), theme::css(T::accent)));
    h->addWidget(avatar);

    auto *nameBlock = ui::columnIn(h, 2, 3);
    auto *nameLine = ui::rowIn(nameBlock, 4);
    // Names and addresses of any length end in "…" rather than widen the row.
    ElidedLabel *name = elidedLine(row.name, 14, T::text, QFont::DemiBold);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);   // as wide as it reads, the star beside it
    name->setObjectName(QStringLiteral("supListName"));
    // The label may be cut short, so the tooltip carries the whole name.
    name->setToolTip(ui::plainToolTip(row.name));
    nameLine->addWidget(name);
    if (row.preferred) {
        QLabel *star = iconLabel(QStringLiteral("star"), palette::amber, 16);
        star->setObjectName(QStringLiteral("supListStar"));
        star->setAccessibleName(say("sup.preferred_supplier"));
        nameLine->addWidget(star);
    }
    // Takes up the spare width, so the star stays beside a short name instead of drifting away
    // from it.
    nameLine->addStretch(1);
    nameBlock->addWidget(mutedLabel(row.secondLine, 12));

    auto *contactBlock = ui::columnIn(h, 2, 3);
    // A missing email is shown as kNone, so the contact block has a first line on every row; a
    // missing phone just leaves its line out.
    if (row.email.isEmpty()) {
        contactBlock->addWidget(mutedLabel(supplier_common::kNone, 12.5));
    } else {
        ElidedLabel *email = elidedLine(row.email, 12.5, T::accent);
        email->setToolTip(ui::plainToolTip(row.email));
        contactBlock->addWidget(email);
    }
    if (!row.phone.isEmpty())
        contactBlock->addWidget(mutedLabel(row.phone, 12));

    h->addWidget(plainLabel(row.currency, 13, QFont::DemiBold), 1);
    QStringList statuses;
    for (const char *status : {"active", "inactive", "blocked"})
        statuses << supplier_common::supStatusLabel(QString::fromLatin1(status));
    h->addWidget(supplier_common::supPillColumn(supplier_common::supPill(row.status), statuses));

    // The handlers below copy the id instead of capturing the row, which is a reference into the
    // area's list and may be gone by the time of a click.
    const qint64 id = row.id;
    QToolButton *view = ui::iconButton(QStringLiteral("supListView"), QStringLiteral("visibility"), say("sup.c_view"),
                                       ui::IconTone::muted, 18);
    connect(view, &QToolButton::clicked, this, [this, id] { utils::detached(openDetail(id), "supplier detail"); });
    h->addWidget(view);
    // Editing and archiving each depend on their own right, while the view button above is added
    // on every line.
    if (supplier_common::supCan("suppliers.edit")) {
        QToolButton *edit = ui::iconButton(QStringLiteral("supListEdit"), QStringLiteral("edit"), say("sup.c_edit"),
                                           ui::IconTone::muted, 18);
        connect(edit, &QToolButton::clicked, this, [this, id] { utils::detached(openForm(id), "supplier edit"); });
        h->addWidget(edit);
    }
    if (supplier_common::supCan("suppliers.delete")) {
        QToolButton *remove = ui::iconButton(QStringLiteral("supListArchive"), QStringLiteral("archive"),
                                             say("sup.archive"), palette::red, 18);
        connect(remove, &QToolButton::clicked, this, [this, id] { utils::detached(archive(id), "supplier archive"); });
        h->addWidget(remove);
    }
    // Has to follow the last button, because findChildren() returns only the buttons already in
    // the line. The supplier's name goes into each one, so that equal buttons on different lines
    // can be told apart.
    for (QToolButton *action : line->findChildren<QToolButton *>())
        ui::nameForRow(action, row.name);
    HoverFeedback *feedback = HoverFeedback::attach(line, 0);
    // A click on the line itself leads to the same page as its view button.
    connect(feedback, &HoverFeedback::clicked, this, [this, id] { utils::detached(openDetail(id), "supplier detail"); });
    return line;
}

// Opens the supplier's own page and, once that wait ends, loads the list again so that changes
// made there show up. The page number is read after the wait, so it is the one the area stands on
// by then.
QCoro::Task<> SuppliersScreen::openDetail(qint64 id)
{
    // The screen may be destroyed while the other page is open; without this guard, area_ would be
    // read from a deleted object.
    QPointer self(this);
    const responsive::ContentBuilder build = [id](QWidget *parent) -> QWidget * { return new SupplierDetailScreen(id, parent); };
    co_await responsive::pushPage(this, build);
    if (self)
        area_->load(area_->page());
}

// Opens the form for a new supplier or, with an id above 0, for a stored one, whose record is
// fetched first. The form itself never sees the area: it gets one function that saves and one that
// asks for the next code.
QCoro::Task<> SuppliersScreen::openForm(qint64 id)
{
    QPointer self(this);
    QPointer<SuppliersArea> area(area_);
    std::optional<Json> record;
    std::optional<qint64> editId;
    if (id > 0) {
        const Fetched<Json> stored = co_await area_->fetchOne(id);
        // The fetch is a suspension point, so the screen is checked before it is used again, even
        // for showing the error.
        if (!self)
            co_return;
        // Never a form over the list's row: what it lacks would be saved as cleared.
        if (!stored.ok()) {
            supplier_common::supSnack(this, *stored.failure);
            co_return;
        }
        record = stored.value;
        // Set together with the record, so a form filled from a supplier is saved under that
        // supplier's id. For a new one both stay empty, and save() receives no id.
        editId = id;
    }
    // This lambda is not a coroutine itself: it hands on the task made by the function it calls,
    // so its captures are not needed once that call has returned.
    const SupplierFormSheet::Save save = [area, editId](SupplierInput input) -> QCoro::Task<std::optional<QString>> {
        // The area is destroyed together with the screen. A save asked for after that is answered
        // by pageGone() instead of calling into a deleted object.
        if (!area)
            return supplier_forms::pageGone();
        return area->save(std::move(input), editId);
    };
    const SupplierFormSheet::NextCode next = [area]() -> QCoro::Task<QString> { return area->nextCode(); };
    co_await supplier_forms::openSupplierForm(this, record, save, next);
}

// Leaves the question, the call and the display of a refusal to confirmedDelete(), and reports
// only success here. The actual work is passed in as a function that holds the area, not the
// screen.
QCoro::Task<> SuppliersScreen::archive(qint64 id)
{
    QPointer<SuppliersArea> area(area_);
    const app_dialog::Delete remove = [area, id]() -> QCoro::Task<std::optional<QString>> {
        if (!area)
            return supplier_forms::pageGone();
        return area->archive(id);
    };
    QPointer<SuppliersScreen> self(this);
    const bool archived = co_await app_dialog::confirmedDelete(this, say("sup.archive_confirm"), remove, say("sup.archive"),
                                                               app_dialog::RefusalShown::snackBar, say("sup.archive"));
    // The message needs both a live screen and a completed archiving: a cancelled question leaves
    // archived false and shows nothing here.
    if (self && archived)
        supplier_common::supSnack(this, say("sup.status_archived"));
}

// The screen is built directly instead of through its registered page name, so admit() is asked
// for that name first; a refusal ends the coroutine before anything is built.
QCoro::Task<> SuppliersScreen::pushCompare()
{
    if (!app_nav::admit(this, QStringLiteral("supplier-price-compare")))
        co_return;
    co_await responsive::pushPage(this, [](QWidget *parent) -> QWidget * { return new SupplierPriceCompareScreen(parent); });
}

QCoro::Task<> SuppliersScreen::pushImport()
{
    // The same order as in pushCompare(): permission for the page name first, then the page.
    if (!app_nav::admit(this, QStringLiteral("supplier-import")))
        co_return;
    co_await responsive::pushPage(this, [](QWidget *parent) -> QWidget * { return new SupplierImportScreen(parent); });
}
