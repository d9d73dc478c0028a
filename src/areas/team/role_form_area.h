#pragma once
// The role form's data: the permission catalogue, the templates (for a new
// role), the role being edited, what the form holds (name, key, description,
// the chosen template and the ordered set of granted permissions) and the
// save. A new role's key follows its name until the key is typed into; a
// template fills only what is blank and only adds permissions. Editing a
// role sends its name, description and permissions: the key is never sent,
// so a role stored without one can still be edited.

#include "models/roles.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// Why a save did not start: the alert's title and message.
struct RoleFault {
    QString title;
    QString message;
};

class RoleFormArea final : public QObject
{
    Q_OBJECT
public:
    RoleFormArea(std::optional<qint64> roleId, std::optional<qint64> templateId, QObject *parent = nullptr);

    bool isEdit() const { return roleId_.has_value(); }
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    const QList<PermissionCategory> &categories() const { return categories_; }
    const QList<RoleTemplate> &templates() const { return templates_; }
    std::optional<qint64> selectedTemplateId() const { return selectedTemplateId_; }

    const QString &name() const { return name_; }
    const QString &key() const { return key_; }
    const QString &description() const { return description_; }
    // A new role's key follows the name while the key was never typed into.
    void setName(const QString &name);
    void setKey(const QString &key);
    void setDescription(const QString &description) { description_ = description; }

    const QList<qint64> &selectedIds() const { return selected_; }
    bool isSelected(qint64 id) const { return selected_.contains(id); }
    void toggle(qint64 id);
    void select(const QList<qint64> &ids, bool on);
    // The category's permissions that `query` leaves visible (label or key, any case).
    static QList<CataloguePermission> visible(const PermissionCategory &category, const QString &query);
    QList<qint64> allVisibleIds(const QString &query) const;

    // Lower case, every run of characters other than a-z and 0-9 as one "_", none at the ends.
    static QString slug(const QString &text);
    // The key a new role is sent with: the slug of the key (else of the
    // name), else "role_" and the time in milliseconds.
    QString keyOrFallback() const;
    std::optional<QString> selectedTemplateKey() const;

    // The catalogue, then the templates and the start template (new role), or the role (edit).
    QCoro::Task<> load();
    void start();
    // Chooses a template: fills what is blank, then adds its permissions.
    // `uniqueKey`: the key gets "_" and four digits of the time (a gallery pick).
    QCoro::Task<> applyTemplate(std::optional<qint64> templateId, bool uniqueKey = false);

    // What stops a save before it is sent, or none.
    std::optional<RoleFault> fault() const;
    Json body() const;
    QCoro::Task<std::optional<QString>> save();

Q_SIGNALS:
    void changed();

private:
    std::optional<qint64> roleId_;
    std::optional<qint64> startTemplateId_;
    bool loading_ = true;
    std::optional<QString> error_;
    QList<PermissionCategory> categories_;
    QList<RoleTemplate> templates_;
    std::optional<qint64> selectedTemplateId_;
    QString name_;
    QString key_;
    QString description_;
    bool keyTouched_ = false;
    QList<qint64> selected_;   // in the order added
};
