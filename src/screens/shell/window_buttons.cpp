/*
 * Draws the minimise, maximise and close buttons and applies them to the top-level window that
 * holds them. The buttons paint themselves, background, glyph and focus frame, while the enclosing
 * row connects their clicks. The close button gets its accessible name in refresh(), which
 * therefore has to run once after construction.
 */
#include "screens/shell/window_buttons.h"

#include "i18n/i18n.h"
#include "screens/shell/shell_parts.h"
#include "theme.h"
#include "ui/icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <optional>

namespace shell {

namespace {

// One of the three window buttons.
class WinBtn final : public QAbstractButton
{
public:
    WinBtn(QString icon, int iconSize, std::optional<QColor> hoverColor, const QString &objectName,
           QWidget *parent = nullptr)
        : QAbstractButton(parent), icon_(std::move(icon)), iconSize_(iconSize), hoverColor_(hoverColor)
    {
        setObjectName(objectName);
        setFixedSize(42, kTitleBarHeight);
        // Makes Qt repaint the button when the pointer enters or leaves, which the hover colours
        // depend on.
        setAttribute(Qt::WA_Hover);
        // Tab reaches the button, but a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // isDown() adds the press by keyboard, when the pointer may be elsewhere.
        const bool hovered = underMouse() || isDown();
        if (hovered) {
            const QColor dimmed = T::isDark ? QColor::fromRgbF(1, 1, 1, 0.16f) : QColor::fromRgbF(0, 0, 0, 0.10f);
            p.fillRect(rect(), hoverColor_.value_or(dimmed));
        }
        // White is used only over a button's own hover colour. Over the dimmed background the
        // normal text colour stays readable in light and dark themes.
        const QColor color = hovered ? (hoverColor_ ? QColor(Qt::white) : T::text) : T::muted;
        // Centres the glyph: a 15 pixel icon in the 42 pixel width starts at (42 - 15) / 2.0 =
        // 13.5. Dividing by 2.0 keeps the half pixel.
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

} // namespace

WindowButtons::WindowButtons(QWidget *parent) : QWidget(parent)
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
    connect(minimize, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(maximize, &QAbstractButton::clicked, this, [this] { toggleMaximized(this); });
    // Closing goes through the window, which may hide itself to the tray.
    connect(close, &QAbstractButton::clicked, this, [this] { window()->close(); });
    // The casts give the list one element type, since close_ is already a plain QWidget pointer.
    for (QWidget *button : {static_cast<QWidget *>(minimize), static_cast<QWidget *>(maximize), close_})
        row->addWidget(button);
}

void WindowButtons::refresh() { close_->setAccessibleName(i18n::tr("common.close")); }

} // namespace shell
