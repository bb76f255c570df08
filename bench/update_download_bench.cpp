// Downloads one URL through the update transport into a file sink and prints, on one line:
//   transfer_seconds commit_seconds bytes peak_growth_kb
// peak_growth_kb is the rise of the process's peak resident size over its size before the download.
// Usage: update_download_bench URL TARGET_FILE
#include "fetch.h"
#include "filesink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s URL TARGET_FILE\n", argv[0]);
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[1]);
    FileSink sink(QString::fromLocal8Bit(argv[2]));
    FetchOptions options;
    qint64 blocks = 0;
    options.progress = [&blocks](qint64, qint64) {
        ++blocks;
        return true;
    };

    // Warm up the library so its one-time set-up is not counted as growth.
    {
        struct Discard : DownloadSink {
            bool write(const char *, qsizetype) override { return true; }
        } discard;
        fetchUrl(QStringLiteral("file:///dev/null"), discard);
    }
    const long before = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const FetchResult result = fetchUrl(url, sink, options);
    const double transfer = timer.nsecsElapsed() / 1e9;
    if (!result.ok()) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(result.errorText));
        return 1;
    }
    timer.restart();
    if (!sink.commit()) {
        std::fprintf(stderr, "commit failed: %s\n", qPrintable(sink.errorString()));
        return 1;
    }
    const double commit = timer.nsecsElapsed() / 1e9;
    const long peak = statusKb("VmHWM");
    std::printf("%.3f %.3f %lld %ld\n", transfer, commit, static_cast<long long>(result.received),
                peak - before);
    std::fprintf(stderr, "%lld progress calls\n", static_cast<long long>(blocks));
    return 0;
}
