/*
 * Holds one language's texts in three layers, built-in defaults, stored overrides and unsaved
 * edits, and derives the filtered keys and the page shown from them. Loads go through one
 * LatestLoad, whose ticket travels with the request; the reply handler replaces the layers
 * together and then filters. Saves and resets send their request, keep the edits made meanwhile
 * and reload. After their request they check a QPointer before touching members, since the area
 * may be gone by then.
 */
#include "areas/company/translations_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QPointer>
#include <algorithm>

namespace {

const QString kTranslationsPath = QStringLiteral("/company/translations");
const QString kAppScope = QStringLiteral("app");

} // namespace

TranslationsArea::TranslationsArea(QObject *parent)
    : QObject(parent), lang_(L10n::currentLang()), loads_([this] { Q_EMIT changed(); })
{
}

bool TranslationsArea::mayManage() { return AppState::userCan(QStringLiteral("translations.manage")); }

QStringList TranslationsArea::pageKeys() const
{
    // Pages count from 1, so page 3 starts at index 2 * kPageSize. mid() cuts the last page to
    // what is left and gives an empty list when no key is visible.
    return visible_.mid(qsizetype(page_ - 1) * text_overrides::kPageSize, text_overrides::kPageSize);
}

std::optional<QString> TranslationsArea::storedOf(const QString &key) const
{
    const auto it = overrides_.constFind(key);
    return it == overrides_.cend() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QString> TranslationsArea::unsavedOf(const QString &key) const
{
    for (const auto &[edited, text] : unsaved_) {
        if (edited == key)
            return text;
    }
    return std::nullopt;
}

QString TranslationsArea::effectiveValue(const QString &key) const
{
    // An unsaved edit that is an empty string still wins over the stored text: value_or falls back
    // only when there is no edit at all.
    return unsavedOf(key).value_or(storedOf(key).value_or(QString()));
}

void TranslationsArea::start()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket), lang_, {}); },
                 "text overrides");
}

QCoro::Task<> TranslationsArea::load() { return reloadKeeping({}); }

QCoro::Task<> TranslationsArea::reloadKeeping(QList<std::pair<QString, QString>> kept)
{
    return loads_.run([this, kept](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket), lang_, kept); });
}

QCoro::Task<> TranslationsArea::fetch(utils::LatestLoad::Ticket ticket, QString lang,
                                      QList<std::pair<QString, QString>> kept)
{
    error_.reset();
    Q_EMIT changed();
    const auto read = [](const Json &reply) { return text_overrides::OverridesReply::read(reply); };
    Query query;
    query.append({QStringLiteral("scope"), kAppScope});
    query.append({QStringLiteral("lang"), lang});
    return api::latestFetch<text_overrides::OverridesReply>(
        std::move(ticket), ApiClient::instance().get(kTranslationsPath, std::move(query)), read,
        [this, lang, kept](Fetched<text_overrides::OverridesReply> reply) {
            // A failed load ends here, before any text, edit or filtered key is replaced.
            error_ = reply.failure;
            if (!reply.ok())
                return;
            defaults_ = L10n::defaultsFor(lang);   // shared, not copied
            lang_ = reply.value.lang.value_or(lang_);
            overrides_ = std::move(reply.value.overrides);
            counts_ = std::move(reply.value.counts);
            // Runs after defaults_ and overrides_ are in place, because the loop below judges each
            // kept edit against the new texts.
            unsaved_.clear();
            // Edits kept across the reload still count only while they differ from what is stored now.
            for (const auto &[key, text] : kept) {
                if (text_overrides::keptEdit(text, defaultOf(key), storedOf(key)))
                    unsaved_.append({key, text});
            }
            // A QHash gives its keys in no fixed order; without the sort, keys could move between
            // pages from one load to the next.
            allKeys_ = defaults_.keys();
            std::sort(allKeys_.begin(), allKeys_.end());
            applyFilters();
            // Sent last, when layers, filters and page agree, because the fields then read
            // effectiveValue again.
            Q_EMIT textsReplaced();
        });
}

void TranslationsArea::applyFilters()
{
    visible_.clear();
    for (const QString &key : std::as_const(allKeys_)) {
        const text_overrides::KeyTexts texts{defaultOf(key), storedOf(key), unsavedOf(key)};
        if (text_overrides::passes(key, texts, filter_))
            visible_.append(key);
    }
    // The filtered list may have become shorter: page 5 of what is now 3 pages becomes page 3. A
    // page still in range is left alone.
    page_ = std::min(page_, pageCount());
}

void TranslationsArea::setSearch(const QString &text)
{
    filter_.search = text;
    // applyFilters can only lower the page, so without this a new search would open in the middle
    // of its matches.
    page_ = 1;
    applyFilters();
    Q_EMIT changed();
}

void TranslationsArea::setSection(const QString &section)
{
    filter_.section = section;
    page_ = 1;
    applyFilters();
    Q_EMIT changed();
}

void TranslationsArea::setOnlyModified(bool on)
{
    filter_.onlyModified = on;
    page_ = 1;
    applyFilters();
    Q_EMIT changed();
}

void TranslationsArea::setPage(int page)
{
    // Asking for page 9 of 4 gives page 4, and if that is the page already shown no signal goes
    // out.
    const int bounded = std::clamp(page, 1, pageCount());
    if (bounded == page_)
        return;
    page_ = bounded;
    Q_EMIT changed();
}

// Keeps at most one entry per key. A changed edit is replaced in place, so the order in which keys
// were first edited holds; no text removes the entry, and does nothing for a key without one.
// Filtering and signals are left to the callers.
void TranslationsArea::setUnsaved(const QString &key, const std::optional<QString> &text)
{
    const auto it = std::find_if(unsaved_.begin(), unsaved_.end(), [&key](const auto &edit) { return edit.first == key; });
    if (text) {
        if (it == unsaved_.end())
            unsaved_.append({key, *text});
        else
            it->second = *text;
    } else if (it != unsaved_.end()) {
        unsaved_.erase(it);
    }
}

void TranslationsArea::type(const QString &key, const QString &text)
{
    // A load replaces every text: what is typed meanwhile would land on texts that are gone.
    if (isLoading())
        return;
    // The signal marks an edit appearing or going, not each keystroke: from "a" to "ab", both
    // kept, `had` is true before and after. The filters are not run here, so a row does not drop
    // out of the list while it is typed in.
    const bool had = unsavedOf(key).has_value();
    setUnsaved(key, text_overrides::keptEdit(text, defaultOf(key), storedOf(key)));
    if (had != unsavedOf(key).has_value())
        Q_EMIT editsChanged(key);
}

QCoro::Task<> TranslationsArea::switchLanguage(QString code)
{
    if (code == lang_)
        co_return;
    // The edits were of the other language: gone now, so no save can send them under this one.
    unsaved_.clear();
    lang_ = code;
    page_ = 1;
    Q_EMIT changed();
    co_await load();
}

void TranslationsArea::refreshRunningTexts()
{
    // Detached, so neither a save nor a reset waits for the refresh; without an AppState nothing
    // is started.
    if (AppState *state = AppState::instance())
        utils::detached(state->refreshAppTranslations(), "running texts");
}

QCoro::Task<TextsSaved> TranslationsArea::save()
{
    TextsSaved outcome;
    // Turning the call away gives count 0 and no failure, so the caller sees no error when nothing
    // was sent.
    if (unsaved_.isEmpty() || saving_ || isLoading() || !mayManage())
        co_return outcome;
    QPointer self(this);
    // A copy from before the PUT, because typing stays possible while it runs and changes
    // unsaved_.
    const QList<std::pair<QString, QString>> sent = unsaved_;
    Json values = Json::object();
    for (const auto &[key, text] : std::as_const(unsaved_))
        values[key.toStdString()] = text_overrides::valueToSend(text, defaultOf(key));
    Json body = Json::object();
    body["scope"] = kAppScope;
    body["lang"] = lang_;
    body["values"] = std::move(values);
    // Set before the first suspension, so a second save() is turned away by the test above until
    // this one and its reload have ended.
    saving_ = true;
    Q_EMIT changed();
    try {
        const Json reply = co_await ApiClient::instance().put(kTranslationsPath, std::move(body));
        if (!self)
            co_return outcome;
        outcome.count = text_overrides::savedCount(reply);
        // What was typed during the PUT stays an edit, to be sent next.
        unsaved_ = editsSince(sent);
        refreshRunningTexts();
        // The edits go by value: the reply handler clears unsaved_ before it walks the kept ones.
        co_await reloadKeeping(unsaved_);
    } catch (const std::exception &e) {
        const QString text = api::failureText(e);
        outcome.failure = text.isEmpty() ? i18n::tr(QStringLiteral("trp.save_error")) : text;
    }
    // Checked again, since the area may also have been destroyed during the reload or before a
    // failed PUT came back.
    if (self) {
        saving_ = false;
        Q_EMIT changed();
    }
    co_return outcome;
}

QCoro::Task<std::optional<QString>> TranslationsArea::remove(Query query, QList<std::pair<QString, QString>> covered)
{
    QPointer self(this);
    // Two prepends put scope first and lang second, ahead of the caller's `key` or `all`.
    query.prepend({QStringLiteral("lang"), lang_});
    query.prepend({QStringLiteral("scope"), kAppScope});
    const std::optional<QString> refusal =
        co_await api::refusalOf(ApiClient::instance().request(QStringLiteral("DELETE"), kTranslationsPath, std::move(query)));
    // A refusal returns before any edit is dropped or any reload starts, so the page stays as it
    // was.
    if (!self || refusal)
        co_return refusal;
    unsaved_ = editsSince(covered);
    refreshRunningTexts();
    co_await reloadKeeping(unsaved_);
    co_return std::nullopt;
}

QList<std::pair<QString, QString>> TranslationsArea::editsSince(const QList<std::pair<QString, QString>> &before) const
{
    QList<std::pair<QString, QString>> since;
    for (const auto &edit : unsaved_) {
        // Compares key and text together. If "title" was sent as "A" and now reads "AB", the pair
        // differs and stays an edit; if it still reads "A", it goes.
        if (!before.contains(edit))
            since.append(edit);
    }
    return since;
}

QCoro::Task<std::optional<QString>> TranslationsArea::resetKey(QString key)
{
    if (isLoading())
        co_return std::nullopt;
    const bool stored = storedOf(key).has_value();
    setUnsaved(key, std::nullopt);
    // Unlike type(), this filters at once: a key that lost its edit may no longer pass, for
    // example when only modified keys are shown.
    applyFilters();
    Q_EMIT editsChanged(key);
    Q_EMIT changed();
    // A key with nothing but an unsaved edit is finished here, without a request.
    if (!stored || !mayManage())
        co_return std::nullopt;
    Query query;
    query.append({QStringLiteral("key"), key});
    co_return co_await remove(std::move(query), {});
}

QCoro::Task<std::optional<QString>> TranslationsArea::resetAll()
{
    if (!mayManage() || isLoading())
        co_return std::nullopt;
    Query query;
    query.append({QStringLiteral("all"), QStringLiteral("1")});
    // The edits as they stand now are covered, so they go together with the overrides, but only
    // once the server has accepted the DELETE.
    co_return co_await remove(std::move(query), unsaved_);
}
