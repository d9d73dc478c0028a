/*
 * Shows a file's picture in a box of fixed size, decoding it on a worker thread and sharing the
 * result through one store. A box first looks for its key in the store; when nothing is kept it
 * listens for done and asks for a decode, then repaints when the result with its key arrives. The
 * store's cache and its table of running decodes are touched on the store's own thread, so they
 * need no lock.
 */
#include "ui/local_picture.h"

#include "theme.h"
#include "ui/icons.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrentRun>

namespace {

// The decoded pictures, shared by every box; the least recently used go past the bound.
class LocalPictureStore final : public QObject
{
    Q_OBJECT
public:
    static LocalPictureStore &instance()
    {
        static auto *shared = new LocalPictureStore(qApp);
        return *shared;
    }

    // The picture at once when it is kept, else none and a `done` later.
    const QImage *find(const QString &key) const { return kept_.object(key); }

    void start(const QString &key, const QString &path, QSize size)
    {
        // A second box asking for the same key joins the decode under way, since done reaches
        // both.
        if (running_.contains(key))
            return;
        auto *watcher = new QFutureWatcher<QImage>(this);
        running_.insert(key, watcher);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, key, watcher] {
            const QImage image = watcher->result();
            running_.remove(key);
            watcher->deleteLater();
            // The cost is in bytes, so a 1000 x 1000 picture at 4 bytes a pixel takes 4,000,000 of
            // the 32 MB. A failed decode is kept as a null image at cost 1, which spares reading
            // the file again. The cache may drop an entry at once when it is over the bound, so
            // done carries the image itself.
            kept_.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
            Q_EMIT done(key, image);
        });
        watcher->setFuture(QtConcurrent::run(local_picture::decode, path, size));
    }

Q_SIGNALS:
    void done(const QString &key, const QImage &image);

private:
    using QObject::QObject;

    QCache<QString, QImage> kept_{32 * 1024 * 1024};
    QHash<QString, QFutureWatcher<QImage> *> running_;
};

// The modification time and file size are part of the key, so a changed file misses the cache and
// is decoded anew.
QString pictureKey(const QString &path, QSize size)
{
    const QFileInfo file(path);
    return path + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'|'
           + QString::number(file.lastModified().toMSecsSinceEpoch()) + u'|' + QString::number(file.size());
}

} // namespace

namespace local_picture {

QImage decode(const QString &path, QSize size)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !size.isEmpty()) {
        // Scaled until both sides cover the box, then cut evenly: 4000 x 3000 for a 100 x 100 box
        // becomes 133 x 100, clipped from x = 16.
        const QSize scaled = full.scaled(size, Qt::KeepAspectRatioByExpanding);
        reader.setScaledSize(scaled);
        reader.setScaledClipRect(QRect(QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2),
                                       size));
        return reader.read();
    }
    // A format that tells no size before it is read: read it whole, then fit it.
    const QImage image = reader.read();
    // An empty size asks for no fitting, so the picture comes back whole.
    if (image.isNull() || size.isEmpty())
        return image;
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy(QRect(QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2), size));
}

} // namespace local_picture

LocalPicture::LocalPicture(QString path, QSize size, int radius, QWidget *parent)
    : QWidget(parent), path_(std::move(path)), size_(size), radius_(radius)
{
    setFixedSize(size);
    setAccessibleName(path_.section(u'/', -1));
    LocalPictureStore &store = LocalPictureStore::instance();
    const QString key = pictureKey(path_, size_);
    // The cache owns this image and a later insert may delete it, hence the copy. No ready signal
    // comes on this path, as nobody can be connected yet: callers check isReady() first.
    if (const QImage *kept = store.find(key)) {
        image_ = *kept;
        ready_ = true;
        return;
    }
    connect(&store, &LocalPictureStore::done, this, [this, key](const QString &done, const QImage &image) {
        if (done == key)
            take(image);
    });
    store.start(key, path_, size_);
}

// A failed decode ends here too, with a null image: the box is then ready but keeps its icon.
void LocalPicture::take(const QImage &image)
{
    image_ = image;
    ready_ = true;
    update();
    Q_EMIT ready();
}

void LocalPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.setClipPath(clip);
    if (!image_.isNull()) {
        p.drawImage(rect(), image_);
        return;
    }
    p.fillRect(rect(), T::field);
    const double side = qMin(width(), height()) * 0.45;
    icons::paint(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side), QStringLiteral("image"), T::muted);
}

#include "local_picture.moc"
