/*
 * Shows one media file in a form dialog and carries out its edits, downloads and deletion. open()
 * builds the form inside a route and waits for its result; the constructor fills the body from a
 * copy of the file, and footer() adds the buttons that the rights allow. A save runs the lambda
 * handed to FormFrame, which reads the fields through edit() and passes them on to saveEdits(). A
 * deletion goes through remove(), which closes the route with true. The area is held by QPointer,
 * since its page can go while the dialog is open.
 */
#include "screens/media/media_detail_dialog.h"

#include "areas/media/media_library_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/media/image_viewer.h"
#include "screens/media/media_kit.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPreviewHeight = 220;
constexpr int kInfoLabelWidth = 110;

// The edits of a file whose page may have gone while the dialog was open.
QCoro::Task<std::optional<QString>> saveEdits(QPointer<MediaLibraryArea> area, qint64 id, MediaEdit edit)
{
    // The pointer is null once the area has been destroyed; the user then gets the general error
    // text instead of a call on a dead object.
    if (!area)
        co_return i18n::tr("common.error");
    co_return co_await area->saveItem(id, std::move(edit));
}

// Like saveEdits(), this takes its arguments by value: a coroutine keeps its own copies across the
// wait, so it needs nothing from the dialog that started it.
QCoro::Task<std::optional<QString>> removeFile(QPointer<MediaLibraryArea> area, qint64 id)
{
    if (!area)
        co_return i18n::tr("common.error");
    co_return co_await area->removeItem(id);
}

} // namespace

namespace media_detail {

QCoro::Task<bool> open(QWidget *context, MediaLibraryArea *area, MediaFile file, QList<MediaCategory> categories,
                       Rights rights)
{
    const QPointer<MediaLibraryArea> lent(area);
    // The builder owns copies of all it needs, so it does not depend on when the route calls it.
    // If the area has gone by then, the QPointer converts to null and the dialog is built with an
    // empty area_.
    const responsive::ContentBuilder build = [lent, file, categories, rights](QWidget *parent) -> QWidget * {
        return new MediaDetailDialog(lent, file, categories, rights, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 460;
    options.fitHeight = true;
    options.barrierDismissible = true;
    const std::optional<bool> done = co_await responsive::openFormRoute<bool>(context, build, options);
    // A route that ends without a result gives no value, which counts as false: nothing was saved
    // or deleted.
    co_return done.value_or(false);
}

} // namespace media_detail

// The save lambda is handed to the FormFrame base before this class's own members exist, so it
// must not run until the constructor has finished: edit() reads alt_ and description_, which are
// created below. categoryId_ is read from file_, not from the moved parameter, and relies on file_
// being declared before it.
MediaDetailDialog::MediaDetailDialog(MediaLibraryArea *area, MediaFile file, const QList<MediaCategory> &categories,
                                     media_detail::Rights rights, QWidget *parent)
    : FormFrame("mediaDetail", [this] { return saveEdits(area_, file_.id, edit()); }, true, parent, HeaderSave::none),
      area_(area), file_(std::move(file)), rights_(rights), categoryId_(file_.categoryId)
{
    saveStep()->setSavedText(i18n::tr("m2.saved"));
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 14);
    column->addWidget(previewArea());

    alt_ = new QLineEdit(file_.altText);
    alt_->setObjectName(QStringLiteral("mediaAltText"));
    alt_->setEnabled(rights_.edit);
    column->addWidget(ui::labeled(i18n::tr("m2.altText"), alt_));
    description_ = new QPlainTextEdit(file_.description);
    description_->setObjectName(QStringLiteral("mediaDescription"));
    // Tab moves on to the next field instead of typing a tab into the text.
    description_->setTabChangesFocus(true);
    // Room for three lines and 20 px for the frame and margins: a line spacing of 17 px gives 17 *
    // 3 + 20 = 71 px.
    description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 3 + 20);
    description_->setEnabled(rights_.edit);
    column->addWidget(ui::labeled(i18n::tr("common.description"), description_));
    category_ = media_ui::categoryBox(QStringLiteral("mediaCategory"), categories, categoryId_);
    category_->setEnabled(rights_.edit);
    // activated comes only from the user's own choice, so filling the box does not touch
    // categoryId_. A file in category 7, when 7 is not in the list, shows "no category" but still
    // sends 7 on a save. Picking "no category" by hand, even when it is already shown, does clear
    // it.
    connect(category_, &QComboBox::activated, this, [this] { categoryId_ = media_ui::chosenCategory(category_); });
    column->addWidget(ui::labeled(i18n::tr("m2.category"), category_));

    QLabel *heading = mutedLabel(i18n::tr("m2.fileInfo"), 13, QFont::Bold);
    heading->setObjectName(QStringLiteral("mediaFileInfo"));
    column->addWidget(heading);
    const QString uploaded = file_.createdAt ? i18n::fmtShortDateTime(*file_.createdAt) : i18n::kDash;
    column->addWidget(infoRow(i18n::tr("common.name"), file_.displayName()));
    column->addWidget(infoRow(i18n::tr("common.type"), file_.typeShown()));
    column->addWidget(infoRow(i18n::tr("media.size"), media::fmtSize(file_.fileSize)));
    column->addWidget(infoRow(i18n::tr("m2.uploadedAt"), uploaded));

    setFrame(file_.displayName(), body, rights_.edit ? static_cast<QWidget *>(alt_) : nullptr, footer(),
             QMargins(20, 16, 20, 16));
}

// Reads the widgets at the moment of the call, except for the category, which comes from
// categoryId_ because the box cannot show an id it has no entry for.
MediaEdit MediaDetailDialog::edit() const
{
    return MediaEdit{
        .altText = alt_->text(),
        .description = description_->toPlainText(),
        .categoryId = categoryId_,
    };
}

// Builds a box of fixed height for every kind of file, so the fields below start at the same
// place. An image returns early with its picture; other kinds get a coloured box with their icon,
// and a video also a button to open it.
QWidget *MediaDetailDialog::previewArea()
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("mediaPreview"));
    box->setFixedHeight(kPreviewHeight);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    if (file_.isImage()) {
        // The whole file, not its thumbnail, fitted inside the box.
        NetworkImageOptions options;
        options.radius = 10;
        options.fit = true;
        options.description = file_.displayName();
        // The width of 420 is the route's 460 px less the 20 px margins on the left and right that
        // the constructor passes to setFrame().
        auto *image = new NetworkImage(QUrl(MediaLibraryArea::fullUrl(file_.fileUrl)), QSize(420, kPreviewHeight), options);
        image->setObjectName(QStringLiteral("mediaPreviewImage"));
        image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        HoverFeedback *feedback = HoverFeedback::attach(image, 10);
        connect(feedback, &HoverFeedback::clicked, this,
                [this] { media_viewer::openFullscreenImage(this, QUrl(MediaLibraryArea::fullUrl(file_.fileUrl))); });
        column->addWidget(image);
        return box;
    }
    // The selector names this box, so the background and the rounded corners do not spread to the
    // icon and button inside it.
    box->setStyleSheet(QStringLiteral("QFrame#mediaPreview { background: %1; border-radius: 10px; }").arg(theme::css(T::field)));
    column->addStretch(1);
    column->addWidget(iconLabel(media_ui::typeIcon(file_.mediaType), T::muted, 56), 0, Qt::AlignHCenter);
    if (file_.isVideo()) {
        QPushButton *open = ui::labelButton(QStringLiteral("mediaOpenExternal"), i18n::tr("m2.openExternal"),
                                            QStringLiteral("play_arrow"), ui::ButtonFill::outlined);
        // The last argument asks downloadMedia() to open the video once it is saved; the plain
        // download button in the footer leaves it out.
        connect(open, &QPushButton::clicked, this,
                [this] { utils::detached(media_ui::downloadMedia(this, file_, true), "media open"); });
        column->addSpacing(10);
        column->addWidget(open, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
}

// The caption has a fixed width so that the values of separate rows line up in one column. A long
// value wraps, with the caption kept at its first line, and can be selected with the mouse for
// copying.
QWidget *MediaDetailDialog::infoRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *line = ui::bareRow(row, 10);
    QLabel *caption = mutedLabel(label, 12.5);
    caption->setFixedWidth(kInfoLabelWidth);
    line->addWidget(caption, 0, Qt::AlignTop);
    QLabel *text = plainLabel(value, 12.5);
    text->setObjectName(QStringLiteral("mediaInfoValue"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text, 1);
    return row;
}

QWidget *MediaDetailDialog::footer()
{
    auto *footer = new QWidget;
    auto *actions = ui::bareRow(footer, 4);
    QToolButton *copy = ui::iconButton(QStringLiteral("mediaDetailCopy"), QStringLiteral("content_copy"), i18n::tr("common.copy"),
                                       ui::IconTone::muted);
    connect(copy, &QToolButton::clicked, this, [this] { media_ui::copyUrl(this, file_); });
    actions->addWidget(copy);
    QToolButton *download = ui::iconButton(QStringLiteral("mediaDetailDownload"), QStringLiteral("download"),
                                           i18n::tr("common.download"), ui::IconTone::muted);
    connect(download, &QToolButton::clicked, this,
            [this] { utils::detached(media_ui::downloadMedia(this, file_), "media download"); });
    actions->addWidget(download);
    if (rights_.remove) {
        QToolButton *remove = ui::iconButton(QStringLiteral("mediaDetailDelete"), QStringLiteral("delete_outline"),
                                             i18n::tr("common.delete"), palette::red);
        // this-> is needed because the local button has the same name as the method and would hide
        // it.
        connect(remove, &QToolButton::clicked, this, [this] { utils::detached(this->remove(), "media delete"); });
        actions->addWidget(remove);
    }
    actions->addStretch(1);
    auto *close = new QPushButton(i18n::tr("common.close"));
    close->setObjectName(QStringLiteral("mediaDetailClose"));
    markAsRouteCloser(close);
    close->setAccessibleName(close->text());
    close->setProperty("variant", QStringLiteral("text"));
    // Keeps Enter in a field from pressing this button, as a dialog may do with an auto-default
    // one.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    actions->addWidget(close);
    if (rights_.edit) {
        auto *save = new BusyButton(QStringLiteral("mediaDetailSave"), 16);
        save->setLabel(i18n::tr("common.save"));
        save->setAccessibleName(i18n::tr("common.save"));
        save->setAutoDefault(false);
        setRoutePrimary(save);
        connect(save, &QPushButton::clicked, this, [this] { submit(); });
        lockWhileBusy(save);
        actions->addWidget(save);
    }
    return footer;
}

// Asks for confirmation and deletes through the area. The area pointer and the id are copied
// first, so the deletion can finish without this dialog; only the closing at the end needs it,
// hence the check of self. A refused or failed deletion leaves the dialog open.
QCoro::Task<> MediaDetailDialog::remove()
{
    QPointer self(this);
    const QPointer<MediaLibraryArea> area = area_;
    const qint64 id = file_.id;
    const media_ui::Remove removal = [area, id] { return removeFile(area, id); };
    const bool removed = co_await media_ui::confirmDelete(this, file_, removal);
    if (self && removed)
        responsive::closeRoute(this, true);
}
