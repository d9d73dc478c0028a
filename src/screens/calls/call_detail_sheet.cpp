/*
 * Shows one telephone call in full in an app modal, and a small form for making a task from it.
 * CallDetailSheet builds its widgets once, in its constructor, from the call and detail held by a
 * CallArea; the user's rights decide which controls exist. Each click starts a detached coroutine
 * that asks the CallArea to act, then reports a refusal or success in a snack bar. The sheet may
 * be closed during a wait, so a coroutine checks a QPointer to itself before touching members
 * again. CallTaskForm edits a draft in place, and its submission sends that draft.
 */
#include "screens/calls/call_detail_sheet.h"

#include "areas/calls/call_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/calls/call_rows.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/date_time_pickers.h"
#include "ui/file_dialogs.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/pickers.h"
#include "widgets/pill.h"
#include "widgets/web_preview.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Shared by writeRecording, which makes its folder under this prefix, and
// removeStaleRecordingsLater, which clears by it. Folders left behind under a different prefix
// would not be matched.
const QString kRecordingsPrefix = QStringLiteral("kelo_rec");
// One choice of the task form. The value does triple duty: it is stored in the draft, ends the
// button's object name and ends its catalogue key, so "low" needs a text under
// "calls.priority.low".
struct Priority {
    const char *value;
    const char *icon;
    QColor color;
};
constexpr int kFieldWidth = 150;

// Word wrap is set here for both kinds of label, so a long transcript or analysis grows downwards
// instead of widening the sheet. The text can be selected with the mouse for copying.
QLabel *selectable(const QString &value, double pixels, bool muted = false)
{
    QLabel *label = muted ? mutedLabel(value, pixels) : wrappedLabel(value, pixels);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Takes a caption already translated. A width of 0 sets no minimum, as the recording row asks for.
// The box has no parent yet: the caller must put it in a layout, which then gives it an owner.
QWidget *field(const QString &label, QWidget *content, int width = kFieldWidth)
{
    auto *box = new QWidget;
    // At least the column's width, wider for a caption or value that needs it
    // (a long start time, a caption in Armenian): none is cut.
    if (width > 0)
        box->setMinimumWidth(width);
    auto *column = ui::bareColumn(box, 3);
    column->addWidget(mutedLabel(label.toUpper(), 11, QFont::Bold));
    column->addWidget(content);
    return box;
}

// Here the label is a catalogue key, not a text: it is translated on the way to field(), so
// passing a translated caption would look it up twice. An empty value is shown as a dash, which
// lets callers pass an empty string for "not known".
QWidget *textField(const QString &label, const QString &value, bool mono = false)
{
    QLabel *shown = plainLabel(value.isEmpty() ? i18n::kDash : value, 13.5);
    if (mono)
        shown->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    shown->setAccessibleName(label);
    return field(i18n::tr(label.toUtf8().constData()), shown);
}

// A filled button takes the colour as its fill tone; otherwise the whole look is replaced by an
// outlined one whose border is the same colour at half opacity.
QPushButton *actionButton(const QString &name, const QString &label, const QString &icon, QColor color, bool filled)
{
    ui::ButtonLook look{.fill = ui::ButtonFill::filled, .tone = color};
    if (!filled)
        look = {.fill = ui::ButtonFill::outlined, .tone = color, .border = theme::withOpacity(color, 0.5)};
    QPushButton *button = ui::labelButton(name, label, icon, look);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Runs an action with its button disabled, so it cannot be pressed twice.
struct Busy {
    // Accepts null, in which case nothing is disabled. Kept as a local of a coroutine, it lives in
    // the coroutine's frame, so the button stays off across each co_await that follows it.
    explicit Busy(QAbstractButton *button) : button_(button)
    {
        if (button_)
            button_->setEnabled(false);
    }
    // Runs on every way out of the coroutine, early co_return included. It enables the button
    // without regard to its state before, so it suits only buttons that were enabled to begin
    // with.
    ~Busy()
    {
        if (button_)
            button_->setEnabled(true);
    }
    // A QPointer because the sheet, and the button with it, can be destroyed during the wait; the
    // destructor then finds null and does nothing.
    QPointer<QAbstractButton> button_;
};

} // namespace

// ---- call_detail ------------------------------------------------------------------------------

namespace call_detail {

// Any type containing "wav" gives wav, so "audio/x-wav" does too. Everything else falls to mp3:
// "audio/mpeg", an unknown type and a missing one alike. The match is case-sensitive.
QString recordingExtension(const std::optional<QString> &contentType)
{
    return contentType.value_or(QString()).contains(u"wav") ? QStringLiteral("wav") : QStringLiteral("mp3");
}

// Returns the path of the written file, or an empty string when the folder could not be made or
// the write failed; playRecording tests for that empty string.
QString writeRecording(const QString &fileName, const QByteArray &bytes)
{
    // Static, so the folder outlives the call: the file must still be there while another program
    // plays it. When creation fails the pointer stays null, and the next call tries again.
    static std::unique_ptr<PreviewFolder> folder;   // removed when the client ends
    if (!folder)
        folder = PreviewFolder::create(kRecordingsPrefix);
    if (!folder)
        return {};
    // Only the base name of the given file name is used, so directories in it cannot lead the
    // write out of the folder.
    const QString path = folder->path() + QLatin1Char('/') + file_dialogs::baseFileName(fileName);
    return file_dialogs::writeAll(path, bytes) ? path : QString();
}

void removeStaleRecordingsLater() { web_preview::removeStaleLater(kRecordingsPrefix); }

// The pointer is taken by value, so the coroutine's frame keeps its own copy through the wait.
// With the call already gone, no modal opens.
QCoro::Task<> open(QWidget *context, QPointer<CallArea> call)
{
    if (!call)
        co_return;
    responsive::AppModalOptions options;
    options.fillHeight = true;
    // Named outside the co_await: GCC 12 destroys a capturing lambda there twice.
    const responsive::ContentBuilder build = [call](QWidget *parent) -> QWidget * { return new CallDetailSheet(call, parent); };
    co_await responsive::showAppModal<bool>(context, build, options);
}

// True only when the form closes with a true result; a form dismissed without one yields nullopt,
// which becomes false here. The draft is copied into the builder, so edits in the form never reach
// the caller's draft.
QCoro::Task<bool> createTask(QWidget *context, QPointer<CallArea> call, CallTaskDraft draft)
{
    if (!call)
        co_return false;
    responsive::FormRouteOptions options;
    options.maxWidth = 420;
    options.fitHeight = true;
    const responsive::ContentBuilder build = [call, draft](QWidget *parent) -> QWidget * {
        return new CallTaskForm(call, draft, parent);
    };
    const std::optional<bool> created = co_await responsive::openFormRoute<bool>(context, build, options);
    co_return created.value_or(false);
}

} // namespace call_detail

// ---- CallTaskForm ------------------------------------------------------------------------------

CallTaskForm::CallTaskForm(CallArea *call, CallTaskDraft draft, QWidget *parent)
    : FormFrame(
          "callTaskForm", [this] { return call_->createTask(draft_); }, false, parent, HeaderSave::none),
      call_(call), draft_(std::move(draft))
{
    // This text is set on the save step of the form frame, before the frame receives its body and
    // footer below.
    saveStep()->setSavedText(i18n::tr("act.done"));
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 10);
    // The field gets its text in the constructor, before the connection, so filling it does not
    // write back. From then on each edit goes straight into draft_, and submission reads no
    // widget.
    auto *title = new QLineEdit(draft_.title);
    title->setObjectName(QStringLiteral("callTaskTitle"));
    connect(title, &QLineEdit::textChanged, this, [this](const QString &t) { draft_.title = t; });
    column->addWidget(ui::labeled(i18n::tr("common.name"), title));
    auto *description = new QPlainTextEdit(draft_.description);
    description->setObjectName(QStringLiteral("callTaskDescription"));
    // Room for three lines plus 16 pixels for the frame and margins: with a line spacing of 17
    // that is 17 * 3 + 16 = 67 pixels.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 16);
    // Unlike QLineEdit's signal, this textChanged carries no text, so the lambda must read it from
    // the editor.
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] { draft_.description = description->toPlainText(); });
    column->addWidget(ui::labeled(i18n::tr("common.description"), description));

    column->addWidget(mutedLabel(i18n::tr("calls.priority"), 12));
    auto *priorities = ui::rowIn(column);
    auto *group = new QButtonGroup(this);
    const Priority options[] = {{"low", "arrow_downward", palette::green},
                                {"medium", "drag_handle", palette::amber},
                                {"high", "arrow_upward", palette::red}};
    for (const Priority &p : options) {
        const QString value = QString::fromLatin1(p.value);
        auto *box = new QPushButton(icons::icon(QString::fromLatin1(p.icon), p.color), i18n::tr(QStringLiteral("calls.priority.") + value));
        box->setObjectName(QStringLiteral("callTaskPriority_") + value);
        box->setCheckable(true);
        // A draft whose priority is none of the three values leaves every button unchecked, and
        // keeps that value until the user clicks one.
        box->setChecked(draft_.priority == value);
        box->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 8px; }"
                                          "QPushButton:checked { border-color: %2; background: %3; }")
                               .arg(theme::css(T::border), theme::css(p.color), theme::css(theme::withOpacity(p.color, 0.12))));
        group->addButton(box);
        // Listens to clicked, which setChecked above does not emit. With toggled, the button
        // losing its check would fire as well and could write its own value into the draft.
        connect(box, &QPushButton::clicked, this, [this, value] { draft_.priority = value; });
        priorities->addWidget(box, 1);
    }
    group->setExclusive(true);

    // Starts as a dash because the drafts made by CallDetailSheet carry no due date; pickDueDate
    // replaces the text once a day is chosen.
    due_ = new QPushButton(i18n::kDash);
    due_->setObjectName(QStringLiteral("callTaskDue"));
    due_->setIcon(icons::icon(QStringLiteral("calendar_today"), &T::muted));
    due_->setAccessibleName(i18n::tr("calls.dueDate"));
    connect(due_, &QPushButton::clicked, this, [this] { utils::detached(pickDueDate(), "task due date"); });
    column->addWidget(ui::labeled(i18n::tr("calls.dueDate"), due_));

    auto *footer = new QWidget;
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch();
    auto *cancel = new QPushButton(i18n::tr("common.cancel"));
    cancel->setObjectName(QStringLiteral("callTaskCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    lockWhileBusy(cancel);
    auto *create = new QPushButton(i18n::tr("common.create"));
    create->setObjectName(QStringLiteral("callTaskCreate"));
    create->setProperty("kind", QStringLiteral("primary"));
    connect(create, &QPushButton::clicked, this, [this] { submit(); });
    lockWhileBusy(create);
    setRoutePrimary(create);
    actions->addWidget(cancel);
    actions->addWidget(create);
    setFrame(i18n::tr("act.createTask"), body, title, footer);
}

// Lets the user choose a day from yesterday to 365 days ahead (31536000 s / 86400 s = 365). The
// picker opens on the day already in the draft, or on today.
QCoro::Task<> CallTaskForm::pickDueDate()
{
    QPointer self(this);
    const QDateTime now = QDateTime::currentDateTime();
    const QDate first = now.addSecs(-86400).date();
    const QDate last = now.addSecs(31536000).date();
    const std::optional<QDate> picked = co_await pickers::showDatePicker(this, draft_.dueDate.value_or(now.date()), first, last);
    // The form may have been closed while the picker was open, so self is tested before any member
    // is used. A cancelled picker leaves the draft and the button as they were.
    if (!self || !picked)
        co_return;
    draft_.dueDate = *picked;
    // The formatter wants a date with a time. Noon lies well inside the day, whereas midnight does
    // not exist in some time zones on the day the clocks go forward.
    due_->setText(i18n::fmtShortDate(QDateTime(*picked, QTime(12, 0))));
}

// ---- CallDetailSheet -----------------------------------------------------------------------------

CallDetailSheet::CallDetailSheet(CallArea *call, QWidget *parent)
    : QWidget(parent), area_(call), call_(call->call()), detail_(call->detail())
{
    // The sections below are added in reading order. The fields, recording row and actions are
    // present for every call, while the transcript and analysis builders may return null and are
    // then left out, without a gap.
    setObjectName(QStringLiteral("callDetailSheet"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->addWidget(plainLabel(i18n::tr("calls.detailsTitle"), 18, QFont::Bold));
    auto *line = new QFrame;
    line->setProperty("kind", QStringLiteral("divider"));
    line->setFixedHeight(1);
    column->addWidget(line);
    column->addWidget(buildFields());
    column->addWidget(field(i18n::tr("calls.recording"), buildRecordingRow(), 0));
    if (QWidget *transcript = buildTranscript())
        column->addWidget(transcript);
    if (QWidget *analysis = buildAnalysis())
        column->addWidget(analysis);
    auto *bottom = new QFrame;
    bottom->setProperty("kind", QStringLiteral("divider"));
    bottom->setFixedHeight(1);
    column->addWidget(bottom);
    column->addWidget(buildActions());
    // open() asks for a modal of full height; the stretch takes the spare room at the bottom, so
    // the sections are not pulled apart.
    column->addStretch();
}

// Lays the facts of the call in a flow that wraps to the width available. Missing facts are passed
// as empty strings and come out as dashes: a wait of 0 seconds shows a dash, one of 12 shows
// "12s".
QWidget *CallDetailSheet::buildFields()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("callFields"));
    FlowLayout *flow = ui::paddedFlow(box, {}, 14, 12);
    flow->addWidget(textField(QStringLiteral("calls.contact"), call_.contactName.isEmpty() ? i18n::tr("call.unknown") : call_.contactName));
    flow->addWidget(textField(QStringLiteral("calls.phone"), call_.otherParty(), true));
    flow->addWidget(textField(QStringLiteral("calls.direction"),
                              i18n::tr(call_.direction == u"inbound" ? "calls.inbound" : "calls.outbound")));
    // Two colours only: red for a missed call, green for every other status, whatever its label
    // says.
    auto *status = new Pill(call_rows::statusLabel(call_.callStatus), call_.isMissed() ? palette::red : palette::green, true);
    status->setObjectName(QStringLiteral("callStatusPill"));
    flow->addWidget(field(i18n::tr("common.status"), status));
    flow->addWidget(textField(QStringLiteral("calls.start"), call_.createdAt ? i18n::fmtDateTime(*call_.createdAt) : QString()));
    flow->addWidget(textField(QStringLiteral("calls.wait"), call_.waitSeconds >= 1 ? QString::number(call_.waitSeconds) + u's' : QString()));
    flow->addWidget(textField(QStringLiteral("calls.duration"), call_.callDurationSeconds >= 1 ? call_.durationLabel() : QString()));
    flow->addWidget(textField(QStringLiteral("calls.pbxAccount"), call_.pbxLabel.value_or(QString())));
    return box;
}

// Without a recording the row holds only a note, and neither play_ nor download_ is assigned here.
// Their coroutines are started only by the buttons made below, so they do not run in that case.
QWidget *CallDetailSheet::buildRecordingRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!area_->hasRecording()) {
        QLabel *none = mutedLabel(i18n::tr("calls.noRecording"), 13);
        none->setObjectName(QStringLiteral("callNoRecording"));
        layout->addWidget(none);
        layout->addStretch();
        return row;
    }
    play_ = new BusyButton(QStringLiteral("callPlay"), 14);
    play_->setLabel(i18n::tr("calls.playRecording"));
    play_->setLeadingIcon(QStringLiteral("play_arrow"));
    play_->setAccessibleName(i18n::tr("calls.playRecording"));
    connect(play_, &QPushButton::clicked, this, [this] { utils::detached(playRecording(), "recording playback"); });
    layout->addWidget(play_);
    // Downloading needs a right of its own; the play button above is offered without that check.
    if (AppState::userCan(QStringLiteral("calls.download"))) {
        auto *download = new QPushButton(icons::icon(QStringLiteral("download"), &T::text), i18n::tr("calls.downloadRecording"));
        download->setObjectName(QStringLiteral("callDownload"));
        download_ = download;
        connect(download, &QPushButton::clicked, this, [this] { utils::detached(downloadRecording(), "recording download"); });
        layout->addWidget(download);
    }
    layout->addStretch();
    return row;
}

// Has three outcomes: an editor with a save button for a user who may edit, even when the
// transcript is empty; selectable text for one who may not; null when there is neither text nor
// the right to write it.
QWidget *CallDetailSheet::buildTranscript()
{
    const QString &transcript = detail_.transcriptText;
    const bool canEdit = AppState::userCan(QStringLiteral("calls.transcript.edit"));
    if (transcript.isEmpty() && !canEdit)
        return nullptr;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("callTranscript"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *head = ui::rowIn(column);
    head->addWidget(plainLabel(i18n::tr("calls.transcript"), 14, QFont::DemiBold));
    head->addStretch();
    if (canEdit) {
        // Made under the same canEdit test as the editor below. saveTranscript uses both pointers,
        // so the two conditions must stay equal.
        saveTranscript_ = new BusyButton(QStringLiteral("callSaveTranscript"), 14);
        saveTranscript_->setLabel(i18n::tr("common.save"));
        saveTranscript_->setLeadingIcon(QStringLiteral("save"));
        saveTranscript_->setAccessibleName(i18n::tr("common.save"));
        connect(saveTranscript_, &QPushButton::clicked, this, [this] { utils::detached(saveTranscript(), "transcript save"); });
        head->addWidget(saveTranscript_);
    }
    if (canEdit) {
        transcript_ = new QPlainTextEdit(transcript);
        transcript_->setObjectName(QStringLiteral("callTranscriptEdit"));
        transcript_->setAccessibleName(i18n::tr("calls.transcript"));
        const int line = transcript_->fontMetrics().lineSpacing();
        // The editor may range from three lines to eight: with a line spacing of 16, from 16 * 3 +
        // 16 = 64 to 16 * 8 + 16 = 144 pixels. Longer transcripts scroll inside it.
        transcript_->setMinimumHeight(line * 3 + 16);
        transcript_->setMaximumHeight(line * 8 + 16);
        column->addWidget(transcript_);
    } else {
        QLabel *shown = selectable(transcript, 13);
        shown->setObjectName(QStringLiteral("callTranscriptText"));
        column->addWidget(shown);
    }
    return box;
}

// Prefers the structured analysis. The plain text is shown only when there is no structured one,
// and with neither the result is null and the section is dropped.
QWidget *CallDetailSheet::buildAnalysis()
{
    if (!detail_.analysis && detail_.analysisText.isEmpty())
        return nullptr;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("callAnalysis"));
    auto *column = ui::bareColumn(box, 6);
    column->addWidget(plainLabel(i18n::tr("calls.aiAnalysis"), 14, QFont::DemiBold));
    if (!detail_.analysis) {
        QLabel *plain = selectable(detail_.analysisText, 13, true);
        plain->setObjectName(QStringLiteral("callAnalysisText"));
        column->addWidget(plain);
        return box;
    }
    const CallAnalysis &ai = *detail_.analysis;
    // The label is both the catalogue key of the caption and the end of the value's object name,
    // as in "callAi_calls.summary". The minimum caption width lines the values up in a column.
    const auto row = [column](const char *label, const QString &value) {
        auto *line = ui::rowIn(column);
        QLabel *name = mutedLabel(i18n::tr(label), 13);
        name->setMinimumWidth(130);
        line->addWidget(name, 0, Qt::AlignTop);
        QLabel *shown = selectable(value, 13);
        shown->setObjectName(QStringLiteral("callAi_") + QString::fromLatin1(label));
        line->addWidget(shown, 1);
    };
    // The analysis's codes read in the reader's language where the catalogue
    // names them (an urgency is a priority), else as readable words.
    const QString sentiment = i18n::codeLabel(QStringLiteral("calls.sentiment."), ai.sentiment);
    // A score is put in brackets after the label, so a score of "0.8" adds " (0.8)". A score
    // without a sentiment is not shown.
    if (!ai.sentiment.isEmpty())
        row("calls.aiSentiment", ai.sentimentScore ? sentiment + QStringLiteral(" (") + *ai.sentimentScore + u')' : sentiment);
    if (!ai.intent.isEmpty())
        row("calls.aiIntent", i18n::codeLabel(QStringLiteral("calls.intent."), ai.intent));
    if (!ai.urgency.isEmpty())
        row("calls.aiUrgency", i18n::codeLabel(QStringLiteral("calls.priority."), ai.urgency));
    if (ai.satisfaction)
        row("calls.aiSatisfaction", *ai.satisfaction + QStringLiteral("/10"));
    if (!ai.summary.isEmpty())
        row("calls.summary", ai.summary);
    if (!ai.topics.isEmpty()) {
        auto *pills = new QWidget;
        FlowLayout *flow = ui::paddedFlow(pills, {}, 6, 6);
        for (const QString &topic : ai.topics)
            flow->addWidget(new Pill(topic, T::accent, true));
        column->addWidget(pills);
    }
    // Leaves before the heading is added, so there is no "actions" title over an empty list.
    if (ai.actionItems.isEmpty())
        return box;
    column->addWidget(plainLabel(i18n::tr("calls.aiActions"), 13, QFont::DemiBold));
    const bool canTask = AppState::userCan(QStringLiteral("calls.create_task"));
    for (const CallActionItem &item : ai.actionItems) {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("callActionItem"));
        card->setProperty("kind", QStringLiteral("card"));
        auto *line = new QHBoxLayout(card);
        auto *texts = ui::columnIn(line, ui::kOwnersSpacing, 1);
        texts->addWidget(plainLabel(item.title.value_or(i18n::kDash), 13.5, QFont::DemiBold));
        QStringList sub;
        // Skipping empty parts before the join avoids a stray separator: "high" and "Call back"
        // give "high · Call back", "high" alone gives just "high".
        for (const QString &part : {item.priority, item.description}) {
            if (!part.isEmpty())
                sub << part;
        }
        if (!sub.isEmpty()) {
            QLabel *subtitle = mutedLabel(sub.join(QStringLiteral(" · ")), 12.5);
            subtitle->setWordWrap(true);
            texts->addWidget(subtitle);
        }
        if (canTask) {
            QToolButton *add = ui::iconButton(QStringLiteral("callActionItemTask"), QStringLiteral("add_task"), i18n::tr("act.createTask"), &T::accent);
            // The strings are copied for the click, which comes long after the loop. A missing
            // title is shown as a dash on the card but passed on as an empty string; being a
            // present value, it opens the form with an empty title instead of createTask's
            // default.
            const QString itemTitle = item.title.value_or(QString());
            const QString itemDescription = item.description;
            const QString itemPriority = item.priority.isEmpty() ? QStringLiteral("medium") : item.priority;
            connect(add, &QToolButton::clicked, this, [this, add, itemTitle, itemDescription, itemPriority] {
                utils::detached(createTask(itemTitle, itemDescription, itemPriority, add), "task from a call");
            });
            line->addWidget(add);
        }
        column->addWidget(card);
    }
    return box;
}

// Adds each button only when the user has the right behind it. The raw button pointers captured by
// the lambdas are children of this sheet, the context of the connections, and the coroutines guard
// them from there on.
QWidget *CallDetailSheet::buildActions()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("callActions"));
    FlowLayout *flow = ui::paddedFlow(box, {}, 8, 8);
    const auto can = [](const char *key) { return AppState::userCan(QString::fromLatin1(key)); };
    if (can("calls.link_contact")) {
        QPushButton *link = actionButton(QStringLiteral("callLink"), i18n::tr("act.linkContact"), QStringLiteral("person_add"), T::accent, false);
        connect(link, &QPushButton::clicked, this, [this, link] { utils::detached(linkContact(link), "call contact link"); });
        flow->addWidget(link);
    }
    // One right covers both buttons. The first repeats the transcription and analysis; the second
    // puts a new download in front of those steps.
    if (can("calls.ai.reprocess")) {
        QPushButton *again = actionButton(QStringLiteral("callReprocess"), i18n::tr("calls.reprocessAi"), QStringLiteral("autorenew"), T::accent, false);
        connect(again, &QPushButton::clicked, this, [this, again] {
            utils::detached(reprocess({QStringLiteral("transcribe"), QStringLiteral("analyze")}, again), "call reprocess");
        });
        flow->addWidget(again);
        QPushButton *fetchAgain = actionButton(QStringLiteral("callRedownload"), i18n::tr("calls.redownload"), QStringLiteral("cloud_download"), T::accent, false);
        connect(fetchAgain, &QPushButton::clicked, this, [this, fetchAgain] {
            utils::detached(reprocess({QStringLiteral("download"), QStringLiteral("transcribe"), QStringLiteral("analyze")}, fetchAgain),
                            "call reprocess");
        });
        flow->addWidget(fetchAgain);
    }
    if (can("calls.create_task")) {
        // QColor::fromRgb ignores the alpha byte and makes the colour opaque, so the six-digit
        // value is enough.
        QPushButton *task = actionButton(QStringLiteral("callCreateTask"), i18n::tr("act.createTask"), QStringLiteral("add"), QColor::fromRgb(0x2563EB), true);
        connect(task, &QPushButton::clicked, this, [this, task] {
            utils::detached(createTask(std::nullopt, std::nullopt, std::nullopt, task), "task from a call");
        });
        flow->addWidget(task);
    }
    if (can("calls.delete")) {
        QPushButton *remove = actionButton(QStringLiteral("callDelete"), i18n::tr("common.delete"), QStringLiteral("delete_outline"), palette::red, false);
        connect(remove, &QPushButton::clicked, this, [this, remove] { utils::detached(deleteCall(remove), "call delete"); });
        flow->addWidget(remove);
    }
    return box;
}

// ---- Actions ------------------------------------------------------------------------------------

void CallDetailSheet::tell(const std::optional<QString> &refusal, const QString &done)
{
    // An absent refusal means success, so the text for success is shown only then.
    SnackBar::enqueue(this, refusal.value_or(done));
}

// Uses setBusy along with setEnabled, where Busy would only switch the button off. Both are undone
// by hand after the wait, for refusal and success alike.
QCoro::Task<> CallDetailSheet::saveTranscript()
{
    QPointer self(this);
    saveTranscript_->setBusy(true);
    saveTranscript_->setEnabled(false);
    // The text is read before the request starts. The editor stays open meanwhile, so words typed
    // during the wait remain in it but are not part of this save.
    const std::optional<QString> refusal = co_await area_->saveTranscript(transcript_->toPlainText());
    if (!self)
        co_return;
    tell(refusal, i18n::tr("act.done"));
    saveTranscript_->setBusy(false);
    saveTranscript_->setEnabled(true);
}

QCoro::Task<> CallDetailSheet::downloadRecording()
{
    QPointer self(this);
    // Covers the fetch and the file dialog after it, so a second download cannot be started from
    // this button until the file is saved or the dialog is dismissed.
    Busy busy(download_);
    const Fetched<RawDownload> file = co_await area_->recording(true);
    if (!self)
        co_return;
    if (file.failure) {
        SnackBar::enqueue(this, *file.failure);
        co_return;
    }
    // The name that came with the file wins; otherwise one is built from the call's id, such as
    // "call_42.wav" for call 42 with a wav type.
    const QString name = file.value.filename.value_or(QStringLiteral("call_") + QString::number(call_.id) + u'.'
                                                      + call_detail::recordingExtension(file.value.contentType));
    const bool saved = co_await file_dialogs::saveBytes(this, i18n::tr("calls.downloadRecording"), name, file.value.bytes);
    if (self && saved)
        SnackBar::enqueue(this, i18n::tr("act.done"));
}

// Fetches the recording, writes it to the temporary folder and opens it from there. After the self
// check there is no early return: both branches must reach the end, where the button is switched
// back on.
QCoro::Task<> CallDetailSheet::playRecording()
{
    QPointer self(this);
    play_->setBusy(true);
    play_->setEnabled(false);
    const Fetched<RawDownload> file = co_await area_->recording(false);
    if (!self)
        co_return;
    if (file.failure) {
        SnackBar::enqueue(this, *file.failure);
    } else {
        const QString path = call_detail::writeRecording(
            QStringLiteral("call_") + QString::number(call_.id) + u'.' + call_detail::recordingExtension(file.value.contentType),
            file.value.bytes);
        // An empty path means the write failed, and the test stops there without trying to open
        // it. A failed write and a failed opening give the same message.
        if (path.isEmpty() || !web_preview::openExternalUrl(path))
            SnackBar::enqueue(this, i18n::tr("common.error"));
    }
    play_->setBusy(false);
    play_->setEnabled(true);
}

// The steps are taken by value because the caller's list is a temporary that is gone before the
// confirmation is answered.
QCoro::Task<> CallDetailSheet::reprocess(QStringList steps, QAbstractButton *button)
{
    QPointer self(this);
    QPointer<QAbstractButton> guard(button);
    const app_dialog::ConfirmOptions options{.title = i18n::tr("calls.reprocessAi")};
    const bool yes = co_await app_dialog::showAppConfirm(this, i18n::tr("calls.reprocessConfirm"), i18n::tr("common.confirm"), options);
    if (!self || !yes)
        co_return;
    // Made only after the confirmation, so declining never disables the button. It takes the
    // guard, not the raw pointer, which could dangle after the wait.
    Busy busy(guard);
    const std::optional<QString> refusal = co_await area_->reprocess(std::move(steps));
    if (self)
        tell(refusal, i18n::tr("act.done"));
}

QCoro::Task<> CallDetailSheet::createTask(std::optional<QString> title, std::optional<QString> description,
                                          std::optional<QString> priority, QAbstractButton *button)
{
    QPointer self(this);
    // Off while the task's form is open, through its request.
    Busy busy(button);
    // Only absent values get defaults: a title made of the calls label and the other party, the
    // call's summary, and "medium". An empty string counts as given and is kept.
    CallTaskDraft draft{title.value_or(i18n::tr("nav.comms.calls") + QStringLiteral(": ") + call_.otherParty()),
                        description.value_or(detail_.summary), priority.value_or(QStringLiteral("medium")), std::nullopt};
    co_await call_detail::createTask(this, area_, std::move(draft));
}

// Picks a contact first and asks for the link afterwards; closing the picker without a choice
// sends nothing. The button is held off only for the request.
QCoro::Task<> CallDetailSheet::linkContact(QAbstractButton *button)
{
    QPointer self(this);
    QPointer<QAbstractButton> guard(button);
    const std::optional<PickedContact> picked = co_await pickers::pickContact(this);
    if (!self || !picked)
        co_return;
    Busy busy(guard);
    // Names the contact chosen, and is shown only if the link is not refused.
    const QString done = i18n::tr("act.linked") + QStringLiteral(": ") + picked->name;
    const std::optional<QString> refusal = co_await area_->linkContact(picked->contactId);
    if (self)
        tell(refusal, done);
}

// The sheet closes itself when the removal succeeds, taking the button with it; busy is released
// after that and relies on its QPointer to notice.
QCoro::Task<> CallDetailSheet::deleteCall(QAbstractButton *button)
{
    QPointer self(this);
    Busy busy(button);
    const std::optional<QString> refusal = co_await area_->remove();
    if (self)
        responsive::popUnlessRefused(this, refusal);
}
