/*
 * Provides modal pickers that end in one chosen value. A search picker passes its field's text to
 * a LookupArea, rebuilds its rows when that signals a change, and closes its route with a row's
 * value on a click or Enter. A status picker is a fixed list of options that closes its route with
 * the status chosen. The coroutines in the pickers namespace open these panels through
 * showAppModal and return the result as an optional.
 */
#include "widgets/pickers.h"

#include "i18n/i18n.h"
#include "areas/lookups/lookup_area.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/hover_feedback.h"
#include "ui/initials_avatar.h"
#include "ui/progress_spinner.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/entity_list.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPanelMargin = 20;
constexpr int kAvatarSize = 34;
constexpr int kDotSize = 8;
constexpr double kStatusDialogWidth = 320;


QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("pickerTitle"));
    // Titles and labels are shown as plain text, so markup characters in them appear as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(theme::font(17, QFont::Bold));
    setRouteTitle(label, text);
    return label;
}

ElidedLabel *line(const QString &text, double pixels, QFont::Weight weight, const QColor &color)
{
    auto *label = new ElidedLabel(text);
    label->setFont(theme::font(pixels, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
    return label;
}

// A compact row that closes the picker with its value when chosen.
QWidget *rowWidget(const PickerRow &row, QWidget *picker)
{
    // The row and its feedback are thrown away with the next results, while `picker` is the widget
    // whose route gets closed. The click handler holds its own copy of the value, so it does not
    // depend on `row` after this function returns.
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("pickerRow"));
    widget->setAccessibleName(row.subtitle.isEmpty() ? row.title : row.title + QStringLiteral(", ") + row.subtitle);
    auto *layout = ui::paddedRow(widget, {10, 6, 10, 6}, 12);
    if (row.avatarName)
        layout->addWidget(new InitialsAvatar(*row.avatarName, kAvatarSize));
    auto *texts = ui::columnIn(layout, 1, 1);
    ElidedLabel *title = line(row.title, 14, QFont::Medium, T::text);
    title->setObjectName(QStringLiteral("pickerRowTitle"));
    texts->addWidget(title);
    if (!row.subtitle.isEmpty()) {
        ElidedLabel *subtitle = line(row.subtitle, 12.5, QFont::Normal, T::muted);
        subtitle->setObjectName(QStringLiteral("pickerRowSubtitle"));
        texts->addWidget(subtitle);
    }
    HoverFeedback *feedback = HoverFeedback::attach(widget, 8);
    QObject::connect(feedback, &HoverFeedback::clicked, picker,
                     [picker, value = row.value] { responsive::closeRoute(picker, value); });
    return widget;
}

// Without a type the title is the general one and no type filter is sent. A type other than
// "customer" also gets the general title, but it still filters the query.
SearchPickerOptions contactOptions(const std::optional<QString> &contactType)
{
    SearchPickerOptions options;
    options.title = i18n::tr(contactType == u"customer" ? QStringLiteral("rec.pickCustomer")
                                                        : QStringLiteral("nav.contacts"));
    options.hint = i18n::tr(QStringLiteral("contacts.searchHint"));
    options.contentSize = QSize(380, 420);
    options.path = QStringLiteral("/contacts");
    options.query = {{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("limit"), QStringLiteral("20")}};
    if (contactType)
        options.query.append({QStringLiteral("contact_type"), *contactType});
    options.row = &lookup::contactRow;
    return options;
}

// The round dot of a status option, in the colour held by its "color" property.
class StatusDot final : public QWidget
{
public:
    explicit StatusDot(const QColor &color)
    {
        setObjectName(QStringLiteral("statusDot"));
        setProperty("color", color);
        setFixedSize(kDotSize, kDotSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is read from the property at each paint, so a changed property shows at the
        // next repaint.
        p.setBrush(property("color").value<QColor>());
        p.drawEllipse(QRectF(rect()));
    }
};

QWidget *statusPanel(QWidget *parent, const QString &title, const QStringList &statuses)
{
    auto *panel = new QWidget(parent);
    auto *column = ui::paddedColumn(panel, {12, 18, 12, 12}, 2);
    QLabel *heading = titleLabel(title, panel);
    heading->setContentsMargins(12, 0, 12, 8);
    column->addWidget(heading);
    for (const QString &status : statuses) {
        const PillInfo pill = entity_list::statusPill(status);
        auto *option = new QWidget;
        option->setObjectName(QStringLiteral("statusOption"));
        option->setAccessibleName(pill.label);
        auto *row = ui::paddedRow(option, {12, 10, 12, 10}, 10);
        row->addWidget(new StatusDot(pill.color));
        auto *label = new QLabel(pill.label);
        label->setObjectName(QStringLiteral("statusLabel"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(theme::font(14));
        row->addWidget(label, 1);
        HoverFeedback *feedback = HoverFeedback::attach(option, 8);
        // The route closes with the status string as it was passed in; the pill's label is only
        // what the user sees.
        QObject::connect(feedback, &HoverFeedback::clicked, panel,
                         [panel, status] { responsive::closeRoute(panel, status); });
        column->addWidget(option);
    }
    return panel;
}

} // namespace

SearchPicker::SearchPicker(SearchPickerOptions options, QWidget *parent)
    : QWidget(parent), options_(std::move(options))
{
    auto *column = ui::paddedColumn(this, {kPanelMargin, 18, 12, 10}, 12);
    column->addWidget(titleLabel(options_.title, this));

    auto *content = new QWidget;
    // A fixed height keeps the dialog from growing and shrinking as the number of rows changes.
    content->setFixedHeight(options_.contentSize.height());
    // The outer column leaves 12 at the right and this one adds 20 - 12 = 8, so the field and the
    // rows end 20 from the edge, matching the left margin, while the cancel button may reach
    // further out.
    auto *contentColumn = ui::paddedColumn(content, {0, 0, kPanelMargin - 12, 0}, 8);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("pickerSearch"));
    field_->setPlaceholderText(options_.hint);
    field_->setAccessibleName(i18n::tr(QStringLiteral("common.search")));
    ui::enableClearButton(field_);
    ui::addSearchIcon(field_);
    contentColumn->addWidget(field_);
    contentColumn->addWidget(buildResults(), 1);
    column->addWidget(content);

    auto *cancel = new QPushButton(i18n::tr(QStringLiteral("common.cancel")));
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setAccessibleName(cancel->text());
    // In a dialog an auto-default button can be pressed by Enter, and Enter in the search field is
    // meant to pick the first row.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    auto *actions = ui::rowIn(column);
    actions->addStretch(1);
    actions->addWidget(cancel);

    // Created after buildResults and connected before the first search, so that a change signalled
    // by that search finds body_ and rows_ in place.
    lookup_ = new LookupArea(options_.path, options_.query, options_.row, this);
    connect(lookup_, &LookupArea::changed, this, &SearchPicker::showRows);
    // Each edit restarts the single-shot timer, so a search starts only once the text has been
    // left alone for kDebounceMs.
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, [this] { utils::detached(search(), "picker search"); });
    connect(field_, &QLineEdit::textChanged, &debounce_, qOverload<>(&QTimer::start));
    // The field's Down and Enter keys are handled in eventFilter, which showRows also installs on
    // each row.
    field_->installEventFilter(this);
    // The first search runs at once on the still empty field, so rows can be listed before
    // anything is typed.
    utils::detached(search(), "picker search");
}

// The order of the pages matters: showRows selects the spinner as index 0 and the rows as index 1.
QWidget *SearchPicker::buildResults()
{
    body_ = new QStackedWidget;
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    auto *spinner = new ProgressSpinner;
    spinner->setObjectName(QStringLiteral("pickerSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    body_->addWidget(spinnerPage);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pickerRows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rowsHolder = new QWidget;
    rows_ = ui::bareColumn(rowsHolder);
    // This stretch holds the rows at the top, and it is the one item showRows leaves in place when
    // it clears the column.
    rows_->addStretch(1);
    scroll->setWidget(rowsHolder);
    body_->addWidget(scroll);
    body_->setCurrentIndex(1);
    return body_;
}

// Returns the rows from top to bottom; the closing stretch has no widget and is passed over.
QList<QWidget *> SearchPicker::rowWidgets() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < rows_->count(); ++i) {
        if (QWidget *row = rows_->itemAt(i)->widget())
            rows.append(row);
    }
    return rows;
}

// Moves the focus between the field and the rows and lets Enter in the field choose the first row.
// Keys it has no use for go on to the base class, so typing works as usual.
bool SearchPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // The rows of the last search stay in the column behind the spinner, so while loading the list
    // is taken as empty and Enter cannot choose one of them.
    const QList<QWidget *> rows = loading_ ? QList<QWidget *>() : rowWidgets();
    const qsizetype at = rows.indexOf(qobject_cast<QWidget *>(watched));
    if (watched == field_ && !rows.isEmpty()) {
        if (key == Qt::Key_Down) {
            rows.first()->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter takes the value from the property that showRows put on the row, the same value
            // a click on it would give.
            responsive::closeRoute(this, rows.first()->property("pickerValue"));
            return true;
        }
    } else if (at >= 0 && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        // With three rows, Down on index 2 gives 3, which is out of range and stays on the last
        // row; Up on index 0 gives -1 and returns to the field. `at` is not negative here, so the
        // list has a last row.
        const qsizetype next = at + (key == Qt::Key_Down ? 1 : -1);
        QWidget *target = next < 0 ? static_cast<QWidget *>(field_) : rows.value(next, rows.last());
        target->setFocus(key == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // The field lies outside the scroll area, so only a row is scrolled into view.
        if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("pickerRows")); scroll && target != field_)
            scroll->ensureWidgetVisible(target, 0, 0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once laid out, the search field takes the keyboard (the route focuses its first control first).
    QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<> SearchPicker::search() { return lookup_->search(field_->text()); }

void SearchPicker::showRows()
{
    // Kept in a member because eventFilter needs it between changes.
    loading_ = lookup_->isLoading();
    body_->setCurrentIndex(loading_ ? 0 : 1);
    if (loading_)
        return;
    // takeAt hands over the layout item but not the widget's deletion, so both are deleted here.
    // Stopping at one item spares the closing stretch.
    while (rows_->count() > 1) {
        QLayoutItem *item = rows_->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const PickerRow &row : lookup_->rows()) {
        QWidget *widget = rowWidget(row, this);
        widget->setProperty("pickerValue", row.value);
        widget->installEventFilter(this);
        // Inserting at a rising index keeps the lookup's order and puts every row before the
        // stretch.
        rows_->insertWidget(at++, widget);
    }
}

namespace pickers {

QCoro::Task<std::optional<QVariant>> showSearchPicker(QWidget *context, SearchPickerOptions options)
{
    responsive::AppModalOptions modal;
    // The content width plus a margin on both sides: the contact picker's 380 gives 380 + 2 * 20 =
    // 420.
    modal.maxWidth = options.contentSize.width() + kPanelMargin * 2;
    modal.showCloseButton = false;
    // Named builder: GCC 12 mishandles lambda temporaries inside co_await.
    const responsive::ContentBuilder build = [options](QWidget *parent) { return new SearchPicker(options, parent); };
    co_return co_await responsive::showAppModal<QVariant>(context, build, modal);
}

// The contact type is taken by value so that it lives in the coroutine across the wait for the
// dialog. The row's value arrives as a QVariant and is converted to a PickedContact at the end.
QCoro::Task<std::optional<PickedContact>> pickContact(QWidget *context, std::optional<QString> contactType)
{
    const SearchPickerOptions options = contactOptions(contactType);
    const std::optional<QVariant> value = co_await showSearchPicker(context, options);
    co_return routeValueAs<PickedContact>(value);
}

QCoro::Task<std::optional<QString>> pickStatus(QWidget *context, QString title, QStringList statuses)
{
    responsive::AppModalOptions modal;
    modal.maxWidth = kStatusDialogWidth;
    modal.showCloseButton = false;
    // The builder copies the title and the statuses, so it does not refer back to this coroutine's
    // parameters.
    const responsive::ContentBuilder build = [title, statuses](QWidget *parent) {
        return statusPanel(parent, title, statuses);
    };
    co_return co_await responsive::showAppModal<QString>(context, build, modal);
}

} // namespace pickers
