#pragma once
// The page editor's media picker: a tree of the four kinds of files with the
// categories that hold files of each, the files of the category chosen as a
// grid of tiles ticked on and off, and one instruction for the assistant per
// kind and category. It works in place on the caller's two maps (the chosen
// files by id and the instructions by key) and returns nothing: the choose
// button stores the instruction on screen and calls the caller back once.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

class LazyGrid;
class MediaPickerArea;
struct MediaFile;
class PickerTypeNode;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class StatusView;

namespace media_library {

// Shows the picker over `context` on the caller's maps, which outlive it;
// completes when it closes.
QCoro::Task<> open(QWidget *context, Json *selected, Json *prompts, std::function<void()> onApply);

} // namespace media_library

class MediaLibraryModal final : public QWidget
{
    Q_OBJECT
public:
    MediaLibraryModal(Json *selected, Json *prompts, std::function<void()> onApply, QWidget *parent = nullptr);

    MediaPickerArea *area() const { return area_; }
    QSize sizeHint() const override { return QSize(900, 640); }

    // Every file on screen chosen (those chosen before keep their place), or none of them.
    void chooseAll();
    void clearShown();
    // Ticks a file on or off.
    void toggle(const MediaFile &file);
    // Stores the instruction on screen, calls the caller back and closes.
    void apply();

private:
    QWidget *buildHeader();
    QWidget *buildTree();
    QWidget *buildFilesPane();
    QWidget *buildFooter();
    QWidget *tile(int index, QWidget *parent);
    void select(const QString &mediaType, qint64 categoryId);
    void present();
    void refreshTiles();

    MediaPickerArea *area_;
    Json *selected_;
    Json *prompts_;
    std::function<void()> onApply_;
    bool treeBuilt_ = false;
    bool filesShown_ = false;

    QLabel *count_ = nullptr;
    StatusView *status_ = nullptr;
    QList<PickerTypeNode *> nodes_;
    QStackedWidget *filesPane_ = nullptr;
    QWidget *choosePrompt_ = nullptr;
    QWidget *filesSpinner_ = nullptr;
    QWidget *filesView_ = nullptr;
    QLabel *filesCount_ = nullptr;
    LazyGrid *grid_ = nullptr;
    QPlainTextEdit *prompt_ = nullptr;
};
