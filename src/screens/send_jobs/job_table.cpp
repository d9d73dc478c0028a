/*
 * Turns a list of jobs into header and row widgets and builds them anew whenever the jobs are set
 * or the width crosses kCardsBelow. setJobs() and resizeEvent() store state and call rebuild(),
 * which measures the status pills first, because headerRow() and cells() both read that width from
 * statusLeast_. columnsOf() fixes the order of the columns, and cells() has to append its widgets
 * in the same order, since captions, weights and the status column are matched to them by index
 * alone.
 */
#include "screens/send_jobs/job_table.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/widget_table.h"
#include "widgets/action_icon_btn.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const QColor kViewTeal = QColor::fromRgb(0x14B8A6);

// A cell that takes its column's share of the row, whatever its content asks.
constexpr int kCellGap = 8;   // after each cell's content

// The status column, third from the end in every channel (before the creation and the actions).
int statusColumn(const QList<send_jobs::JobColumn> &columns) { return int(columns.size()) - 3; }

// The Ignored policy makes the layout disregard the content's size hint, so the stretch factor
// given to the cell decides its width and rows with long and short texts line up. An empty `align`
// lets the content fill the cell; with an alignment it is held to its size hint.
QWidget *shareCell(QWidget *content, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *cell = new QWidget;
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *box = new QHBoxLayout(cell);
    box->setContentsMargins(0, 0, kCellGap, 0);
    box->addWidget(content, 1, align);
    return cell;
}

// Wrapped text kept to two lines, the second cut with an ellipsis.
ElidedLabel *twoLines(const QString &text, double pixels, bool muted)
{
    ElidedLabel *label = elidedLine(text, pixels, muted ? T::muted : T::text);
    label->setMaxLines(2);
    return label;
}

QWidget *campaignChip(const QString &name)
{
    if (name.isEmpty())
        return mutedLabel(i18n::kDash, 13);
    auto *chip = new Pill(name, T::accent);
    chip->setObjectName(QStringLiteral("jobCampaign"));
    return chip;
}

// An empty upper line is left out and the cell is then one line high, while an empty lower line
// becomes a dash, so the cell is never blank.
QWidget *senderCell(const QString &upper, const QString &lower)
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 1);
    // Each line asks for its text's width and ends in an ellipsis when the column is narrower.
    const auto line = [column](ElidedLabel *label) {
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        column->addWidget(label);
    };
    if (!upper.isEmpty())
        line(elidedLine(upper, 12.5, T::text, QFont::DemiBold));
    line(elidedLine(lower.isEmpty() ? i18n::kDash : lower, 12, T::muted));
    return box;
}

} // namespace

namespace send_jobs {

// SMS has no sender column and gives its text 6 of 19 shares, against 5 of 21 for the other kinds.
// With 1050 px to share out, one e-mail share is 50 px and the subject gets 250, unless the status
// column's least width takes some of it. The last three columns must stay status, creation and
// actions, because statusColumn() and the narrow grid count from the end.
QList<JobColumn> columnsOf(JobKind kind)
{
    QList<JobColumn> columns;
    const bool email = kind == JobKind::email;
    columns.append({i18n::tr(email ? "mkt2.colSubject" : "mkt2.colMessage"), kind == JobKind::sms ? 6 : 5});
    columns.append({i18n::tr("mkt2.colCampaign"), 2});
    if (kind != JobKind::sms)
        columns.append({i18n::tr("mkt2.sender"), 3});
    columns.append({i18n::tr("mkt2.recipients"), 2});
    columns.append({i18n::tr("mkt2.progress"), 3});
    columns.append({i18n::tr("common.status"), 2});
    columns.append({i18n::tr("mkt2.colCreated"), 2});
    columns.append({i18n::tr("common.actions"), 2});
    return columns;
}

QProgressBar *progressBar(const SendJob &job, int height)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("jobProgressBar"));
    // A range of 1000 gives the bar finer steps than whole percents: a progress of 0.4567 becomes
    // 456, the fraction being cut off.
    bar->setRange(0, 1000);
    bar->setValue(int(job.progress() * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(height);
    bar->setAccessibleName(i18n::tr("mkt2.progress") + QStringLiteral(" ") + QString::number(job.percent()) + u'%');
    const int radius = height == 8 ? 5 : height / 2;
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: %3px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: %3px; }")
                           .arg(theme::css(T::field), theme::css(fillColor(job.shownStatus())), QString::number(radius)));
    return bar;
}

} // namespace send_jobs

// The columns are made once from the channel and keep the captions translated at this moment;
// rebuild() reuses them. The card sits above a stretch, so a short list stays at the top instead
// of spreading over the height.
JobTable::JobTable(JobKind kind, Actions actions, QWidget *parent)
    : QWidget(parent), kind_(kind), actions_(std::move(actions)), columns_(send_jobs::columnsOf(kind))
{
    setObjectName(QStringLiteral("jobTable"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("jobTableCard"));
    card->setProperty("kind", QStringLiteral("card"));
    rows_ = ui::bareColumn(card);
    outer->addWidget(card);
    outer->addStretch(1);
}

void JobTable::setJobs(const QList<SendJob> &jobs, bool canManage)
{
    jobs_ = jobs;
    canManage_ = canManage;
    narrow_ = width() < send_jobs::kCardsBelow;
    rebuild();
}

// Only crossing the limit rebuilds: going from 1000 to 939 px does, going on to 600 does not, and
// exactly 940 still counts as wide. In between, the layouts share out the new width by themselves.
void JobTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < send_jobs::kCardsBelow;
    if (narrow == narrow_)
        return;
    narrow_ = narrow;
    rebuild();
}

// The order matters: focus noted, old widgets dropped, status width measured, header and rows
// built, focus restored. Measuring later would give the header and rows the width of the previous
// list.
void JobTable::rebuild()
{
    const QList<SendJob> &jobs = jobs_;
    const bool canManage = canManage_;
    // A refresh rebuilds the rows: the keyboard stays at its place in them.
    keptFocus_.note(this);
    // takeAt() hands over the layout item, which is why it is deleted here. deleteLater() keeps
    // the widget alive until control is back in the event loop, so a rebuild started from a click
    // inside a row does not destroy the button still handling it. Hiding it keeps old rows from
    // showing in the meantime.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    widget_table::clearRows(this);
    // The status column is never narrower than its widest pill, in the header
    // and every row alike (so the columns stay in line): a status is not cut.
    QStringList statuses;
    bool dot = false;
    for (const SendJob &job : jobs) {
        const PillInfo pill = entity_list::statusPill(job.shownStatus());
        statuses.append(pill.label);
        dot = dot || pill.dot;
    }
    // One dotted pill is enough to measure them all with a dot. The cell's right gap is added, as
    // it lies inside the least width: a widest pill of 90 px gives 98.
    const int widest = Pill::widestFor(statuses, dot);
    statusLeast_ = widest > 0 ? widest + kCellGap : 0;
    QWidget *header = headerRow();
    rows_->addWidget(header);
    // The cards name their cells by their look; a reader still hears the columns.
    if (narrow_)
        header->hide();
    for (int i = 0; i < jobs.size(); ++i) {
        QWidget *row = dataRow(jobs.at(i), i, canManage);
        rows_->addWidget(row);
        // At once, not in the next turn as a layout would, so the focus can go back into it.
        if (isVisible())
            row->show();
    }
    keptFocus_.restore(this);
}

QWidget *JobTable::headerRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("jobHeader"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#jobHeader { background: %1; border-bottom: 1px solid %2; border-top-left-radius: 12px;"
                                      " border-top-right-radius: 12px; }")
                           .arg(theme::css(theme::withOpacity(T::field, 0.45)), theme::css(T::border)));
    auto *line = ui::paddedRow(row, {14, 10, 14, 10}, 0);
    QList<QWidget *> cells;
    for (int i = 0; i < columns_.size(); ++i) {
        const bool last = i == columns_.size() - 1;
        // A caption wider than its column ends in an ellipsis (in full on hover).
        ElidedLabel *label = elidedLine(columns_.at(i).label.toUpper(), 11, T::muted, QFont::Bold);
        label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        QWidget *cell = shareCell(label, (last ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // A reader hears the caption as written, not upper-cased.
        cell->setAccessibleName(columns_.at(i).label);
        if (i == statusColumn(columns_))
            cell->setMinimumWidth(statusLeast_);
        line->addWidget(cell, columns_.at(i).flex);
        cells.append(cell);
    }
    widget_table::setHeader(this, cells);
    return row;
}

QWidget *JobTable::dataRow(const SendJob &job, int index, bool canManage)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("jobRow"));
    row->setAccessibleName(send_jobs::titleOf(kind_, job));
    row->setAttribute(Qt::WA_StyledBackground);
    const QColor fill = index % 2 == 1 ? theme::withOpacity(T::field, 0.18) : QColor(Qt::transparent);
    row->setStyleSheet(QStringLiteral("#jobRow { background: %1; border-top: 1px solid %2; }")
                           .arg(theme::css(fill), theme::css(T::border)));
    const QList<QWidget *> shown = cells(job, canManage);
    if (narrow_) {
        // Text and status; campaign and sender; progress and counts; creation and actions.
        auto *grid = new QGridLayout(row);
        grid->setContentsMargins(14, 10, 14, 10);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(6);
        grid->setColumnStretch(0, 3);
        grid->setColumnStretch(1, 2);
        // The pairs name the cells at the left and right of each line, counted from the end where
        // the sender column would shift them. With 8 cells they are 0 and 5, 1 and 2, 4 and 3, 6
        // and 7; with the 7 of an SMS job 0 and 4, 1 alone, 3 and 2, 5 and 6. A -1 leaves the
        // right side empty.
        const qsizetype n = shown.size();
        const bool sender = n == 8;
        const QList<std::pair<qsizetype, qsizetype>> lines{{0, n - 3}, {1, sender ? 2 : -1}, {n - 4, n - 5}, {n - 2, n - 1}};
        for (int line = 0; line < lines.size(); ++line) {
            grid->addWidget(shown.at(lines.at(line).first), line, 0);
            if (lines.at(line).second >= 0)
                grid->addWidget(shown.at(lines.at(line).second), line, 1);
        }
    } else {
        auto *line = ui::paddedRow(row, {14, 10, 14, 10}, 0);
        for (int i = 0; i < shown.size(); ++i)
            line->addWidget(shown.at(i), columns_.at(i).flex);
    }
    // Registered in column order in both forms, so a reader's cells match the header even where
    // the grid shows them in another order.
    widget_table::addRow(this, shown);
    // A click anywhere opens the job; by keyboard its view action does.
    HoverFeedback *feedback = HoverFeedback::attach(row);
    row->setFocusPolicy(Qt::NoFocus);
    connect(feedback, &HoverFeedback::clicked, this, [open = actions_.open, job] { open(job); });
    return row;
}

// Appends one cell per entry of columnsOf(); a cell added, dropped or moved here needs the same
// change there and in the grid of dataRow().
QList<QWidget *> JobTable::cells(const SendJob &job, bool canManage) const
{
    QList<QWidget *> out;
    ElidedLabel *title = twoLines(send_jobs::titleOf(kind_, job), 13, false);
    title->setObjectName(QStringLiteral("jobTitle"));
    out.append(shareCell(title));
    out.append(shareCell(campaignChip(job.campaignName)));
    if (kind_ == JobKind::email)
        out.append(shareCell(senderCell(job.senderName, job.senderEmail)));
    else if (kind_ == JobKind::viber)
        out.append(shareCell(senderCell(job.accountLabel, job.sender)));
    QLabel *counts = plainLabel(QString::number(job.sentCount) + QStringLiteral(" / ") + QString::number(job.total()), 13);
    counts->setObjectName(QStringLiteral("jobCounts"));
    out.append(shareCell(counts));

    auto *progress = new QWidget;
    auto *progressLine = ui::bareRow(progress, 6);
    progressLine->addWidget(send_jobs::progressBar(job, 6), 1);
    QLabel *percent = mutedLabel(QString::number(job.percent()) + u'%', 12);
    percent->setObjectName(QStringLiteral("jobPercent"));
    progressLine->addWidget(percent);
    // Ignored width and no alignment let this widget stretch over the whole cell. Inside it the
    // bar takes the stretch, so the percentage keeps its own width at the right.
    progress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    out.append(shareCell(progress, Qt::Alignment()));

    Pill *status = entity_list::makePill(entity_list::statusPill(job.shownStatus()));
    status->setObjectName(QStringLiteral("jobStatus"));
    out.append(shareCell(status));
    // Must be the width the header cell got, as each row is a layout of its own and cannot see the
    // others.
    out.last()->setMinimumWidth(statusLeast_);
    out.append(shareCell(twoLines(job.createdAt ? i18n::fmtShortDateTime(*job.createdAt) : i18n::kDash, 12, true)));
    // Not wrapped in shareCell(): actionCell() sets the same policy itself, and without the right
    // gap the icons end flush with the row's padding.
    out.append(actionCell(job, canManage));
    return out;
}

// Each callback holds copies of the function and the job, so it acts on the job its row was built
// from, whatever jobs_ holds by then.
QWidget *JobTable::actionCell(const SendJob &job, bool canManage) const
{
    auto *box = new QWidget;
    auto *line = ui::bareRow(box);
    line->addStretch(1);
    const QString title = send_jobs::titleOf(kind_, job);
    auto *view = new ActionIconBtn(QStringLiteral("visibility"), kViewTeal, [open = actions_.open, job] { open(job); },
                                   i18n::tr("common.view"), title);
    view->setObjectName(QStringLiteral("jobView"));
    line->addWidget(view);
    if (canManage) {
        auto *resend = new ActionIconBtn(QStringLiteral("refresh"), T::accent, [resend = actions_.resend, job] { resend(job); },
                                         i18n::tr("mkt2.resendCampaign"), title);
        resend->setObjectName(QStringLiteral("jobResendIcon"));
        line->addWidget(resend);
    }
    if (canManage) {
        auto *remove = new ActionIconBtn(QStringLiteral("delete_outline"), palette::red, [remove = actions_.remove, job] { remove(job); },
                                         i18n::tr("common.delete"), title);
        remove->setObjectName(QStringLiteral("jobDeleteIcon"));
        // A running job keeps the delete slot empty, so the other icons do not
        // move under the pointer when it ends and its row is rebuilt.
        QSizePolicy keepSlot = remove->sizePolicy();
        keepSlot.setRetainSizeWhenHidden(true);
        remove->setSizePolicy(keepSlot);
        line->addWidget(remove);
        // The button stays hidden when rebuild() shows the row, because showing a parent does not
        // show a child that was hidden explicitly.
        if (!job.hasEnded())
            remove->hide();
    }
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return box;
}

