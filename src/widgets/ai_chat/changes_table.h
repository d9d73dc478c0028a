#pragma once
// The table of a change batch under the assistant's reply: every item with its
// check box, number, editable description, action badge and entity type, and
// the Apply and Reject buttons. Edits are written into the batch itself.

#include "utils/json.h"

#include <QColor>
#include <QFrame>
#include <QString>
#include <QList>
#include <memory>
#include <optional>
#include <set>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;
class ElidedLabel;

namespace ai_chat {

// The badge of an item's action: its kind in words and colours ("create_…"
// green, "update_…" blue and so on); an unknown action as written, muted.
struct ActionBadge {
    QString text;
    QColor foreground;
    QColor fill;
};
ActionBadge actionBadge(const QString &action);

class ChangesTable final : public QFrame
{
    Q_OBJECT
public:
    // `selected` is the chat's own selection, which the check boxes change.
    ChangesTable(std::shared_ptr<Json> batch, std::set<qint64> *selected, QWidget *parent = nullptr);

    // The field of the item being edited, if any.
    QLineEdit *editor() const;
    // Stores the open edit (a press outside the field, Enter); a blank one is dropped.
    void storeEdit();

Q_SIGNALS:
    void applyRequested();
    void rejectRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        qint64 index = 0;
        QCheckBox *box = nullptr;
        QWidget *view = nullptr;       // the description and its pencil, clicked to edit
        QLabel *description = nullptr;
        QWidget *editorRow = nullptr;  // the kept prefix and the field
        ElidedLabel *prefix = nullptr;
        QLineEdit *field = nullptr;
    };

    QWidget *header();
    QWidget *row(int position);
    QWidget *buttons();
    Json &itemAt(int row) const;
    void startEdit(int row);
    // Closes the editor and keeps nothing of the edit (Escape).
    void cancelEdit();
    void showEditor(Row &row, bool on);
    void syncChecks();

    std::shared_ptr<Json> batch_;
    std::set<qint64> *selected_;
    QCheckBox *selectAll_ = nullptr;
    QList<Row> rows_;
    std::optional<int> editingRow_;
    QString editPrefix_;
};

} // namespace ai_chat
