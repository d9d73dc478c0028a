/*
 * Builds the dialog that sends the product form's pictures to an AI edit with one typed
 * instruction, and keeps its strip, preview, progress and buttons in step with the run. Pressing
 * run or retry puts pictures into an IeBatch, whose workers take them off the queue, await the
 * service and write the new address into the shared entry. finish() then turns the per-picture
 * statuses into one status line. State lives in the IeItem objects and a few dialog flags; whoever
 * changes it calls refresh() afterwards, which derives the visible widgets from that state. The
 * batch holds a guarded pointer to the dialog, so its coroutines can go on after the dialog is
 * destroyed.
 */
#include "screens/products/image_edit_dialog.h"

#include "areas/products/product_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

namespace {

constexpr int kWorkers = 3;
// Side of the picture inside a strip tile. The tile adds 4 pixels, 2 for the border on each side,
// so it measures 68.
constexpr int kThumb = 64;

QString absolute(const QString &url) { return ProductArea::mediaUrl(url); }

// Fills {key} placeholders one pair after another: "{ok} of {n}" with ok = 3 and n = 5 becomes "3
// of 5". A later pair also searches text inserted by an earlier one, so values should not contain
// placeholders themselves.
QString replaced(QString text, const QList<std::pair<const char *, QString>> &values)
{
    for (const auto &[key, value] : values)
        text.replace(u'{' + QString::fromLatin1(key) + u'}', value);
    return text;
}

QPushButton *actionButton(const char *objectName, const QString &text, const QString &icon)
{
    return ui::labelButton(QString::fromLatin1(objectName), text, icon,
                           {.fill = ui::ButtonFill::text, .size = ui::ButtonSize::regular});
}

} // namespace

// Read from the entry on every call, so an edit or a revert shows up at the next refresh() without
// a cached copy to update.
QString IeItem::url() const { return models::textAt(*entry, "media_url"); }

// One run: its queue, shared by the workers, and what stops it. It outlives the
// dialog while requests are under way.
struct IeBatch {
    // Becomes null when the dialog is destroyed. The workers test it before taking a picture, and
    // rebuild() before touching widgets.
    QPointer<ImageEditDialog> dialog;
    // A copy of the dialog's callback, because process() may need it when the dialog and its own
    // member no longer exist.
    std::function<void()> changed;
    QList<IeItemPtr> queue;
    QString prompt;
    // Set by the stop button or by a lack of credits. It is looked at between pictures, so
    // requests under way still finish and count.
    bool stopping = false;
    std::optional<QString> stopError;   // the text of the failure that stopped the queue

    void rebuild() const
    {
        if (dialog)
            dialog->refresh();
    }

    // One picture; a lack of credits comes back to stop the queue.
    static QCoro::Task<std::optional<QString>> process(std::shared_ptr<IeBatch> batch, IeItemPtr item)
    {
        // The function is static and takes both shared pointers by value, so the coroutine frame
        // keeps the batch and the item alive across the await without relying on the dialog.
        item->status = IeStatus::running;
        item->error.reset();
        batch->rebuild();
        // Sends the current address, so editing a picture again builds on the previous result
        // rather than on the original.
        const ProductImageEdit edit = co_await ProductArea::editImage(item->url(), batch->prompt);
        std::optional<QString> stop;
        if (edit.failure) {
            // On failure the entry and preEdit stay as they were; just the status and the error
            // text change.
            item->status = IeStatus::error;
            item->error = edit.failure;
            if (edit.noCredits)
                stop = edit.failure;
        } else {
            // Kept from the first edit only. If a becomes b and then c, preEdit remains a, and
            // reverting goes straight back to a. It must be saved before the next statement
            // overwrites the address.
            if (!item->preEdit)
                item->preEdit = item->url();
            (*item->entry)["media_url"] = edit.url;
            // Adds up over repeated edits of the same picture; revertItem() sets it back to zero.
            item->credits += edit.credits;
            item->status = IeStatus::done;
            if (batch->changed)
                batch->changed();
        }
        batch->rebuild();
        co_return stop;
    }

    // Takes pictures until the queue is empty, the run is stopping or the dialog is gone. Nothing
    // suspends between the checks and takeFirst(), so two workers cannot take the same picture.
    static QCoro::Task<> worker(std::shared_ptr<IeBatch> batch)
    {
        while (!batch->queue.isEmpty() && !batch->stopping && batch->dialog) {
            const IeItemPtr item = batch->queue.takeFirst();
            const std::optional<QString> stop = co_await process(batch, item);
            if (stop) {
                // Kept apart from the stopping flag so that finish() can tell a failure that ended
                // the run from a press of the stop button.
                batch->stopError = stop;
                batch->stopping = true;
            }
        }
    }
};

ImageEditDialog::ImageEditDialog(QList<GalleryEntry> entries, std::function<void()> changed, QWidget *parent)
    : QWidget(parent), changed_(std::move(changed))
{
    setObjectName(QStringLiteral("imageEditDialog"));
    for (const GalleryEntry &entry : entries)
        items_.append(std::make_shared<IeItem>(IeItem{entry}));

    auto *body = new QWidget;
    body->setFixedWidth(600);
    auto *column = ui::bareColumn(body, 10);

    auto *stripArea = new QScrollArea;
    stripArea->setObjectName(QStringLiteral("ieStrip"));
    stripArea->setFrameShape(QFrame::NoFrame);
    stripArea->setWidgetResizable(true);
    stripArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripArea->setFixedHeight(kThumb + 4 + 14);
    auto *stripContent = new QWidget;
    // The row is kept because refresh() empties it and fills it with new tiles each time.
    thumbs_ = ui::bareRow(stripContent, 8);
    stripArea->setWidget(stripContent);
    strip_ = stripArea;
    column->addWidget(strip_);

    NetworkImageOptions options;
    options.fit = true;
    options.radius = 10;
    options.description = i18n::tr("pai.title");
    preview_ = new NetworkImage(QUrl(), QSize(600, 300), options);
    preview_->setObjectName(QStringLiteral("iePreview"));
    preview_->setFixedHeight(300);
    column->addWidget(preview_);
    // The overlay and the toggle are children of the preview and sit in no layout, so their
    // geometry is set by hand. The overlay's 600 by 300 has to match the preview's size.
    auto *overlay = new QLabel(i18n::tr("pai.processing"), preview_);
    overlay->setObjectName(QStringLiteral("ieProcessing"));
    overlay->setTextFormat(Qt::PlainText);
    overlay->setAlignment(Qt::AlignCenter);
    overlay->setStyleSheet(QStringLiteral("background: rgba(0,0,0,138); color: white; border-radius: 10px;"));
    overlay->setGeometry(0, 0, 600, 300);
    overlay_ = overlay;
    toggle_ = new QFrame(preview_);
    toggle_->setObjectName(QStringLiteral("ieToggle"));
    toggle_->setStyleSheet(QStringLiteral("QFrame#ieToggle { background: rgba(17,24,39,166); border-radius: 14px; }"));
    auto *segments = ui::paddedRow(toggle_, {3, 3, 3, 3}, 0);
    before_ = actionButton("ieBefore", i18n::tr("pai.before"), QString());
    after_ = actionButton("ieAfter", i18n::tr("pai.after"), QString());
    connect(before_, &QPushButton::clicked, this, [this] { showBefore_ = true; refresh(); });
    connect(after_, &QPushButton::clicked, this, [this] { showBefore_ = false; refresh(); });
    segments->addWidget(before_);
    segments->addWidget(after_);

    progressRow_ = new QWidget;
    auto *progressLine = new QHBoxLayout(progressRow_);
    progressLine->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("ieProgress"));
    progress_->setAccessibleName(i18n::tr("pai.processing"));
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    // The list of items is fixed at construction, so the range can be set once; refresh() moves
    // just the value.
    progress_->setRange(0, int(items_.size()));
    progressLine->addWidget(progress_, 1);
    progressText_ = namedLabel(QStringLiteral("ieProgressText"), 12, QFont::Normal, progressRow_);
    progressLine->addWidget(progressText_);
    column->addWidget(progressRow_);

    auto *statusRow = ui::rowIn(column);
    statusLabel_ = namedLabel(QStringLiteral("ieStatus"), 12.5, QFont::Normal, body);
    statusLabel_->setWordWrap(true);
    statusRow->addWidget(statusLabel_, 1);
    retryLink_ = actionButton("ieRetry", i18n::tr("pai.batchRetryFailed"), QString());
    connect(retryLink_, &QPushButton::clicked, this, &ImageEditDialog::retryFailed);
    statusRow->addWidget(retryLink_);

    prompt_ = new QPlainTextEdit;
    prompt_->setObjectName(QStringLiteral("iePrompt"));
    prompt_->setAccessibleName(i18n::tr("pai.title"));
    // Lets Tab move on to the buttons instead of typing a tab character into the instruction.
    prompt_->setTabChangesFocus(true);
    prompt_->setFixedHeight(QFontMetrics(prompt_->font()).lineSpacing() * 3 + 20);
    column->addWidget(prompt_);

    auto *footer = new QWidget;
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(0, 0, 0, 0);
    revert_ = actionButton("ieRevert", i18n::tr("pai.revert"), QStringLiteral("undo"));
    revertAll_ = actionButton("ieRevertAll", i18n::tr("pai.revertAll"), QStringLiteral("undo"));
    stop_ = actionButton("ieStop", i18n::tr("pai.stop"), QStringLiteral("stop"));
    close_ = actionButton("ieClose", i18n::tr("pai.close"), QString());
    const QString runText = isBatch() ? replaced(i18n::tr("pai.batchRun"), {{"n", QString::number(items_.size())}})
                                      : i18n::tr("pai.run");
    run_ = new QPushButton(icons::icon(QStringLiteral("auto_fix_high"), QColor(Qt::white)), runText);
    run_->setObjectName(QStringLiteral("ieRun"));
    run_->setAccessibleName(runText);
    // Keeps Enter elsewhere in an enclosing QDialog from triggering a run through this button.
    run_->setAutoDefault(false);
    connect(revert_, &QPushButton::clicked, this, &ImageEditDialog::revert);
    connect(revertAll_, &QPushButton::clicked, this, &ImageEditDialog::revertAll);
    connect(stop_, &QPushButton::clicked, this, &ImageEditDialog::stopQueue);
    connect(close_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    // No list means all pictures, including those already edited. The coroutine is detached
    // because the click handler returns long before the run ends.
    connect(run_, &QPushButton::clicked, this, [this] { utils::detached(run(std::nullopt), "AI image edit"); });
    actions->addWidget(revert_);
    actions->addWidget(revertAll_);
    actions->addStretch(1);
    actions->addWidget(stop_);
    actions->addWidget(close_);
    actions->addWidget(run_);

    const QString title = isBatch() ? replaced(i18n::tr("pai.batchTitle"), {{"n", QString::number(items_.size())}})
                                    : i18n::tr("pai.title");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DialogShell(title, body, {}, footer));
    setRouteTitle(this, title);
    // Sets the first visibility of all the parts, so it comes after every widget has been created.
    refresh();
}

ImageEditDialog::~ImageEditDialog() = default;

QString ImageEditDialog::creditsText(double credits)
{
    // Rounds before formatting, then drops at most one trailing zero: 0.126 gives "0.13", 1.5
    // gives "1.5" and 2 gives "2.0".
    const double cents = std::round(credits * 100.0);
    QString text = QString::number(cents / 100.0, 'f', 2);
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

IeItemPtr ImageEditDialog::cur() const
{
    // The index is clamped into the list; the result is null only when there are no items.
    return items_.isEmpty() ? nullptr : items_.at(qBound(0, current_, int(items_.size()) - 1));
}

// Replaces the text and all three flags together. A flag left out of the call is cleared, so an
// old retry link or colour does not linger beside a new message.
void ImageEditDialog::setStatus(QString text, bool err, bool ok, bool retry)
{
    status_ = std::move(text);
    error_ = err;
    ok_ = ok;
    retry_ = retry;
}

QCoro::Task<> ImageEditDialog::run(std::optional<QList<IeItemPtr>> only)
{
    // One run at a time. The flag is set below before anything is awaited, so a second click finds
    // it already true.
    if (running_)
        co_return;
    const QString prompt = prompt_->toPlainText().trimmed();
    if (prompt.isEmpty()) {
        setStatus(i18n::tr("pai.needPrompt"), true);
        refresh();
        co_return;
    }
    auto batch = std::make_shared<IeBatch>();
    batch->dialog = this;
    batch->changed = changed_;
    batch->prompt = prompt;
    // A copy of the list, since the workers empty it with takeFirst(). The items themselves are
    // shared, so their status changes reach items_ as well.
    batch->queue = only.value_or(items_);
    for (const IeItemPtr &item : std::as_const(batch->queue)) {
        // Drops the outcome of an earlier run for the pictures taken part in this one. On a retry
        // the others keep their status.
        item->status = IeStatus::queued;
        item->error.reset();
    }
    // Replacing the previous batch also discards its stopping flag, which would otherwise leave
    // the stop button disabled.
    batch_ = batch;
    running_ = true;
    showBefore_ = false;
    setStatus(QString());
    refresh();

    // Guards against the dialog being destroyed during the awaits; after them no member may be
    // used until this has been checked.
    QPointer self(this);
    std::vector<QCoro::Task<>> workers;
    // Two pictures start two workers, five start three.
    const int count = int(qMin<qsizetype>(batch->queue.size(), kWorkers));
    for (int i = 0; i < count; ++i)
        workers.push_back(IeBatch::worker(batch));
    // QCoro tasks start running when they are created, so the requests already overlap here.
    // Awaiting them in turn merely waits until the last one has ended.
    for (QCoro::Task<> &worker : workers)
        co_await worker;
    if (!self)
        co_return;
    finish(*batch);
}

// Sums up all items, not just the batch. After a retry, the counts and credits therefore include
// pictures that succeeded in an earlier run.
void ImageEditDialog::finish(const IeBatch &batch)
{
    int ok = 0;
    int failed = 0;
    double credits = 0;
    for (const IeItemPtr &item : std::as_const(items_)) {
        // Still queued means no worker took it before the run stopped, so it goes back to idle and
        // counts neither as done nor as failed.
        if (item->status == IeStatus::queued)
            item->status = IeStatus::idle;
        ok += item->status == IeStatus::done ? 1 : 0;
        failed += item->status == IeStatus::error ? 1 : 0;
        credits += item->credits;
    }
    const QString n = QString::number(items_.size());
    const QString creditText = creditsText(credits);
    // If the selected picture has no result, selects the first one that does, so the preview shows
    // an outcome. With none done the selection stays.
    if (isBatch() && cur()->status != IeStatus::done) {
        for (int i = 0; i < int(items_.size()); ++i) {
            if (items_.at(i)->status == IeStatus::done) {
                current_ = i;
                break;
            }
        }
    }
    running_ = false;
    // The order of these cases matters. A lack of credits also sets stopping and marks a picture
    // as failed, so it is tested first. Failures come before a manual stop, so a stopped run with
    // failed pictures still offers the retry link.
    if (batch.stopError) {
        QString text = *batch.stopError;
        if (ok > 0)
            text += QStringLiteral(" · ") + replaced(i18n::tr("pai.batchPartial"), {{"ok", QString::number(ok)}});
        setStatus(text, true);
    } else if (isBatch() && failed > 0) {
        setStatus(replaced(i18n::tr("pai.batchDonePartial"),
                           {{"ok", QString::number(ok)}, {"n", n}, {"credits", creditText}, {"failed", QString::number(failed)}}),
                  true, false, true);
    } else if (isBatch() && batch.stopping) {
        setStatus(replaced(i18n::tr("pai.batchStopped"), {{"ok", QString::number(ok)}, {"n", n}, {"credits", creditText}}));
    } else if (isBatch()) {
        setStatus(replaced(i18n::tr("pai.batchDone"), {{"n", n}, {"credits", creditText}}), false, true);
    } else if (cur()->status != IeStatus::done) {
        setStatus(cur()->error.value_or(i18n::tr("pai.error")), true);
    } else {
        setStatus(replaced(i18n::tr("pai.done"), {{"credits", creditText}}), false, true);
    }
    refresh();
}

void ImageEditDialog::stopQueue()
{
    // The batch outlives the run in batch_, and only its flag is set here; finish() writes the
    // final message once the workers have ended.
    if (batch_)
        batch_->stopping = true;
    setStatus(i18n::tr("pai.batchStopping"));
    refresh();
}

// Puts back the address from before the first edit and returns whether there was one. Clearing
// preEdit lets the next edit record its starting address afresh and hides the before/after toggle.
bool ImageEditDialog::revertItem(const IeItemPtr &item)
{
    if (!item->preEdit)
        return false;
    (*item->entry)["media_url"] = *item->preEdit;
    item->preEdit.reset();
    item->status = IeStatus::idle;
    item->credits = 0;
    return true;
}

void ImageEditDialog::revert()
{
    // The running check comes first, so the short circuit leaves the entry untouched while workers
    // may be writing to it.
    if (running_ || !revertItem(cur()))
        return;
    if (changed_)
        changed_();
    showBefore_ = false;
    setStatus(i18n::tr("pai.reverted"));
    refresh();
}

void ImageEditDialog::revertAll()
{
    if (running_)
        return;
    // Counts just the pictures that had an edit to undo: with five pictures of which two were
    // edited, the message gets 2.
    int count = 0;
    for (const IeItemPtr &item : std::as_const(items_))
        count += revertItem(item) ? 1 : 0;
    if (changed_)
        changed_();
    showBefore_ = false;
    setStatus(replaced(i18n::tr("pai.batchReverted"), {{"n", QString::number(count)}}));
    refresh();
}

void ImageEditDialog::retryFailed()
{
    // Collected before run() resets the statuses to queued. The retry uses whatever the prompt box
    // holds now, not the text of the failed run.
    QList<IeItemPtr> failed;
    for (const IeItemPtr &item : std::as_const(items_)) {
        if (item->status == IeStatus::error)
            failed.append(item);
    }
    if (!failed.isEmpty())
        utils::detached(run(failed), "AI image retry");
}

void ImageEditDialog::refresh()
{
    const IeItemPtr item = cur();
    const bool batch = isBatch();
    strip_->setVisible(batch);
    if (batch) {
        // The tiles are rebuilt rather than updated, so thumb() can derive border, mark and
        // tooltip from the current state alone.
        ui::clearLayout(thumbs_);
        for (int i = 0; i < int(items_.size()); ++i)
            thumbs_->addWidget(thumb(i));
        thumbs_->addStretch(1);
    }
    // The earlier address is shown only if there is one; without an edit the preview falls back to
    // the current address whatever showBefore_ says.
    const bool before = showBefore_ && item->preEdit;
    preview_->setUrl(QUrl(absolute(before ? *item->preEdit : item->url())));
    overlay_->setVisible(item->status == IeStatus::running);
    // The toggle was created later and would lie on top, so the overlay is raised to cover it
    // while this picture is being edited.
    overlay_->raise();
    toggle_->setVisible(item->preEdit.has_value());
    // Sized before it is moved, because the position depends on its width: in a preview 600 wide,
    // a toggle 120 wide starts at x = 470, 10 pixels from the right edge.
    toggle_->adjustSize();
    toggle_->move(preview_->width() - toggle_->width() - 10, 10);
    const QString on = QStringLiteral("QPushButton { background: white; color: #111827; border-radius: 11px; padding: 2px 10px; }");
    const QString off = QStringLiteral("QPushButton { background: transparent; color: white; border: none; padding: 2px 10px; }");
    before_->setStyleSheet(before ? on : off);
    after_->setStyleSheet(before ? off : on);

    int finished = 0;
    bool started = false;
    for (const IeItemPtr &i : std::as_const(items_)) {
        // Failed pictures count as finished too. When two of five failed and are retried, the
        // display starts again at "3 / 5", since the requeued ones no longer count.
        finished += i->status == IeStatus::done || i->status == IeStatus::error ? 1 : 0;
        started = started || i->status != IeStatus::idle;
    }
    progressRow_->setVisible(batch && started);
    progress_->setValue(finished);
    progressText_->setText(QString::number(finished) + QStringLiteral(" / ") + QString::number(items_.size()));

    statusLabel_->setVisible(!status_.isEmpty());
    statusLabel_->setText(status_);
    // Success wins over error; with neither flag set the text is muted.
    const QColor colour = ok_ ? QColor::fromRgb(0x22C55E) : error_ ? palette::red : T::muted;
    statusLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    retryLink_->setVisible(retry_ && !running_);

    prompt_->setEnabled(!running_);
    bool anyEdited = false;
    for (const IeItemPtr &i : std::as_const(items_))
        anyEdited = anyEdited || i->preEdit.has_value();
    revert_->setVisible(item->preEdit.has_value() && !running_);
    revertAll_->setVisible(batch && anyEdited && !running_);
    stop_->setVisible(running_);
    // Disabled after the first press, while the requests under way come to an end.
    stop_->setEnabled(!(batch_ && batch_->stopping));
    // Close gives way to stop during a run, so the footer shows one or the other.
    close_->setVisible(!running_);
    run_->setEnabled(!running_);
}

QWidget *ImageEditDialog::thumb(int index)
{
    const IeItemPtr item = items_.at(index);
    const bool current = index == qBound(0, current_, int(items_.size()) - 1);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("ieThumb"));
    tile->setFixedSize(kThumb + 4, kThumb + 4);
    tile->setAccessibleName(i18n::tr("prod.images") + u' ' + QString::number(index + 1));
    tile->setStyleSheet(QStringLiteral("QFrame#ieThumb { border: 2px solid %1; border-radius: 8px; }")
                            .arg((current ? T::accent : T::border).name()));
    if (item->error)
        tile->setToolTip(ui::plainToolTip(*item->error));
    auto *fill = new QVBoxLayout(tile);
    fill->setContentsMargins(2, 2, 2, 2);
    NetworkImageOptions options;
    options.radius = 6;
    options.description = tile->accessibleName();
    fill->addWidget(new NetworkImage(QUrl(absolute(item->url())), QSize(kThumb, kThumb), options));
    struct Mark { const char *tint; const char *icon; };
    // Indexed by the numeric value of IeStatus, so the rows must keep the enum's order: idle,
    // queued, running, done, error. Idle has no mark, and done has an icon without a tint.
    const Mark marks[] = {{nullptr, nullptr}, {"rgba(17,24,39,115)", "schedule"}, {"rgba(37,99,235,140)", "autorenew"},
                          {nullptr, "check_circle"}, {"rgba(239,68,68,140)", "warning"}};
    const Mark mark = marks[int(item->status)];
    if (mark.icon) {
        const bool done = item->status == IeStatus::done;
        QLabel *icon = iconLabel(QString::fromLatin1(mark.icon), done ? QColor::fromRgb(0x22C55E) : QColor(Qt::white), done ? 18 : 24);
        icon->setParent(tile);
        icon->setObjectName(QStringLiteral("ieThumbMark"));
        if (mark.tint) {
            auto *tint = new QLabel(tile);
            // Offset by 2 to cover the picture but not the border.
            tint->setGeometry(2, 2, kThumb, kThumb);
            tint->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(QString::fromLatin1(mark.tint)));
            // With a tint the icon is centred: a label 24 wide lands at (68 - 24) / 2 = 22.
            // Without one it sits in the lower right corner, where a label 18 wide starts at 68 -
            // 18 - 2 = 48.
            icon->move((kThumb + 4 - icon->width()) / 2, (kThumb + 4 - icon->height()) / 2);
        } else {
            icon->move(kThumb + 4 - icon->width() - 2, kThumb + 4 - icon->height() - 2);
        }
        // The tint became a child of the tile after the icon and would cover it.
        icon->raise();
    }
    // Capturing the index is enough, since items_ keeps its order for the dialog's lifetime.
    // Selecting another picture works during a run too and returns the preview to the edited side.
    connect(HoverFeedback::attach(tile, 8), &HoverFeedback::clicked, this, [this, index] {
        current_ = index;
        showBefore_ = false;
        refresh();
    });
    return tile;
}
