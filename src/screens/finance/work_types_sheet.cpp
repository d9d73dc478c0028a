/*
 * Builds and runs the price list dialog, whose rows come from a WorkTypesArea that the page owns
 * and lends out. Control runs in a circle: the entry row or a row button calls the area, the area
 * signals its change, and present() rebuilds the rows from it. Whether a user may edit is decided
 * once, in the constructor; without that right the input pointers stay null and the methods that
 * use them test save_ first. The area may go before the sheet, so it is held by a QPointer.
 */
#include "screens/finance/work_types_sheet.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/work_types_area.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/form_frame.h"
#include "widgets/status_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace finance_ui;

namespace finance_ui {

QCoro::Task<> openWorkTypes(QWidget *context, WorkTypesArea *area)
{
    // The builder is a named local, so it lives in the coroutine's frame until the sheet has
    // closed and the awaited call returns.
    const QPointer<WorkTypesArea> lent(area);
    const responsive::ContentBuilder build = [lent](QWidget *parent) -> QWidget * { return new WorkTypesSheet(lent, parent); };
    co_await showSheet(context, build, 560);
}

} // namespace finance_ui

WorkTypesSheet::WorkTypesSheet(WorkTypesArea *area, QWidget *parent) : QWidget(parent), area_(area)
{
    setObjectName(QStringLiteral("workTypesSheet"));
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 12);
    column->addWidget(hintLine(QStringLiteral("workTypesHint"), i18n::tr("fin.emp.workTypesHint")));
    auto *list = new QWidget;
    rows_ = ui::bareColumn(list, 6);
    StatusViewOptions options;
    options.emptyText = i18n::tr("fin.emp.noWorkTypes");
    body_ = new StatusView(QStringLiteral("workTypes"), list, [this] { area_->reload(); }, options);
    column->addWidget(body_, 1);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // Without the right to manage, buildEntryRow() is not called and name_, price_ and save_ stay
    // null. This must come before present(), which reads save_ to decide whether rows get buttons.
    frame->addWidget(new DialogShell(i18n::tr("fin.emp.workTypes"), content, {}, mayManagePayroll() ? buildEntryRow() : nullptr));
    // Connected before the reload below, so that its result reaches present().
    connect(area_, &WorkTypesArea::changed, this, &WorkTypesSheet::present);
    // The page's area goes with the page: the sheet goes too.
    connect(area_, &QObject::destroyed, this, [this] { responsive::maybePop(this); });
    // Shows at once what the area already holds; the reload then replaces it.
    present();
    if (name_)
        form::focusOnFirstShow(this, name_);
    area_->reload();
}

// Creates the three entry widgets and ends with endEdit(), which gives the button its first icon
// and label. That call needs save_ to be set already, or it would return early and leave the
// button bare.
QWidget *WorkTypesSheet::buildEntryRow()
{
    auto *row = new QWidget;
    auto *line = ui::bareRow(row, 8);
    name_ = textInput(QStringLiteral("workTypeName"), QString(), i18n::tr("fin.emp.workTypeName"));
    name_->setAccessibleName(i18n::tr("fin.emp.workTypeName"));
    line->addWidget(name_, 2);
    price_ = numberInput(QStringLiteral("workTypePrice"), QString(), i18n::tr("fin.emp.price"));
    price_->setAccessibleName(i18n::tr("fin.emp.price"));
    line->addWidget(price_, 1);
    save_ = new BusyButton(QStringLiteral("workTypeSave"), 14);
    save_->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 12px; }"));
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "work type save"); });
    // Enter presses the button instead of calling save() directly, so keyboard and mouse share one
    // path.
    for (QLineEdit *input : {name_, price_})
        connect(input, &QLineEdit::returnPressed, save_, &QPushButton::click);
    line->addWidget(save_);
    endEdit();
    return row;
}

// Resets the id even for a user without an entry row; the inputs are touched only if they exist.
void WorkTypesSheet::endEdit()
{
    editingId_.reset();
    if (!save_)
        return;
    name_->clear();
    price_->clear();
    save_->setLeadingIcon(QStringLiteral("add"));
    save_->setLabel(i18n::tr("common.add"));
}

void WorkTypesSheet::edit(const WorkType &type)
{
    if (!save_)
        return;
    // From here until endEdit(), save() passes this id along and so stores a change instead of
    // adding a type.
    editingId_ = type.id;
    name_->setText(type.name);
    // The price as stored, not rounded.
    price_->setText(money::plain(type.unitPrice));
    save_->setLeadingIcon(QStringLiteral("check"));
    save_->setLabel(i18n::tr("common.save"));
    name_->setFocus();
}

void WorkTypesSheet::present()
{
    if (!area_)
        return;
    const QList<WorkType> &types = area_->types();
    // Loading is reported only while there are no rows: a reload over a filled list leaves the old
    // prices in view until the new ones arrive.
    body_->present(area_->isLoading() && types.isEmpty(), std::nullopt, types.isEmpty());
    ui::clearLayout(rows_);
    const bool manage = save_ != nullptr;
    for (const WorkType &type : types) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("workTypeRow"));
        row->setProperty("kind", QStringLiteral("card"));
        auto *line = ui::paddedRow(row, {12, 8, 6, 8}, 10);
        QLabel *name = plainLabel(type.name, 13.5);
        name->setObjectName(QStringLiteral("workTypeRowName"));
        line->addWidget(name, 1);
        QLabel *price = plainLabel(money::shown(type.unitPrice, type.currencyOrDefault()), 13, QFont::Bold);
        price->setObjectName(QStringLiteral("workTypeRowPrice"));
        line->addWidget(price);
        if (manage) {
            QToolButton *change = ui::iconButton(QStringLiteral("workTypeEdit"), QStringLiteral("edit"),
                                                 i18n::tr("common.edit") + QStringLiteral(": ") + type.name, ui::IconTone::muted, 18);
            // The lambda holds its own copy of the type, because the area's list may be replaced
            // while the row is still on screen.
            connect(change, &QToolButton::clicked, this, [this, type] { edit(type); });
            line->addWidget(change);
            QToolButton *remove = ui::iconButton(QStringLiteral("workTypeDelete"), QStringLiteral("delete_outline"),
                                                 i18n::tr("common.delete") + QStringLiteral(": ") + type.name, palette::red, 18);
            connect(remove, &QToolButton::clicked, this, [this, id = type.id] { utils::detached(deleteType(id), "work type delete"); });
            line->addWidget(remove);
        }
        rows_->addWidget(row);
    }
    rows_->addStretch(1);
}

// Checks the inputs, awaits the area and returns the row to adding only on success. After a
// refusal the text and editingId_ stay, so the user can correct the entry and send it again. A
// price of 0 passes; an unreadable or negative one does not.
QCoro::Task<> WorkTypesSheet::save()
{
    if (!save_ || !area_ || save_->isBusy())
        co_return;
    const QString name = name_->text().trimmed();
    const std::optional<qint64> price = finance::parseAmount(price_->text());
    if (name.isEmpty() || !price || *price < 0) {
        alert(this, i18n::tr("fin.emp.errWorkType"), ConfirmType::warning);
        co_return;
    }
    QPointer self(this);
    const std::optional<qint64> id = editingId_;
    save_->setBusy(true);
    const std::optional<QString> refusal = co_await area_->save(name, *price, id);
    // The sheet may have been closed during the request, and then no member may be touched.
    if (!self)
        co_return;
    save_->setBusy(false);
    if (refusal) {
        alert(this, *refusal, ConfirmType::error);
        co_return;
    }
    endEdit();
}

QCoro::Task<> WorkTypesSheet::deleteType(qint64 id)
{
    if (!area_)
        co_return;
    QPointer self(this);
    // Asked only while the sheet (and so the area it was lent) is there.
    const app_dialog::Delete remove = [area = area_.data(), id] { return area->remove(id); };
    // A refusal by the area is shown by the helper itself, so only the outcome matters here.
    const bool deleted = co_await app_dialog::confirmedDelete(this, i18n::tr("fin.emp.deleteWorkTypeConfirm"), remove,
                                                              std::nullopt, app_dialog::RefusalShown::errorAlert);
    // The type being edited is gone: the entry row goes back to adding.
    if (self && deleted && editingId_ == id)
        endEdit();
}
