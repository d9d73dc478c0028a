/*
 * Turns a contact's JSON into a picker row, with the full name as title, avatar name and part of
 * the chosen value.
 */
#include "models/lookup.h"

#include "models/contact.h"

namespace lookup {

LookupRow contactRow(const Json &object)
{
    const Contact contact = Contact::fromJson(object);
    const QString name = contact.fullName();
    QString subtitle;
    for (const auto *reach : {&contact.mobile, &contact.email}) {
        // A mobile that is present but empty is passed over too, so the e-mail can still fill the
        // line.
        if (*reach && !(*reach)->isEmpty()) {
            subtitle = **reach;
            break;
        }
    }
    return {name, subtitle, QVariant::fromValue(PickedContact{contact.id, name}), name};
}

} // namespace lookup
