#pragma once
// The "other" tab's card: every key of the settings map that no card owns,
// with its value. A plain value (text, number, switch, none) is edited as
// text in a dialog; objects and lists are shown only. "Add setting" stores a
// new key, and asks before it replaces one the map already holds. Each save
// reloads the page; the server decides whether it may be written.

#include "screens/company/settings_card.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class CompanySettingsArea;
class QLineEdit;

class FreeSettingsCard final : public SettingsCard
{
    Q_OBJECT
public:
    explicit FreeSettingsCard(CompanySettingsArea *area, QWidget *parent = nullptr);

private:
    QWidget *row(const QString &key, const Json &value);

    CompanySettingsArea *area_;
};

// The dialog of one free value (a key given) or of a new key (none).
class FreeSettingForm final : public FormFrame
{
    Q_OBJECT
public:
    FreeSettingForm(CompanySettingsArea *area, std::optional<QString> key, QWidget *parent = nullptr);

    // The key as it is stored.
    QString key() const;

protected:
    bool readyToSave() override;

private:
    QCoro::Task<bool> confirmReplace();

    CompanySettingsArea *area_;
    std::optional<QString> editedKey_;
    QLineEdit *key_ = nullptr;
    QLineEdit *value_ = nullptr;
};

namespace free_settings {
// Opens the dialog over the window of `context`; completes when it closes.
QCoro::Task<> openForm(QWidget *context, CompanySettingsArea *area, std::optional<QString> key);
} // namespace free_settings
