#include "screens/email/email_ui.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace email_ui {

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icons::icon(icon, &T::text));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolTip(ui::plainToolTip(tooltip));
    button->setAccessibleName(tooltip);
    return button;
}

} // namespace email_ui

LoadErrorView::LoadErrorView(const QString &namePrefix, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(namePrefix + QStringLiteral("Error"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    text_ = wrappedLabel(QString(), 13.5);
    text_->setObjectName(namePrefix + QStringLiteral("ErrorText"));
    text_->setAlignment(Qt::AlignCenter);
    column->addWidget(text_);
    auto *button = new QPushButton(i18n::tr("common.retry"));
    button->setObjectName(namePrefix + QStringLiteral("Retry"));
    button->setAccessibleName(button->text());
    connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void LoadErrorView::setText(const QString &text) { text_->setText(text); }
