/*
 * Turns a described wish into a server request, either once from a create sheet or repeatedly in a
 * chat. The create sheet fills its prompt from a template or by hand, passes it to the AiSubmit
 * callback and closes with the prompt once that answers true. The chat sheet loads its history and
 * preview side by side, posts each message and rebuilds the preview after an accepted one. Both
 * redraw from their members, so state is set before the method that shows it is called. Their
 * coroutines hold a QPointer to the sheet and check it after each await, because the sheet may be
 * gone by then.
 */
#include "widgets/ai_sheets.h"

#include "api/api_exception.h"
#include "areas/reports/ai_chat.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/close_button.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"

#include <QFontMetrics>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// fromRgb() ignores the alpha byte, so the six digits give an opaque 139, 92, 246.
const QColor kSparkleViolet = QColor::fromRgb(0x8B5CF6);

// Lets clicks and hovering fall through a label to the button it lies on, which would otherwise
// not see them there.
QLabel *passThrough(QLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// ---- Create sheet -------------------------------------------------------------

AiCreateSheet::AiCreateSheet(QString title, QString promptHint, QString prefix, QList<AiTemplateGroup> groups,
                             AiSubmit onSubmit, QWidget *parent)
    : QWidget(parent), prefix_(std::move(prefix)), groups_(std::move(groups)), onSubmit_(std::move(onSubmit))
{
    setObjectName(QStringLiteral("aiCreateSheet"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 18}, 10);

    auto *head = ui::rowIn(column);
    QLabel *heading = plainLabel(title, 16, QFont::Bold);
    heading->setObjectName(QStringLiteral("aiCreateTitle"));
    head->addWidget(heading, 1);
    close_ = closeButton(QStringLiteral("aiCreateClose"), 20);
    // responsive::maybePop() is asked only while no prompt is being handed over; setBusy()
    // disables the button for that time as well.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (!busy_)
            responsive::maybePop(this);
    });
    head->addWidget(close_);

    QLabel *hint = mutedLabel(i18n::tr("a2.tplPick"), 12);
    hint->setWordWrap(true);
    column->addWidget(hint);

    // Made without a widget and adopted by the column on the next line. It stays for the sheet's
    // whole life, while its content switches between the groups and one group's templates.
    picker_ = ui::bareColumn(nullptr, 8);
    column->addLayout(picker_);

    prompt_ = new QPlainTextEdit;
    prompt_->setObjectName(QStringLiteral("aiCreatePrompt"));
    prompt_->setPlaceholderText(promptHint);
    prompt_->setAccessibleName(prompt_->placeholderText());
    // Four lines of text plus 18 px: a line spacing of 17 gives 4 * 17 + 18 = 86.
    prompt_->setFixedHeight(prompt_->fontMetrics().lineSpacing() * 4 + 18);
    column->addWidget(prompt_);

    create_ = new BusyButton(QStringLiteral("aiCreateSubmit"), 16);
    create_->setLeadingIcon(QStringLiteral("auto_awesome"));
    create_->setLabel(i18n::tr("a2.create"));
    connect(create_, &QPushButton::clicked, this, [this] { utils::detached(submit(), "AI create"); });
    column->addWidget(create_);
    // Needs picker_ to exist, as it fills it with the group buttons.
    showGroups();
}

// Joins the non-empty parts with dots and looks the result up. With the prefix "p", the group "g",
// the template "x" and the suffix "d" the key is "p.g.x.d"; with the group alone it is "p.g".
QString AiCreateSheet::text(const QString &group, const QString &tmpl, const QString &suffix) const
{
    QString key = prefix_ + u'.' + group;
    if (!tmpl.isEmpty())
        key += u'.' + tmpl;
    if (!suffix.isEmpty())
        key += u'.' + suffix;
    return i18n::tr(key);
}

void AiCreateSheet::keyPressEvent(QKeyEvent *event)
{
    // Nothing closes the sheet while its prompt is being handed over.
    if (busy_ && event->key() == Qt::Key_Escape) {
        // An accepted key event is not passed on to the parent widget, so Escape ends here. When
        // the sheet is not busy, QWidget's handler ignores the key and it travels on.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AiCreateSheet::clearPicker() { ui::clearLayout(picker_); }

// Builds the buttons anew each time, which is how the highlight follows pickedKey_. It serves as
// the first view, as the way back from the templates and as the last step of applying one.
void AiCreateSheet::showGroups()
{
    clearPicker();
    openGroup_.reset();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("aiGroups"));
    auto *flow = ui::paddedFlow(box, {}, 8, 8);
    for (const AiTemplateGroup &group : groups_)
        flow->addWidget(groupButton(group));
    picker_->addWidget(box);
}

// The button carries no text of its own: icon, caption and count are labels in a layout on top of
// it. Its accessible name is therefore put together by hand.
QWidget *AiCreateSheet::groupButton(const AiTemplateGroup &group)
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("aiGroup"));
    button->setProperty("groupKey", group.key);
    button->setAutoDefault(false);
    const QString label = text(group.key);
    auto *row = ui::paddedRow(button, {12, 8, 12, 8}, 6);
    row->addWidget(passThrough(iconLabel(group.icon, group.color, 18)));
    QLabel *caption = passThrough(plainLabel(label, 13, QFont::DemiBold));
    caption->setObjectName(QStringLiteral("aiGroupLabel"));
    row->addWidget(caption);
    QString name = label;
    // The count is shown only where a click opens a list: three templates give "3 »", which is
    // also added to the accessible name.
    if (group.templates.size() > 1) {
        const QString count = QString::number(group.templates.size()) + QStringLiteral(" »");
        QLabel *more = passThrough(mutedLabel(count, 12));
        more->setObjectName(QStringLiteral("aiGroupCount"));
        row->addWidget(more);
        name += u' ' + count;
    }
    button->setAccessibleName(name);
    // An empty pickedKey_ equals no key, so nothing is highlighted before the first template was
    // applied.
    const bool picked = pickedKey_ == group.key;
    button->setProperty("picked", picked);
    // The selector names the button, which keeps its background and border from being inherited by
    // the labels inside.
    button->setStyleSheet(QStringLiteral("QPushButton#aiGroup { background: %1; border: 1px solid %2; border-radius: 10px; }")
                              .arg(theme::css(picked ? theme::withOpacity(group.color, 0.12) : T::field),
                                   theme::css(picked ? group.color : T::border)));
    // A push button works out its size from its text and icon and takes no account of a layout on
    // it, so without this the labels would be cut off.
    button->setMinimumSize(row->sizeHint());
    // A single template leaves nothing to choose and is applied at once. Any other number opens
    // the list, even none, which then shows just the header row.
    connect(button, &QPushButton::clicked, this, [this, group] {
        if (group.templates.size() == 1)
            applyTemplate(group, group.templates.front());
        else
            showTemplates(group);
    });
    return button;
}

// Replaces the group buttons by a header with a back arrow and a scrolling list of the group's
// templates.
void AiCreateSheet::showTemplates(const AiTemplateGroup &group)
{
    clearPicker();
    openGroup_ = group.key;
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    QToolButton *back = ui::iconButton(QStringLiteral("aiCreateBack"), QStringLiteral("arrow_back"),
                                       i18n::tr("common.back"), ui::IconTone::muted, 18);
    connect(back, &QToolButton::clicked, this, [this] { showGroups(); });
    row->addWidget(back);
    QLabel *label = plainLabel(text(group.key), 14, QFont::Bold);
    label->setObjectName(QStringLiteral("aiTemplatesTitle"));
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(mutedLabel(i18n::tr("a2.tplBack"), 11.5));
    picker_->addWidget(head);

    auto *list = new QWidget;
    auto *rows = ui::bareColumn(list, 2);
    for (const QString &tmpl : group.templates)
        rows->addWidget(templateRow(group, tmpl));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("aiTemplates"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->setMaximumHeight(260);
    // Measured after the rows were added. A list 90 px high gets a minimum of 90 and needs no
    // scrolling, one of 600 stays at 260 and scrolls.
    scroll->setMinimumHeight(std::min(260, list->sizeHint().height()));
    picker_->addWidget(scroll);
    // The pressed group button is gone: the keyboard goes on from the back arrow.
    back->setFocus(Qt::OtherFocusReason);
}

// A plain frame that HoverFeedback makes clickable. The title is found under the template's key,
// the description under the same key with the suffix "d".
QWidget *AiCreateSheet::templateRow(const AiTemplateGroup &group, const QString &tmpl)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("aiTemplate"));
    row->setProperty("templateKey", tmpl);
    const QString title = text(group.key, tmpl);
    row->setAccessibleName(title);
    auto *line = ui::paddedRow(row, {8, 6, 8, 6}, 10);
    line->addWidget(iconLabel(group.icon, group.color, 18), 0, Qt::AlignTop);
    auto *texts = ui::columnIn(line, 1, 1);
    texts->addWidget(plainLabel(title, 13, QFont::DemiBold));
    QLabel *description = mutedLabel(text(group.key, tmpl, QStringLiteral("d")), 11.5);
    description->setWordWrap(true);
    texts->addWidget(description);
    HoverFeedback *feedback = HoverFeedback::attach(row, 8);
    connect(feedback, &HoverFeedback::clicked, this, [this, group, tmpl] { applyTemplate(group, tmpl); });
    return row;
}

// Replaces the whole prompt with the template's text, found under the suffix "t"; whatever was
// typed before is lost. pickedKey_ has to be set before showGroups(), which draws the highlight
// from it.
void AiCreateSheet::applyTemplate(const AiTemplateGroup &group, const QString &tmpl)
{
    prompt_->setPlainText(text(group.key, tmpl, QStringLiteral("t")));
    pickedKey_ = group.key;
    showGroups();
    // The row or button that was clicked has been cleared away, so the focus moves to the text the
    // user will want to edit.
    prompt_->setFocus(Qt::OtherFocusReason);
}

// Keeps the flag and the buttons in step. The prompt field is left enabled, so its text may change
// while a submission is running.
void AiCreateSheet::setBusy(bool busy)
{
    busy_ = busy;
    close_->setEnabled(!busy);
    create_->setLabel(busy ? i18n::tr("auto.creating") : i18n::tr("a2.create"));
    create_->setBusy(busy);
}

QCoro::Task<> AiCreateSheet::submit()
{
    // Read once: the callback gets this copy and the sheet closes with the same one, whatever is
    // typed in the meantime.
    const QString prompt = prompt_->toPlainText().trimmed();
    if (prompt.isEmpty() || busy_)
        co_return;
    setBusy(true);
    QPointer self(this);
    bool accepted = false;
    try {
        accepted = co_await onSubmit_(prompt);
    } catch (...) {
        // Makes the sheet usable again, if it is still there, before the exception goes on to
        // whoever runs the coroutine.
        if (self)
            setBusy(false);
        throw;
    }
    if (!self)
        co_return;
    // The prompt becomes the modal's result. After a refusal the sheet stays open with the text in
    // place, so it can be changed and sent again.
    if (accepted)
        responsive::closeRoute(this, prompt);
    else
        setBusy(false);
}

namespace ai_sheets {

QCoro::Task<std::optional<QString>> showAiCreateSheet(QWidget *context, QList<AiTemplateGroup> groups,
                                                      QString prefix, AiSubmit onSubmit, QString title,
                                                      QString promptHint)
{
    responsive::AppModalOptions options;
    // With the modal's own close button off as well, close_ is the one the user sees, and
    // setBusy() can disable it.
    options.dismissible = false;
    options.showCloseButton = false;
    // Captures copies, which live in this coroutine's frame until the modal has closed.
    const responsive::ContentBuilder build = [title, promptHint, prefix, groups, onSubmit](QWidget *parent) -> QWidget * {
        return new AiCreateSheet(title, promptHint, prefix, groups, onSubmit, parent);
    };
    co_return co_await responsive::showAppModal<QString>(context, build, options);
}

} // namespace ai_sheets

// ---- Edit sheet ---------------------------------------------------------------

AiChatSheet::AiChatSheet(QString title, QString historyPath, QString updatePath, QString assistantText,
                         AiPreviewBuilder previewBuilder, QWidget *parent)
    : QWidget(parent), historyPath_(std::move(historyPath)), updatePath_(std::move(updatePath)),
      assistantText_(std::move(assistantText)), previewBuilder_(std::move(previewBuilder))
{
    setObjectName(QStringLiteral("aiChatSheet"));
    auto *column = ui::paddedColumn(this, {18, 14, 18, 16}, 10);
    auto *head = ui::rowIn(column, 8);
    head->addWidget(iconLabel(QStringLiteral("auto_awesome"), kSparkleViolet, 20));
    auto *heading = new ElidedLabel(title);
    heading->setObjectName(QStringLiteral("aiChatTitle"));
    heading->setFont(theme::font(16, QFont::Bold));
    head->addWidget(heading, 1);
    head->addWidget(responsive::routeCloseButton(QStringLiteral("aiChatClose"), 20, this));

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("aiChatTabs"));
    tabs_->setAccessibleName(title);
    tabs_->addTab(buildChatTab(), i18n::tr("a2.aiChat"));
    tabs_->addTab(buildPreviewTab(), i18n::tr("a2.preview"));
    column->addWidget(tabs_, 1);

    // Both tabs must be built by now. This first draw shows the welcome line alone, and
    // updateInput() keeps the send button disabled until loadHistory() is through.
    showMessages();
    updateInput();
    // The two loads run independently and may finish in either order; one fills the chat tab, the
    // other the preview tab.
    utils::detached(loadHistory(), "AI edit history");
    utils::detached(refreshPreview(), "AI edit preview");
}

QWidget *AiChatSheet::buildChatTab()
{
    auto *tab = new QWidget;
    auto *column = ui::paddedColumn(tab, {0, 10, 0, 0}, 8);
    auto *content = new QWidget;
    bubbles_ = ui::paddedColumn(content, {4, 4, 4, 4}, 8);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("aiChatMessages"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);

    auto *inputRow = ui::rowIn(column, 8);
    input_ = new QLineEdit;
    input_->setObjectName(QStringLiteral("aiChatInput"));
    input_->setPlaceholderText(i18n::tr("a2.aiEditHint"));
    input_->setAccessibleName(input_->placeholderText());
    // Enter is taken here: passed on, it would reach the route, which presses
    // the focused button (the field gives up the focus while a message travels).
    input_->installEventFilter(this);
    inputRow->addWidget(input_, 1);
    sendButton_ = new QToolButton;
    sendButton_->setObjectName(QStringLiteral("aiChatSend"));
    sendButton_->setIcon(icons::icon(QStringLiteral("send"), QColor(Qt::white)));
    sendButton_->setIconSize(QSize(18, 18));
    sendButton_->setProperty("variant", QStringLiteral("filled"));
    const QString sendLabel = i18n::tr("a2.send");
    sendButton_->setAccessibleName(sendLabel);
    sendButton_->setToolTip(ui::plainToolTip(sendLabel));
    sendButton_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 8px; padding: 7px; }")
                                   .arg(theme::css(T::accent)));
    connect(sendButton_, &QToolButton::clicked, this, [this] { utils::detached(send(), "AI edit message"); });
    inputRow->addWidget(sendButton_);
    // Takes the place of the send button while a message travels; updateInput() shows one of the
    // two at a time.
    sendSpinner_ = new ProgressSpinner(20);
    sendSpinner_->setObjectName(QStringLiteral("aiChatSending"));
    sendSpinner_->hide();
    inputRow->addWidget(sendSpinner_);
    return tab;
}

// Makes a stack of two pages whose order matters: refreshPreview() selects index 0 for the spinner
// and index 1 for the content.
QWidget *AiChatSheet::buildPreviewTab()
{
    previewStack_ = new QStackedWidget;
    previewStack_->setObjectName(QStringLiteral("aiPreviewStack"));
    auto *loading = new QWidget;
    auto *centre = new QVBoxLayout(loading);
    auto *spinner = new ProgressSpinner(32);
    spinner->setObjectName(QStringLiteral("aiPreviewSpinner"));
    centre->addWidget(spinner, 0, Qt::AlignCenter);
    previewStack_->addWidget(loading);

    auto *content = new QWidget;
    previewColumn_ = ui::paddedColumn(content, {0, 8, 4, 8}, 6);
    QToolButton *refresh = ui::iconButton(QStringLiteral("aiPreviewRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"), ui::IconTone::muted, 18);
    connect(refresh, &QToolButton::clicked, this, [this] { utils::detached(refreshPreview(), "AI edit preview"); });
    // The refresh button is item 0 of the column and the stretch comes last, so setPreview() can
    // insert the view at index 1, between them.
    previewColumn_->addWidget(refresh, 0, Qt::AlignRight);
    previewColumn_->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("aiPreview"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    previewStack_->addWidget(scroll);
    return previewStack_;
}

void AiChatSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Scrolling done while the sheet was hidden may have met a scroll bar whose range was not laid
    // out yet, so it is repeated on showing.
    scrollToEnd();
}

bool AiChatSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main key, Key_Enter the one on the keypad. The event is swallowed even
        // when send() declines to send.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            utils::detached(send(), "AI edit message");
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The role "user" gets the accent colours and the right side; any other role is drawn on the left
// in the field colours.
QWidget *AiChatSheet::bubble(const QString &role, const QString &text) const
{
    const bool mine = role == u"user";
    QLabel *label = wrappedLabel(text, 13);
    label->setObjectName(QStringLiteral("aiBubble"));
    label->setProperty("role", role);
    // A wrapping label guesses a narrow width: the bubble takes its text's, up to 420 px.
    label->setMinimumWidth(std::min(420, label->fontMetrics().horizontalAdvance(text) + 28));
    label->setMaximumWidth(420);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 12px; "
                                        "padding: 8px 12px; color: %3; }")
                             .arg(theme::css(mine ? theme::withOpacity(T::accent, 0.18) : T::field),
                                  theme::css(mine ? T::accent : T::border), theme::css(T::text)));
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("aiBubbleRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The stretch goes before the user's bubble and after the others, pushing each to its side.
    if (mine)
        line->addStretch(1);
    line->addWidget(label);
    if (!mine)
        line->addStretch(1);
    return row;
}

// Redraws the whole conversation from messages_. The thinking bubble depends on sending_ and is
// not stored in the list, so it vanishes with the first redraw after the flag is cleared.
void AiChatSheet::showMessages()
{
    ui::clearLayout(bubbles_);
    QLabel *welcome = mutedLabel(i18n::tr("a2.aiWelcome"), 12);
    welcome->setObjectName(QStringLiteral("aiChatWelcome"));
    welcome->setWordWrap(true);
    bubbles_->addWidget(welcome);
    for (const auto &[role, text] : messages_)
        bubbles_->addWidget(bubble(role, text));
    if (sending_) {
        QWidget *thinking = bubble(QStringLiteral("assistant"), i18n::tr("a2.aiThinking"));
        thinking->setObjectName(QStringLiteral("aiThinking"));
        bubbles_->addWidget(thinking);
    }
    // Keeps a short conversation at the top instead of spreading the bubbles over the height.
    bubbles_->addStretch(1);
}

void AiChatSheet::updateInput()
{
    // Until the first history reply is in, a message sent could be wiped by it.
    input_->setEnabled(!sending_);
    // Text can be typed before the history is in; only sending waits. Enter does not go through
    // this button, so send() checks the same two flags itself.
    sendButton_->setEnabled(historyLoaded_ && !sending_);
    sendButton_->setVisible(!sending_);
    sendSpinner_->setVisible(sending_);
}

void AiChatSheet::scrollToEnd()
{
    // The zero timer fires from the event loop, which gives the layout the chance to extend the
    // scroll range for new bubbles first. With `this` as context the call is dropped if the sheet
    // is destroyed before.
    QTimer::singleShot(0, this, [this] {
        if (QScrollBar *bar = scroll_->verticalScrollBar())
            bar->setValue(bar->maximum());
    });
}

QCoro::Task<> AiChatSheet::loadHistory()
{
    QPointer self(this);
    const Fetched<QList<AiTurn>> turns = co_await ai_chat::history(historyPath_);
    if (!self)
        co_return;
    // A conversation that cannot be read starts empty.
    if (turns.ok()) {
        messages_.clear();
        // For the assistant's turns the fixed assistantText_ is shown in place of the stored
        // content; other turns appear as they were written.
        for (const AiTurn &turn : turns.value)
            messages_.append({turn.role, turn.role == u"assistant" ? assistantText_ : turn.content});
    }
    // Set after a failed load too, or the send button would stay disabled for good.
    historyLoaded_ = true;
    showMessages();
    updateInput();
    scrollToEnd();
}

QCoro::Task<> AiChatSheet::send()
{
    const QString text = input_->text().trimmed();
    // Stands before the field is cleared, so pressing Enter too early leaves the typed text where
    // it is.
    if (text.isEmpty() || sending_ || !historyLoaded_)
        co_return;
    input_->clear();
    // Set before showMessages() and updateInput(), which draw the thinking bubble and lock the
    // input from it. The user's message appears at once, without waiting for the server.
    sending_ = true;
    messages_.append({QStringLiteral("user"), text});
    showMessages();
    updateInput();
    scrollToEnd();
    QPointer self(this);
    const std::optional<QString> refusal = co_await ai_chat::sendMessage(updatePath_, text);
    if (!self)
        co_return;
    // An empty optional means the message was accepted. A refusal becomes a bubble in the
    // conversation, and the user's message stays above it.
    if (refusal) {
        messages_.append({QStringLiteral("assistant"), QStringLiteral("⚠ ") + *refusal});
    } else {
        messages_.append({QStringLiteral("assistant"), assistantText_});
        // Not awaited, so the input is released while the preview is still being rebuilt.
        utils::detached(refreshPreview(), "AI edit preview");
    }
    sending_ = false;
    showMessages();
    updateInput();
    // Has to follow updateInput(), because a disabled field cannot take the focus.
    input_->setFocus();
    scrollToEnd();
}

// Swaps the view shown under the refresh button; the content widget becomes the owner of the new
// one. The old view is hidden at once, since deleteLater() removes it only when control is back in
// the event loop.
void AiChatSheet::setPreview(QWidget *view)
{
    if (preview_) {
        preview_->hide();
        preview_->deleteLater();
    }
    preview_ = view;
    previewColumn_->insertWidget(1, view);
}

QCoro::Task<> AiChatSheet::refreshPreview()
{
    previewLoading_ = true;
    previewStack_->setCurrentIndex(0);
    QPointer self(this);
    // Owns the new view until it is placed: if the sheet has gone during the await, the early
    // return destroys it.
    std::unique_ptr<QWidget> view;
    std::optional<QString> failure;
    try {
        view = co_await previewBuilder_();
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    if (!self)
        co_return;
    // A builder that returns null without throwing is treated as a failure as well, with an empty
    // text.
    if (failure || !view) {
        QLabel *error = wrappedLabel(failure.value_or(QString()), 13);
        error->setObjectName(QStringLiteral("aiPreviewError"));
        error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
        setPreview(error);
    } else {
        setPreview(view.release());
    }
    // Cleared only after the result is in place, so isPreviewLoading() turns false once the new
    // view or the error is there.
    previewLoading_ = false;
    previewStack_->setCurrentIndex(1);
}

namespace ai_sheets {

QCoro::Task<bool> submitPrompt(QPointer<QWidget> screen, QString path, QString prompt)
{
    const std::optional<QString> refusal = co_await ai_chat::sendMessage(path, prompt);
    if (!refusal)
        co_return true;
    // `screen` is tested after the request, as it may have been closed meanwhile. The alert is
    // awaited before false is returned, which keeps a create sheet using this as its callback busy
    // until then.
    if (screen) {
        app_dialog::AlertOptions options;
        options.title = i18n::tr("common.error");
        options.type = ConfirmType::error;
        co_await app_dialog::showAppAlert(screen, *refusal, options);
    }
    co_return false;
}

} // namespace ai_sheets
