// The company database page against the fake server: the categories and their
// cards, the purchase dialog, the companies filters as typed and picked, the
// ticks across categories, the send menu and sheet, and the details dialog.
#include "await.h"
#include "company_db_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "areas/company_db/categories_area.h"
#include "areas/company_db/companies_area.h"
#include "screens/company_db/categories_view.h"
#include "screens/company_db/category_buy_dialog.h"
#include "screens/company_db/companies_view.h"
#include "screens/company_db/company_db_pages.h"
#include "screens/company_db/company_details_dialog.h"
#include "screens/company_db/directory_screen.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/modal_route.h"
#include "widgets/bulk_message/bulk_message_sheet.h"
#include "widgets/responsive_table.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::company_db;
using test::quoted;

} // namespace

// Tests the company database page by driving the real widgets and comparing both what they show
// and which requests reach the fake server. Each test function starts from init, which sets the
// replies, scripts the server, signs in and shows a window. A test that needs other data changes
// the reply members before openScreen, because the handlers read them when a request arrives.
// Helpers open the screen, press a category card and click table cells, waiting for loads to
// finish so that the checks see settled widgets. Two tests build the view and its area directly,
// without the screen around them.
class TestCompanyDb : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<CdbCompaniesScreen> screen;
    Json categoriesReply;
    int categoriesStatus = 200;
    Json citiesReply;
    int citiesStatus = 200;
    // The server looks companies up here on every request, so a test may replace single rows, as
    // details does, as long as it does so before the category is opened.
    QHash<qint64, QList<Json>> companies;   // by category
    int purchaseDelayMs = 0;
    Json purchaseReply;
    int purchaseStatus = 200;

    // The handlers capture this and read the members at request time, so a reply may still be
    // changed after this call. They have to be registered again after each startClient, as init
    // and sendNeedsTheRight do.
    void scriptServer()
    {
        server->respond(GET, kCategories, [this](const test::RecordedRequest &) {
            return test::ScriptedReply::json(categoriesReply, categoriesStatus);
        });
        server->respond(GET, kCities, [this](const test::RecordedRequest &) {
            return test::ScriptedReply::json(citiesReply, citiesStatus);
        });
        // The category id comes from the query. A missing or unknown id finds no entry in the hash
        // and gives an empty page rather than an error.
        server->respond(GET, kCompanies, [this](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf(companies.value(r.queryValue(u"category_id"_s).toLongLong()), r));
        });
        server->respond(POST, kPurchase, [this](const test::RecordedRequest &) {
            return test::ScriptedReply::json(purchaseReply, purchaseStatus).delayed(purchaseDelayMs);
        });
    }

    // Waits only for the categories to finish loading, with success or failure, so it also serves
    // categoriesFailure. The cities are a separate request that may still be running on return;
    // citiesFailure waits for that one itself.
    void openScreen()
    {
        screen = place(new CdbCompaniesScreen(window.get()));
        QTRY_VERIFY(!screen->categoriesArea()->isLoading());
        test::drainEvents();   // the cards built with the reply are shown a turn later
    }

    // Gives null when the card isn't shown, which categorySearch relies on to check that filtered
    // cards are gone.
    QAbstractButton *card(qint64 id) const { return shown<QAbstractButton>(u"categoryCard_%1"_s.arg(id)); }
    [[nodiscard]] bool pressCard(qint64 id) const { return press(u"categoryCard_%1"_s.arg(id)); }
    // Reads the ids from the view's own filter result and not from the widgets, in the view's
    // order. Pair it with card() to prove that both agree.
    QStringList shownCards() const
    {
        QStringList ids;
        for (const CdbCategory &c : screen->categoriesView()->shown())
            ids.append(QString::number(c.id));
        return ids;
    }
    // A missing label gives an empty string, so a comparison fails with a readable difference
    // instead of crashing on a null pointer.
    QString routeText(const char *name) const
    {
        auto *label = inRoute<QLabel>(QLatin1String(name));
        return label ? label->text() : QString();
    }

    CdbCompaniesArea *companiesArea() const { return screen->companiesArea(); }
    QTableView *tableView() const { return screen->companiesView()->table()->middlePart(); }
    // visualRect answers in viewport coordinates, so the click must go to the viewport and not to
    // the table itself. In these tests column 0 ticks a row and column 1 opens its details.
    void clickCell(int row, int column)
    {
        QTableView *view = tableView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, column)).center());
    }
    void openCategory(qint64 id)
    {
        // Counted before the press. Without it the wait below could pass at once, since the list
        // also reports that it isn't loading before the new request has started.
        const qsizetype before = requests(GET, kCompanies).size();
        QVERIFY(pressCard(id));
        QTRY_VERIFY(screen->showsCompanies());
        QTRY_VERIFY(requests(GET, kCompanies).size() > before && !companiesArea()->list().isLoading());
        test::drainEvents();
    }

private Q_SLOTS:
    // Runs once, before any widget of any test exists; the theme then holds for all of them.
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    // Qt Test runs this before every test function and every data row, so all reply members are
    // set again here. Otherwise a failure status or an edited company would leak into the next
    // test.
    void init()
    {
        startClient();
        categoriesReply = test::company_db::categoriesReply();
        categoriesStatus = 200;
        // The cities come in two shapes, a plain string and an object with a city key, plus an
        // empty name. The filter must accept both shapes and drop the empty one, which
        // companiesFilters checks by counting three entries.
        citiesReply = test::envelope(quoted("['Yerevan', {'city': 'Gyumri'}, '']"));
        citiesStatus = 200;
        companies = companiesByCategory();
        purchaseDelayMs = 0;
        purchaseReply = test::envelope(Json::object());
        purchaseStatus = 200;
        scriptServer();
        QVERIFY(signIn(u"author"_s));
        QVERIFY(showWindow(QSize(1300, 900)));
    }

    // Qt Test calls this after a failed test too, so the client is ended whichever check stopped
    // the test.
    void cleanup() { endClient(); }

    // ---- Categories ---------------------------------------------------------------

    void pageIsRegistered()
    {
        // Registration has to come first: buildPage finds the page by its route name and can only
        // build what has been registered.
        registerCompanyDatabaseScreens();
        std::unique_ptr<QWidget> page(app_nav::buildPage(u"contacts-import-leads"_s, std::nullopt));
        QVERIFY(qobject_cast<CdbCompaniesScreen *>(page.get()));
    }

    void categoriesAndCards()
    {
        openScreen();
        QCOMPARE(requests(GET, kCategories).size(), 1);
        QVERIFY(requests(GET, kCategories).first().rawQuery.isEmpty());
        QCOMPARE(requests(GET, kCities).size(), 1);
        // Each row holds the category id, the access state and the icon name the card must expose
        // as properties. Together they cover the three states: open, pending and still to buy.
        const QList<std::tuple<qint64, const char *, const char *>> expected{
            {1, "open", "restaurant"},
            {2, "open", "medication"},          // access wins over the pending request
            {3, "pending", "laptop_mac"},       // no Armenian name: the name
            {4, "toBuy", "home_work"},
            {5, "toBuy", "apartment"},          // an empty Armenian name matches nothing
        };
        for (const auto &[id, access, icon] : expected) {
            QAbstractButton *c = card(id);
            QVERIFY2(c, qPrintable(QString::number(id)));
            QCOMPARE(c->property("access").toString(), QLatin1String(access));
            QCOMPARE(c->property("iconName").toString(), QLatin1String(icon));
        }
        // Category 5 has no companies, and its card must still say 0 with the suffix rather than
        // leave the count out.
        QVERIFY(card(5) && card(5)->findChild<QLabel *>(u"categoryCount"_s));
        QCOMPARE(card(5)->findChild<QLabel *>(u"categoryCount"_s)->text(), u"0 "_s + i18n::contactsText("cdb2.companiesSuffix"));
    }

    void categorySearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("spaces only: all") << u"   "_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
        // The typed text is trimmed and compared without regard to case, so ESTA is found inside
        // words such as Real Estate Agency. Two of the five cards remain.
        QTest::newRow("any letter case, anywhere") << u" ESTA "_s << QStringList{u"1"_s, u"4"_s};
        QTest::newRow("nothing") << u"zzz"_s << QStringList();
    }

    void categorySearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        openScreen();
        // The fetched variable named shown hides the helper of the same name, hence the explicit
        // this.
        auto *field = this->shown<QLineEdit>(u"categorySearch"_s);
        QVERIFY(field);
        QTest::keyClicks(field, search);
        QCOMPARE(shownCards(), shown);
        // Goes through all five ids, so the test fails both when a matching card is missing and
        // when a filtered one is still visible.
        for (const QString &id : {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s})
            QCOMPARE(card(id.toLongLong()) != nullptr, shown.contains(id));
        auto *message = this->shown<QLabel>(u"categoriesNone"_s);
        // Compares two truths: the message must be there when nothing matches and must be absent
        // when something does.
        QCOMPARE(message && message->text() == i18n::contactsText("cdb2.noCategories"), shown.isEmpty());
        QCOMPARE(requests(GET, kCategories).size(), 1);   // searched on the client
    }

    // The search sits in a card as tall as its row, however much room the page has.
    void searchCardsFitTheirRow_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("companies");
        QTest::newRow("categories, few of them") << u"categorySearch"_s << false;
        QTest::newRow("companies of a category") << u"companySearch"_s << true;
    }

    void searchCardsFitTheirRow()
    {
        QFETCH(QString, search);
        QFETCH(bool, companies);
        // A single category in a window 1400 high leaves much spare height, which is the case
        // where a card could be stretched. The reply must be set before the screen opens and loads
        // it.
        categoriesReply = quoted("{'success': true, 'data': [{'id': 1, 'name': 'Restaurants', 'has_access': true}]}");
        QVERIFY(showWindow(QSize(1300, 1400)));
        openScreen();
        if (companies)
            openCategory(1);
        test::drainEvents();   // the layout requests have run
        auto *field = shown<QLineEdit>(search);
        QVERIFY(field);
        QWidget *card = field->parentWidget();
        QCOMPARE(card->property("kind").toString(), u"card"_s);
        int rowHeight = 0;
        // Only visible direct children count. Hidden ones, or widgets nested inside a field, could
        // report heights that have nothing to do with the row.
        for (QWidget *w : card->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w->isVisible())
                rowHeight = std::max(rowHeight, w->height());
        }
        const QMargins margins = card->layout()->contentsMargins();
        // The card may be the tallest child plus its own margins, with 2 pixels of slack. With a
        // row of 40 and margins of 12 above and below, 66 passes and 67 fails.
        QVERIFY2(card->height() <= rowHeight + margins.top() + margins.bottom() + 2,
                 qPrintable(u"card %1, row %2"_s.arg(card->height()).arg(rowHeight)));
    }

    // The text from the failed reply must reach the page, and the grid must not be shown beside
    // it.
    void categoriesFailure()
    {
        categoriesReply = test::failure("Service unavailable");
        categoriesStatus = 503;
        openScreen();
        QCOMPARE(shownLabelText(u"categoriesErrorText"_s), u"Service unavailable"_s);
        QVERIFY(!shown<QWidget>(u"categoryGrid"_s));
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The widths sit on both sides of a step: 599 gives one column and 600 two, 1499 gives
        // four and 1500 five. At 2400 the count is still five, so wider pages get wider cards and
        // not more of them.
        QTest::newRow("599") << 599 << 1;
        QTest::newRow("600") << 600 << 2;
        QTest::newRow("1499") << 1499 << 4;
        QTest::newRow("1500") << 1500 << 5;
        QTest::newRow("2400") << 2400 << 5;
    }

    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The area is declared before the view that points to it, so the view is destroyed first.
        CdbCategoriesArea area;
        CdbCategoriesView view(&area, [](const CdbCategory &) {});
        view.resize(width, 700);
        view.show();
        // No screen is there to start the load, so the test starts it and waits for the result
        // itself.
        QVERIFY(test::await(area.reload()).ok());
        test::drainEvents();   // the cards shown and laid out
        // The columns share what the 16 pixel gaps leave. At 600 with two columns that is (600 -
        // 16) / 2 = 292, at 1500 with five (1500 - 64) / 5 = 287.2. Widget widths are whole
        // pixels, hence the tolerance of 1 below.
        const double expected = double(width - (columns - 1) * 16) / columns;
        // Cards in the same column share their left edge, so the number of distinct edges is the
        // number of columns. This needs at least as many cards as columns; the five categories
        // just fill the widest case.
        QSet<int> lefts;
        for (QAbstractButton *c : view.findChildren<QAbstractButton *>()) {
            if (c->isVisible() && c->objectName().startsWith(u"categoryCard_")) {
                lefts.insert(c->x());
                QVERIFY2(qAbs(c->width() - expected) <= 1, qPrintable(QString::number(c->width())));
            }
        }
        QCOMPARE(lefts.size(), columns);
    }

    // Walks through the three outcomes of a tap: a pending category only gives a notice, one to
    // buy opens the purchase dialog, and an open one leads to its companies.
    void cardTaps()
    {
        openScreen();
        QVERIFY(pressCard(3));   // pending
        QTRY_VERIFY(route());
        QCOMPARE(routeText("appDialogMessage"), i18n::contactsText("cdb2.pendingNotice"));
        QCOMPARE(routeText("appDialogTitle"), i18n::contactsText("cdb2.badgePending"));
        QVERIFY(!route()->findChild<CategoryBuyDialog *>());
        QTest::keyClick(route(), Qt::Key_Escape);
        QTRY_VERIFY(!route());

        QVERIFY(pressCard(4));   // to buy
        QTRY_VERIFY(route() && route()->findChild<CategoryBuyDialog *>());
        QTest::mouseClick(inRoute<QPushButton>(u"buyCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());
        // Cancelling must close the dialog without having sent anything.
        QVERIFY(requests(POST, kPurchase).isEmpty());

        openCategory(1);
        // The whole query is compared, order included, so an empty search or city parameter would
        // fail here.
        QCOMPARE(test::queryItemsOf(requests(GET, kCompanies).last()),
                 (QStringList{u"page=1"_s, u"limit=20"_s, u"category_id=1"_s}));
        // The total is 25 although a page is limited to 20, so the label must show the total from
        // the reply and not the number of rows loaded.
        QCOMPARE(shownLabelText(u"listTotal"_s), u"25 "_s + i18n::contactsText("cdb2.companiesSuffix"));
    }

    // ---- Purchase -------------------------------------------------------------------

    void purchase()
    {
        // The delay keeps the request under way long enough to check that both buttons are
        // disabled. With an immediate reply the dialog could already have moved on to its success
        // text.
        purchaseDelayMs = 300;
        openScreen();
                QVERIFY(pressCard(4));
        QTRY_VERIFY(inRoute<QPushButton>(u"buySend"_s));
        // 1234 companies at 40 AMD each make 49 360 AMD. Thousands are set apart by a space in
        // both the count and the total.
        QCOMPARE(routeText("buyCount"), u"1 234 "_s + i18n::contactsText("cdb2.companiesSuffix"));
        QCOMPARE(routeText("buyUnitPrice"), u"40 AMD"_s);
        QCOMPARE(routeText("buyTotal"), u"49 360 AMD"_s);

        auto *send = inRoute<QPushButton>(u"buySend"_s);
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(!send->isEnabled());
        QVERIFY(!inRoute<QPushButton>(u"buyCancel"_s)->isEnabled());
        // Qt ignores a click on a disabled button. The count of one request, checked after the
        // reply has come, proves that the double press did no harm.
        QTest::mouseClick(send, Qt::LeftButton);   // no second request
        auto *dialog = route()->findChild<CategoryBuyDialog *>();
        QVERIFY(dialog);
        // The dialog stays open after success to show the confirmation, and closes only when OK is
        // pressed.
        QTRY_VERIFY(dialog->isSent());
        QCOMPARE(requests(POST, kPurchase).size(), 1);
        QCOMPARE(routeText("buySuccess"), i18n::contactsText("cdb2.requestSent") + u"\nReal Estate Agency — 49 360 AMD\n\n"_s
                                              + i18n::contactsText("cdb2.waitApproval"));
        QTRY_COMPARE(requests(GET, kCategories).size(), 2);   // the card shows the new status
        QTest::mouseClick(inRoute<QPushButton>(u"buyOk"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());
    }

    void purchaseFailure_data()
    {
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server text") << QByteArray("Limit reached") << u"Limit reached"_s;
    }

    void purchaseFailure()
    {
        QFETCH(QByteArray, error);
        QFETCH(QString, shown);
        purchaseReply = test::failure(error.constData());
        purchaseStatus = 422;
        openScreen();
        QVERIFY(pressCard(4));
        QTRY_VERIFY(inRoute<QPushButton>(u"buySend"_s));
        // Guarded, because the later checks must be able to tell whether the purchase dialog is
        // still alive after the failure.
        QPointer dialog = route()->findChild<CategoryBuyDialog *>();
        QTest::mouseClick(inRoute<QPushButton>(u"buySend"_s), Qt::LeftButton);
        QLabel *message = nullptr;
        // Searched from the window, since the message appears while the purchase dialog is still
        // open. The assignment inside the macro is repeated on each try until the label exists.
        QTRY_VERIFY(message = window->findChild<QLabel *>(u"appDialogMessage"_s));
        QCOMPARE(message->text(), shown);
        QVERIFY(dialog && !dialog->isSent() && !dialog->isSending());
        QVERIFY(dialog->findChild<QPushButton *>(u"buySend"_s));
        QVERIFY(dialog->findChild<QPushButton *>(u"buySend"_s)->isEnabled());   // may be sent again
        // Nothing was bought, so the categories aren't loaded again: the one request is from
        // opening the screen. After a successful purchase there are two.
        QCOMPARE(requests(GET, kCategories).size(), 1);
    }

    // A category without companies still opens the purchase dialog, but with a total of 0, a note
    // and a disabled send button, so no empty purchase can be requested.
    void emptyCategoryCannotBeBought()
    {
        openScreen();
        QVERIFY(pressCard(5));
        QTRY_VERIFY(inRoute<QPushButton>(u"buySend"_s));
        QCOMPARE(routeText("buyTotal"), u"0 AMD"_s);
        QCOMPARE(routeText("buyEmptyNote"), i18n::contactsText("cdb2.emptyCategory"));
        auto *send = inRoute<QPushButton>(u"buySend"_s);
        QVERIFY(!send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(asked(POST, kPurchase), 0);
        QVERIFY(requests(POST, kPurchase).isEmpty());
    }

    // ---- Companies ----------------------------------------------------------------------

    void companiesFilters()
    {
        openScreen();
        openCategory(1);
        auto *search = shown<QLineEdit>(u"companySearch"_s);
        QVERIFY(search);
        const qsizetype before = requests(GET, kCompanies).size();
        // The spaces around the word are typed as well; the query below must carry only Lav.
        QTest::keyClicks(search, u" Lav "_s);   // one request after typing pauses
        QCOMPARE(asked(GET, kCompanies), before);
        QCOMPARE(requests(GET, kCompanies).size(), before);
        QTRY_COMPARE(requests(GET, kCompanies).size(), before + 1);
        // None follows it: the keystrokes were one pause, however long it lasted.
        test::waitPast(CdbCompaniesView::kSearchDebounceMs);
        QCOMPARE(asked(GET, kCompanies), before + 1);
        QCOMPARE(requests(GET, kCompanies).size(), before + 1);
        QCOMPARE(test::queryItemsOf(requests(GET, kCompanies).last()),
                 (QStringList{u"page=1"_s, u"limit=20"_s, u"search=Lav"_s, u"category_id=1"_s}));

        auto *cities = shown<QComboBox>(u"cityFilter"_s);
        QVERIFY(cities);
        QCOMPARE(cities->count(), 3);   // all cities, Yerevan, Gyumri
        // Clearing and typing blanks leaves a search that is empty once trimmed. The city request
        // must therefore go out without any search parameter.
        search->clear();
        QTest::keyClicks(search, u"  "_s);
        // setCurrentIndex alone doesn't emit activated, which Qt keeps for picks by the user, so
        // the test emits it by hand to act as one.
        cities->setCurrentIndex(2);
        Q_EMIT cities->activated(2);   // at once, no debounce
        QTRY_COMPARE(requests(GET, kCompanies).size(), before + 2);
        QCOMPARE(test::queryItemsOf(requests(GET, kCompanies).last()),
                 (QStringList{u"page=1"_s, u"limit=20"_s, u"category_id=1"_s, u"city=Gyumri"_s}));
        cities->setCurrentIndex(0);
        Q_EMIT cities->activated(0);
        // Index 0 stands for all cities and drops the city parameter. More than one further
        // request is accepted here, so only the last query is compared.
        QTRY_VERIFY(requests(GET, kCompanies).size() >= before + 3);
        QCOMPARE(test::queryItemsOf(requests(GET, kCompanies).last()),
                 (QStringList{u"page=1"_s, u"limit=20"_s, u"category_id=1"_s}));
    }

    // Ticks belong to the area and not to the list on show, so they outlast a change of category,
    // while the search field and filters start afresh.
    void selectionAcrossCategories()
    {
        openScreen();
        openCategory(1);
        // Row 3 is clicked before row 0 on purpose: the ids must come back in the order of the
        // ticks, 103 then 100, and not in row order.
        clickCell(3, 0);
        clickCell(0, 0);
        QCOMPARE(companiesArea()->selectedIds(), (QList<qint64>{103, 100}));
        QTRY_VERIFY(shown<QWidget>(u"bulkBar"_s));
        QVERIFY(press(u"backToCategories"_s));
        QTRY_VERIFY(!screen->showsCompanies());
        QTRY_COMPARE(requests(GET, kCategories).size(), 2);   // fresh statuses
        QTRY_VERIFY(card(2));
        openCategory(2);
        auto *search = shown<QLineEdit>(u"companySearch"_s);
        QVERIFY(search);
        QCOMPARE(search->text(), QString());
        QCOMPARE(test::queryItemsOf(requests(GET, kCompanies).last()),
                 (QStringList{u"page=1"_s, u"limit=20"_s, u"category_id=2"_s}));
        clickCell(1, 0);
        // Two ticks from category 1 and one from category 2. The bar counts them all, although the
        // first two rows are no longer in the table.
        QTRY_COMPARE(shownLabelText(u"bulkCount"_s), u"3"_s);

        QCOMPARE(companiesArea()->selectedIds(), (QList<qint64>{103, 100, 202}));
        QVERIFY(press(u"clearSelection"_s));
        QVERIFY(!shown<QWidget>(u"bulkBar"_s));
        QVERIFY(companiesArea()->selectedIds().isEmpty());
    }

    void sendOpensTheSheet_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QStringList>("tokens");
        // With ticks, the recipients are the ticked ids in click order, 101 before 100. Without
        // any, as in the next row, the whole category is addressed by its id.
        QTest::newRow("sms to the selection") << 0 << true << u"sms"_s << QStringList{u"company_ids=101,100"_s}
                                              << QStringList{u"{company}"_s, u"{city}"_s, u"{category}"_s};
        // Item 2 is the e-mail entry, as the menu runs SMS, Viber, Email. The placeholders on
        // offer differ between the two rows.
        QTest::newRow("e-mail to the category") << 2 << false << u"email"_s << QStringList{u"category_id=1"_s}
                                                << QStringList{u"{company}"_s, u"{email}"_s};
    }

    void sendOpensTheSheet()
    {
        QFETCH(int, item);
        QFETCH(bool, select);
        QFETCH(QString, channel);
        QFETCH(QStringList, query);
        QFETCH(QStringList, tokens);
        openScreen();
        openCategory(1);
        if (select) {
            clickCell(1, 0);
            clickCell(0, 0);
        }
        QVERIFY(press(u"sendMessage"_s));
        QMenu *menu = nullptr;
        QTRY_VERIFY(menu = window->findChild<QMenu *>(u"sendMenu"_s));
        // Checked before at(), which requires a valid index.
        QVERIFY(menu->actions().size() > item);
        menu->actions().at(item)->trigger();
        BulkMessageSheet *sheet = nullptr;
        QTRY_VERIFY(sheet = inRoute<BulkMessageSheet>(QString()));
        QCOMPARE(sheet->channel(), channel);
        // The channel name is part of the path, so sms leads to bulk-sms-preview. The sheet asks
        // for this preview with the recipients it was handed.
        const QString preview = u"/api/v1/cdb-companies/bulk-"_s + channel + u"-preview"_s;
        QTRY_VERIFY(lastRequest(GET, preview));
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, preview)), query);
        QTRY_VERIFY(lastRequest(GET, u"/api/v1/contacts/campaigns"_s));
        QStringList shownTokens;
        // Only chips visible within the route count, so any that exist but are hidden don't reach
        // the compared list.
        for (Chip *chip : route()->findChildren<Chip *>(u"placeholderChip"_s)) {
            if (chip->isVisibleTo(route()))
                shownTokens.append(chip->text());
        }
        QCOMPARE(shownTokens, tokens);
        route()->reject();
        QTRY_VERIFY(!route());
        // Closing the sheet without sending must keep the ticks, so the user can go on from the
        // same selection.
        QCOMPARE(companiesArea()->selectedIds().size(), select ? 2 : 0);
    }

    // The session made by init has to end first, as this test needs another user. With only the
    // right to view, the companies still open but the send button isn't there.
    void sendNeedsTheRight()
    {
        endClient();
        startClient();
        scriptServer();
        QVERIFY(signIn(u"manager"_s, {u"companies_directory.view"_s}));
        QVERIFY(showWindow(QSize(1300, 900)));
        openScreen();
        openCategory(1);
        QVERIFY(!shown<QPushButton>(u"sendMessage"_s));
    }

    void sendMenu_data()
    {
        QTest::addColumn<bool>("maySend");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("allowed, with a sheet") << true << true;
        QTest::newRow("allowed, no sheet") << true << false;
        QTest::newRow("not allowed") << false << true;
    }

    void sendMenu()
    {
        QFETCH(bool, maySend);
        QFETCH(bool, sheet);
        QList<CdbBulkHandOver> opened;
        // Left empty when there is no sheet. The view must then leave the button out even for
        // someone who may send.
        CdbBulkSendOpener opener;
        if (sheet)
            opener = [&opened](QWidget *, const CdbBulkHandOver &h) { opened.append(h); };
        // The area belongs to the window, and adding the view to the window's layout gives it a
        // parent too, so neither is deleted here.
        auto *area = new CdbCompaniesArea(window.get());
        auto *view = new CdbCompaniesView(area, [] {}, maySend, opener);
        window->layout()->addWidget(view);
        view->open(CdbCategory::fromJson(quoted("{'id': 1, 'name': 'Restaurants', 'has_access': true}")));
        QTRY_VERIFY(!area->list().isLoading() && !area->companies().isEmpty());
        auto *send = view->findChild<QPushButton *>(u"sendMessage"_s);
        QCOMPARE(send != nullptr, maySend && sheet);
        // The two rows without a button end here; the menu is checked only when both the right and
        // an opener are present.
        if (!send)
            return;
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_VERIFY(window->findChild<QMenu *>(u"sendMenu"_s));
        auto *menu = window->findChild<QMenu *>(u"sendMenu"_s);
        QStringList labels;
        for (QAction *a : menu->actions())
            labels.append(a->text());
        QCOMPARE(labels, (QStringList{u"SMS"_s, u"Viber"_s, u"Email"_s}));
        menu->actions().at(1)->trigger();
        // No wait is needed: triggering the action calls the opener directly.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().channel, u"viber"_s);
        // With no ticks, the filters name the category, and its id is handed over as a string and
        // not as a number.
        QCOMPARE(QString::fromStdString(opened.first().filters.dump()), uR"({"category_id":"1"})"_s);
    }

    void details()
    {
        // The phones mix plain strings and an object with a phone key, and the second social entry
        // has no url. The rows must be replaced before the category is opened, since that is when
        // the server reads them.
        companies[1].first() = quoted(
            "{'id': 100, 'name': 'Lavash', 'category_name': 'Restaurants', 'city': 'Yerevan',"
            " 'phones': ['+374 93 123456', {'phone': '010 545454'}, '0312 54433', '+7 495 1234567'],"
            " 'social_media': [{'url': 'https://lavash.am'}, {'platform': 'facebook'}],"
            " 'description': 'Armenian cuisine'}");
        companies[1][1] = quoted("{'id': 101, 'name': 'No phones'}");
        openScreen();
        openCategory(1);
        const qsizetype before = server->requests().size();
        clickCell(0, 1);
        QTRY_VERIFY(route() && route()->findChild<CompanyDetailsDialog *>());
        QWidget *phones = nullptr;
        QTRY_VERIFY(phones = inRoute<QWidget>(u"phones"_s));
        QStringList items;
        for (QWidget *item : phones->findChildren<QWidget *>(u"detailItem"_s))
        {
            const auto *value = item->findChild<QLabel *>(u"detailValue"_s);
            items.append(item->property("label").toString() + u": "_s + (value ? value->text() : u"(no value)"_s));
        }
        // Landlines come first, then mobiles, each group in the order of the data: 010 and 0312
        // move ahead of +374 93. The +7 number is listed with the mobiles.
        QCOMPARE(items, (QStringList{i18n::tr(u"cdb.landline"_s) + u": 010 545454"_s,
                                     i18n::tr(u"cdb.landline"_s) + u": 0312 54433"_s,
                                     i18n::tr(u"cdb.mobile"_s) + u": +374 93 123456"_s,
                                     i18n::tr(u"cdb.mobile"_s) + u": +7 495 1234567"_s}));
        QWidget *links = inRoute<QWidget>(u"socialLinks"_s);
        QVERIFY(links);
        // Of the two social entries only the one with a url becomes an item; the one naming just a
        // platform is dropped.
        QTRY_COMPARE(links->findChildren<QWidget *>(u"detailItem"_s).size(), 1);
        QCOMPARE(links->findChild<QWidget *>(u"detailItem"_s)->property("label").toString().toUpper(), u"LINK"_s);
        QVERIFY(inRoute<QWidget>(u"description"_s));
        QVERIFY(!inRoute<QWidget>(u"images"_s));
        // The dialog is filled from the row already loaded. The count covers every request to the
        // server, so a call to any path would show up here.
        QCOMPARE(server->requests().size(), before);   // nothing loaded
        QTest::mouseClick(inRoute<QAbstractButton>(u"detailsClose"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());

        clickCell(1, 1);
        QTRY_VERIFY(route() && route()->findChild<CompanyDetailsDialog *>());
        // Sections without data are left out altogether instead of being shown empty.
        QVERIFY(!inRoute<QWidget>(u"phones"_s));
        QVERIFY(!inRoute<QWidget>(u"description"_s));
        QCOMPARE(tableView()->model()->data(tableView()->model()->index(1, 2)).toString(), u"—"_s);
    }

    void tilesTick()
    {
        // Narrowed before the screen opens, so the table is laid out as tiles, where a check box
        // takes the place of the clicked cell.
        window->resize(600, 900);
        openScreen();
        openCategory(2);
        QVERIFY(screen->companiesView()->table()->isNarrow());
        QTRY_VERIFY(shown<QCheckBox>(u"companyTick"_s));
        QTest::mouseClick(shown<QCheckBox>(u"companyTick"_s), Qt::LeftButton);
        QTRY_COMPARE(companiesArea()->selectedIds(), QList<qint64>{201});
        // Looked up afresh on each try, so the check doesn't depend on the tick keeping the same
        // check box widget.
        QTRY_VERIFY(shown<QCheckBox>(u"companyTick"_s) && shown<QCheckBox>(u"companyTick"_s)->isChecked());
    }

    // A failed city list must not block the companies: the category still opens, and the filter
    // holds just its entry for all cities.
    void citiesFailure()
    {
        citiesReply = test::failure("down");
        citiesStatus = 500;
        openScreen();
        QTRY_COMPARE(requests(GET, kCities).size(), 1);
        // openScreen doesn't wait for the cities, so without this wait the count below could be
        // checked before the failure had been handled.
        QVERIFY(taken->waitFor(GET, kCities, 1));
        test::drainEvents();   // what the reply left for the next turns has run
        openCategory(1);
        auto *cities = shown<QComboBox>(u"cityFilter"_s);
        QVERIFY(cities);
        QCOMPARE(cities->count(), 1);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc file has to be included after it for its
// signals and slots to link.
KELO_TEST_MAIN(TestCompanyDb)
#include "test_company_db.moc"
