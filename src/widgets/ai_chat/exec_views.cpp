/*
 * Shows the execution of a change batch in two forms: a progress view updated while it runs and a
 * plain list of outcomes afterwards. The progress view keeps its items for life and takes a map of
 * states keyed by item index; each new map rebuilds every line. The results view is filled once in
 * its constructor and never changes.
 */
#include "widgets/ai_chat/exec_views.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/glyph.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/scroll_body.h"
#include "widgets/ai_chat/change_batch.h"
#include "widgets/ai_chat/title_row.h"
#include "widgets/dialog_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ai_chat {

namespace {

// An empty or unknown status gets the clock, which is how redraw() draws an item that has no entry
// yet.
QWidget *progressIcon(const QString &status)
{
    if (status == u"running")
        return new ProgressSpinner(16);
    if (status == u"success")
        return new Glyph(QStringLiteral("check_circle"), 18, palette::green);
    if (status == u"failed")
        return new Glyph(QStringLiteral("cancel"), 18, palette::red);
    if (status == u"skipped")
        return new Glyph(QStringLiteral("fast_forward"), 18, &T::muted);
    return new Glyph(QStringLiteral("schedule"), 18, &T::muted);
}

// Results are final, so there is no running or waiting icon: whatever is neither success nor
// failed is drawn as skipped.
QWidget *resultIcon(const QString &status)
{
    if (status == u"success")
        return new Glyph(QStringLiteral("check_circle"), 16, palette::green);
    if (status == u"failed")
        return new Glyph(QStringLiteral("cancel"), 16, palette::red);
    return new Glyph(QStringLiteral("fast_forward"), 16, &T::muted);
}

} // namespace

ExecProgress::ExecProgress(QList<ChangeBatchItem> items, QWidget *parent) : QWidget(parent), items_(std::move(items))
{
    setObjectName(QStringLiteral("aiExecDialog"));
    auto *column = ui::bareColumn(this);

    column->addWidget(titleRow(new Glyph(QStringLiteral("play_arrow"), 20, &T::accent), i18n::tr("ai.execTitle"),
                               responsive::routeCloseButton(QStringLiteral("aiExecClose"), 18, this), QMargins(16, 12, 10, 12)));
    column->addWidget(makeDivider());

    auto *body = new QWidget;
    lines_ = ui::paddedColumn(body, {16, 10, 16, 10}, 10);
    auto *scroll = new ScrollBody(body);
    // Past 440 px the lines scroll, while the title and the foot with its summary stay in view.
    scroll->setMaximumHeight(440);
    column->addWidget(scroll, 1);
    column->addWidget(makeDivider());

    auto *foot = new QWidget;
    auto *footLine = new QHBoxLayout(foot);
    footLine->setContentsMargins(16, 6, 8, 6);
    summary_ = mutedLabel(i18n::tr("ai.execRunning"), 12.5);
    summary_->setObjectName(QStringLiteral("aiExecSummary"));
    footLine->addWidget(summary_, 1);
    auto *close = new QPushButton(i18n::tr("common.close"));
    close->setObjectName(QStringLiteral("aiExecCloseButton"));
    close->setProperty("variant", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    footLine->addWidget(close);
    column->addWidget(foot);
    // Comes last because it fills lines_, which must exist by then. With no progress given yet,
    // every item starts as pending.
    redraw();
}

// The map replaces the old one and is not merged: an item missing from it goes back to pending, so
// callers pass the states of all items each time.
void ExecProgress::setProgress(const ProgressMap &progress)
{
    progress_ = progress;
    redraw();
}

void ExecProgress::setSummary(const QString &summary) { summary_->setText(summary); }

QString ExecProgress::summary() const { return summary_->text(); }

// Builds one line per item, in the order of items_, whatever the order of the map.
void ExecProgress::redraw()
{
    // The lines hold no controls, so they can go at once.
    while (QLayoutItem *item = lines_->takeAt(0)) {
        // The widget goes first, as it can be reached only through the item, and deleting the item
        // would leave it alive.
        delete item->widget();
        delete item;
    }
    for (const ChangeBatchItem &item : std::as_const(items_)) {
        // Looked up by the item's own index, not its position in the list. constFind() adds
        // nothing for a missing key but returns the end, which must not be read, so each use of
        // entry below is guarded by known.
        const auto entry = progress_.constFind(item.index);
        const bool known = entry != progress_.cend();
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("aiExecLine"));
        line->setProperty("status", known ? entry->status : QStringLiteral("pending"));
        auto *row = ui::bareRow(line, 10);
        row->addWidget(progressIcon(known ? entry->status : QString()), 0, Qt::AlignTop);
        auto *texts = ui::columnIn(row, 2, 1);
        texts->addWidget(wrappedLabel(item.description, 13));
        QLabel *detail = mutedLabel(known ? entry->text : i18n::tr("ai.execPending"), 12);
        detail->setWordWrap(true);
        texts->addWidget(detail);
        lines_->addWidget(line);
    }
}

// Puts the overall outcome on top and one line per result below it, in the order given.
ExecResultsView::ExecResultsView(const QList<ChangeBatchResult> &results, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("aiExecResults"));
    auto *column = ui::bareColumn(this, 6);
    const RunCounts counts = countResults(results);
    // One failure is enough: nine successes and one failed result still give the amber warning.
    // Skipped results alone leave the head green.
    const QColor tone = counts.failed > 0 ? palette::amber : palette::green;
    auto *head = ui::rowIn(column, 6);
    head->addWidget(new Glyph(counts.failed > 0 ? QStringLiteral("warning_amber") : QStringLiteral("check_circle"), 18,
                              tone),
                    0, Qt::AlignTop);
    QLabel *outcome = wrappedLabel(outcomeLine(counts), 13, QFont::Bold);
    outcome->setObjectName(QStringLiteral("aiExecOutcome"));
    outcome->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(tone)));
    head->addWidget(outcome, 1);
    for (const ChangeBatchResult &result : results) {
        auto *line = ui::rowIn(column, 6);
        line->addWidget(resultIcon(result.status), 0, Qt::AlignTop);
        // The action stands in for a missing description. With action "update_x", no description
        // and the message "not found", the line reads "update_x — not found"; without a message
        // the dash is left out too.
        QString label = result.description.isEmpty() ? result.action : result.description;
        if (!result.message.isEmpty())
            label += QStringLiteral(" — ") + result.message;
        QLabel *text = wrappedLabel(label, 12.5);
        text->setObjectName(QStringLiteral("aiExecResultLine"));
        line->addWidget(text, 1);
    }
}

} // namespace ai_chat
