// The business-card areas without a window: the list with its base address,
// active flags and failures, the right to manage, a thumbnail per card, a
// deletion; one card's preview (the latest request counts), save with the
// server's refusals in words, picture upload, and the stored card with its
// values edited back into the code; and the pure rules of card addresses,
// slugs, free slugs for a copy and the picture put into the HTML.
#include "await.h"
#include "business_card_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"
#include "upload_fixtures.h"

#include "api/api_client.h"
#include "areas/business_cards/business_cards_area.h"
#include "areas/business_cards/card_editor_area.h"
#include "i18n/i18n.h"
#include "models/business_card.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::cards;
using test::quoted;

namespace {

// Runs the card list and the card editor against a fake server and checks both what they show and
// which requests they send. A test scripts a reply by method and path, creates its area through
// loadList() or editor(), and lets the event loop run until the answer is in. The editor asks a
// callback for the typed values and gets payload_, so assigning that member is how a test types.
// Before each test a fresh client starts and the author signs in; afterwards the areas go first
// and the client last. The address, slug and picture rules are plain functions called directly.
QList<qint64> idsOf(const QList<BusinessCard> &cards)
{
    QList<qint64> ids;
    for (const BusinessCard &card : cards)
        ids.append(card.id);
    return ids;
}

// Keeps the order of the cards, so the flags line up with the ids from idsOf() position by
// position.
QList<bool> activeOf(const QList<BusinessCard> &cards)
{
    QList<bool> flags;
    for (const BusinessCard &card : cards)
        flags.append(card.isActive);
    return flags;
}

// The spaces around the title are there to be trimmed: the request bodies below expect "Anna". The
// script is empty and the card inactive, so a body also shows how those two are sent.
CardPayload typed(const char *slug)
{
    return CardPayload::typed(u" Anna "_s, QString::fromUtf8(slug), u"<p>Hi</p>"_s, u"p{}"_s, QString(), false);
}

} // namespace

// QObject has to stay the first base class, as moc requires it. The fixture brings the server, the
// client and the helpers that look up recorded requests.
class TestBusinessCardsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<BusinessCardsArea> list_;
    std::unique_ptr<CardEditorArea> editor_;
    // Holds what the user is taken to have typed. The editor reads it when a request goes out, so
    // changing it affects the next request and not one already sent.
    CardPayload payload_ = typed("anna");

    // Script the reply for kCards before calling this, as the request starts here. A former list
    // is replaced, and the wait covers failed loads as well, since it looks at loading and not at
    // success.
    void loadList()
    {
        list_ = std::make_unique<BusinessCardsArea>();
        list_->reload();
        QTRY_VERIFY(!list_->isLoading());
    }

    // The fixture keeps ownership. The pointer is good until the next call, which destroys the
    // former editor, or until cleanup().
    CardEditorArea *editor()
    {
        editor_ = std::make_unique<CardEditorArea>([this] { return payload_; });
        return editor_.get();
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        QVERIFY(signIn(u"author"_s));
        // Tests may change the typed values, as the one for the latest preview does, so they are
        // set back before each row.
        payload_ = typed("anna");
    }

    void cleanup()
    {
        // The areas are destroyed while the client still exists; ending it first would leave them
        // alive without the client they send through.
        list_.reset();
        editor_.reset();
        endClient();
    }

    // ---- The list ---------------------------------------------------------------------

    void whatTheListGives_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QList<bool>>("active");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QVariant>("baseUrl");
        // The text 'yes' is not among the accepted forms of true, so card 10 counts as inactive
        // and does not fail the load.
        Json extra = test::envelope(quoted("[{'id': 8, 'is_active': true}, {'id': 9, 'is_active': false},"
                                           " {'id': 10, 'is_active': 'yes'}]"));
        QTest::newRow("1, \"1\" and 0") << cardsReply() << 200 << QList<qint64>{5, 6, 7} << QList<bool>{true, true, false}
                                        << false << QVariant(u"/c/"_s);
        QTest::newRow("true, false, another text; no base address")
            << extra << 200 << QList<qint64>{8, 9, 10} << QList<bool>{true, false, false} << false << QVariant();
        // A reply without data is an empty list. Taking it for a failure would show an error to
        // someone who has no cards yet.
        QTest::newRow("no data: empty, not failed") << quoted("{'success': true}") << 200 << QList<qint64>{}
                                                    << QList<bool>{} << false << QVariant();
        // One bad item fails the whole load, and card 1, which is well formed, is not shown
        // either.
        QTest::newRow("an item that is no object fails the load")
            << test::envelope(quoted("[{'id': 1}, 'x']")) << 200 << QList<qint64>{} << QList<bool>{} << true << QVariant();
        QTest::newRow("refused") << test::failure("No cards here") << 500 << QList<qint64>{} << QList<bool>{} << true
                                 << QVariant();
    }

    void whatTheListGives()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(QList<qint64>, ids);
        QFETCH(QList<bool>, active);
        QFETCH(bool, failed);
        QFETCH(QVariant, baseUrl);
        server->onJson(GET, kCards, reply, status);
        loadList();
        QCOMPARE(list_->failed(), failed);
        QCOMPARE(idsOf(list_->cards()), ids);
        QCOMPARE(activeOf(list_->cards()), active);
        // A missing base address is compared as an invalid QVariant, so it differs from one that
        // is given but empty.
        QCOMPARE(test::orNull(list_->baseUrl()), baseUrl);
    }

    void aFailedReloadKeepsTheCards()
    {
        server->onJson(GET, kCards, cardsReply());
        loadList();
        QCOMPARE(list_->cards().size(), 3);
        QCOMPARE(list_->cards().at(2).shownTitle(), u"draft"_s);   // no title: the slug
        // The new script replaces the former reply for the same path, so the second load fails
        // while three cards are already there. The failure must set the flag and leave those cards
        // alone.
        server->onJson(GET, kCards, test::failure("down"), 500);
        list_->reload();
        QTRY_VERIFY(list_->failed());
        QVERIFY(!list_->isLoading());
        QCOMPARE(list_->cards().size(), 3);
    }

    void manageFollowsTheRight_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("canManage");
        QTest::newRow("the owner") << u"author"_s << QStringList() << true;
        QTest::newRow("manage") << u"manager"_s << QStringList{u"business_cards.manage"_s} << true;
        QTest::newRow("view only") << u"manager"_s << QStringList{u"business_cards.view"_s} << false;
    }

    void manageFollowsTheRight()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(bool, canManage);
        // Signs in again over the author from init(). It has to happen before the list loads, so
        // that the list sees the role and permissions of the row.
        QVERIFY(signIn(role, permissions));
        server->onJson(GET, kCards, cardsReply());
        loadList();
        QCOMPARE(list_->canManage(), canManage);
    }

    void thumbnails_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("url");
        const QString origin = u"ORIGIN"_s;
        // ORIGIN stands for the server's address. Qt Test calls the _data slot before init(), when
        // this test's server has not been started, so the test puts in the real origin later.
        QTest::newRow("a path on the origin") << urlReply(u"/previews/5.html"_s) << 200 << QVariant(u"ORIGIN/previews/5.html"_s);
        QTest::newRow("a whole address") << urlReply(u"https://cdn.ex/5"_s) << 200 << QVariant(u"https://cdn.ex/5"_s);
        QTest::newRow("no address") << quoted("{'success': true}") << 200 << QVariant();
        // A refused thumbnail is reported as no address and not as a failed call, just as a reply
        // without one.
        QTest::newRow("refused") << test::failure("no") << 500 << QVariant();
    }

    void thumbnails()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(QVariant, url);
        server->onJson(POST, previewOf(5), reply, status);
        const test::Outcome<std::optional<QString>> got = test::await(BusinessCardsArea::thumbnail(5));
        QVERIFY2(got.ok(), qPrintable(got.failure()));
        QVariant expected = url;
        if (expected.isValid())
            expected = url.toString().replace(u"ORIGIN"_s, server->origin());
        QCOMPARE(test::orNull(*got.value), expected);
        QCOMPARE(requests(POST, previewOf(5)).size(), 1);
        // The request sends an empty object as its body: the server renders the stored card, and
        // nothing typed goes along.
        QCOMPARE(lastBody(POST, previewOf(5)), Json::object());
    }

    void deleteThenReload()
    {
        server->onJson(GET, kCards, cardsReply());
        loadList();
        server->onJson(DELETE, kCard5, test::envelope(Json()));
        const auto removed = test::await(list_->remove(5));
        QVERIFY(removed.ok());
        // The awaited value is an optional text: empty means deleted, otherwise it holds the
        // server's refusal.
        QVERIFY(!removed.value->has_value());
        // One request came from loadList() and the second from the reload after the deletion. That
        // reload may still be under way when remove() is done, hence the retrying comparison.
        QTRY_COMPARE(asked(GET, kCards), 2);
        server->onJson(DELETE, kCard5, test::failure("Card is in use"), 409);
        const auto refused = test::await(list_->remove(5));
        QCOMPARE(refused.value->value_or(QString()), u"Card is in use"_s);
    }

    // ---- One card's preview ----------------------------------------------------------

    void onlyTheLatestPreviewCounts()
    {
        CardEditorArea *area = editor();
        QStringList shown;
        connect(area, &CardEditorArea::previewChanged, this,
                [&] { shown << area->previewUrl().value_or(u"none"_s); });
        // The first reply is held back at the server, which lets the test choose the order of the
        // answers.
        server->on(POST, kPreview, test::ScriptedReply::json(urlReply(u"https://p.ex/old"_s)).held());
        area->refreshPreview();
        // Wait until the first request has arrived, so that it carries the old slug. Changing
        // payload_ earlier would blur which request read what.
        QVERIFY(server->waitForHeld(1));
        payload_ = typed("anna-2");
        server->on(POST, kPreview, test::ScriptedReply::json(urlReply(u"https://p.ex/new"_s)));
        area->refreshPreview();
        // The old reply is let go after the second request was made. It is outdated by then, so it
        // must neither replace the address nor emit the signal: shown holds the new address alone.
        server->release(POST, kPreview);
        QTRY_COMPARE(area->previewUrl().value_or(QString()), u"https://p.ex/new"_s);
        QCOMPARE(shown, QStringList{u"https://p.ex/new"_s});
        // The request reads what is typed when it goes out.
        QCOMPARE(lastBody(POST, kPreview)["slug"], Json("anna-2"));
        // The dump fixes the order of the keys as well as the values, with the title trimmed and
        // the empty script sent as "".
        QCOMPARE(test::dumped(lastBody(POST, kPreview)),
                 u"{\"title\":\"Anna\",\"slug\":\"anna-2\",\"html\":\"<p>Hi</p>\",\"css\":\"p{}\",\"js\":\"\",\"is_active\":false}"_s);
    }

    void aFailedPreviewKeepsTheShownOne()
    {
        CardEditorArea *area = editor();
        server->onJson(POST, kPreview, urlReply(u"/p/1"_s));
        area->refreshPreview();
        QTRY_VERIFY(area->previewUrl());
        server->onJson(POST, kPreview, test::failure("render failed"), 500);
        // The spy is set up before the request, so the signal cannot slip by. previewChanged is
        // emitted for a failed preview too, which gives the test something to wait for although
        // the address stays.
        QSignalSpy answered(area, &CardEditorArea::previewChanged);
        area->refreshPreview();
        QVERIFY(answered.wait());
        // The server answered with a path, and the area puts the origin in front of it.
        QCOMPARE(area->previewUrl().value_or(QString()), server->origin() + u"/p/1"_s);
        // A counted reply without an address takes it away.
        server->onJson(POST, kPreview, quoted("{'success': true}"));
        area->refreshPreview();
        QTRY_VERIFY(!area->previewUrl());
    }

    // ---- Save and upload --------------------------------------------------------------

    void saveAndItsRefusals_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal");
        // Builds a refusal with both a text and a code, so a row shows which of the two reaches
        // the user.
        auto coded = [](const char *code) {
            Json reply = test::failure("server text");
            reply["code"] = code;
            return reply;
        };
        // An invalid QVariant stands for a card that is not stored yet. It is sent with POST to
        // the list's path, while a card with an id goes with PUT to its own.
        QTest::newRow("created") << QVariant() << test::envelope(quoted("{'id': 9}")) << 200 << QString();
        QTest::newRow("changed") << QVariant(5) << test::envelope(Json()) << 200 << QString();
        QTest::newRow("slug taken") << QVariant(5) << coded("SLUG_TAKEN") << 409
                                    << i18n::tr("pages.employee_cards.slug_taken");
        QTest::newRow("slug reserved") << QVariant() << coded("SLUG_RESERVED") << 422
                                       << i18n::tr("pages.employee_cards.slug_reserved");
        // A missing slug gets the same words as an invalid one; there is no text of its own for
        // this code.
        QTest::newRow("slug required") << QVariant() << coded("SLUG_REQUIRED") << 422
                                       << i18n::tr("pages.employee_cards.slug_invalid");
        QTest::newRow("code too large") << QVariant() << coded("CODE_TOO_LARGE") << 413
                                        << i18n::tr("pages.employee_cards.code_too_large");
        // Codes are matched in their exact case, so the lower-case form is unknown and the
        // server's own text is shown.
        QTest::newRow("another code: the server's text") << QVariant(5) << coded("slug_taken") << 400 << u"server text"_s;
    }

    void saveAndItsRefusals()
    {
        QFETCH(QVariant, id);
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(QString, refusal);
        const QString method = id.isValid() ? PUT : POST;
        const QString path = id.isValid() ? kCard5 : kCards;
        server->onJson(method, path, reply, status);
        const std::optional<qint64> cardId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        // save() hands back an optional text like remove() does: empty when the card was stored,
        // the words for the user when it was refused.
        const auto saved = test::await(editor()->save(cardId));
        QVERIFY(saved.ok());
        QCOMPARE(saved.value->value_or(QString()), refusal);
        QCOMPARE(requests(method, path).size(), 1);
        QCOMPARE(lastBody(method, path)["title"], Json("Anna"));
    }

    void upload_data()
    {
        // Has to come first, as it declares the columns that the rows below fill.
        test::uploads::uploadCases();
        // Unlike a preview address, the path is not joined to the origin. It goes into the card's
        // HTML in the form the server gave.
        QTest::newRow("the address as given") << urlReply(u"/uploads/cards/a.png"_s) << 200 << u"/uploads/cards/a.png"_s
                                              << QString();
        // A success without an address is of no use to the caller, so it ends as the general error
        // text.
        QTest::newRow("no address") << quoted("{'success': true}") << 200 << QString() << i18n::tr("common.error");
    }

    void upload()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        // The folder and the picture in it are deleted when dir goes out of scope, so it has to
        // live until the upload has been awaited.
        QTemporaryDir dir;
        const QString file = test::uploads::pictureFile(dir, u"photo.png"_s);
        QVERIFY(!file.isEmpty());
        server->onJson(POST, kUpload, reply, status);
        test::uploads::expectUploaded(test::await(CardEditorArea::uploadImage(file)));
        const std::optional<test::RecordedRequest> sent = lastRequest(POST, kUpload);
        // The picture travels as a part of a multipart form, and the name of that part has to be
        // "file".
        QVERIFY(sent && sent->part(u"file"_s));
    }

    // ---- The stored card and its values ----------------------------------------------

    void loadedValuesWriteBack()
    {
        server->onJson(GET, kCard5, test::envelope(annaCard()));
        CardEditorArea *area = editor();
        const auto loaded = test::await(area->loadCard(5));
        QVERIFY(loaded.ok() && !loaded.value->has_value());
        QVERIFY(area->isLoaded());
        QCOMPARE(area->card().slug, u"anna"_s);
        QVERIFY(area->card().isActive);
        // Untouched, the code goes back exactly as stored.
        const Json stored = annaCard();
        // Reading the fields out of the code must not change it: with no value edited, HTML and
        // script come back character for character.
        QCOMPARE(area->editedCode().html, QString::fromStdString(stored["html"].get<std::string>()));
        QCOMPARE(area->editedCode().js, QString::fromStdString(stored["js"].get<std::string>()));
        // The field is found by its stored text, because its index depends on what else in the
        // card is recognised as a value.
        int motto = -1;
        for (const card_fields::Field &field : area->fields()) {
            if (field.raw == u"Always on time")
                motto = field.index;
        }
        QVERIFY(motto >= 0);
        QVERIFY(area->setFieldValue(motto, u"Don't wait"_s));
        // Setting the same value again reports no change, so a caller can tell a real edit from a
        // repeated one.
        QVERIFY(!area->setFieldValue(motto, u"Don't wait"_s));
        // The value sits in a single-quoted script string, so its apostrophe is escaped on the way
        // back. Unescaped it would end the string after "Don" and break the script.
        QCOMPARE(area->editedCode().js, u"const card = {motto: 'Don\\'t wait'};"_s);
    }

    void loadFailures_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fails");
        Json badReference = annaCard();
        // Unicode ends at U+10FFFF. The hexadecimal reference is the first number past that end
        // and the decimal one lies far beyond it, so neither can be decoded.
        badReference["html"] = "<p>Price &#99999999; &#x110000;</p>";
        QTest::newRow("refused") << test::failure("Not found") << 404 << true;
        // The reply itself reports success, but a card must be an object, so an array as data
        // counts as a failed load.
        QTest::newRow("data is no object") << test::envelope(Json::array()) << 200 << true;
        // A reference that names no character stays as written and fails nothing.
        QTest::newRow("a bad character reference") << test::envelope(badReference) << 200 << false;
    }

    void loadFailures()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(bool, fails);
        server->onJson(GET, kCard5, reply, status);
        CardEditorArea *area = editor();
        const auto loaded = test::await(area->loadCard(5));
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.value->has_value(), fails);
        // A failed load leaves the editor not loaded, so the outcome text and the state have to
        // agree.
        QCOMPARE(area->isLoaded(), !fails);
        if (!fails)
            QCOMPARE(area->fields().at(0).initial, u"Price &#99999999; &#x110000;"_s);
    }

    // ---- Addresses and slugs ----------------------------------------------------------

    void cardAddresses_data()
    {
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("baseText");
        // Without a base address the card hangs directly under the origin. The address keeps the
        // port, while the short text beside the slug field shows the host alone: "crm.ex/".
        QTest::newRow("none") << QVariant() << u"https://crm.ex:8443/anna"_s << u"crm.ex/"_s;
        QTest::newRow("empty") << QVariant(QString()) << u"https://crm.ex:8443/anna"_s << u"crm.ex/"_s;
        QTest::newRow("a whole address") << QVariant(u"https://c.ex/"_s) << u"https://c.ex/anna"_s << u"c.ex/"_s;
        // A base that is just a path is joined to the origin, and its slashes are not doubled: /c/
        // and anna give /c/anna.
        QTest::newRow("a path") << QVariant(u"/c/"_s) << u"https://crm.ex:8443/c/anna"_s << u"crm.ex/c/"_s;
    }

    void cardAddresses()
    {
        QFETCH(QVariant, base);
        QFETCH(QString, url);
        QFETCH(QString, baseText);
        const QString origin = u"https://crm.ex:8443"_s;
        const std::optional<QString> baseUrl = base.isValid() ? std::optional<QString>(base.toString()) : std::nullopt;
        QCOMPARE(business_cards::cardUrl(baseUrl, u"anna"_s, origin), url);
        QCOMPARE(business_cards::slugBaseText(baseUrl, origin), baseText);
        QCOMPARE(business_cards::slugPreviewText(baseUrl, u" anna "_s, origin), url);
        // A blank slug gives an empty preview text and no complaint, as nothing has been typed
        // yet.
        QCOMPARE(business_cards::slugPreviewText(baseUrl, u"  "_s, origin), QString());
        // Slashes around the slug are reported as invalid in the preview text, although
        // cleanSlug() strips them from what is sent.
        QCOMPARE(business_cards::slugPreviewText(baseUrl, u"/anna/"_s, origin),
                 i18n::tr("pages.employee_cards.slug_invalid"));
    }

    void slugRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("valid");
        QTest::newRow("slashes around") << u" /anna/ "_s << u"anna"_s << true;
        // Cleaning takes away spaces and slashes at the ends and leaves the inside as typed, so a
        // slash or space in the middle remains and makes the slug invalid.
        QTest::newRow("a slash between") << u"a/b"_s << u"a/b"_s << false;
        QTest::newRow("a space") << u"an na"_s << u"an na"_s << false;
        QTest::newRow("empty") << QString() << QString() << false;
        // The limit of 120 is inclusive. Cleaning does not shorten a longer slug, it stays whole
        // and is refused.
        QTest::newRow("120 characters") << QString(120, u'a') << QString(120, u'a') << true;
        QTest::newRow("121 characters") << QString(121, u'a') << QString(121, u'a') << false;
        QTest::newRow("not Latin") << u"աննա"_s << u"աննա"_s << false;
    }

    void slugRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(bool, valid);
        QCOMPARE(business_cards::cleanSlug(typed), sent);
        QCOMPARE(business_cards::isValidSlug(business_cards::cleanSlug(typed)), valid);
    }

    void freeSlugs_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("free");
        QTest::newRow("anna beside anna-2") << u"anna"_s << QStringList{u"anna"_s, u"anna-2"_s} << u"anna-3"_s;
        // A number at the end is taken off before counting starts, so the copy of team-7 is team-2
        // and not team-7-2.
        QTest::newRow("a numbered slug") << u"team-7"_s << QStringList{u"team-7"_s} << u"team-2"_s;
        QTest::newRow("no slug") << QString() << QStringList() << u"card-2"_s;
        // The comparison ignores case: "Anna-2" is taken because "anna-2" is, so 3 is the first
        // free number. The result keeps the capital letter of the original.
        QTest::newRow("taken in another case, the case kept")
            << u"Anna"_s << QStringList{u"anna"_s, u"anna-2"_s} << u"Anna-3"_s;
        QStringList all;
        // Takes the numbers 2 to 999, the range that is tried. After that the given time in
        // milliseconds is appended instead of a higher number.
        for (int n = 2; n <= 999; ++n)
            all << u"x-"_s + QString::number(n);
        QTest::newRow("every number taken: the time") << u"x"_s << all << u"x-1700000000000"_s;
        // The base is cut to 110 characters before the number goes on. 118 letters with "-2" would
        // still make 120, so the cut does not wait until the limit is passed; the result here has
        // 112.
        QTest::newRow("a long base is cut") << QString(118, u'b') << QStringList() << QString(110, u'b') + u"-2"_s;
    }

    void freeSlugs()
    {
        QFETCH(QString, slug);
        QFETCH(QStringList, taken);
        QFETCH(QString, free);
        // The time is passed in and not read from the clock, which keeps the expected slug of the
        // fallback row fixed.
        QCOMPARE(business_cards::freeSlug(slug, QSet<QString>(taken.begin(), taken.end()), 1700000000000), free);
    }

    void pictureIntoTheHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursor");
        // The inserted text has 35 characters: two newlines, 10 up to the opening quote of src, 14
        // for the address and 9 for the rest of the tag. Put in at 3, it leaves the cursor at 38,
        // behind the second newline.
        QTest::newRow("at the cursor") << u"<p></p>"_s << 3 << u"/uploads/a.png"_s
                                       << u"<p>\n<img src=\"/uploads/a.png\" alt=\"\">\n</p>"_s << 38;
        // A position of -1 means no cursor and appends: 7 characters of HTML and 29 inserted give
        // 36.
        QTest::newRow("no cursor: at the end") << u"<p></p>"_s << -1 << u"/u/b.png"_s
                                               << u"<p></p>\n<img src=\"/u/b.png\" alt=\"\">\n"_s << 36;
        // The ampersand, quotes and angle brackets in the address are escaped, so it cannot end
        // the attribute or open a tag. The cursor counts the escaped form: the address grows from
        // 27 to 50 characters, and 50 + 21 for the tag and newlines makes 71.
        QTest::newRow("the address as an attribute") << QString() << 0 << u"/u/a.png?a=1&b=\"x\"><script>"_s
                                                     << u"\n<img src=\"/u/a.png?a=1&amp;b=&quot;x&quot;&gt;&lt;script&gt;\" alt=\"\">\n"_s
                                                     << 71;
    }

    void pictureIntoTheHtml()
    {
        QFETCH(QString, html);
        QFETCH(int, at);
        QFETCH(QString, url);
        QFETCH(QString, result);
        QFETCH(int, cursor);
        qsizetype after = 0;
        QCOMPARE(business_cards::withImage(html, at, url, &after), result);
        QCOMPARE(int(after), cursor);
        // A whole document is told by its start, a doctype or an html tag, whatever the case and
        // after leading spaces. The default HTML must stay a fragment, which the last check
        // guards.
        QVERIFY(business_cards::isWholeDocument(u"  <!DOCTYPE html><html></html>"_s));
        QVERIFY(business_cards::isWholeDocument(u"<HTML>"_s));
        QVERIFY(!business_cards::isWholeDocument(business_cards::defaultHtml()));
    }
};

// The .moc is included after the class because Q_OBJECT is used in a .cpp; without it the meta
// object is not defined and linking fails.
KELO_TEST_MAIN(TestBusinessCardsArea)
#include "test_business_cards_area.moc"
