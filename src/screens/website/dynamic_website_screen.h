#pragma once
// The editor of the company's ready-made website: a spinner while its four
// reads run, a lock for a user without access, the failure with Retry, else
// the header with the one Save and the six numbered tabs over the area's
// state. The first tap on the preview tab saves and renders the home page;
// a save that worked says so, then names the switched-on sections still
// without items.

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class DynamicWebsiteArea;
class FormSave;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class SiteBindings;
class WebPreview;

class DynamicWebsiteScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit DynamicWebsiteScreen(QWidget *parent = nullptr);

    DynamicWebsiteArea *area() const { return area_; }
    // The tab views, in the tab bar's order.
    static constexpr int kPreviewTab = 5;

private:
    void present();
    QWidget *buildContent();
    QWidget *buildHeader();
    QWidget *buildTabs();
    QWidget *reviewTab();
    QWidget *previewTab();
    QPushButton *saveButton(const QString &objectName, const QString &label);
    QPushButton *openSiteButton(const QString &objectName);
    void tabTapped(int index);
    bool valuesReady();
    // The alerts of a save: its refusal, or "saved" and then the sections left empty.
    QCoro::Task<> tellOutcome(std::optional<QString> refusal);
    QCoro::Task<> previewAfterSave();

    DynamicWebsiteArea *area_;
    SiteBindings *bind_;
    FormSave *save_;
    QStackedWidget *stack_;
    QWidget *spinner_ = nullptr;
    QWidget *blocked_ = nullptr;
    QLabel *lockIcon_ = nullptr;
    QLabel *cloudIcon_ = nullptr;
    QLabel *blockedTitle_ = nullptr;
    QLabel *blockedText_ = nullptr;
    QPushButton *retry_ = nullptr;
    QVBoxLayout *contentSlot_ = nullptr;
    QWidget *content_ = nullptr;
    QTabBar *tabBar_ = nullptr;
    QStackedWidget *tabs_ = nullptr;
    WebPreview *preview_ = nullptr;
};
