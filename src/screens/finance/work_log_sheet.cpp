/*
 * Shows one employee's work entries for a typed month, with their total, and lets a payroll
 * manager add entries and delete open ones. The entries live in the WorkLogArea that the sheet
 * owns: a period edit goes to the area, its changed signal leads to present(), and present()
 * rebuilds the rows. The add form exists only for managers, and a null add_ is how the other
 * methods know it is absent. Adding and deleting run as coroutines, and the report button closes
 * the sheet with the month as its result.
 */
#include "screens/finance/work_log_sheet.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/work_log_area.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "screens/finance/period_field.h"
#include "screens/finance/sheet_shell.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/form_frame.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace finance_ui;

namespace finance_ui {

// Completes when the sheet closes, with the month if the report button closed it. The builder
// holds its own copies of the arguments and makes the sheet from them.
QCoro::Task<std::optional<QString>> openWorkLog(QWidget *context, PayrollEmployee employee, QString period, QList<WorkType> types)
{
    const responsive::ContentBuilder build = [employee, period, types](QWidget *parent) -> QWidget * {
        return new WorkLogSheet(employee, period, types, parent);
    };
    const responsive::AppModalOptions options = sheetOptions(820);
    co_return co_await responsive::showAppModal<QString>(context, build, options);
}

} // namespace finance_ui

// The area takes its id from employee_, since the parameter has been moved from by then. As a
// child of the sheet it is deleted with it.
WorkLogSheet::WorkLogSheet(PayrollEmployee employee, QString period, QList<WorkType> types, QWidget *parent)
    : QWidget(parent), employee_(std::move(employee)), types_(std::move(types)), area_(new WorkLogArea(employee_.id, this))
{
    setObjectName(QStringLiteral("workLogSheet"));
    const bool manage = mayManagePayroll();
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 12);

    period_ = new PeriodField(QStringLiteral("workLog"), period);
    column->addWidget(period_);
    // The sheet is redrawn at once, so the list hides or appears with the typed text without
    // waiting for the area's signal.
    connect(period_, &PeriodField::edited, this, [this](const QString &text) {
        area_->setPeriod(text);
        present();
    });

    auto *list = new QWidget;
    rows_ = ui::bareColumn(list, 6);
    StatusViewOptions options;
    options.emptyText = i18n::tr("fin.emp.noWorks");
    // The callback asks for the period typed at that moment, not for the one the sheet was opened
    // with.
    body_ = new StatusView(QStringLiteral("workLog"), list, [this] { area_->setPeriod(period_->period()); }, options);
    column->addWidget(body_);

    auto *totalBox = new QFrame;
    totalBox->setObjectName(QStringLiteral("workLogTotalBox"));
    totalBox->setProperty("kind", QStringLiteral("card"));
    auto *totalLine = new QHBoxLayout(totalBox);
    totalLine->setContentsMargins(14, 10, 14, 10);
    totalLine->addWidget(mutedLabel(i18n::tr("fin.emp.monthTotal"), 12.5), 1);
    total_ = plainLabel(QString(), 15.5, QFont::Bold);
    total_->setObjectName(QStringLiteral("workLogTotal"));
    totalLine->addWidget(total_);
    column->addWidget(totalBox);

    // Without the right to manage payroll the form is never built, and its input pointers stay
    // unset.
    if (manage)
        column->addWidget(buildAddForm());
    column->addStretch(1);

    BusyButton *report = ui::labelButton<BusyButton>(QStringLiteral("workLogReport"), i18n::tr("fin.emp.report"),
                                                     QStringLiteral("receipt_long"), ui::ButtonFill::filled);
    connect(report, &QPushButton::clicked, this, [this] {
        // A report needs a month: a text that is no month is refused with the month's hint.
        if (!period_->isMonth()) {
            alert(this, i18n::tr("fin.sal.periodHint"), ConfirmType::warning);
            return;
        }
        // The checked month becomes the result that openWorkLog() returns to its caller.
        responsive::closeRoute(this, period_->period());
    });
    const QString title = i18n::tr("fin.emp.workLog") + QStringLiteral(" — ") + employee_.name;
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new DialogShell(title, content, {}, closeFooter(this, QStringLiteral("workLog"), {report})));

    // Connected before the first setPeriod() below, so no change from the first load is missed.
    // The present() in between draws the sheet in its state before that load.
    connect(area_, &WorkLogArea::changed, this, &WorkLogSheet::present);
    form::focusOnFirstShow(this, period_->input());
    present();
    area_->setPeriod(period);
}

// Creates the inputs that typeChosen() and add() work on, with add_ among them, so all of them
// exist or none does.
QWidget *WorkLogSheet::buildAddForm()
{
    auto *box = new QWidget;
    auto *column = ui::paddedColumn(box, {0, 6, 0, 0}, 12);
    QLabel *heading = plainLabel(i18n::tr("fin.emp.addWork"), 13.5, QFont::Bold);
    heading->setObjectName(QStringLiteral("workLogAddHeading"));
    column->addWidget(heading);

    // Free work carries an empty value, so idOf() gives no type id and the name and price have to
    // be typed.
    QList<Choice> choices{{i18n::tr("fin.emp.freeWork"), QVariant()}};
    for (const WorkType &type : types_)
        choices.append({type.name + QStringLiteral(" (") + money::shown(type.unitPrice, type.currencyOrDefault()) + u')', type.id});
    type_ = choiceBox(QStringLiteral("workLogType"), choices, QVariant());
    connect(type_, &QComboBox::activated, this, [this] { typeChosen(idOf(chosenValue(type_))); });
    column->addWidget(ui::labeled(i18n::tr("fin.emp.workType"), type_));

    workName_ = textInput(QStringLiteral("workLogName"), QString(), i18n::tr("fin.emp.workNameHint"));
    column->addWidget(ui::labeled(i18n::tr("fin.emp.workName"), workName_));

    quantity_ = numberInput(QStringLiteral("workLogQuantity"), QStringLiteral("1"));
    unitPrice_ = numberInput(QStringLiteral("workLogUnitPrice"), QString());
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("fin.emp.qty"), quantity_), ui::labeled(i18n::tr("fin.emp.unitPrice"), unitPrice_)}));

    workDate_ = new DateInput(QStringLiteral("workLogDate"), i18n::tr("fin.emp.workDate"), QString(), true);
    column->addWidget(ui::labeled(i18n::tr("fin.emp.workDate"), workDate_));
    notes_ = textInput(QStringLiteral("workLogNotes"), QString());
    column->addWidget(ui::labeled(i18n::tr("fin.rec.notes"), notes_));

    add_ = ui::labelButton<BusyButton>(QStringLiteral("workLogAdd"), i18n::tr("fin.emp.addWork"),
                                       QStringLiteral("add"), ui::ButtonFill::filled);
    // add() is a coroutine, which a click cannot wait for, so it is started detached.
    connect(add_, &QPushButton::clicked, this, [this] { utils::detached(add(), "work entry add"); });
    auto *buttonRow = ui::rowIn(column);
    buttonRow->addWidget(add_);
    buttonRow->addStretch(1);
    return box;
}

// Builds one card with name, quantity × unit price, amount and state. The delete button needs both
// the right to manage and an open entry; a settled one gets none.
QWidget *WorkLogSheet::entryBox(const WorkEntry &entry, bool manage)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("workLogEntry"));
    box->setProperty("kind", QStringLiteral("card"));
    auto *line = ui::paddedRow(box, {12, 8, 6, 8}, 10);
    auto *texts = ui::columnIn(line, 2, 1);
    QLabel *name = plainLabel(entry.workName, 13, QFont::DemiBold);
    name->setObjectName(QStringLiteral("workLogEntryName"));
    texts->addWidget(name);
    QLabel *detail = mutedLabel(finance::quantityText(entry.quantity) + QStringLiteral(" × ")
                                    + money::shown(entry.unitPrice, entry.currencyOrDefault()),
                                11.5);
    detail->setObjectName(QStringLiteral("workLogEntryDetail"));
    texts->addWidget(detail);
    QLabel *amount = plainLabel(money::shown(entry.amount, entry.currencyOrDefault()), 13, QFont::Bold);
    amount->setObjectName(QStringLiteral("workLogEntryAmount"));
    line->addWidget(amount);
    auto *pill = entry.settled ? new Pill(i18n::tr("fin.emp.settled"), palette::green, true)
                               : new Pill(i18n::tr("fin.emp.open"), palette::amber, true);
    pill->setObjectName(QStringLiteral("workLogEntryState"));
    line->addWidget(pill);
    if (manage && !entry.settled) {
        QToolButton *remove = ui::iconButton(QStringLiteral("workLogEntryDelete"), QStringLiteral("delete_outline"),
                                             i18n::tr("common.delete") + QStringLiteral(": ") + entry.workName, palette::red, 18);
        // The id is copied because `entry` is only a reference, and a click comes long after this
        // call has returned.
        connect(remove, &QToolButton::clicked, this, [this, id = entry.id] { utils::detached(deleteEntry(id), "work entry delete"); });
        line->addWidget(remove);
    }
    return box;
}

void WorkLogSheet::present()
{
    // Until a month has been typed there is nothing to load: the hint says how.
    const bool asked = area_->isLoading() || area_->period().has_value();
    body_->setVisible(asked);
    const QList<WorkEntry> &entries = area_->entries();
    body_->present(area_->isLoading(), std::nullopt, entries.isEmpty());
    // The rows are rebuilt in full each time; without clearing, every change would add the whole
    // list again.
    ui::clearLayout(rows_);
    // Whether the add form was built stands for the right to manage, so the delete buttons follow
    // the answer given when the sheet was made.
    const bool manage = add_ != nullptr;
    for (const WorkEntry &entry : entries)
        rows_->addWidget(entryBox(entry, manage));
    total_->setText(money::shown(area_->total(), employee_.currencyOrDefault()));
}

// Fills name and price from the chosen type; both can still be edited afterwards. Free work, or an
// id that is not in the list, changes only the remembered type and leaves the typed texts alone.
void WorkLogSheet::typeChosen(std::optional<qint64> id)
{
    chosenType_ = id;
    if (type_)
        showValue(type_, idValue(id));
    const WorkType *chosen = nullptr;
    for (const WorkType &type : types_) {
        if (id && type.id == *id) {
            chosen = &type;
            break;
        }
    }
    // workName_ also answers for unitPrice_, as both are made by buildAddForm().
    if (!chosen || !workName_)
        return;
    workName_->setText(chosen->name);
    // The price exactly as stored (12.5 stays 12.5).
    unitPrice_->setText(money::plain(chosen->unitPrice));
}

QCoro::Task<> WorkLogSheet::add()
{
    // A second call while a save is running ends here, so one entry is not sent twice.
    if (!add_ || add_->isBusy())
        co_return;
    const std::optional<double> quantity = finance::parseQuantity(quantity_->text());
    const std::optional<qint64> price = finance::parseAmount(unitPrice_->text());
    const QString name = workName_->text().trimmed();
    // A chosen type is enough, even with name and price left empty. Free work needs both:
    // "Painting" at 500 passes, "Painting" without a price is refused.
    const bool described = chosenType_ || (!name.isEmpty() && price);
    // The quantity has to be above 0, whereas a price of 0 is accepted. A missing price is let
    // through here only with a chosen type and is then sent as none.
    if (!described || !quantity || *quantity <= 0 || (price && *price < 0)) {
        alert(this, i18n::tr("fin.emp.errWork"), ConfirmType::warning);
        co_return;
    }
    // The sheet can be closed while the request runs, so `self` is checked after the wait before
    // any member is touched.
    QPointer self(this);
    // Taken before the wait, so what is typed or chosen meanwhile does not change the entry being
    // sent.
    const WorkEntryInput input{
        .employeeId = employee_.id,
        .workTypeId = chosenType_,
        .workName = name,
        .period = period_->period(),
        .workDate = workDate_->text(),
        .quantity = *quantity,
        .unitPrice = price,
        .notes = notes_->text(),
    };
    add_->setBusy(true);
    const std::optional<QString> refusal = co_await area_->add(input);
    if (!self)
        co_return;
    // Cleared before the refusal is looked at, so the button works again after a failure as well.
    // A refusal leaves all inputs as typed for another try.
    add_->setBusy(false);
    if (refusal) {
        alert(this, *refusal, ConfirmType::error);
        co_return;
    }
    // The type, name, price and date stay for the next entry.
    quantity_->setText(QStringLiteral("1"));
    notes_->clear();
}

// The deletion is handed over as a callback, so nothing is removed until the user confirms. The
// callback copies the area pointer and the id, and a refusal is shown in an error alert.
QCoro::Task<> WorkLogSheet::deleteEntry(qint64 id)
{
    // Asked only while the sheet (and so its area) is there.
    const app_dialog::Delete remove = [area = area_, id] { return area->remove(id); };
    co_await app_dialog::confirmedDelete(this, i18n::tr("fin.emp.deleteWorkConfirm"), remove, std::nullopt,
                                         app_dialog::RefusalShown::errorAlert);
}
