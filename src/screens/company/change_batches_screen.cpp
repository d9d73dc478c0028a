/*
 * Shows the history of change batches as a searchable, filtered and paged list with counters, and
 * opens one batch in a modal sheet. The area owns the data: the controls call its methods, its
 * changed signal runs present() and statsChanged runs showStats(). A click on a row fetches the
 * detail in openDetail() and hands it to showBatchSheet(). The sheet is built once from its own
 * copy and does not follow later changes of the list. Status colours and the texts for missing
 * values come from shared helpers, so the list and the sheet agree.
 */
#include "screens/company/change_batches_screen.h"

#include "areas/company/change_batches_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/expansion_tile.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/entity_list.h"
#include "widgets/list_frame.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString historyText(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// Names the batch in the table cell, on the row card and in the accessible names, so an empty
// message gives the same dash in all of them.
QString messageOf(const change_history::ChangeBatch &batch)
{
    return batch.aiMessage.isEmpty() ? i18n::kDash : batch.aiMessage;
}

// A missing date gives an empty text, not a dash; callers test the date first and leave the whole
// entry out.
QString whenOf(const std::optional<QDateTime> &date) { return date ? i18n::fmtShortDateTime(*date) : QString(); }

// The pill of a batch's or an item's status; an item's success and skipped in the accent colour.
PillInfo statusPillOf(const QString &status)
{
    // The label, and the colour of any status not named below, stay as entity_list gives them.
    // Batches and items share this function, so a colour changed here changes in both.
    PillInfo pill = entity_list::statusPill(status);
    if (status == u"completed")
        pill.color = palette::green;
    else if (status == u"partial" || status == u"pending")
        pill.color = palette::amber;
    else if (status == u"failed")
        pill.color = palette::red;
    else if (status == u"success" || status == u"skipped")
        pill.color = T::accent;
    return pill;
}

// Colours the message box of an item, not its pill: success is green here but accent there, and
// whatever is neither success nor failed, such as skipped, is amber.
QColor resultColor(const QString &status)
{
    if (status == u"success")
        return palette::green;
    return status == u"failed" ? palette::red : palette::amber;
}

QList<TableColumnDef<change_history::ChangeBatch>> batchColumns()
{
    using change_history::ChangeBatch;
    // Sets only the label and the cell; the other members of the definition keep their defaults.
    const auto column = [](QString label, std::function<TableCell(const ChangeBatch &)> cell) {
        TableColumnDef<ChangeBatch> def;
        def.label = std::move(label);
        def.cell = std::move(cell);
        return def;
    };
    return {
        column(historyText("common.name"), [](const ChangeBatch &b) { return TableCell::of(messageOf(b)); }),
        column(QStringLiteral("AI"), [](const ChangeBatch &b) { return TableCell::of(b.summary()); }),
        column(historyText("common.date"), [](const ChangeBatch &b) {
            // The table keeps a cell for every column, so a missing date is shown as a dash here,
            // while the row card drops it.
            return TableCell::of(b.createdAt ? i18n::fmtShortDateTime(*b.createdAt) : i18n::kDash);
        }),
        column(historyText("common.status"), [](const ChangeBatch &b) { return TableCell::ofPill(statusPillOf(b.status)); }),
    };
}

QLabel *sectionTitle(const QString &text)
{
    QLabel *title = plainLabel(text.toUpper(), 10.5, QFont::Bold);
    title->setObjectName(QStringLiteral("chgSectionTitle"));
    title->setContentsMargins(0, 10, 0, 4);
    title->setStyleSheet(QStringLiteral("color: %1; letter-spacing: 0.6px;").arg(theme::css(T::muted)));
    return title;
}

QWidget *keyValueRow(const QString &key, const QString &value)
{
    auto *row = new QWidget;
    auto *line = ui::paddedRow(row, {0, 2, 0, 2}, 8);
    QLabel *name = plainLabel(key, 12);
    name->setFont(theme::monoFont(12));
    // The fixed width lines up the values of all rows, and the top alignment keeps the key beside
    // the first line of a value that wraps.
    name->setFixedWidth(150);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    line->addWidget(name, 0, Qt::AlignTop);
    // An empty value is written as null, so the row does not look as if its value had failed to
    // load.
    QLabel *shown = wrappedLabel(value.isEmpty() ? QStringLiteral("null") : value, 12);
    shown->setObjectName(QStringLiteral("chgValue"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(shown, 1);
    return row;
}

QLabel *codeBlock(const QString &text)
{
    QLabel *code = plainLabel(text, 11.5);
    code->setObjectName(QStringLiteral("chgCode"));
    code->setFont(theme::monoFont(11.5));
    code->setWordWrap(true);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow the interaction flags, because QLabel sets a focus policy of its own when they
    // change. With StrongFocus the Tab key reaches the block, which selecting by keyboard needs.
    code->setFocusPolicy(Qt::StrongFocus);
    code->setAccessibleName(QStringLiteral("SQL"));
    code->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; padding: 10px; color: %3; }")
                            .arg(theme::css(T::field), theme::css(T::border), theme::css(T::text)));
    return code;
}

Pill *counterPill(qint64 number, const char *labelKey, const QColor &color)
{
    return new Pill(QString::number(number) + QLatin1Char(' ') + historyText(labelKey), color, false);
}

} // namespace

ChangeBatchesScreen::ChangeBatchesScreen(QWidget *parent) : QWidget(parent), area_(new ChangeBatchesArea(this))
{
    setObjectName(QStringLiteral("changeBatchesScreen"));
    setProperty("kind", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = ui::paddedColumn(this, {20, 14, 20, 14}, 12);
    column->addLayout(list_frame::heading(historyText("nav.company.history"), {}, area_, [this] { area_->reload(); }).row);
    // Holds the place of the counters above the search field, since they are filled in only when
    // the figures arrive.
    statsSlot_ = ui::addSlot(column);
    column->addWidget(list_frame::searchField([this](const QString &text) { area_->setSearch(text); }));
    // Each pair is the shown text and the status value handed to setStatus(); the values are the
    // same words that statusPillOf() matches.
    const QList<std::pair<QString, QString>> outcomes{{historyText("rec.completed"), QStringLiteral("completed")},
                                                      {historyText("rec.partial"), QStringLiteral("partial")},
                                                      {historyText("rec.failed"), QStringLiteral("failed")},
                                                      {historyText("rec.pending"), QStringLiteral("pending")}};
    column->addWidget(list_frame::chips(outcomes, area_, [this](std::optional<QString> value) { area_->setStatus(value); }));
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("chgTable"));
    const list_frame::Card card = list_frame::card(QStringLiteral("chg"), table_, [this] { area_->reload(); });
    body_ = card.status;
    column->addWidget(card.frame, 1);
    pager_ = new PagingBar(QStringLiteral("chgPager"));
    connect(pager_, &PagingBar::pageWanted, area_, &ChangeBatchesArea::loadPage);
    column->addWidget(pager_);
    // Both signals are connected before the first loads below, so no answer can come before
    // someone listens.
    connect(area_, &ChangeBatchesArea::changed, this, &ChangeBatchesScreen::present);
    connect(area_, &ChangeBatchesArea::statsChanged, this, &ChangeBatchesScreen::showStats);
    utils::detached(area_->loadStats(), "change counters");
    area_->start();
}

void ChangeBatchesScreen::showStats()
{
    const std::optional<change_history::BatchStats> &stats = area_->stats();
    // Without figures the counters already on screen, if there are any, stay as they are.
    if (!stats)
        return;
    // The old row goes in and the new one is kept in stats_, ready to be replaced next time.
    // Pending batches have a filter chip but no counter here.
    stats_ = StatCardsRow::replace(stats_, statsSlot_, {
        {historyText("chg.total"), QString::number(stats->total), QStringLiteral("inbox"), T::accent},
        {historyText("rec.completed"), QString::number(stats->completed), QStringLiteral("check_circle"), palette::green},
        {historyText("rec.partial"), QString::number(stats->partial), QStringLiteral("rule"), palette::amber},
        {historyText("rec.failed"), QString::number(stats->failed), QStringLiteral("error"), palette::red},
    }, QStringLiteral("chgStats"));
}

// Runs on every change of the area. The status view and the pager follow the same list, and the
// table gets a complete new setup each time, so nothing of the earlier rows has to be updated by
// hand.
void ChangeBatchesScreen::present()
{
    body_->follow(area_->list());
    pager_->follow(area_->list());
    TableSetup<change_history::ChangeBatch> setup;
    setup.rows = area_->rows();
    setup.columns = batchColumns();
    setup.cardBuilder = [this](const change_history::ChangeBatch &batch) { return rowCard(batch); };
    // Table rows open the detail through this callback, row cards through the click handler set in
    // rowCard(); both end in openDetail().
    setup.onRowTap = [this](const change_history::ChangeBatch &batch) { utils::detached(openDetail(batch), "change batch"); };
    // The return type is spelled out so that the lambda gives a finished QString even where string
    // concatenation yields a builder object.
    setup.rowName = [](const change_history::ChangeBatch &batch) -> QString { return messageOf(batch) + QStringLiteral(", ") + batch.summary(); };
    table_->configure(std::move(setup));
}

QWidget *ChangeBatchesScreen::rowCard(const change_history::ChangeBatch &batch)
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("chgRow"));
    auto *line = ui::paddedRow(tile, {14, 10, 12, 10}, 12);
    // One failed item is enough for the red mark, whatever the status of the batch; the pill on
    // the right still shows that status.
    const bool failed = batch.failedItems >= 1;
    QLabel *leading = iconLabel(failed ? QStringLiteral("error") : QStringLiteral("smart_toy"), failed ? palette::red : T::muted, 20);
    leading->setObjectName(failed ? QStringLiteral("chgFailedMark") : QStringLiteral("chgRobotMark"));
    line->addWidget(leading, 0, Qt::AlignTop);
    auto *texts = ui::columnIn(line, 2, 1);
    QLabel *title = wrappedLabel(messageOf(batch), 14);
    title->setObjectName(QStringLiteral("chgRowTitle"));
    // Leaves room for two lines and 2 pixels more: with a line spacing of 18 the title is at most
    // 38 pixels high, and the rest of a long message is not shown. The accessible name below still
    // has it in full.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(title);
    // The same parts make the subtitle and the accessible name, with different separators. A batch
    // without a date has just its summary.
    QStringList parts{batch.summary()};
    if (batch.createdAt)
        parts.append(whenOf(batch.createdAt));
    QLabel *subtitle = mutedLabel(parts.join(QStringLiteral(" · ")), 12.5);
    subtitle->setObjectName(QStringLiteral("chgRowSubtitle"));
    texts->addWidget(subtitle);
    line->addWidget(entity_list::makePill(statusPillOf(batch.status)));
    tile->setAccessibleName(messageOf(batch) + QStringLiteral(", ") + parts.join(QStringLiteral(", ")));
    HoverFeedback *feedback = HoverFeedback::attach(tile, 8);
    // The batch is captured by value, because the reference passed in need not live until the
    // click.
    connect(feedback, &HoverFeedback::clicked, this, [this, batch] { utils::detached(openDetail(batch), "change batch"); });
    return tile;
}

// Ends in one of three ways: no result, or a screen that is gone, ends silently; a failed fetch
// shows its text in a snack bar; otherwise the sheet opens. The batch is taken by value, since the
// coroutine goes on after its caller has returned.
QCoro::Task<> ChangeBatchesScreen::openDetail(change_history::ChangeBatch batch)
{
    QPointer self(this);
    const std::optional<Fetched<change_history::BatchDetail>> detail = co_await area_->openDetail(std::move(batch));
    if (!self || !detail)
        co_return;
    if (!detail->ok()) {
        // failure is read only on this branch, where ok() has said that there is no usable value.
        SnackBar::enqueue(this, *detail->failure);
        co_return;
    }
    co_await change_batches::showBatchSheet(this, detail->value);
}

namespace change_batches {

QCoro::Task<> showBatchSheet(QWidget *context, change_history::BatchDetail detail)
{
    // The builder holds its own copy of the detail, so it does not depend on the caller's object
    // when the sheet is made.
    const responsive::ContentBuilder build = [detail](QWidget *parent) -> QWidget * { return new BatchDetailSheet(detail, parent); };
    responsive::AppModalOptions options;
    options.maxWidth = 760;
    // Resumes when the modal is closed; its result is not used, as the sheet only shows data.
    co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace change_batches

BatchDetailSheet::BatchDetailSheet(const change_history::BatchDetail &detail, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chgSheet"));
    const change_history::ChangeBatch &batch = detail.batch;
    // Trimmed once for both uses: a message of spaces alone counts as empty, so the sheet takes
    // the general title and leaves out the message box.
    const QString message = batch.aiMessage.trimmed();
    setRouteTitle(this, message.isEmpty() ? historyText("nav.company.history") : message);
    auto *column = ui::paddedColumn(this, {20, 18, 20, 18}, 0);
    auto *top = ui::rowIn(column, 10);
    top->addWidget(entity_list::makePill(statusPillOf(batch.status)));
    QLabel *uuid = plainLabel(batch.uuid.isEmpty() ? i18n::kDash : batch.uuid, 11.5);
    uuid->setObjectName(QStringLiteral("chgUuid"));
    uuid->setFont(theme::monoFont(11.5));
    uuid->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    top->addWidget(uuid, 1);
    column->addSpacing(8);

    auto *factsHolder = new QWidget;
    FlowLayout *facts = ui::paddedFlow(factsHolder, {}, 14, 4);
    // Adds one icon and text pair to the wrapping line of facts. An empty icon name leaves the
    // icon out, as for the execution time, which carries a written label instead.
    const auto fact = [facts](const QString &icon, const QString &text) {
        auto *item = new QWidget;
        auto *line = ui::bareRow(item, 4);
        if (!icon.isEmpty())
            line->addWidget(iconLabel(icon, T::muted, 14));
        line->addWidget(mutedLabel(text, 12));
        facts->addWidget(item);
    };
    fact(QStringLiteral("person"), batch.owner());
    if (batch.createdAt)
        fact(QStringLiteral("calendar_today"), whenOf(batch.createdAt));
    if (batch.executedAt)
        fact(QString(), historyText("chg.executedAt") + QStringLiteral(": ") + whenOf(batch.executedAt));
    column->addWidget(factsHolder);

    if (!message.isEmpty()) {
        column->addSpacing(10);
        QLabel *box = wrappedLabel(message, 12.5);
        box->setObjectName(QStringLiteral("chgMessage"));
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px; padding: 12px; color: %3; }")
                               .arg(theme::css(T::field), theme::css(T::border), theme::css(T::text)));
        column->addWidget(box);
    }
    column->addSpacing(12);
    auto *countersHolder = new QWidget;
    FlowLayout *counters = ui::paddedFlow(countersHolder, {}, 8, 6);
    // All four counters are shown, zeros included, so the row has the same make-up for every
    // batch.
    counters->addWidget(counterPill(batch.totalItems, "chg.total", T::accent));
    counters->addWidget(counterPill(batch.successItems, "rec.success", palette::green));
    counters->addWidget(counterPill(batch.failedItems, "rec.failed", palette::red));
    counters->addWidget(counterPill(batch.skippedItems, "rec.skipped", palette::amber));
    column->addWidget(countersHolder);
    column->addSpacing(14);
    // There is no early return here: the loop below simply does nothing for an empty list, and the
    // close button is still added.
    if (detail.items.isEmpty()) {
        QLabel *none = mutedLabel(historyText("chg.noItems"), 12.5);
        none->setObjectName(QStringLiteral("chgNoItems"));
        none->setContentsMargins(0, 16, 0, 16);
        column->addWidget(none);
    }
    for (const change_history::BatchItem &item : detail.items) {
        column->addWidget(itemCard(item));
        column->addSpacing(8);
    }
    column->addSpacing(6);
    auto *close = new QPushButton(historyText("common.close"));
    close->setObjectName(QStringLiteral("chgClose"));
    markAsRouteCloser(close);
    close->setProperty("variant", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    column->addWidget(close, 0, Qt::AlignRight);
}

// Builds one item as a tile: the header has the number, action, status and subtitle, the body the
// parameters, result message, result values, SQL and execution time, in that order. Parts without
// content are left out together with their titles and spacing.
QWidget *BatchDetailSheet::itemCard(const change_history::BatchItem &item)
{
    auto *header = new QWidget;
    auto *line = ui::paddedRow(header, {12, 8, 8, 8}, 10);
    // The index counts from zero and the display from one, so index 0 is shown as 1.
    QLabel *number = plainLabel(QString::number(item.index + 1), 11.5, QFont::Bold);
    number->setObjectName(QStringLiteral("chgItemNumber"));
    // A square of 26 with the corner radius of 13 set below draws a circle; change the two
    // together.
    number->setFixedSize(26, 26);
    number->setAlignment(Qt::AlignCenter);
    number->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 13px;")
                              .arg(theme::css(T::accent), theme::withOpacity(T::accent, 0.14).name(QColor::HexArgb)));
    line->addWidget(number, 0, Qt::AlignTop);
    auto *texts = ui::columnIn(line, 2, 1);
    auto *titleLine = ui::rowIn(texts, 8);
    const QString action = item.action.isEmpty() ? i18n::kDash : item.action;
    QLabel *title = plainLabel(action, 12.5, QFont::Bold);
    title->setObjectName(QStringLiteral("chgItemAction"));
    title->setFont(theme::monoFont(12.5, QFont::Bold));
    titleLine->addWidget(title);
    titleLine->addWidget(entity_list::makePill(statusPillOf(item.status)));
    titleLine->addStretch(1);
    if (!item.subtitle().isEmpty()) {
        QLabel *subtitle = mutedLabel(item.subtitle(), 12);
        subtitle->setObjectName(QStringLiteral("chgItemSubtitle"));
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }

    auto *body = new QWidget;
    auto *column = ui::paddedColumn(body, {16, 0, 16, 14}, 0);
    // Returns before the title is added, so a section without entries leaves no lone heading.
    const auto rows = [column](const QString &title, const QList<std::pair<QString, QString>> &entries) {
        if (entries.isEmpty())
            return;
        column->addWidget(sectionTitle(title));
        for (const auto &[key, value] : entries)
            column->addWidget(keyValueRow(key, value));
    };
    rows(historyText("chg.params"), item.paramRows());
    if (!item.resultMessage.isEmpty()) {
        column->addSpacing(8);
        // One colour serves the whole box: full for the text, 10 % for the background and 35 % for
        // the border. The HexArgb form is needed for the last two, because the default colour name
        // drops the alpha part.
        const QColor color = resultColor(item.status);
        QLabel *result = wrappedLabel(item.resultMessage, 12);
        result->setObjectName(QStringLiteral("chgResultMessage"));
        result->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 8px 10px; }")
                                  .arg(theme::css(color), theme::withOpacity(color, 0.10).name(QColor::HexArgb),
                                       theme::withOpacity(color, 0.35).name(QColor::HexArgb)));
        column->addWidget(result);
    }
    rows(historyText("chg.result"), item.resultRows());
    // The raw field decides whether the section appears, while the block shows what sqlText()
    // makes of it.
    if (!item.sql.isEmpty()) {
        column->addWidget(sectionTitle(QStringLiteral("SQL")));
        column->addSpacing(2);
        column->addWidget(codeBlock(item.sqlText()));
    }
    if (item.executedAt) {
        column->addSpacing(8);
        column->addWidget(mutedLabel(historyText("chg.executedAt") + QStringLiteral(": ") + whenOf(item.executedAt), 11));
    }
    QFrame *card = ui::roundedBox(QStringLiteral("chgItem"), T::card, T::border, 10);
    auto *frame = new QVBoxLayout(card);
    frame->setContentsMargins(0, 0, 0, 0);
    // The name joins the action and the status label, so the tile can be told apart by name; an
    // item without an action is announced with the dash.
    frame->addWidget(new ExpansionTile(header, body, action + QStringLiteral(", ") + statusPillOf(item.status).label));
    return card;
}
