/*
 * Builds one row of the thread list. The constructor derives the texts from the EmailThread, puts
 * them into child labels and keeps just the thread id and the selected flag, so a changed thread
 * or selection needs a new tile. The functions in email_screen shape the texts and touch no
 * widget. Clicks reach the tile's own signal through the hover feedback attached last, and
 * paintEvent draws the selection and the dividing line beneath the labels.
 */
#include "screens/email/thread_tile.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/initials_avatar.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace email_screen {

QString cleanPreview(const QString &preview)
{
    static const QRegularExpression bracketed(QStringLiteral("\\[\\s*https?://[^\\]]*\\]"));
    static const QRegularExpression bare(QStringLiteral("https?://\\S+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(preview).remove(bracketed).remove(bare).replace(blanks, QStringLiteral(" ")).trimmed();
}

QString previewLine(const EmailThread &thread)
{
    // One line shows a few dozen characters; a bounded text keeps the address patterns linear.
    constexpr qsizetype kPreviewChars = 1000;
    // The cut comes before the cleaning, so the cleaned text can be far shorter than the limit. A
    // preview made of addresses alone ends up empty, and the line falls back to the sender without
    // a dash.
    const QString preview = cleanPreview(thread.preview.value_or(QString()).left(kPreviewChars));
    return preview.isEmpty() ? thread.senderLabel() : thread.senderLabel() + QStringLiteral(" — ") + preview;
}

QString accountName(const EmailThread &thread)
{
    return models::isSet(thread.accountLabel) ? *thread.accountLabel : thread.accountEmail.value_or(QString());
}

} // namespace email_screen

ThreadTile::ThreadTile(const EmailThread &thread, bool selected, bool showAccount, QWidget *parent)
    : QWidget(parent), threadId_(thread.threadId), selected_(selected)
{
    setObjectName(QStringLiteral("emailThreadTile"));
    const QString subject = thread.subject.isEmpty() ? i18n::kDash : thread.subject;
    setAccessibleName(subject);
    auto *row = ui::paddedRow(this, {14, 10, 12, 10}, 10);
    row->addWidget(buildAvatar(thread), 0, Qt::AlignTop);

    auto *texts = ui::columnIn(row, 3, 1);
    auto *first = ui::rowIn(texts, 8);
    ElidedLabel *title = elidedLine(subject, 13.5, T::text, thread.unreadCount > 0 ? QFont::Bold : QFont::Medium);
    title->setObjectName(QStringLiteral("emailTileSubject"));
    // The stretch gives the subject the spare width and elides it there; the date keeps its
    // natural width.
    first->addWidget(title, 1);
    if (thread.lastMessageAt) {
        QLabel *date = mutedLabel(i18n::fmtShortDate(*thread.lastMessageAt), 11);
        date->setObjectName(QStringLiteral("emailTileDate"));
        first->addWidget(date);
    }

    auto *second = ui::rowIn(texts, 8);
    ElidedLabel *preview = elidedLine(email_screen::previewLine(thread), 12, T::muted);
    preview->setObjectName(QStringLiteral("emailTilePreview"));
    second->addWidget(preview, 1);
    const QString account = email_screen::accountName(thread);
    if (showAccount && !account.isEmpty()) {
        QLabel *name = plainLabel(account, 10.5, QFont::DemiBold);
        name->setObjectName(QStringLiteral("emailTileAccount"));
        name->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::accent)));
        // Capped so that a long mailbox name cannot squeeze out the preview beside it.
        name->setMaximumWidth(140);
        second->addWidget(name);
    }

    HoverFeedback *feedback = HoverFeedback::attach(this);
    connect(feedback, &HoverFeedback::clicked, this, &ThreadTile::clicked);
}

QWidget *ThreadTile::buildAvatar(const EmailThread &thread)
{
    auto *box = new QWidget;
    // Larger than the avatar of 32, which sits at (0, 2): the 8 pixels on the right and the 2
    // above let the badge overhang it.
    box->setFixedSize(40, 34);
    // The first letter only: the first word of the label is one "initial".
    const QString label = thread.senderLabel();
    // Skipping empty parts matters for a label with a leading blank: " Anna Berg" gives "Anna" and
    // not an empty text.
    auto *avatar = new InitialsAvatar(label.section(u' ', 0, 0, QString::SectionSkipEmpty), 32, std::nullopt, box);
    avatar->setObjectName(QStringLiteral("emailTileAvatar"));
    avatar->move(0, 2);
    if (thread.unreadCount > 0) {
        QLabel *badge = plainLabel(QString::number(thread.unreadCount), 10, QFont::Bold);
        badge->setParent(box);
        badge->setObjectName(QStringLiteral("emailTileUnread"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 0 4px;")
                                 .arg(theme::css(palette::red)));
        badge->setMinimumSize(16, 16);
        // No layout sizes the badge, so it must take its size before its width is used. Its right
        // edge stays at 40: a badge 16 wide starts at 24, and a longer count grows to the left
        // over the avatar.
        badge->adjustSize();
        badge->move(box->width() - badge->width(), 0);
    }
    return box;
}

void ThreadTile::paintEvent(QPaintEvent *)
{
    // The order counts: the edge mark is painted over the tint, and the bottom line last, so that
    // it stays visible on a selected tile too.
    QPainter p(this);
    if (selected_) {
        p.fillRect(rect(), theme::withOpacity(T::accent, 0.10));
        p.fillRect(QRect(0, 0, 3, height()), T::accent);
    }
    p.fillRect(QRect(0, height() - 1, width(), 1), T::border);
}
