// Billing readers, any bytes: a credits number, a payment address and its
// confirmation path, and, when the bytes are JSON, the account of
// "/billing/me" (status, usage and storage lines, cards), the plans, the
// wallet, a history page, the billing records and a ticket's thread.
#include "models/billing.h"
#include "utils/json.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

void checkLine(const billing::UsageLine &line)
{
    check(line.percent >= 0 && line.percent <= 100);
    check(!line.text.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    // An address that passes is absolute http(s) with a host, within the cap.
    if (billing::isPaymentAddress(text))
        check(text.size() <= billing::kMaxAddress && text.contains(QStringLiteral("://")));
    check(billing::paymentConfirmPath(text).count(u'/') == 4);

    const Json value = json::parse(bytes);
    if (value.is_discarded())
        return 0;
    check(!billing::fmtCredits(value).isEmpty());
    (void)billing::fmtInt(value);

    const billing::BillingAccount account = billing::BillingAccount::fromJson(value);
    if (account.usage) {
        check(account.usage->channels.size() == 4);
        for (const billing::UsageLine &line : account.usage->channels)
            checkLine(line);
        if (account.usage->storage)
            checkLine(*account.usage->storage);
    }
    for (const billing::SavedCard &card : account.cards)
        check(!card.term().isEmpty() && !card.label().isEmpty());
    (void)billing::readPlans(value);

    const billing::MonthlyAllowance monthly = billing::Wallet::fromJson(value).monthly();
    check(monthly.percent >= 0 && monthly.percent <= 100);
    for (const billing::CreditTransaction &row : billing::readTransactions(value).rows)
        check(!row.shownDescription().isEmpty());
    (void)billing::readAiUsage(value);
    for (const Json &row : billing::objectsAt(value, "requests"))
        (void)billing::limitLabel(billing::LimitRequest::fromJson(row).limitKey);
    (void)billing::Invoice::fromJson(value);
    (void)billing::Payment::fromJson(value);
    (void)billing::TicketThread::fromJson(value);
    return 0;
}
