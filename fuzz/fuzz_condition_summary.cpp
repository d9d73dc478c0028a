// An automation's SQL condition, any bytes: told in words; each custom field
// named once, and no check or source blank. Bytes at or above 0xE0 stand for
// pieces of the SQL the reader looks for, so a run reaches its patterns.
#include "screens/automations/condition_info.h"

#include <QSet>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

const char *const kPieces[] = {
    "json_extract(", "custom_fields", ", '$.", "')", "c.custom_fields->>'$.", " = '", "' ", "cast(",
    " as decimal) ", ">= ", "date_add(now(), interval ", "date_sub(now(), interval ", " day)", " minute)",
    "having sum(", ") > ", "o.status = '", "is_active = 1", "contact_type = 'lead'", "appointment_date",
    "scheduled_action", "customers_interactions_communications", "curdate()", "converted_at >=",
    "last_contacted_at", "products", " AND ", "7", "budget", "'", "(", ")",
};

QString sqlOf(const uint8_t *data, size_t size)
{
    QByteArray sql;
    for (size_t i = 0; i < size; ++i) {
        const std::size_t piece = data[i] >= 0xE0 ? std::size_t(data[i] - 0xE0) : std::size(kPieces);
        if (piece < std::size(kPieces))
            sql += kPieces[piece];
        else
            sql += char(data[i]);
    }
    return QString::fromUtf8(sql);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const AutConditionInfo info = automation_screens::describeAutCondition(sqlOf(data, size));
    const QSet<QString> distinct(info.customFields.begin(), info.customFields.end());
    if (distinct.size() != info.customFields.size() || info.audience.isEmpty())
        __builtin_trap();
    for (const QString &line : info.checks + info.sources) {
        if (line.trimmed().isEmpty())
            __builtin_trap();
    }
    return 0;
}
