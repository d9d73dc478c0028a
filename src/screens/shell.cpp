/*
 * Builds the frame around the pages: a title bar, a sidebar that becomes a drawer in narrow
 * windows, and a host holding the current page. The title bar and the sidebar only report clicks
 * through structs of functions; AppShell keeps the page, the opened groups and the collapsed flag,
 * and hands them back through present(). Changes of state or language arrive in refresh(), and
 * syncPage() rebuilds the page when its key differs. One Sidebar object moves between the body row
 * and the drawer as the width crosses kWideWindow. Chat events start a delayed reload of the
 * unread count, and the coroutines check that the shell still exists after each wait whose result
 * they use on it.
 */
#include "screens/shell.h"

#include "api/api_client.h"
#include "app/desktop_integration.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/bootstrap.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "nav/nav_icons.h"
#include "services/realtime.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/hover_feedback.h"
#include "ui/glyph.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/lang_flag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidgetAction>
#include <QWindow>
#include <QCoroSignal>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Also the height of the window buttons, so that they fill the bar from top to bottom.
constexpr int kTitleBarHeight = 44;
// Window widths: the sidebar stands beside the page from kWideWindow on; the
// title bar shows its search field, its tools and the account items from the
// other three on.
constexpr int kWideWindow = 840;
constexpr int kSearchFieldWidth = 700;
constexpr int kToolsWidth = 620;
constexpr int kAccountWidth = 500;
// NavRow::sizeHint() derives its text width from this value, so the row heights depend on it too.
constexpr int kSidebarWidth = 232;
// Must hold at least the user row's 30 px avatar between its two 10 px margins, 50 px in all.
constexpr int kSidebarCollapsedWidth = 62;
// Used twice: as the width of the drawer's panel and as the sidebar's own width while it is in
// there.
constexpr int kDrawerWidth = 250;
constexpr int kSidebarAnimationMs = 150;
constexpr int kActiveRowAnimationMs = 200;

const QColor kActiveTitleDark = QColor::fromRgb(0x93C5FD);
const QColor kRowTitleDark = QColor::fromRgb(0xB9BFCC);
const QColor kSwatchBorder = QColor::fromRgbF(0, 0, 0, 0.18f);
const QColor kScrim = QColor::fromRgbF(0, 0, 0, 0.54f);

// The service's web domain: the partner title while no partner name is
// stored, and (after the product word) the ending of the wordmark.
const QString kProductWord = QStringLiteral("kelo");

// Also the fallback when a page asked for from outside the shell is not allowed.
const QString kMainPage = QStringLiteral("main");
// Target of both the search field and the search button.
const QString kContactsPage = QStringLiteral("contacts-all");
// Compared with the current page as well, so that a new message raises no notice while the chat is
// open.
const QString kTeamChatPage = QStringLiteral("team-chat");

// A catalogue text (never QObject::tr, which member functions would find first).

const Bootstrap *signedInBootstrap()
{
    // Gives a borrowed pointer, null without a state or a bootstrap. Callers test it and use it at
    // once; it is not meant to be stored or carried across a wait.
    const AppState *state = AppState::instance();
    return state && state->bootstrap() ? &*state->bootstrap() : nullptr;
}

// Part of the page key in syncPage(), so a different name here leads to a rebuilt page.
QString themeName()
{
    const AppState *state = AppState::instance();
    return state ? state->themeName() : QStringLiteral("light");
}

// Takes a replaced widget off the screen at once and deletes it later: it may
// be the one whose click handler is running.
void retire(QWidget *widget)
{
    // deleteLater() acts only once control is back in the event loop. Until then the hidden widget
    // takes no room in a layout, so its replacement can be added right away.
    widget->hide();
    widget->deleteLater();
}

// Takes any widget and acts on its top-level window. The maximise button and a double-click on the
// title bar share it.
void toggleMaximized(QWidget *inside)
{
    QWidget *window = inside->window();
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

// The brand mark (the partner logo's fallback).
QPixmap brandImage()
{
    // Null when the resource cannot be loaded, which logoBox() checks before scaling.
    return QPixmap(QStringLiteral(":/assets/icon/kelo_icon.png"));
}

// A group's identity in the set of opened groups.
QString groupIdOf(const NavEntry &entry)
{
    // The key comes first because it stays the same in any language, so an opened group stays open
    // after a language change. The sidebar uses this identity for drawing and for toggling alike;
    // both must get the same string.
    if (entry.titleKey)
        return *entry.titleKey;
    if (entry.pageId)
        return *entry.pageId;
    return entry.title();
}

bool containsPage(const NavEntry &entry, const QString &page)
{
    // Tests the entry itself and then its children to any depth. An entry without a page id equals
    // no page and can match only through its children.
    return entry.pageId == page
           || std::any_of(entry.children.cbegin(), entry.children.cend(),
                          [&page](const NavEntry &child) { return containsPage(child, page); });
}

// "rose-gold" -> "Rose Gold".
QString themeLabel(const QString &name)
{
    QStringList words = name.split(QLatin1Char('-'));
    for (QString &word : words) {
        // A doubled hyphen yields an empty word, which has no first character to change. It stays
        // in the list, so "a--b" becomes "A  B" with two spaces.
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

// The widgets given a tip show an icon, a flag or initials, so the same text is also their name
// for assistive tools, there without the tooltip's formatting.
void setTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(ui::plainToolTip(text));
    widget->setAccessibleName(text);
}

// The text broken into at most `maxLines` lines of `width`, the last one cut
// with an ellipsis when text remains.
QStringList clampLines(const QString &text, const QFont &font, int width, int maxLines)
{
    // NavRow calls this once to find its height and again to paint, so both calls need the same
    // font and nearly the same width. Without a positive width the list is empty and the caller
    // must supply its own minimum.
    QStringList lines;
    if (width <= 0)
        return lines;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last allowed line takes all the text from its start to the end, and elidedText()
        // shortens it only if it is too wide. With maxLines 2 the first pass adds a whole line,
        // the second the rest, and the loop ends. maxLines must be at least 1, or this test would
        // not match and nothing would be cut.
        if (lines.size() == maxLines - 1) {
            lines.append(metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}


// One line of plain text in a live theme colour, cut with an ellipsis.
class TextLine final : public QWidget
{
public:
    // Keeps a pointer to the colour rather than a copy: a repaint is enough after a theme change.
    // The colour must therefore outlive the widget, as the static theme colours do.
    TextLine(QString text, const QFont &font, const QColor *color, QWidget *parent = nullptr)
        : QWidget(parent), text_(std::move(text)), color_(color)
    {
        setFont(font);
        setAccessibleName(text_);
        // Clicks pass through to the row behind, which is what reacts to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // With an ignored width a long name cannot push the row wider; paintEvent() cuts the text
        // to whatever width it is given.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Read after setFont(), so the height belongs to the font actually used.
        setFixedHeight(fontMetrics().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(*color_);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    const QColor *color_;
};

// The red count on a button's corner.
void paintBadge(QPainter &p, const QRectF &icon, int count)
{
    // Zero and negative counts draw nothing, so a button without news looks plain.
    if (count <= 0)
        return;
    const QString text = QString::number(count);
    const QFont font = theme::font(9.5, QFont::Bold);
    const qreal height = 15;
    // At least as wide as high, which makes a single digit a circle. Longer numbers get 8 px of
    // padding: text 20 px wide gives a pill of 28.
    const qreal width = qMax(height, QFontMetricsF(font).horizontalAdvance(text) + 8);
    // Centred on the icon's right edge and raised 5 px above its top, so it covers only the
    // corner.
    const QRectF pill(icon.right() - width / 2, icon.top() - 5, width, height);
    // Saved and restored because pen, brush, font and antialiasing are changed on the caller's
    // painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::red);
    p.drawRoundedRect(pill, height / 2, height / 2);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(pill, Qt::AlignCenter, text);
    p.restore();
}

// A round-cornered icon button of the title bar and the sidebar, with an
// optional count badge (readable as the "badge" property).
class IconButton : public QAbstractButton
{
public:
    IconButton(QString icon, int iconSize, const QString &objectName, QWidget *parent = nullptr)
        : QAbstractButton(parent), icon_(std::move(icon)), iconSize_(iconSize)
    {
        setObjectName(objectName);
        // Makes Qt repaint when the pointer enters or leaves; without it the hover shade drawn
        // from underMouse() would lag behind.
        setAttribute(Qt::WA_Hover);
        // Focus comes by the Tab key and not by a click, so clicking a tool leaves the focus in
        // the field being edited.
        setFocusPolicy(Qt::TabFocus);
        setCursor(theme::clickCursor(true));
        setProperty("badge", 0);
    }

    void setIconName(const QString &icon)
    {
        icon_ = icon;
        update();
    }
    void setBadge(int count)
    {
        // The property is the only store of the count, and paintEvent() reads it from there.
        // Setting a dynamic property does not repaint by itself, hence the update().
        setProperty("badge", count);
        update();
    }
    // The 17 px around the icon make the usual 19 px icon a 36 by 36 square; the 16 px sign-out
    // icon gets 33 by 36.
    QSize sizeHint() const override { return {iconSize_ + 17, 36}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 8, 8);
        HoverFeedback::paint(p, shape, T::text, underMouse(), isDown());
        if (hasFocus()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(T::accent, 1.5));
            p.drawPath(shape);
        }
        const QRectF glyph((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
        icons::paint(p, glyph, icon_, T::muted);
        paintBadge(p, glyph, property("badge").toInt());
    }

private:
    QString icon_;
    int iconSize_;
};

// One of the three window buttons.
class WinBtn final : public QAbstractButton
{
public:
    // With a hover colour the button fills with it and turns its glyph white. Without one it gets
    // a faint dark or light shade, depending on the theme, and the glyph takes the text colour.
    WinBtn(QString icon, int iconSize, std::optional<QColor> hoverColor, const QString &objectName,
           QWidget *parent = nullptr)
        : QAbstractButton(parent), icon_(std::move(icon)), iconSize_(iconSize), hoverColor_(hoverColor)
    {
        setObjectName(objectName);
        setFixedSize(42, kTitleBarHeight);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool hovered = underMouse() || isDown();
        if (hovered) {
            const QColor dimmed = T::isDark ? QColor::fromRgbF(1, 1, 1, 0.16f) : QColor::fromRgbF(0, 0, 0, 0.10f);
            // The fill is drawn before the glyph and covers the whole rectangle, so neighbouring
            // window buttons meet without a gap.
            p.fillRect(rect(), hoverColor_.value_or(dimmed));
        }
        const QColor color = hovered ? (hoverColor_ ? QColor(Qt::white) : T::text) : T::muted;
        const QRectF glyph((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
        icons::paint(p, glyph, icon_, color);
        if (hasFocus()) {
            p.setPen(QPen(T::accent, 1.5));
            p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QString icon_;
    int iconSize_;
    std::optional<QColor> hoverColor_;
};

// The signed-in user's initials in a circle on the dark accent.
class Avatar final : public QAbstractButton
{
public:
    Avatar(int diameter, double fontPixels, const QString &objectName, QWidget *parent = nullptr)
        : QAbstractButton(parent), fontPixels_(fontPixels)
    {
        setObjectName(objectName);
        setFixedSize(diameter, diameter);
        setFocusPolicy(Qt::TabFocus);
        setCursor(theme::clickCursor(true));
    }

    // The initials are kept as the button's own text, which paintEvent() reads back.
    void setInitials(const QString &initials)
    {
        setText(initials);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen that outlines the disc doubles as the focus ring; without focus there is no
        // outline.
        p.setPen(hasFocus() ? QPen(T::accent, 1.5) : QPen(Qt::NoPen));
        p.setBrush(T::accentDark);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(Qt::white);
        p.setFont(theme::font(fontPixels_, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    double fontPixels_;
};

// Gives a question mark while nobody is signed in, so the circle is not left blank.
QString currentInitials()
{
    const Bootstrap *bootstrap = signedInBootstrap();
    return bootstrap ? bootstrap->user.initials() : QStringLiteral("?");
}

// The main flavor's wordmark: the product word in the accent, the domain
// ending in green.
class Wordmark final : public QWidget
{
public:
    explicit Wordmark(QWidget *parent = nullptr) : QWidget(parent)
    {
        // Lets the click fall through to the Brand button that contains the wordmark.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override
    {
        // Measured over both parts together, with the same font as the painting, so the green
        // ending is not cut off.
        const QFontMetrics metrics(font26());
        return {metrics.horizontalAdvance(kProductWord + ending()), metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font26());
        const QFontMetrics metrics(font26());
        // Centres the span from ascent to descent. With height 40, ascent 25 and descent 7 the
        // baseline is 29: the text runs from 4 to 36 and leaves 4 px on either side.
        const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
        p.setPen(T::accent);
        p.drawText(0, baseline, kProductWord);
        p.setPen(palette::green);
        // The second part starts where the first one's advance ends, so the two colours read as
        // one word.
        p.drawText(metrics.horizontalAdvance(kProductWord), baseline, ending());
    }

private:
    static QFont font26() { return theme::font(26, QFont::ExtraBold); }
    // Takes the domain from its first dot on, the dot included: "name.tld" gives ".tld". Without a
    // dot indexOf() returns -1 and mid() gives the whole string.
    static QString ending() { return FlavorConfig::webDomain.mid(FlavorConfig::webDomain.indexOf(QLatin1Char('.'))); }
};

// The brand of the title bar: the wordmark, or in the partner flavor the
// partner's logo and name. Clicking it returns home.
class Brand final : public QAbstractButton
{
public:
    explicit Brand(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("shellBrand"));
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setCursor(theme::clickCursor(true));
        row_ = new QHBoxLayout(this);
        row_->setContentsMargins(4, 4, 4, 4);
        row_->setSpacing(8);
    }

    void refresh()
    {
        // takeAt() hands over the layout item but not its widget, so the two are disposed of
        // separately: the item now, the widget through retire(). Starting from an empty row means
        // a changed logo or name needs no comparison with the old one.
        while (QLayoutItem *item = row_->takeAt(0)) {
            if (QWidget *w = item->widget())
                retire(w);
            delete item;
        }
        if (!FlavorConfig::isPartner()) {
            row_->addWidget(new Wordmark(this));
            setAccessibleName(QStringLiteral("KELO"));
            return;
        }
        const AppState *state = AppState::instance();
        const std::optional<QString> logo = state ? state->partner().logo : std::nullopt;
        const std::optional<QString> name = state ? state->partnerName() : std::nullopt;
        // A missing name and an empty one are treated alike, so the brand has a readable title in
        // both cases.
        const QString title = name && !name->isEmpty() ? *name : FlavorConfig::webDomain;
        row_->addWidget(logoBox(logo.value_or(QString()), title));
        auto *label = new QLabel(title, this);
        // The name is data, so characters that look like markup are shown as typed.
        label->setTextFormat(Qt::PlainText);
        label->setFont(theme::font(13, QFont::Bold));
        row_->addWidget(label);
        setAccessibleName(label->text());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        HoverFeedback::paint(p, shape, T::text, underMouse(), isDown());
    }

private:
    QWidget *logoBox(const QString &url, const QString &title)
    {
        // The fallback serves two paths: without a logo address it is the result itself, otherwise
        // it is handed to the network image. It starts without a parent because its place is known
        // only then.
        auto *fallback = new QLabel;
        fallback->setFixedSize(24, 24);
        // Scaling by expansion makes the shorter side fill the 24 px box. If the picture is
        // missing, the label stays empty but keeps its size, so the title does not shift.
        if (const QPixmap brand = brandImage(); !brand.isNull())
            fallback->setPixmap(brand.scaled(24, 24, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        if (url.isEmpty()) {
            fallback->setParent(this);
            return fallback;
        }
        NetworkImageOptions options;
        options.radius = 6;
        options.description = title;
        auto *image = new NetworkImage(QUrl(ApiClient::instance().publicUrl(url)), QSize(24, 24), options, this);
        image->setFallback(fallback);
        // Clicks on the logo have to reach the Brand button beneath.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        return image;
    }

    QHBoxLayout *row_;
};

// The gradient disc of a theme in the theme menu.
class ThemeSwatch final : public QWidget
{
public:
    // Copies the two colours from the theme described, not from the current one, so each disc in
    // the menu shows its own theme.
    ThemeSwatch(const AppThemeDef &def, QWidget *parent = nullptr)
        : QWidget(parent), accent_(def.palette.accent), background_(def.palette.bg)
    {
        setFixedSize(16, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, accent_);
        gradient.setColorAt(1, background_);
        p.setBrush(gradient);
        p.setPen(QPen(kSwatchBorder, 0.5));
        p.drawEllipse(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
    }

private:
    QColor accent_;
    QColor background_;
};

// The pop-up list of the theme and language pickers: header rows and option
// rows with a check on the current one, scrolling above a height limit.
class PickerMenu final : public QMenu
{
public:
    PickerMenu(QWidget *anchor, const QString &objectName, int minWidth, int maxHeight)
        : QMenu(anchor), minWidth_(minWidth), maxHeight_(maxHeight)
    {
        setObjectName(objectName);
        // A menu is created for each opening and deletes itself on closing, so the code that opens
        // it keeps no pointer.
        setAttribute(Qt::WA_DeleteOnClose);
        list_ = new QWidget;
        rows_ = new QVBoxLayout(list_);
        rows_->setContentsMargins(0, 0, 0, 0);
        rows_->setSpacing(0);
        scroll_ = new QScrollArea;
        scroll_->setWidget(list_);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setFrameShape(QFrame::NoFrame);
        auto *holder = new QWidgetAction(this);
        // The action owns the scroll area, which owns the list with its rows; all of it goes when
        // the menu is deleted.
        holder->setDefaultWidget(scroll_);
        addAction(holder);
    }

    void addHeader(const QString &text)
    {
        auto *label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        QFont font = theme::font(10.5, QFont::ExtraBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        label->setFont(font);
        label->setProperty("kind", QStringLiteral("muted"));
        label->setFixedHeight(26);
        label->setContentsMargins(14, 0, 14, 0);
        // Headers are shown as disabled and get no click handling, which sets them apart from the
        // options.
        label->setEnabled(false);
        rows_->addWidget(label);
    }

    // The row's layout takes over the leading widget. Rows are added in the order shown, and all
    // of them before popupUnder(), which measures the finished list.
    void addOption(const QString &objectName, QWidget *leading, const QString &label, double labelPixels,
                   bool current, int height, int checkSize, std::function<void()> choose)
    {
        auto *row = new QWidget;
        row->setObjectName(objectName);
        row->setAccessibleName(label);
        row->setFixedHeight(height);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 0, 14, 0);
        line->setSpacing(10);
        line->addWidget(leading);
        QLabel *text = plainLabel(label, labelPixels);
        line->addWidget(text, 1);
        // Rows that are not current reserve the check's width instead, so their labels do not run
        // into the check column.
        if (current)
            line->addWidget(new Glyph(QStringLiteral("check"), checkSize, &T::accent));
        else
            line->addSpacing(checkSize);
        connect(HoverFeedback::attach(row, 6), &HoverFeedback::clicked, this, [this, choose = std::move(choose)] {
            // Copied to the stack, so the call after close() does not rest on a function held by a
            // menu that is on its way to deletion.
            const auto chosen = choose;   // the menu goes away first
            close();
            chosen();
        });
        rows_->addWidget(row);
    }

    void popupUnder(QWidget *anchor)
    {
        // The size is fixed from the content just before showing. With a limit of 480, content 200
        // wide and 600 high and a 14 px scroll bar, the list becomes 214 by 480; shorter content
        // adds no room for the bar, as none appears.
        const QSize content = list_->sizeHint();
        const int scrollBar = content.height() > maxHeight_ ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
        scroll_->setFixedSize(qMax(minWidth_, content.width() + scrollBar), qMin(maxHeight_, content.height()));
        popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
    }

private:
    int minWidth_;
    int maxHeight_;
    QWidget *list_;
    QVBoxLayout *rows_;
    QScrollArea *scroll_;
};

// The theme button: its icon tells light, "dark" or another dark theme.
class ThemePicker final : public IconButton
{
public:
    explicit ThemePicker(QWidget *parent = nullptr)
        : IconButton(QStringLiteral("light_mode"), 18, QStringLiteral("shellThemePicker"), parent)
    {
        connect(this, &QAbstractButton::clicked, this, &ThemePicker::openMenu);
    }

    // The icon changes only here. Choosing an entry sets the theme in the state, and the button
    // follows at the shell's next refresh.
    void refresh()
    {
        const QString current = themeName();
        const AppThemeDef &def = theme::themeByName(current);
        setIconName(def.isLight ? QStringLiteral("light_mode")
                                : current == u"dark" ? QStringLiteral("dark_mode") : QStringLiteral("palette"));
        setTip(this, i18n::tr("shell.theme"));
    }

private:
    void openMenu()
    {
        // Built anew on each click, so the labels match the current language and the check sits on
        // the current theme.
        auto *menu = new PickerMenu(this, QStringLiteral("shellThemeMenu"), 190, 480);
        const QString current = themeName();
        const auto add = [menu, &current](const AppThemeDef &def) {
            // The chosen name is captured by value because the click comes after this function has
            // returned. Capturing the current name by reference in the outer lambda is fine, since
            // that one runs only during the build.
            menu->addOption(QStringLiteral("themeOption-") + def.name, new ThemeSwatch(def), themeLabel(def.name),
                            13, def.name == current, 36, 15, [name = def.name] {
                                if (AppState *state = AppState::instance())
                                    state->setTheme(name);
                            });
        };
        // The two default themes are left out of the lists below, so each theme is offered once.
        const auto isDefault = [](const AppThemeDef &def) { return def.name == u"light" || def.name == u"dark"; };
        menu->addHeader(i18n::tr("shell.themeDefault"));
        add(theme::themeByName(QStringLiteral("light")));
        add(theme::themeByName(QStringLiteral("dark")));
        // Goes through the theme list twice, first for the dark group and then for the light one.
        // Within a group the list's own order stays.
        for (const bool light : {false, true}) {
            menu->addHeader(i18n::tr(light ? "shell.themeLight" : "shell.themeDark"));
            for (const AppThemeDef &def : theme::themes()) {
                if (def.isLight == light && !isDefault(def))
                    add(def);
            }
        }
        menu->popupUnder(this);
    }
};

// The language button: the current flag and an expand arrow.
class LanguageSwitcher final : public QAbstractButton
{
public:
    explicit LanguageSwitcher(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("shellLanguageSwitcher"));
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setCursor(theme::clickCursor(true));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 6, 0);
        row->setSpacing(2);
        flag_ = LangFlag::rectangular(L10n::currentLang(), this);
        // The flag lies on top of the button and would otherwise take the click meant for it.
        flag_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(flag_);
        row->addWidget(new Glyph(QStringLiteral("expand_more"), 16, &T::muted, this));
        setFixedHeight(36);
        connect(this, &QAbstractButton::clicked, this, &LanguageSwitcher::openMenu);
    }

    // The flag is updated in place rather than replaced; the tooltip is fetched again because its
    // words depend on the language.
    void refresh()
    {
        flag_->setCode(L10n::currentLang());
        setTip(this, i18n::tr("settings.language"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 8, 8);
        HoverFeedback::paint(p, shape, T::text, underMouse(), isDown());
    }

private:
    void openMenu()
    {
        // No minimum width: the longest language name decides how wide the menu is.
        auto *menu = new PickerMenu(this, QStringLiteral("shellLanguageMenu"), 0, 480);
        for (const UiLanguage &language : L10n::languages()) {
            auto *flag = LangFlag::rectangular(language.code);
            flag->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Languages appear under their own names, so a reader finds theirs whatever the
            // interface currently speaks. The code is captured by value, as the click outlives the
            // loop variable.
            menu->addOption(QStringLiteral("languageOption-") + language.code, flag, language.nativeName, 14,
                            language.code == L10n::currentLang(), 48, 16, [code = language.code] {
                                if (L10n *l10n = L10n::instance())
                                    l10n->setLanguage(code);
                            });
        }
        menu->popupUnder(this);
    }

    LangFlag *flag_;
};

// Minimise, maximise or restore, close.
class WindowButtons final : public QWidget
{
public:
    explicit WindowButtons(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("shellWindowButtons"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *minimize = new WinBtn(QStringLiteral("remove"), 15, std::nullopt, QStringLiteral("shellMinimize"));
        auto *maximize = new WinBtn(QStringLiteral("crop_square"), 13, std::nullopt, QStringLiteral("shellMaximize"));
        auto *close = new WinBtn(QStringLiteral("close"), 15, palette::red, QStringLiteral("shellClose"));
        minimize->setAccessibleName(i18n::tr("window.minimize"));
        maximize->setAccessibleName(i18n::tr("window.maximize"));
        close_ = close;
        // The window is looked up at the click and not at construction, when these buttons have no
        // place in a window yet.
        connect(minimize, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
        connect(maximize, &QAbstractButton::clicked, this, [this] { toggleMaximized(this); });
        // Closing goes through the window, which may hide itself to the tray.
        connect(close, &QAbstractButton::clicked, this, [this] { window()->close(); });
        // The buttons are cast because the braced list needs one element type, and close_ is held
        // as a plain QWidget.
        for (QWidget *button : {static_cast<QWidget *>(minimize), static_cast<QWidget *>(maximize), close_})
            row->addWidget(button);
    }

    void refresh() { close_->setAccessibleName(i18n::tr("common.close")); }

private:
    QWidget *close_;
};

// The company logo at the top of the sidebar; nothing when it fails to load.
class CompanyLogo final : public QWidget
{
public:
    explicit CompanyLogo(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("sidebarCompanyLogo"));
        setContentsMargins(12, 12, 12, 2);
        // Top margin 12, picture 42 and bottom margin 2. These match the margins above, so
        // contentsRect() is exactly 42 px high.
        setFixedHeight(12 + 42 + 2);
        hide();
        ImageCache &cache = ImageCache::instance();
        // The image cache is shared and reports on other pictures too, so both handlers ignore an
        // address that is not the current one. This also drops a late answer for a logo replaced
        // in the meantime.
        connect(&cache, &ImageCache::loaded, this, [this](const QUrl &url, const QImage &image) {
            if (url == url_)
                showImage(image);
        });
        connect(&cache, &ImageCache::failed, this, [this](const QUrl &url) {
            if (url == url_)
                hide();
        });
    }

    void setUrl(const QUrl &url)
    {
        // present() passes the address at each sidebar update, so the unchanged case must cost
        // nothing. An unchanged address that is neither shown nor loading, as after a failure,
        // goes on and is tried again.
        if (url == url_ && (isVisible() || ImageCache::instance().isLoading(url)))
            return;
        url_ = url;
        // Cleared and hidden before the new picture is there, so the previous company's logo does
        // not stand in for it.
        image_ = QImage();
        hide();
        if (url.isEmpty())
            return;
        // A cached picture appears at once, without a flicker. Otherwise the result arrives
        // through the two handlers connected in the constructor.
        if (const auto cached = ImageCache::instance().cached(url))
            showImage(*cached);
        else
            ImageCache::instance().load(url);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (image_.isNull())
            return;
        const QRect area = contentsRect();
        // Fits the whole picture into the area. In a sidebar of 232 px the area is 208 by 42: a
        // 400 by 100 logo becomes 168 by 42, an 800 by 100 one 208 by 26, drawn 8 px lower to stay
        // centred. Both start at the left.
        const QSize size = image_.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.left(), area.top() + (area.height() - size.height()) / 2.0, size.width(),
                            size.height());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(target, 8, 8);
        // The picture is drawn through a rounded clip, as drawImage() itself knows only
        // rectangles.
        p.setClipPath(clip);
        p.drawImage(target, image_);
    }

private:
    void showImage(const QImage &image)
    {
        image_ = image;
        setVisible(true);
        update();
    }

    QUrl url_;
    QImage image_;
};

// How a navigation row is drawn.
struct RowState {
    // Nesting level from 0 at the top; each level indents by 14 px. Sidebar::addRows() works out
    // all these values, and a change makes a new row instead of altering an old one.
    int depth = 0;
    bool active = false;        // its page is the current page
    bool holdsActive = false;   // a group with the current page somewhere below
    bool expanded = false;
    bool collapsed = false;     // the narrow sidebar
    bool animateIn = false;     // became active with this page change
};

// One row of the sidebar: a group or a leaf at some depth.
class NavRow final : public QAbstractButton
{
public:
    // The title, icon and state are read once from the entry, which is not kept, so the row may
    // outlive the tree it was built from.
    NavRow(const NavEntry &entry, RowState state, QWidget *parent = nullptr)
        : QAbstractButton(parent), state_(state), group_(entry.isGroup()), title_(entry.title())
    {
        setObjectName(QStringLiteral("navRow-") + (group_ ? groupIdOf(entry) : entry.pageId.value_or(QString())));
        setAccessibleName(title_);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setCursor(theme::clickCursor(true));
        // Entries without an icon get a small dot instead, which also changes the width left for
        // the title.
        if (entry.icon)
            icon_ = NavIcons::forEntry(entry.titleKey, *entry.icon);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);   // follows the sidebar's width
        // A title may wrap to a second line as the sidebar narrows, so the layout has to ask for
        // the height at each width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Rows are rebuilt at each sidebar update. Starting at full tint unless the page has just
        // changed keeps the fade from replaying when a group is merely opened or closed.
        tint_ = state.active && !state.animateIn ? 1 : 0;
        if (state.active && state.animateIn) {
            auto *animation = new QVariantAnimation(this);
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            animation->setDuration(kActiveRowAnimationMs);
            connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
                tint_ = value.toDouble();
                update();
            });
            // The animation removes itself at the end. As a child of the row it also goes with it
            // if the row is replaced midway.
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

    // 16 is the sum of the list's left and right margins of 8, so the hint is the height at the
    // full sidebar width, for rows 216 px wide.
    QSize sizeHint() const override { return {0, heightForWidth(kSidebarWidth - 16)}; }
    QSize minimumSizeHint() const override { return {0, 36}; }
    bool hasHeightForWidth() const override { return true; }
    // Titles take up to two lines.
    int heightForWidth(int width) const override
    {
        if (state_.collapsed)
            return 36;
        // Takes off the indent, the right inset, the icon or dot, the gap and a group's arrow. A
        // leaf with an icon at depth 1 in a 216 px row keeps 216 - 24 - 6 - 17 - 9 = 160.
        // paintEvent() lays out the same parts, so change both together or the title may wrap
        // differently from the height reserved.
        const int textWidth = width - (state_.depth * 14 + 10) - 6 - (icon_.isEmpty() ? 5 : 17) - 9 - (group_ ? 16 : 0);
        // An empty title or a width too small for text gives no lines; the row then still counts
        // as one line high.
        const int lines = qMax(1, int(clampLines(title_, titleFont(), textWidth, 2).size()));
        // One line is 16.675 px, so two are 33.35, rounded up to 34, plus 8 for the insets above
        // and below: 42. A single line comes to 25 and is raised to the minimum of 36.
        return qMax(36, int(std::ceil(lines * lineHeightPx())) + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        // The accent background goes under the hover shade, at 16 percent when the fade is
        // complete.
        if (tint_ > 0)
            p.fillPath(shape, theme::withOpacity(T::accent, 0.16 * tint_));
        HoverFeedback::paint(p, shape, T::text, underMouse(), isDown());
        if (hasFocus()) {
            p.setPen(QPen(T::accent, 1.5));
            p.drawPath(shape);
        }
        const bool emphasised = state_.active || state_.holdsActive;
        const QRect content = contentRect();
        // The narrow sidebar shows just the centred icon. Returning here skips the title and
        // arrow, which have no room.
        if (state_.collapsed) {
            if (!icon_.isEmpty())
                icons::paint(p, centred(content, 17), icon_, emphasised ? T::accent : T::muted);
            return;
        }
        int x = content.left();
        if (!icon_.isEmpty()) {
            // QRect's centre is rounded down, hence the 1 px added. In a 36 px row the content
            // spans 4 to 31 and its centre reads 17; the 17 px icon then starts at 9.5 and ends at
            // 26.5, around the true middle of 18.
            icons::paint(p, QRectF(x, content.center().y() - 8.5 + 1, 17, 17), icon_, emphasised ? T::accent : T::muted);
            x += 17;
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(state_.active ? T::accent : T::border);
            p.drawEllipse(QRectF(x, content.center().y() - 2.5 + 1, 5, 5));
            x += 5;
        }
        x += 9;
        // Leaves the arrow's 16 px free, so a long title is cut before it reaches the arrow.
        const int right = content.right() - (group_ ? 16 : 0);
        p.setPen(titleColor());
        p.setFont(titleFont());
        const QStringList lines = clampLines(title_, titleFont(), right - x, 2);
        const double lineHeight = lineHeightPx();
        // Centres the block of lines as a whole, so one line and two lines both sit in the middle
        // of the row.
        double y = content.top() + (content.height() - lines.size() * lineHeight) / 2;
        for (const QString &line : lines) {
            p.drawText(QRectF(x, y, right - x, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight;
        }
        if (group_) {
            icons::paint(p, QRectF(right, content.center().y() - 8 + 1, 16, 16),
                         state_.expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), T::muted);
        }
    }

private:
    QFont titleFont() const
    {
        // Bold text is wider, so a title can need a second line once its row becomes active.
        // Measuring and painting both take the font from here and therefore agree.
        return theme::font(14.5, state_.active || state_.holdsActive ? QFont::Bold : QFont::Medium);
    }
    static double lineHeightPx() { return 14.5 * 1.15; }

    QColor titleColor() const
    {
        // Tested before holdsActive because a group whose own page is the current one has both
        // flags set.
        if (state_.active)
            return T::isDark ? kActiveTitleDark : T::accent;
        if (state_.holdsActive)
            return T::text;
        return T::isDark ? kRowTitleDark : QColor(Qt::black);
    }

    QRect contentRect() const
    {
        // The narrow sidebar drops the indent, as depth has no meaning where only icons stand.
        const int left = state_.collapsed ? 0 : state_.depth * 14 + 10;
        return rect().adjusted(left, 4, -6, -4);
    }

    static QRectF centred(const QRect &area, double side)
    {
        return {area.center().x() - side / 2 + 1, area.center().y() - side / 2 + 1, side, side};
    }

    RowState state_;
    bool group_;
    QString title_;
    QString icon_;
    double tint_;
};

// What the title bar and the sidebar ask the shell to do.
struct TitleBarActions {
    // The bar calls these without testing them, and an empty std::function throws when called. The
    // shell therefore fills in all of them before it creates the bar.
    std::function<void()> menu, brand, searchIcon, guide, teamChat, notifications, avatar;
    std::function<void(const QString &)> search;
};

struct SidebarActions {
    // open receives a page id, toggle a group identity from groupIdOf(); they are not
    // interchangeable.
    std::function<void(const QString &)> open, toggle;
    std::function<void()> settings, signOut;
};

struct SidebarView {
    QString page;
    // Group identities opened by hand. A group around the current page is shown open even if it is
    // not listed here.
    QStringList expanded;
    // Passed as true only in the wide layout; in the drawer the sidebar is shown in full.
    bool collapsed = false;
};

} // namespace

// ---- Title bar --------------------------------------------------------------

class AppShell::TitleBar final : public QWidget
{
public:
    TitleBar(TitleBarActions actions, QWidget *parent) : QWidget(parent), actions_(std::move(actions))
    {
        setObjectName(QStringLiteral("shellTitleBar"));
        setFixedHeight(kTitleBarHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 0, 0, 0);
        row->setSpacing(2);

        menu_ = new IconButton(QStringLiteral("menu"), 19, QStringLiteral("shellMenuButton"));
        connect(menu_, &QAbstractButton::clicked, this, [this] { actions_.menu(); });
        row->addWidget(menu_);
        brand_ = new Brand;
        connect(brand_, &QAbstractButton::clicked, this, [this] { actions_.brand(); });
        row->addWidget(brand_);
        desktopLabel_ = new QLabel(QStringLiteral("Desktop"));
        desktopLabel_->setObjectName(QStringLiteral("shellDesktopLabel"));
        desktopLabel_->setFont(theme::font(11.5));
        desktopLabel_->setProperty("kind", QStringLiteral("muted"));
        desktopLabel_->setContentsMargins(4, 0, 0, 0);
        row->addWidget(desktopLabel_);
        row->addStretch(1);

        search_ = new QLineEdit;
        search_->setObjectName(QStringLiteral("shellSearchField"));
        search_->setFixedSize(320, 30);
        search_->setFont(theme::font(12.5));
        search_->addAction(icons::icon(QStringLiteral("search"), &T::muted), QLineEdit::LeadingPosition);
        // The text goes out untouched; globalSearch() trims it and ignores a blank one.
        connect(search_, &QLineEdit::returnPressed, this, [this] { actions_.search(search_->text()); });
        row->addWidget(search_);
        row->addStretch(1);

        searchButton_ = addButton(row, QStringLiteral("search"), QStringLiteral("shellSearchButton"), actions_.searchIcon);
        themePicker_ = new ThemePicker;
        row->addWidget(themePicker_);
        guide_ = addButton(row, QStringLiteral("menu_book"), QStringLiteral("shellGuideButton"), actions_.guide);
        teamChat_ = addButton(row, QStringLiteral("forum"), QStringLiteral("shellTeamChatButton"), actions_.teamChat);
        language_ = new LanguageSwitcher;
        row->addWidget(language_);
        notifications_ = addButton(row, QStringLiteral("notifications_none"), QStringLiteral("shellNotificationsButton"),
                                   actions_.notifications);
        row->addSpacing(2);
        avatar_ = new Avatar(26, 10.5, QStringLiteral("shellAvatar"));
        connect(avatar_, &QAbstractButton::clicked, this, [this] { actions_.avatar(); });
        row->addWidget(avatar_);
        row->addSpacing(8);
        // Stays visible at any width, as applyWidth() does not touch it: the window can be
        // minimised or closed however narrow it is.
        windowButtons_ = new WindowButtons;
        row->addWidget(windowButtons_);
    }

    void refresh()
    {
        menu_->setAccessibleName(i18n::tr("shell.menu"));
        search_->setPlaceholderText(i18n::tr("shell.searchHint"));
        search_->setAccessibleName(i18n::tr("shell.searchHint"));
        setTip(searchButton_, i18n::tr("common.search"));
        setTip(guide_, i18n::tr("common.guide"));
        setTip(teamChat_, i18n::tr("nav.comms.team_chat"));
        setTip(notifications_, i18n::tr("nav.notifications"));
        setTip(avatar_, i18n::tr("common.settings"));
        avatar_->setInitials(currentInitials());
        const AppState *state = AppState::instance();
        // The permission is remembered so that resizing can use it without asking the state. It
        // has to be set before applyWidth() runs below.
        canGuide_ = state && state->can(QStringLiteral("guide.view"));
        // These parts hold texts, a logo or icons of their own and update themselves.
        brand_->refresh();
        themePicker_->refresh();
        language_->refresh();
        windowButtons_->refresh();
        applyWidth();
        update();
    }

    void setTeamChatUnread(int count) { teamChat_->setBadge(count); }
    void setNotificationsCount(int count) { notifications_->setBadge(count); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Reads the colour at each painting, so the update() in refresh() is enough to show a new
        // theme.
        p.fillRect(rect(), T::sidebar);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        applyWidth();
    }

    // The bar is the window's drag area: a press-drag moves the window, a
    // double-click maximises or restores it.
    void mousePressEvent(QMouseEvent *event) override
    {
        // Buttons and the search field keep their own presses, so what arrives here was made on
        // the free part of the bar. The press only arms the drag; nothing moves yet.
        if (event->button() == Qt::LeftButton) {
            pressPos_ = event->globalPosition().toPoint();
            dragArmed_ = true;
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!dragArmed_ || !(event->buttons() & Qt::LeftButton))
            return;
        // Below the system's drag distance the press still counts as a click, so a slight tremble
        // during a double-click does not start moving the window.
        if ((event->globalPosition().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
            return;
        // Disarmed before the system takes over the move, since the release may then not reach
        // this widget. One press starts at most one move.
        dragArmed_ = false;
        // There is no native handle until the window has been created.
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
    }

    void mouseReleaseEvent(QMouseEvent *) override { dragArmed_ = false; }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            dragArmed_ = false;
            toggleMaximized(this);
        }
    }

private:
    IconButton *addButton(QHBoxLayout *row, const QString &icon, const QString &name, const std::function<void()> &action)
    {
        auto *button = new IconButton(icon, 19, name);
        // The function is copied into the connection, so the button does not depend on the
        // reference passed in. Actions replaced in actions_ later would not reach it.
        connect(button, &QAbstractButton::clicked, this, [action] { action(); });
        row->addWidget(button);
        return button;
    }

    void applyWidth()
    {
        // Each group of items has its own threshold. A bar 650 px wide is below 700 and swaps the
        // search field for the button, yet keeps the tools (620) and the account items (500); at
        // 550 only the account items and the search button remain of these.
        const int w = width();
        const bool searchField = w >= kSearchFieldWidth;
        const bool tools = w >= kToolsWidth;
        const bool account = w >= kAccountWidth;
        desktopLabel_->setVisible(searchField);
        search_->setVisible(searchField);
        searchButton_->setVisible(!searchField);
        themePicker_->setVisible(tools);
        // Needs both the room and the permission, unlike the other tools.
        guide_->setVisible(tools && canGuide_);
        teamChat_->setVisible(tools);
        language_->setVisible(account);
        notifications_->setVisible(account);
        avatar_->setVisible(account);
    }

    TitleBarActions actions_;
    IconButton *menu_;
    Brand *brand_;
    QLabel *desktopLabel_;
    QLineEdit *search_;
    IconButton *searchButton_;
    ThemePicker *themePicker_;
    IconButton *guide_;
    IconButton *teamChat_;
    LanguageSwitcher *language_;
    IconButton *notifications_;
    Avatar *avatar_;
    WindowButtons *windowButtons_;
    bool canGuide_ = false;
    QPoint pressPos_;
    bool dragArmed_ = false;
};

// ---- Sidebar ----------------------------------------------------------------

class AppShell::Sidebar final : public QWidget
{
public:
    Sidebar(SidebarActions actions, QWidget *parent) : QWidget(parent), actions_(std::move(actions))
    {
        setObjectName(QStringLiteral("shellSidebar"));
        setFixedWidth(kSidebarWidth);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        logo_ = new CompanyLogo;
        column->addWidget(logo_);
        scroll_ = new QScrollArea;
        scroll_->setObjectName(QStringLiteral("sidebarList"));
        // The list follows the width of the scroll area, which makes the rows wrap their titles
        // again as the sidebar grows or shrinks.
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setFrameShape(QFrame::NoFrame);
        auto *list = new QWidget;
        rows_ = new QVBoxLayout(list);
        rows_->setContentsMargins(8, 10, 8, 10);
        rows_->setSpacing(3);
        scroll_->setWidget(list);
        column->addWidget(scroll_, 1);
        column->addWidget(makeDivider());
        // A place of its own below the scrolling list, so the user row stays in view and can be
        // replaced without touching the rest.
        userSlot_ = new QVBoxLayout;
        userSlot_->setContentsMargins(0, 0, 0, 0);
        column->addLayout(userSlot_);
        widthAnimation_.setDuration(kSidebarAnimationMs);
        // Each step sets a fixed width, and the body layout gives the remaining space to the page.
        connect(&widthAnimation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { setFixedWidth(value.toInt()); });
    }

    // Builds all the rows anew from the navigation tree instead of patching the old ones, so a
    // page change, a toggled group, new permissions and a new language all take this one path.
    void present(const SidebarView &view)
    {
        const Bootstrap *bootstrap = signedInBootstrap();
        const AppState *state = AppState::instance();
        const QString logo = bootstrap ? bootstrap->company.logoUrl.value_or(QString()) : QString();
        // An empty address hides the logo; the narrow sidebar has no room for one.
        logo_->setUrl(view.collapsed || logo.isEmpty() ? QUrl() : QUrl(ApiClient::instance().publicUrl(logo)));

        // The old rows may be inside their own click handler: they go later.
        while (QLayoutItem *item = rows_->takeAt(0)) {
            // Spacings and the final stretch are layout items without a widget; only the item
            // itself has to be deleted for them.
            if (QWidget *widget = item->widget())
                retire(widget);
            delete item;
        }
        const QList<NavEntry> tree = app_nav::navFor(state ? state->customFormsMenu() : QList<CustomFormMenuItem>());
        addRows(rows_, tree, 0, view, bootstrap);
        // Takes up the spare height, so a short list stays at the top instead of spreading out.
        rows_->addStretch(1);
        // Null on the first call, when there is no row to replace yet.
        if (userRow_)
            retire(userRow_);
        userRow_ = userRow(bootstrap, view.collapsed);
        userSlot_->addWidget(userRow_);
        // Shown at once, not from the event loop: meanwhile the list would be
        // shorter and lose its scroll position.
        if (isVisible()) {
            for (int i = 0; i < rows_->count(); ++i) {
                if (QWidget *widget = rows_->itemAt(i)->widget())
                    widget->show();
            }
            userRow_->show();
        }
        // Set after the rows are built, because addRows() compares the new page with this one to
        // decide which row fades in.
        shownPage_ = view.page;
    }

    void setTargetWidth(int width, bool animate)
    {
        // A running animation would overwrite the width set below, so it stops first.
        widthAnimation_.stop();
        if (!animate || !isVisible()) {
            setFixedWidth(width);
            return;
        }
        // Starts from the width reached so far, not from the nominal one: a second click halfway
        // turns the movement round without a jump.
        widthAnimation_.setStartValue(this->width());
        widthAnimation_.setEndValue(width);
        widthAnimation_.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), T::sidebar);
    }

private:
    void addRows(QVBoxLayout *rows, const QList<NavEntry> &entries, int depth, const SidebarView &view,
                 const Bootstrap *bootstrap)
    {
        for (const NavEntry &entry : entries) {
            // Skipping a hidden group skips its children as well, since they are reached only
            // through it.
            if (!entry.visibleFor(bootstrap))
                continue;
            if (entry.divider) {
                rows->addSpacing(8);
                rows->addWidget(makeDivider());
                rows->addSpacing(8);
                continue;
            }
            RowState state;
            state.depth = depth;
            state.active = entry.pageId == view.page;
            state.holdsActive = entry.isGroup() && containsPage(entry, view.page);
            // The group around the current page is open in any case, so that the active row can be
            // seen. Toggling it changes the stored list, but it closes only after another page has
            // been opened.
            state.expanded = entry.isGroup() && (view.expanded.contains(groupIdOf(entry)) || state.holdsActive);
            state.collapsed = view.collapsed;
            // False when the same page is presented again, as after a toggle or a refresh.
            state.animateIn = state.active && view.page != shownPage_;
            auto *row = new NavRow(entry, state);
            const bool group = entry.isGroup();
            // Copied for the click handler, because the tree is local to present() and gone by the
            // time of a click. For a leaf without a page the string is empty and the click does
            // nothing.
            const QString target = group ? groupIdOf(entry) : entry.pageId.value_or(QString());
            connect(row, &QAbstractButton::clicked, this, [this, group, target] {
                if (group)
                    actions_.toggle(target);
                else if (!target.isEmpty())
                    actions_.open(target);
            });
            rows->addWidget(row);
            // The narrow sidebar lists the top level only. The opened groups stay stored and
            // reappear once it is widened.
            if (state.expanded && !view.collapsed)
                addRows(rows, entry.children, depth + 1, view, bootstrap);
        }
    }

    QWidget *userRow(const Bootstrap *bootstrap, bool collapsed)
    {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("sidebarUserRow"));
        row->setAccessibleName(i18n::tr("common.settings"));
        // The row as a whole leads to the settings, not just the avatar.
        connect(HoverFeedback::attach(row, 8), &HoverFeedback::clicked, this, [this] { actions_.settings(); });
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(9);
        auto *avatar = new Avatar(30, 11, QStringLiteral("sidebarAvatar"));
        avatar->setInitials(bootstrap ? bootstrap->user.initials() : QStringLiteral("?"));
        // Here the avatar is only a picture: it leaves clicks to the row and, with no focus
        // policy, is passed over by the Tab key.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar->setFocusPolicy(Qt::NoFocus);
        // Only the avatar remains, centred between two stretches. Signing out then needs the
        // widened sidebar or another place.
        if (collapsed) {
            line->addStretch(1);
            line->addWidget(avatar);
            line->addStretch(1);
            return row;
        }
        line->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        // Without a bootstrap the two lines are empty but keep their height, so the row does not
        // change size.
        auto *name = new TextLine(bootstrap ? bootstrap->user.fullName() : QString(),
                                  theme::font(12.5, QFont::DemiBold), &T::text);
        name->setObjectName(QStringLiteral("sidebarUserName"));
        texts->addWidget(name);
        texts->addWidget(new TextLine(bootstrap ? bootstrap->user.displayRole() : QString(), theme::font(10.5), &T::muted));
        line->addLayout(texts, 1);
        auto *signOut = new IconButton(QStringLiteral("logout"), 16, QStringLiteral("sidebarSignOut"));
        setTip(signOut, i18n::tr("settings.signOut"));
        connect(signOut, &QAbstractButton::clicked, this, [this] { actions_.signOut(); });
        line->addWidget(signOut);
        return row;
    }

    SidebarActions actions_;
    CompanyLogo *logo_;
    QScrollArea *scroll_;
    QVBoxLayout *rows_;
    QVBoxLayout *userSlot_;
    QPointer<QWidget> userRow_;
    QString shownPage_;
    QVariantAnimation widthAnimation_;
};

// ---- Drawer -----------------------------------------------------------------

// The narrow layout's sidebar: a panel over the left of the shell, above a
// scrim that closes it.
class AppShell::Drawer final : public QWidget
{
public:
    explicit Drawer(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("shellDrawer"));
        setFocusPolicy(Qt::StrongFocus);   // for Escape
        panel_ = new QWidget(this);
        panel_->setObjectName(QStringLiteral("shellDrawerPanel"));
        auto *column = new QVBoxLayout(panel_);
        column->setContentsMargins(0, 0, 0, 0);
        // Hidden until open(), so it neither covers the shell nor catches its clicks from the
        // start.
        hide();
    }

    // Adding the sidebar to this layout makes the panel its parent and so takes it out of the body
    // row. There is one sidebar, which is moved and not copied.
    void hold(QWidget *sidebar) { panel_->layout()->addWidget(sidebar); }
    // The parent is the record of where the sidebar currently is; no separate flag has to be kept
    // in step.
    bool holds(const QWidget *sidebar) const { return sidebar->parentWidget() == panel_; }

    void open()
    {
        // No layout manages the drawer, so it takes the shell's size here. While it is open, the
        // shell's resizeEvent() keeps it covering the window.
        setGeometry(parentWidget()->rect());
        show();
        raise();
        setFocus();
    }

protected:
    void resizeEvent(QResizeEvent *) override { panel_->setGeometry(0, 0, kDrawerWidth, height()); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), kScrim);
        p.fillRect(panel_->geometry(), T::sidebar);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // A press on the panel that none of its children took is ignored; only the scrim beside it
        // closes the drawer.
        if (!panel_->geometry().contains(event->position().toPoint()))
            hide();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            hide();
        else
            QWidget::keyPressEvent(event);
    }

private:
    QWidget *panel_;
};

// ---- Shell ------------------------------------------------------------------

AppShell::AppShell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appShell"));
    // Placed by resizeEvent() and not by a layout of the shell, which lets the drawer and the
    // overlays lie above it.
    column_ = new QWidget(this);
    auto *column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The functions capture the shell by pointer, which holds because the bar and the sidebar are
    // its descendants and are destroyed with it.
    TitleBarActions bar;
    bar.menu = [this] { onMenu(); };
    bar.brand = [this] { onBrand(); };
    bar.search = [this](const QString &text) { globalSearch(text); };
    // The button stands in for the field in narrow windows and has no text to pass on, so it opens
    // the contacts without a query.
    bar.searchIcon = [this] { openPage(kContactsPage); };
    bar.guide = [this] { openPage(QStringLiteral("userguide")); };
    bar.teamChat = [this] { openPage(kTeamChatPage); };
    bar.notifications = [this] { openPage(QStringLiteral("notifications")); };
    bar.avatar = [this] { openPage(QStringLiteral("settings")); };
    titleBar_ = new TitleBar(std::move(bar), column_);
    column->addWidget(titleBar_);

    body_ = new QWidget(column_);
    auto *row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    SidebarActions nav;
    nav.open = [this](const QString &pageId) { openPage(pageId); };
    nav.toggle = [this](const QString &groupId) { toggleGroup(groupId); };
    nav.settings = [this] { openPage(QStringLiteral("settings")); };
    // The coroutine starts at once and runs on by itself, so the returned task can be dropped; it
    // handles its own errors.
    nav.signOut = [this] { confirmSignOut(); };
    sidebar_ = new Sidebar(std::move(nav), body_);
    row->addWidget(sidebar_);
    pageHost_ = new QWidget(body_);
    pageHost_->setObjectName(QStringLiteral("shellPageHost"));
    pageHost_->setProperty("kind", QStringLiteral("page"));
    // A plain QWidget paints the background from the style sheet only with this attribute.
    pageHost_->setAttribute(Qt::WA_StyledBackground);
    auto *host = new QVBoxLayout(pageHost_);
    host->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pageHost_, 1);
    column->addWidget(body_, 1);

    // Created after the column and therefore stacked above it.
    drawer_ = new Drawer(this);

    teamChatRefresh_.setSingleShot(true);
    teamChatRefresh_.setInterval(kTeamChatRefreshDelayMs);
    connect(&teamChatRefresh_, &QTimer::timeout, this, [this] { refreshTeamChatUnread(); });

    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &AppShell::refresh);
    if (L10n *l10n = L10n::instance())
        connect(l10n, &L10n::changed, this, &AppShell::refresh);

    TeamChatSocket &socket = TeamChatSocket::instance();
    socket.connectToServer();
    connect(&socket, &TeamChatSocket::eventReceived, this, &AppShell::onTeamChatEvent);

    // Fills the sidebar and builds the first page before applyLayout() may move the sidebar. The
    // size is not final here; the next resize applies the layout again.
    refresh();
    applyLayout();
    refreshTeamChatUnread();
    // Comes last because it may open a page at once, which needs the bars, the host and the drawer
    // to exist.
    followDesktop();
}

AppShell::~AppShell()
{
    // The socket is shared and outlives the shell, so its connection is closed here, along with
    // the shell that opened it.
    teamChatRefresh_.stop();
    TeamChatSocket::instance().disconnectFromServer();
}

QString AppShell::teamChatUnreadPath() { return QStringLiteral("/company/team-chat/unread-count"); }

bool AppShell::isWide() const { return width() >= kWideWindow; }

bool AppShell::isDrawerOpen() const { return drawer_->isVisible(); }

void AppShell::addOverlay(QWidget *overlay)
{
    // Becomes a child of the shell and so is deleted with it at the latest. The list order is the
    // stacking order: what is added last ends up on top.
    overlay->setParent(this);
    overlay->setGeometry(rect());
    overlays_.append(overlay);
    overlay->show();
    restack();
}

void AppShell::followDesktop()
{
    DesktopIntegration *desktop = DesktopIntegration::instance();
    if (!desktop)
        return;
    const auto takeRequest = [this, desktop] {
        // The request is copied before it is cleared, and cleared before the page opens, so it is
        // carried out once. Should clearing it signal a change, this function runs again, finds
        // nothing and stops.
        if (const std::optional<QString> pageId = desktop->requestedPage()) {
            desktop->setRequestedPage(std::nullopt);
            openRequestedPage(*pageId);
        }
    };
    connect(desktop, &DesktopIntegration::requestedPageChanged, this, takeRequest);
    connect(desktop, &DesktopIntegration::unreadBadgeChanged, this,
            [this, desktop] { setNotificationsBadge(desktop->unreadBadge()); });
    // The signal reports only later changes, so the present value is read once here.
    setNotificationsBadge(desktop->unreadBadge());
    takeRequest();   // asked for before the shell was there
}

void AppShell::setNotificationsBadge(std::optional<int> count)
{
    // An empty value is kept too: it hands the badge back to the count from the bootstrap.
    notificationsBadge_ = count;
    updateNotificationsCount();
}

void AppShell::openPage(const QString &pageId)
{
    // Passing no argument drops an earlier search, so opening the contacts from the menu shows
    // them without the query. Hiding the drawer has no effect in the wide layout.
    setPage(pageId, std::nullopt);
    drawer_->hide();
}

void AppShell::globalSearch(const QString &text)
{
    const QString query = text.trimmed();
    if (query.isEmpty())
        return;
    // The query is part of the page key, so a different one builds the contacts page anew.
    setPage(kContactsPage, query);
}

void AppShell::openRequestedPage(const QString &pageId)
{
    const AppState *state = AppState::instance();
    // The request comes from outside the menus, which hide what the user may not see, so it is
    // checked here. Without a state nothing can be checked and the main page opens.
    openPage(state && app_nav::isPageAllowed(pageId, *state) ? pageId : kMainPage);
}

void AppShell::onTeamChatEvent(const QString &name, const Json &payload)
{
    // These events can change the unread count but bring no text to show, so they lead to a reload
    // and nothing else.
    static const QStringList counting = {QStringLiteral("message:read"), QStringLiteral("conversation:bump"),
                                         QStringLiteral("conversation:created"), QStringLiteral("conversation:left")};
    if (counting.contains(name)) {
        scheduleTeamChatRefresh();
        return;
    }
    if (name != u"message:new")
        return;
    scheduleTeamChatRefresh();
    const Json &inner = models::member(payload, "message");
    // The message may be wrapped or be the payload itself: {"message": {"sender_id": 5}} and
    // {"sender_id": 5} both give sender 5.
    const Json &message = inner.is_object() ? inner : payload;
    const Bootstrap *bootstrap = signedInBootstrap();
    const qint64 me = bootstrap ? bootstrap->user.id : -1;
    // No notice for one's own message or while the chat page is open. The reload of the count was
    // already scheduled above, so the badge is updated in these cases too.
    if (page_ == kTeamChatPage || models::asInt(models::member(message, "sender_id")) == me)
        return;
    showNewMessage(message);
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    column_->setGeometry(rect());
    // A hidden drawer is skipped because open() sizes it anyway.
    if (drawer_->isVisible())
        drawer_->setGeometry(rect());
    for (const auto &overlay : std::as_const(overlays_)) {
        // An overlay may have been deleted since it was added; its entry is then null.
        if (overlay)
            overlay->setGeometry(rect());
    }
    applyLayout();
}

void AppShell::setPage(const QString &pageId, std::optional<QString> argument)
{
    // Both members are set before the sync calls, which read them. Changing the page elsewhere
    // without these calls would leave the sidebar and the host behind.
    page_ = pageId;
    argument_ = std::move(argument);
    syncSidebar();
    syncPage();
}

void AppShell::toggleGroup(const QString &groupId)
{
    // removeOne() tells whether the group was listed, so one call both tests and closes it; if it
    // was not, the group is added and opens.
    if (!expanded_.removeOne(groupId))
        expanded_.append(groupId);
    syncSidebar();
}

void AppShell::onBrand()
{
    // Runs alongside and is not waited for: the main page opens at once, and new data reaches the
    // shell through the state's change signal.
    if (AppState *state = AppState::instance())
        utils::detached(state->refreshBootstrap(), "bootstrap refresh");
    expanded_.clear();
    setPage(kMainPage, std::nullopt);
}

void AppShell::onMenu()
{
    // In a narrow window the button opens the drawer and leaves the collapsed flag alone. open()
    // raises the drawer above everything, so restack() has to put the overlays back on top.
    if (!isWide()) {
        drawer_->open();
        restack();
        return;
    }
    collapsed_ = !collapsed_;
    // The rows switch to their new form before the width starts to move, so the icons or titles
    // are in place during the animation.
    syncSidebar();
    sidebar_->setTargetWidth(collapsed_ ? kSidebarCollapsedWidth : kSidebarWidth, true);
}

void AppShell::refresh()
{
    titleBar_->refresh();
    updateNotificationsCount();
    syncSidebar();
    // Runs at each state change but rebuilds the page only if its key differs, so what has been
    // typed on the page survives an update of, say, the counters.
    syncPage();
}

// The collapsed flag is kept while the window is narrow but not applied, as the drawer has room
// for the titles.
void AppShell::syncSidebar() { sidebar_->present(SidebarView{page_, expanded_, collapsed_ && isWide()}); }

void AppShell::syncPage()
{
    // Theme and language are part of the key because a page is built for both: for "dark" and "en"
    // it begins with "dark-en/", followed by the page's own key. A change in any part gives a new
    // page.
    const QString key = themeName() + QLatin1Char('-') + L10n::currentLang() + QLatin1Char('/')
                        + app_nav::pageKey(page_, argument_);
    if (pageWidget_ && key == pageKey_)
        return;
    pageKey_ = key;
    if (pageWidget_) {
        // The old page may have asked for this change from one of its own slots.
        pageHost_->layout()->removeWidget(pageWidget_);
        retire(pageWidget_);
    }
    pageWidget_ = app_nav::buildPage(page_, argument_, pageHost_);
    pageHost_->layout()->addWidget(pageWidget_);
    pageWidget_->show();
}

void AppShell::applyLayout()
{
    // Acts only when the width crosses 840 px, which keeps ordinary resizing cheap. Going from 900
    // to 800 moves the sidebar into the drawer at 250 px; going back restores 62 or 232 px, as the
    // collapsed flag says.
    const bool wide = isWide();
    const bool inDrawer = drawer_->holds(sidebar_);
    if (wide && inDrawer) {
        drawer_->hide();
        // Index 0 puts it to the left of the page, and inserting it also takes it out of the
        // drawer's panel.
        static_cast<QHBoxLayout *>(body_->layout())->insertWidget(0, sidebar_);
    } else if (!wide && !inDrawer) {
        drawer_->hold(sidebar_);
    } else {
        return;
    }
    sidebar_->setTargetWidth(wide ? (collapsed_ ? kSidebarCollapsedWidth : kSidebarWidth) : kDrawerWidth, false);
    // Changing the parent hides a widget, so it has to be made visible again.
    sidebar_->setVisible(true);
    // Needed even though the page is the same, because the row form and the logo depend on the
    // wide or narrow layout.
    syncSidebar();
}

void AppShell::restack()
{
    // The drawer is raised first and the overlays after it in the order they were added, so an
    // overlay covers an open drawer.
    if (drawer_->isVisible())
        drawer_->raise();
    for (const auto &overlay : std::as_const(overlays_)) {
        if (overlay)
            overlay->raise();
    }
}

void AppShell::updateNotificationsCount()
{
    int count = 0;
    // The desktop's count, when there is one, wins over the one delivered with the bootstrap, even
    // if it is zero. Without either the badge disappears.
    if (notificationsBadge_) {
        count = *notificationsBadge_;
    } else if (const Bootstrap *bootstrap = signedInBootstrap()) {
        count = int(models::asInt(models::member(bootstrap->counters, "unread_notifications")));
    }
    titleBar_->setNotificationsCount(count);
}

// Starting a running timer begins the delay again, so a burst of events leads to one request after
// the last of them.
void AppShell::scheduleTeamChatRefresh() { teamChatRefresh_.start(); }

void AppShell::showNewMessage(const Json &message)
{
    // A notice stays until it is dismissed, so the previous one has to go first or the new one
    // would wait behind it.
    if (SnackBar *bar = SnackBar::current(this))
        bar->dismiss();
    QString body = models::asString(models::member(message, "body"));
    // A message without text would leave only a name and a colon, so a general phrase takes its
    // place.
    if (body.isEmpty())
        body = i18n::tr("tcg.newMessage");
    // The button can be pressed long after this call, so the action checks that the shell is still
    // there.
    QPointer self(this);
    SnackBar::enqueue(this, entity_list::fullName(message, "first_name", "last_name") + QStringLiteral(": ") + body,
                      SnackAction{i18n::tr("tcg.open"), [self] {
                                      if (self)
                                          self->openPage(kTeamChatPage);
                                  }},
                      SnackBar::untilDismissed, SnackStyle{380, 2});
}

void AppShell::refreshTeamChatUnread()
{
    // Each load gets a ticket that tells later whether it is still the latest. Overlapping
    // requests are allowed; an older answer arriving late is dropped.
    unreadLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchTeamChatUnread(std::move(ticket)); },
                       "team chat unread");
}

QCoro::Task<> AppShell::fetchTeamChatUnread(utils::LatestLoad::Ticket ticket)
{
    // Taken before the first wait, while the shell is known to exist.
    QPointer self(this);
    try {
        const Json reply = co_await ApiClient::instance().get(teamChatUnreadPath(), {}, true);
        // The shell may have been deleted during the request, so this comes before any member is
        // touched. A ticket that is no longer current means a newer request will set the badge.
        if (!self || !ticket.current())
            co_return;
        teamChatUnread_ = int(models::asInt(models::member(reply, "total")));
        titleBar_->setTeamChatUnread(teamChatUnread_);
    } catch (...) {
        // The badge keeps its count; the next event or poll tries again.
    }
}

QCoro::Task<> AppShell::confirmSignOut()
{
    // The dialog can stay open for any length of time, and the shell may be gone when it is
    // answered.
    QPointer self(this);
    try {
        app_dialog::ConfirmOptions options;
        options.title = i18n::tr("settings.signOut");
        options.cancelText = i18n::tr("common.cancel");
        options.type = ConfirmType::danger;
        const bool confirmed = co_await app_dialog::showAppConfirm(this, i18n::tr("settings.signOutConfirm"),
                                                                   i18n::tr("settings.signOut"), options);
        // Cancelling ends here with nothing changed. After the logout below the function touches
        // no member, since the shell may have been replaced by then.
        if (!self || !confirmed)
            co_return;
        // The root view replaces the shell once the status changes.
        if (AppState *state = AppState::instance())
            co_await state->logout();
    } catch (const std::exception &e) {
        // The failure is only logged, and the task still ends normally.
        qWarning("sign-out failed: %s", e.what());
    }
}
