#pragma once
// What the settings page reads from and sends to the server: the server's
// origin with a connection test, and the company profile with its save.

#include "api/request_types.h"
#include "models/company_profile.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class SettingsArea final : public QObject
{
    Q_OBJECT
public:
    explicit SettingsArea(QObject *parent = nullptr);

    QString serverOrigin() const;

    // The outcome of the last connection test, or none before the first and while one runs.
    const std::optional<QString> &testMessage() const { return testMessage_; }
    bool isTesting() const { return testing_; }
    // Ignored while a test runs.
    QCoro::Task<> testConnection();

    QCoro::Task<Fetched<CompanyProfile>> loadProfile();
    QCoro::Task<std::optional<QString>> saveProfile(CompanyProfile profile);
    static Json profileBody(const CompanyProfile &profile);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> testMessage_;
    bool testing_ = false;
};
