#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// The protected per-user store for credentials (tokens, the partner access key).
// Every operation reports whether the store could be reached; callers keep a
// session in memory when it cannot, and never fall back to plain storage.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    struct ReadResult {
        bool ok = false;                 // the store answered (a missing entry is ok)
        std::optional<QString> value;    // absent when no entry is stored
    };

    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;

    // The process-wide store: the OS keychain unless a test installed another.
    static CredentialStore &instance();
    static void setInstance(std::unique_ptr<CredentialStore> store);
};

// The OS credential store through QtKeychain (Credential Manager, libsecret, KWallet).
class KeychainCredentialStore final : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("kelo"));

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString service_;
};

// An in-memory store: for tests, and nothing persists.
class MemoryCredentialStore final : public CredentialStore
{
public:
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // Simulates a store that cannot be reached.
    void setReachable(bool reachable) { reachable_ = reachable; }
    const QHash<QString, QString> &entries() const { return entries_; }
    // How many reads were asked, answered or not.
    int reads() const { return reads_; }

private:
    bool reachable_ = true;
    int reads_ = 0;
    QHash<QString, QString> entries_;
};
