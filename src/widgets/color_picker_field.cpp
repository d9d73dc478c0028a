/*
 * Lets the user choose a colour from preset swatches or by typing six hexadecimal digits. Clicks
 * and typing only emit changed; the stored colour, the ring and the preview move when setColor is
 * called, so the owner has to answer the signal with it. The functions in color_picker do the
 * parsing: hexColor turns a stored value into a paintable colour with a fallback, and normalHex
 * turns typed text into the "#RRGGBB" form.
 */
#include "widgets/color_picker_field.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int kSwatch = 26;

// Accepts the digits with or without "#"; callers that need the sign check for it themselves. The
// expression is built once, on first use.
const QRegularExpression &hexRe()
{
    static const QRegularExpression re(QStringLiteral("^#?[0-9a-fA-F]{6}$"));
    return re;
}

// A round swatch of one colour, ringed when it is the chosen one.
class Swatch final : public QAbstractButton
{
public:
    Swatch(QString color, QWidget *parent) : QAbstractButton(parent), color_(std::move(color))
    {
        setObjectName(QStringLiteral("colorSwatch"));
        setAccessibleName(color_);
        setToolTip(ui::plainToolTip(color_));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kSwatch, kSwatch);
    }
    QString color() const { return color_; }
    bool ringed() const { return ringed_; }
    void setRinged(bool ringed)
    {
        ringed_ = ringed;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring's 2 px pen is centred 1 px in, so it covers the outer 2 px. The disc starts at
        // 4, which leaves a 2 px gap and a disc 18 px across in the 26 px swatch.
        p.setPen(QPen(ringed_ ? T::text : QColor(Qt::transparent), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.setPen(Qt::NoPen);
        p.setBrush(color_picker::hexColor(color_));
        p.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
    }

private:
    QString color_;
    bool ringed_ = false;
};

// The small round preview in front of the hexadecimal text.
class Preview final : public QWidget
{
public:
    explicit Preview(QWidget *parent) : QWidget(parent) { setFixedSize(18, 18); }
    void setColor(QColor color)
    {
        color_ = color;
        update();
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(T::border, 1));
        p.setBrush(color_);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor color_;
};

} // namespace

namespace color_picker {

// Strict about the form: "#22C55E" is read as a colour, while "22C55E", a short form or an empty
// string gives the fallback, or the accent colour if none was passed.
QColor hexColor(const QString &value, std::optional<QColor> fallback)
{
    bool ok = false;
    const uint rgb = value.size() == 7 && value.startsWith(u'#') && hexRe().match(value).hasMatch()
                         ? value.mid(1).toUInt(&ok, 16)
                         : 0;
    if (ok)
        return QColor::fromRgb(QRgb(0xFF000000u + rgb));
    return fallback.value_or(T::accent);
}

// A missing value becomes an empty string, which fails the length check and so ends in the
// fallback.
QColor hexColor(const std::optional<QString> &value, std::optional<QColor> fallback)
{
    return hexColor(value.value_or(QString()), fallback);
}

// Surrounding blanks are dropped, letters raised and a missing "#" added: " 22c55e " becomes
// "#22C55E". Anything but six digits gives nullopt.
std::optional<QString> normalHex(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!hexRe().match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.startsWith(u'#') ? trimmed.toUpper() : u'#' + trimmed.toUpper();
}

} // namespace color_picker

ColorPickerField::ColorPickerField(QString color, QStringList presets, QWidget *parent)
    : QWidget(parent), color_(std::move(color)), presets_(std::move(presets))
{
    setObjectName(QStringLiteral("colorPickerField"));
    auto *column = ui::bareColumn(this, 10);
    auto *swatchBox = new QWidget;
    auto *flow = ui::paddedFlow(swatchBox, {}, 6, 6);
    for (const QString &preset : presets_) {
        auto *swatch = new Swatch(preset, swatchBox);
        connect(swatch, &QAbstractButton::clicked, this, [this, preset] { pick(preset); });
        flow->addWidget(swatch);
        // The list holds plain QWidget pointers that showColor casts back to Swatch, so nothing
        // else may be appended to it.
        swatches_.append(swatch);
    }
    column->addWidget(swatchBox);

    auto *fieldRow = new QWidget;
    auto *line = ui::bareRow(fieldRow, 8);
    auto *preview = new Preview(fieldRow);
    preview->setObjectName(QStringLiteral("colorPreview"));
    preview_ = preview;
    line->addWidget(preview_);
    hexCtrl_ = new QLineEdit(color_);
    hexCtrl_->setObjectName(QStringLiteral("colorHex"));
    hexCtrl_->setPlaceholderText(QStringLiteral("#RRGGBB"));
    line->addWidget(hexCtrl_, 1);
    column->addWidget(ui::labeled(i18n::tr("m2.customColor"), fieldRow));
    hexCtrl_->setAccessibleName(i18n::tr("m2.customColor"));
    connect(hexCtrl_, &QLineEdit::textEdited, this, &ColorPickerField::typed);
    // Must come last, as it uses the swatches and the preview made above.
    showColor();
}

// Emits nothing, so answering changed with it cannot loop. The text field is left as it is, which
// keeps the user's typing and cursor undisturbed.
void ColorPickerField::setColor(const QString &color)
{
    color_ = color;
    showColor();
}

void ColorPickerField::pick(const QString &preset)
{
    // setText does not raise textEdited, so typed is not run and changed goes out once, with the
    // preset exactly as it was given.
    hexCtrl_->setText(preset);
    Q_EMIT changed(preset);
    Q_EMIT presetPicked(preset);
}

void ColorPickerField::typed(const QString &text)
{
    // Unfinished input such as "#22C5" emits nothing, and the last accepted colour stays.
    if (const std::optional<QString> hex = color_picker::normalHex(text))
        Q_EMIT changed(*hex);
}

void ColorPickerField::showColor()
{
    for (QWidget *w : std::as_const(swatches_)) {
        auto *swatch = static_cast<Swatch *>(w);
        // Compared as text without regard to case, so "#22c55e" rings "#22C55E", but a value
        // lacking the "#" rings neither.
        swatch->setRinged(swatch->color().compare(color_, Qt::CaseInsensitive) == 0);
    }
    // An unreadable colour previews as muted here, not as the accent that hexColor falls back to
    // by default.
    static_cast<Preview *>(preview_)->setColor(color_picker::hexColor(color_, T::muted));
}
