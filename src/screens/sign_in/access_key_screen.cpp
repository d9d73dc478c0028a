/*
 * Asks for an access key and has AppState resolve it. The constructor builds the card without its
 * texts, which retranslate() fills in, while the accent colour and logo come from
 * refreshBranding(). Enter and the button both lead to submit(), where busy_ keeps a second
 * request from starting and a failure ends up in the error box.
 */
#include "screens/sign_in/access_key_screen.h"

#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/glyph.h"
#include "ui/busy_button.h"
#include "ui/plain_label.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace signed_out;

namespace {

QLabel *centredLabel(const QString &objectName, double px, QFont::Weight weight, QWidget *parent)
{
    QLabel *label = namedLabel(objectName, px, weight, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

AccessKeyScreen::AccessKeyScreen(QWidget *parent) : SignedOutPage(Backdrop::fixed, parent)
{
    setObjectName(QStringLiteral("accessKeyScreen"));
    Q_ASSERT_X(AppState::instance(), "AccessKeyScreen", "the key is resolved through AppState");
    titleBar()->setTitle(QStringLiteral("CRM Desktop"));
    QVBoxLayout *card = cardLayout();
    card->addWidget(new Glyph(QStringLiteral("key"), 56, &T::accent, this), 0, Qt::AlignHCenter);
    title_ = centredLabel(QStringLiteral("accessKeyTitle"), 26, QFont::ExtraBold, this);
    card->addWidget(title_);
    subtitle_ = centredLabel(QStringLiteral("accessKeySubtitle"), 14, QFont::Normal, this);
    subtitle_->setProperty("kind", QStringLiteral("muted"));
    card->addWidget(subtitle_);
    card->addSpacing(6);

    key_ = new FormField(QStringLiteral("accessKey"), QStringLiteral("key"), this);
    // The validator returns the key of a message, not its text; an empty string means valid. A key
    // of blanks alone counts as missing.
    key_->setValidator([](const QString &text) {
        return text.trimmed().isEmpty() ? QStringLiteral("partner.enterAccessKey") : QString();
    });
    connect(key_->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!busy_)
            submit();
    });
    card->addWidget(key_);

    error_ = new ErrorBox(QStringLiteral("accessKeyError"), this);
    card->addWidget(error_);
    continue_ = new BusyButton(QStringLiteral("accessKeySubmit"), 20, this);
    connect(continue_, &QPushButton::clicked, this, [this] { submit(); });
    card->addWidget(continue_);
    card->addWidget(languagePills(this));

    // The caret starts in the key field, the screen's one input.
    setInitialFocus(key_->edit());
    followLanguageAndBranding();
}

void AccessKeyScreen::retranslate()
{
    title_->setText(i18n::tr("partner.accessTitle"));
    subtitle_->setText(i18n::tr("partner.accessSubtitle"));
    key_->setCaption(i18n::tr("partner.accessKeyLabel"));
    key_->edit()->setPlaceholderText(i18n::tr("partner.accessKeyHint"));
    key_->retranslate();
    continue_->setLabel(i18n::tr("partner.continueBtn"));
}

void AccessKeyScreen::refreshBranding()
{
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(T::accent.name()));
    if (AppState *state = AppState::instance())
        titleBar()->setLogoUrl(state->partner().logo.value_or(QString()));
}

void AccessKeyScreen::setBusy(bool busy)
{
    busy_ = busy;
    continue_->setBusy(busy);
}

QCoro::Task<> AccessKeyScreen::submit()
{
    // The busy test comes first, so a repeated call neither validates again nor changes the
    // field's message.
    if (busy_ || !key_->validate())
        co_return;
    // The screen can be deleted while the request runs, for instance when a resolved key brings up
    // the next screen. The QPointer then turns null, and no member may be touched.
    QPointer self(this);
    setBusy(true);
    error_->setError(QString());
    bool resolved = false;
    QString failure;
    try {
        resolved = co_await AppState::instance()->resolveAccessKey(key_->text().trimmed());
    } catch (...) {
        // caughtFailureText() takes no argument and so must be called inside the handler, while
        // the exception is current.
        failure = caughtFailureText();
    }
    if (!self)
        co_return;
    setBusy(false);
    if (resolved)
        co_return;
    // Reached without an exception when the key was refused. The reason held by AppState is shown,
    // or the general message if that is absent or empty.
    if (failure.isEmpty()) {
        const AppState *state = AppState::instance();
        const std::optional<QString> reason = state ? state->error() : std::nullopt;
        failure = reason && !reason->isEmpty() ? *reason : i18n::tr("partner.invalidKey");
    }
    error_->setError(failure);
}
