#pragma once
// The values that go into a server call and come out of one besides JSON:
// query pairs, uploaded files, downloads, and what an area hands a screen in
// place of a value it could not get.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class QTemporaryFile;

// Query pairs and form fields, kept in the order given.
using Query = QList<std::pair<QString, QString>>;

// Where a download's body is kept: in memory, up to the client's cap, or in a
// temporary file it streams into as it arrives (a save, of any size).
enum class KeepIn { memory, file };

// The result of a download.
struct RawDownload {
    QByteArray bytes;   // empty when kept in a file
    std::optional<QString> contentType;
    std::optional<QString> filename;
    std::shared_ptr<QTemporaryFile> file;   // the body kept in a file; removed with its last holder
};

// A file sent as one part of a multipart request, streamed from its path.
struct UploadPart {
    QString field;
    QString path;
    std::optional<QString> contentType;   // none: by the file's extension
};

// What a read gives its caller: the value, or the refusal text in its place.
template <typename T>
struct Fetched {
    T value{};
    std::optional<QString> failure;

    bool ok() const { return !failure; }
};
