#pragma once
// The template library over the whole window: the categories beside a grid
// of templates, and one template's preview (its pages and screenshot) from
// which it is imported into the company's pages.

#include "models/website.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class LazyGrid;
class NetworkImage;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class StatusView;
class TemplateListRow;
class BusyButton;
class WebsiteTemplateArea;
class WebsiteTemplatesArea;

namespace templates_browser {

// Opens the library over `context`; true once a template was imported.
QCoro::Task<bool> open(QWidget *context);
// The columns of the templates for a width: one per 240 px, 1 to 4.
int gridColumns(int width);
// Asks whether to import `name`; for a user who may delete pages, also
// whether to clear the existing ones first. The answer (false when the
// question was not asked), or none when the user cancelled.
QCoro::Task<std::optional<bool>> askImport(QWidget *context, QString name);

} // namespace templates_browser

class TemplatesBrowserScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit TemplatesBrowserScreen(QWidget *parent = nullptr);

    WebsiteTemplatesArea *area() const { return area_; }
    // Shows the template's preview; a template imported there closes the library too.
    QCoro::Task<> openPreview(WebsiteTemplate row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> start();
    void present();
    // The category rows, made once when the library is in.
    void showCategories();
    QWidget *card(const WebsiteTemplate &row, QWidget *parent);
    void fitCategories();

    WebsiteTemplatesArea *area_;
    StatusView *status_;
    QScrollArea *categoryPane_;
    QWidget *categoryDivider_;
    QVBoxLayout *categoryList_;
    QStackedWidget *gridStack_;
    LazyGrid *grid_;
    QList<WebsiteTemplate> shown_;
    QList<TemplateListRow *> categoryRows_;
};

class TemplatePreviewScreen final : public QWidget
{
    Q_OBJECT
public:
    // `name` as the library shows it.
    TemplatePreviewScreen(WebsiteTemplate row, QWidget *parent = nullptr);

    WebsiteTemplateArea *area() const { return area_; }
    QCoro::Task<> importTemplate();

private:
    QCoro::Task<> start();
    void present();
    // The page rows, made once when the detail is in.
    void showPages();

    WebsiteTemplateArea *area_;
    QString name_;
    BusyButton *import_;
    StatusView *status_;
    QVBoxLayout *pageList_;
    NetworkImage *shot_;
    QLabel *shotName_;
    QList<TemplateListRow *> pageRows_;
};
