// The communication log sheet: what one save sends, as JSON or as multipart
// with the attachments, the checks before sending, failures that keep the
// input, the ways of closing, and the small mappings beside it.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/file_dialogs.h"
#include "ui/modal_route.h"
#include "widgets/comm_log_sheet.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

namespace {

// init() registers the reply under this path and the tests count requests by it, so a change of
// the endpoint is made here once for both.
const QString kPath = u"/api/v1/customer-interactions/communications"_s;

using test::dumped;

// What a multipart request carried as text fields, as the JSON object of the same values.
QString fieldsOf(const test::RecordedRequest &request)
{
    Json fields = Json::object();
    // A part with a file name is an attachment and stays out, so the result holds the text fields
    // alone and can be compared whole with asTexts().
    for (const test::MultipartPart &part : request.parts) {
        if (!part.fileName)
            fields[part.name.toStdString()] = QString::fromUtf8(part.body);
    }
    return dumped(fields);
}

// The JSON body with every value as text, as the multipart fields carry it.
QString asTexts(const QString &jsonText)
{
    const Json body = test::j(jsonText.toUtf8());
    Json fields = Json::object();
    // Text passes through and other values become their JSON text: contact_id 42 turns into "42",
    // while "09:05" gets no extra quotes.
    for (const auto &[key, value] : body.items())
        fields[key] = value.is_string() ? value : Json(json::dump(value).toStdString());
    return dumped(fields);
}

} // namespace

// Each sheet test follows one path: open() starts the modal and hands back its unfinished task,
// the test works the widgets by object name, and awaiting the task gives the result. The client
// and the signed-in user last for the whole run, while routes, recorded requests and the window
// are renewed by init() for each test.
class TestCommLogSheet : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QTemporaryDir dir;
    QStringList picks;   // what the next open dialog chooses
    // The starting text tells "no dialog was opened yet" apart from an empty filter, which
    // attach() expects.
    QString pickFilter = u"none asked"_s;

    // Looked up on each call instead of being kept, because a sheet lasts only as long as its
    // modal. Null while none is open.
    CommLogSheet *sheet() const { return window->findChild<CommLogSheet *>(u"commLogSheet"_s); }
    template <typename W = QWidget>
    W *find(const QString &name) const
    {
        // Gives null both without a sheet and without such a widget. Most callers use the result
        // directly, so they need an open sheet and a correct name.
        CommLogSheet *s = sheet();
        return s ? s->findChild<W *>(name) : nullptr;
    }
    // The topmost route holding a widget of that name (a picker or a message over the sheet).
    template <typename W>
    W *inRoutes(const QString &name) const
    {
        const auto routes = window->findChildren<ModalRoute *>();
        for (ModalRoute *route : routes) {
            // The route that holds the sheet itself is passed over, so a widget of the sheet can't
            // be taken for one of a dialog above it. Hidden routes are passed over as well, which
            // lets the callers wait for a dialog to go by polling this lookup.
            if (auto *w = route->findChild<W *>(name); w && route->isVisible() && !route->findChild<CommLogSheet *>())
                return w;
        }
        return nullptr;
    }
    // Empty when no message is up, so a test can poll it until the text arrives.
    QString alertText() const
    {
        auto *label = inRoutes<QLabel>(u"appDialogMessage"_s);
        return label ? label->text() : QString();
    }
    void closeAlert()
    {
        // The message may come up some turns after the click that caused it, hence the wait before
        // and the second one after: the caller's next checks then see the sheet with no message
        // over it. A failed wait returns from this helper alone, and the test function goes on
        // with the failure recorded.
        QTRY_VERIFY(inRoutes<QPushButton>(u"appDialogConfirm"_s));
        inRoutes<QPushButton>(u"appDialogConfirm"_s)->click();
        QTRY_VERIFY(!inRoutes<QLabel>(u"appDialogMessage"_s));
    }

    // The caller must keep the returned task and await it after closing the sheet, since that is
    // where the result arrives. The contact id 42 is the contact_id which the expected bodies
    // carry.
    QCoro::Task<std::optional<bool>> open()
    {
        // A QCoro task runs at once up to its first suspension, so the sheet can come up while the
        // task is still unfinished. The wait below turns the event loop until it is visible.
        auto task = comm_log_sheet::showCommLogModal(window.get(), 42);
        // QVERIFY ends in a plain return and can't be used in a function that returns a value, so
        // a sheet that stays away is reported as a warning.
        if (!QTest::qWaitFor([this] { return sheet() && sheet()->isVisible(); }))
            qWarning("the sheet did not open");
        return task;
    }

    void click(const QString &name)
    {
        // QAbstractButton covers the tiles as well as the push and tool buttons.
        auto *button = find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        // click() also works on a hidden button, so visibility is checked first: a test must not
        // reach something the user can't see.
        QVERIFY2(button->isVisible(), qPrintable(name));
        button->click();
    }

    // Typed text; the content may hold line breaks and tabs, which key clicks cannot type.
    void fill(const QString &title, const QString &content)
    {
        // The title goes in as key presses at the cursor, the content as one insertion. Both add
        // to what is already there, so a second call would extend the text.
        QTest::keyClicks(find<QLineEdit>(u"commTitle"_s), title);
        find<QPlainTextEdit>(u"commContent"_s)->insertPlainText(content);
    }

    // Walks through both pickers, first the date and then the time, and needs the scheduled type
    // to be chosen already, because the field is hidden for the type offered at the start.
    void pickTime(QDate day, QTime time)
    {
        QTest::mouseClick(find(u"commScheduledAt"_s), Qt::LeftButton);
        QTRY_VERIFY(inRoutes<QCalendarWidget>(u"datePickerCalendar"_s));
        auto *calendar = inRoutes<QCalendarWidget>(u"datePickerCalendar"_s);
        const QDate today = QDate::currentDate();
        // Yesterday is offered; the range ends on 1 January three years on.
        QCOMPARE(calendar->minimumDate(), today.addDays(-1));
        QCOMPARE(calendar->maximumDate(), QDate(today.year() + 3, 1, 1));
        calendar->setSelectedDate(day);
        inRoutes<QPushButton>(u"pickerOk"_s)->click();
        // Both pickers call their button pickerOk. Waiting for the time field before the next
        // lookup makes sure that the second click is meant for the time picker.
        QTRY_VERIFY(inRoutes<QTimeEdit>(u"timePickerEdit"_s));
        inRoutes<QTimeEdit>(u"timePickerEdit"_s)->setTime(time);
        inRoutes<QPushButton>(u"pickerOk"_s)->click();
        // Only the closing of the picker is awaited here. The sheet takes the value over later, so
        // the caller has to wait for the field's text.
        QTRY_VERIFY(!inRoutes<QTimeEdit>(u"timePickerEdit"_s));
    }

    // Picks files through the open dialog's test hook, as one choice of several files.
    void attach(const QStringList &paths)
    {
        // New files are added to those already attached, so the target is a sum: with one card
        // present, a choice of two files must lead to three cards.
        const qsizetype before = cardNames().size();
        // Set before the click, because the hook installed in initTestCase() reads picks when the
        // sheet asks for files.
        picks = paths;
        click(u"commAttach"_s);
        QTRY_COMPARE(cardNames().size(), before + paths.size());
        // The hook empties picks when it runs, so an empty list shows that the files came through
        // the dialog.
        QVERIFY(picks.isEmpty());
        QCOMPARE(pickFilter, QString());   // any file type
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        // The directory lives as long as the test object, so tests share it. Writing a name again
        // replaces the earlier content, which failureKeepsTheInput() uses to bring its file back.
        const QString path = dir.filePath(name);
        QFile file(path);
        // A short write counts as a failure too. The run stops here, since the tests compare the
        // uploaded bytes with what was to be written.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Names the attachments in the order in which the cards are found, with duplicates kept. It
    // reads from sheet() directly and so needs an open sheet.
    QStringList cardNames() const
    {
        QStringList names;
        for (QWidget *card : sheet()->findChildren<QWidget *>(u"commFileCard"_s))
            names.append(card->accessibleName());
        return names;
    }

    // A saved entry gives true, and a sheet closed without saving gives an empty optional. The
    // outcome is checked first, because its value may be read only if the task finished.
    static void expectResult(const test::Outcome<std::optional<bool>> &outcome, std::optional<bool> result)
    {
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, result);
    }

private Q_SLOTS:
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        // The hook replaces the native dialog for the whole run. It captures this, so
        // cleanupTestCase() takes it out again before the object goes.
        file_dialogs::setOpenFilesDialog([this](QWidget *, const QString &, const QString &filter) {
            pickFilter = filter;
            // Hands the paths over and leaves picks empty, so a further dialog that no test
            // prepared chooses nothing.
            return std::exchange(picks, {});
        });
        startClient();
        Json data = Json::object();
        // The four colleagues cover the ways a name can be put together: two full names, a padded
        // first name without a last name, and blank names that leave just the e-mail.
        // layoutFollowsTheWidth() checks the resulting labels, and the ids 7 to 9 are used in the
        // ticking steps.
        data["users"] = test::j(R"([{"id": 7, "first_name": "Ann", "last_name": "Bee", "email": "ann@shop.am"},
                                    {"id": 8, "first_name": "Bob", "last_name": "Cho", "email": "bob@shop.am"},
                                    {"id": 9, "first_name": " Cid ", "email": "cid@shop.am"},
                                    {"id": 10, "first_name": "", "last_name": " ", "email": "dan@shop.am"}])");
        QVERIFY(signIn(u"manager"_s, {}, data));
    }

    void cleanupTestCase() { file_dialogs::setOpenFilesDialog({}); }

    void init()
    {
        // Replies and recorded requests left by the previous test are dropped before the default
        // reply is set. Without this the request counts would include older saves.
        server->clearRoutes();
        forgetRequests();
        // By default a save succeeds. A test that needs another answer first clears the routes, as
        // failureKeepsTheInput() does.
        server->onJson(POST, kPath, test::envelope(test::j(R"({"id": 501})")));
        QVERIFY(showWindow(QSize(1000, 860)));
    }

    void cleanup()
    {
        // The window goes first and the events are drained after it, so that what its closing
        // leaves behind is handled before init() builds the next window.
        window.reset();
        test::drainEvents();
    }

    // The lookups are exact: "Email" and "Instagram" in capitals end up at the same fallback as an
    // unknown word. For channels the fallback icon is also the icon of "other", so those rows
    // share one expected value.
    void mappings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("channel email") << u"channel"_s << u"email"_s << u"mail_outline"_s;
        QTest::newRow("channel twitter") << u"channel"_s << u"twitter"_s << u"tag"_s;
        QTest::newRow("channel website chat") << u"channel"_s << u"website_chat"_s << u"chat_bubble_outline"_s;
        QTest::newRow("channel other") << u"channel"_s << u"other"_s << u"help_outline"_s;
        QTest::newRow("channel in capitals") << u"channel"_s << u"Email"_s << u"help_outline"_s;
        QTest::newRow("channel unknown") << u"channel"_s << u"fax"_s << u"help_outline"_s;
        QTest::newRow("type inbound") << u"type"_s << u"inbound"_s << u"arrow_downward"_s;
        QTest::newRow("type scheduled") << u"type"_s << u"scheduled_action"_s << u"calendar_month"_s;
        QTest::newRow("type unknown") << u"type"_s << u"meeting"_s << u"radio_button_unchecked"_s;
        QTest::newRow("platform facebook") << u"platform"_s << u"facebook"_s << u"messenger"_s;
        QTest::newRow("platform whatsapp") << u"platform"_s << u"whatsapp"_s << u"whatsapp"_s;
        QTest::newRow("platform tiktok") << u"platform"_s << u"tiktok"_s << u"other"_s;
        QTest::newRow("platform in capitals") << u"platform"_s << u"Instagram"_s << u"other"_s;
    }

    void mappings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The last branch takes whatever is neither "channel" nor "type", so a row with a misspelt
        // kind would be tested as a platform.
        const QString got = kind == u"channel" ? comm_log_sheet::commChannelIcon(input)
                            : kind == u"type"  ? comm_log_sheet::commTypeIcon(input)
                                               : comm_log_sheet::platformToChannel(input);
        QCOMPARE(got, expected);
    }

    // The widths fit tiles of at least 120 px with gaps of 10 px. Two tiles need 120 + 10 + 120 =
    // 250, so 249 gives one column, and 652 holds five, which need 640. The result stays between
    // one and the number of tiles: 0 px still gives 1, and 1400 px with four tiles gives 4.
    void tileColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::newRow("a 320 px dialog") << 272 << 11 << 2;
        QTest::newRow("the 700 px dialog") << 652 << 11 << 5;
        QTest::newRow("exactly two tiles and a gap") << 250 << 11 << 2;
        QTest::newRow("one pixel short of two") << 249 << 11 << 1;
        QTest::newRow("narrower than a tile") << 60 << 4 << 1;
        QTest::newRow("no width yet") << 0 << 4 << 1;
        QTest::newRow("wide: no more columns than tiles") << 1400 << 4 << 4;
    }

    void tileColumns()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(int, columns);
        QCOMPARE(comm_log_sheet::tileColumns(width, count), columns);
    }

    void fmtSql_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("text");
        QTest::newRow("leading zeros") << QDateTime(QDate(2026, 3, 5), QTime(9, 7)) << u"2026-03-05 09:07"_s;
        // The time is cut and not rounded: 23:59:58 stays at 23:59 and doesn't move into the next
        // year.
        QTest::newRow("seconds dropped") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)) << u"2026-12-31 23:59"_s;
    }

    void fmtSql()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, text);
        QCOMPARE(comm_log_sheet::fmtSql(at), text);
    }

    // One table for both transports: with files the same keys and values go as
    // multipart fields (contact_id as text), the files after them.
    void saveSendsTheEntry_data()
    {
        // An empty type or channel means that no tile is clicked and the value offered by the
        // sheet is sent. The first row thereby pins the defaults, outbound and email.
        QTest::addColumn<QString>("actionType");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QString>("typeAfterTime");   // switched to after picking the time; empty: none
        QTest::addColumn<QString>("ticks");           // "all off", then user ids ticked in order, "-id" unticks, "on" switches back
        QTest::addColumn<bool>("withFiles");
        QTest::addColumn<QString>("expected");

        // Two days ahead lies inside the range of the date picker whatever day the test runs on.
        // The test function works out the same moment again, so the day offset and 09:05 must be
        // changed in both places.
        const QDate day = QDate::currentDate().addDays(2);
        const QString at = day.toString(u"yyyy-MM-dd"_s) + u" 09:05"_s;
        struct Row {
            const char *name;
            QString type;
            QString channel;
            bool pickTime;
            QString typeAfterTime;
            QString ticks;
            QString expected;
        };
        // The flag notify_all_workers is the text "1" or "0" and the chosen ids are a list written
        // as text, in JSON too. In "off 9 7 8 -8" the last step takes 8 out again and leaves
        // "[9,7]", in ticking order and not by id. With nobody ticked the ids key is absent, not
        // an empty list.
        const QList<Row> rows{
            {"outbound e-mail as offered", {}, {}, false, {}, {},
             uR"({"contact_id": 42, "action_type": "outbound", "channel": "email", "message_title": "Price list",
                  "message_content": "Sent the spring price list"})"_s},
            {"inbound call", u"inbound"_s, u"phone"_s, false, {}, {},
             uR"({"contact_id": 42, "action_type": "inbound", "channel": "phone", "message_title": "Price list",
                  "message_content": "Sent the spring price list"})"_s},
            {"scheduled, everyone notified", u"scheduled_action"_s, u"whatsapp"_s, true, {}, {},
             uR"({"contact_id": 42, "action_type": "scheduled_action", "channel": "whatsapp",
                  "message_title": "Price list", "message_content": "Sent the spring price list",
                  "scheduled_at": "@AT", "notify_all_workers": "1"})"_s},
            {"scheduled, chosen colleagues in ticking order", u"scheduled_action"_s, u"telegram"_s, true, {},
             u"off 9 7 8 -8"_s,
             uR"({"contact_id": 42, "action_type": "scheduled_action", "channel": "telegram",
                  "message_title": "Price list", "message_content": "Sent the spring price list",
                  "scheduled_at": "@AT", "notify_all_workers": "0", "notify_worker_ids": "[9,7]"})"_s},
            {"scheduled, nobody ticked", u"scheduled_action"_s, u"sms"_s, true, {}, u"off"_s,
             uR"({"contact_id": 42, "action_type": "scheduled_action", "channel": "sms",
                  "message_title": "Price list", "message_content": "Sent the spring price list",
                  "scheduled_at": "@AT", "notify_all_workers": "0"})"_s},
            {"ticks kept but not sent once all are notified again", u"scheduled_action"_s, u"sms"_s, true, {},
             u"off 8 on"_s,
             uR"({"contact_id": 42, "action_type": "scheduled_action", "channel": "sms",
                  "message_title": "Price list", "message_content": "Sent the spring price list",
                  "scheduled_at": "@AT", "notify_all_workers": "1"})"_s},
            {"a time picked, then another type: no time sent", u"scheduled_action"_s, u"other"_s, true,
             u"internal_comments"_s, u"off 7"_s,
             uR"({"contact_id": 42, "action_type": "internal_comments", "channel": "other",
                  "message_title": "Price list", "message_content": "Sent the spring price list"})"_s},
        };
        for (const Row &row : rows) {
            // Seven rows run once without and once with files, which makes fourteen cases that
            // must agree on keys and values.
            for (const bool files : {false, true}) {
                QTest::newRow(qPrintable(QString::fromLatin1(row.name) + (files ? u", with files"_s : u", JSON"_s)))
                    << row.type << row.channel << row.pickTime << row.typeAfterTime << row.ticks << files
                    << QString(row.expected).replace(u"@AT"_s, at);
            }
        }
    }

    void saveSendsTheEntry()
    {
        QFETCH(QString, actionType);
        QFETCH(QString, channel);
        QFETCH(bool, withTime);
        QFETCH(QString, typeAfterTime);
        QFETCH(QString, ticks);
        QFETCH(bool, withFiles);
        QFETCH(QString, expected);

        auto task = open();
        // The offered type has no schedule, so its field must be hidden until the scheduled type
        // is chosen.
        QVERIFY(!find(u"commScheduledAt"_s)->isVisible());
        if (!actionType.isEmpty())
            click(u"commType_"_s + actionType);
        if (!channel.isEmpty())
            click(u"commChannel_"_s + channel);
        if (withTime) {
            // Before a time is picked the field shows its own label.
            QCOMPARE(find<QLabel>(u"commScheduledText"_s)->text(), i18n::tr(u"comm.scheduledAt"_s));
            const QDateTime at(QDate::currentDate().addDays(2), QTime(9, 5));
            pickTime(at.date(), at.time());
            // The picker hands its value over once its route has closed, a turn later.
            QTRY_COMPARE(find<QLabel>(u"commScheduledText"_s)->text(), i18n::fmtShortDateTime(at));
        }
        for (const QString &step : ticks.split(u' ', Qt::SkipEmptyParts)) {
            // "off" clears the box that notifies everyone and must bring up the list of
            // colleagues, while "on" hides the list again without undoing its ticks.
            if (step == u"off" || step == u"on") {
                find<QCheckBox>(u"commNotifyAll"_s)->setChecked(step == u"on");
                QCOMPARE(find(u"commWorker_7"_s)->isVisible(), step == u"off");
                continue;
            }
            const bool untick = step.startsWith(u'-');
            // For "-8" the sign is cut off and the box commWorker_8 is unticked. For "8" the same
            // box is ticked.
            find<QCheckBox>(u"commWorker_"_s + step.mid(untick ? 1 : 0))->setChecked(!untick);
        }
        // The type changes after the time and the ticks are in place, so the sheet holds values
        // which the new type must not send.
        if (!typeAfterTime.isEmpty()) {
            click(u"commType_"_s + typeAfterTime);
            QVERIFY(!find(u"commScheduledAt"_s)->isVisible());
        }
        // The blanks around both texts are there on purpose: the expected bodies hold them
        // trimmed.
        fill(u"  Price list "_s, u"Sent the spring price list  "_s);
        // The length is given so that the array is exactly these 15 bytes. The first byte is not
        // valid UTF-8 on its own, so a body passed through a text conversion would no longer
        // match.
        const QByteArray photo("\x89PNG not really", 15);
        if (withFiles) {
            attach({writeFile(u"shop front.png"_s, photo), writeFile(u"Offer 2026.pdf"_s, "%PDF-1.7 offer")});
            QCOMPARE(cardNames(), QStringList({u"shop front.png"_s, u"Offer 2026.pdf"_s}));
        }
        click(u"commSave"_s);
        expectResult(test::await(std::move(task)), true);

        const auto sent = server->requestsTo(POST, kPath);
        // One click on save must lead to exactly one request, and the checks below look at that
        // one.
        QCOMPARE(sent.size(), 1);
        const test::RecordedRequest &request = sent.first();
        QCOMPARE(request.header(u"Authorization"_s), u"Bearer tok-123456"_s);
        QVERIFY(request.hasHeader(u"X-Language"_s));
        if (!withFiles) {
            QCOMPARE(request.header(u"Content-Type"_s), u"application/json"_s);
            // A request without a JSON body compares as null here and fails with a readable
            // difference, where reading an empty optional would be undefined.
            QCOMPARE(dumped(request.json.value_or(Json())), dumped(test::j(expected.toUtf8())));
            return;
        }
        QVERIFY(request.header(u"Content-Type"_s).startsWith(u"multipart/form-data; boundary="));
        QCOMPARE(fieldsOf(request), asTexts(expected));
        // The comparison above has already shown that there are at least five text fields, so
        // stepping back two parts from the end stays inside the list. Taking the last two also
        // requires the files to come after the fields.
        const QList<test::MultipartPart> files(request.parts.end() - 2, request.parts.end());
        QCOMPARE(files.at(0).name, u"attachments"_s);
        QCOMPARE(files.at(0).fileName, std::optional<QString>(u"shop front.png"_s));
        // The type is the general one although the name ends in .png.
        QCOMPARE(files.at(0).contentType, std::optional<QString>(u"application/octet-stream"_s));
        QCOMPARE(files.at(0).body, photo);
        QCOMPARE(files.at(1).name, u"attachments"_s);
        QCOMPARE(files.at(1).fileName, std::optional<QString>(u"Offer 2026.pdf"_s));
        QCOMPARE(files.at(1).body, QByteArray("%PDF-1.7 offer"));
    }

    void removingACardRemovesThatEntry()
    {
        const QString a = writeFile(u"a.txt"_s, "first");
        const QString b = writeFile(u"b.txt"_s, "second");
        auto task = open();
        attach({a});
        attach({a, b});
        // The same file may be attached twice and gets a card for each time.
        QCOMPARE(cardNames(), QStringList({u"a.txt"_s, u"a.txt"_s, u"b.txt"_s}));
        // The second card of the same file.
        QToolButton *remove = nullptr;
        // The assignment is the condition of the wait: it is tried until the second card has its
        // remove button, and remove is then not null.
        QTRY_VERIFY(remove = [this]() -> QToolButton * {
            const QList<QWidget *> cards = sheet()->findChildren<QWidget *>(u"commFileCard"_s);
            return cards.size() > 1 ? cards.at(1)->findChild<QToolButton *>(u"commFileRemove"_s) : nullptr;
        }());
        remove->click();
        // One card of a.txt has to stay. Removing by path would take both and leave b.txt alone.
        QTRY_COMPARE(cardNames(), QStringList({u"a.txt"_s, u"b.txt"_s}));
        fill(u"Files"_s, u"Two of them"_s);
        click(u"commSave"_s);
        expectResult(test::await(std::move(task)), true);
        const test::RecordedRequest sent = server->requestsTo(POST, kPath).first();
        QStringList bodies;
        for (const test::MultipartPart &part : sent.parts) {
            // The text fields are skipped. What is compared is the content of the files, which
            // shows that the upload follows the cards that are left.
            if (part.fileName)
                bodies.append(QString::fromUtf8(part.body));
        }
        QCOMPARE(bodies, QStringList({u"first"_s, u"second"_s}));
    }

    void checksBeforeSending_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<QString>("message");
        QTest::newRow("title of blanks") << u"   "_s << u"Text"_s << false << u"comm.requiredFields"_s;
        QTest::newRow("content of blanks") << u"Title"_s << u" \n\t "_s << false << u"comm.requiredFields"_s;
        // Both the texts and the time are missing in this row, and the message is the one about
        // the texts, so they are checked before the time.
        QTest::newRow("nothing typed") << QString() << QString() << true << u"comm.requiredFields"_s;
        QTest::newRow("scheduled without a time") << u"Title"_s << u"Text"_s << true << u"comm.scheduledAt"_s;
    }

    void checksBeforeSending()
    {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(bool, scheduled);
        QFETCH(QString, message);
        auto task = open();
        if (scheduled)
            click(u"commType_scheduled_action"_s);
        fill(title, content);
        click(u"commSave"_s);
        QTRY_COMPARE(alertText(), i18n::tr(message));
        closeAlert();
        QCOMPARE(asked(POST, kPath), 0);
        QVERIFY(server->requestsTo(POST, kPath).isEmpty());
        // A refused check must leave the sheet open and ready for another attempt.
        QVERIFY(sheet() && sheet()->isVisible());
        QVERIFY(find<QPushButton>(u"commSave"_s)->isEnabled());
        // Cancelling finishes the task while the window is still there, and the test ends with no
        // modal left open.
        find<QPushButton>(u"commCancel"_s)->click();
        expectResult(test::await(std::move(task)), std::nullopt);
    }

    // A failed save shows why, keeps everything entered, and can be tried again.
    void failureKeepsTheInput_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("fileGone");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused JSON save") << false << false << u"Contact is archived"_s;
        QTest::newRow("refused multipart save") << true << false << u"Contact is archived"_s;
        // The message is left empty here because the test only looks for the file's name in the
        // text.
        QTest::newRow("attachment gone from disk") << true << true << QString();
    }

    void failureKeepsTheInput()
    {
        QFETCH(bool, withFile);
        QFETCH(bool, fileGone);
        QFETCH(QString, message);
        server->clearRoutes();
        // The replies are used in order: the first save gets the 422 and the second one the
        // success below. The 422 is held back until the test releases it. With the file gone no
        // request leaves at first, so only the success is set up.
        if (!fileGone)
            server->on(POST, kPath, test::ScriptedReply::json(test::failure("Contact is archived"), 422).held());
        server->onJson(POST, kPath, test::envelope(test::j(R"({"id": 502})")));
        const QString path = writeFile(u"note.txt"_s, "note");
        auto task = open();
        click(u"commChannel_sms"_s);
        fill(u"Reminder"_s, u"Call on Monday"_s);
        if (withFile)
            attach({path});
        // The file goes after its card was made, so the failure comes when the save reads it.
        if (fileGone)
            QFile::remove(path);

        click(u"commSave"_s);
        if (!fileGone) {
            // While the reply is held the save is under way, and this is the moment to see that
            // neither a second save nor a cancel is possible.
            QVERIFY(server->waitForHeld(1));
            QVERIFY(!find<QPushButton>(u"commSave"_s)->isEnabled());
            QVERIFY(!find<QPushButton>(u"commCancel"_s)->isEnabled());
            QVERIFY(server->release(POST, kPath));
        }
        QTRY_VERIFY(!alertText().isEmpty());
        if (fileGone)
            QVERIFY2(alertText().contains(u"note.txt"_s), qPrintable(alertText()));
        else
            QCOMPARE(alertText(), message);
        QCOMPARE(inRoutes<QLabel>(u"appDialogTitle"_s)->text(), i18n::tr(u"common.error"_s));
        closeAlert();
        // A missing attachment stops the save before anything is sent. A refusal by the server has
        // used one request.
        QCOMPARE(server->requestsTo(POST, kPath).size(), fileGone ? 0 : 1);
        QCOMPARE(find<QLineEdit>(u"commTitle"_s)->text(), u"Reminder"_s);
        QCOMPARE(find<QPlainTextEdit>(u"commContent"_s)->toPlainText(), u"Call on Monday"_s);
        QVERIFY(find<QAbstractButton>(u"commChannel_sms"_s)->isChecked());
        QCOMPARE(cardNames().size(), withFile ? 1 : 0);
        QVERIFY(find<QPushButton>(u"commSave"_s)->isEnabled());
        QVERIFY(find<QPushButton>(u"commCancel"_s)->isEnabled());

        // The card still points at the same path, so putting the file back is enough for the retry
        // to go through.
        if (fileGone)
            writeFile(u"note.txt"_s, "note again");
        click(u"commSave"_s);
        expectResult(test::await(std::move(task)), true);
        const auto sent = server->requestsTo(POST, kPath);
        // Refused saves count one failed and one good request, while the missing file leaves just
        // the good one.
        QCOMPARE(sent.size(), fileGone ? 1 : 2);
        QCOMPARE(sent.last().parts.isEmpty(), !withFile);
    }

    void closingGivesNoResult_data()
    {
        // The first two values are object names passed on to click(). The other two are words
        // which the test function turns into a key press and a mouse click.
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << u"commCancel"_s;
        QTest::newRow("header close button") << u"dialogShellClose"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("click on the barrier") << u"barrier"_s;
    }

    void closingGivesNoResult()
    {
        QFETCH(QString, how);
        auto task = open();
        // Text is entered first, to show that closing gives no result and asks nothing even with a
        // draft in the sheet.
        fill(u"Draft"_s, u"Not sent"_s);
        ModalRoute *route = ModalRoute::of(sheet());
        if (how == u"escape") {
            QTest::keyClick(find<QLineEdit>(u"commTitle"_s), Qt::Key_Escape);
        } else if (how == u"barrier") {
            // The point is in the route's own coordinates. With a 700 px dialog in a 1000 px
            // window this corner lies beside the dialog.
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            click(how);
        }
        expectResult(test::await(std::move(task)), std::nullopt);
        QVERIFY(server->requestsTo(POST, kPath).isEmpty());
    }

    void layoutFollowsTheWidth()
    {
        auto task = open();
        const QList<QString> users{u"Ann Bee"_s, u"Bob Cho"_s, u"Cid"_s, u"dan@shop.am"_s};
        for (int i = 0; i < users.size(); ++i)
            QCOMPARE(find<QCheckBox>(u"commWorker_"_s + QString::number(7 + i))->text(), users.at(i));
        // The 700 px dialog; the channel tiles share the grid's width in equal columns.
        QTRY_COMPARE(ModalRoute::of(sheet())->frame()->width(), 700);
        const QStringList channels = comm_log_sheet::channels();
        QWidget *grid = find(u"commChannel_email"_s)->parentWidget();
        // Asking the same function as the mapping test gives the column count for the width the
        // grid really has, so the checks below hold without a fixed number.
        const int columns = comm_log_sheet::tileColumns(grid->width(), int(channels.size()));
        QVERIFY2(columns >= 4, qPrintable(QString::number(grid->width())));
        const auto tile = [this, &channels](int i) { return find(u"commChannel_"_s + channels.at(i))->geometry(); };
        QCOMPARE(tile(columns - 1).top(), tile(0).top());
        // The tile with index columns is the first of the second row, which needs more channels
        // than columns.
        QVERIFY(tile(columns).top() > tile(0).top());
        QCOMPARE(tile(columns).left(), tile(0).left());
        // With a grid of 652 px and five columns, four gaps take 40 px and each tile gets 612 / 5
        // = 122 px. One pixel of tolerance covers the rounding.
        QVERIFY(qAbs(tile(0).width() - (grid->width() - (columns - 1) * 10) / columns) <= 1);
        // QRect::right() is the last pixel inside the tile, so one more is subtracted to get the
        // real gap of 10 px.
        QVERIFY(qAbs(tile(1).left() - tile(0).right() - 1 - 10) <= 1);
        find<QPushButton>(u"commCancel"_s)->click();
        expectResult(test::await(std::move(task)), std::nullopt);
    }
};

KELO_TEST_MAIN(TestCommLogSheet)
#include "test_comm_log_sheet.moc"
