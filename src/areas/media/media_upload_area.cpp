/*
 * Collects file paths into a batch and posts them to the library one at a time, noting the outcome
 * on each entry. Entries can be added or removed only until a run starts, and the uploading and
 * finished flags keep the list closed from then on. That lets the run walk it by index across its
 * waits.
 */
#include "areas/media/media_upload_area.h"

#include "api/api_client.h"
#include "areas/media/media_library_area.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

QString UploadEntry::name() const { return QFileInfo(path).fileName(); }

MediaUploadArea::MediaUploadArea(const QStringList &paths, QObject *parent) : QObject(parent)
{
    addPaths(paths);
}

int MediaUploadArea::doneCount() const
{
    return int(std::count_if(entries_.cbegin(), entries_.cend(), [](const UploadEntry &e) { return e.state == UpState::done; }));
}

void MediaUploadArea::addPaths(const QStringList &paths)
{
    if (uploading_ || finished_)
        return;
    bool added = false;
    for (const QString &path : paths) {
        // Paths are compared as plain text, so two spellings of one file make two entries. Each
        // accepted path is appended before the next is checked, which also drops repeats within
        // the same call.
        const bool known = std::any_of(entries_.cbegin(), entries_.cend(), [&path](const UploadEntry &e) { return e.path == path; });
        if (path.isEmpty() || known)
            continue;
        entries_.append(UploadEntry{path, UpState::pending, std::nullopt});
        added = true;
    }
    if (added)
        Q_EMIT changed();
}

void MediaUploadArea::removeAt(int index)
{
    if (uploading_ || finished_ || index < 0 || index >= entries_.size() || entries_.at(index).state != UpState::pending)
        return;
    entries_.removeAt(index);
    Q_EMIT changed();
}

QCoro::Task<> MediaUploadArea::start(UploadFields fields)
{
    if (uploading_ || finished_ || entries_.isEmpty())
        co_return;
    // The area can be deleted while an upload is awaited. The guard goes null then, and it is
    // tested before the resumed run touches a member.
    QPointer self(this);
    uploading_ = true;
    Q_EMIT changed();
    const Query form = media::uploadFields(fields);
    // By index: nothing changes the list while the run goes.
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_.at(i).state == UpState::done)
            continue;
        entries_[i].state = UpState::uploading;
        Q_EMIT changed();
        const QList<UploadPart> file{UploadPart{QStringLiteral("file"), entries_.at(i).path, std::nullopt}};
        const std::optional<QString> failure =
            co_await api::refusalOf(ApiClient::instance().postMultipart(media::kUploadPath, form, file));
        if (!self)
            co_return;
        entries_[i].state = failure ? UpState::error : UpState::done;
        entries_[i].error = failure;
        Q_EMIT changed();
    }
    uploading_ = false;
    finished_ = true;
    Q_EMIT changed();
}
