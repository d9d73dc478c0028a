#pragma once
// The one way every form says what is wrong before a save: the input at fault
// is outlined in the error colour, its message stands in the line under it,
// and the first input at fault takes the focus. Editing the input clears it.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace form {

// Shows `message` as the fault of `input` (see above); the line under it is
// the one bound by setProblemLine, else one put under the input when needed.
void showProblem(QWidget *input, const QString &message);
void clearProblem(QWidget *input);
bool hasProblem(const QWidget *input);
// Where an input's message goes, when the form has made the line itself
// (ui::errorLine under ui::labeled).
void setProblemLine(QWidget *input, QLabel *line);
// The line under `input` that shows its message, or none while it has had none.
QLabel *problemLine(const QWidget *input);
// Focuses an input at fault and scrolls it into view.
void focusProblem(QWidget *input);

// The checks of a form, in the order its inputs stand: each gives the
// message of its input's fault, or none.
class FieldChecks
{
public:
    using Check = std::function<std::optional<QString>()>;

    void add(QWidget *input, Check check);
    // Clears the old marks, shows every fault and focuses the first; true
    // when nothing is wrong.
    bool run();

private:
    struct Entry {
        QWidget *input;
        Check check;
    };
    QList<Entry> entries_;
};

} // namespace form
