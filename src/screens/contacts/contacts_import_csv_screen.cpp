/*
 * Lets the user choose a CSV file, look over the rows read from it in a table, correct and tick
 * them, and send the ticked ones as contacts in one request. Picking stores the bytes in file_,
 * process() turns them into rows_ and selected_, the table and its row editor change those two,
 * and importSelected() builds the request body from them. RowsModel holds no rows itself, so code
 * that changes the screen's lists must tell it: rowsChanged() after a new set, rowChanged() or
 * allChanged() after changed cells. updateView() then derives texts, visibility and enabled states
 * from the fields. The waiting steps are coroutines that check the page still exists before they
 * touch it again.
 */
#include "screens/contacts/contacts_import_csv_screen.h"

#include "api/api_exception.h"
#include "areas/contacts/contact_requests.h"
#include "custom_fields/cache.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/contacts/contacts_import_row_editor.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/file_dialogs.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "utils/validators.h"
#include "widgets/app_dialog.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrentRun>
#include <algorithm>

using csv_import::ImportRow;

namespace {

const QString kSampleName = QStringLiteral("contacts_sample.csv");
constexpr int kWideLayout = 900;       // from this width the first two cards stand side by side
constexpr int kListColumns = 2;        // custom fields shown in the review table at most
constexpr int kVisibleRows = 12;       // the review table scrolls beyond these
// A file this large is read on a worker thread with its progress shown; a
// smaller one reads at once, in a few milliseconds.
constexpr qsizetype kReadInBackgroundFrom = 256 * 1024;
// Used both for the worker's progress range and for the bar, so a reported value goes into the bar
// without scaling. Change them together.
constexpr int kProgressSteps = 100;


// QLabel guesses at rich text by default. Forcing plain text shows a field label such as
// "<b>Size</b>" letter for letter instead of rendering it.
QLabel *plainLabel(const QString &text, bool wrap = true)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QLabel *iconLabel(const QString &name, const QColor &color, int size = 20)
{
    auto *label = new QLabel;
    label->setPixmap(icons::icon(name, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QWidget *titleRow(const QString &icon, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = ui::bareRow(row, 8);
    layout->addWidget(iconLabel(icon, T::accent));
    QLabel *title = plainLabel(text);
    title->setFont(theme::font(16, QFont::DemiBold));
    layout->addWidget(title, 1);
    return row;
}

// The text of a custom value in a review cell.
QString listCell(const Json &fields, const QString &fieldName)
{
    const std::string key = fieldName.toStdString();
    // The object test comes before the key lookup, so custom fields that are no object at all show
    // the same dash as a missing key.
    if (!fields.is_object() || !fields.contains(key))
        return QStringLiteral("-");
    const Json &value = fields.at(key);
    if (value.is_array())
        return models::textForms(value).join(QStringLiteral(", "));
    // A nested object has no single text form, so its JSON is shown as it stands.
    if (value.is_object())
        return QString::fromUtf8(json::dump(value));
    return models::textForm(value);
}

// The way out when the sample could not be written to disk: its text is shown read-only but
// selectable, ready to be copied by mouse or keyboard. The text is taken by value because the
// caller detaches this task and ends while the dialog is still open, and the coroutine frame keeps
// its own copy.
QCoro::Task<> presentSampleText(QWidget *context, QString text)
{
    responsive::ContentBuilder build = [text](QWidget *parent) -> QWidget * {
        auto *view = new QPlainTextEdit(text, parent);
        view->setObjectName(QStringLiteral("importSampleText"));
        view->setReadOnly(true);
        view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        view->setAccessibleName(i18n::tr("importcsv.downloadSample"));
        view->setMinimumHeight(220);
        auto *box = new QWidget(parent);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(view);
        return box;
    };
    auto modal = responsive::showAppModal<bool>(context, build);
    co_await modal;
}

// Why a file is not imported, naming the limit it is past.
QString refusalText(csv_import::Refusal refusal)
{
    if (refusal == csv_import::Refusal::fileTooLarge) {
        // Integer division gives whole megabytes and drops a remainder: a limit of 1572864 bytes
        // would be announced as 1.
        const QString megabytes = QString::number(csv_import::kMaxFileBytes / (1024 * 1024));
        return i18n::trv(QStringLiteral("importcsv.tooLarge"), {{QStringLiteral("mb"), megabytes}});
    }
    // Any value other than fileTooLarge ends up here, so a new kind of refusal needs its own
    // branch above, and callers must rule out none first, as takeResult() does.
    return i18n::trv(QStringLiteral("importcsv.tooWide"),
                     {{QStringLiteral("n"), QString::number(csv_import::kMaxCellsPerRow)}});
}

// Runs on a worker thread: it owns copies of its inputs and stops at the next
// progress report once the page cancels it.
void readWithProgress(QPromise<csv_import::ReadResult> &promise, const QByteArray &bytes,
                      const QList<CustomFieldDef> &defs)
{
    promise.setProgressRange(0, kProgressSteps);
    promise.addResult(csv_import::read(bytes, defs, [&promise](qsizetype done, qsizetype total) {
        // Multiplying before dividing keeps the integer result from staying at 0 until the end:
        // 131072 of 262144 bytes gives 50. The lower bound of 1 avoids a division by zero when the
        // total is 0.
        promise.setProgressValue(int(done * kProgressSteps / std::max<qsizetype>(total, 1)));
        // The return value tells the reader whether to go on, so a cancel takes effect here and
        // not in the middle of a step.
        return !promise.isCanceled();
    }));
}

} // namespace

// The review table: one row per import row, the tick column first and the
// edit column last. It reads the screen's rows and selection as they stand.
class ContactsImportCsvScreen::RowsModel final : public QAbstractTableModel
{
public:
    explicit RowsModel(ContactsImportCsvScreen *screen) : QAbstractTableModel(screen), screen_(screen) {}

    // Picks the custom fields that get a column, the first ones marked for the list in the order
    // of cfDefs_. This happens inside the model reset because the column count depends on
    // listDefs_, and the view must ask for it afresh.
    void reset()
    {
        beginResetModel();
        listDefs_.clear();
        for (const CustomFieldDef &def : screen_->cfDefs_) {
            if (def.showInList && listDefs_.size() < kListColumns)
                listDefs_.append(def);
        }
        endResetModel();
    }
    void rowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); }
    // Needs at least one row, since with none the last index would be row -1 and invalid.
    // toggleAll() checks this before it calls.
    void allChanged() { Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

    // Column 0 is the tick, 1 to 6 are the fixed fields, and custom fields start at 7. With two
    // custom fields they take 7 and 8, the status is 9, the edit button 10, and columnCount()
    // returns 11.
    int statusColumn() const { return 7 + int(listDefs_.size()); }
    int editColumn() const { return statusColumn() + 1; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(screen_->rows_.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : editColumn() + 1; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // The order must match kFields in data(), because both arrays are indexed by column minus
        // one. Swapping entries in one alone would put values under the wrong heading.
        static const char *const kLabels[] = {"contacts.firstName", "contacts.lastName", "contacts.email",
                                              "contacts.phone",     "contacts.mobile",   "contacts.company"};
        if (section >= 1 && section <= 6)
            return i18n::tr(kLabels[section - 1]);
        if (section > 6 && section < statusColumn())
            return listDefs_.at(section - 7).fieldLabel;
        if (section == statusColumn())
            return i18n::tr("importcsv.status");
        return QString();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (index.column() != 0)
            return Qt::ItemIsEnabled;
        // An invalid row still shows its box but is not enabled, so it cannot be ticked until an
        // edit makes it valid. setData() applies the same rule.
        const bool valid = screen_->rows_.at(index.row()).isValid();
        return valid ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int column = index.column();
        const ImportRow &row = screen_->rows_.at(index.row());
        const bool ticked = screen_->selected_.contains(index.row());
        // Answered before the columns are told apart, so the tint of a ticked row runs across its
        // full width, tick and edit cells included.
        if (role == Qt::BackgroundRole)
            return ticked ? QVariant(theme::withOpacity(T::accent, 0.12)) : QVariant();
        if (column == 0) {
            if (role == Qt::CheckStateRole)
                return ticked ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::AccessibleTextRole)
                return i18n::tr("importcsv.markedForImport");
            return {};
        }
        if (column == editColumn()) {
            if (role == Qt::DecorationRole)
                return icons::icon(QStringLiteral("edit"), &T::muted);
            if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
                return i18n::tr("importcsv.editRow");
            return {};
        }
        if (column == statusColumn()) {
            if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
                return i18n::tr(row.isValid() ? "importcsv.valid" : "importcsv.invalid");
            if (role == Qt::ForegroundRole)
                return row.isValid() ? palette::green : palette::red;
            if (role == Qt::FontRole)
                return theme::font(12.5, QFont::DemiBold);
            if (role == Qt::ToolTipRole && !row.isValid())
                return problems(row);
            return {};
        }
        // From here on the cells are plain text, and the accessible text is the same as the
        // displayed one.
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        if (column <= 6) {
            const QString *const kFields[] = {&row.firstName, &row.lastName, &row.email, &row.phone,
                                              &row.mobile,    &row.contactCompanyName};
            return *kFields[column - 1];
        }
        // The value is looked up by fieldName, the key in the data, while the heading shows
        // fieldLabel. Column 7 maps to the first entry of listDefs_.
        return listCell(row.customFields, listDefs_.at(column - 7).fieldName);
    }

    // Handles a click on the tick box. The value passed in is ignored because a tick box has two
    // states and toggleRow() flips the current one. toggleRow() also emits the change signal, so
    // none is sent here.
    bool setData(const QModelIndex &index, const QVariant &, int role) override
    {
        if (index.column() != 0 || role != Qt::CheckStateRole || !screen_->rows_.at(index.row()).isValid())
            return false;
        screen_->toggleRow(index.row());
        return true;
    }

private:
    // Why a row cannot be imported as it stands: the rule its phone or mobile
    // breaks (the contact form's), the number fields left unreadable.
    QVariant problems(const ImportRow &row) const
    {
        QStringList lines;
        // Each validator returns a text when its rule is broken and nothing otherwise, so a row
        // with a bad phone and a bad mobile gets two lines.
        for (const std::optional<QString> &problem : {validators::validatePhone(row.phone), validators::validateMobile(row.mobile)}) {
            if (problem)
                lines.append(*problem);
        }
        if (!row.unreadable.isEmpty())
            lines.append(i18n::tr(QStringLiteral("cf.notANumber")) + QStringLiteral(": ") + unreadableLabels(row));
        // Without any line an empty variant is returned, so that the view has no tooltip to show
        // rather than a blank one.
        return lines.isEmpty() ? QVariant() : QVariant(ui::plainToolTip(lines.join(u'\n')));
    }

    // Turns the field names noted in the row into the labels the user knows. The result follows
    // the order of cfDefs_, and a name without a definition is left out.
    QString unreadableLabels(const ImportRow &row) const
    {
        QStringList labels;
        for (const CustomFieldDef &def : screen_->cfDefs_) {
            if (row.unreadable.contains(def.fieldName))
                labels.append(def.fieldLabel);
        }
        return labels.join(QStringLiteral(", "));
    }

    ContactsImportCsvScreen *screen_;
    QList<CustomFieldDef> listDefs_;
};

ContactsImportCsvScreen::ContactsImportCsvScreen(QString contactType, QWidget *parent)
    : QWidget(parent), contactType_(std::move(contactType))
{
    setObjectName(QStringLiteral("contactsImportCsvScreen"));
    setProperty("kind", QStringLiteral("page"));
    // Without this attribute a QWidget subclass does not paint the background that a style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = ui::bareColumn(this);
    column->addWidget(buildAppBar());

    auto *body = new QWidget;
    auto *list = ui::paddedColumn(body, {16, 16, 16, 16}, 0);
    cardsRow_ = new QBoxLayout(QBoxLayout::TopToBottom);
    cardsRow_->setSpacing(16);
    cardsRow_->addWidget(instructionsCard(), 1);
    cardsRow_->addWidget(uploadCard(), 1);
    list->addLayout(cardsRow_);
    list->addWidget(banner_ = warningBanner());
    list->addWidget(results_ = resultsCard());
    list->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("importScroll"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Must come after the cards are built, since it uses the model and table made in resultsCard()
    // and the widgets made in uploadCard(). The custom fields are loaded last for the same reason:
    // when they arrive, the chips and the table are rebuilt.
    rowsChanged();
    utils::detached(loadCfDefs(), "import custom fields");
}

// Cancels a running read without waiting for it. The worker holds copies of its inputs and no
// pointer to the page, so it can finish its current step after the page is gone.
ContactsImportCsvScreen::~ContactsImportCsvScreen() { stopReading(); }

void ContactsImportCsvScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Measured on the page, not on the window: at a width of 899 the cards are stacked, at 900
    // they stand side by side.
    cardsRow_->setDirection(width() >= kWideLayout ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

QWidget *ContactsImportCsvScreen::buildAppBar()
{
    auto *bar = new QWidget;
    auto *layout = ui::paddedRow(bar, {12, 12, 16, 8}, 8);
    QToolButton *back = ui::iconButton(QStringLiteral("importBack"), QStringLiteral("arrow_back"), i18n::tr("common.back"),
                                       ui::IconTone::text, 22);
    connect(back, &QToolButton::clicked, this, [this] { responsive::maybePop(this); });
    layout->addWidget(back);
    QLabel *title = plainLabel(i18n::tr(isLead() ? "importcsv.titleLead" : "importcsv.titleCustomer"), false);
    title->setObjectName(QStringLiteral("importTitle"));
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    layout->addWidget(title, 1);
    return bar;
}

QFrame *ContactsImportCsvScreen::card(QWidget *child)
{
    auto *frame = new QFrame;
    frame->setProperty("kind", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(child);
    return frame;
}

QWidget *ContactsImportCsvScreen::instructionsCard()
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 10);
    column->addWidget(titleRow(QStringLiteral("info"), i18n::tr("importcsv.howTo")));
    QLabel *intro = plainLabel(i18n::tr("importcsv.requiredIntro"));
    intro->setProperty("kind", QStringLiteral("muted"));
    column->addWidget(intro);
    chips_ = new QWidget;
    chips_->setObjectName(QStringLiteral("importColumns"));
    new FlowLayout(chips_, 6, 6);
    column->addWidget(chips_);
    QLabel *note = plainLabel(i18n::tr("importcsv.utf8Note"));
    note->setProperty("kind", QStringLiteral("muted"));
    column->addWidget(note);
    auto *sample = new QPushButton(icons::icon(QStringLiteral("download"), &T::text), i18n::tr("importcsv.downloadSample"));
    sample->setObjectName(QStringLiteral("importDownloadSample"));
    sample->setAccessibleName(sample->text());
    sample->setProperty("variant", QStringLiteral("outlined"));
    connect(sample, &QPushButton::clicked, this, [this] { utils::detached(downloadSample(), "sample file"); });
    column->addWidget(sample, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Fills the chips with the fixed columns while cfDefs_ is still empty. chips_ and its layout
    // have to exist by now; loadCfDefs() calls this again once the custom fields are known.
    updateInstructions();
    return card(content);
}

void ContactsImportCsvScreen::updateInstructions()
{
    QLayout *flow = chips_->layout();
    // takeAt() hands over the layout item, and deleting the item does not delete its widget. Both
    // are deleted here, or old chips would stay on the page beside the new ones.
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QStringList names = {i18n::tr("contacts.firstName") + QStringLiteral(" *"), i18n::tr("contacts.lastName"),
                         i18n::tr("contacts.email"),     i18n::tr("contacts.phone"),
                         i18n::tr("contacts.mobile"),    i18n::tr("contacts.company"),
                         i18n::tr("importcsv.position"), i18n::tr("importcsv.notes")};
    for (const CustomFieldDef &def : cfDefs_)
        names.append(def.fieldLabel);
    for (const QString &name : names) {
        QLabel *chip = plainLabel(name, false);
        chip->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 10px; padding: 3px 9px;")
                                .arg(T::field.name(), T::border.name()));
        flow->addWidget(chip);
    }
}

QWidget *ContactsImportCsvScreen::uploadCard()
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 12);
    column->addWidget(titleRow(QStringLiteral("upload_file"), i18n::tr("importcsv.attachFile")));

    dropZone_ = new QToolButton;
    dropZone_->setObjectName(QStringLiteral("importDropZone"));
    dropZone_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    dropZone_->setIcon(icons::icon(QStringLiteral("insert_drive_file"), &T::muted));
    dropZone_->setIconSize(QSize(40, 40));
    dropZone_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dropZone_->setMinimumHeight(130);
    dropZone_->setStyleSheet(QStringLiteral("QToolButton { border: 2px dashed %1; border-radius: 12px; padding: 16px; }")
                                 .arg(T::border.name()));
    connect(dropZone_, &QToolButton::clicked, this, [this] { utils::detached(pickFile(), "choose import file"); });
    column->addWidget(dropZone_);

    // The row with the file name, like the progress bar below, is built once and stays in the
    // layout. updateView() decides when it is visible.
    fileRow_ = new QWidget;
    auto *fileLayout = new QHBoxLayout(fileRow_);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileName_ = new ElidedLabel;
    fileName_->setObjectName(QStringLiteral("importFileName"));
    fileLayout->addWidget(fileName_, 1);
    QToolButton *clear = ui::iconButton(QStringLiteral("importClearFile"), QStringLiteral("close"), i18n::tr("common.close"),
                                        palette::red);
    connect(clear, &QToolButton::clicked, this, &ContactsImportCsvScreen::clearFile);
    fileLayout->addWidget(clear);
    column->addWidget(fileRow_);

    processButton_ = new QPushButton(icons::icon(QStringLiteral("settings"), QColor(Qt::white)),
                                     i18n::tr("importcsv.processFile"));
    processButton_->setObjectName(QStringLiteral("importProcess"));
    processButton_->setAccessibleName(processButton_->text());
    connect(processButton_, &QPushButton::clicked, this, &ContactsImportCsvScreen::process);
    column->addWidget(processButton_);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("importProgress"));
    progress_->setAccessibleName(i18n::tr("common.loading"));
    progress_->setRange(0, kProgressSteps);
    column->addWidget(progress_);
    column->addStretch(1);
    return card(content);
}

QWidget *ContactsImportCsvScreen::warningBanner()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("importEncodingWarning"));
    auto *outer = new QVBoxLayout(holder);
    // The gap above the banner is a margin of the holder because the page's column has no spacing.
    // Hiding the holder therefore removes the gap too. The results card is wrapped in the same
    // way.
    outer->setContentsMargins(0, 12, 0, 0);
    QFrame *box = ui::roundedBox(QStringLiteral("importWarningBox"), theme::withOpacity(palette::amber, 0.15), palette::amber, 10);
    auto *row = ui::paddedRow(box, {12, 10, 12, 10}, 10);
    row->addWidget(iconLabel(QStringLiteral("warning"), palette::amber), 0, Qt::AlignTop);
    row->addWidget(plainLabel(i18n::tr("importcsv.encodingWarn")), 1);
    outer->addWidget(box);
    return holder;
}

QWidget *ContactsImportCsvScreen::resultsCard()
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 12);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    summary_ = plainLabel(QString());
    summary_->setObjectName(QStringLiteral("importSummary"));
    summary_->setFont(theme::font(14, QFont::DemiBold));
    heading->addWidget(summary_, 1);
    auto *markAll = new QPushButton(icons::icon(QStringLiteral("done_all"), &T::text), i18n::tr("importcsv.markAll"));
    markAll->setObjectName(QStringLiteral("importMarkAll"));
    markAll->setAccessibleName(markAll->text());
    markAll->setProperty("variant", QStringLiteral("outlined"));
    connect(markAll, &QPushButton::clicked, this, &ContactsImportCsvScreen::toggleAll);
    heading->addWidget(markAll);
    importButton_ = new QPushButton(icons::icon(QStringLiteral("upload"), QColor(Qt::white)),
                                    i18n::tr("importcsv.importSelected"));
    importButton_->setObjectName(QStringLiteral("importSubmit"));
    importButton_->setAccessibleName(importButton_->text());
    // Limited to the enabled state, so that a disabled button keeps the look the theme gives it.
    importButton_->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; }").arg(palette::green.name()));
    connect(importButton_, &QPushButton::clicked, this, [this] { utils::detached(importSelected(), "import contacts"); });
    heading->addWidget(importButton_);
    importSpinner_ = new ProgressSpinner(22);
    importSpinner_->setObjectName(QStringLiteral("importBusy"));
    heading->addWidget(importSpinner_);
    column->addLayout(heading);

    model_ = new RowsModel(this);
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("importTable"));
    table_->setProperty("kind", QStringLiteral("grid"));
    table_->setAccessibleName(i18n::tr("importcsv.rowsFound"));
    table_->setModel(model_);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // This stops cell editors only. The tick box keeps working because the delegate passes its
    // clicks to setData() without opening an editor.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setWordWrap(false);
    // The edit column shifts with the number of custom columns, so the model is asked at each
    // click. Activation is connected as well as clicking, which lets the keyboard open the editor.
    const auto onCell = [this](const QModelIndex &index) {
        if (index.column() == model_->editColumn())
            utils::detached(editRow(index.row()), "edit import row");
    };
    connect(table_, &QTableView::clicked, this, onCell);
    connect(table_, &QTableView::activated, this, onCell);
    column->addWidget(table_);

    auto *holder = new QWidget;
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 16, 0, 0);
    outer->addWidget(card(content));
    return holder;
}

QCoro::Task<> ContactsImportCsvScreen::loadCfDefs()
{
    QPointer self(this);
    // The key is fixed and does not follow contactType_, so leads and customers get the same
    // definitions here.
    auto load = CustomFieldsCache::load(QStringLiteral("customer"));
    QList<CustomFieldDef> defs = co_await load;
    // The page may have been closed during the wait, in which case there is nothing left to
    // update.
    if (!self)
        co_return;
    cfDefs_ = std::move(defs);
    updateInstructions();
    // The new definitions can add list columns, so the model needs a full reset and not just
    // changed cells.
    rowsChanged();
}

QCoro::Task<> ContactsImportCsvScreen::pickFile()
{
    QPointer self(this);
    const QString path =
        co_await file_dialogs::askOpenPath(this, i18n::tr("importcsv.attachFile"), QStringLiteral("CSV (*.csv *.txt)"));
    if (!self || path.isEmpty())
        co_return;
    // Read off the window's thread and never past the cap, whatever size the
    // file claims; the page keeps what it had until the file is in hand.
    const quint64 pick = ++picks_;
    const local_file::Read read = co_await file_dialogs::readPicked(path, csv_import::kMaxFileBytes);
    // Another pick or clearFile() raises picks_ while this read is waiting. If pick 1 is still
    // reading when the user picks again, picks_ becomes 2 and the result of pick 1 is dropped,
    // however late it arrives.
    if (!self || pick != picks_)
        co_return;
    if (read.refusal == local_file::Refusal::tooLarge) {
        SnackBar::enqueue(this, refusalText(csv_import::Refusal::fileTooLarge));
        co_return;
    }
    if (read.refusal != local_file::Refusal::none) {
        SnackBar::enqueue(this, file_dialogs::cannotReadText(path, read.refusal));
        co_return;
    }
    ChosenFile chosen;
    chosen.name = QFileInfo(path).fileName();
    chosen.content = read.bytes;
    // A background read of the previous file has to end before file_ is replaced, or its rows
    // would show up under the new file's name. The old rows and ticks go as well, and the new file
    // stays unread until process() runs.
    stopReading();
    file_ = std::move(chosen);
    rows_.clear();
    selected_.clear();
    encodingWarning_ = false;
    rowsChanged();
}

void ContactsImportCsvScreen::clearFile()
{
    ++picks_;   // a file still being read is not taken in
    stopReading();
    file_.reset();
    rows_.clear();
    selected_.clear();
    encodingWarning_ = false;
    rowsChanged();
}

// Reads the chosen file in one of two ways, both ending in takeResult(). A file of 262143 bytes is
// read right here, while one of 262144 goes to a worker thread. A second call during a read does
// nothing.
void ContactsImportCsvScreen::process()
{
    if (!file_ || processing_)
        return;
    if (file_->content.size() >= kReadInBackgroundFrom) {
        readInBackground();
        return;
    }
    processing_ = true;
    updateView();
    try {
        takeResult(csv_import::read(file_->content, cfDefs_));
    } catch (const std::exception &e) {
        SnackBar::enqueue(this, api::failureText(e));
    }
    // Placed after the catch so that a failed read frees the button too, and before rowsChanged(),
    // whose updateView() looks at this flag.
    processing_ = false;
    rowsChanged();
}

void ContactsImportCsvScreen::readInBackground()
{
    processing_ = true;
    progress_->setValue(0);
    auto *watcher = new QFutureWatcher<csv_import::ReadResult>(this);
    // Marks this watcher as the current one. updateView() shows the progress bar while it is set,
    // and finishReading() compares against it.
    reading_ = watcher;
    connect(watcher, &QFutureWatcherBase::progressValueChanged, progress_, &QProgressBar::setValue);
    // Delivered on this thread, and only while the page and this reading last.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { finishReading(watcher); });
    // Set after the signals are connected, so that a read that ends at once is still reported. The
    // arguments are copied for the worker, so file_ and cfDefs_ can change while it runs.
    watcher->setFuture(QtConcurrent::run(readWithProgress, file_->content, cfDefs_));
    updateView();
}

void ContactsImportCsvScreen::finishReading(QFutureWatcher<csv_import::ReadResult> *watcher)
{
    // A watcher that is no longer the current one belongs to an abandoned read, and its rows must
    // not replace what the page holds now.
    if (watcher != reading_)
        return;
    reading_ = nullptr;
    // The watcher is the sender of the signal being handled, so it cannot be deleted on the spot.
    // Deferred deletion also keeps it alive for result() below.
    watcher->deleteLater();
    processing_ = false;
    try {
        // result() throws again here what the worker threw, which is why it sits inside the try
        // block.
        takeResult(watcher->result());
    } catch (const std::exception &e) {
        SnackBar::enqueue(this, api::failureText(e));
    }
    rowsChanged();
}

// Abandons a background read, and does nothing when none is running. It resets processing_ itself
// because finishReading() will not be called any more. The widgets are left as they are;
// pickFile() and clearFile() refresh them through rowsChanged().
void ContactsImportCsvScreen::stopReading()
{
    QFutureWatcher<csv_import::ReadResult> *watcher = reading_.data();
    if (!watcher)
        return;
    reading_ = nullptr;
    processing_ = false;
    // Disconnecting comes before the cancel, so that neither progress nor the end of the abandoned
    // read reaches the page.
    watcher->disconnect();
    watcher->cancel();   // the worker stops at its next progress report
    watcher->deleteLater();
}

// Takes in a finished read, which has three outcomes: rows, a refusal that names a limit, or
// neither, reported as an empty or bad file. New rows replace the old ones along with their edits
// and ticks, and the valid ones start ticked. In the other two cases rows_ and selected_ stay as
// they were, while the encoding warning is updated each time.
void ContactsImportCsvScreen::takeResult(const csv_import::ReadResult &result)
{
    encodingWarning_ = result.encodingWarning;
    if (result.rows) {
        rows_ = *result.rows;
        selected_ = csv_import::validIndices(rows_);
    } else if (result.refusal != csv_import::Refusal::none) {
        SnackBar::enqueue(this, refusalText(result.refusal));
    } else {
        SnackBar::enqueue(this, i18n::tr("importcsv.emptyOrBad"));
    }
}

QCoro::Task<> ContactsImportCsvScreen::downloadSample()
{
    QPointer self(this);
    // Built before the dialog opens, so the sample has the custom fields known at the time of the
    // click.
    const QString text = csv_import::sampleCsv(cfDefs_);
    QString path = co_await file_dialogs::askSavePath(this, i18n::tr("importcsv.downloadSample"), kSampleName,
                                                      QStringLiteral("CSV (*.csv)"));
    if (!self || path.isEmpty())
        co_return;
    // The name typed may lack the extension: "list" becomes "list.csv", while "LIST.CSV" is kept
    // because case is ignored.
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    if (file_dialogs::writeAll(path, text.toUtf8()))
        SnackBar::enqueue(this, i18n::tr("importcsv.sampleSaved"));
    else
        utils::detached(presentSampleText(this, text), "sample text");
}

// Does not check whether the row is valid. setData() turns invalid rows away before it gets here,
// and a new caller has to do the same.
void ContactsImportCsvScreen::toggleRow(int index)
{
    csv_import::toggle(selected_, index);
    model_->rowChanged(index);
    updateView();
}

void ContactsImportCsvScreen::toggleAll()
{
    csv_import::toggleAll(selected_, rows_);
    if (!rows_.isEmpty())
        model_->allChanged();
    updateView();
}

QCoro::Task<> ContactsImportCsvScreen::editRow(int index)
{
    // A click and an activation of the same cell ask twice: one editor at a time.
    if (editing_ || index < 0 || index >= rows_.size())
        co_return;
    QPointer self(this);
    QList<CustomFieldDef> editable;
    for (const CustomFieldDef &def : cfDefs_) {
        if (csv_import::isEditable(def))
            editable.append(def);
    }
    // Shared between the editor's callback, which stores the edit, and this coroutine, which reads
    // it after the dialog closes. Shared ownership keeps it valid whichever of the two ends first.
    auto saved = std::make_shared<std::optional<csv_import::RowEdit>>();
    // A copy of the row's values, so the editor holds no reference into rows_, which can be
    // replaced while the dialog is open.
    const csv_import::RowEdit initial = csv_import::editOf(rows_.at(index), cfDefs_);
    responsive::ContentBuilder build = [initial, editable, saved](QWidget *parent) -> QWidget * {
        const auto keep = [saved](const csv_import::RowEdit &edit) { *saved = edit; };
        return new ImportRowEditor(initial, editable, keep, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 480;
    editing_ = true;
    auto modal = responsive::showAppModal<bool>(this, build, options);
    const std::optional<bool> closedWithSave = co_await modal;
    if (!self)
        co_return;
    // Cleared before the early return below. Otherwise a cancelled dialog would leave the flag set
    // and no row could be edited again.
    editing_ = false;
    // Nothing is applied when the dialog was dismissed or kept no edit. The index is tested again
    // because rows_ may have become shorter during the wait.
    if (!closedWithSave.value_or(false) || !*saved || index >= rows_.size())
        co_return;
    ImportRow &row = rows_[index];
    csv_import::applyEdit(row, **saved, cfDefs_);
    // Saving decides the tick anew: a row that is now valid gets ticked even if the user had
    // unticked it, and an invalid one loses its tick. The test before appending keeps an index
    // from being listed twice, which would make the count in the summary too high.
    if (!row.isValid())
        selected_.removeOne(index);
    else if (!selected_.contains(index))
        selected_.append(index);
    model_->rowChanged(index);
    updateView();
}

QCoro::Task<> ContactsImportCsvScreen::importSelected()
{
    if (selected_.isEmpty() || importing_)
        co_return;
    QPointer self(this);
    const app_dialog::ConfirmOptions options{.title = i18n::tr("importcsv.confirmTitle")};
    auto ask = app_dialog::showAppConfirm(this, i18n::tr(isLead() ? "importcsv.confirmLead" : "importcsv.confirmCustomer"),
                                          i18n::tr("importcsv.confirmOk"), options);
    const bool confirmed = co_await ask;
    // importing_ is tested again after the question because it is set only below. Two questions
    // could be open at once, and the second answer must not start a second import.
    if (!self || !confirmed || importing_)
        co_return;
    importing_ = true;
    updateView();
    // The body is built after the confirmation, so it reflects the rows and ticks at that moment.
    // Edits made during the request do not change what is sent.
    Json body = csv_import::bulkBody(rows_, selected_, contactType_);
    const contact_requests::ImportOutcome outcome = co_await contact_requests::importRows(std::move(body));
    if (!self)
        co_return;
    // No refusal means success. The page closes with true, which open() passes on to its caller,
    // and importing_ stays set so that the import button does not come back meanwhile.
    if (!outcome.refusal) {
        SnackBar::enqueue(this, outcome.message.value_or(i18n::tr("importcsv.success")));
        responsive::closeRoute(this, true);
        co_return;
    }
    // After a refusal the rows and ticks are still there, so the user can correct them and try
    // again.
    importing_ = false;
    updateView();
    SnackBar::enqueue(this, *outcome.refusal);
}

// To be called after rows_ or cfDefs_ is replaced, since it resets the model and fits the table's
// height. With rows 30 pixels high, 3 rows take 90 and 40 rows take 360, because 12 are shown at
// most. The height of the horizontal scroll bar is added whether or not it is visible, so that it
// does not cover the last row when it appears.
void ContactsImportCsvScreen::rowsChanged()
{
    model_->reset();
    const int shown = std::min(int(rows_.size()), kVisibleRows);
    const int rowHeight = table_->verticalHeader()->defaultSectionSize();
    table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() + shown * rowHeight
                           + 2 * table_->frameWidth() + table_->horizontalScrollBar()->sizeHint().height());
    updateView();
}

// Changes no data, only widgets, so it can be called after any change of state once the cards are
// built. Code that sets processing_, importing_, reading_ or selected_ has to see that it runs
// afterwards.
void ContactsImportCsvScreen::updateView()
{
    dropZone_->setText(file_ ? file_->name : i18n::tr("importcsv.dropOrClick"));
    dropZone_->setAccessibleName(dropZone_->text());
    fileRow_->setVisible(file_.has_value());
    fileName_->setText(file_ ? file_->name : QString());
    processButton_->setEnabled(file_.has_value() && !processing_);
    // Visible for a background read only. A small file sets processing_ but not reading_, so the
    // bar stays hidden.
    progress_->setVisible(reading_ != nullptr);
    banner_->setVisible(encodingWarning_);
    results_->setVisible(!rows_.isEmpty());
    summary_->setText(QString::number(rows_.size()) + QLatin1Char(' ') + i18n::tr("importcsv.rowsFound") + QStringLiteral(" \u00B7 ")
                      + QString::number(selected_.size()) + QLatin1Char(' ') + i18n::tr("importcsv.markedForImport"));
    importButton_->setVisible(!importing_);
    importButton_->setEnabled(!selected_.isEmpty() && !importing_);
    importSpinner_->setVisible(importing_);
}

namespace contacts_import_csv {

QCoro::Task<bool> open(QWidget *context, QString contactType)
{
    responsive::ContentBuilder build = [contactType](QWidget *parent) -> QWidget * {
        return new ContactsImportCsvScreen(contactType, parent);
    };
    auto route = presentRoute(responsive::makePageRoute(context, build));
    const std::optional<QVariant> value = co_await route;
    // True only when the page closed itself after an import. Leaving it in another way without a
    // result gives an empty value, which counts as false.
    co_return routeValueAs<bool>(value).value_or(false);
}

} // namespace contacts_import_csv
