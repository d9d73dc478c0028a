/*
 * Holds the helpers that the media screens and dialogs share for showing, copying, saving and
 * deleting a file, and for choosing its category. They keep no state about files; a caller passes
 * the file and a widget that says where messages and dialogs belong. The coroutines can outlast
 * that widget, so downloadMedia() follows its window instead and checks it after each wait.
 * categoryBox() and chosenCategory() are a pair: the second reads the entry data that the first
 * stores.
 */
#include "screens/media/media_kit.h"

#include "api/api_exception.h"
#include "areas/media/media_library_area.h"
#include "i18n/i18n.h"
#include "ui/file_dialogs.h"
#include "ui/network_image.h"
#include "ui/plain_tooltip.h"
#include "ui/snack_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/web_preview.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPointer>
#include <stdexcept>

namespace {

// The most room a category's name takes in a drop-down; a longer one is cut.
constexpr int kCategoryLabelWidth = 360;

// Whether a saved video is handed to the system's handler: by the type of the
// name it was saved under, as the handler will choose, so a program or a
// launcher the server calls a video is only saved.
bool opensAfterSaving(const QString &savedPath)
{
    // Only the name is matched, without reading the content: clip.mp4 gives video/mp4 and is
    // opened, while a name with an unknown extension gives application/octet-stream and is not.
    static const QMimeDatabase types;
    return types.mimeTypeForFile(savedPath, QMimeDatabase::MatchExtension).name().startsWith(u"video/");
}

} // namespace

namespace media_ui {

QString typeIcon(const QString &mediaType)
{
    if (mediaType == media::kImage)
        return QStringLiteral("image");
    if (mediaType == media::kVideo)
        return QStringLiteral("videocam");
    if (mediaType == media::kDocument)
        return QStringLiteral("description");
    return QStringLiteral("insert_drive_file");
}

NetworkImage *picture(const QString &address, QSize size, int radius, const QString &description)
{
    NetworkImageOptions options;
    options.radius = radius;
    options.description = description;
    return new NetworkImage(QUrl(MediaLibraryArea::fullUrl(address)), size, options);
}

void copyUrl(QWidget *context, const MediaFile &file)
{
    QApplication::clipboard()->setText(MediaLibraryArea::fullUrl(file.fileUrl));
    SnackBar::enqueue(context, i18n::tr("common.copied"));
}

QCoro::Task<> downloadMedia(QWidget *context, MediaFile file, bool openAfter)
{
    // The window hears the outcome even when the dialog that asked has closed.
    const QPointer<QWidget> window(context->window());
    if (file.fileUrl.isEmpty())
        co_return;
    // From this wait on, context may be gone and must not be used. The file was taken by value and
    // stays valid.
    const Fetched<RawDownload> fetched = co_await MediaLibraryArea::fetchFile(file.fileUrl);
    if (!window)
        co_return;
    if (fetched.failure) {
        SnackBar::enqueue(window, *fetched.failure);
        co_return;
    }
    const QString title = i18n::tr("common.download");
    const QString name = file.proposedFileName();
    QString saved;
    // A failed save arrives as an exception, unlike a failed fetch, which comes back in the
    // result.
    try {
        saved = co_await file_dialogs::saveDownloadAt(window, title, name, fetched.value);
    } catch (const std::runtime_error &e) {
        if (window)
            SnackBar::enqueue(window, api::failureText(e));
        co_return;
    }
    if (!window || saved.isEmpty())
        co_return;
    // All three must hold: the caller asked for it, the library lists the file as a video, and the
    // name chosen in the save dialog is that of a video.
    if (openAfter && file.isVideo() && opensAfterSaving(saved))
        web_preview::openExternalUrl(saved);
    SnackBar::enqueue(window, i18n::tr("common.done"));
}

// The file is only read to build the call, before anything waits. Being a reference, it must not
// be used after the co_await, when its owner may be gone.
QCoro::Task<bool> confirmDelete(QWidget *context, const MediaFile &file, Remove remove)
{
    co_return co_await app_dialog::confirmedDelete(context, file.nameOrEmpty(), std::move(remove));
}

QComboBox *categoryBox(const QString &objectName, const QList<MediaCategory> &categories,
                       const std::optional<qint64> &chosen)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    // An invalid QVariant marks "no category". A category with id 0 would still hold a valid
    // value, so the two cannot be confused.
    box->addItem(i18n::tr("m2.noCategory"), QVariant());
    const QFontMetrics metrics(box->font());
    for (const MediaCategory &category : categories) {
        box->addItem(metrics.elidedText(category.label(), Qt::ElideRight, kCategoryLabelWidth), category.id);
        box->setItemData(box->count() - 1, ui::plainToolTip(category.label()), Qt::ToolTipRole);
        if (chosen && category.id == *chosen)
            box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

std::optional<qint64> chosenCategory(const QComboBox *box)
{
    // A box with no current entry also gives an invalid value and so counts as no category.
    const QVariant data = box->currentData();
    return data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
}

} // namespace media_ui
