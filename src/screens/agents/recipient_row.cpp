/*
 * Edits one recipient and keeps its user, type and address consistent. A choice in either box
 * updates userId_ or type_ and then emits userOrTypeChosen(), so a listener reads the new values;
 * the row itself does not fill in the address. Typing an address drops the chosen user, while
 * setUsers() and setUser() change the box silently. The width decides between two layouts, and
 * arrange() moves the same five widgets between them.
 */
#include "screens/agents/recipient_row.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

constexpr int kRowGap = 8;

// Any type but "sms" gets the e-mail hint, in line with the fallback to "email" when the type box
// has no data.
QString hintFor(const QString &type)
{
    return type == QLatin1String("sms") ? QStringLiteral("+374…") : QStringLiteral("name@example.com");
}

} // namespace

RecipientRow::RecipientRow(const QString &type, const QString &value, const QString &name, const QList<AgentUser> &users,
                           QWidget *parent)
    : QWidget(parent), type_(type), user_(new QComboBox), typeBox_(new QComboBox), value_(new QLineEdit(value)),
      name_(new QLineEdit(name)), remove_(new QToolButton), first_(new QHBoxLayout), second_(new QHBoxLayout)
{
    setObjectName(QStringLiteral("recipientRow"));
    user_->setObjectName(QStringLiteral("recipientUser"));
    typeBox_->setObjectName(QStringLiteral("recipientType"));
    typeBox_->addItem(i18n::tr("ag.email"), QStringLiteral("email"));
    typeBox_->addItem(i18n::tr("ag.sms"), QStringLiteral("sms"));
    // For a type not in the box findData() gives -1, which leaves the box without a choice while
    // type_ keeps the value passed in.
    typeBox_->setCurrentIndex(typeBox_->findData(type_));
    value_->setObjectName(QStringLiteral("recipientValue"));
    value_->setPlaceholderText(hintFor(type_));
    name_->setObjectName(QStringLiteral("recipientName"));
    name_->setPlaceholderText(i18n::tr("ag.recipientName"));
    remove_->setObjectName(QStringLiteral("recipientRemove"));
    remove_->setIcon(icons::icon(QStringLiteral("close"), &T::muted));
    remove_->setAutoRaise(true);
    remove_->setToolTip(ui::plainToolTip(i18n::tr("common.delete")));
    remove_->setAccessibleName(i18n::tr("common.delete"));
    // userId_ is still empty here, so a new row starts on the hand-typed entry; a known user is
    // set afterwards with setUser().
    setUsers(users);

    connect(user_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The first entry was added without data, so its variant is invalid and means no user.
        const QVariant id = user_->itemData(index);
        userId_ = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        Q_EMIT userOrTypeChosen();
    });
    connect(typeBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString type = typeBox_->itemData(index).toString();
        type_ = type.isEmpty() ? QStringLiteral("email") : type;
        value_->setPlaceholderText(hintFor(type_));
        Q_EMIT userOrTypeChosen();
    });
    // A hand-typed address makes the row a hand-typed one.
    connect(value_, &QLineEdit::textEdited, this, [this] {
        // textEdited comes only from typing, not from setText(), so filling the address by code
        // keeps the user. setUser() is silent, so no listener overwrites what is being typed.
        if (userId_)
            setUser(std::nullopt);
    });
    connect(remove_, &QToolButton::clicked, this, &RecipientRow::removeRequested);

    // Each input under its caption, which names it to a reader (a drop-down
    // on Linux is named by its caption, its own name being its value).
    userField_ = ui::labeled(i18n::tr("ag.recipientUser"), user_, nullptr, ui::Density::compact);
    typeField_ = ui::labeled(i18n::tr("ag.channel"), typeBox_, nullptr, ui::Density::compact);
    valueField_ = ui::labeled(i18n::tr("ag.recipientAddress"), value_, nullptr, ui::Density::compact);
    nameField_ = ui::labeled(i18n::tr("ag.recipientName"), name_, nullptr, ui::Density::compact);
    auto *column = ui::bareColumn(this, kRowGap);
    first_->setSpacing(kRowGap);
    second_->setSpacing(kRowGap);
    column->addLayout(first_);
    column->addLayout(second_);
    // Starts in two lines, as the width isn't known yet; the first resize to 560 or more switches
    // it. The fields must exist by now.
    arrange(false);
}

void RecipientRow::setUsers(const QList<AgentUser> &users)
{
    users_ = users;
    // Without the blocker, clearing and refilling the box would run the index handler, which would
    // empty userId_ before setUser() below could restore the choice.
    const QSignalBlocker quiet(user_);
    user_->clear();
    user_->addItem(i18n::tr("ag.recipientManual"));
    for (const AgentUser &user : users_)
        user_->addItem(agent_form::userLabel(user), user.id);
    setUser(userId_);
}

void RecipientRow::setUser(std::optional<qint64> id)
{
    userId_ = id;
    const QSignalBlocker quiet(user_);
    // An id missing from the list shows the hand-typed entry, but userId_ keeps it, so a later
    // setUsers() that brings this user selects it.
    const int index = id ? user_->findData(*id) : 0;
    user_->setCurrentIndex(index < 0 ? 0 : index);
}

void RecipientRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 560 gives one line, 559 two; the widgets are moved only when this answer changes, not at
    // each resize.
    const bool oneLine = event->size().width() >= kOneLineWidth;
    if (oneLine != oneLine_)
        arrange(oneLine);
}

void RecipientRow::arrange(bool oneLine)
{
    oneLine_ = oneLine;
    // Taken out of both lines, whichever holds them: removing a widget that a layout doesn't have
    // does nothing.
    for (QWidget *w : {userField_, typeField_, valueField_, nameField_, static_cast<QWidget *>(remove_)}) {
        first_->removeWidget(w);
        second_->removeWidget(w);
    }
    // Undoes the fixed 150 of the one-line form, so that in two lines the user field can stretch.
    // The type field needs no such reset, as both branches fix its width.
    userField_->setMinimumWidth(0);
    userField_->setMaximumWidth(QWIDGETSIZE_MAX);
    if (oneLine) {
        userField_->setFixedWidth(150);
        typeField_->setFixedWidth(105);
        first_->addWidget(userField_);
        first_->addWidget(typeField_);
        first_->addWidget(valueField_, 3);
        first_->addWidget(nameField_, 2);
        // Bottom alignment puts the button level with the inputs, not with the captions above
        // them.
        first_->addWidget(remove_, 0, Qt::AlignBottom);
    } else {
        typeField_->setFixedWidth(100);
        first_->addWidget(userField_, 1);
        first_->addWidget(typeField_);
        first_->addWidget(remove_, 0, Qt::AlignBottom);
        second_->addWidget(valueField_, 3);
        second_->addWidget(nameField_, 2);
    }
}

namespace agent_form {

QString userLabel(const AgentUser &user)
{
    // Trimming handles a missing part: "Ani" with no last name gives "Ani", and two empty names
    // give an empty text, which falls through to the e-mail.
    const QString full = QString(user.firstName + QLatin1Char(' ') + user.lastName).trimmed();
    if (!full.isEmpty())
        return full;
    for (const QString &text : {user.email, user.phone}) {
        if (!text.isEmpty())
            return text;
    }
    // With nothing else to show, id 7 becomes "#7", so the entry is never blank.
    return QLatin1Char('#') + QString::number(user.id);
}

} // namespace agent_form
