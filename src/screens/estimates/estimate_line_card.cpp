/*
 * Shows one line of the estimate as a card that starts as an empty block and makes its controls on
 * demand, through build(). Each control passes its edits to the area under the card's index, and
 * present() reads the line at that index back into the controls. Until it is built, the card
 * borrows its size from a built card or falls back to a rough height; afterwards it measures its
 * own frame and remembers the results, because the surrounding layout asks for them often.
 */
#include "screens/estimates/estimate_line_card.h"

#include "areas/estimates/estimate_editor_area.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "screens/estimates/estimate_choices.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/tab_order.h"
#include "widgets/supplier_kit.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The dropdown carries the name and the combo inside it the name with a suffix, as in
// estLineSupplier and estLineSupplierBox. A choice without a value is passed on as an empty id.
// The list starts empty and is filled by present().
SupDropdown *choice(const QString &objectName, const QString &label, std::function<void(const QString &)> chosen)
{
    auto *dropdown = new SupDropdown(label, std::nullopt, {}, [chosen = std::move(chosen)](const std::optional<QString> &value) {
        chosen(value.value_or(QString()));
    });
    dropdown->setObjectName(objectName);
    dropdown->combo()->setObjectName(objectName + QStringLiteral("Box"));
    return dropdown;
}

// Before any card is built, a card not built yet takes about the height of one.
constexpr int kRoughHeight = 320;

} // namespace

EstimateLineCard::EstimateLineCard(EstimateEditorArea *area, EstimateChoices *choices, int index, Pattern pattern,
                                   QWidget *parent)
    : QWidget(parent), area_(area), choices_(choices), index_(index), pattern_(std::move(pattern))
{
    setObjectName(QStringLiteral("estLine"));
    setProperty("lineIndex", index);
    // Until built, Tab stops here and the card hands the focus on to its controls.
    setFocusPolicy(Qt::TabFocus);
    // An unbuilt card has no labelled controls, so the card itself carries the accessible name.
    // Indexes start at 0 and the shown numbers at 1: index 0 is announced as item 1.
    setAccessibleName(i18n::trv(QStringLiteral("est.itemN"), {{QStringLiteral("n"), index + 1}}));
}

// Runs its body once. The flag is set at the start because present(), called at the end, does
// nothing on a card that is not built.
void EstimateLineCard::build()
{
    if (built_)
        return;
    built_ = true;
    // From here on the controls are the Tab stops; a card that still took focus would be one stop
    // too many.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    // The frame is placed by hand, not by a layout: the editor's column asks
    // every card its height on each relayout, and a card with a layout would
    // be measured through all its controls each time (Qt keeps no such
    // measure), a card without one answers from its own store.
    auto *frame = new QFrame(this);
    frame_ = frame;
    frame->setProperty("kind", QStringLiteral("card"));
    // The card may already have its final size, in which case no resize event would come to place
    // the frame.
    frame->setGeometry(rect());
    auto *column = ui::paddedColumn(frame, {16, 12, 16, 14}, 12);

    auto *head = ui::rowIn(column);
    const QString heading = i18n::trv(QStringLiteral("est.itemN"), {{QStringLiteral("n"), index_ + 1}});
    heading_ = plainLabel(heading, 14, QFont::Bold);
    heading_->setObjectName(QStringLiteral("estLineHeading"));
    head->addWidget(heading_, 1);
    remove_ = ui::iconButton(QStringLiteral("estLineRemove"), QStringLiteral("delete_outline"), i18n::tr("common.delete"),
                             palette::red, 18);
    ui::nameForRow(remove_, heading);
    connect(remove_, &QToolButton::clicked, this, [this] { area_->removeLine(index_); });
    head->addWidget(remove_);

    // Each handler reads index_ when it runs and only informs the area; the lists and the chosen
    // entries are set in present().
    supplier_ = choice(QStringLiteral("estLineSupplier"), i18n::tr("est.supplier"),
                       [this](const QString &id) { area_->chooseSupplier(index_, id); });
    catalog_ = choice(QStringLiteral("estLineCatalog"), i18n::tr("est.catalogItem"),
                      [this](const QString &id) { area_->chooseCatalogItem(index_, id); });
    price_ = choice(QStringLiteral("estLinePrice"), i18n::tr("prod.price"),
                    [this](const QString &id) { area_->choosePrice(index_, id); });
    column->addWidget(new SupFormGrid({supplier_, catalog_, price_}, 3));

    // Each textField() call also records its input in fields_, so these three grids together
    // register the ten texts that present() and field() go through.
    column->addWidget(new SupFormGrid({textField(LineField::description, QStringLiteral("estLineDescription"),
                                                 i18n::tr("common.description"), i18n::tr("est.descHint")),
                                       textField(LineField::quantity, QStringLiteral("estLineQuantity"), i18n::tr("wh.quantity")),
                                       textField(LineField::unit, QStringLiteral("estLineUnit"), i18n::tr("rec.unit"))},
                                      2, {0}));
    column->addWidget(new SupFormGrid({textField(LineField::costPrice, QStringLiteral("estLineCost"), i18n::tr("wh.costPrice")),
                                       textField(LineField::costCurrency, QStringLiteral("estLineCostCurrency"),
                                                 i18n::tr("sup.x_currency2")),
                                       textField(LineField::exchangeRate, QStringLiteral("estLineRate"),
                                                 i18n::tr("est.exchangeRate"))},
                                      3));
    column->addWidget(new SupFormGrid({textField(LineField::wastePct, QStringLiteral("estLineWaste"), i18n::tr("est.wastePct")),
                                       textField(LineField::overheadPct, QStringLiteral("estLineOverhead"),
                                                 i18n::tr("est.overheadPct")),
                                       textField(LineField::markupPct, QStringLiteral("estLineMarkup"), i18n::tr("est.markupPct")),
                                       textField(LineField::taxPct, QStringLiteral("estLineTax"), i18n::tr("est.taxPct"))},
                                      4));
    sellTotal_ = plainLabel(QString(), 14, QFont::Bold);
    sellTotal_->setObjectName(QStringLiteral("estLineTotal"));
    sellTotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(sellTotal_);
    // Shown now: a card built as it scrolls into view paints with its
    // controls, and one built for the keyboard has them in place to take the focus.
    frame->show();
    // The size now comes from the card's own frame, so the layout around it has to ask again.
    updateGeometry();
    present();
}

// Numeric input is decided by exclusion: description, unit and cost currency are text, the other
// seven are numbers. A new LineField counts as a number unless it is added here.
QWidget *EstimateLineCard::textField(LineField field, const QString &objectName, const QString &label, const QString &hint)
{
    const bool number = field != LineField::description && field != LineField::unit && field != LineField::costCurrency;
    auto *input = new SupTextField(label, QString(), hint, number ? SupTextField::Keys::number : SupTextField::Keys::text);
    input->line()->setObjectName(objectName);
    fields_.append({field, input->line()});
    connect(input, &SupTextField::textEdited, this, [this, field](const QString &text) { area_->setLineText(index_, field, text); });
    return input;
}

// Builds the card even when it is out of view, because an unbuilt card has no inputs to return. A
// field without an input gives null.
QLineEdit *EstimateLineCard::field(LineField field)
{
    build();
    for (const auto &[f, edit] : fields_) {
        if (f == field)
            return edit;
    }
    return nullptr;
}

// A card whose line has just been removed may still be asked; with its index past the end it
// leaves its controls as they are.
void EstimateLineCard::present()
{
    if (!built_ || index_ >= area_->lines().size())
        return;
    const EstimateLine &line = area_->lines().at(index_);
    supplier_->present(line.supplierId.value_or(QString()), choices_->suppliers());
    // Each list depends on the choice before it: the catalog items on the line's supplier, the
    // prices on the line's catalog item and the estimate's currency.
    catalog_->present(line.catalogItemId.value_or(QString()), choices_->catalogFor(line.supplierId));
    price_->present(line.priceItemId.value_or(QString()),
                    choices_->pricesFor(line.catalogItemId, area_->fields().baseCurrency));
    for (const auto &[f, edit] : fields_) {
        if (edit->text() != line.text(f))
            edit->setText(line.text(f));
    }
    presentAmount();
}

// sellTotal_ is null until the card is built, hence the early return. The amount is in the
// estimate's currency, not in the line's cost currency.
void EstimateLineCard::presentAmount()
{
    if (!built_)
        return;
    const double total = area_->lineTotals(index_).total;
    sellTotal_->setText(i18n::trv(QStringLiteral("est.sellTotal"),
                                  {{QStringLiteral("amount"), supplier_common::supMoney2(Json(total), area_->fields().baseCurrency)}}));
}

// Takes the first source there is: the card's own frame, then a built card of the editor, then the
// rough height. The width of 0 in the last case makes no demand on the layout.
QSize EstimateLineCard::sizeHint() const
{
    const QWidget *shape = built_ ? static_cast<const QWidget *>(frame_) : pattern_ ? pattern_() : nullptr;
    return shape ? shape->sizeHint() : QSize(0, kRoughHeight);
}

// Keeps an unbuilt block from being squeezed flat, which would bring far more cards into view than
// really fit there.
QSize EstimateLineCard::minimumSizeHint() const
{
    const QWidget *shape = built_ ? static_cast<const QWidget *>(frame_) : pattern_ ? pattern_() : nullptr;
    return shape ? shape->minimumSizeHint() : QSize(0, kRoughHeight);
}

int EstimateLineCard::heightForWidth(int width) const
{
    // A borrowed height is not stored, since the other card may change or be built later.
    if (!built_) {
        const EstimateLineCard *pattern = pattern_ ? pattern_() : nullptr;
        return pattern ? pattern->heightForWidth(width) : kRoughHeight;
    }
    for (const auto &[w, h] : heights_) {
        if (w == width)
            return h;
    }
    // This is the costly step, as it measures through all the controls. With four widths stored, a
    // fifth pushes out the oldest.
    const int height = frame_->heightForWidth(width);
    // The scroll area measures at two widths (with and without its bar); a few are kept.
    if (heights_.size() >= 4)
        heights_.removeFirst();
    heights_.append({width, height});
    return height;
}

// The card has no layout of its own, so Qt sends it a LayoutRequest when the frame's size hints
// change.
bool EstimateLineCard::event(QEvent *event)
{
    // What the frame holds changed its size, or it may have while hidden.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        // The stored heights belong to the former contents. Forgetting them is not enough:
        // updateGeometry() is what makes the outer layout ask again.
        heights_.clear();
        updateGeometry();
    }
    return QWidget::event(event);
}

// Does the work a layout would do. There is no frame before build().
void EstimateLineCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (frame_)
        frame_->setGeometry(rect());
}

// Reached by Tab while the card is an empty block. The controls have to be made before the stops
// are looked up, as there are none until then.
void EstimateLineCard::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (built_)
        return;
    build();
    const QList<QWidget *> stops = tab_order::stopsOnScreen(this);
    // With no control able to take the focus, it stays on the card.
    if (stops.isEmpty())
        return;
    // The reason is handed on with the focus, so a line edit reached this way selects its text as
    // on any other Tab.
    const bool back = event->reason() == Qt::BacktabFocusReason;
    (back ? stops.last() : stops.first())->setFocus(event->reason());
}
