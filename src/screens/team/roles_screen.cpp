/*
 * Shows the roles as a table or cards and runs the flows that start from them. RolesArea holds the
 * rows; its changed signal makes present() rebuild the whole table setup. The flows are
 * coroutines, started detached from clicks: they wait for data or a dialog and go on only if the
 * screen still exists. The two sheets change nothing themselves. They close with a result, true
 * for edit or a template's id, and the flow that opened them then opens the form; a saved form
 * reloads the list.
 */
#include "screens/team/roles_screen.h"

#include "areas/team/roles_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/team/role_form.h"
#include "screens/team/team_pieces.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/close_button.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "widgets/action_icon_btn.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/list_card.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/rows_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Blue marks a role made from a template, and the templates themselves; purple marks a role
// without one.
const QColor kTemplateBlue(0x3B82F6);
const QColor kCustomPurple(0xA855F7);

bool roleRight(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

QString shownName(const RoleRow &row) { return row.name.isEmpty() ? i18n::kDash : row.name; }

// An empty template label is what makes a role count as custom here.
PillInfo templatePill(const RoleRow &row)
{
    const QString label = row.templateLabel();
    return label.isEmpty() ? PillInfo{i18n::tr("role.custom"), kCustomPurple, false} : PillInfo{label, kTemplateBlue, false};
}

TableColumnDef<RoleRow> roleColumn(const char *labelKey, std::function<TableCell(const RoleRow &)> cell)
{
    TableColumnDef<RoleRow> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    return def;
}

// A dialog's header: its title and a close control.
QWidget *modalHeader(const QString &title, const QString &prefix, QWidget *page)
{
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(plainLabel(title, 18, QFont::DemiBold), 1);
    // The close control is named prefix plus Close, and the footer's button prefix plus Dismiss,
    // so the two stay apart when looked up by name in one dialog.
    row->addWidget(responsive::routeCloseButton(prefix + QStringLiteral("Close"), 20, page));
    return head;
}

// The column of one of the page's dialogs, named `prefix`, under its header.
QVBoxLayout *dialogColumn(QWidget *sheet, const QString &prefix, const QString &title)
{
    sheet->setObjectName(prefix);
    auto *column = ui::paddedColumn(sheet, {20, 18, 20, 18}, 12);
    column->addWidget(modalHeader(title, prefix, sheet));
    return column;
}

// Leaves the dialog without a result, unlike closeRoute() with a value, so the flow waiting for it
// gets an empty optional and does nothing more.
QPushButton *closeButton(const QString &prefix, QWidget *page)
{
    QPushButton *close = ui::labelButton(prefix + QStringLiteral("Dismiss"), i18n::tr("common.close"), QString(),
                                         {.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::regular});
    QObject::connect(close, &QPushButton::clicked, page, [page] { responsive::maybePop(page); });
    return close;
}

QWidget *detailItem(const QString &label, QWidget *value)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("roleDetailItem"));
    box->setStyleSheet(QStringLiteral("#roleDetailItem { background: %1; border-radius: 8px; }").arg(theme::css(T::field)));
    auto *column = ui::paddedColumn(box, {12, 8, 12, 8}, 2);
    column->addWidget(mutedLabel(label, 11.5));
    column->addWidget(value);
    value->setAccessibleName(label);
    return box;
}

} // namespace

// ---- The list -----------------------------------------------------------------

RolesScreen::RolesScreen(QWidget *parent) : QWidget(parent), area_(new RolesArea(this))
{
    setObjectName(QStringLiteral("rolesScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new RowsPage(QStringLiteral("roles"), i18n::tr("role.pageTitle"), [this] { area_->reload(); });
    page_->setSubtitle(i18n::tr("role.pageSubtitle"));
    column->addWidget(page_);
    // The right is read once, when the screen is built. Without it neither button exists, since a
    // template too leads to a new role.
    if (roleRight("roles.create")) {
        QPushButton *templates = page_->addAction(QStringLiteral("rolesTemplates"), QStringLiteral("grid_view"),
                                                  i18n::tr("role.templatesBtn"));
        templates->setProperty("variant", QStringLiteral("outlined"));
        templates->setIcon(QIcon());
        connect(templates, &QPushButton::clicked, this, [this] { utils::detached(showTemplates(), "role templates"); });
        QPushButton *add = page_->addAction(QStringLiteral("rolesAdd"), QStringLiteral("add"), i18n::tr("role.addRole"));
        connect(add, &QPushButton::clicked, this,
                [this] { utils::detached(openForm(std::nullopt, std::nullopt), "role form"); });
    }
    connect(area_, &RolesArea::changed, this, &RolesScreen::present);
    // Called once by hand so that the table has its columns and handlers before the first answer.
    // The connection above must precede reload(), so that no change is missed.
    present();
    area_->reload();
}

ResponsiveTable *RolesScreen::table() const { return page_->table(); }

// Hands the table a complete new setup on each change. The columns serve the table and cardBuilder
// the cards, so both have to offer the same actions under the same rights.
void RolesScreen::present()
{
    page_->follow(area_->list(), area_->roles().size());
    TableSetup<RoleRow> setup;
    setup.rows = area_->roles();
    setup.cardBuilder = [this](const RoleRow &row) { return card(row); };
    setup.onRowTap = [this](const RoleRow &row) { utils::detached(view(row), "role details"); };
    setup.rowName = &shownName;
    setup.columns = {
        roleColumn("role.name", [](const RoleRow &row) {
            TableCell cell = TableCell::of(shownName(row));
            cell.bold = true;
            cell.detail = row.key;
            return cell;
        }),
        roleColumn("role.template", [](const RoleRow &row) { return TableCell::ofPill(templatePill(row)); }),
        roleColumn("role.users", [](const RoleRow &row) { return TableCell::of(QString::number(row.usersCount)); }),
        roleColumn("role.permissions", [](const RoleRow &row) { return TableCell::of(QString::number(row.permissionsCount)); }),
        roleColumn("role.created", [](const RoleRow &row) {
            // The date is optional and read only when present; a role without one shows a dash.
            TableCell cell = TableCell::of(row.createdAt ? i18n::fmtDate(*row.createdAt) : i18n::kDash);
            cell.detail = row.createdByName;
            return cell;
        }),
        roleColumn("common.actions", [this](const RoleRow &row) {
            // Viewing needs no further right; edit and delete are added by right. The handlers
            // copy the row, or its id, because the reference ends with this call.
            QList<CellAction> actions{{QStringLiteral("visibility"), team_screen::kViewTeal, i18n::tr("common.view"),
                                       [this, row] { utils::detached(view(row), "role details"); }}};
            if (roleRight("roles.edit"))
                actions.append({QStringLiteral("edit"), T::accent, i18n::tr("common.edit"),
                                [this, id = row.id] { utils::detached(openForm(id, std::nullopt), "role form"); }});
            if (roleRight("roles.delete"))
                actions.append({QStringLiteral("delete_outline"), palette::red, i18n::tr("common.delete"),
                                [this, row] { utils::detached(remove(row), "role delete"); }});
            return TableCell::ofActions(actions);
        }),
    };
    page_->table()->configure(std::move(setup));
}

QWidget *RolesScreen::card(const RoleRow &row)
{
    // An empty key is left out, so no separator leads the line: with a key it reads like
    // "sales_rep · 3 users · 12 permissions", without one it begins at "3 users".
    QStringList parts;
    if (!row.key.isEmpty())
        parts << row.key;
    parts << QString::number(row.usersCount) + u' ' + i18n::tr("role.users");
    parts << QString::number(row.permissionsCount) + u' ' + i18n::tr("role.permissions");
    const QString name = shownName(row);
    const auto [tile, line] = list_card::card(QStringLiteral("roleCard"), iconLabel(QStringLiteral("shield"), T::muted, 22), name,
                                              parts.join(QStringLiteral(" · ")));
    line->addWidget(new ActionIconBtn(QStringLiteral("visibility"), team_screen::kViewTeal,
                                      [this, row] { utils::detached(view(row), "role details"); }, i18n::tr("common.view"), name));
    if (roleRight("roles.edit"))
        line->addWidget(new ActionIconBtn(QStringLiteral("edit"), T::accent,
                                          [this, id = row.id] { utils::detached(openForm(id, std::nullopt), "role form"); },
                                          i18n::tr("common.edit"), name));
    if (roleRight("roles.delete"))
        line->addWidget(new ActionIconBtn(QStringLiteral("delete_outline"), palette::red,
                                          [this, row] { utils::detached(remove(row), "role delete"); },
                                          i18n::tr("common.delete"), name));
    connect(HoverFeedback::attach(tile, 10), &HoverFeedback::clicked, this,
            [this, row] { utils::detached(view(row), "role details"); });
    return tile;
}

// The row is taken by value because the coroutine outlives the click handler's call, and the list
// may be reloaded while it waits.
QCoro::Task<> RolesScreen::view(RoleRow row)
{
    // The screen can be deleted during a wait, so self is tested after each co_await before any
    // member is used.
    QPointer self(this);
    const Fetched<RoleRow> details = co_await roles::details(row.id);
    if (!self)
        co_return;
    // If the details cannot be fetched, the list's own row is shown instead of an error; the sheet
    // can still give the permission count when the permission list is empty.
    const RoleRow role = details.ok() ? details.value : row;
    const bool mayEdit = roleRight("roles.edit");
    const responsive::ContentBuilder build = [role, mayEdit](QWidget *parent) -> QWidget * {
        return new RoleDetailsSheet(role, mayEdit, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 760;
    // The sheet brings its own header with a close control, so the dialog's is turned off.
    options.showCloseButton = false;
    const std::optional<bool> edit = co_await responsive::showAppModal<bool>(this, build, options);
    // True comes from the sheet's edit button; closing it without a result counts as no. The form
    // opens after the sheet is done and gets only the id, not the fetched details.
    if (self && edit.value_or(false))
        co_await openForm(row.id, std::nullopt);
}

// A role id edits that role, a template id starts a new role from it, and neither starts a blank
// one. No caller here passes both.
QCoro::Task<> RolesScreen::openForm(std::optional<qint64> roleId, std::optional<qint64> templateId)
{
    QPointer self(this);
    const responsive::ContentBuilder build = [roleId, templateId](QWidget *parent) -> QWidget * {
        return new RoleFormScreen(roleId, templateId, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 1200;
    options.fitHeight = true;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(this, build, options);
    // The list is fetched again only after a save, so a cancelled form costs no request.
    if (self && saved.value_or(false))
        area_->reload();
}

QCoro::Task<> RolesScreen::remove(RoleRow row)
{
    // The question is two translated halves around the name, so a language can place the name
    // inside the sentence. The halves must carry their own spaces and quotes, since nothing is
    // added here.
    const QString message = i18n::tr("role.deleteConfirm1") + row.name + i18n::tr("role.deleteConfirm2");
    // Holds the area and the id but not the screen or the row, and deletes nothing yet:
    // confirmedDelete() gets it to call once the user agrees.
    const app_dialog::Delete remove = [area = area_, id = row.id] { return area->remove(id); };
    QPointer self(this);
    const bool deleted = co_await app_dialog::confirmedDelete(this, message, remove, i18n::tr("role.deleteTitle"));
    if (self && deleted)
        SnackBar::enqueue(this, i18n::tr("role.deleted.ok") + QStringLiteral(". ") + i18n::tr("role.savedNote"));
}

QCoro::Task<> RolesScreen::showTemplates()
{
    QPointer self(this);
    // The templates are fetched before the dialog opens. A failure ends the flow with a message,
    // while an empty list still opens the gallery, which then says that there are none.
    const Fetched<QList<RoleTemplate>> templates = co_await roles::templates();
    if (!self)
        co_return;
    if (!templates.ok()) {
        SnackBar::enqueue(this, *templates.failure);
        co_return;
    }
    const QList<RoleTemplate> list = templates.value;
    const responsive::ContentBuilder build = [list](QWidget *parent) -> QWidget * {
        return new RoleTemplatesSheet(list, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 680;
    options.showCloseButton = false;
    const std::optional<qint64> chosen = co_await responsive::showAppModal<qint64>(this, build, options);
    if (self && chosen)
        co_await openForm(std::nullopt, *chosen);
}

// ---- The details ----------------------------------------------------------------

RoleDetailsSheet::RoleDetailsSheet(const RoleRow &role, bool mayEdit, QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *column = dialogColumn(this, QStringLiteral("roleDetails"), i18n::tr("role.details"));
    auto *items = new QWidget;
    auto *grid = new WidthGridLayout([](int width) { return width >= 480 ? 2 : 1; }, 16, items);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(detailItem(i18n::tr("role.name"), plainLabel(shownName(role), 14, QFont::Medium)));
    grid->addWidget(detailItem(i18n::tr("role.key"),
                               plainLabel(role.key.isEmpty() ? i18n::kDash : role.key, 14, QFont::Medium)));
    // A missing template or description leaves its item out, whereas a missing name or key shows a
    // dash.
    const QString templateName = role.templateLabel();
    if (!templateName.isEmpty())
        grid->addWidget(detailItem(i18n::tr("role.basedOnTemplate"), new Pill(templateName, kTemplateBlue)));
    // This reads detailUsersCount, a separate field from the usersCount of the table and cards.
    QLabel *users = plainLabel(QString::number(role.detailUsersCount), 14, QFont::Medium);
    users->setObjectName(QStringLiteral("roleDetailsUsers"));
    grid->addWidget(detailItem(i18n::tr("role.users"), users));
    column->addWidget(items);
    if (!role.description.isEmpty()) {
        QLabel *description = wrappedLabel(role.description, 14);
        column->addWidget(detailItem(i18n::tr("role.description"), description));
    }
    // The number of listed permissions wins; only with an empty list does the stored count stand
    // in. So 12 listed show (12), and an empty list with a permissionsCount of 9 shows (9) above
    // no chips.
    const qint64 count = role.permissions.isEmpty() ? role.permissionsCount : role.permissions.size();
    QLabel *heading = plainLabel(i18n::tr("role.permissions") + QStringLiteral(" (") + QString::number(count) + u')', 15,
                                 QFont::DemiBold);
    heading->setObjectName(QStringLiteral("roleDetailsHeading"));
    column->addWidget(heading);
    auto *chips = new QWidget;
    auto *flow = ui::paddedFlow(chips, {}, 8, 8);
    for (const GrantedPermission &p : role.permissions) {
        auto *chip = new Pill(p.label(), T::accent);
        chip->setObjectName(QStringLiteral("roleDetailsPermission"));
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    auto *footer = ui::rowIn(column);
    footer->addStretch(1);
    footer->setSpacing(12);
    footer->addWidget(closeButton(QStringLiteral("roleDetails"), this));
    if (mayEdit) {
        QPushButton *edit = ui::labelButton(QStringLiteral("roleDetailsEdit"), i18n::tr("common.edit"), QString(),
                                            ui::ButtonFill::filled);
        connect(edit, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, true); });
        footer->addWidget(edit);
    }
}

// ---- The gallery ----------------------------------------------------------------

RoleTemplatesSheet::RoleTemplatesSheet(const QList<RoleTemplate> &templates, QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *column = dialogColumn(this, QStringLiteral("roleTemplates"), i18n::tr("role.templatesBtn"));
    if (templates.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("role.templatesEmpty"), 13);
        none->setObjectName(QStringLiteral("roleTemplatesNone"));
        column->addWidget(none);
    }
    for (const RoleTemplate &t : templates) {
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("roleTemplateCard"));
        const QString label = t.label().isEmpty() ? i18n::kDash : t.label();
        tile->setAccessibleName(label);
        tile->setStyleSheet(QStringLiteral("#roleTemplateCard { border: 1px solid %1; border-radius: 10px; }")
                                .arg(theme::css(T::border)));
        auto *texts = ui::paddedColumn(tile, {14, 10, 14, 10}, 4);
        auto *head = ui::rowIn(texts);
        // The name takes the spare width and is cut short when too long, which keeps the badge
        // whole.
        auto *name = new ElidedLabel(label);
        name->setFont(theme::font(14, QFont::DemiBold));
        head->addWidget(name, 1);
        head->addWidget(new Pill(i18n::tr("role.templateBadge"), kTemplateBlue));
        if (!t.description.isEmpty())
            texts->addWidget(wrappedLabel(t.description, 12.5));
        auto *count = ui::rowIn(texts, 4);
        count->addWidget(iconLabel(QStringLiteral("shield"), T::muted, 14));
        count->addWidget(mutedLabel(QString::number(t.permissionsCount) + u' ' + i18n::tr("role.permissions").toLower(), 12));
        count->addStretch(1);
        const qint64 id = t.id;
        // Choosing a tile closes the gallery with its id, and showTemplates() opens the form with
        // it. The id is copied because t ends with the loop, and it is wrapped as qint64 to match
        // the awaited type.
        connect(HoverFeedback::attach(tile, 10), &HoverFeedback::clicked, this,
                [this, id] { responsive::closeRoute(this, QVariant::fromValue(id)); });
        column->addWidget(tile);
    }
    auto *footer = ui::rowIn(column);
    footer->addStretch(1);
    footer->addWidget(closeButton(QStringLiteral("roleTemplates"), this));
}
