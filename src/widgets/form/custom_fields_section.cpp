/*
 * Fills a form section in two stages: the constructor lays out a spinner, and start() launches a
 * load that swaps it for the inputs once the definitions are there. The controller pointer marks
 * the stage: while it is null, validate() reports nothing, check() passes and values() returns the
 * stored data.
 */
#include "widgets/form/custom_fields_section.h"

#include "custom_fields/cache.h"
#include "models/custom_field.h"
#include "ui/progress_spinner.h"
#include "utils/detached.h"
#include "widgets/custom_fields.h"
#include "widgets/form/field_problems.h"

#include <QPointer>
#include <QVBoxLayout>

CustomFieldsSection::CustomFieldsSection(QString entityType, CustomFieldValues stored, const QString &spinnerName,
                                         QWidget *parent)
    : QWidget(parent), entityType_(std::move(entityType)), stored_(std::move(stored))
{
    slot_ = new QVBoxLayout(this);
    slot_->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ProgressSpinner(28);
    spinner_->setObjectName(spinnerName);
    slot_->addWidget(spinner_, 0, Qt::AlignHCenter);
}

void CustomFieldsSection::start() { utils::detached(load(), "custom fields section"); }

std::optional<CfProblem> CustomFieldsSection::validate() const
{
    return controller_ ? controller_->validate() : std::nullopt;
}

bool CustomFieldsSection::check()
{
    const std::optional<CfProblem> problem = validate();
    if (!problem)
        return true;
    // An input is named after its field, some with a suffix for their part.
    const QString name = QStringLiteral("cfInput_") + problem->fieldName;
    QWidget *input = findChild<QWidget *>(name);
    // An exact name match wins. Otherwise the first descendant that can take focus and whose name
    // starts with the field's name is used, which passes over labels and plain containers.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (input)
            break;
        if (w->objectName().startsWith(name) && w->focusPolicy() != Qt::NoFocus)
            input = w;
    }
    // With no matching input the message goes to the section itself, so a failed check still shows
    // something.
    QWidget *at = input ? input : this;
    form::showProblem(at, problem->message());
    form::focusProblem(at);
    return false;
}

Json CustomFieldsSection::values() const
{
    return controller_ ? stored_.mergedWith(controller_->collect()) : stored_.values;
}

QCoro::Task<> CustomFieldsSection::load()
{
    QPointer self(this);
    QList<CustomFieldDef> defs = co_await CustomFieldsCache::load(entityType_);
    // The form can be closed during the wait, so members are touched again only after this test.
    if (!self)
        co_return;
    controller_ = std::make_shared<CustomFieldsController>(std::move(defs), stored_.values);
    delete spinner_;
    spinner_ = nullptr;
    slot_->addWidget(new CustomFieldsForm(controller_));
}
