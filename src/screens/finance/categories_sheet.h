#pragma once
// The company's active transaction categories, each with its colour and
// kind; a user who manages finance deletes them (after a question) and adds
// new ones by name and kind. The sheet loads its own list and closes only by
// its close button; the page that opened it reloads what the categories feed.

#include <QCoroTask>
#include <QWidget>

class CategoriesArea;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class StatusView;

class CategoriesSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit CategoriesSheet(QWidget *parent = nullptr);

    CategoriesArea *area() const { return area_; }

    // The typed name as a new category of the chosen kind; a blank name sends nothing.
    QCoro::Task<> addCategory();
    QCoro::Task<> deleteCategory(qint64 id);

private:
    QWidget *buildAddRow();
    void present();

    CategoriesArea *area_;
    StatusView *body_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QLineEdit *name_ = nullptr;
    QComboBox *kind_ = nullptr;
    QPushButton *add_ = nullptr;
};

namespace finance_ui {
// Opens the sheet over the window of `context` (560 px at most); completes when it closes, in any way.
QCoro::Task<> openCategories(QWidget *context);
} // namespace finance_ui
