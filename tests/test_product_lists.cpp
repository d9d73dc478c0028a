// The four reference-list pages: product categories and tags, contact statuses
// and lead sources; what they show, the bodies their forms send, the forms that
// stay open until the server took them, the delete question and where its
// refusal shows, the permissions of each button, and the colour pieces. What
// the lists load and reload is their areas' (test_reference_lists_area).
#include "fake_server.h"
#include "json_fixtures.h"
#include "reference_list_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "widgets/color_picker_field.h"
#include "screens/reference_lists/contact_lists.h"
#include "screens/reference_lists/product_lists.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "areas/reference_lists/reference_list.h"
#include "models/contact_lists.h"
#include "models/product.h"
#include "widgets/responsive_table.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::reference_lists;

// These three build the rows anew at each call, so a test can both serve them and take its
// expected values from them by index.
Json categories() { return categoryRows(); }
Json tags() { return tagRows(); }
Json statuses() { return statusRows(); }

} // namespace

// Each test scripts the list reply, opens one of the four screens with chosen rights, works its
// buttons and forms, and compares the recorded request bodies. The window width decides what there
// is to look at: tests that use card() open at 600, tests that read the table keep 1200. A save or
// a delete only starts a request, so the checks after it poll until the result shows.
class TestProductLists : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<QWidget> page;

    // Waits until the list has loaded and holds at least one row. The list reply must therefore be
    // scripted before the call, and an empty list ends in null just like a failed sign-in.
    template <typename Screen>
    [[nodiscard]] Screen *open(const QStringList &rights, int width = 1200, Json extra = Json::object())
    {
        if (!signIn(u"manager"_s, rights, extra) || !showWindow(QSize(width, 800)))
            return nullptr;
        auto *screen = place(new Screen(window.get()));
        // Kept for the test that looks for the refresh button on the page itself while a question
        // is open over it.
        page = screen;
        if (!QTest::qWaitFor([screen] { return !screen->area()->isLoading() && !screen->area()->list().rows().isEmpty(); }))
            return nullptr;
        return screen;
    }

    // Gives null while the card or its button is not there yet, so callers can poll it. A reload
    // makes the cards again, so a button found before a reload must be looked up afresh after it.
    template <typename W = QWidget>
    W *card(int index, const QString &name) const
    {
        const QList<QWidget *> cards = shownAll(u"refCard"_s);
        return index < cards.size() ? cards.at(index)->findChild<W *>(name) : nullptr;
    }

    // Only clicks. False means that no save button is in the open form; whether the server took
    // the body is for the caller to wait for.
    [[nodiscard]] bool save()
    {
        auto *button = inRoute<QPushButton>(u"refSave"_s);
        if (!button)
            return false;
        button->click();
        return true;
    }

    // The question is a window of its own, so its button is looked for in the active window and
    // not in the page. It may take a moment to appear, hence the wait.
    [[nodiscard]] bool confirm()
    {
        if (!QTest::qWaitFor([] { return test::shownChild<QPushButton>(QApplication::activeWindow(), u"appDialogConfirm"_s) != nullptr; }))
            return false;
        test::shownChild<QPushButton>(QApplication::activeWindow(), u"appDialogConfirm"_s)->click();
        return true;
    }

    // A line edit gets real key strokes over its selected text, so whatever the form does at each
    // key happens here too. Empty text types nothing and leaves the old text standing; use clear()
    // for that. A plain text box is set in one go.
    static void type(QWidget *field, const QString &text)
    {
        if (auto *line = qobject_cast<QLineEdit *>(field)) {
            line->selectAll();
            QTest::keyClicks(line, text);
        } else if (auto *box = qobject_cast<QPlainTextEdit *>(field)) {
            box->setPlainText(text);
        }
    }

private Q_SLOTS:
    void init() { startClient(); }
    void cleanup() { endClient(); }

    // Only a hash and six hexadecimal digits pass, in either case. QColor itself would also accept
    // "#FFF" and "teal", so these rows show that the text is checked before it becomes a colour.
    // The fallback equals none of the valid colours, so a row cannot pass by mistake.
    void hexColorIsStrict_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("colour");
        const QColor fallback = QColor::fromRgb(0x123456);
        QTest::newRow("lower case") << u"#3b82f6"_s << QColor::fromRgb(0x3B82F6);
        QTest::newRow("upper case") << u"#EF4444"_s << QColor::fromRgb(0xEF4444);
        QTest::newRow("not hexadecimal") << u"#GGGGGG"_s << fallback;
        QTest::newRow("empty") << QString() << fallback;
        QTest::newRow("three digits") << u"#FFF"_s << fallback;
        QTest::newRow("no hash") << u"3B82F6"_s << fallback;
        QTest::newRow("leading blank") << u" #3B82F6"_s << fallback;
        QTest::newRow("a name") << u"teal"_s << fallback;
    }
    void hexColorIsStrict()
    {
        QFETCH(QString, value);
        QFETCH(QColor, colour);
        QCOMPARE(color_picker::hexColor(value, QColor::fromRgb(0x123456)), colour);
        // A missing value takes the caller's fallback like a malformed one. Without a fallback,
        // the next check expects the theme's accent colour.
        QCOMPARE(color_picker::hexColor(std::optional<QString>(), QColor::fromRgb(0x123456)), QColor::fromRgb(0x123456));
        QCOMPARE(color_picker::hexColor(u"#nothex"_s), T::accent);
    }

    // The field emits at each key that leaves a valid text. "3b82f6" becomes valid only at its
    // sixth digit, so it emits once. "#3b82f6 " is valid at the seventh character and, with the
    // blank trimmed, still valid at the eighth, so it emits twice.
    void colorFieldEmitsUpperCaseHex_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("emitted");
        QTest::newRow("digits alone") << u"3b82f6"_s << QStringList{u"#3B82F6"_s};
        QTest::newRow("blank after") << u"#3b82f6 "_s << QStringList{u"#3B82F6"_s, u"#3B82F6"_s};
        QTest::newRow("too short") << u"#3b8"_s << QStringList{};
        QTest::newRow("not hexadecimal") << u"#3b82fz"_s << QStringList{};
    }
    void colorFieldEmitsUpperCaseHex()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, emitted);
        ColorPickerField field(QString(), {u"#3B82F6"_s, u"#6b7280"_s});
        QSignalSpy changes(&field, &ColorPickerField::changed);
        // The spy is already listening, so clearing the field must not emit anything either.
        field.hexField()->clear();
        QTest::keyClicks(field.hexField(), typed);
        QStringList got;
        for (const QList<QVariant> &c : changes)
            got.append(c.at(0).toString());
        QCOMPARE(got, emitted);
    }

    // A click on a swatch reports the colour and fills the text field, but color() changes only
    // when the caller answers with setColor(). When that brings the same colour in another case,
    // the text in the field stays as it was.
    void colorFieldSwatchesFollowTheCaller()
    {
        ColorPickerField field(u"#3b82f6"_s, {u"#3B82F6"_s, u"#6b7280"_s});
        QSignalSpy changes(&field, &ColorPickerField::changed);
        const QList<QAbstractButton *> swatches = field.findChildren<QAbstractButton *>(u"colorSwatch"_s);
        QCOMPARE(swatches.size(), 2);
        swatches.at(1)->click();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toString(), u"#6b7280"_s);   // as the list writes it
        QCOMPARE(field.hexField()->text(), u"#6b7280"_s);
        QCOMPARE(field.color(), u"#3b82f6"_s);   // the ring waits for the caller
        field.setColor(u"#6B7280"_s);
        QCOMPARE(field.color(), u"#6B7280"_s);
        QCOMPARE(field.hexField()->text(), u"#6b7280"_s);
    }

    void categoriesListAndDeleteMessage()
    {
        server->onJson(GET, kCategories, test::envelope(categories()));
        auto *screen = open<ProductCategoriesScreen>({u"products.categories.manage"_s});
        QVERIFY(screen);
        // Row 1 must show its name, its description and the mark for an inactive category.
        const QStringList first = test::rowTexts(screen->table()->middlePart()->model(), 1);
        QVERIFY2(first.contains(u"Deli"_s) && first.contains(u"Cheese"_s) && first.contains(i18n::tr("products.inactive")),
                 qPrintable(first.join(u'|')));
        // A category with products is asked about with their number, here 3. The second one gets
        // only its name as the message.
        QCOMPARE(ProductCategoriesScreen::deleteMessage(ProductCategory::fromJson(categories().at(0))),
                 i18n::tr("m2.catHasProducts").replace(u"{n}"_s, u"3"_s));
        QCOMPARE(ProductCategoriesScreen::deleteMessage(ProductCategory::fromJson(categories().at(1))), u"Deli"_s);
    }

    // The rows pin down how parent_id is sent. A new category without a parent leaves the key out,
    // an edit in which "none" was chosen sends null, and an edit that did not touch the field
    // sends back the stored id. A sort order that is no number becomes 0, and " 4 " becomes 4.
    void categoryBodies_data()
    {
        QTest::addColumn<int>("row");           // -1: a new category
        QTest::addColumn<int>("parentChoice");  // combo index to choose, -1: untouched
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("new, no parent, bad sort") << -1 << -1 << u"abc"_s << POST << kCategories
            << uR"({"category_name":"Fresh","description":"","image_url":"","sort_order":0,"is_active":true})"_s;
        QTest::newRow("new with parent") << -1 << 1 << u" 4 "_s << POST << kCategories
            << uR"({"category_name":"Fresh","parent_id":1,"description":"","image_url":"","sort_order":4,"is_active":true})"_s;
        QTest::newRow("edit, none chosen") << 1 << 0 << u""_s << PUT << kCategories + u"/2"_s
            << uR"({"category_name":"Fresh","parent_id":null,"description":"Cheese","image_url":"","sort_order":0,"is_active":false})"_s;
        // Parent 99 is not in the list, so the combo box can only show its first entry. As nobody
        // chose that entry, 99 must survive the save.
        QTest::newRow("edit keeps an unlisted parent") << 2 << -1 << u"7"_s << PUT << kCategories + u"/5"_s
            << uR"({"category_name":"Fresh","parent_id":99,"description":"","image_url":"","sort_order":7,"is_active":false})"_s;
    }
    void categoryBodies()
    {
        QFETCH(int, row);
        QFETCH(int, parentChoice);
        QFETCH(QString, sort);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        server->onJson(GET, kCategories, test::envelope(categories()));
        server->onJson(method, path, test::envelope(test::j(R"({"id": 1})")));
        auto *screen = open<ProductCategoriesScreen>({u"products.categories.manage"_s}, 600);
        QVERIFY(screen);
        // The form offers these as parents, so it is opened only once all three are there.
        QTRY_COMPARE(screen->parents().size(), 3);
        QAbstractButton *opener = nullptr;
        // The assignment inside the check is meant: the macro evaluates it again until the button
        // is found, and the variable then holds it.
        QTRY_VERIFY(opener = row < 0 ? shown<QAbstractButton>(u"refAdd"_s) : card<QAbstractButton>(row, u"refCardEdit"_s));
        opener->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"categoryName"_s));
        // One entry for no parent plus the three categories less the edited one makes 3.
        if (row == 2)   // the edited category is not among its own parents; 99 is unknown
            QCOMPARE(inRoute<QComboBox>(u"categoryParent"_s)->count(), 3);
        QCOMPARE(inRoute<QComboBox>(u"categoryParent"_s)->currentIndex(), row == 1 ? 1 : 0);
        type(inRoute<QLineEdit>(u"categoryName"_s), u" Fresh "_s);
        type(inRoute<QLineEdit>(u"categorySort"_s), sort);
        // type() sends no keys for an empty text, so the stored sort order would stay without
        // this.
        if (sort.isEmpty())
            inRoute<QLineEdit>(u"categorySort"_s)->clear();
        if (parentChoice >= 0) {
            auto *parent = inRoute<QComboBox>(u"categoryParent"_s);
            parent->setCurrentIndex(parentChoice);
            // Qt emits activated only for a choice made by the user, not for setCurrentIndex().
            // The test emits it so that the form takes the change as a real choice.
            Q_EMIT parent->activated(parentChoice);
        }
        // Counted before the save, so that the reload after it can be told from the earlier loads.
        const qsizetype loads = requests(GET, kCategories).size();
        QVERIFY(save());
        QTRY_COMPARE(requests(method, path).size(), 1);
        QCOMPARE(test::dumped(lastBody(method, path)), body);
        QTRY_VERIFY(!route());
        QTRY_VERIFY(requests(GET, kCategories).size() > loads);
    }

    void blankNamesAndRefusalsKeepTheForm_data()
    {
        QTest::addColumn<int>("which");   // 0 category, 1 tag, 2 status, 3 lead source
        QTest::newRow("category") << 0;
        QTest::newRow("tag") << 1;
        QTest::newRow("status") << 2;
        QTest::newRow("lead source") << 3;
    }
    // The four forms go through the same steps: a blank name sends nothing and leaves the form
    // open, and a refused name sends one request, shows the server's text and also leaves the form
    // open.
    void blankNamesAndRefusalsKeepTheForm()
    {
        QFETCH(int, which);
        const QString paths[] = {kCategories, kTags, kStatuses, kSources};
        const QString path = paths[which];
        const QStringList fields = {u"categoryName"_s, u"tagName"_s, u"statusName"_s, u"sourceName"_s};
        // All four lists are answered in each row, and all four rights are granted below, so the
        // steps differ only by "which". Statuses and lead sources are read from "/all" but posted
        // to the plain path.
        server->onJson(GET, kCategories, test::envelope(categories()));
        server->onJson(GET, kTags, test::envelope(tags()));
        server->onJson(GET, kStatuses + u"/all"_s, test::envelope(statuses()));
        server->onJson(GET, kSources + u"/all"_s, test::envelope(test::j(R"([{"id": 3, "source_name": "Expo"}])")));
        server->onJson(POST, path, test::failure("Name taken"), 422);
        const QStringList rights = {u"products.categories.manage"_s, u"products.tags.manage"_s,
                                    u"contact_statuses.create"_s, u"lead_sources.create"_s};
        // The screens are of different types, so each pointer is compared with nullptr to give the
        // branches one common type.
        const bool opened = which == 0 ? open<ProductCategoriesScreen>(rights) != nullptr
                          : which == 1 ? open<ProductTagsScreen>(rights) != nullptr
                          : which == 2 ? open<ContactStatusesScreen>(rights) != nullptr
                                       : open<LeadSourcesScreen>(rights) != nullptr;
        QVERIFY(opened);
        QPushButton *add = nullptr;
        QTRY_VERIFY(add = shown<QPushButton>(u"refAdd"_s));
        add->click();
        QTRY_VERIFY(inRoute<QLineEdit>(fields.at(which)));
        auto *name = inRoute<QLineEdit>(fields.at(which));
        type(name, u"   "_s);
        QVERIFY(save());
        // Lets a request that was wrongly sent arrive before the check that there is none.
        QVERIFY(taken->waitForIdle());
        QVERIFY(route());
        QVERIFY(requests(POST, path).isEmpty());
        if (which == 3)
            QCOMPARE(faultShown(name), i18n::tr("common.required"));
        type(name, u"Taken"_s);
        QVERIFY(save());
        QTRY_COMPARE(snack(), u"Name taken"_s);
        QCOMPARE(requests(POST, path).size(), 1);
        QVERIFY(route());
        // The typed name must still be there after the refusal, so that the user can correct it.
        QCOMPARE(inRoute<QLineEdit>(fields.at(which))->text(), u"Taken"_s);
    }

    void tagSearchStatsAndBodies()
    {
        server->onJson(GET, kTags, test::envelope(tags()));
        server->onJson(POST, kTags, test::envelope(test::j(R"({"id": 9})")));
        server->onJson(PUT, kTags + u"/6"_s, test::envelope(test::j(R"({"id": 6})")));
        auto *screen = open<ProductTagsScreen>({u"products.tags.manage"_s}, 600);
        QVERIFY(screen);
        QTRY_VERIFY(shown(u"tagStats"_s));

        // An empty colour stays empty, and no is_active for a new tag.
        QPushButton *add = nullptr;
        QTRY_VERIFY(add = shown<QPushButton>(u"refAdd"_s));
        add->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"tagName"_s));
        QCOMPARE(inRoute<QLineEdit>(u"colorHex"_s)->text(), u"#3B82F6"_s);
        type(inRoute<QLineEdit>(u"tagName"_s), u"Fresh"_s);
        // Typed without the hash and in lower case, over the suggested colour; the body must carry
        // "#22C55E".
        type(inRoute<QLineEdit>(u"colorHex"_s), u"22c55e"_s);
        QVERIFY(save());
        QTRY_COMPARE(requests(POST, kTags).size(), 1);
        QCOMPARE(test::dumped(lastBody(POST, kTags)), uR"({"tag_name":"Fresh","color":"#22C55E","description":""})"_s);
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitForIdle());   // the reload after the save has made the cards again

        QAbstractButton *edit = nullptr;
        QTRY_VERIFY(edit = card<QAbstractButton>(1, u"refCardEdit"_s));
        edit->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"tagName"_s));
        // The stored tag has no colour. The form must not fill in the suggestion for new tags
        // here, or a plain save would give the tag a colour. Unlike a new tag, an edited one also
        // sends is_active.
        QCOMPARE(inRoute<QLineEdit>(u"colorHex"_s)->text(), QString());
        QVERIFY(save());
        QTRY_COMPARE(requests(PUT, kTags + u"/6"_s).size(), 1);
        QCOMPARE(test::dumped(lastBody(PUT, kTags + u"/6"_s)),
                 uR"({"tag_name":"Plain","color":"","description":"","is_active":false})"_s);
        QTRY_VERIFY(!route());

        // Scripted before the typing, so that the search is answered with one row and total() can
        // fall to 1.
        server->onJson(GET, kTags, test::envelope(test::arrayOf({tags().at(0)})));
        auto *search = shown<QLineEdit>(u"listSearch"_s);
        QVERIFY(search);
        QTest::keyClicks(search, u" red "_s);
        // Polls the last request, so a search sent while the text was still being typed does not
        // matter. The blanks around "red" must be gone.
        QTRY_COMPARE(lastRequest(GET, kTags)->queryValue(u"search"_s), u"red"_s);
        QTRY_COMPARE(screen->total(), 1);
    }

    void statusLabelsAndSubtitle()
    {
        server->onJson(GET, kStatuses + u"/all"_s, test::envelope(statuses()));
        auto *screen = open<ContactStatusesScreen>({u"contact_statuses.edit"_s});
        QVERIFY(screen);
        QCOMPARE(ContactStatusesScreen::typeLabel(u"lead"_s), i18n::tr("status.typeLead"));
        QCOMPARE(ContactStatusesScreen::typeLabel(u"customer"_s), i18n::tr("status.typeCustomer"));
        // A type the screen does not know and an empty one are both labelled as "both". This is
        // for display only: statusBodies() checks that the stored type goes back unchanged.
        QCOMPARE(ContactStatusesScreen::typeLabel(u"partner"_s), i18n::tr("status.typeBoth"));
        QCOMPARE(ContactStatusesScreen::typeLabel(QString()), i18n::tr("status.typeBoth"));
        QCOMPARE(ContactStatusesScreen::cardSubtitle(ContactStatusEntry::fromJson(statuses().at(0))),
                 i18n::tr("status.typeCustomer") + u" · #2 · ★ "_s + i18n::tr("status.default"));
        const QStringList rowTexts = test::rowTexts(screen->table()->middlePart()->model(), 2);
        QVERIFY2(rowTexts.contains(i18n::tr("status.typeBoth")), qPrintable(rowTexts.join(u'|')));
    }

    // Each right brings its own button and no other: delete alone gives neither add nor edit, and
    // create with edit gives no delete.
    void rowButtonsFollowOnePermissionEach_data()
    {
        QTest::addColumn<bool>("statuses");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        QTest::newRow("status delete only") << true << QStringList{u"contact_statuses.delete"_s} << false << false << true;
        QTest::newRow("status create and edit") << true << QStringList{u"contact_statuses.create"_s, u"contact_statuses.edit"_s}
                                                << true << true << false;
        QTest::newRow("source delete only") << false << QStringList{u"lead_sources.delete"_s} << false << false << true;
        QTest::newRow("source edit only") << false << QStringList{u"lead_sources.edit"_s} << false << true << false;
    }
    void rowButtonsFollowOnePermissionEach()
    {
        QFETCH(bool, statuses);
        QFETCH(QStringList, rights);
        QFETCH(bool, add);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        // The local bool hides the function of the same name, hence the leading colons.
        server->onJson(GET, kStatuses + u"/all"_s, test::envelope(::statuses()));
        server->onJson(GET, kSources + u"/all"_s, test::envelope(test::j(R"([{"id": 3, "source_name": "Expo"}])")));
        QVERIFY(statuses ? open<ContactStatusesScreen>(rights, 600) != nullptr : open<LeadSourcesScreen>(rights, 600) != nullptr);
        // card() also gives null when there is no card at all. With this wait, a null below can
        // only mean that the card has no such button.
        QTRY_VERIFY(!shownAll(u"refCard"_s).isEmpty());
        QCOMPARE(shown<QPushButton>(u"refAdd"_s) != nullptr, add);
        QCOMPARE(card(0, u"refCardEdit"_s) != nullptr, edit);
        QCOMPARE(card(0, u"refCardDelete"_s) != nullptr, remove);
    }

    void statusBodies()
    {
        server->onJson(GET, kStatuses + u"/all"_s, test::envelope(statuses()));
        server->onJson(POST, kStatuses, test::envelope(test::j(R"({"id": 11})")));
        server->onJson(PUT, kStatuses + u"/9"_s, test::envelope(test::j(R"({"id": 9})")));
        QVERIFY(open<ContactStatusesScreen>({u"contact_statuses.create"_s, u"contact_statuses.edit"_s}, 600));
        QPushButton *add = nullptr;
        QTRY_VERIFY(add = shown<QPushButton>(u"refAdd"_s));
        add->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"statusName"_s));
        type(inRoute<QLineEdit>(u"statusName"_s), u"Warm"_s);
        // "x1" is no number, so the body must hold sort_order 0. Type, colour and default flag are
        // left alone and show what the form starts with.
        type(inRoute<QLineEdit>(u"statusSort"_s), u"x1"_s);
        QVERIFY(save());
        QTRY_COMPARE(requests(POST, kStatuses).size(), 1);
        QCOMPARE(test::dumped(lastBody(POST, kStatuses)),
                 uR"({"status_name":"Warm","status_type":"both","color":"#6B7280","sort_order":0,"is_default":false})"_s);
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitForIdle());   // the reload after the save has made the cards again

        // A stored odd type and colour go back unchanged; the colour dialog saves only hexadecimal colours.
        QAbstractButton *edit = nullptr;
        QTRY_VERIFY(edit = card<QAbstractButton>(1, u"refCardEdit"_s));
        edit->click();
        QTRY_VERIFY(inRoute<QPushButton>(u"statusColor"_s));
        // The stored type "partner" has no entry in the combo box, so none is selected. The save
        // below must still send "partner", not the first entry or an empty text.
        QCOMPARE(inRoute<QComboBox>(u"statusType"_s)->currentIndex(), -1);
        inRoute<QPushButton>(u"statusColor"_s)->click();
        // The colour dialog is looked for under the window and not in the form's route, as it
        // opens on top of the form.
        QTRY_VERIFY(window->findChild<QWidget *>(u"statusColorDialog"_s));
        QWidget *dialog = window->findChild<QWidget *>(u"statusColorDialog"_s);
        auto *colourSave = dialog->findChild<QPushButton *>(u"colorSave"_s);
        QVERIFY(!colourSave->isEnabled());   // "teal" is no colour text
        auto *hex = dialog->findChild<QLineEdit *>(u"colorHex"_s);
        hex->clear();
        QTest::keyClicks(hex, u"#ec4899"_s);
        QVERIFY(colourSave->isEnabled());
        colourSave->click();
        // The form's own save is clicked only after the colour dialog has gone.
        QTRY_VERIFY(!window->findChild<QWidget *>(u"statusColorDialog"_s));
        QVERIFY(save());
        QTRY_COMPARE(requests(PUT, kStatuses + u"/9"_s).size(), 1);
        // Only the colour has changed, and it is in upper case although it was typed in lower
        // case.
        QCOMPARE(test::dumped(lastBody(PUT, kStatuses + u"/9"_s)),
                 uR"({"status_name":"Odd","status_type":"partner","color":"#EC4899","sort_order":0,"is_default":false})"_s);
    }

    void leadSourceBodyAndDelete()
    {
        server->onJson(GET, kSources + u"/all"_s, test::envelope(test::j(R"([{"id": 3, "source_name": "Expo", "description": "Fair"}])")));
        server->onJson(PUT, kSources + u"/3"_s, test::envelope(test::j(R"({"id": 3})")));
        server->onJson(DELETE, kSources + u"/3"_s, test::failure("Source in use"), 409);
        QVERIFY(open<LeadSourcesScreen>({u"lead_sources.edit"_s, u"lead_sources.delete"_s}, 600));
        QAbstractButton *edit = nullptr;
        QTRY_VERIFY(edit = card<QAbstractButton>(0, u"refCardEdit"_s));
        edit->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"sourceName"_s));
        // The blanks at both ends must not reach the body, and the untouched name goes back as it
        // was loaded.
        type(inRoute<QPlainTextEdit>(u"sourceDescription"_s), u"  Spring fair  "_s);
        QVERIFY(save());
        QTRY_COMPARE(requests(PUT, kSources + u"/3"_s).size(), 1);
        QCOMPARE(test::dumped(lastBody(PUT, kSources + u"/3"_s)), uR"({"source_name":"Expo","description":"Spring fair"})"_s);
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitForIdle());   // the reload after the save has made the cards again

        QAbstractButton *remove = nullptr;
        QTRY_VERIFY(remove = card<QAbstractButton>(0, u"refCardDelete"_s));
        remove->click();
        QVERIFY(confirm());
        QTRY_COMPARE(requests(DELETE, kSources + u"/3"_s).size(), 1);
        // After a refused delete there is no form left to hold the message, so the server's text
        // shows in the snack bar.
        QTRY_COMPARE(snack(), u"Source in use"_s);
    }

    // The list may make its cards again while the question is open: the
    // refusal still shows, on the page the delete was asked from.
    void aRefusalOutlivesTheCardItWasAskedFrom()
    {
        server->onJson(GET, kSources + u"/all"_s, test::envelope(test::j(R"([{"id": 3, "source_name": "Expo"}])")));
        server->onJson(DELETE, kSources + u"/3"_s, test::failure("Source in use"), 409);
        QVERIFY(open<LeadSourcesScreen>({u"lead_sources.delete"_s}, 600));
        // A QPointer, because it turns null when the reload destroys the card; the test uses that
        // as proof that the button is really gone.
        QPointer<QAbstractButton> remove;
        QTRY_VERIFY(remove = card<QAbstractButton>(0, u"refCardDelete"_s));
        remove->click();
        // The question must be open before the reload starts, or the card would not be replaced
        // underneath it.
        QTRY_VERIFY(test::shownChild<QPushButton>(QApplication::activeWindow(), u"appDialogConfirm"_s));
        const qsizetype loads = requests(GET, kSources + u"/all"_s).size();
        QAbstractButton *refresh = nullptr;
        QVERIFY(refresh = page->findChild<QAbstractButton *>(u"listRefresh"_s));
        // click() is a direct call and works although the question has the focus; a mouse click
        // might not get through to the page.
        refresh->click();
        // Waits for both: exactly one further load, and the old button destroyed. Only then is the
        // question answered for a card that no longer exists.
        QTRY_VERIFY(requests(GET, kSources + u"/all"_s).size() == loads + 1 && !remove);
        QVERIFY(confirm());
        QTRY_COMPARE(requests(DELETE, kSources + u"/3"_s).size(), 1);
        QTRY_COMPARE(snack(), u"Source in use"_s);
    }
};

KELO_TEST_MAIN(TestProductLists)
#include "test_product_lists.moc"
