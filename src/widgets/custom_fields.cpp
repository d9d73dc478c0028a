/*
 * Builds the custom field section of a record form and the read-only list of the same fields. The
 * form makes one input per definition, which writes into the shared controller and then has the
 * form emit valuesChanged. The view takes its values once, at construction, and formats them as
 * text. Both hide themselves when they have nothing to show.
 */
#include "widgets/custom_fields.h"

#include "custom_fields/controller.h"
#include "custom_fields/values.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"
#include "widgets/custom_field_editors.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace models;

// ---- CustomFieldsForm ---------------------------------------------------------------

CustomFieldsForm::CustomFieldsForm(std::shared_ptr<CustomFieldsController> controller, QWidget *parent)
    : QWidget(parent), controller_(std::move(controller))
{
    setObjectName(QStringLiteral("customFieldsForm"));
    auto *column = ui::bareColumn(this);
    if (controller_->defs().isEmpty()) {
        setVisible(false);
        return;
    }
    column->addSpacing(6);
    QLabel *heading = mutedLabel(i18n::tr(QStringLiteral("cf.section")), 12, QFont::Bold);
    heading->setObjectName(QStringLiteral("cfHeading"));
    column->addWidget(heading);
    column->addSpacing(8);
    // Handed to the inputs, which call it after writing to the controller, so a receiver of the
    // signal reads the new value there.
    const auto changed = [this] { Q_EMIT valuesChanged(); };
    for (const CustomFieldDef &def : controller_->defs()) {
        QWidget *input = cf_editors::makeInput(def, controller_, changed, this);
        // A checkbox shows the field label beside its tick, so a caption above would repeat it.
        if (def.fieldType != CfType::checkbox) {
            const QString mark = def.isRequired ? QStringLiteral(" *") : QString();
            QLabel *label = mutedLabel(def.fieldLabel + mark, 12.5, QFont::DemiBold);
            label->setObjectName(QStringLiteral("cfLabel_") + def.fieldName);
            // The caption names the control itself, not a box around it.
            label->setBuddy(input->focusProxy() ? input->focusProxy() : input);
            column->addWidget(label);
            column->addSpacing(5);
        }
        column->addWidget(input);
        column->addSpacing(12);
    }
}

// ---- CustomFieldsView ---------------------------------------------------------------

CustomFieldsView::CustomFieldsView(QList<CustomFieldDef> defs, Json values, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("customFieldsView"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    const QString yes = i18n::tr(QStringLiteral("common.yes"));
    const QString no = i18n::tr(QStringLiteral("common.no"));
    int row = 0;
    for (const CustomFieldDef &def : defs) {
        // The temporary UTF-8 bytes live until the end of this statement, long enough for the
        // lookup; a pointer to them must not be kept.
        const Json &value = member(values, def.fieldName.toUtf8().constData());
        // A skipped field does not advance the row, so the rows stay without gaps and a count of 0
        // below means that nothing was shown.
        if (custom_fields::hasNoValue(def, value))
            continue;
        QLabel *label = mutedLabel(def.fieldLabel, 12.5);
        label->setObjectName(QStringLiteral("cfViewLabel_") + def.fieldName);
        label->setFixedWidth(130);
        label->setWordWrap(true);
        QLabel *text = plainLabel(def.displayValue(value, yes, no), 13.5);
        text->setObjectName(QStringLiteral("cfViewValue_") + def.fieldName);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    // The margins of 4 above and below are added only when there is a row to set apart.
    if (row == 0)
        setVisible(false);
    else
        grid->setContentsMargins(0, 4, 0, 4);
}

