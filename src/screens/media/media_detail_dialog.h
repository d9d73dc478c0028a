#pragma once
// One file of the media library: its preview (a picture opens over the whole
// window; a video can be saved and then opened), its alt text, description
// and category, its details, and copying, downloading and deleting it. The
// edits are saved through the library's area, which reads its page again;
// the dialog stays open with what was typed until the server has taken them.
// Without "media.edit" the fields are read only and there is no Save; without
// "media.delete" there is no delete.

#include "models/media.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QList>

class MediaLibraryArea;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace media_detail {

struct Rights {
    bool edit = false;
    bool remove = false;
};

// Opens the dialog over `context`; true once the file was saved or deleted.
QCoro::Task<bool> open(QWidget *context, MediaLibraryArea *area, MediaFile file, QList<MediaCategory> categories,
                       Rights rights);

} // namespace media_detail

class MediaDetailDialog final : public FormFrame
{
    Q_OBJECT
public:
    MediaDetailDialog(MediaLibraryArea *area, MediaFile file, const QList<MediaCategory> &categories,
                      media_detail::Rights rights, QWidget *parent = nullptr);

    const MediaFile &file() const { return file_; }
    // What a save sends.
    MediaEdit edit() const;
    QCoro::Task<> remove();

protected:
    bool readyToSave() override { return rights_.edit; }

private:
    QWidget *previewArea();
    QWidget *infoRow(const QString &label, const QString &value);
    QWidget *footer();

    QPointer<MediaLibraryArea> area_;
    MediaFile file_;
    media_detail::Rights rights_;
    QLineEdit *alt_ = nullptr;
    QPlainTextEdit *description_ = nullptr;
    QComboBox *category_ = nullptr;
    // The category chosen: the file's own until the user picks one (it may be
    // none of the loaded categories, and is then kept as it is).
    std::optional<qint64> categoryId_;
};
