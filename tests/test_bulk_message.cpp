// The bulk message sheet over its area against the fake server: the sender
// and template pickers, the recipient counts and their warnings as shown, the
// editors, what a click sends, the result view of a send and of its e-mail
// job, and the poll ending with the sheet.
#include "await.h"
#include "bulk_message_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/modal_route.h"
#include "ui/segmented_control.h"
#include "utils/detached.h"
#include "widgets/bulk_message/bulk_message_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

// Lets QtTest carry Json in the columns added by addColumn<Json>() and read it back with QFETCH,
// both of which need the type known to Qt's meta-type system.
Q_DECLARE_METATYPE(Json)

using namespace Qt::StringLiterals;
using namespace test::bulk_message;

namespace {

// Arguments of a sheet over the contacts endpoints. The placeholders and the selected contacts
// stay at their defaults; a test that needs them changes the returned copy before it calls open().
BulkMessageArgs contactsArgs(const QString &channel, const Json &filters)
{
    BulkMessageArgs args;
    args.filters = filters;
    args.endpointBase = u"/contacts"_s;
    args.initialChannel = channel;
    return args;
}

} // namespace

// Most tests script replies in `bulk`, place a sheet with open() and work it through the lookups
// below, which find widgets by object name. A failed check inside a helper returns from that
// helper only, not from the test, so the steps after it still run and may report further failures.
class TestBulkMessage : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<BulkMessageSheet> sheet;
    // The replies of the fake server. init() hooks it up once, yet tests also change its fields
    // while a sheet is open, and the next request gets the new value, as in previewFailure().
    test::bulk_message::Server bulk;

    // Places a new sheet and waits until its recipient counts are no longer loading. Only the
    // counts are waited for: accounts, templates and campaigns come in separately, so tests wait
    // for those pickers themselves.
    void open(const BulkMessageArgs &args)
    {
        sheet = place(new BulkMessageSheet(args));
        QTRY_VERIFY(!shown<QWidget>(u"recipientsLoading"_s));
    }

    // Clicks the segment that holds `value`, as a user would. The segmented control itself must be
    // on show, since the lookup result is used unchecked; only the button is verified.
    void pick(const QString &segmented, const QString &value)
    {
        QPushButton *button = shown<SegmentedControl>(segmented)->button(value);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Selects the entry whose item data is `value`; the visible label plays no part. Setting the
    // index from code does not emit activated(), which Qt keeps for a choice made by the user, so
    // it is emitted by hand. It therefore fires even when the index was already the current one.
    void choose(const QString &comboName, const QString &value)
    {
        auto *combo = shown<QComboBox>(comboName);
        QVERIFY(combo);
        const int index = combo->findData(value);
        QVERIFY2(index >= 0, qPrintable(value));
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    // The three recipient counts from top to bottom: matched, reachable, unique. A row that is not
    // on show gives -1, which keeps it apart from a real count of 0. Text that is not a plain
    // number reads as 0.
    QList<qint64> funnel() const
    {
        QList<qint64> values;
        for (const char *row : {"funnelMatched", "funnelReachable", "funnelUnique"}) {
            auto *r = shown<QWidget>(QLatin1String(row));
            values.append(r ? r->findChild<QLabel *>(u"funnelValue"_s)->text().toLongLong() : -1);
        }
        return values;
    }

    // The text of a warning, or an empty string when its banner is not on show, so a case without
    // a warning can compare with QString(). The preview error has a label of the same name inside
    // its own banner, hence the parameter.
    QString warnText(const char *banner = "warnBanner") const
    {
        auto *b = shown<QWidget>(QLatin1String(banner));
        return b ? b->findChild<QLabel *>(u"warnText"_s)->text() : QString();
    }

    QPushButton *sendButton() const { return shown<QPushButton>(u"bulkSend"_s); }
    // Null while the e-mail body is in HTML mode, where html() takes its place; switch the mode
    // back before using it.
    QPlainTextEdit *message() const { return shown<QPlainTextEdit>(u"bulkMessage"_s); }
    QPlainTextEdit *html() const { return shown<QPlainTextEdit>(u"htmlSource"_s); }
    QString resultStatus() const
    {
        auto *label = shown<QLabel>(u"resultStatus"_s);
        return label ? label->text() : QString();
    }
    // Looks in the open route, not in the sheet: open() places the sheet straight in the window,
    // while an alert comes up as a route above it.
    QString alertText() const
    {
        auto *label = inRoute<QLabel>(u"appDialogMessage"_s);
        return label ? label->text() : QString();
    }
    // The toolbar buttons share one object name, so they are told apart by accessible name. Null
    // when none matches.
    QToolButton *htmlTool(const QString &name) const
    {
        for (QToolButton *b : shownAll<QToolButton>(u"htmlTool"_s)) {
            if (b->accessibleName() == name)
                return b;
        }
        return nullptr;
    }

    // An e-mail from the only account, 5, with the subject "Sale", sent.
    void sendEmail(const Json &filters, const QString &text)
    {
        // Must be set before open(), because the sheet asks for its accounts as it starts.
        bulk.emailSenders = test::envelope(quoted("[{'id': 5, 'owner_type': 'company', 'email_address': 'info@shop.am'}]"));
        open(contactsArgs(u"email"_s, filters));
        QComboBox *sender = nullptr;
        QTRY_VERIFY((sender = shown<QComboBox>(u"bulkSender"_s)));
        // A single account is chosen without a pick, but only once the list has arrived. A click
        // on send before that would end in the alert that refusedSend() checks, and the wait for
        // the result would time out.
        QTRY_COMPARE(sender->currentData().toString(), u"5"_s);
        shown<QLineEdit>(u"bulkSubject"_s)->setText(u"Sale"_s);
        message()->setPlainText(text);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet->phase() == BulkMessageSheet::Phase::result);
    }

    // An e-mail send that gets job 12, with the poll sped up to ticks of `ms`.
    void sendEmailJob(int ms = kFastPollMs)
    {
        // The job_id in the reply is what makes the sheet start polling; a reply without one is
        // shown as a finished send, as viberAndEmailBodies() checks.
        bulk.sendReply = test::envelope(quoted("{'job_id': 12, 'total_recipients': 3}"));
        sendEmail(quoted("{'status_id': 1}"), u"Hello"_s);
        QTimer *poll = pollTimer();
        QVERIFY(poll && poll->isActive());
        // The real interval is checked before it is replaced, so the speed-up cannot hide a change
        // to it. Setting the interval of an active timer restarts it, so the first tick comes `ms`
        // from here and not after the two seconds.
        QCOMPARE(poll->interval(), 2000);
        poll->setInterval(ms);
    }
    // Reaches only a sheet placed by open(). closingStopsThePoll() opens its sheet as a route and
    // has to look the timer up there.
    QTimer *pollTimer() const { return sheet ? sheet->findChild<QTimer *>(u"jobPoll"_s) : nullptr; }

    // The number of job status requests the fake server has received so far in this test.
    int jobPolls() const { return int(requests(GET, kJobPath).size()); }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    // Runs before every data row, not just once per test. `bulk` is reset so that no reply set by
    // one row reaches the next, and it is scripted before the sign-in and before a sheet exists,
    // so its answers stand ready for the first request.
    void init()
    {
        startClient();
        bulk = {};
        bulk.script(*server);
        QVERIFY(signIn(u"author"_s));
        QVERIFY(showWindow(QSize(900, 1400)));
    }

    // QtTest calls this after a failed row too, so a test may return early without leaving its
    // client behind for the next one.
    void cleanup() { endClient(); }

    // ---- Start and pickers --------------------------------------------------------------

    void startShows_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("channel");
        QTest::newRow("contacts, sms") << u"/contacts"_s << u"sms"_s;
        QTest::newRow("contacts, e-mail") << u"/contacts"_s << u"email"_s;
        QTest::newRow("company database, viber") << u"/cdb-companies"_s << u"viber"_s;
    }

    // Each row checks that the sheet starts on the channel it was given and that the subject field
    // is there for e-mail and for no other channel.
    void startShows()
    {
        QFETCH(QString, base);
        QFETCH(QString, channel);
        BulkMessageArgs args = contactsArgs(channel, quoted("{'search': 'a'}"));
        args.endpointBase = base;
        open(args);
        QComboBox *campaigns = nullptr;
        // The picker and its entries are waited for one after the other, because the campaigns
        // arrive in a reply of their own that open() does not wait for.
        QTRY_VERIFY((campaigns = shown<QComboBox>(u"campaignChoice"_s)));
        QTRY_COMPARE(campaigns->count(), 4);   // none, two campaigns, new
        QCOMPARE(shown<SegmentedControl>(u"bulkChannel"_s)->current(), channel);
        QCOMPARE(shown<QLineEdit>(u"bulkSubject"_s) != nullptr, channel == u"email");
    }

    // The two rows differ in what the picker does by itself: with one account it settles on "5",
    // with two it stays empty, although both can be used.
    void senderChoice_data()
    {
        QTest::addColumn<Json>("accounts");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("one account is chosen at once")
            << quoted("[{'id': 5, 'owner_type': 'user', 'email_address': 'me@shop.am', 'owner_user_name': 'Ann'}]")
            << u"5"_s;
        QTest::newRow("two: none until the user picks")
            << quoted("[{'id': 5, 'owner_type': 'company'}, {'id': 6, 'owner_type': 'system'}]") << QString();
    }

    // Follows the choice through a load, a change of channel and a reload. In the row with two
    // accounts the test picks 6 by hand; after the trip to SMS and back the picker must be empty
    // again, so a choice that outlived the change would fail here.
    void senderChoice()
    {
        QFETCH(Json, accounts);
        QFETCH(QString, chosen);
        bulk.emailSenders = test::envelope(accounts);
        open(contactsArgs(u"email"_s, quoted("{}")));
        QTRY_VERIFY(shown<QComboBox>(u"bulkSender"_s));
        auto *combo = shown<QComboBox>(u"bulkSender"_s);
        QTRY_COMPARE(combo->currentData().toString(), chosen);
        // Headers cannot be chosen.
        auto *model = qobject_cast<QStandardItemModel *>(combo->model());
        // The first entry is a group header. Its data starts with "__group_", so it cannot be
        // mistaken for an account id, and it is disabled so that a user cannot select it.
        QVERIFY(model->item(0)->data(Qt::UserRole).toString().startsWith(u"__group_"_s));
        QVERIFY(!(model->item(0)->flags() & Qt::ItemIsEnabled));
        if (chosen.isEmpty())
            choose(u"bulkSender"_s, u"6"_s);
        // A change of channel drops the choice; the next load chooses only a single account.
        pick(u"bulkChannel"_s, u"sms"_s);
        // SMS has no sender at all, so neither the picker nor the note about missing accounts may
        // show.
        QVERIFY(!shown<QComboBox>(u"bulkSender"_s));
        QVERIFY(!shown<QWidget>(u"noSenderAccounts"_s));
        // Counted before the return to e-mail, so that the checks below can demand exactly one new
        // request instead of accepting the one from the start.
        const qsizetype before = requests(GET, kApi + u"/contacts/sendable-email-accounts"_s).size();
        pick(u"bulkChannel"_s, u"email"_s);
        QTRY_COMPARE(requests(GET, kApi + u"/contacts/sendable-email-accounts"_s).size(), before + 1);
        QTRY_VERIFY(shown<QWidget>(u"htmlTool"_s));
        // The request count grows before the sheet has dealt with the answer. The two checks that
        // follow do not retry, so they need this wait first.
        QVERIFY(taken->waitFor(GET, kApi + u"/contacts/sendable-email-accounts"_s, int(before) + 1));
        QVERIFY((combo = shown<QComboBox>(u"bulkSender"_s)));
        QCOMPARE(combo->currentData().toString(), chosen);
        // With no account at all, a note stands in for the picker.
        bulk.emailSenders = test::envelope(Json::array());
        // Leaving e-mail and coming back makes the sheet load the accounts again, this time with
        // the empty list.
        pick(u"bulkChannel"_s, u"viber"_s);
        pick(u"bulkChannel"_s, u"email"_s);
        QTRY_VERIFY(shown<QWidget>(u"noSenderAccounts"_s));
    }

    void templates()
    {
        // Three kinds of template: one with a category, one switched off, and one with neither
        // category nor `content`, its text being in `body`.
        bulk.smsTemplates = test::envelope(quoted(
            "[{'id': 1, 'template_name': 'Welcome', 'category': 'Greetings', 'content': 'Hi {first_name}'},"
            " {'id': 2, 'template_name': 'Gone', 'is_active': false, 'content': 'x'},"
            " {'id': 3, 'template_name': 'Later', 'body': 'See you'}]"));
        open(contactsArgs(u"sms"_s, quoted("{}")));
        QVERIFY(!shown<QComboBox>(u"bulkTemplate"_s));
        pick(u"templateToggle"_s, u"template"_s);
        QTRY_VERIFY(shown<QComboBox>(u"bulkTemplate"_s));
        auto *combo = shown<QComboBox>(u"bulkTemplate"_s);
        // Without this the picker could start on entry 0, which is a category header and not a
        // template.
        QCOMPARE(combo->currentIndex(), -1);
        QStringList values;
        for (int i = 0; i < combo->count(); ++i)
            values.append(combo->itemData(i).toString());
        // Headers and templates share one list. Id 2 is left out because it is inactive, and id 3,
        // having no category, goes under the header for other templates at the end.
        QCOMPARE(values, (QStringList{u"__cat_Greetings"_s, u"1"_s, u"__cat_"_s + c2("c2.templateOther"), u"3"_s}));
        message()->setPlainText(u"typed"_s);
        // Choosing a template replaces what was typed, without asking.
        choose(u"bulkTemplate"_s, u"1"_s);
        QCOMPARE(message()->toPlainText(), u"Hi {first_name}"_s);
        // The message stays editable in template mode; going back hides only the picker.
        pick(u"templateToggle"_s, u"manual"_s);
        QVERIFY(!shown<QComboBox>(u"bulkTemplate"_s));
        QCOMPARE(message()->toPlainText(), u"Hi {first_name}"_s);
        // A channel without templates says so.
        pick(u"bulkChannel"_s, u"viber"_s);
        pick(u"templateToggle"_s, u"template"_s);
        QTRY_VERIFY(shown<QWidget>(u"noTemplates"_s));
    }

    // One template fills whichever editor is in use: plain lines in text mode, markup in HTML
    // mode.
    void emailTemplateByMode()
    {
        open(contactsArgs(u"email"_s, quoted("{}")));
        pick(u"templateToggle"_s, u"template"_s);
        QTRY_VERIFY(shown<QComboBox>(u"bulkTemplate"_s));
        choose(u"bulkTemplate"_s, u"1"_s);
        QCOMPARE(shown<QLineEdit>(u"bulkSubject"_s)->text(), u"Big sale"_s);
        QCOMPARE(message()->toPlainText(), u"Hello\nall"_s);
        pick(u"bodyMode"_s, u"html"_s);
        // choose() emits activated() even if the picker already stands on this entry, so the
        // template is applied afresh to the HTML source.
        choose(u"bulkTemplate"_s, u"1"_s);
        QCOMPARE(html()->toPlainText(), u"<p>Hello<br>all</p>"_s);
    }

    // ---- Editors --------------------------------------------------------------------------

    void placeholders_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("companies");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("contacts, sms") << u"sms"_s << false
                                       << QStringList{u"{first_name}"_s, u"{last_name}"_s, u"{full_name}"_s,
                                                      u"{company}"_s};
        QTest::newRow("contacts, e-mail") << u"email"_s << false
                                          << QStringList{u"{first_name}"_s, u"{last_name}"_s, u"{full_name}"_s,
                                                         u"{company}"_s, u"{email}"_s};
        QTest::newRow("companies, viber") << u"viber"_s << true
                                          << QStringList{u"{company}"_s, u"{city}"_s, u"{category}"_s};
    }

    // Checks the chips offered, then where a click puts its token: at the end of an untouched
    // field, and over the selection in one that has the focus.
    void placeholders()
    {
        QFETCH(QString, channel);
        QFETCH(bool, companies);
        QFETCH(QStringList, tokens);
        BulkMessageArgs args = contactsArgs(channel, quoted("{}"));
        // Placeholders given in the arguments are keyed by channel and take the place of the
        // contact tokens. The company row runs on Viber, so only that entry is read here.
        if (companies)
            args.placeholders = {{u"sms"_s, {u"{company}"_s, u"{city}"_s, u"{category}"_s}},
                                 {u"viber"_s, {u"{company}"_s, u"{city}"_s, u"{category}"_s}}};
        open(args);
        QStringList shownTokens;
        for (Chip *chip : shownAll<Chip>(u"placeholderChip"_s))
            shownTokens.append(chip->text());
        QCOMPARE(shownTokens, tokens);

        // A field that never had a caret takes the token at its end, though Qt's caret is at 0.
        message()->setPlainText(u"Dear "_s);
        QTest::mouseClick(shownAll<Chip>(u"placeholderChip"_s).first(), Qt::LeftButton);
        const QString first = tokens.first();
        QCOMPARE(message()->toPlainText(), u"Dear "_s + first);
        // "Dear " is 5 characters long and "{first_name}" 12, so in the contact rows the caret
        // ends at 17, right behind the new token.
        QCOMPARE(message()->textCursor().position(), int(5 + first.size()));
        // A selection is replaced.
        message()->setFocus();
        // Positions 0 to 4 cover "Dear" but not the space after it. With the SMS tokens the result
        // is "{company} {first_name}": the space and the first token stay.
        QTextCursor cursor = message()->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        message()->setTextCursor(cursor);
        QTest::mouseClick(shownAll<Chip>(u"placeholderChip"_s).last(), Qt::LeftButton);
        QCOMPARE(message()->toPlainText(), tokens.last() + u" "_s + first);
    }

    void smsCounterLine()
    {
        open(contactsArgs(u"sms"_s, quoted("{}")));
        // 70 characters, and "é" belongs to the GSM 7-bit alphabet. The line is compared as a
        // whole, so it also shows that no "(UCS-2)" is added for that letter.
        message()->setPlainText(QString(u"a"_s).repeated(69) + u"é"_s);
        const QString line = shown<QLabel>(u"smsCounter"_s)->text();
        QCOMPARE(line, u"70 "_s + i18n::tr("bulk.chars") + u" · 1 "_s + i18n::tr("bulk.segments"));
        QCOMPARE(shown<QLabel>(u"messageLength"_s)->text(), u"70/2000"_s);
        // An Armenian letter is outside the GSM alphabet, which brings up the UCS-2 note. The
        // 2,100 letters also pass the limit of this channel and are cut to 2,000.
        message()->setPlainText(QString(u"Բ"_s).repeated(2100));
        QCOMPARE(message()->toPlainText().size(), 2000);
        QVERIFY(shown<QLabel>(u"smsCounter"_s)->text().endsWith(u" (UCS-2)"_s));
        // Viber keeps the length limit and its label but has no segments to count.
        pick(u"bulkChannel"_s, u"viber"_s);
        QVERIFY(!shown<QLabel>(u"smsCounter"_s));
        QVERIFY(shown<QLabel>(u"messageLength"_s));
        // An e-mail has no limit; a change of channel does not cut what it holds.
        pick(u"bulkChannel"_s, u"email"_s);
        message()->setPlainText(QString(u"a"_s).repeated(2100));
        pick(u"bulkChannel"_s, u"sms"_s);
        QCOMPARE(message()->toPlainText().size(), 2100);
    }

    void htmlTools()
    {
        open(contactsArgs(u"email"_s, quoted("{}")));
        message()->setPlainText(u"l1\nl2"_s);
        // A toolbar button in text mode converts the message and switches to HTML.
        QTest::mouseClick(htmlTool(u"Bold"_s), Qt::LeftButton);
        QVERIFY(html());
        QVERIFY(!message());
        QCOMPARE(shown<SegmentedControl>(u"bodyMode"_s)->current(), u"html"_s);
        QCOMPARE(html()->toPlainText(), u"<p>l1<br>l2</p><b></b>"_s);
        // The caret sits between the new tags, ready for typing: "<p>l1<br>l2</p>" takes 15
        // characters and "<b>" 3 more, which makes 18.
        QCOMPARE(html()->textCursor().position(), 18);
        // The preview shows the text as rendered: the break becomes a new line, and the empty bold
        // tag adds nothing.
        QCOMPARE(shown<QLabel>(u"htmlPreviewText"_s)->text(), u"l1\nl2"_s);
        // A selected word goes between the tags, the caret after them.
        html()->setPlainText(u"<p>word</p>"_s);
        html()->setFocus();
        QTextCursor cursor = html()->textCursor();
        // Characters 3 to 7 are "word", since the opening "<p>" takes up 0 to 3.
        cursor.setPosition(3);
        cursor.setPosition(7, QTextCursor::KeepAnchor);
        html()->setTextCursor(cursor);
        QTest::mouseClick(htmlTool(u"Italic"_s), Qt::LeftButton);
        QCOMPARE(html()->toPlainText(), u"<p><i>word</i></p>"_s);
        // 3 for "<p>", 3 for "<i>", 4 for "word" and 4 for "</i>" make 14, just behind the closing
        // tag.
        QCOMPARE(html()->textCursor().position(), 14);
        QCOMPARE(html()->textCursor().hasSelection(), false);
        // Back to text: the message still holds its text, nothing is converted.
        pick(u"bodyMode"_s, u"text"_s);
        QCOMPARE(message()->toPlainText(), u"l1\nl2"_s);
        // Only an empty message is filled from the HTML. Here the source still holds the word in
        // italics, so going to HTML and back yields the bare "word".
        message()->setPlainText(QString());
        pick(u"bodyMode"_s, u"html"_s);
        pick(u"bodyMode"_s, u"text"_s);
        QCOMPARE(message()->toPlainText(), u"word"_s);
        QCOMPARE(shownAll<QToolButton>(u"htmlTool"_s).size(), 7);
    }

    // ---- Recipients ---------------------------------------------------------------------

    void serverCounts()
    {
        // These recipients are given as filters, so the counts come from the server's preview. The
        // button carries the last of them, the 8 unique numbers that a send would reach, not the
        // 12 matched.
        open(contactsArgs(u"sms"_s, quoted("{'status_id': 3, 'search': '', 'cf': {'k': 'v'}}")));
        QCOMPARE(funnel(), (QList<qint64>{12, 9, 8}));
        // The caption is taken by position, as the second label of the row; a label added before
        // it would break this check and the one in selectedCounts().
        QCOMPARE(shown<QWidget>(u"funnelMatched"_s)->findChildren<QLabel *>().at(1)->text(), c2("c2.matchingFilters"));
        QVERIFY(sendButton()->isEnabled());
        QCOMPARE(sendButton()->text(), i18n::tr("common.send") + u" (8)"_s);
    }

    // With the contacts handed over, the counts come from their own fields. By e-mail 4 are
    // matched, 2 are reachable ("bad" and the empty address drop out) and 1 is unique, because
    // "A@x" and "a@x" differ only in case.
    void selectedCounts()
    {
        BulkMessageArgs args = contactsArgs(u"email"_s, quoted("{'contact_ids': [1, 2, 3, 4]}"));
        args.selectedContacts = {contact(1, "A@x", "091"), contact(2, "a@x", "091"), contact(3, "bad", ""),
                                 contact(4, "", "")};
        open(args);
        QCOMPARE(funnel(), (QList<qint64>{4, 2, 1}));
        // One duplicate: 2 reachable less 1 unique.
        QCOMPARE(shown<QLabel>(u"dupHint"_s)->text(), c2("c2.dupHint").replace(u"{n}"_s, u"1"_s));
        QCOMPARE(shown<QWidget>(u"funnelMatched"_s)->findChildren<QLabel *>().at(1)->text(), c2("c2.selectedContacts"));
        pick(u"bulkChannel"_s, u"sms"_s);
        // The same figures by phone: two contacts share "091" and two have no number. They are
        // read straight after the click, without a retry, so these counts must be there at once.
        QCOMPARE(funnel(), (QList<qint64>{4, 2, 1}));
    }

    // The limit is held against the unique numbers, not the reachable ones: 550 reachable with 500
    // unique may be sent, 501 unique may not. The last row has no warning and still cannot be
    // sent.
    void warnings_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("sendable");
        QTest::newRow("501 over a maximum of 500")
            << quoted("{'total': 600, 'with_mobile': 550, 'unique_mobiles': 501, 'max_recipients': 500}")
            << c2("c2.tooManyRecipients").replace(u"{n}"_s, u"501"_s).replace(u"{max}"_s, u"500"_s) << false;
        QTest::newRow("a maximum of 0 stands for 500")
            << quoted("{'total': 600, 'with_mobile': 550, 'unique_mobiles': 500, 'max_recipients': 0}") << QString()
            << true;
        QTest::newRow("nobody reachable")
            << quoted("{'total': 4, 'with_mobile': 0, 'unique_mobiles': 0}") << c2("c2.noMobileRecipients") << false;
        QTest::newRow("nobody matched") << quoted("{'total': 0}") << QString() << false;
    }

    void warnings()
    {
        QFETCH(Json, data);
        QFETCH(QString, warning);
        QFETCH(bool, sendable);
        // Set before open(), which asks for the counts as the sheet starts.
        bulk.preview = test::envelope(data);
        open(contactsArgs(u"viber"_s, quoted("{}")));
        QCOMPARE(warnText(), warning);
        QCOMPARE(sendButton()->isEnabled(), sendable);
    }

    void previewFailure()
    {
        open(contactsArgs(u"sms"_s, quoted("{}")));
        QVERIFY(sendButton()->isEnabled());
        // The first counts succeeded, so the button was enabled. The change of channel below makes
        // the sheet ask again, and this time the server answers with status 500.
        bulk.preview = test::failure("Counting is down");
        bulk.previewStatus = 500;
        pick(u"bulkChannel"_s, u"viber"_s);
        QTRY_VERIFY(shown<QWidget>(u"previewError"_s));
        QCOMPARE(warnText("previewError"), u"Counting is down"_s);
        // The send waits for counts that hold.
        QVERIFY(!sendButton()->isEnabled());
    }

    void channelChangeCounts()
    {
        open(contactsArgs(u"sms"_s, quoted("{}")));
        QCOMPARE(sendButton()->text(), i18n::tr("common.send") + u" (8)"_s);
        // The counts of the old channel are gone while the new ones load.
        const QString emailPreview = kApi + u"/contacts/bulk-email-preview"_s;
        // The server keeps the next preview reply back until release(). Without that the reply
        // could arrive before the checks of the loading state, which would then pass or fail by
        // timing.
        bulk.previewHeld = true;
        pick(u"bulkChannel"_s, u"email"_s);
        QVERIFY(shown<QWidget>(u"recipientsLoading"_s));
        QCOMPARE(sendButton()->text(), i18n::tr("common.send"));
        QVERIFY(!sendButton()->isEnabled());
        // The request has to be at the server before its reply can be released.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, emailPreview));
        QTRY_VERIFY(!shown<QWidget>(u"recipientsLoading"_s));
        // The figures for e-mail, where 6 of the 12 matched are reachable, in place of the 12, 9,
        // 8 counted for SMS.
        QCOMPARE(funnel(), (QList<qint64>{12, 6, 6}));
        QCOMPARE(sendButton()->text(), i18n::tr("common.send") + u" (6)"_s);
    }

    // ---- Sending --------------------------------------------------------------------------

    void refusedSend()
    {
        // Neither a sender nor a subject is set by this test. The alert names the sender, the
        // sheet stays in its compose phase with the message in place, and nothing is posted.
        open(contactsArgs(u"email"_s, quoted("{}")));
        message()->setPlainText(u"Hello"_s);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_COMPARE(alertText(), c2("c2.senderRequired"));
        QCOMPARE(inRoute<QLabel>(u"appDialogTitle"_s)->text(), i18n::tr("common.warning"));
        QCOMPARE(sheet->phase(), BulkMessageSheet::Phase::compose);
        QVERIFY(requests(POST, kApi + u"/contacts/send-bulk-email"_s).isEmpty());
    }

    // The expected end of the request body for each choice. In the last row the box is ticked but
    // there is no campaign to have received anything from, so exclude_received goes out as false,
    // while the chosen scope is still sent.
    void campaignFields_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("exclude");
        QTest::addColumn<QString>("fields");
        QTest::newRow("a known campaign, its receivers left out")
            << u"Spring"_s << QString() << true
            << uR"("campaign_name":"Spring","exclude_received":true,"exclude_scope":"any_channel","freq_cap_days":"7")"_s;
        QTest::newRow("a new one") << u"__new__"_s << u" Winter "_s << false
                                   << uR"("campaign_name":"Winter","exclude_received":false,"exclude_scope":"same_channel","freq_cap_days":"7")"_s;
        QTest::newRow("no campaign: nobody left out")
            << QString() << QString() << true
            << uR"("campaign_name":"","exclude_received":false,"exclude_scope":"any_channel","freq_cap_days":"7")"_s;
    }

    void campaignFields()
    {
        QFETCH(QString, choice);
        QFETCH(QString, newName);
        QFETCH(bool, exclude);
        QFETCH(QString, fields);
        open(contactsArgs(u"sms"_s, quoted("{'status_id': 1}")));
        QComboBox *campaigns = nullptr;
        QTRY_VERIFY((campaigns = shown<QComboBox>(u"campaignChoice"_s)));
        QTRY_COMPARE(campaigns->count(), 4);
        choose(u"campaignChoice"_s, choice);
        QCOMPARE(shown<QLineEdit>(u"campaignName"_s) != nullptr, choice == u"__new__");
        // Typed with its outer spaces, which must be gone in the request: " Winter " is sent as
        // "Winter".
        if (!newName.isEmpty())
            QTest::keyClicks(shown<QLineEdit>(u"campaignName"_s), newName);
        // The scope picker appears only once the box is ticked, so it must be absent here and can
        // be used just after.
        QVERIFY(!shown<QComboBox>(u"excludeScope"_s));
        if (exclude) {
            shown<QCheckBox>(u"excludeReceived"_s)->setChecked(true);
            choose(u"excludeScope"_s, u"any_channel"_s);
        }
        // The cap is trimmed as well and goes out as the text "7", not as a number.
        shown<QLineEdit>(u"freqCap"_s)->setText(u" 7 "_s);
        message()->setPlainText(u" Hi "_s);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet->phase() == BulkMessageSheet::Phase::result);
        // The body is compared as one string, so this fixes the order of the fields as well as
        // their values. The message loses its outer spaces too.
        QCOMPARE(test::dumped(lastBody(POST, kApi + u"/contacts/send-bulk-sms"_s)),
                 uR"({"message":"Hi","filters":{"status_id":1},)"_s + fields + u"}"_s);
    }

    // Sends by Viber and then by e-mail from a second sheet, checking the start of each body. What
    // follows the filters is covered by campaignFields(), hence startsWith.
    void viberAndEmailBodies()
    {
        open(contactsArgs(u"viber"_s, quoted("{'contact_ids': [3, 1]}")));
        QComboBox *sender = nullptr;
        QTRY_VERIFY((sender = shown<QComboBox>(u"bulkSender"_s)));
        QTRY_COMPARE(sender->currentData().toString(), u"8"_s);
        message()->setPlainText(u"Hi"_s);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet->phase() == BulkMessageSheet::Phase::result);
        QVERIFY(test::dumped(lastBody(POST, kApi + u"/contacts/send-bulk-viber"_s))
                    .startsWith(uR"({"viber_account_id":"8","message":"Hi","filters":{"contact_ids":[3,1]},)"_s));
        QCOMPARE(resultStatus(), c2("c2.sendStarted"));
        // The timer exists in every sheet that reaches a result here, but it must stay idle when
        // the reply names no job.
        QVERIFY(!sheet->findChild<QTimer *>(u"jobPoll"_s)->isActive());
        // The first sheet is deleted while sendEmail() waits, so that lookups by name then find
        // the widgets of the second one.
        sheet->deleteLater();

        bulk.sendReply = test::envelope(quoted("{'queued': 0, 'failed': 2, 'total': 2,"
                                          " 'failures': [{'mobile': '+37491', 'name': 'Ani', 'error': 'Blocked'}, {}]}"));
        sendEmail(quoted("{'cf': {'k': 'v'}}"), u"l1\nl2"_s);
        // Text mode sends both forms of the body: the typed lines as they are, and a paragraph in
        // which the line break became "<br>".
        QVERIFY(test::dumped(lastBody(POST, kApi + u"/contacts/send-bulk-email"_s))
                    .startsWith(uR"({"email_account_id":"5","subject":"Sale","body_html":"<p>l1<br>l2</p>","body_text":"l1\nl2","filters":{"cf":{"k":"v"}},)"_s));
        // No job: read as a text send.
        QCOMPARE(resultStatus(), c2("c2.jobFailed"));
        QStringList rows;
        for (QWidget *row : shownAll<QWidget>(u"failureRow"_s))
            rows.append(row->findChild<QLabel *>(u"failureWho"_s)->text() + u" | "_s
                        + row->findChild<QLabel *>(u"failureError"_s)->text());
        // The second failure is an empty object, so each part of its row falls back: "-" for the
        // number and the name, "Unknown" for the error.
        QCOMPARE(rows, (QStringList{u"+37491 — Ani | Blocked"_s, u"- — - | Unknown"_s}));
    }

    // A send turned down by the server still moves the sheet to its result view. The server's
    // message serves as the status, there are no figures, and the sheet can be closed.
    void sendFailure()
    {
        bulk.sendReply = test::failure("Quota exceeded");
        bulk.sendStatus = 402;
        open(contactsArgs(u"sms"_s, quoted("{}")));
        message()->setPlainText(u"Hi"_s);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet->phase() == BulkMessageSheet::Phase::result);
        QCOMPARE(resultStatus(), u"Quota exceeded"_s);
        QVERIFY(!shown<QWidget>(u"resultFigures"_s));
        QVERIFY(shown<QPushButton>(u"bulkClose"_s));
    }

    // ---- The e-mail job ---------------------------------------------------------------------

    void jobToItsEnd_data()
    {
        QTest::addColumn<QList<Json>>("replies");
        QTest::addColumn<bool>("failures");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("figures");
        const auto job = [](const char *text) { return test::envelope(quoted(text)); };
        // The replies are handed out poll by poll. The last one gives no total, yet the third
        // figure must still read 3.
        QTest::newRow("pending, processing, partial with failures")
            << QList<Json>{job("{'status': 'pending', 'sent_count': 0, 'failed_count': 0}"),
                           job("{'status': 'processing', 'sent_count': 1, 'failed_count': 0, 'total_recipients': 3}"),
                           job("{'status': 'partial', 'sent_count': 2, 'failed_count': 1, 'error_message': 'SMTP 550'}")}
            << true << c2("c2.jobPartial") << u"2 1 3"_s;
        QTest::newRow("completed without failures")
            << QList<Json>{job("{'status': 'completed', 'sent_count': 3, 'failed_count': 0}")} << false
            << c2("c2.jobCompleted") << u"3 0 3"_s;
    }

    // Runs a job from its first poll to a final state, then checks that the timer stopped and that
    // the figures, the failures and the error text are in place.
    void jobToItsEnd()
    {
        QFETCH(QList<Json>, replies);
        QFETCH(bool, failures);
        QFETCH(QString, status);
        QFETCH(QString, figures);
        bulk.jobReplies = replies;
        // The recipient comes without an error text, which is why the row below reads "Unknown".
        bulk.failedRecipients = test::envelope(quoted(
            "[{'recipient_email': 'x@y.am', 'recipient_first_name': 'Ani', 'recipient_last_name': 'Sargsyan'}]"));
        QCOMPARE(resultStatus(), QString());
        sendEmailJob();
        QTimer *poll = pollTimer();
        // The 5 has to match kFastPollMs, the interval sendEmailJob() leaves behind.
        QVERIFY(poll && poll->interval() == 5);
        // These checks do not retry: sendEmailJob() ends without a wait, so no poll has run yet.
        // The pending status and the "0 / 3" therefore come from the send reply alone.
        QCOMPARE(resultStatus(), c2("c2.jobPending"));
        QVERIFY(shown<QWidget>(u"jobProgress"_s));
        QCOMPARE(shown<QLabel>(u"jobLine"_s)->text(), u"Job #12 · 0 / 3"_s);
        QTRY_VERIFY(!poll->isActive());
        QTRY_COMPARE(resultStatus(), status);
        QStringList shownFigures;
        for (QLabel *value : shownAll<QLabel>(u"figureValue"_s))
            shownFigures.append(value->text());
        QCOMPARE(shownFigures.join(u' '), figures);
        QVERIFY(!shown<QWidget>(u"jobProgress"_s));
        if (failures) {
            // The failed recipients are waited for separately, as they need not be there yet when
            // the status changes.
            QTRY_VERIFY(shown<QLabel>(u"failureWho"_s));
            QCOMPARE(shown<QLabel>(u"failureWho"_s)->text(), u"x@y.am — Ani Sargsyan"_s);
            QCOMPARE(shown<QLabel>(u"failureError"_s)->text(), u"Unknown"_s);
            QCOMPARE(shown<QLabel>(u"jobErrorText"_s)->text(), u"SMTP 550"_s);
        }
    }

    // Opens the sheet through its own route, since the subject here is what closing does. `sheet`
    // stays null, so every lookup goes through inRoute() instead of the helpers above.
    void closingStopsThePoll()
    {
        bulk.emailSenders = test::envelope(quoted("[{'id': 5, 'owner_type': 'company'}]"));
        bulk.sendReply = test::envelope(quoted("{'job_id': 12, 'total_recipients': 3}"));
        utils::detached(bulk_message::open(window.get(), contactsArgs(u"email"_s, quoted("{}"))), "sheet");
        // The route is tested first because it may not be up yet; the picker then has to exist
        // before its choice is read.
        QTRY_VERIFY(route() && inRoute<QComboBox>(u"bulkSender"_s)
                    && inRoute<QComboBox>(u"bulkSender"_s)->currentData().toString() == u"5"_s);
        QTRY_VERIFY(inRoute<QPushButton>(u"bulkSend"_s) && inRoute<QPushButton>(u"bulkSend"_s)->isEnabled());
        inRoute<QLineEdit>(u"bulkSubject"_s)->setText(u"Sale"_s);
        inRoute<QPlainTextEdit>(u"bulkMessage"_s)->setPlainText(u"Hello"_s);
        QTest::mouseClick(inRoute<QPushButton>(u"bulkSend"_s), Qt::LeftButton);
        QTRY_VERIFY(inRoute<QTimer>(u"jobPoll"_s) && inRoute<QTimer>(u"jobPoll"_s)->isActive());
        inRoute<QTimer>(u"jobPoll"_s)->setInterval(kFastPollMs);
        // At least one poll must have gone out, or the count taken after closing would prove
        // nothing.
        QTRY_VERIFY(jobPolls() >= 1);
        QTest::mouseClick(inRoute<QPushButton>(u"bulkClose"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());
        // Taken once the route is gone, so whatever is counted beyond it was received after the
        // sheet closed.
        const int polls = jobPolls();
        // Forty ticks of the sped-up poll.
        test::waitOut(40 * kFastPoll);
        QVERIFY(jobPolls() <= polls + 1);   // at most the one already out
    }
};

// The class has Q_OBJECT and is defined in this source file, so the moc output has to be included
// below it.
KELO_TEST_MAIN(TestBulkMessage)
#include "test_bulk_message.moc"
