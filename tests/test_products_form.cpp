// The product form against the fake server: the save body of a new product
// and of an edit (kept category and assignee), the precedence of the stored
// product over a listing's prefill, picture uploads and the gallery's primary
// picture, the name an autonumber fills, numbers that do not read, an edit
// that cannot save before its details are in, and a refused save.
#include "await.h"
#include "file_fixtures.h"
#include "product_fixtures.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "custom_fields/controller.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/products/image_edit_dialog.h"
#include "screens/products/product_form_screen.h"
#include "screens/products/product_gallery.h"
#include "ui/file_dialogs.h"
#include "ui/responsive.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using test::products::kCategories;
using test::products::kFields;
using test::products::kProducts;
using test::products::kUpload;

namespace {

// The category 99 and the assignee 42 are missing from what the server offers the form, which is
// category 3 and user 7. An edit must keep them although neither can be chosen from a list.
Product storedProduct()
{
    return Product::fromJson(test::j(R"({"id": 12, "product_name": "Gata", "sku": "GAT", "price": 1500,
        "sale_price": 12.5, "currency": "AMD", "stock_quantity": 40, "stock_status": "low_stock",
        "short_description": "Sweet", "full_description": "", "is_featured": false, "is_active": true,
        "assigned_to": 42, "category_id": 99})"));
}

// The texts and the currency differ from those of the stored product, so a field shows which
// source filled it. The price is 1500 in both, but the form writes it as "1500" from here and
// "1500.0" from a stored product.
ProductPrefill prefill()
{
    ProductPrefill p;
    p.name = u"Listing title"_s;
    p.code = u"77"_s;
    p.price = 1500;
    p.currency = u"USD"_s;
    p.location = u"Yerevan"_s;
    p.description = u"Sunny\n\nFloor: 3"_s;
    Json m = Json::object();
    m["media_type"] = "image";
    m["media_url"] = "https://cdn.example/p1.png";
    m["is_primary"] = true;
    m["sort_order"] = 0;
    p.media = {m};
    p.customFields = test::j(R"({"rooms": 3})");
    return p;
}

} // namespace

// The form is opened through the same route the application uses, so the tests cover how it closes
// and what it returns as well as its fields. Most cases set the scripted replies, open the form,
// fill it, click save and read the body that was sent.
class TestProductsForm : public QObject, test::products::ProductFixture
{
    Q_OBJECT
    QPointer<ProductFormScreen> form;
    // The result stays empty until the route ends. The separate flag below tells a form that is
    // still open from one that closed without a result.
    std::optional<bool> closedWith;
    bool closed = false;
    // The detail and the field list are read by the handlers when the request comes, so a test
    // sets them before openForm(). They need no new route.
    Json detail;
    bool holdDetail = false;   // the detail waits for the test to release it
    Json fields;

    void scriptServer()
    {
        server->onJson(GET, kCategories, test::j(R"({"success": true, "data": [{"id": 3, "category_name": "Bakery"}]})"));
        server->respond(GET, kFields, [this](const test::RecordedRequest &) {
            return test::ScriptedReply::json(test::envelope(fields));
        });
        // holdDetail is looked at per request. A held reply leaves the form open with its detail
        // still to come.
        server->respond(GET, kProducts + u"/12"_s, [this](const test::RecordedRequest &) {
            const test::ScriptedReply reply = test::ScriptedReply::json(test::envelope(detail));
            return holdDetail ? reply.held() : reply;
        });
    }

    // The arguments are taken by value and copied into the builder, because the coroutine outlives
    // the call that started it. The result is stored before the flag is set, so a test that waits
    // for closed can read closedWith at once.
    QCoro::Task<> present(std::optional<Product> product, std::optional<ProductPrefill> pre)
    {
        const responsive::ContentBuilder build = [product, pre](QWidget *parent) -> QWidget * {
            return new ProductFormScreen(product, pre, parent);
        };
        closedWith = co_await responsive::openFormRoute<bool>(window.get(), build);
        closed = true;
    }

    // Signing in and showing the window come first, since the form opens inside that window and
    // loads with the session. A test that holds the detail passes false for waitForDetail, as the
    // wait for it would run out.
    [[nodiscard]] bool openForm(std::optional<Product> product = std::nullopt,
                                std::optional<ProductPrefill> pre = std::nullopt, bool waitForDetail = true)
    {
        if (!signIn(u"manager"_s, {u"products.create"_s, u"products.edit"_s}, test::j(R"({"users": [
                {"id": 7, "email": "ann@shop.am", "first_name": "Ann", "last_name": "Bee"}]})")))
            return false;
        if (!showWindow({1100, 900}))
            return false;
        closed = false;
        closedWith.reset();
        // The task is not awaited: a QCoro coroutine starts at once and goes on after its task
        // object is dropped. Waiting for it here would block until the form closes.
        present(std::move(product), std::move(pre));
        if (!QTest::qWaitFor([this] { return inRoute<ProductFormScreen>(u"productForm"_s) != nullptr; }))
            return false;
        form = inRoute<ProductFormScreen>(u"productForm"_s);
        return !waitForDetail || QTest::qWaitFor([this] { return form->detailLoaded(); });
    }

    // Finds a child of the form by its object name and type, and gives null when there is none.
    template <typename W>
    W *field(const char *name) const { return form->findChild<W *>(QLatin1String(name)); }
    void save() { QTest::mouseClick(field<QPushButton>("productSave"), Qt::LeftButton); }

private Q_SLOTS:
    // The theme is applied once, before the first widget is made.
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        startProductCase();
        detail = Json::object();
        holdDetail = false;
        fields = Json::array();
        scriptServer();
    }
    void cleanup()
    {
        file_dialogs::setOpenFilesDialog({});
        endClient();
    }

    void newProductBody()
    {
        server->onJson(POST, kProducts, test::envelope(nullptr));
        QVERIFY(openForm());
        // The input tests the tidying: spaces around the name and the price are cut, and an
        // emptied currency goes out as AMD. The second picture is given a sort order of 7 by hand,
        // and the save must still number the pictures by their place, 0 and 1.
        field<QLineEdit>("productName")->setText(u"  Lavash  "_s);
        field<QLineEdit>("productCurrency")->clear();
        field<QLineEdit>("productPrice")->setText(u" 350 "_s);
        form->gallery()->append(u"/uploads/a.png"_s);
        form->gallery()->append(u"/uploads/b.png"_s);
        (*form->gallery()->entries().at(1))["sort_order"] = 7;
        save();
        QTRY_VERIFY(closed);
        QCOMPARE(closedWith, std::optional<bool>(true));
        // The whole body is compared as text, so an added, missing or moved key fails the test.
        // The price 350 is sent as 350.0 and the blank sale price as null. No category was chosen,
        // and the body then has no category_id at all.
        QCOMPARE(test::dumped(lastBody(POST, kProducts)),
                 u"{\"product_name\":\"Lavash\",\"sku\":\"\",\"price\":350.0,\"sale_price\":null,\"currency\":\"AMD\","
                 "\"stock_quantity\":0,\"stock_status\":\"in_stock\",\"short_description\":\"\",\"full_description\":\"\","
                 "\"is_featured\":true,\"is_active\":true,\"custom_fields\":{},\"assigned_to\":null,\"media\":["
                 "{\"media_type\":\"image\",\"media_url\":\"/uploads/a.png\",\"is_primary\":true,\"sort_order\":0},"
                 "{\"media_type\":\"image\",\"media_url\":\"/uploads/b.png\",\"is_primary\":false,\"sort_order\":1}]}"_s);
    }

    void editKeepsCategoryAndAssignee()
    {
        // The detail says less than the row: it has no prices and no stock status. The picture
        // entry has no type, 1 in place of true and a sort order of 5, to see what the save makes
        // of them.
        detail = test::j(R"({"id": 12, "category_id": 99, "assigned_to": 42,
            "media": [{"media_url": "/uploads/x.png", "thumbnail_url": null, "is_primary": 1, "sort_order": 5},
                      {"media_type": "video", "media_url": "/v.mp4"}]})");
        // Stored as JSON text, as some rows keep them.
        detail["custom_fields"] = "{\"size\": \"L\"}";
        server->onJson(PUT, kProducts + u"/12"_s, test::envelope(nullptr));
        QVERIFY(openForm(storedProduct()));
        auto *assignee = field<QComboBox>("productAssignee");
        // No user in the session has the id 42, so the form shows the bare number and does not
        // drop the assignee.
        QCOMPARE(assignee->currentText(), u"#42"_s);
        // The categories come in a reply of their own, hence the wait. The one on offer is 3, so
        // for a product in 99 nothing is selected, and the save below must still send 99 and not
        // null.
        QTRY_COMPARE(field<QComboBox>("productCategory")->count(), 1);
        QCOMPARE(field<QComboBox>("productCategory")->currentIndex(), -1);
        QCOMPARE(field<QLineEdit>("productPrice")->text(), u"1500.0"_s);
        QCOMPARE(field<QLineEdit>("productSalePrice")->text(), u"12.5"_s);
        save();
        QTRY_VERIFY(closed);
        const Json body = lastBody(PUT, kProducts + u"/12"_s);
        QCOMPARE(test::dumped(body["category_id"]), u"99"_s);
        QCOMPARE(test::dumped(body["assigned_to"]), u"42"_s);
        // The row said low_stock, but the detail names no status, and the body has in_stock. The
        // prices of the row are kept all the same: the sale price is still 12.5 at the end.
        QCOMPARE(test::dumped(body["stock_status"]), u"\"in_stock\""_s);
        QCOMPARE(test::dumped(body["custom_fields"]), u"{\"size\":\"L\"}"_s);
        // The video is left out and the picture comes back in a regular shape: the type is added,
        // 1 becomes true, and 5 becomes 0 because it is now the first. The null thumbnail is kept.
        QCOMPARE(test::dumped(body["media"]),
                 u"[{\"media_type\":\"image\",\"media_url\":\"/uploads/x.png\",\"thumbnail_url\":null,"
                 "\"is_primary\":true,\"sort_order\":0}]"_s);
        QCOMPARE(test::dumped(body["sale_price"]), u"12.5"_s);
    }

    void prefillFillsANewForm_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("new product") << false;
        QTest::newRow("stored product wins") << true;
    }
    void prefillFillsANewForm()
    {
        QFETCH(bool, edit);
        // The form needs a field named rooms for the prefilled value 3 to have a place. The detail
        // has neither pictures nor custom fields, so in an edit whatever appears there would have
        // come from the prefill.
        fields = test::j(R"([{"id": 1, "field_name": "rooms", "field_label": "Rooms", "field_type": "number"}])");
        detail = test::j(R"({"id": 12, "media": []})");
        // Both rows pass the same prefill, and the stored product is the one difference between
        // them.
        QVERIFY(openForm(edit ? std::optional<Product>(storedProduct()) : std::nullopt, prefill()));
        QCOMPARE(field<QLineEdit>("productName")->text(), edit ? u"Gata"_s : u"Listing title"_s);
        QCOMPARE(field<QLineEdit>("productSku")->text(), edit ? u"GAT"_s : u"77"_s);
        QCOMPARE(field<QLineEdit>("productPrice")->text(), edit ? u"1500.0"_s : u"1500"_s);
        QCOMPARE(field<QLineEdit>("productCurrency")->text(), edit ? u"AMD"_s : u"USD"_s);
        QCOMPARE(field<QPlainTextEdit>("productShortDesc")->toPlainText(), edit ? u"Sweet"_s : u"Yerevan"_s);
        // The stored product's empty description is its own value: the prefill never fills an edit.
        QCOMPARE(field<QPlainTextEdit>("productFullDesc")->toPlainText(), edit ? QString() : u"Sunny\n\nFloor: 3"_s);
        QCOMPARE(form->gallery()->entries().size(), edit ? 0 : 1);
        QCOMPARE(test::dumped(form->customFields()->collect()), edit ? u"{}"_s : u"{\"rooms\":3}"_s);
    }

    void uploadsAndPrimary()
    {
        QTemporaryDir dir;
        QStringList paths;
        // The refused file is in the middle, to show that a failure neither stops the files after
        // it nor leaves a gap in the gallery.
        for (const char *name : {"a.png", "bad.png", "c.jpg"}) {
            paths.append(test::writtenFile(dir, QLatin1String(name), "picture"));
            QVERIFY(!paths.constLast().isEmpty());
        }
        file_dialogs::setOpenFilesDialog([paths](QWidget *, const QString &, const QString &) { return paths; });
        // Each file is sent in a request of its own and the handler answers by its name. The good
        // reply begins with an entry whose address is empty, which must not become a picture.
        server->respond(POST, kUpload, [](const test::RecordedRequest &r) {
            const std::optional<test::MultipartPart> part = r.part(u"files"_s);
            const QString name = part ? part->fileName.value_or(QString()) : QString();
            if (name == u"bad.png")
                return test::ScriptedReply::json(test::failure("Too large"), 413);
            return test::ScriptedReply::json(test::j(QByteArray(R"({"success": true, "data": [{"url": ""}, {"url": "/uploads/)")
                                                     + name.toUtf8() + "\"}]}"));
        });
        QVERIFY(openForm());
        QTest::mouseClick(field<QPushButton>("galleryEmpty"), Qt::LeftButton);
        // Three requests but two pictures, with the server's message shown for the third. The
        // pictures keep the order they were picked in, and the first one in an empty gallery
        // becomes the primary.
        QTRY_COMPARE(requests(POST, kUpload).size(), 3);
        QTRY_COMPARE(form->gallery()->entries().size(), 2);
        QTRY_COMPARE(snack(), u"Too large"_s);
        const auto entries = form->gallery()->entries();
        QCOMPARE(test::dumped(*entries.at(0)),
                 u"{\"media_type\":\"image\",\"media_url\":\"/uploads/a.png\",\"is_primary\":true,\"sort_order\":0}"_s);
        QCOMPARE(test::dumped(*entries.at(1)),
                 u"{\"media_type\":\"image\",\"media_url\":\"/uploads/c.jpg\",\"is_primary\":false,\"sort_order\":1}"_s);

        ProductGallery *gallery = form->gallery();
        // The gallery is now a, c, d, and making index 2 primary takes the mark from index 0, so
        // one picture has it at a time. Once a is removed, d moves to index 1 and keeps the mark,
        // which shows that it belongs to the picture and not to the place.
        gallery->append(u"/uploads/d.png"_s);
        gallery->setPrimary(2);
        QCOMPARE(QList<bool>({models::asBool((*gallery->entries().at(0))["is_primary"]),
                              models::asBool((*gallery->entries().at(2))["is_primary"])}),
                 QList<bool>({false, true}));
        gallery->removeImage(0);   // not the primary one: nothing moves
        QVERIFY(models::asBool((*gallery->entries().at(1))["is_primary"]));
        gallery->removeImage(1);   // the primary one: the first remaining takes over
        QCOMPARE(gallery->entries().size(), 1);
        QVERIFY(models::asBool((*gallery->entries().at(0))["is_primary"]));
        // With the last picture gone, the empty state and its upload button come back.
        gallery->removeImage(0);
        QTRY_VERIFY(field<QPushButton>("galleryEmpty")->isVisible());
    }

    void selectModeKeepsEntriesByIdentity()
    {
        QVERIFY(openForm());
        ProductGallery *gallery = form->gallery();
        for (const QString &url : {u"/u/1.png"_s, u"/u/2.png"_s, u"/u/3.png"_s})
            gallery->append(url);
        gallery->toggleSelectMode();
        // The third picture is picked before the first, yet the selection lists them in gallery
        // order. A batch therefore runs from front to back, however the pictures were picked.
        gallery->toggleSelected(gallery->entries().at(2));
        gallery->toggleSelected(gallery->entries().at(0));
        QCOMPARE(gallery->selection(), (QList<GalleryEntry>{gallery->entries().at(0), gallery->entries().at(2)}));
        gallery->selectAll(true);
        QCOMPARE(gallery->selection().size(), 3);
        // Leaving select mode drops the selection, so the next one starts with nothing picked.
        gallery->toggleSelectMode();
        QVERIFY(gallery->selection().isEmpty());
    }

    void galleryShowsTheAiControls()
    {
        // The answer is the address that was sent with ".edited" added, so each result can be
        // matched with the picture it was made from.
        server->respond(POST, u"/api/v1/products/image-edit"_s, [](const test::RecordedRequest &r) {
            Json data = Json::object();
            data["url"] = QString(models::textAt(r.json.value_or(Json::object()), "image_url") + u".edited"_s);
            data["credits"] = 0.25;
            return test::ScriptedReply::json(test::envelope(data));
        });
        server->onJson(POST, kProducts, test::envelope(test::j(R"({"id": 5})")));
        QVERIFY(openForm());
        ProductGallery *gallery = form->gallery();
        gallery->append(u"/u/1.png"_s);
        auto *selectMode = field<QPushButton>("gallerySelectMode");
        QVERIFY(!selectMode->isVisibleTo(form));   // one picture: no select mode
        gallery->append(u"/u/2.png"_s);
        QVERIFY(selectMode->isVisibleTo(form));
        // There is one edit button per picture, and they are waited for because they need not be
        // there as soon as the picture is added.
        QTRY_COMPARE(form->findChildren<QToolButton *>(u"galleryAiEdit"_s).size(), 2);
        selectMode->click();
        auto *batch = field<QPushButton>("galleryBatchEdit");
        QVERIFY(batch->isVisibleTo(form));
        // With nothing selected there is nothing to edit, so the batch button is shown but
        // disabled. After selecting both pictures, its text and the count label have 2 in place of
        // {n}.
        QVERIFY(!batch->isEnabled());
        field<QPushButton>("gallerySelAll")->click();
        QCOMPARE(batch->text(), i18n::tr("pai.batchBtn").replace(u"{n}"_s, u"2"_s));
        QCOMPARE(field<QLabel>("gallerySelCount")->text(), i18n::tr("pai.selCount").replace(u"{n}"_s, u"2"_s));
        batch->click();
        // QTRY_VERIFY evaluates its expression again and again, so the assignment inside it
        // repeats the search until the dialog exists. The pointer is then ready for the lines
        // below.
        ImageEditDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<ImageEditDialog *>()) != nullptr);
        dialog->findChild<QPlainTextEdit *>(u"iePrompt"_s)->setPlainText(u"brighter"_s);
        dialog->findChild<QPushButton *>(u"ieRun"_s)->click();
        // Not running is also true before the run has begun, so the status text is checked as well
        // to show that it took place.
        QTRY_VERIFY(!dialog->isRunning() && !dialog->statusText().isEmpty());
        dialog->findChild<QPushButton *>(u"ieClose"_s)->click();
        QTRY_VERIFY(!gallery->selectMode());   // a batch ends select mode
        field<QLineEdit>("productName")->setText(u"Jam"_s);
        save();
        QTRY_VERIFY(closed);
        // The saved body is the proof that the edited addresses replaced the old ones, each in its
        // own place, and were not added as new pictures.
        const Json media = lastBody(POST, kProducts)["media"];
        QCOMPARE(models::textAt(media.at(0), "media_url"), u"/u/1.png.edited"_s);
        QCOMPARE(models::textAt(media.at(1), "media_url"), u"/u/2.png.edited"_s);
    }

    // Edits still on their way when the form and its dialog go touch nothing
    // freed and start no further picture.
    void editsAfterTheFormWentStartNoMore()
    {
        // The replies are held so that the edits are still under way when the window is destroyed.
        server->respond(POST, u"/api/v1/products/image-edit"_s, [](const test::RecordedRequest &r) {
            Json data = Json::object();
            data["url"] = QString(models::textAt(r.json.value_or(Json::object()), "image_url") + u".edited"_s);
            data["credits"] = 0.25;
            return test::ScriptedReply::json(test::envelope(data)).held();
        });
        QVERIFY(openForm());
        // Four pictures, one more than the three edits that run at the same time. The fourth waits
        // for a free place, and it is the one that must not be sent later.
        for (int i = 1; i <= 4; ++i)
            form->gallery()->append(u"/u/%1.png"_s.arg(i));
        QTRY_VERIFY(field<QPushButton>("gallerySelectMode")->isVisibleTo(form));
        field<QPushButton>("gallerySelectMode")->click();
        field<QPushButton>("gallerySelAll")->click();
        field<QPushButton>("galleryBatchEdit")->click();
        ImageEditDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<ImageEditDialog *>()) != nullptr);
        dialog->findChild<QPlainTextEdit *>(u"iePrompt"_s)->setPlainText(u"brighter"_s);
        dialog->findChild<QPushButton *>(u"ieRun"_s)->click();
        // Three requests are out, and the wait for held replies makes sure they have reached the
        // server before the window goes.
        QTRY_COMPARE(requests(POST, u"/api/v1/products/image-edit"_s).size(), 3);
        QVERIFY(server->waitForHeld(3));
        window.reset();   // the form, its gallery and the dialog go at once
        // Releasing the replies now lets them arrive with their form gone. A handler that still
        // used the form would touch freed memory here, and one that went on with the queue would
        // send the fourth request.
        server->releaseAll();
        QVERIFY(taken->waitForIdle());   // the three have been taken in, and nothing more was sent
        QCOMPARE(requests(POST, u"/api/v1/products/image-edit"_s).size(), 3);
    }

    void autonumberFillsTheName()
    {
        // The field numbers the product and, by its fill_name option, gives it its name too. The
        // name box is left empty on purpose.
        fields = test::j(R"([{"id": 5, "field_name": "code", "field_label": "Code", "field_type": "autonumber",
            "options": {"fill_name": true, "series": [{"key": "P", "prefix": "P-"}]}}])");
        server->onJson(POST, kProducts, test::envelope(nullptr));
        QVERIFY(openForm());
        QVERIFY(form->customFields()->autonumberFillsName());
        save();
        QTRY_VERIFY(closed);
        // The empty name passes the check that would otherwise stop the save, and it is sent as ""
        // for the server to fill in.
        QCOMPARE(test::dumped(lastBody(POST, kProducts)["product_name"]), u"\"\""_s);
    }

    void checksBeforeSaving_data()
    {
        // Each row fills the name and one more input, then says which field must show the fault.
        // The first row has a good price of 1 with a name of three spaces, so the fault belongs to
        // the name. In the last one, 12.5 is a number but not a whole one, which the stock needs.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault");
        QTest::newRow("blank name") << u"   "_s << u"productPrice"_s << u"1"_s << u"productName"_s;
        QTest::newRow("price abc") << u"Jam"_s << u"productPrice"_s << u"abc"_s << u"productPrice"_s;
        QTest::newRow("sale price abc") << u"Jam"_s << u"productSalePrice"_s << u"abc"_s << u"productSalePrice"_s;
        QTest::newRow("stock 12.5") << u"Jam"_s << u"productStockQty"_s << u"12.5"_s << u"productStockQty"_s;
    }
    void checksBeforeSaving()
    {
        QFETCH(QString, name);
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, fault);
        QVERIFY(openForm());
        field<QLineEdit>("productName")->setText(name);
        form->findChild<QLineEdit *>(input)->setText(text);
        save();
        // A name that is missing and a number that does not read have different messages, so the
        // expected text follows from the field at fault.
        const QString expected = fault == u"productName" ? i18n::tr("common.required") : i18n::tr("validate.number");
        QTRY_COMPARE(faultShown(form->findChild<QLineEdit *>(fault)), expected);
        // The wait for idle gives a wrongly started save time to appear before the list of
        // requests is found empty.
        QVERIFY(taken->waitForIdle());
        QVERIFY(requests(POST, kProducts).isEmpty());
        QVERIFY(!closed);
    }

    void editWaitsForItsDetail()
    {
        holdDetail = true;
        detail = test::j(R"({"id": 12, "media": [{"media_url": "/uploads/x.png"}], "custom_fields": {"size": "L"}})");
        server->onJson(PUT, kProducts + u"/12"_s, test::envelope(nullptr));
        // The form is opened without waiting for its detail, which the server holds until the
        // release below.
        QVERIFY(openForm(storedProduct(), std::nullopt, false));
        QPushButton *saveButton = nullptr;
        QVERIFY(saveButton = field<QPushButton>("productSave"));
        QVERIFY(!saveButton->isEnabled());
        QVERIFY(server->waitForHeld(1));
        // The slot is called directly and the click is not sent as a mouse event.
        // QAbstractButton::click() does nothing on a disabled button, so this stays without effect
        // too.
        QMetaObject::invokeMethod(saveButton, "click");
        // The detail is still out, so nothing may be sent: a save would have started with the click.
        QCOMPARE(taken->sent(PUT, kProducts + u"/12"_s), 0);
        QVERIFY(requests(PUT, kProducts + u"/12"_s).isEmpty());
        QVERIFY(server->release(GET, kProducts + u"/12"_s));
        QTRY_VERIFY(form->detailLoaded());
        QVERIFY(saveButton->isEnabled());
        save();
        QTRY_VERIFY(closed);
        const Json body = lastBody(PUT, kProducts + u"/12"_s);
        // The picture and the custom fields were in the detail and not in the row. A save made
        // before the detail arrived would have sent both empty and wiped them from the product.
        QCOMPARE(body["media"].size(), 1u);
        QCOMPARE(test::dumped(body["custom_fields"]), u"{\"size\":\"L\"}"_s);
    }

    void refusedSaveKeepsTheForm()
    {
        server->onJson(PUT, kProducts + u"/12"_s, test::failure("SKU already used"), 422);
        detail = test::j(R"({"id": 12})");
        QVERIFY(openForm(storedProduct()));
        // The changed SKU shows whether the user's input outlives the refusal. The form stays open
        // with DUP in the field.
        field<QLineEdit>("productSku")->setText(u"DUP"_s);
        save();
        QTRY_COMPARE(snack(), u"SKU already used"_s);
        QVERIFY(!closed);
        // The button is waited for because it must come back after the refusal, so that the user
        // can correct the value and save again.
        QTRY_VERIFY(field<QPushButton>("productSave")->isEnabled());
        QCOMPARE(field<QLineEdit>("productSku")->text(), u"DUP"_s);
    }
};

KELO_TEST_MAIN(TestProductsForm)
#include "test_products_form.moc"
