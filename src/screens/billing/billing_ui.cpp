/*
 * Builds the widgets and texts the billing pages share, purely from the values passed in. A page
 * starts with scrollingPage and adds sections to the column it returns; a section's body can be a
 * slotBox, filled through the layout pointer it hands back. The pill functions look a raw status
 * code up in a fixed table through colourIn and print it through statusLabel, so colour and text
 * come from the same code. Most widgets are made without a parent and get an owner when a layout
 * takes them.
 */
#include "screens/billing/billing_ui.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/rounded_box.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/pill.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace billing_ui {

namespace {

// QColor::fromRgb ignores the alpha bits, so these six-digit values give opaque colours.
const QColor kBlue = QColor::fromRgb(0x3B82F6);
const QColor kSlate = QColor::fromRgb(0x94A3B8);
const QColor kPurple = QColor::fromRgb(0xA78BFA);

// A status in capitals with its words apart ("PAST DUE"): a stored code never
// reaches the screen as it is stored.
QString statusLabel(const QString &status) { return status.toUpper().replace(u'_', u' '); }

QString upperOrDash(const QString &status) { return status.isEmpty() ? i18n::kDash : statusLabel(status); }

// The first row containing the code wins, so order matters if a code is listed twice. The match is
// exact and case-sensitive, so pass the stored code, not its label: "paid" matches, "PAID" falls
// through to `other`.
QColor colourIn(const QList<std::pair<QStringList, QColor>> &table, const QString &status, const QColor &other)
{
    for (const auto &[statuses, colour] : table) {
        if (statuses.contains(status))
            return colour;
    }
    return other;
}

QWidget *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(theme::css(T::border)));
    return line;
}

} // namespace

// Installs the page's own layout, so `page` must arrive without one. The returned column belongs
// to the widget inside the scroll area, and what callers add there lands under the subtitle.
QVBoxLayout *scrollingPage(QWidget *page, const QString &objectName, const QString &title, const QString &subtitle)
{
    page->setObjectName(objectName);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName + QStringLiteral("Scroll"));
    // Lets the content follow the viewport's width; otherwise it would keep its own size and the
    // subtitle would not wrap to the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = ui::paddedColumn(content, {20, 20, 20, 20}, 14);
    QLabel *heading = plainLabel(title, 21, QFont::Bold);
    heading->setObjectName(objectName + QStringLiteral("Title"));
    column->addWidget(heading);
    QLabel *under = mutedLabel(subtitle, 13);
    under->setWordWrap(true);
    column->addWidget(under);
    column->addSpacing(2);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return column;
}

// Writes the new layout into the caller's pointer. The box owns that layout, so the pointer is
// good only while the box lives.
QWidget *slotBox(QVBoxLayout *&slot)
{
    auto *box = new QWidget;
    slot = ui::bareColumn(box, 12);
    return box;
}

// `look.title` colours both the icon and the heading, while `look.border` is independent of it.
// The divider goes into the outer column, so the margins given to `body` do not shorten it.
QWidget *section(const QString &objectName, const QString &icon, const QString &title, QWidget *body, SectionLook look)
{
    QFrame *card = ui::roundedBox(objectName, T::card, look.border.value_or(T::border), 12);
    auto *column = ui::bareColumn(card);
    auto *head = ui::paddedRow(nullptr, {20, 16, 20, 12}, 8);
    head->addWidget(iconLabel(icon, look.title.value_or(T::accent), 18));
    QLabel *heading = plainLabel(title, 15, QFont::Bold);
    heading->setObjectName(objectName + QStringLiteral("Title"));
    if (look.title)
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(*look.title)));
    head->addWidget(heading, 1);
    column->addLayout(head);
    column->addWidget(divider());
    auto *inner = ui::columnIn(column);
    inner->setContentsMargins(20, 16, 20, 18);
    inner->addWidget(body);
    return card;
}

// "past_due" gives an amber "PAST DUE"; a code outside the table keeps its text and turns muted.
PillInfo subscriptionPill(const QString &status)
{
    const QColor colour = colourIn({{{QStringLiteral("trialing")}, T::accent},
                                    {{QStringLiteral("active")}, palette::green},
                                    {{QStringLiteral("past_due")}, palette::amber}},
                                   status, T::muted);
    return {statusLabel(status), colour, false};
}

// Several codes share a colour, and the label tells them apart: "paid" and "captured" are both
// green. An unlisted or empty code is slate.
PillInfo recordPill(const QString &status)
{
    const QColor colour = colourIn({{{QStringLiteral("paid"), QStringLiteral("captured"), QStringLiteral("approved")}, palette::green},
                                    {{QStringLiteral("open"), QStringLiteral("pending"), QStringLiteral("authorized")}, kBlue},
                                    {{QStringLiteral("failed"), QStringLiteral("rejected")}, palette::red},
                                    {{QStringLiteral("refunded"), QStringLiteral("partial_refund")}, kPurple}},
                                   status, kSlate);
    return {upperOrDash(status), colour, false};
}

PillInfo ticketPill(const QString &status)
{
    const QColor colour = colourIn({{{QStringLiteral("open")}, kBlue},
                                    {{QStringLiteral("pending_company")}, palette::amber},
                                    {{QStringLiteral("pending_admin")}, palette::violet},
                                    {{QStringLiteral("resolved")}, palette::green}},
                                   status, kSlate);
    return {upperOrDash(status), colour, false};
}

// The switch has no default, so a compiler can warn when a new tone is left out. `low` breaks out
// to the final return, which also covers a value outside the enum.
QColor toneColor(billing::UsageTone tone)
{
    switch (tone) {
    case billing::UsageTone::unlimited: {
        // A copy, so that lowering the alpha leaves the shared palette colour as it is.
        QColor pale = palette::green;
        pale.setAlphaF(0.3f);
        return pale;
    }
    case billing::UsageTone::high:
        return palette::red;
    case billing::UsageTone::warn:
        return palette::amber;
    case billing::UsageTone::low:
        break;
    }
    return palette::green;
}

// The fraction is clamped before it is stored: usage of 1.4 times the limit is kept, painted and
// returned by fraction() as 1.0.
UsageBar::UsageBar(double fraction, QColor color, QWidget *parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), color_(std::move(color))
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize UsageBar::sizeHint() const { return {120, 6}; }

void UsageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const double radius = track.height() / 2;
    painter.setBrush(T::border);
    painter.drawRoundedRect(track, radius, radius);
    if (fraction_ <= 0)
        return;
    QRectF filled = track;
    // Never narrower than the bar is high, so the rounded ends keep their shape: 1% of a 120 px
    // track would be 1.2 px and becomes a 6 px dot. Zero has already returned above and leaves the
    // track empty.
    filled.setWidth(std::max(track.height(), track.width() * fraction_));
    painter.setBrush(color_);
    painter.drawRoundedRect(filled, radius, radius);
}

QWidget *spinner(const QString &objectName, int size)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 8);
    row->addStretch();
    row->addWidget(new ProgressSpinner(size));
    row->addStretch();
    return box;
}

// Tests presence, not value: an amount of 0 is shown as money.
QString moneyOrDash(const std::optional<qint64> &minor, const QString &currency)
{
    return minor ? money::shown(*minor, currency) : i18n::kDash;
}

QString dateOrDash(const std::optional<QDateTime> &date, QString (*format)(const QDateTime &))
{
    return date ? format(*date) : i18n::kDash;
}

void toast(QWidget *context, const QString &message)
{
    if (!context)
        return;
    app_dialog::AlertOptions options;
    options.title = i18n::tr("common.error");
    options.type = ConfirmType::error;
    // Not awaited: the action goes on (or ends) under the alert.
    auto show = [](QPointer<QWidget> over, QString text, app_dialog::AlertOptions look) -> QCoro::Task<> {
        // The guarded pointer turns null if the widget is deleted before this runs, and then no
        // alert is shown.
        if (over)
            co_await app_dialog::showAppAlert(over, std::move(text), std::move(look));
    };
    // Everything the coroutine needs goes in as by-value parameters, which live in its frame.
    // Captures would live in `show`, which is gone once toast returns while the alert may still be
    // open.
    utils::detached(show(QPointer<QWidget>(context), message, options), "error alert");
}

// With n = 3, "Used {n} of {max}" becomes "Used 3 of {max}", both emphasised: a name missing from
// `vars` keeps its placeholder. The text is walked once, so braces inside a value are not expanded
// again.
QString richVars(const QString &text, const QMap<QString, QString> &vars)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Each piece is escaped separately, because escaping the finished string would also break
        // the span tags.
        out += text.mid(from, match.capturedStart() - from).toHtmlEscaped();
        const QString name = match.captured(1);
        const QString value = vars.contains(name) ? vars.value(name) : match.captured(0);
        out += QStringLiteral("<span style=\"font-weight:600; color:%1\">").arg(theme::css(T::text)) + value.toHtmlEscaped()
            + QStringLiteral("</span>");
        from = match.capturedEnd();
    }
    // The tail after the last placeholder, or the whole text when there is none.
    out += text.mid(from).toHtmlEscaped();
    return out;
}

} // namespace billing_ui
