/*
 * Shows the modal form that creates or edits a message template and resolves to whether it was
 * saved. An e-mail has a plain body and, besides it, an HTML body that can be seen as visual text,
 * as source or as a preview. The source field holds the HTML that gets saved; the visual text is a
 * stripped copy, converted back only when the user has changed it. That conversion happens on
 * leaving the visual mode or in readyToSave(), and it has to come before fields() collects the
 * values.
 */
#include "screens/message_templates/template_editor.h"

#include "i18n/i18n.h"
#include "areas/message_templates/message_templates_area.h"
#include "screens/message_templates/template_rules.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/growing_text_edit.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/segmented_control.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/bulk_message/bulk_message_rules.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_frame.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>
#include <array>

namespace message_templates {
namespace {

constexpr int kEditorWidth = 680;
const std::array<const char *, 6> kPlaceholders = {"{first_name}", "{last_name}", "{full_name}",
                                                   "{company}",    "{email}",     "{mobile}"};
// These ids name the segments of the mode control and are what switchMode() compares. The control
// and currentMode_ both start at the visual one.
const QString kVisual = QStringLiteral("visual");
const QString kSource = QStringLiteral("source");
const QString kPreview = QStringLiteral("preview");

const char *titleKey(const TemplateKind &kind, bool existing)
{
    // An existing record gets the edit title whatever its kind. For a new one, any kind other than
    // sms and viber falls through to the e-mail title.
    if (existing)
        return "common.edit";
    if (kind.kind == u"sms")
        return "tpl.newSms";
    if (kind.kind == u"viber")
        return "tpl.newViber";
    return "tpl.newEmail";
}

QLineEdit *lineInput(const char *name, const QString &label, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label);
    return edit;
}

GrowingTextEdit *textInput(const char *name, const QString &label, const QString &text, int minLines, int maxLines)
{
    auto *edit = new GrowingTextEdit(minLines, maxLines);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label);
    // Tab moves on to the next field instead of putting a tab character into the text.
    edit->setTabChangesFocus(true);
    edit->setPlainText(text);
    return edit;
}

void useMonospace(QWidget *widget) { widget->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)); }

class TemplateEditor final : public FormFrame
{
public:
    // The save callback given to FormFrame reads area_, id_ and the inputs only when it runs. It
    // must not run during construction, because the base class is built before these members are
    // set. For a new template id_ stays empty.
    TemplateEditor(MessageTemplatesArea *area, const std::optional<MessageTemplate> &record, QWidget *parent)
        : FormFrame("tplEditor", [this] { return area_->save(fields(), id_); }, record.has_value(), parent, HeaderSave::none),
          area_(area), kind_(area->kind()), id_(record ? std::optional<qint64>(record->id) : std::nullopt)
    {
        // A new template starts from a default-constructed record, so the inputs below are filled
        // the same way in both cases. Only the active box asks whether a record was given, and is
        // ticked for a new one.
        const MessageTemplate r = record.value_or(MessageTemplate());
        auto *content = new QWidget;
        content->setMinimumWidth(kEditorWidth - 40);
        auto *column = ui::bareColumn(content, 12);

        const QString nameLabel = i18n::tr("common.name");
        name_ = lineInput("tplName", nameLabel, r.name);
        category_ = lineInput("tplCategory", i18n::tr("tpl.category"), r.category);
        column->addWidget(form::sideBySide({ui::labeled(nameLabel, name_), ui::labeled(i18n::tr("tpl.category"), category_)}));
        // For the other kinds subject_ stays null, so code that uses it has to check the pointer
        // or the kind first.
        if (kind_.isEmail()) {
            subject_ = lineInput("tplSubject", i18n::tr("tpl.subject"), r.subject);
            column->addWidget(ui::labeled(i18n::tr("tpl.subject"), subject_));
        }
        column->addWidget(buildChips());

        body_ = textInput("tplBody", i18n::tr("tpl.content"), r.plainBody(kind_.isEmail()), 3, 6);
        column->addWidget(ui::labeled(i18n::tr("tpl.content"), body_));
        // The two branches exclude each other: counter_ exists only for kinds other than e-mail,
        // and the mode control with its three views only for e-mail. The pointers of the branch
        // not taken stay null.
        if (!kind_.isEmail()) {
            counter_ = mutedLabel(QString(), 12);
            counter_->setObjectName(QStringLiteral("tplCounter"));
            counter_->setAlignment(Qt::AlignRight);
            column->addWidget(counter_);
            connect(body_, &QPlainTextEdit::textChanged, this, &TemplateEditor::showCount);
            // The body was filled before the signal was connected, so the first count has to be
            // asked for.
            showCount();
        } else {
            column->addWidget(buildHtmlEditor(r.bodyHtml));
        }

        const QString varsLabel = i18n::tr("tpl.variables") + QStringLiteral(" (JSON)");
        vars_ = textInput("tplVars", varsLabel, r.variablesEdit, 2, 3);
        vars_->setPlaceholderText(QStringLiteral("{\"first_name\": \"…\"}"));
        useMonospace(vars_);
        column->addWidget(ui::labeled(varsLabel, vars_));

        active_ = new QCheckBox(i18n::tr("prod.active"));
        active_->setObjectName(QStringLiteral("tplActive"));
        active_->setChecked(record ? r.isActive() : true);
        column->addWidget(active_);

        // The chips insert where the subject or the body had the focus last.
        body_->installEventFilter(this);
        if (subject_)
            subject_->installEventFilter(this);
        setFrame(i18n::tr(titleKey(kind_, record.has_value())), content, name_, buildFooter(), QMargins(16, 16, 16, 16));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The last focused field is remembered because clicking a chip can take the focus away
        // before insertVar() runs. hadCaret_ keeps every field that was ever focused, while
        // target_ holds only the latest. The event is passed on, so the field still handles its
        // focus as usual.
        if (event->type() == QEvent::FocusIn && (watched == body_ || watched == subject_)) {
            target_ = static_cast<QWidget *>(watched);
            hadCaret_.insert(target_);
        }
        return FormFrame::eventFilter(watched, event);
    }

private:
    QWidget *buildChips()
    {
        auto *box = new QWidget;
        auto *column = ui::bareColumn(box, 6);
        column->addWidget(mutedLabel(i18n::tr("tpl.variables"), 12));
        auto *chips = new QWidget;
        auto *flow = ui::paddedFlow(chips, {}, 6, 6);
        for (const char *placeholder : kPlaceholders) {
            const QString token = QString::fromLatin1(placeholder);
            auto *chip = new QPushButton(token);
            chip->setObjectName(QStringLiteral("tplChip"));
            chip->setProperty("variant", QStringLiteral("outlined"));
            chip->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; min-height: 14px; font-size: 12px; }"));
            chip->setAccessibleName(token);
            chip->setAutoDefault(false);
            connect(chip, &QPushButton::clicked, this, [this, token] { insertVar(token); });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
        return box;
    }

    QWidget *buildHtmlEditor(const QString &html)
    {
        auto *box = new QWidget;
        auto *column = ui::bareColumn(box, 6);
        mode_ = new SegmentedControl({{kVisual, i18n::tr("mkt2.visual"), QString()},
                                      {kSource, i18n::tr("mkt2.source"), QString()},
                                      {kPreview, i18n::tr("mkt2.preview"), QString()}},
                                     kVisual);
        mode_->setObjectName(QStringLiteral("tplHtmlMode"));
        column->addWidget(mode_, 0, Qt::AlignRight);

        const QString htmlLabel = i18n::tr("tpl.htmlBody");
        // Both fields are filled before visualEdited() is connected below, so loading a template
        // does not count as an edit.
        visual_ = textInput("tplVisual", htmlLabel, marketing_screens::stripHtml(html), 5, 10);
        source_ = textInput("tplSource", htmlLabel, html, 5, 10);
        useMonospace(source_);
        preview_ = new QLabel;
        preview_->setObjectName(QStringLiteral("tplPreview"));
        // A QLabel guesses the format by default. Plain text makes it show angle brackets left in
        // the stripped text as characters instead of rendering them.
        preview_->setTextFormat(Qt::PlainText);
        preview_->setWordWrap(true);
        preview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        preview_->setContentsMargins(10, 8, 10, 8);
        auto *previewScroll = new QScrollArea;
        previewScroll->setObjectName(QStringLiteral("tplPreviewBox"));
        previewScroll->setWidgetResizable(true);
        previewScroll->setWidget(preview_);
        previewScroll->setMinimumHeight(120);
        previewScroll->setMaximumHeight(280);
        previewScroll->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border: 1px solid %2; border-radius: 9px; }")
                                         .arg(T::field.name(), T::border.name()));

        modes_ = new QStackedWidget;
        // The order of these pages is fixed by switchMode(), which selects them by number: 0
        // visual, 1 source, 2 preview.
        modes_->addWidget(ui::labeled(htmlLabel, visual_));
        modes_->addWidget(ui::labeled(htmlLabel, source_));
        modes_->addWidget(previewScroll);
        column->addWidget(modes_);
        connect(visual_, &QPlainTextEdit::textChanged, this, &TemplateEditor::visualEdited);
        connect(mode_, &SegmentedControl::currentChanged, this, &TemplateEditor::switchMode);
        return box;
    }

    QWidget *buildFooter()
    {
        auto *save = new QPushButton(i18n::tr("common.save"));
        save->setObjectName(QStringLiteral("tplSave"));
        save->setAccessibleName(save->text());
        save->setAutoDefault(false);
        setRoutePrimary(save);
        connect(save, &QPushButton::clicked, this, [this] { submit(); });
        lockWhileBusy(save);
        return save;
    }

    void showCount()
    {
        const auto [characters, parts] = segments(body_->toPlainText());
        counter_->setText(QString::number(characters) + u' ' + i18n::tr("tpl.segments") + u' ' + QString::number(parts));
    }

    // The field a chip goes into: the subject once it had the focus last, else the body.
    void insertVar(const QString &token)
    {
        // The kind has to be tested as well: for an SMS both target_ and subject_ can be null and
        // would compare equal, and the branch would then use a null subject.
        if (kind_.isEmail() && target_ == subject_) {
            const bool selected = subject_->hasSelectedText();
            // Without a selection both ends are the cursor position. A cursor at 5 gives the range
            // 5 to 5, and three characters selected from 5 give 5 to 8.
            const int start = selected ? subject_->selectionStart() : subject_->cursorPosition();
            const int end = selected ? subject_->selectionEnd() : start;
            const bulk_message::TextEdit edit = bulk_message::insertText(subject_->text(), start, end, token);
            subject_->setText(edit.text);
            // setText() moves the cursor to the end, so the position computed with the new text is
            // restored afterwards.
            subject_->setCursorPosition(edit.caret);
            subject_->setFocus(Qt::OtherFocusReason);
            return;
        }
        // A body that never had a caret takes the placeholder at its end.
        const QTextCursor cursor = body_->textCursor();
        // An untouched body reports cursor position 0, just like one whose caret was really put at
        // the start. hadCaret_ tells them apart, and -1 stands for no position.
        const bool placed = hadCaret_.contains(body_);
        const bulk_message::TextEdit edit = bulk_message::insertText(
            body_->toPlainText(), placed ? cursor.selectionStart() : -1, placed ? cursor.selectionEnd() : -1, token);
        body_->setPlainText(edit.text);
        // setPlainText() puts the cursor back at the start. textCursor() returns a copy, so the
        // moved caret takes effect only once it is handed back with setTextCursor().
        QTextCursor caret = body_->textCursor();
        caret.setPosition(edit.caret);
        body_->setTextCursor(caret);
        // Gaining the focus is noted by eventFilter(), so the next chip goes in at this caret and
        // no longer at the end of the body.
        body_->setFocus(Qt::OtherFocusReason);
    }

    void setVisual(const QString &text)
    {
        // setPlainText() emits textChanged before it returns, and this flag keeps visualEdited()
        // from taking the refill for typing. Afterwards the text matches the source again, so no
        // change is pending.
        settingVisual_ = true;
        visual_->setPlainText(text);
        settingVisual_ = false;
        visualChanged_ = false;
    }

    // Typing in the visual text replaces the HTML on the next switch or save;
    // markup that would be lost is given up only when the user agrees.
    void visualEdited()
    {
        // Nothing is to be done when the program fills the field, when a change is already noted,
        // or while the question is still open. The last case keeps further typing from opening a
        // second question.
        if (settingVisual_ || visualChanged_ || asking_)
            return;
        // With no markup in the source nothing would be lost, so the change is accepted without
        // asking.
        if (!holdsMarkup(source_->toPlainText())) {
            visualChanged_ = true;
            return;
        }
        utils::detached(askToReplace(), "replace the HTML");
    }

    QCoro::Task<> askToReplace()
    {
        QPointer self(this);
        // Set before the wait, so that edits arriving meanwhile are ignored by visualEdited().
        asking_ = true;
        const bool replace = co_await app_dialog::showAppConfirm(this, i18n::tr("tpl.replaceHtmlAsk"),
                                                                 i18n::tr("common.yes"));
        // The editor can be destroyed while the question is open, and no member may be touched
        // then.
        if (!self)
            co_return;
        asking_ = false;
        // Agreeing only marks the change; the source is rewritten later by syncVisualToHtml().
        // Declining leaves the source as it is and rebuilds the visual text from it, which drops
        // what was typed.
        if (replace)
            visualChanged_ = true;
        else
            setVisual(marketing_screens::stripHtml(source_->toPlainText()));
    }

    void syncVisualToHtml()
    {
        // Converting only after an edit keeps the HTML intact for a user who just looks: going
        // from source to visual and back without typing leaves the source unchanged, although the
        // visual text carries no formatting.
        if (!visualChanged_)
            return;
        source_->setPlainText(marketing_screens::plainToHtml(visual_->toPlainText()));
        visualChanged_ = false;
    }

    void switchMode(const QString &mode)
    {
        // Leaving the visual mode writes a pending edit into the source first, so the preview text
        // set below already includes it. Entering the visual mode goes the other way and refills
        // the text from the source. Moving between source and preview converts nothing.
        // currentMode_ must still hold the old mode during these comparisons.
        if (currentMode_ == kVisual && mode != kVisual)
            syncVisualToHtml();
        else if (mode == kVisual && currentMode_ != kVisual)
            setVisual(marketing_screens::stripHtml(source_->toPlainText()));
        currentMode_ = mode;
        preview_->setText(marketing_screens::stripHtml(source_->toPlainText()));
        modes_->setCurrentIndex(mode == kVisual ? 0 : mode == kSource ? 1 : 2);
    }

    bool readyToSave() override
    {
        // The name is trimmed only for this test; fields() passes it on as typed. Of the variables
        // only the fact that they can be parsed matters here, and fields() sends their text.
        form::FieldChecks checks;
        checks.add(name_, [this]() -> std::optional<QString> {
            if (name_->text().trimmed().isEmpty())
                return i18n::tr("common.required");
            return std::nullopt;
        });
        checks.add(vars_, [this]() -> std::optional<QString> {
            if (!parseVariables(vars_->toPlainText()))
                return i18n::tr("mkt2.invalidVarsJson");
            return std::nullopt;
        });
        if (!checks.run())
            return false;
        // In the source and preview modes switchMode() has already made this conversion. It runs
        // only after the checks pass, so a rejected save leaves the source alone and the edit
        // pending.
        if (kind_.isEmail() && currentMode_ == kVisual)
            syncVisualToHtml();
        return true;
    }

    TemplateFields fields() const
    {
        // Inputs that the kind does not have are sent as empty strings: no subject and no HTML for
        // anything but e-mail.
        TemplateFields fields;
        fields.name = name_->text();
        fields.category = category_->text();
        fields.subject = subject_ ? subject_->text() : QString();
        fields.body = body_->toPlainText();
        fields.html = source_ ? source_->toPlainText() : QString();
        fields.variables = vars_->toPlainText();
        fields.active = active_->isChecked();
        return fields;
    }

    MessageTemplatesArea *area_;
    TemplateKind kind_;
    std::optional<qint64> id_;
    QLineEdit *name_ = nullptr;
    QLineEdit *category_ = nullptr;
    QLineEdit *subject_ = nullptr;
    GrowingTextEdit *body_ = nullptr;
    QLabel *counter_ = nullptr;
    SegmentedControl *mode_ = nullptr;
    QStackedWidget *modes_ = nullptr;
    GrowingTextEdit *visual_ = nullptr;
    GrowingTextEdit *source_ = nullptr;
    QLabel *preview_ = nullptr;
    GrowingTextEdit *vars_ = nullptr;
    QCheckBox *active_ = nullptr;
    QWidget *target_ = nullptr;          // the field the chips insert into; none: the body
    QSet<QWidget *> hadCaret_;
    QString currentMode_ = kVisual;
    // True while the visual text holds typing that source_ does not have yet.
    bool visualChanged_ = false;
    bool settingVisual_ = false;
    bool asking_ = false;
};

} // namespace

QCoro::Task<bool> openEditor(QWidget *context, MessageTemplatesArea *area, std::optional<MessageTemplate> record)
{
    responsive::AppModalOptions options;
    // The modal may be 720 pixels wide (680 + 40), while the content asks for at least 640 (680 -
    // 40), which leaves room for the margins around it.
    options.maxWidth = kEditorWidth + 40;
    options.scrollsItself = true;
    options.showCloseButton = false;
    const responsive::ContentBuilder build = [area, record](QWidget *parent) -> QWidget * {
        return new TemplateEditor(area, record, parent);
    };
    // A modal that closes without a result gives an empty optional, which counts as not saved.
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(context, build, options);
    co_return saved.value_or(false);
}

} // namespace message_templates
