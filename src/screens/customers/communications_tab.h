#pragma once
// One contact's whole communication history: the entries staff logged or
// scheduled on the server merged with the messages the contact exchanged
// through the company's social accounts, newest first, with search and
// filters, downloads of attachments and recordings, deletion of logged
// entries and logging a new one. A tab of the customer card and the body of
// the contact communications page.

#include "areas/customers/communications_area.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class PageHeader;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace communications {

// The pause after the last keystroke in the search before the history is read again.
inline constexpr int kSearchDelayMs = 350;

QColor typeColor(const QString &actionType);
// How many filter groups stand side by side in a panel this wide.
int filterColumns(int width);

} // namespace communications

class CommunicationsTab final : public QWidget
{
    Q_OBJECT
public:
    explicit CommunicationsTab(qint64 contactId, QWidget *parent = nullptr);
    ~CommunicationsTab() override;

    // Reads both parts again; never fails. The newest load's result is kept.
    QCoro::Task<> load();

    const QList<CommunicationEntry> &entries() const { return area_->entries(); }
    bool isLoading() const { return area_->isLoading(); }
    std::optional<QString> error() const { return area_->error(); }
    const communications::Filters &filters() const { return area_->filters(); }

Q_SIGNALS:
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Changes the filters the next load asks with.
    void editFilters(const std::function<void(communications::Filters &)> &edit);
    QWidget *buildTopRow();
    QWidget *buildFilters();
    void layoutFilters();
    void setDay(std::optional<QString> day);
    void showState();
    QWidget *entryCard(const CommunicationEntry &entry);
    QWidget *scheduleBlock(const CommunicationEntry &entry);
    QWidget *recordingBlock(const CommunicationEntry &entry);
    QWidget *attachmentView(const CommunicationAttachment &attachment);
    QWidget *footer(const CommunicationEntry &entry);

    void reloadSoon();
    QCoro::Task<> pickDay();
    QCoro::Task<> showError(QString message);
    QCoro::Task<> saveServerFile(QString path, QString name);
    // Deletes a logged entry once the question is answered yes.
    QCoro::Task<> remove(qint64 id);
    QCoro::Task<> addLog();

    qint64 contactId_;
    CommunicationsArea *area_;

    QTimer searchTimer_;
    QLineEdit *search_ = nullptr;
    QComboBox *channel_ = nullptr;
    QComboBox *type_ = nullptr;
    QToolButton *day_ = nullptr;
    QToolButton *clearDay_ = nullptr;
    QWidget *filterPanel_ = nullptr;
    QGridLayout *filterGrid_ = nullptr;
    QList<QWidget *> filterGroups_;
    int filterColumns_ = 0;
    QStackedWidget *body_ = nullptr;
    QVBoxLayout *list_ = nullptr;
    QLabel *message_ = nullptr;
};

// A page with the history of one contact; its subtitle names the contact.
class ContactCommunicationsScreen final : public QWidget
{
    Q_OBJECT
public:
    ContactCommunicationsScreen(qint64 contactId, QString displayName, QWidget *parent = nullptr);

    QString subtitle() const;
    CommunicationsTab *tab() const { return tab_; }

Q_SIGNALS:
    void contactInfoLoaded();

private:
    QCoro::Task<> loadContactInfo();

    qint64 contactId_;
    PageHeader *header_;
    CommunicationsTab *tab_;
};

namespace contact_communications {
// Pushes the page over the window for a user who may see a list of the contact (else says
// why); completes when it is closed.
QCoro::Task<> open(QWidget *context, qint64 contactId, QString displayName);
} // namespace contact_communications
