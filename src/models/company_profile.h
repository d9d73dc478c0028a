#pragma once
// The company's own profile, as the settings page edits it.

#include "utils/json.h"

#include <QString>

struct CompanyProfile {
    QString companyName;
    QString website;
    QString industry;

    static CompanyProfile fromJson(const Json &object);
};
