/*
 * Runs the modal dialog that sends a batch of picked files and tells the caller whether at least
 * one got through. The batch object holds the entries and the state of the run; the dialog keeps
 * no copy of either and redraws itself from the batch whenever that signals a change. Buttons only
 * ask the batch to add, remove or start. The function that opens the dialog also creates the
 * batch, reads its count of finished files after the modal has closed, and then disposes of it.
 */
#include "screens/media/upload_dialog.h"

#include "areas/media/media_upload_area.h"
#include "i18n/i18n.h"
#include "screens/media/media_kit.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kEntriesHeight = 220;
constexpr int kMarkSize = 18;

QString optionalCaption(const char *key)
{
    return i18n::tr(QString::fromLatin1(key)) + QStringLiteral(" (") + i18n::tr("common.optional") + u')';
}

// The status mark in front of a file's name.
QWidget *statusMark(const UploadEntry &entry)
{
    // The spinner leaves early because it takes neither an icon nor a tooltip. It is made 14
    // pixels wide (18 - 4), but entryRow() fixes each mark to 18, so the file names line up in
    // every state.
    if (entry.state == UpState::uploading) {
        auto *spinner = new ProgressSpinner(kMarkSize - 4);
        spinner->setObjectName(QStringLiteral("uploadMarkUploading"));
        return spinner;
    }
    QLabel *mark = nullptr;
    QString tip;
    switch (entry.state) {
    case UpState::pending:
        mark = iconLabel(QStringLiteral("schedule"), T::muted, kMarkSize);
        mark->setObjectName(QStringLiteral("uploadMarkPending"));
        tip = i18n::tr("m2.uploadPending");
        break;
    case UpState::done:
        mark = iconLabel(QStringLiteral("check_circle"), palette::green, kMarkSize);
        mark->setObjectName(QStringLiteral("uploadMarkDone"));
        tip = i18n::tr("m2.uploadDone");
        break;
    // Any state not handled above is shown as a failure. The entry's own error text becomes the
    // tooltip, and the general error text stands in when the entry has none.
    default:
        mark = iconLabel(QStringLiteral("error"), palette::red, kMarkSize);
        mark->setObjectName(QStringLiteral("uploadMarkError"));
        tip = entry.error.value_or(i18n::tr("common.error"));
        break;
    }
    ui::setPlainToolTip(mark, tip);
    return mark;
}

} // namespace

namespace media_upload {

// The lists are taken by value because this is a coroutine: the copies live in its frame across
// the wait, where a reference to a caller's temporary would dangle.
QCoro::Task<bool> open(QWidget *context, QStringList paths, QList<MediaCategory> categories,
                       std::optional<qint64> preselected)
{
    // The batch outlives the dialog, so any way of closing it tells what was uploaded.
    QPointer batch = new MediaUploadArea(paths, context);
    const responsive::ContentBuilder build = [batch, categories, preselected](QWidget *parent) -> QWidget * {
        return new UploadDialog(batch, categories, preselected, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 500;
    // The modal's own ways out are switched off, since the footer brings a Close button that
    // present() can disable during a run.
    options.dismissible = false;
    options.showCloseButton = false;
    co_await responsive::showAppModal<bool>(context, build, options);
    // The batch may have been destroyed during the wait. The QPointer is null then, and the answer
    // is false without touching it.
    if (!batch)
        co_return false;
    const bool uploaded = batch->doneCount() >= 1;
    // The count is read first. Deletion then waits for the event loop, so code of the batch that
    // is still on the stack can unwind.
    batch->deleteLater();
    co_return uploaded;
}

} // namespace media_upload

UploadDialog::UploadDialog(MediaUploadArea *batch, const QList<MediaCategory> &categories, std::optional<qint64> preselected,
                           QWidget *parent)
    : QWidget(parent), batch_(batch)
{
    setObjectName(QStringLiteral("uploadDialog"));
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 14);
    // Without categories no box is made and category_ stays null, which fields() and present()
    // both test for.
    if (!categories.isEmpty()) {
        category_ = media_ui::categoryBox(QStringLiteral("uploadCategory"), categories, preselected);
        column->addWidget(ui::labeled(i18n::tr("m2.category"), category_));
    }
    alt_ = new QLineEdit;
    alt_->setObjectName(QStringLiteral("uploadAltText"));
    column->addWidget(ui::labeled(optionalCaption("m2.altText"), alt_));
    description_ = new QLineEdit;
    description_->setObjectName(QStringLiteral("uploadDescription"));
    column->addWidget(ui::labeled(optionalCaption("common.description"), description_));

    auto *entries = new QScrollArea;
    entries->setObjectName(QStringLiteral("uploadEntries"));
    entries->setWidgetResizable(true);
    entries->setFrameShape(QFrame::NoFrame);
    entries->setMaximumHeight(kEntriesHeight);
    entries->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    rows_ = ui::bareColumn(list, 2);
    entries->setWidget(list);
    column->addWidget(entries);
    summary_ = mutedLabel(QString(), 12);
    summary_->setObjectName(QStringLiteral("uploadSummary"));
    column->addWidget(summary_);

    auto *footer = new QWidget;
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(0, 0, 0, 0);
    addFiles_ = new QPushButton(icons::icon(QStringLiteral("add"), &T::accent), i18n::tr("m2.addFiles"));
    addFiles_->setObjectName(QStringLiteral("uploadAddFiles"));
    addFiles_->setAccessibleName(addFiles_->text());
    addFiles_->setProperty("variant", QStringLiteral("text"));
    // Inside a QDialog, Enter in a line edit would press an auto-default button, so every button
    // in this footer turns that off.
    addFiles_->setAutoDefault(false);
    connect(addFiles_, &QPushButton::clicked, this, [this] { utils::detached(addFiles(), "upload add files"); });
    actions->addWidget(addFiles_);
    actions->addStretch(1);
    close_ = new QPushButton(i18n::tr("common.close"));
    close_->setObjectName(QStringLiteral("uploadClose"));
    markAsRouteCloser(close_);
    close_->setAccessibleName(close_->text());
    close_->setProperty("variant", QStringLiteral("text"));
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, batch_->doneCount() >= 1); });
    actions->addWidget(close_);
    upload_ = new BusyButton(QStringLiteral("uploadStart"), 16);
    upload_->setLeadingIcon(QStringLiteral("upload"));
    upload_->setAccessibleName(i18n::tr("act.upload"));
    upload_->setAutoDefault(false);
    connect(upload_, &QPushButton::clicked, this, [this] { utils::detached(start(), "media upload"); });
    actions->addWidget(upload_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DialogShell(i18n::tr("m2.uploadTitle"), body, {}, footer, QMargins(20, 16, 20, 16)));
    setRouteTitle(this, i18n::tr("m2.uploadTitle"));
    // No signal has announced the initial state, so present() is called once by hand. It has to
    // come last, because it uses every widget except the category box without a null check.
    connect(batch_, &MediaUploadArea::changed, this, &UploadDialog::present);
    present();
}

UploadFields UploadDialog::fields() const
{
    // The texts go out as typed, with no trimming here, and a dialog without a category box sends
    // no category.
    return UploadFields{
        .categoryId = category_ ? media_ui::chosenCategory(category_) : std::nullopt,
        .altText = alt_->text(),
        .description = description_->text(),
    };
}

QCoro::Task<> UploadDialog::addFiles()
{
    QPointer self(this);
    const QString title = i18n::tr("m2.addFiles");
    // The dialog can be destroyed while the file picker is open, so self is tested before batch_
    // is used. An empty list means that nothing was picked and leaves the batch alone.
    const QStringList paths = co_await file_dialogs::askOpenPaths(this, title);
    if (self && !paths.isEmpty())
        batch_->addPaths(paths);
}

QCoro::Task<> UploadDialog::start()
{
    // The batch goes on if the dialog were gone; it is the batch that stops once it is.
    const UploadFields sent = fields();
    // The fields were copied into the coroutine frame beforehand and nothing after the wait
    // touches the dialog, so no QPointer is needed here.
    co_await batch_->start(sent);
}

void UploadDialog::present()
{
    // These two flags give three stages. Before the run everything can be edited; during it the
    // fields and Close are locked; afterwards the fields stay locked, the add and upload buttons
    // disappear and the summary shows.
    const bool uploading = batch_->isUploading();
    const bool finished = batch_->isFinished();
    // Nothing closes the dialog while files are on their way.
    holdRoute(this, uploading);
    if (category_)
        category_->setEnabled(!uploading && !finished);
    alt_->setEnabled(!uploading && !finished);
    description_->setEnabled(!uploading && !finished);
    // The rows are rebuilt from scratch because each remove button holds its index. If entry 0 of
    // three is removed, the former entry 1 becomes entry 0, and a row that was kept would then
    // remove the wrong file.
    ui::clearLayout(rows_);
    for (int i = 0; i < batch_->entries().size(); ++i)
        rows_->addWidget(entryRow(i));
    rows_->addStretch(1);
    summary_->setVisible(finished);
    // Files that failed count only in the total: two uploaded out of three ends in "2/3".
    summary_->setText(i18n::tr("media.uploaded") + QStringLiteral(": ") + QString::number(batch_->doneCount()) + u'/'
                      + QString::number(batch_->entries().size()));
    addFiles_->setVisible(!uploading && !finished);
    close_->setEnabled(!uploading);
    // The button stays visible during the run to show the busy state, and an empty batch cannot be
    // started.
    upload_->setVisible(!finished);
    upload_->setLabel(i18n::tr(uploading ? "m2.uploading" : "act.upload"));
    upload_->setBusy(uploading);
    upload_->setEnabled(!uploading && !batch_->entries().isEmpty());
}

QWidget *UploadDialog::entryRow(int index)
{
    const UploadEntry &entry = batch_->entries().at(index);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("uploadEntry"));
    auto *line = ui::paddedRow(row, {2, 4, 2, 4}, 10);
    QWidget *mark = statusMark(entry);
    mark->setFixedSize(kMarkSize, kMarkSize);
    line->addWidget(mark);
    ElidedLabel *name = elidedLine(entry.name(), 13, T::text);
    name->setObjectName(QStringLiteral("uploadEntryName"));
    line->addWidget(name, 1);
    // A waiting file loses its remove button as soon as the run starts, so the list cannot shrink
    // from here while the batch works through it.
    if (entry.state == UpState::pending && !batch_->isUploading() && !batch_->isFinished()) {
        QToolButton *remove = ui::iconButton(QStringLiteral("uploadEntryRemove"), QStringLiteral("close"),
                                             i18n::tr("m2.removeFile"), ui::IconTone::muted, 16);
        connect(remove, &QToolButton::clicked, this, [this, index] { batch_->removeAt(index); });
        line->addWidget(remove);
    }
    return row;
}
