#pragma once
// The built-in fields of one record kind ("customer", "lead" or "product")
// a company hides: a switch per field for its forms and a small table toggle
// for the kind's tables, each change saved at once as the whole list. After
// every save of a product list the product screens read the settings afresh.

#include "screens/company/settings_card.h"

#include <QList>
#include <QString>
#include <QStringList>

class CompanySettingsArea;
class QToolButton;
class ToggleRow;

class BuiltinFieldsCard final : public SettingsCard
{
    Q_OBJECT
public:
    BuiltinFieldsCard(CompanySettingsArea *area, bool canManage, QString kind, QWidget *parent = nullptr);

    const QStringList &hidden() const { return hidden_; }
    const QStringList &listHidden() const { return listHidden_; }

private:
    struct Row {
        QString key;
        ToggleRow *row;
        QToolButton *table;
    };

    void toggleField(const QString &key, bool shown);
    void toggleListField(const QString &key);
    void save(const QString &settingKey, const QStringList &keys);
    void reread();
    void present();

    QString kind_;
    SettingsBinding *settings_;
    QStringList hidden_;
    QStringList listHidden_;
    QList<Row> rows_;
};
