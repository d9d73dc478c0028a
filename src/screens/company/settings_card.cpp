/*
 * Builds the common parts of the company settings cards: the titled frame, the switch rows, the
 * scrolling page and the way a changed value is saved. A row reports clicks only, so setting its
 * value from code does not emit its toggled signal. SettingsBinding passes values through
 * saveCompanySettings() to the settings area, which is awaited, and a failure goes to the snack
 * bar. When the area reports one of the binding's keys as reverted, the card's reread function
 * runs.
 */
#include "screens/company/settings_card.h"

#include "areas/company/company_settings_area.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/glyph.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "ui/switch_toggle.h"
#include "utils/detached.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QScrollArea>
#include <QVBoxLayout>

SettingsCard::SettingsCard(const QString &objectName, const QString &icon, const QString &title,
                           const QString &subtitle, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    setProperty("kind", QStringLiteral("card"));
    auto *column = ui::paddedColumn(this, {18, 18, 18, 18}, 0);
    auto *titleRow = ui::rowIn(column, 10);
    titleRow->addWidget(new Glyph(icon, 18, &T::accent));
    QLabel *heading = plainLabel(title, 14.5, QFont::Bold);
    heading->setObjectName(objectName + QStringLiteral("Title"));
    heading->setWordWrap(true);
    titleRow->addWidget(heading, 1);
    titleRowEnd_ = ui::addSlot(titleRow);
    if (!subtitle.trimmed().isEmpty()) {
        column->addSpacing(6);
        QLabel *line = mutedLabel(subtitle, 12);
        line->setObjectName(objectName + QStringLiteral("Subtitle"));
        line->setWordWrap(true);
        column->addWidget(line);
    }
    column->addSpacing(12);
    body_ = ui::bareColumn(nullptr, 8);
    column->addLayout(body_);
}

void SettingsCard::setTrailing(QWidget *trailing) { titleRowEnd_->addWidget(trailing); }

namespace {

constexpr int kRowRadius = 8;
// How much of an off row shows through its veil.
constexpr double kOffOpacity = 0.55;

// Lies over a row that is off and fades it towards the row's fill: the look of
// an opacity effect without one (an effect per row renders each row apart).
class RowVeil final : public QWidget
{
public:
    // Mouse clicks pass through to the switch underneath; otherwise a row that is off could not be
    // switched on with the mouse.
    explicit RowVeil(QWidget *row) : QWidget(row) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The veil has the row's own fill colour at 1 - 0.55 = 0.45 opacity, so what lies under it
        // keeps 55% of its contrast.
        p.setBrush(theme::withOpacity(T::bg, 1.0 - kOffOpacity));
        p.drawRoundedRect(QRectF(rect()), kRowRadius, kRowRadius);
    }
};

} // namespace

ToggleRow::ToggleRow(const QString &objectName, const QString &label, bool value, bool enabled, int width,
                     QWidget *leading, QWidget *trailing, QWidget *parent)
    : QFrame(parent), toggle_(new SwitchToggle(QString())), veil_(new RowVeil(this))
{
    setObjectName(objectName);
    setFixedWidth(width);
    auto *line = ui::paddedRow(this, {10, 4, 4, 4}, 8);
    if (leading)
        line->addWidget(leading);
    // In the text colour of the application's sheet: no sheet of its own.
    auto *text = new ElidedLabel(label);
    text->setFont(theme::font(12.5));
    // An ignored width lets the label shrink and elide instead of pushing the switch out of the
    // fixed row width.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    text->setObjectName(objectName + QStringLiteral("Label"));
    line->addWidget(text, 1);
    if (trailing)
        line->addWidget(trailing);
    toggle_->setObjectName(objectName + QStringLiteral("Switch"));
    toggle_->setAccessibleName(label);
    toggle_->setChecked(value);
    toggle_->setEnabled(enabled);
    line->addWidget(toggle_);
    // The veil was made before the other children, so it must be raised to lie over them.
    veil_->raise();
    fade();
    // Uses clicked, which setChecked() does not emit, so setValue() sends no toggled. The veil is
    // updated first, so a receiver finds faded() in step with value().
    connect(toggle_, &QCheckBox::clicked, this, [this](bool on) {
        fade();
        Q_EMIT toggled(on);
    });
}

bool ToggleRow::value() const { return toggle_->isChecked(); }

void ToggleRow::setValue(bool value)
{
    toggle_->setChecked(value);
    fade();
}

// Asks for the hidden flag instead of isVisible(), which would be false for a veil whose row is
// not on screen yet.
bool ToggleRow::faded() const { return !veil_->isHidden(); }

void ToggleRow::fade() { veil_->setVisible(!toggle_->isChecked()); }

void ToggleRow::paintEvent(QPaintEvent *)
{
    // Painted, not a style sheet of its own: a page holds a hundred of these.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(T::border, 1));
    p.setBrush(T::bg);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
}

void ToggleRow::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // No layout manages the veil, so it follows the row's size here.
    veil_->setGeometry(rect());
}

SwitchListRow::SwitchListRow(const QString &objectName, const QString &title, const QString &description, bool value,
                             bool enabled, QWidget *parent)
    : QWidget(parent), toggle_(new SwitchToggle(QString()))
{
    setObjectName(objectName);
    auto *line = ui::paddedRow(this, {0, 4, 0, 4}, 12);
    auto *texts = ui::columnIn(line, 2, 1);
    QLabel *heading = wrappedLabel(title, 13.5, QFont::Medium);
    heading->setObjectName(objectName + QStringLiteral("Title"));
    texts->addWidget(heading);
    QLabel *hint = mutedLabel(description, 11.5);
    hint->setObjectName(objectName + QStringLiteral("Description"));
    hint->setWordWrap(true);
    hint->setVisible(!description.isEmpty());
    texts->addWidget(hint);
    toggle_->setObjectName(objectName + QStringLiteral("Switch"));
    toggle_->setAccessibleName(title);
    toggle_->setAccessibleDescription(description);
    toggle_->setChecked(value);
    toggle_->setEnabled(enabled);
    line->addWidget(toggle_, 0, Qt::AlignVCenter);
    connect(toggle_, &QCheckBox::clicked, this, &SwitchListRow::toggled);
}

bool SwitchListRow::value() const { return toggle_->isChecked(); }

void SwitchListRow::setValue(bool value) { toggle_->setChecked(value); }

namespace company_settings_cards {

PageColumn pageColumn(const QString &scrollName, int spacing)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *column = ui::paddedColumn(page, {20, 14, 20, 88}, spacing);
    // The layout is set on the page first, as QScrollArea needs. The scroll area takes over the
    // page but has no parent itself, so the caller must give it one.
    scroll->setWidget(page);
    return {scroll, column};
}

QCoro::Task<bool> saveCompanySettings(QWidget *card, CompanySettingsArea *area, QList<std::pair<QString, Json>> values)
{
    // Card and area may both be destroyed while the save is running, so they are held as
    // QPointers. With the area already gone the answer is false and nothing is sent.
    const QPointer<QWidget> shown(card);
    const QPointer<CompanySettingsArea> settings(area);
    if (!settings)
        co_return false;
    const SettingSave saved = co_await settings->saveSettings(card->objectName(), std::move(values));
    // If the card is gone the failure goes unshown, but the result still tells whether the values
    // were stored.
    if (saved.failure && shown)
        SnackBar::enqueue(shown, *saved.failure);
    co_return saved.stored;
}

} // namespace company_settings_cards

// The area must not be null, as its settings are read at once. Being a child of the card, the
// binding is destroyed with it, which also ends the connection, so reread is not called after
// that.
SettingsBinding::SettingsBinding(CompanySettingsArea *area, bool canManage, QWidget *card, QStringList keys,
                                 std::function<void()> reread)
    : QObject(card), area_(area), settings_(area->settings()), canManage_(canManage), card_(card)
{
    connect(area, &CompanySettingsArea::settingReverted, this,
            [keys = std::move(keys), reread = std::move(reread)](const QString &key) {
                if (keys.contains(key))
                    reread();
            });
}

const Json &SettingsBinding::at(const char *key) const { return models::member(*settings_, key); }

QCoro::Task<bool> SettingsBinding::save(QString key, Json value) const
{
    QList<std::pair<QString, Json>> values;
    values.append({std::move(key), std::move(value)});
    return save(std::move(values));
}

QCoro::Task<bool> SettingsBinding::save(QList<std::pair<QString, Json>> values) const
{
    return company_settings_cards::saveCompanySettings(card_, area_.data(), std::move(values));
}

void SettingsBinding::startSave(QString key, Json value) const
{
    QList<std::pair<QString, Json>> values;
    values.append({std::move(key), std::move(value)});
    startSave(std::move(values));
}

void SettingsBinding::startSave(QList<std::pair<QString, Json>> values) const
{
    QCoro::Task<bool> running = save(std::move(values));
    // The task is a parameter of the lambda, not a capture: a coroutine keeps its parameters in
    // its own frame, while captures die with the temporary lambda at the end of this statement.
    // The boolean is dropped, since reporting a failure is left to saveCompanySettings().
    utils::detached([](QCoro::Task<bool> saving) -> QCoro::Task<> { co_await std::move(saving); }(std::move(running)),
                    "company setting");
}
