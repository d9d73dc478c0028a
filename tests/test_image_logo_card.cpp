// The logo stamp card as a person uses it: what each control saves (a
// slider once per drag), the extra stamps' list sent whole, the main stamp
// moved by a marker (the extras first, and nothing more when they were
// refused; two quick markers saved in the order made), the company logo or its placeholder in the preview, and the
// preview's plate drawn whole under a transparent logo.
#include "await.h"
#include "company_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/company/company_settings_area.h"
#include "screens/company/image_logo_card.h"
#include "screens/company/logo_stamp_preview.h"
#include "ui/accessible_control.h"
#include "ui/chips.h"
#include "ui/switch_toggle.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::company;

namespace {

// JSON in single quotes. It serves twice: quoted() makes the stored settings from it, and
// bodyText() the request body expected when the switch is turned on.
const char *const kStampOn = "{'product_image_logo_enabled': true}";

// A logo three times as wide as it is high.
const QByteArray kLogoSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='90' height='30'>"
                            "<rect width='90' height='30' fill='red'/></svg>";

} // namespace

// Each test opens the card over a scripted server, works the controls by their object names, and
// compares the settings saves with the expected bodies. The fixture base supplies the server, the
// window and the lookups.
class TestImageLogoCard : public QObject, test::company::PageFixture
{
    Q_OBJECT

    std::unique_ptr<CompanySettingsArea> area_;
    // Set by open() for one test; cleanup() only clears the pointer.
    ImageLogoCard *card_ = nullptr;

    // Brings up the card over the given stored settings. The routes must be in place before the
    // settings load and the card is made, since both steps may ask the server. putStatus is the
    // answer to later saves, so 422 makes each of them refused. The default profile has an empty
    // logo address, which leaves the preview with its placeholder.
    void open(const Json &map, bool canManage = true, int putStatus = 200, const Json &profile = quoted("{'logo_url': ''}"))
    {
        serveSettings(*server, map, putStatus);
        server->onJson(GET, kProfile, test::envelope(profile));
        loadSettings(area_);
        card_ = place(new ImageLogoCard(area_.get(), canManage));
        addStretch();
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
        // The requests made while opening are dropped, so the counts and bodies a test reads are
        // those of its own actions.
        forgetRequests();
    }

    // The tests compare this list in order and also by position, so one extra save makes them fail
    // just as a missing one does.
    QStringList putBodies() const { return bodyTexts(requests(PUT, kSettings)); }

    // Waits until the requests are answered, then lets the queued events run, so the card has
    // taken in the answers before a test looks at it. Without it, a check that nothing was sent
    // could run too early.
    void settle() const
    {
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        // The session holds the right in all the tests. The card goes by its canManage argument,
        // which is how one test takes the right away.
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        QVERIFY(showWindow(QSize(1100, 1400)));
    }

    // Undone in the reverse order of the setup: the area goes while the client still exists, then
    // the client is ended.
    void cleanup()
    {
        card_ = nullptr;
        area_.reset();
        endClient();
    }

    void theStudioShowsWhileTheStampIsOn()
    {
        // An empty settings map means the stamp is off, so the studio is hidden at first.
        open(Json::object());
        QVERIFY(!shown(u"csetLogoStudio"_s));
        shown<SwitchToggle>(u"csetLogoEnableSwitch"_s)->click();
        settle();
        QVERIFY(shown(u"csetLogoStudio"_s));
        // The lookup found no logo: the placeholder and the hint.
        QVERIFY(shown(u"csetLogoNoLogo"_s));
        // The save holds just the switch's key; the other settings are not sent along with it.
        QCOMPARE(putBodies(), QStringList{bodyText(kStampOn)});
    }

    // A drag redraws at every step and saves once, at its end; keys save each change.
    void aSliderSavesOncePerDrag()
    {
        open(quoted(kStampOn));
        auto *size = shown<QSlider>(u"csetLogoSize"_s);
        // setSliderDown() stands for pressing and letting go of the handle, so the values set in
        // between count as one drag.
        size->setSliderDown(true);
        for (int value = 19; value <= 30; ++value) {
            size->setValue(value);
            // The preview must follow at each of the twelve steps, while no save has gone out yet.
            QCOMPARE(shown<LogoStampPreview>(u"csetLogoPreview"_s)->stamps().main.size, value);
        }
        QCOMPARE(shownLabelText(u"csetLogoSizeValue"_s), u"30%"_s);
        QCOMPARE(asked(PUT, kSettings), 0);
        size->setSliderDown(false);
        settle();
        QCOMPARE(putBodies(), QStringList{bodyText("{'product_image_logo_size': 30}")});
        // A key press has no drag around it, so the change is saved at once.
        QTest::keyClick(shown<QSlider>(u"csetLogoOpacity"_s), Qt::Key_Left);
        settle();
        QCOMPARE(putBodies().constLast(), bodyText("{'product_image_logo_opacity': 95}"));
        // A preset saves even when it is the size already shown.
        shown<ChipGroup>(u"csetLogoPresets"_s)->chip(u"18"_s)->click();
        shown<ChipGroup>(u"csetLogoPresets"_s)->chip(u"18"_s)->click();
        settle();
        // mid(2) skips the drag's save and the key's save; the two equal bodies left are the two
        // clicks on the same preset.
        QCOMPARE(putBodies().mid(2), (QStringList{bodyText("{'product_image_logo_size': 18}"),
                                                  bodyText("{'product_image_logo_size': 18}")}));
    }

    // A refused value comes back to what is stored, in the card and its preview.
    void aRefusedSizeComesBack()
    {
        open(quoted("{'product_image_logo_enabled': true, 'product_image_logo_size': 12}"), true, 422);
        shown<ChipGroup>(u"csetLogoPresets"_s)->chip(u"35"_s)->click();
        // Checked before settle(): the card shows the new size at once, without waiting for the
        // server.
        QCOMPARE(card_->state().main.size, 35);
        settle();
        QCOMPARE(putBodies(), QStringList{bodyText("{'product_image_logo_size': 35}")});
        // After the refusal the stored 12 comes back. The state is awaited first, then the preview
        // and the slider are checked, as they must not keep the 35.
        QTRY_COMPARE(card_->state().main.size, 12);
        QCOMPARE(shown<LogoStampPreview>(u"csetLogoPreview"_s)->stamps().main.size, 12);
        QCOMPARE(shown<QSlider>(u"csetLogoSize"_s)->value(), 12);
        QCOMPARE(snack(), u"Settings are locked"_s);
    }

    void extraStampsAreSentWhole()
    {
        // The stored stamp has only a position. In the bodies below it goes out with size 18,
        // opacity 100 and backdrop none filled in.
        open(quoted("{'product_image_logo_enabled': true, 'product_image_logo_extra': [{'position': 'center'}]}"));
        QVERIFY(press(u"csetLogoAdd"_s));
        settle();
        auto *opacity = shown<QSlider>(u"csetLogoExtra1Opacity"_s);
        QVERIFY(opacity);
        opacity->setSliderDown(true);
        // This slider counts in steps of five per cent: value 8 is saved as opacity 40. The 10 set
        // before it belongs to the same drag and is never sent.
        opacity->setValue(10);
        opacity->setValue(8);
        opacity->setSliderDown(false);
        settle();
        chooseData(shown<QComboBox>(u"csetLogoExtra0Position"_s), u"bottom-left"_s);
        settle();
        shown<ChipGroup>(u"csetLogoExtra1Backdrops"_s)->chip(u"dark"_s)->click();
        settle();
        // Deleting the first stamp moves the second one up, so the last body holds the former
        // Extra1 alone, with its changes kept.
        QVERIFY(press(u"csetLogoExtra0Delete"_s));
        settle();
        // Five actions give five bodies, and each holds the complete list as it stands after that
        // action.
        QCOMPARE(putBodies(),
                 (QStringList{
                     bodyText("{'product_image_logo_extra': [{'position':'center','size':18,'opacity':100,'backdrop':'none'},"
                          "{'position':'top-left','size':18,'opacity':100,'backdrop':'none'}]}"),
                     bodyText("{'product_image_logo_extra': [{'position':'center','size':18,'opacity':100,'backdrop':'none'},"
                          "{'position':'top-left','size':18,'opacity':40,'backdrop':'none'}]}"),
                     bodyText("{'product_image_logo_extra': [{'position':'bottom-left','size':18,'opacity':100,'backdrop':'none'},"
                          "{'position':'top-left','size':18,'opacity':40,'backdrop':'none'}]}"),
                     bodyText("{'product_image_logo_extra': [{'position':'bottom-left','size':18,'opacity':100,'backdrop':'none'},"
                          "{'position':'top-left','size':18,'opacity':40,'backdrop':'dark'}]}"),
                     bodyText("{'product_image_logo_extra': [{'position':'top-left','size':18,'opacity':40,'backdrop':'dark'}]}"),
                 }));
    }

    void theAddButtonNeedsAFreePlace_data()
    {
        QTest::addColumn<QByteArray>("extras");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("room") << QByteArray("[{'position': 'top-left'}]") << true;
        // Four extra stamps are the limit even where they cover just two places and others are
        // free.
        QTest::newRow("four stamps")
            << QByteArray("[{'position': 'top-left'}, {'position': 'top-left'}, {'position': 'center'}, {'position': 'center'}]")
            << false;
        // With the main stamp at its default bottom-right, these four extras leave no place free.
        QTest::newRow("every place taken")
            << QByteArray("[{'position': 'top-left'}, {'position': 'top-right'}, {'position': 'center'}, "
                          "{'position': 'bottom-left'}]")
            << false;
    }
    void theAddButtonNeedsAFreePlace()
    {
        QFETCH(QByteArray, extras);
        QFETCH(bool, enabled);
        Json map = quoted(kStampOn);
        map["product_image_logo_extra"] = quoted(extras.constData());
        open(map);
        QCOMPARE(shown<QPushButton>(u"csetLogoAdd"_s)->isEnabled(), enabled);
    }

    // A marker moves the main stamp: an extra at that place goes first, and a refusal of it stops there.
    void aMarkerMovesTheMainStamp_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("bodies");
        QTest::addColumn<QString>("position");   // of the main stamp after the answers
        QTest::addColumn<int>("extras");
        // The extra at top-left gives way first and leaves the list with center alone; only then
        // is the main stamp's new position saved.
        QTest::newRow("stored") << 200
                                << QStringList{bodyText("{'product_image_logo_extra': [{'position':'center','size':18,"
                                                    "'opacity':100,'backdrop':'none'}]}"),
                                               bodyText("{'product_image_logo_position': 'top-left'}")}
                                << u"top-left"_s << 1;
        // The refused list is the only request. The main stamp stays at bottom-right and both
        // extras are back, so no place has been taken by two stamps.
        QTest::newRow("extras refused") << 422
                                        << QStringList{bodyText("{'product_image_logo_extra': [{'position':'center','size':18,"
                                                            "'opacity':100,'backdrop':'none'}]}")}
                                        << u"bottom-right"_s << 2;
    }
    void aMarkerMovesTheMainStamp()
    {
        QFETCH(int, status);
        QFETCH(QStringList, bodies);
        QFETCH(QString, position);
        QFETCH(int, extras);
        open(quoted("{'product_image_logo_enabled': true, "
                    "'product_image_logo_extra': [{'position': 'top-left', 'size': 30}, {'position': 'center'}]}"),
             true, status);
        QWidget *current = shown(u"csetLogoMarker-bottom-right"_s);
        QVERIFY(AccessibleControl::of(current)->isOn());
        // A click on the marker where the main stamp already stands must save nothing.
        QTest::mouseClick(current, Qt::LeftButton);
        settle();
        QCOMPARE(asked(PUT, kSettings), 0);
        QTest::mouseClick(shown(u"csetLogoMarker-top-left"_s), Qt::LeftButton);
        settle();
        QCOMPARE(putBodies(), bodies);
        QCOMPARE(card_->state().main.position, position);
        QCOMPARE(card_->state().extras.size(), extras);
        // The marker that is on has to agree with the state, after a refusal as well.
        QCOMPARE(AccessibleControl::of(shown(u"csetLogoMarker-"_s + position))->isOn(), true);
    }

    // Two quick markers, the first taking an extra's place: the saves go in the
    // order made, so the server ends at the second place, as the card shows.
    void quickMarkersAreSavedInTheOrderMade()
    {
        open(quoted("{'product_image_logo_enabled': true, "
                    "'product_image_logo_extra': [{'position': 'top-left', 'size': 30}, {'position': 'center'}]}"));
        // The answers set up by open() come at once. Here they are replaced by held ones, so the
        // second click falls while the first save is still open.
        server->clearRoutes();
        server->on(PUT, kSettings, test::ScriptedReply::json(test::envelope(Json::object())).held());
        QTest::mouseClick(shown(u"csetLogoMarker-top-left"_s), Qt::LeftButton);
        QVERIFY(server->waitForHeld(1));
        QTest::mouseClick(shown(u"csetLogoMarker-top-right"_s), Qt::LeftButton);
        // Three answers for three saves: the extras without top-left, the position top-left, the
        // position top-right. The second marker's place is free, so it needs no extras save. Each
        // pass waits for a held request, because a later save may go out only after the one before
        // is answered.
        for (int answered = 0; answered < 3; ++answered) {
            QVERIFY(server->waitForHeld(1));
            QVERIFY(server->releaseOldest());
        }
        settle();
        QCOMPARE(putBodies(), (QStringList{bodyText("{'product_image_logo_extra': [{'position':'center','size':18,"
                                                    "'opacity':100,'backdrop':'none'}]}"),
                                           bodyText("{'product_image_logo_position': 'top-left'}"),
                                           bodyText("{'product_image_logo_position': 'top-right'}")}));
        QCOMPARE(card_->state().main.position, u"top-right"_s);
    }

    void nothingIsSavedWithoutTheRight()
    {
        // The last argument withholds the right. The controls are still shown, but disabled.
        open(quoted("{'product_image_logo_enabled': true, 'product_image_logo_extra': [{'position': 'center'}]}"), false);
        QVERIFY(!shown<SwitchToggle>(u"csetLogoEnableSwitch"_s)->isEnabled());
        QVERIFY(!shown<QSlider>(u"csetLogoSize"_s)->isEnabled());
        QVERIFY(!shown<QSlider>(u"csetLogoExtra0Size"_s)->isEnabled());
        QVERIFY(!shown<QComboBox>(u"csetLogoExtra0Position"_s)->isEnabled());
        QVERIFY(!shown<QToolButton>(u"csetLogoExtra0Delete"_s)->isEnabled());
        QVERIFY(!shown<QPushButton>(u"csetLogoAdd"_s)->isEnabled());
        QVERIFY(!shown<ChipGroup>(u"csetLogoBackdrops"_s)->chip(u"dark"_s)->isEnabled());
        // The markers are tried with the mouse and with the keyboard, since neither way may move
        // the stamp.
        QTest::mouseClick(shown(u"csetLogoMarker-top-left"_s), Qt::LeftButton);
        QTest::keyClick(shown(u"csetLogoMarker-center"_s), Qt::Key_Space);
        settle();
        QCOMPARE(asked(PUT, kSettings), 0);
        QCOMPARE(card_->state().main.position, u"bottom-right"_s);
    }

    // The company's logo replaces the placeholder; one that fails to load brings it back with the hint.
    void theCompanyLogoInThePreview_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasLogo");
        QTest::newRow("loads") << 200 << true;
        QTest::newRow("fails") << 404 << false;
    }
    void theCompanyLogoInThePreview()
    {
        QFETCH(int, status);
        QFETCH(bool, hasLogo);
        // The status is part of the path, so the two rows ask for different addresses and an image
        // loaded in one cannot answer for the other.
        const QString path = u"/uploads/logo-%1.svg"_s.arg(status);
        server->on(GET, path, test::ScriptedReply::raw(kLogoSvg, status, "image/svg+xml"));
        Json profile = Json::object();
        profile["logo_url"] = path;
        open(quoted(kStampOn), true, 200, profile);
        // The image is a request of its own and may be taken in later than the settings, so the
        // result is awaited.
        QTRY_COMPARE(card_->hasLogo(), hasLogo);
        QCOMPARE(bool(shown(u"csetLogoNoLogo"_s)), !hasLogo);
    }

    // At opacity 30 the logo is faint and its dark plate keeps its whole fill.
    void onlyTheLogoIsTransparent()
    {
        LogoStampPreview preview(true);
        preview.resize(300, 200);
        logo_stamp::Settings stamps;
        // In order: position, size, opacity, backdrop.
        stamps.main = {u"center"_s, 40, 30, u"dark"_s};
        preview.setStamps(stamps);
        const QImage image = preview.grab().toImage();
        // The placement is worked out by the same function and for the same width of 300 as the
        // preview, so the points probed below follow the layout if it changes.
        const logo_stamp::Placement placed = logo_stamp::place(300, u"center"_s, 40, u"dark"_s, logo_stamp::kPlaceholderAspect);
        // One pixel inside the plate's left edge at half height, where the plate is not covered by
        // the logo.
        const QColor plate = image.pixelColor(QPoint(int(placed.plate.left()) + 1, int(placed.plate.center().y())));
        QVERIFY2(plate.red() < 0x30 && plate.blue() < 0x40, qPrintable(plate.name()));
        const QColor logo = image.pixelColor(placed.logo.topLeft().toPoint() + QPoint(4, 4));
        // Blue between 0x40 and 0x90 is lighter than the plate yet far from a full-strength logo.
        // Were the opacity applied to the whole stamp, the plate check above would fail first.
        QVERIFY2(logo.blue() > 0x40 && logo.blue() < 0x90, qPrintable(logo.name()));
    }

    // The blurred plates are made once per setting: a repaint shows the same, a change of setting shows the new one.
    void theBlurredPlatesFollowTheSettings()
    {
        LogoStampPreview preview(true);
        preview.resize(300, 200);
        logo_stamp::Settings stamps;
        stamps.main = {u"center"_s, 40, 100, u"blur"_s};
        stamps.extras = {{u"top-left"_s, 30, 100, u"blur"_s}};
        preview.setStamps(stamps);
        const QImage blurred = preview.grab().toImage();
        // A second grab paints again from the same settings and must match to the pixel.
        QCOMPARE(preview.grab().toImage(), blurred);
        stamps.main.backdrop = u"dark"_s;
        preview.setStamps(stamps);
        const QImage dark = preview.grab().toImage();
        // Changing only the backdrop has to show, so a plate made for the old setting must not be
        // used again.
        QVERIFY(dark != blurred);
        const logo_stamp::Placement placed = logo_stamp::place(300, u"center"_s, 40, u"dark"_s, logo_stamp::kPlaceholderAspect);
        const QColor plate = dark.pixelColor(QPoint(int(placed.plate.left()) + 1, int(placed.plate.center().y())));
        QVERIFY2(plate.red() < 0x30, qPrintable(plate.name()));
        stamps.main.backdrop = u"blur"_s;
        preview.setStamps(stamps);
        // Going back to blur must give the first image again, with nothing left over from the dark
        // plate.
        QCOMPARE(preview.grab().toImage(), blurred);
        // A new size must also be drawn with blurred plates set, not just a new setting.
        preview.resize(450, 300);
        QCOMPARE(preview.grab().toImage().size(), QSize(450, 300));
    }

    void theBlurSoftensWhatLiesUnder()
    {
        // Black on the left, white from column 20 on: a single sharp edge whose softening can be
        // measured.
        QImage half(40, 20, QImage::Format_ARGB32_Premultiplied);
        half.fill(Qt::black);
        QPainter paint(&half);
        paint.fillRect(QRect(20, 0, 20, 20), Qt::white);
        // Painting has to be finished before the image is read by the blur.
        paint.end();
        const QImage soft = LogoStampPreview::blurred(half, 6);
        QCOMPARE(soft.size(), half.size());
        const int edge = qGray(soft.pixel(20, 10));
        // Right at the edge the grey must lie near the middle, well away from both 0 and 255.
        QVERIFY2(edge > 90 && edge < 170, qPrintable(QString::number(edge)));
        // Column 12 lies eight pixels from the edge and is already lighter than the far left, so
        // the blur spreads that far. Column 28 on the white side is darkened in the same way.
        QVERIFY(qGray(soft.pixel(0, 10)) < qGray(soft.pixel(12, 10)));
        QVERIFY(qGray(soft.pixel(39, 10)) > qGray(soft.pixel(28, 10)));
    }
};

// Creates the application and runs the class, as in the other tests.
KELO_TEST_MAIN(TestImageLogoCard)
#include "test_image_logo_card.moc"
