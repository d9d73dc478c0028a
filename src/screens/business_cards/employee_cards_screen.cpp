/*
 * Shows the business cards as a grid of tiles and runs the actions of those tiles.
 * BusinessCardsArea holds the list and its state, and its changed signal leads to present(), which
 * picks one of four pages: spinner, failure, empty or grid. The grid asks tile() for a CardTile by
 * index; the tile loads its own thumbnail and opens the public page itself, but reports copy,
 * edit, duplicate and delete as signals. The screen answers these with coroutines that wait for a
 * dialog and reload the list after a save.
 */
#include "screens/business_cards/employee_cards_screen.h"

#include "areas/business_cards/business_cards_area.h"
#include "i18n/i18n.h"
#include "screens/business_cards/card_code_editor.h"
#include "screens/business_cards/card_fields_dialog.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/lazy_grid.h"
#include "widgets/web_preview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Used both as the grid's spacing and in gridColumns(), so the column count fits the gaps really
// drawn.
constexpr int kGap = 18;
// One tile and one gap: 358 - 18 leaves a tile at least 340 pixels wide when more than one column
// fits.
constexpr int kTileStep = 358;
constexpr int kThumbHeight = 300;
// The height is the same for each tile: 300 go to the thumbnail and 152 are left for names, state,
// actions and dividers.
constexpr int kTileHeight = 452;
const QColor kDanger = QColor::fromRgb(0xEF4444);
const QColor kActiveText = QColor::fromRgb(0x16A34A);
// The ground colours are never laid on at full strength: stateBadge() thins them to 15 or 20
// percent behind the darker text colours.
const QColor kActiveGround = QColor::fromRgb(0x22C55E);
const QColor kOffText = QColor::fromRgb(0x64748B);
const QColor kOffGround = QColor::fromRgb(0x94A3B8);

// The state pill of a tile.
QWidget *stateBadge(bool active)
{
    auto *badge = new QWidget;
    badge->setObjectName(QStringLiteral("cardState"));
    const QColor text = active ? kActiveText : kOffText;
    const QColor ground = active ? kActiveGround : kOffGround;
    // The alpha has to be written into the name, as the plain form of QColor::name() drops it. An
    // opacity of 0.15 gives an alpha of about 0x26, so the active ground becomes #2622c55e. The id
    // selector keeps the style off the icon and label inside.
    badge->setStyleSheet(QStringLiteral("#cardState { background: %1; border-radius: 10px; }")
                             .arg(theme::withOpacity(ground, active ? 0.15 : 0.20).name(QColor::HexArgb)));
    auto *row = ui::paddedRow(badge, {8, 3, 10, 3}, 4);
    row->addWidget(iconLabel(QString::fromLatin1(active ? "check_circle" : "pause_circle"), text, 14));
    QLabel *label = plainLabel(i18n::tr(active ? "pages.employee_cards.active_short" : "pages.employee_cards.inactive_short"),
                               12, QFont::DemiBold);
    label->setObjectName(QStringLiteral("cardStateText"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    row->addWidget(label);
    return badge;
}

// The centred icon and text of the empty and failed states.
QWidget *emptyState(const char *name, const QString &icon, const QString &text)
{
    auto *box = new QWidget;
    box->setObjectName(QString::fromLatin1(name));
    auto *column = new QVBoxLayout(box);
    // One part of the spare height goes above and two parts below, so the message sits over the
    // middle of the page.
    column->addStretch(1);
    column->addWidget(iconLabel(icon, T::muted, 44), 0, Qt::AlignCenter);
    QLabel *label = mutedLabel(text, 14);
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    column->addStretch(2);
    return box;
}

} // namespace

namespace employee_cards {

// A row of n tiles has only n - 1 gaps, so one gap is added to the width before dividing. At 1056
// pixels (1056 + 18) / 358 is exactly 3 columns of 340; at 1055 it is 2. A width of 200 gives 0,
// raised to 1, and very wide windows stop at 6.
int gridColumns(int width) { return std::clamp((width + kGap) / kTileStep, 1, 6); }

} // namespace employee_cards

// ---- A tile -----------------------------------------------------------------------

CardTile::CardTile(const BusinessCard &card, QString publicUrl, bool canManage, QWidget *parent)
    : QFrame(parent), id_(card.id), publicUrl_(std::move(publicUrl)), thumb_(new QStackedWidget), clickLayer_(new QWidget(this))
{
    setObjectName(QStringLiteral("cardTile"));
    ui::styleRoundedBox(this, T::card, T::border, 14);
    // The margin of one pixel keeps the contents off the tile's border.
    auto *column = ui::paddedColumn(this, {1, 1, 1, 1}, 0);
    thumb_->setObjectName(QStringLiteral("cardThumb"));
    thumb_->setFixedHeight(kThumbHeight);
    // The radius of 13 is the tile's 14 less that one pixel, so the white ground follows the
    // inside of the rounded border.
    thumb_->setStyleSheet(QStringLiteral("#cardThumb { background: #ffffff; border-top-left-radius: 13px;"
                                         " border-top-right-radius: 13px; }"));
    // The spinner is page 0. loadThumb() adds one more page and shows it, whether a preview or the
    // icon for no thumbnail.
    thumb_->addWidget(ui::centred(new ProgressSpinner(22), Qt::AlignCenter));
    column->addWidget(thumb_);
    column->addWidget(makeDivider());

    auto *header = ui::paddedRow(nullptr, {14, 12, 14, 4}, 10);
    auto *mark = new QLabel;
    mark->setFixedSize(34, 34);
    mark->setAlignment(Qt::AlignCenter);
    mark->setPixmap(icons::icon(QStringLiteral("badge"), QColor(Qt::white)).pixmap(18, 18));
    mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(theme::css(T::accent)));
    header->addWidget(mark);
    auto *names = ui::columnIn(header, 0, 1);
    auto *title = new ElidedLabel(card.shownTitle());
    title->setObjectName(QStringLiteral("cardTileTitle"));
    title->setFont(theme::font(14.5, QFont::Bold));
    names->addWidget(title);
    auto *slug = new ElidedLabel(u'/' + card.slug);
    slug->setObjectName(QStringLiteral("cardTileSlug"));
    slug->setFont(theme::font(12));
    slug->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    names->addWidget(slug);
    column->addLayout(header);

    auto *state = ui::paddedRow(nullptr, {14, 4, 14, 10}, 6);
    state->addWidget(stateBadge(card.isActive));
    state->addStretch(1);
    state->addWidget(iconLabel(QStringLiteral("visibility"), T::muted, 15));
    QLabel *views = mutedLabel(QString::number(card.views), 12);
    views->setObjectName(QStringLiteral("cardTileViews"));
    views->setAccessibleName(i18n::tr("ec.views") + QStringLiteral(": ") + views->text());
    state->addWidget(views);
    column->addLayout(state);
    column->addWidget(makeDivider());

    auto *actions = ui::paddedRow(nullptr, {8, 0, 8, 0}, 4);
    // Makes one button of the action row and returns it for its connection. It captures by
    // reference, which holds because it is called only inside this constructor.
    auto action = [&](const char *name, const char *icon, const QString &label, bool danger) {
        QToolButton *button = danger ? ui::iconButton(QString::fromLatin1(name), QString::fromLatin1(icon), label, kDanger)
                                     : ui::iconButton(QString::fromLatin1(name), QString::fromLatin1(icon), label, &T::accent);
        // The same buttons stand on each tile, so the card's title in the accessible name tells
        // them apart for a screen reader.
        button->setAccessibleName(label + QStringLiteral(": ") + card.shownTitle());
        button->setFixedHeight(42);
        // With an expanding width the buttons share the row, be they two or five.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        actions->addWidget(button);
        return button;
    };
    // A copy for the lambdas here, for the open button and for the layer over the thumbnail.
    const QString url = publicUrl_;
    connect(action("cardOpen", "open_in_new", i18n::tr("pages.employee_cards.open"), false), &QToolButton::clicked, this,
            [url] { web_preview::openExternalUrl(url); });
    connect(action("cardCopy", "link", i18n::tr("pages.employee_cards.copy"), false), &QToolButton::clicked, this,
            &CardTile::copyWanted);
    // Without the right to manage, these three buttons are not created at all, and only open and
    // copy remain.
    if (canManage) {
        connect(action("cardEdit", "edit", i18n::tr("common.edit"), false), &QToolButton::clicked, this,
                &CardTile::editWanted);
        connect(action("cardDuplicate", "content_copy", i18n::tr("pages.employee_cards.duplicate"), false),
                &QToolButton::clicked, this, &CardTile::duplicateWanted);
        connect(action("cardDelete", "delete", i18n::tr("common.delete"), true), &QToolButton::clicked, this,
                &CardTile::deleteWanted);
    }
    column->addLayout(actions);

    // A layer over the thumbnail opens the public page.
    clickLayer_->setObjectName(QStringLiteral("cardThumbOpen"));
    clickLayer_->setAccessibleName(i18n::tr("pages.employee_cards.preview") + QStringLiteral(": ") + card.shownTitle());
    connect(HoverFeedback::attach(clickLayer_, 0), &HoverFeedback::clicked, this, [url] { web_preview::openExternalUrl(url); });
    // The layer was created before the other children, so it would lie beneath the thumbnail and
    // get no clicks.
    clickLayer_->raise();
    utils::detached(loadThumb(), "card thumbnail");
}

void CardTile::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The layer is in no layout, so its place over the thumbnail has to be set by hand at each
    // resize.
    clickLayer_->setGeometry(thumb_->geometry());
    // There is no preview while the thumbnail loads or when the card has none. The zoom then comes
    // from loadThumb().
    if (auto *preview = thumb_->findChild<WebPreview *>()) {
        WebPreviewParams params = preview->params();
        // A tile of 400 pixels or more shows the page at full scale. One of 340 gives 0.85, and
        // one of 100 would give 0.25, raised to 0.3.
        params.zoom = std::clamp(width() / 400.0, 0.3, 1.0);
        preview->setParams(params);
    }
}

QCoro::Task<> CardTile::loadThumb()
{
    QPointer self(this);
    const std::optional<QString> url = co_await BusinessCardsArea::thumbnail(id_);
    // The tile may have been destroyed during the wait, for instance when the grid is filled anew,
    // so nothing of it is touched before this test.
    if (!self)
        co_return;
    if (!url) {
        QLabel *none = iconLabel(QStringLiteral("badge"), T::muted, 40);
        none->setObjectName(QStringLiteral("cardThumbNone"));
        ui::setPlainToolTip(none, i18n::tr("ec.thumb_na"));
        thumb_->addWidget(ui::centred(none, Qt::AlignCenter));
        // Page 1 is the icon just added, since the stack held only the spinner.
        thumb_->setCurrentIndex(1);
        // The layer covers the icon and receives the hover, so it needs the tooltip too.
        ui::setPlainToolTip(clickLayer_, i18n::tr("ec.thumb_na"));
        co_return;
    }
    WebPreviewParams params;
    params.url = *url;
    params.iconOnly = true;
    // The same rule as in resizeEvent(), repeated because the tile may have had its size before
    // the preview existed.
    params.zoom = std::clamp(width() / 400.0, 0.3, 1.0);
    auto *preview = new WebPreview(params);
    preview->setObjectName(QStringLiteral("cardThumbPreview"));
    // The preview is only a picture here: mouse events pass it by, and the line below keeps it
    // from taking the keyboard focus.
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview->setFocusPolicy(Qt::NoFocus);
    thumb_->addWidget(preview);
    thumb_->setCurrentWidget(preview);
    clickLayer_->raise();
}

// ---- The page ---------------------------------------------------------------------

EmployeeCardsScreen::EmployeeCardsScreen(QWidget *parent)
    : QWidget(parent), area_(new BusinessCardsArea(this)), new_(new QPushButton), body_(new QStackedWidget),
      grid_(new LazyGrid([this](int index, QWidget *parent) { return tile(index, parent); }, employee_cards::gridColumns,
                         kTileHeight, kGap, 0))
{
    setObjectName(QStringLiteral("employeeCardsScreen"));
    auto *column = ui::paddedColumn(this, {24, 22, 24, 12}, 14);
    QLabel *title = plainLabel(i18n::tr("pages.employee_cards.title"), 24, QFont::Bold);
    title->setObjectName(QStringLiteral("employeeCardsTitle"));
    column->addWidget(title);
    new_->setText(i18n::tr("pages.employee_cards.new"));
    new_->setIcon(icons::icon(QStringLiteral("add"), QColor(Qt::white)));
    new_->setObjectName(QStringLiteral("employeeCardsNew"));
    new_->setAccessibleName(new_->text());
    new_->setAutoDefault(false);
    // Hidden until present() knows from the area whether the user may manage cards.
    new_->hide();
    connect(new_, &QPushButton::clicked, this, [this] { utils::detached(openNew(), "new card"); });
    column->addWidget(new_, 0, Qt::AlignLeft);

    // The order of the first three pages matters, because present() picks them by number: 0
    // loading, 1 failed, 2 empty.
    body_->addWidget(ui::centred(new ProgressSpinner(36), Qt::AlignCenter));
    body_->addWidget(emptyState("employeeCardsFailed", QStringLiteral("warning_amber"), i18n::tr("common.error")));
    body_->addWidget(emptyState("employeeCardsEmpty", QStringLiteral("badge"), i18n::tr("pages.employee_cards.empty")));
    grid_->setObjectName(QStringLiteral("employeeCardsGrid"));
    grid_->setFrameShape(QFrame::NoFrame);
    body_->addWidget(grid_);
    column->addWidget(body_, 1);
    // Connected before reload(), so that no change of the first load is missed; the direct call
    // below covers the state until then.
    connect(area_, &BusinessCardsArea::changed, this, &EmployeeCardsScreen::present);
    present();
    area_->reload();
}

void EmployeeCardsScreen::present()
{
    new_->setVisible(area_->canManage());
    // The order of the tests decides what is seen: loading hides the state of the list before, and
    // a failure is told before an empty list, which would otherwise claim that there are no cards.
    if (area_->isLoading()) {
        body_->setCurrentIndex(0);
        return;
    }
    if (area_->failed()) {
        body_->setCurrentIndex(1);
        return;
    }
    if (area_->cards().isEmpty()) {
        body_->setCurrentIndex(2);
        return;
    }
    // The grid gets only the number of cards and asks for each tile by index, so it has to be
    // reset whenever the list changes.
    grid_->reset(int(area_->cards().size()));
    body_->setCurrentWidget(grid_);
}

QWidget *EmployeeCardsScreen::tile(int index, QWidget *parent)
{
    // A copy, and a default card for an index outside the list. The lambdas below keep their own
    // copies as well, so they still hold a whole card after the list has been reloaded.
    const BusinessCard card = area_->cards().value(index);
    auto *tile = new CardTile(card, area_->cardUrl(card.slug), area_->canManage(), parent);
    connect(tile, &CardTile::copyWanted, this, [this, slug = card.slug] { copyLink(slug); });
    connect(tile, &CardTile::editWanted, this, [this, card] { utils::detached(openFields(card, true), "edit card"); });
    connect(tile, &CardTile::duplicateWanted, this,
            [this, card] { utils::detached(openFields(card, false), "duplicate card"); });
    connect(tile, &CardTile::deleteWanted, this, [this, card] { utils::detached(remove(card), "delete card"); });
    return tile;
}

QCoro::Task<> EmployeeCardsScreen::openNew()
{
    QPointer self(this);
    // The two empty values are the card to change and the code to start from, so the editor begins
    // with a new card.
    const bool saved = co_await card_code_editor::open(this, area_->baseUrl(), std::nullopt, std::nullopt);
    if (self && saved)
        area_->reload();
}

// The card comes by value because the coroutine outlives the click: a reference into the tile's
// lambda would dangle if the tile were deleted while a dialog is open.
QCoro::Task<> EmployeeCardsScreen::openFields(BusinessCard card, bool edit)
{
    QPointer self(this);
    // Collected before the dialog opens and includes the card's own slug, as the dialog expects.
    // It is a snapshot and does not follow later changes of the list.
    const QSet<QString> taken = business_cards::takenSlugs(area_->cards());
    const std::optional<QString> baseUrl = area_->baseUrl();
    const std::optional<FieldsResult> result =
        co_await card_fields_dialog::open(this, card.id, edit ? FieldsMode::edit : FieldsMode::dup, baseUrl, taken);
    if (!self || !result)
        co_return;
    // The dialog has saved by itself, so only the list is refreshed and no editor follows.
    if (result->reload) {
        area_->reload();
        co_return;
    }
    if (!result->code)
        co_return;
    // The second step, with the code edited so far. For an edit the id is set and a save changes
    // that card; for a duplicate it is empty and a save creates one. Closing the editor without
    // saving leaves the list as it is.
    const bool saved = co_await card_code_editor::open(this, baseUrl, result->cardId, result->code);
    if (self && saved)
        area_->reload();
}

void EmployeeCardsScreen::copyLink(const QString &slug)
{
    // Copies the full public address built from the slug, not the slug alone.
    QGuiApplication::clipboard()->setText(area_->cardUrl(slug));
    toast(i18n::tr("pages.employee_cards.link_copied"));
}

void EmployeeCardsScreen::toast(const QString &message)
{
    // The notice of this action, not after the one before it.
    if (SnackBar *showing = SnackBar::current(this))
        showing->dismiss();
    // With the notice before it dismissed, this one need not wait its turn in the queue; it stays
    // for two seconds.
    SnackBar::enqueue(this, message, std::nullopt, std::chrono::seconds(2));
}

QCoro::Task<> EmployeeCardsScreen::remove(BusinessCard card)
{
    QPointer self(this);
    BusinessCardsArea *area = area_;
    const qint64 id = card.id;
    // The deletion is passed on as a callback, so asking, deleting and showing a refusal stay
    // together in confirmedDelete(). It captures just the area and the id, not the card.
    const app_dialog::Delete removeCard = [area, id] { return area->remove(id); };
    const bool removed = co_await app_dialog::confirmedDelete(this, i18n::tr("pages.employee_cards.delete_confirm"),
                                                              removeCard, i18n::tr("ec.delete_title"),
                                                              app_dialog::RefusalShown::errorAlert);
    // Nothing is said when the user declined or the server refused; a refusal has its own error
    // alert.
    if (self && removed)
        toast(i18n::tr("ec.common_deleted"));
}
