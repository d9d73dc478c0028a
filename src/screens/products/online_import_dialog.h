#pragma once
// A new product from a marketplace listing: the user types the listing's
// address or number, the page loads in a web view that stays hidden unless the
// page needs the user (a bot check, or nothing readable after a while), the
// page is read every poll until it shows a listing, and on confirmation the
// pictures move to our server and the route closes with the product prefill.

#include "services/olzar_import.h"

#include <QCoroTask>
#include <QMetaType>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

Q_DECLARE_METATYPE(ProductPrefill)

namespace online_import {

// The marketplace page as the dialog uses it. The real one is a web view of
// the engine module; tests give one they script.
class ListingPage
{
public:
    virtual ~ListingPage() = default;
    // The view to show when the page needs the user; none when there is none.
    virtual QWidget *widget() = 0;
    // When a script may run in a newly loaded address: at once (in whatever the
    // page shows meanwhile), or only once that address has loaded.
    enum class Scripts { anyTime, afterLoad };
    // Starts loading `url`; false when the page refuses it.
    virtual bool load(const QUrl &url, Scripts scripts) = 0;
    // The value of `script` run in the page: invalid when it failed or could not run.
    virtual QCoro::Task<QVariant> run(QString script) = 0;
};

// Makes a page: none when the web engine is not there; throws, with a message
// for the user, when it cannot be set up.
using PageFactory = std::function<std::unique_ptr<ListingPage>()>;
// The page of the engine module (the default factory).
std::unique_ptr<ListingPage> enginePage();

struct Timing {
    int pollMs = 1500;           // between two reads of the page
    int grabTries = 30;          // reads of a picture loaded in the view
    int grabIntervalMs = 500;    // before each of them
    std::function<qint64()> clockMs;   // milliseconds since the epoch; none: the system clock
};

// For tests: the pages and the timing of the dialogs opened afterwards; an
// empty factory, or a default Timing, restores the real ones.
void setPageFactory(PageFactory factory);
void setTiming(Timing timing);

// A listing's price as the preview shows it: "—" without one, two decimals
// only when it has a fraction, then a blank and the currency.
QString priceText(const OnlineListing &listing);

} // namespace online_import

class OnlineImportDialog final : public QWidget
{
    Q_OBJECT
public:
    enum class Stage { input, loading, preview, transferring };
    Q_ENUM(Stage)

    explicit OnlineImportDialog(QWidget *parent = nullptr);
    ~OnlineImportDialog() override;

    Stage stage() const { return stage_; }
    bool pageShown() const { return showPage_; }
    bool hasPage() const { return page_ != nullptr; }

private:
    QWidget *buildInput();
    QWidget *buildLoading();
    QWidget *buildTransfer();
    QCoro::Task<> start();
    QCoro::Task<> tryExtract();
    QCoro::Task<> confirm();
    QCoro::Task<QList<Json>> transferViaWebview(OnlineListing listing);
    QCoro::Task<std::optional<QString>> grabImage(QString url);
    QCoro::Task<std::pair<Json, QStringList>> mapAttributes(QList<ListingAttr> attrs);
    void setStage(Stage stage, std::optional<QString> error = std::nullopt);
    void dropPage();
    void render();
    void renderPreview();
    void renderProgress();
    qint64 now() const;
    qint64 secondsSinceStart() const;

    Stage stage_ = Stage::input;
    std::optional<QString> error_;
    std::unique_ptr<online_import::ListingPage> page_;
    QTimer poll_;
    std::optional<qint64> startedAt_;
    std::optional<OnlineListing> listing_;
    int done_ = 0;
    int total_ = 0;
    bool imageFailed_ = false;
    bool showPage_ = false;
    online_import::Timing timing_;

    QLineEdit *url_ = nullptr;
    QWidget *inputPanel_ = nullptr;
    QWidget *loadingPanel_ = nullptr;
    QLabel *loadingText_ = nullptr;
    QWidget *pageFrame_ = nullptr;
    QVBoxLayout *pageSlot_ = nullptr;
    QWidget *previewPanel_ = nullptr;
    QVBoxLayout *previewRows_ = nullptr;
    QWidget *transferPanel_ = nullptr;
    QLabel *transferText_ = nullptr;
    QProgressBar *transferBar_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *load_ = nullptr;
    QPushButton *continue_ = nullptr;
};
