#pragma once
// The deleted contacts and leads: who created, edited and deleted them and
// when, and their restore; a view over its ContactsArchiveArea.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

struct ArchivedContact;
class ContactsArchiveArea;
class PagingBar;
class QLineEdit;
class ResponsiveTable;
class StatusView;

namespace contacts_archive {

// First and last name, else the e-mail, else the mobile, else "—".
QString nameOf(const ArchivedContact &contact);
// The restore right: any of "contacts.edit", "leads.edit", "customers.edit".
bool canRestore();

} // namespace contacts_archive

class ContactsArchiveScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ContactsArchiveScreen(QWidget *parent = nullptr);

    ContactsArchiveArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }
    // Asks, restores the contact and reloads the list.
    QCoro::Task<> restore(ArchivedContact contact);

private:
    QWidget *buildFilters();
    QWidget *tile(const ArchivedContact &contact);
    void startRestore(const ArchivedContact &contact);
    void present();

    ContactsArchiveArea *area_;
    QLineEdit *search_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    StatusView *body_ = nullptr;
    PagingBar *pager_ = nullptr;
    QList<qint64> restoring_;
};
