/*
 * Builds the shared widgets of the finance pages and runs their sheets, alerts and export
 * messages, keeping no state between calls. Page builders name their parts from a prefix and leave
 * the data and callbacks to the caller. The drop-down helpers work as a set: the value of an entry
 * is its item data, an invalid QVariant stands for "no value", and idValue and idOf translate
 * between that and an optional id. Screens put pages together with pageColumn, searchRow and
 * tableBody, while sheets go through showSheet, which fixes how they are presented.
 */
#include "screens/finance/finance_ui.h"

#include "areas/finance/finance_kit.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/modal_route.h"
#include "ui/field_icons.h"
#include "ui/icon_button.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/file_dialogs.h"
#include "ui/plain_label.h"
#include "ui/search_pause.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/list_frame.h"
#include "widgets/page_head.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPointer>
#include <QPushButton>
#include <stdexcept>
#include <QVBoxLayout>

namespace finance_ui {

bool mayManage() { return AppState::userCan(QStringLiteral("finance.manage")); }

bool mayManagePayroll() { return AppState::userCan(QStringLiteral("finance.salaries.manage")); }

// Trimming is only for the test: a text of spaces gives the dash, but " Rent " is returned with
// its spaces.
QString orDash(const std::optional<QString> &text) { return text && !text->trimmed().isEmpty() ? *text : i18n::kDash; }

QColor txTypeColor(const QString &type)
{
    // fromRgb ignores the alpha bits, so these six-digit values give opaque colours.
    if (type == u"income")
        return QColor::fromRgb(0x15803D);
    if (type == u"expense")
        return QColor::fromRgb(0xB91C1C);
    return QColor::fromRgb(0x2563EB);
}

PillInfo txTypePill(const QString &type) { return PillInfo{finance::typeLabel(type), txTypeColor(type), true}; }

QComboBox *choiceBox(const QString &objectName, const QList<Choice> &choices, const QVariant &current,
                     const QString &missingLabel)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const Choice &choice : choices)
        box->addItem(choice.label, choice.value);
    // Matters for stored values no longer offered: with AMD, USD, EUR and RUB and a current "GBP",
    // a fifth entry is added and index 4 selected. Without it the box would stay on its first
    // entry, and saving would change the currency to AMD.
    if (!showValue(box, current)) {
        box->addItem(missingLabel.isEmpty() ? current.toString() : missingLabel, current);
        box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

QList<Choice> currencyChoices()
{
    QList<Choice> choices;
    for (const char *code : {"AMD", "USD", "EUR", "RUB"})
        choices.append({QString::fromLatin1(code), QString::fromLatin1(code)});
    return choices;
}

// An empty drop-down has no current entry and also gives an invalid value, so it reads as "no
// value".
QVariant chosenValue(const QComboBox *box) { return box->currentData(); }

// Selects as well as searches: the first entry that matches becomes the current one, and when none
// does the selection is left as it was.
bool showValue(QComboBox *box, const QVariant &value)
{
    for (int i = 0; i < box->count(); ++i) {
        const QVariant data = box->itemData(i);
        // Validity is compared before the data, so "no value" matches only an entry without one.
        // An id of 0 is a valid value and is not taken for "no account".
        if (data.isValid() == value.isValid() && (!value.isValid() || data == value)) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QList<Choice> accountChoices(const QList<MoneyAccount> &accounts)
{
    // The first entry has an invalid value, which is what showValue looks for when there is no id.
    QList<Choice> choices{{i18n::kDash, QVariant()}};
    for (const MoneyAccount &account : accounts)
        choices.append({account.name.value_or(QString()), account.id});
    return choices;
}

// With an empty `id` the box must already have an entry without a value, as accountChoices gives
// it, because the branch below reads *id. An id 12 that is not offered and has no name is added as
// "#12" and selected.
void showOrAdd(QComboBox *box, const std::optional<qint64> &id, const std::optional<QString> &name)
{
    if (!showValue(box, idValue(id))) {
        box->addItem(name.value_or(u'#' + QString::number(*id)), *id);
        box->setCurrentIndex(box->count() - 1);
    }
}

QVariant idValue(const std::optional<qint64> &id) { return id ? QVariant(*id) : QVariant(); }

std::optional<qint64> idOf(const QVariant &value)
{
    // Only an invalid value means no id; 0 comes back as the id 0. Together with idValue, an id
    // goes into a drop-down and comes out unchanged.
    return value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
}

QLineEdit *textInput(const QString &objectName, const QString &text, const QString &hint)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    return edit;
}

QLineEdit *numberInput(const QString &objectName, const QString &text, const QString &hint)
{
    QLineEdit *edit = textInput(objectName, text, hint);
    // Just a hint to on-screen keyboards: it does not check or limit the text, so whoever reads
    // the field still has to parse it.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

QWidget *titleRow(const QString &prefix, const QString &title, const QString &subtitle, const QList<QWidget *> &buttons)
{
    auto *head = new PageHead(prefix, title);
    head->setSubtitle(subtitle);
    for (QWidget *button : buttons)
        head->addButton(button);
    return head;
}

QWidget *pageHeading(const QString &prefix, const QString &title, const QString &subtitle, QList<QWidget *> buttons,
                     QObject *context, std::function<void()> refresh)
{
    // `buttons` is this function's own copy, so adding the refresh button at its end does not
    // touch the caller's list.
    QToolButton *again = ui::iconButton(prefix + QStringLiteral("Refresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    // `context` bounds the connection: once that object is destroyed the callback is no longer
    // called, so it should be the object the callback uses.
    QObject::connect(again, &QToolButton::clicked, context, std::move(refresh));
    buttons << again;
    return titleRow(prefix, title, subtitle, buttons);
}

QWidget *rowCard(const QString &prefix, const RowCard &row)
{
    auto *card = new QFrame;
    card->setObjectName(prefix + QStringLiteral("Card"));
    // The margin at the end shrinks from 12 to 6 when there is a menu button to stand there.
    auto *line = ui::paddedRow(card, {12, 8, row.menu ? 6 : 12, 8}, 10);
    line->addWidget(new Pill(row.pill.label, row.pill.color, row.pill.dot));
    auto *texts = ui::columnIn(line, 2, 1);
    ElidedLabel *title = elidedLine(row.title, 13.5, T::text, QFont::DemiBold);
    title->setObjectName(prefix + QStringLiteral("CardTitle"));
    texts->addWidget(title);
    ElidedLabel *subtitle = elidedLine(row.subtitle, 11.5, T::muted);
    subtitle->setObjectName(prefix + QStringLiteral("CardSubtitle"));
    texts->addWidget(subtitle);
    QLabel *amount = plainLabel(row.amount, 13, QFont::Bold);
    amount->setObjectName(prefix + QStringLiteral("CardAmount"));
    // Without a colour no style sheet is set, and the amount keeps the look plainLabel gave it.
    if (row.amountColor)
        amount->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(*row.amountColor)));
    line->addWidget(amount);
    // An empty function means no menu, and then no button is made either.
    if (row.menu) {
        QToolButton *more = ui::iconButton(prefix + QStringLiteral("CardMenu"), QStringLiteral("more_vert"),
                                           i18n::tr("common.actions") + QStringLiteral(": ") + row.title + QStringLiteral(", ") + row.subtitle,
                                           ui::IconTone::muted, 18);
        QObject::connect(more, &QToolButton::clicked, card, row.menu);
        line->addWidget(more);
    }
    return card;
}

QMenu *rowMenu(QWidget *owner, const QString &objectName, const QList<MenuItem> &items)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(objectName);
    for (const MenuItem &item : items) {
        QAction *action = menu->addAction(item.label);
        action->setObjectName(item.objectName);
        // `run` is copied into the connection, so `items` may go once the menu is built. It is
        // called on each trigger and starts a new task; with `owner` as the context, nothing is
        // started after the owner is gone.
        QObject::connect(action, &QAction::triggered, owner, [run = item.run] { utils::detached(run(), "finance row action"); });
    }
    return menu;
}

QVBoxLayout *pageColumn(QWidget *page, const QString &objectName)
{
    page->setObjectName(objectName);
    // A subclass of QWidget does not paint a style sheet's background by itself; this attribute
    // makes it. The rule below selects by object name, so it colours the page and not the widgets
    // inside it.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(u'#' + objectName + QStringLiteral(" { background: %1; }").arg(theme::css(T::bg)));
    auto *column = ui::paddedColumn(page, {20, 16, 20, 12}, 12);
    return column;
}

SearchRow searchRow(QVBoxLayout *column, const QString &prefix, QList<FilterFieldDef> fields,
                    std::function<void(const QString &text)> search, std::function<void(const FilterValues &)> apply)
{
    auto *row = ui::rowIn(column, 10);
    QLineEdit *field = ui::searchField(prefix + QStringLiteral("Search"));
    ui::enableClearButton(field);
    // The callback is not run on each key but after the pause, which keeps a fast typist from
    // causing a request per letter.
    ui::searchAfterPause(field, list_frame::kSearchPause, std::move(search));
    // The search field takes the spare width, the filter bar just what it needs.
    row->addWidget(field, 1);
    auto *filters = new FilterBar(std::move(fields), std::move(apply));
    filters->setObjectName(prefix + QStringLiteral("Filter"));
    row->addWidget(filters);
    return {field, filters};
}

TableBody tableBody(QVBoxLayout *column, const QString &prefix, const QString &emptyText, std::function<void()> retry)
{
    auto *table = new ResponsiveTable;
    table->setObjectName(prefix + QStringLiteral("Table"));
    StatusViewOptions options;
    options.emptyText = emptyText;
    // The table is given to the status view, and only that view goes into the column, so it can
    // show the loading, empty or failed state in the table's place.
    auto *body = new StatusView(prefix, table, std::move(retry), options);
    column->addWidget(body, 1);
    return {table, body};
}

QLabel *hintLine(const QString &objectName, const QString &text)
{
    QLabel *hint = mutedLabel(text, 11.5);
    hint->setObjectName(objectName);
    hint->setWordWrap(true);
    return hint;
}

QWidget *sectionCard(const QString &objectName, const QString &title, QWidget *content)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setProperty("kind", QStringLiteral("card"));
    auto *column = ui::paddedColumn(card, {16, 14, 16, 16}, 12);
    QLabel *heading = plainLabel(title, 15, QFont::Bold);
    heading->setObjectName(objectName + QStringLiteral("Title"));
    column->addWidget(heading);
    column->addWidget(content);
    return card;
}

responsive::AppModalOptions sheetOptions(double maxWidth)
{
    responsive::AppModalOptions options;
    // As the modal offers no close button and ignores clicks beside it, a sheet has to bring its
    // own way out, such as the button of closeFooter.
    options.fillHeight = true;
    options.dismissible = false;
    options.showCloseButton = false;
    options.maxWidth = maxWidth;
    return options;
}

QCoro::Task<std::optional<bool>> showSheet(QWidget *context, responsive::ContentBuilder build, double maxWidth)
{
    // Kept as a local so that it lives in the coroutine's frame for as long as the sheet is open.
    const responsive::AppModalOptions options = sheetOptions(maxWidth);
    co_return co_await responsive::showAppModal<bool>(context, std::move(build), options);
}

QCoro::Task<> saveExport(QWidget *context, Fetched<RawDownload> file)
{
    // Needed after the save dialog, during which the context can be destroyed. The failure branch
    // uses `context` directly because nothing has been awaited by then.
    QPointer<QWidget> guard(context);
    if (file.failure) {
        SnackBar::enqueue(context, *file.failure);
        co_return;
    }
    const QString title = i18n::tr("fin.tx.export");
    const QString name = file.value.filename.value_or(QString());
    const QString filter = QStringLiteral("CSV (*.csv)");
    // Two flags tell three endings apart: a write that threw clears `written`, a saved file sets
    // `chosen`, and a dialog closed without a choice leaves `chosen` false, which shows no
    // message.
    bool written = true;
    bool chosen = false;
    try {
        chosen = co_await file_dialogs::saveBytes(context, title, name, file.value.bytes, filter);
    } catch (const std::runtime_error &) {
        // The error is only noted here, so that the guard is tested in one place before a message
        // is shown. Exceptions of other kinds pass on to the caller.
        written = false;
    }
    if (guard && !written)
        SnackBar::enqueue(guard, i18n::tr("fin.tx.exportFailed"));
    else if (guard && chosen)
        SnackBar::enqueue(guard, i18n::tr("fin.tx.exported"));
}

QWidget *closeFooter(QWidget *sheet, const QString &prefix, const QList<QWidget *> &actions)
{
    auto *footer = new QWidget;
    auto *row = ui::bareRow(footer, 10);
    // The stretch comes first and pushes the buttons to the right end, with "Close" before the
    // actions.
    row->addStretch(1);
    auto *close = new QPushButton(i18n::tr("common.close"));
    close->setObjectName(prefix + QStringLiteral("Close"));
    close->setProperty("variant", QStringLiteral("outlined"));
    close->setAccessibleName(close->text());
    // Otherwise a push button in a dialog can be pressed by Enter, and Enter in a field could
    // close the sheet.
    close->setAutoDefault(false);
    markAsRouteCloser(close);
    // The sheet is also the context of the connection, so the captured pointer is not used after
    // the sheet is destroyed.
    QObject::connect(close, &QPushButton::clicked, sheet, [sheet] { responsive::maybePop(sheet); });
    row->addWidget(close);
    for (QWidget *action : actions)
        row->addWidget(action);
    return footer;
}

void alert(QWidget *context, const QString &message, ConfirmType type)
{
    app_dialog::AlertOptions options;
    options.type = type;
    // A check or a refusal is titled as what it is, not as information.
    if (type == ConfirmType::warning)
        options.title = i18n::tr("common.warning");
    else if (type == ConfirmType::error)
        options.title = i18n::tr("common.error");
    // Returns while the alert is still open, so code after a call to this runs at once and learns
    // nothing of the answer. Types other than warning and error keep the default title of the
    // options.
    utils::detached(app_dialog::showAppAlert(context, message, options), "finance alert");
}

} // namespace finance_ui
