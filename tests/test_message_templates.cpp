// The message templates pages: each channel's counters, the error view, the
// filters as chosen and typed, the cards and the rights, the view sheet,
// delete, AI generation, and the editor: placeholder insertion, the part
// counter, the HTML modes, its checks and the request it sends.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "marketing_fixtures.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "widgets/lazy_grid.h"
#include "areas/message_templates/message_templates_area.h"
#include "screens/message_templates/templates_screen.h"
#include "ui/elided_label.h"
#include "ui/segmented_control.h"
#include "utils/detached.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using test::marketing::addDeleteCases;

namespace {

const QStringList kKinds = {u"email"_s, u"sms"_s, u"viber"_s};

// Puts the channel before each action, so "sms" with "create" gives "sms_templates.create". These
// are the permission names that signIn receives.
QStringList rightsOf(const QString &kind, const QStringList &actions)
{
    QStringList out;
    for (const QString &action : actions)
        out.append(kind + u"_templates."_s + action);
    return out;
}

// The list's address, as "/api/v1/sms-templates" for "sms". The tests reuse it for POST, and with
// "/5" or "/generate-ai" after it for one record or the AI request.
QString listPath(const QString &kind) { return u"/api/v1/"_s + kind + u"-templates"_s; }

// The three rows differ just where the filters look. Trimmed, the categories are "VIP", "VIP" and
// "vip", which makes two filter entries because case counts there. The second row alone is
// inactive and has no text. Tests pick rows by index and expect this order.
Json smsRows()
{
    return test::j(R"([{"id": 5, "template_name": "Promo", "category": " VIP", "content": "Hello {first_name}",
        "is_active": true, "variables": {"first_name": "Name"}, "created_at": "2026-01-02T10:00:00Z"},
        {"id": 6, "template_name": "Reminder", "category": "VIP", "content": "", "is_active": false},
        {"id": 7, "template_name": "Other", "category": "vip", "content": "Pay", "is_active": true}])");
}

// The plain text and the HTML say different things, "Plain" against "Dear you", so a test can tell
// which of the two a view has read.
Json emailRow()
{
    return test::j(R"({"id": 5, "template_name": "News", "category": "Letters", "subject": "Hi all",
        "body_text": "Plain", "body_html": "<p>Dear <b>you</b></p>", "is_active": true})");
}

} // namespace

// Every test starts a fresh client in init(), scripts the server's replies, places one page in a
// window and then acts on widgets found by their object names. Replies have to be scripted before
// the step that asks for them, since the page loads its list by itself once it is placed. The
// checks read both sides: what the widgets show and what requests the server recorded.
class TestMessageTemplates : public QObject, test::marketing::MarketingFixture
{
    Q_OBJECT
    TemplatesScreen *page = nullptr;

    // Signs in first, because the page's buttons depend on the permissions of the session. The
    // window is shown active since a widget reports keyboard focus only in an active window, and
    // the editor tests wait for that. False means a step failed or the list was still loading when
    // the wait ran out.
    [[nodiscard]] bool open(const QString &kind, const Json &rows, const QStringList &permissions)
    {
        if (!signIn(u"manager"_s, permissions))
            return false;
        server->onJson(GET, listPath(kind), test::envelope(rows));
        if (!showWindow(QSize(1200, 860), test::Shown::active))
            return false;
        page = place(new TemplatesScreen(kind));
        return QTest::qWaitFor([this] { return !page->area()->isLoading(); });
    }

    // The actions default to all three rights, so a test that is not about rights can reach every
    // button.
    [[nodiscard]] bool openSms(const QStringList &actions = {u"create"_s, u"edit"_s, u"delete"_s})
    {
        return open(u"sms"_s, smsRows(), rightsOf(u"sms"_s, actions));
    }

    // One template and no right to delete, which is enough for the view sheet and the editor.
    [[nodiscard]] bool openEmail()
    {
        return open(u"email"_s, test::arrayOf({emailRow()}), rightsOf(u"email"_s, {u"create"_s, u"edit"_s}));
    }

    // Reads the accessible names of the counters' value widgets, so the test checks what a screen
    // reader is given.
    QStringList statValues() const
    {
        QStringList values;
        for (QWidget *value : shownAll(u"statValue"_s))
            values.append(value->accessibleName());
        return values;
    }

    // The texts of the cards' labels of that name (plain or clamped).
    QStringList cardTexts(const char *name) const
    {
        QStringList out;
        for (QWidget *label : shownAll<QWidget>(QString::fromLatin1(name))) {
            if (auto *plain = qobject_cast<QLabel *>(label))
                out.append(plain->text());
            else if (auto *clamped = qobject_cast<ElidedLabel *>(label))
                out.append(clamped->text());
        }
        return out;
    }

    // Asks the area and not the cards, so the result does not depend on which cards the grid has
    // built so far.
    QStringList visibleNames() const
    {
        QStringList out;
        for (const MessageTemplate &row : page->area()->visible())
            out.append(row.name);
        return out;
    }

    // Without a row the editor opens for a new template; with one, the row passes through fromJson
    // as a listed row would. The edit is started and not awaited, because the test still has to
    // fill in and save the form while it runs.
    [[nodiscard]] bool openEditor(std::optional<Json> row)
    {
        const std::optional<MessageTemplate> listed = row ? std::optional<MessageTemplate>(MessageTemplate::fromJson(*row)) : std::nullopt;
        utils::detached(page->edit(listed), "test editor");
        if (!QTest::qWaitFor([this] { return inRoute<QLineEdit>(u"tplName"_s) != nullptr; }))
            return false;
        // The form hands the name its first focus a turn after it shows; a user acts later.
        return test::nextTurn() && inRoute<QLineEdit>(u"tplName"_s)->hasFocus();
    }

    // Gives null when the open route has no such widget. Most callers use the result at once, so
    // openEditor must have succeeded before.
    template <typename W>
    W *field(const char *name) const
    {
        return inRoute<W>(QString::fromLatin1(name));
    }

    // The chips share one object name and are told apart by their text. The first match is clicked
    // and ends the search, so the failure after the loop is reached only when no chip has the
    // token.
    void chip(const QString &token)
    {
        for (QPushButton *button : route()->findChildren<QPushButton *>(u"tplChip"_s))
            if (button->text() == token)
                return button->click();
        QFAIL("no such chip");
    }

    // Waits until the focus has really arrived, because the placeholder target depends on which
    // input had it last. A failed check here leaves only this helper; the calling test goes on,
    // marked as failed.
    void focus(QWidget *input)
    {
        input->setFocus(Qt::MouseFocusReason);
        QVERIFY(QTest::qWaitFor([input] { return input->hasFocus(); }));
    }

    void save() { field<QPushButton>("tplSave")->click(); }

    // The modes are addressed by key, "visual", "source" or "preview", and not by their translated
    // labels.
    void chooseMode(const QString &mode)
    {
        field<SegmentedControl>("tplHtmlMode")->button(mode)->click();
    }

private slots:
    void init() { startClient(); }
    void cleanup() { endClient(); }

    // The fourth counter is the one that differs between channels, so its label is a column of its
    // own.
    void eachKindLoadsItsListAndCounts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fourthLabel");
        QTest::newRow("email") << u"email"_s << i18n::tr("tpl.recent");
        QTest::newRow("sms") << u"sms"_s << i18n::tr("tpl.avgLength");
        QTest::newRow("viber") << u"viber"_s << i18n::tr("tpl.avgLength");
    }

    // Two objects and a stray 3 give a total of 2. One row is marked active, and "A" and "a "
    // count as one category. For SMS and Viber the average is (4 + 2) / 2 = 3; reading "body_text"
    // would give (2 + 6) / 2 = 4, so the number also proves which field was read. E-mail shows 0
    // because one date is far in the past and the other is absent.
    void eachKindLoadsItsListAndCounts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fourthLabel);
        // Not objects are left out; "body_text" and "content" are the plain bodies.
        const Json rows = test::j(R"([{"id": 1, "category": "A", "is_active": true, "content": "abcd", "body_text": "ab",
            "created_at": "2000-01-01T00:00:00Z"}, 3, {"id": 2, "category": "a ", "content": "ab", "body_text": "abcdef"}])");
        QVERIFY(open(kind, rows, {}));
        QCOMPARE(page->objectName(), u"tpl-"_s + kind);
        QVERIFY(QTest::qWaitFor([this] { return statValues().size() == 4; }));
        // E-mail counts the recent ones, the others the average length of "content".
        QCOMPARE(statValues(), (QStringList{u"2"_s, u"1"_s, u"1"_s, kind == u"email" ? u"0"_s : u"3"_s}));
        QCOMPARE(shownAll<ElidedLabel>(u"statLabel"_s).constLast()->text(), fourthLabel);
    }

    // Does its own setup instead of calling open(), because the first load has to fail.
    void aFailedLoadOffersRetry()
    {
        QVERIFY(signIn(u"manager"_s, {}));
        server->onJson(GET, listPath(u"sms"_s), test::failure("Server down"), 500);
        QVERIFY(showWindow(QSize(1200, 860)));
        page = place(new TemplatesScreen(u"sms"_s));
        QVERIFY(QTest::qWaitFor([this] { return shown<QLabel>(u"tplErrorText"_s) != nullptr; }));
        QCOMPARE(shown<QLabel>(u"tplErrorText"_s)->text(), u"Server down"_s);
        // The good reply must be in place before the click, since the retry sends its request
        // straight away.
        server->onJson(GET, listPath(u"sms"_s), test::envelope(smsRows()));
        shown<QPushButton>(u"tplRetry"_s)->click();
        QVERIFY(QTest::qWaitFor([this] { return shown<LazyGrid>(u"tplGrid"_s) != nullptr; }));
        QCOMPARE(page->area()->rows().size(), 3);
    }

    void filtersWorkOnTheLoadedRows()
    {
        QVERIFY(openSms());
        auto *category = shown<QComboBox>(u"tplCategoryFilter"_s);
        // One entry for all categories, then "VIP" and "vip".
        QCOMPARE(category->count(), 3);
        QCOMPARE(category->itemText(1), u"VIP"_s);
        QCOMPARE(category->itemText(2), u"vip"_s);
        // " VIP" is the entry "VIP".
        category->setCurrentIndex(1);
        // setCurrentIndex called from code does not emit activated, which Qt keeps for a user's
        // choice. The signal is therefore sent by hand after each change of index in this test.
        emit category->activated(1);
        QCOMPARE(visibleNames(), (QStringList{u"Promo"_s, u"Reminder"_s}));
        auto *status = shown<QComboBox>(u"tplStatusFilter"_s);
        // Index 2 is the inactive entry. Together with the category still set it leaves Reminder,
        // so the two filters narrow the list jointly.
        status->setCurrentIndex(2);
        emit status->activated(2);
        QCOMPARE(visibleNames(), (QStringList{u"Reminder"_s}));
        // Both filters go back to their first entry, so that the search below starts from all
        // three rows.
        category->setCurrentIndex(0);
        emit category->activated(0);
        status->setCurrentIndex(0);
        emit status->activated(0);

        // The search waits for the typing to pause, then reads name, text and category.
        QTest::keyClicks(shown<QLineEdit>(u"tplSearch"_s), u" pay "_s);
        // Directly after the last key all three rows are still there, which shows that the search
        // has not been applied yet.
        QCOMPARE(page->area()->visible().size(), 3);
        // The typed text is " pay " and the stored one "Pay", so the match needs both trimming and
        // ignoring case.
        QVERIFY(QTest::qWaitFor([this] { return visibleNames() == QStringList{u"Other"_s}; }));
        shown<QLineEdit>(u"tplSearch"_s)->setText(u"nothing like it"_s);
        QVERIFY(QTest::qWaitFor([this] { return shown<QLabel>(u"tplNone"_s) != nullptr; }));
        // The single request is the load at opening. Filtering and searching must not ask the
        // server again.
        QCOMPARE(requests(GET, listPath(u"sms"_s)).size(), 1);
    }

    // A text of 161 letters passes two limits at once: the preview is cut to 140 characters and an
    // ellipsis, and the message no longer fits the 160 characters of a single SMS, so it counts as
    // 2 parts. The blank template shows a placeholder text and no counts, which is why the last
    // two lists have one entry for two cards.
    void cardsShowThePreviewAndTheCounts()
    {
        Json row = smsRows()[0];
        row["content"] = std::string(161, 'a');
        Json blank = smsRows()[1];
        QVERIFY(open(u"sms"_s, test::arrayOf({row, blank}), {}));
        QVERIFY(QTest::qWaitFor([this] { return cardTexts("tplCardName").size() == 2; }));
        QCOMPARE(cardTexts("tplCardPreview"), (QStringList{QString(140, u'a') + u'…', i18n::tr("mkt2.noContent")}));
        QCOMPARE(cardTexts("tplCardChars"), (QStringList{u"161 "_s + i18n::tr("mkt2.charsUnit")}));
        QCOMPARE(cardTexts("tplCardSegments"), (QStringList{u"2 "_s + i18n::tr("mkt2.segsUnit")}));
    }

    // With a subject, the preview repeats it. Without one, the subject label is absent and the
    // preview falls back to the plain text "Plain". E-mail cards carry no character count.
    void anEmailCardShowsItsSubjectTwice()
    {
        Json noSubject = emailRow();
        noSubject["subject"] = "";
        QVERIFY(open(u"email"_s, test::arrayOf({emailRow(), noSubject}), {}));
        QVERIFY(QTest::qWaitFor([this] { return cardTexts("tplCardName").size() == 2; }));
        QCOMPARE(cardTexts("tplCardSubject"), (QStringList{u"Hi all"_s}));
        QCOMPARE(cardTexts("tplCardPreview"), (QStringList{u"Hi all"_s, u"Plain"_s}));
        QVERIFY(cardTexts("tplCardChars").isEmpty());
    }

    // Viewing needs none of the three rights, so "tplView" is in every row. The right to create
    // brings two buttons, the AI one and the plain one.
    void rightsDecideTheActions_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("shownButtons");
        QTest::newRow("none") << QStringList{} << QStringList{u"tplView"_s};
        QTest::newRow("create") << QStringList{u"create"_s} << QStringList{u"tplAi"_s, u"tplAdd"_s, u"tplView"_s};
        QTest::newRow("edit and delete") << QStringList{u"edit"_s, u"delete"_s}
                                         << QStringList{u"tplView"_s, u"tplEdit"_s, u"tplDelete"_s};
    }

    // A single card is enough, as only the presence of each button is checked. The names are
    // collected in the order of the loop and not of the layout, so the expected lists must follow
    // that same order.
    void rightsDecideTheActions()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, shownButtons);
        QVERIFY(open(u"sms"_s, test::arrayOf({smsRows()[0]}), rightsOf(u"sms"_s, actions)));
        QVERIFY(QTest::qWaitFor([this] { return !cardTexts("tplCardName").isEmpty(); }));
        QStringList names;
        for (const char *name : {"tplAi", "tplAdd", "tplView", "tplEdit", "tplDelete"})
            if (shown<QWidget>(QString::fromLatin1(name)))
                names.append(QString::fromLatin1(name));
        QCOMPARE(names, shownButtons);
    }

    // The stored record differs from the listed row by the key "n" in its variables, so finding
    // "n" in the sheet proves that the sheet shows the fetched record. The variables arrive as a
    // string that holds JSON, and the sheet still lays them out with an indent of two.
    void theViewSheetShowsTheStoredTemplate()
    {
        QVERIFY(openSms());
        Json stored = smsRows()[0];
        stored["variables"] = "{\"first_name\": \"Name\", \"n\": [1]}";
        server->onJson(GET, listPath(u"sms"_s) + u"/5"_s, test::envelope(stored));
        utils::detached(page->view(MessageTemplate::fromJson(smsRows()[0])), "test view");
        QVERIFY(QTest::qWaitFor([this] { return inRoute<QLabel>(u"tplSheetVariables"_s) != nullptr; }));
        QCOMPARE(inRoute<QLabel>(u"tplSheetVariables"_s)->text(),
                 u"{\n  \"first_name\": \"Name\",\n  \"n\": [\n    1\n  ]\n}"_s);
        QStringList rows;
        // Each pair is joined as label=value. The category keeps its leading blank, as stored, and
        // "Hello {first_name}" counts 6 + 12 = 18 characters, the placeholder taken literally.
        for (QWidget *row : route()->findChildren<QWidget *>(u"tplKv"_s))
            rows.append(row->accessibleName() + u'=' + row->findChild<QLabel *>(u"tplKvValue"_s)->text());
        QCOMPARE(rows, (QStringList{i18n::tr("tpl.category") + u"= VIP"_s, i18n::tr("common.status") + u'=' + i18n::tr("prod.active"),
                                    i18n::tr("mkt2.charCount") + u"=18"_s, i18n::tr("mkt2.smsSegments") + u"=1"_s,
                                    i18n::tr("mkt2.created") + u'=' + i18n::fmtDate(QDateTime(QDate(2026, 1, 2), QTime(10, 0), Qt::UTC))}));

        // Edit closes the sheet and opens the editor on the record shown.
        inRoute<QPushButton>(u"tplSheetEdit"_s)->click();
        QVERIFY(QTest::qWaitFor([this] { return inRoute<QLineEdit>(u"tplName"_s) != nullptr; }));
        // The editor has the same variables on one line, where the sheet spreads them out. The key
        // "n" shows that the fetched record was handed on.
        QCOMPARE(inRoute<QPlainTextEdit>(u"tplVars"_s)->toPlainText(), u"{\"first_name\":\"Name\",\"n\":[1]}"_s);
    }

    // The sheet opens on the HTML with its tags removed, and the flip button swaps this for the
    // source and changes the title. The plain body is a separate block that the flip leaves alone.
    void theSheetFlipsAnEmailBetweenTextAndSource()
    {
        QVERIFY(openEmail());
        server->onJson(GET, listPath(u"email"_s) + u"/5"_s, test::failure("Gone"), 404);
        utils::detached(page->view(MessageTemplate::fromJson(emailRow())), "test view");
        QVERIFY(QTest::qWaitFor([this] { return inRoute<QLabel>(u"tplSheetHtml"_s) != nullptr; }));
        // The failed load shows the listed row, without a message.
        QCOMPARE(inRoute<QLabel>(u"tplSheetHtml"_s)->text(), u"Dear you"_s);
        QVERIFY(snack().isEmpty());
        inRoute<QPushButton>(u"tplSheetHtmlFlip"_s)->click();
        QCOMPARE(inRoute<QLabel>(u"tplSheetHtml"_s)->text(), u"<p>Dear <b>you</b></p>"_s);
        QCOMPARE(inRoute<QLabel>(u"tplSheetHtmlTitle"_s)->text(), i18n::tr("mkt2.source"));
        QCOMPARE(inRoute<QLabel>(u"tplSheetBody"_s)->text(), u"Plain"_s);
    }

    // The list loads again only once the server has deleted the template.
    void deleteAsksThenReloads_data() { addDeleteCases(); }

    // The shared helper runs the steps; this test supplies the record's path, the name, the call
    // that starts the delete and a way to count list loads. The count is a function because it has
    // to be taken anew after each step.
    void deleteAsksThenReloads()
    {
        QVERIFY(openSms());
        runDeleteCase(listPath(u"sms"_s) + u"/5"_s, u"Promo"_s,
                      [this] { return page->remove(MessageTemplate::fromJson(smsRows()[0])); },
                      [this] { return requests(GET, listPath(u"sms"_s)).size(); });
    }

    // Only the first three tiles are listed. They are enough to tell the e-mail set from the one
    // that SMS and Viber share.
    void aiGenerationOffersTheKindsTypes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("firstTiles");
        QTest::newRow("email") << u"email"_s << QStringList{u"welcome"_s, u"promotional"_s, u"newsletter"_s};
        QTest::newRow("sms") << u"sms"_s << QStringList{u"promotional"_s, u"reminder"_s, u"confirmation"_s};
        QTest::newRow("viber") << u"viber"_s << QStringList{u"promotional"_s, u"reminder"_s, u"confirmation"_s};
    }

    // The list is empty and the right to create is the only one given, which shows that the AI
    // button needs nothing more.
    void aiGenerationOffersTheKindsTypes()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, firstTiles);
        QVERIFY(open(kind, Json::array(), rightsOf(kind, {u"create"_s})));
        const QString endpoint = listPath(kind) + u"/generate-ai"_s;
        server->onJson(POST, endpoint, test::envelope(test::j(R"({"id": 99})")));
        shown<QPushButton>(u"tplAi"_s)->click();
        QVERIFY(QTest::qWaitFor([this] { return route() && inRoute<QWidget>(u"aiTiles"_s); }));
        QStringList tiles;
        // The search returns all descendants, labels and icons included, so the name prefix picks
        // out the tiles. Cutting its 7 characters leaves the type, as "welcome" from
        // "aiTile_welcome".
        for (QWidget *tile : inRoute<QWidget>(u"aiTiles"_s)->findChildren<QWidget *>())
            if (tile->objectName().startsWith(u"aiTile_"))
                tiles.append(tile->objectName().mid(7));
        QCOMPARE(tiles.size(), 20);
        QCOMPARE(tiles.mid(0, 3), firstTiles);
        // The second tile is clicked and not the first, so the type in the request can be traced
        // to the click and not to a first entry taken by default.
        QTest::mouseClick(inRoute<QWidget>(u"aiTile_"_s + firstTiles[1]), Qt::LeftButton);
        inRoute<QPushButton>(u"aiGenerate"_s)->click();
        // One load at opening and one after the generation. The wait also makes sure that the POST
        // has been answered before its body is read.
        QVERIFY(QTest::qWaitFor([&] { return requests(GET, listPath(kind)).size() == 2; }));
        QCOMPARE(test::dumped(lastBody(POST, endpoint)), u"{\"templateType\":\""_s + firstTiles[1] + u"\",\"additionalInfo\":\"\"}"_s);
        QCOMPARE(snack(), i18n::tr("mkt2.generated"));
    }

    // ---- The editor ---------------------------------------------------------------------

    void chipsInsertWhereTheFocusWasLast()
    {
        // E-mail is used because its editor has two inputs that take placeholders, the subject and
        // the body.
        QVERIFY(open(u"email"_s, Json::array(), rightsOf(u"email"_s, {u"create"_s})));
        server->onJson(POST, listPath(u"email"_s), test::envelope(test::j(R"({"id": 1})")));
        QVERIFY(openEditor(std::nullopt));
        auto *body = field<QPlainTextEdit>("tplBody");
        auto *subject = field<QLineEdit>("tplSubject");
        body->setPlainText(u"Hi there"_s);
        // Untouched, the body takes the placeholder at its end.
        chip(u"{first_name}"_s);
        QCOMPARE(body->toPlainText(), u"Hi there{first_name}"_s);
        // "Hi there" has 8 characters and the placeholder 12, so the cursor stands behind the
        // inserted text at 20.
        QCOMPARE(body->textCursor().position(), 20);
        // Over a selection it replaces it.
        QTextCursor cursor = body->textCursor();
        // Positions 3 to 8 cover "there". The 9 characters of "{company}" take its place, which
        // puts the cursor at 3 + 9 = 12.
        cursor.setPosition(3);
        cursor.setPosition(8, QTextCursor::KeepAnchor);
        body->setTextCursor(cursor);
        chip(u"{company}"_s);
        QCOMPARE(body->toPlainText(), u"Hi {company}{first_name}"_s);
        QCOMPARE(body->textCursor().position(), 12);
        // The subject once focused, until the body is focused again; other fields do not count.
        subject->setText(u"Offer"_s);
        focus(subject);
        subject->setCursorPosition(0);
        // The name gets the focus after the subject, yet the chip still goes to the subject, at
        // the cursor position 0 it was left with.
        focus(field<QLineEdit>("tplName"));
        chip(u"{email}"_s);
        QCOMPARE(subject->text(), u"{email}Offer"_s);
        QCOMPARE(subject->cursorPosition(), 7);
        // The body has kept its cursor at 12 while the focus was elsewhere, so the next
        // placeholder lands between the two that are already there.
        focus(body);
        chip(u"{mobile}"_s);
        QCOMPARE(body->toPlainText(), u"Hi {company}{mobile}{first_name}"_s);
        QCOMPARE(subject->text(), u"{email}Offer"_s);
    }

    // Typing and setting the text from code must both update the counter. 161 Latin letters need
    // two parts. The Armenian word cannot use the 7-bit alphabet, which lowers the limit for one
    // part to 70 characters, and its 4 letters still fit.
    void theCounterFollowsTheText()
    {
        QVERIFY(openSms());
        QVERIFY(openEditor(std::nullopt));
        auto *counter = field<QLabel>("tplCounter");
        QVERIFY(counter);
        QTest::keyClicks(field<QPlainTextEdit>("tplBody"), QString(161, u'a'));
        QCOMPARE(counter->text(), u"161 "_s + i18n::tr("tpl.segments") + u" 2"_s);
        field<QPlainTextEdit>("tplBody")->setPlainText(u"Բարև"_s);
        QCOMPARE(counter->text(), u"4 "_s + i18n::tr("tpl.segments") + u" 1"_s);
    }

    void modesConvertBetweenTextAndHtml()
    {
        QVERIFY(openEmail());
        server->onJson(GET, listPath(u"email"_s) + u"/5"_s, test::envelope(emailRow()));
        // The listed row has no HTML while the stored record has some, so "Dear you" in the visual
        // field can come only from the record fetched at opening.
        Json plain = emailRow();
        plain["body_html"] = "";
        QVERIFY(openEditor(plain));
        auto *visual = field<QPlainTextEdit>("tplVisual");
        auto *source = field<QPlainTextEdit>("tplSource");
        QCOMPARE(visual->toPlainText(), u"Dear you"_s);
        // Opened on the stored record; its HTML holds markup, so typing asks first.
        QTest::keyClicks(visual, u"!"_s);
        QVERIFY(QTest::qWaitFor([this] { return dialog().has_value(); }));
        // Agreeing drops the stored markup. The question is asked once, and the text set next goes
        // through without a dialog.
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(!dialog());
        visual->setPlainText(u"a<b\nc"_s);
        chooseMode(u"source"_s);
        // Going to the source escapes the "<" and turns the line break into a br tag followed by a
        // line feed.
        QCOMPARE(source->toPlainText(), u"a&lt;b<br>\nc"_s);
        source->setPlainText(u"<p>x &amp; y</p><p>z</p>"_s);
        chooseMode(u"preview"_s);
        // The way back resolves the entity and puts each paragraph on its own line.
        QCOMPARE(field<QLabel>("tplPreview")->text(), u"x & y\nz"_s);
        chooseMode(u"visual"_s);
        QCOMPARE(visual->toPlainText(), u"x & y\nz"_s);
        // Back in the visual mode without typing, the HTML stays as written.
        server->onJson(PUT, listPath(u"email"_s) + u"/5"_s, test::envelope(nullptr));
        save();
        QVERIFY(QTest::qWaitFor([this] { return !route(); }));
        // The paragraphs arrive as they were typed in the source. Had the visual text been
        // converted again on the way, the line break would have replaced them.
        QCOMPARE(QString::fromStdString(lastBody(PUT, listPath(u"email"_s) + u"/5"_s).at("body_html").get<std::string>()),
                 u"<p>x &amp; y</p><p>z</p>"_s);
    }

    // The counterpart of agreeing: the typed letter is taken back, and the save sends the markup
    // exactly as the server delivered it.
    void refusingTheConversionKeepsTheStoredHtml()
    {
        QVERIFY(openEmail());
        const QString path = listPath(u"email"_s) + u"/5"_s;
        server->onJson(GET, path, test::envelope(emailRow()));
        server->onJson(PUT, path, test::envelope(nullptr));
        QVERIFY(openEditor(emailRow()));
        auto *visual = field<QPlainTextEdit>("tplVisual");
        QTest::keyClicks(visual, u"x"_s);
        QVERIFY(QTest::qWaitFor([this] { return dialog().has_value(); }));
        QCOMPARE(dialog()->message, i18n::tr("tpl.replaceHtmlAsk"));
        answerDialog(false);
        // Polled, because the field is restored some time after the dialog has been answered.
        QTRY_COMPARE(visual->toPlainText(), u"Dear you"_s);
        save();
        QVERIFY(QTest::qWaitFor([this] { return !route(); }));
        QCOMPARE(QString::fromStdString(lastBody(PUT, path).at("body_html").get<std::string>()), u"<p>Dear <b>you</b></p>"_s);
    }

    // The blank name is made of spaces, so the check must trim first. "{first_name}" looks like a
    // JSON object but has no quoted key, a likely slip when a placeholder is put in the wrong
    // field.
    void checksStopTheSaveAtTheirField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vars");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << u"   "_s << QString() << u"tplName"_s << i18n::tr("common.required");
        QTest::newRow("variables no JSON") << u"N"_s << u"{first_name}"_s << u"tplVars"_s << i18n::tr("mkt2.invalidVarsJson");
    }

    // A failed check marks the field at fault, keeps the editor open and sends nothing.
    void checksStopTheSaveAtTheirField()
    {
        QFETCH(QString, name);
        QFETCH(QString, vars);
        QFETCH(QString, fieldName);
        QFETCH(QString, message);
        QVERIFY(openSms());
        QVERIFY(openEditor(std::nullopt));
        field<QLineEdit>("tplName")->setText(name);
        field<QPlainTextEdit>("tplVars")->setPlainText(vars);
        save();
        QWidget *input = inRoute<QWidget>(fieldName);
        QTRY_COMPARE(faultShown(input), message);
        // Looks at the requests sent as well as at those the server recorded, since one still on
        // its way would be missing from the server's list.
        QCOMPARE(taken->sent(POST, listPath(u"sms"_s)), 0);
        QVERIFY(requests(POST, listPath(u"sms"_s)).isEmpty());
        QVERIFY(route());
        // The next keystroke clears it.
        QTest::keyClicks(input, u"x"_s);
        QVERIFY(faultShown(input) != message);
    }

    // The bodies are compared as text, so the order of the keys counts too: SMS puts the category
    // before the variables, Viber and e-mail after them. E-mail sends its subject and HTML even
    // when they are empty.
    void saveSendsTheChannelsBody_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("body");
        QTest::newRow("sms") << u"sms"_s
                             << u"{\"template_name\":\"Fall\",\"content\":\"Hi {first_name}\",\"category\":\"VIP\",\"variables\":[1,2],\"is_active\":false}"_s;
        QTest::newRow("viber") << u"viber"_s
                               << u"{\"template_name\":\"Fall\",\"content\":\"Hi {first_name}\",\"variables\":[1,2],\"category\":\"VIP\",\"is_active\":false}"_s;
        QTest::newRow("email") << u"email"_s
                               << u"{\"template_name\":\"Fall\",\"subject\":\"\",\"body_text\":\"Hi {first_name}\",\"body_html\":\"\",\"variables\":[1,2],\"category\":\"VIP\",\"is_active\":false}"_s;
    }

    // Fills every field that the channels share, with blanks around the name, category and
    // variables to show that these are trimmed.
    void saveSendsTheChannelsBody()
    {
        QFETCH(QString, kind);
        QFETCH(QString, body);
        QVERIFY(open(kind, Json::array(), rightsOf(kind, {u"create"_s})));
        server->onJson(POST, listPath(kind), test::envelope(test::j(R"({"id": 1})")));
        QVERIFY(openEditor(std::nullopt));
        QCOMPARE(route()->findChild<QWidget *>(u"tplCounter"_s) != nullptr, kind != u"email");
        field<QLineEdit>("tplName")->setText(u" Fall "_s);
        field<QLineEdit>("tplCategory")->setText(u" VIP "_s);
        field<QPlainTextEdit>("tplBody")->setPlainText(u"Hi "_s);
        // The body has not had the focus, so the placeholder goes to the end of "Hi ".
        chip(u"{first_name}"_s);
        field<QPlainTextEdit>("tplVars")->setPlainText(u" [1, 2] "_s);
        // A new template starts as active, so one click gives the false in the expected body.
        inRoute<QAbstractButton>(u"tplActive"_s)->click();
        save();
        // Waits for the closed editor and for the second list load, as the two need not happen in
        // the same turn.
        QVERIFY(QTest::qWaitFor([&] { return !route() && requests(GET, listPath(kind)).size() == 2; }));
        QCOMPARE(test::dumped(lastBody(POST, listPath(kind))), body);
    }

    void anEditPutsToTheReloadedRecord()
    {
        QVERIFY(openSms());
        Json reloaded = smsRows()[0];
        // The fetched record carries another id than the listed row, which is the only way to see
        // which of them the PUT goes to.
        reloaded["id"] = 9;
        reloaded["variables"] = "first name";
        server->onJson(GET, listPath(u"sms"_s) + u"/5"_s, test::envelope(reloaded));
        server->onJson(PUT, listPath(u"sms"_s) + u"/9"_s, test::failure("Name taken"), 422);
        QVERIFY(openEditor(smsRows()[0]));
        // A stored string that is not JSON appears in quotes. This makes it valid JSON, so it
        // passes the variables check and is saved as the same string.
        QCOMPARE(field<QPlainTextEdit>("tplVars")->toPlainText(), u"\"first name\""_s);
        field<QLineEdit>("tplName")->setText(u"Promo 2"_s);
        save();
        // A refusal keeps the editor open with its input.
        QVERIFY(QTest::qWaitFor([this] { return snack() == u"Name taken"; }));
        QVERIFY(route());
        QCOMPARE(field<QLineEdit>("tplName")->text(), u"Promo 2"_s);
        // The button works again after the refusal, otherwise the second attempt below could not
        // be made.
        QVERIFY(field<QPushButton>("tplSave")->isEnabled());
        server->onJson(PUT, listPath(u"sms"_s) + u"/9"_s, test::envelope(nullptr));
        save();
        QVERIFY(QTest::qWaitFor([this] { return !route(); }));
        const Json sent = lastBody(PUT, listPath(u"sms"_s) + u"/9"_s);
        QCOMPARE(test::dumped(sent.at("variables")), u"\"first name\""_s);
        QVERIFY(requests(PUT, listPath(u"sms"_s) + u"/5"_s).isEmpty());
    }
};

KELO_TEST_MAIN(TestMessageTemplates)
#include "test_message_templates.moc"
