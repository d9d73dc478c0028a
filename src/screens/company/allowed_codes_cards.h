#pragma once
// The phone countries and the currencies a company allows: a searchable grid
// of switch rows over a fixed table, each with its flag and a star for the
// default. Each change is saved at once, after the card's earlier ones; the
// last allowed entry cannot be switched off, and when the default is switched
// off the first allowed entry becomes the default, saved before the list.
// What the rows show is read from the settings map after every change and
// every refusal.

#include "screens/company/settings_card.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CompanySettingsArea;
class QLineEdit;
class QToolButton;
class ToggleRow;

// One entry of a card's table.
struct AllowedCode {
    QString code;
    QString label;
    QString flag;     // the country code of its flag
};

// What makes a card of allowed codes the countries' or the currencies' one.
struct AllowedCodesKind {
    QString name;            // the card's object name
    QString icon;
    QString titleKey;
    const char *listKey;     // the setting of the allowed list
    const char *defaultKey;  // the setting of the default
    QString minOneKey;       // the refusal shown for the last allowed entry
    QList<AllowedCode> entries;
    std::function<bool(const AllowedCode &, const QString &search)> matches;
    std::function<QStringList(const Json &map)> allowed;
    std::function<QString(const Json &map)> shownDefault;
    // The default a change of the list must keep allowed.
    std::function<QString(const Json &map)> keptDefault;
};

class AllowedCodesCard : public SettingsCard
{
    Q_OBJECT
public:
    AllowedCodesCard(CompanySettingsArea *area, bool canManage, AllowedCodesKind kind, QWidget *parent = nullptr);

    QStringList allowed() const;
    QString shownDefault() const;

protected:
    void present();

private:
    struct Row {
        QString code;
        ToggleRow *row;
        QToolButton *star;
    };

    void toggle(const QString &code, bool on);
    void setDefault(const QString &code);
    void filter(const QString &search);

    AllowedCodesKind kind_;
    SettingsBinding *settings_;
    QList<Row> rows_;
};

class PhoneCountriesCard final : public AllowedCodesCard
{
    Q_OBJECT
public:
    PhoneCountriesCard(CompanySettingsArea *area, bool canManage, QWidget *parent = nullptr);
};

class CurrenciesCard final : public AllowedCodesCard
{
    Q_OBJECT
public:
    CurrenciesCard(CompanySettingsArea *area, bool canManage, QWidget *parent = nullptr);
};
