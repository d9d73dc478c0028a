// The dialog of one custom field definition of customers or products.
#include "screens/custom_forms/custom_field_settings_screen.h"

#include "areas/custom_fields/custom_field_definition.h"
#include "areas/custom_fields/custom_fields_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/autonumber_editor.h"
#include "widgets/custom_fields_inline.h"
#include "widgets/form/form_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <memory>

namespace {

// Wide enough for the autonumber editor's series row and its check boxes,
// which cannot wrap.
constexpr int kDefinitionWidth = 440;

// Autonumber alone has a translated name; the other types appear under their stored code.
QString typeName(const QString &type)
{
    return type == u"autonumber" ? i18n::tr(QStringLiteral("cf.type.autonumber")) : type;
}

QLineEdit *definitionLine(const QString &objectName, const QString &text)
{
    auto *line = new QLineEdit(text);
    line->setObjectName(objectName);
    return line;
}

// Adds a definition, or edits one when a row is given. The state is split: type and check boxes
// write into input_ at once, line edits keep their text until input() collects it, and the number
// series lives in auto_. readyToSave() and save() bring the three together.
class DefinitionDialog final : public FormFrame
{
public:
    DefinitionDialog(CustomFieldsArea *area, std::optional<Json> row, QString entityType, QWidget *parent)
        : FormFrame("cfDefinitionDialog", [this] { return save(); }, row.has_value(), parent, HeaderSave::none),
          area_(area), id_(row ? std::optional<qint64>(models::asInt(models::member(*row, "id"))) : std::nullopt),
          entityType_(std::move(entityType)), input_(CustomFieldDefinitionInput::of(row)),
          auto_(std::make_shared<AutonumberEditorController>(CustomFieldDefinitionInput::objectOptions(row)))
    {
        // The list reads itself again after a save; that says it.
        saveStep()->setQuietWhenSaved();
        auto *body = new QWidget;
        // 400 pixels here and the side margins of 20 each given to setFrame() make up the 440 of
        // kDefinitionWidth.
        body->setMinimumWidth(kDefinitionWidth - 40);
        column_ = ui::bareColumn(body, 12);

        label_ = definitionLine(QStringLiteral("cfDefLabel"), input_.label);
        column_->addWidget(ui::labeled(i18n::tr(QStringLiteral("cf.fieldLabel")) + QStringLiteral(" *"), label_));
        // Field name and type can be set just while adding. When editing, name_ stays null and the
        // type remains the one read from the row.
        if (!editing()) {
            name_ = definitionLine(QStringLiteral("cfDefName"), input_.name);
            column_->addWidget(ui::labeled(i18n::tr(QStringLiteral("cf.fieldName")) + QStringLiteral(" *"), name_));
            auto *type = new QComboBox;
            type->setObjectName(QStringLiteral("cfDefType"));
            // The shown name and the stored code are kept apart: the handler below reads the code
            // from the item data, so a translated name does not end up in input_.
            for (const QString &name : custom_fields_inline::offeredTypes())
                type->addItem(typeName(name), name);
            // A type that is not offered gives index -1, which leaves the box without a selection
            // while input_ keeps its type.
            type->setCurrentIndex(int(custom_fields_inline::offeredTypes().indexOf(input_.fieldType)));
            // activated fires on a choice by the user, not on setCurrentIndex() above. The parts
            // for the initial type are therefore shown by the showTypeParts() call further down.
            connect(type, &QComboBox::activated, this, [this, type](int index) {
                input_.fieldType = index < 0 ? QStringLiteral("text") : type->itemData(index).toString();
                showTypeParts();
            });
            column_->addWidget(ui::labeled(i18n::tr(QStringLiteral("cf.fieldType")), type));
        }
        // Holds the place between type and choices for the autonumber editor, which is made later
        // and would otherwise land at the end of the column.
        autoSlot_ = ui::addSlot(column_);
        choices_ = definitionLine(QStringLiteral("cfDefOptions"), input_.choicesText);
        choicesBlock_ = ui::labeled(i18n::tr(QStringLiteral("cf.options")), choices_);
        column_->addWidget(choicesBlock_);
        default_ = definitionLine(QStringLiteral("cfDefDefault"), input_.defaultValue);
        column_->addWidget(ui::labeled(i18n::tr(QStringLiteral("cf.defaultValue")), default_));
        placeholder_ = definitionLine(QStringLiteral("cfDefPlaceholder"), input_.placeholder);
        column_->addWidget(ui::labeled(i18n::tr(QStringLiteral("cf.placeholder")), placeholder_));
        // The pattern below allows nine digits at most, so the largest entry, 999999999, still
        // fits a 32-bit integer. An empty text passes too.
        sort_ = definitionLine(QStringLiteral("cfDefSort"), input_.sortText);
        // Letters cannot make a sort order.
        sort_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), sort_));
        sort_->setInputMethodHints(Qt::ImhDigitsOnly);
        column_->addWidget(ui::labeled(i18n::tr(QStringLiteral("status.sortOrder")), sort_));

        auto *checks = ui::columnIn(column_, 2);
        checks->addWidget(check("cfDefRequired", "cf.required", &CustomFieldDefinitionInput::isRequired));
        checks->addWidget(check("cfDefUnique", "cf.unique", &CustomFieldDefinitionInput::isUnique));
        checks->addWidget(check("cfDefSearchable", "cf.searchable", &CustomFieldDefinitionInput::isSearchable));
        checks->addWidget(check("cfDefShowInList", "cf.showInList", &CustomFieldDefinitionInput::showInList));
        checks->addWidget(check("cfDefReadonly", "cf.readonly", &CustomFieldDefinitionInput::isReadonly));
        if (editing())
            checks->addWidget(check("cfDefActive", "prod.active", &CustomFieldDefinitionInput::isActive));

        // Must come after autoSlot_ and choicesBlock_ are set, as it uses both.
        showTypeParts();
        const QString title = i18n::tr(editing() ? QStringLiteral("common.edit") : QStringLiteral("common.add"));
        setFrame(title, body, label_, cancelSaveFooter(QStringLiteral("cfDef")), QMargins(20, 16, 20, 16));
    }

private:
    bool editing() const { return id_.has_value(); }

    // Ties a box to one flag of input_ through a pointer to member, so a single function serves
    // all the flags. Each toggle is stored at once, and input() gets the flags with its copy of
    // input_.
    QCheckBox *check(const char *objectName, const char *key, bool CustomFieldDefinitionInput::*flag)
    {
        auto *box = new QCheckBox(i18n::tr(QLatin1String(key)));
        box->setObjectName(QLatin1String(objectName));
        box->setAccessibleName(box->text());
        box->setChecked(input_.*flag);
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { input_.*flag = on; });
        return box;
    }

    // The autonumber editor and the choices follow the type; what they hold stays while hidden.
    void showTypeParts()
    {
        // The editor is made the first time autonumber is the type and then kept. It works on the
        // shared controller auto_, so switching to another type and back hides and shows the same
        // series.
        if (input_.isAutonumber() && !autoEditor_) {
            autoEditor_ = new AutonumberEditor(auto_, entityType_ == u"product", id_);
            autoSlot_->addWidget(autoEditor_);
        }
        if (autoEditor_)
            autoEditor_->setVisible(input_.isAutonumber());
        choicesBlock_->setVisible(input_.hasChoices());
    }

    // The definition as it stands on screen: a copy of input_ with the texts of the line edits
    // laid over it. input_ itself still holds the texts it was opened with, so checks and saving
    // must go through this function.
    CustomFieldDefinitionInput input() const
    {
        CustomFieldDefinitionInput input = input_;
        input.label = label_->text();
        // Without a name edit, that is when editing, the name read from the row stays.
        if (name_)
            input.name = name_->text();
        input.choicesText = choices_->text();
        input.defaultValue = default_->text();
        input.placeholder = placeholder_->text();
        input.sortText = sort_->text();
        return input;
    }

    bool readyToSave() override
    {
        const QString required = i18n::tr(QStringLiteral("common.required"));
        // Reports one problem at a time, at the edit concerned. name_ is null when editing, so
        // problem() is told the mode and must not answer with `name` there.
        switch (input().problem(editing())) {
        case CustomFieldDefinitionInput::Problem::label:
            return faultAt(label_, required);
        case CustomFieldDefinitionInput::Problem::name:
            return faultAt(name_, required);
        case CustomFieldDefinitionInput::Problem::none:
            break;
        }
        // The series is checked for the autonumber type alone, so a half-filled editor that is
        // hidden does not block saving a text field. The message is read after toJson() has run
        // and shown as a toast, since there is no single edit to mark.
        if (input_.isAutonumber() && !auto_->toJson()) {
            toast(auto_->error.value_or(QString()));
            return false;
        }
        return true;
    }

    QCoro::Task<std::optional<QString>> save()
    {
        if (!area_)
            co_return i18n::tr(QStringLiteral("common.error"));
        // For other types no series is passed on, even if the hidden editor still holds one.
        const std::optional<Json> series = input_.isAutonumber() ? auto_->toJson() : std::nullopt;
        Json body = input().body(editing(), series);
        // Without an id the area is asked to save a new definition, with one to change that row.
        // Its answer is passed on as it is: a failure text, or no value when the save went
        // through.
        co_return co_await area_->save(std::move(body), id_);
    }

    // The dialog does not own the area and may outlast it; save() tests for that before using it.
    QPointer<CustomFieldsArea> area_;
    std::optional<qint64> id_;   // none for a new field
    QString entityType_;
    CustomFieldDefinitionInput input_;
    std::shared_ptr<AutonumberEditorController> auto_;
    QVBoxLayout *column_ = nullptr;
    QLineEdit *label_ = nullptr;
    QLineEdit *name_ = nullptr;
    QVBoxLayout *autoSlot_ = nullptr;
    AutonumberEditor *autoEditor_ = nullptr;
    QLineEdit *choices_ = nullptr;
    QWidget *choicesBlock_ = nullptr;
    QLineEdit *default_ = nullptr;
    QLineEdit *placeholder_ = nullptr;
    QLineEdit *sort_ = nullptr;
};

} // namespace

namespace custom_field_settings {

QCoro::Task<bool> openDefinitionDialog(QWidget *context, CustomFieldsArea *area, std::optional<Json> row,
                                       QString entityType)
{
    responsive::AppModalOptions options;
    // 440 + 40 = 480 pixels, which leaves some room beyond the minimum the autonumber editor
    // needs.
    options.maxWidth = kDefinitionWidth + 40;
    options.scrollsItself = true;
    options.showCloseButton = false;
    const responsive::ContentBuilder build = [area, row, entityType](QWidget *parent) -> QWidget * {
        return new DefinitionDialog(area, row, entityType, parent);
    };
    // A dialog closed without a result counts as not saved, so callers get a plain yes or no.
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(context, build, options);
    co_return saved.value_or(false);
}

} // namespace custom_field_settings
