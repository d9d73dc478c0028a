#pragma once
// A picture from a file on this computer (one picked to upload), shown at the
// size of its box, covering it. Each file is decoded once per size, on a
// worker thread and straight to that size, and kept (until the file changes)
// for every box that shows it again; the box shows an icon meanwhile, and
// for a file that is no picture.

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

class LocalPicture final : public QWidget
{
    Q_OBJECT
public:
    LocalPicture(QString path, QSize size, int radius = 0, QWidget *parent = nullptr);

    const QString &path() const { return path_; }
    // Decoded, or read and found no picture; until then it shows the icon.
    bool isReady() const { return ready_; }
    const QImage &image() const { return image_; }

    QSize sizeHint() const override { return size_; }

Q_SIGNALS:
    void ready();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void take(const QImage &image);

    QString path_;
    QSize size_;
    int radius_;
    QImage image_;
    bool ready_ = false;
};

namespace local_picture {
// The file at `path` decoded to cover `size` (cut around its centre), on the
// calling thread; a null image when it is no picture.
QImage decode(const QString &path, QSize size);
} // namespace local_picture
