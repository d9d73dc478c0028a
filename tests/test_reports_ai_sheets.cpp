// The AI create sheet (template groups, prompt, hand-over to the caller) and
// the AI edit sheet (server conversation beside a rebuilt preview).
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "widgets/ai_sheets.h"
#include "theme.h"
#include "ui/hover_feedback.h"

#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using test::shownChild;
using test::shownChildren;

namespace {

// The server sees full paths, while the sheet and ApiClient::get() are given the part after
// "/api/v1". A path changed here must be changed there too.
const QString kHistory = u"/api/v1/things/4/ai-history"_s;
const QString kUpdate = u"/api/v1/things/4/ai-update"_s;
const QString kPreview = u"/api/v1/things/4/preview"_s;
// The edit sheet shows this line for every assistant message, whatever wording the server stored.
const QString kAssistant = u"Updated, see the preview"_s;

// What the create sheet's caller saw and answers.
struct Submits {
    // One entry for each submit that reached the caller, so a submit the sheet held back shows as
    // a missing entry.
    QStringList prompts;
    bool answer = false;
    bool held = false;   // the answer waits until the test lets it go
};

// Both parameters are taken by value because the coroutine goes on after the call has returned.
// The prompt is noted before the wait, so a held submit already counts. Sleeping in short steps
// keeps the event loop running, so the test can look at the busy sheet and then clear held.
QCoro::Task<bool> answerSubmit(std::shared_ptr<Submits> submits, QString prompt)
{
    submits->prompts.append(prompt);
    while (submits->held)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return submits->answer;
}

// The sheet's result, once it has closed.
struct Outcome {
    // Kept apart from the prompt because a sheet dismissed without a submit also closes, with no
    // prompt to give.
    bool closed = false;
    std::optional<QString> prompt;
};

// Runs until the sheet is up and resumes when it closes. The prompt is stored before closed is
// set, so a test that sees closed may read the prompt.
QCoro::Task<> openCreate(QWidget *window, std::shared_ptr<Submits> submits, std::shared_ptr<Outcome> outcome)
{
    // Two sizes of group on purpose: one template is applied at once, four open a list to choose
    // from.
    const QList<AiTemplateGroup> groups = {
        {u"customers"_s, u"people_outline"_s, QColor::fromRgb(0x3B82F6), {u"top_customers"_s}},
        {u"sales"_s, u"show_chart"_s, QColor::fromRgb(0x10B981),
         {u"monthly_sales"_s, u"revenue_trend"_s, u"daily_sales"_s, u"top_products"_s}},
    };
    // The lambda is not a coroutine itself; it passes its capture on to answerSubmit(), which
    // keeps a copy of its own across the waits.
    const AiSubmit submit = [submits](QString prompt) { return answerSubmit(submits, prompt); };
    // "rpt" is the start of the translation keys: "rpt.sales" names a group,
    // "rpt.sales.revenue_trend" a template, and "rpt.sales.revenue_trend.t" the text put into the
    // prompt.
    outcome->prompt = co_await ai_sheets::showAiCreateSheet(window, groups, u"rpt"_s, submit, u"New report"_s,
                                                            u"Describe the report"_s);
    outcome->closed = true;
}

// The preview: the text GET kPreview returns, as a label.
QCoro::Task<std::unique_ptr<QWidget>> buildPreview()
{
    // Read anew at every call, so a reply scripted between two builds shows as a different text.
    const Json reply = co_await ApiClient::instance().get(u"/things/4/preview"_s);
    auto label = std::make_unique<QLabel>(models::textAt(reply, "data"));
    // previewText() tells a finished preview from an error label by this name.
    label->setObjectName(u"previewText"_s);
    co_return label;
}

} // namespace

// The create sheet tests go through openCreateSheet(), which leaves a coroutine waiting for the
// sheet's result; Submits and Outcome are shared with it and show what it handed over and how it
// ended. The edit sheet tests place an AiChatSheet straight into the window and steer it by the
// replies for the history, the update and the preview. The helpers read widgets by object name, so
// renaming one in the sheets breaks them here.
class TestReportsAiSheets : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::shared_ptr<Submits> submits;
    std::shared_ptr<Outcome> outcome;
    std::optional<QCoro::Task<>> sheetTask;
    // Null except in the edit sheet tests; bubbles() and typeAndEnter() need it set.
    AiChatSheet *chat = nullptr;

    // Looked up at every use, since the sheet is gone once it closes. prompt() and the group
    // helpers need an open sheet.
    AiCreateSheet *createSheet() const { return inRoute<AiCreateSheet>(u"aiCreateSheet"_s); }
    QPlainTextEdit *prompt() const { return createSheet()->findChild<QPlainTextEdit *>(u"aiCreatePrompt"_s); }

    [[nodiscard]] bool openCreateSheet()
    {
        if (!showWindow(QSize(1000, 800)))
            return false;
        // New shared state for each opening, so results from an earlier test cannot be mistaken
        // for this one's.
        submits = std::make_shared<Submits>();
        outcome = std::make_shared<Outcome>();
        sheetTask.emplace(openCreate(window.get(), submits, outcome));
        return QTest::qWaitFor([this] { return createSheet() && createSheet()->isVisible(); });
    }

    // Null while the template list covers the groups; tests use that to tell which of the two
    // views is shown.
    QPushButton *group(const QString &key) const
    {
        for (QPushButton *b : shownChildren<QPushButton>(createSheet(), u"aiGroup"_s)) {
            if (b->property("groupKey").toString() == key)
                return b;
        }
        return nullptr;
    }

    // Titles in the order shown, and an empty list when the groups are in front.
    QStringList templateRows() const
    {
        QStringList titles;
        for (QWidget *row : shownChildren<QWidget>(createSheet(), u"aiTemplate"_s))
            titles.append(row->accessibleName());
        return titles;
    }

    void create() { createSheet()->findChild<QPushButton *>(u"aiCreateSubmit"_s)->click(); }

    // The edit sheet in the window, with the history reply given.
    [[nodiscard]] bool openChat(const Json &history, bool holdHistory = false)
    {
        // The replies are scripted before the sheet exists, so they are ready for its first
        // requests.
        const test::ScriptedReply historyReply = test::ScriptedReply::json(history);
        server->on(GET, kHistory, holdHistory ? historyReply.held() : historyReply);
        server->onJson(GET, kPreview, test::envelope("Report v1"));
        if (!showWindow(QSize(900, 800)))
            return false;
        chat = place(new AiChatSheet(u"Edit with AI — Sales"_s, u"/things/4/ai-history"_s, u"/things/4/ai-update"_s,
                                     kAssistant, [] { return buildPreview(); }));
        // The wait covers the preview and not the history, which may be held. Tests that need the
        // conversation wait for the send button to be enabled.
        return QTest::qWaitFor([this] { return !chat->isPreviewLoading(); });
    }

    // The bubbles shown: text and the side it sits on.
    QStringList bubbles() const
    {
        QStringList shown;
        for (QLabel *bubble : shownChildren<QLabel>(chat, u"aiBubble"_s)) {
            // The thinking indicator uses the same kind of label but is no message.
            if (bubble->parentWidget()->objectName() == u"aiThinking")
                continue;
            // QRect::right() is the last pixel inside: in a parent 300 wide, a bubble flush with
            // the edge ends at 299, and 298 still counts as right.
            const bool right = bubble->geometry().right() >= bubble->parentWidget()->width() - 2;
            shown.append((right ? u"R "_s : u"L "_s) + bubble->text());
        }
        return shown;
    }

    void typeAndEnter(const QString &text)
    {
        auto *input = chat->findChild<QLineEdit *>(u"aiChatInput"_s);
        input->setText(text);
        QTest::keyClick(input, Qt::Key_Return);
    }

    // The preview in its tab, also while another tab is in front.
    QString previewText() const
    {
        // While neither a finished preview nor an error is shown, the result is an empty string.
        // The "error: " prefix keeps a failure from passing as preview text.
        const QList<QLabel *> shown = shownChildren<QLabel>(chat->findChild<QStackedWidget *>(u"aiPreviewStack"_s));
        for (QLabel *label : shown) {
            if (label->objectName() == u"previewText")
                return label->text();
            if (label->objectName() == u"aiPreviewError")
                return u"error: "_s + label->text();
        }
        return QString();
    }

private Q_SLOTS:
    // Labels are compared with English texts and the error colour with the palette, so language
    // and theme are fixed once for the whole run.
    void initTestCase() { useEnglishLight(this); }

    void init() { startClient(); }

    void cleanup()
    {
        // The pointer is dropped before the client and its window are taken down, so it is not
        // left pointing at a deleted sheet.
        chat = nullptr;
        endClient();
        sheetTask.reset();
    }

    void groupButtons()
    {
        QVERIFY(openCreateSheet());
        // A group with a single template carries no count.
        QVERIFY(!group(u"customers"_s)->findChild<QLabel *>(u"aiGroupCount"_s));
        QCOMPARE(group(u"sales"_s)->findChild<QLabel *>(u"aiGroupCount"_s)->text(), u"4 »"_s);
        QCOMPARE(group(u"sales"_s)->findChild<QLabel *>(u"aiGroupLabel"_s)->text(), i18n::tr("rpt.sales"));

        // Opening a group and going back again must leave the typed words as they are; only
        // picking a template replaces them.
        prompt()->setPlainText(u"my own words"_s);
        group(u"sales"_s)->click();
        QTRY_COMPARE(templateRows(), (QStringList{i18n::tr("rpt.sales.monthly_sales"), i18n::tr("rpt.sales.revenue_trend"),
                                              i18n::tr("rpt.sales.daily_sales"), i18n::tr("rpt.sales.top_products")}));
        QVERIFY(!group(u"customers"_s));
        createSheet()->findChild<QToolButton *>(u"aiCreateBack"_s)->click();
        QTRY_VERIFY(group(u"customers"_s));
        QVERIFY(templateRows().isEmpty());
        QCOMPARE(prompt()->toPlainText(), u"my own words"_s);

        // One template: applied at once, no list.
        group(u"customers"_s)->click();
        QVERIFY(templateRows().isEmpty());
        QCOMPARE(prompt()->toPlainText(), i18n::tr("rpt.customers.top_customers.t"));
        // The comparison above would also pass if both sides showed the bare key, so this makes
        // sure a real text exists.
        QVERIFY(prompt()->toPlainText() != u"rpt.customers.top_customers.t"_s);
        // The buttons may be rebuilt after a pick, so the button is looked up again and tested for
        // null before its property is read.
        QTRY_VERIFY(group(u"customers"_s) && group(u"customers"_s)->property("picked").toBool());
        // Picking a template fills in the prompt and submits nothing.
        QVERIFY(submits->prompts.isEmpty());
    }

    void templateReplacesTypedText()
    {
        QVERIFY(openCreateSheet());
        prompt()->setPlainText(u"typed first"_s);
        group(u"sales"_s)->click();
        QTRY_COMPARE(templateRows().size(), 4);
        // Index 1 is the second template of the group, revenue_trend.
        QWidget *row = shownChildren<QWidget>(createSheet(), u"aiTemplate"_s).at(1);
        // The rows are plain widgets without a click() of their own; the click goes through their
        // HoverFeedback.
        HoverFeedback::of(row)->click();
        QCOMPARE(prompt()->toPlainText(), i18n::tr("rpt.sales.revenue_trend.t"));
        QVERIFY(templateRows().isEmpty());
        QTRY_VERIFY(group(u"sales"_s) && group(u"sales"_s)->property("picked").toBool());
        QVERIFY(!group(u"customers"_s)->property("picked").toBool());
    }

    void submitting_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("handed");
        QTest::addColumn<bool>("closed");
        // The caller would accept here, so an empty hand-over shows that the sheet itself holds
        // back a blank prompt.
        QTest::newRow("blank") << u"  \n "_s << true << QStringList() << false;
        QTest::newRow("refused") << u"Sales by week"_s << false << QStringList{u"Sales by week"_s} << false;
        QTest::newRow("accepted, trimmed") << u"  Sales by week \n"_s << true << QStringList{u"Sales by week"_s} << true;
    }

    void submitting()
    {
        QFETCH(QString, typed);
        QFETCH(bool, answer);
        QFETCH(QStringList, handed);
        QFETCH(bool, closed);
        QVERIFY(openCreateSheet());
        // Set before the click, because answerSubmit() may run to its end within it.
        submits->answer = answer;
        prompt()->setPlainText(typed);
        create();
        QTRY_COMPARE(submits->prompts, handed);
        if (closed) {
            QTRY_VERIFY(outcome->closed);
            QCOMPARE(outcome->prompt, std::optional<QString>(u"Sales by week"_s));
            // An accepted prompt closes the sheet, so the checks below would have no sheet to look
            // at.
            return;
        }
        // The refusal has been taken once the sheet is ready for another try.
        QTRY_VERIFY(!createSheet()->isBusy() && createSheet()->findChild<QPushButton *>(u"aiCreateSubmit"_s)->isEnabled());
        QVERIFY(!outcome->closed);
        QVERIFY(!createSheet()->isBusy());
        // After a refusal the prompt stands as typed, ready to be changed and sent again.
        QCOMPARE(prompt()->toPlainText(), typed);
        QVERIFY(createSheet()->findChild<QPushButton *>(u"aiCreateSubmit"_s)->isEnabled());
    }

    void busyKeepsTheSheet()
    {
        QVERIFY(openCreateSheet());
        submits->answer = true;
        submits->held = true;
        prompt()->setPlainText(u"Leads by source"_s);
        create();
        // No wait here: the sheet has to be busy as soon as the click returns, or a second click
        // could submit twice.
        QVERIFY(createSheet()->isBusy());
        QToolButton *close = nullptr;
        QVERIFY(close = createSheet()->findChild<QToolButton *>(u"aiCreateClose"_s));
        QVERIFY(!close->isEnabled());
        // Neither Escape nor another click may do anything while the answer is pending. The single
        // prompt counted at the end confirms the second click was ignored.
        QTest::keyClick(prompt(), Qt::Key_Escape);
        create();
        QVERIFY(!outcome->closed);
        submits->held = false;
        QTRY_VERIFY(outcome->closed);
        QCOMPARE(submits->prompts.size(), 1);
        QCOMPARE(outcome->prompt, std::optional<QString>(u"Leads by source"_s));
    }

    void closeButtonGivesNothing()
    {
        QVERIFY(openCreateSheet());
        prompt()->setPlainText(u"unsent"_s);
        createSheet()->findChild<QToolButton *>(u"aiCreateClose"_s)->click();
        QTRY_VERIFY(outcome->closed);
        // Dismissed, the sheet gives no prompt at all, even though text had been typed.
        QVERIFY(!outcome->prompt);
        QVERIFY(submits->prompts.isEmpty());
    }

    void history()
    {
        // Six entries give five bubbles. The bare 5 is no message and is skipped. An entry without
        // a role goes to the right like a user's, another role goes to the left with its own
        // words, and a missing content leaves an empty bubble. The tags in the first message must
        // come through unchanged.
        QVERIFY(openChat(test::envelope(test::j(R"([{"role": "user", "content": "Add a <b>table</b>"},
            {"role": "assistant", "content": "server wording"}, {"content": "no role"},
            {"role": "system", "content": "other role"}, 5, {"role": "user"}])"))));
        QTRY_VERIFY(chat->findChild<QToolButton *>(u"aiChatSend"_s)->isEnabled());
        QTRY_COMPARE(bubbles(), (QStringList{u"R Add a <b>table</b>"_s, u"L "_s + kAssistant, u"R no role"_s,
                                         u"L other role"_s, u"R "_s}));
        QCOMPARE(previewText(), u"Report v1"_s);
    }

    void sending_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("previews");
        // Opening the sheet reads the preview once. An accepted message rebuilds it, which makes
        // two reads; a refused one changes nothing, so it stays at one.
        QTest::newRow("accepted") << 200 << kAssistant << 2;
        QTest::newRow("refused") << 422 << u"⚠ Too vague"_s << 1;
    }

    void sending()
    {
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(int, previews);
        QVERIFY(openChat(test::envelope(Json::array())));
        QTRY_VERIFY(chat->findChild<QToolButton *>(u"aiChatSend"_s)->isEnabled());
        const Json reply = status == 200 ? test::envelope(Json()) : test::failure("Too vague");
        // Held, so the sheet can be examined while the message is on its way.
        server->on(POST, kUpdate, test::ScriptedReply::json(reply, status).held());
        // Scripted after the first preview has loaded, so "Report v2" can appear only through a
        // rebuild.
        server->onJson(GET, kPreview, test::envelope("Report v2"));
        typeAndEnter(u"  Make it weekly "_s);
        auto *input = chat->findChild<QLineEdit *>(u"aiChatInput"_s);
        QVERIFY(chat->isSending());
        QVERIFY(!input->isEnabled());
        QVERIFY(input->text().isEmpty());
        QVERIFY(chat->findChild<QWidget *>(u"aiThinking"_s));
        // Enter and the button while the message travels send nothing more.
        input->setText(u"again"_s);
        // The text is put in by code because the field is disabled; having something to send makes
        // this a real test of the guard.
        QTest::keyClick(input, Qt::Key_Return);
        chat->findChild<QToolButton *>(u"aiChatSend"_s)->click();
        QCOMPARE(taken->sent(POST, kUpdate), 1);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, kUpdate));
        QTRY_VERIFY(!chat->isSending());
        QCOMPARE(requests(POST, kUpdate).size(), 1);
        // The message is sent without the spaces typed around it, and the earlier "again" is not
        // part of it.
        QCOMPARE(test::dumped(lastBody(POST, kUpdate)), uR"({"message":"Make it weekly"})"_s);
        QTRY_COMPARE(bubbles(), (QStringList{u"R Make it weekly"_s, u"L "_s + answer}));   // new bubbles show in the next turn
        QTRY_COMPARE(requests(GET, kPreview).size(), previews);
        // The request is counted as soon as it arrives, before its reply is shown; the text is
        // read after loading has ended.
        QTRY_VERIFY(!chat->isPreviewLoading());
        QCOMPARE(previewText(), previews == 2 ? u"Report v2"_s : u"Report v1"_s);
        QVERIFY(input->isEnabled());
    }

    void nothingSentBeforeTheHistory()
    {
        QVERIFY(openChat(test::envelope(test::j(R"([{"role": "user", "content": "earlier"}])")), true));
        server->onJson(POST, kUpdate, test::envelope(Json()));
        // The preview is ready by now while the history is still held, so it is the history that
        // keeps the button disabled.
        QVERIFY(!chat->findChild<QToolButton *>(u"aiChatSend"_s)->isEnabled());
        typeAndEnter(u"too early"_s);
        QCOMPARE(taken->sent(POST, kUpdate), 0);   // a send would have started with the Enter key
        QVERIFY(requests(POST, kUpdate).isEmpty());
        // The history request has to be at the server before there is a reply to release.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kHistory));
        QTRY_VERIFY(chat->findChild<QToolButton *>(u"aiChatSend"_s)->isEnabled());
        QTRY_COMPARE(bubbles(), QStringList{u"R earlier"_s});
        typeAndEnter(u"now"_s);
        QTRY_VERIFY(!chat->isSending());
        // The new message follows the history, and the text typed too early has left no bubble.
        QTRY_COMPARE(bubbles(), (QStringList{u"R earlier"_s, u"R now"_s, u"L "_s + kAssistant}));
    }

    void failedHistoryStartsEmpty()
    {
        // A failed history read is treated like an empty one: the welcome is shown and messages
        // can be sent.
        QVERIFY(openChat(test::failure("gone")));
        QTRY_VERIFY(chat->findChild<QToolButton *>(u"aiChatSend"_s)->isEnabled());
        QVERIFY(bubbles().isEmpty());
        QTRY_VERIFY(shownChild<QLabel>(chat, u"aiChatWelcome"_s));
    }

    void failedPreview()
    {
        // Set up by hand because openChat() would script a working preview.
        server->on(GET, kPreview, test::ScriptedReply::json(test::failure("Run refused"), 500));
        server->onJson(GET, kHistory, test::envelope(Json::array()));
        QVERIFY(showWindow(QSize(900, 800)));
        chat = place(new AiChatSheet(u"Edit"_s, u"/things/4/ai-history"_s, u"/things/4/ai-update"_s, kAssistant,
                                     [] { return buildPreview(); }));
        QTRY_VERIFY(!chat->isPreviewLoading());
        // The refresh button is looked up among the shown widgets, so the preview's tab has to be
        // in front.
        chat->findChild<QTabWidget *>(u"aiChatTabs"_s)->setCurrentIndex(1);
        QCOMPARE(previewText(), u"error: Run refused"_s);
        auto *error = chat->findChild<QLabel *>(u"aiPreviewError"_s);
        QVERIFY(error->styleSheet().contains(theme::css(palette::red)));
        server->onJson(GET, kPreview, test::envelope("Report again"));
        shownChild<QToolButton>(chat, u"aiPreviewRefresh"_s)->click();
        QTRY_COMPARE(previewText(), u"Report again"_s);
        // The failed read and the one made by the refresh button, with no retry in between.
        QCOMPARE(requests(GET, kPreview).size(), 2);
    }
};

KELO_TEST_MAIN(TestReportsAiSheets)
#include "test_reports_ai_sheets.moc"
