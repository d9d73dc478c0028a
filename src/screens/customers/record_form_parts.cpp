/*
 * Supplies the parts that record edit forms are put together from: text helpers, factories for
 * plain inputs, fields for numbers, dates, status, assignee and customer, and the RecordForm base.
 * The status and assignee controls keep the chosen value in members, because their entries are
 * rebuilt when statuses load or the app state changes. The date field and customer tile run their
 * pickers as detached coroutines and signal only after a real choice. Before a save,
 * RecordForm::checkNumbers() lets each number field mark its own problem and moves the focus to
 * the first bad one.
 */
#include "screens/customers/record_form_parts.h"

#include "areas/customers/records_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/date_time_pickers.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/entity_list.h"
#include "widgets/form/date_time_field.h"
#include "widgets/form/field_problems.h"
#include "widgets/pickers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

using namespace models;

namespace record_form_parts {

QString idText(const Json &object) { return QString::number(asInt(member(object, "id"))); }

QString dayText(const std::optional<QDateTime> &date) { return recordDay(date); }

QString dayText(const Json &value) { return recordDay(asDate(value)); }

QString customerOf(const RecordChoice &choice)
{
    return choice.customerName.isEmpty() ? i18n::kDash : choice.customerName;
}

QString choiceLabel(const RecordChoice &choice)
{
    // Both halves have a fallback, so the label is never empty: "R-12" without a customer gives
    // "R-12 · —", and a choice with neither gives "# · —".
    return choice.number.value_or(QStringLiteral("#")) + QStringLiteral(" · ") + customerOf(choice);
}

// An empty array counts as loaded, meaning the record has no lines; a missing or non-array "items"
// means that the lines are not known.
bool hasLoadedLines(const Json &record) { return member(record, "items").is_array(); }

QLineEdit *lineInput(const char *name, const QString &label, const QString &text, const QString &hint)
{
    // Created without a parent: the caller has to place the input in a layout, which then owns it.
    // The same holds for the two factories below.
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    return edit;
}

QPlainTextEdit *multiLineInput(const char *name, const QString &label, const QString &text, int lines)
{
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label);
    // Tab moves on to the next field instead of typing a tab character, so the form can be walked
    // through by keyboard.
    edit->setTabChangesFocus(true);
    // The height is fixed and longer text scrolls: three lines at a line spacing of 16 give 16 * 3
    // + 22 = 70 pixels.
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * lines + 22);
    return edit;
}

QComboBox *choiceBox(const char *name, const QString &label)
{
    auto *box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(label);
    // Long entries are cut instead of widening the form.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

void fillChoices(QComboBox *box, const QStringList &values, const QString &current,
                 const std::function<QString(const QString &)> &label)
{
    // A stored value that the list no longer offers is added at the end, so that opening and
    // saving a record does not change it: {"low", "high"} with the current value "urgent" gives
    // three entries with the third selected. An empty current value is added in the same way.
    QStringList offered = values;
    if (!offered.contains(current))
        offered.append(current);
    for (const QString &value : std::as_const(offered))
        box->addItem(label(value), value);
    box->setCurrentIndex(box->findData(current));
}

QCoro::Task<bool> openForm(QWidget *parent, responsive::ContentBuilder build, responsive::FormRouteOptions options)
{
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(parent, std::move(build), options);
    // A route closed without a result counts as not saved, so callers get a plain yes or no.
    co_return saved.value_or(false);
}

responsive::FormRouteOptions wideRoute()
{
    responsive::FormRouteOptions options;
    options.maxWidth = 800;
    return options;
}

} // namespace record_form_parts

using namespace record_form_parts;

// ---- NumberField ------------------------------------------------------------

NumberField::NumberField(const char *name, const QString &label, const QString &text, Kind kind, QWidget *parent)
    : QWidget(parent), kind_(kind)
{
    auto *column = ui::bareColumn(this, 5);
    edit_ = lineInput(name, label, text);
    edit_->setInputMethodHints(kind == Kind::whole ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    // The patterns limit typing only. The decimal one admits "1.2.3" or a lone ".", so value()
    // still has to parse the text; neither admits a minus sign. The starting text is set before
    // the validator exists and is not filtered by it.
    static const QRegularExpression decimal(QStringLiteral("[0-9.]*"));
    static const QRegularExpression whole(QStringLiteral("[0-9]*"));
    edit_->setValidator(new QRegularExpressionValidator(kind == Kind::whole ? whole : decimal, edit_));
    QLabel *caption = plainLabel(label, 12.5, QFont::Medium);
    caption->setProperty("kind", QStringLiteral("muted"));
    caption->setBuddy(edit_);
    column->addWidget(caption);
    column->addWidget(edit_);
    error_ = ui::errorLine(QString::fromLatin1(name) + QStringLiteral("Error"));
    // Ties the message line to the input, so that later calls need to name only the input to show
    // or clear a problem.
    form::setProblemLine(edit_, error_);
    column->addWidget(error_);
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        // An old message disappears with the first change; the new text is not judged until
        // check() runs again.
        form::clearProblem(edit_);
        Q_EMIT edited();
    });
}

QString NumberField::text() const { return edit_->text(); }

// value() returns none both for an empty field and for an unreadable one; this tells the two
// apart.
bool NumberField::isBlank() const { return edit_->text().trimmed().isEmpty(); }

std::optional<double> NumberField::value() const
{
    const QString text = edit_->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (kind_ == Kind::whole) {
        bool ok = false;
        // Digits alone can still fail: a number beyond the 64-bit range clears ok and yields none.
        // The result is a double, so whole numbers above 2^53 may lose their last digits.
        const qint64 number = text.toLongLong(&ok);
        return ok ? std::optional<double>(double(number)) : std::nullopt;
    }
    const std::optional<double> number = parseDoubleLiteral(text);
    // An infinite or not-a-number result is treated like unreadable text, so callers get finite
    // values only.
    return number && std::isfinite(*number) ? number : std::nullopt;
}

bool NumberField::check()
{
    // A blank field passes, so a form that requires a number has to test isBlank() as well.
    const bool ok = isBlank() || value().has_value();
    if (ok)
        form::clearProblem(edit_);
    else
        form::showProblem(edit_, i18n::tr("validate.number"));
    return ok;
}

// ---- DateField --------------------------------------------------------------

DateField::DateField(const char *name, const QString &label, const QString &text, Range range, QWidget *parent)
    : QWidget(parent), range_(std::move(range))
{
    auto *column = ui::bareColumn(this, 5);
    button_ = new QPushButton;
    button_->setObjectName(QString::fromLatin1(name));
    button_->setAccessibleName(label);
    // Otherwise Enter in another field of a dialog could press this button and open the calendar.
    button_->setAutoDefault(false);
    button_->setStyleSheet(form::fieldBoxSheet() + QStringLiteral("QPushButton { padding: 0; }"));
    // The button has no text of its own; text and icon are labels laid out inside it. That is why
    // its accessible name and description are set by hand.
    auto *inside = new QHBoxLayout(button_);
    inside->setContentsMargins(12, 0, 10, 0);
    shown_ = plainLabel(QString(), 13.5);
    shown_->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
    inside->addWidget(shown_, 1);
    auto *icon = new QLabel;
    icon->setPixmap(icons::icon(QStringLiteral("calendar_today"), &T::muted).pixmap(17, 17));
    inside->addWidget(icon);
    QLabel *caption = plainLabel(label, 12.5, QFont::Medium);
    caption->setProperty("kind", QStringLiteral("muted"));
    column->addWidget(caption);
    column->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] { utils::detached(pick(), "date field"); });
    display(text);
}

DayRange DateField::aroundFieldDay(const QString &text)
{
    const QDate today = QDate::currentDate();
    // An empty or malformed text gives an invalid date, and the picker then starts on today. The
    // range follows the current year: during 2024 it runs from 1 January 2023 to 1 January 2027.
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return {day.isValid() ? day : today, QDate(today.year() - 1, 1, 1), QDate(today.year() + 3, 1, 1)};
}

void DateField::display(const QString &text)
{
    // text_ keeps the real value, possibly empty; the dash exists only on screen. No signal is
    // sent, so the constructor can use this for the starting text.
    text_ = text;
    shown_->setText(text.isEmpty() ? i18n::kDash : text);
    shown_->setProperty("kind", text.isEmpty() ? QStringLiteral("muted") : QString());
    // Qt does not re-evaluate style sheet rules when a property changes; without unpolish and
    // polish the label would keep its former colour.
    shown_->style()->unpolish(shown_);
    shown_->style()->polish(shown_);
    button_->setAccessibleDescription(shown_->text());
}

QCoro::Task<> DateField::pick()
{
    // The range is asked for on each opening with the current text, so it can depend on what was
    // picked before.
    const DayRange range = range_(text_);
    QPointer self(this);
    const std::optional<QDate> day = co_await pickers::showDatePicker(this, range.initial, range.first, range.last);
    // The form may have closed while the picker was open, and a cancelled picker returns no day.
    // In both cases nothing changes and nothing is signalled.
    if (!self || !day)
        co_return;
    display(day->toString(QStringLiteral("yyyy-MM-dd")));
    Q_EMIT picked(text_);
}

// ---- StatusChoice -----------------------------------------------------------

StatusChoice::StatusChoice(const QString &prefix, QStringList words, QString word,
                           std::optional<QString> configuredId, QWidget *parent)
    : QWidget(parent), prefix_(prefix), words_(std::move(words)), word_(std::move(word)),
      configuredId_(std::move(configuredId))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // No statuses have been loaded yet, so the field starts with the fixed words and is usable
    // before load() answers, or if it fails.
    build();
}

QCoro::Task<> StatusChoice::load(QString entityType, std::optional<QString> preferred)
{
    QPointer self(this);
    Fetched<QList<RecordStatus>> statuses = co_await RecordsArea::loadStatuses(entityType);
    if (!self || !statuses.ok())
        co_return;
    // Set for an empty list too: knowing that the company has no statuses differs from a failed
    // load, and value() relies on that difference.
    known_ = true;
    setConfigured(std::move(statuses.value), preferred);
}

void StatusChoice::setConfigured(QList<RecordStatus> statuses, std::optional<QString> preferred)
{
    if (statuses.isEmpty())
        return;
    configured_ = std::move(statuses);
    // The preferred name matters only when the record brought no id. Letter case is ignored, so
    // "pending" finds "Pending", and the first match wins; without a match nothing is preselected.
    if (preferred && !configuredId_) {
        for (const RecordStatus &status : std::as_const(configured_)) {
            if (status.name.toLower() == preferred->toLower()) {
                configuredId_ = status.id;
                break;
            }
        }
    }
    build();
}

std::optional<QString> StatusChoice::value() const
{
    // With configured statuses the answer is their id, or none if nothing is chosen. If the list
    // never arrived and the user picked no word, the record's id is kept: a record with id "7"
    // still returns "7" after a failed load, but returns the chosen word once one is picked.
    if (hasConfigured() || (!known_ && configuredId_ && !wordChosen_))
        return configuredId_;
    return word_;
}

void StatusChoice::build()
{
    // A fresh control, so the configured one starts from the id chosen now.
    const bool configured = hasConfigured();
    auto *box = choiceBox("", i18n::tr(QStringLiteral("common.status")));
    box->setObjectName(prefix_ + (configured ? QStringLiteral("-dyn") : QStringLiteral("-fallback")));
    if (configured) {
        for (const RecordStatus &status : std::as_const(configured_))
            box->addItem(status.name, status.id);
        // Without an id, or with one missing from the list, the box shows no selection rather than
        // silently suggesting the first status.
        box->setCurrentIndex(configuredId_ ? box->findData(*configuredId_) : -1);
        // activated fires only for a choice by the user, so filling the box and setting its index
        // here cannot overwrite the stored id.
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            configuredId_ = box->itemData(index).toString();
        });
    } else {
        for (const QString &word : std::as_const(words_))
            box->addItem(i18n::tr(QStringLiteral("rec.") + word), word);
        box->setCurrentIndex(box->findData(word_));
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            const QString word = box->itemData(index).toString();
            word_ = word.isEmpty() ? QStringLiteral("pending") : word;
            wordChosen_ = true;
        });
    }
    if (box_) {
        // replaceWidget() hands back the old layout item, which is ours to delete, but not the old
        // box. That stays a child of the field, so it is hidden at once and deleted when the event
        // loop runs.
        delete field_->layout()->replaceWidget(box_, box);
        box_->hide();
        box_->deleteLater();
    } else {
        field_ = ui::labeled(i18n::tr(QStringLiteral("common.status")), box);
        layout()->addWidget(field_);
    }
    // The caption stands beside the control it names: a reader on Linux names a combo box by it.
    if (auto *caption = field_->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        caption->setBuddy(box);
    box_ = box;
}

// ---- AssigneeChoice ---------------------------------------------------------

AssigneeChoice::AssigneeChoice(const char *name, std::optional<qint64> assignee, QWidget *parent)
    : QComboBox(parent), assignee_(assignee)
{
    setObjectName(QString::fromLatin1(name));
    setAccessibleName(i18n::tr("recf.assignedTo"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    fill();
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QVariant id = itemData(index);
        // The "unassigned" entry carries an invalid variant, which is how it becomes none instead
        // of an id of 0.
        assignee_ = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    // The user list can arrive or change after the form has opened, so the entries are filled
    // again on each change of the app state.
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &AssigneeChoice::fill);
}

void AssigneeChoice::fill()
{
    // Clearing and refilling do not emit activated, so assignee_ survives and the selection can be
    // restored from it below.
    clear();
    addItem(i18n::tr("common.unassigned"), QVariant());
    for (const User &user : AppState::companyUsers())
        addItem(user.fullName(), user.id);
    // An assignee who is not among the company's users leaves the box without a selection, while
    // assignee_ keeps the id.
    setCurrentIndex(assignee_ ? findData(*assignee_) : 0);
}

// ---- CustomerTile -----------------------------------------------------------

CustomerTile::CustomerTile(const char *name, std::optional<QString> contactType, QString customerName,
                           QWidget *parent)
    : QPushButton(parent), contactType_(std::move(contactType))
{
    setObjectName(QString::fromLatin1(name));
    setAutoDefault(false);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px;"
                                 " padding: 0; min-height: 52px; text-align: left; }"
                                 "QPushButton:hover, QPushButton:focus { border-color: %3; }")
                      .arg(theme::css(T::card), theme::css(T::border), theme::css(T::accent)));
    auto *row = ui::paddedRow(this, {14, 0, 14, 0}, 12);
    auto *person = new QLabel;
    person->setPixmap(icons::icon(QStringLiteral("person"), &T::accent).pixmap(22, 22));
    row->addWidget(person);
    name_ = new ElidedLabel;
    name_->setObjectName(QString::fromLatin1(name) + QStringLiteral("Name"));
    name_->setFont(theme::font(14, QFont::Medium));
    row->addWidget(name_, 1);
    auto *search = new QLabel;
    search->setPixmap(icons::icon(QStringLiteral("search"), &T::muted).pixmap(20, 20));
    row->addWidget(search);
    setCustomerName(customerName);
    connect(this, &QPushButton::clicked, this, [this] { utils::detached(pick(), "customer tile"); });
}

void CustomerTile::setCustomerName(const QString &name)
{
    // Without a customer the tile shows the prompt to pick one, and the accessible name follows
    // whichever text is shown.
    name_->setText(name.isEmpty() ? i18n::tr("rec.pickCustomer") : name);
    setAccessibleName(name_->text());
}

QCoro::Task<> CustomerTile::pick()
{
    QPointer self(this);
    const std::optional<PickedContact> contact = co_await pickers::pickContact(this, contactType_);
    if (!self || !contact)
        co_return;
    // The name is shown before the signal goes out. Nothing else of the contact is stored here, so
    // whoever listens to picked has to keep it.
    setCustomerName(contact->name);
    Q_EMIT picked(*contact);
}

// ---- RecordForm -------------------------------------------------------------

RecordForm::RecordForm(const char *objectName, RecordKind kind, std::optional<qint64> editId, QWidget *parent)
    : FormFrame(objectName, [this, editId] { return saveInput(editId); }, editId.has_value(), parent),
      area_(new RecordsArea(kind, this))
{
}

bool RecordForm::checkNumbers(const QList<NumberField *> &fields)
{
    NumberField *firstBad = nullptr;
    for (NumberField *field : fields) {
        // check() has to stand first in the condition: with the operands swapped, fields after the
        // first bad one would not be checked and would show no message. For good, bad, bad, two
        // messages appear and the focus goes to the second field.
        if (!field->check() && !firstBad)
            firstBad = field;
    }
    if (firstBad)
        form::focusProblem(firstBad->edit());
    return !firstBad;
}
