// "page-tour": every entry of the sidebar visited in turn, round after round,
// in one shell signed in to the seeded demo (listening on a local port), as a
// person who works through the whole client all day. A visit opens the entry's
// page, waits until every request it made is answered and acted on, and lets
// the old page go; every round ends on the same page, which the next one
// replaces. The first rounds warm up (caches, fonts, pictures, the
// allocator's pools); each size is that many rounds after them. Each round
// prints "page-tour round <n> kept <heap KB> KB heap <anonymous KB> KB
// anonymous", each size "page-tour kept <rounds> rounds <B> B heap <B> B
// anonymous per visit": the heap in use (malloc's arenas and its mapped
// blocks) and the anonymous resident memory (which also counts what the
// allocator keeps but does not use) its visits added, per visit.
//
// The files register in name order, so this path runs last: its client and
// shell replace the ones the other paths share.

#include "scale.h"

#include "await.h"
#include "listening_demo.h"
#include "screen_fixture.h"

#include "app/screen_registry.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/shell/shell.h"
#include "state/app_state.h"

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

constexpr int kWarmUpRounds = 3;

// The bytes the program holds from malloc now, in its arenas and in blocks
// mapped on their own.
long long heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// The page ids of the sidebar's leaves, in the order they stand.
void collectLeaves(const QList<NavEntry> &tree, QStringList &into)
{
    for (const NavEntry &entry : tree) {
        if (entry.pageId)
            into.append(*entry.pageId);
        collectLeaves(entry.children, into);
    }
}

class Tour : public test::ScreenFixture
{
public:
    Tour()
    {
        if (!L10n::instance())
            useEnglishLight(&owner_);
        app::registerScreens();
        demo_ = std::make_unique<test::ListeningDemo>();
        startClient();
        if (!demo_->signIn(&services, state))
            std::fprintf(stderr, "page-tour: not signed in\n");
        (void)showWindow(QSize(1440, 880));
        shell_ = place(new AppShell);
        (void)taken->waitForIdle();
        const Bootstrap *bootstrap = state->bootstrap() ? &*state->bootstrap() : nullptr;
        collectLeaves(app_nav::visibleTree(app_nav::navFor(state->customFormsMenu()), bootstrap), entries_);
        std::printf("page-tour %lld entries\n", static_cast<long long>(entries_.size()));
        for (int warm = 0; warm < kWarmUpRounds; ++warm)
            round(QStringLiteral("warm-up"));
    }

    qsizetype visitsPerRound() const { return entries_.size(); }

    // One visit of every entry, with what it kept.
    void round(const QString &label)
    {
        const long long heapBefore = heapInUse();
        const long long anonBefore = scale::anonymousKb();
        for (const QString &pageId : std::as_const(entries_)) {
            shell_->openPage(pageId);
            if (!taken->waitForIdle(20000))
                std::fprintf(stderr, "page-tour: %s still loading\n", qPrintable(pageId));
            test::drainEvents();
        }
        ++rounds_;
        std::printf("page-tour round %d %s kept %lld KB heap %lld KB anonymous\n", rounds_, qPrintable(label),
                    (heapInUse() - heapBefore) / 1024, scale::anonymousKb() - anonBefore);
        std::fflush(stdout);
    }

private:
    QObject owner_;
    std::unique_ptr<test::ListeningDemo> demo_;
    AppShell *shell_ = nullptr;
    QStringList entries_;
    int rounds_ = 0;
};

// Never destroyed: its shell and server would go after the application.
Tour &tour()
{
    static auto *shared = new Tour;
    return *shared;
}

const bool tourRegistered = scale::addPath(
    "page-tour", 2,
    [](int rounds) {
        tour();
        return [rounds] {
            const long long heapBefore = heapInUse();
            const long long anonBefore = scale::anonymousKb();
            for (int r = 0; r < rounds; ++r)
                tour().round(QStringLiteral("of %1").arg(rounds));
            const long long visits = rounds * static_cast<long long>(tour().visitsPerRound());
            std::printf("page-tour kept %d rounds %lld B heap %lld B anonymous per visit\n", rounds,
                        (heapInUse() - heapBefore) / visits, (scale::anonymousKb() - anonBefore) * 1024 / visits);
        };
    },
    1);

} // namespace
