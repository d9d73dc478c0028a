#pragma once
// The company's own profile and its story texts, as the profile pages edit
// them, and the AI knowledge base's size against the server's limits: a hard
// limit in UTF-8 bytes above which it is not saved, and a recommended number
// of characters above which the page warns. All readers here are pure.

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct CompanyProfile {
    QString companyName;
    QString website;
    QString industry;
    QString logoUrl;
    QString timezone = QStringLiteral("UTC");
    QString defaultLanguage = QStringLiteral("hy");
    QString aiKnowledgeBase;
    // Shown only: the subscription and the company's address on the service.
    std::optional<QString> subscriptionPlan;
    std::optional<QString> subscriptionStatus;
    std::optional<QString> companySlug;
    std::optional<QDateTime> createdAt;

    static CompanyProfile fromJson(const Json &object);
};

// The story texts of "/company/about".
struct CompanyAbout {
    QString aboutText;
    QString missionStatement;
    QString visionStatement;
    QString foundingYear;
    QString founderNames;
    QString companyHistory;
    QString valuesText;

    static CompanyAbout fromJson(const Json &object);
    // The body of its save: every text as typed, the founding year trimmed
    // (null when blank).
    Json body() const;
};

struct KbLimits {
    qint64 maxBytes = 16777215;        // 2^24 - 1
    qint64 recommendedChars = 8000;

    // The limits of a "/company/profile/limits" reply over `current`:
    // `data.ai_knowledge_base.max_bytes` and `.recommended_chars`, numbers
    // truncated to integers. A reply without that object, or whose
    // `max_bytes` is there but no number, keeps both; a `recommended_chars`
    // that is there but no number keeps only that one. A limit below zero is
    // no limit the page could meet: it keeps the current one too.
    static KbLimits read(const Json &reply, KbLimits current);
};

// The knowledge base's size against the limits, as its counter shows it.
struct KbCount {
    qint64 chars = 0;   // UTF-16 code units: a character outside the BMP counts 2
    qint64 bytes = 0;   // of its UTF-8 form
    bool overHard = false;          // strictly more bytes than the limit
    bool overRecommended = false;   // strictly more characters than recommended
    KbLimits limits;

    static KbCount of(const QString &text, KbLimits limits);
    // "{chars} chars · {kb} KB", the kilobytes with one decimal.
    QString line() const;
    // The note under the counter over a limit (the hard one first); empty otherwise.
    QString note() const;
    // The refusal of a save over the hard limit.
    QString hardLimitText() const;
};

namespace company_profile {

// Digits with a comma before every group of three from the right (8000: "8,000").
QString formatInt(qint64 value);
// The text with its first character in capitals ("free": "Free").
QString capitalized(const QString &text);

} // namespace company_profile
