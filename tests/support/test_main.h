#pragma once
// The main() of every test executable: a fresh temporary config folder, the
// in-memory credential store (unless a test installs the real one), then QtTest.

#include "utils/credential_store.h"

#include <QApplication>
#include <QFloat16>  // QCOMPARE of Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QTemporaryDir>
#include <QTest>

namespace test {

// Points the per-user config folder at a new temporary folder. Must run before
// the application object exists.
inline QTemporaryDir &freshConfigFolder()
{
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    return dir;
}

} // namespace test

// `prepare` runs before the application object exists (what Qt reads only then).
#define KELO_TEST_MAIN_PREPARED(TestClass, prepare)                                \
    int main(int argc, char *argv[])                                               \
    {                                                                              \
        test::freshConfigFolder();                                                 \
        prepare();                                                                 \
        QApplication app(argc, argv);                                              \
        CredentialStore::setInstance(std::make_unique<MemoryCredentialStore>());   \
        TestClass tc;                                                              \
        return QTest::qExec(&tc, argc, argv);                                      \
    }

#define KELO_TEST_MAIN(TestClass) KELO_TEST_MAIN_PREPARED(TestClass, [] {})
