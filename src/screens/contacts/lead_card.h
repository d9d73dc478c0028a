#pragma once
// The card of one contact, as a rule a lead: avatar, name, type and status, the
// contact details, the stored tags and custom values, the recent interactions;
// with edit, convert to customer, delete with a reason and logging a new
// communication. Hosted in a dialog route it draws itself in a DialogShell,
// elsewhere as a page with a title row.
//
// Its data is its LeadArea's: while a reload runs the title and actions keep
// the contact of the last good load.

#include "models/contact.h"
#include "screens/contacts/contact_selection.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class ContactActions;
class DialogShell;
class LeadArea;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class StatusView;

class LeadCard final : public QWidget
{
    Q_OBJECT
public:
    explicit LeadCard(qint64 contactId, QWidget *parent = nullptr);
    ~LeadCard() override;

    LeadArea *area() const { return area_; }
    qint64 contactId() const;
    const std::optional<Contact> &contact() const;
    bool isLoading() const;

    // Reads the contact and its recent interactions again.
    QCoro::Task<> load();

private:
    void present();
    void updateActions();
    QWidget *buildLoaded() const;
    bool mayConvert() const;

    QCoro::Task<> edit();
    QCoro::Task<> remove();
    QCoro::Task<> addInteraction();
    QCoro::Task<> reload();

    LeadArea *area_;

    ContactSelection selection_;   // the convert flow asks for one; it stays empty
    ContactActions *actions_;
    DialogShell *shell_ = nullptr;
    QLabel *pageTitle_ = nullptr;
    QToolButton *editButton_;
    QToolButton *menuButton_;
    QMenu *menu_;
    QPushButton *logButton_;
    StatusView *status_ = nullptr;
    QVBoxLayout *bodySlot_ = nullptr;
    QWidget *body_ = nullptr;
};

namespace lead_card {

// Opens the card for a contact as a dialog over the window of `context`;
// completes when it closes, whichever way.
QCoro::Task<> open(QWidget *context, qint64 contactId);

// The stored value of a contact key decoded: a non-empty text is read as JSON
// (null when it does not parse); any other value as it is.
Json decodedValue(const Json &contactJson, const char *key);

} // namespace lead_card
