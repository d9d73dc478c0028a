#pragma once
// The four reference lists, each with what its form sends: product categories
// (with the parent choices, read again after every load), product tags (with a
// search and their counts), contact statuses and lead sources.

#include "areas/reference_lists/reference_list.h"
#include "models/contact_lists.h"
#include "models/product.h"
#include "utils/latest_load.h"

struct CategoryInput {
    QString name;
    std::optional<qint64> parentId;   // none: left out of a new category, null on an edit
    QString description;
    QString imageUrl;
    qint64 sortOrder = 0;
    bool active = true;
};

struct TagInput {
    QString name;
    QString color;
    QString description;
    std::optional<bool> active;       // left out when none (a new tag)
};

struct StatusInput {
    QString name;
    QString type;
    QString color;
    qint64 sortOrder = 0;
    bool isDefault = false;
};

struct LeadSourceInput {
    QString name;
    QString description;
};

class ProductCategoriesArea final : public ReferenceRows<ProductCategory, CategoryInput>
{
    Q_OBJECT
public:
    explicit ProductCategoriesArea(QObject *parent = nullptr);

    // Every category, read after each load of the list; none when that read fails.
    const QList<ProductCategory> &parents() const { return parents_; }
    // A parent left out of a new category, null on an edit.
    Json body(const CategoryInput &input, bool edit) const override;

Q_SIGNALS:
    void parentsChanged();

private:
    QCoro::Task<> loadParents();

    QList<ProductCategory> parents_;
};

class ProductTagsArea final : public ReferenceRows<ProductTag, TagInput>
{
    Q_OBJECT
public:
    explicit ProductTagsArea(QObject *parent = nullptr);

    qint64 total() const { return list().total(); }
    qint64 activeCount() const;
    Json body(const TagInput &input, bool edit) const override;
};

class ContactStatusesArea final : public ReferenceRows<ContactStatusEntry, StatusInput>
{
    Q_OBJECT
public:
    explicit ContactStatusesArea(QObject *parent = nullptr);
    Json body(const StatusInput &input, bool edit) const override;
};

class LeadSourcesArea final : public ReferenceRows<LeadSourceEntry, LeadSourceInput>
{
    Q_OBJECT
public:
    explicit LeadSourcesArea(QObject *parent = nullptr);
    Json body(const LeadSourceInput &input, bool edit) const override;
};
