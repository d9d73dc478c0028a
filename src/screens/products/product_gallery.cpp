/*
 * Shows a product's pictures as a row of square tiles and lets the user add, remove and pick them
 * or make one primary. Each entry is a shared JSON object, so the tiles, the selection and an
 * outside editor work on the same data. Methods that change the entries or the selection end in
 * refresh(), which throws the tiles away and builds new ones, and tile() wires its buttons back to
 * those methods. Adding and editing are only requested here, through signals; the results come
 * back through append() or refresh().
 */
#include "screens/products/product_gallery.h"

#include "areas/products/product_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTileSide = 96;
constexpr int kTileGap = 10;
constexpr int kEmptyHeight = 90;
constexpr int kCornerButton = 24;

bool isPrimary(const GalleryEntry &entry) { return models::asBool(models::member(*entry, "is_primary")); }

constexpr int kCornerIcon = 15;

// An icon button over a corner of the tile's picture, on a dark disc.
QToolButton *onCorner(QWidget *tile, QToolButton *button, QPoint at)
{
    // The button is placed by hand and not by the tile's layout, which is what lets it lie over
    // the picture.
    button->setParent(tile);
    button->setFixedSize(kCornerButton, kCornerButton);
    // The 12px radius is half of kCornerButton, which turns the square background into a disc;
    // change the two together.
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,0.55); border-radius: 12px; }"));
    button->move(at);
    return button;
}

} // namespace

namespace product_gallery {

QList<GalleryEntry> fromMedia(const Json &media)
{
    QList<GalleryEntry> entries;
    // Anything but an array, null included, gives an empty gallery.
    if (!media.is_array())
        return entries;
    for (const Json &m : media) {
        // An object without "media_type" counts as an image; other types and non-objects are
        // skipped.
        if (!m.is_object() || models::asString(models::member(m, "media_type"), QStringLiteral("image")) != u"image")
            continue;
        // A new object with just these five members. "thumbnail_url" is taken over as raw JSON,
        // while the address, the primary flag and the order are read into a fixed type first.
        auto entry = std::make_shared<Json>(Json::object());
        (*entry)["media_type"] = "image";
        (*entry)["media_url"] = models::textAt(m, "media_url");
        (*entry)["thumbnail_url"] = models::member(m, "thumbnail_url");
        (*entry)["is_primary"] = models::asBool(models::member(m, "is_primary"));
        (*entry)["sort_order"] = models::asInt(models::member(m, "sort_order"));
        entries.append(entry);
    }
    return entries;
}

Json toMedia(const QList<GalleryEntry> &entries)
{
    Json media = Json::array();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A deep copy of the JSON, since the entry itself is shared with the tiles and their
        // editors and must keep its own "sort_order". Three entries stored with 5, 2 and 9 go out
        // as 0, 1 and 2.
        Json copy = *entries.at(i);
        copy["sort_order"] = i;
        media.push_back(copy);
    }
    return media;
}

} // namespace product_gallery

ProductGallery::ProductGallery(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productGallery"));
    auto *column = ui::bareColumn(this, 8);

    auto *header = ui::rowIn(column);
    header->addWidget(mutedLabel(i18n::tr("prod.images"), 12, QFont::Bold), 1);
    // Made without a text or icon: both depend on the mode and are set in showSelection().
    selectButton_ = new QPushButton;
    selectButton_->setObjectName(QStringLiteral("gallerySelectMode"));
    connect(selectButton_, &QPushButton::clicked, this, &ProductGallery::toggleSelectMode);
    header->addWidget(selectButton_);
    spinner_ = new ProgressSpinner(18);
    spinner_->setObjectName(QStringLiteral("galleryUploading"));
    // Hidden explicitly before the first refresh(), which reads this state to decide whether the
    // add button shows.
    spinner_->hide();
    header->addWidget(spinner_);
    add_ = new QPushButton(i18n::tr("prod.addImages"));
    add_->setObjectName(QStringLiteral("galleryAdd"));
    add_->setProperty("variant", QStringLiteral("text"));
    add_->setAccessibleName(add_->text());
    add_->setIcon(icons::icon(QStringLiteral("add_photo_alternate"), &T::accent));
    connect(add_, &QPushButton::clicked, this, &ProductGallery::addRequested);
    header->addWidget(add_);

    selectionBar_ = new QWidget;
    selectionBar_->setObjectName(QStringLiteral("gallerySelectionBar"));
    auto *bar = new QHBoxLayout(selectionBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    selectionCount_ = namedLabel(QStringLiteral("gallerySelCount"), 12.5, QFont::Normal, selectionBar_);
    bar->addWidget(selectionCount_);
    // Builds the two text buttons of the bar. The click handler copies the flag, because it runs
    // long after this lambda's arguments are gone.
    const auto textButton = [this, bar](const char *name, const QString &text, bool all) {
        auto *button = new QPushButton(text);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(text);
        button->setProperty("variant", QStringLiteral("text"));
        connect(button, &QPushButton::clicked, this, [this, all] { selectAll(all); });
        bar->addWidget(button);
    };
    textButton("gallerySelAll", i18n::tr("pai.selAll"), true);
    bar->addWidget(plainLabel(QStringLiteral("·"), 12.5));
    textButton("gallerySelNone", i18n::tr("pai.selNone"), false);
    bar->addStretch(1);
    // The label holds the number of picked entries, so showSelection() writes it.
    batchButton_ = new QPushButton(icons::icon(QStringLiteral("auto_fix_high"), QColor(Qt::white)), QString());
    batchButton_->setObjectName(QStringLiteral("galleryBatchEdit"));
    connect(batchButton_, &QPushButton::clicked, this, &ProductGallery::batchEditRequested);
    bar->addWidget(batchButton_);
    column->addWidget(selectionBar_);

    // The empty state is itself a button that asks for pictures, just as the add button does.
    emptyBox_ = new QPushButton;
    emptyBox_->setObjectName(QStringLiteral("galleryEmpty"));
    emptyBox_->setAccessibleName(i18n::tr("prod.addImages"));
    emptyBox_->setIcon(icons::icon(QStringLiteral("image"), &T::muted));
    emptyBox_->setIconSize(QSize(32, 32));
    emptyBox_->setFixedHeight(kEmptyHeight);
    emptyBox_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; "
                                            "border-radius: 10px; }")
                                 .arg(theme::css(T::border)));
    connect(emptyBox_, &QPushButton::clicked, this, &ProductGallery::addRequested);
    column->addWidget(emptyBox_);

    strip_ = new QScrollArea;
    strip_->setObjectName(QStringLiteral("galleryStrip"));
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setWidgetResizable(true);
    // The strip scrolls sideways: its height is fixed a little above that of a tile.
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setFixedHeight(kTileSide + 14);
    auto *content = new QWidget;
    tiles_ = ui::bareRow(content, kTileGap);
    strip_->setWidget(content);
    column->addWidget(strip_);
    // Has to stay last: refresh() uses the widgets made above, and their pointers have no initial
    // value before that.
    refresh();
}

void ProductGallery::setEntries(QList<GalleryEntry> entries)
{
    entries_ = std::move(entries);
    // The selection holds pointers to the old entries and is matched by pointer, so it would find
    // nothing in the new list yet still be counted.
    selected_.clear();
    refresh();
}

void ProductGallery::append(const QString &url)
{
    // The flag and the position are worked out before the entry joins the list: the first picture
    // sees an empty list and gets true and 0, the third gets false and 2.
    auto entry = std::make_shared<Json>(Json::object());
    (*entry)["media_type"] = "image";
    (*entry)["media_url"] = url;
    (*entry)["is_primary"] = entries_.isEmpty();
    (*entry)["sort_order"] = entries_.size();
    entries_.append(entry);
    refresh();
}

void ProductGallery::setPrimary(int index)
{
    // Writes the flag on each entry, which clears the former primary in the same pass. The index
    // must lie within the list, or no entry ends up primary.
    for (qsizetype i = 0; i < entries_.size(); ++i)
        (*entries_.at(i))["is_primary"] = i == index;
    refresh();
}

void ProductGallery::removeImage(int index)
{
    if (index < 0 || index >= entries_.size())
        return;
    // Holding the pointer keeps the entry alive after it leaves the list, for the two checks that
    // follow.
    const GalleryEntry gone = entries_.takeAt(index);
    selected_.removeAll(gone);
    // With A (primary), B and C, removing A makes B primary, while removing C changes no flag.
    // Removing the last picture leaves nothing to mark.
    if (isPrimary(gone) && !entries_.isEmpty())
        (*entries_.first())["is_primary"] = true;
    refresh();
}

void ProductGallery::toggleSelectMode()
{
    selectMode_ = !selectMode_;
    if (!selectMode_)
        selected_.clear();
    refresh();
}

void ProductGallery::toggleSelected(const GalleryEntry &entry)
{
    // Compares the shared pointers and not the JSON, so two uploads of the same address are picked
    // separately.
    if (selected_.contains(entry))
        selected_.removeAll(entry);
    else
        selected_.append(entry);
    refresh();
}

void ProductGallery::selectAll(bool all)
{
    selected_.clear();
    // Copies the pointers, so the selection still refers to the gallery's own entries.
    if (all)
        selected_ = entries_;
    refresh();
}

QList<GalleryEntry> ProductGallery::selection() const
{
    // Walks the gallery and not the selection, whose order is that of the clicks: picking C and
    // then A gives A, C.
    QList<GalleryEntry> inOrder;
    for (const GalleryEntry &entry : entries_) {
        if (selected_.contains(entry))
            inOrder.append(entry);
    }
    return inOrder;
}

void ProductGallery::setUploading(bool uploading)
{
    spinner_->setVisible(uploading);
    // The same rule as in refresh(): no add button during an upload or in select mode.
    add_->setVisible(!uploading && !selectMode_);
}

void ProductGallery::refresh()
{
    // deleteLater() is needed because a refresh is often started by a button inside one of these
    // tiles; deleting it here would destroy the sender in the middle of its own signal. The layout
    // item itself can go at once.
    while (QLayoutItem *item = tiles_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < int(entries_.size()); ++i)
        tiles_->addWidget(tile(i));
    // The stretch takes the spare width, so that a few tiles stay together at the left.
    tiles_->addStretch(1);
    emptyBox_->setVisible(entries_.isEmpty());
    strip_->setVisible(!entries_.isEmpty());
    // isVisibleTo() asks whether the spinner would show if the gallery did. Plain isVisible() is
    // false while the form is still hidden, and would bring the add button back during an upload.
    add_->setVisible(!spinner_->isVisibleTo(this) && !selectMode_);
    showSelection();
}

void ProductGallery::showSelection()
{
    // With fewer than two pictures there is no group to pick, so the mode is not offered.
    selectButton_->setVisible(entries_.size() >= 2);
    selectButton_->setText(i18n::tr(selectMode_ ? "pai.selDone" : "pai.selMode"));
    selectButton_->setAccessibleName(selectButton_->text());
    selectButton_->setIcon(icons::icon(selectMode_ ? QStringLiteral("close") : QStringLiteral("check_box"),
                                       selectMode_ ? QColor(Qt::white) : T::accent));
    selectButton_->setProperty("variant", selectMode_ ? QString() : QStringLiteral("text"));
    // Qt does not apply style sheet rules again when a property changes, so the button has to be
    // repolished to take on the new variant.
    selectButton_->style()->unpolish(selectButton_);
    selectButton_->style()->polish(selectButton_);
    selectionBar_->setVisible(selectMode_);
    const QString count = QString::number(selected_.size());
    selectionCount_->setText(i18n::tr("pai.selCount").replace(QStringLiteral("{n}"), count));
    batchButton_->setText(i18n::tr("pai.batchBtn").replace(QStringLiteral("{n}"), count));
    batchButton_->setAccessibleName(batchButton_->text());
    // A batch edit needs at least one picked entry.
    batchButton_->setEnabled(!selected_.isEmpty());
}

QWidget *ProductGallery::tile(int index)
{
    // A copy of the pointer, because the click handler below keeps it beyond this call.
    const GalleryEntry entry = entries_.at(index);
    const bool primary = isPrimary(entry);
    const bool picked = selected_.contains(entry);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("galleryTile"));
    tile->setFixedSize(kTileSide, kTileSide);
    tile->setAccessibleName(i18n::tr("prod.images") + QStringLiteral(" ") + QString::number(index + 1));
    // Primary and picked tiles share the accent border; in select mode the mark in the corner
    // tells them apart.
    const bool accented = primary || picked;
    tile->setStyleSheet(QStringLiteral("QFrame#galleryTile { border: %1px solid %2; border-radius: 10px; }")
                            .arg(accented ? 2 : 1)
                            .arg(theme::css(accented ? T::accent : T::border)));
    auto *fill = new QVBoxLayout(tile);
    // The margin of 2 on each side leaves room for the border and gives the picture its 92 by 92
    // pixels (96 - 4).
    fill->setContentsMargins(2, 2, 2, 2);
    NetworkImageOptions options;
    options.radius = 8;
    options.description = tile->accessibleName();
    const QString url = ProductArea::mediaUrl(models::textAt(*entry, "media_url"));
    fill->addWidget(new NetworkImage(QUrl(url), QSize(kTileSide - 4, kTileSide - 4), options));

    // In select mode the whole tile is the click target, and the early return leaves out the
    // corner buttons, so nothing can be removed or starred by a stray click.
    if (selectMode_) {
        auto *mark = new QLabel(tile);
        mark->setObjectName(QStringLiteral("galleryPicked"));
        mark->setFixedSize(22, 22);
        mark->move(6, 6);
        mark->setStyleSheet(picked ? QStringLiteral("background: %1; border-radius: 5px;").arg(theme::css(T::accent))
                                   : QStringLiteral("background: rgba(0,0,0,0.35); border: 1.5px solid white; "
                                                    "border-radius: 5px;"));
        if (picked)
            mark->setPixmap(icons::icon(QStringLiteral("check"), Qt::white).pixmap(18, 18));
        mark->setAlignment(Qt::AlignCenter);
        // Captures the entry and not its position, since the selection is kept by entry.
        connect(HoverFeedback::attach(tile, 10), &HoverFeedback::clicked, this,
                [this, entry] { toggleSelected(entry); });
        return tile;
    }
    const QColor white(Qt::white);
    QToolButton *remove = onCorner(tile,
                                   ui::iconButton(QStringLiteral("galleryRemove"), QStringLiteral("close"),
                                                  i18n::tr("common.delete"), white, kCornerIcon),
                                   QPoint(kTileSide - kCornerButton - 4, 4));
    // A position is enough here and below: removing, appending or replacing entries rebuilds the
    // tiles with new numbers.
    connect(remove, &QToolButton::clicked, this, [this, index] { removeImage(index); });
    const QString primaryLabel = i18n::tr("locations.primary");
    QToolButton *star = primary ? ui::iconButton(QStringLiteral("galleryPrimary"), QStringLiteral("star"),
                                                 primaryLabel, &T::accent, kCornerIcon)
                                : ui::iconButton(QStringLiteral("galleryPrimary"), QStringLiteral("star_border"),
                                                 primaryLabel, white, kCornerIcon);
    // 96 - 24 - 4 = 68, so the star sits at (4, 68), the remove button at (68, 4) and the wand at
    // (4, 4).
    onCorner(tile, star, QPoint(4, kTileSide - kCornerButton - 4));
    QToolButton *wand = onCorner(tile,
                                 ui::iconButton(QStringLiteral("galleryAiEdit"), QStringLiteral("auto_fix_high"),
                                                i18n::tr("pai.btn"), white, kCornerIcon),
                                 QPoint(4, 4));
    connect(wand, &QToolButton::clicked, this, [this, index] { Q_EMIT editRequested(index); });
    connect(star, &QToolButton::clicked, this, [this, index] { setPrimary(index); });
    if (primary) {
        auto *badge = new QLabel(QStringLiteral("PRIMARY"), tile);
        badge->setObjectName(QStringLiteral("galleryPrimaryBadge"));
        badge->setTextFormat(Qt::PlainText);
        badge->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 8px; font-weight: 700; "
                                            "border-radius: 4px; padding: 1px 4px;")
                                 .arg(theme::css(T::accent)));
        // The badge must have its final size before move(), which measures from its right and
        // bottom edges.
        badge->adjustSize();
        badge->move(kTileSide - badge->width() - 5, kTileSide - badge->height() - 6);
    }
    return tile;
}
