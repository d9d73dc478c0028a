/*
 * Turns the server's billing replies into typed values and builds the texts the billing pages show
 * from them. The fromJson readers pull fields out through the lenient helpers of models/readers.h,
 * put a default or none where a value is missing, and pass money through utils/money.h into minor
 * units. Credits and byte counts stay doubles and go through finite() first, so the formatting
 * below works on real numbers. BillingAccount and TicketThread read a whole reply by handing its
 * parts to the smaller readers. Nothing here keeps state between calls, apart from constant
 * tables; labels are looked up in i18n at the moment they are asked for.
 */
#include "models/billing.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/money.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

using models::asBool;
using models::asDate;
using models::asDouble;
using models::asInt;
using models::asString;
using models::member;

namespace billing {

namespace {

constexpr double kKb = 1024.0;
constexpr double kMb = 1048576.0;
constexpr double kGb = 1073741824.0;

const QString kInfinity = QStringLiteral("∞");
const QString kDot = QStringLiteral("  ·  ");

// NaN and infinities become 0, which keeps them out of the texts and out of the conversion to int
// in percentOf.
double finite(double value) { return std::isfinite(value) ? value : 0.0; }

// Halves away from zero, as the whole-number texts round.
double roundHalfAway(double value) { return value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5); }

// Null stays none instead of becoming 0, so a page can tell an amount that was not given from one
// that is really zero.
std::optional<qint64> moneyOrNone(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return money::fromJson(value);
}

QString currencyOf(const Json &object) { return asString(member(object, "currency"), QStringLiteral("AMD")); }

// The feature keys that have a text under "billing.cr_feature_". featureLabel shows a key outside
// this list as it is, so a new feature needs both an entry here and its translation.
const QStringList &aiFeatures()
{
    static const QStringList features = {
        QStringLiteral("chat"),     QStringLiteral("agent"),    QStringLiteral("report"),
        QStringLiteral("automation"), QStringLiteral("website"), QStringLiteral("template"),
        QStringLiteral("marketing"), QStringLiteral("social"),  QStringLiteral("email_ai"),
        QStringLiteral("call_analysis"), QStringLiteral("transcription")};
    return features;
}

// Strips a leading "provider/model:" tag and the blanks after it: the first
// run of non-blanks up to its last colon, when a slash stands inside it.
QString withoutModelTag(const QString &text)
{
    qsizetype run = 0;
    while (run < text.size() && !text.at(run).isSpace())
        ++run;
    // Taking the last colon of the run lets a model name hold colons itself: "a/b:1: x" gives "x".
    const qsizetype colon = text.left(run).lastIndexOf(u':');
    // The shortest tag is "a/b:", with its colon at 3. This also covers -1, when the run has no
    // colon.
    if (colon < 3)
        return text;
    // The search starts at 1 and the slash must stand at least two before the colon, so both the
    // provider and the model have at least one character. A slash after the colon fails the same
    // test, which is why searching the whole text does no harm.
    const qsizetype slash = text.indexOf(u'/', 1);
    if (slash < 1 || slash > colon - 2)
        return text;
    qsizetype end = colon + 1;
    while (end < text.size() && text.at(end).isSpace())
        ++end;
    return text.mid(end);
}

// Row needs a static fromJson(const Json &). The total is the server's own count, not the number
// of rows read, so it may be larger than this page.
template <typename Row>
HistoryPage<Row> readPage(const Json &reply)
{
    HistoryPage<Row> page;
    for (const Json &row : objectsAt(reply, "rows"))
        page.rows.append(Row::fromJson(row));
    page.total = asInt(member(reply, "total"));
    return page;
}

} // namespace

// Takes digits without a sign: a minus would be counted as a digit and "-123" would become
// "-,123". Callers strip the sign and put it back afterwards.
QString groupDigits(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three. For
        // "12346" that is at i = 2, with three left, giving "12,346"; i > 0 prevents a leading
        // comma for "123".
        if (i > 0 && (n - i) % 3 == 0)
            out.append(u',');
        out.append(digits.at(i));
    }
    return out;
}

QString fmtCredits(double value)
{
    const double x = finite(value);
    const double a = std::fabs(x);
    // The limit is tested before rounding, so 99.996 takes this branch, is written "100.00" and
    // ends as "100".
    if (a < 100) {
        QString text = QString::number(x, 'f', 2);
        // Two decimals are always written, so the loop stops at the point at the latest and zeros
        // of the whole part survive: 50 goes from "50.00" through "50." to "50".
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text;
    }
    // Rounds the size, not the signed value, because groupDigits must not see a minus: -12345.5
    // becomes "12346", then "-12,346".
    const QString digits = QString::number(roundHalfAway(a), 'f', 0);
    return (x < 0 ? QStringLiteral("-") : QString()) + groupDigits(digits);
}

QString fmtCredits(const Json &value) { return fmtCredits(asDouble(value)); }

QString fmtInt(const Json &value)
{
    const qint64 n = asInt(value);
    // The minus is taken out of the text instead of negating the number, since the smallest qint64
    // has no positive counterpart and negating it would overflow.
    const QString digits = QString::number(n).remove(u'-');
    return (n < 0 ? QStringLiteral("-") : QString()) + groupDigits(digits);
}

namespace {

// localhost, 127.0.0.0/8 or ::1 (the address reader writes IPv4 as four numbers).
bool isLoopbackHost(const QString &host)
{
    // The comparison is exact, so the host has to arrive in lower case, as isPaymentAddress passes
    // it.
    if (host == u"localhost" || host == u"::1")
        return true;
    const QStringList parts = host.split(u'.');
    // Testing only for a leading "127." would let a name such as "127.a.b.com" through; all four
    // parts have to be numbers up to 255.
    return parts.size() == 4 && parts.first() == u"127"
           && std::all_of(parts.cbegin(), parts.cend(), [](const QString &part) {
                  bool ok = false;
                  // An empty part passes the digit test, as all_of holds for an empty range, and
                  // is refused by ok instead. toInt runs before ok is read, so the order of the
                  // last two conditions matters.
                  return part.size() <= 3 && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); })
                         && part.toInt(&ok) <= 255 && ok;
              });
}

} // namespace

bool isPaymentAddress(const QString &address)
{
    // The length is checked before parsing, so an overlong text never reaches QUrl.
    if (address.isEmpty() || address.size() > kMaxAddress)
        return false;
    // StrictMode rejects a malformed address, where the default tolerant mode would try to repair
    // it and so judge a different text from the one given.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    // Plain http would show the card form to anyone on the path: only the demo on this machine.
    if (scheme != u"http")
        return false;
    return isLoopbackHost(url.host().toLower());
}

// Encoding keeps an id with a slash or a question mark inside its segment: "a/b" becomes "a%2Fb"
// and cannot change which path is asked for.
QString paymentConfirmPath(const QString &paymentId)
{
    return QStringLiteral("/billing/payments/") + QString::fromLatin1(QUrl::toPercentEncoding(paymentId))
        + QStringLiteral("/confirm");
}

// Tests the highest bound first, so 90 is high and 89 is warn. It never returns unlimited; the
// readers set that tone themselves when a limit is null.
UsageTone toneOf(int percent)
{
    if (percent >= 90)
        return UsageTone::high;
    if (percent >= 70)
        return UsageTone::warn;
    return UsageTone::low;
}

int percentOf(double used, double limit)
{
    // Written as a negation so that a NaN limit ends here too. With nothing allowed the bar is
    // full, whatever was used.
    if (!(limit > 0))
        return 100;
    // Tone is later taken from this rounded value: 699 of 1000 is 69.9, becomes 70 and is already
    // warn.
    const double share = roundHalfAway(finite(used) / limit * 100.0);
    // Clamping comes before the conversion because a double outside the range of int has no
    // defined result there. Use above the limit therefore still reads 100.
    return int(std::clamp(share, 0.0, 100.0));
}

// The unit is chosen before rounding, so a size just under a bound keeps the smaller unit: 1048575
// bytes read "1024 KB", not "1.0 MB".
QString storageText(double bytes)
{
    const double b = finite(bytes);
    if (b >= kGb)
        return QString::number(b / kGb, 'f', 2) + QStringLiteral(" GB");
    if (b >= kMb)
        return QString::number(b / kMb, 'f', 1) + QStringLiteral(" MB");
    if (b >= kKb)
        return QString::number(b / kKb, 'f', 0) + QStringLiteral(" KB");
    return QString::number(b, 'f', 0) + QStringLiteral(" B");
}

// The use arrives in bytes and the limit in gigabytes of 1024³ bytes. With 1610612736 bytes used
// and a limit of 2.5 the text is "1.50 GB / 2.5 GB  ·  60%". The label stays empty.
UsageLine storageLine(const Json &storage)
{
    UsageLine line;
    line.key = QStringLiteral("storage");
    const double used = finite(asDouble(member(storage, "used_bytes")));
    const Json &limit = member(storage, "limit_gb");
    // Null means no limit, while 0 is a real limit that is already full; the two must not be
    // merged.
    if (limit.is_null()) {
        line.unlimited = true;
        line.percent = 100;
        line.tone = UsageTone::unlimited;
        line.text = storageText(used) + QStringLiteral(" / ") + kInfinity;
        return line;
    }
    const double gb = finite(asDouble(limit));
    line.percent = gb > 0 ? percentOf(used, gb * kGb) : 100;
    // A whole limit is written without decimals, any other with just the digits it needs: 10 gives
    // "10", 2.5 gives "2.5".
    const QString limitText = gb == std::floor(gb) ? QString::number(gb, 'f', 0)
                                                   : QString::number(gb, 'g', QLocale::FloatingPointShortest);
    line.text = storageText(used) + QStringLiteral(" / ") + limitText + QStringLiteral(" GB") + kDot
        + QString::number(line.percent) + u'%';
    line.tone = toneOf(line.percent);
    return line;
}

std::optional<UsageInfo> UsageInfo::fromJson(const Json &usage)
{
    const Json &limits = member(usage, "limits");
    // Without limits no line could tell unlimited from full, so the whole block is dropped rather
    // than shown with made-up values.
    if (!limits.is_object())
        return std::nullopt;
    UsageInfo info;
    info.planLabel = asString(models::memberElse(usage, "tier_label", "plan_key"));
    info.period = asString(member(usage, "period_start"));
    const Json &used = member(usage, "usage");
    // The order here is the order of the lines in channels. Each key is used twice, for the amount
    // in "usage" and for the cap in "limits".
    static const std::pair<const char *, QString> metrics[] = {
        {"sms", QStringLiteral("SMS")},
        {"viber", QStringLiteral("Viber")},
        {"whatsapp", QStringLiteral("WhatsApp")},
        {"email", QStringLiteral("Email")},
    };
    for (const auto &[key, label] : metrics) {
        UsageLine line;
        line.key = QString::fromLatin1(key);
        line.label = label;
        const qint64 amount = asInt(member(used, key));
        const Json &limit = member(limits, key);
        // As with storage, null is unlimited. A cap of 0 goes to the other branch and gives "0 / 0
        // ·  100%" in the high tone.
        if (limit.is_null()) {
            line.unlimited = true;
            line.percent = 100;
            line.tone = UsageTone::unlimited;
            line.text = QString::number(amount) + QStringLiteral(" / ") + kInfinity;
        } else {
            const qint64 cap = asInt(limit);
            line.percent = cap >= 1 ? percentOf(double(amount), double(cap)) : 100;
            line.tone = toneOf(line.percent);
            line.text = QString::number(amount) + QStringLiteral(" / ") + QString::number(cap) + kDot
                + QString::number(line.percent) + u'%';
        }
        info.channels.append(line);
    }
    // Left as none when it is not an object, so a caller has to check storage before using it.
    const Json &storage = member(usage, "storage");
    if (storage.is_object())
        info.storage = storageLine(storage);
    return info;
}

// Only a null status lets the company's one through; any other value of the subscription wins,
// even when the company says something else.
QString subscriptionStatus(const Json &subscription, const Json &company)
{
    const Json &own = member(subscription, "status");
    return asString(own.is_null() ? member(company, "subscription_status") : own, QStringLiteral("trialing"));
}

Subscription Subscription::fromJson(const Json &subscription, const Json &company)
{
    Subscription s;
    s.status = subscriptionStatus(subscription, company);
    s.planName = asString(models::memberElse(subscription, "display_name", "plan_key"), i18n::kDash);
    s.planKey = asString(member(subscription, "plan_key"));
    s.priceMinor = money::fromJson(member(subscription, "price_amount"));
    s.currency = currencyOf(subscription);
    s.cycle = asString(member(subscription, "billing_cycle"), QStringLiteral("month"));
    // The trial end falls back to the company just as the status does; the next billing date is
    // read from the subscription alone.
    const Json &trial = member(subscription, "trial_ends_at");
    s.trialEnds = asDate(trial.is_null() ? member(company, "trial_ends_at") : trial);
    s.nextBilling = asDate(member(subscription, "next_billing_at"));
    s.cancelScheduled = asBool(member(subscription, "cancel_at_period_end"));
    return s;
}

SavedCard SavedCard::fromJson(const Json &object)
{
    SavedCard c;
    c.id = asInt(member(object, "id"));
    c.brand = asString(member(object, "card_brand"), QStringLiteral("card"));
    c.last4 = asString(member(object, "card_last4"), QStringLiteral("????"));
    c.holder = asString(member(object, "cardholder_name"), i18n::kDash);
    c.expMonth = asInt(member(object, "card_exp_month"));
    // The year is kept as text because term() only cuts its last two characters, while the month
    // is a number so that it can be tested and padded.
    c.expYear = asString(member(object, "card_exp_year"));
    c.status = asString(member(object, "status"));
    c.isDefault = asBool(member(object, "is_default"));
    return c;
}

QString SavedCard::label() const { return brand + QStringLiteral(" •••• ") + last4; }

// Month 3 with year "2027" gives "03/27"; a year already sent as "27" stays as it is.
QString SavedCard::term() const
{
    if (expMonth < 1)
        return i18n::kDash;
    const QString month = QString::number(expMonth).rightJustified(2, u'0');
    return month + u'/' + (expYear.size() >= 2 ? expYear.right(2) : expYear);
}

Plan Plan::fromJson(const Json &object)
{
    Plan p;
    const Json &display = member(object, "display_name");
    // Three names are tried in turn: display_name, then plan_name, then plan_key.
    const Json &name = display.is_null() ? models::memberElse(object, "plan_name", "plan_key") : display;
    p.name = asString(name);
    p.planKey = asString(member(object, "plan_key"));
    p.priceMinor = money::fromJson(member(object, "price_amount"));
    p.currency = currencyOf(object);
    p.cycle = asString(member(object, "billing_cycle"), QStringLiteral("month"));
    p.description = asString(member(object, "description"));
    return p;
}

QList<Json> objectsAt(const Json &reply, const char *key) { return models::objectRows(member(reply, key)); }

QList<Plan> readPlans(const Json &reply)
{
    QList<Plan> plans;
    // Only a null "data" leads to "plans". An empty list under "data" is an answer of its own and
    // gives no plans.
    const char *key = member(reply, "data").is_null() ? "plans" : "data";
    for (const Json &plan : objectsAt(reply, key))
        plans.append(Plan::fromJson(plan));
    return plans;
}

BillingAccount BillingAccount::fromJson(const Json &reply)
{
    BillingAccount account;
    const Json &subscription = member(reply, "subscription");
    const Json &company = member(reply, "company");
    // A key of another type counts as missing.
    static const Json empty = Json::object();
    account.subscription = Subscription::fromJson(subscription.is_object() ? subscription : empty,
                                                  company.is_object() ? company : empty);
    account.usage = UsageInfo::fromJson(member(reply, "usage"));
    for (const Json &card : objectsAt(reply, "payment_methods"))
        account.cards.append(SavedCard::fromJson(card));
    return account;
}

// Both conditions must hold for the same card: a default card with another status does not count,
// nor does an active one that is not the default.
bool BillingAccount::hasActiveDefaultCard() const
{
    return std::any_of(cards.begin(), cards.end(), [](const SavedCard &card) {
        return card.isDefault && card.status == QStringLiteral("active");
    });
}

// The keys of this object are in camel case, unlike the snake case of the other replies, and have
// to match exactly.
Wallet Wallet::fromJson(const Json &object)
{
    Wallet w;
    w.unlimited = asBool(member(object, "unlimited"));
    w.totalAvailable = finite(asDouble(member(object, "totalAvailable")));
    w.lowBalance = asBool(member(object, "lowBalance"));
    w.balance = finite(asDouble(member(object, "balance")));
    w.monthlyAllowance = finite(asDouble(member(object, "monthlyAllowance")));
    w.monthlyUsed = finite(asDouble(member(object, "monthlyUsed")));
    w.monthlyRemaining = finite(asDouble(member(object, "monthlyRemaining")));
    return w;
}

QString Wallet::totalText() const { return unlimited ? kInfinity : fmtCredits(totalAvailable); }

// An unlimited wallet returns early with a full bar, and its allowance numbers are not looked at.
MonthlyAllowance Wallet::monthly() const
{
    MonthlyAllowance m;
    if (unlimited) {
        m.unlimited = true;
        m.percent = 100;
        m.valueText = i18n::tr(QStringLiteral("billing.cr_unlimited"));
        return m;
    }
    m.percent = percentOf(monthlyUsed, monthlyAllowance);
    // The percentage alone is not enough, because it is rounded: 996 used of 1000 shows 100 while
    // 4 credits remain. Hence the separate test of monthlyRemaining. An allowance of 0 also counts
    // as 100 percent, so a wallet living on purchased credits alone can set this flag.
    m.exhaustedWithBalance = m.percent == 100 && monthlyRemaining <= 0 && balance > 0;
    // The values put in consist of digits, commas, a point or a minus, so the first replacement
    // cannot create a "{total}" for the second.
    m.valueText = i18n::tr(QStringLiteral("billing.cr_remaining_of"))
                      .replace(QStringLiteral("{left}"), fmtCredits(monthlyRemaining))
                      .replace(QStringLiteral("{total}"), fmtCredits(monthlyAllowance));
    return m;
}

CreditPackage CreditPackage::fromJson(const Json &object)
{
    CreditPackage p;
    p.id = asInt(member(object, "id"));
    p.name = models::textOrNone(member(object, "name"));
    p.nameHy = models::textOrNone(member(object, "name_hy"));
    p.credits = finite(asDouble(member(object, "credits")));
    p.bonus = finite(asDouble(member(object, "bonus_credits")));
    p.priceMinor = money::fromJson(member(object, "price_amount"));
    p.currency = currencyOf(object);
    return p;
}

// Falls back only when the preferred name is none, and gives an empty text when both are.
QString CreditPackage::shownName(bool armenian) const
{
    const std::optional<QString> &first = armenian ? nameHy : name;
    return first.value_or((armenian ? name : nameHy).value_or(QString()));
}

CreditTransaction CreditTransaction::fromJson(const Json &object)
{
    CreditTransaction t;
    t.createdAt = asDate(member(object, "created_at"));
    t.type = asString(member(object, "type"));
    t.description = asString(member(object, "description"));
    t.packageName = asString(member(object, "package_name"));
    t.source = asString(member(object, "source"));
    t.amount = finite(asDouble(member(object, "amount")));
    t.balanceAfter = finite(asDouble(member(object, "balance_after")));
    return t;
}

QString CreditTransaction::shownDescription() const
{
    QString text = !description.isEmpty() ? description : !packageName.isEmpty() ? packageName : i18n::kDash;
    // Only usage rows carry on to the tag removal; a purchase or grant whose text happens to look
    // like a tag is shown whole.
    if (type != QStringLiteral("usage"))
        return text;
    // With source "chat", "ab/cd: Hi" becomes the label of chat followed by " — Hi". The dash that
    // stands in for a missing description has no tag and passes through unchanged.
    text = withoutModelTag(text);
    return source.isEmpty() ? text : featureLabel(source) + QStringLiteral(" — ") + text;
}

// A type outside the list is shown as sent, so that no translation key is built for which there
// may be no text.
QString CreditTransaction::typeLabel() const
{
    static const QStringList known = {QStringLiteral("purchase"), QStringLiteral("grant"), QStringLiteral("usage"),
                                      QStringLiteral("refund"), QStringLiteral("adjustment")};
    return known.contains(type) ? i18n::tr(QStringLiteral("billing.cr_tx_") + type) : type;
}

AiUsageEntry AiUsageEntry::fromJson(const Json &object)
{
    AiUsageEntry e;
    e.createdAt = asDate(member(object, "created_at"));
    e.feature = asString(member(object, "feature"));
    // The two counts are joined into one text at reading, input first; the entry does not keep
    // them as numbers.
    e.tokens = fmtInt(member(object, "input_tokens")) + QStringLiteral(" / ") + fmtInt(member(object, "output_tokens"));
    e.creditsCharged = finite(asDouble(member(object, "credits_charged")));
    return e;
}

QString featureLabel(const QString &feature)
{
    return aiFeatures().contains(feature) ? i18n::tr(QStringLiteral("billing.cr_feature_") + feature) : feature;
}

// The sign is chosen here and fmtCredits gets the size only, otherwise a negative amount would
// carry a hyphen after the U+2212 minus. Zero counts as positive and reads "+0".
QString signedCredits(double amount)
{
    const double x = finite(amount);
    return (x >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + fmtCredits(std::fabs(x));
}

// readPage is local to this source, so these two functions are what the header offers; another
// kind of history needs its own wrapper here.
HistoryPage<CreditTransaction> readTransactions(const Json &reply) { return readPage<CreditTransaction>(reply); }
HistoryPage<AiUsageEntry> readAiUsage(const Json &reply) { return readPage<AiUsageEntry>(reply); }

Json historyListPage(const Json &reply)
{
    Json shaped = Json::object();
    // The reference points into shaped and is used up before "pagination" is added. Keep that
    // order, as adding a key may move the values if the object's storage is contiguous.
    Json &rows = shaped["data"] = Json::array();
    for (const Json &row : objectsAt(reply, "rows"))
        rows.push_back(row);
    shaped["pagination"] = Json::object({{"total", asInt(member(reply, "total"))}});
    return shaped;
}

Invoice Invoice::fromJson(const Json &object)
{
    Invoice i;
    i.number = asString(member(object, "invoice_number"), QStringLiteral("#"));
    i.periodStart = asDate(member(object, "period_start"));
    i.periodEnd = asDate(member(object, "period_end"));
    // Stays none for a null total, unlike the prices of plans and packages, which are read as
    // plain numbers.
    i.totalMinor = moneyOrNone(member(object, "total_amount"));
    i.currency = currencyOf(object);
    i.status = asString(member(object, "status"));
    i.createdAt = asDate(member(object, "created_at"));
    i.paidAt = asDate(member(object, "paid_at"));
    return i;
}

Payment Payment::fromJson(const Json &object)
{
    Payment p;
    p.requestedAt = asDate(member(object, "requested_at"));
    p.kind = asString(member(object, "kind"));
    p.amountMinor = moneyOrNone(member(object, "amount"));
    p.currency = currencyOf(object);
    p.status = asString(member(object, "status"));
    p.orderId = models::textOrNone(member(object, "vpos_order_id"));
    p.paymentId = models::textOrNone(member(object, "vpos_payment_id"));
    p.message = models::textOrNone(member(object, "vpos_response_message"));
    return p;
}

// Both prices are read as sent; the total is not worked out from quantity and unit price, and
// either can be none without the other.
LimitRequest LimitRequest::fromJson(const Json &object)
{
    LimitRequest r;
    r.createdAt = asDate(member(object, "created_at"));
    r.limitKey = asString(member(object, "limit_key"));
    r.quantity = asInt(member(object, "quantity"));
    r.unitPriceMinor = moneyOrNone(member(object, "unit_price"));
    r.totalPriceMinor = moneyOrNone(member(object, "total_price"));
    r.currency = currencyOf(object);
    r.status = asString(member(object, "status"));
    r.adminNote = models::textOrNone(member(object, "admin_note"));
    return r;
}

QString limitLabel(const QString &key)
{
    // The table holds translation keys, not texts, so the label is looked up on each call and
    // follows the language in use then.
    static const std::pair<const char *, const char *> translated[] = {
        {"max_contacts", "nav.contacts"},
        {"max_users", "billing.limit.users"},
        {"products_max", "a2.src.products"},
        {"automations_max", "billing.limit.automations"},
        {"reports_max", "nav.automation.reports"},
        {"websites_max", "nav.marketing.pages"},
        {"warehouses_max", "nav.warehouse.list"},
        {"custom_fields_max", "billing.limit.customFields"},
    };
    for (const auto &[limit, text] : translated) {
        if (key == QLatin1String(limit))
            return i18n::tr(QString::fromLatin1(text));
    }
    // These quotas name the same four channels as the usage lines, but with "_monthly" keys, and
    // their names are not translated.
    static const std::pair<const char *, const char *> quotas[] = {
        {"sms_monthly", "SMS"}, {"viber_monthly", "Viber"}, {"whatsapp_monthly", "WhatsApp"}, {"email_monthly", "Email"}};
    for (const auto &[quota, name] : quotas) {
        if (key == QLatin1String(quota))
            return QString::fromLatin1(name);
    }
    return key;
}

Ticket Ticket::fromJson(const Json &object)
{
    Ticket t;
    t.id = asInt(member(object, "id"));
    t.subject = models::textOrNone(member(object, "subject"));
    t.category = asString(member(object, "category"));
    t.status = asString(member(object, "status"), QStringLiteral("open"));
    t.priority = asString(member(object, "priority"));
    // A ticket without a time for its last message is dated by its creation, so it still has a
    // place when sorted by activity.
    const Json &last = member(object, "last_message_at");
    t.lastActivity = asDate(last.is_null() ? member(object, "created_at") : last);
    return t;
}

TicketMessage TicketMessage::fromJson(const Json &object)
{
    TicketMessage m;
    m.authorKind = asString(member(object, "author_kind"));
    // authorKind has to be read before this line, because it is the default for the name.
    m.authorName = asString(member(object, "author_name"), m.authorKind);
    m.createdAt = asDate(member(object, "created_at"));
    m.body = asString(member(object, "body"));
    return m;
}

TicketThread TicketThread::fromJson(const Json &reply)
{
    TicketThread thread;
    const Json &ticket = member(reply, "ticket");
    // A ticket that is not an object is read as an empty one, which yields the defaults, such as
    // the status "open", while the messages are still read.
    thread.ticket = Ticket::fromJson(ticket.is_object() ? ticket : Json::object());
    for (const Json &message : objectsAt(reply, "messages"))
        thread.messages.append(TicketMessage::fromJson(message));
    return thread;
}

} // namespace billing
