#pragma once
// What the designer's dialogs fill and send, without widgets or coroutines:
// the header of a form, a field with its options, the texts of a form per
// language and the sum of an AI build. Each reader is a function of its
// arguments, bounded and linear in its input.

#include "models/custom_form.h"
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace custom_forms {

// The choices of a field read from a box or a reply, at most.
inline constexpr int kMaxChoices = 1000;
// A bound longer than this is no number a person typed.
inline constexpr int kMaxNumberText = 400;
// The forms of an AI reply summed, at most.
inline constexpr int kMaxBuiltForms = 1000;

// The 22 field types, in the order the type list offers them.
const QStringList &fieldTypes();
bool hasChoices(const QString &type);   // select, multiselect, radio
bool isNumeric(const QString &type);    // number, decimal, money

// A number as a bound box shows it: a whole number without a point ("10" for
// 10.0, "0" for -0), else the shortest text that reads back, in exponent
// notation below one millionth.
QString numberText(double value);
// A trimmed finite decimal number (sign, digits, point, exponent; no comma);
// none for anything else, an empty text included.
std::optional<double> readBound(const QString &text);
// The non-empty trimmed lines, in order, at most kMaxChoices.
QStringList choiceLines(const QString &text);
// Every line trimmed, empty ones kept (line n stands for choice n), at most kMaxChoices.
QStringList positionalLines(const QString &text);
// The form's active GPS fields, in the form's order.
QList<CustomFormField> gpsFields(const CustomForm &form);

} // namespace custom_forms

// The header of a form as its dialog edits it.
struct CustomFormInput {
    QString name;
    QString description;
    QString icon = QStringLiteral("fa-rectangle-list");
    bool showInMenu = true;
    bool isActive = true;
    QString menuParent = QStringLiteral("forms");
    bool mapEnabled = false;
    std::optional<qint64> mapFieldId;

    // The dialog's start: a new form's defaults, or the stored form's values
    // with its map field on an active GPS field (the first when the stored
    // one is missing or inactive).
    static CustomFormInput of(const std::optional<CustomForm> &stored);
    bool nameMissing() const { return name.trimmed().isEmpty(); }
    // The request body: a stored form sends back its settings with the menu
    // place (and, when it has a GPS field, the map) replaced.
    Json body(const std::optional<CustomForm> &stored) const;
};

// A field of a form as its dialog edits it.
struct CustomFormFieldInput {
    QString label;
    QString fieldType = QStringLiteral("text");
    QString choicesText;
    QString minText;
    QString maxText;
    std::optional<qint64> relationFormId;
    bool relationMultiple = false;
    QString placeholder;
    QString helpText;
    QString width = QStringLiteral("full");
    bool isRequired = false;
    bool showInList = false;
    bool isSearchable = true;

    enum class Problem { none, label, choices };

    // The dialog's start: a new field's defaults (linked to the first of
    // `targets`), or the stored field's values, its type kept as stored.
    static CustomFormFieldInput of(const std::optional<CustomFormField> &stored, const QList<CustomForm> &targets);
    // The label first, then the choices of a choice type.
    Problem problem() const;
    // The request body: `storedOptions` with only the keys of the type
    // replaced (an emptied bound removed).
    Json body(const Json &storedOptions) const;
};

// The texts of one field in one language.
struct FieldTexts {
    QString label;
    QString placeholder;
    QString helpText;
    QStringList choices;   // one per base choice position, "" where none
};

// The texts of a form in every language: its name and description, and its
// fields' texts by field key.
class FormTranslations
{
public:
    struct Language {
        QString name;
        QString description;
        QHash<QString, FieldTexts> fields;
    };

    // The languages in the order of the dialog's chips.
    static const QStringList &languages();
    // The stored texts of the form, every language and field present.
    static FormTranslations of(const CustomForm &form);

    Language &language(const QString &code) { return languages_[code]; }
    const Language language(const QString &code) const { return languages_.value(code); }
    // The entry of a field, made empty when it is missing.
    FieldTexts &field(const QString &code, const QString &fieldKey);
    // {"i18n": ...}: every language, each with every field of the form.
    Json body() const;

private:
    QStringList fieldKeys_;
    QHash<QString, Language> languages_;
};

// What an AI build did, summed over the forms of its reply.
struct AiBuildSummary {
    qint64 created = 0;
    qint64 added = 0;
    qint64 updated = 0;
    qint64 removed = 0;
    // The one form it made, when it made exactly one.
    std::optional<qint64> onlyCreated;

    static AiBuildSummary of(const Json &data);
};
