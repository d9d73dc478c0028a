#pragma once

// The pages of this folder, by their page ids.
// The pages "custom-forms", "customer-custom-fields", "product-custom-fields"
// and the records view of every form.
void registerCustomFormsScreens();
// The records view of every custom form ("custom-form-<id>").
void registerCustomFormView();
