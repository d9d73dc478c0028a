// The shared page head: its buttons beside the title while both fit, under it
// (wrapping) when they do not, nothing past its right edge, and a title too
// long for the width cut with an ellipsis.
#include "await.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "theme.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "widgets/page_head.h"

#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

class TestPageHead : public QObject, test::ScreenFixture
{
    Q_OBJECT

    PageHead *head_ = nullptr;
    QList<QPushButton *> buttons_;

    void build(int width, const QString &title)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        head_ = new PageHead(u"sample"_s, title);
        head_->setSubtitle(u"Everything the sample page holds, in one place"_s);
        buttons_.clear();
        for (const QString &label : {u"Export"_s, u"Import from a listing"_s, u"New sample"_s}) {
            auto *button = new QPushButton(label);
            head_->addButton(button);
            buttons_.append(button);
        }
        layout->addWidget(head_);
        layout->addStretch(1);
        QVERIFY(test::showAt(window.get(), QSize(width, 400)));
        test::drainEvents();
    }

    // Every button stands inside the head, none over another.
    void buttonsInside()
    {
        for (int i = 0; i < buttons_.size(); ++i) {
            const QRect at(buttons_.at(i)->mapTo(head_, QPoint()), buttons_.at(i)->size());
            QVERIFY2(head_->rect().contains(at), qPrintable(buttons_.at(i)->text()));
            for (int j = 0; j < i; ++j)
                QVERIFY(!at.intersects(QRect(buttons_.at(j)->mapTo(head_, QPoint()), buttons_.at(j)->size())));
        }
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }
    void cleanup() { window.reset(); }

    void byWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<bool>("cut");
        QTest::newRow("room for both: side by side") << 1200 << u"Samples"_s << false << false;
        QTest::newRow("too narrow for both: the buttons under") << 560 << u"Samples"_s << true << false;
        QTest::newRow("narrower than a long title: cut") << 300 << u"All the samples of the company, every one"_s << true << true;
    }

    void byWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(bool, stacked);
        QFETCH(bool, cut);
        build(width, title);
        QCOMPARE(head_->isStacked(), stacked);
        buttonsInside();
        ElidedLabel *label = head_->titleLabel();
        QCOMPARE(label->objectName(), u"sampleTitle"_s);
        QCOMPARE(label->isElided(), cut);
        const int titleBottom = label->mapTo(head_, QPoint(0, label->height())).y();
        QCOMPARE(buttons_.first()->mapTo(head_, QPoint()).y() >= titleBottom, stacked);
        // Nothing asks for more than the head has.
        QVERIFY(head_->minimumSizeHint().width() <= width);
    }

    // A label that grows (a busy state, a count) moves the buttons under the title once they no longer fit.
    void aGrowingButtonMovesUnder()
    {
        build(760, u"Samples"_s);
        QVERIFY(!head_->isStacked());
        buttons_.last()->setText(u"A new sample, with a label far longer than before"_s);
        QTRY_VERIFY(head_->isStacked());
        buttonsInside();
    }

    // Padded by its page, the head has only the room inside its margins for the texts and the buttons.
    void itsMarginsAreNoRoom()
    {
        build(1200, u"Samples"_s);
        // The least width that still holds both side by side.
        int width = 1200;
        while (width > 300 && !head_->isStacked()) {
            width -= 10;
            window->resize(width, 400);
            test::drainEvents();
        }
        QVERIFY(head_->isStacked());
        window->resize(width + 10, 400);
        QTRY_VERIFY(!head_->isStacked());
        head_->setContentsMargins(24, 0, 24, 0);
        QTRY_VERIFY(head_->isStacked());
        const QRect inside = head_->contentsRect();
        for (QPushButton *button : std::as_const(buttons_))
            QVERIFY2(inside.contains(QRect(button->mapTo(head_, QPoint()), button->size())), qPrintable(button->text()));
    }

    // A text button and a shorter icon button of one row share its middle line,
    // beside the title and stacked under it alike.
    void buttonsOfARowShareItsMiddle_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("beside the title") << 1200;
        QTest::newRow("under the title") << 420;
    }
    void buttonsOfARowShareItsMiddle()
    {
        QFETCH(int, width);
        build(width, u"Samples"_s);
        QToolButton *icon = ui::iconButton(u"sampleRefresh"_s, u"refresh"_s, u"Refresh"_s);
        head_->addButton(icon);
        QPushButton *text = buttons_.last();
        QTRY_VERIFY(icon->isVisible() && text->height() > icon->height());
        const QRect textAt(text->mapTo(head_, QPoint()), text->size());
        const QRect iconAt(icon->mapTo(head_, QPoint()), icon->size());
        QVERIFY2(textAt.top() <= iconAt.top() && iconAt.bottom() <= textAt.bottom(), "not on one row");
        QVERIFY(qAbs(textAt.center().y() - iconAt.center().y()) <= 1);
    }
};

KELO_TEST_MAIN(TestPageHead)
#include "test_page_head.moc"
