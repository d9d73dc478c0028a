// The live call pop-up over its LiveCallsArea: event sequences and the cards
// they leave, the running duration, the stream by permission, saving a
// comment and opening the caller, and closing with unsaved text. (Which
// events hold a call and when calls leave is tested on the area.)
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/calls/active_call_popup.h"
#include "screens/customers/customer_card.h"
#include "services/sse_decoder.h"
#include "widgets/contact_links.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kStream = u"/api/v1/sse/calls"_s;
// init signs in with these two for the start of each test. theStreamNeedsAViewRight replaces them
// with the rights of its row, and theCallerOpensOnceKnown adds customers.view to them.
const QStringList kRights{u"calls.view_all"_s, u"calls.comment"_s};

// One event as its name and raw JSON text. The bytes are parsed only when the step is sent, so a
// row can hold bodies with a bad or missing id as plain literals.
struct Step {
    QString name;
    QByteArray data;
};
using Steps = QList<Step>;

// The moment is taken in UTC so that the ISO text carries its zone mark; without it a reader could
// take the time as local. startedAgo(75) is a call that has run for a minute and a quarter.
QString startedAgo(int seconds) { return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODate); }

// Every paint of a widget tree, as regions in the coordinates of the tree's root.
class PaintLog final : public QObject
{
public:
    // The filter goes on the root and on the children it has at this moment. Widgets made later
    // are not logged, so build the log once the card is up.
    explicit PaintLog(QWidget *root) : root_(root)
    {
        root->installEventFilter(this);
        for (QWidget *w : root->findChildren<QWidget *>())
            w->installEventFilter(this);
    }

    // Compares addresses only, so it stays valid for a widget that was deleted after it painted.
    int paintsOf(const QWidget *w) const { return int(std::count(painted_.cbegin(), painted_.cend(), w)); }
    void clear()
    {
        // Counts and area are reset together, so that the checks that follow speak of the same
        // stretch of time.
        painted_.clear();
        regions_ = QRegion();
    }
    const QRegion &region() const { return regions_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The cast holds because the constructor installs the filter on widgets alone.
            auto *w = static_cast<QWidget *>(watched);
            painted_.append(w);
            // A paint event gives its region in the widget's own coordinates, so a child's is
            // shifted by where the child stands in the root. A child at (10, 20) that repaints its
            // first 5 by 5 pixels adds the square at (10, 20). The root needs no shift.
            regions_ += static_cast<QPaintEvent *>(event)->region().translated(w == root_ ? QPoint() : w->mapTo(root_, QPoint()));
        }
        // False lets the event go on to the widget; true would swallow it and nothing would be
        // painted.
        return false;
    }

private:
    QWidget *root_;
    // One entry for each paint event, so a widget appears as often as it was painted. The pointers
    // are not followed.
    QList<const QWidget *> painted_;
    QRegion regions_;
};

} // namespace

// Lets a list of steps be a column of a test table and be fetched back. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Steps)

class TestCallsPopup : public QObject, test::ScreenFixture
{
    Q_OBJECT

    ActiveCallOverlay *overlay_ = nullptr;

    // Each test calls this itself, after it has set up the rights and server answers it depends
    // on, because the overlay opens its connection soon after it is made. The window is the parent
    // and owns it.
    void mount(active_call::Timings timings = {})
    {
        overlay_ = new ActiveCallOverlay(window.get(), timings);
        // The overlay is in no layout, so it is given the window's whole area by hand. The margin
        // and mask checks in clicksBesideTheCardReachThePage measure against this size.
        overlay_->setGeometry(window->rect());
        overlay_->show();
    }

    // Hands the event straight to the overlay without the stream, so its effect is there when the
    // call returns and tests can compare at once, with no waiting.
    void send(const QString &name, const char *data) { overlay_->onEvent(SseEvent{name, test::j(data)}); }
    // For bodies that need a value worked out at run time, such as a start time some seconds ago.
    void sendJson(const QString &name, const Json &data) { overlay_->onEvent(SseEvent{name, data}); }

    // Gives an empty string in three cases: no card, no label of that name, or a label hidden
    // within the card. That is why rows that expect no card can compare against an empty title.
    QString cardText(const char *name) const
    {
        // Visibility is asked relative to the card, so a label counts as shown by its own state
        // and its parents' up to the card, whether or not the window is on screen.
        auto *label = overlay_->card() ? overlay_->card()->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
        return label && label->isVisibleTo(overlay_->card()) ? label->text() : QString();
    }

    // Null when there is no card or no such child. Unlike cardText it also finds hidden widgets,
    // so a null for the new-lead label means that the card has no such label, not that it is
    // merely hidden.
    template <typename W>
    W *inCard(const char *name) const
    {
        return overlay_->card() ? overlay_->card()->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }

private Q_SLOTS:
    // The start-up sets the card that the open-contact button shows.
    void initTestCase()
    {
        useEnglishLight(this);
        contact_links::setCustomerCard(&customer_card::open);
    }

    // Qt Test runs this before each test and again before each row of a table, so no call or
    // session carries over. If a check in it fails, the test itself is not run.
    void init()
    {
        startClient();
        QVERIFY(signIn(u"staff"_s, kRights));
        QVERIFY(showWindow(QSize(1200, 800)));
        // The stream has to be known to the server before a test mounts the overlay, which
        // connects on its own.
        server->onStream(GET, kStream);
    }

    void cleanup()
    {
        // Dropped, not deleted: the overlay belongs to the window as its child.
        overlay_ = nullptr;
        endClient();
    }

    // "cards" counts the calls held, ended ones included, while "title" and "ticking" speak of the
    // one shown. "more" counts only the others that are still live.
    void eventSequences_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("ticking");
        QTest::addColumn<int>("more");   // the other calls still live, under the shown one
        const QString n = u"call_new"_s, u = u"call_updated"_s;
        QTest::newRow("new live call") << Steps{{n, R"({"id": 5, "phone_from": "+1", "call_status": "ringing"})"}} << 1
                                       << i18n::tr("call.incoming") << true << 0;
        // A new call that has already ended still gets a card, but its duration does not run. The
        // next row is the contrast: an update for a call not seen before, with an ended status,
        // makes no card.
        QTest::newRow("new missed call") << Steps{{n, R"({"id": 5, "call_status": "missed"})"}} << 1 << i18n::tr("call.missedCall") << false << 0;
        QTest::newRow("update of an unknown ended call") << Steps{{u, R"({"id": 5, "phone_from": "+1", "call_status": "completed"})"}} << 0
                                                         << QString() << false << 0;
        // An id and an unknown key are not enough to make a card out of an update; the next row
        // adds phone_from, and that is enough.
        QTest::newRow("implausible update") << Steps{{u, R"({"id": 5, "foo": 1})"}} << 0 << QString() << false << 0;
        QTest::newRow("plausible update") << Steps{{u, R"({"id": 5, "phone_from": "+1"})"}} << 1 << i18n::tr("call.incoming") << true << 0;
        // Four events that must all be ignored: a foreign name, a zero id, an id that is text, and
        // no id. They go to one overlay, so a single card from any of them fails the row.
        QTest::newRow("other names and bad ids") << Steps{{u"ping"_s, R"({"id": 5})"}, {n, R"({"id": 0})"}, {n, R"({"id": "x"})"}, {n, "{}"}}
                                                 << 0 << QString() << false << 0;
        // The ended call keeps its card; the update changes the title and stops the clock.
        QTest::newRow("outgoing then ended") << Steps{{n, R"({"id": 5, "direction": "outbound", "phone_from": "+1"})"},
                                                      {u, R"({"id": 5, "call_status": "completed"})"}}
                                             << 1 << i18n::tr("call.callEnded") << false << 0;
        // Calls 1, 2 and 3 come in and 3 is on top. Then 1 turns busy: three cards are still held,
        // but only 2 is live beneath the shown one, so "more" is 1. An update of a covered call
        // does not bring it to the front.
        QTest::newRow("three calls show the last") << Steps{{n, R"({"id": 1})"}, {n, R"({"id": 2})"}, {n, R"({"id": 3, "direction": "outbound"})"},
                                                            {u, R"({"id": 1, "call_status": "busy"})"}}
                                                   << 3 << i18n::tr("call.outgoing") << true << 1;
        QTest::newRow("a new call over an ended one") << Steps{{n, R"({"id": 1})"}, {u, R"({"id": 1, "call_status": "completed"})"}, {n, R"({"id": 2})"}}
                                                      << 2 << i18n::tr("call.incoming") << true << 0;
        QTest::newRow("three live calls") << Steps{{n, R"({"id": 1})"}, {n, R"({"id": 2})"}, {n, R"({"id": 3})"}} << 3
                                          << i18n::tr("call.incoming") << true << 2;
    }
    void eventSequences()
    {
        QFETCH(Steps, steps);
        QFETCH(int, cards);
        QFETCH(QString, title);
        QFETCH(bool, ticking);
        QFETCH(int, more);
        mount();
        for (const Step &step : steps)
            send(step.name, step.data.constData());
        QCOMPARE(overlay_->cardCount(), cards);
        QCOMPARE(cardText("activeCallTitle"), title);
        QCOMPARE(overlay_->isTicking(), ticking);
        // With two more live calls the label reads "+2" and the translated words. With none
        // cardText gives an empty string.
        QCOMPARE(cardText("activeCallMore"), more > 0 ? u'+' + QString::number(more) + u' ' + i18n::tr("call.moreCalls") : QString());
        // Both rows with three cards end with call 3 on top; the titles alone would not tell calls
        // 1, 2 and 3 apart when all are incoming.
        if (cards == 3)
            QCOMPARE(overlay_->shownId(), 3);
    }

    void laterEventsMergeTheirKeys()
    {
        mount();
        // A contact_id of 0 means no contact: the card shows the unknown name and the new-lead
        // label. The call is outbound, yet phone_from is shown, since no phone_to has come yet.
        send(u"call_new"_s, R"({"id": 5, "direction": "outbound", "phone_from": "+37491", "contact_id": 0})");
        QCOMPARE(cardText("activeCallName"), i18n::tr("call.unknown"));
        QVERIFY(inCard<QLabel>("activeCallNewLead"));
        QCOMPARE(cardText("activeCallNumber"), u"+37491"_s);
        // Leaves out direction and phone_from on purpose. Keys that are absent must keep their
        // earlier values, while the new phone_to takes over as the number and the name loses its
        // outer spaces.
        send(u"call_updated"_s, R"({"id": 5, "contact_id": 3, "contact_name": " Ani ", "phone_to": "+37410"})");
        QCOMPARE(cardText("activeCallName"), u"Ani"_s);
        QCOMPARE(cardText("activeCallNumber"), u"+37410"_s);
        QVERIFY(!inCard<QLabel>("activeCallNewLead"));
        QCOMPARE(overlay_->shownCall().direction, u"outbound"_s);
    }

    // The card follows a change of language while it shows.
    void theCardFollowsTheLanguage()
    {
        mount();
        send(u"call_new"_s, R"({"id": 5, "phone_from": "+1", "call_status": "ringing"})");
        const QString before = cardText("activeCallTitle");
        const QString language = L10n::currentLang();
        // Picks whichever of the two languages is not in use, so that the switch is a real one
        // from either start.
        const QString other = language == u"en" ? u"hy"_s : u"en"_s;
        L10n::instance()->setLanguage(other);
        QCOMPARE(cardText("activeCallTitle"), i18n::tr("call.incoming"));
        // If both languages had the same title, the comparison above would pass without any
        // redraw; this rules that out.
        QVERIFY(cardText("activeCallTitle") != before);
        auto *comment = overlay_->findChild<QPlainTextEdit *>(u"callComment"_s);
        QVERIFY(comment);
        QCOMPARE(comment->placeholderText(), i18n::tr("call.commentPlaceholder"));
        // The language lives in one shared object that outlasts this test, so it is put back for
        // the tests that follow.
        L10n::instance()->setLanguage(language);
    }

    void theShownDurationCountsOn()
    {
        mount();
        Json call = test::j(R"({"id": 1})");
        call["started_at"] = startedAgo(75);
        sendJson(u"call_new"_s, call);
        const QString first = cardText("activeCallDuration");
        // The text changes once a second, so two and a half seconds leave room for a late tick.
        QTRY_VERIFY_WITH_TIMEOUT(cardText("activeCallDuration") != first, 2500);
    }

    // At rest a live card repaints its pulsing dot and, as the seconds go, its
    // duration, and nothing else: no effect blurs the card again for each frame.
    void aLiveCardRepaintsOnlyWhatChanges()
    {
        mount(active_call::Timings{std::chrono::milliseconds(100)});
        Json call = test::j(R"({"id": 1, "direction": "inbound", "phone_from": "+37491"})");
        call["started_at"] = startedAgo(75);
        sendJson(u"call_new"_s, call);
        QWidget *dot = nullptr;
        // The assignment inside the check is meant: the macro evaluates it again and again until
        // the dot exists, which leaves the pointer set for the rest of the test.
        QTRY_VERIFY(dot = inCard<QWidget>("activeCallPulse"));
        QLabel *duration = inCard<QLabel>("activeCallDuration");
        QVERIFY(duration);
        // findChildren leaves out the widget it is called on, so the overlay is checked apart from
        // its children.
        QVERIFY(!overlay_->graphicsEffect());
        for (const QWidget *w : overlay_->findChildren<QWidget *>())
            QVERIFY2(!w->graphicsEffect(), qPrintable(w->objectName()));

        PaintLog log(overlay_);
        QTRY_VERIFY(log.paintsOf(dot) >= 2);   // past the card's first paint
        log.clear();
        const QString shown = duration->text();
        // Waits for both a tick and several frames, so that the logged area holds both kinds of
        // repaint before it is judged.
        QTRY_VERIFY_WITH_TIMEOUT(duration->text() != shown && log.paintsOf(dot) >= 3, 2500);
        // Setting a label's text only schedules its paint, so the new text can be seen before the
        // paint has been logged.
        QTRY_VERIFY(log.paintsOf(duration) >= 1);
        const QRegion allowed = QRegion(QRect(dot->mapTo(overlay_, QPoint()), dot->size()))
                                + QRect(duration->mapTo(overlay_, QPoint()), duration->size());
        // The allowed rectangles are mapped to the overlay, the root of the log, so both sides
        // share coordinates. An empty rest means that no pixel outside the dot and the duration
        // was painted.
        QCOMPARE(log.region() - allowed, QRegion());
        // A frame of the dot paints the dot: the band behind it is painted
        // for the duration only, once a second.
        const QWidget *band = inCard<QWidget>("activeCallHeader");
        QVERIFY(band);
        log.clear();
        QTRY_VERIFY(log.paintsOf(dot) >= 6);
        // For six frames of the dot the band may be painted at most twice, which leaves room for
        // ticks of the duration but not for a paint with each frame.
        QVERIFY2(log.paintsOf(band) <= log.paintsOf(dot) / 3,
                 qPrintable(QStringLiteral("band %1, dot %2").arg(log.paintsOf(band)).arg(log.paintsOf(dot))));
        // A tick of the duration paints the duration alone: not the box, the
        // card and the page under it.
        const QWidget *stats = inCard<QWidget>("activeCallStats");
        QVERIFY(stats);
        log.clear();
        const QString ticked = duration->text();
        QTRY_VERIFY_WITH_TIMEOUT(duration->text() != ticked && log.paintsOf(duration) >= 1, 2500);
        // Qt also paints what lies behind a widget that does not fill its own rectangle, so a zero
        // here depends on the duration label covering its background itself.
        QCOMPARE(log.paintsOf(stats), 0);
        QCOMPARE(log.paintsOf(overlay_), 0);
    }

    void theStreamNeedsAViewRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("connects");
        QTest::newRow("none") << QStringList{u"calls.comment"_s} << false;
        QTest::newRow("own calls") << QStringList{u"calls.view_own"_s} << true;
    }
    void theStreamNeedsAViewRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, connects);
        // Replaces the session from init, whose calls.view_all would leave the row without a view
        // right untested.
        QVERIFY(signIn(u"staff"_s, rights));
        server->onStream(GET, kStream);
        mount();
        if (connects) {
            QVERIFY(server->waitForStreams(1));
            // Here the event travels over the connection instead of through send, so the card
            // appears some time later and has to be waited for.
            server->streams().first()->sendEvent(u"call_new"_s, R"({"id": 8, "phone_from": "+1"})");
            QTRY_COMPARE(overlay_->cardCount(), 1);
        } else {
            // The overlay connects in the turn after it is made.
            QCoreApplication::processEvents();
            QVERIFY(server->streams().isEmpty());
        }
        QCOMPARE(overlay_->hasConnection(), connects);
    }

    void savingACommentNamesTheContact()
    {
        // The answer brings a contact the call did not have, which the test later finds in
        // shownCall without any further event.
        server->onJson(POST, u"/api/v1/calls/5/comment"_s, test::envelope(test::j(R"({"contact_id": 42})")));
        mount();
        send(u"call_new"_s, R"({"id": 5, "phone_from": "+1"})");
        auto *save = inCard<QPushButton>("activeCallSave");
        QVERIFY(!save->isEnabled());   // nothing typed yet
        inCard<QPlainTextEdit>("callComment")->setPlainText(u"  Wants a quote "_s);
        QVERIFY(save->isEnabled());
        save->click();
        QTRY_COMPARE(snack(), i18n::tr("call.saved"));
        // Started only once the snack has been seen, so the card's real stay after the save is at
        // least the time measured. The last check shows that the card does not vanish together
        // with the message.
        QElapsedTimer clock;
        clock.start();
        // The spaces typed around the comment are not sent.
        QCOMPARE(lastBody(POST, u"/api/v1/calls/5/comment"_s), test::j(R"({"comment": "Wants a quote"})"));
        QCOMPARE(overlay_->shownCall().contactId, 42);
        // What was typed is saved now, so there is nothing left to save until the text changes.
        QVERIFY(!inCard<QPushButton>("activeCallSave")->isEnabled());
        QTRY_COMPARE(overlay_->cardCount(), 0);
        QVERIFY2(clock.elapsed() >= 700, qPrintable(QString::number(clock.elapsed())));
    }

    void theButtonsAreAnOutlinedOpenAndAFilledSaveOfOneHeight()
    {
        mount();
        send(u"call_new"_s, R"({"id": 5, "phone_from": "+1"})");
        auto *open = inCard<QPushButton>("activeCallOpenContact");
        auto *save = inCard<QPushButton>("activeCallSave");
        QCOMPARE(open->property("variant").toString(), u"outlined"_s);
        // Compares what each button asks for, not its final height, which a layout could have made
        // equal.
        QCOMPARE(open->sizeHint().height(), save->sizeHint().height());
    }

    void theCallerOpensOnceKnown()
    {
        // The card is the customers' record: its list's right lets it open.
        QVERIFY(signIn(u"staff"_s, kRights + QStringList{u"customers.view"_s}));
        active_call::Timings slow;
        // A saved card leaves by itself after this delay. A minute keeps it up for the second
        // click on the open button below.
        slow.afterSave = std::chrono::milliseconds(60000);
        server->onJson(POST, u"/api/v1/calls/5/comment"_s, test::envelope(test::j(R"({"contact_id": 42})")));
        mount(slow);
        send(u"call_new"_s, R"({"id": 5, "phone_from": "+1"})");
        inCard<QPushButton>("activeCallOpenContact")->click();
        QTRY_VERIFY(inRoute<QLabel>(u"appDialogTitle"_s));
        QCOMPARE(inRoute<QLabel>(u"appDialogTitle"_s)->text(), i18n::tr("call.notCreatedTitle"));
        inRoute<QPushButton>(u"appDialogConfirm"_s)->click();
        // The dialog may be either gone or merely hidden when it closes, so both are accepted.
        QTRY_VERIFY(!route() || !route()->isVisible());
        inCard<QPlainTextEdit>("callComment")->setPlainText(u"Call back"_s);
        inCard<QPushButton>("activeCallSave")->click();
        // The contact arrives with the server's answer, and only then does the button open the
        // customer instead of the notice.
        QTRY_COMPARE(overlay_->shownCall().contactId, 42);
        inCard<QPushButton>("activeCallOpenContact")->click();
        QTRY_VERIFY(window->findChild<CustomerDetailScreen *>());
    }

    void closingWithUnsavedTextAsksFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asks");
        // Spaces alone do not count as unsaved text, so the card closes within the click and
        // nothing has to be waited for.
        QTest::newRow("blank") << u"   "_s << false;
        QTest::newRow("unsaved") << u"Note"_s << true;
    }
    void closingWithUnsavedTextAsksFirst()
    {
        QFETCH(QString, text);
        QFETCH(bool, asks);
        mount();
        send(u"call_new"_s, R"({"id": 5, "phone_from": "+1"})");
        inCard<QPlainTextEdit>("callComment")->setPlainText(text);
        inCard<QToolButton>("activeCallClose")->click();
        if (!asks) {
            QCOMPARE(overlay_->cardCount(), 0);
            return;
        }
        QTRY_VERIFY(inRoute<QPushButton>(u"appDialogCancel"_s));
        QCOMPARE(inRoute<QLabel>(u"appDialogTitle"_s)->text(), i18n::tr("call.closeUnsavedTitle"));
        inRoute<QPushButton>(u"appDialogCancel"_s)->click();
        // The first dialog must be out of the way, or the later search for a confirm button could
        // find the old one.
        QTRY_VERIFY(!route() || !route()->isVisible());
        QCOMPARE(overlay_->cardCount(), 1);
        // Cancelling keeps the card and the text exactly as typed.
        QCOMPARE(inCard<QPlainTextEdit>("callComment")->toPlainText(), text);
        inCard<QToolButton>("activeCallClose")->click();
        QTRY_VERIFY(inRoute<QPushButton>(u"appDialogConfirm"_s));
        inRoute<QPushButton>(u"appDialogConfirm"_s)->click();
        QTRY_COMPARE(overlay_->cardCount(), 0);
    }

    // A call that comes in while the user types into a page takes no key of
    // it; once the card goes the page is drawn again where it stood and the
    // overlay is out of the way.
    void theCardTakesNoKeysAndLeavesNothingBehind()
    {
        auto *email = new QLineEdit(window.get());
        email->setObjectName(u"pageEmail"_s);
        window->layout()->addWidget(email);
        auto *after = new QLineEdit(window.get());
        window->layout()->addWidget(after);
        mount();
        email->setFocus();
        QTRY_VERIFY(email->hasFocus());
        QTest::keyClicks(email, u"ann@"_s);
        send(u"call_new"_s, R"({"id": 5, "phone_from": "+1"})");
        QTRY_VERIFY(overlay_->card() && overlay_->card()->isVisible());
        // The keys go to whichever widget has the focus, not to the field by name. Had the card
        // taken the focus, they would land there and the address would stay "ann@".
        QTest::keyClicks(QApplication::focusWidget(), u"shop.am"_s);
        QCOMPARE(email->text(), u"ann@shop.am"_s);
        QVERIFY(email->hasFocus());
        // Tab has to reach the page's next field and not a button of the card.
        QTest::keyClick(email, Qt::Key_Tab);
        QTRY_VERIFY(after->hasFocus());

        // Noted before the close, since afterwards there is no card to ask. It is in window
        // coordinates, like the log below.
        const QRect stood(overlay_->card()->mapTo(window.get(), QPoint()), overlay_->card()->size());
        PaintLog log(window.get());
        inCard<QToolButton>("activeCallClose")->click();
        QTRY_COMPARE(overlay_->cardCount(), 0);
        QTRY_VERIFY(!overlay_->isVisible());
        // Takes the painted area away from the card's old place; an empty rest means that each
        // pixel of it was drawn again.
        QTRY_VERIFY((QRegion(stood) - log.region()).isEmpty());
    }

    void clicksBesideTheCardReachThePage()
    {
        mount();
        QVERIFY(overlay_->testAttribute(Qt::WA_TransparentForMouseEvents));
        send(u"call_new"_s, R"({"id": 5, "phone_from": "+1"})");
        // A widget gets no mouse events outside its mask. With a card up the mask must cover the
        // card's middle and leave out the page's top left corner.
        QVERIFY(!overlay_->mask().isEmpty());
        QVERIFY(overlay_->mask().contains(overlay_->card()->geometry().center()));
        QVERIFY(!overlay_->mask().contains(QPoint(10, 10)));
        QCOMPARE(overlay_->card()->width(), 380);
        // QRect::right() is the last pixel inside, hence the extra 1. In an overlay 1200 wide, a
        // margin of 24 puts the card's last pixel at 1175 and its first at 796.
        QCOMPARE(overlay_->card()->geometry().right(), overlay_->width() - 24 - 1);
    }
};

KELO_TEST_MAIN(TestCallsPopup)
#include "test_calls_popup.moc"
