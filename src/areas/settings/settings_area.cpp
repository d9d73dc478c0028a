/*
 * Runs the connection test and carries the company profile to and from the server. The test keeps
 * its state in testing_ and testMessage_ and emits changed() as it starts and as it ends. The
 * profile calls store nothing here: they hand their result to the caller, and a save sends what
 * profileBody() builds to the path the profile is read from.
 */
#include "areas/settings/settings_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>

namespace {

const QString kProfilePath = QStringLiteral("/company/profile");

} // namespace

SettingsArea::SettingsArea(QObject *parent) : QObject(parent) {}

QString SettingsArea::serverOrigin() const { return ApiClient::instance().baseUrl(); }

QCoro::Task<> SettingsArea::testConnection()
{
    if (testing_)
        co_return;
    QPointer self(this);
    testing_ = true;
    testMessage_.reset();
    Q_EMIT changed();
    QString message;
    try {
        const QString version = co_await ApiClient::instance().ping();
        // Version "1.4" adds "  (API v1.4)" to the translated text.
        message = QString(i18n::tr("settings.connected") + u"  (API v" + version + u')');
    } catch (const std::exception &e) {
        message = QString(i18n::tr("settings.failed") + u": " + api::failureText(e));
    } catch (...) {
        message = i18n::tr("settings.failed");
    }
    // The object may be gone after the wait, and its members must not be touched then.
    if (!self)
        co_return;
    testMessage_ = message;
    testing_ = false;
    Q_EMIT changed();
}

QCoro::Task<Fetched<CompanyProfile>> SettingsArea::loadProfile()
{
    return api::fetched<CompanyProfile>(ApiClient::instance().get(kProfilePath), [](const Json &reply) {
        const Json &data = models::member(reply, "data");
        // A reply without a "data" object gives an empty profile, not a failure.
        return data.is_object() ? CompanyProfile::fromJson(data) : CompanyProfile();
    });
}

Json SettingsArea::profileBody(const CompanyProfile &profile)
{
    Json body = Json::object();
    body["company_name"] = profile.companyName.trimmed();
    body["website"] = profile.website.trimmed();
    body["industry"] = profile.industry.trimmed();
    return body;
}

QCoro::Task<std::optional<QString>> SettingsArea::saveProfile(CompanyProfile profile)
{
    Json body = profileBody(profile);
    co_return co_await api::refusalOf(ApiClient::instance().put(kProfilePath, std::move(body)));
}
