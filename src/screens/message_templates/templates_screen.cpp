#include "screens/message_templates/templates_screen.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/agent_screens/clamped_label.h"
#include "screens/agent_screens/lazy_grid.h"
#include "screens/marketing/ai_generate_modal.h"
#include "screens/message_templates/template_editor.h"
#include "screens/message_templates/template_sheet.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/field_icons.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/action_icon_btn.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"
#include "widgets/stat_cards.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace message_templates;

namespace {

// Tall enough for a two-line name, a two-line subject (e-mail) or the counts, and a three-line preview.
constexpr int kTextCardHeight = 236;
constexpr int kEmailCardHeight = 252;
constexpr int kCardMinWidth = 330;
constexpr int kGridGap = 14;
constexpr int kGridMargin = 20;
constexpr int kSearchDelayMs = 300;
const QColor kViewTeal = QColor::fromRgb(0x14B8A6);

using marketing_screens::AiTileDef;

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

enum BodyPage { kLoadingPage, kErrorPage, kGridPage, kEmptyPage };

qint64 templateId(const Json &row) { return models::asInt(models::member(row, "id")); }

QString createdText(const Json &row)
{
    const std::optional<QDateTime> created = models::asDate(models::member(row, "created_at"));
    return created ? i18n::fmtDate(*created) : entity_list::kDash;
}

// Plain text over at most `lines` lines, the last cut with an ellipsis.
ClampedLabel *clampedText(const char *name, const QString &text, double pixels, int lines,
                          QFont::Weight weight = QFont::Normal)
{
    auto *label = new ClampedLabel(text, lines);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(theme::font(pixels, weight));
    return label;
}

QWidget *iconText(const QString &icon, const QString &text, const char *name)
{
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(iconLabel(icon, T::muted, 14));
    QLabel *label = mutedLabel(text, 12);
    label->setObjectName(QString::fromLatin1(name));
    line->addWidget(label);
    return box;
}

QPushButton *headerButton(const char *name, const QString &icon, const QColor &iconColor, const QString &text,
                          bool outlined)
{
    auto *button = new QPushButton(icons::icon(icon, iconColor), text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    if (outlined)
        button->setProperty("variant", QStringLiteral("outlined"));
    return button;
}

} // namespace

TemplatesScreen::TemplatesScreen(QString kind, QWidget *parent)
    : QWidget(parent), kind_(kindOf(kind)), loads_([this] { showBody(); })
{
    // The page's key: each channel's page is a state of its own.
    setObjectName(QStringLiteral("tpl-") + kind_.kind);
    setProperty("kind", QStringLiteral("page"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 16, 0, 0);
    page->setSpacing(12);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(kGridMargin, 0, kGridMargin, 0);
    top->setSpacing(12);
    top->addWidget(buildHeader());
    statsSlot_ = new QVBoxLayout;
    statsSlot_->setContentsMargins(0, 0, 0, 0);
    top->addLayout(statsSlot_);
    top->addWidget(buildFilters());
    page->addLayout(top);
    page->addWidget(buildBody(), 1);
    showStats();
    showBody();

    searchDelay_.setSingleShot(true);
    searchDelay_.setInterval(kSearchDelayMs);
    connect(&searchDelay_, &QTimer::timeout, this, [this] {
        filter_.search = search_->text().trimmed();
        applyFilters();
    });
    startLoad();
}

QWidget *TemplatesScreen::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QLabel *title = plainLabel(i18n::tr("nav.marketing.templates") + QStringLiteral(" · ") + i18n::tr(kind_.modeLabel),
                               21, QFont::Bold);
    title->setObjectName(QStringLiteral("tplTitle"));
    row->addWidget(title, 1);
    if (AppState::userCan(kind_.permission("create"))) {
        QPushButton *ai = headerButton("tplAi", QStringLiteral("auto_awesome"), palette::violet, i18n::tr("mkt2.ai"), true);
        connect(ai, &QPushButton::clicked, this, [this] { utils::detached(aiGenerate(), "generate a template"); });
        row->addWidget(ai);
        QPushButton *add = headerButton("tplAdd", QStringLiteral("add"), QColor(Qt::white), i18n::tr("common.add"), false);
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(edit(std::nullopt), "new template"); });
        row->addWidget(add);
    }
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("tplRefresh"));
    refresh->setIcon(icons::icon(QStringLiteral("refresh"), &T::text));
    refresh->setIconSize(QSize(20, 20));
    refresh->setAutoRaise(true);
    refresh->setToolTip(ui::plainToolTip(i18n::tr("common.refresh")));
    refresh->setAccessibleName(i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, this, &TemplatesScreen::startLoad);
    row->addWidget(refresh);
    return header;
}

QWidget *TemplatesScreen::buildFilters()
{
    auto *filters = new QWidget;
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("tplSearch"));
    search_->setPlaceholderText(i18n::tr("common.search"));
    search_->setAccessibleName(i18n::tr("common.search"));
    ui::addSearchIcon(search_);
    connect(search_, &QLineEdit::textChanged, this, [this] { searchDelay_.start(); });
    row->addWidget(search_, 1, Qt::AlignBottom);

    categoryBox_ = new QComboBox;
    categoryBox_->setObjectName(QStringLiteral("tplCategoryFilter"));
    categoryBox_->setFixedWidth(180);
    connect(categoryBox_, &QComboBox::activated, this, [this](int index) {
        filter_.category = index <= 0 ? std::nullopt : std::optional<QString>(categoryBox_->itemText(index));
        applyFilters();
    });
    row->addWidget(ui::labeled(i18n::tr("tpl.category"), categoryBox_, nullptr, ui::Density::compact));
    fillCategories();

    statusBox_ = new QComboBox;
    statusBox_->setObjectName(QStringLiteral("tplStatusFilter"));
    statusBox_->setFixedWidth(150);
    statusBox_->addItem(i18n::tr("common.all"));
    statusBox_->addItem(i18n::tr("prod.active"), true);
    statusBox_->addItem(i18n::tr("mkt2.inactive"), false);
    connect(statusBox_, &QComboBox::activated, this, [this](int index) {
        filter_.active = index <= 0 ? std::nullopt : std::optional<bool>(statusBox_->itemData(index).toBool());
        applyFilters();
    });
    row->addWidget(ui::labeled(i18n::tr("common.status"), statusBox_, nullptr, ui::Density::compact));
    return filters;
}

QWidget *TemplatesScreen::buildBody()
{
    body_ = new QStackedWidget;
    body_->setObjectName(QStringLiteral("tplBody"));

    auto *loading = new QWidget;
    auto *spin = new QVBoxLayout(loading);
    spin->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    body_->addWidget(loading);

    auto *failed = new QWidget;
    auto *failure = new QVBoxLayout(failed);
    failure->addStretch(1);
    errorLabel_ = mutedLabel(QString(), 14);
    errorLabel_->setObjectName(QStringLiteral("tplError"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setAlignment(Qt::AlignCenter);
    failure->addWidget(errorLabel_);
    auto *retry = new QPushButton(i18n::tr("common.retry"));
    retry->setObjectName(QStringLiteral("tplRetry"));
    retry->setAccessibleName(retry->text());
    connect(retry, &QPushButton::clicked, this, &TemplatesScreen::startLoad);
    failure->addWidget(retry, 0, Qt::AlignCenter);
    failure->addStretch(1);
    body_->addWidget(failed);

    const LazyGrid::Columns columns = [](int inner) { return qBound(1, inner / kCardMinWidth, 4); };
    grid_ = new LazyGrid([this](int index, QWidget *parent) { return card(visible_.at(index), parent); }, columns,
                         kind_.isEmail() ? kEmailCardHeight : kTextCardHeight, kGridGap, kGridMargin);
    grid_->setObjectName(QStringLiteral("tplGrid"));
    body_->addWidget(grid_);

    auto *empty = new QWidget;
    auto *none = new QVBoxLayout(empty);
    QLabel *noData = mutedLabel(i18n::tr("common.noData"), 14);
    noData->setObjectName(QStringLiteral("tplNoData"));
    none->addWidget(noData, 0, Qt::AlignCenter);
    body_->addWidget(empty);
    return body_;
}

void TemplatesScreen::startLoad() { utils::detached(load(), "templates"); }

QCoro::Task<> TemplatesScreen::load()
{
    co_await loads_.run([this](utils::LatestLoad::Ticket ticket) { return loadOnce(ticket); });
}

QCoro::Task<> TemplatesScreen::loadOnce(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    loading_ = true;
    error_.reset();
    showBody();
    std::optional<QString> failure;
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(kind_.endpoint);
    } catch (const ApiException &e) {
        failure = e.error;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self || !ticket.current())
        co_return;
    loading_ = false;
    if (failure) {
        error_ = failure;
    } else {
        rows_.clear();
        const Json &data = models::member(reply, "data");
        if (data.is_array())
            for (const Json &item : data)
                if (item.is_object())
                    rows_.append(item);
        stats_ = computeStats(rows_, kind_.isEmail(), QDateTime::currentDateTimeUtc());
        showStats();
        fillCategories();
    }
    applyFilters();
}

void TemplatesScreen::showStats()
{
    QList<StatCard> cards = {
        {i18n::tr("tpl.total"), QString::number(stats_.total), QStringLiteral("description"), T::accent},
        {i18n::tr("rec.active"), QString::number(stats_.active), QStringLiteral("check_circle"), palette::green},
        {i18n::tr("tpl.categories"), QString::number(stats_.categories), QStringLiteral("category"), palette::violet}};
    if (kind_.isEmail())
        cards.append({i18n::tr("tpl.recent"), QString::number(stats_.recent), QStringLiteral("fiber_new"), palette::amber});
    else
        cards.append({i18n::tr("tpl.avgLength"), QString::number(stats_.averageLength), QStringLiteral("straighten"),
                      palette::amber});
    if (statsRow_) {
        statsRow_->hide();
        statsRow_->deleteLater();
    }
    statsRow_ = new StatCardsRow(cards);
    statsRow_->setObjectName(QStringLiteral("tplStats"));
    statsSlot_->addWidget(statsRow_);
}

void TemplatesScreen::fillCategories()
{
    const QStringList entries = categories(rows_);
    // A chosen category that no row holds any more lets every category through.
    if (filter_.category && !entries.contains(*filter_.category))
        filter_.category.reset();
    categoryBox_->clear();
    categoryBox_->addItem(i18n::tr("mkt2.allCategories"));
    categoryBox_->addItems(entries);
    categoryBox_->setCurrentIndex(filter_.category ? int(entries.indexOf(*filter_.category)) + 1 : 0);
}

void TemplatesScreen::applyFilters()
{
    visible_ = visibleRows(rows_, filter_, kind_.isEmail());
    grid_->reset(int(visible_.size()));
    showBody();
}

void TemplatesScreen::showBody()
{
    if (loading_ && rows_.isEmpty()) {
        body_->setCurrentIndex(kLoadingPage);
    } else if (error_) {
        errorLabel_->setText(*error_);
        body_->setCurrentIndex(kErrorPage);
    } else {
        body_->setCurrentIndex(visible_.isEmpty() ? kEmptyPage : kGridPage);
    }
}

QWidget *TemplatesScreen::card(const Json &row, QWidget *parent)
{
    const bool email = kind_.isEmail();
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("tplCard"));
    tile->setProperty("kind", QStringLiteral("card"));
    const QString name = models::textAt(row, "template_name");
    tile->setAccessibleName(name.isEmpty() ? entity_list::kDash : name);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 12, 12, 10);
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(clampedText("tplCardName", name.isEmpty() ? entity_list::kDash : name, 14.5, 2, QFont::Bold));
    const QString category = models::textAt(row, "category");
    if (!category.isEmpty()) {
        auto *tag = new Pill(category, T::muted);
        tag->setObjectName(QStringLiteral("tplCardCategory"));
        names->addWidget(tag, 0, Qt::AlignLeft);
    }
    head->addLayout(names, 1);
    const bool active = models::asBool(models::member(row, "is_active"));
    auto *status = new Pill(i18n::tr(active ? "prod.active" : "mkt2.inactive"), active ? palette::green : palette::grey);
    status->setObjectName(QStringLiteral("tplCardStatus"));
    head->addWidget(status, 0, Qt::AlignTop);
    column->addLayout(head);

    const QString subject = email ? models::textAt(row, "subject") : QString();
    if (!subject.isEmpty()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(plainLabel(i18n::tr("tpl.subject") + QStringLiteral(": "), 12.5, QFont::Bold), 0, Qt::AlignTop);
        line->addWidget(clampedText("tplCardSubject", subject, 12.5, 2), 1);
        column->addLayout(line);
    }

    const QString preview = previewText(row, email);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("tplCardPreviewBox"));
    box->setStyleSheet(QStringLiteral("QFrame#tplCardPreviewBox { background: %1; border-radius: 8px; }").arg(T::field.name()));
    auto *boxLine = new QVBoxLayout(box);
    boxLine->setContentsMargins(8, 8, 8, 8);
    ClampedLabel *previewText = clampedText("tplCardPreview", preview.isEmpty() ? i18n::tr("mkt2.noContent") : preview, 12.5, 3);
    previewText->setStyleSheet(QStringLiteral("color: %1;").arg((preview.isEmpty() ? T::muted : T::text).name()));
    boxLine->addWidget(previewText);
    column->addWidget(box);

    const QString content = email ? QString() : models::textAt(row, "content");
    if (!content.isEmpty()) {
        const auto [characters, parts] = segments(content);
        auto *counts = new QHBoxLayout;
        counts->setSpacing(12);
        counts->addWidget(iconText(QStringLiteral("text_fields"),
                                   QString::number(characters) + u' ' + i18n::tr("mkt2.charsUnit"), "tplCardChars"));
        counts->addWidget(iconText(QStringLiteral("sms"), QString::number(parts) + u' ' + i18n::tr("mkt2.segsUnit"),
                                   "tplCardSegments"));
        counts->addStretch(1);
        column->addLayout(counts);
    }
    column->addStretch(1);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(0);
    footer->addWidget(iconText(QStringLiteral("calendar_today"), createdText(row), "tplCardDate"));
    footer->addStretch(1);
    const auto action = [this, footer](const char *name, const QString &icon, const QColor &color, const char *tip,
                                       std::function<void()> onTap) {
        auto *button = new ActionIconBtn(icon, color, std::move(onTap), i18n::tr(tip));
        button->setObjectName(QString::fromLatin1(name));
        footer->addWidget(button);
    };
    action("tplView", QStringLiteral("visibility"), kViewTeal, "common.view",
           [this, row] { utils::detached(view(row), "template view"); });
    if (AppState::userCan(kind_.permission("edit")))
        action("tplEdit", QStringLiteral("edit"), T::accent, "common.edit",
               [this, row] { utils::detached(edit(row), "edit template"); });
    if (AppState::userCan(kind_.permission("delete")))
        action("tplDelete", QStringLiteral("delete_outline"), palette::red, "common.delete",
               [this, row] { utils::detached(remove(row), "delete template"); });
    column->addLayout(footer);
    return tile;
}

QCoro::Task<Json> TemplatesScreen::fetchRecord(Json row)
{
    try {
        const Json reply = co_await ApiClient::instance().get(kind_.endpoint + u'/' + QString::number(templateId(row)));
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            co_return data;
    } catch (const std::exception &) {
        // The listed row is shown instead, without a message.
    }
    co_return row;
}

QCoro::Task<> TemplatesScreen::view(Json row)
{
    QPointer self(this);
    const Json shown = co_await fetchRecord(row);
    if (!self)
        co_return;
    const bool canEdit = AppState::userCan(kind_.permission("edit"));
    const TemplateKind kind = kind_;
    const responsive::ContentBuilder build = [shown, kind, canEdit](QWidget *parent) -> QWidget * {
        return new TemplateSheet(shown, kind, canEdit, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 720;
    const std::optional<QString> result = co_await responsive::showAppModal<QString>(this, build, options);
    if (self && result == u"edit")
        co_await edit(shown);
}

QCoro::Task<> TemplatesScreen::edit(std::optional<Json> existing)
{
    QPointer self(this);
    std::optional<Json> record;
    if (existing) {
        record = co_await fetchRecord(*existing);
        if (!self)
            co_return;
    }
    const bool saved = co_await openEditor(this, kind_, record);
    if (self && saved)
        startLoad();
}

QCoro::Task<> TemplatesScreen::remove(Json row)
{
    QPointer self(this);
    const QString path = kind_.endpoint + u'/' + QString::number(templateId(row));
    const bool deleted = co_await app_dialog::confirmedDelete(this, models::textAt(row, "template_name"), path);
    if (self && deleted)
        startLoad();
}

QCoro::Task<> TemplatesScreen::aiGenerate()
{
    marketing_screens::AiGenerateOptions options;
    options.endpoint = kind_.endpoint + QStringLiteral("/generate-ai");
    options.infoHint = i18n::tr("mkt2.aiInfoHintTpl");
    options.labelPrefix = QStringLiteral("mkt2.ttype.");
    options.bodyKey = QStringLiteral("templateType");
    options.subtitle = i18n::tr("mkt2.selectType");
    options.tiles = kind_.isEmail() ? emailTiles() : textTiles();
    options.title = i18n::tr(kind_.aiTitle);
    QPointer self(this);
    const std::optional<Json> reply = co_await marketing_screens::showAiGenerateModal(this, std::move(options));
    if (!reply || !self)
        co_return;
    SnackBar::enqueue(this, i18n::tr("mkt2.generated"));
    startLoad();
}
