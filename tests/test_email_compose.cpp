// The e-mail compose sheet: splitting the recipients, the mailbox it starts
// on, what a send carries or why it is refused, and how it closes.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/email/compose_sheet.h"
#include "ui/growing_text_edit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using compose_sheet::Draft;

namespace {

const QString kSend = u"/api/v1/email/send"_s;

// Looks a key up the way the client does, so expectations follow the active language rather than a
// fixed wording.
QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// Builds the account through EmailAccount::fromJson, so an expectation about an account rests on
// the JSON keys it reads.
EmailAccount account(qint64 id, const char *label, const char *email)
{
    return EmailAccount::fromJson(Json{{"id", id}, {"account_label", label}, {"email_address", email}, {"smtp_host", "smtp"}});
}

// The tests lean on these two rows: 1 comes first and has a label, 4 has an empty one and so is
// listed by its bare address, and 9 is deliberately not among them.
QList<EmailAccount> senders() { return {account(1, "Sales", "sales@sevan.am"), account(4, "", "ani@sevan.am")}; }

// The refusal for a missing recipient and for a blank subject is one and the same text, naming
// both fields whichever of them is empty.
QString toAndSubject() { return text("email.to") + u" / "_s + text("email.subject"); }

} // namespace

// The table of startsOnTheRightMailbox passes its preset through addColumn and QFETCH, which need
// the optional to be known to the meta-type system.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestEmailCompose : public QObject, test::ScreenFixture
{
    Q_OBJECT

    QCoro::Task<bool> openSheet(Draft draft)
    {
        // The task has to be kept and awaited by the caller: it yields the outcome of the sheet,
        // which exists only once the sheet has closed.
        auto task = compose_sheet::open(window.get(), std::move(draft));
        // QTRY_VERIFY returns without a value when it fails, which a function returning a task
        // cannot do, so it runs inside a void lambda. A failure therefore ends the lambda and is
        // recorded, while openSheet still returns its task.
        [&] { QTRY_VERIFY(inRoute<ComposeSheet>(u"emailCompose"_s)); }();
        return task;
    }

    // Types the three lines key by key, adding to what a field already holds; an empty string
    // sends no key. The body is set in one go and replaces the former text, line breaks included.
    void fill(const QString &to, const QString &cc, const QString &subject, const QString &body)
    {
        QTest::keyClicks(inRoute<QLineEdit>(u"emailComposeTo"_s), to);
        QTest::keyClicks(inRoute<QLineEdit>(u"emailComposeCc"_s), cc);
        QTest::keyClicks(inRoute<QLineEdit>(u"emailComposeSubject"_s), subject);
        inRoute<GrowingTextEdit>(u"emailComposeBody"_s)->setPlainText(body);
    }

    void send() { QTest::mouseClick(inRoute<QPushButton>(u"emailComposeSend"_s), Qt::LeftButton); }

private Q_SLOTS:
    // Runs before each test function and each data row, so no row sees the requests or the sheet
    // of another. A failed check here skips the row.
    void init()
    {
        startClient();
        QVERIFY(signIn(u"staff"_s, {u"email.view"_s}));
        QVERIFY(showWindow(QSize(1000, 800)));
    }

    void cleanup() { endClient(); }

    void splitAddresses_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("valid");
        QTest::addColumn<QStringList>("invalid");
        QTest::newRow("both separators, blanks around") << u" a@x.am ;b@y.am,  c@z.am "_s
                                                        << QStringList{u"a@x.am"_s, u"b@y.am"_s, u"c@z.am"_s} << QStringList{};
        QTest::newRow("trailing separator ignored") << u"a@x.am;"_s << QStringList{u"a@x.am"_s} << QStringList{};
        // A blank inside a piece is no separator: "bob smith" is reported as one invalid entry,
        // not two. The order of the input is kept in both lists.
        QTest::newRow("pieces without @ named") << u"ann, b@y.am; bob smith"_s << QStringList{u"b@y.am"_s}
                                                << QStringList{u"ann"_s, u"bob smith"_s};
        QTest::newRow("duplicates stay") << u"a@x.am,a@x.am"_s << QStringList{u"a@x.am"_s, u"a@x.am"_s} << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{} << QStringList{};
    }

    void splitAddresses()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, valid);
        QFETCH(QStringList, invalid);
        const compose_sheet::Addresses split = compose_sheet::splitAddresses(input);
        QCOMPARE(split.valid, valid);
        QCOMPARE(split.invalid, invalid);
    }

    void startsOnTheRightMailbox_data()
    {
        QTest::addColumn<std::optional<qint64>>("preset");
        QTest::addColumn<qint64>("start");
        // With senders() holding 1 and 4, no preset gives 1, a preset of 4 gives 4, and 9, which
        // is not in the list, falls back to 1 instead of leaving the box without a choice.
        QTest::newRow("new e-mail: the first") << std::optional<qint64>() << qint64(1);
        QTest::newRow("the thread's mailbox") << std::optional<qint64>(4) << qint64(4);
        QTest::newRow("a mailbox that cannot send: the first") << std::optional<qint64>(9) << qint64(1);
    }

    void startsOnTheRightMailbox()
    {
        QFETCH(std::optional<qint64>, preset);
        QFETCH(qint64, start);
        auto task = openSheet(Draft{.accounts = senders(), .accountId = preset});
        QCOMPARE(inRoute<ComposeSheet>(u"emailCompose"_s)->accountId(), start);
        auto *box = inRoute<QComboBox>(u"emailComposeAccount"_s);
        // The sheet's own accountId and the data of the selected entry must agree.
        QCOMPARE(box->currentData().toLongLong(), start);
        QCOMPARE(box->itemText(0), u"Sales (sales@sevan.am)"_s);
        QCOMPARE(box->itemText(1), u"ani@sevan.am"_s);
        QCOMPARE(inRoute<QLabel>(u"emailComposeTitle"_s)->text(), text("email.compose"));
        QCOMPARE(inRoute<QLineEdit>(u"emailComposeTo"_s)->text(), QString());
        QCOMPARE(inRoute<QLineEdit>(u"emailComposeSubject"_s)->text(), QString());
        // Closing the sheet by hand finishes the task with false. The await must come after it,
        // for until then the task has no result to give.
        route()->reject();
        QCOMPARE(test::await(std::move(task)).value, std::optional<bool>(false));
    }

    void sendCarriesOrRefuses_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sent");    // the body sent; empty: nothing sent
        QTest::addColumn<QString>("snack");
        // The expected body is compared as text, so a key too many fails as well: no copies means
        // no "cc" key. The subject loses its outer blanks, while the message keeps its leading
        // blank and its two line breaks.
        QTest::newRow("two recipients, no copy")
            << u"a@x.am; b@y.am"_s << QString() << u"  Price list "_s << u" Hello,\n\n"_s
            << u"{\"email_account_id\":1,\"to\":[\"a@x.am\",\"b@y.am\"],\"subject\":\"Price list\",\"body_text\":\" Hello,\\n\\n\"}"_s
            << text("email.sent");
        QTest::newRow("copies and an empty message")
            << u"a@x.am"_s << u"c@z.am, "_s << u"Hi"_s << QString()
            << u"{\"email_account_id\":1,\"to\":[\"a@x.am\"],\"cc\":[\"c@z.am\"],\"subject\":\"Hi\",\"body_text\":\"\"}"_s
            << text("email.sent");
        QTest::newRow("blank subject") << u"a@x.am"_s << QString() << u"   "_s << u"x"_s << QString() << toAndSubject();
        // " ; " holds two blank pieces, which are dropped, so this counts as no recipient rather
        // than as a mistyped one.
        QTest::newRow("no recipient") << u" ; "_s << QString() << u"Hi"_s << u"x"_s << QString() << toAndSubject();
        QTest::newRow("mistyped recipient") << u"a@x.am; bob"_s << QString() << u"Hi"_s << u"x"_s << QString()
                                            << i18n::trv(u"email.badRecipients"_s, {{u"entries"_s, u"bob"_s}});
        // The subject is blank here too, yet the bad addresses are what is reported: they take
        // precedence. Entries from the recipients come before those from the copies.
        QTest::newRow("mistyped copy and recipient") << u"ann"_s << u"carol"_s << QString() << QString() << QString()
                                                     << i18n::trv(u"email.badRecipients"_s, {{u"entries"_s, u"ann, carol"_s}});
    }

    void sendCarriesOrRefuses()
    {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, sent);
        QFETCH(QString, snack);
        // Scripted for the refused rows as well, so a send that slipped through would get a good
        // answer and show up as the wrong snack.
        server->onJson(POST, kSend, test::envelope(Json{{"id", 77}}));
        auto task = openSheet(Draft{.accounts = senders()});
        fill(to, cc, subject, body);
        send();
        // The fetched column hides the fixture's method of the same name, hence the explicit this.
        QTRY_COMPARE(this->snack(), snack);
        if (sent.isEmpty()) {
            // The refusal is shown in the event that would have sent.
            QCOMPARE(taken->sent(POST, kSend), 0);
            QVERIFY(requests(POST, kSend).isEmpty());
            // A refusal leaves the sheet open, so the row has to close it itself before it can
            // await the task.
            QVERIFY(inRoute<ComposeSheet>(u"emailCompose"_s));
            route()->reject();
            QCOMPARE(test::await(std::move(task)).value, std::optional<bool>(false));
            return;
        }
        QCOMPARE(test::dumped(lastBody(POST, kSend)), sent);
        const auto outcome = test::await(std::move(task));
        QCOMPARE(outcome.value, std::optional<bool>(true));
        QVERIFY(!route());
    }

    void replySendsItsReferences()
    {
        // The reply carries null as its data: a send succeeds without anything to read from it.
        server->onJson(POST, kSend, test::envelope(nullptr));
        auto task = openSheet(Draft{.accounts = senders(), .accountId = 4, .to = u"ann@x.am"_s, .subject = u"Re: "_s,
                                    .inReplyTo = u"<m2@x.am>"_s, .threadId = u"<t@x.am>"_s});
        QCOMPARE(inRoute<QLabel>(u"emailComposeTitle"_s)->text(), text("email.reply"));
        auto *box = inRoute<QComboBox>(u"emailComposeAccount"_s);
        // The box starts on 4, its second entry, so one step up selects 1. The body below then
        // proves that a send takes the current choice and not the preset of the draft.
        QTest::keyClick(box, Qt::Key_Up);   // the first mailbox, chosen by hand
        send();
        QTRY_COMPARE(requests(POST, kSend).size(), 1);
        // "Re: " goes out trimmed as "Re:", and the two references of the draft close the body
        // unchanged. In sendCarriesOrRefuses, where the draft has none, both keys are absent.
        QCOMPARE(test::dumped(lastBody(POST, kSend)),
                 u"{\"email_account_id\":1,\"to\":[\"ann@x.am\"],\"subject\":\"Re:\",\"body_text\":\"\","
                 "\"in_reply_to\":\"<m2@x.am>\",\"thread_id\":\"<t@x.am>\"}"_s);
        QCOMPARE(test::await(std::move(task)).value, std::optional<bool>(true));
    }

    void failedSendKeepsEverything()
    {
        server->onJson(POST, kSend, test::failure("Mailbox quota exceeded"), 422);
        auto task = openSheet(Draft{.accounts = senders()});
        fill(u"a@x.am"_s, u"c@z.am"_s, u"Hi"_s, u"Body"_s);
        send();
        QTRY_COMPARE(snack(), u"Mailbox quota exceeded"_s);
        QVERIFY(inRoute<ComposeSheet>(u"emailCompose"_s));
        // Polled, as the button may become usable again a little after the snack appears; without
        // it the user could not try again.
        QTRY_VERIFY(inRoute<QPushButton>(u"emailComposeSend"_s)->isEnabled());
        QCOMPARE(inRoute<QLineEdit>(u"emailComposeTo"_s)->text(), u"a@x.am"_s);
        QCOMPARE(inRoute<QLineEdit>(u"emailComposeCc"_s)->text(), u"c@z.am"_s);
        QCOMPARE(inRoute<QLineEdit>(u"emailComposeSubject"_s)->text(), u"Hi"_s);
        QCOMPARE(inRoute<GrowingTextEdit>(u"emailComposeBody"_s)->toPlainText(), u"Body"_s);
        // After a failed send the sheet is still waiting, and closing it reports false, as if
        // nothing had been tried.
        route()->reject();
        QCOMPARE(test::await(std::move(task)).value, std::optional<bool>(false));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its meta-object code has to be included
// here, after the class.
KELO_TEST_MAIN(TestEmailCompose)
#include "test_email_compose.moc"
