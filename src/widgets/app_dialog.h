#pragma once
// Every question and short message put to the user in a modal dialog: confirm,
// alert, the delete question with an optional or required reason, and the
// support contacts. The dialogs sit over the window (opened with open(), never
// exec()); dismissing any of them counts as "no".

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

class BusyButton;
class QWidget;

// Picks the badge and the confirm button's colour of a dialog.
enum class ConfirmType { danger, warning, info, success, error };

namespace app_dialog {

struct TypeStyle {
    QColor badge{};
    QString icon{};       // a Material icon name
    QColor confirm{};     // the confirm button's fill
};
TypeStyle styleFor(ConfirmType type);

struct ConfirmOptions {
    std::optional<QString> title{};        // "common.confirm" when none
    std::optional<QString> cancelText{};   // "common.cancel" when none
    ConfirmType type = ConfirmType::warning;
};

struct AlertOptions {
    std::optional<QString> okText{};       // "common.ok" when none
    std::optional<QString> title{};        // "common.info" when none
    ConfirmType type = ConfirmType::info;
};

struct DeleteConfirmResult {
    bool ok = false;
    std::optional<QString> reason{};       // sent with the delete request when there is one
};

// True only when the confirm button was pressed.
QCoro::Task<bool> showAppConfirm(QWidget *context, QString message, QString confirmLabel,
                                 ConfirmOptions options = {});
// Completes when the message is closed, whichever way.
QCoro::Task<> showAppAlert(QWidget *context, QString message, AlertOptions options = {});
// Whether what was typed into a form may go with its close: true once the
// user chose to discard it (the routes' discard question, ui/modal_route.h).
QCoro::Task<bool> confirmDiscard(QWidget *over);
// A plain danger question, or a reason prompt when the company requires a reason.
QCoro::Task<DeleteConfirmResult> showAppDeleteConfirm(QWidget *context, QString title, QString message,
                                                      QString confirmLabel, QString cancelLabel);
// The delete question of showAppDeleteConfirm, then the area's delete, handed
// the reason when one was given. True once the server deleted it, which a
// short snack bar says; a refusal shows the server's text instead.
using DeleteWithReason = std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> reason)>;
QCoro::Task<bool> deleteConfirmed(QWidget *context, QString title, QString message, DeleteWithReason remove);
// The delete an area object runs: the server's refusal text, or nothing once deleted.
using Delete = std::function<QCoro::Task<std::optional<QString>>()>;
// The delete a confirmation runs: `remove` of the area for `id`, nothing once the area is gone.
template <typename Area>
using AreaRemove = QCoro::Task<std::optional<QString>> (Area::*)(qint64 id);
template <typename Area>
QCoro::Task<std::optional<QString>> removeThrough(QPointer<Area> area, AreaRemove<Area> remove, qint64 id)
{
    if (!area)
        co_return std::nullopt;
    co_return co_await (area.data()->*remove)(id);
}
template <typename Area>
Delete areaDelete(Area *area, AreaRemove<Area> remove, qint64 id)
{
    return [area = QPointer<Area>(area), remove, id] { return removeThrough(area, remove, id); };
}
// Where a refused delete shows the server's text.
enum class RefusalShown { snackBar, errorAlert };
// The plain danger question of showAppConfirm over `message` (titled
// "common.delete" + "?" unless a title is given, its button "common.delete"
// unless a label is given, as an archive's), then the delete. True once the
// server deleted it; a refusal shows the server's text as a snack bar (or in
// an error alert).
QCoro::Task<bool> confirmedDelete(QWidget *context, QString message, Delete remove,
                                  std::optional<QString> title = std::nullopt,
                                  RefusalShown refusalShown = RefusalShown::snackBar,
                                  std::optional<QString> confirmLabel = std::nullopt);
// What a confirmed action says and shows around its request.
struct ActOptions {
    ConfirmOptions question{};                          // the question's title, cancel text and type
    std::optional<QString> done{};                      // a snack bar once the action succeeded
    RefusalShown refusalShown = RefusalShown::snackBar; // an error alert is titled "common.error"
    // Shows a refusal in a look of the page's own, in place of refusalShown's.
    std::function<void(const QString &refusal)> refused{};
    BusyButton *busy = nullptr;                         // spins while the request runs
};
// The question of showAppConfirm, then `act` (an area's request: the server's
// refusal text, or nothing once done). True once it was done; a refusal is
// shown as `options` say (an empty one is nothing to show).
QCoro::Task<bool> confirmedAct(QWidget *context, QString message, QString confirmLabel, Delete act,
                               ActOptions options = {});
// The trimmed reason, or none when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<QString>> showAppReasonPrompt(QWidget *context, QString title, QString message,
                                                        QString confirmLabel, QString cancelLabel);
// The company setting "contact_delete_reason_required", read at most once a
// minute. Until one read has succeeded a failed read answers true: a reason is
// asked for rather than skipped.
QCoro::Task<bool> deleteReasonRequired();
// A message with the operator's support e-mail and phone numbers.
QCoro::Task<> showAppContactSupport(QWidget *context, QString title, QString message,
                                    std::optional<QString> email, std::optional<QString> phone);

// The phone numbers of a support text: split at "/" and line breaks, trimmed, empty parts dropped.
QStringList supportPhoneLines(const QString &phone);

// The time source of the delete-reason cache, and its reset (for tests).
using Clock = std::function<std::chrono::steady_clock::time_point()>;
void setDeleteReasonClock(Clock clock);
void resetDeleteReasonCache();

} // namespace app_dialog
