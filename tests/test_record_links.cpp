// The records one screen set opens over another's page pass the one gate:
// the caller's customer card from the live-call card, a product's details
// from the assistant's "View". Without a right to a page that lists the
// record nothing is asked of the server and the user is told why; with one,
// the record opens.
#include "contact_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "product_fixtures.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "app/screen_registry.h"
#include "i18n/i18n.h"
#include "screens/calls/active_call_popup.h"
#include "screens/customers/customer_card.h"
#include "services/sse_decoder.h"
#include "theme.h"
#include "widgets/ai_chat/reply_view.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kCallStream = u"/api/v1/sse/calls"_s;
const QString kContact = u"/api/v1/contacts/42"_s;
const QString kProduct = test::products::kProducts + u"/7"_s;

// Picks the button that is pressed, and with it the request path and the page the test looks for:
// contact 42 for callCard, product 7 for assistantView.
enum class Way { callCard, assistantView };

} // namespace

// Lets QTest carry a Way through addColumn and QFETCH. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Way)

class TestRecordLinks : public QObject, test::products::ProductFixture
{
    Q_OBJECT

    // Clicks the way's button, as the user does, for contact 42 or product 7.
    void follow(Way way)
    {
        if (way == Way::callCard) {
            server->onStream(GET, kCallStream);
            auto *overlay = new ActiveCallOverlay(window.get());
            overlay->setGeometry(window->rect());
            overlay->show();
            // The event goes straight to the overlay instead of through the stream. Its contact_id
            // of 42 is what ties the card's button to kContact.
            overlay->onEvent(SseEvent{u"call_new"_s, test::j(R"({"id": 5, "phone_from": "+1", "contact_id": 42})")});
            QVERIFY(press(u"activeCallOpenContact"_s));
            return;
        }
        // The reply is rendered to a list of widgets, and each is placed before the button is
        // looked for. The product:7 marker in the text names the record that View opens.
        for (QWidget *view : ai_chat::renderChatHtml(u"<p>Our best seller {{product:7}}</p>"_s, T::text))
            place(view);
        QVERIFY(press(u"aiProductView"_s));
    }

    bool recordShown(Way way) const
    {
        // The customer card is found by its type anywhere in the window, the product page by its
        // object name within the route.
        return way == Way::callCard ? window->findChild<CustomerDetailScreen *>() != nullptr
                                    : inRoute<QWidget>(u"productDetail"_s) != nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishLight(this);
        // The openers as the start-up sets them.
        app::registerScreens();
    }

    void init()
    {
        startProductCase();
        // Contact 42 is served as a customer, which is why the leads right in the table below does
        // not open it.
        server->onJson(GET, kContact, test::envelope(test::contacts::contactRow(42, "customer", u"Gayane"_s)));
        server->onJson(GET, kProduct, test::envelope(test::products::productRow(7, u"Gata"_s)));
        server->onJson(GET, test::products::kFields, test::envelope(Json::array()));
    }

    void cleanup()
    {
        closeWhatIsOpen();
        endClient();
    }

    void aRecordOpensOnlyWithARightToItsList_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("opens");
        const QString calls = u"calls.view_own"_s;
        QTest::newRow("call card, calls only") << Way::callCard << QStringList{calls} << false;
        // A right to a list of contacts is not enough by itself: it has to be a list that holds
        // this one.
        QTest::newRow("call card, leads only") << Way::callCard << QStringList{calls, u"leads.view"_s} << false;
        QTest::newRow("call card, customers") << Way::callCard << QStringList{calls, u"customers.view"_s} << true;
        QTest::newRow("call card, all contacts") << Way::callCard << QStringList{calls, u"contacts.view"_s} << true;
        QTest::newRow("assistant, calls only") << Way::assistantView << QStringList{calls} << false;
        // The calls right is left out here, so the catalogue right alone must open the product.
        QTest::newRow("assistant, catalogue") << Way::assistantView << QStringList{u"products.view"_s} << true;
    }
    void aRecordOpensOnlyWithARightToItsList()
    {
        QFETCH(Way, way);
        QFETCH(QStringList, rights);
        QFETCH(bool, opens);
        QVERIFY(signIn(u"staff"_s, rights));
        QVERIFY(showWindow(QSize(1200, 800)));
        follow(way);
        const QString path = way == Way::callCard ? kContact : kProduct;
        if (opens) {
            // The page may appear only after the event loop has run, so this waits for it. The
            // count that follows must be exactly one, so a second load of the same record fails
            // the case.
            QTRY_VERIFY(recordShown(way));
            QCOMPARE(asked(GET, path), 1);
            QVERIFY(snack() != i18n::tr("shell.recordNotAllowed"));
            return;
        }
        // Waiting for the message first gives the zero count its meaning: checked straight after
        // the click, it could pass merely because nothing had happened yet.
        QTRY_COMPARE(snack(), i18n::tr("shell.recordNotAllowed"));
        QCOMPARE(asked(GET, path), 0);
        QVERIFY(!recordShown(way));
    }
};

KELO_TEST_MAIN(TestRecordLinks)
#include "test_record_links.moc"
