#pragma once
// The page on which a company words the interface its own way, one language
// at a time: every key with its default text and a field for the company's
// text, filtered by a search, a section and "modified only", 50 a page. Typed
// texts are kept as unsaved edits and saved together (the button, Ctrl+S or
// Meta+S); one key or all keys of a language go back to the defaults. The
// data is TranslationsArea's; fields are made only for the rows shown.

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class BusyButton;
class PagingBar;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class StatusView;
class TranslationsArea;

class TranslationsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit TranslationsScreen(QWidget *parent = nullptr);

    TranslationsArea *area() const { return area_; }
    // The fields of the rows shown, by key.
    QLineEdit *fieldOf(const QString &key) const;

    QCoro::Task<> save();
    QCoro::Task<> switchLanguage(QString code);
    QCoro::Task<> resetKey(QString key);
    QCoro::Task<> resetAll();

private:
    struct Row {
        QPointer<QFrame> frame;
        QPointer<QLabel> badge;
        QPointer<QLineEdit> field;
        QPointer<QWidget> reset;
    };

    QWidget *buildPage();
    QWidget *buildHeader();
    QWidget *buildFilters();
    QWidget *buildTable();
    QWidget *buildPager();
    void present();
    void showLanguages();
    void showSections();
    void showRows();
    QFrame *makeRow(const QString &key, bool canManage);
    void markRow(const QString &key);
    void showSaveButton();
    void toast(const QString &text, bool error);

    TranslationsArea *area_;
    StatusView *status_ = nullptr;
    BusyButton *save_ = nullptr;
    QPushButton *resetAll_ = nullptr;
    QWidget *viewOnly_ = nullptr;
    QList<QPushButton *> languageTabs_;
    QLineEdit *search_ = nullptr;
    QComboBox *sections_ = nullptr;
    QCheckBox *onlyModified_ = nullptr;
    QLabel *modifiedCount_ = nullptr;
    QLabel *range_ = nullptr;
    QVBoxLayout *rowsSlot_ = nullptr;
    QWidget *rowsHolder_ = nullptr;
    QWidget *noResults_ = nullptr;
    PagingBar *pager_ = nullptr;
    QStringList shownKeys_;
    QHash<QString, Row> rows_;
};
