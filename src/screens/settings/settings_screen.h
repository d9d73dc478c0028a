#pragma once
// The settings page: the signed-in user's card, the interface language, light
// or dark appearance, the desktop options, the company profile, the partner
// access key (partner flavor), the server with a connection test, sign-out.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ProgressSpinner;
class SettingsArea;

class SettingsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr);

    // The outcome of the last connection test, or none before the first.
    std::optional<QString> testMessage() const;
    bool isTesting() const;

private:
    struct ThemeRow {
        bool dark;
        QWidget *row;
        QLabel *title;
        QLabel *mark;
    };

    void build();
    QWidget *addSection(QVBoxLayout *column, const char *headingKey, QWidget *rows);
    QWidget *buildUserCard();
    QWidget *buildLanguageCard(QWidget *parent);
    QWidget *buildThemeCard(QWidget *parent);
    QWidget *buildDesktopCard(QWidget *parent);
    QCheckBox *addSwitchRow(QWidget *frame, const QString &objectName, const char *titleKey, const char *hintKey,
                            bool on);
    QWidget *buildCompanyCard(QWidget *parent);
    QWidget *buildPartnerCard(QWidget *parent);
    QWidget *buildServerCard(QWidget *parent);

    // Every text and mark from the current language, state and test outcome.
    void refresh();
    void refreshUserCard();
    void refreshTestRow();

    QCoro::Task<> resetAccessKey();
    QCoro::Task<> editCompany();

    SettingsArea *area_;
    bool editing_ = false;   // the profile is loading or its sheet is open
    bool notifications_ = true;
    bool launchAtStartup_ = false;

    QList<std::pair<QLabel *, QString>> texts_;   // labels showing one catalogue key
    QLabel *title_;
    QWidget *avatarSlot_;
    QWidget *avatar_ = nullptr;
    QString avatarInitials_;
    QLabel *userName_;
    QLabel *userEmail_;
    QLabel *userCompany_;
    QList<std::pair<QString, QLabel *>> languageChecks_;   // language code, its check mark
    QList<ThemeRow> themeRows_;
    QList<std::pair<QCheckBox *, QLabel *>> switchTitles_;
    QWidget *companySection_;
    QLabel *companyTitle_;
    QLabel *partnerTitle_ = nullptr;
    QToolButton *testButton_;
    ProgressSpinner *testSpinner_;
    QLabel *testMessageLabel_;
    QPushButton *signOut_;
    QLabel *version_;
};
