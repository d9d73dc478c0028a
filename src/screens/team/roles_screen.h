#pragma once
// The company's roles page ("roles-management"): every role with its
// template, users, permissions and creation, its details in a dialog, the
// template gallery, and the role form for a new role, one from a template
// or an existing one. Creating needs "roles.create", editing "roles.edit",
// deleting "roles.delete".

#include "models/roles.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class ResponsiveTable;
class RolesArea;
class RowsPage;

class RolesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit RolesScreen(QWidget *parent = nullptr);

    RolesArea *area() const { return area_; }
    ResponsiveTable *table() const;

    QCoro::Task<> view(RoleRow row);
    QCoro::Task<> openForm(std::optional<qint64> roleId, std::optional<qint64> templateId);
    QCoro::Task<> remove(RoleRow row);
    QCoro::Task<> showTemplates();

private:
    void present();
    QWidget *card(const RoleRow &row);

    RolesArea *area_;
    RowsPage *page_;
};

// The details of one role, with "common.edit" (closing with true) for those who may edit.
class RoleDetailsSheet final : public QWidget
{
    Q_OBJECT
public:
    RoleDetailsSheet(const RoleRow &role, bool mayEdit, QWidget *parent = nullptr);
};

// The template gallery; a card closes it with the template's id.
class RoleTemplatesSheet final : public QWidget
{
    Q_OBJECT
public:
    RoleTemplatesSheet(const QList<RoleTemplate> &templates, QWidget *parent = nullptr);
};
