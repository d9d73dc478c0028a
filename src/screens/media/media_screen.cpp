/*
 * Shows the media library, whole or limited to one kind, as a grid or a list with search, filters
 * and paging. The user's choices go to area_, which does the loading; its signals come back to
 * present(), presentStats() and presentCategories(), which bring the widgets in line with the
 * area's state. item() builds the entries from the area's rows, and their actions start coroutines
 * that open dialogs. Those that touch the screen after a wait first check a QPointer to it, since
 * the user may have left the page.
 */
#include "screens/media/media_screen.h"

#include "areas/media/media_categories_area.h"
#include "areas/media/media_library_area.h"
#include "i18n/i18n.h"
#include "screens/media/ai_image_dialog.h"
#include "screens/media/media_detail_dialog.h"
#include "screens/media/media_items.h"
#include "screens/media/media_kit.h"
#include "screens/media/upload_dialog.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/clear_layout.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/lazy_grid.h"
#include "widgets/paging_bar.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The rights asked of AppState: the first shows the upload and AI buttons, the other two decide
// what an item and its detail dialog offer.
const QString kCreate = QStringLiteral("media.create");
const QString kEdit = QStringLiteral("media.edit");
const QString kDelete = QStringLiteral("media.delete");


} // namespace

// An empty optional equals none of the kinds, so the page of all files ends at the last line, as
// would a kind not named here.
QString MediaScreen::titleKey(const std::optional<QString> &mediaType)
{
    if (mediaType == media::kImage)
        return QStringLiteral("nav.media.images");
    if (mediaType == media::kVideo)
        return QStringLiteral("nav.media.videos");
    if (mediaType == media::kDocument)
        return QStringLiteral("nav.media.documents");
    if (mediaType == media::kOther)
        return QStringLiteral("nav.media.others");
    return QStringLiteral("nav.media.all");
}

// The types offered in the file type box. An empty list, as for videos and documents, makes
// buildFilters() leave the box out.
QStringList MediaScreen::fileTypes(const std::optional<QString> &mediaType)
{
    if (!mediaType)
        return {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("mp4"),
                QStringLiteral("pdf"), QStringLiteral("doc")};
    if (*mediaType == media::kImage)
        return {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("webp"),
                QStringLiteral("svg")};
    return {};
}

// Builds the widgets from top to bottom, then connects the signals, and starts the area last so
// that its first signals are heard. The calls to presentStats() and present() before that give the
// page a proper state while nothing is loaded. present() needs the title, status view, pager and
// both grids, so it must come after buildHeader() and buildItems().
MediaScreen::MediaScreen(std::optional<QString> mediaType, QWidget *parent)
    : QWidget(parent), area_(new MediaLibraryArea(mediaType, this))
{
    // Each page is a screen of its own, named after its kind.
    setObjectName(QStringLiteral("media-") + mediaType.value_or(QStringLiteral("all")));
    setProperty("kind", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 12);
    column->addWidget(buildHeader());
    statsSlot_ = ui::addSlot(column);
    column->addWidget(buildFilters());
    chipsRow_ = new QScrollArea;
    chipsRow_->setObjectName(QStringLiteral("mediaChips"));
    chipsRow_->setWidgetResizable(true);
    chipsRow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipsRow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsRow_->setFrameShape(QFrame::NoFrame);
    auto *chipsBox = new QWidget;
    chipsLine_ = ui::paddedRow(chipsBox, {0, 2, 0, 8}, 8);
    chipsRow_->setWidget(chipsBox);
    // Hidden until presentCategories() has chips to put in it, so a library without categories
    // shows no empty strip.
    chipsRow_->hide();
    column->addWidget(chipsRow_);
    column->addWidget(buildItems(), 1);

    searchDebounce_.setSingleShot(true);
    searchDebounce_.setInterval(kSearchPauseMs);
    // The text is read when the timer fires, not when a key is pressed, so one search covers all
    // that was typed in the meantime.
    connect(&searchDebounce_, &QTimer::timeout, this, [this] { area_->setSearch(search_->text()); });
    connect(area_, &MediaLibraryArea::changed, this, &MediaScreen::present);
    connect(area_, &MediaLibraryArea::statsChanged, this, &MediaScreen::presentStats);
    connect(area_->categories(), &MediaCategoriesArea::changed, this, &MediaScreen::presentCategories);
    presentStats();
    present();
    area_->start();
}

// A search still waiting for its pause is dropped, so it does not reach the area while the screen
// is being taken down.
MediaScreen::~MediaScreen() { searchDebounce_.stop(); }

// The rights are read once, when the header is built; a button left out here does not appear later
// on the same screen.
QWidget *MediaScreen::buildHeader()
{
    auto *header = new QWidget;
    auto *row = ui::bareRow(header, 8);
    title_ = plainLabel(i18n::tr(titleKey(area_->mediaType())), 20, QFont::Bold);
    title_->setObjectName(QStringLiteral("mediaTitle"));
    row->addWidget(title_, 1);
    // The icon and label name the view that a click switches to, not the one on show. The grid is
    // the first page of views_, so the button starts by offering the list.
    viewToggle_ = ui::iconButton(QStringLiteral("mediaViewToggle"), QStringLiteral("view_list"), i18n::tr("m2.viewList"));
    connect(viewToggle_, &QToolButton::clicked, this, [this] { setGridShown(!gridShown_); });
    row->addWidget(viewToggle_);
    const bool mayAdd = AppState::userCan(kCreate);
    if (area_->isImagesPage() && mayAdd) {
        QPushButton *ai = ui::labelButton(QStringLiteral("mediaAiButton"), i18n::tr("m2.aiButton"), QStringLiteral("auto_awesome"), ui::ButtonFill::outlined);
        connect(ai, &QPushButton::clicked, this, [this] { utils::detached(generateAiImage(), "media AI image"); });
        row->addWidget(ai);
    }
    if (mayAdd) {
        QPushButton *upload = ui::labelButton(QStringLiteral("mediaUpload"), i18n::tr("act.upload"), QStringLiteral("upload"), ui::ButtonFill::filled);
        // this-> picks the method, as the local button of the same name hides it.
        connect(upload, &QPushButton::clicked, this, [this] { utils::detached(this->upload(), "media upload"); });
        row->addWidget(upload);
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("mediaRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, area_, &MediaLibraryArea::refreshAll);
    row->addWidget(refresh);
    return header;
}

QWidget *MediaScreen::buildFilters()
{
    auto *filters = new QWidget;
    auto *row = ui::bareRow(filters, 12);
    search_ = ui::searchField(QStringLiteral("mediaSearch"));
    ui::enableClearButton(search_);
    // Starting a running timer begins its pause anew, so the search waits until the typing stops.
    connect(search_, &QLineEdit::textChanged, this, [this] { searchDebounce_.start(); });
    row->addWidget(search_, 2, Qt::AlignBottom);
    const QStringList types = fileTypes(area_->mediaType());
    // Without types to choose from, the row holds only the search field and fileType_ gets no box.
    if (types.isEmpty())
        return filters;
    fileType_ = new QComboBox;
    fileType_->setObjectName(QStringLiteral("mediaFileType"));
    fileType_->addItem(i18n::tr("common.all"), QVariant());
    // The type is shown in capitals but kept as written in the list: the entry reads JPG and the
    // filter gets jpg.
    for (const QString &type : types)
        fileType_->addItem(type.toUpper(), type);
    connect(fileType_, &QComboBox::activated, this, [this] {
        // The first entry's data is an invalid QVariant, which becomes an empty filter and so
        // brings back all types.
        const QVariant type = fileType_->currentData();
        area_->setFileTypeFilter(type.isValid() ? std::optional<QString>(type.toString()) : std::nullopt);
    });
    const QString caption = i18n::tr(area_->isImagesPage() ? "m2.format" : "m2.fileType");
    row->addWidget(ui::labeled(caption, fileType_, nullptr, ui::Density::compact), 1, Qt::AlignBottom);
    return filters;
}

// Both views are built at once over the same rows and stacked, so switching between them needs no
// loading. The progress bar and the pager lie below the stack and serve either view.
QWidget *MediaScreen::buildItems()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("mediaItems"));
    card->setProperty("kind", QStringLiteral("card"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 1, 1, 1);

    auto *content = new QWidget;
    auto *column = ui::bareColumn(content);
    views_ = new QStackedWidget;
    grid_ = new LazyGrid([this](int index, QWidget *parent) { return item(index, parent, true); }, media_items::gridColumns,
                         media_items::kMaxTileWidth, media_items::kGap, 14);
    grid_->setObjectName(QStringLiteral("mediaGrid"));
    // Makes each tile as tall as it is wide, whatever width the columns come to; tile() divides
    // that height between picture and caption.
    grid_->setItemHeightFor([](int width) { return width; });
    views_->addWidget(grid_);
    list_ = new LazyGrid([this](int index, QWidget *parent) { return item(index, parent, false); },
                         [](int) { return 1; }, media_items::kRowHeight, 0, 0);
    list_->setObjectName(QStringLiteral("mediaList"));
    views_->addWidget(list_);
    column->addWidget(views_, 1);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("mediaProgress"));
    progress_->setAccessibleName(i18n::tr("common.loading"));
    // An empty range makes the bar show activity without a percentage, as the length of a load is
    // not known.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(3);
    progress_->hide();
    column->addWidget(progress_);
    pager_ = new PagingBar(QStringLiteral("mediaPager"), PagingBarOptions{.pageNumbers = true});
    connect(pager_, &PagingBar::pageWanted, area_, &MediaLibraryArea::loadPage);
    column->addWidget(pager_);

    StatusViewOptions options;
    options.emptyText = i18n::tr("common.noData");
    options.contentWhileLoading = true;
    // The callback loads the page the list is on, so trying again does not throw the user back to
    // the first page.
    status_ = new StatusView(QStringLiteral("media"), content, [this] { area_->loadPage(area_->list().page()); }, options);
    cardColumn->addWidget(status_);
    return card;
}

// Builds one entry for either view. Each action holds its own copy of the file, so it acts on the
// file that was shown even if the area's rows have changed since.
QWidget *MediaScreen::item(int index, QWidget *parent, bool asTile)
{
    // value() returns a default file for an index past the end, where at() would assert.
    const MediaFile file = area_->rows().value(index);
    media_items::ItemActions actions;
    actions.open = [this, file] { utils::detached(preview(file), "media preview"); };
    actions.copy = [this, file] { media_ui::copyUrl(this, file); };
    actions.download = [this, file] { utils::detached(media_ui::downloadMedia(this, file), "media download"); };
    // The right is read for each item as it is built; leaving remove empty makes the tile or row
    // go without its delete button.
    if (AppState::userCan(kDelete))
        actions.remove = [this, file] { utils::detached(deleteFile(file), "media delete"); };
    return asTile ? media_items::tile(file, actions, parent) : media_items::row(file, actions, parent);
}

// Brings the title, status, pager, chips and items in line with the area, whatever has changed. It
// may be called at any time once the constructor has built the widgets, also during a load.
void MediaScreen::present()
{
    const ListLoader &list = area_->list();
    const QList<MediaFile> &rows = area_->rows();
    const QString total = QString::number(list.total());
    // The total is added only from 1 up, so an empty or not yet loaded library shows the bare
    // title instead of a zero.
    title_->setText(i18n::tr(titleKey(area_->mediaType())) + (list.total() >= 1 ? QStringLiteral("  ·  ") + total : QString()));
    // The error is passed on only when there are no rows, so that a failed load does not take the
    // place of rows already on show.
    status_->present(list.isLoading(), rows.isEmpty() ? list.error() : std::nullopt, rows.isEmpty());
    progress_->setVisible(list.isLoading());
    pager_->follow(list, QStringLiteral("  ·  ") + total);
    updateChips();
    // The items are built again once a load has ended; while one runs the old ones stay.
    if (list.isLoading())
        return;
    // Both views are reset, also the hidden one; otherwise it would show old rows after a switch.
    grid_->reset(int(rows.size()));
    list_->reset(int(rows.size()));
}

// Only the page of all files has these cards. They are built anew on each call, and until the
// figures have arrived each card shows 0.
void MediaScreen::presentStats()
{
    if (!area_->isAllPage())
        return;
    ui::clearLayout(statsSlot_);
    const MediaStats stats = area_->stats().value_or(MediaStats());
    auto *cards = new StatCardsRow({
        {i18n::tr("m2.statTotal"), QString::number(stats.total), QStringLiteral("perm_media"), T::accent},
        {i18n::tr("m2.statImages"), QString::number(stats.images), QStringLiteral("image"), palette::green},
        {i18n::tr("m2.statVideos"), QString::number(stats.videos), QStringLiteral("videocam"), palette::violet},
        {i18n::tr("m2.statDocuments"), QString::number(stats.documents), QStringLiteral("description"), palette::amber},
    });
    cards->setObjectName(QStringLiteral("mediaStats"));
    statsSlot_->addWidget(cards);
}

// Rebuilds the row of chips: one for all files, then one for each category. Without categories the
// row is hidden, as a lone "all" chip would offer no choice.
void MediaScreen::presentCategories()
{
    const QList<MediaCategory> &categories = area_->categories()->rows();
    ui::clearLayout(chipsLine_);
    // chips_ holds plain pointers to the chips of the row just cleared, so it has to be emptied
    // along with the layout, before updateChips() can run over it again.
    chips_.clear();
    chipsRow_->setVisible(!categories.isEmpty());
    if (categories.isEmpty())
        return;
    const auto add = [this](const std::optional<qint64> &id, const QString &label) {
        auto *chip = new Chip(label, false);
        chip->setObjectName(id ? QStringLiteral("mediaChip_%1").arg(*id) : QStringLiteral("mediaChipAll"));
        // A click on the chosen chip keeps it chosen and loads again.
        connect(chip, &QAbstractButton::clicked, this, [this, id] { area_->setCategoryFilter(id); });
        chipsLine_->addWidget(chip);
        chips_.append({id, chip});
    };
    add(std::nullopt, i18n::tr("common.all"));
    for (const MediaCategory &category : categories)
        add(category.id, category.label());
    chipsLine_->addStretch(1);
    // Room for a row of chips and, when they overflow, the scroll bar under them.
    const QMargins margins = chipsLine_->contentsMargins();
    // There is at least the "all" chip here, so first() is valid. With a chip 32 px high and a
    // scroll bar of 14 px, the height is 32 + 2 + 8 + 14 = 56 px.
    chipsRow_->setFixedHeight(chips_.first().second->sizeHint().height() + margins.top() + margins.bottom()
                              + chipsRow_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    updateChips();
}

// The area's filter decides which chip is checked, not the last click. With no filter both sides
// are empty optionals, which compare equal, so the "all" chip is checked. A filter whose category
// is no longer listed leaves every chip unchecked.
void MediaScreen::updateChips()
{
    for (const auto &[id, chip] : std::as_const(chips_))
        chip->setChecked(id == area_->categoryFilter());
}

// Switches the stack and turns the button round to offer the other view. The tooltip and the
// accessible name change with the icon, so that all three say the same.
void MediaScreen::setGridShown(bool grid)
{
    gridShown_ = grid;
    views_->setCurrentWidget(grid ? static_cast<QWidget *>(grid_) : list_);
    const QString label = i18n::tr(grid ? "m2.viewList" : "m2.viewGrid");
    viewToggle_->setIcon(icons::icon(grid ? QStringLiteral("view_list") : QStringLiteral("grid_view"), &T::text));
    viewToggle_->setToolTip(label);
    viewToggle_->setAccessibleName(label);
}

// Fetches the file through the area and opens the detail dialog on the result instead of on the
// row's copy.
QCoro::Task<> MediaScreen::preview(MediaFile file)
{
    // A second click during the fetch is ignored, so an impatient double click does not open two
    // dialogs. The flag covers only the fetch and is cleared before the dialog opens.
    if (opening_)
        co_return;
    opening_ = true;
    QPointer self(this);
    const MediaFile shown = co_await area_->fetchItem(file);
    if (!self)
        co_return;
    opening_ = false;
    // The rights are read as the dialog opens, so they are those held at that moment, not when the
    // item was built.
    const media_detail::Rights rights{AppState::userCan(kEdit), AppState::userCan(kDelete)};
    co_await media_detail::open(this, area_, shown, area_->categories()->rows(), rights);
}

QCoro::Task<> MediaScreen::upload()
{
    QPointer self(this);
    const QString title = i18n::tr("m2.uploadTitle");
    const QStringList paths = co_await file_dialogs::askOpenPaths(this, title);
    // An empty list means that no files were chosen, and nothing more happens.
    if (!self || paths.isEmpty())
        co_return;
    // The category being filtered by is handed to the dialog along with the files.
    const bool uploaded = co_await media_upload::open(this, paths, area_->categories()->rows(), area_->categoryFilter());
    // The area is told only when the dialog reports an upload; a cancelled one causes no reload.
    if (self && uploaded)
        area_->uploaded();
}

// The dialog gets the area itself, so unlike upload() this method has nothing to pass on to it
// afterwards and only confirms the result.
QCoro::Task<> MediaScreen::generateAiImage()
{
    QPointer self(this);
    const bool made = co_await ai_image::open(this, area_);
    if (self && made)
        SnackBar::enqueue(this, i18n::tr("m2.generated"));
}

// Taking the file by value matters here: confirmDelete() wants a reference, and this coroutine's
// own copy lasts until the wait is over, even if the tile that was clicked has been rebuilt. The
// removal runs as a callback of the confirmation, so a refusal deletes nothing.
QCoro::Task<> MediaScreen::deleteFile(MediaFile file)
{
    MediaLibraryArea *area = area_;
    const qint64 id = file.id;
    const media_ui::Remove removal = [area, id] { return area->removeItem(id); };
    co_await media_ui::confirmDelete(this, file, removal);
}
