/*
 * Lays out one template for reading, as a single column that the constructor fills from top to
 * bottom. section and kv append to that column, while textBox only makes a label for the caller to
 * place. For an e-mail with an HTML body, addHtmlBox creates a box and flipHtml switches it
 * between plain text and source. The record itself is not kept; just its HTML is copied into
 * html_, because a later flip needs it. The edit button opens no editor but closes the sheet with
 * a result that the opener acts on.
 */
#include "screens/message_templates/template_sheet.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace message_templates;

namespace {

constexpr int kLabelWidth = 150;
constexpr int kHtmlBoxHeight = 320;

QString orDash(const QString &text) { return text.isEmpty() ? i18n::kDash : text; }

} // namespace

TemplateSheet::TemplateSheet(const MessageTemplate &record, const TemplateKind &kind, bool canEdit, QWidget *parent)
    : QWidget(parent), column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("tplSheet"));
    column_->setContentsMargins(20, 18, 20, 18);
    column_->setSpacing(0);
    const bool email = kind.isEmail();

    auto *head = ui::rowIn(column_);
    QLabel *name = wrappedLabel(orDash(record.name), 19, QFont::Bold);
    name->setObjectName(QStringLiteral("tplSheetName"));
    head->addWidget(name, 1);
    const bool active = record.isActive();
    head->addWidget(new Pill(i18n::tr(active ? "prod.active" : "mkt2.inactive"), active ? palette::green : palette::grey),
                    0, Qt::AlignTop);
    // Room for the modal's corner close button.
    head->addSpacing(24);

    const QString &body = record.plainBody(email);
    if (email) {
        column_->addSpacing(12);
        kv(i18n::tr("tpl.subject"), orDash(record.subject));
        if (!record.bodyHtml.isEmpty())
            addHtmlBox(record.bodyHtml);
        // An e-mail without a plain body gets no content section at all, whereas an SMS or Viber
        // template keeps the section and shows a "no content" text in it.
        if (!body.isEmpty()) {
            section(i18n::tr("tpl.content"));
            column_->addWidget(textBox(body, "tplSheetBody", false));
        }
    } else {
        section(i18n::tr("tpl.content"));
        column_->addWidget(textBox(body.isEmpty() ? i18n::tr("mkt2.noContent") : body, "tplSheetBody", false));
    }

    section(i18n::tr("mkt2.details"));
    kv(i18n::tr("tpl.category"), orDash(record.category));
    kv(i18n::tr("common.status"), i18n::tr(active ? "prod.active" : "mkt2.inactive"));
    if (!email) {
        // Counted over the same body that is shown above, so the figures match the visible text. A
        // Viber text is counted in SMS parts as well.
        const auto [characters, parts] = segments(body);
        kv(i18n::tr("mkt2.charCount"), QString::number(characters));
        kv(i18n::tr("mkt2.smsSegments"), QString::number(parts));
    }
    kv(i18n::tr("mkt2.created"), record.createdAt ? i18n::fmtDate(*record.createdAt) : i18n::kDash);

    if (!record.variablesView.isEmpty()) {
        section(i18n::tr("tpl.variables"));
        column_->addWidget(textBox(record.variablesView, "tplSheetVariables", true));
    }

    if (canEdit) {
        auto *editButton = new QPushButton(icons::icon(QStringLiteral("edit"), QColor(Qt::white)), i18n::tr("common.edit"));
        editButton->setObjectName(QStringLiteral("tplSheetEdit"));
        editButton->setAccessibleName(editButton->text());
        connect(editButton, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, QStringLiteral("edit")); });
        column_->addSpacing(16);
        column_->addWidget(editButton, 0, Qt::AlignRight);
    }
}

// Creates the title, label and button that flipHtml works on. They stay null in a sheet without an
// HTML body, so flipHtml must not be called before this has run.
void TemplateSheet::addHtmlBox(const QString &html)
{
    html_ = html;
    column_->addSpacing(14);
    auto *head = ui::rowIn(column_);
    htmlTitle_ = plainLabel(QString(), 14, QFont::Bold);
    htmlTitle_->setObjectName(QStringLiteral("tplSheetHtmlTitle"));
    head->addWidget(htmlTitle_, 1);
    htmlFlip_ = new QPushButton;
    htmlFlip_->setObjectName(QStringLiteral("tplSheetHtmlFlip"));
    htmlFlip_->setProperty("variant", QStringLiteral("text"));
    connect(htmlFlip_, &QPushButton::clicked, this, &TemplateSheet::flipHtml);
    head->addWidget(htmlFlip_);
    column_->addSpacing(4);

    htmlText_ = new QLabel;
    htmlText_->setObjectName(QStringLiteral("tplSheetHtml"));
    // Without a fixed plain format QLabel guesses from the text, and would render the source as
    // rich text instead of showing its tags.
    htmlText_->setTextFormat(Qt::PlainText);
    htmlText_->setWordWrap(true);
    htmlText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    htmlText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    htmlText_->setContentsMargins(10, 8, 10, 8);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tplSheetHtmlBox"));
    // The label follows the width of the scroll area and wraps there, so long HTML scrolls inside
    // the height limit instead of stretching the sheet.
    scroll->setWidgetResizable(true);
    scroll->setWidget(htmlText_);
    scroll->setMaximumHeight(kHtmlBoxHeight);
    ui::styleRoundedBox(scroll, T::field, T::border, 9);
    column_->addWidget(scroll);
    // Set to source so that the flip on the next line lands on the preview, and the first fill of
    // title, text, font and button takes the same path as a click.
    showSource_ = true;
    flipHtml();
}

// Between the HTML's plain text and its source.
void TemplateSheet::flipHtml()
{
    showSource_ = !showSource_;
    htmlTitle_->setText(i18n::tr(showSource_ ? "mkt2.source" : "mkt2.preview"));
    htmlText_->setText(showSource_ ? html_ : marketing_screens::stripHtml(html_));
    htmlText_->setFont(showSource_ ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : theme::font(13.5));
    // The title names what is shown and the button what a click would bring, so the two keys are
    // always opposite ones.
    const QString flipTo = i18n::tr(showSource_ ? "mkt2.preview" : "mkt2.source");
    htmlFlip_->setText(flipTo);
    htmlFlip_->setAccessibleName(flipTo);
    htmlFlip_->setIcon(icons::icon(showSource_ ? QStringLiteral("visibility") : QStringLiteral("code"), &T::accent));
}

void TemplateSheet::section(const QString &title)
{
    column_->addSpacing(14);
    column_->addWidget(plainLabel(title, 14, QFont::Bold));
    column_->addSpacing(4);
}

void TemplateSheet::kv(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("tplKv"));
    row->setAccessibleName(label);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    QLabel *name = mutedLabel(label, 13);
    // Each row has a layout of its own, so only a fixed label width lines the values up under each
    // other.
    name->setFixedWidth(kLabelWidth);
    line->addWidget(name, 0, Qt::AlignTop);
    QLabel *text = wrappedLabel(value, 13);
    text->setObjectName(QStringLiteral("tplKvValue"));
    line->addWidget(text, 1, Qt::AlignTop);
    column_->addWidget(row);
}

// The label has no parent until the caller adds it to a layout; both the body and the variables
// JSON are shown through it.
QLabel *TemplateSheet::textBox(const QString &text, const char *name, bool monospace)
{
    auto *box = new QLabel(text);
    box->setObjectName(QString::fromLatin1(name));
    // The text comes from the record, so anything in it that looks like markup has to appear
    // literally.
    box->setTextFormat(Qt::PlainText);
    box->setWordWrap(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (monospace)
        box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px; }")
                           .arg(T::field.name(), T::border.name()));
    return box;
}
