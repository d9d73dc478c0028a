/*
 * Builds the form that records one communication with a contact, and runs it until it is saved or
 * closed. showCommLogModal puts a CommLogSheet in an app dialog; the constructor builds body and
 * footer, and only then can setActionType show or hide the schedule part. Clicks write the type,
 * channel, time, worker ids and files to members, while title and text stay in their edits;
 * input() gathers both for save(). The flows for time, files and saving are detached coroutines,
 * so each holds a QPointer and checks it after its wait before touching the sheet.
 */
#include "widgets/comm_log_sheet.h"

#include "areas/comm_log/comm_log_area.h"
#include "i18n/i18n.h"
#include "models/communication.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/date_time_pickers.h"
#include "ui/file_dialogs.h"
#include "ui/flow_layout.h"
#include "ui/accessible_control.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoroSignal>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

Q_LOGGING_CATEGORY(lcCommLog, "kelo.commlog", QtWarningMsg)

namespace {

using comm_log::kScheduled;
constexpr int kFieldGap = 10;
// The step from one tile to the next, gap included, that decides the column count. A row of
// several tiles therefore never has one narrower than 130 - 10 = 120 pixels.
constexpr int kTileMin = 130;
// TileOption::paintEvent relies on this height: the icon takes 8 to 32 and the label 36 to 68,
// which leaves 32 pixels for its two lines.
constexpr int kTileHeight = 72;
// The card's padding of 6 on each side leaves 84 pixels inside, hence the 12 taken off in
// mediaCard.
constexpr int kCardSize = 96;


// Style sheet rules that select on a dynamic property are not evaluated again when it changes, so
// the widget is unpolished and polished to take the new look.
void setMuted(QWidget *widget, bool muted)
{
    widget->setProperty("kind", muted ? QStringLiteral("muted") : QString());
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// The text cut to at most two lines of `width`, the second ending in an ellipsis when cut.
QString twoLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int secondStart = 0;
    int consumed = 0;
    // The step asks for a third line before the size check ends the loop; that line is never
    // measured, and `consumed` stays at the end of the second.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < 2; line = layout.createLine()) {
        line.setLineWidth(width);
        if (!lines.isEmpty())
            secondStart = line.textStart();
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Text is left over, so the second line is built again from its own start to the end of the
    // whole text and elided. Eliding only the wrapped piece would show no ellipsis, because that
    // piece already fits.
    if (lines.size() == 2 && consumed < text.size())
        lines[1] = QFontMetrics(font).elidedText(text.mid(secondStart).trimmed(), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

// One choice of a tile grid: the icon above its label, the selected one in the accent colour.
class TileOption final : public QAbstractButton
{
public:
    // The caller passes a translated label. It also serves as tooltip and accessible name, so the
    // full wording stays available when paintEvent has to cut it to two lines.
    TileOption(QString value, QString icon, QString label, QWidget *parent)
        : QAbstractButton(parent), icon_(std::move(icon))
    {
        setText(label);
        setCheckable(true);
        setAccessibleName(label);
        setToolTip(label);
        setProperty("value", value);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // One of its grid's choices: a radio button to a reader.
        AccessibleControl::attachChoice(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = isChecked() ? T::accent : T::text;
        // Half a pixel in on each side, so that the border's stroke is centred on pixels and is
        // not clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        p.fillPath(shape, isChecked() ? theme::withOpacity(T::accent, 0.10) : T::field);
        p.setPen(QPen(isChecked() ? T::accent : T::border, isChecked() ? 1.5 : 1));
        p.drawPath(shape);
        // The hover and focus tint goes over the fill and border but under the icon and label,
        // which are painted afterwards and keep their full colour.
        if (underMouse() || hasFocus())
            p.fillPath(shape, theme::withOpacity(T::text, 0.06));
        icons::paint(p, QRectF(0, 8, width(), 24), icon_, color);
        const QFont font = theme::font(12, isChecked() ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        p.setPen(color);
        const QRect textRect = rect().adjusted(6, 36, -6, -4);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, twoLines(text(), font, textRect.width()));
    }

private:
    QString icon_;
};

// Tiles laid out in as many equal columns as the width allows.
class TileGrid final : public QWidget
{
public:
    using Mapping = QString (*)(const QString &);

    // Each value is used three times: it picks the icon, completes the translation key ("comm.at."
    // + "inbound") and completes the object name ("commType_" + "inbound"). A new value therefore
    // needs a text under the prefix as well as an entry in the list.
    TileGrid(const QStringList &values, Mapping icon, const char *labelPrefix, const QString &selected,
             const QString &namePrefix, std::function<void(const QString &)> onSelect)
    {
        auto *group = new QButtonGroup(this);
        // Exclusive, so checking one tile unchecks the others, and a click on the selected tile
        // cannot leave the grid without a choice.
        group->setExclusive(true);
        for (const QString &value : values) {
            auto *tile = new TileOption(value, icon(value),
                                        i18n::tr(QString::fromLatin1(labelPrefix) + value), this);
            tile->setObjectName(namePrefix + value);
            tile->setChecked(value == selected);
            group->addButton(tile);
            tiles_.append(tile);
            // `clicked` comes from the user's activation and not from setChecked, so the initial
            // selection does not call onSelect. The sheet depends on this, since its handler uses
            // widgets that are built after the grid. Value and callback are captured by copy
            // because both parameters end with the constructor.
            connect(tile, &QAbstractButton::clicked, this, [value, onSelect] { onSelect(value); });
        }
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    bool hasHeightForWidth() const override { return true; }
    // Must use the same column count as resizeEvent, or the last row is cut off or leaves a hole.
    // With 11 tiles at 640 pixels there are 5 columns, (11 + 4) / 5 = 3 rows and 3 * 72 + 2 * 10 =
    // 236 pixels. An empty grid has no rows and height 0.
    int heightForWidth(int width) const override
    {
        const int columns = comm_log_sheet::tileColumns(width, int(tiles_.size()));
        const int rows = (int(tiles_.size()) + columns - 1) / columns;
        return rows * kTileHeight + qMax(0, rows - 1) * kFieldGap;
    }
    QSize sizeHint() const override { return {kTileMin * 2, heightForWidth(kTileMin * 2)}; }
    QSize minimumSizeHint() const override { return {kTileMin / 2, kTileHeight}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int columns = comm_log_sheet::tileColumns(width(), int(tiles_.size()));
        // Kept as a fraction, and each x is rounded from its exact position, so rounding errors do
        // not add up along the row. At 400 pixels with 3 columns a tile is 126.67 wide: the tiles
        // start at 0, 137 and 273, and the last ends at 273 + 127 = 400.
        const double tileWidth = double(width() - (columns - 1) * kFieldGap) / columns;
        for (int i = 0; i < tiles_.size(); ++i) {
            const int row = i / columns;
            const int column = i % columns;
            const int x = qRound(column * (tileWidth + kFieldGap));
            tiles_[i]->setGeometry(x, row * (kTileHeight + kFieldGap), qRound(tileWidth), kTileHeight);
        }
    }

private:
    QList<TileOption *> tiles_;
};

// A picked file: its picture, or a file icon over its name; the corner button removes it.
QWidget *mediaCard(const QString &name, const QString &path, std::function<void()> onRemove)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("commFileCard"));
    card->setProperty("kind", QStringLiteral("card"));
    card->setFixedSize(kCardSize, kCardSize);
    card->setAccessibleName(name);
    ui::setPlainToolTip(card, name);
    auto *column = ui::paddedColumn(card, {6, 6, 6, 6}, 4);

    QImage picture;
    if (comm_log_sheet::isImageFile(path)) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // The size has to be set before read(), which then delivers the small picture directly.
        // Expanding makes it cover the card: 400 x 200 becomes 192 x 96. size() is taken before
        // the stored rotation is applied, but a picture covering the square both ways still covers
        // it when turned. An unknown size is read unscaled.
        if (size.isValid())
            reader.setScaledSize(size.scaled(kCardSize, kCardSize, Qt::KeepAspectRatioByExpanding));
        picture = reader.read();
    }
    // A null picture means either that the extension is not a previewed one or that decoding
    // failed; both get the icon and the name.
    if (!picture.isNull()) {
        auto *image = new QLabel;
        image->setObjectName(QStringLiteral("commFileImage"));
        image->setAlignment(Qt::AlignCenter);
        // Cuts the 84 x 84 pixels that fit inside the padding from the top left corner, so a wide
        // picture loses its right side and a tall one its bottom.
        image->setPixmap(QPixmap::fromImage(picture).copy(QRect(QPoint(0, 0), QSize(kCardSize - 12, kCardSize - 12))));
        column->addWidget(image, 1);
    } else {
        auto *icon = new QLabel;
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(icons::icon(QStringLiteral("insert_drive_file"), &T::muted).pixmap(30, 30));
        column->addWidget(icon);
        const QFont font = theme::font(11);
        QLabel *label = plainLabel(twoLines(name, font, kCardSize - 12), 11);
        label->setObjectName(QStringLiteral("commFileName"));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(label, 1);
    }

    auto *remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("commFileRemove"));
    remove->setIcon(icons::icon(QStringLiteral("close"), &T::text));
    remove->setIconSize(QSize(14, 14));
    remove->setFixedSize(22, 22);
    // Placed by hand and not in the column, so it lies over the picture: it starts at 96 - 24 = 72
    // and, being 22 wide, ends 2 pixels from the right edge.
    remove->move(kCardSize - 24, 2);
    // The file name is included so that a screen reader can tell the buttons of several cards
    // apart.
    remove->setAccessibleName(i18n::tr("common.delete") + QStringLiteral(": ") + name);
    QObject::connect(remove, &QToolButton::clicked, card, [onRemove] { onRemove(); });
    return card;
}

// The sheet in its dialog: it scrolls its own body between a fixed header and footer.
responsive::AppModalOptions sheetOptions()
{
    responsive::AppModalOptions options;
    options.maxWidth = 700;
    options.scrollsItself = true;
    options.showCloseButton = false;
    return options;
}

} // namespace

namespace comm_log_sheet {

// These strings are what input() sends as well as the suffixes of the label keys, so renaming one
// changes the request too. The fourth is the shared constant that setActionType and save() compare
// with.
const QStringList &actionTypes()
{
    static const QStringList types{QStringLiteral("inbound"), QStringLiteral("outbound"),
                                   QStringLiteral("internal_comments"), kScheduled};
    return types;
}

const QStringList &channels()
{
    static const QStringList values{
        QStringLiteral("email"),     QStringLiteral("sms"),      QStringLiteral("phone"),
        QStringLiteral("whatsapp"),  QStringLiteral("telegram"), QStringLiteral("messenger"),
        QStringLiteral("instagram"), QStringLiteral("twitter"),  QStringLiteral("linkedin"),
        QStringLiteral("website_chat"), QStringLiteral("other")};
    return values;
}

QString commChannelIcon(const QString &channel)
{
    // "other" has no entry, so its tile gets the question mark through the fallback below.
    static const QHash<QString, QString> byChannel{
        {QStringLiteral("email"), QStringLiteral("mail_outline")},
        {QStringLiteral("sms"), QStringLiteral("sms")},
        {QStringLiteral("phone"), QStringLiteral("phone")},
        {QStringLiteral("whatsapp"), QStringLiteral("chat")},
        {QStringLiteral("telegram"), QStringLiteral("send")},
        {QStringLiteral("messenger"), QStringLiteral("forum")},
        {QStringLiteral("instagram"), QStringLiteral("camera_alt")},
        {QStringLiteral("twitter"), QStringLiteral("tag")},
        {QStringLiteral("linkedin"), QStringLiteral("business_center")},
        {QStringLiteral("website_chat"), QStringLiteral("chat_bubble_outline")},
    };
    return byChannel.value(channel, QStringLiteral("help_outline"));
}

QString commTypeIcon(const QString &actionType)
{
    static const QHash<QString, QString> byType{
        {QStringLiteral("inbound"), QStringLiteral("arrow_downward")},
        {QStringLiteral("outbound"), QStringLiteral("arrow_upward")},
        {QStringLiteral("internal_comments"), QStringLiteral("sticky_note_2")},
        {kScheduled, QStringLiteral("calendar_month")},
    };
    return byType.value(actionType, QStringLiteral("radio_button_unchecked"));
}

QString platformToChannel(const QString &platform) { return communications::platformChannel(platform); }

// One gap is added to the width because n tiles have only n - 1 gaps: 250 pixels give 260 / 130 =
// 2 columns of 120, while 249 give 1. The count is the upper limit, so 4 tiles in a wide row
// stretch over all of it. It is raised to at least 1 because an upper bound below the lower one is
// not valid for qBound.
int tileColumns(int width, int count)
{
    return qBound(1, (width + kFieldGap) / kTileMin, qMax(1, count));
}

// A time in another zone is converted to local time first, and the text carries no zone. Seconds
// are dropped, not rounded: 09:07:45 becomes "09:07".
QString fmtSql(const QDateTime &at)
{
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Looks only at what follows the last dot, in any case: "photo.JPG" counts and "photo.png.zip"
// does not. The content is not examined here; mediaCard falls back to the file icon when it cannot
// be decoded.
bool isImageFile(const QString &path)
{
    static const QStringList extensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

QCoro::Task<std::optional<bool>> showCommLogModal(QWidget *context, qint64 contactId)
{
    // The builder and the options are locals of the coroutine, so they stay alive for as long as
    // the dialog is awaited. The id is captured by value.
    const responsive::ContentBuilder build = [contactId](QWidget *parent) -> QWidget * {
        return new CommLogSheet(contactId, parent);
    };
    const responsive::AppModalOptions options = sheetOptions();
    co_return co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace comm_log_sheet

// ---- The sheet ------------------------------------------------------------------

CommLogSheet::CommLogSheet(qint64 contactId, QWidget *parent) : QWidget(parent), contactId_(contactId)
{
    setObjectName(QStringLiteral("commLogSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // C++ does not fix the order in which buildBody() and buildFooter() run as arguments, so
    // neither may use a widget that the other creates.
    layout->addWidget(new DialogShell(i18n::tr("comm.addMessage"), buildBody(), {}, buildFooter(),
                                      QMargins(24, 20, 24, 20)));
    // Needs the schedule section that buildBody() created. With the initial "outbound" it hides
    // that section.
    setActionType(actionType_);
}

void CommLogSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown more than once; without this flag a later show would pull the focus
    // away from the field the user was in.
    if (focusedOnce_)
        return;
    focusedOnce_ = true;
    // After the route has given its own first focus.
    QTimer::singleShot(0, title_, [edit = title_] { edit->setFocus(Qt::OtherFocusReason); });
}

// The returned box has no parent yet; adding it to a layout gives it one. The caption is a
// separate label, which is why the input widgets get an accessible name of their own.
QWidget *CommLogSheet::section(const char *labelKey, QWidget *content)
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 8);
    column->addWidget(plainLabel(i18n::tr(labelKey), 13.5, QFont::DemiBold));
    column->addWidget(content);
    return box;
}

QWidget *CommLogSheet::buildBody()
{
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 18);

    // The handler reaches scheduleSection_, which is created only by the next statement. That
    // works because it runs on a click, never while the grid is being built.
    column->addWidget(section("comm.actionType",
                              new TileGrid(comm_log_sheet::actionTypes(), comm_log_sheet::commTypeIcon, "comm.at.",
                                           actionType_, QStringLiteral("commType_"),
                                           [this](const QString &v) { setActionType(v); })));
    scheduleSection_ = buildScheduleSection();
    column->addWidget(scheduleSection_);
    // Storing the value is enough here: the exclusive grid already shows the selection, and
    // nothing else in the form depends on the channel.
    column->addWidget(section("comm.commChannel",
                              new TileGrid(comm_log_sheet::channels(), comm_log_sheet::commChannelIcon, "comm.ch.",
                                           channel_, QStringLiteral("commChannel_"),
                                           [this](const QString &v) { channel_ = v; })));

    title_ = new QLineEdit;
    title_->setObjectName(QStringLiteral("commTitle"));
    title_->setPlaceholderText(i18n::tr("comm.titlePh"));
    title_->setAccessibleName(i18n::tr("comm.titleLabel"));
    column->addWidget(section("comm.titleLabel", title_));

    content_ = new QPlainTextEdit;
    content_->setObjectName(QStringLiteral("commContent"));
    content_->setPlaceholderText(i18n::tr("comm.contentPh"));
    content_->setAccessibleName(i18n::tr("comm.contentLabel"));
    // Otherwise Tab would insert a tab character, and a keyboard user could not move on to the
    // attachments with it.
    content_->setTabChangesFocus(true);
    const int line = content_->fontMetrics().lineSpacing();
    // Five text lines plus 22 pixels: a line spacing of 17 gives 107. Longer text scrolls inside
    // the field.
    content_->setFixedHeight(line * 5 + 22);
    column->addWidget(section("comm.contentLabel", content_));

    column->addWidget(section("comm.attachments", buildAttachments()));
    return body;
}

// Built for every action type and merely hidden when it does not apply, so its widgets exist
// whenever the show and set methods use them.
QWidget *CommLogSheet::buildScheduleSection()
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 18);

    auto *field = new QFrame;
    field->setObjectName(QStringLiteral("commScheduledAt"));
    field->setProperty("kind", QStringLiteral("card"));
    field->setAccessibleName(i18n::tr("comm.scheduledTime"));
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(12, 10, 12, 10);
    scheduledText_ = plainLabel(QString(), 14);
    scheduledText_->setObjectName(QStringLiteral("commScheduledText"));
    row->addWidget(scheduledText_, 1);
    auto *icon = new QLabel;
    icon->setPixmap(icons::icon(QStringLiteral("calendar_today"), &T::muted).pixmap(20, 20));
    row->addWidget(icon);
    // The whole frame acts as the button. The click starts a coroutine that nobody awaits, which
    // is why pickScheduledAt handles its own exceptions.
    connect(HoverFeedback::attach(field, 12), &HoverFeedback::clicked, this,
            [this] { utils::detached(pickScheduledAt(), "comm log time"); });
    column->addWidget(section("comm.scheduledTime", field));
    column->addWidget(section("comm.notifyWorkers", buildNotifySection()));
    showScheduledAt();
    return box;
}

QWidget *CommLogSheet::buildNotifySection()
{
    auto *box = new QFrame;
    box->setProperty("kind", QStringLiteral("card"));
    auto *column = ui::paddedColumn(box, {12, 10, 12, 10}, 8);

    notifyAllBox_ = new QCheckBox(i18n::tr("comm.notifyAll"));
    notifyAllBox_->setObjectName(QStringLiteral("commNotifyAll"));
    notifyAllBox_->setAccessibleName(notifyAllBox_->text());
    // Set before the signal is connected. `toggled` also fires on setChecked, and setNotifyAll
    // would then use workers_ while it is still null.
    notifyAllBox_->setChecked(notifyAll_);
    connect(notifyAllBox_, &QCheckBox::toggled, this, [this](bool on) { setNotifyAll(on); });
    column->addWidget(notifyAllBox_);

    workers_ = new QWidget;
    auto *workerColumn = new QVBoxLayout(workers_);
    workerColumn->setContentsMargins(0, 0, 0, 0);
    QLabel *hint = plainLabel(i18n::tr("comm.pickWorkers"), 12.5);
    hint->setProperty("kind", QStringLiteral("muted"));
    workerColumn->addWidget(hint);
    auto *list = new QWidget;
    auto *listColumn = ui::bareColumn(list, 4);
    const AppState *state = AppState::instance();
    // Without an app state, or before its bootstrap data is there, the list is empty and only the
    // hint is shown.
    const QList<User> users = state && state->bootstrap() ? state->bootstrap()->users : QList<User>();
    for (const User &user : users) {
        auto *tick = new QCheckBox(user.fullName());
        tick->setObjectName(QStringLiteral("commWorker_") + QString::number(user.id));
        tick->setAccessibleName(tick->text());
        // Copied out for the handler, since `user` is a reference that ends with the loop.
        const qint64 id = user.id;
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) { toggleWorker(id, on); });
        listColumn->addWidget(tick);
    }
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // Measured after the ticks have been added. A short list takes only the height it needs, say
    // 90, and a long one stops at 160 and scrolls.
    scroll->setFixedHeight(qMin(160, list->sizeHint().height()));
    workerColumn->addWidget(scroll);
    column->addWidget(workers_);
    // Comes after workers_ has been added to the column: a widget made visible while it has no
    // parent would open as a window of its own.
    workers_->setVisible(!notifyAll_);
    return box;
}

QWidget *CommLogSheet::buildAttachments()
{
    auto *box = new QFrame;
    box->setProperty("kind", QStringLiteral("card"));
    auto *column = ui::paddedColumn(box, {12, 12, 12, 12}, 10);

    filesBox_ = new QWidget;
    filesFlow_ = ui::paddedFlow(filesBox_, {}, 8, 8);
    column->addWidget(filesBox_);

    auto *attach = new QPushButton(icons::icon(QStringLiteral("upload"), &T::text), i18n::tr("comm.attachFiles"));
    attach->setObjectName(QStringLiteral("commAttach"));
    attach->setProperty("variant", QStringLiteral("outlined"));
    attach->setAccessibleName(attach->text());
    connect(attach, &QPushButton::clicked, this, [this] { utils::detached(pickFiles(), "comm log files"); });
    auto *row = ui::rowIn(column);
    row->addWidget(attach);
    QLabel *hint = plainLabel(i18n::tr("comm.uploadHint"), 12.5);
    hint->setProperty("kind", QStringLiteral("muted"));
    hint->setWordWrap(true);
    row->addWidget(hint, 1);
    // Last, because it needs both filesBox_ and filesFlow_. With no files yet it hides the box, so
    // the card starts with the button row.
    showFiles();
    return box;
}

QWidget *CommLogSheet::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    cancel_ = new QPushButton(i18n::tr("common.cancel"));
    cancel_->setObjectName(QStringLiteral("commCancel"));
    cancel_->setProperty("variant", QStringLiteral("outlined"));
    cancel_->setAccessibleName(cancel_->text());
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    row->addWidget(cancel_);

    save_ = new QPushButton(i18n::tr("common.save"));
    save_->setObjectName(QStringLiteral("commSave"));
    save_->setAccessibleName(save_->text());
    // The spinner lies in a layout inside the button, centred where the text is drawn; setSaving
    // empties the text while it shows.
    auto *inside = new QHBoxLayout(save_);
    inside->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ProgressSpinner(18);
    spinner_->hide();
    inside->addWidget(spinner_, 0, Qt::AlignCenter);
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "comm log save"); });
    row->addWidget(save_);
    return footer;
}

// ---- State changes ----------------------------------------------------------------

void CommLogSheet::setActionType(const QString &type)
{
    actionType_ = type;
    // Hiding keeps the picked time and the ticked workers, so they are back when the user returns
    // to the scheduled type.
    scheduleSection_->setVisible(type == kScheduled);
}

// The ticks and notifyIds_ are left as they are; clearing the box again brings back the earlier
// choice.
void CommLogSheet::setNotifyAll(bool on)
{
    notifyAll_ = on;
    workers_->setVisible(!on);
}

void CommLogSheet::toggleWorker(qint64 id, bool ticked)
{
    // Removing first keeps an id from being listed twice and puts a worker who is ticked again at
    // the end: ticking 3 and 7, then clearing and ticking 3, gives 7, 3.
    notifyIds_.removeAll(id);
    if (ticked)
        notifyIds_.append(id);
}

void CommLogSheet::showScheduledAt()
{
    scheduledText_->setText(scheduledAt_ ? i18n::fmtShortDateTime(*scheduledAt_) : i18n::tr("comm.scheduledAt"));
    setMuted(scheduledText_, !scheduledAt_);
}

// Rebuilds all the cards from files_, because each one holds its index and a removal shifts those
// after it: taking the second of three leaves cards 0 and 1.
void CommLogSheet::showFiles()
{
    while (QLayoutItem *item = filesFlow_->takeAt(0)) {
        // takeAt hands the item over without deleting it or its widget, so both are deleted here.
        // The cards go at once, so this must not run inside a card's own signal.
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < files_.size(); ++i) {
        // Each card removes its own entry, also when the same file is listed twice.
        filesFlow_->addWidget(mediaCard(files_[i].name, files_[i].path, [this, i] {
            // Waits until the click has been fully handled, since showFiles deletes the card whose
            // button is still emitting it. With the sheet as context, the call is dropped if the
            // sheet goes first.
            QTimer::singleShot(0, this, [this, i] {
                // The list may have shrunk before this runs: after a second queued click on the
                // only file, 0 < 0 fails and nothing is removed.
                if (i < files_.size()) {
                    files_.removeAt(i);
                    showFiles();
                }
            });
        }));
    }
    filesBox_->setVisible(!files_.isEmpty());
}

// The one place where the busy state changes, so flag, buttons, text and spinner stay in step. The
// flag is also what save() checks to refuse a second start.
void CommLogSheet::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
    cancel_->setEnabled(!saving);
    save_->setText(saving ? QString() : i18n::tr("common.save"));
    spinner_->setVisible(saving);
}

CommLogInput CommLogSheet::input() const
{
    CommLogInput input;
    input.contactId = contactId_;
    input.actionType = actionType_;
    input.channel = channel_;
    // Trimmed in the same way as in save()'s check, so text made only of spaces cannot pass there
    // and arrive empty here.
    input.title = title_->text().trimmed();
    input.content = content_->toPlainText().trimmed();
    // Added whenever a time has been picked, whatever the action type; without one the field keeps
    // its default.
    if (scheduledAt_)
        input.scheduledAt = comm_log_sheet::fmtSql(*scheduledAt_);
    input.notifyAll = notifyAll_;
    input.notifyIds = notifyIds_;
    return input;
}

// ---- Flows --------------------------------------------------------------------------

QCoro::Task<> CommLogSheet::pickScheduledAt()
{
    // The dialog can close while the picker is open. The pointer then becomes null, and the
    // coroutine has to end without touching a member.
    QPointer self(this);
    try {
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime start = scheduledAt_.value_or(now);
        // Opens on the time already picked, or on now. The two dates after it are the day 24 hours
        // ago and 1 January three years ahead: on 2026-03-05 these are 2026-03-04 and 2029-01-01.
        const pickers::DateTimePick from{start.date(), start.time(), now.addSecs(-24 * 3600).date(),
                                         QDate(now.date().year() + 3, 1, 1), std::nullopt};
        const std::optional<QDateTime> picked = co_await pickers::pickDateTime(this, from);
        // Closing the picker without a choice keeps the earlier time.
        if (!self || !picked)
            co_return;
        scheduledAt_ = picked;
        showScheduledAt();
    } catch (const std::exception &e) {
        qCWarning(lcCommLog) << "picking the time failed:" << e.what();
    }
}

QCoro::Task<> CommLogSheet::pickFiles()
{
    QPointer self(this);
    try {
        const QStringList paths = co_await file_dialogs::askOpenPaths(window(), i18n::tr("comm.attachFiles"));
        if (!self)
            co_return;
        // New files are added to those already listed, and a file picked twice appears and is sent
        // twice.
        for (const QString &path : paths) {
            if (!path.isEmpty())
                files_.append({QFileInfo(path).fileName(), path});
        }
        showFiles();
    } catch (const std::exception &e) {
        qCWarning(lcCommLog) << "picking files failed:" << e.what();
    }
}

QCoro::Task<> CommLogSheet::save()
{
    QPointer self(this);
    try {
        if (saving_)
            co_return;
        // The checks run before the busy state is set, so after a warning the form can be used
        // again with nothing to undo.
        if (title_->text().trimmed().isEmpty() || content_->toPlainText().trimmed().isEmpty()) {
            co_await warn(i18n::tr("comm.requiredFields"));
            co_return;
        }
        if (actionType_ == kScheduled && !scheduledAt_) {
            co_await warn(i18n::tr("comm.scheduledAt"));
            co_return;
        }
        // Nothing is awaited between the check of saving_ and this line on the way here, so a
        // second click cannot slip in between and send the entry twice.
        setSaving(true);
        QStringList paths;
        for (const PickedFile &file : std::as_const(files_))
            paths.append(file.path);
        // The result is reversed from what one may expect: none means saved, and a value is the
        // message of the failure.
        const std::optional<QString> failure = co_await comm_log::save(input(), paths);
        if (!self)
            co_return;
        if (!failure) {
            // The buttons stay disabled on purpose, since the sheet is closing; `true` is the
            // result that showCommLogModal passes on.
            responsive::closeRoute(this, true);
            co_return;
        }
        // Released before the alert, so that the user can correct the form, which still holds
        // everything, and save again.
        setSaving(false);
        co_await fail(*failure);
    } catch (const std::exception &e) {
        qCWarning(lcCommLog) << "saving failed:" << e.what();
    }
}

// The text is taken by value, so the coroutine keeps its own copy until the alert is closed. The
// same holds for fail().
QCoro::Task<> CommLogSheet::warn(QString text)
{
    app_dialog::AlertOptions options;
    options.type = ConfirmType::warning;
    co_await app_dialog::showAppAlert(this, text, options);
}

QCoro::Task<> CommLogSheet::fail(QString text)
{
    app_dialog::AlertOptions options;
    options.title = i18n::tr("common.error");
    options.type = ConfirmType::error;
    co_await app_dialog::showAppAlert(this, text, options);
}
