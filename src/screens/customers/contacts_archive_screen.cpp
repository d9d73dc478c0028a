#include "screens/customers/contacts_archive_screen.h"

#include "areas/customers/contacts_archive_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/archived_contact.h"
#include "ui/boxes.h"
#include "widgets/list_frame.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString firstOf(std::initializer_list<QString> values)
{
    for (const QString &value : values) {
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

PillInfo contactTypePill(const ArchivedContact &contact)
{
    return contact.customer ? PillInfo{i18n::tr("contacts.customer"), palette::green, true}
                            : PillInfo{i18n::tr("contacts.lead"), palette::amber, true};
}

TableCell userCell(const QString &name)
{
    if (!name.isEmpty())
        return TableCell::of(name);
    TableCell cell = TableCell::of(i18n::kDash);
    cell.color = T::muted;
    return cell;
}

TableColumnDef<ArchivedContact> column(const char *labelKey, std::function<TableCell(const ArchivedContact &)> cell,
                                       std::optional<double> width = std::nullopt)
{
    TableColumnDef<ArchivedContact> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    def.width = width;
    return def;
}

} // namespace

namespace contacts_archive {

QString nameOf(const ArchivedContact &contact)
{
    const QString name = firstOf({contact.name, contact.email, contact.mobile});
    return name.isEmpty() ? i18n::kDash : name;
}

bool canRestore()
{
    const AppState *state = AppState::instance();
    return state
           && (state->can(QStringLiteral("contacts.edit")) || state->can(QStringLiteral("leads.edit"))
               || state->can(QStringLiteral("customers.edit")));
}

} // namespace contacts_archive

ContactsArchiveScreen::ContactsArchiveScreen(QWidget *parent) : QWidget(parent), area_(new ContactsArchiveArea(this))
{
    setObjectName(QStringLiteral("contactsArchive"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 12);
    column->addLayout(list_frame::heading(i18n::tr("nav.company.archive"), {}, area_, [this] { area_->reload(); }).row);
    column->addWidget(buildFilters());
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("archiveTable"));
    const list_frame::Card card = list_frame::card(QStringLiteral("archive"), table_, [this] { area_->reload(); });
    body_ = card.status;
    column->addWidget(card.frame, 1);
    pager_ = new PagingBar(QStringLiteral("archivePager"));
    connect(pager_, &PagingBar::pageWanted, area_, &ContactsArchiveArea::loadPage);
    column->addWidget(pager_);

    connect(area_, &ContactsArchiveArea::changed, this, &ContactsArchiveScreen::present);
    present();
    area_->start();
}

QWidget *ContactsArchiveScreen::buildFilters()
{
    auto *filters = new QWidget;
    auto *row = ui::bareRow(filters, 8);
    search_ = list_frame::searchField([this](const QString &text) { area_->setSearch(text); });
    row->addWidget(search_, 2);
    const QList<std::pair<QString, QString>> types{{i18n::tr("contacts.leads"), QStringLiteral("lead")},
                                                   {i18n::tr("contacts.customers"), QStringLiteral("customer")}};
    row->addWidget(list_frame::chips(types, this, [this](std::optional<QString> type) { area_->setType(std::move(type)); }), 3);
    return filters;
}

void ContactsArchiveScreen::present()
{
    body_->follow(area_->list());
    pager_->follow(area_->list());
    TableSetup<ArchivedContact> setup;
    setup.rows = area_->rows();
    setup.columns = {
        column("common.name", [](const ArchivedContact &c) { return TableCell::of(contacts_archive::nameOf(c)); }, 220),
        column("arch.colContact", [](const ArchivedContact &c) {
            const QString reach = firstOf({c.email, c.mobile, c.phone});
            return TableCell::of(reach.isEmpty() ? i18n::kDash : reach);
        }, 190),
        column("common.type", [](const ArchivedContact &c) { return TableCell::ofPill(contactTypePill(c)); }),
        column("ct.createdBy", [](const ArchivedContact &c) { return userCell(c.creator); }),
        column("arch.colEditor", [](const ArchivedContact &c) { return userCell(c.updater); }),
        column("arch.colDeletedBy", [](const ArchivedContact &c) { return userCell(c.deleter); }),
        column("arch.colDeletedAt", [](const ArchivedContact &c) {
            return TableCell::of(c.deletedAt ? i18n::fmtShortDateTime(*c.deletedAt) : i18n::kDash);
        }),
        column("common.actions", [this](const ArchivedContact &c) {
            if (!contacts_archive::canRestore())
                return TableCell();
            return TableCell::ofActions({{QStringLiteral("restore"), T::accent, i18n::tr("common.restore"),
                                          [this, c] { startRestore(c); }}});
        }, 150),
    };
    setup.cardBuilder = [this](const ArchivedContact &c) { return tile(c); };
    table_->configure(std::move(setup));
}

QWidget *ContactsArchiveScreen::tile(const ArchivedContact &contact)
{
    const QString name = contacts_archive::nameOf(contact);
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("archiveTile"));
    tile->setAccessibleName(name);
    auto *line = ui::paddedRow(tile, {14, 10, 8, 10}, 12);
    auto *icon = new QLabel;
    icon->setPixmap(icons::icon(QStringLiteral("archive"), T::muted).pixmap(22, 22));
    line->addWidget(icon);

    auto *texts = ui::columnIn(line, 2, 1);
    auto *title = new ElidedLabel(name);
    title->setObjectName(QStringLiteral("archiveTileTitle"));
    title->setFont(theme::font(14, QFont::DemiBold));
    texts->addWidget(title);
    QStringList parts;
    for (const QString &part :
         {firstOf({contact.mobile, contact.email}), contact.creator,
          contact.updater.isEmpty() ? QString() : QString(i18n::tr("arch.updatedBy") + QStringLiteral(": ") + contact.updater),
          contact.deleter, contact.deletedAt ? i18n::fmtShortDate(*contact.deletedAt) : QString()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    auto *subtitle = new QLabel(parts.join(QStringLiteral(" · ")));
    subtitle->setObjectName(QStringLiteral("archiveTileSubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    subtitle->setFont(theme::font(12.5));
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(subtitle);

    line->addWidget(entity_list::makePill(contactTypePill(contact)));
    if (contacts_archive::canRestore()) {
        QToolButton *restore = ui::iconButton(QStringLiteral("archiveRestore"), QStringLiteral("restore"),
                                              i18n::tr("common.restore"), &T::accent);
        ui::nameForRow(restore, name);
        connect(restore, &QToolButton::clicked, this, [this, contact] { startRestore(contact); });
        line->addWidget(restore);
    }
    return tile;
}

void ContactsArchiveScreen::startRestore(const ArchivedContact &contact)
{
    utils::detached(restore(contact), "contact restore");
}

QCoro::Task<> ContactsArchiveScreen::restore(ArchivedContact contact)
{
    const qint64 id = contact.id;
    if (restoring_.contains(id))
        co_return;
    QPointer self(this);
    const app_dialog::ConfirmOptions options{.title = i18n::tr("common.restore")};
    const QString message = i18n::tr("arch.restoreConfirm") + QLatin1Char('\n') + contacts_archive::nameOf(contact);
    const bool confirmed = co_await app_dialog::showAppConfirm(this, message, i18n::tr("common.restore"), options);
    if (!self || !confirmed || restoring_.contains(id))
        co_return;
    restoring_.append(id);
    const std::optional<QString> refusal = co_await area_->restore(id);
    if (!self)
        co_return;
    restoring_.removeOne(id);
    SnackBar::enqueue(this, refusal ? *refusal : i18n::tr("common.success"));
}
