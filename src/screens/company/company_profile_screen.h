#pragma once
// The company profile page ("company-profile"): the company's basic data, the
// AI knowledge base with its live size against the server's limits, a preview
// of the logo, the story texts in three collapsible cards and the
// subscription, shown only. One save writes the profile and then the story
// texts; with "company.edit" only, else every field is read-only. After a
// save the form keeps what was typed.
//
// When the story texts cannot be loaded their cards say so with a retry and
// their fields stay locked: a save then leaves them out rather than blank them.

#include "models/company_profile.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

class BusyButton;
class CompanyProfileArea;
class GrowingTextEdit;
class NetworkImage;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class StatusView;

class CompanyProfileScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit CompanyProfileScreen(QWidget *parent = nullptr);

    CompanyProfileArea *area() const { return area_; }

    // What the form holds now.
    CompanyProfile profileInput() const;
    CompanyAbout aboutInput() const;
    QCoro::Task<> save();

private:
    QWidget *buildContent();
    QWidget *buildHeader();
    QWidget *buildBasicCard();
    QWidget *buildKnowledgeCard();
    QWidget *buildLogoCard();
    QWidget *buildStoryCards();
    QWidget *buildSubscriptionCard();
    BusyButton *saveButton(const QString &objectName);
    QLineEdit *lineField(const QString &objectName, const QString &placeholder = QString());
    GrowingTextEdit *textField(const QString &objectName, const QString &placeholder, int minLines, int maxLines);

    void fill();
    void fillAbout();
    void present();
    void refreshCounter();
    void refreshLogo();
    void refreshStory();
    void refreshSubscription();

    CompanyProfileArea *area_;
    StatusView *status_;
    bool editable_ = false;

    QLineEdit *name_ = nullptr;
    QLineEdit *industry_ = nullptr;
    QLineEdit *website_ = nullptr;
    QLineEdit *logo_ = nullptr;
    QComboBox *timezone_ = nullptr;
    QComboBox *language_ = nullptr;
    GrowingTextEdit *knowledge_ = nullptr;
    QLabel *counter_ = nullptr;
    QLabel *counterNote_ = nullptr;
    QFrame *logoCard_ = nullptr;
    NetworkImage *logoImage_ = nullptr;
    QWidget *storyProblem_ = nullptr;
    QLabel *storyProblemText_ = nullptr;
    GrowingTextEdit *aboutText_ = nullptr;
    GrowingTextEdit *mission_ = nullptr;
    GrowingTextEdit *vision_ = nullptr;
    QLineEdit *foundingYear_ = nullptr;
    QLineEdit *founders_ = nullptr;
    GrowingTextEdit *history_ = nullptr;
    GrowingTextEdit *values_ = nullptr;
    QLabel *plan_ = nullptr;
    QWidget *statusSlot_ = nullptr;
    QLabel *slug_ = nullptr;
    QLabel *created_ = nullptr;
    QList<BusyButton *> saveButtons_;
};

namespace company_profile {
// The time zones the page offers (value, label key), in order.
const QList<std::pair<QString, QString>> &timeZones();
// The languages (value, label shown as it is), in order.
const QList<std::pair<QString, QString>> &languages();
} // namespace company_profile
