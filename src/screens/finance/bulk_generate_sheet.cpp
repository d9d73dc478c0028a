/*
 * Runs the salary generation for one month from a sheet and lists its outcome in the same sheet.
 * The month field and the button both lead to run(), which checks the month, waits for the
 * PayrollEmployeesArea and passes its answer to showResult. The area is borrowed: the sheet holds
 * it through a QPointer and asks to be closed when the area is destroyed. A successful run sets
 * done_, which bars every later one.
 */
#include "screens/finance/bulk_generate_sheet.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/payroll_employees_area.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "screens/finance/period_field.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/form_frame.h"
#include "ui/icon_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace finance_ui;

namespace finance_ui {

QCoro::Task<> openBulkGenerate(QWidget *context, PayrollEmployeesArea *area, QString period)
{
    // The builder holds the area through a guarded pointer, so if the area is gone when it runs,
    // the sheet gets null and not a dangling pointer.
    const QPointer<PayrollEmployeesArea> lent(area);
    const responsive::ContentBuilder build = [lent, period](QWidget *parent) -> QWidget * {
        return new BulkGenerateSheet(lent, period, parent);
    };
    co_await showSheet(context, build, 560);
}

} // namespace finance_ui

BulkGenerateSheet::BulkGenerateSheet(PayrollEmployeesArea *area, QString period, QWidget *parent)
    : QWidget(parent), area_(area)
{
    setObjectName(QStringLiteral("bulkGenerateSheet"));
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 12);
    column->addWidget(hintLine(QStringLiteral("bulkHint"), i18n::tr("fin.emp.bulkHint")));
    period_ = new PeriodField(QStringLiteral("bulk"), period);
    column->addWidget(period_);
    // Stays empty until showResult fills it; the stretch below keeps the results directly under
    // the month.
    result_ = ui::paddedColumn(nullptr, {0, 4, 0, 0}, 4);
    column->addLayout(result_);
    column->addStretch(1);

    run_ = ui::labelButton<BusyButton>(QStringLiteral("bulkRun"), i18n::tr("fin.emp.bulkRun"),
                                       QStringLiteral("auto_fix_high"), ui::ButtonFill::filled);
    connect(run_, &QPushButton::clicked, this, [this] { utils::detached(run(), "salaries generation"); });
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new DialogShell(i18n::tr("fin.emp.bulkTitle"), content, {}, closeFooter(this, QStringLiteral("bulk"), {run_})));
    form::focusOnFirstShow(this, period_->input());
    // Enter in the month runs the generation.
    connect(period_->input(), &QLineEdit::returnPressed, run_, &QPushButton::click);
    // The sheet can be built with a null area, which cannot be connected; run() then returns at
    // once.
    if (area_)
        connect(area_, &QObject::destroyed, this, [this] { responsive::maybePop(this); });
}

QCoro::Task<> BulkGenerateSheet::run()
{
    // The done_ test matters even though the button is hidden after success: Enter in the month
    // still calls click(), which works on a hidden button.
    if (done_ || run_->isBusy() || !area_)
        co_return;
    if (!period_->isMonth()) {
        alert(this, i18n::tr("fin.sal.periodHint"), ConfirmType::warning);
        co_return;
    }
    QPointer self(this);
    // The month is copied before the wait, so later typing in the field has no effect on the
    // request.
    const QString period = period_->period();
    run_->setBusy(true);
    const Fetched<SalaryGeneration> generated = co_await area_->generateSalaries(period);
    // The sheet may have been closed during the request; from here on its members may be used only
    // if it still exists.
    if (!self)
        co_return;
    // Busy ends before the outcome is looked at, so after a refusal the button is ready for
    // another try.
    run_->setBusy(false);
    if (generated.failure) {
        alert(this, *generated.failure, ConfirmType::error);
        co_return;
    }
    // Set only on success, and before the results are drawn, so showResult runs once per sheet and
    // need not clear its column.
    done_ = true;
    run_->hide();
    showResult(generated.value);
}

void BulkGenerateSheet::showResult(const SalaryGeneration &generation)
{
    const auto heading = [this](const char *name, const char *key, qsizetype count) {
        QLabel *label = plainLabel(i18n::tr(key) + QStringLiteral(": ") + QString::number(count), 13.5, QFont::Bold);
        label->setObjectName(QString::fromLatin1(name));
        result_->addWidget(label);
    };
    // The created heading appears even for a count of 0, while the skipped part is left out
    // altogether when nobody was skipped.
    heading("bulkCreatedTitle", "fin.emp.bulkCreated", generation.created.size());
    for (const CreatedSalary &salary : generation.created) {
        // A salary without a currency is shown in AMD.
        const QString net = money::shown(salary.net, salary.currency.value_or(QStringLiteral("AMD")));
        QLabel *line = plainLabel(QStringLiteral("✓ ") + salary.name + QStringLiteral(" — ") + net, 12.5);
        line->setObjectName(QStringLiteral("bulkCreated"));
        line->setWordWrap(true);
        result_->addWidget(line);
    }
    if (generation.skipped.isEmpty())
        return;
    result_->addSpacing(8);
    heading("bulkSkippedTitle", "fin.emp.bulkSkipped", generation.skipped.size());
    for (const SkippedEmployee &skipped : generation.skipped) {
        QLabel *line = mutedLabel(QStringLiteral("— ") + skipped.name + QStringLiteral(" (") + finance::genErrorText(skipped.reason) + u')', 12.5);
        line->setObjectName(QStringLiteral("bulkSkipped"));
        line->setWordWrap(true);
        result_->addWidget(line);
    }
}
