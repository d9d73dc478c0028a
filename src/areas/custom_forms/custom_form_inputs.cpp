/*
 * Converts between stored forms and the plain values the designer's dialogs edit. Each input type
 * is filled by its of() and turned into a request by its body(), which for a form's settings and a
 * field's options starts from the stored object, so keys the dialog does not edit go back
 * unchanged. The translations follow the same path, with an entry for every language and field,
 * while the summary of an AI build is only read. Typed lines and numbers pass through the small
 * readers at the top, whose caps bound the work on very long input. Nothing is shared between
 * calls but constant tables.
 */
#include "areas/custom_forms/custom_form_inputs.h"

#include "models/readers.h"
#include "utils/json_index.h"

#include <algorithm>
#include <cmath>

using namespace models;

namespace {

const QString kGps = QStringLiteral("gps");
const QString kRelation = QStringLiteral("relation");

// Hands each line of a text (split at LF, CR LF or CR) to `take` until it says stop.
template <typename Take>
void eachLine(const QString &text, Take take)
{
    qsizetype start = 0;
    // The start may equal the size, so an empty text still hands over one empty line and "a\n"
    // gives "a" and then "". After the last line the start is one past the size, which ends the
    // loop.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        if (!take(QStringView(text).sliced(start, end - start)))
            return;
        // Steps over the LF of a CR LF pair. In "a\r\nb" the line ends at 1, the pair moves the
        // end to 2 and the next line starts at 3; otherwise an extra empty line would shift every
        // later position.
        if (end + 1 < text.size() && text.at(end) == u'\r' && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
}

QString textOf(const Json &object, const char *key)
{
    return asString(member(object, key));
}

// An object member of an object; an empty object for anything else.
const Json &objectAt(const Json &object, const char *key)
{
    // Static because a reference is returned, which must not point to a local. The other result
    // refers into `object` and lives no longer than that does.
    static const Json empty = Json::object();
    const Json &value = member(object, key);
    return value.is_object() ? value : empty;
}

QStringList choiceTexts(const Json &list)
{
    QStringList texts;
    if (!list.is_array())
        return texts;
    for (const Json &item : list) {
        if (texts.size() >= custom_forms::kMaxChoices)
            break;
        // Empty texts are kept, since the place in the list tells which base choice a translation
        // belongs to.
        texts.append(asString(item));
    }
    return texts;
}

// A count of an AI reply, kept within a range no sum of them can overflow.
qint64 countAt(const Json &object, const char *key)
{
    // At most kMaxBuiltForms (1000) forms are summed, so a total stays within 1000 * 1e9 = 1e12,
    // far inside 64 bits. Negative counts are held to the same limit.
    constexpr qint64 limit = 1'000'000'000;
    return std::clamp(asInt(member(object, key)), -limit, limit);
}

} // namespace

namespace custom_forms {

const QStringList &fieldTypes()
{
    static const QStringList types = {
        QStringLiteral("text"),     QStringLiteral("textarea"), QStringLiteral("number"),      QStringLiteral("decimal"),
        QStringLiteral("money"),    QStringLiteral("date"),     QStringLiteral("datetime"),    QStringLiteral("time"),
        QStringLiteral("email"),    QStringLiteral("phone"),    QStringLiteral("url"),         QStringLiteral("select"),
        QStringLiteral("multiselect"), QStringLiteral("radio"), QStringLiteral("checkbox"),    QStringLiteral("gps"),
        QStringLiteral("image"),    QStringLiteral("gallery"),  QStringLiteral("file"),        QStringLiteral("relation"),
        QStringLiteral("rating"),   QStringLiteral("color"),
    };
    return types;
}

bool hasChoices(const QString &type)
{
    // Both problem() and body() ask this, so choices are demanded for exactly the types that send
    // them.
    return type == u"select" || type == u"multiselect" || type == u"radio";
}

bool isNumeric(const QString &type)
{
    return type == u"number" || type == u"decimal" || type == u"money";
}

QString numberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    // Whole numbers a double holds exactly print as integers.
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    // Plain notation would spell out a row of zeros here: 0.0000001 is shown with an exponent
    // instead.
    if (std::fabs(value) < 1e-6)
        return QString::number(value, 'e', QLocale::FloatingPointShortest);
    // Fractions such as 1234.5 come here, and so do whole numbers from 2^53 up to 1e16, still
    // written out in full. Larger ones fall through to the general format, where 1e16 gets an
    // exponent.
    if (std::fabs(value) < 1e16)
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> readBound(const QString &text)
{
    // Measured on the raw text before it is parsed, so surrounding blanks count towards the limit.
    if (text.size() > kMaxNumberText)
        return std::nullopt;
    // The literal the readers take, but no NaN or infinity: those bound nothing.
    const std::optional<double> value = parseDoubleLiteral(text);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

QStringList choiceLines(const QString &text)
{
    QStringList choices;
    // Empty lines do not count against the cap.
    eachLine(text, [&choices](QStringView line) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            choices.append(trimmed.toString());
        // The result tells eachLine() whether to go on; reading stops as soon as the last allowed
        // choice is in, however much text follows.
        return choices.size() < kMaxChoices;
    });
    return choices;
}

QStringList positionalLines(const QString &text)
{
    QStringList lines;
    eachLine(text, [&lines](QStringView line) {
        // "A", an empty line and "B" give three entries here, where choiceLines() gives two.
        // Dropping the empty one would put the text of the third choice on the second.
        lines.append(line.trimmed().toString());
        return lines.size() < kMaxChoices;
    });
    return lines;
}

// Decides both which map field the dialog starts on and whether body() sends a map, so the two
// agree.
QList<CustomFormField> gpsFields(const CustomForm &form)
{
    QList<CustomFormField> fields;
    for (const CustomFormField &field : form.fields) {
        if (field.fieldType == kGps && field.isActive)
            fields.append(field);
    }
    return fields;
}

} // namespace custom_forms

CustomFormInput CustomFormInput::of(const std::optional<CustomForm> &stored)
{
    CustomFormInput input;
    if (!stored)
        return input;
    input.name = stored->name;
    input.description = stored->description.value_or(QString());
    input.icon = stored->icon;
    input.showInMenu = stored->showInMenu;
    input.isActive = stored->isActive;
    input.menuParent = stored->menuParent();
    input.mapEnabled = stored->mapEnabled();
    input.mapFieldId = stored->mapFieldId();
    const QList<CustomFormField> gps = custom_forms::gpsFields(*stored);
    const bool onGps = std::any_of(gps.cbegin(), gps.cend(),
                                   [&input](const CustomFormField &f) { return f.id == input.mapFieldId; });
    // With active GPS fields 4 and 9, a stored 9 stays, while a stored 7 or none becomes 4.
    // Without such a field the stored id is kept as it is, and body() then leaves the stored map
    // alone.
    if (!gps.isEmpty() && !onGps)
        input.mapFieldId = gps.first().id;
    return input;
}

Json CustomFormInput::body(const std::optional<CustomForm> &stored) const
{
    // Starts from a copy of the stored settings; anything that is not an object there is replaced
    // by an empty one, so the keys below can be set.
    Json settings = stored && stored->settings.is_object() ? stored->settings : Json::object();
    settings["menu_parent"] = menuParent;
    // The map is replaced as a whole, with just these two keys. Without an active GPS field the
    // dialog has nothing to choose from, so the stored map goes back untouched.
    if (stored && !custom_forms::gpsFields(*stored).isEmpty()) {
        Json map = Json::object();
        map["enabled"] = mapEnabled;
        map["field_id"] = orNull(mapFieldId);
        settings["map"] = std::move(map);
    }
    Json body = Json::object();
    body["name"] = name.trimmed();
    body["description"] = description.trimmed();
    body["icon"] = icon;
    body["show_in_menu"] = showInMenu;
    // A new form is sent without its active state, even though the input holds a value for it.
    if (stored)
        body["is_active"] = isActive;
    body["settings"] = std::move(settings);
    return body;
}

CustomFormFieldInput CustomFormFieldInput::of(const std::optional<CustomFormField> &stored,
                                              const QList<CustomForm> &targets)
{
    CustomFormFieldInput input;
    if (stored) {
        input.label = stored->label;
        input.fieldType = stored->fieldType;
        input.choicesText = stored->choices().join(u'\n');
        // A missing, NaN or infinite bound becomes an empty box, which body() later reads as
        // "remove this bound".
        const auto bound = [](std::optional<double> value) {
            return value && std::isfinite(*value) ? custom_forms::numberText(*value) : QString();
        };
        input.minText = bound(stored->min());
        input.maxText = bound(stored->max());
        input.relationFormId = stored->relationFormId;
        input.relationMultiple = stored->relationMultiple();
        input.placeholder = stored->placeholder.value_or(QString());
        input.helpText = stored->helpText.value_or(QString());
        input.width = stored->width;
        input.isRequired = stored->isRequired;
        input.showInList = stored->showInList;
        input.isSearchable = stored->isSearchable;
    }
    // Also fills in a target for stored fields of other types, ready for a change to a relation;
    // body() sends the id for that type alone.
    if (!input.relationFormId && !targets.isEmpty())
        input.relationFormId = targets.first().id;
    return input;
}

CustomFormFieldInput::Problem CustomFormFieldInput::problem() const
{
    if (label.trimmed().isEmpty())
        return Problem::label;
    // Uses the same reader as body(), so a box with nothing but blank lines counts as having no
    // choices.
    if (custom_forms::hasChoices(fieldType) && custom_forms::choiceLines(choicesText).isEmpty())
        return Problem::choices;
    return Problem::none;
}

Json CustomFormFieldInput::body(const Json &storedOptions) const
{
    Json options = storedOptions.is_object() ? storedOptions : Json::object();
    // Keys that belong to other types stay: a select changed to a number keeps its stored
    // "choices" beside the new "min" and "max".
    if (custom_forms::hasChoices(fieldType)) {
        Json choices = Json::array();
        for (const QString &choice : custom_forms::choiceLines(choicesText))
            choices.push_back(choice);
        options["choices"] = std::move(choices);
    }
    if (custom_forms::isNumeric(fieldType)) {
        // The pairs hold pointers, so the texts are not copied. A text readBound() does not take,
        // such as "1,5", removes the key just as an empty box does.
        for (const auto &[key, text] : {std::pair{"min", &minText}, std::pair{"max", &maxText}}) {
            if (const std::optional<double> bound = custom_forms::readBound(*text))
                options[key] = *bound;
            else
                options.erase(key);
        }
    }
    if (fieldType == kRelation)
        options["multiple"] = relationMultiple;
    Json body = Json::object();
    body["label"] = label.trimmed();
    body["field_type"] = fieldType;
    body["options"] = std::move(options);
    // Any other type sends null, so a field that was a relation loses its link when its type
    // changes.
    body["relation_form_id"] = fieldType == kRelation ? orNull(relationFormId) : Json();
    body["placeholder"] = placeholder.trimmed();
    body["help_text"] = helpText.trimmed();
    // Every width but "half" goes out as "full", whatever was stored.
    body["width"] = width == u"half" ? QStringLiteral("half") : QStringLiteral("full");
    body["is_required"] = isRequired;
    body["show_in_list"] = showInList;
    body["is_searchable"] = isSearchable;
    return body;
}

const QStringList &FormTranslations::languages()
{
    static const QStringList codes = {QStringLiteral("hy"), QStringLiteral("en"), QStringLiteral("ru"),
                                      QStringLiteral("es"), QStringLiteral("fr")};
    return codes;
}

FormTranslations FormTranslations::of(const CustomForm &form)
{
    FormTranslations texts;
    // The hash of texts has no order of its own; this list keeps the form's order and decides
    // which fields body() sends.
    for (const CustomFormField &field : form.fields)
        texts.fieldKeys_.append(field.fieldKey);
    for (const QString &code : languages()) {
        // Held in a variable because constData() is read again for each field below.
        const QByteArray key = code.toUtf8();
        const Json &formPart = objectAt(form.i18n, key.constData());
        Language &language = texts.languages_[code];
        language.name = textOf(formPart, "name");
        language.description = textOf(formPart, "description");
        for (const CustomFormField &field : form.fields) {
            const Json &part = objectAt(field.i18n, key.constData());
            language.fields.insert(field.fieldKey, FieldTexts{textOf(part, "label"), textOf(part, "placeholder"),
                                                              textOf(part, "help_text"),
                                                              choiceTexts(member(part, "choices"))});
        }
    }
    return texts;
}

FieldTexts &FormTranslations::field(const QString &code, const QString &fieldKey)
{
    // Adds the language as well when it is missing. The reference holds only until either hash
    // grows, and a key that is not in fieldKeys_ is stored but not sent.
    return languages_[code].fields[fieldKey];
}

Json FormTranslations::body() const
{
    Json all = Json::object();
    for (const QString &code : languages()) {
        // Read with value(), which yields empty texts for a missing language and adds nothing, as
        // a const method must.
        const Language language = languages_.value(code);
        // Built through an index: a wide object found by key would take time quadratic in its fields.
        json::ObjectBuilder fields;
        for (const QString &key : fieldKeys_) {
            const FieldTexts texts = language.fields.value(key);
            Json entry = Json::object();
            entry["label"] = texts.label;
            entry["placeholder"] = texts.placeholder;
            entry["help_text"] = texts.helpText;
            Json choices = Json::array();
            for (const QString &choice : texts.choices)
                choices.push_back(choice);
            entry["choices"] = std::move(choices);
            fields[key.toStdString()] = std::move(entry);
        }
        Json entry = Json::object();
        entry["name"] = language.name;
        entry["description"] = language.description;
        entry["fields"] = fields.take();
        all[code.toStdString()] = std::move(entry);
    }
    Json body = Json::object();
    body["i18n"] = std::move(all);
    return body;
}

AiBuildSummary AiBuildSummary::of(const Json &data)
{
    AiBuildSummary summary;
    const Json &forms = member(data, "forms");
    if (!forms.is_array())
        return summary;
    QList<qint64> made;
    int seen = 0;
    for (const Json &form : forms) {
        // Counted before the type check, so entries that are not objects use up the cap too and
        // the loop is bounded by entries, not by forms.
        if (++seen > custom_forms::kMaxBuiltForms)
            break;
        if (!form.is_object())
            continue;
        const bool created = asBool(member(form, "created"));
        if (created) {
            ++summary.created;
            if (const std::optional<qint64> id = asIntOrNull(member(form, "form_id")))
                made.append(*id);
        }
        summary.added += countAt(form, "fields_added");
        summary.updated += countAt(form, "fields_updated");
        summary.removed += countAt(form, "fields_removed");
    }
    // Both tests are needed: two created forms of which one has an id leave one entry in `made`,
    // yet neither is the only one. One created form without an id gives none.
    if (summary.created == 1 && made.size() == 1)
        summary.onlyCreated = made.first();
    return summary;
}
