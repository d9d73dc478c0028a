// The application style sheet's caches over controls built and destroyed many
// times: the bytes the program holds from operator new (which the caches grow
// by) come back to where they stood, whichever inner parts a control has.
#include "test_main.h"

#include "theme.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace {

// The bytes asked of operator new and not yet given back, all threads together.
std::atomic<long long> liveBytes{0};

// Each block carries its size in front of it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

} // namespace

void *operator new(std::size_t size)
{
    auto *block = static_cast<unsigned char *>(std::malloc(size + kHeader));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t *>(block) = size;
    liveBytes += static_cast<long long>(size);
    return block + kHeader;
}

void *operator new[](std::size_t size) { return operator new(size); }

void operator delete(void *pointer) noexcept
{
    if (!pointer)
        return;
    auto *block = static_cast<unsigned char *>(pointer) - kHeader;
    liveBytes -= static_cast<long long>(*reinterpret_cast<std::size_t *>(block));
    std::free(block);
}

void operator delete[](void *pointer) noexcept { operator delete(pointer); }
void operator delete(void *pointer, std::size_t) noexcept { operator delete(pointer); }
void operator delete[](void *pointer, std::size_t) noexcept { operator delete(pointer); }

using Make = std::function<QWidget *()>;

class TestStyleRuleCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light"))); }

    void controlsLeaveNothingBehind_data()
    {
        QTest::addColumn<Make>("make");
        QTest::newRow("drop-down") << Make([] {
            auto *combo = new QComboBox;
            combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
            return combo;
        });
        QTest::newRow("editable drop-down") << Make([] {
            auto *combo = new QComboBox;
            combo->setEditable(true);
            return combo;
        });
        QTest::newRow("number field") << Make([] { return new QSpinBox; });
        QTest::newRow("scroll area") << Make([] {
            auto *area = new QScrollArea;
            area->setWidget(new QLabel(QStringLiteral("text")));
            return area;
        });
    }

    void controlsLeaveNothingBehind()
    {
        QFETCH(Make, make);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto build = [&] {
            QWidget *control = make();
            layout->addWidget(control);
            control->show();
            QCoreApplication::processEvents();
            delete control;
        };
        for (int warm = 0; warm < 20; ++warm)
            build();
        constexpr int kBuilds = 200;
        const long long before = liveBytes;
        {
            // Blocks held meanwhile, so each control lands at a new address as
            // on pages built at different times; a cache entry left at an
            // address used again would be taken over and hide the growth.
            std::vector<std::unique_ptr<char[]>> meanwhile;
            for (int i = 0; i < kBuilds; ++i) {
                meanwhile.push_back(std::make_unique<char[]>(64 + 16 * (i % 7)));
                build();
            }
        }
        const long long keptEach = (liveBytes - before) / kBuilds;
        QVERIFY2(keptEach < 8, qPrintable(QString::number(keptEach) + QStringLiteral(" bytes kept per control")));
    }
};

KELO_TEST_MAIN(TestStyleRuleCache)
#include "test_style_rule_cache.moc"
