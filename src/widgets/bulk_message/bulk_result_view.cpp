/*
 * Builds the closing page of a bulk send in one go, in the constructor, from a single BulkOutcome.
 * A send error takes the page for itself; otherwise bulk_message::resultLook turns channel and
 * outcome into icon, text, tone and figures, and the optional sections follow from the outcome's
 * own fields. The build methods append to the column the constructor has set up, so that column
 * must exist before they run, and the order of the calls is the order on screen. Nothing from the
 * outcome is kept in a member, so showing another outcome takes another view.
 */
#include "widgets/bulk_message/bulk_result_view.h"

#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

// Upper limit of the failure list in pixels; a longer list scrolls inside it.
constexpr int kFailuresHeight = 180;

QColor colourOf(bulk_message::Tone tone)
{
    // There is no default branch, so a compiler can warn when a new tone is not handled here.
    // Accent leaves the switch and shares the final return.
    switch (tone) {
    case bulk_message::Tone::green: return palette::green;
    case bulk_message::Tone::amber: return palette::amber;
    case bulk_message::Tone::red: return palette::red;
    case bulk_message::Tone::muted: return T::muted;
    case bulk_message::Tone::accent: break;
    }
    return T::accent;
}

QString textOr(const QString &text, const QString &fallback) { return text.isEmpty() ? fallback : text; }

QLabel *coloured(QLabel *label, const QColor &colour)
{
    // Hands the same label back so that a call can stand inside addWidget.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(colour)));
    return label;
}

} // namespace

BulkResultView::BulkResultView(const QString &channel, const BulkOutcome &outcome, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bulkResult"));
    auto *column = ui::paddedColumn(this, {0, 16, 0, 0}, 12);
    // With a send error the other fields of the outcome are not read at all.
    if (outcome.sendError)
        buildError(*outcome.sendError);
    else
        buildOutcome(channel, outcome);
    column->addWidget(closeButton());
}

void BulkResultView::buildError(const QString &error)
{
    // The cast is unchecked; it holds because the constructor installs a vertical column before
    // calling this.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addWidget(iconLabel(QStringLiteral("cancel"), palette::red, 44), 0, Qt::AlignHCenter);
    QLabel *text = wrappedLabel(error, 14);
    // The same object name as the status in buildOutcome, so a lookup by name finds the message in
    // both cases.
    text->setObjectName(QStringLiteral("resultStatus"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
}

void BulkResultView::buildOutcome(const QString &channel, const BulkOutcome &outcome)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The tone is resolved to one colour here, which only the icon uses; the status text keeps the
    // label's own.
    const bulk_message::ResultLook look = bulk_message::resultLook(channel, outcome);
    const QColor colour = colourOf(look.tone);
    QLabel *icon = iconLabel(look.icon, colour, 44);
    icon->setObjectName(QStringLiteral("resultIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *status = wrappedLabel(look.text, 14.5, QFont::DemiBold);
    status->setObjectName(QStringLiteral("resultStatus"));
    status->setAlignment(Qt::AlignCenter);
    column->addWidget(status);
    column->addWidget(figures(look));
    // Progress appears only for a job that is still running; the two sections below depend on
    // their own data alone, so a running job can show them too.
    if (look.jobMode && look.running)
        column->addWidget(progress(outcome, look));
    if (!outcome.jobError.isEmpty())
        column->addWidget(jobErrorBox(outcome.jobError));
    if (!outcome.failures.isEmpty()) {
        column->addWidget(plainLabel(i18n::contactsText("c2.failures"), 13, QFont::DemiBold));
        column->addWidget(failureList(outcome.failures));
    }
}

QWidget *BulkResultView::figures(const bulk_message::ResultLook &look)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("resultFigures"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // Adds one cell to the row per call, so the order of the calls is the order from left to
    // right. The equal stretch of 1 shares spare width evenly between the cells.
    const auto figure = [line](const char *name, const QString &label, qint64 value, const QColor &colour) {
        auto *cell = new QWidget;
        cell->setObjectName(QLatin1String(name));
        auto *cellColumn = ui::bareColumn(cell, 2);
        QLabel *number = coloured(plainLabel(QString::number(value), 20, QFont::Bold), colour);
        number->setObjectName(QStringLiteral("figureValue"));
        number->setAlignment(Qt::AlignHCenter);
        cellColumn->addWidget(number);
        QLabel *caption = mutedLabel(label, 11);
        caption->setObjectName(QStringLiteral("figureLabel"));
        caption->setAlignment(Qt::AlignHCenter);
        cellColumn->addWidget(caption);
        line->addWidget(cell, 1);
    };
    // The same number under two captions: sent in job mode, queued otherwise.
    figure("figureSent", i18n::contactsText(look.jobMode ? "c2.sentCount" : "c2.queued"), look.sent, palette::green);
    // Red starts at the first failure; a zero stays muted so that it does not look like an alarm.
    figure("figureFailed", i18n::contactsText("c2.failedCount"), look.failed, look.failed >= 1 ? palette::red : T::muted);
    figure("figureTotal", i18n::contactsText("c2.totalCount"), look.total, T::text);
    return row;
}

QWidget *BulkResultView::progress(const BulkOutcome &outcome, const bulk_message::ResultLook &look)
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 6);
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("jobProgress"));
    // The bar shows no text, so its state goes into the accessible name. Any status other than
    // "pending" reads as processing.
    bar->setAccessibleName(i18n::contactsText(outcome.jobStatus == u"pending" ? "c2.jobPending" : "c2.jobProcessing"));
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    // Failures count as done too: 30 sent and 5 failed of 50 give 35 / 50.
    const qint64 done = look.failed + look.sent;
    // Without a total there is no fraction to show; Qt draws the range 0 to 0 as a busy bar.
    if (look.total < 1) {
        bar->setRange(0, 0);   // indeterminate
    } else {
        bar->setRange(0, int(std::min<qint64>(look.total, INT_MAX)));
        // QProgressBar ignores values outside its range, so the count is capped: 52 of 50 draws a
        // full bar, while the line below still says 52 / 50.
        bar->setValue(int(std::min(done, look.total)));
    }
    column->addWidget(bar);
    // A missing job id is shown as 0.
    QLabel *line = mutedLabel(QStringLiteral("Job #") + QString::number(outcome.jobId.value_or(0))
                                  + QStringLiteral(" · ") + QString::number(done) + QStringLiteral(" / ")
                                  + QString::number(look.total),
                              12);
    line->setObjectName(QStringLiteral("jobLine"));
    column->addWidget(line);
    return box;
}

QWidget *BulkResultView::jobErrorBox(const QString &error)
{
    QFrame *box = ui::roundedBox(QStringLiteral("jobError"), theme::withOpacity(palette::red, 0.08),
                                 theme::withOpacity(palette::red, 0.35), 8);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->addWidget(coloured(plainLabel(i18n::contactsText("c2.jobErrorReason"), 13, QFont::Bold), palette::red));
    QLabel *text = wrappedLabel(error, 12.5);
    text->setObjectName(QStringLiteral("jobErrorText"));
    // Lets the user select the reason and copy it.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(text);
    return box;
}

QWidget *BulkResultView::failureList(const QList<BulkFailure> &failures)
{
    auto *list = new QWidget;
    auto *column = ui::paddedColumn(list, {8, 6, 8, 6}, 4);
    for (const BulkFailure &failure : failures) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("failureRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // Dashes stand in for a missing address or name, so that both places in the row stay
        // filled.
        QLabel *who = plainLabel(textOr(failure.address, QStringLiteral("-")) + QStringLiteral(" — ")
                                     + textOr(failure.name, QStringLiteral("-")),
                                 12.5);
        who->setObjectName(QStringLiteral("failureWho"));
        line->addWidget(who, 1);
        QLabel *why = coloured(plainLabel(textOr(failure.error, QStringLiteral("Unknown")), 12), palette::red);
        why->setObjectName(QStringLiteral("failureError"));
        line->addWidget(why);
        column->addWidget(row);
    }
    // Takes up spare height when the scroll area stretches the list, which keeps the rows together
    // at the top.
    column->addStretch(1);
    auto *frame = new QScrollArea;
    frame->setObjectName(QStringLiteral("failureList"));
    // The selector names this one object, so the border does not spread to widgets inside it.
    frame->setStyleSheet(QStringLiteral("QScrollArea#failureList { border: 1px solid %1; border-radius: 8px; }")
                             .arg(theme::css(T::border)));
    frame->setWidgetResizable(true);
    frame->setWidget(list);
    frame->setMaximumHeight(kFailuresHeight);
    // Must come after the rows are added, since the size hint is computed from them. Content 60
    // high gives a minimum of 64, content 400 high gives 180, which is also the maximum.
    frame->setMinimumHeight(std::min(kFailuresHeight, list->sizeHint().height() + 4));
    return frame;
}

QWidget *BulkResultView::closeButton()
{
    auto *close = new QPushButton(i18n::tr("common.close"));
    close->setObjectName(QStringLiteral("bulkClose"));
    markAsRouteCloser(close);
    close->setProperty("variant", QStringLiteral("outlined"));
    close->setAccessibleName(close->text());
    // With the view as context object, the connection ends when the view is destroyed.
    connect(close, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    return close;
}
