/*
 * Builds the card of one agent once, in the constructor, from a snapshot of its data: a top row,
 * the information lines, a divider and the action bar. No agent is kept and there is no update
 * method, so changed data needs a new card. The rights decide which buttons exist, and the
 * callbacks in AgentCardActions do the work when they are clicked. Object names mark the parts
 * whose text or state depends on the agent.
 */
#include "screens/agents/agent_card.h"

#include "i18n/i18n.h"
#include "models/agent.h"
#include "screens/agents/agent_helpers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/initials_avatar.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "widgets/action_icon_btn.h"
#include "widgets/dialog_shell.h"

#include <QBoxLayout>
#include <QLabel>

using agent_screens::kAccent;

namespace {

// A small muted icon before the content of one information line.
QWidget *infoLine(const QString &icon, QWidget *content)
{
    auto *line = new QWidget;
    auto *row = ui::bareRow(line, 8);
    // Aligned to the top, so the icon stays beside the first line when the content wraps over
    // several.
    row->addWidget(iconLabel(icon, T::muted, 15), 0, Qt::AlignTop);
    row->addWidget(content, 1);
    return line;
}

// Makes a one-off label for text of unknown length; the name identifies it among the card's other
// labels.
ElidedLabel *elided(const QString &name, const QString &text)
{
    auto *label = new ElidedLabel(text);
    label->setObjectName(name);
    return label;
}

// Marks an agent that sends on a condition. The explanation is given twice, as a tooltip for the
// pointer and as an accessible description for a screen reader.
QWidget *conditionBadge()
{
    auto *badge = new QFrame;
    badge->setObjectName(QStringLiteral("agentCondition"));
    // The style is built from the object name, so the name has to be set before this line.
    badge->setStyleSheet(agent_screens::tintedBox(badge->objectName(), QColor::fromRgba(kAccent), 0.1, 0.1, 8));
    const QString hint = i18n::tr("ag.sendModeHintShort");
    badge->setToolTip(ui::plainToolTip(hint));
    badge->setAccessibleName(i18n::tr("ag.sendModeBadge"));
    badge->setAccessibleDescription(hint);
    auto *row = ui::paddedRow(badge, {6, 1, 6, 1}, 3);
    row->addWidget(iconLabel(QStringLiteral("filter_alt"), QColor::fromRgba(kAccent), 12));
    QLabel *text = plainLabel(i18n::tr("ag.sendModeBadge"), 11, QFont::DemiBold);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kAccent).name()));
    row->addWidget(text);
    return badge;
}

// An action of the card, named by what it does and to which agent; its hint,
// if any, follows the action in the tooltip and describes it to a reader.
ActionIconBtn *action(const QString &name, const QString &icon, QColor color, const std::function<void()> &onTap,
                      const QString &label, const QString &agent, const char *hintKey = nullptr)
{
    const QString hint = hintKey ? i18n::tr(hintKey) : QString();
    // With the label "Run" and the hint "Sends now" the tooltip reads "Run — Sends now"; without a
    // hint it is the label alone.
    auto *button = new ActionIconBtn(icon, color, onTap, hint.isEmpty() ? label : label + QStringLiteral(" — ") + hint,
                                     agent);
    button->setObjectName(name);
    // The agent's name is part of the accessible name because the same buttons repeat on the other
    // cards, where "Edit" alone would not tell which agent is meant.
    button->setAccessibleName(ui::rowActionName(label, agent));
    button->setAccessibleDescription(hint);
    return button;
}

} // namespace

// The order of the calls is the order on screen from top to bottom. The rights and actions are
// needed during construction alone and are not stored by the card.
AgentCard::AgentCard(const Agent &agent, AgentCardRights rights, AgentCardActions actions, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("agentCard"));
    setProperty("kind", QStringLiteral("card"));
    setAccessibleName(agent.name);
    auto *column = ui::paddedColumn(this, {14, 12, 14, 6}, 10);
    column->addWidget(buildTop(agent));
    column->addWidget(buildInfo(agent));
    // Takes up the spare height, so the divider and the buttons sit at the bottom edge even when
    // the card is stretched taller than its content.
    column->addStretch(1);
    column->addWidget(makeDivider());
    column->addWidget(buildActions(agent, rights, actions));
}

QWidget *AgentCard::buildTop(const Agent &agent)
{
    auto *top = new QWidget;
    auto *row = ui::bareRow(top, 10);
    // The title comes from a helper and also supplies the avatar's letter; the agent's own name
    // follows on the line below it.
    const QString title = agent_screens::cardTitle(agent);
    auto *avatar = new InitialsAvatar(agent_screens::avatarLetter(title), 40,
                                      agent_screens::hexColor(agent.avatarColor.value_or(QString())));
    avatar->setObjectName(QStringLiteral("agentAvatar"));
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto *texts = ui::columnIn(row, 2, 1);
    auto *titleLabel = new ElidedLabel(title);
    // A long title may take two lines before it is cut.
    titleLabel->setMaxLines(2);
    titleLabel->setObjectName(QStringLiteral("agentTitle"));
    titleLabel->setFont(theme::font(14, QFont::Bold));
    texts->addWidget(titleLabel);
    ElidedLabel *name = elided(QStringLiteral("agentName"), agent.name);
    name->setProperty("kind", QStringLiteral("muted"));
    texts->addWidget(name);
    const QString &status = agent.status;
    // The status is part of the translation key: a status "active" is looked up as "ag.st.active",
    // so a new status needs its own text.
    row->addWidget(agent_screens::statusChip(status, i18n::tr(QStringLiteral("ag.st.") + status)), 0, Qt::AlignTop);
    return top;
}

QWidget *AgentCard::buildInfo(const Agent &agent)
{
    auto *info = new QWidget;
    auto *column = ui::bareColumn(info, 6);

    auto *schedule = new QWidget;
    auto *scheduleRow = ui::bareRow(schedule, 6);
    scheduleRow->addWidget(elided(QStringLiteral("agentSchedule"), agent_screens::schedText(agent)), 1);
    // The mode is optional; an agent without one compares unequal and gets no badge.
    if (agent.schedule.sendMode == u"on_condition")
        scheduleRow->addWidget(conditionBadge());
    column->addWidget(infoLine(QStringLiteral("schedule"), schedule));

    auto *delivery = new QWidget;
    // The three pieces sit in a flow, so on a narrow card the recipient and run counts can move to
    // the next line instead of being cut.
    auto *pieces = ui::paddedFlow(delivery, {}, 6, 2);
    QLabel *channels = plainLabel(agent_screens::channelLabels(agent).join(QLatin1Char(' ')), 12.5);
    channels->setObjectName(QStringLiteral("agentChannels"));
    pieces->addWidget(channels);
    // Shows how many recipients there are, not who they are.
    const QString count = QString::number(agent.recipients.size());
    QLabel *recipients = plainLabel(QStringLiteral("· ") + count, 12.5);
    recipients->setObjectName(QStringLiteral("agentRecipients"));
    pieces->addWidget(recipients);
    QLabel *runs = mutedLabel(QStringLiteral("· ") + i18n::tr("ag.runsCount") + QStringLiteral(": ") +
                                  QString::number(agent.runsCount),
                              12.5);
    runs->setObjectName(QStringLiteral("agentRunsCount"));
    pieces->addWidget(runs);
    column->addWidget(infoLine(QStringLiteral("send"), delivery));

    auto *last = new QWidget;
    auto *lastRow = ui::bareRow(last);
    lastRow->addWidget(plainLabel(i18n::tr("ag.lastRun") + QStringLiteral(": "), 12.5));
    ElidedLabel *lastDate = elided(QStringLiteral("agentLastRun"), agent_screens::fmtDt(agent.lastRunAt));
    // The colour of the date tells how the last run ended. Without a status the date keeps the
    // normal text colour.
    if (const QString &lastStatus = agent.lastRunStatus; !lastStatus.isEmpty())
        agent_screens::setInk(lastDate, agent_screens::statusColor(lastStatus));
    lastRow->addWidget(lastDate, 1);
    column->addWidget(infoLine(QStringLiteral("history"), last));

    column->addWidget(infoLine(QStringLiteral("fast_forward"),
                               elided(QStringLiteral("agentNextRun"), i18n::tr("ag.nextRun") + QStringLiteral(": ") +
                                                                           agent_screens::nextRunText(agent))));
    return info;
}

// A button the user has no right to is left out, not shown disabled. History needs no right, so
// the bar has at least one button. Test and run share one right, as do toggle and edit.
QWidget *AgentCard::buildActions(const Agent &agent, AgentCardRights rights, const AgentCardActions &actions)
{
    auto *bar = new QWidget;
    auto *row = ui::bareRow(bar);
    const QString name = agent.name;
    if (rights.run) {
        row->addWidget(action(QStringLiteral("agentTest"), QStringLiteral("science"), QColor::fromRgba(kAccent),
                              actions.test, i18n::tr("ag.test"), name, "ag.testHint"));
        row->addWidget(action(QStringLiteral("agentRun"), QStringLiteral("send"), QColor::fromRgba(0xFF0369A1),
                              actions.run, i18n::tr("ag.run"), name, "ag.runHint"));
    }
    if (rights.edit) {
        // Icon and label name what the click will do, not the present state: an active agent
        // offers pause, one that is not active offers activate.
        const bool active = agent.isActive();
        row->addWidget(action(QStringLiteral("agentToggle"),
                              active ? QStringLiteral("pause") : QStringLiteral("play_arrow"), T::text, actions.toggle,
                              i18n::tr(active ? "ag.pause" : "ag.activate"), name));
        row->addWidget(action(QStringLiteral("agentEdit"), QStringLiteral("edit"), T::text, actions.edit,
                              i18n::tr("common.edit"), name));
    }
    row->addWidget(action(QStringLiteral("agentHistory"), QStringLiteral("history"), T::text, actions.history,
                          i18n::tr("ag.viewHistory"), name));
    // Keeps delete at the far end of the bar, apart from the everyday actions.
    row->addStretch(1);
    if (rights.remove)
        row->addWidget(action(QStringLiteral("agentDelete"), QStringLiteral("delete_outline"),
                              QColor::fromRgba(agent_screens::kRed), actions.remove, i18n::tr("common.delete"), name));
    return bar;
}
