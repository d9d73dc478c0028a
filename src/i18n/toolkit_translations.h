#pragma once
// The toolkit's own texts (standard dialogs and buttons, edit menus) in the UI
// language, where the toolkit ships a translation for it.

class QString;

namespace i18n {

// Replaces the toolkit translation in force by the one of `code`; a language the
// toolkit has no translation for leaves its texts in English.
void followToolkitLanguage(const QString &code);

} // namespace i18n
