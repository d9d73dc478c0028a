// The call detail sheet over its CallArea: its analysis in its three forms,
// the transcript save, both reprocess requests, the task dialog, delete and
// reload, the recording's name and folder, and buttons held while their
// request runs.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/calls/call_area.h"
#include "i18n/i18n.h"
#include "screens/calls/call_detail_sheet.h"
#include "ui/file_dialogs.h"
#include "utils/detached.h"
#include "widgets/web_preview.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// Detail path of the one call these tests use; the 5 must match the id in the rows passed to
// openSheet(), because the scripted replies and the request checks are both keyed on this path.
const QString kCall = u"/api/v1/calls/5"_s;
// The rights init() signs in with, so the sheet's actions are there to be pressed; the last test
// signs in again without them.
const QStringList kAll{u"calls.transcript.edit"_s, u"calls.ai.reprocess"_s, u"calls.create_task"_s, u"calls.delete"_s,
                       u"calls.download"_s, u"calls.link_contact"_s};

// Name last offered to the save dialog. It sits at file scope because fakeSave() is a plain
// function with no access to the test object.
QString proposedName;
// Stands in for the save dialog: it records the proposed name and returns no path, as Qt's own
// save dialog does on cancel. No test therefore depends on where a file would be saved.
QString fakeSave(QWidget *, const QString &, const QString &fileName, const QString &)
{
    proposedName = fileName;
    return {};
}

// URLs handed to the opener that init() installs, collected instead of being launched on the
// desktop.
QList<QUrl> opened;

} // namespace

// Each test scripts the fake server's replies, opens the sheet with openSheet(), presses buttons
// by object name, then checks the requests sent and how often the CallArea reported a change. One
// object runs all the tests, so init() resets whatever a previous run left behind.
class TestCallsDetail : public QObject, test::ScreenFixture
{
    Q_OBJECT

    int changes_ = 0;
    // Owned here, while the sheet gets only a bare pointer, so it has to outlive the sheet.
    std::unique_ptr<CallArea> call_;

    // Opens the sheet on a call built from a list row and a detail object, and returns once the
    // sheet is found. The default row has a caller number and a recording; an empty detail object
    // is enough for tests that need only the buttons.
    void openSheet(const Json &detail, const QByteArray &row = R"({"id": 5, "direction": "inbound", "phone_from": "+37491112233",
                   "call_status": "completed", "call_recording_url": "x"})")
    {
        call_ = std::make_unique<CallArea>(CallItem::fromJson(test::j(row)), CallDetail::fromJson(detail));
        // Connected before the sheet opens so that no change is missed. Tests wait on this count
        // as the sign that an action has finished.
        connect(call_.get(), &CallArea::callChanged, this, [this] { ++changes_; });
        utils::detached(call_detail::open(window.get(), call_.get()), "test sheet");
        QTRY_VERIFY(inRoute(u"callDetailSheet"_s));
    }

    // Searches the visible routes from the last one back, so a dialog opened over the sheet is
    // looked through before the sheet itself. A name missing from the dialog is still found in the
    // sheet below; null means no visible route has it.
    template <typename W>
    W *inTopRoute(const QString &name) const
    {
        const QList<ModalRoute *> all = window->findChildren<ModalRoute *>();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if ((*it)->isVisible()) {
                if (W *w = (*it)->findChild<W *>(name))
                    return w;
            }
        }
        return nullptr;
    }

    // Waits for the button to exist, since a dialog may still be opening, but not for it to be
    // enabled: click() on a disabled button does nothing.
    void press(const QString &name) { QTRY_VERIFY(inTopRoute<QAbstractButton>(name)); inTopRoute<QAbstractButton>(name)->click(); }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(signIn(u"staff"_s, kAll));
        QVERIFY(showWindow(QSize(1200, 900)));
        // These outlive a single run, and data-driven tests run init() again for every row; a
        // leftover count would satisfy the next wait too early.
        changes_ = 0;
        proposedName.clear();
        opened.clear();
        file_dialogs::setSaveDialog(fakeSave);
        web_preview::setUrlOpener([](const QUrl &url) { opened << url; return true; });
    }

    void cleanup()
    {
        endClient();
        // Freed only after endClient(), because the sheet was given a bare pointer to it.
        call_.reset();
        file_dialogs::setSaveDialog({});
        web_preview::setUrlOpener({});
    }

    void analysisForms_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<bool>("rows");
        QTest::newRow("object") << QByteArray(R"({"ai_analysis": {"sentiment": "positive", "sentiment_score": 0.8, "customer_satisfaction": 7,
            "intent": "price_request", "urgency": "high"}})") << true;
        // Here the analysis is a string that itself contains JSON: the inner dump() makes the
        // text, and the outer one escapes it into the detail document.
        Json asText = Json::object();
        asText["ai_analysis"] = test::j(R"({"sentiment": "positive", "sentiment_score": 0.8, "customer_satisfaction": 7,
            "intent": "price_request", "urgency": "high"})").dump();
        QTest::newRow("JSON text") << QByteArray::fromStdString(asText.dump()) << true;
        QTest::newRow("plain text") << QByteArray(R"({"ai_analysis": "Caller wants a quote"})") << false;
    }
    void analysisForms()
    {
        QFETCH(QByteArray, detail);
        QFETCH(bool, rows);
        openSheet(test::j(detail));
        auto *sentiment = inRoute<QLabel>(u"callAi_calls.aiSentiment"_s);
        auto *plain = inRoute<QLabel>(u"callAnalysisText"_s);
        // The two views exclude each other: parsed analysis gives labelled rows and no text label,
        // plain text the reverse.
        QCOMPARE(bool(sentiment), rows);
        QCOMPARE(bool(plain), !rows);
        if (rows) {
            // Codes read as words of the reader's language, not as the server wrote them.
            QCOMPARE(sentiment->text(), i18n::tr("calls.sentiment.positive") + u" (0.8)"_s);
            // The satisfaction number is shown out of ten, so 7 reads "7/10".
            QCOMPARE(inRoute<QLabel>(u"callAi_calls.aiSatisfaction"_s)->text(), u"7/10"_s);
            QCOMPARE(inRoute<QLabel>(u"callAi_calls.aiUrgency"_s)->text(), i18n::tr("calls.priority.high"));
            // Intent is compared with a fixed string, not a translation: "price_request" becomes
            // "Price request", with the underscore turned into a space and the first letter
            // raised.
            QCOMPARE(inRoute<QLabel>(u"callAi_calls.aiIntent"_s)->text(), u"Price request"_s);
        } else {
            QCOMPARE(plain->text(), u"Caller wants a quote"_s);
        }
    }

    void transcriptIsSavedUntrimmed()
    {
        server->onJson(PUT, kCall + u"/transcript"_s, test::envelope(Json::object()));
        openSheet(test::j(R"({"transcript_text": "Hello"})"));
        auto *edit = inRoute<QPlainTextEdit>(u"callTranscriptEdit"_s);
        edit->setPlainText(u"  Hello there \n"_s);
        press(u"callSaveTranscript"_s);
        // The change is reported after the save, so once the count reaches 1 the request body is
        // there to read.
        QTRY_COMPARE(changes_, 1);
        // The leading spaces and the trailing space and newline must arrive exactly as typed.
        QCOMPARE(lastBody(PUT, kCall + u"/transcript"_s), test::j(R"({"transcript_text": "  Hello there \n"})"));
    }

    void reprocessAsksThenSendsItsSteps_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("body");
        // The two buttons share one endpoint and differ only in the steps: fetching again puts
        // "download" before the same two.
        QTest::newRow("again") << u"callReprocess"_s << QByteArray(R"({"steps": ["transcribe", "analyze"]})");
        QTest::newRow("fetch again") << u"callRedownload"_s << QByteArray(R"({"steps": ["download", "transcribe", "analyze"]})");
    }
    void reprocessAsksThenSendsItsSteps()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, body);
        server->onJson(POST, kCall + u"/reprocess"_s, test::envelope(Json::object()));
        openSheet(Json::object());
        press(button);
        // Nothing goes before the question is answered.
        QTRY_VERIFY(dialog());
        // Checked while the question is already on screen, so an early request would show up here.
        QVERIFY(requests(POST, kCall + u"/reprocess"_s).isEmpty());
        press(u"appDialogConfirm"_s);
        QTRY_COMPARE(changes_, 1);
        QCOMPARE(lastBody(POST, kCall + u"/reprocess"_s), test::j(body));
    }

    void createTaskProposesAndSends_data()
    {
        QTest::addColumn<bool>("pickDate");
        QTest::newRow("without a due date") << false;
        QTest::newRow("with a due date") << true;
    }
    void createTaskProposesAndSends()
    {
        QFETCH(bool, pickDate);
        server->onJson(POST, kCall + u"/create-task"_s, test::envelope(Json::object()));
        openSheet(test::j(R"({"summary": "Wants oak tables"})"));
        press(u"callCreateTask"_s);
        QTRY_VERIFY(inTopRoute<QLineEdit>(u"callTaskTitle"_s));
        // The proposed title joins the translated calls label and the caller's number from the
        // row; the description comes from the call's summary.
        QCOMPARE(inTopRoute<QLineEdit>(u"callTaskTitle"_s)->text(), i18n::tr("nav.comms.calls") + u": +37491112233"_s);
        QCOMPARE(inTopRoute<QPlainTextEdit>(u"callTaskDescription"_s)->toPlainText(), u"Wants oak tables"_s);
        press(u"callTaskPriority_high"_s);
        QString due;
        if (pickDate) {
            press(u"callTaskDue"_s);
            // Confirming the picker without choosing a day gives today's date, which the body must
            // carry as year-month-day.
            press(u"pickerOk"_s);
            QTRY_VERIFY(inTopRoute<QPushButton>(u"callTaskDue"_s)->text() != u"—"_s);
            due = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        }
        press(u"callTaskCreate"_s);
        QTRY_COMPARE(requests(POST, kCall + u"/create-task"_s).size(), 1);
        // The whole body is compared, so without a picked date "due_date" must be absent, not
        // empty or null. The title is filled in below because it depends on the language.
        Json expected = test::j(R"({"title": "", "description": "Wants oak tables", "priority": "high"})");
        expected["title"] = QString(i18n::tr("nav.comms.calls") + u": +37491112233"_s);
        if (pickDate)
            expected["due_date"] = due;
        QCOMPARE(lastBody(POST, kCall + u"/create-task"_s), expected);
        // Creating a task leaves the call itself unchanged, so no change is reported, unlike
        // saving the transcript, reprocessing or deleting.
        QCOMPARE(changes_, 0);
    }

    // The task's form stays open through a refusal, with what was typed.
    void aRefusedTaskKeepsItsForm()
    {
        server->onJson(POST, kCall + u"/create-task"_s, test::failure("Title too long"), 422);
        openSheet(Json::object());
        press(u"callCreateTask"_s);
        QTRY_VERIFY(inTopRoute<QLineEdit>(u"callTaskTitle"_s));
        // Differs from the proposed title, so a form rebuilt with its defaults after the refusal
        // would fail the check below.
        inTopRoute<QLineEdit>(u"callTaskTitle"_s)->setText(u"Send the oak quote"_s);
        press(u"callTaskCreate"_s);
        QTRY_COMPARE(snack(), u"Title too long"_s);
        QVERIFY(inTopRoute<QLineEdit>(u"callTaskTitle"_s));
        QCOMPARE(inTopRoute<QLineEdit>(u"callTaskTitle"_s)->text(), u"Send the oak quote"_s);
        QVERIFY(inTopRoute<QPushButton>(u"callTaskCreate"_s)->isEnabled());
        press(u"callTaskCancel"_s);
        QTRY_VERIFY(!inTopRoute<QLineEdit>(u"callTaskTitle"_s));
        // Cancelling must also give back the sheet's own button, which is held for as long as the
        // task form is open.
        QTRY_VERIFY(inRoute<QPushButton>(u"callCreateTask"_s)->isEnabled());
        QCOMPARE(requests(POST, kCall + u"/create-task"_s).size(), 1);
    }

    // A second press while a request runs would send it twice.
    void actionsHoldTheirButtonWhileRunning_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");   // what the question before the request needs; empty: none
        QTest::newRow("reprocess") << u"callReprocess"_s << POST << kCall + u"/reprocess"_s << u"appDialogConfirm"_s;
        QTest::newRow("create task") << u"callCreateTask"_s << POST << kCall + u"/create-task"_s << u"callTaskCreate"_s;
        // Delete asks nothing first, so its answer is empty and the request leaves on the first
        // press.
        QTest::newRow("delete") << u"callDelete"_s << DELETE << kCall << QString();
    }
    void actionsHoldTheirButtonWhileRunning()
    {
        QFETCH(QString, button);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, answer);
        // The held reply keeps the request running until release(), which gives the test time to
        // look at the button in between.
        server->on(method, path, test::ScriptedReply::json(test::envelope(Json::object())).held());
        openSheet(Json::object());
        // A QPointer turns null when its button is destroyed, as can happen when a delete closes
        // the sheet, so the last check can test it safely.
        QPointer<QAbstractButton> held = inRoute<QAbstractButton>(button);
        press(button);
        if (!answer.isEmpty())
            press(answer);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(!held->isEnabled());
        // The second press happens while the reply is still held; the count of 1 after the release
        // shows that it sent nothing.
        held->click();
        QVERIFY(server->release(method, path));
        QVERIFY(taken->waitFor(method, path, 1));
        QCOMPARE(requests(method, path).size(), 1);
        // Given back once the reply came, unless the sheet closed with the call.
        if (method != DELETE)
            QTRY_VERIFY(held && held->isEnabled());
    }

    void deleteGoesAtOnceAndCloses()
    {
        server->onJson(DELETE, kCall, test::envelope(Json::object()));
        openSheet(Json::object());
        press(u"callDelete"_s);
        QTRY_COMPARE(changes_, 1);
        QCOMPARE(requests(DELETE, kCall).size(), 1);
        // Passes whether the closed sheet is already gone or merely hidden.
        QTRY_VERIFY(!inRoute(u"callDetailSheet"_s) || !route()->isVisible());
    }

    void recordingsAreNamedByTheirType_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("extension");
        // The extension follows the reply's content type: "audio/x-wav" gives call_5.wav and
        // "audio/mpeg" gives call_5.mp3.
        QTest::newRow("wav") << QByteArray("audio/x-wav") << u"wav"_s;
        QTest::newRow("mpeg") << QByteArray("audio/mpeg") << u"mp3"_s;
    }
    void recordingsAreNamedByTheirType()
    {
        QFETCH(QByteArray, type);
        QFETCH(QString, extension);
        // This one script answers both the download and the later play request, and each is held
        // until it is released.
        server->on(GET, kCall + u"/recording"_s, test::ScriptedReply::raw("RIFF....", 200, type).held());
        openSheet(Json::object());
        press(u"callDownload"_s);
        // Held while its request runs.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(!inRoute<QPushButton>(u"callDownload"_s)->isEnabled());
        QVERIFY(server->release(GET, kCall + u"/recording"_s));
        QTRY_COMPARE(proposedName, u"call_5."_s + extension);
        QCOMPARE(requests(GET, kCall + u"/recording"_s).first().queryValue(u"attachment"_s), u"1"_s);
        // The fake dialog returned no path, so this also shows that the button comes back when
        // nothing is saved.
        QTRY_VERIFY(inRoute<QPushButton>(u"callDownload"_s)->isEnabled());

        press(u"callPlay"_s);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kCall + u"/recording"_s));
        QTRY_COMPARE(opened.size(), 1);
        const QFileInfo file(opened.first().toLocalFile());
        QCOMPARE(file.fileName(), u"call_5."_s + extension);
        // Playing writes the recording to a folder under the temp directory and opens that local
        // file. Only the start of the folder's name is checked.
        QVERIFY(file.absolutePath().startsWith(QDir::tempPath() + u"/kelo_rec"_s));
        // Download asks with attachment=1, while play must leave that parameter out.
        QVERIFY(!requests(GET, kCall + u"/recording"_s).last().hasQuery(u"attachment"_s));
    }

    void withoutRightsOrRecordingOnlyTheFieldsShow()
    {
        // Replaces the session from init() with one that is given no rights; the row below also
        // has no recording URL.
        QVERIFY(signIn(u"staff"_s));
        openSheet(Json::object(), R"({"id": 5, "call_status": "busy"})");
        // Checked first, so the absences below are read from a sheet that has really been filled.
        QVERIFY(inRoute(u"callNoRecording"_s));
        for (const char *name : {"callTranscript", "callLink", "callDelete", "callCreateTask", "callPlay"})
            QVERIFY2(!inRoute(QString::fromLatin1(name)), name);
    }
};

KELO_TEST_MAIN(TestCallsDetail)
#include "test_calls_detail.moc"
