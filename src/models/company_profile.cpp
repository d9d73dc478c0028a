#include "models/company_profile.h"

#include "models/readers.h"

using namespace models;

CompanyProfile CompanyProfile::fromJson(const Json &o)
{
    return CompanyProfile{
        .companyName = asString(member(o, "company_name")),
        .website = asString(member(o, "website")),
        .industry = asString(member(o, "industry")),
    };
}
