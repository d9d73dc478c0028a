#pragma once
// The settings card of AI translation of product texts:
// `product_autotranslate_enabled` and `product_autotranslate_langs`, each
// saved at once; while on, how far the terms are translated in each
// language, a translation run started at once and the terms editor. The
// status is fetched when the card starts switched on, at once after a run
// or an editor's save, and once 9 seconds after each switch change (a timer
// of the card: it goes with the card).

#include "screens/company/settings_card.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <utility>

class AutotranslateArea;
class BusyButton;
class CompanySettingsArea;
class QBoxLayout;
class QLabel;
class QPushButton;
class SwitchListRow;
class ToggleRow;

class AutotranslateCard final : public SettingsCard
{
    Q_OBJECT
public:
    AutotranslateCard(CompanySettingsArea *area, bool canManage, QWidget *parent = nullptr);

    // How long after a switch change the status is fetched (tests shorten it).
    static void setStatusDelay(std::chrono::milliseconds delay);

    AutotranslateArea *terms() const { return terms_; }
    const QStringList &chosen() const { return chosen_; }

    QCoro::Task<> translateNow();
    QCoro::Task<> openEditor();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildLanguages();
    QWidget *buildTerms();
    QCoro::Task<> setEnabled(bool on);
    QCoro::Task<> setLanguage(QString code, bool on);
    void scheduleStatus();
    void loadStatus();
    void reread();
    void present();

    SettingsBinding *settings_;
    AutotranslateArea *terms_;
    bool enabled_ = false;
    QStringList chosen_;
    SwitchListRow *main_ = nullptr;
    QWidget *onPart_ = nullptr;
    QList<std::pair<QString, ToggleRow *>> languageRows_;
    QLabel *statusLine_ = nullptr;
    QPushButton *edit_ = nullptr;
    BusyButton *run_ = nullptr;
    QBoxLayout *termsLine_ = nullptr;
};
