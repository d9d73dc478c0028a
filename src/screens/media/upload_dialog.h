#pragma once
// The upload of picked files to the media library, bound to a MediaUploadArea:
// a category (when the company has any), an alt text and a description for
// the whole batch, the files with their status (more can be added, a waiting
// one removed), and the run that sends them one after the other. While it
// runs nothing can be changed and the dialog cannot be closed; once it ended
// only Close is left, with how many of the files were uploaded.

#include "models/media.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class BusyButton;
class MediaUploadArea;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace media_upload {

// Opens the dialog over `context` for `paths`, the category `preselected`
// chosen when it is one of `categories`; true when at least one file was
// uploaded, however the dialog was closed.
QCoro::Task<bool> open(QWidget *context, QStringList paths, QList<MediaCategory> categories,
                       std::optional<qint64> preselected);

} // namespace media_upload

class UploadDialog final : public QWidget
{
    Q_OBJECT
public:
    UploadDialog(MediaUploadArea *batch, const QList<MediaCategory> &categories, std::optional<qint64> preselected,
                 QWidget *parent = nullptr);

    MediaUploadArea *batch() const { return batch_; }
    QCoro::Task<> addFiles();
    QCoro::Task<> start();

private:
    void present();
    QWidget *entryRow(int index);
    UploadFields fields() const;

    MediaUploadArea *batch_;
    QComboBox *category_ = nullptr;
    QLineEdit *alt_ = nullptr;
    QLineEdit *description_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QLabel *summary_ = nullptr;
    QPushButton *addFiles_ = nullptr;
    QPushButton *close_ = nullptr;
    BusyButton *upload_ = nullptr;
};
