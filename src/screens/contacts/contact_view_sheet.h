#pragma once
// The read-only summary of one contact in a sheet: personal, company and
// further details, consents and notes.

#include "i18n/dash.h"
#include "utils/json.h"

#include <QString>
#include <QWidget>

class ContactViewSheet final : public QWidget
{
    Q_OBJECT
public:
    // `title` is the contact's full name; `data` the contact as the server sent it.
    ContactViewSheet(const QString &title, const Json &data, QWidget *parent = nullptr);

    // The texts a value shows: "—" for none or an empty text.
    static QString text(const Json &data, const char *key);
    static QString date(const Json &data, const char *key, const QString &fallback = i18n::kDash);
};
