/*
 * Joins a month input to a hint that shows only while the trimmed text is no valid period. Each
 * text change updates the hint first and then emits edited, so listeners find the field already up
 * to date.
 */
#include "screens/finance/period_field.h"

#include "areas/finance/finance_kit.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PeriodField::PeriodField(const QString &prefix, const QString &period, QWidget *parent) : QWidget(parent)
{
    const QString hint = i18n::tr("fin.sal.periodHint");
    input_ = finance_ui::textInput(prefix + QStringLiteral("Period"), period, hint);
    hint_ = mutedLabel(hint, 11.5);
    hint_->setObjectName(prefix + QStringLiteral("PeriodHint"));
    auto *column = ui::bareColumn(this, 4);
    column->addWidget(ui::labeled(i18n::tr("fin.sal.period"), input_));
    column->addWidget(hint_);
    connect(input_, &QLineEdit::textChanged, this, [this](const QString &text) {
        present();
        Q_EMIT edited(text);
    });
    // The initial text was set before the connection existed, so the hint's first state has to be
    // set here.
    present();
}

QString PeriodField::period() const { return input_->text().trimmed(); }

bool PeriodField::isMonth() const { return finance::isPeriod(period()); }

void PeriodField::present() { hint_->setVisible(!isMonth()); }
