/*
 * Asks the user why a reply is being reported and hands the answer back to a waiting coroutine.
 * ask puts the dialog on a modal route and waits; submit closes that route with a list of two
 * strings, the reason and then the details, which ask turns into a ReportChoice. Leaving without
 * submitting gives no choice. The list's order and length are the agreement between the two
 * methods, so change both together.
 */
#include "widgets/ai_chat/report_dialog.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/glyph.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/ai_chat/title_row.h"
#include "widgets/dialog_shell.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace ai_chat {

namespace {

// Selected at the start and used again by submit when nothing is chosen; it has to stay one of the
// keys in reasonOptions.
const QString kDefaultReason = QStringLiteral("inaccurate");

// Built anew for each dialog, so the labels are looked up in the language of that moment, while
// the keys stay the same in all languages.
QList<ChipOption> reasonOptions()
{
    return {{QStringLiteral("inaccurate"), i18n::tr("ai.reportReasonInaccurate")},
            {QStringLiteral("offensive"), i18n::tr("ai.reportReasonOffensive")},
            {QStringLiteral("harmful"), i18n::tr("ai.reportReasonHarmful")},
            {QStringLiteral("other"), i18n::tr("ai.reportReasonOther")}};
}

} // namespace

ReportDialog::ReportDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("aiReportDialog"));
    // A plain QWidget subclass does not paint a style sheet's background without this attribute.
    // The sheet selects by object name, so the children do not inherit the background and the
    // rounded corners.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#aiReportDialog { background: %1; border-radius: 16px; }").arg(theme::css(T::sidebar)));
    setRouteTitle(this, i18n::tr("ai.reportTitle"));
    auto *column = ui::bareColumn(this);

    QToolButton *close = responsive::routeCloseButton(QStringLiteral("aiReportClose"), 16, this);
    close->setFixedSize(32, 32);
    close->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; }").arg(theme::css(T::border)));
    column->addWidget(titleRow(new Glyph(QStringLiteral("outlined_flag"), 20, palette::amber), i18n::tr("ai.reportTitle"),
                               close, QMargins(18, 14, 14, 14)));
    column->addWidget(makeDivider());

    auto *body = new QWidget;
    auto *bodyColumn = ui::paddedColumn(body, {18, 14, 18, 14}, 12);
    QLabel *subtitle = mutedLabel(i18n::tr("ai.reportSubtitle"), 13);
    subtitle->setWordWrap(true);
    bodyColumn->addWidget(subtitle);
    reasons_ = new ChipGroup(reasonOptions(), ChipGroup::Mode::choice);
    reasons_->setObjectName(QStringLiteral("aiReportReasons"));
    reasons_->setSelected({kDefaultReason});
    bodyColumn->addWidget(reasons_);
    details_ = new QPlainTextEdit;
    details_->setObjectName(QStringLiteral("aiReportDetails"));
    details_->setPlaceholderText(i18n::tr("ai.reportDetailsHint"));
    details_->setAccessibleName(i18n::tr("ai.reportDetailsHint"));
    // Tab moves on to the buttons instead of typing a tab character, so the dialog can be worked
    // from the keyboard.
    details_->setTabChangesFocus(true);
    // The field's height stays between three and five lines of its font, plus 16 pixels: with a
    // line spacing of 17 that is 67 to 101.
    const int line = QFontMetrics(details_->font()).lineSpacing();
    details_->setMinimumHeight(3 * line + 16);
    details_->setMaximumHeight(5 * line + 16);
    bodyColumn->addWidget(details_);
    column->addWidget(body);
    column->addWidget(makeDivider());

    auto *foot = new QWidget;
    auto *footLine = ui::paddedRow(foot, {18, 12, 18, 12}, 10);
    footLine->addStretch(1);
    auto *cancel = new QPushButton(i18n::tr("common.cancel"));
    cancel->setObjectName(QStringLiteral("aiReportCancel"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    footLine->addWidget(cancel);
    auto *send = new QPushButton(i18n::tr("ai.reportSubmit"));
    send->setObjectName(QStringLiteral("aiReportSubmit"));
    send->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(theme::css(palette::amber)));
    connect(send, &QPushButton::clicked, this, &ReportDialog::submit);
    footLine->addWidget(send);
    column->addWidget(foot);
}

void ReportDialog::submit()
{
    // Details are optional: blank ones are trimmed to an empty string but still sent, so the list
    // has two entries either way.
    const QStringList chosen = reasons_->selected();
    const QString reason = chosen.isEmpty() ? kDefaultReason : chosen.first();
    responsive::closeRoute(this, QStringList{reason, details_->toPlainText().trimmed()});
}

// The context is needed only to build the route. After the wait just the returned value is read,
// not the context, the route or the dialog, so none of them has to outlive it.
QCoro::Task<std::optional<ReportChoice>> ReportDialog::ask(QWidget *context)
{
    RouteGeometry geometry;
    geometry.maxWidth = 460;
    auto *route = new ModalRoute(context, geometry, {QColor(0, 0, 0, 140), true, 16});
    route->setContent(new ReportDialog(route));
    const std::optional<QStringList> value = routeValueAs<QStringList>(co_await presentRoute(route));
    // Both a missing value and a list of another length count as no report; the check also keeps
    // the two at() calls within range.
    if (!value || value->size() != 2)
        co_return std::nullopt;
    co_return ReportChoice{value->at(0), value->at(1)};
}

} // namespace ai_chat
