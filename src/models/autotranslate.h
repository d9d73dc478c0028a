#pragma once
// AI translation of the company's product texts: the target languages the
// settings map chooses, the status of the terms (how many of them each
// language has), what a translation run reports, and the terms with their
// translations as the terms editor lists, filters and saves them. Terms are
// the short texts the server collects, grouped as "category", "label",
// "placeholder" and "option". Pure and bounded.

#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace autotranslate {

// The most terms or languages a reply is read into; the rest is dropped.
inline constexpr int kMaxTerms = 20000;
inline constexpr int kMaxLanguages = 64;

struct TargetLanguage {
    QString code;
    QString name;
};
// The languages the card offers, in its own order: hy, en, ru, es, fr.
const QList<TargetLanguage> &targetLanguages();
// A code's name in its own script; the code itself for any other.
QString languageName(const QString &code);

// The chosen languages of a stored `product_autotranslate_langs` (a list or a
// comma-separated text): those of the card's table exactly as written, in
// stored order, each once.
QStringList chosenLanguages(const Json &stored);

// The `data` of GET "/company/settings/autotranslate-terms".
struct TermsStatus {
    qint64 terms = 0;
    QStringList langs;
    QHash<QString, qint64> perLang;

    static TermsStatus fromJson(const Json &data);
    qint64 translated(const QString &code) const { return perLang.value(code, 0); }
    // Every language counted has at least `terms` translated (so also when none is counted).
    bool allDone() const;
    // "HY: 5/5, EN: 3/5": each counted language with its translated count.
    QString counts() const;
};
// The buttons work while the status is not known, or while it counts terms.
bool hasTerms(const std::optional<TermsStatus> &status);

// What a run (POST "/company/settings/autotranslate-terms") reports.
struct RunOutcome {
    enum class Kind { translated, upToDate, disabled, other };
    Kind kind = Kind::translated;
    QString otherText;   // for `other`: the reply's `error`, else its `skipped`
    qint64 terms = 0;
    QStringList langs;
    std::optional<double> credits;   // only a number above 0

    static RunOutcome fromReply(const Json &reply);
    // " — 40 × [hy, en] (3 AI credits)", after the translated message.
    QString tail() const;
};

// One term as the list gives it.
struct Term {
    QString entityType;
    qint64 entityId = 0;
    QString field;
    QString optionKey;
    QString group;
    QString fieldLabel;
    QString source;
    QHash<QString, QString> values;   // language -> loaded translation

    static Term fromJson(const Json &object);
    QString loaded(const QString &lang) const { return values.value(lang); }
};

struct TermsList {
    QStringList langs;
    QList<Term> terms;

    // From the reply's `data`: `langs` (each as text) and the objects of `items`.
    static TermsList fromReply(const Json &reply);
};

// The groups in the order the editor sorts and offers them.
const QStringList &groupOrder();
// A group's place in that order; -1 for any other, which sorts first.
int groupRank(const QString &group);

// A cell of the editor: a term's position in the list and a language.
struct Cell {
    int term = 0;
    QString lang;

    bool operator==(const Cell &) const = default;
};

// The positions of the terms to show: in `group` ("all" for every one) and,
// for a search with text, whose source, field label or current value of some
// language holds it (in lower case, blanks around it ignored); ordered by the
// rank of their group, then by position.
QList<int> visibleTerms(const TermsList &list, const QString &group, const QString &search,
                        const std::function<QString(const Cell &)> &current);

// The body of the editor's save: one item per edit, in the order of the edits.
Json saveBody(const TermsList &list, const QList<std::pair<Cell, QString>> &edits);

} // namespace autotranslate
