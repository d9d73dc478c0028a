#pragma once
// The template library a site can start from. WebsiteTemplatesArea is the
// browser's: the categories and templates, loaded together (a failure of
// either leaves both empty with its text), and the category chosen.
// WebsiteTemplateArea is one template's preview: its detail, the page
// highlighted, its screenshot and its import.

#include "models/website.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class WebsiteTemplatesArea final : public QObject
{
    Q_OBJECT
public:
    explicit WebsiteTemplatesArea(QObject *parent = nullptr);

    const QList<TemplateCategory> &categories() const { return categories_; }
    const QList<WebsiteTemplate> &templates() const { return templates_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }

    // "__all__" (website::kAllTemplates) until another category is chosen.
    const QString &category() const { return category_; }
    void setCategory(const QString &key);
    // The templates of the chosen category, in the library's order.
    QList<WebsiteTemplate> shown() const { return website::templatesIn(templates_, category_); }

    // The picture of a template's card on the server's origin; none when it has none.
    static std::optional<QString> pictureUrl(const WebsiteTemplate &row);

    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QList<TemplateCategory> categories_;
    QList<WebsiteTemplate> templates_;
    std::optional<QString> error_;
    QString category_ = website::kAllTemplates;
    utils::LatestLoad loads_;
};

class WebsiteTemplateArea final : public QObject
{
    Q_OBJECT
public:
    WebsiteTemplateArea(QString category, QString key, QString previewImage, QObject *parent = nullptr);

    const TemplateDetail &detail() const { return detail_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }
    bool isImporting() const { return importing_; }

    // The slug of the page highlighted; a choice changes nothing else.
    const std::optional<QString> &selectedSlug() const { return selectedSlug_; }
    void select(const QString &slug);

    // The screenshot on the server's origin: the template's own picture, else the library's.
    QString screenshotUrl() const;

    QCoro::Task<> load();
    // Makes website pages of the template; `clearExisting` deletes the company's pages first.
    QCoro::Task<std::optional<QString>> importTemplate(bool clearExisting);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    QString path() const;

    QString category_;
    QString key_;
    QString previewImage_;
    TemplateDetail detail_;
    std::optional<QString> selectedSlug_;
    std::optional<QString> error_;
    bool importing_ = false;
    utils::LatestLoad loads_;
};
