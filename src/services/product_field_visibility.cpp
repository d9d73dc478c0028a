/*
 * Keeps two sets of field keys in one process-wide state, filled from the company settings reply
 * and consulted by synchronous lookups. ensureLoaded() takes one of three paths: return on a fresh
 * stamp, wait on the gate of a running read, or run load(). A failed read leaves both sets as they
 * were, so lookups go on answering from the last reply taken in, or from the defaults. A
 * generation counter lets invalidate() outdate a read that is still running.
 */
#include "services/product_field_visibility.h"

#include "api/api_client.h"
#include "models/readers.h"

#include <QCoroSignal>
#include <QObject>
#include <QPointer>
#include <optional>

namespace {

// The age is compared with a strict less-than: sets 299 s old are used as they are, at 300 s they
// are read again.
constexpr std::chrono::seconds kFreshFor{300};

// Lets the callers that come during a read wait for its end.
class VisibilityGate final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void done();
};

struct VisibilityState {
    QSet<QString> hidden;
    QSet<QString> listHidden;
    std::optional<std::chrono::steady_clock::time_point> loadedAt;
    QPointer<VisibilityGate> inFlight;
    quint64 generation = 0;   // grows with every invalidate()
    ProductFieldVisibility::Clock clock;
};

QSet<QString> setOf(const QStringList &keys) { return QSet<QString>(keys.begin(), keys.end()); }

VisibilityState &state()
{
    // Seeded on first use, so inList("currency") is already false before a reply has come, while
    // isHidden() is false for every key.
    static VisibilityState s = [] {
        VisibilityState fresh;
        fresh.listHidden = setOf(ProductFieldVisibility::defaultListHidden());
        return fresh;
    }();
    return s;
}

std::chrono::steady_clock::time_point now()
{
    const VisibilityState &s = state();
    return s.clock ? s.clock() : std::chrono::steady_clock::now();
}

} // namespace

QStringList ProductFieldVisibility::defaultListHidden()
{
    return {QStringLiteral("stock_status"), QStringLiteral("sale_price"), QStringLiteral("currency"),
            QStringLiteral("stock_quantity"), QStringLiteral("featured"), QStringLiteral("short_description"),
            QStringLiteral("full_description")};
}

QCoro::Task<> ProductFieldVisibility::ensureLoaded()
{
    VisibilityState &s = state();
    if (s.loadedAt && now() - *s.loadedAt < kFreshFor)
        co_return;
    if (s.inFlight) {
        // invalidate() may clear s.inFlight during this wait, but the read that owns this gate
        // still emits done on it. The waiter does not learn whether that read succeeded.
        QPointer<VisibilityGate> gate = s.inFlight;
        co_await qCoro(gate.data(), &VisibilityGate::done);
        co_return;
    }
    co_await load();
}

QCoro::Task<> ProductFieldVisibility::load()
{
    auto *gate = new VisibilityGate(&ApiClient::instance());
    // Set before the first co_await, so a caller that arrives while the request runs finds the
    // gate instead of starting a second read.
    state().inFlight = gate;
    // Taken before the wait to notice an invalidate() in between: begun at 4 and ended at 5, the
    // read fills the sets but sets no stamp, so it does not pass for fresh.
    const quint64 generation = state().generation;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/company/settings"));
        const Json &data = models::member(reply, "data");
        const Json settings = data.is_object() ? data : Json::object();
        VisibilityState &s = state();
        s.hidden = setOf(list(models::member(settings, "product_hidden_fields")));
        const Json &listHidden = models::member(settings, "product_list_hidden_fields");
        // Only an array replaces the defaults, and an empty one keeps nothing out of the list. A
        // comma text, which list() accepts for the other set, gives the defaults here.
        s.listHidden = setOf(listHidden.is_array() ? list(listHidden) : defaultListHidden());
        // A read that began before an invalidate() counts, but not as fresh.
        if (s.generation == generation)
            s.loadedAt = now();
    } catch (const std::exception &) {
        // Sets unchanged and no stamp: the next call reads again.
    }
    // After an invalidate() a newer read may have put its own gate here, and clearing that one
    // would let further callers start reads beside it. The clearing comes before done, so a
    // resumed waiter that calls ensureLoaded() again does not wait on a gate that has already
    // fired.
    if (state().inFlight == gate)
        state().inFlight = nullptr;
    Q_EMIT gate->done();
    gate->deleteLater();
}

bool ProductFieldVisibility::isHidden(const QString &key) { return state().hidden.contains(key); }

bool ProductFieldVisibility::inList(const QString &key)
{
    const VisibilityState &s = state();
    return !s.hidden.contains(key) && !s.listHidden.contains(key);
}

void ProductFieldVisibility::invalidate()
{
    VisibilityState &s = state();
    s.loadedAt.reset();
    s.inFlight = nullptr;
    ++s.generation;
}

void ProductFieldVisibility::setClock(Clock clock) { state().clock = std::move(clock); }

void ProductFieldVisibility::reset()
{
    invalidate();
    VisibilityState &s = state();
    s.hidden.clear();
    s.listHidden = setOf(defaultListHidden());
}

QStringList ProductFieldVisibility::list(const Json &value)
{
    QStringList keys;
    if (value.is_array()) {
        for (const Json &entry : value)
            keys.append(models::asString(entry));
    } else if (value.is_string()) {
        // Blank parts are skipped: " a, ,b" gives "a" and "b". Array entries above are not
        // trimmed, and a value that is neither array nor text gives an empty list.
        for (const QString &part : models::asString(value).split(QLatin1Char(','))) {
            if (!part.trimmed().isEmpty())
                keys.append(part.trimmed());
        }
    }
    return keys;
}

#include "product_field_visibility.moc"
