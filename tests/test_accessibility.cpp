// What a screen reader meets on every page of the shell and in the main
// dialogs, against the seeded demo server: every shown control that can be
// worked has a real name, and nothing clickable passes for a plain filler.
#include "await.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "demo_areas.h"
#include "demo_server.h"

#include "i18n/i18n.h"

#include "api/api_client.h"
#include "app/screen_registry.h"
#include "areas/agents/agents_area.h"
#include "areas/finance/finance_overview_area.h"
#include "areas/finance/transactions_area.h"
#include "areas/message_templates/message_templates_area.h"
#include "areas/website/website_pages_area.h"
#include "nav/app_nav.h"
#include "screens/agents/agent_form.h"
#include "screens/agents/agent_runs.h"
#include "screens/company_db/category_buy_dialog.h"
#include "screens/contacts/contact_form.h"
#include "screens/customers/customer_card.h"
#include "screens/customers/delivery_form.h"
#include "screens/customers/order_form.h"
#include "screens/customers/request_form.h"
#include "screens/customers/scheduled_action_form.h"
#include "screens/customers/transaction_form.h"
#include "screens/dashboard/dashboard.h"
#include "screens/finance/categories_sheet.h"
#include "screens/finance/money_account_sheet.h"
#include "screens/finance/tx_form_sheet.h"
#include "screens/sign_in/login_screen.h"
#include "screens/message_templates/template_editor.h"
#include "screens/shell/shell.h"
#include "screens/suppliers/supplier_forms.h"
#include "screens/suppliers/supplier_kit.h"
#include "screens/tasks/task_form.h"
#include "screens/website/domain_modal.h"
#include "screens/website/templates_browser.h"
#include "theme.h"
#include "ui/date_time_pickers.h"
#include "ui/focus_ring.h"
#include "ui/responsive.h"
#include "utils/credential_store.h"
#include "widgets/bulk_message/bulk_message_sheet.h"
#include "widgets/comm_log_sheet.h"
#include "widgets/pickers.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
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

struct Walk {
    const QObject *area = nullptr;   // the page or dialog under test
    QStringList offences;
    int areaControls = 0;            // the interactive controls met inside it

    void visit(QAccessibleInterface *iface, const QString &where)
    {
        if (!iface || !iface->isValid() || iface->state().invisible)
            return;
        const QAccessible::Role role = iface->role();
        const QObject *object = iface->object();
        const QString path = object ? objectPath(object) : where;
        const auto *widget = qobject_cast<const QWidget *>(object);
        QString fault;
        if (isInteractive(role)) {
            areaControls += descends(object, area) ? 1 : 0;
            fault = faultOfName(announcedName(iface));
            const QString description = iface->text(QAccessible::Description);
            if (fault.isEmpty() && Qt::mightBeRichText(description))
                fault = u"a description in markup: "_s + description;
        } else if ((role == QAccessible::Client || role == QAccessible::Pane) && looksClickable(widget)) {
            fault = u"clickable but a filler"_s;
        }
        if (!fault.isEmpty())
            offences.append(u"%1 [%2 \"%3\"]: %4"_s.arg(path, QString::number(int(role), 16),
                                                        iface->text(QAccessible::Name), fault));
        for (int i = 0; i < iface->childCount(); ++i)
            visit(iface->child(i), path + u'/' + QString::number(i));
    }
};

// Every shown window, as a reader walks them; each offence is printed.
Walk walkScreen(const QObject *area)
{
    Walk walk;
    walk.area = area;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            walk.visit(QAccessible::queryAccessibleInterface(top), QString());
    }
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

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestAccessibility : public QObject, test::ScreenFixture
{
    Q_OBJECT

    // One demo server for every case: the walks only read, and seeding it is
    // most of what a case would cost.
    std::unique_ptr<DemoData> data_;
    std::unique_ptr<DemoServer> demo_;
    QString origin_;
    AppShell *shell_ = nullptr;

    // The client signed in to the demo server as its first user, who holds every right.
    bool signInToDemo()
    {
        const QString origin = origin_;
        ApiClient::instance().setBaseUrl(origin);
        qputenv("KELO_API_URL", origin.toUtf8());
        const auto [access, refresh] = data_->issueTokens(data_->users.first().id);
        test::storeToken(access);
        state = std::make_unique<AppState>(&services);
        const auto started = test::await(state->init());
        return started.ok() && state->status() == AuthStatus::signedIn;
    }

    void closeRoutes()
    {
        for (int i = 0; i < 6 && route(); ++i) {
            route()->reject();
            // A closed route goes with its deferred delete.
            test::drainEvents();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        new L10n(this);
        L10n::instance()->setLanguage(u"en"_s);
        app::registerScreens();
        data_ = std::make_unique<DemoData>();
        demo_ = std::make_unique<DemoServer>(*data_);
        registerDemoAreas(*demo_);
        const quint16 port = demo_->listen(0);
        QVERIFY(port);
        origin_ = u"http://127.0.0.1:"_s + QString::number(port);
    }

    void cleanupTestCase()
    {
        demo_.reset();
        data_.reset();
    }

    void init()
    {
        startClient();
        QVERIFY(signInToDemo());
        QVERIFY(showWindow(QSize(1440, 900)));
        shell_ = place(new AppShell);
    }

    void cleanup()
    {
        closeRoutes();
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
        QVERIFY(walk.areaControls > 0);
        QVERIFY2(walk.offences.isEmpty(), qPrintable(walk.offences.join(u'\n')));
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
        add("website address", [](QWidget *c) {
            const WebsiteAddress address{QString(), u"ararat-home"_s, true};
            return awaitDiscarding(domain_modal::open(c, new WebsitePagesArea(c), address));
        });
        add("website templates", [](QWidget *c) { return awaitDiscarding(templates_browser::open(c)); });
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
        add("category purchase", [](QWidget *c) {
            CdbCategory category;
            category.id = 1;
            category.name = u"Retail"_s;
            category.companiesCount = 12;
            return CategoryBuyDialog::present(c, category, 500, [] {});
        });
    }

    void dialogs()
    {
        QFETCH(Opener, open);
        QCoro::Task<> shown = open(shell_);
        QTRY_VERIFY(route());
        QVERIFY(taken->waitForIdle());
        const Walk walk = walkScreen(route());
        // A reader announces the dialog itself by its title.
        const QString name = QAccessible::queryAccessibleInterface(route())->text(QAccessible::Name).trimmed();
        closeRoutes();
        test::await(std::move(shown));
        QVERIFY(walk.areaControls > 0);
        QVERIFY2(walk.offences.isEmpty(), qPrintable(walk.offences.join(u'\n')));
        QVERIFY2(faultOfName(name).isEmpty() && name != u"Dialog", qPrintable(u"dialog named \"%1\""_s.arg(name)));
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
        closeRoutes();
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
        filters->click();
        QVERIFY(taken->waitForIdle());
        const Walk walk = walkScreen(shell_->page());
        QVERIFY(walk.areaControls > 0);
        QVERIFY2(walk.offences.isEmpty(), qPrintable(walk.offences.join(u'\n')));
    }
};

KELO_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
