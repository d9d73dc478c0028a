#pragma once
// The frame of every finance form sheet: the title with a close button, the
// fields in a scrolling body, and Cancel and Save at the bottom right. While
// the save runs Cancel and Save are off and Save spins; the close button
// stays on and closes the sheet with no result (what the save does then is
// the area's: a save the server takes reloads its page all the same). A
// refused input shows its message at the input and sends nothing; a refused
// save shows the translated refusal in an error alert, with everything typed
// in place.
//
// The date field of the finance forms is DateInput with its default range
// (1 January 2015 to 1 January 2035).

#include "widgets/form/date_input.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

// The field classes every finance form holds, declared once for them.
class BusyButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class SheetShell : public FormFrame
{
    Q_OBJECT
public:
    // The buttons of the frame, named after the sheet: <name>Cancel, <name>Save.
    QPushButton *cancelButton() const { return cancel_; }
    BusyButton *saveButton() const { return save_; }

protected:
    // The sheet closes when `area` goes (its page went). A save says so in the
    // shared snack bar.
    SheetShell(const char *objectName, FormSave::AreaSave save, bool edit, QObject *area, QWidget *parent);

    // The id a save sends with the row: the row's when editing, none when adding.
    template <class Row>
    static std::optional<qint64> storedId(const std::optional<Row> &row)
    {
        return row ? std::optional<qint64>(row->id) : std::nullopt;
    }
    // The column the fields go in, on a widget of its own (its parentWidget(), for setSheet).
    static QVBoxLayout *fieldColumn();
    // `input` under its caption and named by it; `caption`, when given, gets the caption.
    static QWidget *field(const QString &label, QWidget *input, QLabel **caption = nullptr);
    // The notes box of a form: two lines high, Tab leaves it.
    static QPlainTextEdit *notesInput(const QString &objectName, const QString &text);

    // Builds the frame once the fields exist; `first` gets the focus.
    void setSheet(const QString &title, QWidget *fields, QWidget *first);
    // `message` at `input`, which takes the focus; false, for a check to return.
    bool refuseInput(QWidget *input, const QString &message);
    void refused(const QString &text) override;

private:
    QPushButton *cancel_ = nullptr;
    BusyButton *save_ = nullptr;
};
