/*
 * Holds the two bodies of a bulk message, plain text and HTML source, in separate inputs and shows
 * the one that fits the channel and mode. setChannel() rebuilds the placeholder chips, and
 * updateVisibility() derives what is shown from channel_ and htmlMode_. Chips and HTML tools work
 * out a new text and caret through the bulk_message helpers, and setText() applies them. Two flags
 * record whether each input has a caret worth using; selectionOf() reports -1 for both ends when
 * it has not.
 */
#include "widgets/bulk_message/bulk_message_editors.h"

#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "ui/segmented_control.h"
#include "widgets/bulk_message/sms_counter.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMessageLimit = 2000;
constexpr int kPreviewLines = 8;

// One toolbar button: its labels and the tags that wrapHtml() puts before and after the selection.
struct HtmlTool {
    const char *tooltip;
    const char *icon;
    const char *open;
    const char *close;
};

const HtmlTool kHtmlTools[] = {
    {"Bold", "format_bold", "<b>", "</b>"},
    {"Italic", "format_italic", "<i>", "</i>"},
    {"Underline", "format_underlined", "<u>", "</u>"},
    {"Strikethrough", "format_strikethrough", "<s>", "</s>"},
    {"Bullet list", "format_list_bulleted", "<ul>\n<li>", "</li>\n</ul>"},
    {"Numbered list", "format_list_numbered", "<ol>\n<li>", "</li>\n</ol>"},
    {"Link", "link", "<a href=\"https://\">", "</a>"},
};

// Fixes the height to a number of text lines. The document margin and the frame count twice, for
// top and bottom: with a margin of 4, a frame of 1 and a line spacing of 16, eight lines give 128
// + 8 + 2 + 8 = 146 pixels.
void setLines(QPlainTextEdit *edit, int lines)
{
    const int margins = int(edit->document()->documentMargin() * 2) + edit->frameWidth() * 2 + 8;
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + margins);
}

// The first lines of a text, the last one cut with an ellipsis when more follow.
QString firstLines(const QString &text, int lines)
{
    QStringList all = text.split(QLatin1Char('\n'));
    // A text that fits is returned unchanged. Of ten lines with a limit of eight, the first eight
    // remain and the eighth gets the ellipsis.
    if (all.size() <= lines)
        return text;
    all = all.mid(0, lines);
    all.last() += QStringLiteral("…");
    return all.join(QLatin1Char('\n'));
}

} // namespace

BulkMessageEditors::BulkMessageEditors(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bulkEditors"));
    auto *column = ui::bareColumn(this, 10);

    auto *chipsRow = new QWidget;
    chipsRow->setObjectName(QStringLiteral("placeholderChips"));
    chips_ = new FlowLayout(chipsRow, 6, 6);
    column->addWidget(chipsRow);

    emailTools_ = buildEmailTools();
    column->addWidget(emailTools_);

    html_ = new QPlainTextEdit;
    html_->setObjectName(QStringLiteral("htmlSource"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    html_->setFont(mono);
    html_->setPlaceholderText(QStringLiteral("<p>…</p>"));
    // Must come after setFont(), because the height is computed from the font's line spacing.
    setLines(html_, 8);
    html_->installEventFilter(this);
    connect(html_, &QPlainTextEdit::textChanged, this, &BulkMessageEditors::updateHtmlPreview);
    previewBox_ = ui::roundedBox(QStringLiteral("htmlPreview"), T::field, T::border, 8);
    auto *previewColumn = new QVBoxLayout(previewBox_);
    previewColumn->setContentsMargins(10, 8, 10, 8);
    previewColumn->addWidget(mutedLabel(i18n::contactsText("c2.previewLabel"), 11.5, QFont::DemiBold));
    preview_ = wrappedLabel(QString(), 13);
    preview_->setObjectName(QStringLiteral("htmlPreviewText"));
    previewColumn->addWidget(preview_);
    htmlBox_ = new QWidget;
    auto *htmlColumn = new QVBoxLayout(htmlBox_);
    htmlColumn->setContentsMargins(0, 0, 0, 0);
    htmlColumn->addWidget(ui::labeled(i18n::contactsText("c2.htmlSource"), html_));
    htmlColumn->addWidget(previewBox_);
    column->addWidget(htmlBox_);

    message_ = new QPlainTextEdit;
    message_->setObjectName(QStringLiteral("bulkMessage"));
    message_->installEventFilter(this);
    connect(message_, &QPlainTextEdit::textChanged, this, &BulkMessageEditors::onMessageChanged);
    lengthCounter_ = mutedLabel(QString(), 11.5);
    lengthCounter_->setObjectName(QStringLiteral("messageLength"));
    lengthCounter_->setAlignment(Qt::AlignRight);
    smsCounter_ = mutedLabel(QString(), 12);
    smsCounter_->setObjectName(QStringLiteral("smsCounter"));
    messageBox_ = new QWidget;
    auto *messageColumn = ui::bareColumn(messageBox_, 4);
    messageColumn->addWidget(ui::labeled(i18n::tr("bulk.message"), message_));
    auto *counters = ui::rowIn(messageColumn);
    counters->addWidget(smsCounter_, 1);
    counters->addWidget(lengthCounter_);
    column->addWidget(messageBox_);

    // These set the first texts only. Which parts are shown for a channel is settled by
    // updateVisibility(), first reached through setChannel() or setHtmlMode().
    updateCounters();
    updateHtmlPreview();
}

QWidget *BulkMessageEditors::buildEmailTools()
{
    auto *tools = new QWidget;
    tools->setObjectName(QStringLiteral("emailTools"));
    auto *row = ui::bareRow(tools, 4);
    mode_ = new SegmentedControl({{QStringLiteral("text"), i18n::contactsText("c2.textMode"), QString()},
                                  {QStringLiteral("html"), QStringLiteral("HTML"), QString()}},
                                 QStringLiteral("text"));
    mode_->setObjectName(QStringLiteral("bodyMode"));
    connect(mode_, &SegmentedControl::currentChanged, this,
            [this](const QString &value) { setHtmlMode(value == u"html"); });
    row->addWidget(mode_);
    row->addSpacing(8);
    for (const HtmlTool &tool : kHtmlTools) {
        QToolButton *button = ui::iconButton(QStringLiteral("htmlTool"), QLatin1String(tool.icon), QLatin1String(tool.tooltip),
                                             ui::IconTone::text, 18);
        const QString open = QString::fromUtf8(tool.open);
        const QString close = QString::fromUtf8(tool.close);
        connect(button, &QToolButton::clicked, this, [this, open, close] { wrapHtml(open, close); });
        row->addWidget(button);
    }
    row->addStretch(1);
    return tools;
}

QStringList BulkMessageEditors::contactTokens(const QString &channel)
{
    QStringList tokens{QStringLiteral("{first_name}"), QStringLiteral("{last_name}"), QStringLiteral("{full_name}"),
                       QStringLiteral("{company}")};
    if (channel == bulk_message::kEmail)
        tokens.append(QStringLiteral("{email}"));
    return tokens;
}

void BulkMessageEditors::setChannel(const QString &channel, const QStringList &tokens)
{
    // Set before the calls at the end, since updateVisibility() decides by the stored channel.
    channel_ = channel;
    while (QLayoutItem *item = chips_->takeAt(0)) {
        // The old chips are deleted at once, so this method must not be reached from a chip's own
        // clicked signal.
        delete item->widget();
        delete item;
    }
    chips_->addWidget(mutedLabel(i18n::contactsText("c2.placeholdersLabel"), 12));
    for (const QString &token : tokens) {
        auto *chip = new Chip(token, false);
        chip->setObjectName(QStringLiteral("placeholderChip"));
        chip->setCheckable(false);
        chip->setAccessibleName(token);
        connect(chip, &Chip::clicked, this, [this, token] { insertPlaceholder(token); });
        chips_->addWidget(chip);
    }
    updateCounters();
    updateVisibility();
}

bulk_message::EmailBody BulkMessageEditors::body() const
{
    return {message_->toPlainText(), html_->toPlainText()};
}

void BulkMessageEditors::setBody(const bulk_message::EmailBody &body)
{
    // setPlainText() drops the caret position and the undo history, so an input whose text would
    // not change is left alone.
    if (body.message != message_->toPlainText())
        replaceText(message_, body.message);
    if (body.html != html_->toPlainText())
        replaceText(html_, body.html);
}

void BulkMessageEditors::setHtmlMode(bool html)
{
    // The bodies are converted before the flag changes, and both inputs are updated. The mode
    // control is set here too, because wrapHtml() can switch the mode without the user touching
    // that control.
    setBody(bulk_message::switchedTo(body(), html));
    htmlMode_ = html;
    mode_->setCurrent(html ? QStringLiteral("html") : QStringLiteral("text"));
    updateVisibility();
}

void BulkMessageEditors::insertPlaceholder(const QString &token)
{
    // The chips write into whichever input is visible: the HTML source only for e-mail in HTML
    // mode, the message otherwise.
    QPlainTextEdit *target = channel_ == bulk_message::kEmail && htmlMode_ ? html_ : message_;
    const auto [start, end] = selectionOf(target);
    setText(target, bulk_message::insertText(target->toPlainText(), start, end, token));
}

void BulkMessageEditors::wrapHtml(const QString &open, const QString &close)
{
    // The switch must come before the selection is read, because it can replace the HTML text and
    // with it the caret.
    if (!htmlMode_)
        setHtmlMode(true);
    const auto [start, end] = selectionOf(html_);
    setText(html_, bulk_message::wrapSelection(html_->toPlainText(), start, end, open, close));
}

bool BulkMessageEditors::eventFilter(QObject *watched, QEvent *event)
{
    // A field has a caret of its own once the user has been in it.
    if (event->type() == QEvent::FocusIn) {
        if (watched == message_)
            messageCaret_ = true;
        else if (watched == html_)
            htmlCaret_ = true;
    }
    // Focus events are only noted, never consumed, so the inputs still handle them as usual.
    return QWidget::eventFilter(watched, event);
}

void BulkMessageEditors::setText(QPlainTextEdit *edit, const bulk_message::TextEdit &change)
{
    // setPlainText() moves the cursor to the start, so the caret is placed afterwards, at a
    // position counted in the new text. The field then counts as having a caret, and a further
    // insertion continues from there.
    edit->setPlainText(change.text);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(change.caret);
    edit->setTextCursor(cursor);
    (edit == html_ ? htmlCaret_ : messageCaret_) = true;
}

void BulkMessageEditors::replaceText(QPlainTextEdit *edit, const QString &text)
{
    // The old caret means nothing in a replaced text, so it counts from now on only if the user is
    // in the field at this moment.
    edit->setPlainText(text);
    (edit == html_ ? htmlCaret_ : messageCaret_) = edit->hasFocus();
}

std::pair<int, int> BulkMessageEditors::selectionOf(QPlainTextEdit *edit) const
{
    // An input the user has not entered reports no selection, instead of the position 0 its cursor
    // would give.
    if (!(edit == html_ ? htmlCaret_ : messageCaret_))
        return {-1, -1};
    const QTextCursor cursor = edit->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd()};
}

void BulkMessageEditors::onMessageChanged()
{
    // The limit holds for what is typed or pasted, as a field's own limit does;
    // a longer e-mail text brought over by a change of channel stays whole.
    const QString text = message_->toPlainText();
    if (channel_ != bulk_message::kEmail && text.size() > kMessageLimit) {
        int keep = kMessageLimit;
        // The limit counts UTF-16 units, and an emoji takes two. If one starts at index 1999,
        // cutting at 2000 would leave half a character, so 1999 units are kept.
        if (text.at(keep - 1).isHighSurrogate())
            --keep;
        // Without the blocker, setting the shortened text would call this method again. The
        // counters are therefore updated by the direct call below.
        const QSignalBlocker quiet(message_);
        message_->setPlainText(text.left(keep));
        message_->moveCursor(QTextCursor::End);
    }
    updateCounters();
}

void BulkMessageEditors::updateCounters()
{
    const QString text = message_->toPlainText();
    // The length is in UTF-16 units, the same measure as the limit, so most emoji count as two or
    // more.
    lengthCounter_->setText(QString::number(text.size()) + QLatin1Char('/') + QString::number(kMessageLimit));
    smsCounter_->setText(sms_counter::counterLine(sms_counter::count(text)));
}

void BulkMessageEditors::updateVisibility()
{
    const bool email = channel_ == bulk_message::kEmail;
    emailTools_->setVisible(email);
    htmlBox_->setVisible(email && htmlMode_);
    // The exact opposite of the line above, so one of the two inputs is enabled for display and
    // never both.
    messageBox_->setVisible(!email || !htmlMode_);
    lengthCounter_->setVisible(!email);
    smsCounter_->setVisible(channel_ == bulk_message::kSms);
    setLines(message_, email ? 6 : 5);
    updateHtmlPreview();
}

void BulkMessageEditors::updateHtmlPreview()
{
    const QString source = html_->toPlainText();
    previewBox_->setVisible(!source.trimmed().isEmpty());
    // Shows the source with its markup stripped rather than rendered, cut to eight lines so that a
    // long mail does not stretch the form.
    preview_->setText(firstLines(bulk_message::stripHtml(source), kPreviewLines));
}
