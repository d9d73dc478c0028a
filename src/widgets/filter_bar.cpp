/*
 * Runs a filter button and the panel of text, choice and date editors it opens, either in a modal
 * or inline in a slot widget. The panel edits its own copy of the applied values. The modal
 * returns that copy once, on apply, while the inline panel reports it after every edit. Both paths
 * end in apply(), which stores the values, redraws the button's count and calls the callback.
 * Typed edits wait for a pause first; choices, dates and clearing are applied at once.
 */
#include "widgets/filter_bar.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/date_time_pickers.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "utils/detached.h"
#include "ui/responsive.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2035, 1, 1);
// Writes a picked day and reads it back, for example 2024-03-05, so a stored value reopens the
// picker on its own day. The callback receives dates as strings in this form.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
const QSize kIconBox(26, 20);

// What an inline panel reports: the working copy after each edit, and
// whether the edit was typing (applied after a pause) or a choice.
using LiveEdit = std::function<void(const FilterValues &values, bool typed)>;

// The panel works on a copy of the applied values and hands it back on apply;
// inline, it reports every edit instead.
class FilterPanel final : public QWidget
{
public:
    // Without a live callback the panel is the modal form: it gets an apply button, and report()
    // does nothing.
    FilterPanel(QList<FilterFieldDef> fields, FilterValues working, QWidget *parent, LiveEdit live = {})
        : QWidget(parent), fields_(std::move(fields)), working_(std::move(working)), live_(std::move(live))
    {
        auto *column = ui::paddedColumn(this, {16, 16, 16, 16}, 12);

        auto *head = ui::rowIn(column);
        QLabel *title = plainLabel(i18n::tr(QStringLiteral("filter.title")), 16, QFont::Medium);
        head->addWidget(title, 1);
        clearAll_ = new QPushButton(i18n::tr(QStringLiteral("filter.clearAll")));
        clearAll_->setObjectName(QStringLiteral("filterClearAll"));
        clearAll_->setProperty("variant", QStringLiteral("text"));
        clearAll_->setAccessibleName(clearAll_->text());
        connect(clearAll_, &QPushButton::clicked, this, [this] {
            working_.clear();
            sync();
            report(false);
        });
        head->addWidget(clearAll_);
        // Room for the modal's close button in the corner.
        if (!live_)
            head->addSpacing(24);

        for (const FilterFieldDef &field : fields_)
            column->addWidget(makeEditor(field));

        if (!live_) {
            auto *apply = new QPushButton(i18n::tr(QStringLiteral("filter.apply")));
            apply->setObjectName(QStringLiteral("filterApply"));
            apply->setAccessibleName(apply->text());
            // Closes the modal with the working copy as its result, which openPanel() awaits;
            // until then the bar's values are untouched.
            connect(apply, &QPushButton::clicked, this,
                    [this] { responsive::closeRoute(this, QVariant::fromValue(working_)); });
            column->addWidget(apply);
        }
        // Has to come after the editors and the clear-all button exist, because it fills the
        // former from the initial values and enables or disables the latter.
        sync();
    }

private:
    // The widgets of one field. Only the pointers matching the field's type are set, and sync()
    // and resizeEvent() tell the kinds apart by testing them for null.
    struct Editor {
        FilterFieldDef field;
        QLineEdit *text = nullptr;
        QComboBox *choice = nullptr;
        QPushButton *from = nullptr;
        QPushButton *to = nullptr;
    };

    QWidget *makeEditor(const FilterFieldDef &field)
    {
        Editor editor{field};
        QWidget *widget = nullptr;
        switch (field.type) {
        case FilterType::text: {
            editor.text = new QLineEdit;
            editor.text->setObjectName(QStringLiteral("filterText_") + field.key);
            editor.text->setAccessibleName(field.label);
            // textEdited fires for the user's typing but not for setText(), so sync() can fill the
            // field without causing a report. The key is captured by value because the handler
            // outlives this call.
            connect(editor.text, &QLineEdit::textEdited, this, [this, key = field.key](const QString &text) {
                const QString trimmed = text.trimmed();
                // Blank input removes the key instead of storing an empty string: "  " clears the
                // filter, and " ab " is stored as "ab".
                if (trimmed.isEmpty())
                    working_.remove(key);
                else
                    working_.insert(key, trimmed);
                report(true);
            });
            widget = ui::labeled(field.label, editor.text, nullptr, ui::Density::compact);
            break;
        }
        case FilterType::select: {
            editor.choice = new QComboBox;
            editor.choice->setObjectName(QStringLiteral("filterSelect_") + field.key);
            editor.choice->setAccessibleName(field.label);
            for (const ListFilter &option : field.options)
                editor.choice->addItem(option.label, option.id);
            // activated comes only from a user's pick, not from setCurrentIndex(). An option with
            // an empty id is stored as an empty string, which activeCount() takes as not set.
            connect(editor.choice, &QComboBox::activated, this, [this, choice = editor.choice, key = field.key](int i) {
                working_.insert(key, choice->itemData(i).toString());
                sync();
                report(false);
            });
            widget = ui::labeled(field.label, editor.choice, nullptr, ui::Density::compact);
            break;
        }
        case FilterType::dateRange: {
            auto *row = new QWidget;
            auto *layout = ui::bareRow(row, 8);
            editor.from = makeDateButton(field.key, field.label);
            editor.to = makeDateButton(field.toKey.value_or(QString()), i18n::tr(QStringLiteral("filter.to")));
            layout->addWidget(editor.from, 1);
            layout->addWidget(editor.to, 1);
            widget = row;
            break;
        }
        }
        // Appended only now because the list stores a copy, which must already hold the widget
        // pointers.
        editors_.append(editor);
        return widget;
    }


    QPushButton *makeDateButton(const QString &key, const QString &label)
    {
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("filterDate_") + key);
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setIcon(icons::icon(QStringLiteral("calendar_today"), &T::muted));
        button->setIconSize(QSize(16, 16));
        button->setAccessibleName(label);
        // The ignored width hint keeps a long text from widening the button; the row's equal
        // stretch sets the width and elide() fits the text to it.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, key] { utils::detached(pickDate(key), "date filter"); });
        return button;
    }

    // Takes the key by value, so the coroutine keeps its own copy while the picker is open. Both
    // ends of a range use this, each with its own key.
    QCoro::Task<> pickDate(QString key)
    {
        QPointer self(this);
        // A missing or unreadable value gives an invalid date, and the picker then starts at
        // today.
        const QDate current = QDate::fromString(working_.value(key), kDayFormat);
        const std::optional<QDate> day =
            co_await pickers::showDatePicker(this, current.isValid() ? current : QDate::currentDate(), kFirstDay, kLastDay);
        // The panel can be destroyed while the picker is open, so the pointer is checked before
        // any member is used. Without a chosen day the old value stays.
        if (!self || !day)
            co_return;
        working_.insert(key, day->toString(kDayFormat));
        sync();
        report(false);
    }

    void report(bool typed)
    {
        // A copy: the bar may rebuild this panel.
        if (const LiveEdit live = live_)
            live(working_, typed);
    }

    // Shows the working copy in every editor; the clear-all button is enabled
    // by what the copy holds at this moment (typing does not refresh it).
    void sync()
    {
        for (const Editor &editor : editors_) {
            const FilterFieldDef &field = editor.field;
            if (editor.text) {
                const QString value = working_.value(field.key);
                // Compared after trimming, so a field showing "ab " for the stored "ab" is left
                // alone and the user's space and cursor position survive.
                if (editor.text->text().trimmed() != value)
                    editor.text->setText(value);
            } else if (editor.choice) {
                const QSignalBlocker blocker(editor.choice);
                // Without a value the option that sends none shows ("All", "No"), when there is one.
                editor.choice->setCurrentIndex(editor.choice->findData(working_.value(field.key)));
            } else {
                showDate(editor.from, field.key, field.label);
                showDate(editor.to, field.toKey.value_or(QString()), i18n::tr(QStringLiteral("filter.to")));
            }
        }
        clearAll_->setEnabled(!working_.isEmpty());
    }

    void showDate(QPushButton *button, const QString &key, const QString &label)
    {
        // The uncut text goes into a property, since the button's own text may be shortened and
        // could not be restored after widening. An unset date shows its label.
        const QString text = working_.value(key);
        button->setProperty("fullText", text.isEmpty() ? label : text);
        elide(button);
    }

    // One line cut with an ellipsis: the room left beside the icon and the padding.
    static void elide(QPushButton *button)
    {
        const QString full = button->property("fullText").toString();
        // A button 200 pixels wide with a 16 pixel icon leaves 200 - 16 - 56 = 128 for text. With
        // no room left, as before the first layout, the full text is set and a later resize cuts
        // it.
        const int room = button->width() - button->iconSize().width() - 56;
        button->setText(room > 0 ? button->fontMetrics().elidedText(full, Qt::ElideRight, room) : full);
        ui::setPlainToolTip(button, full);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The cut depends on the width, so date texts are fitted again on each resize; from and to
        // are always created together.
        for (const Editor &editor : editors_) {
            if (editor.from) {
                elide(editor.from);
                elide(editor.to);
            }
        }
    }

    QList<FilterFieldDef> fields_;
    FilterValues working_;
    LiveEdit live_;
    QList<Editor> editors_;
    QPushButton *clearAll_;
};

// A plain function, not a coroutine: GCC 12 destroys a lambda temporary inside
// a co_await expression twice.
QCoro::Task<std::optional<FilterValues>> showPanel(QWidget *context, QList<FilterFieldDef> fields,
                                                   FilterValues working)
{
    return responsive::showAppModal<FilterValues>(
        context, [fields, working](QWidget *parent) { return new FilterPanel(fields, working, parent); });
}

} // namespace

FilterBar::FilterBar(QList<FilterFieldDef> fields, std::function<void(const FilterValues &)> onChanged,
                     FilterValues initialValues, QWidget *parent)
    : QWidget(parent), fields_(std::move(fields)), onChanged_(std::move(onChanged)),
      values_(std::move(initialValues)), button_(new QPushButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    button_->setObjectName(QStringLiteral("filterButton"));
    button_->setProperty("variant", QStringLiteral("outlined"));
    button_->setText(i18n::tr(QStringLiteral("filter.title")));
    button_->setIconSize(kIconBox);
    // It opens and closes the panel: a reader hears whether the panel is open.
    AccessibleControl::attach(button_, AccessibleControl::Role::expander, [button = button_] { button->click(); });
    connect(button_, &QPushButton::clicked, this, [this] {
        if (inline_)
            setPanelOpen(!isPanelOpen());
        else
            utils::detached(openPanel(), "filter panel");
    });
    typingPause_.setSingleShot(true);
    // Single shot and restarted by each typed edit in edited(), so a run of keystrokes leads to
    // one apply() with the last copy.
    typingPause_.setInterval(kTypingPauseMs);
    connect(&typingPause_, &QTimer::timeout, this, [this] { apply(typed_); });
    updateButton();
}

FilterBar::~FilterBar()
{
    typingPause_.stop();
    // The slot may sit in the screen's layout; its panel reports to this bar.
    delete panelSlot_.data();
}

// The slot is created once and kept when inline mode is turned off; only an open panel is closed
// then.
void FilterBar::setInline(bool on)
{
    inline_ = on;
    if (on && !panelSlot_) {
        panelSlot_ = new QWidget(this);
        panelSlot_->setObjectName(QStringLiteral("filterPanelSlot"));
        auto *layout = new QVBoxLayout(panelSlot_);
        layout->setContentsMargins(0, 0, 0, 0);
        panelSlot_->hide();
    } else if (!on) {
        setPanelOpen(false);
    }
}

// True for the inline panel only; the modal never sets this pointer.
bool FilterBar::isPanelOpen() const { return !panel_.isNull(); }

void FilterBar::setPanelOpen(bool open)
{
    if (!panelSlot_ || open == isPanelOpen())
        return;
    if (!open) {
        // Later: the panel's own button may be what asked.
        panel_->hide();
        panel_->deleteLater();
        // Cleared now although the widget lives until the event loop deletes it, so that
        // setFields() can close and reopen in one go.
        panel_ = nullptr;
        panelSlot_->hide();
        AccessibleControl::of(button_)->setOn(false);
        return;
    }
    // The new panel starts from the applied values, not from what an earlier panel held.
    auto *panel = new FilterPanel(fields_, values_, panelSlot_,
                                  [this](const FilterValues &values, bool typed) { edited(values, typed); });
    panel->setObjectName(QStringLiteral("filterPanel"));
    panel->setProperty("kind", QStringLiteral("card"));
    panel_ = panel;
    panelSlot_->layout()->addWidget(panel);
    panelSlot_->show();
    AccessibleControl::of(button_)->setOn(true);
}

void FilterBar::setFields(QList<FilterFieldDef> fields)
{
    fields_ = std::move(fields);
    // An open panel has editors for the old fields, so it is replaced by one built from the new
    // list.
    if (isPanelOpen()) {
        setPanelOpen(false);
        setPanelOpen(true);
    }
    updateButton();
}

// Each report carries the whole working copy, so a choice made during the typing pause also brings
// the text typed just before it.
void FilterBar::edited(const FilterValues &values, bool typed)
{
    if (typed) {
        typed_ = values;
        typingPause_.start();
        return;
    }
    apply(values);
}

void FilterBar::apply(const FilterValues &values)
{
    // Stops a pending typed edit, which would otherwise fire later and overwrite these values with
    // an older copy.
    typingPause_.stop();
    values_ = values;
    updateButton();
    // A copy: the callback may rebuild the screen around the bar.
    if (const auto onChanged = onChanged_)
        onChanged(values_);
}

// Counts fields, not values: a status plus a date range with both ends set gives 2. Values whose
// keys belong to no current field are not counted.
int FilterBar::activeCount() const
{
    int count = 0;
    for (const FilterFieldDef &field : fields_) {
        const bool set = !values_.value(field.key).isEmpty()
                         || (field.toKey && !values_.value(*field.toKey).isEmpty());
        count += set ? 1 : 0;
    }
    return count;
}

void FilterBar::updateButton()
{
    const int count = activeCount();
    button_->setIcon(icons::filterIcon(count, T::muted, T::accent));
    const QString title = i18n::tr(QStringLiteral("filter.title"));
    // Puts the count into the spoken name too, as the title followed by " (2)"; with no active
    // filter the title stands alone.
    button_->setAccessibleName(count > 0 ? QString(title + QStringLiteral(" (") + QString::number(count)
                                                   + QLatin1Char(')'))
                                         : title);
}

QCoro::Task<> FilterBar::openPanel()
{
    QPointer self(this);
    AccessibleControl::of(button_)->setOn(true);
    const std::optional<FilterValues> applied = co_await showPanel(this, fields_, values_);
    // The bar may be gone by the time the modal closes, and its button with it, so nothing of it
    // is touched before this check.
    if (!self)
        co_return;
    AccessibleControl::of(button_)->setOn(false);
    // A modal closed without a result leaves the applied values alone and does not call the
    // callback.
    if (applied)
        apply(*applied);
}
