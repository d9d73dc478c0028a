/*
 * Builds the composer, the sending view and the result view in one column and shows one of them at
 * a time, by phase. The area holds the channel, sender, templates, counts and outcome; the widgets
 * here hold the subject, text and campaign until composition() gathers them. User choices go to
 * the area, and its signals bring the sheet back to redraw from it, so the pickers and counts are
 * not tracked twice. A send moves the phase from compose to sending to result, after which a
 * changed outcome rebuilds the result view.
 */
#include "widgets/bulk_message/bulk_message_sheet.h"

#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/segmented_control.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/bulk_message/bulk_campaign_block.h"
#include "widgets/bulk_message/bulk_message_editors.h"
#include "widgets/bulk_message/bulk_message_rules.h"
#include "widgets/bulk_message/bulk_recipients_box.h"
#include "widgets/bulk_message/bulk_result_view.h"
#include "widgets/bulk_message/picker_combo.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using bulk_message::kEmail;
using bulk_message::kSms;
using bulk_message::kViber;

// A framed line with an info icon, where a picker has nothing to offer.
QWidget *infoBox(const QString &objectName, const QString &text)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    // The selector names the box, so the background and rounding stay off the labels inside, a
    // QLabel being a QFrame as well.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                           .arg(objectName, theme::css(T::field)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(iconLabel(QStringLiteral("info_outline"), T::muted, 18));
    row->addWidget(wrappedLabel(text, 12.5), 1);
    return box;
}

} // namespace

namespace {

// selectedCount is not passed on: the area gets the filters and the contacts, and the count serves
// the sheet to decide on its selection mode.
BulkScope scopeOf(const BulkMessageArgs &args)
{
    return BulkScope{args.filters, args.selectedContacts, args.endpointBase};
}

} // namespace

// selectionMode_ and area_ read args_, which works because args_ is declared before them. The
// parameter has been moved from by then, so the body must not read it.
BulkMessageSheet::BulkMessageSheet(BulkMessageArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)),
      selectionMode_(!args_.selectedContacts.isEmpty() || args_.selectedCount > 0),
      area_(new BulkMessageArea(scopeOf(args_), args_.initialChannel, this))
{
    setObjectName(QStringLiteral("bulkMessageSheet"));
    column_ = ui::paddedColumn(this, {20, 18, 20, 16}, 14);
    const QString title = i18n::tr("bulk.title");
    QLabel *heading = plainLabel(title, 17, QFont::Bold);
    heading->setObjectName(QStringLiteral("bulkTitle"));
    column_->addWidget(heading);
    setRouteTitle(this, title);
    composer_ = buildComposer();
    column_->addWidget(composer_);
    sendingView_ = buildSendingView();
    column_->addWidget(sendingView_);
    // Both calls reach into widgets built above, so they can't move up. resultView_ is still null
    // here, which setPhase allows for.
    setPhase(Phase::compose);
    showChannel();

    // The handlers use the composer's widgets, so they are connected after it is built, and before
    // start() so that signals sent from there are not missed.
    connect(area_, &BulkMessageArea::changed, this, &BulkMessageSheet::present);
    connect(area_, &BulkMessageArea::campaignsChanged, this, [this] { campaign_->setCampaigns(area_->campaigns()); });
    // A change that arrives while the send is still running is passed over; send() builds the view
    // itself once it enters the result phase.
    connect(area_, &BulkMessageArea::outcomeChanged, this, [this] {
        if (phase_ == Phase::result)
            showResult();
    });
    area_->start();
}

QString BulkMessageSheet::channel() const { return area_->channel(); }

// ---- Building ---------------------------------------------------------------------------

QWidget *BulkMessageSheet::buildComposer()
{
    auto *composer = new QWidget;
    composer->setObjectName(QStringLiteral("bulkComposer"));
    auto *column = ui::bareColumn(composer, 12);

    channelPicker_ = new SegmentedControl({{kSms, QStringLiteral("SMS"), QString()},
                                           {kEmail, QStringLiteral("Email"), QString()},
                                           {kViber, QStringLiteral("Viber"), QString()}},
                                          area_->channel());
    channelPicker_->setObjectName(QStringLiteral("bulkChannel"));
    connect(channelPicker_, &SegmentedControl::currentChanged, this, &BulkMessageSheet::setChannel);
    column->addWidget(channelPicker_);

    recipients_ = new BulkRecipientsBox;
    column->addWidget(recipients_);
    column->addWidget(buildSenderPicker());

    subject_ = new QLineEdit;
    subject_->setObjectName(QStringLiteral("bulkSubject"));
    subjectBox_ = ui::labeled(i18n::tr("bulk.subject"), subject_);
    column->addWidget(subjectBox_);

    column->addWidget(buildTemplatePicker());

    editors_ = new BulkMessageEditors;
    column->addWidget(editors_);
    campaign_ = new BulkCampaignBlock;
    column->addWidget(campaign_);

    send_ = new QPushButton;
    send_->setObjectName(QStringLiteral("bulkSend"));
    send_->setIcon(icons::icon(QStringLiteral("send"), Qt::white));
    send_->setStyleSheet(QStringLiteral("QPushButton { padding: 10px 16px; }"));
    // send() is a coroutine and a click handler can't await it, so the task is handed to
    // utils::detached.
    connect(send_, &QPushButton::clicked, this, [this] { utils::detached(send(), "bulk send"); });
    setRoutePrimary(send_);
    column->addWidget(send_);
    return composer;
}

QWidget *BulkMessageSheet::buildSenderPicker()
{
    auto *slot = new QWidget;
    auto *column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    sender_ = picker_combo::make(QStringLiteral("bulkSender"));
    // activated comes from a user's choice and not from a change in code, so refilling the list in
    // updateSender() does not come back as a choice of sender.
    connect(sender_, &QComboBox::activated, this,
            [this](int index) { chooseSender(sender_->itemData(index).toString()); });
    senderBox_ = ui::labeled(i18n::contactsText("c2.senderAccount"), sender_);
    column->addWidget(senderBox_);
    // The picker and this box share the slot; updateSender() shows one of them, or neither on SMS.
    noSenders_ = infoBox(QStringLiteral("noSenderAccounts"), i18n::contactsText("c2.noSenderAccounts"));
    column->addWidget(noSenders_);
    return slot;
}

QWidget *BulkMessageSheet::buildTemplatePicker()
{
    auto *slot = new QWidget;
    auto *column = ui::bareColumn(slot, 8);
    templateToggle_ = new SegmentedControl({{QStringLiteral("manual"), i18n::contactsText("c2.writeManually"), QStringLiteral("edit")},
                                            {QStringLiteral("template"), i18n::contactsText("c2.chooseTemplate"),
                                             QStringLiteral("description")}},
                                           QStringLiteral("manual"));
    templateToggle_->setObjectName(QStringLiteral("templateToggle"));
    // The slot takes no value from the signal; it asks the toggle for its current choice.
    connect(templateToggle_, &SegmentedControl::currentChanged, this, &BulkMessageSheet::updateTemplates);
    column->addWidget(templateToggle_);
    template_ = picker_combo::make(QStringLiteral("bulkTemplate"));
    connect(template_, &QComboBox::activated, this,
            [this](int index) { chooseTemplate(template_->itemData(index).toString()); });
    templateBox_ = ui::labeled(i18n::tr("bulk.template"), template_);
    column->addWidget(templateBox_);
    noTemplates_ = infoBox(QStringLiteral("noTemplates"), i18n::contactsText("c2.noTemplates"));
    column->addWidget(noTemplates_);
    return slot;
}

QWidget *BulkMessageSheet::buildSendingView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("bulkSending"));
    auto *column = ui::paddedColumn(view, {0, 40, 0, 40}, 12);
    column->addWidget(new ProgressSpinner(36), 0, Qt::AlignHCenter);
    QLabel *text = plainLabel(i18n::contactsText("c2.sending"), 14.5);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    return view;
}

// ---- Composing --------------------------------------------------------------------------

void BulkMessageSheet::setChannel(const QString &channel)
{
    // The area must change first, since showChannel() reads the channel back from it.
    area_->setChannel(channel);
    showChannel();
}

void BulkMessageSheet::setPhase(Phase phase)
{
    phase_ = phase;
    composer_->setVisible(phase == Phase::compose);
    sendingView_->setVisible(phase == Phase::sending);
    // The result view does not exist before the first showResult(), which sets its visibility
    // itself.
    if (resultView_)
        resultView_->setVisible(phase == Phase::result);
}

// The parts of the composer that follow the channel.
void BulkMessageSheet::showChannel()
{
    const QString &channel = area_->channel();
    subjectBox_->setVisible(channel == kEmail);
    // contains() lets an opener pass an empty list to offer no tokens on a channel; the contact
    // tokens stand in only where the channel has no entry.
    editors_->setChannel(channel, args_.placeholders.contains(channel) ? args_.placeholders.value(channel)
                                                                      : BulkMessageEditors::contactTokens(channel));
    present();
}

// Runs on a channel switch and whenever the area reports a change. Campaigns are left out, as they
// arrive by their own signal.
void BulkMessageSheet::present()
{
    updateSender();
    updateTemplates();
    updateRecipients();
}

void BulkMessageSheet::chooseSender(const QString &value)
{
    // A header's value is no account key; senderEntries() marks it with this same prefix.
    if (value.isEmpty() || value.startsWith(QLatin1String(bulk_message::kGroupPrefix)))
        return;
    area_->chooseSender(value);
}

void BulkMessageSheet::chooseTemplate(const QString &value)
{
    if (value.isEmpty() || value.startsWith(QLatin1String(bulk_message::kCategoryPrefix)))
        return;
    MessageTemplate chosen;
    for (const MessageTemplate &tmpl : area_->templates()) {
        if (tmpl.key == value) {
            chosen = tmpl;
            break;
        }
    }
    // The current subject and body go in so that whatever the template does not set comes back as
    // the user left it.
    const bulk_message::ComposeTexts texts = bulk_message::appliedTemplate(
        chosen, area_->channel(), editors_->htmlMode(), {subject_->text(), editors_->body()});
    // QLineEdit::setText moves the cursor to the end and drops the undo history, so an unchanged
    // subject is left alone.
    if (texts.subject != subject_->text())
        subject_->setText(texts.subject);
    editors_->setBody(texts.body);
}

void BulkMessageSheet::updateSender()
{
    const bool sms = area_->channel() == kSms;
    const QList<SenderAccount> &accounts = area_->senders();
    senderBox_->setVisible(!sms && !accounts.isEmpty());
    noSenders_->setVisible(!sms && accounts.isEmpty());
    // SMS has no sender to pick, so the hidden list is not refilled.
    if (sms)
        return;
    picker_combo::fill(sender_, bulk_message::senderEntries(accounts, area_->channel()), area_->senderId());
}

void BulkMessageSheet::updateTemplates()
{
    const QList<MessageTemplate> &templates = area_->templates();
    // With the toggle on manual, both the picker and the empty notice are hidden.
    const bool useTemplate = templateToggle_->current() == u"template";
    templateBox_->setVisible(useTemplate && !templates.isEmpty());
    noTemplates_->setVisible(useTemplate && templates.isEmpty());
    picker_combo::fill(template_, bulk_message::templateEntries(templates), QString());
}

void BulkMessageSheet::updateRecipients()
{
    BulkRecipientsBox::State state;
    state.channel = area_->channel();
    state.selectionMode = selectionMode_;
    state.loading = area_->previewLoading();
    state.error = area_->previewError();
    state.counts = area_->counts();
    state.maxRecipients = area_->maxRecipients();
    recipients_->present(state);
    const qint64 unique = state.counts.unique;
    QString label = i18n::tr("common.send");
    // With 12 unique recipients the button reads the send text followed by " (12)"; at zero it has
    // no number.
    if (unique >= 1)
        label += QStringLiteral(" (") + QString::number(unique) + QLatin1Char(')');
    send_->setText(label);
    send_->setAccessibleName(label);
    send_->setEnabled(area_->canSend());
}

// ---- Sending ----------------------------------------------------------------------------

BulkComposition BulkMessageSheet::composition() const
{
    BulkComposition composition;
    composition.subject = subject_->text();
    composition.body = editors_->body();
    composition.htmlMode = editors_->htmlMode();
    composition.campaign = campaign_->campaign();
    return composition;
}

// The text is taken by value so that it lives in the coroutine while the alert is open, whatever
// happens to the caller's string.
QCoro::Task<> BulkMessageSheet::warn(QString text)
{
    app_dialog::AlertOptions options;
    options.title = i18n::tr("common.warning");
    options.type = ConfirmType::warning;
    co_await app_dialog::showAppAlert(this, text, options);
}

QCoro::Task<> BulkMessageSheet::send()
{
    // The sheet may be destroyed while the send is awaited; this pointer then turns null and tells
    // the code below not to touch members.
    QPointer self(this);
    // One snapshot is both checked and sent, and it lives in the coroutine across the awaits.
    const BulkComposition composed = composition();
    const qint64 unique = area_->counts().unique;
    // Stops without an alert, because the recipients box already shows a warning for these counts:
    // 120 unique against a limit of 100 ends here, 100 against 100 goes on.
    if (unique > 0 && unique > area_->maxRecipients())
        co_return;
    // A refusal leaves the phase at compose, so the user's text stays in view for correction.
    if (const std::optional<QString> refusal = area_->refusal(composed)) {
        co_await warn(*refusal);
        co_return;
    }
    // Hides the composer, and the send button with it, while the send runs.
    setPhase(Phase::sending);
    co_await area_->send(composed);
    if (!self)
        co_return;
    // The phase must change first: showResult() takes the view's visibility from it, and later
    // outcome changes are let through only in this phase.
    setPhase(Phase::result);
    showResult();
}

void BulkMessageSheet::showResult()
{
    auto *view = new BulkResultView(area_->channel(), area_->outcome());
    if (resultView_) {
        // replaceWidget() puts the new view in the old one's place and returns the old layout
        // item, which the caller must delete. The old widget itself is not deleted by that, hence
        // the deleteLater().
        delete column_->replaceWidget(resultView_, view);
        resultView_->deleteLater();
    } else {
        column_->addWidget(view);
    }
    resultView_ = view;
    resultView_->setVisible(phase_ == Phase::result);
}

namespace bulk_message {

QCoro::Task<> open(QWidget *context, BulkMessageArgs args)
{
    // The builder holds its own copy of args and copies it again for a sheet it makes, so it does
    // not depend on the caller's object.
    const responsive::ContentBuilder build = [args](QWidget *parent) { return new BulkMessageSheet(args, parent); };
    co_await responsive::showAppModal<bool>(context, build);
}

} // namespace bulk_message
