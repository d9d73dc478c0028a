#pragma once
// The company's choice of built-in product fields to hide: the fields hidden
// everywhere (forms, detail sheet, list) and the ones kept out of the product
// list only. Read from the company settings at most once every 300 seconds;
// callers that come while a read runs share it.

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

#include "utils/json.h"

class ProductFieldVisibility final
{
public:
    ProductFieldVisibility() = delete;

    // Completes once the sets are as fresh as the 300 s rule allows; never fails.
    static QCoro::Task<> ensureLoaded();
    static bool isHidden(const QString &key);
    // Neither hidden everywhere nor kept out of the list.
    static bool inList(const QString &key);
    // The next ensureLoaded() reads again (a read in flight still applies).
    static void invalidate();

    // The list-hidden set before a read, and when the setting holds no list.
    static QStringList defaultListHidden();

    // The time source, and a return to the state of a fresh process (tests).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static void setClock(Clock clock);
    static void reset();

private:
    static QCoro::Task<> load();
    // A list's entries as texts, or the trimmed parts of a comma text.
    static QStringList list(const Json &value);
};
