/*
 * Chip draws itself and computes its own width, both from the same constants and the checked
 * state. ChipGroup makes one chip per option and puts them all in a QButtonGroup, whose exclusive
 * flag separates choice from filter mode. Options and chips are parallel lists: the same index
 * links a value to its chip. User changes are reported through selectionChanged, while setSelected
 * stays silent.
 */
#include "ui/chips.h"

#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace {
constexpr int kHeight = 32;
constexpr int kPadX = 12;
constexpr int kCheck = 18;
constexpr int kCheckGap = 6;
constexpr int kIcon = 15;

QFont labelFont() { return theme::font(12.5, QFont::Medium); }
} // namespace

Chip::Chip(QString label, bool showCheckmark, QWidget *parent)
    : QAbstractButton(parent), checkmark_(showCheckmark)
{
    setText(label);
    setCheckable(true);
    // Repaints the chip when the pointer enters or leaves, which the hover state read in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    // A reader meets a toggle button, or a radio button in an exclusive group.
    AccessibleControl::attachChoice(this);
    // The check mark changes the chip's width.
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
}

void Chip::setLeadingIcon(const QString &icon, const QColor &color)
{
    icon_ = icon;
    iconColor_ = color;
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const
{
    // Adds up the same parts that paintEvent steps x over, so the two must change together. A 50
    // px label gives 12 + 50 + 12 = 74; a shown check mark adds 24 and a leading icon 21.
    int check = checkmark_ && isChecked() ? kCheck + kCheckGap : 0;
    if (!icon_.isEmpty())
        check += kIcon + kCheckGap;
    return {kPadX + check + QFontMetrics(labelFont()).horizontalAdvance(text()) + kPadX, kHeight};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the
    // widget; at height 32 the box is 31 high with corners of 15.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(shape, isChecked() ? theme::withOpacity(T::accent, 0.22) : T::field);
    HoverFeedback::paint(p, shape, T::text, underMouse(), isDown());
    // The outline doubles as the focus mark by switching to the accent colour.
    p.setPen(QPen(hasFocus() ? T::accent : T::border, 1));
    p.drawPath(shape);

    QColor ink = T::text;
    if (!isEnabled())
        ink = theme::withOpacity(ink, 0.38);
    double x = kPadX;
    if (checkmark_ && isChecked()) {
        icons::paint(p, QRectF(x, (height() - kCheck) / 2.0, kCheck, kCheck), QStringLiteral("check"), ink);
        x += kCheck + kCheckGap;
    }
    if (!icon_.isEmpty()) {
        icons::paint(p, QRectF(x, (height() - kIcon) / 2.0, kIcon, kIcon), icon_,
                     isEnabled() ? iconColor_ : theme::withOpacity(iconColor_, 0.38));
        x += kIcon + kCheckGap;
    }
    p.setPen(ink);
    p.setFont(labelFont());
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

ChipGroup::ChipGroup(QList<ChipOption> options, Mode mode, QWidget *parent)
    : QWidget(parent), options_(std::move(options)), group_(new QButtonGroup(this))
{
    group_->setExclusive(mode == Mode::choice);
    auto *flow = new FlowLayout(this);
    // Walks the member, because the parameter has been moved from. Appending in this order keeps
    // chips_ in step with options_.
    for (const ChipOption &option : options_) {
        auto *chip = new Chip(option.label, mode == Mode::filter, this);
        group_->addButton(chip);
        flow->addWidget(chip);
        chips_.append(chip);
    }
    connect(group_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool checked) {
        // An exclusive switch toggles two chips; report it once.
        if (checked || !group_->exclusive())
            Q_EMIT selectionChanged();
    });
}

QStringList ChipGroup::selected() const
{
    QStringList values;
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        if (chips_.at(i)->isChecked())
            values.append(options_.at(i).value);
    }
    return values;
}

void ChipGroup::setSelected(const QStringList &values)
{
    // Only the group's signals are blocked; each chip still emits toggled and so updates its
    // width.
    const QSignalBlocker blocker(group_);
    const bool exclusive = group_->exclusive();
    // An exclusive group refuses to uncheck its checked button, so an empty selection could not be
    // applied with the flag on.
    group_->setExclusive(false);
    bool taken = false;
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        // In choice mode the first match in option order wins: with options a, b, c and values c,
        // b, only b is checked. Values matching no option are ignored.
        const bool on = values.contains(options_.at(i).value) && !(exclusive && taken);
        chips_.at(i)->setChecked(on);
        taken = taken || on;
    }
    group_->setExclusive(exclusive);
}

Chip *ChipGroup::chip(const QString &value) const
{
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        if (options_.at(i).value == value)
            return chips_.at(i);
    }
    return nullptr;
}
