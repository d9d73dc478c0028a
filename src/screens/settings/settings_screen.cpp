/*
 * Builds the settings page once and from then on only refills it. The build methods create the
 * cards and note the labels whose text depends on the language in texts_, along with the marks and
 * switches; refresh() goes through these lists when the app state or the language changes. Clicks
 * on a language or theme row change the shared object alone, and its change signal brings
 * refresh() back to move the mark. The connection test has a shorter path, from the area's changed
 * signal to refreshTestRow(). The two coroutines at the end must not touch the page after a wait
 * without checking it.
 */
#include "screens/settings/settings_screen.h"

#include "api/api_exception.h"
#include "areas/settings/settings_area.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/bootstrap.h"
#include "services/desktop_events.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/initials_avatar.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/app_dialog.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_frame.h"
#include "widgets/lang_flag.h"
#include "widgets/shell_hooks.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSysInfo>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kConnected(0x22C55E);
// The service's web domain, shown under the server origin.
const QString kVersionLine = QStringLiteral("KELO App 1.1.0");

// The pixmap is drawn for the label's present pixel ratio: at a ratio of 2 a 24 px glyph has 48
// device pixels and stays sharp. The name is kept as a property, since a pixmap cannot tell which
// icon it shows.
void setGlyph(QLabel *label, const QString &name, int size, const QColor &color)
{
    label->setPixmap(icons::icon(name, color).pixmap(QSize(size, size), label->devicePixelRatioF()));
    label->setProperty("icon", name);
}

QLabel *glyph(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    setGlyph(label, name, size, color);
    return label;
}

// InitialsAvatar takes a name and shows the first letters of its first and
// last word: the initials spelt as words give exactly those letters.
QString initialsAsWords(const QString &initials)
{
    // Splits at grapheme boundaries rather than code units, so a letter with a combining accent
    // stays whole. "AB" gives pieces ending at 1 and 2 and becomes "A B"; toNextBoundary() then
    // returns -1, which ends the loop. An empty string yields an empty result.
    QStringList letters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, initials);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        letters.append(initials.mid(start, end - start));
        start = end;
    }
    return letters.join(QLatin1Char(' '));
}

// The frame comes with a column layout already installed; the build methods add their rows through
// frame->layout(), so a card must not be given another one.
QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("kind", QStringLiteral("card"));
    ui::paddedColumn(frame, {0, 4, 0, 4}, 0);
    return frame;
}

// One list row: a leading widget, a title with an optional subtitle, and
// whatever the caller adds at the end of `line`.
struct Row {
    QWidget *widget;
    QHBoxLayout *line;
    QLabel *title;
    QLabel *subtitle = nullptr;
};

// The names of the two labels are derived from the row's: "settingsServerRow" gives
// "settingsServerRowTitle" and "settingsServerRowSubtitle". Setting their texts is left to the
// caller or to refresh(). Without a subtitle that pointer stays null.
Row makeRow(const QString &objectName, QWidget *leading, bool withSubtitle, QWidget *parent)
{
    Row row;
    row.widget = new QWidget(parent);
    row.widget->setObjectName(objectName);
    row.line = ui::paddedRow(row.widget, {16, 8, 16, 8}, 16);
    if (leading) {
        leading->setParent(row.widget);
        row.line->addWidget(leading);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    row.title = namedLabel(objectName + QStringLiteral("Title"), 15, QFont::Normal, row.widget);
    row.title->setWordWrap(true);
    texts->addWidget(row.title);
    if (withSubtitle) {
        row.subtitle = namedLabel(objectName + QStringLiteral("Subtitle"), 13, QFont::Normal, row.widget);
        row.subtitle->setProperty("kind", QStringLiteral("muted"));
        row.subtitle->setWordWrap(true);
        texts->addWidget(row.subtitle);
    }
    // The stretch gives the texts the spare width, so what the caller adds to `line` afterwards
    // ends up at the right edge.
    row.line->addLayout(texts, 1);
    return row;
}

// The connection ends with `context`, so the action may use that object without a check of its
// own.
template <typename F>
HoverFeedback *onClick(QWidget *row, QObject *context, F action,
                       HoverFeedback::Role role = HoverFeedback::Role::button)
{
    HoverFeedback *feedback = HoverFeedback::attach(row, 12, role);
    QObject::connect(feedback, &HoverFeedback::clicked, context, action);
    return feedback;
}

// The desktop system the client runs on, as the desktop texts name it.
QString systemName()
{
    // On Linux productType() names the distribution, such as "ubuntu", so the kernel is asked
    // instead. Both "macos" and "osx" are accepted, as Qt has used either name. Any other system
    // goes by its own product name.
    const QString type = QSysInfo::productType();
    if (type == u"windows")
        return QStringLiteral("Windows");
    if (type == u"macos" || type == u"osx")
        return QStringLiteral("macOS");
    if (QSysInfo::kernelType() == u"linux")
        return QStringLiteral("Linux");
    return QSysInfo::prettyProductName();
}

// A catalogue text, with the desktop system it was written for replaced by the one in use.
QString forThisSystem(QString text) { return text.replace(QStringLiteral("Windows"), systemName()); }

void setRowTitle(const Row &row, const QString &title)
{
    row.title->setText(title);
    row.widget->setAccessibleName(title);
}

// The sheet that edits the company's name, website and industry; it closes
// with true once the server took the change.
class CompanyFormSheet final : public QWidget
{
public:
    // The save callback reads the fields when it runs, which is why save_ can be made before
    // addField() has created them. `area` is held as a plain pointer, so it has to outlive the
    // sheet.
    CompanyFormSheet(SettingsArea *area, const CompanyProfile &profile, QWidget *parent)
        : QWidget(parent),
          save_(new FormSave([this, area] { return area->saveProfile(input()); }, true, this))
    {
        setObjectName(QStringLiteral("companyFormSheet"));
        auto *column = ui::paddedColumn(this, {20, 20, 20, 20}, 12);
        QLabel *title = namedLabel(QStringLiteral("companyFormTitle"), 16, QFont::Medium, this);
        title->setText(i18n::tr("settings.editCompany"));
        setRouteTitle(this, title->text());
        column->addWidget(title);
        name_ = addField(column, QStringLiteral("companyName"), "settings.companyName", profile.companyName);
        website_ = addField(column, QStringLiteral("companyWebsite"), "settings.website", profile.website);
        website_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        industry_ = addField(column, QStringLiteral("companyIndustry"), "settings.industry", profile.industry);
        auto *saveButton = new BusyButton(QStringLiteral("companySave"), 18, this);
        saveButton->setLabel(i18n::tr("common.saveChanges"));
        connect(saveButton, &QPushButton::clicked, this, [this] { save_->submit(); });
        setRoutePrimary(saveButton);
        column->addWidget(saveButton);
        form::lockWhileBusy(save_, {saveButton});
        save_->setSavedText(i18n::tr("settings.profileUpdated"));
        save_->setCheck([this] { return nameGiven(); });
        // Success closes the sheet with true. A failure is shown in a snack bar and leaves the
        // typed texts in place for another try.
        connect(save_, &FormSave::saved, this, [this] { responsive::closeRoute(this, true); });
        connect(save_, &FormSave::failed, this, [this](const QString &text) { SnackBar::enqueue(this, text); });
    }

private:
    QLineEdit *addField(QVBoxLayout *column, const QString &objectName, const char *labelKey, const QString &value)
    {
        auto *edit = new QLineEdit(value, this);
        edit->setObjectName(objectName);
        edit->setAccessibleName(i18n::tr(labelKey));
        column->addWidget(ui::labeled(i18n::tr(labelKey), edit));
        return edit;
    }

    // Only the name is required; website and industry may be saved empty. Spaces alone do not
    // count as a name.
    bool nameGiven()
    {
        form::FieldChecks checks;
        checks.add(name_, [this]() -> std::optional<QString> {
            if (!name_->text().trimmed().isEmpty())
                return std::nullopt;
            return i18n::tr("common.required");
        });
        return checks.run();
    }

    // The texts go out as typed; trimmed() serves only the check in nameGiven().
    CompanyProfile input() const
    {
        CompanyProfile profile;
        profile.companyName = name_->text();
        profile.website = website_->text();
        profile.industry = industry_->text();
        return profile;
    }

    FormSave *save_;
    QLineEdit *name_;
    QLineEdit *website_;
    QLineEdit *industry_;
};

} // namespace

// The order is fixed: build() needs notifications_ and launchAtStartup_ to set the switches, and
// refresh() needs the widgets that build() creates. The closing refresh() gives the first texts
// and marks, as no signal has come by then. AppState::instance() can be null, and the page then
// shows without user data.
SettingsScreen::SettingsScreen(QWidget *parent) : QWidget(parent), area_(new SettingsArea(this))
{
    setObjectName(QStringLiteral("settingsScreen"));
    const DesktopSwitches switches = DesktopEvents::instance().switches();
    notifications_ = switches.notifications;
    launchAtStartup_ = switches.launchAtStartup;
    build();
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &SettingsScreen::refresh);
    connect(L10n::instance(), &L10n::changed, this, &SettingsScreen::refresh);
    connect(area_, &SettingsArea::changed, this, &SettingsScreen::refreshTestRow);
    refresh();
}

std::optional<QString> SettingsScreen::testMessage() const { return area_->testMessage(); }

bool SettingsScreen::isTesting() const { return area_->isTesting(); }

// ---- Building -----------------------------------------------------------------

void SettingsScreen::build()
{
    // The title stands outside the scroll area, so it stays in view while the cards below it
    // scroll.
    auto *page = ui::bareColumn(this);
    title_ = namedLabel(QStringLiteral("settingsTitle"), 19, QFont::Bold, this);
    title_->setProperty("kind", QStringLiteral("appBarTitle"));
    title_->setContentsMargins(16, 14, 16, 14);
    page->addWidget(title_);

    auto *content = new QWidget;
    auto *column = ui::paddedColumn(content, {16, 16, 16, 16}, 0);
    column->addWidget(buildUserCard());
    column->addSpacing(20);
    addSection(column, "settings.language", buildLanguageCard(content));
    addSection(column, "settings.theme", buildThemeCard(content));
    addSection(column, "settings.desktop", buildDesktopCard(content));
    // Kept so that refresh() can hide it together with its heading when the user may not edit the
    // company.
    companySection_ = addSection(column, "settings.company", buildCompanyCard(content));
    // Built in the partner flavour alone, which is why refresh() tests partnerTitle_ before using
    // it.
    if (FlavorConfig::isPartner())
        addSection(column, "partner.accessTitle", buildPartnerCard(content));
    addSection(column, "settings.server", buildServerCard(content));

    testMessageLabel_ = namedLabel(QStringLiteral("settingsTestMessage"), 13, QFont::Medium, content);
    testMessageLabel_->setWordWrap(true);
    testMessageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(testMessageLabel_);
    column->addSpacing(12);

    signOut_ = new QPushButton(content);
    signOut_->setObjectName(QStringLiteral("settingsSignOut"));
    signOut_->setProperty("variant", QStringLiteral("outlined"));
    signOut_->setIcon(icons::icon(QStringLiteral("logout"), palette::red));
    signOut_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(palette::red.name()));
    connect(signOut_, &QPushButton::clicked, this, [this] { shell_hooks::signOut(this); });
    column->addWidget(signOut_);
    column->addSpacing(20);

    version_ = namedLabel(QStringLiteral("settingsVersion"), 12, QFont::Normal, content);
    version_->setProperty("kind", QStringLiteral("muted"));
    version_->setAlignment(Qt::AlignCenter);
    column->addWidget(version_);
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    page->addWidget(scroll, 1);
}

// Joins a heading and a card in one widget, returned so that both can be hidden together. The 20
// px below the card belong to the section, so no gap remains when it is hidden. The heading gets
// its text from refresh() through texts_.
QWidget *SettingsScreen::addSection(QVBoxLayout *column, const char *headingKey, QWidget *rows)
{
    auto *section = new QWidget(rows->parentWidget());
    auto *layout = ui::paddedColumn(section, {0, 0, 0, 20}, 8);
    QLabel *heading = namedLabel(QStringLiteral("settingsHeading"), 16, QFont::Medium, section);
    layout->addWidget(heading);
    layout->addWidget(rows);
    texts_.append({heading, QString::fromLatin1(headingKey)});
    column->addWidget(section);
    return section;
}

QWidget *SettingsScreen::buildUserCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("settingsUserCard"));
    auto *line = ui::paddedRow(nullptr, {16, 12, 16, 12}, 16);
    // A fixed slot holds the avatar's place, because refreshUserCard() deletes and remakes the
    // avatar when the initials change; the layout inside is where each new one goes.
    avatarSlot_ = new QWidget(frame);
    avatarSlot_->setFixedSize(48, 48);
    new QVBoxLayout(avatarSlot_);
    avatarSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    line->addWidget(avatarSlot_, 0, Qt::AlignTop);
    auto *texts = ui::columnIn(line, 2, 1);
    userName_ = namedLabel(QStringLiteral("settingsUserName"), 16, QFont::DemiBold, frame);
    userEmail_ = namedLabel(QStringLiteral("settingsUserEmail"), 13, QFont::Normal, frame);
    userCompany_ = namedLabel(QStringLiteral("settingsUserCompany"), 13, QFont::Normal, frame);
    for (QLabel *label : {userName_, userEmail_, userCompany_}) {
        label->setWordWrap(true);
        texts->addWidget(label);
    }
    userEmail_->setProperty("kind", QStringLiteral("muted"));
    userCompany_->setProperty("kind", QStringLiteral("muted"));
    // The cast relies on card() having installed a QVBoxLayout: layout() returns a plain QLayout,
    // which has no addLayout() to call.
    static_cast<QVBoxLayout *>(frame->layout())->addLayout(line);
    return frame;
}

QWidget *SettingsScreen::buildLanguageCard(QWidget *parent)
{
    QFrame *frame = card(parent);
    // A language keeps its own name whatever language is in use, so its title is set once here and
    // is not in texts_. The click does not move the check mark itself: it calls setLanguage(), and
    // refresh() then shows the mark on the row whose code is current.
    for (const UiLanguage &language : L10n::languages()) {
        const Row row = makeRow(QStringLiteral("settingsLang-") + language.code,
                                new LangFlag(language.code, 24), false, frame);
        setRowTitle(row, language.nativeName);
        QLabel *check = glyph(QStringLiteral("check"), 20, T::accent, row.widget);
        check->setObjectName(QStringLiteral("settingsLangCheck"));
        row.line->addWidget(check);
        languageChecks_.append({language.code, check});
        const QString code = language.code;
        onClick(row.widget, this, [code] { L10n::instance()->setLanguage(code); }, HoverFeedback::Role::radioButton);
        frame->layout()->addWidget(row.widget);
    }
    return frame;
}

QWidget *SettingsScreen::buildThemeCard(QWidget *parent)
{
    QFrame *frame = card(parent);
    // A click asks AppState for the theme and leaves the mark alone; refresh() sets it from the
    // theme in use, so the mark shows what is in force, not what was clicked.
    for (const bool dark : {true, false}) {
        const QString name = dark ? QStringLiteral("settingsThemeDark") : QStringLiteral("settingsThemeLight");
        const QString icon = dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode");
        const Row row = makeRow(name, glyph(icon, 24, T::muted, nullptr), false, frame);
        auto *mark = new QLabel(row.widget);
        mark->setObjectName(name + QStringLiteral("Mark"));
        mark->setFixedSize(24, 24);
        row.line->addWidget(mark);
        themeRows_.append({dark, row.widget, row.title, mark});
        texts_.append({row.title, dark ? QStringLiteral("settings.themeDark") : QStringLiteral("settings.themeLight")});
        onClick(
            row.widget, this,
            [dark] {
                if (AppState *state = AppState::instance())
                    state->setDarkTheme(dark);
            },
            HoverFeedback::Role::radioButton);
        frame->layout()->addWidget(row.widget);
    }
    return frame;
}

QCheckBox *SettingsScreen::addSwitchRow(QWidget *frame, const QString &objectName, const char *titleKey,
                                        const char *hintKey, bool on)
{
    const Row row = makeRow(objectName + QStringLiteral("Row"), nullptr, true, frame);
    auto *toggle = new QCheckBox(row.widget);
    toggle->setObjectName(objectName);
    // Set before anything is connected, here and in buildDesktopCard(), so the starting value is
    // not sent back to the platform as a change.
    toggle->setChecked(on);
    row.line->addWidget(toggle);
    texts_.append({row.title, QString::fromLatin1(titleKey)});
    texts_.append({row.subtitle, QString::fromLatin1(hintKey)});
    // The row is the switch to the keyboard and screen readers: one stop, named by its title.
    HoverFeedback *feedback = onClick(row.widget, toggle, [toggle] { toggle->click(); }, HoverFeedback::Role::checkBox);
    feedback->setOn(on);
    // A click on the row or on the box itself ends in toggled(), and this connection keeps the
    // row's feedback in step with the box either way.
    connect(toggle, &QCheckBox::toggled, feedback, &HoverFeedback::setOn);
    toggle->setFocusPolicy(Qt::NoFocus);
    frame->layout()->addWidget(row.widget);
    switchTitles_.append({toggle, row.title});
    return toggle;
}

QWidget *SettingsScreen::buildDesktopCard(QWidget *parent)
{
    QFrame *frame = card(parent);
    // The switches show the new value at once, whatever the platform made of it.
    QCheckBox *notifications = addSwitchRow(frame, QStringLiteral("settingsNotifications"), "settings.desktopNotifs",
                                            "settings.desktopNotifsHint", notifications_);
    connect(notifications, &QCheckBox::toggled, this, [this](bool on) {
        notifications_ = on;
        DesktopEvents::instance().askNotifications(on);
    });
    QCheckBox *launch = addSwitchRow(frame, QStringLiteral("settingsLaunchAtStartup"), "settings.launchAtStartup",
                                     "settings.launchAtStartupHint", launchAtStartup_);
    connect(launch, &QCheckBox::toggled, this, [this](bool on) {
        launchAtStartup_ = on;
        DesktopEvents::instance().askLaunchAtStartup(on);
    });
    return frame;
}

QWidget *SettingsScreen::buildCompanyCard(QWidget *parent)
{
    QFrame *frame = card(parent);
    const Row row = makeRow(QStringLiteral("settingsCompanyRow"), glyph(QStringLiteral("business"), 24, T::muted, nullptr),
                            true, frame);
    row.line->addWidget(glyph(QStringLiteral("chevron_right"), 20, T::muted, row.widget));
    // The subtitle is a catalogue text, while the title holds the company's name, which refresh()
    // takes from the bootstrap; that is why the title is kept in companyTitle_ and not in texts_.
    texts_.append({row.subtitle, QStringLiteral("settings.editCompany")});
    companyTitle_ = row.title;
    onClick(row.widget, this, [this] { editCompany(); });
    frame->layout()->addWidget(row.widget);
    return frame;
}

QWidget *SettingsScreen::buildPartnerCard(QWidget *parent)
{
    QFrame *frame = card(parent);
    const Row row = makeRow(QStringLiteral("settingsAccessKeyRow"), glyph(QStringLiteral("key"), 24, T::muted, nullptr),
                            true, frame);
    row.line->addWidget(glyph(QStringLiteral("chevron_right"), 20, T::muted, row.widget));
    texts_.append({row.subtitle, QStringLiteral("partner.resetKeyDesc")});
    partnerTitle_ = row.title;
    onClick(row.widget, this, [this] { resetAccessKey(); });
    frame->layout()->addWidget(row.widget);
    return frame;
}

QWidget *SettingsScreen::buildServerCard(QWidget *parent)
{
    QFrame *frame = card(parent);
    const Row row = makeRow(QStringLiteral("settingsServerRow"), glyph(QStringLiteral("dns"), 24, T::muted, nullptr),
                            true, frame);
    setRowTitle(row, area_->serverOrigin());
    row.subtitle->setText(FlavorConfig::webDomain);
    // Its name and tooltip follow the language (refresh()).
    testButton_ = ui::iconButton(QStringLiteral("settingsTestButton"), QStringLiteral("network_check"),
                                 i18n::tr("settings.saveTest"), &T::accent, 22);
    // The outcome is not taken from this call: the area reports through its changed signal, and
    // refreshTestRow() reads it there.
    connect(testButton_, &QToolButton::clicked, area_, [this] { area_->testConnection(); });
    row.line->addWidget(testButton_);
    testSpinner_ = new ProgressSpinner(16, row.widget);
    testSpinner_->setObjectName(QStringLiteral("settingsTestSpinner"));
    testSpinner_->hide();
    row.line->addWidget(testSpinner_);
    frame->layout()->addWidget(row.widget);
    return frame;
}

// ---- Showing the state ----------------------------------------------------------

void SettingsScreen::refresh()
{
    // The catalogue texts come first, because the accessible names of the theme and switch rows
    // further down are copied from these labels.
    for (const auto &[label, key] : std::as_const(texts_))
        label->setText(forThisSystem(i18n::tr(key)));
    title_->setText(i18n::tr("nav.settings"));
    refreshUserCard();

    const QString current = L10n::currentLang();
    // The row carrying the feedback is the check label's parent, as buildLanguageCard() placed it;
    // moving the label into a nested widget would break this lookup.
    for (const auto &[code, check] : std::as_const(languageChecks_)) {
        check->setVisible(code == current);
        HoverFeedback::of(check->parentWidget())->setOn(code == current);
    }

    const AppState *state = AppState::instance();
    // Without an app state this is false, so the light row is the one marked.
    const bool darkTheme = state && !theme::themeByName(state->themeName()).isLight;
    for (const ThemeRow &row : std::as_const(themeRows_)) {
        const bool marked = row.dark == darkTheme;
        row.mark->setProperty("marked", marked);
        setGlyph(row.mark, marked ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                 24, marked ? T::accent : T::muted);
        row.row->setAccessibleName(row.title->text());
        HoverFeedback::of(row.row)->setOn(marked);
    }
    for (const auto &[toggle, title] : std::as_const(switchTitles_)) {
        toggle->setAccessibleName(title->text());
        toggle->parentWidget()->setAccessibleName(title->text());
    }

    const Bootstrap *bootstrap = state && state->bootstrap() ? &*state->bootstrap() : nullptr;
    // Hides heading and card together unless the user holds the right; without an app state they
    // are hidden as well.
    companySection_->setVisible(state && state->can(QStringLiteral("company.edit")));
    companyTitle_->setText(bootstrap ? bootstrap->company.companyName : QString());
    // The row is named by what a click does, since its visible title is only the company's name
    // and can be empty.
    companyTitle_->parentWidget()->setAccessibleName(i18n::tr("settings.editCompany"));
    if (partnerTitle_) {
        // A partner name that is missing or empty falls back to the action's text, so the row does
        // not end up without a title.
        const std::optional<QString> name = state ? state->partnerName() : std::nullopt;
        partnerTitle_->setText(name && !name->isEmpty() ? *name : i18n::tr("partner.resetKey"));
        partnerTitle_->parentWidget()->setAccessibleName(i18n::tr("partner.resetKey"));
    }

    const QString saveTest = i18n::tr("settings.saveTest");
    testButton_->setToolTip(ui::plainToolTip(saveTest));
    testButton_->setAccessibleName(saveTest);
    signOut_->setText(i18n::tr("settings.signOut"));
    signOut_->setAccessibleName(signOut_->text());
    version_->setText(i18n::applyBrand(kVersionLine));
    refreshTestRow();
}

void SettingsScreen::refreshUserCard()
{
    const AppState *state = AppState::instance();
    const Bootstrap *bootstrap = state && state->bootstrap() ? &*state->bootstrap() : nullptr;
    const QString initials = bootstrap ? bootstrap->user.initials() : QStringLiteral("?");
    // The avatar takes its letters when it is made, so new initials need a new one; with the same
    // initials the widget is kept. Deleting it also takes it out of the slot's layout, and
    // deleting null does nothing on the first run. The spaced form, such as "A B" for "AB", makes
    // it show both letters.
    if (!avatar_ || initials != avatarInitials_) {
        delete avatar_;
        avatarInitials_ = initials;
        avatar_ = new InitialsAvatar(initialsAsWords(initials), 48, T::accentDark, avatarSlot_);
        avatar_->setObjectName(QStringLiteral("settingsAvatar"));
        avatarSlot_->layout()->addWidget(avatar_);
    }
    userName_->setText(bootstrap ? bootstrap->user.fullName() : QString());
    const QString email = bootstrap ? bootstrap->user.email : QString();
    const QString company = bootstrap ? bootstrap->company.companyName : QString();
    userEmail_->setText(email);
    userEmail_->setVisible(!email.isEmpty());
    userCompany_->setText(company);
    userCompany_->setVisible(!company.isEmpty());
}

// Button and spinner take turns in the same place. The message label is hidden while the area has
// no message, and its text and colour are then left as they are.
void SettingsScreen::refreshTestRow()
{
    const bool testing = area_->isTesting();
    const std::optional<QString> &message = area_->testMessage();
    testButton_->setVisible(!testing);
    testButton_->setEnabled(!testing);
    testSpinner_->setVisible(testing);
    testMessageLabel_->setVisible(message.has_value());
    if (!message)
        return;
    testMessageLabel_->setText(*message);
    // The area gives a text, not a result code, so success is told by its beginning: it must start
    // with the current translation of "settings.connected" to be shown in green.
    const bool connected = message->startsWith(i18n::tr("settings.connected"));
    testMessageLabel_->setProperty("connected", connected);
    testMessageLabel_->setStyleSheet(QStringLiteral("color: %1;").arg((connected ? kConnected : palette::red).name()));
}

// ---- Actions --------------------------------------------------------------------

QCoro::Task<> SettingsScreen::resetAccessKey()
{
    QPointer self(this);
    try {
        const app_dialog::ConfirmOptions options{.title = i18n::tr("partner.resetKey")};
        const bool confirmed =
            co_await app_dialog::showAppConfirm(this, i18n::tr("partner.resetKeyConfirm"), i18n::tr("partner.resetKey"), options);
        if (!self || !confirmed)
            co_return;
        // The sign-out takes this page away; the binding is cleared all the same.
        QPointer<AppState> state = AppState::instance();
        if (!state)
            co_return;
        // From this wait on the page may be gone, so the code below uses the local `state` and no
        // member. The pointer is tested again after the wait, as the app state could end in the
        // meantime too.
        co_await state->logout();
        if (state)
            co_await state->clearPartner();
    } catch (const std::exception &e) {
        // Caught here because the click handler starts the coroutine and drops its task, so nobody
        // is there to receive the exception.
        qWarning("access key reset failed: %s", qUtf8Printable(api::failureText(e)));
    }
}

QCoro::Task<> SettingsScreen::editCompany()
{
    // The flag is set from the first click until the sheet has closed, so a second click during
    // the loading or under the sheet does not open another one. Each way out that finds the page
    // alive sets it back.
    if (editing_)
        co_return;
    QPointer self(this);
    editing_ = true;
    try {
        const Fetched<CompanyProfile> profile = co_await area_->loadProfile();
        if (!self)
            co_return;
        if (!profile.ok()) {
            // An empty sheet would wipe the website and industry on save.
            editing_ = false;
            SnackBar::enqueue(this, *profile.failure);
            co_return;
        }
        SettingsArea *area = area_;
        const responsive::ContentBuilder sheet = [area, value = profile.value](QWidget *parent) -> QWidget * {
            return new CompanyFormSheet(area, value, parent);
        };
        const std::optional<bool> saved = co_await responsive::showAppModal<bool>(this, sheet);
        if (!self)
            co_return;
        editing_ = false;
        if (!saved.value_or(false))
            co_return;
        // The company name on this page comes from the bootstrap, not from the profile, so the
        // bootstrap is loaded again for the new name to appear. The refresh is not waited for.
        if (AppState *state = AppState::instance())
            utils::detached(state->refreshBootstrap(), "bootstrap refresh");
    } catch (const std::exception &e) {
        if (self)
            editing_ = false;
        qWarning("company profile: %s", qUtf8Printable(api::failureText(e)));
    }
}
