// The billing pages as a person uses them: the subscription page (its load
// and failure, the plan, usage and storage lines, plans, saved cards with
// binding and cancellation, credits with purchase and history), the billing
// records and the support tickets with their dialogs.
#include "await.h"
#include "billing_fixtures.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/billing/billing_area.h"
#include "i18n/i18n.h"
#include "screens/billing/billing_screen.h"
#include "screens/billing/billing_ui.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/icon_button.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/web_preview.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::billing;
using test::ScriptedReply;
using test::quoted;

namespace {

QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

QList<QUrl> opened;

} // namespace

class TestBillingScreens : public QObject, test::ScreenFixture
{
    Q_OBJECT

    BillingScreen *billing_ = nullptr;

    void serveBilling(const Json &me = meReply())
    {
        server->onJson(GET, kMe, me);
        server->onJson(GET, kPlans, plansReply());
        server->onJson(GET, kCredits, creditsReply());
        server->onJson(GET, kTransactions, historyReply(10, 11));
        server->onJson(GET, kAiUsage, historyReply(0, 0));
    }

    void openBilling()
    {
        billing_ = place(new BillingScreen);
        QTRY_VERIFY(!billing_->area()->isLoading());
        QTRY_VERIFY(billing_->area()->creditsLoaded() && !billing_->area()->historyLoading());
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
    }

    billing_ui::UsageBar *bar(const QString &name) const { return shown<billing_ui::UsageBar>(name); }

    QTableView *tableOf(const QString &name) const
    {
        auto *table = shown<ResponsiveTable>(name);
        return table ? table->middlePart() : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    void init()
    {
        startClient();
        QVERIFY(signIn(u"author"_s));
        QVERIFY(showWindow(QSize(1280, 900)));
        opened.clear();
        web_preview::setUrlOpener([](const QUrl &url) { opened << url; return true; });
    }
    void cleanup()
    {
        web_preview::setUrlOpener({});
        billing_ = nullptr;
        endClient();
    }

    // Both requests are out together; the plans failing shows the page's error and retry.
    void plansFailingFailsThePage()
    {
        server->on(GET, kMe, ScriptedReply::json(meReply()).held());
        server->on(GET, kPlans, ScriptedReply::json(test::failure("Plans are down"), 500));
        server->onJson(GET, kCredits, creditsReply());
        server->onJson(GET, kTransactions, historyReply(0, 0));
        billing_ = place(new BillingScreen);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(taken->waitFor(GET, kPlans, 1));
        QVERIFY(shown(u"billingSpinner"_s));
        server->releaseAll();
        QTRY_COMPARE(shownLabelText(u"billingErrorText"_s), u"Plans are down"_s);
        server->onJson(GET, kMe, meReply());
        server->onJson(GET, kPlans, plansReply());
        QVERIFY(press(u"billingRetry"_s));
        QTRY_COMPARE(shownLabelText(u"billingPlanName"_s), u"Business"_s);
    }

    void currentPlanAndUsage()
    {
        serveBilling();
        openBilling();
        QCOMPARE(shownLabelText(u"billingPrice"_s), u"9,900.00 AMD / month"_s);
        QCOMPARE(shown<Pill>(u"billingStatus"_s)->label(), u"TRIALING"_s);
        QVERIFY(shown(u"billingPlanMeta"_s));
        const struct {
            const char *name;
            QString text;
            QColor colour;
        } lines[] = {
            {"usage_sms", u"700 / 1000  ·  70%"_s, palette::amber},
            {"usage_viber", u"899 / 1000  ·  90%"_s, palette::red},
            {"usage_whatsapp", u"3 / 0  ·  100%"_s, palette::red},
            {"usage_email", u"42 / ∞"_s, billing_ui::toneColor(billing::UsageTone::unlimited)},
            {"usage_storage", u"2 KB / 10 GB  ·  0%"_s, palette::green},
        };
        for (const auto &line : lines) {
            const QString name = QString::fromLatin1(line.name);
            QCOMPARE(shownLabelText(name + u"Text"_s), line.text);
            QCOMPARE(bar(name + u"Bar"_s)->color(), line.colour);
        }
    }

    // Changing plan shows the contacts and sends nothing.
    void selectPlanShowsContacts()
    {
        serveBilling();
        openBilling();
        QCOMPARE(shownAll<QPushButton>(u"planSelect"_s).size(), 2);
        QVERIFY(!shown<QPushButton>(u"planCurrent"_s)->isEnabled());
        forgetRequests();
        QVERIFY(press(u"planSelect"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, text("billing.changePlan"));
        QVERIFY(shown(u"supportEmail"_s));
        QVERIFY(idle());
        QCOMPARE(int(server->requests().size()), 0);
        QVERIFY(answerDialogAndWait(true));
    }

    void cardsTable()
    {
        serveBilling();
        openBilling();
        QTableView *table = tableOf(u"billingCards"_s);
        QVERIFY(table);
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(test::rowTexts(table->model(), 0).mid(0, 3),
                 (QStringList{u"visa •••• 4242"_s, u"ANNA PETROSYAN"_s, u"03/27"_s}));
        const QString remove = text("billing.removeCard");
        QVERIFY(!accessibleNamed(window.get(), ui::rowActionName(remove, u"visa •••• 4242"_s)));
        QVERIFY(accessibleNamed(window.get(), ui::rowActionName(remove, u"mastercard •••• 5100"_s)));
        // Removing asks first, then deletes and reloads.
        server->onJson(DELETE, cardPath(12), ok());
        forgetRequests();
        QVERIFY(pressAccessible(window.get(), ui::rowActionName(remove, u"mastercard •••• 5100"_s)));
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(DELETE, cardPath(12), 1));
        QVERIFY(taken->waitFor(GET, kMe, 1));
    }

    // Two presses start one binding; the address goes to the browser, the hint's button reloads.
    void addCardOnceThenReload()
    {
        serveBilling();
        server->on(POST, kStartBinding,
                   ScriptedReply::json(quoted("{'success': true, 'redirect_url': 'https://pay.example.am/bind/7'}")).held());
        openBilling();
        forgetRequests();
        auto *add = shown<BusyButton>(u"billingAddCard"_s);
        add->click();
        add->click();
        QVERIFY(server->waitForHeld(1));
        QTRY_VERIFY(add->isBusy());
        server->releaseAll();
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0), QUrl(u"https://pay.example.am/bind/7"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("billing.addCardBrowserHint"));
        QCOMPARE(asked(GET, kMe), 0);
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(GET, kMe, 1));
        QCOMPARE(asked(POST, kStartBinding), 1);
    }

    // A redirect that is no web address never reaches the system.
    void badRedirectIsRefused_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("binding") << kStartBinding << u"billingAddCard"_s << text("billing.addCardError");
        QTest::newRow("purchase") << kPurchase << u"crBuy"_s << text("billing.cr_purchase_failed");
    }
    void badRedirectIsRefused()
    {
        QFETCH(QString, route);
        QFETCH(QString, button);
        QFETCH(QString, message);
        serveBilling();
        server->onJson(POST, route, quoted("{'success': true, 'redirect_url': 'file:///home/user/run.desktop'}"));
        openBilling();
        QVERIFY(press(button));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, text("common.error"));
        QCOMPARE(dialog()->message, message);
        QVERIFY(opened.isEmpty());
    }

    void cancelSendsReasonAndFlag()
    {
        serveBilling();
        server->onJson(POST, kCancel, ok());
        openBilling();
        QVERIFY(press(u"billingCancel"_s));
        QTRY_VERIFY(inRoute<QPlainTextEdit>(u"cancelReason"_s));
        QVERIFY(!inRoute<QCheckBox>(u"cancelImmediate"_s)->isChecked());
        inRoute<QPushButton>(u"cancelConfirm"_s)->click();
        QVERIFY(taken->waitFor(POST, kCancel, 1));
        QCOMPARE(test::dumped(lastBody(POST, kCancel)), u"{\"reason\":\"\",\"immediate\":false}"_s);
    }

    // The provider's page, the hint, then the confirmation of that payment; one purchase at a time.
    void purchaseThroughBrowser()
    {
        serveBilling();
        server->on(POST, kPurchase,
                   ScriptedReply::json(quoted("{'success': true, 'redirect_url': 'https://pay.example.am/p/9', 'payment_id': 'a/b c'}")).held());
        server->setFallback([](const test::RecordedRequest &) {
            return ScriptedReply::json(quoted("{'success': true, 'paid': true}"));
        });
        openBilling();
        const QList<BusyButton *> buttons = shownAll<BusyButton>(u"crBuy"_s);
        QCOMPARE(buttons.size(), 2);
        buttons.at(0)->click();
        QVERIFY(server->waitForHeld(1));
        QTRY_VERIFY(!buttons.at(1)->isEnabled());
        QVERIFY(buttons.at(0)->isBusy());
        buttons.at(1)->click();
        QCOMPARE(asked(POST, kPurchase), 1);
        QCOMPARE(test::dumped(lastBody(POST, kPurchase)), u"{\"package_id\":1,\"use_saved_card\":true}"_s);
        server->releaseAll();
        QTRY_COMPARE(opened.size(), 1);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("billing.cr_credits_browser_hint"));
        QVERIFY(answerDialogAndWait(true));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("billing.cr_credits_added"));
        const QList<test::RecordedRequest> confirms = server->requestsTo(GET, u"/api/v1/billing/payments/a/b c/confirm"_s);
        QCOMPARE(confirms.size(), 1);
        QCOMPARE(confirms.at(0).rawPath, u"/api/v1/billing/payments/a%2Fb%20c/confirm"_s);
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(GET, kCredits, 2));
        QTRY_VERIFY(!billing_->area()->buyingPackageId());
        QTRY_VERIFY(shownAll<BusyButton>(u"crBuy"_s).value(1) && shownAll<BusyButton>(u"crBuy"_s).at(1)->isEnabled());
    }

    void historyPagesAndAmounts()
    {
        serveBilling();
        openBilling();
        QCOMPARE(shownLabelText(u"crPageText"_s), u"1 / 2"_s);
        QVERIFY(!shown<QPushButton>(u"crPrev"_s)->isEnabled());
        QTableView *table = tableOf(u"crHistory"_s);
        QVERIFY(table);
        QCOMPARE(table->model()->rowCount(), 10);
        const QStringList row = test::rowTexts(table->model(), 0);
        QVERIFY2(row.contains(u"\u221212.5"_s), qPrintable(row.join(u'|')));
        QVERIFY(row.contains(u"1,235"_s));
        server->onJson(GET, kTransactions, historyReply(1, 11));
        QVERIFY(press(u"crNext"_s));
        QTRY_COMPARE(shownLabelText(u"crPageText"_s), u"2 / 2"_s);
        QVERIFY(!shown<QPushButton>(u"crNext"_s)->isEnabled());
        QCOMPARE(lastRequest(GET, kTransactions)->queryValue(u"page"_s), u"2"_s);
        QVERIFY(press(u"crTabUsage"_s));
        QTRY_VERIFY(shown(u"crHistoryEmpty"_s));
        QCOMPARE(lastRequest(GET, kAiUsage)->queryValue(u"page"_s), u"1"_s);
    }
};

KELO_TEST_MAIN(TestBillingScreens)
#include "test_billing_screens.moc"
