// The AI assistant over the pages, as a user meets it: what a message sends
// (one or two rounds, the history, the files), how replies, failures, stored
// conversations and attachments show, where the window stands and when it
// closes, what applying, rejecting and editing a change batch send, and the
// report of an answer.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/shell/shell.h"
#include "theme.h"
#include "ui/file_dialogs.h"
#include "ui/elided_label.h"
#include "widgets/ai_chat/ai_chat_overlay.h"
#include "widgets/ai_chat/change_batch.h"
#include "widgets/ai_chat/chat_parts.h"
#include "widgets/ai_chat/exec_views.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QVariantAnimation>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

namespace {

using test::dumped;
using test::j;

const QString kMessage = u"/api/chat/message"_s;
const QString kUpload = u"/api/chat/upload"_s;
const QString kSessions = u"/api/chat/sessions"_s;
const QString kExecute = u"/api/chat/execute-batch"_s;
const QString kReject = u"/api/chat/reject-batch"_s;
const QString kReport = u"/api/chat/report"_s;

using test::keysOf;

QString rolesOf(const Json &history)
{
    QStringList roles;
    for (const Json &entry : history)
        roles << QString::fromStdString(entry.value("role", std::string()));
    return roles.join(u' ');
}

// A batch of three: a customer, a product and a transaction.
Json threeItemBatch()
{
    return j(R"({"batch_id": "b-1", "items": [
        {"index": 0, "action": "create_customer", "description": "Customer: Anna Petrosyan",
         "params": {"first_name": "Anna", "last_name": "Petrosyan", "mobile": ""}, "entity_type": "customer"},
        {"index": 1, "action": "update_product", "description": "Product: Honey", "params": {"product_name": "Honey"}},
        {"index": 2, "action": "delete_transaction", "description": "Delete payment #5", "params": {}}]})");
}

Json replyWith(const char *text, const Json &extra = Json::object())
{
    Json reply = j(R"({"success": true, "session_uuid": "s-1"})");
    reply["reply"] = text;
    for (const auto &[key, value] : extra.items())
        reply[key] = value;
    return reply;
}

// A mouse event at a point of the screen, sent through the application as a
// real one is.
void mouseAt(QWidget *target, QEvent::Type type, QPointF global)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void pressOn(QWidget *target, QEvent::Type type = QEvent::MouseButtonPress)
{
    mouseAt(target, type, target->mapToGlobal(QPointF(5, 5)));
}

// A click on a widget that is made clickable (a tile, a description).
void tap(QWidget *target)
{
    pressOn(target);
    pressOn(target, QEvent::MouseButtonRelease);
}

} // namespace

class TestAiChat : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QTemporaryDir dir;
    QStringList picks;   // what the next open dialog chooses
    QPointer<ai_chat::AiChatOverlay> overlay;
    QPointer<QPushButton> page;   // a control of the page under the overlay

    template <typename W = QWidget>
    W *find(const QString &name) const
    {
        return overlay ? test::shownChild<W>(overlay, name) : nullptr;
    }
    template <typename W = QWidget>
    QList<W *> findAll(const QString &name) const
    {
        return overlay ? test::shownChildren<W>(overlay, name) : QList<W *>();
    }

    [[nodiscard]] bool showChat(QSize size = QSize(1200, 900))
    {
        if (!showWindow(size))
            return false;
        window->layout()->setContentsMargins(0, 0, 0, 0);
        page = new QPushButton(u"page"_s, window.get());
        page->setGeometry(10, 10, 80, 30);
        page->show();
        overlay = place(new ai_chat::AiChatOverlay);
        // The window's layout gives the overlay its size.
        return QTest::qWaitFor([this] { return overlay->size() == window->size(); });
    }
    void openChat() { QTest::mouseClick(find<QPushButton>(u"aiChatToggle"_s), Qt::LeftButton); }
    void say(const QString &text)
    {
        auto *input = find<QPlainTextEdit>(u"aiChatInput"_s);
        QVERIFY(input);
        input->setPlainText(text);
        QTest::keyClick(input, Qt::Key_Return);
    }
    // The shown bubbles, "U:" or "A:" and their text.
    QStringList bubbles() const
    {
        QStringList out;
        for (QWidget *bubble : findAll(u"aiBubble"_s)) {
            QStringList texts;
            for (QLabel *label : test::shownChildren<QLabel>(bubble)) {
                QTextDocument doc;
                if (label->textFormat() == Qt::RichText)
                    doc.setHtml(label->text());
                else
                    doc.setPlainText(label->text());
                if (!doc.toPlainText().isEmpty())
                    texts << doc.toPlainText();
            }
            out << (bubble->property("user").toBool() ? u"U:"_s : u"A:"_s) + texts.join(u' ');
        }
        return out;
    }
    QString lastBubble() const { return bubbles().value(bubbles().size() - 1); }
    void waitIdle() { QTRY_VERIFY(!overlay->isBusy()); }
    // A reply that brings the three-item batch.
    void bringBatch()
    {
        Json extra = Json::object();
        extra["pending_changes"] = threeItemBatch();
        server->onJson(POST, kMessage, replyWith("<p>Three changes</p>", extra));
        say(u"add them"_s);
        QTRY_VERIFY(find(u"aiChangesTable"_s));
        waitIdle();
    }
    QFile *writeFile(const QString &name)
    {
        auto *file = new QFile(dir.filePath(name), this);
        if (file->open(QIODevice::WriteOnly)) {
            file->write("a,b\n1,2\n");
            file->close();
        }
        return file;
    }

private Q_SLOTS:
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        new L10n(this);
        file_dialogs::setOpenFilesDialog(
            [this](QWidget *, const QString &, const QString &) { return std::exchange(picks, {}); });
        startClient();
        QVERIFY(signIn(u"manager"_s));
    }

    void cleanupTestCase() { file_dialogs::setOpenFilesDialog({}); }

    void init()
    {
        server->clearRoutes();
        server->clearRequests();
        QVERIFY(showChat());
        openChat();
        QTRY_COMPARE(bubbles(), QStringList{u"A:"_s + i18n::tr("ai.welcome")});
    }

    // The client and server outlive the cases: what a case left on the way ends before the next.
    void cleanup()
    {
        window.reset();
        server->releaseAll();
        QVERIFY(taken->waitForIdle());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void sendsTheMessageAndShowsTheReply()
    {
        server->onJson(POST, kMessage, replyWith("<b>Hello</b> &amp; welcome"));
        say(u"  Hi there  "_s);
        QTRY_COMPARE(lastBubble(), u"A:Hello & welcome"_s);
        const Json body = lastBody(POST, kMessage);
        QCOMPARE(keysOf(body), (QStringList{u"message"_s, u"history"_s, u"attach"_s, u"session_uuid"_s, u"files"_s,
                                            u"ui_lang"_s}));
        QCOMPARE(dumped(body), dumped(j(R"({"message": "Hi there",
            "history": [{"role": "user", "parts": [{"text": "Hi there"}]}], "attach": [], "session_uuid": null,
            "files": []})")).chopped(1) + u",\"ui_lang\":\"" + L10n::currentLang() + u"\"}");
        QCOMPARE(requests(POST, kMessage).size(), 1);
        QTRY_COMPARE(bubbles().value(1), u"U:Hi there"_s);
        QCOMPARE(overlay->sessionUuid().value_or(QString()), u"s-1"_s);
        QCOMPARE(rolesOf(overlay->history()), u"user model"_s);
        waitIdle();
        say(u"More"_s);
        QTRY_COMPARE(requests(POST, kMessage).size(), 2);
        const Json next = lastBody(POST, kMessage);
        QCOMPARE(next["session_uuid"], Json("s-1"));
        QCOMPARE(rolesOf(next["history"]), u"user model user"_s);
    }

    void blankAndBusySendNothing()
    {
        server->on(POST, kMessage, test::ScriptedReply::json(replyWith("late")).held());
        say(u"   "_s);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, kMessage).size(), 0);
        say(u"first"_s);
        QTRY_VERIFY(overlay->isBusy());
        QTRY_VERIFY(find(u"aiTypingDots"_s));
        // The dots pulse while on screen, and not once hidden.
        QWidget *dots = find(u"aiTypingDots"_s);
        auto *pulse = dots->findChild<QVariantAnimation *>();
        QVERIFY(pulse);
        QTRY_COMPARE(pulse->state(), QAbstractAnimation::Running);
        dots->hide();
        QCOMPARE(pulse->state(), QAbstractAnimation::Stopped);
        dots->show();
        QCOMPARE(pulse->state(), QAbstractAnimation::Running);
        auto *input = find<QPlainTextEdit>(u"aiChatInput"_s);
        QVERIFY(input && !input->isEnabled());
        say(u"second"_s);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, kMessage));
        waitIdle();
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, kMessage).size(), 1);
    }

    void shiftEnterBreaksTheLine()
    {
        auto *input = find<QPlainTextEdit>(u"aiChatInput"_s);
        input->setFocus();
        QTest::keyClicks(input, u"a"_s);
        QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(input, u"b"_s);
        QCOMPARE(input->toPlainText(), u"a\nb"_s);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, kMessage).size(), 0);
    }

    void secondRound_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("attach");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("lastModel");
        QTest::newRow("needs files") << uR"({"success": true, "session_uuid": "s-9", "needs": ["file_text"]})"_s
                                     << uR"(["file_text"])"_s << u"A:Read them"_s << u"Read them"_s;
        QTest::newRow("neither reply nor needs") << uR"({"success": true, "session_uuid": "s-9", "reply": null})"_s
                                                 << u"[]"_s << u"A:Read them"_s << u"Read them"_s;
    }
    void secondRound()
    {
        QFETCH(QString, first);
        QFETCH(QString, attach);
        QFETCH(QString, shown);
        QFETCH(QString, lastModel);
        server->on(POST, kMessage, test::ScriptedReply::json(j(first.toUtf8())));
        server->on(POST, kMessage, test::ScriptedReply::json(j(R"({"success": true, "reply": "Read them"})")));
        say(u"Summarise"_s);
        waitIdle();
        const QList<test::RecordedRequest> sent = requests(POST, kMessage);
        QCOMPARE(sent.size(), 2);
        const Json second = *sent[1].json;
        QCOMPARE(keysOf(second), (QStringList{u"message"_s, u"history"_s, u"attach"_s, u"round"_s, u"session_uuid"_s,
                                              u"files"_s, u"ui_lang"_s}));
        QCOMPARE(dumped(second["attach"]), dumped(j(attach.toUtf8())));
        QCOMPARE(second["round"], Json(2));
        QCOMPARE(second["session_uuid"], Json("s-9"));
        QCOMPARE(second["message"], Json("Summarise"));
        QTRY_COMPARE(lastBubble(), shown);
        QCOMPARE(overlay->history().back()["parts"][0]["text"], Json(lastModel.toStdString()));
    }

    void noThirdRound()
    {
        server->onJson(POST, kMessage, j(R"({"success": true, "needs": []})"));
        say(u"Summarise"_s);
        waitIdle();
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, kMessage).size(), 2);
        QCOMPARE(rolesOf(overlay->history()), u"user model"_s);
        QCOMPARE(overlay->history().back()["parts"][0]["text"], Json(""));
    }

    void confirmWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("applies");
        QTest::newRow("YES") << u"YES"_s << true;
        QTest::newRow("Ok") << u"Ok"_s << true;
        QTest::newRow("yes!") << u"yes!"_s << false;
    }
    void confirmWords()
    {
        QFETCH(QString, word);
        QFETCH(bool, applies);
        bringBatch();
        server->onJson(POST, kExecute, j(R"({"success": true, "results": []})"));
        say(word);
        waitIdle();
        QTRY_COMPARE(requests(POST, kExecute).size(), applies ? 1 : 0);
        QCOMPARE(requests(POST, kMessage).size(), applies ? 1 : 2);
        QTRY_COMPARE(bubbles().contains(u"U:"_s + word), true);
        QCOMPARE(rolesOf(overlay->history()).startsWith(u"user model user"_s), true);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server text") << u"boom"_s << u"boom"_s;
        QTest::newRow("empty text") << QString() << i18n::tr("ai.error");
    }
    void failures()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        Json reply = j(R"({"success": false})");
        reply["error"] = error;
        server->onJson(POST, kMessage, reply, 500);
        say(u"Hi"_s);
        waitIdle();
        QTRY_COMPARE(lastBubble(), u"A:"_s + shown);
        QCOMPARE(rolesOf(overlay->history()), u"user"_s);
    }

    void sessionTitles()
    {
        Json sessions = j(R"({"success": true, "sessions": [
            {"session_uuid": "a", "first_user_message": "<b>Hi</b>", "message_count": 4,
             "last_message_at": "2026-03-05T10:15:00Z"},
            {"session_uuid": "b", "first_user_message": "", "message_count": 1},
            {"session_uuid": "c", "first_user_message": "<p></p>"}]})");
        sessions["sessions"][1]["first_user_message"] = QString(61, u'x');
        server->onJson(GET, kSessions, sessions);
        QTest::mouseClick(find<QToolButton>(u"aiChatHistory"_s), Qt::LeftButton);
        QTRY_COMPARE(findAll(u"aiSessionTile"_s).size(), 3);
        QStringList titles;
        for (ElidedLabel *title : findAll<ElidedLabel>(u"aiSessionTitle"_s))
            titles << title->text();
        QCOMPARE(titles, (QStringList{u"Hi"_s, QString(60, u'x'), i18n::tr("ai.untitledChat")}));
        QVERIFY(!find(u"aiChatInput"_s));   // the panel covers the body

        server->onJson(GET, kSessions, test::failure("down"), 500);
        QTest::mouseClick(find<QToolButton>(u"aiChatHistory"_s), Qt::LeftButton);
        QTRY_VERIFY(find(u"aiSessionsFailed"_s));
        QVERIFY(findAll(u"aiSessionTile"_s).isEmpty());
    }

    void loadSession_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("roles");
        QTest::newRow("restored") << 200 << uR"({"success": true, "messages": [
                {"role": "user", "message": "Q"}, {"role": "model", "message": "A [Executed actions: x]"},
                {"role": "model", "message": "[Executed actions]"}]})"_s
                                  << QStringList{u"U:Q"_s, u"A:A"_s} << u"a"_s << u"user model"_s;
        QTest::newRow("nothing left") << 200 << uR"({"success": true, "messages": [
                {"role": "model", "message": " [Executed actions: y] "}]})"_s
                                      << QStringList{u"A:"_s + i18n::tr("ai.welcome")} << u"a"_s << QString();
        QTest::newRow("failed") << 500 << uR"({"success": false, "error": "gone"})"_s
                                << QStringList{u"A:"_s + i18n::tr("ai.loadSessionFailed")} << QString() << QString();
        QTest::newRow("malformed") << 200 << uR"({"success": true, "messages": [{"role": "user", "message": "Q"}, 5]})"_s
                                   << QStringList{u"A:"_s + i18n::tr("ai.loadSessionFailed")} << u"a"_s << u"user"_s;
    }
    void loadSession()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QStringList, shown);
        QFETCH(QString, uuid);
        QFETCH(QString, roles);
        server->onJson(GET, kSessions, j(R"({"success": true, "sessions": [{"session_uuid": "a"}]})"));
        server->onJson(GET, kSessions + u"/a/messages"_s, j(reply.toUtf8()), status);
        QTest::mouseClick(find<QToolButton>(u"aiChatHistory"_s), Qt::LeftButton);
        QTRY_VERIFY(find(u"aiSessionTile"_s));
        tap(find(u"aiSessionTile"_s));
        waitIdle();
        QTRY_COMPARE(bubbles(), shown);
        QCOMPARE(overlay->sessionUuid().value_or(QString()), uuid);
        QCOMPARE(rolesOf(overlay->history()), roles);
        QVERIFY(find(u"aiChatInput"_s));
    }

    void rowsAreMadeAsTheyScrollIn()
    {
        Json stored = j(R"({"success": true, "messages": []})");
        for (int i = 0; i < 80; ++i) {
            Json entry = Json::object();
            entry["role"] = i % 2 ? "model" : "user";
            entry["message"] = "Message " + std::to_string(i);
            stored["messages"].push_back(entry);
        }
        server->onJson(GET, kSessions, j(R"({"success": true, "sessions": [{"session_uuid": "long"}]})"));
        server->onJson(GET, kSessions + u"/long/messages"_s, stored);
        QTest::mouseClick(find<QToolButton>(u"aiChatHistory"_s), Qt::LeftButton);
        QTRY_VERIFY(find(u"aiSessionTile"_s));
        tap(find(u"aiSessionTile"_s));
        QTRY_COMPARE(lastBubble(), u"A:Message 79"_s);
        const qsizetype made = overlay->findChildren<QWidget *>(u"aiBubble"_s).size();
        QVERIFY2(made < 60, qPrintable(QString::number(made)));   // the middle is left for later
        QScrollArea *list = nullptr;
        QVERIFY(list = find<QScrollArea>(u"aiMessages"_s));
        // The glide to the end is over: the welcome's may end before the
        // history's starts, so the check is made again once what is queued ran.
        const auto atEnd = [list] {
            const auto *glide = list->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly);
            const QScrollBar *bar = list->verticalScrollBar();
            return glide && glide->state() == QAbstractAnimation::Stopped && bar->value() == bar->maximum();
        };
        QTRY_VERIFY(atEnd());
        test::drainEvents();
        QTRY_VERIFY(atEnd());
        QVERIFY(list->verticalScrollBar()->value() > 0);
        list->verticalScrollBar()->setValue(0);
        QTRY_COMPARE(bubbles().value(0), u"U:Message 0"_s);
    }

    // A list on screen while its rows come in, as when a long conversation is
    // opened: whether it goes to its end or stays at the top, it makes the rows
    // near where it stands and leaves the rest, however the turns fall.
    void aLongListMakesOnlyTheRowsWhereItStands_data()
    {
        QTest::addColumn<bool>("toEnd");
        QTest::newRow("to the end") << true;
        QTest::newRow("at the top") << false;
    }
    void aLongListMakesOnlyTheRowsWhereItStands()
    {
        QFETCH(bool, toEnd);
        QList<int> made;
        ai_chat::MessageList list([&made](int message) {
            made.append(message);
            auto *row = new QLabel(u"Message %1"_s.arg(message));
            row->setFixedHeight(30);
            return row;
        });
        list.resize(400, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        constexpr int kRows = 200;
        for (int i = 0; i < kRows; ++i)
            list.append();
        if (toEnd)
            list.scrollToBottom();
        const QScrollBar *bar = list.verticalScrollBar();
        QTRY_VERIFY(made.contains(toEnd ? kRows - 1 : 0));
        QTRY_VERIFY(!list.findChild<QPropertyAnimation *>() || list.findChild<QPropertyAnimation *>()->state() == QAbstractAnimation::Stopped);
        test::drainEvents();
        QCOMPARE(bar->value(), toEnd ? bar->maximum() : 0);
        QVERIFY2(made.size() < 40, qPrintable(QString::number(made.size())));
        const int far = toEnd ? 0 : kRows - 1;
        QVERIFY(!made.contains(far));
    }

    void attachments()
    {
        writeFile(u"clients.csv"_s);
        writeFile(u"bad.txt"_s);
        writeFile(u"slow.pdf"_s);
        int uploads = 0;
        server->respond(POST, kUpload, [&uploads](const test::RecordedRequest &r) {
            const auto part = r.part(u"file"_s);
            const QString name = part && part->fileName ? *part->fileName : QString();
            if (name == u"bad.txt")
                return test::ScriptedReply::json(test::failure("Unsupported file"), 422);
            Json data = Json::object();
            data["file_id"] = ++uploads;
            data["file_name"] = name;
            const auto reply = test::ScriptedReply::json(test::envelope(data));
            return name == u"slow.pdf" ? reply.held() : reply;
        });
        picks = {dir.filePath(u"clients.csv"_s), dir.filePath(u"bad.txt"_s)};
        QTest::mouseClick(find<QToolButton>(u"aiChatAttach"_s), Qt::LeftButton);
        QTRY_COMPARE(requests(POST, kUpload).size(), 2);
        QTRY_VERIFY(find(u"aiAttachmentChip"_s) && findAll(u"aiAttachmentChip"_s).size() == 2
                    && findAll(u"aiAttachmentChip"_s).last()->property("status").toString() == u"error");
        QCOMPARE(findAll(u"aiAttachmentChip"_s).first()->property("status").toString(), u"ready"_s);
        QVERIFY(requests(POST, kUpload).first().part(u"file"_s).has_value());

        server->onJson(POST, kMessage, replyWith("Got it"));
        say(u"Import these"_s);
        waitIdle();
        const QString sentFiles = uR"([{"file_id":1,"file_name":"clients.csv"}])"_s;
        QCOMPARE(dumped(lastBody(POST, kMessage)["files"]), sentFiles);
        QTRY_COMPARE(bubbles().value(1), u"U:Import these clients.csv"_s);
        say(u"And again"_s);
        waitIdle();
        QCOMPARE(dumped(lastBody(POST, kMessage)["files"]), sentFiles);

        picks = {dir.filePath(u"slow.pdf"_s)};
        QTest::mouseClick(find<QToolButton>(u"aiChatAttach"_s), Qt::LeftButton);
        QTRY_COMPARE(findAll(u"aiAttachmentChip"_s).size(), 3);
        QTest::mouseClick(find<QToolButton>(u"aiChatClose"_s), Qt::LeftButton);
        openChat();
        QTRY_COMPARE(findAll(u"aiAttachmentChip"_s).size(), 1);
        QCOMPARE(findAll(u"aiAttachmentChip"_s).first()->property("status").toString(), u"ready"_s);
        // The slow upload ends for an entry no longer shown.
        QVERIFY(server->waitForHeld(1));
        const int uploadsTaken = taken->count(POST, kUpload);
        QVERIFY(server->release(POST, kUpload));
        QVERIFY(taken->waitFor(POST, kUpload, uploadsTaken + 1));
        QTRY_COMPARE(findAll(u"aiAttachmentChip"_s).size(), 1);   // the chips drawn again show in the next turn
        QTRY_COMPARE(bubbles().size(), 5);   // the conversation stayed
    }

    void windowPlace_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("narrow") << QSize(699, 800) << QRect(0, 0, 699, 800);
        QTest::newRow("floating") << QSize(700, 800) << QRect(24, 34, 652, 670);
    }
    void windowPlace()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, rect);
        window.reset();
        QVERIFY(showChat(size));
        openChat();
        QTRY_COMPARE(overlay->chatRect(), rect);
        QCOMPARE(find(u"aiChatToggle"_s)->geometry(), QRect(size.width() - 80, size.height() - 80, 56, 56));
        QVERIFY(overlay->mask().contains(rect.center()));
        QVERIFY(!overlay->mask().contains(QPoint(size.width() - 10, 5)) || rect.width() == size.width());
        QWidget *send = nullptr;
        QVERIFY(send = find(u"aiChatSend"_s));
        QTRY_VERIFY(!QRect(send->mapTo(overlay, QPoint(0, 0)), send->size())
                         .intersects(find(u"aiChatToggle"_s)->geometry()));
    }

    void dragIsClampedOnlyOnScreen()
    {
        QWidget *header = find(u"aiChatHeader"_s);
        const QRect start = overlay->chatRect();
        const QPointF from = header->mapToGlobal(QPointF(100, 10));
        mouseAt(header, QEvent::MouseButtonPress, from);
        mouseAt(header, QEvent::MouseMove, from + QPointF(-5000, 0));
        QCOMPARE(overlay->chatRect().left(), 0);
        mouseAt(header, QEvent::MouseMove, from + QPointF(-4900, 0));
        QCOMPARE(overlay->chatRect().left(), 0);   // the stored place is still far past the edge
        mouseAt(header, QEvent::MouseMove, from + QPointF(-4900, 30));
        QCOMPARE(overlay->chatRect().top(), start.top() + 30);
        mouseAt(header, QEvent::MouseButtonRelease, from + QPointF(-4900, 30));
        QTest::mouseClick(find<QToolButton>(u"aiChatFullscreen"_s), Qt::LeftButton);
        QCOMPARE(overlay->chatRect(), QRect(QPoint(0, 0), overlay->size()));
    }

    void outsideTapsClose()
    {
        pressOn(find(u"aiChatInput"_s));
        pressOn(findAll(u"aiBubble"_s).first()->findChild<QLabel *>());
        QVERIFY(overlay->isOpen());
        server->onJson(POST, kMessage, replyWith("Answer"));
        say(u"Hi"_s);
        waitIdle();
        QTest::mouseClick(findAll<QPushButton>(u"aiReport"_s).last(), Qt::LeftButton);
        QTRY_VERIFY(route());
        pressOn(page);
        QVERIFY(overlay->isOpen());   // a chat dialog is open
        QPushButton *cancel = nullptr;
        QTRY_VERIFY(cancel = inRoute<QPushButton>(u"aiReportCancel"_s));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, kReport).size(), 0);
        pressOn(page);
        QVERIFY(!overlay->isOpen());
        QVERIFY(!find(u"aiChatWindow"_s));
    }

    void report()
    {
        server->onJson(POST, kMessage, replyWith("<p>Revenue rose</p>"));
        server->onJson(POST, kReport, j(R"({"success": true})"));
        say(u"How are sales?"_s);
        waitIdle();
        QTRY_COMPARE(findAll<QPushButton>(u"aiReport"_s).size(), 2);   // the welcome and the answer
        QTest::mouseClick(findAll<QPushButton>(u"aiReport"_s).last(), Qt::LeftButton);
        QPushButton *submit = nullptr;
        QTRY_VERIFY(submit = inRoute<QPushButton>(u"aiReportSubmit"_s));
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_COMPARE(requests(POST, kReport).size(), 1);
        QCOMPARE(dumped(lastBody(POST, kReport)), dumped(j(R"({"session_uuid": "s-1", "reason": "inaccurate",
            "details": "", "message_text": "<p>Revenue rose</p>"})")));
        QTRY_COMPARE(snack(), i18n::tr("ai.reportThanks"));
    }

    void applySends()
    {
        bringBatch();
        QList<QCheckBox *> boxes = findAll<QCheckBox>(u"aiChangeCheck"_s);
        QCOMPARE(boxes.size(), 3);
        QVERIFY(find<QCheckBox>(u"aiSelectAll"_s)->isChecked());
        QTest::mouseClick(boxes[1], Qt::LeftButton);
        QVERIFY(!find<QCheckBox>(u"aiSelectAll"_s)->isChecked());
        server->on(POST, kExecute, test::ScriptedReply::json(j(R"({"success": true, "results": [
            {"index": 0, "status": "success"}, {"index": 2, "status": "success", "description": "Payment gone"},
            {"index": 1, "status": "failed", "message": "locked"}]})")).held());
        QTest::mouseClick(find<QPushButton>(u"aiApply"_s), Qt::LeftButton);
        QTRY_VERIFY(route());
        auto *progress = route()->findChild<ai_chat::ExecProgress *>();
        QVERIFY(progress);
        QStringList marks;
        for (QWidget *line : progress->findChildren<QWidget *>(u"aiExecLine"_s))
            marks << line->property("status").toString();
        QCOMPARE(marks, (QStringList{u"running"_s, u"skipped"_s, u"running"_s}));
        QVERIFY(!find(u"aiChangesTable"_s));
        QTRY_COMPARE(requests(POST, kExecute).size(), 1);
        QCOMPARE(dumped(lastBody(POST, kExecute)), dumped(j(R"({"batch_id": "b-1", "selected_indices": [0, 2],
            "session_uuid": "s-1", "params_overrides": {
                "0": {"first_name": "Anna", "last_name": "Petrosyan", "mobile": ""},
                "1": {"product_name": "Honey"}}})")));
        QVERIFY(server->release(POST, kExecute));
        QTRY_COMPARE(progress->summary(), u"3 — 2 ✓  1 ✗"_s);
        waitIdle();
        QLabel *outcome = nullptr;
        QTRY_VERIFY(outcome = find<QLabel>(u"aiExecOutcome"_s));
        const QString line = i18n::tr("ai.execDoneHeader") + u" (2 "_s + i18n::tr("ai.execSuccessN") + u", 1 "_s
                             + i18n::tr("ai.execFailedN") + u')';
        QCOMPARE(outcome->text(), line);
        QVERIFY(outcome->styleSheet().contains(theme::css(palette::amber)));
        QStringList lines;
        for (QLabel *label : findAll<QLabel>(u"aiExecResultLine"_s))
            lines << label->text();
        QCOMPARE(lines, (QStringList{u"Customer: Anna Petrosyan"_s, u"Payment gone"_s, u"Product: Honey — locked"_s}));
        QCOMPARE(overlay->history().back()["role"], Json("model"));
        QCOMPARE(overlay->history().back()["parts"][0]["text"], Json(line.toStdString()));
        QPushButton *close = nullptr;
        QVERIFY(close = inRoute<QPushButton>(u"aiExecCloseButton"_s));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!route());
        say(u"yes"_s);   // nothing pending any more: an ordinary message
        QTRY_COMPARE(requests(POST, kMessage).size(), 2);
    }

    void newBatchReplacesTheOld()
    {
        bringBatch();
        QTest::mouseClick(findAll<QCheckBox>(u"aiChangeCheck"_s).first(), Qt::LeftButton);
        server->onJson(POST, kMessage, replyWith("Nothing to change", j(R"({"pending_changes": {"batch_id": "e", "items": []}})")));
        say(u"and?"_s);
        waitIdle();
        QTRY_COMPARE(lastBubble(), u"A:Nothing to change"_s);
        QCOMPARE(findAll(u"aiChangesTable"_s).size(), 1);   // the earlier batch is still pending
        server->onJson(POST, kMessage, replyWith("Two more", j(R"({"pending_changes": {"batch_id": "b-2", "items": [
            {"index": 4, "action": "query_sales", "description": "Sales of May"},
            {"index": "5", "action": "check_stock", "description": "Stock of honey"}]}})")));
        say(u"more"_s);
        waitIdle();
        QTRY_COMPARE(findAll(u"aiChangeCheck"_s).size(), 2);
        QCOMPARE(findAll(u"aiChangesTable"_s).size(), 1);
        for (QCheckBox *box : findAll<QCheckBox>(u"aiChangeCheck"_s))
            QVERIFY(box->isChecked());
        server->onJson(POST, kExecute, j(R"({"success": true, "results": []})"));
        QTest::mouseClick(find<QPushButton>(u"aiApply"_s), Qt::LeftButton);
        QTRY_COMPARE(requests(POST, kExecute).size(), 1);
        QCOMPARE(dumped(lastBody(POST, kExecute)["selected_indices"]), u"[4,5]"_s);
        QCOMPARE(lastBody(POST, kExecute)["batch_id"], Json("b-2"));
    }

    void applyNeedsASelection()
    {
        bringBatch();
        QTest::mouseClick(find<QCheckBox>(u"aiSelectAll"_s), Qt::LeftButton);
        QVERIFY(!find<QCheckBox>(u"aiChangeCheck"_s)->isChecked());
        QTest::mouseClick(find<QPushButton>(u"aiApply"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(), i18n::tr("ai.selectAtLeastOne"));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, kExecute).size(), 0);
        QVERIFY(find(u"aiChangesTable"_s));
        QTest::mouseClick(find<QCheckBox>(u"aiSelectAll"_s), Qt::LeftButton);
        for (QCheckBox *box : findAll<QCheckBox>(u"aiChangeCheck"_s))
            QVERIFY(box->isChecked());
    }

    void rejectEvenWhenUnreachable()
    {
        bringBatch();
        server->on(POST, kReject, test::ScriptedReply::dropConnection());
        QTest::mouseClick(find<QPushButton>(u"aiReject"_s), Qt::LeftButton);
        QTRY_COMPARE(lastBubble(), u"A:"_s + i18n::tr("ai.rejected"));
        QVERIFY(!find(u"aiChangesTable"_s));
        QCOMPARE(dumped(lastBody(POST, kReject)), dumped(j(R"({"batch_id": "b-1", "session_uuid": "s-1"})")));
    }

    void applyStoresAnOpenEditFirst()
    {
        bringBatch();
        QWidget *description = findAll(u"aiChangeDescription"_s).first();
        tap(description);
        auto *editor = find<QLineEdit>(u"aiChangeEditor"_s);
        QVERIFY(editor);
        QCOMPARE(editor->text(), u"Anna Petrosyan"_s);
        editor->setText(u"Anna Petrosyan, mobile: +374 (91) 123-456, a@b.am"_s);
        server->onJson(POST, kExecute, j(R"({"success": true, "results": []})"));
        QTest::mouseClick(find<QPushButton>(u"aiApply"_s), Qt::LeftButton);
        QTRY_COMPARE(requests(POST, kExecute).size(), 1);
        QCOMPARE(dumped(lastBody(POST, kExecute)["params_overrides"]["0"]),
                 dumped(j(R"({"first_name": "Anna", "last_name": "Petrosyan", "mobile": "+37491123456",
                              "email": "a@b.am"})")));
    }

    void escapeDropsTheEdit()
    {
        bringBatch();
        QWidget *description = findAll(u"aiChangeDescription"_s).at(1);
        tap(description);
        auto *editor = find<QLineEdit>(u"aiChangeEditor"_s);
        QVERIFY(editor);
        QCOMPARE(editor->text(), u"Honey"_s);
        editor->setText(u"Jam"_s);
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!find(u"aiChangeEditor"_s));
        tap(description);
        QVERIFY(editor = find<QLineEdit>(u"aiChangeEditor"_s));
        editor->setText(u"Jam"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QStringList texts;
        for (QWidget *row : findAll(u"aiChangeDescription"_s))
            texts << row->findChild<QLabel *>()->text();
        QCOMPARE(texts.value(1), u"Product: Jam"_s);
    }

    void newLanguageKeepsTheConversation()
    {
        server->onJson(POST, kMessage, replyWith("Answer"));
        say(u"Question"_s);
        waitIdle();
        find<QPlainTextEdit>(u"aiChatInput"_s)->setPlainText(u"half typed"_s);
        const QString before = L10n::currentLang();
        const QString welcome = i18n::tr("ai.welcome");
        const QPointer<QWidget> drawn = find(u"aiChatWindow"_s);
        L10n::instance()->setLanguage(before == u"en" ? u"ru"_s : u"en"_s);
        QTRY_VERIFY(!drawn);
        QVERIFY(find(u"aiChatWindow"_s));
        QCOMPARE(find<QPushButton>(u"aiChatToggle"_s)->toolTip(), i18n::tr("ai.tooltip"));
        QTRY_COMPARE(bubbles(), (QStringList{u"A:"_s + welcome, u"U:Question"_s, u"A:Answer"_s}));
        QPlainTextEdit *input = nullptr;
        QTRY_VERIFY(input = find<QPlainTextEdit>(u"aiChatInput"_s));
        QCOMPARE(input->toPlainText(), u"half typed"_s);
        QCOMPARE(input->placeholderText(), i18n::tr("ai.inputHint"));
        L10n::instance()->setLanguage(before);
    }

    void shellKeepsTheAssistantOnTop()
    {
        window.reset();
        AppShell shell;
        QVERIFY(test::showAt(&shell, QSize(1200, 800)));
        const QList<ai_chat::AiChatOverlay *> chats = shell.findChildren<ai_chat::AiChatOverlay *>();
        QCOMPARE(chats.size(), 1);
        QCOMPARE(chats.first()->geometry(), shell.rect());
        auto *later = new QWidget;
        shell.addOverlay(later);
        const QObjectList stack = shell.children();
        QVERIFY(stack.indexOf(later) >= 0);
        QVERIFY(stack.indexOf(chats.first()) > stack.indexOf(later));
        QPushButton *toggle = nullptr;
        QVERIFY(toggle = test::shownChild<QPushButton>(chats.first(), u"aiChatToggle"_s));
        QTest::mouseClick(toggle, Qt::LeftButton);
        shell.openPage(u"contacts-all"_s);
        QTRY_VERIFY(shell.page() && shell.page()->isVisible());
        QVERIFY(taken->waitForIdle());   // and the page's first loads have been answered
        QCOMPARE(shell.findChild<ai_chat::AiChatOverlay *>(), chats.first());
        QVERIFY(chats.first()->isOpen());
    }

    // A reply for a conversation the user has left is dropped; closing the
    // window keeps the conversation, so its reply still comes in.
    void repliesOfLeftConversations_data()
    {
        QTest::addColumn<bool>("newChat");
        QTest::newRow("new chat") << true;
        QTest::newRow("closed") << false;
    }
    void repliesOfLeftConversations()
    {
        QFETCH(bool, newChat);
        Json late = replyWith("Late answer");
        late["session_uuid"] = "late";
        server->on(POST, kMessage, test::ScriptedReply::json(late).held());
        say(u"Question"_s);
        QTRY_VERIFY(overlay->isBusy());
        QToolButton *leave = nullptr;
        QVERIFY(leave = find<QToolButton>(newChat ? u"aiChatNew"_s : u"aiChatClose"_s));
        QTest::mouseClick(leave, Qt::LeftButton);
        QVERIFY(!overlay->isBusy());
        QVERIFY(server->waitForHeld(1));
        const int repliesTaken = taken->count(POST, kMessage);
        QVERIFY(server->release(POST, kMessage));
        QVERIFY(taken->waitFor(POST, kMessage, repliesTaken + 1));
        if (!newChat)
            openChat();
        QTRY_COMPARE(bubbles().contains(u"A:Late answer"_s), !newChat);
        QCOMPARE(overlay->sessionUuid().value_or(QString()), newChat ? QString() : u"late"_s);
    }
};

KELO_TEST_MAIN(TestAiChat)
#include "test_ai_chat.moc"
