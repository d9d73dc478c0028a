/*
 * Reads, writes and removes credentials as coroutines, either in the OS keychain or in memory.
 * Each keychain operation builds one job, hands it to runJob() and maps the resulting error to the
 * store's own answer, in which a missing entry is not a failure. One slot holds the process-wide
 * store, created on first use.
 */
#include "utils/credential_store.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QScopedPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcCredentials, "kelo.credentials", QtWarningMsg)

namespace {

// A local static is built on the first call, so it does not depend on the order in which globals
// are initialised.
std::unique_ptr<CredentialStore> &storeSlot()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}

// The coroutine resumes from within the job's finished signal, so the job is deleted later by the
// event loop and not while it is still emitting.
template <typename J>
using JobPtr = QScopedPointer<J, QScopedPointerDeleteLater>;

// Starts a keychain job and waits for its one finished signal. The start is
// deferred a turn so that a backend which finishes synchronously is still heard.
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job *job)
{
    // The caller's JobPtr owns the job and still reads its result after this returns, so the job
    // must not delete itself.
    job->setAutoDelete(false);
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    co_await qCoro(job, &QKeychain::Job::finished);
    const QKeychain::Error error = job->error();
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        qCWarning(lcCredentials) << "credential store unavailable:" << job->errorString();
    co_return error;
}

} // namespace

// Creates the keychain store when the slot is empty, which is also the case after
// setInstance(nullptr).
CredentialStore &CredentialStore::instance()
{
    auto &slot = storeSlot();
    if (!slot)
        slot = std::make_unique<KeychainCredentialStore>();
    return *slot;
}

// Destroys the previous store, so a reference taken earlier from instance() must not be used
// afterwards.
void CredentialStore::setInstance(std::unique_ptr<CredentialStore> store)
{
    storeSlot() = std::move(store);
}

KeychainCredentialStore::KeychainCredentialStore(QString service) : service_(std::move(service)) {}

// The key comes by value because the coroutine can outlive the caller's argument.
QCoro::Task<CredentialStore::ReadResult> KeychainCredentialStore::read(QString key)
{
    JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(service_));
    job->setKey(key);
    const QKeychain::Error error = co_await runJob(job.data());
    // No entry is an answer: ok with no value, unlike the error below, where nothing is known
    // about the entry.
    if (error == QKeychain::EntryNotFound)
        co_return ReadResult{true, std::nullopt};
    if (error != QKeychain::NoError)
        co_return ReadResult{false, std::nullopt};
    co_return ReadResult{true, job->textData()};
}

QCoro::Task<bool> KeychainCredentialStore::write(QString key, QString value)
{
    JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(service_));
    job->setKey(key);
    job->setTextData(value);
    co_return (co_await runJob(job.data())) == QKeychain::NoError;
}

QCoro::Task<bool> KeychainCredentialStore::remove(QString key)
{
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(service_));
    job->setKey(key);
    const QKeychain::Error error = co_await runJob(job.data());
    // An entry that was not there counts as removed.
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

QCoro::Task<CredentialStore::ReadResult> MemoryCredentialStore::read(QString key)
{
    ++reads_;
    if (!reachable_)
        co_return ReadResult{false, std::nullopt};
    const auto it = entries_.constFind(key);
    // A missing key is ok without a value, as in the keychain store.
    co_return ReadResult{true, it == entries_.constEnd() ? std::nullopt : std::optional<QString>(*it)};
}

QCoro::Task<bool> MemoryCredentialStore::write(QString key, QString value)
{
    if (!reachable_)
        co_return false;
    entries_.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemoryCredentialStore::remove(QString key)
{
    if (!reachable_)
        co_return false;
    entries_.remove(key);
    co_return true;
}
