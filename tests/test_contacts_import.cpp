// The contacts import page as a person uses it: choosing and processing a file,
// the review with its ticks and mark-all, editing a row, the one bulk request
// with the rows in the order they were marked, failures, the sample file, the
// encoding warning and leaving the page; the contacts list's import button,
// who is offered it, and the list's reload after an import.
#include "await.h"
#include "custom_fields/cache.h"
#include "fake_server.h"
#include "file_fixtures.h"
#include "json_fixtures.h"
#include "replies_taken.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "ui/file_dialogs.h"

#include "i18n/i18n.h"
#include "imports/contacts_csv_reader.h"
#include "screens/contacts/contacts_import_csv_screen.h"
#include "areas/contacts/contacts_area.h"
#include "screens/contacts/contacts_screen.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "ui/snack_bar.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

// The view travels through QTest data columns, fetched again with QFETCH, so it is registered as a
// metatype. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ContactsView)
namespace {

const QString GET = u"GET"_s;
const QString POST = u"POST"_s;
const QString kDefsPath = u"/api/v1/custom-fields"_s;
const QString kBulkPath = u"/api/v1/contacts/bulk"_s;
const QString kContactsPath = u"/api/v1/contacts"_s;

// Three fields shown in lists: the review table has room for the first two.
const QByteArray kDefs = R"([
    {"id": 1, "field_name": "size", "field_label": "Size", "field_type": "number", "show_in_list": true, "sort_order": 1},
    {"id": 2, "field_name": "tone", "field_label": "Tone", "field_type": "text", "show_in_list": true, "sort_order": 2},
    {"id": 3, "field_name": "tags", "field_label": "Tags", "field_type": "multiselect", "options": ["A", "B"],
     "show_in_list": true, "sort_order": 3}])";

// Rows 0, 1 and 4 are valid; 2 has only a mobile, 3 a size that is no number.
const QByteArray kFile = "First,Last,Email,Phone,Mobile,Size,Tone\r\n"
                         "Ann,Bee,ann@shop.am,+374 10 111111,,1,red\r\n"
                         "Bob,,,,,,\r\n"
                         ",,,,091000000,,\r\n"
                         "Cid,,,,,ten,\r\n"
                         ",,eve@shop.am,,,,\r\n";

// A file of `rows` valid rows after kFile's header, made in the test.
QByteArray largeFile(int rows)
{
    // The header matches kFile's, so a large file is read with the same column mapping. The row
    // number goes into the name and the e-mail, which lets a test recognise the last row: row
    // 119999 begins with "Ann119999".
    QByteArray bytes = "First,Last,Email,Phone,Mobile,Size,Tone\r\n";
    for (int i = 0; i < rows; ++i)
        bytes += "Ann" + QByteArray::number(i) + ",Bee,ann" + QByteArray::number(i) + "@shop.am,+374 10 111111,,1,red\r\n";
    return bytes;
}
// The count has to be high enough that reading is still under way when the click on the process
// button returns, since two tests look at the page in that state, and low enough to stay below
// csv_import::kMaxFileBytes.
constexpr int kLargeRows = 120000;   // about 6 MB

QString openPath;   // what the open dialog answers
QString savePath;   // what the save dialog answers

QString trKey(const char *key) { return i18n::tr(QString::fromLatin1(key)); }
using test::dumped;

} // namespace

// The server, the theme and the two dialog answers are set up once; each test gets its own window,
// cleared routes and an emptied field cache. Tests drive the page through object names, as a
// person would with mouse and keys, and read results from the table's model, from the screen's
// rows() and selected(), and from the requests the server recorded. The QTRY and QVERIFY macros
// inside a void helper leave just that helper when they fail, so the calling test goes on to its
// next line.
class TestContactsImport : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;
    // Tells how many replies a path has been asked for and how many are still on their way. The
    // tests that claim nothing was sent, or that the list has settled, ask it as well as the
    // server's own record.
    std::unique_ptr<test::RepliesTaken> taken;
    test::ThemeServices services;
    // Built on the address of services, so it is declared after it and destroyed before it.
    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> window;
    // The running page, whose result is true after an import and false when it was left. It is
    // optional because it exists just while a test has opened the page itself; pages opened from
    // the contacts list leave it empty.
    std::optional<QCoro::Task<bool>> page;
    QTemporaryDir files;

    // Null while no import page is in the window, which is how tests wait for the page to appear
    // and to go.
    ContactsImportCsvScreen *screen() const { return window->findChild<ContactsImportCsvScreen *>(); }
    // Looks through the whole window by object name and gives null when nothing of that name and
    // type is there, so dialogs and editors laid over the page are found too.
    template <typename W = QWidget>
    W *find(const QString &name) const { return window->findChild<W *>(name); }
    QTableView *table() const { return find<QTableView>(u"importTable"_s); }
    QAbstractItemModel *model() const { return table()->model(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    QString snack() const
    {
        SnackBar *bar = SnackBar::current(window.get());
        return bar ? bar->message() : QString();
    }

    // Opens the page and waits for the custom field definitions to arrive.
    void openPage(const QString &type = u"lead"_s)
    {
        // The task is kept in the fixture rather than dropped, so that a test can await its result
        // later and cleanup can release it after the window.
        page = contacts_import_csv::open(window.get(), type);
        QTRY_VERIFY(screen());
        // Eleven labels is the full column list once the definitions in kDefs have been added, so
        // a change to kDefs has to be followed here and in listReloadsItsFirstPageAfterAnImport,
        // which waits for the same number.
        QTRY_COMPARE(find(u"importColumns"_s)->findChildren<QLabel *>().size(), 11);
    }

    void chooseFile(const QByteArray &content)
    {
        // The counter gives each chosen file a new name, contacts1.csv, then contacts2.csv. The
        // wait on the name label below would otherwise be met at once by a file chosen earlier in
        // the same test.
        static int count = 0;
        openPath = files.filePath(QStringLiteral("contacts%1.csv").arg(++count));
        QFile file(openPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // The click reaches the open dialog replaced in initTestCase, which answers with openPath,
        // so the path has to be set and the file closed before this line.
        QTest::mouseClick(find<QToolButton>(u"importDropZone"_s), Qt::LeftButton);
        QTRY_COMPARE(find<ElidedLabel>(u"importFileName"_s)->text(), QFileInfo(openPath).fileName());
    }

    void processFile(const QByteArray &content = kFile)
    {
        chooseFile(content);
        // Returns without waiting for rows. Tests with a small file compare the rows straight
        // afterwards and rely on them being there when the click returns, while the large file is
        // still being read at that point.
        QTest::mouseClick(find<QPushButton>(u"importProcess"_s), Qt::LeftButton);
    }

    void setTick(int row, bool on)
    {
        // Goes through the model with the check state role instead of a mouse click. The call has
        // to be accepted, so the row must be a valid one; refusal of an invalid row is tested
        // separately.
        QVERIFY(model()->setData(model()->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }

    // Clicks the pencil of a row and waits for its editor.
    QWidget *openEditor(int row)
    {
        // The pencil sits in the last column, whatever the number of custom field columns before
        // it. The cell is scrolled into view first, because the click is aimed at its rectangle in
        // viewport coordinates.
        const QModelIndex pencil = model()->index(row, model()->columnCount() - 1);
        table()->scrollTo(pencil);
        const QRect rect = table()->visualRect(pencil);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
        // The QTRY macros return without a value, so they cannot be used in a function that
        // returns a pointer. The wait is written out, and callers check for null.
        if (!QTest::qWaitFor([this] { return find(u"importRowEditor"_s) != nullptr; }))
            return nullptr;
        return find(u"importRowEditor"_s);
    }

    // Presses the confirm (or cancel) button of the question over the page.
    void answer(bool yes)
    {
        const QString name = yes ? u"appDialogConfirm"_s : u"appDialogCancel"_s;
        QPushButton *button = nullptr;
        // The assignment inside the condition is intended: the button found by the successful
        // attempt is the one clicked below. The extra parentheses keep it a single macro argument
        // that reads as an assignment on purpose.
        QTRY_VERIFY((button = find<QPushButton>(name)));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    bool tickable(int row) const { return model()->flags(model()->index(row, 0)).testFlag(Qt::ItemIsEnabled); }

    void signInWith(const QStringList &permissions)
    {
        // Replaces the session made in initTestCase, on the same services. Tests call it before
        // they create the contacts list, so the list is built with these permissions in place.
        state = std::make_unique<AppState>(&services);
        QVERIFY(test::signIn(*server, *state, u"manager"_s, permissions));
    }

    // A contacts list of three pages, opened on its second page.
    ContactsScreen *openListOnPage2(ContactsView view)
    {
        // Echoes the requested page number back, so the list really moves between pages. A request
        // without a page gives 0 from toInt and is answered as page 1. The single contact is the
        // same on each page, since the tests look at page numbers and not at the entries.
        server->respond(GET, kContactsPath, [](const test::RecordedRequest &r) {
            Json pagination = Json::object();
            pagination["page"] = qMax(1, r.queryValue(u"page"_s).toInt());
            pagination["pages"] = 3;
            pagination["total"] = 60;
            Json reply = test::envelope(test::j(R"([{"id": 5, "first_name": "Ann", "contact_type": "lead"}])"));
            reply["pagination"] = pagination;
            return test::ScriptedReply::json(reply);
        });
        // The window owns the list, so cleanup removes it together with the window. No layout
        // manages it, which is why it is given its size by hand.
        auto *list = new ContactsScreen(view, std::nullopt, window.get());
        list->resize(window->size());
        list->show();
        // Not loading alone would not do, as that may also hold before the first request has gone
        // out. A recorded request is asked for as well, so page 2 is requested after page 1 has
        // been answered.
        if (!QTest::qWaitFor([this, list] { return !listedPages().isEmpty() && !list->isLoading(); }))
            return nullptr;
        list->contactsArea()->loadPage(2);
        if (!QTest::qWaitFor([list] { return list->page() == 2 && !list->isLoading(); }))
            return nullptr;
        return list;
    }
    QList<int> listedPages() const
    {
        // The order of the requests is kept, which lets a test tell a reload from the first load:
        // 1, 2, 1 is an opening, a move to page 2 and a return.
        QList<int> pages;
        for (const test::RecordedRequest &r : server->requestsTo(GET, kContactsPath))
            pages.append(r.queryValue(u"page"_s).toInt());
        return pages;
    }

private Q_SLOTS:
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        server = test::freshClient();
        taken = std::make_unique<test::RepliesTaken>();
        state = std::make_unique<AppState>(&services);
        QVERIFY(test::signIn(*server, *state, u"manager"_s, {}));
        // Both replacements read the path variables when they are called, not when they are
        // installed, so installing them once serves all tests and each sets its answer before
        // clicking.
        file_dialogs::setOpenDialog([](QWidget *, const QString &, const QString &) { return openPath; });
        file_dialogs::setSaveDialog([](QWidget *, const QString &, const QString &, const QString &) { return savePath; });
    }

    void init()
    {
        // Routes and records of the test before are dropped first, then the definitions route is
        // put back, since clearing the routes took it away too. Emptying the cache makes the page
        // fetch the definitions again instead of finding those left from an earlier test.
        server->clearRoutes();
        server->clearRequests();
        taken->forget();
        server->onJson(GET, kDefsPath, test::envelope(test::j(kDefs)));
        CustomFieldsCache::clear();
        window = std::make_unique<QWidget>();
        window->resize(1200, 900);
        window->show();
        window->activateWindow();
        // Some tests compare QApplication::focusWidget(), which is null unless a window of the
        // application is active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        // The window goes first and takes the page with it. The events are drained while the task
        // still exists, so whatever the closing set in motion can finish, and then the task is
        // released.
        window.reset();
        test::drainEvents();
        page.reset();
    }

    void reviewsTheRowsOfAFile()
    {
        openPage();
        QCOMPARE(find<QLabel>(u"importTitle"_s)->text(), trKey("importcsv.titleLead"));
        QVERIFY(!find(u"importSubmit"_s)->isVisibleTo(window.get()));
        processFile();

        QCOMPARE(model()->rowCount(), 5);
        // Valid rows come ticked, in file order. Row 1 has just a first name and row 4 just an
        // e-mail, and either is enough; the mobile of row 2 is not, and row 3 fails on its size
        // although it has a name.
        QCOMPARE(screen()->selected(), (QList<int>{0, 1, 4}));
        QCOMPARE(find<QLabel>(u"importSummary"_s)->text(),
                 u"5 "_s + trKey("importcsv.rowsFound") + u" \u00B7 3 "_s + trKey("importcsv.markedForImport"));
        QCOMPARE(QList<bool>({tickable(0), tickable(1), tickable(2), tickable(3), tickable(4)}),
                 QList<bool>({true, true, false, false, true}));
        // Two of the three list fields get a column; job title and notes none.
        QCOMPARE(model()->columnCount(), 11);
        // Row data is addressed by column below: 0 is the tick, 1 the first name, 4 the phone, 7
        // and 8 the two custom fields, 9 the state and 10 the pencil.
        QCOMPARE(model()->headerData(7, Qt::Horizontal).toString(), u"Size"_s);
        QCOMPARE(model()->headerData(8, Qt::Horizontal).toString(), u"Tone"_s);
        // The spaces of the phone number are gone after reading, "+374 10 111111" becoming
        // "+37410111111", and a field without a value shows as a dash.
        QCOMPARE(QStringList({cell(0, 1), cell(0, 4), cell(0, 7), cell(0, 8), cell(1, 7)}),
                 QStringList({u"Ann"_s, u"+37410111111"_s, u"1"_s, u"red"_s, u"-"_s}));
        QCOMPARE(QStringList({cell(0, 9), cell(2, 9), cell(3, 9)}),
                 QStringList({trKey("importcsv.valid"), trKey("importcsv.invalid"), trKey("importcsv.invalid")}));
        // An invalid row cannot be ticked.
        QVERIFY(!model()->setData(model()->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(screen()->selected().size(), 3);
    }

    void marksAllValidRows_data()
    {
        QTest::addColumn<QList<int>>("untick");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("all marked: unmarks them") << QList<int>{} << QList<int>{};
        // Taking row 1 out of 0, 1, 4 leaves 0, 4. Marking then adds the missing valid rows behind
        // those already marked, which gives 0, 4, 1 and not the file order.
        QTest::newRow("one unmarked: marks it last") << QList<int>{1} << QList<int>{0, 4, 1};
        // The order of unticking leaves no trace: with nothing marked, the valid rows are added in
        // file order.
        QTest::newRow("none marked: all in order") << QList<int>{4, 0, 1} << QList<int>{0, 1, 4};
    }
    void marksAllValidRows()
    {
        QFETCH(QList<int>, untick);
        QFETCH(QList<int>, after);
        openPage();
        processFile();
        for (int row : untick)
            setTick(row, false);
        QTest::mouseClick(find<QPushButton>(u"importMarkAll"_s), Qt::LeftButton);
        QCOMPARE(screen()->selected(), after);
        // The import can be started just when at least one row is marked.
        QCOMPARE(find<QPushButton>(u"importSubmit"_s)->isEnabled(), !after.isEmpty());
        QCOMPARE(model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(after.contains(1) ? Qt::Checked : Qt::Unchecked));
    }

    void importsTheMarkedRowsInOrder_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("lead, server message") << u"lead"_s << QByteArray(R"({"success": true, "message": "3 added"})")
                                              << u"3 added"_s;
        QTest::newRow("customer, no message") << u"customer"_s << QByteArray(R"({"success": true})")
                                              << trKey("importcsv.success");
    }
    void importsTheMarkedRowsInOrder()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        server->onJson(POST, kBulkPath, test::j(reply));
        openPage(type);
        processFile();
        // Unticking and ticking row 1 again moves it to the end, from 0, 1, 4 to 0, 4, 1. Without
        // this the file order and the marking order would be the same and the request could not
        // tell them apart.
        setTick(1, false);
        setTick(1, true);

        QTest::mouseClick(find<QPushButton>(u"importSubmit"_s), Qt::LeftButton);
        QTRY_VERIFY(find<QLabel>(u"appDialogMessage"_s));
        QCOMPARE(find<QLabel>(u"appDialogMessage"_s)->text(),
                 trKey(type == u"lead" ? "importcsv.confirmLead" : "importcsv.confirmCustomer"));
        answer(true);
        // The task is moved out, so its result can be awaited once per test. The fixture's
        // optional keeps the moved-from task until cleanup.
        const auto outcome = test::await(std::move(*page));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, true);
        QTRY_COMPARE(snack(), message);

        const auto sent = server->requestsTo(POST, kBulkPath);
        QCOMPARE(sent.size(), 1);
        // The contacts follow the marking order: Ann, then the row with the e-mail alone, then
        // Bob. Empty built-in fields are sent as empty strings, while empty custom fields are left
        // out of their object. The size is the number 1, not the text.
        Json expected = test::j(R"({"contacts": [
            {"first_name": "Ann", "last_name": "Bee", "email": "ann@shop.am", "phone": "+37410111111", "mobile": "",
             "contact_company_name": "", "job_title": "", "notes": "", "custom_fields": {"size": 1, "tone": "red"}},
            {"first_name": "", "last_name": "", "email": "eve@shop.am", "phone": "", "mobile": "",
             "contact_company_name": "", "job_title": "", "notes": "", "custom_fields": {}},
            {"first_name": "Bob", "last_name": "", "email": "", "phone": "", "mobile": "",
             "contact_company_name": "", "job_title": "", "notes": "", "custom_fields": {}}]})");
        for (Json &contact : expected["contacts"])
            contact["contact_type"] = type;
        // Both sides are compared as dumped text, which prints a readable difference. A request
        // without a JSON body becomes a default Json and fails the comparison.
        QCOMPARE(dumped(sent.first().json.value_or(Json())), dumped(expected));
    }

    void keepsTheReviewWhenTheImportFails()
    {
        // An error status with a message in its body: the message itself has to reach the snack
        // bar.
        server->onJson(POST, kBulkPath, test::failure("Contact limit reached"), 422);
        openPage();
        processFile();
        auto *submit = find<QPushButton>(u"importSubmit"_s);

        QTest::mouseClick(submit, Qt::LeftButton);
        // The question is declined first. Since nothing happening cannot be waited for, the events
        // are drained before the counts are compared with zero.
        answer(false);
        test::drainEvents();
        QCOMPARE(taken->sent(POST, kBulkPath), 0);   // cancelled: nothing asked for
        QVERIFY(server->requestsTo(POST, kBulkPath).isEmpty());

        QTest::mouseClick(submit, Qt::LeftButton);
        answer(true);
        QTRY_COMPARE(snack(), u"Contact limit reached"_s);
        QCOMPARE(server->requestsTo(POST, kBulkPath).size(), 1);
        // The page stays open with its rows and ticks after the refusal, and the button is usable
        // again, so the same import can be sent once more.
        QCOMPARE(screen()->rows().size(), 5);
        QCOMPARE(screen()->selected(), (QList<int>{0, 1, 4}));
        QVERIFY(submit->isVisible() && submit->isEnabled());
        QVERIFY(screen());
    }

    void editsARow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("untickFirst");
        QTest::addColumn<QStringList>("inputs");   // "objectName=text"
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("fields");      // the row's custom fields afterwards
        // Row 1 is unticked first, leaving 0, 4; saving it as valid adds it at the end, giving 0,
        // 4, 1.
        QTest::newRow("saving an unticked row ticks it")
            << 1 << true << QStringList{u"importEdit_lastName= Cho "_s} << true << QList<int>{0, 4, 1} << u"{}"_s;
        // Blanks alone count as no e-mail and a lone dash as no phone, so the row loses the last
        // thing that made it valid and drops out of 0, 1, 4. Its custom fields were not touched
        // and stay.
        QTest::newRow("no name, e-mail or phone unticks it")
            << 0 << false << QStringList{u"importEdit_firstName="_s, u"importEdit_email=  "_s, u"importEdit_phone=-"_s}
            << false << QList<int>{1, 4} << u"{\"size\":1,\"tone\":\"red\"}"_s;
        // Row 3 was invalid and so never ticked. With " 12 " in place of "ten" it becomes valid
        // and is ticked last, and the value is kept as the number 12 without its blanks.
        QTest::newRow("a fixed number makes the row importable")
            << 3 << false << QStringList{u"importEditCf_size= 12 "_s, u"importEditCf_tone="_s} << true
            << QList<int>{0, 1, 4, 3} << u"{\"size\":12}"_s;
        // The key disappears from the custom fields instead of staying with an empty value. The
        // mobile typed here with brackets and spaces is checked at the end of the test as
        // "+37491000000". The row was ticked already and keeps its place.
        QTest::newRow("an emptied field loses its value")
            << 0 << false << QStringList{u"importEditCf_size="_s, u"importEdit_mobile=+374 (91) 000000"_s} << true
            << QList<int>{0, 1, 4} << u"{\"tone\":\"red\"}"_s;
    }
    void editsARow()
    {
        QFETCH(int, row);
        QFETCH(bool, untickFirst);
        QFETCH(QStringList, inputs);
        QFETCH(bool, valid);
        QFETCH(QList<int>, selected);
        QFETCH(QString, fields);
        openPage();
        processFile();
        if (untickFirst)
            setTick(row, false);
        QWidget *editor = openEditor(row);
        QVERIFY(editor);
        // The first name gets the focus when the editor opens; this may come a moment after the
        // editor is found, hence the wait.
        QTRY_COMPARE(QApplication::focusWidget(), editor->findChild<QLineEdit *>(u"importEdit_firstName"_s));
        // The text that could not be read as a number is kept and offered for correction, not lost
        // on reading.
        if (row == 3)
            QCOMPARE(editor->findChild<QLineEdit *>(u"importEditCf_size"_s)->text(), u"ten"_s);
        // Multiselect fields are kept as read, not edited here.
        QVERIFY(!editor->findChild<QLineEdit *>(u"importEditCf_tags"_s));
        for (const QString &input : inputs) {
            // The part before the first equals sign names the input and everything after it is the
            // text to type, so the text may itself be empty or contain another equals sign.
            auto *edit = editor->findChild<QLineEdit *>(input.section(u'=', 0, 0));
            QVERIFY2(edit, qPrintable(input));
            // Typing adds to what a field holds, so it is emptied first. For an input with no text
            // this clearing is the whole edit.
            edit->clear();
            QTest::keyClicks(edit, input.section(u'=', 1));
        }
        QTest::mouseClick(editor->findChild<QPushButton *>(u"importEditSave"_s), Qt::LeftButton);
        QTRY_VERIFY(!find(u"importRowEditor"_s));

        QCOMPARE(screen()->selected(), selected);
        QCOMPARE(tickable(row), valid);
        QCOMPARE(cell(row, 9), trKey(valid ? "importcsv.valid" : "importcsv.invalid"));
        QCOMPARE(dumped(screen()->rows().at(row).customFields), fields);
        if (row == 0 && valid)
            QCOMPARE(screen()->rows().at(0).mobile, u"+37491000000"_s);
    }

    void refusesTextInANumberField()
    {
        openPage();
        processFile();
        QWidget *editor = openEditor(0);
        QVERIFY(editor);
        auto *size = editor->findChild<QLineEdit *>(u"importEditCf_size"_s);
        size->clear();
        // A decimal comma is not taken as a number, so saving is refused with a message naming the
        // field.
        QTest::keyClicks(size, u"1,5"_s);
        // A second, acceptable change is made beside the bad one. It shows further down that
        // neither a refused save nor closing the editor lets part of an edit through to the row.
        editor->findChild<QLineEdit *>(u"importEdit_firstName"_s)->setText(u"Changed"_s);
        QTest::mouseClick(editor->findChild<QPushButton *>(u"importEditSave"_s), Qt::LeftButton);
        test::drainEvents();   // a closing editor would be gone by now
        auto *error = editor->findChild<QLabel *>(u"importEditCfError_size"_s);
        QVERIFY(error);
        QVERIFY(find(u"importRowEditor"_s) && error->isVisible());
        QVERIFY(error->text().endsWith(u"Size"_s));
        QCOMPARE(QApplication::focusWidget(), size);

        // Closing the editor another way keeps the row as it was.
        ModalRoute::of(editor)->reject();
        QTRY_VERIFY(!find(u"importRowEditor"_s));
        QCOMPARE(screen()->rows().at(0).firstName, u"Ann"_s);
        QCOMPARE(dumped(screen()->rows().at(0).customFields), u"{\"size\":1,\"tone\":\"red\"}"_s);
    }

    void savesTheSample_data()
    {
        QTest::addColumn<QString>("where");      // "file", "nowhere" (cannot be written) or "" (cancelled)
        QTest::newRow("saved") << u"file"_s;
        QTest::newRow("cannot be written") << u"nowhere"_s;
        QTest::newRow("cancelled") << QString();
    }
    void savesTheSample()
    {
        QFETCH(QString, where);
        openPage();
        // The first path has no extension, yet the file is looked for as sample.csv below, so the
        // page has to add the suffix. The last path lies in folders that do not exist, which makes
        // opening it for writing fail.
        savePath = where == u"file" ? files.filePath(u"sample"_s)
                   : where.isEmpty() ? QString()
                                     : files.filePath(u"missing/folder/sample.csv"_s);
        QTest::mouseClick(find<QPushButton>(u"importDownloadSample"_s), Qt::LeftButton);
        test::drainEvents();   // the answer of the save dialog has been acted on

        QFile saved(files.filePath(u"sample.csv"_s));
        if (where == u"file") {
            QVERIFY(saved.open(QIODevice::ReadOnly));
            const QByteArray bytes = saved.readAll();
            saved.close();
            // The file is removed because the data rows share one folder, and the other two check
            // that no sample.csv exists.
            QVERIFY(saved.remove());
            // One byte order mark, then the first quoted header cell (the
            // UTF-8 decoder would hide the mark, so the bytes are checked).
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF\""));
            // The three bytes of the mark are cut off before decoding, so the text begins with the
            // header's first quote.
            const QString text = QString::fromUtf8(bytes.sliced(3));
            QVERIFY(text.startsWith(u"\"Անուն\","_s));
            QVERIFY(text.contains(u",\"Size\",\"Tone\",\"Tags\"\n"_s));
            // Two line ends: the header and one example row, each closed by its own.
            QCOMPARE(text.count(u'\n'), 2);
            QTRY_COMPARE(snack(), trKey("importcsv.sampleSaved"));
        } else {
            QVERIFY(!saved.exists());
            QVERIFY(snack().isEmpty());
        }
        auto *shown = find<QPlainTextEdit>(u"importSampleText"_s);
        // The sample is shown as text just when writing failed. A cancelled dialog brings neither
        // this text nor a message.
        QCOMPARE(shown != nullptr, where == u"nowhere");
        if (shown) {
            QVERIFY(shown->isReadOnly());
            QVERIFY(shown->toPlainText().contains(u"\"Director\",\"VIP\",\"42\""_s));
        }
        savePath.clear();
    }

    void warnsAboutTheEncodingAndClears()
    {
        openPage();
        // Question marks where letters should be bring up the warning, but the row is still read
        // and can be reviewed.
        processFile("Name,Phone\n???? ??????,091\n");
        QVERIFY(find(u"importEncodingWarning"_s)->isVisible());
        QCOMPARE(screen()->rows().size(), 1);

        QTest::mouseClick(find<QToolButton>(u"importClearFile"_s), Qt::LeftButton);
        QVERIFY(screen()->rows().isEmpty() && screen()->selected().isEmpty());
        QVERIFY(!find(u"importEncodingWarning"_s)->isVisible());
        QVERIFY(!find<QPushButton>(u"importProcess"_s)->isEnabled());
        QCOMPARE(find<QToolButton>(u"importDropZone"_s)->text(), trKey("importcsv.dropOrClick"));

        // A header without rows counts as nothing to import: a message appears and no review
        // opens.
        processFile("Name,Phone\n");
        QTRY_COMPARE(snack(), trKey("importcsv.emptyOrBad"));
        QVERIFY(screen()->rows().isEmpty());
    }

    void importButtonFollowsTheView_data()
    {
        QTest::addColumn<ContactsView>("view");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("offered");
        const QString contacts = u"contacts.import"_s;
        const QString customers = u"customers.import"_s;
        QTest::newRow("all contacts, contacts right") << ContactsView::all << QStringList{contacts} << true;
        QTest::newRow("all contacts, customers right") << ContactsView::all << QStringList{customers} << false;
        QTest::newRow("customers, customers right") << ContactsView::customers << QStringList{customers} << true;
        QTest::newRow("customers, contacts right") << ContactsView::customers << QStringList{contacts} << false;
        // The leads view does not offer the import, even with both rights.
        QTest::newRow("leads, both rights") << ContactsView::leads << QStringList{contacts, customers} << false;
    }
    void importButtonFollowsTheView()
    {
        QFETCH(ContactsView, view);
        QFETCH(QStringList, permissions);
        QFETCH(bool, offered);
        // The rights are given before the list is created.
        signInWith(permissions);
        ContactsScreen *list = openListOnPage2(view);
        QVERIFY(list);
        auto *button = find<QPushButton>(u"contactsImport"_s);
        QVERIFY(button);
        // Asked relative to the window, so the answer depends on the button and its parents below
        // the window.
        QCOMPARE(button->isVisibleTo(window.get()), offered);
        if (!offered)
            return;
        QCOMPARE(button->accessibleName(), trKey("contacts.importCsv"));

        // Customers are imported as customers, every other view imports leads.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(screen());
        QCOMPARE(screen()->isLead(), view != ContactsView::customers);
    }

    void listReloadsItsFirstPageAfterAnImport_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<QList<int>>("pages");   // the list requests, in order
        // The list is on page 2 when the import starts. Success brings a further request for page
        // 1, while leaving the page brings none and keeps the list on page 2.
        QTest::newRow("imported") << true << QList<int>{1, 2, 1};
        QTest::newRow("left") << false << QList<int>{1, 2};
    }
    void listReloadsItsFirstPageAfterAnImport()
    {
        QFETCH(bool, import);
        QFETCH(QList<int>, pages);
        server->onJson(POST, kBulkPath, test::j(R"({"success": true})"));
        signInWith({u"contacts.import"_s});
        ContactsScreen *list = openListOnPage2(ContactsView::all);
        QVERIFY(list);
        QTest::mouseClick(find<QPushButton>(u"contactsImport"_s), Qt::LeftButton);
        QTRY_VERIFY(screen());
        // The page was opened by the list's button and not by openPage, so the wait for the
        // definitions is repeated here.
        QTRY_COMPARE(find(u"importColumns"_s)->findChildren<QLabel *>().size(), 11);
        processFile();
        if (import) {
            QTest::mouseClick(find<QPushButton>(u"importSubmit"_s), Qt::LeftButton);
            answer(true);
            QTRY_COMPARE(server->requestsTo(POST, kBulkPath).size(), 1);
        } else {
            QTest::mouseClick(find<QToolButton>(u"importBack"_s), Qt::LeftButton);
        }
        QTRY_VERIFY(!screen());
        test::drainEvents();   // the list has heard how the page closed
        // The first drain lets the list start its reload, if there is to be one. Then both the
        // list and the replies have to be at rest, and the second drain delivers what is left, so
        // that an extra or missing request shows in the comparison.
        QTRY_VERIFY(!list->isLoading() && taken->pending(GET, kContactsPath) == 0);
        test::drainEvents();
        QCOMPARE(listedPages(), pages);
        QCOMPARE(list->page(), pages.last());
    }

    void readsALargeFileWithTheWindowResponsive()
    {
        openPage();
        int ticks = 0;
        QTimer ticker;
        // The timer fires from the window's event loop, so its count shows whether the loop kept
        // running. Reading in the window's own thread would hold it back until the rows were
        // there.
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(10);
        processFile(largeFile(kLargeRows));
        // Still reading when the click returns: the rows come later, meanwhile
        // the progress shows and the button waits.
        auto *progress = find<QProgressBar>(u"importProgress"_s);
        QVERIFY(progress && progress->isVisible());
        QVERIFY(!progress->accessibleName().isEmpty());
        QVERIFY(!find<QPushButton>(u"importProcess"_s)->isEnabled());
        QVERIFY(screen()->rows().isEmpty());
        // The wait is far longer than the default one, as the whole file has to be read and
        // checked.
        QTRY_COMPARE_WITH_TIMEOUT(screen()->rows().size(), kLargeRows, 60000);
        // A low bound on purpose: it proves that the loop turned during the reading without
        // depending on the speed of the machine.
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        QVERIFY(!progress->isVisible());
        QCOMPARE(screen()->selected().size(), kLargeRows);
        QCOMPARE(cell(kLargeRows - 1, 1), QString(u"Ann"_s + QString::number(kLargeRows - 1)));
        QCOMPARE(cell(0, 4), u"+37410111111"_s);
    }

    // A file past the size limit is refused before it is read, one with a row
    // past the width limit when it is processed; each says which limit, the
    // file stays as it was and the next file reads as always.
    void refusesFilesPastTheLimits()
    {
        openPage();
        // chooseFile is not used here, because it waits for the file's name to appear and a
        // refused file does not get that far.
        openPath = files.filePath(u"huge.csv"_s);
        QFile huge(openPath);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        huge.write("First,Last\r\nAnn,Bee\r\n");
        // Growing the file by resize reaches one byte past the limit without writing the content
        // out.
        QVERIFY(huge.resize(csv_import::kMaxFileBytes + 1));
        huge.close();
        // Taken after closing, so it covers the test's own writing and a later difference would
        // mean the page had changed the file.
        const QDateTime written = QFileInfo(openPath).lastModified();
        QTest::mouseClick(find<QToolButton>(u"importDropZone"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(), i18n::trv(u"importcsv.tooLarge"_s, {{u"mb"_s, u"32"_s}}));
        QCOMPARE(find<QToolButton>(u"importDropZone"_s)->text(), trKey("importcsv.dropOrClick"));
        QCOMPARE(QFileInfo(openPath).size(), csv_import::kMaxFileBytes + 1);
        QCOMPARE(QFileInfo(openPath).lastModified(), written);
        // The bar is dismissed so that the next message is not looked for while this one still
        // shows.
        SnackBar::current(window.get())->dismiss();

        // A row with n separators has n + 1 cells, so this one is a single cell past the limit:
        // with the 1000 named in the message, 1001 cells.
        processFile("First,Email\r\nAnn" + QByteArray(csv_import::kMaxCellsPerRow, ',') + "\r\n");
        QTRY_COMPARE(snack(), i18n::trv(u"importcsv.tooWide"_s, {{u"n"_s, u"1000"_s}}));
        QVERIFY(screen()->rows().isEmpty());
        // The file was accepted when chosen and refused when processed, so it stays chosen and the
        // button stays usable.
        QVERIFY(find<QPushButton>(u"importProcess"_s)->isEnabled());
        SnackBar::current(window.get())->dismiss();

        processFile();
        QTRY_COMPARE(screen()->rows().size(), 5);
        QVERIFY(server->requestsTo(POST, kBulkPath).isEmpty());
    }

    // A pipe, a device or a folder picked is refused at once with a word on
    // what it is, the window never waiting on it; a file afterwards reads as always.
    void refusesWhatIsNotARegularFile_data() { test::notAFileRows(); }
    void refusesWhatIsNotARegularFile()
    {
        QFETCH(test::NotAFile, kind);
        // An empty path means that this kind cannot be made on the platform, and the row is
        // skipped before a page is opened.
        openPath = test::notAFile(files, kind);
        if (openPath.isEmpty())
            QSKIP("the platform has none");
        openPage();
        QTest::mouseClick(find<QToolButton>(u"importDropZone"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(), i18n::trv(u"common.notAFile"_s, {{u"name"_s, QFileInfo(openPath).fileName()}}));
        QCOMPARE(find<QToolButton>(u"importDropZone"_s)->text(), trKey("importcsv.dropOrClick"));
        SnackBar::current(window.get())->dismiss();
        processFile();
        QTRY_COMPARE(screen()->rows().size(), 5);
    }

    void leavingOrClearingWhileReadingDropsTheResult_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("back") << u"importBack"_s;
        QTest::newRow("clear file") << u"importClearFile"_s;
    }
    void leavingOrClearingWhileReadingDropsTheResult()
    {
        QFETCH(QString, button);
        openPage();
        // Becomes null by itself when the page is destroyed, so the test can watch this very page
        // go without touching a deleted object.
        QPointer<ContactsImportCsvScreen> shown = screen();
        processFile(largeFile(kLargeRows));
        QVERIFY(find<QProgressBar>(u"importProgress"_s)->isVisible());
        QTest::mouseClick(find<QToolButton>(button), Qt::LeftButton);
        if (button == u"importBack") {
            QTRY_VERIFY(!shown);
            // The reading, told to stop, ends and delivers to nobody.
            QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
            test::drainEvents();
            return;
        }
        // Clearing takes effect in the click itself: the progress is gone and the process button
        // is back, although the reading may still be ending in its thread.
        QVERIFY(!find<QProgressBar>(u"importProgress"_s)->isVisible());
        QVERIFY(find<QPushButton>(u"importProcess"_s)->isVisible());
        // The reading, told to stop, has ended and what it sent back has been delivered.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        // The pool is waited for first and the events drained second. In the other order a late
        // result could still arrive after the checks below and go unnoticed.
        test::drainEvents();
        QVERIFY(screen()->rows().isEmpty());
        QCOMPARE(find<QToolButton>(u"importDropZone"_s)->text(), trKey("importcsv.dropOrClick"));
        // A small file afterwards reads as always.
        processFile();
        QCOMPARE(screen()->rows().size(), 5);
    }

    void leavesWithoutImporting()
    {
        openPage(u"customer"_s);
        QCOMPARE(find<QLabel>(u"importTitle"_s)->text(), trKey("importcsv.titleCustomer"));
        processFile();
        QTest::mouseClick(find<QToolButton>(u"importBack"_s), Qt::LeftButton);
        // Leaving by the back button ends the task normally with false, which is the value that
        // tells the opener that nothing was imported.
        const auto outcome = test::await(std::move(*page));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, false);
        QVERIFY(server->requestsTo(POST, kBulkPath).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated
// meta-object code is included at the end, after the full definition.
KELO_TEST_MAIN(TestContactsImport)
#include "test_contacts_import.moc"
