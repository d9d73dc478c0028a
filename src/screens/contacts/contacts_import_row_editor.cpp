/*
 * Builds a form from a row's texts and the custom field definitions, and hands the edited texts
 * back through a callback. addField() stacks each caption and input in the widget's own column
 * layout; the inputs are then kept by position in contactInputs_ and by field name in
 * customInputs_, where edit() collects them. The save button and Return in an input both run
 * save(), which calls the callback and closes the route only after check() has passed.
 */
#include "screens/contacts/contacts_import_row_editor.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/responsive.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Decides which fields get the number keyboard hint and an error label, and through that label
// which ones check() tests.
bool isNumeric(const CustomFieldDef &def)
{
    return def.fieldType == CfType::number || def.fieldType == CfType::decimal;
}

} // namespace

ImportRowEditor::ImportRowEditor(const csv_import::RowEdit &initial, QList<CustomFieldDef> defs,
                                 std::function<void(const csv_import::RowEdit &)> onSave, QWidget *parent)
    : QWidget(parent), defs_(std::move(defs)), onSave_(std::move(onSave))
{
    setObjectName(QStringLiteral("importRowEditor"));
    auto *column = ui::paddedColumn(this, {20, 20, 20, 20}, 8);

    auto *title = new QLabel(i18n::tr("importcsv.editRow"));
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    column->addWidget(title);

    // edit() reads these inputs back by position, so the order here and the indices there must
    // change together.
    const std::pair<const char *, QString> contact[] = {
        {"contacts.firstName", initial.firstName}, {"contacts.lastName", initial.lastName},
        {"contacts.email", initial.email},         {"contacts.phone", initial.phone},
        {"contacts.mobile", initial.mobile},       {"contacts.company", initial.contactCompanyName},
    };
    for (const auto &[key, text] : contact) {
        // The part after the dot names the input: "contacts.firstName" gives
        // "importEdit_firstName".
        const QString name = QStringLiteral("importEdit_") + QString::fromLatin1(key).section(u'.', 1);
        contactInputs_.append(addField(name, i18n::tr(key), text));
    }
    // The loop reads the member because the parameter `defs` has already been moved from.
    for (const CustomFieldDef &def : defs_) {
        QLineEdit *input = addField(QStringLiteral("importEditCf_") + def.fieldName, def.fieldLabel,
                                    initial.custom.value(def.fieldName));
        if (isNumeric(def))
            input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        if (def.fieldType == CfType::date)
            input->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
        customInputs_.insert(def.fieldName, input);
        if (isNumeric(def)) {
            // The label is added right after its input so that the error shows under it. It takes
            // no text until check() finds a bad value.
            auto *error = new QLabel;
            error->setObjectName(QStringLiteral("importEditCfError_") + def.fieldName);
            error->setTextFormat(Qt::PlainText);
            error->setStyleSheet(QStringLiteral("color: %1;").arg(palette::red.name()));
            error->hide();
            column->addWidget(error);
            errors_.insert(def.fieldName, error);
        }
    }

    auto *saveButton = new QPushButton(i18n::tr("common.save"));
    saveButton->setObjectName(QStringLiteral("importEditSave"));
    saveButton->setAccessibleName(saveButton->text());
    connect(saveButton, &QPushButton::clicked, this, &ImportRowEditor::save);
    column->addSpacing(8);
    column->addWidget(saveButton);

    // After the route has placed its own focus; never over a field the user
    // (or a refused save) has already focused.
    QLineEdit *first = contactInputs_.first();
    // With the input as context object, the call is dropped if the editor is destroyed before the
    // event loop runs it.
    QTimer::singleShot(0, first, [this, first] {
        if (!isAncestorOf(QApplication::focusWidget()))
            first->setFocus(Qt::OtherFocusReason);
    });
}

// Needs the column layout that the constructor installs first, since caption and input are
// appended to layout(). Captions are plain text, so markup in a custom field's label is shown
// literally.
QLineEdit *ImportRowEditor::addField(const QString &objectName, const QString &label, const QString &text)
{
    auto *caption = new QLabel(label);
    caption->setTextFormat(Qt::PlainText);
    caption->setProperty("kind", QStringLiteral("muted"));
    auto *input = new QLineEdit(text);
    input->setObjectName(objectName);
    input->setAccessibleName(label);
    caption->setBuddy(input);
    connect(input, &QLineEdit::returnPressed, this, &ImportRowEditor::save);
    layout()->addWidget(caption);
    layout()->addWidget(input);
    return input;
}

// Returns the texts as typed; the trimming in check() serves only the test.
csv_import::RowEdit ImportRowEditor::edit() const
{
    csv_import::RowEdit result{contactInputs_.at(0)->text(), contactInputs_.at(1)->text(),
                               contactInputs_.at(2)->text(), contactInputs_.at(3)->text(),
                               contactInputs_.at(4)->text(), contactInputs_.at(5)->text(), {}};
    for (auto it = customInputs_.cbegin(); it != customInputs_.cend(); ++it)
        result.custom.insert(it.key(), it.value()->text());
    return result;
}

// Goes through all number fields rather than stopping at the first bad one, so old errors are
// cleared and new ones shown in the same pass. Blank text passes: "  " trims to nothing and counts
// as no value. Focus goes to the first bad input in the order of defs_.
bool ImportRowEditor::check()
{
    QLineEdit *firstBad = nullptr;
    for (const CustomFieldDef &def : defs_) {
        QLabel *error = errors_.value(def.fieldName);
        if (!error)
            continue;
        QLineEdit *input = customInputs_.value(def.fieldName);
        const QString text = input->text().trimmed();
        const bool bad = !text.isEmpty() && !csv_import::convertCell(def, text);
        error->setText(bad ? i18n::tr(QStringLiteral("cf.notANumber")) + QStringLiteral(": ") + def.fieldLabel
                           : QString());
        error->setVisible(bad);
        if (bad && !firstBad)
            firstBad = input;
    }
    if (firstBad)
        firstBad->setFocus(Qt::OtherFocusReason);
    return !firstBad;
}

void ImportRowEditor::save()
{
    if (!check())
        return;
    // An empty std::function throws when called, so a missing callback is skipped and the route
    // still closes.
    if (onSave_)
        onSave_(edit());
    responsive::closeRoute(this, true);
}
