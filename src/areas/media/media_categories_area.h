#pragma once
// The media library's categories: the list (the latest load winning, a failed
// reload keeping the rows it had), and a category added, changed or deleted,
// after which the list is read again. The library, the upload dialog and the
// page editor's picker read the same rows.

#include "models/media.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class MediaCategoriesArea final : public QObject
{
    Q_OBJECT
public:
    explicit MediaCategoriesArea(QObject *parent = nullptr);

    const QList<MediaCategory> &rows() const { return rows_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }
    // True once a load brought rows (or none).
    bool isLoaded() const { return loaded_; }

    // The list again; a reload asked for while one runs follows it.
    void reload();
    QCoro::Task<> load();

    // POST for a new category, PUT for a stored one; the list is read again once saved.
    QCoro::Task<std::optional<QString>> save(MediaCategoryInput input, std::optional<qint64> id);
    // The server's refusal text, or nothing once deleted (and the list read again).
    QCoro::Task<std::optional<QString>> remove(qint64 id);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QList<MediaCategory> rows_;
    std::optional<QString> error_;
    bool loaded_ = false;
    utils::LatestLoad loads_;
};

namespace media {

inline const QString kCategoriesPath = QStringLiteral("/media/categories");
QString categoryPath(qint64 id);

} // namespace media
