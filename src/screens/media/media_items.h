#pragma once
// How the media library shows one file: a square tile of the grid (its
// picture or the icon of its kind, its actions in a pill over the top right
// corner, its name and size under it) and a row of the list (a small picture
// or icon, name, kind, size and day, its actions at the end). A click
// anywhere else opens the file.

#include "models/media.h"

#include <functional>

class QWidget;

namespace media_items {

// The tiles are at most this wide, as many to a row as fit.
inline constexpr int kMaxTileWidth = 190;
inline constexpr int kGap = 12;
inline constexpr int kRowHeight = 60;

// The columns of tiles at most kMaxTileWidth wide in `width`.
int gridColumns(int width);

struct ItemActions {
    std::function<void()> open;
    std::function<void()> copy;
    std::function<void()> download;
    std::function<void()> remove;   // none: no delete button
};

QWidget *tile(const MediaFile &file, const ItemActions &actions, QWidget *parent);
QWidget *row(const MediaFile &file, const ItemActions &actions, QWidget *parent);

// The line under a tile's name: the type in capitals and the size.
QString tileDetails(const MediaFile &file);
// The line under a row's name: the kind as sent, the size and, when known, the day.
QString rowDetails(const MediaFile &file);

} // namespace media_items
