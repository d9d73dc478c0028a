/*
 * Builds the visual pieces of the website editor and ties its controls to one shared
 * DynamicWebsiteArea. A control is filled through an accessor when it is made, and what the user
 * enters goes back through that accessor or its setter. Flags and drop-downs then emit the area's
 * changed signal, which makes followers re-read their values, while text inputs write silently and
 * are refilled on formFilled. Row lists are rebuilt on rowsChanged for their own key and on
 * formFilled. The edit right is read while a control is being built, so it must be known by then.
 */
#include "screens/website/site_kit.h"

#include "areas/dynamic_website/dynamic_website_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "ui/switch_toggle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace site_kit {

QFrame *card(const QList<QWidget *> &children, const QString &objectName)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    box->setProperty("kind", QStringLiteral("card"));
    auto *column = ui::paddedColumn(box, {18, 18, 18, 18}, 8);
    for (QWidget *child : children)
        column->addWidget(child);
    return box;
}

QWidget *cardTitle(const QString &title, const QString &subtitle)
{
    auto *box = new QWidget;
    auto *column = ui::paddedColumn(box, {0, 0, 0, 4}, 4);
    column->addWidget(plainLabel(title, 15, QFont::Bold));
    if (!subtitle.isEmpty()) {
        QLabel *line = mutedLabel(subtitle, 12);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    return box;
}

QWidget *flow(const QList<QWidget *> &cells, int spacing)
{
    auto *box = new QWidget;
    auto *layout = ui::paddedFlow(box, {}, spacing, spacing);
    for (QWidget *cell : cells)
        layout->addWidget(cell);
    return box;
}

QWidget *field(const QString &label, QWidget *input, int width)
{
    // The focus proxy is read from the input as it is now, so a compound input must have its proxy
    // set before it is passed here.
    QWidget *pair = ui::labeled(label, input);
    // A compound input (an address with its buttons) is named through the field it focuses.
    if (QWidget *proxy = input->focusProxy())
        proxy->setAccessibleName(label);
    // A width of 0 or less leaves the pair to its layout; a positive one fixes caption and input
    // together.
    if (width > 0)
        pair->setFixedWidth(width);
    return pair;
}

QWidget *note(const QString &text)
{
    QLabel *line = mutedLabel(text, 12);
    line->setWordWrap(true);
    return line;
}

QWidget *warning(const QString &objectName, const QString &text)
{
    QLabel *line = wrappedLabel(text, 12.5);
    line->setObjectName(objectName);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::amber)));
    return line;
}

// The message is taken by value because a coroutine keeps its own copy across the suspension, so a
// caller's temporary text stays valid. The context is a bare pointer and has to exist when the
// alert is opened.
QCoro::Task<> notify(QWidget *context, QString message, ConfirmType type)
{
    if (SnackBar *bar = SnackBar::current(context))
        bar->dismiss();
    app_dialog::AlertOptions options;
    options.type = type;
    // Every type other than success and warning falls through to the error title.
    options.title = i18n::tr(type == ConfirmType::success   ? "common.success"
                             : type == ConfirmType::warning ? "common.warning"
                                                            : "common.error");
    co_await app_dialog::showAppAlert(context, message, options);
}

} // namespace site_kit

// The area is borrowed, not owned. Controls capture this object in their refill handlers, so it
// and the area must live as long as the controls it made.
SiteBindings::SiteBindings(DynamicWebsiteArea *area, QObject *parent) : QObject(parent), area_(area) {}

bool SiteBindings::canEdit() const { return area_->canEdit(); }

// The first call comes before the connection, so a control already shows its value when its
// builder returns. Because the owner is the connection's context, the connection ends with it, and
// a refresh may therefore hold a bare pointer to the owner.
void SiteBindings::follow(QObject *owner, std::function<void()> refresh)
{
    refresh();
    connect(area_, &DynamicWebsiteArea::changed, owner, refresh);
}

QLineEdit *SiteBindings::line(const QString &objectName, FormText ref, const QString &hint)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setEnabled(canEdit());
    edit->setText(ref(area_->form()));
    // textEdited reports typing but not setText, so a refill is never written back. The accessor
    // returns a reference into the form, which lets one function serve both reading and writing.
    connect(edit, &QLineEdit::textEdited, this, [this, ref](const QString &text) { ref(area_->form()) = text; });
    connect(area_, &DynamicWebsiteArea::formFilled, edit, [this, edit, ref] {
        // setText moves the cursor to the end and clears the undo history, so an input that
        // already holds the form's text is left alone.
        if (edit->text() != ref(area_->form()))
            edit->setText(ref(area_->form()));
    });
    return edit;
}

QWidget *SiteBindings::text(const QString &objectName, FormText ref, const QString &hint, int lines)
{
    if (lines <= 1)
        return line(objectName, ref, hint);
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    // Tab moves on to the next field instead of entering a tab character.
    edit->setTabChangesFocus(true);
    edit->setEnabled(canEdit());
    // The height follows the font: with a line spacing of 17 and 4 lines it is 17 * 4 + 16 = 84
    // pixels. Longer text scrolls.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 16);
    edit->setPlainText(ref(area_->form()));
    // Unlike textEdited, textChanged also fires for setPlainText, so a refill passes through here
    // and stores the editor's text again. Connecting after the first fill keeps that one from
    // writing to the form.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, ref] { ref(area_->form()) = edit->toPlainText(); });
    connect(area_, &DynamicWebsiteArea::formFilled, edit, [this, edit, ref] {
        if (edit->toPlainText() != ref(area_->form()))
            edit->setPlainText(ref(area_->form()));
    });
    return edit;
}

QCheckBox *SiteBindings::bindFlag(QCheckBox *box, const QString &objectName, std::function<bool()> get,
                                  std::function<void(bool)> set)
{
    box->setObjectName(objectName);
    box->setEnabled(canEdit());
    follow(box, [box, get] {
        // Without the blocker, setChecked would emit toggled, which calls the setter and emits
        // changed, sending every follower through another refresh.
        const QSignalBlocker quiet(box);
        box->setChecked(get());
    });
    // Values of the form change no signal of their own: the views that show them are told.
    connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
        set(on);
        // This box follows changed too, so it is read again right after the setter; if the setter
        // did not take the value, the box returns to what get gives.
        Q_EMIT area_->changed();
    });
    return box;
}

SwitchToggle *SiteBindings::toggle(const QString &objectName, const QString &label, std::function<bool()> get,
                                   std::function<void(bool)> set)
{
    auto *box = new SwitchToggle(label);
    bindFlag(box, objectName, std::move(get), std::move(set));
    return box;
}

QCheckBox *SiteBindings::check(const QString &objectName, const QString &label, std::function<bool()> get,
                               std::function<void(bool)> set)
{
    return bindFlag(new QCheckBox(label), objectName, std::move(get), std::move(set));
}

QComboBox *SiteBindings::dropdown(const QString &objectName, const Choices &choices, std::function<QString()> get,
                                  std::function<void(const QString &)> set)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    for (const auto &[value, label] : choices)
        box->addItem(label, value);
    box->setEnabled(canEdit());
    follow(box, [box, get] {
        const QSignalBlocker quiet(box);
        // findData gives -1 for a value that is not listed, and index -1 leaves the box without a
        // selection.
        box->setCurrentIndex(box->findData(get()));
    });
    // activated comes from the user's choice alone, not from setCurrentIndex. It also fires when
    // the current entry is picked again, so the setter must accept an unchanged value.
    connect(box, &QComboBox::activated, this, [this, box, set](int index) {
        set(box->itemData(index).toString());
        Q_EMIT area_->changed();
    });
    return box;
}

QWidget *SiteBindings::languageChips(const QString &objectName)
{
    auto *holder = new QWidget;
    holder->setObjectName(objectName);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // Made again when the site's languages change; the chosen one follows the content language.
    const auto rebuild = [this, holder, row, objectName] {
        const QStringList langs = area_->siteLangs();
        auto *group = holder->findChild<ChipGroup *>();
        // The group remembers the languages it was made for. While the list is the same, order
        // included, only the selection moves, so a chip whose click led here through changed is
        // not replaced during its own signal.
        if (group && group->property("langs").toStringList() == langs) {
            const QSignalBlocker quiet(group);
            group->setSelected({area_->contentLang()});
            return;
        }
        ui::clearLayout(row);
        QList<ChipOption> options;
        for (const QString &lang : langs)
            options.append({lang, lang.toUpper()});
        auto *chips = new ChipGroup(options, ChipGroup::Mode::choice);
        chips->setObjectName(objectName + QStringLiteral("Group"));
        chips->setProperty("langs", langs);
        for (const QString &lang : langs)
            chips->chip(lang)->setObjectName(objectName + u'-' + lang);
        chips->setSelected({area_->contentLang()});
        // Connected after the first setSelected, so building the chips does not switch the
        // language.
        connect(chips, &ChipGroup::selectionChanged, this, [this, chips] {
            const QStringList chosen = chips->selected();
            // An empty selection or the language already in use asks for no switch.
            if (!chosen.isEmpty() && chosen.first() != area_->contentLang())
                area_->switchContentLang(chosen.first());
        });
        row->addWidget(chips);
        row->addStretch(1);
    };
    follow(holder, rebuild);
    return holder;
}

SiteRowList::SiteRowList(SiteBindings *bind, const QString &key, const QString &icon, const QString &title,
                         std::function<void()> add, RowBuilder row, bool wraps, QWidget *parent)
    : QWidget(parent), bind_(bind), key_(key), row_(std::move(row))
{
    setObjectName(QStringLiteral("dwRows-") + key);
    auto *column = ui::paddedColumn(this, {0, 4, 0, 4}, 6);
    auto *header = ui::rowIn(column);
    header->addWidget(iconLabel(icon, T::accent, 18));
    header->addWidget(plainLabel(title, 13.5, QFont::Bold), 1);
    QPushButton *adder =
        ui::labelButton(QStringLiteral("dwAdd-") + key, i18n::tr("common.add"), QStringLiteral("add"), ui::ButtonFill::outlined);
    adder->setAccessibleName(i18n::tr("common.add") + QStringLiteral(": ") + title);
    adder->setEnabled(bind->canEdit());
    connect(adder, &QPushButton::clicked, this, [add] { add(); });
    header->addWidget(adder);
    auto *holder = new QWidget;
    if (wraps)
        rows_ = new FlowLayout(holder, 8, 8);
    else
        rows_ = ui::bareColumn(holder, 6);
    column->addWidget(holder);
    DynamicWebsiteArea *area = bind->area();
    // The signal names the list that changed, and lists with other keys keep their row editors and
    // the focus in them.
    connect(area, &DynamicWebsiteArea::rowsChanged, this, [this](const QString &changed) {
        if (changed == key_)
            rebuild();
    });
    connect(area, &DynamicWebsiteArea::formFilled, this, &SiteRowList::rebuild);
    rebuild();
}

// Rows are built for a fixed index, so all are made again rather than patched: once row 1 of 0, 1,
// 2 is gone, the former row 2 must act on index 1.
void SiteRowList::rebuild()
{
    ui::clearLayout(rows_);
    const int count = int(bind_->area()->rows(key_).size());
    if (count == 0) {
        QLabel *none = mutedLabel(i18n::tr("dw.no_items"), 12.5);
        none->setObjectName(QStringLiteral("dwNoItems-") + key_);
        rows_->addWidget(none);
        return;
    }
    for (int i = 0; i < count; ++i)
        rows_->addWidget(row_(i));
}

QWidget *SiteRowList::removeButton(SiteBindings *bind, const QString &key, int index, RemoveLook look)
{
    const QString name = QStringLiteral("dwRemove-") + key + u'-' + QString::number(index);
    QToolButton *remove = look == RemoveLook::badge
                              ? ui::iconButton(name, QStringLiteral("close"), i18n::tr("common.delete"), QColor(Qt::white), 14)
                              : ui::iconButton(name, QStringLiteral("delete_outline"), i18n::tr("common.delete"), palette::red);
    if (look == RemoveLook::badge) {
        // A side of 22 with the radius of 11 below gives a full circle; change both together.
        remove->setFixedSize(22, 22);
        remove->setStyleSheet(QStringLiteral("QToolButton { background: rgba(15, 23, 42, 0.7); border-radius: 11px; }"));
    }
    // Rows of a list are told apart by their place in it.
    ui::nameForRow(remove, QString::number(index + 1));
    remove->setEnabled(bind->canEdit());
    DynamicWebsiteArea *area = bind->area();
    // Key and index are copied at build time, so the button is right only until its list changes
    // and the rows are rebuilt.
    QObject::connect(remove, &QToolButton::clicked, area, [area, key, index] { area->removeRow(key, index); });
    return remove;
}
