/*
 * Edits a card's three code texts and keeps a preview in step with them. The constructor fills the
 * fields, builds the tabs, upload button and footer, and connects the preview signals last;
 * payload() then gathers the widgets' state into one value. Position 0, 1 or 2 means HTML, CSS or
 * JS throughout: in the field list, the stack and the tab keys. Uploading a picture shows its
 * address and, for an HTML fragment, also inserts it into the code.
 */
#include "screens/business_cards/card_code_editor.h"

#include "areas/business_cards/card_editor_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/segmented_control.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// The code fields stay dark on either theme; only the border colours, %1 at rest and %2 with
// focus, come from the theme.
const QString kCodeSheet = QStringLiteral(
    "QPlainTextEdit { background: #0F172A; color: #E2E8F0; border: 1px solid %1; border-radius: 8px;"
    " selection-background-color: #334155; }"
    "QPlainTextEdit:focus { border-color: %2; }");

} // namespace

CardCodeEditor::CardCodeEditor(std::optional<QString> baseUrl, std::optional<qint64> id,
                               std::optional<CardPayload> code, QWidget *parent)
    : CardFrame("cardCodeEditor", id.has_value(), std::move(baseUrl), parent), id_(id), fields_(new QStackedWidget),
      uploaded_(new QFrame), uploadedAddress_(plainLabel(QString(), 12))
{
    saveStep()->setSavedText(i18n::tr("ec.common_saved"));
    // This order fixes the positions that the tabs, the stack and payload() rely on; a change here
    // must be made there too.
    code_ = {codeField("cardHtml", QStringLiteral("<div class=\"card\">...</div>")),
             codeField("cardCss", QStringLiteral(".card { ... }")), codeField("cardJs", QStringLiteral("// JavaScript"))};
    // Given code always wins. Without it the card starts with empty title, slug and JS, the
    // template HTML and CSS, and the active flag on.
    const CardPayload start = code.value_or(
        CardPayload{QString(), QString(), business_cards::defaultHtml(), business_cards::defaultCss(), QString(), true});
    // The fields are filled before the preview signals are connected below, so this does not
    // schedule previews through them.
    title_->setText(start.title);
    slug_->setText(start.slug);
    code_[0]->setPlainText(start.html);
    code_[1]->setPlainText(start.css);
    code_[2]->setPlainText(start.js);
    active_->setChecked(start.isActive);

    auto *form = new QWidget;
    auto *column = ui::paddedColumn(form, {16, 14, 16, 14}, 12);
    column->addWidget(titleSlugRow());
    auto *tabRow = ui::rowIn(column, 6);
    const QStringList names{QStringLiteral("HTML"), QStringLiteral("CSS"), QStringLiteral("JS")};
    QList<Segment> segments;
    // The keys are the positions as text, "0" to "2", which the handler below turns back into a
    // number for selectTab().
    for (int i = 0; i < names.size(); ++i)
        segments.append(Segment{QString::number(i), names.at(i), QString()});
    tabs_ = new SegmentedControl(segments, QStringLiteral("0"));
    tabs_->setObjectName(QStringLiteral("cardTabs"));
    for (int i = 0; i < names.size(); ++i)
        tabs_->button(QString::number(i))->setObjectName(QStringLiteral("cardTab") + names.at(i));
    connect(tabs_, &SegmentedControl::currentChanged, this, [this](const QString &tab) { selectTab(tab.toInt()); });
    tabRow->addWidget(tabs_);
    tabRow->addStretch(1);
    QPushButton *upload = outlinedButton(QStringLiteral("cardUpload"), QStringLiteral("image"),
                                         i18n::tr("pages.employee_cards.upload_img"));
    // this-> is needed because the local button named upload hides the method of the same name.
    connect(upload, &QPushButton::clicked, this, [this] { utils::detached(this->upload(), "card image upload"); });
    tabRow->addWidget(upload);
    for (QPlainTextEdit *field : code_)
        fields_->addWidget(field);
    column->addWidget(fields_, 1);
    // The last uploaded picture's address; a click copies it.
    uploaded_->setObjectName(QStringLiteral("cardUploaded"));
    uploaded_->setAccessibleName(i18n::tr("pages.employee_cards.img_uploaded"));
    uploaded_->setStyleSheet(QStringLiteral("#cardUploaded { border: 1px solid %1; border-radius: 8px; }").arg(theme::css(T::border)));
    auto *box = ui::paddedColumn(uploaded_, {10, 8, 10, 8}, 2);
    box->addWidget(mutedLabel(i18n::tr("pages.employee_cards.img_uploaded"), 11.5));
    uploadedAddress_->setObjectName(QStringLiteral("cardUploadedAddress"));
    QFont mono(QStringList{QStringLiteral("Consolas"), QStringLiteral("Courier New"), QStringLiteral("monospace")});
    mono.setPixelSize(12);
    uploadedAddress_->setFont(mono);
    uploadedAddress_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::accent)));
    box->addWidget(uploadedAddress_);
    // Stays hidden until upload() has an address to put in it, so a click never copies an empty
    // text.
    uploaded_->hide();
    connect(HoverFeedback::attach(uploaded_, 8), &HoverFeedback::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(uploadedAddress_->text());
        SnackBar::enqueue(this, i18n::tr("pages.employee_cards.link_copied"));
    });
    column->addWidget(uploaded_);
    // Needs both the filled stack and the tab control, so it comes after they are built.
    selectTab(0);

    auto *cancel = outlinedButton(QStringLiteral("cardCancel"), QString(), i18n::tr("common.cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    auto *save = new QPushButton(icons::icon(QStringLiteral("save"), QColor(Qt::white)), i18n::tr("common.save"));
    save->setObjectName(QStringLiteral("cardSave"));
    save->setAccessibleName(save->text());
    // Turns off Qt's automatic default for dialog buttons; the route's primary button is set
    // explicitly below.
    save->setAutoDefault(false);
    setRoutePrimary(save);
    connect(save, &QPushButton::clicked, this, [this] { submit(); });
    lockWhileBusy(save);
    // The heading depends on the id, not on the code: a card opened with code but no id is still
    // titled as new.
    buildFrame(i18n::tr(id ? "common.edit" : "pages.employee_cards.new"), form, title_, {cancel, save});

    // Text, cursor and selection of the code, the title and the active box ask for a preview.
    for (QPlainTextEdit *field : code_) {
        connect(field, &QPlainTextEdit::textChanged, this, &CardCodeEditor::schedulePreview);
        connect(field, &QPlainTextEdit::cursorPositionChanged, this, &CardCodeEditor::schedulePreview);
        connect(field, &QPlainTextEdit::selectionChanged, this, &CardCodeEditor::schedulePreview);
    }
    connect(title_, &QLineEdit::textChanged, this, &CardCodeEditor::schedulePreview);
    connect(active_, &QCheckBox::toggled, this, &CardCodeEditor::schedulePreview);
    // Asks for the first preview directly, as nothing has been edited yet to schedule one.
    area()->refreshPreview();
}

QPlainTextEdit *CardCodeEditor::codeField(const char *name, const QString &hint)
{
    auto *field = new QPlainTextEdit;
    field->setObjectName(QString::fromLatin1(name));
    // Drops the four letters of "card" and raises the rest: "cardHtml" is announced as "HTML",
    // "cardJs" as "JS". Names passed in must keep that prefix.
    field->setAccessibleName(QString::fromLatin1(name).mid(4).toUpper());
    field->setPlaceholderText(hint);
    QFont mono(QStringList{QStringLiteral("Consolas"), QStringLiteral("Courier New"), QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    field->setFont(mono);
    // Tab leaves the field, so the keyboard can reach the other controls; it does not indent code.
    field->setTabChangesFocus(true);
    field->setStyleSheet(kCodeSheet.arg(theme::css(T::border), theme::css(T::accent)));
    return field;
}

// Moves the stack and the tab control together, so a call from code, as in upload(), leaves the
// right tab marked as well as the right field shown.
void CardCodeEditor::selectTab(int tab)
{
    fields_->setCurrentIndex(tab);
    tabs_->setCurrent(QString::number(tab));
}

// Read from the widgets at each call, so it reflects what is typed at that moment.
CardPayload CardCodeEditor::payload() const
{
    return CardPayload::typed(title_->text(), slug_->text(), code_[0]->toPlainText(), code_[1]->toPlainText(),
                              code_[2]->toPlainText(), active_->isChecked());
}

QCoro::Task<> CardCodeEditor::upload()
{
    QPointer self(this);
    const std::optional<QString> address = co_await uploadPicked();
    // No address means there is nothing to insert, so the code and the last address shown stay as
    // they were. The editor may also have been closed during the upload.
    if (!self || !address)
        co_return;
    uploadedAddress_->setText(*address);
    uploaded_->show();
    QPlainTextEdit *html = code_[0];
    // A whole HTML document is left untouched; its author places the picture by copying the
    // address from the box.
    if (!business_cards::isWholeDocument(html->toPlainText())) {
        qsizetype after = 0;
        // The end of the selection is the insertion point, so selected code is not marked for
        // replacement. The position for the cursor afterwards comes back in after.
        const QString text = business_cards::withImage(html->toPlainText(), html->textCursor().selectionEnd(), *address, &after);
        html->setPlainText(text);
        // setPlainText() puts the cursor back at the start, so it is moved to the reported
        // position; otherwise a second picture would go in at the top.
        QTextCursor cursor = html->textCursor();
        cursor.setPosition(int(after));
        html->setTextCursor(cursor);
    }
    selectTab(0);
    SnackBar::enqueue(this, i18n::tr("pages.employee_cards.img_ok"));
}

namespace card_code_editor {

QCoro::Task<bool> open(QWidget *context, std::optional<QString> baseUrl, std::optional<qint64> id,
                       std::optional<CardPayload> code)
{
    // The arguments are captured by value, so the builder does not depend on this call's
    // parameters.
    auto build = [baseUrl, id, code](QWidget *parent) -> QWidget * { return new CardCodeEditor(baseUrl, id, code, parent); };
    responsive::FormRouteOptions options;
    options.maxWidth = card_frame::kMaxWidth;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, build, options);
    // Closing the editor without a result counts as not saved.
    co_return saved.value_or(false);
}

} // namespace card_code_editor
