#include "screens/finance/finance_ui.h"

#include "areas/finance/finance_kit.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/field_icons.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "utils/detached.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace finance_ui {

bool mayManage() { return AppState::userCan(QStringLiteral("finance.manage")); }

bool mayManagePayroll() { return AppState::userCan(QStringLiteral("finance.salaries.manage")); }

QColor txTypeColor(const QString &type)
{
    if (type == u"income")
        return QColor::fromRgb(0x15803D);
    if (type == u"expense")
        return QColor::fromRgb(0xB91C1C);
    return QColor::fromRgb(0x2563EB);
}

PillInfo txTypePill(const QString &type) { return PillInfo{finance::typeLabel(type), txTypeColor(type), true}; }

QComboBox *choiceBox(const QString &objectName, const QList<Choice> &choices, const QVariant &current,
                     const QString &missingLabel)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const Choice &choice : choices)
        box->addItem(choice.label, choice.value);
    if (!showValue(box, current)) {
        box->addItem(missingLabel.isEmpty() ? current.toString() : missingLabel, current);
        box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

QList<Choice> currencyChoices()
{
    QList<Choice> choices;
    for (const char *code : {"AMD", "USD", "EUR", "RUB"})
        choices.append({QString::fromLatin1(code), QString::fromLatin1(code)});
    return choices;
}

QVariant chosenValue(const QComboBox *box) { return box->currentData(); }

bool showValue(QComboBox *box, const QVariant &value)
{
    for (int i = 0; i < box->count(); ++i) {
        const QVariant data = box->itemData(i);
        if (data.isValid() == value.isValid() && (!value.isValid() || data == value)) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QVariant idValue(const std::optional<qint64> &id) { return id ? QVariant(*id) : QVariant(); }

std::optional<qint64> idOf(const QVariant &value)
{
    return value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
}

QLineEdit *textInput(const QString &objectName, const QString &text, const QString &hint)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    return edit;
}

namespace {

QPushButton *titleButton(const QString &objectName, const QString &label, const QString &icon, bool filled)
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setAutoDefault(false);
    if (!filled)
        button->setProperty("variant", QStringLiteral("outlined"));
    button->setIcon(filled ? icons::icon(icon, QColor(Qt::white)) : icons::icon(icon, &T::text));
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; }"));
    return button;
}

// Side by side while both fit, else the buttons under the texts.
class TitleRow final : public QWidget
{
public:
    TitleRow(QLayout *texts, const QList<QWidget *> &buttons)
    {
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(8);
        texts_ = new QWidget;
        texts->setContentsMargins(0, 0, 0, 0);
        texts_->setLayout(texts);
        layout_->addWidget(texts_, 1);
        buttons_ = new QWidget;
        auto *row = new QHBoxLayout(buttons_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (QWidget *button : buttons)
            row->addWidget(button, 0, Qt::AlignTop);
        layout_->addWidget(buttons_, 0, Qt::AlignTop);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int needed = texts_->sizeHint().width() + layout_->spacing() + buttons_->sizeHint().width();
        const auto direction = width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (direction == layout_->direction())
            return;
        layout_->setDirection(direction);
        layout_->setAlignment(buttons_, direction == QBoxLayout::LeftToRight ? Qt::AlignTop : Qt::AlignLeft);
    }

private:
    QBoxLayout *layout_;
    QWidget *texts_;
    QWidget *buttons_;
};

} // namespace

QWidget *titleRow(QLayout *texts, const QList<QWidget *> &buttons) { return new TitleRow(texts, buttons); }

QVBoxLayout *pageColumn(QWidget *page, const QString &objectName)
{
    page->setObjectName(objectName);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(u'#' + objectName + QStringLiteral(" { background: %1; }").arg(theme::css(T::bg)));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(12);
    return column;
}

QLineEdit *searchField(const QString &objectName, QTimer *pause)
{
    auto *search = new QLineEdit;
    search->setObjectName(objectName);
    search->setPlaceholderText(i18n::tr("common.search"));
    search->setAccessibleName(i18n::tr("common.search"));
    ui::addSearchIcon(search);
    ui::enableClearButton(search);
    QObject::connect(search, &QLineEdit::textChanged, pause, [pause] { pause->start(); });
    return search;
}

QLabel *hintLine(const QString &objectName, const QString &text)
{
    QLabel *hint = mutedLabel(text, 11.5);
    hint->setObjectName(objectName);
    hint->setWordWrap(true);
    return hint;
}

QPushButton *outlinedButton(const QString &objectName, const QString &label, const QString &icon)
{
    return titleButton(objectName, label, icon, false);
}

QPushButton *filledButton(const QString &objectName, const QString &label, const QString &icon)
{
    return titleButton(objectName, label, icon, true);
}

QWidget *sectionCard(const QString &objectName, const QString &title, QWidget *content)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setProperty("kind", QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    QLabel *heading = plainLabel(title, 15, QFont::Bold);
    heading->setObjectName(objectName + QStringLiteral("Title"));
    column->addWidget(heading);
    column->addWidget(content);
    return card;
}

QWidget *emptyLine(const QString &objectName, const QString &text, int height)
{
    QLabel *line = mutedLabel(text, 13);
    line->setObjectName(objectName);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    if (height > 0)
        line->setMinimumHeight(height);
    return line;
}

responsive::AppModalOptions sheetOptions(double maxWidth)
{
    responsive::AppModalOptions options;
    options.fillHeight = true;
    options.dismissible = false;
    options.showCloseButton = false;
    options.maxWidth = maxWidth;
    return options;
}

QCoro::Task<std::optional<bool>> showSheet(QWidget *context, responsive::ContentBuilder build, double maxWidth)
{
    const responsive::AppModalOptions options = sheetOptions(maxWidth);
    co_return co_await responsive::showAppModal<bool>(context, std::move(build), options);
}

BusyButton *actionButton(const QString &objectName, const QString &label, const QString &icon)
{
    auto *button = new BusyButton(objectName, 14);
    button->setLabel(label);
    button->setLeadingIcon(icon);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; }"));
    return button;
}

QWidget *closeFooter(QWidget *sheet, const QString &prefix, const QList<QWidget *> &actions)
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    auto *close = new QPushButton(i18n::tr("common.close"));
    close->setObjectName(prefix + QStringLiteral("Close"));
    close->setProperty("variant", QStringLiteral("outlined"));
    close->setAccessibleName(close->text());
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, sheet, [sheet] { responsive::maybePop(sheet); });
    row->addWidget(close);
    for (QWidget *action : actions)
        row->addWidget(action);
    return footer;
}

void alert(QWidget *context, const QString &message, ConfirmType type)
{
    app_dialog::AlertOptions options;
    options.type = type;
    // A check or a refusal is titled as what it is, not as information.
    if (type == ConfirmType::warning)
        options.title = i18n::tr("common.warning");
    else if (type == ConfirmType::error)
        options.title = i18n::tr("common.error");
    utils::detached(app_dialog::showAppAlert(context, message, options), "finance alert");
}

} // namespace finance_ui
