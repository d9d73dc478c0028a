/*
 * Lists the field definitions of one entity type as a table or as cards, and starts the dialogs
 * and calls that change them. The area object owns the rows and knows what is loading, moving or
 * toggling. Its changed signal and that of the app state both lead to present(), which sets up the
 * table anew from that state. A tap starts a coroutine through utils::detached, which works
 * through the area; the screen does not alter its rows itself but waits for the next signal to
 * show the result.
 */
#include "screens/custom_forms/custom_field_settings_screen.h"

#include "areas/custom_fields/custom_fields_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/custom_field_row.h"
#include "screens/custom_forms/custom_forms_kit.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Asked on each redraw instead of being stored, so a change of rights that the app state signals
// shows or hides the editing controls while the screen is open.
bool mayEdit() { return AppState::userCan(QStringLiteral("company.edit")); }

QString typeLabel(const QString &type) { return i18n::codeLabel(QStringLiteral("cf.typeShort."), type); }

// A flag of a definition: a mark in `on` colour when set, a dash in the `off` colour when not.
TableCell markCell(bool set, const QColor &on, const QColor &off)
{
    TableCell cell = TableCell::of(set ? QStringLiteral("✓") : i18n::kDash);
    cell.color = set ? on : off;
    return cell;
}

// The second line of a card, which has no columns for these values. Order 3, name "vat", a type
// shown as "Text" and the required flag give "#3 · vat · Text · " and the word for required. An
// active row gets no word for it; only an inactive one is marked.
QString rowSummary(const CustomFieldRow &row)
{
    QStringList parts{QStringLiteral("#") + QString::number(row.sortOrder), row.name, typeLabel(row.type)};
    if (row.isRequired)
        parts.append(i18n::tr(QStringLiteral("cf.required")));
    if (row.isReadonly)
        parts.append(i18n::tr(QStringLiteral("cf.readonly")));
    if (!row.isActive)
        parts.append(i18n::tr(QStringLiteral("products.inactive")));
    // An empty name or label would leave two separators next to each other. A null QString equals
    // an empty one, so this removes both kinds.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

} // namespace

// The area is built from entityType_ and not from the parameter, which has been moved from by
// then. This works because the header declares entityType_ before area_, and members are
// initialised in the order of their declaration. The area is a child of the screen and is deleted
// with it.
CustomFieldSettingsScreen::CustomFieldSettingsScreen(QString entityType, QString titleKey, QWidget *parent)
    : QWidget(parent), entityType_(std::move(entityType)), area_(new CustomFieldsArea(entityType_, this))
{
    setObjectName(QStringLiteral("customFieldSettings_") + entityType_);
    auto *page = ui::paddedColumn(this, {20, 16, 20, 16}, 12);
    auto *head = ui::rowIn(page);
    QLabel *title = plainLabel(i18n::tr(titleKey), 21, QFont::Bold);
    title->setObjectName(QStringLiteral("cfSettingsTitle"));
    head->addWidget(title, 1);
    add_ = custom_forms_common::cfPrimaryBtn(QStringLiteral("cfSettingsAdd"), i18n::tr(QStringLiteral("common.add")),
                                             QStringLiteral("add"));
    // No row means a new definition; the edit actions below pass the stored one.
    connect(add_, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "custom field"); });
    head->addWidget(add_);

    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("cfSettingsTable"));
    table_->setAccessibleName(title->text());
    StatusViewOptions options;
    options.emptyText = i18n::tr(QStringLiteral("common.noData"));
    status_ = new StatusView(QStringLiteral("cfSettings"), table_, [this] { utils::detached(area_->load(), "custom fields"); },
                             options);
    auto *card = new QFrame;
    card->setProperty("kind", QStringLiteral("card"));
    auto *inCard = new QVBoxLayout(card);
    inCard->setContentsMargins(1, 1, 1, 1);
    inCard->addWidget(status_);
    page->addWidget(card, 1);

    connect(area_, &CustomFieldsArea::changed, this, &CustomFieldSettingsScreen::present);
    // The rights that mayEdit() reads come from the app state, so its signal has to redraw the
    // screen too. There may be no instance, and then only the area's signal does.
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &CustomFieldSettingsScreen::present);
    // present() uses add_, status_ and table_, so it can run only after all three exist. Running
    // it before the load gives the page a defined look while the rows are on their way.
    present();
    utils::detached(area_->load(), "custom fields");
}

// Reads the area and the rights afresh and replaces the whole table setup. It should only read: a
// change to the area made here could signal and bring it straight back in.
void CustomFieldSettingsScreen::present()
{
    const bool manage = mayEdit();
    add_->setVisible(manage);
    const QList<CustomFieldRow> &rows = area_->fields();
    // No rows count as empty only when nothing is loading; otherwise the first load would be
    // announced as "no data".
    status_->present(area_->isLoading(), area_->error(), !area_->isLoading() && rows.isEmpty());
    const bool moving = area_->isMoving();
    // The size is signed, so an empty list gives -1 and not a huge number.
    const qsizetype last = rows.size() - 1;
    // An empty function stands for an arrow without effect: the right is missing, another move is
    // still running, or the row is at that end of the list. With three rows last is 2, so the row
    // at 0 gets no move up (0 > 0 fails) and the row at 2 no move down (2 < 2 fails).
    const auto moveTap = [this, manage, moving](qint64 id, int step, bool possible) {
        if (!manage || moving || !possible)
            return std::function<void()>();
        return std::function<void()>([this, id, step] { utils::detached(move(id, step), "custom field move"); });
    };
    TableSetup<CustomFieldRow> setup;
    setup.rows = rows;
    setup.columns = {
        {i18n::tr(QStringLiteral("status.sortOrder")),
         [this, manage, moveTap, last](const CustomFieldRow &row) {
             TableCell cell = TableCell::of(QString::number(row.sortOrder));
             cell.color = T::muted;
             if (manage) {
                 // The place in the area's list decides which arrows work. The number in the cell
                 // is sortOrder, a separate value that must not be used as an index.
                 const qsizetype at = area_->indexOf(row.id);
                 cell.actions = {{QStringLiteral("keyboard_arrow_up"), T::muted, i18n::tr(QStringLiteral("cset.move_up")),
                                  moveTap(row.id, -1, at > 0)},
                                 {QStringLiteral("keyboard_arrow_down"), T::muted,
                                  i18n::tr(QStringLiteral("cset.move_down")), moveTap(row.id, 1, at < last)}};
             }
             return cell;
         }},
        {i18n::tr(QStringLiteral("cf.fieldLabel")),
         [](const CustomFieldRow &row) {
             TableCell cell = TableCell::of(row.label);
             cell.color = row.isActive ? T::text : T::muted;
             return cell;
         }},
        {i18n::tr(QStringLiteral("cf.fieldName")),
         [](const CustomFieldRow &row) {
             TableCell cell = TableCell::of(row.name);
             cell.color = T::muted;
             return cell;
         }},
        {i18n::tr(QStringLiteral("cf.fieldType")), [](const CustomFieldRow &row) { return TableCell::of(typeLabel(row.type)); }},
        {i18n::tr(QStringLiteral("cf.showInList")),
         [](const CustomFieldRow &row) { return markCell(row.showInList, palette::green, T::muted); }},
        {i18n::tr(QStringLiteral("cf.required")),
         [](const CustomFieldRow &row) { return markCell(row.isRequired, palette::green, T::muted); }},
        {i18n::tr(QStringLiteral("cf.readonly")),
         [](const CustomFieldRow &row) { return markCell(row.isReadonly, T::muted, T::border); }},
        {i18n::tr(QStringLiteral("c2.active")),
         [this, manage](const CustomFieldRow &row) {
             // The tap runs long after this call, so it keeps copies of the id and state and not
             // the row reference.
             const qint64 id = row.id;
             const bool active = row.isActive;
             std::function<void()> toggle;
             // While the change of this row is under way its tap stays empty, so a second click
             // cannot send another one. Other rows stay usable.
             if (manage && !area_->isToggling(id))
                 toggle = [this, id, active] { utils::detached(toggleActive(id, !active), "custom field activation"); };
             return TableCell::ofActions({{active ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
                                           active ? T::accent : T::muted, i18n::tr(QStringLiteral("c2.active")), toggle}});
         }},
        {i18n::tr(QStringLiteral("common.actions")),
         [this, manage](const CustomFieldRow &row) {
             // The column itself stays without the right; only its cells are empty.
             if (!manage)
                 return TableCell::of(QString());
             return TableCell::ofActions(
                 {{QStringLiteral("edit"), T::muted, i18n::tr(QStringLiteral("common.edit")),
                   [this, raw = row.raw] { utils::detached(openForm(raw), "custom field"); }},
                  {QStringLiteral("delete_outline"), T::muted, i18n::tr(QStringLiteral("common.delete")),
                   [this, row] { utils::detached(remove(row), "custom field delete"); }}});
         }},
    };
    // The order column leads with a number; the label names the row.
    setup.rowName = [](const CustomFieldRow &row) { return row.label; };
    // The right is copied into the builder, so cards built later match the table cells of the same
    // setup. A change of rights arrives with the next configure().
    setup.cardBuilder = [this, manage](const CustomFieldRow &row) { return card(row, manage); };
    table_->configure(std::move(setup));
}

// Builds the card form of a row. Without the right to edit it returns after the texts, so the tile
// then holds no control at all.
QWidget *CustomFieldSettingsScreen::card(const CustomFieldRow &row, bool manage)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("cfSettingsCard"));
    tile->setAccessibleName(row.label);
    auto *line = ui::paddedRow(tile, {12, 8, 8, 8}, 10);
    const qint64 id = row.id;
    if (manage) {
        auto *active = new QCheckBox;
        active->setObjectName(QStringLiteral("cfSettingsActive"));
        active->setAccessibleName(i18n::tr(QStringLiteral("c2.active")) + u' ' + row.label);
        // Set before the signal is connected: checking the box emits toggled, and drawing an
        // active row would otherwise send a change to the server.
        active->setChecked(row.isActive);
        active->setEnabled(!area_->isToggling(id));
        // The box has already flipped when this runs, so the new state is passed on as it is. The
        // table cell has only a picture of a box and passes the opposite of the row's state.
        connect(active, &QCheckBox::toggled, this,
                [this, id](bool on) { utils::detached(toggleActive(id, on), "custom field activation"); });
        line->addWidget(active);
    }
    auto *texts = ui::columnIn(line, 2, 1);
    texts->addWidget(elidedLine(row.label, 14, T::text, QFont::DemiBold));
    texts->addWidget(elidedLine(rowSummary(row), 12, T::muted));
    if (!manage)
        return tile;
    const bool moving = area_->isMoving();
    const qsizetype at = area_->indexOf(id);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    const QString label = row.label;
    // Follows the same rule as moveTap in present(), with an empty tap for a move that cannot be
    // made. A single row has index 0 and size - 1 = 0, so neither of its arrows works.
    const auto arrow = [this, id, moving, label](const char *name, const char *icon, const char *tip, int step, bool possible) {
        std::function<void()> tap;
        if (!moving && possible)
            tap = [this, id, step] { utils::detached(move(id, step), "custom field move"); };
        auto *button = custom_forms_common::cfIconBtn(QLatin1String(name), QLatin1String(icon), i18n::tr(QLatin1String(tip)), tap);
        ui::nameForRow(button, label);
        return button;
    };
    arrows->addWidget(arrow("cfSettingsUp", "keyboard_arrow_up", "cset.move_up", -1, at > 0));
    arrows->addWidget(arrow("cfSettingsDown", "keyboard_arrow_down", "cset.move_down", 1, at < area_->fields().size() - 1));
    line->addLayout(arrows);
    auto *editButton = custom_forms_common::cfIconBtn(QStringLiteral("cfSettingsEdit"), QStringLiteral("edit"),
                                                i18n::tr(QStringLiteral("common.edit")),
                                                [this, raw = row.raw] { utils::detached(openForm(raw), "custom field"); });
    auto *removeButton = custom_forms_common::cfIconBtn(QStringLiteral("cfSettingsDelete"), QStringLiteral("delete_outline"),
                                                  i18n::tr(QStringLiteral("common.delete")),
                                                  [this, row] { utils::detached(remove(row), "custom field delete"); });
    // A reader meets each card's actions apart from the card: they name its field.
    for (QWidget *action : {static_cast<QWidget *>(editButton), static_cast<QWidget *>(removeButton)}) {
        ui::nameForRow(action, label);
        line->addWidget(action);
    }
    return tile;
}

// The dialog's answer is not needed here: it saves through the same area, whose signal redraws the
// screen.
QCoro::Task<> CustomFieldSettingsScreen::openForm(std::optional<Json> row)
{
    co_await custom_field_settings::openDefinitionDialog(this, area_, std::move(row), entityType_);
}

// A step of -1 moves the field up and 1 moves it down. This is no coroutine itself: it calls the
// area at once and hands back the task of cfReport, which the caller keeps running.
QCoro::Task<> CustomFieldSettingsScreen::move(qint64 id, int step)
{
    return custom_forms_common::cfReport(this, area_->moveInServerOrder(id, step));
}

// Takes the state wanted, not a request to flip, so the result does not depend on what the screen
// showed.
QCoro::Task<> CustomFieldSettingsScreen::toggleActive(qint64 id, bool active)
{
    return custom_forms_common::cfReport(this, area_->setActive(id, active));
}

// The row is taken by value because a redraw can replace the table or card it came from while the
// dialog is open; the coroutine keeps its own copy.
QCoro::Task<> CustomFieldSettingsScreen::remove(CustomFieldRow row)
{
    const app_dialog::Delete removeField = app_dialog::areaDelete(area_, &CustomFieldsArea::remove, row.id);
    co_await app_dialog::confirmedDelete(this, row.label, removeField);
}
