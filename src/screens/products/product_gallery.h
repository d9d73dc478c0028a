#pragma once
// The picture strip of the product form. Its entries are shared maps ("media_type",
// "media_url", "is_primary", "sort_order", and "thumbnail_url" on stored ones)
// that a picture editor may rewrite in place; the strip repaints on refresh().
// One entry is the primary picture. Select mode picks entries for an edit of
// several at once.

#include "utils/json.h"

#include <QList>
#include <QWidget>
#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class ProgressSpinner;

using GalleryEntry = std::shared_ptr<Json>;

namespace product_gallery {

// The entries of a stored product's "media": objects of type "image" (the
// default), in the server's order.
QList<GalleryEntry> fromMedia(const Json &media);
// The "media" member of a save: copies in order, "sort_order" their position.
Json toMedia(const QList<GalleryEntry> &entries);

} // namespace product_gallery

class ProductGallery final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductGallery(QWidget *parent = nullptr);

    const QList<GalleryEntry> &entries() const { return entries_; }
    void setEntries(QList<GalleryEntry> entries);
    // Adds a stored upload: primary when it is the first picture.
    void append(const QString &url);
    void setPrimary(int index);
    // The first remaining picture becomes primary when the primary one goes.
    void removeImage(int index);

    bool selectMode() const { return selectMode_; }
    // Leaving select mode clears the selection.
    void toggleSelectMode();
    void toggleSelected(const GalleryEntry &entry);
    void selectAll(bool all);
    // The selected entries in gallery order.
    QList<GalleryEntry> selection() const;

    void setUploading(bool uploading);
    // Repaints the tiles after their entries changed in place.
    void refresh();

Q_SIGNALS:
    void addRequested();
    // The AI edit of the picture at a position, or of the selection.
    void editRequested(int index);
    void batchEditRequested();

private:
    QWidget *tile(int index);
    void showSelection();

    QList<GalleryEntry> entries_;
    QList<GalleryEntry> selected_;   // in the order picked; identity counts
    bool selectMode_ = false;
    QPushButton *add_;
    QPushButton *selectButton_;
    QWidget *selectionBar_;
    QLabel *selectionCount_;
    QPushButton *batchButton_;
    ProgressSpinner *spinner_;
    QPushButton *emptyBox_;
    QScrollArea *strip_;
    QHBoxLayout *tiles_;
};
