#pragma once
// The AI keys card of the company settings page: the company's own keys of
// the outside AI providers, each by its last four characters, with pausing,
// editing and deleting, and the dialog that adds or replaces a key. Without
// "company.settings.manage" it only says so and asks the server nothing.
//
// A key typed into the dialog is never shown back: the field starts empty,
// hides what is typed unless asked, and is emptied when the dialog goes.
// "Add Key" shows only while a provider has no key, so a stored key is
// replaced only from its own row.

#include "areas/company/ai_keys_area.h"
#include "models/ai_key.h"
#include "screens/company/settings_card.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class AiKeysSection final : public SettingsCard
{
    Q_OBJECT
public:
    explicit AiKeysSection(bool canManage, QWidget *parent = nullptr);

    AiKeysArea *area() const { return area_; }
    // The dialog for a new key (none) or a stored one; reloads after a save.
    QCoro::Task<> openForm(std::optional<AiKey> existing);

private:
    void present();
    QWidget *keyRow(const AiKey &key);
    QCoro::Task<> toggle(QString provider, bool active);
    QCoro::Task<> remove(AiKey key);

    AiKeysArea *area_;
    bool canManage_;
    QPushButton *add_ = nullptr;
    QVBoxLayout *slot_;
    QWidget *content_ = nullptr;
};

class AiKeyForm final : public FormFrame
{
    Q_OBJECT
public:
    AiKeyForm(AiKeysArea *area, std::optional<AiKey> existing, QString provider, QWidget *parent = nullptr);
    ~AiKeyForm() override;

    QString provider() const { return provider_; }

protected:
    bool readyToSave() override;

private:
    AiKeyInput input() const;
    void showProvider();

    AiKeysArea *area_;
    std::optional<AiKey> existing_;
    QString startProvider_;
    QString provider_;
    QComboBox *providers_ = nullptr;
    QLabel *consoleHint_ = nullptr;
    QLineEdit *key_ = nullptr;
    QLineEdit *model_ = nullptr;
};
