#include "screens/customers/contacts_archive_screen.h"

#include "areas/customers/contacts_archive_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/entity_list_view.h"
#include "widgets/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {



QString firstOf(const Json &contact, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = models::textAt(contact, key);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

PillInfo contactTypePill(const Json &contact)
{
    return models::textAt(contact, "contact_type") == u"customer"
               ? PillInfo{i18n::tr("contacts.customer"), palette::green, true}
               : PillInfo{i18n::tr("contacts.lead"), palette::amber, true};
}

TableCell userCell(const QString &name)
{
    if (!name.isEmpty())
        return TableCell::of(name);
    TableCell cell = TableCell::of(entity_list::kDash);
    cell.color = T::muted;
    return cell;
}

TableColumnDef<Json> column(const char *labelKey, std::function<TableCell(const Json &)> cell,
                            std::optional<double> width = std::nullopt)
{
    TableColumnDef<Json> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    def.width = width;
    return def;
}

std::function<TableCell(const Json &)> personColumn(const char *first, const char *last)
{
    return [first, last](const Json &c) { return userCell(models::personName(c, first, last)); };
}

} // namespace

namespace contacts_archive {

QString nameOf(const Json &contact)
{
    const QString name = models::personName(contact, "first_name", "last_name");
    if (!name.isEmpty())
        return name;
    const QString reach = firstOf(contact, {"email", "mobile"});
    return reach.isEmpty() ? entity_list::kDash : reach;
}

bool canRestore()
{
    const AppState *state = AppState::instance();
    return state
           && (state->can(QStringLiteral("contacts.edit")) || state->can(QStringLiteral("leads.edit"))
               || state->can(QStringLiteral("customers.edit")));
}

} // namespace contacts_archive

ContactsArchiveScreen::ContactsArchiveScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contactsArchive"));
    EntityListOptions options;
    options.title = i18n::tr("nav.company.archive");
    options.path = contacts_archive_area::listPath();
    options.filters = {{i18n::tr("contacts.leads"), QStringLiteral("lead")},
                       {i18n::tr("contacts.customers"), QStringLiteral("customer")}};
    options.filterKey = QStringLiteral("contact_type");
    options.rowBuilder = [this](const Json &contact) { return tile(contact); };
    options.columns = {
        column("common.name", [](const Json &c) { return TableCell::of(contacts_archive::nameOf(c)); }, 220),
        column("arch.colContact", [](const Json &c) {
            const QString reach = firstOf(c, {"email", "mobile", "phone"});
            return TableCell::of(reach.isEmpty() ? entity_list::kDash : reach);
        }, 190),
        column("common.type", [](const Json &c) { return TableCell::ofPill(contactTypePill(c)); }),
        column("ct.createdBy", personColumn("creator_first_name", "creator_last_name")),
        column("arch.colEditor", personColumn("updater_first_name", "updater_last_name")),
        column("arch.colDeletedBy", personColumn("deleter_first_name", "deleter_last_name")),
        column("arch.colDeletedAt", [](const Json &c) {
            const std::optional<QDateTime> at = models::asDate(models::member(c, "deleted_at"));
            return TableCell::of(at ? i18n::fmtShortDateTime(*at) : entity_list::kDash);
        }),
        column("common.actions", [this](const Json &c) {
            if (!contacts_archive::canRestore())
                return TableCell();
            return TableCell::ofActions({{QStringLiteral("restore"), T::accent, i18n::tr("common.restore"),
                                          [this, c] { startRestore(c); }}});
        }, 150),
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    list_ = new EntityListView(std::move(options));
    column->addWidget(list_);
}

QWidget *ContactsArchiveScreen::tile(const Json &contact)
{
    const QString name = contacts_archive::nameOf(contact);
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("archiveTile"));
    tile->setAccessibleName(name);
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(14, 10, 8, 10);
    line->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(icons::icon(QStringLiteral("archive"), T::muted).pixmap(22, 22));
    line->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ElidedLabel(name);
    title->setObjectName(QStringLiteral("archiveTileTitle"));
    title->setFont(theme::font(14, QFont::DemiBold));
    texts->addWidget(title);
    const QString updater = models::personName(contact, "updater_first_name", "updater_last_name");
    const std::optional<QDateTime> deletedAt = models::asDate(models::member(contact, "deleted_at"));
    QStringList parts;
    for (const QString &part :
         {firstOf(contact, {"mobile", "email"}), models::personName(contact, "creator_first_name", "creator_last_name"),
          updater.isEmpty() ? QString() : QString(i18n::tr("arch.updatedBy") + QStringLiteral(": ") + updater),
          models::personName(contact, "deleter_first_name", "deleter_last_name"),
          deletedAt ? i18n::fmtShortDate(*deletedAt) : QString()}) {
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
    line->addLayout(texts, 1);

    line->addWidget(entity_list::makePill(contactTypePill(contact)));
    if (contacts_archive::canRestore()) {
        QToolButton *restore = ui::iconButton(QStringLiteral("archiveRestore"), QStringLiteral("restore"),
                                              i18n::tr("common.restore"), &T::accent);
        connect(restore, &QToolButton::clicked, this, [this, contact] { startRestore(contact); });
        line->addWidget(restore);
    }
    return tile;
}

void ContactsArchiveScreen::startRestore(const Json &contact)
{
    utils::detached(restore(contact), "contact restore");
}

QCoro::Task<> ContactsArchiveScreen::restore(Json contact)
{
    const qint64 id = models::asInt(models::member(contact, "id"));
    if (restoring_.contains(id))
        co_return;
    QPointer self(this);
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr("common.restore");
    options.cancelText = i18n::tr("common.cancel");
    options.type = ConfirmType::warning;
    const QString message = i18n::tr("arch.restoreConfirm") + QLatin1Char('\n') + contacts_archive::nameOf(contact);
    const bool confirmed = co_await app_dialog::showAppConfirm(this, message, i18n::tr("common.restore"), options);
    if (!self || !confirmed || restoring_.contains(id))
        co_return;
    restoring_.append(id);
    const std::optional<QString> refusal = co_await contacts_archive_area::restore(id);
    if (!self)
        co_return;
    restoring_.removeOne(id);
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    SnackBar::enqueue(this, i18n::tr("common.success"));
    co_await list_->refresh();
}
