/*
 * Holds the two scripts the import dialog runs inside the marketplace page and hands them out as
 * text. The extraction script reads the listing and returns it as a JSON string, with the host of
 * unwanted pictures filled in on each call. The canvas script turns a picture opened in the page
 * into a data address. Both catch their own exceptions and report them as a value, so the caller
 * sees an answer rather than a script error.
 */
#include "screens/products/online_import_scripts.h"

#include "utils/json.h"

// Kept apart from every Q_OBJECT class: the scripts hold "//" and quotes.

namespace {

// Without the heading it answers ready: false and the title, which the dialog checks for a bot
// check. Leading coordinates are cut from the place: "40.1, 44.5, Centre" gives "Centre". Pictures
// come from the gallery array, the gallery elements and og:image, in that order. The query is cut
// and the file name without extension is the key, so after "/a/12.jpg?v=1" a later "/b/12.webp" is
// dropped as a duplicate. Each tile has its own try, so a broken one costs only itself.
const char kExtraction[] = R"JS((function () {
  var AD_HOST = %1;
  function text(el) { return el ? String(el.innerText || el.textContent || '').trim() : ''; }
  try {
    var heading = document.querySelector('h1[itemprop="name"]');
    if (!heading) return JSON.stringify({ready: false, title: document.title || ''});
    var priceEl = document.querySelector('[itemprop="price"]');
    var currencyEl = document.querySelector('meta[itemprop="priceCurrency"]');
    var place = document.querySelector('.loc a') || document.querySelector('.loc');
    var location = text(place).replace(/^\s*-?[\d.]+\s*,\s*-?[\d.]+\s*,\s*/, '').trim();
    var body = document.body ? String(document.body.innerText || '') : '';
    var codeMatch = body.match(/(?:Կոդ|ԿՈԴ|Код|Code)\s*[:՝]?\s*([A-Za-z]?[A-Za-z0-9-]{1,14})/);

    var found = [];
    var html = document.documentElement ? document.documentElement.outerHTML : '';
    var gallery = html.match(/img\s*:\s*\[([^\]]*)\]/);
    if (gallery) {
      var quoted = /["']([^"']*)["']/g, q;
      while ((q = quoted.exec(gallery[1])) !== null) found.push(q[1]);
    }
    document.querySelectorAll('[data-testid^="listing-gallery-image-"]').forEach(function (el) {
      found.push(el.getAttribute('src') || '');
    });
    document.querySelectorAll('meta[property="og:image"]').forEach(function (el) {
      found.push(el.getAttribute('content') || '');
    });
    var extension = /\.(jpe?g|png|webp|gif)$/i;
    var unwanted = ['logo', 'sprite', 'placeholder', 'icon', 'avatar', 'banner'];
    var ad = String(AD_HOST || '').toLowerCase();
    var seen = {}, images = [];
    found.forEach(function (address) {
      var u = String(address || '');
      if (!u) return;
      if (u.indexOf('//') === 0) u = 'https:' + u;
      if (!/^https?:/.test(u)) return;
      var cut = u.indexOf('?');
      if (cut >= 0) u = u.slice(0, cut);
      if (!extension.test(u)) return;
      var lower = u.toLowerCase();
      if ((ad && lower.indexOf(ad) >= 0) || unwanted.some(function (w) { return lower.indexOf(w) >= 0; })) return;
      var segment = u.split('/').pop() || u;
      var key = segment.replace(extension, '');
      if (Object.prototype.hasOwnProperty.call(seen, key)) return;
      seen[key] = true;
      images.push(u);
    });

    var attrs = [];
    document.querySelectorAll('.at2').forEach(function (tile) {
      try {
        var icon = tile.querySelector('.attr-icon');
        var style = icon ? String(icon.getAttribute('style') || '') : '';
        var keyMatch = style.match(/attributes\/post\/([a-z0-9_]+)\.png/i);
        var lines = tile.querySelectorAll('p');
        var value = text(lines[0]), label = text(lines[1]);
        if (value || label) attrs.push({key: keyMatch ? keyMatch[1] : '', value: value, label: label});
      } catch (e) {}
    });

    return JSON.stringify({
      ready: true,
      title: text(heading),
      price: priceEl ? String(priceEl.getAttribute('content') || '') : '',
      priceRaw: text(priceEl),
      currency: currencyEl ? String(currencyEl.getAttribute('content') || '') : '',
      description: text(document.querySelector('[itemprop="description"]')),
      location: location,
      code: codeMatch ? codeMatch[1] : '',
      images: images,
      attrs: attrs
    });
  } catch (e) {
    return JSON.stringify({ready: false, error: String(e && e.message ? e.message : e)});
  }
})())JS";

// Gives an empty text until the first image is complete and has a width, which the dialog takes as
// "not yet", and "ERR:" plus the reason when drawing or export throws. A canvas refuses to export
// pixels from another origin, so the picture has to be opened as the page itself. JPEG has no
// transparency, so clear areas turn black.
const char kCanvas[] = R"JS((function () {
  try {
    var img = document.getElementsByTagName('img')[0];
    if (!img || !img.complete || !img.naturalWidth) return '';
    var canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    canvas.getContext('2d').drawImage(img, 0, 0);
    return canvas.toDataURL('image/jpeg', 0.92);
  } catch (e) {
    return 'ERR:' + (e && e.message ? e.message : String(e));
  }
})())JS";

} // namespace

namespace online_import {

QString extractionScript(const QString &adHost)
{
    // The host goes in as a JSON string, so no setting can break out of it.
    const QString literal = QString::fromStdString(Json(adHost).dump());
    // Replaces every %1 in the script, so that marker must not appear anywhere else in it.
    return QString::fromUtf8(kExtraction).arg(literal);
}

QString canvasScript() { return QString::fromUtf8(kCanvas); }

} // namespace online_import
