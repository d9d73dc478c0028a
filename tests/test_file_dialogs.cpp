// The open and save dialogs as a user works them: the toolkit's own dialog,
// driven with the keyboard, hands its answer back to the awaiting caller.
#include "await.h"
#include "file_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "ui/file_dialogs.h"
#include "ui/modal_route.h"
#include "ui/snack_bar.h"
#include "widgets/app_dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Also a column type in the test data, so it is declared as a metatype below.
enum class Ask { open, openMany, save };

// A cancelled dialog answers with an empty path; as an empty list it compares equal to the
// `QStringList{}` of the Escape rows, where a list of one empty string would not.
QStringList listOf(const QString &path) { return path.isEmpty() ? QStringList() : QStringList{path}; }

// The paths each kind of dialog hands back, none when cancelled.
QCoro::Task<QStringList> ask(Ask kind, QWidget *parent)
{
    if (kind == Ask::openMany)
        co_return co_await file_dialogs::askOpenPaths(parent, u"Attach files"_s);
    // The filter takes `.txt` as well, which the row that picks `notes.txt` relies on.
    if (kind == Ask::open) {
        const QString path = co_await file_dialogs::askOpenPath(parent, u"Attach"_s, u"CSV (*.csv *.txt)"_s);
        co_return listOf(path);
    }
    // The proposed name is a whole path here. The rows type over it, and a name typed without
    // extension is expected back with `.csv`.
    const QString path =
        co_await file_dialogs::askSavePath(parent, u"Export"_s, u"/api/v1/sample.csv"_s, u"CSV (*.csv)"_s);
    co_return listOf(path);
}

QFileDialog *shownFileDialog()
{
    // A closed dialog stays among the top-level widgets until it is deleted, so only a visible one
    // counts. Null means none is shown yet, and callers retry.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The shown dialog, active with the keyboard focus in its name field, as a user finds it.
QLineEdit *nameFieldOf(QFileDialog *dialog)
{
    // Key events need an active window, so the dialog is activated before the field is focused.
    QApplication::setActiveWindow(dialog);
    if (!QTest::qWaitForWindowActive(dialog))
        return nullptr;
    // This is the object name inside the toolkit's own dialog. Where there is no such field the
    // result is null, which the callers check before typing.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name)
        name->setFocus(Qt::OtherFocusReason);
    return name;
}

// Runs `work` from the event loop that awaits the dialog, as the user's keys arrive in the
// application: a close's deferred deletion then runs at once, not after the test is done.
template <typename Result>
test::Outcome<Result> awaitAfter(QCoro::Task<Result> task, std::function<void()> work)
{
    // The timer fires only once an event loop runs, which is the one `test::await` starts below.
    // `work` must therefore guard against widgets that have gone by then.
    QTimer::singleShot(0, qApp, std::move(work));
    return test::await(std::move(task), 5000);
}

// Looks only at the rows under the view's root, by displayed name. The result is invalid while the
// folder is still being read, so callers retry.
QModelIndex fileIndex(const QAbstractItemView *list, const QString &name)
{
    const QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, list->rootIndex());
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

QPushButton *defaultButton(const QFileDialog *dialog)
{
    // The button is found by its default state, not by its text, which changes with the UI
    // language.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->isDefault())
            return button;
    }
    return nullptr;
}

// Creates or overwrites the file with five bytes; false when it cannot be opened or written.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("name\n") > 0;
}

QByteArray contentOf(const QString &path)
{
    // The marker keeps a file that cannot be read apart from an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Gives `before` bytes, then fails, as a disk or a link does midway.
class FailingSource final : public QIODevice
{
public:
    // Open from the start, so a reader can use it at once; `before` is the number of bytes it
    // gives.
    explicit FailingSource(qint64 before) : left_(before) { open(QIODevice::ReadOnly); }
    // A sequential device has no size to ask for and no seeking, so the reader meets the failure
    // only by reading.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        // -1 reports an error; 0 would only say that no data is there at the moment.
        if (left_ == 0)
            return -1;
        // Never more than is left, so the failure comes exactly after `before` bytes, whatever
        // sizes the reader asks for.
        const qint64 n = std::min(most, left_);
        std::fill_n(data, n, 'n');
        left_ -= n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Bytes still to give; at 0 each further read fails.
    qint64 left_;
};

// A download kept in a file, as the client spools one.
RawDownload keptDownload(const QByteArray &body)
{
    // The temporary file lives as long as a copy of the download shares it. It is left open, with
    // its position at the end and the bytes not flushed, so a saver cannot simply read on from
    // there.
    RawDownload download;
    download.file = std::make_shared<QTemporaryFile>();
    if (download.file->open())
        download.file->write(body);
    return download;
}

// A download held in memory.
RawDownload heldDownload(const QByteArray &body)
{
    RawDownload download;
    download.bytes = body;
    return download;
}

// Saves the download where the save dialog answers `path`.
test::Outcome<QString> saveAt(const QString &path, const RawDownload &download)
{
    // The dialog is replaced by a function that answers at once, so no window is shown and the
    // proposed name `a.bin` plays no part in the result.
    file_dialogs::setSaveDialog([path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    test::Outcome<QString> saved = test::await(file_dialogs::saveDownloadAt(nullptr, u"Save"_s, u"a.bin"_s, download));
    // An empty function takes the scripted answer out, so that it does not answer for a later
    // test.
    file_dialogs::setSaveDialog({});
    return saved;
}

} // namespace

// Lets `Ask` be a test data column. The macro has to stand at global scope, outside the unnamed
// namespace of the enum.
Q_DECLARE_METATYPE(Ask)
class TestFileDialogs : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    // One folder serves the whole run, and files saved by one test are still there for the next,
    // so a new test needs names of its own.
    QString at(const QString &name) const { return QDir(dir_.path()).filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        for (const QString &name : {u"people.csv"_s, u"more.csv"_s, u"notes.txt"_s})
            QVERIFY(touch(at(name)));
        QVERIFY(QDir(dir_.path()).mkdir(u"folder"_s));
        // Owned by the test object, so it outlives every test that switches the language.
        new L10n(this);
    }

    // The language tests change a setting for the whole process. Run singly, a row such as `ru`
    // would leave it changed.
    void cleanupTestCase() { L10n::instance()->setLanguage(u"en"_s); }

    // What the user types into the name field, one line per Return (the last
    // line ended by `key`); relative names are taken in the dialog's folder.
    void answerReachesTheCaller_data()
    {
        // The values of each row below must follow the order and the exact types of these columns.
        QTest::addColumn<Ask>("kind");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QStringList>("expected");
        const auto path = [this](const QString &name) { return at(name); };

        QTest::newRow("open: full path, Return") << Ask::open << QStringList{path(u"people.csv"_s)} << Qt::Key_Return
                                                 << QStringList{path(u"people.csv"_s)};
        // The first Return only enters the folder and leaves the dialog open; the second line is
        // then a bare name in it. `Key_Enter` is the keypad's key, so both keys are covered.
        QTest::newRow("open: a folder first, then a name in it")
            << Ask::open << QStringList{dir_.path(), u"notes.txt"_s} << Qt::Key_Enter
            << QStringList{path(u"notes.txt"_s)};
        // A valid path is typed before Escape, so the row shows that cancelling drops it.
        QTest::newRow("open: Escape") << Ask::open << QStringList{path(u"people.csv"_s)} << Qt::Key_Escape
                                      << QStringList{};
        // Several names go into one line, each in quotes with a space between, and come back as
        // full paths in the same order.
        QTest::newRow("open many: two quoted names")
            << Ask::openMany << QStringList{dir_.path(), u"\"people.csv\" \"more.csv\""_s} << Qt::Key_Return
            << QStringList{path(u"people.csv"_s), path(u"more.csv"_s)};
        QTest::newRow("open many: one full path") << Ask::openMany << QStringList{path(u"more.csv"_s)}
                                                  << Qt::Key_Return << QStringList{path(u"more.csv"_s)};
        QTest::newRow("open many: Escape") << Ask::openMany << QStringList{path(u"more.csv"_s)} << Qt::Key_Escape
                                           << QStringList{};
        // The filter's extension is added to a name that has none: `report` comes back as
        // `report.csv`.
        QTest::newRow("save: a new name without extension")
            << Ask::save << QStringList{path(u"report"_s)} << Qt::Key_Return << QStringList{path(u"report.csv"_s)};
        // `folder` was made in `initTestCase`; the file in it need not exist.
        QTest::newRow("save: into a folder") << Ask::save << QStringList{path(u"folder/list.csv"_s)}
                                             << Qt::Key_Return << QStringList{path(u"folder/list.csv"_s)};
        QTest::newRow("save: Escape") << Ask::save << QStringList{path(u"report"_s)} << Qt::Key_Escape
                                      << QStringList{};
    }

    void answerReachesTheCaller()
    {
        QFETCH(Ask, kind);
        QFETCH(QStringList, typed);
        QFETCH(Qt::Key, key);
        QFETCH(QStringList, expected);

        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The coroutine starts at once and stops at the open dialog, so the test can look at the
        // dialog before it awaits the answer.
        QCoro::Task<QStringList> answer = ask(kind, &window);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownFileDialog()));
        // The dialog must belong to the window that asked.
        QCOMPARE(dialog->parentWidget(), &window);
        // The closing key can delete the dialog while the typing still runs, so the field is
        // watched by a `QPointer`.
        QPointer<QLineEdit> name = nameFieldOf(dialog);
        QVERIFY(name);
        const test::Outcome<QStringList> outcome = awaitAfter(std::move(answer), [name, typed, key] {
            // Return ends each line but the last, which takes the row's key. With two lines, `i` 0
            // sends Return and `i` 1 sends `key`. The loop stops if the field has gone.
            for (qsizetype i = 0; name && i < typed.size(); ++i) {
                // Typing then replaces the proposed name or the line before it, instead of adding
                // to it.
                name->selectAll();
                QTest::keyClicks(name, typed.at(i));
                QTest::keyClick(name, i + 1 < typed.size() ? Qt::Key_Return : key);
            }
        });
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, expected);
        QTRY_VERIFY(!shownFileDialog());
    }

    // After a real dialog, answered or cancelled, the window it came from still
    // works: a confirmation opened in it takes a click, and the next one Escape.
    void windowStillWorksAfterADialog_data()
    {
        QTest::addColumn<Ask>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("open, chosen") << Ask::open << at(u"people.csv"_s) << Qt::Key_Return;
        QTest::newRow("open, cancelled") << Ask::open << at(u"people.csv"_s) << Qt::Key_Escape;
        QTest::newRow("save, chosen") << Ask::save << at(u"saved.csv"_s) << Qt::Key_Return;
        QTest::newRow("save, cancelled") << Ask::save << at(u"saved.csv"_s) << Qt::Key_Escape;
    }

    void windowStillWorksAfterADialog()
    {
        QFETCH(Ask, kind);
        QFETCH(QString, typed);
        QFETCH(Qt::Key, key);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        // The window is active before the dialog opens, so the test can tell whether it gets its
        // input back afterwards.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCoro::Task<QStringList> answer = ask(kind, &window);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownFileDialog()));
        QPointer<QLineEdit> name = nameFieldOf(dialog);
        QVERIFY(name);
        const test::Outcome<QStringList> outcome = awaitAfter(std::move(answer), [name, typed, key] {
            if (!name)
                return;
            name->selectAll();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, key);
        });
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        // A dialog still on screen would block the window and spoil the clicks below.
        QTRY_VERIFY(!shownFileDialog());

        // The click comes first, then Escape; both must answer false.
        for (const bool byKey : {false, true}) {
            bool answered = false;
            test::Outcome<bool> confirmed = awaitAfter(
                app_dialog::showAppConfirm(&window, u"Discard the import?"_s, u"Discard"_s),
                [&window, byKey, &answered] {
                    // The confirmation lives inside the window, not in a top-level one of its own,
                    // so it is found as a child. If it is missing, nothing answers it and the
                    // await fails on its time limit.
                    auto *cancel = window.findChild<QAbstractButton *>(u"appDialogCancel"_s);
                    if (!cancel)
                        return;
                    answered = true;
                    // Through the window, as the platform delivers them: a blocked window drops both.
                    if (byKey) {
                        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
                    } else {
                        // The click goes to the window, so the button's centre has to be in the
                        // window's coordinates.
                        const QPoint centre = cancel->mapTo(&window, cancel->rect().center());
                        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
                    }
                });
            QVERIFY2(confirmed.ok(), qPrintable(QString(byKey ? u"Escape: "_s : u"click: "_s) + confirmed.failure()));
            // Shows that the answer came from this input and not from a dialog that ended by
            // itself.
            QVERIFY(answered);
            QCOMPARE(*confirmed.value, false);
            // The old route must be gone before the next round, or its cancel button could be
            // found in place of the new one.
            QTRY_VERIFY(!window.findChild<ModalRoute *>());
        }
    }

    // A file chosen in the list by a double click, or by a click and the open button.
    void fileChosenInTheList_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double click") << true;
        QTest::newRow("click and open") << false;
    }

    void fileChosenInTheList()
    {
        QFETCH(bool, doubleClick);
        QWidget window;
        window.show();
        QCoro::Task<QStringList> answer = ask(Ask::open, &window);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownFileDialog()));
        QVERIFY(nameFieldOf(dialog));
        // The dialog may open in another folder, so it is sent to the one with the test files.
        dialog->setDirectory(dir_.path());
        QPointer<QAbstractItemView> list = dialog->findChild<QAbstractItemView *>(u"listView"_s);
        QVERIFY(list);
        // The folder is read in the background, so the row appears after a while.
        QTRY_VERIFY(fileIndex(list, u"people.csv"_s).isValid());
        QPointer<QPushButton> open = defaultButton(dialog);
        QVERIFY(open);
        const test::Outcome<QStringList> outcome = awaitAfter(std::move(answer), [list, open, doubleClick] {
            // The index is looked up again at the time of the click, since an earlier one may no
            // longer fit the model. `visualRect` is in viewport coordinates, which is why the
            // clicks go to the viewport.
            const QPoint at = list->visualRect(fileIndex(list, u"people.csv"_s)).center();
            // This click selects the file. The open button needs that selection; a double click
            // follows on from it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            if (doubleClick)
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(open, Qt::LeftButton);
        });
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, QStringList{at(u"people.csv"_s)});
    }

    void savedBytesAreOnDisk()
    {
        QWidget window;
        window.show();
        // The proposal is a whole address, of which only the last part may appear in the name
        // field.
        QCoro::Task<bool> saved =
            file_dialogs::saveBytes(&window, u"Download"_s, u"https://files.example/a/sample.csv"_s, "a;b\n1;2\n");
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownFileDialog()));
        QPointer<QLineEdit> name = nameFieldOf(dialog);
        QVERIFY(name);
        QCOMPARE(name->text(), u"sample.csv"_s);   // the proposed base name
        // Typed without extension; the file is then looked for as `sample.csv`.
        const QString typed = at(u"sample"_s);
        const test::Outcome<bool> outcome = awaitAfter(std::move(saved), [name, typed] {
            name->selectAll();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QVERIFY(*outcome.value);
        // Read back through a separate `QFile`, so the check rests on what reached the disk.
        QFile file(at(u"sample.csv"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("a;b\n1;2\n"));
    }

    // A download kept in a file is saved over the file the user chose to
    // replace, and no copy stays behind in the cache.
    void keptDownloadIsMovedIntoPlace()
    {
        const QString target = at(u"recording.mp3"_s);
        // The target exists beforehand, so the save has to replace it.
        QVERIFY(file_dialogs::writeAll(target, "older"));
        RawDownload download;
        download.file = std::make_shared<QTemporaryFile>();
        QVERIFY(download.file->open());
        download.file->write("the whole recording");
        // The name is taken while the file is there, for the check at the end that nothing is left
        // under it.
        const QString spooled = download.file->fileName();
        file_dialogs::setSaveDialog([target](QWidget *, const QString &, const QString &, const QString &) { return target; });
        const auto saved = test::await(file_dialogs::saveDownloadAt(nullptr, u"Save"_s, u"a.mp3"_s, download));
        file_dialogs::setSaveDialog({});
        QVERIFY2(saved.ok(), qPrintable(saved.failure()));
        QCOMPARE(*saved.value, target);
        // Gives up this test's share of the temporary file, which is removed with its last owner.
        // Checked earlier, the file could still be there by right.
        download.file.reset();
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the whole recording"));
        QVERIFY(!QFile::exists(spooled));
    }

    // A save that fails before it is whole leaves the file it was to replace as
    // it was, and nothing of its own beside it.
    void aFailedSaveKeepsTheOldFile_data()
    {
        // True saves a download whose file has vanished; false feeds the writer a source that
        // breaks off.
        QTest::addColumn<bool>("kept");
        QTest::newRow("the source fails midway") << false;
        QTest::newRow("the kept download is gone") << true;
    }
    void aFailedSaveKeepsTheOldFile()
    {
        QFETCH(bool, kept);
        QTemporaryDir folder;
        const QString target = QDir(folder.path()).filePath(u"recording.mp3"_s);
        QVERIFY(file_dialogs::writeAll(target, "older"));
        if (kept) {
            const RawDownload download = keptDownload("the whole recording");
            // Only the name on disk goes; the download still holds its `QTemporaryFile`, so the
            // save finds out by itself.
            QVERIFY(QFile::remove(download.file->fileName()));
            const test::Outcome<QString> saved = saveAt(target, download);
            QVERIFY(!saved.ok());
            // The failure has to arrive in `otherError`, not merely as a missing value.
            QVERIFY2(saved.otherError, qPrintable(saved.failure()));
        } else {
            // The source gives 614400 bytes before it fails, so the writer already has data in
            // hand when the error comes.
            FailingSource source(600 * 1024);
            QVERIFY(!file_dialogs::writeAllFrom(target, source));
        }
        QCOMPARE(contentOf(target), QByteArray("older"));
        // Hidden files are listed too, since a half-written file may have a name that starts with
        // a dot.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"recording.mp3"_s});
    }

#ifdef Q_OS_UNIX
    // A saved file takes the mode the user gives new files (the umask), as
    // every other program's do, whether the download was held in memory or
    // kept in a file; a file it replaces keeps its own.
    void savedFilesTakeTheUsualMode_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("existing");   // the mode of the file replaced; 0 for none
        QTest::addColumn<int>("mode");
        for (const bool kept : {false, true}) {
            const QString way = kept ? u"kept in a file"_s : u"in memory"_s;
            // A new file starts from 0666 less the umask: 022 leaves 0644 and 077 leaves 0600. In
            // the third row the replaced file's 0640 must stay, although 022 would give a new file
            // 0644.
            QTest::newRow(qPrintable(way + u", shared"_s)) << kept << 022 << 0 << 0644;
            QTest::newRow(qPrintable(way + u", private"_s)) << kept << 077 << 0 << 0600;
            QTest::newRow(qPrintable(way + u", over a group file"_s)) << kept << 022 << 0640 << 0640;
        }
    }
    void savedFilesTakeTheUsualMode()
    {
        QFETCH(bool, kept);
        // This local hides the system call of the same name, so the calls below need the `::`.
        QFETCH(int, umask);
        QFETCH(int, existing);
        QFETCH(int, mode);
        QTemporaryDir folder;
        const QString target = QDir(folder.path()).filePath(u"clip.mp4"_s);
        if (existing) {
            QVERIFY(touch(target));
            // `chmod` is not subject to the umask, so the old file has exactly the mode of the
            // row.
            QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(existing)) == 0);
        }
        // The umask belongs to the whole process. It is put back right after the save and before
        // the checks, because a failed check leaves the function at once.
        const mode_t before = ::umask(mode_t(umask));
        // A `QTemporaryFile` is private to its owner (0600), so a kept download moved as it is
        // would miss the expected 0644.
        const test::Outcome<QString> saved = saveAt(target, kept ? keptDownload("frames") : heldDownload("frames"));
        ::umask(before);
        QVERIFY2(saved.ok(), qPrintable(saved.failure()));
        QCOMPARE(contentOf(target), QByteArray("frames"));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &status), 0);
        // The mask drops the file type bits and leaves only the permissions.
        QCOMPARE(int(status.st_mode & 0777), mode);
    }
#endif

    // A pipe, a device or a folder handed back by a dialog is left out at
    // once and the user told why; the regular files picked with it stay.
    void onlyRegularFilesArePicked_data() { test::notAFileRows(); }
    void onlyRegularFilesArePicked()
    {
        QFETCH(test::NotAFile, kind);
        // A folder of its own keeps the odd entry out of the one the other tests share.
        QTemporaryDir elsewhere;
        const QString odd = test::notAFile(elsewhere, kind);
        if (odd.isEmpty())
            QSKIP("the platform has none");
        QWidget window;
        window.show();
        const QString regular = at(u"people.csv"_s);
        // The odd path comes first, so the regular file must survive an entry that was refused
        // before it.
        file_dialogs::setOpenFilesDialog([=](QWidget *, const QString &, const QString &) { return QStringList{odd, regular}; });
        const auto picked = test::await(file_dialogs::askOpenPaths(&window, u"Attach files"_s));
        file_dialogs::setOpenFilesDialog({});
        QVERIFY2(picked.ok(), qPrintable(picked.failure()));
        QCOMPARE(*picked.value, QStringList{regular});
        const SnackBar *bar = SnackBar::current(&window);
        // With no bar shown the text is empty, and the comparison fails instead of reading through
        // null.
        QCOMPARE(bar ? bar->message() : QString(),
                 i18n::trv(u"common.notAFile"_s, {{u"name"_s, QFileInfo(odd).fileName()}}));
        QVERIFY(!file_dialogs::isOwnFile(odd));
    }

    // The toolkit's texts come in the UI language where the toolkit has them, and go
    // back to English for one it has none for.
    void labelsFollowTheUiLanguage_data()
    {
        // The order of the rows matters: `hy` follows `ru` and `en` follows `es`, so a translation
        // left over from the row before would show.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("translated");
        QTest::newRow("ru") << u"ru"_s << true;
        QTest::newRow("hy, after ru") << u"hy"_s << false;
        QTest::newRow("es") << u"es"_s << true;
        QTest::newRow("en, after es") << u"en"_s << false;
    }

    void labelsFollowTheUiLanguage()
    {
        QFETCH(QString, code);
        QFETCH(bool, translated);
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Only the rows that expect a translation depend on the toolkit's file, `qtbase_ru.qm` for
        // `ru`; the English ones run anywhere.
        if (translated && !QFile::exists(folder + u"/qtbase_"_s + code + u".qm"_s))
            QSKIP("the toolkit's translations are not installed");
        // Set before the dialog is built, so its buttons get their texts in this language.
        L10n::instance()->setLanguage(code);
        QWidget window;
        window.show();
        QCoro::Task<QStringList> answer = ask(Ask::open, &window);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownFileDialog()));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons && buttons->button(QDialogButtonBox::Cancel));
        // The `&` marks the shortcut letter; left in, `&Cancel` would differ from `Cancel` and
        // pass as a translation.
        const QString cancel = buttons->button(QDialogButtonBox::Cancel)->text().remove(u'&');
        QCOMPARE(cancel != u"Cancel"_s, translated);
        // An empty label also differs from `Cancel`, so the comparison above would take it for
        // translated.
        QVERIFY(!cancel.isEmpty());
        // Nothing is chosen; the dialog is closed only so that the coroutine can finish before the
        // window goes.
        const test::Outcome<QStringList> outcome = awaitAfter(std::move(answer), [dialog = QPointer(dialog)] {
            if (dialog)
                dialog->reject();
        });
        QVERIFY(outcome.ok());
    }
};

KELO_TEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
