// Names from outside in tooltips: a contact's communication log whose file,
// user, platform, account and colleague names look like markup, and the log
// sheet holding a picked file of such a name. Every tooltip shows such a name
// as written; none lets the markup bold a word, link or load a picture.
#include "await.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "screens/customers/communications_tab.h"
#include "ui/file_dialogs.h"
#include "ui/plain_tooltip.h"
#include "widgets/comm_log_sheet.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kManual = u"/api/v1/customer-interactions/communications"_s;
const QString kSocial = u"/api/v1/social-accounts/messages/by-contact/42"_s;

const QString kFileName = u"<b>Pay now</b> invoice.pdf"_s;
const QString kImageName = u"<img src=\"/etc/hosts\">.png"_s;
const QString kUserFirst = u"<i>Aram</i>"_s;
const QString kColleague = u"<a href=\"http://x.example\">Lilit</a>"_s;
const QString kPlatform = u"<u>telegram</u>"_s;
const QString kAccount = u"<font color=red>Sweet</font> Yerevan"_s;
const QString kPickedName = u"<b>Pay now <img src=x>.pdf"_s;   // a file name holds no "/"

// What a tooltip label shows of a tooltip: Qt takes it for rich text when it
// might be, and then shows the document it makes of it.
QString shownText(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// Whether the markup of a tooltip shows: a picture, a link or a bold, italic,
// underlined or coloured run.
bool showsMarkup(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return false;
    QTextDocument doc;
    doc.setHtml(tip);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() || format.isAnchor() || format.fontWeight() > QFont::Normal
                || format.fontItalic() || format.fontUnderline() || format.hasProperty(QTextFormat::ForegroundBrush))
                return true;
        }
    }
    return false;
}

// Every tooltip of the widgets under `root` that lets markup show, as
// "objectName: tooltip".
QStringList markupTips(const QWidget *root)
{
    QStringList faults;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (showsMarkup(w->toolTip()))
            faults << w->objectName() + u": "_s + w->toolTip();
    }
    return faults;
}

// The shown texts of every tooltip under `root`.
QStringList shownTips(const QWidget *root)
{
    QStringList tips;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->toolTip().isEmpty())
            tips << shownText(w->toolTip());
    }
    return tips;
}

bool anyContains(const QStringList &texts, const QString &part)
{
    return std::any_of(texts.begin(), texts.end(), [&part](const QString &t) { return t.contains(part); });
}

} // namespace

class TestPlainTooltips : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QTemporaryDir dir;
    QStringList picks;

private Q_SLOTS:
    void initTestCase()
    {
        file_dialogs::setOpenFilesDialog([this](QWidget *, const QString &, const QString &) {
            return std::exchange(picks, {});
        });
    }
    void cleanupTestCase() { file_dialogs::setOpenFilesDialog({}); }

    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(1000, 860)));
    }
    void cleanup() { endClient(); }

    void communicationLogShowsNamesAsWritten()
    {
        Json users = Json::object();
        users["users"] = Json::array({Json{{"id", 7}, {"first_name", kColleague}, {"email", "lilit@sweet.am"}}});
        QVERIFY(ScreenFixture::signIn(u"staff"_s, {}, users));

        Json entry = Json::object();
        entry["id"] = 5;
        entry["action_type"] = "scheduled_action";
        entry["channel"] = "phone";
        entry["message_title"] = "Invoice";
        entry["created_at"] = "2026-12-11T08:00:00Z";
        entry["scheduled_at"] = "2026-12-20T10:00:00Z";
        entry["notify_worker_ids"] = "[7]";
        entry["user_first_name"] = kUserFirst;
        entry["user_last_name"] = "Hakobyan";
        Json file = Json::object();
        file["file_name"] = kFileName;
        file["file_path"] = "/uploads/docs/invoice.pdf";
        file["file_type"] = "application/pdf";
        Json image = Json::object();
        image["file_name"] = kImageName;
        image["file_path"] = "/uploads/docs/scan.png";
        image["file_type"] = "image/png";
        entry["attachments"] = Json::array({file, image});

        Json message = Json::object();
        message["id"] = 9;
        message["direction"] = "inbound";
        message["platform"] = kPlatform;
        message["content"] = "Hello";
        message["sender_name"] = "Ani";
        message["created_at"] = "2026-12-12T09:00:00Z";
        message["account_name"] = kAccount;

        server->onJson(GET, kManual, test::envelope(Json::array({entry})));
        server->onJson(GET, kSocial, test::envelope(Json::array({message})));
        auto *tab = place(new CommunicationsTab(42, window.get()));
        QTRY_VERIFY(!tab->isLoading());
        QTRY_VERIFY(shown(u"attachmentFile"_s));
        QVERIFY(shown(u"attachmentImage"_s));
        QVERIFY(shown(u"entryNotified"_s));

        QCOMPARE(markupTips(tab), QStringList());
        const QStringList tips = shownTips(tab);
        for (const QString &name : {kFileName, kImageName, kUserFirst, kColleague, kPlatform, kAccount})
            QVERIFY2(anyContains(tips, name), qPrintable(name + u" in no tooltip: "_s + tips.join(u" | "_s)));
        QCOMPARE(shownText(shown(u"attachmentFile"_s)->toolTip()), kFileName);
        // The picture behind the image's tooltip is never asked for.
        QVERIFY(requests(GET, u"/etc/hosts"_s).isEmpty());
    }

    // A file the user picks keeps its name as written on its card.
    void pickedFileShowsItsNameAsWritten()
    {
        QVERIFY(ScreenFixture::signIn(u"staff"_s));
        const QString path = dir.filePath(kPickedName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7");
        file.close();

        auto task = comm_log_sheet::showCommLogModal(window.get(), 42);
        CommLogSheet *sheet = nullptr;
        QTRY_VERIFY(sheet = window->findChild<CommLogSheet *>(u"commLogSheet"_s));
        auto *attach = sheet->findChild<QAbstractButton *>(u"commAttach"_s);
        QVERIFY(attach);
        picks = {path};
        attach->click();
        QWidget *card = nullptr;
        QTRY_VERIFY(card = sheet->findChild<QWidget *>(u"commFileCard"_s));
        QCOMPARE(shownText(card->toolTip()), kPickedName);
        QCOMPARE(markupTips(sheet), QStringList());
        auto *cancel = sheet->findChild<QAbstractButton *>(u"commCancel"_s);
        QVERIFY(cancel);
        cancel->click();
        const auto outcome = test::await(std::move(task));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
    }
};

KELO_TEST_MAIN(TestPlainTooltips)
#include "test_plain_tooltips.moc"
