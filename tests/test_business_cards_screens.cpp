// The business-card screens as a person uses them: the tiles with their
// thumbnails and actions by the right to manage, the link copied, a delete
// asked first; the code editor's first preview, the pause after typing, the
// slug as saved and refused, a picture uploaded into the HTML; the fields
// dialog's free slug for a copy, the own slug in edit mode, a failed load,
// an edited value in the preview and the hand-over to the code editor.
#include "await.h"
#include "business_card_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"
#include "upload_fixtures.h"
#include "web_preview_fixture.h"

#include "areas/business_cards/business_cards_area.h"
#include "i18n/i18n.h"
#include "screens/business_cards/card_code_editor.h"
#include "screens/business_cards/card_fields_dialog.h"
#include "screens/business_cards/employee_cards_screen.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "ui/plain_tooltip.h"
#include "widgets/web_preview.h"

#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::cards;
using test::quoted;

namespace {

// The slugs the fields dialog is told are in use. Both "anna" and "anna-2" are here, so a copy of
// the card "anna" has to move on to "anna-3"; "team-2" is left out so that a copy can be saved
// under it.
const QSet<QString> kTaken{u"anna"_s, u"anna-2"_s, u"team-7"_s, u"draft"_s};

// Awaits the code editor and stores its answer in a slot shared with the test. The slot stays
// empty while the editor is open, so "not closed yet" and "closed with false" are different
// states. The slot, id and code are taken by value because a coroutine outlives the call that
// started it, and references to the caller's temporaries would dangle after the first suspension.
QCoro::Task<> editorInto(std::shared_ptr<std::optional<bool>> out, QWidget *context, std::optional<qint64> id,
                         std::optional<CardPayload> code)
{
    *out = co_await card_code_editor::open(context, QStringLiteral("/c/"), id, std::move(code));
}

// The same for the fields dialog, here on card 5. The outer optional is filled when the dialog
// closes; the inner one is the dialog's own answer and is empty when it closed without a result,
// as after a failed load.
QCoro::Task<> dialogInto(std::shared_ptr<std::optional<std::optional<FieldsResult>>> out, QWidget *context,
                         FieldsMode mode)
{
    *out = co_await card_fields_dialog::open(context, 5, mode, QStringLiteral("/c/"), kTaken);
}

} // namespace

// Each test scripts the replies of a fake server, opens a screen or a route, drives its widgets by
// object name and then compares both what is shown and what the server was asked. Opening never
// blocks: the tests poll with QTRY until the widget, the request or the shared result slot
// appears.
class TestBusinessCardsScreens : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::optional<test::OfflinePreviews> previews_;
    // The path the replaced open-file dialog answers with. It lies inside files_, so it is valid
    // only as long as that directory exists.
    QString picture_;
    // Owns the directory of the picture. QTemporaryDir deletes its folder when destroyed, so
    // init() drops the previous test's files as it assigns a new one.
    std::unique_ptr<QTemporaryDir> files_;

    // Names the tile's tool buttons that start with "card", in the order findChildren() gives
    // them, and the tests compare that order too. Hidden buttons are listed as well, so an action
    // the user has no right to must be absent from the tile, not just invisible.
    QStringList actionsOf(QWidget *tile) const
    {
        QStringList names;
        for (QToolButton *button : tile->findChildren<QToolButton *>()) {
            if (button->objectName().startsWith(u"card"_s))
                names << button->objectName();
        }
        return names;
    }

    // Does not wait for the cards to load, so callers poll for the tiles or for a state widget
    // before touching anything.
    EmployeeCardsScreen *showList()
    {
        auto *screen = place(new EmployeeCardsScreen(window.get()));
        return screen;
    }

    // Starts the editor and returns at once with the slot that editorInto() fills on closing.
    // Without arguments it is a new card from the template; with an id, a save goes to that card
    // by PUT.
    std::shared_ptr<std::optional<bool>> openEditor(std::optional<qint64> id = std::nullopt,
                                                    std::optional<CardPayload> code = std::nullopt)
    {
        auto out = std::make_shared<std::optional<bool>>();
        utils_detach(editorInto(out, window.get(), id, std::move(code)));
        return out;
    }

    // Starts the fields dialog the same way. Test result->has_value() first, then the inner
    // optional, before reading the FieldsResult.
    std::shared_ptr<std::optional<std::optional<FieldsResult>>> openDialog(FieldsMode mode)
    {
        auto out = std::make_shared<std::optional<std::optional<FieldsResult>>>();
        utils_detach(dialogInto(out, window.get(), mode));
        return out;
    }

    // Drops what launch() returns, since the outcome travels through the shared slot instead.
    static void utils_detach(QCoro::Task<> task) { (void)test::launch(std::move(task)); }

    // Finds an input of the open route by its present text, because the number in its object name
    // is not known beforehand. It returns null while no route is open or nothing matches, which
    // lets QTRY_VERIFY poll it. Once a test changes the text this lookup no longer finds the
    // input, so keep the pointer.
    QPlainTextEdit *fieldHolding(const QString &text) const
    {
        ModalRoute *open = route();
        for (QPlainTextEdit *input : open ? open->findChildren<QPlainTextEdit *>() : QList<QPlainTextEdit *>()) {
            if (input->objectName().startsWith(u"cardField"_s) && input->toPlainText() == text)
                return input;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    // Each route's first script is the one used first: a test that wants
    // other replies clears these before it scripts its own.
    void init()
    {
        startClient();
        previews_.emplace();
        files_ = std::make_unique<QTemporaryDir>();
        picture_ = test::uploads::pictureFile(*files_, u"photo.png"_s);
        QVERIFY(!picture_.isEmpty());
        // Stands in for the file dialog, which would otherwise wait for a person. The lambda reads
        // picture_ when it is called, not now.
        file_dialogs::setOpenDialog([this](QWidget *, const QString &, const QString &) { return picture_; });
        server->onJson(GET, kCards, cardsReply());
        server->onJson(GET, kCard5, test::envelope(annaCard()));
        server->onJson(POST, kPreview, urlReply(u"/c/preview/p1"_s));
        // Each card gets its own thumbnail address, t5 to t7, matching the three tiles of the
        // list.
        for (int id : {5, 6, 7})
            server->onJson(POST, previewOf(id), urlReply(u"/c/preview/t"_s + QString::number(id)));
        // The default user of every test; tilesByTheRight() signs in once more with the role of
        // its row.
        QVERIFY(signIn(u"author"_s));
        QVERIFY(showWindow(QSize(1200, 1000)));
    }

    void cleanup()
    {
        previews_.reset();
        // Takes back the lambda set in init(), which holds a pointer to this object.
        file_dialogs::setOpenDialog({});
        endClient();
    }

    // ---- The list ---------------------------------------------------------------------

    void tilesByTheRight_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("newShown");
        QTest::addColumn<QStringList>("actions");
        const QStringList all{u"cardOpen"_s, u"cardCopy"_s, u"cardEdit"_s, u"cardDuplicate"_s, u"cardDelete"_s};
        // The owner's permission list is empty, yet every action is expected: the role alone is
        // enough, while a manager needs the permission.
        QTest::newRow("the owner") << u"author"_s << QStringList() << true << all;
        QTest::newRow("manage") << u"manager"_s << QStringList{u"business_cards.manage"_s} << true << all;
        QTest::newRow("view only: open and copy") << u"manager"_s << QStringList{u"business_cards.view"_s} << false
                                                  << QStringList{u"cardOpen"_s, u"cardCopy"_s};
    }

    void tilesByTheRight()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(bool, newShown);
        QFETCH(QStringList, actions);
        QVERIFY(signIn(role, permissions));
        showList();
        QTRY_COMPARE(shownAll<CardTile>().size(), 3);
        QCOMPARE(bool(shown<QPushButton>(u"employeeCardsNew"_s)), newShown);
        for (CardTile *tile : shownAll<CardTile>())
            QCOMPARE(actionsOf(tile), actions);
        // One thumbnail request per tile, each with an empty object.
        for (int id : {5, 6, 7}) {
            QTRY_COMPARE(requests(POST, previewOf(id)).size(), 1);
            QCOMPARE(lastBody(POST, previewOf(id)), Json::object());
        }
        // The first count could pass before a repeated request arrives, so the count is taken
        // again once the traffic has settled.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, previewOf(5)).size(), 1);
    }

    // The rows for 697 and 716 close in on the step from one column to two, and the 5000 row holds
    // the upper limit of six.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("300: one") << 300 << 1;
        QTest::newRow("697: still one") << 697 << 1;
        QTest::newRow("716: two") << 716 << 2;
        QTest::newRow("very wide: six at most") << 5000 << 6;
    }

    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(employee_cards::gridColumns(width), columns);
    }

    void tileTextsAndThumbnails()
    {
        // init() has scripted a success for all three thumbnails, and those would be used first.
        // Clearing also drops the list's reply, so it is scripted again below.
        server->clearRoutes();
        server->onJson(GET, kCards, cardsReply());
        server->onJson(POST, previewOf(5), urlReply(u"/c/preview/t5"_s));
        // Two ways to have no thumbnail: an error status, and a success that carries no address.
        // Both must end in the same placeholder, hence two placeholders and one preview further
        // down.
        server->onJson(POST, previewOf(6), test::failure("no renderer"), 500);
        server->onJson(POST, previewOf(7), quoted("{'success': true}"));
        showList();
        QTRY_COMPARE(shownAll<CardTile>().size(), 3);
        QTRY_COMPARE(shownAll<QLabel>(u"cardThumbNone"_s).size(), 2);
        for (QLabel *none : shownAll<QLabel>(u"cardThumbNone"_s))
            QCOMPARE(none->toolTip(), ui::plainToolTip(i18n::tr("ec.thumb_na")));
        QTRY_COMPARE(shownAll<WebPreview>(u"cardThumbPreview"_s).size(), 1);
        WebPreview *thumb = shownAll<WebPreview>(u"cardThumbPreview"_s).first();
        // The server replies with a path only; the tile has to put the server's origin in front of
        // it.
        QCOMPARE(thumb->params().url, server->origin() + u"/c/preview/t5"_s);
        QVERIFY(thumb->params().iconOnly);
        QVERIFY(!thumb->params().javaScript);
        // The preview lets mouse events through, so a click on the thumbnail is not swallowed by
        // the page inside it.
        QVERIFY(thumb->testAttribute(Qt::WA_TransparentForMouseEvents));
        // A zoom that was never set becomes 0, which lies below 0.3 and so fails the range check
        // instead of passing unnoticed.
        const double zoom = thumb->params().zoom.value_or(0);
        QVERIFY(zoom >= 0.3 && zoom <= 1.0);
        QStringList titles;
        for (ElidedLabel *title : shownAll<ElidedLabel>(u"cardTileTitle"_s))
            titles << title->text();
        QCOMPARE(titles, (QStringList{u"Anna Petrosyan"_s, u"Sales team"_s, u"draft"_s}));
        QStringList states;
        for (QLabel *state : shownAll<QLabel>(u"cardStateText"_s))
            states << state->text();
        QCOMPARE(states, (QStringList{u"Active"_s, u"Active"_s, u"Disabled"_s}));
        // The thumbnail's layer opens the public page.
        QWidget *layer = shownAll<QWidget>(u"cardThumbOpen"_s).first();
        QTest::mouseClick(layer, Qt::LeftButton, {}, layer->rect().center());
        QCOMPARE(previews_->opened(), QList<QUrl>{QUrl(server->origin() + u"/c/anna"_s)});
    }

    void statesOfTheList_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shownState");
        QTest::newRow("failed") << test::failure("down") << 500 << u"employeeCardsFailed"_s;
        // A successful reply without data counts as an empty list, not as a failure.
        QTest::newRow("no data: empty") << quoted("{'success': true}") << 200 << u"employeeCardsEmpty"_s;
    }

    void statesOfTheList()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(QString, shownState);
        // Without this the list would get the cards scripted in init() and never reach the state
        // under test.
        server->clearRoutes();
        server->onJson(GET, kCards, reply, status);
        showList();
        QTRY_VERIFY(shown<QWidget>(shownState));
        QVERIFY(shownAll<CardTile>().isEmpty());
    }

    void copyLinkAndDelete()
    {
        showList();
        QTRY_COMPARE(shownAll<CardTile>().size(), 3);
        QToolButton *copy = shownAll<CardTile>().first()->findChild<QToolButton *>(u"cardCopy"_s);
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), server->origin() + u"/c/anna"_s);
        QTRY_COMPARE(snack(), i18n::tr("pages.employee_cards.link_copied"));

        server->onJson(DELETE, kCard5, test::envelope(Json()));
        QToolButton *remove = shownAll<CardTile>().first()->findChild<QToolButton *>(u"cardDelete"_s);
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, i18n::tr("pages.employee_cards.delete_confirm"));
        QCOMPARE(dialog()->title, i18n::tr("ec.delete_title"));
        QVERIFY(answerDialogAndWait(false));
        // Declining the question must send nothing; the second round below accepts it.
        QCOMPARE(asked(DELETE, kCard5), 0);
        QTest::mouseClick(shownAll<CardTile>().first()->findChild<QToolButton *>(u"cardDelete"_s), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
        QTRY_COMPARE(asked(DELETE, kCard5), 1);
        // The first request came from showing the list, the second is the reload after the delete.
        QTRY_COMPARE(asked(GET, kCards), 2);
    }

    // ---- The code editor --------------------------------------------------------------

    void newCardStartsFromTheTemplate()
    {
        openEditor();
        QTRY_VERIFY(inRoute<QPlainTextEdit>(u"cardHtml"_s));
        QCOMPARE(inRoute<QPlainTextEdit>(u"cardHtml"_s)->toPlainText(), business_cards::defaultHtml());
        QCOMPARE(inRoute<QPlainTextEdit>(u"cardCss"_s)->toPlainText(), business_cards::defaultCss());
        QVERIFY(inRoute<QPlainTextEdit>(u"cardHtml"_s)->isVisible());
        QVERIFY(inRoute<QCheckBox>(u"cardActive"_s)->isChecked());
        // The first preview goes at once, without the pause.
        QTRY_COMPARE(requests(POST, kPreview).size(), 1);
        QCOMPARE(lastBody(POST, kPreview)["html"], Json(business_cards::defaultHtml().toStdString()));
    }

    void typingQuicklySendsOnePreview()
    {
        openEditor();
        QTRY_COMPARE(asked(POST, kPreview), 1);
        // The opening preview has to be done with before any key is pressed, so that the counts
        // below can only change through typing.
        QVERIFY(taken->waitFor(POST, kPreview, 1));
        QTest::mouseClick(inRoute<QPushButton>(u"cardTabCSS"_s), Qt::LeftButton);
        QPlainTextEdit *css = inRoute<QPlainTextEdit>(u"cardCss"_s);
        QTRY_VERIFY(css->isVisible());
        // Changing the tab is not an edit and must not ask for a preview.
        QCOMPARE(asked(POST, kPreview), 1);
        QElapsedTimer sinceLast;
        QList<std::function<void()>> keys;
        for (int i = 0; i < 5; ++i)
            keys << [css, &sinceLast] {
                QTest::keyClick(css, Qt::Key_A);
                // Restarted by every key, so after the loop it measures the time since the last
                // one.
                sinceLast.start();
            };
        // Five keys 60 ms apart span about 240 ms. Each gap has to stay shorter than the preview
        // pause, or a preview would leave between two keys and the count below would already be 2.
        QVERIFY(test::atIntervals(60, keys));
        QCOMPARE(asked(POST, kPreview), 1);
        QTRY_COMPARE(asked(POST, kPreview), 2);
        // Shows that the pause runs from the last key and not from the first: a timer that was not
        // restarted would fire too early.
        QVERIFY(sinceLast.elapsed() >= test::earliestFire(card_frame::kPreviewPauseMs));
        QTRY_COMPARE(requests(POST, kPreview).size(), 2);
        // The cursor starts at the beginning of the field, so the five letters stand before the
        // template's CSS.
        QVERIFY(QString::fromStdString(lastBody(POST, kPreview)["css"].get<std::string>()).startsWith(u"aaaaa"_s));
        // One more full pause without a request proves that no late second preview was still
        // waiting.
        test::waitPast(card_frame::kPreviewPauseMs);
        QCOMPARE(asked(POST, kPreview), 2);
    }

    void slugAtSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");   // empty: refused, nothing sent
        QTest::newRow("slashes around are dropped") << u"/anna/"_s << u"anna"_s;
        QTest::newRow("a slash between") << u"a/b"_s << QString();
        QTest::newRow("121 characters") << QString(121, u'a') << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void slugAtSave()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // Scripted for the refused rows too, so a save sent by mistake would be answered and show
        // up in the count.
        server->onJson(POST, kCards, test::envelope(quoted("{'id': 9}")));
        auto result = openEditor();
        QTRY_VERIFY(inRoute<QLineEdit>(u"cardSlug"_s));
        inRoute<QLineEdit>(u"cardSlug"_s)->setText(typed);
        QTest::mouseClick(inRoute<QPushButton>(u"cardSave"_s), Qt::LeftButton);
        if (sent.isEmpty()) {
            QTRY_VERIFY(dialog());
            QCOMPARE(dialog()->message, i18n::tr("pages.employee_cards.slug_invalid"));
            QCOMPARE(asked(POST, kCards), 0);
            QVERIFY(route());
            return;
        }
        // The slot must be filled before the next line, which dereferences the pointer and then
        // the optional.
        QTRY_VERIFY(result->has_value());
        QVERIFY(**result);
        QCOMPARE(lastBody(POST, kCards)["slug"], Json(sent.toStdString()));
        QTRY_COMPARE(snack(), i18n::tr("ec.common_saved"));
    }

    void aRefusedSaveKeepsTheEditor()
    {
        Json refusal = test::failure("Slug already used");
        refusal["code"] = "SLUG_TAKEN";
        server->onJson(PUT, kCard5, refusal, 409);
        CardPayload code = CardPayload::fromJson(annaCard());
        auto result = openEditor(5, code);
        QTRY_VERIFY(inRoute<QPushButton>(u"cardSave"_s));
        QCOMPARE(inRoute<QLineEdit>(u"cardSlug"_s)->text(), u"anna"_s);
        QTest::mouseClick(inRoute<QPushButton>(u"cardSave"_s), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        // The alert is chosen by the reply's code, SLUG_TAKEN, and not by its message text.
        QCOMPARE(dialog()->message, i18n::tr("pages.employee_cards.slug_taken"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(route());
        // An empty slot means the editor is still open, and the button enabled again below lets
        // the person correct the slug and retry.
        QVERIFY(!result->has_value());
        QTRY_VERIFY(inRoute<QPushButton>(u"cardSave"_s)->isEnabled());
    }

    void uploadIntoTheHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("result");   // empty: an error alert, the HTML unchanged
        // The cursor is set to position 3, right behind "<p>", so the image tag lands between the
        // opening and closing tags with a line break on each side.
        QTest::newRow("at the cursor") << u"<p></p>"_s << urlReply(u"/uploads/cards/a.png"_s)
                                       << u"<p>\n<img src=\"/uploads/cards/a.png\" alt=\"\">\n</p>"_s;
        // The upload itself still succeeds and its address is shown; only the insertion into the
        // HTML is left out.
        QTest::newRow("a whole document gets nothing") << u"<!DOCTYPE html><p></p>"_s << urlReply(u"/u/a.png"_s)
                                                       << u"<!DOCTYPE html><p></p>"_s;
        QTest::newRow("a reply without an address") << u"<p></p>"_s << quoted("{'success': true}") << QString();
    }

    void uploadIntoTheHtml()
    {
        QFETCH(QString, html);
        QFETCH(Json, reply);
        QFETCH(QString, result);
        server->onJson(POST, kUpload, reply);
        openEditor(std::nullopt, CardPayload{u"A"_s, u"a"_s, html, QString(), QString(), true});
        QTRY_VERIFY(inRoute<QPlainTextEdit>(u"cardHtml"_s));
        QPlainTextEdit *field = inRoute<QPlainTextEdit>(u"cardHtml"_s);
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(3);
        field->setTextCursor(cursor);
        // Leaves the HTML tab on purpose. Otherwise the later visibility check would pass even if
        // the upload did not switch back to it.
        QTest::mouseClick(inRoute<QPushButton>(u"cardTabJS"_s), Qt::LeftButton);
        QTest::mouseClick(inRoute<QPushButton>(u"cardUpload"_s), Qt::LeftButton);
        QTRY_COMPARE(asked(POST, kUpload), 1);
        if (result.isEmpty()) {
            QTRY_VERIFY(dialog());
            QCOMPARE(dialog()->message, i18n::tr("common.error"));
            QCOMPARE(field->toPlainText(), html);
            return;
        }
        QTRY_COMPARE(snack(), i18n::tr("pages.employee_cards.img_ok"));
        QCOMPARE(field->toPlainText(), result);
        QVERIFY(field->isVisible());   // back on the HTML tab
        QVERIFY(inRoute<QWidget>(u"cardUploaded"_s)->isVisible());
        // A click on the address box copies the address as the server gave it.
        QWidget *box = inRoute<QWidget>(u"cardUploaded"_s);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        // Here the clipboard holds the bare path from the reply, unlike a tile's copied link,
        // which includes the origin.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(reply["url"].get<std::string>()));
    }

    // ---- The fields dialog ------------------------------------------------------------

    void copyStartsWithAFreeSlug()
    {
        auto result = openDialog(FieldsMode::dup);
        // The button does not exist until the dialog is built, so the pointer is tested before
        // isEnabled() on every poll.
        QTRY_VERIFY(inRoute<QPushButton>(u"cardSave"_s) && inRoute<QPushButton>(u"cardSave"_s)->isEnabled());
        QCOMPARE(inRoute<QLineEdit>(u"cardTitle"_s)->text(), u"Anna Petrosyan (copy)"_s);
        // "anna" and "anna-2" are both in kTaken, so the first free number is 3.
        QCOMPARE(inRoute<QLineEdit>(u"cardSlug"_s)->text(), u"anna-3"_s);
        QCOMPARE(inRoute<QPushButton>(u"cardSave"_s)->text(), i18n::tr("pages.employee_cards.dup_create"));
        // The source's slug, in any case, is taken for a copy.
        inRoute<QLineEdit>(u"cardSlug"_s)->setText(u"ANNA"_s);
        QTest::mouseClick(inRoute<QPushButton>(u"cardSave"_s), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, i18n::tr("pages.employee_cards.slug_taken"));
        QVERIFY(answerDialogAndWait(true));
        // The dialog refuses the slug from the set it was given, without asking the server.
        QCOMPARE(asked(POST, kCards), 0);
        server->onJson(POST, kCards, test::envelope(quoted("{'id': 9}")));
        inRoute<QLineEdit>(u"cardSlug"_s)->setText(u"team-2"_s);
        QTest::mouseClick(inRoute<QPushButton>(u"cardSave"_s), Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        // The inner optional is tested before it is read; reload tells the caller that the list
        // has changed.
        QVERIFY(result->value() && result->value()->reload);
        const Json body = lastBody(POST, kCards);
        QCOMPARE(body["slug"], Json("team-2"));
        QCOMPARE(body["html"], annaCard()["html"]);   // nothing edited: the code as loaded
        QTRY_COMPARE(snack(), i18n::tr("pages.employee_cards.dup_created"));
    }

    void editAcceptsItsOwnSlug()
    {
        server->onJson(PUT, kCard5, test::envelope(Json()));
        auto result = openDialog(FieldsMode::edit);
        QTRY_VERIFY(inRoute<QPushButton>(u"cardSave"_s) && inRoute<QPushButton>(u"cardSave"_s)->isEnabled());
        QCOMPARE(inRoute<QLineEdit>(u"cardTitle"_s)->text(), u"Anna Petrosyan"_s);
        // The slug is in kTaken as "anna", but in edit mode it belongs to this very card, so it is
        // accepted. The surrounding slashes are dropped and the typed capitals are kept: "/ANNA/"
        // is sent as "ANNA".
        inRoute<QLineEdit>(u"cardSlug"_s)->setText(u"/ANNA/"_s);
        QTest::mouseClick(inRoute<QPushButton>(u"cardSave"_s), Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(lastBody(PUT, kCard5)["slug"], Json("ANNA"));
        QCOMPARE(lastBody(PUT, kCard5)["js"], annaCard()["js"]);
    }

    void aFailedLoadAlertsAndCloses()
    {
        server->clearRoutes();
        server->onJson(GET, kCard5, test::failure("boom"), 500);
        auto result = openDialog(FieldsMode::edit);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, i18n::tr("common.error"));
        QVERIFY(answerDialogAndWait(true));
        QTRY_VERIFY(result->has_value());
        // Closed, but with an empty inner optional: there is nothing to reload and no code to hand
        // over.
        QVERIFY(!result->value());
        QVERIFY(!route());
    }

    void anEditedValueReachesThePreviewAndTheEditor()
    {
        auto result = openDialog(FieldsMode::edit);
        QTRY_VERIFY(fieldHolding(u"Sales Manager"_s));
        QTRY_COMPARE(asked(POST, kPreview), 1);
        QVERIFY(taken->waitFor(POST, kPreview, 1));
        // The pointer is kept because the text is about to change, after which fieldHolding()
        // would not find this input.
        QPlainTextEdit *role = fieldHolding(u"Sales Manager"_s);
        // Cuts off the nine letters of "cardField" and leaves the input's number, which also ends
        // the name of its reset button.
        const QString index = role->objectName().mid(9);
        QPushButton *reset = inRoute<QPushButton>(u"cardFieldReset"_s + index);
        QVERIFY(reset->isHidden());
        // Past 70 characters the input grows to several lines; at 70 it keeps one.
        const int oneLine = role->maximumHeight();
        role->setPlainText(QString(71, u'x'));
        // 71 characters give three lines: the height of one plus two line spacings.
        QCOMPARE(role->maximumHeight(), oneLine + 2 * role->fontMetrics().lineSpacing());
        role->setPlainText(QString(70, u'x'));
        QCOMPARE(role->maximumHeight(), oneLine);
        // The angle brackets check that a typed value is escaped before it goes into the HTML, so
        // it cannot be read as a tag.
        role->setPlainText(u"Head of <Sales>"_s);
        QVERIFY(!reset->isHidden());
        // The field was set three times, but without a return to the event loop in between, so the
        // pause yields one more preview and the total is 2.
        QTRY_COMPARE(requests(POST, kPreview).size(), 2);
        QVERIFY(QString::fromStdString(lastBody(POST, kPreview)["html"].get<std::string>())
                    .contains(u"<p>Head of &lt;Sales&gt;</p>"_s));
        QTest::mouseClick(inRoute<QPushButton>(u"cardToCode"_s), Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        const std::optional<FieldsResult> &handed = result->value();
        // Going to the code saves nothing, so reload is false and the edited code travels in the
        // result for the code editor to open.
        QVERIFY(handed && !handed->reload && handed->code);
        QCOMPARE(handed->cardId, std::optional<qint64>(5));
        QVERIFY(handed->code->html.contains(u"Head of &lt;Sales&gt;"_s));
    }
};

// Supplies the program's main. The moc output is included after it because a Q_OBJECT class
// defined in a .cpp file needs its generated code in the same file.
KELO_TEST_MAIN(TestBusinessCardsScreens)
#include "test_business_cards_screens.moc"
