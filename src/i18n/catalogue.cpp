#include "i18n/catalogue.h"

#include <QFile>
#include <span>
#include <QLoggingCategory>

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

std::shared_ptr<Dictionary> parseDictionary(const QString &name, const QByteArray &tsv, bool englishFallback)
{
    auto dict = std::make_shared<Dictionary>();
    dict->name = name;
    dict->englishFallback = englishFallback;
    const QString text = QString::fromUtf8(tsv);
    const auto lines = QStringView(text).split(u'\n');
    if (lines.isEmpty())
        return dict;
    QList<QString> languages;
    for (const auto &column : lines.first().trimmed().split(u'\t').mid(1))
        languages.append(column.toString());
    for (qsizetype n = 1; n < lines.size(); ++n) {
        QStringView line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const auto cells = line.split(u'\t');
        const QString key = cells.first().toString();
        for (qsizetype c = 1; c < cells.size() && c <= languages.size(); ++c)
            if (!cells[c].isEmpty())
                dict->parts[languages[c - 1]].insert(key, unescape(cells[c]));
    }
    return dict;
}

DictionaryPtr loadDictionary(const char *fileName, bool englishFallback)
{
    const QString name = QString::fromLatin1(fileName);
    QFile file(QStringLiteral(":/i18n/") + name + QStringLiteral(".tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcI18n) << "missing dictionary" << name;
        return std::make_shared<Dictionary>(Dictionary{name, englishFallback, {}});
    }
    return parseDictionary(name, file.readAll(), englishFallback);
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
