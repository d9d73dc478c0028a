#pragma once
// Pictures from web addresses: a bounded in-memory cache that fetches them, and
// a widget that shows one with a placeholder while loading and a fallback when
// it cannot be had. Only requests to the server origin carry our credentials.

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QUrl>
#include <QWidget>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

class ImageCache final : public QObject
{
    Q_OBJECT
public:
    explicit ImageCache(QObject *parent = nullptr);
    ~ImageCache() override;
    // The application's cache (created on first use, owned by the application).
    static ImageCache &instance();

    std::optional<QImage> cached(const QUrl &url) const;
    // Fetches the picture unless it is cached or already on its way; the answer
    // comes as loaded() or failed().
    void load(const QUrl &url);
    void evict(const QUrl &url);
    bool isLoading(const QUrl &url) const;
    // Ends every download under way (each answers failed()) and the network
    // thread behind them. Done when the application is about to quit: Qt's
    // network thread must hear of the end before the network manager goes, or
    // its side of the request is never freed.
    void abortAll();

    // The most memory the decoded pictures may take; the least recently used go first.
    void setMaxBytes(qint64 bytes);
    qint64 maxBytes() const { return cache_.maxCost(); }
    qint64 usedBytes() const { return cache_.totalCost(); }

    // True when `url` has the server's origin (scheme, host and port), the only
    // place our Authorization header goes.
    static bool isServerOrigin(const QUrl &url);

Q_SIGNALS:
    void loaded(const QUrl &url, const QImage &image);
    void failed(const QUrl &url);

private:
    QCoro::Task<> fetch(QUrl url);
    QCoro::Task<std::optional<QImage>> download(QUrl url);
    QNetworkRequest requestFor(const QUrl &url) const;

    QNetworkAccessManager *nam_;
    QCache<QString, QImage> cache_;
    QSet<QString> running_;
    bool closing_ = false;
};

struct NetworkImageOptions {
    QString placeholderIcon = QStringLiteral("image");       // while loading
    QString fallbackIcon = QStringLiteral("broken_image");   // when it fails, without a fallback widget
    int radius = 0;
    bool circle = false;
    bool fit = false;      // the whole picture inside the box, else it covers the box
    // As wide as the box and as tall as the picture is at that width, from its
    // top (a long screenshot in a scroll area); the size is only the first guess.
    bool fitWidth = false;
    QString description;   // the accessible name
};

class NetworkImage final : public QWidget
{
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    NetworkImage(QUrl url, QSize size, NetworkImageOptions options = {}, QWidget *parent = nullptr);

    void setUrl(const QUrl &url);
    QUrl url() const { return url_; }
    // Shown in place of the fallback icon when the picture fails; taken over.
    void setFallback(QWidget *fallback);
    // Shown in place of the placeholder icon while the picture loads; taken over.
    void setPlaceholder(QWidget *placeholder);
    State state() const { return state_; }

    QSize sizeHint() const override { return size_; }
    bool hasHeightForWidth() const override { return options_.fitWidth; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setState(State state);

    QUrl url_;
    QSize size_;
    NetworkImageOptions options_;
    QImage image_;
    State state_ = State::loading;
    QPointer<QWidget> fallback_;
    QPointer<QWidget> placeholder_;
};
