// The ready-made website's editor as a person uses it: the three load
// views, the one Save with its two alerts, the first tap on the preview tab,
// the width toggle, an image upload with its buttons off while it runs, the
// colour dialog, a value that blocks the save at its field, the language
// chips re-filling the rows, and a user without the edit right.
#include "dynamic_website_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "areas/dynamic_website/dynamic_website_area.h"
#include "i18n/i18n.h"
#include "screens/website/dynamic_website_screen.h"
#include "screens/website/site_pickers.h"
#include "ui/file_dialogs.h"
#include "widgets/color_picker_field.h"
#include "widgets/form/field_problems.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::dynamic_site;
using test::quoted;

// Drives the editor screen in a real window against a scripted server: tests click and type by
// object name, then check what is shown, what the area holds and which requests the server got.
// Each test begins with open(), which serves the site, signs in and places the screen; routes
// passed to it replace the usual replies. Because screen_ is set there and dropped in cleanup(),
// nothing may use it before open(). Loading, saving and dialogs finish in later turns of the event
// loop, so results are awaited with the QTRY macros, and idle() comes before checks that nothing
// happened.
class TestDynamicWebsiteScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT

    DynamicWebsiteScreen *screen_ = nullptr;

    // Gives false as soon as one step fails, so callers wrap it in QVERIFY. True only means that
    // loading has ended, not that it succeeded: loadViews() gets true for a refused load as well.
    // An empty rights list signs in a user who may not edit.
    [[nodiscard]] bool open(const QStringList &rights = {kEdit}, const QList<test::dynamic_site::Route> &instead = {})
    {
        // The replies must be in place before the screen is made, or its first requests would find
        // no route.
        serveSite(*server, instead);
        server->onJson(GET, kPreviewHome, quoted("{'success': true, 'html': '<h1>Ararat</h1>'}"));
        if (!signIn(u"manager"_s, rights) || !showWindow(QSize(1300, 860)))
            return false;
        screen_ = place(new DynamicWebsiteScreen(window.get()));
        // qWaitFor keeps the event loop running while it polls, which the replies need to arrive,
        // and gives false when its time runs out.
        return QTest::qWaitFor([this] { return !screen_->area()->isLoading(); });
    }

    // Null while the tab bar is not shown, which is how loadViews() tells the blocked view from
    // the editor.
    QTabBar *tabs() const { return shown<QTabBar>(u"dwTabs"_s); }

    // The text of the shown line of that name; rows made afresh show a turn later.
    QString lineText(const QString &name) const
    {
        const QLineEdit *edit = shown<QLineEdit>(name);
        // A readable text instead of a null access lets QTRY_COMPARE go on trying while a row is
        // being rebuilt, and a failure then says what was wrong.
        return edit ? edit->text() : u"(not shown)"_s;
    }

private Q_SLOTS:
    // Runs once before all tests. English is needed because many checks compare with literal texts
    // such as "No access".
    void initTestCase() { useEnglishLight(this); }
    void init() { startClient(); }

    void cleanup()
    {
        // The replacement dialog is set through a free function and not through the fixture, so it
        // would outlast the test that set it and answer in the next one.
        file_dialogs::setOpenDialog({});
        screen_ = nullptr;
        endClient();
    }

    // Each row breaks one request and leaves the others as they are. A 403 offers no retry, since
    // asking again would not change the right; a 500 does.
    void loadViews_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("retry");
        QTest::newRow("refused") << kThemes << 403 << u"No access"_s << false;
        QTest::newRow("icons failed") << kIcons << 500 << u"Failed to load"_s << true;
    }

    // One failed reply out of several is enough to keep the tabs away. The rows with a retry go on
    // to load again and must end in the full editor.
    void loadViews()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(bool, retry);
        QVERIFY(open({kEdit}, {{GET, path, test::ScriptedReply::json(test::failure("Nope"), status)}}));
        QTRY_COMPARE(shownLabelText(u"dwBlockedTitle"_s), title);
        QCOMPARE(shown<QPushButton>(u"dwRetry"_s) != nullptr, retry);
        QVERIFY(!tabs());
        if (!retry)
            return;
        // The route has to answer properly before the retry is pressed, otherwise the second load
        // would fail like the first.
        server->onJson(GET, path, path == kIcons ? iconsReply() : themesReply());
        QVERIFY(press(u"dwRetry"_s));
        QTRY_VERIFY(tabs());
        // One request from the first load and one from the retry: the settings are fetched again
        // although only the icons had failed.
        QCOMPARE(asked(GET, kSettings), 2);
        QCOMPARE(tabs()->count(), 6);
        QCOMPARE(tabs()->tabText(5), u"6. Preview"_s);
    }

    // The second alert appears only once the first is answered, so each is awaited and closed in
    // turn, and after the second no further one may follow.
    void saveShowsSavedThenEmptySections()
    {
        QVERIFY(open());
        QVERIFY(press(u"dwSave"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, u"Saved"_s);
        QCOMPARE(asked(PUT, kSettings), 1);
        QVERIFY(answerDialogAndWait(true));
        QTRY_VERIFY(dialog());
        // Only the start is compared, because the message goes on after the list of empty
        // sections.
        QVERIFY2(dialog()->message.startsWith(u"Enabled but empty: Gallery. "_s), qPrintable(dialog()->message));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(!dialog());
    }

    // A save runs until the last of its alerts is closed: its button stays
    // off and busy meanwhile.
    void aSaveRunsUntilItsAlertsClose_data()
    {
        // The alerts are listed in the order they appear. A refused save shows the server's
        // message alone, without the hint about empty sections.
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("saved, then the empty sections") << 200 << QStringList{u"Saved"_s, u"Enabled but empty: Gallery. "_s};
        QTest::newRow("refused") << 423 << QStringList{u"Settings locked"_s};
    }
    void aSaveRunsUntilItsAlertsClose()
    {
        QFETCH(int, status);
        QFETCH(QStringList, alerts);
        QList<test::dynamic_site::Route> instead;
        // For status 200 the usual route stays, so only the refusing row replaces the PUT.
        if (status != 200)
            instead.append({PUT, kSettings, test::ScriptedReply::json(test::failure("Settings locked"), status)});
        QVERIFY(open({kEdit}, instead));
        auto *save = shown<QPushButton>(u"dwSave"_s);
        QVERIFY(save && save->isEnabled());
        QVERIFY(press(u"dwSave"_s));
        for (const QString &alert : alerts) {
            QTRY_VERIFY(dialog());
            QVERIFY2(dialog()->message.startsWith(alert), qPrintable(dialog()->message));
            // The alert's text depends on the server's reply, so the request is already over here.
            // What still holds the save open is the alert alone.
            QVERIFY(screen_->area()->isSaving());
            QVERIFY(!save->isEnabled());
            QVERIFY(answerDialogAndWait(true));
        }
        QTRY_VERIFY(!screen_->area()->isSaving());
        QVERIFY(save->isEnabled());
        QVERIFY(!dialog());
        QCOMPARE(asked(PUT, kSettings), 1);
    }

    // Nothing has been stored from this screen yet, so the first tap has to save before it
    // fetches, or the preview would show the site without the current choices.
    void firstPreviewTapSavesQuietly()
    {
        QVERIFY(open());
        // setCurrentIndex() does not emit tabBarClicked, which a real click does before the tab
        // changes. Both are done by hand, in that order.
        Q_EMIT tabs()->tabBarClicked(DynamicWebsiteScreen::kPreviewTab);
        tabs()->setCurrentIndex(DynamicWebsiteScreen::kPreviewTab);
        QTRY_COMPARE(asked(GET, kPreviewHome), 1);
        // No wait here: the preview has been asked for by now, so a save already counted shows
        // that it was not left until after the fetch.
        QCOMPARE(asked(PUT, kSettings), 1);
        QTRY_COMPARE(screen_->area()->previewHtml(), u"<h1>Ararat</h1>"_s);
        QVERIFY(!dialog());   // a quiet save says nothing
        // The raw query is compared, so the encoding counts too: the # of #f59e0b must travel as
        // %23, as a bare # would begin a fragment and cut the query off.
        QCOMPARE(lastRequest(GET, kPreviewHome)->rawQuery, u"lang=en&theme=aurora&accent_color=%23f59e0b"_s);
        // A page came: another tap loads nothing, and the width toggle fetches nothing either.
        Q_EMIT tabs()->tabBarClicked(DynamicWebsiteScreen::kPreviewTab);
        auto *frame = shown<QStackedWidget>(u"dwPreviewFrame"_s);
        QVERIFY(frame);
        QAbstractButton *phone = nullptr;
        // The width buttons are looked up by accessible name through the translation key, so the
        // check also shows that the phone button has one.
        for (QAbstractButton *button : shownAll<QAbstractButton>()) {
            if (button->accessibleName() == i18n::tr("dw.previewPhone"))
                phone = button;
        }
        QVERIFY(phone);
        QTest::mouseClick(phone, Qt::LeftButton);
        QCOMPARE(frame->maximumWidth(), 400);
        // Lets pending work finish first, so that a request started late would still be counted
        // below.
        QVERIFY(idle());
        QCOMPARE(asked(GET, kPreviewHome), 1);
        QCOMPARE(asked(PUT, kSettings), 1);
    }

    // The reply is held back at the server, which gives the test a moment in which the upload is
    // surely under way.
    void uploadKeepsItsButtonsOff()
    {
        QTemporaryDir dir;
        const QString path = pictureFile(dir, u"logo.png"_s);
        QVERIFY(!path.isEmpty());
        // A static can be read by the lambda without a capture. The path is assigned on its own
        // line because the initialiser of a static runs only once.
        static QString chosen;
        chosen = path;
        file_dialogs::setOpenDialog([](QWidget *, const QString &, const QString &) { return chosen; });
        // The reply reports success but carries no address for the picture. The screen answers
        // that with an alert, and the address checked at the end cannot have come from this reply.
        QVERIFY(open({kEdit}, {{POST, kUpload, test::ScriptedReply::json(quoted("{'success': true}")).held()}}));
        auto *upload = shown<QPushButton>(u"dwLogoUpload"_s);
        QVERIFY(upload && upload->isEnabled());
        QTest::mouseClick(upload, Qt::LeftButton);
        // The click only starts the upload; the buttons are looked at once the request has reached
        // the server.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(!upload->isEnabled());
        QVERIFY(shown<QPushButton>(u"dwFaviconUpload"_s)->isEnabled());   // another input's stays on
        server->releaseAll();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, u"This file type is not supported"_s);
        // Unlike a save, an upload gives its button back while its alert is still open.
        QVERIFY(upload->isEnabled());
        QCOMPARE(lineText(u"dwLogo"_s), u"/uploads/logo.png"_s);
        QVERIFY(answerDialogAndWait(true));
    }

    void colourDialog_data()
    {
        QTest::addColumn<QString>("typed");   // empty: the first preset is clicked
        QTest::addColumn<QString>("result");  // empty: the dialog stays open
        // The digits are typed without #, which the dialog adds: 2563EB becomes #2563EB and keeps
        // its capitals, while a preset gives its own small letters.
        QTest::newRow("six digits") << u"2563EB"_s << u"#2563EB"_s;
        QTest::newRow("five digits") << u"2563E"_s << QString();
        QTest::newRow("a preset") << QString() << u"#2563eb"_s;
    }

    // A good colour must reach the area's choices and be undone by the reset; an incomplete one
    // must leave the dialog open and the choices untouched.
    void colourDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QVERIFY(open());
        tabs()->setCurrentIndex(1);
        QVERIFY(press(u"dwPrimaryColor"_s));
        QTRY_VERIFY(inRoute<SiteColourDialog>(u"dwColourDialog"_s));
        auto *picker = inRoute<ColorPickerField>(u"colorPickerField"_s);
        if (typed.isEmpty()) {
            // A preset needs no press on the dialog's own save button: the click alone sets the
            // colour.
            QTest::mouseClick(picker->findChildren<QAbstractButton *>(u"colorSwatch"_s).first(), Qt::LeftButton);
        } else {
            // keyClicks adds to what the field already holds, so the current colour has to go
            // first.
            picker->hexField()->clear();
            QTest::keyClicks(picker->hexField(), typed);
            QTest::mouseClick(inRoute<QPushButton>(u"dwColourSave"_s), Qt::LeftButton);
        }
        if (result.isEmpty()) {
            QVERIFY(idle());
            QVERIFY(route());
            // nullopt means that no colour of one's own is chosen, so the refused digits left
            // nothing behind.
            QCOMPARE(screen_->area()->choices().primaryColor, std::nullopt);
            return;
        }
        QTRY_COMPARE(screen_->area()->choices().primaryColor, result);
        // The theme's own colours again: the save sends none of ours.
        QVERIFY(press(u"dwResetColors"_s));
        QVERIFY(press(u"dwSave"_s));
        QTRY_VERIFY(dialog());
        // Read once the first alert is up, when the server has surely received the PUT.
        const Json body = lastBody(PUT, kSettings);
        QVERIFY(body["primary_color"].is_null() && body["accent_color"].is_null());
        QVERIFY(answerDialogAndWait(true));
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
    }

    // The typed address is trimmed before it is used, so three spaces count as no address and add
    // nothing.
    void galleryPicker_data()
    {
        QTest::addColumn<QString>("typed");   // empty: the second tile is clicked
        QTest::addColumn<QString>("added");   // empty: the picker stays open
        QTest::newRow("a tile gives its stored address") << QString() << u"https://cdn.example.com/team.jpg"_s;
        QTest::newRow("an address of one's own, trimmed") << u"  /uploads/shop.jpg "_s << u"/uploads/shop.jpg"_s;
        QTest::newRow("only spaces") << u"   "_s << QString();
    }

    void galleryPicker()
    {
        QFETCH(QString, typed);
        QFETCH(QString, added);
        QVERIFY(open());
        tabs()->setCurrentIndex(3);
        QVERIFY(shown(u"dwNoItems-gallery_images"_s));
        // The gallery is switched on: its badge on the content tab says it is empty.
        auto *badge = screen_->findChild<QLabel *>(u"dwBadge-gallery"_s);
        // The badge is kept as a pointer because shown() would not find it once it hides.
        // isHidden() tells whether the badge itself was hidden, whatever tab is in front.
        QVERIFY(badge && !badge->isHidden());
        QVERIFY(press(u"dwAdd-gallery_images"_s));
        QTRY_VERIFY(inRoute<StockImagePicker>(u"dwStockPicker"_s));
        if (typed.isEmpty()) {
            QTest::mouseClick(inRoute<QPushButton>(u"dwStockTile-1"_s), Qt::LeftButton);
        } else {
            QTest::keyClicks(inRoute<QLineEdit>(u"dwStockUrl"_s), typed);
            QTest::mouseClick(inRoute<QPushButton>(u"dwStockUse"_s), Qt::LeftButton);
        }
        if (added.isEmpty()) {
            QVERIFY(idle());
            QVERIFY(route());
            QVERIFY(screen_->area()->rows(u"gallery_images"_s).empty());
            return;
        }
        QTRY_COMPARE(screen_->area()->rows(u"gallery_images"_s).size(), std::size_t(1));
        // A gallery row is a plain JSON string, not an object with fields.
        QCOMPARE(screen_->area()->rows(u"gallery_images"_s)[0], Json(added.toStdString()));
        QTRY_VERIFY(shown(u"dwGalleryTile-0"_s));
        QVERIFY(badge->isHidden());
    }

    // The fault is marked while typing and does not go away on changing tabs; the save then leads
    // back to it and sends nothing.
    void aStatThatIsNoNumberBlocksTheSave()
    {
        QVERIFY(open());
        tabs()->setCurrentIndex(3);
        auto *value = shown<QLineEdit>(u"dwStatValue-1"_s);
        QVERIFY(value);
        value->selectAll();
        QTest::keyClicks(value, u"3k"_s);
        QVERIFY(form::hasProblem(value));
        // Leaves the tab with the fault, so that the jump back to tab 3 can be seen.
        tabs()->setCurrentIndex(0);
        QVERIFY(press(u"dwSave"_s));
        QTRY_COMPARE(tabs()->currentIndex(), 3);
        QVERIFY(form::hasProblem(value));
        QCOMPARE(asked(PUT, kSettings), 0);
    }

    void languageChipsRefillTheRows()
    {
        QVERIFY(open());
        tabs()->setCurrentIndex(3);
        auto *title = shown<QLineEdit>(u"dwRow-services-title-0"_s);
        QVERIFY(title);
        QCOMPARE(title->text(), QString());   // no Armenian title
        QVERIFY(press(u"dwSectionsLang-en"_s));
        // The row is looked up again by name: switching the language makes the rows afresh, and
        // the title pointer from before may be gone.
        QTRY_COMPARE(lineText(u"dwRow-services-title-0"_s), u"Fast"_s);
        QCOMPARE(lineText(u"dwPopupTitle"_s), u"Sale"_s);
        // Both chip rows follow the one content language.
        tabs()->setCurrentIndex(2);
        QTRY_VERIFY(shown<QAbstractButton>(u"dwContentLang-en"_s)->isChecked());
        QCOMPARE(lineText(u"dwContent-site_name"_s), u"Ararat"_s);
    }

    void theSwitchWarnsAtOnceTheAddressAfterSaving()
    {
        QVERIFY(open());
        QVERIFY(!shown(u"dwTakeoverWarn"_s));
        QVERIFY(press(u"dwEnabled"_s));
        QVERIFY(shown(u"dwTakeoverWarn"_s));
        QCOMPARE(shownLabelText(u"dwStatus"_s), u"Enabled"_s);
        auto *domain = shown<QLineEdit>(u"dwDomain"_s);
        QTest::keyClicks(domain, u"Ararat.AM"_s);
        // The typed domain is not stored yet, so the link still leads to the address under the
        // server's own origin.
        QCOMPARE(shown<QPushButton>(u"dwSiteLink"_s)->text(), server->origin() + u"/ararat/"_s);
        QVERIFY(press(u"dwSave"_s));
        QTRY_VERIFY(dialog());
        // Domains are sent in small letters: Ararat.AM goes out as ararat.am, and the link takes
        // the same form while the first alert is still open.
        QCOMPARE(lastBody(PUT, kDomain)["domain_name"], Json("ararat.am"));
        QCOMPARE(shown<QPushButton>(u"dwSiteLink"_s)->text(), u"https://ararat.am/"_s);
        QVERIFY(answerDialogAndWait(true));
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
    }

    void aSiteWithoutAddressWarns()
    {
        // An envelope around null is a load that succeeds with no stored settings, so the editor
        // opens instead of the blocked view.
        QVERIFY(open({kEdit}, {{GET, kSettings, test::ScriptedReply::json(test::envelope(Json()))}}));
        QVERIFY(shown(u"dwNoDomainWarn"_s));
        QVERIFY(!shown(u"dwSiteLink"_s) && !shown(u"dwOpenSite"_s));
        QCOMPARE(shownLabelText(u"dwStatus"_s), u"Disabled"_s);
        // The review follows the switches at once, before any save.
        tabs()->setCurrentIndex(3);
        QVERIFY(press(u"dwPopupEnabled"_s));
        tabs()->setCurrentIndex(4);
        QCOMPARE(shownLabelText(u"dwReview-9"_s), u"Enabled"_s);
        QCOMPARE(shownLabelText(u"dwReview-1"_s), u"—"_s);
    }

    // Goes through all the screen's child widgets, those on tabs behind included, so a new input
    // with a dw name is checked without being listed here.
    void withoutTheRightOnlyTheChipsWork()
    {
        QVERIFY(open({}));
        // These are prefixes: dwContentLang covers dwContentLang-en. They only look, load again or
        // open something and change no setting.
        const QStringList free{u"dwContentLang"_s, u"dwSectionsLang"_s, u"dwPreviewRefresh"_s, u"dwSiteLink"_s,
                               u"dwOpenSite"_s, u"dwReviewOpen"_s, u"dwRetry"_s};
        QStringList on;
        for (QWidget *control : screen_->findChildren<QWidget *>()) {
            const bool input = qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)
                               || qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QComboBox *>(control);
            const QString name = control->objectName();
            // isEnabled() is also false when a parent is disabled, so turning off a whole page
            // counts. Names without dw, such as those of inner parts, are passed over.
            if (!input || !name.startsWith(u"dw") || !control->isEnabled())
                continue;
            if (!std::any_of(free.begin(), free.end(), [&name](const QString &prefix) { return name.startsWith(prefix); }))
                on.append(name);
        }
        QVERIFY2(on.isEmpty(), qPrintable(on.join(u", ")));
        // The chips still switch the shown language.
        tabs()->setCurrentIndex(2);
        QVERIFY(press(u"dwContentLang-en"_s));
        QTRY_COMPARE(screen_->area()->contentLang(), u"en"_s);
        // The preview only fetches what is stored.
        Q_EMIT tabs()->tabBarClicked(DynamicWebsiteScreen::kPreviewTab);
        QTRY_COMPARE(asked(GET, kPreviewHome), 1);
        // With the edit right the same tap saves first; here that save must be left out.
        QCOMPARE(asked(PUT, kSettings), 0);
    }
};

// The .moc include after this is needed because a class with Q_OBJECT is declared in a .cpp file.
KELO_TEST_MAIN(TestDynamicWebsiteScreen)
#include "test_dynamic_website_screen.moc"
