#pragma once
// The postal address of a form: two lines, city and state, postal code and
// country. Its inputs are named after the form ("order" gives "orderAddress1",
// "orderCity", ...).

#include "models/records.h"

#include <QString>
#include <QWidget>

class QLineEdit;

class AddressFields final : public QWidget
{
    Q_OBJECT
public:
    AddressFields(const QString &namePrefix, const PostalAddress &address, QWidget *parent = nullptr);

    QLineEdit *line1() const { return line1_; }
    QLineEdit *city() const { return city_; }
    // The address as typed.
    PostalAddress address() const;

private:
    QLineEdit *line1_;
    QLineEdit *line2_;
    QLineEdit *city_;
    QLineEdit *state_;
    QLineEdit *postalCode_;
    QLineEdit *country_;
};
