/*
 * Turns the raw fields of agents, templates and runs into display texts and colours, and builds
 * the small widgets that show them. The text functions change no state of their own; what they
 * share is the current UI language, reached through the i18n calls and isArmenian(). A missing or
 * unknown value ends in a dash, a default or a second choice of text rather than an error. The
 * sheet and form builders return widgets without a parent, so the caller has to place them in a
 * layout or give them an owner.
 */
#include "screens/agents/agent_helpers.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/agent.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/plain_label.h"
#include "widgets/pill.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <QHash>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace agent_screens {

namespace {

// Two is a minimum width: 7 becomes "07", while 123 stays "123".
QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Hour and minute fall back separately: an empty schedule reads "09:00", and one with just hour 14
// reads "14:00".
QString timeOf(const AgentSchedule &schedule)
{
    return twoDigits(schedule.hour.value_or(9)) + QLatin1Char(':') + twoDigits(schedule.minute.value_or(0));
}

QString intOf(const std::optional<qint64> &value, qint64 fallback) { return QString::number(value.value_or(fallback)); }

// Keeps the stored order and any repeats. Splitting an empty text still yields one empty part, so
// blank parts are skipped: " 1, ,3" gives two names, and an empty text gives the dash.
QString dayNames(const QString &days)
{
    QStringList names;
    for (const QString &part : days.split(QLatin1Char(','))) {
        const QString day = part.trimmed();
        if (!day.isEmpty())
            names << i18n::tr(QStringLiteral("ag.dow.") + day);
    }
    return names.isEmpty() ? i18n::kDash : names.join(QStringLiteral(", "));
}

bool isArmenian() { return L10n::currentLang() == QLatin1String("hy"); }

} // namespace

QColor hexColor(const QString &given)
{
    QString text = given;
    text.remove(QLatin1Char('#'));
    bool ok = false;
    // The length is checked first because toUInt() would also accept "FFF" and read it as
    // 0x000FFF. With another length `ok` stays false, which selects the accent below.
    const uint rgb = text.size() == 6 ? text.toUInt(&ok, 16) : 0;
    return ok ? QColor::fromRgb(0xFF000000u | rgb) : QColor::fromRgba(kAccent);
}

QString faIcon(const QString &name)
{
    // Built on the first call and kept for later ones. The lookup needs the exact name, including
    // the "fa-" prefix and lower case; a name without an entry falls through to the default below.
    static const QHash<QString, QString> names = {
        {QStringLiteral("fa-phone"), QStringLiteral("call")},
        {QStringLiteral("fa-phone-slash"), QStringLiteral("phone_disabled")},
        {QStringLiteral("fa-phone-volume"), QStringLiteral("phone_in_talk")},
        {QStringLiteral("fa-headset"), QStringLiteral("headset_mic")},
        {QStringLiteral("fa-comment-dots"), QStringLiteral("chat")},
        {QStringLiteral("fa-address-book"), QStringLiteral("contacts")},
        {QStringLiteral("fa-user-plus"), QStringLiteral("person_add_alt")},
        {QStringLiteral("fa-users"), QStringLiteral("group")},
        {QStringLiteral("fa-people-group"), QStringLiteral("groups")},
        {QStringLiteral("fa-cart-shopping"), QStringLiteral("shopping_cart")},
        {QStringLiteral("fa-money-bill-wave"), QStringLiteral("payments")},
        {QStringLiteral("fa-money-bill-trend-up"), QStringLiteral("price_change")},
        {QStringLiteral("fa-hand-holding-dollar"), QStringLiteral("attach_money")},
        {QStringLiteral("fa-filter-circle-dollar"), QStringLiteral("filter_alt")},
        {QStringLiteral("fa-scale-balanced"), QStringLiteral("balance")},
        {QStringLiteral("fa-chart-line"), QStringLiteral("show_chart")},
        {QStringLiteral("fa-arrow-trend-up"), QStringLiteral("trending_up")},
        {QStringLiteral("fa-gauge-high"), QStringLiteral("speed")},
        {QStringLiteral("fa-list-check"), QStringLiteral("checklist")},
        {QStringLiteral("fa-clipboard-list"), QStringLiteral("assignment")},
        {QStringLiteral("fa-calendar-check"), QStringLiteral("event_available")},
        {QStringLiteral("fa-calendar-days"), QStringLiteral("calendar_month")},
        {QStringLiteral("fa-cake-candles"), QStringLiteral("cake")},
        {QStringLiteral("fa-bell"), QStringLiteral("notifications")},
        {QStringLiteral("fa-bullhorn"), QStringLiteral("campaign")},
        {QStringLiteral("fa-paper-plane"), QStringLiteral("send")},
        {QStringLiteral("fa-newspaper"), QStringLiteral("newspaper")},
        {QStringLiteral("fa-boxes-stacked"), QStringLiteral("inventory_2")},
        {QStringLiteral("fa-truck-fast"), QStringLiteral("local_shipping")},
        {QStringLiteral("fa-truck-ramp-box"), QStringLiteral("move_to_inbox")},
        {QStringLiteral("fa-briefcase"), QStringLiteral("work_outline")},
        {QStringLiteral("fa-moon"), QStringLiteral("dark_mode")},
        {QStringLiteral("fa-triangle-exclamation"), QStringLiteral("warning_amber")},
        {QStringLiteral("fa-wand-magic-sparkles"), QStringLiteral("auto_fix_high")},
    };
    return names.value(name, QStringLiteral("smart_toy"));
}

// Hands the pairs on in the order given, so callers can write them as a braced list.
QString trv(const QString &key, const QList<std::pair<QString, QString>> &values)
{
    i18n::TrArgs args;
    for (const auto &[name, text] : values)
        args.append({name, text});
    return i18n::trv(key, args);
}

// The two interval kinds return early because they have no time of day; the others choose a day
// text and then share the time at the end. Monthly on day 15 at hour 8, minute 5 becomes the
// monthly text with 15 for "{d}", followed by " 08:05". Missing intervals count as 30 minutes or 1
// hour. A missing frequency is treated like an unknown one and gives the dash without a time.
QString schedText(const Agent &agent)
{
    const AgentSchedule &schedule = agent.schedule;
    const QString frequency = schedule.frequency.value_or(QString());
    const QString n = QStringLiteral("n");
    if (frequency == QLatin1String("minutes"))
        return trv(QStringLiteral("ag.sched.everyXMin"), {{n, intOf(schedule.intervalMinutes, 30)}});
    if (frequency == QLatin1String("hourly"))
        return trv(QStringLiteral("ag.sched.everyX"), {{n, intOf(schedule.intervalHours, 1)}});
    QString day;
    if (frequency == QLatin1String("daily"))
        day = i18n::tr("ag.sched.daily");
    else if (frequency == QLatin1String("weekly"))
        day = dayNames(schedule.daysOfWeek.value_or(QString()));
    else if (frequency == QLatin1String("monthly"))
        day = trv(QStringLiteral("ag.sched.monthly"), {{QStringLiteral("d"), intOf(schedule.dayOfMonth, 1)}});
    else
        return i18n::kDash;
    return day + QLatin1Char(' ') + timeOf(schedule);
}

// One mapping serves agent states and run results. A code not named here, such as "draft" or
// "skipped", gets the slate at the end, and neutral chips depend on that.
QColor statusColor(const QString &status)
{
    if (status == QLatin1String("active") || status == QLatin1String("success"))
        return QColor::fromRgba(0xFF15803D);
    if (status == QLatin1String("paused") || status == QLatin1String("partial"))
        return QColor::fromRgba(0xFFA16207);
    if (status == QLatin1String("failed"))
        return QColor::fromRgba(kRed);
    return QColor::fromRgba(0xFF475569);
}

// The colour comes from the code and the text from `label`, and neither is checked against the
// other, so a chip can carry a text that is no status.
QWidget *statusChip(const QString &status, const QString &label)
{
    auto *chip = new Pill(label, statusColor(status));
    chip->setObjectName(QStringLiteral("agentChip"));
    chip->setAccessibleName(label);
    return chip;
}

QString fmtDt(const std::optional<QDateTime> &value)
{
    return value ? i18n::fmtShortDateTime(*value) : i18n::kDash;
}

// Any UI language other than Armenian takes the English branch. The result is empty when both
// texts are.
QString inUiLanguage(const QString &hy, const QString &en)
{
    if (isArmenian())
        return hy.isEmpty() ? en : hy;
    return en.isEmpty() ? hy : en;
}

QString tplText(const AgentTemplate &tmpl, const QString &field)
{
    const TwoLanguageText text = tmpl.texts.value(field);
    return inUiLanguage(text.hy, text.en);
}

// Unlike inUiLanguage(), this doesn't try the other language: a missing label goes straight to
// `fallback`, and a label that is set but empty is returned as it is.
QString labelOf(const AgentLabelled &entry, const QString &fallback)
{
    return (isArmenian() ? entry.labelHy : entry.labelEn).value_or(fallback);
}

QString srcLabel(const QString &key, const AgentLabelled *source)
{
    const QString dictionaryKey = QStringLiteral("ag.src.") + key;
    const QString text = i18n::tr(dictionaryKey);
    // A text equal to its own key counts as untranslated. The catalogue label comes next, and
    // without a `source` the bare key is shown.
    if (text != dictionaryKey)
        return text;
    return source ? labelOf(*source, key) : key;
}

// The order matters. Style blocks go first, because the tag pattern alone would drop their markers
// and leave the CSS rules as text. Matches become a space, not nothing, so "<p>One</p><p>Two</p>"
// reads "One Two"; the last pass folds the extra blanks. Entities such as "&amp;" are not decoded.
QString stripHtml(const QString &html)
{
    // The lazy match stops at the first closing tag, so text between two style blocks survives.
    // "[\\s\\S]" is used because a plain dot doesn't match line breaks.
    static const QRegularExpression styles(QStringLiteral("<style[^>]*>[\\s\\S]*?</style>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = html;
    text.replace(styles, QStringLiteral(" "));
    text.replace(tags, QStringLiteral(" "));
    text.replace(blanks, QStringLiteral(" "));
    return text.trimmed();
}

// Integer division: 719 gives 1 column, 720 gives 2, and 1440 or more gives 4. Widths below 360
// are raised to 1.
int gridColumns(int width) { return qBound(1, width / 360, 4); }

QString avatarLetter(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("?");
    // Cutting at a grapheme boundary keeps an emoji or a letter with combining marks in one piece.
    // Upper-casing can lengthen the result, as "ß" becomes "SS".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

QString cardTitle(const Agent &agent)
{
    if (agent.roleTitle)
        return *agent.roleTitle;
    return agent.name.isEmpty() ? i18n::tr("ag.defaultRole") : agent.name;
}

// A missing channel counts as "email". A value other than the two tested, such as "both", passes
// both checks, so the list is never empty.
QStringList channelLabels(const Agent &agent)
{
    const QString channel = agent.schedule.channel.value_or(QStringLiteral("email"));
    QStringList labels;
    if (channel != QLatin1String("sms"))
        labels << i18n::tr("ag.email");
    if (channel != QLatin1String("email"))
        labels << i18n::tr("ag.sms");
    return labels;
}

// An unknown code is shown in readable form here, whereas channelLabels() would take it for both
// channels.
QString runChannelLabel(const QString &channel)
{
    if (channel == QLatin1String("email"))
        return i18n::tr("ag.email");
    if (channel == QLatin1String("sms"))
        return i18n::tr("ag.sms");
    if (channel == QLatin1String("both"))
        return i18n::tr("ag.channelBoth");
    return i18n::readableCode(channel);
}

// A date still stored on an inactive agent is hidden. An active agent without a date gets the dash
// from fmtDt().
QString nextRunText(const Agent &agent)
{
    if (!agent.isActive())
        return i18n::kDash;
    return fmtDt(agent.nextRunAt);
}

// 1540 gives "1.5s" and 40 gives "0.0s". Callers test for the empty result to leave the duration
// out.
QString durationText(qint64 value)
{
    return value > 0 ? QString::number(double(value) / 1000.0, 'f', 1) + QLatin1Char('s') : QString();
}

QString tintedBox(const QString &objectName, const QColor &color, double fill, double border, int radius)
{
    const auto rgba = [&color](double alpha) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
    };
    // The selector names the box because QLabel is itself a QFrame: a rule for plain QFrame would
    // also draw the border around labels inside. The accent at 0.07 fill becomes
    // "rgba(109,93,246,0.07)".
    return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
        .arg(objectName, rgba(fill), rgba(border))
        .arg(radius);
}

// The title takes the spare width, which pushes the close button to the edge and lets a long title
// elide. The header's layout takes over `close` as a child.
QWidget *sheetHeader(const QString &icon, const QString &title, const QString &titleName, QToolButton *close)
{
    auto *header = new QWidget;
    auto *line = ui::paddedRow(header, {18, 10, 8, 10}, 10);
    line->addWidget(iconLabel(icon, QColor::fromRgba(kAccent), 22));
    auto *label = new ElidedLabel(title);
    label->setObjectName(titleName);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    label->setFont(bold);
    line->addWidget(label, 1);
    line->addWidget(close);
    return header;
}

// Replaces any style sheet the widget already has, so it doesn't suit a widget styled by its own
// rule. The colour is written as "#RRGGBB", which drops its alpha.
void setInk(QWidget *widget, const QColor &color)
{
    // Through the style sheet: the application's own sheet would replace a palette colour.
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

QLabel *hintLabel(const QString &text)
{
    QLabel *hint = wrappedLabel(text, 12);
    hint->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    return hint;
}

// The section takes over `title` and `content` as children. The title arrives as a finished label
// and is merely made bold, so its text and object name stay the caller's. An empty hint adds no
// row.
QWidget *formSection(const QString &icon, QLabel *title, const QString &hint, QWidget *content)
{
    auto *section = new QWidget;
    auto *column = ui::bareColumn(section, 8);
    auto *head = ui::rowIn(column, 8);
    head->addWidget(iconLabel(icon, QColor::fromRgba(kAccent), 16));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    if (!hint.isEmpty())
        column->addWidget(hintLabel(hint));
    column->addWidget(content);
    return section;
}

} // namespace agent_screens
