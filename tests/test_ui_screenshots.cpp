// Renders a small showcase of the toolkit pieces in a light and a dark theme to
// PNG files under the build folder (tests/screenshots/), for a reviewer to look at.
#include "fake_server.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/date_time_pickers.h"
#include "ui/flow_layout.h"
#include "ui/focus_ring.h"
#include "ui/icons.h"
#include "ui/initials_avatar.h"
#include "ui/network_image.h"
#include "ui/segmented_control.h"
#include "ui/snack_bar.h"
#include "ui/responsive.h"
#include "widgets/action_icon_btn.h"
#include "widgets/clamp_text.h"
#include "widgets/dialog_shell.h"
#include "widgets/pill.h"

#include <QBuffer>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Draws the picture in memory, so the test needs no image file. At 96 by 96 it has twice the side
// of the 48 by 48 at which the showcase displays it.
QByteArray gradientPng()
{
    QImage image(96, 96, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 96, 96);
    g.setColorAt(0, QColor(0xF59E0B));
    g.setColorAt(1, QColor(0xEC4899));
    p.fillRect(image.rect(), g);
    // The painter has to let go of the image before it is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A null variant leaves the property unset, which keeps the plain button distinct from named
// variants such as text and outlined. The button has no parent yet; the layout it is added to
// gives it one.
QPushButton *button(const QString &key, const char *variant = nullptr)
{
    auto *b = new QPushButton(i18n::tr(key));
    if (variant)
        b->setProperty("variant", QString::fromLatin1(variant));
    b->setAccessibleName(b->text());
    return b;
}

// Items arrive without a parent and become children of the returned widget through its layout, so
// deleting the row deletes them. The stretch at the end takes the spare width and keeps the items
// packed to the left.
QWidget *row(const QList<QWidget *> &items)
{
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget *item : items)
        layout->addWidget(item);
    layout->addStretch();
    return w;
}

// Builds the whole page and returns it without a parent, so the caller owns it and everything in
// it. The theme name goes only into the title; the caller must have applied the theme itself
// beforehand. The server is needed for its origin, from which the picture addresses are made.
QWidget *buildShowcase(const QString &themeName, const test::FakeServer &images)
{
    auto *page = new QWidget;
    page->setProperty("kind", QStringLiteral("page"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->resize(980, 700);
    auto *columns = new QHBoxLayout(page);
    columns->setContentsMargins(24, 20, 24, 20);
    columns->setSpacing(24);
    auto *left = new QVBoxLayout;
    left->setSpacing(14);
    // Only the left column stretches. At a width of 980 it is left with 980 - 48 for the margins -
    // 24 for the gap - 380 for the card = 528.
    columns->addLayout(left, 1);

    auto *title = new QLabel(QStringLiteral("Toolkit — ") + themeName);
    title->setTextFormat(Qt::PlainText);
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    left->addWidget(title);

    auto *save = button(QStringLiteral("common.save"));
    // showcase() finds the button by this name to give it the keyboard focus.
    save->setObjectName(QStringLiteral("showcaseSave"));
    auto *disabled = button(QStringLiteral("common.delete"));
    disabled->setEnabled(false);
    left->addWidget(row({save, button(QStringLiteral("common.cancel"), "text"),
                         button(QStringLiteral("common.edit"), "outlined"), disabled}));

    auto *search = new QLineEdit;
    search->setPlaceholderText(i18n::tr(QStringLiteral("common.search")));
    search->setAccessibleName(search->placeholderText());
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Active"), QStringLiteral("Archived")});
    combo->setAccessibleName(QStringLiteral("status"));
    auto *off = new QComboBox;
    off->addItem(QStringLiteral("Locked"));
    off->setAccessibleName(QStringLiteral("locked"));
    off->setEnabled(false);
    left->addWidget(row({search, combo, off}));

    // Menus open from a text button and from the "more" button, with no arrow of their own.
    auto *menu = new QMenu(page);
    menu->addAction(QStringLiteral("Call"));
    menu->addAction(QStringLiteral("E-mail"));
    auto *channel = new QToolButton;
    channel->setObjectName(QStringLiteral("channelButton"));
    channel->setText(QStringLiteral("Channel"));
    channel->setAccessibleName(channel->text());
    channel->setIcon(icons::icon(QStringLiteral("filter_list"), &T::muted));
    channel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    channel->setPopupMode(QToolButton::InstantPopup);
    channel->setMenu(menu);
    auto *more = new QToolButton;
    more->setIcon(icons::icon(QStringLiteral("more_vert"), &T::muted));
    more->setAccessibleName(QStringLiteral("more"));
    more->setPopupMode(QToolButton::InstantPopup);
    // Both buttons share one menu. setMenu() takes no ownership, so the menu is a child of the
    // page and goes away with it.
    more->setMenu(menu);
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("showcaseTabs"));
    tabs->setDocumentMode(true);
    for (const char *name : {"Overview", "Payments", "Orders", "Tasks"})
        tabs->addTab(new QWidget, QString::fromLatin1(name));
    // The tab pages are empty widgets, and the fixed height leaves room for little more than the
    // tab bar.
    tabs->setFixedHeight(44);
    left->addWidget(row({channel, more}));
    left->addWidget(tabs);

    auto *filters = new ChipGroup({{QStringLiteral("new"), QStringLiteral("New")},
                                   {QStringLiteral("open"), QStringLiteral("In progress")},
                                   {QStringLiteral("won"), QStringLiteral("Won")},
                                   {QStringLiteral("lost"), QStringLiteral("Lost")}},
                                  ChipGroup::Mode::filter);
    // Two chips are selected at once in filter mode, against a single one in the choice group
    // below.
    filters->setSelected({QStringLiteral("new"), QStringLiteral("won")});
    left->addWidget(filters);
    auto *choice = new ChipGroup({{QStringLiteral("d"), QStringLiteral("Day")}, {QStringLiteral("w"), QStringLiteral("Week")}},
                                 ChipGroup::Mode::choice);
    choice->setSelected({QStringLiteral("w")});
    left->addWidget(row({choice, new SegmentedControl({{QStringLiteral("list"), QStringLiteral("List"), QStringLiteral("view_list")},
                                                       {QStringLiteral("grid"), QStringLiteral("Grid"), QStringLiteral("grid_view")},
                                                       {QStringLiteral("map"), QStringLiteral("Map"), QString()}},
                                                      QStringLiteral("grid"))}));

    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills);
    flow->addWidget(new Pill(QStringLiteral("Paid"), QColor(0x10B981), true));
    flow->addWidget(new Pill(QStringLiteral("Pending"), QColor(0xF59E0B)));
    flow->addWidget(new Pill(QStringLiteral("Overdue"), QColor(0xEF4444), true));
    flow->addWidget(new Pill(QStringLiteral("Draft"), T::muted));
    left->addWidget(pills);

    // The four pictures cover the possible outcomes: one that arrives, one still loading, one that
    // fails, and one that fails with a fallback to show instead. What the server does for each
    // path is set in initTestCase().
    auto *photo = new NetworkImage(QUrl(images.origin() + QStringLiteral("/photo.png")), QSize(48, 48),
                                   {.circle = true, .description = QStringLiteral("photo")});
    // The description matters beyond the look: showcase() recognises this picture by the
    // accessible name "loading" and leaves it out of its wait. With another text the wait would
    // run until it times out, since the reply is held.
    auto *waiting = new NetworkImage(QUrl(images.origin() + QStringLiteral("/slow.png")), QSize(48, 48),
                                     {.radius = 10, .description = QStringLiteral("loading")});
    auto *broken = new NetworkImage(QUrl(images.origin() + QStringLiteral("/gone.png")), QSize(48, 48),
                                    {.radius = 10, .description = QStringLiteral("broken")});
    // Asks for the same missing picture as the one before, so the fallback set below is what makes
    // the difference between the two.
    auto *withFallback = new NetworkImage(QUrl(images.origin() + QStringLiteral("/gone.png")), QSize(48, 48),
                                          {.circle = true, .description = QStringLiteral("avatar")});
    withFallback->setFallback(new InitialsAvatar(QStringLiteral("Արամ Խաչատրյան"), 48));
    // The names are in Latin and Cyrillic letters, and one begins with a flag. That flag is two
    // code points and four UTF-16 units, so initials taken by QChar would cut it apart.
    left->addWidget(row({new InitialsAvatar(QStringLiteral("Ada Lovelace"), 40),
                         new InitialsAvatar(QStringLiteral("Ана Петрова"), 40),
                         new InitialsAvatar(QStringLiteral("🇦🇲 Sargsyan"), 40), photo, waiting, broken, withFallback}));

    QList<QWidget *> iconButtons;
    for (const char *name : {"search", "notifications", "settings", "calendar_today", "delete"}) {
        auto *tool = new QToolButton;
        tool->setIcon(icons::icon(QString::fromLatin1(name), &T::muted));
        tool->setIconSize(QSize(22, 22));
        tool->setAccessibleName(QString::fromLatin1(name));
        iconButtons.append(tool);
    }
    iconButtons.append(new ActionIconBtn(QStringLiteral("edit"), T::accent, [] {}, QStringLiteral("Edit"), QString()));
    iconButtons.append(new ActionIconBtn(QStringLiteral("content_copy"), QColor(0x10B981), [] {}, QStringLiteral("Copy"), QString()));
    // Passes {} where the two buttons before it pass a function with an empty body, so the row has
    // the button both with an action and without one.
    iconButtons.append(new ActionIconBtn(QStringLiteral("delete"), QColor(0xEF4444), {}, QStringLiteral("Delete"), QString()));
    left->addWidget(row(iconButtons));

    // The same limit of 40 is given to a text of 67 characters and to one of 10, to show a long
    // and a short text side by side.
    left->addWidget(new ClampText(QStringLiteral("Quarterly newsletter for returning customers with the spring offers"), 40));
    left->addWidget(new ClampText(QStringLiteral("Short name"), 40));
    auto *progress = new QProgressBar;
    progress->setValue(62);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    left->addWidget(progress);
    left->addStretch();

    // A form in its dialog frame, as openFormRoute shows it.
    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);
    for (const char *key : {"contacts.firstName", "contacts.lastName", "contacts.email"}) {
        auto *edit = new QLineEdit;
        edit->setPlaceholderText(i18n::tr(QString::fromLatin1(key)));
        edit->setAccessibleName(edit->placeholderText());
        fields->addWidget(edit);
    }
    auto *footer = row({button(QStringLiteral("common.cancel"), "text"), button(QStringLiteral("common.save"))});
    // The title is longer than the narrow card can hold, to bring out how the shell shortens it
    // next to its action button.
    auto *shell = new DialogShell(QStringLiteral("New contact with a rather long title that is cut"), body,
                                  {new ActionIconBtn(QStringLiteral("help_outline"), T::muted, [] {}, QStringLiteral("Help"), QString())},
                                  footer);
    auto *card = new QFrame;
    card->setProperty("kind", QStringLiteral("card"));
    auto *cardLayout = new QVBoxLayout(card);
    // Keeps the shell one pixel away from the card's edge, so it does not paint over it.
    cardLayout->setContentsMargins(1, 1, 1, 1);
    cardLayout->addWidget(shell);
    card->setFixedWidth(380);
    auto *right = new QVBoxLayout;
    right->addWidget(card);
    right->addStretch();
    columns->addLayout(right);
    return page;
}

// The folder sits next to the test program, and "modal-dark" becomes screenshots/modal-dark.png in
// it. mkpath() also succeeds when the folder exists. Its result is not looked at here; a folder
// that can't be made shows up when the caller checks the save. A picture from an earlier run is
// overwritten.
QString shotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

} // namespace

// Each test applies a theme, builds the page, waits until its window is exposed, grabs it and
// saves the picture, with a few pixels compared against theme colours as a basic check. A full run
// writes five files: a showcase and a modal one for each of the two themes, and one with the
// larger font. The application's theme and font and the image cache are shared by the tests, so
// each test sets up or puts back what it depends on.
class TestUiScreenshots : public QObject
{
    Q_OBJECT
private:
    // One server for the whole run: the held request for /slow.png outlives the test that made it
    // and is let go only in cleanupTestCase().
    test::FakeServer images_;

private Q_SLOTS:
    void initTestCase()
    {
        // No reply is scripted for /gone.png, and the showcase's two failing pictures rely on
        // that.
        images_.on(QStringLiteral("GET"), QStringLiteral("/photo.png"),
                   test::ScriptedReply::raw(gradientPng(), 200, "image/png"));
        images_.on(QStringLiteral("GET"), QStringLiteral("/slow.png"),
                   test::ScriptedReply::raw(gradientPng(), 200, "image/png").held());
    }

    // The picture kept loading lands before the end, so no download is left under way at exit.
    void cleanupTestCase()
    {
        images_.releaseAll();
        // Must be the same address as in buildShowcase(), because the cache is asked about a
        // download by its URL.
        const QUrl slow(images_.origin() + QStringLiteral("/slow.png"));
        QTRY_VERIFY(!ImageCache::instance().isLoading(slow));
    }

    void showcase_data()
    {
        QTest::addColumn<QString>("themeName");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }

    void showcase()
    {
        QFETCH(QString, themeName);
        // Comes before the page is built, because buildShowcase() passes colours such as T::muted
        // and T::accent to the widgets it creates.
        theme::applyToApp(theme::buildAppThemeNamed(themeName));
        // The cache outlives a data row, so without this the dark run could take the photo from
        // the light one instead of loading it.
        ImageCache::instance().evict(QUrl(images_.origin() + QStringLiteral("/photo.png")));
        std::unique_ptr<QWidget> page(buildShowcase(themeName, images_));
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const auto shown = page->findChildren<NetworkImage *>();
        // Waits until every picture has arrived or failed, so the shot does not depend on timing.
        // The held one is exempt, as its state cannot change before the end of the run.
        QTRY_VERIFY(std::all_of(shown.cbegin(), shown.cend(), [](const NetworkImage *image) {
            return image->accessibleName() == QStringLiteral("loading") || image->state() != NetworkImage::State::loading;
        }));
        // The first button as Tab leaves it: the focus ring around it.
        QApplication::setActiveWindow(page.get());
        // Keyboard focus, and with it the ring, needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        auto *save = page->findChild<QPushButton *>(QStringLiteral("showcaseSave"));
        // Activating the window may already have focused this button, and setFocus() on a widget
        // that has the focus does nothing. Clearing it first makes the Tab reason arrive in a new
        // focus event.
        save->clearFocus();
        save->setFocus(Qt::TabFocusReason);
        QCOMPARE(focus_ring::ringedWidget(), save);
        // A minute is far longer than the rest of the test takes, so the bar is still there for
        // both pictures and for the dismissal at the end.
        SnackBar::enqueue(page.get(), QStringLiteral("Contact saved"),
                          SnackAction{i18n::tr(QStringLiteral("common.undo")), [] {}}, 60s);

        const QImage shot = page->grab().toImage();
        QVERIFY(shot.save(shotPath(QStringLiteral("showcase-") + themeName)));
        // The point (3, 3) lies in the page's margin of 24 by 20, where no widget of the layout
        // covers the background.
        QCOMPARE(shot.pixelColor(3, 3), T::bg);

        // The same page under a modal: a date picker over the barrier.
        pickers::showDatePicker(page.get(), QDate(2024, 5, 14), QDate(2024, 5, 3), QDate(2024, 6, 20));
        // The picker opens without blocking, so the test goes on with it showing and finds its
        // route among the page's descendants.
        ModalRoute *route = page->findChild<ModalRoute *>();
        QVERIFY(route);
        const QImage modal = page->grab().toImage();
        QVERIFY(modal.save(shotPath(QStringLiteral("modal-") + themeName)));
        // Taken halfway across the frame and 4 pixels below its top edge, inside the picker's own
        // surface. Its plain card colour shows that the barrier lies behind the frame and does not
        // tint it.
        QCOMPARE(modal.pixelColor(route->frame()->geometry().center().x(), route->frame()->geometry().top() + 4), T::card);
        // The picker and the snack bar are both closed while the page still exists; it is deleted
        // when the test returns.
        route->reject();
        SnackBar::current(page.get())->dismiss();
    }

    // The same page with the system font half as large again: every text grows with it.
    void showcaseAtALargerSystemFont()
    {
        const QFont usual = QApplication::font();
        QFont larger = usual;
        // pointSizeF() is -1 for a font sized in pixels, so 11 serves as the lower bound: such a
        // font, like one of 9 points, becomes 11 * 1.5 = 16.5, and one of 12 points becomes 18.
        larger.setPointSizeF(std::max(11.0, usual.pointSizeF()) * 1.5);
        // Set before the theme is applied and the page built, so both are made with the larger
        // font in place.
        QApplication::setFont(larger);
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
        std::unique_ptr<QWidget> page(buildShowcase(QStringLiteral("light"), images_));
        // Larger than the 980 by 700 set in buildShowcase(), to give the grown texts room.
        page->resize(1200, 860);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const QImage shot = page->grab().toImage();
        // The font belongs to the whole application. It is put back as soon as the picture is
        // taken, ahead of the two checks below, because a failing check returns at once.
        QApplication::setFont(usual);
        QVERIFY(shot.save(shotPath(QStringLiteral("showcase-larger-system-font"))));
        QCOMPARE(shot.pixelColor(3, 3), T::bg);
    }
};

KELO_TEST_MAIN(TestUiScreenshots)
#include "test_ui_screenshots.moc"
