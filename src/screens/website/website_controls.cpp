/*
 * Makes the buttons, fields, tabs and boxes shared by the website screens, and runs the prompts
 * around opening a page in the browser. The factories give back widgets without a parent, so the
 * caller owns each one until it goes into a layout or under a parent. Theme colours are written
 * into the style sheets as text while a widget is built, and it keeps them until its sheet is set
 * again. Icons are coloured apart from the sheets, so an icon's colour and its label's colour have
 * to be changed together. The two coroutines take their texts by value, because their frames
 * outlive the caller's temporaries across a dialog.
 */
#include "screens/website/website_controls.h"

#include "areas/website/website_pages_area.h"
#include "i18n/i18n.h"
#include "models/website.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/expansion_tile.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/switch_toggle.h"
#include "widgets/app_dialog.h"
#include "widgets/pill.h"
#include "widgets/web_preview.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// A label as a button shows it: an "&" stays an "&", not a shortcut mark.
QString buttonText(const QString &label) { return QString(label).replace(u'&', QStringLiteral("&&")); }

// fromRgb ignores the alpha byte and gives an opaque colour, so six hex digits are enough here.
const QColor kPrimaryBlue = QColor::fromRgb(0x2563EB);
const QColor kPrimaryBlueDark = QColor::fromRgb(0x1D4ED8);
const QColor kGoldText = QColor::fromRgb(0x1C1917);
const QColor kSlate = QColor::fromRgb(0x64748B);

// Code areas keep one look in every theme, as code editors do.
const QColor kCodeFill = QColor::fromRgb(0x0F172A);
const QColor kCodeText = QColor::fromRgb(0xE2E8F0);
const QColor kCodeHint = QColor::fromRgb(0x334155);
const QColor kCodeBorder = QColor::fromRgb(0x1E293B);
constexpr int kCodeLineHeight = 160;   // per cent of the font's

// Starts from the theme's font to get its size, then replaces the families. Qt tries them in
// order, and the style hint steers the fallback when none is installed.
QFont monospace(double pixels)
{
    QFont font = theme::font(pixels);
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Courier New"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// A line edit with a fixed text before what is typed.
class PrefixedLineEdit final : public QLineEdit
{
public:
    // The prefix is a child label laid over the edit and not part of its text, so text() gives
    // just what was typed.
    explicit PrefixedLineEdit(const QString &prefix) : prefix_(new QLabel(prefix, this))
    {
        prefix_->setTextFormat(Qt::PlainText);
        prefix_->setFont(monospace(13));
        prefix_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(T::muted)));
        // Clicks on the prefix fall through to the edit, which then takes the focus as if its own
        // area had been hit.
        prefix_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps the typed text clear of the label: a prefix 8 px wide gives a margin of 10 px, on
        // top of the padding that the style adds.
        setTextMargins(prefix_->sizeHint().width() + 2, 0, 0, 0);
    }

protected:
    // The label is in no layout, so it is placed again on each resize. It takes the full height,
    // and QLabel's default vertical centring brings it level with the text.
    void resizeEvent(QResizeEvent *event) override
    {
        QLineEdit::resizeEvent(event);
        // The style's padding is 10 px at the left, where the typed text would start.
        prefix_->setGeometry(10, 0, prefix_->sizeHint().width(), height());
    }

private:
    QLabel *prefix_;
};

// Each kind puts the common shape into its own rule. The label colours chosen here have to agree
// with topButtonInk, which colours the icon.
QString topButtonSheet(website_ui::TopBtnKind kind)
{
    const QString shape = QStringLiteral("border-radius: 10px; padding: 9px 14px; font-weight: 600;");
    switch (kind) {
    case website_ui::TopBtnKind::ghost:
        return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; %4 }"
                              "QPushButton:hover { background: %5; }")
            .arg(theme::css(T::field), theme::css(T::text), theme::css(T::border), shape, theme::css(T::cardHover));
    case website_ui::TopBtnKind::gold:
        return QStringLiteral("QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FBBF24, "
                              "stop:1 #D97706); color: %1; border: none; %2 }"
                              "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                              "stop:0 #F59E0B, stop:1 #B45309); }")
            .arg(theme::css(kGoldText), shape);
    case website_ui::TopBtnKind::primary:
        return QStringLiteral("QPushButton { background: %1; color: white; border: none; %2 }"
                              "QPushButton:hover { background: %3; }")
            .arg(theme::css(kPrimaryBlue), shape, theme::css(kPrimaryBlueDark));
    }
    // Reached just for a value outside the enum. The switch has no default, so that a compiler can
    // warn when a new kind lacks its case.
    return QString();
}

// The icon's colour for a kind: a sheet's "color" reaches the label but not the icon, so it is
// given a second time here.
QColor topButtonInk(website_ui::TopBtnKind kind)
{
    switch (kind) {
    case website_ui::TopBtnKind::ghost:
        return T::text;
    case website_ui::TopBtnKind::gold:
        return kGoldText;
    case website_ui::TopBtnKind::primary:
        return QColor(Qt::white);
    }
    return T::text;
}

} // namespace

namespace website_ui {

QPushButton *topButton(const QString &objectName, const QString &label, const QString &icon, TopBtnKind kind)
{
    auto *button = new QPushButton(buttonText(label));
    button->setObjectName(objectName);
    // Takes the label as it came: the doubled "&" is for drawing and would be wrong in a spoken
    // name.
    button->setAccessibleName(label);
    button->setIcon(icons::icon(icon, topButtonInk(kind)));
    button->setIconSize(QSize(18, 18));
    button->setStyleSheet(topButtonSheet(kind));
    button->setCursor(theme::clickCursor(true));
    return button;
}

QPushButton *cardButton(const QString &objectName, const QString &icon, const QString &label, const QColor &color,
                        bool active)
{
    // One ink serves both icon and label. The sheet below has no rule for the disabled state, so
    // this choice is what fades an inactive button.
    const QColor ink = active ? color : theme::withOpacity(T::muted, 0.55);
    auto *button = new QPushButton(buttonText(label));
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setIcon(icons::icon(icon, ink));
    button->setIconSize(QSize(16, 16));
    button->setEnabled(active);
    // The size passes through theme::font to become points. pointSizeF gives -1 for a font sized
    // in pixels, so this relies on theme::font sizing in points.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                         "border-radius: 0; padding: 9px 6px; font-size: %2pt; font-weight: 600; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(theme::css(ink))
                              .arg(theme::font(12.5).pointSizeF())
                              .arg(theme::css(theme::withOpacity(color, 0.08))));
    button->setCursor(theme::clickCursor(active));
    return button;
}

Pill *badge(const QString &text, const QColor &background, const QColor &textColor)
{
    auto *pill = new Pill(text.toUpper(), textColor);
    pill->setFill(background);
    // Keeps the caller's spelling, since a screen reader may spell out a word written in capitals.
    pill->setAccessibleName(text);
    return pill;
}

// A draft leaves the switch for the last return, which therefore also serves any value without a
// case. The colours are fixed and do not follow the theme.
Pill *stateBadge(PageState state)
{
    switch (state) {
    case PageState::home:
        return badge(i18n::tr("wp.home"), QColor::fromRgb(0xFEF3C7), QColor::fromRgb(0x92400E));
    case PageState::published:
        return badge(i18n::tr("wp.published"), QColor::fromRgb(0xDCFCE7), QColor::fromRgb(0x166534));
    case PageState::draft:
        break;
    }
    return badge(i18n::tr("wp.draft"), QColor::fromRgb(0xF1F5F9), kSlate);
}

// The box becomes the parent of `content` through its layout and deletes it with itself. An empty
// `icon` adds no label, so the title starts at the left edge.
QWidget *section(const QString &title, const QString &icon, QWidget *content)
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 8);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    if (!icon.isEmpty())
        head->addWidget(iconLabel(icon, T::accent, 16));
    // Cut with an ellipsis in a narrow column rather than widening it.
    ElidedLabel *caption = elidedLine(title.toUpper(), 11.5, T::text, QFont::Bold);
    caption->setObjectName(QStringLiteral("sectionTitle"));
    head->addWidget(caption, 1);
    column->addLayout(head);
    column->addWidget(content);
    return box;
}

// `content` and `trailing` pass to the tile's header and body, which own them from then on. The
// title takes the spare width and is cut first when the row gets narrow; a null `trailing` adds
// nothing.
ExpansionTile *collapsible(const QString &icon, const QString &title, QWidget *content, std::optional<QColor> iconColor,
                           QWidget *trailing)
{
    auto *header = new QWidget;
    auto *row = ui::paddedRow(header, {10, 4, 0, 4}, 8);
    row->addWidget(iconLabel(icon, iconColor.value_or(T::muted), 18));
    row->addWidget(elidedLine(title, 13.5, T::text, QFont::DemiBold), 1);
    if (trailing)
        row->addWidget(trailing);
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 4, 12, 12);
    bodyColumn->addWidget(content);
    auto *tile = new ExpansionTile(header, body, title);
    tile->setObjectName(QStringLiteral("collapsible"));
    // A plain QWidget subclass does not paint a border from a style sheet without this attribute.
    // The selector names class and object, so the border does not spread to the widgets inside.
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(QStringLiteral("ExpansionTile#collapsible { border: 1px solid %1; border-radius: 10px; }")
                            .arg(theme::css(T::border)));
    return tile;
}

// The value is set before the caller can connect to the switch, so the starting state does not
// look like a change by the user.
SwitchToggle *toggle(const QString &objectName, const QString &label, bool value)
{
    auto *toggle = new SwitchToggle(label);
    toggle->setObjectName(objectName);
    toggle->setChecked(value);
    return toggle;
}

QLineEdit *lineField(const QString &objectName, const QString &text, const QString &hint, const QString &prefix)
{
    QLineEdit *edit = prefix.isEmpty() ? new QLineEdit : new PrefixedLineEdit(prefix);
    edit->setObjectName(objectName);
    edit->setText(text);
    edit->setPlaceholderText(hint);
    return edit;
}

QPlainTextEdit *textField(const QString &objectName, const QString &text, const QString &hint, int lines)
{
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    // Tab moves on to the next field instead of typing a tab character, so the keyboard can leave
    // the field.
    edit->setTabChangesFocus(true);
    const int lineHeight = edit->fontMetrics().lineSpacing();
    // The height is fixed from the font at this moment: 3 lines of 17 px give 3 * 17 + 20 = 71 px.
    // Zero or fewer lines count as one; longer text scrolls.
    edit->setFixedHeight(qMax(1, lines) * lineHeight + 20);
    return edit;
}

QComboBox *dropdown(const QString &objectName, const QList<std::pair<QString, QString>> &items, const QString &current)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const auto &[value, label] : items)
        box->addItem(label, value);
    // findData gives -1 for a value that is not in the list, and the first item is chosen then.
    // With an empty list nothing is selected.
    box->setCurrentIndex(qMax(0, box->findData(current)));
    return box;
}

// Makes a checkable button but no group: that one tab excludes the others has to be arranged where
// the tabs are put together.
QPushButton *tabButton(const QString &objectName, const QString &icon, const QString &label)
{
    auto *button = new QPushButton(buttonText(label));
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setCheckable(true);
    // A reader meets it as the choice its group makes it, not as a check box.
    AccessibleControl::attachChoice(button);
    // The sheet's checked colour does not reach the icon, so it is made anew at each toggle. The
    // first call is needed because toggled is not emitted for the state a button starts in.
    const auto paintIcon = [button, icon](bool on) { button->setIcon(icons::icon(icon, on ? T::accent : kSlate)); };
    paintIcon(false);
    QObject::connect(button, &QPushButton::toggled, button, paintIcon);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                         "border-bottom: 2px solid transparent; border-radius: 0; padding: 10px 14px; "
                                         "font-weight: 500; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:checked { color: %3; border-bottom-color: %3; font-weight: 700; }")
                              .arg(theme::css(kSlate), theme::css(theme::withOpacity(T::text, 0.06)),
                                   theme::css(T::accent)));
    return button;
}

QPlainTextEdit *codeField(const QString &objectName, const QString &hint)
{
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setFont(monospace(13));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette colors = edit->palette();
    colors.setColor(QPalette::PlaceholderText, kCodeHint);
    edit->setPalette(colors);
    // The object name is also the selector here, so it has to be valid as one, and renaming the
    // field later would drop its look.
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit#%1 { background: %2; color: %3; border: 1px solid %4; "
                                       "border-radius: 10px; padding: 10px; }"
                                       "QPlainTextEdit#%1:focus { border-color: %5; }")
                            .arg(objectName, theme::css(kCodeFill), theme::css(kCodeText), theme::css(kCodeBorder),
                                 theme::css(T::accent)));
    // Gives the empty first block its format before anything is typed.
    setCode(edit, QString());
    return edit;
}

void setCode(QPlainTextEdit *field, const QString &code)
{
    // Replaces the text along with its blocks and undo history, so the format has to be merged
    // afterwards, over the whole document. Handlers of textChanged run for this too, not just for
    // typing.
    field->setPlainText(code);
    QTextBlockFormat spacing;
    spacing.setLineHeight(kCodeLineHeight, QTextBlockFormat::ProportionalHeight);
    QTextCursor all(field->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);
    // What is typed next starts in a block of the same spacing.
    QTextCursor end(field->document());
    end.movePosition(QTextCursor::End);
    field->setTextCursor(end);
}

QFrame *verticalDivider()
{
    auto *line = new QFrame;
    line->setFixedWidth(1);
    line->setProperty("kind", QStringLiteral("divider"));
    return line;
}

QCoro::Task<> showFailure(QWidget *context, QString message)
{
    app_dialog::AlertOptions options;
    options.title = i18n::tr("common.error");
    options.type = ConfirmType::error;
    co_await app_dialog::showAppAlert(context, std::move(message), options);
}

// Ends early without a failure when there is no address, when the user declines or when `context`
// is gone. `publish` is called for a draft whose user may edit and has agreed, so it must hold a
// function in that case.
QCoro::Task<OpenedPage> openInBrowser(QWidget *context, std::optional<QString> url, bool published, QString title,
                                      Publish publish)
{
    // The widget can be destroyed while a dialog or the server is awaited; the pointer then turns
    // null, and the checks after each wait stop the work.
    QPointer<QWidget> alive(context);
    OpenedPage outcome;
    if (!url) {
        app_dialog::AlertOptions options;
        options.title = title;
        options.type = ConfirmType::warning;
        co_await app_dialog::showAppAlert(context, i18n::tr("wp.needDomainFirst"), options);
        co_return outcome;
    }
    if (!published && AppState::userCan(website::kEditPages)) {
        const app_dialog::ConfirmOptions options{.title = title};
        const bool agreed =
            co_await app_dialog::showAppConfirm(context, i18n::tr("wp.publishNowQ"), i18n::tr("wp.publish"), options);
        if (!alive || !agreed)
            co_return outcome;
        outcome.failure = co_await publish();
        if (!alive || outcome.failure)
            co_return outcome;
        // Set before the opening is tried: if the browser then fails, the result has both
        // `published` and `failure`, and the caller can still show the page's new state.
        outcome.published = true;
    }
    // The address is checked first, so one that is refused never reaches openExternalUrl. The
    // failure text has the address on its second line.
    if (!website::isOpenableAddress(*url) || !web_preview::openExternalUrl(*url))
        outcome.failure = i18n::tr("web.openFailed") + u'\n' + *url;
    co_return outcome;
}

} // namespace website_ui
