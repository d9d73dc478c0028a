#pragma once
// The page of one customer: the name with edit and refresh in the top bar, and
// tabs for the overview, the customer's requests, orders, deliveries and
// transactions (each for users allowed to view that kind), the communications
// and the activity. Every load makes the tab views anew, so each list starts
// again from its first page; the selected tab stays selected.

#include "models/contact.h"
#include "models/custom_field.h"
#include "areas/customers/record_kind.h"
#include "models/records.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

struct ActivityEntry;
class CustomerArea;
class PageHeader;
struct RecordRow;
class StatusView;
class QTabWidget;
class QToolButton;

namespace customer_card {

// The tabs a user may see, by id: "overview", "requests", "orders",
// "deliveries", "transactions", "communications", "activity".
QStringList visibleTabs();

// The overview: chips, the financial figures (when a summary is given), the
// contact details, the engagement values and the custom field values.
QWidget *overviewTab(const Contact &contact, const std::optional<CustomerSummary> &summary,
                     const QList<CustomFieldDef> &fieldDefs, QWidget *parent = nullptr);
// A record row of a record tab: its number (else "#" and its id), the day it
// was made and its total in its own currency, or a transaction's type and amount
// (a refund's with a minus).
QString recordTitle(const RecordRow &row);
QString recordSubtitle(const RecordRow &row);
// A row of the activity tab.
QString activityTitle(const ActivityEntry &entry);
QString activitySubtitle(const ActivityEntry &entry);

// Pushes the card over the window for a user who may see a list of it (else says why);
// completes when it is closed.
QCoro::Task<> open(QWidget *context, qint64 contactId);

} // namespace customer_card

class CustomerDetailScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerDetailScreen(qint64 contactId, QWidget *parent = nullptr);

    // Reads the contact, its financial summary and the custom field
    // definitions again, then makes the tabs anew.
    QCoro::Task<> load();

    const std::optional<Contact> &contact() const;
    const std::optional<CustomerSummary> &summary() const;
    bool isLoading() const;
    std::optional<QString> error() const;
    QTabWidget *tabs() const { return tabs_; }

Q_SIGNALS:
    void loaded();

private:
    void present();
    void rebuildTabs();
    QWidget *tabFor(const QString &id);
    QWidget *recordTab(RecordKind kind);
    QWidget *activityTab();
    QCoro::Task<> edit();

    qint64 contactId_;
    CustomerArea *area_;

    PageHeader *header_;
    QToolButton *editButton_;
    StatusView *body_;
    QTabWidget *tabs_;
};
