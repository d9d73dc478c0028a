// The dialog of one field of a form: label, type, the options its type
// needs (choices, bounds, the linked form), placeholder, width, help and flags.
#include "i18n/dash.h"
#include "screens/custom_forms/custom_forms_dialogs.h"

#include "areas/custom_forms/custom_forms_area.h"
#include "i18n/i18n.h"
#include "screens/custom_forms/custom_forms_kit.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/growing_text_edit.h"
#include "ui/plain_label.h"
#include "widgets/entity_list.h"
#include "widgets/form/form_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace custom_forms_common;

namespace {

QLineEdit *fieldLine(const QString &objectName, const QString &text, int maxLength = 0)
{
    auto *line = new QLineEdit(text);
    line->setObjectName(objectName);
    // A maxLength of 0 leaves the line at QLineEdit's own limit, as for the two bounds; the label
    // and placeholder pass 191 and the help text 500.
    if (maxLength > 0)
        line->setMaxLength(maxLength);
    return line;
}

// The relation targets: every form but the one being designed.
QList<CustomForm> relationTargets(const QList<CustomForm> &forms, qint64 formId)
{
    QList<CustomForm> targets;
    for (const CustomForm &form : forms) {
        // Compared by id, with the given order kept: forms 3, 5 and 8 with formId 5 give 3 and 8.
        if (form.id != formId)
            targets.append(form);
    }
    return targets;
}

// The dropdowns and checkboxes write into input_ as they change, while the texts stay in their
// widgets until input() gathers them. readyToSave() checks such a gathered copy and save() hands
// another to the area, together with field_, which is empty when a field is being added.
class FieldModal final : public FormFrame
{
public:
    // The base is built first, so it still sees field.has_value() before field is moved into
    // field_. input_ is made from field_ and targets_, so both must stay declared above it;
    // members are initialised in the order of their declaration.
    FieldModal(CustomFormsArea *area, std::optional<CustomFormField> field, const QList<CustomForm> &forms, qint64 formId,
               QWidget *parent)
        : FormFrame("cfFieldModal", [this] { return save(); }, field.has_value(), parent, HeaderSave::none),
          area_(area), field_(std::move(field)), targets_(relationTargets(forms, formId)),
          input_(CustomFormFieldInput::of(field_, targets_))
    {
        saveStep()->setQuietWhenSaved();
        auto *body = new QWidget;
        auto *column = ui::bareColumn(body, 14);

        label_ = fieldLine(QStringLiteral("cfFieldLabel"), input_.label, 191);
        QList<CfItem> types;
        for (const QString &type : custom_forms::fieldTypes())
            types.append({type, cfTypeLabel(type)});
        // A stored type the list lacks is kept as it is.
        if (!custom_forms::fieldTypes().contains(input_.fieldType))
            types.append({input_.fieldType, input_.fieldType});
        // The callback ends in showTypeBlocks(), which uses the three option blocks made further
        // down, so it must not run before the constructor has created them. A selection without a
        // value counts as "text".
        QComboBox *type = cfDropdown(QStringLiteral("cfFieldType"), types, input_.fieldType, [this](const QVariant &value) {
            input_.fieldType = value.isValid() ? value.toString() : QStringLiteral("text");
            showTypeBlocks();
        });
        // A type can be chosen only for a new field; for a stored one the dropdown shows it but is
        // locked.
        type->setEnabled(!field_);
        column->addWidget(cfPair({ui::labeled(cfTr("fld_label"), label_), ui::labeled(cfTr("fld_type"), type)}));

        choices_ = new GrowingTextEdit(4, 8);
        choices_->setPlainText(input_.choicesText);
        choices_->setObjectName(QStringLiteral("cfFieldChoices"));
        choices_->setTabChangesFocus(true);
        choicesBlock_ = ui::labeled(cfTr("fld_choices"), choices_);
        column->addWidget(choicesBlock_);

        QList<CfItem> targetItems;
        for (const CustomForm &form : targets_)
            targetItems.append({form.id, form.name});
        // An invalid QVariant stands for "no linked form" in both directions: an empty
        // relationFormId becomes one here, and the callback turns one back into nullopt.
        const QVariant target = input_.relationFormId ? QVariant(*input_.relationFormId) : QVariant();
        QComboBox *relation = cfDropdown(QStringLiteral("cfFieldRelationForm"), targetItems, target, [this](const QVariant &value) {
            input_.relationFormId = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
        }, i18n::kDash);
        QCheckBox *multiple = cfCheck(QStringLiteral("cfFieldRelationMultiple"), cfTr("fld_relation_multiple"),
                                      input_.relationMultiple, [this](bool on) { input_.relationMultiple = on; });
        auto *multipleCell = new QWidget;
        auto *multipleColumn = new QVBoxLayout(multipleCell);
        multipleColumn->setContentsMargins(0, 22, 0, 0);
        multipleColumn->addWidget(multiple);
        relationBlock_ = cfPair({ui::labeled(cfTr("fld_relation_form"), relation), multipleCell});
        column->addWidget(relationBlock_);

        min_ = fieldLine(QStringLiteral("cfFieldMin"), input_.minText);
        max_ = fieldLine(QStringLiteral("cfFieldMax"), input_.maxText);
        // The hint only steers on-screen keyboards. The bounds remain free text and go into the
        // input as typed.
        for (QLineEdit *bound : {min_, max_})
            bound->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        boundsBlock_ = cfPair({ui::labeled(cfTr("fld_min"), min_), ui::labeled(cfTr("fld_max"), max_)});
        column->addWidget(boundsBlock_);

        placeholder_ = fieldLine(QStringLiteral("cfFieldPlaceholder"), input_.placeholder, 191);
        QComboBox *width = cfDropdown(QStringLiteral("cfFieldWidth"),
                                      {{QStringLiteral("full"), cfTr("fld_width_full")},
                                       {QStringLiteral("half"), cfTr("fld_width_half")}},
                                      input_.width, [this](const QVariant &value) {
                                          input_.width = value.isValid() ? value.toString() : QStringLiteral("full");
                                      });
        column->addWidget(cfPair({ui::labeled(cfTr("fld_placeholder"), placeholder_), ui::labeled(cfTr("fld_width"), width)}));

        help_ = fieldLine(QStringLiteral("cfFieldHelp"), input_.helpText, 500);
        column->addWidget(ui::labeled(cfTr("fld_help"), help_));

        auto *checks = new QWidget;
        auto *flow = ui::paddedFlow(checks, {}, 18, 4);
        flow->addWidget(cfCheck(QStringLiteral("cfFieldRequired"), cfTr("fld_required"), input_.isRequired,
                                [this](bool on) { input_.isRequired = on; }));
        flow->addWidget(cfCheck(QStringLiteral("cfFieldInList"), cfTr("fld_in_list"), input_.showInList,
                                [this](bool on) { input_.showInList = on; }));
        flow->addWidget(cfCheck(QStringLiteral("cfFieldSearchable"), cfTr("fld_searchable"), input_.isSearchable,
                                [this](bool on) { input_.isSearchable = on; }));
        column->addWidget(checks);

        // Needed once by hand, after all three blocks exist, so that the dialog opens with the
        // blocks that fit the stored type.
        showTypeBlocks();
        setFrame(cfTr(field_ ? "edit_field" : "add_field"), body, label_,
                 cancelSaveFooter(QStringLiteral("cfField"), QStringLiteral("save")), cfBodyPadding());
    }

private:
    // The option blocks of the chosen type; the others keep what they hold.
    void showTypeBlocks()
    {
        choicesBlock_->setVisible(custom_forms::hasChoices(input_.fieldType));
        relationBlock_->setVisible(input_.fieldType == u"relation");
        boundsBlock_->setVisible(custom_forms::isNumeric(input_.fieldType));
    }

    // Starts from input_, which holds the type, linked form, width and flags, and overlays the six
    // texts. Hidden blocks are read too, so choices typed before a change of type are still in the
    // result. input_ itself is not touched and keeps the texts the dialog opened with.
    CustomFormFieldInput input() const
    {
        CustomFormFieldInput input = input_;
        input.label = label_->text();
        input.choicesText = choices_->toPlainText();
        input.minText = min_->text();
        input.maxText = max_->text();
        input.placeholder = placeholder_->text();
        input.helpText = help_->text();
        return input;
    }

    bool readyToSave() override
    {
        const QString required = i18n::tr(QStringLiteral("common.required"));
        // Reports one problem at a time, at the input that has it. There is no default case, so a
        // compiler that checks enum switches can point out a Problem value added later.
        switch (input().problem()) {
        case CustomFormFieldInput::Problem::label:
            return faultAt(label_, required);
        case CustomFormFieldInput::Problem::choices:
            return faultAt(choices_, required);
        case CustomFormFieldInput::Problem::none:
            break;
        }
        return true;
    }

    QCoro::Task<std::optional<QString>> save()
    {
        // The area may be gone by the time the user saves; area_ is then null and an error text is
        // returned. A returned text means failure, an empty result means the field was saved.
        if (!area_)
            co_return i18n::tr(QStringLiteral("common.error"));
        co_return co_await area_->saveField(input(), field_);
    }

    QPointer<CustomFormsArea> area_;
    std::optional<CustomFormField> field_;
    QList<CustomForm> targets_;
    // Current for the type, linked form, width and flags; its texts are only the starting ones, so
    // read them through input().
    CustomFormFieldInput input_;
    QLineEdit *label_ = nullptr;
    GrowingTextEdit *choices_ = nullptr;
    QWidget *choicesBlock_ = nullptr;
    QWidget *relationBlock_ = nullptr;
    QLineEdit *min_ = nullptr;
    QLineEdit *max_ = nullptr;
    QWidget *boundsBlock_ = nullptr;
    QLineEdit *placeholder_ = nullptr;
    QLineEdit *help_ = nullptr;
};

} // namespace

namespace custom_forms_dialogs {

// True when the dialog reports a save; closing it without a result gives nullopt, which is read as
// false.
QCoro::Task<bool> openFieldModal(QWidget *context, CustomFormsArea *area, std::optional<CustomFormField> field,
                                 QList<CustomForm> forms, qint64 formId)
{
    // Captures by value and copies again on each call, so the field and forms a dialog works on
    // are its own; only the area pointer is shared.
    const responsive::ContentBuilder build = [area, field, forms, formId](QWidget *parent) -> QWidget * {
        return new FieldModal(area, field, forms, formId, parent);
    };
    const std::optional<bool> saved = co_await showCfModal<bool>(context, build, 720);
    co_return saved.value_or(false);
}

} // namespace custom_forms_dialogs
