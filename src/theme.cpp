/*
 * Turns a table of named colour sets into the look of the whole application. T::applyNamed()
 * copies one theme's colours into the statics of T, buildTheme() reads those statics to make the
 * colour roles, the QPalette and the stylesheet, and applyToApp() puts the result on qApp. T has
 * to be filled first, since the builders take their theme colours from it and not from an
 * argument. Two event filters stay on qApp afterwards: one keeps button cursors in step with the
 * enabled state, the other rebuilds the look from T when the application font changes. Stylesheet
 * text sizes go through font(), so they grow with the system font.
 */
#include "theme.h"

#include "ui/focus_ring.h"
#include "ui/wheel_guard.h"
#include "ui/accessible_control.h"
#include "ui/enter_key.h"
#include "ui/style_rule_cache.h"
#include "ui/tab_order.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <string_view>

namespace {

// One theme as compile-time data. The colours are matched to ThemePalette by position alone, and a
// row with fewer than ten values still compiles, its missing colours becoming 0, which is black.
struct ThemeRow {
    std::string_view name;
    bool isLight;
    std::array<QRgb, 10> colors;   // in ThemePalette order
};

// Row order carries meaning: the first row is what themeByName() returns for an unknown name, and
// the second is the palette T starts with. New rows belong after those two. Names must be unique,
// because the lookup stops at the first match.
constexpr ThemeRow kThemes[] = {
    {"light", true, {0xF4F6F9, 0xFFFFFF, 0xFFFFFF, 0xEDF1F6, 0xF1F4F8, 0xD9DEE7, 0x1A1D23, 0x667085, 0x3B82F6, 0x2563EB}},
    {"dark", false, {0x15171D, 0x181B22, 0x1E222B, 0x242935, 0x1B1F27, 0x2A303C, 0xE7EAF0, 0x8B93A3, 0x3B82F6, 0x2563EB}},
    {"ocean", false, {0x061A24, 0x0A2935, 0x0A2935, 0x133847, 0x133847, 0x1D4456, 0xE0F7FF, 0x7BA3B8, 0x06B6D4, 0x0891B2}},
    {"forest", false, {0x0A1410, 0x122318, 0x122318, 0x1A3326, 0x1A3326, 0x1F3D2C, 0xECFDF5, 0x86B09A, 0x10B981, 0x059669}},
    {"royal", false, {0x0F0A1F, 0x1A1130, 0x1A1130, 0x251A45, 0x251A45, 0x382454, 0xF5F3FF, 0xA89BC4, 0xA855F7, 0x9333EA}},
    {"midnight", false, {0x050816, 0x0A0F24, 0x0A0F24, 0x111933, 0x111933, 0x1F2845, 0xE6EBFF, 0x6B7A99, 0x3B82F6, 0x2563EB}},
    {"cyberpunk", false, {0x0A0014, 0x14001F, 0x14001F, 0x1F0033, 0x1F0033, 0x2D0A47, 0xF5E6FF, 0xB59EC7, 0xEC4899, 0xDB2777}},
    {"dracula", false, {0x282A36, 0x383A4C, 0x383A4C, 0x44475A, 0x44475A, 0x44475A, 0xF8F8F2, 0xC4C4D0, 0xBD93F9, 0x9580D4}},
    {"nord", false, {0x2E3440, 0x3B4252, 0x3B4252, 0x434C5E, 0x434C5E, 0x4C566A, 0xECEFF4, 0xD8DEE9, 0x88C0D0, 0x5E81AC}},
    {"slate", false, {0x0F172A, 0x1E293B, 0x1E293B, 0x334155, 0x334155, 0x334155, 0xF1F5F9, 0x94A3B8, 0x06B6D4, 0x0891B2}},
    {"mocha", false, {0x1C1410, 0x2A1F17, 0x2A1F17, 0x3D2E22, 0x3D2E22, 0x4A3828, 0xF5EDE0, 0xC0A896, 0xD4A574, 0xA8855A}},
    {"crimson", false, {0x1A0A0D, 0x2A1118, 0x2A1118, 0x3D1A23, 0x3D1A23, 0x4A1D28, 0xFDF4F5, 0xC9A4AC, 0xDC2626, 0xB91C1C}},
    {"aurora", false, {0x0A0F1C, 0x131B2E, 0x131B2E, 0x1C2640, 0x1C2640, 0x1F2D4D, 0xECFEFF, 0x94A3B8, 0x10B981, 0x059669}},
    {"rose-gold", true, {0xFDF2F4, 0xFFFFFF, 0xFFFFFF, 0xFCE8EC, 0xFCE8EC, 0xF5CDD5, 0x1F1213, 0x7A5560, 0xE11D48, 0xBE123C}},
    {"solarized", true, {0xFDF6E3, 0xFFFFFF, 0xFFFFFF, 0xF5EED0, 0xF5EED0, 0xEEE8D5, 0x073642, 0x586E75, 0xB58900, 0x93720B}},
    {"mint", true, {0xF0FDF4, 0xFFFFFF, 0xFFFFFF, 0xDCFCE7, 0xDCFCE7, 0xBBF7D0, 0x0F1F17, 0x4D6B5A, 0x059669, 0x047857}},
    {"sky", true, {0xF0F9FF, 0xFFFFFF, 0xFFFFFF, 0xE0F2FE, 0xE0F2FE, 0xBAE6FD, 0x0C2540, 0x475569, 0x0284C7, 0x0369A1}},
    {"lavender", true, {0xFAF5FF, 0xFFFFFF, 0xFFFFFF, 0xF3E8FF, 0xF3E8FF, 0xE9D5FF, 0x1F1338, 0x6B5694, 0x7C3AED, 0x6D28D9}},
    {"sand", true, {0xFEF9F0, 0xFFFFFF, 0xFFFFFF, 0xFEF3E2, 0xFEF3E2, 0xFDE9C8, 0x1F1610, 0x78604A, 0xD97706, 0xB45309}},
    {"pearl", true, {0xF8F7FA, 0xFFFFFF, 0xFFFFFF, 0xF0EEF5, 0xF0EEF5, 0xE0DBE8, 0x1A1625, 0x5A4F70, 0x6B46C1, 0x553C9A}},
    {"matcha", true, {0xF7FAF3, 0xFFFFFF, 0xFFFFFF, 0xECF3E0, 0xECF3E0, 0xD6E3BC, 0x1A2010, 0x5A6745, 0x65A30D, 0x4D7C0F}},
    {"champagne", true, {0xFAF8F0, 0xFFFFFF, 0xFFFFFF, 0xF5F1E0, 0xF5F1E0, 0xEDE4C5, 0x1F1810, 0x6B5A3A, 0xCA8A04, 0xA16207}},
    {"glacier", true, {0xF0F7FA, 0xFFFFFF, 0xFFFFFF, 0xE1EDF3, 0xE1EDF3, 0xC5DDE6, 0x0C1F24, 0x475569, 0x0E7490, 0x155E75}},
    {"blush", true, {0xFDF2F8, 0xFFFFFF, 0xFFFFFF, 0xFCE7F3, 0xFCE7F3, 0xF9C5DC, 0x2A0A1F, 0x7A4A6A, 0xDB2777, 0xBE185D}},
};

// Adding or removing a row means changing this count, and the "24 themes" in the header with it.
// It also guarantees a non-empty list, which themeByName() needs for its fallback.
static_assert(std::size(kThemes) == 24);
static_assert(kThemes[1].name == "dark", "T starts out with the second row");

// The look's text sizes hold up to the largest usual default UI font of the desktops
// (11 pt at 96 dpi); a larger system font scales every one of them alike.
constexpr double kUsualSystemFontPixels = 11.0 * 96.0 / 72.0;

// Falls back to 96 when there is no primary screen, so the conversions between points and pixels
// have a usable divisor even then.
double logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// The QColor constructor from a QRgb ignores the alpha byte and makes an opaque colour, so the
// table can hold plain 0xRRGGBB values.
QColor startColor(int index) { return QColor(kThemes[1].colors[size_t(index)]); }

// Positional initialisation: index 0 becomes bg, index 9 accentDark. Reordering the fields of
// ThemePalette without reordering every row would silently swap colours, as all ten have the same
// type.
ThemePalette paletteOf(const ThemeRow &row)
{
    const auto c = [&row](int i) { return QColor(row.colors[size_t(i)]); };
    return {c(0), c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8), c(9)};
}

const QColor kWhite(0xFFFFFF);
// This and kError stay the same in every theme. They repeat the values of palette::violet and
// palette::red in theme.h, so a change to one does not reach the other.
const QColor kSecondary(0x8B5CF6);
const QColor kError(0xEF4444);

// Takes the theme colours from T, so `dark` has to agree with the palette T holds now. The flag
// itself only picks the container opacities and the colours of the text on them.
theme::ColorScheme buildScheme(bool dark)
{
    theme::ColorScheme s;
    s.primary = T::accent;
    s.onPrimary = kWhite;
    s.secondary = kSecondary;
    s.surface = T::card;
    s.onSurface = T::text;
    s.onSurfaceVariant = T::muted;
    s.error = kError;
    s.outline = T::border;
    // The containers are translucent tints, so what lies beneath shows through. Dark looks get
    // about twice the opacity of light ones, here 0.25 against 0.12, and white text in place of
    // the darker accent.
    s.primaryContainer = theme::withOpacity(T::accentDark, dark ? 0.25 : 0.12);
    s.onPrimaryContainer = dark ? kWhite : T::accentDark;
    s.secondaryContainer = theme::withOpacity(T::accent, dark ? 0.28 : 0.14);
    s.onSecondaryContainer = dark ? kWhite : T::accentDark;
    s.errorContainer = theme::withOpacity(kError, dark ? 0.18 : 0.10);
    s.onErrorContainer = dark ? kWhite : kError;
    s.surfaceContainerHighest = T::cardHover;
    return s;
}

// Covers what is drawn from the palette and not from a stylesheet rule. The colours come from T,
// as in buildScheme().
QPalette buildPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, T::bg);
    p.setColor(QPalette::WindowText, T::text);
    p.setColor(QPalette::Base, T::field);
    p.setColor(QPalette::AlternateBase, T::cardHover);
    p.setColor(QPalette::ToolTipBase, T::cardHover);
    p.setColor(QPalette::ToolTipText, T::text);
    p.setColor(QPalette::PlaceholderText, T::muted);
    p.setColor(QPalette::Text, T::text);
    p.setColor(QPalette::Button, T::card);
    p.setColor(QPalette::ButtonText, T::text);
    p.setColor(QPalette::BrightText, kWhite);
    p.setColor(QPalette::Light, T::cardHover);
    p.setColor(QPalette::Midlight, T::border);
    p.setColor(QPalette::Mid, T::border);
    p.setColor(QPalette::Dark, T::border);
    p.setColor(QPalette::Shadow, T::border);
    p.setColor(QPalette::Highlight, T::accent);
    p.setColor(QPalette::HighlightedText, kWhite);
    p.setColor(QPalette::Link, T::accent);
    p.setColor(QPalette::LinkVisited, T::accentDark);
    // setColor() without a group writes all groups at once, so the disabled colours have to come
    // after the calls above; placed earlier they would be overwritten with the normal text colour.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, T::muted);
    return p;
}

// The application stylesheet. {name} is a colour of the look, {name@N} the same
// colour at N % opacity, {Npx} a font size in device-independent pixels, and
// {chevron...} the file of an arrow drawn in the muted colour.
const char kStyleSheet[] = R"(
QWidget { color: {text}; }
QMainWindow, QWidget[kind="page"] { background: {bg}; }
QDialog { background: {card}; }
QToolTip { background: {cardHover}; color: {text}; border: 1px solid {border}; padding: 4px 6px; }

QFrame[kind="card"] { background: {card}; border: 1px solid {border}; border-radius: 12px; }
QFrame[kind="sidebar"] { background: {sidebar}; }
QFrame[kind="divider"] { background: {border}; border: none; }
QLabel[kind="appBarTitle"] { color: {text}; font-size: {19px}; font-weight: 700; }
QLabel[kind="muted"] { color: {muted}; }

QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox {
    background: {field}; color: {text}; border: 1px solid {border}; border-radius: 9px;
    padding: 6px 10px; selection-background-color: {accent}; selection-color: {white};
}
QComboBox { padding-right: 30px; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
    border-color: {accent};
}
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QAbstractSpinBox:disabled,
QComboBox:disabled { color: {muted}; }
QComboBox::drop-down {
    subcontrol-origin: padding; subcontrol-position: center right; border: none; width: 28px;
}
QComboBox::down-arrow { image: url("{chevronDown}"); width: 12px; height: 12px; }
QComboBox::down-arrow:disabled { image: url("{chevronDownOff}"); }
QComboBox QAbstractItemView {
    background: {cardHover}; color: {text}; border: 1px solid {border};
    selection-background-color: {accent@22}; selection-color: {text};
}
QCheckBox, QRadioButton { color: {text}; spacing: 8px; }
QAbstractButton, QComboBox, QTabBar { outline: none; }

QPushButton {
    background: {accent}; color: {white}; border: none; border-radius: 9px;
    padding: 15px 22px; min-height: 16px; font-size: {13.5px}; font-weight: 600;
}
QPushButton:hover, QPushButton:pressed { background: {accentDark}; }
QPushButton:disabled { background: {text@12}; color: {text@38}; }
QPushButton[variant="text"] {
    background: transparent; color: {accent}; padding: 12px 16px; min-height: 18px;
}
QPushButton[variant="text"]:hover { background: {accent@8}; }
QPushButton[variant="text"]:pressed { background: {accent@12}; }
QPushButton[variant="text"]:disabled { background: transparent; color: {text@38}; }
QPushButton[variant="outlined"] {
    background: transparent; color: {text}; border: 1px solid {border}; padding: 14px 21px;
}
QPushButton[variant="outlined"]:hover { background: {text@8}; }
QPushButton[variant="outlined"]:pressed { background: {text@12}; }
QPushButton[variant="outlined"]:disabled { background: transparent; color: {text@38}; }

/* The toolkit's own dialogs: the default button filled, the others outlined. */
QFileDialog QPushButton, QColorDialog QPushButton {
    background: transparent; color: {text}; border: 1px solid {border}; padding: 14px 21px;
}
QFileDialog QPushButton:hover, QColorDialog QPushButton:hover { background: {text@8}; }
QFileDialog QPushButton:default, QColorDialog QPushButton:default {
    background: {accent}; color: {white}; border: none; padding: 15px 22px;
}
QFileDialog QPushButton:default:hover, QColorDialog QPushButton:default:hover { background: {accentDark}; }
QFileDialog QPushButton:disabled, QColorDialog QPushButton:disabled {
    background: {text@12}; color: {text@38}; border: none; padding: 15px 22px;
}

/* The file dialog's lists and the plain grids of rows (an import's preview), drawn as the cards are. */
QFileDialog QAbstractItemView, QTableView[kind="grid"] {
    background: {card}; color: {text}; border: 1px solid {border}; border-radius: 8px;
    selection-background-color: {accent@22}; selection-color: {text}; gridline-color: {border};
}
QFileDialog QHeaderView::section, QTableView[kind="grid"] QHeaderView::section {
    background: {field}; color: {muted}; border: none; border-bottom: 1px solid {border};
    border-right: 1px solid {border}; padding: 6px 10px; font-weight: 600;
}
QTableView[kind="grid"] QTableCornerButton::section { background: {field}; border: none; }
QFileDialog QLabel { color: {text}; }

QPushButton[segment] {
    background: transparent; color: {text}; border: 1px solid {border}; border-radius: 0;
    padding: 7px 14px; min-height: 20px; font-size: {13px}; font-weight: 500;
}
QPushButton[segment]:hover { background: {text@8}; }
QPushButton[segment]:checked { background: {secondaryContainer}; color: {onSecondaryContainer}; }
QPushButton[segment="first"] { border-top-left-radius: 18px; border-bottom-left-radius: 18px; }
QPushButton[segment="middle"], QPushButton[segment="last"] { border-left: none; }
QPushButton[segment="last"] { border-top-right-radius: 18px; border-bottom-right-radius: 18px; }
QPushButton[segment="only"] { border-radius: 18px; }

QToolButton { background: transparent; border: none; border-radius: 6px; padding: 4px; }
QToolButton:hover { background: {text@8}; }
QToolButton:pressed { background: {text@12}; }
QToolButton#modalClose { background: {field@85}; border-radius: 13px; padding: 5px; }
QPushButton::menu-indicator, QToolButton::menu-indicator { image: none; width: 0; height: 0; }

QTabWidget::pane { border: none; border-top: 1px solid {border}; top: -1px; }
QTabBar { background: transparent; qproperty-drawBase: 0; }
QTabBar::tab {
    background: transparent; color: {muted}; border: none; border-bottom: 2px solid transparent;
    padding: 10px 16px; font-size: {14px}; font-weight: 600;
}
QTabBar::tab:hover { color: {text}; background: {text@6}; }
QTabBar::tab:selected { color: {accent}; border-bottom-color: {accent}; }
QTabBar::tab:disabled { color: {muted@50}; }
QTabBar::tear { image: none; width: 0; }
QTabBar QToolButton { background: {card}; border: 1px solid {border}; border-radius: 6px; padding: 2px; }
QTabBar QToolButton::left-arrow { image: url("{chevronLeft}"); width: 12px; height: 12px; }
QTabBar QToolButton::right-arrow { image: url("{chevronRight}"); width: 12px; height: 12px; }

QMenu {
    background: {cardHover}; color: {text}; border: 1px solid {border}; border-radius: 10px;
    padding: 6px 0; font-size: {14px};
}
QMenu::item { padding: 8px 18px; background: transparent; }
QMenu::item:selected { background: {accent@14}; }
QMenu::separator { height: 1px; background: {border}; margin: 4px 0; }

QProgressBar { background: {field}; border: none; border-radius: 2px; color: {text}; text-align: center; }
QProgressBar::chunk { background: {accent}; border-radius: 2px; }

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: {muted@45}; border-radius: 3px; min-height: 24px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: {card}; }
QCalendarWidget QToolButton { color: {text}; font-weight: 600; padding: 4px 8px; }
QCalendarWidget QAbstractItemView {
    background: {card}; color: {text}; selection-background-color: {accent}; selection-color: {white};
}
QCalendarWidget QAbstractItemView:disabled { color: {muted@50}; }

QFrame#routeFrame { background: {card}; border-radius: 14px; }
QFrame#routeFrame[sheet="true"] {
    border-top-left-radius: 16px; border-top-right-radius: 16px;
    border-bottom-left-radius: 0; border-bottom-right-radius: 0;
}
DialogShell { background: {card}; }
ElidedLabel#dialogShellTitle { color: {text}; font-size: {16px}; font-weight: 700; }
SnackBar { background: {cardHover}; border: 1px solid {border}; border-radius: 8px; }
SnackBar QLabel { color: {text}; font-size: {14px}; }
)";

// An arrow head pointing down, turned for the other directions.
QString chevronSvg(const QColor &color, int degrees)
{
    // The drawing is turned about its centre (6, 6): 0 points down, 90 left and -90 right. The
    // stroke is written as #RRGGBB, which has no room for alpha, so the opacity goes into its own
    // attribute with two decimals.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"12\" "
                          "viewBox=\"0 0 12 12\"><path transform=\"rotate(%1 6 6)\" d=\"M2.5 4.5 6 8l3.5-3.5\" "
                          "fill=\"none\" stroke=\"%2\" stroke-opacity=\"%3\" stroke-width=\"1.7\" "
                          "stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>")
        .arg(degrees)
        .arg(color.name(QColor::HexRgb))
        .arg(color.alphaF(), 0, 'f', 2);
}

// The stylesheet names its images by file: each arrow is written once per colour
// into a folder that lasts as long as the process.
QString chevronFile(const QColor &color, int degrees)
{
    // Created on the first call and removed with its files when statics are destroyed at exit, so
    // the paths must not be stored beyond the process.
    static QTemporaryDir folder;
    // Colour with alpha and angle together make the name, so the normal and the half-transparent
    // arrow of one theme get separate files. For "dark" the first is chevron-ff8b93a3-0.svg;
    // mid(1) drops the "#".
    const QString path = folder.filePath(QStringLiteral("chevron-%1-%2.svg")
                                             .arg(color.name(QColor::HexArgb).mid(1))
                                             .arg(degrees));
    // A file already there is reused, which makes switching back to an earlier theme cheap.
    if (folder.isValid() && !QFileInfo::exists(path)) {
        // QSaveFile puts the file in place only on commit(), so the exists() test above cannot
        // find a half-written arrow.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(chevronSvg(color, degrees).toUtf8());
            file.commit();
        }
    }
    // Returned even when nothing could be written; the look is still built, and its stylesheet
    // then names an image that does not exist.
    return path;
}

// Fills the tokens of kStyleSheet in one pass. The colours come from T, except the two container
// roles, which are taken from look.scheme; the scheme must therefore be set before this is called.
QString styleSheetFor(const theme::AppTheme &look)
{
    const QHash<QString, QString> files{
        {QStringLiteral("chevronDown"), chevronFile(T::muted, 0)},
        {QStringLiteral("chevronDownOff"), chevronFile(theme::withOpacity(T::muted, 0.5), 0)},
        {QStringLiteral("chevronLeft"), chevronFile(T::muted, 90)},
        {QStringLiteral("chevronRight"), chevronFile(T::muted, -90)},
    };
    // Each colour name used in kStyleSheet needs an entry here, or in `files` if it stands for an
    // image.
    const QHash<QString, QColor> colors{
        {QStringLiteral("bg"), T::bg},
        {QStringLiteral("sidebar"), T::sidebar},
        {QStringLiteral("card"), T::card},
        {QStringLiteral("cardHover"), T::cardHover},
        {QStringLiteral("field"), T::field},
        {QStringLiteral("border"), T::border},
        {QStringLiteral("text"), T::text},
        {QStringLiteral("muted"), T::muted},
        {QStringLiteral("accent"), T::accent},
        {QStringLiteral("accentDark"), T::accentDark},
        {QStringLiteral("white"), kWhite},
        {QStringLiteral("secondaryContainer"), look.scheme.secondaryContainer},
        {QStringLiteral("onSecondaryContainer"), look.scheme.onSecondaryContainer},
    };
    // Group 1 is a size, group 2 a name and group 3 an opacity in percent. The size comes first
    // because "13px" would also match as a name. The braces of ordinary rules are left alone,
    // since a token allows no space or punctuation such as ":" between its braces.
    static const QRegularExpression token(QStringLiteral(R"(\{(?:([\d.]+)px|(\w+)(?:@(\d+))?)\})"));
    const QString sheet = QString::fromUtf8(kStyleSheet);
    QString out;
    // End of the previous token in `sheet`. The text from there to the next match is copied
    // unchanged, and replacements go only to `out`, so they are never scanned for tokens
    // themselves.
    qsizetype last = 0;
    for (auto it = token.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(sheet).mid(last, m.capturedStart() - last);
        // Files are tried before colours because a chevron name matches the same group as a colour
        // name and would fail the assertion below.
        if (files.contains(m.captured(2))) {
            out += files.value(m.captured(2));
        } else if (m.hasCaptured(1)) {
            // Pixels become points through font(), so the sheet and fonts set in code agree. At 96
            // dpi with a usual system font {16px} becomes 12pt; a system font twice the usual size
            // makes it 24pt.
            out += QString::number(theme::font(m.captured(1).toDouble()).pointSizeF(), 'g', 6)
                   + QStringLiteral("pt");
        } else {
            Q_ASSERT_X(colors.contains(m.captured(2)), "theme", "unknown colour in the stylesheet");
            // With the "dark" palette {accent} gives #ff3b82f6, and {accent@22} gives #383b82f6,
            // as 22 % of 255 is 56, or hex 38.
            QColor color = colors.value(m.captured(2));
            if (m.hasCaptured(3))
                color = theme::withOpacity(color, m.captured(3).toInt() / 100.0);
            out += theme::css(color);
        }
        last = m.capturedEnd();
    }
    // Keeps the rules after the last token; without it the sheet would end in the middle of a
    // rule.
    out += QStringView(sheet).mid(last);
    return out;
}

// Builds from whatever T holds at the moment and changes nothing in it, so the font follower can
// call it again for the same theme.
theme::AppTheme buildTheme(bool dark)
{
    theme::AppTheme look;
    look.dark = dark;
    look.scheme = buildScheme(dark);
    look.palette = buildPalette();
    // Has to come last, because styleSheetFor() reads the container colours from look.scheme.
    look.styleSheet = styleSheetFor(look);
    return look;
}

// Gives every button the click cursor, and the arrow while it is disabled.
class ClickCursor final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Installed on qApp, so it sees the events of all widgets, including buttons created later. It
    // returns false in every case, leaving the event to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        // Polish arrives before a widget is first shown and sets the starting cursor;
        // EnabledChange also reaches a button whose parent was enabled or disabled. A cursor set
        // on a button before its Polish is replaced here.
        if (type == QEvent::Polish || type == QEvent::EnabledChange) {
            if (auto *button = qobject_cast<QAbstractButton *>(watched))
                button->setCursor(theme::clickCursor(button->isEnabled()));
        }
        return false;
    }
};

// Rebuilds the look when the system font changes: the sizes of its texts follow it.
class SystemFontFollower final : public QObject
{
public:
    using QObject::QObject;
    // The flag of the look last applied, written by applyToApp(). The colours need no copy, since
    // buildTheme() finds them in T.
    bool dark = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on qApp is also handed the events of other objects, so the receiver is checked
        // to keep the rebuild to the application's own notice.
        if (watched == qApp && event->type() == QEvent::ApplicationFontChange)
            theme::applyToApp(buildTheme(dark));
        return false;
    }
};

// One follower per application object: qApp owns it, and the QPointer turns null when it is
// destroyed, so a later application object would get a new one instead of a dangling pointer.
SystemFontFollower *fontFollower()
{
    static QPointer<SystemFontFollower> follower;
    if (!follower) {
        follower = new SystemFontFollower(qApp);
        qApp->installEventFilter(follower);
    }
    return follower;
}

// Pop-up menus take the platform's menu font unless told otherwise; they use the window's.
void menusInTheWindowFont()
{
    // Setting the font only when it differs keeps repeated calls of applyToApp() from changing
    // menu fonts that already match.
    const QFont window = QApplication::font();
    if (QApplication::font("QMenu") != window)
        QApplication::setFont(window, "QMenu");
}

void installClickCursor()
{
    // Guards against a second filter, since applyToApp() comes here on every theme or font change.
    // The QPointer clears itself when qApp deletes the filter.
    static QPointer<ClickCursor> filter;
    if (filter)
        return;
    filter = new ClickCursor(qApp);
    qApp->installEventFilter(filter);
}

} // namespace

// The statics start with the "dark" row, so widgets can paint before any theme is applied. kThemes
// is a compile-time constant and is ready whatever the order of initialisation.
QColor T::bg = startColor(0);
QColor T::sidebar = startColor(1);
QColor T::card = startColor(2);
QColor T::cardHover = startColor(3);
QColor T::field = startColor(4);
QColor T::border = startColor(5);
QColor T::text = startColor(6);
QColor T::muted = startColor(7);
QColor T::accent = startColor(8);
QColor T::accentDark = startColor(9);
bool T::isDark = !kThemes[1].isLight;

// Changes only the statics: code that paints from T sees the new colours at its next paint, while
// the palette and stylesheet of qApp stay as they were until applyToApp().
void T::applyNamed(const QString &name)
{
    const AppThemeDef &def = theme::themeByName(name);
    // Taken from the theme found, not from the name asked for: an unknown name resolves to "light"
    // and so gives isDark = false, even though T began as dark.
    isDark = !def.isLight;
    bg = def.palette.bg;
    sidebar = def.palette.sidebar;
    card = def.palette.card;
    cardHover = def.palette.cardHover;
    field = def.palette.field;
    border = def.palette.border;
    text = def.palette.text;
    muted = def.palette.muted;
    accent = def.palette.accent;
    accentDark = def.palette.accentDark;
}

namespace theme {

const QList<AppThemeDef> &themes()
{
    // Built once on first use and not changed afterwards, so the references handed out here and by
    // themeByName() stay valid until exit.
    static const QList<AppThemeDef> list = [] {
        QList<AppThemeDef> defs;
        for (const ThemeRow &row : kThemes) {
            // The length is passed along because a string_view does not promise a terminating
            // zero.
            defs.append({QString::fromLatin1(row.name.data(), qsizetype(row.name.size())),
                         paletteOf(row), row.isLight});
        }
        return defs;
    }();
    return list;
}

// The comparison is exact and case-sensitive: "nord" is found, while "Nord" falls through to the
// first entry.
const AppThemeDef &themeByName(const QString &name)
{
    const QList<AppThemeDef> &defs = themes();
    for (const AppThemeDef &def : defs) {
        if (def.name == name)
            return def;
    }
    return defs.front();
}

ColorScheme colorScheme() { return buildScheme(T::isDark); }

AppTheme buildAppThemeNamed(const QString &name)
{
    // Must precede buildTheme(), which would otherwise build the look from the previous palette.
    // Calling this therefore changes T even if the result is never applied.
    T::applyNamed(name);
    return buildTheme(T::isDark);
}

// Can be called repeatedly, for a new theme as well as from the font follower. It needs an
// existing QApplication, since filters, palette and stylesheet are all set on it.
void applyToApp(const AppTheme &look)
{
    installClickCursor();
    focus_ring::install();
    wheel_guard::install();
    enter_key::install();
    AccessibleControl::install();
    tab_order::install();
    // Stored before fonts, palette or sheet change, so a rebuild set off by a font change uses the
    // flag of this look and not the previous one.
    fontFollower()->dark = look.dark;
    menusInTheWindowFont();
    QApplication::setPalette(look.palette);
    // Setting a stylesheet on the application restyles its widgets, which is costly, so an
    // identical sheet is skipped.
    if (qApp->styleSheet() != look.styleSheet)
        qApp->setStyleSheet(look.styleSheet);
    style_rule_cache::install();
}

QCursor clickCursor(bool enabled)
{
    // Function statics, so the cursors are made at the first call and not during program start,
    // when no application object exists yet.
    static const QCursor hand(Qt::PointingHandCursor);
    static const QCursor arrow(Qt::ArrowCursor);
    return enabled ? hand : arrow;
}

// Alpha comes first, the order Qt's stylesheets read in an eight-digit colour; CSS on the web puts
// it last.
QString css(const QColor &color) { return color.name(QColor::HexArgb); }

// Replaces the alpha and does not multiply it: applying 0.5 twice still gives 0.5.
QColor withOpacity(const QColor &color, double opacity)
{
    QColor c = color;
    c.setAlphaF(float(opacity));
    return c;
}

// A system font of 9 pt at 96 dpi is 12 px, below the usual 14.67, and gives 1; one of 22 pt is
// 29.33 px and gives 2. Texts thus grow with a large font but never shrink with a small one.
double textScale()
{
    const QFont system = QGuiApplication::font();
    // pixelSize() is -1 for a font set in points, and then the size is worked out from the points
    // and the screen's dpi.
    const double pixels = system.pixelSize() > 0 ? system.pixelSize() : system.pointSizeF() * logicalDpi() / 72.0;
    return std::max(1.0, pixels / kUsualSystemFontPixels);
}

// Family and style come from the application font, while its size enters only through textScale().
// With 14 pixels, a scale of 1 and 96 dpi the result is 10.5 pt; at a scale of 2 it is 21 pt.
QFont font(double pixels, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    f.setPointSizeF(pixels * textScale() * 72.0 / logicalDpi());
    f.setWeight(weight);
    return f;
}

// The scale follows the application font, not the size of the fixed-width font, so code and normal
// text asked for at the same pixel size get the same point size.
QFont monoFont(double pixels, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(pixels * textScale() * 72.0 / logicalDpi());
    f.setWeight(weight);
    return f;
}

} // namespace theme
