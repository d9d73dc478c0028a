#pragma once
// The company settings page ("company-settings"): six tabs of cards over one
// settings map. The header's button saves the general values and the menu
// icons (with "company.edit"), whatever tab is shown; every setting card
// saves its own keys at once (with "company.settings.manage"); the "other"
// tab edits the keys no card owns. Each load shows only a spinner, then makes
// every card afresh from the new map, and sets the general values back to
// what it read.
//
// The page always opens on the general tab; each choice of a tab is written
// to the local store (FlavorConfig::storageKey("company_settings_tab")),
// which nothing reads back.

#include "models/company_settings.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class BusyButton;
class CompanySettingsArea;
class QButtonGroup;
class QVBoxLayout;
class StatusView;

class CompanySettingsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit CompanySettingsScreen(QWidget *parent = nullptr);

    CompanySettingsArea *area() const { return area_; }
    QString currentTab() const { return tab_; }
    // Shows the tab's cards (an unknown id shows the general ones) and notes the choice.
    void selectTab(const QString &id);

    // The tab ids, in the order of the tab row.
    static const QStringList &tabIds();
    static QString tabStoreKey();

private:
    void present();
    QWidget *buildContent();
    QWidget *buildHeader();
    QWidget *buildTabBar();
    void showCards();
    QList<QWidget *> cardsOf(const QString &tab);
    QCoro::Task<> save();

    CompanySettingsArea *area_;
    StatusView *status_;
    QVBoxLayout *contentSlot_;
    QWidget *content_ = nullptr;
    QVBoxLayout *cardsSlot_ = nullptr;
    QWidget *cards_ = nullptr;
    BusyButton *save_ = nullptr;
    QButtonGroup *tabs_ = nullptr;
    std::shared_ptr<Json> shownMap_;   // the map the cards were made from
    company_settings::GeneralSettings edits_;   // its currency is the area's
    QString tab_ = QStringLiteral("general");
};
