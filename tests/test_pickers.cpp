// The product, contact and status pickers: what they ask the server, what they
// show and hand back, overlapping searches, and dismissal.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/initials_avatar.h"
#include "ui/modal_route.h"
#include "widgets/entity_list.h"
#include "widgets/pickers.h"
#include "widgets/product_picker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// The tests script replies under these paths and filter the recorded requests by them.
const QString kProducts = u"/api/v1/products"_s;
const QString kContacts = u"/api/v1/contacts"_s;

// Takes the text of a JSON array, so a test can write its rows inline. A reply whose data is
// deliberately no list is built with test::envelope directly, as in failedSearchKeepsTheRows.
Json rows(const QByteArray &list) { return test::envelope(test::j(list)); }

// The pickers hand back optionals of different types. Reducing each to "was something chosen" lets
// dismissalGivesNone keep any of the three in one task variable. The inner task is taken by value,
// so it lives in this coroutine's frame until it has finished.
template <typename T>
QCoro::Task<bool> gotValue(QCoro::Task<std::optional<T>> task)
{
    const std::optional<T> value = co_await task;
    co_return value.has_value();
}

} // namespace

// The tests share one pattern: script the server, start a picker without awaiting it, drive the
// open route with mouse and keys, then await the task for the result. Search replies must be
// scripted before the picker starts, because opening it already sends the first request.
class TestPickers : public QObject, test::ScreenFixture
{
    Q_OBJECT

    SearchPicker *picker() const { return route() ? route()->findChild<SearchPicker *>() : nullptr; }
    // Looked up afresh on each call. It needs an open route that holds a SearchPicker, since
    // picker() gives null otherwise.
    QLineEdit *search() const { return picker()->searchField(); }
    // The tests index this list by position, so they count on the rows being found in the order
    // they are shown.
    QList<QWidget *> rowWidgets() const { return picker()->findChildren<QWidget *>(u"pickerRow"_s); }

    QStringList shownTitles() const
    {
        QStringList titles;
        for (QWidget *row : rowWidgets())
            titles.append(row->findChild<ElidedLabel *>(u"pickerRowTitle"_s)->text());
        return titles;
    }

    // A row without a subtitle label gives an empty string, so comparing with QString() accepts
    // both a missing label and an empty one.
    QString subtitleOf(QWidget *row) const
    {
        const auto *label = row->findChild<ElidedLabel *>(u"pickerRowSubtitle"_s);
        return label ? label->text() : QString();
    }

    // Retries until the titles match, order included. The loading check is not retried: once the
    // rows are there, the spinner must already have ended.
    void waitRows(const QStringList &titles)
    {
        QTRY_COMPARE(shownTitles(), titles);
        QVERIFY(!picker()->isLoading());
    }

    // Takes "cancel" or "escape"; any other word, such as "barrier", clicks the route itself near
    // its top left corner. Escape goes to whatever has the focus, as a real key press would, and
    // to the route only when nothing has it.
    void dismiss(const QString &how)
    {
        if (how == u"cancel")
            QTest::mouseClick(route()->findChild<QPushButton *>(u"pickerCancel"_s), Qt::LeftButton);
        else if (how == u"escape")
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : route(), Qt::Key_Escape);
        else
            QTest::mouseClick(route(), Qt::LeftButton, {}, QPoint(5, 5));
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    // Qt Test runs this before every data row as well as every plain test, so each row has its own
    // client and window. The request counts below rely on that: request 1 is the one sent by the
    // picker just opened.
    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(1000, 800)));
    }

    void cleanup() { endClient(); }

    // ---- searching ----------------------------------------------------------

    void productSearchQuery_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");   // the "search" sent; empty: no "search" key
        QTest::newRow("plain") << u"ab"_s << u"ab"_s;
        QTest::newRow("blanks around") << u"  ab "_s << u"ab"_s;
        // Blanks still cause a second request, but one without a "search" key, which asks for the
        // same list as on opening.
        QTest::newRow("only blanks") << u"   "_s << QString();
    }

    void productSearchQuery()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        server->onJson(u"GET"_s, kProducts, rows("[]"));
        auto task = product_picker::pickProduct(window.get());
        // The picker searches once on opening, before anything is typed.
        QVERIFY(server->waitForRequests(1));
        const test::RecordedRequest first = server->requestsTo(u"GET"_s, kProducts).at(0);
        // The raw text is compared, so this also fixes the order of the keys and rules out an
        // empty "search" in the opening request.
        QCOMPARE(first.rawQuery, u"page=1&limit=100"_s);
        QTRY_COMPARE(QApplication::focusWidget(), search());
        QCOMPARE(route()->findChild<QLabel *>(u"pickerTitle"_s)->text(), i18n::tr(u"nav.products"_s));
        QCOMPARE(search()->placeholderText(), i18n::tr(u"common.search"_s));

        // A quick burst of keys is one request, sent after the pause.
        QElapsedTimer clock;
        // Started before the first key, so the time measured covers the whole pause plus the
        // typing.
        clock.start();
        QTest::keyClicks(search(), typed);
        QVERIFY(server->waitForRequests(2));
        QVERIFY(clock.elapsed() >= SearchPicker::kDebounceMs - 50);   // a coarse timer may fire 5 % early
        test::waitPast(SearchPicker::kDebounceMs);   // no second search after the pause
        const QList<test::RecordedRequest> sent = server->requestsTo(u"GET"_s, kProducts);
        // One request from opening and one for the whole burst, however many keys were typed.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).queryValue(u"page"_s), u"1"_s);
        QCOMPARE(sent.at(1).queryValue(u"limit"_s), u"100"_s);
        // A missing key reads as an empty value in queryValue, so the value alone could not tell
        // "no search" from "search=". The presence of the key is therefore checked separately.
        QCOMPARE(sent.at(1).hasQuery(u"search"_s), !expected.isEmpty());
        QCOMPARE(sent.at(1).queryValue(u"search"_s), expected);
        // The task ends only when something is chosen or the picker is dismissed, so it has to be
        // closed before the await.
        dismiss(u"escape"_s);
        QVERIFY(test::await(std::move(task)).ok());
    }

    // The %1 in each subtitle is left open here and filled with the translated word for stock in
    // the test.
    void productRowsAndPick_data()
    {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<double>("price");
        // With price 100 and sale price 90, both the subtitle and the price handed back use 90.
        QTest::newRow("sale price wins") << QByteArray(R"({"id": 4, "product_name": "Cognac 5y", "price": 100,
            "sale_price": 90, "currency": "AMD", "stock_quantity": 12})") << u"90.00 AMD · %1: 12"_s << 90.0;
        // A null sale price falls back to the normal one: 12500.5 is shown with a thousands
        // separator and two decimals, as 12,500.50. A stock of 0 is still shown.
        QTest::newRow("no sale price") << QByteArray(R"({"id": 4, "product_name": "Cognac 5y", "price": 12500.5,
            "sale_price": null, "currency": "AMD", "stock_quantity": 0})") << u"12,500.50 AMD · %1: 0"_s << 12500.5;
        // Zero is a sale price like any other, unlike null: the product costs 0.00 and not 100. A
        // plain truth test on the value would break this row.
        QTest::newRow("sale price 0") << QByteArray(R"({"id": 4, "product_name": "Cognac 5y", "price": 100,
            "sale_price": 0, "currency": "AMD", "stock_quantity": 3})") << u"0.00 AMD · %1: 3"_s << 0.0;
        // Here the "sale_price" key is missing altogether, which counts like null, and a missing
        // currency is shown as USD.
        QTest::newRow("no currency") << QByteArray(R"({"id": 4, "product_name": "Cognac 5y", "price": 7,
            "stock_quantity": 1})") << u"7.00 USD · %1: 1"_s << 7.0;
    }

    void productRowsAndPick()
    {
        QFETCH(QByteArray, product);
        QFETCH(QString, subtitle);
        QFETCH(double, price);
        // The product under test stands between an ordinary row and a string. The string must be
        // skipped without spoiling the rest, so two titles are expected from three entries.
        server->onJson(u"GET"_s, kProducts,
                       rows(R"([{"id": 1, "product_name": "Gata", "price": 1500, "currency": "AMD"}, )" + product
                            + R"(, "not an object"])"));
        auto task = product_picker::pickProduct(window.get());
        waitRows({u"Gata"_s, u"Cognac 5y"_s});
        QCOMPARE(subtitleOf(rowWidgets().at(1)), subtitle.arg(i18n::tr(u"warehouse.stock"_s)));
        QTest::mouseClick(rowWidgets().at(1), Qt::LeftButton);
        const auto outcome = test::await(std::move(task));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        // Two layers are checked: ok() says the task finished, and this says that the picker
        // returned a product and not "nothing chosen".
        QVERIFY(outcome.value->has_value());
        // The first star opens the outcome, the second the optional that the picker returned.
        const PickedProduct picked = **outcome.value;
        QCOMPARE(picked.id, qint64(4));
        QCOMPARE(picked.name, u"Cognac 5y"_s);
        QCOMPARE(picked.price, price);
        // The route may still be there for a moment after the result is in, hence the retry.
        QTRY_VERIFY(!route());
    }

    // The query column holds the second request, the one after typing; the test derives the
    // opening request from it.
    void contactQueryAndTitle_data()
    {
        QTest::addColumn<QString>("type");     // empty: all contacts
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("query");
        QTest::newRow("all") << QString() << u"nav.contacts"_s << u"page=1&limit=20&search=ann"_s;
        QTest::newRow("customers") << u"customer"_s << u"rec.pickCustomer"_s
                                   << u"page=1&limit=20&contact_type=customer&search=ann"_s;
        // Leads are filtered by type like customers but have no title of their own, so the general
        // contacts title is expected.
        QTest::newRow("leads") << u"lead"_s << u"nav.contacts"_s << u"page=1&limit=20&contact_type=lead&search=ann"_s;
    }

    void contactQueryAndTitle()
    {
        QFETCH(QString, type);
        QFETCH(QString, titleKey);
        QFETCH(QString, query);
        server->onJson(u"GET"_s, kContacts, rows("[]"));
        // The empty string in the data stands for "no type", which the picker takes as nullopt.
        auto task = pickers::pickContact(window.get(), type.isEmpty() ? std::nullopt : std::optional(type));
        QVERIFY(server->waitForRequests(1));
        QCOMPARE(route()->findChild<QLabel *>(u"pickerTitle"_s)->text(), i18n::tr(titleKey));
        QCOMPARE(search()->placeholderText(), i18n::tr(u"contacts.searchHint"_s));
        QTRY_COMPARE(QApplication::focusWidget(), search());
        // The leading blank is typed on purpose: it must be trimmed, so the request says
        // "search=ann".
        QTest::keyClicks(search(), u" ann"_s);
        QVERIFY(server->waitForRequests(2));
        const QList<test::RecordedRequest> sent = server->requestsTo(u"GET"_s, kContacts);
        // Works on a copy, because remove() changes the string in place. For leads,
        // "page=1&limit=20&contact_type=lead&search=ann" becomes
        // "page=1&limit=20&contact_type=lead".
        QCOMPARE(sent.at(0).rawQuery, QString(query).remove(u"&search=ann"_s));
        QCOMPARE(sent.at(1).rawQuery, query);
        dismiss(u"escape"_s);
        QVERIFY(test::await(std::move(task)).ok());
    }

    void contactRowsAndPick()
    {
        // Each contact covers one case: a mobile and an email (the mobile is shown), no mobile
        // (the email is shown), neither of them (no subtitle), and no name at all.
        server->onJson(u"GET"_s, kContacts, rows(R"([
            {"id": 1, "first_name": "Anahit", "last_name": "Sargsyan", "mobile": "+37491123456", "email": "anahit@mail.am"},
            {"id": 2, "first_name": "Tigran", "last_name": "<b>Hakobyan</b>", "mobile": null, "email": "tigran@mail.am"},
            {"id": 3, "first_name": "Lilit", "last_name": ""},
            {"id": 5}])"));
        auto task = pickers::pickContact(window.get());
        // The tags in the second name stay as text, an empty last name leaves no trailing blank,
        // and a contact without a name is called by its id.
        waitRows({u"Anahit Sargsyan"_s, u"Tigran <b>Hakobyan</b>"_s, u"Lilit"_s, u"Contact #5"_s});
        const QList<QWidget *> shown = rowWidgets();
        QCOMPARE(subtitleOf(shown.at(0)), u"+37491123456"_s);
        QCOMPARE(subtitleOf(shown.at(1)), u"tigran@mail.am"_s);
        QCOMPARE(subtitleOf(shown.at(2)), QString());
        QCOMPARE(shown.at(0)->findChild<InitialsAvatar *>()->shownInitials(), u"AS"_s);
        // Choosing the nameless contact shows that the substitute name is also handed back, not
        // only displayed.
        QTest::mouseClick(shown.at(3), Qt::LeftButton);
        const auto outcome = test::await(std::move(task));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QVERIFY(outcome.value->has_value());
        QCOMPARE((*outcome.value)->contactId, qint64(5));
        QCOMPARE((*outcome.value)->name, u"Contact #5"_s);
    }

    void keysChooseAContact_data()
    {
        QTest::addColumn<QList<int>>("keys");   // pressed where the focus is, from the search field
        QTest::addColumn<qint64>("chosen");
        const int down = Qt::Key_Down;
        const int up = Qt::Key_Up;
        const int enter = Qt::Key_Return;
        QTest::newRow("Enter in the field: the first row") << QList<int>{enter} << qint64(1);
        QTest::newRow("Down, Enter: the first row") << QList<int>{down, enter} << qint64(1);
        QTest::newRow("Down twice: the second") << QList<int>{down, down, enter} << qint64(2);
        // Four Downs over three rows: the focus goes to rows 1, 2 and 3 and then stays on 3,
        // without wrapping round to the first or the field.
        QTest::newRow("past the last row: the last") << QList<int>{down, down, down, down, enter} << qint64(3);
        // Up leaves the list for the search field, where Enter takes the first row again.
        QTest::newRow("Up from the first row: the field") << QList<int>{down, up, enter} << qint64(1);
        // Qt gives the keypad's Enter a key code of its own, Key_Enter, apart from Key_Return, so
        // a row has to accept both.
        QTest::newRow("keypad Enter on a row") << QList<int>{down, down, Qt::Key_Enter} << qint64(2);
    }

    void keysChooseAContact()
    {
        QFETCH(QList<int>, keys);
        QFETCH(qint64, chosen);
        server->onJson(u"GET"_s, kContacts, rows(R"([{"id": 1, "first_name": "Anahit"}, {"id": 2, "first_name": "Tigran"},
                                                    {"id": 3, "first_name": "Lilit"}])"));
        // QApplication::focusWidget() is null while no window of the application is active, and
        // the keys below are sent to that widget.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto task = pickers::pickContact(window.get());
        waitRows({u"Anahit"_s, u"Tigran"_s, u"Lilit"_s});
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(search()));
        // The focus widget is asked for again before each key, because Down and Up move the focus
        // between the field and the rows.
        for (const int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        const auto outcome = test::await(std::move(task));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QVERIFY(outcome.value->has_value());
        QCOMPARE((*outcome.value)->contactId, chosen);
    }

    // An older search that answers after a newer one was asked for never
    // decides the rows, and the spinner stays until the newest search is answered.
    void onlyTheLatestSearchIsShown_data()
    {
        QTest::addColumn<bool>("newerHeld");   // the reply to "ann" waits for its release too
        QTest::newRow("the newer search answers at once") << false;
        QTest::newRow("the newer search answers later") << true;
    }

    void onlyTheLatestSearchIsShown()
    {
        QFETCH(bool, newerHeld);
        // The reply depends on the search text: "x" is held until released, "ann" is held only in
        // the second data row, and the opening request, which has no search, gets Zed at once. The
        // flag is captured by value because the handler runs later, once per request.
        server->respond(u"GET"_s, kContacts, [newerHeld](const test::RecordedRequest &r) {
            const QString search = r.queryValue(u"search"_s);
            if (search == u"x")
                return test::ScriptedReply::json(rows(R"([{"id": 9, "first_name": "Xena"}])")).held();
            if (search == u"ann") {
                const auto reply = test::ScriptedReply::json(rows(R"([{"id": 1, "first_name": "Ann"}])"));
                return newerHeld ? reply.held() : reply;
            }
            return test::ScriptedReply::json(rows(R"([{"id": 7, "first_name": "Zed"}])"));
        });
        auto task = pickers::pickContact(window.get());
        waitRows({u"Zed"_s});
        QTest::keyClicks(search(), u"x"_s);
        // Makes sure the older search has really reached the server before the text changes;
        // otherwise the pause could swallow it and there would be no overlap.
        QVERIFY(server->waitForHeld(1));
        // Replaces the whole text in one change. Typing the keys would append to the "x" and
        // search for "xann".
        search()->setText(u"ann"_s);
        QTRY_VERIFY(!picker()->isSearchPending());   // the newer search is asked for while the older runs
        QVERIFY(picker()->isLoading());

        QVERIFY(server->release(u"GET"_s, kContacts));
        QVERIFY(taken->waitFor(u"GET"_s, kContacts, 2));   // the older reply is in
        QVERIFY2(!shownTitles().contains(u"Xena"_s), "the reply to an older search was shown");
        QVERIFY2(picker()->isLoading(), "the spinner ended too early");
        if (newerHeld) {
            // The request for "ann" must have arrived and be held before it can be released.
            QVERIFY(server->waitForHeld(1));
            QVERIFY2(picker()->isLoading(), "the spinner ended too early");
            QVERIFY(server->release(u"GET"_s, kContacts));
        }
        waitRows({u"Ann"_s});
        QCOMPARE(server->requestsTo(u"GET"_s, kContacts).last().queryValue(u"search"_s), u"ann"_s);
        dismiss(u"escape"_s);
        QVERIFY(test::await(std::move(task)).ok());
    }

    void failedSearchKeepsTheRows_data()
    {
        // An index into the list of failures in the test, so the numbers here and the order there
        // must change together.
        QTest::addColumn<int>("kind");
        QTest::newRow("server error") << 0;
        QTest::newRow("connection dropped") << 1;
        QTest::newRow("not JSON") << 2;
        QTest::newRow("data is no list") << 3;
    }

    void failedSearchKeepsTheRows()
    {
        QFETCH(int, kind);
        // Kinds 0 and 1 fail at the server or the connection. Kinds 2 and 3 arrive with status 200
        // or as a normal envelope, and are only found to be unusable when the body is read.
        const QList<test::ScriptedReply> failures = {
            test::ScriptedReply::json(test::failure("Database is down"), 500),
            test::ScriptedReply::dropConnection(),
            test::ScriptedReply::raw("<html>oops</html>", 200, "text/html"),
            test::ScriptedReply::json(test::envelope("nope")),
        };
        // The two replies for one path are used in turn: the opening search gets the rows, and the
        // search for "q" gets the failure.
        server->on(u"GET"_s, kProducts, test::ScriptedReply::json(rows(R"([{"id": 1, "product_name": "Gata"},
                                                                         {"id": 2, "product_name": "Lavash"}])")));
        server->on(u"GET"_s, kProducts, failures.at(kind));
        auto task = product_picker::pickProduct(window.get());
        waitRows({u"Gata"_s, u"Lavash"_s});
        QTest::keyClicks(search(), u"q"_s);
        // Without this wait, the checks below could pass on the old state before the failing
        // search was even sent.
        QVERIFY(server->waitForRequests(2));
        QTRY_VERIFY(!picker()->isLoading());
        // The failure ends the spinner but neither clears nor changes the rows already shown.
        QCOMPARE(shownTitles(), (QStringList{u"Gata"_s, u"Lavash"_s}));
        dismiss(u"escape"_s);
        QVERIFY(test::await(std::move(task)).ok());
    }

    // ---- dismissal ----------------------------------------------------------

    void dismissalGivesNone_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("how");
        // Three pickers times three ways to close, less the one skipped below, make eight rows.
        for (const QString &which : {u"product"_s, u"contact"_s, u"status"_s}) {
            for (const QString &how : {u"cancel"_s, u"escape"_s, u"barrier"_s}) {
                if (which == u"status" && how == u"cancel")
                    continue;   // a plain list of choices: no cancel button
                QTest::addRow("%s, %s", qPrintable(which), qPrintable(how)) << which << how;
            }
        }
    }

    void dismissalGivesNone()
    {
        QFETCH(QString, which);
        QFETCH(QString, how);
        server->onJson(u"GET"_s, kProducts, rows(R"([{"id": 1, "product_name": "Gata"}])"));
        server->onJson(u"GET"_s, kContacts, rows(R"([{"id": 1, "first_name": "Ann"}])"));
        // All branches of the conditional must have one type, which gotValue provides by turning
        // each picker's task into a Task<bool>.
        QCoro::Task<bool> task = which == u"product"   ? gotValue(product_picker::pickProduct(window.get()))
                                 : which == u"contact" ? gotValue(pickers::pickContact(window.get()))
                                                       : gotValue(pickers::pickStatus(window.get(), u"Status"_s,
                                                                                     {u"pending"_s}));
        QVERIFY(route());
        // The status picker gets its choices from the caller, so it has no rows to wait for and
        // nothing to type into.
        if (which != u"status") {
            waitRows({which == u"product" ? u"Gata"_s : u"Ann"_s});
            QTRY_COMPARE(QApplication::focusWidget(), search());
            // Typed just before closing: the pending search is never sent.
            QTest::keyClicks(search(), u"ab"_s);
        }
        // Counted after the keys but before their pause has run out, so a search sent after
        // closing would raise the number.
        const qsizetype sent = server->requests().size();
        dismiss(how);
        const auto outcome = test::await(std::move(task));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, false);
        QTRY_VERIFY(!route());
        test::waitPast(SearchPicker::kDebounceMs);   // the pause of what was typed passes unsent
        QCOMPARE(server->requests().size(), sent);
    }

    // ---- status picker ------------------------------------------------------

    void statusOptions()
    {
        // "custom_stage" is the status without a translation; the two others are ordinary ones.
        const QStringList statuses = {u"pending"_s, u"custom_stage"_s, u"completed"_s};
        auto task = pickers::pickStatus(window.get(), u"Change <i>status</i>"_s, statuses);
        QVERIFY(route());
        auto *title = route()->findChild<QLabel *>(u"pickerTitle"_s);
        QCOMPARE(title->text(), u"Change <i>status</i>"_s);
        // Under Qt's default format a label would take the tags for rich text and draw the word in
        // italics. Plain text keeps them visible.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        const QList<QWidget *> options = route()->findChildren<QWidget *>(u"statusOption"_s);
        QCOMPARE(options.size(), 3);
        for (int i = 0; i < options.size(); ++i) {
            // tr() giving the key back unchanged means there is no translation. For
            // "custom_stage", "rec.custom_stage" comes back as it is, so readableCode is expected
            // to supply the label.
            const QString key = u"rec."_s + statuses.at(i);
            // A status without a label shows in readable form, never as stored.
            const QString label = i18n::tr(key) == key ? i18n::readableCode(statuses.at(i)) : i18n::tr(key);
            QCOMPARE(options.at(i)->findChild<QLabel *>(u"statusLabel"_s)->text(), label);
            QCOMPARE(options.at(i)->findChild<QWidget *>(u"statusDot"_s)->property("color").value<QColor>(),
                     entity_list::statusColor(statuses.at(i)));
        }
        // The loop works out its expected labels with the same helpers, so a missing translation
        // could slip through it. These fixed checks pin a real label for "pending", and the exact
        // text and colour for the unknown status.
        QVERIFY(options.at(0)->findChild<QLabel *>(u"statusLabel"_s)->text() != u"rec.pending"_s);
        QCOMPARE(options.at(1)->findChild<QLabel *>(u"statusLabel"_s)->text(), u"Custom stage"_s);
        QCOMPARE(options.at(1)->findChild<QWidget *>(u"statusDot"_s)->property("color").value<QColor>(), T::accent);
        QTest::mouseClick(options.at(2), Qt::LeftButton);
        const auto outcome = test::await(std::move(task));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        // value_or turns "nothing chosen" into an empty string, so that case fails as a plain
        // mismatch instead of reading an empty optional.
        QCOMPARE(outcome.value->value_or(QString()), u"completed"_s);
    }

    // An empty list of statuses still opens a route, which can be dismissed as usual and then
    // gives no choice.
    void statusPickerWithoutStatusesShowsItsTitleOnly()
    {
        auto task = pickers::pickStatus(window.get(), u"Status"_s, {});
        QVERIFY(route());
        QVERIFY(route()->findChild<QLabel *>(u"pickerTitle"_s));
        QVERIFY(route()->findChildren<QWidget *>(u"statusOption"_s).isEmpty());
        dismiss(u"escape"_s);
        const auto outcome = test::await(std::move(task));
        // ok() comes first, so that the value is read only when the task has finished.
        QVERIFY(outcome.ok() && !outcome.value->has_value());
    }
};

// A class with Q_OBJECT defined in a .cpp file needs its moc output included after it in that same
// file; without it the test would not link.
KELO_TEST_MAIN(TestPickers)
#include "test_pickers.moc"
