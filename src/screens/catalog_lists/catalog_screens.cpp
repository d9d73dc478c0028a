/*
 * Supplies colour parsing, a confirmed delete and category loading to the list pages, and
 * implements the colour picker field. Colour text passes through two gates: hexColor() reads a
 * value for painting and falls back when it cannot, while normalHex() accepts looser typing and
 * gives one fixed spelling. A delete runs from confirmAndDelete() through confirmDelete() to
 * deleteAt(), which reports success through a flag in the first coroutine's frame. The picker
 * announces a choice through `changed` but leaves its own colour alone until setColor() is called.
 */
#include "screens/catalog_lists/catalog_screens.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/flow_layout.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/snack_bar.h"
#include "widgets/app_dialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int kSwatch = 26;

const QRegularExpression &hexRe()
{
    // Compiled once, at the first call. The "#" is optional in this pattern, so a caller that
    // needs it must test for it.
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
        // The 2-pixel ring is drawn 1 pixel in, so it covers pixels 0 to 2 from the edge. The disc
        // starts at 4, leaving a 2-pixel gap and a disc 18 pixels wide in the 26-pixel swatch. An
        // unringed swatch uses a transparent pen, so the disc keeps its size.
        p.setPen(QPen(ringed_ ? T::text : QColor(Qt::transparent), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.setPen(Qt::NoPen);
        p.setBrush(catalog_screens::hexColor(color_));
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
        // Half a pixel of inset keeps the 1-pixel outline inside the widget instead of cutting it
        // at the edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor color_;
};

} // namespace

namespace catalog_screens {

QColor hexColor(const QString &value, std::optional<QColor> fallback)
{
    bool ok = false;
    // The length and "#" tests narrow the pattern, which by itself would take six bare digits or a
    // line break at the end. `ok` stays false when a test fails, so black, "#000000", is still
    // told apart from an unreadable value.
    const uint rgb = value.size() == 7 && value.startsWith(u'#') && hexRe().match(value).hasMatch()
                         ? value.mid(1).toUInt(&ok, 16)
                         : 0;
    if (ok)
        return QColor::fromRgb(QRgb(0xFF000000u + rgb));
    return fallback.value_or(T::accent);
}

QColor hexColor(const Json &value, std::optional<QColor> fallback)
{
    // Null, numbers and other non-strings become an empty text, which leads to the fallback.
    return hexColor(value.is_string() ? models::asString(value) : QString(), fallback);
}

std::optional<QString> normalHex(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!hexRe().match(trimmed).hasMatch())
        return std::nullopt;
    // " 3b82f6 " and "#3b82f6" both give "#3B82F6".
    return trimmed.startsWith(u'#') ? trimmed.toUpper() : u'#' + trimmed.toUpper();
}

void apiError(QWidget *context, const QString &message)
{
    if (context)
        SnackBar::enqueue(context, message);
}

// The message and the action are taken by value so that they live in this coroutine's frame while
// the dialog is open.
QCoro::Task<> confirmDelete(QWidget *context, QString message, std::function<QCoro::Task<>()> action)
{
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr("common.delete") + u'?';
    options.cancelText = i18n::tr("common.cancel");
    options.type = ConfirmType::danger;
    const bool confirmed = co_await app_dialog::showAppConfirm(context, message, i18n::tr("common.delete"), options);
    if (confirmed)
        co_await action();
}

namespace {

// The delete itself; the snack bar goes to the window the page was in.
QCoro::Task<> deleteAt(QPointer<QWidget> page, QString path, bool *deleted)
{
    std::optional<QString> failure;
    try {
        co_await ApiClient::instance().del(path);
        *deleted = true;
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    if (failure)
        apiError(page, *failure);
}

} // namespace

QCoro::Task<bool> confirmAndDelete(QWidget *context, QString message, QString path)
{
    const QPointer<QWidget> page(context);
    bool deleted = false;
    // The pointer refers to a local of this coroutine; it stays valid because the whole chain is
    // awaited below. Detaching the action would leave it dangling.
    bool *flag = &deleted;
    const std::function<QCoro::Task<>()> action = [page, path, flag] { return deleteAt(page, path, flag); };
    co_await confirmDelete(context, message, action);
    // Cancelling, a failed request and a page that went away in the meantime all give false, so
    // true also means `context` still exists.
    co_return deleted && page;
}

QCoro::Task<QList<Json>> loadRows()
{
    QList<Json> rows;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/products/categories"));
        for (const Json &row : models::optionalList(reply, "data")) {
            if (row.is_object())
                rows.append(row);
        }
    } catch (const std::exception &) {
        // Rows gathered before an exception are dropped too, so a caller gets the full list or
        // none.
        rows.clear();
    }
    co_return rows;
}

} // namespace catalog_screens

ColorPickerField::ColorPickerField(QString color, QStringList presets, QWidget *parent)
    : QWidget(parent), color_(std::move(color)), presets_(std::move(presets))
{
    setObjectName(QStringLiteral("colorPickerField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *swatchBox = new QWidget;
    auto *flow = new FlowLayout(swatchBox, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &preset : presets_) {
        auto *swatch = new Swatch(preset, swatchBox);
        connect(swatch, &QAbstractButton::clicked, this, [this, preset] { pick(preset); });
        flow->addWidget(swatch);
        swatches_.append(swatch);
    }
    column->addWidget(swatchBox);

    auto *fieldRow = new QWidget;
    auto *line = new QHBoxLayout(fieldRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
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
    // textEdited fires for the user's typing but not for setText(), so pick() announces a preset
    // once and not twice.
    connect(hexCtrl_, &QLineEdit::textEdited, this, &ColorPickerField::typed);
    showColor();
}

void ColorPickerField::setColor(const QString &color)
{
    // The text field is left alone: rewriting it here would change the text under the user's
    // cursor. Typing "3b82f6" announces "#3B82F6" while the field keeps what was typed.
    color_ = color;
    showColor();
}

void ColorPickerField::pick(const QString &preset)
{
    hexCtrl_->setText(preset);
    Q_EMIT changed(preset);
}

void ColorPickerField::typed(const QString &text)
{
    // Half-typed text announces nothing, so the caller keeps the last accepted colour until six
    // digits are present.
    if (const std::optional<QString> hex = catalog_screens::normalHex(text))
        Q_EMIT changed(*hex);
}

void ColorPickerField::showColor()
{
    for (QWidget *w : std::as_const(swatches_)) {
        // The cast holds because the constructor appends nothing but Swatch objects to this list.
        auto *swatch = static_cast<Swatch *>(w);
        // Letter case is ignored, so a stored "#3b82f6" still rings the preset "#3B82F6".
        swatch->setRinged(swatch->color().compare(color_, Qt::CaseInsensitive) == 0);
    }
    static_cast<Preview *>(preview_)->setColor(catalog_screens::hexColor(color_, T::muted));
}
