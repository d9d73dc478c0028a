/*
 * Shows the resend form for a job and tells the caller whether the resend went through.
 * openResend() loads an e-mail's detail, takes a draft from the job and opens the dialog with it;
 * readyToSave() checks the fields, and the callback given to FormFrame sends them. The dialog does
 * not own the job and holds it through a QPointer, since the job or the calling widget can go away
 * while the coroutine waits.
 */
#include "screens/send_jobs/resend_dialog.h"

#include "areas/send_jobs/send_job_area.h"
#include "screens/send_jobs/job_kind.h"

#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/growing_text_edit.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/form/form_frame.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace send_jobs {
namespace {

constexpr int kResendWidth = 460;

class ResendDialog final : public FormFrame
{
public:
    // The base class gets its callback before job_ and the fields exist, so the callback reads
    // them through `this` only when it runs; it must not be called during construction.
    ResendDialog(SendJobArea *job, bool onlyFailed, const ResendDraft &draft, QWidget *parent)
        : FormFrame("jobResend", [this] { return job_->resend(input(), onlyFailed_); }, false, parent, HeaderSave::none),
          job_(job), onlyFailed_(onlyFailed)
    {
        const QPointer<SendJobArea> sent(job);
        saveStep()->setSavedText([sent] { return sent ? sent->resendNote() : QString(); });
        const bool email = job->kind() == JobKind::email;
        auto *content = new QWidget;
        // The 40 px are the left and right margins of 20 given to setFrame(): 460 leaves 420 for
        // the content.
        content->setFixedWidth(kResendWidth - 40);
        auto *column = ui::bareColumn(content, 12);
        QLabel *info = mutedLabel(resendInfo(draft.recipients, onlyFailed), 13);
        info->setObjectName(QStringLiteral("jobResendInfo"));
        info->setWordWrap(true);
        column->addWidget(info);
        if (email) {
            subject_ = new QLineEdit(draft.subject);
            subject_->setObjectName(QStringLiteral("jobResendSubject"));
            column->addWidget(ui::labeled(i18n::tr("tpl.subject"), subject_));
        }
        text_ = new GrowingTextEdit(4, 10);
        text_->setObjectName(QStringLiteral("jobResendText"));
        text_->setPlainText(draft.text);
        text_->setTabChangesFocus(true);
        if (email) {
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPixelSize(13);   // the nearest whole size to 12.5 px
            text_->setFont(mono);
        }
        column->addWidget(ui::labeled(i18n::tr(email ? "tpl.htmlBody" : "tpl.content"), text_));
        QWidget *first = subject_ ? static_cast<QWidget *>(subject_) : text_;
        setFrame(i18n::tr(onlyFailed ? "mkt2.retryFailed" : "mkt2.resendCampaign"), content, first, buildFooter(),
                 QMargins(20, 16, 20, 16));
    }

private:
    QWidget *buildFooter()
    {
        auto *footer = new QWidget;
        auto *actions = new QHBoxLayout(footer);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->addStretch(1);
        auto *cancel = new QPushButton(i18n::tr("common.cancel"));
        cancel->setObjectName(QStringLiteral("jobResendCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        auto *send = new QPushButton(i18n::tr("common.send"));
        send->setObjectName(QStringLiteral("jobResendSend"));
        send->setAutoDefault(false);
        setRoutePrimary(send);
        connect(send, &QPushButton::clicked, this, [this] { submit(); });
        lockWhileBusy(cancel);
        lockWhileBusy(send);
        actions->addWidget(cancel);
        actions->addWidget(send);
        return footer;
    }

    bool readyToSave() override
    {
        // subject_ is null for channels other than e-mail, which skips its check. Text of nothing
        // but spaces counts as empty, and the first fault ends the check, so one field is marked
        // at a time.
        if (subject_ && subject_->text().trimmed().isEmpty())
            return faultAt(subject_, i18n::tr("common.required"));
        if (text_->toPlainText().trimmed().isEmpty())
            return faultAt(text_, i18n::tr("common.required"));
        return true;
    }

    // Passes the texts as typed; trimming is used for the check alone.
    ResendInput input() const { return {subject_ ? subject_->text() : QString(), text_->toPlainText()}; }

    QPointer<SendJobArea> job_;
    bool onlyFailed_;
    QLineEdit *subject_ = nullptr;
    GrowingTextEdit *text_ = nullptr;
};

} // namespace

QCoro::Task<bool> openResend(QWidget *context, SendJobArea *job, bool onlyFailed)
{
    // Both pointers are taken before the first wait, as the load may outlast the widget or the
    // job; with either gone there is nothing to open and the result is false.
    QPointer<QWidget> guard(context);
    QPointer<SendJobArea> shown(job);
    if (job->kind() == JobKind::email)
        co_await job->loadDetail();
    if (!guard || !shown)
        co_return false;
    responsive::AppModalOptions options;
    options.maxWidth = kResendWidth;
    options.scrollsItself = true;
    options.showCloseButton = false;
    // Read after the load, so an e-mail's draft can use what it brought. The builder keeps the
    // draft by value.
    const ResendDraft draft = job->resendDraft(onlyFailed);
    const responsive::ContentBuilder build = [shown, onlyFailed, draft](QWidget *parent) -> QWidget * {
        return new ResendDialog(shown, onlyFailed, draft, parent);
    };
    // A dialog closed without a resend gives no value, which counts as false.
    const std::optional<bool> sent = co_await responsive::showAppModal<bool>(context, build, options);
    co_return sent.value_or(false);
}

} // namespace send_jobs
