#include "screens/customers/customer_card.h"

#include "areas/customers/activity_log_area.h"
#include "areas/customers/customer_area.h"
#include "areas/customers/record_list_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/customers/activity_log.h"
#include "screens/customers/communications_tab.h"
#include "screens/customers/record_cells.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/scroll_body.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "ui/responsive.h"
#include "widgets/contact_links.h"
#include "widgets/custom_fields.h"
#include "widgets/entity_list.h"
#include "widgets/list_frame.h"
#include "widgets/page_header.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <type_traits>
#include <utility>

namespace {


struct TabDef {
    const char *id;
    const char *labelKey;
    std::optional<RecordKind> kind;   // record tabs only
};

const QList<TabDef> &tabDefs()
{
    static const QList<TabDef> defs{
        {"overview", "cust.overview", std::nullopt},
        {"requests", "nav.customers.requests", RecordKind::requests},
        {"orders", "nav.customers.orders", RecordKind::orders},
        {"deliveries", "nav.customers.deliveries", RecordKind::deliveries},
        {"transactions", "nav.customers.transactions", RecordKind::transactions},
        {"communications", "cust.communications", std::nullopt},
        {"activity", "nav.company.activity", std::nullopt},
    };
    return defs;
}

const TabDef *tabDef(const QString &id)
{
    for (const TabDef &def : tabDefs())
        if (id == QLatin1String(def.id))
            return &def;
    return nullptr;
}

QLabel *coloured(QLabel *label, const QColor &colour)
{
    label->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    return label;
}

QFrame *card(const QString &objectName, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setProperty("kind", QStringLiteral("card"));
    ui::paddedColumn(frame, {16, 14, 16, 14}, 10);
    return frame;
}

QWidget *chipsRow(const Contact &contact, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("overviewChips"));
    auto *flow = new FlowLayout(row, 6, 6);
    QStringList chips{contact.contactType == u"lead" ? i18n::tr("contacts.lead") : i18n::tr("contacts.customer")};
    if (contact.statusName && !contact.statusName->isEmpty())
        chips << *contact.statusName;
    if (contact.sourceName && !contact.sourceName->isEmpty())
        chips << *contact.sourceName;
    if (contact.createdAt)
        chips << i18n::fmtShortDate(*contact.createdAt);
    for (const QString &chip : chips)
        flow->addWidget(new Pill(chip, T::muted, false, row));
    return row;
}

QWidget *financialCard(const CustomerSummary &summary, QWidget *parent)
{
    QFrame *frame = card(QStringLiteral("financialCard"), parent);
    frame->layout()->addWidget(wrappedLabel(i18n::tr("cust.financial"), 15, QFont::DemiBold));
    auto *figures = new QWidget(frame);
    auto *flow = new FlowLayout(figures, 24, 12);
    const struct {
        const char *label;
        const char *key;
        qint64 minor;
        QColor colour;
    } rows[] = {{"cust.debit", "total_debit", summary.totalDebit, QColor(0xF59E0B)},
                {"cust.payment", "total_payment", summary.totalPayment, QColor(0x22C55E)},
                {"cust.refund", "total_refund", summary.totalRefund, QColor(0x8B5CF6)},
                {"cust.balance", "balance", summary.balance, T::accent}};
    for (const auto &figure : rows) {
        auto *cell = new QWidget(figures);
        cell->setObjectName(QString::fromLatin1(figure.key));
        auto *column = ui::bareColumn(cell, 2);
        column->addWidget(coloured(wrappedLabel(i18n::tr(figure.label), 12), T::muted));
        QLabel *value = coloured(wrappedLabel(money::shown(figure.minor, QStringLiteral("AMD")), 16,
                                            QFont::Bold),
                                 figure.colour);
        value->setObjectName(QStringLiteral("value"));
        column->addWidget(value);
        flow->addWidget(cell);
    }
    frame->layout()->addWidget(figures);
    return frame;
}

QWidget *infoCard(const Contact &contact, QWidget *parent)
{
    const double ltv = models::asDouble(models::member(contact.raw, "lifetime_value"));
    const struct {
        const char *icon;
        const char *label;
        QString value;
    } rows[] = {
        {"smartphone", "contacts.mobile", contact.mobile.value_or(QString())},
        {"phone", "contacts.phone", contact.phone.value_or(QString())},
        {"email", "contacts.email", contact.email.value_or(QString())},
        {"business", "contacts.company", contact.contactCompanyName.value_or(QString())},
        {"badge", "contacts.jobTitle", contact.jobTitle.value_or(QString())},
        {"trending_up", "cust.ltv", ltv > 0 ? entity_list::money(Json(ltv)) : QString()},
        {"location_on", "contacts.city", contact.city.value_or(QString())},
        {"person", "contacts.assignedTo", contact.assignedName},
        {"notes", "contacts.notes", contact.notes.value_or(QString())},
    };
    QFrame *frame = nullptr;
    for (const auto &row : rows) {
        if (row.value.isEmpty())
            continue;
        if (!frame)
            frame = card(QStringLiteral("infoCard"), parent);
        auto *line = new QWidget(frame);
        line->setObjectName(QString::fromLatin1(row.label));
        auto *layout = ui::bareRow(line, 12);
        auto *icon = new QLabel(line);
        icon->setPixmap(icons::icon(QString::fromLatin1(row.icon), &T::muted).pixmap(18, 18));
        layout->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = ui::columnIn(layout, 0, 1);
        texts->addWidget(coloured(wrappedLabel(i18n::tr(row.label), 11.5), T::muted));
        QLabel *value = wrappedLabel(row.value, 13.5);
        value->setObjectName(QStringLiteral("value"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(value);
        frame->layout()->addWidget(line);
    }
    return frame;
}

QWidget *engagementCard(const Contact &contact, QWidget *parent)
{
    const auto lastContacted = models::asDate(models::member(contact.raw, "last_contacted_at"));
    const char *consentKeys[] = {"email_consent", "sms_consent", "phone_consent"};
    bool anyConsent = false;
    for (const char *key : consentKeys)
        anyConsent = anyConsent || contact.raw.contains(key);
    if (!contact.leadScore && !lastContacted && !anyConsent)
        return nullptr;

    QFrame *frame = card(QStringLiteral("engagementCard"), parent);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 180);
    auto addRow = [&](const char *label, const QString &value) {
        const int row = grid->rowCount();
        grid->addWidget(coloured(wrappedLabel(i18n::tr(label), 12.5), T::muted), row, 0);
        QLabel *valueLabel = wrappedLabel(value, 13);
        valueLabel->setObjectName(QString::fromLatin1(label));
        grid->addWidget(valueLabel, row, 1);
    };
    if (contact.leadScore)
        addRow("cust.leadScore", QString::number(*contact.leadScore));
    if (lastContacted)
        addRow("cust.lastContacted", i18n::fmtShortDateTime(*lastContacted));
    if (anyConsent) {
        const char *labels[] = {"cust.consentEmail", "cust.consentSms", "cust.consentPhone"};
        for (int i = 0; i < 3; ++i)
            addRow(labels[i], models::asBool(models::member(contact.raw, consentKeys[i])) ? i18n::tr("common.yes")
                                                                                          : i18n::tr("common.no"));
    }
    grid->setColumnStretch(1, 1);
    static_cast<QVBoxLayout *>(frame->layout())->addLayout(grid);
    return frame;
}

// A dense row of a tab list: an optional leading icon, a title and a subtitle,
// and an optional widget at the end.
QWidget *listRow(const QString &title, const QString &subtitle, const QString &icon, QWidget *trailing)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("tabRow"));
    auto *layout = ui::paddedRow(row, {12, 8, 12, 8}, 12);
    if (!icon.isEmpty()) {
        auto *leading = new QLabel(row);
        leading->setPixmap(icons::icon(icon, &T::muted).pixmap(20, 20));
        layout->addWidget(leading);
    }
    auto *texts = ui::columnIn(layout, 2, 1);
    QLabel *titleLabel = wrappedLabel(title, 13.5, QFont::DemiBold);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        QLabel *sub = coloured(wrappedLabel(subtitle, 12), T::muted);
        sub->setObjectName(QStringLiteral("rowSubtitle"));
        texts->addWidget(sub);
    }
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing);
    }
    return row;
}

template <typename Area>
using RowOf = std::decay_t<decltype(std::declval<Area>().rows().front())>;

// A tab of the customer's rows a page at a time: the table of the page shown
// (`tile`s on a narrow window) in a StatusView, and the pager. The tab owns
// `area` and has it load page 1.
template <typename Area, typename Tile>
QWidget *pagedTab(const QString &name, Area *area, QList<TableColumnDef<RowOf<Area>>> columns, Tile tile,
                  QWidget *parent)
{
    auto *tab = new QWidget(parent);
    tab->setObjectName(name);
    area->setParent(tab);
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 8, 0, 0);
    auto *table = new ResponsiveTable;
    table->setObjectName(name + QStringLiteral("Table"));
    const list_frame::Card card =
        list_frame::card(name, table, [area] { area->loadPage(qMax(1, area->list().page())); });
    column->addWidget(card.frame, 1);
    auto *pager = new PagingBar(name + QStringLiteral("Pager"));
    QObject::connect(pager, &PagingBar::pageWanted, area, &Area::loadPage);
    column->addWidget(pager);
    const auto present = [area, table, status = card.status, pager, columns, tile] {
        status->follow(area->list());
        pager->follow(area->list());
        TableSetup<RowOf<Area>> setup;
        setup.rows = area->rows();
        setup.columns = columns;
        setup.cardBuilder = tile;
        table->configure(std::move(setup));
    };
    QObject::connect(area, &Area::changed, tab, present);
    present();
    area->start();
    return tab;
}

} // namespace

namespace customer_card {

QStringList visibleTabs()
{
    QStringList tabs{QStringLiteral("overview")};
    for (const char *kind : {"requests", "orders", "deliveries", "transactions"})
        if (AppState::userCan(QString::fromLatin1(kind) + QStringLiteral(".view")))
            tabs << QString::fromLatin1(kind);
    tabs << QStringLiteral("communications") << QStringLiteral("activity");
    return tabs;
}

QWidget *overviewTab(const Contact &contact, const std::optional<CustomerSummary> &summary,
                     const QList<CustomFieldDef> &fieldDefs, QWidget *parent)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("overviewTab"));
    auto *column = ui::paddedColumn(content, {16, 16, 16, 16}, 12);
    column->addWidget(chipsRow(contact, content));
    if (summary)
        column->addWidget(financialCard(*summary, content));
    if (QWidget *info = infoCard(contact, content))
        column->addWidget(info);
    if (QWidget *engagement = engagementCard(contact, content))
        column->addWidget(engagement);
    if (!fieldDefs.isEmpty()) {
        QFrame *fields = card(QStringLiteral("customFieldsCard"), content);
        fields->layout()->addWidget(
            new CustomFieldsView(fieldDefs, custom_field::readCustomFields(models::member(contact.raw, "custom_fields")), fields));
        column->addWidget(fields);
    }
    column->addStretch(1);
    return new ScrollBody(content, parent);
}

QString recordTitle(const RecordRow &row)
{
    return row.number.isEmpty() ? QString(u'#' + QString::number(row.id)) : row.number;
}

QString recordSubtitle(const RecordRow &row)
{
    QStringList parts;
    if (row.createdAt)
        parts << i18n::fmtShortDate(*row.createdAt);
    if (row.totalMinor)
        parts << money::shown(*row.totalMinor, row.currency);
    // Only a transaction carries an amount: its type tells a payment from a refund or a debit.
    if (row.amountMinor)
        parts << i18n::codeLabel(QStringLiteral("recf.tt."), row.transactionType) << record_cells::signedAmount(row);
    return parts.join(QStringLiteral(" · "));
}

QString activityTitle(const ActivityEntry &entry) { return activity_log::entryText(entry); }

QString activitySubtitle(const ActivityEntry &entry)
{
    QStringList parts{entry.entityNumber, entry.userName};
    if (entry.createdAt)
        parts << i18n::fmtShortDateTime(*entry.createdAt);
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<> open(QWidget *context, qint64 contactId)
{
    if (!app_nav::admitRecord(context, app_nav::Record::customerCard))
        co_return;
    auto build = [contactId](QWidget *parent) -> QWidget * { return new CustomerDetailScreen(contactId, parent); };
    co_await responsive::pushPage(context, build);
}

} // namespace customer_card

// ---- CustomerDetailScreen -----------------------------------------------------

CustomerDetailScreen::CustomerDetailScreen(qint64 contactId, QWidget *parent)
    : QWidget(parent), contactId_(contactId), area_(new CustomerArea(contactId, this))
{
    setObjectName(QStringLiteral("customerCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#customerCard { background: %1; }").arg(T::bg.name()));
    auto *column = ui::bareColumn(this);

    header_ = new PageHeader(QString(), this);
    editButton_ = header_->addIconButton(QStringLiteral("edit"), i18n::tr("common.edit"));
    editButton_->setObjectName(QStringLiteral("cardEdit"));
    connect(editButton_, &QToolButton::clicked, this, [this] { utils::detached(edit(), "edit customer"); });
    QToolButton *refresh = header_->addIconButton(QStringLiteral("refresh"), i18n::tr("common.refresh"));
    refresh->setObjectName(QStringLiteral("cardRefresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { utils::detached(load(), "reload customer"); });
    column->addWidget(header_);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("cardTabs"));
    tabs_->setUsesScrollButtons(true);
    tabs_->setDocumentMode(true);
    body_ = new StatusView(QStringLiteral("card"), tabs_, [this] { utils::detached(load(), "retry customer"); });
    column->addWidget(body_, 1);

    connect(area_, &CustomerArea::changed, this, &CustomerDetailScreen::present);
    connect(area_, &CustomerArea::loaded, this, [this] {
        rebuildTabs();
        present();
        Q_EMIT loaded();
    });
    present();
    utils::detached(load(), "load customer");
}

const std::optional<Contact> &CustomerDetailScreen::contact() const { return area_->contact(); }

const std::optional<CustomerSummary> &CustomerDetailScreen::summary() const { return area_->summary(); }

bool CustomerDetailScreen::isLoading() const { return area_->isLoading(); }

std::optional<QString> CustomerDetailScreen::error() const { return area_->error(); }

QCoro::Task<> CustomerDetailScreen::load() { return area_->load(); }

void CustomerDetailScreen::present()
{
    const std::optional<Contact> &contact = area_->contact();
    header_->setTitle(contact ? contact->fullName() : QString());
    editButton_->setVisible(contact && AppState::userCan(QStringLiteral("customers.edit")));
    tabs_->tabBar()->setVisible(contact.has_value());
    body_->present(area_->isLoading(), area_->error());
}

void CustomerDetailScreen::rebuildTabs()
{
    const QString selected = tabs_->currentWidget() ? tabs_->currentWidget()->property("tabId").toString() : QString();
    while (tabs_->count() > 0) {
        QWidget *old = tabs_->widget(0);
        tabs_->removeTab(0);
        old->deleteLater();
    }
    if (!area_->contact())
        return;
    for (const QString &id : customer_card::visibleTabs()) {
        QWidget *view = tabFor(id);
        view->setProperty("tabId", id);
        const int index = tabs_->addTab(view, i18n::tr(tabDef(id)->labelKey));
        if (id == selected)
            tabs_->setCurrentIndex(index);
    }
}

QWidget *CustomerDetailScreen::tabFor(const QString &id)
{
    if (id == u"overview")
        return customer_card::overviewTab(*area_->contact(), area_->summary(), area_->fieldDefs(), tabs_);
    if (id == u"communications")
        return new CommunicationsTab(contactId_, tabs_);
    if (id == u"activity")
        return activityTab();
    return recordTab(*tabDef(id)->kind);
}

QWidget *CustomerDetailScreen::recordTab(RecordKind kind)
{
    auto *area = new RecordListArea(kind, contactId_);
    const auto status = [](const RecordRow &row) {
        return entity_list::statusPill(row.status.isEmpty() ? QStringLiteral("pending") : row.status);
    };
    TableColumnDef<RecordRow> record{.label = i18n::tr("common.name"), .cell = [](const RecordRow &row) {
        TableCell cell = TableCell::of(customer_card::recordTitle(row));
        cell.detail = customer_card::recordSubtitle(row);
        return cell;
    }};
    TableColumnDef<RecordRow> state{.label = i18n::tr("common.status"),
                                    .cell = [status](const RecordRow &row) { return TableCell::ofPill(status(row)); },
                                    .width = 150};
    const auto tile = [status](const RecordRow &row) -> QWidget * {
        return listRow(customer_card::recordTitle(row), customer_card::recordSubtitle(row), QString(),
                       entity_list::makePill(status(row)));
    };
    return pagedTab(QStringLiteral("recordTab"), area, {record, state}, tile, tabs_);
}

QWidget *CustomerDetailScreen::activityTab()
{
    auto *area = new ActivityLogArea(contactId_);
    TableColumnDef<ActivityEntry> entry{.label = i18n::tr("common.description"), .cell = [](const ActivityEntry &e) {
        TableCell cell = TableCell::of(customer_card::activityTitle(e));
        cell.detail = customer_card::activitySubtitle(e);
        return cell;
    }};
    const auto tile = [](const ActivityEntry &e) -> QWidget * {
        return listRow(customer_card::activityTitle(e), customer_card::activitySubtitle(e), QStringLiteral("history"),
                       nullptr);
    };
    return pagedTab(QStringLiteral("activityTab"), area, {entry}, tile, tabs_);
}

QCoro::Task<> CustomerDetailScreen::edit()
{
    if (!area_->contact())
        co_return;
    QPointer self(this);
    const Contact contact = *area_->contact();
    const bool saved = co_await contact_links::openContactForm(this, contact);
    if (self && saved)
        co_await load();
}
