/*
 * Shows one estimate in a modal dialog, without editing its contents, and lets the user move it to
 * another status. The area holds the estimate; each changed signal runs present(), which picks the
 * page, builds the body anew and offers the status buttons that apply. A click on one starts
 * changeStatus(), which waits for the area's answer and reports it in a short notice. Whether
 * anything changed becomes the dialog's result, so the caller of open() knows if its own data is
 * out of date.
 */
#include "screens/estimates/estimate_view.h"

#include "screens/estimates/estimate_parts.h"

#include "areas/estimates/estimate_view_area.h"
#include "i18n/i18n.h"
#include "models/estimates.h"
#include "models/suppliers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/supplier_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {


// These are indexes into pages_, so the constructor has to add the spinner, the failure notice and
// the content in this order.
enum Page { loadingPage, failedPage, shownPage };

// A small muted label over its value.
QWidget *meta(const QString &label, const QString &value)
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 2);
    column->addWidget(mutedLabel(label, 11.5));
    QLabel *shown = wrappedLabel(value, 13.5, QFont::DemiBold);
    shown->setObjectName(QStringLiteral("estViewMetaValue"));
    column->addWidget(shown);
    return box;
}

// Takes an optional amount and leaves it to estimates::money to word a missing one.
QWidget *sumRow(const QString &name, const QString &label, const std::optional<double> &amount,
                const QString &currency, bool total)
{
    return estimate_parts::sumRow(name, label, estimates::money(amount, currency), total);
}

// The cards share one object name, so a search for it finds several.
QWidget *cardOf(QWidget *content)
{
    auto *card = new SupCard(content);
    card->setObjectName(QStringLiteral("estViewCard"));
    return card;
}

} // namespace

// Builds the fixed frame: three pages, the footer and the shell around them. content_ stays empty
// until present() has an estimate to put in it, and the area is started only when every widget
// present() touches exists.
EstimateView::EstimateView(qint64 estimateId, QWidget *parent) : QWidget(parent), area_(new EstimateViewArea(estimateId, this))
{
    setObjectName(QStringLiteral("estimateView"));
    pages_ = new QStackedWidget;
    auto *spinnerBox = new QWidget;
    auto *spinner = new ProgressSpinner(36);
    spinner->setObjectName(QStringLiteral("estViewSpinner"));
    ui::bareColumn(spinnerBox, 0)->addWidget(spinner, 0, Qt::AlignCenter);
    pages_->addWidget(spinnerBox);
    auto *failed = new SupEmpty(QStringLiteral("error_outline"), i18n::tr("est.loadOneFailed"));
    failed->setObjectName(QStringLiteral("estViewFailed"));
    pages_->addWidget(failed);
    auto *shown = new QWidget;
    content_ = ui::bareColumn(shown, 12);
    pages_->addWidget(shown);

    auto *footer = new QWidget;
    auto *bar = ui::bareRow(footer, 8);
    bar->addStretch(1);
    auto *close = new QPushButton(i18n::tr("common.close"));
    close->setObjectName(QStringLiteral("estViewClose"));
    markAsRouteCloser(close);
    close->setProperty("variant", QStringLiteral("outlined"));
    close->setAutoDefault(false);
    // The value is read at the click, not when the button is made, so a status changed in between
    // is reported.
    connect(close, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, area_->hasChanged()); });
    bar->addWidget(close);
    // All four buttons are made once, in the order they stand in, and are later only shown or
    // hidden. A next status outside these four would have no button.
    for (const char *status : {"sent", "rejected", "accepted", "expired"}) {
        QPushButton *button = statusButton(QString::fromLatin1(status));
        statusButtons_.append({QString::fromLatin1(status), button});
        bar->addWidget(button);
    }

    shell_ = new DialogShell(i18n::tr("est.viewTitle"), pages_, {}, footer, QMargins(18, 18, 18, 18));
    ui::bareColumn(this, 0)->addWidget(shell_);

    connect(area_, &EstimateViewArea::changed, this, &EstimateView::present);
    connect(area_, &EstimateViewArea::loadFailed, this, [this](const QString &text) { supplier_common::supSnack(this, text); });
    area_->start();
    present();
}

// The object name is built from the status, for example estViewTo_sent. The last branch takes
// whatever is not named above it, which among the statuses passed in is expired.
QPushButton *EstimateView::statusButton(const QString &status)
{
    const QString name = QStringLiteral("estViewTo_") + status;
    constexpr ui::ButtonSize regular = ui::ButtonSize::regular;
    QPushButton *button = nullptr;
    if (status == u"sent")
        button = ui::labelButton(name, i18n::tr("est.markSent"), QStringLiteral("send"), {.size = regular});
    else if (status == u"rejected")
        button = ui::labelButton(name, i18n::tr("ai.reject"), QStringLiteral("close"),
                                 {.fill = ui::ButtonFill::danger, .size = regular});
    else if (status == u"accepted")
        button = ui::labelButton(name, i18n::tr("sup.x_accept"), QStringLiteral("check"),
                                 {.size = regular, .tone = palette::green});
    else
        button = ui::labelButton(name, i18n::tr("est.markExpired"), QString(),
                                 {.fill = ui::ButtonFill::outlined, .size = regular});
    // Nothing is offered before presentActions() has looked at the estimate.
    button->hide();
    // The status is captured by value, as the button outlives the constructor's loop. A click
    // handler cannot wait for a coroutine, so the change is started detached.
    connect(button, &QPushButton::clicked, this, [this, status] { utils::detached(changeStatus(status), "estimate status"); });
    return button;
}

// Runs after start() and on every change in the area, and derives the subtitle, the page and the
// buttons from the area's state alone.
void EstimateView::present()
{
    // However the view is left, it tells whether a status changed.
    setDismissValue(this, area_->hasChanged());
    const std::optional<EstimateDetail> &estimate = area_->estimate();
    shell_->setSubtitle(estimate ? estimate->number + QStringLiteral(" \u00B7 ") + estimates::statusLabel(estimate->status)
                                 : QString());
    // The spinner is only for a first load: while an estimate is there, it stays in view during a
    // reload. With no estimate and no load running, the load has failed.
    if (area_->isLoading() && !estimate) {
        pages_->setCurrentIndex(loadingPage);
    } else if (!estimate) {
        pages_->setCurrentIndex(failedPage);
    } else {
        // The former body has to go first, or a second one would be added below it. The body holds
        // labels only, so rebuilding it loses no input.
        ui::clearLayout(content_);
        content_->addWidget(body(*estimate));
        pages_->setCurrentIndex(shownPage);
    }
    // Comes after every one of the three cases, so the buttons are also hidden when there is no
    // estimate.
    presentActions();
}

// Decides visibility by the estimate's status and the user's right, and whether the buttons can be
// pressed by whether a change is running.
void EstimateView::presentActions()
{
    const std::optional<EstimateDetail> &estimate = area_->estimate();
    // Nothing to change until an estimate is shown, and only for a user who may edit estimates.
    const QStringList offered = estimate && supplier_common::supCan("estimates.edit")
                                    ? estimates::nextStatuses(estimate->status)
                                    : QStringList();
    // While a change is running, the offered buttons stay in place but are disabled, so a second
    // click cannot start another change.
    for (const auto &[status, button] : statusButtons_) {
        button->setVisible(offered.contains(status));
        button->setEnabled(!area_->isChanging());
    }
}

// Makes the content as a column of cards: heading, lines, sums and, where there are any, the notes
// for the customer. The caller places the returned widget in a layout, which gives it its parent.
QWidget *EstimateView::body(const EstimateDetail &estimate)
{
    auto *box = new QWidget;
    QVBoxLayout *column = ui::bareColumn(box, 12);
    const QString &currency = estimate.currency;

    auto *heading = new QWidget;
    QVBoxLayout *headingColumn = ui::bareColumn(heading, 10);
    QLabel *title = wrappedLabel(estimate.title, 17, QFont::Bold);
    title->setObjectName(QStringLiteral("estViewTitle"));
    headingColumn->addWidget(title);
    auto *metas = new QWidget;
    auto *flow = new FlowLayout(metas, 28, 10);
    flow->addWidget(meta(i18n::tr("contacts.customer"), estimate.customer));
    // The project is left out when it has no name, while the customer and the validity date have
    // their place in any case.
    if (!estimate.projectName.isEmpty())
        flow->addWidget(meta(i18n::tr("est.project"), estimate.projectName));
    // A missing date goes to supDate as a null Json value.
    flow->addWidget(meta(i18n::tr("est.validUntil"),
                         supplier_common::supDate(estimate.validUntil ? Json(*estimate.validUntil) : Json())));
    headingColumn->addWidget(metas);
    column->addWidget(cardOf(heading));

    auto *lines = new QWidget;
    QVBoxLayout *linesColumn = ui::bareColumn(lines, 0);
    // An estimate without lines still gets its card, with a note in place of the rows.
    if (estimate.lines.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("est.noItems"), 13);
        none->setObjectName(QStringLiteral("estViewNoItems"));
        linesColumn->addWidget(none);
    }
    for (const EstimateViewLine &line : estimate.lines)
        linesColumn->addWidget(itemRow(line, currency));
    column->addWidget(cardOf(lines));

    auto *sums = new QWidget;
    QVBoxLayout *sumsColumn = ui::bareColumn(sums, 0);
    // The sums are shown as the estimate carries them; nothing is added up from the lines here.
    sumsColumn->addWidget(sumRow(QStringLiteral("estViewMaterial"), i18n::tr("est.materialCost"), estimate.materialTotal, currency, false));
    sumsColumn->addWidget(sumRow(QStringLiteral("estViewOverhead"), i18n::tr("est.overheadCost"), estimate.overheadTotal, currency, false));
    sumsColumn->addWidget(sumRow(QStringLiteral("estViewMarkup"), i18n::tr("est.markup"), estimate.markupTotal, currency, false));
    sumsColumn->addWidget(sumRow(QStringLiteral("estViewTax"), i18n::tr("rec.tax"), estimate.taxTotal, currency, false));
    sumsColumn->addSpacing(6);
    sumsColumn->addWidget(makeDivider());
    sumsColumn->addSpacing(6);
    sumsColumn->addWidget(sumRow(QStringLiteral("estViewTotal"), i18n::tr("billing.colTotal"), estimate.totalAmount, currency, true));
    column->addWidget(cardOf(sums));

    if (!estimate.customerNotes.isEmpty()) {
        auto *notes = new QWidget;
        notes->setObjectName(QStringLiteral("estViewNotes"));
        QVBoxLayout *notesColumn = ui::bareColumn(notes, 6);
        notesColumn->addWidget(plainLabel(i18n::tr("est.customerNotes"), 13.5, QFont::Bold));
        QLabel *text = wrappedLabel(estimate.customerNotes, 13);
        text->setObjectName(QStringLiteral("estViewNotesText"));
        notesColumn->addWidget(text);
        column->addWidget(cardOf(notes));
    }
    // Takes up the spare height, so the cards keep to the top of a tall dialog.
    column->addStretch(1);
    return box;
}

// One line in three parts: the description with the supplier below it, the quantity with its unit,
// and the sell total at the right. The stretch of 2 for each part keeps the columns of different
// rows roughly aligned.
QWidget *EstimateView::itemRow(const EstimateViewLine &line, const QString &currency)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("estViewLine"));
    auto *h = ui::paddedRow(row, {0, 8, 0, 8}, 12);
    auto *what = ui::columnIn(h, 2, 4);
    QLabel *description = wrappedLabel(line.description, 13.5, QFont::DemiBold);
    description->setObjectName(QStringLiteral("estViewLineDescription"));
    what->addWidget(description);
    if (!line.supplierName.isEmpty()) {
        // The supplier's name and SKU are joined by a middle dot; without an SKU the name stands
        // alone. An SKU without a supplier name is not shown.
        const QString from = line.supplierSku.isEmpty() ? line.supplierName
                                                        : line.supplierName + QStringLiteral(" \u00B7 ") + line.supplierSku;
        QLabel *supplier = mutedLabel(from, 12);
        supplier->setObjectName(QStringLiteral("estViewLineSupplier"));
        what->addWidget(supplier);
    }
    // An empty unit would leave a space at the end, which trimmed() removes below.
    const QString quantity = supplier_common::supNum(line.quantity ? Json(*line.quantity) : Json()) + u' ' + line.unit;
    QLabel *amount = plainLabel(quantity.trimmed(), 13);
    amount->setObjectName(QStringLiteral("estViewLineQuantity"));
    h->addWidget(amount, 2);
    QLabel *total = plainLabel(estimates::money(line.saleTotal, currency), 13.5, QFont::Bold);
    total->setObjectName(QStringLiteral("estViewLineTotal"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(total, 2);
    return row;
}

// The status is taken by value because the coroutine goes on after its caller has returned, and a
// reference might no longer be valid by then.
QCoro::Task<> EstimateView::changeStatus(QString status)
{
    // The view may be closed while the answer is on its way. The pointer then becomes null, and
    // nothing of this object may be touched after the wait.
    QPointer self(this);
    const std::optional<QString> refusal = co_await area_->changeStatus(status);
    if (!self)
        co_return;
    // There are three outcomes: no refusal means the status was changed, a refusal with text is
    // shown to the user, and one with an empty text ends without a notice.
    if (!refusal)
        supplier_common::supSnack(this, i18n::tr("est.statusUpdated"));
    else if (!refusal->isEmpty())
        supplier_common::supSnack(this, *refusal);
}

namespace estimate_view {

QCoro::Task<bool> open(QWidget *context, qint64 estimateId)
{
    responsive::AppModalOptions options;
    options.maxWidth = 900;
    options.fillHeight = true;
    options.scrollsItself = true;
    // The footer has a Close button of its own, which also hands over whether a status changed.
    options.showCloseButton = false;
    const responsive::ContentBuilder build = [estimateId](QWidget *parent) -> QWidget * {
        return new EstimateView(estimateId, parent);
    };
    const std::optional<bool> changed = co_await responsive::showAppModal<bool>(context, build, options);
    // A dialog that closes without a value counts as unchanged.
    co_return changed.value_or(false);
}

} // namespace estimate_view
