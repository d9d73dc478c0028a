#pragma once
// The page that imports contacts of one type from a CSV file: the instructions
// with the sample file, choosing and processing the file, the review of the
// rows read from it with their selection and editing, and the one request
// that creates the selected contacts.

#include "screens/contacts/csv_import_reader.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ElidedLabel;
class ProgressSpinner;
class QBoxLayout;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;
template <typename T>
class QFutureWatcher;

class ContactsImportCsvScreen final : public QWidget
{
    Q_OBJECT
public:
    // `contactType` is "lead" or "customer".
    explicit ContactsImportCsvScreen(QString contactType, QWidget *parent = nullptr);
    ~ContactsImportCsvScreen() override;

    bool isLead() const { return contactType_ == u"lead"; }
    const QList<csv_import::ImportRow> &rows() const { return rows_; }
    // Indices into rows(), in the order they were marked.
    const QList<int> &selected() const { return selected_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct ChosenFile {
        QString name;
        QByteArray content;
    };

    QWidget *buildAppBar();
    QFrame *card(QWidget *child);
    QWidget *instructionsCard();
    QWidget *uploadCard();
    QWidget *warningBanner();
    QWidget *resultsCard();

    QCoro::Task<> loadCfDefs();
    QCoro::Task<> pickFile();
    void clearFile();
    void process();
    void readInBackground();
    void finishReading(QFutureWatcher<csv_import::ReadResult> *watcher);
    void stopReading();
    void takeResult(const csv_import::ReadResult &result);
    QCoro::Task<> downloadSample();
    void showSampleText(const QString &text);
    void toggleRow(int index);
    void toggleAll();
    QCoro::Task<> editRow(int index);
    QCoro::Task<> importSelected();

    void updateView();
    void updateInstructions();
    void rowsChanged();

    QString contactType_;
    QList<CustomFieldDef> cfDefs_;
    std::optional<ChosenFile> file_;
    QList<csv_import::ImportRow> rows_;
    QList<int> selected_;
    bool processing_ = false;
    bool importing_ = false;
    bool encodingWarning_ = false;
    bool editing_ = false;
    quint64 picks_ = 0;   // the files picked, or cleared; only the latest is taken in

    QBoxLayout *cardsRow_ = nullptr;
    QWidget *chips_ = nullptr;
    QToolButton *dropZone_ = nullptr;
    QWidget *fileRow_ = nullptr;
    ElidedLabel *fileName_ = nullptr;
    QPushButton *processButton_ = nullptr;
    QProgressBar *progress_ = nullptr;
    // The reading of a large file on a worker thread, while it runs.
    QPointer<QFutureWatcher<csv_import::ReadResult>> reading_;
    QWidget *banner_ = nullptr;
    QWidget *results_ = nullptr;
    QLabel *summary_ = nullptr;
    QPushButton *importButton_ = nullptr;
    ProgressSpinner *importSpinner_ = nullptr;
    QTableView *table_ = nullptr;
    class RowsModel;
    RowsModel *model_ = nullptr;
};

namespace contacts_import_csv {

// Opens the import page over the window of `context` for "lead" or
// "customer"; true once contacts were imported, false when the page was left.
QCoro::Task<bool> open(QWidget *context, QString contactType);

} // namespace contacts_import_csv
