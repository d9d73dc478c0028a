// The import of a marketplace listing with a scripted page: input that does
// not read, a missing or broken engine, the poll, the page shown for a bot
// check or after a while, the time-out, the price line, the two ways pictures
// come over, a transfer that gives nothing, the tiles mapped on confirm, a
// close while loading, and the catalogue opening the form with the prefill.
#include "fake_server.h"
#include "json_fixtures.h"
#include "product_fixtures.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/products/online_import_dialog.h"
#include "screens/products/product_form_screen.h"
#include "screens/products/products_screen.h"
#include "ui/responsive.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using online_import::ListingPage;
using test::products::kFields;
using test::products::kProducts;
using test::products::kUpload;

namespace {

// The one address a load should arrive at. pollUntilTheListingReads types a longer form, with
// blanks around it, a language part and a query, and expects exactly this to be loaded.
const QString kItem = u"https://www.olzar.am/item/12345678"_s;

// A picture the size of a real one (noise does not compress below 1 KB).
QByteArray picture(const char *format)
{
    QImage image(48, 48, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each call, so a case gets the same bytes from run to
    // run.
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, noise.generate());
    QByteArray bytes;
    // QBuffer writes into `bytes` itself, so `bytes` has to outlive it; declared first, it is
    // destroyed last.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The type in front is fixed text and the bytes are not looked at, so the "too small" row can wrap
// 600 letters that are no picture at all.
QString dataUrl(const QByteArray &bytes) { return u"data:image/jpeg;base64,"_s + QString::fromLatin1(bytes.toBase64()); }

// What the scripted pages do and what was done to them.
struct PageScript {
    // The answer to a script; `canvas` tells the picture script from the reading one.
    std::function<QVariant(bool canvas, const QUrl &shown)> answer;
    // `made` only goes up, while `alive` drops again in the page's destructor. After a time-out
    // and a new load they read 2 and 1: the first page was destroyed, not used again.
    int made = 0;
    int alive = 0;
    QList<QUrl> loads;
    // Grows together with `loads`, so the entry at an index is the mode that address was loaded
    // with.
    QList<ListingPage::Scripts> modes;
    int readings = 0;
    int grabs = 0;
};

// Takes the place of the web view behind the ListingPage interface. It fetches nothing: loads and
// script runs are noted in the shared PageScript, which the test still holds after the page is
// destroyed, so counts can be checked when the dialog is gone.
class ScriptedPage final : public ListingPage
{
public:
    explicit ScriptedPage(std::shared_ptr<PageScript> script) : script_(std::move(script))
    {
        ++script_->made;
        ++script_->alive;
        // The name lets a case find this widget inside the dialog and check that the view itself
        // is visible, not just the area around it.
        view_->setObjectName(u"scriptedView"_s);
    }
    ~ScriptedPage() override { --script_->alive; }

    // The page keeps ownership. Once the view has a Qt parent, the page must be destroyed before
    // that parent, or both would delete the widget.
    QWidget *widget() override { return view_.get(); }
    // Reports success at once and remembers the address, so the next script run is already
    // answered for the new page.
    bool load(const QUrl &url, Scripts scripts) override
    {
        script_->loads.append(url);
        script_->modes.append(scripts);
        shown_ = url;
        return true;
    }
    QCoro::Task<QVariant> run(QString script) override
    {
        // Only the picture script mentions toDataURL, and that word alone sorts a run into `grabs`
        // or `readings`. The count goes up before the answer is made, so a run without a result
        // counts too. With no `answer` set, the result is an invalid QVariant.
        const bool canvas = script.contains(u"toDataURL"_s);
        ++(canvas ? script_->grabs : script_->readings);
        co_return script_->answer ? script_->answer(canvas, shown_) : QVariant();
    }

private:
    std::shared_ptr<PageScript> script_;
    std::unique_ptr<QWidget> view_ = std::make_unique<QWidget>();
    QUrl shown_;
};

// The extraction result of a complete listing, as JSON text.
QString listingText(const QByteArray &extra = {})
{
    // The blanks around the title are deliberate: cases expect the name without them. Price and
    // currency are filled in both as plain values and in the raw text, so a case can empty one and
    // see the other used.
    Json map = test::j(R"({"ready": true, "title": " Flat on Abovyan ", "price": "85000", "priceRaw": "$85,000",
        "currency": "USD", "description": "Sunny", "location": "Yerevan", "code": "A77",
        "images": [], "attrs": []})");
    // Replaces whole top-level keys and leaves the rest. With {"images": [...]} the list takes the
    // place of the empty one, while title, price and code stay as above.
    if (!extra.isEmpty())
        map.update(test::j(extra));
    return QString::fromStdString(map.dump());
}

} // namespace

// A case usually sets `page->answer`, then calls openDialog, loadListing and confirmed, and reads
// `closing`. The helpers return false on a failed wait instead of stopping the case, so their
// result has to go through QVERIFY.
class TestOnlineImport : public QObject, test::products::ProductFixture
{
    Q_OBJECT
    // The dialogs' time between two reads of the page, in these tests. A poll
    // that went on would read again within it: the reads come from a timer
    // armed before the test waits, so they land before the wait ends.
    static constexpr int kPollMs = 20;
    // New for each case. The factory copies this pointer into a page as it is made, so a page left
    // from an earlier case goes on counting in its own script and not in the current one.
    std::shared_ptr<PageScript> page;
    // Milliseconds, as the dialog sees them through the timing hook. It moves only when a case
    // adds to it, so minutes of waiting take no real time.
    qint64 clock = 0;
    // The product fields the fake server hands out. They are read when the request comes in, so a
    // case may still change them after init().
    Json fields = Json::array();
    bool fieldsFail = false;

    // How the dialog of this case closed (a late end of an earlier case's route goes elsewhere).
    struct Closing {
        bool closed = false;
        std::optional<ProductPrefill> result;
    };
    // `closed` with an empty `result` means the dialog was left without a listing; `closed` still
    // false means it is open.
    std::shared_ptr<Closing> closing;

    // Static, and given its own share of the Closing, so the coroutine needs nothing from the test
    // object while it waits, however late the route ends.
    static QCoro::Task<> present(QWidget *window, std::shared_ptr<Closing> into)
    {
        const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * { return new OnlineImportDialog(parent); };
        responsive::AppModalOptions options;
        options.dismissible = false;
        options.scrollsItself = true;
        const std::optional<ProductPrefill> value = co_await responsive::showAppModal<ProductPrefill>(window, build, options);
        // No wait lies between these two lines, so a case that sees `closed` can read `result`
        // straight away.
        into->result = value;
        into->closed = true;
    }

    [[nodiscard]] bool openDialog()
    {
        if (!signIn(u"manager"_s, {u"products.create"_s}) || !showWindow({1100, 900}, test::Shown::active))
            return false;
        // Has to be replaced before present() takes its copy, or this dialog would report into the
        // Closing of an earlier one.
        closing = std::make_shared<Closing>();
        // The task is dropped on purpose: the coroutine runs on by itself and its end is seen
        // through `closing`.
        present(window.get(), closing);
        return QTest::qWaitFor([this] { return dialog() != nullptr; });
    }

    // Looked up afresh on each call rather than kept, since the dialog goes away when its route
    // closes. It is null while no dialog is open.
    OnlineImportDialog *dialog() const { return inRoute<OnlineImportDialog>(QString()); }
    template <typename W = QWidget>
    W *part(const QString &name) const { return dialog() ? dialog()->findChild<W *>(name) : nullptr; }
    // A label that is hidden or absent gives a marker text instead of an empty one, so a case can
    // tell "not shown" from "shown but empty".
    QString textOf(const QString &label) const
    {
        const QLabel *shown = dialog() ? test::shownChild<QLabel>(dialog(), label) : nullptr;
        return shown ? shown->text() : u"<not shown>"_s;
    }
    // Needs an open dialog that has this button, as the result of part() is used unchecked.
    void press(const QString &button) { QTest::mouseClick(part<QPushButton>(button), Qt::LeftButton); }

    // Waits for the stage and for the name label as well, because the stage alone would not prove
    // that the preview is on screen. The text is typed as given, so the default also covers a bare
    // listing number.
    [[nodiscard]] bool loadListing(const QString &typed = u"12345678"_s)
    {
        part<QLineEdit>(u"oimpUrl"_s)->setText(typed);
        press(u"oimpLoad"_s);
        return QTest::qWaitFor([this] {
            return dialog()->stage() == OnlineImportDialog::Stage::preview && textOf(u"oimpName"_s) != u"<not shown>"_s;
        });
    }

    // Pictures are copied and uploaded between the click and the close, hence the longer wait of
    // 10 seconds. It gives false when the dialog returns to the preview instead of closing.
    [[nodiscard]] bool confirmed()
    {
        press(u"oimpContinue"_s);
        return QTest::qWaitFor([this] { return closing->closed; }, 10000);
    }

    void answerListing(const QString &text)
    {
        // Each reading gets the same finished listing, so the first poll is enough. The picture
        // script gets no result, so cases that copy pictures through the page set their own
        // answer.
        page->answer = [text](bool canvas, const QUrl &) { return canvas ? QVariant() : QVariant(text); };
    }

    // A picture on the fake server (under /pics) and its address.
    QString served(const QString &name, const QByteArray &bytes, QByteArray type = "image/png")
    {
        server->on(GET, u"/pics/"_s + name, test::ScriptedReply::raw(bytes, 200, type));
        return server->origin() + u"/pics/"_s + name;
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        startProductCase();
        page = std::make_shared<PageScript>();
        clock = 1'700'000'000'000;
        // Reads `page` when the dialog asks for a view, not now. A case that needs a missing or
        // failing engine sets its own factory over this one.
        online_import::setPageFactory([this]() -> std::unique_ptr<ListingPage> { return std::make_unique<ScriptedPage>(page); });
        // The 30 is the number of times a picture that never gets ready is asked for; the "never
        // ready" row counts on it with 2 * 30 grabs, so the two have to change together.
        online_import::setTiming({kPollMs, 30, 2, [this] { return clock; }});
        fields = Json::array();
        fieldsFail = false;
        server->respond(GET, kFields, [this](const test::RecordedRequest &) {
            return fieldsFail ? test::ScriptedReply::json(test::failure("down"), 500)
                              : test::ScriptedReply::json(test::envelope(fields));
        });
        server->respond(POST, kUpload, [this](const test::RecordedRequest &) {
            // The request being answered is already in the list, so the first upload is stored as
            // up-1.jpg and the second as up-2.jpg. The picture cases rely on this numbering to
            // check the order.
            const int stored = int(requests(POST, kUpload).size());
            return test::ScriptedReply::json(test::envelope(test::j(
                QByteArray(R"([{"url": "/uploads/products/up-)") + QByteArray::number(stored) + ".jpg\"}]")));
        });
    }

    void cleanup()
    {
        endClient();
        // Both hooks are global and the ones from init() capture this test object, so they are put
        // back to empty after each case.
        online_import::setPageFactory({});
        online_import::setTiming({});
    }

    void inputThatDoesNotReadMakesNoPage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << u"   "_s;
        QTest::newRow("three digits") << u"123"_s;
        // The path has the same shape as a real listing, so this row fails on the host alone.
        QTest::newRow("another site") << u"https://example.com/item/5"_s;
    }
    void inputThatDoesNotReadMakesNoPage()
    {
        QFETCH(QString, typed);
        QVERIFY(openDialog());
        part<QLineEdit>(u"oimpUrl"_s)->setText(typed);
        // Return in the field has to start the load just as the button does; the other cases use
        // the button.
        QTest::keyClick(part<QLineEdit>(u"oimpUrl"_s), Qt::Key_Return);
        QTRY_COMPARE(faultShown(part<QLineEdit>(u"oimpUrl"_s)), i18n::tr("oimp.badUrl"));
        QCOMPARE(dialog()->stage(), OnlineImportDialog::Stage::input);
        // Shows that the input is judged before a page is asked for: a refused text costs no web
        // view.
        QCOMPARE(page->made, 0);
    }

    void engineMissingOrBroken_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not installed") << true << i18n::tr("oimp.noWebview");
        QTest::newRow("cannot start") << false << u"The view did not start"_s;
    }
    void engineMissingOrBroken()
    {
        QFETCH(bool, missing);
        QFETCH(QString, shown);
        // The two ways a factory can fail: a null page gives the translated "no web view" text,
        // while an exception gives its own message, word for word. Either way the dialog stays on
        // the input stage.
        online_import::setPageFactory([missing]() -> std::unique_ptr<ListingPage> {
            if (missing)
                return nullptr;
            throw std::runtime_error("The view did not start");
        });
        QVERIFY(openDialog());
        part<QLineEdit>(u"oimpUrl"_s)->setText(u"12345678"_s);
        press(u"oimpLoad"_s);
        QTRY_COMPARE(faultShown(part<QLineEdit>(u"oimpUrl"_s)), shown);
        QCOMPARE(dialog()->stage(), OnlineImportDialog::Stage::input);
        // The typed text has to survive the failure, so the user can try again without entering it
        // anew.
        QCOMPARE(part<QLineEdit>(u"oimpUrl"_s)->text(), u"12345678"_s);
    }

    // The page is read every poll until it shows a listing, then no more.
    void pollUntilTheListingReads()
    {
        int answered = 0;
        page->answer = [&answered](bool, const QUrl &) -> QVariant {
            ++answered;
            if (answered == 1)
                return QVariant();   // no result at all yet
            if (answered == 2)
                return u"{\"ready\": false, \"title\": \"Flat on Abovyan\"}"_s;
            // JSON inside JSON text, as some engines hand it over.
            return QString::fromStdString(Json(listingText().toStdString()).dump());
        };
        QVERIFY(openDialog());
        QVERIFY(loadListing(u"  https://www.olzar.am/ru/item/12345678?from=home "_s));
        QCOMPARE(page->loads, QList<QUrl>{QUrl(kItem)});
        QCOMPARE(page->modes, QList<ListingPage::Scripts>{ListingPage::Scripts::anyTime});
        // One read without a result, one that is not ready and one with the listing. The title in
        // the second read is not enough to end the poll; `ready` decides.
        QCOMPARE(page->readings, 3);
        QCOMPARE(textOf(u"oimpName"_s), u"Flat on Abovyan"_s);
        QCOMPARE(textOf(u"oimpLocation"_s), u"Yerevan"_s);
        QCOMPARE(textOf(u"oimpCode"_s), u"A77"_s);
        QCOMPARE(textOf(u"oimpImages"_s), u"0"_s);
        // The two counts differ at zero: pictures show "0", while the attributes line is hidden
        // altogether.
        QCOMPARE(textOf(u"oimpAttrs"_s), u"<not shown>"_s);
        QPlainTextEdit *description = nullptr;
        QVERIFY(description = test::shownChild<QPlainTextEdit>(dialog(), u"oimpDescription"_s));
        QCOMPARE(description->toPlainText(), u"Sunny"_s);
        test::waitPast(3 * kPollMs);   // no poll any more
        QCOMPARE(page->readings, 3);
        QVERIFY(!dialog()->pageShown());
    }

    void pageShownWhenItNeedsTheUser_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("shown");
        // The odd capitals check that the title of a bot check is matched without regard to case.
        const QString moment = u"{\"ready\": false, \"title\": \"Just a MOMENT...\"}"_s;
        const QString attention = u"{\"ready\": false, \"title\": \"Attention Required! | Guard\"}"_s;
        const QString other = u"{\"ready\": false, \"title\": \"Flat\"}"_s;
        QTest::newRow("bot check at once") << QVariant(moment) << 0 << true;
        QTest::newRow("other bot check") << QVariant(attention) << 0 << true;
        // This row and the next hold the limit from both sides: 12 seconds is still patient, 13
        // shows the page.
        QTest::newRow("12 s: still hidden") << QVariant(other) << 12 << false;
        QTest::newRow("13 s: shown") << QVariant(other) << 13 << true;
        // Time alone does not bring the page up: without a reading that gives a result it stays
        // hidden, even past the limit.
        QTest::newRow("13 s without a result") << QVariant() << 13 << false;
    }
    void pageShownWhenItNeedsTheUser()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, seconds);
        QFETCH(bool, shown);
        page->answer = [answer](bool, const QUrl &) { return answer; };
        QVERIFY(openDialog());
        part<QLineEdit>(u"oimpUrl"_s)->setText(u"12345678"_s);
        press(u"oimpLoad"_s);
        QTRY_VERIFY(dialog()->hasPage());
        // The view exists as soon as loading starts but is kept hidden; only a reading can bring
        // it up.
        QVERIFY(!part(u"oimpPage"_s)->isVisible());
        clock += seconds * 1000;
        const int before = page->readings;
        // `readings` goes up as a read starts, before the dialog has used the answer. Waiting for
        // a second one gives it time to act on the first read made with the new clock.
        QTRY_VERIFY(page->readings >= before + 2);
        QCOMPARE(dialog()->pageShown(), shown);
        QCOMPARE(part(u"oimpPage"_s)->isVisible(), shown);
        QCOMPARE(part<QWidget>(u"scriptedView"_s)->isVisible(), shown);
        QCOMPARE(textOf(u"oimpLoadingText"_s), i18n::tr(shown ? "oimp.check" : "oimp.loading"));
        QCOMPARE(dialog()->stage(), OnlineImportDialog::Stage::loading);
    }

    void timeOutAfterTwoMinutes()
    {
        page->answer = [](bool, const QUrl &) { return QVariant(u"{\"ready\": false, \"title\": \"\"}"_s); };
        QVERIFY(openDialog());
        part<QLineEdit>(u"oimpUrl"_s)->setText(u"12345678"_s);
        press(u"oimpLoad"_s);
        QTRY_VERIFY(dialog()->hasPage());
        clock += 120'999;   // 120 whole seconds: still waiting
        int before = page->readings;
        QTRY_VERIFY(page->readings >= before + 2);
        QCOMPARE(dialog()->stage(), OnlineImportDialog::Stage::loading);
        // Now 121'000 ms have passed since the load, 121 whole seconds, and the next poll gives
        // up. The clock stood still before, so one millisecond makes the whole difference.
        clock += 1;
        QTRY_COMPARE(dialog()->stage(), OnlineImportDialog::Stage::input);
        QCOMPARE(faultShown(part<QLineEdit>(u"oimpUrl"_s)), i18n::tr("oimp.timeout"));
        // The page is destroyed at the time-out and not just hidden, which also ends its polling.
        QCOMPARE(page->alive, 0);
        before = page->readings;
        test::waitPast(3 * kPollMs);   // no poll any more
        QCOMPARE(page->readings, before);
        // A new load starts afresh with a new page.
        press(u"oimpLoad"_s);
        QTRY_COMPARE(page->made, 2);
        QCOMPARE(page->alive, 1);
    }

    void priceLine_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("shown");
        // The currency is still USD from the base listing here; without an amount it is left out
        // and only the dash is shown.
        QTest::newRow("none") << QByteArray(R"({"price": "", "priceRaw": ""})") << u"—"_s;
        // A broken amount gets two decimals, 99.5 becoming 99.50, and an empty currency with no
        // sign in the raw text falls back to AMD.
        QTest::newRow("fraction") << QByteArray(R"({"price": "99.5", "priceRaw": "", "currency": ""})") << u"99.50 AMD"_s;
        // With `price` empty, both the amount and the currency come from the raw text: "1250 $"
        // gives 1250 and USD. A whole amount gets no decimals.
        QTest::newRow("whole") << QByteArray(R"({"price": "", "priceRaw": "1250 $", "currency": ""})") << u"1250 USD"_s;
    }
    void priceLine()
    {
        // This local hides the member of the same name. Here it holds the keys that replace those
        // of the base listing, not product fields.
        QFETCH(QByteArray, fields);
        QFETCH(QString, shown);
        answerListing(listingText(fields));
        QVERIFY(openDialog());
        QVERIFY(loadListing());
        QCOMPARE(textOf(u"oimpPrice"_s), shown);
    }

    // Pictures come straight from the marketplace when the first one does,
    // else one by one through the page, as the canvas script copies them.
    void picturesDirectOrThroughThePage_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QVariantList>("canvas");   // the answers per picture, in turn
        QTest::addColumn<int>("stored");
        const QString copy = dataUrl(picture("JPEG"));
        QTest::newRow("direct") << true << QVariantList() << 2;
        // An empty string, the text null and no result at all each mean "ask again". The copy
        // comes with the fourth answer, for each of the two pictures.
        QTest::newRow("page: not ready, then a copy")
            << false << QVariantList{QString(), u"null"_s, QVariant(), copy} << 2;
        // Some engines return the string as JSON with quotes around it; these have to come off
        // before the data address can be read.
        QTest::newRow("page: quoted JSON") << false << QVariantList{QString::fromStdString(Json(copy.toStdString()).dump())}
                                           << 2;
        // The copy decodes well but has only 600 bytes, under the least size for a real picture,
        // so it is dropped and nothing is uploaded.
        QTest::newRow("page: too small") << false << QVariantList{dataUrl(QByteArray(600, 'x'))} << 0;
        // A good copy waits behind the error, so asking a second time would store a picture. That
        // none is stored shows an error ends the tries for that picture.
        QTest::newRow("page: refused at once") << false << QVariantList{u"ERR:SecurityError"_s, copy} << 0;
        QTest::newRow("page: never ready") << false << QVariantList{QString()} << 0;
    }
    void picturesDirectOrThroughThePage()
    {
        QFETCH(bool, direct);
        QFETCH(QVariantList, canvas);
        QFETCH(int, stored);
        const QByteArray png = picture("PNG");
        // Nothing is scripted under gone.png, so fetching the first picture directly fails. The
        // second is served in both cases, yet still goes through the page: the first one decides
        // for all.
        const QString first = direct ? served(u"a.png"_s, png) : server->origin() + u"/pics/gone.png"_s;
        const QString second = served(u"b.png"_s, png);
        const QString images = u"[\"%1\", \"%2\"]"_s.arg(first, second);
        const QString listing = listingText("{\"images\": " + images.toUtf8() + "}");
        QHash<QUrl, int> asked;
        page->answer = [&](bool isCanvas, const QUrl &shown) -> QVariant {
            if (!isCanvas)
                return listing;
            // Turns are counted per address, so each picture runs through the answers from the
            // start. The last answer repeats once they run out: with a single one, turns 0, 1 and
            // 2 all get answer 0.
            const int turn = asked[shown]++;
            return canvas.at(qMin(turn, int(canvas.size()) - 1));
        };
        QVERIFY(openDialog());
        QVERIFY(loadListing());
        QCOMPARE(textOf(u"oimpImages"_s), u"2"_s);
        press(u"oimpContinue"_s);
        // When not one picture comes over, the dialog does not close but returns to the preview
        // with a message, so there is no result to look at.
        if (stored == 0) {
            QTRY_COMPARE_WITH_TIMEOUT(textOf(u"oimpError"_s), i18n::tr("oimp.imgFail"), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(closing->closed, 10000);
            QVERIFY(closing->result);
            QCOMPARE(int(closing->result->media.size()), stored);
            for (int i = 0; i < stored; ++i) {
                // Order is kept from listing to product: picture 0 has sort order 0, is the
                // primary one and carries the address of the first upload, up-1.jpg.
                QCOMPARE(models::asInt(models::member(closing->result->media.at(i), "sort_order")), qint64(i));
                QCOMPARE(models::asBool(models::member(closing->result->media.at(i), "is_primary")), i == 0);
                QCOMPARE(models::textAt(closing->result->media.at(i), "media_url"), u"/uploads/products/up-%1.jpg"_s.arg(i + 1));
            }
        }
        const QList<test::RecordedRequest> uploads = requests(POST, kUpload);
        // One request per stored picture. Copies that were too small, refused or never ready must
        // not reach the server.
        QCOMPARE(int(uploads.size()), stored);
        for (const test::RecordedRequest &sent : uploads) {
            const std::optional<test::MultipartPart> file = sent.part(u"files"_s);
            QVERIFY(file);
            QCOMPARE(file->contentType.value_or(QString()), direct ? u"image/png"_s : u"image/jpeg"_s);
            QVERIFY(file->fileName.value_or(QString()).endsWith(direct ? u".png"_s : u".jpg"_s));
        }
        // Through the page every picture is loaded in the view, and read only once it has loaded.
        const int pageLoads = direct ? 0 : 2;
        // The listing itself is one load. Direct pictures add none, while copying through the page
        // adds one per picture, making 3.
        QCOMPARE(int(page->loads.size()), 1 + pageLoads);
        if (!direct) {
            QCOMPARE(page->loads.mid(1), (QList<QUrl>{QUrl(first), QUrl(second)}));
            QCOMPARE(page->modes.last(), ListingPage::Scripts::afterLoad);
        }
        // On the direct row the list is empty; value(0) then gives an invalid QVariant, whose text
        // is empty, where at(0) would fail.
        if (canvas.value(0).toString().startsWith(u"ERR"_s))
            QCOMPARE(page->grabs, 2);   // one answer per picture, then it gave up
        if (canvas.size() == 1 && canvas.at(0).toString().isEmpty())
            QCOMPARE(page->grabs, 2 * 30);
    }

    // No picture came over: once back to the preview, the second time without pictures.
    void noPictureOnceThenNone()
    {
        const QString listing = listingText(QByteArray(R"({"images": [")") + server->origin().toUtf8() + "/pics/gone.png\"]}");
        page->answer = [listing](bool isCanvas, const QUrl &) { return isCanvas ? QVariant(u"ERR:x"_s) : QVariant(listing); };
        QVERIFY(openDialog());
        QVERIFY(loadListing());
        press(u"oimpContinue"_s);
        // The message has to be there before the second click, since that click means "go on
        // without pictures" only after a failed transfer.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(u"oimpError"_s), i18n::tr("oimp.imgFail"), 10000);
        QVERIFY(!closing->closed);
        QVERIFY(confirmed());
        QVERIFY(closing->result);
        QVERIFY(closing->result->media.isEmpty());
        QCOMPARE(closing->result->name, u"Flat on Abovyan"_s);
    }

    // On confirm the tiles meet the product fields; the rest go into the
    // description, and all of them when the fields cannot be had.
    void tilesOnConfirm_data()
    {
        QTest::addColumn<bool>("fieldsLoad");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("values");
        // The field list knows Floor as a number, so "3/9" becomes 3 under floor_f and leaves the
        // description. Lift matches no field and is added as a line after a blank one.
        QTest::newRow("mapped") << true << u"Sunny\n\nLift: yes"_s << u"{\"floor_f\":3}"_s;
        // The fields request fails with 500 here. The import still goes through, with both tiles
        // written into the description and no custom values.
        QTest::newRow("no fields") << false << u"Sunny\n\nFloor: 3/9\nLift: yes"_s << u"{}"_s;
    }
    void tilesOnConfirm()
    {
        QFETCH(bool, fieldsLoad);
        QFETCH(QString, description);
        QFETCH(QString, values);
        fields = test::j(R"([{"id": 1, "field_name": "floor_f", "field_label": "Floor", "field_type": "number"}])");
        fieldsFail = !fieldsLoad;
        answerListing(listingText(R"({"attrs": [{"key": "floor_0", "label": "Floor", "value": "3/9"},
            {"key": "", "label": "Lift", "value": "yes"}]})"));
        QVERIFY(openDialog());
        QVERIFY(loadListing());
        QCOMPARE(textOf(u"oimpAttrs"_s), u"2"_s);
        QVERIFY(confirmed());
        QVERIFY(closing->result);
        QCOMPARE(closing->result->description, description);
        QCOMPARE(test::dumped(closing->result->customFields), values);
        QCOMPARE(closing->result->code, u"A77"_s);
        QCOMPARE(closing->result->price, std::optional<double>(85000));
        QCOMPARE(closing->result->currency, u"USD"_s);
        QCOMPARE(closing->result->location, u"Yerevan"_s);
        QVERIFY(requests(POST, kUpload).isEmpty());
    }

    void closeWhileLoading()
    {
        page->answer = [](bool, const QUrl &) { return QVariant(u"{\"ready\": false, \"title\": \"\"}"_s); };
        QVERIFY(openDialog());
        part<QLineEdit>(u"oimpUrl"_s)->setText(u"12345678"_s);
        press(u"oimpLoad"_s);
        // Waiting for a first read makes sure the dialog is closed in the middle of polling and
        // not before it began.
        QTRY_VERIFY(page->readings > 0);
        press(u"oimpCancel"_s);
        QTRY_VERIFY(closing->closed);
        QVERIFY(!closing->result);
        // Waited for separately, as the page may be destroyed a little after the route has
        // reported its end.
        QTRY_COMPARE(page->alive, 0);
        const int readings = page->readings;
        test::waitPast(3 * kPollMs);   // no poll any more
        QCOMPARE(page->readings, readings);
    }

    // The catalogue: its import button (for those who create products) opens
    // the dialog, and the listing opens a new product form that posts it.
    void catalogueOpensThePrefilledForm()
    {
        server->respond(GET, kProducts, [](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf({}, r));
        });
        server->onJson(GET, u"/api/v1/products/categories"_s, test::envelope(Json::array()));
        server->onJson(GET, u"/api/v1/company/settings"_s, test::envelope(Json::object()));
        server->onJson(POST, kProducts, test::envelope(test::j(R"({"id": 90})")), 201);
        answerListing(listingText(R"({"attrs": [{"key": "", "label": "Lift", "value": "yes"}]})"));
        QVERIFY(signIn(u"manager"_s, {u"products.view"_s, u"products.create"_s}));
        QVERIFY(showWindow({1300, 900}, test::Shown::active));
        auto *screen = place(new ProductsScreen(window.get()));
        QTRY_VERIFY(shown<QPushButton>(u"productsImport"_s));
        QCOMPARE(shown<QPushButton>(u"productsImport"_s)->text(), i18n::tr("oimp.button"));
        // Taken before the import, so that the check at the end can tell a reload after saving
        // from the first load of the list.
        const int listLoads = int(requests(GET, kProducts).size());

        QTest::mouseClick(shown<QPushButton>(u"productsImport"_s), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QVERIFY(loadListing());
        press(u"oimpContinue"_s);
        QTRY_VERIFY(inRoute<QWidget>(u"productForm"_s));
        auto *form = inRoute<ProductFormScreen>(u"productForm"_s);
        // A click on a disabled button does nothing, so the form has to be ready to save first.
        QTRY_VERIFY(form->findChild<QPushButton *>(u"productSave"_s)->isEnabled());
        QTest::mouseClick(form->findChild<QPushButton *>(u"productSave"_s), Qt::LeftButton);
        QTRY_VERIFY(lastRequest(POST, kProducts));
        const Json sent = lastBody(POST, kProducts);
        // The listing changes names on its way into the request: its code is sent as the sku, the
        // location as the short description, and the text with the unmatched tiles as the full
        // one.
        QCOMPARE(models::textAt(sent, "product_name"), u"Flat on Abovyan"_s);
        QCOMPARE(models::textAt(sent, "sku"), u"A77"_s);
        QCOMPARE(models::asDouble(models::member(sent, "price")), 85000.0);
        QCOMPARE(models::textAt(sent, "currency"), u"USD"_s);
        QCOMPARE(models::textAt(sent, "short_description"), u"Yerevan"_s);
        QCOMPARE(models::textAt(sent, "full_description"), u"Sunny\n\nLift: yes"_s);
        // Saving has to close the form and make the catalogue ask for its list again, so the new
        // product can appear.
        QTRY_VERIFY(!route());
        QTRY_VERIFY(requests(GET, kProducts).size() > listLoads);
        Q_UNUSED(screen);
    }

    void importButtonNeedsTheRight()
    {
        server->respond(GET, kProducts, [](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf({}, r));
        });
        QVERIFY(signIn(u"viewer"_s, {u"products.view"_s}));
        QVERIFY(showWindow({1300, 900}));
        auto *screen = place(new ProductsScreen(window.get()));
        // Found as a child but not shown: the button is built for everyone and hidden without the
        // right to create. This line keeps the next one from passing merely because the name has
        // changed.
        QVERIFY(screen->findChild<QPushButton *>(u"productsImport"_s));
        QVERIFY(!shown<QPushButton>(u"productsImport"_s));
    }
};

KELO_TEST_MAIN(TestOnlineImport)
#include "test_online_import.moc"
