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
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "screens/billing/billing_screen.h"
#include "screens/billing/billing_ui.h"
#include "screens/billing/invoices_screen.h"
#include "screens/billing/support_screen.h"
#include "areas/billing/billing_records_area.h"
#include "areas/billing/support_area.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/icon_button.h"
#include "ui/width_grid.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/web_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QScopeGuard>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::billing;
namespace {

// Addresses the screens hand to the browser, in order. It lives at file level because the opener
// set in init() captures nothing, and init() empties it so that one test's addresses don't count
// in the next.
QList<QUrl> opened;

} // namespace

// Each test first scripts the server's replies, then places a screen, waits for its loads to end,
// and finally presses widgets found by object name and reads labels, dialogs and recorded
// requests. The order matters, since a screen starts loading once it is placed. Replies marked
// held stay back until releaseAll(), which lets a test look at the state in between. QObject has
// to stay the first base, as moc requires.
class TestBillingScreens : public QObject, test::ScreenFixture
{
    Q_OBJECT

    BillingScreen *billing_ = nullptr;

    // Scripts what the subscription page asks for on opening. A test that needs another account
    // passes its own reply. The history holds 10 rows of 11, so there is a second page, and the AI
    // usage is empty.
    void serveBilling(const Json &me = meReply())
    {
        serveAccount(*server, me);
        server->onJson(GET, kCredits, creditsReply());
        server->onJson(GET, kTransactions, historyReply(10, 11));
        server->onJson(GET, kAiUsage, historyReply(0, 0));
    }

    // Returns once the page has settled. A failed wait leaves this helper alone, so the calling
    // test would still go on.
    void openBilling()
    {
        billing_ = place(new BillingScreen);
        QTRY_VERIFY(!billing_->area()->isLoading());
        // Credits and history have loading states of their own, so the area's isLoading() going
        // false does not mean that they have arrived.
        QTRY_VERIFY(billing_->area()->creditsLoaded() && !billing_->area()->historyLoading());
        QVERIFY(taken->waitForIdle());
        // Lets queued events run, so that widgets are built and laid out before a test looks them
        // up.
        test::drainEvents();
    }

    billing_ui::UsageBar *bar(const QString &name) const { return shown<billing_ui::UsageBar>(name); }

    // Gives null when the table is not shown, so callers check the result before using its model.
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
        // Signing in needs the client started above. When a check fails in init(), Qt Test skips
        // the test function itself.
        QVERIFY(signIn(u"author"_s));
        QVERIFY(showWindow(QSize(1280, 900)));
        opened.clear();
        // Takes the place of the system's browser: the address is recorded, and true tells the
        // caller that it was opened.
        web_preview::setUrlOpener([](const QUrl &url) { opened << url; return true; });
    }
    void cleanup()
    {
        web_preview::setUrlOpener({});
        // The pointer is borrowed and never deleted here, so it is cleared before the client and
        // its window are taken down.
        billing_ = nullptr;
        endClient();
    }

    // Both requests are out together; the plans failing shows the page's error and retry.
    void plansFailingFailsThePage()
    {
        // The account is held while the plans are answered at once. If the page asked for one
        // after the other, the plans request would not be seen below while the account still
        // waits.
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
        // Both routes answer properly from here, so the retry has to load the account as well as
        // the plans to show the plan's name.
        serveAccount(*server);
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
        // Each name is the common stem of a text label and a bar. 899 of 1000 is 89.9%, shown as
        // 90%. A limit of 0 with 3 used counts as 100% and is not divided by. No limit shows ∞
        // without a percentage, and 2 KB of 10 GB rounds to 0%.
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

    // The second line holds only what applies; the usage header starts with its separator without a label.
    void planAndUsageHeaderLines_data()
    {
        QTest::addColumn<QByteArray>("subscription");
        QTest::addColumn<QByteArray>("usage");
        QTest::addColumn<bool>("meta");
        QTest::addColumn<bool>("cancelNotice");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QColor>("statusColour");
        // With neither a period nor a label the header is not shown at all; "(not shown)" is what
        // shownLabelText gives for a label that isn't there.
        QTest::newRow("nothing to add") << R"({"status": "canceled"})"_ba << R"({"limits": {}})"_ba << false << false
                                        << u"(not shown)"_s << T::muted;
        QTest::newRow("only the cancellation") << R"({"cancel_at_period_end": true})"_ba
                                               << R"({"limits": {}, "period_start": "2026-12-01"})"_ba << true << true
                                               << u"  ·  "_s + i18n::trv(u"billing.periodWithValue"_s, {{u"period"_s, u"2026-12-01"_s}})
                                               << T::accent;
        // The period is data and not a template. A value of "{label}" must come out as it is,
        // without being filled in a second time.
        QTest::newRow("a period that looks like a placeholder") << "{}"_ba << R"({"limits": {}, "period_start": "{label}"})"_ba
                                                                << false << false
                                                                << u"  ·  "_s + i18n::trv(u"billing.periodWithValue"_s, {{u"period"_s, u"{label}"_s}})
                                                                << T::accent;
    }
    void planAndUsageHeaderLines()
    {
        QFETCH(QByteArray, subscription);
        QFETCH(QByteArray, usage);
        QFETCH(bool, meta);
        QFETCH(bool, cancelNotice);
        QFETCH(QString, header);
        QFETCH(QColor, statusColour);
        // Starts from a full reply and replaces three parts. The company is emptied too, so that
        // nothing from it can add to the lines under test.
        Json me = meReply();
        me["subscription"] = test::j(subscription);
        me["company"] = Json::object();
        me["usage"] = test::j(usage);
        serveBilling(me);
        openBilling();
        QCOMPARE(shown(u"billingPlanMeta"_s) != nullptr, meta);
        QCOMPARE(shown(u"billingCancelScheduled"_s) != nullptr, cancelNotice);
        QCOMPARE(shownLabelText(u"usageHeader"_s), header);
        QCOMPARE(shown<Pill>(u"billingStatus"_s)->color(), statusColour);
    }

    // Plans take 250 px a column and packages 210, in 1 to 4 columns.
    void gridColumns_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Only whole columns count: 499 / 250 is just under 2 and gives 1, 600 / 250 is 2.4 and
        // gives 2, and 1200 / 250 is 4.8 and gives 4.
        QTest::newRow("plans under 500") << u"plansGrid"_s << 499 << 1;
        QTest::newRow("plans at 600") << u"plansGrid"_s << 600 << 2;
        QTest::newRow("plans at 1200") << u"plansGrid"_s << 1200 << 4;
        // Exactly 2 × 210 is enough for two columns. At 2000 px nine would fit, but the limit is
        // 4; at 100 px none would fit, but one column is kept.
        QTest::newRow("packages at 420") << u"crPackages"_s << 420 << 2;
        QTest::newRow("packages at 2000") << u"crPackages"_s << 2000 << 4;
        QTest::newRow("packages at 100") << u"crPackages"_s << 100 << 1;
    }
    void gridColumns()
    {
        QFETCH(QString, grid);
        QFETCH(int, width);
        QFETCH(int, columns);
        serveBilling();
        openBilling();
        auto *layout = dynamic_cast<WidthGridLayout *>(shown(grid)->layout());
        QVERIFY(layout);
        // The layout is asked about a width directly, so the window keeps its size and the result
        // doesn't depend on margins around the grid.
        QCOMPARE(layout->columnsAt(width), columns);
    }

    // Changing plan shows the contacts and sends nothing; a partner without contacts shows none.
    void selectPlanShowsContacts_data()
    {
        QTest::addColumn<bool>("partner");
        QTest::newRow("main flavor") << false;
        QTest::newRow("partner without contacts") << true;
    }
    void selectPlanShowsContacts()
    {
        QFETCH(bool, partner);
        // The flavor is global state, so it is set before the screen is built, and the guard puts
        // it back even when a check below returns early.
        FlavorConfig::flavor = partner ? AppFlavor::partner : AppFlavor::global;
        const auto restore = qScopeGuard([] { FlavorConfig::flavor = AppFlavor::global; });
        serveBilling();
        openBilling();
        // Two plans can be chosen; the current one has a button of its own, which is disabled.
        QCOMPARE(shownAll<QPushButton>(u"planSelect"_s).size(), 2);
        QVERIFY(!shown<QPushButton>(u"planCurrent"_s)->isEnabled());
        // The requests made while loading are dropped, so the count of 0 below is about the press
        // alone.
        forgetRequests();
        QVERIFY(press(u"planSelect"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, text("billing.changePlan"));
        QCOMPARE(shown(u"supportEmail"_s) != nullptr, !partner);
        // Waits for quiet before counting, or a request sent a moment later would be missed.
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
        // Only the three text columns are compared. The row's action is looked up by its
        // accessible name instead.
        QCOMPARE(test::rowTexts(table->model(), 0).mid(0, 3),
                 (QStringList{u"visa •••• 4242"_s, u"ANNA PETROSYAN"_s, u"03/27"_s}));
        const QString remove = text("billing.removeCard");
        // The first card offers no removal, while the second does. The card's label is part of the
        // action's name, which tells the rows apart.
        QVERIFY(!accessibleNamed(window.get(), ui::rowActionName(remove, u"visa •••• 4242"_s)));
        QVERIFY(accessibleNamed(window.get(), ui::rowActionName(remove, u"mastercard •••• 5100"_s)));
        // Removing asks first, then deletes and reloads.
        server->onJson(DELETE, cardPath(12), ok());
        // Forgetting the first load makes the single account request waited for below the reload
        // that follows the deletion.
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
        // The reply is held so that the second click falls while the first request is still under
        // way.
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
        // The card is added in the browser, so a reload at this point would come too early. It
        // waits until the hint is answered.
        QCOMPARE(asked(GET, kMe), 0);
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(GET, kMe, 1));
        // Counted at the very end, when a second binding request would have had time to arrive.
        QCOMPARE(asked(POST, kStartBinding), 1);
    }

    // A redirect that is no web address, or plain http off this machine, never reaches the system.
    void badRedirectIsRefused_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("address");
        const QString file = u"file:///home/user/run.desktop"_s;
        const QString plain = u"http://pay.example.am/p/1"_s;
        // Both ways to a payment page are tried with both bad addresses, since each has its own
        // route, button and error message.
        QTest::newRow("binding to a file") << kStartBinding << u"billingAddCard"_s << text("billing.addCardError") << file;
        QTest::newRow("purchase to a file") << kPurchase << u"crBuy"_s << text("billing.cr_purchase_failed") << file;
        QTest::newRow("binding over plain http") << kStartBinding << u"billingAddCard"_s << text("billing.addCardError") << plain;
        QTest::newRow("purchase over plain http") << kPurchase << u"crBuy"_s << text("billing.cr_purchase_failed") << plain;
    }
    void badRedirectIsRefused()
    {
        QFETCH(QString, route);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, address);
        serveBilling();
        // The server claims success, so the refusal can come from the address alone.
        Json reply = quoted("{'success': true}");
        reply["redirect_url"] = address;
        server->onJson(POST, route, reply);
        openBilling();
        QVERIFY(press(button));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, text("common.error"));
        QCOMPARE(dialog()->message, message);
        // The opener records every address it is given, so an empty list shows that the check came
        // before the opening.
        QVERIFY(opened.isEmpty());
    }

    void cancelSendsReasonAndFlag()
    {
        serveBilling();
        server->onJson(POST, kCancel, ok());
        openBilling();
        QVERIFY(press(u"billingCancel"_s));
        QTRY_VERIFY(inRoute<QPlainTextEdit>(u"cancelReason"_s));
        // Ending at once has to be chosen: the box starts unchecked, and confirming without
        // touching it sends false.
        QVERIFY(!inRoute<QCheckBox>(u"cancelImmediate"_s)->isChecked());
        inRoute<QPushButton>(u"cancelConfirm"_s)->click();
        QVERIFY(taken->waitFor(POST, kCancel, 1));
        // Comparing the whole text shows that an empty reason is still sent as a key and that
        // nothing else goes along.
        QCOMPARE(test::dumped(lastBody(POST, kCancel)), u"{\"reason\":\"\",\"immediate\":false}"_s);
    }

    // The cancel dialog keeps its field and buttons inside its frame in every
    // language and width, and the button that leaves the plan alone says so.
    void theCancelDialogFitsAndSaysWhatEachButtonDoes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char *language : {"en", "hy", "ru", "fr"}) {
            // Four languages at three widths make 12 rows. The longest texts and the narrowest
            // window are where a button would be pushed out.
            for (const int width : {1440, 800, 420})
                QTest::addRow("%s at %d", language, width) << QString::fromLatin1(language) << width;
        }
    }
    void theCancelDialogFitsAndSaysWhatEachButtonDoes()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        L10n::instance()->setLanguage(language);
        // The language is shared by the whole program, so it goes back to English even when a
        // check fails; later tests compare English text.
        const auto english = qScopeGuard([] { L10n::instance()->setLanguage(u"en"_s); });
        // The window gets its width before the page is built, so page and dialog are laid out for
        // that width from the start.
        QVERIFY(showWindow(QSize(width, 900)));
        serveBilling();
        openBilling();
        QVERIFY(press(u"billingCancel"_s));
        QWidget *dialog = nullptr;
        // The lookup is part of the condition, so each retry searches again until the dialog
        // exists and is visible. The pointer is set by the same expression.
        QTRY_VERIFY((dialog = inRoute<QWidget>(u"cancelDialog"_s)) && dialog->isVisible());
        test::drainEvents();
        const QRect inside = dialog->parentWidget()->rect();
        for (const char *name : {"cancelReason", "cancelBack", "cancelConfirm"}) {
            const QWidget *part = inRoute<QWidget>(QString::fromLatin1(name));
            QVERIFY(part);
            // Both rectangles have to be in the same coordinates. The part is mapped to the
            // dialog's parent, whose rect() starts at 0, 0, however deeply the part is nested.
            const QRect at(part->mapTo(dialog->parentWidget(), QPoint(0, 0)), part->size());
            QVERIFY2(inside.contains(at), name);
        }
        QCOMPARE(inRoute<QPushButton>(u"cancelBack"_s)->text(), i18n::tr("billing.keepSub"));
        // A button starting with the word for cancel could be read as cancelling the plan, which
        // is the opposite of what it does.
        QVERIFY(!inRoute<QPushButton>(u"cancelBack"_s)->text().startsWith(i18n::tr("common.cancel")));
        inRoute<QPushButton>(u"cancelBack"_s)->click();
        QTRY_VERIFY(!route());
        // Going back closes the dialog without any cancel request having been sent.
        QVERIFY(!lastRequest(POST, kCancel));
    }

    // The provider's page, the hint, then the confirmation of that payment; one purchase at a time.
    void purchaseThroughBrowser()
    {
        serveBilling();
        // The payment id holds a slash and a space on purpose: put into a path unencoded, it would
        // split into two segments.
        server->on(POST, kPurchase,
                   ScriptedReply::json(quoted("{'success': true, 'redirect_url': 'https://pay.example.am/p/9', 'payment_id': 'a/b c'}")).held());
        // The confirmation has no reply scripted for its route, so this fallback answers it.
        server->setFallback([](const test::RecordedRequest &) {
            return ScriptedReply::json(quoted("{'success': true, 'paid': true}"));
        });
        openBilling();
        const QList<BusyButton *> buttons = shownAll<BusyButton>(u"crBuy"_s);
        QCOMPARE(buttons.size(), 2);
        buttons.at(0)->click();
        QVERIFY(server->waitForHeld(1));
        // While one package is being bought, its own button is busy and the other is disabled, so
        // the click on the other below must send nothing.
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
        // Answering the hint starts the confirmation, and its result comes as a second dialog.
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("billing.cr_credits_added"));
        // The request is found by its decoded path. rawPath then shows what was really sent: the
        // slash as %2F and the space as %20, which keeps the id in one segment.
        const QList<test::RecordedRequest> confirms = server->requestsTo(GET, u"/api/v1/billing/payments/a/b c/confirm"_s);
        QCOMPARE(confirms.size(), 1);
        QCOMPARE(confirms.at(0).rawPath, u"/api/v1/billing/payments/a%2Fb%20c/confirm"_s);
        QVERIFY(answerDialogAndWait(true));
        // The first of the two credits requests came from opening the page, as nothing was
        // forgotten here; the second is the reload after the payment.
        QVERIFY(taken->waitFor(GET, kCredits, 2));
        QTRY_VERIFY(!billing_->area()->buyingPackageId());
        // The buttons are looked up again because the reload may have built new ones. value(1)
        // gives null while there are fewer than two, where at(1) would be out of range.
        QTRY_VERIFY(shownAll<BusyButton>(u"crBuy"_s).value(1) && shownAll<BusyButton>(u"crBuy"_s).at(1)->isEnabled());
    }

    void historyPagesAndAmounts()
    {
        serveBilling();
        openBilling();
        // 11 entries at 10 a page make two pages, and on the first one there is nothing to go back
        // to.
        QCOMPARE(shownLabelText(u"crPageText"_s), u"1 / 2"_s);
        QVERIFY(!shown<QPushButton>(u"crPrev"_s)->isEnabled());
        QTableView *table = tableOf(u"crHistory"_s);
        QVERIFY(table);
        QCOMPARE(table->model()->rowCount(), 10);
        const QStringList row = test::rowTexts(table->model(), 0);
        // Negative amounts use the real minus sign, U+2212, so a plain hyphen in the row would not
        // match.
        QVERIFY2(row.contains(u"\u221212.5"_s), qPrintable(row.join(u'|')));
        QVERIFY(row.contains(u"1,235"_s));
        // Scripted after the first page has loaded, this is the second page with the one entry
        // left over.
        server->onJson(GET, kTransactions, historyReply(1, 11));
        QVERIFY(press(u"crNext"_s));
        QTRY_COMPARE(shownLabelText(u"crPageText"_s), u"2 / 2"_s);
        QVERIFY(!shown<QPushButton>(u"crNext"_s)->isEnabled());
        QCOMPARE(lastRequest(GET, kTransactions)->queryValue(u"page"_s), u"2"_s);
        QVERIFY(press(u"crTabUsage"_s));
        QTRY_VERIFY(shown(u"crHistoryEmpty"_s));
        // Changing the tab starts at page 1, although the other list stood on page 2. The empty
        // text appears because the usage was served without rows.
        QCOMPARE(lastRequest(GET, kAiUsage)->queryValue(u"page"_s), u"1"_s);
    }

    // ---- Billing records --------------------------------------------------------------------

    void recordPills_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");
        const QColor blue = QColor::fromRgb(0x3B82F6);
        const QColor grey = QColor::fromRgb(0x94A3B8);
        const QColor violet = QColor::fromRgb(0xA78BFA);
        QTest::newRow("paid") << u"paid"_s << u"PAID"_s << palette::green;
        QTest::newRow("captured") << u"captured"_s << u"CAPTURED"_s << palette::green;
        QTest::newRow("authorized") << u"authorized"_s << u"AUTHORIZED"_s << blue;
        QTest::newRow("void") << u"void"_s << u"VOID"_s << grey;
        QTest::newRow("rejected") << u"rejected"_s << u"REJECTED"_s << palette::red;
        // An underscore becomes a space in the label, and the letters are made upper case.
        QTest::newRow("partial refund") << u"partial_refund"_s << u"PARTIAL REFUND"_s << violet;
        // Colours go by the exact lower-case status. "Paid" gets the same label as "paid" but
        // falls through to grey, like any status without a colour.
        QTest::newRow("case counts") << u"Paid"_s << u"PAID"_s << grey;
        // An empty status still gives a pill, with a dash as its label.
        QTest::newRow("empty") << QString() << u"—"_s << grey;
    }
    void recordPills()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QColor, colour);
        const PillInfo pill = billing_ui::recordPill(status);
        QCOMPARE(pill.label, label);
        QCOMPARE(pill.color, colour);
        QVERIFY(!pill.dot);
    }

    // Each section stands alone: the payments failing empties only theirs.
    void invoicesSectionsFailAlone()
    {
        // The second invoice has no number, amount or start of period, so its row shows what
        // stands in for each of them.
        server->onJson(GET, kInvoices, quoted("{'success': true, 'invoices': [{'invoice_number': 'INV-7', 'total_amount': 29000,"
                                              " 'status': 'paid'}, {'status': 'Paid', 'period_end': '2026-11-30T12:00:00Z'}]}"));
        server->on(GET, kPayments, ScriptedReply::json(test::failure("Down"), 500));
        // Quantities come as text or as numbers. The text '3' gives 3 and the number 2.9 is cut to
        // 2, while the text '2.5' is no whole number and gives 0.
        server->onJson(GET, kLimitRequests, quoted("{'success': true, 'requests': [{'limit_key': 'sms_monthly', 'quantity': '3'},"
                                                   " {'limit_key': 'cdb_category_4', 'quantity': 2.9}, {'quantity': '2.5'}]}"));
        auto *screen = place(new InvoicesScreen);
        QTRY_VERIFY(!screen->area()->isLoading());
        QVERIFY(taken->waitForIdle());
        QVERIFY(shown(u"paymentsTableNone"_s));
        QTableView *invoices = tableOf(u"invoicesTable"_s);
        QVERIFY(invoices);
        QCOMPARE(test::rowTexts(invoices->model(), 0).mid(0, 3), (QStringList{u"INV-7"_s, u"—"_s, u"29,000.00 AMD"_s}));
        QCOMPARE(test::rowTexts(invoices->model(), 1).at(0), u"#"_s);
        QCOMPARE(test::rowTexts(invoices->model(), 1).at(2), u"—"_s);
        // A missing start shows as a dash before the arrow. The expected end is turned to local
        // time in the same way as on the screen, so the check holds in any time zone.
        QCOMPARE(test::rowTexts(invoices->model(), 1).at(1),
                 u"— → "_s + i18n::fmtShortDate(QDateTime(QDate(2026, 11, 30), QTime(12, 0), Qt::UTC).toLocalTime()));
        QTableView *requests = tableOf(u"limitRequestsTable"_s);
        QVERIFY(requests);
        // A known key gets a short name, a category's key is shown as it is, and a missing key
        // leaves the cell empty.
        const QStringList types{u"SMS"_s, u"cdb_category_4"_s, QString()};
        const QStringList quantities{u"3"_s, u"2"_s, u"0"_s};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(test::rowTexts(requests->model(), row).at(1), types.at(row));
            QCOMPARE(test::rowTexts(requests->model(), row).at(2), quantities.at(row));
        }
    }

    // ---- Support tickets --------------------------------------------------------------------

    SupportTicketsScreen *openSupport()
    {
        server->onJson(GET, kTickets, ticketsReply());
        auto *screen = place(new SupportTicketsScreen);
        // QTRY_VERIFY leaves with a plain return, which doesn't compile in a function that gives
        // back a pointer, so it sits in a lambda. The screen is returned even when the wait fails.
        [&] { QTRY_VERIFY(shown<ResponsiveTable>(u"supportTickets"_s)); }();
        return screen;
    }

    void newTicketChecksThenSends_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("sent");
        QTest::newRow("blank subject") << u"   "_s << false;
        QTest::newRow("with a subject") << u"Invoice copy"_s << true;
    }
    void newTicketChecksThenSends()
    {
        QFETCH(QString, subject);
        QFETCH(bool, sent);
        openSupport();
        // Held, so that the second click further down comes while the ticket is still being sent.
        // The blank case never reaches it.
        server->on(POST, kTickets, ScriptedReply::json(ok()).held());
        QVERIFY(press(u"supportNewTicket"_s));
        QTRY_VERIFY(inRoute<QLineEdit>(u"ticketSubject"_s));
        QCOMPARE(inRoute<QComboBox>(u"ticketCategory"_s)->currentData().toString(), u"billing"_s);
        inRoute<QLineEdit>(u"ticketSubject"_s)->setText(subject);
        inRoute<QPlainTextEdit>(u"ticketMessage"_s)->setPlainText(u"Please send a copy."_s);
        auto *send = inRoute<QPushButton>(u"newTicketSave"_s);
        // The list was already fetched on opening. Without this, the wait for its reload below
        // would be met by that first request.
        forgetRequests();
        send->click();
        if (!sent) {
            QTRY_VERIFY(dialog());
            QCOMPARE(dialog()->message, text("support.subjectBodyRequired"));
            QCOMPARE(asked(POST, kTickets), 0);
            // The form stays open behind the alert, so the message typed is not lost.
            QVERIFY(inRoute<QLineEdit>(u"ticketSubject"_s));
            return;
        }
        QVERIFY(server->waitForHeld(1));
        // The button is disabled until the reply comes, so the click after this has to do nothing.
        QTRY_VERIFY(!send->isEnabled());
        send->click();
        server->releaseAll();
        QVERIFY(taken->waitFor(GET, kTickets, 1));
        // The list is reloaded after the ticket is accepted, so by now a second POST would have
        // been recorded too.
        QCOMPARE(asked(POST, kTickets), 1);
        QCOMPARE(test::dumped(lastBody(POST, kTickets)),
                 u"{\"subject\":\"Invoice copy\",\"body\":\"Please send a copy.\",\"category\":\"billing\",\"priority\":\"normal\"}"_s);
        QTRY_VERIFY(!route());
    }

    // A thread that cannot be had is an error alert and no dialog; the list is not reloaded.
    void failedThreadOpensNothing()
    {
        openSupport();
        server->on(GET, ticketPath(6), ScriptedReply::json(test::failure("Ticket not found"), 404));
        forgetRequests();
        QTableView *tickets = tableOf(u"supportTickets"_s);
        // visualRect is in the viewport's coordinates, so the click goes to the viewport and not
        // to the table. Row 1 is ticket 6 and row 0 is ticket 5.
        QTest::mouseClick(tickets->viewport(), Qt::LeftButton, {}, tickets->visualRect(tickets->model()->index(1, 1)).center());
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, u"Ticket not found"_s);
        QVERIFY(!inRoute<QLineEdit>(u"threadReply"_s));
        // A reload of the list could still follow the alert, so the count is taken once all is
        // quiet.
        QVERIFY(idle());
        QCOMPARE(asked(GET, kTickets), 0);
    }

    // A thread load overtaken by a tap on another ticket shows nothing: the
    // newer tap shows its thread, or its failure, once.
    void anOvertakenThreadLoadShowsNothing_data()
    {
        QTest::addColumn<bool>("newerFails");
        QTest::newRow("the newer thread opens") << false;
        QTest::newRow("the newer thread fails") << true;
    }
    void anOvertakenThreadLoadShowsNothing()
    {
        QFETCH(bool, newerFails);
        openSupport();
        // The older ticket's thread is held, so it is sure to be unfinished when the other row is
        // tapped.
        server->on(GET, ticketPath(5), ScriptedReply::json(threadReply()).held());
        if (newerFails)
            server->on(GET, ticketPath(6), ScriptedReply::json(test::failure("Ticket not found"), 404));
        else
            server->onJson(GET, ticketPath(6), threadReply("resolved"));
        QTableView *tickets = tableOf(u"supportTickets"_s);
        const auto tapRow = [tickets](int row) {
            QTest::mouseClick(tickets->viewport(), Qt::LeftButton, {}, tickets->visualRect(tickets->model()->index(row, 1)).center());
        };
        tapRow(0);
        // Waits until the first request has really reached the server; otherwise the second tap
        // could come before there was anything to overtake.
        QVERIFY(server->waitForHeld(1));
        tapRow(1);
        // The older reply is let go right after the second tap, so it arrives once the newer tap
        // has already taken over.
        server->releaseAll();
        QVERIFY(taken->waitFor(GET, ticketPath(6), 1));
        if (newerFails) {
            QTRY_VERIFY(dialog());
            QCOMPARE(dialog()->message, u"Ticket not found"_s);
        } else {
            QTRY_VERIFY(inRoute<QLineEdit>(u"threadReply"_s));
            // The two threads differ in status: the older one would read PENDING ADMIN, so
            // RESOLVED shows whose reply is on the screen.
            QCOMPARE(inRoute<Pill>(u"threadStatus"_s)->label(), u"RESOLVED"_s);
        }
        QVERIFY(idle());
        // After the last reply is in, there is one alert when the newer thread failed and none
        // when it opened. A message from the older load would raise the count.
        QCOMPARE(test::shownChildren<QWidget>(window.get(), u"appDialog"_s).size(), newerFails ? 1 : 0);
    }

    // A reply is sent once, then the thread is fetched again and shown in place.
    void replyThenThreadAgain()
    {
        openSupport();
        // Two replies for the same path are given out in turn: the first for opening the thread,
        // the second for the fetch after the reply is sent.
        server->onJson(GET, ticketPath(5), threadReply());
        server->onJson(GET, ticketPath(5), threadReply("pending_company"));
        server->on(POST, ticketPath(5) + u"/messages"_s, ScriptedReply::json(ok()).held());
        forgetRequests();
        QTableView *tickets = tableOf(u"supportTickets"_s);
        QTest::mouseClick(tickets->viewport(), Qt::LeftButton, {}, tickets->visualRect(tickets->model()->index(0, 1)).center());
        QTRY_VERIFY(inRoute<QLineEdit>(u"threadReply"_s));
        QCOMPARE(inRoute<Pill>(u"threadStatus"_s)->label(), u"PENDING ADMIN"_s);
        const QStringList captions = textsOf(route()->findChildren<QLabel *>(u"threadCaption"_s));
        // The second message's caption names who wrote it. value(1) gives an empty text when there
        // are fewer captions, so the check fails with the list printed and no crash.
        QVERIFY2(captions.value(1).startsWith(u"superadmin • "_s), qPrintable(captions.join(u'|')));
        auto *reply = inRoute<QLineEdit>(u"threadReply"_s);
        auto *send = inRoute<BusyButton>(u"threadSend"_s);
        reply->setText(u"   "_s);
        send->click();
        // A reply of spaces sends nothing and leaves the dialog open, so the same field is used
        // again below.
        QCOMPARE(asked(POST, ticketPath(5) + u"/messages"_s), 0);
        reply->setText(u"Thanks!"_s);
        send->click();
        QVERIFY(server->waitForHeld(1));
        // The first reply is still held at this point, so this click must not send it again.
        send->click();
        server->releaseAll();
        // The new status appears in the dialog already open. The field is read again through the
        // old pointer further down, which works because the dialog is not rebuilt.
        QTRY_COMPARE(inRoute<Pill>(u"threadStatus"_s)->label(), u"PENDING COMPANY"_s);
        QCOMPARE(asked(POST, ticketPath(5) + u"/messages"_s), 1);
        QCOMPARE(test::dumped(lastBody(POST, ticketPath(5) + u"/messages"_s)), u"{\"body\":\"Thanks!\"}"_s);
        QVERIFY(reply->text().isEmpty());
        // One fetch opened the thread and one followed the reply; the blank attempt and the extra
        // click added none.
        QCOMPARE(asked(GET, ticketPath(5)), 2);
    }
};

// The moc file is included at the end because a class with Q_OBJECT is defined in this source file
// and not in a header.
KELO_TEST_MAIN(TestBillingScreens)
#include "test_billing_screens.moc"
