// Every page of the shell against the seeded demo, at the default width and
// at 800 px, in English and Armenian, as a new user walks them: nothing of a
// page stands past its right edge nor makes it scroll sideways, a title is
// never clipped without an ellipsis, a table's row buttons stand in view
// without a sideways scroll, and a PNG of each page is written under the build
// folder (tests/screenshots/pages/) for a reviewer.
#include "await.h"
#include "test_main.h"
#include "walk_fixture.h"

#include "app/screen_registry.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/shell/shell.h"
#include "theme.h"
#include "widgets/responsive_table.h"

#include "ui/elided_label.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

QString shotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/pages"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u".png"_s;
}

// The part of a wide table that shows its last column; none when it is hidden.
QTableView *partWithLastColumn(ResponsiveTable *table)
{
    for (QTableView *part : {table->rightPart(), table->middlePart(), table->leftPart()}) {
        const int last = part->model()->columnCount() - 1;
        if (part->isVisible() && last >= 0 && !part->isColumnHidden(last))
            return part;
    }
    return nullptr;
}

// The nearest box that holds `widget` in place sideways: the page, or the
// content of a scroll area around it; none inside a list or table, whose
// parts scroll by themselves.
QWidget *holderOf(QWidget *widget, QWidget *page)
{
    // The content of a scroll area is held by the area (see overflowsOf).
    if (QWidget *viewport = widget->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(viewport->parentWidget());
        if (area && area->widget() == widget)
            return nullptr;
    }
    for (QWidget *up = widget->parentWidget(); up && up != page; up = up->parentWidget()) {
        QWidget *viewport = up->parentWidget();
        if (auto *area = qobject_cast<QScrollArea *>(viewport ? viewport->parentWidget() : nullptr);
            area && area->widget() == up)
            return up;
        if (qobject_cast<QAbstractScrollArea *>(up) && !qobject_cast<QScrollArea *>(up))
            return nullptr;
    }
    return page;
}

// What of `page` reaches past the right edge of what holds it, or makes the page
// scroll sideways; a strip that scrolls only sideways (chips, tabs) may.
QStringList overflowsOf(QWidget *page)
{
    QStringList found;
    // A nameless widget is told by the nearest named one around it.
    const auto name = [](const QWidget *w) {
        QString path = QString::fromLatin1(w->metaObject()->className());
        for (const QWidget *up = w; up; up = up->parentWidget()) {
            if (!up->objectName().isEmpty() && !up->objectName().startsWith(u"qt_"_s))
                return up == w ? up->objectName() : path + u" in "_s + up->objectName();
        }
        return path;
    };
    for (QScrollArea *area : page->findChildren<QScrollArea *>()) {
        const bool strip = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
        QWidget *content = area->widget();
        const int room = area->viewport()->width();
        if (!area->isVisible() || strip || !content || content->width() <= room + 1)
            continue;
        // Told by the innermost widget that asks for more than the area's width.
        QWidget *culprit = content;
        int depth = 0;
        for (QWidget *inside : content->findChildren<QWidget *>()) {
            if (!inside->isVisible() || qMax(inside->minimumWidth(), inside->minimumSizeHint().width()) <= room + 1)
                continue;
            int level = 0;
            for (QWidget *up = inside; up != content; up = up->parentWidget())
                ++level;
            if (level > depth) {
                depth = level;
                culprit = inside;
            }
        }
        found << name(area) + u" scrolls sideways by "_s + QString::number(content->width() - room) + u" (widest: "_s + name(culprit)
                     + u')';
    }
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || widget->width() <= 0)
            continue;
        QWidget *holder = holderOf(widget, page);
        if (!holder)
            continue;
        const int right = widget->mapTo(holder, QPoint(widget->width(), 0)).x();
        if (right > holder->width() + 1)
            found << name(widget) + u" ends "_s + QString::number(right - holder->width()) + u" px past "_s + name(holder);
    }
    return found;
}

// The titles of a page cut without an ellipsis: a one-line label of a head
// (named "...Title", or the app bar's title) narrower than its text.
QStringList clippedTitlesOf(QWidget *page)
{
    QStringList found;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        const bool title = label->objectName().endsWith(u"Title"_s) || label->property("kind").toString() == u"appBarTitle"_s;
        if (!title || !label->isVisible() || label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width() + 1)
            found << label->objectName() + u": "_s + label->text();
    }
    return found;
}

} // namespace

class TestPageWalk : public QObject, test::WalkFixture
{
    Q_OBJECT

    AppShell *shell_ = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startWalks(this));
    }

    void cleanupTestCase() { endWalks(); }

    void init() { QVERIFY(startSignedIn()); }

    void cleanup()
    {
        shell_ = nullptr;
        window.reset();
        L10n::instance()->setLanguage(u"en"_s);
        endClient();
    }

    void pages_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        for (const QString &id : app_nav::pageIds()) {
            for (const int width : {1440, 800}) {
                for (const char *language : {"en", "hy"})
                    QTest::addRow("%s %d %s", qPrintable(id), width, language) << id << width << QString::fromLatin1(language);
            }
        }
    }

    // A page of tabs is walked tab by tab: the company settings.
    void settingsTabs_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        for (const int width : {1440, 800}) {
            for (const char *language : {"en", "hy"})
                QTest::addRow("%d %s", width, language) << width << QString::fromLatin1(language);
        }
    }

    void settingsTabs()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        L10n::instance()->setLanguage(language);
        QVERIFY(showWindow(QSize(width, 880)));
        shell_ = place(new AppShell);
        shell_->openPage(u"company-settings"_s);
        QVERIFY(taken->waitForIdle());
        QTRY_VERIFY(!shell_->page()->findChildren<QAbstractButton *>(QRegularExpression(u"^csetTab-"_s)).isEmpty());
        for (QAbstractButton *tab : shell_->page()->findChildren<QAbstractButton *>(QRegularExpression(u"^csetTab-"_s))) {
            tab->click();
            QVERIFY(taken->waitForIdle());
            test::drainEvents();
            const QString id = tab->objectName().mid(8);
            QVERIFY(window->grab().toImage().save(
                shotPath(u"company-settings-"_s + id + u'-' + QString::number(width) + u'-' + language)));
            const QStringList overflows = overflowsOf(shell_->page());
            QVERIFY2(overflows.isEmpty(), qPrintable(id + u": "_s + overflows.join(u"; "_s)));
            const QStringList clipped = clippedTitlesOf(shell_->page());
            QVERIFY2(clipped.isEmpty(), qPrintable(id + u": "_s + clipped.join(u"; "_s)));
        }
    }

    void pages()
    {
        QFETCH(QString, pageId);
        QFETCH(int, width);
        QFETCH(QString, language);
        L10n::instance()->setLanguage(language);
        QVERIFY(showWindow(QSize(width, 880)));
        shell_ = place(new AppShell);
        shell_->openPage(pageId);
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
        const QImage shot = window->grab().toImage();
        QVERIFY(shot.save(shotPath(pageId + u'-' + QString::number(width) + u'-' + language)));

        const QStringList overflows = overflowsOf(shell_->page());
        QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(u"; "_s)));
        const QStringList clipped = clippedTitlesOf(shell_->page());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u"; "_s)));

        // Every wide table's last column of row buttons is in view sideways as it stands;
        // tables further down a long page are reached by scrolling down, which is fine.
        const QRect inside = window->rect();
        for (ResponsiveTable *table : shell_->page()->findChildren<ResponsiveTable *>()) {
            if (!table->isVisible() || table->isNarrow() || !table->hasActionsColumn())
                continue;
            QTableView *part = partWithLastColumn(table);
            QVERIFY(part);
            const int last = part->model()->columnCount() - 1;
            const QRect cell = part->visualRect(part->model()->index(0, last));
            const QRect onWindow(part->viewport()->mapTo(window.get(), cell.topLeft()), cell.size());
            const int middle = onWindow.center().x();
            const int inPart = cell.center().x();
            QVERIFY2(middle >= inside.left() && middle <= inside.right() && inPart >= 0 && inPart < part->viewport()->width(),
                     qPrintable(table->objectName() + u" last column out of view"_s));
        }
    }
};

KELO_TEST_MAIN(TestPageWalk)
#include "test_page_walk.moc"
