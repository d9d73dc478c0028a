/*
 * Shows a request in widgets and gathers it again for saving, for both a new record and a stored
 * one. The constructor seeds the plain members first, because buildBody starts its widgets from
 * them. From then on the form's state lives in two places: the customer, type, priority, channel
 * and lines are kept in members that the widgets write to, while the other fields are read from
 * their widgets when input() runs. readyToSave holds the checks, and saveInput hands the gathered
 * input to the area.
 */
#include "screens/customers/request_form.h"

#include "i18n/i18n.h"
#include "screens/customers/record_forms.h"
#include "ui/boxes.h"
#include "utils/detached.h"
#include "widgets/line_items.h"
#include "widgets/pickers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace models;
using namespace record_form_parts;

namespace {


// These codes are what the form saves; the labels shown come from i18n::codeLabel with a prefix
// per list.
const QStringList kRequestTypes{QStringLiteral("product_inquiry"), QStringLiteral("service_request"),
                                QStringLiteral("quote_request"), QStringLiteral("delivery_request"),
                                QStringLiteral("other")};
const QStringList kPriorities{QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"),
                              QStringLiteral("urgent")};
const QStringList kStatusWords{QStringLiteral("pending"), QStringLiteral("approved"), QStringLiteral("rejected"),
                               QStringLiteral("completed"), QStringLiteral("canceled")};
const QStringList kChannels{QStringLiteral("email"), QStringLiteral("phone"), QStringLiteral("website"),
                            QStringLiteral("social_media"), QStringLiteral("in_person"), QStringLiteral("other")};

// A stored value the form offers, else the form's default.
QString offered(const QStringList &values, const QString &value, const QString &fallback)
{
    // The match is exact and case-sensitive: a stored priority of "High" is not in the list and
    // becomes "normal".
    return values.contains(value) ? value : fallback;
}

// The box keeps a reference to target, so target must outlive it; the callers pass members of the
// form.
QComboBox *fixedChoice(const char *name, const QString &label, const QStringList &values, const QString &current,
                       const QString &labelPrefix, QString &target, const QString &fallback)
{
    QComboBox *box = choiceBox(name, label);
    fillChoices(box, values, current,
                [labelPrefix](const QString &value) { return i18n::codeLabel(labelPrefix, value); });
    // QComboBox emits activated only when the user chooses, so filling the box leaves target as it
    // was seeded.
    QObject::connect(box, &QComboBox::activated, box, [box, &target, fallback](int index) {
        const QString value = box->itemData(index).toString();
        target = value.isEmpty() ? fallback : value;
    });
    return box;
}

} // namespace

RequestFormScreen::RequestFormScreen(std::optional<RequestRecord> record, QWidget *parent)
    : RecordForm("requestForm", RecordKind::requests,
                 record ? std::optional<qint64>(record->id) : std::nullopt, parent),
      record_(std::move(record))
{
    // The defaults come first because offered() below takes the member's present value as its
    // fallback.
    requestType_ = QStringLiteral("product_inquiry");
    priority_ = QStringLiteral("normal");
    sourceChannel_ = QStringLiteral("email");
    if (record_) {
        contactId_ = record_->contactId;
        requestType_ = offered(kRequestTypes, record_->requestType, requestType_);
        priority_ = offered(kPriorities, record_->priority, priority_);
        // Unlike type and priority, the channel does not go through offered(): a stored value
        // outside kChannels stays in the member and is sent back unless the user picks another.
        sourceChannel_ = asString(member(record_->raw, "source_channel"), sourceChannel_);
        items_ = record_->items;
    }
    const QString title = record_ ? QString(i18n::tr("common.edit") + QStringLiteral(" · ") + record_->requestNumber)
                                  : i18n::tr("act.newRequest");
    // buildBody needs the members seeded above, and it creates customer_ and status_, which the
    // next two calls use.
    QWidget *body = buildBody();
    setFrame(title, body, customer_);
    // A constructor cannot await, so the load runs detached and the form does not wait for the
    // statuses.
    utils::detached(status_->load(QStringLiteral("request"), std::nullopt), "request statuses");
}

// Members are destroyed before the QWidget base deletes its children, so without this call the
// editor would outlive the list it works on.
RequestFormScreen::~RequestFormScreen()
{
    // The line editor works on items_: it goes first.
    releaseFrame();
}

QWidget *RequestFormScreen::buildBody()
{
    // An empty record lets one code path fill the form in both cases. It is local, so the handlers
    // below must not capture r.
    const RequestRecord empty;
    const RequestRecord &r = record_ ? *record_ : empty;
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 14);

    customer_ = new CustomerTile("requestCustomer", std::nullopt, r.name);
    connect(customer_, &CustomerTile::picked, this, [this](const PickedContact &contact) {
        contactId_ = contact.contactId;
    });
    column->addWidget(customer_);

    const QString subjectLabel = i18n::tr("req.subject") + QStringLiteral(" *");
    subject_ = lineInput("requestSubject", subjectLabel, r.subject.value_or(QString()));
    column->addWidget(ui::labeled(subjectLabel, subject_));

    QComboBox *type = fixedChoice("requestType", i18n::tr("req.type"), kRequestTypes, requestType_,
                                  QStringLiteral("recf.rt."), requestType_, QStringLiteral("product_inquiry"));
    QComboBox *priority = fixedChoice("requestPriority", i18n::tr("recf.priority"), kPriorities, priority_,
                                      QStringLiteral("recf.prio."), priority_, QStringLiteral("normal"));
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("req.type"), type), ui::labeled(i18n::tr("recf.priority"), priority)}));

    // A request carries a status word and, optionally, a numeric status id; the id is passed on as
    // decimal text, so 12 becomes "12".
    const std::optional<qint64> statusId = asIntOrNull(member(r.raw, "status_id"));
    status_ = new StatusChoice(QStringLiteral("req-status"), kStatusWords,
                               offered(kStatusWords, r.status, QStringLiteral("pending")),
                               statusId ? std::optional<QString>(QString::number(*statusId)) : std::nullopt);
    assignee_ = new AssigneeChoice("requestAssignee", asIntOrNull(member(r.raw, "assigned_to")));
    column->addWidget(form::sideBySide({status_, ui::labeled(i18n::tr("recf.assignedTo"), assignee_)}));

    desiredDate_ = new DateField("requestDesiredDate", i18n::tr("req.desiredDate"), dayText(r.desiredDate),
                                 &DateField::aroundFieldDay);
    // A value of zero or less leaves the field empty instead of showing "0".
    estimatedValue_ = new NumberField("requestEstimatedValue", i18n::tr("req.estimatedValue"),
                                      r.estimatedValue > 0 ? record_forms::trimNumber(r.estimatedValue) : QString());
    column->addWidget(form::sideBySide({desiredDate_, estimatedValue_}));

    QComboBox *channel = fixedChoice("requestSourceChannel", i18n::tr("req.sourceChannel"), kChannels, sourceChannel_,
                                     QStringLiteral("recf.sc."), sourceChannel_, QStringLiteral("email"));
    column->addWidget(ui::labeled(i18n::tr("req.sourceChannel"), channel));

    // The editor changes items_ itself, which is why input() can copy that list without asking the
    // editor. The callback is empty because nothing else on this form is derived from the lines.
    lines_ = new RequestItemsEditor(items_, [] {});
    column->addWidget(lines_);

    description_ = multiLineInput("requestDescription", i18n::tr("common.description"), r.description.value_or(QString()), 3);
    column->addWidget(ui::labeled(i18n::tr("common.description"), description_));
    notes_ = multiLineInput("requestNotes", i18n::tr("contacts.notes"), asString(member(r.raw, "notes")), 2);
    column->addWidget(ui::labeled(i18n::tr("contacts.notes"), notes_));
    return body;
}

// The checks stop at the first fault, so the user is told of one problem at a time.
bool RequestFormScreen::readyToSave()
{
    // input() sends items_ whole. With the stored lines not loaded, that list would not reflect
    // them, so an edit is refused before anything else is checked.
    if (record_ && !hasLoadedLines(record_->raw)) {
        toast(i18n::tr("recf.linesNotLoaded"));
        return false;
    }
    if (!contactId_)
        return faultAt(customer_, i18n::tr("rec.pickCustomer"));
    // A subject made only of blanks counts as empty.
    if (subject_->text().trimmed().isEmpty())
        return faultAt(subject_, i18n::tr("validate.required"));
    if (lines_->hasInvalidInput()) {
        toast(i18n::tr("validate.number"));
        return false;
    }
    return checkNumbers({estimatedValue_});
}

// Relies on readyToSave having passed: it copies the present state without checking it again.
RequestInput RequestFormScreen::input() const
{
    RequestInput input;
    input.contactId = contactId_;
    input.requestType = requestType_;
    input.priority = priority_;
    input.desiredDate = desiredDate_->text();
    input.subject = subject_->text();
    input.description = description_->toPlainText();
    input.sourceChannel = sourceChannel_;
    input.estimatedValue = estimatedValue_->value();
    input.assignee = assignee_->value();
    input.status = status_->value();
    input.notes = notes_->toPlainText();
    input.items = items_;
    return input;
}

// Not a coroutine itself: it returns the area's task, with input() gathered at the moment of the
// call.
QCoro::Task<std::optional<QString>> RequestFormScreen::saveInput(std::optional<qint64> id)
{
    return area()->save(input(), id);
}

namespace record_forms {

// The builder captures the record by value, so it does not depend on this function's argument
// still existing when it runs.
QCoro::Task<bool> openRequestForm(QWidget *parent, std::optional<RequestRecord> record)
{
    return record_form_parts::openForm(
        parent, [record](QWidget *host) -> QWidget * { return new RequestFormScreen(record, host); }, wideRoute());
}

} // namespace record_forms
