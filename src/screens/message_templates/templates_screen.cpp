/*
 * Shows the templates of one channel as a page of figures, filters and a grid of cards. The screen
 * keeps no list of its own: the area it owns holds the rows, the filter and the figures, and its
 * two signals lead to present for the cards and to presentStats for the figures and the category
 * box. The filter fields only hand their values to the area. Viewing, editing, deleting and
 * generating run as detached coroutines, which wait for the server or a dialog while the page
 * stays usable. Those started from a card work on their own copy of its record, and a view can
 * lead on into an edit.
 */
#include "screens/message_templates/templates_screen.h"

#include "areas/message_templates/message_templates_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "widgets/ai_generate_modal.h"
#include "widgets/lazy_grid.h"
#include "screens/message_templates/template_editor.h"
#include "screens/message_templates/template_rules.h"
#include "screens/message_templates/template_sheet.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/field_icons.h"
#include "ui/search_pause.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/action_icon_btn.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/page_head.h"
#include "widgets/pill.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace message_templates;

namespace {

// Tall enough for a two-line name, a two-line subject (e-mail) or the counts, and a three-line preview.
constexpr int kTextCardHeight = 236;
// The grid takes one height for all cards of a page, so changing the line limits or adding a row
// in card() means adjusting these heights too.
constexpr int kEmailCardHeight = 252;
constexpr int kCardMinWidth = 330;
constexpr int kGridGap = 14;
constexpr int kGridMargin = 20;
constexpr std::chrono::milliseconds kSearchDelay{300};
const QColor kViewTeal = QColor::fromRgb(0x14B8A6);

using marketing_screens::AiTileDef;

// Each entry pairs a template type with the name of its icon. The list is a function static, built
// at the first call, so the returned reference stays valid for callers.
const QList<AiTileDef> &emailTiles()
{
    static const QList<AiTileDef> tiles = {
        {QStringLiteral("welcome"), QStringLiteral("person_add")},
        {QStringLiteral("promotional"), QStringLiteral("campaign")},
        {QStringLiteral("newsletter"), QStringLiteral("newspaper")},
        {QStringLiteral("transactional"), QStringLiteral("receipt_long")},
        {QStringLiteral("follow_up"), QStringLiteral("reply")},
        {QStringLiteral("reminder"), QStringLiteral("notifications")},
        {QStringLiteral("thank_you"), QStringLiteral("favorite_border")},
        {QStringLiteral("invitation"), QStringLiteral("mail")},
        {QStringLiteral("announcement"), QStringLiteral("record_voice_over")},
        {QStringLiteral("feedback"), QStringLiteral("chat_bubble_outline")},
        {QStringLiteral("event"), QStringLiteral("event")},
        {QStringLiteral("survey"), QStringLiteral("poll")},
        {QStringLiteral("congratulations"), QStringLiteral("celebration")},
        {QStringLiteral("reengagement"), QStringLiteral("autorenew")},
        {QStringLiteral("update"), QStringLiteral("update")},
        {QStringLiteral("alert"), QStringLiteral("warning")},
        {QStringLiteral("confirmation"), QStringLiteral("check_circle")},
        {QStringLiteral("notification"), QStringLiteral("notifications_active")},
        {QStringLiteral("seasonal"), QStringLiteral("card_giftcard")},
        {QStringLiteral("educational"), QStringLiteral("school")},
    };
    return tiles;
}

// The SMS and Viber tiles.
const QList<AiTileDef> &textTiles()
{
    static const QList<AiTileDef> tiles = {
        {QStringLiteral("promotional"), QStringLiteral("campaign")},
        {QStringLiteral("reminder"), QStringLiteral("notifications")},
        {QStringLiteral("confirmation"), QStringLiteral("check_circle")},
        {QStringLiteral("alert"), QStringLiteral("warning")},
        {QStringLiteral("welcome"), QStringLiteral("person_add")},
        {QStringLiteral("verification"), QStringLiteral("verified_user")},
        {QStringLiteral("thank_you"), QStringLiteral("favorite_border")},
        {QStringLiteral("follow_up"), QStringLiteral("reply")},
        {QStringLiteral("appointment"), QStringLiteral("event_available")},
        {QStringLiteral("delivery"), QStringLiteral("local_shipping")},
        {QStringLiteral("order_update"), QStringLiteral("inventory_2")},
        {QStringLiteral("payment"), QStringLiteral("credit_card")},
        {QStringLiteral("booking"), QStringLiteral("calendar_month")},
        {QStringLiteral("account_update"), QStringLiteral("manage_accounts")},
        {QStringLiteral("offer"), QStringLiteral("local_offer")},
        {QStringLiteral("survey"), QStringLiteral("poll")},
        {QStringLiteral("event"), QStringLiteral("event")},
        {QStringLiteral("emergency"), QStringLiteral("error_outline")},
        {QStringLiteral("seasonal"), QStringLiteral("card_giftcard")},
        {QStringLiteral("feedback"), QStringLiteral("chat_bubble_outline")},
    };
    return tiles;
}

QString createdText(const MessageTemplate &row)
{
    return row.createdAt ? i18n::fmtDate(*row.createdAt) : i18n::kDash;
}

// Plain text over at most `lines` lines, the last cut with an ellipsis.
ElidedLabel *clampedText(const char *name, const QString &text, double pixels, int lines,
                          QFont::Weight weight = QFont::Normal)
{
    auto *label = new ElidedLabel(text);
    label->setMaxLines(lines);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(theme::font(pixels, weight));
    return label;
}

QWidget *iconText(const QString &icon, const QString &text, const char *name)
{
    auto *box = new QWidget;
    auto *line = ui::bareRow(box, 4);
    line->addWidget(iconLabel(icon, T::muted, 14));
    QLabel *label = mutedLabel(text, 12);
    label->setObjectName(QString::fromLatin1(name));
    line->addWidget(label);
    return box;
}

QPushButton *headerButton(const char *name, const QString &icon, const QColor &iconColor, const QString &text,
                          bool outlined)
{
    const ui::ButtonFill fill = outlined ? ui::ButtonFill::outlined : ui::ButtonFill::filled;
    QPushButton *button =
        ui::labelButton(QString::fromLatin1(name), text, QString(), {.fill = fill, .size = ui::ButtonSize::regular});
    button->setIcon(icons::icon(icon, iconColor));
    return button;
}

} // namespace

// The area is a child of the page and is destroyed with it, which is why the coroutines below
// check that the page still exists before they touch the area after a wait.
TemplatesScreen::TemplatesScreen(QString kind, QWidget *parent)
    : QWidget(parent), area_(new MessageTemplatesArea(kind, this))
{
    // The page's key: each channel's page is a state of its own.
    setObjectName(QStringLiteral("tpl-") + area_->kind().kind);
    setProperty("kind", QStringLiteral("page"));
    // The page column has no side margins, because the grid is given kGridMargin itself; the top
    // block adds the same 20 pixels, so header, filters and cards line up.
    auto *page = ui::paddedColumn(this, {0, 16, 0, 0}, 12);
    auto *top = ui::paddedColumn(nullptr, {kGridMargin, 0, kGridMargin, 0}, 12);
    top->addWidget(buildHeader());
    // Reserves the place between header and filters that presentStats fills, and fills anew
    // whenever the figures change.
    statsSlot_ = ui::addSlot(top);
    top->addWidget(buildFilters());
    page->addLayout(top);
    page->addWidget(buildBody(), 1);

    connect(area_, &MessageTemplatesArea::changed, this, &TemplatesScreen::present);
    connect(area_, &MessageTemplatesArea::statsChanged, this, &TemplatesScreen::presentStats);
    // Needs the slot and the category box, so it can only run after the header, filters and slot
    // were built. It puts the figures row in place before the first load has answered. The reload
    // comes last, when both signals are already connected and none can be missed.
    presentStats();
    area_->reload();
}

TemplatesScreen::~TemplatesScreen() = default;

QWidget *TemplatesScreen::buildHeader()
{
    const TemplateKind &kind = area_->kind();
    auto *header = new PageHead(QStringLiteral("tpl"),
                                i18n::tr("nav.marketing.templates") + QStringLiteral(" · ") + i18n::tr(modeLabelKey(kind)));
    // The right is read once while the header is built, so a page that is already open keeps its
    // buttons if the rights change.
    if (AppState::userCan(kind.permission("create"))) {
        QPushButton *ai = headerButton("tplAi", QStringLiteral("auto_awesome"), palette::violet, i18n::tr("mkt2.ai"), true);
        connect(ai, &QPushButton::clicked, this, [this] { utils::detached(aiGenerate(), "generate a template"); });
        header->addButton(ai);
        QPushButton *add = headerButton("tplAdd", QStringLiteral("add"), QColor(Qt::white), i18n::tr("common.add"), false);
        // No record means a new template: edit then skips the fetch and opens an empty editor.
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(edit(std::nullopt), "new template"); });
        header->addButton(add);
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("tplRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, area_, &MessageTemplatesArea::reload);
    header->addButton(refresh);
    return header;
}

QWidget *TemplatesScreen::buildFilters()
{
    auto *filters = new QWidget;
    auto *row = ui::bareRow(filters, 10);
    search_ = ui::searchField(QStringLiteral("tplSearch"));
    ui::searchAfterPause(search_, kSearchDelay, [this](const QString &text) { area_->setSearch(text); });
    row->addWidget(search_, 1, Qt::AlignBottom);

    categoryBox_ = new QComboBox;
    categoryBox_->setObjectName(QStringLiteral("tplCategoryFilter"));
    categoryBox_->setFixedWidth(180);
    // The activated signal comes only from a choice by the user, not from the refill in
    // presentStats, so refilling the box does not set the filter again. Entry 0 stands for all
    // categories and becomes no filter; with the categories A and B, index 2 passes "B".
    connect(categoryBox_, &QComboBox::activated, this, [this](int index) {
        area_->setCategory(index <= 0 ? std::nullopt : std::optional<QString>(categoryBox_->itemText(index)));
    });
    row->addWidget(ui::labeled(i18n::tr("tpl.category"), categoryBox_, nullptr, ui::Density::compact));

    statusBox_ = new QComboBox;
    statusBox_->setObjectName(QStringLiteral("tplStatusFilter"));
    statusBox_->setFixedWidth(150);
    statusBox_->addItem(i18n::tr("common.all"));
    statusBox_->addItem(i18n::tr("prod.active"), true);
    statusBox_->addItem(i18n::tr("mkt2.inactive"), false);
    // The first entry carries no data, and an empty QVariant would convert to false, which means
    // inactive. The index is therefore tested before the data is read: 0 gives no filter, 1 gives
    // true and 2 gives false.
    connect(statusBox_, &QComboBox::activated, this, [this](int index) {
        area_->setActive(index <= 0 ? std::nullopt : std::optional<bool>(statusBox_->itemData(index).toBool()));
    });
    row->addWidget(ui::labeled(i18n::tr("common.status"), statusBox_, nullptr, ui::Density::compact));
    return filters;
}

QWidget *TemplatesScreen::buildBody()
{
    // Whole cards of 330 pixels that fit the width, held between one and four: 1000 pixels give 3,
    // 300 give 0 and so 1, and 1700 give 5 and so 4.
    const LazyGrid::Columns columns = [](int inner) { return qBound(1, inner / kCardMinWidth, 4); };
    // The index counts within the area's visible list, not within all rows, so the number handed
    // to reset has to come from that same list, as it does in present.
    grid_ = new LazyGrid([this](int index, QWidget *parent) { return card(area_->visible().at(index), parent); }, columns,
                         area_->kind().isEmail() ? kEmailCardHeight : kTextCardHeight, kGridGap, kGridMargin);
    grid_->setObjectName(QStringLiteral("tplGrid"));
    StatusViewOptions options;
    options.emptyText = i18n::tr("common.noData");
    body_ = new StatusView(QStringLiteral("tpl"), grid_, [this] { area_->reload(); }, options);
    body_->setObjectName(QStringLiteral("tplBody"));
    return body_;
}

void TemplatesScreen::presentStats()
{
    const TemplateStats &stats = area_->stats();
    QList<StatCard> cards = {
        {i18n::tr("tpl.total"), QString::number(stats.total), QStringLiteral("description"), T::accent},
        {i18n::tr("rec.active"), QString::number(stats.active), QStringLiteral("check_circle"), palette::green},
        {i18n::tr("tpl.categories"), QString::number(stats.categories), QStringLiteral("category"), palette::violet}};
    // The fourth figure depends on the channel: recent templates for e-mail, the average text
    // length for SMS and Viber.
    if (area_->kind().isEmail())
        cards.append({i18n::tr("tpl.recent"), QString::number(stats.recent), QStringLiteral("fiber_new"), palette::amber});
    else
        cards.append({i18n::tr("tpl.avgLength"), QString::number(stats.averageLength), QStringLiteral("straighten"),
                      palette::amber});
    // The new row is kept so that the next call can pass it back in as the one to replace.
    statsRow_ = StatCardsRow::replace(statsRow_, statsSlot_, cards, QStringLiteral("tplStats"));

    const QStringList &entries = area_->categories();
    const std::optional<QString> &chosen = area_->filter().category;
    // Clearing also drops the selection, so the choice is restored below from the area's filter,
    // which outlives the refill.
    categoryBox_->clear();
    categoryBox_->addItem(i18n::tr("mkt2.allCategories"));
    categoryBox_->addItems(entries);
    // The categories start at index 1, behind the entry for all of them: a chosen category at
    // position 2 of the list selects index 3. No choice selects 0, and so does a category that is
    // not in the list, as indexOf then gives -1.
    categoryBox_->setCurrentIndex(chosen ? int(entries.indexOf(*chosen)) + 1 : 0);
}

void TemplatesScreen::present()
{
    // While a load runs the cards stay as they are; they are made anew once it has ended.
    if (!area_->isLoading())
        grid_->reset(int(area_->visible().size()));
    // The loading state is reported only while there are no rows at all, so a reload leaves the
    // existing cards on screen. Emptiness is judged by the visible list instead: a filter that
    // matches nothing shows the "no data" text although rows are loaded.
    body_->present(area_->isLoading() && area_->rows().isEmpty(), area_->error(), area_->visible().isEmpty());
}

// Builds the whole card for one row; the grid calls it with an index through the function given in
// buildBody. Rows without a category, subject or text simply lack that line, and the stretch
// before the footer takes up the difference.
QWidget *TemplatesScreen::card(const MessageTemplate &row, QWidget *parent)
{
    const TemplateKind &kind = area_->kind();
    const bool email = kind.isEmail();
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("tplCard"));
    tile->setProperty("kind", QStringLiteral("card"));
    const QString &name = row.name;
    tile->setAccessibleName(name.isEmpty() ? i18n::kDash : name);
    auto *column = ui::paddedColumn(tile, {14, 12, 12, 10}, 6);

    auto *head = ui::rowIn(column);
    auto *names = ui::columnIn(head, 4, 1);
    names->addWidget(clampedText("tplCardName", name.isEmpty() ? i18n::kDash : name, 14.5, 2, QFont::Bold));
    const QString &category = row.category;
    if (!category.isEmpty()) {
        auto *tag = new Pill(category, T::muted);
        tag->setObjectName(QStringLiteral("tplCardCategory"));
        names->addWidget(tag, 0, Qt::AlignLeft);
    }
    const bool active = row.isActive();
    auto *status = new Pill(i18n::tr(active ? "prod.active" : "mkt2.inactive"), active ? palette::green : palette::grey);
    status->setObjectName(QStringLiteral("tplCardStatus"));
    head->addWidget(status, 0, Qt::AlignTop);

    const QString subject = email ? row.subject : QString();
    if (!subject.isEmpty()) {
        auto *line = ui::rowIn(column, 4);
        line->addWidget(plainLabel(i18n::tr("tpl.subject") + QStringLiteral(": "), 12.5, QFont::Bold), 0, Qt::AlignTop);
        line->addWidget(clampedText("tplCardSubject", subject, 12.5, 2), 1);
    }

    const QString preview = previewText(row, email);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("tplCardPreviewBox"));
    // A style sheet also reaches child widgets, so the selector names this one frame to keep the
    // background and the rounding off the label inside it.
    box->setStyleSheet(QStringLiteral("QFrame#tplCardPreviewBox { background: %1; border-radius: 8px; }").arg(T::field.name()));
    auto *boxLine = new QVBoxLayout(box);
    boxLine->setContentsMargins(8, 8, 8, 8);
    // From this line on the name previewText means the label and hides the function, so the
    // preview has to be computed before it.
    ElidedLabel *previewText = clampedText("tplCardPreview", preview.isEmpty() ? i18n::tr("mkt2.noContent") : preview, 12.5, 3);
    previewText->setStyleSheet(QStringLiteral("color: %1;").arg((preview.isEmpty() ? T::muted : T::text).name()));
    boxLine->addWidget(previewText);
    column->addWidget(box);

    // Left empty for e-mail, so the character and part counts appear only on SMS and Viber cards
    // that have a text.
    const QString content = email ? QString() : row.content;
    if (!content.isEmpty()) {
        const auto [characters, parts] = segments(content);
        auto *counts = ui::rowIn(column, 12);
        counts->addWidget(iconText(QStringLiteral("text_fields"),
                                   QString::number(characters) + u' ' + i18n::tr("mkt2.charsUnit"), "tplCardChars"));
        counts->addWidget(iconText(QStringLiteral("sms"), QString::number(parts) + u' ' + i18n::tr("mkt2.segsUnit"),
                                   "tplCardSegments"));
        counts->addStretch(1);
    }
    // Cards have a fixed height, so this takes up the space a short template leaves and keeps the
    // footer at the bottom edge.
    column->addStretch(1);

    auto *footer = ui::rowIn(column, 0);
    footer->addWidget(iconText(QStringLiteral("calendar_today"), createdText(row), "tplCardDate"));
    footer->addStretch(1);
    const QString title = row.name;
    // Adds one button to the footer, so the order of the calls below is the order on screen. The
    // template's name goes along with the tip, so that a button can be told from the same button
    // on another card.
    const auto action = [footer, title](const char *name, const QString &icon, const QColor &color, const char *tip,
                                        std::function<void()> onTap) {
        auto *button = new ActionIconBtn(icon, color, std::move(onTap), i18n::tr(tip), title);
        button->setObjectName(QString::fromLatin1(name));
        footer->addWidget(button);
    };
    // The row is captured by value, because a reload can replace both the list and this card, and
    // a reference to the list's entry would then dangle.
    action("tplView", QStringLiteral("visibility"), kViewTeal, "common.view",
           [this, row] { utils::detached(view(row), "template view"); });
    if (AppState::userCan(kind.permission("edit")))
        action("tplEdit", QStringLiteral("edit"), T::accent, "common.edit",
               [this, row] { utils::detached(edit(row), "edit template"); });
    if (AppState::userCan(kind.permission("delete")))
        action("tplDelete", QStringLiteral("delete_outline"), palette::red, "common.delete",
               [this, row] { utils::detached(remove(row), "delete template"); });
    return tile;
}

// The record is a value parameter, which the coroutine keeps in its own frame; a reference could
// be gone after the first wait.
QCoro::Task<> TemplatesScreen::view(MessageTemplate row)
{
    // The page can be closed while the fetch or the dialog is waited for. The pointer then turns
    // null, and no member may be used any more.
    QPointer self(this);
    const MessageTemplate shown = co_await area_->fetchRecord(std::move(row));
    if (!self)
        co_return;
    const bool canEdit = AppState::userCan(area_->kind().permission("edit"));
    // Copied, so that the builder below holds values only and refers neither to the area nor to
    // this coroutine's frame.
    const TemplateKind kind = area_->kind();
    const responsive::ContentBuilder build = [shown, kind, canEdit](QWidget *parent) -> QWidget * {
        return new TemplateSheet(shown, kind, canEdit, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 720;
    const std::optional<QString> result = co_await responsive::showAppModal<QString>(this, build, options);
    // The sheet's edit button is what closes it with "edit"; a sheet closed without a result
    // compares unequal and ends the view here. The edit passes the record through fetchRecord once
    // more before the editor opens.
    if (self && result == u"edit")
        co_await edit(shown);
}

QCoro::Task<> TemplatesScreen::edit(std::optional<MessageTemplate> existing)
{
    QPointer self(this);
    // Stays empty for a new template, which is how openEditor tells creating from changing. For an
    // existing one the fetched record is used rather than the row from the list.
    std::optional<MessageTemplate> record;
    if (existing) {
        record = co_await area_->fetchRecord(*existing);
        if (!self)
            co_return;
    }
    // A save that went through reloads the list.
    co_await openEditor(this, area_, record);
}

QCoro::Task<> TemplatesScreen::remove(MessageTemplate row)
{
    // The deletion is handed over as a callback that carries just the area and the id; the row's
    // name serves the dialog. Nothing after the wait uses the page, so no check for its existence
    // is needed here.
    MessageTemplatesArea *area = area_;
    const qint64 id = row.id;
    const app_dialog::Delete removeTemplate = [area, id] { return area->remove(id); };
    co_await app_dialog::confirmedDelete(this, row.name, removeTemplate);
}

QCoro::Task<> TemplatesScreen::aiGenerate()
{
    marketing_screens::AiGenerateOptions options;
    options.endpoint = area_->generatePath();
    options.infoHint = i18n::tr("mkt2.aiInfoHintTpl");
    options.labelPrefix = QStringLiteral("mkt2.ttype.");
    options.bodyKey = QStringLiteral("templateType");
    options.subtitle = i18n::tr("mkt2.selectType");
    // SMS and Viber share one list of tiles but not the title, which aiTitleKey picks for each of
    // the three kinds.
    options.tiles = area_->kind().isEmail() ? emailTiles() : textTiles();
    options.title = i18n::tr(aiTitleKey(area_->kind()));
    // None once the page has gone.
    if (co_await marketing_screens::generateWithAi(this, std::move(options)))
        area_->reload();
}
