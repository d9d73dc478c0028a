/*
 * Shows the campaigns as a filtered, paged table with counters above it, and opens the view sheet,
 * the form, the AI dialog and the delete prompt. CampaignsArea holds the rows, filters, page and
 * counters; the widgets here pass user choices to it and redraw from it when it signals a change.
 * Work that waits for the server or a dialog runs in coroutines, which check that the screen still
 * exists before they touch it again. A save, a delete or an AI result ends in a reload of the
 * area, and the rows are never patched in place.
 */
#include "screens/marketing/campaigns_screen.h"

#include "areas/marketing/campaigns_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/marketing/campaign_codes.h"
#include "screens/marketing/campaign_form.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/ai_generate_modal.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/list_card.h"
#include "widgets/list_frame.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QColor kCampaignViewTeal = QColor::fromRgb(0x14B8A6);
constexpr int kCampaignLabelWidth = 170;
constexpr int kCampaignChipStripHeight = 38;
constexpr int kSheetPadding = 20;

// Asked afresh on each call: the heading asks once while the screen is built, the row actions each
// time their cells are made.
bool campaignCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

QString campaignName(const CampaignRow &row) { return row.name.isEmpty() ? i18n::kDash : row.name; }

// The budget as money when above 0, else empty.
QString campaignBudget(const CampaignRow &row)
{
    // The amount is in minor units. The empty text lets each caller choose: the sheet shows a
    // dash, the table an empty cell, and the card drops the part.
    return row.budgetMinor > 0 ? money::shown(row.budgetMinor, QStringLiteral("AMD")) : QString();
}

QString campaignDateOr(const std::optional<QDateTime> &at, const QString &none)
{
    return at ? i18n::fmtDateTime(*at) : none;
}

// Null for a key without a translation; campaignLabelOf then shows the key itself. The keys match
// the audience inputs of the campaign form.
const char *audienceLabelKey(const std::string &key)
{
    static const std::map<std::string, const char *> labels = {{"age", "mkt2.age"},       {"location", "mkt2.location"},
                                                               {"gender", "mkt2.gender"}, {"language", "mkt2.language"},
                                                               {"interests", "mkt2.interests"}};
    const auto found = labels.find(key);
    return found == labels.end() ? nullptr : found->second;
}

// Works like audienceLabelKey, for the goal keys of the campaign form.
const char *goalLabelKey(const std::string &key)
{
    static const std::map<std::string, const char *> labels = {
        {"reach", "mkt2.reach"},           {"conversions", "mkt2.conversions"},    {"clicks", "mkt2.clicks"},
        {"impressions", "mkt2.impressions"}, {"engagement_rate", "mkt2.engagementRate"}, {"roi", "mkt2.roi"}};
    const auto found = labels.find(key);
    return found == labels.end() ? nullptr : found->second;
}

QString campaignLabelOf(const std::string &key, const char *labelKey)
{
    // An unknown key still gets a row, labelled with its raw name, so data the form has no input
    // for stays visible.
    return labelKey ? i18n::tr(labelKey) : QString::fromStdString(key);
}

// ---- The view sheet -------------------------------------------------------------------------

class CampaignSheet final : public QWidget
{
public:
    // Lays out the whole sheet once from the given row. It never refreshes itself; an edit closes
    // it, and the list opens the form in its place.
    CampaignSheet(const CampaignRow &campaign, bool canEdit, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("campSheet"));
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(kSheetPadding, 18, kSheetPadding, 18);
        // The gaps come from section and from the rows' own margins, so the column adds none.
        column_->setSpacing(0);
        auto *head = ui::rowIn(column_);
        QLabel *title = wrappedLabel(campaignName(campaign), 19, QFont::Bold);
        title->setObjectName(QStringLiteral("campSheetName"));
        head->addWidget(title, 1);
        head->addWidget(entity_list::makePill(entity_list::statusPill(campaign.status)), 0, Qt::AlignTop);
        ModalRoute::clearCloseCorner(head, kSheetPadding);

        section(i18n::tr("mkt2.campInfo"));
        kvText(i18n::tr("common.type"), campaign.type.isEmpty() ? i18n::kDash : campaigns_screen::typeLabel(campaign.type));
        const QString budget = campaignBudget(campaign);
        kvText(i18n::tr("camp.budget"), budget.isEmpty() ? i18n::kDash : budget);

        section(i18n::tr("mkt2.schedule"));
        kvText(i18n::tr("mkt2.startDate"), campaignDateOr(campaign.startDate, i18n::tr("mkt2.notSet")));
        kvText(i18n::tr("mkt2.endDate"), campaignDateOr(campaign.endDate, i18n::tr("mkt2.notSet")));
        kvText(i18n::tr("mkt2.created"), campaignDateOr(campaign.createdAt, i18n::kDash));

        // Unlike the audience and goals, which show a dash when empty, this section is left out
        // with its title.
        const QString &description = campaign.description;
        if (!description.isEmpty()) {
            section(i18n::tr("common.description"));
            QLabel *text = wrappedLabel(description, 13.5);
            text->setObjectName(QStringLiteral("campSheetDescription"));
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column_->addWidget(text);
        }

        section(i18n::tr("mkt2.audience"));
        showAudience(campaign.audience);
        section(i18n::tr("mkt2.goals"));
        showGoals(campaign.goals);

        if (canEdit) {
            auto *edit = new QPushButton(icons::icon(QStringLiteral("edit"), QColor(Qt::white)), i18n::tr("common.edit"));
            edit->setObjectName(QStringLiteral("campSheetEdit"));
            edit->setAccessibleName(edit->text());
            // The sheet does not open the form itself. It closes with the result "edit", which
            // CampaignsScreen::view is waiting for, so the two modals do not stack.
            connect(edit, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, QStringLiteral("edit")); });
            column_->addSpacing(16);
            column_->addWidget(edit, 0, Qt::AlignRight);
        }
    }

private:
    void section(const QString &title)
    {
        column_->addSpacing(14);
        column_->addWidget(plainLabel(title, 14, QFont::Bold));
        column_->addSpacing(4);
    }

    // Adds one row: a label of fixed width, so that the values of all rows line up, and a value
    // widget that the row takes over as its parent.
    void kv(const QString &label, QWidget *value)
    {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("campKv"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        QLabel *name = mutedLabel(label, 13);
        name->setFixedWidth(kCampaignLabelWidth);
        line->addWidget(name, 0, Qt::AlignTop);
        line->addWidget(value, 1, Qt::AlignTop);
        row->setAccessibleName(label);
        column_->addWidget(row);
    }

    void kvText(const QString &label, const QString &value)
    {
        QLabel *text = wrappedLabel(value, 13);
        text->setObjectName(QStringLiteral("campKvValue"));
        kv(label, text);
    }

    void none() { column_->addWidget(mutedLabel(i18n::kDash, 13)); }

    // An empty map shows a single dash. Interests become pills, and other keys become text rows
    // unless their value is null.
    void showAudience(const Json &audience)
    {
        if (audience.empty())
            return none();
        for (const auto &[key, value] : audience.items()) {
            if (key == "interests") {
                auto *pills = new QWidget;
                pills->setObjectName(QStringLiteral("campInterestPills"));
                auto *flow = ui::paddedFlow(pills, {}, 6, 6);
                // Interests may be stored as a list or as one value; a single value is treated as
                // a list of one and gives one pill.
                const QStringList items = value.is_array() ? models::textForms(value) : QStringList{models::asString(value)};
                for (const QString &item : items)
                    flow->addWidget(new Pill(item, T::accent));
                kv(i18n::tr("mkt2.interests"), pills);
            } else if (!value.is_null()) {
                kvText(campaignLabelOf(key, audienceLabelKey(key)), models::asString(value));
            }
        }
    }

    void showGoals(const Json &goals)
    {
        if (goals.empty())
            return none();
        for (const auto &[key, value] : goals.items()) {
            // A goal stored as null counts as not set and gets no row.
            if (value.is_null())
                continue;
            // These two are shown as stored with a percent sign, without rounding or grouping;
            // other goals go through fmtNum, so 12000 reads "12,000". The campaign form marks the
            // same two keys as percentages.
            const bool percent = key == "engagement_rate" || key == "roi";
            kvText(campaignLabelOf(key, goalLabelKey(key)),
                   percent ? models::asString(value) + u'%' : campaigns_screen::fmtNum(value));
        }
    }

    // Set at the start of the constructor, before the helpers run, since each of them appends to
    // it.
    QVBoxLayout *column_;
};

} // namespace

// ---- The list -------------------------------------------------------------------------------

CampaignsScreen::CampaignsScreen(QWidget *parent) : QWidget(parent), area_(new CampaignsArea(this))
{
    // The area is created in the initialiser list because the header built below already reads its
    // counters. The table, status view and pager have to exist before the first call of present,
    // which uses all three.
    setObjectName(QStringLiteral("campaignsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(12);
    buildHeading(column);
    column->addWidget(buildHeader());
    column->addLayout(buildSearchRow());

    auto *card = new QFrame;
    card->setProperty("kind", QStringLiteral("card"));
    auto *inCard = new QVBoxLayout(card);
    inCard->setContentsMargins(1, 1, 1, 1);
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("campaignsTable"));
    StatusViewOptions options;
    options.emptyText = i18n::tr("common.noData");
    // The page number is read when the callback runs, so it loads the page that is current at that
    // moment and not the first one.
    body_ = new StatusView(QStringLiteral("campaigns"), table_, [this] { area_->loadPage(area_->list().page()); }, options);
    inCard->addWidget(body_);
    column->addWidget(card, 1);
    pager_ = new PagingBar(QStringLiteral("campaignsPager"));
    // The pager only asks for a page. The area loads it, and its changed signal brings the result
    // back through present.
    connect(pager_, &PagingBar::pageWanted, area_, &CampaignsArea::loadPage);
    column->addWidget(pager_);

    // Connected before the reload, so that no signal of the first load is missed.
    connect(area_, &CampaignsArea::changed, this, &CampaignsScreen::present);
    connect(area_, &CampaignsArea::statsChanged, this, &CampaignsScreen::showStats);
    // Sets up the columns and the state views before any row has arrived; the reload then fills
    // them through changed.
    present();
    area_->reload();
}

CampaignsScreen::~CampaignsScreen() = default;

// Both buttons depend on the create permission at the time the screen is built; without it the
// heading has no actions.
void CampaignsScreen::buildHeading(QVBoxLayout *column)
{
    QList<QWidget *> actions;
    if (campaignCan("campaigns.create")) {
        auto *ai = new QPushButton(icons::icon(QStringLiteral("auto_awesome"), palette::violet), i18n::tr("mkt2.ai"));
        ai->setObjectName(QStringLiteral("campAi"));
        ai->setProperty("variant", QStringLiteral("outlined"));
        ai->setAccessibleName(ai->text());
        // A click handler cannot wait for a coroutine, so the coroutine is started on its own and
        // looks after the lifetime of the screen itself.
        connect(ai, &QPushButton::clicked, this, [this] { utils::detached(aiGenerate(), "AI campaign"); });
        auto *create = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("act.newCampaign"));
        create->setObjectName(QStringLiteral("campNew"));
        create->setAccessibleName(create->text());
        connect(create, &QPushButton::clicked, this, [this] { utils::detached(form(std::nullopt), "new campaign"); });
        actions = {ai, create};
    }
    column->addLayout(list_frame::heading(i18n::tr("mkt2.campaignsTitle"), actions, this,
                                          [this] { area_->loadPage(area_->list().page()); },
                                          i18n::tr("mkt2.campaignsSubtitle"))
                          .row);
}

// Builds the search field and the status chips, which share the row's width 2 to 3. Both feed the
// area directly and do not touch the table.
QLayout *CampaignsScreen::buildSearchRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    search_ = list_frame::searchField([this](const QString &text) { area_->setSearch(text); });
    row->addWidget(search_, 2);

    auto *strip = new QWidget;
    auto *chipsRow = new QHBoxLayout(strip);
    chipsRow->setContentsMargins(0, 0, 0, 0);
    chipsRow->setSpacing(8);
    chips_ = new QButtonGroup(this);
    // Exactly one chip stays checked, so the statuses cannot be combined.
    chips_->setExclusive(true);
    const QStringList &statuses = campaigns_screen::campaignStatuses();
    const auto addChip = [this, chipsRow](const QString &label, int id) {
        auto *chip = new Chip(label, false);
        chip->setObjectName(QStringLiteral("listChip%1").arg(id));
        chips_->addButton(chip, id);
        chipsRow->addWidget(chip);
    };
    // Id 0 means no filter, and the status at index i gets id i + 1. "scheduled" is at index 1, so
    // its chip has id 2 and the click handler reads statuses.at(1).
    addChip(i18n::tr("common.all"), 0);
    for (qsizetype i = 0; i < statuses.size(); ++i)
        addChip(i18n::tr(QStringLiteral("rec.") + statuses.at(i)), int(i) + 1);
    chipsRow->addStretch(1);
    // Checking it from code does not emit idClicked, which only follows a click, so no filter is
    // set while the screen is being built.
    chips_->button(0)->setChecked(true);
    connect(chips_, &QButtonGroup::idClicked, this, [this](int id) {
        const QStringList &statuses = campaigns_screen::campaignStatuses();
        area_->setStatusFilter(id <= 0 ? std::nullopt : std::optional<QString>(statuses.at(id - 1)));
    });
    // The strip keeps one height and scrolls sideways when the chips do not fit, so a narrow
    // window does not push the search field away.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kCampaignChipStripHeight);
    scroll->setWidget(strip);
    row->addWidget(scroll, 3);
    return row;
}

// Redraws everything that depends on the loaded page. It runs once from the constructor and then
// on each changed signal, and it configures the table anew instead of comparing rows.
void CampaignsScreen::present()
{
    body_->follow(area_->list());
    pager_->follow(area_->list());
    // Turns a function that reads a text from a row into the cell builder a column needs, so the
    // plain columns only say what they read.
    const auto text = [](auto read) {
        return [read](const CampaignRow &row) { return TableCell::of(read(row)); };
    };
    TableSetup<CampaignRow> setup;
    setup.rows = area_->rows();
    setup.columns = {
        {i18n::tr("common.name"), text([](const CampaignRow &r) { return campaignName(r); })},
        {i18n::tr("common.type"), text([](const CampaignRow &r) { return campaigns_screen::typeLabel(r.type); })},
        {i18n::tr("common.date"), text([](const CampaignRow &r) {
             return r.startDate ? i18n::fmtShortDateTime(*r.startDate) : QString();
         })},
        {i18n::tr("common.amount"), text([](const CampaignRow &r) { return campaignBudget(r); }), true},
        {i18n::tr("common.status"), [](const CampaignRow &r) { return TableCell::ofPill(entity_list::statusPill(r.status)); }},
        {i18n::tr("common.actions"), [this](const CampaignRow &r) {
             // The actions keep their own copy of the row, because the area may load other rows
             // before the user clicks. Viewing is open to everyone who sees the list; edit and
             // delete appear only with their permission.
             QList<CellAction> actions{{QStringLiteral("visibility"), kCampaignViewTeal, i18n::tr("common.view"),
                                        [this, r] { utils::detached(view(r), "campaign view"); }}};
             if (campaignCan("campaigns.edit"))
                 actions.append({QStringLiteral("edit"), T::accent, i18n::tr("common.edit"),
                                 [this, r] { utils::detached(form(r), "edit campaign"); }});
             if (campaignCan("campaigns.delete"))
                 actions.append({QStringLiteral("delete_outline"), palette::red, i18n::tr("common.delete"),
                                 [this, r] { utils::detached(remove(r), "delete campaign"); }});
             return TableCell::ofActions(actions);
         }},
    };
    setup.cardBuilder = [this](const CampaignRow &row) { return card(row); };
    // A click on the row does the same as its view action.
    setup.onRowTap = [this](const CampaignRow &row) { utils::detached(view(row), "campaign view"); };
    table_->configure(std::move(setup));
}

QList<std::optional<qint64>> CampaignsScreen::counters() const { return area_->counters(); }

// Builds the counters and the type filter. The slot has to exist before showStats runs, and
// showStats is called at once so that the cards are there while the numbers are still loading.
QWidget *CampaignsScreen::buildHeader()
{
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    statsSlot_ = ui::addSlot(column);
    showStats();
    typeBox_ = new QComboBox;
    typeBox_->setObjectName(QStringLiteral("campTypeFilter"));
    typeBox_->setAccessibleName(i18n::tr("common.type"));
    typeBox_->setFixedWidth(240);
    // The first entry carries no code; chooseType recognises it by its index 0.
    typeBox_->addItem(i18n::tr("common.all"));
    for (const QString &type : campaigns_screen::campaignTypes())
        typeBox_->addItem(campaigns_screen::typeLabel(type), type);
    // The activated signal follows a choice by the user only, so changing the box from code would
    // not start a request.
    connect(typeBox_, &QComboBox::activated, this, &CampaignsScreen::chooseType);
    column->addWidget(ui::labeled(i18n::tr("common.type"), typeBox_), 0, Qt::AlignLeft);
    return header;
}

void CampaignsScreen::chooseType(int index)
{
    // The filter takes the code stored with the entry, not its translated label. Index 0 or below
    // removes the filter.
    area_->setTypeFilter(index <= 0 ? std::nullopt : std::optional<QString>(typeBox_->itemData(index).toString()));
}

void CampaignsScreen::showStats()
{
    // The positions are fixed: 0 total, 1 active, 2 scheduled, 3 draft. The area has to supply at
    // least these four in this order, or a card shows the wrong number.
    const QList<std::optional<qint64>> &counters = area_->counters();
    // A counter that is not known yet shows an ellipsis, so it cannot be mistaken for a real 0.
    const auto text = [&counters](int i) { return counters[i] ? QString::number(*counters[i]) : QStringLiteral("…"); };
    const QList<StatCard> cards = {
        {i18n::tr("camp.total"), text(0), QStringLiteral("campaign"), T::accent},
        {i18n::tr("rec.active"), text(1), QStringLiteral("play_circle_outline"), palette::green},
        {i18n::tr("rec.scheduled"), text(2), QStringLiteral("schedule"), palette::amber},
        {i18n::tr("rec.draft"), text(3), QStringLiteral("edit_note"), palette::grey}};
    // Swaps the old row of cards for a new one in the same slot. The returned pointer has to be
    // kept, because the next call passes it in as the row to replace.
    stats_ = StatCardsRow::replace(stats_, statsSlot_, cards, QStringLiteral("campStats"));
}

// Hands the dialog its endpoint, texts and category tiles, then waits for it. The list is reloaded
// only when the dialog reports a result.
QCoro::Task<> CampaignsScreen::aiGenerate()
{
    marketing_screens::AiGenerateOptions options;
    options.endpoint = QStringLiteral("/marketing-posts/campaigns/generate-ai");
    options.infoHint = i18n::tr("mkt2.aiInfoHintCampaign");
    options.labelPrefix = QStringLiteral("mkt2.ccat.");
    options.bodyKey = QStringLiteral("category");
    options.subtitle = i18n::tr("mkt2.selectCampaignCategory");
    options.tiles = campaigns_screen::aiCategories();
    options.title = i18n::tr("mkt2.aiCampaignTitle");
    // None once the page has gone.
    if (co_await marketing_screens::generateWithAi(this, std::move(options)))
        area_->reload();
}

// The form a campaign takes as a card: its name, one line of details and the status pill. A click
// opens the same sheet as a table row.
QWidget *CampaignsScreen::card(const CampaignRow &row)
{
    QStringList parts;
    parts.append(campaigns_screen::typeLabel(row.type));
    if (row.startDate)
        parts.append(i18n::fmtShortDate(*row.startDate));
    parts.append(campaignBudget(row));
    // Removes the empty parts before joining; without a start date and budget the line is just the
    // type, with no stray separators.
    parts.removeAll(QString());
    const auto [tile, line] = list_card::card(QStringLiteral("campCard"), iconLabel(QStringLiteral("flag"), T::muted, 22), campaignName(row),
                                              parts.join(QStringLiteral(" · ")));
    line->addWidget(entity_list::makePill(entity_list::statusPill(row.status)));
    // Captures a copy of the row, since the reference passed in need not last until the click.
    connect(HoverFeedback::attach(tile, 10), &HoverFeedback::clicked, this,
            [this, row] { utils::detached(view(row), "campaign view"); });
    return tile;
}

// Takes the row by value because the coroutine goes on after its caller has returned. It loads the
// full campaign, shows the sheet and, if the user asks for it there, carries on into the form.
QCoro::Task<> CampaignsScreen::view(CampaignRow row)
{
    // The screen may be destroyed during any wait below, so this pointer is tested after each one
    // before a member is used.
    QPointer self(this);
    const Fetched<Json> fetched = co_await CampaignsArea::detailOf(row.id);
    if (!self)
        co_return;
    // If the details cannot be loaded, the sheet still opens with what the list knows. The form is
    // stricter and refuses to open in that case.
    const CampaignRow shown = fetched.ok() ? CampaignRow::fromJson(fetched.value) : row;
    const bool canEdit = campaignCan("campaigns.edit");
    const responsive::ContentBuilder build = [shown, canEdit](QWidget *parent) -> QWidget * {
        return new CampaignSheet(shown, canEdit, parent);
    };
    const std::optional<QString> result = co_await responsive::showAppModal<QString>(this, build);
    // A sheet closed in another way gives no "edit" result and ends here. The form loads the
    // campaign again by its id, so an edit never starts from the listed row the sheet may have
    // fallen back to.
    if (self && result == u"edit")
        co_await form(shown);
}

// Without a row the form opens empty for a new campaign and nothing is loaded first.
QCoro::Task<> CampaignsScreen::form(std::optional<CampaignRow> row)
{
    QPointer self(this);
    std::optional<Json> campaign;
    if (row) {
        // Only the stored campaign is edited: a listed row lacks what a save would overwrite.
        const Fetched<Json> stored = co_await CampaignsArea::detailOf(row->id);
        if (!self)
            co_return;
        // On failure the user sees the reason and no form opens; one filled from the incomplete
        // row could overwrite stored values with blanks.
        if (!stored.ok()) {
            SnackBar::enqueue(this, *stored.failure);
            co_return;
        }
        campaign = stored.value;
    }
    const bool saved = co_await campaign_form::open(this, campaign, campaigns_screen::campaignTypes(),
                                                    campaigns_screen::campaignStatuses());
    // A cancelled form changes nothing, so the list is reloaded only after a save.
    if (self && saved)
        area_->reload();
}

QCoro::Task<> CampaignsScreen::remove(CampaignRow row)
{
    QPointer self(this);
    const qint64 id = row.id;
    // The dialog gets the delete call as a function, so the request waits for it. The call names
    // its class because this local variable hides the member function of the same name.
    const app_dialog::Delete remove = [id] { return CampaignsArea::remove(id); };
    const bool deleted = co_await app_dialog::confirmedDelete(this, row.name, remove);
    // Reloading, instead of removing the row here, lets the area fetch the rows as they stand
    // after the delete.
    if (self && deleted)
        area_->reload();
}
