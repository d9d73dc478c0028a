#pragma once
// The live palette, the named themes and the application look built from them.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>

// The ten colours a theme is made of.
struct ThemePalette {
    QColor bg;          // page background
    QColor sidebar;     // sidebar background
    QColor card;        // cards, dialogs, sheets
    QColor cardHover;   // hovered cards, popup menus, snack bars
    QColor field;       // filled inputs, chips
    QColor border;      // borders, dividers, outlines
    QColor text;        // main text
    QColor muted;       // secondary text and icons
    QColor accent;      // primary accent, buttons, focus
    QColor accentDark;  // darker accent, containers
};

struct AppThemeDef {
    QString name;   // lower-case words joined by "-"
    ThemePalette palette;
    bool isLight = false;
};

// The live palette that views paint with. Holds "dark" until a theme is applied.
class T
{
public:
    static QColor bg;
    static QColor sidebar;
    static QColor card;
    static QColor cardHover;
    static QColor field;
    static QColor border;
    static QColor text;
    static QColor muted;
    static QColor accent;
    static QColor accentDark;
    static bool isDark;

    // Copies the named theme (or the first one, for an unknown name) into the statics.
    static void applyNamed(const QString &name);
};

// The fixed status colours that mean the same in every theme: danger, warning,
// success, the violet of scheduled items and the grey of neutral ones.
namespace palette {
inline const QColor red = QColor::fromRgb(0xEF4444);
inline const QColor amber = QColor::fromRgb(0xF59E0B);
inline const QColor green = QColor::fromRgb(0x22C55E);
inline const QColor violet = QColor::fromRgb(0x8B5CF6);
inline const QColor grey = QColor::fromRgb(0x6B7280);
} // namespace palette

namespace theme {

// Colour roles of the application look, in Material 3 terms.
struct ColorScheme {
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor error;
    QColor outline;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surfaceContainerHighest;
};

// Everything the application object is styled with.
struct AppTheme {
    bool dark = true;
    ColorScheme scheme;
    QPalette palette;
    QString styleSheet;
};

// The 24 themes in list order: lookup takes the first match, else the first entry.
const QList<AppThemeDef> &themes();
const AppThemeDef &themeByName(const QString &name);

// The colour roles of the palette now in `T`.
ColorScheme colorScheme();

// Applies the named palette to `T` and builds the look from it.
AppTheme buildAppThemeNamed(const QString &name);
// Styles the whole application with a built look; open widgets restyle at once.
void applyToApp(const AppTheme &theme);

// The cursor of every button: the hand, or the arrow while disabled.
QCursor clickCursor(bool enabled);

// `color` with its alpha replaced by `opacity` (0 to 1).
QColor withOpacity(const QColor &color, double opacity);
// A colour as a style-sheet value, alpha included ("#AARRGGBB").
QString css(const QColor &color);
// How much larger than the usual default the system font is (1 at the usual size or
// below): every text size of the look is multiplied by it.
double textScale();
// The application font at a size in device-independent pixels (fractions kept),
// scaled with the system font.
QFont font(double pixels, QFont::Weight weight = QFont::Normal);
// The system's fixed-width font at that size (keys, identifiers, code).
QFont monoFont(double pixels, QFont::Weight weight = QFont::Normal);

} // namespace theme
