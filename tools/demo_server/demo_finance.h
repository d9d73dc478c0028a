#pragma once
// What the other finance routes (taxes, salaries) book into the finance
// transactions when they are paid (routes_finance.cpp).

#include "utils/json.h"

#include <QString>

class DemoServer;
struct DemoRequest;

// Books today's expense of `amount` in `currency` under the finance category named
// `category`, on `accountId` or, when that is null, the first bank account in the
// currency, as the user of `by`. Returns the account booked to, or null when nothing
// was booked (no such account).
Json bookExpense(DemoServer &server, const DemoRequest &by, const Json &amount, const QString &currency,
                 const Json &accountId, const QString &category, const QString &counterparty,
                 const QString &description);
