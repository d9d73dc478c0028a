/*
 * Builds the card that switches AI translation on, picks its target languages, and runs or edits
 * the terms. enabled_ and chosen_ hold the shown state: a switch changes them first, then a
 * coroutine saves the setting through the binding, and reread() later replaces them with what the
 * settings hold. The terms status takes its own path: loadStatus() asks the area, whose changed
 * signal leads back to present(). A switch change waits statusDelay before that fetch, while an
 * editor's save asks for it directly. The coroutines run detached, so each checks a QPointer
 * before it touches the card after a wait.
 */
#include "screens/company/autotranslate_card.h"

#include "areas/company/autotranslate_area.h"
#include "i18n/i18n.h"
#include "models/autotranslate.h"
#include "models/company_settings.h"
#include "screens/company/terms_editor_dialog.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/lang_flag.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

const char *const kEnabledKey = "product_autotranslate_enabled";
const char *const kLanguagesKey = "product_autotranslate_langs";
// The least room the terms texts keep beside their buttons; with less the buttons go under them.
constexpr int kTermsTextRoom = 320;

// One value shared by all cards of this type; a timer that is already running keeps the delay it
// was started with.
std::chrono::milliseconds statusDelay{9000};

QString cardText(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

Json codeList(const QStringList &codes)
{
    // Starting from an explicit array means that an empty choice is still saved as a list.
    Json list = Json::array();
    for (const QString &code : codes)
        list.push_back(code);
    return list;
}

} // namespace

void AutotranslateCard::setStatusDelay(std::chrono::milliseconds delay) { statusDelay = delay; }

AutotranslateCard::AutotranslateCard(CompanySettingsArea *area, bool canManage, QWidget *parent)
    : SettingsCard(QStringLiteral("csetAutotranslateCard"), QStringLiteral("translate"), cardText("cset.autotranslate"),
                   cardText("cset.autotranslate_description"), parent),
      settings_(new SettingsBinding(area, canManage, this,
                                    {QString::fromLatin1(kEnabledKey), QString::fromLatin1(kLanguagesKey)},
                                    [this] { reread(); })),
      terms_(new AutotranslateArea(this))
{
    // Read directly here, because reread() also writes to main_ and needs the language rows, which
    // are not built yet. buildLanguages() takes its first switch positions from chosen_, so this
    // must come before it.
    enabled_ = company_settings::settingBool(settings_->at(kEnabledKey));
    chosen_ = autotranslate::chosenLanguages(settings_->at(kLanguagesKey));
    main_ = new SwitchListRow(QStringLiteral("csetAtEnable"), cardText("cset.autotranslate_enable"),
                              cardText("cset.autotranslate_enable_description"), enabled_, canManage);
    connect(main_, &SwitchListRow::toggled, this, [this](bool on) { utils::detached(setEnabled(on), "auto-translation switch"); });
    body()->addWidget(main_);
    onPart_ = new QWidget;
    auto *column = ui::paddedColumn(onPart_, {0, 4, 0, 0}, 8);
    column->addWidget(mutedLabel(cardText("cset.autotranslate_langs_hint"), 12));
    column->addWidget(buildLanguages());
    column->addWidget(buildTerms());
    body()->addWidget(onPart_);
    connect(terms_, &AutotranslateArea::changed, this, &AutotranslateCard::present);
    // A card that starts switched off asks for no status; switching it on later does so through
    // scheduleStatus().
    if (enabled_)
        loadStatus();
    // Needed even while the status is still on its way: the run button gets its label only in
    // present(), and onPart_ its visibility.
    present();
}

QWidget *AutotranslateCard::buildLanguages()
{
    auto *holder = new QWidget;
    auto *grid = ui::paddedFlow(holder, {}, 8, 8);
    for (const autotranslate::TargetLanguage &language : autotranslate::targetLanguages()) {
        const QString code = language.code;
        auto *row = new ToggleRow(QStringLiteral("csetAtLang-") + code, language.name + QStringLiteral("  ") + code.toUpper(),
                                  chosen_.contains(code), settings_->canManage(), 180, new LangFlag(code, 18));
        // The code is captured by value, since the handler outlives this turn of the loop.
        connect(row, &ToggleRow::toggled, this,
                [this, code](bool on) { utils::detached(setLanguage(code, on), "auto-translation language"); });
        grid->addWidget(row);
        // Kept with its code so that reread() can set the switch without searching the widgets.
        languageRows_.append({code, row});
    }
    return holder;
}

QWidget *AutotranslateCard::buildTerms()
{
    auto *section = new QWidget;
    auto *column = ui::paddedColumn(section, {0, 14, 0, 0}, 14);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(theme::css(T::border)));
    column->addWidget(line);
    auto *content = new QWidget;
    // The texts go in first and the buttons second. resizeEvent() finds the buttons as item 1, so
    // a new item must not be put before them.
    termsLine_ = new QBoxLayout(QBoxLayout::LeftToRight, content);
    termsLine_->setContentsMargins(0, 0, 0, 0);
    termsLine_->setSpacing(16);
    auto *texts = ui::columnIn(termsLine_, 3, 1);
    QLabel *termsTitle = plainLabel(cardText("cset.autotranslate_terms"), 13.5, QFont::DemiBold);
    termsTitle->setWordWrap(true);
    texts->addWidget(termsTitle);
    QLabel *termsDescription = mutedLabel(cardText("cset.autotranslate_terms_description"), 11.5);
    termsDescription->setWordWrap(true);
    texts->addWidget(termsDescription);
    statusLine_ = plainLabel(QString(), 11.5);
    statusLine_->setObjectName(QStringLiteral("csetAtStatus"));
    statusLine_->setWordWrap(true);
    texts->addSpacing(1);
    texts->addWidget(statusLine_);
    auto *buttons = ui::rowIn(termsLine_, 8);
    edit_ = new QPushButton(icons::icon(QStringLiteral("edit_note"), &T::accent), cardText("cset.autotranslate_terms_edit"));
    edit_->setObjectName(QStringLiteral("csetAtEdit"));
    edit_->setProperty("variant", QStringLiteral("outlined"));
    edit_->setAccessibleName(edit_->text());
    connect(edit_, &QPushButton::clicked, this, [this] { utils::detached(openEditor(), "terms editor"); });
    buttons->addWidget(edit_);
    run_ = new BusyButton(QStringLiteral("csetAtRun"), 14);
    run_->setProperty("variant", QStringLiteral("outlined"));
    run_->setLeadingIcon(QStringLiteral("auto_fix_high"), &T::accent);
    connect(run_, &QPushButton::clicked, this, [this] { utils::detached(translateNow(), "translate now"); });
    buttons->addWidget(run_);
    buttons->addStretch(1);
    column->addWidget(content);
    return section;
}

void AutotranslateCard::resizeEvent(QResizeEvent *event)
{
    SettingsCard::resizeEvent(event);
    QLayoutItem *buttons = termsLine_->itemAt(1);
    // The card's own width (its padding aside), not the window's: a sidebar may take half of it.
    const int needed = kTermsTextRoom + 16 + (buttons ? buttons->sizeHint().width() : 0) + 2 * 18;
    // With buttons 300 pixels wide, needed is 320 + 16 + 300 + 36 = 672: a card of 672 keeps them
    // beside the texts, one of 671 puts them underneath.
    const bool wide = width() >= needed;
    termsLine_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    termsLine_->setSpacing(wide ? 16 : 10);
}

// Redraws what depends on enabled_ and the terms status. It leaves the main switch and the
// language rows alone; those are set by reread().
void AutotranslateCard::present()
{
    onPart_->setVisible(enabled_);
    const std::optional<autotranslate::TermsStatus> &status = terms_->status();
    const bool hasTerms = autotranslate::hasTerms(status);
    edit_->setEnabled(settings_->canManage() && hasTerms);
    run_->setBusy(terms_->isTranslating());
    run_->setLabel(cardText(terms_->isTranslating() ? "cset.autotranslate_terms_running" : "cset.autotranslate_terms_now"));
    // Disabled during a run as well, so a second one cannot be started from the button.
    run_->setEnabled(settings_->canManage() && hasTerms && !terms_->isTranslating());
    QString line;
    QColor color = T::muted;
    // Zero terms is tested before allDone(), so a list with nothing in it gets its own text and
    // never the green one.
    if (status && status->terms == 0) {
        line = cardText("cset.autotranslate_terms_none");
    } else if (status) {
        const bool done = status->allDone();
        line = cardText(done ? "cset.autotranslate_terms_done" : "cset.autotranslate_terms_pending");
        if (!status->langs.isEmpty())
            line += QStringLiteral(" — ") + status->counts();
        if (done)
            color = palette::green;
    }
    statusLine_->setText(line);
    // Without a status the line is hidden, not left as an empty gap.
    statusLine_->setVisible(status.has_value());
    statusLine_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
}

void AutotranslateCard::reread()
{
    enabled_ = company_settings::settingBool(settings_->at(kEnabledKey));
    chosen_ = autotranslate::chosenLanguages(settings_->at(kLanguagesKey));
    main_->setValue(enabled_);
    for (const auto &[code, row] : languageRows_)
        row->setValue(chosen_.contains(code));
    present();
}

// The new value is shown before the save, so the lower part opens or closes at once. The status
// fetch is scheduled for switching off too; loadStatus() then finds enabled_ false and does
// nothing.
QCoro::Task<> AutotranslateCard::setEnabled(bool on)
{
    QPointer self(this);
    enabled_ = on;
    present();
    co_await settings_->save(QString::fromLatin1(kEnabledKey), on);
    if (self)
        scheduleStatus();
}

QCoro::Task<> AutotranslateCard::setLanguage(QString code, bool on)
{
    QPointer self(this);
    // A code already chosen is not added twice, and a new one goes to the end. With "de" and "fr"
    // chosen, switching "de" off saves only "fr", and switching it on again saves "fr", "de".
    if (on && !chosen_.contains(code))
        chosen_.append(code);
    else if (!on)
        chosen_.removeAll(code);
    co_await settings_->save(QString::fromLatin1(kLanguagesKey), codeList(chosen_));
    if (self)
        scheduleStatus();
}

void AutotranslateCard::scheduleStatus()
{
    // Each call starts a timer of its own: two saves ending one second apart give two fetches one
    // second apart. With this as context, the timer never fires on a destroyed card.
    QTimer::singleShot(statusDelay, this, [this] { loadStatus(); });
}

void AutotranslateCard::loadStatus()
{
    // enabled_ is tested when the timer fires, not when it was started, so switching off during
    // the delay cancels the fetch in effect.
    if (enabled_)
        utils::detached(terms_->loadStatus(), "terms status");
}

QCoro::Task<> AutotranslateCard::translateNow()
{
    // Checked here as well as on the button, because the method is public and can be called
    // without a click.
    if (!settings_->canManage())
        co_return;
    QPointer self(this);
    const std::optional<QString> message = co_await terms_->translateNow();
    // No message means there is nothing to tell; the button and the status line follow the area's
    // changed signal.
    if (self && message)
        SnackBar::enqueue(this, *message);
}

QCoro::Task<> AutotranslateCard::openEditor()
{
    QPointer self(this);
    const bool saved = co_await terms_editor_dialog::showTermsEditorDialog(this);
    // The card may be gone by the time the dialog closes, and a dialog closed without saving
    // leaves the status as it was.
    if (!self || !saved)
        co_return;
    SnackBar::enqueue(this, cardText("cset.saved"));
    loadStatus();
}
