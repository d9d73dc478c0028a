#pragma once
// The agents page's data: every agent of the company (one request, no query;
// of overlapping loads only the latest reply applies), the catalogue the form
// starts from (read once while the area lives), the users a recipient can be
// taken from, and the changes: status, delete, save, and a test or real run.

#include "api/request_types.h"
#include "models/agent.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// What the agent form sends, from its controls.
struct AgentInput {
    QString name;
    QString roleTitle;
    std::optional<QString> avatarColor;
    QString description;
    QString templateKey;   // sent only when the agent is created
    QString instructions;
    QString explanation;
    QStringList dataSources;
    int periodHours = 24;
    QList<AgentRecipient> recipients;   // the rows with an address
    QString reportLanguage;
    QString tone;
    QString sendMode;
    QString frequency;
    int intervalHours = 4;
    int intervalMinutes = 30;
    int hour = 9;
    int minute = 0;
    QList<int> weekdays;
    int dayOfMonth = 1;
    bool activate = true;
};

class AgentsArea final : public QObject
{
    Q_OBJECT
public:
    explicit AgentsArea(QObject *parent = nullptr);

    const QList<Agent> &agents() const { return agents_; }
    bool isLoading() const { return loading_; }
    std::optional<QString> error() const { return error_; }
    void reload();

    // The catalogue, read once; none when the reply holds none (with the
    // refusal as the failure when the server refused).
    QCoro::Task<Fetched<std::optional<AgentCatalog>>> catalog();
    // The active users with an e-mail or a phone; none when they cannot be read.
    QCoro::Task<QList<AgentUser>> recipientUsers();

    // Each gives the server's refusal, or nothing once done.
    QCoro::Task<std::optional<QString>> setActive(qint64 id, bool active);
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // Creates an agent (no id) or stores one.
    QCoro::Task<std::optional<QString>> save(AgentInput input, std::optional<qint64> id);
    // A test or a real run, without a body: the run the server reports.
    QCoro::Task<Fetched<AgentRun>> startRun(qint64 id, bool test);

    static Json agentBody(const AgentInput &input, bool creating);

Q_SIGNALS:
    // The agents, their loading or their failure.
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QList<Agent> agents_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<AgentCatalog> catalog_;
    utils::LatestLoad loads_;
};

namespace agents_area {

// A request whose reply's `data` is a run: the run, or the failure text.
QCoro::Task<Fetched<AgentRun>> runOf(QCoro::Task<Json> request);

} // namespace agents_area
