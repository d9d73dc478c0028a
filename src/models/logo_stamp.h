#pragma once
// The logo stamp the server lays on product pictures, as the settings map
// stores it: the main stamp (`product_image_logo_*`) and up to four extra
// stamps (`product_image_logo_extra`), each a position, a size in percent of
// the picture's width, an opacity in percent and a backdrop plate. Pure
// readers, bounded and never failing, the card's edits of the stamps, and
// the geometry its preview draws them with.

#include "utils/json.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace logo_stamp {

inline constexpr int kMinSize = 8;
inline constexpr int kMaxSize = 40;
inline constexpr int kDefaultSize = 18;
inline constexpr int kMinOpacity = 30;
inline constexpr int kMaxOpacity = 100;
inline constexpr int kOpacityStep = 5;
inline constexpr int kMaxExtras = 4;

// "top-left", "top-right", "center", "bottom-left", "bottom-right": also the
// order of every list of positions.
const QStringList &positions();
// "none", "blur", "light", "dark", in the order they are offered.
const QStringList &backdrops();
// "cset.image_logo_pos_" + the position with "-" as "_".
QString positionLabelKey(const QString &position);
QString backdropLabelKey(const QString &backdrop);

struct SizePreset {
    const char *name;   // "cset.image_logo_size_" + name
    int size;
};
// small 12, medium 18, large 25, xlarge 35.
const QList<SizePreset> &sizePresets();

// A number truncated, else the value's text read as an integer; the fallback
// (unclamped) when there is none, else the integer clamped to [min, max].
int clampInt(const Json &value, int min, int max, int fallback);
// The value when it is one of the positions exactly, else "bottom-right".
QString positionOf(const Json &value);
// The value when it is one of the backdrops exactly, else "none".
QString backdropOf(const Json &value);

struct Stamp {
    QString position;
    int size = kDefaultSize;
    int opacity = kMaxOpacity;
    QString backdrop = QStringLiteral("none");

    // {position, size, opacity, backdrop}, in this order.
    Json toJson() const;
    bool operator==(const Stamp &) const = default;
};

// A list of stamp objects, or a JSON text holding one: the objects at one of
// the positions, read leniently, at most kMaxExtras of them (positions may repeat).
QList<Stamp> parseExtras(const Json &value);
// The list as it is saved: a JSON array of stamp objects, never a text.
Json extrasJson(const QList<Stamp> &extras);

// The whole stamp setting of a map, and what the card does to it.
struct Settings {
    bool enabled = false;
    Stamp main{QStringLiteral("bottom-right")};
    QList<Stamp> extras;

    static Settings fromMap(const Json &map);

    // The positions neither the main stamp nor an extra (but the one at
    // `exceptIdx`) takes, in their fixed order.
    QStringList freePositions(int exceptIdx = -1) const;
    // What extra `index` can move to: the free positions and its own, in order.
    QStringList choicesOf(int index) const;
    bool canAddExtra() const;
    // Appends a default stamp at the first free position; false when none can be added.
    bool addExtra();
    // Moves the main stamp; an extra at that place is deleted. True when one was.
    bool placeMain(const QString &position);
};

// Where the preview draws a stamp on a picture `width` wide (height width / 1.5).
struct Placement {
    QRectF logo;    // the logo itself
    QRectF plate;   // the backdrop plate around it; empty for "none"
    qreal radius = 0;   // of the plate's corners
};
// The edge margin: 2.5 % of the width.
qreal edgeMargin(qreal width);
// The logo of `size` percent with the height `aspect` × its width, placed at
// `position` (any other text as "bottom-right") over `backdrop`.
Placement place(qreal width, const QString &position, int size, const QString &backdrop, qreal aspect);
// The "LOGO" placeholder: w / 3 high; its letters' size and spacing at width w.
inline constexpr qreal kPlaceholderAspect = 1.0 / 3.0;
qreal placeholderFontSize(qreal logoWidth);
qreal placeholderLetterSpacing(qreal logoWidth);

} // namespace logo_stamp
