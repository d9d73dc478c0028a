/*
 * Creates or edits one agent in a modal sheet and saves it through AgentsArea. A template or the
 * edited agent fills the member fields, refresh() rebuilds the changeable sections from them, and
 * the controls in those sections write their changes back to the fields. Name, role, description,
 * instructions and recipients live in their input widgets instead and are read when input()
 * gathers the data. On save, FormSave runs readyToSave(), sends input() and reports back; success
 * closes the sheet with true. Since rebuilt controls are thrown away, a choice that is not held in
 * a field is lost at the next refresh.
 */
#include "screens/agents/agent_form.h"

#include "areas/agents/agents_area.h"
#include "i18n/i18n.h"
#include "screens/agents/agent_helpers.h"
#include "screens/agents/recipient_row.h"
#include "screens/agents/template_picker.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/chips.h"
#include "ui/clear_layout.h"
#include "ui/close_button.h"
#include "ui/date_time_pickers.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_frame.h"
#include "widgets/form/form_save.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

using agent_screens::kAccent;

namespace {

// Report periods in hours. The number is also the end of the translation key, as in "ag.p.168", so
// a new period needs a text as well.
const QList<int> kPeriods = {1, 4, 8, 12, 24, 48, 72, 168, 336, 720, 1440, 2160};
// readSchedule() does not hold an interval to this list. A stored 5 shows an empty drop-down and
// stays 5 until the user picks another value.
const QList<int> kHourlyIntervals = {1, 2, 3, 4, 6, 8, 12, 24};
const QStringList kFrequencies = {QStringLiteral("minutes"), QStringLiteral("hourly"), QStringLiteral("daily"),
                                  QStringLiteral("weekly"), QStringLiteral("monthly")};
const QList<std::pair<QString, QString>> kLanguages = {
    {QStringLiteral("hy"), QStringLiteral("Հայերեն")}, {QStringLiteral("ru"), QStringLiteral("Русский")},
    {QStringLiteral("en"), QStringLiteral("English")}, {QStringLiteral("es"), QStringLiteral("Español")},
    {QStringLiteral("fr"), QStringLiteral("Français")}};
const QStringList kTones = {QStringLiteral("professional"), QStringLiteral("friendly"), QStringLiteral("brief")};
// The order of the day chips, with day 0 last. The numbers are the ones kept in weekdays_ and the
// endings of the "ag.dow." keys.
const QList<int> kWeekdayOrder = {1, 2, 3, 4, 5, 6, 0};

// A period that is missing or not on offer becomes 24: a stored 36 gives 24, a stored 48 stays 48.
int periodOf(const AgentSchedule &source)
{
    const int period = int(source.periodHours.value_or(24));
    return kPeriods.contains(period) ? period : 24;
}

// The form offers 15 and 30 minutes; a missing value or another one, such as 20, becomes 30.
int minutesOf(const AgentSchedule &source)
{
    const int minutes = int(source.intervalMinutes.value_or(30));
    return minutes == 15 || minutes == 30 ? minutes : 30;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A dense drop-down of (value, label) items showing `current` (no selection when it is not among them).
QComboBox *choice(const QString &name, const QString &accessibleName, const QList<std::pair<QVariant, QString>> &items,
                  const QVariant &current)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setCursor(Qt::PointingHandCursor);
    for (const auto &[value, label] : items)
        box->addItem(label, value);
    // findData() gives -1 for an unknown value, and index -1 clears the selection that the first
    // added item had set.
    box->setCurrentIndex(box->findData(current));
    return box;
}

QWidget *captioned(const QString &caption, QWidget *input)
{
    return ui::labeled(caption, input, nullptr, ui::Density::compact);
}

QLineEdit *lineField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    return field;
}

// Empties a slot before its section is rebuilt. It handles widgets placed directly in the slot; an
// item without a widget is just deleted.
void clearSlot(QVBoxLayout *slot)
{
    while (QLayoutItem *item = slot->takeAt(0)) {
        // Later: the control that asked for the change may be among them.
        if (QWidget *w = item->widget()) {
            // Hidden at once because deletion waits for the event loop; until then the old
            // controls would show along with the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it does not delete its
        // widget.
        delete item;
    }
}

// Puts the widgets side by side in a new box; the number beside each is its stretch, so two items
// with 1 share the width equally.
QWidget *row(std::initializer_list<std::pair<QWidget *, int>> items)
{
    auto *box = new QWidget;
    auto *line = ui::bareRow(box, 10);
    for (const auto &[widget, stretch] : items)
        line->addWidget(widget, stretch);
    return box;
}

QLabel *sectionTitle(const char *key) { return plainLabel(i18n::tr(key), 14, QFont::Bold); }

} // namespace

namespace agent_form {

QCoro::Task<bool> open(QWidget *context, AgentsArea *area, AgentCatalog catalog, std::optional<Agent> agent)
{
    // Catalog and agent are copied into the builder, so the sheet does not depend on the caller's
    // objects. The area is held as a plain pointer and has to outlive the sheet.
    const responsive::ContentBuilder build = [area, catalog, agent](QWidget *parent) -> QWidget * {
        return new AgentFormSheet(area, catalog, agent, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 1080;
    options.fillHeight = true;
    options.scrollsItself = true;
    options.showCloseButton = false;
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(context, build, options);
    // The sheet gives true after a save; one closed in another way has no result, which counts as
    // false.
    co_return saved.value_or(false);
}

// Reads a comma-separated list, dropping repeats and pieces that are not numbers: "1, 3,x,3" gives
// 1 and 3. The result is never empty; text without a number gives day 1, in keeping with the rule
// that one day stays chosen.
QList<int> parseWeekdays(const QString &text)
{
    QList<int> days;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int day = piece.trimmed().toInt(&ok);
        if (ok && !days.contains(day))
            days.append(day);
    }
    return days.isEmpty() ? QList<int>{1} : days;
}

} // namespace agent_form

// Works in three stages whose order matters: the save step and the start language, then the
// sections with their inputs and slots, then the filling, which writes into those inputs and slots
// and would meet unset pointers if it came earlier.
AgentFormSheet::AgentFormSheet(AgentsArea *area, AgentCatalog catalog, std::optional<Agent> agent, QWidget *parent)
    : QWidget(parent), area_(area), agent_(std::move(agent)), templates_(std::move(catalog.templates)),
      sources_(std::move(catalog.sources)), categories_(std::move(catalog.categories)), colors_(std::move(catalog.colors))
{
    setObjectName(QStringLiteral("agentForm"));
    // No id means that saving creates a new agent.
    const std::optional<qint64> editId = agent_ ? std::optional<qint64>(agent_->id) : std::nullopt;
    // The input is gathered when the save runs, not here, so it holds what the form shows at that
    // time.
    saveStep_ = new FormSave([this, editId] { return area_->save(input(), editId); }, isEdit(), this);
    saveStep_->setCheck([this] { return readyToSave(); });
    saveStep_->setSavedText(i18n::tr(isEdit() ? "ag.saved" : "ag.created"));
    // The true passed here is the result open() waits for.
    connect(saveStep_, &FormSave::saved, this, [this] { responsive::closeRoute(this, true); });
    connect(saveStep_, &FormSave::failed, this,
            [this](const QString &text) { utils::detached(showRefusal(text), "agent save refusal"); });
    // A new agent's reports start in the language of the app when it is one of the five on offer,
    // otherwise in "hy". Applying a template leaves this alone; fillFromAgent() replaces it with
    // the agent's own language.
    const QString lang = L10n::currentLang();
    reportLanguage_ = QStringList{QStringLiteral("hy"), QStringLiteral("ru"), QStringLiteral("en"), QStringLiteral("es"),
                                  QStringLiteral("fr")}
                              .contains(lang)
                          ? lang
                          : QStringLiteral("hy");

    auto *column = ui::bareColumn(this);
    column->addWidget(buildHeader());
    column->addWidget(makeDivider());

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("agentFormBody"));
    auto *sections = ui::paddedColumn(body, {20, 16, 20, 20}, 18);
    // Templates are offered for a new agent alone. When editing, picker_ stays unset, which is why
    // refresh() tests it.
    if (!isEdit()) {
        picker_ = new TemplatePicker(templates_, categories_, [this](const AgentTemplate &tmpl) {
            applyTemplate(tmpl);
            // Once the form has been laid out anew, its explanation comes into view.
            QTimer::singleShot(0, this, &AgentFormSheet::scrollToExplanation);
        });
        sections->addWidget(picker_);
    }
    // Stays empty until there is an explanation; refreshExplanation() fills it.
    explanationSlot_ = ui::addSlot(sections);
    sections->addWidget(buildIdentity());
    sourcesSlot_ = new QVBoxLayout;
    sourcesSlot_->setContentsMargins(0, 0, 0, 0);
    auto *sourcesBox = new QWidget;
    sourcesBox->setLayout(sourcesSlot_);
    sections->addWidget(agent_screens::formSection(QStringLiteral("storage"), sectionTitle("ag.dataAccess"),
                                                   i18n::tr("ag.dataAccessHint"), sourcesBox));
    sections->addWidget(buildInstructions());
    sections->addWidget(buildDeliveryHead());
    scheduleSlot_ = ui::bareColumn(nullptr, 10);
    auto *scheduleBox = new QWidget;
    scheduleBox->setLayout(scheduleSlot_);
    sections->addWidget(agent_screens::formSection(QStringLiteral("schedule"), sectionTitle("ag.schedule"), QString(),
                                                   scheduleBox));
    sections->addStretch(1);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("agentFormScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(body);
    column->addWidget(scroll_, 1);
    column->addWidget(makeDivider());
    column->addWidget(buildFooter());
    // Has to follow buildFooter(), which creates the two buttons.
    form::lockWhileBusy(saveStep_, {cancel_, save_});

    // A new form starts from the first template. With no templates it gets a default name and one
    // blank recipient, and the rest keeps its starting values.
    if (isEdit()) {
        fillFromAgent(*agent_);
    } else if (!templates_.isEmpty()) {
        applyTemplate(templates_.first());
    } else {
        nameCtrl_->setText(QStringLiteral("KELO"));
        addRecipient();
        refresh();
    }
    // The form can be used while the users load. Recipient rows made above start without them and
    // receive the list when it arrives.
    utils::detached(loadUsers(), "users for agent recipients");
}

// ---- Filling ------------------------------------------------------------------------------

void AgentFormSheet::readSchedule(const AgentSchedule &source, bool fromTemplate)
{
    // Copies a schedule into the fields, with a default for each missing value, so the rest of the
    // form needs no check for absent ones. It changes no control; the caller runs refresh()
    // afterwards.
    periodHours_ = periodOf(source);
    channel_ = source.channel.value_or(QStringLiteral("email"));
    tone_ = source.tone.value_or(QStringLiteral("professional"));
    frequency_ = source.frequency.value_or(QStringLiteral("daily"));
    intervalHours_ = int(source.intervalHours.value_or(4));
    intervalMinutes_ = minutesOf(source);
    sendMode_ = source.sendMode.value_or(QStringLiteral("always"));
    time_ = QTime(int(source.hour.value_or(9)), int(source.minute.value_or(0)));
    // A stored hour or minute out of range, such as 25:00, gives an invalid time and becomes
    // 09:00.
    if (!time_.isValid())
        time_ = QTime(9, 0);
    // Without stored days both cases end at day 1: the template's "1" parses to it, and empty text
    // falls back to it.
    weekdays_ = agent_form::parseWeekdays(source.daysOfWeek.value_or(fromTemplate ? QStringLiteral("1") : QString()));
    dayOfMonth_ = int(source.dayOfMonth.value_or(1));
}

// Overwrites role, texts, sources, schedule and recipients with the template's, including what the
// user typed there. Colour, report language and the activate choice are kept.
void AgentFormSheet::applyTemplate(const AgentTemplate &tmpl)
{
    templateKey_ = tmpl.key.isEmpty() ? QStringLiteral("custom") : tmpl.key;
    // A name already typed survives a change of template; a blank one gets the default.
    if (nameCtrl_->text().trimmed().isEmpty())
        nameCtrl_->setText(QStringLiteral("KELO"));
    roleTitleCtrl_->setText(tmpl.roleTitle);
    descriptionCtrl_->setText(agent_screens::tplText(tmpl, QStringLiteral("desc")));
    instructionsCtrl_->setPlainText(agent_screens::tplText(tmpl, QStringLiteral("instructions")));
    explanation_ = agent_screens::tplText(tmpl, QStringLiteral("explanation"));
    selectedSources_ = tmpl.dataSources;
    readSchedule(tmpl.defaults, true);
    // The rows typed so far are dropped for a single blank one. Its type follows the template's
    // channel: "sms" gives an SMS row, another channel an email row.
    clearRecipients();
    addRecipient(channel_ == QLatin1String("sms") ? QStringLiteral("sms") : QStringLiteral("email"));
    refresh();
}

void AgentFormSheet::fillFromAgent(const Agent &agent)
{
    templateKey_ = agent.templateKey;
    nameCtrl_->setText(agent.name);
    roleTitleCtrl_->setText(agent.roleTitle.value_or(QString()));
    descriptionCtrl_->setText(agent.description);
    instructionsCtrl_->setPlainText(agent.instructions);
    explanation_ = agent.explanation;
    avatarColor_ = agent.avatarColor;
    // Keeps keys the catalog does not offer as well. They have no chip to switch them off, so they
    // go back unchanged when the form is saved.
    selectedSources_ = agent.dataSources;
    readSchedule(agent.schedule, false);
    reportLanguage_ = agent.reportLanguage.value_or(QStringLiteral("hy"));
    activate_ = agent.isActive();
    for (const AgentRecipient &recipient : agent.recipients)
        addRecipient(recipient.type, recipient.value, recipient.name);
    // An agent without recipients still gets one blank row to type into; collectRecipients()
    // ignores it while its address is empty.
    if (agent.recipients.isEmpty())
        addRecipient();
    refresh();
}

QCoro::Task<> AgentFormSheet::loadUsers()
{
    // The sheet may be closed and deleted during the request, so no member is touched after the
    // wait before this pointer has been checked.
    QPointer self(this);
    const QList<AgentUser> offered = co_await area_->recipientUsers();
    if (!self)
        co_return;
    users_ = offered;
    // Goes through the rows that exist now; the user may have added or removed some during the
    // wait.
    for (RecipientRow *row : recipients_)
        row->setUsers(users_);
}

// ---- Recipients ---------------------------------------------------------------------------

void AgentFormSheet::addRecipient(const QString &type, const QString &value, const QString &name)
{
    // The row gets the users known so far, possibly none. It joins recipients_ for reading and the
    // column for display, and both have to stay in step.
    auto *row = new RecipientRow(type, value, name, users_);
    connect(row, &RecipientRow::userOrTypeChosen, this, [this, row] { applyUserToRow(row); });
    connect(row, &RecipientRow::removeRequested, this, [this, row] { removeRecipient(row); });
    recipients_.append(row);
    recipientsColumn_->addWidget(row);
}

// Taken off the list first, so saving no longer counts the row. Its deletion waits for the event
// loop because the row itself sent the signal being handled. The last row may go too;
// readyToSave() allows for an empty list.
void AgentFormSheet::removeRecipient(RecipientRow *row)
{
    recipients_.removeAll(row);
    row->hide();
    row->deleteLater();
}

void AgentFormSheet::clearRecipients()
{
    for (RecipientRow *row : std::as_const(recipients_)) {
        row->hide();
        row->deleteLater();
    }
    recipients_.clear();
}

// Copies the chosen user's phone or email, by the row's type, into the address and the user's
// label into the name, replacing what was there. It also runs when the type changes, so a row
// switched from email to SMS takes the phone number.
void AgentFormSheet::applyUserToRow(RecipientRow *row)
{
    // A row without a chosen user holds a hand-typed address, which must not be overwritten. The
    // check also makes the dereference in the search below valid.
    if (!row->userId())
        return;
    const auto user = std::find_if(users_.cbegin(), users_.cend(), [row](const AgentUser &u) { return u.id == *row->userId(); });
    if (user == users_.cend())
        return;
    const bool sms = row->type() == QLatin1String("sms");
    const QString address = sms ? user->phone : user->email;
    row->address()->setText(address);
    row->name()->setText(agent_form::userLabel(*user));
    // The address has already been emptied at this point, so the message explains the blank field,
    // and the earlier address cannot be saved under the new name.
    if (address.isEmpty())
        SnackBar::enqueue(this, i18n::tr(sms ? "ag.userNoPhone" : "ag.userNoEmail"));
}

// Rows with a blank address are skipped without a message. Two rows of which one is blank give one
// recipient; readyToSave() objects when none is left.
QList<AgentRecipient> AgentFormSheet::collectRecipients() const
{
    QList<AgentRecipient> out;
    for (const RecipientRow *row : recipients_) {
        const QString value = row->address()->text().trimmed();
        if (!value.isEmpty())
            out.append({row->type(), value, row->name()->text().trimmed()});
    }
    return out;
}

// ---- Saving -------------------------------------------------------------------------------

AgentInput AgentFormSheet::input() const
{
    // Joins the two places the form keeps its data in: texts and recipients from their widgets,
    // trimmed, and the rest from the fields. A new field of the form has to be added here too, or
    // it is not saved.
    AgentInput input;
    input.name = nameCtrl_->text().trimmed();
    input.roleTitle = roleTitleCtrl_->text().trimmed();
    input.avatarColor = avatarColor_;
    input.description = descriptionCtrl_->text().trimmed();
    input.templateKey = templateKey_;
    input.instructions = instructionsCtrl_->toPlainText().trimmed();
    input.explanation = explanation_;
    input.dataSources = selectedSources_;
    input.periodHours = periodHours_;
    input.recipients = collectRecipients();
    input.reportLanguage = reportLanguage_;
    input.tone = tone_;
    input.sendMode = sendMode_;
    // The settings of the other frequencies go along as well: a daily agent still carries its
    // weekdays and intervals, and it is the frequency that tells which of them apply.
    input.frequency = frequency_;
    input.intervalHours = intervalHours_;
    input.intervalMinutes = intervalMinutes_;
    input.hour = time_.hour();
    input.minute = time_.minute();
    input.weekdays = weekdays_;
    input.dayOfMonth = dayOfMonth_;
    input.activate = activate_;
    return input;
}

Json AgentFormSheet::agentBody() const { return AgentsArea::agentBody(input(), !isEdit()); }

bool AgentFormSheet::readyToSave()
{
    // What is missing shows where it belongs, the focus on the first of it.
    const auto missing = [](bool wanting, const char *key) {
        // No text means the field is in order; a text is the message to show at it.
        return wanting ? std::optional<QString>(i18n::tr(key)) : std::nullopt;
    };
    form::FieldChecks checks;
    checks.add(nameCtrl_, [this, missing] { return missing(nameCtrl_->text().trimmed().isEmpty(), "ag.errName"); });
    // With no sources on offer there is no chip to carry the message, and this check is left out.
    if (firstSource_)
        checks.add(firstSource_, [this, missing] { return missing(selectedSources_.isEmpty(), "ag.errSources"); });
    // The message belongs at the first address field. When the user has removed every row, the
    // button that adds one takes its place; the cast gives both cases one pointer type.
    QWidget *firstRecipient = recipients_.isEmpty() ? static_cast<QWidget *>(addRecipient_) : recipients_.first()->address();
    checks.add(firstRecipient, [this, missing] { return missing(collectRecipients().isEmpty(), "ag.errRecipients"); });
    return checks.run();
}

// The text is taken by value because the coroutine goes on after the signal that delivered it has
// returned; a reference could point to a string already gone.
QCoro::Task<> AgentFormSheet::showRefusal(QString text)
{
    // The form stays locked until the refusal has been read.
    QPointer self(this);
    cancel_->setEnabled(false);
    save_->setEnabled(false);
    app_dialog::AlertOptions options;
    options.title = i18n::tr("common.error");
    options.type = ConfirmType::error;
    co_await app_dialog::showAppAlert(this, text, options);
    // The sheet can be deleted while the alert is open, and its buttons with it.
    if (!self)
        co_return;
    cancel_->setEnabled(true);
    save_->setEnabled(true);
}

void AgentFormSheet::scrollToExplanation()
{
    // A template without an explanation leaves no box, and the form stays where it is.
    if (!explanationBox_)
        return;
    // The rebuilt sections have shown by now; their new sizes settle before the box is measured.
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = scroll_->verticalScrollBar();
    const int top = explanationBox_->mapTo(scroll_->widget(), QPoint(0, 0)).y();
    // Leaves a twentieth of the visible height above the box, within the bar's range: with the box
    // at 400 and a view 600 high the target is 400 - 30 = 370.
    const int target = qBound(bar->minimum(), top - int(scroll_->viewport()->height() * 0.05), bar->maximum());
    // Ownership is covered both ways: the slide deletes itself when it stops, and as a child of
    // the sheet it goes with it if the sheet closes earlier.
    auto *slide = new QPropertyAnimation(bar, "value", this);
    slide->setDuration(300);
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    slide->setEasingCurve(easeInOut);
    slide->setStartValue(bar->value());
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- Building -----------------------------------------------------------------------------

QWidget *AgentFormSheet::buildHeader()
{
    // When editing, the title names the agent as it was opened; it does not follow typing in the
    // name field.
    const QString title = isEdit() ? i18n::tr("ag.editAgent") + QStringLiteral(" — ") + agent_->name
                                   : i18n::tr("ag.createAgent");
    setRouteTitle(this, title);
    QToolButton *close = closeButton(QStringLiteral("agentFormClose"), 18);
    connect(close, &QToolButton::clicked, this, [this] { responsive::maybePop(this); });
    return agent_screens::sheetHeader(QStringLiteral("smart_toy"), title, QStringLiteral("agentFormTitle"), close);
}

QWidget *AgentFormSheet::buildFooter()
{
    auto *footer = new QWidget;
    auto *line = new QHBoxLayout(footer);
    line->setContentsMargins(18, 10, 18, 10);
    line->addStretch(1);
    cancel_ = new QPushButton(i18n::tr("common.cancel"));
    cancel_->setObjectName(QStringLiteral("agentFormCancel"));
    cancel_->setAccessibleName(cancel_->text());
    cancel_->setProperty("variant", QStringLiteral("text"));
    // Closes without a result, so open() reports false.
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    line->addWidget(cancel_);
    save_ = new BusyButton(QStringLiteral("agentFormSave"), 14);
    save_->setLabel(i18n::tr("common.save"));
    save_->setLeadingIcon(QStringLiteral("check"));
    save_->setAccessibleName(i18n::tr("common.save"));
    // Only hands over to the save step; the check set in the constructor runs there, so the button
    // needs no validation of its own.
    connect(save_, &QPushButton::clicked, this, [this] { saveStep_->submit(); });
    setRoutePrimary(save_);
    line->addWidget(save_);
    return footer;
}

QWidget *AgentFormSheet::buildIdentity()
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 10);
    nameCtrl_ = lineField(QStringLiteral("agentFormName"));
    roleTitleCtrl_ = lineField(QStringLiteral("agentFormRole"));
    column->addWidget(row({{captioned(i18n::tr("ag.name"), nameCtrl_), 1},
                           {captioned(i18n::tr("ag.roleTitle"), roleTitleCtrl_), 1}}));
    // Holds the place of the swatches between the name row and the description; refreshColors()
    // fills it.
    colorsSlot_ = ui::addSlot(column);
    descriptionCtrl_ = lineField(QStringLiteral("agentFormDescription"));
    column->addWidget(captioned(i18n::tr("ag.description"), descriptionCtrl_));
    return agent_screens::formSection(QStringLiteral("badge"), sectionTitle("ag.identity"), QString(), content);
}

QWidget *AgentFormSheet::buildInstructions()
{
    instructionsCtrl_ = new QPlainTextEdit;
    instructionsCtrl_->setObjectName(QStringLiteral("agentFormInstructions"));
    instructionsCtrl_->setAccessibleName(i18n::tr("ag.instructions"));
    // Tab moves on to the next field instead of typing a tab, so keyboard users can leave the box.
    instructionsCtrl_->setTabChangesFocus(true);
    // Room for four lines plus 16 pixels for the frame and margins: a line spacing of 18 gives 88.
    // Longer text scrolls inside.
    instructionsCtrl_->setFixedHeight(instructionsCtrl_->fontMetrics().lineSpacing() * 4 + 16);
    return agent_screens::formSection(QStringLiteral("description"), sectionTitle("ag.instructions"),
                                      i18n::tr("ag.instructionsHint"), instructionsCtrl_);
}

QWidget *AgentFormSheet::buildDeliveryHead()
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 10);
    choicesSlot_ = ui::addSlot(column);
    column->addWidget(plainLabel(i18n::tr("ag.recipients"), 13, QFont::DemiBold));
    column->addWidget(agent_screens::hintLabel(i18n::tr("ag.channelHint")));
    // Not one of the rebuilt slots: the rows hold typed text that exists nowhere else, so
    // refresh() leaves them alone.
    recipientsColumn_ = ui::bareColumn(nullptr, 10);
    column->addLayout(recipientsColumn_);
    auto *add = new QPushButton(i18n::tr("ag.addRecipient"));
    // Kept for readyToSave(), which shows the missing-recipient message here when there is no row.
    addRecipient_ = add;
    add->setObjectName(QStringLiteral("agentFormAddRecipient"));
    add->setAccessibleName(add->text());
    add->setProperty("variant", QStringLiteral("text"));
    add->setIcon(icons::icon(QStringLiteral("add"), QColor::fromRgba(kAccent)));
    connect(add, &QPushButton::clicked, this, [this] {
        // A new row takes its type from the channel of the template or agent last filled in, not
        // from the rows above it.
        addRecipient(channel_ == QLatin1String("sms") ? QStringLiteral("sms") : QStringLiteral("email"));
    });
    column->addWidget(add, 0, Qt::AlignLeft);
    return agent_screens::formSection(QStringLiteral("send"), sectionTitle("ag.delivery"), QString(), content);
}

// Run after a template or an agent has been read into the fields. It replaces the controls of the
// five slots, so pointers to them must not be kept across a call.
void AgentFormSheet::refresh()
{
    refreshExplanation();
    refreshColors();
    refreshSources();
    refreshDeliveryChoices();
    refreshSchedule();
    if (picker_)
        picker_->setMarked(templateKey_);
}

void AgentFormSheet::refreshExplanation()
{
    clearSlot(explanationSlot_);
    // The old box is about to be deleted, so scrollToExplanation() must not find it if the new
    // text is empty.
    explanationBox_ = nullptr;
    if (explanation_.isEmpty())
        return;
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("agentExplanation"));
    box->setStyleSheet(agent_screens::tintedBox(box->objectName(), QColor::fromRgba(kAccent), 0.07, 0.25, 12));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 12, 14, 12);
    QLabel *text = wrappedLabel(explanation_, 12.5);
    text->setObjectName(QStringLiteral("agentExplanationText"));
    inner->addWidget(text);
    explanationBox_ = agent_screens::formSection(QStringLiteral("info"), sectionTitle("ag.explanationTitle"), QString(), box);
    explanationBox_->setObjectName(QStringLiteral("agentExplanationSection"));
    explanationSlot_->addWidget(explanationBox_);
}

void AgentFormSheet::refreshColors()
{
    clearSlot(colorsSlot_);
    // Without a palette there is nothing to choose; an edited agent's colour stays in the field
    // and is saved as it was.
    if (colors_.isEmpty())
        return;
    auto *line = new QWidget;
    auto *swatches = ui::bareRow(line, 8);
    swatches->addWidget(plainLabel(i18n::tr("ag.color") + QStringLiteral(": "), 13));
    for (const QString &color : colors_) {
        auto *swatch = new QFrame;
        swatch->setObjectName(QStringLiteral("agentColor"));
        swatch->setFixedSize(24, 24);
        swatch->setAccessibleName(i18n::tr("ag.color") + QLatin1Char(' ') + color);
        // Compared as text, so the same colour written differently, such as in other letter case,
        // is not marked.
        const bool chosen = avatarColor_ == color;
        // The unchosen swatch has a transparent border of the same width, so the coloured disc
        // keeps its size when the choice moves.
        swatch->setStyleSheet(QStringLiteral("QFrame#agentColor { background: %1; border-radius: 12px; border: 2.5px solid %2; }")
                                  .arg(agent_screens::hexColor(color).name(),
                                       chosen ? T::text.name() : QStringLiteral("transparent")));
        HoverFeedback *feedback = HoverFeedback::attach(swatch, 12, HoverFeedback::Role::radioButton);
        feedback->setOn(chosen);
        connect(feedback, &HoverFeedback::clicked, this, [this, color] {
            avatarColor_ = color;
            // Rebuilding straight from the click works because clearSlot() puts off the deletion,
            // so the clicked swatch lives until this handler has returned.
            refreshColors();
        });
        swatches->addWidget(swatch);
    }
    swatches->addStretch(1);
    colorsSlot_->addWidget(line);
}

void AgentFormSheet::refreshSources()
{
    clearSlot(sourcesSlot_);
    auto *box = new QWidget;
    auto *flow = ui::paddedFlow(box, {}, 8, 8);
    // Points at the first chip for readyToSave(). It is reset because the earlier chip is on its
    // way out and the catalog may be empty.
    firstSource_ = nullptr;
    for (const AgentLabelled &source : sources_) {
        const QString &key = source.key;
        auto *chip = new Chip(agent_screens::srcLabel(key, &source), true);
        if (!firstSource_)
            firstSource_ = chip;
        chip->setObjectName(QStringLiteral("agentSource_") + key);
        chip->setAccessibleName(chip->text());
        chip->setCheckable(true);
        chip->setChecked(selectedSources_.contains(key));
        connect(chip, &Chip::toggled, this, [this, key](bool checked) {
            // The test for the key keeps it from being listed twice. No rebuild is needed, as the
            // chip shows its own state.
            if (checked && !selectedSources_.contains(key))
                selectedSources_ << key;
            else if (!checked)
                selectedSources_.removeAll(key);
        });
        flow->addWidget(chip);
    }
    sourcesSlot_->addWidget(box);
}

void AgentFormSheet::refreshDeliveryChoices()
{
    clearSlot(choicesSlot_);
    QList<std::pair<QVariant, QString>> languages;
    for (const auto &[code, label] : kLanguages)
        languages.append({code, label});
    // The current value is set inside choice(), before the signal is connected, so building the
    // box does not write to the field. The same order holds for the other drop-downs.
    QComboBox *language = choice(QStringLiteral("agentFormLanguage"), i18n::tr("ag.langTone"), languages, reportLanguage_);
    connect(language, &QComboBox::currentIndexChanged, this, [this, language](int i) {
        // A cleared selection has index -1 and no data, which reads as empty text and becomes the
        // default language.
        const QString value = language->itemData(i).toString();
        reportLanguage_ = value.isEmpty() ? QStringLiteral("hy") : value;
    });
    QList<std::pair<QVariant, QString>> tones;
    for (const QString &tone : kTones)
        tones.append({tone, i18n::tr(QStringLiteral("ag.tone.") + tone)});
    QComboBox *tone = choice(QStringLiteral("agentFormTone"), i18n::tr("ag.tone"), tones, tone_);
    connect(tone, &QComboBox::currentIndexChanged, this, [this, tone](int i) {
        const QString value = tone->itemData(i).toString();
        tone_ = value.isEmpty() ? QStringLiteral("professional") : value;
    });
    QComboBox *period = nullptr;
    // An agent that runs every few minutes gets a fixed, disabled "automatic" entry. periodHours_
    // is not touched, so the earlier period is selected again when the user returns to another
    // frequency.
    if (frequency_ == QLatin1String("minutes")) {
        period = choice(QStringLiteral("agentFormPeriodAuto"), i18n::tr("ag.period"), {{0, i18n::tr("ag.periodAuto")}}, 0);
        period->setEnabled(false);
    } else {
        QList<std::pair<QVariant, QString>> periods;
        for (int hours : kPeriods)
            periods.append({hours, i18n::tr(QStringLiteral("ag.p.") + QString::number(hours))});
        period = choice(QStringLiteral("agentFormPeriod"), i18n::tr("ag.period"), periods, periodHours_);
        connect(period, &QComboBox::currentIndexChanged, this, [this, period](int i) {
            periodHours_ = period->itemData(i).isValid() ? period->itemData(i).toInt() : 24;
        });
    }
    choicesSlot_->addWidget(row({{captioned(i18n::tr("ag.langTone"), language), 1}, {captioned(i18n::tr("ag.tone"), tone), 1}}));
    choicesSlot_->addWidget(captioned(i18n::tr("ag.period"), period));
}

// Rebuilds the whole section because the frequency decides which controls it has: an interval for
// "hourly" and "minutes", a time of day for the others, plus a day of the month or the weekday
// chips.
void AgentFormSheet::refreshSchedule()
{
    clearSlot(scheduleSlot_);
    QList<std::pair<QVariant, QString>> frequencies;
    for (const QString &f : kFrequencies)
        frequencies.append({f, i18n::tr(QStringLiteral("ag.freq.") + f)});
    QComboBox *frequency = choice(QStringLiteral("agentFormFrequency"), i18n::tr("ag.frequency"), frequencies, frequency_);
    connect(frequency, &QComboBox::currentIndexChanged, this, [this, frequency](int i) {
        const QString value = frequency->itemData(i).toString();
        frequency_ = value.isEmpty() ? QStringLiteral("daily") : value;
        // Deferred: the drop-down that sent this is among the controls rebuilt.
        QTimer::singleShot(0, this, [this] {
            // The period drop-down above depends on the frequency too, so it is rebuilt along with
            // the schedule.
            refreshDeliveryChoices();
            refreshSchedule();
        });
    });
    auto *line = new QWidget;
    auto *items = ui::bareRow(line, 10);
    items->addWidget(captioned(i18n::tr("ag.frequency"), frequency), 1);
    if (frequency_ == QLatin1String("hourly")) {
        QList<std::pair<QVariant, QString>> hours;
        for (int h : kHourlyIntervals)
            hours.append({h, QString::number(h)});
        QComboBox *box = choice(QStringLiteral("agentFormHours"), i18n::tr("ag.everyXHours"), hours, intervalHours_);
        connect(box, &QComboBox::currentIndexChanged, this, [this, box](int i) {
            intervalHours_ = box->itemData(i).isValid() ? box->itemData(i).toInt() : 4;
        });
        items->addWidget(captioned(i18n::tr("ag.everyXHours"), box), 1);
    } else if (frequency_ == QLatin1String("minutes")) {
        QComboBox *box = choice(QStringLiteral("agentFormMinutes"), i18n::tr("ag.everyXMinutes"),
                                {{15, QStringLiteral("15")}, {30, QStringLiteral("30")}}, intervalMinutes_);
        connect(box, &QComboBox::currentIndexChanged, this, [this, box](int i) {
            intervalMinutes_ = box->itemData(i).isValid() ? box->itemData(i).toInt() : 30;
        });
        items->addWidget(captioned(i18n::tr("ag.everyXMinutes"), box), 1);
    } else {
        // The caption carries the time itself, such as "09:05" after the label, so a new time
        // shows only once the section is rebuilt.
        const QString text = i18n::tr("ag.atTime") + QStringLiteral(": ") + twoDigits(time_.hour()) + QLatin1Char(':') +
                             twoDigits(time_.minute());
        auto *at = new QPushButton(icons::icon(QStringLiteral("schedule"), &T::text), text);
        at->setObjectName(QStringLiteral("agentFormTime"));
        at->setAccessibleName(text);
        at->setProperty("variant", QStringLiteral("outlined"));
        connect(at, &QPushButton::clicked, this, [this] {
            // Sheet and time are passed as parameters, not captured: a coroutine keeps copies of
            // its parameters, while captures would vanish with this temporary lambda at the first
            // wait.
            utils::detached([](QPointer<AgentFormSheet> self, QTime initial) -> QCoro::Task<> {
                const std::optional<QTime> picked = co_await pickers::showTimePicker(self, initial);
                // Nothing changes when the picker was dismissed without a time or the sheet closed
                // meanwhile.
                if (self && picked) {
                    self->time_ = QTime(picked->hour(), picked->minute());
                    self->refreshSchedule();
                }
            }(this, time_), "agent time");
        });
        items->addWidget(at, 1, Qt::AlignBottom);
        if (frequency_ == QLatin1String("monthly")) {
            QList<std::pair<QVariant, QString>> days;
            // Stops at 28, the last day that occurs in every month. A stored 31 shows no selection
            // and is kept until the user picks a day.
            for (int d = 1; d <= 28; ++d)
                days.append({d, QString::number(d)});
            QComboBox *box = choice(QStringLiteral("agentFormDay"), i18n::tr("ag.dayOfMonth"), days, dayOfMonth_);
            connect(box, &QComboBox::currentIndexChanged, this, [this, box](int i) {
                dayOfMonth_ = box->itemData(i).isValid() ? box->itemData(i).toInt() : 1;
            });
            items->addWidget(captioned(i18n::tr("ag.dayOfMonth"), box), 1);
        }
    }
    scheduleSlot_->addWidget(line);

    if (frequency_ == QLatin1String("weekly")) {
        scheduleSlot_->addWidget(plainLabel(i18n::tr("ag.daysOfWeek"), 13, QFont::DemiBold));
        auto *box = new QWidget;
        auto *flow = ui::paddedFlow(box, {}, 8, 8);
        for (int day : kWeekdayOrder) {
            auto *chip = new Chip(i18n::tr(QStringLiteral("ag.dow.") + QString::number(day)), true);
            chip->setObjectName(QStringLiteral("agentDay_") + QString::number(day));
            chip->setAccessibleName(chip->text());
            chip->setCheckable(true);
            chip->setChecked(weekdays_.contains(day));
            // Listens to clicked, not toggled: the setChecked() below may toggle the chip again,
            // which would call a toggled handler from within itself. With day 1 alone chosen, a
            // click on it leaves the list as it is and checks the chip again.
            connect(chip, &Chip::clicked, this, [this, chip, day](bool checked) {
                if (checked && !weekdays_.contains(day))
                    weekdays_.append(day);
                else if (!checked && weekdays_.size() > 1)
                    weekdays_.removeAll(day);
                // One day always stays chosen.
                chip->setChecked(weekdays_.contains(day));
            });
            flow->addWidget(chip);
        }
        scheduleSlot_->addWidget(box);
    }
    if (frequency_ == QLatin1String("minutes")) {
        scheduleSlot_->addWidget(agent_screens::hintLabel(i18n::tr("ag.periodAutoHint")));
    }

    scheduleSlot_->addWidget(plainLabel(i18n::tr("ag.sendMode"), 13, QFont::DemiBold));
    for (const auto &[mode, key] : {std::pair{QStringLiteral("always"), "ag.sendModeAlways"},
                                    std::pair{QStringLiteral("on_condition"), "ag.sendModeCondition"}}) {
        auto *radio = new QWidget;
        radio->setObjectName(QStringLiteral("agentSendMode_") + mode);
        radio->setAccessibleName(i18n::tr(key));
        auto *radioRow = ui::paddedRow(radio, {4, 4, 4, 4}, 8);
        // A mode other than the two leaves both buttons empty and stays in the field until one is
        // clicked.
        const bool on = sendMode_ == mode;
        radioRow->addWidget(iconLabel(on ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                                      on ? QColor::fromRgba(kAccent) : QColor::fromRgba(0xFF94A3B8), 20));
        radioRow->addWidget(plainLabel(i18n::tr(key), 13), 1);
        HoverFeedback *feedback = HoverFeedback::attach(radio, 8, HoverFeedback::Role::radioButton);
        feedback->setOn(on);
        // The mode is copied into the handler, because the pair it comes from is gone once the
        // loop ends.
        connect(feedback, &HoverFeedback::clicked, this, [this, mode = mode] {
            sendMode_ = mode;
            // Deferred until the click has been handled, since the clicked button is among the
            // controls replaced; the rebuild moves the mark and shows or removes the hint below.
            QTimer::singleShot(0, this, &AgentFormSheet::refreshSchedule);
        });
        scheduleSlot_->addWidget(radio);
    }
    if (sendMode_ == QLatin1String("on_condition")) {
        scheduleSlot_->addWidget(agent_screens::hintLabel(i18n::tr("ag.sendModeHint")));
    }
    auto *activate = new QCheckBox(i18n::tr("ag.activateNow"));
    activate->setObjectName(QStringLiteral("agentFormActivate"));
    activate->setAccessibleName(activate->text());
    activate->setChecked(activate_);
    // Kept in a field because the check box is replaced at each rebuild of the schedule and takes
    // its state from there.
    connect(activate, &QCheckBox::toggled, this, [this](bool on) { activate_ = on; });
    scheduleSlot_->addWidget(activate);
}
