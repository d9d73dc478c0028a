// The texts of one form per language: its name and description and each
// field's label, placeholder, help and choices, saved for all languages at
// once; the server can fill them by AI.
#include "screens/custom_forms/custom_forms_dialogs.h"

#include "areas/custom_forms/custom_forms_area.h"
#include "i18n/i18n.h"
#include "screens/custom_forms/custom_forms_kit.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/growing_text_edit.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/form/form_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>
#include <functional>

using namespace custom_forms_common;

namespace {

// The language chips' fixed labels, in the dialog's order.
const QHash<QString, QString> &chipLabels()
{
    // Built once, on first use. A language missing here would get an empty chip label, as value()
    // returns an empty string for it.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("hy"), QStringLiteral("ՀԱՅ")}, {QStringLiteral("en"), QStringLiteral("ENG")},
        {QStringLiteral("ru"), QStringLiteral("РУС")}, {QStringLiteral("es"), QStringLiteral("ESP")},
        {QStringLiteral("fr"), QStringLiteral("FRA")},
    };
    return labels;
}

// What a box held, taken now; run, it stores that again.
using Held = std::function<std::function<void()>()>;

// One translated text: how the box reads it from the texts, and stores its own.
struct TextBinding {
    // Called again after the texts were replaced, so it must look its text up each time and not
    // capture it.
    std::function<QString()> read;
    // Gets the trimmed text on every edit by the user, and a held text when that is put back after
    // an AI run.
    std::function<void(const QString &)> store;
};

// Edits a working copy, texts_: each box writes its text there as it is typed, and saving sends
// the copy whole. Boxes register a callback in syncs_, to show the copy again after it was
// replaced, and one in holds_, to carry a typed text over that replacement.
class TranslationsModal final : public FormFrame
{
public:
    TranslationsModal(CustomFormsArea *area, CustomForm form, QWidget *parent)
        : FormFrame("cfTrModal", [this] { return save(); }, true, parent, HeaderSave::none),
          area_(area), form_(std::move(form)), texts_(FormTranslations::of(form_))
    {
        saveStep()->setQuietWhenSaved();
        auto *body = new QWidget;
        auto *column = ui::bareColumn(body);

        auto *top = new QWidget;
        auto *flow = ui::paddedFlow(top, {}, 8, 8);
        QList<ChipOption> options;
        for (const QString &code : FormTranslations::languages())
            options.append({code, chipLabels().value(code)});
        chips_ = new ChipGroup(options, ChipGroup::Mode::choice);
        chips_->setObjectName(QStringLiteral("cfTrLanguages"));
        chips_->setAccessibleName(cfTr("translations"));
        // Selected before the signal is connected, so this can't reach showLanguage while pages_
        // is still null.
        chips_->setSelected({lang_});
        connect(chips_, &ChipGroup::selectionChanged, this, [this] {
            const QStringList chosen = chips_->selected();
            if (!chosen.isEmpty())
                showLanguage(chosen.first());
        });
        flow->addWidget(chips_);
        ai_ = cfSecondaryBtn(QStringLiteral("cfTrAi"), cfTr("tr_ai"), QStringLiteral("auto_fix_high"));
        connect(ai_, &QPushButton::clicked, this, [this] { utils::detached(aiTranslate(), "form translation"); });
        flow->addWidget(ai_);
        column->addWidget(top);
        column->addSpacing(6);
        column->addWidget(cfHelp(cfTr("tr_hint")));
        column->addSpacing(14);

        pages_ = new QStackedWidget;
        column->addWidget(pages_);
        // Builds the starting page; pages_ must exist and form_ and texts_ be filled by now.
        showLanguage(lang_);

        setFrame(cfTr("translations"), body, nullptr, cancelSaveFooter(QStringLiteral("cfTr"), QStringLiteral("save")),
                 cfBodyPadding());
        // The footer's button is looked up by its name, so this has to follow setFrame. setAiBusy
        // copes with a null result.
        save_ = findChild<QPushButton *>(QStringLiteral("cfTrSave"));
    }

private:
    // A page is built the first time its language is chosen and kept from then on, so switching
    // back and forth loses nothing in the boxes. A page built after an AI run reads the new texts
    // from the start and needs no sync.
    void showLanguage(const QString &code)
    {
        lang_ = code;
        if (!languagePages_.contains(code)) {
            QWidget *page = languagePage(code);
            languagePages_.insert(code, page);
            pages_->addWidget(page);
        }
        pages_->setCurrentWidget(languagePages_.value(code));
    }

    // A box bound to one text of a language, remembered so an AI
    // translation can rewrite what it shows.
    QLineEdit *box(const QString &objectName, const QString &hint, int maxLength, TextBinding binding)
    {
        auto *line = new QLineEdit(binding.read());
        line->setObjectName(objectName);
        line->setPlaceholderText(hint);
        // The hint is the form's own text, which may be empty; the object name then keeps the box
        // from being nameless.
        line->setAccessibleName(hint.isEmpty() ? objectName : hint);
        line->setMaxLength(maxLength);
        // textEdited comes from the user's typing only and not from setText, so a sync isn't taken
        // for an edit.
        connect(line, &QLineEdit::textEdited, this, [this, objectName, store = binding.store](const QString &text) {
            // The box may show outer spaces that the copy doesn't have: " Name " is stored as
            // "Name".
            store(text.trimmed());
            noteEdit(objectName);
        });
        // Compared first, so a box that already shows the right text keeps its cursor.
        syncs_.append([line, read = binding.read] {
            if (line->text() != read())
                line->setText(read());
        });
        // Works in two steps: the outer call reads the text at that moment, and the function it
        // returns writes that text back later, when texts_ has been replaced in between.
        holds_.insert(objectName, [read = binding.read, store = binding.store] {
            return std::function<void()>([store, text = read()] { store(text); });
        });
        return line;
    }

    // An edit to keep track of: one made while the AI runs is asked about before its text is replaced.
    void noteEdit(const QString &box)
    {
        // Outside an AI run only the flag is set, which makes the next run ask first. During a run
        // the box is listed as well, once however much is typed.
        edited_ = true;
        if (aiBusy_ && !typedDuringAi_.contains(box))
            typedDuringAi_.append(box);
    }

    // Save waits for the AI's texts.
    void setAiBusy(bool busy)
    {
        aiBusy_ = busy;
        ai_->setText(cfTr(busy ? "ai_working" : "tr_ai"));
        if (save_)
            save_->setEnabled(!busy);
    }

    // Every box has the form's own text as its placeholder, so an empty translation shows what it
    // stands for. The bindings capture the code by value and look into texts_ on each call, which
    // keeps them valid after texts_ is assigned anew.
    QWidget *languagePage(const QString &code)
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("cfTrPage_") + code);
        auto *column = ui::bareColumn(page, 14);
        QLineEdit *name = box(QStringLiteral("cfTrName_") + code, form_.name, 191,
                              {[this, code] { return texts_.language(code).name; },
                               [this, code](const QString &text) { texts_.language(code).name = text; }});
        QLineEdit *desc = box(QStringLiteral("cfTrDesc_") + code, form_.description.value_or(QString()), 500,
                              {[this, code] { return texts_.language(code).description; },
                               [this, code](const QString &text) { texts_.language(code).description = text; }});
        column->addWidget(cfPair({ui::labeled(cfTr("col_name"), name), ui::labeled(cfTr("f_desc"), desc)}, 12));
        for (const CustomFormField &field : form_.fields)
            column->addWidget(fieldBlock(code, field));
        column->addStretch(1);
        return page;
    }

    // Label is offered for every field; placeholder, help and choices only where the form itself
    // has them, as there is nothing to translate otherwise.
    QWidget *fieldBlock(const QString &code, const CustomFormField &field)
    {
        // Copied, because `field` lives in form_, which an AI run replaces while the boxes'
        // callbacks live on.
        const QString key = field.fieldKey;
        // Code "en" and key "city" give "cfTr_en_city_label" for the label box. The name is also
        // the key in holds_ and typedDuringAi_, so it must differ between boxes: a second box of
        // the same name would replace the first one's holder.
        const QString prefix = QStringLiteral("cfTr_") + code + u'_' + key + u'_';
        auto *block = new QFrame;
        block->setObjectName(QStringLiteral("cfTrField"));
        block->setAttribute(Qt::WA_StyledBackground);
        // Bound to the object name, so the border stays on this frame and isn't taken over by the
        // frames and labels inside it.
        block->setStyleSheet(QStringLiteral("QFrame#cfTrField { border: 1px solid %1; border-radius: 10px; }")
                                 .arg(theme::css(T::border)));
        auto *column = ui::paddedColumn(block, {12, 12, 12, 12}, 10);
        auto *header = ui::rowIn(column, 8);
        header->addWidget(cfBadge(cfTypeLabel(field.fieldType), T::accent));
        header->addWidget(elidedLine(field.label, 13.5, T::text, QFont::Bold), 1);

        QList<QWidget *> pair{box(prefix + QStringLiteral("label"), field.label, 191,
                                  {[this, code, key] { return texts_.field(code, key).label; },
                                   [this, code, key](const QString &text) { texts_.field(code, key).label = text; }})};
        const QString placeholder = field.placeholder.value_or(QString());
        if (!placeholder.isEmpty())
            pair.append(box(prefix + QStringLiteral("placeholder"), placeholder, 191,
                            {[this, code, key] { return texts_.field(code, key).placeholder; },
                             [this, code, key](const QString &text) { texts_.field(code, key).placeholder = text; }}));
        column->addWidget(cfPair(pair, 12));
        const QString help = field.helpText.value_or(QString());
        if (!help.isEmpty())
            column->addWidget(box(prefix + QStringLiteral("help_text"), help, 500,
                                  {[this, code, key] { return texts_.field(code, key).helpText; },
                                   [this, code, key](const QString &text) { texts_.field(code, key).helpText = text; }}));
        const QStringList base = field.choices();
        if (!base.isEmpty())
            column->addWidget(choicesBox(prefix + QStringLiteral("choices"), code, key, base));
        return block;
    }

    // Line n of the box translates base choice n: empty lines keep their place.
    QWidget *choicesBox(const QString &objectName, const QString &code, const QString &key, const QStringList &base)
    {
        // Sized by the number of base choices, at most 6: three choices give 3, ten give 6.
        auto *edit = new GrowingTextEdit(int(qMin<qsizetype>(base.size(), 6)), 8);
        edit->setObjectName(objectName);
        edit->setPlaceholderText(base.join(u'\n'));
        // Tab goes on to the next box; otherwise it would put a tab character into a choice.
        edit->setTabChangesFocus(true);
        const auto read = [this, code, key] { return texts_.field(code, key).choices.join(u'\n'); };
        // Filled before the signal is connected, so the first text doesn't count as an edit.
        edit->setPlainText(read());
        // Unlike a line edit's textEdited, textChanged also fires for setPlainText, so syncing_
        // tells a sync from typing.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, objectName, code, key] {
            if (syncing_)
                return;
            texts_.field(code, key).choices = custom_forms::positionalLines(edit->toPlainText());
            noteEdit(objectName);
        });
        // Holds the list of lines itself and not the joined text, so putting it back needs no
        // splitting.
        holds_.insert(objectName, [this, code, key] {
            return std::function<void()>([this, code, key, lines = texts_.field(code, key).choices] {
                texts_.field(code, key).choices = lines;
            });
        });
        syncs_.append([this, edit, read] {
            if (edit->toPlainText() == read())
                return;
            // Without the flag this write would come back as typing, storing the choices again and
            // marking the box as edited.
            syncing_ = true;
            edit->setPlainText(read());
            syncing_ = false;
        });
        // Takes the required mark off the shared form label: "Choices *" becomes "Choices",
        // followed by the hint in brackets.
        QString caption = cfTr("fld_choices").remove(QStringLiteral(" *"));
        caption += QStringLiteral(" (") + cfTr("tr_choices_hint") + u')';
        return ui::labeled(caption, edit);
    }

    // The server's translations replace every box; edits not saved yet are
    // asked about first, and those typed while the AI ran once it is done.
    QCoro::Task<> aiTranslate()
    {
        // The dialog can be closed during each wait below, so `self` is checked after every
        // co_await before a member is touched.
        QPointer self(this);
        if (aiBusy_ || !area_)
            co_return;
        if (edited_) {
            const bool replace = co_await app_dialog::showAppConfirm(this, cfTr("tr_ai_replace"), cfTr("tr_ai"));
            // Checked again, since the area may have gone or another run may have begun while the
            // question was open.
            if (!self || !replace || aiBusy_ || !area_)
                co_return;
        }
        // Emptied before the busy flag is set, as noteEdit adds to the list only while it is.
        typedDuringAi_.clear();
        setAiBusy(true);
        const Fetched<CustomForm> fresh = co_await area_->aiTranslate(form_.id);
        if (!self)
            co_return;
        // A failed run leaves form_, texts_ and edited_ as they were, so nothing typed is lost and
        // Save is available again.
        if (!fresh.ok()) {
            setAiBusy(false);
            cfToast(this, *fresh.failure, true);
            co_return;
        }
        QList<std::function<void()>> kept;
        if (!typedDuringAi_.isEmpty()) {
            const app_dialog::ConfirmOptions options{.title = cfTr("tr_ai"), .cancelText = cfTr("tr_ai_keep")};
            const bool replace =
                co_await app_dialog::showAppConfirm(this, cfTr("tr_ai_typed"), cfTr("tr_ai_replace_typed"), options);
            if (!self)
                co_return;
            // Declining means keeping one's own texts. They are taken here, while texts_ is still
            // the old copy, since the assignment below overwrites it.
            if (!replace) {
                for (const QString &box : std::as_const(typedDuringAi_))
                    kept.append(holds_.value(box)());
            }
        }
        // The order matters: the server's texts replace the copy, the kept ones go back over them,
        // and only then do the boxes follow. A name typed during the run and kept is back in
        // texts_ before its box is compared, so that box isn't overwritten.
        form_ = fresh.value;
        texts_ = FormTranslations::of(form_);
        for (const std::function<void()> &keep : std::as_const(kept))
            keep();
        for (const std::function<void()> &sync : syncs_)
            sync();
        // Kept texts aren't in the server's answer, so they still count as unsaved and the next AI
        // run asks about them. With none kept, boxes and server agree.
        edited_ = !kept.isEmpty();
        setAiBusy(false);
        cfToast(this, cfTr("tr_ai_done"));
    }

    QCoro::Task<std::optional<QString>> save()
    {
        // Ends in an error text without a request when the area is gone.
        if (!area_)
            co_return i18n::tr(QStringLiteral("common.error"));
        // Sends the texts of all languages, also of those whose page was never opened.
        co_return co_await area_->saveTranslations(form_.id, texts_);
    }

    // Answers from the flag itself, so it doesn't depend on save_ having been found.
    bool readyToSave() override { return !aiBusy_; }

    // Not owned and able to go away while the dialog is open, hence the null checks before each
    // use.
    QPointer<CustomFormsArea> area_;
    CustomForm form_;
    // The copy being edited; form_ beside it supplies the base texts and the id.
    FormTranslations texts_;
    QString lang_ = QStringLiteral("en");
    ChipGroup *chips_ = nullptr;
    QPushButton *ai_ = nullptr;
    QPushButton *save_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    QHash<QString, QWidget *> languagePages_;
    // One per box built so far. The entries hold bare pointers to the boxes, so a page must not be
    // deleted before the dialog.
    QList<std::function<void()>> syncs_;
    QHash<QString, Held> holds_;      // by box name
    QStringList typedDuringAi_;       // boxes typed into while the AI ran
    bool syncing_ = false;
    bool edited_ = false;
    bool aiBusy_ = false;
};

} // namespace

namespace custom_forms_dialogs {

// The form is captured by value and so outlives this call's argument, while `area` is a bare
// pointer that must still be valid when the builder runs.
QCoro::Task<bool> openTranslations(QWidget *context, CustomFormsArea *area, CustomForm form)
{
    const responsive::ContentBuilder build = [area, form](QWidget *parent) -> QWidget * {
        return new TranslationsModal(area, form, parent);
    };
    const std::optional<bool> saved = co_await showCfModal<bool>(context, build, 820);
    // Closing the dialog with no result counts as not saved.
    co_return saved.value_or(false);
}

} // namespace custom_forms_dialogs
