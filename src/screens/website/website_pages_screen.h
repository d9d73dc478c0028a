#pragma once
// The company's hand-built website pages as cards, under a bar that shows
// where the site is served and leads to its address, the template library
// and the page editor. A page's preview opens it in the browser, publishing
// a draft first when the user may edit pages.

#include "models/website.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class LazyGrid;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class StatusView;
class WebsitePagesArea;

namespace website_pages {

// Opens the page editor over `context` for a page (none: a new one); true
// once it saved. The editor registers it; until then neither "New page" nor
// "Edit" is offered.
using EditorOpener = std::function<QCoro::Task<bool>(QWidget *context, std::optional<qint64> pageId)>;
void setEditorOpener(EditorOpener opener);
bool hasEditor();

// The columns of the cards for a width: one per 300 px, 1 to 5.
int gridColumns(int width);
// The line under the title: the domain, else "/" and the path name, else "—",
// then whether the site is served; "Loading..." while there is no address.
QString addressLine(const std::optional<WebsiteAddress> &address);
// The day a card shows, in local time: year, two-digit month and day, "." between.
QString cardDay(const QDateTime &moment);

} // namespace website_pages

class WebsitePagesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit WebsitePagesScreen(QWidget *parent = nullptr);

    WebsitePagesArea *area() const { return area_; }

    // Opens the page's address; a draft is published first, after the user
    // agreed, when the user may edit pages.
    QCoro::Task<> preview(WebsitePage page);
    QCoro::Task<> remove(WebsitePage page);
    QCoro::Task<> openDomain();
    QCoro::Task<> openTemplates();
    QCoro::Task<> openEditor(std::optional<qint64> pageId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTopBar();
    QWidget *buildEmpty();
    QWidget *card(const WebsitePage &page, QWidget *parent);
    void present();
    void updatePermissions();
    void fitTopBar();

    WebsitePagesArea *area_;
    QHBoxLayout *titleRow_ = nullptr;
    QHBoxLayout *buttonRow_ = nullptr;
    QWidget *titleBlock_ = nullptr;
    QWidget *buttons_ = nullptr;
    QLabel *addressLine_ = nullptr;
    QPushButton *domainButton_ = nullptr;
    QPushButton *templatesButton_ = nullptr;
    QPushButton *newPageButton_ = nullptr;
    StatusView *status_ = nullptr;
    QStackedWidget *content_ = nullptr;
    LazyGrid *grid_ = nullptr;
    QWidget *empty_ = nullptr;
};
