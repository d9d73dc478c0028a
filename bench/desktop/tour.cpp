// The client with a driver that takes one command a line on its standard input
// and answers one line on its standard output, so that bench/desktop_figures can
// sign in, open pages and dialogs, and measure the process from outside between
// the commands. Between commands the driver runs nothing.
//
//   signin EMAIL PASSWORD      ok
//   cards off|on               ok   (off: every call card is closed as it shows)
//   visit PAGE                 <ms until the page settled> <longest event-loop stall ms>
//   productform N [escape]     <median ms from the click to the settled form> (opens the
//                              new-product form N times, closed by its cancel button or Escape)
//   assistant N                <median ms from the click to the open assistant>
//   import                     <web views left> (loads the demo listing in the import dialog,
//                              then cancels it)
//   shot FILE                  ok   (a picture of the active window, for a look at what was measured)
//   quit
//
// A page or dialog has settled once no spinner has shown for 400 ms.

#include "app/bootstrap.h"
#include "ui/progress_spinner.h"
#include "utils/detached.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

QWidget *shown(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

QWidget *shownOfClass(const char *className)
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->inherits(className) && w->isVisible())
            return w;
    }
    return nullptr;
}

// The dialog a widget is shown in: a route is a QDialog inside the main
// window, so it is not the widget's window().
QDialog *dialogAround(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(w))
            return dialog;
    }
    return nullptr;
}

bool busy() { return shownOfClass(ProgressSpinner::staticMetaObject.className()) != nullptr; }

QCoro::Task<bool> until(std::function<bool()> done, std::chrono::milliseconds limit = 20s)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

struct Settled {
    qint64 ms = 0;      // until the first look with no spinner after the last one with
    qint64 stall = 0;   // the longest the event loop kept the driver waiting
};

QCoro::Task<Settled> settle(QElapsedTimer clock)
{
    Settled out;
    qint64 last = clock.elapsed();
    qint64 lastBusy = -1;
    bool calm = false;
    while (clock.elapsed() < 20000) {
        co_await QCoro::sleepFor(5ms);
        const qint64 now = clock.elapsed();
        out.stall = std::max(out.stall, now - last);
        last = now;
        if (busy()) {
            lastBusy = now;
            calm = false;
        } else if (!calm) {
            calm = true;
            out.ms = now;
        }
        if (calm && now - out.ms >= 400)
            break;
    }
    co_return out;
}

qint64 median(QList<qint64> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void answer(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void clickShown(const QString &name)
{
    if (auto *button = qobject_cast<QAbstractButton *>(shown(name)))
        button->click();
}

class Tour final : public QObject
{
public:
    explicit Tour(QObject *parent) : QObject(parent), input_(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&input_, &QSocketNotifier::activated, this, &Tour::readInput);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A call card is built anew for every change: close it once it is on screen.
        if (closeCards_ && event->type() == QEvent::ChildAdded && watched->objectName() == u"activeCallOverlay")
            QTimer::singleShot(0, this, [] { clickShown(QStringLiteral("activeCallClose")); });
        return false;
    }

private:
    void readInput()
    {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input_.setEnabled(false);
            QApplication::quit();
            return;
        }
        pending_.append(chunk, int(n));
        int end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            const QStringList words = QString::fromUtf8(pending_.left(end)).split(u' ', Qt::SkipEmptyParts);
            pending_.remove(0, end + 1);
            if (!words.isEmpty())
                utils::detached(run(words), "tour command");
        }
    }

    QCoro::Task<> run(QStringList words)
    {
        const QString command = words.takeFirst();
        if (command == u"signin" && words.size() == 2)
            co_await signIn(words.at(0), words.at(1));
        else if (command == u"cards" && words.size() == 1)
            cards(words.at(0) == u"off");
        else if (command == u"visit" && words.size() == 1)
            co_await visit(words.at(0));
        else if (command == u"productform" && (words.size() == 1 || words.size() == 2))
            co_await productForm(words.at(0).toInt(), words.value(1) == u"escape");
        else if (command == u"assistant" && words.size() == 1)
            co_await assistant(words.at(0).toInt());
        else if (command == u"import")
            co_await import();
        else if (command == u"shot" && words.size() == 1)
            shot(words.at(0));
        else if (command == u"quit")
            QApplication::quit();
        else
            answer(QStringLiteral("error unknown command"));
    }

    QCoro::Task<> signIn(QString email, QString password)
    {
        if (!co_await until([] { return shown(QStringLiteral("loginSubmit")) != nullptr; })) {
            answer(QStringLiteral("error no login window"));
            co_return;
        }
        for (const auto &[name, text] : {std::pair{QStringLiteral("loginEmail"), email},
                                         std::pair{QStringLiteral("loginPassword"), password}}) {
            QWidget *field = shown(name);
            auto *edit = qobject_cast<QLineEdit *>(field);
            if (!edit && field)
                edit = field->findChild<QLineEdit *>();
            if (edit)
                edit->setText(text);
        }
        clickShown(QStringLiteral("loginSubmit"));
        if (!co_await until([] { return shown(QStringLiteral("appShell")) != nullptr; })) {
            answer(QStringLiteral("error not signed in"));
            co_return;
        }
        co_await settle(started());
        answer(QStringLiteral("ok"));
    }

    void cards(bool off)
    {
        closeCards_ = off;
        if (QWidget *overlay = findByName(QStringLiteral("activeCallOverlay"))) {
            overlay->removeEventFilter(this);
            if (off)
                overlay->installEventFilter(this);
        }
        if (off)
            clickShown(QStringLiteral("activeCallClose"));
        answer(QStringLiteral("ok"));
    }

    QCoro::Task<> visit(QString page)
    {
        QWidget *shell = shown(QStringLiteral("appShell"));
        if (!shell) {
            answer(QStringLiteral("error not signed in"));
            co_return;
        }
        QElapsedTimer clock = started();
        QMetaObject::invokeMethod(shell, "openPage", Q_ARG(QString, page));
        const Settled settled = co_await settle(clock);
        answer(QString::number(settled.ms) + u' ' + QString::number(settled.stall));
    }

    QCoro::Task<> productForm(int times, bool escape)
    {
        QList<qint64> took;
        for (int i = 0; i < times; ++i) {
            QElapsedTimer clock = started();
            clickShown(QStringLiteral("productsFab"));
            QWidget *form = nullptr;
            if (!co_await until([&form] { return (form = shownOfClass("ProductFormScreen")) != nullptr; })) {
                answer(QStringLiteral("error no product form"));
                co_return;
            }
            took.append((co_await settle(clock)).ms);
            // Cancelled as a person does: its cancel button.
            const QPointer dialog = dialogAround(form);
            QAbstractButton *cancel = nullptr;
            for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
                if (b->objectName().endsWith(u"Cancel") && b->isVisible())
                    cancel = b;
            }
            if (escape && dialog) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(dialog, &press);
            } else if (cancel) {
                cancel->click();
            } else if (dialog) {
                dialog->reject();
            }
            if (!co_await until([&dialog] { return !dialog || !dialog->isVisible(); })) {
                answer(QStringLiteral("error the product form stays"));
                co_return;
            }
            // What the closed form left to delete later goes now.
            co_await QCoro::sleepFor(20ms);
        }
        answer(QString::number(median(took)));
    }

    QCoro::Task<> assistant(int times)
    {
        QList<qint64> took;
        for (int i = 0; i < times; ++i) {
            QElapsedTimer clock = started();
            clickShown(QStringLiteral("aiChatToggle"));
            if (!co_await until([] { return shown(QStringLiteral("aiChatWindow")) != nullptr; })) {
                answer(QStringLiteral("error no assistant"));
                co_return;
            }
            took.append((co_await settle(clock)).ms);
            clickShown(QStringLiteral("aiChatClose"));
            co_await until([] { return shown(QStringLiteral("aiChatWindow")) == nullptr; });
        }
        answer(QString::number(median(took)));
    }

    QCoro::Task<> import()
    {
        clickShown(QStringLiteral("productsImport"));
        QLineEdit *url = nullptr;
        if (!co_await until([&url] { return (url = qobject_cast<QLineEdit *>(shown(QStringLiteral("oimpUrl")))); })) {
            answer(QStringLiteral("error no import dialog"));
            co_return;
        }
        url->setText(qEnvironmentVariable("KELO_OLZAR_ORIGIN") + QStringLiteral("/item/1001"));
        clickShown(QStringLiteral("oimpLoad"));
        // The engine has the page for a while, then the dialog is cancelled.
        co_await QCoro::sleepFor(8s);
        if (const QString file = qEnvironmentVariable("KELO_TOUR_IMPORT_SHOT"); !file.isEmpty())
            url->window()->grab().save(file);
        // Cancelled as a person does: its cancel button.
        const QPointer dialog = dialogAround(url);
        clickShown(QStringLiteral("oimpCancel"));
        co_await until([&dialog] { return !dialog; }, 5s);
        // What the closed dialog left to delete later goes now.
        co_await QCoro::sleepFor(20ms);
        const auto widgets = QApplication::allWidgets();
        const auto views = std::count_if(widgets.cbegin(), widgets.cend(),
                                         [](const QWidget *w) { return w->inherits("QWebEngineView"); });
        answer(QString::number(views));
    }

    static void shot(const QString &file)
    {
        QWidget *window = QApplication::activeWindow();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!window && w->isVisible())
                window = w;
        }
        answer(window && window->grab().save(file) ? QStringLiteral("ok") : QStringLiteral("error no picture"));
    }

    static QElapsedTimer started()
    {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }

    static QWidget *findByName(const QString &name)
    {
        for (QWidget *w : QApplication::allWidgets()) {
            if (w->objectName() == name)
                return w;
        }
        return nullptr;
    }

    QSocketNotifier input_;
    QByteArray pending_;
    bool closeCards_ = false;
};

void startTour() { new Tour(qApp); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startTour)

int main(int argc, char *argv[])
{
    return app::run(argc, argv);
}
