/*
 * Shows the website's pages as a grid of cards and runs the actions on them. The screen's area
 * holds the pages, the address, the loading state and the error; its changed signal leads to
 * present(), which fills the address line, the status view and the grid. Each action is a
 * coroutine started detached from a button, and those that open the address, the templates or the
 * editor reload the area once something was saved, so the new data comes back through the same
 * signal. A change of rights takes a second path, updatePermissions(), which sets the bar's
 * buttons and rebuilds the cards.
 */
#include "screens/website/website_pages_screen.h"

#include "areas/website/website_pages_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/website/domain_modal.h"
#include "screens/website/templates_browser.h"
#include "screens/website/website_controls.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/lazy_grid.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Pixel sizes handed to the grid. The card height is fixed, so card() has to push the date and the
// buttons to the bottom itself.
constexpr int kPageCardHeight = 178;
constexpr int kGridGap = 14;
constexpr int kGridMargin = 20;
const QColor kEdgeBlue = QColor::fromRgb(0x2563EB);

// The rights to make and to delete pages; the right to edit is website::kEditPages.
const QString kCreate = QStringLiteral("pages.create");
const QString kDelete = QStringLiteral("pages.delete");

// One opener shared by all pages screens, created on first use, so registering it does not depend
// on the order in which static objects are built. It stays empty until setEditorOpener() is
// called.
website_pages::EditorOpener &editorOpener()
{
    static website_pages::EditorOpener opener;
    return opener;
}

// A page's card: the theme's card with a thin blue edge along its top.
class PageCardFrame final : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The frame paints first, or its background would cover the edge.
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        // Without the clip the 3 px strip would stick out square at the card's rounded corners.
        p.setClipPath(shape);
        p.fillRect(QRect(0, 0, width(), 3), kEdgeBlue);
    }
};

QLabel *slugChip(const QString &slug)
{
    auto *chip = new QLabel(u'/' + slug);
    chip->setObjectName(QStringLiteral("pageSlug"));
    // A label guesses the format by default, so a slug that looks like markup would be rendered
    // instead of shown.
    chip->setTextFormat(Qt::PlainText);
    QFont font = theme::font(12);
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Courier New"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    chip->setFont(font);
    chip->setStyleSheet(QStringLiteral("QLabel#pageSlug { background: %1; color: %2; border-radius: 6px; padding: 2px 8px; }")
                            .arg(theme::css(T::field), theme::css(T::muted)));
    // Keeps the chip as wide as its text at most; otherwise its background could stretch across
    // the card.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

} // namespace

namespace website_pages {

// Replaces the opener set before; an empty one makes hasEditor() false again. Screens already
// built notice it only when their buttons are next updated.
void setEditorOpener(EditorOpener opener) { editorOpener() = std::move(opener); }

bool hasEditor() { return bool(editorOpener()); }

// Whole 300 px steps: 950 px gives 3 columns, 200 px gives 0 and is raised to 1, 1800 px gives 6
// and is cut to 5.
int gridColumns(int width) { return qBound(1, width / 300, 5); }

// No address at all means it is still being loaded. An address with neither a domain nor a path
// name still gets a line, the dash followed by its state. A path name "shop" without a domain
// shows as "/shop · " and the state.
QString addressLine(const std::optional<WebsiteAddress> &address)
{
    if (!address)
        return i18n::tr("wp.loading");
    QString where = i18n::kDash;
    if (!address->domainName.isEmpty())
        where = address->domainName;
    else if (!address->contextName.isEmpty())
        where = u'/' + address->contextName;
    return where + QStringLiteral(" · ") + i18n::tr(address->isActive ? "wp.published" : "wp.draft");
}

QString cardDay(const QDateTime &moment)
{
    // The change to local time comes before the date is cut off, so a moment late in the UTC
    // evening can show as the next day. 5 March 2024 gives "2024.03.05".
    const QDate day = moment.toLocalTime().date();
    return QString::number(day.year()) + u'.' + QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0')) + u'.'
           + QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'));
}

} // namespace website_pages

// Builds the bar and the content before anything is connected or loaded, because
// updatePermissions() and present() use those widgets without checking them. The area is a child
// of the screen and goes with it.
WebsitePagesScreen::WebsitePagesScreen(QWidget *parent) : QWidget(parent), area_(new WebsitePagesArea(this))
{
    setObjectName(QStringLiteral("websitePagesScreen"));
    auto *column = ui::bareColumn(this);
    column->addWidget(buildTopBar());
    column->addWidget(makeDivider());

    content_ = new QStackedWidget;
    // The grid asks for cards by index, and the index goes straight into the area's list. The
    // count given to reset() must therefore be the list's current size.
    grid_ = new LazyGrid([this](int index, QWidget *parent) { return card(area_->pages().at(index), parent); },
                         website_pages::gridColumns, kPageCardHeight, kGridGap, kGridMargin);
    grid_->setObjectName(QStringLiteral("websitePagesGrid"));
    content_->addWidget(grid_);
    empty_ = buildEmpty();
    content_->addWidget(empty_);
    // The status view wraps the stack of grid and empty view; its callback loads the pages again.
    status_ = new StatusView(QStringLiteral("websitePages"), content_, [this] { area_->reload(); });
    column->addWidget(status_, 1);

    connect(area_, &WebsitePagesArea::changed, this, &WebsitePagesScreen::present);
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &WebsitePagesScreen::updatePermissions);
    // The rights are applied before the first load, since AppState::changed may not come for a
    // while and the buttons would all be offered until then.
    updatePermissions();
    area_->reload();
}

// Lays out two rows, of which the second stays empty until fitTopBar() moves the buttons into it.
QWidget *WebsitePagesScreen::buildTopBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("websitePagesBar"));
    // Its width never holds the window wide: the buttons go under the title instead.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *rows = ui::paddedColumn(bar, {20, 16, 20, 14}, 10);
    titleRow_ = new QHBoxLayout;
    titleRow_->setSpacing(12);
    rows->addLayout(titleRow_);
    buttonRow_ = new QHBoxLayout;
    rows->addLayout(buttonRow_);

    titleBlock_ = new QWidget;
    auto *title = ui::bareRow(titleBlock_, 12);
    auto *globe = new QFrame;
    globe->setObjectName(QStringLiteral("websitePagesGlobe"));
    globe->setStyleSheet(QStringLiteral("QFrame#websitePagesGlobe { background: %1; border-radius: 10px; }")
                             .arg(theme::css(kEdgeBlue)));
    globe->setFixedSize(40, 40);
    ui::centreOn(globe, iconLabel(QStringLiteral("public"), Qt::white, 24));
    title->addWidget(globe);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(i18n::tr("wp.title"), 19, QFont::Bold));
    // Starts with the loading text, as no address is known yet; present() replaces it.
    addressLine_ = mutedLabel(website_pages::addressLine(std::nullopt), 12.5);
    addressLine_->setObjectName(QStringLiteral("websiteAddressLine"));
    texts->addWidget(addressLine_);
    title->addLayout(texts);
    // It takes the room beside the buttons, which sit at the end.
    titleRow_->addWidget(titleBlock_, 1);

    // The buttons share one widget so that fitTopBar() can measure and move them as a unit.
    buttons_ = new QWidget;
    auto *row = ui::bareRow(buttons_, 8);
    using website_ui::TopBtnKind;
    domainButton_ = website_ui::topButton(QStringLiteral("websiteDomainButton"), i18n::tr("wp.domainContext"),
                                          QStringLiteral("link"), TopBtnKind::ghost);
    connect(domainButton_, &QPushButton::clicked, this, [this] { utils::detached(openDomain(), "website address"); });
    row->addWidget(domainButton_);
    templatesButton_ = website_ui::topButton(QStringLiteral("websiteTemplatesButton"), i18n::tr("wp.templates"),
                                             QStringLiteral("layers"), TopBtnKind::gold);
    connect(templatesButton_, &QPushButton::clicked, this, [this] { utils::detached(openTemplates(), "website templates"); });
    row->addWidget(templatesButton_);
    newPageButton_ = website_ui::topButton(QStringLiteral("websiteNewPageButton"), i18n::tr("wp.newPage"),
                                           QStringLiteral("add"), TopBtnKind::primary);
    connect(newPageButton_, &QPushButton::clicked, this,
            [this] { utils::detached(openEditor(std::nullopt), "website new page"); });
    row->addWidget(newPageButton_);
    // Refresh depends on no right, so updatePermissions() leaves it alone.
    QToolButton *refresh = ui::iconButton(QStringLiteral("websitePagesRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"), ui::IconTone::muted);
    connect(refresh, &QToolButton::clicked, area_, &WebsitePagesArea::reload);
    row->addWidget(refresh);
    titleRow_->addWidget(buttons_);
    return bar;
}

// The stretches of 1 above and 2 below put the text a little above the middle: of 300 px to spare,
// about 100 go above it and 200 below.
QWidget *WebsitePagesScreen::buildEmpty()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("websitePagesEmpty"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(iconLabel(QStringLiteral("web_asset_off"), theme::withOpacity(T::muted, 0.5), 64), 0,
                      Qt::AlignHCenter);
    QLabel *none = plainLabel(i18n::tr("wp.noPages"), 16, QFont::DemiBold);
    none->setObjectName(QStringLiteral("websitePagesNone"));
    column->addWidget(none, 0, Qt::AlignHCenter);
    QLabel *hint = mutedLabel(i18n::tr("wp.noPagesHint"), 13);
    hint->setObjectName(QStringLiteral("websitePagesNoneHint"));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

// Reads the rights anew and applies them to the bar and the cards. Hiding a button changes the
// width the bar needs, so the bar is fitted again afterwards. Cards take their rights when they
// are built, hence the grid's reset; during a load it is left out, because present() resets the
// grid when the load succeeds.
void WebsitePagesScreen::updatePermissions()
{
    domainButton_->setVisible(AppState::userCan(website::kEditPages));
    templatesButton_->setVisible(AppState::userCan(kCreate));
    newPageButton_->setVisible(website_pages::hasEditor() && AppState::userCan(kCreate));
    fitTopBar();
    // The cards' buttons follow the rights too.
    if (!area_->isLoading())
        grid_->reset(int(area_->pages().size()));
}

void WebsitePagesScreen::present()
{
    // The address line is updated in every state, also while loading or after a failure.
    addressLine_->setText(website_pages::addressLine(area_->address()));
    status_->present(area_->isLoading(), area_->error());
    // Only a load that ended well decides between the grid and the empty view; until then both
    // stay as they are, under whatever the status view shows.
    if (area_->isLoading() || area_->error())
        return;
    grid_->reset(int(area_->pages().size()));
    content_->setCurrentWidget(area_->pages().isEmpty() ? empty_ : grid_);
}

void WebsitePagesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitTopBar();
}

// Runs on each resize and after each change of rights, and needs the bar to be built.
void WebsitePagesScreen::fitTopBar()
{
    // The buttons go under the title when both do not fit side by side.
    const QMargins margins = titleBlock_->parentWidget()->layout()->contentsMargins();
    // Uses the size hints, not the present widths, so the answer is the same whichever row holds
    // the buttons and they cannot jump back and forth. With a title of 300, a spacing of 12,
    // buttons of 500 and margins of 20 on both sides, 852 px are needed; at 851 the buttons go
    // below.
    const int needed = titleBlock_->sizeHint().width() + titleRow_->spacing() + buttons_->sizeHint().width()
                       + margins.left() + margins.right();
    QHBoxLayout *row = width() >= needed ? titleRow_ : buttonRow_;
    // Already in the right row: leaving here spares a new layout on every step of a resize.
    if (row->indexOf(buttons_) >= 0)
        return;
    (row == titleRow_ ? buttonRow_ : titleRow_)->removeWidget(buttons_);
    // Leaving a layout does not change the parent, so the buttons stay in the bar. In the title
    // row they land at the end, as the title block takes the stretch.
    row->addWidget(buttons_, 0, Qt::AlignLeft);
}

// Builds one card for the grid, with the rights as they are now. The reference to the page is used
// only during this call; the click handlers keep copies, as a reload may replace the list while
// the card or a dialog is still open.
QWidget *WebsitePagesScreen::card(const WebsitePage &page, QWidget *parent)
{
    auto *frame = new PageCardFrame(parent);
    frame->setObjectName(QStringLiteral("websitePageCard_%1").arg(page.id));
    frame->setProperty("kind", QStringLiteral("card"));
    frame->setAccessibleName(page.title);
    auto *column = ui::paddedColumn(frame, {0, 14, 0, 0}, 8);

    auto *head = ui::paddedRow(nullptr, {14, 0, 14, 0}, 6);
    ElidedLabel *title = elidedLine(page.title, 14.5, T::text, QFont::Bold);
    title->setObjectName(QStringLiteral("pageTitle"));
    // The card has room below for a second line: a title beside two badges wraps before it is cut.
    title->setMaxLines(2);
    head->addWidget(title, 1, Qt::AlignTop);
    if (page.isHome) {
        Pill *home = website_ui::stateBadge(website_ui::PageState::home);
        home->setObjectName(QStringLiteral("pageHomeBadge"));
        head->addWidget(home, 0, Qt::AlignTop);
    }
    using website_ui::PageState;
    Pill *state = website_ui::stateBadge(page.isPublished ? PageState::published : PageState::draft);
    state->setObjectName(QStringLiteral("pageStateBadge"));
    head->addWidget(state, 0, Qt::AlignTop);
    column->addLayout(head);

    ui::addLeading(column, slugChip(page.slug), 14);
    // Takes up the spare height, so date and buttons line up along the bottom of all cards,
    // whether the title has one line or two.
    column->addStretch(1);
    // A page without a date gets no date row, not an empty one.
    if (const std::optional<QDateTime> date = page.shownDate()) {
        auto *dateRow = ui::paddedRow(nullptr, {14, 0, 14, 0}, 5);
        dateRow->addWidget(iconLabel(QStringLiteral("schedule"), T::muted, 14));
        QLabel *day = mutedLabel(website_pages::cardDay(*date), 12);
        day->setObjectName(QStringLiteral("pageDate"));
        dateRow->addWidget(day, 1);
        column->addLayout(dateRow);
    }
    column->addWidget(makeDivider());

    auto *actions = ui::bareRow(nullptr, 0);
    // Puts a divider before each button but the first, so leaving out "Edit" leaves no stray line
    // at the edge. Every button is also named after the page, as the same buttons repeat on each
    // card.
    const auto add = [actions, &page](QPushButton *button) {
        ui::nameForRow(button, page.title);
        if (actions->count() > 0)
            actions->addWidget(website_ui::verticalDivider());
        actions->addWidget(button, 1);
    };
    // Without an editor the button is left out; with one, the right to edit is passed on to the
    // button.
    if (website_pages::hasEditor()) {
        QPushButton *edit = website_ui::cardButton(QStringLiteral("pageEdit"), QStringLiteral("edit"), i18n::tr("wp.edit"),
                                                   kEdgeBlue, AppState::userCan(website::kEditPages));
        connect(edit, &QPushButton::clicked, this, [this, id = page.id] { utils::detached(openEditor(id), "website page edit"); });
        add(edit);
    }
    QPushButton *preview = website_ui::cardButton(QStringLiteral("pagePreview"), QStringLiteral("visibility"),
                                                  i18n::tr("wp.preview"), kEdgeBlue, true);
    // The local button hides the method of the same name, hence this->preview; the same goes for
    // this->remove below.
    connect(preview, &QPushButton::clicked, this, [this, page] { utils::detached(this->preview(page), "website page preview"); });
    add(preview);
    QPushButton *remove = website_ui::cardButton(QStringLiteral("pageDelete"), QStringLiteral("delete"),
                                                 i18n::tr("wp.delete"), palette::red, AppState::userCan(kDelete));
    connect(remove, &QPushButton::clicked, this, [this, page] { utils::detached(this->remove(page), "website page delete"); });
    add(remove);
    column->addLayout(actions);
    return frame;
}

// Takes the page by value, so the coroutine owns its copy while it waits.
QCoro::Task<> WebsitePagesScreen::preview(WebsitePage page)
{
    // The screen may be closed while the browser step is awaited; the pointer then turns null and
    // no failure is shown over it.
    QPointer self(this);
    WebsitePagesArea *area = area_;
    const qint64 id = page.id;
    // Only handed over here; openInBrowser gets it together with the page's published state.
    const website_ui::Publish publish = [area, id] { return area->publish(id); };
    const website_ui::OpenedPage opened =
        co_await website_ui::openInBrowser(this, area_->pageUrl(page), page.isPublished, i18n::tr("wp.preview"), publish);
    if (self && opened.failure)
        co_await website_ui::showFailure(this, *opened.failure);
}

// The deletion itself is passed as a callback to the confirming dialog. Nothing after the wait
// touches the screen, so no QPointer is kept here.
QCoro::Task<> WebsitePagesScreen::remove(WebsitePage page)
{
    WebsitePagesArea *area = area_;
    const qint64 id = page.id;
    const app_dialog::Delete removal = [area, id] { return area->remove(id); };
    co_await app_dialog::confirmedDelete(this, page.title, removal, i18n::tr("wp.deletePageQ"),
                                         app_dialog::RefusalShown::errorAlert);
}

QCoro::Task<> WebsitePagesScreen::openDomain()
{
    QPointer self(this);
    // Gets the address as known now, which is none before it has loaded. Cancelling gives false
    // and spares the reload.
    const bool saved = co_await domain_modal::open(this, area_, area_->address());
    if (self && saved)
        area_->reload();
}

QCoro::Task<> WebsitePagesScreen::openTemplates()
{
    QPointer self(this);
    const bool imported = co_await templates_browser::open(this);
    // Imported templates may have added pages, so the list is read again.
    if (self && imported)
        area_->reload();
}

QCoro::Task<> WebsitePagesScreen::openEditor(std::optional<qint64> pageId)
{
    QPointer self(this);
    // Calling an empty std::function would throw, so the check is repeated here for callers other
    // than the buttons.
    if (!website_pages::hasEditor())
        co_return;
    // The copy lives in this coroutine, so a new setEditorOpener() cannot destroy the function
    // while its editor is still open.
    const website_pages::EditorOpener opener = editorOpener();
    const bool saved = co_await opener(this, pageId);
    if (self && saved)
        area_->reload();
}
