/*
 * Keeps the list of automations and passes changes on to the static calls of AutomationArea. An
 * accepted status change or removal reads the list again quietly, while run() leaves the list
 * alone.
 */
#include "areas/automations/automations_area.h"

#include "areas/automations/automation_area.h"

#include <QPointer>

// The page number is ignored and no parameters are sent.
AutomationsArea::AutomationsArea(QObject *parent)
    : QObject(parent), list_(QStringLiteral("/automations"), [](int) { return Query(); }, &AutomationItem::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void AutomationsArea::reload() { list_.start(1); }

void AutomationsArea::reloadQuietly() { list_.startQuietly(1); }

QCoro::Task<Fetched<AutomationRunResult>> AutomationsArea::run(qint64 id)
{
    co_return co_await AutomationArea::runOne(id);
}

QCoro::Task<std::optional<QString>> AutomationsArea::setStatus(qint64 id, QString status)
{
    QPointer self(this);
    const std::optional<QString> refusal = co_await AutomationArea::setStatusOf(id, status);
    // After a refusal the rows still match the server, so nothing is read again.
    if (!refusal && self)
        reloadQuietly();
    co_return refusal;
}

QCoro::Task<std::optional<QString>> AutomationsArea::remove(qint64 id)
{
    QPointer self(this);
    const std::optional<QString> refusal = co_await AutomationArea::removeOne(id);
    if (!refusal && self)
        reloadQuietly();
    co_return refusal;
}
