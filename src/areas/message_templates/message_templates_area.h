#pragma once
// The message templates of one channel: every template at once (the reply to
// the newest load wins), the counters of the loaded rows, and a search,
// category and status filter over them; one stored template; and the saves
// and deletes, each ending with the server's refusal text or nothing and
// reloading the list once the server took them.

#include "api/request_types.h"
#include "areas/message_templates/template_data.h"
#include "models/message_template.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class MessageTemplatesArea final : public QObject
{
    Q_OBJECT
public:
    explicit MessageTemplatesArea(const QString &kind, QObject *parent = nullptr);

    const message_templates::TemplateKind &kind() const { return kind_; }
    const QList<MessageTemplate> &rows() const { return rows_; }
    // The rows the search and the filters let through, in the loaded order.
    const QList<MessageTemplate> &visible() const { return visible_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }
    const message_templates::TemplateStats &stats() const { return stats_; }
    // The categories of the loaded rows, for the filter.
    const QStringList &categories() const { return categories_; }
    const message_templates::TemplateFilter &filter() const { return filter_; }

    // Every template of the channel again.
    void reload();
    QCoro::Task<> load();
    void setSearch(const QString &text);
    // A category no row holds any more lets every category through.
    void setCategory(std::optional<QString> category);
    void setActive(std::optional<bool> active);

    // The stored template, or `row` itself when it cannot be had.
    QCoro::Task<MessageTemplate> fetchRecord(MessageTemplate row);
    // POST for a new template, PUT for a stored one.
    QCoro::Task<std::optional<QString>> save(message_templates::TemplateFields fields, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // Where the AI makes a new template of the channel.
    QString generatePath() const { return kind_.endpoint + QStringLiteral("/generate-ai"); }

Q_SIGNALS:
    // The rows, the loading, the failure, the filter or what it lets through.
    void changed();
    // The counters and the categories, after a load.
    void statsChanged();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    void take(Fetched<QList<MessageTemplate>> rows);
    QString recordPath(qint64 id) const { return kind_.endpoint + u'/' + QString::number(id); }
    void applyFilter();

    message_templates::TemplateKind kind_;
    QList<MessageTemplate> rows_;
    QList<MessageTemplate> visible_;
    message_templates::TemplateStats stats_;
    QStringList categories_;
    message_templates::TemplateFilter filter_;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};
