/*
 * Shows a sheet for writing a new mail or a reply and sends it. open() gives the sheet a Draft;
 * the fields start from it, and the account and reply ids are kept beside them. The send button
 * submits a FormSave, which has readyToSend() as its check and sends what outgoing() collects from
 * the fields. Success closes the sheet with true, and a failure appears in a snack bar while the
 * text stays. Both readyToSend() and outgoing() split the recipients with splitAddresses(), so
 * what was checked is what is sent.
 */
#include "screens/email/compose_sheet.h"

#include "areas/email/email_requests.h"
#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/growing_text_edit.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "widgets/form/form_frame.h"
#include "widgets/form/form_save.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace compose_sheet {

// Splits at commas and semicolons only, and an "@" is the whole test for validity. "a@b; bob,
// ,c@d" gives a@b and c@d as valid and "bob" as invalid, while the blank piece is dropped. Two
// addresses parted by just a space stay one entry.
Addresses splitAddresses(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    Addresses out;
    for (const QString &piece : text.split(separators)) {
        const QString address = piece.trimmed();
        if (address.contains(u'@'))
            out.valid << address;
        else if (!address.isEmpty())
            out.invalid << address;
    }
    return out;
}

// An account with a missing or empty label shows its bare address, so the list has no entry that
// starts with empty brackets.
QString accountTitle(const EmailAccount &account)
{
    const QString label = account.label.value_or(QString());
    return label.isEmpty() ? account.email : label + QStringLiteral(" (") + account.email + u')';
}

// Prefers the draft's account if it is in the list, else the first listed one. With an empty list
// the draft's id is kept unchecked, or 0 when it has none.
qint64 startAccount(const Draft &draft)
{
    for (const EmailAccount &account : draft.accounts) {
        if (draft.accountId && account.id == *draft.accountId)
            return account.id;
    }
    return draft.accounts.isEmpty() ? draft.accountId.value_or(0) : draft.accounts.first().id;
}

// A sheet dismissed without a result counts as not sent, so the caller gets a plain false.
QCoro::Task<bool> open(QWidget *context, Draft draft)
{
    const responsive::ContentBuilder build = [draft](QWidget *parent) -> QWidget * {
        return new ComposeSheet(draft, parent);
    };
    const std::optional<bool> sent = co_await responsive::showAppModal<bool>(context, build);
    co_return sent.value_or(false);
}

} // namespace compose_sheet

// accountId_ is worked out from draft_, not from the moved-from parameter, so draft_ must be
// declared first. The send step calls outgoing() when it runs, not now, and so picks up the fields
// as they stand at that moment.
ComposeSheet::ComposeSheet(compose_sheet::Draft draft, QWidget *parent)
    : QWidget(parent), draft_(std::move(draft)), accountId_(compose_sheet::startAccount(draft_)),
      sendStep_(new FormSave([this] { return email_requests::sendMail(email_requests::mailBody(outgoing())); }, false, this))
{
    setObjectName(QStringLiteral("emailCompose"));
    auto *column = ui::paddedColumn(this, {16, 16, 16, 16}, 12);
    QLabel *title = plainLabel(i18n::tr(draft_.inReplyTo ? "email.reply" : "email.compose"), 17, QFont::DemiBold);
    title->setObjectName(QStringLiteral("emailComposeTitle"));
    setRouteTitle(this, title->text());
    column->addWidget(title);
    column->addWidget(buildFields());
    column->addSpacing(4);

    auto *send = new BusyButton(QStringLiteral("emailComposeSend"), 16);
    send->setLabel(i18n::tr("email.send"));
    send->setLeadingIcon(QStringLiteral("send"));
    setRoutePrimary(send);
    column->addWidget(send);

    form::lockWhileBusy(sendStep_, {send});
    // A draft with a recipient puts the cursor in the message, others in the address field. Both
    // widgets come from buildFields(), which must have run before this line.
    form::focusOnFirstShow(this, draft_.to ? body_ : static_cast<QWidget *>(to_));
    sendStep_->setSavedText(i18n::tr("email.sent"));
    sendStep_->setCheck([this] { return readyToSend(); });
    connect(send, &QPushButton::clicked, this, [this] { sendStep_->submit(); });
    connect(sendStep_, &FormSave::saved, this, [this] { responsive::closeRoute(this, true); });
    connect(sendStep_, &FormSave::failed, this, [this](const QString &text) { SnackBar::enqueue(this, text); });
}

bool ComposeSheet::isSending() const { return sendStep_->isBusy(); }

QWidget *ComposeSheet::buildFields()
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 12);

    account_ = new QComboBox;
    account_->setObjectName(QStringLiteral("emailComposeAccount"));
    for (const EmailAccount &account : draft_.accounts)
        account_->addItem(compose_sheet::accountTitle(account), account.id);
    // findData() gives -1 for an id not in the list, and qMax turns that into the first entry, the
    // same fallback startAccount() uses, so the shown account and accountId_ agree.
    account_->setCurrentIndex(qMax(0, account_->findData(accountId_)));
    // activated comes only from the user's choice, so the index set by code above does not write
    // to accountId_.
    connect(account_, &QComboBox::activated, this,
            [this](int index) { accountId_ = account_->itemData(index).toLongLong(); });
    column->addWidget(ui::labeled(i18n::tr("email.account"), account_));

    to_ = new QLineEdit(draft_.to.value_or(QString()));
    to_->setObjectName(QStringLiteral("emailComposeTo"));
    to_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    auto *toBox = new QWidget;
    auto *toColumn = ui::bareColumn(toBox, 4);
    toColumn->addWidget(ui::labeled(i18n::tr("email.to"), to_));
    toColumn->addWidget(mutedLabel(i18n::tr("email.multiRecipientHint"), 11.5));
    column->addWidget(toBox);

    cc_ = new QLineEdit;
    cc_->setObjectName(QStringLiteral("emailComposeCc"));
    cc_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(ui::labeled(i18n::tr("email.cc"), cc_));

    subject_ = new QLineEdit(draft_.subject.value_or(QString()));
    subject_->setObjectName(QStringLiteral("emailComposeSubject"));
    column->addWidget(ui::labeled(i18n::tr("email.subject"), subject_));

    body_ = new GrowingTextEdit(3, 6);
    body_->setObjectName(QStringLiteral("emailComposeBody"));
    column->addWidget(ui::labeled(i18n::tr("email.message"), body_));
    return box;
}

// Looks at bad entries first, in both To and Cc, then asks for at least one valid To address and a
// subject that is not blank. Cc may be empty, and so may the message. Each refusal names its cause
// in a snack bar.
bool ComposeSheet::readyToSend()
{
    const compose_sheet::Addresses to = compose_sheet::splitAddresses(to_->text());
    const compose_sheet::Addresses cc = compose_sheet::splitAddresses(cc_->text());
    // A mistyped address is named rather than dropped, so nobody is left out unseen.
    const QStringList invalid = to.invalid + cc.invalid;
    if (!invalid.isEmpty()) {
        SnackBar::enqueue(this, i18n::trv(QStringLiteral("email.badRecipients"),
                                          {{QStringLiteral("entries"), invalid.join(QStringLiteral(", "))}}));
        return false;
    }
    if (to.valid.isEmpty() || subject_->text().trimmed().isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("email.to") + QStringLiteral(" / ") + i18n::tr("email.subject"));
        return false;
    }
    return true;
}

// Takes only the valid addresses; readyToSend() has refused the mail before if there were others.
// Subject and text go out untrimmed, and the reply and thread ids pass through from the draft
// unchanged.
EmailOutgoing ComposeSheet::outgoing() const
{
    return EmailOutgoing{
        .accountId = accountId_,
        .to = compose_sheet::splitAddresses(to_->text()).valid,
        .cc = compose_sheet::splitAddresses(cc_->text()).valid,
        .subject = subject_->text(),
        .bodyText = body_->toPlainText(),
        .inReplyTo = draft_.inReplyTo,
        .threadId = draft_.threadId,
    };
}
