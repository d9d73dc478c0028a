// Time and peak memory of reading a contacts CSV file: 16 MB of bare newlines,
// one line of 16 MB of separators (refused at its width limit) and 16 MB of
// ordinary rows. Each file is read in a child process of its own, so one
// reading's peak does not hide the other's.
#include "screens/contacts/csv_import_reader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype kFileSize = 16 * 1024 * 1024;

QByteArray newlinesFile() { return QByteArray(kFileSize, '\n'); }

QByteArray separatorsFile() { return QByteArray(kFileSize, ','); }

QByteArray ordinaryRowsFile()
{
    QByteArray bytes = "first_name,last_name,email,phone,mobile,company,title,notes\n";
    bytes.reserve(kFileSize + 256);
    for (int i = 0; bytes.size() < kFileSize; ++i) {
        bytes += "Anahit,Sargsyan,anahit" + QByteArray::number(i)
                 + "@shop.am,010123456,+37499123456,\"Ararat Home Goods, LLC\",Manager,Prefers calls\n";
    }
    return bytes;
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Runs in the child: builds the file, reads it, prints the figures.
void measure(const char *name, QByteArray (*makeFile)())
{
    const QByteArray bytes = makeFile();
    const long before = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const csv_import::ReadResult result = csv_import::read(bytes, {});
    const double ms = timer.nsecsElapsed() / 1e6;
    const long peak = statusKb("VmHWM");
    std::printf("%-14s %5.1f MB: %8.1f ms, peak %7.1f MB (%6.1f MB above the file held), %lld rows\n", name,
                bytes.size() / 1048576.0, ms, peak / 1024.0, (peak - before) / 1024.0,
                static_cast<long long>(result.rows ? result.rows->size() : -1));
    std::fflush(stdout);
}

void inChild(const char *name, QByteArray (*makeFile)())
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        measure(name, makeFile);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main()
{
    inChild("newlines", newlinesFile);
    inChild("separators", separatorsFile);
    inChild("ordinary rows", ordinaryRowsFile);
    return 0;
}
