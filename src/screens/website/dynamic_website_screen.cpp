/*
 * Builds the website editor over one DynamicWebsiteArea and keeps it in step with that area's
 * state. The area's change signal reaches present(), which picks a page of the outer stack and
 * builds or discards the editor content, while the lambdas handed to bind_->follow() update single
 * widgets. Both Save buttons submit the same save_, with valuesReady() as its check and
 * tellOutcome() for its alerts. The preview takes another path: previewAfterSave() asks the area
 * for a render, and the HTML is then read from the area's state, not from a return value.
 */
#include "screens/website/dynamic_website_screen.h"

#include "areas/dynamic_website/dynamic_website_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/website/site_kit.h"
#include "screens/website/site_tabs.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/segmented_control.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_save.h"
#include "widgets/web_preview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QString dwText(const char *key) { return i18n::tr(key); }

// Position matters here. Entry 0 captions the first page added in buildTabs() and so on down the
// list, and both kPreviewTab (5) and the index 3 in valuesReady() count in the same order, so a
// tab inserted in the middle shifts them all.
const char *const kTabKeys[] = {"dw.tab_general", "dw.tab_appearance", "dw.tab_content",
                                "dw.tab_sections", "dw.tab_review", "dw.tab_preview"};

} // namespace

// Members are initialised in the order the header declares them, so area_ already exists when
// bind_ takes it as an argument. Declaring bind_ before area_ would hand over an unset pointer.
DynamicWebsiteScreen::DynamicWebsiteScreen(QWidget *parent)
    : QWidget(parent), area_(new DynamicWebsiteArea(this)), bind_(new SiteBindings(area_, this)),
      save_(new FormSave(
          [this] {
              // Its alerts are part of the save: the buttons stay off until they close.
              return area_->save([this](std::optional<QString> refusal) { return tellOutcome(std::move(refusal)); });
          },
          true, this)),
      stack_(new QStackedWidget)
{
    setObjectName(QStringLiteral("dynamicWebsiteScreen"));
    setProperty("kind", QStringLiteral("page"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    save_->setQuietWhenSaved();
    save_->setStaysOpen();
    save_->setCheck([this] { return valuesReady(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stack_);

    // The outer stack gets its three pages in a fixed order: spinner at 0, blocked page at 1,
    // content holder at 2.
    spinner_ = new QWidget;
    auto *spinning = new QVBoxLayout(spinner_);
    auto *spinner = new ProgressSpinner(36);
    spinner->setObjectName(QStringLiteral("dwSpinner"));
    spinning->addWidget(spinner, 0, Qt::AlignCenter);
    stack_->addWidget(spinner_);

    blocked_ = new QWidget;
    auto *blockedColumn = new QVBoxLayout(blocked_);
    blockedColumn->addStretch(1);
    // Both icons sit in the layout, and present() shows exactly one: the lock when access is
    // refused, the cloud when loading failed.
    lockIcon_ = iconLabel(QStringLiteral("lock"), T::muted, 34);
    cloudIcon_ = iconLabel(QStringLiteral("cloud_off"), T::muted, 34);
    blockedColumn->addWidget(lockIcon_, 0, Qt::AlignHCenter);
    blockedColumn->addWidget(cloudIcon_, 0, Qt::AlignHCenter);
    blockedTitle_ = namedLabel(QStringLiteral("dwBlockedTitle"), 16, QFont::Bold, nullptr);
    blockedColumn->addWidget(blockedTitle_, 0, Qt::AlignHCenter);
    blockedText_ = namedLabel(QStringLiteral("dwBlockedText"), 12.5, QFont::Normal, nullptr);
    blockedText_->setProperty("kind", QStringLiteral("muted"));
    blockedText_->setAlignment(Qt::AlignCenter);
    blockedText_->setWordWrap(true);
    blockedColumn->addWidget(blockedText_);
    retry_ = ui::labelButton(QStringLiteral("dwRetry"), dwText("common.retry"), QStringLiteral("refresh"), ui::ButtonFill::filled);
    connect(retry_, &QPushButton::clicked, area_, &DynamicWebsiteArea::start);
    blockedColumn->addWidget(retry_, 0, Qt::AlignHCenter);
    blockedColumn->addStretch(1);
    stack_->addWidget(blocked_);

    // The holder stays in the stack for good at index 2, while the content inside it comes and
    // goes. That is why present() can select this page by number.
    auto *holder = new QWidget;
    contentSlot_ = new QVBoxLayout(holder);
    contentSlot_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(holder);

    connect(area_, &DynamicWebsiteArea::changed, this, &DynamicWebsiteScreen::present);
    // Connected first and started second, so a change announced during start() is not missed. The
    // direct call after it shows the state reached by then, even if nothing was announced.
    area_->start();
    present();
}

// Brings the visible page in line with the area. It reads only the current state, so it can run
// any number of times: content is built when there is none and otherwise left alone, which keeps
// the open tab as it is.
void DynamicWebsiteScreen::present()
{
    // A refusal or a failure outranks loading: with both true, the blocked page is shown, not the
    // spinner.
    const bool blocked = area_->isForbidden() || area_->loadFailed();
    if (area_->isLoading() || blocked) {
        // The old content is hidden at once but deleted from the event loop, since this call may
        // have been set off by one of its own widgets. The pointers into it are cleared together,
        // because those widgets die with it. A preview_ left set would keep the rebuilt preview
        // tab from creating its own view.
        if (content_) {
            content_->hide();
            content_->deleteLater();
            content_ = nullptr;
            tabBar_ = nullptr;
            tabs_ = nullptr;
            preview_ = nullptr;
        }
        if (!blocked) {
            stack_->setCurrentWidget(spinner_);
            return;
        }
        const bool forbidden = area_->isForbidden();
        lockIcon_->setVisible(forbidden);
        cloudIcon_->setVisible(!forbidden);
        blockedTitle_->setText(dwText(forbidden ? "dw.no_access_title" : "dw.load_error_title"));
        blockedText_->setText(dwText(forbidden ? "dw.no_access_text" : "dw.load_error_text"));
        // Retry is offered for a failed load but not for a refusal.
        retry_->setVisible(!forbidden);
        stack_->setCurrentWidget(blocked_);
        return;
    }
    if (!content_) {
        content_ = buildContent();
        contentSlot_->addWidget(content_);
    }
    stack_->setCurrentIndex(2);
}

// Called by present() when content_ is null. tabBar_ and tabs_ are set on the way, so code that
// uses them relies on this having run.
QWidget *DynamicWebsiteScreen::buildContent()
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 8);
    column->addWidget(buildHeader());
    column->addWidget(buildTabs(), 1);
    return box;
}

// Makes one of the two Save buttons, in the header and on the review tab. Both submit the same
// save_ and read the same area state, so they turn busy and go off together.
QPushButton *DynamicWebsiteScreen::saveButton(const QString &objectName, const QString &label)
{
    auto *button = ui::labelButton<BusyButton>(objectName, label, QStringLiteral("save"),
                                               {.size = ui::ButtonSize::regular});
    connect(button, &QPushButton::clicked, save_, &FormSave::submit);
    bind_->follow(button, [this, button] {
        button->setBusy(area_->isSaving());
        button->setEnabled(area_->canEdit() && !area_->isSaving());
    });
    return button;
}

QPushButton *DynamicWebsiteScreen::openSiteButton(const QString &objectName)
{
    QPushButton *open = ui::labelButton(objectName, dwText("dw.open_site"), QStringLiteral("open_in_new"),
                                        ui::ButtonFill::outlined);
    // The address is read at the click, not when the button is built, so it is the one the area
    // holds by then. The button is hidden while that address is empty.
    connect(open, &QPushButton::clicked, this, [this] { web_preview::openExternalUrl(area_->siteUrl()); });
    bind_->follow(open, [this, open] { open->setVisible(!area_->siteUrl().isEmpty()); });
    return open;
}

QWidget *DynamicWebsiteScreen::buildHeader()
{
    auto *bar = new QWidget;
    auto *row = ui::paddedRow(bar, {20, 16, 20, 0}, 8);
    auto *titles = ui::columnIn(row, ui::kOwnersSpacing, 1);
    QLabel *title = plainLabel(dwText("dw.title"), 21, QFont::Bold);
    title->setObjectName(QStringLiteral("dwTitle"));
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    titles->addWidget(title);
    QLabel *subtitle = mutedLabel(dwText("dw.subtitle"), 12);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addWidget(openSiteButton(QStringLiteral("dwOpenSite")));
    row->addWidget(saveButton(QStringLiteral("dwSave"), dwText("common.save")));
    return bar;
}

QWidget *DynamicWebsiteScreen::buildTabs()
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box);
    tabBar_ = new QTabBar;
    tabBar_->setObjectName(QStringLiteral("dwTabs"));
    tabBar_->setExpanding(false);
    tabBar_->setUsesScrollButtons(true);
    tabBar_->setDrawBase(false);
    // Captions are numbered from 1 while tab indexes start at 0: "6. " stands before the caption
    // of index 5.
    int number = 1;
    for (const char *key : kTabKeys)
        tabBar_->addTab(QString::number(number++) + QStringLiteral(". ") + dwText(key));
    tabBar_->setAccessibleName(dwText("dw.title"));
    ui::addLeading(column, tabBar_, 20);
    tabs_ = new QStackedWidget;
    tabs_->setObjectName(QStringLiteral("dwTabViews"));
    tabs_->addWidget(site_tabs::general(bind_));
    tabs_->addWidget(site_tabs::appearance(bind_));
    tabs_->addWidget(site_tabs::content(bind_));
    tabs_->addWidget(site_tabs::sections(bind_));
    tabs_->addWidget(reviewTab());
    tabs_->addWidget(previewTab());
    column->addWidget(tabs_, 1);
    // Connected after the tabs and pages are in, when both sides stand at index 0. From here on
    // the bar drives the pages by index alone.
    connect(tabBar_, &QTabBar::currentChanged, tabs_, &QStackedWidget::setCurrentIndex);
    // tabBarClicked reports mouse clicks, also on the tab already open, while currentChanged
    // reports switches made by keyboard or code as well. A click beside the tabs gives -1, which
    // tabTapped() ignores.
    connect(tabBar_, &QTabBar::tabBarClicked, this, &DynamicWebsiteScreen::tabTapped);
    return box;
}

void DynamicWebsiteScreen::tabTapped(int index)
{
    // Only a tap renders the first preview; reaching the tab otherwise shows what there is.
    if (index == kPreviewTab && area_->previewHtml().isEmpty())
        utils::detached(previewAfterSave(), "site preview");
}

// Lists ten read-only facts about the site, each a caption with a function that reads its value
// from the area. The rows are built once, and their values are read again through bind_->follow().
QWidget *DynamicWebsiteScreen::reviewTab()
{
    struct Line {
        const char *label;
        std::function<QString(DynamicWebsiteArea *)> value;
    };
    const auto onOff = [](bool on) { return dwText(on ? "dw.status_on" : "dw.status_off"); };
    // The returned function keeps the bare pointer and runs long after reviewTab() has ended, so
    // pass string literals here, not a temporary's characters.
    const auto count = [](const char *key) {
        return [key](DynamicWebsiteArea *area) { return QString::number(area->rows(QString::fromLatin1(key)).size()); };
    };
    const QList<Line> lines{
        {"dw.enable_title", [onOff](DynamicWebsiteArea *area) { return onOff(area->choices().enabled); }},
        {"dw.domain_title", [](DynamicWebsiteArea *area) { return area->siteUrl(); }},
        {"dw.theme_title", [](DynamicWebsiteArea *area) { return area->chosenTheme().displayName(L10n::currentLang()); }},
        {"dw.languages_title", [](DynamicWebsiteArea *area) { return area->siteLangs().join(QStringLiteral(", ")).toUpper(); }},
        {"dw.features_title",
         [](DynamicWebsiteArea *area) {
             QStringList on;
             for (const QString &key : dynamic_website::featureKeys()) {
                 if (area->feature(key))
                     on.append(site_tabs::featureName(key));
             }
             return on.join(QStringLiteral(", "));
         }},
        {"dw.ed_services", count("services")},
        {"dw.ed_stats", count("stats")},
        {"dw.ed_gallery", count("gallery_images")},
        {"dw.ed_faq", count("faqs")},
        {"dw.popup_card_title", [onOff](DynamicWebsiteArea *area) { return onOff(area->form().popupEnabled); }},
    };
    QList<QWidget *> children{site_kit::cardTitle(dwText("dw.review_title"), dwText("dw.review_text"))};
    int index = 0;
    for (const Line &line : lines) {
        auto *rowBox = new QWidget;
        auto *row = new QHBoxLayout(rowBox);
        row->setContentsMargins(0, 5, 0, 5);
        QLabel *label = mutedLabel(dwText(line.label), 12.5, QFont::DemiBold);
        // One width for the captions makes the values of all rows start at the same x position.
        label->setFixedWidth(220);
        row->addWidget(label, 0, Qt::AlignTop);
        QLabel *value = namedLabel(QStringLiteral("dwReview-") + QString::number(index++), 12.5, QFont::Normal, nullptr);
        value->setWordWrap(true);
        value->setAccessibleName(label->text());
        row->addWidget(value, 1, Qt::AlignTop);
        // Copied because `lines` is gone once this method returns, while the follow() lambda lives
        // on. An empty text becomes a dash; a list without items still reads "0".
        const auto read = line.value;
        bind_->follow(value, [this, value, read] {
            const QString text = read(area_);
            value->setText(text.isEmpty() ? i18n::kDash : text);
        });
        children.append(rowBox);
    }
    auto *actions = new QWidget;
    auto *actionRow = ui::paddedRow(actions, {0, 14, 0, 0}, 10);
    actionRow->addWidget(saveButton(QStringLiteral("dwReviewSave"), dwText("dw.review_save")));
    actionRow->addWidget(openSiteButton(QStringLiteral("dwReviewOpen")));
    actionRow->addStretch(1);
    children.append(actions);
    return site_tabs::scrolling(QStringLiteral("dwReviewTab"), {site_kit::card(children, QStringLiteral("dwReviewCard"))});
}

// Lays out the page picker, the width switch and Refresh above a two-layer frame: the loading
// label lies at the bottom and shows until the first HTML is there.
QWidget *DynamicWebsiteScreen::previewTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dwPreviewTab"));
    auto *column = ui::paddedColumn(page, {16, 16, 16, 16}, 10);
    auto *header = new QHBoxLayout;
    header->addWidget(plainLabel(dwText("dw.preview_title"), 15, QFont::Bold));
    header->addStretch(1);
    Choices pages;
    for (const QString &name : dynamic_website::previewPages())
        pages.append({name, i18n::tr(QStringLiteral("dw.page_") + name)});
    QComboBox *pagePick = bind_->dropdown(QStringLiteral("dwPreviewPage"), pages, [this] { return area_->previewPage(); },
                                          [this](const QString &chosen) { area_->setPreviewPage(chosen); });
    pagePick->setFixedWidth(170);
    pagePick->setAccessibleName(dwText("dw.preview_title"));
    header->addWidget(pagePick);
    auto *width = new SegmentedControl({{QStringLiteral("desktop"), QString(), QStringLiteral("desktop_windows")},
                                        {QStringLiteral("phone"), QString(), QStringLiteral("smartphone")}},
                                       QStringLiteral("desktop"));
    width->setObjectName(QStringLiteral("dwPreviewWidth"));
    width->button(QStringLiteral("desktop"))->setAccessibleName(dwText("dw.previewDesktop"));
    width->button(QStringLiteral("phone"))->setAccessibleName(dwText("dw.previewPhone"));
    header->addWidget(width);
    QPushButton *refresh = ui::labelButton(QStringLiteral("dwPreviewRefresh"), dwText("dw.preview_refresh"),
                                           QStringLiteral("refresh"), ui::ButtonFill::outlined);
    connect(refresh, &QPushButton::clicked, this, [this] { utils::detached(previewAfterSave(), "site preview"); });
    header->addWidget(refresh);
    column->addLayout(header);

    auto *frame = new QStackedWidget;
    frame->setObjectName(QStringLiteral("dwPreviewFrame"));
    // The selector names this frame by its object name, so the border is not inherited by the
    // widgets inside it.
    frame->setStyleSheet(QStringLiteral("#dwPreviewFrame { border: 1px solid %1; border-radius: 10px; }").arg(theme::css(T::border)));
    frame->setMaximumWidth(4000);
    QLabel *loading = mutedLabel(dwText("common.loading"), 13);
    loading->setObjectName(QStringLiteral("dwPreviewLoading"));
    loading->setAlignment(Qt::AlignCenter);
    frame->addWidget(loading);
    // The phone view is just a cap of 400 pixels on the frame; 4000 in practice lifts the cap. The
    // frame is the connection's context, so the connection ends with it.
    connect(width, &SegmentedControl::currentChanged, frame,
            [frame](const QString &value) { frame->setMaximumWidth(value == u"phone" ? 400 : 4000); });
    auto *centre = ui::rowIn(column, ui::kOwnersSpacing, 1);
    centre->addWidget(frame, 1);
    // The web engine loads with the first page received.
    bind_->follow(frame, [this, frame] {
        const QString html = area_->previewHtml();
        // Without HTML the frame keeps what it shows, be it the loading label or an earlier page.
        if (html.isEmpty())
            return;
        WebPreviewParams params;
        params.html = html;
        params.baseUrl = area_->origin();
        params.fallbackText = dwText("dw.preview_title");
        params.openLabel = dwText("dw.open_site");
        // Server HTML fetches nothing from the network until the user asks on the preview's bar.
        params.remoteOnRequest = true;
        // The view is created on the first HTML and reused afterwards. This lambda also runs for
        // changes that have nothing to do with the preview, so new parameters are set only when
        // the HTML differs.
        if (!preview_) {
            preview_ = new WebPreview(params);
            preview_->setObjectName(QStringLiteral("dwPreview"));
            frame->addWidget(preview_);
            frame->setCurrentWidget(preview_);
        } else if (preview_->params().html != html) {
            preview_->setParams(params);
        }
    });
    return page;
}

// Returns false while the area reports a value that is not acceptable, after marking the field at
// fault and moving the focus there.
bool DynamicWebsiteScreen::valuesReady()
{
    const std::optional<DynamicWebsiteArea::Problem> problem = area_->problem();
    if (!problem)
        return true;
    // The field is found by object name, which has to match the one given where the input is
    // built. A fault other than the popup delay counts as a statistic: row 2 gives
    // "dwStatValue-2".
    const QString name = problem->fault == DynamicWebsiteArea::Fault::popupDelay
                             ? QStringLiteral("dwPopupDelay")
                             : QStringLiteral("dwStatValue-") + QString::number(problem->row);
    if (auto *input = findChild<QLineEdit *>(name)) {
        // Index 3 is the sections tab. It is brought up first so that the field is visible when it
        // is marked and focused.
        tabBar_->setCurrentIndex(3);
        form::showProblem(input, dwText("dw.whole_number"));
        form::focusProblem(input);
    }
    return false;
}

// The refusal is taken by value, so its text lives in the coroutine while the alert is open. No
// value means the save went through.
QCoro::Task<> DynamicWebsiteScreen::tellOutcome(std::optional<QString> refusal)
{
    // The screen can be destroyed while an alert is awaited. The guarded pointer turns null then,
    // and it is checked before members are used again.
    QPointer self(this);
    if (refusal) {
        co_await site_kit::notify(this, *refusal, ConfirmType::error);
        co_return;
    }
    co_await site_kit::notify(this, dwText("dw.saved"), ConfirmType::success);
    if (!self)
        co_return;
    const QStringList empty = area_->emptyEnabledSections();
    if (empty.isEmpty())
        co_return;
    // With two empty sections A and B, the alert reads as the warning, "A, B. " and then the hint.
    const QString warning = dwText("dw.warn_empty_sections") + u' ' + empty.join(QStringLiteral(", ")) + QStringLiteral(". ")
                            + dwText("dw.hint_empty_section");
    co_await site_kit::notify(this, warning, ConfirmType::warning);
}

QCoro::Task<> DynamicWebsiteScreen::previewAfterSave()
{
    QPointer self(this);
    // Only a refusal comes back here; the rendered page reaches the frame through the follow()
    // lambda in previewTab(). In the test below, self comes first, so nothing of a destroyed
    // screen is touched.
    const std::optional<QString> refusal = co_await area_->refreshPreview();
    // An empty refusal is a save that did not run: nothing to say.
    if (self && refusal && !refusal->isEmpty())
        co_await site_kit::notify(this, *refusal, ConfirmType::error);
}
