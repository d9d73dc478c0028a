#pragma once
// The contact statuses page and the lead sources page, with their forms.

#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class EntityListView;

class ContactStatusesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ContactStatusesScreen(QWidget *parent = nullptr);

    EntityListView *list() const { return list_; }

    // "status.typeLead", "status.typeCustomer", else "status.typeBoth", translated.
    static QString typeLabel(const QString &type);
    // The narrow card's line: type, "#" + sort order, the default mark.
    static QString cardSubtitle(const Json &row);

private:
    QCoro::Task<> form(std::optional<Json> row);
    QCoro::Task<> remove(QWidget *context, Json row);

    EntityListView *list_ = nullptr;
};

class LeadSourcesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit LeadSourcesScreen(QWidget *parent = nullptr);

    EntityListView *list() const { return list_; }

private:
    QCoro::Task<> form(std::optional<Json> row);
    QCoro::Task<> remove(QWidget *context, Json row);

    EntityListView *list_ = nullptr;
};
