#include "screens/customers/record_forms.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/models.h"
#include "theme.h"
#include "utils/detached.h"
#include "ui/responsive.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double kRefundDialogWidth = 420;


// Money compared and sent in minor units (cents), never as raw doubles.
qint64 minorUnits(double amount) { return std::isfinite(amount) ? qRound64(amount * 100.0) : 0; }

QLineEdit *field(QVBoxLayout *column, const char *name, const QString &label)
{
    auto *caption = new QLabel(label);
    caption->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(theme::font(12.5));
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    column->addWidget(caption);
    column->addWidget(edit);
    return edit;
}

// The refund form: it validates at the field and records the refund itself,
// so a refused amount or a failed request leaves everything typed in place.
class RefundForm final : public QWidget
{
public:
    RefundForm(const Json &transaction, QWidget *parent)
        : QWidget(parent),
          id_(models::asInt(models::member(transaction, "id"))),
          maxMinor_(minorUnits(models::asDouble(models::member(transaction, "amount"))))
    {
        setObjectName(QStringLiteral("refundForm"));
        const QString amountText = record_forms::trimNumber(models::asDouble(models::member(transaction, "amount")));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 18, 20, 16);
        column->setSpacing(12);
        auto *title = new QLabel(i18n::tr("rec.refund"));
        title->setObjectName(QStringLiteral("refundTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(theme::font(17, QFont::Bold));
        column->addWidget(title);

        auto *fields = new QWidget;
        auto *fieldColumn = new QVBoxLayout(fields);
        fieldColumn->setContentsMargins(0, 0, 0, 0);
        fieldColumn->setSpacing(6);
        amount_ = field(fieldColumn, "refundAmount",
                        i18n::tr("rec.amount") + QStringLiteral(" (max ") + amountText + QLatin1Char(')'));
        amount_->setText(amountText);
        amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        amount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), amount_));
        error_ = new QLabel;
        error_->setObjectName(QStringLiteral("refundError"));
        error_->setTextFormat(Qt::PlainText);
        error_->setWordWrap(true);
        error_->setStyleSheet(QStringLiteral("color: %1;").arg(palette::red.name()));
        error_->hide();
        fieldColumn->addWidget(error_);
        reason_ = field(fieldColumn, "refundReason", i18n::tr("rec.reason"));
        notes_ = field(fieldColumn, "refundNotes", i18n::tr("contacts.notes"));
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(fields);
        column->addWidget(scroll, 1);

        auto *buttons = new QHBoxLayout;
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
        submit_->setAutoDefault(false);
        connect(submit_, &QPushButton::clicked, this, [this] { utils::detached(submit(), "refund"); });
        buttons->addWidget(submit_);
        column->addLayout(buttons);
        setFocusProxy(amount_);
    }

private:
    void showError(const QString &text)
    {
        error_->setText(text);
        error_->setVisible(!text.isEmpty());
    }

    QCoro::Task<> submit()
    {
        const qint64 minor = minorUnits(models::parseDoubleLiteral(amount_->text().trimmed()).value_or(0.0));
        if (minor <= 0 || minor > maxMinor_) {
            showError(i18n::tr("rec.invalidAmount"));
            amount_->setFocus();
            co_return;
        }
        Json body = Json::object();
        body["amount"] = double(minor) / 100.0;
        body["reason"] = reason_->text().trimmed();
        body["notes"] = notes_->text().trimmed();
        const QString path = QStringLiteral("/customer-interactions/transactions/") + QString::number(id_)
                             + QStringLiteral("/refund");
        showError(QString());
        submit_->setEnabled(false);
        QPointer self(this);
        try {
            co_await ApiClient::instance().post(path, body);
        } catch (const ApiException &e) {
            if (self) {
                submit_->setEnabled(true);
                showError(e.error);
            }
            co_return;
        }
        if (self)
            responsive::closeRoute(this, true);
    }

    qint64 id_;
    qint64 maxMinor_;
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
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QCoro::Task<bool> showRefundDialog(QWidget *parent, Json transaction)
{
    responsive::AppModalOptions modal;
    modal.maxWidth = kRefundDialogWidth;
    modal.showCloseButton = false;
    const responsive::ContentBuilder build = [transaction](QWidget *host) {
        return new RefundForm(transaction, host);
    };
    const std::optional<bool> refunded = co_await responsive::showAppModal<bool>(parent, build, modal);
    co_return refunded.value_or(false);
}

} // namespace record_forms
