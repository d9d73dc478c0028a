/*
 * Shows either the list of custom forms or the designer of one form, as two pages of one stack.
 * The area holds the data and the state: its change signal runs present(), which shows the
 * designer while the area has a current form and the list otherwise, and sets that page up again
 * from the area's data. Buttons and menus start coroutines that open a dialog or call the area. A
 * screen can be destroyed while such a coroutine is suspended, so those that use it again after a
 * wait hold a QPointer and test it first.
 */
#include "screens/custom_forms/custom_forms_screen.h"

#include "areas/custom_forms/custom_forms_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/custom_forms/custom_forms_dialogs.h"
#include "screens/custom_forms/custom_forms_kit.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/menu_position.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace custom_forms_common;

// An id put here before a screen has finished its first load makes that screen go on to the form's
// designer. It is static because the request has to exist before the screen that answers it.
std::optional<qint64> CustomFormsScreen::pendingDesignerFormId;

namespace {

// A green check for a set flag, else a muted dash.
TableCell flagCell(bool on)
{
    TableCell cell = TableCell::of(on ? QStringLiteral("✓") : i18n::kDash);
    cell.color = on ? palette::green : T::muted;
    cell.bold = on;
    return cell;
}

PillInfo badgeOf(const QString &text, const QColor &color) { return PillInfo{text, color, false}; }

// The relation's target for the type column: its name, or "#" and its id.
QString relationTarget(const CustomForm &form, const CustomFormField &field)
{
    // A relation to form 12 gives "→ " and the name that relationForms holds for 12, or "→ #12"
    // when that name is missing or empty. A relation without a target id counts as 0. For other
    // field types the result is empty, which the type column reads as no second pill.
    if (field.fieldType != u"relation")
        return {};
    const qint64 target = field.relationFormId.value_or(0);
    const QString name = form.relationForms.value(target);
    return QStringLiteral("→ ") + (name.isEmpty() ? u'#' + QString::number(target) : name);
}

// Empty parts are dropped before joining, so no separator stands alone: "key", "" and "inactive"
// give "key · inactive", and a list of nothing but empty parts gives an empty string.
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(QStringLiteral(" · "));
}

} // namespace

CustomFormsScreen::CustomFormsScreen(QWidget *parent) : QWidget(parent), area_(new CustomFormsArea(this))
{
    setObjectName(QStringLiteral("customFormsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget;
    outer->addWidget(pages_);

    listPage_ = new QWidget;
    auto *listColumn = ui::bareColumn(listPage_);
    listColumn->addWidget(listHeader());
    formsTable_ = new ResponsiveTable;
    formsTable_->setObjectName(QStringLiteral("cfFormsTable"));
    formsTable_->setAccessibleName(cfTr("title"));
    // The order of adding is fixed: presentList() picks the table as index 0 and the empty notice
    // as index 1.
    listBody_ = new QStackedWidget;
    listBody_->addWidget(formsTable_);
    listBody_->addWidget(cfEmpty(QStringLiteral("cfFormsEmpty"), QStringLiteral("list_alt"), cfTr("empty")));
    listStatus_ = new StatusView(QStringLiteral("cfForms"), listBody_,
                                 [this] { utils::detached(area_->loadForms(), "custom forms"); });
    listColumn->addWidget(cfPageCard(listStatus_), 1);
    pages_->addWidget(listPage_);

    designerPage_ = new QWidget;
    auto *designerColumn = ui::bareColumn(designerPage_);
    // The header needs a form for its name, icon and button targets, and none is open yet, so the
    // page starts with an empty slot that presentDesigner() fills.
    designerHeaderSlot_ = new QVBoxLayout;
    designerColumn->addLayout(designerHeaderSlot_);
    fieldsTable_ = new ResponsiveTable;
    fieldsTable_->setObjectName(QStringLiteral("cfFieldsTable"));
    // presentDesigner() selects these by number: 0 is the spinner, 1 the fields table, 2 the empty
    // notice. A page inserted between them would shift what it shows.
    designerBody_ = new QStackedWidget;
    auto *busy = new QWidget;
    busy->setObjectName(QStringLiteral("cfDesignerBusy"));
    auto *busyColumn = new QVBoxLayout(busy);
    busyColumn->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    designerBody_->addWidget(busy);
    designerBody_->addWidget(fieldsTable_);
    designerBody_->addWidget(cfEmpty(QStringLiteral("cfFieldsEmpty"), QStringLiteral("grid_view"), cfTr("fields_empty")));
    designerColumn->addWidget(cfPageCard(designerBody_), 1);
    pages_->addWidget(designerPage_);

    // The signal is connected before the first load starts, so no change from that load is missed.
    // present() is called once by hand to put up a page before the area has sent anything.
    connect(area_, &CustomFormsArea::changed, this, &CustomFormsScreen::present);
    present();
    utils::detached(start(), "custom forms");
}

QCoro::Task<> CustomFormsScreen::start()
{
    // The load may end after the user has left the page and the screen is gone; the guard has to
    // be made before the wait, while the object surely exists.
    QPointer self(this);
    co_await area_->loadForms();
    if (!self)
        co_return;
    // Taking the id also empties the slot, so the next screen does not jump to the same form
    // again. This comes after the guard, so a screen destroyed during its load leaves the request
    // in place for its successor.
    const std::optional<qint64> asked = std::exchange(pendingDesignerFormId, std::nullopt);
    if (asked)
        co_await openDesigner(*asked);
}

void CustomFormsScreen::present()
{
    // The page shown is not stored in the screen. It follows from the area's current form alone,
    // so an action that opens or leaves a designer changes the area and leaves the switching to
    // this method.
    if (area_->current())
        presentDesigner();
    else
        presentList();
}

// ---- The list --------------------------------------------------------------------

QWidget *CustomFormsScreen::listHeader()
{
    auto *titles = new QWidget;
    auto *column = ui::bareColumn(titles, 4);
    QLabel *title = plainLabel(cfTr("title"), 21, QFont::Bold);
    title->setObjectName(QStringLiteral("cfTitle"));
    column->addWidget(title);
    QLabel *subtitle = mutedLabel(cfTr("subtitle"), 12.5);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);

    QPushButton *ai = cfSecondaryBtn(QStringLiteral("cfAiCreate"), cfTr("ai_assistant"), QStringLiteral("auto_fix_high"));
    connect(ai, &QPushButton::clicked, this, [this] { utils::detached(openAiModal(), "AI form builder"); });
    QPushButton *add = cfPrimaryBtn(QStringLiteral("cfNewForm"), cfTr("new_form"), QStringLiteral("add"));
    // No id means a new form. The row actions pass an id to the same method to edit a stored one.
    connect(add, &QPushButton::clicked, this, [this] { utils::detached(openFormModal(std::nullopt), "new form"); });
    QToolButton *refresh = ui::iconButton(QStringLiteral("cfRefresh"), QStringLiteral("refresh"),
                                          i18n::tr(QStringLiteral("common.refresh")), ui::IconTone::muted);
    connect(refresh, &QToolButton::clicked, this, [this] { utils::detached(area_->loadForms(), "custom forms"); });
    return cfPageHead(titles, {ai, add, refresh});
}

void CustomFormsScreen::presentList()
{
    pages_->setCurrentWidget(listPage_);
    const QList<CustomForm> &forms = area_->forms();
    const ListLoader &list = area_->formsList();
    // A reload keeps the forms on screen; its failure shows only while there are none.
    listStatus_->present(list.isLoading() && forms.isEmpty(), forms.isEmpty() ? list.error() : std::nullopt);
    listBody_->setCurrentIndex(forms.isEmpty() ? 1 : 0);

    // Asked once for each presentation and copied into the row actions. Without a records view the
    // open action gets an empty function instead of being left out, so the actions keep their
    // places in the row.
    const bool opens = app_nav::hasCustomFormView();
    TableSetup<CustomForm> setup;
    setup.rows = forms;
    // Turns a pointer to a numeric member into a column function, so the two number columns share
    // one body: count(&CustomForm::fieldCount) gives a cell "12" for a form with 12 fields.
    const auto count = [](qint64 CustomForm::*member) {
        return [member](const CustomForm &form) { return TableCell::of(QString::number(form.*member)); };
    };
    setup.columns = {
        {cfTr("col_name"),
         [](const CustomForm &form) {
             TableCell cell = TableCell::of(form.name);
             cell.bold = true;
             cell.detail = form.formKey;
             CellPicture glyph;
             glyph.fallbackIcon = cfIcon(form.icon);
             glyph.fallbackColor = T::accent;
             cell.picture = glyph;
             return cell;
         }},
        {cfTr("col_fields"), count(&CustomForm::fieldCount)},
        {cfTr("col_records"), count(&CustomForm::recordCount)},
        {cfTr("col_menu"),
         [](const CustomForm &form) {
             return TableCell::ofPill(form.showInMenu ? badgeOf(cfTr("yes"), palette::green) : badgeOf(cfTr("no"), T::muted));
         }},
        {cfTr("col_status"),
         [](const CustomForm &form) {
             return TableCell::ofPill(form.isActive ? badgeOf(cfTr("active"), palette::green)
                                                    : badgeOf(cfTr("inactive"), T::muted));
         }},
        {QString(),
         [this, opens](const CustomForm &form) {
             // The handlers run long after this cell is built, so they copy what they need and
             // keep no reference to the row's form. An id is enough for most of them; deleting
             // takes the whole form, because its question names the form and its record count.
             const qint64 id = form.id;
             QList<CellAction> actions;
             actions.append({QStringLiteral("open_in_new"), T::muted, cfTr("open_form"),
                             opens ? std::function<void()>([this, id] { openRecords(id); }) : std::function<void()>()});
             actions.append({QStringLiteral("grid_view"), T::muted, cfTr("design"),
                             [this, id] { utils::detached(openDesigner(id), "form designer"); }});
             actions.append({QStringLiteral("settings"), T::muted, cfTr("settings"),
                             [this, id] { utils::detached(openFormModal(id), "form settings"); }});
             actions.append({QStringLiteral("delete_outline"), palette::red, i18n::tr(QStringLiteral("common.delete")),
                             [this, form] { utils::detached(deleteForm(form), "form delete"); }});
             return TableCell::ofActions(actions);
         }},
    };
    // A tap on the row opens the designer, as the design action does. The cards of the narrow
    // layout behave the same way, so the two builders have to be changed together.
    setup.onRowTap = [this](const CustomForm &form) { utils::detached(openDesigner(form.id), "form designer"); };
    setup.cardBuilder = [this](const CustomForm &form) { return formCard(form); };
    formsTable_->configure(std::move(setup));
}

QWidget *CustomFormsScreen::formCard(const CustomForm &form)
{
    auto *avatar = new QLabel;
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(icons::icon(cfIcon(form.icon), T::accent).pixmap(18, 18));
    // The radius is half of the fixed 36 px side, which makes the square label a circle. A change
    // of the size needs the radius changed with it.
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 18px; }")
                              .arg(theme::css(theme::withOpacity(T::accent, 0.14))));
    // Form key, field count, record count and state on one line, such as "orders · Fields: 5 ·
    // Records: 20 · Active" with English texts.
    const QString subtitle = joined({form.formKey, cfTr("col_fields") + QStringLiteral(": ") + QString::number(form.fieldCount),
                                     cfTr("col_records") + QStringLiteral(": ") + QString::number(form.recordCount),
                                     cfTr(form.isActive ? "active" : "inactive")});
    QToolButton *more = ui::iconButton(QStringLiteral("cfFormMenu"), QStringLiteral("more_vert"),
                                       i18n::tr(QStringLiteral("common.actions")), ui::IconTone::muted);
    ui::nameForRow(more, form.name);
    connect(more, &QToolButton::clicked, this, [this, more, form] {
        // Each click builds a new menu, so its entries match the state at that moment. The menu
        // belongs to the screen but deletes itself on closing; otherwise every click would leave
        // one more behind until the screen went.
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("cfFormActions"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The value serves twice: as the action's object name and as the key runFormAction()
        // compares. A key changed here has to be changed there too.
        const auto item = [this, menu, form](const QString &label, const QString &value, bool enabled) {
            QAction *action = menu->addAction(label);
            action->setObjectName(value);
            action->setEnabled(enabled);
            connect(action, &QAction::triggered, this, [this, form, value] { runFormAction(form, value); });
        };
        // Without a records view this entry stays in the menu but is disabled.
        item(cfTr("open_form"), QStringLiteral("open"), app_nav::hasCustomFormView());
        item(cfTr("design"), QStringLiteral("design"), true);
        item(cfTr("settings"), QStringLiteral("edit"), true);
        item(i18n::tr(QStringLiteral("common.delete")), QStringLiteral("delete"), true);
        ui::popUpUnder(menu, more);
    });
    const qint64 id = form.id;
    auto *card = cfListCard(avatar, form.name, subtitle, {more},
                              [this, id] { utils::detached(openDesigner(id), "form designer"); });
    card->setProperty("formId", id);
    return card;
}

// Maps the keys set in formCard()'s menu to the same methods the table's actions use. A key it
// does not know does nothing.
void CustomFormsScreen::runFormAction(const CustomForm &form, const QString &action)
{
    if (action == u"open")
        openRecords(form.id);
    else if (action == u"design")
        utils::detached(openDesigner(form.id), "form designer");
    else if (action == u"edit")
        utils::detached(openFormModal(form.id), "form settings");
    else if (action == u"delete")
        utils::detached(deleteForm(form), "form delete");
}

// Form 12 asks for the page "custom-form-12", the id form under which the records views are
// reached.
void CustomFormsScreen::openRecords(qint64 formId) { cfOpenPage(QStringLiteral("custom-form-") + QString::number(formId)); }

// ---- The designer ----------------------------------------------------------------

QWidget *CustomFormsScreen::designerHeader(const CustomForm &form)
{
    auto *titles = new QWidget;
    auto *row = ui::bareRow(titles);
    QPushButton *back = cfSecondaryBtn(QStringLiteral("cfBack"), cfTr("back"), QStringLiteral("arrow_back"));
    connect(back, &QPushButton::clicked, this, [this] { area_->closeDesigner(); });
    row->addWidget(back, 0, Qt::AlignTop);
    row->addSpacing(14);
    row->addWidget(iconLabel(cfIcon(form.icon), T::accent, 22), 0, Qt::AlignTop);
    row->addSpacing(8);
    auto *names = ui::columnIn(row, 2, 1);
    ElidedLabel *name = elidedLine(form.name, 21, T::text, QFont::Bold);
    name->setObjectName(QStringLiteral("cfDesignerName"));
    names->addWidget(name);
    // A missing description and an empty one are treated alike: neither adds a line under the
    // name. A long one is held to two lines so that it cannot push the fields far down.
    if (const QString description = form.description.value_or(QString()); !description.isEmpty()) {
        ElidedLabel *line = elidedLine(description, 12.5, T::muted);
        line->setObjectName(QStringLiteral("cfDesignerDescription"));
        line->setMaxLines(2);
        names->addWidget(line);
    }

    // The buttons outlive this call while the form belongs to the area, which may replace it on a
    // reload, so the handlers keep a copy of the id.
    const qint64 id = form.id;
    QPushButton *open = cfSecondaryBtn(QStringLiteral("cfOpenForm"), cfTr("open_form"), QStringLiteral("open_in_new"));
    open->setEnabled(app_nav::hasCustomFormView());
    connect(open, &QPushButton::clicked, this, [this, id] { openRecords(id); });
    QPushButton *ai = cfSecondaryBtn(QStringLiteral("cfAiEdit"), cfTr("ai_assistant"), QStringLiteral("auto_fix_high"));
    connect(ai, &QPushButton::clicked, this, [this] { utils::detached(openAiModal(), "AI form builder"); });
    QPushButton *texts = cfSecondaryBtn(QStringLiteral("cfTranslations"), cfTr("translations"), QStringLiteral("translate"));
    connect(texts, &QPushButton::clicked, this, [this] { utils::detached(openTrModal(), "form translations"); });
    QPushButton *settings = cfSecondaryBtn(QStringLiteral("cfFormSettings"), cfTr("settings"), QStringLiteral("settings"));
    connect(settings, &QPushButton::clicked, this, [this, id] { utils::detached(openFormModal(id), "form settings"); });
    QPushButton *add = cfPrimaryBtn(QStringLiteral("cfAddField"), cfTr("add_field"), QStringLiteral("add"));
    connect(add, &QPushButton::clicked, this, [this] { utils::detached(openFieldModal(std::nullopt), "new field"); });
    return cfPageHead(titles, {open, ai, texts, settings, add});
}

void CustomFormsScreen::presentDesigner()
{
    // Needs a current form, since the optional is read without a check here; present() makes that
    // check before it calls.
    const CustomForm &form = *area_->current();
    pages_->setCurrentWidget(designerPage_);
    // The head follows the form (its name after an edit), not every change of its fields.
    ui::clearLayout(designerHeaderSlot_);
    // The old header has just been cleared from the slot, so the page holds one header at a time.
    // Its widgets live until the next presentation at most, and a pointer to one must not be kept.
    designerHeaderSlot_->addWidget(designerHeader(form));
    // Busy is tested first: a form still loading may have no fields yet, and the empty notice
    // would then claim something not known.
    if (area_->isBusy())
        designerBody_->setCurrentIndex(0);
    else
        designerBody_->setCurrentIndex(form.fields.isEmpty() ? 2 : 1);
    configureFields(form);
}

void CustomFormsScreen::configureFields(const CustomForm &form)
{
    // While a move is under way both arrows of every row get an empty function, so a second move
    // cannot be started from a row order that is about to change.
    const bool still = area_->isReordering();
    const qsizetype last = form.fields.size() - 1;
    // The column functions are given a field but not its position, so the position is searched by
    // id; -1 means that the id is not among the fields.
    const auto indexOf = [&form](qint64 id) {
        for (qsizetype i = 0; i < form.fields.size(); ++i) {
            if (form.fields.at(i).id == id)
                return i;
        }
        return qsizetype(-1);
    };
    // Packs a field id and a direction into a handler: -1 moves the field up one place, 1 moves it
    // down.
    const auto step = [this](qint64 id, int by) {
        return std::function<void()>([this, id, by] { utils::detached(moveField(id, by), "field move"); });
    };
    const std::optional<qint64> titleId = form.titleFieldId;
    TableSetup<CustomFormField> setup;
    setup.rows = form.fields;
    setup.columns = {
        {QString(),
         [indexOf, step, last, still](const CustomFormField &field) {
             // With three fields `last` is 2: position 0 can move down only, 1 both ways, 2 up
             // only. A single field has `last` 0 and can move neither way.
             const qsizetype at = indexOf(field.id);
             return TableCell::ofActions(
                 {{QStringLiteral("arrow_upward"), T::muted, i18n::tr(QStringLiteral("cset.move_up")),
                   at > 0 && !still ? step(field.id, -1) : std::function<void()>()},
                  {QStringLiteral("arrow_downward"), T::muted, i18n::tr(QStringLiteral("cset.move_down")),
                   at < last && !still ? step(field.id, 1) : std::function<void()>()}});
         },
         false, 92.0},
        {cfTr("col_label"),
         [](const CustomFormField &field) {
             TableCell cell = TableCell::of(field.label);
             cell.bold = true;
             // An inactive field stays in the table. It is marked by the extra word beside its key
             // and by the muted label below.
             cell.detail = field.isActive ? field.fieldKey : joined({field.fieldKey, cfTr("inactive")});
             if (!field.isActive)
                 cell.color = T::muted;
             return cell;
         }},
        {cfTr("col_type"),
         [form](const CustomFormField &field) {
             TableCell cell = TableCell::ofPill(badgeOf(cfTypeLabel(field.fieldType), T::accent));
             // Only a relation has a target text, so other types keep their single pill.
             if (const QString target = relationTarget(form, field); !target.isEmpty())
                 cell.nextPill = badgeOf(target, T::muted);
             return cell;
         }},
        {cfTr("col_required"), [](const CustomFormField &field) { return flagCell(field.isRequired); }},
        {cfTr("col_in_list"), [](const CustomFormField &field) { return flagCell(field.showInList); }},
        {cfTr("col_title_field"),
         [this, titleId](const CustomFormField &field) {
             // Compares an optional with a plain id: when the form has no title field the result
             // is false for every row, and no star is filled.
             const bool star = titleId == field.id;
             const qint64 id = field.id;
             return TableCell::ofActions({{star ? QStringLiteral("star") : QStringLiteral("star_border"),
                                           star ? palette::amber : T::muted, cfTr("set_title_field"),
                                           [this, id] { utils::detached(setTitleField(id), "title field"); }}});
         }},
        {QString(),
         [this](const CustomFormField &field) {
             return TableCell::ofActions(
                 {{QStringLiteral("edit"), T::muted, i18n::tr(QStringLiteral("common.edit")),
                   [this, field] { utils::detached(openFieldModal(field), "field edit"); }},
                  {QStringLiteral("delete_outline"), palette::red, i18n::tr(QStringLiteral("common.delete")),
                   [this, field] { utils::detached(deleteField(field), "field delete"); }}});
         }},
    };
    // The builder copies the form, because fieldCard() needs the whole field list to tell whether
    // the card is the first or the last.
    setup.cardBuilder = [this, form, indexOf](const CustomFormField &field) {
        return fieldCard(form, int(indexOf(field.id)));
    };
    fieldsTable_->configure(std::move(setup));
}

// The index must be a valid position in form.fields, as QList::at() requires. It gives both the
// field and the ends of the list, where one arrow has no handler.
QWidget *CustomFormsScreen::fieldCard(const CustomForm &form, int index)
{
    const CustomFormField &field = form.fields.at(index);
    const qint64 id = field.id;
    // The same rule as for the table's arrows, kept here a second time for the narrow layout.
    const bool still = area_->isReordering();
    auto *arrows = new QWidget;
    auto *arrowColumn = ui::bareColumn(arrows);
    const auto move = [this, id](int by) {
        return std::function<void()>([this, id, by] { utils::detached(moveField(id, by), "field move"); });
    };
    arrowColumn->addWidget(cfIconBtn(QStringLiteral("cfFieldUp"), QStringLiteral("arrow_upward"),
                                     i18n::tr(QStringLiteral("cset.move_up")),
                                     index > 0 && !still ? move(-1) : std::function<void()>()));
    arrowColumn->addWidget(cfIconBtn(QStringLiteral("cfFieldDown"), QStringLiteral("arrow_downward"),
                                     i18n::tr(QStringLiteral("cset.move_down")),
                                     index < form.fields.size() - 1 && !still ? move(1) : std::function<void()>()));
    // Key and type are given for every field; the flags add a word only when set. An optional
    // field shown in the list thus gets three parts: key, type and the in-list text.
    QStringList parts{field.fieldKey, cfTypeLabel(field.fieldType)};
    if (field.isRequired)
        parts.append(cfTr("fld_required"));
    if (field.showInList)
        parts.append(cfTr("fld_in_list"));
    const bool star = form.titleFieldId == id;
    QToolButton *title = cfIconBtn(QStringLiteral("cfFieldStar"), star ? QStringLiteral("star") : QStringLiteral("star_border"),
                                   cfTr("set_title_field"),
                                   [this, id] { utils::detached(setTitleField(id), "title field"); },
                                   star ? std::optional<QColor>(palette::amber) : std::nullopt);
    QToolButton *edit = cfIconBtn(QStringLiteral("cfFieldEdit"), QStringLiteral("edit"), i18n::tr(QStringLiteral("common.edit")),
                                  [this, field] { utils::detached(openFieldModal(field), "field edit"); });
    QToolButton *remove = cfIconBtn(QStringLiteral("cfFieldDelete"), QStringLiteral("delete_outline"),
                                    i18n::tr(QStringLiteral("common.delete")),
                                    [this, field] { utils::detached(deleteField(field), "field delete"); }, std::nullopt, true);
    // The card has no separate detail cell, so the inactive mark goes behind the label itself.
    const QString label = field.isActive ? field.label : field.label + QStringLiteral(" · ") + cfTr("inactive");
    // A tap on the card edits the field, the same as its edit button.
    auto *card = cfListCard(arrows, label, joined(parts), {title, edit, remove},
                              [this, field] { utils::detached(openFieldModal(field), "field edit"); });
    card->setProperty("fieldId", id);
    return card;
}

// ---- Actions ---------------------------------------------------------------------

QCoro::Task<> CustomFormsScreen::openDesigner(qint64 id) { return cfReport(this, area_->openDesigner(id)); }

// Serves both new and stored forms. With an id the form is fetched before the dialog opens,
// instead of being taken from the list; without one the dialog gets no form and starts a new one.
QCoro::Task<> CustomFormsScreen::openFormModal(std::optional<qint64> id)
{
    QPointer self(this);
    std::optional<CustomForm> stored;
    if (id) {
        const Fetched<CustomForm> fetched = co_await area_->fetchForm(*id);
        if (!self)
            co_return;
        // A failed fetch ends here with its message. Going on would open the dialog without a
        // form, which means a new one.
        if (!fetched.ok()) {
            cfToast(this, *fetched.failure, true);
            co_return;
        }
        stored = fetched.value;
    }
    const std::optional<custom_forms_dialogs::FormSaved> saved =
        co_await custom_forms_dialogs::openFormModal(this, area_, stored);
    // No result means that the dialog closed without saving, so there is neither a message nor a
    // reload.
    if (!self || !saved)
        co_return;
    cfToast(this, cfTr("saved"));
    co_await area_->loadForms();
    // createdId is set for a new form, which leads straight on to its designer once the list is
    // loaded; after an edit the page stays as it was. The screen is tested again because the
    // reload was another wait.
    if (self && saved->createdId)
        co_await openDesigner(*saved->createdId);
}

// The form is taken by value, since the coroutine goes on after the caller's row or menu may have
// gone.
QCoro::Task<> CustomFormsScreen::deleteForm(CustomForm form)
{
    QPointer self(this);
    // The deletion is handed to the confirmation as a callable, so nothing is removed by this
    // line. What follows runs on a true result alone.
    const app_dialog::Delete remove = app_dialog::areaDelete(area_, &CustomFormsArea::deleteForm, form.id);
    const QString message = i18n::trv(QStringLiteral("pages.custom_forms.delete_confirm"),
                                      {{QStringLiteral("name"), form.name},
                                       {QStringLiteral("count"), QString::number(form.recordCount)}});
    const bool deleted = co_await app_dialog::confirmedDelete(this, message, remove, cfTr("delete_form_title"));
    if (!self || !deleted)
        co_return;
    cfToast(this, cfTr("deleted"));
    co_await area_->loadForms();
}

// No field means a new one. The dialog needs the id of the form the field belongs to, so without a
// current form the method ends at once.
QCoro::Task<> CustomFormsScreen::openFieldModal(std::optional<CustomFormField> field)
{
    QPointer self(this);
    if (!area_->current())
        co_return;
    const bool saved = co_await custom_forms_dialogs::openFieldModal(this, area_, field, area_->forms(),
                                                                     area_->current()->id);
    // A new or changed field belongs to the open form, so that form is loaded again; the list is
    // not.
    if (self && saved)
        co_await reloadDesigner(cfTr("saved"));
}

QCoro::Task<> CustomFormsScreen::deleteField(CustomFormField field)
{
    QPointer self(this);
    const app_dialog::Delete remove = app_dialog::areaDelete(area_, &CustomFormsArea::deleteField, field.id);
    const QString message = i18n::trv(QStringLiteral("pages.custom_forms.delete_field_confirm"),
                                      {{QStringLiteral("name"), field.label}});
    const bool deleted = co_await app_dialog::confirmedDelete(this, message, remove, cfTr("delete_field_title"));
    if (self && deleted)
        co_await reloadDesigner(cfTr("deleted"));
}

// Shows one message for two steps: `done` when the reload succeeds, or the reload's failure in its
// place as an error. The text is taken by value because it is needed after the wait.
QCoro::Task<> CustomFormsScreen::reloadDesigner(QString done)
{
    QPointer self(this);
    const std::optional<QString> failure = co_await area_->reloadCurrent();
    if (self)
        cfToast(this, failure.value_or(done), failure.has_value());
}

QCoro::Task<> CustomFormsScreen::setTitleField(qint64 fieldId) { return cfReport(this, area_->setTitleField(fieldId)); }

// A refusal by the area appears as an error message, while success gives none: the new order on
// screen is the answer. setTitleField() works the same way.
QCoro::Task<> CustomFormsScreen::moveField(qint64 fieldId, int step) { return cfReport(this, area_->moveField(fieldId, step)); }

QCoro::Task<> CustomFormsScreen::openAiModal()
{
    QPointer self(this);
    // Read before the dialog opens, as it decides the assistant's task: with an id it works on the
    // open form, without one it starts from the list.
    const std::optional<qint64> editing = area_->current() ? std::optional<qint64>(area_->current()->id) : std::nullopt;
    const std::optional<AiBuildSummary> built = co_await custom_forms_dialogs::openAiBuilder(this, area_, editing);
    if (!self || !built)
        co_return;
    // The text's placeholders are the single letters c, a, u and r, so each translation has to use
    // exactly these names.
    cfToast(this, i18n::trv(QStringLiteral("pages.custom_forms.ai_done"),
                            {{QStringLiteral("c"), QString::number(built->created)},
                             {QStringLiteral("a"), QString::number(built->added)},
                             {QStringLiteral("u"), QString::number(built->updated)},
                             {QStringLiteral("r"), QString::number(built->removed)}}));
    // Both conditions count: the assistant was started from a designer, and a form is still
    // current now that the dialog has closed. Otherwise there is nothing to reload in the designer
    // and the list path below applies.
    if (editing && area_->current()) {
        co_await cfReport(this, area_->reloadCurrent());
        // The list behind the designer is refreshed too, without waiting for it, because the
        // designer is already up to date.
        if (self)
            area_->reloadForms();
        co_return;
    }
    co_await area_->loadForms();
    // onlyCreated holds an id when there is one form to go to; without it the user stays on the
    // list.
    if (self && built->onlyCreated)
        co_await openDesigner(*built->onlyCreated);
}

QCoro::Task<> CustomFormsScreen::openTrModal()
{
    QPointer self(this);
    if (!area_->current())
        co_return;
    // The dialog's closing brings no result that is read here, so the form is loaded again each
    // time, whether or not a text was changed.
    co_await custom_forms_dialogs::openTranslations(this, area_, *area_->current());
    if (!self)
        co_return;
    co_await cfReport(this, area_->reloadCurrent());
    // Called on the class and not on an object, so it needs no guard although the screen may have
    // gone during the reload.
    CustomFormsArea::refreshMenu();
}
