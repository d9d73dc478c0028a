#pragma once
// The form that creates a contact (a lead or a customer) or edits one. Before
// every save it asks the server whether the contact duplicates another: an
// exact match stops the save, a likely one asks the user.

#include "models/contact.h"

#include <QCoroTask>
#include <optional>

class QWidget;

namespace contact_form {

// Opens the form over the window of `context`, for a new contact when none is
// given, else for the one to edit. True once the server saved it; false when
// the form was closed without saving.
QCoro::Task<bool> open(QWidget *context, std::optional<Contact> existing = std::nullopt);

} // namespace contact_form
