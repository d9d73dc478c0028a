/*
 * Shows the editor for one website page: a header, a column of page fields and a code side with a
 * preview and the code tabs. The fields hold what is being edited, while PageEditorArea does the
 * loading, saving and generating. Its changed signal leads to present(), which sets the buttons
 * and busy states, and its pageLoaded signal leads to applyLoaded(), which fills the fields.
 * input() and globalStyle() gather the fields again for the preview and for the actions. The
 * actions are coroutines started by clicks, and they check that the screen still exists after a
 * wait before they touch it.
 */
#include "screens/website/page_editor_screen.h"

#include "areas/website/website_pages_area.h"
#include "i18n/i18n.h"
#include "screens/website/media_library_modal.h"
#include "screens/website/page_editor_parts.h"
#include "screens/website/website_controls.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "ui/switch_toggle.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"
#include "widgets/web_preview.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

namespace {

const QColor kAccentBlue = QColor::fromRgb(0x2563EB);
const QColor kRestoreAmber = QColor::fromRgb(0xD97706);
const QColor kViolet = QColor::fromRgb(0x7C3AED);
// Side by side, the fields get this fixed width and the code side the rest. Stacked, the code side
// gets the fixed height below, because a scrolling column has no leftover height to stretch it
// into.
constexpr int kLeftWidth = 320;
constexpr int kNarrowRightHeight = 420;

BusyButton *filledButton(const QString &objectName, const QString &label, const QString &icon, const QColor &fill)
{
    return ui::labelButton<BusyButton>(objectName, label, icon, {.tone = fill});
}

// The scroll area takes ownership of `content` and resizes it to its viewport, so the content
// follows the width and scrolls only vertically.
QScrollArea *plainScroll(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// A pane of the code side with its margin.
QWidget *padded(QWidget *content)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(content);
    return box;
}

// The HTML, CSS and JS fields have no label beside them, only a tab elsewhere, so each gets its
// accessible name here.
QPlainTextEdit *namedCode(const QString &objectName, const QString &hint, const QString &name)
{
    QPlainTextEdit *field = website_ui::codeField(objectName, hint);
    field->setAccessibleName(name);
    return field;
}

} // namespace

// ---- Opening ------------------------------------------------------------------

namespace page_editor {

QCoro::Task<bool> open(QWidget *context, std::optional<qint64> pageId)
{
    // Shared by the editor's signal handler and this coroutine, so the news that a page was
    // created is still here after the editor has gone.
    auto made = std::make_shared<bool>(false);
    const responsive::ContentBuilder build = [pageId, made](QWidget *parent) -> QWidget * {
        auto *editor = new PageEditorScreen(pageId, parent);
        QObject::connect(editor, &PageEditorScreen::pageCreated, editor, [made] { *made = true; });
        // The assistant's rewrite is no typing, yet closing loses it.
        setUnsavedCheck(editor, [area = QPointer<PageEditorArea>(editor->area())] { return area && area->aiResultUnsaved(); });
        return editor;
    };
    // save() closes the route with true. A page created for the assistant counts too: if the user
    // then closes without saving, the route brings no true but `made` does, and the caller still
    // learns that there is a new page.
    const std::optional<QVariant> value = co_await presentRoute(responsive::makePageRoute(context, build));
    co_return routeValueAs<bool>(value).value_or(false) || *made;
}

} // namespace page_editor

// ---- The screen -----------------------------------------------------------------

PageEditorScreen::PageEditorScreen(std::optional<qint64> pageId, QWidget *parent, PageEditorArea::Timings timings)
    : QWidget(parent), area_(new PageEditorArea(pageId, timings, this))
{
    setObjectName(QStringLiteral("pageEditorScreen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#pageEditorScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = ui::bareColumn(this);
    column->addWidget(buildHeader());
    column->addWidget(makeDivider());
    // The callback lets the status view start the load again.
    status_ = new StatusView(QStringLiteral("pageEditor"), buildBody(), [this] { area_->start(); });
    column->addWidget(status_, 1);

    // Connected before start(), so that no signal sent during it is missed. The header and body
    // also have to exist by then, because both slots write straight into their widgets.
    connect(area_, &PageEditorArea::changed, this, &PageEditorScreen::present);
    connect(area_, &PageEditorArea::pageLoaded, this, &PageEditorScreen::applyLoaded);
    // Has to come after buildBody(): the header's labels are made first, but their texts come from
    // the title, slug and published controls of the body.
    refreshHeader();
    fitBody();
    area_->start();
}

// Asked anew at each present(), so the buttons follow the permission held at that moment.
bool PageEditorScreen::canEdit() const { return AppState::userCan(website::kEditPages); }

// ---- Header -------------------------------------------------------------------

QWidget *PageEditorScreen::buildHeader()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("pageEditorHeader"));
    auto *row = ui::paddedRow(bar, {16, 10, 12, 10}, 12);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("pageEditorTile"));
    tile->setFixedSize(38, 38);
    tile->setStyleSheet(QStringLiteral("QFrame#pageEditorTile { background: %1; border-radius: 10px; }")
                            .arg(theme::css(theme::withOpacity(kAccentBlue, 0.12))));
    ui::centreOn(tile, iconLabel(QStringLiteral("code"), kAccentBlue, 22));
    row->addWidget(tile);

    auto *texts = ui::columnIn(row, 3, 1);
    titleLabel_ = elidedLine(QString(), 16, T::text, QFont::Bold);
    titleLabel_->setObjectName(QStringLiteral("pageEditorTitle"));
    texts->addWidget(titleLabel_);
    auto *line = ui::rowIn(texts, 8);
    slugLabel_ = mutedLabel(QString(), 12);
    slugLabel_->setObjectName(QStringLiteral("pageEditorSlug"));
    line->addWidget(slugLabel_);
    // Both badges are built once and refreshHeader() shows one of the two, by the published
    // switch.
    publishedBadge_ = website_ui::stateBadge(website_ui::PageState::published);
    publishedBadge_->setObjectName(QStringLiteral("pageEditorPublished"));
    line->addWidget(publishedBadge_);
    draftBadge_ = website_ui::stateBadge(website_ui::PageState::draft);
    draftBadge_->setObjectName(QStringLiteral("pageEditorDraft"));
    line->addWidget(draftBadge_);
    line->addStretch(1);

    restoreButton_ = ui::iconButton(QStringLiteral("pageEditorRestore"), QStringLiteral("restore"),
                                    i18n::tr("wp.restore"), kRestoreAmber);
    // A click handler cannot wait for a coroutine, so the task is handed to detached() with a name
    // for it. Save, generate, the media picker and the other actions start the same way.
    connect(restoreButton_, &QToolButton::clicked, this, [this] { utils::detached(restore(), "page restore"); });
    row->addWidget(restoreButton_);
    saveButton_ = filledButton(QStringLiteral("pageEditorSave"), i18n::tr("wp.save"), QStringLiteral("save"), T::accent);
    connect(saveButton_, &QPushButton::clicked, this, [this] { utils::detached(save(), "page save"); });
    row->addWidget(saveButton_);
    // Closes as Escape does: with edits not saved (typed, or the assistant's
    // rewrite) it asks first, as every form does.
    QToolButton *close = ui::iconButton(QStringLiteral("pageEditorClose"), QStringLiteral("close"),
                                        i18n::tr("common.close"), ui::IconTone::muted);
    connect(close, &QToolButton::clicked, this, [this] { responsive::maybePop(this); });
    row->addWidget(close);
    return bar;
}

void PageEditorScreen::refreshHeader()
{
    // A title of blanks only counts as none and shows the text for a new page. The slug is shown
    // as typed behind a slash: "about" gives "/about" and an empty slug gives "/".
    const QString title = title_->text().trimmed();
    titleLabel_->setText(title.isEmpty() ? i18n::tr("wp.newPage") : title);
    slugLabel_->setText(u'/' + slug_->text());
    publishedBadge_->setVisible(published_->isChecked());
    draftBadge_->setVisible(!published_->isChecked());
    setRouteTitle(this, titleLabel_->text());
}

// ---- Body ------------------------------------------------------------------------

QWidget *PageEditorScreen::buildBody()
{
    auto *body = new QWidget;
    bodyLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, body);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    leftPanel_ = buildLeftPanel();
    // Lets eventFilter() see when the fields ask for a new layout, for instance when a tile opens.
    leftPanel_->installEventFilter(this);
    leftScroll_ = plainScroll(leftPanel_);
    leftScroll_->setObjectName(QStringLiteral("pageEditorLeft"));
    bodyLayout_->addWidget(leftScroll_);
    rule_ = website_ui::verticalDivider();
    bodyLayout_->addWidget(rule_);
    rightPanel_ = buildRightPanel();
    bodyLayout_->addWidget(rightPanel_, 1);
    // The whole body sits in a second scroll area, around the one of the fields. fitBody()
    // switches the vertical bars so that the outer one scrolls only when stacked and the inner one
    // only when side by side.
    bodyScroll_ = plainScroll(body);
    bodyScroll_->setObjectName(QStringLiteral("pageEditorBody"));
    return bodyScroll_;
}

void PageEditorScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitBody();
}

bool PageEditorScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The panel's wanted height can change without the screen being resized, so resizeEvent()
    // alone would leave the stacked column too short or too tall. The event is only watched and
    // goes on to the panel.
    if (watched == leftPanel_ && event->type() == QEvent::LayoutRequest)
        fitLeftHeight();
    return QWidget::eventFilter(watched, event);
}

void PageEditorScreen::fitBody()
{
    // The tab row scrolls sideways when it does not fit; its bar then takes room under it.
    QWidget *tabRow = tabScroll_->widget();
    // Worked out on each resize, before the early return below: the tabs can stop fitting without
    // the layout changing sides. If they want 500 pixels and have 400, the row grows by the height
    // of the scroll bar, which would otherwise cover part of the tabs.
    const bool tabsFit = tabScroll_->width() >= tabRow->sizeHint().width();
    tabScroll_->setFixedHeight(tabRow->sizeHint().height()
                               + (tabsFit ? 0 : tabScroll_->horizontalScrollBar()->sizeHint().height()));
    const bool wide = width() >= page_editor::kSideBySide;
    // wide_ is empty until the first call, so that call always arranges the body; later ones go on
    // only when the width crosses the limit.
    if (wide_ == wide)
        return;
    wide_ = wide;
    bodyLayout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    rule_->setVisible(wide);
    if (wide) {
        // The fields scroll in their own column; the code side takes the rest.
        leftScroll_->setFixedWidth(kLeftWidth);
        // Lifts the fixed height that fitLeftHeight() set while stacked. Without this the column
        // would keep that height after the window is widened. The right panel's fixed height is
        // lifted the same way below.
        leftScroll_->setMinimumHeight(0);
        leftScroll_->setMaximumHeight(QWIDGETSIZE_MAX);
        leftScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        rightPanel_->setMinimumHeight(0);
        rightPanel_->setMaximumHeight(QWIDGETSIZE_MAX);
        bodyScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // One column scrolls: the fields at their full height, the code side under them.
        leftScroll_->setMinimumWidth(0);
        // Together with the minimum above, this undoes setFixedWidth() from the side by side
        // layout, so the fields can use the full width.
        leftScroll_->setMaximumWidth(QWIDGETSIZE_MAX);
        leftScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rightPanel_->setFixedHeight(kNarrowRightHeight);
        bodyScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    fitLeftHeight();
}

void PageEditorScreen::fitLeftHeight()
{
    // Only when stacked: the inner area takes the full height of its content, since its own bar is
    // off and the outer area does the scrolling. Side by side, or before the first fitBody(), the
    // height is left alone.
    if (wide_ && !*wide_)
        leftScroll_->setFixedHeight(leftPanel_->sizeHint().height());
}

// ---- Left panel ------------------------------------------------------------------

QWidget *PageEditorScreen::buildLeftPanel()
{
    auto *panel = new QWidget;
    auto *column = ui::paddedColumn(panel, {16, 16, 16, 16}, 14);
    column->addWidget(buildPageData());
    column->addWidget(buildSeoTile());
    products_ = new ProductsTile;
    // The right panel and its preview are built after this one. refreshPreview() returns until the
    // area is ready, so it does not reach for the preview too early.
    connect(products_, &ProductsTile::changed, this, &PageEditorScreen::refreshPreview);
    column->addWidget(products_);
    column->addWidget(buildMediaButton());
    column->addWidget(buildAiPanel());
    // Takes up spare height, so the sections stay together at the top of a tall window.
    column->addStretch(1);
    return panel;
}

QWidget *PageEditorScreen::buildPageData()
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 10);
    title_ = website_ui::lineField(QStringLiteral("pageTitle"), QString(), i18n::tr("wp.home"));
    column->addWidget(ui::labeled(i18n::tr("wp.fTitle") + QStringLiteral(" *"), title_));
    slug_ = website_ui::lineField(QStringLiteral("pageSlug"), QString(), QStringLiteral("home"), QStringLiteral("/"));
    column->addWidget(ui::labeled(i18n::tr("wp.fSlug") + QStringLiteral(" *"), slug_));
    home_ = website_ui::toggle(QStringLiteral("pageHome"), i18n::tr("wp.setAsHome"), false);
    column->addWidget(home_);
    published_ = website_ui::toggle(QStringLiteral("pagePublished"), i18n::tr("wp.published"), false);
    column->addWidget(published_);

    // textChanged also fires for setText(), so the slug and the header follow values set from code
    // as well as typing.
    connect(title_, &QLineEdit::textChanged, this, &PageEditorScreen::titleChanged);
    // Typing into the slug keeps it from following the title from then on.
    connect(slug_, &QLineEdit::textEdited, this, [this] { slugTouched_ = true; });
    connect(slug_, &QLineEdit::textChanged, this, &PageEditorScreen::refreshHeader);
    connect(published_, &SwitchToggle::toggled, this, &PageEditorScreen::refreshHeader);
    return website_ui::section(i18n::tr("wp.pageData"), QString(), box);
}

void PageEditorScreen::titleChanged()
{
    // setText() sends textChanged but not textEdited, so a slug derived here does not count as
    // touched and goes on following the title at the next key.
    if (!slugTouched_)
        slug_->setText(website::slugify(title_->text()));
    // Needed although the slug's own signal refreshes the header too: that one does not come when
    // the slug is touched or stays the same, and the title shown there has still changed.
    refreshHeader();
}

QWidget *PageEditorScreen::buildSeoTile()
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 10);
    metaDescription_ = website_ui::textField(QStringLiteral("pageMetaDescription"), QString(), QString(), 2);
    column->addWidget(ui::labeled(i18n::tr("wp.metaDescription"), metaDescription_));
    metaKeywords_ = website_ui::lineField(QStringLiteral("pageMetaKeywords"), QString(), QStringLiteral("keyword1, keyword2"));
    column->addWidget(ui::labeled(i18n::tr("wp.metaKeywords"), metaKeywords_));
    return website_ui::collapsible(QStringLiteral("search"), i18n::tr("wp.seo"), content);
}

QWidget *PageEditorScreen::buildMediaButton()
{
    mediaButton_ = new QPushButton;
    mediaButton_->setObjectName(QStringLiteral("pageEditorMedia"));
    mediaButton_->setAccessibleName(i18n::tr("wp.mediaLibrary"));
    mediaButton_->setCursor(theme::clickCursor(true));
    // Its height in the sheet: the application's sheet would set it otherwise.
    mediaButton_->setStyleSheet(QStringLiteral("QPushButton#pageEditorMedia { background: %1; border: 1px solid %2; "
                                               "border-radius: 10px; padding: 0; min-height: 44px; }"
                                               "QPushButton#pageEditorMedia:hover { background: %3; }")
                                    .arg(theme::css(T::field), theme::css(T::border), theme::css(T::cardHover)));
    // A push button draws one icon and one text, so the row of icon, label, count and arrow is
    // laid out inside it as child widgets.
    auto *row = ui::paddedRow(mediaButton_, {12, 8, 10, 8}, 10);
    row->addWidget(iconLabel(QStringLiteral("photo_library"), kAccentBlue, 20));
    row->addWidget(plainLabel(i18n::tr("wp.mediaLibrary"), 13.5, QFont::DemiBold), 1);
    mediaCount_ = plainLabel(QString(), 11.5, QFont::Bold);
    mediaCount_->setObjectName(QStringLiteral("pageEditorMediaCount"));
    mediaCount_->setStyleSheet(QStringLiteral("QLabel#pageEditorMediaCount { background: %1; color: white; "
                                              "border-radius: 9px; padding: 1px 8px; }")
                                   .arg(theme::css(kAccentBlue)));
    row->addWidget(mediaCount_);
    row->addWidget(iconLabel(QStringLiteral("chevron_right"), T::muted, 18));
    // The children would otherwise take the mouse events over them. This runs after the last child
    // is added, because it covers just those that exist by now.
    for (QWidget *child : mediaButton_->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(mediaButton_, &QPushButton::clicked, this, [this] { utils::detached(openMedia(), "page media"); });
    return mediaButton_;
}

QWidget *PageEditorScreen::buildAiPanel()
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 10);
    aiPrompt_ = website_ui::textField(QStringLiteral("pageAiPrompt"), QString(), i18n::tr("wp.aiPlaceholder"), 4);
    column->addWidget(ui::labeled(i18n::tr("wp.describeAi"), aiPrompt_));
    generateButton_ = filledButton(QStringLiteral("pageAiGenerate"), i18n::tr("wp.generate"), QStringLiteral("bolt"), kViolet);
    connect(generateButton_, &QPushButton::clicked, this, [this] { utils::detached(generate(), "page AI"); });
    column->addWidget(generateButton_);
    aiStatus_ = mutedLabel(QString(), 12);
    aiStatus_->setObjectName(QStringLiteral("pageAiStatus"));
    aiStatus_->setWordWrap(true);
    // Hidden until present() finds the assistant at work; the text is also written there.
    aiStatus_->hide();
    column->addWidget(aiStatus_);
    return website_ui::section(i18n::tr("wp.assistant"), QStringLiteral("auto_awesome"), box);
}

// ---- Right panel -----------------------------------------------------------------

QWidget *PageEditorScreen::buildRightPanel()
{
    auto *panel = new QWidget;
    auto *column = ui::bareColumn(panel);
    column->addWidget(buildTabBar());
    column->addWidget(makeDivider());
    panes_ = new QStackedWidget;
    panes_->setObjectName(QStringLiteral("pageEditorPanes"));
    // The order of the panes has to match the order of the tabs in buildTabBar(): preview, HTML,
    // CSS, JS, global style. showTab() uses a button's id directly as the pane's index.
    panes_->addWidget(buildPreviewPane());
    html_ = namedCode(QStringLiteral("pageHtml"), QStringLiteral("<!-- HTML body content -->"), QStringLiteral("HTML"));
    panes_->addWidget(padded(html_));
    css_ = namedCode(QStringLiteral("pageCss"), QStringLiteral("/* Page CSS */"), QStringLiteral("CSS"));
    panes_->addWidget(padded(css_));
    js_ = namedCode(QStringLiteral("pageJs"), QStringLiteral("// Page JS"), QStringLiteral("JS"));
    panes_->addWidget(padded(js_));
    panes_->addWidget(buildGlobalPane());
    column->addWidget(panes_, 1);
    return panel;
}

QWidget *PageEditorScreen::buildTabBar()
{
    auto *bar = new QWidget;
    auto *row = ui::paddedRow(bar, {8, 0, 12, 0}, 8);
    auto *tabRow = new QWidget;
    auto *buttons = ui::bareRow(tabRow);
    tabs_ = new QButtonGroup(this);
    const QList<std::pair<QString, QString>> tabs{
        {QStringLiteral("visibility"), i18n::tr("wp.tabPreview")}, {QStringLiteral("code"), QStringLiteral("HTML")},
        {QStringLiteral("palette"), QStringLiteral("CSS")},       {QStringLiteral("data_object"), QStringLiteral("JS")},
        {QStringLiteral("public"), i18n::tr("wp.tabGlobalCss")},
    };
    // The id given to each button is its position in the list, which is also the number in its
    // object name: the CSS tab is 2 and named pageTab2.
    for (int i = 0; i < tabs.size(); ++i) {
        QPushButton *tab = website_ui::tabButton(QStringLiteral("pageTab%1").arg(i), tabs[i].first, tabs[i].second);
        tabs_->addButton(tab, i);
        buttons->addWidget(tab);
    }
    buttons->addStretch(1);
    // The stack of panes does not exist yet at this point. setChecked() sends no idClicked, so
    // showTab() is not called here, nor again when it checks a button itself.
    tabs_->button(page_editor::preview)->setChecked(true);
    connect(tabs_, &QButtonGroup::idClicked, this, &PageEditorScreen::showTab);
    tabScroll_ = new QScrollArea;
    tabScroll_->setFrameShape(QFrame::NoFrame);
    tabScroll_->setWidgetResizable(true);
    tabScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll_->setWidget(tabRow);
    // The width stretches while the height stays at what fitBody() sets, with or without room for
    // the scroll bar.
    tabScroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(tabScroll_, 1);
    liveNote_ = mutedLabel(i18n::tr("wp.livePreviewNote"), 11.5);
    liveNote_->setObjectName(QStringLiteral("pageLiveNote"));
    row->addWidget(liveNote_);
    openInTab_ = new QPushButton(icons::icon(QStringLiteral("open_in_new"), &T::accent), i18n::tr("wp.openInTab"));
    openInTab_->setObjectName(QStringLiteral("pageOpenInTab"));
    openInTab_->setAccessibleName(i18n::tr("wp.openInTab"));
    openInTab_->setProperty("variant", QStringLiteral("text"));
    openInTab_->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 10px; }"));
    connect(openInTab_, &QPushButton::clicked, this, [this] { utils::detached(openInTab(), "page open"); });
    row->addWidget(openInTab_);
    return bar;
}

QWidget *PageEditorScreen::buildPreviewPane()
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("pagePreviewFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame#pagePreviewFrame { background: white; border: 1px solid %1; "
                                        "border-radius: 10px; }")
                             .arg(theme::css(T::border)));
    auto *inside = new QVBoxLayout(frame);
    // One pixel on each side keeps the web view from covering the frame's border.
    inside->setContentsMargins(1, 1, 1, 1);
    // Scripts run for this preview only (the products script draws the products).
    WebPreviewParams params;
    params.fallbackNote = i18n::tr("wp.webviewFallback");
    params.openLabel = i18n::tr("wp.openInBrowser");
    params.javaScript = true;
    params.baseUrl = area_->origin();
    // Starts without a document. refreshPreview() later copies these settings and changes only the
    // document and the fallback text.
    preview_ = new WebPreview(params);
    preview_->setObjectName(QStringLiteral("pagePreview"));
    inside->addWidget(preview_);
    return padded(frame);
}

QWidget *PageEditorScreen::buildGlobalPane()
{
    auto *pane = new QWidget;
    auto *column = ui::paddedColumn(pane, {12, 12, 12, 12}, 10);
    auto *top = ui::rowIn(column);
    QLabel *info = mutedLabel(i18n::tr("wp.globalCssInfo"), 12.5);
    info->setWordWrap(true);
    top->addWidget(info, 1);
    saveGlobalButton_ = filledButton(QStringLiteral("pageSaveGlobal"), i18n::tr("wp.saveGlobalStyle"),
                                     QStringLiteral("save"), T::accent);
    connect(saveGlobalButton_, &QPushButton::clicked, this, [this] { utils::detached(saveGlobal(), "global style"); });
    top->addWidget(saveGlobalButton_);
    fonts_ = website_ui::codeField(QStringLiteral("pageFonts"), QString());
    // Fonts and variables get fixed heights, so the global CSS field below takes the height that
    // is left.
    fonts_->setFixedHeight(80);
    column->addWidget(ui::labeled(QStringLiteral("Fonts (@import)"), fonts_, nullptr, ui::Density::compact));
    variables_ = website_ui::codeField(QStringLiteral("pageVariables"), QString());
    variables_->setFixedHeight(110);
    column->addWidget(ui::labeled(QStringLiteral("CSS Variables"), variables_, nullptr, ui::Density::compact));
    globalCss_ = website_ui::codeField(QStringLiteral("pageGlobalCss"), QString());
    column->addWidget(ui::labeled(QStringLiteral("Global CSS"), globalCss_, nullptr, ui::Density::compact), 1);
    return pane;
}

int PageEditorScreen::tab() const { return panes_->currentIndex(); }

void PageEditorScreen::showTab(int index)
{
    // Refreshing on each switch is what brings typed code into the preview, since the code fields
    // themselves are not connected to it. An index without a button leaves the tab buttons as they
    // are.
    panes_->setCurrentIndex(index);
    if (QAbstractButton *button = tabs_->button(index))
        button->setChecked(true);
    liveNote_->setVisible(index == page_editor::preview);
    refreshPreview();
}

// ---- State -----------------------------------------------------------------------

PageInput PageEditorScreen::input() const
{
    // A snapshot of the fields as they stand, not trimmed and including edits not yet saved. The
    // global style is not in it and travels separately through globalStyle().
    return PageInput{
        .title = title_->text(),
        .slug = slug_->text(),
        .metaDescription = metaDescription_->toPlainText(),
        .metaKeywords = metaKeywords_->text(),
        .htmlCode = html_->toPlainText(),
        .cssCode = css_->toPlainText(),
        .jsCode = js_->toPlainText(),
        .isHome = home_->isChecked(),
        .isPublished = published_->isChecked(),
        .products = products_->display(),
        .aiPrompt = aiPrompt_->toPlainText(),
    };
}

// The values go in by position, so their order has to match the members of GlobalStyle: fonts,
// variables, CSS.
GlobalStyle PageEditorScreen::globalStyle() const
{
    return GlobalStyle{fonts_->toPlainText(), variables_->toPlainText(), globalCss_->toPlainText()};
}

void PageEditorScreen::applyLoaded()
{
    const GlobalStyle &style = area_->style();
    website_ui::setCode(fonts_, style.fontsImport);
    website_ui::setCode(variables_, style.variables);
    website_ui::setCode(globalCss_, style.cssCode);
    // The categories come before the page, so that setDisplay() finds the stored one in the list
    // under its label and need not add a bare id.
    products_->setCategories(area_->productCategories());
    // A new page has nothing stored: the fields keep their defaults and the slug goes on following
    // the title.
    if (area_->page())
        applyPage(*area_->page());
    // Called explicitly because setDisplay() holds back changed(), so filling the fields does not
    // refresh the preview.
    refreshPreview();
    // This focus reason does not select the title's text, as arriving by the Tab key would.
    title_->setFocus(Qt::OtherFocusReason);
}

void PageEditorScreen::applyPage(const PageDetail &page)
{
    slugTouched_ = true;   // the slug of a stored page never follows its title
    // This runs titleChanged(). With slugTouched_ already set, it refreshes the header and leaves
    // the slug alone.
    title_->setText(page.title);
    slug_->setText(page.slug);
    metaDescription_->setPlainText(page.metaDescription);
    metaKeywords_->setText(page.metaKeywords);
    website_ui::setCode(html_, page.htmlCode);
    website_ui::setCode(css_, page.cssCode);
    website_ui::setCode(js_, page.jsCode);
    home_->setChecked(page.isHome);
    published_->setChecked(page.isPublished);
    // Without stored display settings the products tile keeps what it shows.
    if (page.products)
        products_->setDisplay(*page.products);
    refreshHeader();
}

void PageEditorScreen::applyAiResult(const AiResult &result)
{
    // Replaces the page's code in the fields only; save() is still what the user calls to store
    // the edited form. Title, slug, SEO fields and products stay as they are.
    website_ui::setCode(html_, result.html);
    website_ui::setCode(css_, result.css);
    website_ui::setCode(js_, result.js);
    // The global style is replaced only when the result brings one; otherwise the three global
    // fields keep their text.
    if (const std::optional<GlobalStyle> &style = result.globalStyle) {
        website_ui::setCode(fonts_, style->fontsImport);
        website_ui::setCode(variables_, style->variables);
        website_ui::setCode(globalCss_, style->cssCode);
    }
    showTab(page_editor::preview);
}

void PageEditorScreen::present()
{
    // Loading is reported only until the area is first ready, so a later load does not put a
    // spinner in place of a form being edited.
    status_->present(area_->isLoading() && !area_->isReady(), area_->loadError());
    const bool ready = area_->isReady();
    const bool edit = canEdit();
    saveButton_->setVisible(ready);
    saveButton_->setBusy(area_->isSaving());
    saveButton_->setEnabled(ready && edit && !area_->isSaving());
    const std::optional<QString> &version = area_->versionLabel();
    // Needs all three: a loaded form, the permission and a version to go back to. The tooltip
    // below then names that version.
    restoreButton_->setVisible(ready && edit && version);
    if (version)
        ui::setPlainToolTip(restoreButton_, i18n::tr("wp.restore") + QStringLiteral(" · ") + *version);
    openInTab_->setVisible(area_->pageId().has_value());
    generateButton_->setBusy(area_->isGenerating());
    // Also off while a page is being created, because generate() creates one first for a new page
    // and a second click in that time would start another run.
    generateButton_->setEnabled(edit && !area_->isGenerating() && !area_->isCreating());
    QString working = i18n::tr("wp.assistantWorking");
    // After 12 seconds the text ends in " (12s)"; without a time it stays as it is.
    if (const std::optional<qint64> &elapsed = area_->aiElapsed())
        working += QStringLiteral(" (%1s)").arg(*elapsed);
    aiStatus_->setText(working);
    aiStatus_->setVisible(area_->isGenerating());
    saveGlobalButton_->setBusy(area_->isSavingStyle());
    saveGlobalButton_->setEnabled(edit && !area_->isSavingStyle());
    const int chosen = area_->selectedCount();
    mediaCount_->setText(QString::number(chosen));
    // The badge is hidden at zero, and the accessible name carries the number in the same cases as
    // the badge.
    mediaCount_->setVisible(chosen > 0);
    mediaButton_->setAccessibleName(chosen > 0 ? i18n::tr("wp.mediaLibrary") + QStringLiteral(": ") + QString::number(chosen)
                                               : i18n::tr("wp.mediaLibrary"));
}

void PageEditorScreen::refreshPreview()
{
    // Before the load is done there is no complete form to draw, and while the panels are being
    // built there may be no preview yet.
    if (!area_->isReady())
        return;
    // Works on a copy, so the base address, the script setting and the labels given at the start
    // are kept.
    WebPreviewParams params = preview_->params();
    params.html = area_->previewDocument(input(), globalStyle());
    // A view without a web engine shows the page's own text.
    params.fallbackText = website::stripHtmlToText(html_->toPlainText());
    // Setting the parameters again for the same content is spared, for example when going from the
    // CSS tab to the JS tab without typing.
    if (params.html == preview_->params().html && params.fallbackText == preview_->params().fallbackText)
        return;
    preview_->setParams(std::move(params));
}

// Borrows the icon and the badge colour of the dialogs, so a warning looks the same in a snack bar
// as in an alert.
void PageEditorScreen::toast(const QString &text, ConfirmType type)
{
    const app_dialog::TypeStyle look = app_dialog::styleFor(type);
    SnackStyle style;
    style.icon = look.icon;
    style.iconColor = look.badge;
    SnackBar::enqueue(this, text, std::nullopt, SnackBar::defaultDuration, style);
}

// ---- Actions ---------------------------------------------------------------------

QCoro::Task<> PageEditorScreen::save()
{
    // The screen can be closed while a task waits. The pointer then turns null, and each step
    // after a co_await checks it before using a member.
    QPointer self(this);
    // Taken once, so the values checked are the same ones that are sent, whatever is typed during
    // the wait. A problem comes back as a translation key and ends the action before anything is
    // sent.
    const PageInput page = input();
    if (const std::optional<QString> problem = website::pageProblem(page.title, page.slug)) {
        toast(i18n::tr(*problem), ConfirmType::warning);
        co_return;
    }
    const std::optional<QString> refusal = co_await area_->save(page);
    if (!self)
        co_return;
    if (refusal) {
        toast(*refusal, ConfirmType::error);
        co_return;
    }
    app_dialog::AlertOptions options;
    options.title = i18n::tr("wp.savedOk");
    options.type = ConfirmType::success;
    co_await app_dialog::showAppAlert(this, i18n::tr("wp.savedOk"), options);
    // Closing waits until the alert is dismissed, and the true passed here is the value that
    // open() returns to its caller.
    if (self)
        responsive::closeRoute(this, true);
}

QCoro::Task<> PageEditorScreen::restore()
{
    QPointer self(this);
    // The version's label is the text of the question, so the user sees what they are going back
    // to.
    const QString version = area_->versionLabel().value_or(QString());
    const app_dialog::ConfirmOptions options{.title = i18n::tr("wp.restoreQ")};
    const bool confirmed = co_await app_dialog::showAppConfirm(this, version, i18n::tr("wp.restore"), options);
    if (!self || !confirmed)
        co_return;
    const std::optional<QString> refusal = co_await area_->restore();
    if (!self)
        co_return;
    if (refusal) {
        toast(*refusal, ConfirmType::error);
        co_return;
    }
    // The restored page is written over all the page's fields, including edits not saved. The
    // global style fields are not part of it and stay.
    if (area_->page())
        applyPage(*area_->page());
    refreshPreview();
    toast(i18n::tr("wp.restored"), ConfirmType::success);
}

QCoro::Task<> PageEditorScreen::openInTab()
{
    QPointer self(this);
    PageEditorArea *area = area_;
    const website_ui::Publish publish = [area] { return area->publish(); };
    // The address is built from the home switch and the slug on screen, not from the page as last
    // loaded.
    const std::optional<QString> url = area_->pageUrl(home_->isChecked(), slug_->text().trimmed());
    const website_ui::OpenedPage opened =
        co_await website_ui::openInBrowser(this, url, published_->isChecked(), i18n::tr("wp.openInTab"), publish);
    if (!self)
        co_return;
    // The page can be published on the way to the browser. Setting the switch keeps the form in
    // step with that, and its signal changes the badge in the header. A failure is reported
    // separately, since the two do not exclude each other.
    if (opened.published)
        published_->setChecked(true);
    if (opened.failure)
        toast(*opened.failure, ConfirmType::error);
}

QCoro::Task<> PageEditorScreen::saveGlobal()
{
    QPointer self(this);
    // The global style has its own button because save() sends only the page's input.
    const std::optional<QString> refusal = co_await area_->saveStyle(globalStyle());
    if (!self)
        co_return;
    if (refusal)
        toast(*refusal, ConfirmType::error);
    else
        toast(i18n::tr("wp.globalSaved"), ConfirmType::success);
}

QCoro::Task<> PageEditorScreen::generate()
{
    QPointer self(this);
    const QString prompt = aiPrompt_->toPlainText().trimmed();
    // Chosen media is enough on its own: an empty prompt is refused only when the media summary is
    // empty as well.
    if (prompt.isEmpty() && area_->mediaSummary().isEmpty()) {
        toast(i18n::tr("wp.aiEmpty"), ConfirmType::warning);
        co_return;
    }
    if (!area_->pageId()) {
        // A job belongs to a page: a new one is made first, under these names.
        const auto [title, slug] = website::aiPageNames(title_->text(), slug_->text());
        // The title goes first. It runs titleChanged(), which may overwrite an untouched slug, so
        // the slug meant for the page has to be set after it. Both are in place before input() is
        // read for the new page.
        title_->setText(title);
        slug_->setText(slug);
        const std::optional<QString> refusal = co_await area_->createPage(input());
        if (!self)
            co_return;
        if (refusal) {
            toast(*refusal, ConfirmType::error);
            co_return;
        }
        // Sets the flag in open(), so the caller hears of the new page whatever happens to the
        // generation after this.
        Q_EMIT pageCreated();
    }
    // The input is read again here, so the job gets the fields as they are now, after a page may
    // have been created, along with the trimmed prompt.
    const PageEditorArea::AiOutcome outcome = co_await area_->generate(prompt, input());
    if (!self)
        co_return;
    if (outcome.failure) {
        toast(*outcome.failure, ConfirmType::error);
        co_return;
    }
    if (outcome.timedOut) {
        toast(i18n::tr("wp.aiTimeout"), ConfirmType::warning);
        co_return;
    }
    // No failure, no timeout and no result: the action ends quietly and the fields keep their
    // text.
    if (!outcome.result)
        co_return;
    applyAiResult(*outcome.result);
    app_dialog::AlertOptions options;
    options.title = i18n::tr("wp.assistant");
    options.type = ConfirmType::success;
    co_await app_dialog::showAppAlert(this, i18n::tr("wp.pageCreatedSuccess"), options);
}

QCoro::Task<> PageEditorScreen::openMedia()
{
    QPointer self(this);
    // Holds the guarded pointer rather than `this`, so a call after the screen has gone does
    // nothing.
    const std::function<void()> applied = [self] {
        if (self)
            self->present();
    };
    // The picker gets the addresses of the area's own maps and edits them in place, so there is no
    // result to copy back.
    co_await media_library::open(this, &area_->mediaSelection(), &area_->mediaPrompts(), applied);
    // Files ticked on or off are already in the map even if the picker was closed without its
    // choose button, so the count is refreshed here as well.
    if (self)
        present();
}
