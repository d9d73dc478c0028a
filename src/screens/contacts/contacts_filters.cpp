/*
 * Builds the panel of contact filters, whose fields are bound to filters_. Data flows from widget
 * to filter as the user works: a handler stores the new value first and then emits edited() or
 * chosen(), so a listener already finds it in filters_. The other way there is only build(), which
 * recreates the fields from filters_; a change made in code stays invisible until it runs.
 * Handlers that need fresh widgets therefore call rebuildLater().
 */
#include "screens/contacts/contacts_filters.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/date_time_pickers.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "utils/detached.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {




// A row of parts of equal width (a stretch of 0 keeps a part at its natural width).
QHBoxLayout *evenRow(std::initializer_list<std::pair<QWidget *, int>> parts)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // A null widget leaves an empty share of the row, which keeps a lone field at half width. A
    // part with stretch 0 sits at the bottom of the row instead of filling its height.
    for (const auto &[widget, stretch] : parts) {
        if (widget)
            row->addWidget(widget, stretch, stretch == 0 ? Qt::Alignment(Qt::AlignBottom) : Qt::Alignment());
        else
            row->addStretch(stretch);
    }
    return row;
}

// A read-only day: a tap opens the date picker; the clear button appears once a day is set.
class DateFilterField final : public QWidget
{
public:
    // Holds a reference to the caller's day, not a copy, so the optional must live as long as the
    // field. The closing refresh() touches both buttons and can run only once clear_ exists.
    DateFilterField(std::optional<QDate> &day, const QString &label, std::function<void()> changed)
        : day_(day), changed_(std::move(changed)), pick_(new QPushButton), clear_(nullptr)
    {
        auto *row = ui::bareRow(this, 4);
        pick_->setProperty("variant", QStringLiteral("outlined"));
        pick_->setAccessibleName(label);
        pick_->setStyleSheet(QStringLiteral("padding: 6px 10px; text-align: left;"));
        connect(pick_, &QPushButton::clicked, this, [this] { utils::detached(pick(), "date filter"); });
        row->addWidget(pick_, 1);
        clear_ = ui::iconButton(QStringLiteral("dateClear"), QStringLiteral("close"),
                                i18n::tr(QStringLiteral("common.clearDate")), ui::IconTone::muted, 16);
        connect(clear_, &QToolButton::clicked, this, [this] {
            // The day is emptied before changed_() runs, because whoever hears of the change reads
            // the filter, not this widget.
            day_.reset();
            refresh();
            changed_();
        });
        row->addWidget(clear_);
        refresh();
    }

private:
    void refresh()
    {
        // With a day set, the button shows its text and no icon; without one, it shows the
        // calendar icon alone and the clear button goes away.
        pick_->setText(day_ ? contacts_filters::ymd(*day_) : QString());
        pick_->setIcon(day_ ? QIcon() : icons::icon(QStringLiteral("calendar_today"), &T::muted));
        clear_->setVisible(day_.has_value());
    }

    QCoro::Task<> pick()
    {
        // The panel may be rebuilt or closed while the picker is open, which deletes this field.
        // The guarded pointer is the one thing that may be looked at after the wait, until it
        // proves the field is still there.
        QPointer self(this);
        const QDate initial = day_.value_or(QDate::currentDate());
        const std::optional<QDate> chosen = co_await pickers::showDatePicker(
            this, initial, ContactsFilterPanel::firstDay(), ContactsFilterPanel::lastDay());
        // A picker that returns no day leaves the filter as it was and announces nothing.
        if (!self || !chosen)
            co_return;
        day_ = *chosen;
        refresh();
        changed_();
    }

    std::optional<QDate> &day_;
    std::function<void()> changed_;
    QPushButton *pick_;
    QToolButton *clear_;
};

} // namespace

// ---- The panel -------------------------------------------------------------------

ContactsFilterPanel::ContactsFilterPanel(ContactFilters &filters, FilterChoices choices, QWidget *parent)
    : QFrame(parent), filters_(filters), choices_(std::move(choices))
{
    setObjectName(QStringLiteral("contactsFilterPanel"));
    setProperty("kind", QStringLiteral("card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    build();
}

QDate ContactsFilterPanel::firstDay() { return QDate(2015, 1, 1); }
// The range runs to the end of next year: a today anywhere in 2024 gives the last day of 2025.
QDate ContactsFilterPanel::lastDay(const QDate &today) { return QDate(today.year() + 1, 12, 31); }

void ContactsFilterPanel::build()
{
    // The old content stays in the layout until the event loop deletes it, so it is hidden first;
    // otherwise old and new fields would show together for a moment.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto *column = ui::bareColumn(content_, 8);

    column->addLayout(evenRow({{textField(filters_.name, "filterName", i18n::tr("contacts.firstName")), 1},
                               {textField(filters_.mobile, "filterMobile", i18n::tr("contacts.mobile")), 1}}));
    column->addLayout(evenRow({{textField(filters_.email, "filterEmail", i18n::tr("contacts.email")), 1},
                               {textField(filters_.company, "filterCompany", i18n::tr("contacts.company")), 1}}));

    QList<std::pair<QString, QVariant>> statuses;
    for (const ContactStatus &s : choices_.statuses)
        statuses.append({s.statusName, QVariant::fromValue(s.id)});
    // Id 0 stands for contacts without an assignee. It is a real choice, unlike an empty
    // assignedTo, which means that no assignee filter is set.
    QList<std::pair<QString, QVariant>> users{{i18n::tr("common.unassigned"), QVariant::fromValue(qint64(0))}};
    for (const User &u : choices_.users)
        users.append({u.fullName(), QVariant::fromValue(u.id)});
    // Keeps these two apart for choiceField(): an id of 0 becomes a valid variant and is looked
    // up, an empty optional becomes an invalid one and selects nothing.
    const auto idOf = [](const std::optional<qint64> &id) { return id ? QVariant::fromValue(*id) : QVariant(); };
    column->addLayout(evenRow(
        {{choiceField("filterStatus", i18n::tr("contacts.status"), statuses, idOf(filters_.statusId),
                      [this](const QVariant &v) { filters_.statusId = v.value<qint64>(); }), 1},
         {choiceField("filterAssignee", i18n::tr("contacts.assignedTo"), users, idOf(filters_.assignedTo),
                      [this](const QVariant &v) { filters_.assignedTo = v.value<qint64>(); }), 1}}));

    QList<std::pair<QString, QVariant>> sources;
    for (const LeadSource &s : choices_.leadSources)
        sources.append({s.sourceName, QVariant::fromValue(s.id)});
    column->addLayout(evenRow(
        {{choiceField("filterLeadSource", i18n::tr("contacts.leadSource"), sources, idOf(filters_.leadSourceId),
                      [this](const QVariant &v) { filters_.leadSourceId = v.value<qint64>(); }), 1},
         {nullptr, 1}}));

    auto *clear = new QPushButton(i18n::tr("common.clearFilters"));
    clear->setObjectName(QStringLiteral("filterClear"));
    clear->setProperty("variant", QStringLiteral("text"));
    clear->setIcon(icons::icon(QStringLiteral("clear_all"), &T::accent));
    clear->setAccessibleName(clear->text());
    connect(clear, &QPushButton::clicked, this, [this] {
        // The filters are emptied before chosen() goes out, but the fields keep their old contents
        // until the delayed rebuild reads filters_ again.
        filters_.clear();
        rebuildLater();
        Q_EMIT chosen();
    });
    column->addLayout(evenRow({{dateField(filters_.createdFrom, "filterCreatedFrom", i18n::tr("contacts.createdFrom")), 1},
                               {dateField(filters_.createdTo, "filterCreatedTo", i18n::tr("contacts.createdTo")), 1},
                               {clear, 0}}));
    column->addWidget(campaignRow());
    if (!choices_.searchableDefs.isEmpty())
        column->addWidget(cfSection());
    layout()->addWidget(content_);
}

// Rebuilt after the slot that asked for it has returned: its button goes with the old content.
void ContactsFilterPanel::rebuildLater()
{
    // Passing the panel as context drops the call if the panel is destroyed before the timer
    // fires.
    QTimer::singleShot(0, this, [this] { build(); });
}

QWidget *ContactsFilterPanel::textField(QString &value, const char *name, const QString &label)
{
    auto *field = new QLineEdit(value);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(label);
    // The lambda writes through the reference into the string it was given, so that string must
    // outlive the field. textEdited fires for the user's typing only, not for text set in code.
    connect(field, &QLineEdit::textEdited, this, [this, &value](const QString &text) {
        value = text;
        Q_EMIT edited();
    });
    return ui::labeled(label, field, nullptr, ui::Density::compact);
}

QWidget *ContactsFilterPanel::choiceField(const char *name, const QString &label,
                                          const QList<std::pair<QString, QVariant>> &items, const QVariant &current,
                                          std::function<void(const QVariant &)> write)
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(label);
    // Sizes the box by the minimum of 8 characters instead of its longest entry, so a long name in
    // the list can't widen its column.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    // Index -1 shows no selection. It results from an invalid current value and also from one that
    // findData() doesn't find among the items.
    box->setCurrentIndex(current.isValid() ? box->findData(current) : -1);
    // activated fires only when the user picks an entry, so setting the index in code neither
    // writes to the filter nor emits chosen().
    connect(box, &QComboBox::activated, this, [this, box, write](int index) {
        write(box->itemData(index));
        Q_EMIT chosen();
    });
    return ui::labeled(label, box, nullptr, ui::Density::compact);
}

QWidget *ContactsFilterPanel::dateField(std::optional<QDate> &day, const char *name, const QString &label)
{
    auto *field = new DateFilterField(day, label, [this] { Q_EMIT chosen(); });
    field->setObjectName(QLatin1String(name));
    return ui::labeled(label, field, nullptr, ui::Density::compact);
}

QWidget *ContactsFilterPanel::campaignRow()
{
    // The entry for all campaigns carries an invalid variant, which the handler below turns back
    // into an empty campaignId.
    QList<std::pair<QString, QVariant>> campaigns{{i18n::tr("c2.campaignAll"), QVariant()}};
    for (const ContactCampaign &c : choices_.campaigns)
        campaigns.append({c.name, QVariant::fromValue(c.id)});
    const QVariant campaign = filters_.campaignId ? QVariant::fromValue(*filters_.campaignId) : QVariant();
    QWidget *campaignField = choiceField("filterCampaign", i18n::tr("c2.campaign"), campaigns, campaign,
                                         [this](const QVariant &v) {
                                             filters_.campaignId = v.isValid() ? std::optional(v.value<qint64>())
                                                                               : std::nullopt;
                                         });
    // choiceField() selects nothing for an invalid value, so the entry for all campaigns, at index
    // 0, is selected here by hand. This emits no signal.
    if (auto *box = campaignField->findChild<QComboBox *>(); box && box->currentIndex() < 0)
        box->setCurrentIndex(0);

    const QList<std::pair<QString, QVariant>> modes{{i18n::tr("c2.received"), QStringLiteral("received")},
                                                    {i18n::tr("c2.notReceived"), QStringLiteral("not_received")}};
    QWidget *modeField = choiceField("filterCampaignMode", i18n::tr("c2.campaignStatus"), modes, filters_.campaignMode,
                                     [this](const QVariant &v) { filters_.campaignMode = v.toString(); });
    const QList<std::pair<QString, QVariant>> channels{{i18n::tr("c2.allChannels"), QString()},
                                                       {QStringLiteral("SMS"), QStringLiteral("sms")},
                                                       {QStringLiteral("Viber"), QStringLiteral("viber")},
                                                       {QStringLiteral("Email"), QStringLiteral("email")}};
    QWidget *channelField = choiceField("filterCampaignChannel", i18n::tr("c2.channel"), channels,
                                        filters_.campaignChannel,
                                        [this](const QVariant &v) { filters_.campaignChannel = v.toString(); });
    QWidget *daysField = textField(filters_.campaignDays, "filterCampaignDays", i18n::tr("c2.lastNDays"));
    if (auto *days = daysField->findChild<QLineEdit *>()) {
        days->setPlaceholderText(i18n::tr("c2.allTime"));
        // The hint only suggests a digit keyboard to an input method; campaignDays is kept as
        // text.
        days->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    auto *row = new QWidget;
    row->setLayout(evenRow({{campaignField, 1}, {modeField, 1}, {channelField, 1}, {daysField, 1}}));
    // A layout set on a widget gets the style's margins, which the rows nested in the column don't
    // have; clearing them keeps the edges in line.
    row->layout()->setContentsMargins(0, 0, 0, 0);
    return row;
}

QWidget *ContactsFilterPanel::cfSection()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("cfFilters"));
    auto *column = ui::paddedColumn(section, {0, 4, 0, 0}, 8);

    auto *head = new QHBoxLayout;
    auto *tune = new QLabel;
    tune->setPixmap(icons::icon(QStringLiteral("tune"), T::muted).pixmap(16, 16));
    head->addWidget(tune);
    auto *caption = new QLabel(i18n::tr("c2.cfFilters"));
    caption->setTextFormat(Qt::PlainText);
    caption->setProperty("kind", QStringLiteral("muted"));
    caption->setFont(theme::font(12, QFont::Bold));
    head->addWidget(caption, 1);
    auto *add = new QPushButton(i18n::tr("c2.addFilter"));
    add->setObjectName(QStringLiteral("cfAddFilter"));
    add->setProperty("variant", QStringLiteral("text"));
    add->setIcon(icons::icon(QStringLiteral("add"), &T::accent));
    add->setAccessibleName(add->text());
    connect(add, &QPushButton::clicked, this, [this] {
        // Emits no signal, unlike removal; edited() follows once the user fills in the new row.
        filters_.cfRows.append(CfFilterRow());
        rebuildLater();
    });
    head->addWidget(add);
    column->addLayout(head);

    // The handlers capture the row's index, not the row, since cfRows may move its elements when
    // it grows or shrinks.
    for (qsizetype i = 0; i < filters_.cfRows.size(); ++i) {
        const CfFilterRow &cfRow = filters_.cfRows.at(i);
        auto *field = new QComboBox;
        field->setObjectName(QStringLiteral("cfField_%1").arg(i));
        field->setPlaceholderText(i18n::tr("c2.selectField"));
        field->setAccessibleName(i18n::tr("c2.selectField"));
        for (const CustomFieldDef &def : choices_.searchableDefs)
            field->addItem(def.fieldLabel, def.fieldName);
        field->setCurrentIndex(cfRow.key ? field->findData(*cfRow.key) : -1);
        connect(field, &QComboBox::activated, this, [this, field, i](int index) {
            // Widgets of a removed row live on until the rebuild. Of three rows, removing one
            // leaves a size of 2, so the old handler with index 2 writes nothing.
            if (i < filters_.cfRows.size())
                filters_.cfRows[i].key = field->itemData(index).toString();
            Q_EMIT edited();
        });
        auto *value = new QLineEdit(cfRow.value);
        value->setObjectName(QStringLiteral("cfValue_%1").arg(i));
        value->setPlaceholderText(i18n::tr("c2.value"));
        value->setAccessibleName(i18n::tr("c2.value"));
        connect(value, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            if (i < filters_.cfRows.size())
                filters_.cfRows[i].value = text;
            Q_EMIT edited();
        });
        QToolButton *remove = ui::iconButton(QStringLiteral("cfRemove_%1").arg(i), QStringLiteral("close"),
                                             i18n::tr("c2.removeFilter"), ui::IconTone::muted, 16);
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (i < filters_.cfRows.size())
                filters_.cfRows.removeAt(i);
            // Later rows move down by one, so their widgets need new indexes: after row 0 goes,
            // the former row 1 must write to index 0.
            rebuildLater();
            Q_EMIT chosen();
        });
        column->addLayout(evenRow({{field, 1}, {value, 1}, {remove, 0}}));
    }
    return section;
}
