/*
 * Loads the company's profile and story texts for one form, checks what was typed and writes both
 * back. A load asks for the profile first and the story texts second, then stores them and emits
 * profileLoaded; reloadAbout repeats the second half alone and ends in aboutLoaded. Each of the
 * two has its own LatestLoad, whose ticket keeps an overtaken load from storing its reply. The
 * save sends two requests in turn and depends on the state of the story texts to decide whether
 * the second one goes out.
 */
#include "areas/company/company_profile_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "api/public_url.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QPointer>

namespace {

const QString kProfile = QStringLiteral("/company/profile");
const QString kAbout = QStringLiteral("/company/about");

Json dataObject(const Json &reply)
{
    // A missing or non-object `data` becomes an empty object, so the models are given an object in
    // either case.
    const Json &data = models::member(reply, "data");
    return data.is_object() ? data : Json::object();
}

} // namespace

CompanyProfileArea::CompanyProfileArea(QObject *parent)
    : QObject(parent), loads_([this] { Q_EMIT changed(); }), aboutLoads_([this] { Q_EMIT changed(); })
{
}

void CompanyProfileArea::start()
{
    reload();
    utils::detached(loadLimits(), "knowledge base limits");
}

void CompanyProfileArea::reload()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "company profile");
}

QCoro::Task<> CompanyProfileArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

void CompanyProfileArea::reloadAbout()
{
    aboutLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchAbout(std::move(ticket)); },
                      "company story texts");
}

// Turns a failure into a value, so both callers can store the error beside the texts without a try
// block of their own.
QCoro::Task<std::pair<CompanyAbout, std::optional<QString>>> CompanyProfileArea::readAbout()
{
    try {
        const Json reply = co_await ApiClient::instance().get(kAbout);
        co_return std::pair<CompanyAbout, std::optional<QString>>{CompanyAbout::fromJson(dataObject(reply)), std::nullopt};
    } catch (const std::exception &e) {
        co_return std::pair<CompanyAbout, std::optional<QString>>{CompanyAbout(), api::failureText(e)};
    }
}

QCoro::Task<> CompanyProfileArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    error_.reset();
    Q_EMIT changed();
    Json profile;
    try {
        const Json reply = co_await ApiClient::instance().get(kProfile);
        profile = dataObject(reply);
    } catch (const ApiException &e) {
        // A failed profile request ends the load here, before the story texts are asked for, and
        // leaves the last profile in place. A load that a newer one overtook may not report its
        // error.
        if (self && ticket.current())
            error_ = e.error;
        co_return;
    }
    if (!self || !ticket.current())
        co_return;
    auto [about, aboutFailure] = co_await readAbout();
    if (!self || !ticket.current())
        co_return;
    // Both replies are in by now, so the profile, the story texts and their error change together
    // before the form is told to fill in.
    profile_ = CompanyProfile::fromJson(profile);
    about_ = std::move(about);
    aboutError_ = std::move(aboutFailure);
    Q_EMIT profileLoaded();
}

QCoro::Task<> CompanyProfileArea::fetchAbout(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    aboutError_.reset();
    Q_EMIT changed();
    auto [about, aboutFailure] = co_await readAbout();
    if (!self || !ticket.current())
        co_return;
    aboutError_ = std::move(aboutFailure);
    // After a failure about_ keeps its earlier texts and aboutLoaded is not emitted, so the form
    // is not filled again.
    if (!aboutError_) {
        about_ = std::move(about);
        Q_EMIT aboutLoaded();
    }
}

QCoro::Task<> CompanyProfileArea::loadLimits()
{
    QPointer self(this);
    const QString path = kProfile + QStringLiteral("/limits");
    const std::optional<Json> reply = co_await api::quietReply(ApiClient::instance().get(path));
    // Without the server's limits the defaults stand.
    if (!reply)
        co_return;
    if (!self)
        co_return;
    limits_ = KbLimits::read(*reply, limits_);
    Q_EMIT changed();
}

std::optional<QString> CompanyProfileArea::refusal(const CompanyProfile &profile) const
{
    // Trimmed first, so a name of spaces alone counts as blank.
    if (profile.companyName.trimmed().isEmpty())
        return i18n::tr("common.required");
    // Counted against limits_, which holds the defaults until loadLimits() has brought the
    // server's.
    const KbCount count = KbCount::of(profile.aiKnowledgeBase, limits_);
    if (count.overHard)
        return count.hardLimitText();
    return std::nullopt;
}

QString CompanyProfileArea::logoAddress(const QString &typed)
{
    const QString address = typed.trimmed();
    return address.isEmpty() ? address : api::publicUrlOn(ApiClient::instance().baseUrl(), address);
}

Json CompanyProfileArea::profileBody(const CompanyProfile &profile)
{
    Json body = Json::object();
    body["company_name"] = profile.companyName.trimmed();
    body["website"] = profile.website.trimmed();
    body["industry"] = profile.industry.trimmed();
    body["logo_url"] = profile.logoUrl.trimmed();
    body["timezone"] = profile.timezone;
    body["default_language"] = profile.defaultLanguage;
    // Sent as typed: its blank lines and indents are part of the text the AI reads.
    body["ai_knowledge_base"] = profile.aiKnowledgeBase;
    return body;
}

QCoro::Task<std::optional<QString>> CompanyProfileArea::save(CompanyProfile profile, CompanyAbout about)
{
    if (saving_)
        co_return std::nullopt;
    if (std::optional<QString> refused = refusal(profile))
        co_return refused;
    QPointer self(this);
    // Only texts the page had loaded are written back.
    const bool withAbout = !aboutError_ && !aboutLoads_.isRunning();
    saving_ = true;
    Q_EMIT changed();
    Json profileSent = profileBody(profile);
    std::optional<QString> failure = co_await api::refusalOf(ApiClient::instance().put(kProfile, std::move(profileSent)));
    // A retry clears aboutError_ as soon as it starts, so the error alone cannot tell loaded texts
    // from texts still on their way; that is why withAbout also asks whether a load is running. It
    // was fixed before the first request, so a retry begun meanwhile does not change it. When this
    // second PUT is refused the profile is already stored, and the save still reports the failure.
    if (!failure && withAbout) {
        Json aboutSent = about.body();
        failure = co_await api::refusalOf(ApiClient::instance().put(kAbout, std::move(aboutSent)));
    }
    if (!self)
        co_return failure;
    saving_ = false;
    if (!failure) {
        // Runs on its own, so the save's answer does not wait for the refresh.
        if (AppState *state = AppState::instance())
            utils::detached(state->refreshBootstrap(), "bootstrap after the profile");
    }
    Q_EMIT changed();
    co_return failure;
}
