#pragma once
// The full-window editor of one hand-coded page of the company website: its
// title, slug, flags and SEO texts beside its HTML, CSS and JS, a live
// preview, the company's global style, the page's products display, the last
// saved version to restore, and the assistant that writes the page from an
// instruction and chosen media. It closes with true once it saved the page.

#include "areas/website/page_editor_area.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class BusyButton;
class ElidedLabel;
class Pill;
class ProductsTile;
class QBoxLayout;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class StatusView;
class SwitchToggle;
class WebPreview;
enum class ConfirmType;

namespace page_editor {

// Opens the editor over `context` for a page (none: a new one). True once it
// saved the page, or made one on the server for the assistant however it closed.
QCoro::Task<bool> open(QWidget *context, std::optional<qint64> pageId);

// The width from which the page's fields stand beside the code and preview.
inline constexpr int kSideBySide = 900;
// The tabs of the code side, in order.
enum Tab { preview = 0, html, css, js, globalCss };

} // namespace page_editor

class PageEditorScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit PageEditorScreen(std::optional<qint64> pageId, QWidget *parent = nullptr,
                              PageEditorArea::Timings timings = PageEditorArea::Timings());

    PageEditorArea *area() const { return area_; }
    // What the fields hold now.
    PageInput input() const;
    GlobalStyle globalStyle() const;
    int tab() const;
    void showTab(int index);

    QCoro::Task<> save();
    QCoro::Task<> restore();
    QCoro::Task<> openInTab();
    QCoro::Task<> saveGlobal();
    QCoro::Task<> generate();
    QCoro::Task<> openMedia();

Q_SIGNALS:
    // A page was made on the server for the assistant.
    void pageCreated();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildLeftPanel();
    QWidget *buildPageData();
    QWidget *buildSeoTile();
    QWidget *buildMediaButton();
    QWidget *buildAiPanel();
    QWidget *buildRightPanel();
    QWidget *buildTabBar();
    QWidget *buildPreviewPane();
    QWidget *buildGlobalPane();

    void applyLoaded();
    void applyPage(const PageDetail &page);
    void applyAiResult(const AiResult &result);
    void present();
    void refreshHeader();
    void refreshPreview();
    void titleChanged();
    void fitBody();
    void fitLeftHeight();
    void toast(const QString &text, ConfirmType type);
    bool canEdit() const;

    PageEditorArea *area_;
    bool slugTouched_ = false;
    std::optional<bool> wide_;

    ElidedLabel *titleLabel_ = nullptr;
    QLabel *slugLabel_ = nullptr;
    Pill *publishedBadge_ = nullptr;
    Pill *draftBadge_ = nullptr;
    QToolButton *restoreButton_ = nullptr;
    BusyButton *saveButton_ = nullptr;

    StatusView *status_ = nullptr;
    QScrollArea *bodyScroll_ = nullptr;
    QBoxLayout *bodyLayout_ = nullptr;
    QScrollArea *leftScroll_ = nullptr;
    QWidget *leftPanel_ = nullptr;
    QWidget *rule_ = nullptr;
    QWidget *rightPanel_ = nullptr;

    QLineEdit *title_ = nullptr;
    QLineEdit *slug_ = nullptr;
    SwitchToggle *home_ = nullptr;
    SwitchToggle *published_ = nullptr;
    QPlainTextEdit *metaDescription_ = nullptr;
    QLineEdit *metaKeywords_ = nullptr;
    ProductsTile *products_ = nullptr;
    QPushButton *mediaButton_ = nullptr;
    QLabel *mediaCount_ = nullptr;
    QPlainTextEdit *aiPrompt_ = nullptr;
    BusyButton *generateButton_ = nullptr;
    QLabel *aiStatus_ = nullptr;

    QScrollArea *tabScroll_ = nullptr;
    QButtonGroup *tabs_ = nullptr;
    QLabel *liveNote_ = nullptr;
    QPushButton *openInTab_ = nullptr;
    QStackedWidget *panes_ = nullptr;
    WebPreview *preview_ = nullptr;
    QPlainTextEdit *html_ = nullptr;
    QPlainTextEdit *css_ = nullptr;
    QPlainTextEdit *js_ = nullptr;
    QPlainTextEdit *fonts_ = nullptr;
    QPlainTextEdit *variables_ = nullptr;
    QPlainTextEdit *globalCss_ = nullptr;
    BusyButton *saveGlobalButton_ = nullptr;
};
