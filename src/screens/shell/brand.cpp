/*
 * Builds the contents of a title-bar button from the current flavor and app state. The constructor
 * only prepares an empty row, so nothing shows until refresh() has run; a later call empties the
 * row and fills it again. The main flavor gets a painted wordmark, the partner flavor a logo from
 * logoBox() and a text label. The button itself paints only the hover and press feedback behind
 * these children.
 */
#include "screens/shell/brand.h"

#include "areas/session/sign_in_requests.h"
#include "config/flavor.h"
#include "screens/shell/shell_parts.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/brand_mark.h"
#include "ui/hover_feedback.h"
#include "ui/network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace shell {

namespace {

// The service's web domain: the partner title while no partner name is
// stored, and (after the product word) the ending of the wordmark.
const QString kProductWord = QStringLiteral("kelo");

// The main flavor's wordmark: the product word in the accent, the domain
// ending in green.
class Wordmark final : public QWidget
{
public:
    explicit Wordmark(QWidget *parent = nullptr) : QWidget(parent)
    {
        // Lets clicks and hover reach the Brand button underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override
    {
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
        // Centres the text's ascent and descent: at height 40, ascent 25 and descent 7 the
        // baseline is 29, leaving 4 pixels above and below.
        const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
        p.setPen(T::accent);
        p.drawText(0, baseline, kProductWord);
        p.setPen(palette::green);
        p.drawText(metrics.horizontalAdvance(kProductWord), baseline, ending());
    }

private:
    static QFont font26() { return theme::font(26, QFont::ExtraBold); }
    // Keeps the dot, so the two parts join without a separator.
    static QString ending() { return FlavorConfig::webDomain.mid(FlavorConfig::webDomain.indexOf(QLatin1Char('.'))); }
};

} // namespace

Brand::Brand(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("shellBrand"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(theme::clickCursor(true));
    row_ = ui::paddedRow(this, {4, 4, 4, 4}, 8);
}

void Brand::refresh()
{
    // takeAt() hands over the layout item but leaves its widget alive, so each needs its own
    // disposal; the widget is read before the item is deleted.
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
    // A null app state, a missing name and an empty name all lead to the domain.
    const QString title = name && !name->isEmpty() ? *name : FlavorConfig::webDomain;
    row_->addWidget(logoBox(logo.value_or(QString()), title));
    auto *label = new QLabel(title, this);
    // Markup in a partner name is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme::font(13, QFont::Bold));
    row_->addWidget(label);
    setAccessibleName(label->text());
}

void Brand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    HoverFeedback::paint(p, shape, T::text, underMouse(), isDown());
}

QWidget *Brand::logoBox(const QString &url, const QString &title)
{
    auto *fallback = new QLabel;
    fallback->setFixedSize(24, 24);
    // Expanding fills both sides: a 100 by 50 mark becomes 48 by 24, and the fixed label cuts off
    // the excess.
    if (const QPixmap brand = ui::brandMark(); !brand.isNull())
        fallback->setPixmap(brand.scaled(24, 24, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    if (url.isEmpty()) {
        // The label was created without a parent; with no image to take it as fallback, the button
        // must own it.
        fallback->setParent(this);
        return fallback;
    }
    NetworkImageOptions options;
    options.radius = 6;
    options.description = title;
    auto *image = new NetworkImage(QUrl(session::publicUrl(url)), QSize(24, 24), options, this);
    image->setFallback(fallback);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    return image;
}

} // namespace shell
