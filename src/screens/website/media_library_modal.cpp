/*
 * Lets the user pick media files across categories and write an instruction for each category. A
 * click in the tree goes through select() to the area, whose change signal runs present() to
 * switch the files pane and refill the grid. The selection and the instructions live in two Json
 * objects owned by the caller and are edited in place, so they carry over from one category to the
 * next. After each change of the selection, refreshTiles() brings the tiles and the counter back
 * in line with it. Choose calls the caller's onApply and closes.
 */
#include "screens/website/media_library_modal.h"

#include "areas/media/media_picker_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/page_editor.h"
#include "models/readers.h"
#include "screens/website/website_controls.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/glyph.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/dialog_shell.h"
#include "widgets/lazy_grid.h"
#include "widgets/status_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// fromRgb ignores the alpha byte, so these six-digit values come out fully opaque.
const QColor kPickerBlue = QColor::fromRgb(0x2563EB);
const QColor kCurrentTint = QColor::fromRgb(0xDBEAFE);
constexpr int kTreeWidth = 240;
constexpr int kTileGap = 10;
constexpr int kGridColumns = 4;

// The type is matched against the media type of files and categories. The label is a translation
// key, resolved when a tree node is built, so the static list holds no text in a fixed language.
struct MediaKind {
    QString type;
    const char *label;
    QString treeIcon;
    QString tileIcon;
};

const QList<MediaKind> &mediaKinds()
{
    static const QList<MediaKind> kinds{
        {QStringLiteral("image"), "wp.mlImages", QStringLiteral("image"), QStringLiteral("image")},
        {QStringLiteral("video"), "wp.mlVideos", QStringLiteral("videocam"), QStringLiteral("videocam")},
        {QStringLiteral("document"), "wp.mlDocuments", QStringLiteral("description"), QStringLiteral("description")},
        {QStringLiteral("other"), "wp.mlOther", QStringLiteral("folder"), QStringLiteral("insert_drive_file")},
    };
    return kinds;
}

// A type missing from the list gets the plain file icon, the same one that "other" uses.
QString tileIconOf(const QString &mediaType)
{
    for (const MediaKind &kind : mediaKinds()) {
        if (kind.type == mediaType)
            return kind.tileIcon;
    }
    return QStringLiteral("insert_drive_file");
}

// The white check on a blue circle of a chosen tile, painted once.
const QPixmap &checkBadge()
{
    // Painted at the first call rather than at program start, because a QPixmap needs the running
    // GUI application. The 14 pixel check is centred in the 22 pixel square: 4 + 14 + 4.
    static const QPixmap badge = [] {
        QPixmap pixmap(22, 22);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kPickerBlue);
        p.drawEllipse(QRectF(1, 1, 20, 20));
        icons::icon(QStringLiteral("check"), Qt::white).paint(&p, QRect(4, 4, 14, 14));
        return pixmap;
    }();
    return badge;
}

// One file of the grid: its picture (or its kind's icon), a border that
// thickens in blue while it is chosen, and the check badge then.
class PickerTile final : public QWidget
{
public:
    PickerTile(const MediaFile &file, const QString &mediaType, QWidget *parent)
        : QWidget(parent), key_(website::mediaKey(file))
    {
        // The accessible name falls back step by step: original name, then file name, then "#"
        // with the key. An empty string counts as missing, just like an absent value.
        QString name = file.originalName.value_or(QString());
        if (name.isEmpty())
            name = file.fileName.value_or(QString());
        setAccessibleName(name.isEmpty() ? QStringLiteral("#") + key_ : name);
        auto *grid = new QGridLayout(this);
        grid->setContentsMargins(3, 3, 3, 3);
        if (mediaType == media::kImage) {
            NetworkImageOptions options;
            options.radius = 8;
            options.description = accessibleName();
            auto *picture = new NetworkImage(QUrl(MediaPickerArea::pictureUrl(file)), QSize(120, 120), options, this);
            picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);   // it fills the square, cropped
            grid->addWidget(picture, 0, 0);
        } else {
            grid->addWidget(new Glyph(tileIconOf(mediaType), 36, &T::muted, this), 0, 0, Qt::AlignCenter);
        }
        // The badge shares grid cell 0,0 with the picture and is created after it, so it lies on
        // top. It is not hidden here: setSelected() has to follow construction, as it does in
        // tile(), or an unchosen tile would show the check.
        check_ = new QLabel(this);
        check_->setPixmap(checkBadge());
        grid->addWidget(check_, 0, 0, Qt::AlignTop | Qt::AlignRight);
        feedback_ = HoverFeedback::attach(this, 10, HoverFeedback::Role::checkBox);
    }

    const QString &key() const { return key_; }
    HoverFeedback *feedback() const { return feedback_; }

    // Sets badge, hover state and border together. The border is drawn by paintEvent() from
    // selected_, hence the update().
    void setSelected(bool on)
    {
        selected_ = on;
        check_->setVisible(on);
        feedback_->setOn(on);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal width = selected_ ? 2 : 1;
        p.setPen(QPen(selected_ ? kPickerBlue : T::border, width));
        p.setBrush(T::field);
        // A pen is centred on its path, so the rectangle is drawn in by half the pen width. At
        // width 2 on a 120 pixel tile, the path runs from 1 to 119 and the stroke covers 0 to 120;
        // without this the outer half would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 10, 10);
    }

private:
    QString key_;
    QLabel *check_;
    HoverFeedback *feedback_;
    bool selected_ = false;
};

} // namespace

// One kind of files in the tree: its row opens and closes the categories
// that hold files of that kind; a category row shows them.
class PickerTypeNode final : public QWidget
{
public:
    using Select = std::function<void(const QString &mediaType, qint64 categoryId)>;

    // Builds the header row and an empty, hidden list below it, matching expanded_ = false. Both
    // arrows exist from the start, and setExpanded() swaps which one is visible.
    PickerTypeNode(const MediaKind &kind, Select select, QWidget *parent = nullptr)
        : QWidget(parent), type_(kind.type), select_(std::move(select))
    {
        auto *column = ui::bareColumn(this, 2);
        head_ = new QWidget;
        head_->setObjectName(QStringLiteral("pickerType_") + type_);
        head_->setAccessibleName(i18n::tr(kind.label));
        auto *row = ui::paddedRow(head_, {6, 6, 6, 6}, 6);
        collapsed_ = new Glyph(QStringLiteral("chevron_right"), 18, &T::muted);
        opened_ = new Glyph(QStringLiteral("expand_more"), 18, &T::muted);
        opened_->hide();
        row->addWidget(collapsed_);
        row->addWidget(opened_);
        row->addWidget(new Glyph(kind.treeIcon, 18, &T::accent));
        row->addWidget(plainLabel(i18n::tr(kind.label), 13, QFont::DemiBold), 1);
        column->addWidget(head_);
        headFeedback_ = HoverFeedback::attach(head_, 8, HoverFeedback::Role::expander);
        connect(headFeedback_, &HoverFeedback::clicked, this, [this] { setExpanded(!expanded_); });
        rows_ = new QWidget;
        rowList_ = ui::paddedColumn(rows_, {18, 0, 0, 0}, 2);
        rows_->hide();
        column->addWidget(rows_);
    }

    void setExpanded(bool on)
    {
        expanded_ = on;
        collapsed_->setVisible(!on);
        opened_->setVisible(on);
        rows_->setVisible(on);
        headFeedback_->setOn(on);
    }

    // The categories with files of this kind, in their order.
    void setCategories(const QList<MediaCategory> &categories)
    {
        // Rows are appended and old ones are not removed, so this is meant to run once per node;
        // treeBuilt_ in present() sees to that. A category with both images and videos gets a row
        // under each of the two kinds.
        for (const MediaCategory &category : categories) {
            const qint64 count = category.countFor(type_);
            if (count <= 0)
                continue;
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("pickerCategory_%1_%2").arg(type_).arg(category.id));
            row->setAttribute(Qt::WA_StyledBackground);
            const QString name = category.name.value_or(i18n::kDash);
            row->setAccessibleName(name);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(8, 5, 8, 5);
            line->addWidget(elidedLine(name, 12.5, T::text), 1);
            line->addWidget(mutedLabel(QString::number(count), 12));
            // The id is copied into the lambda, since the loop's reference to the category does
            // not outlive this call.
            connect(HoverFeedback::attach(row, 6), &HoverFeedback::clicked, this,
                    [this, id = category.id] { select_(type_, id); });
            rowList_->addWidget(row);
            categoryRows_.append({category.id, row});
        }
    }

    void markCurrent(const QString &mediaType, const std::optional<qint64> &categoryId)
    {
        for (const auto &[id, row] : std::as_const(categoryRows_)) {
            // The type has to match too, because one category id can appear under several kinds:
            // with images of category 7 open, its row under videos stays plain. An empty
            // categoryId equals no id, so every row is cleared then.
            const bool current = mediaType == type_ && categoryId == id;
            // The selector names the row itself, which keeps the tint from being applied to the
            // labels inside it.
            row->setStyleSheet(current ? QStringLiteral("QWidget#%1 { background: %2; border-radius: 6px; }")
                                             .arg(row->objectName(), theme::css(kCurrentTint))
                                       : QString());
        }
    }

private:
    QString type_;
    Select select_;
    QWidget *head_;
    HoverFeedback *headFeedback_;
    Glyph *collapsed_;
    Glyph *opened_;
    QWidget *rows_;
    QVBoxLayout *rowList_;
    QList<std::pair<qint64, QWidget *>> categoryRows_;
    bool expanded_ = false;
};

namespace media_library {

// The dialog works directly on the two Json objects, so they must stay alive until this coroutine
// ends, which is when the dialog has closed.
QCoro::Task<> open(QWidget *context, Json *selected, Json *prompts, std::function<void()> onApply)
{
    const responsive::ContentBuilder build = [selected, prompts, onApply](QWidget *parent) -> QWidget * {
        return new MediaLibraryModal(selected, prompts, onApply, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 900;
    options.edgeMargin = 24;
    options.scrollsItself = true;
    options.showCloseButton = false;
    co_await responsive::showAppModal<QVariant>(context, build, options);
}

} // namespace media_library

// The whole interface is built before the area starts, because present() uses the status view,
// tree nodes, grid, counter and prompt field without null checks.
MediaLibraryModal::MediaLibraryModal(Json *selected, Json *prompts, std::function<void()> onApply, QWidget *parent)
    : QWidget(parent), area_(new MediaPickerArea(this)), selected_(selected), prompts_(prompts),
      onApply_(std::move(onApply))
{
    setObjectName(QStringLiteral("mediaLibraryModal"));
    setRouteTitle(this, i18n::tr("wp.mediaLibrary"));
    auto *column = ui::bareColumn(this);
    column->addWidget(buildHeader());
    column->addWidget(makeDivider());
    auto *body = new QWidget;
    auto *row = ui::bareRow(body);
    row->addWidget(buildTree());
    row->addWidget(website_ui::verticalDivider());
    row->addWidget(buildFilesPane(), 1);
    status_ = new StatusView(QStringLiteral("mediaPicker"), body, {});
    column->addWidget(status_, 1);
    column->addWidget(makeDivider());
    column->addWidget(buildFooter());
    connect(area_, &MediaPickerArea::changed, this, &MediaLibraryModal::present);
    area_->start();
    present();
}

QWidget *MediaLibraryModal::buildHeader()
{
    auto *bar = new QWidget;
    auto *row = ui::paddedRow(bar, {18, 12, 12, 12}, 10);
    row->addWidget(new Glyph(QStringLiteral("photo_library"), 22, kPickerBlue));
    row->addWidget(plainLabel(i18n::tr("wp.mediaLibrary"), 16, QFont::Bold));
    // Starts empty; refreshTiles() fills it from the first present() on.
    count_ = mutedLabel(QString(), 12.5);
    count_->setObjectName(QStringLiteral("mediaPickerCount"));
    row->addWidget(count_, 1);
    QPushButton *choose = ui::labelButton(QStringLiteral("mediaPickerChoose"), i18n::tr("wp.mlChoose"),
                                          QStringLiteral("check"), ui::ButtonFill::filled);
    choose->setStyleSheet(QStringLiteral("QPushButton#mediaPickerChoose { background: %1; padding: 9px 16px; }")
                              .arg(theme::css(kPickerBlue)));
    connect(choose, &QPushButton::clicked, this, &MediaLibraryModal::apply);
    setRoutePrimary(choose);
    row->addWidget(choose);
    QToolButton *close = ui::iconButton(QStringLiteral("mediaPickerClose"), QStringLiteral("close"),
                                        i18n::tr("common.close"), ui::IconTone::muted);
    // Closing by this button does not call onApply. Clicks on tiles have already changed the
    // caller's selection by then.
    connect(close, &QToolButton::clicked, this, [this] { responsive::maybePop(this); });
    row->addWidget(close);
    return bar;
}

QWidget *MediaLibraryModal::buildTree()
{
    auto *tree = new QWidget;
    auto *column = ui::paddedColumn(tree, {10, 12, 10, 12}, 4);
    QLabel *heading = mutedLabel(i18n::tr("wp.mlSections").toUpper(), 11, QFont::Bold);
    QFont spaced = heading->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    heading->setFont(spaced);
    column->addWidget(heading);
    // One node for each kind, kept in nodes_ so that present() can fill in the categories and mark
    // the open one. They hold no categories yet, as the area has not started.
    for (const MediaKind &kind : mediaKinds()) {
        auto *node = new PickerTypeNode(kind, [this](const QString &type, qint64 id) { select(type, id); });
        nodes_.append(node);
        column->addWidget(node);
    }
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("mediaPickerTree"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With the width fixed and no horizontal bar, a long category name has to be elided in its
    // row.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(kTreeWidth);
    scroll->setWidget(tree);
    return scroll;
}

// Stacks three pages: the hint to choose a category, a spinner and the grid with its buttons.
// present() alone decides which of them is visible.
QWidget *MediaLibraryModal::buildFilesPane()
{
    filesPane_ = new QStackedWidget;
    choosePrompt_ = new QWidget;
    auto *hint = new QVBoxLayout(choosePrompt_);
    hint->addStretch(1);
    hint->addWidget(new Glyph(QStringLiteral("folder_open"), 56, theme::withOpacity(T::muted, 0.4)), 0, Qt::AlignHCenter);
    QLabel *text = mutedLabel(i18n::tr("wp.mlChooseCategory"), 13.5);
    text->setObjectName(QStringLiteral("mediaPickerHint"));
    hint->addWidget(text, 0, Qt::AlignHCenter);
    // One part of stretch above and two below set the hint above the middle: of 300 free pixels,
    // 100 go above it and 200 below.
    hint->addStretch(2);
    filesPane_->addWidget(choosePrompt_);

    auto *spinner = new StatusView(QStringLiteral("mediaPickerFiles"), new QWidget, {});
    // This status view wraps an empty widget and is put in its loading state once, so it serves
    // purely as a spinner page.
    spinner->present(true, std::nullopt);
    filesSpinner_ = spinner;
    filesPane_->addWidget(filesSpinner_);

    filesView_ = new QWidget;
    auto *column = ui::paddedColumn(filesView_, {0, 8, 0, 0}, 4);
    auto *top = ui::rowIn(column);
    top->setContentsMargins(14, 0, 10, 0);
    filesCount_ = mutedLabel(QString(), 12.5);
    filesCount_->setObjectName(QStringLiteral("mediaPickerFileCount"));
    top->addWidget(filesCount_, 1);
    QPushButton *all = ui::labelButton(QStringLiteral("mediaPickerAll"), i18n::tr("wp.all"), QStringLiteral("done_all"),
                                       ui::ButtonFill::outlined);
    all->setProperty("variant", QStringLiteral("text"));
    connect(all, &QPushButton::clicked, this, &MediaLibraryModal::chooseAll);
    top->addWidget(all);
    QPushButton *clear = ui::labelButton(QStringLiteral("mediaPickerClear"), i18n::tr("wp.clear"), QStringLiteral("clear"),
                                         ui::ButtonFill::outlined);
    clear->setProperty("variant", QStringLiteral("text"));
    connect(clear, &QPushButton::clicked, this, &MediaLibraryModal::clearShown);
    top->addWidget(clear);
    // Tiles are made on demand by tile(), so at a given moment not every file has a widget. Code
    // that changes the selection must not count on finding a tile for each file.
    grid_ = new LazyGrid([this](int index, QWidget *parent) { return tile(index, parent); },
                         [](int) { return kGridColumns; }, 120, kTileGap, 14);
    grid_->setObjectName(QStringLiteral("mediaPickerGrid"));
    // Height equals width, which keeps the tiles square at whatever width the four columns leave
    // them.
    grid_->setItemHeightFor([](int width) { return width; });
    column->addWidget(grid_, 1);
    filesPane_->addWidget(filesView_);
    return filesPane_;
}

QWidget *MediaLibraryModal::buildFooter()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 12);
    prompt_ = website_ui::textField(QStringLiteral("mediaPickerPrompt"), QString(), i18n::tr("wp.mlPromptPlaceholder"), 2);
    prompt_->setAccessibleName(i18n::tr("wp.mlPromptPlaceholder"));
    // What is typed is kept in the caller's instructions: a close loses nothing.
    markAsQuery(prompt_);
    // The key is asked for at each edit, so the text goes to the category that is open at that
    // moment.
    connect(prompt_, &QPlainTextEdit::textChanged, this, [this] {
        (*prompts_)[area_->promptKey().toStdString()] = prompt_->toPlainText();
    });
    column->addWidget(prompt_);
    return box;
}

// Builds the tile for one position of the area's current file list. The selection is read here
// because refreshTiles() cannot reach a tile that did not exist when the selection changed.
QWidget *MediaLibraryModal::tile(int index, QWidget *parent)
{
    const MediaFile &file = area_->files().at(index);
    auto *tile = new PickerTile(file, area_->mediaType(), parent);
    tile->setSelected(selected_->contains(tile->key().toStdString()));
    // The file is captured by value, so a click does not depend on a reference into the area's
    // list, which can be replaced when another category is opened.
    connect(tile->feedback(), &HoverFeedback::clicked, this, [this, file] { toggle(file); });
    return tile;
}

void MediaLibraryModal::select(const QString &mediaType, qint64 categoryId)
{
    {
        // The field shows the instruction of the category chosen; showing it changes none.
        const QSignalBlocker quiet(prompt_);
        // The key is made from the arguments because the area still stands at the previous
        // category until choose() below. For the same reason the signals are blocked: the
        // textChanged handler would otherwise store the new category's text under the previous
        // one's key.
        const QString key = MediaPickerArea::promptKey(mediaType, categoryId);
        prompt_->setPlainText(models::asString(models::member(*prompts_, key.toStdString().c_str())));
    }
    area_->choose(mediaType, categoryId);
}

// Adds or removes one file by its key. The file's raw data is stored as the value, so the caller
// gets the complete entry and not just an id.
void MediaLibraryModal::toggle(const MediaFile &file)
{
    const std::string key = website::mediaKey(file).toStdString();
    if (selected_->contains(key))
        selected_->erase(key);
    else
        (*selected_)[key] = file.raw;
    refreshTiles();
}

// Adds the files of the open category and leaves the rest of the selection alone. A key already
// there keeps its stored value: with 3 chosen and files 3 and 5 shown, only 5 is written.
void MediaLibraryModal::chooseAll()
{
    for (const MediaFile &file : area_->files()) {
        const std::string key = website::mediaKey(file).toStdString();
        if (!selected_->contains(key))
            (*selected_)[key] = file.raw;
    }
    refreshTiles();
}

// Takes away just the files shown now. With two chosen elsewhere and three here, the two remain.
void MediaLibraryModal::clearShown()
{
    for (const MediaFile &file : area_->files())
        selected_->erase(website::mediaKey(file).toStdString());
    refreshTiles();
}

void MediaLibraryModal::apply()
{
    (*prompts_)[area_->promptKey().toStdString()] = prompt_->toPlainText();
    // The callback may be empty. It runs before the route is closed, so the dialog still exists
    // while the caller reacts.
    if (onApply_)
        onApply_();
    responsive::closeRoute(this, true);
}

void MediaLibraryModal::refreshTiles()
{
    for (QWidget *built : grid_->built()) {
        // The cast is unchecked and holds because tile(), the grid's only builder, makes nothing
        // but PickerTile widgets. Return another type there and this breaks.
        auto *tile = static_cast<PickerTile *>(built);
        tile->setSelected(selected_->contains(tile->key().toStdString()));
    }
    // Counts the whole selection, including files of categories not open now, so it can exceed the
    // number of files shown.
    count_->setText(QString::number(selected_->size()) + u' ' + i18n::tr("wp.mlSelected"));
}

// Brings tree, files pane and prompt field in line with the area. It runs on every change, so
// costly steps are guarded by flags: treeBuilt_ for the categories and filesShown_ for the grid.
void MediaLibraryModal::present()
{
    const bool loadingCategories = area_->isLoadingCategories();
    status_->present(loadingCategories, std::nullopt);
    // The categories go in once, at the first call after they have stopped loading. A second pass
    // would add each row again.
    if (!treeBuilt_ && !loadingCategories) {
        treeBuilt_ = true;
        for (PickerTypeNode *node : std::as_const(nodes_))
            node->setCategories(area_->categories());
    }
    // Without a choice this is empty, and markCurrent() then clears the tint from all rows.
    const std::optional<qint64> current = area_->hasChoice() ? area_->categoryId() : std::nullopt;
    for (PickerTypeNode *node : std::as_const(nodes_))
        node->markCurrent(area_->mediaType(), current);

    const QList<MediaFile> &files = area_->files();
    if (area_->isLoadingFiles()) {
        // Loading drops the flag, so the next list shown resets the grid exactly once. Later
        // changes that load no files leave the grid, and the tiles already built, in place.
        filesShown_ = false;
        filesPane_->setCurrentWidget(filesSpinner_);
    } else if (!area_->hasChoice() && files.isEmpty()) {
        filesPane_->setCurrentWidget(choosePrompt_);
    } else {
        if (!filesShown_) {
            filesShown_ = true;
            grid_->reset(int(files.size()));
        }
        filesCount_->setText(QString::number(files.size()) + u' ' + i18n::tr("wp.all").toLower());
        filesPane_->setCurrentWidget(filesView_);
    }
    // The field is off exactly when there is neither a choice nor a file, the same test that
    // brings up the hint once loading is over.
    prompt_->setEnabled(area_->hasChoice() || !files.isEmpty());
    // Comes last, after a possible grid reset, so the tiles built by then and the counter match
    // the selection.
    refreshTiles();
}
