#pragma once
// What the media screens share: the icon of a kind of file, a file's picture,
// copying its address, downloading it (and opening a saved video), its
// deletion question, and the category drop-down of the detail and upload
// dialogs.

#include "models/media.h"

#include <QCoroTask>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class NetworkImage;
class QComboBox;
class QWidget;

namespace media_ui {

// The Material icon of a kind: a picture, a video camera, a document page, a
// generic file (also for a kind the library does not know).
QString typeIcon(const QString &mediaType);

// The picture of an image file at `address` on the server's origin, covering its box.
NetworkImage *picture(const QString &address, QSize size, int radius, const QString &description);

// Puts the file's whole address on the clipboard and says so.
void copyUrl(QWidget *context, const MediaFile &file);

// Fetches the file, asks where to save it (proposing its own name) and writes
// it there; with `openAfter`, a video saved under a video's name is then opened
// by the system's handler.
// A cancelled save says nothing; a failure says why. The messages go to the
// window `context` is in when called, also when `context` has gone since.
QCoro::Task<> downloadMedia(QWidget *context, MediaFile file, bool openAfter = false);

// The danger question naming the file, then `remove`; true once deleted.
using Remove = std::function<QCoro::Task<std::optional<QString>>()>;
QCoro::Task<bool> confirmDelete(QWidget *context, const MediaFile &file, Remove remove);

// A drop-down of "no category" and the categories, showing `chosen` when one
// of them has that id (else "no category"); each entry's data is its id.
QComboBox *categoryBox(const QString &objectName, const QList<MediaCategory> &categories,
                       const std::optional<qint64> &chosen);
// The category of the entry shown; none for "no category".
std::optional<qint64> chosenCategory(const QComboBox *box);

} // namespace media_ui
