#pragma once
// The company's profile ("/company/profile") and story texts
// ("/company/about"), loaded together and saved with one action, and the
// server's limits of the AI knowledge base ("/company/profile/limits").
//
// The story texts load on their own terms: when their request fails the
// profile still shows, the failure is kept with its own retry, and a save
// leaves the story texts out, so texts the page never had are not blanked.

#include "models/company_profile.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class CompanyProfileArea final : public QObject
{
    Q_OBJECT
public:
    explicit CompanyProfileArea(QObject *parent = nullptr);

    // The profile of the last load; none until one succeeded.
    const std::optional<CompanyProfile> &profile() const { return profile_; }
    const CompanyAbout &about() const { return about_; }
    // Why the story texts could not be had, while they could not.
    const std::optional<QString> &aboutError() const { return aboutError_; }
    bool isLoading() const { return loads_.isRunning(); }
    bool isLoadingAbout() const { return aboutLoads_.isRunning(); }
    bool isSaving() const { return saving_; }
    const std::optional<QString> &error() const { return error_; }
    const KbLimits &limits() const { return limits_; }

    // The profile and the limits, side by side.
    void start();
    void reload();
    QCoro::Task<> load();
    // The story texts again (after their load failed).
    void reloadAbout();
    // Never fails: the limits keep their values when the server gives none.
    QCoro::Task<> loadLimits();

    // Why a save of `profile` is refused before anything is sent: a blank
    // company name ("common.required"), then a knowledge base over the byte
    // limit; none when it may go.
    std::optional<QString> refusal(const CompanyProfile &profile) const;
    // Where the logo preview loads a typed address from: a whole web address
    // as it is, a path on the server's origin otherwise; none when blank.
    static QString logoAddress(const QString &typed);
    static Json profileBody(const CompanyProfile &profile);
    // PUT of the profile, then of the story texts (only once the profile
    // went through, and only when they were loaded), then the shell's data
    // again. The refusal text, or nothing.
    QCoro::Task<std::optional<QString>> save(CompanyProfile profile, CompanyAbout about);

Q_SIGNALS:
    void changed();
    // A load brought the profile (and the story texts, as far as they came): the form fills in.
    void profileLoaded();
    // A retry brought the story texts.
    void aboutLoaded();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchAbout(utils::LatestLoad::Ticket ticket);
    // The story texts, or the failure's text in their place.
    static QCoro::Task<std::pair<CompanyAbout, std::optional<QString>>> readAbout();

    std::optional<CompanyProfile> profile_;
    CompanyAbout about_;
    std::optional<QString> aboutError_;
    std::optional<QString> error_;
    KbLimits limits_;
    bool saving_ = false;
    utils::LatestLoad loads_;
    utils::LatestLoad aboutLoads_;
};
