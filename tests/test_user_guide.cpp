/*
 * Checks the guide page by building a real GuideScreen in a window and reading its cards back
 * through Qt object names. The one L10n lives for the whole run, while init() puts the language
 * and the company texts back before every case. A test sets the language or texts it needs and
 * only then calls open(), because the page is expected to speak what is in force when it is built.
 * What a card shows is read from its child labels, and whether it is open from the visibility of
 * its body.
 */
#include "screen_fixture.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/help/user_guide.h"
#include "ui/enter_key.h"

#include <QFrame>
#include <QLabel>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// What a card's body label renders, as text.
QString shownBody(const QFrame *card)
{
    // The label's text is read as HTML, so a raw compare would see tags and entities. Through the
    // document, "&lt;b&gt;" comes back as "<b>", which is what a person reads on the card.
    QTextDocument document;
    document.setHtml(card->findChild<QLabel *>(u"guideCardBody"_s)->text());
    return document.toPlainText();
}

QString shownTitle(const QFrame *card) { return card->findChild<QLabel *>(u"guideCardTitle"_s)->text(); }

} // namespace

class TestUserGuide : public QObject
{
    Q_OBJECT
    std::unique_ptr<GuideScreen> screen;

    // The tests use the position in this list as the order of the areas: 0 is the dashboard and 9
    // the company card.
    QList<QFrame *> cards() const { return screen->findChildren<QFrame *>(u"guideCard"_s); }

    void open()
    {
        // cleanup() has dropped the page of the case before, so each case gets a new one with the
        // language and texts set by then.
        screen = std::make_unique<GuideScreen>();
        // The page has to be on screen: in a hidden window isVisible() is false for every child,
        // and an open card would look closed.
        QVERIFY(test::showAt(screen.get(), QSize(900, 700)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As the start-up does: Space and Enter work a focused card's header.
        enter_key::install();
        // The test object owns it as its Qt parent; later calls reach it through L10n::instance().
        new L10n(this);
    }

    void init()
    {
        // An empty map takes away the override set by companyTextsShowAsPlainText, which would
        // otherwise reach the cases that run after it.
        L10n::applyCompanyOverrides({});
        L10n::instance()->setLanguage(u"en"_s);
    }

    // The page goes before the next init() changes texts and language, so no old page is alive
    // during the change.
    void cleanup() { screen.reset(); }

    void listsTheAreasInOrder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // The array's order is the expected order of the cards. A new area needs its row at the
        // right place here and the count in the test raised.
        const struct {
            const char *icon, *title, *body;
        } rows[] = {
            {"home", "Dashboard", "The dashboard shows your key numbers — contacts, customers, tasks and recent activity. Jump to any section from here."},
            {"contacts", "Contacts", "Manage all contacts and leads. Add a contact, change its status, set the lead source, and import from the companies database."},
            {"handshake", "Customers", "The full customer history in one place: customers, requests, orders, deliveries and transactions."},
            {"warehouse", "Warehouse", "Product catalog (categories and tags), warehouses, stock items, movements, transfers and locations."},
            {"campaign", "Marketing", "Web pages, posts and the Campaigns group — ad, email, Viber and SMS campaigns. Plus message templates for email/SMS/Viber."},
            {"forum", "Communications", "Team chat, email inbox, social messages and phone calls in one unified space."},
            {"bolt", "Automation", "Create automation rules, track their runs and review reports."},
            {"checklist", "Tasks", "Manage customer-related and internal tasks with statuses and assignees."},
            {"perm_media", "Media Library", "Images, videos, documents and other files, organized by category."},
            {"business", "Company", "Company profile and settings (including custom fields), subscription, integrations, activity history, roles and users."},
        };
        for (int i = 0; i < int(std::size(rows)); ++i) {
            // The dashboard text holds an em dash, so titles and bodies are read as UTF-8; the
            // icon names are plain ASCII. The loop index goes in as the expected position.
            QTest::newRow(rows[i].icon) << i << QString::fromLatin1(rows[i].icon) << QString::fromUtf8(rows[i].title)
                                        << QString::fromUtf8(rows[i].body);
        }
    }
    void listsTheAreasInOrder()
    {
        QFETCH(int, index);
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(QString, body);
        open();
        QCOMPARE(screen->findChild<QLabel *>(u"guideTitle"_s)->text(), u"User Guide"_s);
        const QList<QFrame *> all = cards();
        // A failed compare leaves the test here, so all.at(index) below is not reached with too
        // short a list.
        QCOMPARE(all.size(), 10);
        QFrame *card = all.at(index);
        QCOMPARE(card->property("icon").toString(), icon);
        QCOMPARE(shownTitle(card), title);
        QCOMPARE(shownBody(card), body);
    }

    // The shell builds the page anew on a language change; a new page speaks it.
    void speaksTheCurrentLanguage_data()
    {
        // One text from each end of the page and the heading stand for the whole language.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QString>("lastBody");
        QTest::newRow("hy") << u"hy"_s << u"Բացատրություն"_s << u"Վահանակ"_s
                            << u"Ընկերության պրոֆիլ և կարգավորումներ (ներառյալ լրացուցիչ դաշտերը), բաժանորդագրություն, "
                               u"ինտեգրացիաներ, ակտիվության պատմություն, դերեր և օգտատերեր։"_s;
        QTest::newRow("ru") << u"ru"_s << u"Руководство пользователя"_s << u"Панель управления"_s
                            << u"Профиль и настройки компании (включая доп. поля), подписка, интеграции, история "
                               u"активности, роли и пользователи."_s;
        QTest::newRow("fr") << u"fr"_s << u"Guide d'utilisation"_s << u"Tableau de bord"_s
                            << u"Profil et paramètres de l'entreprise (y compris les champs personnalisés), abonnement, "
                               u"intégrations, historique d'activité, rôles et utilisateurs."_s;
    }
    void speaksTheCurrentLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, heading);
        QFETCH(QString, firstTitle);
        QFETCH(QString, lastBody);
        // This must come before open(): the test checks a page built in the new language, not one
        // that changes while shown.
        L10n::instance()->setLanguage(lang);
        open();
        QCOMPARE(screen->findChild<QLabel *>(u"guideTitle"_s)->text(), heading);
        QCOMPARE(shownTitle(cards().first()), firstTitle);
        QCOMPARE(shownBody(cards().last()), lastBody);
        // The window is shown by now, so a body that is not visible means a closed card. Every
        // card starts closed, and its text can be read all the same.
        for (const QFrame *card : cards())
            QVERIFY(!card->findChild<QLabel *>(u"guideCardBody"_s)->isVisible());
    }

    void cardsOpenAndCloseIndependently()
    {
        open();
        // The same pointers serve the whole test, so a click must show or hide a body without
        // building the cards anew.
        const QList<QFrame *> all = cards();
        // Gives the indexes of the open cards in rising order, whatever the order of the clicks.
        const auto openCards = [&all] {
            QList<int> shown;
            for (int i = 0; i < all.size(); ++i) {
                if (all.at(i)->findChild<QLabel *>(u"guideCardBody"_s)->isVisible())
                    shown.append(i);
            }
            return shown;
        };
        const auto toggle = [&all](int i) {
            QTest::mouseClick(all.at(i)->findChild<QWidget *>(u"guideCardHeader"_s), Qt::LeftButton);
        };
        QCOMPARE(openCards(), QList<int>());
        toggle(1);
        QCOMPARE(openCards(), QList<int>({1}));
        toggle(4);
        QCOMPARE(openCards(), QList<int>({1, 4}));
        // A second click closes card 1 only; card 4 stays open, so the cards do not work as an
        // accordion.
        toggle(1);
        QCOMPARE(openCards(), QList<int>({4}));
        // The keyboard works the header too.
        QWidget *header = all.at(7)->findChild<QWidget *>(u"guideCardHeader"_s);
        // The key handling installed in initTestCase works on a focused header, so the focus comes
        // before the key.
        header->setFocus();
        QTest::keyClick(header, Qt::Key_Space);
        QCOMPARE(openCards(), QList<int>({4, 7}));
    }

    // The company's own texts replace the built-in ones, and stay text.
    void companyTextsShowAsPlainText()
    {
        LanguageTextMap overrides;
        // The outer key is the language, the inner one the text's own key. It is the body of the
        // Tasks card, index 7.
        overrides[u"en"_s][u"guide.tasks.body"_s] = u"<b>Our</b> tasks & <i>chores</i>"_s;
        L10n::applyCompanyOverrides(overrides);
        open();
        // Had the text been taken as markup, the card would read "Our tasks & chores"; the tags
        // must come out as typed.
        QCOMPARE(shownBody(cards().at(7)), u"<b>Our</b> tasks & <i>chores</i>"_s);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this .cpp and not in
// a header.
KELO_TEST_MAIN(TestUserGuide)
#include "test_user_guide.moc"
