/*
 * Builds modal questions and messages as coroutines and runs the confirmed action behind them. The
 * public functions fill a content record or a reason form, wrap it in the shared frame, put that
 * on a route and wait; a button finishes the route with a value, while a dismissal leaves none and
 * is read as "no". The delete and action helpers add a second wait for the request, whose result
 * is a refusal text or nothing. Since the page can vanish during a wait, they hold it in a
 * QPointer and test that before going on with the page.
 */
#include "widgets/app_dialog.h"

#include "areas/requests/delete_reason.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/icon_button.h"
#include "ui/close_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "ui/scroll_body.h"
#include "ui/snack_bar.h"
#include "widgets/dialog_shell.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kBarrier(0, 0, 0, 140);   // black at 55 %
constexpr int kDialogMaxWidth = 460;
constexpr int kDialogRadius = 16;
constexpr int kBadge = 62;
// Counted in UTF-16 units, as QString::size() does, so a character outside the basic plane uses up
// two.
constexpr int kReasonMaxLength = 500;


// The circle of the dialog's type with its icon.
class TypeBadge final : public QWidget
{
public:
    // The style is stored as dynamic properties and read back on each paint, so the colour and
    // icon shown can also be inspected from outside by name.
    explicit TypeBadge(ConfirmType type)
    {
        const app_dialog::TypeStyle style = app_dialog::styleFor(type);
        setObjectName(QStringLiteral("appDialogBadge"));
        setProperty("color", style.badge);
        setProperty("icon", style.icon);
        setFixedSize(kBadge, kBadge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor color = property("color").value<QColor>();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::withOpacity(color, 0.12));
        p.drawEllipse(QRectF(rect()));
        // A 34 px icon in the 62 px circle leaves (62 - 34) / 2 = 14 px on each side.
        icons::paint(p, QRectF(14, 14, 34, 34), property("icon").toString(), color);
    }
};

QPushButton *confirmButton(const QString &label, ConfirmType type)
{
    // Enter does not confirm (labelButton's buttons are no default): a destructive answer takes a deliberate click.
    return ui::labelButton(QStringLiteral("appDialogConfirm"), label, QString(),
                           {.size = ui::ButtonSize::regular, .tone = app_dialog::styleFor(type).confirm});
}

QPushButton *cancelButton(const QString &label)
{
    return ui::labelButton(QStringLiteral("appDialogCancel"), label, QString(),
                           {.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::regular});
}

// The frame every dialog shares: title and close button, the body (which
// scrolls when the window is short), and the buttons on the right.
QWidget *dialogFrame(ModalRoute *route, const QString &title, QWidget *body, QList<QPushButton *> buttons)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("appDialog"));
    setRouteTitle(frame, title);
    frame->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one frame: QLabel derives from QFrame too, so a bare QFrame rule
    // would also paint the labels inside.
    frame->setStyleSheet(QStringLiteral("QFrame#appDialog { background: %1; }").arg(theme::css(T::sidebar)));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = ui::rowIn(column);
    head->setContentsMargins(20, 14, 14, 14);
    auto *titleLabel = plainLabel(title, 17, QFont::Bold);
    titleLabel->setObjectName(QStringLiteral("appDialogTitle"));
    titleLabel->setWordWrap(true);
    head->addWidget(titleLabel, 1);
    QToolButton *close = closeButton(QStringLiteral("appDialogClose"), 18);
    close->setFixedSize(32, 32);
    close->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; }")
                             .arg(theme::css(T::border)));
    // Rejecting closes the route without a value, the same way the cancel buttons do, so the
    // callers treat both alike.
    QObject::connect(close, &QToolButton::clicked, route, &QDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(makeDivider());

    auto *padded = new QWidget;
    auto *padding = new QVBoxLayout(padded);
    padding->setContentsMargins(24, 22, 24, 22);
    padding->addWidget(body);
    // The stretch of 1 gives the body all spare height, while the title row and the button row
    // keep their own.
    column->addWidget(new ScrollBody(padded), 1);

    column->addWidget(makeDivider());
    auto *foot = ui::rowIn(column);
    foot->setContentsMargins(20, 12, 20, 12);
    foot->setSpacing(10);
    // The stretch in front pushes the buttons to the right edge; they stand in list order, so the
    // last one is outermost.
    foot->addStretch(1);
    for (QPushButton *button : buttons)
        foot->addWidget(button);
    return frame;
}

// The badge, 18 px below it the message, then any extra content.
QWidget *messageBody(ConfirmType type, const QString &message, QWidget *extra)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TypeBadge(type), 0, Qt::AlignHCenter);
    column->addSpacing(18);
    auto *text = plainLabel(message, 14.5);
    text->setObjectName(QStringLiteral("appDialogMessage"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    if (extra)
        column->addWidget(extra);
    return body;
}

// Gives each dialog a new route over `context`, between 280 and 460 px wide, with the dimmed
// barrier behind it.
ModalRoute *makeRoute(QWidget *context)
{
    RouteGeometry geometry;
    geometry.maxWidth = kDialogMaxWidth;
    geometry.minWidth = 280;
    return new ModalRoute(context, geometry, RouteStyle{kBarrier, true, kDialogRadius});
}

// What presentConfirm needs for one dialog. `extra` may be null; otherwise it goes into the body's
// layout, which takes it as a child, so a widget can serve one dialog only. With `showCancel` off
// the cancel label is not read.
struct DialogContent {
    QString title;
    QString message;
    QString confirmLabel;
    QString cancelLabel;
    ConfirmType type = ConfirmType::info;
    bool showCancel = true;
    QWidget *extra = nullptr;
};

// Completes with true only when the confirm button closed the dialog.
QCoro::Task<bool> presentConfirm(QWidget *context, DialogContent content)
{
    ModalRoute *route = makeRoute(context);
    QList<QPushButton *> buttons;
    QPushButton *confirm = confirmButton(content.confirmLabel, content.type);
    // This is the one place that finishes the route with true. The route is also the connection's
    // context, so the lambda cannot run once the route is destroyed.
    QObject::connect(confirm, &QPushButton::clicked, route, [route] { route->finish(true); });
    // The keyboard starts on the safe answer, and Enter gives it: going on
    // (or discarding) takes a deliberate move to the other one.
    QPushButton *safe = confirm;
    if (content.showCancel) {
        safe = cancelButton(content.cancelLabel);
        QObject::connect(safe, &QPushButton::clicked, route, &QDialog::reject);
        buttons.append(safe);
    }
    buttons.append(confirm);
    setRoutePrimary(safe);
    setRouteFirstFocus(safe);
    route->setContent(dialogFrame(route, content.title, messageBody(content.type, content.message, content.extra), buttons));
    const std::optional<QVariant> value = co_await presentRoute(route);
    // No value (a cancel, the close button or another dismissal) falls back to false.
    co_return routeValueAs<bool>(value).value_or(false);
}

// The reason dialog: it closes with a non-empty trimmed reason, or is dismissed.
class ReasonDialog final : public QWidget
{
public:
    // Builds the form from top to bottom. The order matters at the end: setError and fitField work
    // on the field and the error label, so both must exist by then.
    ReasonDialog(ModalRoute *route, const QString &message, ConfirmType type) : route_(route)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(messageBody(type, message, nullptr));
        column->addSpacing(16);

        const QString label = i18n::tr(QStringLiteral("delreason.label"));
        // The label goes into rich text, so it is escaped; upper-casing comes first, because it
        // would otherwise turn an entity such as &amp; into &AMP; and change the markup.
        auto *caption = new QLabel(label.toUpper().toHtmlEscaped()
                                   + QStringLiteral("<span style='color:%1'> *</span>").arg(palette::red.name()));
        caption->setTextFormat(Qt::RichText);
        caption->setFont(theme::font(12, QFont::DemiBold));
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
        column->addWidget(caption);
        column->addSpacing(6);

        field_ = new QPlainTextEdit;
        field_->setObjectName(QStringLiteral("reasonField"));
        field_->setAccessibleName(label);
        field_->setPlaceholderText(i18n::tr(QStringLiteral("delreason.placeholder")));
        // Tab moves on to the buttons instead of typing a tab character, so the form can be left
        // by keyboard.
        field_->setTabChangesFocus(true);
        caption->setBuddy(field_);
        connect(field_, &QPlainTextEdit::textChanged, this, [this] { edited(); });
        column->addWidget(field_);

        error_ = plainLabel(i18n::tr(QStringLiteral("delreason.required")), 12);
        error_->setObjectName(QStringLiteral("reasonError"));
        error_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
        error_->setContentsMargins(0, 6, 0, 0);
        column->addWidget(error_);
        // Sets the field's normal border and hides the message; without this first call the error
        // would show before anything was submitted.
        setError(false);
        fitField();
    }

    QPlainTextEdit *field() const { return field_; }

    // The confirm button leads here rather than straight to the route: text of nothing but spaces
    // trims to empty, and then the dialog stays open, shows the error and puts the keyboard back
    // in the field.
    void submit()
    {
        const QString reason = field_->toPlainText().trimmed();
        if (!reason.isEmpty()) {
            route_->finish(reason);
            return;
        }
        setError(true);
        field_->setFocus(Qt::OtherFocusReason);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Once laid out, the field takes the keyboard (the route focuses its first control first).
        QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
    }

private:
    // Runs on each text change and keeps the length limit, the error state and the height in step.
    void edited()
    {
        const QString text = field_->toPlainText();
        if (text.size() > kReasonMaxLength) {
            // Setting the text emits textChanged again, so this method re-enters itself. A paste
            // that makes 620 characters is cut to 500, and the inner call, now within the limit,
            // clears the error and fits the height; the outer one just returns.
            field_->setPlainText(text.left(kReasonMaxLength));
            // setPlainText puts the cursor back at the start, so without this the user would go on
            // typing in front of the text.
            field_->moveCursor(QTextCursor::End);
            return;
        }
        if (error_flag_)
            setError(false);
        fitField();
    }

    // Switches message, border and flag together, so that they cannot disagree. The style sheet is
    // rebuilt as a whole because it carries both the resting and the focused border colour.
    void setError(bool on)
    {
        error_flag_ = on;
        error_->setVisible(on);
        const QString border = theme::css(on ? palette::red : T::border);
        const QString focus = theme::css(on ? palette::red : T::accent);
        field_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; }"
                                             "QPlainTextEdit:focus { border-color: %3; }")
                                  .arg(theme::css(theme::withOpacity(T::field, 0.45)), border, focus));
    }

    // Three to six visible lines, growing with the text.
    void fitField()
    {
        // The layout of a QPlainTextEdit document reports its height in lines, not pixels, wrapped
        // lines included. One line gives 3, five give 5 and nine give 6, after which the field
        // scrolls.
        const int lines = qBound(3, int(field_->document()->size().height()), 6);
        // What the field needs besides its lines: the document margin and the frame, each above
        // and below, and 14 px of extra room.
        const int chrome = int(2 * field_->document()->documentMargin()) + 2 * field_->frameWidth() + 14;
        field_->setFixedHeight(lines * field_->fontMetrics().lineSpacing() + chrome);
    }

    ModalRoute *route_;
    QPlainTextEdit *field_;
    QLabel *error_;
    // Lets edited() skip the restyling on each keystroke while no error is shown.
    bool error_flag_ = false;
};

// The e-mail and phone rows of the support message, or nothing when both are empty.
QWidget *supportCard(const std::optional<QString> &email, const std::optional<QString> &phone)
{
    // A missing value and a blank one are treated the same. The null result when nothing is left
    // is accepted by messageBody, which then adds no card.
    const QString mail = email.value_or(QString()).trimmed();
    const QStringList phones = app_dialog::supportPhoneLines(phone.value_or(QString()));
    if (mail.isEmpty() && phones.isEmpty())
        return nullptr;
    auto *outer = new QWidget;
    auto *outerColumn = new QVBoxLayout(outer);
    outerColumn->setContentsMargins(0, 16, 0, 0);
    QFrame *card = ui::roundedBox(QStringLiteral("supportCard"), theme::withOpacity(T::field, 0.45), T::border, 12);
    outerColumn->addWidget(card);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(14, 12, 14, 12);
    rows->setSpacing(12);
    // Adds one row: a tinted icon tile, with the caption over the value beside it. `name` becomes
    // the object name of the value label.
    const auto addRow = [rows](const QString &icon, const QString &label, const QString &value, const QString &name) {
        auto *row = ui::rowIn(rows, 12);
        auto *tile = new QLabel;
        tile->setFixedSize(34, 34);
        tile->setAlignment(Qt::AlignCenter);
        tile->setPixmap(icons::icon(icon, T::accent).pixmap(18, 18));
        tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                                .arg(theme::css(theme::withOpacity(T::accent, 0.10))));
        row->addWidget(tile, 0, Qt::AlignTop);
        auto *texts = ui::columnIn(row, 2, 1);
        auto *caption = plainLabel(label, 11.5);
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
        auto *shown = plainLabel(value, 13.5, QFont::DemiBold);
        shown->setObjectName(name);
        // Mouse and keyboard can both select the value, so an address or number can be copied.
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        shown->setAccessibleName(label);
        texts->addWidget(caption);
        texts->addWidget(shown);
    };
    if (!mail.isEmpty())
        addRow(QStringLiteral("mail_outline"), i18n::tr(QStringLiteral("billing.supportEmail")), mail,
               QStringLiteral("supportEmail"));
    // All numbers share one row and one label, each on its own line, so they can be selected
    // together.
    if (!phones.isEmpty())
        addRow(QStringLiteral("phone"), i18n::tr(QStringLiteral("billing.supportPhone")),
               phones.join(QLatin1Char('\n')), QStringLiteral("supportPhone"));
    return outer;
}

} // namespace

namespace app_dialog {

TypeStyle styleFor(ConfirmType type)
{
    // There is no default label, so a compiler can warn when a new ConfirmType lacks a case; the
    // return below the switch covers a value outside the enumeration.
    switch (type) {
    case ConfirmType::danger:
        return {palette::red, QStringLiteral("error"), palette::red};
    case ConfirmType::warning:
        // Warning is the type whose two colours differ: the badge is amber, but the button keeps
        // the accent colour.
        return {palette::amber, QStringLiteral("warning"), T::accent};
    case ConfirmType::info:
        return {T::accent, QStringLiteral("info"), T::accent};
    case ConfirmType::success:
        return {palette::green, QStringLiteral("check_circle"), palette::green};
    case ConfirmType::error:
        return {palette::red, QStringLiteral("cancel"), palette::red};
    }
    return {T::accent, QStringLiteral("info"), T::accent};
}

// The strings are taken by value because the coroutine outlives the call: a reference to a
// caller's temporary could dangle once it suspends.
QCoro::Task<bool> showAppConfirm(QWidget *context, QString message, QString confirmLabel, ConfirmOptions options)
{
    DialogContent content;
    content.title = options.title.value_or(i18n::tr(QStringLiteral("common.confirm")));
    content.message = std::move(message);
    content.confirmLabel = std::move(confirmLabel);
    content.cancelLabel = options.cancelText.value_or(i18n::tr(QStringLiteral("common.cancel")));
    content.type = options.type;
    co_return co_await presentConfirm(context, std::move(content));
}

// Here the confirm button discards and the cancel button keeps editing, so a dismissed question
// returns false and the form stays as it is.
QCoro::Task<bool> confirmDiscard(QWidget *over)
{
    DialogContent content;
    content.title = i18n::tr(QStringLiteral("common.discardTitle"));
    content.message = i18n::tr(QStringLiteral("common.discardMessage"));
    content.confirmLabel = i18n::tr(QStringLiteral("common.discard"));
    content.cancelLabel = i18n::tr(QStringLiteral("common.keepEditing"));
    content.type = ConfirmType::warning;
    co_return co_await presentConfirm(over, std::move(content));
}

QCoro::Task<> showAppAlert(QWidget *context, QString message, AlertOptions options)
{
    DialogContent content;
    content.title = options.title.value_or(i18n::tr(QStringLiteral("common.info")));
    content.message = std::move(message);
    content.confirmLabel = options.okText.value_or(i18n::tr(QStringLiteral("common.ok")));
    content.type = options.type;
    content.showCancel = false;
    // The answer is dropped: with a single button, confirming and dismissing mean the same to the
    // caller.
    co_await presentConfirm(context, std::move(content));
}

QCoro::Task<std::optional<QString>> showAppReasonPrompt(QWidget *context, QString title, QString message,
                                                        QString confirmLabel, QString cancelLabel)
{
    constexpr ConfirmType type = ConfirmType::danger;
    ModalRoute *route = makeRoute(context);
    auto *dialog = new ReasonDialog(route, message, type);
    QPushButton *cancel = cancelButton(cancelLabel);
    QObject::connect(cancel, &QPushButton::clicked, route, &QDialog::reject);
    QPushButton *confirm = confirmButton(confirmLabel, type);
    // The dialog's own submit() decides whether the route may finish, so a click with an empty
    // reason leaves the question open.
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { dialog->submit(); });
    route->setContent(dialogFrame(route, title, dialog, {cancel, confirm}));
    const std::optional<QVariant> value = co_await presentRoute(route);
    // A dismissal has no value and becomes an empty string here, so it ends as nullopt; a caller
    // that gets a reason can count on it not being empty.
    const QString reason = routeValueAs<QString>(value).value_or(QString()).trimmed();
    co_return reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
}

QCoro::Task<bool> deleteReasonRequired() { return delete_reason::required(); }

QCoro::Task<DeleteConfirmResult> showAppDeleteConfirm(QWidget *context, QString title, QString message,
                                                      QString confirmLabel, QString cancelLabel)
{
    // Reading the setting may take a while and the page can be closed meanwhile; the guard is then
    // null, and the default result, not ok and without a reason, is returned with no dialog shown.
    QPointer<QWidget> guard(context);
    const bool required = co_await deleteReasonRequired();
    DeleteConfirmResult result;
    if (!guard)
        co_return result;
    if (required) {
        // On this path the reason itself is the consent: one that was given means ok, none means
        // cancelled. The plain question below leaves the reason unset even when it is confirmed.
        result.reason = co_await showAppReasonPrompt(guard, title, message, confirmLabel, cancelLabel);
        result.ok = result.reason.has_value();
        co_return result;
    }
    const ConfirmOptions options{.title = title, .cancelText = cancelLabel, .type = ConfirmType::danger};
    result.ok = co_await showAppConfirm(guard, message, confirmLabel, options);
    co_return result;
}

QCoro::Task<bool> deleteConfirmed(QWidget *context, QString title, QString message, DeleteWithReason remove)
{
    QPointer<QWidget> guard(context);
    const QString confirm = i18n::tr(QStringLiteral("common.delete"));
    const QString cancel = i18n::tr(QStringLiteral("common.cancel"));
    const DeleteConfirmResult answer = co_await showAppDeleteConfirm(context, title, message, confirm, cancel);
    // If the page went away while the question was open, the delete is not run, even when the
    // answer was yes.
    if (!guard || !answer.ok)
        co_return false;
    const std::optional<QString> refusal = co_await remove(answer.reason);
    // The request has finished by now, so its true outcome is returned although there is no page
    // left to show a message on.
    if (!guard)
        co_return !refusal;
    // Made outside the await: GCC 12 destroys the temporaries of a ?: in a coroutine twice.
    const QString said = refusal ? *refusal : i18n::tr(QStringLiteral("form.deleted"));
    SnackBar::enqueue(guard, said);
    co_return !refusal;
}

QCoro::Task<bool> confirmedDelete(QWidget *context, QString message, Delete remove, std::optional<QString> title,
                                  RefusalShown refusalShown, std::optional<QString> confirmLabel)
{
    QPointer<QWidget> guard(context);
    // The question mark is added to the default title alone: where "common.delete" reads "Delete"
    // the title is "Delete?", while a title passed in is used unchanged.
    const ConfirmOptions options{.title = title ? *title : i18n::tr(QStringLiteral("common.delete")) + u'?',
                                 .type = ConfirmType::danger};
    const QString confirm = confirmLabel ? *confirmLabel : i18n::tr(QStringLiteral("common.delete"));
    const bool confirmed = co_await showAppConfirm(context, message, confirm, options);
    if (!guard || !confirmed)
        co_return false;
    const std::optional<QString> refusal = co_await remove();
    // A refusal returns false with or without the page; the guard just decides whether its text
    // can be shown. Success shows nothing here and leaves any message to the caller.
    if (refusal) {
        if (guard && refusalShown == RefusalShown::errorAlert) {
            AlertOptions alert;
            alert.type = ConfirmType::error;
            // Waited for, so the caller gets its false after the alert has been closed, whereas
            // the snack bar is queued without waiting.
            co_await showAppAlert(guard, *refusal, alert);
        } else if (guard) {
            SnackBar::enqueue(guard, *refusal);
        }
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> confirmedAct(QWidget *context, QString message, QString confirmLabel, Delete act, ActOptions options)
{
    QPointer<QWidget> guard(context);
    // The button has a guard of its own because it may be destroyed on its own, for instance when
    // the page rebuilds its rows while the question is open.
    QPointer<BusyButton> busy(options.busy);
    const bool confirmed = co_await showAppConfirm(context, std::move(message), std::move(confirmLabel),
                                                   options.question);
    if (!guard || !confirmed)
        co_return false;
    if (busy)
        busy->setBusy(true);
    const std::optional<QString> refusal = co_await act();
    // Comes before the page check and before any message, so a button that is still there stops
    // spinning even if the page is gone, and does not spin on behind an open alert.
    if (busy)
        busy->setBusy(false);
    if (!guard)
        co_return !refusal;
    if (!refusal) {
        if (options.done)
            SnackBar::enqueue(guard, *options.done);
        co_return true;
    }
    // An empty refusal differs from none at all: the action was not done, so the result is false,
    // but there is no text to show.
    if (refusal->isEmpty())
        co_return false;
    // The page's own display wins over `refusalShown`, which is consulted when no such function
    // was given.
    if (options.refused) {
        options.refused(*refusal);
    } else if (options.refusalShown == RefusalShown::errorAlert) {
        AlertOptions alert;
        alert.title = i18n::tr(QStringLiteral("common.error"));
        alert.type = ConfirmType::error;
        co_await showAppAlert(guard, *refusal, alert);
    } else {
        SnackBar::enqueue(guard, *refusal);
    }
    co_return false;
}

QCoro::Task<> showAppContactSupport(QWidget *context, QString title, QString message,
                                    std::optional<QString> email, std::optional<QString> phone)
{
    DialogContent content;
    content.title = std::move(title);
    content.message = std::move(message);
    content.confirmLabel = i18n::tr(QStringLiteral("common.ok"));
    content.type = ConfirmType::info;
    content.showCancel = false;
    // This is null when both contacts are blank, and the dialog then shows the message alone.
    content.extra = supportCard(email, phone);
    co_await presentConfirm(context, std::move(content));
}

QStringList supportPhoneLines(const QString &phone)
{
    // Built once and kept, as the pattern does not change. For "111 // 222" it matches at each
    // slash, giving "111", an empty part and "222"; the loop drops the empty one and returns two
    // numbers.
    static const QRegularExpression separator(QStringLiteral(R"(\s*(?:/|\r\n|\n|\r)\s*)"));
    QStringList lines;
    for (const QString &part : phone.split(separator)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

void setDeleteReasonClock(Clock clock) { delete_reason::setClock(std::move(clock)); }

void resetDeleteReasonCache() { delete_reason::resetCache(); }

} // namespace app_dialog
