/*
 * Builds the widgets that stand for one media file, either a tile or a row, from the same few
 * helpers. Both take their picture or icon from visualOf(), their buttons from addActions() and
 * their click on the whole item from makeOpenable(). Nothing here keeps a reference to the file:
 * texts are set once and the actions are copied into the connections. A changed file therefore
 * needs a new widget.
 */
#include "screens/media/media_items.h"

#include "i18n/i18n.h"
#include "screens/media/media_kit.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCaptionHeight = 46;
constexpr int kThumb = 40;

// The small buttons of a file, named after it; each runs its action.
void addActions(QBoxLayout *line, const MediaFile &file, const media_items::ItemActions &actions, const QColor &color,
                int size)
{
    // The references captured here are used only while addActions() runs. What outlives it is the
    // copy of run that connect stores, and that goes with the button, which is the connection's
    // context.
    const auto add = [line, &file, &color, size](const char *name, const char *icon, const char *label,
                                                 const std::function<void()> &run) {
        QToolButton *button = ui::iconButton(QString::fromLatin1(name), QString::fromLatin1(icon),
                                             i18n::tr(QString::fromLatin1(label)), color, size);
        ui::nameForRow(button, file.displayName());
        QObject::connect(button, &QToolButton::clicked, button, run);
        line->addWidget(button);
    };
    add("mediaCopy", "content_copy", "common.copy", actions.copy);
    add("mediaDownload", "download", "common.download", actions.download);
    // An empty remove means no delete button. The other actions have no such check and must be
    // set, since calling an empty std::function throws.
    if (actions.remove)
        add("mediaDelete", "delete_outline", "common.delete", actions.remove);
}

// The icon of a file's kind, centred in a box of the field colour.
QWidget *typeBox(const MediaFile &file, int iconSize)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("mediaTypeIcon"));
    ui::centreOn(box, iconLabel(media_ui::typeIcon(file.mediaType), T::muted, iconSize));
    return box;
}

// What a tile or row shows of the file: its picture when it is an image with one, else its kind.
QWidget *visualOf(const MediaFile &file, QSize size, int radius, int iconSize)
{
    // An image without an address falls back to the icon too, so no request is made for an empty
    // address.
    if (!file.isImage() || file.pictureAddress().isEmpty())
        return typeBox(file, iconSize);
    NetworkImage *image = media_ui::picture(file.pictureAddress(), size, radius, file.displayName());
    image->setObjectName(QStringLiteral("mediaPicture"));
    return image;
}

// Makes a tile or row open the file on a click or Enter, named by the file.
void makeOpenable(QWidget *item, const MediaFile &file, const std::function<void()> &open, int radius)
{
    item->setAccessibleName(file.displayName());
    HoverFeedback *feedback = HoverFeedback::attach(item, radius);
    QObject::connect(feedback, &HoverFeedback::clicked, item, open);
}

} // namespace

namespace media_items {

// Rounds (width + gap) / (tile + gap) up, so that tiles stretched to fill the width never exceed
// the maximum. A width of 796 gives 808 / 202 = 4 columns of exactly 190 px; at 797 a fifth column
// is added and the tiles shrink to about 150 px. The gap is added to the width because n columns
// have only n - 1 gaps. A zero width still gives one column.
int gridColumns(int width) { return qMax(1, (width + kGap + kMaxTileWidth + kGap - 1) / (kMaxTileWidth + kGap)); }

QString tileDetails(const MediaFile &file) { return file.fileType.toUpper() + QStringLiteral(" · ") + media::fmtSize(file.fileSize); }

QString rowDetails(const MediaFile &file)
{
    // The parts are joined at the end, so a file without a date leaves no separator hanging after
    // its size.
    QStringList parts{file.mediaType, media::fmtSize(file.fileSize)};
    if (file.createdAt)
        parts.append(i18n::fmtShortDate(*file.createdAt));
    return parts.join(QStringLiteral(" · "));
}

// The picture and the buttons share one grid cell, with the caption in the row below. The
// caption's height is fixed and the picture takes what is left: a square tile of 150 px leaves 150
// - 46 = 104 px for it.
QWidget *tile(const MediaFile &file, const ItemActions &actions, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("mediaTile_%1").arg(file.id));
    tile->setAttribute(Qt::WA_StyledBackground);
    // The id in the object name keeps the rule to this one tile; its child widgets do not pick up
    // the background.
    tile->setStyleSheet(QStringLiteral("#mediaTile_%1 { background: %2; border-radius: 10px; }")
                            .arg(QString::number(file.id), theme::css(T::field)));
    auto *grid = new QGridLayout(tile);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // This is the size at the widest tile, 190 by 144 px; the expanding policy lets the layout
    // change it.
    QWidget *visual = visualOf(file, QSize(kMaxTileWidth, kMaxTileWidth - kCaptionHeight), 10, 42);
    visual->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(visual, 0, 0);

    // The actions over the picture's top right corner, a little in from its edges.
    auto *corner = new QWidget;
    auto *cornerLine = new QHBoxLayout(corner);
    cornerLine->setContentsMargins(0, 6, 6, 0);
    auto *pill = new QFrame;
    pill->setObjectName(QStringLiteral("mediaTileActions"));
    // A half-transparent black ground keeps the white icons readable on light and dark pictures
    // alike.
    pill->setStyleSheet(QStringLiteral("#mediaTileActions { background: rgba(0, 0, 0, 140); border-radius: 13px; }"));
    auto *pillLine = ui::paddedRow(pill, {4, 1, 4, 1}, 0);
    addActions(pillLine, file, actions, QColor(Qt::white), 15);
    cornerLine->addWidget(pill);
    // Added after the picture, so it lies on top of it. The alignment keeps it at its own size;
    // without it the widget would stretch over the whole cell and cover the picture.
    grid->addWidget(corner, 0, 0, Qt::AlignTop | Qt::AlignRight);

    auto *caption = new QWidget;
    caption->setFixedHeight(kCaptionHeight);
    auto *texts = ui::paddedColumn(caption, {9, 5, 9, 6}, 1);
    ElidedLabel *name = elidedLine(file.displayName(), 12.5, T::text, QFont::DemiBold);
    name->setObjectName(QStringLiteral("mediaTileName"));
    texts->addWidget(name);
    ElidedLabel *details = elidedLine(tileDetails(file), 11, T::muted);
    details->setObjectName(QStringLiteral("mediaTileDetails"));
    texts->addWidget(details);
    grid->addWidget(caption, 1, 0);
    makeOpenable(tile, file, actions.open, 10);
    return tile;
}

QWidget *row(const MediaFile &file, const ItemActions &actions, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("mediaRow_%1").arg(file.id));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#mediaRow_%1 { border-bottom: 1px solid %2; }")
                           .arg(QString::number(file.id), theme::css(T::border)));
    auto *line = ui::paddedRow(row, {12, 8, 8, 8}, 12);
    QWidget *visual = visualOf(file, QSize(kThumb, kThumb), 6, 26);
    // The fixed size keeps the texts of all rows at the same left edge, whether a row has a
    // picture or an icon. With the row's margins of 8 px above and below it needs 56 px, which
    // fits in kRowHeight.
    visual->setFixedSize(kThumb, kThumb);
    line->addWidget(visual);
    auto *texts = ui::columnIn(line, 2, 1);
    ElidedLabel *name = elidedLine(file.displayName(), 13.5, T::text, QFont::DemiBold);
    name->setObjectName(QStringLiteral("mediaRowName"));
    texts->addWidget(name);
    ElidedLabel *details = elidedLine(rowDetails(file), 12, T::muted);
    details->setObjectName(QStringLiteral("mediaRowDetails"));
    texts->addWidget(details);
    addActions(line, file, actions, T::muted, 18);
    // A radius of 0 matches the row's square corners, as 10 matches the tile's rounded ones.
    makeOpenable(row, file, actions.open, 0);
    return row;
}

} // namespace media_items
