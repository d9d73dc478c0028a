// The start-up read of the translation catalogue: every built-in dictionary
// parsed, against the least any reader of the same files does (decoding the
// bytes and cutting them into lines and cells) on the same machine. The ratio
// is what to watch: it moves with the parser, not with the machine's load.
#include "best_of.h"

#include "i18n/catalogue.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <cstdio>
#include <utility>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Read once: the file access is not what is measured.
    QList<std::pair<QString, QByteArray>> files;
    qsizetype bytes = 0;
    for (QDirIterator it(QStringLiteral(":/i18n")); it.hasNext();) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        files.append({file.fileName(), file.readAll()});
        bytes += files.last().second.size();
    }
    if (files.isEmpty())
        return 1;

    qsizetype keys = 0;
    const double parse = bench::bestOfMs(9, [&] {
        keys = 0;
        for (const auto &[name, tsv] : files)
            keys += i18n::parseDictionary(name, tsv, false)->part(QStringLiteral("en")).size();
    });
    qsizetype cells = 0;
    const double split = bench::bestOfMs(9, [&] {
        cells = 0;
        for (const auto &file : files) {
            const QString text = QString::fromUtf8(file.second);
            for (const auto line : QStringView(text).split(u'\n'))
                cells += line.split(u'\t').size();
        }
    });
    std::printf("%lld dictionaries, %lld bytes, %lld English keys: parse %.2f ms, "
                "decode and split into %lld cells %.2f ms: %.2fx the split\n",
                static_cast<long long>(files.size()), static_cast<long long>(bytes), static_cast<long long>(keys),
                parse, static_cast<long long>(cells), split, parse / split);
    return 0;
}
