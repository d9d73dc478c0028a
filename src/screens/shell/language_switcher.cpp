/*
 * A button that shows the current language's flag and opens a menu of the available languages.
 * Choosing one only calls L10n; the flag and tooltip here change when refresh() is called.
 */
#include "screens/shell/language_switcher.h"

#include "i18n/i18n.h"
#include "screens/shell/picker_menu.h"
#include "screens/shell/shell_parts.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/glyph.h"
#include "ui/hover_feedback.h"
#include "widgets/lang_flag.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace shell {

LanguageSwitcher::LanguageSwitcher(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("shellLanguageSwitcher"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(theme::clickCursor(true));
    auto *row = ui::paddedRow(this, {8, 0, 6, 0}, 2);
    flag_ = LangFlag::rectangular(L10n::currentLang(), this);
    // Keeps the flag from taking the button's clicks and hover.
    flag_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(flag_);
    row->addWidget(new Glyph(QStringLiteral("expand_more"), 16, &T::muted, this));
    setFixedHeight(36);
    connect(this, &QAbstractButton::clicked, this, &LanguageSwitcher::openMenu);
}

void LanguageSwitcher::refresh()
{
    flag_->setCode(L10n::currentLang());
    // The constructor sets no tooltip, so the first one comes from here.
    setTip(this, i18n::tr("settings.language"));
}

void LanguageSwitcher::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPainterPath shape;
    // Inset by 2 pixels above and below, the feedback is 32 high in the 36 pixel button.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 8, 8);
    HoverFeedback::paint(p, shape, T::text, underMouse(), isDown());
}

void LanguageSwitcher::openMenu()
{
    // Built anew at each opening, so the marked option follows the language current at that time.
    auto *menu = new PickerMenu(this, QStringLiteral("shellLanguageMenu"), 0, 480);
    for (const UiLanguage &language : L10n::languages()) {
        auto *flag = LangFlag::rectangular(language.code);
        flag->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The code is captured by value because the loop's reference ends before a choice is made;
        // L10n is looked up, and may be null, only at that point.
        menu->addOption(QStringLiteral("languageOption-") + language.code, flag, language.nativeName, 14,
                        language.code == L10n::currentLang(), 48, 16, [code = language.code] {
                            if (L10n *l10n = L10n::instance())
                                l10n->setLanguage(code);
                        });
    }
    menu->popupUnder(this);
}

} // namespace shell
