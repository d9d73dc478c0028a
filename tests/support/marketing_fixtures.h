#pragma once
// What the marketing tests share: the served paths, post rows as the server
// lists them, and the delete that asks first, as the lists of campaigns and
// of templates run it.

#include "await.h"
#include "json_fixtures.h"
#include "screen_fixture.h"

#include "i18n/i18n.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QTest>

namespace test::marketing {

using namespace Qt::StringLiterals;

inline const QString kPosts = u"/api/v1/marketing-posts"_s;
inline const QString kCampaigns = u"/api/v1/marketing-posts/campaigns"_s;
inline const QString kAccounts = u"/api/v1/social-accounts"_s;

inline Json postRow(int id, const char *title, const char *status = "draft")
{
    Json row = test::j(R"({"post_type": "image", "content": "Warm light for long evenings",
        "created_at": "2026-12-01T09:00:00Z", "target_platforms": ["facebook"]})");
    row["id"] = id;
    row["title"] = title;
    row["status"] = status;
    return row;
}

inline QList<Json> postRows(int count)
{
    QList<Json> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(postRow(i, "Post"));
    return rows;
}

// The cases of a delete that asks first: confirmed, cancelled, and refused by
// the server; with the deletes sent and the list loads each ends with.
inline void addDeleteCases()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("deletes");
    QTest::addColumn<int>("loads");
    QTest::addColumn<QString>("snackText");
    QTest::newRow("confirmed") << true << 200 << 1 << 2 << QString();
    QTest::newRow("cancelled") << false << 200 << 0 << 1 << QString();
    QTest::newRow("refused") << true << 409 << 1 << 1 << u"In use"_s;
}

class MarketingFixture : protected ScreenFixture
{
protected:
    // Runs the current case of addDeleteCases: the server answers the delete
    // at `path` as the case says, `remove` starts the delete of the row named
    // `name` and `countLoads` counts the list's loads. The list loads again only
    // once the server has deleted the row.
    template <typename Remove, typename Loads>
    void runDeleteCase(const QString &path, const QString &name, Remove remove, Loads countLoads)
    {
        using namespace verbs;
        QFETCH(bool, confirm);
        QFETCH(int, status);
        QFETCH(int, deletes);
        QFETCH(int, loads);
        QFETCH(QString, snackText);
        server->onJson(DELETE, path, status == 200 ? envelope(nullptr) : failure("In use"), status);
        const auto ended = launch(remove());
        QVERIFY(QTest::qWaitFor([this] { return dialog().has_value(); }));
        QCOMPARE(dialog()->title, i18n::tr("common.delete") + u'?');
        QCOMPARE(dialog()->message, name);
        answerDialog(confirm);
        // Ended, the delete has had its reply, or was never sent.
        QVERIFY(QTest::qWaitFor([&] { return *ended; }));
        QCOMPARE(requests(DELETE, path).size(), deletes);
        QVERIFY(QTest::qWaitFor([&] { return countLoads() == loads; }));
        QCOMPARE(snack(), snackText);
    }
};

} // namespace test::marketing
