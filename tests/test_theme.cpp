// The palette, the named themes and the application look built from them.
#include "test_main.h"
#include "theme.h"

#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

QList<QColor> colorsOfT()
{
    return {T::bg, T::sidebar, T::card, T::cardHover, T::field,
            T::border, T::text, T::muted, T::accent, T::accentDark};
}

QList<QColor> colorsOf(const ThemePalette &p)
{
    return {p.bg, p.sidebar, p.card, p.cardHover, p.field, p.border, p.text, p.muted, p.accent, p.accentDark};
}

void fillT(const QColor &c)
{
    T::bg = T::sidebar = T::card = T::cardHover = T::field = c;
    T::border = T::text = T::muted = T::accent = T::accentDark = c;
}

QColor pixelAt(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF());
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before anything applies a theme.
    void initTestCase()
    {
        QVERIFY(T::isDark);
        QCOMPARE(colorsOfT(), colorsOf(theme::themeByName(QStringLiteral("dark")).palette));
        QCOMPARE(T::bg, QColor(0x15171D));
    }

    void listOrderAndKinds()
    {
        const auto &defs = theme::themes();
        QCOMPARE(defs.size(), 24);
        QCOMPARE(defs.front().name, QStringLiteral("light"));
        QCOMPARE(defs.at(1).name, QStringLiteral("dark"));
        QCOMPARE(defs.last().name, QStringLiteral("blush"));
        static const QRegularExpression namePattern(QStringLiteral("^[a-z]+(-[a-z]+)*$"));
        QStringList names;
        for (qsizetype i = 0; i < defs.size(); ++i) {
            const AppThemeDef &def = defs.at(i);
            QVERIFY2(namePattern.match(def.name).hasMatch(), qPrintable(def.name));
            QVERIFY2(!names.contains(def.name), qPrintable(def.name));
            names.append(def.name);
            // "light" and the last eleven are light, "dark" to "aurora" dark.
            QCOMPARE(def.isLight, i == 0 || i >= 13);
        }
    }

    void applyNamedSetsEveryColour_data()
    {
        QTest::addColumn<QString>("name");
        for (const AppThemeDef &def : theme::themes())
            QTest::newRow(qPrintable(def.name)) << def.name;
    }

    void applyNamedSetsEveryColour()
    {
        QFETCH(QString, name);
        const AppThemeDef &def = theme::themeByName(name);
        QCOMPARE(def.name, name);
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
        QTest::newRow("capitalised") << QStringLiteral("Dark");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown") << QStringLiteral("sepia");
        QTest::newRow("padded") << QStringLiteral(" dark");
    }

    void unknownNameFallsBackToLight()
    {
        QFETCH(QString, name);
        QCOMPARE(theme::themeByName(name).name, QStringLiteral("light"));
        T::applyNamed(QStringLiteral("nord"));
        const theme::AppTheme look = theme::buildAppThemeNamed(name);
        QVERIFY(!look.dark);
        QVERIFY(!T::isDark);
        QCOMPARE(colorsOfT(), colorsOf(theme::themes().front().palette));
    }

    void schemeFollowsTheDarkFlag()
    {
        const theme::AppTheme light = theme::buildAppThemeNamed(QStringLiteral("light"));
        QVERIFY(!light.dark);
        QCOMPARE(light.scheme.primaryContainer, theme::withOpacity(QColor(0x2563EB), 0.12));
        QCOMPARE(light.scheme.onPrimaryContainer, QColor(0x2563EB));
        QCOMPARE(light.scheme.errorContainer, theme::withOpacity(QColor(0xEF4444), 0.10));
        QCOMPARE(light.scheme.onErrorContainer, QColor(0xEF4444));
        QCOMPARE(light.palette.color(QPalette::Window), QColor(0xF4F6F9));

        const theme::AppTheme dark = theme::buildAppThemeNamed(QStringLiteral("dark"));
        QVERIFY(dark.dark);
        QCOMPARE(dark.scheme.primaryContainer, theme::withOpacity(QColor(0x2563EB), 0.25));
        QCOMPARE(dark.scheme.onPrimaryContainer, QColor(Qt::white));
        QCOMPARE(dark.scheme.secondaryContainer, theme::withOpacity(QColor(0x3B82F6), 0.28));
        QCOMPARE(dark.scheme.surface, QColor(0x1E222B));
        QCOMPARE(dark.scheme.surfaceContainerHighest, QColor(0x242935));
    }

    void styleSheetHasNoOpenPlaceholders()
    {
        const QString sheet = theme::buildAppThemeNamed(QStringLiteral("ocean")).styleSheet;
        static const QRegularExpression token(QStringLiteral(R"(\{[\w.@]+\})"));
        QVERIFY2(!token.match(sheet).hasMatch(), qPrintable(token.match(sheet).captured()));
        QVERIFY(sheet.contains(QStringLiteral("#ff06b6d4")));   // the ocean accent
    }

    void switchingThemeRestylesAnOpenWidget()
    {
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
        QWidget window;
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

        const QPoint inCard = card->geometry().center();
        const QPoint inButton = button->geometry().topLeft() + QPoint(6, button->height() / 2);
        QCOMPARE(pixelAt(&window, inCard), QColor(0xFFFFFF));
        QCOMPARE(pixelAt(&window, inButton), QColor(0x3B82F6));

        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("ocean")));
        QCOMPARE(pixelAt(&window, inCard), QColor(0x0A2935));
        QCOMPARE(pixelAt(&window, inButton), QColor(0x06B6D4));
        QCOMPARE(pixelAt(&window, QPoint(2, 2)), QColor(0x061A24));
    }

    void buttonsShowTheClickCursorUnlessDisabled()
    {
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
        QPushButton button(QStringLiteral("Save"));
        button.ensurePolished();
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        button.setEnabled(false);
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
        button.setEnabled(true);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    }
};

KELO_TEST_MAIN(TestTheme)
#include "test_theme.moc"
