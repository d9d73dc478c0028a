/*
 * Builds the four scrolling pages of the website editor out of cards, and ties their inputs to one
 * shared DynamicWebsiteArea. Inputs write either into the area's form through a FormText or a
 * lambda, or through the area's setters. The way back runs through callbacks registered with
 * SiteBindings, which read the area again and repaint the widget. Repeated rows are built by index
 * for a SiteRowList, and their handlers hold that index. Handlers use the area pointer long after
 * the builder has returned, so the area has to outlive what happens in the widgets.
 */
#include "screens/website/site_tabs.h"

#include "areas/dynamic_website/dynamic_website_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/website/site_kit.h"
#include "screens/website/site_pickers.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/switch_toggle.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/field_problems.h"
#include "widgets/web_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

namespace dw_tab_parts {

using site_kit::card;
using site_kit::cardTitle;
using site_kit::field;
using site_kit::flow;

// Keys of the row lists. The same text selects the list in the area's rows, addRow and setter
// calls and becomes part of the rows' object names, so a change here reaches both.
const QString kServices = QStringLiteral("services");
const QString kStats = QStringLiteral("stats");
const QString kGallery = QStringLiteral("gallery_images");
const QString kFaqs = QStringLiteral("faqs");
const QString kLinks = QStringLiteral("links");

QString tr(const char *key) { return i18n::tr(key); }

// Turns a pointer to a text member into a FormText: member(&SiteForm::phone) gives a function that
// returns form.phone by reference, for reading and for writing. The form is passed at each call,
// so no address inside it is stored.
FormText member(QString SiteForm::*text)
{
    return [text](SiteForm &form) -> QString & { return form.*text; };
}

// Like member, but for one key of a map in the form. operator[] adds an empty text when the key is
// missing, so even a read through it can create the entry. The reference should be used at once,
// as a later insert into the hash may move the entry.
FormText entry(QHash<QString, QString> SiteForm::*map, const QString &key)
{
    return [map, key](SiteForm &form) -> QString & { return (form.*map)[key]; };
}

// A text of a row in the content language, written into the row as typed.
QWidget *rowText(SiteBindings *bind, const QString &key, int index, const QString &field, const QString &hint,
                 int lines = 1)
{
    // The text is read once, while the field is built, and the index is fixed in the handler. The
    // field is right only as long as its row keeps that place in the list and the content language
    // stays the same, so it has to be built again after such a change.
    DynamicWebsiteArea *area = bind->area();
    const QString name = QStringLiteral("dwRow-") + key + u'-' + field + u'-' + QString::number(index);
    // Rows are spoken from 1: index 0 with the hint "Title" is announced as "Title 1".
    const QString spoken = hint + u' ' + QString::number(index + 1);
    const QString text = area->rowText(key, index, field);
    if (lines > 1) {
        auto *edit = new QPlainTextEdit(text);
        edit->setObjectName(name);
        edit->setPlaceholderText(hint);
        edit->setAccessibleName(spoken);
        // Tab moves on to the next field instead of putting a tab character into the text.
        edit->setTabChangesFocus(true);
        // Room for the wanted number of lines plus 16 pixels around them: with a line spacing of
        // 17, two lines give a height of 50.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 16);
        edit->setEnabled(bind->canEdit());
        // QPlainTextEdit has no signal for typing alone, and textChanged also fires for changes
        // made by code. The first text is passed to the constructor, before this connection, so
        // building the row writes nothing back.
        QObject::connect(edit, &QPlainTextEdit::textChanged, area, [area, edit, key, index, field] {
            area->setRowText(key, index, field, edit->toPlainText());
        });
        return edit;
    }
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(spoken);
    edit->setEnabled(bind->canEdit());
    // textEdited fires for the user's edits and not for setText, so only typed text reaches the
    // row.
    QObject::connect(edit, &QLineEdit::textEdited, area, [area, key, index, field](const QString &typed) {
        area->setRowText(key, index, field, typed);
    });
    return edit;
}

// A plain value of a row (an address, a suffix), written as typed.
QLineEdit *rowValue(SiteBindings *bind, const QString &key, int index, const QString &field, const QString &hint,
                    const QString &spoken)
{
    // Unlike rowText, this reads the stored row itself and writes with setRowValue, which takes no
    // part in the choice of content language here. The index must belong to an existing row.
    DynamicWebsiteArea *area = bind->area();
    const Json &row = area->rows(key).at(std::size_t(index));
    // The bytes made by toUtf8 live until the end of this statement, long enough for the lookup;
    // the pointer must not be kept for later.
    auto *edit = new QLineEdit(models::textAt(row, field.toUtf8().constData()));
    edit->setObjectName(QStringLiteral("dwRow-") + key + u'-' + field + u'-' + QString::number(index));
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(spoken + u' ' + QString::number(index + 1));
    edit->setEnabled(bind->canEdit());
    QObject::connect(edit, &QLineEdit::textEdited, area, [area, key, index, field](const QString &typed) {
        area->setRowValue(key, index, field, typed);
    });
    return edit;
}

// Puts cells side by side, aligned at the top so that a single-line field stays level with the
// first line of a taller neighbour. A cell without an entry in stretch gets 0, since QList::value
// returns the default past the end.
QWidget *line(const QList<QWidget *> &cells, const QList<int> &stretch)
{
    auto *box = new QWidget;
    auto *row = ui::bareRow(box, 8);
    for (int i = 0; i < cells.size(); ++i)
        row->addWidget(cells.at(i), stretch.value(i), Qt::AlignTop);
    return box;
}

QWidget *heading(const QString &text) { return plainLabel(text, 13.5, QFont::Bold); }

// ---- General --------------------------------------------------------------------

QWidget *siteCard(SiteBindings *bind)
{
    DynamicWebsiteArea *area = bind->area();
    auto *text = new QWidget;
    auto *column = ui::bareColumn(text, 6);
    column->addWidget(cardTitle(tr("dw.enable_title"), tr("dw.enable_text")));
    auto *status = ui::rowIn(column);
    QLabel *pill = namedLabel(QStringLiteral("dwStatus"), 12, QFont::DemiBold, nullptr);
    status->addWidget(pill);
    auto *link = new QPushButton;
    link->setObjectName(QStringLiteral("dwSiteLink"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; border: none;"
                                       " background: transparent; padding: 0; text-align: left; }")
                            .arg(theme::css(T::accent)));
    // The address is asked for at the click, so the link opens the area's current one and not the
    // text painted earlier.
    QObject::connect(link, &QPushButton::clicked, area, [area] { web_preview::openExternalUrl(area->siteUrl()); });
    status->addWidget(link);
    status->addStretch(1);
    QWidget *noDomain = site_kit::warning(QStringLiteral("dwNoDomainWarn"), tr("dw.no_domain_warn"));
    QWidget *takeover = site_kit::warning(QStringLiteral("dwTakeoverWarn"), tr("dw.takeover_warn"));
    column->addWidget(noDomain);
    column->addWidget(takeover);
    // The switch has no caption of its own, because the card's title stands beside it; the title
    // is set as its accessible name below instead.
    SwitchToggle *enabled = bind->toggle(QStringLiteral("dwEnabled"), QString(), [area] { return area->choices().enabled; },
                                         [area](bool on) { area->setEnabled(on); });
    enabled->setAccessibleName(tr("dw.enable_title"));
    // One callback, registered for the pill, refreshes the pill, the link and both warnings
    // together, since they depend on the same two facts: whether the site is on and whether it has
    // an address.
    bind->follow(pill, [area, pill, link, noDomain, takeover] {
        const bool on = area->choices().enabled;
        pill->setText(on ? tr("dw.status_on") : tr("dw.status_off"));
        QColor tint = palette::green;
        tint.setAlphaF(0.14);
        pill->setStyleSheet(on ? QStringLiteral("color: #16A34A; background: %1; border-radius: 8px; padding: 2px 8px;")
                                     .arg(theme::css(tint))
                               : QStringLiteral("color: %1; padding: 2px 8px;").arg(theme::css(T::muted)));
        const QString url = area->siteUrl();
        link->setText(url);
        link->setAccessibleName(tr("dw.open_site") + QStringLiteral(": ") + url);
        // The link and the missing domain warning exclude each other: an empty address hides the
        // link and shows the warning, any other does the reverse.
        link->setVisible(!url.isEmpty());
        noDomain->setVisible(url.isEmpty());
        // Both conditions are needed: with three classic pages the warning shows once the site is
        // switched on, and it stays away while the site is off or when the count is 0.
        takeover->setVisible(on && area->classicPagesCount() > 0);
    });
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text, 1);
    row->addWidget(enabled, 0, Qt::AlignTop);
    return card({box}, QStringLiteral("dwSiteCard"));
}

QWidget *addressCard(SiteBindings *bind)
{
    DynamicWebsiteArea *area = bind->area();
    // This switch writes straight into the form, while the one in the card above goes through
    // area->setEnabled.
    QWidget *active = bind->toggle(QStringLiteral("dwDomainActive"), tr("dw.domain_active"),
                                   [area] { return area->form().domainActive; },
                                   [area](bool on) { area->form().domainActive = on; });
    return card({cardTitle(tr("dw.domain_title"), tr("dw.domain_text")),
                 flow({field(tr("dw.domain_name_label"),
                             bind->line(QStringLiteral("dwDomain"), member(&SiteForm::domain), QStringLiteral("mycompany.am")),
                             260),
                       field(tr("dw.context_name_label"),
                             bind->line(QStringLiteral("dwContext"), member(&SiteForm::context), QStringLiteral("mycompany")),
                             260),
                       active}),
                 site_kit::note(tr("dw.domain_hint"))},
                QStringLiteral("dwAddressCard"));
}

QWidget *basicsCard(SiteBindings *bind)
{
    // These rows are made without the library button, so an address is typed or comes from an
    // upload. The background image of the layout card is the one that offers the library.
    const auto image = [bind](const char *name, QString SiteForm::*text) {
        return new SiteImageInput(bind, QString::fromLatin1(name), member(text), false);
    };
    // The hint is optional: the phone and the email pass none and get an empty placeholder.
    const auto plain = [bind](const char *name, QString SiteForm::*text, const QString &hint = QString()) {
        return bind->line(QString::fromLatin1(name), member(text), hint);
    };
    return card({cardTitle(tr("dw.basics_title")),
                 flow({field(tr("dw.logo_url"), image("dwLogo", &SiteForm::logo), 430),
                       field(tr("dw.favicon_url"), image("dwFavicon", &SiteForm::favicon), 430),
                       field(tr("dw.phone"), plain("dwPhone", &SiteForm::phone), 260),
                       field(tr("dw.email"), plain("dwEmail", &SiteForm::email), 260),
                       field(tr("dw.map_embed"),
                             plain("dwMapEmbed", &SiteForm::mapEmbed,
                                   QStringLiteral("https://www.google.com/maps/embed?pb=...")),
                             545),
                       field(tr("dw.ga_id"), plain("dwGaId", &SiteForm::gaId, QStringLiteral("G-XXXXXXXXXX")), 260),
                       field(tr("dw.fb_pixel"), plain("dwPixel", &SiteForm::pixel, QStringLiteral("1234567890")), 260),
                       field(tr("dw.og_image"), image("dwOgImage", &SiteForm::ogImage), 430)}),
                 site_kit::note(tr("dw.map_embed_hint"))},
                QStringLiteral("dwBasicsCard"));
}

// ---- Appearance -----------------------------------------------------------------

QString swatchStyle(const QString &colour, int radius)
{
    // A text that colourText rejects is replaced by the border colour, so a half-typed or empty
    // value is never put into the style sheet, where it could spoil the whole rule. The first arg
    // call fills %1 and %2 in one pass, the second fills the radius.
    const std::optional<QString> valid = dynamic_website::colourText(colour);
    return QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3px;")
        .arg(valid ? *valid : theme::css(T::border), theme::css(T::border))
        .arg(radius);
}

// A button made to look like a card. The click only tells the area which theme is wanted; the
// check mark, border and text colour are then set by the follow callback from choices().theme, so
// the cards agree with the area and not with their own last click.
QPushButton *themeCard(SiteBindings *bind, const SiteTheme &siteTheme)
{
    DynamicWebsiteArea *area = bind->area();
    auto *box = new QPushButton;
    box->setObjectName(QStringLiteral("dwTheme-") + siteTheme.id);
    box->setCheckable(true);
    // The card is checkable but shares no QButtonGroup here, so being the one chosen card comes
    // from comparing ids below.
    AccessibleControl::attachChoice(box);
    box->setCursor(Qt::PointingHandCursor);
    box->setFixedWidth(168);
    box->setEnabled(bind->canEdit());
    // The name is taken in the current interface language while the card is built; a later change
    // of language needs a new card.
    const QString name = siteTheme.displayName(L10n::currentLang());
    box->setAccessibleName(name);
    auto *column = ui::paddedColumn(box, {10, 10, 10, 10}, 7);
    auto *swatches = ui::rowIn(column, 4);
    for (const QString &colour : {siteTheme.primary, siteTheme.accent, siteTheme.background, siteTheme.text}) {
        auto *swatch = new QFrame;
        swatch->setFixedSize(22, 14);
        swatch->setStyleSheet(swatchStyle(colour, 3));
        swatches->addWidget(swatch);
    }
    swatches->addStretch(1);
    QLabel *label = plainLabel(name, 12.5, QFont::Bold);
    label->setObjectName(QStringLiteral("dwThemeName"));
    column->addWidget(label);
    // A button does not size itself by what it holds.
    box->setFixedHeight(column->sizeHint().height());
    // siteTheme is a reference to an element of the caller's list. The handlers live longer than
    // the loop that passes it, so they hold their own copy of the id.
    const QString id = siteTheme.id;
    QObject::connect(box, &QPushButton::clicked, area, [area, id] { area->setTheme(id); });
    bind->follow(box, [area, box, label, id] {
        // Of the cards, those whose id equals the area's choice become checked; an id that no card
        // has leaves all of them plain.
        const bool chosen = area->choices().theme == id;
        box->setChecked(chosen);
        // The accent at 6 percent opacity, so the chosen card is tinted but its name stays
        // readable.
        QColor wash = T::accent;
        wash.setAlphaF(0.06);
        box->setStyleSheet(chosen ? QStringLiteral("QPushButton { border: 2px solid %1; background: %2; border-radius: 10px; }")
                                        .arg(theme::css(T::accent), theme::css(wash))
                                  : QStringLiteral("QPushButton { border: 1px solid %1; background: %2; border-radius: 10px; }")
                                        .arg(theme::css(T::border), theme::css(T::bg)));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(chosen ? T::accent : T::text)));
    });
    return box;
}

// Selects which half of each pair is used, the choice, the theme's colour, the label and the
// setter, so that one function can serve both swatches.
enum class ColourRole { primary, accent };

// The swatch of one of the two colours; without a colour of its own it shows the theme's.
QWidget *colourField(SiteBindings *bind, ColourRole role)
{
    DynamicWebsiteArea *area = bind->area();
    const QString label = role == ColourRole::primary ? tr("dw.primary_color") : tr("dw.accent_color");
    auto *swatch = new QPushButton;
    swatch->setObjectName(role == ColourRole::primary ? QStringLiteral("dwPrimaryColor") : QStringLiteral("dwAccentColor"));
    swatch->setFixedSize(64, 30);
    swatch->setCursor(Qt::PointingHandCursor);
    swatch->setEnabled(bind->canEdit());
    // Works out the visible colour anew at each call: the user's own if there is one, otherwise
    // the chosen theme's for the same role. A swatch without its own colour therefore changes with
    // the theme, while one with its own keeps it.
    const auto shown = [area, role] {
        const std::optional<QString> own =
            role == ColourRole::primary ? area->choices().primaryColor : area->choices().accentColor;
        const SiteTheme chosen = area->chosenTheme();
        return own.value_or(role == ColourRole::primary ? chosen.primary : chosen.accent);
    };
    bind->follow(swatch, [swatch, shown, label] {
        // The app's button style would stretch it: the swatch keeps its own size.
        swatch->setStyleSheet(QStringLiteral("QPushButton { %1 min-width: 64px; max-width: 64px; min-height: 30px;"
                                             " max-height: 30px; padding: 0; }")
                                  .arg(swatchStyle(shown(), 6)));
        // The colour is otherwise only seen, so its text is given as the description for screen
        // readers.
        swatch->setAccessibleDescription(shown());
    });
    QObject::connect(swatch, &QPushButton::clicked, swatch, [swatch, area, role, shown, label] {
        // The coroutine lambda captures nothing on purpose: captures live in the lambda object,
        // which is gone when this click handler returns, while parameters are copied into the
        // coroutine's frame and stay valid across the wait. Anything new it needs after the
        // co_await should be passed as a parameter too.
        const auto ask = [](QPointer<QPushButton> from, DynamicWebsiteArea *target, ColourRole which, QString title,
                            QString current) -> QCoro::Task<> {
            const std::optional<QString> picked = co_await site_pickers::pickColour(from, title, current);
            // Nothing is written when the dialog was cancelled or when the swatch was deleted
            // while it was open. The QPointer turns null in the second case.
            if (!from || !picked)
                co_return;
            if (which == ColourRole::primary)
                target->setPrimaryColor(*picked);
            else
                target->setAccentColor(*picked);
        };
        // The dialog starts from the visible colour, so a swatch without its own colour opens on
        // the theme's. Cancelling keeps it without one; saving makes even that same colour the
        // user's own.
        utils::detached(ask(swatch, area, role, label, shown()), "site colour");
    });
    return field(label, swatch);
}

QWidget *themesCard(SiteBindings *bind)
{
    DynamicWebsiteArea *area = bind->area();
    QList<QWidget *> cards;
    // One card for each theme the area has at this moment; the list is not followed, so themes
    // that arrive later need the page to be built again.
    for (const SiteTheme &siteTheme : area->themes())
        cards.append(themeCard(bind, siteTheme));
    QPushButton *reset = ui::labelButton(QStringLiteral("dwResetColors"), tr("dw.reset_colors"), QStringLiteral("undo"),
                                         ui::ButtonFill::outlined);
    reset->setEnabled(bind->canEdit());
    // Clearing both choices makes the swatches fall back to the chosen theme's colours, whatever
    // theme that is. The theme itself is not changed.
    QObject::connect(reset, &QPushButton::clicked, area, [area] {
        area->setPrimaryColor(std::nullopt);
        area->setAccentColor(std::nullopt);
    });
    return card({cardTitle(tr("dw.theme_title"), tr("dw.theme_text")), flow(cards, 10),
                 flow({colourField(bind, ColourRole::primary), colourField(bind, ColourRole::accent), reset}, 14)},
                QStringLiteral("dwThemesCard"));
}

// Pairs a stored value with its translated label. The value goes out unchanged, so it must be
// exactly what the form holds; the label is translated once, when the list is built.
Choices choicesOf(const QList<std::pair<const char *, const char *>> &pairs)
{
    Choices out;
    for (const auto &[value, label] : pairs)
        out.append({QString::fromLatin1(value), tr(label)});
    return out;
}

QWidget *layoutCard(SiteBindings *bind)
{
    DynamicWebsiteArea *area = bind->area();
    // Makes a dropdown for one text member of the form. An empty choice is stored as the fallback,
    // so this control never writes an empty value: an empty width becomes "boxed:1140".
    const auto choice = [bind, area](const char *name, QString SiteForm::*value, const Choices &choices,
                                     const char *fallback) {
        return bind->dropdown(QString::fromLatin1(name), choices, [area, value] { return area->form().*value; },
                              [area, value, fallback](const QString &chosen) {
                                  // fallback is a bare pointer kept by the handler. That holds
                                  // because the callers below pass string literals, which live as
                                  // long as the program; a temporary buffer would not do.
                                  area->form().*value = chosen.isEmpty() ? QString::fromLatin1(fallback) : chosen;
                              });
    };
    // The values, not the labels, end up in the form. Each fallback used further down is also one
    // of the values in its list, so a fallen back choice can be shown as selected.
    const Choices widths = choicesOf({{"boxed:960", "dw.width_boxed_960"}, {"boxed:1140", "dw.width_boxed_1140"},
                                      {"boxed:1320", "dw.width_boxed_1320"}, {"full", "dw.width_full"}});
    const Choices styles = choicesOf({{"gradient", "dw.hero_gradient"}, {"image", "dw.hero_image"}, {"split", "dw.hero_split"}});
    const Choices heights = choicesOf({{"compact", "dw.height_compact"}, {"normal", "dw.height_normal"}, {"tall", "dw.height_tall"}});
    const Choices corners = choicesOf({{"theme", "dw.corners_theme"}, {"pill", "dw.corners_pill"}, {"sharp", "dw.corners_sharp"}});
    QWidget *animations = bind->toggle(QStringLiteral("dwAnimations"), tr("dw.animations"),
                                       [area] { return area->form().animations; },
                                       [area](bool on) { area->form().animations = on; });
    return card({cardTitle(tr("dw.layout_title"), tr("dw.layout_text")),
                 flow({field(tr("dw.window_width"), choice("dwWidth", &SiteForm::width, widths, "boxed:1140"), 250),
                       field(tr("dw.hero_style"), choice("dwHeroStyle", &SiteForm::heroStyle, styles, "gradient"), 250),
                       field(tr("dw.hero_height"), choice("dwHeroHeight", &SiteForm::heroHeight, heights, "normal"), 250),
                       field(tr("dw.corners"), choice("dwCorners", &SiteForm::corners, corners, "theme"), 250),
                       field(tr("dw.hero_image_url"),
                             new SiteImageInput(bind, QStringLiteral("dwHeroImage"), member(&SiteForm::heroImage), true), 545)}),
                 animations},
                QStringLiteral("dwLayoutCard"));
}

// ---- Content --------------------------------------------------------------------

const QList<std::pair<QString, QString>> &languageNames()
{
    // Each language is named in itself and not translated, so a speaker finds it whatever the
    // interface language is. The order here is the order of the check boxes; the list is built at
    // the first call and kept.
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("hy"), QStringLiteral("Հայերեն")}, {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("en"), QStringLiteral("English")}, {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
    };
    return names;
}

QWidget *languagesCard(SiteBindings *bind)
{
    DynamicWebsiteArea *area = bind->area();
    QList<QWidget *> children{cardTitle(tr("dw.languages_title"), tr("dw.languages_text"))};
    for (const auto &[code, name] : languageNames()) {
        // The handlers capture this copy of the code, not the loop's binding to the shared list.
        const QString lang = code;
        children.append(bind->check(QStringLiteral("dwLang-") + code, name + QStringLiteral("  ") + code.toUpper(),
                                    [area, lang] { return area->siteLangs().contains(lang); },
                                    [area, lang](bool on) { area->setLanguage(lang, on); }));
    }
    auto *fallback = new QComboBox;
    fallback->setObjectName(QStringLiteral("dwDefaultLanguage"));
    fallback->setEnabled(bind->canEdit());
    // The list of defaults depends on which languages are ticked, so it is emptied and filled
    // again each time instead of being patched.
    bind->follow(fallback, [area, fallback] {
        // clear, addItem and setCurrentIndex move the current index; the blocker keeps the steps
        // of the rebuild from going out as signals.
        const QSignalBlocker quiet(fallback);
        fallback->clear();
        for (const QString &lang : area->siteLangs()) {
            // A code without a name in the list above is shown as it is: "de" would appear as
            // "de".
            QString shown = lang;
            for (const auto &[code, name] : languageNames()) {
                if (code == lang)
                    shown = name;
            }
            fallback->addItem(shown, lang);
        }
        // findData gives -1 when the default is not among the site's languages, and the box then
        // shows no selection instead of a wrong one.
        fallback->setCurrentIndex(fallback->findData(area->defaultLanguage()));
    });
    // activated comes from a choice by the user and not from setCurrentIndex, so the rebuild above
    // cannot write a default back into the area.
    QObject::connect(fallback, &QComboBox::activated, area,
                     [area, fallback](int index) { area->setDefaultLanguage(fallback->itemData(index).toString()); });
    children.append(field(tr("dw.default_language"), fallback));
    return card(children, QStringLiteral("dwLanguagesCard"));
}

const QHash<QString, QString> &featureIcons()
{
    // Looked up with value(), which returns an empty icon name for a missing key. A new feature
    // should get an entry here, or its line has no icon name to draw.
    static const QHash<QString, QString> icons = {
        {QStringLiteral("products"), QStringLiteral("inventory_2")}, {QStringLiteral("about"), QStringLiteral("info")},
        {QStringLiteral("contact"), QStringLiteral("mail")}, {QStringLiteral("auth"), QStringLiteral("lock_person")},
        {QStringLiteral("services"), QStringLiteral("star")}, {QStringLiteral("stats"), QStringLiteral("bar_chart")},
        {QStringLiteral("gallery"), QStringLiteral("photo_library")}, {QStringLiteral("faq"), QStringLiteral("help")},
        {QStringLiteral("inquiries"), QStringLiteral("add_shopping_cart")},
        {QStringLiteral("newsletter"), QStringLiteral("mark_email_unread")},
        {QStringLiteral("callback"), QStringLiteral("phone_forwarded")},
        {QStringLiteral("favorites"), QStringLiteral("favorite_border")},
        {QStringLiteral("cart"), QStringLiteral("shopping_cart")},
    };
    return icons;
}

QWidget *featureLine(SiteBindings *bind, const QString &key)
{
    DynamicWebsiteArea *area = bind->area();
    auto *box = new QWidget;
    // A fixed width makes the lines fall into even columns when the flow layout wraps them.
    box->setFixedWidth(300);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(iconLabel(featureIcons().value(key), T::accent, 18));
    row->addWidget(bind->toggle(QStringLiteral("dwFeature-") + key, site_tabs::featureName(key),
                                [area, key] { return area->feature(key); },
                                [area, key](bool on) { area->setFeature(key, on); }),
                   1);
    // Finds the row list that belongs to this feature, if it has one. The loop runs to the end, so
    // with two entries for one key the later would win; with none, list stays empty and the line
    // gets no badge.
    QString list;
    for (const auto &[feature, rows] : dynamic_website::listFeatures()) {
        if (feature == key)
            list = rows;
    }
    if (!list.isEmpty()) {
        QLabel *badge = plainLabel(tr("dw.badge_empty"), 11, QFont::DemiBold);
        badge->setObjectName(QStringLiteral("dwBadge-") + key);
        badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 6px; padding: 1px 6px;")
                                 .arg(theme::css(palette::amber)));
        row->addWidget(badge);
        // The badge warns of a section that is switched on but has nothing to show. Adding a first
        // row or switching the feature off makes the condition false, and the next refresh hides
        // it.
        bind->follow(badge, [area, badge, key, list] { badge->setVisible(area->feature(key) && area->rows(list).empty()); });
    }
    return box;
}

QWidget *featuresCard(SiteBindings *bind)
{
    DynamicWebsiteArea *area = bind->area();
    QList<QWidget *> lines;
    for (const QString &key : dynamic_website::featureKeys())
        lines.append(featureLine(bind, key));
    // As with the layout choices, an empty choice is stored as a real value, here "order".
    QComboBox *mode = bind->dropdown(QStringLiteral("dwInquiryMode"),
                                     choicesOf({{"order", "dw.mode_order"}, {"request", "dw.mode_request"}}),
                                     [area] { return area->form().inquiryMode; },
                                     [area](const QString &chosen) {
                                         area->form().inquiryMode = chosen.isEmpty() ? QStringLiteral("order") : chosen;
                                     });
    QList<QWidget *> products{field(tr("dw.inquiry_mode"), mode, 220),
                              field(tr("dw.products_limit"),
                                    bind->line(QStringLiteral("dwProductsLimit"), member(&SiteForm::productsLimit)), 110)};
    for (const auto &[key, label] : QList<std::pair<const char *, const char *>>{
             {"show_search", "dw.products_search"}, {"show_price", "dw.products_price"}, {"featured_only", "dw.products_featured"}}) {
        // An owned copy, since the handlers are called long after the loop's list is gone. The
        // same key reads and writes the option and ends the object name, as in
        // "dwProducts-show_price".
        const QString option = QString::fromLatin1(key);
        QCheckBox *box = bind->check(QStringLiteral("dwProducts-") + option, tr(label),
                                     [area, option] { return area->productOption(option); },
                                     [area, option](bool on) { area->setProductOption(option, on); });
        box->setFixedWidth(200);
        products.append(box);
    }
    return card({cardTitle(tr("dw.features_title"), tr("dw.features_text")), flow(lines, 8), makeDivider(), flow(products)},
                QStringLiteral("dwFeaturesCard"));
}

const QHash<QString, QString> &socialIcons()
{
    // A network without an entry gets an empty icon name from value(), so a new social key needs a
    // line here as well.
    static const QHash<QString, QString> icons = {
        {QStringLiteral("facebook"), QStringLiteral("facebook")}, {QStringLiteral("instagram"), QStringLiteral("photo_camera")},
        {QStringLiteral("telegram"), QStringLiteral("send")}, {QStringLiteral("whatsapp"), QStringLiteral("chat")},
        {QStringLiteral("viber"), QStringLiteral("phone_in_talk")}, {QStringLiteral("linkedin"), QStringLiteral("work")},
        {QStringLiteral("youtube"), QStringLiteral("play_circle")}, {QStringLiteral("tiktok"), QStringLiteral("music_note")},
        {QStringLiteral("x"), QStringLiteral("alternate_email")},
    };
    return icons;
}

QWidget *linkRow(SiteBindings *bind, int index)
{
    // The label follows the content language through rowText, while the address is one plain value
    // for the row. Both fields share the free width equally and the remove button keeps its own
    // size.
    return line({rowText(bind, kLinks, index, QStringLiteral("label"), tr("dw.link_label")),
                 rowValue(bind, kLinks, index, QStringLiteral("url"), QStringLiteral("https://..."), tr("dw.link_url")),
                 SiteRowList::removeButton(bind, kLinks, index)},
                {1, 1, 0});
}

QWidget *contentCard(SiteBindings *bind)
{
    DynamicWebsiteArea *area = bind->area();
    // Describes one field of the content form: its key in the content map, the translation key of
    // its caption, its height in lines and the width of its cell.
    struct Text {
        const char *key;
        const char *label;
        int lines;
        int width;
    };
    // The order here is the order on the page. The keys also go into the object names, so "about"
    // becomes "dwContent-about"; it is the one text with more than a single line.
    static const Text texts[] = {
        {"site_name", "dw.site_name", 1, 260},       {"tagline", "dw.tagline", 1, 260},
        {"hero_title", "dw.hero_title", 1, 260},     {"hero_subtitle", "dw.hero_subtitle", 1, 260},
        {"contact_intro", "dw.contact_intro", 1, 260}, {"address", "dw.address", 1, 260},
        {"about", "dw.about_text", 4, 545},          {"footer_text", "dw.footer_text", 1, 545},
    };
    QList<QWidget *> contentFields;
    for (const Text &text : texts) {
        const QString key = QString::fromLatin1(text.key);
        // entry looks the key up in the form's content map at each call, so a key that is not
        // there yet starts as an empty text.
        contentFields.append(field(tr(text.label),
                                   bind->text(QStringLiteral("dwContent-") + key, entry(&SiteForm::content, key), QString(),
                                              text.lines),
                                   text.width));
    }
    QList<QWidget *> labelFields;
    for (const QString &key : dynamic_website::labelKeys()) {
        // The caption's translation key is built from the label key, so a new key in labelKeys()
        // also needs a translation under "dw.l_" plus that key.
        const QString labelKey = QStringLiteral("dw.l_") + key;
        labelFields.append(field(i18n::tr(labelKey), bind->line(QStringLiteral("dwLabel-") + key, entry(&SiteForm::labels, key)),
                                 260));
    }
    QList<QWidget *> socialFields;
    for (const QString &network : dynamic_website::socialKeys()) {
        QLineEdit *edit = bind->line(QStringLiteral("dwSocial-") + network, entry(&SiteForm::social, network),
                                     QStringLiteral("https://..."));
        // The icon keeps its size and the field takes the rest. field() is given this wrapper and
        // not the line edit itself, so the edit gets its accessible name separately below.
        QWidget *cell = line({iconLabel(socialIcons().value(network), T::muted, 18), edit}, {0, 1});
        // The caption is the key with a capital first letter: "telegram" becomes "Telegram".
        // mid(1) of a single letter is empty, so "x" simply becomes "X".
        socialFields.append(field(network.left(1).toUpper() + network.mid(1), cell, 260));
        // "X" alone says nothing to a reader.
        edit->setAccessibleName(network.left(1).toUpper() + network.mid(1) + QStringLiteral(", ") + tr("dw.social_title"));
    }
    // The list gets two callbacks: one adds an empty link to the area, the other builds the
    // widgets of the row at a given index.
    auto *links = new SiteRowList(bind, kLinks, QStringLiteral("link"), tr("dw.links_title"),
                                  [area] { area->addRow(kLinks); }, [bind](int index) { return linkRow(bind, index); });
    return card({cardTitle(tr("dw.content_title"), tr("dw.content_text")), bind->languageChips(QStringLiteral("dwContentLang")),
                 flow(contentFields), heading(tr("dw.labels_title")), site_kit::note(tr("dw.labels_text")),
                 flow(labelFields), heading(tr("dw.social_title")), flow(socialFields), links},
                QStringLiteral("dwContentCard"));
}

// ---- Sections -------------------------------------------------------------------

QWidget *serviceRow(SiteBindings *bind, int index)
{
    DynamicWebsiteArea *area = bind->area();
    Choices icons;
    // The icon's id is both the stored value and the visible text, so it is shown untranslated.
    for (const QString &id : area->iconIds())
        icons.append({id, id});
    auto *icon = new QComboBox;
    icon->setObjectName(QStringLiteral("dwRow-services-icon-") + QString::number(index));
    icon->setAccessibleName(tr("dw.svc_icon") + u' ' + QString::number(index + 1));
    icon->setPlaceholderText(tr("dw.svc_icon"));
    icon->setFixedWidth(150);
    icon->setEnabled(bind->canEdit());
    for (const auto &[value, label] : icons)
        icon->addItem(label, value);
    const Json &row = area->rows(kServices).at(std::size_t(index));
    // An icon that is missing or not in the list gives -1, and the box shows its placeholder. The
    // stored text is left alone in that case, because a row is written only from activated, when
    // the user picks something.
    icon->setCurrentIndex(icon->findData(models::textAt(row, "icon")));
    QObject::connect(icon, &QComboBox::activated, area, [area, icon, index](int chosen) {
        area->setRowValue(kServices, index, QStringLiteral("icon"), icon->itemData(chosen).toString());
    });
    // The icon has a fixed width, and the title and text share the rest equally.
    return line({icon, rowText(bind, kServices, index, QStringLiteral("title"), tr("dw.svc_title")),
                 rowText(bind, kServices, index, QStringLiteral("text"), tr("dw.svc_text")),
                 SiteRowList::removeButton(bind, kServices, index)},
                {0, 1, 1, 0});
}

QWidget *statRow(SiteBindings *bind, int index)
{
    DynamicWebsiteArea *area = bind->area();
    const Json &row = area->rows(kStats).at(std::size_t(index));
    // A number is cut to a whole one, a text read as one, anything else is 0.
    auto *value = new QLineEdit(QString::number(models::asInt(models::member(row, "value"))));
    // This field does not use rowValue, because the value is stored as a number and the typed text
    // has to pass setStatValue first.
    value->setObjectName(QStringLiteral("dwStatValue-") + QString::number(index));
    value->setPlaceholderText(tr("dw.stat_value"));
    value->setAccessibleName(tr("dw.stat_value") + u' ' + QString::number(index + 1));
    value->setFixedWidth(110);
    value->setEnabled(bind->canEdit());
    // The area decides whether the text can be taken. A refusal marks the field and leaves the
    // typed text in it to be corrected; the first accepted text clears the mark.
    QObject::connect(value, &QLineEdit::textEdited, area, [area, value, index](const QString &typed) {
        if (area->setStatValue(index, typed))
            form::clearProblem(value);
        else
            form::showProblem(value, tr("dw.whole_number"));
    });
    // The suffix is free text and needs no check, so it goes through rowValue. A plus sign is
    // added to its spoken name to tell it from the number beside it, which would otherwise be
    // announced the same.
    QLineEdit *suffix = rowValue(bind, kStats, index, QStringLiteral("suffix"), QStringLiteral("+"), tr("dw.stat_value") + QStringLiteral(" +"));
    suffix->setFixedWidth(70);
    return line({value, suffix, rowText(bind, kStats, index, QStringLiteral("label"), tr("dw.stat_label")),
                 SiteRowList::removeButton(bind, kStats, index)},
                {0, 0, 1, 0});
}

QWidget *faqRow(SiteBindings *bind, int index)
{
    // The answer gets twice the question's share of the width and two lines, which makes rowText
    // build a multi-line edit for it; the question stays a single line.
    return line({rowText(bind, kFaqs, index, QStringLiteral("q"), tr("dw.faq_q")),
                 rowText(bind, kFaqs, index, QStringLiteral("a"), tr("dw.faq_a"), 2),
                 SiteRowList::removeButton(bind, kFaqs, index)},
                {1, 2, 0});
}

QWidget *galleryTile(SiteBindings *bind, int index)
{
    DynamicWebsiteArea *area = bind->area();
    const Json &entry = area->rows(kGallery).at(std::size_t(index));
    // Rows of the gallery are plain texts and not objects with fields. An entry of another type is
    // read as an empty address, so get is never called on a value it would throw for.
    const QString stored = entry.is_string() ? QString::fromStdString(entry.get<std::string>()) : QString();
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("dwGalleryTile-") + QString::number(index));
    tile->setFixedSize(110, 78);
    NetworkImageOptions options;
    options.radius = 8;
    options.description = tr("dw.ed_gallery") + u' ' + QString::number(index + 1);
    // Picture and button overlap, which a layout would not do, so the tile has none and places
    // both by hand. The sizes here must stay equal to the tile's fixed size.
    auto *picture = new NetworkImage(QUrl(area->imageUrl(stored)), QSize(110, 78), options, tile);
    picture->setGeometry(0, 0, 110, 78);
    // Moved into the tile after the picture is there, so that it lies above the picture and gets
    // the clicks.
    QWidget *remove = SiteRowList::removeButton(bind, kGallery, index, SiteRowList::RemoveLook::badge);
    remove->setParent(tile);
    // Leaves a gap of 4 at the top and right for a button 22 wide: 110 - 22 - 4 puts its left edge
    // at 84.
    remove->move(110 - 22 - 4, 4);
    return tile;
}

QWidget *popupCard(SiteBindings *bind)
{
    DynamicWebsiteArea *area = bind->area();
    QWidget *enabled = bind->toggle(QStringLiteral("dwPopupEnabled"), QString(), [area] { return area->form().popupEnabled; },
                                    [area](bool on) { area->form().popupEnabled = on; });
    enabled->setAccessibleName(tr("dw.popup_card_title"));
    QLineEdit *delay = bind->line(QStringLiteral("dwPopupDelay"), member(&SiteForm::popupDelay));
    // Only shows or clears the problem mark and writes nothing itself; the delay reaches the form
    // through the FormText given to bind->line. The check runs on typing, so a value loaded from
    // the form is not marked until it is edited.
    QObject::connect(delay, &QLineEdit::textEdited, delay, [delay](const QString &typed) {
        if (dynamic_website::wholeNumber(typed))
            form::clearProblem(delay);
        else
            form::showProblem(delay, tr("dw.whole_number"));
    });
    // An empty choice is stored as "once", so the form is not left without a frequency by this
    // control.
    QComboBox *frequency = bind->dropdown(QStringLiteral("dwPopupFrequency"),
                                          choicesOf({{"once", "dw.popup_freq_once"}, {"always", "dw.popup_freq_always"}}),
                                          [area] { return area->form().popupFrequency; },
                                          [area](const QString &chosen) {
                                              area->form().popupFrequency = chosen.isEmpty() ? QStringLiteral("once") : chosen;
                                          });
    // The title takes the free width, which pushes the switch to the right edge of the card.
    QWidget *head = line({cardTitle(tr("dw.popup_card_title"), tr("dw.popup_card_text")), enabled}, {1, 0});
    return card({head,
                 flow({field(tr("dw.popup_title_f"), bind->line(QStringLiteral("dwPopupTitle"), member(&SiteForm::popupTitle)), 260),
                       field(tr("dw.popup_btn_label"),
                             bind->line(QStringLiteral("dwPopupButton"), member(&SiteForm::popupButton)), 260),
                       field(tr("dw.popup_btn_url"),
                             bind->line(QStringLiteral("dwPopupUrl"), member(&SiteForm::popupUrl),
                                        QStringLiteral("/mycompany/products")),
                             260),
                       field(tr("dw.popup_text_f"),
                             bind->text(QStringLiteral("dwPopupText"), member(&SiteForm::popupText), QString(), 3), 545),
                       field(tr("dw.popup_delay"), delay, 180), field(tr("dw.popup_freq"), frequency, 260)})},
                QStringLiteral("dwPopupCard"));
}

QWidget *sectionsCard(SiteBindings *bind)
{
    DynamicWebsiteArea *area = bind->area();
    // Returns a new handler with its own copy of the key, so the handlers stay valid after this
    // function has returned.
    const auto add = [area](const QString &key) { return [area, key] { area->addRow(key); }; };
    const auto addImage = [bind, area] {
        // No captures here either, for the same reason as in colourField: this lambda is a local
        // of the handler and is destroyed while the picker is still open.
        const auto ask = [](QPointer<QWidget> from, DynamicWebsiteArea *target) -> QCoro::Task<> {
            const std::optional<QString> picked = co_await site_pickers::pickStockImage(from, target);
            // The row is added only after an image was picked, so a cancelled picker leaves no
            // empty tile. The address is passed along with the key, as a gallery row is just that
            // text.
            if (from && picked)
                target->addRow(kGallery, *picked);
        };
        // The bindings object is no widget to open a dialog from, so its parent is used.
        // qobject_cast gives null if that parent is not a widget, and the check after the picker
        // then adds nothing.
        QWidget *from = qobject_cast<QWidget *>(bind->parent());
        utils::detached(ask(from, area), "gallery image");
    };
    auto *gallery = new SiteRowList(bind, kGallery, QStringLiteral("photo_library"), tr("dw.ed_gallery"), addImage,
                                    [bind](int index) { return galleryTile(bind, index); }, true);
    return card({cardTitle(tr("dw.sections_title"), tr("dw.sections_text")), bind->languageChips(QStringLiteral("dwSectionsLang")),
                 new SiteRowList(bind, kServices, QStringLiteral("star_outline"), tr("dw.ed_services"), add(kServices),
                                 [bind](int index) { return serviceRow(bind, index); }),
                 makeDivider(),
                 new SiteRowList(bind, kStats, QStringLiteral("bar_chart"), tr("dw.ed_stats"), add(kStats),
                                 [bind](int index) { return statRow(bind, index); }),
                 makeDivider(), gallery, makeDivider(),
                 new SiteRowList(bind, kFaqs, QStringLiteral("help_outline"), tr("dw.ed_faq"), add(kFaqs),
                                 [bind](int index) { return faqRow(bind, index); })},
                QStringLiteral("dwSectionsCard"));
}

} // namespace dw_tab_parts

namespace site_tabs {

using namespace dw_tab_parts;

// The key becomes the end of a translation key, so each feature needs a text under "dw.feature_"
// plus its own key.
QString featureName(const QString &key) { return i18n::tr(QStringLiteral("dw.feature_") + key); }

// Stacks the cards in a page and puts it in a scroll area, which takes ownership of the page. The
// cards come already built and are shown in the order of the list.
QWidget *scrolling(const QString &objectName, const QList<QWidget *> &cards)
{
    auto *page = new QWidget;
    auto *column = ui::paddedColumn(page, {16, 16, 16, 16}, 12);
    for (QWidget *card : cards)
        column->addWidget(card);
    // Takes up the height left over, so that few cards stay at the top and are not pulled apart.
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    // Lets the page follow the width of the view, which the wrapping rows need to break anew when
    // the window changes; otherwise the page would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

QWidget *general(SiteBindings *bind)
{
    return scrolling(QStringLiteral("dwGeneralTab"), {siteCard(bind), addressCard(bind), basicsCard(bind)});
}

QWidget *appearance(SiteBindings *bind)
{
    return scrolling(QStringLiteral("dwAppearanceTab"), {themesCard(bind), layoutCard(bind)});
}

QWidget *content(SiteBindings *bind)
{
    auto *top = new QWidget;
    auto *row = ui::bareRow(top, 12);
    // Languages and features stand side by side at one to two parts of the width. Both are aligned
    // at the top, so the shorter card is not stretched to the height of the other.
    row->addWidget(languagesCard(bind), 1, Qt::AlignTop);
    row->addWidget(featuresCard(bind), 2, Qt::AlignTop);
    // The texts come below that row at full width, in a card with its own language chips.
    return scrolling(QStringLiteral("dwContentTab"), {top, contentCard(bind)});
}

QWidget *sections(SiteBindings *bind)
{
    return scrolling(QStringLiteral("dwSectionsTab"), {sectionsCard(bind), popupCard(bind)});
}

} // namespace site_tabs
