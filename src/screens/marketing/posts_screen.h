#pragma once
// The company's social-media posts ("marketing-posts"): 25 to a page with
// endless scrolling, four counters, status chips, a type menu, a search over
// the loaded posts, the post form and detail sheet, publishing to chosen
// social accounts, delete, a CSV of the loaded posts and the AI generation of
// a post.
//
// Loads: a first-page load (chip, type, refresh, a save) asked for while a
// page loads supersedes it and runs after it, with the newest filters; the
// next page is asked for only while nothing loads and no search is set. Of
// overlapping counter runs only the latest applies.

#include "models/marketing_post.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class ChipGroup;
class EndlessList;
class PostsArea;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class StatusView;

namespace marketing_posts {

// The CSV of the posts: the header, then one line per post; UTF-8 without a
// byte order mark.
QByteArray csvBytes(const QList<MarketingPost> &posts);
// "posts-YYYY-MM-DD.csv" for that day.
QString exportName(const QDate &day);

} // namespace marketing_posts

class MarketingScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit MarketingScreen(QWidget *parent = nullptr, std::chrono::milliseconds searchDelay = std::chrono::milliseconds(300));
    ~MarketingScreen() override;

    const QList<MarketingPost> &posts() const;
    // The loaded posts that match the search.
    const QList<MarketingPost> &visiblePosts() const { return visible_; }
    QStringList platformsOf(qint64 postId) const;
    EndlessList *list() const { return list_; }
    // All, published, scheduled, draft; none until counted or when a count failed.
    QList<std::optional<qint64>> counters() const;

    void reload();
    void refreshAll();
    void setStatusFilter(std::optional<QString> status);
    void setTypeFilter(std::optional<QString> type);

    // A new post (none) or the stored one, after its detail loaded.
    QCoro::Task<> openForm(std::optional<MarketingPost> post);
    QCoro::Task<> showDetail(MarketingPost post);
    QCoro::Task<> publish(MarketingPost post);
    QCoro::Task<> remove(MarketingPost post);
    QCoro::Task<> exportCsv();
    // The AI modal; a generated post opens in the form.
    QCoro::Task<> aiGenerate();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fetchNext();
    void takeRows();
    QCoro::Task<> editStored(qint64 id);
    QCoro::Task<> openFormOn(std::optional<Json> detail);
    void applySearch();
    void present();
    void showStats();
    QWidget *rowWidget(int row);
    bool isWide() const;

    QWidget *buildAppBar();
    QWidget *buildChips();
    QWidget *buildBody();
    QToolButton *buildTypeMenu();

    PostsArea *area_;
    QList<MarketingPost> visible_;
    QString query_;
    QTimer debounce_;
    bool wide_ = true;

    QLineEdit *search_ = nullptr;
    ChipGroup *chips_ = nullptr;
    QToolButton *typeButton_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *stats_ = nullptr;
    StatusView *body_ = nullptr;
    QWidget *wideHeader_ = nullptr;
    EndlessList *list_ = nullptr;
};
