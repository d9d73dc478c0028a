#pragma once
// The page editor's data: the company's global style, the product categories
// and the site's address, loaded together with the page being edited (a
// failure of the first three counts as none; a failed page load leaves the
// editor with nothing it may save), the page's last saved version and its
// restore, the page's save, its publishing before it opens in the browser,
// the global style's own save, the media chosen for the assistant with their
// instructions, and the assistant's job, waited for a poll at a time until it
// ends, fails or runs out of time.

#include "models/page_editor.h"
#include "models/website.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class PageEditorArea final : public QObject
{
    Q_OBJECT
public:
    // The wait between job queries, and how long and how often a job is asked after.
    struct Timings {
        std::chrono::milliseconds pollGap{2000};
        std::chrono::milliseconds patience{600000};
        int maxPolls = 300;
    };

    // What an AI job ended with: its result, the failure's text, or neither
    // because it did not end in time (or the editor went).
    struct AiOutcome {
        std::optional<AiResult> result;
        std::optional<QString> failure;
        bool timedOut = false;
    };

    // `pageId` none: a new page.
    explicit PageEditorArea(std::optional<qint64> pageId, QObject *parent = nullptr);
    PageEditorArea(std::optional<qint64> pageId, Timings timings, QObject *parent = nullptr);

    // The start-up load; again after it failed.
    void start();
    QCoro::Task<> load();
    bool isLoading() const { return loads_.isRunning(); }
    // Why the page could not be loaded; while set nothing may be saved.
    const std::optional<QString> &loadError() const { return loadError_; }
    // True once a start-up load succeeded.
    bool isReady() const { return ready_; }

    const std::optional<qint64> &pageId() const { return pageId_; }
    const GlobalStyle &style() const { return style_; }
    const QList<ProductCategoryChoice> &productCategories() const { return categories_; }
    const std::optional<WebsiteAddress> &domain() const { return domain_; }
    // The page as last loaded or restored; none for a new page.
    const std::optional<PageDetail> &page() const { return page_; }
    // The last saved version, once its label came.
    const std::optional<QString> &versionLabel() const { return versionLabel_; }

    bool isSaving() const { return saving_; }
    bool isSavingStyle() const { return savingStyle_; }
    // A new page is being made for the assistant.
    bool isCreating() const { return creating_; }
    bool isGenerating() const { return generating_; }
    // The seconds the running job reported last; none before its first report.
    const std::optional<qint64> &aiElapsed() const { return aiElapsed_; }
    // An AI result is in the fields and was not saved yet.
    bool aiResultUnsaved() const { return aiResultUnsaved_; }
    // A page was made on the server for the assistant, saved or not.
    bool madePage() const { return madePage_; }

    // The media chosen for the assistant (id text -> file record) and the
    // instructions for them (type and category -> text), in the order given;
    // the picker changes them in place.
    Json &mediaSelection() { return selection_; }
    Json &mediaPrompts() { return prompts_; }
    int selectedCount() const { return int(selection_.size()); }
    QString mediaSummary() const { return website::mediaSummary(selection_, prompts_); }

    // The preview document of what the fields hold.
    QString previewDocument(const PageInput &input, const GlobalStyle &style) const;
    // The server's origin, against which the preview resolves its addresses.
    QString origin() const;
    // The page's public address with the home flag and slug as they are now.
    std::optional<QString> pageUrl(bool isHome, const QString &slug) const;

    // Saves the page (POST for a new one, which then has its id; PUT else).
    QCoro::Task<std::optional<QString>> save(PageInput input);
    QCoro::Task<std::optional<QString>> saveStyle(GlobalStyle style);
    // Restores the last saved version and reads the page again into page().
    QCoro::Task<std::optional<QString>> restore();
    // Publishes the page, nothing else changed.
    QCoro::Task<std::optional<QString>> publish();
    // Makes the new page the assistant's job belongs to.
    QCoro::Task<std::optional<QString>> createPage(PageInput input);
    // Starts the assistant's job on the page and waits for its end.
    QCoro::Task<AiOutcome> generate(QString prompt, PageInput input);

Q_SIGNALS:
    void changed();
    // A start-up load brought the style, the lists and the page (none for a new one).
    void pageLoaded();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> refreshHistory(qint64 id);
    QCoro::Task<AiOutcome> waitForJob(qint64 id, QString jobId);
    void setFlag(bool &flag, bool on);

    std::optional<qint64> pageId_;
    Timings timings_;
    GlobalStyle style_;
    QList<ProductCategoryChoice> categories_;
    std::optional<WebsiteAddress> domain_;
    std::optional<PageDetail> page_;
    std::optional<QString> versionLabel_;
    std::optional<QString> loadError_;
    bool ready_ = false;
    bool saving_ = false;
    bool savingStyle_ = false;
    bool creating_ = false;
    bool generating_ = false;
    std::optional<qint64> aiElapsed_;
    bool aiResultUnsaved_ = false;
    bool madePage_ = false;
    Json selection_ = Json::object();
    Json prompts_ = Json::object();
    utils::LatestLoad loads_;
};

namespace website {

inline const QString kStylePath = QStringLiteral("/website/style");

} // namespace website
