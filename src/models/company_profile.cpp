/*
 * Reads the company's profile and story texts from JSON, writes the story texts back, and measures
 * the knowledge base text against its limits. KbLimits::read lays a reply over the limits the
 * caller holds, and KbCount::of measures a text once against such limits. The texts of KbCount
 * only format what was stored then, so a changed text or limit needs a new KbCount.
 */
#include "models/company_profile.h"

#include "i18n/i18n.h"
#include "models/readers.h"

#include <cmath>

using namespace models;

CompanyProfile CompanyProfile::fromJson(const Json &o)
{
    // Designated initializers have to follow the order in which the struct declares its fields.
    // The fallbacks for time zone and language repeat the struct's own defaults and should change
    // together with them.
    return CompanyProfile{
        .companyName = asString(member(o, "company_name")),
        .website = asString(member(o, "website")),
        .industry = asString(member(o, "industry")),
        .logoUrl = asString(member(o, "logo_url")),
        .timezone = asString(member(o, "timezone"), QStringLiteral("UTC")),
        .defaultLanguage = asString(member(o, "default_language"), QStringLiteral("hy")),
        .aiKnowledgeBase = asString(member(o, "ai_knowledge_base")),
        .subscriptionPlan = textOrNone(member(o, "subscription_plan")),
        .subscriptionStatus = textOrNone(member(o, "subscription_status")),
        .companySlug = asStringOrNull(member(o, "company_slug")),
        .createdAt = asDate(member(o, "created_at")),
    };
}

CompanyAbout CompanyAbout::fromJson(const Json &o)
{
    return CompanyAbout{
        .aboutText = asString(member(o, "about_text")),
        .missionStatement = asString(member(o, "mission_statement")),
        .visionStatement = asString(member(o, "vision_statement")),
        .foundingYear = asString(member(o, "founding_year")),
        .founderNames = asString(member(o, "founder_names")),
        .companyHistory = asString(member(o, "company_history")),
        .valuesText = asString(member(o, "values_text")),
    };
}

Json CompanyAbout::body() const
{
    // Each key is written even when its text is empty, so clearing a field reaches the server as
    // an empty text instead of being left out.
    Json body = Json::object();
    body["about_text"] = aboutText;
    body["mission_statement"] = missionStatement;
    body["vision_statement"] = visionStatement;
    body["founding_year"] = trimmedOrNull(foundingYear);
    body["founder_names"] = founderNames;
    body["company_history"] = companyHistory;
    body["values_text"] = valuesText;
    return body;
}

namespace {

// A limit the reply gives: a number, truncated, and not below zero.
std::optional<qint64> limitIn(const Json &value)
{
    // The kind is tested before the value is read, so a text such as "8000" is no limit, whatever
    // asInt would make of it.
    if (!value.is_number())
        return std::nullopt;
    // The fallback of -1 sends a number that cannot be read the same way as a negative one. Zero
    // passes as a real limit.
    const qint64 limit = asInt(value, -1);
    return limit >= 0 ? std::optional<qint64>(limit) : std::nullopt;
}

// The bytes of the UTF-8 form, counted without making it.
qint64 utf8Size(const QString &text)
{
    qint64 bytes = 0;
    const qsizetype n = text.size();
    // Adds up the encoded length by code unit ranges. "a", "ж", "€" and an emoji take 1, 2, 3 and
    // 4 bytes, 10 together, though the emoji is two units here.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            // The pair has to be tested before the lone surrogate, because its first half would
            // pass that test too. The step over the second half keeps it from being counted again.
            bytes += 4;
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // A lone surrogate goes out as "?", as QString::toUtf8 writes it.
            bytes += 1;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

} // namespace

KbLimits KbLimits::read(const Json &reply, KbLimits current)
{
    const Json &limits = member(member(reply, "data"), "ai_knowledge_base");
    if (!limits.is_object())
        return current;
    const Json &maxBytes = member(limits, "max_bytes");
    // This limit is settled first because a bad value ends the reading: a max_bytes of -1 beside a
    // recommended_chars of 500 leaves both limits as they were. Null goes on to the second limit.
    if (!maxBytes.is_null()) {
        const std::optional<qint64> bytes = limitIn(maxBytes);
        if (!bytes)
            return current;
        current.maxBytes = *bytes;
    }
    if (const std::optional<qint64> chars = limitIn(member(limits, "recommended_chars")))
        current.recommendedChars = *chars;
    return current;
}

KbCount KbCount::of(const QString &text, KbLimits limits)
{
    KbCount count;
    count.limits = limits;
    count.chars = text.size();
    count.bytes = utf8Size(text);
    // The two checks use different units and can disagree: 8001 Armenian letters are 16002 bytes,
    // over the default recommendation yet far below the default hard limit.
    count.overHard = count.bytes > limits.maxBytes;
    count.overRecommended = count.chars > limits.recommendedChars;
    return count;
}

QString KbCount::line() const
{
    const QString kb = QString::number(double(bytes) / 1024.0, 'f', 1);
    return i18n::trv(QStringLiteral("cmp.kbCounter"),
                     {{QStringLiteral("chars"), company_profile::formatInt(chars)}, {QStringLiteral("kb"), kb}});
}

QString KbCount::hardLimitText() const
{
    // Rounded to the nearest kilobyte, because the default of 16777215 bytes is one short of 16384
    // KB and would show as 16,383 if it were cut.
    const qint64 kb = qint64(std::llround(double(limits.maxBytes) / 1024.0));
    return i18n::trv(QStringLiteral("cmp.kbOverHardLimit"), {{QStringLiteral("max_kb"), company_profile::formatInt(kb)}});
}

QString KbCount::note() const
{
    // A text over both limits shows only the hard one, the one that stops the save.
    if (overHard)
        return hardLimitText();
    if (overRecommended)
        return i18n::trv(QStringLiteral("cmp.kbOverRecommended"),
                         {{QStringLiteral("limit"), company_profile::formatInt(limits.recommendedChars)}});
    return QString();
}

namespace company_profile {

QString formatInt(qint64 value)
{
    // The minus is cut from the finished text instead of negating the value, which would overflow
    // for the smallest qint64.
    const bool negative = value < 0;
    QString digits = QString::number(value);
    if (negative)
        digits.remove(0, 1);
    // Working from the right keeps the remaining positions valid after each insertion: 1234567
    // gets commas at 4 and then at 1. Stopping above zero keeps "123" free of a leading comma.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return negative ? u'-' + digits : digits;
}

QString capitalized(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A character outside the BMP is two units: its capital form is taken whole.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    // The rest is cut from the original text, so a capital form longer than its letter does no
    // harm: "ß" becomes "SS" and nothing after it is lost.
    return text.left(first).toUpper() + text.mid(first);
}

} // namespace company_profile
