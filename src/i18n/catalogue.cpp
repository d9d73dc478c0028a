#include "i18n/catalogue.h"

#include <QFile>
#include <QLoggingCategory>
#include <memory>
#include <mutex>
#include <span>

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

// A dictionary file as compiled in; a language's column is read into texts the
// first time it is asked for, once, whichever thread asks.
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
        std::call_once(slot.once, [&] { slot.texts = readColumn(column + 1); });
        return slot.texts;
    }

private:
    struct Column {
        std::once_flag once;
        TextMap texts;
    };

    // The cells of one column (1: the first language) under their row's key.
    TextMap readColumn(qsizetype column) const
    {
        TextMap texts;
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
            const qsizetype keyEnd = line.indexOf('\t');
            if (keyEnd < 0)
                continue;
            qsizetype cellStart = keyEnd + 1;
            for (qsizetype c = 1; c < column && cellStart > 0; ++c)
                cellStart = line.indexOf('\t', cellStart) + 1;
            if (cellStart <= 0)
                continue;
            qsizetype cellEnd = line.indexOf('\t', cellStart);
            if (cellEnd < 0)
                cellEnd = line.size();
            if (cellEnd > cellStart)
                texts.insert(QString::fromUtf8(line.first(keyEnd)),
                             unescape(QString::fromUtf8(line.sliced(cellStart, cellEnd - cellStart))));
        }
        return texts;
    }

    QByteArray tsv_;
    QStringList columns_;
    std::unique_ptr<Column[]> read_;
};

const TextMap &Dictionary::part(const QString &lang) const
{
    if (const auto it = parts.constFind(lang); it != parts.constEnd())
        return *it;
    static const TextMap none;
    return file ? file->part(lang) : none;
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
    QFile file(QStringLiteral(":/i18n/") + dict->name + QStringLiteral(".tsv"));
    if (!file.open(QIODevice::ReadOnly))
        qCWarning(lcI18n) << "missing dictionary" << dict->name;
    else
        dict->file = std::make_shared<const DictionaryFile>(file.readAll());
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
