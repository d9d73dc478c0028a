// The AI form builder: a request in words that the server turns into new
// forms or into changes of the form open in the designer.
#include "screens/custom_forms/custom_forms_dialogs.h"

#include "areas/custom_forms/custom_forms_area.h"
#include "i18n/i18n.h"
#include "screens/custom_forms/custom_forms_kit.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/growing_text_edit.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "widgets/form/form_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

using namespace custom_forms_common;

namespace {

// The modal treats the AI request as the save step of a FormFrame: readyToSave() checks the prompt
// and run() sends it. The frame itself reports only success or a failure text, so the summary
// travels through `result`, which is shared with openAiBuilder().
class AiBuilderModal final : public FormFrame
{
public:
    AiBuilderModal(CustomFormsArea *area, std::optional<qint64> formId,
                   std::shared_ptr<std::optional<AiBuildSummary>> result, QWidget *parent)
        : FormFrame("cfAiModal", [this] { return run(); }, false, parent, HeaderSave::none), area_(area),
          formId_(formId), result_(std::move(result))
    {
        saveStep()->setQuietWhenSaved();
        auto *body = new QWidget;
        auto *column = ui::bareColumn(body, 10);
        // A form id means that the open form is to be changed, and no id that new forms are
        // wanted. The hint follows this, and run() sends the same id with the prompt.
        column->addWidget(cfHelp(cfTr(formId_ ? "ai_hint_edit" : "ai_hint_create")));
        prompt_ = new GrowingTextEdit(5, 10);
        prompt_->setObjectName(QStringLiteral("cfAiPrompt"));
        prompt_->setPlaceholderText(cfTr("ai_prompt_ph"));
        prompt_->setAccessibleName(cfTr("ai_prompt_ph"));
        // Tab moves on to the buttons and does not insert a tab character, so the modal can be
        // used from the keyboard.
        prompt_->setTabChangesFocus(true);
        column->addWidget(prompt_);

        working_ = new QWidget;
        working_->setObjectName(QStringLiteral("cfAiWorking"));
        auto *row = ui::paddedRow(working_, {0, 2, 0, 0}, 10);
        row->addWidget(new ProgressSpinner(16));
        row->addWidget(mutedLabel(cfTr("ai_working"), 13), 1);
        working_->hide();
        column->addWidget(working_);
        // While the request runs the prompt is locked and the spinner row shown. Both go back when
        // busy turns false, so after a failure the text is still there to be changed and sent
        // again.
        connect(saveStep(), &FormSave::busyChanged, this, [this](bool busy) {
            prompt_->setEnabled(!busy);
            working_->setVisible(busy);
        });

        setFrame(cfTr("ai_assistant"), body, prompt_, footer(), cfBodyPadding());
    }

private:
    QWidget *footer()
    {
        auto *footer = new QWidget;
        auto *actions = ui::bareRow(footer, 10);
        actions->addStretch(1);
        QPushButton *cancel = cfSecondaryBtn(QStringLiteral("cfAiCancel"), i18n::tr(QStringLiteral("common.cancel")));
        connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        auto *runButton = new BusyButton(QStringLiteral("cfAiRun"), 15);
        runButton->setLabel(cfTr("ai_run"));
        runButton->setLeadingIcon(QStringLiteral("auto_fix_high"));
        runButton->setAccessibleName(cfTr("ai_run"));
        // Keeps Qt from treating this as an automatic default button, which Enter would press in a
        // dialog.
        runButton->setAutoDefault(false);
        connect(runButton, &QPushButton::clicked, this, [this] { submit(); });
        lockWhileBusy(cancel);
        lockWhileBusy(runButton);
        actions->addWidget(cancel);
        actions->addWidget(runButton);
        return footer;
    }

    bool readyToSave() override
    {
        // Trimming serves just this test: a prompt of blanks is refused, while run() sends any
        // other text as typed, outer blanks included.
        if (prompt_->toPlainText().trimmed().isEmpty())
            return faultAt(prompt_, i18n::tr(QStringLiteral("common.required")));
        return true;
    }

    // Returns no value on success and the text of the failure otherwise.
    QCoro::Task<std::optional<QString>> run()
    {
        if (!area_)
            co_return i18n::tr(QStringLiteral("common.error"));
        // A copy on the coroutine's own frame: the modal may be gone when the answer arrives, so
        // nothing after the wait touches a member. The copy keeps the shared place alive for the
        // write.
        const std::shared_ptr<std::optional<AiBuildSummary>> result = result_;
        const Fetched<AiBuildSummary> built = co_await area_->runAiBuilder(prompt_->toPlainText(), formId_);
        // Written on success alone, so a failed try leaves the result empty.
        if (built.ok())
            *result = built.value;
        co_return built.failure;
    }

    // Turns null when the area is destroyed while the modal is open; run() then answers with the
    // general error text.
    QPointer<CustomFormsArea> area_;
    std::optional<qint64> formId_;
    std::shared_ptr<std::optional<AiBuildSummary>> result_;
    GrowingTextEdit *prompt_ = nullptr;
    QWidget *working_ = nullptr;
};

} // namespace

namespace custom_forms_dialogs {

QCoro::Task<std::optional<AiBuildSummary>> openAiBuilder(QWidget *context, CustomFormsArea *area,
                                                         std::optional<qint64> formId)
{
    // Starts empty and is shared by this coroutine, the builder and the modal, so it does not
    // matter which of them ends first.
    auto result = std::make_shared<std::optional<AiBuildSummary>>();
    const responsive::ContentBuilder build = [area, formId, result](QWidget *parent) -> QWidget * {
        return new AiBuilderModal(area, formId, result, parent);
    };
    const std::optional<bool> done = co_await showCfModal<bool>(context, build, 640);
    // Closing without a route result counts as cancelled, whatever `result` holds. Otherwise the
    // summary stored by run() is handed on.
    if (!done)
        co_return std::nullopt;
    co_return *result;
}

} // namespace custom_forms_dialogs
