/*
 * Registers a factory for each custom-forms page, which builds a fresh screen under the parent
 * widget it is handed. The two field-settings pages share one screen class and differ in the
 * entity and the title key they pass.
 */
#include "screens/custom_forms/custom_forms_pages.h"

#include "nav/app_nav.h"
#include "screens/custom_forms/custom_field_settings_screen.h"
#include "screens/custom_forms/custom_form_view_screen.h"
#include "screens/custom_forms/custom_forms_screen.h"

void registerCustomFormsScreens()
{
    app_nav::registerPage(QStringLiteral("custom-forms"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new CustomFormsScreen(parent); });
    app_nav::registerPage(QStringLiteral("customer-custom-fields"), [](const auto &, QWidget *parent) -> QWidget * {
        return new CustomFieldSettingsScreen(QStringLiteral("customer"), QStringLiteral("nav.settings.customerFields"), parent);
    });
    app_nav::registerPage(QStringLiteral("product-custom-fields"), [](const auto &, QWidget *parent) -> QWidget * {
        return new CustomFieldSettingsScreen(QStringLiteral("product"), QStringLiteral("nav.settings.productFields"), parent);
    });
    registerCustomFormView();
}

void registerCustomFormView()
{
    // The form id arrives with the request, so this one factory covers the records of every form.
    app_nav::registerCustomFormView([](qint64 formId, QWidget *parent) -> QWidget * {
        return new CustomFormViewScreen(formId, parent);
    });
}
