#include "models/autotranslate.h"

#include "models/company_settings.h"
#include "models/readers.h"

#include <algorithm>
#include <cmath>

namespace autotranslate {

namespace {

// The text of a term's member: the text form of its value, `missing` for null or none.
QString termText(const Json &object, const char *key, const QString &missing)
{
    const Json &value = models::member(object, key);
    return value.is_null() ? missing : models::textForm(value);
}

QStringList codesOf(const Json &list)
{
    QStringList codes;
    if (!list.is_array())
        return codes;
    for (const Json &element : list) {
        if (codes.size() >= kMaxLanguages)
            break;
        codes.append(models::textForm(element));
    }
    return codes;
}

qint64 wholeNumber(const Json &value)
{
    if (value.is_number_integer())
        return models::asInt(value);
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? qint64(std::clamp(number, -9e15, 9e15)) : 0;
    }
    return 0;
}

} // namespace

const QList<TargetLanguage> &targetLanguages()
{
    static const QList<TargetLanguage> languages = {
        {QStringLiteral("hy"), QStringLiteral("Հայերեն")}, {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("ru"), QStringLiteral("Русский")}, {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
    };
    return languages;
}

QString languageName(const QString &code)
{
    for (const TargetLanguage &language : targetLanguages()) {
        if (language.code == code)
            return language.name;
    }
    return code;
}

QStringList chosenLanguages(const Json &stored)
{
    QStringList chosen;
    for (const QString &code : company_settings::settingList(stored)) {
        const bool known = std::any_of(targetLanguages().cbegin(), targetLanguages().cend(),
                                       [&code](const TargetLanguage &language) { return language.code == code; });
        if (known && !chosen.contains(code))
            chosen.append(code);
    }
    return chosen;
}

TermsStatus TermsStatus::fromJson(const Json &data)
{
    TermsStatus status;
    status.terms = wholeNumber(models::member(data, "terms"));
    status.langs = codesOf(models::member(data, "langs"));
    const Json &perLang = models::member(data, "per_lang");
    if (perLang.is_object()) {
        for (auto it = perLang.begin(); it != perLang.end() && status.perLang.size() < kMaxLanguages; ++it)
            status.perLang.insert(QString::fromStdString(it.key()), wholeNumber(it.value()));
    }
    return status;
}

bool TermsStatus::allDone() const
{
    return std::all_of(langs.cbegin(), langs.cend(), [this](const QString &code) { return translated(code) >= terms; });
}

QString TermsStatus::counts() const
{
    QStringList parts;
    for (const QString &code : langs)
        parts.append(code.toUpper() + QStringLiteral(": ") + QString::number(translated(code)) + QLatin1Char('/')
                     + QString::number(terms));
    return parts.join(QStringLiteral(", "));
}

bool hasTerms(const std::optional<TermsStatus> &status) { return !status || status->terms > 0; }

RunOutcome RunOutcome::fromReply(const Json &reply)
{
    RunOutcome outcome;
    const Json &data = models::member(reply, "data");
    const Json &skipped = models::member(data, "skipped");
    if (!skipped.is_null()) {
        const QString why = models::textForm(skipped);
        if (why == u"up_to_date") {
            outcome.kind = Kind::upToDate;
        } else if (why == u"disabled" || why == u"no_langs") {
            outcome.kind = Kind::disabled;
        } else {
            outcome.kind = Kind::other;
            const Json &error = models::member(data, "error");
            outcome.otherText = error.is_null() ? why : models::textForm(error);
        }
        return outcome;
    }
    outcome.terms = wholeNumber(models::member(data, "terms"));
    outcome.langs = codesOf(models::member(data, "langs"));
    const Json &credits = models::member(data, "credits");
    if (credits.is_number() && credits.get<double>() > 0)
        outcome.credits = credits.get<double>();
    return outcome;
}

QString RunOutcome::tail() const
{
    QString text = QStringLiteral(" — ") + QString::number(terms) + QStringLiteral(" × [") + langs.join(QStringLiteral(", "))
                   + QLatin1Char(']');
    if (credits)
        text += QStringLiteral(" (") + QString::number(*credits, 'g', 15) + QStringLiteral(" AI credits)");
    return text;
}

Term Term::fromJson(const Json &object)
{
    Term term;
    const QString null = QStringLiteral("null");
    term.entityType = termText(object, "entity_type", null);
    bool whole = false;
    const qint64 id = termText(object, "entity_id", QString()).toLongLong(&whole, 10);
    term.entityId = whole ? id : 0;
    term.field = termText(object, "field", null);
    term.optionKey = termText(object, "option_key", QString());
    term.group = termText(object, "group", term.field);
    term.fieldLabel = termText(object, "field_label", QString());
    term.source = termText(object, "source", QString());
    const Json &values = models::member(object, "values");
    if (values.is_object()) {
        for (auto it = values.begin(); it != values.end() && term.values.size() < kMaxLanguages; ++it)
            term.values.insert(QString::fromStdString(it.key()), termText(it.value(), "value", QString()));
    }
    return term;
}

TermsList TermsList::fromReply(const Json &reply)
{
    TermsList list;
    const Json &data = models::member(reply, "data");
    list.langs = codesOf(models::member(data, "langs"));
    list.terms = models::objectRows(models::member(data, "items"), &Term::fromJson, kMaxTerms);
    return list;
}

const QStringList &groupOrder()
{
    static const QStringList order = {QStringLiteral("category"), QStringLiteral("label"), QStringLiteral("placeholder"),
                                      QStringLiteral("option")};
    return order;
}

int groupRank(const QString &group) { return int(groupOrder().indexOf(group)); }

QList<int> visibleTerms(const TermsList &list, const QString &group, const QString &search,
                        const std::function<QString(const Cell &)> &current)
{
    const QString needle = search.trimmed().toLower();
    QList<int> shown;
    for (int i = 0; i < list.terms.size(); ++i) {
        const Term &term = list.terms.at(i);
        if (group != u"all" && term.group != group)
            continue;
        if (!needle.isEmpty()) {
            bool found = term.source.toLower().contains(needle) || term.fieldLabel.toLower().contains(needle);
            for (qsizetype l = 0; !found && l < list.langs.size(); ++l)
                found = current({i, list.langs.at(l)}).toLower().contains(needle);
            if (!found)
                continue;
        }
        shown.append(i);
    }
    std::stable_sort(shown.begin(), shown.end(), [&list](int a, int b) {
        return groupRank(list.terms.at(a).group) < groupRank(list.terms.at(b).group);
    });
    return shown;
}

Json saveBody(const TermsList &list, const QList<std::pair<Cell, QString>> &edits)
{
    Json items = Json::array();
    for (const auto &[cell, text] : edits) {
        if (cell.term < 0 || cell.term >= list.terms.size())
            continue;
        const Term &term = list.terms.at(cell.term);
        Json item = Json::object();
        item["entity_type"] = term.entityType;
        item["entity_id"] = term.entityId;
        item["field"] = term.field;
        item["option_key"] = term.optionKey;
        item["lang"] = cell.lang;
        item["value"] = text;
        items.push_back(std::move(item));
    }
    Json body = Json::object();
    body["items"] = std::move(items);
    return body;
}

} // namespace autotranslate
