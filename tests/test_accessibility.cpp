// What a screen reader and the keyboard meet on every page of the shell and in
// the main dialogs, against the seeded demo server: every shown control that
// can be worked has a real name that tells it from its neighbours (a row's
// action names its row), nothing clickable passes for a plain filler, a
// choice reads as the kind of choice it is, buttons take Enter as they take
// Space, and what a dialog or a pushed page covers is out of reach.
#include "await.h"
#include "custom_form_fixtures.h"
#include "test_main.h"
#include "walk_fixture.h"

#include "demo_areas.h"
#include "demo_collection.h"
#include "demo_server.h"

#include "i18n/i18n.h"

#include "api/api_client.h"
#include "app/screen_registry.h"
#include "areas/agents/agents_area.h"
#include "areas/company/company_settings_area.h"
#include "areas/finance/finance_kit.h"
#include "areas/custom_fields/custom_fields_area.h"
#include "areas/custom_forms/custom_form_records_area.h"
#include "areas/custom_forms/custom_forms_area.h"
#include "areas/finance/finance_overview_area.h"
#include "areas/finance/payroll_employees_area.h"
#include "areas/finance/recurring_area.h"
#include "areas/finance/salaries_area.h"
#include "areas/finance/taxes_area.h"
#include "areas/finance/transactions_area.h"
#include "areas/finance/work_types_area.h"
#include "areas/media/media_categories_area.h"
#include "areas/media/media_library_area.h"
#include "areas/message_templates/message_templates_area.h"
#include "areas/dynamic_website/dynamic_website_area.h"
#include "areas/website/website_pages_area.h"
#include "nav/app_nav.h"
#include "screens/agents/agent_form.h"
#include "screens/agents/agent_runs.h"
#include "screens/business_cards/card_code_editor.h"
#include "screens/business_cards/card_fields_dialog.h"
#include "screens/company/ai_keys_section.h"
#include "screens/company/change_batches_screen.h"
#include "screens/company/company_settings_screen.h"
#include "screens/company/free_settings_card.h"
#include "screens/company/terms_editor_dialog.h"
#include "screens/company_db/category_buy_dialog.h"
#include "screens/team/role_form.h"
#include "screens/team/team_form.h"
#include "screens/team/team_screen.h"
#include "screens/team/user_sheets.h"
#include "screens/contacts/contact_form.h"
#include "screens/contacts/contact_view_sheet.h"
#include "screens/warehouses/locations_screen.h"
#include "screens/custom_forms/custom_field_settings_screen.h"
#include "screens/custom_forms/custom_forms_dialogs.h"
#include "screens/custom_forms/record_modal.h"
#include "screens/billing/cancel_dialog.h"
#include "screens/billing/ticket_dialogs.h"
#include "areas/billing/support_area.h"
#include "screens/customers/customer_card.h"
#include "screens/customers/delivery_form.h"
#include "screens/customers/order_form.h"
#include "screens/customers/request_form.h"
#include "screens/customers/scheduled_action_form.h"
#include "screens/customers/transaction_form.h"
#include "screens/dashboard/dashboard.h"
#include "screens/estimates/estimate_editor_screen.h"
#include "screens/estimates/estimate_view.h"
#include "screens/finance/bulk_generate_sheet.h"
#include "screens/finance/categories_sheet.h"
#include "screens/finance/day_picker.h"
#include "screens/finance/employee_form_sheet.h"
#include "screens/finance/employee_report_sheet.h"
#include "screens/finance/money_account_sheet.h"
#include "screens/finance/recurring_form_sheet.h"
#include "screens/finance/salary_form_sheet.h"
#include "screens/finance/tax_form_sheet.h"
#include "screens/finance/tx_form_sheet.h"
#include "screens/finance/work_log_sheet.h"
#include "screens/finance/work_types_sheet.h"
#include "screens/media/ai_image_dialog.h"
#include "screens/media/media_categories_screen.h"
#include "screens/media/media_detail_dialog.h"
#include "screens/media/upload_dialog.h"
#include "screens/sign_in/login_screen.h"
#include "screens/message_templates/template_editor.h"
#include "screens/shell/shell.h"
#include "areas/suppliers/supplier_area.h"
#include "screens/suppliers/price_list_screen.h"
#include "screens/suppliers/share_screens.h"
#include "screens/suppliers/supplier_forms.h"
#include "widgets/supplier_kit.h"
#include "screens/tasks/task_form.h"
#include "screens/website/domain_modal.h"
#include "screens/website/site_pickers.h"
#include "screens/website/media_library_modal.h"
#include "screens/website/page_editor_screen.h"
#include "screens/website/templates_browser.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/date_time_pickers.h"
#include "ui/focus_ring.h"
#include "ui/responsive.h"
#include "ui/window_fit.h"
#include "utils/credential_store.h"
#include "widgets/ai_chat/ai_chat_overlay.h"
#include "widgets/bulk_message/bulk_message_sheet.h"
#include "widgets/comm_log_sheet.h"
#include "widgets/pickers.h"
#include "widgets/responsive_table.h"
#include "ui/tab_order.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QAbstractItemModel>
#include <QAccessible>
#include <QTabBar>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QMap>
#include <QMenu>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The roles of controls a user works, which a reader must be able to name.
bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

// What a reader announces a control by. A combo box on Linux reports its
// value as its name, so its own name or its caption (the buddy) counts.
QString announcedName(QAccessibleInterface *iface)
{
    if (iface->role() != QAccessible::ComboBox)
        return iface->text(QAccessible::Name).trimmed();
    if (const auto *widget = qobject_cast<QWidget *>(iface->object()); widget && !widget->accessibleName().isEmpty())
        return widget->accessibleName().trimmed();
    const auto labels = iface->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name).trimmed();
}

bool isGlyph(QChar c)
{
    switch (c.category()) {
    case QChar::Other_PrivateUse:
    case QChar::Other_Surrogate:
    case QChar::Symbol_Math:
    case QChar::Symbol_Other:
    case QChar::Symbol_Modifier:
    case QChar::Punctuation_Other:
    case QChar::Punctuation_Dash:
    case QChar::Separator_Space:
        return true;
    default:
        return false;
    }
}

// Why a name does not name anything, or empty when it does.
QString faultOfName(const QString &name)
{
    static const QRegularExpression dotted(u"^[a-z][A-Za-z0-9]*(\\.[A-Za-z0-9_]+)+$"_s);
    static const QRegularExpression snake(u"^[a-z0-9]+(_[a-z0-9]+)+$"_s);
    if (name.isEmpty())
        return u"no name"_s;
    if (name.size() == 1)
        return u"a single character"_s;
    if (std::all_of(name.begin(), name.end(), isGlyph))
        return u"an icon glyph"_s;
    if (dotted.match(name).hasMatch() || snake.match(name).hasMatch())
        return u"a key"_s;
    return {};
}

// A widget that acts on a click: it shows the hand cursor, or takes the focus
// by Tab without being a scroll area (which takes it to scroll by keys) or
// handing it on to a proxy (a tab widget's bar), which is met on its own.
bool looksClickable(const QWidget *widget)
{
    if (!widget || !widget->isEnabled())
        return false;
    const bool handCursor = widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
    return handCursor
           || ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()
               && !qobject_cast<const QAbstractScrollArea *>(widget));
}

QString objectPath(const QObject *object)
{
    QStringList parts;
    for (const QObject *o = object; o; o = o->parent())
        parts.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return parts.join(u'/');
}

bool descends(const QObject *object, const QObject *from)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (o == from)
            return true;
    }
    return false;
}

// The widget `iface` is the interface of, when it is the widget's own (not a
// row or cell a table makes for itself).
const QWidget *ownWidget(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    if (!object || !object->isWidgetType() || QAccessible::queryAccessibleInterface(object) != iface)
        return nullptr;
    return static_cast<const QWidget *>(object);
}

// A check box is a real one: Qt's, or a row made an on/off switch on purpose.
bool isOnOffSwitch(const QWidget *widget)
{
    if (qobject_cast<const QCheckBox *>(widget))
        return true;
    const AccessibleControl *control = AccessibleControl::of(widget);
    return control && control->role() == AccessibleControl::Role::checkBox;
}

// One choice of several: a button of an exclusive group, or an auto-exclusive one.
bool isOneOfSeveral(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return button && button->isCheckable()
           && (button->autoExclusive() || (button->group() && button->group()->exclusive()));
}

bool holdsAControl(QAccessibleInterface *iface)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (child && child->isValid() && !child->state().invisible
            && (isInteractive(child->role()) || holdsAControl(child)))
            return true;
    }
    return false;
}

// What is wrong with the kind of choice a control reads as, or empty.
QString faultOfChoice(QAccessibleInterface *iface, const QWidget *widget)
{
    const QAccessible::Role role = iface->role();
    if (role == QAccessible::CheckBox && widget && !isOnOffSwitch(widget))
        return u"a check box that is none: one choice of several reads as a radio button, an on/off button as "
               "a toggle button"_s;
    if (widget && isOneOfSeveral(widget) && role != QAccessible::RadioButton)
        return u"one choice of several that is no radio button"_s;
    if ((role == QAccessible::CheckBox || role == QAccessible::RadioButton) && holdsAControl(iface))
        return u"a choice holding another control"_s;
    if (role == QAccessible::ProgressBar && iface->valueInterface())
        return u"a progress a reader can increase or decrease"_s;
    return {};
}

bool isButtonRole(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::ButtonMenu || role == QAccessible::ButtonDropDown;
}

struct Walk {
    const QObject *area = nullptr;   // the page or dialog under test
    QStringList offences;
    int areaControls = 0;            // the interactive controls met inside it
    QStringList outside;             // the controls met outside it, by path
    // The buttons inside it by where they stand (the path of object names)
    // and name, counted.
    QMap<std::pair<QString, QString>, int> buttonNames;
    QStringList closers;             // the controls inside it named Close, by path

    // `owner`: the object of the nearest interface up the tree that has one
    // (a table's rows and cells have none of their own).
    void visit(QAccessibleInterface *iface, const QString &where, const QObject *owner = nullptr)
    {
        if (!iface || !iface->isValid() || iface->state().invisible)
            return;
        const QAccessible::Role role = iface->role();
        const QObject *object = iface->object();
        const QString path = object ? objectPath(object) : where;
        const auto *widget = qobject_cast<const QWidget *>(object);
        if (object)
            owner = object;
        QString fault;
        if (isInteractive(role)) {
            const bool inside = descends(owner, area);
            areaControls += inside ? 1 : 0;
            if (!inside)
                outside.append(path);
            const QString name = announcedName(iface);
            fault = faultOfName(name);
            const QString description = iface->text(QAccessible::Description);
            if (fault.isEmpty() && Qt::mightBeRichText(description))
                fault = u"a description in markup: "_s + description;
            if (fault.isEmpty())
                fault = faultOfChoice(iface, ownWidget(iface));
            // Cards named by their row's id ("card_12") are the same code's too.
            static const QRegularExpression ids(u"[0-9]+"_s);
            if (inside && isButtonRole(role) && object && !name.isEmpty())
                ++buttonNames[{QString(path).replace(ids, u"#"_s), name}];
            if (inside && name == i18n::tr("common.close"))
                closers.append(path);
        } else if (role == QAccessible::ColumnHeader && iface->text(QAccessible::Name).trimmed().isEmpty()) {
            fault = u"an unnamed column header"_s;
        } else if ((role == QAccessible::Client || role == QAccessible::Pane) && looksClickable(widget)) {
            fault = u"clickable but a filler"_s;
        } else {
            fault = faultOfChoice(iface, ownWidget(iface));
        }
        if (!fault.isEmpty())
            offences.append(u"%1 [%2 \"%3\"]: %4"_s.arg(path, QString::number(int(role), 16),
                                                        iface->text(QAccessible::Name), fault));
        for (int i = 0; i < iface->childCount(); ++i)
            visit(iface->child(i), path + u'/' + QString::number(i), owner);
    }

    // Buttons the same code made for several rows or cards under one name:
    // actions that do not say which row each acts on ("Edit" forty times).
    void findRepeatedNames()
    {
        for (auto it = buttonNames.cbegin(); it != buttonNames.cend(); ++it) {
            if (it.value() > 1)
                offences.append(u"%1: %2 buttons named \"%3\": each must name what it acts on"_s.arg(it.key().first)
                                    .arg(it.value())
                                    .arg(it.key().second));
        }
    }
};

bool opensMenu(const QAbstractButton *button)
{
    if (const auto *push = qobject_cast<const QPushButton *>(button))
        return push->menu();
    if (const auto *tool = qobject_cast<const QToolButton *>(button))
        return tool->menu() || (tool->defaultAction() && tool->defaultAction()->menu());
    return false;
}

// The buttons a press of Enter (or the keypad's Enter) leaves alone once
// focused: each must go down as it does on Space, the click coming with the
// key's release (which is never sent, so nothing runs).
QStringList buttonsIgnoringEnter(const QWidget *area)
{
    QStringList offences;
    for (QAbstractButton *button : area->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || !button->isEnabled() || !(button->focusPolicy() & Qt::TabFocus)
            || qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button) || opensMenu(button))
            continue;
        button->setFocus(Qt::TabFocusReason);
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(button, &press);
            const bool down = button->isDown();
            button->setDown(false);
            if (!down) {
                offences.append(u"%1 \"%2\": ignores %3"_s.arg(objectPath(button), button->accessibleName(),
                                                               key == Qt::Key_Return ? u"Return"_s : u"Enter"_s));
                break;
            }
        }
    }
    for (const QString &offence : std::as_const(offences))
        qWarning().noquote() << offence;
    return offences;
}

// The Tab stops of a page that are no control: containers a reader meets as
// an unnamed filler, which Tab stops on for nothing.
QStringList fillerTabStops(const QWidget *area)
{
    QStringList offences;
    for (const QWidget *w : area->findChildren<QWidget *>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isVisible() || !w->isEnabled())
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(w));
        const QAccessible::Role role = iface->role();
        const bool container = role == QAccessible::Client || role == QAccessible::Pane || role == QAccessible::Grouping;
        if (container && iface->text(QAccessible::Name).trimmed().isEmpty())
            offences.append(objectPath(w) + u": a Tab stop that is an unnamed container"_s);
    }
    for (const QString &offence : std::as_const(offences))
        qWarning().noquote() << offence;
    return offences;
}

// Choices of one of several that Tab stops on more than once, or not on the
// chosen option: the keyboard enters such a choice at what is chosen and
// moves in it by the arrows, as in a group of radio buttons.
QStringList choicesWithStrayStops(const QWidget *area)
{
    QMap<const QObject *, QList<const QAbstractButton *>> choices;
    for (const QAbstractButton *button : area->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && isOneOfSeveral(button))
            choices[button->group() ? static_cast<const QObject *>(button->group()) : button->parentWidget()].append(button);
    }
    QStringList offences;
    for (const QList<const QAbstractButton *> &options : std::as_const(choices)) {
        QStringList stops;
        bool chosen = false;
        bool chosenStops = false;
        for (const QAbstractButton *option : options) {
            const bool stop = (option->focusPolicy() & Qt::TabFocus) && option->isEnabled();
            if (stop)
                stops.append(option->accessibleName());
            chosen = chosen || option->isChecked();
            chosenStops = chosenStops || (stop && option->isChecked());
        }
        if (stops.size() > 1 || (chosen && !chosenStops))
            offences.append(u"%1: one choice of several with the Tab stops \"%2\""_s.arg(
                objectPath(options.first()->parentWidget()), stops.join(u"\", \""_s)));
    }
    for (const QString &offence : std::as_const(offences))
        qWarning().noquote() << offence;
    return offences;
}

// The tables of a page that are not one named Tab stop: a reader meets the
// table by its name, Tab stops on it once (the arrows move inside), and none
// of its parts is a Tab stop of its own.
QStringList tablesNotOneNamedStop(const QWidget *area)
{
    QStringList offences;
    for (ResponsiveTable *table : area->findChildren<ResponsiveTable *>()) {
        if (!table->isVisible() || table->isNarrow())
            continue;
        const QString name = QAccessible::queryAccessibleInterface(table)->text(QAccessible::Name).trimmed();
        if (!faultOfName(name).isEmpty())
            offences.append(objectPath(table) + u": a table with "_s + faultOfName(name));
        if (!tab_order::stopsIn(table).isEmpty())
            offences.append(objectPath(table) + u": Tab stops inside the table"_s);
    }
    for (const QString &offence : std::as_const(offences))
        qWarning().noquote() << offence;
    return offences;
}

// A control a user types or chooses a value in.
bool isField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QTextEdit *>(w);
}

// What is wrong with where the keyboard starts in a route, or empty: in it,
// in its first field when it has one (or a control above it), and never on
// its Close while it has another control to start on.
QString faultOfFirstFocus(const ModalRoute *route)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !route->isAncestorOf(focus))
        return u"the focus is outside the dialog: "_s + (focus ? objectPath(focus) : u"none"_s);
    const QList<QWidget *> order = route->tabOrder();
    const auto field = std::find_if(order.begin(), order.end(), isField);
    // A form may start on a control above its first field (a picker of its customer).
    if (field != order.end() && !isField(focus) && order.indexOf(focus) > field - order.begin())
        return u"starts on %1 \"%2\" while the field %3 is there"_s.arg(objectPath(focus), focus->accessibleName(),
                                                                           objectPath(*field));
    if (focus->accessibleName() == i18n::tr("common.close") && order.size() > 1)
        return u"starts on its Close: "_s + objectPath(focus);
    return {};
}

// A route that covers the whole window: a pushed page.
bool isPushedPage(const ModalRoute *route)
{
    return route->frame()->geometry() == route->rect();
}

// Every shown window, as a reader walks them; each offence is printed.
Walk walkScreen(const QObject *area)
{
    Walk walk;
    walk.area = area;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            walk.visit(QAccessible::queryAccessibleInterface(top), QString());
    }
    walk.findRepeatedNames();
    for (const QString &offence : std::as_const(walk.offences))
        qWarning().noquote() << offence;
    return walk;
}

// Opens a dialog over `context`; the dialog's task runs until it is closed.
using Opener = std::function<QCoro::Task<>(QWidget *context)>;

QCoro::Task<> awaitDiscarding(auto task)
{
    co_await std::move(task);
}

// A sheet in the modal its list opens it in (the team pages, locations, the contact view).
QCoro::Task<> teamSheet(QWidget *context, responsive::ContentBuilder build)
{
    co_await responsive::showAppModal<bool>(context, std::move(build));
}

// What the toolkit warned about over the walk (the client's own categories
// aside): in normal use nothing reaches stderr.
QStringList &toolkitWarnings()
{
    static QStringList warnings;
    return warnings;
}

QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void noteWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QString category = QString::fromLatin1(context.category ? context.category : "default");
    // The test platform's own limits (it cannot raise a window or grab the keyboard) are no
    // fault, nor the in-process demo server answering a request the client has dropped.
    const bool testPlatform = text.startsWith(u"This plugin does not support"_s)
                              || text.startsWith(u"QNativeSocketEngine::write() was not called"_s);
    if (type >= QtWarningMsg && !category.startsWith(u"kelo."_s) && !testPlatform)
        toolkitWarnings().append(category + u": "_s + text);
    if (previousHandler())
        previousHandler()(type, context, text);
}

const char kTeamUser[] = R"({"id": 2, "email": "aram@kelo.am", "first_name": "Aram", "last_name": "Petrosyan",
    "company_role_name": "Sales manager", "company_role_id": 1, "is_active": true, "phone": "+37477112233"})";

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestAccessibility : public QObject, test::WalkFixture
{
    Q_OBJECT

    AppShell *shell_ = nullptr;

    qint64 demoFormId(const QString &formKey) const
    {
        for (const Json &form : demo_->server().findCollection(u"/custom-forms"_s)->rows()) {
            if (models::asString(models::member(form, "form_key")) == formKey)
                return models::asInt(models::member(form, "id"));
        }
        return 0;
    }

    // The walk of a page's tab once it is shown: named controls, no filler stops, no stray stops in a choice.
    void walkShownTab(QWidget *screen)
    {
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
        const Walk walk = walkScreen(screen);
        QVERIFY(walk.areaControls > 0);
        QVERIFY2(walk.offences.isEmpty(), qPrintable(walk.offences.join(u'\n')));
        const QStringList fillers = fillerTabStops(screen);
        QVERIFY2(fillers.isEmpty(), qPrintable(fillers.join(u'\n')));
        const QStringList stray = choicesWithStrayStops(screen);
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(u'\n')));
    }

    // The button `opener` of page `pageId`, shown and focused as Tab leaves it.
    QAbstractButton *focusedOpener(const QString &pageId, const QString &opener)
    {
        shell_->openPage(pageId);
        if (!taken->waitForIdle())
            return nullptr;
        auto *button = test::shownChild<QAbstractButton>(shell_->page(), opener);
        if (button)
            button->setFocus(Qt::TabFocusReason);
        return button;
    }

private Q_SLOTS:
    void initTestCase()
    {
        previousHandler() = qInstallMessageHandler(noteWarning);
        QVERIFY(startWalks(this));
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler());
        endWalks();
    }

    void init()
    {
        QVERIFY(startSignedIn());
        QVERIFY(showWindow(QSize(1440, 900)));
        shell_ = place(new AppShell);
    }

    void cleanup()
    {
        closeWhatIsOpen();
        shell_ = nullptr;
        endClient();
    }

    void pages_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<int>("width");
        for (const QString &id : app_nav::pageIds()) {
            QTest::addRow("%s wide", qPrintable(id)) << id << 1440;
            // Narrow: the drawer, and lists as cards instead of tables.
            QTest::addRow("%s narrow", qPrintable(id)) << id << 800;
        }
        // The records view of a form, which the fixed pages lack: the demo's properties, with their map.
        const QString records = u"custom-form-"_s + QString::number(demoFormId(u"properties"_s));
        QTest::addRow("custom form records wide") << records << 1440;
        QTest::addRow("custom form records narrow") << records << 800;
    }

    // Each page of the shell, with the shell around it.
    void pages()
    {
        QFETCH(QString, pageId);
        QFETCH(int, width);
        window->resize(width, window->height());
        shell_->openPage(pageId);
        if (pageId != u"main" && qobject_cast<DashboardScreen *>(shell_->page()))
            QSKIP("no screen of its own in this build");
        QVERIFY(taken->waitForIdle());   // its loads are in, and what their replies started
        const Walk walk = walkScreen(shell_->page());
        // A page of read-only records has no control of its own: a reader goes through its tables.
        static const QStringList readOnlyPages{u"billing-invoices"_s};
        QVERIFY(walk.areaControls > 0 || readOnlyPages.contains(pageId));
        QVERIFY2(walk.offences.isEmpty(), qPrintable(walk.offences.join(u'\n')));
        const QStringList deaf = buttonsIgnoringEnter(shell_);
        QVERIFY2(deaf.isEmpty(), qPrintable(deaf.join(u'\n')));
        const QStringList fillers = fillerTabStops(shell_);
        QVERIFY2(fillers.isEmpty(), qPrintable(fillers.join(u'\n')));
        const QStringList stray = choicesWithStrayStops(shell_);
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(u'\n')));
        const QStringList tables = tablesNotOneNamedStop(shell_->page());
        QVERIFY2(tables.isEmpty(), qPrintable(tables.join(u'\n')));
    }

    // The navigation is one Tab stop, on the current page's row (its group
    // open and in view); the arrows move in it, each row scrolled into view
    // as it takes the focus, and one Tab leaves it.
    void sidebarIsOneTabStop()
    {
        shell_->openPage(u"finance-salaries"_s);
        QVERIFY(taken->waitForIdle());
        auto *list = test::shownChild<QScrollArea>(shell_, u"sidebarList"_s);
        QVERIFY(list);
        const auto inView = [list](const QWidget *row) {
            return list->viewport()->rect().contains(QRect(row->mapTo(list->viewport(), QPoint(0, 0)), row->size()));
        };
        const QList<QWidget *> stops = tab_order::stopsIn(list);
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first()->objectName(), u"navRow-finance-salaries"_s);
        QTRY_VERIFY(inView(stops.first()));
        // Reached by Tab from the title bar's last stop.
        QList<QWidget *> bar = tab_order::stopsIn(test::shownChild<QWidget>(shell_, u"shellTitleBar"_s));
        QVERIFY(!bar.isEmpty());
        bar.last()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar.last(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), stops.first());
        const auto focusedRow = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        for (const auto &[key, row] : {std::pair{Qt::Key_Home, u"navRow-main"_s}, std::pair{Qt::Key_Down, QString()},
                                       std::pair{Qt::Key_End, QString()}, std::pair{Qt::Key_Home, u"navRow-main"_s}}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY(list->isAncestorOf(QApplication::focusWidget()));
            if (!row.isEmpty())
                QCOMPARE(focusedRow(), row);
            QVERIFY2(inView(QApplication::focusWidget()), qPrintable(focusedRow()));
            QCOMPARE(tab_order::stopsIn(list), QList<QWidget *>{QApplication::focusWidget()});
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(!list->isAncestorOf(QApplication::focusWidget()), qPrintable(focusedRow()));
        // The row follows the page: another page opened, its row is the stop and nothing else is lit.
        shell_->openPage(u"website-pages"_s);
        QVERIFY(taken->waitForIdle());
        const QList<QWidget *> now = tab_order::stopsIn(list);
        QCOMPARE(now.size(), 1);
        QCOMPARE(now.first()->objectName(), u"navRow-website-hub"_s);
        int lit = 0;
        for (QWidget *row : list->findChildren<QWidget *>()) {
            if (row->isVisible() && row->objectName().startsWith(u"navRow-"_s))
                lit += QAccessible::queryAccessibleInterface(row)->state().checked ? 1 : 0;
        }
        QCOMPARE(lit, 1);
    }

    // F6 goes from the title bar to the navigation to the page and round; Shift+F6 back.
    void f6SkipsBetweenTheParts()
    {
        shell_->openPage(u"contacts-all"_s);
        QVERIFY(taken->waitForIdle());
        auto *bar = test::shownChild<QWidget>(shell_, u"shellTitleBar"_s);
        auto *list = test::shownChild<QWidget>(shell_, u"sidebarList"_s);
        QWidget *page = shell_->page();
        const auto part = [&] {
            QWidget *focus = QApplication::focusWidget();
            return !focus ? u"none"_s : bar->isAncestorOf(focus) ? u"title bar"_s : list->isAncestorOf(focus) ? u"navigation"_s
                                      : page->isAncestorOf(focus) ? u"page"_s : objectPath(focus);
        };
        tab_order::stopsIn(bar).first()->setFocus(Qt::TabFocusReason);
        QStringList met;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            met.append(part());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        met.append(part());
        QCOMPARE(met, (QStringList{u"navigation"_s, u"page"_s, u"title bar"_s, u"page"_s}));
        QCOMPARE(QApplication::focusWidget()->objectName().startsWith(u"navRow-"_s), false);
    }

    // A table is one Tab stop, named, that announces its current row: Tab
    // lands on it at its first row, the arrows move the row, and the next
    // Tab leaves it, however many rows it has.
    void tableIsOneNamedTabStop()
    {
        shell_->openPage(u"contacts-all"_s);
        QVERIFY(taken->waitForIdle());
        auto *table = test::shownChild<ResponsiveTable>(shell_->page());
        QVERIFY(table && !table->isNarrow());
        QVERIFY(table->middlePart()->model()->rowCount() > 2);
        const QList<QWidget *> stops = tab_order::stopsIn(shell_->page());
        const qsizetype at = stops.indexOf(table);
        QVERIFY(at > 0);
        stops.at(at - 1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(stops.at(at - 1), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), table);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QCOMPARE(iface->role(), QAccessible::Table);
        QVERIFY(faultOfName(iface->text(QAccessible::Name)).isEmpty());
        const auto announced = [&iface] {
            QAccessibleInterface *row = iface->focusChild();
            return row ? std::pair{row->role(), row->text(QAccessible::Name)} : std::pair{QAccessible::NoRole, QString()};
        };
        const auto first = announced();
        QCOMPARE(first.first, QAccessible::Row);
        QVERIFY(!first.second.isEmpty());
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentRow(), 1);
        QVERIFY(announced().second != first.second);
        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != table);
        QCOMPARE(QApplication::focusWidget(), stops.value(at + 1));
    }

    void focusStaysOnTheOpener_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("opener");   // the control Enter is pressed on
        QTest::addColumn<bool>("opensRoute");  // what it opens is closed by Escape
        QTest::newRow("company settings, Save") << u"company-settings"_s << u"csetSave"_s << false;
        QTest::newRow("company settings, Refresh") << u"company-settings"_s << u"csetRefresh"_s << false;
        QTest::newRow("a supplier's card") << u"suppliers"_s << u"supListRow"_s << true;
        QTest::newRow("a support ticket's thread") << u"billing-support"_s << u"supportTickets"_s << true;
    }

    // The keyboard comes back to the control that opened a page or dialog
    // once it closed, and stays on the button pressed while its page reloads:
    // never on the title bar or a page's scroll area.
    void focusStaysOnTheOpener()
    {
        QFETCH(QString, pageId);
        QFETCH(QString, opener);
        QFETCH(bool, opensRoute);
        shell_->openPage(pageId);
        QVERIFY(taken->waitForIdle());
        auto *control = test::shownChild<QWidget>(shell_->page(), opener);
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        const auto table = qobject_cast<ResponsiveTable *>(control);
        if (table)
            QTest::keyClick(table, Qt::Key_Down);
        const int row = table ? table->currentRow() : -1;
        QTest::keyClick(control, Qt::Key_Return);
        if (opensRoute) {
            QTRY_VERIFY(route());
            QVERIFY(taken->waitForIdle());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!route());
        }
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
        QWidget *back = test::shownChild<QWidget>(shell_->page(), opener);
        QVERIFY(back);
        QTRY_COMPARE(QApplication::focusWidget(), back);
        if (table)
            QCOMPARE(qobject_cast<ResponsiveTable *>(back)->currentRow(), row);
    }

    void tabFollowsTheScreen_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::newRow("suppliers") << u"suppliers"_s;
        QTest::newRow("custom form records") << u"custom-form-"_s + QString::number(demoFormId(u"properties"_s));
    }

    // On a list page with a header, Tab goes down the screen: the header's
    // buttons, then what stands under them, whatever order they were built in.
    void tabFollowsTheScreen()
    {
        QFETCH(QString, pageId);
        shell_->openPage(pageId);
        QVERIFY(taken->waitForIdle());
        QWidget *page = shell_->page();
        const QList<QWidget *> stops = tab_order::stopsOnScreen(page);
        QVERIFY(stops.size() > 2);
        stops.first()->setFocus(Qt::TabFocusReason);
        QList<QPointer<QWidget>> met{stops.first()};
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            if (!focus || !page->isAncestorOf(focus) || met.contains(focus))
                break;
            met.append(focus);
        }
        QVERIFY(met.size() > 2);
        // Tab takes them in the order they stand on screen.
        const QList<QWidget *> onScreen = tab_order::stopsOnScreen(page);
        for (qsizetype i = 0; i < met.size(); ++i)
            QVERIFY2(met.at(i) == onScreen.value(i), qPrintable(u"stop %1: %2"_s.arg(i).arg(objectPath(met.at(i)))));
        // Which starts at the top: the header's buttons come before the list under them.
        for (QScrollArea *area : page->findChildren<QScrollArea *>())
            area->verticalScrollBar()->setValue(0);
        const auto top = [page](const QWidget *w) { return w->mapTo(page, QPoint(0, 0)).y(); };
        for (const QPointer<QWidget> &w : std::as_const(met))
            QVERIFY2(top(met.first()) <= top(w), qPrintable(objectPath(w) + u" above "_s + objectPath(met.first())));
    }

    void clickableStates_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("onAfterPress");
        QTest::newRow("language in use") << u"settings"_s << u"settingsLang-en"_s << QAccessible::RadioButton << true
                                         << true;
        QTest::newRow("other language") << u"settings"_s << u"settingsLang-hy"_s << QAccessible::RadioButton << false
                                        << true;
        QTest::newRow("guide section") << u"userguide"_s << u"guideCardHeader"_s << QAccessible::Button << false
                                       << true;
        QTest::newRow("status chip in force") << u"marketing-email-campaigns"_s << u"jobsChip_all"_s
                                              << QAccessible::RadioButton << true << true;
        QTest::newRow("other status chip") << u"marketing-email-campaigns"_s << u"jobsChip_failed"_s
                                           << QAccessible::RadioButton << false << true;
    }

    // A clickable row tells its role and state, and its press action works it.
    void clickableStates()
    {
        QFETCH(QString, pageId);
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(bool, on);
        QFETCH(bool, onAfterPress);
        shell_->openPage(pageId);
        QVERIFY(taken->waitForIdle());
        auto *widget = test::shownChild<QWidget>(shell_->page(), control);
        QVERIFY(widget);
        const auto stateOf = [&widget] {
            const QAccessible::State state = QAccessible::queryAccessibleInterface(widget)->state();
            return bool(state.checkable ? state.checked : state.expanded);
        };
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        QCOMPARE(iface->role(), role);
        QCOMPARE(stateOf(), on);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(taken->waitForIdle());
        // Choosing a language rebuilds the page: the row is looked up again.
        widget = test::shownChild<QWidget>(shell_->page(), control);
        QVERIFY(widget);
        QCOMPARE(stateOf(), onAfterPress);
        L10n::instance()->setLanguage(u"en"_s);
    }

    void dialogs_data()
    {
        QTest::addColumn<Opener>("open");
        const auto add = [](const char *name, Opener open) { QTest::newRow(name) << open; };
        add("new contact", [](QWidget *c) { return awaitDiscarding(contact_form::open(c)); });
        add("new task", [](QWidget *c) { return awaitDiscarding(task_form::open(c)); });
        add("new request", [](QWidget *c) { return awaitDiscarding(record_forms::openRequestForm(c, std::nullopt)); });
        add("new order", [](QWidget *c) { return awaitDiscarding(record_forms::openOrderForm(c, std::nullopt)); });
        add("new delivery", [](QWidget *c) { return awaitDiscarding(record_forms::openDeliveryForm(c, std::nullopt)); });
        add("new transaction",
            [](QWidget *c) { return awaitDiscarding(record_forms::openTransactionForm(c, std::nullopt)); });
        add("new scheduled action",
            [](QWidget *c) { return awaitDiscarding(scheduled_action_form::open(c, std::nullopt)); });
        add("communication log", [](QWidget *c) { return awaitDiscarding(comm_log_sheet::showCommLogModal(c, 1)); });
        add("date picker", [](QWidget *c) { return awaitDiscarding(pickers::showDatePicker(c, QDate(2026, 3, 14))); });
        add("time picker", [](QWidget *c) { return awaitDiscarding(pickers::showTimePicker(c, QTime(9, 30))); });
        add("contact picker", [](QWidget *c) { return awaitDiscarding(pickers::pickContact(c)); });
        add("status picker", [](QWidget *c) {
            return awaitDiscarding(pickers::pickStatus(c, u"Status"_s, {u"pending"_s, u"completed"_s}));
        });
        add("customer card", [](QWidget *c) { return customer_card::open(c, 101); });
        add("bulk message", [](QWidget *c) {
            BulkMessageArgs args;
            args.endpointBase = u"/contacts"_s;
            args.initialChannel = u"email"_s;
            return bulk_message::open(c, args);
        });
        add("new agent", [](QWidget *c) {
            const Json catalog = json::parse(R"({"templates": [{"key": "t", "category": "c", "name_en": "Digest",
                "explanation_en": "Daily", "defaults": {"schedule_frequency": "weekly"}}],
                "template_categories": [{"key": "c"}], "data_sources": [{"key": "orders_summary"}],
                "colors": ["6D5DF6"]})");
            return awaitDiscarding(agent_form::open(c, new AgentsArea(c), AgentCatalog::fromJson(catalog), std::nullopt));
        });
        add("agent run", [](QWidget *c) {
            const agent_runs::RunRequest request = []() -> QCoro::Task<Fetched<AgentRun>> {
                Fetched<AgentRun> run;
                run.value = AgentRun::fromJson(json::parse(R"({"status": "success", "sms_text": "Hi",
                    "recipients": [{"type": "sms", "value": "+374"}]})"));
                co_return run;
            };
            return agent_runs::showRunResult(c, u"Run"_s, request);
        });
        add("new e-mail template", [](QWidget *c) {
            return awaitDiscarding(message_templates::openEditor(c, new MessageTemplatesArea(u"email"_s, c), std::nullopt));
        });
        add("new money account", [](QWidget *c) {
            return finance_ui::openAccountForm(c, new FinanceOverviewArea(c), std::nullopt);
        });
        add("new money transaction", [](QWidget *c) {
            const TxFormSheet::Lookups lookups{
                {MoneyAccount::fromJson(json::parse(R"({"id": 1, "name": "Cash desk"})"))},
                {FinanceCategory::fromJson(json::parse(R"({"id": 2, "name": "Rent", "kind": "expense"})"))},
                {RecurringTemplate::fromJson(json::parse(R"({"id": 3, "name": "Hosting", "amount": 12000})"))}};
            return finance_ui::openTransactionForm(c, new TransactionsArea(c), std::nullopt, lookups);
        });
        add("finance categories", [](QWidget *c) { return finance_ui::openCategories(c); });
        add("new payroll employee", [](QWidget *c) {
            return finance_ui::openEmployeeForm(c, new PayrollEmployeesArea(c), std::nullopt);
        });
        add("work types", [](QWidget *c) { return finance_ui::openWorkTypes(c, new WorkTypesArea(c)); });
        add("work log", [](QWidget *c) {
            const PayrollEmployee employee = PayrollEmployee::fromJson(json::parse(R"({"id": 5, "name": "Hovhannes", "salary_type": "piece"})"));
            const QList<WorkType> types{WorkType::fromJson(json::parse(R"({"id": 1, "name": "Chair", "unit_price": 4500})"))};
            return awaitDiscarding(finance_ui::openWorkLog(c, employee, finance::currentPeriod(), types));
        });
        add("employee report", [](QWidget *c) {
            const PayrollEmployee employee = PayrollEmployee::fromJson(json::parse(R"({"id": 6, "name": "Karen", "salary_type": "piece"})"));
            return finance_ui::openEmployeeReport(c, employee, finance::currentPeriod());
        });
        add("salary generation", [](QWidget *c) {
            return finance_ui::openBulkGenerate(c, new PayrollEmployeesArea(c), finance::currentPeriod());
        });
        add("recurring day picker", [](QWidget *c) { return awaitDiscarding(finance_ui::showDayPickerDialog(c, 5)); });
        add("new recurring payment", [](QWidget *c) {
            const RecurringFormSheet::Lookups lookups{
                {MoneyAccount::fromJson(json::parse(R"({"id": 1, "name": "Cash desk"})"))},
                {FinanceCategory::fromJson(json::parse(R"({"id": 2, "name": "Rent", "kind": "expense"})"))}};
            return finance_ui::openRecurringForm(c, new RecurringArea(c), std::nullopt, lookups);
        });
        add("user view", [](QWidget *c) {
            return teamSheet(c, [](QWidget *p) -> QWidget * {
                return new UserViewSheet(TeamUser::fromJson(json::parse(kTeamUser)), true, p);
            });
        });
        add("user form", [](QWidget *c) {
            return teamSheet(c, [](QWidget *p) -> QWidget * {
                return new UserFormSheet(new UserFormArea(TeamUser::fromJson(json::parse(kTeamUser)), Json(), p), p);
            });
        });
        add("user team form", [](QWidget *c) {
            return teamSheet(c, [](QWidget *p) -> QWidget * {
                return new UserTeamFormSheet(new TeamFormArea(std::nullopt, {}, p), p);
            });
        });
        add("new user", [](QWidget *c) {
            return teamSheet(c, [](QWidget *p) -> QWidget * {
                return new UserFormSheet(new UserFormArea(std::nullopt, Json(), p), p);
            });
        });
        add("new location", [](QWidget *c) {
            return teamSheet(c, [](QWidget *p) -> QWidget * { return new LocationForm(std::nullopt, [] {}, p); });
        });
        add("contact view", [](QWidget *c) {
            return teamSheet(c, [](QWidget *p) -> QWidget * {
                return new ContactViewSheet(u"Anahit Sargsyan"_s, json::parse(R"({"id": 101, "first_name": "Anahit",
                    "email": "anahit@example.am", "contact_type": "customer", "notes": "Calls in the morning"})"), p);
            });
        });
        add("role form", [](QWidget *c) {
            responsive::FormRouteOptions options;
            options.maxWidth = 1200;
            options.fitHeight = true;
            const responsive::ContentBuilder build = [](QWidget *p) -> QWidget * {
                return new RoleFormScreen(std::nullopt, std::nullopt, p);
            };
            return awaitDiscarding(responsive::openFormRoute<bool>(c, build, options));
        });
        add("new tax", [](QWidget *c) {
            const QList<MoneyAccount> accounts{MoneyAccount::fromJson(json::parse(R"({"id": 1, "name": "Cash desk"})"))};
            return finance_ui::openTaxForm(c, new TaxesArea(c), std::nullopt, accounts);
        });
        add("new salary", [](QWidget *c) {
            const SalaryFormSheet::Lookups lookups{
                {MoneyAccount::fromJson(json::parse(R"({"id": 1, "name": "Cash desk"})"))},
                {PayrollEmployee::fromJson(json::parse(R"({"id": 5, "name": "Hovhannes", "position": "Carpenter"})"))}};
            return finance_ui::openSalaryForm(c, new SalariesArea(c), std::nullopt, lookups);
        });
        add("supplier form frame", [](QWidget *c) {
            const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * {
                auto *body = new QWidget;
                auto *column = new QVBoxLayout(body);
                column->addWidget(new SupSectionTitle(u"person"_s, u"Contact"_s));
                column->addWidget(new SupFormGrid({new SupTextField(u"First name"_s, QString()),
                                                   new SupDropdown(u"Role"_s, u"sales"_s, {{u"sales"_s, u"Sales"_s}}, {})},
                                                  2));
                column->addWidget(new SupCheckLine(true, {}, u"Primary contact"_s, u"Gets the orders"_s));
                return new SupModalScaffold(u"New contact"_s, body, [] {}, QString(), nullptr, parent);
            };
            return awaitDiscarding(responsive::showAppModal<QVariant>(c, build));
        });
        add("new supplier", [](QWidget *c) {
            const SupplierFormSheet::Save save = [](SupplierInput) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
            return awaitDiscarding(supplier_forms::openSupplierForm(c, std::nullopt, save, {}));
        });
        // The seeded first supplier: its retail list 11 and its submitted link 606.
        add("price list page", [](QWidget *c) {
            const responsive::ContentBuilder page = [](QWidget *parent) -> QWidget * {
                const SupPriceListDetailScreen::CatalogLoader none = []() -> QCoro::Task<QList<CatalogItem>> { co_return {}; };
                return new SupPriceListDetailScreen(11, PriceListRights{true, true, true, true}, none, parent);
            };
            return responsive::pushPage(c, page);
        });
        add("new business card", [](QWidget *c) {
            return awaitDiscarding(card_code_editor::open(c, u"/c/"_s, std::nullopt, std::nullopt));
        });
        // The seeded first card, Anahit's.
        add("business card fields", [](QWidget *c) {
            return awaitDiscarding(card_fields_dialog::open(c, 1, FieldsMode::edit, u"/c/"_s, {u"anahit"_s}));
        });
        add("new share link", [](QWidget *c) {
            const QList<PriceList> lists{PriceList::fromJson(json::parse(R"({"id": 11, "name": "Retail 2026", "currency": "AMD"})"))};
            return supplier_shares::openCreateSheet(c, new SupplierArea(1, c), lists);
        });
        add("share review", [](QWidget *c) {
            return supplier_shares::openReview(c, 1, ShareLink::fromJson(json::parse(R"({"id": 606, "status": "submitted"})")));
        });
        // The seeded first estimate, a draft with its lines.
        add("estimate editor", [](QWidget *c) { return awaitDiscarding(estimate_editor::open(c, 1)); });
        add("new estimate", [](QWidget *c) { return awaitDiscarding(estimate_editor::open(c, std::nullopt)); });
        add("estimate view", [](QWidget *c) { return awaitDiscarding(estimate_view::open(c, 1)); });
        add("website address", [](QWidget *c) {
            const WebsiteAddress address{QString(), u"ararat-home"_s, true};
            return awaitDiscarding(domain_modal::open(c, new WebsitePagesArea(c), address));
        });
        add("website templates", [](QWidget *c) { return awaitDiscarding(templates_browser::open(c)); });
        add("site colour", [](QWidget *c) {
            return awaitDiscarding(site_pickers::pickColour(c, i18n::tr("dw.primary_color"), u"#2563eb"_s));
        });
        add("site image picker", [](QWidget *c) {
            auto *area = new DynamicWebsiteArea(c);
            area->start();
            return awaitDiscarding(site_pickers::pickStockImage(c, area));
        });
        // The seeded home page, with its products display, and a new page.
        add("page editor", [](QWidget *c) { return awaitDiscarding(page_editor::open(c, 1)); });
        add("new page editor", [](QWidget *c) { return awaitDiscarding(page_editor::open(c, std::nullopt)); });
        add("page media picker", [](QWidget *c) {
            static Json selected = Json::object();
            static Json prompts = Json::object();
            return media_library::open(c, &selected, &prompts, {});
        });
        add("website template preview", [](QWidget *c) {
            WebsiteTemplate row;
            row.category = u"shop"_s;
            row.key = u"home-goods"_s;
            row.name = u"Home goods store"_s;
            const responsive::ContentBuilder build = [row](QWidget *parent) -> QWidget * {
                return new TemplatePreviewScreen(row, parent);
            };
            return responsive::pushPage(c, build);
        });
        add("media file details", [](QWidget *c) {
            const MediaFile file = MediaFile::fromJson(json::parse(R"({"id": 1, "media_type": "video",
                "file_url": "/uploads/media/f1.mp4", "original_name": "store-tour.mp4", "file_size": 4096})"));
            const QList<MediaCategory> categories{MediaCategory::fromJson(json::parse(R"({"id": 2, "name": "Store"})"))};
            return awaitDiscarding(media_detail::open(c, new MediaLibraryArea(std::nullopt, c), file, categories, {true, true}));
        });
        add("media upload", [](QWidget *c) {
            const QList<MediaCategory> categories{MediaCategory::fromJson(json::parse(R"({"id": 2, "name": "Store"})"))};
            return awaitDiscarding(media_upload::open(c, {u"/tmp/front.png"_s}, categories, 2));
        });
        add("media AI picture", [](QWidget *c) {
            return awaitDiscarding(ai_image::open(c, new MediaLibraryArea(u"image"_s, c)));
        });
        add("new media category", [](QWidget *c) {
            return awaitDiscarding(media_categories::openForm(c, new MediaCategoriesArea(c), std::nullopt));
        });
        add("category purchase", [](QWidget *c) {
            CdbCategory category;
            category.id = 1;
            category.name = u"Retail"_s;
            category.companiesCount = 12;
            return CategoryBuyDialog::present(c, category, 500, [] {});
        });
        // The custom-forms designer's dialogs, on a form with a GPS field (its map box shows).
        const auto designedForm = [] {
            return CustomForm::fromJson(json::parse(R"({"id": 7, "name": "Homes", "fields": [{"id": 1, "label": "Spot",
                "field_key": "spot", "field_type": "gps"}, {"id": 2, "label": "Kind", "field_key": "kind",
                "field_type": "select", "options": {"choices": ["Flat"]}, "placeholder": "Pick"}]})"));
        };
        add("custom form", [designedForm](QWidget *c) {
            return awaitDiscarding(custom_forms_dialogs::openFormModal(c, new CustomFormsArea(c), designedForm()));
        });
        add("custom form field", [designedForm](QWidget *c) {
            const CustomForm form = designedForm();
            return awaitDiscarding(custom_forms_dialogs::openFieldModal(c, new CustomFormsArea(c), form.fields.last(),
                                                                        {form}, form.id));
        });
        add("custom form translations", [designedForm](QWidget *c) {
            return awaitDiscarding(custom_forms_dialogs::openTranslations(c, new CustomFormsArea(c), designedForm()));
        });
        // A record of a form with a field of every type.
        add("custom form record", [](QWidget *c) {
            const CustomFormRecordsPage page = CustomFormRecordsPage::fromJson(test::custom_forms::sitesReply(Json::array())["data"]);
            return awaitDiscarding(record_modal::open(c, new CustomFormRecordsArea(8, c), page.fields, std::nullopt,
                                                      page.relationLabels));
        });
        add("AI key", [](QWidget *c) { return (new AiKeysSection(true, c))->openForm(std::nullopt); });
        add("company setting", [](QWidget *c) {
            return free_settings::openForm(c, new CompanySettingsArea(c), std::nullopt);
        });
        add("terms editor", [](QWidget *c) { return awaitDiscarding(terms_editor_dialog::showTermsEditorDialog(c)); });
        add("change batch", [](QWidget *c) {
            const Json reply = json::parse(R"({"batch": {"id": 2, "status": "partial", "ai_message": "Move the lamps",
                "total_items": 2, "success_items": 1, "failed_items": 1, "created_at": "2026-03-02T09:15:00Z"},
                "items": [{"item_index": 0, "action": "update_product", "status": "success", "params": {"price": 1},
                "sql_executed": "UPDATE products SET price = $1", "sql_params": [1], "result_message": "Updated"},
                {"item_index": 1, "action": "delete_contact", "status": "failed", "result_message": "Refused"}]})");
            return change_batches::showBatchSheet(c, change_history::BatchDetail::fromReply(reply, {}));
        });
        add("subscription cancel", [](QWidget *c) { return awaitDiscarding(cancel_dialog::ask(c)); });
        add("new support ticket", [](QWidget *c) {
            return awaitDiscarding(ticket_dialogs::openNewTicket(c, QPointer<SupportArea>(new SupportArea(c))));
        });
        add("support ticket thread", [](QWidget *c) {
            return ticket_dialogs::openThread(c, QPointer<SupportArea>(new SupportArea(c)), 1);
        });
        add("custom field definition", [](QWidget *c) {
            return awaitDiscarding(custom_field_settings::openDefinitionDialog(c, new CustomFieldsArea(u"product"_s, c),
                                                                               std::nullopt, u"product"_s));
        });
    }

    void dialogs()
    {
        QFETCH(Opener, open);
        QCoro::Task<> shown = open(shell_);
        QTRY_VERIFY(route());
        QVERIFY(taken->waitForIdle());
        test::drainEvents();   // what the route and the form left for after the show has run
        const QString firstFocus = faultOfFirstFocus(route());
        const Walk walk = walkScreen(route());
        // A reader announces the dialog itself by its title.
        const QString name = QAccessible::queryAccessibleInterface(route())->text(QAccessible::Name).trimmed();
        const bool page = isPushedPage(route());
        const QStringList deaf = buttonsIgnoringEnter(route());
        const QStringList fillers = fillerTabStops(route());
        const QStringList stray = choicesWithStrayStops(route());
        closeWhatIsOpen();
        test::await(std::move(shown));
        QVERIFY(walk.areaControls > 0);
        QVERIFY2(walk.closers.size() <= 1, qPrintable(u"more than one Close: "_s + walk.closers.join(u", "_s)));
        QVERIFY2(firstFocus.isEmpty(), qPrintable(firstFocus));
        QVERIFY2(walk.offences.isEmpty(), qPrintable(walk.offences.join(u'\n')));
        QVERIFY2(faultOfName(name).isEmpty() && name != u"Dialog", qPrintable(u"dialog named \"%1\""_s.arg(name)));
        // What a pushed page covers is out of a reader's reach.
        QVERIFY2(!page || walk.outside.isEmpty(), qPrintable(walk.outside.join(u'\n')));
        QVERIFY2(deaf.isEmpty(), qPrintable(deaf.join(u'\n')));
        QVERIFY2(fillers.isEmpty(), qPrintable(fillers.join(u'\n')));
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(u'\n')));
    }

    void firstFocusFromItsOpener_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("opener");
        QTest::newRow("add role") << u"roles-management"_s << u"rolesAdd"_s;
        QTest::newRow("new user") << u"users"_s << u"usersNew"_s;
        QTest::newRow("new location") << u"locations"_s << u"locationAdd"_s;
        QTest::newRow("new business card") << u"employee-cards"_s << u"employeeCardsNew"_s;
    }

    // A dialog opened from its page's button as a user opens it: the keyboard
    // starts in its first field (what it loads in place), and one Close.
    void firstFocusFromItsOpener()
    {
        QFETCH(QString, pageId);
        QFETCH(QString, opener);
        QAbstractButton *button = focusedOpener(pageId, opener);
        QVERIFY(button);
        QTest::keyClick(button, Qt::Key_Return);
        QTRY_VERIFY(route());
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
        const QString firstFocus = faultOfFirstFocus(route());
        const Walk walk = walkScreen(route());
        QVERIFY2(firstFocus.isEmpty(), qPrintable(firstFocus));
        QVERIFY2(walk.closers.size() <= 1, qPrintable(u"more than one Close: "_s + walk.closers.join(u", "_s)));
    }

    // The teams tab of the team page, which the page walk does not open.
    void teamsTab()
    {
        shell_->openPage(u"users"_s);
        QVERIFY(taken->waitForIdle());
        auto *screen = qobject_cast<TeamScreen *>(shell_->page());
        QVERIFY(screen && screen->tabs());
        screen->tabs()->setCurrentIndex(1);
        walkShownTab(screen);
    }

    void companySettingsTabs_data()
    {
        QTest::addColumn<QString>("tab");
        for (const QString &tab : CompanySettingsScreen::tabIds())
            QTest::newRow(qPrintable(tab)) << tab;
    }

    // Every tab of the company settings page, whose cards the page walk meets only on the first.
    void companySettingsTabs()
    {
        QFETCH(QString, tab);
        shell_->openPage(u"company-settings"_s);
        QVERIFY(taken->waitForIdle());
        auto *screen = qobject_cast<CompanySettingsScreen *>(shell_->page());
        QVERIFY(screen);
        screen->selectTab(tab);
        walkShownTab(screen);
    }

    void dynamicWebsiteTabs_data()
    {
        QTest::addColumn<int>("tab");
        for (int tab = 0; tab < 6; ++tab)
            QTest::addRow("tab %d", tab + 1) << tab;
    }

    // Every tab of the ready-made website's editor, its rows and image inputs included.
    void dynamicWebsiteTabs()
    {
        QFETCH(int, tab);
        shell_->openPage(u"dynamic-website"_s);
        QVERIFY(taken->waitForIdle());
        auto *tabs = test::shownChild<QTabBar>(shell_->page(), u"dwTabs"_s);
        QVERIFY(tabs);
        tabs->setCurrentIndex(tab);
        walkShownTab(shell_->page());
    }

    void pushedPages_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("opener");
        QTest::newRow("PBX accounts") << u"calls"_s << u"callsPbx"_s;
        QTest::newRow("e-mail accounts") << u"email-inbox"_s << u"emailManageAccounts"_s;
    }

    // A full-window page pushed from a page's button: alone in the reader's
    // tree and the keyboard's reach while it is up, starting where a dialog
    // does, with one Close, and the focus back on its button once Escape closed it.
    void pushedPages()
    {
        QFETCH(QString, pageId);
        QFETCH(QString, opener);
        QAbstractButton *button = focusedOpener(pageId, opener);
        QVERIFY(button);
        button->click();
        QTRY_VERIFY(route());
        QVERIFY(taken->waitForIdle());
        QVERIFY(isPushedPage(route()));
        test::drainEvents();
        const QString firstFocus = faultOfFirstFocus(route());
        QVERIFY2(firstFocus.isEmpty(), qPrintable(firstFocus));
        const Walk walk = walkScreen(route());
        QVERIFY(walk.areaControls > 0);
        QVERIFY2(walk.closers.size() <= 1, qPrintable(u"more than one Close: "_s + walk.closers.join(u", "_s)));
        QVERIFY2(walk.outside.isEmpty(), qPrintable(walk.outside.join(u'\n')));
        QVERIFY2(walk.offences.isEmpty(), qPrintable(walk.offences.join(u'\n')));
        // Tab, however often, stays on the page.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(route()->isAncestorOf(QApplication::focusWidget()), qPrintable(objectPath(QApplication::focusWidget())));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitForIdle());
        button = test::shownChild<QAbstractButton>(shell_->page(), opener);
        QVERIFY(button);
        QTRY_COMPARE(QApplication::focusWidget(), button);
    }

    // The assistant's window is a dialog to a reader, named after the
    // assistant; Tab stays in it while it is open; Escape closes it and puts
    // the focus back on its round button.
    void assistantIsADialog()
    {
        shell_->openPage(u"main"_s);
        QVERIFY(taken->waitForIdle());
        auto *toggle = test::shownChild<QPushButton>(shell_, u"aiChatToggle"_s);
        QVERIFY(toggle);
        toggle->setFocus(Qt::TabFocusReason);
        toggle->click();
        auto *chat = shell_->findChild<QWidget *>(u"aiChatWindow"_s);
        QTRY_VERIFY(chat && chat->isVisible() && chat->isAncestorOf(QApplication::focusWidget()));
        QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(chat);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), i18n::tr("ai.title"));
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), i % 7 == 6 ? Qt::Key_Backtab : Qt::Key_Tab);
            QVERIFY2(chat->isAncestorOf(QApplication::focusWidget()), qPrintable(objectPath(QApplication::focusWidget())));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!chat->isVisible());
        QCOMPARE(QApplication::focusWidget(), toggle);
    }

    // The e-mail campaign jobs are a table to a reader: column headers, a
    // row of cells per job, read by row and column, the progress read-only.
    void jobsAreATable()
    {
        shell_->openPage(u"marketing-email-campaigns"_s);
        QVERIFY(taken->waitForIdle());
        auto *jobs = test::shownChild<QWidget>(shell_->page(), u"jobTable"_s);
        QVERIFY(jobs);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(jobs);
        QCOMPARE(iface->role(), QAccessible::Table);
        QAccessibleTableInterface *table = iface->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 8);
        QCOMPARE(table->columnDescription(0), i18n::tr("mkt2.colSubject"));
        QCOMPARE(table->columnDescription(4), i18n::tr("mkt2.progress"));
        QVERIFY(table->rowCount() > 0);
        QAccessibleInterface *subject = table->cellAt(0, 0);
        QVERIFY(subject && subject->role() == QAccessible::Cell);
        QVERIFY(!subject->text(QAccessible::Name).isEmpty());
        QCOMPARE(subject->tableCellInterface()->columnHeaderCells().first()->text(QAccessible::Name),
                 i18n::tr("mkt2.colSubject"));
        QCOMPARE(subject->parent(), iface);
        // The progress reports its share and offers nothing to change it.
        auto *bar = test::shownChild<QWidget>(jobs, u"jobProgressBar"_s);
        QAccessibleInterface *progress = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(progress->role(), QAccessible::ProgressBar);
        QVERIFY(progress->state().readOnly);
        QVERIFY(!progress->valueInterface());
        QVERIFY(progress->text(QAccessible::Name).endsWith(u'%'));
    }

    void windowFitsTheAvailableArea_data()
    {
        QTest::addColumn<QRect>("screen");   // the available area in the screen's own pixels
        QTest::addColumn<qreal>("scale");
        QTest::newRow("scale 2 on a 1920 x 1000 screen") << QRect(0, 0, 1920, 1000) << 2.0;
        QTest::newRow("scale 2 on an odd 1921 x 1001 area") << QRect(0, 0, 1921, 1001) << 2.0;
        QTest::newRow("scale 1.5 on a 1366 x 768 screen, a panel at the top") << QRect(0, 32, 1366, 736) << 1.5;
        QTest::newRow("scale 1.5 (or DPI 144) on a 1600 x 1000 screen") << QRect(0, 0, 1600, 1000) << 1.5;
        QTest::newRow("scale 1.25 on a 1366 x 768 screen") << QRect(0, 0, 1366, 768) << 1.25;
        QTest::newRow("scale 2.5 on a 1280 x 720 screen") << QRect(0, 0, 1280, 720) << 2.5;
        QTest::newRow("room to spare") << QRect(0, 0, 1920, 1040) << 1.0;
    }

    // The window never opens taller or wider than the screen's available
    // area, whatever its minimum size (at a large scale its bottom would be
    // out of reach), nor by the pixel that rounding a fractional scale adds.
    void windowFitsTheAvailableArea()
    {
        QFETCH(QRect, screen);
        QFETCH(qreal, scale);
        // Logical pixels as Qt gives them: the screen's over its scale, rounded.
        const QRect available(qRound(screen.x() / scale), qRound(screen.y() / scale), qRound(screen.width() / scale),
                              qRound(screen.height() / scale));
        const QRect placed = window_fit::fit(QSize(1440, 880), QSize(360, 600), available, scale);
        const QRect drawn(qRound(placed.x() * scale), qRound(placed.y() * scale), qRound(placed.width() * scale),
                          qRound(placed.height() * scale));
        const QString where = u"%1,%2 %3 x %4"_s.arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height());
        QVERIFY2(available.contains(placed), qPrintable(where));
        QVERIFY2(drawn.width() <= screen.width() && drawn.height() <= screen.height(), qPrintable(where));
        // No more than the pixel rounding takes is given up.
        QVERIFY2(placed.width() >= qMin(1440, available.width() - 1) && placed.height() >= qMin(880, available.height() - 1),
                 qPrintable(where));
    }

    void recordStatusCaption_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("request") << Opener([](QWidget *c) {
            return awaitDiscarding(record_forms::openRequestForm(c, std::nullopt));
        }) << u"req-status"_s;
        QTest::newRow("order") << Opener([](QWidget *c) {
            return awaitDiscarding(record_forms::openOrderForm(c, std::nullopt));
        }) << u"order-status"_s;
        QTest::newRow("delivery") << Opener([](QWidget *c) {
            return awaitDiscarding(record_forms::openDeliveryForm(c, std::nullopt));
        }) << u"deliv-status"_s;
    }

    // A record form's status box is labelled by its caption: a reader on Linux
    // names a combo box by its label, its own name being its value.
    void recordStatusCaption()
    {
        QFETCH(Opener, open);
        QFETCH(QString, prefix);
        QCoro::Task<> shown = open(shell_);
        QTRY_VERIFY(route());
        QVERIFY(taken->waitForIdle());
        QComboBox *box = nullptr;
        for (auto *candidate : route()->findChildren<QComboBox *>()) {
            if (candidate->objectName().startsWith(prefix) && candidate->isVisibleTo(route()))
                box = candidate;
        }
        QVERIFY(box);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        const auto labels = iface->relations(QAccessible::Label);
        const QString caption = labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
        closeWhatIsOpen();
        test::await(std::move(shown));
        QCOMPARE(caption, i18n::tr(u"common.status"_s));
    }

    // The sign-in screen, before the shell.
    void loginScreen()
    {
        shell_->hide();
        auto *login = place(new LoginScreen);
        QVERIFY(taken->waitForIdle());
        const Walk walk = walkScreen(login);
        QVERIFY(walk.areaControls > 0);
        QVERIFY2(walk.offences.isEmpty(), qPrintable(walk.offences.join(u'\n')));
    }

    void focusIsVisible_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("sign in") << u"loginSubmit"_s;
        QTest::newRow("sign up") << u"loginRegister"_s;
        QTest::newRow("chosen language chip") << u"langPill-en"_s;
        QTest::newRow("other language chip") << u"langPill-ru"_s;
    }

    // A control of the sign-in screen looks different once the keyboard focus is on it.
    void focusIsVisible()
    {
        QFETCH(QString, control);
        focus_ring::install();
        shell_->hide();
        auto *login = place(new LoginScreen);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *target = test::shownChild<QWidget>(login, control);
        QVERIFY(target);
        test::shownChild<QWidget>(login, u"loginEmail"_s)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!target->hasFocus());
        const QImage before = target->grab().toImage();
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QVERIFY(target->grab().toImage() != before);
        // It shows its focus itself: the application's ring does not go around it a second time.
        QVERIFY(focus_ring::ringedWidget() != target);
    }

    void filterPanels_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("button");
        QTest::newRow("contacts") << u"contacts-all"_s << u"contactsFilters"_s;
        QTest::newRow("requests") << u"customer-requests"_s << u"filterButton"_s;
        QTest::newRow("transactions") << u"customer-transactions"_s << u"filterButton"_s;
    }

    // The filter panels a page opens from its Filters button.
    void filterPanels()
    {
        QFETCH(QString, pageId);
        QFETCH(QString, button);
        shell_->openPage(pageId);
        QVERIFY(taken->waitForIdle());
        auto *filters = test::shownChild<QAbstractButton>(shell_, button);
        QVERIFY(filters);
        // The toggle says whether its panel is open.
        const auto expanded = [&filters] {
            const QAccessible::State state = QAccessible::queryAccessibleInterface(filters)->state();
            return state.expandable ? std::optional<bool>(state.expanded) : std::nullopt;
        };
        QCOMPARE(expanded(), std::optional<bool>(false));
        filters->click();
        QVERIFY(taken->waitForIdle());
        QCOMPARE(expanded(), std::optional<bool>(true));
        const Walk walk = walkScreen(shell_->page());
        QVERIFY(walk.areaControls > 0);
        QVERIFY2(walk.offences.isEmpty(), qPrintable(walk.offences.join(u'\n')));
    }

    // Runs last: over every page, dialog and tab above, the toolkit had nothing to warn about.
    void nothingWarnedOverTheWalk()
    {
        const QStringList warnings = toolkitWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(u"%1 warnings, the first: %2"_s.arg(warnings.size()).arg(warnings.value(0))));
    }
};

KELO_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
