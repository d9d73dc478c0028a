#pragma once
// The built-in texts of the area dictionaries, read past the company's own
// texts: the current language, then English, then i18n::tr.

#include <QString>

namespace i18n {

// The contacts, leads and company-database texts ("c2.", "cdb2."), without the partner brand.
QString contactsText(const QString &key);
inline QString contactsText(const char *key) { return contactsText(QString::fromLatin1(key)); }
// The automations and reports texts ("a2."), without the partner brand.
QString automationsText(const QString &key);
// The marketing texts ("mkt2."), without the partner brand.
QString marketingText(const QString &key);
// The website pages texts ("wp."), with the partner brand; never merged into the catalogue.
QString webpagesText(const QString &key);

} // namespace i18n
