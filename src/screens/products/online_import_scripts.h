#pragma once
// The two scripts the listing import runs in the marketplace page: one reads
// the listing, one copies the picture a page shows as a data address.

#include <QString>

namespace online_import {

// Returns the page's listing as JSON text: "ready" with the title, prices,
// description, location, code, pictures and attribute tiles, or "ready" false
// with the document's title (or the script's "error"). Pictures served from
// `adHost` are left out.
QString extractionScript(const QString &adHost);
// Returns the document's first picture as a JPEG data address; "" while it has
// not loaded, "ERR:" and the reason when it cannot be copied.
QString canvasScript();

} // namespace online_import
