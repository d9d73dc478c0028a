#pragma once

#include "i18n/dictionary.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A UI language: its code and its name in its own script.
struct UiLanguage {
    QString code;
    QString nativeName;
};

// The current UI language, the dictionaries in force and the company's text
// overrides. The state is process-wide; the one instance notifies listeners.
class L10n final : public QObject
{
    Q_OBJECT
public:
    explicit L10n(QObject *parent = nullptr);
    ~L10n() override;

    // The five UI languages, in the order pickers show them.
    static const QList<UiLanguage> &languages();
    static QString currentLang();
    static L10n *instance();

    // Loads the stored overrides and language; does not notify.
    void init();
    // Applies the language, notifies, then stores the applied code.
    void setLanguage(const QString &code);

    static void applyCompanyOverrides(const LanguageTextMap &overrides);
    static LanguageTextMap companyOverrides();
    static TextMap defaultsFor(const QString &code);

    // Replaces the dictionaries in force; start-up installs the built-in ones.
    static void setCatalogue(const i18n::Catalogue &catalogue);

Q_SIGNALS:
    void changed();

private:
    static void apply(const QString &code);
};

namespace i18n {

using TrArgs = QList<std::pair<QString, QVariant>>;

// The text of a key in the current language: a company override, else the
// built-in text. Keys of the areas that keep their own dictionary ("c2.",
// "cdb2.", "mkt2.", "a2.", "wp.") are read from it, so callers never pick a lookup.
QString tr(const QString &key);
// The same for a key written as a literal: i18n::tr("common.save").
inline QString tr(const char *key) { return tr(QString::fromLatin1(key)); }
// The text of `key`, or `fallback` when no dictionary has the key.
QString trOr(const QString &key, const QString &fallback);
QString trRaw(const QString &key);
QString trv(const QString &key, const TrArgs &values);
QString fill(QString text, const TrArgs &values);

// A stored code ("bank_transfer", "birth_date") in readable form, for codes
// without a label: "_" and "-" become blanks and the first letter is upper case.
QString readableCode(const QString &code);
// The label of a stored code: the text of `prefix` + code ("recf.pm." +
// "cash"), else the code in readable form; "" for an empty code.
QString codeLabel(const QString &prefix, const QString &code);

QString applyBrand(const QString &text);
void setBrandOverride(const std::optional<QString> &name);
std::optional<QString> brandOverride();

// Looks a key up in one area dictionary (current language, then English), then
// falls back to the merged catalogue. Built-in texts only: company overrides are not seen here.
QString trArea(const Dictionary &dictionary, const QString &key, bool brand);

QString fmtDate(const QDateTime &dt);
QString fmtShortDate(const QDateTime &dt);
QString fmtDateTime(const QDateTime &dt);
QString fmtShortDateTime(const QDateTime &dt);
QString fmtTime(const QDateTime &dt);          // hours and minutes of the local time
QString fmtMonthYear(QDate month);             // the month's name and its year
QString fmtMonthName(int month);               // the name of month 1 to 12, standing alone
QString fmtWeekdayShort(int dayOfWeek);        // Monday 1 to Sunday 7, abbreviated
// The locale of a UI language's dates and numbers ("hy" for a code outside the five).
QLocale localeOf(const QString &lang);
// Year, abbreviated month and day ("yMMMd") of the local time, in a given language.
QString fmtDateIn(const QDateTime &dt, const QString &lang);

QString dbLabel(const QString &key, const QString &englishName, const QString &armenianName);

} // namespace i18n
