/*
 * Shows the form that creates or edits a contact and reports whether it was saved. The form keeps
 * the type, status and lead source in members of its own and uses the drop-downs only to show and
 * change them, so lists that load late or lack a stored id do not lose it. A save first passes the
 * local checks, then a duplicate check on the server that can stop it or ask, and only then
 * collects the inputs into one request. Helpers above the form build the duplicate texts, the row
 * that stacks when narrow, and the picker that keeps assignees in order.
 */
#include "screens/contacts/contact_form.h"

#include "areas/contacts/contact_requests.h"
#include "custom_fields/controller.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/custom_field.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "utils/validators.h"
#include "widgets/app_dialog.h"
#include "widgets/form/custom_fields_section.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_frame.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <algorithm>

using namespace models;

namespace {

constexpr int kPairBreak = 480;          // two inputs side by side from this width on
constexpr int kConsentBreak = 470;       // the three consents side by side from this width on
constexpr int kAssigneeListHeight = 220;
constexpr int kAssigneeRowHeight = 44;


// Puts each value in at the first "{name}" of the template only, so a value
// that itself holds a placeholder (a contact named "{more}") stays as it is.
QString fillOnce(const QString &tmpl, const QList<std::pair<QString, QString>> &values)
{
    // One placeholder found in the template: where it starts, how long it is with its braces, and
    // what replaces it.
    struct Hit {
        qsizetype at;
        qsizetype length;
        QString value;
    };
    QList<Hit> hits;
    // Every search runs on the untouched template, before anything is put in. A name that the
    // template lacks is left out without a complaint, so translations may omit one.
    for (const auto &[name, value] : values) {
        const QString token = QLatin1Char('{') + name + QLatin1Char('}');
        const qsizetype at = tmpl.indexOf(token);
        if (at >= 0)
            hits.append({at, token.size(), value});
    }
    // The values may be listed in another order than their places in the text, but the copying
    // below runs from left to right.
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.at < b.at; });
    QString out;
    qsizetype from = 0;
    // For "{name} exists{more}" with "Ann" and " +1" the hits are at 0 and 13. The first round
    // adds "Ann" and moves to 6, the second adds " exists" and " +1" and moves to 19, the end of
    // the template.
    for (const Hit &hit : hits) {
        out += tmpl.mid(from, hit.at - from) + hit.value;
        from = hit.at + hit.length;
    }
    return out + tmpl.mid(from);
}

// "Ann Bee (Customer)"; "—" stands for a match without a name.
QString matchName(const Contact &match)
{
    // Trimming removes the joining blank when one of the names is missing, and leaves an empty
    // string when both are.
    QString label = QString(match.firstName + QLatin1Char(' ') + match.lastName).trimmed();
    if (label.isEmpty())
        label = i18n::kDash;
    // Any type other than "customer" is labelled as a lead.
    const bool customer = match.contactType == u"customer";
    return label + QStringLiteral(" (") + i18n::tr(customer ? "contacts.customer" : "contacts.lead") + QLatin1Char(')');
}

QString blockedMessage(const QList<Contact> &blocking)
{
    // Names only the first match; the list must not be empty, which guardDuplicate() tests before
    // the call.
    return fillOnce(i18n::tr("c2.dupBlockedMsg"), {{QStringLiteral("name"), matchName(blocking.first())}});
}

QString warningMessage(const QList<Contact> &warning)
{
    // Counts the matches beyond the one that is named: three matches give "2" here. A single match
    // gives an empty string, so "{more}" vanishes from the message. The list must not be empty.
    const QString more = warning.size() == 1
                             ? QString()
                             : fillOnce(i18n::tr("c2.dupMore"), {{QStringLiteral("n"), QString::number(warning.size() - 1)}});
    return fillOnce(i18n::tr("c2.dupWarnMsg"),
                    {{QStringLiteral("name"), matchName(warning.first())}, {QStringLiteral("more"), more}});
}

app_dialog::AlertOptions blockedOptions()
{
    app_dialog::AlertOptions options;
    options.type = ConfirmType::error;
    return options;
}

// ---- Assignees ------------------------------------------------------------------

QString assigneeName(qint64 id, const QList<User> &users)
{
    for (const User &user : users) {
        if (user.id == id)
            return user.fullName();
    }
    // Covers an assignee who is not among the given users, or users that have not been loaded yet:
    // id 42 becomes "#42".
    return QStringLiteral("#") + QString::number(id);
}

// Names at most two assignees and counts the rest: five ids give "Ann, Bob +3". The order of the
// ids is kept, so the primary one comes first.
QString assigneeLabel(const QList<qint64> &ids, const QList<User> &users)
{
    if (ids.isEmpty())
        return i18n::tr("common.unassigned");
    QStringList names;
    for (qsizetype i = 0; i < qMin<qsizetype>(2, ids.size()); ++i)
        names.append(assigneeName(ids.at(i), users));
    QString label = names.join(QStringLiteral(", "));
    if (ids.size() > 2)
        label += QStringLiteral(" +") + QString::number(ids.size() - 2);
    return label;
}

// The first character, a whole surrogate pair when it is one.
QString firstChar(const QString &word)
{
    // Cutting a pair after one unit would leave half a character. The size is tested first, which
    // also keeps at(0) away from an empty word.
    return word.left(word.size() > 1 && word.at(0).isHighSurrogate() ? 2 : 1);
}

// Takes the first and last parts only: "Ann Mary Bee" gives "AB" and "ann" gives "A". A name of
// nothing but blanks gives "#".
QString assigneeInitials(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList parts = name.split(blanks, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("#");
    QString initials = firstChar(parts.first());
    if (parts.size() > 1)
        initials += firstChar(parts.last());
    return initials.toUpper();
}

// Empty as long as there is no bootstrap data; the form asks again whenever the app state reports
// a change.
QList<ContactStatus> contactStatuses()
{
    const AppState *state = AppState::instance();
    return state && state->bootstrap() ? state->bootstrap()->contactStatuses : QList<ContactStatus>();
}

// ---- Small views ----------------------------------------------------------------

// Cells side by side in equal widths, aligned at the top, once the row is at
// least so wide and every cell fits; stacked otherwise. Its minimum width is
// the stacked one, so long texts never push the form wider than its dialog.
class ResponsiveRow final : public QWidget
{
public:
    // Adding the cells to the layout makes them children of this row; cells_ keeps the pointers
    // only for measuring.
    ResponsiveRow(int breakWidth, const QList<QWidget *> &cells, int spacing) : breakWidth_(breakWidth), cells_(cells)
    {
        // Starts stacked; the first resize picks the direction that fits the real width.
        layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(spacing);
        for (QWidget *cell : cells)
            layout_->addWidget(cell, 1, Qt::AlignTop);
    }

    // Side by side, the layout itself would ask for the sum of the cells, and a parent respecting
    // that could never make the row narrow enough to stack again. The widest cell is the limit
    // instead: cells of 150 and 180 give 180. The height still comes from the layout as it stands.
    QSize minimumSizeHint() const override
    {
        int width = 0;
        for (const QWidget *cell : cells_)
            width = qMax(width, cell->minimumSizeHint().width());
        return {width, QWidget::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const auto direction = fitsSideBySide(width()) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (layout_->direction() != direction)
            layout_->setDirection(direction);
    }

private:
    // Both conditions must hold. With a break width of 480 and 14 between the cells, two cells of
    // 200 need 414 and fit at 480, while two of 240 need 494 and stay stacked until the row is
    // that wide.
    bool fitsSideBySide(int width) const
    {
        if (width < breakWidth_)
            return false;
        // There is one gap fewer than there are cells.
        int needed = layout_->spacing() * int(cells_.size() - 1);
        for (const QWidget *cell : cells_)
            needed += cell->minimumSizeHint().width();
        return needed <= width;
    }

    int breakWidth_;
    QList<QWidget *> cells_;
    QBoxLayout *layout_;
};

// One user of the assignee list: initials, name, the primary badge, a tick.
class AssigneeRow final : public QPushButton
{
public:
    AssigneeRow(qint64 id, const QString &name, QWidget *parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("assigneeRow_") + QString::number(id));
        setAccessibleName(name);
        // A click flips the checked state by itself; showState() then sets it again from the
        // picker's ids, which are what counts.
        setCheckable(true);
        // Push buttons in a QDialog are auto-default otherwise and could answer the Enter key in
        // place of the form's main button.
        setAutoDefault(false);
        setFixedHeight(kAssigneeRowHeight);
        setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 8px;"
                                     " padding: 0; min-height: %2px; max-height: %2px; }"
                                     "QPushButton:hover { background: %1; }")
                          .arg(theme::css(QColor(T::text.red(), T::text.green(), T::text.blue(), 20)))
                          .arg(kAssigneeRowHeight));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(10);
        avatar_ = plainLabel(assigneeInitials(name), 11.5, QFont::DemiBold);
        avatar_->setObjectName(QStringLiteral("assigneeInitials"));
        avatar_->setFixedSize(28, 28);
        avatar_->setAlignment(Qt::AlignCenter);
        row->addWidget(avatar_);
        auto *label = new ElidedLabel(name);
        label->setObjectName(QStringLiteral("assigneeName"));
        label->setFont(theme::font(13.5));
        row->addWidget(label, 1);
        badge_ = plainLabel(i18n::tr("c2.assigneePrimary"), 10.5, QFont::DemiBold);
        badge_->setObjectName(QStringLiteral("assigneePrimary"));
        badge_->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 6px; padding: 1px 6px;")
                                  .arg(theme::css(T::accent)));
        row->addWidget(badge_, 0, Qt::AlignVCenter);
        tick_ = new QLabel;
        tick_->setObjectName(QStringLiteral("assigneeTick"));
        tick_->setPixmap(icons::icon(QStringLiteral("check"), &T::accent).pixmap(18, 18));
        // A hidden tick keeps its space, so the name and the badge do not shift when a row is
        // ticked or unticked.
        QSizePolicy keep = tick_->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        tick_->setSizePolicy(keep);
        row->addWidget(tick_);
    }

    // Draws what the picker decided and keeps no state of its own beyond the checked flag. The
    // avatar is filled for a chosen user and outlined for the others.
    void showState(bool selected, bool primary)
    {
        setChecked(selected);
        badge_->setVisible(primary);
        tick_->setVisible(selected);
        avatar_->setStyleSheet(
            selected ? QStringLiteral("background: %1; color: #ffffff; border-radius: 14px;").arg(theme::css(T::accent))
                     : QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 14px;")
                           .arg(theme::css(T::field), theme::css(T::text), theme::css(T::border)));
    }

private:
    QLabel *avatar_;
    QLabel *badge_;
    QLabel *tick_;
};

// The assignees in their order (the first is the primary one): a closed field
// that opens a list of the company's users, and a hint under it.
class AssigneePicker final : public QWidget
{
public:
    // Ids without a matching user are accepted. The list starts closed, and its rows are built
    // only when it is first opened.
    AssigneePicker(QList<qint64> ids, QList<User> users, QWidget *parent = nullptr)
        : QWidget(parent), ids_(std::move(ids)), users_(std::move(users))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);

        field_ = new QPushButton;
        field_->setObjectName(QStringLiteral("contactAssignees"));
        field_->setAccessibleName(i18n::tr("contacts.assignedTo"));
        field_->setAutoDefault(false);
        field_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 9px;"
                                             " padding: 0; min-height: 38px; }"
                                             "QPushButton:focus { border-color: %3; }")
                                  .arg(theme::css(T::field), theme::css(T::border), theme::css(T::accent)));
        auto *inside = new QHBoxLayout(field_);
        inside->setContentsMargins(12, 0, 8, 0);
        label_ = new ElidedLabel;
        label_->setObjectName(QStringLiteral("contactAssigneesLabel"));
        inside->addWidget(label_, 1);
        arrow_ = new QLabel;
        inside->addWidget(arrow_);
        // Closing only hides the list; its rows stay for the next opening.
        connect(field_, &QPushButton::clicked, this, [this] {
            open_ = !open_;
            refresh();
        });
        column->addWidget(field_);

        list_ = new QScrollArea;
        list_->setObjectName(QStringLiteral("contactAssigneeList"));
        list_->setWidgetResizable(true);
        list_->setFrameShape(QFrame::NoFrame);
        auto *rows = new QWidget;
        rowLayout_ = new QVBoxLayout(rows);
        rowLayout_->setContentsMargins(0, 4, 0, 4);
        rowLayout_->setSpacing(0);
        list_->setWidget(rows);
        list_->setVisible(false);
        column->addWidget(list_);

        QLabel *hint = plainLabel(i18n::tr("c2.assigneesHint"), 11.5);
        hint->setProperty("kind", QStringLiteral("muted"));
        hint->setWordWrap(true);
        column->addWidget(hint);
        refresh();
    }

    const QList<qint64> &ids() const { return ids_; }

    // Replaces the users but leaves the choice alone: someone who is no longer among them stays
    // assigned until unticked.
    void setUsers(QList<User> users)
    {
        users_ = std::move(users);
        refresh();
    }

private:
    // A newly ticked user goes to the end, and unticking the primary one makes the next one
    // primary. From 5, 7 a click on 5 gives 7, and another click on 5 gives 7, 5.
    void toggle(qint64 id)
    {
        if (!ids_.removeOne(id))
            ids_.append(id);
        refresh();
    }

    // Every company user in the company's order, then the chosen ids that
    // belong to no user, in the order chosen.
    QList<qint64> rowIds() const
    {
        QList<qint64> ids;
        for (const User &user : users_)
            ids.append(user.id);
        // Without this second pass an assignee outside the company's list would have no row and
        // could not be unticked. The test also keeps a chosen user from appearing twice.
        for (qint64 id : ids_) {
            if (!ids.contains(id))
                ids.append(id);
        }
        return ids;
    }

    // Brings the view in line with ids_, users_ and open_; whatever changes one of them has to end
    // with this call. While the list is closed only the field itself is updated.
    void refresh()
    {
        label_->setText(assigneeLabel(ids_, users_));
        // The accessible name stays the field's title, so the chosen people are told to screen
        // readers through the description.
        field_->setAccessibleDescription(label_->text());
        arrow_->setPixmap(icons::icon(open_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), &T::muted)
                              .pixmap(20, 20));
        list_->setVisible(open_);
        if (!open_)
            return;
        const QList<qint64> wanted = rowIds();
        // Ticking a company user leaves the ids and their order as they were, so the rows are kept
        // and only redrawn. Unticking an id that belongs to no user takes its row away, which
        // needs a rebuild.
        if (wanted != shownIds_)
            rebuildRows(wanted);
        for (AssigneeRow *row : std::as_const(rows_)) {
            const qint64 id = row->property("userId").toLongLong();
            // The emptiness test comes first because first() must not be called on an empty list.
            row->showState(ids_.contains(id), !ids_.isEmpty() && ids_.first() == id);
        }
    }

    // A row may be the one whose click led here: old rows go later.
    void rebuildRows(const QList<qint64> &ids)
    {
        for (AssigneeRow *row : std::as_const(rows_)) {
            rowLayout_->removeWidget(row);
            // The row lives on until the event loop deletes it, so it is hidden now; otherwise it
            // could still be seen among the new ones.
            row->hide();
            row->deleteLater();
        }
        rows_.clear();
        for (qint64 id : ids) {
            auto *row = new AssigneeRow(id, assigneeName(id, users_), list_->widget());
            row->setProperty("userId", id);
            // The id is captured by value, so the click does not depend on the row's place in the
            // list.
            connect(row, &QPushButton::clicked, this, [this, id] { toggle(id); });
            rowLayout_->addWidget(row);
            rows_.append(row);
        }
        shownIds_ = ids;
        const QMargins margins = rowLayout_->contentsMargins();
        // Grows with the rows up to the limit and scrolls beyond it. Four rows take 4 * 44 + 8 =
        // 184; five would take 228 and are held at 220.
        list_->setFixedHeight(qMin(kAssigneeListHeight, int(rows_.size()) * kAssigneeRowHeight + margins.top()
                                                            + margins.bottom()));
    }

    QList<qint64> ids_;
    QList<User> users_;
    QList<qint64> shownIds_;
    QList<AssigneeRow *> rows_;
    bool open_ = false;
    QPushButton *field_;
    ElidedLabel *label_;
    QLabel *arrow_;
    QScrollArea *list_;
    QVBoxLayout *rowLayout_;
};

// ---- The form -------------------------------------------------------------------

using Validator = std::optional<QString> (*)(const std::optional<QString> &);

// Empty for a new contact; both the save and the duplicate check are given this value.
std::optional<qint64> contactId(const std::optional<Contact> &contact)
{
    return contact ? std::optional<qint64>(contact->id) : std::nullopt;
}

// FormFrame gets three pieces from here: the save request, readyToSave() for the checks made on
// the spot, and guardDuplicate() as a step that can still hold the save back.
class ContactForm final : public FormFrame
{
public:
    // The base class is built before contact_ exists, so the save function may only be called
    // after construction. For the same reason has_value() is asked of the parameter, which is
    // moved from only once the base is done.
    ContactForm(std::optional<Contact> contact, QWidget *parent)
        : FormFrame("contactForm", [this] { return contact_requests::save(input(), contactId(contact_)); },
                    contact.has_value(), parent, HeaderSave::none),
          contact_(std::move(contact))
    {
        contactType_ = contact_ ? contact_->contactType : QStringLiteral("lead");
        // Copied into members because the drop-downs cannot be relied on to hold them: the stored
        // id may not be on offer, or its list not loaded yet.
        if (contact_) {
            statusId_ = contact_->statusId;
            leadSourceId_ = contact_->leadSourceId;
        }

        // Built in a statement of its own: C++ leaves the order of arguments open, so inside the
        // setFrame() call firstName_ could be read while still null. The code further down also
        // needs the picker and the custom fields made here.
        QWidget *fields = buildFields();
        setFrame(i18n::tr(contact_ ? "contacts.editTitle" : "contacts.new"), fields, firstName_, buildFooter());
        saveStep()->setProceed([this] { return guardDuplicate(input()); });

        if (AppState *state = AppState::instance()) {
            // Statuses and users can arrive or change while the form is open. Both are shown anew
            // without losing the choice, and the connection ends with the form.
            connect(state, &AppState::changed, this, [this] {
                fillStatuses();
                assignees_->setUsers(AppState::companyUsers());
            });
        }
        // Both loads run beside the user's typing; either may finish first.
        utils::detached(loadLeadSources(), "contact form lead sources");
        customFields_->start();
    }

private:
    QLineEdit *lineInput(const char *name, const QString &label, const std::optional<QString> &value)
    {
        auto *edit = new QLineEdit(value.value_or(QString()));
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(label);
        return edit;
    }

    // A text input with its label; a checked one also gets the line for its check's text.
    QWidget *textField(QLineEdit *&edit, const char *name, const char *labelKey, const std::optional<QString> &value,
                       Validator validate = nullptr)
    {
        const QString label = i18n::tr(labelKey);
        // The first parameter is a reference to one of the form's pointers, so this line also sets
        // the member that input() and the checks read later.
        edit = lineInput(name, label, value);
        if (!validate)
            return ui::labeled(label, edit);
        QLabel *error = ui::errorLine(QString::fromLatin1(name) + QStringLiteral("Error"));
        form::setProblemLine(edit, error);
        // The pointer is captured by value, as the check runs long after this call has returned.
        checks_.add(edit, [edit, validate] { return validate(edit->text()); });
        return ui::labeled(label, edit, error);
    }

    QComboBox *comboBox(const char *name, const QString &label)
    {
        auto *box = new QComboBox;
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(label);
        return box;
    }

    QCheckBox *consent(const char *name, const char *labelKey, const char *rawKey)
    {
        auto *box = new QCheckBox(i18n::tr(labelKey));
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(box->text());
        // A new contact agrees to everything; a stored one agrees only where it said so.
        box->setChecked(!contact_ || asBool(member(contact_->raw, rawKey)));
        return box;
    }

    static QWidget *pair(QWidget *left, QWidget *right) { return new ResponsiveRow(kPairBreak, {left, right}, 14); }

    QWidget *buildFields()
    {
        // An empty contact lets a new form read the same members as an edited one. For a new form
        // c refers to this local, so nothing that runs after buildFields() may keep hold of it.
        const Contact empty;
        const Contact &c = contact_ ? *contact_ : empty;
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);

        QWidget *firstName = textField(firstName_, "contactFirstName", "contacts.firstName", c.firstName);
        // A contact needs something to know it by: a name, an e-mail or a number.
        QLabel *nameError = ui::errorLine(QStringLiteral("contactFirstNameError"));
        // The name is given no validator, so textField() made no error line for it. This one
        // carries the text of the check below, which looks at five inputs but reports at the first
        // name.
        firstName->layout()->addWidget(nameError);
        form::setProblemLine(firstName_, nameError);
        // Captures the form and not the inputs: the e-mail, mobile and phone pointers are still
        // null here and are set further down. The check must not run before this method has
        // finished.
        checks_.add(firstName_, [this]() -> std::optional<QString> {
            if (hasNameOrReach())
                return std::nullopt;
            return i18n::tr("contacts.nameOrReach");
        });
        column->addWidget(pair(firstName, textField(lastName_, "contactLastName", "contacts.lastName", c.lastName)));

        QWidget *email = textField(email_, "contactEmail", "contacts.email", c.email, &validators::validateEmail);
        email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        QWidget *mobile = textField(mobile_, "contactMobile", "contacts.mobile", c.mobile, &validators::validateMobile);
        mobile_->setPlaceholderText(QStringLiteral("+37499123456"));
        mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        mobile_->setValidator(validators::mobileFormatter());
        column->addWidget(pair(email, mobile));

        column->addWidget(pair(textField(company_, "contactCompany", "contacts.company", c.contactCompanyName),
                               textField(jobTitle_, "contactJobTitle", "contacts.jobTitle", c.jobTitle)));

        typeBox_ = comboBox("contactType", i18n::tr("contacts.type"));
        typeBox_->addItem(i18n::tr("contacts.lead"), QStringLiteral("lead"));
        typeBox_->addItem(i18n::tr("contacts.customer"), QStringLiteral("customer"));
        // An unknown type is not found and leaves the box without a choice, while contactType_
        // keeps it and it is still sent.
        typeBox_->setCurrentIndex(typeBox_->findData(contactType_));
        connect(typeBox_, &QComboBox::activated, this, [this](int index) { chooseType(index); });
        statusBox_ = comboBox("contactStatus", i18n::tr("contacts.status"));
        // This signal comes only from a choice by the user, not from setCurrentIndex() or clear().
        // Refilling the box therefore cannot overwrite the stored status.
        connect(statusBox_, &QComboBox::activated, this,
                [this](int index) { statusId_ = statusBox_->itemData(index).toLongLong(); });
        fillStatuses();
        column->addWidget(pair(ui::labeled(i18n::tr("contacts.type"), typeBox_), ui::labeled(i18n::tr("contacts.status"), statusBox_)));

        sourceBox_ = comboBox("contactLeadSource", i18n::tr("contacts.leadSource"));
        // The same signal for the same reason: filling the sources when they arrive leaves
        // leadSourceId_ untouched.
        connect(sourceBox_, &QComboBox::activated, this,
                [this](int index) { leadSourceId_ = sourceBox_->itemData(index).toLongLong(); });
        QWidget *phone = textField(phone_, "contactPhone", "contacts.phone", c.phone, &validators::validatePhone);
        phone_->setPlaceholderText(QStringLiteral("0XXXXXXXX"));
        phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        phone_->setValidator(validators::mobileFormatter());
        column->addWidget(pair(ui::labeled(i18n::tr("contacts.leadSource"), sourceBox_), phone));

        notes_ = new QPlainTextEdit(c.notes.value_or(QString()));
        notes_->setObjectName(QStringLiteral("contactNotes"));
        notes_->setAccessibleName(i18n::tr("contacts.notes"));
        // Tab moves on to the next input and is not typed into the notes.
        notes_->setTabChangesFocus(true);
        notes_->setFixedHeight(QFontMetrics(notes_->font()).lineSpacing() * 3 + 22);
        column->addWidget(ui::labeled(i18n::tr("contacts.notes"), notes_));

        QList<qint64> assignees = c.assigneeIds;
        // A new contact starts with the current user as its only, and so primary, assignee.
        // Without bootstrap data or a positive user id it starts unassigned; a stored contact
        // keeps its own list, even an empty one.
        if (!contact_) {
            const AppState *state = AppState::instance();
            if (state && state->bootstrap() && state->bootstrap()->user.id > 0)
                assignees = {state->bootstrap()->user.id};
        }
        assignees_ = new AssigneePicker(assignees, AppState::companyUsers());
        column->addWidget(ui::labeled(i18n::tr("contacts.assignedTo"), assignees_));

        // The key is the same for leads and customers, so changing the type does not exchange
        // these fields or what was typed into them.
        customFields_ = new CustomFieldsSection(QStringLiteral("customer"), storedCustomFields(),
                                                QStringLiteral("contactCfLoading"));
        column->addWidget(customFields_);

        emailConsent_ = consent("contactEmailConsent", "contacts.emailConsent", "email_consent");
        smsConsent_ = consent("contactSmsConsent", "contacts.smsConsent", "sms_consent");
        phoneConsent_ = consent("contactPhoneConsent", "contacts.phoneConsent", "phone_consent");
        column->addWidget(new ResponsiveRow(kConsentBreak, {emailConsent_, smsConsent_, phoneConsent_}, 8));
        return body;
    }

    QWidget *buildFooter()
    {
        auto *footer = new QWidget;
        auto *row = new QHBoxLayout(footer);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addStretch(1);
        cancel_ = new QPushButton(i18n::tr("common.cancel"));
        cancel_->setObjectName(QStringLiteral("contactCancel"));
        cancel_->setProperty("variant", QStringLiteral("outlined"));
        cancel_->setAccessibleName(cancel_->text());
        cancel_->setAutoDefault(false);
        connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        save_ = new QPushButton(i18n::tr(contact_ ? "common.saveChanges" : "contacts.create"));
        save_->setObjectName(QStringLiteral("contactSave"));
        save_->setAccessibleName(save_->text());
        setRoutePrimary(save_);
        connect(save_, &QPushButton::clicked, this, [this] { submit(); });
        lockWhileBusy(cancel_);
        lockWhileBusy(save_);
        row->addWidget(cancel_);
        row->addWidget(save_);
        return footer;
    }

    // Choosing the other type drops the status: the statuses differ by type.
    void chooseType(int index)
    {
        const QString chosen = typeBox_->itemData(index).toString();
        // The signal also comes when the current entry is picked again; returning here keeps the
        // status from being dropped for nothing.
        if (chosen == contactType_)
            return;
        contactType_ = chosen;
        statusId_.reset();
        fillStatuses();
    }

    // A status id that is not offered shows no choice but is still sent.
    void fillStatuses()
    {
        // Runs again after a change of type and after each app state change, so the choice is
        // restored from statusId_ and never read from the box.
        statusBox_->clear();
        for (const ContactStatus &status : contactStatuses()) {
            // For a lead this offers the statuses marked "lead" and "both" and leaves out those
            // marked "customer".
            if (status.statusType == u"both" || status.statusType == contactType_)
                statusBox_->addItem(status.statusName, status.id);
        }
        statusBox_->setCurrentIndex(statusId_ ? statusBox_->findData(*statusId_) : -1);
    }

    void fillLeadSources()
    {
        // Until the list has arrived the box is empty, but leadSourceId_ already holds the stored
        // source, so an early save does not lose it. A source that is not in the list shows no
        // choice and is kept in the same way.
        sourceBox_->clear();
        for (const LeadSource &source : std::as_const(leadSources_))
            sourceBox_->addItem(source.sourceName, source.id);
        sourceBox_->setCurrentIndex(leadSourceId_ ? sourceBox_->findData(*leadSourceId_) : -1);
    }

    // Company and job title do not count, and neither does an input holding only blanks.
    bool hasNameOrReach() const
    {
        for (const QLineEdit *edit : {firstName_, lastName_, email_, mobile_, phone_}) {
            if (!edit->text().trimmed().isEmpty())
                return true;
        }
        return false;
    }

    // The custom fields are checked only once the form's own inputs pass, so their problems may
    // show up on a second try.
    bool readyToSave() override
    {
        if (!checks_.run())
            return false;
        return customFields_->check();
    }

    // Read from the raw record, as the consents are; a new contact starts without values.
    CustomFieldValues storedCustomFields() const
    {
        return contact_ ? CustomFieldValues::fromJson(member(contact_->raw, "custom_fields")) : CustomFieldValues();
    }

    // Reads the form as it stands at the moment of the call, with texts as typed and not trimmed.
    // It is called for the duplicate check and again for the save, so the two are separate
    // readings.
    ContactDetailsInput input() const
    {
        ContactDetailsInput input;
        input.contactType = contactType_;
        input.firstName = firstName_->text();
        input.lastName = lastName_->text();
        input.email = email_->text();
        input.phone = phone_->text();
        input.mobile = mobile_->text();
        input.company = company_->text();
        input.jobTitle = jobTitle_->text();
        // Status and source come from the members, not from the boxes, which may show no choice
        // for an id that is kept.
        input.statusId = statusId_;
        input.leadSourceId = leadSourceId_;
        input.notes = notes_->toPlainText();
        input.emailConsent = emailConsent_->isChecked();
        input.smsConsent = smsConsent_->isChecked();
        input.phoneConsent = phoneConsent_->isChecked();
        input.customFields = customFields_->values();
        input.assigneeIds = assignees_->ids();
        return input;
    }

    QCoro::Task<> loadLeadSources()
    {
        QPointer self(this);
        // None: the drop-down stays empty; the form works without it.
        const std::optional<QList<LeadSource>> sources = co_await contact_requests::leadSources();
        // The form may have been closed during the request, and its members are gone with it.
        if (!self)
            co_return;
        if (sources)
            leadSources_ = *sources;
        fillLeadSources();
    }

    // Whether the save may go ahead: an exact match stops it, a likely one
    // asks. A check that cannot be made never stands in the way.
    QCoro::Task<bool> guardDuplicate(ContactDetailsInput input)
    {
        // When no check is wanted for these inputs the save goes on without a server call.
        if (!contact_requests::duplicateCheckWanted(input))
            co_return true;
        // Built before the wait, so the query reflects the inputs as they were when the save was
        // started. For an edited contact it also gets that contact's id.
        const Query query = contact_requests::duplicateQuery(input, contactId(contact_));
        QPointer self(this);
        const std::optional<DuplicateCheck> check = co_await contact_requests::checkDuplicate(query);
        if (!check)
            co_return true;
        // The form was closed during the wait: there is nothing to show a dialog on, and the save
        // does not go ahead.
        if (!self)
            co_return false;
        // Blocking matches are looked at first; when there are warnings as well, they are not
        // shown. The alert only informs, so the result is a refusal whatever the user does with
        // it.
        if (!check->blocking.isEmpty()) {
            co_await app_dialog::showAppAlert(this, blockedMessage(check->blocking), blockedOptions());
            co_return false;
        }
        if (check->warning.isEmpty())
            co_return true;
        const app_dialog::ConfirmOptions options{.title = i18n::tr("c2.dupWarnTitle")};
        // The user's answer is the result: going on saves despite the likely match, anything else
        // returns to the form with its inputs intact.
        co_return co_await app_dialog::showAppConfirm(this, warningMessage(check->warning), i18n::tr("c2.dupContinue"),
                                                      options);
    }

    // The contact as it was when the form opened; typing does not change it. Its absence is what
    // marks a new contact throughout the class.
    std::optional<Contact> contact_;
    QString contactType_;
    // This and the source below are what is sent; empty means that nothing was chosen.
    std::optional<qint64> statusId_;
    std::optional<qint64> leadSourceId_;
    QList<LeadSource> leadSources_;
    form::FieldChecks checks_;

    // The inputs are set by buildFields() and belong to the widget tree, which deletes them with
    // the form.
    QLineEdit *firstName_ = nullptr;
    QLineEdit *lastName_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLineEdit *mobile_ = nullptr;
    QLineEdit *phone_ = nullptr;
    QLineEdit *company_ = nullptr;
    QLineEdit *jobTitle_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
    QComboBox *typeBox_ = nullptr;
    QComboBox *statusBox_ = nullptr;
    QComboBox *sourceBox_ = nullptr;
    AssigneePicker *assignees_ = nullptr;
    CustomFieldsSection *customFields_ = nullptr;
    QCheckBox *emailConsent_ = nullptr;
    QCheckBox *smsConsent_ = nullptr;
    QCheckBox *phoneConsent_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *save_ = nullptr;
};

responsive::ContentBuilder formBuilder(std::optional<Contact> contact)
{
    // Keeps its own copy of the contact, so the function can be called after formBuilder() has
    // returned, and each call makes a separate form.
    return [contact](QWidget *parent) -> QWidget * { return new ContactForm(contact, parent); };
}

} // namespace

namespace contact_form {

QCoro::Task<bool> open(QWidget *context, std::optional<Contact> existing)
{
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    const std::optional<bool> saved =
        co_await responsive::openFormRoute<bool>(context, formBuilder(std::move(existing)), options);
    // A route that closes without a result, as when the user leaves the form, counts as not saved,
    // so callers do not reload their list.
    co_return saved.value_or(false);
}

} // namespace contact_form
