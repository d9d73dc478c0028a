/*
 * Lets the user browse website templates and import one, as two stacked page routes: a library
 * with category rows beside a grid of cards, and a preview of a single template. Each screen owns
 * an area object that holds the loaded data and the current choice; a clicked row just tells the
 * area, and present(), connected to the area's changed signal, redraws from what the area then
 * holds. Rows are built after load() has returned, so present() also runs while their list is
 * still empty. A finished import closes the preview with true, which closes the library with true,
 * which open() returns to its caller.
 */
#include "screens/website/templates_browser.h"

#include "areas/website/website_templates_area.h"
#include "i18n/i18n.h"
#include "screens/website/website_controls.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/switch_toggle.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/lazy_grid.h"
#include "widgets/status_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

constexpr int kCategoryWidth = 220;
constexpr int kCategoriesFrom = 760;    // the body's width from which the categories show
// Must hold the card's padding, picture and two text lines: 8 + 10 px of padding and the 130 px
// picture leave 56 px for the name, the page count and the gaps. Raise it together with
// kPictureHeight.
constexpr int kTemplateCardHeight = 204;
constexpr int kPictureHeight = 130;
constexpr int kPictureRadius = 8;
constexpr int kPageListWidth = 200;
// Colours the header icon and the disabled import buttons. amberButtonSheet() spells the same
// amber out as text for the enabled state, so change both together.
const QColor kAmber = QColor::fromRgb(0xF59E0B);
const QColor kSelectedFill = QColor::fromRgb(0xDBEAFE);
const QColor kSelectedText = QColor::fromRgb(0x1D4ED8);

// The rules select by object name, so the button must already carry the name passed in.
// Substituting the three values in one call fills %1 at all its places and never rescans inserted
// text for further markers.
QString amberButtonSheet(const QString &objectName)
{
    return QStringLiteral("QPushButton#%1 { background: #F59E0B; color: #1C1917; border: none; border-radius: 10px; "
                          "padding: 10px 16px; font-weight: 600; }"
                          "QPushButton#%1:hover { background: #D97706; }"
                          "QPushButton#%1:disabled { background: %2; color: %3; }")
        .arg(objectName, theme::css(theme::withOpacity(kAmber, 0.5)), theme::css(QColor::fromRgb(0x1C1917)));
}

// A strip of a template's colour, optionally with a white icon or a spinner in its middle.
class ColourStrip final : public QWidget
{
public:
    // The spinner stands for a picture still loading, the icon for a template without a picture or
    // one whose picture failed.
    enum class Mark { icon, spinner };

    // The opacity scales the colour's own alpha instead of replacing it: a colour of alpha 0.5
    // drawn at 0.3 ends at 0.15, an opaque one at 0.3.
    ColourStrip(QColor color, double opacity, Mark mark, QWidget *parent = nullptr)
        : QWidget(parent), color_(theme::withOpacity(color, color.alphaF() * opacity))
    {
        auto *column = new QVBoxLayout(this);
        column->setAlignment(Qt::AlignCenter);
        if (mark == Mark::spinner)
            column->addWidget(new ProgressSpinner(22), 0, Qt::AlignCenter);
        else
            column->addWidget(iconLabel(QStringLiteral("web"), Qt::white, 40), 0, Qt::AlignCenter);
    }

protected:
    // Uses the same radius as the network image, so the corners stay put when the loaded picture
    // takes the strip's place.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawRoundedRect(QRectF(rect()), kPictureRadius, kPictureRadius);
    }

private:
    QColor color_;
};

// The import question's body: the name, the switch for a user who may delete pages, and the buttons.
class ImportQuestion final : public QWidget
{
public:
    // Confirming closes the route with a bool, the state of the switch. Cancelling closes it
    // without one, which is how the caller tells "do not import" from "import without clearing".
    ImportQuestion(const QString &name, bool mayClear, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("templateImportDialog"));
        const QString title = i18n::tr("wp.tplImport");
        setRouteTitle(this, title);
        auto *column = ui::paddedColumn(this, {22, 20, 22, 16}, 12);
        column->addWidget(plainLabel(title, 17, QFont::Bold));
        QLabel *shown = wrappedLabel(name, 14);
        shown->setObjectName(QStringLiteral("templateImportName"));
        column->addWidget(shown);
        // Stays null for a user who may not delete pages; the confirm handler then answers false.
        SwitchToggle *clear = nullptr;
        if (mayClear) {
            clear = website_ui::toggle(QStringLiteral("templateClearExisting"), i18n::tr("wp.tplClearExisting"), false);
            column->addWidget(clear);
        }
        auto *buttons = ui::rowIn(column);
        buttons->addStretch(1);
        auto *cancel = new QPushButton(i18n::tr("common.cancel"));
        cancel->setObjectName(QStringLiteral("templateImportCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        buttons->addWidget(cancel);
        auto *confirm = new QPushButton(i18n::tr("wp.tplImport"));
        confirm->setObjectName(QStringLiteral("templateImportConfirm"));
        confirm->setStyleSheet(amberButtonSheet(confirm->objectName()));
        // The captured switch is a child of this dialog and the connection ends with the dialog,
        // so the pointer cannot outlive what it points to.
        connect(confirm, &QPushButton::clicked, this,
                [this, clear] { responsive::closeRoute(this, clear ? clear->isChecked() : false); });
        setRoutePrimary(confirm);
        buttons->addWidget(confirm);
    }
};

} // namespace

// ---- A row of the lists ---------------------------------------------------------

// A choice of the library's lists (a category, a template page): its icon and
// name, on a light blue ground with a bold blue name while chosen.
class TemplateListRow final : public QWidget
{
public:
    // The row keeps its key and hands it to the callback on a click. It does not mark itself as
    // chosen: that comes back through setSelected() once the screen presents the area's new
    // choice.
    TemplateListRow(const QString &objectName, QString key, const QString &icon, const QColor &iconColor,
                    const QString &text, std::function<void(const QString &)> choose)
        : key_(std::move(key))
    {
        setObjectName(objectName);
        setAccessibleName(text);
        setAttribute(Qt::WA_StyledBackground);
        auto *line = ui::paddedRow(this, {10, 8, 10, 8}, 8);
        line->addWidget(iconLabel(icon, iconColor, 18));
        name_ = elidedLine(text, 13.5, T::text, QFont::Medium);
        // Derived from the row's own name, so a "templateCategory" row holds a
        // "templateCategoryName" label.
        name_->setObjectName(objectName + QStringLiteral("Name"));
        line->addWidget(name_, 1);
        feedback_ = HoverFeedback::attach(this, 8, HoverFeedback::Role::radioButton);
        connect(feedback_, &HoverFeedback::clicked, this, [this, choose = std::move(choose)] { choose(key_); });
    }

    const QString &key() const { return key_; }

    // Sets both states in full, so present() may call it on all rows at each change without
    // knowing which one was chosen before.
    void setSelected(bool selected)
    {
        setStyleSheet(selected ? QStringLiteral("TemplateListRow { background: %1; border-radius: 8px; }")
                                     .arg(theme::css(kSelectedFill))
                               : QString());
        name_->setFont(theme::font(13.5, selected ? QFont::Bold : QFont::Medium));
        name_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(selected ? kSelectedText : T::text)));
        feedback_->setOn(selected);
    }

private:
    QString key_;
    ElidedLabel *name_;
    HoverFeedback *feedback_;
};

// ---- Opening ------------------------------------------------------------------

namespace templates_browser {

// Gives true when an import was finished in the library. A route closed without a value, such as
// by its close button, counts as false.
QCoro::Task<bool> open(QWidget *context)
{
    const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * { return new TemplatesBrowserScreen(parent); };
    const std::optional<QVariant> value = co_await presentRoute(responsive::makePageRoute(context, build));
    co_return routeValueAs<bool>(value).value_or(false);
}

// One column for each full 240 px, held between 1 and 4: 200 px gives 0 and is raised to 1, 700 px
// gives 2, and 1300 px gives 5 and is cut to 4.
int gridColumns(int width) { return qBound(1, width / 240, 4); }

// Has three outcomes: no value when the question is dismissed, false to import beside the existing
// pages, true to clear them first. The name is taken by value because the coroutine suspends while
// the dialog is open and a reference could dangle by then.
QCoro::Task<std::optional<bool>> askImport(QWidget *context, QString name)
{
    // Read once, before the dialog is built; it decides whether the clearing switch is there at
    // all.
    const bool mayClear = AppState::userCan(QStringLiteral("pages.delete"));
    const responsive::ContentBuilder build = [name, mayClear](QWidget *parent) -> QWidget * {
        return new ImportQuestion(name, mayClear, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 440;
    co_return co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace templates_browser

// ---- The library ----------------------------------------------------------------

TemplatesBrowserScreen::TemplatesBrowserScreen(QWidget *parent) : QWidget(parent), area_(new WebsiteTemplatesArea(this))
{
    setObjectName(QStringLiteral("templatesBrowser"));
    setProperty("kind", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    setRouteTitle(this, i18n::tr("wp.templatesTitle"));
    auto *column = ui::bareColumn(this);

    auto *header = ui::paddedRow(nullptr, {20, 12, 12, 12}, 10);
    header->addWidget(iconLabel(QStringLiteral("layers"), kAmber, 24));
    header->addWidget(plainLabel(i18n::tr("wp.templatesTitle"), 18, QFont::Bold), 1);
    header->addWidget(responsive::routeCloseButton(QStringLiteral("templatesClose"), 20, this));
    column->addLayout(header);
    column->addWidget(makeDivider());

    auto *body = new QWidget;
    auto *row = ui::bareRow(body);
    categoryPane_ = new QScrollArea;
    categoryPane_->setObjectName(QStringLiteral("templateCategories"));
    categoryPane_->setFixedWidth(kCategoryWidth);
    categoryPane_->setWidgetResizable(true);
    categoryPane_->setFrameShape(QFrame::NoFrame);
    categoryPane_->setFocusPolicy(Qt::NoFocus);
    auto *list = new QWidget;
    categoryList_ = ui::paddedColumn(list, {10, 12, 10, 12}, 2);
    categoryPane_->setWidget(list);
    row->addWidget(categoryPane_);
    categoryDivider_ = website_ui::verticalDivider();
    row->addWidget(categoryDivider_);

    gridStack_ = new QStackedWidget;
    // The grid asks for cards by index and the builder looks them up in shown_, so that list must
    // match the count last given to reset().
    grid_ = new LazyGrid([this](int index, QWidget *parent) { return card(shown_.at(index), parent); },
                         templates_browser::gridColumns, kTemplateCardHeight, 14, 18);
    grid_->setObjectName(QStringLiteral("templatesGrid"));
    gridStack_->addWidget(grid_);
    // Second page of the stack, shown when the list is empty. present() picks pages by number, so
    // the grid has to be added first.
    QLabel *none = mutedLabel(i18n::tr("wp.allTemplates"), 14);
    none->setObjectName(QStringLiteral("templatesNone"));
    none->setAlignment(Qt::AlignCenter);
    gridStack_->addWidget(none);
    row->addWidget(gridStack_, 1);
    status_ = new StatusView(QStringLiteral("templates"), body, {});
    column->addWidget(status_, 1);

    // Connected before start() so that changes announced during loading already reach present().
    connect(area_, &WebsiteTemplatesArea::changed, this, &TemplatesBrowserScreen::present);
    present();
    // A constructor cannot wait, so the loading runs on its own and reports through present().
    utils::detached(start(), "website templates");
}

// Loads the area, builds the category rows from it, then presents. After a failed load the rows
// are still built from whatever the area holds, and the message is shown over them.
QCoro::Task<> TemplatesBrowserScreen::start()
{
    // The screen can be closed while the load is pending; the guard stops the coroutine from
    // touching a deleted widget when it resumes.
    QPointer self(this);
    co_await area_->load();
    if (!self)
        co_return;
    // Has to come before present(), which marks the chosen row: calls made during the load found
    // no rows to mark.
    showCategories();
    present();
    if (area_->error())
        co_await website_ui::showFailure(this, *area_->error());
}

// Brings the widgets in line with the area. It may run at any time after construction, and while
// loading it changes nothing but the status view.
void TemplatesBrowserScreen::present()
{
    // No error is passed on, because start() shows a failed load in its own message.
    status_->present(area_->isLoading(), std::nullopt);
    if (area_->isLoading())
        return;
    for (TemplateListRow *row : std::as_const(categoryRows_))
        row->setSelected(row->key() == area_->category());
    // Replaced before the grid is reset, since cards built from then on read the new list by
    // index.
    shown_ = area_->shown();
    grid_->reset(int(shown_.size()));
    gridStack_->setCurrentIndex(shown_.isEmpty() ? 1 : 0);
    fitCategories();
}

// Call it once: it appends rows without removing earlier ones, so a second call would double the
// list.
void TemplatesBrowserScreen::showCategories()
{
    const auto choose = [this](const QString &key) { area_->setCategory(key); };
    // Captures the callback by reference, which is fine because this helper runs only inside this
    // method; each row stores its own copy.
    const auto add = [this, &choose](const QString &key, const QString &name, const QString &icon, const QColor &color) {
        auto *row = new TemplateListRow(QStringLiteral("templateCategory"), key, icon, color, name, choose);
        categoryRows_.append(row);
        categoryList_->addWidget(row);
    };
    // The entry for all templates does not come from the area's categories, so it is added by hand
    // and leads the list.
    add(website::kAllTemplates, i18n::tr("wp.allTemplates"), QStringLiteral("grid_view"), T::muted);
    for (const TemplateCategory &category : area_->categories())
        add(category.key, category.name, QStringLiteral("folder"), website::hexColor(category.color));
    categoryList_->addStretch(1);
}

// Builds one card when the grid asks for it. The template's colour stands in for the picture while
// it loads, when it fails, and when there is none.
QWidget *TemplatesBrowserScreen::card(const WebsiteTemplate &row, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("templateCard"));
    tile->setProperty("kind", QStringLiteral("card"));
    tile->setAccessibleName(row.name);
    auto *column = ui::paddedColumn(tile, {8, 8, 8, 10}, 4);
    const QColor color = website::hexColor(row.previewColor);
    QWidget *picture = nullptr;
    if (const std::optional<QString> url = WebsiteTemplatesArea::pictureUrl(row)) {
        NetworkImageOptions options;
        options.description = row.name;
        // The top of the page shows, as wide as the card.
        options.fitWidth = true;
        options.radius = kPictureRadius;
        auto *image = new NetworkImage(QUrl(*url), QSize(240, kPictureHeight), options);
        // Faded to 0.3 while loading, then at full strength with the icon on failure, so a failed
        // picture looks the same as a template without one.
        image->setPlaceholder(new ColourStrip(color, 0.3, ColourStrip::Mark::spinner));
        image->setFallback(new ColourStrip(color, 1, ColourStrip::Mark::icon));
        picture = image;
    } else {
        picture = new ColourStrip(color, 1, ColourStrip::Mark::icon);
    }
    picture->setObjectName(QStringLiteral("templatePicture"));
    picture->setFixedHeight(kPictureHeight);
    column->addWidget(picture);
    auto *texts = ui::paddedColumn(nullptr, {4, 6, 4, 0}, 2);
    ElidedLabel *name = elidedLine(row.name, 14, T::text, QFont::Bold);
    name->setObjectName(QStringLiteral("templateName"));
    texts->addWidget(name);
    QLabel *count = mutedLabel(QString::number(row.pageCount) + u' ' + i18n::tr("wp.tplPageCount"), 12);
    count->setObjectName(QStringLiteral("templatePageCount"));
    texts->addWidget(count);
    column->addLayout(texts);
    column->addStretch(1);
    // The template is captured by value: the reference points into shown_, which present()
    // replaces whenever the area changes.
    connect(HoverFeedback::attach(tile, 12), &HoverFeedback::clicked, this,
            [this, row] { utils::detached(openPreview(row), "template preview"); });
    return tile;
}

// Waits for the preview to close. True means an import was finished there, so the library closes
// with true as well; anything else leaves it open for another choice.
QCoro::Task<> TemplatesBrowserScreen::openPreview(WebsiteTemplate row)
{
    QPointer self(this);
    const responsive::ContentBuilder build = [row](QWidget *parent) -> QWidget * {
        return new TemplatePreviewScreen(row, parent);
    };
    const std::optional<QVariant> value = co_await presentRoute(responsive::makePageRoute(this, build));
    if (self && routeValueAs<bool>(value).value_or(false))
        responsive::closeRoute(this, true);
}

void TemplatesBrowserScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitCategories();
}

// Measured on the whole screen: 759 px hides the list, 760 px shows it and leaves just under 540
// px for the grid, two columns by gridColumns(). The chosen category lives in the area, so hiding
// the list does not lose it.
void TemplatesBrowserScreen::fitCategories()
{
    const bool wide = width() >= kCategoriesFrom;
    categoryPane_->setVisible(wide);
    categoryDivider_->setVisible(wide);
}

// ---- One template -----------------------------------------------------------------

TemplatePreviewScreen::TemplatePreviewScreen(WebsiteTemplate row, QWidget *parent)
    : QWidget(parent), area_(new WebsiteTemplateArea(row.category, row.key, row.previewImage, this)), name_(row.name)
{
    setObjectName(QStringLiteral("templatePreview"));
    setProperty("kind", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    setRouteTitle(this, name_);
    auto *column = ui::bareColumn(this);

    auto *header = ui::paddedRow(nullptr, {12, 10, 20, 10}, 10);
    QToolButton *back = ui::iconButton(QStringLiteral("templatePreviewBack"), QStringLiteral("arrow_back"),
                                       i18n::tr("common.back"));
    connect(back, &QToolButton::clicked, this, [this] { responsive::maybePop(this); });
    header->addWidget(back);
    ElidedLabel *title = elidedLine(name_, 17, T::text, QFont::Bold);
    title->setObjectName(QStringLiteral("templatePreviewName"));
    header->addWidget(title, 1);
    import_ = new BusyButton(QStringLiteral("templateImport"), 16);
    import_->setLabel(i18n::tr("wp.tplImport"));
    import_->setAccessibleName(i18n::tr("wp.tplImport"));
    import_->setLeadingIcon(QStringLiteral("download"));
    import_->setStyleSheet(amberButtonSheet(import_->objectName()));
    connect(import_, &QPushButton::clicked, this, [this] { utils::detached(importTemplate(), "template import"); });
    header->addWidget(import_);
    column->addLayout(header);
    column->addWidget(makeDivider());

    auto *body = new QWidget;
    auto *row2 = ui::bareRow(body);
    auto *pages = new QWidget;
    pages->setFixedWidth(kPageListWidth);
    pageList_ = ui::paddedColumn(pages, {10, 14, 10, 14}, 2);
    row2->addWidget(pages);
    row2->addWidget(website_ui::verticalDivider());

    NetworkImageOptions options;
    options.fitWidth = true;
    options.radius = 10;
    options.description = name_;
    // The address is taken before the detail is loaded, so it can rest only on what the area was
    // constructed with.
    shot_ = new NetworkImage(QUrl(area_->screenshotUrl()), QSize(640, 400), options);
    shot_->setObjectName(QStringLiteral("templateShot"));
    auto *loadingShot = new QWidget;
    auto *spinning = new QVBoxLayout(loadingShot);
    spinning->addWidget(new ProgressSpinner(32), 0, Qt::AlignCenter);
    shot_->setPlaceholder(loadingShot);
    auto *failedShot = new QFrame;
    failedShot->setObjectName(QStringLiteral("templateShotFailed"));
    failedShot->setProperty("kind", QStringLiteral("card"));
    auto *failedColumn = new QVBoxLayout(failedShot);
    failedColumn->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(iconLabel(QStringLiteral("image_not_supported"), T::muted, 48), 0, Qt::AlignCenter);
    // Empty until present() fills in the loaded name. present() writes to this label whether or
    // not the picture failed, so the fallback must stay alive as long as the screen.
    shotName_ = mutedLabel(QString(), 14);
    shotName_->setObjectName(QStringLiteral("templateShotName"));
    failedColumn->addWidget(shotName_, 0, Qt::AlignCenter);
    shot_->setFallback(failedShot);
    auto *shotArea = new QScrollArea;
    shotArea->setObjectName(QStringLiteral("templateShotArea"));
    shotArea->setWidgetResizable(true);
    shotArea->setFrameShape(QFrame::NoFrame);
    shotArea->setFocusPolicy(Qt::NoFocus);
    auto *shotHost = new QWidget;
    shotHost->setObjectName(QStringLiteral("templateShotHost"));
    shotHost->setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the ground and its rounding on the host; a bare rule would
    // also apply to the widgets inside it.
    shotHost->setStyleSheet(QStringLiteral("QWidget#templateShotHost { background: %1; border-radius: 12px; }")
                                .arg(theme::css(T::field)));
    auto *shotColumn = new QVBoxLayout(shotHost);
    shotColumn->setContentsMargins(18, 18, 18, 18);
    shotColumn->addWidget(shot_);
    // Takes up the spare height, so a picture shorter than the view stays at the top.
    shotColumn->addStretch(1);
    shotArea->setWidget(shotHost);
    row2->addWidget(shotArea, 1);
    status_ = new StatusView(QStringLiteral("templatePreview"), body, {});
    column->addWidget(status_, 1);

    connect(area_, &WebsiteTemplateArea::changed, this, &TemplatePreviewScreen::present);
    present();
    utils::detached(start(), "template detail");
}

// Same order as in the library: the page rows need the loaded detail, and present() needs the rows
// to mark the selected one.
QCoro::Task<> TemplatePreviewScreen::start()
{
    QPointer self(this);
    co_await area_->load();
    if (!self)
        co_return;
    showPages();
    present();
    if (area_->error())
        co_await website_ui::showFailure(this, *area_->error());
}

// The busy state is set ahead of the early return, so the import button follows the area even
// while the detail is loading.
void TemplatePreviewScreen::present()
{
    status_->present(area_->isLoading(), std::nullopt);
    import_->setBusy(area_->isImporting());
    if (area_->isLoading())
        return;
    shotName_->setText(area_->detail().name);
    for (TemplateListRow *row : std::as_const(pageRows_))
        row->setSelected(area_->selectedSlug() == row->key());
}

// Call it once, after the load: it appends to the list and reads the pages from the area's detail.
// Home pages get their own icon, and the slug is the key that present() compares with the
// selection.
void TemplatePreviewScreen::showPages()
{
    QLabel *heading = mutedLabel(i18n::tr("wp.tplPages").toUpper(), 11.5, QFont::Bold);
    heading->setContentsMargins(10, 0, 0, 6);
    pageList_->addWidget(heading);
    const auto choose = [this](const QString &slug) { area_->select(slug); };
    for (const TemplatePage &page : area_->detail().pages) {
        const QString icon = page.isHome ? QStringLiteral("home") : QStringLiteral("description");
        auto *row = new TemplateListRow(QStringLiteral("templatePage"), page.slug, icon, T::muted, page.title, choose);
        pageRows_.append(row);
        pageList_->addWidget(row);
    }
    pageList_->addStretch(1);
}

// Asks, imports, reports, then closes. The screen may be gone after any of these waits, so the
// guard is checked before members are used again.
QCoro::Task<> TemplatePreviewScreen::importTemplate()
{
    QPointer self(this);
    // A click during a running import ends here, before a second question can open.
    if (area_->isImporting())
        co_return;
    const std::optional<bool> clearExisting = co_await templates_browser::askImport(this, name_);
    // Tests whether there is an answer, not what it is: an answer of false goes on and imports
    // without clearing.
    if (!self || !clearExisting)
        co_return;
    const std::optional<QString> refusal = co_await area_->importTemplate(*clearExisting);
    if (!self)
        co_return;
    // A value here is the message of a failed import; no value means success. After a failure the
    // preview stays open, so the user can try again.
    if (refusal) {
        co_await website_ui::showFailure(this, *refusal);
        co_return;
    }
    app_dialog::AlertOptions options;
    // Titled by its kind, not a second copy of the message.
    options.title = i18n::tr("common.success");
    options.type = ConfirmType::success;
    // Awaited before the route closes, because this screen is the alert's context and the message
    // should be read first.
    co_await app_dialog::showAppAlert(this, i18n::tr("wp.tplImported"), options);
    // The true travels up through openPreview(), which closes the library in turn.
    if (self)
        responsive::closeRoute(this, true);
}
