/*
 * Counts the SMS parts of a text and words the result for display. count() adds up septets while
 * each character fits the GSM tables and falls back to UTF-16 units at the first one that does
 * not; partsOf() then turns either sum into parts with the limits of that alphabet.
 */
#include "widgets/bulk_message/sms_counter.h"

#include "i18n/i18n.h"

namespace {

// The basic table in table order, its escape position left out.
const QString &gsmBasic()
{
    static const QString table = QString::fromUtf16(
        u"@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
        u"¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà");
    return table;
}

// Reached through the escape code: two septets each.
const QString &gsmExtension()
{
    static const QString table = QString::fromUtf16(u"\f^{}\\[~]|€");
    return table;
}

// A part of a longer message holds less than a single message, because a header that joins the
// parts takes some of its room.
constexpr int kGsmSingle = 160;
constexpr int kGsmPart = 153;
constexpr int kUcsSingle = 70;
constexpr int kUcsPart = 67;

int partsOf(int units, int single, int part)
{
    if (units == 0)
        return 0;
    // Rounds up: 160 septets are 1 part, 161 give (161 + 152) / 153 = 2.
    return units <= single ? 1 : (units + part - 1) / part;
}

} // namespace

namespace sms_counter {

SmsCount count(const QString &text)
{
    SmsCount result;
    result.length = int(text.size());
    int septets = 0;
    for (const QChar c : text) {
        if (gsmBasic().contains(c)) {
            septets += 1;
        } else if (gsmExtension().contains(c)) {
            // So 80 euro signs have length 80 but fill 160 septets, just one part.
            septets += 2;
        } else {
            result.unicode = true;
            // One such character decides for the whole text, and the septets so far no longer
            // matter.
            break;
        }
    }
    result.parts = result.unicode ? partsOf(result.length, kUcsSingle, kUcsPart)
                                  : partsOf(septets, kGsmSingle, kGsmPart);
    return result;
}

QString counterLine(const SmsCount &count)
{
    QString line = QString::number(count.length) + QLatin1Char(' ') + i18n::tr("bulk.chars") + QStringLiteral(" · ")
                   + QString::number(count.parts) + QLatin1Char(' ') + i18n::tr("bulk.segments");
    if (count.unicode)
        line += QStringLiteral(" (UCS-2)");
    return line;
}

} // namespace sms_counter
