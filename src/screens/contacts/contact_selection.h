#pragma once
// The ticked contacts of the contacts list, kept across pages.

#include "models/contact.h"
#include "services/row_selection.h"

using ContactSelection = RowSelection<Contact>;
