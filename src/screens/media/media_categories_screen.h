#pragma once
// The media library's categories ("media-categories"), bound to a
// MediaCategoriesArea: the categories as cards in a grid (their colour,
// name, description and number of files), added with "media_categories.create",
// changed with "media_categories.edit" and deleted with
// "media_categories.delete"; without a right its buttons are not shown.

#include "models/media.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class ColorPickerField;
class MediaCategoriesArea;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class StatusView;
class WidthGridLayout;

namespace media_categories {

// The columns of the cards: one per 320 px, 1 to 4.
int gridColumns(int width);
// The colours the form offers.
const QStringList &presetColors();

// Opens the form over `context` for a category (none: a new one); true once saved.
QCoro::Task<bool> openForm(QWidget *context, MediaCategoriesArea *area, std::optional<MediaCategory> category);

} // namespace media_categories

class MediaCategoriesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit MediaCategoriesScreen(QWidget *parent = nullptr);

    MediaCategoriesArea *area() const { return area_; }

    QCoro::Task<> form(std::optional<MediaCategory> category);
    QCoro::Task<> remove(MediaCategory category);

private:
    QWidget *buildBar();
    QWidget *buildEmpty();
    QWidget *card(const MediaCategory &category);
    void present();

    MediaCategoriesArea *area_;
    QPushButton *add_ = nullptr;
    QPushButton *emptyAdd_ = nullptr;
    StatusView *status_ = nullptr;
    QStackedWidget *content_ = nullptr;
    QWidget *cards_ = nullptr;
    WidthGridLayout *grid_ = nullptr;
    QWidget *empty_ = nullptr;
};

// The form of one category: its name (required), description and colour.
class CategoryForm final : public FormFrame
{
    Q_OBJECT
public:
    CategoryForm(MediaCategoriesArea *area, std::optional<MediaCategory> category, QWidget *parent = nullptr);

    MediaCategoryInput input() const;

protected:
    bool readyToSave() override;

private:
    QPointer<MediaCategoriesArea> area_;
    std::optional<qint64> id_;
    QString color_;
    QLineEdit *name_ = nullptr;
    QLineEdit *description_ = nullptr;
    ColorPickerField *picker_ = nullptr;
};
