/*
 * Shows one import step at a time and keeps the page in line with its SupplierImportArea. Input
 * goes from the step widgets to the area; the area's changed signal comes back to present, which
 * locks or frees the page, marks the step and lets showStep refresh or swap what is on screen. The
 * screen itself remembers only which step and which preview it drew last. Three coroutines pick
 * the file, preview and commit, and each checks after its wait that the screen still exists.
 */
#include "screens/suppliers/supplier_import_screen.h"

#include "screens/suppliers/supplier_import_steps.h"
#include "ui/boxes.h"
#include "widgets/supplier_kit.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/file_dialogs.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/page_header.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMaxContentWidth = 1000;

// The dimmed layer over the page while it works: black at 15 % with a spinner.
class BusyLayer final : public QWidget
{
public:
    explicit BusyLayer(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("supImportBusy"));
        auto *column = new QVBoxLayout(this);
        column->addWidget(new ProgressSpinner(40), 0, Qt::AlignCenter);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 38));
    }
};

} // namespace

SupplierImportScreen::SupplierImportScreen(QWidget *parent, supplier_import::Timings timings)
    : QWidget(parent), area_(new SupplierImportArea(this, timings))
{
    setObjectName(QStringLiteral("supplierImportScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#supplierImportScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = ui::bareColumn(this);
    header_ = new PageHeader(i18n::tr("sup.nav_suppliers_import"));
    column->addWidget(header_);

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(20, 12, 20, 24);
    auto *content = new QWidget;
    content->setMaximumWidth(kMaxContentWidth);
    auto *steps = ui::bareColumn(content, 16);
    stepper_ = new supplier_import::Stepper;
    steps->addWidget(stepper_);
    stepSlot_ = new QVBoxLayout;
    stepSlot_->setSpacing(0);
    steps->addLayout(stepSlot_);
    steps->addStretch();
    centre->addWidget(content, 1);
    scroll_->setWidget(holder);
    column->addWidget(scroll_, 1);

    stepOne_ = new supplier_import::StepOne(
        area_, [this] { utils::detached(pickFile(), "price list file"); },
        [this] { utils::detached(runPreview(), "price list preview"); });
    stepSlot_->addWidget(stepOne_);

    // The layer sits in no layout, so present and resizeEvent give it the page's rect by hand. It
    // must exist before the first present, which uses it.
    busyLayer_ = new BusyLayer(this);
    // Connected before start, so a change signalled during start is shown; the present that
    // follows draws the page even if start signals nothing.
    connect(area_, &SupplierImportArea::changed, this, &SupplierImportScreen::present);
    area_->start();
    present();
}

void SupplierImportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    busyLayer_->setGeometry(rect());
}

void SupplierImportScreen::present()
{
    const bool busy = area_->isBusy();
    // While it works the page takes no input: the layer takes the pointer, and
    // what is under it takes no keys.
    header_->setEnabled(!busy);
    scroll_->setEnabled(!busy);
    busyLayer_->setGeometry(rect());
    busyLayer_->setVisible(busy);
    if (busy)
        busyLayer_->raise();
    stepper_->setStep(area_->step());
    showStep();
}

void SupplierImportScreen::showStep()
{
    const int step = area_->step();
    // A preview is new when its revision differs from the one StepTwo was last built for. Staying
    // on a step, say after a dropdown edit, only refreshes it and keeps the scroll position; a new
    // preview while step 2 is up rebuilds it, since its table is filled once. Step 3 is not
    // refreshed. The initial step 0 matches no step, so the first call always builds.
    const bool newPreview = area_->previewRevision() != shownRevision_;
    if (step == shownStep_ && !(step == 2 && newPreview)) {
        if (step == 1)
            stepOne_->refresh();
        else if (step == 2 && stepTwo_)
            stepTwo_->refresh();
        return;
    }
    shownStep_ = step;
    if (stepTwo_ && (step != 2 || newPreview)) {
        // The change may come from a button inside this step, such as Back, so the step must
        // outlive its own click. It is hidden at once, or old and new would show together until
        // the deletion runs.
        stepTwo_->hide();
        stepTwo_->deleteLater();
    }
    if (stepThree_) {
        stepThree_->hide();
        stepThree_->deleteLater();
    }
    stepOne_->setVisible(step == 1);
    if (step == 1) {
        stepOne_->refresh();
    } else if (step == 2) {
        shownRevision_ = area_->previewRevision();
        stepTwo_ = new supplier_import::StepTwo(area_, [this] { utils::detached(runCommit(), "price list commit"); });
        stepSlot_->addWidget(stepTwo_);
        stepTwo_->show();
    } else {
        stepThree_ = supplier_import::resultView(
            *area_, [area = area_] { area->reset(); }, [this] { responsive::maybePop(this); });
        stepSlot_->addWidget(stepThree_);
        stepThree_->show();
    }
    scroll_->ensureVisible(0, 0);
}

QCoro::Task<> SupplierImportScreen::pickFile()
{
    // The page may be destroyed while the dialog is open; the guard is then null and area_ must
    // not be touched. An empty path means nothing was picked, and the file chosen earlier stays.
    QPointer self(this);
    const QString path = co_await file_dialogs::askOpenPath(this, i18n::tr("sup.imp_file_title"),
                                                            QStringLiteral("CSV, XLS, XLSX (*.csv *.xls *.xlsx)"));
    if (!self || path.isEmpty())
        co_return;
    area_->setFile(path);
}

QCoro::Task<> SupplierImportScreen::runPreview()
{
    QPointer self(this);
    // A value is the text to show the user. The move to the next step is not made here but follows
    // from the area's changed signal.
    const std::optional<QString> failure = co_await area_->preview();
    if (self && failure)
        supplier_common::supSnack(this, *failure);
}

QCoro::Task<> SupplierImportScreen::runCommit()
{
    QPointer self(this);
    const std::optional<QString> failure = co_await area_->commit();
    if (self && failure)
        supplier_common::supSnack(this, *failure);
}
