/*
 * Builds the frame shared by signed-out screens: a window title bar above a gradient backdrop,
 * with a scrolling, centred card whose layout is kept in cardLayout_ for a page's own widgets. It
 * also supplies the parts for such a card: captioned fields with validation, an error box and
 * language pills. A page starts listening to L10n and AppState through followLanguageAndBranding,
 * and their change signals then drive its texts and branding. Logos arrive asynchronously from the
 * shared ImageCache, so each logo widget compares the URL of an answer with the one it currently
 * wants.
 */
#include "screens/sign_in/signed_out_page.h"

#include "api/api_exception.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/brand_mark.h"
#include "ui/field_icons.h"
#include "ui/focus_ring.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "widgets/lang_flag.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

namespace {

const QColor kBackdropStart(0x1B2233);
const QColor kBackdropEnd(0x231B33);
const QColor kBackdropFixedMiddle(0x15171D);
constexpr int kCardMaxWidth = 400;

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// The brand mark of the title bar: the application icon, rounded.
class BrandMark final : public QWidget
{
public:
    explicit BrandMark(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(20, 20);
        setAccessibleName(QStringLiteral("KELO"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // The clip must be set before the pixmap is drawn, because it is what rounds the corners
        // of the square icon.
        clip.addRoundedRect(QRectF(rect()), 5, 5);
        p.setClipPath(clip);
        p.drawPixmap(rect(), ui::brandMark());
    }
};

// Paints the signed-out backdrop: a diagonal gradient through three colours.
class GradientBackdrop final : public QWidget
{
public:
    GradientBackdrop(signed_out::SignedOutPage::Backdrop backdrop, QWidget *parent)
        : QWidget(parent), backdrop_(backdrop)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, kBackdropStart);
        // The themed middle colour is read at each paint, so a repaint after a theme change picks
        // up the new T::bg; the other backdrop keeps its constant.
        gradient.setColorAt(0.5, backdrop_ == signed_out::SignedOutPage::Backdrop::themed ? T::bg
                                                                                             : kBackdropFixedMiddle);
        gradient.setColorAt(1, kBackdropEnd);
        p.fillRect(rect(), gradient);
    }

private:
    signed_out::SignedOutPage::Backdrop backdrop_;
};

} // namespace

namespace signed_out {

// Converts a pixel size to the point size theme::font gives it, as style sheet text.
// QString::number ignores the locale, so the decimal separator stays a dot, as style sheets
// require.
QString pointSize(double px) { return QString::number(theme::font(px).pointSizeF(), 'g', 6) + QStringLiteral("pt"); }

QLabel *errorLine(const QString &objectName, double px, QWidget *parent)
{
    QLabel *label = namedLabel(objectName, px, QFont::Normal, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::red.name()));
    label->hide();
    return label;
}

// Rethrows the exception being handled to find its type, which lets callers share one catch (...)
// block. Call it only while a handler is active: a bare throw without a current exception ends the
// program through std::terminate.
QString caughtFailureText()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return api::failureText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void toggleMaximize(QWidget *window)
{
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

// Takes over the fallback widget, which must not be null and must already have its size, because
// it is centred here once and not moved again. A 20 px mark in a 20 px box lands at 0, 0.
PartnerLogo::PartnerLogo(QSize box, QSize logo, QWidget *fallback, QWidget *parent)
    : QWidget(parent), logo_(logo), fallback_(fallback)
{
    setFixedSize(box);
    fallback_->setParent(this);
    fallback_->move((box.width() - fallback_->width()) / 2, (box.height() - fallback_->height()) / 2);
    ImageCache &cache = ImageCache::instance();
    // The cache is shared, so its signals also report images requested elsewhere. Comparing with
    // url_ filters those out, along with late answers for a logo that has since been replaced.
    connect(&cache, &ImageCache::loaded, this, [this](const QUrl &url, const QImage &image) {
        if (url == url_)
            display(image);
    });
    connect(&cache, &ImageCache::failed, this, [this](const QUrl &url) {
        if (url == url_)
            display(QImage());
    });
}

// Shows a cached image at once and otherwise starts a load whose result comes back through the
// signals connected in the constructor. Setting the same address again does nothing, so a repeated
// branding refresh neither flickers nor reloads.
void PartnerLogo::setUrl(const QString &text)
{
    const QUrl url(text.trimmed());
    if (url == url_)
        return;
    // Stored before the load starts, since the signal handlers accept only answers that match
    // url_.
    url_ = url;
    if (url_.isEmpty())
        return display(QImage());
    ImageCache &cache = ImageCache::instance();
    if (const auto image = cache.cached(url_))
        return display(*image);
    // Nothing while the logo loads; the fallback only when there is none.
    image_ = QImage();
    fallback_->hide();
    update();
    cache.load(url_);
}

void PartnerLogo::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fits the image into logo_ without distortion, enlarging small ones too. For a 200 x 100
    // image, an 18 x 18 logo and a 20 x 20 box, this gives 18 x 9, drawn at 1, 5.
    const QSize scaled = image_.size().scaled(logo_, Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), image_);
}

// A null image stands for "no logo" and brings the fallback back, so an empty address and a failed
// load end in the same state.
void PartnerLogo::display(const QImage &image)
{
    image_ = image;
    fallback_->setVisible(image.isNull());
    update();
}


TitleBar::TitleBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("signedOutTitleBar"));
    setProperty("kind", QStringLiteral("sidebar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(36);
    auto *row = ui::paddedRow(this, {10, 0, 6, 0}, 8);
    leading_ = new PartnerLogo(QSize(20, 20), QSize(18, 18), new BrandMark, this);
    leading_->setObjectName(QStringLiteral("titleBarLogo"));
    title_ = namedLabel(QStringLiteral("titleBarTitle"), 12, QFont::Bold, this);
    title_->hide();
    row->addWidget(leading_);
    row->addWidget(title_);
    row->addStretch();

    struct WindowButton {
        const char *name;
        const char *icon;
        int size;
        QString accessibleName;
        std::function<void(QWidget *)> act;
    };
    // The table lives only during construction; each click handler below therefore copies its
    // action instead of referring to the entry.
    const WindowButton buttons[] = {
        {"titleBarMinimize", "remove", 15, i18n::tr("window.minimize"), [](QWidget *w) { w->showMinimized(); }},
        {"titleBarMaximize", "crop_square", 13, i18n::tr("window.maximize"), toggleMaximize},
        {"titleBarClose", "close", 15, i18n::tr("common.close"), [](QWidget *w) { w->close(); }},
    };
    for (const WindowButton &entry : buttons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setIcon(icons::icon(QString::fromLatin1(entry.icon), &T::muted));
        button->setIconSize(QSize(entry.size, entry.size));
        button->setFixedSize(30, 28);
        // Window buttons take no focus, so clicking or tabbing does not pull it out of the form.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(entry.accessibleName);
        // window() is looked up at the click, not here, because the bar may not yet sit in its
        // final top-level window while it is being built.
        connect(button, &QToolButton::clicked, this, [this, act = entry.act] { act(window()); });
        row->addWidget(button);
    }
}

void TitleBar::setLogoUrl(const QString &url) { leading_->setUrl(url); }

void TitleBar::setTitle(const QString &title)
{
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
}

// Hands dragging to the window system, which moves the window from here on. windowHandle() is null
// until the native window exists, hence the check.
void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
    }
    QFrame::mousePressEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        toggleMaximize(window());
    QFrame::mouseDoubleClickEvent(event);
}

// Connects the page to language and branding changes and applies both once. A subclass calls this
// after creating its widgets: the two hooks are virtual and run immediately, and the base
// constructor could not reach the overrides.
void SignedOutPage::followLanguageAndBranding()
{
    connect(L10n::instance(), &L10n::changed, this, &SignedOutPage::retranslate);
    connect(AppState::instance(), &AppState::changed, this, &SignedOutPage::refreshBranding);
    retranslate();
    refreshBranding();
}

void SignedOutPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus is placed when the page first appears; clearing the pointer keeps later shows from
    // moving it away from where the user left it.
    if (initialFocus_) {
        initialFocus_->setFocus(Qt::OtherFocusReason);
        initialFocus_ = nullptr;   // only the first time
    }
}

SignedOutPage::SignedOutPage(Backdrop backdrop, QWidget *parent) : QWidget(parent)
{
    auto *column = ui::bareColumn(this);
    titleBar_ = new TitleBar(this);
    column->addWidget(titleBar_);

    auto *body = new GradientBackdrop(backdrop, this);
    column->addWidget(body, 1);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(body);
    // Lets the content grow to the size of the viewport; without it the stretches around the card
    // would have no spare room to share and the card would not be centred.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    bodyLayout->addWidget(scroll);

    // The card stays centred: the stretches take what its 400 px leave over.
    auto *content = new QWidget;
    auto *centred = new QVBoxLayout(content);
    centred->setContentsMargins(24, 24, 24, 24);
    centred->addStretch(1);
    auto *row = ui::rowIn(centred);
    row->addStretch(1);
    auto *card = new QFrame(content);
    card->setObjectName(QStringLiteral("signedOutCard"));
    card->setProperty("kind", QStringLiteral("card"));
    card->setMaximumWidth(kCardMaxWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The factor 100 against 1 and 1 gives the card nearly all the width until it reaches its
    // maximum. With 852 px available it stops at 400, and the stretches split the remaining 452;
    // in a narrow window it shrinks instead.
    row->addWidget(card, 100);
    row->addStretch(1);
    centred->addStretch(1);
    scroll->setWidget(content);

    cardLayout_ = ui::paddedColumn(card, {28, 28, 28, 24}, 14);
}

// The caption, input and message share objectName as a prefix, so each can be found by name. An
// empty icon name leaves icon_ unset, which setCaption checks for.
FormField::FormField(const QString &objectName, const QString &icon, QWidget *parent) : QWidget(parent)
{
    auto *column = ui::bareColumn(this, 4);
    caption_ = namedLabel(objectName + QStringLiteral("Caption"), 12.5, QFont::Medium, this);
    caption_->setProperty("kind", QStringLiteral("muted"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(objectName);
    edit_->setFont(theme::font(14));
    if (!icon.isEmpty())
        icon_ = ui::addLeadingIcon(edit_, icon, QString());
    caption_->setBuddy(edit_);
    message_ = errorLine(objectName + QStringLiteral("Message"), 12, this);
    column->addWidget(caption_);
    column->addWidget(edit_);
    column->addWidget(message_);
}

QString FormField::text() const { return edit_->text(); }

void FormField::setCaption(const QString &caption)
{
    caption_->setText(caption);
    edit_->setAccessibleName(caption);
    if (icon_)
        icon_->setText(caption);
}

// The validator returns a translation key, empty when the input is valid; without a validator
// every input passes. The key is stored rather than its text, so retranslate can show the same
// message in another language.
bool FormField::validate()
{
    messageKey_ = validator_ ? validator_(edit_->text()) : QString();
    retranslate();
    return messageKey_.isEmpty();
}

void FormField::retranslate()
{
    message_->setText(messageKey_.isEmpty() ? QString() : i18n::tr(messageKey_));
    message_->setVisible(!messageKey_.isEmpty());
}


ErrorBox::ErrorBox(const QString &objectName, QWidget *parent) : QLabel(parent)
{
    setObjectName(objectName);
    // Plain text keeps markup characters in a message literal; a QLabel would otherwise detect and
    // render rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    hide();
    restyle();
}

void ErrorBox::setError(const QString &text)
{
    setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
}

void ErrorBox::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        restyle();
}

// Rebuilds the colours for the current theme; runs at construction and again on each style change.
void ErrorBox::restyle()
{
    // The error container of the look: the error colour, faint, with text that reads on it.
    const QColor background = theme::withOpacity(palette::red, T::isDark ? 0.18 : 0.10);
    const QColor text = T::isDark ? QColor(Qt::white) : palette::red;
    // HexArgb is needed for the background because the default name() drops the alpha, which would
    // turn the faint tint into solid red.
    const QString sheet = QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; "
                                         "padding: 10px 12px; font-size: %3; }")
                              .arg(background.name(QColor::HexArgb), text.name(), pointSize(12.5));
    // Setting a style sheet itself causes a StyleChange event, which leads back here through
    // changeEvent. The comparison ends that loop on the second pass.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

namespace {
constexpr int kFocusGap = 3;   // around a language pill, where its focus ring goes
} // namespace

LangPill::LangPill(QString code, QString nativeName, QWidget *parent)
    : QAbstractButton(parent), code_(std::move(code)), name_(std::move(nativeName)),
      look_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("langPill-") + code_);
    focus_ring::drawsOwnFocus(this);
    setCheckable(true);
    // One language of several: the pills beside it are the other choices.
    setAutoExclusive(true);
    setAccessibleName(name_);
    AccessibleControl::attachChoice(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    look_->setDuration(150);
    // shown_ is the painted degree of selection, from 0 to 1. It is separate from the checked
    // state, so the look can fade while the state has already switched.
    connect(look_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        shown_ = value.toReal();
        update();
    });
}

// Sets the checked state at once and fades the look towards it. Qt refuses to uncheck the current
// pill of an auto-exclusive group; the old pill loses its check when the new one is checked, so
// the order of calls across the pills does not matter.
void LangPill::setSelected(bool selected)
{
    setChecked(selected);
    const qreal target = selected ? 1 : 0;
    look_->stop();
    // A hidden pill jumps straight to its final look, so the first display does not start with a
    // fade.
    if (!isVisible()) {
        shown_ = target;
        update();
        return;
    }
    // Starting from the current shown_ lets a change in mid-fade turn round smoothly: a pill at
    // 0.4 goes on from 0.4.
    look_->setStartValue(shown_);
    look_->setEndValue(target);
    look_->start();
}

// Adds up left padding 10, flag 16, gap 6, name, right padding 12 and the focus margin on both
// sides: a name 50 px wide gives 100. The name is measured in DemiBold, the weight of the selected
// look, so selecting a pill does not change its size. Keep these numbers in step with paintEvent.
QSize LangPill::sizeHint() const
{
    const QFontMetrics fm(theme::font(12, QFont::DemiBold));
    return {10 + 16 + 6 + fm.horizontalAdvance(name_) + 12 + 2 * kFocusGap,
            qMax(16, fm.height()) + 12 + 2 * kFocusGap};
}

void LangPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pill leaves a margin for the focus ring, so the ring stands apart
    // from the chosen pill's accent border.
    const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7).adjusted(kFocusGap, kFocusGap, -kFocusGap, -kFocusGap);
    // Half the height makes the ends fully round. At a height of 34 the box is 34 - 1.4 - 6 = 26.6
    // high, so the radius is 13.3 and the limit of 20 does not apply.
    const qreal radius = qMin<qreal>(20, box.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    p.fillPath(shape, theme::withOpacity(T::accent, 0.10 * shown_));
    HoverFeedback::paint(p, shape, T::accent, underMouse(), isDown());
    // The border grows from 1 to 1.4 px with the selection. Half of 1.4 is the 0.7 inset of the
    // box, which keeps the outer half of the stroke inside it.
    p.setPen(QPen(mix(theme::withOpacity(T::border, 0.6), T::accent, shown_), 1 + 0.4 * shown_));
    p.drawPath(shape);

    const qreal flagTop = (height() - 16) / 2.0;
    p.drawPixmap(QPointF(kFocusGap + 10, flagTop), LangFlag::pixmap(code_, LangFlag::Shape::round, 16, devicePixelRatioF()));
    // The weight is not blended, so it switches halfway through the fade while the colours change
    // gradually.
    p.setFont(theme::font(12, shown_ >= 0.5 ? QFont::DemiBold : QFont::Normal));
    p.setPen(mix(T::text, T::accent, shown_));
    // Past the margin, 32 is the left padding 10, the flag 16 and the gap 6 from sizeHint.
    const qreal textLeft = kFocusGap + 32;
    p.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               name_);
    // The ring follows the widget's edge; widening the radius by the gap keeps its curve parallel
    // to the pill's.
    if (hasFocus())
        HoverFeedback::paintFocus(p, rect(), radius + kFocusGap);
}

// Returns a centred, wrapping row with one pill per language. A click only sets the language; the
// fade follows from L10n::changed, so a change made elsewhere updates the pills as well.
QWidget *languagePills(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("languagePills"));
    auto *outer = new QHBoxLayout(row);
    outer->setContentsMargins(0, 4, 0, 0);
    auto *box = new QWidget(row);
    auto *flow = new FlowLayout(box, 6, 6);
    outer->addStretch();
    outer->addWidget(box);
    outer->addStretch();
    QList<LangPill *> pills;
    for (const UiLanguage &language : L10n::languages()) {
        auto *pill = new LangPill(language.code, language.nativeName, box);
        flow->addWidget(pill);
        pills.append(pill);
        QObject::connect(pill, &LangPill::clicked, row, [code = language.code] {
            L10n::instance()->setLanguage(code);
        });
    }
    // Holds its own copy of the pill list, since it outlives this function. The pointers stay
    // valid because the connection ends with row, which also owns the pills through box.
    const auto sync = [pills] {
        const QString current = L10n::currentLang();
        for (LangPill *pill : pills)
            pill->setSelected(pill->code() == current);
    };
    Q_ASSERT_X(L10n::instance(), "languagePills", "the pills need the L10n instance");
    QObject::connect(L10n::instance(), &L10n::changed, row, sync);
    // Marks the current language right away, without waiting for a first change signal.
    sync();
    return row;
}

} // namespace signed_out
