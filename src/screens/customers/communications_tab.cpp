/*
 * Shows one contact's communications as a filterable list of cards, both as a tab and as a page
 * that puts a header above that tab. The area object holds the filters, the entries, the loading
 * flag and the error; the widgets only write filters into it and render what it reports. A filter
 * edit goes through editFilters, then a load is started, and the area's changed signal leads back
 * to showState, which picks the spinner, the cards or a message. Dialogs, downloads and deletions
 * are coroutines that can outlast the widget, so they test a QPointer before touching it again
 * after a wait.
 */
#include "screens/customers/communications_tab.h"

#include "i18n/i18n.h"
#include "models/bootstrap.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/date_time_pickers.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/app_dialog.h"
#include "widgets/comm_log_sheet.h"
#include "widgets/page_header.h"
#include "widgets/pill.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The label of a word of a closed list, the word in readable form when it is not one.
QString wordLabel(const QString &prefix, const QStringList &known, const QString &word)
{
    // Only a word from the closed list is joined to the prefix, so an unknown word is never looked
    // up as a translation key.
    return known.contains(word) ? i18n::tr(prefix + word) : i18n::readableCode(word);
}

QString typeLabel(const QString &type)
{
    return wordLabel(QStringLiteral("comm.at."), comm_log_sheet::actionTypes(), type);
}

QString channelLabel(const QString &channel)
{
    // A channel outside the log's eleven (a meeting planned in the schedule)
    // reads as the schedule names it, in the reader's language.
    if (!comm_log_sheet::channels().contains(channel)) {
        // A lookup that gives back the key itself counts as "no translation". The word then falls
        // through to wordLabel, which can only make it readable, since it is already known to be
        // outside the list.
        const QString key = QStringLiteral("channel.") + channel;
        if (const QString named = i18n::tr(key); named != key)
            return named;
    }
    return wordLabel(QStringLiteral("comm.ch."), comm_log_sheet::channels(), channel);
}

// A social entry is titled by its direction: inbound gives the sender with the platform in
// brackets, such as "Ana (chat)", or the word for customer when there is no sender. Any other type
// of social entry reads as outbound. Entries that are not social use their own title, else the
// label of their type.
QString entryTitle(const CommunicationEntry &entry)
{
    if (entry.social) {
        if (entry.actionType == u"inbound")
            return entry.sender().value_or(i18n::tr("rec.customer")) + QStringLiteral(" (") + entry.platform + u')';
        return i18n::tr("comm.at.outbound") + QStringLiteral(" · ") + entry.platform;
    }
    return entry.title.value_or(typeLabel(entry.actionType));
}

// Looks the id up in the users that came with the bootstrap data. Without an app state, without
// bootstrap data or with an unknown id the result is the number itself, so 42 reads "#42" and the
// caller always has something to show.
QString userName(qint64 id)
{
    const AppState *state = AppState::instance();
    if (const Bootstrap *bootstrap = state && state->bootstrap() ? &*state->bootstrap() : nullptr) {
        for (const User &user : bootstrap->users)
            if (user.id == id)
                return user.fullName();
    }
    return u'#' + QString::number(id);
}

// An upper-cased label over its control.
QWidget *filterGroup(const QString &label, QWidget *control, QWidget *parent)
{
    // The accessible name keeps the label's original case; only the visible caption is
    // upper-cased. The buddy link ties the caption to the control it describes.
    auto *group = new QWidget(parent);
    auto *column = ui::bareColumn(group, 4);
    QLabel *caption = mutedLabel(label.toUpper(), 11);
    caption->setBuddy(control);
    column->addWidget(caption);
    column->addWidget(control);
    control->setAccessibleName(label);
    return group;
}

// The first item, "all", carries no data while each word carries itself. chosenWord depends on
// that difference to tell "no filter" from a choice, so an item added here without data would also
// mean "no filter".
QComboBox *wordMenu(const QStringList &words, const QString &prefix, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItem(i18n::tr("common.all"));
    for (const QString &word : words)
        box->addItem(i18n::tr(prefix + word), word);
    return box;
}

std::optional<QString> chosenWord(const QComboBox *box)
{
    // The "all" item has an invalid QVariant as data, which converts to an empty string and so
    // becomes nullopt.
    const QString word = box->currentData().toString();
    return word.isEmpty() ? std::nullopt : std::optional<QString>(word);
}

} // namespace

namespace communications {

// Three types have a colour of their own; everything else, outbound and unknown types included, is
// blue. The badge and the type pill of a card both use this colour.
QColor typeColor(const QString &actionType)
{
    if (actionType == u"inbound")
        return QColor(0x10B981);
    if (actionType == u"internal_comments")
        return QColor(0x6B7280);
    if (actionType == u"scheduled_action")
        return QColor(0xF59E0B);
    return QColor(0x3B82F6);
}

// A column counts as 200 pixels plus a gap of 16, and the last one needs no gap, hence the added
// 16. A width of 416 gives 432 / 216 = 2 columns, 415 still gives 1, and 848 gives 4. The lower
// clamp keeps one column at tiny widths, which also keeps layoutFilters from dividing by zero. The
// 16 has to match the grid's horizontal spacing.
int filterColumns(int width) { return std::clamp((width + 16) / 216, 1, 4); }

} // namespace communications

// ---- CommunicationsTab ------------------------------------------------------

CommunicationsTab::CommunicationsTab(qint64 contactId, QWidget *parent)
    : QWidget(parent), contactId_(contactId), area_(new CommunicationsArea(contactId, this))
{
    // The signals are connected before the first load, so no report from it is missed. The area
    // already exists at this point, which buildFilters needs because setDay reads the filters from
    // it.
    setObjectName(QStringLiteral("communicationsTab"));
    connect(area_, &CommunicationsArea::changed, this, &CommunicationsTab::showState);
    connect(area_, &CommunicationsArea::loaded, this, &CommunicationsTab::loaded);
    // Each edit of the search text restarts this single-shot timer, so a burst of typing ends in
    // one load, kSearchDelayMs after the last change.
    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(communications::kSearchDelayMs);
    connect(&searchTimer_, &QTimer::timeout, this, [this] { utils::detached(load(), "communications search"); });

    auto *column = ui::paddedColumn(this, {16, 12, 16, 12}, 12);
    column->addWidget(buildTopRow());
    column->addWidget(buildFilters());

    body_ = new QStackedWidget(this);
    // showState selects these pages by number: 0 is the spinner, 1 the list and 2 the message. The
    // order of the addWidget calls on body_ must stay in step with it.
    body_->addWidget(new ProgressSpinner(36, body_));
    auto *scroll = new QScrollArea(body_);
    scroll->setObjectName(QStringLiteral("communicationsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *listHost = new QWidget(scroll);
    list_ = ui::bareColumn(listHost, 10);
    scroll->setWidget(listHost);
    body_->addWidget(scroll);
    message_ = mutedLabel(QString(), 14);
    message_->setObjectName(QStringLiteral("communicationsMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    body_->addWidget(message_);
    column->addWidget(body_, 1);

    // Gives the body a page from the area's present state before the first load is started.
    showState();
    utils::detached(load(), "communications load");
}

// A search still waiting for its delay is dropped together with the tab.
CommunicationsTab::~CommunicationsTab() { searchTimer_.stop(); }

QWidget *CommunicationsTab::buildTopRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    QToolButton *refresh = ui::iconButton(QStringLiteral("communicationsRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"), ui::IconTone::muted);
    connect(refresh, &QToolButton::clicked, this, [this] { utils::detached(load(), "communications refresh"); });
    layout->addWidget(refresh);
    // The permission is read once, while the row is built; a later change of rights does not add
    // or remove the button. Without an app state there is no button.
    if (const AppState *state = AppState::instance(); state && state->can(QStringLiteral("customer_tasks.create"))) {
        auto *add = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("comm.addMessage"), row);
        add->setObjectName(QStringLiteral("communicationsAdd"));
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(addLog(), "communications add"); });
        layout->addWidget(add);
    }
    return row;
}

QWidget *CommunicationsTab::buildFilters()
{
    filterPanel_ = new QFrame(this);
    filterPanel_->setObjectName(QStringLiteral("communicationsFilters"));
    filterPanel_->setProperty("kind", QStringLiteral("card"));
    filterGrid_ = new QGridLayout(filterPanel_);
    filterGrid_->setContentsMargins(12, 12, 12, 12);
    filterGrid_->setHorizontalSpacing(16);
    filterGrid_->setVerticalSpacing(10);

    search_ = new QLineEdit(filterPanel_);
    search_->setObjectName(QStringLiteral("communicationsSearch"));
    search_->setPlaceholderText(i18n::tr("common.search") + QStringLiteral("..."));
    ui::addSearchIcon(search_);
    // The text goes into the filters at once and only the load waits. A channel or type chosen
    // during the delay therefore already loads with the new text, and the timer still starts its
    // own load afterwards. Holding the value by reference is fine because editFilters runs the
    // lambda before it returns.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &value) {
        editFilters([&value](communications::Filters &filters) { filters.search = value; });
        searchTimer_.start();
    });

    channel_ = wordMenu(comm_log_sheet::channels(), QStringLiteral("comm.ch."), filterPanel_);
    channel_->setObjectName(QStringLiteral("communicationsChannel"));
    // QComboBox emits activated only for a choice made by the user, so setting the index from code
    // would not load. Choosing the current item again does emit it, and reloads the list.
    connect(channel_, &QComboBox::activated, this, [this] {
        editFilters([this](communications::Filters &filters) { filters.channel = chosenWord(channel_); });
        utils::detached(load(), "communications channel");
    });
    type_ = wordMenu(comm_log_sheet::actionTypes(), QStringLiteral("comm.at."), filterPanel_);
    type_->setObjectName(QStringLiteral("communicationsType"));
    connect(type_, &QComboBox::activated, this, [this] {
        editFilters([this](communications::Filters &filters) { filters.type = chosenWord(type_); });
        utils::detached(load(), "communications type");
    });

    auto *dayField = new QWidget(filterPanel_);
    auto *dayRow = ui::bareRow(dayField, 2);
    day_ = new QToolButton(dayField);
    day_->setObjectName(QStringLiteral("communicationsDay"));
    day_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    day_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(day_, &QToolButton::clicked, this, [this] { utils::detached(pickDay(), "communications day"); });
    clearDay_ = ui::iconButton(QStringLiteral("communicationsClearDay"), QStringLiteral("close"),
                               i18n::tr("common.clearDate"), ui::IconTone::muted);
    connect(clearDay_, &QToolButton::clicked, this, [this] { setDay(std::nullopt); });
    dayRow->addWidget(day_, 1);
    dayRow->addWidget(clearDay_);

    // The order here is the order on screen: layoutFilters fills the grid row by row from this
    // list.
    filterGroups_ = {filterGroup(i18n::tr("common.search"), search_, filterPanel_),
                     filterGroup(i18n::tr("contacts.channel"), channel_, filterPanel_),
                     filterGroup(i18n::tr("contacts.direction"), type_, filterPanel_),
                     filterGroup(i18n::tr("common.date"), day_, filterPanel_)};
    // Gives the day button its empty text, icon and colour through the same path as later changes.
    // Both day buttons must exist by now. No load starts from here as long as the area begins
    // without a day, because setDay loads only on a change.
    setDay(std::nullopt);
    layoutFilters();
    return filterPanel_;
}

void CommunicationsTab::layoutFilters()
{
    // contentsRect does not take off the layout's margins, so the 12 on the left and the 12 on the
    // right are subtracted here. A contents width of 640 leaves 616, which gives 2 columns, and
    // the group at index 3 then goes to row 1, column 1.
    const int columns = communications::filterColumns(filterPanel_->contentsRect().width() - 24);
    // Most steps of a resize keep the column count, and then the grid is left alone.
    if (columns == filterColumns_)
        return;
    filterColumns_ = columns;
    // removeWidget only takes a group out of the grid; the group keeps its parent and its state,
    // so typed text and choices survive the move.
    for (QWidget *group : std::as_const(filterGroups_))
        filterGrid_->removeWidget(group);
    for (int i = 0; i < filterGroups_.size(); ++i)
        filterGrid_->addWidget(filterGroups_[i], i / columns, i % columns);
    // Runs over all four possible columns, not just those in use. A grid column keeps its stretch
    // after its widgets have gone, so going from 4 columns to 2 would otherwise leave empty
    // columns taking half the width.
    for (int c = 0; c < 4; ++c)
        filterGrid_->setColumnStretch(c, c < columns ? 1 : 0);
}

void CommunicationsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFilters();
}

void CommunicationsTab::setDay(std::optional<QString> day)
{
    // The comparison has to come before the edit, which overwrites the old day. The edit also
    // moves the parameter away, so the lines below read the day back from the area. Setting the
    // day that is already set refreshes the button but starts no load.
    const bool changed = area_->filters().day != day;
    editFilters([&day](communications::Filters &filters) { filters.day = std::move(day); });
    day_->setText(area_->filters().day.value_or(i18n::tr("common.date") + QStringLiteral("...")));
    day_->setIcon(icons::icon(QStringLiteral("event"), &T::muted));
    day_->setStyleSheet(QStringLiteral("color: %1").arg((area_->filters().day ? T::text : T::muted).name()));
    clearDay_->setVisible(area_->filters().day.has_value());
    if (changed)
        utils::detached(load(), "communications day");
}

QCoro::Task<> CommunicationsTab::pickDay()
{
    // The picker spans from 1 January five years back to 1 January two years ahead; in 2030 that
    // is 2025-01-01 to 2032-01-01. It opens on the filter's day, or on today when there is none or
    // its text does not parse.
    const int year = QDate::currentDate().year();
    QDate initial = area_->filters().day ? QDate::fromString(*area_->filters().day, communications::kDayFormat) : QDate();
    if (!initial.isValid())
        initial = QDate::currentDate();
    // The tab may be destroyed while the picker is open. The guard lives in the coroutine frame
    // and turns null in that case; a picker closed without a date ends here too and leaves the
    // filter as it was.
    QPointer self(this);
    const auto picked = co_await pickers::showDatePicker(this, initial, QDate(year - 5, 1, 1), QDate(year + 2, 1, 1));
    if (!self || !picked)
        co_return;
    // Written in the same format that is parsed above when the picker opens, so the chosen day is
    // found again next time.
    setDay(picked->toString(communications::kDayFormat));
}

QCoro::Task<> CommunicationsTab::load() { return area_->load(); }

// Copies the current filters, changes the copy and hands the whole set back, so an edit of one
// field keeps the others. It runs the edit before returning and starts no load; each caller
// decides whether to load at once or after a delay.
void CommunicationsTab::editFilters(const std::function<void(communications::Filters &)> &edit)
{
    communications::Filters filters = area_->filters();
    edit(filters);
    area_->setFilters(std::move(filters));
}

void CommunicationsTab::showState()
{
    // Returns before the list is cleared, so the previous cards stay alive behind the spinner
    // until the loading is over.
    if (area_->isLoading()) {
        body_->setCurrentIndex(0);
        return;
    }
    // takeAt passes ownership of the layout item to the caller, and deleting the item does not
    // delete its widget, so both are deleted. The closing stretch has no widget, and deleting a
    // null pointer does nothing.
    while (QLayoutItem *item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Entries take precedence over an error: the message page appears only when the list is empty,
    // with the error text if there is one and the "no data" text otherwise.
    if (!area_->entries().isEmpty()) {
        for (const CommunicationEntry &entry : area_->entries())
            list_->addWidget(entryCard(entry));
        // Takes up the spare height, so that a few cards stay at the top instead of being spread
        // over the page.
        list_->addStretch(1);
        body_->setCurrentIndex(1);
        return;
    }
    message_->setText(area_->error().value_or(i18n::tr("common.noData")));
    body_->setCurrentIndex(2);
}

// The card is made without a parent and gets one when showState adds it to the list. The builders
// of optional parts return null when there is nothing to show, and those parts are skipped; the
// footer is always added.
QWidget *CommunicationsTab::entryCard(const CommunicationEntry &entry)
{
    const bool social = entry.social;
    const QString &type = entry.actionType;
    const QColor colour = communications::typeColor(type);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("communicationEntry"));
    card->setProperty("kind", QStringLiteral("card"));
    auto *outer = ui::paddedRow(card, {12, 12, 12, 12}, 12);

    auto *badge = new QLabel(card);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(icons::icon(comm_log_sheet::commChannelIcon(entry.channel), QColor(Qt::white)).pixmap(18, 18));
    // A radius of 18, half the fixed size of 36, makes the badge a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(colour.name()));
    outer->addWidget(badge, 0, Qt::AlignTop);

    auto *column = ui::columnIn(outer, 6, 1);
    auto *heading = ui::rowIn(column, 8);
    QLabel *title = plainLabel(entryTitle(entry), 14, QFont::DemiBold);
    title->setObjectName(QStringLiteral("entryTitle"));
    heading->addWidget(title);
    heading->addWidget(new Pill(typeLabel(type), colour, false, card));
    heading->addWidget(social ? new Pill(i18n::tr("comm.auto"), QColor(0x22C55E), false, card)
                              : new Pill(i18n::tr("comm.manual"), QColor(0x8B5CF6), false, card));
    heading->addStretch(1);
    if (const auto &when = entry.createdAt)
        heading->addWidget(mutedLabel(i18n::fmtShortDateTime(*when), 11.5));

    if (!entry.content.isEmpty()) {
        QLabel *body = plainLabel(entry.content, 13);
        body->setObjectName(QStringLiteral("entryContent"));
        body->setWordWrap(true);
        column->addWidget(body);
    }
    // The type decides here, not the time: an entry of another type shows no schedule even if it
    // carries a scheduled time.
    if (type == u"scheduled_action")
        if (QWidget *schedule = scheduleBlock(entry))
            column->addWidget(schedule);
    if (QWidget *recording = recordingBlock(entry))
        column->addWidget(recording);
    if (!entry.attachments.isEmpty()) {
        auto *files = new QWidget(card);
        auto *flow = new FlowLayout(files, 8, 8);
        for (const CommunicationAttachment &attachment : entry.attachments)
            if (QWidget *view = attachmentView(attachment))
                flow->addWidget(view);
        column->addWidget(files);
    }
    column->addWidget(footer(entry));
    return card;
}

// Returns null when the entry has no scheduled time, and then the line about who was notified is
// left out as well.
QWidget *CommunicationsTab::scheduleBlock(const CommunicationEntry &entry)
{
    const auto &when = entry.scheduledAt;
    if (!when)
        return nullptr;
    const QColor amber(0xF59E0B);
    auto *block = new QWidget;
    auto *column = ui::bareColumn(block, 4);
    auto *line = ui::rowIn(column);
    auto *clock = new QLabel(block);
    clock->setPixmap(icons::icon(QStringLiteral("schedule"), amber).pixmap(14, 14));
    line->addWidget(clock);
    QLabel *at = plainLabel(i18n::trv(QStringLiteral("comm.scheduledForWithDate"),
                                      {{QStringLiteral("date"), i18n::fmtShortDateTime(*when)}}),
                            12.5);
    at->setObjectName(QStringLiteral("entrySchedule"));
    at->setStyleSheet(QStringLiteral("color: %1").arg(amber.name()));
    line->addWidget(at, 1);

    QString notified;
    QString icon;
    // "All workers" wins over a list of ids. Otherwise the ids become names in their given order;
    // for 7 and 9, where only 7 is a known user, the line holds that user's full name followed by
    // "#9". With neither, there is no badge.
    if (entry.notifyAllWorkers) {
        notified = i18n::tr("comm.notifiedAll");
        icon = QStringLiteral("groups");
    } else if (!entry.notifiedIds.isEmpty()) {
        QStringList names;
        for (qint64 id : entry.notifiedIds)
            names.append(userName(id));
        notified = i18n::trv(QStringLiteral("comm.notifiedWithNames"), {{QStringLiteral("names"), names.join(QStringLiteral(", "))}});
        icon = QStringLiteral("person");
    }
    if (!notified.isEmpty()) {
        auto *badge = new QLabel(block);
        badge->setObjectName(QStringLiteral("entryNotified"));
        // The text contains names taken from data. With a QLabel's default format, a name that
        // looks like markup would be rendered as rich text.
        badge->setTextFormat(Qt::PlainText);
        badge->setText(notified);
        badge->setFont(theme::font(11.5));
        ui::setPlainToolTip(badge, notified);
        badge->setAccessibleName(icon + u' ' + notified);
        // The background is the accent colour with an alpha of 30 out of 255, about 12 percent.
        // HexArgb is needed to keep that alpha, since the plain name() leaves it out.
        badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 8px;")
                                 .arg(T::accent.name(), QColor(T::accent.red(), T::accent.green(), T::accent.blue(), 30).name(QColor::HexArgb)));
        column->addWidget(badge, 0, Qt::AlignLeft);
    }
    return block;
}

// A recording counts as ready only with both the flag and a URL, and then gets a download button.
// Failing that, a pending one gets a spinner, and anything else gives null. Ready is tested first,
// so an entry that is both ready and pending offers the download.
QWidget *CommunicationsTab::recordingBlock(const CommunicationEntry &entry)
{
    const QString url = entry.recordingUrl;
    if (entry.hasRecording && !url.isEmpty()) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("entryRecording"));
        box->setProperty("kind", QStringLiteral("card"));
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(8, 4, 8, 4);
        auto *mic = new QLabel(box);
        mic->setPixmap(icons::icon(QStringLiteral("mic"), &T::accent).pixmap(16, 16));
        line->addWidget(mic);
        line->addWidget(plainLabel(i18n::tr("comm.recording").toUpper(), 11.5, QFont::DemiBold), 1);
        QToolButton *download = ui::iconButton(QStringLiteral("recordingDownload"), QStringLiteral("download"),
                                               i18n::tr("common.download"), &T::accent);
        // The URL is captured by value, so the button does not depend on the entry, which a later
        // load may replace while a download is still running.
        connect(download, &QToolButton::clicked, this, [this, url] {
            utils::detached(saveServerFile(url, QStringLiteral("recording.mp3")), "save recording");
        });
        line->addWidget(download);
        return box;
    }
    if (entry.recordingPending) {
        auto *box = new QWidget;
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        auto *spinner = new ProgressSpinner(14, box);
        line->addWidget(spinner);
        line->addWidget(mutedLabel(i18n::tr("comm.recordingPending"), 12), 1);
        return box;
    }
    return nullptr;
}

// An attachment without a path gives null and is left out of the card. Images become a clickable
// picture and other files a chip with the name; a click on either saves the file under the
// attachment's name.
QWidget *CommunicationsTab::attachmentView(const CommunicationAttachment &attachment)
{
    const QString path = attachment.path;
    if (path.isEmpty())
        return nullptr;
    const QString name = attachment.name;
    if (attachment.isImage()) {
        NetworkImageOptions options;
        options.radius = 8;
        options.description = name;
        auto *image = new NetworkImage(QUrl(CommunicationsArea::publicUrl(path)), QSize(110, 110), options);
        image->setObjectName(QStringLiteral("attachmentImage"));
        image->setCursor(Qt::PointingHandCursor);
        ui::setPlainToolTip(image, name);
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("attachmentImageButton"));
        button->setAccessibleName(name);
        button->setAutoRaise(true);
        auto *holder = new QVBoxLayout(button);
        holder->setContentsMargins(0, 0, 0, 0);
        holder->addWidget(image);
        // Lets clicks pass through the picture to the button around it, which has the click
        // handler. Without it the image would be the widget under the pointer.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A tool button's size hint comes from its own text and icon, not from a layout placed
        // inside it, so the size is fixed to that of the picture.
        button->setFixedSize(110, 110);
        connect(button, &QToolButton::clicked, this, [this, path, name] {
            utils::detached(saveServerFile(path, name), "save attachment");
        });
        return button;
    }
    auto *chip = new QPushButton(icons::icon(QStringLiteral("attach_file"), &T::muted), QString());
    chip->setObjectName(QStringLiteral("attachmentFile"));
    // Only the visible text is cut, to 220 pixels; the tooltip, the accessible name and the name
    // offered for saving stay complete.
    chip->setText(chip->fontMetrics().elidedText(name, Qt::ElideRight, 220));
    ui::setPlainToolTip(chip, name);
    chip->setAccessibleName(name);
    connect(chip, &QPushButton::clicked, this, [this, path, name] {
        utils::detached(saveServerFile(path, name), "save attachment");
    });
    return chip;
}

QWidget *CommunicationsTab::footer(const CommunicationEntry &entry)
{
    const bool social = entry.social;
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("entryFooter"));
    // The id selector keeps the line on the frame itself. A bare rule would apply to the labels
    // and the button inside as well.
    bar->setStyleSheet(QStringLiteral("#entryFooter { border-top: 1px solid %1; }").arg(T::border.name()));
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(0, 6, 0, 0);
    QStringList parts;
    // A social entry names its platform and, if known, the account. Any other entry names the
    // user, with "System" standing in for an empty name, and the channel.
    if (social) {
        parts << i18n::tr("comm.platform") + QStringLiteral(": ") + entry.platform;
        if (!entry.accountName.isEmpty())
            parts << i18n::tr("social.account") + QStringLiteral(": ") + entry.accountName;
    } else {
        parts << i18n::tr("comm.user") + QStringLiteral(": ")
                     + (entry.userName.isEmpty() ? QStringLiteral("System") : entry.userName)
              << i18n::tr("contacts.channel") + QStringLiteral(": ") + channelLabel(entry.channel);
    }
    const QString info = parts.join(QStringLiteral(" | "));
    QLabel *infoLabel = mutedLabel(info, 11.5);
    infoLabel->setObjectName(QStringLiteral("entryInfo"));
    ui::setPlainToolTip(infoLabel, info);
    // With the Ignored policy the width of the text does not count, so a long line is cut off
    // instead of widening the card. The tooltip holds the full text.
    infoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(infoLabel, 1);
    const AppState *state = AppState::instance();
    // Social entries get no delete button, whatever the user's rights. For the others the right is
    // read each time the card is built.
    if (!social && state && state->can(QStringLiteral("customer_tasks.delete"))) {
        const QColor red(0xEF4444);
        QToolButton *del = ui::iconButton(QStringLiteral("entryDelete"), QStringLiteral("delete"), i18n::tr("common.delete"), red);
        del->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;")
                               .arg(QColor(red.red(), red.green(), red.blue(), 26).name(QColor::HexArgb)));
        connect(del, &QToolButton::clicked, this, [this, id = entry.id] { utils::detached(remove(id), "delete communication"); });
        line->addWidget(del);
    }
    return bar;
}

// The message is taken by value because the coroutine keeps running after its caller's expression
// has ended; a reference could dangle by then.
QCoro::Task<> CommunicationsTab::showError(QString message)
{
    app_dialog::AlertOptions options;
    options.title = i18n::tr("common.error");
    options.type = ConfirmType::error;
    co_await app_dialog::showAppAlert(this, message, options);
}

// Serves both recordings and attachments. The path and name are copies held in the coroutine
// frame, since the card that started the download may be rebuilt meanwhile. If the tab is gone
// when the bytes arrive, they are dropped without a dialog. Nothing after the last wait touches
// the tab, so one check is enough.
QCoro::Task<> CommunicationsTab::saveServerFile(QString path, QString name)
{
    QPointer self(this);
    const Fetched<RawDownload> file = co_await CommunicationsArea::download(path);
    if (!self)
        co_return;
    if (file.ok())
        co_await file_dialogs::saveBytes(this, i18n::tr("common.download"), name, file.value.bytes);
    else
        co_await showError(*file.failure);
}

// Asks first, then deletes, then reloads, so the card disappears through the fresh list and not by
// hand. On failure the error is shown and the list stays as it is. The tab is checked after each
// wait that is followed by further use of it; closing it during the deletion does not undo the
// request, it only skips the reload.
QCoro::Task<> CommunicationsTab::remove(qint64 id)
{
    QPointer self(this);
    const app_dialog::ConfirmOptions options{.title = i18n::tr("common.delete") + u'?', .type = ConfirmType::danger};
    const bool confirmed = co_await app_dialog::showAppConfirm(this, i18n::tr("comm.deleteConfirm"), i18n::tr("common.delete"), options);
    if (!self || !confirmed)
        co_return;
    const std::optional<QString> failure = co_await CommunicationsArea::remove(id);
    if (!self)
        co_return;
    if (failure)
        co_await showError(*failure);
    else
        co_await load();
}

QCoro::Task<> CommunicationsTab::addLog()
{
    QPointer self(this);
    const std::optional<bool> saved = co_await comm_log_sheet::showCommLogModal(this, contactId_);
    // A closed dialog (no value) and a false result are treated alike: nothing is reloaded. The
    // pointer is tested first because the tab may have gone while the dialog was open.
    if (self && saved.value_or(false))
        co_await load();
}

// ---- ContactCommunicationsScreen ---------------------------------------------

ContactCommunicationsScreen::ContactCommunicationsScreen(qint64 contactId, QString displayName, QWidget *parent)
    : QWidget(parent), contactId_(contactId)
{
    setObjectName(QStringLiteral("contactCommunications"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#contactCommunications { background: %1; }").arg(T::bg.name()));
    auto *column = ui::bareColumn(this);
    header_ = new PageHeader(i18n::tr("comm.pageTitle"), this);
    // The name passed in stands under the title until loadContactInfo has the full contact line,
    // and stays there if that fails.
    header_->setSubtitle(displayName);
    column->addWidget(header_);
    tab_ = new CommunicationsTab(contactId, this);
    column->addWidget(tab_, 1);
    utils::detached(loadContactInfo(), "contact line");
}

QString ContactCommunicationsScreen::subtitle() const { return header_->subtitle(); }

// Replaces the subtitle with name, email and phone once the contact has arrived. If the contact
// cannot be had, the subtitle is left alone, no error is shown and contactInfoLoaded is not
// emitted.
QCoro::Task<> ContactCommunicationsScreen::loadContactInfo()
{
    QPointer self(this);
    const std::optional<Contact> contact = co_await CommunicationsArea::contact(contactId_);
    if (!self || !contact)
        co_return;
    const QString email = contact->email.value_or(QString());
    const QString name = models::personName(contact->firstName, contact->lastName);
    QStringList parts{name.isEmpty() ? email : name, email, contact->phone.value_or(QString())};
    // A null and an empty QString compare equal, so this drops both kinds and leaves no stray
    // separators: a contact with a name and a phone but no email reads "name | phone".
    parts.removeAll(QString());
    header_->setSubtitle(parts.join(QStringLiteral(" | ")));
    Q_EMIT contactInfoLoaded();
}

namespace contact_communications {

QCoro::Task<> open(QWidget *context, qint64 contactId, QString displayName)
{
    // The admission check comes first, so a refused record builds no screen and therefore starts
    // none of its loads.
    if (!app_nav::admitRecord(context, app_nav::Record::contactCommunications))
        co_return;
    // Captures copies, so the builder stays usable whenever pushPage calls it, and leaves the
    // choice of parent to pushPage.
    auto build = [contactId, displayName](QWidget *parent) -> QWidget * {
        return new ContactCommunicationsScreen(contactId, displayName, parent);
    };
    co_await responsive::pushPage(context, build);
}

} // namespace contact_communications
