/*
 * Builds six labelled line edits in a column and reads them back as one address. The constructor
 * fills each edit from the given address, and address() copies the current texts out again, so
 * between the two the edits themselves hold the state.
 */
#include "widgets/form/address_fields.h"

#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"
#include "widgets/form/form_frame.h"

#include <QLineEdit>
#include <QVBoxLayout>

AddressFields::AddressFields(const QString &namePrefix, const PostalAddress &address, QWidget *parent) : QWidget(parent)
{
    auto *column = ui::bareColumn(this, 14);
    // The edit pointer comes in by reference, because one call has to set the member that
    // address() reads later and also return the labelled wrapper for the layout. With the prefix
    // "order", the first call names its edit "orderAddress1".
    const auto input = [&](QLineEdit *&edit, const char *name, const char *labelKey, const QString &text) {
        const QString label = i18n::tr(labelKey);
        edit = new QLineEdit(text);
        edit->setObjectName(namePrefix + QLatin1String(name));
        edit->setAccessibleName(label);
        return ui::labeled(label, edit);
    };
    column->addWidget(input(line1_, "Address1", "contacts.addressLine1", address.line1));
    column->addWidget(input(line2_, "Address2", "contacts.addressLine2", address.line2));
    column->addWidget(form::sideBySide({input(city_, "City", "contacts.city", address.city),
                                        input(state_, "State", "contacts.stateProvince", address.state)}));
    column->addWidget(form::sideBySide({input(postalCode_, "PostalCode", "contacts.postalCode", address.postalCode),
                                        input(country_, "Country", "deliv.country", address.country)}));
}

PostalAddress AddressFields::address() const
{
    return PostalAddress{
        .line1 = line1_->text(),
        .line2 = line2_->text(),
        .city = city_->text(),
        .state = state_->text(),
        .postalCode = postalCode_->text(),
        .country = country_->text(),
    };
}
