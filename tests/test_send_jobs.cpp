// The bulk-send jobs pages: each channel's list query, status chips and pager,
// both list shapes, the five counters in turn, the auto-refresh, the search,
// the table's progress and icons, resend, retry, cancel and delete with their
// confirmations, and a superseded reply that never overwrites a newer one.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "send_job_fixtures.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/send_jobs/campaign_jobs_screen.h"
#include "ui/chips.h"
#include "ui/elided_label.h"
#include "utils/detached.h"
#include "widgets/pill.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace std::chrono_literals;

namespace {

const QString kApi = u"/api/v1"_s;

QString managePerm(JobKind kind)
{
    static const QStringList perms = {u"email_campaigns.manage"_s, u"sms_campaigns.manage"_s, u"viber_campaigns.manage"_s};
    return perms.at(int(kind));
}

Json jobs()
{
    return test::j(R"([
        {"id": 1, "status": "processing", "subject": "Spring sale", "message": "Spring sale", "sender_name": "Ann Bee",
         "sender_email": "ann@shop.am", "account_label": "Shop", "sender": "KeloShop", "sent_count": 3, "failed_count": 1,
         "total_recipients": 8},
        {"id": 2, "status": "completed", "subject": "Thanks", "message": "Thanks", "sent_count": 9, "failed_count": 3,
         "total_recipients": 10},
        {"id": 3, "status": "partial", "subject": "News", "message": "News", "sent_count": 0, "failed_count": 0,
         "total_recipients": 0},
        {"id": 4, "status": "cancelled", "subject": "Old", "message": "Old"},
        {"id": 5, "status": "failed", "subject": "Bad", "message": "Bad"},
        {"id": 6, "subject": "No status", "message": "No status"}])");
}

Json withStatus(const char *status)
{
    Json one = test::j(R"({"id": 1, "subject": "S", "message": "M"})");
    if (status)
        one["status"] = status;
    return test::arrayOf({one});
}

} // namespace

class TestSendJobs : public QObject, test::ScreenFixture
{
    Q_OBJECT
    CampaignJobsScreen *page = nullptr;
    Json rows_ = Json::array();
    JobsTimings timings_{60000ms, 20ms};

    // The list answers with rows_; a count answers with 10 + the length of its status.
    void serve(JobKind kind)
    {
        server->respond(GET, test::jobsPath(kind), [this](const test::RecordedRequest &r) -> test::ScriptedReply {
            if (r.queryValue(u"limit"_s) == u"1")
                return test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, 10 + r.queryValue(u"status"_s).size()));
            return test::ScriptedReply::json(test::pageReply(rows_, r.queryValue(u"page"_s).toInt(), 3, 45));
        });
    }

    [[nodiscard]] bool open(JobKind kind, bool manage = true)
    {
        if (!signIn(u"manager"_s, manage ? QStringList{managePerm(kind)} : QStringList{}))
            return false;
        serve(kind);
        if (!showWindow(QSize(1300, 900)))
            return false;
        page = place(new CampaignJobsScreen(kind, nullptr, timings_));
        return QTest::qWaitFor([this] { return !page->isLoading() && page->counters()[4].has_value(); });
    }

    QList<test::RecordedRequest> listLoads(JobKind kind) const
    {
        QList<test::RecordedRequest> out;
        for (const test::RecordedRequest &r : requests(GET, test::jobsPath(kind)))
            if (r.queryValue(u"limit"_s) == u"20")
                out.append(r);
        return out;
    }

    QStringList countStatuses(JobKind kind) const
    {
        QStringList out;
        for (const test::RecordedRequest &r : requests(GET, test::jobsPath(kind)))
            if (r.queryValue(u"limit"_s) == u"1")
                out.append(r.hasQuery(u"status"_s) ? r.queryValue(u"status"_s) : u"-"_s);
        return out;
    }

    void clickChip(const char *status)
    {
        Chip *chip = shown<Chip>(u"jobsChip_"_s + QString::fromLatin1(status));
        QVERIFY(chip);
        const int before = int(server->requests().size());
        chip->click();
        QVERIFY(QTest::qWaitFor([&] { return server->requests().size() > before && !page->isLoading(); }));
    }

    QStringList visibleIds() const
    {
        QStringList ids;
        for (const Json &job : page->visibleJobs())
            ids.append(QString::number(job["id"].get<int>()));
        return ids;
    }

    // The icons of the row whose title is `title`.
    QStringList iconsOf(const QString &title) const
    {
        for (QWidget *row : shownAll(u"jobRow"_s)) {
            if (row->accessibleName() != title)
                continue;
            QStringList names;
            for (QWidget *icon : row->findChildren<QWidget *>())
                if (icon->objectName().startsWith(u"job") && icon->objectName().endsWith(u"Icon"))
                    names.append(icon->objectName());
            return names;
        }
        return {u"<no row>"_s};
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        rows_ = jobs();
        timings_ = {60000ms, 20ms};
    }
    void cleanup() { endClient(); }

    void listQueryChipsAndPager_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::newRow("email") << JobKind::email;
        QTest::newRow("sms") << JobKind::sms;
        QTest::newRow("viber") << JobKind::viber;
    }

    void listQueryChipsAndPager()
    {
        QFETCH(JobKind, kind);
        QVERIFY(open(kind));
        QCOMPARE(test::queryItemsOf(listLoads(kind).first()), (QStringList{u"page=1"_s, u"limit=20"_s}));
        // The five counters, one after another, in their order.
        QCOMPARE(countStatuses(kind), (QStringList{u"-"_s, u"pending"_s, u"processing"_s, u"completed"_s, u"failed"_s}));
        QCOMPARE(page->counters(), (QList<std::optional<qint64>>{10, 17, 20, 19, 16}));

        QTRY_VERIFY(shown(u"jobsPager"_s));
        QCOMPARE(shown<QLabel>(u"jobsPagerText"_s)->text(),
                 i18n::trv(u"mkt2.pageOf"_s, {{u"a"_s, 1}, {u"b"_s, 3}}) + u" · 45"_s);
        shown<QAbstractButton>(u"jobsPagerNext"_s)->click();
        QTRY_COMPARE(test::queryItemsOf(listLoads(kind).last()), (QStringList{u"page=2"_s, u"limit=20"_s}));

        server->clearRequests();
        clickChip("failed");
        QCOMPARE(test::queryItemsOf(listLoads(kind).last()), (QStringList{u"page=1"_s, u"limit=20"_s, u"status=failed"_s}));
        QVERIFY(countStatuses(kind).isEmpty());   // a chip reloads the list only
        clickChip("failed");
        QCOMPARE(test::queryItemsOf(listLoads(kind).last()), (QStringList{u"page=1"_s, u"limit=20"_s}));
        clickChip("pending");
        shown<QAbstractButton>(u"jobsPagerNext"_s)->click();
        QTRY_COMPARE(page->page(), 2);
        QTRY_VERIFY(!page->isLoading());
        clickChip("all");
        QCOMPARE(test::queryItemsOf(listLoads(kind).last()), (QStringList{u"page=1"_s, u"limit=20"_s}));
    }

    void listShapes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pages");
        QTest::newRow("list with pagination")
            << QByteArray(R"({"success": true, "data": [{"id": 1}, {"id": 2}, 7], "pagination": {"total": 42, "pages": 3}})")
            << 2 << 42 << 3;
        QTest::newRow("object with jobs and pagination")
            << QByteArray(R"({"success": true, "data": {"jobs": [{"id": 1}, {"id": 2}], "pagination": {"total": 42, "pages": 3}}})")
            << 2 << 42 << 3;
        QTest::newRow("no pagination") << QByteArray(R"({"success": true, "data": [{"id": 1}, {"id": 2}]})") << 2 << 2 << 1;
        QTest::newRow("pages of 0") << QByteArray(R"({"success": true, "data": [{"id": 1}], "pagination": {"total": 1, "pages": 0}})")
                                    << 1 << 1 << 1;
        QTest::newRow("neither") << QByteArray(R"({"success": true, "data": "none"})") << 0 << 0 << 1;
    }

    void listShapes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, rows);
        QFETCH(int, total);
        QFETCH(int, pages);
        QVERIFY(signIn(u"manager"_s));
        server->onJson(GET, test::jobsPath(JobKind::email), test::j(reply));
        QVERIFY(showWindow(QSize(1300, 900)));
        page = place(new CampaignJobsScreen(JobKind::email, nullptr, timings_));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(int(page->jobs().size()), rows);
        QCOMPARE(page->total(), qint64(total));
        QCOMPARE(page->pages(), pages);
        QCOMPARE(shown(u"jobsPager"_s) != nullptr, pages > 1);
        QCOMPARE(shown(u"jobsNone"_s) != nullptr, rows == 0);
    }

    void aFailedCounterShowsAnEllipsis()
    {
        QVERIFY(signIn(u"manager"_s));
        server->respond(GET, test::jobsPath(JobKind::sms), [](const test::RecordedRequest &r) -> test::ScriptedReply {
            if (r.queryValue(u"status"_s) == u"processing")
                return test::ScriptedReply::json(test::failure("boom"), 500);
            if (r.queryValue(u"status"_s) == u"completed")   // no pagination: not a count
                return test::ScriptedReply::json(test::envelope(Json::array()));
            return test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, 4));
        });
        QVERIFY(showWindow(QSize(1300, 900)));
        page = place(new CampaignJobsScreen(JobKind::sms, nullptr, timings_));
        QTRY_VERIFY(page->counters()[4].has_value());
        QCOMPARE(page->counters(), (QList<std::optional<qint64>>{4, 4, std::nullopt, std::nullopt, 4}));
        QStringList values;
        QTRY_VERIFY([&] {
            values.clear();
            for (QWidget *value : shownAll(u"statValue"_s))
                values.append(value->accessibleName());
            return values.size() == 5;
        }());
        QCOMPARE(values, (QStringList{u"4"_s, u"4"_s, u"…"_s, u"…"_s, u"4"_s}));
    }

    void autoRefresh_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("armed");
        QTest::newRow("pending") << QByteArray("pending") << true;
        QTest::newRow("processing") << QByteArray("processing") << true;
        QTest::newRow("completed") << QByteArray("completed") << false;
        QTest::newRow("no status") << QByteArray() << false;
    }

    void autoRefresh()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, armed);
        rows_ = withStatus(status.isEmpty() ? nullptr : status.constData());
        QVERIFY(open(JobKind::email));
        QCOMPARE(page->refreshArmed(), armed);
        if (status.isEmpty()) {
            QTRY_VERIFY(shown(u"jobStatus"_s));
            QCOMPARE(shown<Pill>(u"jobStatus"_s)->label(), i18n::tr("rec.pending"));
        }
        if (!armed)
            return;
        auto *toggle = shown<QCheckBox>(u"jobsAutoRefresh"_s);
        toggle->click();
        QVERIFY(!page->refreshArmed());
        toggle->click();
        QVERIFY(page->refreshArmed());
    }

    void aTickReloadsCountersThenTheListSilently()
    {
        timings_.refresh = 40ms;
        rows_ = withStatus("processing");
        QVERIFY(open(JobKind::viber));
        rows_ = withStatus("completed");
        QTRY_COMPARE(page->jobs().first()["status"], Json("completed"));
        QVERIFY(!page->refreshArmed());
        // The tick's list load came after its five counters.
        const QList<test::RecordedRequest> &all = server->requests();
        qsizetype last = all.size() - 1;
        while (last >= 0 && all[last].queryValue(u"limit"_s) != u"20")
            --last;
        QVERIFY(last >= 5);
        QStringList before;
        for (qsizetype i = last - 5; i < last; ++i)
            before.append(all[i].queryValue(u"limit"_s));
        QCOMPARE(before, QStringList(5, u"1"_s));
        const qsizetype loads = listLoads(JobKind::viber).size();
        // Ended: four refresh periods bring no further tick.
        test::waitOut(4 * timings_.refresh);
        QCOMPARE(listLoads(JobKind::viber).size(), loads);
    }

    void searchFieldsPerKind_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("e-mail subject, any case") << JobKind::email << u"SPRING"_s << QStringList{u"1"_s};
        QTest::newRow("e-mail sender name") << JobKind::email << u"ann b"_s << QStringList{u"1"_s};
        QTest::newRow("e-mail sender address") << JobKind::email << u"@shop.am"_s << QStringList{u"1"_s};
        QTest::newRow("sms message only") << JobKind::sms << u"keloshop"_s << QStringList{};
        QTest::newRow("sms message") << JobKind::sms << u"thank"_s << QStringList{u"2"_s};
        QTest::newRow("viber sender") << JobKind::viber << u"keloshop"_s << QStringList{u"1"_s};
        QTest::newRow("viber account") << JobKind::viber << u"shop"_s << QStringList{u"1"_s};
        QTest::newRow("blanks filter nothing") << JobKind::viber << u"   "_s
                                               << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    }

    void searchFieldsPerKind()
    {
        QFETCH(JobKind, kind);
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        QVERIFY(open(kind));
        const qsizetype before = server->requests().size();
        shown<QLineEdit>(u"jobsSearch"_s)->setText(query);
        QTRY_COMPARE(visibleIds(), ids);
        QCOMPARE(server->requests().size(), before);   // the page only
        QCOMPARE(page->total(), qint64(45));
    }

    void rowsShowProgressAndTheRightIcons()
    {
        QVERIFY(open(JobKind::email));
        QTRY_COMPARE(shownAll(u"jobRow"_s).size(), 6);
        QStringList percents;
        for (QLabel *label : shownAll<QLabel>(u"jobPercent"_s))
            percents.append(label->text());
        QCOMPARE(percents, (QStringList{u"50%"_s, u"100%"_s, u"0%"_s, u"0%"_s, u"0%"_s, u"0%"_s}));
        const QStringList all{u"jobResendIcon"_s, u"jobDeleteIcon"_s};
        const QStringList resendOnly{u"jobResendIcon"_s};
        QCOMPARE(iconsOf(u"Spring sale"_s), resendOnly);
        QCOMPARE(iconsOf(u"Thanks"_s), all);
        QCOMPARE(iconsOf(u"News"_s), all);
        QCOMPARE(iconsOf(u"Old"_s), all);
        QCOMPARE(iconsOf(u"Bad"_s), all);
        QCOMPARE(iconsOf(u"No status"_s), resendOnly);
    }

    void aLongTitleKeepsToTwoLinesWithAnEllipsis()
    {
        rows_ = test::j(R"([{"id": 1, "status": "completed"}])");
        rows_[0]["subject"] = QString(u"Spring sale on every sofa and armchair "_s.repeated(8)).toStdString();
        QVERIFY(open(JobKind::email));
        QTRY_VERIFY(shown<ElidedLabel>(u"jobTitle"_s));
        ElidedLabel *title = shown<ElidedLabel>(u"jobTitle"_s);
        QTRY_VERIFY(title->isElided());
        const QStringList lines = elideToLines(title->text(), title->font(), title->width(), 2).split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(u"…"_s));
        QVERIFY(title->height() >= title->fontMetrics().lineSpacing() * 2);   // room for both lines
    }

    void withoutTheRightOnlyTheViewIcon()
    {
        QVERIFY(open(JobKind::sms, false));
        QTRY_COMPARE(shownAll(u"jobRow"_s).size(), 6);
        QCOMPARE(iconsOf(u"Thanks"_s), QStringList());
        QCOMPARE(shownAll(u"jobView"_s).size(), 6);
    }

    void resend_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::addColumn<bool>("onlyFailed");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("toast");
        QTest::newRow("e-mail, from the stored templates")
            << JobKind::email << false << QByteArray(R"({"success": true, "data": {"quota_message": "12 of 100 left"}})")
            << u"/email-jobs/1/resend"_s << uR"({"subject":"Hi {first_name}","body_html":"<p>Hello</p>"})"_s
            << i18n::trv(u"mkt2.resendSameN"_s, {{u"n"_s, 8}}) << u"12 of 100 left"_s;
        QTest::newRow("sms, failed ones, breakdown count")
            << JobKind::sms << true << QByteArray(R"({"success": true, "data": {}})") << u"/sms-jobs/1/resend-failed"_s
            << uR"({"message":"Spring sale"})"_s << i18n::trv(u"mkt2.resendFailedOnlyN"_s, {{u"n"_s, 5}})
            << i18n::tr("common.success");
        QTest::newRow("viber") << JobKind::viber << false << QByteArray(R"({"success": true})") << u"/viber-jobs/1/resend"_s
                               << uR"({"message":"Spring sale"})"_s << i18n::trv(u"mkt2.resendSameN"_s, {{u"n"_s, 8}})
                               << i18n::tr("common.success");
    }

    void resend()
    {
        QFETCH(JobKind, kind);
        QFETCH(bool, onlyFailed);
        QFETCH(QByteArray, reply);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, info);
        QFETCH(QString, toast);
        QVERIFY(open(kind));
        // The detail holds the job under "job".
        server->onJson(GET, kApi + u"/email-jobs/1"_s, test::envelope(test::j(R"({"job": {"id": 1, "subject": "Spring sale",
            "subject_template": "Hi {first_name}", "body_html_template": "<p>Hello</p>", "body_text_template": "Hello",
            "total_recipients": 8}, "breakdown": {}})")));
        server->onJson(POST, kApi + path, test::j(reply));
        server->clearRequests();
        const std::optional<Json> breakdown = onlyFailed ? std::optional<Json>(test::j(R"({"failed": 5})")) : std::nullopt;
        utils::detached(page->openResend(rows_[0], onlyFailed, breakdown), "test resend");
        QTRY_VERIFY(inRoute(u"jobResendSend"_s));
        QCOMPARE(requests(GET, kApi + u"/email-jobs/1"_s).size(), kind == JobKind::email ? 1 : 0);
        QCOMPARE(inRoute<QLabel>(u"jobResendInfo"_s)->text(), info);
        QCOMPARE(inRoute<QLineEdit>(u"jobResendSubject"_s) != nullptr, kind == JobKind::email);
        inRoute<QPushButton>(u"jobResendSend"_s)->click();
        QTRY_VERIFY(lastRequest(POST, kApi + path));
        QCOMPARE(test::dumped(lastBody(POST, kApi + path)), body);
        QTRY_COMPARE(snack(), toast);
        QTRY_VERIFY(!route());
        QTRY_COMPARE(countStatuses(kind).size(), 5);   // everything reloads
        QTRY_VERIFY(!listLoads(kind).isEmpty());
    }

    void anEmptyResendIsRefusedAtItsField_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::addColumn<QString>("field");
        QTest::newRow("e-mail subject") << JobKind::email << u"jobResendSubject"_s;
        QTest::newRow("e-mail body") << JobKind::email << u"jobResendText"_s;
        QTest::newRow("sms text of blanks") << JobKind::sms << u"jobResendText"_s;
    }

    void anEmptyResendIsRefusedAtItsField()
    {
        QFETCH(JobKind, kind);
        QFETCH(QString, field);
        QVERIFY(open(kind));
        server->onJson(GET, kApi + u"/email-jobs/1"_s, test::envelope(test::j(R"({"id": 1, "subject": "S", "body_html_template": "B"})")));
        utils::detached(page->openResend(rows_[0]), "test resend");
        QTRY_VERIFY(inRoute(u"jobResendSend"_s));
        if (auto *line = inRoute<QLineEdit>(field))
            line->setText(u"  "_s);
        else
            inRoute<QPlainTextEdit>(field)->setPlainText(u" \n "_s);
        server->clearRequests();
        const int sent = taken->sent();
        inRoute<QPushButton>(u"jobResendSend"_s)->click();
        QTRY_COMPARE(test::ScreenFixture::faultShown(inRoute(field)), i18n::tr("common.required"));
        // A request would have gone out in the click.
        QCOMPARE(taken->sent(), sent);
        QVERIFY(server->requests().isEmpty());
        QVERIFY(route());
    }

    void aRefusedResendKeepsTheDialogAndItsText()
    {
        QVERIFY(open(JobKind::sms));
        server->onJson(POST, kApi + u"/sms-jobs/1/resend"_s, test::failure("Quota exceeded"), 402);
        utils::detached(page->openResend(rows_[0]), "test resend");
        QTRY_VERIFY(inRoute(u"jobResendSend"_s));
        inRoute<QPlainTextEdit>(u"jobResendText"_s)->setPlainText(u"Edited"_s);
        inRoute<QPushButton>(u"jobResendSend"_s)->click();
        QTRY_COMPARE(snack(), u"Quota exceeded"_s);
        QVERIFY(route());
        QCOMPARE(inRoute<QPlainTextEdit>(u"jobResendText"_s)->toPlainText(), u"Edited"_s);
    }

    void confirmedActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        const QString retry = i18n::tr("mkt2.retryFailed");
        const QString cancel = i18n::tr("mkt2.cancelCampaign");
        const QString remove = i18n::tr("mkt2.deleteCampaign");
        QTest::newRow("retry") << u"retry"_s << true << retry << POST << u"/email-jobs/2/retry"_s
                               << QByteArray(R"({"success": true, "message": "3 queued again"})") << u"3 queued again"_s;
        QTest::newRow("retry without message") << u"retry"_s << true << retry << POST << u"/email-jobs/2/retry"_s
                                               << QByteArray(R"({"success": true})") << i18n::tr("common.success");
        QTest::newRow("retry declined") << u"retry"_s << false << retry << POST << u"/email-jobs/2/retry"_s << QByteArray() << QString();
        QTest::newRow("cancel") << u"cancel"_s << true << cancel << POST << u"/email-jobs/2/cancel"_s
                                << QByteArray(R"({"success": true})") << QString();
        QTest::newRow("cancel refused") << u"cancel"_s << true << cancel << POST << u"/email-jobs/2/cancel"_s
                                        << QByteArray(R"({"success": false, "error": "Already done"})") << u"Already done"_s;
        QTest::newRow("delete") << u"delete"_s << true << remove << DELETE << u"/email-jobs/2"_s
                                << QByteArray(R"({"success": true})") << QString();
        QTest::newRow("delete declined") << u"delete"_s << false << remove << DELETE << u"/email-jobs/2"_s << QByteArray() << QString();
    }

    void confirmedActions()
    {
        QFETCH(QString, action);
        QFETCH(bool, confirm);
        QFETCH(QString, title);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        QVERIFY(open(JobKind::email));
        const bool ok = !reply.isEmpty() && test::j(reply)["success"].get<bool>();
        if (!reply.isEmpty())
            server->onJson(method, kApi + path, test::j(reply), ok ? 200 : 400);
        server->clearRequests();
        const QString jobs = test::jobsPath(JobKind::email);
        const int sent = taken->sent();
        const int jobLoads = taken->count(GET, jobs);
        std::optional<bool> deleted;
        if (action == u"retry")
            utils::detached(page->retryJob(2), "test retry");
        else if (action == u"cancel")
            utils::detached(page->cancelJob(2), "test cancel");
        else
            utils::detached([](CampaignJobsScreen *p, std::optional<bool> *out) -> QCoro::Task<> {
                *out = co_await p->deleteJob(2);
            }(page, &deleted), "test delete");
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, title);
        QVERIFY(answerDialogAndWait(confirm));
        if (!confirm) {
            QCOMPARE(taken->sent(), sent);
            QVERIFY(server->requests().isEmpty());
            if (action == u"delete")
                QTRY_COMPARE(deleted, std::optional<bool>(false));
            return;
        }
        QTRY_VERIFY(lastRequest(method, kApi + path));
        if (!toast.isEmpty())
            QTRY_COMPARE(snack(), toast);
        if (action == u"delete")
            QTRY_COMPARE(deleted, std::optional<bool>(true));
        // Only what went through reloads the counters and the list: five counts, then the list.
        const int reloads = ok ? 6 : 0;
        QVERIFY(taken->waitFor(GET, jobs, jobLoads + reloads));
        QCOMPARE(taken->sent(GET, jobs), jobLoads + reloads);
        QCOMPARE(countStatuses(JobKind::email).size(), ok ? 5 : 0);
    }

    void aSupersededListReplyNeverOverwritesANewerOne()
    {
        QVERIFY(signIn(u"manager"_s));
        // The first load answers late with the old rows; the chip's load answers at once.
        server->respond(GET, test::jobsPath(JobKind::email), [](const test::RecordedRequest &r) -> test::ScriptedReply {
            if (r.queryValue(u"limit"_s) == u"1")
                return test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, 1));
            if (!r.hasQuery(u"status"_s))
                return test::ScriptedReply::json(test::pageReply(test::j(R"([{"id": 1, "subject": "old"}])"), 1, 1, 1)).held();
            return test::ScriptedReply::json(test::pageReply(test::j(R"([{"id": 2, "subject": "new", "status": "failed"}])"), 1, 1, 1))
                .held();
        });
        QVERIFY(showWindow(QSize(1300, 900)));
        page = place(new CampaignJobsScreen(JobKind::email, nullptr, timings_));
        QVERIFY(server->waitForHeld(1));
        page->chooseStatus(u"failed"_s);
        // The old reply has come, the newer one not yet: the old rows are never shown.
        QVERIFY(server->releaseOldest());
        QVERIFY(server->waitForHeld(1));   // the chip's load goes once the old reply is in
        QVERIFY(page->jobs().isEmpty());
        QVERIFY(server->releaseOldest());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->jobs().size(), 1);
        QCOMPARE(page->jobs().first()["subject"], Json("new"));
    }
};

KELO_TEST_MAIN(TestSendJobs)
#include "test_send_jobs.moc"
