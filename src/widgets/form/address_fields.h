#pragma once
// The postal address of a form: two lines, city and state, postal code and
// country. Its inputs are named after the form ("order" gives "orderAddress1",
// "orderCity", ...) and read and write the record members under one key prefix
// ("delivery_" gives "delivery_address_line1", "delivery_city", ...).

#include "utils/json.h"

#include <QString>
#include <QWidget>

class QLineEdit;

class AddressFields final : public QWidget
{
    Q_OBJECT
public:
    // `record` holds the stored members (an empty object for a new record).
    AddressFields(const QString &namePrefix, QString keyPrefix, const Json &record, QWidget *parent = nullptr);

    QLineEdit *line1() const { return line1_; }
    QLineEdit *city() const { return city_; }
    // Puts the six members, in their order, into a save body; a blank one as null.
    void writeTo(Json &body) const;

private:
    QString keyPrefix_;
    QLineEdit *line1_;
    QLineEdit *line2_;
    QLineEdit *city_;
    QLineEdit *state_;
    QLineEdit *postalCode_;
    QLineEdit *country_;
};
