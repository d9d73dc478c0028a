#include "screens/agents/agents_screen.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/agents/agent_card.h"
#include "screens/agents/agent_form.h"
#include "screens/agents/agent_helpers.h"
#include "screens/agents/agent_runs.h"
#include "widgets/lazy_grid.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

constexpr int kCardHeight = 250;

QString agentPath(const Json &agent, const QString &tail = QString())
{
    return QStringLiteral("/agents/") + QString::number(models::asInt(models::member(agent, "id"))) + tail;
}

// A test or a real run, without a body: the run object of the reply.
QCoro::Task<Json> startRun(QString path)
{
    const Json reply = co_await ApiClient::instance().post(path);
    co_return agent_runs::dataObject(reply);
}

} // namespace

AgentsScreen::AgentsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("agentsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(8);
    column->addWidget(buildHeader());

    stack_ = new QStackedWidget;
    auto *loading = new QWidget;
    loading->setObjectName(QStringLiteral("agentsLoading"));
    (new QVBoxLayout(loading))->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    errorText_ = namedLabel(QStringLiteral("agentsError"), 14, QFont::Normal, nullptr);
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    stack_->addWidget(errorText_);
    grid_ = new LazyGrid([this](int index, QWidget *parent) { return card(index, parent); }, agent_screens::gridColumns,
                         kCardHeight, 12, 14);
    grid_->setObjectName(QStringLiteral("agentsGrid"));
    stack_->addWidget(grid_);
    stack_->addWidget(buildEmpty());
    column->addWidget(stack_, 1);
    reload();
}

void AgentsScreen::reload()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchAgents(std::move(ticket)); }, "agents");
}

QCoro::Task<> AgentsScreen::fetchAgents(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    loading_ = true;
    present();
    std::optional<QList<Json>> agents;
    std::optional<QString> error;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/agents"));
        agents = agent_screens::mapList(models::member(reply, "data"));
    } catch (const ApiException &e) {
        error = e.error;
    }
    // Only the newest load fills the grid: an older reply would show stale statuses.
    if (!self || !ticket.current())
        co_return;
    if (agents) {
        agents_ = *agents;
        error_.reset();
    } else {
        error_ = error;
    }
    loading_ = false;
    grid_->reset(int(agents_.size()));
    present();
}

void AgentsScreen::present()
{
    if (loading_)
        stack_->setCurrentIndex(0);
    else if (error_) {
        errorText_->setText(*error_);
        stack_->setCurrentWidget(errorText_);
    } else if (!agents_.isEmpty())
        stack_->setCurrentWidget(grid_);
    else
        stack_->setCurrentIndex(3);
}

QCoro::Task<std::optional<Json>> AgentsScreen::loadCatalog()
{
    if (catalog_)
        co_return catalog_;
    QPointer self(this);
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/agents/catalog"));
        const Json &data = models::member(reply, "data");
        if (self && data.is_object())
            catalog_ = data;
        co_return data.is_object() ? std::optional<Json>(data) : std::nullopt;
    } catch (const ApiException &e) {
        if (self)
            toast(e.error);
    }
    co_return std::nullopt;
}

QCoro::Task<> AgentsScreen::openForm(std::optional<Json> agent)
{
    QPointer self(this);
    const std::optional<Json> catalog = co_await loadCatalog();
    if (!self || !catalog)
        co_return;
    const bool saved = co_await agent_form::open(this, *catalog, std::move(agent));
    if (self && saved)
        reload();
}

void AgentsScreen::openHistory(std::optional<qint64> agentId)
{
    const responsive::ContentBuilder build = [agentId](QWidget *parent) -> QWidget * {
        return new AgentRunHistoryScreen(agentId, true, parent);
    };
    utils::detached(responsive::pushPage(this, build), "agent run history");
}

QCoro::Task<> AgentsScreen::testOrRun(Json agent, bool test)
{
    QPointer self(this);
    if (!test) {
        app_dialog::ConfirmOptions options;
        options.title = i18n::tr("ag.run");
        options.type = ConfirmType::warning;
        const bool confirmed =
            co_await app_dialog::showAppConfirm(this, i18n::tr("ag.runConfirm"), i18n::tr("ag.run"), options);
        if (!self || !confirmed)
            co_return;
    }
    const QString path = agentPath(agent, test ? QStringLiteral("/test") : QStringLiteral("/run"));
    const agent_runs::RunRequest request = [path] { return startRun(path); };
    const QString title = i18n::tr(test ? "ag.testResult" : "ag.runResult") + QStringLiteral(" — ") +
                          models::textAt(agent, "name");
    const QString waiting = i18n::tr(test ? "ag.testing" : "ag.running");
    co_await agent_runs::showRunResult(this, title, request, waiting);
    if (self)
        reload();
}

QCoro::Task<> AgentsScreen::toggle(Json agent)
{
    const bool activate = models::textAt(agent, "status") != QLatin1String("active");
    Json body = Json::object();
    body["status"] = activate ? "active" : "paused";
    QCoro::Task<Json> request = ApiClient::instance().patch(agentPath(agent, QStringLiteral("/status")), body);
    const QString done = i18n::tr(activate ? "ag.activated" : "ag.pausedMsg");
    co_await applyChange(std::move(request), done);
}

QCoro::Task<> AgentsScreen::remove(Json agent)
{
    QPointer self(this);
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr("common.delete") + QLatin1Char('?');
    options.type = ConfirmType::danger;
    const bool confirmed =
        co_await app_dialog::showAppConfirm(this, i18n::tr("ag.deleteConfirm"), i18n::tr("common.delete"), options);
    if (!self || !confirmed)
        co_return;
    QCoro::Task<Json> request = ApiClient::instance().del(agentPath(agent));
    const QString done = i18n::tr("ag.deleted");
    co_await applyChange(std::move(request), done);
}

QCoro::Task<> AgentsScreen::applyChange(QCoro::Task<Json> request, QString done)
{
    QPointer self(this);
    try {
        co_await std::move(request);
    } catch (const ApiException &e) {
        if (self)
            toast(e.error);
        co_return;
    }
    if (!self)
        co_return;
    toast(done);
    reload();
}

void AgentsScreen::toast(const QString &text) { SnackBar::enqueue(this, text); }

QWidget *AgentsScreen::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("support_agent"), QColor::fromRgba(agent_screens::kAccent), 30));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(i18n::tr("ag.title"));
    title->setObjectName(QStringLiteral("agentsTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    titles->addWidget(title);
    titles->addWidget(mutedLabel(i18n::tr("ag.subtitle"), 12.5));
    row->addLayout(titles, 1);
    QToolButton *refresh = ui::iconButton(QStringLiteral("agentsRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, this, &AgentsScreen::reload);
    row->addWidget(refresh);
    QToolButton *history =
        ui::iconButton(QStringLiteral("agentsHistory"), QStringLiteral("history"), i18n::tr("nav.agents.history"));
    connect(history, &QToolButton::clicked, this, [this] { openHistory(std::nullopt); });
    row->addWidget(history);
    if (AppState::userCan(QStringLiteral("agents.create"))) {
        auto *create = new QPushButton(i18n::tr("ag.create"));
        create->setObjectName(QStringLiteral("agentsCreate"));
        create->setAccessibleName(create->text());
        create->setIcon(icons::icon(QStringLiteral("add"), Qt::white));
        connect(create, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "agent form"); });
        row->addWidget(create);
    }
    return header;
}

QWidget *AgentsScreen::buildEmpty()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("agentsEmpty"));
    auto *column = new QVBoxLayout(empty);
    column->addStretch(1);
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
    const Json agent = agents_.value(index);
    AgentCardRights rights;
    rights.edit = AppState::userCan(QStringLiteral("agents.edit"));
    rights.run = AppState::userCan(QStringLiteral("agents.run"));
    rights.remove = AppState::userCan(QStringLiteral("agents.delete"));
    const std::optional<qint64> id = models::asInt(models::member(agent, "id"));
    AgentCardActions actions;
    actions.test = [this, agent] { utils::detached(testOrRun(agent, true), "agent test"); };
    actions.run = [this, agent] { utils::detached(testOrRun(agent, false), "agent run"); };
    actions.toggle = [this, agent] { utils::detached(toggle(agent), "agent status"); };
    actions.edit = [this, agent] { utils::detached(openForm(agent), "agent form"); };
    actions.history = [this, id] { openHistory(id); };
    actions.remove = [this, agent] { utils::detached(remove(agent), "agent delete"); };
    return new AgentCard(agent, rights, std::move(actions), parent);
}

void registerAgentScreens()
{
    app_nav::registerPage(QStringLiteral("agents"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new AgentsScreen(parent); });
    app_nav::registerPage(QStringLiteral("agent-runs"), [](const auto &, QWidget *parent) -> QWidget * {
        return new AgentRunHistoryScreen(std::nullopt, false, parent);
    });
}
