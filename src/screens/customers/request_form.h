#pragma once
// The form that creates a customer request or edits one: what a contact asks
// for, with its type, priority, status, assignee, desired date, estimated
// value, the channel it came through and the wanted lines.

#include "models/records.h"
#include "screens/customers/record_form_parts.h"

#include <QCoroTask>
#include <optional>

class DateField;
class QLineEdit;
class QPlainTextEdit;
class RequestItemsEditor;

class RequestFormScreen final : public RecordForm
{
    Q_OBJECT
public:
    explicit RequestFormScreen(std::optional<RequestRecord> record, QWidget *parent = nullptr);
    ~RequestFormScreen() override;

protected:
    bool readyToSave() override;
    QCoro::Task<std::optional<QString>> saveInput(std::optional<qint64> id) override;

private:
    RequestInput input() const;
    QWidget *buildBody();

    std::optional<RequestRecord> record_;
    std::optional<qint64> contactId_;
    QString requestType_;
    QString priority_;
    QString sourceChannel_;
    QList<RequestItem> items_;

    CustomerTile *customer_ = nullptr;
    QLineEdit *subject_ = nullptr;
    StatusChoice *status_ = nullptr;
    AssigneeChoice *assignee_ = nullptr;
    DateField *desiredDate_ = nullptr;
    NumberField *estimatedValue_ = nullptr;
    RequestItemsEditor *lines_ = nullptr;
    QPlainTextEdit *description_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
};

namespace record_forms {

// Opens the form in a route up to 800 pixels wide, for a new request when none
// is given; true once the server saved it.
QCoro::Task<bool> openRequestForm(QWidget *parent, std::optional<RequestRecord> record);

} // namespace record_forms
