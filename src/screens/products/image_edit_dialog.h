#pragma once
// The AI edit of one or several pictures of the product form. Each picture is
// sent with the instruction; the edited copy replaces the entry's address in
// place (the form shows and saves it). Three requests run at most at a time
// over one queue; a lack of credits stops the queue. Results that arrive after
// the dialog closed still rewrite their entries, but start no further picture.

#include "screens/products/product_gallery.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class NetworkImage;

enum class IeStatus { idle, queued, running, done, error };

struct IeItem {
    GalleryEntry entry;
    std::optional<QString> preEdit{};   // the address before the first edit here
    IeStatus status = IeStatus::idle;
    std::optional<QString> error{};
    double credits = 0;

    QString url() const;
};
using IeItemPtr = std::shared_ptr<IeItem>;

struct IeBatch;

class ImageEditDialog final : public QWidget
{
    Q_OBJECT
public:
    ImageEditDialog(QList<GalleryEntry> entries, std::function<void()> changed, QWidget *parent = nullptr);
    ~ImageEditDialog() override;

    // The credits of a run: rounded to cents, at least one digit after the point.
    static QString creditsText(double credits);

    const QList<IeItemPtr> &items() const { return items_; }
    bool isRunning() const { return running_; }
    QString statusText() const { return status_; }
    int current() const { return current_; }

private:
    QCoro::Task<> run(std::optional<QList<IeItemPtr>> only);
    void stopQueue();
    void revert();
    void revertAll();
    bool revertItem(const IeItemPtr &item);
    void retryFailed();
    void finish(const IeBatch &batch);
    void setStatus(QString text, bool err = false, bool ok = false, bool retry = false);
    bool isBatch() const { return items_.size() > 1; }
    IeItemPtr cur() const;
    void refresh();
    QWidget *thumb(int index);

    friend struct IeBatch;

    std::function<void()> changed_;
    QList<IeItemPtr> items_;
    std::shared_ptr<IeBatch> batch_;
    int current_ = 0;
    bool running_ = false;
    bool showBefore_ = false;
    QString status_;
    bool ok_ = false;
    bool error_ = false;
    bool retry_ = false;

    QHBoxLayout *thumbs_ = nullptr;
    QWidget *strip_ = nullptr;
    NetworkImage *preview_ = nullptr;
    QWidget *overlay_ = nullptr;
    QWidget *toggle_ = nullptr;
    QPushButton *before_ = nullptr;
    QPushButton *after_ = nullptr;
    QWidget *progressRow_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QLabel *progressText_ = nullptr;
    QLabel *statusLabel_ = nullptr;
    QPushButton *retryLink_ = nullptr;
    QPlainTextEdit *prompt_ = nullptr;
    QPushButton *revert_ = nullptr;
    QPushButton *revertAll_ = nullptr;
    QPushButton *stop_ = nullptr;
    QPushButton *close_ = nullptr;
    QPushButton *run_ = nullptr;
};
