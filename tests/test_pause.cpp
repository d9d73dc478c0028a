// A coroutine's pause ends at its gap, or as soon as the object it waits for
// goes: the frames waiting on it must not outlive their owner.
#include "await.h"
#include "test_main.h"

#include "utils/pause.h"

#include <QPointer>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// What the waiting code sees when it resumes: whether its owner is still there.
QCoro::Task<> pauseThenLook(QObject *owner, std::chrono::milliseconds gap, std::shared_ptr<int> ownerSeen)
{
    QPointer<QObject> self(owner);
    co_await utils::pauseWhileAlive(owner, gap);
    *ownerSeen = self ? 1 : 0;
}

} // namespace

class TestPause : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsAtItsGapOrWhenItsOwnerGoes_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("ownerGoes");
        QTest::addRow("its gap, the owner stays") << 20 << false;
        // An hour: only the owner's end can stop it within the test's wait.
        QTest::addRow("its owner goes") << 3600 * 1000 << true;
        QTest::addRow("its owner goes, a zero gap") << 0 << true;
    }

    void endsAtItsGapOrWhenItsOwnerGoes()
    {
        QFETCH(int, gapMs);
        QFETCH(bool, ownerGoes);
        auto *owner = new QObject;
        auto ownerSeen = std::make_shared<int>(-1);
        const std::shared_ptr<const bool> ended =
            test::launch(pauseThenLook(owner, std::chrono::milliseconds(gapMs), ownerSeen));
        QVERIFY(!*ended);
        if (ownerGoes)
            delete owner;
        QTRY_VERIFY(*ended);
        QCOMPARE(*ownerSeen, ownerGoes ? 0 : 1);
        if (!ownerGoes)
            delete owner;
    }
};

KELO_TEST_MAIN(TestPause)
#include "test_pause.moc"
