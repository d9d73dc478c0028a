/*
 * Draws the recipient counts from a State handed in whole, and remembers nothing of it between
 * calls. present() throws the old content away and builds new content: a spinner while loading,
 * else the error, else the three-row funnel, with at most one warning below whichever was chosen.
 * The texts come translated with marks such as {n}, which are filled with numbers here.
 */
#include "widgets/bulk_message/bulk_recipients_box.h"

#include "i18n/area_texts.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/rounded_box.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The first `token` of a text replaced by a number.
QString withFirst(QString text, const QString &token, qint64 value)
{
    const qsizetype at = text.indexOf(token);
    // A translation without the token comes back unchanged. "{n} of {max}" given {n} and 120
    // becomes "120 of {max}", and a second call fills the other mark.
    if (at >= 0)
        text.replace(at, token.size(), QString::number(value));
    return text;
}

// An amber-tinted box with a warning icon and the text.
QWidget *warnBanner(const QString &objectName, const QString &text)
{
    QFrame *banner = ui::roundedBox(objectName, theme::withOpacity(palette::amber, 0.12),
                                    theme::withOpacity(palette::amber, 0.4), 10);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(iconLabel(QStringLiteral("warning_amber"), palette::amber, 20), 0, Qt::AlignTop);
    QLabel *label = wrappedLabel(text, 13);
    label->setObjectName(QStringLiteral("warnText"));
    row->addWidget(label, 1);
    return banner;
}

// The number label has the same object name in all rows, so a lookup has to start from the row,
// whose own name differs.
QWidget *funnelRow(const char *name, const QString &icon, const QString &label, qint64 value, bool highlighted)
{
    auto *row = new QFrame;
    row->setObjectName(QLatin1String(name));
    const QColor text = highlighted ? T::accent : T::text;
    // An ordinary row gets no box style; the tint and border set the highlighted one apart.
    if (highlighted)
        ui::styleRoundedBox(row, theme::withOpacity(T::accent, 0.10), theme::withOpacity(T::accent, 0.4), 8);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 10, 6);
    line->addWidget(iconLabel(icon, highlighted ? T::accent : T::muted, 18));
    QLabel *caption = plainLabel(label, 13, highlighted ? QFont::DemiBold : QFont::Normal);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(text)));
    // The stretch gives the caption the spare width and pushes the number to the right edge.
    line->addWidget(caption, 1);
    QLabel *number = plainLabel(QString::number(value), 17, QFont::Bold);
    number->setObjectName(QStringLiteral("funnelValue"));
    number->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(text)));
    line->addWidget(number);
    return row;
}

} // namespace

// The box stays empty until the first present().
BulkRecipientsBox::BulkRecipientsBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recipientsBox"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
}

std::optional<QString> BulkRecipientsBox::warning(const State &state)
{
    const bulk_message::RecipientCounts &c = state.counts;
    // The limit is tested first and even while loading, against the counts the state carries. A
    // count equal to the limit passes: 100 of 100 gives no warning, 101 does.
    if (state.maxRecipients < c.unique)
        return withFirst(withFirst(i18n::contactsText("c2.tooManyRecipients"), QStringLiteral("{n}"), c.unique),
                         QStringLiteral("{max}"), state.maxRecipients);
    // Zero reachable means little while counts are still loading, so this waits for them. It also
    // needs a match: 40 matched with none reachable warns, 0 matched does not.
    if (!state.loading && c.matched > 0 && c.reachable == 0)
        return i18n::contactsText(state.channel == bulk_message::kEmail ? "c2.noEmailRecipients" : "c2.noMobileRecipients");
    return std::nullopt;
}

void BulkRecipientsBox::present(const State &state)
{
    // deleteLater() acts only once control returns to the event loop, so the old content is hidden
    // at once; otherwise it would stand beside the new until then.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto *column = ui::bareColumn(content_, 8);
    if (state.loading) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("recipientsLoading"));
        box->setStyleSheet(QStringLiteral("QFrame#recipientsLoading { border: 1px solid %1; border-radius: 10px; }")
                               .arg(theme::css(T::border)));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 10, 12, 10);
        row->addWidget(new ProgressSpinner(18));
        row->addWidget(mutedLabel(i18n::contactsText("c2.recipientsCalc"), 13), 1);
        column->addWidget(box);
    } else if (state.error) {
        column->addWidget(warnBanner(QStringLiteral("previewError"), *state.error));
    } else {
        column->addWidget(funnel(state));
    }
    // Stands outside the branches above, so a warning can also appear under the spinner or under
    // an error.
    if (const std::optional<QString> text = warning(state))
        column->addWidget(warnBanner(QStringLiteral("warnBanner"), *text));
    column_->addWidget(content_);
    // A child added to a parent already on screen is not visible by itself at once, so it is shown
    // here.
    content_->show();
}

QWidget *BulkRecipientsBox::funnel(const State &state)
{
    // SMS and Viber share the phone icon and the mobile texts.
    const bool email = state.channel == bulk_message::kEmail;
    const bulk_message::RecipientCounts &c = state.counts;
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("recipientsFunnel"));
    box->setStyleSheet(QStringLiteral("QFrame#recipientsFunnel { border: 1px solid %1; border-radius: 10px; }")
                           .arg(theme::css(T::border)));
    auto *column = ui::paddedColumn(box, {8, 8, 8, 8}, 4);
    column->addWidget(funnelRow("funnelMatched", QStringLiteral("groups"),
                                i18n::contactsText(state.selectionMode ? "c2.selectedContacts" : "c2.matchingFilters"),
                                c.matched, false));
    column->addWidget(funnelRow("funnelReachable", email ? QStringLiteral("mail_outline") : QStringLiteral("phone"),
                                i18n::contactsText(email ? "c2.haveEmail" : "c2.haveMobile"), c.reachable, false));
    // The highlighted number is the same unique count that the sheet puts on its send button.
    column->addWidget(funnelRow("funnelUnique", QStringLiteral("send"),
                                state.channel.toUpper() + QLatin1Char(' ') + i18n::contactsText("c2.willSend"), c.unique, true));
    // With 40 reachable and 35 unique the hint reports 5 repeats; with no difference it is left
    // out.
    const qint64 repeated = c.reachable - c.unique;
    if (repeated > 0) {
        auto *hint = ui::rowIn(column);
        hint->addWidget(iconLabel(QStringLiteral("info_outline"), T::muted, 16));
        QLabel *label = mutedLabel(withFirst(i18n::contactsText("c2.dupHint"), QStringLiteral("{n}"), repeated), 12);
        label->setObjectName(QStringLiteral("dupHint"));
        label->setWordWrap(true);
        hint->addWidget(label, 1);
    }
    return box;
}
