/*
 * Turns a click into a change of theme and keeps the button's icon in step with the current one. A
 * click builds a fresh menu from the theme list, and picking an option hands its name to AppState.
 * The icon and tip are set in refresh() alone, so a change of theme or language reaches the button
 * through another call of it.
 */
#include "screens/shell/theme_picker.h"

#include "i18n/i18n.h"
#include "screens/shell/picker_menu.h"
#include "state/app_state.h"
#include "theme.h"

#include <QPainter>

namespace shell {

namespace {

const QColor kSwatchBorder = QColor::fromRgbF(0, 0, 0, 0.18f);

// "rose-gold" -> "Rose Gold".
QString themeLabel(const QString &name)
{
    // A doubled or trailing hyphen yields an empty word. It has no first letter to raise, so the
    // loop steps over it and the join keeps its blank.
    QStringList words = name.split(QLatin1Char('-'));
    for (QString &word : words) {
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

// The gradient disc of a theme in the theme menu.
class ThemeSwatch final : public QWidget
{
public:
    ThemeSwatch(const AppThemeDef &def, QWidget *parent = nullptr)
        : QWidget(parent), accent_(def.palette.accent), background_(def.palette.bg)
    {
        setFixedSize(16, 16);
        // Mouse events pass through the disc to its parent, so a click on the disc is not
        // swallowed here.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, accent_);
        gradient.setColorAt(1, background_);
        p.setBrush(gradient);
        p.setPen(QPen(kSwatchBorder, 0.5));
        // Half the 0.5 pen lies outside the path, so the 0.25 inset keeps the outline within the
        // 16 by 16 widget.
        p.drawEllipse(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
    }

private:
    QColor accent_;
    QColor background_;
};

} // namespace

ThemePicker::ThemePicker(QWidget *parent)
    : IconButton(QStringLiteral("light_mode"), 18, QStringLiteral("shellThemePicker"), parent)
{
    connect(this, &QAbstractButton::clicked, this, &ThemePicker::openMenu);
}

void ThemePicker::refresh()
{
    const QString current = themeName();
    const AppThemeDef &def = theme::themeByName(current);
    setIconName(def.isLight ? QStringLiteral("light_mode")
                            : current == u"dark" ? QStringLiteral("dark_mode") : QStringLiteral("palette"));
    setTip(this, i18n::tr("shell.theme"));
}

void ThemePicker::openMenu()
{
    auto *menu = new PickerMenu(this, QStringLiteral("shellThemeMenu"), 190, 480);
    const QString current = themeName();
    // The option's handler runs after openMenu() has returned, so it holds its own copy of the
    // name. `current` can be a reference because `add` is called within this function.
    const auto add = [menu, &current](const AppThemeDef &def) {
        menu->addOption(QStringLiteral("themeOption-") + def.name, new ThemeSwatch(def), themeLabel(def.name),
                        13, def.name == current, 36, 15, [name = def.name] {
                            if (AppState *state = AppState::instance())
                                state->setTheme(name);
                        });
    };
    const auto isDefault = [](const AppThemeDef &def) { return def.name == u"light" || def.name == u"dark"; };
    menu->addHeader(i18n::tr("shell.themeDefault"));
    add(theme::themeByName(QStringLiteral("light")));
    add(theme::themeByName(QStringLiteral("dark")));
    // Dark themes come first, then light ones. The two defaults are left out here, as they already
    // stand at the top.
    for (const bool light : {false, true}) {
        menu->addHeader(i18n::tr(light ? "shell.themeLight" : "shell.themeDark"));
        for (const AppThemeDef &def : theme::themes()) {
            if (def.isLight == light && !isDefault(def))
                add(def);
        }
    }
    menu->popupUnder(this);
}

} // namespace shell
