/*
 * Shows agent runs in two ways: a sheet for a single run and a history page that lists many. The
 * sheet opens on a spinner, awaits the request it was given and then swaps in either the run view
 * or the failure text. The history page keeps no runs itself: its AgentRunsArea holds the rows,
 * filters and paging, the widgets pass user input to it, and its signals make the page redraw. A
 * click on a row leads back to the first path, with a request built from the area and the run's
 * id. Filters, list and connections have to exist before the area is started.
 */
#include "screens/agents/agent_runs.h"

#include "areas/agents/agent_runs_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/agents/agent_helpers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/initials_avatar.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/endless_list.h"
#include "widgets/page_header.h"
#include "widgets/status_view.h"
#include "widgets/web_preview.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>

using agent_screens::kAccent;
using agent_screens::kRed;

namespace {

const QString kDot = QStringLiteral(" · ");

QColor red() { return QColor::fromRgba(kRed); }

// "draft" has no colour of its own in statusColor(), so the chip gets the default slate whatever
// its label says.
QWidget *neutralChip(const QString &label) { return agent_screens::statusChip(QStringLiteral("draft"), label); }

QString creditsText(const AgentRun &run) { return QString::number(run.creditsUsed) + QLatin1Char(' ') + i18n::tr("ag.credits"); }

QLabel *heading(const QString &text)
{
    QLabel *label = plainLabel(text, 13.5, QFont::Bold);
    label->setObjectName(QStringLiteral("runHeading"));
    return label;
}

// A full-width box around one wrapped text.
QFrame *textBox(const QString &name, const QString &text, const QString &sheet, QFont::Weight weight = QFont::Normal)
{
    auto *box = new QFrame;
    box->setObjectName(name);
    // `sheet` should address the box as "QFrame#name". A rule for QFrame alone would also match
    // the label, which is a QFrame too, and frame the text twice.
    box->setStyleSheet(sheet);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    QLabel *label = wrappedLabel(text, 13, weight);
    // The label's name follows the box: "runError" contains "runErrorText".
    label->setObjectName(name + QStringLiteral("Text"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(label);
    return box;
}

// The note of a skipped or conditional run: the filter icon and the text.
QFrame *conditionNote(const QString &text)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("runConditionNote"));
    // The object name has to be set before this line, because it is read here to build the
    // selector.
    box->setStyleSheet(agent_screens::tintedBox(box->objectName(), QColor::fromRgba(kAccent), 0.07, 0.25, 10));
    auto *row = ui::paddedRow(box, {12, 10, 12, 10}, 8);
    row->addWidget(iconLabel(QStringLiteral("filter_alt"), QColor::fromRgba(kAccent), 18), 0, Qt::AlignTop);
    QLabel *label = wrappedLabel(text.trimmed(), 13);
    label->setObjectName(QStringLiteral("runConditionNoteText"));
    row->addWidget(label, 1);
    return box;
}

// A small rounded fact with an optional leading icon.
QFrame *factChip(const QString &text, const QString &icon = QString())
{
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("runFact"));
    chip->setStyleSheet(agent_screens::tintedBox(chip->objectName(), QColor::fromRgba(0xFF475569), 0.08, 0.2, 8));
    // The frame carries the text as its accessible name too, so the chip can be read as one item
    // without going into its label.
    chip->setAccessibleName(text);
    auto *row = ui::paddedRow(chip, {8, 4, 8, 4}, 5);
    if (!icon.isEmpty())
        row->addWidget(iconLabel(icon, T::muted, 14));
    QLabel *label = plainLabel(text, 12);
    label->setObjectName(QStringLiteral("runFactText"));
    row->addWidget(label);
    return chip;
}

// The items become children of the returned box and wrap onto further lines when the width runs
// out.
QWidget *flowOf(const QList<QWidget *> &items)
{
    auto *box = new QWidget;
    auto *flow = ui::paddedFlow(box, {}, 6, 6);
    for (QWidget *item : items)
        flow->addWidget(item);
    return box;
}

QWidget *smsBubble(const QString &text)
{
    auto *bubble = new QFrame;
    bubble->setObjectName(QStringLiteral("runSms"));
    bubble->setMaximumWidth(420);
    // The single corner radius has to follow the general one, or the 14px would override it. The
    // QLabel rule sits in the same sheet so that the dark text stays readable on the light bubble
    // whatever the theme.
    bubble->setStyleSheet(QStringLiteral("QFrame#runSms { background: #EEF2FF; border-radius: 14px; "
                                         "border-bottom-left-radius: 4px; } QLabel { color: #1E293B; }"));
    auto *column = new QVBoxLayout(bubble);
    column->setContentsMargins(12, 10, 12, 10);
    QLabel *label = wrappedLabel(text, 13);
    label->setObjectName(QStringLiteral("runSmsText"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(label);
    return bubble;
}

QWidget *emailPreview(const QString &html)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("runEmailBox"));
    frame->setFixedHeight(420);
    frame->setStyleSheet(QStringLiteral("QFrame#runEmailBox { border: 1px solid %1; border-radius: 10px; }")
                             .arg(T::border.name()));
    auto *column = new QVBoxLayout(frame);
    // The one-pixel margin leaves the frame's border visible; without it the preview would cover
    // the line.
    column->setContentsMargins(1, 1, 1, 1);
    WebPreviewParams params;
    params.html = html;
    // Plain text made from the same HTML, handed over as the preview's fallback. Scripts are
    // switched off for the mail in the next line.
    params.fallbackText = agent_screens::stripHtml(html);
    params.javaScript = false;
    params.remoteOnRequest = true;   // the run's mail, as its reader would see it before asking for images
    auto *preview = new WebPreview(params);
    preview->setObjectName(QStringLiteral("runEmailPreview"));
    column->addWidget(preview);
    return frame;
}

} // namespace

namespace agent_runs {

// The parameters are taken by value because a coroutine keeps its own copies across the wait,
// while references to a caller's temporaries would dangle. The builder lambda copies them again
// for the same reason. The modal's result is not used.
QCoro::Task<> showRunResult(QWidget *context, QString title, RunRequest request, QString waitingText)
{
    const responsive::ContentBuilder build = [title, request, waitingText](QWidget *parent) -> QWidget * {
        return new RunResultSheet(title, request, waitingText, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 820;
    options.fillHeight = true;
    // The sheet has its own scroll area and its own close button in the header, so the modal is
    // told to supply neither.
    options.scrollsItself = true;
    options.showCloseButton = false;
    co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace agent_runs

// ---- The run view ------------------------------------------------------------------------

RunResultView::RunResultView(const AgentRun &run, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("runResultView"));
    auto *column = ui::paddedColumn(this, {18, 14, 18, 18}, 10);

    const QString &status = run.status;
    const QString &trigger = run.triggeredBy;
    // Status and credits have a chip on every run, even at 0 credits; the other chips appear when
    // there is a value. A successful test run with 3 credits, no duration, no provider and no date
    // therefore shows three chips: status, trigger and credits.
    QList<QWidget *> chips{agent_screens::statusChip(status, i18n::tr(QStringLiteral("ag.rs.") + status))};
    if (!trigger.isEmpty())
        chips << neutralChip(i18n::tr(QStringLiteral("ag.trig.") + trigger));
    chips << neutralChip(creditsText(run));
    if (const QString duration = agent_screens::durationText(run.durationMs); !duration.isEmpty())
        chips << neutralChip(duration);
    if (!run.aiProvider.isEmpty())
        chips << neutralChip(run.aiProvider);
    if (run.runAt)
        chips << neutralChip(agent_screens::fmtDt(run.runAt));
    QWidget *chipRow = flowOf(chips);
    chipRow->setObjectName(QStringLiteral("runChips"));
    column->addWidget(chipRow);

    if (trigger == QLatin1String("test")) {
        QLabel *note = mutedLabel(i18n::tr("ag.testNote"), 12);
        note->setObjectName(QStringLiteral("runTestNote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }

    if (!run.conditionNote.isEmpty())
        column->addWidget(conditionNote(run.conditionNote));

    if (const QString &error = run.errorMessage; !error.isEmpty()) {
        column->addWidget(textBox(QStringLiteral("runError"), error,
                                  QStringLiteral("QFrame#runError { background: #FEF2F2; border: 1px solid #FECACA; "
                                                 "border-radius: 10px; } QLabel { color: #B91C1C; }")));
    }

    if (!run.summary.isEmpty()) {
        column->addWidget(heading(i18n::tr("ag.collectedData")));
        QList<QWidget *> facts;
        // No catalogue entry is passed to srcLabel() here, so a key without a dictionary text
        // appears as the bare key in front of its value.
        for (const auto &[key, value] : run.summary)
            facts << factChip(agent_screens::srcLabel(key) + QStringLiteral(" — ") + value);
        column->addWidget(flowOf(facts));
    }

    const QString &subject = run.emailSubject;
    const QString &html = run.emailHtml;
    // The heading appears when either part exists, and then each part is tested separately, so a
    // run with just a subject doesn't get an empty 420-pixel preview.
    if (!subject.isEmpty() || !html.isEmpty()) {
        column->addWidget(heading(i18n::tr("ag.email")));
        if (!subject.isEmpty())
            column->addWidget(textBox(QStringLiteral("runSubject"), subject,
                                      QStringLiteral("QFrame#runSubject { border: 1px solid %1; border-radius: 10px; }")
                                          .arg(T::border.name()),
                                      QFont::DemiBold));
        if (!html.isEmpty())
            column->addWidget(emailPreview(html));
    }

    if (const QString &sms = run.smsText; !sms.isEmpty()) {
        column->addWidget(heading(i18n::tr("ag.sms")));
        column->addWidget(smsBubble(sms));
        // size() counts UTF-16 units, so an emoji outside the basic plane adds two to the length
        // shown.
        QLabel *length = mutedLabel(QString::number(sms.size()) + QLatin1Char(' ') + i18n::tr("ag.chars"), 11.5);
        length->setObjectName(QStringLiteral("runSmsLength"));
        column->addWidget(length);
    }

    if (!run.deliveries.isEmpty()) {
        column->addWidget(heading(i18n::tr("ag.deliveryResults")));
        for (const DeliveryLine &line : run.deliveries) {
            QLabel *label = wrappedLabel(line.text, 13);
            label->setObjectName(QStringLiteral("runDelivery"));
            // Failed lines differ from the others in colour alone; the wording comes ready-made in
            // `line.text`.
            if (line.failed)
                agent_screens::setInk(label, red());
            column->addWidget(label);
        }
    }

    if (!run.recipients.isEmpty()) {
        column->addWidget(heading(i18n::tr("ag.recipients")));
        QList<QWidget *> chipsOfRecipients;
        for (const AgentRecipient &recipient : run.recipients) {
            QString label = recipient.value;
            if (!recipient.name.isEmpty())
                label += QStringLiteral(" (") + recipient.name + QLatin1Char(')');
            // Any type other than "sms" gets the mail icon.
            const bool sms = recipient.type == u"sms";
            chipsOfRecipients << factChip(label, sms ? QStringLiteral("sms") : QStringLiteral("email"));
        }
        column->addWidget(flowOf(chipsOfRecipients));
    }
    // The scroll area stretches this view to at least its own height. The stretch takes up the
    // surplus, so a short run stays at the top instead of being spread out.
    column->addStretch(1);
}

// ---- The run result sheet ------------------------------------------------------------------

RunResultSheet::RunResultSheet(QString title, agent_runs::RunRequest request, QString waitingText, QWidget *parent)
    : QWidget(parent), body_(new QStackedWidget)
{
    setObjectName(QStringLiteral("runResultSheet"));
    // Uses the same title as the visible header, so the route and the sheet carry one name.
    setRouteTitle(this, title);
    auto *column = ui::bareColumn(this);
    column->addWidget(agent_screens::sheetHeader(QStringLiteral("science"), title, QStringLiteral("runSheetTitle"),
                                                 responsive::routeCloseButton(QStringLiteral("runSheetClose"), 18, this)));
    column->addWidget(makeDivider());

    // The first page added to a stacked widget becomes the current one, so the spinner shows
    // without being selected. The stretches above and below keep it in the middle.
    auto *waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("runWaiting"));
    auto *waitColumn = new QVBoxLayout(waiting);
    waitColumn->addStretch(1);
    waitColumn->addWidget(new ProgressSpinner(36), 0, Qt::AlignHCenter);
    if (!waitingText.isEmpty()) {
        QLabel *text = mutedLabel(waitingText, 13);
        text->setObjectName(QStringLiteral("runWaitingText"));
        waitColumn->addWidget(text, 0, Qt::AlignHCenter);
    }
    waitColumn->addStretch(1);
    body_->addWidget(waiting);
    column->addWidget(body_, 1);
    // This has to come last. A QCoro task starts running at once, up to its first suspension, so a
    // request that is ready immediately would already add its page to `body_` here. Nobody awaits
    // the task, which is why wait() checks for itself whether the sheet still exists.
    utils::detached(wait(std::move(request)), "agent run");
}

// `request` is taken by value so that the callable and its captures live in the coroutine until
// the reply arrives.
QCoro::Task<> RunResultSheet::wait(agent_runs::RunRequest request)
{
    // The pointer turns null if the sheet is destroyed during the wait. Members may be touched
    // after the await only once that has been checked.
    QPointer self(this);
    const Fetched<AgentRun> run = co_await request();
    // A closed sheet drops the reply.
    if (!self)
        co_return;
    if (run.ok()) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("runScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // The run view follows the width of the scroll area, so its texts and chips wrap instead
        // of scrolling sideways.
        scroll->setWidgetResizable(true);
        scroll->setWidget(new RunResultView(run.value));
        // The waiting page stays in the stack, hidden behind the new one, and is destroyed along
        // with the sheet.
        body_->addWidget(scroll);
        body_->setCurrentWidget(scroll);
        co_return;
    }
    // Relies on `failure` being set whenever ok() is false; dereferencing an empty one would be
    // undefined.
    QLabel *label = wrappedLabel(*run.failure, 14);
    label->setObjectName(QStringLiteral("runFailure"));
    label->setAlignment(Qt::AlignCenter);
    agent_screens::setInk(label, red());
    body_->addWidget(label);
    body_->setCurrentWidget(label);
}

// ---- The history page ----------------------------------------------------------------------

AgentRunHistoryScreen::AgentRunHistoryScreen(std::optional<qint64> agentId, bool pushed, QWidget *parent)
    : QWidget(parent), area_(new AgentRunsArea(agentId, this))
{
    setObjectName(QStringLiteral("agentRunHistory"));
    // When pushed, the outer column has no side margins, so the page header can span the full
    // width, and the inner column adds the 20 pixels instead. Otherwise the outer column has them.
    // Filters and list are inset by 20 pixels either way.
    auto *column = ui::paddedColumn(this, {pushed ? 0 : 20, pushed ? 0 : 16, pushed ? 0 : 20, 12}, 12);
    if (pushed) {
        column->addWidget(new PageHeader(i18n::tr("ag.history")));
    } else {
        auto *title = new QLabel(i18n::tr("ag.history"));
        title->setObjectName(QStringLiteral("agentRunsTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setProperty("kind", QStringLiteral("appBarTitle"));
        column->addWidget(title);
    }
    auto *body = ui::paddedColumn(nullptr, {pushed ? 20 : 0, 0, pushed ? 20 : 0, 0}, 12);
    // Creates `agentBox_`, which fillAgents() uses, so it has to run before the area starts and
    // can report its agents.
    body->addWidget(buildFilters());

    // Both callbacks look the run up by index when the list asks. value() returns a default run
    // for an index out of range, so a late call after the rows have shrunk doesn't fail.
    list_ = new EndlessList(QStringLiteral("agentRunsList"),
                            [this](int index) { return runs().value(index).agentName.value_or(QString()); },
                            EndlessList::RowWidget([this](int index) { return runRow(index); }));
    // Wanting more rows and retrying in the list take the same route, fetch(false), while the
    // StatusView callback below passes true.
    connect(list_, &EndlessList::moreWanted, area_, [this] { area_->fetch(false); });
    connect(list_, &EndlessList::retryPressed, area_, [this] { area_->fetch(false); });
    StatusViewOptions options;
    options.emptyText = i18n::tr("ag.noRuns");
    // A later page that failed says so in a snack bar and the list's last row; the rows in hand stay.
    status_ = new StatusView(QStringLiteral("agentRuns"), list_, [this] { area_->fetch(true); }, options);
    body->addWidget(status_, 1);
    column->addLayout(body, 1);

    // Connected before start(), so a signal sent during the start isn't lost.
    connect(area_, &AgentRunsArea::changed, this, &AgentRunHistoryScreen::present);
    connect(area_, &AgentRunsArea::agentsChanged, this, &AgentRunHistoryScreen::fillAgents);
    connect(area_, &AgentRunsArea::failed, this, [this](const QString &text) { SnackBar::enqueue(this, text); });
    area_->start();
    // Draws the starting state directly, so the page doesn't depend on start() having already sent
    // a change signal.
    present();
}

// The reference leads into the area's data, so it shouldn't be kept across a fetch; runRow() takes
// a copy of its run.
const QList<AgentRun> &AgentRunHistoryScreen::runs() const { return area_->runs(); }
bool AgentRunHistoryScreen::isLoading() const { return area_->list().isLoading(); }
int AgentRunHistoryScreen::page() const { return area_->list().page(); }
int AgentRunHistoryScreen::pages() const { return area_->list().pages(); }

void AgentRunHistoryScreen::fillAgents()
{
    // Selecting an item would otherwise fire the handler from buildFilters() and set a filter that
    // the area already has.
    const QSignalBlocker quiet(agentBox_);
    for (const Agent &agent : area_->agents()) {
        agentBox_->addItem(agent.name, agent.id);
        // The item just added is the last one, hence count() - 1. With agents 4, 7 and 9 and the
        // filter on 7, the box holds "all agents", 4 and 7 at this point, so index 2 is selected.
        // When no agent matches, the selection stays where it was.
        if (area_->agentFilter() == agent.id)
            agentBox_->setCurrentIndex(agentBox_->count() - 1);
    }
}

QCoro::Task<> AgentRunHistoryScreen::openRun(qint64 id)
{
    AgentRunsArea *area = area_;
    // Captures the area and the id rather than a row, so the request doesn't depend on what the
    // list shows by the time it runs.
    const agent_runs::RunRequest request = [area, id] { return area->run(id); };
    co_await agent_runs::showRunResult(this, i18n::tr("ag.runDetail"), request);
}

void AgentRunHistoryScreen::present()
{
    const ListLoader &list = area_->list();
    // The list is brought up to date in every case, even when the status view then shows something
    // else over it.
    list_->follow(list);
    // With no rows, the status view gets the loading flag, the error, or the empty state once no
    // further page is expected. With 20 rows and a failed next page, `none` is false, so it
    // receives no loading, no error and no empty state, and the rows stay visible.
    const bool none = list.rows().isEmpty();
    // The first page spins and fails on the page; later ones in the list's last row.
    status_->present(none && list.isLoading(), none ? list.error() : std::nullopt, none && !list.hasMore());
}

QWidget *AgentRunHistoryScreen::buildFilters()
{
    auto *box = new QWidget;
    auto *row = ui::bareRow(box, 12);
    agentBox_ = new QComboBox;
    agentBox_->setObjectName(QStringLiteral("agentRunsAgent"));
    agentBox_->setAccessibleName(i18n::tr("ag.allAgents"));
    // This first item carries no data. Its invalid variant is what the handler below turns into
    // "no agent filter".
    agentBox_->addItem(i18n::tr("ag.allAgents"));
    // Connected after the first item is in place: adding an item to an empty combo box moves the
    // index from -1 to 0 and would call the handler during construction.
    connect(agentBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant id = agentBox_->itemData(index);
        area_->setAgent(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    row->addWidget(agentBox_, 1);
    auto *status = new QComboBox;
    status->setObjectName(QStringLiteral("agentRunsStatus"));
    status->setAccessibleName(i18n::tr("ag.allStatuses"));
    status->addItem(i18n::tr("ag.allStatuses"), QString());
    // Uses the same "ag.rs." keys as the status chips, so filter and chips read alike. The entry
    // for all statuses above holds an empty string, which is what setStatus() receives for it.
    for (const char *value : {"success", "partial", "failed", "skipped"})
        status->addItem(i18n::tr(QStringLiteral("ag.rs.") + QLatin1String(value)), QString::fromLatin1(value));
    connect(status, &QComboBox::currentIndexChanged, this,
            [this, status](int index) { area_->setStatus(status->itemData(index).toString()); });
    row->addWidget(status, 1);
    return box;
}

QWidget *AgentRunHistoryScreen::runRow(int index)
{
    const AgentRun run = runs().value(index);
    auto *cell = new QWidget;
    auto *spaced = new QVBoxLayout(cell);
    // The gap between cards belongs to the cell, not the card, so the lower 8 pixels are outside
    // the card's frame and its click area.
    spaced->setContentsMargins(0, 0, 0, 8);
    auto *card = new QFrame;
    spaced->addWidget(card);
    card->setObjectName(QStringLiteral("agentRunRow"));
    card->setProperty("kind", QStringLiteral("card"));
    const QString name = run.agentName.value_or(QString());
    // A run without an agent name gets the dash as its title, but the avatar below uses the empty
    // `name` and shows "?". With the name "Sales" and the subject "Weekly report" the title is
    // "Sales · Weekly report".
    QString title = run.agentName ? name : i18n::kDash;
    if (!run.emailSubject.isEmpty())
        title += kDot + run.emailSubject;
    // With its time: the runs of one agent read alike.
    card->setAccessibleName(title + QStringLiteral(", ") + agent_screens::fmtDt(run.runAt));
    auto *row = ui::paddedRow(card, {12, 8, 12, 8}, 12);
    row->addWidget(new InitialsAvatar(agent_screens::avatarLetter(name), 34, QColor::fromRgba(kAccent)));

    auto *texts = ui::columnIn(row, 2, 1);
    // This stretch and the one after the subtitle keep the texts vertically centred beside the
    // avatar.
    texts->addStretch(1);
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(QStringLiteral("agentRunTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    texts->addWidget(titleLabel);
    // Date, channel and credits are always present; the duration joins them when it is above zero.
    QStringList parts{agent_screens::fmtDt(run.runAt), agent_screens::runChannelLabel(run.channel), creditsText(run)};
    if (const QString duration = agent_screens::durationText(run.durationMs); !duration.isEmpty())
        parts << duration;
    QString subtitle = parts.join(kDot);
    const QString &error = run.errorMessage;
    // The error starts on a line of its own. With the two-line limit below, a long message is
    // shortened there rather than making the row taller.
    if (!error.isEmpty())
        subtitle += QLatin1Char('\n') + error;
    auto *sub = new ElidedLabel(subtitle);
    sub->setMaxLines(2);
    sub->setObjectName(QStringLiteral("agentRunSubtitle"));
    sub->setFont(theme::font(12));
    // The label has a single ink, so an error turns the date and credits line red as well.
    agent_screens::setInk(sub, error.isEmpty() ? T::muted : red());
    texts->addWidget(sub);
    texts->addStretch(1);
    row->addWidget(neutralChip(i18n::tr(QStringLiteral("ag.trig.") + run.triggeredBy)));
    row->addWidget(agent_screens::statusChip(run.status, i18n::tr(QStringLiteral("ag.rs.") + run.status)));

    // The click handler keeps the id and not the index, because the same index may stand for
    // another run after a filter change.
    const qint64 id = run.id;
    // A signal handler can't await, so the coroutine is started detached. With `this` as the
    // context, the connection ends when the page is destroyed.
    connect(HoverFeedback::attach(card, 10), &HoverFeedback::clicked, this,
            [this, id] { utils::detached(openRun(id), "agent run detail"); });
    return cell;
}
