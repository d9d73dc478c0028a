#pragma once
// What the order, request, delivery and transaction forms share: the frame
// on the shared form base, number inputs that report a text that reads
// as no number at the field, date boxes, the status choice of configured
// statuses versus built-in words, the assignee choice and the customer tile.

#include "areas/customers/record_kind.h"
#include "models/readers.h"
#include "models/records.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/form/form_frame.h"

#include <QComboBox>
#include <QCoroTask>
#include <QDate>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class ElidedLabel;
class RecordsArea;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct PickedContact;

namespace record_form_parts {

// An object's `id` as decimal text (0 when it reads as no integer).
QString idText(const Json &object);
// The calendar day of a server date as "yyyy-MM-dd" (the UTC day of a value
// that carries a zone); "" when the value is no date.
QString dayText(const Json &value);
QString dayText(const std::optional<QDateTime> &date);

// A request or order as a link offers it: "ORD-12 · Anna Petrosyan" ("#" for
// no number, "—" for no customer).
QString choiceLabel(const RecordChoice &choice);
// The customer a choice names, "—" when it names none.
QString customerOf(const RecordChoice &choice);

// Whether a stored record came with its lines: a record read from a list row
// has none, and saving it would wipe the lines it has on the server.
bool hasLoadedLines(const Json &record);

QLineEdit *lineInput(const char *name, const QString &label, const QString &text, const QString &hint = {});
QPlainTextEdit *multiLineInput(const char *name, const QString &label, const QString &text, int lines);
QComboBox *choiceBox(const char *name, const QString &label);
// `values` in order, then `current` when it is none of them, each shown as
// `label(value)`, with `current` selected.
void fillChoices(QComboBox *box, const QStringList &values, const QString &current,
                 const std::function<QString(const QString &)> &label);

// Opens a form in a dialog route; true once the form closed it after a save.
QCoro::Task<bool> openForm(QWidget *parent, responsive::ContentBuilder build, responsive::FormRouteOptions options);
// The route of the order, request and delivery forms: up to 800 pixels wide.
responsive::FormRouteOptions wideRoute();

} // namespace record_form_parts

// A one-line number input under its caption, and the error line under it.
// Only digits and the point can be typed (digits alone for whole numbers).
class NumberField final : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { decimal, whole };

    NumberField(const char *name, const QString &label, const QString &text, Kind kind = Kind::decimal,
                QWidget *parent = nullptr);

    QLineEdit *edit() const { return edit_; }
    QString text() const;
    bool isBlank() const;
    // The number typed; none when the field is blank or its text is no number.
    std::optional<double> value() const;
    // Shows the error line when the text is no number; true when it is blank or one.
    bool check();

Q_SIGNALS:
    void edited();

private:
    Kind kind_;
    QLineEdit *edit_;
    QLabel *error_;
};

// The days a date picker offers and the day it opens on.
struct DayRange {
    QDate initial;
    QDate first;
    QDate last;
};

// A read-only date box: the day as "yyyy-MM-dd", or "—" while there is none,
// and a calendar icon. A click opens the date picker over `range(text)`.
class DateField final : public QWidget
{
    Q_OBJECT
public:
    using Range = std::function<DayRange(const QString &text)>;

    DateField(const char *name, const QString &label, const QString &text, Range range, QWidget *parent = nullptr);

    QString text() const { return text_; }
    QPushButton *button() const { return button_; }
    // The picker of the request and delivery forms: 1 January of last year to
    // 1 January three years ahead, opening on the field's day (else today).
    static DayRange aroundFieldDay(const QString &text);

Q_SIGNALS:
    void picked(const QString &text);

private:
    QCoro::Task<> pick();
    void display(const QString &text);

    QString text_;
    Range range_;
    QPushButton *button_;
    QLabel *shown_;
};

// The status of a request, order or delivery. While the company's own
// statuses are not loaded it offers the built-in words (control
// "<prefix>-fallback"); once they arrive a fresh control "<prefix>-dyn" offers
// them, and the configured id chosen at that moment stays selected. It shows
// its own caption, the buddy of whichever control it holds.
class StatusChoice final : public QWidget
{
    Q_OBJECT
public:
    StatusChoice(const QString &prefix, QStringList words, QString word, std::optional<QString> configuredId,
                 QWidget *parent = nullptr);

    // Loads the statuses of `entityType`; with `preferred`, a form that has no
    // configured id yet takes the first status of that name (any letter case).
    QCoro::Task<> load(QString entityType, std::optional<QString> preferred);

    bool hasConfigured() const { return !configured_.isEmpty(); }
    QComboBox *box() const { return box_; }
    // What a save sends under `status`: the configured id (none when none is
    // chosen) while configured statuses are loaded, else the word. A stored
    // configured id is kept, unless a word was chosen, while it is not known
    // whether the company has statuses (still loading, or the load failed).
    std::optional<QString> value() const;

private:
    void setConfigured(QList<RecordStatus> statuses, std::optional<QString> preferred);
    void build();

    QString prefix_;
    QStringList words_;
    QString word_;
    bool wordChosen_ = false;
    bool known_ = false;   // the company's statuses were loaded (maybe none)
    std::optional<QString> configuredId_;
    QList<RecordStatus> configured_;
    QWidget *field_ = nullptr;   // the caption over the control
    QComboBox *box_ = nullptr;
};

// "Unassigned", then the company's users; it follows the application state.
// An assignee who is no company user shows no choice and is kept.
class AssigneeChoice final : public QComboBox
{
    Q_OBJECT
public:
    AssigneeChoice(const char *name, std::optional<qint64> assignee, QWidget *parent = nullptr);

    std::optional<qint64> value() const { return assignee_; }

private:
    void fill();

    std::optional<qint64> assignee_;
};

// The card that names the customer (or asks for one) and opens the contact
// picker, limited to `contactType` when one is given.
class CustomerTile final : public QPushButton
{
    Q_OBJECT
public:
    CustomerTile(const char *name, std::optional<QString> contactType, QString customerName,
                 QWidget *parent = nullptr);

    void setCustomerName(const QString &name);

Q_SIGNALS:
    void picked(const PickedContact &contact);

private:
    QCoro::Task<> pick();

    std::optional<QString> contactType_;
    ElidedLabel *name_;
};

// The frame of the order, request, delivery and transaction forms: the save
// of their kind's area (a new record, or the edit of `editId`), and number
// fields checked before a save.
class RecordForm : public FormFrame
{
    Q_OBJECT
protected:
    RecordForm(const char *objectName, RecordKind kind, std::optional<qint64> editId, QWidget *parent);

    RecordsArea *area() const { return area_; }

    // Checks the fields; the first that holds no number gets the focus.
    static bool checkNumbers(const QList<NumberField *> &fields);
    // The area's save of the form's input (a new record, or the edit of `id`).
    virtual QCoro::Task<std::optional<QString>> saveInput(std::optional<qint64> id) = 0;

private:
    RecordsArea *area_;
};
