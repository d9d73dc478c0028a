#pragma once
// The pieces every supplier and estimate screen is built from, so they share
// one look: the status badge, the snack bar of the module's messages, and
// small views (page header, statistic cards and their grid, card, empty
// state, label, text field, drop-down, check line, form grid, section title,
// the page bar of a list and the frame of the module's modal forms). Texts from the server go in as
// data: every label shows plain text.

#include <QAbstractListModel>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class DateInput;
class DialogShell;
class PagingBar;
class Pill;
class QCheckBox;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class StatusView;
class QVBoxLayout;
class QToolButton;
class WidthGridLayout;

namespace supplier_common {

enum class StatusTone;

// The colour of a status by the module's table.
QColor supStatusColor(const QString &status);
// The colour of a tone.
QColor supToneColor(StatusTone tone);
// The module's badge: the text in the colour on the colour at 14 %.
Pill *supBadge(const QString &text, const QColor &color);
// The badge of a status; an empty status reads as "inactive".
Pill *supPill(const QString &status);
// `pill` in a box of one width on every row of a list, so the rows line up: 110 px, or
// the widest pill of `labels` (every status the list can show) when that is wider.
QWidget *supPillColumn(Pill *pill, const QStringList &labels);
// Whether the signed-in user holds the right.
bool supCan(const char *permission);
// A short message at the bottom of the window of `context`; nothing once the
// context is gone.
void supSnack(QWidget *context, const QString &message);
// The module's date box: a "yyyy-MM-dd" day picked from `first` (1 January
// 2015 when not given) to 1 January 2100, "—" while empty; it is replaced,
// never emptied.
DateInput *supDateInput(const QString &objectName, const QString &label, const QString &text, QDate first = QDate());
// Makes `page` a scrolling column with the module's margins and gaps; gives
// the column its blocks go into.
QVBoxLayout *supPageColumn(QWidget *page);
// A list page's search field: `hint` as its placeholder, the magnifier at its
// start, a clear button while it has text.
QLineEdit *supSearchField(const QString &objectName, const QString &hint);
// A list page's rows, in a card without margins, over a StatusView named
// `prefix` that shows `emptyText` for no rows and runs `retry` after a failure.
struct SupRowsCard {
    QWidget *card = nullptr;
    QVBoxLayout *rows = nullptr;
    StatusView *status = nullptr;
};
SupRowsCard supRowsCard(const QString &prefix, const QString &emptyText, std::function<void()> retry);
// The page bar of the module's lists: the shared one with the numbers from
// two before the page to two after it, then `caption` muted, its parts named
// `prefix` + "Pager", "Previous", "Page", "Next" and "Pagination".
PagingBar *supPagingBar(const QString &prefix, std::function<QString(int page, int pages, qint64 total)> caption,
                        bool shownOnOnePage);

} // namespace supplier_common

// The row at the top of a page: the leading button (when given), the title
// over the muted subtitle, the actions wrapping at the right.
class SupPageHeader final : public QWidget
{
    Q_OBJECT
public:
    SupPageHeader(const QString &title, const QString &subtitle, const QList<QWidget *> &actions = {},
                  QToolButton *leading = nullptr, QWidget *parent = nullptr);
};

// A card of one figure: a tinted icon tile beside the value over its label.
class SupStatCard final : public QWidget
{
    Q_OBJECT
public:
    SupStatCard(const QString &icon, const QColor &color, const QString &value, const QString &label,
                QWidget *parent = nullptr);
};

// Statistic cards in 4 columns from 900 px, 2 from 560 px, else 1 (never more than cards).
class SupStatGrid final : public QWidget
{
    Q_OBJECT
public:
    explicit SupStatGrid(const QList<QWidget *> &cards, QWidget *parent = nullptr);
    static int columnsFor(int width, int cards);
    WidthGridLayout *grid() const { return grid_; }

private:
    WidthGridLayout *grid_;
};

// A main part with the parts that follow it beside it once the width reaches
// `from` (each part `width` wide, or as wide as it asks with 0), else each
// under the other across the whole width: a filter card's search and its
// filters, a form's notes and its sums.
class SupSideBySide final : public QWidget
{
    Q_OBJECT
public:
    struct Part {
        QWidget *widget = nullptr;
        int width = 0;
    };
    SupSideBySide(QWidget *main, const QList<Part> &parts, int from, Qt::Alignment align, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *row_;
    QList<Part> parts_;
    int from_;
};

// A bordered card around its child; 16 px inside unless told otherwise.
class SupCard final : public QWidget
{
    Q_OBJECT
public:
    explicit SupCard(QWidget *child, QMargins padding = QMargins(16, 16, 16, 16), QWidget *parent = nullptr);
};

// The centred state of an empty or failed list: icon, title and a hint when given.
class SupEmpty final : public QWidget
{
    Q_OBJECT
public:
    SupEmpty(const QString &icon, const QString &title, const QString &hint = QString(), QWidget *parent = nullptr);
};

// A note on a faint accent background: the icon in the accent colour beside the text.
class SupNote final : public QWidget
{
    Q_OBJECT
public:
    SupNote(const QString &icon, const QString &text, QWidget *parent = nullptr);
};

// A field's caption: small, semi-bold, muted.
class SupLabel final : public QWidget
{
    Q_OBJECT
public:
    explicit SupLabel(const QString &text, QWidget *parent = nullptr);
    QLabel *label() const { return label_; }

private:
    QLabel *label_;
};

// A captioned text field: one line, or a block of `maxLines` lines.
class SupTextField final : public QWidget
{
    Q_OBJECT
public:
    enum class Keys { text, number };
    SupTextField(const QString &label, const QString &text, const QString &hint = QString(), Keys keys = Keys::text,
                 int maxLines = 1, QWidget *parent = nullptr);

    QString text() const;
    // The one-line field, or none for a block.
    QLineEdit *line() const { return line_; }
    QPlainTextEdit *block() const { return block_; }

Q_SIGNALS:
    void textEdited(const QString &text);

private:
    QLineEdit *line_ = nullptr;
    QPlainTextEdit *block_ = nullptr;
};

struct SupDropdownItem {
    QString value;
    QString text;
};

// The items of drop-downs as one model: the boxes that offer the same list
// (every line of an estimate offers every supplier) share one, and a value
// finds its row without a search.
class SupChoiceList final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit SupChoiceList(QList<SupDropdownItem> items = {}, QObject *parent = nullptr);

    // Replaces the items when they differ (an equal list is kept, so an open menu stays open).
    void setItems(QList<SupDropdownItem> items);
    const QList<SupDropdownItem> &items() const { return items_; }
    // The row holding that value; -1 when none does.
    int rowOf(const QString &value) const { return rows_.value(value, -1); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The text to show and read, and the value under Qt::UserRole.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<SupDropdownItem> items_;
    QHash<QString, int> rows_;   // the first row of each value
};

// A captioned drop-down (an empty caption: the box alone, named by the
// caller). It shows the current value only when an item holds it (else no
// selection); a choice reports the item's value. A long list is searched:
// the box takes typing and offers the items whose text contains it.
class SupDropdown final : public QWidget
{
    Q_OBJECT
public:
    using OnChange = std::function<void(const std::optional<QString> &value)>;
    // From this many items on, the box is searched rather than scrolled.
    static constexpr int kSearchedFrom = 40;

    SupDropdown(const QString &label, const std::optional<QString> &value, const QList<SupDropdownItem> &items,
                OnChange onChange, QWidget *parent = nullptr);

    // Shows another list and value (the caller's state changed); a list equal
    // to the shown one is kept, so an open menu stays open.
    void present(const std::optional<QString> &value, const QList<SupDropdownItem> &items);
    // The same over a list shared with other boxes (kept by the caller).
    void present(const std::optional<QString> &value, SupChoiceList *list);
    std::optional<QString> value() const;
    QComboBox *combo() const { return combo_; }

private:
    void show(SupChoiceList *list);
    void setValue(const std::optional<QString> &value);
    void showCurrentText();

    QComboBox *combo_;
    SupChoiceList *own_;           // the items given as a list
    QPointer<SupChoiceList> list_;   // the items shown
    QPointer<QCompleter> search_;   // while the list is long
    OnChange onChange_;
};

// A check box with its title and, under it, a muted hint; a click anywhere on
// the line reports the opposite value. The caller keeps the value.
class SupCheckLine final : public QWidget
{
    Q_OBJECT
public:
    SupCheckLine(bool value, std::function<void(bool)> onChange, const QString &title, const QString &hint = QString(),
                 QWidget *parent = nullptr);

    void setValue(bool value);
    QCheckBox *box() const { return box_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCheckBox *box_;
    std::function<void(bool)> onChange_;
};

// Form fields in `columns` columns from 560 px, else one; the children of
// `fullWidth` take a row of their own.
class SupFormGrid final : public QWidget
{
    Q_OBJECT
public:
    SupFormGrid(const QList<QWidget *> &children, int columns, const QSet<int> &fullWidth = {},
                QWidget *parent = nullptr);
    WidthGridLayout *grid() const { return grid_; }

private:
    WidthGridLayout *grid_;
};

// A heading of a group of fields: the icon in the accent colour and the title in bold.
class SupSectionTitle final : public QWidget
{
    Q_OBJECT
public:
    SupSectionTitle(const QString &icon, const QString &title, QWidget *parent = nullptr);
};

// The frame of the module's forms in a modal: the title bar with its close
// button, the body (scrolling when the modal is short of room) and the footer:
// the given one, or Cancel and Save. Without a save action Save is off. It
// saves nothing itself; the form decides what Save does.
class SupModalScaffold final : public QWidget
{
    Q_OBJECT
public:
    SupModalScaffold(const QString &title, QWidget *body, std::function<void()> onSave = {},
                     const QString &saveLabel = QString(), QWidget *footer = nullptr, QWidget *parent = nullptr);

    // The standard footer's buttons; none with a footer of the form's own.
    QPushButton *saveButton() const { return save_; }
    QPushButton *cancelButton() const { return cancel_; }

private:
    QPushButton *save_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
