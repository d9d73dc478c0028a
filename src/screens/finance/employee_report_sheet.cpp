/*
 * Shows one employee's earnings for a typed month and lets a permitted user generate the salary
 * from them. The period field passes each edit to the area, which holds the report and signals
 * changes; present() then rebuilds the lines from whatever the area holds. The sheet keeps no copy
 * of the report, so the generate button is decided afresh each time from the area's state and the
 * typed month. Generating runs as a coroutine that may outlive the sheet, hence its guard before
 * touching members again.
 */
#include "screens/finance/employee_report_sheet.h"

#include "areas/finance/employee_report_area.h"
#include "areas/finance/finance_kit.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "screens/finance/period_field.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/form_frame.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"
#include "ui/icon_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace finance_ui;

namespace {

// A deduction: the minus sign (U+2212), a blank, the amount.
QString minus(qint64 amount, const QString &currency) { return QStringLiteral("\u2212 ") + money::shown(amount, currency); }

// One line of the report: the label taking the free width, the value at the right.
QWidget *reportLine(const QString &objectName, const QString &label, const QString &value, bool bold = false,
                    const std::optional<QColor> &valueColor = std::nullopt)
{
    // The row's object name is also the stem for its parts: "reportNet" gives "reportNetLabel" and
    // "reportNetValue". Lines built in a loop share the same names.
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *line = ui::paddedRow(row, {0, 5, 0, 5}, 10);
    QLabel *caption = bold ? plainLabel(label, 12.5, QFont::Bold) : mutedLabel(label, 12.5);
    caption->setObjectName(objectName + QStringLiteral("Label"));
    caption->setWordWrap(true);
    line->addWidget(caption, 1);
    QLabel *amount = plainLabel(value, bold ? 14.5 : 12.5, bold ? QFont::Bold : QFont::DemiBold);
    amount->setObjectName(objectName + QStringLiteral("Value"));
    // Read alone, the figure would say nothing of what it measures, so its accessible name carries
    // the caption too.
    amount->setAccessibleName(label + QStringLiteral(": ") + value);
    if (valueColor)
        amount->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(*valueColor)));
    line->addWidget(amount, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

// The box comes with its column already installed. Callers fetch it through layout() and cast it
// to QVBoxLayout, so another layout type here would break them.
QFrame *reportBox(const QString &objectName)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    box->setProperty("kind", QStringLiteral("card"));
    ui::paddedColumn(box, {14, 8, 14, 8}, 0);
    return box;
}

} // namespace

namespace finance_ui {

QCoro::Task<> openEmployeeReport(QWidget *context, PayrollEmployee employee, QString period)
{
    // The builder holds its own copies of the employee and the period, so it does not depend on
    // the caller's variables.
    const responsive::ContentBuilder build = [employee, period](QWidget *parent) -> QWidget * {
        return new EmployeeReportSheet(employee, period, parent);
    };
    co_await showSheet(context, build, 760);
}

} // namespace finance_ui

// The area takes its id from employee_, not from the parameter, which has been moved from by then.
// This relies on employee_ being declared before area_ in the class.
EmployeeReportSheet::EmployeeReportSheet(PayrollEmployee employee, QString period, QWidget *parent)
    : QWidget(parent), employee_(std::move(employee)), area_(new EmployeeReportArea(employee_.id, this))
{
    setObjectName(QStringLiteral("employeeReportSheet"));
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 12);
    period_ = new PeriodField(QStringLiteral("report"), period);
    column->addWidget(period_);
    // The area hears of the new text first, because offersGeneration() compares its period with
    // the typed one. present() then runs directly, so the button follows the edit even if the area
    // signals nothing.
    connect(period_, &PeriodField::edited, this, [this](const QString &text) {
        area_->setPeriod(text);
        present();
    });
    auto *reportView = new QWidget;
    report_ = ui::bareColumn(reportView, 12);
    body_ = new StatusView(QStringLiteral("report"), reportView, [this] { area_->setPeriod(period_->period()); });
    column->addWidget(body_);
    column->addStretch(1);

    generate_ = ui::labelButton<BusyButton>(QStringLiteral("reportGenerate"), i18n::tr("fin.emp.generate"),
                                            QStringLiteral("auto_fix_high"), ui::ButtonFill::filled);
    connect(generate_, &QPushButton::clicked, this, [this] { utils::detached(generate(), "salary generation"); });
    const QString title = i18n::tr("fin.emp.report") + QStringLiteral(" — ") + employee_.name;
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new DialogShell(title, content, {}, closeFooter(this, QStringLiteral("report"), {generate_})));

    // present() uses body_, report_ and generate_, so the area is connected only after all three
    // exist.
    connect(area_, &EmployeeReportArea::changed, this, &EmployeeReportSheet::present);
    form::focusOnFirstShow(this, period_->input());
    present();
    // Loading starts last: a change signalled at once finds the sheet complete and connected.
    area_->setPeriod(period);
}

// Decides both whether the button shows and, in generate(), whether a press still counts. The
// report is tested for presence before its salary is read, and a stored salary rules out
// generating another.
bool EmployeeReportSheet::offersGeneration() const
{
    const std::optional<EmployeeReport> &report = area_->report();
    if (!mayManagePayroll() || area_->isLoading() || !report || report->salary)
        return false;
    // Only for the report of the month typed now.
    if (area_->period() != period_->period())
        return false;
    // Piece-rate pay looks at the unsettled total, not at the month's work total: entries worth
    // 90000 with nothing unsettled offer no generation. Monthly pay needs a preview gross above
    // zero.
    return employee_.isPiece() ? report->unsettledTotal > 0 : report->preview.grossAmount > 0;
}

// A month without entries gives a plain centred note in place of the box, with no total line.
QWidget *EmployeeReportSheet::entriesBox(const EmployeeReport &report) const
{
    if (report.entries.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("fin.emp.noWorks"), 12.5);
        none->setObjectName(QStringLiteral("reportNoWorks"));
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    QFrame *box = reportBox(QStringLiteral("reportEntries"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    for (const WorkEntry &entry : report.entries) {
        const QString currency = entry.currencyOrDefault();
        // The caption gives name, quantity and unit price; the amount beside it is the entry's own
        // figure, not a product worked out here.
        const QString label = entry.workName + QStringLiteral(" · ") + finance::quantityText(entry.quantity) + QStringLiteral(" × ")
                              + money::shown(entry.unitPrice, currency);
        column->addWidget(reportLine(QStringLiteral("reportEntry"), label, money::shown(entry.amount, currency)));
    }
    column->addWidget(makeDivider());
    column->addWidget(reportLine(QStringLiteral("reportWorkTotal"), i18n::tr("fin.emp.monthTotal"),
                                 money::shown(report.workTotal, employee_.currencyOrDefault()), true));
    return box;
}

QWidget *EmployeeReportSheet::breakdownBox(const EmployeeReport &report) const
{
    const QString currency = employee_.currencyOrDefault();
    const SalaryFigures &shown = report.shown();
    // The breakdown has no separate bonus line, so a stored salary's bonus is counted into the
    // gross: 200000 with a bonus of 30000 shows 230000. A preview shows its gross alone.
    const qint64 gross = report.salary ? money::add(report.salary->grossAmount, report.salary->bonus) : report.preview.grossAmount;
    QFrame *box = reportBox(QStringLiteral("reportBreakdown"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    const auto rated = [](const char *key, double rate) -> QString {
        return i18n::tr(key) + QStringLiteral(" (") + finance::wholeRateText(rate) + QStringLiteral("%)");
    };
    column->addWidget(reportLine(QStringLiteral("reportGross"),
                                 i18n::tr(employee_.isPiece() ? "fin.emp.grossFromWorks" : "fin.emp.grossFromBase"),
                                 money::shown(gross, currency)));
    column->addWidget(reportLine(QStringLiteral("reportIncomeTax"), rated("fin.sal.incomeTax", shown.incomeTaxRate),
                                 minus(shown.incomeTaxAmount, currency)));
    column->addWidget(reportLine(QStringLiteral("reportSocial"), rated("fin.sal.social", shown.socialRate),
                                 minus(shown.socialAmount, currency)));
    column->addWidget(reportLine(QStringLiteral("reportStamp"), i18n::tr("fin.sal.stamp"), minus(shown.stampAmount, currency)));
    // Tax, social payment and stamp duty keep their lines even at zero; this one appears only when
    // there is something to deduct.
    if (shown.otherDeductions > 0)
        column->addWidget(reportLine(QStringLiteral("reportOther"), i18n::tr("fin.sal.otherDeductions"),
                                     minus(shown.otherDeductions, currency)));
    column->addWidget(makeDivider());
    // The net comes ready from the figures and is not summed from the lines above, so changing how
    // a line is shown does not alter it.
    column->addWidget(reportLine(QStringLiteral("reportNet"), i18n::tr("fin.sal.netPreview"), money::shown(shown.netAmount, currency),
                                 true, palette::green));
    return box;
}

QWidget *EmployeeReportSheet::salaryStatus(const SalaryFigures &salary) const
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("reportSalaryStatus"));
    auto *line = ui::bareRow(row, 10);
    line->addWidget(mutedLabel(i18n::tr("fin.emp.salaryExists"), 12.5));
    // Only the exact status "paid" gives the green pill; any other value shows as pending.
    const bool paid = salary.status == u"paid";
    auto *pill = paid ? new Pill(i18n::tr("fin.sal.status.paid"), palette::green, true)
                      : new Pill(i18n::tr("fin.sal.status.pending"), palette::amber, true);
    pill->setObjectName(QStringLiteral("reportSalaryPill"));
    line->addWidget(pill);
    line->addStretch(1);
    return row;
}

// Safe to repeat: it derives everything from the area and the typed month. It runs on the area's
// changes, on edits, after a refusal and after a completed generation.
void EmployeeReportSheet::present()
{
    // Until a month has been typed there is nothing to load: the period's hint says how.
    body_->setVisible(area_->isLoading() || area_->report().has_value());
    body_->present(area_->isLoading(), std::nullopt);
    // The lines are built anew on each call, so no member may hold on to a widget placed in
    // report_.
    ui::clearLayout(report_);
    if (const std::optional<EmployeeReport> &report = area_->report()) {
        if (employee_.isPiece())
            report_->addWidget(entriesBox(*report));
        report_->addWidget(breakdownBox(*report));
        if (report->salary)
            report_->addWidget(salaryStatus(*report->salary));
    }
    // While generation runs, a loading area or a newly stored salary makes offersGeneration()
    // false; the busy test keeps the button and its progress in view until it ends.
    generate_->setVisible(offersGeneration() || generate_->isBusy());
}

QCoro::Task<> EmployeeReportSheet::generate()
{
    // The method is public and the state may have changed since the button was drawn, so the offer
    // is checked again. The busy test stops a second run from starting beside the first.
    if (generate_->isBusy() || !offersGeneration())
        co_return;
    // The sheet can be destroyed while the coroutine waits, so self is tested before any member is
    // used after the wait.
    QPointer self(this);
    // The month is fixed before the question is asked, so a later edit of the field cannot change
    // which month is generated.
    const QString period = period_->period();
    // Captures the area and the month by value rather than the sheet itself.
    const app_dialog::Delete run = [area = area_, period] { return area->generate(period); };
    const app_dialog::ActOptions options{.question = {.title = i18n::tr("fin.emp.generate")},
                                         .refused =
                                             [this](const QString &refusal) {
                                                 // The view is brought up to date before the warning
                                                 // opens over it.
                                                 present();
                                                 alert(this, refusal, ConfirmType::warning);
                                             },
                                         .busy = generate_};
    const bool done =
        co_await app_dialog::confirmedAct(this, i18n::tr("fin.emp.generateConfirm"), i18n::tr("fin.emp.generate"), run,
                                          options);
    // When the action did not complete there is nothing to redraw here; a refusal has already done
    // so in its own callback.
    if (self && done)
        present();
}
