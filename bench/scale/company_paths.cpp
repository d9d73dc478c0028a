// The Company pages visited against the seeded demo company, answered in
// process: "company-settings" (Company ▸ Settings, its general tab) and
// "interface-texts" (Company ▸ Interface texts), each size being that many
// visits. A visit places the page in a shown window, waits until its data is
// in and it has painted, and takes it away. Besides the harness's lines, each
// run prints "<path> stall <ms>": the most processor time the UI thread spent
// in one turn of the event loop, over the run's visits (the longest stall a
// person sees, without what other processes of a busy machine take), and
// "<path> kept ...": the heap in use and the anonymous memory the run's visits
// added, per visit.

#include "scale.h"

#include "demo_fixture.h"
#include "fake_server.h"
#include "session_fixtures.h"

#include "areas/company/company_settings_area.h"
#include "areas/company/translations_area.h"
#include "screens/company/company_settings_screen.h"
#include "screens/company/translations_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <memory>

namespace {

const QStringList kRights{QStringLiteral("company.edit"), QStringLiteral("company.settings.manage"),
                          QStringLiteral("translations.view"), QStringLiteral("translations.manage")};

// The demo's answer to a request the fake server took.
test::ScriptedReply replyOf(const DemoReply &reply)
{
    test::ScriptedReply scripted = reply.contentType.isEmpty() ? test::ScriptedReply::json(reply.body, reply.status)
                                                               : test::ScriptedReply::raw(reply.bytes, reply.status, reply.contentType);
    for (const auto &[name, value] : reply.headers)
        scripted = scripted.withHeader(name, value);
    return scripted;
}

// A signed-in client over the demo company, with a window to visit pages in.
struct Client {
    test::DemoFixture demo;
    std::unique_ptr<test::FakeServer> server = test::freshClient();
    test::ThemeServices services;
    std::unique_ptr<AppState> state = std::make_unique<AppState>(&services);
    QWidget window;

    Client()
    {
        server->setFallback([this](const test::RecordedRequest &request) {
            const QString target = request.rawQuery.isEmpty() ? request.path : request.path + u'?' + request.rawQuery;
            return replyOf(demo.call(request.method, target, request.json.value_or(Json())));
        });
        if (!test::signIn(*server, *state, QStringLiteral("owner"), kRights))
            std::fprintf(stderr, "not signed in\n");
        new QVBoxLayout(&window);
        window.resize(1280, 900);
        window.show();
    }
};

// Never freed: destroyed after the application, its widgets would crash the exit.
Client &client()
{
    static Client *shared = new Client;
    return *shared;
}

// The UI thread's processor time in milliseconds: unlike the wall clock, what
// other processes of a busy machine take does not count.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The most processor time the UI thread spent without the event loop turning
// while `done` was false.
template <typename Done>
double waitWatching(Done done)
{
    QElapsedTimer clock;
    clock.start();
    double last = threadMs();
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const double now = threadMs();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    while (!done() && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    // What the page's arrival left queued (layouts, paints, deferred deletes) runs too.
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    longest = std::max(longest, threadMs() - last);
    return longest;
}

// The bytes the program holds from malloc now.
long long heapInUse() { return static_cast<long long>(mallinfo2().uordblks); }

// One visit: the page placed, loaded and painted, then taken away; its longest stall.
template <typename Screen, typename Loaded>
double visit(Loaded loaded)
{
    auto *screen = new Screen(&client().window);
    client().window.layout()->addWidget(screen);
    const double stall = waitWatching([screen, loaded] { return loaded(screen); });
    delete screen;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The fake server's record of requests is the bench's, not the client's.
    client().server->clearRequests();
    return stall;
}

// `times` runs of `round` (each returning its longest stall), with what they kept.
std::function<void()> timed(const char *name, int times, std::function<double()> round)
{
    return [name, times, round] {
        const long long heapBefore = heapInUse();
        const long long anonBefore = scale::anonymousKb();
        double stall = 0;
        for (int run = 0; run < times; ++run)
            stall = std::max(stall, round());
        std::printf("%s stall %.1f\n", name, stall);
        std::printf("%s kept %lld B heap %lld KB anonymous per visit\n", name, (heapInUse() - heapBefore) / times,
                    (scale::anonymousKb() - anonBefore) / times);
    };
}

bool settingsLoaded(CompanySettingsScreen *screen)
{
    return !screen->area()->isLoading() && screen->findChild<QWidget *>(QStringLiteral("csetCurCard"));
}

bool textsLoaded(TranslationsScreen *screen)
{
    return !screen->area()->isLoading() && !screen->area()->pageKeys().isEmpty()
           && screen->fieldOf(screen->area()->pageKeys().constFirst());
}

const bool settingsRegistered = scale::addPath("company-settings", 1, [](int times) {
    client();
    return timed("company-settings", times, [] { return visit<CompanySettingsScreen>(settingsLoaded); });
});

const bool textsRegistered = scale::addPath("interface-texts", 1, [](int times) {
    client();
    return timed("interface-texts", times, [] { return visit<TranslationsScreen>(textsLoaded); });
});

// The two pages in turn, as a person going back and forth between them: a
// "visit" here is one of each.
const bool roundsRegistered = scale::addPath("company-rounds", 4, [](int times) {
    client();
    return timed("company-rounds", times, [] {
        return std::max(visit<CompanySettingsScreen>(settingsLoaded), visit<TranslationsScreen>(textsLoaded));
    });
});

} // namespace
