/*
 * Runs the requests behind the AI translation card and its terms editor, and holds their state in
 * between. AutotranslateArea reads the status through a LatestLoad and reads it again once a run
 * has ended, well or badly. TermsEditorArea loads one list, filters it by group and search, and
 * keeps typed texts apart from it in edits_, so a cell shows its edit if it has one and the loaded
 * value otherwise. Code that resumes after a request checks a QPointer before it touches the
 * object.
 */
#include "areas/company/autotranslate_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>
#include <algorithm>

namespace {

const QString kTermsPath = QStringLiteral("/company/settings/autotranslate-terms");

// A translated outcome is the one that leaves the switch: its success text gets the outcome's tail
// joined on, while the others return a whole message.
QString runMessage(const autotranslate::RunOutcome &outcome)
{
    using Kind = autotranslate::RunOutcome::Kind;
    switch (outcome.kind) {
    case Kind::upToDate:
        return i18n::tr(QStringLiteral("cset.autotranslate_terms_up_to_date"));
    case Kind::disabled:
        return i18n::tr(QStringLiteral("cset.autotranslate_terms_disabled"));
    case Kind::other:
        return outcome.otherText;
    case Kind::translated:
        break;
    }
    return i18n::tr(QStringLiteral("cset.autotranslate_terms_success")) + outcome.tail();
}

} // namespace

AutotranslateArea::AutotranslateArea(QObject *parent) : QObject(parent) {}

QCoro::Task<> AutotranslateArea::loadStatus()
{
    return statusLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchStatus(std::move(ticket)); });
}

QCoro::Task<> AutotranslateArea::fetchStatus(utils::LatestLoad::Ticket ticket)
{
    const auto read = [](const Json &reply) { return autotranslate::TermsStatus::fromJson(models::member(reply, "data")); };
    return api::latestFetch<autotranslate::TermsStatus>(std::move(ticket), ApiClient::instance().get(kTermsPath), read,
                                                         [this](Fetched<autotranslate::TermsStatus> status) {
                                                             // Returning before the signal leaves status_ as the
                                                             // last good load set it.
                                                             if (!status.ok())
                                                                 return;
                                                             status_ = std::move(status.value);
                                                             Q_EMIT changed();
                                                         });
}

QCoro::Task<std::optional<QString>> AutotranslateArea::translateNow()
{
    if (translating_)
        co_return std::nullopt;
    QPointer self(this);
    translating_ = true;
    Q_EMIT changed();
    std::optional<QString> message;
    try {
        const Json reply = co_await ApiClient::instance().post(kTermsPath, Json::object());
        message = runMessage(autotranslate::RunOutcome::fromReply(reply));
    } catch (const std::exception &e) {
        message = api::failureText(e);
    }
    // The message is a local, so the caller still gets it when the area was destroyed during the
    // request; the members below may then not be touched.
    if (!self)
        co_return message;
    // Cleared before the status is read again, so isTranslating() covers just the run. The last
    // wait needs no check of its own, since only the local message is used after it.
    translating_ = false;
    Q_EMIT changed();
    co_await loadStatus();
    co_return message;
}

TermsEditorArea::TermsEditorArea(QObject *parent) : QObject(parent) {}

QCoro::Task<bool> TermsEditorArea::load()
{
    QPointer self(this);
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    std::optional<autotranslate::TermsList> read;
    std::optional<QString> failure;
    try {
        const Json reply = co_await ApiClient::instance().get(kTermsPath + QStringLiteral("/list"));
        read = autotranslate::TermsList::fromReply(reply);
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    if (!self)
        co_return false;
    loading_ = false;
    // A reply without languages leaves list_ as it was and gives false. A failed request gives
    // true instead: the old list stays and error_ says why.
    if (read && read->langs.isEmpty()) {
        Q_EMIT changed();
        co_return false;
    }
    if (read)
        list_ = std::move(*read);
    error_ = failure;
    Q_EMIT changed();
    co_return true;
}

void TermsEditorArea::setGroup(const QString &group)
{
    group_ = group;
    Q_EMIT changed();
}

void TermsEditorArea::setSearch(const QString &text)
{
    search_ = text;
    Q_EMIT changed();
}

QStringList TermsEditorArea::groupsInUse() const
{
    QStringList groups;
    // Goes through groupOrder() and not through the terms, so the result keeps that order whatever
    // the order of the list.
    for (const QString &group : autotranslate::groupOrder()) {
        if (std::any_of(list_.terms.cbegin(), list_.terms.cend(),
                        [&group](const autotranslate::Term &term) { return term.group == group; }))
            groups.append(group);
    }
    return groups;
}

QList<int> TermsEditorArea::visible() const
{
    return autotranslate::visibleTerms(list_, group_, search_,
                                       [this](const autotranslate::Cell &cell) { return current(cell); });
}

QString TermsEditorArea::loaded(const autotranslate::Cell &cell) const
{
    // A position outside the list reads as empty text, also before the first load.
    if (cell.term < 0 || cell.term >= list_.terms.size())
        return QString();
    return list_.terms.at(cell.term).loaded(cell.lang);
}

QString TermsEditorArea::current(const autotranslate::Cell &cell) const
{
    for (const auto &[edited, text] : edits_) {
        if (edited == cell)
            return text;
    }
    return loaded(cell);
}

bool TermsEditorArea::isChanged(const autotranslate::Cell &cell) const
{
    return std::any_of(edits_.cbegin(), edits_.cend(), [&cell](const auto &edit) { return edit.first == cell; });
}

// With "Red" loaded, typing "Rex" adds an edit and gives true, "Re" then replaces its text and
// gives false, and "Red" again removes the edit and gives true. Replacing in place keeps the
// cell's position among the edits.
bool TermsEditorArea::setCell(const autotranslate::Cell &cell, const QString &text)
{
    const auto it = std::find_if(edits_.begin(), edits_.end(), [&cell](const auto &edit) { return edit.first == cell; });
    const bool was = it != edits_.end();
    const bool now = text != loaded(cell);
    if (now && was)
        it->second = text;
    else if (now)
        edits_.append({cell, text});
    else if (was)
        edits_.erase(it);
    return was != now;
}

QCoro::Task<std::optional<QString>> TermsEditorArea::save()
{
    if (saving_ || edits_.isEmpty())
        co_return std::nullopt;
    QPointer self(this);
    saving_ = true;
    Q_EMIT changed();
    const std::optional<QString> refusal =
        co_await api::refusalOf(ApiClient::instance().put(kTermsPath, autotranslate::saveBody(list_, edits_)));
    // Only a refusal clears saving_. After a stored save it stays set and edits_ stay as they are,
    // so a further save() on this object returns at once.
    if (self && refusal) {
        saving_ = false;
        Q_EMIT changed();
    }
    co_return refusal;
}
