#pragma once
// A new product from a listing of the Olzar classifieds marketplace: the item
// page address of what the user typed, the listing read from what the page
// script returned, its attribute tiles mapped onto the product custom fields,
// its images fetched from the marketplace (with a browser's headers and none of
// our credentials) and stored on our server, and the prefill of the product form.

#include "models/custom_field.h"
#include "utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

// Declared, not included: the pure half of this class also builds without QCoro.
namespace QCoro {
template <typename T>
class Task;
} // namespace QCoro

// One attribute tile of a listing page.
struct ListingAttr {
    QString key;     // the tile's icon name, may end in "_0" or "_1"; empty without one
    QString label;   // trimmed
    QString value;   // trimmed
};

// One listing as read from its page.
struct OnlineListing {
    QString title;                 // trimmed, never empty
    std::optional<double> price;
    QString currency;              // upper case, "AMD" when the page gives none
    QString description;
    QString location;
    QString code;                  // the marketplace's own listing code
    QStringList images;            // absolute, in gallery order, no duplicates
    QList<ListingAttr> attrs;
};

// The data of a new product taken from a listing.
struct ProductPrefill {
    QString name;
    QString code;                  // goes into the SKU
    std::optional<double> price;
    QString currency;
    QString location;              // goes into the short description
    QString description;           // with the attribute lines no custom field took
    QList<Json> media;             // media entries of the uploaded images, in order
    Json customFields = Json::object();   // by "field_name"
};

class OlzarImport final
{
public:
    OlzarImport() = delete;

    // The marketplace's hosts; each may carry a port. Settings ("olzar.wwwHost",
    // "olzar.staticHost", "olzar.imageHost", "olzar.adHost"), else the real ones;
    // KELO_OLZAR_ORIGIN ("http://host:port") puts a local stand-in in place of them all.
    struct Hosts {
        QString scheme;         // of the item pages and the home page: "https" or "http"
        QString www;
        QString staticImages;   // where listing pages take their images from
        QString images;         // the full-size images
        QString ads;
    };
    static Hosts hosts();
    // The scheme, "://", the www host and "/".
    static QString homePage();

    // The canonical item page address of a listing number or item address; none otherwise.
    static std::optional<QString> normalizeUrl(const QString &typed);
    // A page script's answer longer than this is no listing page's: it is refused unread.
    static constexpr qsizetype kMaxScriptResultBytes = 4 * 1024 * 1024;
    // The object a page script returned, possibly as JSON text (decoded up to
    // three times); none for a text past kMaxScriptResultBytes.
    static std::optional<Json> decodeScriptResult(const Json &raw);
    // None until the page shows a complete listing; a malformed image or tile list throws.
    static std::optional<OnlineListing> listingFromMap(const Json &map);

    struct AttrMapping {
        Json values = Json::object();   // by "field_name"
        QStringList leftover;           // the tiles no field took, as lines
    };
    static AttrMapping mapAttributes(const QList<ListingAttr> &attrs, const QList<CustomFieldDef> &defs);
    static ProductPrefill buildPrefill(const OnlineListing &listing, QList<Json> media, Json customFields,
                                       const QStringList &leftover);

    // Called with (done, total) before each image and once at the end.
    using Progress = std::function<void(int done, int total)>;
    // The media entries of the images that came through, one image at a time; never throws.
    static QCoro::Task<QList<Json>> transferImages(OnlineListing listing, Progress progress);
    // (bytes, "jpg" or "png") from the first candidate address that gives a picture; WebP comes as PNG.
    static QCoro::Task<std::optional<std::pair<QByteArray, QString>>> downloadImage(QString url);
    // The stored address of the uploaded picture, or none.
    static QCoro::Task<std::optional<QString>> uploadImage(QByteArray bytes, QString extension, int index);

    // The addresses downloadImage tries for `url`, in order.
    static QStringList candidates(const QString &url);
    // The first frame of a picture as PNG; throws when it cannot be decoded or encoded.
    static QByteArray toPng(const QByteArray &bytes);
    // A tile's value as `def` takes it, or none.
    static std::optional<Json> convertFor(const CustomFieldDef &def, const QString &value);
    static QString norm(const QString &text) { return text.toLower().trimmed(); }

private:
    static QCoro::Task<std::optional<std::pair<QByteArray, QString>>> fetchCandidate(QString url);
};
