/*
 * Builds the page for editing one estimate and keeps its widgets in step with the area object,
 * which holds the fields, the lines and the totals. Typing and choosing go straight to the area;
 * its changed signal comes back through present(), which refreshes everything, while
 * amountsChanged refreshes only the money labels. Each line has a card from the start, but the
 * card gets its controls when buildShown() finds it near the viewport. Saving goes through a
 * FormSave that first asks the area whether it is ready and then lets the area write its own
 * state.
 */
#include "screens/estimates/estimate_editor_screen.h"

#include "screens/estimates/estimate_choices.h"
#include "screens/estimates/estimate_line_card.h"
#include "screens/estimates/estimate_parts.h"

#include "areas/estimates/estimate_editor_area.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/date_input.h"
#include "widgets/form/form_save.h"
#include "widgets/page_header.h"
#include "widgets/supplier_kit.h"
#include "ui/icon_button.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// The estimate's currencies; a stored one of another code shows no choice and is saved as it is.
const QStringList kCurrencies{QStringLiteral("AMD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("RUB")};

// Matched by index with the labels in bottomSection() and the amounts in presentAmounts(). A row
// added or moved has to change in all three lists, and the loop's count of 5 and its total row at
// index 4 have to follow.
const char *const kSumNames[] = {"estEditorMaterial", "estEditorOverhead", "estEditorMarkup", "estEditorTax",
                                 "estEditorTotal"};

// QLineEdit::setText puts the cursor at the end and drops the undo history, and present() may run
// while a field is being edited, so an equal text is not written again.
void setIfOther(SupTextField *field, const QString &text)
{
    if (field->line()->text() != text)
        field->line()->setText(text);
}

// setPlainText resets the cursor and the undo history as well, hence the same check for the
// multi-line blocks.
void setIfOther(QPlainTextEdit *block, const QString &text)
{
    if (block->toPlainText() != text)
        block->setPlainText(text);
}

// The object name goes on the inner QLineEdit, not on the field around it, so a lookup by that
// name finds the edit itself.
SupTextField *lineInput(const QString &objectName, const QString &label, const QString &hint = QString())
{
    auto *field = new SupTextField(label, QString(), hint);
    field->line()->setObjectName(objectName);
    return field;
}

} // namespace

// The order here matters: pages_, scroll_, save_ and saveButton_ have no default value in the
// header, and present() uses all of them, so they have to be assigned before the area is started.
EstimateEditorScreen::EstimateEditorScreen(std::optional<qint64> estimateId, QWidget *parent)
    : QWidget(parent), area_(new EstimateEditorArea(estimateId, this))
{
    setObjectName(QStringLiteral("estimateEditor"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // gives it. The selector below names this one object, so the colour is not passed down to the
    // child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#estimateEditor { background: %1; }").arg(theme::css(T::bg)));
    auto *column = ui::bareColumn(this);

    const bool edit = estimateId.has_value();
    auto *header = new PageHeader(i18n::tr(edit ? "est.editTitle" : "est.create"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#pageHeader { background: %1; }").arg(theme::css(T::sidebar)));
    saveButton_ = ui::labelButton<BusyButton>(QStringLiteral("estEditorSave"), i18n::tr("common.save"),
                                                 QStringLiteral("save"), {.size = ui::ButtonSize::regular});
    header->addAction(saveButton_);
    column->addWidget(header);
    column->addWidget(makeDivider());

    // What gets saved is the area's state, not what the widgets hold, so every input has to report
    // its edits to the area.
    save_ = new FormSave([this] { return area_->save(); }, edit, this);
    // The check answers only yes or no, so the message that tells the user why nothing was saved
    // is shown here.
    save_->setCheck([this] {
        if (area_->readyToSave())
            return true;
        supplier_common::supSnack(this, i18n::tr("est.fillRequired"));
        return false;
    });
    save_->setSavedText(i18n::tr(edit ? "est.updated" : "est.created"));
    // The button's enabled state depends on the running save too, so it is worked out again both
    // when a save begins and when it ends.
    connect(save_, &FormSave::busyChanged, this, [this](bool busy) {
        saveButton_->setBusy(busy);
        presentSave();
    });
    // This true is the value open() returns to its caller.
    connect(save_, &FormSave::saved, this, [this] { responsive::closeRoute(this, true); });
    connect(save_, &FormSave::failed, this, [this](const QString &text) { supplier_common::supSnack(this, text); });
    connect(saveButton_, &QPushButton::clicked, save_, &FormSave::submit);

    // present() picks the pages by number: the spinner has to be added first (0) and the scroll
    // area second (1).
    pages_ = new QStackedWidget;
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    auto *spinner = new ProgressSpinner(36);
    spinner->setObjectName(QStringLiteral("estEditorSpinner"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    pages_->addWidget(spinnerBox);
    auto *body = new QWidget;
    auto *blocks = ui::paddedColumn(body, {20, 16, 20, 24}, 18);
    blocks->addWidget(detailsSection());
    blocks->addWidget(itemsSection());
    blocks->addWidget(bottomSection());
    blocks->addStretch(1);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("estEditorScroll"));
    // Lets the body follow the viewport's width, so the cards are laid out anew when the window
    // changes.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(body);
    pages_->addWidget(scroll_);
    // The cards coming into view are built before they paint; a size that
    // changed (the window, a card added) may bring others in.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &EstimateEditorScreen::buildShown);
    scroll_->viewport()->installEventFilter(this);
    body->installEventFilter(this);
    column->addWidget(pages_, 1);

    connect(area_, &EstimateEditorArea::changed, this, &EstimateEditorScreen::present);
    connect(area_, &EstimateEditorArea::amountsChanged, this, &EstimateEditorScreen::presentAmounts);
    connect(area_, &EstimateEditorArea::loadFailed, this, [this](const QString &text) { supplier_common::supSnack(this, text); });
    // Unlike after a save, no result is passed on when leaving this way.
    connect(area_, &EstimateEditorArea::refusedEditing, this, [this] {
        supplier_common::supSnack(this, i18n::tr("est.onlyDraftEditable"));
        responsive::maybePop(this);
    });
    // The handlers are connected by now, so a signal sent from within start() is not lost; the
    // present() after it covers the case where none is sent.
    area_->start();
    present();
}

// The inputs are made without the estimate's values and only wired to the area here; present()
// fills them in.
QWidget *EstimateEditorScreen::detailsSection()
{
    auto *section = new QWidget;
    auto *column = ui::bareColumn(section, 12);
    column->addWidget(new SupSectionTitle(QStringLiteral("description"), i18n::tr("est.detailsSection")));
    // An empty id stands for no customer, both in this single starting item and in what is passed
    // to the area. The real customers come in present(), once choices_ exists.
    contact_ = new SupDropdown(i18n::tr("contacts.customer"), QString(), {{QString(), i18n::tr("est.noCustomer")}},
                               [this](const std::optional<QString> &id) { area_->setContact(id.value_or(QString())); });
    contact_->combo()->setObjectName(QStringLiteral("estEditorContact"));
    title_ = lineInput(QStringLiteral("estEditorTitle"), i18n::tr("est.fieldTitle"), i18n::tr("est.titleHint"));
    projectAddress_ = lineInput(QStringLiteral("estEditorProjectAddress"), i18n::tr("est.projectAddress"));
    projectName_ = lineInput(QStringLiteral("estEditorProjectName"), i18n::tr("est.project"));
    QList<SupDropdownItem> currencies;
    for (const QString &code : kCurrencies)
        currencies.append({code, code});
    currency_ = new SupDropdown(i18n::tr("sup.x_currency"), QStringLiteral("AMD"), currencies,
                                [this](const std::optional<QString> &code) {
                                    // No value is dropped rather than sent on as an empty code, so
                                    // the area keeps the currency it has.
                                    if (code)
                                        area_->setCurrency(*code);
                                });
    currency_->combo()->setObjectName(QStringLiteral("estEditorCurrency"));
    validUntil_ = supplier_common::supDateInput(QStringLiteral("estEditorValidUntil"), i18n::tr("est.validUntil"), QString());
    connect(title_, &SupTextField::textEdited, this, [this](const QString &t) { area_->setText(EstimateField::title, t); });
    connect(projectAddress_, &SupTextField::textEdited, this,
            [this](const QString &t) { area_->setText(EstimateField::projectAddress, t); });
    connect(projectName_, &SupTextField::textEdited, this,
            [this](const QString &t) { area_->setText(EstimateField::projectName, t); });
    connect(validUntil_, &DateInput::changed, this,
            [this] { area_->setText(EstimateField::validUntil, validUntil_->text()); });
    column->addWidget(new SupFormGrid({contact_, title_, projectAddress_, projectName_, currency_,
                                       ui::labeled(i18n::tr("est.validUntil"), validUntil_)},
                                      2, {1, 2}));
    return section;
}

// The section is kept as cardsHost_ because buildShown() measures in its coordinates. The cards
// have a layout of their own inside it, so they can be appended below the heading and the hint,
// and the top of that layout tells where the first card starts.
QWidget *EstimateEditorScreen::itemsSection()
{
    auto *section = new QWidget;
    cardsHost_ = section;
    auto *column = ui::bareColumn(section, 10);
    auto *head = ui::rowIn(column);
    head->addWidget(new SupSectionTitle(QStringLiteral("list_alt"), i18n::tr("est.itemsSection")), 1);
    auto *add = new QPushButton(icons::icon(QStringLiteral("add"), &T::accent), i18n::tr("est.addItem"));
    add->setObjectName(QStringLiteral("estEditorAddLine"));
    add->setProperty("variant", QStringLiteral("outlined"));
    // In a QDialog a push button is auto-default, and Enter in a text field could then press it
    // and add a line.
    add->setAutoDefault(false);
    // No card is made here: present() adds cards until there are as many as the area has lines.
    connect(add, &QPushButton::clicked, this, [this] { area_->addLine(); });
    head->addWidget(add);
    column->addWidget(mutedLabel(i18n::tr("est.itemsHint"), 12.5));
    cardsColumn_ = new QVBoxLayout;
    cardsColumn_->setSpacing(12);
    column->addLayout(cardsColumn_);
    return section;
}

// The field travels as an int because the header does not declare EstimateField: callers cast it
// to int and the lambda casts it back. The inner QPlainTextEdit is returned, since that is what
// present() compares and writes.
QPlainTextEdit *EstimateEditorScreen::notesBlock(QVBoxLayout *into, const QString &objectName, const QString &label,
                                                 int field)
{
    auto *block = new SupTextField(label, QString(), QString(), SupTextField::Keys::text, 3);
    block->block()->setObjectName(objectName);
    connect(block, &SupTextField::textEdited, this,
            [this, field](const QString &t) { area_->setText(EstimateField(field), t); });
    into->addWidget(block);
    return block->block();
}

QWidget *EstimateEditorScreen::bottomSection()
{
    auto *notes = new QWidget;
    auto *notesColumn = ui::bareColumn(notes, 12);
    notes_ = notesBlock(notesColumn, QStringLiteral("estEditorNotes"), i18n::tr("rec.internalNotes"), int(EstimateField::notes));
    customerNotes_ = notesBlock(notesColumn, QStringLiteral("estEditorCustomerNotes"), i18n::tr("est.customerNotes"),
                                int(EstimateField::customerNotes));

    auto *sums = new QWidget;
    auto *sumsColumn = ui::bareColumn(sums);
    sumsColumn->addWidget(plainLabel(i18n::tr("est.summary"), 15, QFont::Bold));
    sumsColumn->addSpacing(8);
    const char *const labels[] = {"est.materialCost", "est.overheadCost", "est.markup", "rec.tax", "billing.colTotal"};
    for (int i = 0; i < 5; ++i) {
        // The last row, index 4, is the total and is set apart from the four above it by a
        // divider.
        const bool total = i == 4;
        if (total) {
            sumsColumn->addSpacing(6);
            sumsColumn->addWidget(makeDivider());
            sumsColumn->addSpacing(6);
        }
        const QString name = QString::fromLatin1(kSumNames[i]);
        QWidget *row = estimate_parts::sumRow(name, i18n::tr(labels[i]), QString(), total);
        // sumRow() puts this name on the amount's label. The two have to agree: without a match a
        // null would land in sums_, and presentAmounts() writes through each entry.
        sums_.append(row->findChild<QLabel *>(name));
        sumsColumn->addWidget(row);
    }
    sumsColumn->addSpacing(8);
    QLabel *note = mutedLabel(i18n::tr("est.serverRecalcNote"), 11.5);
    note->setWordWrap(true);
    sumsColumn->addWidget(note);
    return new SupSideBySide(new SupCard(notes), {{new SupCard(sums), 360}}, 760, Qt::AlignTop);
}

// Brings the whole page to the area's state and may run any number of times: equal texts are left
// alone, and cards are reused and only added or dropped at the end.
void EstimateEditorScreen::present()
{
    pages_->setCurrentIndex(area_->isLoading() ? 0 : 1);
    const EstimateFields &f = area_->fields();
    // Made once, and before the cards below, because a card keeps the pointer it is given when it
    // is created.
    if (!area_->isLoading() && !choices_)
        choices_ = new EstimateChoices(area_->reference(), this);
    if (choices_)
        contact_->present(f.contactId.value_or(QString()), choices_->contacts());
    setIfOther(title_, f.title);
    setIfOther(projectAddress_, f.projectAddress);
    setIfOther(projectName_, f.projectName);
    QList<SupDropdownItem> currencies;
    for (const QString &code : kCurrencies)
        currencies.append({code, code});
    currency_->present(f.baseCurrency, currencies);
    // setIfOther() has no form for a DateInput, so the same check is written out here.
    if (validUntil_->text() != f.validUntil)
        validUntil_->setText(f.validUntil);
    setIfOther(notes_, f.notes);
    setIfOther(customerNotes_, f.customerNotes);

    // For example, with five cards and the second line removed, four lines are left: the fifth
    // card goes, and cards two to four now show what were lines three to five.
    const qsizetype lines = area_->lines().size();
    // Cards stand for places, not lines: a line added or removed adds or
    // removes the last card, and each card shows the line now at its place.
    while (cards_.size() > lines) {
        // A card's own remove button may be what asked: it goes once that click is over.
        EstimateLineCard *card = cards_.takeLast();
        // deleteLater() acts only once control is back in the event loop; hiding the card takes it
        // out of the layout right away, and takeLast() has already kept it from the loops below.
        card->hide();
        card->deleteLater();
    }
    // The first card, built at once, gives the others their size.
    const EstimateLineCard::Pattern pattern = [this]() -> const EstimateLineCard * {
        // Evaluated at every measurement, so the unbuilt cards follow the first card's current
        // size. The first card gets this function too, but it cannot end up asking itself: unbuilt
        // it receives null, and once built it measures its own frame.
        return !cards_.isEmpty() && cards_.first()->isBuilt() ? cards_.first() : nullptr;
    };
    while (cards_.size() < lines) {
        // The size before the append is the card's index, so the first card gets 0. The index
        // stays with the card for life.
        auto *card = new EstimateLineCard(area_, choices_, int(cards_.size()), pattern);
        cards_.append(card);
        cardsColumn_->addWidget(card);
    }
    // A card not built shows nothing yet, so it is left alone.
    for (EstimateLineCard *card : std::as_const(cards_))
        card->present();
    presentAmounts();
    presentSave();
    // This pass works with the sizes from before the layout has run, and the queued one repeats it
    // with the settled sizes.
    buildShown();
    buildShownLater();
}

// Walks the cards from top to bottom, adding up their heights, and builds those that overlap the
// wanted range. A card once built stays built when it scrolls away.
void EstimateEditorScreen::buildShown()
{
    QWidget *viewport = scroll_->viewport();
    const int reach = viewport->height();
    // The viewport's top edge in the section's coordinates; negative while the section still
    // begins below that edge. mapFrom() needs the viewport to be an ancestor of the section, which
    // it is through the scroll area's body.
    const int seenTop = cardsHost_->mapFrom(viewport, QPoint(0, 0)).y();
    // With a viewport 600 high and seenTop at 1000, the visible part is 1000 to 1600 and the range
    // built is 400 to 2200.
    const int from = seenTop - reach;
    const int to = seenTop + 2 * reach;
    // Places are counted from the cards' heights, not read from their
    // geometry: between a card added and the scroll area grown, the layout
    // squeezes them all into the old height.
    const int width = cardsHost_->width() > 0 ? cardsHost_->width() : viewport->width();
    int top = qMax(0, cardsColumn_->geometry().top());
    for (EstimateLineCard *card : std::as_const(cards_)) {
        // The cards are in order, so once one starts below the range the rest do too.
        if (top > to)
            break;
        const int height = card->heightForWidth(width);
        // A card that ends above the range is not built, but its height still counts towards the
        // places of those after it.
        if (!card->isBuilt() && top + height >= from)
            card->build();
        // The height is asked again because a card just built answers from its own frame instead
        // of an estimate. A card at 100 that is 320 high puts the next at 432, with the spacing of
        // 12.
        top += card->heightForWidth(width) + cardsColumn_->spacing();
    }
}

void EstimateEditorScreen::buildShownLater()
{
    // Reads the old flag and sets it in one step, so several requests before the queued call runs
    // lead to a single pass.
    if (std::exchange(buildAsked_, true))
        return;
    // With this widget as the context object, Qt drops the queued call if the screen is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before building, so a resize caused by the building itself can ask for
            // another pass.
            buildAsked_ = false;
            buildShown();
        },
        Qt::QueuedConnection);
}

// A filter sees the resize before the widget handles it, when its layout has not yet run, so the
// building is queued and not done here. The event is always passed on.
bool EstimateEditorScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        buildShownLater();
    return QWidget::eventFilter(watched, event);
}

// Writes labels only and leaves the inputs alone. Cards not built yet ignore the call.
void EstimateEditorScreen::presentAmounts()
{
    for (EstimateLineCard *card : cards_)
        card->presentAmount();
    // Fetched once, so the five sums all come from the same calculation.
    const EstimateTotals totals = area_->totals();
    const double amounts[] = {totals.material, totals.overhead, totals.markup, totals.tax, totals.total};
    for (int i = 0; i < sums_.size(); ++i)
        sums_.at(i)->setText(supplier_common::supMoney2(Json(amounts[i]), area_->fields().baseCurrency));
}

// Runs at each present() and whenever a save begins or ends, but not on amountsChanged.
void EstimateEditorScreen::presentSave()
{
    // Nothing is saved over an estimate that has not loaded.
    saveButton_->setEnabled(area_->canSave() && !save_->isBusy());
}

namespace estimate_editor {

// The builder holds the id by value, so it does not depend on when the route calls it.
QCoro::Task<bool> open(QWidget *context, std::optional<qint64> estimateId)
{
    const responsive::ContentBuilder build = [estimateId](QWidget *parent) -> QWidget * {
        return new EstimateEditorScreen(estimateId, parent);
    };
    const std::optional<QVariant> value = co_await presentRoute(responsive::makePageRoute(context, build));
    // A page left without a value counts as not saved and gives false.
    co_return routeValueAs<bool>(value).value_or(false);
}

} // namespace estimate_editor
