/*
 * Serves the editing of one product: loads the stored record and the category choices, sends the
 * form, and uploads or edits pictures. Whether product_ holds a value decides the course. Without
 * one there is no detail to fetch and a save posts to the collection; with one the record is
 * refreshed and a save puts to its own path. Failed loads pass without a message, while saves,
 * uploads and picture edits hand their failure to the caller.
 */
#include "areas/products/product_area.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/fetched.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>

namespace {

const QString kProducts = QStringLiteral("/products");

// Only a 403 qualifies, and the cause may stand in either of two places: the error code in
// capitals, or the body's reason in small letters.
bool isNoCredits(const ApiException &e)
{
    if (e.statusCode != 403)
        return false;
    return e.code.value_or(QString()) == u"NO_CREDITS"
           || (e.body && models::asString(models::member(*e.body, "reason")) == u"no_credits");
}

} // namespace

// A new product has no detail to wait for, so it counts as loaded from the start. The flag reads
// the member product_, which must therefore be declared before detailLoaded_, as members are
// initialised in declaration order.
ProductArea::ProductArea(std::optional<Product> product, QObject *parent)
    : QObject(parent), product_(std::move(product)), detailLoaded_(!product_)
{
}

QCoro::Task<> ProductArea::loadDetail()
{
    if (!product_) {
        detailLoaded_ = true;
        co_return;
    }
    QPointer self(this);
    std::optional<Product> detail = co_await fetchDetail(product_->id);
    if (!self)
        co_return;
    // If the fetch fails, the product given at construction stays. The flag is set either way, so
    // a failure does not leave the detail pending.
    if (detail)
        product_ = std::move(*detail);
    detailLoaded_ = true;
}

QCoro::Task<> ProductArea::loadCategories()
{
    QPointer self(this);
    std::optional<QList<ProductCategory>> categories = co_await fetchCategories();
    // No choices on a refusal; a stored category is still sent.
    if (self && categories)
        categories_ = std::move(*categories);
}

Json ProductArea::body(const ProductInput &input)
{
    Json b = Json::object();
    b["product_name"] = input.name;
    b["sku"] = input.sku;
    b["price"] = input.price;
    b["sale_price"] = models::orNull(input.salePrice);
    b["currency"] = input.currency.isEmpty() ? QStringLiteral("AMD") : input.currency;
    b["stock_quantity"] = input.stockQuantity;
    b["stock_status"] = input.stockStatus;
    b["short_description"] = input.shortDescription;
    b["full_description"] = input.fullDescription;
    b["is_featured"] = input.featured;
    b["is_active"] = input.active;
    b["custom_fields"] = input.customFields;
    // The key is left out when no category is chosen, unlike the sale price and the assignee,
    // whose keys are sent in any case.
    if (input.categoryId)
        b["category_id"] = *input.categoryId;
    b["assigned_to"] = models::orNull(input.assignedTo);
    b["media"] = input.media;
    return b;
}

QCoro::Task<std::optional<QString>> ProductArea::save(ProductInput input)
{
    const Json request = body(input);
    // A product with id 12 goes to /products/12, a new one to /products. The explicit QString
    // gives both branches one type even where string concatenation yields a builder expression.
    const QString path = product_ ? QString(kProducts + QLatin1Char('/') + QString::number(product_->id)) : kProducts;
    co_return co_await api::refusalOf(api::putOrPost(product_.has_value(), path, request));
}

QCoro::Task<Fetched<QStringList>> ProductArea::uploadMedia(QString path)
{
    const QString where = kProducts + QStringLiteral("/upload-media");
    QCoro::Task<Json> upload = ApiClient::instance().uploadFile(where, path, {}, QStringLiteral("files"));
    return api::fetched<QStringList>(std::move(upload), [](const Json &reply) {
        QStringList urls;
        // Entries without an address are skipped, so the result can be shorter than the server's
        // list, or empty, and still be a success.
        for (const Json &file : models::optionalList(reply, "data")) {
            if (const QString url = models::textAt(file, "url"); !url.isEmpty())
                urls.append(url);
        }
        return urls;
    });
}

QCoro::Task<ProductImageEdit> ProductArea::editImage(QString imageUrl, QString prompt)
{
    ProductImageEdit edit;
    Json request = Json::object();
    request["image_url"] = imageUrl;
    request["prompt"] = prompt;
    try {
        const Json reply = co_await ApiClient::instance().post(kProducts + QStringLiteral("/image-edit"), request);
        // This may refer into reply, so the reply has to be a named variable that outlives it. The
        // same holds in fetchDetail.
        const Json &data = models::member(reply, "data");
        edit.url = data.is_object() ? models::asString(models::member(data, "url")) : QString();
        // An answered request without a picture address is still a failure for the caller, and its
        // credits are then not read.
        if (edit.url.isEmpty())
            edit.failure = i18n::tr("pai.error");
        else if (data.is_object())
            edit.credits = models::asDouble(models::member(data, "credits"));
    } catch (const ApiException &e) {
        edit.failure = e.error.isEmpty() ? i18n::tr("pai.error") : e.error;
        // Kept apart from the text so that the caller can tell a lack of credits from other
        // refusals.
        edit.noCredits = isNoCredits(e);
    } catch (const std::exception &) {
        edit.failure = i18n::tr("pai.error");
    }
    co_return edit;
}

// Uses no member of the area, so it can run to its end after the area is gone; loadDetail checks
// for that before storing the result.
QCoro::Task<std::optional<Product>> ProductArea::fetchDetail(qint64 id)
{
    try {
        const Json reply = co_await ApiClient::instance().get(kProducts + QLatin1Char('/') + QString::number(id));
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            co_return Product::fromJson(data);
    } catch (const std::exception &) {
        // A missing product or a failed request: no detail.
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<ProductCategory>>> ProductArea::fetchCategories()
{
    // None stands for a failed request, and loadCategories then keeps what it has. A list without
    // rows is a valid result and is stored.
    const std::optional<Json> reply = co_await api::quietReply(ApiClient::instance().get(kProducts + QStringLiteral("/categories")));
    if (!reply)
        co_return std::nullopt;
    co_return models::objectRows(models::optionalList(*reply, "data"), &ProductCategory::fromJson);
}

QString ProductArea::mediaUrl(const QString &path)
{
    // An empty path stays empty, so a missing picture is not turned into an address.
    return path.isEmpty() ? QString() : ApiClient::instance().publicUrl(path);
}
