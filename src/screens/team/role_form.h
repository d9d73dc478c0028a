#pragma once
// The role form: name, key (following the name for a new role until typed),
// description, a template to start from (new roles), and the permission
// editor: the catalogue by category as a grid of check tiles, a search, and
// select or deselect every permission the search leaves visible. Opened by
// the roles page in a form route; it closes with true once saved.

#include "models/roles.h"
#include "widgets/form/form_frame.h"

#include <QHash>
#include <QList>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QVBoxLayout;
class RoleFormArea;

namespace role_form {
// Tiles per row for a section `width` wide: ⌊(w − indent + 12) / 262⌋ in 1..6,
// the indent 44 from 620 px on.
int tileColumns(int width);
int tileIndent(int width);
} // namespace role_form

class RoleFormScreen final : public FormFrame
{
    Q_OBJECT
public:
    RoleFormScreen(std::optional<qint64> roleId, std::optional<qint64> templateId, QWidget *parent = nullptr);

    RoleFormArea *area() const { return area_; }

protected:
    bool readyToSave() override;
    void refused(const QString &text) override;

private:
    void present();
    void showCatalogue();
    QWidget *section(const PermissionCategory &category, const QList<CataloguePermission> &visible);

    RoleFormArea *area_;
    QString query_;
    QLineEdit *name_ = nullptr;
    QLineEdit *key_ = nullptr;
    QTextEdit *description_ = nullptr;
    QComboBox *template_ = nullptr;
    QWidget *templateGroup_ = nullptr;
    QLabel *error_ = nullptr;
    QWidget *fields_ = nullptr;
    QVBoxLayout *catalogueSlot_ = nullptr;
    QWidget *catalogue_ = nullptr;
    QHash<qint64, QList<QCheckBox *>> tiles_;
    bool shownLoaded_ = false;
    int shownTemplates_ = -1;
};
