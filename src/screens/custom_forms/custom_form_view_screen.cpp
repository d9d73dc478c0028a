/*
 * Shows the records of one custom form with a head, a map, filters, a table and a pager, and runs
 * the opening, deleting and downloading that start there. The records area holds the page, the
 * filters and the paging; the widgets write to it, and its changed signal leads to present(),
 * which picks the spinner, the failure or the content. The table is set up anew on each pass, but
 * the head and the filters only when a signature of the form changes, so that typing in a filter
 * is not interrupted. The search box and the filters share one timer. Coroutines here check a
 * QPointer after waiting, since the screen may have been closed meanwhile.
 */
#include "screens/custom_forms/custom_form_view_screen.h"

#include "api/api_exception.h"
#include "areas/custom_forms/custom_form_records.h"
#include "areas/custom_forms/custom_form_records_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/custom_forms/custom_forms_kit.h"
#include "screens/custom_forms/custom_forms_screen.h"
#include "screens/custom_forms/record_modal.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "screens/custom_forms/records_map.h"
#include "screens/custom_forms/record_inputs.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace custom_forms_common;
namespace rules = custom_form_records;

namespace {

// The key is the last part only: viewTr("yes") looks up "pages.custom_form_view.yes".
QString viewTr(const char *key) { return i18n::tr(QStringLiteral("pages.custom_form_view.") + QLatin1String(key)); }

TableCell mutedCell(const QString &text)
{
    TableCell cell = TableCell::of(text);
    cell.color = T::muted;
    return cell;
}

TableCell dashCell() { return mutedCell(i18n::kDash); }

// A cell whose text opens something of its own instead of the row.
TableCell linkCell(const QString &text, std::function<void(QWidget *)> open)
{
    TableCell cell = TableCell::of(text);
    cell.color = T::accent;
    cell.onTextTap = std::move(open);
    return cell;
}

// A cell that leads with a glyph in a colour (the swatch of a colour, a check, a pin).
CellPicture glyphPicture(const QString &icon, const QColor &color)
{
    // No url is set, so the fallback icon is the whole picture.
    CellPicture picture;
    picture.circle = false;
    picture.fallbackIcon = icon;
    picture.fallbackColor = color;
    return picture;
}

// The stored url goes through publicUrl() first, and a broken-image icon stands in where the
// picture cannot be shown.
CellPicture thumbPicture(const QString &url)
{
    CellPicture picture;
    picture.url = QUrl(CustomFormRecordsArea::publicUrl(url));
    picture.circle = false;
    picture.fallbackIcon = QStringLiteral("broken_image");
    return picture;
}

// Tells present() whether the head and the filters still fit the form. Fields 7 of type text and 9
// of type date add "|7:text|9:date" to the dumped form. The records are left out on purpose, so
// turning a page or searching leaves the signature as it was.
QString formSignature(const CustomFormRecordsPage &page)
{
    QString signature = QString::fromUtf8(json::dump(page.form));
    for (const CustomFormField &field : page.fields)
        signature += u'|' + QString::number(field.id) + u':' + field.fieldType;
    return signature;
}

QLabel *failureLabel(const QString &objectName)
{
    QLabel *label = plainLabel(QString(), 13.5);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Builds every widget once; later passes only fill, show or replace parts of them.
CustomFormViewScreen::CustomFormViewScreen(qint64 formId, QWidget *parent)
    : QWidget(parent), area_(new CustomFormRecordsArea(formId, this))
{
    setObjectName(QStringLiteral("customFormViewScreen"));
    // Starting a running timer again moves its end, so a burst of keystrokes leads to one search
    // after the last of them.
    debounce_.setSingleShot(true);
    // The text is read when the pause ends, not when a key was pressed. The screen's setFilter()
    // starts the same timer, so typing in the box and then in a filter within the pause still ends
    // in a single call.
    connect(&debounce_, &QTimer::timeout, this, [this] { area_->setSearch(search_->text()); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // present() picks the pages by number: 0 is the spinner, 1 the failure, 2 the content. They
    // must be added in this order.
    states_ = new QStackedWidget;
    outer->addWidget(states_);

    auto *loading = new QWidget;
    loading->setObjectName(QStringLiteral("cfViewLoading"));
    (new QVBoxLayout(loading))->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    states_->addWidget(loading);

    auto *failure = new QWidget;
    auto *failureColumn = new QVBoxLayout(failure);
    failureColumn->addStretch(1);
    failureIcon_ = iconLabel(QStringLiteral("error_outline"), T::muted, 36);
    failureIcon_->setObjectName(QStringLiteral("cfViewFailureIcon"));
    failureColumn->addWidget(failureIcon_, 0, Qt::AlignCenter);
    failureText_ = failureLabel(QStringLiteral("cfViewFailure"));
    failureColumn->addWidget(failureText_);
    retry_ = cfPrimaryBtn(QStringLiteral("cfViewRetry"), i18n::tr(QStringLiteral("common.retry")), QStringLiteral("refresh"));
    connect(retry_, &QPushButton::clicked, this, [this] { area_->refresh(); });
    failureColumn->addWidget(retry_, 0, Qt::AlignCenter);
    failureColumn->addStretch(1);
    states_->addWidget(failure);

    auto *content = new QWidget;
    auto *column = ui::bareColumn(content);
    headSlot_ = new QVBoxLayout;
    column->addLayout(headSlot_);

    auto *mapSlot = new QWidget;
    auto *mapColumn = new QVBoxLayout(mapSlot);
    mapColumn->setContentsMargins(20, 14, 20, 0);
    std::function<void(qint64)> openChip;
    // Without the right the map is given an empty function, so its entries have no record to open.
    if (canData())
        openChip = [this](qint64 id) { utils::detached(openFromMap(id), "record from the map"); };
    map_ = new RecordsMapCard(openChip);
    mapColumn->addWidget(map_);
    column->addWidget(mapSlot);

    auto *toolbar = new QFrame;
    toolbar->setObjectName(QStringLiteral("cfToolbar"));
    toolbar->setProperty("kind", QStringLiteral("card"));
    auto *toolColumn = new QVBoxLayout(toolbar);
    toolColumn->setContentsMargins(12, 10, 12, 10);
    auto *toolRow = new QHBoxLayout;
    toolRow->setSpacing(10);
    search_ = ui::searchField(QStringLiteral("cfRecordSearch"));
    search_->setPlaceholderText(viewTr("search_ph"));
    search_->setAccessibleName(viewTr("search_ph"));
    QAction *clear = ui::enableClearButton(search_);
    // Every typed change waits for the pause, one that empties the box too.
    connect(search_, &QLineEdit::textEdited, this, [this] { debounce_.start(kSearchPause); });
    // The clear button's search goes at once: queued, so it comes after the
    // box emptied and after the edit that reports it.
    connect(clear, &QAction::triggered, this, [this] {
        // The slot is queued, so the user may have typed again before it runs. That edit has
        // started the timer and will search by itself.
        if (!search_->text().isEmpty())
            return;
        // Emptying the box counted as an edit and started the timer; left running, it would send
        // the same empty search a second time.
        debounce_.stop();
        area_->setSearch(QString());
    }, Qt::QueuedConnection);
    toolRow->addWidget(search_, 1);
    filtersButton_ = cfSecondaryBtn(QStringLiteral("cfFiltersButton"), viewTr("filters"), QStringLiteral("filter_list"));
    connect(filtersButton_, &QPushButton::clicked, this, [this] {
        // Opening the panel changes nothing in the area, so no signal comes and present() has to
        // be called directly.
        filtersOpen_ = !filtersOpen_;
        present();
    });
    toolRow->addWidget(filtersButton_);
    // Holds the place in the row: present() puts a new badge where this one stands, and needs to
    // find it in the layout.
    filterCount_ = cfBadge(QString(), T::accent);
    filterCount_->setObjectName(QStringLiteral("cfFilterCount"));
    toolRow->addWidget(filterCount_);
    toolbarTotal_ = mutedLabel(QString(), 12.5);
    toolbarTotal_->setObjectName(QStringLiteral("cfToolbarTotal"));
    toolRow->addSpacing(2);
    toolRow->addWidget(toolbarTotal_);
    toolColumn->addLayout(toolRow);
    filterPanel_ = new QWidget;
    filterPanel_->setObjectName(QStringLiteral("cfFilterPanel"));
    filterSlot_ = new QVBoxLayout(filterPanel_);
    filterSlot_->setContentsMargins(0, 8, 0, 0);
    toolColumn->addWidget(filterPanel_);
    auto *toolSlot = new QWidget;
    auto *toolSlotColumn = new QVBoxLayout(toolSlot);
    toolSlotColumn->setContentsMargins(20, 14, 20, 0);
    toolSlotColumn->addWidget(toolbar);
    column->addWidget(toolSlot);

    auto *records = new QWidget;
    auto *recordsColumn = ui::bareColumn(records);
    reloading_ = new QProgressBar;
    reloading_->setObjectName(QStringLiteral("cfRecordsReloading"));
    // A range from 0 to 0 turns the bar into a busy indicator without a percentage.
    reloading_->setRange(0, 0);
    reloading_->setFixedHeight(2);
    reloading_->setTextVisible(false);
    recordsColumn->addWidget(reloading_);
    // presentRecords() picks these pages by number as well: 0 is the spinner, 1 the empty notice,
    // 2 the table.
    tableBody_ = new QStackedWidget;
    auto *tableLoading = new QWidget;
    (new QVBoxLayout(tableLoading))->addWidget(new ProgressSpinner(28), 0, Qt::AlignCenter);
    tableBody_->addWidget(tableLoading);
    tableBody_->addWidget(cfEmpty(QStringLiteral("cfRecordsEmpty"), QStringLiteral("inbox"), viewTr("empty")));
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("cfRecordsTable"));
    tableBody_->addWidget(table_);
    recordsColumn->addWidget(tableBody_, 1);

    auto *pager = new QFrame;
    pager->setObjectName(QStringLiteral("cfPager"));
    auto *pagerRow = ui::paddedRow(pager, {14, 8, 14, 8}, 10);
    pagerTotal_ = mutedLabel(QString(), 12.5);
    pagerTotal_->setObjectName(QStringLiteral("cfPagerTotal"));
    pagerRow->addWidget(pagerTotal_);
    PagingBarOptions pagerOptions{.pageSizes = {10, 25, 50, 100}, .wordButtons = true, .caption = &PagingBar::slashCaption};
    pagerOptions.names = {.previous = QStringLiteral("cfPagePrevious"), .text = QStringLiteral("cfPageText"),
                          .next = QStringLiteral("cfPageNext")};
    // Named so that its rows-per-page box is "cfPageSize".
    steps_ = new PagingBar(QStringLiteral("cfPage"), std::move(pagerOptions));
    // The bar only reports what is wanted. What it shows is set by presentPager() from the area.
    connect(steps_, &PagingBar::pageWanted, this, [this](int page) { area_->goToPage(page); });
    connect(steps_, &PagingBar::pageSizeWanted, this, [this](int size) { area_->setLimit(size); });
    pagerRow->addWidget(steps_, 1);
    recordsColumn->addWidget(pager);
    QWidget *recordsCard = cfPageCard(records);
    // This minimum is what makes the page scroll: the scroll area does not shrink its content
    // below it, so a low window moves the records down instead of squeezing them.
    recordsCard->setMinimumHeight(380);
    column->addWidget(recordsCard, 1);
    // The map and the filters take their room; the page scrolls when the records' is short.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("cfViewScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    states_->addWidget(scroll);

    connect(area_, &CustomFormRecordsArea::changed, this, &CustomFormViewScreen::present);
    // present() touches nearly all the widgets made above, so it comes after them. There is no
    // page yet, so it shows the spinner, and then the first request starts.
    present();
    area_->refresh();
}

// Without an app state there are no rights, so the answer is no.
bool CustomFormViewScreen::canManage() const
{
    const AppState *state = AppState::instance();
    return state && state->can(QStringLiteral("custom_forms.manage"));
}

// The right to manage forms includes working with their records; either of the two is enough.
bool CustomFormViewScreen::canData() const
{
    const AppState *state = AppState::instance();
    return state && (state->can(QStringLiteral("custom_forms.data.manage")) || canManage());
}

void CustomFormViewScreen::present()
{
    const std::optional<CustomFormRecordsPage> &page = area_->recordsPage();
    if (!page) {
        // No page, no error and no refusal is the moment before the first request, when
        // isLoading() may still be false. It counts as loading, or the failure page would flash up
        // with no text.
        const bool loading = area_->isLoading() || (!area_->error() && !area_->isForbidden());
        states_->setCurrentIndex(loading ? 0 : 1);
        const bool forbidden = area_->isForbidden();
        failureIcon_->setText(QString());
        failureIcon_->setPixmap(icons::icon(forbidden ? QStringLiteral("lock") : QStringLiteral("error_outline"), T::muted)
                                    .pixmap(36, 36));
        // A refusal takes precedence over an error text. Its retry button is hidden because asking
        // again does not grant the right.
        failureText_->setText(forbidden ? i18n::tr(QStringLiteral("common.access_denied")) : area_->error().value_or(QString()));
        retry_->setVisible(!forbidden);
        return;
    }
    states_->setCurrentIndex(2);
    // The relation filters list the related records once they have come.
    QString signature = formSignature(*page);
    for (const CustomFormField &field : page->fields) {
        // A relation whose options have not come adds "|0". Once 12 are there it adds "|12", the
        // signature differs, and the filters are rebuilt with the full list.
        if (field.fieldType == u"relation")
            signature += u'|' + QString::number(area_->relationOptions(field.relationFormId).size());
    }
    // A rebuild destroys the inputs, and with them the focus and the text cursor. Filter input
    // leads to a reload that ends up here, so without this check a filter would lose the cursor
    // while being typed in.
    if (signature != shownForm_) {
        shownForm_ = signature;
        presentForm(*page);
    }
    const bool hasFilters = !rules::filterableFields(page->fields).isEmpty();
    filtersButton_->setVisible(hasFilters);
    const int count = area_->activeFilterCount();
    // The count is shown by exchanging the badge for a new one under the same object name.
    Pill *badge = cfBadge(QString::number(count), T::accent);
    badge->setObjectName(QStringLiteral("cfFilterCount"));
    // replaceWidget() hands back the layout item of the old badge, which the caller must delete;
    // the badge itself is not part of it. The call starts at the toolbar's outer layout and by
    // default also searches nested ones, which is how it finds the badge in the row.
    delete filtersButton_->parentWidget()->layout()->replaceWidget(filterCount_, badge);
    filterCount_->deleteLater();
    filterCount_ = badge;
    // Comes after the exchange, which gives the badge its parent. A widget without a parent would
    // open as a window of its own when shown.
    badge->setVisible(hasFilters && count > 0);
    filterPanel_->setVisible(hasFilters && filtersOpen_);
    toolbarTotal_->setText(viewTr("total") + QStringLiteral(": ") + QString::number(page->total));
    // Hides the slot around the map and not just the map, so that the slot's margins go too.
    map_->parentWidget()->setVisible(page->mapEnabled());
    map_->setPoints(area_->mapPoints());
    presentRecords(*page);
    presentPager(*page);
}

// Both parts are thrown away and built again, so no pointer to a widget inside them may be kept
// across this call.
void CustomFormViewScreen::presentForm(const CustomFormRecordsPage &page)
{
    ui::clearLayout(headSlot_);
    headSlot_->addWidget(header(page));
    buildFilters(page);
}

// Also gives the table its accessible name, since the form's name is known only once a page has
// come.
QWidget *CustomFormViewScreen::header(const CustomFormRecordsPage &page)
{
    auto *titles = new QWidget;
    auto *column = ui::bareColumn(titles, 4);
    auto *nameRow = ui::rowIn(column, 10);
    nameRow->addWidget(iconLabel(cfIcon(page.formIcon()), T::accent, 22));
    ElidedLabel *name = elidedLine(page.formName(), 21, T::text, QFont::Bold);
    name->setObjectName(QStringLiteral("cfViewTitle"));
    table_->setAccessibleName(page.formName());
    nameRow->addWidget(name, 1);
    if (const std::optional<QString> description = page.formDescription()) {
        QLabel *line = mutedLabel(*description, 12.5);
        line->setObjectName(QStringLiteral("cfViewDescription"));
        line->setWordWrap(true);
        // Limits a long description to about two lines: a line spacing of 16 gives 16 * 2 + 2 = 34
        // pixels.
        line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(line);
    }

    QList<QWidget *> actions;
    if (canManage()) {
        QPushButton *settings = cfSecondaryBtn(QStringLiteral("cfViewSettings"), cfTr("settings"), QStringLiteral("build"));
        connect(settings, &QPushButton::clicked, this, [this] { openDesigner(); });
        actions.append(settings);
    }
    if (canData()) {
        QPushButton *add = cfPrimaryBtn(QStringLiteral("cfAddRecord"), viewTr("add_record"), QStringLiteral("add"));
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(openRecord(std::nullopt), "new record"); });
        actions.append(add);
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("cfViewRefresh"), QStringLiteral("refresh"),
                                          i18n::tr(QStringLiteral("common.refresh")), ui::IconTone::muted);
    connect(refresh, &QToolButton::clicked, this, [this] { area_->refresh(); });
    actions.append(refresh);
    return cfPageHead(titles, actions, 700);
}

// The inputs take their starting values from the area's filters. A rebuild therefore keeps what
// was entered, and a rebuild after clearing shows empty inputs.
void CustomFormViewScreen::buildFilters(const CustomFormRecordsPage &page)
{
    ui::clearLayout(filterSlot_);
    auto *items = new QWidget;
    auto *flow = ui::paddedFlow(items, {}, 12, 12);
    for (const CustomFormField &field : rules::filterableFields(page.fields)) {
        QWidget *item = filterItem(field);
        // One width for all items makes them line up in columns when the flow wraps.
        item->setFixedWidth(230);
        flow->addWidget(item);
    }
    filterSlot_->addWidget(items);
    QPushButton *clear = cfSecondaryBtn(QStringLiteral("cfClearFilters"), viewTr("clear_filters"), QStringLiteral("rotate_left"));
    connect(clear, &QPushButton::clicked, this, [this] { clearFilters(); });
    filterSlot_->addWidget(clear, 0, Qt::AlignRight);
}

// A type with fixed choices only adds to the items and leaves control null, and the dropdown is
// then made near the end. Ranges and free text make their own control. A type not named here gets
// the free text line.
QWidget *CustomFormViewScreen::filterItem(const CustomFormField &field)
{
    const QString key = field.fieldKey;
    const Json &value = rules::valueAt(area_->filters(), key);
    const QString type = field.fieldType;
    QWidget *control = nullptr;
    // The "any" entry carries empty text, and an invalid choice is turned into the same, so both
    // store an empty filter value.
    const auto choose = [this, key](const QVariant &chosen) { setFilter(key, chosen.isValid() ? chosen.toString() : QString()); };
    QList<CfItem> items = {{QString(), viewTr("filter_any")}};
    if (type == u"select" || type == u"multiselect" || type == u"radio") {
        // The choice itself is stored as the filter value; its label is only what the user reads.
        for (const QString &choice : field.choices())
            items.append({choice, models::textForm(field.choiceLabel(Json(choice)))});
    } else if (type == u"checkbox") {
        // "0" is a filter of its own, for records that are not checked. It differs from the empty
        // text of "any", which does not filter by this field.
        items.append({QStringLiteral("1"), viewTr("yes")});
        items.append({QStringLiteral("0"), viewTr("filter_no")});
    } else if (type == u"relation") {
        for (const rules::RelationOption &option : area_->relationOptions(field.relationFormId))
            items.append({QString::number(option.id), option.label});
    } else if (type == u"rating" || type == u"number" || type == u"decimal" || type == u"money") {
        control = rangeFilter(field, "min", "max", false);
    } else if (type == u"date" || type == u"datetime") {
        control = rangeFilter(field, "from", "to", true);
    } else {
        // textEdited reports only what the user types, so the starting text set here does not
        // start a search.
        auto *line = new QLineEdit(models::asString(value));
        line->setPlaceholderText(viewTr("search_ph"));
        connect(line, &QLineEdit::textEdited, this, [this, key](const QString &text) { setFilter(key, text); });
        control = line;
    }
    if (!control)
        control = cfDropdown(QString(), items, models::asString(value), choose);
    control->setObjectName(QStringLiteral("cfFilter_") + key);
    return ui::labeled(field.label, control);
}

// A range is stored as one object under the field's key, with a text for each bound: 5 to 20
// becomes {"min": "5", "max": "20"}, and dates use "from" and "to". The inputs keep the low and
// high pointers for as long as they live, so callers must pass string literals.
QWidget *CustomFormViewScreen::rangeFilter(const CustomFormField &field, const char *low, const char *high, bool dates)
{
    const QString key = field.fieldKey;
    auto *pair = new QWidget;
    auto *row = ui::bareRow(pair, 6);
    for (const char *bound : {low, high}) {
        // Compares the pointers and not the letters, which is enough because bound is a copy of
        // either low or high.
        const QString hint = viewTr(bound == low ? "filter_from" : "filter_to");
        const Json &range = rules::valueAt(area_->filters(), key);
        const QString shown = models::asString(models::member(range, bound));
        // Each bound changes its own member of the range as it is then.
        const auto store = [this, key, bound](const QString &text) {
            Json next = rules::valueAt(area_->filters(), key);
            // Before the first bound is entered there is no object to write into. Typing 5 as the
            // minimum makes {"min": "5"}, and a maximum typed later is added to that.
            if (!next.is_object())
                next = Json::object();
            // Emptying a bound stores an empty text under its name; the member stays in the
            // object.
            next[bound] = text;
            setFilter(key, next);
        };
        QWidget *input = nullptr;
        if (dates) {
            input = new DatePickField(shown, store, hint);
        } else {
            auto *line = new QLineEdit(shown);
            line->setPlaceholderText(hint);
            line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            connect(line, &QLineEdit::textEdited, this, store);
            input = line;
        }
        input->setObjectName(QStringLiteral("cfFilter_") + key + u'_' + QLatin1String(bound));
        input->setAccessibleName(field.label + u' ' + hint);
        row->addWidget(input, 1);
    }
    return pair;
}

void CustomFormViewScreen::presentRecords(const CustomFormRecordsPage &page)
{
    // The thin bar runs only above records that are already shown. With none to show, the spinner
    // of the body takes its place.
    reloading_->setVisible(area_->isLoading() && !page.records.isEmpty());
    if (page.records.isEmpty()) {
        // No records while loading means not known yet; only after the load is the form called
        // empty.
        tableBody_->setCurrentIndex(area_->isLoading() ? 0 : 1);
        return;
    }
    tableBody_->setCurrentIndex(2);
    // These are the fields for the list, which rules::listFields() picks, and not all the fields
    // of the form.
    const QList<CustomFormField> fields = rules::listFields(page.fields);
    const bool data = canData();
    // One copy of the page for every column's cells, not one per column.
    const auto shared = std::make_shared<const CustomFormRecordsPage>(page);
    TableSetup<CustomFormRecord> setup;
    setup.rows = page.records;
    setup.columns.append({QStringLiteral("#"), [](const CustomFormRecord &r) { return mutedCell(QString::number(r.id)); },
                          false, 70.0});
    for (const CustomFormField &field : fields) {
        // The field is captured by value, because the loop variable is gone when the table asks
        // for its cells.
        setup.columns.append({field.label, [this, shared, field](const CustomFormRecord &r) {
                                  return cell(*shared, field, r.at(field.fieldKey));
                              }});
    }
    setup.columns.append({viewTr("col_created"),
                          [](const CustomFormRecord &r) { return mutedCell(cfShortDate(r.createdAt)); }});
    const auto actionsOf = [this](const CustomFormRecord &r) {
        // The actions run on a later tap, when the reference the table passed may no longer hold,
        // so they keep a copy of the record.
        const CustomFormRecord record = r;
        return QList<CellAction>{
            {QStringLiteral("edit"), T::muted, i18n::tr(QStringLiteral("common.edit")),
             [this, record] { utils::detached(openRecord(record), "edit record"); }},
            {QStringLiteral("delete_outline"), palette::red, i18n::tr(QStringLiteral("common.delete")),
             [this, id = r.id] { utils::detached(deleteRecord(id), "delete record"); }},
        };
    };
    // Without the right to the data there is neither an action column nor a tap on the row, and
    // the cards below follow the same flag.
    if (data) {
        setup.columns.append({QString(), [actionsOf](const CustomFormRecord &r) { return TableCell::ofActions(actionsOf(r)); },
                              false, 96.0});
        setup.onRowTap = [this](const CustomFormRecord &r) { utils::detached(openRecord(r), "edit record"); };
    }
    setup.rowName = [shared](const CustomFormRecord &r) { return rules::recordName(rules::recordLabel(*shared, r), r.id); };
    setup.cardBuilder = [this, shared, fields, data, actionsOf](const CustomFormRecord &r) -> QWidget * {
        const CustomFormRecordsPage &page = *shared;
        QStringList lines;
        // A card shows at most the first three list fields; mid() simply returns fewer when there
        // are fewer. The texts come from cell(), so a value reads the same in a card and in the
        // table.
        for (const CustomFormField &field : fields.mid(0, 3))
            lines.append(field.label + QStringLiteral(": ") + cell(page, field, r.at(field.fieldKey)).text);
        lines.append(u'#' + QString::number(r.id) + QStringLiteral(" · ") + cfShortDate(r.createdAt));
        const QString name = rules::recordName(rules::recordLabel(page, r), r.id);
        QList<QWidget *> trailing;
        std::function<void()> tap;
        if (data) {
            for (const CellAction &action : actionsOf(r)) {
                QToolButton *button = cfIconBtn(QStringLiteral("cfCardAction"), action.icon, action.tooltip, action.onTap, action.color);
                // Each card repeats the same buttons, so they are named after their record to be
                // told apart.
                ui::nameForRow(button, name);
                trailing.append(button);
            }
            const CustomFormRecord record = r;
            tap = [this, record] { utils::detached(openRecord(record), "edit record"); };
        }
        QFrame *card = cfListCard(nullptr, rules::recordLabel(page, r), lines.join(QStringLiteral("  ·  ")), trailing, tap);
        card->setAccessibleName(name);
        return card;
    };
    table_->configure(std::move(setup));
}

// Turns a stored value into what its field type shows. Blank values leave at once with a dash, so
// the branches below deal only with values that are there. A type without a branch is shown as
// plain text.
TableCell CustomFormViewScreen::cell(const CustomFormRecordsPage &page, const CustomFormField &field, const Json &value)
{
    if (rules::isBlank(value))
        return dashCell();
    const QString type = field.fieldType;
    const QString text = models::textForm(value);
    if (type == u"textarea")
        return TableCell::of(rules::textareaText(text));
    if (type == u"url" || type == u"email" || type == u"phone") {
        // A web address is opened as it stands; the others get their scheme in front, so the phone
        // number 123 opens "tel:123".
        const QString target = type == u"url" ? text : (type == u"email" ? QStringLiteral("mailto:") : QStringLiteral("tel:")) + text;
        return linkCell(text, [target](QWidget *table) { cfOpenUrl(table, target); });
    }
    if (type == u"checkbox") {
        // An unchecked box looks the same as a missing value: both are a dash.
        if (!models::asBool(value))
            return dashCell();
        // The tick is only a picture, so the tooltip puts the answer into words.
        TableCell cell = TableCell::of(QString());
        cell.picture = glyphPicture(QStringLiteral("check"), palette::green);
        cell.tooltip = viewTr("yes");
        return cell;
    }
    // A multiselect holds several choices and is passed on whole. A single choice goes through its
    // text form first, so a stored number 3 is looked up as "3".
    if (type == u"select" || type == u"radio" || type == u"multiselect")
        return TableCell::of(rules::choiceText(field, type == u"multiselect" ? value : Json(text)));
    if (type == u"money" || type == u"decimal") {
        // A text that does not read as a number is shown unchanged and not dropped.
        const std::optional<double> number = models::parseDoubleLiteral(text);
        return TableCell::of(number ? rules::formatNumber(*number) : text);
    }
    if (type == u"gps") {
        // A value that yields no point is shown as a dash, so the link below always has
        // coordinates.
        const std::optional<rules::GeoPoint> point = rules::gpsOf(value);
        if (!point)
            return dashCell();
        const QString link = rules::webMapLink(*point);
        TableCell cell = linkCell(rules::gpsText(*point), [link](QWidget *table) { cfOpenUrl(table, link); });
        cell.picture = glyphPicture(QStringLiteral("location_on"), T::accent);
        // The same as a button, for the keyboard and screen readers.
        cell.actions.append({QStringLiteral("open_in_new"), T::muted, QStringLiteral("OpenStreetMap"),
                             [this, link] { cfOpenUrl(this, link); }});
        return cell;
    }
    if (type == u"image" || type == u"gallery") {
        // An image that is not an object is passed on as null, which leaves no url and ends in the
        // dash below. A gallery goes through as it is.
        const rules::GalleryCell gallery = rules::galleryCell(type == u"image" && !value.is_object() ? Json() : value);
        if (gallery.firstUrl.isEmpty() && type == u"image")
            return dashCell();
        // The text counts the pictures beyond the one shown: with more at 3 it is "+3", and with 0
        // it stays empty.
        TableCell cell = mutedCell(gallery.more > 0 ? u'+' + QString::number(gallery.more) : QString());
        if (!gallery.firstUrl.isEmpty())
            cell.picture = thumbPicture(gallery.firstUrl);
        return cell;
    }
    if (type == u"file") {
        const std::optional<rules::FileRef> file = rules::fileOf(value);
        if (!file)
            return dashCell();
        // Copies the url and the name, because the tap comes after this cell's value may have been
        // replaced. A file without a name passes an empty one, and downloadFile() then proposes
        // its own.
        const auto download = [this, url = file->url, name = file->name.value_or(QString())] {
            utils::detached(downloadFile(url, name), "record file");
        };
        TableCell cell = linkCell(file->name.value_or(viewTr("file")), [download](QWidget *) { download(); });
        cell.picture = glyphPicture(QStringLiteral("attach_file"), T::accent);
        cell.actions.append({QStringLiteral("download"), T::muted, i18n::tr(QStringLiteral("common.download")), download});
        return cell;
    }
    // The value refers to other records; the texts to show for them come along with the page.
    if (type == u"relation")
        return TableCell::of(rules::relationText(page.relationLabels, value));
    if (type == u"rating") {
        // The field's options say how many stars there are. A rating of 3 out of 5 draws three
        // filled and 5 - 3 = 2 empty ones. The clamp keeps both counts from going below zero: 7
        // out of 5 draws five filled and none empty, while the tooltip still says "7 / 5".
        const int stars = rules::starCount(field.options);
        const int rating = int(models::asInt(value));
        TableCell cell = TableCell::of(QString(std::clamp(rating, 0, stars), QChar(0x2605))
                                       + QString(stars - std::clamp(rating, 0, stars), QChar(0x2606)));
        cell.color = palette::amber;
        cell.tooltip = QString::number(rating) + QStringLiteral(" / ") + QString::number(stars);
        return cell;
    }
    if (type == u"color") {
        TableCell cell = mutedCell(text);
        // A text that is no colour gets a transparent square, and the text beside it still shows
        // what was stored.
        cell.picture = glyphPicture(QStringLiteral("square"), rules::parseColor(text).value_or(QColor(Qt::transparent)));
        return cell;
    }
    return TableCell::of(text);
}

// The page number and the size are taken from the area on each pass, so the bar shows what is in
// force and not just what was last clicked.
void CustomFormViewScreen::presentPager(const CustomFormRecordsPage &page)
{
    pagerTotal_->setText(viewTr("total") + QStringLiteral(": ") + QString::number(page.total));
    steps_->follow(area_->list());
    steps_->showPageSize(area_->limit());
}

// The value goes into the area at once, and only the timer waits. The inputs of a range depend on
// this: each reads the stored range before changing it, so a minimum and a maximum typed within
// one pause are both kept.
void CustomFormViewScreen::setFilter(const QString &key, Json value)
{
    area_->setFilter(key, std::move(value));
    debounce_.start(kFilterPause);
}

void CustomFormViewScreen::clearFilters()
{
    // A filter typed just before would otherwise still set off its delayed search after the
    // clearing.
    debounce_.stop();
    area_->clearFilters();
    // Clearing does not change the form's signature, so present() would leave the inputs alone
    // with their old texts. They are rebuilt here from the emptied filters.
    if (const std::optional<CustomFormRecordsPage> &page = area_->recordsPage())
        buildFilters(*page);
}

void CustomFormViewScreen::openDesigner()
{
    // cfOpenPage() is given only the name of the page, so the form to open is left in a static
    // member, and has to be there before the page opens.
    CustomFormsScreen::pendingDesignerFormId = area_->formId();
    cfOpenPage(QStringLiteral("custom-forms"));
}

// No record means a new one. The record is taken by value, so it stays intact while the dialog is
// open even if the area loads another page.
QCoro::Task<> CustomFormViewScreen::openRecord(std::optional<CustomFormRecord> record)
{
    QPointer self(this);
    const std::optional<CustomFormRecordsPage> &page = area_->recordsPage();
    if (!page)
        co_return;
    const bool saved = co_await record_modal::open(this, area_, page->fields, std::move(record), page->relationLabels);
    // The pointer is tested first, as nothing of the screen may be used once it is gone. A dialog
    // closed without saving ends here, with no message and no reload.
    if (!self || !saved)
        co_return;
    cfToast(this, viewTr("saved"));
    area_->refresh();
}

// The map can name a record that is not on the loaded page. The loaded records are tried first,
// which spares a request; otherwise the record is fetched on its own.
QCoro::Task<> CustomFormViewScreen::openFromMap(qint64 recordId)
{
    QPointer self(this);
    const std::optional<CustomFormRecordsPage> &page = area_->recordsPage();
    if (!page)
        co_return;
    for (const CustomFormRecord &record : page->records) {
        if (record.id == recordId) {
            // The page may be replaced while the dialog is open, which would leave this loop on a
            // list that is gone. openRecord() takes its own copy, and the return right after keeps
            // the loop from going on.
            co_await openRecord(record);
            co_return;
        }
    }
    const Fetched<CustomFormRecord> fetched = co_await area_->fetchRecord(recordId);
    if (!self)
        co_return;
    // A failed fetch opens no dialog; its reason is shown as an error instead.
    if (!fetched.ok()) {
        cfToast(this, *fetched.failure, true);
        co_return;
    }
    co_await openRecord(fetched.value);
}

// Deletes in up to two steps. The first request passes false; if the answer is that other records
// refer to this one, the user is shown those references and asked again, and only a second yes
// repeats the request with true.
QCoro::Task<> CustomFormViewScreen::deleteRecord(qint64 recordId)
{
    QPointer self(this);
    // Both questions share these options, so the second has the same title and danger look as the
    // first.
    const app_dialog::ConfirmOptions options{.title = viewTr("delete_record_title"), .type = ConfirmType::danger};
    const QString confirm = i18n::tr(QStringLiteral("common.delete"));
    const QString question = viewTr("delete_confirm");
    // The pointer is tested after the answer and not before the question, because the screen can
    // be closed while the dialog waits.
    if (!co_await app_dialog::showAppConfirm(this, question, confirm, options) || !self)
        co_return;
    CustomFormRecordsArea::RecordDelete done = co_await area_->deleteRecord(recordId, false);
    if (!self)
        co_return;
    if (done.outcome == CustomFormRecordsArea::DeleteOutcome::referenced) {
        const i18n::TrArgs refs = {{QStringLiteral("refs"), done.text}};
        const QString message = i18n::trv(QStringLiteral("pages.custom_form_view.referenced_confirm"), refs);
        if (!co_await app_dialog::showAppConfirm(this, message, confirm, options) || !self)
            co_return;
        done = co_await area_->deleteRecord(recordId, true);
        if (!self)
            co_return;
    }
    // Reads the outcome of the last request made, which is the repeated one if there were two. A
    // refusal brings its own text, shown as an error.
    if (done.outcome == CustomFormRecordsArea::DeleteOutcome::deleted)
        cfToast(this, viewTr("deleted"));
    else if (done.outcome == CustomFormRecordsArea::DeleteOutcome::refused)
        cfToast(this, done.text, true);
}

// The url and the name are copies owned by the coroutine, so a redraw of the table during the
// download does not affect them.
QCoro::Task<> CustomFormViewScreen::downloadFile(QString url, QString name)
{
    QPointer self(this);
    const Fetched<QByteArray> bytes = co_await CustomFormRecordsArea::download(url);
    if (!self)
        co_return;
    if (!bytes.ok()) {
        cfToast(this, *bytes.failure, true);
        co_return;
    }
    // A failed download comes back as a value and is dealt with above; the exceptions caught here
    // come from saving the file.
    try {
        const QString title = i18n::tr(QStringLiteral("common.download"));
        const QString proposed = name.isEmpty() ? QStringLiteral("file") : name;
        co_await file_dialogs::saveBytes(this, title, proposed, bytes.value);
    } catch (const std::exception &e) {
        // The save dialog may have outlasted the screen, so an error is shown only if there is
        // still a screen to show it on.
        if (self)
            cfToast(this, api::failureText(e), true);
    }
}
