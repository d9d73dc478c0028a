/*
 * Builds the shared look and small services of the custom-forms pages and dialogs: buttons,
 * inputs, cards, page heads, icons, labels, toasts and dialog options. The functions are stateless
 * apart from the icon table, which is filled on first use and only read afterwards. Widgets
 * created here with new get no parent, so the caller has to put them into a layout or give them an
 * owner. A change sent to the server goes through cfReport, which awaits it and hands a failure
 * text to cfToast; cfOpenUrl uses the same toast when it falls back to the clipboard.
 */
#include "screens/custom_forms/custom_forms_kit.h"

#include "i18n/i18n.h"
#include "nav/nav_icons.h"
#include "services/desktop_events.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "ui/width_grid.h"
#include "widgets/pill.h"
#include "widgets/web_preview.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The head of a page: the title block at the left, the buttons at the right,
// or below it (left-aligned) when the head is narrower than its breakpoint.
class PageHead final : public QWidget
{
public:
    // Starts in the side-by-side arrangement; resizeEvent picks the real one as soon as the widget
    // gets a size. The layouts take over the title block and the buttons, so the caller must not
    // delete them.
    PageHead(QWidget *titleBlock, const QList<QWidget *> &actions, int breakpoint) : breakpoint_(breakpoint)
    {
        setObjectName(QStringLiteral("cfPageHead"));
        row_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        row_->setContentsMargins(20, 18, 20, 0);
        row_->setSpacing(12);
        row_->addWidget(titleBlock, 1);
        // The buttons share one widget with a flow layout, so they move below the title as a group
        // and can still wrap among themselves.
        actions_ = new QWidget;
        auto *flow = ui::paddedFlow(actions_, {}, 8, 8);
        for (QWidget *action : actions)
            flow->addWidget(action);
        row_->addWidget(actions_, 0, Qt::AlignTop | Qt::AlignRight);
    }

protected:
    // Chooses the arrangement anew from the new width on every resize, so the head switches back
    // when it grows again. The stacked form wins if either the caller's breakpoint or the measured
    // room is not met.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The buttons go under the title also when on one row beside it they
        // would leave the title too little room to be read.
        constexpr int kTitleRoom = 280;
        const QMargins m = row_->contentsMargins();
        // The 12 is the row spacing of the side-by-side form and has to change together with it.
        // With 20 px margins and buttons 400 px wide this gives 20 + 280 + 12 + 400 + 20 = 732, so
        // a head 700 px wide stacks even with a breakpoint of 600.
        const int besideWidth = m.left() + kTitleRoom + 12 + actions_->layout()->sizeHint().width() + m.right();
        const bool narrow = event->size().width() < breakpoint_ || event->size().width() < besideWidth;
        row_->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        row_->setSpacing(narrow ? 10 : 12);
        // The alignment has to follow the direction: kept at the right, the buttons would sit at
        // the far edge below the title.
        row_->setAlignment(actions_, narrow ? Qt::AlignLeft : Qt::AlignTop | Qt::AlignRight);
    }

private:
    int breakpoint_;
    QBoxLayout *row_;
    QWidget *actions_;
};

// A row-like card: an optional leading widget, title over subtitle, then the trailing widgets in
// the given order. The title doubles as the accessible name, since the frame itself has no text.
class ListCard final : public QFrame
{
public:
    ListCard(QWidget *leading, const QString &title, const QString &subtitle, const QList<QWidget *> &trailing,
             const std::function<void()> &onTap)
    {
        setObjectName(QStringLiteral("cfCard"));
        setAccessibleName(title);
        auto *row = ui::paddedRow(this, {12, 10, 8, 10}, 12);
        if (leading)
            row->addWidget(leading);
        auto *texts = ui::columnIn(row, 2, 1);
        ElidedLabel *titleLine = elidedLine(title, 14, T::text, QFont::DemiBold);
        titleLine->setObjectName(QStringLiteral("cfCardTitle"));
        texts->addWidget(titleLine);
        ElidedLabel *subtitleLine = elidedLine(subtitle, 12, T::muted);
        subtitleLine->setObjectName(QStringLiteral("cfCardSubtitle"));
        texts->addWidget(subtitleLine);
        for (QWidget *piece : trailing)
            row->addWidget(piece);
        // Without a tap handler no hover feedback is attached, so a card that does nothing does
        // not look clickable.
        if (onTap)
            connect(HoverFeedback::attach(this, 10), &HoverFeedback::clicked, this, onTap);
    }
};

// Pairs a stored icon name with the glyph drawn when NavIcons has none for that name. Both are
// read as Latin-1.
struct FormIcon {
    const char *name;
    const char *glyph;
};

// The form icons in the order of the icon grid, with their Material glyphs.
constexpr FormIcon kFormIcons[] = {
    {"fa-rectangle-list", "list_alt"},     {"fa-table-list", "table_rows"},
    {"fa-clipboard-list", "assignment"},   {"fa-list-check", "checklist"},
    {"fa-building", "apartment"},          {"fa-city", "location_city"},
    {"fa-house", "home"},                  {"fa-house-chimney", "house"},
    {"fa-industry", "factory"},            {"fa-warehouse", "warehouse"},
    {"fa-helmet-safety", "engineering"},   {"fa-trowel-bricks", "foundation"},
    {"fa-screwdriver-wrench", "build"},    {"fa-hammer", "hardware"},
    {"fa-paint-roller", "format_paint"},   {"fa-user", "person_outline"},
    {"fa-users", "group"},                 {"fa-user-tie", "badge"},
    {"fa-address-book", "contacts"},       {"fa-id-card", "contact_mail"},
    {"fa-briefcase", "work_outline"},      {"fa-handshake", "handshake"},
    {"fa-file-contract", "description"},   {"fa-file-signature", "history_edu"},
    {"fa-folder-open", "folder_open"},     {"fa-car", "directions_car"},
    {"fa-truck", "local_shipping"},        {"fa-plane", "flight"},
    {"fa-ship", "directions_boat"},        {"fa-motorcycle", "two_wheeler"},
    {"fa-map-location-dot", "map"},        {"fa-location-dot", "location_on"},
    {"fa-earth-americas", "public"},       {"fa-key", "key"},
    {"fa-door-open", "meeting_room"},      {"fa-money-bill", "payments"},
    {"fa-coins", "savings"},               {"fa-credit-card", "credit_card"},
    {"fa-chart-line", "show_chart"},       {"fa-percent", "percent"},
    {"fa-box", "inventory_2"},             {"fa-boxes-stacked", "all_inbox"},
    {"fa-tag", "sell"},                    {"fa-tags", "style"},
    {"fa-barcode", "qr_code_2"},           {"fa-heart", "favorite_border"},
    {"fa-star", "star_outline"},           {"fa-bell", "notifications_none"},
    {"fa-calendar-days", "calendar_month"}, {"fa-clock", "schedule"},
    {"fa-phone", "phone"},                 {"fa-envelope", "mail_outline"},
    {"fa-camera", "photo_camera"},         {"fa-image", "image"},
    {"fa-paperclip", "attach_file"},       {"fa-stethoscope", "medical_services"},
    {"fa-pills", "medication"},            {"fa-graduation-cap", "school"},
    {"fa-book", "menu_book"},              {"fa-utensils", "restaurant"},
    {"fa-shirt", "checkroom"},             {"fa-gem", "diamond"},
    {"fa-paw", "pets"},                    {"fa-tree", "park"},
    {"fa-bolt", "bolt"},
};

// Maps icon name to glyph name for cfIcon. The local static is built once, on the first call, so a
// later change in what NavIcons returns is not picked up.
const QHash<QString, QString> &iconTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> result;
        for (const FormIcon &icon : kFormIcons) {
            const QString name = QString::fromLatin1(icon.name);
            // The sidebar draws the names it shares with the forms the same way.
            result.insert(name, NavIcons::material(name).value_or(QString::fromLatin1(icon.glyph)));
        }
        return result;
    }();
    return table;
}

// Must stay one of the names in kFormIcons: cfIcon falls back to its entry, and without that entry
// an unknown name would yield an empty glyph.
const QString kDefaultIcon = QStringLiteral("fa-rectangle-list");

} // namespace

namespace custom_forms_common {

responsive::AppModalOptions cfModalOptions(double width)
{
    responsive::AppModalOptions options;
    options.maxWidth = width;
    options.dismissible = false;
    // The frame of every custom-forms dialog draws its own close button and scrolls its body.
    options.showCloseButton = false;
    options.scrollsItself = true;
    options.edgeMargin = 24;
    options.heightFraction = 0.92;
    options.radius = 16;
    return options;
}

// Awaits a change whose result is an error text, or none on success, and shows only the error.
// Success stays silent here, so a caller wanting a confirmation has to show it itself.
QCoro::Task<> cfReport(QWidget *context, QCoro::Task<std::optional<QString>> change)
{
    // The widget may be destroyed while the change is still running; the guarded pointer then
    // turns null and the failure is dropped instead of reaching a dead widget.
    QPointer<QWidget> guard(context);
    const std::optional<QString> failure = co_await std::move(change);
    if (guard && failure)
        cfToast(guard, *failure, true);
}

QCoro::Task<std::optional<QVariant>> showCfModalValue(QWidget *context, responsive::ContentBuilder build, double width)
{
    co_return co_await responsive::showAppModal<QVariant>(context, std::move(build), cfModalOptions(width));
}

// Takes the key without its page prefix: "save" looks up "pages.custom_forms.save". The key is
// read as Latin-1, so keep it plain ASCII.
QString cfTr(const char *key) { return i18n::tr(QStringLiteral("pages.custom_forms.") + QLatin1String(key)); }

void cfToast(QWidget *context, const QString &message, bool error)
{
    if (!context)
        return;
    // The message on show is dismissed first, so that the new one need not wait for it to run out.
    if (SnackBar *shown = SnackBar::current(context))
        shown->dismiss();
    SnackStyle style;
    style.icon = error ? QStringLiteral("error_outline") : QStringLiteral("check_circle_outline");
    style.iconColor = error ? palette::red : palette::green;
    SnackBar::enqueue(context, message, std::nullopt, std::chrono::milliseconds(3500), style);
}

// A missing name and a name outside the table both end at the default icon, so a form with an
// unfamiliar stored icon still gets a picture.
QString cfIcon(const std::optional<QString> &name)
{
    const QHash<QString, QString> &table = iconTable();
    return table.value(name.value_or(kDefaultIcon), table.value(kDefaultIcon));
}

QStringList cfIconNames()
{
    QStringList names;
    for (const FormIcon &icon : kFormIcons)
        names.append(QString::fromLatin1(icon.name));
    return names;
}

QString cfTypeLabel(const QString &type)
{
    const QString key = QStringLiteral("pages.custom_forms.type_") + type;
    const QString text = i18n::tr(key);
    // A lookup that hands back its own key means there is no text for this type; the raw type name
    // is then shown rather than the long key.
    return text == key ? type : text;
}

QString cfShortDate(const std::optional<QString> &text)
{
    // Cuts the text without parsing it: "2024-03-05T10:20:00" becomes "2024-03-05". Shorter text
    // passes unchanged, none becomes empty, and no time zone is applied.
    return text ? text->left(10) : QString();
}

// Tries the browser only for addresses that pass the external check. When the check or the opening
// fails, the target goes to the clipboard and a toast says so, which leaves the user something to
// paste. An empty target does nothing and keeps the clipboard as it is.
void cfOpenUrl(QWidget *context, const QString &target)
{
    if (target.isEmpty())
        return;
    if (web_preview::isExternalAddress(target) && web_preview::openExternalUrl(target))
        return;
    QGuiApplication::clipboard()->setText(target);
    cfToast(context, i18n::tr(QStringLiteral("common.url_copied")));
}

void cfOpenPage(const QString &pageId) { DesktopEvents::instance().setRequestedPage(pageId); }

Pill *cfBadge(const QString &text, const std::optional<QColor> &color)
{
    return new Pill(text, color.value_or(T::muted));
}

QToolButton *cfIconBtn(const QString &objectName, const QString &icon, const QString &tooltip,
                       std::function<void()> onTap, const std::optional<QColor> &color, bool danger)
{
    constexpr int kSize = 17;
    // An empty handler yields a disabled button in the border colour, whatever color and danger
    // say, so a row keeps its place for an action that is not available.
    if (!onTap) {
        QToolButton *inert = ui::iconButton(objectName, icon, tooltip, &T::border, kSize);
        inert->setEnabled(false);
        inert->unsetCursor();
        return inert;
    }
    // An explicit colour wins over danger, and danger over the muted default.
    QToolButton *button = color    ? ui::iconButton(objectName, icon, tooltip, *color, kSize)
                          : danger ? ui::iconButton(objectName, icon, tooltip, palette::red, kSize)
                                   : ui::iconButton(objectName, icon, tooltip, &T::muted, kSize);
    QObject::connect(button, &QToolButton::clicked, button, [onTap] { onTap(); });
    return button;
}

QPushButton *cfPrimaryBtn(const QString &objectName, const QString &label, const QString &icon)
{
    return ui::labelButton(objectName, label, icon, {.size = ui::ButtonSize::regular});
}

QPushButton *cfSecondaryBtn(const QString &objectName, const QString &label, const QString &icon)
{
    return ui::labelButton(objectName, label, icon,
                           {.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::regular});
}

QWidget *cfHelp(const QString &text)
{
    QLabel *help = mutedLabel(text, 12);
    help->setWordWrap(true);
    help->setContentsMargins(0, 5, 0, 0);
    return help;
}

QWidget *cfEmpty(const QString &objectName, const QString &icon, const QString &text)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *column = ui::paddedColumn(box, {20, 44, 20, 44}, 10);
    // A copy, so the lower opacity does not leak into the shared theme colour.
    QColor faded = T::muted;
    faded.setAlphaF(0.6);
    column->addWidget(iconLabel(icon, faded, 40), 0, Qt::AlignHCenter);
    QLabel *line = mutedLabel(text, 13.5);
    line->setObjectName(objectName + QStringLiteral("Text"));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    return box;
}

QCheckBox *cfCheck(const QString &objectName, const QString &label, bool value, std::function<void(bool)> onChange)
{
    auto *box = new QCheckBox(label);
    box->setObjectName(objectName);
    box->setAccessibleName(label);
    // Set before the connection below, so the starting value is not reported as a change. Later
    // calls of setChecked from code do reach onChange, because toggled fires for them too.
    box->setChecked(value);
    box->setCursor(Qt::PointingHandCursor);
    QObject::connect(box, &QCheckBox::toggled, box, [onChange](bool on) {
        if (onChange)
            onChange(on);
    });
    return box;
}

QWidget *cfPair(const QList<QWidget *> &cells, int gap)
{
    auto *row = new QWidget;
    const int count = int(cells.size());
    // Either one row or one column, nothing between: three cells stand side by side from 520 px on
    // and stack at 519 px. The count is captured by value because the layout asks for it long
    // after this function has returned.
    auto *grid = new WidthGridLayout([count](int width) { return width >= 520 ? count : 1; }, gap, row);
    grid->setContentsMargins(0, 0, 0, 0);
    for (QWidget *cell : cells)
        grid->addWidget(cell);
    return row;
}

QMargins cfBodyPadding() { return QMargins(22, 18, 22, 22); }

// Builds a combo box whose items carry their value as item data, which is what onChange receives,
// not the index or the text. The hint shows while nothing is selected.
QComboBox *cfDropdown(const QString &objectName, const QList<CfItem> &items, const QVariant &value,
                      std::function<void(const QVariant &)> onChange, const QString &hint)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->setPlaceholderText(hint);
    int selected = -1;
    for (const CfItem &item : items) {
        // The count before adding is the index this item is about to get. An invalid value selects
        // nothing, even if an item holds an invalid value too; if several items match, the last
        // one wins.
        if (item.value == value && value.isValid())
            selected = box->count();
        box->addItem(item.text, item.value);
    }
    // Set after the loop because adding items can move the current index; -1 leaves the box
    // without a selection.
    box->setCurrentIndex(selected);
    // Unlike toggled on the check box, activated fires only for a choice by the user, so setting
    // the index from code does not call onChange.
    QObject::connect(box, &QComboBox::activated, box, [box, onChange](int index) {
        if (onChange)
            onChange(box->itemData(index));
    });
    return box;
}

QWidget *cfPageHead(QWidget *titleBlock, const QList<QWidget *> &actions, int breakpoint)
{
    return new PageHead(titleBlock, actions, breakpoint);
}

QWidget *cfPageCard(QWidget *content)
{
    auto *card = new QFrame;
    card->setProperty("kind", QStringLiteral("card"));
    // The 1 px inset keeps the content from painting over the edge of the card.
    auto *inner = ui::paddedColumn(card, {1, 1, 1, 1}, 0);
    inner->addWidget(content);
    // The outer widget exists to hold the 20 px gap around the card; the caller gets this holder,
    // not the card itself.
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(card);
    return holder;
}

QFrame *cfListCard(QWidget *leading, const QString &title, const QString &subtitle, const QList<QWidget *> &trailing,
                   const std::function<void()> &onTap)
{
    return new ListCard(leading, title, subtitle, trailing, onTap);
}

} // namespace custom_forms_common
