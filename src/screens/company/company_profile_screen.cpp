/*
 * Builds the company profile form and keeps it in step with a CompanyProfileArea, which loads,
 * checks and saves the data while the widgets hold what is being edited. The constructor builds
 * the cards, connects the area's signals and then starts it; loaded data flows into the fields
 * through fill() and fillAbout(), and present() reflects the loading, error and saving states.
 * Saving runs the other way: the fields are gathered into a CompanyProfile and a CompanyAbout, the
 * area may refuse the profile, and the outcome is shown in an alert. The right to edit is read
 * once, before any field exists, and decides which fields are enabled and whether save buttons are
 * made.
 */
#include "screens/company/company_profile_screen.h"

#include "areas/company/company_profile_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/company/settings_card.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/expansion_tile.h"
#include "ui/glyph.h"
#include "ui/growing_text_edit.h"
#include "ui/icon_button.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Shared by the form rows and the subscription grid so that both break at the same width: 559 px
// gives one column, 560 gives two.
constexpr int kTwoColumns = 560;
// Colours the counter past the hard limit, and also the box that reports a failed load of the
// company texts.
const QColor kHardLimit(0xEF4444);
const QColor kRecommended(0xF59E0B);

// The frame comes back without a parent but with a column layout already installed, so callers can
// add to frame->layout() at once and must then place the frame in a layout of their own.
QFrame *card(const QString &objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setProperty("kind", QStringLiteral("card"));
    ui::paddedColumn(frame, {18, 16, 18, 18}, 12);
    return frame;
}

// A card's title row: an icon when given, the title, a muted subtitle under it.
QWidget *cardHeader(const QString &title, const QString &icon = QString(), const QString &subtitle = QString())
{
    auto *head = new QWidget;
    auto *row = ui::bareRow(head, 10);
    if (!icon.isEmpty())
        row->addWidget(new Glyph(icon, 20, &T::accent), 0, Qt::AlignTop);
    // The texts take all the spare width, which lets the wrapped title and subtitle use the room
    // beside the icon.
    auto *texts = ui::columnIn(row, 3, 1);
    QLabel *heading = plainLabel(title, 15, QFont::Bold);
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel *line = mutedLabel(subtitle, 12);
        line->setWordWrap(true);
        texts->addWidget(line);
    }
    return head;
}

// Two groups side by side from 560 px of width, else one above the other.
QWidget *formRow(QWidget *first, QWidget *second)
{
    auto *row = new QWidget;
    auto *grid = new WidthGridLayout([](int width) { return width >= kTwoColumns ? 2 : 1; }, 12, row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(first);
    grid->addWidget(second);
    return row;
}

// Each entry shows the label and carries the value as item data, so later code searches and reads
// by value whatever language is displayed. With `translate` set the labels are translation keys;
// otherwise they are shown as they are.
QComboBox *choiceBox(const QString &objectName, const QList<std::pair<QString, QString>> &choices, bool translate)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    for (const auto &[value, label] : choices)
        box->addItem(translate ? i18n::tr(label) : label, value);
    return box;
}

// Selects `value`, first adding it at the end (labelled by itself) when the box lacks it.
void choose(QComboBox *box, const QString &value, int builtIn)
{
    // Entries past the first `builtIn` were added by an earlier call and go first, so foreign
    // values don't pile up over reloads. With 12 built-in zones, an unlisted zone lands at index
    // 12 and makes 13 entries; a later call with "UTC" removes index 12 and selects index 0.
    while (box->count() > builtIn)
        box->removeItem(box->count() - 1);
    // Without this entry an unlisted value would have no index to select, and the next save would
    // replace it with something the user never chose.
    if (box->findData(value) < 0)
        box->addItem(value, value);
    box->setCurrentIndex(box->findData(value));
}

// A muted caption above a value widget. The caller keeps the pointer to the value and changes it
// later, so the item itself needs no updating.
QWidget *infoItem(const QString &label, QWidget *value)
{
    auto *item = new QWidget;
    auto *column = ui::bareColumn(item, 4);
    column->addWidget(mutedLabel(label, 12));
    column->addWidget(value);
    return item;
}

} // namespace

namespace company_profile {

// Pairs of zone id and translation key. The list is built on the first call and lives until the
// program ends, so the reference stays valid. Its size also tells choose() how many entries are
// built in, so the combo box must be filled from this same list.
const QList<std::pair<QString, QString>> &timeZones()
{
    static const QList<std::pair<QString, QString>> zones = {
        {QStringLiteral("UTC"), QStringLiteral("cmp.tz.utc")},
        {QStringLiteral("America/New_York"), QStringLiteral("cmp.tz.newYork")},
        {QStringLiteral("America/Chicago"), QStringLiteral("cmp.tz.chicago")},
        {QStringLiteral("America/Denver"), QStringLiteral("cmp.tz.denver")},
        {QStringLiteral("America/Los_Angeles"), QStringLiteral("cmp.tz.losAngeles")},
        {QStringLiteral("Europe/London"), QStringLiteral("cmp.tz.london")},
        {QStringLiteral("Europe/Paris"), QStringLiteral("cmp.tz.paris")},
        {QStringLiteral("Europe/Berlin"), QStringLiteral("cmp.tz.berlin")},
        {QStringLiteral("Asia/Tokyo"), QStringLiteral("cmp.tz.tokyo")},
        {QStringLiteral("Asia/Shanghai"), QStringLiteral("cmp.tz.shanghai")},
        {QStringLiteral("Asia/Singapore"), QStringLiteral("cmp.tz.singapore")},
        {QStringLiteral("Australia/Sydney"), QStringLiteral("cmp.tz.sydney")},
    };
    return zones;
}

// Pairs of language code and the language's name in that language, which is why these labels are
// not passed through translation. As with the zones, the size marks where the built-in entries
// end.
const QList<std::pair<QString, QString>> &languages()
{
    static const QList<std::pair<QString, QString>> languages = {
        {QStringLiteral("hy"), QStringLiteral("Հայերեն")}, {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("en"), QStringLiteral("English")}, {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
    };
    return languages;
}

} // namespace company_profile

// The order matters: the edit right is read before buildContent(), whose fields and buttons depend
// on it, and the widgets exist before the signals are connected, because the slots write to them.
CompanyProfileScreen::CompanyProfileScreen(QWidget *parent) : QWidget(parent), area_(new CompanyProfileArea(this))
{
    setObjectName(QStringLiteral("companyProfileScreen"));
    setProperty("kind", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    // Read once for the life of the screen; a right granted or withdrawn later shows only on a
    // newly built screen.
    editable_ = AppState::userCan(QStringLiteral("company.edit"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The status view wraps the whole form, and its callback reloads everything through the area,
    // unlike the retry in the story cards, which reloads only those texts.
    status_ = new StatusView(QStringLiteral("cmp"), buildContent(), [this] { area_->reload(); });
    column->addWidget(status_, 1);
    connect(area_, &CompanyProfileArea::changed, this, &CompanyProfileScreen::present);
    connect(area_, &CompanyProfileArea::profileLoaded, this, &CompanyProfileScreen::fill);
    connect(area_, &CompanyProfileArea::aboutLoaded, this, &CompanyProfileScreen::fillAbout);
    // Started after the connections so that a signal sent during the start is not missed;
    // present() then shows the state reached so far.
    area_->start();
    present();
}

// Creates every field the refresh methods write to, so it has to finish before any of them runs.
QWidget *CompanyProfileScreen::buildContent()
{
    // The cards go into `column`, while `scroll` is the outer widget that is returned.
    const auto [scroll, column] = company_settings_cards::pageColumn(QStringLiteral("cmpScroll"), 14);
    column->addWidget(buildHeader());
    column->addWidget(buildBasicCard());
    column->addWidget(buildKnowledgeCard());
    column->addWidget(buildLogoCard());
    column->addWidget(buildStoryCards());
    column->addWidget(buildSubscriptionCard());
    if (editable_)
        column->addWidget(saveButton(QStringLiteral("cmpSaveBottom")), 0, Qt::AlignHCenter);
    // Takes up the spare height, keeping the cards at the top when the window is taller than the
    // form.
    column->addStretch(1);
    return scroll;
}

// Called for the header and again for the foot of the page. Each button is also added to
// saveButtons_, through which present() makes both busy together, whichever was pressed.
BusyButton *CompanyProfileScreen::saveButton(const QString &objectName)
{
    auto *button = ui::labelButton<BusyButton>(objectName, i18n::tr("common.saveChanges"), QStringLiteral("save"),
                                               {.size = ui::ButtonSize::regular, .spinnerSize = 16});
    // A click handler can't await, so the coroutine is handed to utils::detached, with a label
    // naming the task.
    connect(button, &QPushButton::clicked, this, [this] { utils::detached(save(), "company profile save"); });
    saveButtons_.append(button);
    return button;
}

QWidget *CompanyProfileScreen::buildHeader()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = ui::columnIn(row, 2, 1);
    QLabel *title = plainLabel(i18n::tr("cmp.pageTitle"), 20, QFont::Bold);
    title->setObjectName(QStringLiteral("cmpTitle"));
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    texts->addWidget(title);
    QLabel *subtitle = mutedLabel(i18n::tr("cmp.pageSubtitle"), 13);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    // Without the edit right the button is not made at all, rather than made and disabled, so
    // saveButtons_ stays empty.
    if (editable_)
        row->addWidget(saveButton(QStringLiteral("cmpSave")), 0, Qt::AlignVCenter);
    return bar;
}

// The enabled state set here is final for the fields of the basic card; refreshStory() sets it
// again for the year and the founders.
QLineEdit *CompanyProfileScreen::lineField(const QString &objectName, const QString &placeholder)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setEnabled(editable_);
    return edit;
}

// The multi-line counterpart of lineField(), under the same edit right.
GrowingTextEdit *CompanyProfileScreen::textField(const QString &objectName, const QString &placeholder, int minLines,
                                                 int maxLines)
{
    auto *edit = new GrowingTextEdit(minLines, maxLines);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    // Tab moves on to the next field instead of putting a tab character into the text, so the form
    // can be walked by keyboard.
    edit->setTabChangesFocus(true);
    edit->setEnabled(editable_);
    return edit;
}

// Stores the widgets in members because fill() writes them and profileInput() reads them back.
QWidget *CompanyProfileScreen::buildBasicCard()
{
    QFrame *frame = card(QStringLiteral("cmpBasicCard"));
    frame->layout()->addWidget(cardHeader(i18n::tr("cmp.basicInfo")));
    name_ = lineField(QStringLiteral("cmpName"));
    industry_ = lineField(QStringLiteral("cmpIndustry"), i18n::tr("cmp.industryPh"));
    website_ = lineField(QStringLiteral("cmpWebsite"), QStringLiteral("https://www.example.com"));
    logo_ = lineField(QStringLiteral("cmpLogoUrl"), QStringLiteral("https://www.example.com/logo.png"));
    // Zone labels are translation keys, hence true; the language box below passes false because
    // its labels are ready to show.
    timezone_ = choiceBox(QStringLiteral("cmpTimezone"), company_profile::timeZones(), true);
    timezone_->setEnabled(editable_);
    language_ = choiceBox(QStringLiteral("cmpLanguage"), company_profile::languages(), false);
    language_->setEnabled(editable_);
    frame->layout()->addWidget(formRow(ui::labeled(i18n::tr("settings.companyName") + QStringLiteral(" *"), name_),
                                       ui::labeled(i18n::tr("settings.industry"), industry_)));
    frame->layout()->addWidget(formRow(ui::labeled(i18n::tr("settings.website"), website_),
                                       ui::labeled(i18n::tr("cmp.logoUrl"), logo_)));
    frame->layout()->addWidget(formRow(ui::labeled(i18n::tr("cmp.timezone"), timezone_),
                                       ui::labeled(i18n::tr("cmp.defaultLanguage"), language_)));
    // The preview follows the address as it is typed.
    connect(logo_, &QLineEdit::textChanged, this, &CompanyProfileScreen::refreshLogo);
    return frame;
}

// The text field with its length counter and a note. The counter and the note are created empty;
// refreshCounter() gives them text and colour.
QWidget *CompanyProfileScreen::buildKnowledgeCard()
{
    QFrame *frame = card(QStringLiteral("cmpKnowledgeCard"));
    frame->layout()->addWidget(cardHeader(i18n::tr("cmp.aboutSection"), QStringLiteral("smart_toy"), i18n::tr("cmp.aiInfoDesc")));
    knowledge_ = textField(QStringLiteral("cmpKnowledge"), i18n::tr("cmp.bizDescPh"), 14, 30);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    knowledge_->setFont(mono);
    auto *group = ui::labeled(i18n::tr("cmp.bizDesc"), knowledge_);
    frame->layout()->addWidget(group);
    counter_ = namedLabel(QStringLiteral("cmpKbCounter"), 12, QFont::Medium, frame);
    frame->layout()->addWidget(counter_);
    counterNote_ = namedLabel(QStringLiteral("cmpKbNote"), 12, QFont::Normal, frame);
    counterNote_->setWordWrap(true);
    counterNote_->setMargin(10);
    frame->layout()->addWidget(counterNote_);
    // The signal also fires when fill() sets new text from code, not only on typing.
    connect(knowledge_, &QPlainTextEdit::textChanged, this, &CompanyProfileScreen::refreshCounter);
    return frame;
}

// Starts hidden and without an address; refreshLogo() shows the card once the logo field yields
// one. The field itself sits in the basic card, so both builders must have run before the first
// refresh.
QWidget *CompanyProfileScreen::buildLogoCard()
{
    logoCard_ = card(QStringLiteral("cmpLogoCard"));
    logoCard_->layout()->addWidget(cardHeader(i18n::tr("cmp.logoPreview")));
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("cmpLogoBox"));
    // The id selector limits the background and the rounding to this box; a bare declaration would
    // pass down to the image inside it.
    box->setStyleSheet(QStringLiteral("#cmpLogoBox { background: %1; border-radius: 10px; }").arg(theme::css(T::field)));
    auto *centre = new QHBoxLayout(box);
    centre->setContentsMargins(12, 12, 12, 12);
    NetworkImageOptions options;
    options.fit = true;
    options.description = i18n::tr("cmp.logoPreview");
    logoImage_ = new NetworkImage(QUrl(), QSize(200, 100), options);
    logoImage_->setObjectName(QStringLiteral("cmpLogoImage"));
    // A fixed size keeps the card from jumping as images of other proportions are loaded.
    logoImage_->setFixedSize(200, 100);
    centre->addWidget(logoImage_, 0, Qt::AlignCenter);
    logoCard_->layout()->addWidget(box);
    logoCard_->hide();
    return logoCard_;
}

// Holds the problem box and three folding cards for the texts of CompanyAbout. These load apart
// from the profile, so they have their own error and their own retry.
QWidget *CompanyProfileScreen::buildStoryCards()
{
    auto *holder = new QWidget;
    auto *column = ui::bareColumn(holder, 14);

    storyProblem_ = ui::roundedBox(QStringLiteral("cmpStoryProblem"), theme::withOpacity(kHardLimit, 0.08),
                                   theme::withOpacity(kHardLimit, 0.3), 10);
    auto *problem = new QHBoxLayout(storyProblem_);
    problem->setContentsMargins(12, 6, 6, 6);
    problem->addWidget(new Glyph(QStringLiteral("error_outline"), 18, kHardLimit));
    storyProblemText_ = namedLabel(QStringLiteral("cmpStoryErrorText"), 13, QFont::Normal, storyProblem_);
    storyProblemText_->setWordWrap(true);
    problem->addWidget(storyProblemText_, 1);
    auto *retry = new QPushButton(i18n::tr("common.retry"));
    retry->setObjectName(QStringLiteral("cmpStoryRetry"));
    retry->setProperty("variant", QStringLiteral("text"));
    // Reloads only these texts, so edits in the basic and knowledge cards are left alone.
    connect(retry, &QPushButton::clicked, area_, &CompanyProfileArea::reloadAbout);
    problem->addWidget(retry);
    // Hidden until refreshStory() finds an error to report.
    storyProblem_->hide();
    column->addWidget(storyProblem_);

    aboutText_ = textField(QStringLiteral("cmpAboutText"), i18n::tr("cmp.aboutTextPh"), 2, 5);
    mission_ = textField(QStringLiteral("cmpMission"), i18n::tr("cmp.missionPh"), 2, 3);
    vision_ = textField(QStringLiteral("cmpVision"), i18n::tr("cmp.visionPh"), 2, 3);
    foundingYear_ = lineField(QStringLiteral("cmpFoundingYear"), i18n::tr("cmp.foundingYearPh"));
    // Only a hint to input methods such as on-screen keyboards; the year is held, filled and saved
    // as text.
    foundingYear_->setInputMethodHints(Qt::ImhDigitsOnly);
    founders_ = lineField(QStringLiteral("cmpFounders"), i18n::tr("cmp.foundersPh"));
    history_ = textField(QStringLiteral("cmpHistory"), i18n::tr("cmp.historyPh"), 2, 4);
    values_ = textField(QStringLiteral("cmpValues"), i18n::tr("cmp.coreValuesPh"), 2, 4);

    // Describes one folding card, so that the loop below can build all three alike. The names and
    // icons are plain ASCII, which makes fromLatin1 exact.
    struct Story {
        const char *name;
        const char *icon;
        const char *titleKey;
        const char *subtitleKey;
        QList<QWidget *> rows;
    };
    QLabel *valuesHint = mutedLabel(i18n::tr("cmp.coreValuesHint"), 12);
    valuesHint->setWordWrap(true);
    // The row widgets are created here without a parent and get one when the loop adds them to a
    // card's layout, so every row listed must go through that loop.
    const QList<Story> stories = {
        {"cmpStoryCard", "menu_book", "cmp.storyTitle", "cmp.storySubtitle",
         {ui::labeled(i18n::tr("cmp.aboutTextLabel"), aboutText_),
          formRow(ui::labeled(i18n::tr("cmp.mission"), mission_), ui::labeled(i18n::tr("cmp.vision"), vision_))}},
        {"cmpFoundingCard", "history", "cmp.foundingTitle", "cmp.foundingSubtitle",
         {formRow(ui::labeled(i18n::tr("cmp.foundingYear"), foundingYear_),
                  ui::labeled(i18n::tr("cmp.foundersLabel"), founders_)),
          ui::labeled(i18n::tr("cmp.history"), history_)}},
        {"cmpValuesCard", "favorite_border", "cmp.valuesTitle", "cmp.valuesSubtitle",
         {ui::labeled(i18n::tr("cmp.coreValues"), values_), valuesHint}},
    };
    for (const Story &story : stories) {
        QFrame *frame = card(QString::fromLatin1(story.name));
        auto *body = new QWidget;
        auto *rows = ui::paddedColumn(body, {0, 10, 0, 0}, 12);
        for (QWidget *row : story.rows)
            rows->addWidget(row);
        const QString title = i18n::tr(story.titleKey);
        // The plain title goes in beside the header widget, since the header is a composed widget
        // and not a single text.
        auto *tile = new ExpansionTile(cardHeader(title, QString::fromLatin1(story.icon), i18n::tr(story.subtitleKey)), body, title);
        // Gives each header a name of its own derived from its card, for example
        // "cmpStoryCardHeader" for "cmpStoryCard".
        tile->header()->setObjectName(QString::fromLatin1(story.name) + QStringLiteral("Header"));
        frame->layout()->addWidget(tile);
        column->addWidget(frame);
    }
    return holder;
}

// Labels only, with nothing to edit; the values arrive through refreshSubscription().
QWidget *CompanyProfileScreen::buildSubscriptionCard()
{
    QFrame *frame = card(QStringLiteral("cmpSubscriptionCard"));
    frame->layout()->addWidget(cardHeader(i18n::tr("cmp.subscriptionInfo")));
    plan_ = namedLabel(QStringLiteral("cmpPlan"), 14, QFont::DemiBold, frame);
    // An empty holder with a fixed place in the grid: the status pill inside it is rebuilt on
    // every refresh, and the grid need not change.
    statusSlot_ = new QWidget;
    statusSlot_->setObjectName(QStringLiteral("cmpStatus"));
    auto *statusRow = new QHBoxLayout(statusSlot_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    slug_ = namedLabel(QStringLiteral("cmpSlug"), 14, QFont::Normal, frame);
    created_ = namedLabel(QStringLiteral("cmpCreated"), 14, QFont::Normal, frame);
    auto *items = new QWidget;
    auto *grid = new WidthGridLayout([](int width) { return width >= kTwoColumns ? 2 : 1; }, 14, items);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(infoItem(i18n::tr("cmp.subPlan"), plan_));
    grid->addWidget(infoItem(i18n::tr("cmp.subStatus"), statusSlot_));
    grid->addWidget(infoItem(i18n::tr("cmp.companySlug"), slug_));
    grid->addWidget(infoItem(i18n::tr("cmp.createdAt"), created_));
    frame->layout()->addWidget(items);
    return frame;
}

// Runs when the area reports a loaded profile and replaces whatever the fields hold, typed text
// included. With no profile it returns early and leaves the fields as they are.
void CompanyProfileScreen::fill()
{
    const std::optional<CompanyProfile> &profile = area_->profile();
    if (!profile)
        return;
    name_->setText(profile->companyName);
    industry_->setText(profile->industry);
    website_->setText(profile->website);
    logo_->setText(profile->logoUrl);
    // The list size is the count of built-in entries, which lets choose() drop a value added by an
    // earlier fill.
    choose(timezone_, profile->timezone, int(company_profile::timeZones().size()));
    choose(language_, profile->defaultLanguage, int(company_profile::languages().size()));
    knowledge_->setPlainText(profile->aiKnowledgeBase);
    // The story texts are written here as well, so a full load refreshes the whole form even
    // without a separate signal for them.
    fillAbout();
    refreshSubscription();
    // Setting the address and the knowledge text triggers these refreshes only when the text
    // really changes; the direct calls also cover a reload with the same values.
    refreshLogo();
    refreshCounter();
}

// Reached from fill() and also directly from the area's aboutLoaded signal, so a retry of these
// texts does not touch the profile fields.
void CompanyProfileScreen::fillAbout()
{
    const CompanyAbout &about = area_->about();
    aboutText_->setPlainText(about.aboutText);
    mission_->setPlainText(about.missionStatement);
    vision_->setPlainText(about.visionStatement);
    foundingYear_->setText(about.foundingYear);
    founders_->setText(about.founderNames);
    history_->setPlainText(about.companyHistory);
    values_->setPlainText(about.valuesText);
    refreshStory();
}

// Answers every state change of the area without writing to any input field, so what the user has
// typed survives the start and end of a save.
void CompanyProfileScreen::present()
{
    status_->present(area_->isLoading(), area_->error());
    for (BusyButton *button : saveButtons_)
        button->setBusy(area_->isSaving());
    refreshStory();
    // The limits come from the area, so the count is judged again here even though the text has
    // not changed.
    refreshCounter();
}

// Counts the current text against the area's limits and uses one tone for both the counter and the
// note.
void CompanyProfileScreen::refreshCounter()
{
    const KbCount count = KbCount::of(knowledge_->toPlainText(), area_->limits());
    counter_->setText(count.line());
    // The hard limit is tested first: a text over both limits shows red, one over only the
    // recommended limit amber, and any other the muted colour.
    const QColor tone = count.overHard ? kHardLimit : count.overRecommended ? kRecommended : T::muted;
    counter_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(tone)));
    const QString note = count.note();
    counterNote_->setText(note);
    // An empty note is hidden, since its margin and background would otherwise leave an empty
    // coloured strip.
    counterNote_->setVisible(!note.isEmpty());
    counterNote_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; }")
                                    .arg(theme::css(tone), theme::css(theme::withOpacity(tone, 0.12))));
}

// Runs on every change of the logo field. An empty result from logoAddress() hides the card, and
// the image keeps its last address meanwhile.
void CompanyProfileScreen::refreshLogo()
{
    const QString address = CompanyProfileArea::logoAddress(logo_->text());
    logoCard_->setVisible(!address.isEmpty());
    // The address is set only when it differs, so a refresh that leads to the same one does not
    // set the image again.
    if (!address.isEmpty() && logoImage_->url() != QUrl(address))
        logoImage_->setUrl(QUrl(address));
}

// Shows or hides the load error and locks the seven story fields accordingly. It runs from
// present() and from fillAbout(), so the lock follows both the area's state and the arrival of the
// texts.
void CompanyProfileScreen::refreshStory()
{
    const std::optional<QString> &problem = area_->aboutError();
    storyProblem_->setVisible(problem.has_value());
    storyProblemText_->setText(problem.value_or(QString()));
    // Texts that could not be loaded are not saved: their fields wait for the retry.
    const bool open = editable_ && !problem && !area_->isLoadingAbout();
    // All three conditions must hold, so a user without the edit right never gets these fields
    // enabled, even after a successful retry.
    for (QWidget *field : QList<QWidget *>{aboutText_, mission_, vision_, foundingYear_, founders_, history_, values_})
        field->setEnabled(open);
}

// Needs a loaded profile, because it dereferences the optional unchecked; fill() calls it only
// after its own check.
void CompanyProfileScreen::refreshSubscription()
{
    const CompanyProfile &profile = *area_->profile();
    plan_->setText(company_profile::capitalized(profile.subscriptionPlan.value_or(QStringLiteral("free"))));
    // Empties the slot first, or each reload would add another pill beside the old one. The
    // stretch from the last round is taken out too; its widget() is null, and deleting null does
    // nothing. takeAt() returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = statusSlot_->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *pill = entity_list::makePill(entity_list::statusPill(profile.subscriptionStatus.value_or(QStringLiteral("trial"))));
    statusSlot_->layout()->addWidget(pill);
    // The cast holds because buildSubscriptionCard() gave the slot a QHBoxLayout. The stretch
    // keeps the pill at its own width on the left.
    static_cast<QHBoxLayout *>(statusSlot_->layout())->addStretch(1);
    slug_->setText(profile.companySlug.value_or(i18n::kDash));
    // Converted to local time for display; a missing date shows the same dash as a missing slug.
    created_->setText(profile.createdAt ? i18n::fmtDateTime(profile.createdAt->toLocalTime()) : i18n::kDash);
}

// Starts from the loaded profile and overwrites only what the form edits, so the plan, status,
// slug and creation time pass through unchanged. Before any load it starts from a default profile.
CompanyProfile CompanyProfileScreen::profileInput() const
{
    CompanyProfile input = area_->profile().value_or(CompanyProfile());
    input.companyName = name_->text();
    input.industry = industry_->text();
    input.website = website_->text();
    input.logoUrl = logo_->text();
    // Reads the item data, not the shown label, so "Europe/Paris" is saved whatever the translated
    // text says.
    input.timezone = timezone_->currentData().toString();
    input.defaultLanguage = language_->currentData().toString();
    input.aiKnowledgeBase = knowledge_->toPlainText();
    return input;
}

CompanyAbout CompanyProfileScreen::aboutInput() const
{
    // Designated initialisers must follow the order in which CompanyAbout declares its members, so
    // reordering either side means reordering both.
    return CompanyAbout{
        .aboutText = aboutText_->toPlainText(),
        .missionStatement = mission_->toPlainText(),
        .visionStatement = vision_->toPlainText(),
        .foundingYear = foundingYear_->text(),
        .founderNames = founders_->text(),
        .companyHistory = history_->toPlainText(),
        .valuesText = values_->toPlainText(),
    };
}

// Checks, saves and reports. The area sees the values as they stood at the click, because both
// inputs are gathered before the first wait on the save.
QCoro::Task<> CompanyProfileScreen::save()
{
    // Two buttons lead here, so a second click during a running save is dropped.
    if (!editable_ || area_->isSaving())
        co_return;
    // The screen may be destroyed while the save is awaited; this pointer then turns null, where
    // `this` would dangle.
    QPointer self(this);
    const CompanyProfile profile = profileInput();
    // A refusal is decided before anything is saved: its text is shown as a warning and the fields
    // keep what was typed.
    if (const std::optional<QString> refused = area_->refusal(profile)) {
        app_dialog::AlertOptions options;
        options.title = i18n::tr("common.error");
        options.type = ConfirmType::warning;
        co_await app_dialog::showAppAlert(this, *refused, options);
        co_return;
    }
    const std::optional<QString> failure = co_await area_->save(profile, aboutInput());
    // Checked straight after the wait, before `this` is used again as the parent of the alert.
    if (!self)
        co_return;
    app_dialog::AlertOptions options;
    options.title = i18n::tr(failure ? "common.error" : "common.success");
    options.type = failure ? ConfirmType::error : ConfirmType::success;
    // A failure brings its own message; without one the success text is used, matching the title
    // and type chosen above.
    const QString message = failure.value_or(i18n::tr("settings.profileUpdated"));
    co_await app_dialog::showAppAlert(this, message, options);
}
