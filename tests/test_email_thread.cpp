// One e-mail thread's view: its load and the change callback, the header, the
// cards, the AI button, the inline reply, the full reply, attachments,
// linking a contact, and the reply bar after a failed load.
#include "await.h"
#include "email_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/email/compose_sheet.h"
#include "screens/email/thread_view.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "ui/growing_text_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::email;

namespace {

// Expected wording is looked up by key, so the checks hold in whichever language is in force.
QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// Accounts made here differ by id alone, so the id is what tells a test which mailbox was picked.
EmailAccount account(qint64 id)
{
    return EmailAccount::fromJson(Json{{"id", id}, {"email_address", "sales@sevan.am"}, {"smtp_host", "smtp"}});
}

} // namespace

// A test scripts the server's answers first, then opens a view, which starts loading without being
// told to. init() gives each test a fresh client, a signed-in session and a window; cleanup()
// takes them away again.
class TestEmailThread : public QObject, test::ScreenFixture
{
    Q_OBJECT

    ThreadView *view_ = nullptr;
    // Counts the calls of the change callback. A test that opens two views adds both to the same
    // number, as only init() sets it back to zero.
    int changes_ = 0;

    // Returns once the first load has ended, so callers can look up widgets straight away. The
    // default sender has id 3, the account the inline reply is expected to send from.
    ThreadView *openView(const QByteArray &list = kMessages, QList<EmailAccount> senders = {account(3)})
    {
        // The answer must be registered before the view is made, since the view asks for its
        // thread on its own.
        server->onJson(GET, kThreadPath, test::envelope(test::j(list)));
        view_ = place(new ThreadView(threadOf(), senders, [this] { ++changes_; }, window.get()));
        // QTRY_VERIFY leaves its function with a bare return, which does not compile in one that
        // returns a pointer. The lambda gives it a void function to leave; after a timeout
        // openView() still carries on and returns the view.
        [&] { QTRY_VERIFY(!view_->isLoading()); }();
        return view_;
    }

    // Looked up afresh at each call, as the field belongs to whichever view is open at that
    // moment.
    GrowingTextEdit *field() const { return shown<GrowingTextEdit>(u"emailReplyField"_s); }
    int sent() const { return int(requests(POST, kSend).size()); }

private Q_SLOTS:
    void init()
    {
        startClient();
        // The session is given email.view as its single permission, so the tests below, replies
        // and contact linking included, run with no more than that.
        QVERIFY(signIn(u"staff"_s, {u"email.view"_s}));
        QVERIFY(showWindow(QSize(1000, 760)));
        changes_ = 0;
    }

    void cleanup()
    {
        // The attachment test installs a dialog that refers to its own local variables, so it must
        // not stay installed once that test has returned.
        file_dialogs::setSaveDialog({});
        // Just the pointer is forgotten. The view was given the window as its parent and is not
        // deleted here.
        view_ = nullptr;
        endClient();
    }

    void loadShowsTheThread()
    {
        openView();
        QCOMPARE(changes_, 1);
        QCOMPARE(shown<ElidedLabel>(u"emailThreadSubject"_s)->text(), u"Offer"_s);
        QCOMPARE(shown<ElidedLabel>(u"emailThreadFrom"_s)->text(), u"ann@x.am "_s + text("email.via") + u" Sales"_s);
        QList<QLabel *> bodies = shownAll<QLabel>(u"emailMessageBody"_s);
        QCOMPARE(bodies.size(), 2);
        // Markup in a message is shown as typed. With QLabel's default format the tags would be
        // taken for rich text and the word drawn bold, hence the check for PlainText on the next
        // line.
        QCOMPARE(bodies.at(0)->text(), u"Hello <b>team</b>"_s);
        QCOMPARE(bodies.at(0)->textFormat(), Qt::PlainText);
        QVERIFY(bodies.at(0)->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(bodies.at(1)->text(), u"Here it is"_s);
        QCOMPARE(shown<QLabel>(u"emailMessageSummaryText"_s)->text(), u"AI: Wants an offer"_s);
        // Two messages but one summary label: a message without a summary gets no empty line for
        // it.
        QCOMPARE(shownAll<QLabel>(u"emailMessageSummaryText"_s).size(), 1);
        // Recipients only where there are some.
        QCOMPARE(shownAll<ElidedLabel>(u"emailMessageTo"_s).size(), 1);
        QStringList chips;
        for (QPushButton *chip : shownAll<QPushButton>(u"emailAttachment"_s))
            chips << chip->accessibleName();
        // A chip carries the file name as the server sent it, folders included, and falls back to
        // a fixed word when there is none. The save dialog gets a shortened name instead, see
        // attachmentDownloads().
        QCOMPARE(chips, (QStringList{u"../docs/offer.pdf"_s, u"attachment"_s}));
        QVERIFY(shown(u"emailReplyBar"_s));
    }

    void headerLine_data()
    {
        QTest::addColumn<QByteArray>("thread");
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QString>("line");
        const QString via = u" "_s + text("email.via") + u" "_s;
        QTest::newRow("first sender via label") << kThread << kMessages << u"ann@x.am"_s + via + u"Sales"_s;
        // With no messages the sender comes from last_from_address, and with no account label the
        // mailbox's address follows the "via" word.
        QTest::newRow("address without label")
            << QByteArray(R"({"thread_id": "t", "account_email": "info@sevan.am", "last_from_address": "z@x.am"})")
            << QByteArray("[]") << u"z@x.am"_s + via + u"info@sevan.am"_s;
        // Without a mailbox the "via" part goes as well, so the line does not end in a dangling
        // word.
        QTest::newRow("no mailbox") << QByteArray(R"({"thread_id": "t", "last_from_address": "z@x.am"})")
                                    << QByteArray("[]") << u"z@x.am"_s;
        QTest::newRow("nothing") << QByteArray(R"({"thread_id": "t"})") << QByteArray("[]") << QString();
    }

    void headerLine()
    {
        QFETCH(QByteArray, thread);
        QFETCH(QByteArray, messages);
        QFETCH(QString, line);
        QCOMPARE(thread_view::headerLine(threadOf(thread), messagesOf(messages)), line);
    }

    void aiButtonReprocessesTheLastInboundMessage()
    {
        // A thread with nothing but an outbound message offers no AI button, as there is no
        // received message to process.
        openView(R"([{"id": 12, "direction": "outbound", "from_address": "s@sevan.am"}])");
        QVERIFY(!shown<QToolButton>(u"emailThreadAi"_s));
        // The first view has to go before the second opens, or lookups by object name could find
        // the old widgets.
        delete view_;
        // Message 11 gives no direction and still counts as inbound. It comes after 10, and 12 is
        // outbound, so 11 is the one to be processed again.
        openView(R"([{"id": 10, "direction": "inbound", "from_address": "a@x.am"},
                     {"id": 11, "from_address": "a@x.am"},
                     {"id": 12, "direction": "outbound", "from_address": "s@sevan.am"}])");
        server->onJson(POST, u"/api/v1/email/message/11/reprocess-ai"_s, test::envelope(nullptr));
        QTest::mouseClick(shown<QToolButton>(u"emailThreadAi"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(), text("act.done"));
        QCOMPARE(requests(POST, u"/api/v1/email/message/11/reprocess-ai"_s).size(), 1);
        // One load per view, and one after the re-processing.
        QTRY_COMPARE(requests(GET, kThreadPath).size(), 3);
    }

    void inlineReplySendsOnEnterAndReloads()
    {
        openView();
        server->onJson(POST, kSend, test::envelope(nullptr));
        field()->setFocus();
        QTest::keyClicks(field(), u"  Thanks"_s);
        // Shift with Return breaks the line, while Return alone sends; the zero count below shows
        // nothing has gone out so far.
        QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(field(), u"Ann  "_s);
        QCOMPARE(field()->toPlainText(), u"  Thanks\nAnn  "_s);
        QCOMPARE(sent(), 0);
        QTest::keyClick(field(), Qt::Key_Return);
        QTRY_COMPARE(sent(), 1);
        // Outer blanks are trimmed and the inner line break stays: "  Thanks\nAnn  " goes out as
        // "Thanks\nAnn". The reply refers to message m1, whereas the full reply refers to the last
        // message, m2.
        QCOMPARE(test::dumped(lastBody(POST, kSend)),
                 u"{\"email_account_id\":3,\"to\":\"ann@x.am\",\"subject\":\"Re: Offer\",\"body_text\":\"Thanks\\nAnn\","
                 "\"in_reply_to\":\"<m1@x.am>\",\"thread_id\":\"<a/b@x.am>\"}"_s);
        QTRY_COMPARE(requests(GET, kThreadPath).size(), 2);
        QTRY_COMPARE(changes_, 3);   // each load, and the reply itself
        // A successful send empties the field; failedInlineReplyKeepsTheText() covers the opposite
        // case.
        QCOMPARE(field()->toPlainText(), QString());
    }

    void replyFieldGrowsFromOneToSixLines()
    {
        openView();
        GrowingTextEdit *edit = field();
        const int oneLine = edit->height();
        QCOMPARE(oneLine, edit->heightForLines(1));
        edit->setPlainText(u"a\nb\nc"_s);
        QTRY_COMPARE(edit->height(), edit->heightForLines(3));
        // Nine lines are three more than the field grows to, so its height stops at that of six.
        edit->setPlainText(u"1\n2\n3\n4\n5\n6\n7\n8\n9"_s);
        QTRY_COMPARE(edit->height(), edit->heightForLines(6));
        QVERIFY(edit->height() > oneLine);
    }

    void inlineReplyDoesNothingOrRefuses_data()
    {
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("snack");
        // Three blanks trim to nothing, which is passed over silently: the expected snack is
        // empty.
        QTest::newRow("blank text") << kMessages << u"   "_s << QString();
        QTest::newRow("no messages") << QByteArray("[]") << u"Hi"_s << text("email.emptyThread");
        // There is a message here, but it is outbound and names no address, so it is refused with
        // the same words as an empty thread.
        QTest::newRow("nobody to answer") << QByteArray(R"([{"direction": "outbound"}])") << u"Hi"_s
                                          << text("email.emptyThread");
    }

    void inlineReplyDoesNothingOrRefuses()
    {
        QFETCH(QByteArray, messages);
        QFETCH(QString, typed);
        QFETCH(QString, snack);
        openView(messages);
        QTest::keyClicks(field(), typed);
        // Both ways of sending are tried in turn, the button and then the keypad's Enter, and
        // neither may get a request out.
        QTest::mouseClick(shown<QPushButton>(u"emailReplySend"_s), Qt::LeftButton);
        QTest::keyClick(field(), Qt::Key_Enter);
        // The local variable hides the fixture's snack(), hence this->. For the blank row the
        // comparison can hold at once, so the send counts below carry the proof.
        QTRY_COMPARE(this->snack(), snack);
        // A send would have gone out in the click or the key.
        QCOMPARE(taken->sent(POST, kSend), 0);
        QCOMPARE(sent(), 0);
        // The text is exactly as typed, so the refused Enter has not slipped a line break into it
        // either.
        QCOMPARE(field()->toPlainText(), typed);
    }

    void failedInlineReplyKeepsTheText()
    {
        openView();
        server->onJson(POST, kSend, test::failure("SMTP refused the message"), 422);
        QTest::keyClicks(field(), u"Thanks"_s);
        QTest::mouseClick(shown<QPushButton>(u"emailReplySend"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(), u"SMTP refused the message"_s);
        QCOMPARE(field()->toPlainText(), u"Thanks"_s);
        // The button must be usable again after a failure, or the kept text could not be sent a
        // second time.
        QVERIFY(shown<QPushButton>(u"emailReplySend"_s)->isEnabled());
        // One request is the first load; a failed send does not reload the thread.
        QCOMPARE(requests(GET, kThreadPath).size(), 1);
    }

    void failedLoadHidesTheReplyBar()
    {
        server->onJson(GET, kThreadPath, test::failure("Thread not found"), 404);
        // The view is made directly because openView() would script a successful answer over the
        // failure.
        view_ = place(new ThreadView(threadOf(), {account(3)}, [this] { ++changes_; }, window.get()));
        QTRY_VERIFY(view_->error().has_value());
        QCOMPARE(shown<QLabel>(u"emailThreadErrorText"_s)->text(), u"Thread not found"_s);
        QVERIFY(!shown(u"emailReplyBar"_s));
        // The full reply stays on offer after a failed load, while the inline bar is hidden.
        QVERIFY(shown<QPushButton>(u"emailThreadReply"_s));
        // A failed load does not call the change callback.
        QCOMPARE(changes_, 0);
        server->onJson(GET, kThreadPath, test::envelope(test::j(kMessages)));
        QTest::mouseClick(shown<QPushButton>(u"emailThreadRetry"_s), Qt::LeftButton);
        QTRY_VERIFY(shown(u"emailReplyBar"_s));
    }

    void attachmentDownloads_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("cancel");
        // The dialog is offered the last part of the path: "../docs/offer.pdf" becomes
        // "offer.pdf".
        QTest::newRow("base name of the file name") << 0 << u"offer.pdf"_s << false;
        QTest::newRow("without a file name") << 1 << u"attachment"_s << false;
        QTest::newRow("cancelled") << 0 << u"offer.pdf"_s << true;
    }

    void attachmentDownloads()
    {
        QFETCH(int, position);
        QFETCH(QString, proposed);
        QFETCH(bool, cancel);
        openView();
        // The position serves twice, as the index of the chip on screen and as the attachment's
        // number in the address of message 11.
        const QString path = u"/api/v1/email/message/11/attachment/"_s + QString::number(position);
        server->on(GET, path, test::ScriptedReply::raw("%PDF-1.4", 200, "application/pdf"));
        QTemporaryDir dir;
        QStringList names;
        // Stands in for the system's dialog: it notes the proposed name and returns a path, or an
        // empty string for a cancelled dialog.
        file_dialogs::setSaveDialog([&](QWidget *, const QString &, const QString &name, const QString &) {
            names << name;
            return cancel ? QString() : dir.filePath(u"saved"_s);
        });
        QTest::mouseClick(shownAll<QPushButton>(u"emailAttachment"_s).at(position), Qt::LeftButton);
        QTRY_COMPARE(names, QStringList{proposed});
        // The count is one in the cancelled row too, so cancelling spares the saving but not the
        // request.
        QCOMPARE(requests(GET, path).size(), 1);
        // The answer is acted on as the dialog returns it.
        QTRY_COMPARE(snack(), cancel ? QString() : text("act.done"));
        QCOMPARE(QFile::exists(dir.filePath(u"saved"_s)), !cancel);
    }

    void linkContactPostsThePickedOne()
    {
        openView();
        server->onJson(GET, u"/api/v1/contacts"_s,
                       test::envelope(test::j(R"([{"id": 5, "first_name": "Anahit", "last_name": "Sargsyan"}])")));
        const QString link = u"/api/v1/email/thread/<a/b@x.am>/link-contact"_s;
        server->onJson(POST, link, test::envelope(nullptr));
        QTest::mouseClick(shown<QToolButton>(u"emailThreadLink"_s), Qt::LeftButton);
        // The picker's rows come with the contacts' answer, so both the route and its first row
        // have to be waited for.
        QTRY_VERIFY(route() && !route()->findChildren<QWidget *>(u"pickerRow"_s).isEmpty());
        QTest::mouseClick(route()->findChildren<QWidget *>(u"pickerRow"_s).first(), Qt::LeftButton);
        QTRY_COMPARE(snack(), text("act.linked") + u": Anahit Sargsyan"_s);
        QCOMPARE(test::dumped(lastBody(POST, link)), u"{\"contact_id\":5}"_s);
        // The thread id holds a slash, which must travel as %2F; left as it is, it would split the
        // id into two path segments.
        QCOMPARE(lastRequest(POST, link)->rawPath, u"/api/v1/email/thread/%3Ca%2Fb%40x.am%3E/link-contact"_s);
        // Linking a contact leaves the thread as loaded, with no second request for it.
        QCOMPARE(requests(GET, kThreadPath).size(), 1);
    }

    void fullReplyDraft_data()
    {
        QTest::addColumn<QByteArray>("thread");
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("inReplyTo");
        // Recipient and reference come from different messages: the address from the last inbound
        // one, the message id from the last one of either direction.
        QTest::newRow("last inbound sender, last message id") << kThread << kMessages << u"ann@x.am"_s
                                                               << u"Re: Offer"_s << u"<m2@sevan.am>"_s;
        // The one message is outbound, so the recipient falls back to last_from_address. A subject
        // already starting with "Re:" is not prefixed twice.
        QTest::newRow("exact Re: kept")
            << QByteArray(R"({"thread_id": "t", "subject": "Re: Offer", "last_from_address": "z@x.am"})")
            << QByteArray(R"([{"direction": "outbound", "from_address": "s@x.am", "message_id": "<o>"}])")
            << u"z@x.am"_s << u"Re: Offer"_s << u"<o>"_s;
        // The prefix is matched by case, so "RE: Offer" becomes "Re: RE: Offer".
        QTest::newRow("other cases get the prefix")
            << QByteArray(R"({"thread_id": "t", "subject": "RE: Offer"})") << QByteArray("[]") << QString()
            << u"Re: RE: Offer"_s << QString();
        QTest::newRow("empty subject") << QByteArray(R"({"thread_id": "t", "subject": ""})") << QByteArray("[]")
                                       << QString() << u"Re: "_s << QString();
    }

    void fullReplyDraft()
    {
        QFETCH(QByteArray, thread);
        QFETCH(QByteArray, messages);
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, inReplyTo);
        const compose_sheet::Draft draft =
            thread_view::fullReply(threadOf(thread), messagesOf(messages), {account(3)});
        // An absent field and an empty one count as equal here, which lets the data rows write an
        // empty string for both.
        QCOMPARE(draft.to.value_or(QString()), to);
        QCOMPARE(draft.subject.value_or(QString()), subject);
        QCOMPARE(draft.inReplyTo.value_or(QString()), inReplyTo);
        QCOMPARE(draft.threadId.value_or(QString()), threadOf(thread).threadId);
        QCOMPARE(draft.accountId, std::optional<qint64>(threadOf(thread).emailAccountId));
    }

    void fullReplyOpensTheSheetOrSaysNoMailbox()
    {
        // With no sender accounts the button answers with a snack and opens no sheet.
        openView(kMessages, {});
        QTest::mouseClick(shown<QPushButton>(u"emailThreadReply"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(), text("email.noAccounts"));
        QVERIFY(!route());
        delete view_;
        // The matching account is second in the list, so a sheet that simply took the first would
        // show 1 and fail the check for 3.
        openView(kMessages, {account(1), account(3)});
        QTest::mouseClick(shown<QPushButton>(u"emailThreadReply"_s), Qt::LeftButton);
        QTRY_VERIFY(inRoute<ComposeSheet>(u"emailCompose"_s));
        QCOMPARE(inRoute<ComposeSheet>(u"emailCompose"_s)->accountId(), qint64(3));
        QCOMPARE(inRoute<QLabel>(u"emailComposeTitle"_s)->text(), text("email.reply"));
        QCOMPARE(inRoute<QLineEdit>(u"emailComposeTo"_s)->text(), u"ann@x.am"_s);
        QCOMPARE(inRoute<QLineEdit>(u"emailComposeSubject"_s)->text(), u"Re: Offer"_s);
    }
};

KELO_TEST_MAIN(TestEmailThread)
#include "test_email_thread.moc"
