/*
 * Makes the separate pieces of a list page: heading, search field, filter chips and the card
 * around the rows. The pieces do not know each other and keep no shared state; each reports
 * through the callback it was given, and the caller places them and connects what they report.
 * Where a `context` is taken, the callback stops being called once that object is destroyed.
 */
#include "widgets/list_frame.h"

#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/field_icons.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/search_pause.h"
#include "widgets/status_view.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace list_frame {

namespace {

constexpr int kChipStripHeight = 38;

} // namespace

Heading heading(const QString &title, const QList<QWidget *> &actions, QObject *context,
                std::function<void()> refresh, const std::optional<QString> &subtitle)
{
    Heading made;
    // The row has no parent yet; title and buttons get theirs when the caller adds it to a
    // widget's layout.
    made.row = new QHBoxLayout;
    made.row->setSpacing(8);
    made.title = plainLabel(title, 21, QFont::Bold);
    made.title->setObjectName(QStringLiteral("listTitle"));
    if (subtitle) {
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(made.title);
        QLabel *under = mutedLabel(*subtitle, 12.5);
        under->setObjectName(QStringLiteral("listSubtitle"));
        under->setWordWrap(true);   // a narrow window wraps it rather than cutting it off
        texts->addWidget(under);
        made.row->addLayout(texts, 1);
    } else {
        made.row->addWidget(made.title, 1);
    }
    for (QWidget *action : actions)
        made.row->addWidget(action);
    QToolButton *again = ui::iconButton(QStringLiteral("listRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    QObject::connect(again, &QToolButton::clicked, context, std::move(refresh));
    made.row->addWidget(again);
    return made;
}

QString titleWithCount(const QString &title, qint64 total)
{
    // A total of 0 or below leaves the title bare; 12 turns "Orders" into "Orders  ·  12".
    return total >= 1 ? QString(title + QStringLiteral("  ·  ") + QString::number(total)) : title;
}

QLineEdit *searchField(std::function<void(const QString &text)> search)
{
    QLineEdit *field = ui::searchField(QStringLiteral("listSearch"));
    ui::searchAfterPause(field, kSearchPause, std::move(search));
    return field;
}

QWidget *chips(const QList<std::pair<QString, QString>> &choices, QObject *context,
               std::function<void(std::optional<QString> value)> chosen)
{
    auto *strip = new QWidget;
    auto *row = ui::bareRow(strip, 8);
    auto *group = new QButtonGroup(strip);
    group->setExclusive(true);
    // "All" takes position 0 and the choices follow, so a chip's id is its index in this list. The
    // first choice has id 1, and pressing it reports all.at(1).second.
    QList<std::pair<QString, QString>> all{{i18n::tr("common.all"), QString()}};
    all.append(choices);
    for (qsizetype i = 0; i < all.size(); ++i) {
        auto *chip = new Chip(all.at(i).first, false);
        chip->setObjectName(QStringLiteral("listChip%1").arg(i));
        group->addButton(chip, int(i));
        row->addWidget(chip);
    }
    row->addStretch(1);
    // Checking a chip from code does not emit idClicked, so `chosen` is not called for the initial
    // state.
    group->button(0)->setChecked(true);
    QObject::connect(group, &QButtonGroup::idClicked, context, [all, chosen = std::move(chosen)](int id) {
        // Id 0 reports no value at all, which differs from a choice whose own value is an empty
        // string.
        chosen(id <= 0 ? std::nullopt : std::optional<QString>(all.at(id).second));
    });
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kChipStripHeight);
    scroll->setWidget(strip);
    return scroll;
}

Card card(const QString &prefix, QWidget *rows, std::function<void()> retry, const std::optional<QString> &emptyText)
{
    Card made;
    made.frame = new QFrame;
    made.frame->setProperty("kind", QStringLiteral("card"));
    auto *inCard = new QVBoxLayout(made.frame);
    inCard->setContentsMargins(1, 1, 1, 1);
    StatusViewOptions options;
    // Only a missing text takes the default; an empty one given by the caller is passed on as it
    // is.
    options.emptyText = emptyText.value_or(i18n::tr("common.noData"));
    made.status = new StatusView(prefix, rows, std::move(retry), options);
    inCard->addWidget(made.status);
    return made;
}

} // namespace list_frame
