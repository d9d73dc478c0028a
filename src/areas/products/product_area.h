#pragma once
// One product: its stored detail (the catalogue row stands in when it cannot
// be had), the categories its form offers, its save, the upload of its
// pictures and their AI edits, and the public address of a stored file.

#include "api/request_types.h"
#include "models/product.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// What the product form sends.
struct ProductInput {
    QString name;
    QString sku;
    double price = 0.0;
    std::optional<double> salePrice;
    QString currency;                      // "AMD" when blank
    qint64 stockQuantity = 0;
    QString stockStatus;
    QString shortDescription;
    QString fullDescription;
    bool featured = false;
    bool active = false;
    Json customFields = Json::object();    // every value by field name, stored ones included
    std::optional<qint64> categoryId;      // left out when none
    std::optional<qint64> assignedTo;      // null when none
    Json media = Json::array();            // the picture objects in order
};

// The outcome of one AI picture edit.
struct ProductImageEdit {
    QString url;                           // the edited picture's address
    double credits = 0.0;                  // what it cost
    std::optional<QString> failure;        // the text to show in place of a picture
    bool noCredits = false;                // the company has run out: stop the queue
};

class ProductArea final : public QObject
{
    Q_OBJECT
public:
    // `product`: the catalogue row of a stored product; none for a new one.
    explicit ProductArea(std::optional<Product> product, QObject *parent = nullptr);

    // The stored detail of an edit, over the row it started from; completes
    // when it is in (or the row stands in).
    QCoro::Task<> loadDetail();
    // The form's category choices, in the server's order; completes when read.
    QCoro::Task<> loadCategories();

    const std::optional<Product> &product() const { return product_; }
    bool detailLoaded() const { return detailLoaded_; }
    const QList<ProductCategory> &categories() const { return categories_; }

    // POST "/products" for a new product, PUT "/products/<id>" for an edit.
    QCoro::Task<std::optional<QString>> save(ProductInput input);
    static Json body(const ProductInput &input);
    // The stored addresses of an uploaded picture file, or the refusal.
    static QCoro::Task<Fetched<QStringList>> uploadMedia(QString path);
    static QCoro::Task<ProductImageEdit> editImage(QString imageUrl, QString prompt);

    // GET "/products/<id>"; none when it cannot be had, for any reason.
    static QCoro::Task<std::optional<Product>> fetchDetail(qint64 id);
    // GET "/products/categories"; none when refused.
    static QCoro::Task<std::optional<QList<ProductCategory>>> fetchCategories();
    // The address a stored file is shown from; empty for none.
    static QString mediaUrl(const QString &path);
    static QString mediaUrl(const std::optional<QString> &path) { return mediaUrl(path.value_or(QString())); }

private:
    std::optional<Product> product_;
    bool detailLoaded_ = false;
    QList<ProductCategory> categories_;
};
