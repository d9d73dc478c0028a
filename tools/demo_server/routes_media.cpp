// The media library: the shop's files (painted pictures of its goods and
// store, price lists and contracts, two short videos, archives) sorted into
// categories that count their files by kind, the library's counters, the page
// editor's picker list, uploads (served back from where they were stored) and
// AI pictures, which are painted in the colours of the chosen style.
#include "demo_collection.h"
#include "demo_pictures.h"
#include "demo_seed.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <algorithm>
#include <memory>

using namespace models;

// Named, not anonymous: the folder compiles as one unit, and other files keep file names of their own.
namespace media_demo {

// Start of each path that `store` hands out. The file route at the end of `serve` spells the same
// prefix in its pattern, so the two must change together.
const QString kFiles = QStringLiteral("/uploads/media/");
// The shapes in `painting` are placed with fixed numbers for this size: the ground starts at 330
// and is 110 high, which just reaches 440. Another size needs those numbers changed too.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 440;
constexpr int kThumbSide = 220;

// What the handlers share. Both collection pointers are borrowed from the server and stay null
// until `serve` fills them in; the functions below use them without a test, so they must be set
// before seeding and before the first request.
struct MediaState {
    DemoCollection *media = nullptr;
    DemoCollection *categories = nullptr;
    QHash<QString, std::pair<QByteArray, QByteArray>> files;   // by path: bytes and content type
    // Number for the next stored path. It only goes up, so a path is not given out twice; a
    // picture takes two numbers, one for itself and one for its thumbnail.
    int nextFile = 1;
};

QByteArray encoded(const QImage &image, const char *format)
{
    return imageBytes(image, format);
}

// A picture of the shop: a sky-to-ground wash in `hue` with a sun and two
// rounded shapes standing on the ground, so each seed looks its own.
QImage painting(int hue, int variant)
{
    // A new QImage holds undefined pixels. The gradient below fills the whole rectangle, so none
    // of them show.
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kPictureHeight);
    sky.setColorAt(0, QColor::fromHsv(hue, 60, 250));
    // Hues must stay within 0 to 359, hence the remainder: 340 + 30 gives 10. The plain `hue` is
    // used unwrapped one line earlier, so callers must pass a value already in that range.
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 110, 200));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    // Multiplication and remainder go before the addition: variant 6 gives 420 % 400 = 20, so the
    // sun's centre is at x = 140. For variants from 0 up the centre stays between 120 and 510,
    // inside the picture.
    p.drawEllipse(QPointF(120 + variant * 70 % 400, 110), 48, 48);
    p.setBrush(QColor::fromHsv((hue + 180) % 360, 90, 150));
    p.drawRect(QRectF(0, 330, kPictureWidth, 110));
    p.setBrush(QColor::fromHsv((hue + 200) % 360, 120, 230));
    // Both shapes end at y = 350, 20 below the top of the ground, so they stand in it instead of
    // floating. They must be drawn after it, and the second may cover part of the first.
    p.drawRoundedRect(QRectF(240 + variant * 23 % 120, 180, 150, 170), 28, 28);
    p.setBrush(QColor::fromHsv((hue + 90) % 360, 140, 240));
    p.drawRoundedRect(QRectF(430 - variant * 17 % 90, 230, 110, 120), 20, 20);
    // Closes the painter while the image is still here, so that no painter is at work on it when
    // the caller gets it.
    p.end();
    return image;
}

// One file of the starting library. `hue` counts for pictures only and `size` for the others only:
// a picture's size is measured from its encoded bytes, which is why those rows carry 0.
struct SeedFile {
    const char *name;
    const char *kind;
    const char *extension;
    const char *category;   // the seeded category's name, or null
    int hue;                // pictures only
    qint64 size;            // what other files claim to weigh
    const char *alt;
    const char *description;
    int daysAgo;
};

// The category must be spelled exactly as in kSeedCategories, otherwise the file lands in no
// category. `kind` has to be one of the four words that `counters` looks for, because seeded files
// do not pass through mediaKind.
const SeedFile kSeedFiles[] = {
    {"copper-jazve-shelf.jpg", "image", "jpg", "Products", 28, 0, "Copper jazve sets on the shelf", "", 2},
    {"tea-towels-new-batch.jpg", "image", "jpg", "Products", 38, 0, "New tea towels on the counter", "Morning delivery", 3},
    {"candle-gift-box.png", "image", "png", "Products", 22, 0, "A gift box of tufa candle holders", "", 5},
    {"cushion-holiday-pack.png", "image", "png", "Products", 12, 0, "", "", 8},
    {"spring-sale-banner.jpg", "image", "jpg", "Marketing", 330, 0, "Spring sale, 20% off", "For the website header", 4},
    {"instagram-post-vases.jpg", "image", "jpg", "Marketing", 45, 0, "", "", 9},
    {"store-front-abovyan.jpg", "image", "jpg", "Store", 205, 0, "Our store on Abovyan street", "", 21},
    {"store-inside-counter.jpg", "image", "jpg", "Store", 190, 0, "", "", 22},
    {"team-photo-2026.png", "image", "png", nullptr, 260, 0, "The team", "", 40},
    {"logo-square.png", "image", "png", "Brand", 280, 0, "Ararat Home Goods logo", "", 60},
    {"price-list-december.pdf", "document", "pdf", "Documents", 0, 248'412, "", "Prices from 1 December", 6},
    {"supplier-contract-ararat.pdf", "document", "pdf", "Documents", 0, 1'310'720, "", "", 30},
    {"delivery-terms.docx", "document", "docx", "Documents", 0, 48'230, "", "", 33},
    {"stock-count-november.xlsx", "document", "xlsx", nullptr, 0, 92'160, "", "", 16},
    {"how-we-weave-cushions.mp4", "video", "mp4", "Marketing", 0, 18'874'368, "", "A minute from the weaving workshop", 11},
    {"store-tour.mp4", "video", "mp4", "Store", 0, 41'943'040, "", "", 25},
    {"brand-fonts.zip", "other", "zip", "Brand", 0, 2'411'724, "", "", 58},
    {"product-photos-raw.zip", "other", "zip", nullptr, 0, 73'400'320, "", "", 14},
};

// Name, description and colour, in the order seedLibrary unpacks them. The null colour of the last
// one gives a category without a colour.
const std::tuple<const char *, const char *, const char *> kSeedCategories[] = {
    {"Products", "Photos of the goods for the catalogue and the site", "#F59E0B"},
    {"Marketing", "Banners, posts and promo videos", "#EC4899"},
    {"Store", "The store and its people", "#3B82F6"},
    {"Documents", "Price lists, contracts and terms", "#6B7280"},
    {"Brand", "Logo and fonts", nullptr},
};

// The hues of the AI styles' pictures.
int styleHue(const QString &style)
{
    static const QHash<QString, int> hues{
        {QStringLiteral("professional"), 215}, {QStringLiteral("creative"), 300}, {QStringLiteral("minimal"), 200},
        {QStringLiteral("vibrant"), 340},      {QStringLiteral("elegant"), 45},   {QStringLiteral("modern"), 185},
        {QStringLiteral("natural"), 110},      {QStringLiteral("bold"), 5},
    };
    // An unknown style is no error: it gets hue 250, so the AI route can paint whatever style it
    // is sent.
    return hues.value(style, 250);
}

// Compares as written, so the extension must arrive in lower case and without its dot; uploadedRow
// sees to that. An unknown or empty extension gives "other".
QString mediaKind(const QString &extension)
{
    static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("svg")};
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("webm"), QStringLiteral("avi")};
    static const QStringList documents{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
                                       QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("txt"),
                                       QStringLiteral("csv"), QStringLiteral("ppt"), QStringLiteral("pptx")};
    if (images.contains(extension))
        return QStringLiteral("image");
    if (videos.contains(extension))
        return QStringLiteral("video");
    return documents.contains(extension) ? QStringLiteral("document") : QStringLiteral("other");
}

// The bytes of a seeded file that is no picture: a small real PDF, else filler of its kind.
QByteArray seedBytes(const QString &extension, const QString &name)
{
    if (extension == u"pdf") {
        // This line is printed on the page, so each seeded PDF shows which file it is.
        const QByteArray text = "Kelo shop - " + name.toUtf8();
        return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
               "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
               "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources<</Font<</F1 4 0 R>>>>/Contents 5 0 R>>endobj\n"
               "4 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\n"
               "5 0 obj<</Length "
               + QByteArray::number(text.size() + 33) + ">>stream\nBT /F1 18 Tf 72 760 Td (" + text
               + ") Tj ET\nendstream endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
    }
    // Other kinds hold one line of text whatever their type says. A seeded video or archive can be
    // fetched, but not played or unpacked.
    return QByteArray("Demo file ") + name.toUtf8() + '\n';
}

// Keeps the bytes at a new path below the files and gives that path.
QString store(MediaState &state, const QString &extension, QByteArray bytes, QByteArray contentType)
{
    // The path comes from the counter and the extension, as in "/uploads/media/f1.jpg", never from
    // the file's own name. Two uploads with the same name therefore cannot overwrite each other.
    const QString path = kFiles + QStringLiteral("f%1.%2").arg(state.nextFile++).arg(extension);
    state.files.insert(path, {std::move(bytes), std::move(contentType)});
    return path;
}

QString mimeOf(const QString &fileName)
{
    // MatchExtension judges by the name alone, so no file has to exist on disk. An unknown
    // extension gives Qt's default type, application/octet-stream.
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
}

// A row of the library for a stored picture: the picture and its thumbnail.
Json pictureRow(MediaState &state, const QImage &image, const QString &name, const QString &extension)
{
    // Everything but "png" is encoded as JPEG, even when the extension says gif or webp. For
    // uploads that does not last, as uploadedRow puts the sent bytes back under the same path.
    const char *format = extension == u"png" ? "PNG" : "JPEG";
    const QByteArray bytes = encoded(image, format);
    Json row = Json::object();
    row["media_type"] = "image";
    row["file_url"] = store(state, extension, bytes, "image/" + QByteArray(extension == u"png" ? "png" : "jpeg"));
    // Expanding makes 220 the shorter side, not a box to fit in: a 640 x 440 painting becomes 320
    // x 220. Nothing is cropped here. The thumbnail is a PNG whatever the picture is, and takes
    // the number after the picture's.
    row["thumbnail_url"] = store(state, QStringLiteral("png"),
                                 encoded(image.scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation), "PNG"),
                                 "image/png");
    row["file_size"] = bytes.size();
    row["original_name"] = name;
    // Read back from `file_url`, so that must be set first. This is the stored name, such as
    // "f1.jpg", while `original_name` keeps the name people see and search for.
    row["file_name"] = QFileInfo(textOf(row, "file_url")).fileName();
    row["file_type"] = extension;
    row["mime_type"] = mimeOf(name);
    return row;
}

// Gives nothing both for a null name and for one that no category bears. It scans the live rows,
// so the categories must have been added before.
std::optional<qint64> categoryIdByName(const MediaState &state, const char *name)
{
    if (!name)
        return std::nullopt;
    for (const Json &c : state.categories->rows()) {
        if (textOf(c, "name") == QString::fromUtf8(name))
            return asInt(member(c, "id"));
    }
    return std::nullopt;
}

void seedLibrary(MediaState &state)
{
    // Categories go in before the files, because each file looks up its category's id by name
    // further down.
    for (const auto &[name, description, color] : kSeedCategories) {
        Json c = Json::object();
        c["name"] = name;
        c["description"] = description;
        c["color"] = textOrNull(color);
        c["created_at"] = daysAgo(90);
        state.categories->add(c);
    }
    // Counts pictures only, as it rises in the picture branch alone: the ten pictures get variants
    // 0 to 9, however many other files stand between them.
    int variant = 0;
    for (const SeedFile &seed : kSeedFiles) {
        const QString name = QString::fromUtf8(seed.name);
        const QString extension = QString::fromUtf8(seed.extension);
        Json row;
        if (QString::fromUtf8(seed.kind) == u"image") {
            row = pictureRow(state, painting(seed.hue, variant++), name, extension);
        } else {
            const QString mime = mimeOf(name);
            row = Json::object();
            row["media_type"] = seed.kind;
            row["file_url"] = store(state, extension, seedBytes(extension, name), mime.toUtf8());
            row["thumbnail_url"] = nullptr;
            // The size from the table, not that of the short filler stored above, so the library
            // shows believable sizes.
            row["file_size"] = seed.size;
            row["original_name"] = name;
            row["file_name"] = QFileInfo(textOf(row, "file_url")).fileName();
            row["file_type"] = extension;
            row["mime_type"] = mime;
        }
        row["alt_text"] = seed.alt;
        row["description"] = seed.description;
        row["category_id"] = orNull(categoryIdByName(state, seed.category));
        row["created_at"] = daysAgo(seed.daysAgo);
        state.media->add(row);
    }
}

// The list's filters: the page's kind ("images" for "image"), a category, an extension and a search.
bool listed(const Json &row, const DemoRequest &r)
{
    // Despite its name this parameter is a kind in the plural: "image" + "s" must equal "images",
    // and "other" answers to "others". The category itself is filtered by `category_id` at the
    // end. The library's list and the picker both use this function, so a change here reaches
    // both.
    const QString category = r.queryText("category");
    if (!category.isEmpty() && textOf(row, "media_type") + u's' != category)
        return false;
    const QString type = r.queryText("media_type");
    if (!type.isEmpty() && textOf(row, "media_type") != type)
        return false;
    const QString fileType = r.queryText("file_type").toLower();
    if (!fileType.isEmpty() && textOf(row, "file_type").toLower() != fileType)
        return false;
    return matches(row, "category_id", r.queryText("category_id"))
        && containsSearch(row, r.queryText("search"), {"original_name", "alt_text", "description"});
}

Json counters(const MediaState &state)
{
    // Counts over the live rows at each call, so uploads and deletions need no bookkeeping. A new
    // kind would enter `total` but no other number until it gets a line below.
    const auto count = [&state](const char *kind) {
        return state.media->where([kind](const Json &m) { return textOf(m, "media_type") == QString::fromUtf8(kind); }).size();
    };
    Json stats = Json::object();
    stats["total"] = state.media->where([](const Json &) { return true; }).size();
    stats["images"] = count("image");
    stats["videos"] = count("video");
    stats["documents"] = count("document");
    stats["others"] = count("other");
    return stats;
}

// What an upload stores: the file, its kind from its extension, and the batch's fields.
Json uploadedRow(MediaState &state, const DemoFile &file, const Json &fields)
{
    // Drops any folder part a client sends along with the name.
    const QString name = QFileInfo(file.fileName).fileName();
    // The suffix is what follows the last dot, so "photos.tar.GZ" gives "gz". Lower case is what
    // mediaKind expects.
    const QString extension = QFileInfo(name).suffix().toLower();
    const QString kind = mediaKind(extension);
    // The extension only suggests a picture; decoding decides. Bytes that QImage cannot read leave
    // this null, and the file is then stored by the other branch, still of kind "image" but
    // without a thumbnail.
    const QImage picture = kind == u"image" ? QImage::fromData(file.bytes) : QImage();
    Json row;
    if (!picture.isNull()) {
        row = pictureRow(state, picture, name, extension);
        // The stored file is the one sent, not a copy encoded again.
        state.files[textOf(row, "file_url")] = {file.bytes, file.contentType.isEmpty() ? mimeOf(name).toUtf8() : file.contentType};
        // pictureRow measured its own encoding, so the size has to be set again to match the bytes
        // now stored.
        row["file_size"] = file.bytes.size();
    } else {
        row = Json::object();
        row["media_type"] = kind;
        // A name without a suffix is stored as "bin" to give the path an ending, while `file_type`
        // in the row stays empty.
        row["file_url"] = store(state, extension.isEmpty() ? QStringLiteral("bin") : extension, file.bytes, mimeOf(name).toUtf8());
        row["thumbnail_url"] = nullptr;
        row["file_size"] = file.bytes.size();
        row["original_name"] = name;
        row["file_name"] = QFileInfo(textOf(row, "file_url")).fileName();
        row["file_type"] = extension;
        row["mime_type"] = mimeOf(name);
    }
    row["alt_text"] = asString(member(fields, "alt_text"));
    row["description"] = asString(member(fields, "description"));
    row["category_id"] = orNull(asIntOrNull(member(fields, "category_id")));
    row["created_at"] = nowText();
    return row;
}

void serve(DemoServer &server)
{
    // Each handler below holds a share of this state, so it outlives this function. They may
    // capture it before its pointers are set, as they read them only when called.
    auto state = std::make_shared<MediaState>();

    DemoCollection &categories = server.collection(QStringLiteral("/media/categories"), QStringLiteral("media_categories"),
                                                   QStringLiteral("Category"));
    categories.paged = false;
    categories.label = QStringLiteral("media categories");
    categories.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update) && textOf(r.body, "name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("The category needs a name"));
        return std::nullopt;
    };
    // Works on a copy, so the counts go into the answer and never into the stored category. They
    // are worked out anew for each category shown, with keys such as "count_image" and
    // "count_video".
    categories.presentListed = [state](const Json &c, const DemoRequest &) {
        Json shown = c;
        const qint64 id = asInt(member(c, "id"));
        const DemoCollection::Rows files = state->media->where([id](const Json &m) { return asInt(member(m, "category_id")) == id; });
        shown["media_count"] = files.size();
        for (const char *kind : {"image", "video", "document", "other"}) {
            shown[std::string("count_") + kind] = std::count_if(files.cbegin(), files.cend(), [kind](const Json &m) {
                return textOf(m, "media_type") == QString::fromUtf8(kind);
            });
        }
        return shown;
    };
    // A deleted category's files stay in the library, in no category.
    categories.onDelete = [state](Json &c, const DemoRequest &) {
        const qint64 id = asInt(member(c, "id"));
        // Without this the files would keep the id of a category that no longer exists.
        state->media->changeEach([id](Json &m) {
            if (asInt(member(m, "category_id")) == id)
                m["category_id"] = nullptr;
        });
    };
    // Must be set before seedLibrary runs, which adds to the categories through this pointer.
    state->categories = &categories;

    // Before the library's own routes: "/media/stats" and the others are no ids.
    server.route(QStringLiteral("GET"), QStringLiteral("/media/stats"), [state](const DemoRequest &) {
        return DemoReply::ok(counters(*state));
    });
    // The page editor's picker: a kind's files of one category, a hundred at most.
    server.route(QStringLiteral("GET"), QStringLiteral("/media/files"), [state](const DemoRequest &r) {
        DemoCollection::Rows rows = state->media->where([&r](const Json &m) { return listed(m, r); });
        // A missing, zero, negative or unreadable limit turns into 100, and larger ones are cut to
        // 100: "20" gives 20, "-3" gives 100 and "500" gives 100.
        const int limit = qBound(1, r.queryText("limit").toInt() > 0 ? r.queryText("limit").toInt() : 100, 100);
        Json data = Json::array();
        for (int i = 0; i < rows.size() && i < limit; ++i)
            data.push_back(rows.at(i));
        return DemoReply::ok(data);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/media/upload"), [state](const DemoRequest &r) {
        // Permission first, then the presence of files: both refusals come before anything is
        // stored.
        if (!r.allows(QStringLiteral("media.create")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to upload media"));
        if (r.files.isEmpty())
            return DemoReply::fail(422, QStringLiteral("No file was sent"));
        Json stored = Json::array();
        for (const DemoFile &file : r.files)
            stored.push_back(state->media->add(uploadedRow(*state, file, r.body)));
        // One file is answered as an object, several as an array, so callers must be ready for
        // both.
        return DemoReply::ok(stored.size() == 1 ? stored.at(0) : stored);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/media/generate-ai-image"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("media.create")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to add media"));
        const QString style = textOf(r.body, "style");
        if (style.isEmpty())
            return DemoReply::fail(422, QStringLiteral("Choose a style"));
        // The name must be built before pictureRow moves the counter on, so that it bears the
        // picture's own number. Seeding uses 28 (ten pictures at two each, eight other files), so
        // the first one made with style "bold" is "ai-bold-29.png", stored as "f29.png".
        const QString name = QStringLiteral("ai-%1-%2.png").arg(style).arg(state->nextFile);
        Json row = pictureRow(*state, painting(styleHue(style), state->nextFile), name, QStringLiteral("png"));
        const QString prompt = textOf(r.body, "additionalPrompt").trimmed();
        row["alt_text"] = QStringLiteral("AI picture, %1 style").arg(style);
        row["description"] = prompt;
        // Starts in no category; an update can put it in one later.
        row["category_id"] = nullptr;
        row["created_at"] = nowText();
        return DemoReply::ok(state->media->add(row));
    });

    // Create is left out of the verbs on purpose: new rows come from the upload and AI routes
    // above, which store the bytes a row points to.
    DemoCollection &media = server.collection(QStringLiteral("/media"), QStringLiteral("media"), QStringLiteral("File"),
                                              {DemoVerb::List, DemoVerb::Get, DemoVerb::Update, DemoVerb::Delete});
    media.label = QStringLiteral("media");
    media.defaultLimit = 24;
    media.maxLimit = 100;
    media.keep = listed;
    media.order = [](DemoCollection::Rows &rows, const DemoRequest &) { DemoCollection::sortRows(rows, QStringLiteral("created_at"), false); };
    // Only what the detail dialog edits changes.
    media.write = [](Json &row, const DemoRequest &r, bool) {
        // A key that was not sent leaves its value alone, while one sent as null is written as
        // null, which takes a file out of its category. Paths, sizes and types cannot be changed
        // this way, so a row keeps pointing at its stored bytes.
        for (const char *key : {"alt_text", "description", "category_id"}) {
            if (r.body.is_object() && r.body.contains(key))
                row[key] = r.body[key];
        }
    };
    state->media = &media;
    // Comes last of the set-up because it needs both pointers, and it fills `files`, from which
    // the route below serves.
    seedLibrary(*state);

    server.file(QStringLiteral("/uploads/media/[A-Za-z0-9._-]+"), [state](const DemoRequest &r) {
        // The whole request path is the key, looked up in memory; the disk is never read. A path
        // that `store` did not hand out gets a 404.
        const auto it = state->files.constFind(r.path);
        if (it == state->files.constEnd())
            return DemoReply::fail(404, QStringLiteral("No such file"));
        // The iterator points at the stored value, not at the key: `first` is the bytes and
        // `second` the content type.
        return DemoReply::raw(it->first, it->second);
    });
}

} // namespace media_demo

void registerMediaRoutes(DemoServer &server) { media_demo::serve(server); }
