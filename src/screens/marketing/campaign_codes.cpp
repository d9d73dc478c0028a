/*
 * Supplies the campaign codes that the list screen and the form offer, turns a code into its label
 * and formats goal numbers. The lists hold the raw codes used for filtering and saving;
 * translation happens when a label is asked for.
 */
#include "screens/marketing/campaign_codes.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "widgets/ai_generate_modal.h"

#include <QRegularExpression>
#include <cmath>

namespace campaigns_screen {

const QStringList &campaignTypes()
{
    static const QStringList types = {QStringLiteral("email"), QStringLiteral("social"), QStringLiteral("sms"),
                                      QStringLiteral("multi-channel")};
    return types;
}

// The order counts: the filter chips on the campaigns screen take position plus one as their id,
// so "draft" is chip 1 and "cancelled" chip 6.
const QStringList &campaignStatuses()
{
    static const QStringList statuses = {QStringLiteral("draft"),  QStringLiteral("scheduled"),
                                         QStringLiteral("active"), QStringLiteral("paused"),
                                         QStringLiteral("completed"), QStringLiteral("cancelled")};
    return statuses;
}

QString typeLabel(const QString &type) { return i18n::codeLabel(QStringLiteral("camp.type."), type); }

QString statusLabel(const QString &status) { return i18n::codeLabel(QStringLiteral("rec."), status); }

QString fmtNum(const Json &value)
{
    const double number = models::asDouble(value);
    // A whole value such as 1500 prints as "1500", while 1234.5 gets two decimals, "1234.50".
    // Infinity and NaN fail the first test and take the second form.
    QString text = std::isfinite(number) && number == std::floor(number) ? QString::number(number, 'f', 0)
                                                                          : QString::number(number, 'f', 2);
    // Matches each gap between digits that has a multiple of three digits after it: "1234567"
    // becomes "1,234,567". The \B keeps a comma from the front of "123456" and from behind a minus
    // sign.
    static const QRegularExpression thousands(QStringLiteral("\\B(?=(\\d{3})+(?!\\d))"));
    const qsizetype point = text.indexOf(u'.');
    // Only the part before the point is grouped; "1234.50" is split into "1234" and ".50", then
    // joined again as "1,234.50".
    QString whole = point < 0 ? text : text.left(point);
    whole.replace(thousands, QStringLiteral(","));
    return point < 0 ? whole : whole + text.mid(point);
}

const QList<marketing_screens::AiTileDef> &aiCategories()
{
    // Each entry pairs a category code with an icon name.
    static const QList<marketing_screens::AiTileDef> tiles{
        {QStringLiteral("product_launch"), QStringLiteral("rocket_launch")},
        {QStringLiteral("promotional"), QStringLiteral("campaign")},
        {QStringLiteral("seasonal"), QStringLiteral("card_giftcard")},
        {QStringLiteral("brand_awareness"), QStringLiteral("lightbulb_outline")},
        {QStringLiteral("lead_generation"), QStringLiteral("person_add_alt")},
        {QStringLiteral("customer_retention"), QStringLiteral("favorite_border")},
        {QStringLiteral("email_campaign"), QStringLiteral("mail_outline")},
        {QStringLiteral("social_media"), QStringLiteral("share")},
        {QStringLiteral("event"), QStringLiteral("event")},
        {QStringLiteral("webinar"), QStringLiteral("videocam")},
        {QStringLiteral("content_marketing"), QStringLiteral("newspaper")},
        {QStringLiteral("referral"), QStringLiteral("groups")},
        {QStringLiteral("flash_sale"), QStringLiteral("flash_on")},
        {QStringLiteral("loyalty_program"), QStringLiteral("military_tech")},
        {QStringLiteral("survey"), QStringLiteral("poll")},
        {QStringLiteral("partnership"), QStringLiteral("handshake")},
        {QStringLiteral("reactivation"), QStringLiteral("autorenew")},
        {QStringLiteral("milestone"), QStringLiteral("outlined_flag")},
        {QStringLiteral("competitive"), QStringLiteral("emoji_events")},
        {QStringLiteral("educational"), QStringLiteral("school")},
    };
    return tiles;
}

} // namespace campaigns_screen
