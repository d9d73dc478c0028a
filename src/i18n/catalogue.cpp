#include "i18n/catalogue.h"

#include <QLoggingCategory>
#include <QResource>
#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>

Q_LOGGING_CATEGORY(lcI18n, "kelo.i18n", QtWarningMsg)

namespace {

struct DictionaryFile {
    const char *name;
    bool englishFallback;
};

// The merge order: the main dictionary, then the area dictionaries (a later
// one wins a key). The flag says whether the English fallback consults it.
constexpr DictionaryFile kMerged[] = {
    {"00_main", true},           {"01_nav", true},
    {"02_shared", true},         {"03_comms", true},
    {"04_ai", true},             {"05_realtime", true},
    {"06_company", true},        {"07_company_settings", false},
    {"08_product_ai", false},    {"09_company_settings_saved", false},
    {"10_dynamic_website", false}, {"11_website_hub", false},
    {"12_employee_cards", false},  {"13_users", false},
    {"14_delete_reason", false},   {"15_custom_field_settings", false},
    {"16_contacts2", true},      {"17_media2", true},
    {"18_records", true},        {"19_marketing2", true},
    {"20_automations2", true},   {"21_agents", true},
    {"22_credits", true},        {"23_suppliers", true},
    {"24_finance", true},        {"25_permissions", true},
    {"26_pages", true},
    // Has no Spanish or French texts: its English stands in for them rather
    // than the raw keys (it has every other language, so nothing else changes).
    {"27_online_import", true},
    {"28_catalog", true},
    // The desktop client's own texts (window buttons, pickers, accessible names).
    {"29_desktop", true},
};

QString unescape(QStringView cell)
{
    if (!cell.contains(u'\\'))
        return cell.toString();
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] == u'\\' && i + 1 < cell.size()) {
            const QChar next = cell[++i];
            out.append(next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next);
        } else {
            out.append(cell[i]);
        }
    }
    return out;
}

} // namespace

namespace i18n {

// A dictionary file as compiled in. Its rows are indexed by key the first time
// a text is asked for, and a text is read from its row when asked; a whole
// language column is read only for part(). Each is done once, whichever
// thread asks.
class DictionaryFile
{
public:
    explicit DictionaryFile(QByteArray tsv) : tsv_(std::move(tsv))
    {
        const qsizetype end = tsv_.indexOf('\n');
        const QByteArrayView header = QByteArrayView(tsv_).first(end < 0 ? tsv_.size() : end).trimmed();
        const QList<QByteArray> cells = header.toByteArray().split('\t');
        for (qsizetype c = 1; c < cells.size(); ++c)
            columns_.append(QString::fromUtf8(cells[c]));
        read_ = std::make_unique<Column[]>(size_t(columns_.size()));
    }

    const QStringList &columns() const { return columns_; }

    const TextMap &part(const QString &lang) const
    {
        static const TextMap none;
        const qsizetype column = columns_.indexOf(lang);
        if (column < 0)
            return none;
        Column &slot = read_[size_t(column)];
        slot.used = true;
        std::call_once(slot.once, [&] { slot.texts = readColumn(column + 1); });
        return slot.texts;
    }

    std::optional<QString> text(const QString &lang, QByteArrayView key) const
    {
        const qsizetype column = columns_.indexOf(lang);
        if (column < 0)
            return std::nullopt;
        read_[size_t(column)].used = true;
        std::call_once(indexed_, [this] { indexRows(); });
        const auto row = rows_.find(std::string_view(key.data(), size_t(key.size())));
        if (row == rows_.end())
            return std::nullopt;
        const QByteArrayView cell = cellOf(row->second, column + 1);
        if (cell.isEmpty())
            return std::nullopt;
        return unescape(QString::fromUtf8(cell));
    }

    QStringList languagesRead() const
    {
        QStringList out;
        for (qsizetype c = 0; c < columns_.size(); ++c) {
            if (read_[size_t(c)].used)
                out.append(columns_.at(c));
        }
        return out;
    }

private:
    struct Column {
        std::once_flag once;
        TextMap texts;               // the whole column, once part() asked for it
        std::atomic<bool> used{false};   // a text or the part was asked for
    };

    // Each data row without its line end; calls `row(line, keyEnd)` for the
    // rows that have a key.
    template <typename Row>
    void forEachRow(Row row) const
    {
        const QByteArrayView all(tsv_);
        qsizetype start = all.indexOf('\n');
        while (start >= 0 && start < all.size()) {
            ++start;
            qsizetype end = all.indexOf('\n', start);
            if (end < 0)
                end = all.size();
            QByteArrayView line = all.sliced(start, end - start);
            start = end;
            if (line.endsWith('\r'))
                line.chop(1);
            if (const qsizetype keyEnd = line.indexOf('\t'); keyEnd > 0)
                row(line, keyEnd);
        }
    }

    // The cell of one column (1: the first language) of a row; empty when the row has none.
    static QByteArrayView cellOf(QByteArrayView line, qsizetype column)
    {
        qsizetype cellStart = 0;
        for (qsizetype c = 0; c < column && cellStart >= 0; ++c) {
            const qsizetype tab = line.indexOf('\t', cellStart);
            cellStart = tab < 0 ? -1 : tab + 1;
        }
        if (cellStart < 0)
            return {};
        qsizetype cellEnd = line.indexOf('\t', cellStart);
        if (cellEnd < 0)
            cellEnd = line.size();
        return line.sliced(cellStart, cellEnd - cellStart);
    }

    void indexRows() const
    {
        // Lines counted by searching for each end: a byte-by-byte count of
        // every dictionary costs more than indexing them.
        size_t lines = 0;
        for (qsizetype at = tsv_.indexOf('\n'); at >= 0; at = tsv_.indexOf('\n', at + 1))
            ++lines;
        rows_.reserve(lines);
        forEachRow([this](QByteArrayView line, qsizetype keyEnd) {
            rows_.insert_or_assign(std::string_view(line.data(), size_t(keyEnd)), line);
        });
    }

    TextMap readColumn(qsizetype column) const
    {
        TextMap texts;
        forEachRow([&texts, column](QByteArrayView line, qsizetype keyEnd) {
            if (const QByteArrayView cell = cellOf(line, column); !cell.isEmpty())
                texts.insert(QString::fromUtf8(line.first(keyEnd)), unescape(QString::fromUtf8(cell)));
        });
        return texts;
    }

    QByteArray tsv_;
    QStringList columns_;
    std::unique_ptr<Column[]> read_;
    mutable std::once_flag indexed_;
    // Key -> its row, both pointing into tsv_ (as in part(), a later row of a key wins).
    mutable std::unordered_map<std::string_view, QByteArrayView> rows_;
};

const TextMap &Dictionary::part(const QString &lang) const
{
    if (const auto it = parts.constFind(lang); it != parts.constEnd())
        return *it;
    static const TextMap none;
    return file ? file->part(lang) : none;
}

std::optional<QString> Dictionary::text(const QString &lang, QByteArrayView key) const
{
    if (const auto it = parts.constFind(lang); it != parts.constEnd()) {
        const auto found = it->constFind(QString::fromUtf8(key));
        return found == it->constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    return file ? file->text(lang, key) : std::nullopt;
}

QStringList Dictionary::languagesRead() const
{
    return file ? file->languagesRead() : QStringList();
}

QStringList Dictionary::languages() const
{
    QStringList out;
    if (file) {
        for (const QString &lang : file->columns()) {
            if (!file->part(lang).isEmpty())
                out.append(lang);
        }
    }
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (!out.contains(it.key()))
            out.append(it.key());
    }
    return out;
}

std::shared_ptr<Dictionary> parseDictionary(const QString &name, const QByteArray &tsv, bool englishFallback)
{
    auto dict = std::make_shared<Dictionary>();
    dict->name = name;
    dict->englishFallback = englishFallback;
    const DictionaryFile file(tsv);
    for (const QString &lang : file.columns()) {
        if (const TextMap &texts = file.part(lang); !texts.isEmpty())
            dict->parts.insert(lang, texts);
    }
    return dict;
}

DictionaryPtr loadDictionary(const char *fileName, bool englishFallback)
{
    auto dict = std::make_shared<Dictionary>();
    dict->name = QString::fromLatin1(fileName);
    dict->englishFallback = englishFallback;
    const QResource resource(QStringLiteral(":/i18n/") + dict->name + QStringLiteral(".tsv"));
    if (!resource.isValid()) {
        qCWarning(lcI18n) << "missing dictionary" << dict->name;
        return dict;
    }
    // Uncompressed, the text is read where the program holds it.
    const QByteArray tsv = resource.compressionAlgorithm() == QResource::NoCompression
                               ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
                               : resource.uncompressedData();
    dict->file = std::make_shared<const DictionaryFile>(tsv);
    return dict;
}

const BuiltIn &builtIn()
{
    static const BuiltIn loaded = [] {
        BuiltIn b;
        b.catalogue.main = loadDictionary(kMerged[0].name, kMerged[0].englishFallback);
        for (const auto &file : std::span(kMerged).subspan(1))
            b.catalogue.areas.append(loadDictionary(file.name, file.englishFallback));
        b.webpages = loadDictionary("wp_webpages", false);
        return b;
    }();
    return loaded;
}

Catalogue builtInCatalogue() { return builtIn().catalogue; }

const Dictionary &builtInArea(const char *fileName)
{
    const auto &b = builtIn();
    const QString name = QString::fromLatin1(fileName);
    if (b.webpages->name == name)
        return *b.webpages;
    for (const auto &area : b.catalogue.areas)
        if (area->name == name)
            return *area;
    static const Dictionary empty;
    return empty;
}

} // namespace i18n
