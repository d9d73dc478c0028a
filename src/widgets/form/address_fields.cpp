#include "widgets/form/address_fields.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "ui/plain_label.h"
#include "widgets/form/form_frame.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

Json trimmedOrNull(const QLineEdit *edit)
{
    const QString trimmed = edit->text().trimmed();
    return trimmed.isEmpty() ? Json() : Json(trimmed);
}

} // namespace

AddressFields::AddressFields(const QString &namePrefix, QString keyPrefix, const Json &record, QWidget *parent)
    : QWidget(parent), keyPrefix_(std::move(keyPrefix))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const auto input = [&](QLineEdit *&edit, const char *name, const char *labelKey, const char *member) {
        const QString label = i18n::tr(labelKey);
        const std::string key = QString(keyPrefix_ + QLatin1String(member)).toStdString();
        edit = new QLineEdit(models::asString(models::member(record, key.c_str())));
        edit->setObjectName(namePrefix + QLatin1String(name));
        edit->setAccessibleName(label);
        return ui::labeled(label, edit);
    };
    column->addWidget(input(line1_, "Address1", "contacts.addressLine1", "address_line1"));
    column->addWidget(input(line2_, "Address2", "contacts.addressLine2", "address_line2"));
    column->addWidget(form::sideBySide({input(city_, "City", "contacts.city", "city"),
                                 input(state_, "State", "contacts.stateProvince", "state_province")}));
    column->addWidget(form::sideBySide({input(postalCode_, "PostalCode", "contacts.postalCode", "postal_code"),
                                 input(country_, "Country", "deliv.country", "country")}));
}

void AddressFields::writeTo(Json &body) const
{
    const auto put = [&](const char *member, const QLineEdit *edit) {
        body[QString(keyPrefix_ + QLatin1String(member)).toStdString()] = trimmedOrNull(edit);
    };
    put("address_line1", line1_);
    put("address_line2", line2_);
    put("city", city_);
    put("state_province", state_);
    put("postal_code", postalCode_);
    put("country", country_);
}
