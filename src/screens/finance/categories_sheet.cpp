/*
 * Lists the finance categories in a sheet and lets users with the right to manage them add and
 * delete. The sheet owns a CategoriesArea, and its changed signal makes present() rebuild all rows
 * from the area's list. addCategory and deleteCategory only ask the area and show refusals;
 * neither edits the rows itself, so the area stays the one source of what is displayed.
 */
#include "screens/finance/categories_sheet.h"

#include "areas/finance/categories_area.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/color_dot.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace finance_ui;

namespace finance_ui {

QCoro::Task<> openCategories(QWidget *context)
{
    const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * { return new CategoriesSheet(parent); };
    co_await showSheet(context, build, 560);
}

} // namespace finance_ui

CategoriesSheet::CategoriesSheet(QWidget *parent) : QWidget(parent), area_(new CategoriesArea(this))
{
    setObjectName(QStringLiteral("categoriesSheet"));
    auto *list = new QWidget;
    rows_ = ui::bareColumn(list, 6);
    StatusViewOptions options;
    options.emptyText = i18n::tr("fin.tx.noCategories");
    body_ = new StatusView(QStringLiteral("categories"), list, [this] { area_->reload(); }, options);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Without the right to manage, buildAddRow is not called and the sheet has no footer;
    // addCategory tests name_ for that case.
    column->addWidget(new DialogShell(i18n::tr("fin.tx.categories"), body_, {}, mayManage() ? buildAddRow() : nullptr));
    // The order counts: the signal is connected before the load starts so that no change is
    // missed, and present() is called once by hand to draw the state before the first answer.
    connect(area_, &CategoriesArea::changed, this, &CategoriesSheet::present);
    present();
    area_->reload();
}

QWidget *CategoriesSheet::buildAddRow()
{
    auto *row = new QWidget;
    auto *line = ui::bareRow(row, 8);
    name_ = textInput(QStringLiteral("categoryName"), QString(), i18n::tr("fin.tx.newCategory"));
    name_->setAccessibleName(i18n::tr("fin.tx.newCategory"));
    connect(name_, &QLineEdit::returnPressed, this, [this] { utils::detached(addCategory(), "category add"); });
    line->addWidget(name_, 2);
    // Each choice pairs a translated label with a fixed value; addCategory reads the value back,
    // so what is sent does not depend on the language. Expense is preselected.
    kind_ = choiceBox(QStringLiteral("categoryKind"),
                      {{i18n::tr("fin.tx.type.expense"), QStringLiteral("expense")}, {i18n::tr("fin.tx.type.income"), QStringLiteral("income")}},
                      QStringLiteral("expense"));
    kind_->setAccessibleName(i18n::tr("fin.tx.type"));
    line->addWidget(kind_, 1);
    add_ = new QPushButton;
    add_->setObjectName(QStringLiteral("categoryAdd"));
    add_->setIcon(icons::icon(QStringLiteral("add"), QColor(Qt::white)));
    add_->setAccessibleName(i18n::tr("common.add"));
    add_->setToolTip(i18n::tr("common.add"));
    // In a QDialog push buttons are auto-default, and Enter in the name would press this one on
    // top of the returnPressed handler, adding the category twice.
    add_->setAutoDefault(false);
    add_->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 12px; }"));
    connect(add_, &QPushButton::clicked, this, [this] { utils::detached(addCategory(), "category add"); });
    line->addWidget(add_);
    return row;
}

// Redraws the sheet from the area. It passes no error to the status view, only loading and empty,
// and rebuilds every row on each call, so no pointer to a row widget may be kept across calls.
void CategoriesSheet::present()
{
    const QList<FinanceCategory> &categories = area_->categories();
    body_->present(area_->isLoading(), std::nullopt, categories.isEmpty());
    ui::clearLayout(rows_);
    // The right is read anew at each rebuild for the delete buttons, whereas the add row was
    // settled in the constructor.
    const bool manage = mayManage();
    for (const FinanceCategory &category : categories) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("categoryRow"));
        auto *line = ui::paddedRow(row, {10, 6, 6, 6}, 10);
        // A colour that cannot be parsed falls back to the muted tone, so the row keeps its dot.
        line->addWidget(new ColorDot(entity_list::parseHexColor(category.color).value_or(T::muted), 11));
        QLabel *name = plainLabel(category.name, 13.5, QFont::DemiBold);
        name->setObjectName(QStringLiteral("categoryRowName"));
        line->addWidget(name, 1);
        // A category without a kind counts as an expense: its label key becomes
        // "fin.tx.type.expense" and its pill is red. Only "income" gives green.
        const QString kind = category.kind.value_or(QStringLiteral("expense"));
        line->addWidget(new Pill(i18n::tr(QStringLiteral("fin.tx.type.") + kind), kind == u"income" ? palette::green : palette::red, true));
        if (manage) {
            // The category's name is part of the button's text, as in "Delete: Rent", so that the
            // otherwise identical buttons can be told apart.
            QToolButton *remove = ui::iconButton(QStringLiteral("categoryDelete"), QStringLiteral("delete_outline"),
                                                 i18n::tr("common.delete") + QStringLiteral(": ") + category.name, palette::red, 18);
            connect(remove, &QToolButton::clicked, this, [this, id = category.id] { utils::detached(deleteCategory(id), "category delete"); });
            line->addWidget(remove);
        }
        rows_->addWidget(row);
    }
    // Added again after the last row on each rebuild, to keep a short list at the top.
    rows_->addStretch(1);
}

// Sends the typed name and the chosen kind to the area and waits for its answer, which is a
// refusal text or nothing on success.
QCoro::Task<> CategoriesSheet::addCategory()
{
    // A name of blanks only is ignored without a message. The trimming serves this test alone; the
    // area receives the text as typed.
    if (!name_ || name_->text().trimmed().isEmpty())
        co_return;
    QPointer self(this);
    add_->setEnabled(false);
    // Name and kind are read before the wait, while the sheet is sure to exist.
    const QString name = name_->text();
    const QString kind = chosenValue(kind_).toString();
    const std::optional<QString> refusal = co_await area_->add(name, kind);
    if (!self)
        co_return;
    // The button comes back after either outcome, but only if the sheet is still there.
    add_->setEnabled(true);
    if (refusal) {
        app_dialog::AlertOptions options;
        options.type = ConfirmType::error;
        co_await app_dialog::showAppAlert(this, *refusal, options);
        co_return;
    }
    // Reached only on success, so a refused name stays in the field to be corrected.
    name_->clear();
}

QCoro::Task<> CategoriesSheet::deleteCategory(qint64 id)
{
    // Asked only while the sheet (and so its area) is there.
    const app_dialog::Delete remove = [area = area_, id] { return area->remove(id); };
    // Nothing after this wait touches the sheet, so unlike addCategory no guard is needed. A
    // refusal is shown by the dialog helper as an error alert.
    co_await app_dialog::confirmedDelete(this, i18n::tr("fin.tx.deleteCategoryConfirm"), remove, std::nullopt,
                                         app_dialog::RefusalShown::errorAlert);
}
