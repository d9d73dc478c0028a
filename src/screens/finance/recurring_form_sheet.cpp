/*
 * Builds the form for a recurring payment and reads it back as a RecurringInput. The kind, day and
 * category live in kind_, day_ and categoryId_; the other values live in their widgets. chooseKind
 * and chooseDay change those members and then call present(), which brings the dependent widgets
 * in line, and pickDay ends in chooseDay once the dialog returns a day. On a save, readyToSave
 * checks the fields and input() combines the members with what the widgets hold.
 */
#include "screens/finance/recurring_form_sheet.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/recurring_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/finance/day_picker.h"
#include "screens/finance/finance_ui.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"
#include "ui/switch_toggle.h"
#include "utils/detached.h"
#include "utils/money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace finance_ui;

namespace finance_ui {

QCoro::Task<> openRecurringForm(QWidget *context, RecurringArea *area, std::optional<RecurringTemplate> row,
                                RecurringFormSheet::Lookups lookups)
{
    co_await openFormSheet<RecurringFormSheet>(context, area, 760, std::move(row), std::move(lookups));
}

} // namespace finance_ui

// The base is initialised first, so has_value() still sees the row before it is moved into row_.
// The save lambda reads area_ and row_, which are set later, so it must not run during
// construction.
RecurringFormSheet::RecurringFormSheet(RecurringArea *area, std::optional<RecurringTemplate> row, Lookups lookups, QWidget *parent)
    : SheetShell(
          "recurringForm",
          [this] { return area_->save(input(), storedId(row_)); },
          row.has_value(), area, parent),
      area_(area), row_(std::move(row)), lookups_(std::move(lookups))
{
    kind_ = row_ ? row_->kindOrDefault() : kExpenseType;
    // A stored day outside the month's days is held at its bounds.
    day_ = row_ ? int(qBound(qint64(1), row_->dayOfMonth, qint64(31))) : 1;
    categoryId_ = row_ ? row_->categoryId : std::nullopt;

    QVBoxLayout *column = fieldColumn();

    name_ = textInput(QStringLiteral("recName"), row_ ? row_->name.value_or(QString()) : QString(), i18n::tr("fin.rec.nameHint"));
    column->addWidget(field(i18n::tr("fin.rec.name"), name_));

    const QList<Choice> kinds{{finance::typeLabel(kExpenseType), kExpenseType}, {finance::typeLabel(kIncomeType), kIncomeType}};
    // QComboBox::activated comes from a choice by the user and not from a change of index in code,
    // so present() can select the kind in this box without calling chooseKind again.
    kindBox_ = choiceBox(QStringLiteral("recKind"), kinds, kind_);
    connect(kindBox_, &QComboBox::activated, this, [this] { chooseKind(chosenValue(kindBox_).toString()); });
    column->addWidget(field(i18n::tr("fin.tx.type"), kindBox_));

    amount_ = numberInput(QStringLiteral("recAmount"), row_ ? money::fixed(row_->amount) : QString());
    column->addWidget(field(i18n::tr("fin.tx.amount"), amount_));

    currency_ = choiceBox(QStringLiteral("recCurrency"), currencyChoices(), row_ ? row_->currencyOrDefault() : QStringLiteral("AMD"));
    column->addWidget(field(i18n::tr("fin.currency"), currency_));

    column->addWidget(dayChoice());

    // input() reads the account from this box and not from a member, so the stored account has to
    // be an entry here, even when the lookups lack it, or a save would lose it.
    account_ = choiceBox(QStringLiteral("recAccount"), accountChoices(lookups_.accounts), QVariant());
    if (row_ && row_->accountId)
        showOrAdd(account_, row_->accountId, row_->accountName);
    column->addWidget(field(i18n::tr("fin.tx.account"), account_));

    // Left empty here because its entries depend on the kind; present() fills it through
    // fillCategories.
    category_ = new QComboBox;
    category_->setObjectName(QStringLiteral("recCategory"));
    connect(category_, &QComboBox::activated, this, [this] { categoryId_ = idOf(chosenValue(category_)); });
    column->addWidget(field(i18n::tr("fin.tx.category"), category_));

    start_ = new DateInput(QStringLiteral("recStart"), i18n::tr("fin.rec.start"),
                           row_ ? finance::dateOnly(row_->startDate) : finance::todayStr(), false);
    // The hint follows the start as it changes.
    connect(start_, &DateInput::changed, this, &RecurringFormSheet::present);
    column->addWidget(field(i18n::tr("fin.rec.start"), start_));

    counterparty_ = textInput(QStringLiteral("recCounterparty"), row_ ? row_->counterparty.value_or(QString()) : QString());
    // The caption label is kept in counterpartyCaption_ because present() rewords it when the kind
    // changes between payer and payee.
    column->addWidget(field(i18n::tr("fin.tx.counterpartyPayee"), counterparty_, &counterpartyCaption_));

    autoPost_ = new SwitchToggle(i18n::tr("fin.rec.autoPost"));
    autoPost_->setObjectName(QStringLiteral("recAutoPost"));
    autoPost_->setChecked(row_ ? row_->autoPost : true);
    column->addWidget(autoPost_);
    active_ = new SwitchToggle(i18n::tr("fin.rec.active"));
    active_->setObjectName(QStringLiteral("recActive"));
    active_->setChecked(row_ ? row_->isActive : true);
    column->addWidget(active_);

    notes_ = notesInput(QStringLiteral("recNotes"), row_ ? row_->notes : QString());
    column->addWidget(field(i18n::tr("fin.rec.notes"), notes_));
    column->addStretch(1);

    // Has to come after all the fields are made: present() uses the kind, category, counterparty,
    // day and start widgets without null checks.
    present();
    setSheet(i18n::tr(row_ ? "fin.rec.edit" : "fin.rec.add"), column->parentWidget(), name_);
}


// Builds the two day modes, which share day_: 31 stands for the last day and 1 to 30 for a picked
// one. The hint starts empty and gets its text from present().
QWidget *RecurringFormSheet::dayChoice()
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 6);
    QLabel *caption = mutedLabel(i18n::tr("fin.rec.day"), 12);
    caption->setObjectName(QStringLiteral("recDayCaption"));
    column->addWidget(caption);
    auto *modes = ui::rowIn(column, 6);
    pickMode_ = new DayChoiceBox(QStringLiteral("recDayPick"), i18n::tr("fin.rec.dayPick"), DayChoiceBox::Kind::mode,
                                 QStringLiteral("calendar_month"));
    // pickDay is a coroutine and a click handler cannot await it, so it is started detached.
    connect(pickMode_, &QPushButton::clicked, this, [this] { utils::detached(pickDay(), "recurring day"); });
    lastMode_ = new DayChoiceBox(QStringLiteral("recDayLast"), i18n::tr("fin.rec.dayLast"), DayChoiceBox::Kind::mode);
    connect(lastMode_, &QPushButton::clicked, this, [this] { chooseDay(31); });
    modes->addWidget(pickMode_, 1);
    modes->addWidget(lastMode_, 1);
    dayHint_ = hintLine(QStringLiteral("recDayHint"), QString());
    column->addWidget(dayHint_);
    return box;
}

// Rebuilds the list for the current kind_. Entry 0 is the dash with a null value, so there is an
// entry to fall back on even when no category matches.
void RecurringFormSheet::fillCategories()
{
    category_->clear();
    category_->addItem(i18n::kDash, QVariant());
    for (const FinanceCategory &category : lookups_.categories) {
        // A category without a kind compares as empty text, so it is listed under neither income
        // nor expense.
        if (category.kind.value_or(QString()) == kind_)
            category_->addItem(category.name, category.id);
    }
    // A category not offered shows as none; the form keeps its id.
    if (!showValue(category_, idValue(categoryId_)))
        category_->setCurrentIndex(0);
}

// Worked out anew from day_ and the text of the start field at each call, so nothing cached can go
// stale.
QString RecurringFormSheet::dayHint() const { return finance::dayHintText(day_, start_->text()); }

// Sets the widgets from kind_, categoryId_ and day_ without changing those members, so it can be
// called again after any change. It also runs when the start date changes, since the hint depends
// on it.
void RecurringFormSheet::present()
{
    showValue(kindBox_, kind_);
    fillCategories();
    const bool income = kind_ == kIncomeType;
    const QString counterpartyLabel = i18n::tr(income ? "fin.tx.counterpartyPayer" : "fin.tx.counterpartyPayee");
    counterpartyCaption_->setText(counterpartyLabel);
    counterparty_->setAccessibleName(counterpartyLabel);
    counterparty_->setPlaceholderText(i18n::tr(income ? "fin.tx.counterpartyPayerHint" : "fin.tx.counterpartyPayeeHint"));
    // Selecting one unselects the other.
    (day_ == 31 ? lastMode_ : pickMode_)->setSelected(true);
    dayHint_->setText(dayHint());
}

void RecurringFormSheet::chooseKind(const QString &kind)
{
    // Anything other than the income kind becomes an expense, so kind_ is one of the two kinds the
    // box offers.
    kind_ = kind == kIncomeType ? kIncomeType : kExpenseType;
    // The old category belongs to the kind being left. It must be cleared before present(), which
    // would otherwise look for it in the new list.
    categoryId_.reset();
    present();
}

void RecurringFormSheet::chooseDay(int day)
{
    // Values outside the month are held at the bounds: 0 becomes 1, and 40 becomes 31, which
    // present() shows as the last day.
    day_ = qBound(1, day, 31);
    present();
}

QCoro::Task<> RecurringFormSheet::pickDay()
{
    // The form can be destroyed while the dialog is open. The guarded pointer is checked after the
    // await, before any member is touched; a dialog that returns no day leaves day_ as it was.
    QPointer self(this);
    const std::optional<int> day = co_await showDayPickerDialog(this, day_);
    if (self && day)
        chooseDay(*day);
}

RecurringInput RecurringFormSheet::input() const
{
    // The category comes from categoryId_ and not from its box, because the box shows the dash for
    // a stored category it does not offer. The amount's fallback to 0 is not reached after
    // readyToSave, which demands an amount above 0.
    return RecurringInput{
        .name = name_->text(),
        .kind = kind_,
        .amount = finance::parseAmount(amount_->text()).value_or(0),
        .currency = chosenValue(currency_).toString(),
        .dayOfMonth = day_,
        .accountId = idOf(chosenValue(account_)),
        .categoryId = categoryId_,
        .startDate = start_->text(),
        .counterparty = counterparty_->text(),
        .autoPost = autoPost_->isChecked(),
        .isActive = active_->isChecked(),
        .notes = notes_->toPlainText(),
    };
}

bool RecurringFormSheet::readyToSave()
{
    const std::optional<qint64> amount = finance::parseAmount(amount_->text());
    const QString required = i18n::tr("fin.rec.errRequired");
    if (name_->text().trimmed().isEmpty())
        return refuseInput(name_, required);
    // Unreadable text and a parsed 0 or negative amount are refused alike; the null test comes
    // first so that the optional is read only when it holds a value.
    if (!amount || *amount <= 0)
        return refuseInput(amount_, required);
    if (start_->text().isEmpty())
        return refuseInput(start_->box(), required);
    return true;
}
