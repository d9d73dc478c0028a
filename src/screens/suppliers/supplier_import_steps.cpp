/*
 * Builds what the import wizard shows: the row of numbered dots, the two form steps and the
 * result. Controls pass edits to the SupplierImportArea, and a step's refresh reads the area back
 * to set its dropdowns, tiles and notices. Nothing here calls refresh after an edit; the screen
 * does so when the area signals a change. Picking a file, previewing and committing are callbacks
 * handed in by the screen. StepOne lasts as long as the page, while StepTwo and the result view
 * are made for one preview and one result.
 */
#include "screens/suppliers/supplier_import_steps.h"

#include "ui/boxes.h"
#include "widgets/supplier_kit.h"

#include "areas/suppliers/supplier_import_area.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "ui/width_grid.h"
#include "widgets/pill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace supplier_import;

namespace {

constexpr int kMappingGap = 11;
constexpr int kDot = 28;

QLabel *hintLine(const QString &text)
{
    QLabel *label = mutedLabel(text, 12.5);
    label->setWordWrap(true);
    return label;
}

QLabel *boldCaption(const QString &text) { return wrappedLabel(text, 13.5, QFont::Bold); }


QString css(const QColor &color) { return theme::css(color); }

// A tinted box of lines, each behind an error mark; red for problems that
// stop the commit, amber for warnings.
QWidget *warnBox(const QString &name, const QStringList &lines, bool danger, const QString &title = QString())
{
    // The one colour serves at 8 % for the fill, at 45 % for the edge and in full for the text and
    // marks. The box's name also names its lines: supMappingProblems gives supMappingProblemsLine.
    const QColor color = danger ? palette::red : palette::amber;
    QFrame *box = ui::roundedBox(name, theme::withOpacity(color, 0.08), theme::withOpacity(color, 0.45), 10);
    auto *column = ui::paddedColumn(box, {12, 10, 12, 10}, 6);
    const QString coloured = QStringLiteral("color: %1; background: transparent; border: none;").arg(css(color));
    if (!title.isEmpty()) {
        QLabel *heading = wrappedLabel(title, 13, QFont::Bold);
        heading->setStyleSheet(coloured);
        column->addWidget(heading);
    }
    for (const QString &line : lines) {
        auto *row = ui::rowIn(column, 8);
        row->addWidget(iconLabel(QStringLiteral("error_outline"), color, 16), 0, Qt::AlignTop);
        QLabel *text = wrappedLabel(line, 12.5);
        text->setObjectName(name + QStringLiteral("Line"));
        text->setStyleSheet(coloured);
        row->addWidget(text, 1);
    }
    return box;
}

// The notice of the columns no field takes: a count and a chip per column.
QWidget *ignoredBox(const QStringList &columns)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("supIgnoredColumns"));
    // The rule is bound to the object name, so the tint and the rounded corners stay on the box
    // and do not spread to the labels inside it.
    box->setStyleSheet(QStringLiteral("#supIgnoredColumns { background: %1; border-radius: 10px; }")
                           .arg(css(theme::withOpacity(T::accent, 0.08))));
    auto *column = ui::paddedColumn(box, {12, 10, 12, 10}, 8);
    auto *head = ui::rowIn(column, 8);
    head->addWidget(iconLabel(QStringLiteral("info_outline"), T::accent, 18));
    QLabel *count = wrappedLabel(i18n::trv(QStringLiteral("sup.imp_ignored_columns_x"),
                                           {{QStringLiteral("count"), int(columns.size())}}),
                                 13, QFont::Bold);
    count->setObjectName(QStringLiteral("supIgnoredCount"));
    count->setStyleSheet(QStringLiteral("color: %1;").arg(css(T::accent)));
    head->addWidget(count, 1);
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6, 6);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    for (const QString &name : columns) {
        QLabel *chip = plainLabel(name, 12);
        chip->setObjectName(QStringLiteral("supIgnoredChip"));
        chip->setFont(mono);
        chip->setStyleSheet(QStringLiteral("#supIgnoredChip { background: %1; border: 1px solid %2; border-radius: 8px; padding: 2px 8px; }")
                                .arg(css(T::card), css(T::border)));
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    column->addWidget(hintLine(i18n::tr("sup.imp_ignored_columns_hint")));
    return box;
}

// Value and shown text are the same here, so what the dropdown hands back is the text itself, such
// as USD.
QList<SupDropdownItem> textItems(const QStringList &texts)
{
    QList<SupDropdownItem> items;
    for (const QString &text : texts)
        items.append({text, text});
    return items;
}

QWidget *resultTile(const QString &name, qint64 value, const QString &label)
{
    QFrame *tile = ui::roundedBox(name, T::field, T::border, 10);
    auto *column = ui::paddedColumn(tile, {12, 12, 12, 12}, 2);
    QLabel *number = plainLabel(QString::number(value), 24, QFont::Bold);
    number->setObjectName(QStringLiteral("supResultNumber"));
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    QLabel *caption = mutedLabel(label, 12);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return tile;
}

} // namespace

namespace supplier_import {

// The breakpoints of the mapping grid, in pixels of the width its layout passes in: 820 gives
// three columns, 819 and 540 give two, 539 gives one. The tests run from wide to narrow, so the
// first one met decides.
int mappingColumns(int width) { return width >= 820 ? 3 : width >= 540 ? 2 : 1; }

// ---- Stepper -----------------------------------------------------------------------------

Stepper::Stepper(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("supStepper"));
    auto *row = ui::paddedRow(this, {0, 4, 0, 4}, 8);
    const QStringList keys = {QStringLiteral("sup.x_type_file"), QStringLiteral("sup.imp_step_mapping"),
                              QStringLiteral("sup.imp_step_result")};
    for (int i = 0; i < keys.size(); ++i) {
        // A line goes before each dot but the first, so three steps get two lines. Only the lines
        // have a stretch factor: they share the spare width while dots and labels keep theirs.
        if (i > 0) {
            auto *line = new QFrame;
            line->setProperty("kind", QStringLiteral("divider"));
            line->setFixedHeight(1);
            line->setMinimumWidth(24);
            row->addWidget(line, 1);
        }
        auto *dot = new QLabel;
        dot->setObjectName(QStringLiteral("supStepDot"));
        dot->setFixedSize(kDot, kDot);
        dot->setAlignment(Qt::AlignCenter);
        dot->setFont(theme::font(13, QFont::Bold));
        row->addWidget(dot);
        QLabel *label = plainLabel(i18n::tr(keys.at(i)), 13, QFont::DemiBold);
        label->setObjectName(QStringLiteral("supStepLabel"));
        row->addWidget(label);
        dots_.append(dot);
        labels_.append(label);
    }
    // The dots have neither number nor colours until setStep gives them, so this must follow the
    // loop that fills dots_ and labels_.
    setStep(1);
}

// Steps count from 1, the lists from 0. For step 2, dot 1 turns green with a tick, dot 2 takes the
// accent colour and its number, and dot 3 stays a plain card with a grey number. Every dot is set
// again on each call, so going back from step 2 to 1 also takes the tick away. Only the current
// label has the full text colour; finished steps are as muted as coming ones. At step 3 the last
// dot is the current one and shows 3, not a tick.
void Stepper::setStep(int step)
{
    for (int i = 0; i < dots_.size(); ++i) {
        const int number = i + 1;
        QLabel *dot = dots_.at(i);
        QString fill, edge, ink;
        if (number < step) {
            fill = css(palette::green);
            edge = fill;
            ink = QStringLiteral("white");
            dot->setText(QStringLiteral("\u2713"));
        } else if (number == step) {
            fill = css(T::accent);
            edge = fill;
            ink = QStringLiteral("white");
            dot->setText(QString::number(number));
        } else {
            fill = css(T::card);
            edge = css(T::border);
            ink = css(T::muted);
            dot->setText(QString::number(number));
        }
        // A radius of half the side, 28 / 2 = 14 px, turns the square label into a circle.
        dot->setStyleSheet(QStringLiteral("#supStepDot { background: %1; border: 1px solid %2; border-radius: %3px; color: %4; }")
                               .arg(fill, edge, QString::number(kDot / 2), ink));
        labels_.at(i)->setStyleSheet(QStringLiteral("color: %1;").arg(css(number == step ? T::text : T::muted)));
    }
}

// ---- Step 1 ------------------------------------------------------------------------------

StepOne::StepOne(SupplierImportArea *area, std::function<void()> pickFile, std::function<void()> preview,
                 QWidget *parent)
    : QWidget(parent), area_(area)
{
    setObjectName(QStringLiteral("supImportStepOne"));
    QVBoxLayout *column = ui::bareColumn(this, 16);
    column->addWidget(destinationCard());
    column->addWidget(fileCard(std::move(pickFile), std::move(preview)));
    // Comes last because it touches the widgets of both cards: the dropdowns start without items
    // and the drop zone without text, icon or style.
    refresh();
}

// Both dropdowns are created empty and get their items from refresh. A cleared choice reaches the
// area as an empty string, the same value the prompt entry carries. The callbacks hold the area's
// pointer, so the area must live at least as long as these widgets; on the import page both are
// children of the screen.
QWidget *StepOne::destinationCard()
{
    auto *body = new QWidget;
    QVBoxLayout *column = ui::bareColumn(body, 12);
    column->addWidget(new SupSectionTitle(QStringLiteral("local_shipping"), i18n::tr("sup.imp_destination_title")));
    column->addWidget(hintLine(i18n::tr("sup.imp_destination_hint")));
    SupplierImportArea *area = area_;
    supplier_ = new SupDropdown(i18n::tr("sup.imp_supplier"), QString(), {},
                                [area](const std::optional<QString> &v) { area->chooseSupplier(v.value_or(QString())); });
    supplier_->combo()->setObjectName(QStringLiteral("supImportSupplier"));
    priceList_ = new SupDropdown(i18n::tr("sup.share_price_list_label"), QString(), {},
                                 [area](const std::optional<QString> &v) { area->choosePriceList(v.value_or(QString())); });
    priceList_->combo()->setObjectName(QStringLiteral("supImportPriceList"));
    column->addWidget(new SupFormGrid({supplier_, priceList_}, 2));
    // The text goes one way: it is read from the area once, here, and then each edit is passed on.
    // The refresh that follows an edit only shows or hides the field, so it does not rewrite the
    // text under the user's cursor.
    newName_ = new SupTextField(i18n::tr("sup.imp_new_price_list_name"), area_->newPriceListName(),
                                i18n::tr("sup.imp_new_price_list_placeholder"));
    newName_->line()->setObjectName(QStringLiteral("supImportNewName"));
    connect(newName_, &SupTextField::textEdited, this, [area](const QString &text) { area->setNewPriceListName(text); });
    column->addWidget(newName_);
    return new SupCard(body);
}

// The preview button is not tied to the state of the form: it runs the callback whatever is
// chosen, and the screen shows the failure text if the area answers with one.
QWidget *StepOne::fileCard(std::function<void()> pickFile, std::function<void()> preview)
{
    auto *body = new QWidget;
    QVBoxLayout *column = ui::bareColumn(body, 12);
    column->addWidget(new SupSectionTitle(QStringLiteral("upload_file"), i18n::tr("sup.imp_file_title")));
    column->addWidget(hintLine(i18n::tr("sup.imp_file_hint")));

    dropZone_ = new QFrame;
    dropZone_->setObjectName(QStringLiteral("supImportDropZone"));
    dropZone_->setMinimumHeight(120);
    auto *zone = ui::paddedColumn(dropZone_, {16, 18, 16, 18}, 6);
    zone->addStretch();
    // Icon, title and hint stay blank here, since they depend on whether a file is picked; refresh
    // fills them. The stretches above and below keep the three in the middle when the zone is
    // taller than they are.
    dropIcon_ = new QLabel;
    dropIcon_->setFixedSize(36, 36);
    zone->addWidget(dropIcon_, 0, Qt::AlignHCenter);
    dropTitle_ = plainLabel(QString(), 14, QFont::DemiBold);
    dropTitle_->setObjectName(QStringLiteral("supImportDropTitle"));
    dropTitle_->setAlignment(Qt::AlignCenter);
    dropTitle_->setWordWrap(true);
    zone->addWidget(dropTitle_);
    dropHint_ = mutedLabel(QString(), 12);
    dropHint_->setObjectName(QStringLiteral("supImportDropHint"));
    dropHint_->setAlignment(Qt::AlignCenter);
    zone->addWidget(dropHint_);
    zone->addStretch();
    // The frame is no button, so the click comes from the feedback attached to it; a click on the
    // zone runs the file picker.
    HoverFeedback *feedback = HoverFeedback::attach(dropZone_, 12);
    connect(feedback, &HoverFeedback::clicked, this, [pickFile] { pickFile(); });
    column->addWidget(dropZone_);

    SupplierImportArea *area = area_;
    // Needs no member, as refresh does not touch it: it starts with the area's row number and then
    // sends the raw text on each edit. Reading that text as a number is left to the area, which
    // also gets the half-typed or empty states.
    auto *headerRow = new SupTextField(i18n::tr("sup.imp_header_row"), QString::number(area_->headerRow()), QString(),
                                       SupTextField::Keys::number);
    headerRow->line()->setObjectName(QStringLiteral("supImportHeaderRow"));
    connect(headerRow, &SupTextField::textEdited, this, [area](const QString &text) { area->setHeaderRowText(text); });

    // Dropdown and lock note share one cell, so the note appears right under the currency and the
    // grid keeps its three cells whether it shows or not.
    auto *currencyCell = new QWidget;
    QVBoxLayout *currencyColumn = ui::bareColumn(currencyCell, 4);
    currency_ = new SupDropdown(i18n::tr("sup.imp_default_currency"), QString(), {},
                                [area](const std::optional<QString> &v) { area->setCurrency(v); });
    currency_->combo()->setObjectName(QStringLiteral("supImportCurrency"));
    currencyColumn->addWidget(currency_);
    lockNote_ = mutedLabel(QString(), 11.5);
    lockNote_->setObjectName(QStringLiteral("supImportCurrencyLocked"));
    lockNote_->setWordWrap(true);
    currencyColumn->addWidget(lockNote_);

    // The cell keeps its place in the grid while it has no choice to offer.
    auto *sheetCell = new QWidget;
    // A missing value is dropped here and the area keeps its sheet, unlike the supplier and price
    // list, where it is passed on as an empty string. The currency callback hands on the optional
    // itself.
    sheet_ = new SupDropdown(i18n::tr("sup.imp_sheet"), QString(), {}, [area](const std::optional<QString> &v) {
        if (v)
            area->setSheetName(*v);
    });
    sheet_->combo()->setObjectName(QStringLiteral("supImportSheet"));
    ui::bareColumn(sheetCell, 0)->addWidget(sheet_);
    column->addWidget(new SupFormGrid({headerRow, currencyCell, sheetCell}, 3));

    auto *actions = ui::rowIn(column);
    actions->addStretch();
    QPushButton *previewButton = ui::labelButton(QStringLiteral("supImportPreview"), i18n::tr("sup.imp_preview"),
                                                 QStringLiteral("visibility"), {.size = ui::ButtonSize::regular});
    connect(previewButton, &QPushButton::clicked, this, [preview] { preview(); });
    actions->addWidget(previewButton);
    return new SupCard(body);
}

// Redraws the step from the area alone, so it may be called at any time and as often as needed.
// Item lists are rebuilt in full on each call, because a supplier's price lists or a file's sheets
// can have changed since the last one.
void StepOne::refresh()
{
    // The first entry has an empty value and serves as the prompt; a supplier not chosen yet maps
    // onto it through value_or. Ids are compared as text: the supplier with id 42 is the entry
    // with value 42, and the area's choice must be in that same form to be found.
    QList<SupDropdownItem> suppliers{{QString(), i18n::tr("sup.imp_choose_supplier")}};
    for (const SupplierChoice &s : area_->suppliers())
        suppliers.append({QString::number(s.id), s.name});
    supplier_->present(area_->supplierId().value_or(QString()), suppliers);

    // Not set and set to empty both count as no supplier. The prompt of the price list then asks
    // for the supplier first.
    const bool noSupplier = area_->supplierId().value_or(QString()).isEmpty();
    QList<SupDropdownItem> lists{
        {QString(), i18n::tr(noSupplier ? "sup.imp_choose_supplier_first" : "sup.choose_price_list")}};
    for (const SupplierPriceList &list : area_->priceLists())
        lists.append({QString::number(list.id), list.choiceText()});
    // Offered last and in every case, even when the supplier has no price list yet, so there is
    // still a destination to choose.
    lists.append({kNewPriceList, i18n::tr("sup.imp_new_price_list")});
    priceList_->present(area_->priceListChoice().value_or(QString()), lists);
    // An unset choice equals no value, so the name field is also hidden before anything is chosen;
    // it shows only for the new-list entry.
    newName_->setVisible(area_->priceListChoice() == kNewPriceList);

    const std::optional<PickedFile> &file = area_->file();
    // One colour carries the state through fill, edge and icon: accent while the zone is waiting,
    // green once a file is picked. The fill is also stronger then, 10 % against 4 %.
    const QColor tone = file ? palette::green : T::accent;
    dropZone_->setStyleSheet(QStringLiteral("#supImportDropZone { background: %1; border: 2px dashed %2; border-radius: 12px; }")
                                 .arg(css(theme::withOpacity(tone, file ? 0.10 : 0.04)), css(theme::withOpacity(tone, 0.55))));
    dropIcon_->setPixmap(icons::icon(file ? QStringLiteral("check_circle") : QStringLiteral("cloud_upload"), tone).pixmap(36, 36));
    dropTitle_->setText(file ? file->name : i18n::tr("sup.imp_tap_to_choose"));
    dropHint_->setText(file ? i18n::trv(QStringLiteral("sup.imp_file_size_x"), {{QStringLiteral("size"), formatBytes(file->size)}})
                            : i18n::tr("sup.imp_drop_hint_limits"));
    // The texts are child labels of a plain frame, so the frame gets its own name and description
    // for screen readers. They are set here, with the labels, so that both name the same file.
    dropZone_->setAccessibleName(file ? file->name : i18n::tr("sup.imp_tap_to_choose"));
    dropZone_->setAccessibleDescription(dropHint_->text());

    // The dropdown must contain the value it is to show. A currency outside the five, say GBP, is
    // therefore added as a sixth entry for this call; the list is local, so it is gone again once
    // the area names another.
    const QString effective = area_->effectiveCurrency();
    QStringList currencies{QStringLiteral("AMD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("RUB"),
                           QStringLiteral("GEL")};
    if (!currencies.contains(effective))
        currencies.append(effective);
    currency_->present(effective, textItems(currencies));
    // While the area locks the currency, the dropdown stays visible with the currency in force but
    // takes no input, and the note below names that currency as the locked one.
    const bool locked = area_->currencyLocked();
    currency_->combo()->setEnabled(!locked);
    lockNote_->setVisible(locked);
    lockNote_->setText(locked ? i18n::trv(QStringLiteral("sup.imp_currency_locked_x"), {{QStringLiteral("currency"), effective}})
                              : QString());

    // With no sheet or one there is nothing to choose, so the dropdown appears from two on. It is
    // filled even while hidden and so is up to date when it shows.
    const QStringList &sheets = area_->sheetNames();
    sheet_->setVisible(sheets.size() >= 2);
    sheet_->present(area_->sheetName(), textItems(sheets));
}

// ---- Step 2 ------------------------------------------------------------------------------

// One choice of an option: a bordered tile with a radio mark, its title and hint.
class OptionTile final : public QFrame
{
public:
    // A click only reports the tile's value; it does not mark the tile. The mark comes back
    // through setSelected, when refresh compares each tile's value with the area's, which is what
    // keeps the tiles of a group exclusive without their knowing each other. The value is the word
    // handed to the area, not the translated title.
    OptionTile(const QString &value, const QString &title, const QString &hint, std::function<void(QString)> select)
        : value_(value)
    {
        setObjectName(QStringLiteral("supOptionTile"));
        auto *row = ui::paddedRow(this, {12, 10, 12, 10}, 10);
        mark_ = new QLabel;
        mark_->setFixedSize(20, 20);
        row->addWidget(mark_, 0, Qt::AlignTop);
        auto *texts = ui::columnIn(row, 2, 1);
        texts->addWidget(wrappedLabel(title, 13.5, QFont::DemiBold));
        QLabel *hintLabel = mutedLabel(hint, 12);
        hintLabel->setWordWrap(true);
        texts->addWidget(hintLabel);
        setAccessibleName(title);
        setAccessibleDescription(hint);
        feedback_ = HoverFeedback::attach(this, 10, HoverFeedback::Role::radioButton);
        QObject::connect(feedback_, &HoverFeedback::clicked, this, [this, select] { select(value_); });
    }

    const QString &value() const { return value_; }

    // Box, radio mark and feedback are set together, so that what is painted and the on state held
    // by the feedback do not drift apart.
    void setSelected(bool selected)
    {
        ui::styleRoundedBox(this, selected ? theme::withOpacity(T::accent, 0.10) : T::field,
                            selected ? T::accent : T::border, 10);
        mark_->setPixmap(icons::icon(selected ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                                     selected ? T::accent : T::muted)
                             .pixmap(20, 20));
        feedback_->setOn(selected);
    }

private:
    QString value_;
    QLabel *mark_;
    HoverFeedback *feedback_;
};

// Built for a single preview: the batch number, the table and the warnings are read once by the
// cards, and refresh does not renew them. A new preview therefore needs a new StepTwo, which the
// screen makes when the preview revision changes. The refresh at the end needs all three cards, as
// it uses the selectors, the notices and the option tiles.
StepTwo::StepTwo(SupplierImportArea *area, std::function<void()> commit, QWidget *parent)
    : QWidget(parent), area_(area)
{
    setObjectName(QStringLiteral("supImportStepTwo"));
    QVBoxLayout *column = ui::bareColumn(this, 16);
    column->addWidget(mappingCard());
    column->addWidget(previewCard());
    column->addWidget(optionsCard(std::move(commit)));
    refresh();
}

// One target field with the dropdown that picks its file column. The key ties three things
// together: the callback maps the column under it, selectors_ stores the dropdown under it, and
// refresh looks up the mapping with it, so no two fields may share one. A field both required and
// identity shows only the red badge, since required is tested first.
QWidget *StepTwo::fieldBox(const QString &key, const QString &label, bool required, bool identity, const QString &hint)
{
    QFrame *box = ui::roundedBox(QStringLiteral("supMapField"), T::field, T::border, 10);
    auto *column = ui::paddedColumn(box, {10, 8, 10, 10}, 6);
    auto *head = ui::rowIn(column, 6);
    ElidedLabel *caption = elidedLine(label, 13, T::text, QFont::DemiBold);
    caption->setMaxLines(2);
    head->addWidget(caption, 1);
    if (required)
        head->addWidget(supplier_common::supBadge(i18n::tr("sup.c_required"), palette::red));
    else if (identity)
        head->addWidget(supplier_common::supBadge(i18n::tr("sup.imp_one_required"), palette::amber));
    SupplierImportArea *area = area_;
    // An empty value is passed on as well: it belongs to the not-imported entry and is how a field
    // gives its column back.
    auto *selector = new SupDropdown(QString(), QString(), {}, [area, key](const std::optional<QString> &v) {
        area->mapColumn(key, v.value_or(QString()));
    });
    // The key ends the object name, so each dropdown can be found by its field: a key of name
    // gives supMap-name. The caption is a separate label, hence the accessible name set on the
    // combo itself.
    selector->combo()->setObjectName(QStringLiteral("supMap-") + key);
    selector->combo()->setAccessibleName(label);
    column->addWidget(selector);
    selectors_.insert(key, selector);
    if (!hint.isEmpty()) {
        QLabel *hintLabel = mutedLabel(hint, 11.5);
        hintLabel->setWordWrap(true);
        column->addWidget(hintLabel);
    }
    return box;
}

QWidget *StepTwo::mappingCard()
{
    auto *body = new QWidget;
    QVBoxLayout *column = ui::bareColumn(body, 12);
    auto *heading = ui::rowIn(column);
    heading->addWidget(new SupSectionTitle(QStringLiteral("view_column"), i18n::tr("sup.imp_mapping_title")), 1);
    QLabel *batch = mutedLabel(i18n::trv(QStringLiteral("sup.imp_batch_x"), {{QStringLiteral("id"), area_->batchId().value_or(QString())}}), 11.5);
    batch->setObjectName(QStringLiteral("supImportBatch"));
    heading->addWidget(batch);
    column->addWidget(hintLine(i18n::tr("sup.imp_mapping_hint")));

    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("supMapGrid"));
    // The layout asks mappingColumns for the number of columns, so the boxes regroup as the page
    // gets wider or narrower. They stay in the order mapFields gives.
    auto *grid = new WidthGridLayout(&mappingColumns, kMappingGap, fields);
    for (const MapField &field : mapFields())
        grid->addWidget(fieldBox(field.key, field.label, field.required, field.identity, field.hint));
    column->addWidget(fields);

    // The notices get a holder and a column of their own, so refresh can empty that column
    // completely without touching the heading or the fields above it.
    auto *notices = new QWidget;
    notices_ = ui::bareColumn(notices, 10);
    column->addWidget(notices);
    return new SupCard(body);
}

QWidget *StepTwo::previewCard()
{
    // The reference is read only while the card is built; the widgets get copies of the texts and
    // do not look at the preview again.
    const ImportPreview &preview = area_->previewData();
    auto *body = new QWidget;
    QVBoxLayout *column = ui::bareColumn(body, 12);
    column->addWidget(new SupSectionTitle(QStringLiteral("visibility"), i18n::tr("sup.imp_preview_title")));
    QLabel *count = mutedLabel(i18n::trv(QStringLiteral("sup.imp_rows_shown_x"),
                                         {{QStringLiteral("shown"), qint64(preview.sampleRows)},
                                          {QStringLiteral("total"), preview.totalRows()}}),
                               12.5);
    count->setObjectName(QStringLiteral("supPreviewCount"));
    column->addWidget(count);
    // The box is made only when errors are counted. The currency line, if it applies, stands above
    // the row errors. It is amber, since these are warnings about the preview and not the mapping
    // problems shown in red.
    if (preview.errorCount > 0) {
        QStringList lines;
        if (preview.currencyMismatch)
            lines.append(i18n::tr("sup.imp_err_currency_mismatch"));
        for (const RowError &error : preview.shownErrors)
            lines.append(error.text());
        column->addWidget(warnBox(QStringLiteral("supPreviewWarnings"), lines, false, i18n::tr("sup.imp_preview_warnings")));
    }
    // Without rows the card ends here with a placeholder. Count and warnings are already in the
    // column by then, so they still explain an empty preview.
    if (preview.shownRows.isEmpty()) {
        column->addWidget(new SupEmpty(QStringLiteral("table_chart"), i18n::tr("sup.imp_no_preview_rows")));
        return new SupCard(body);
    }
    // The headers set the number of columns. A row with fewer cells than headers leaves the rest
    // of its line blank, as only existing cells get an item.
    auto *table = new QTableWidget(int(preview.shownRows.size()), int(preview.headers.size()));
    table->setObjectName(QStringLiteral("supPreviewTable"));
    table->setAccessibleName(i18n::tr("sup.imp_preview_title"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Without wrapping, each row stays one line high; text wider than its column ends in an
    // ellipsis.
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->verticalHeader()->hide();
    // The table is made as tall as its rows further down and the page does the vertical scrolling.
    // Sideways it scrolls itself, because many columns can be wider than the card.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalHeaderLabels(preview.headers);
    QFont headerFont = theme::font(11.5, QFont::Bold);
    table->horizontalHeader()->setFont(headerFont);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setFont(theme::font(12));
    table->setStyleSheet(QStringLiteral("QTableWidget { background: %1; border: 1px solid %2; border-radius: 8px; gridline-color: %2; }"
                                        "QHeaderView::section { background: %3; color: %4; border: none; border-bottom: 1px solid %2; padding: 6px 8px; }")
                             .arg(css(T::card), css(T::border), css(T::field), css(T::muted)));
    for (int r = 0; r < preview.shownRows.size(); ++r) {
        const QStringList &cells = preview.shownRows.at(r);
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // The order matters: widths come from the filled cells and are then bounded, row heights
    // follow, and the total height is summed from the final rows. Each column gets 12 px of air
    // and stays within 70 to 260 px: a content width of 40 becomes 52 and is raised to 70, 100
    // becomes 112, and 400 is cut to 260.
    table->resizeColumnsToContents();
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, std::clamp(table->columnWidth(c) + 12, 70, 260));
    table->resizeRowsToContents();
    // Header, both frame edges and the horizontal scroll bar come on top of the rows. The bar's
    // height is reserved even when it is not needed, or it would cover the last row when it
    // appears. With a header of 30, a frame of 1, a bar of 14 and five rows of 24 this gives 30 +
    // 2 + 14 + 120 = 166 px.
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth()
                 + table->horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    table->setFixedHeight(height);
    column->addWidget(table);
    return new SupCard(body);
}

// The words merge, replace, update and skip are the values the area stores and returns. Refresh
// compares them as text, so a tile whose value differs from the area's spelling would never show
// as selected.
QWidget *StepTwo::optionsCard(std::function<void()> commit)
{
    auto *body = new QWidget;
    QVBoxLayout *column = ui::bareColumn(body, 12);
    column->addWidget(new SupSectionTitle(QStringLiteral("tune"), i18n::tr("sup.imp_options_title")));
    SupplierImportArea *area = area_;
    column->addWidget(boldCaption(i18n::tr("sup.imp_how_apply")));
    const auto setMode = [area](const QString &value) { area->setImportMode(value); };
    modeTiles_ = {new OptionTile(QStringLiteral("merge"), i18n::tr("sup.imp_merge"), i18n::tr("sup.imp_merge_hint"), setMode),
                  new OptionTile(QStringLiteral("replace"), i18n::tr("sup.imp_replace"), i18n::tr("sup.imp_replace_hint"), setMode)};
    column->addWidget(new SupFormGrid({modeTiles_.at(0), modeTiles_.at(1)}, 2));
    column->addWidget(boldCaption(i18n::tr("sup.imp_duplicate_policy")));
    const auto setPolicy = [area](const QString &value) { area->setDuplicatePolicy(value); };
    policyTiles_ = {new OptionTile(QStringLiteral("update"), i18n::tr("sup.c_refresh"), i18n::tr("sup.imp_policy_update_hint"), setPolicy),
                    new OptionTile(QStringLiteral("skip"), i18n::tr("sup.imp_policy_skip"), i18n::tr("sup.imp_policy_skip_hint"), setPolicy)};
    column->addWidget(new SupFormGrid({policyTiles_.at(0), policyTiles_.at(1)}, 2));
    // Without the permission the check line is not created, and refresh tests for that before it
    // sets the value. The area's publish setting is then neither shown nor changed from here.
    if (AppState::userCan(QStringLiteral("supplier_prices.publish"))) {
        publish_ = new SupCheckLine(area_->publish(), [area](bool on) { area->setPublish(on); }, i18n::tr("sup.imp_publish_after"),
                                    i18n::tr("sup.imp_publish_after_hint"));
        publish_->box()->setObjectName(QStringLiteral("supImportPublish"));
        column->addWidget(publish_);
    }
    auto *buttons = ui::rowIn(column);
    QPushButton *back = ui::labelButton(QStringLiteral("supImportBack"), i18n::tr("sup.c_back"), QString(),
                                        {.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::regular});
    // Going back makes the screen drop this step while the click is still running, which is why
    // the screen deletes it later and not at once.
    connect(back, &QPushButton::clicked, this, [area] { area->back(); });
    buttons->addWidget(back);
    buttons->addStretch();
    QPushButton *commitButton = ui::labelButton(QStringLiteral("supImportCommit"), i18n::tr("sup.imp_commit"),
                                                QStringLiteral("file_upload"),
                                                 {.size = ui::ButtonSize::regular});
    connect(commitButton, &QPushButton::clicked, this, [commit] { commit(); });
    buttons->addWidget(commitButton);
    return new SupCard(body);
}

// Brings the controls in line with the area after any change to mapping or options. It reads the
// headers again but leaves the preview table alone, as that belongs to the preview the step was
// built for.
void StepTwo::refresh()
{
    const ImportMapping &mapping = area_->mapping();
    // Every field is offered every column, including those other fields already use; clashes are
    // not filtered here but left to the area's mappingProblems. The leading entry with the empty
    // value is what a field without a column shows.
    QList<SupDropdownItem> columns{{QString(), i18n::tr("sup.imp_not_imported")}};
    for (const QString &header : area_->previewData().headers)
        columns.append({header, header});
    for (auto it = selectors_.cbegin(); it != selectors_.cend(); ++it)
        it.value()->present(mapping.value(it.key()), columns);

    const QStringList ignored = area_->ignoredColumns();
    const QStringList problems = area_->mappingProblems();
    // Notices are built anew only when their texts differ from those on screen, so a click on an
    // option tile does not tear them down and lay them out again. The flag makes the first call go
    // through, when there is nothing shown to compare with.
    if (!noticesShown_ || ignored != shownIgnored_ || problems != shownProblems_) {
        noticesShown_ = true;
        shownIgnored_ = ignored;
        shownProblems_ = problems;
        // Each takeAt shortens the column, so index 0 is taken until none is left. The layout
        // gives up the item but the widget still belongs to the holder, so both have to be freed:
        // the item now, the widget once control is back in the event loop.
        while (QLayoutItem *item = notices_->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        // The ignored columns stand above the problems; with neither, the column stays empty.
        if (!ignored.isEmpty())
            notices_->addWidget(ignoredBox(ignored));
        if (!problems.isEmpty())
            notices_->addWidget(warnBox(QStringLiteral("supMappingProblems"), problems, true));
    }

    // Each tile of a group is told either way, so the one chosen before loses its mark in the same
    // pass. The const view keeps the loop from detaching the list.
    for (OptionTile *tile : std::as_const(modeTiles_))
        tile->setSelected(tile->value() == area_->importMode());
    for (OptionTile *tile : std::as_const(policyTiles_))
        tile->setSelected(tile->value() == area_->duplicatePolicy());
    if (publish_)
        publish_->setValue(area_->publish());
}

// ---- Step 3 ------------------------------------------------------------------------------

QWidget *resultView(const SupplierImportArea &area, std::function<void()> another, std::function<void()> close)
{
    // A snapshot of the finished run, with no refresh of its own. When the area holds no result,
    // an empty job stands in, so the code below can read its fields without asking each time.
    const ImportJob job = area.result().value_or(ImportJob());
    const Outcome outcome = area.outcome();
    const QString batch = area.batchId().value_or(QString());
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("supImportResult"));
    QVBoxLayout *column = ui::bareColumn(body, 12);
    column->setContentsMargins(8, 12, 8, 8);

    // Starts from success, and the two other outcomes replace icon, colour, title and hint
    // together. A failed job shows its own message when it has one and the general hint when that
    // is empty.
    QString icon = QStringLiteral("check_circle");
    QColor tone = palette::green;
    QString title = i18n::tr("sup.imp_complete_title");
    QString hint = i18n::tr("sup.imp_complete_hint");
    if (outcome == Outcome::failed) {
        icon = QStringLiteral("error");
        tone = palette::red;
        title = i18n::tr("sup.imp_job_failed_title");
        hint = job.message.isEmpty() ? i18n::tr("sup.imp_job_failed_hint") : job.message;
    } else if (outcome == Outcome::stillProcessing) {
        icon = QStringLiteral("hourglass_top");
        tone = palette::amber;
        title = i18n::tr("sup.imp_still_processing_title");
        hint = i18n::trv(QStringLiteral("sup.imp_still_processing_hint_x"), {{QStringLiteral("id"), batch}});
    }
    QLabel *mark = iconLabel(icon, tone, 56);
    mark->setObjectName(QStringLiteral("supResultMark"));
    column->addWidget(mark, 0, Qt::AlignHCenter);
    QLabel *titleLabel = wrappedLabel(title, 19, QFont::Bold);
    titleLabel->setObjectName(QStringLiteral("supResultTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    QLabel *hintLabel = mutedLabel(hint, 13);
    hintLabel->setObjectName(QStringLiteral("supResultHint"));
    hintLabel->setWordWrap(true);
    hintLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(hintLabel);

    // What an unfinished job counts is not known yet.
    if (outcome != Outcome::stillProcessing) {
        // A failed job shows its counts too, so the user can see how far it got. The four tiles
        // stand in one row where the grid has room.
        column->addWidget(new SupFormGrid({resultTile(QStringLiteral("supResultTotal"), job.totalRows, i18n::tr("sup.imp_result_rows_total")),
                                           resultTile(QStringLiteral("supResultCreated"), job.created, i18n::tr("sup.x_col_created")),
                                           resultTile(QStringLiteral("supResultUpdated"), job.updated, i18n::tr("sup.imp_result_updated")),
                                           resultTile(QStringLiteral("supResultSkipped"), job.skipped, i18n::tr("sup.x_stat_missed"))},
                                          4));
    }
    // Each id is listed only if there is one, joined by a middle dot, and with none the line is
    // left out. The batch is skipped for a job still processing, because the hint above already
    // names it.
    QStringList ids;
    if (!job.versionId.isEmpty())
        ids.append(i18n::trv(QStringLiteral("sup.imp_version_id_x"), {{QStringLiteral("id"), job.versionId}}));
    if (!job.priceListId.isEmpty())
        ids.append(i18n::trv(QStringLiteral("sup.imp_price_list_id_x"), {{QStringLiteral("id"), job.priceListId}}));
    if (!batch.isEmpty() && outcome != Outcome::stillProcessing)
        ids.append(i18n::trv(QStringLiteral("sup.imp_batch_x2"), {{QStringLiteral("id"), batch}}));
    if (!ids.isEmpty()) {
        QLabel *line = mutedLabel(ids.join(QStringLiteral(" \u00B7 ")), 12);
        line->setObjectName(QStringLiteral("supResultIds"));
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
    }
    auto *buttons = ui::rowIn(column);
    buttons->addStretch();
    QPushButton *again = ui::labelButton(QStringLiteral("supImportAnother"), i18n::tr("sup.imp_import_another"),
                                         QString(),
                                         {.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::regular});
    // The button itself is the context of the connection, as this free function has no object of
    // its own; the callback goes away with the button. It resets the area, which can lead the
    // screen to drop this very view.
    QObject::connect(again, &QPushButton::clicked, again, [another] { another(); });
    buttons->addWidget(again);
    QPushButton *done = ui::labelButton(QStringLiteral("supOpenSuppliers"), i18n::tr("sup.imp_open_suppliers"),
                                        QString(),
                                         {.size = ui::ButtonSize::regular});
    QObject::connect(done, &QPushButton::clicked, done, [close] { close(); });
    buttons->addWidget(done);
    buttons->addStretch();
    return new SupCard(body);
}

} // namespace supplier_import
