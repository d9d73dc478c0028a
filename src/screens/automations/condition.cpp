/*
 * Builds the plain-words view of a condition top to bottom in one pass, from small widget
 * factories that the constructor stacks into a single column. A blank condition gives one line and
 * ends there. Other text goes through describeAutCondition, and the parts of its answer that are
 * not empty add a section, with a tile holding the raw SQL last. The view keeps no state of its
 * own, so a changed condition needs a new view.
 */
#include "screens/automations/condition.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/expansion_tile.h"
#include "ui/flow_layout.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget *sectionTitle(const QString &icon, const QString &text)
{
    auto *title = new QWidget;
    auto *row = ui::paddedRow(title, {0, 6, 0, 0}, 6);
    row->addWidget(iconLabel(icon, T::muted, 15));
    row->addWidget(mutedLabel(text, 12, QFont::Bold), 1);
    return title;
}

QWidget *tagWrap(const QStringList &texts, const QString &objectName)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *flow = ui::paddedFlow(box, {}, 6, 6);
    for (const QString &text : texts) {
        QLabel *chip = plainLabel(text, 11.5);
        chip->setObjectName(QStringLiteral("autTag"));
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; padding: 3px 8px; }")
                                .arg(theme::css(T::field), theme::css(T::border)));
        flow->addWidget(chip);
    }
    return box;
}

QWidget *iconLine(const QString &icon, const QString &text, const QString &objectName)
{
    auto *line = new QWidget;
    auto *row = ui::bareRow(line, 8);
    row->addWidget(iconLabel(icon, T::accent, 18), 0, Qt::AlignTop);
    QLabel *label = wrappedLabel(text, 13);
    label->setObjectName(objectName);
    row->addWidget(label, 1);
    return line;
}

// Fixed text that takes nothing from the condition, so the two ways a condition can count as an
// appointment reminder lead to the same note.
QWidget *appointmentNote()
{
    QFrame *note = ui::roundedBox(QStringLiteral("autApptNote"), theme::withOpacity(T::accent, 0.08),
                                  theme::withOpacity(T::accent, 0.35), 10);
    auto *column = ui::paddedColumn(note, {12, 10, 12, 10}, 4);
    auto *head = ui::rowIn(column, 6);
    head->addWidget(iconLabel(QStringLiteral("event"), T::accent, 16));
    head->addWidget(plainLabel(i18n::tr("a2.appt.title"), 12.5, QFont::Bold), 1);
    column->addWidget(wrappedLabel(QStringLiteral("•  ") + i18n::tr("a2.appt.src1"), 12));
    column->addWidget(wrappedLabel(QStringLiteral("•  ") + i18n::tr("a2.appt.src2"), 12));
    QLabel *tip = mutedLabel(QStringLiteral("💡 ") + i18n::tr("a2.appt.tip"), 11.5);
    tip->setWordWrap(true);
    column->addWidget(tip);
    return note;
}

QWidget *rawSql(const QString &sql, bool compact)
{
    auto *header = new QWidget;
    auto *row = ui::bareRow(header, 6);
    row->addWidget(iconLabel(QStringLiteral("code"), T::muted, 15));
    row->addWidget(mutedLabel(i18n::tr("a2.condSql"), 12), 1);

    auto *box = new QLabel(sql);
    box->setObjectName(QStringLiteral("autConditionSql"));
    // Without this QLabel would guess the format, and a condition holding something like <b> could
    // be drawn as markup instead of shown as written.
    box->setTextFormat(Qt::PlainText);
    box->setWordWrap(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The cast drops the fraction: at a text scale of 1 the compact size is 10 pixels and the
    // normal one 11, at a scale of 2 they are 21 and 23.
    mono.setPixelSize(int(compact ? 10.5 * theme::textScale() : 11.5 * theme::textScale()));
    box->setFont(mono);
    box->setStyleSheet(QStringLiteral("QLabel#autConditionSql { background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px; }")
                           .arg(theme::css(T::field), theme::css(T::border)));
    auto *tile = new ExpansionTile(header, box, i18n::tr("a2.condSql"));
    tile->setObjectName(QStringLiteral("autConditionSqlTile"));
    return tile;
}

} // namespace

AutConditionView::AutConditionView(const QString &sql, bool compact, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("autConditionView"));
    auto *column = ui::bareColumn(this, 4);
    // Null, empty and whitespace-only text end here, before the SQL tile, since there is nothing
    // to show in it.
    if (sql.trimmed().isEmpty()) {
        column->addWidget(iconLine(QStringLiteral("groups"), i18n::tr("a2.condAll"), QStringLiteral("autConditionHead")));
        return;
    }
    const AutConditionInfo info = automation_screens::describeAutCondition(sql);
    // The heading has a separate text for a condition in which no check was recognised, as no list
    // follows it then.
    const char *head = info.checks.isEmpty() ? "a2.condHeadNoChecks" : "a2.condHead";
    const QString headText = i18n::trv(QString::fromLatin1(head), {{QStringLiteral("aud"), info.audience}});
    column->addWidget(iconLine(QStringLiteral("track_changes"), headText,
                               QStringLiteral("autConditionHead")));
    if (!info.checks.isEmpty()) {
        column->addWidget(sectionTitle(QStringLiteral("checklist"), i18n::tr("a2.condChecks")));
        for (const QString &check : info.checks) {
            auto *line = ui::rowIn(column, 0);
            // The bullet is a label of its own, so the wrapped lines of a long check line up under
            // its text and not under the bullet.
            line->addWidget(mutedLabel(QStringLiteral("•  "), 12.5), 0, Qt::AlignTop);
            QLabel *text = wrappedLabel(check, 12.5);
            text->setObjectName(QStringLiteral("autConditionCheck"));
            line->addWidget(text, 1);
        }
    }
    // The note takes the place of the field tags: an appointment condition that also reads other
    // custom fields does not list them here.
    if (info.hasAppointment) {
        column->addWidget(appointmentNote());
    } else if (!info.customFields.isEmpty()) {
        column->addWidget(sectionTitle(QStringLiteral("tune"), i18n::tr("a2.condCustomFields")));
        column->addWidget(tagWrap(info.customFields, QStringLiteral("autConditionFields")));
    }
    if (!info.sources.isEmpty()) {
        column->addWidget(sectionTitle(QStringLiteral("storage"), i18n::tr("a2.condSources")));
        column->addWidget(tagWrap(info.sources, QStringLiteral("autConditionSources")));
    }
    // The text goes in untrimmed, exactly as it was handed to the view, so what was not recognised
    // above can still be read here.
    column->addWidget(rawSql(sql, compact));
}
