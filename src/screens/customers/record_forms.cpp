/*
 * Turns numbers into text for the forms and runs the refund dialog. showRefundDialog opens a
 * RefundForm in a modal route; a submit passes through FormSave, which has amountFits as its check
 * and the form's own RecordsArea as the place the refund is sent to. A save closes the route with
 * true, while a failure puts its text in the error line and leaves the route open. Amounts are
 * held and compared as integer minor units, and a double serves only to write the maximum as text.
 */
#include "screens/customers/record_forms.h"

#include "areas/customers/records_area.h"
#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/money.h"
#include "widgets/form/form_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double kRefundDialogWidth = 420;


// An input under its caption ("<name>Label"), and the error line under it when given.
QLineEdit *field(QVBoxLayout *column, const char *name, const QString &label, QLabel *error = nullptr)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(label);
    QWidget *box = ui::labeled(label, edit, error);
    // Relies on ui::labeled putting the caption label directly into the box it returns; labels
    // nested deeper are not searched.
    box->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly)->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
    column->addWidget(box);
    return edit;
}

// The refund form: it validates at the field and records the refund itself,
// so a refused amount or a failed request leaves everything typed in place.
class RefundForm final : public QWidget
{
public:
    // The save action calls input() when it runs, not here, so it may be set up before the line
    // edits exist and it sends what the fields hold at that moment.
    RefundForm(qint64 id, qint64 amountMinor, QWidget *parent)
        : QWidget(parent), id_(id), maxMinor_(amountMinor),
          area_(new RecordsArea(RecordKind::transactions, this)),
          save_(new FormSave([this] { return area_->refund(id_, input()); }, false, this))
    {
        setObjectName(QStringLiteral("refundForm"));
        const QString amountText = record_forms::trimNumber(money::toDouble(amountMinor));
        auto *column = ui::paddedColumn(this, {20, 18, 20, 16}, 12);
        QLabel *title = plainLabel(i18n::tr("rec.refund"), 17, QFont::Bold);
        title->setObjectName(QStringLiteral("refundTitle"));
        column->addWidget(title);

        auto *fields = new QWidget;
        auto *fieldColumn = ui::bareColumn(fields, 6);
        error_ = ui::errorLine(QStringLiteral("refundError"), 12.5);
        amount_ = field(fieldColumn, "refundAmount",
                        i18n::tr("rec.amount") + QStringLiteral(" (max ") + amountText + QLatin1Char(')'), error_);
        // The field starts at the full amount, so submitting without typing refunds the whole
        // payment.
        amount_->setText(amountText);
        amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The pattern still lets through an empty text or one like "1.2.3", so amountFits has to
        // judge the value again before a save.
        amount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), amount_));
        reason_ = field(fieldColumn, "refundReason", i18n::tr("rec.reason"));
        notes_ = field(fieldColumn, "refundNotes", i18n::tr("contacts.notes"));
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(fields);
        column->addWidget(scroll, 1);

        auto *buttons = ui::rowIn(column);
        buttons->addStretch(1);
        auto *cancel = new QPushButton(i18n::tr("common.cancel"));
        cancel->setObjectName(QStringLiteral("refundCancel"));
        cancel->setAccessibleName(cancel->text());
        cancel->setProperty("variant", QStringLiteral("outlined"));
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        buttons->addWidget(cancel);
        submit_ = new QPushButton(i18n::tr("rec.refund"));
        submit_->setObjectName(QStringLiteral("refundSubmit"));
        submit_->setAccessibleName(submit_->text());
        // Inside a QDialog push buttons are auto-default, and Enter in a text field could then
        // press one; both buttons opt out.
        submit_->setAutoDefault(false);
        connect(submit_, &QPushButton::clicked, this, [this] { save_->submit(); });
        buttons->addWidget(submit_);
        setFocusProxy(amount_);
        form::lockWhileBusy(save_, {submit_});
        save_->setCheck([this] { return amountFits(); });
        // The true given here is the result showRefundDialog awaits; no other path in this form
        // supplies one.
        connect(save_, &FormSave::saved, this, [this] { responsive::closeRoute(this, true); });
        connect(save_, &FormSave::failed, this, &RefundForm::showError);
    }

private:
    // Serves both the local amount check and a failed request; an empty text hides the line.
    void showError(const QString &text)
    {
        error_->setText(text);
        error_->setVisible(!text.isEmpty());
    }

    qint64 typedMinor() const
    {
        // A text that does not parse becomes 0, which amountFits refuses along with a typed zero.
        return money::parseDecimal(amount_->text().trimmed()).value_or(0);
    }

    bool amountFits()
    {
        const qint64 minor = typedMinor();
        // With a payment of 5000 minor units, 1 to 5000 pass and 0 or 5001 are refused. Comparing
        // integers keeps rounding out of the limit.
        if (minor <= 0 || minor > maxMinor_) {
            showError(i18n::tr("rec.invalidAmount"));
            amount_->setFocus();
            return false;
        }
        // Clears the message of an earlier attempt, so it does not stay visible during the new
        // request.
        showError(QString());
        return true;
    }

    RefundInput input() const { return {typedMinor(), reason_->text(), notes_->text()}; }

    qint64 id_;
    qint64 maxMinor_;
    RecordsArea *area_;
    FormSave *save_;
    QLineEdit *amount_;
    QLineEdit *reason_;
    QLineEdit *notes_;
    QLabel *error_;
    QPushButton *submit_;
};

} // namespace

namespace record_forms {

QString trimNumber(double value)
{
    // Infinity and NaN would otherwise come out as words, which no number field could read back.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // 12.0 gives "12" and 12.5 falls through to "12.5". Below 1e15 a whole double fits qint64
    // exactly, so the cast loses nothing.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QCoro::Task<bool> showRefundDialog(QWidget *parent, qint64 id, qint64 amountMinor)
{
    responsive::AppModalOptions modal;
    modal.maxWidth = kRefundDialogWidth;
    modal.showCloseButton = false;
    const responsive::ContentBuilder build = [id, amountMinor](QWidget *host) {
        return new RefundForm(id, amountMinor, host);
    };
    // A route closed without a result yields no value, which counts as not refunded.
    const std::optional<bool> refunded = co_await responsive::showAppModal<bool>(parent, build, modal);
    co_return refunded.value_or(false);
}

} // namespace record_forms
