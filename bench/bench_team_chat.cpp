// Opens a team-chat conversation of 5,000 messages against the fake server and
// prints what it costs: the time until the newest message shows and the pane
// stands still, the widgets and memory it then holds, a reload with one new
// message while all 5,000 are loaded, and reading the conversation back page
// by page (50 at a time) by scrolling to the top.
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "models/readers.h"
#include "screens/team_chat/chat_bubbles.h"
#include "screens/team_chat/chat_pane.h"
#include "screens/team_chat/team_chat_screen.h"
#include "utils/detached.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <cstdio>

namespace {

constexpr int kMessages = 5000;
const QString kRoot = QStringLiteral("/api/company/team-chat");

// The resident memory of the process, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}

Json message(qint64 id)
{
    Json m = Json::object();
    m["id"] = id;
    m["conversation_id"] = 3;
    m["sender_id"] = id % 3 == 0 ? 7 : 8;
    m["first_name"] = id % 3 == 0 ? "Ann" : "Bob";
    m["last_name"] = id % 3 == 0 ? "Bee" : "Cho";
    m["body"] = "Message " + std::to_string(id) + (id % 4 == 0 ? std::string(" with a longer text that wraps onto a second line of its bubble, as real ones do") : std::string());
    m["created_at"] = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC).addSecs(600 * id).toString(Qt::ISODate);
    m["is_deleted"] = false;
    m["is_edited"] = id % 10 == 0;
    m["reply_to_id"] = id % 7 == 0 ? Json(id - 3) : Json();
    m["attachments"] = Json::array();
    m["shares"] = Json::array();
    Json reactions = Json::array();
    if (id % 5 == 0)
        reactions.push_back(Json{{"emoji", "👍"}, {"user_id", 8}});
    m["reactions"] = reactions;
    return m;
}

class Bench : public test::ScreenFixture
{
public:
    using test::ScreenFixture::shownAll;
    QList<Json> all;
    int pageSize = kMessages;   // what the server sends as the newest page
    TeamChatScreen *screen = nullptr;

    void serve()
    {
        for (int id = 1; id <= kMessages; ++id)
            all.append(message(id));
        server->setFallback([this](const test::RecordedRequest &r) {
            const auto ok = [](Json data) { return test::ScriptedReply::json(test::envelope(std::move(data))); };
            if (r.path == kRoot + QStringLiteral("/conversations"))
                return ok(Json::parse(R"([{"id": 3, "type": "dm", "display_name": "Bob Cho", "unread_count": 0}])"));
            if (r.path == kRoot + QStringLiteral("/users"))
                return ok(Json::array());
            if (r.path == kRoot + QStringLiteral("/conversations/3/messages")) {
                const qint64 before = r.hasQuery(QStringLiteral("before_id")) ? r.queryValue(QStringLiteral("before_id")).toLongLong() : 1 << 30;
                QList<Json> older;
                for (const Json &m : std::as_const(all)) {
                    if (models::asInt(models::member(m, "id")) < before)
                        older.append(m);
                }
                const int size = r.hasQuery(QStringLiteral("before_id")) ? TeamChatArea::kPageSize : pageSize;
                return ok(test::arrayOf(older.mid(std::max<qsizetype>(0, older.size() - size))));
            }
            return ok(Json());
        });
    }

    void open()
    {
        startClient();
        if (!signIn(QStringLiteral("manager")) || !showWindow(QSize(1200, 900)))
            qFatal("no window");
        serve();
        TeamChatTimings timings;
        timings.poll = std::chrono::minutes(10);
        screen = place(new TeamChatScreen(window.get(), timings));
        if (!QTest::qWaitFor([this] { return !screen->area()->conversations().isEmpty(); }, 20000))
            qFatal("no conversations");
    }

    ChatPane *pane() const { return shown<ChatPane>(QStringLiteral("teamChatPane")); }

    // The newest message shown and the pane standing still at its end.
    bool settledAtEnd(qint64 last, int timeoutMs = 600000)
    {
        return QTest::qWaitFor([&] {
            ChatPane *p = pane();
            if (!p || p->isLayingOut() || p->scrollBar()->value() != p->scrollBar()->maximum())
                return false;
            for (MessageBubble *b : shownAll<MessageBubble>(QStringLiteral("teamChatBubble"))) {
                if (b->message().id == last)
                    return true;
            }
            return false;
        }, timeoutMs);
    }

    void selectConversation() { screen->area()->select(screen->area()->conversations().constFirst()); }
    qsizetype loaded() const { return screen->area()->messages().size(); }
    void silentReload() { utils::detached(screen->area()->loadMessages(true), "bench reload"); }

    void finish() { endClient(); }

    // The conversation opened and standing at its newest message, with what was held before.
    struct Opened {
        double rssBefore;
        qsizetype widgetsBefore;
        QElapsedTimer clock;   // started as the conversation was chosen
    };
    Opened openConversation()
    {
        open();
        Opened opened{residentMb(), QApplication::allWidgets().size(), QElapsedTimer()};
        opened.clock.start();
        selectConversation();
        if (!settledAtEnd(kMessages))
            qFatal("never settled");
        return opened;
    }
};

} // namespace

// Where the pane stands: its offset of its end, and whether the newest message shows.
void reportPlace(Bench &bench, qint64 newest)
{
    QScrollBar *bar = bench.pane()->scrollBar();
    int shown = 0;
    for (MessageBubble *b : bench.shownAll<MessageBubble>(QStringLiteral("teamChatBubble")))
        shown += b->message().id == newest;
    std::printf("    the view then stands at %d of %d after 20 s, the newest message %s\n", bar->value(), bar->maximum(),
                shown ? "shown" : "not shown");
}

// One conversation whose newest page is all 5,000; then one more message comes.
void openAll()
{
    Bench bench;
    const auto opened = bench.openConversation();
    const double rssBefore = opened.rssBefore;
    const qsizetype widgetsBefore = opened.widgetsBefore;
    QElapsedTimer clock = opened.clock;
    const double openMs = clock.nsecsElapsed() / 1e6;
    QTest::qWait(200);   // deferred deletions run before the count
    std::printf("open, all %d in one reply:        %8.1f ms, %6lld widgets, %6.1f MB more resident\n",
                int(bench.loaded()), openMs, qlonglong(QApplication::allWidgets().size() - widgetsBefore),
                residentMb() - rssBefore);

    bench.all.append(message(kMessages + 1));
    clock.restart();
    bench.silentReload();
    if (!QTest::qWaitFor([&] { return bench.loaded() == kMessages + 1; }, 600000))
        qFatal("reload never came");
    const double takenMs = clock.nsecsElapsed() / 1e6;
    const bool settled = bench.settledAtEnd(kMessages + 1, 20000);
    std::printf("a reload bringing one new message: %8.1f ms to take in, %s\n", takenMs,
                settled ? "then at the end" : "never at the end:");
    if (!settled)
        reportPlace(bench, kMessages + 1);
    bench.finish();
}

// The newest 50, then back to the first message a page at a time, as a reader scrolling up.
void readBack()
{
    Bench bench;
    bench.pageSize = TeamChatArea::kPageSize;
    const auto opened = bench.openConversation();
    const double rssBefore = opened.rssBefore;
    const qsizetype widgetsBefore = opened.widgetsBefore;
    QElapsedTimer clock = opened.clock;
    std::printf("open, the newest %d:                %8.1f ms\n", int(bench.loaded()), clock.nsecsElapsed() / 1e6);
    clock.restart();
    while (bench.loaded() < kMessages) {
        const qsizetype had = bench.loaded();
        if (!QTest::qWaitFor([&] { return !bench.pane()->isLayingOut(); }, 120000))
            qFatal("never laid out");
        QScrollBar *bar = bench.pane()->scrollBar();
        bar->setValue(1);
        bar->setValue(0);
        if (!QTest::qWaitFor([&] { return bench.loaded() > had; }, 120000))
            qFatal("no older page");
    }
    const double readMs = clock.nsecsElapsed() / 1e6;
    QTest::qWait(200);
    std::printf("read back by scrolling, 50 a page: %8.1f ms, %6lld widgets, %6.1f MB more resident\n", readMs,
                qlonglong(QApplication::allWidgets().size() - widgetsBefore), residentMb() - rssBefore);
    bench.finish();
}

int main(int argc, char *argv[])
{
    test::freshConfigFolder();
    QApplication app(argc, argv);
    CredentialStore::setInstance(std::make_unique<MemoryCredentialStore>());
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--open"))) {
        openAll();
        return 0;
    }
    if (args.contains(QStringLiteral("--pages"))) {
        readBack();
        return 0;
    }
    // Each in a process of its own, so that one's memory does not hide the other's.
    std::printf("team chat, a conversation of %d messages\n", kMessages);
    for (const QString &scenario : {QStringLiteral("--open"), QStringLiteral("--pages")}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        run.start(app.applicationFilePath(), {scenario});
        run.waitForFinished(-1);
    }
    return 0;
}
