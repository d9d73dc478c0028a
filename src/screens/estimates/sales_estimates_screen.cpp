/*
 * Shows a page of sales estimates whose rows, statistics, loading state and error all come from
 * one EstimatesArea. The search and the status filter only hand their values to that area, and
 * supStartList gets the callbacks that redraw the header, the rows or the whole state from it. The
 * line actions run as detached coroutines that wait for a dialog. After the view or the editor
 * reports a change, the area is asked to load again, provided the screen still exists; a deletion
 * goes through the area's own remove.
 */
#include "screens/estimates/sales_estimates_screen.h"

#include "screens/estimates/estimate_editor_screen.h"
#include "screens/estimates/estimate_view.h"

#include "areas/estimates/estimates_area.h"
#include "i18n/i18n.h"
#include "models/estimates.h"
#include "models/suppliers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/search_pause.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"
#include "widgets/paging_bar.h"
#include "widgets/sup_paged_list.h"
#include "widgets/supplier_kit.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using supplier_common::supCan;

namespace {


QColor colorOf(const QString &status) { return supplier_common::supToneColor(estimates::statusTone(status)); }

// Changing an estimate takes a draft and two rights, because the right to edit alone does not
// cover seeing supplier costs. The create button and create() pair the cost right with theirs in
// the same way.
bool mayEdit(const EstimateRow &row)
{
    return estimates::isDraft(row.status) && supCan("estimates.edit") && supCan("supplier_costs.view");
}

} // namespace

// The area is a child of the screen, so it is destroyed with it; coroutines that outlast the
// screen must not touch area_ without a check.
SalesEstimatesScreen::SalesEstimatesScreen(QWidget *parent) : QWidget(parent), area_(new EstimatesArea(this))
{
    setObjectName(QStringLiteral("salesEstimatesScreen"));
    QVBoxLayout *column = supplier_common::supPageColumn(this);

    // The two empty slots fix the places of the header and the cards above the filters.
    // buildHeader and buildStats later clear and refill only their own slot, so the rest of the
    // column stays put.
    headerSlot_ = new QVBoxLayout;
    column->addLayout(headerSlot_);
    statsSlot_ = new QVBoxLayout;
    column->addLayout(statsSlot_);

    search_ = supplier_common::supSearchField(QStringLiteral("estListSearch"), i18n::tr("est.searchHint"));
    markAsQuery(search_);
    ui::searchAfterPause(search_, sales_estimates_screen::kSearchPause,
                         [this](const QString &text) { area_->setSearch(text); });
    // An empty string stands for "all statuses". The callback turns a missing value into an empty
    // string as well, so both cases reach setStatus alike.
    status_ = new SupDropdown(i18n::tr("common.status"), QString(),
                              {{QString(), i18n::tr("sup.x_all_statuses")},
                               {QStringLiteral("draft"), i18n::tr("est.status.draft")},
                               {QStringLiteral("sent"), i18n::tr("est.status.sent")},
                               {QStringLiteral("accepted"), i18n::tr("est.status.accepted")},
                               {QStringLiteral("rejected"), i18n::tr("est.status.rejected")},
                               {QStringLiteral("expired"), i18n::tr("est.status.expired")}},
                              [this](const std::optional<QString> &value) { area_->setStatus(value.value_or(QString())); });
    status_->setObjectName(QStringLiteral("estListStatus"));
    status_->combo()->setObjectName(QStringLiteral("estListStatusBox"));
    auto *refresh = new QPushButton(icons::icon(QStringLiteral("refresh"), &T::accent), i18n::tr("common.refresh"));
    refresh->setObjectName(QStringLiteral("estListRefresh"));
    refresh->setProperty("variant", QStringLiteral("outlined"));
    // A refresh asks for page 1, whichever page is shown, while a change made in the view or the
    // editor goes through reload().
    connect(refresh, &QPushButton::clicked, this, [this] { area_->load(1); });
    column->addWidget(new SupCard(new SupSideBySide(ui::labeled(i18n::tr("common.search"), search_), {{status_, 220}, {refresh, 0}},
                                                    640, Qt::AlignBottom)));

    // The caption ignores its first two numbers and shows just the total, so 57 estimates read
    // "57".
    list_ = supplier_common::supPagedList(column, area_, {
        .prefix = QStringLiteral("estList"),
        .emptyText = i18n::tr("est.empty"),
        .caption = [](int, int, qint64 total) -> QString { return QString::number(total); },
    });

    // The callbacks write into headerSlot_, statsSlot_ and list_, so this call has to stay after
    // all three are set.
    supplier_common::supStartList(this, area_,
                                  {.header = [this] { buildHeader(); }, .rows = [this] { buildRows(); }, .present = [this] { present(); }});
}

// Builds the header from scratch on each call, so the create button appears or goes according to
// the rights held at that moment.
void SalesEstimatesScreen::buildHeader()
{
    ui::clearLayout(headerSlot_);
    QList<QWidget *> actions;
    if (supCan("estimates.create") && supCan("supplier_costs.view")) {
        auto *add = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("est.create"));
        add->setObjectName(QStringLiteral("estListCreate"));
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(create(), "new estimate"); });
        actions << add;
    }
    headerSlot_->addWidget(new SupPageHeader(i18n::tr("est.title"), i18n::tr("est.subtitle"), actions));
}

void SalesEstimatesScreen::buildStats()
{
    ui::clearLayout(statsSlot_);
    const EstimateStats &stats = area_->stats();
    const QList<QWidget *> cards{
        new SupStatCard(QStringLiteral("receipt"), T::accent, QString::number(stats.total), i18n::tr("stat.total")),
        new SupStatCard(QStringLiteral("edit_note"), T::muted, QString::number(stats.draft), i18n::tr("est.status.draft")),
        new SupStatCard(QStringLiteral("send"), palette::amber, QString::number(stats.sent), i18n::tr("est.status.sent")),
        new SupStatCard(QStringLiteral("check_circle"), palette::green, QString::number(stats.accepted),
                        i18n::tr("est.status.accepted")),
        new SupStatCard(QStringLiteral("savings"), palette::violet, stats.acceptedValue(), i18n::tr("est.statAcceptedValue")),
    };
    // The cards are named by position, estListStat0 for the total up to estListStat4 for the
    // accepted value; a new order in the list above changes which name a card gets.
    for (int i = 0; i < cards.size(); ++i)
        cards.at(i)->setObjectName(QStringLiteral("estListStat%1").arg(i));
    // Sums in several currencies may be cut on the card: the whole text on hover.
    cards.last()->setToolTip(ui::plainToolTip(stats.acceptedValue()));
    statsSlot_->addWidget(new SupStatGrid(cards));
}

// Brings the cards, the status view, the rows and the pager in line with the area. The cards are
// rebuilt in every state, during loading and after an error too.
void SalesEstimatesScreen::present()
{
    buildStats();
    const std::optional<QString> error = area_->error();
    // The failure text is the translated heading, a line break and the area's own error; without
    // an error it stays empty, which tells the status view that nothing failed.
    const std::optional<QString> failure = error ? std::optional<QString>(i18n::tr("est.loadFailed") + u'\n' + *error) : std::nullopt;
    // No rows counts as empty only once loading has ended; otherwise the first load would pass for
    // an empty list.
    list_.status->present(area_->isLoading(), failure, !area_->isLoading() && area_->rows().isEmpty());
    // During loading or after an error the line widgets are left as they were, and are replaced
    // only when a load has ended without an error.
    if (!area_->isLoading() && !error)
        buildRows();
    list_.pager->follow(area_->list());
}

void SalesEstimatesScreen::buildRows()
{
    ui::clearLayout(list_.rows);
    for (const EstimateRow &row : area_->rows())
        list_.rows->addWidget(rowLine(row));
}

// Builds one line: number, customer over project, item count, total, validity date, status and
// actions. The stretch factors 2, 3, 1, 2, 2 share out the free width, so a change to one shifts
// the columns on every line.
QWidget *SalesEstimatesScreen::rowLine(const EstimateRow &row)
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("estListRow"));
    line->setProperty("estimateId", row.id);
    // The rule is bound to the object name because a QLabel is a QFrame too; a plain QFrame rule
    // would also draw the border under the labels inside the line.
    line->setStyleSheet(QStringLiteral("QFrame#estListRow { border-bottom: 1px solid %1; }").arg(theme::css(T::border)));
    // Number "E-7" and customer "Anna" give "E-7 · Anna"; without a number the customer stands
    // alone, with no dangling separator. The action buttons get the same name below.
    const QString name = row.number.isEmpty() ? row.customer : row.number + QStringLiteral(" \u00B7 ") + row.customer;
    line->setAccessibleName(name);
    auto *h = ui::paddedRow(line, {16, 10, 12, 10}, 12);

    ElidedLabel *number = elidedLine(row.number, 13.5, T::accent, QFont::Bold);
    number->setObjectName(QStringLiteral("estListNumber"));
    h->addWidget(number, 2);
    auto *who = ui::columnIn(h, 2, 3);
    ElidedLabel *customer = elidedLine(row.customer, 13.5, T::text, QFont::DemiBold);
    customer->setObjectName(QStringLiteral("estListCustomer"));
    who->addWidget(customer);
    ElidedLabel *project = elidedLine(row.project, 12, T::muted);
    project->setObjectName(QStringLiteral("estListProject"));
    who->addWidget(project);
    QLabel *count = plainLabel(QString::number(row.itemsCount), 13);
    count->setObjectName(QStringLiteral("estListItems"));
    h->addWidget(count, 1);
    QLabel *total = plainLabel(estimates::money(row.total, row.currency), 13.5, QFont::Bold);
    total->setObjectName(QStringLiteral("estListTotal"));
    h->addWidget(total, 2);
    QLabel *valid = mutedLabel(supplier_common::supDate(row.validUntil ? Json(*row.validUntil) : Json()), 12.5);
    valid->setObjectName(QStringLiteral("estListValidUntil"));
    h->addWidget(valid, 2);
    Pill *badge = supplier_common::supBadge(estimates::statusLabel(row.status), colorOf(row.status));
    badge->setObjectName(QStringLiteral("estListStatusBadge"));
    QStringList statuses;
    // The pill column receives the labels of all five statuses along with the badge, so each line
    // passes the same list whatever its own status is.
    for (const char *status : {"draft", "sent", "accepted", "rejected", "expired"})
        statuses << estimates::statusLabel(QString::fromLatin1(status));
    h->addWidget(supplier_common::supPillColumn(badge, statuses));

    // The actions stand in a box of the same width on every line, so the cells line up.
    auto *actions = new QWidget;
    auto *actionRow = ui::bareRow(actions, 2);
    // The click handlers run long after this call, when the area may have replaced its rows, so
    // they capture a copy of the id and not the row reference.
    const qint64 id = row.id;
    QToolButton *view = ui::iconButton(QStringLiteral("estListView"), QStringLiteral("visibility"), i18n::tr("common.view"),
                                       ui::IconTone::muted, 18);
    // The local button is called view like the method, so the call needs this->; the same holds
    // for edit and remove below.
    connect(view, &QToolButton::clicked, this, [this, id] { utils::detached(this->view(id), "estimate view"); });
    actionRow->addWidget(view);
    if (mayEdit(row)) {
        QToolButton *edit = ui::iconButton(QStringLiteral("estListEdit"), QStringLiteral("edit"), i18n::tr("common.edit"),
                                           ui::IconTone::muted, 18);
        connect(edit, &QToolButton::clicked, this, [this, id] { utils::detached(this->edit(id), "estimate edit"); });
        actionRow->addWidget(edit);
    }
    // Deleting also needs a draft, but not the cost right, so a user can have the delete button
    // without the edit button.
    if (estimates::isDraft(row.status) && supCan("estimates.delete")) {
        QToolButton *remove = ui::iconButton(QStringLiteral("estListDelete"), QStringLiteral("delete_outline"),
                                             i18n::tr("common.delete"), palette::red, 18);
        connect(remove, &QToolButton::clicked, this, [this, id] { utils::detached(this->remove(id), "estimate delete"); });
        actionRow->addWidget(remove);
    }
    actionRow->addStretch(1);
    // Room for three buttons and the two gaps between them, however many were added: with buttons
    // 30 wide and a spacing of 2 that is 3 * 30 + 2 * 2 = 94. The stretch before it takes up the
    // places of absent buttons.
    actions->setFixedWidth(3 * view->sizeHint().width() + 2 * actionRow->spacing());
    h->addWidget(actions);
    // This must follow the adding of the action box, since findChildren sees only widgets that
    // already belong to the line.
    for (QToolButton *action : line->findChildren<QToolButton *>())
        ui::nameForRow(action, name);
    HoverFeedback *feedback = HoverFeedback::attach(line, 0);
    // A click on the line itself does the same as its view button.
    connect(feedback, &HoverFeedback::clicked, this, [this, id] { utils::detached(this->view(id), "estimate view"); });
    return line;
}

// Opens the estimate and waits until the view is closed. The screen may be destroyed in the
// meantime, so self is tested before area_ is touched; a view closed without a status change
// causes no load.
QCoro::Task<> SalesEstimatesScreen::view(qint64 id)
{
    QPointer self(this);
    const bool changed = co_await estimate_view::open(this, id);
    if (self && changed)
        area_->reload();
}

// Works as view() does, with the editor's answer saved or not saved deciding on the reload.
QCoro::Task<> SalesEstimatesScreen::edit(qint64 id)
{
    QPointer self(this);
    const bool saved = co_await estimate_editor::open(this, id);
    if (self && saved)
        area_->reload();
}

QCoro::Task<> SalesEstimatesScreen::create()
{
    // The rights are checked again at the time of the call, as the button may have been built
    // under different ones.
    if (!supCan("estimates.create") || !supCan("supplier_costs.view")) {
        supplier_common::supSnack(this, i18n::tr("est.accessDenied"));
        co_return;
    }
    QPointer self(this);
    // No id means a new estimate; edit() opens the same editor with one.
    const bool saved = co_await estimate_editor::open(this, std::nullopt);
    if (self && saved) {
        // The list goes to page 1 rather than reloading the current page, and the statistics are
        // asked for in a call of their own.
        area_->load(1);
        area_->loadStats();
    }
}

QCoro::Task<> SalesEstimatesScreen::remove(qint64 id)
{
    QPointer self(this);
    QPointer<EstimatesArea> area(area_);
    // The deletion is only packed up here; confirmedDelete receives it as a callback. It captures
    // the area through its own guarded pointer and the id by value, not the screen.
    const app_dialog::Delete remove = [area, id]() { return area->remove(id); };
    const bool deleted = co_await app_dialog::confirmedDelete(this, i18n::tr("est.deleteConfirm"), remove, i18n::tr("common.delete"));
    // The message needs the screen as its context, so it is shown only if the screen outlived the
    // dialog and the deletion went through.
    if (self && deleted)
        supplier_common::supSnack(this, i18n::tr("est.deleted"));
}
