// The palette, the named themes and the application look built from them.
#include "test_main.h"
#include "theme.h"
#include "ui/focus_ring.h"
#include "ui/plain_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A snapshot by value of the ten palette colours as T holds them now. The order must match
// colorsOf below, since the tests compare the two lists element by element; a colour added to one
// belongs at the same position in the other.
QList<QColor> colorsOfT()
{
    return {T::bg, T::sidebar, T::card, T::cardHover, T::field,
            T::border, T::text, T::muted, T::accent, T::accentDark};
}

QList<QColor> colorsOf(const ThemePalette &p)
{
    return {p.bg, p.sidebar, p.card, p.cardHover, p.field, p.border, p.text, p.muted, p.accent, p.accentDark};
}

// Gives all ten colours one value, so a colour that a later applyNamed leaves out still shows it.
// T::isDark is not touched; callers set it themselves.
void fillT(const QColor &c)
{
    T::bg = T::sidebar = T::card = T::cardHover = T::field = c;
    T::border = T::text = T::muted = T::accent = T::accentDark = c;
}

// The point is in the widget's logical coordinates, while the grabbed image is in device pixels.
// At a device pixel ratio of 2, QPoint(2, 2) therefore reads image pixel (4, 4).
QColor pixelAt(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF());
}

// Whether a colour is within a few steps of another in every channel.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    // The limit is inclusive: with the default tolerance, channels that differ by exactly 40 still
    // pass. Alpha is not compared.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of a rectangle of the image are near a colour.
int pixelsNear(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops. An empty rectangle has its bottom above its top and counts 0.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(image.pixelColor(x, y), color) ? 1 : 0;
    }
    return count;
}

// Needs a running application with a primary screen. The two conversions between points and pixels
// below both go through this value, so they cancel out on a screen of any density.
double logicalDpi() { return QGuiApplication::primaryScreen()->logicalDotsPerInchY(); }

// A QFont holds its size either in pixels or in points, and pixelSize() is -1 when it was set in
// points. A point is 1/72 inch, so 11 pt at 96 dpi gives 11 * 96 / 72 = 14.67 px.
double pixelsOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * logicalDpi() / 72.0;
}

// Sets the application font to a size in pixels for one scope, then puts the old one back.
class AppFontScope
{
public:
    // The old font is saved before the change. The size is set in points, which may be fractional,
    // whereas QFont takes only whole pixel sizes; 12 px at 96 dpi becomes 9 pt.
    explicit AppFontScope(double pixels) : saved_(QApplication::font())
    {
        QFont f = saved_;
        f.setPointSizeF(pixels * 72.0 / logicalDpi());
        QApplication::setFont(f);
    }
    // Also runs when a failed check returns early from the test, so the next data row starts from
    // the original font.
    ~AppFontScope() { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

} // namespace

// The colours in T, T::isDark and the application's look are shared by the whole process and are
// not restored between cases. A case that depends on them therefore applies the theme it needs
// first, and only initTestCase, which Qt Test runs before the other slots, can see the values T
// starts with.
class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before anything applies a theme.
    void initTestCase()
    {
        QVERIFY(T::isDark);
        // Before any theme is applied, T must already hold the dark palette, so code that reads a
        // colour early agrees with isDark.
        QCOMPARE(colorsOfT(), colorsOf(theme::themeByName(QStringLiteral("dark")).palette));
        // A fixed value, because the comparison above would still pass if T and the table changed
        // together.
        QCOMPARE(T::bg, QColor(0x15171D));
    }

    void listOrderAndKinds()
    {
        const auto &defs = theme::themes();
        QCOMPARE(defs.size(), 24);
        QCOMPARE(defs.front().name, QStringLiteral("light"));
        QCOMPARE(defs.at(1).name, QStringLiteral("dark"));
        QCOMPARE(defs.last().name, QStringLiteral("blush"));
        // Lower-case words joined by single hyphens: "rose-gold" matches, while "Dark" or a name
        // ending in a hyphen does not.
        static const QRegularExpression namePattern(QStringLiteral("^[a-z]+(-[a-z]+)*$"));
        QStringList names;
        // Position decides the kind: index 0 is light, 1 to 12 are dark and 13 to 23 are light,
        // which makes 1 + 12 + 11 = 24. A theme added to the table shifts these bounds and the
        // count above.
        for (qsizetype i = 0; i < defs.size(); ++i) {
            const AppThemeDef &def = defs.at(i);
            QVERIFY2(namePattern.match(def.name).hasMatch(), qPrintable(def.name));
            // Checked before the name is appended, or each name would find itself. Lookup goes by
            // name, so a duplicate could not be told from the first.
            QVERIFY2(!names.contains(def.name), qPrintable(def.name));
            names.append(def.name);
            // "light" and the last eleven are light, "dark" to "aurora" dark.
            QCOMPARE(def.isLight, i == 0 || i >= 13);
        }
    }

    void applyNamedSetsEveryColour_data()
    {
        QTest::addColumn<QString>("name");
        // One row per entry of the table, so a new theme is covered without a change here.
        for (const AppThemeDef &def : theme::themes())
            QTest::newRow(qPrintable(def.name)) << def.name;
    }

    void applyNamedSetsEveryColour()
    {
        QFETCH(QString, name);
        const AppThemeDef &def = theme::themeByName(name);
        // An unknown name yields the light theme instead of an error, so this makes sure that the
        // lookup really found the row's theme.
        QCOMPARE(def.name, name);
        // With an alpha of 4 the sentinel cannot equal an opaque colour. Together with the
        // inverted flag below, it exposes anything applyNamed fails to set.
        const QColor sentinel(1, 2, 3, 4);
        fillT(sentinel);
        T::isDark = def.isLight;   // the wrong way round
        T::applyNamed(name);
        QCOMPARE(T::isDark, !def.isLight);
        const QList<QColor> applied = colorsOfT();
        QCOMPARE(applied, colorsOf(def.palette));
        for (const QColor &c : applied) {
            QVERIFY(c != sentinel);
            QCOMPARE(c.alpha(), 255);
        }
    }

    void knownValues()
    {
        // Literal values from three themes catch a changed table entry, which the case above
        // cannot, as it takes its expected colours from the same table. The order light, dark,
        // light makes the flag change at each step.
        T::applyNamed(QStringLiteral("rose-gold"));
        QVERIFY(!T::isDark);
        QCOMPARE(T::accent, QColor(0xE11D48));
        T::applyNamed(QStringLiteral("nord"));
        QVERIFY(T::isDark);
        QCOMPARE(T::text, QColor(0xECEFF4));
        T::applyNamed(QStringLiteral("light"));
        QCOMPARE(T::bg, QColor(0xF4F6F9));
        QCOMPARE(T::muted, QColor(0x667085));
    }

    void unknownNameFallsBackToLight_data()
    {
        QTest::addColumn<QString>("name");
        // Names that come close to a real one: the lookup respects case and does not trim, so
        // neither "Dark" nor " dark" finds the dark theme.
        QTest::newRow("capitalised") << QStringLiteral("Dark");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown") << QStringLiteral("sepia");
        QTest::newRow("padded") << QStringLiteral(" dark");
    }

    void unknownNameFallsBackToLight()
    {
        QFETCH(QString, name);
        QCOMPARE(theme::themeByName(name).name, QStringLiteral("light"));
        // Starts from a dark theme so that the flag and the colours have to change. Starting from
        // light, the checks below would pass even if the fallback applied nothing.
        T::applyNamed(QStringLiteral("nord"));
        // Building a look also applies its palette to T, which the last two checks rely on; no
        // separate applyNamed is needed.
        const theme::AppTheme look = theme::buildAppThemeNamed(name);
        QVERIFY(!look.dark);
        QVERIFY(!T::isDark);
        QCOMPARE(colorsOfT(), colorsOf(theme::themes().front().palette));
    }

    void schemeFollowsTheDarkFlag()
    {
        const theme::AppTheme light = theme::buildAppThemeNamed(QStringLiteral("light"));
        QVERIFY(!light.dark);
        // In a light theme a container is a faint tint of its base colour, 12 % for primary and 10
        // % for error, and what stands on it takes the full base colour.
        QCOMPARE(light.scheme.primaryContainer, theme::withOpacity(QColor(0x2563EB), 0.12));
        QCOMPARE(light.scheme.onPrimaryContainer, QColor(0x2563EB));
        QCOMPARE(light.scheme.errorContainer, theme::withOpacity(QColor(0xEF4444), 0.10));
        QCOMPARE(light.scheme.onErrorContainer, QColor(0xEF4444));
        QCOMPARE(light.palette.color(QPalette::Window), QColor(0xF4F6F9));

        const theme::AppTheme dark = theme::buildAppThemeNamed(QStringLiteral("dark"));
        QVERIFY(dark.dark);
        QCOMPARE(dark.scheme.primaryContainer, theme::withOpacity(QColor(0x2563EB), 0.25));
        // In a dark theme the primary tint is stronger, 25 %, and what stands on it turns white
        // instead of taking the accent.
        QCOMPARE(dark.scheme.onPrimaryContainer, QColor(Qt::white));
        QCOMPARE(dark.scheme.secondaryContainer, theme::withOpacity(QColor(0x3B82F6), 0.28));
        QCOMPARE(dark.scheme.surface, QColor(0x1E222B));
        QCOMPARE(dark.scheme.surfaceContainerHighest, QColor(0x242935));
    }

    void styleSheetHasNoOpenPlaceholders()
    {
        const QString sheet = theme::buildAppThemeNamed(QStringLiteral("ocean")).styleSheet;
        // Matches braces around nothing but word characters, dots and @, such as "{accent}". An
        // ordinary rule block like "{ color: red; }" has blanks and a colon and is not taken for a
        // placeholder.
        static const QRegularExpression token(QStringLiteral(R"(\{[\w.@]+\})"));
        QVERIFY2(!token.match(sheet).hasMatch(), qPrintable(token.match(sheet).captured()));
        // Colours are written as #aarrggbb, so the opaque accent 06b6d4 has ff in front.
        QVERIFY(sheet.contains(QStringLiteral("#ff06b6d4")));   // the ocean accent
    }

    void switchingThemeRestylesAnOpenWidget()
    {
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
        QWidget window;
        // Set before the window is shown, because Qt does not evaluate a style sheet's property
        // selectors again by itself once a widget is polished.
        window.setProperty("kind", QStringLiteral("page"));
        auto *column = new QVBoxLayout(&window);
        auto *card = new QFrame;
        card->setProperty("kind", QStringLiteral("card"));
        card->setFixedSize(120, 60);
        auto *button = new QPushButton(QStringLiteral("Go"));
        column->addWidget(card);
        column->addWidget(button);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The geometry is read only after the window is exposed, when the layout has placed the
        // children. Both are direct children of the window, so their geometry is already in the
        // coordinates that pixelAt expects.
        const QPoint inCard = card->geometry().center();
        // Six pixels in from the left edge at half height, to hit the button's fill and not its
        // caption.
        const QPoint inButton = button->geometry().topLeft() + QPoint(6, button->height() / 2);
        QCOMPARE(pixelAt(&window, inCard), QColor(0xFFFFFF));
        QCOMPARE(pixelAt(&window, inButton), QColor(0x3B82F6));

        // The open widgets are neither recreated nor polished again here; applying the theme alone
        // has to repaint them.
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("ocean")));
        QCOMPARE(pixelAt(&window, inCard), QColor(0x0A2935));
        QCOMPARE(pixelAt(&window, inButton), QColor(0x06B6D4));
        // This corner lies in the layout's margin, outside both children, so it shows the page's
        // own background.
        QCOMPARE(pixelAt(&window, QPoint(2, 2)), QColor(0x061A24));
    }

    void dropDownsDrawTheirArrow_data()
    {
        QTest::addColumn<QString>("name");
        // One light and one dark theme, as the arrow has to stand out on both kinds of field.
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("nord") << QStringLiteral("nord");
    }

    void dropDownsDrawTheirArrow()
    {
        QFETCH(QString, name);
        theme::applyToApp(theme::buildAppThemeNamed(name));
        QComboBox combo;
        combo.addItem(QStringLiteral("Medium"));
        combo.resize(180, combo.sizeHint().height());
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        const QImage image = combo.grab().toImage();
        const qreal ratio = combo.devicePixelRatioF();
        // The last 28 px of the combo, trimmed to keep its border out of the count. At a width of
        // 180 the strip starts at 152 and the trimmed area covers x from 154 up to 178.
        const QRect arrowArea = QRect(QPoint(combo.width() - 28, 0), QSize(28, combo.height())).adjusted(2, 4, -2, -4);
        // The area is scaled to device pixels like the image. T::muted belongs to the row's theme,
        // as building the look has set it, and six pixels near it are enough for a thin, smoothed
        // arrow.
        QVERIFY2(pixelsNear(image, QRect(arrowArea.topLeft() * ratio, arrowArea.size() * ratio), T::muted) >= 6,
                 "no arrow in the drop-down's button");
    }

    // The focus of a control the keyboard reached is a solid ring in the accent colour
    // around it; the control itself draws no dotted rectangle, and a click shows no ring.
    void focusIsARingAroundTheControl_data()
    {
        QTest::addColumn<QString>("kind");
        // "outlined" and "text" are also the values given to the "variant" property; a filled
        // button is one without that property.
        QTest::newRow("filled button") << QStringLiteral("filled");
        QTest::newRow("outlined button") << QStringLiteral("outlined");
        QTest::newRow("text button") << QStringLiteral("text");
        QTest::newRow("tool button") << QStringLiteral("tool");
        QTest::newRow("check box") << QStringLiteral("check");
    }

    void focusIsARingAroundTheControl()
    {
        QFETCH(QString, kind);
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
        QWidget window;
        window.setProperty("kind", QStringLiteral("page"));
        window.setAttribute(Qt::WA_StyledBackground);
        auto *page = new QVBoxLayout(&window);
        auto *strip = new QWidget;
        page->addWidget(strip);
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);   // the ring must not be cut by the row's edge
        // Holds the focus at the start and is added before the control, so that a single Tab leads
        // from it to the control.
        auto *before = new QLineEdit;
        QAbstractButton *control = nullptr;
        if (kind == u"check") {
            control = new QCheckBox(QStringLiteral("Remember me"));
        } else if (kind == u"tool") {
            auto *tool = new QToolButton;
            tool->setText(QStringLiteral("More"));
            control = tool;
        } else {
            control = new QPushButton(QStringLiteral("Sign in"));
            if (kind != u"filled")
                control->setProperty("variant", kind);
        }
        // Makes every kind take the focus from Tab and from a click, whatever the default policy
        // of its class.
        control->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(before);
        row->addWidget(control);
        row->addStretch();
        window.resize(360, 80);
        window.show();
        // A widget has the keyboard focus only in the active window, so the focus checks below
        // must wait for the activation.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);
        // Taken while the line edit has the focus, to compare with the same control once it is
        // focused.
        const QImage unfocused = control->grab().toImage();

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(control->hasFocus());
        QCOMPARE(focus_ring::ringedWidget(), control);
        // No dotted rectangle inside a button; a check box also outlines its box.
        if (kind != u"check")
            QCOMPARE(control->grab().toImage(), unfocused);
        const QImage shot = window.grab().toImage();
        const qreal ratio = window.devicePixelRatioF();
        // The control sits in the strip and not directly in the window, so its position has to be
        // mapped. right() and bottom() are the last pixels inside, so moving 2 px outwards on any
        // side hits the second pixel outside the control.
        const QRect box(control->mapTo(&window, QPoint(0, 0)), control->size());
        for (const QPoint &outside : {QPoint(box.left() - 2, box.center().y()), QPoint(box.right() + 2, box.center().y()),
                                      QPoint(box.center().x(), box.top() - 2), QPoint(box.center().x(), box.bottom() + 2)}) {
            // The tolerance is wider than the default 40, so a smoothed ring pixel that blends
            // with the background still counts as accent.
            QVERIFY2(near(shot.pixelColor(outside * ratio), T::accent, 60),
                     qPrintable(QStringLiteral("no ring at %1,%2").arg(outside.x()).arg(outside.y())));
        }

        // The focus leaves the control first, so that the click is what brings it back.
        before->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(control, Qt::LeftButton);
        if (control->hasFocus())
            QVERIFY(!focus_ring::ringedWidget());

        // Focus moved by the program shows the ring only while the keyboard is in use.
        before->setFocus(Qt::OtherFocusReason);
        control->setFocus(Qt::OtherFocusReason);
        QVERIFY(!focus_ring::ringedWidget());   // the last input was the click
        // Shift alone counts as keyboard input, yet it neither moves the focus nor presses the
        // control. The focus then has to leave and return, because setFocus on a widget that
        // already has it changes nothing.
        QTest::keyClick(control, Qt::Key_Shift);
        before->setFocus(Qt::OtherFocusReason);
        control->setFocus(Qt::OtherFocusReason);
        QCOMPARE(focus_ring::ringedWidget(), control);
    }

    // Up to the usual desktop font the sizes hold; a larger system font scales them all alike.
    void textFollowsTheSystemFont_data()
    {
        // The usual default is 11 pt at 96 dpi.
        const double usual = 11.0 * 96.0 / 72.0;
        QTest::addColumn<double>("systemPixels");
        QTest::addColumn<double>("factor");
        // 12 px is less than the usual 14.67 px, yet the factor stays 1.0 and does not drop to
        // 0.82: a small system font never shrinks the text.
        QTest::newRow("small, 9 pt") << 12.0 << 1.0;
        QTest::newRow("usual, 11 pt") << usual << 1.0;
        // 14.67 * 1.5 = 22 px gives 1.5. Above the usual size the factor is the system size
        // divided by the usual one.
        QTest::newRow("half as large again") << usual * 1.5 << 1.5;
        QTest::newRow("twice as large") << usual * 2 << 2.0;
    }

    void textFollowsTheSystemFont()
    {
        QFETCH(double, systemPixels);
        QFETCH(double, factor);
        // Set before the theme is built and applied, so that both steps see this row's font size.
        AppFontScope scope(systemPixels);
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
        QCOMPARE(theme::textScale(), factor);
        // The limit of 0.05 rules out rounding to whole pixels: 11.5 at a factor of 1.5 is 17.25,
        // and a font of 17 px would be 0.25 off.
        for (const double pixels : {11.5, 13.5, 19.0})
            QVERIFY(qAbs(pixelsOf(theme::font(pixels, QFont::Bold)) - pixels * factor) < 0.05);

        // The stylesheet's sizes scale as well: a button's 13.5 px text.
        QPushButton button(QStringLiteral("Save"));
        // The button is never shown, so it has to be polished by hand; until then font() does not
        // include the style sheet's size.
        button.ensurePolished();
        QVERIFY2(qAbs(pixelsOf(button.font()) - 13.5 * factor) < 0.1, qPrintable(QString::number(pixelsOf(button.font()))));

        // A form caption grows with the field under it and shows its whole text.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *field = new QLineEdit;
        column->addWidget(ui::labeled(QStringLiteral("Go to page"), field));
        // Takes up the spare height, so that the caption keeps the height it asks for.
        column->addStretch();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *caption = window.findChild<QLabel *>();
        QVERIFY(caption);
        QCOMPARE(caption->buddy(), field);
        // Measured with the caption's own, already scaled font, so a caption that kept its old
        // size while its text grew would fail the next two checks.
        const QFontMetrics metrics(caption->font());
        QVERIFY(caption->width() >= metrics.horizontalAdvance(caption->text()));
        QVERIFY(caption->height() >= metrics.height());
        QVERIFY(qAbs(pixelsOf(caption->font()) - 12.5 * factor) < 0.05);
    }

    void buttonsShowTheClickCursorUnlessDisabled()
    {
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
        QPushButton button(QStringLiteral("Save"));
        // Polishing stands in for showing the button. From there on the cursor has to follow
        // setEnabled in both directions with no further call.
        button.ensurePolished();
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        button.setEnabled(false);
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
        button.setEnabled(true);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file; without it the meta-object code would be missing at link time.
KELO_TEST_MAIN(TestTheme)
#include "test_theme.moc"
