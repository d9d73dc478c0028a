/*
 * Shows one entity type's custom fields as a card with a table, and turns clicks on it into
 * operations of a CustomFieldsArea. The area holds the state: its changed signal leads to
 * rebuildBody, which discards the old body and builds a spinner, an error with a retry button, an
 * empty note or the table from what the area reports. Row buttons start coroutines that carry a
 * field's id or its JSON, not its index, because a rebuild can replace the rows while a coroutine
 * waits. Loading starts with the first show event, not in the constructor.
 */
#include "widgets/custom_fields_inline.h"

#include "areas/custom_fields/custom_fields_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icon_button.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/action_icon_btn.h"
#include "widgets/app_dialog.h"
#include "widgets/custom_fields_inline_dialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace models;

namespace {

// The minimums in kFixedWidths add up to 436, so at its narrowest the table leaves at most 284 px
// for label, key and type together.
constexpr int kTableMinWidth = 720;

// The order counts in three places: each value is a grid column, an index into kFixedWidths and an
// index into headKeys in table(). A new column needs an entry in both arrays at the same position.
// colInList to colActive must stay next to each other, since the header centres them by range.
enum Column { colOrder, colLabel, colKey, colType, colInList, colRequired, colReadonly, colActive, colActions };
// 0 means that no minimum is set, so the column's width comes from its content and stretch.
constexpr int kFixedWidths[] = {72, 0, 0, 0, 74, 64, 70, 64, 92};


// A table cell: the content padded 6 px across and `padY` down.
QWidget *cell(QWidget *content, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, int padY = 8)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, padY, 6, padY);
    layout->addWidget(content, 0, align);
    // The stretch takes the spare width, so left-aligned content keeps its own size. After centred
    // content it would push that content to the left, hence the test.
    if (align.testFlag(Qt::AlignLeft))
        layout->addStretch(1);
    return box;
}

QFrame *line(double opacity)
{
    auto *frame = new QFrame;
    frame->setFixedHeight(1);
    frame->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme::css(theme::withOpacity(T::border, opacity))));
    return frame;
}

// One half of a row's up and down pair; two of them stacked without spacing are 30 px high. An
// inactive arrow is disabled and also drawn in the border colour, but it keeps its place, so the
// rows stay aligned.
QToolButton *arrowButton(const QString &name, const QString &icon, const QString &nameKey, bool active)
{
    QToolButton *button = ui::iconButton(name, icon, i18n::tr(nameKey), active ? &T::muted : &T::border, 14);
    button->setFixedSize(22, 15);
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 0; }"));
    button->setEnabled(active);
    return button;
}

} // namespace

namespace custom_fields_inline {

// Built on the first call and kept for the rest of the program, so callers may hold the reference.
// Each entry needs two translations, cf.type.<type> for the dialog and cf.typeShort.<type> for the
// badge.
const QStringList &offeredTypes()
{
    static const QStringList types = {
        QStringLiteral("text"),     QStringLiteral("textarea"),    QStringLiteral("number"),
        QStringLiteral("decimal"),  QStringLiteral("date"),        QStringLiteral("datetime"),
        QStringLiteral("select"),   QStringLiteral("multiselect"), QStringLiteral("checkbox"),
        QStringLiteral("url"),      QStringLiteral("email"),       QStringLiteral("phone"),
        QStringLiteral("gps"),      QStringLiteral("autonumber"),
    };
    return types;
}

// The membership test keeps a foreign type from being looked up as a translation key: "select"
// becomes the text of cf.typeShort.select, while "color" comes back as "color".
QString typeBadge(const QString &type)
{
    return offeredTypes().contains(type) ? i18n::tr(QStringLiteral("cf.typeShort.") + type) : type;
}

} // namespace custom_fields_inline

// The initialiser is positional and must follow the member order of the struct. All but the last
// member are strings, so two swapped entries would still compile and only show up as wrong texts.
CustomFieldsInlineConfig CustomFieldsInlineConfig::customers(bool canManage)
{
    return {QStringLiteral("customer"), QStringLiteral("cfx.customerTitle"), QStringLiteral("cfx.customerDesc"),
            QStringLiteral("people"), QStringLiteral("cfx.showInCustomerList"),
            QStringLiteral("cfx.labelPlaceholderCustomer"), QStringLiteral("cfx.keyPlaceholderCustomer"),
            QStringLiteral("cfx.deleteConfirmCustomer"), canManage};
}

// The entity type "product" is more than a label: the field dialog compares against this exact
// string when it creates the autonumber editor.
CustomFieldsInlineConfig CustomFieldsInlineConfig::products(bool canManage)
{
    return {QStringLiteral("product"), QStringLiteral("cfx.productTitle"), QStringLiteral("cfx.productDesc"),
            QStringLiteral("inventory_2"), QStringLiteral("cfx.showInProductList"),
            QStringLiteral("cfx.labelPlaceholderProduct"), QStringLiteral("cfx.keyPlaceholderProduct"),
            QStringLiteral("cfx.deleteConfirmProduct"), canManage};
}

// area_ is built from config_.entityType, not from the parameter, which has been moved from by
// then. This relies on config_ being declared before area_ in the class. As a child of the
// section, the area is destroyed with it.
CustomFieldsInlineSection::CustomFieldsInlineSection(CustomFieldsInlineConfig config, QWidget *parent)
    : QWidget(parent), config_(std::move(config)), area_(new CustomFieldsArea(config_.entityType, this))
{
    setObjectName(QStringLiteral("cfxSection_") + config_.entityType);
    // rebuildBody uses bodySlot_, which is set near the end of this constructor, so nothing in
    // between may make the area emit changed.
    connect(area_, &CustomFieldsArea::changed, this, &CustomFieldsInlineSection::rebuildBody);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 16);
    QFrame *card = ui::roundedBox(QStringLiteral("cfxCard"), T::card, T::border, 14);
    outer->addWidget(card);
    auto *column = ui::paddedColumn(card, {18, 18, 18, 18}, 0);

    auto *header = ui::rowIn(column, 0);
    header->addWidget(iconLabel(config_.icon, T::accent, 18));
    header->addSpacing(10);
    QLabel *title = plainLabel(i18n::tr(config_.titleKey), 15.5, QFont::Bold);
    title->setObjectName(QStringLiteral("cfxTitle"));
    header->addWidget(title, 1);
    // addDataRow applies the same flag: without it the rows get no arrows, edit or delete buttons
    // and their checkbox is disabled, which leaves a table for reading only.
    if (config_.canManage) {
        auto *add = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)),
                                    i18n::tr(QStringLiteral("cfx.addField")));
        add->setObjectName(QStringLiteral("cfxAdd"));
        add->setAccessibleName(add->text());
        add->setFont(theme::font(12.5, QFont::DemiBold));
        add->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; font-size: 12.5px; }"));
        add->setAutoDefault(false);
        // std::nullopt asks the dialog for a new field; the edit button of a row passes that row's
        // JSON instead.
        connect(add, &QPushButton::clicked, this,
                [this] { utils::detached(openForm(std::nullopt), "custom field dialog"); });
        header->addWidget(add);
    }
    column->addSpacing(6);
    QLabel *description = plainLabel(i18n::tr(config_.descriptionKey), 12.5);
    description->setProperty("kind", QStringLiteral("muted"));
    description->setWordWrap(true);
    column->addWidget(description);
    column->addSpacing(14);
    // Only this slot changes on a rebuild; the header and description above it are built once.
    bodySlot_ = ui::addSlot(column);
    rebuildBody();
}

// Qt sends a show event each time the widget appears, for instance after switching back to its
// page, and loadStarted_ lets only the first one load. The flag is set before the load begins, so
// a show during the load does not start a second one. A failed load is not repeated by showing the
// section again; that is what the retry button is for.
void CustomFieldsInlineSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (loadStarted_)
        return;
    loadStarted_ = true;
    utils::detached(area_->load(), "custom fields of the section");
}

const QList<CustomFieldRow> &CustomFieldsInlineSection::fields() const { return area_->fields(); }

void CustomFieldsInlineSection::snack(const QString &message)
{
    SnackBar::enqueue(this, message);
}

// The order of the tests is the priority: loading hides an error, and an error hides rows that may
// still be in the area. Everything in the body is made anew, so state kept only in its widgets,
// such as the sideways scroll position, is lost. The first call comes from the constructor, when
// body_ is still null.
void CustomFieldsInlineSection::rebuildBody()
{
    // The old body may be the sender of the signal that got us here.
    if (body_) {
        // Deletion waits for the event loop, so without hiding it the old body would be visible
        // next to the new one until then.
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget;
    auto *layout = ui::bareColumn(body_);
    const QList<CustomFieldRow> &fields = area_->fields();
    if (area_->isLoading()) {
        layout->setContentsMargins(0, 26, 0, 26);
        auto *spinner = new ProgressSpinner(22);
        spinner->setObjectName(QStringLiteral("cfxLoading"));
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (area_->error()) {
        layout->setContentsMargins(0, 22, 0, 22);
        QLabel *text = plainLabel(*area_->error(), 13);
        text->setObjectName(QStringLiteral("cfxError"));
        text->setProperty("kind", QStringLiteral("muted"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(text);
        layout->addSpacing(10);
        auto *retry = new QPushButton(i18n::tr(QStringLiteral("common.retry")));
        retry->setObjectName(QStringLiteral("cfxRetry"));
        retry->setAccessibleName(retry->text());
        retry->setAutoDefault(false);
        connect(retry, &QPushButton::clicked, this, [this] { utils::detached(area_->load(), "custom fields of the section"); });
        layout->addWidget(retry, 0, Qt::AlignHCenter);
    } else if (fields.isEmpty()) {
        layout->setContentsMargins(0, 28, 0, 28);
        QLabel *empty = plainLabel(i18n::tr(QStringLiteral("cfx.noFields")), 13);
        empty->setObjectName(QStringLiteral("cfxEmpty"));
        empty->setProperty("kind", QStringLiteral("muted"));
        empty->setAlignment(Qt::AlignHCenter);
        layout->addWidget(empty);
    } else {
        // Below 720 px the table keeps its width and scrolls sideways.
        QWidget *grid = table();
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("cfxTableScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // Lets the table fill a wide viewport: at 1000 px it is 1000 px wide. In a viewport of 600
        // px its minimum width stops it from shrinking, which leaves 120 px to scroll.
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(grid);
        // The vertical scroll bar is off, so the area must be tall enough for every row. The
        // height of the horizontal bar is added whether or not it shows, or it would cover the
        // last row when it does. The table has to be complete before its size hint is read.
        scroll->setFixedHeight(grid->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
        layout->addWidget(scroll);
    }
    bodySlot_->addWidget(body_);
    body_->show();   // at once, not a turn later, so the table never lags its state
}

// Returns a widget without a parent; rebuildBody hands it to the scroll area, which takes
// ownership.
QWidget *CustomFieldsInlineSection::table()
{
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("cfxTable"));
    table->setMinimumWidth(kTableMinWidth);
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int c = colOrder; c <= colActions; ++c) {
        if (kFixedWidths[c])
            grid->setColumnMinimumWidth(c, kFixedWidths[c]);
    }
    // Label and key have equal stretch and the other columns none, so spare width goes to these
    // two.
    grid->setColumnStretch(colLabel, 22);
    grid->setColumnStretch(colKey, 22);

    const char *headKeys[] = {"cfx.colOrder",        "cf.fieldLabel",        "cfx.colKey",
                              "cf.fieldType",        "cfx.colInList",        "cfx.colRequiredShort",
                              "cfx.colReadonlyShort", "cfx.colActive",        "cfx.colActionsShort"};
    for (int c = colOrder; c <= colActions; ++c) {
        QFont font = theme::font(11.5, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        QLabel *head = plainLabel(i18n::tr(QLatin1String(headKeys[c])), 11.5, QFont::Bold);
        head->setFont(font);
        head->setProperty("kind", QStringLiteral("muted"));
        // These are the four columns whose cells addDataRow centres as well; the two places have
        // to agree.
        const bool centred = c >= colInList && c <= colActive;
        grid->addWidget(cell(head, centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter, 9), 0, c);
    }
    auto *headLine = new QFrame;
    headLine->setFixedHeight(2);
    headLine->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme::css(T::border)));
    grid->addWidget(headLine, 1, 0, 1, colActions + 1);
    // The header is grid row 0 and its line row 1. Field i goes to row 2i + 2 with its separator
    // above it in row 2i + 1, so three fields fill rows 2, 4 and 6 with separators in 3 and 5. The
    // first field has no separator because row 1 already holds the header line.
    for (int i = 0; i < area_->fields().size(); ++i) {
        if (i > 0)
            grid->addWidget(line(0.6), 2 * i + 1, 0, 1, colActions + 1);
        addDataRow(grid, 2 * i + 2, i);
    }
    return table;
}

// row refers into the area's list, which a reload can replace. The handlers therefore copy the id
// or the raw JSON and must not capture the reference.
void CustomFieldsInlineSection::addDataRow(QGridLayout *grid, int gridRow, int index)
{
    const CustomFieldRow &row = area_->fields().at(index);
    const qint64 id = row.id;
    const QString suffix = QString::number(id);
    const bool active = row.isActive;
    // A running move disables the arrows of every row, whereas a running toggle disables only the
    // checkbox of its own field.
    const bool moving = area_->isMoving();
    const bool manage = config_.canManage;

    auto *order = new QWidget;
    auto *orderRow = ui::bareRow(order);
    if (manage) {
        auto *arrows = ui::columnIn(orderRow, 0);
        // The ends of the list have nowhere to go: of three fields, index 0 gets an inactive up
        // arrow and index 2 an inactive down arrow.
        QToolButton *up = arrowButton(QStringLiteral("cfxUp_") + suffix, QStringLiteral("keyboard_arrow_up"),
                                      QStringLiteral("cfx.moveUp"), index > 0 && !moving);
        QToolButton *down = arrowButton(QStringLiteral("cfxDown_") + suffix, QStringLiteral("keyboard_arrow_down"),
                                        QStringLiteral("cfx.moveDown"), index < area_->fields().size() - 1 && !moving);
        ui::nameForRow(up, row.label);
        ui::nameForRow(down, row.label);
        connect(up, &QToolButton::clicked, this, [this, id] { utils::detached(move(id, -1), "custom field move"); });
        connect(down, &QToolButton::clicked, this, [this, id] { utils::detached(move(id, 1), "custom field move"); });
        arrows->addWidget(up);
        arrows->addWidget(down);
        orderRow->addSpacing(4);
    }
    // This is the stored sort order, not the position in the table, so the numbers can have gaps
    // or repeat.
    QLabel *sort = plainLabel(QString::number(row.sortOrder), 12.5);
    sort->setProperty("kind", QStringLiteral("muted"));
    orderRow->addWidget(sort);
    grid->addWidget(cell(order), gridRow, colOrder);

    QLabel *label = plainLabel(row.label, 13, QFont::DemiBold);
    label->setObjectName(QStringLiteral("cfxRowLabel_") + suffix);
    if (!active)
        label->setProperty("kind", QStringLiteral("muted"));
    grid->addWidget(cell(label), gridRow, colLabel);

    QLabel *key = plainLabel(row.name, 11.5);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    key->setFont(mono);
    key->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; padding: 2px 6px; }")
                           .arg(theme::css(T::accent), theme::css(T::field)));
    grid->addWidget(cell(key), gridRow, colKey);

    QLabel *badge = plainLabel(custom_fields_inline::typeBadge(row.type), 11.5, QFont::DemiBold);
    badge->setObjectName(QStringLiteral("cfxBadge_") + suffix);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 6px; padding: 2px 7px; }")
                             .arg(theme::css(T::field), theme::css(T::border)));
    grid->addWidget(cell(badge), gridRow, colType);

    // A flag that is off still gets an icon, so its cell is not mistaken for one without data.
    const auto flag = [](bool on, const QString &icon, const QColor &color) {
        return on ? iconLabel(icon, color, 15) : iconLabel(QStringLiteral("remove"), T::border, 15);
    };
    QLabel *inList = flag(row.showInList, QStringLiteral("check"), palette::green);
    inList->setObjectName(QStringLiteral("cfxInList_") + suffix);
    grid->addWidget(cell(inList, Qt::AlignCenter), gridRow, colInList);
    QLabel *required = flag(row.isRequired, QStringLiteral("check"), palette::green);
    required->setObjectName(QStringLiteral("cfxRequired_") + suffix);
    grid->addWidget(cell(required, Qt::AlignCenter), gridRow, colRequired);
    QLabel *readonly = flag(row.isReadonly, QStringLiteral("lock"), T::muted);
    readonly->setObjectName(QStringLiteral("cfxReadonly_") + suffix);
    grid->addWidget(cell(readonly, Qt::AlignCenter), gridRow, colReadonly);

    auto *box = new QCheckBox;
    box->setObjectName(QStringLiteral("cfxActive_") + suffix);
    box->setAccessibleName(i18n::tr(QStringLiteral("cfx.colActive")) + u' ' + label->text());
    // The state is set before toggled is connected. The other way round, building a row for an
    // active field would itself emit toggled and call toggleActive.
    box->setChecked(active);
    box->setEnabled(manage && !area_->isToggling(id));
    if (manage)
        connect(box, &QCheckBox::toggled, this,
                [this, id](bool on) { utils::detached(toggleActive(id, on), "custom field activation"); });
    grid->addWidget(cell(box, Qt::AlignCenter), gridRow, colActive);

    auto *actions = new QWidget;
    auto *actionRow = ui::bareRow(actions);
    if (manage) {
        // The dialog needs the whole row to fill its inputs, so this handler copies the raw JSON
        // as it was when the table was built.
        auto *edit = new ActionIconBtn(QStringLiteral("edit"), T::muted,
                                       [this, raw = row.raw] { utils::detached(openForm(raw), "custom field dialog"); },
                                       i18n::tr(QStringLiteral("common.edit")), row.label);
        edit->setObjectName(QStringLiteral("cfxEdit_") + suffix);
        auto *del = new ActionIconBtn(QStringLiteral("delete"), palette::red,
                                      [this, id] { utils::detached(remove(id), "custom field delete"); },
                                      i18n::tr(QStringLiteral("common.delete")), row.label);
        del->setObjectName(QStringLiteral("cfxDelete_") + suffix);
        actionRow->addWidget(edit);
        actionRow->addWidget(del);
    }
    grid->addWidget(cell(actions), gridRow, colActions);
}

// The section can be destroyed while the dialog is open, and area_ goes with it, so self is tested
// before any member is used. Closing the dialog without saving leaves the area untouched.
QCoro::Task<> CustomFieldsInlineSection::openForm(std::optional<Json> row)
{
    QPointer self(this);
    const bool saved = co_await custom_fields_inline::editField(this, row, config_);
    if (!self || !saved)
        co_return;
    co_await area_->saved();
}

// The deletion is passed to confirmedDelete as a callable and is not started here. Nothing after
// the co_await touches the section, which is why this coroutine needs no QPointer, unlike its
// neighbours.
QCoro::Task<> CustomFieldsInlineSection::remove(qint64 id)
{
    const QString message = i18n::tr(config_.deleteConfirmKey);
    const std::optional<QString> title = i18n::tr(QStringLiteral("common.delete"));
    const app_dialog::Delete removeField = [area = area_, id] { return area->remove(id); };
    co_await app_dialog::confirmedDelete(this, message, removeField, title);
}

// The area returns a text only on failure, and success shows no message. self is tested first
// because snack uses the section as its context.
QCoro::Task<> CustomFieldsInlineSection::toggleActive(qint64 id, bool active)
{
    QPointer self(this);
    const std::optional<QString> failure = co_await area_->setActive(id, active);
    if (self && failure)
        snack(*failure);
}

// step is -1 for up and 1 for down. The area receives the id, so the row's position at the time of
// the click does not matter here.
QCoro::Task<> CustomFieldsInlineSection::move(qint64 id, int step)
{
    QPointer self(this);
    const std::optional<QString> failure = co_await area_->move(id, step);
    if (self && failure)
        snack(*failure);
}
