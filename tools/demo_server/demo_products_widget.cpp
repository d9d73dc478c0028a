/*
 * Makes the style sheet and the script of a products widget that a web page embeds. The server
 * side reduces each active catalogue row to the few members the script reads and writes them as a
 * PRODUCTS variable ahead of the fixed script text. Filtering, sorting, limiting and drawing then
 * happen in the browser, from the page's own settings, so one script serves every layout. Member
 * names in shownProduct() and class names in the style must match those the script uses.
 */
#include "demo_products_widget.h"

#include "demo_seed.h"

#include <QString>

namespace {

// What the script needs of a product: its name, prices, category, whether it
// is featured, its first picture and its age.
Json shownProduct(const Json &row)
{
    Json product = Json::object();
    // The script's "newest" order compares ids, the higher first, as no date is sent; it is also
    // the order for an unknown sort name.
    product["id"] = models::asInt(models::member(row, "id"));
    product["name"] = textOf(row, "product_name");
    product["price"] = models::asDouble(models::member(row, "price"));
    const Json &sale = models::member(row, "sale_price");
    // Null means no sale, and the script tests for exactly that, so a sale price of 0 still counts
    // as a price. With price 5000 and sale_price 4000 the card shows "4 000 AMD" and the old "5
    // 000 AMD" struck through, and sorting by price uses 4000.
    product["sale_price"] = sale.is_null() ? Json() : Json(models::asDouble(sale));
    // The script appends the currency to each amount, so a row without one falls back to AMD
    // instead of ending in a bare space.
    product["currency"] = textOf(row, "currency").isEmpty() ? QStringLiteral("AMD") : textOf(row, "currency");
    // Sent as a number because the script compares it with Number(config.categoryId) by strict
    // equality; the text "3" would never equal 3.
    product["category_id"] = models::asInt(models::member(row, "category_id"));
    // Decides both the "Top" badge and whether the product stays when the page asks for
    // featuredOnly.
    product["featured"] = models::asBool(models::member(row, "is_featured"));
    QString picture;
    // The first entry of type "image" wins, in the order of the media list; other types are passed
    // over. With none the picture stays an empty string, which the script takes as false and draws
    // an empty "msp-nopic" box for.
    for (const Json &media : models::optionalList(row, "media")) {
        if (textOf(media, "media_type") == u"image") {
            picture = textOf(media, "media_url");
            break;
        }
    }
    product["picture"] = picture;
    return product;
}

// The outer box gets the class "msp-" plus the layout's name, so "list", "carousel" and
// "featured-strip" pick up their rules below. Any other name, the default "grid" included, has no
// rule of its own and shows the plain grid of .msp-items. A new layout therefore needs only a new
// set of rules here.
const char *const kStyle = R"css(
.msp { font-family: inherit; margin: 24px 0; }
.msp-search { width: 100%; max-width: 360px; padding: 10px 14px; margin-bottom: 16px; border: 1px solid #d6d3d1;
  border-radius: 10px; font: inherit; }
.msp-items { display: grid; grid-template-columns: repeat(auto-fill, minmax(190px, 1fr)); gap: 16px; }
.msp-list .msp-items { grid-template-columns: 1fr; }
.msp-list .msp-card { flex-direction: row; align-items: center; }
.msp-list .msp-card img, .msp-list .msp-card .msp-nopic { width: 96px; height: 72px; flex: none; }
.msp-carousel .msp-items, .msp-featured-strip .msp-items { display: flex; overflow-x: auto; scroll-snap-type: x mandatory; }
.msp-carousel .msp-card, .msp-featured-strip .msp-card { min-width: 220px; scroll-snap-align: start; }
.msp-featured-strip .msp-card:first-child { min-width: 320px; }
.msp-card { display: flex; flex-direction: column; gap: 8px; background: #fff; border: 1px solid #e7e5e4;
  border-radius: 14px; padding: 12px; box-shadow: 0 1px 2px rgba(0,0,0,.04); }
.msp-card img, .msp-nopic { width: 100%; height: 150px; object-fit: cover; border-radius: 10px; background: #f5f5f4; }
.msp-name { font-weight: 600; line-height: 1.3; }
.msp-price { color: #b45309; font-weight: 700; }
.msp-price s { color: #a8a29e; font-weight: 400; margin-left: 6px; }
.msp-badge { align-self: flex-start; font-size: 11px; font-weight: 700; color: #92400e; background: #fef3c7;
  border-radius: 999px; padding: 2px 8px; }
.msp-none { color: #78716c; }
)css";

// The products arrive as PRODUCTS; the page's settings as window.MS_PRODUCTS_CONFIG.
const char *const kScript = R"js((function () {
  var config = window.MS_PRODUCTS_CONFIG || {};
  var target = document.querySelector(config.target || '#products-section');
  if (!target) return;
  var layout = config.layout || 'grid';
  var limit = Number(config.limit) > 0 ? Number(config.limit) : 12;
  var items = PRODUCTS.filter(function (p) {
    return (config.categoryId == null || p.category_id === Number(config.categoryId)) && (!config.featuredOnly || p.featured);
  });
  var price = function (p) { return p.sale_price != null ? p.sale_price : p.price; };
  var sorts = {
    newest: function (a, b) { return b.id - a.id; },
    price_asc: function (a, b) { return price(a) - price(b); },
    price_desc: function (a, b) { return price(b) - price(a); },
    name: function (a, b) { return a.name.localeCompare(b.name); }
  };
  items.sort(sorts[config.sort] || sorts.newest);
  items = items.slice(0, limit);
  var money = function (n, currency) { return Math.round(n).toLocaleString('en-US').replace(/,/g, ' ') + ' ' + currency; };
  var box = document.createElement('div');
  box.className = 'msp msp-' + layout;
  var list = document.createElement('div');
  list.className = 'msp-items';
  var cards = items.map(function (p) {
    var card = document.createElement('div');
    card.className = 'msp-card';
    var picture = document.createElement(p.picture ? 'img' : 'div');
    if (p.picture) { picture.src = p.picture; picture.alt = p.name; } else { picture.className = 'msp-nopic'; }
    card.appendChild(picture);
    if (p.featured) { var badge = document.createElement('span'); badge.className = 'msp-badge'; badge.textContent = 'Top'; card.appendChild(badge); }
    var name = document.createElement('div');
    name.className = 'msp-name';
    name.textContent = p.name;
    card.appendChild(name);
    if (config.showPrice !== false) {
      var tag = document.createElement('div');
      tag.className = 'msp-price';
      tag.textContent = money(price(p), p.currency);
      if (p.sale_price != null) { var was = document.createElement('s'); was.textContent = money(p.price, p.currency); tag.appendChild(was); }
      card.appendChild(tag);
    }
    list.appendChild(card);
    return { card: card, name: p.name.toLowerCase() };
  });
  if (config.showSearch) {
    var search = document.createElement('input');
    search.className = 'msp-search';
    search.placeholder = 'Search products';
    search.addEventListener('input', function () {
      var q = search.value.trim().toLowerCase();
      cards.forEach(function (c) { c.card.style.display = c.name.indexOf(q) >= 0 ? '' : 'none'; });
    });
    box.appendChild(search);
  }
  if (!items.length) { var none = document.createElement('p'); none.className = 'msp-none'; none.textContent = 'No products to show yet.'; box.appendChild(none); }
  box.appendChild(list);
  target.innerHTML = '';
  target.appendChild(box);
})();
)js";

} // namespace

namespace products_widget {

QByteArray style() { return QByteArray(kStyle); }

QByteArray script(const Json &products)
{
    // An array from the start, so an empty catalogue still gives the script a list to filter, and
    // it shows its "No products" line.
    Json shown = Json::array();
    for (const Json &row : products) {
        // Inactive rows go out here, before the script cuts the list to its limit (12 unless the
        // page says otherwise), so they take no place among those shown.
        if (models::asBool(models::member(row, "is_active")))
            shown.push_back(shownProduct(row));
    }
    // No name can end the script it stands in.
    const QByteArray data = json::dump(shown).replace("</", "<\\/");
    // The data must come first: the script is a function that runs as soon as it is read, and it
    // uses PRODUCTS at once.
    return "var PRODUCTS = " + data + ";\n" + QByteArray(kScript);
}

} // namespace products_widget
