// Confirm, alert, reason and support dialogs, and the cached delete-reason setting.
#include "await.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/contacts/contact_requests.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/icon_button.h"
#include "ui/modal_route.h"
#include "widgets/app_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Lets a test column hold a ConfirmType, since QtTest keeps its data by meta type. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(ConfirmType)

namespace {

const QString kSettings = u"/api/v1/company/settings"_s;

// `value` is JSON text, not a plain string: true makes a boolean, while the same word in quotes
// makes a string. An empty `value` leaves the key out but still sends the data object.
Json settingsReply(const QByteArray &value)
{
    Json data = Json::object();
    if (!value.isEmpty())
        data["contact_delete_reason_required"] = json::parse(value);
    Json reply = Json::object();
    reply["success"] = true;
    reply["data"] = data;
    return reply;
}

// The text "down" is what the rows with a refused request expect to see on the screen. The HTTP
// status is given separately where the reply is scripted.
Json failure()
{
    Json reply = Json::object();
    reply["success"] = false;
    reply["error"] = "down";
    return reply;
}

// Allows each channel to be off by 2, as a painted colour may be rounded: 239 against 237 passes,
// 239 against 236 does not. Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

// An area's delete that ends at once: the refusal, or nothing for deleted.
QCoro::Task<std::optional<QString>> refused(QString refusal)
{
    // An empty text becomes no value, so this helper cannot express a refusal without a text;
    // answered() is there for that.
    co_return refusal.isEmpty() ? std::nullopt : std::optional<QString>(refusal);
}

// Passes the optional on as it is. An empty QString given here stays a refusal that is present but
// has nothing to say.
QCoro::Task<std::optional<QString>> answered(std::optional<QString> refusal) { co_return refusal; }

} // namespace

// The tests share one pattern: start a dialog task, find its widgets by object name in the open
// route, press something, and only then await the task. Awaiting first would wait for an answer
// nobody gives. The fixture supplies window, server, route and snack bar. QObject has to stay the
// first base, as moc requires.
class TestAppDialog : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};

    // The label must exist in the open dialog. Where a widget may be absent, the tests ask
    // inRoute() for it and check for null.
    QString text(const QString &name) const { return inRoute<QLabel>(name)->text(); }
    // Polls while events run, because the route may go away a little after its task has ended.
    void waitClosed() { QTRY_VERIFY(!route()); }
    // How often what a dialog guards runs after the button `answer`: once
    // confirmed, never cancelled.
    static int runsAfter(const QString &answer) { return answer == u"appDialogCancel" ? 0 : 1; }

private Q_SLOTS:
    // Runs once, before all tests. The light theme has to be in place before any dialog is
    // painted, as stylingByType() compares colours. The clock function reads `now` at each call,
    // so adding to `now` takes effect at once.
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        app_dialog::setDeleteReasonClock([this] { return now; });
    }

    void init()
    {
        startClient();
        // The cache outlives a test. Without the reset, a row could get the answer of the row
        // before it and never ask for its own scripted reply.
        app_dialog::resetDeleteReasonCache();
        QVERIFY(showWindow(QSize(1000, 800)));
    }

    void cleanup() { endClient(); }

    // Five ways to end the dialog, of which only the confirm button may give true.
    void confirmIsYesOnlyByItsButton_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm") << u"confirm"_s << true;
        QTest::newRow("cancel") << u"cancel"_s << false;
        QTest::newRow("close button") << u"close"_s << false;
        QTest::newRow("escape") << u"escape"_s << false;
        QTest::newRow("barrier") << u"barrier"_s << false;
    }

    void confirmIsYesOnlyByItsButton()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        auto task = app_dialog::showAppConfirm(window.get(), u"Delete <b>Ann</b>?"_s, u"Delete"_s);
        // No polling is needed: the task runs up to its first wait when it is called, so the
        // dialog is already open here.
        QVERIFY(route());
        QCOMPARE(text(u"appDialogTitle"_s), i18n::tr(u"common.confirm"_s));
        QCOMPARE(text(u"appDialogMessage"_s), u"Delete <b>Ann</b>?"_s);
        // A label left to detect the format would take the tags for rich text and show a bold
        // name. Names come from data, so they must be shown letter by letter.
        QCOMPARE(inRoute<QLabel>(u"appDialogMessage"_s)->textFormat(), Qt::PlainText);
        QCOMPARE(inRoute<QPushButton>(u"appDialogCancel"_s)->text(), i18n::tr(u"common.cancel"_s));
        QCOMPARE(inRoute<QWidget>(u"appDialogBadge"_s)->property("icon").toString(), u"warning"_s);
        // Escape and the barrier click go to the route itself, not to a button. The point 5,5 is
        // in the corner of the 1000 by 800 window, outside the dialog's card.
        if (how == u"confirm")
            QTest::mouseClick(inRoute<QPushButton>(u"appDialogConfirm"_s), Qt::LeftButton);
        else if (how == u"cancel")
            QTest::mouseClick(inRoute<QPushButton>(u"appDialogCancel"_s), Qt::LeftButton);
        else if (how == u"close")
            QTest::mouseClick(inRoute<QToolButton>(u"appDialogClose"_s), Qt::LeftButton);
        else if (how == u"escape")
            QTest::keyClick(route(), Qt::Key_Escape);
        else
            QTest::mouseClick(route(), Qt::LeftButton, {}, QPoint(5, 5));
        // The task is moved into await() and must not be used afterwards.
        test::expectValue(test::await(std::move(task)), expected);
        waitClosed();
    }

    void alertHasOneButtonAndInfoDefaults()
    {
        auto task = app_dialog::showAppAlert(window.get(), u"Saved"_s);
        QCOMPARE(text(u"appDialogTitle"_s), i18n::tr(u"common.info"_s));
        QCOMPARE(inRoute<QPushButton>(u"appDialogConfirm"_s)->text(), i18n::tr(u"common.ok"_s));
        // inRoute() gives null for a widget the dialog does not have.
        QVERIFY(!inRoute<QPushButton>(u"appDialogCancel"_s));
        QCOMPARE(inRoute<QWidget>(u"appDialogBadge"_s)->property("icon").toString(), u"info"_s);
        // An alert has no answer to refuse, so Escape ends it as normally as the button does.
        QTest::keyClick(route(), Qt::Key_Escape);
        QVERIFY(test::await(std::move(task)).ok());
    }

    // Badge and button need not share a colour: a warning has an amber badge but an accent button.
    // Danger and error look the same in this table except for the icon.
    void stylingByType_data()
    {
        QTest::addColumn<ConfirmType>("type");
        QTest::addColumn<QColor>("badge");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("button");
        const QColor red = QColor::fromRgba(0xFFEF4444);
        QTest::newRow("danger") << ConfirmType::danger << red << u"error"_s << red;
        QTest::newRow("warning") << ConfirmType::warning << QColor::fromRgba(0xFFF59E0B) << u"warning"_s << T::accent;
        QTest::newRow("info") << ConfirmType::info << T::accent << u"info"_s << T::accent;
        QTest::newRow("success") << ConfirmType::success << QColor::fromRgba(0xFF22C55E) << u"check_circle"_s
                                 << QColor::fromRgba(0xFF22C55E);
        QTest::newRow("error") << ConfirmType::error << red << u"cancel"_s << red;
    }

    void stylingByType()
    {
        QFETCH(ConfirmType, type);
        QFETCH(QColor, badge);
        QFETCH(QString, icon);
        QFETCH(QColor, button);
        // The named fields have to follow the order in which the options struct declares them.
        auto task = app_dialog::showAppAlert(window.get(), u"Done"_s, {.okText = u"Fine"_s, .title = u"Result"_s, .type = type});
        QCOMPARE(text(u"appDialogTitle"_s), u"Result"_s);
        auto *badgeWidget = inRoute<QWidget>(u"appDialogBadge"_s);
        QCOMPARE(badgeWidget->property("color").value<QColor>(), badge);
        QCOMPARE(badgeWidget->property("icon").toString(), icon);
        auto *ok = inRoute<QPushButton>(u"appDialogConfirm"_s);
        QCOMPARE(ok->text(), u"Fine"_s);
        // The badge tells its colour as a property, but the button's has to be read from the
        // painted picture. A pixel 8 from the left at half height is meant to hit the fill, clear
        // of both the edge and the text.
        const QImage painted = ok->grab().toImage();
        const QColor fill = painted.pixelColor(8, painted.height() / 2);
        QVERIFY2(near(fill, button), qPrintable(fill.name() + u" vs "_s + button.name()));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(test::await(std::move(task)).ok());
    }

    void reasonPromptWantsAReason()
    {
        auto task = app_dialog::showAppReasonPrompt(window.get(), u"Delete"_s, u"Delete Ann?"_s, u"Delete"_s, u"Keep"_s);
        auto *field = inRoute<QPlainTextEdit>(u"reasonField"_s);
        auto *error = inRoute<QLabel>(u"reasonError"_s);
        // Focus may arrive only after the dialog is shown, so it is waited for.
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(!error->isVisible());
        // Three blanks count as no reason: the text is judged without its outer white space.
        QTest::keyClicks(field, u"   "_s);
        QTest::mouseClick(inRoute<QPushButton>(u"appDialogConfirm"_s), Qt::LeftButton);
        QVERIFY(route());   // stays open
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), i18n::tr(u"delreason.required"_s));
        // The refused click must leave the cursor in the field, so that the user can go on typing.
        QVERIFY(field->hasFocus());
        // The first keystroke removes the message; Enter makes a new line.
        QTest::keyClick(field, Qt::Key_S);
        QVERIFY(!error->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, u"pam  "_s);
        // The three blanks typed before the refusal are still there; the field itself is never
        // tidied.
        QCOMPARE(field->toPlainText(), u"   s\npam  "_s);
        QTest::mouseClick(inRoute<QPushButton>(u"appDialogConfirm"_s), Qt::LeftButton);
        const auto outcome = test::await(std::move(task));
        QVERIFY(outcome.ok());
        // Two levels: the outer value says that the task finished, the inner one holds the reason.
        // The blanks at both ends are cut and the line break inside stays.
        QCOMPARE(*outcome.value, std::optional<QString>(u"s\npam"_s));
    }

    void reasonPromptDismissedOrTooLong()
    {
        auto task = app_dialog::showAppReasonPrompt(window.get(), u"Delete"_s, u"Why?"_s, u"Delete"_s, u"Keep"_s);
        auto *field = inRoute<QPlainTextEdit>(u"reasonField"_s);
        // The limit also holds for text set or pasted in one go: of 600 characters 500 stay.
        field->setPlainText(QString(600, u'x'));
        QCOMPARE(field->toPlainText().size(), 500);
        QTest::keyClick(field, Qt::Key_Escape);
        const auto outcome = test::await(std::move(task));
        QVERIFY(outcome.ok());
        // Dismissing is not a failure. The task ends well and the inner value is empty, which is
        // how a caller tells it from a given reason.
        QVERIFY(!outcome.value->has_value());
    }

    // Only the boolean true and the text "true" count, the text without regard to case or outer
    // blanks. Other values that could pass for yes, such as 1 or "yes", mean not required, and so
    // do null and a missing key.
    void settingReadsAsRequired_data()
    {
        QTest::addColumn<QByteArray>("value");   // empty: missing
        QTest::addColumn<bool>("required");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("TRUE text with blanks") << QByteArray("\"  TRUE \"") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("number 1") << QByteArray("1") << false;
        QTest::newRow("text 1") << QByteArray("\"1\"") << false;
        QTest::newRow("yes") << QByteArray("\"yes\"") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("missing") << QByteArray() << false;
    }

    void settingReadsAsRequired()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, required);
        server->onJson(u"GET"_s, kSettings, settingsReply(value));
        const auto outcome = test::await(app_dialog::deleteReasonRequired());
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, required);
    }

    void settingIsCachedForAMinute()
    {
        server->onJson(u"GET"_s, kSettings, settingsReply("true"));
        QCOMPARE(*test::await(app_dialog::deleteReasonRequired()).value, true);
        // At 59 seconds the answer still comes from the cache, so the server has seen one request.
        // One more second makes 60, and the setting is asked for again: the minute's end is
        // already outside it.
        now += 59s;
        QCOMPARE(*test::await(app_dialog::deleteReasonRequired()).value, true);
        QCOMPARE(server->requests().size(), 1);
        now += 1s;
        QCOMPARE(*test::await(app_dialog::deleteReasonRequired()).value, true);
        QCOMPARE(server->requests().size(), 2);
    }

    // Until one read succeeded a failure means "required"; later the last answer stands.
    void failedReadsNeverSkipARequiredReason()
    {
        // The replies are used in the order they are scripted: a failure, then "false", then a
        // failure again. The first read has no earlier answer to fall back on and so gives true.
        server->onJson(u"GET"_s, kSettings, failure(), 500);
        server->onJson(u"GET"_s, kSettings, settingsReply("false"));
        server->onJson(u"GET"_s, kSettings, failure(), 500);
        QCOMPARE(*test::await(app_dialog::deleteReasonRequired()).value, true);
        QCOMPARE(*test::await(app_dialog::deleteReasonRequired()).value, false);   // asked again at once
        // 61 seconds put the second read's answer out of date. The third read goes to the server
        // and fails, so its false is the remembered one.
        now += 61s;
        QCOMPARE(*test::await(app_dialog::deleteReasonRequired()).value, false);
        now += 1s;
        // The answer is not looked at here. What counts is that one second after the failed read
        // another request goes out.
        test::await(app_dialog::deleteReasonRequired());
        QCOMPARE(server->requests().size(), 4);   // the failed read kept no time
    }

    void deleteConfirmAsksPlainlyOrForAReason_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::newRow("no reason required") << QByteArray("false");
        QTest::newRow("reason required") << QByteArray("true");
    }

    // The same call opens one of two dialogs, depending on the setting read from the server.
    // Title, button texts and icon must not differ between them.
    void deleteConfirmAsksPlainlyOrForAReason()
    {
        QFETCH(QByteArray, setting);
        const bool required = setting == "true";
        server->onJson(u"GET"_s, kSettings, settingsReply(setting));
        auto task = app_dialog::showAppDeleteConfirm(window.get(), u"Delete contact"_s, u"Sure?"_s, u"Delete"_s, u"Keep"_s);
        // The setting is fetched before the dialog opens, so the route has to be waited for here,
        // unlike in the tests that open a dialog directly.
        QTRY_VERIFY(route());
        QCOMPARE(text(u"appDialogTitle"_s), u"Delete contact"_s);
        QCOMPARE(inRoute<QPushButton>(u"appDialogCancel"_s)->text(), u"Keep"_s);
        QCOMPARE(inRoute<QWidget>(u"appDialogBadge"_s)->property("icon").toString(), u"error"_s);
        QCOMPARE(inRoute<QPlainTextEdit>(u"reasonField"_s) != nullptr, required);
        // The blanks around the word check that the reason comes back trimmed.
        if (required)
            QTest::keyClicks(inRoute<QPlainTextEdit>(u"reasonField"_s), u" duplicate "_s);
        QTest::mouseClick(inRoute<QPushButton>(u"appDialogConfirm"_s), Qt::LeftButton);
        const auto outcome = test::await(std::move(task));
        QVERIFY(outcome.ok());
        QVERIFY(outcome.value->ok);
        // When no reason is required, a confirmed delete has ok set and no reason. A caller must
        // therefore decide by ok and never by whether a reason is there.
        QCOMPARE(outcome.value->reason, required ? std::optional<QString>(u"duplicate"_s) : std::nullopt);
    }

    void deleteConfirmedSaysHowItWent_data()
    {
        QTest::addColumn<QString>("answer");    // the button pressed
        QTest::addColumn<int>("status");        // of the DELETE reply
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("snack");
        QTest::newRow("deleted") << u"appDialogConfirm"_s << 200 << true << i18n::tr(u"form.deleted"_s);
        QTest::newRow("refused") << u"appDialogConfirm"_s << 403 << false << u"down"_s;
        // The status plays no part in this row, as no request may go out. The 200 makes a DELETE
        // sent by mistake succeed, which the expected false would show.
        QTest::newRow("kept") << u"appDialogCancel"_s << 200 << false << QString();
    }

    // The shared delete step asks, sends the DELETE with the reason and says
    // how it went; a kept record sends nothing and says nothing.
    void deleteConfirmedSaysHowItWent()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(bool, deleted);
        QFETCH(QString, snack);
        const QString path = u"/api/v1/contacts/42"_s;
        // The setting is true in every row, so this test always meets the dialog with the reason
        // field.
        server->onJson(u"GET"_s, kSettings, settingsReply("true"));
        server->onJson(u"DELETE"_s, path, status == 200 ? test::envelope(Json::object()) : failure(), status);
        // The step is handed the delete as a function and calls it with the reason once the user
        // has confirmed. The id 42 has to match the scripted path.
        const app_dialog::DeleteWithReason remove = [](std::optional<QString> reason) {
            return contact_requests::remove(42, std::move(reason));
        };
        auto task = app_dialog::deleteConfirmed(window.get(), u"Delete contact"_s, u"Ann Bee"_s, remove);
        QTRY_VERIFY(inRoute<QPlainTextEdit>(u"reasonField"_s));
        // The reason is typed in the cancelled row too, so a filled field alone must not lead to a
        // delete.
        QTest::keyClicks(inRoute<QPlainTextEdit>(u"reasonField"_s), u"moved away"_s);
        QTest::mouseClick(inRoute<QPushButton>(answer), Qt::LeftButton);
        test::expectValue(test::await(std::move(task)), deleted);
        const auto sent = server->requestsTo(u"DELETE"_s, path);
        QCOMPARE(sent.size(), runsAfter(answer));
        // The cancelled row sent nothing, and first() may not be called on an empty list.
        if (!sent.isEmpty())
            QCOMPARE(QString::fromUtf8(sent.first().body), u"{\"reason\":\"moved away\"}"_s);
        // The local `snack` hides the fixture's method of that name, hence `this->`. The text is
        // polled for, as it may appear after the task has ended.
        QTRY_COMPARE(this->snack(), snack);
    }

    void confirmedDeleteAsksPlainlyAndSaysOnlyARefusal_data()
    {
        QTest::addColumn<QString>("answer");    // the button pressed
        QTest::addColumn<int>("status");        // of the DELETE reply
        QTest::addColumn<QString>("title");     // given; empty: the default one
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("snack");
        QTest::newRow("deleted") << u"appDialogConfirm"_s << 200 << QString() << true << QString();
        QTest::newRow("refused") << u"appDialogConfirm"_s << 409 << QString() << false << u"down"_s;
        QTest::newRow("kept") << u"appDialogCancel"_s << 200 << QString() << false << QString();
        QTest::newRow("own title") << u"appDialogConfirm"_s << 200 << u"Remove"_s << true << QString();
    }

    // No reason is asked for, no body is sent and a success says nothing: the caller moves on.
    void confirmedDeleteAsksPlainlyAndSaysOnlyARefusal()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(bool, deleted);
        QFETCH(QString, snack);
        const QString path = u"/api/v1/reports/7"_s;
        server->onJson(u"DELETE"_s, path, status == 200 ? test::envelope(Json::object()) : failure(), status);
        // An empty column stands for no title given, not for an empty title, so the dialog falls
        // back to its default.
        const std::optional<QString> given = title.isEmpty() ? std::nullopt : std::optional(title);
        // Turns the outcome of the request into the form the dialog expects: no value when the
        // record was deleted, else the text of the refusal.
        const app_dialog::Delete remove = [] { return api::refusalOf(ApiClient::instance().del(u"/reports/7"_s)); };
        auto task = app_dialog::confirmedDelete(window.get(), u"Sales"_s, remove, given);
        QTRY_VERIFY(route());
        // The default title is the translated word for delete with a question mark; a title of the
        // caller's is shown unchanged.
        QCOMPARE(text(u"appDialogTitle"_s), given.value_or(i18n::tr(u"common.delete"_s) + u'?'));
        QCOMPARE(text(u"appDialogMessage"_s), u"Sales"_s);
        QCOMPARE(inRoute<QPushButton>(u"appDialogConfirm"_s)->text(), i18n::tr(u"common.delete"_s));
        QVERIFY(!inRoute<QPlainTextEdit>(u"reasonField"_s));
        QTest::mouseClick(inRoute<QPushButton>(answer), Qt::LeftButton);
        test::expectValue(test::await(std::move(task)), deleted);
        const auto sent = server->requestsTo(u"DELETE"_s, path);
        QCOMPARE(sent.size(), runsAfter(answer));
        if (!sent.isEmpty())
            QVERIFY(sent.first().body.isEmpty());
        QTRY_COMPARE(this->snack(), snack);
        // Unlike deleteConfirmed(), this step must not even read the delete-reason setting.
        QCOMPARE(server->requestsTo(u"GET"_s, kSettings).size(), 0);
    }

    // The delete an area object runs: only once confirmed, and only its refusal is said.
    void confirmedDeleteRunsTheDeleteGiven_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("refusal");   // empty: deleted
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted") << u"appDialogConfirm"_s << QString() << true;
        QTest::newRow("refused") << u"appDialogConfirm"_s << u"In use"_s << false;
        QTest::newRow("kept") << u"appDialogCancel"_s << QString() << false;
    }
    void confirmedDeleteRunsTheDeleteGiven()
    {
        QFETCH(QString, answer);
        QFETCH(QString, refusal);
        QFETCH(bool, deleted);
        int runs = 0;
        // The lambda is no coroutine: it counts the run as soon as it is called and hands on the
        // task of refused(), which has its own copy of the text.
        const app_dialog::Delete remove = [&runs, refusal]() -> QCoro::Task<std::optional<QString>> {
            ++runs;
            return refused(refusal);
        };
        auto task = app_dialog::confirmedDelete(window.get(), u"Sales"_s, remove);
        QTRY_VERIFY(route());
        // The dialog is open and nothing has run yet: the delete waits for the button.
        QCOMPARE(runs, 0);
        QTest::mouseClick(inRoute<QPushButton>(answer), Qt::LeftButton);
        test::expectValue(test::await(std::move(task)), deleted);
        QCOMPARE(runs, runsAfter(answer));
        // One column serves both ends: the refusal is the text expected in the snack bar, and it
        // is empty when the delete went through or was never run.
        QTRY_COMPARE(this->snack(), refusal);
    }

    // A confirmed action: run only once confirmed, its button spinning meanwhile;
    // what it says after is the done text, or the refusal where it was asked to be.
    void confirmedActSaysHowItWent_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("refusal");   // empty: done; "-": refused without a text
        QTest::addColumn<bool>("inAlert");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("alert");
        QTest::newRow("done") << u"appDialogConfirm"_s << QString() << false << true << u"Posted"_s << QString();
        QTest::newRow("refused") << u"appDialogConfirm"_s << u"Closed"_s << false << false << u"Closed"_s << QString();
        QTest::newRow("refused, alert") << u"appDialogConfirm"_s << u"Closed"_s << true << false << QString() << u"Closed"_s;
        QTest::newRow("refused quietly") << u"appDialogConfirm"_s << u"-"_s << false << false << QString() << QString();
        QTest::newRow("kept") << u"appDialogCancel"_s << QString() << false << false << QString() << QString();
    }
    void confirmedActSaysHowItWent()
    {
        QFETCH(QString, answer);
        QFETCH(QString, refusal);
        QFETCH(bool, inAlert);
        QFETCH(bool, done);
        QFETCH(QString, snack);
        QFETCH(QString, alert);
        auto *button = ui::labelButton<BusyButton>(u"post"_s, u"Post"_s, u"send"_s, ui::ButtonFill::filled);
        // The window owns the button from here on and deletes it.
        button->setParent(window.get());
        int runs = 0;
        bool spun = false;
        const app_dialog::Delete act = [&runs, &spun, button, refusal]() -> QCoro::Task<std::optional<QString>> {
            ++runs;
            // Read while the action runs, so the button has to be made busy before the action is
            // called, not after it.
            spun = button->isBusy();
            // "-" gives a refusal that is present but empty: the action counts as not done, yet
            // there is nothing to show in a snack bar or an alert.
            if (refusal == u"-")
                return answered(QString());
            return refused(refusal);
        };
        app_dialog::ActOptions options{.question = {.title = u"Post now"_s}, .done = u"Posted"_s, .busy = button};
        // Left alone, the options show a refusal in the snack bar, as the row "refused" expects.
        if (inAlert)
            options.refusalShown = app_dialog::RefusalShown::errorAlert;
        auto task = app_dialog::confirmedAct(window.get(), u"Post it?"_s, u"Post"_s, act, options);
        QTRY_VERIFY(route());
        QCOMPARE(text(u"appDialogTitle"_s), u"Post now"_s);
        QCOMPARE(inRoute<QPushButton>(u"appDialogConfirm"_s)->text(), u"Post"_s);
        QTest::mouseClick(inRoute<QPushButton>(answer), Qt::LeftButton);
        // The refusal opens a second dialog, and the task ends only when that one is closed, so it
        // must be pressed before the await. The message text is polled for because the first
        // dialog may still be open, or no route at all, just after the click.
        if (!alert.isEmpty()) {
            QTRY_VERIFY(route() && inRoute<QLabel>(u"appDialogMessage"_s)->text() == alert);
            QCOMPARE(text(u"appDialogTitle"_s), i18n::tr(u"common.error"_s));
            QTest::mouseClick(inRoute<QPushButton>(u"appDialogConfirm"_s), Qt::LeftButton);
        }
        test::expectValue(test::await(std::move(task)), done);
        QCOMPARE(runs, runsAfter(answer));
        // The button spins exactly when the action ran. In the cancelled row the action is never
        // called and `spun` stays false.
        QCOMPARE(spun, runs == 1);
        // Done, refused or cancelled, the button must be usable again.
        QVERIFY(!button->isBusy());
        QTRY_COMPARE(this->snack(), snack);
    }

    void deleteConfirmOfAClosedViewShowsNothing()
    {
        // The 200 ms delay keeps the setting's reply on its way while the view is deleted below.
        server->on(u"GET"_s, kSettings, test::ScriptedReply::json(settingsReply("true")).delayed(200));
        auto *view = new QWidget(window.get());
        auto task = app_dialog::showAppDeleteConfirm(view, u"Delete"_s, u"Sure?"_s, u"Delete"_s, u"Keep"_s);
        // The task was started for this view and is still waiting. When the reply comes it has to
        // notice that the view is gone and not open a dialog on it.
        delete view;
        const auto outcome = test::await(std::move(task));
        QVERIFY(outcome.ok());
        // A view that closed counts as a no, not as an error, so nothing gets deleted.
        QVERIFY(!outcome.value->ok);
        QVERIFY(!outcome.value->reason);
        QVERIFY(!route());
    }

    void contactSupportRows_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shownEmail");   // empty: no row
        QTest::addColumn<QString>("shownPhone");
        // The slash separates two numbers. Each is trimmed and gets a line of its own, and the
        // e-mail of one blank counts as none.
        QTest::newRow("two numbers by a slash") << u" "_s << u"+374 10 111111 / +374 10 222222"_s << QString()
                                                << u"+374 10 111111\n+374 10 222222"_s;
        // Line breaks separate numbers too. The text falls into "111", an empty line, "222" and an
        // empty rest; the empty parts are dropped, which leaves two lines.
        QTest::newRow("lines and mail") << u" help@kelo.am "_s << u"111\n\n 222 \r\n"_s << u"help@kelo.am"_s
                                        << u"111\n222"_s;
        // A slash alone leaves two empty parts, so there is no phone row either.
        QTest::newRow("nothing") << QString() << u" / "_s << QString() << QString();
    }

    void contactSupportRows()
    {
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, shownEmail);
        QFETCH(QString, shownPhone);
        auto task = app_dialog::showAppContactSupport(window.get(), u"Support"_s, u"Call us"_s, email, phone);
        // A missing label reads as an empty text, which is how the table writes "no row".
        const auto shown = [this](const QString &name) {
            auto *label = inRoute<QLabel>(name);
            return label ? label->text() : QString();
        };
        QCOMPARE(shown(u"supportEmail"_s), shownEmail);
        QCOMPARE(shown(u"supportPhone"_s), shownPhone);
        // The card is there as soon as one of the two rows is, and with neither there must be no
        // empty card.
        QCOMPARE(inRoute<QWidget>(u"supportCard"_s) != nullptr, !(shownEmail.isEmpty() && shownPhone.isEmpty()));
        QVERIFY(!inRoute<QPushButton>(u"appDialogCancel"_s));
        QTest::mouseClick(inRoute<QPushButton>(u"appDialogConfirm"_s), Qt::LeftButton);
        QVERIFY(test::await(std::move(task)).ok());
    }
};

// The moc file is included after the class because the class is declared in this source file, and
// the generated code needs its full declaration.
KELO_TEST_MAIN(TestAppDialog)
#include "test_app_dialog.moc"
