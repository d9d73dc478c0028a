#include "i18n/dictionary.h"

namespace i18n {

Catalogue builtInCatalogue()
{
    return {};
}

} // namespace i18n
