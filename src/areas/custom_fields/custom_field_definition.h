#pragma once
// A custom field definition as its settings dialog edits it: the values it
// starts from (a stored row, or a new field's defaults) and the body it
// sends, without widgets or coroutines. Bounded and linear in its input.

#include "utils/json.h"

#include <QString>
#include <QStringList>
#include <optional>

struct CustomFieldDefinitionInput {
    // The choices read from the comma-separated box, at most.
    static constexpr int kMaxChoices = 1000;

    QString label;
    QString name;
    QString fieldType = QStringLiteral("text");
    QString choicesText;      // comma-separated
    QString defaultValue;
    QString placeholder;
    QString sortText = QStringLiteral("0");
    bool isRequired = false;
    bool isUnique = false;
    bool isSearchable = true;
    bool showInList = false;
    bool isReadonly = false;
    bool isActive = true;

    enum class Problem { none, label, name };

    // A stored row's values (none: a new field's).
    static CustomFieldDefinitionInput of(const std::optional<Json> &row);
    // The row's stored options when they are an object (an autonumber field's series).
    static std::optional<Json> objectOptions(const std::optional<Json> &row);
    // The parts between commas, trimmed, empty ones dropped.
    static QStringList commaChoices(const QString &text);
    // The sort order typed: an integer, else 0.
    static qint64 sortOrderOf(const QString &text);

    bool hasChoices() const { return fieldType == u"select" || fieldType == u"multiselect"; }
    bool isAutonumber() const { return fieldType == u"autonumber"; }
    // The label first; a new field also needs its key.
    Problem problem(bool editing) const;
    // The request body: the key only for a new field, the active flag only
    // for a stored one, and options only for a choice type (the choices) or an
    // autonumber field (`autonumber`).
    Json body(bool editing, const std::optional<Json> &autonumber) const;
};
