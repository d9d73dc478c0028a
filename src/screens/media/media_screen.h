#pragma once
// A page of the media library ("media", "media-images", "media-videos",
// "media-documents", "media-others"), bound to its MediaLibraryArea: the
// files of one kind (or all) as tiles or as a list, 24 to a page, with the
// counters on the all-files page, a search, a file-type filter on the
// all-files and images pages, and chips of the categories. A file opens its
// details; a user who may add media uploads files and, on the images page,
// has pictures made by AI.

#include "models/media.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

class Chip;
class LazyGrid;
class MediaLibraryArea;
class PagingBar;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class StatusView;

class MediaScreen final : public QWidget
{
    Q_OBJECT
public:
    // Typing in the search field reloads once it has paused this long.
    static constexpr int kSearchPauseMs = 400;

    // `mediaType`: "image", "video", "document" or "other"; none for every file.
    explicit MediaScreen(std::optional<QString> mediaType, QWidget *parent = nullptr);
    ~MediaScreen() override;

    MediaLibraryArea *area() const { return area_; }
    bool isGridShown() const { return gridShown_; }
    const QTimer &searchTimer() const { return searchDebounce_; }

    // The title key of the page's kind.
    static QString titleKey(const std::optional<QString> &mediaType);
    // The extensions the file-type filter offers: on the images page and on
    // the all-files page; none on the others.
    static QStringList fileTypes(const std::optional<QString> &mediaType);

    // The file's details, read again from the server (the listed file when that fails).
    QCoro::Task<> preview(MediaFile file);
    QCoro::Task<> upload();
    QCoro::Task<> generateAiImage();
    QCoro::Task<> deleteFile(MediaFile file);

private:
    QWidget *buildHeader();
    QWidget *buildFilters();
    QWidget *buildItems();
    QWidget *item(int index, QWidget *parent, bool asTile);
    void present();
    void presentStats();
    void presentCategories();
    void updateChips();
    void setGridShown(bool grid);

    MediaLibraryArea *area_;
    QTimer searchDebounce_;
    bool gridShown_ = true;
    bool opening_ = false;   // a file's details are being read: another click waits for them
    QLabel *title_ = nullptr;
    QToolButton *viewToggle_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QLineEdit *search_ = nullptr;
    QComboBox *fileType_ = nullptr;
    QScrollArea *chipsRow_ = nullptr;
    QHBoxLayout *chipsLine_ = nullptr;
    QList<std::pair<std::optional<qint64>, Chip *>> chips_;
    StatusView *status_ = nullptr;
    QStackedWidget *views_ = nullptr;
    LazyGrid *grid_ = nullptr;
    LazyGrid *list_ = nullptr;
    QProgressBar *progress_ = nullptr;
    PagingBar *pager_ = nullptr;
};
