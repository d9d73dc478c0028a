/*
 * Shows the area's agents as a grid of cards and carries out what the cards and the header ask
 * for. A load starts in reload(), and the area's changed signal brings control back to present(),
 * which updates the status and picks the grid or the empty page. Test, run, status, edit and
 * delete are detached coroutines that hold their own copy of the agent, wait for a dialog or the
 * area, and touch the page again only if it still exists. None of them edits the list in place:
 * they load it again instead.
 */
#include "screens/agents/agents_screen.h"

#include "areas/agents/agents_area.h"
#include "i18n/i18n.h"
#include "screens/agents/agent_card.h"
#include "screens/agents/agent_form.h"
#include "screens/agents/agent_helpers.h"
#include "screens/agents/agent_runs.h"
#include "ui/boxes.h"
#include "widgets/lazy_grid.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/page_head.h"
#include "widgets/status_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

constexpr int kCardHeight = 250;

} // namespace

AgentsScreen::AgentsScreen(QWidget *parent) : QWidget(parent), area_(new AgentsArea(this))
{
    setObjectName(QStringLiteral("agentsScreen"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 8);
    column->addWidget(buildHeader());

    content_ = new QStackedWidget;
    // The grid holds no agents: it asks card() for a widget by index, and card() reads the area's
    // current list.
    grid_ = new LazyGrid([this](int index, QWidget *parent) { return card(index, parent); }, agent_screens::gridColumns,
                         kCardHeight, 12, 14);
    grid_->setObjectName(QStringLiteral("agentsGrid"));
    content_->addWidget(grid_);
    empty_ = buildEmpty();
    content_->addWidget(empty_);
    // The status view wraps the stack, so only it goes into the column; its callback loads the
    // agents again.
    status_ = new StatusView(QStringLiteral("agents"), content_, [this] { reload(); });
    column->addWidget(status_, 1);
    // Connected before the first load, so that whatever the load signals reaches present().
    connect(area_, &AgentsArea::changed, this, &AgentsScreen::present);
    reload();
}

const QList<Agent> &AgentsScreen::agents() const { return area_->agents(); }
bool AgentsScreen::isLoading() const { return area_->isLoading(); }
std::optional<QString> AgentsScreen::error() const { return area_->error(); }

void AgentsScreen::reload() { area_->reload(); }

void AgentsScreen::present()
{
    status_->present(area_->isLoading(), area_->error());
    // During a load the grid keeps its old count and cards; they are replaced when the area
    // reports the end of it.
    if (area_->isLoading())
        return;
    // Only the count is passed, so the grid must be reset whenever the list changes, or its
    // indexes would point at other agents.
    grid_->reset(int(area_->agents().size()));
    content_->setCurrentWidget(area_->agents().isEmpty() ? empty_ : grid_);
}

QCoro::Task<> AgentsScreen::openForm(std::optional<Agent> agent)
{
    // The page can be destroyed while the coroutine is suspended; the pointer is then null, and
    // this and area_ must not be used.
    QPointer self(this);
    const Fetched<std::optional<AgentCatalog>> catalog = co_await area_->catalog();
    if (!self)
        co_return;
    // Failure and value are looked at separately: a failure is shown, but the form still opens if
    // there is a catalogue to fill it with.
    if (catalog.failure)
        toast(*catalog.failure);
    if (!catalog.value)
        co_return;
    // Without an agent the form starts a new one, as from the create button; a card passes its
    // copy to be edited.
    const bool saved = co_await agent_form::open(this, area_, *catalog.value, std::move(agent));
    if (self && saved)
        reload();
}

void AgentsScreen::openHistory(std::optional<qint64> agentId)
{
    // Captures the id by value and not the page, so the builder doesn't depend on this page when
    // it is called.
    const responsive::ContentBuilder build = [agentId](QWidget *parent) -> QWidget * {
        return new AgentRunHistoryScreen(agentId, true, parent);
    };
    utils::detached(responsive::pushPage(this, build), "agent run history");
}

// The agent is taken by value: the copy lives in the coroutine frame and stays valid across the
// waits, even if a reload replaces the list meanwhile.
QCoro::Task<> AgentsScreen::testOrRun(Agent agent, bool test)
{
    QPointer self(this);
    // Only a real run asks first; a test goes straight to the sheet.
    if (!test) {
        const app_dialog::ConfirmOptions options{.title = i18n::tr("ag.run")};
        const bool confirmed =
            co_await app_dialog::showAppConfirm(this, i18n::tr("ag.runConfirm"), i18n::tr("ag.run"), options);
        if (!self || !confirmed)
            co_return;
    }
    const qint64 id = agent.id;
    // The sheet sends it once, as it opens over this page.
    AgentsArea *area = area_;
    const agent_runs::RunRequest request = [area, id, test] { return area->startRun(id, test); };
    const QString title = i18n::tr(test ? "ag.testResult" : "ag.runResult") + QStringLiteral(" — ") + agent.name;
    const QString waiting = i18n::tr(test ? "ag.testing" : "ag.running");
    co_await agent_runs::showRunResult(this, title, request, waiting);
    // The sheet reports no outcome to this method, so the list is loaded again after a success and
    // a failure alike, to show the last run.
    if (self)
        reload();
}

QCoro::Task<> AgentsScreen::toggle(Agent agent)
{
    QPointer self(this);
    // The new state is the opposite of what the card showed: for a paused agent isActive() is
    // false, so activate is true and the message is "ag.activated".
    const bool activate = !agent.isActive();
    const std::optional<QString> refusal = co_await area_->setActive(agent.id, activate);
    if (!self)
        co_return;
    // A text here is the reason the change failed; an empty optional means it was made.
    if (refusal) {
        toast(*refusal);
        co_return;
    }
    toast(i18n::tr(activate ? "ag.activated" : "ag.pausedMsg"));
    reload();
}

QCoro::Task<> AgentsScreen::remove(Agent agent)
{
    QPointer self(this);
    const qint64 id = agent.id;
    // Asked only while this page (and so its area) is there.
    AgentsArea *area = area_;
    const app_dialog::Delete removal = [area, id] { return area->remove(id); };
    const bool deleted = co_await app_dialog::confirmedDelete(this, i18n::tr("ag.deleteConfirm"), removal);
    if (!self || !deleted)
        co_return;
    toast(i18n::tr("ag.deleted"));
    reload();
}

void AgentsScreen::toast(const QString &text) { SnackBar::enqueue(this, text); }

QWidget *AgentsScreen::buildHeader()
{
    auto *header = new PageHead(QStringLiteral("agents"), i18n::tr("ag.title"));
    header->setLeading(iconLabel(QStringLiteral("support_agent"), QColor::fromRgba(agent_screens::kAccent), 30));
    header->setSubtitle(i18n::tr("ag.subtitle"));
    QToolButton *refresh = ui::iconButton(QStringLiteral("agentsRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, this, &AgentsScreen::reload);
    header->addButton(refresh);
    QToolButton *history =
        ui::iconButton(QStringLiteral("agentsHistory"), QStringLiteral("history"), i18n::tr("nav.agents.history"));
    connect(history, &QToolButton::clicked, this, [this] { openHistory(std::nullopt); });
    header->addButton(history);
    // Checked once, when the header is built; the cards check their rights each time one is built.
    if (AppState::userCan(QStringLiteral("agents.create"))) {
        auto *create = new QPushButton(i18n::tr("ag.create"));
        create->setObjectName(QStringLiteral("agentsCreate"));
        create->setAccessibleName(create->text());
        create->setIcon(icons::icon(QStringLiteral("add"), Qt::white));
        connect(create, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "agent form"); });
        header->addButton(create);
    }
    return header;
}

QWidget *AgentsScreen::buildEmpty()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("agentsEmpty"));
    auto *column = new QVBoxLayout(empty);
    column->addStretch(1);
    // A copy, so that lowering the alpha leaves the shared theme colour as it is.
    QColor pale = T::muted;
    pale.setAlphaF(0.45);
    column->addWidget(iconLabel(QStringLiteral("support_agent"), pale, 72), 0, Qt::AlignHCenter);
    QLabel *text = plainLabel(i18n::tr("ag.empty"), 16, QFont::DemiBold);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    QLabel *hint = mutedLabel(i18n::tr("ag.emptyHint"), 13);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
    return empty;
}

QWidget *AgentsScreen::card(int index, QWidget *parent)
{
    // value() gives a default agent for an index past the end, where at() would be out of range.
    const Agent agent = area_->agents().value(index);
    AgentCardRights rights;
    rights.edit = AppState::userCan(QStringLiteral("agents.edit"));
    rights.run = AppState::userCan(QStringLiteral("agents.run"));
    rights.remove = AppState::userCan(QStringLiteral("agents.delete"));
    const std::optional<qint64> id = agent.id;
    AgentCardActions actions;
    // Each action captures the agent by value, so it works on the agent this card showed even
    // after the list has been replaced.
    actions.test = [this, agent] { utils::detached(testOrRun(agent, true), "agent test"); };
    actions.run = [this, agent] { utils::detached(testOrRun(agent, false), "agent run"); };
    actions.toggle = [this, agent] { utils::detached(toggle(agent), "agent status"); };
    actions.edit = [this, agent] { utils::detached(openForm(agent), "agent form"); };
    // With an id the history opens for this agent alone, unlike the header's button, which passes
    // none.
    actions.history = [this, id] { openHistory(id); };
    actions.remove = [this, agent] { utils::detached(remove(agent), "agent delete"); };
    return new AgentCard(agent, rights, std::move(actions), parent);
}
