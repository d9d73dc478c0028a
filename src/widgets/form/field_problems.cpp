/*
 * Marks form inputs as faulty and takes the marks away again. All state sits in dynamic properties
 * on the input, so any widget can be marked without a special base class. showProblem() finds or
 * creates the message line, draws the outline and starts watching for edits; clearProblem() undoes
 * the mark but keeps the line for reuse. FieldChecks runs a list of checks over these functions
 * and focuses the first failure.
 */
#include "widgets/form/field_problems.h"

#include "theme.h"
#include "ui/plain_label.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTextEdit>

namespace {

const char *const kProblem = "problem";          // the message shown, on the input
const char *const kLine = "problemLine";         // the line under the input
const char *const kOwnSheet = "problemOwnSheet"; // the input's style sheet before the mark
const char *const kWatched = "problemWatched";

QLabel *lineOf(const QWidget *input)
{
    return qobject_cast<QLabel *>(input->property(kLine).value<QObject *>());
}

// A new error line right under the input, in the first column layout above it.
QLabel *putLineUnder(QWidget *input)
{
    // Climbs from the input until an ancestor sits directly in a top-to-bottom box layout. An
    // input inside a horizontal row therefore gets its line under the whole row, not squeezed in
    // beside it. If no such column exists, the result is null and the problem shows only as an
    // outline.
    for (QWidget *w = input; w->parentWidget(); w = w->parentWidget()) {
        auto *column = qobject_cast<QBoxLayout *>(w->parentWidget()->layout());
        const int at = column ? column->indexOf(w) : -1;
        if (at < 0 || (column->direction() != QBoxLayout::TopToBottom))
            continue;
        QLabel *line = ui::errorLine(input->objectName() + QStringLiteral("Problem"));
        column->insertWidget(at + 1, line);
        return line;
    }
    return nullptr;
}

// Any edit of the input takes its mark away.
void watch(QWidget *input)
{
    // The flag stays set after the mark is cleared, so repeated problems on one input do not pile
    // up connections.
    if (input->property(kWatched).toBool())
        return;
    input->setProperty(kWatched, true);
    QPointer<QWidget> guard(input);
    const auto clear = [guard] {
        if (guard)
            form::clearProblem(guard);
    };
    // textEdited and activated fire only for user actions, while textChanged also fires when code
    // sets the text. An input of none of these kinds keeps its mark until clearProblem() is
    // called.
    if (auto *edit = qobject_cast<QLineEdit *>(input))
        QObject::connect(edit, &QLineEdit::textEdited, input, clear);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(input))
        QObject::connect(plain, &QPlainTextEdit::textChanged, input, clear);
    else if (auto *text = qobject_cast<QTextEdit *>(input))
        QObject::connect(text, &QTextEdit::textChanged, input, clear);
    else if (auto *box = qobject_cast<QComboBox *>(input))
        QObject::connect(box, &QComboBox::activated, input, clear);
    else if (auto *button = qobject_cast<QAbstractButton *>(input))
        QObject::connect(button, &QAbstractButton::clicked, input, clear);
}

void outline(QWidget *input, bool on)
{
    // Saved only when nothing is saved yet, otherwise the marked sheet could be stored as the
    // original. isValid() is tested rather than the text, since an input's own sheet may well be
    // empty.
    if (on && !input->property(kOwnSheet).isValid())
        input->setProperty(kOwnSheet, input->styleSheet());
    const QString own = input->property(kOwnSheet).toString();
    // The widget's own sheet wins over the application's, focused or not.
    const QString mark = QStringLiteral("\n%1 { border: 1px solid %2; }")
                             .arg(QString::fromLatin1(input->metaObject()->className()), theme::css(palette::red));
    input->setStyleSheet(on ? own + mark : own);
    // An invalid QVariant removes the property, so the next mark saves the sheet afresh.
    if (!on)
        input->setProperty(kOwnSheet, QVariant());
}

} // namespace

namespace form {

void setProblemLine(QWidget *input, QLabel *line) { input->setProperty(kLine, QVariant::fromValue<QObject *>(line)); }

QLabel *problemLine(const QWidget *input) { return lineOf(input); }

bool hasProblem(const QWidget *input) { return !input->property(kProblem).toString().isEmpty(); }

void showProblem(QWidget *input, const QString &message)
{
    QLabel *line = lineOf(input);
    if (!line) {
        line = putLineUnder(input);
        if (line)
            setProblemLine(input, line);
    }
    if (line) {
        line->setText(message);
        line->setVisible(true);
    }
    // Has to run before the property below is set, because hasProblem() reads that property. An
    // input already marked only gets the new message.
    if (!hasProblem(input))
        outline(input, true);
    input->setProperty(kProblem, message);
    input->setAccessibleDescription(message);
    watch(input);
}

void clearProblem(QWidget *input)
{
    if (!hasProblem(input))
        return;
    if (QLabel *line = lineOf(input))
        line->setVisible(false);
    outline(input, false);
    input->setProperty(kProblem, QVariant());
    input->setAccessibleDescription(QString());
}

void focusProblem(QWidget *input)
{
    input->setFocus(Qt::OtherFocusReason);
    // Goes through every enclosing scroll area, so an input inside nested ones is brought into
    // view in each.
    for (QWidget *p = input->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(input))
            area->ensureWidgetVisible(input, 8, 24);
    }
}

void FieldChecks::add(QWidget *input, Check check) { entries_.append({input, std::move(check)}); }

bool FieldChecks::run()
{
    QWidget *first = nullptr;
    // All checks run even after a failure, so every faulty input is marked at once. The old mark
    // is removed first, which clears inputs that have since become valid. Focus goes to the first
    // failure in the order of the add() calls.
    for (const Entry &entry : std::as_const(entries_)) {
        clearProblem(entry.input);
        if (const std::optional<QString> problem = entry.check()) {
            showProblem(entry.input, *problem);
            if (!first)
                first = entry.input;
        }
    }
    if (first)
        focusProblem(first);
    return !first;
}

} // namespace form
